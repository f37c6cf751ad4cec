// Y5 test resources: the resource of a variable in each reader form, the
// resolution of a parameter type through a block, the marking of a resource
// to be loaded, force resources and the resources of a CPU, an SFC chart and
// a sequence.
#include <cstring>

#include "records/global_var.h"
#include "records/operand_object.h"
#include "records/y5_db.h"
#include "records/y5_mapping.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/items.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5_resources.h"

namespace y5_test_resources_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class Y5TestResources : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    p = tvtest::makeResourcePlant();
  }
  std::uint64_t globalVar(const char* symbol, std::uint16_t dataType, std::int16_t length = 0) {
    std::uint64_t gv = tvtest::makeGlobalVar(p.y5.program, symbol, dataType);
    tvtest::Tx tx;
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), gv, &w)).id, 0u);
    talvex::rec::global_var::typeDetail.set(w, length);
    tx.commit();
    return gv;
  }
  // A pool DB whose elements have a data type and size.
  std::uint64_t pool(std::uint16_t number, std::uint16_t dataType, std::uint8_t size) {
    const std::uint64_t db = tvtest::makeY5Db(p.y5.program, number, 2);
    tvtest::Tx tx;
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), db, &w)).id, 0u);
    talvex::rec::y5_db::elemDataType.set(w, dataType);
    talvex::rec::y5_db::elemSize.set(w, size);
    tx.commit();
    return db;
  }
  tvtest::ResourcePlant p;
};

// The five reader exports on one object; the words are kept per form.
struct AllForms {
  tvtest::Word word[5];
  OutY5TestResrc res[5];
};
const char* const kForms[5] = {"tst_Y5VarResrcGet", "tst_Y5VarResrcGetV6_0", "gld_Y5VarResrcGetV6_0",
                               "tst_Y5VarResrcGetV8_2", "gld_Y5VarResrcGetV8_2"};
AllForms readAll(std::uint64_t object, std::uint64_t block = 0) {
  AllForms a{};
  for (auto& r : a.res) std::memset(&r, 0x5A, sizeof r);
  a.word[0] = read(tst_Y5VarResrcGet(object, &a.res[0], kOwn));
  a.word[1] = read(tst_Y5VarResrcGetV6_0(object, block, &a.res[1], kOwn));
  a.word[2] = read(gld_Y5VarResrcGetV6_0(object, block, &a.res[2], kOwn));
  a.word[3] = read(tst_Y5VarResrcGetV8_2(object, block, &a.res[3], kOwn));
  a.word[4] = read(gld_Y5VarResrcGetV8_2(object, block, &a.res[4], kOwn));
  return a;
}
// Field by field: the expected records are aggregates whose padding is not
// set.
bool same(const OutY5TestResrc& a, const OutY5TestResrc& b) {
  return a.kind == b.kind && a.additionalValue == b.additionalValue && a.number == b.number &&
         a.dataType == b.dataType && a.length == b.length && a.aux == b.aux && a.offset == b.offset && a.bit == b.bit;
}
// A cleared record, its padding included.
bool zero(const OutY5TestResrc& r) {
  OutY5TestResrc z;
  std::memset(&z, 0, sizeof z);
  return std::memcmp(&r, &z, sizeof z) == 0;
}

TEST_F(Y5TestResources, AddressesBySourceInEveryForm) {
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::compileInto(p.db, p.text, 20);
  tvtest::compileInto(p.db, p.flag, 6, 3);
  tvtest::setAttr(p.text, "Y5_additional", "7");
  const std::uint64_t gvDb = globalVar("GV_DB", SRV_DT_STRING, 10);
  tvtest::makeY5Db(p.y5.program, 33, 0, gvDb);
  const std::uint64_t gv1 = globalVar("GV_1", SRV_DT_INT);
  tvtest::makeOperand(gv1, 1, 500, 2, 2, 9);
  const std::uint64_t gv4 = globalVar("GV_4", SRV_DT_STRING, 10);
  tvtest::makeOperand(gv4, 4, 41, SRV_DT_STRING, 10, 16, 0);
  tvtest::setAttr(gv4, "Y5_additional", "-3");
  const std::uint64_t gv5 = globalVar("GV_5", SRV_DT_INT);
  tvtest::makeOperand(gv5, 5, 60, 2, 2, 9);
  struct Case {
    const char* what;
    std::uint64_t object;
    OutY5TestResrc want;
  };
  const Case cases[] = {
      {"no resource", p.ref, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"INT element", p.in, {4, 0, 10, SRV_DT_INT, 2, 0, 4, 0}},
      {"STRING element: +2", p.text, {4, 7, 10, SRV_DT_STRING, 12, 0, 20, 0}},
      {"BOOL element: bit", p.flag, {4, 0, 10, SRV_DT_BOOL, 0, 0, 6, 3}},
      {"block of its own: no +2", gvDb, {4, 0, 33, SRV_DT_STRING, 10, 0, 0, 0}},
      {"operand area 1 with aux", gv1, {1, 0, 500, 2, 2, 9, 0, 0}},
      {"operand area 4: +2", gv4, {4, -3, 41, SRV_DT_STRING, 12, 0, 16, 0}},
      {"operand area 5: no aux", gv5, {5, 0, 60, 2, 2, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AllForms a = readAll(k.object);
    for (int f = 0; f < 5; ++f) {
      SCOPED_TRACE(kForms[f]);
      ASSERT_EQ(a.word[f].id, 0u) << "location " << a.word[f].location;
      EXPECT_TRUE(same(a.res[f], k.want))
          << "kind " << a.res[f].kind << " number " << a.res[f].number << " length " << int(a.res[f].length);
    }
  }
}

// A parameter fed by a textual reference reports the variable the reference
// names, in every form; one that names nothing has no resource.
TEST_F(Y5TestResources, TextualReferenceLeadsToTheNamedVariable) {
  tvtest::compileInto(p.db, p.ref, 30);
  const std::uint64_t named = globalVar("GV_T", SRV_DT_INT);
  tvtest::makeOperand(named, 2, 77, 2, 2, 5);
  tvtest::textualRef(p.ref, "GV_T");
  AllForms a = readAll(p.ref);
  const OutY5TestResrc want{2, 0, 77, 2, 2, 5, 0, 0};
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(kForms[f]);
    ASSERT_EQ(a.word[f].id, 0u);
    EXPECT_TRUE(same(a.res[f], want)) << "kind " << a.res[f].kind << " number " << a.res[f].number;
  }
  const std::uint64_t second = tvtest::makeBlock(p.chart, p.type, "B3");
  const std::uint64_t ref2 = tvtest::paraOf(second, "TR");
  tvtest::compileInto(p.db, ref2, 34);
  tvtest::textualRef(ref2, "NOT_THERE");
  a = readAll(ref2);
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(kForms[f]);
    EXPECT_EQ(a.word[f].id, 0u);
    EXPECT_TRUE(zero(a.res[f]));
  }
}

// Refusals: the oldest reader records them itself, the other readers at 2
// with their body's code; the record stays zero.
TEST_F(Y5TestResources, RefusalsByForm) {
  tvtest::ResourcePlant q2 = tvtest::makeResourcePlant(CF_Q2);
  const std::uint64_t jix = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("J").c_str());
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str());
  const std::uint64_t wide = globalVar("GV_W", SRV_DT_STRING, 254);
  tvtest::makeOperand(wide, 4, 41, SRV_DT_STRING, 254, 0, 0);
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::compileInto(p.db, p.flag, 2);
  tvtest::markDeleted(p.db);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint64_t block;
    std::uint32_t id;
    std::uint16_t oldestAt, v6At, v8At;  // the bodies' locations (the exports answer 2)
  };
  const Case cases[] = {
      {"Q2 parameter", q2.in, 0, RES_WRONG_CPU_FAMILY, 6, 7, 9},
      {"Jix chart", jix, 0, RES_INVALID_VALUE, 3, 4, 4},
      {"SFC body given directly", sfc.body, 0, RES_WRONG_KIND, 4, 5, 5},
      {"a block", p.block, 0, RES_WRONG_KIND, 4, 5, 5},
      {"STRING length would wrap", wide, 0, RES_INVALID_VALUE, 17, 24, 65},
      {"element of a deleted DB: none flag", p.flag, 0, RES_NO_RESOURCE, 12, 20, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AllForms a = readAll(k.object, k.block);
    EXPECT_EQ(a.word[0].id, k.id);
    EXPECT_EQ(a.word[0].location, k.oldestAt);
    for (int f = 1; f < 5; ++f) {
      SCOPED_TRACE(kForms[f]);
      EXPECT_EQ(a.word[f].id, k.id);
      EXPECT_EQ(a.word[f].location, 2);
    }
    for (const OutY5TestResrc& r : a.res) EXPECT_TRUE(zero(r));
  }
  // A block argument that is no block.
  OutY5TestResrc r{};
  tvtest::Word w = read(tst_Y5VarResrcGetV6_0(p.in, p.chart, &r, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 2);
}

// A parameter type: with block 0 the server is asked for the type itself
// (none: kind 0); with a block, for the block's parameter of that type.
TEST_F(Y5TestResources, ParameterTypeThroughABlock) {
  tvtest::compileInto(p.db, p.in, 4);
  const std::uint64_t inType = tvtest::paraTypeOf(p.type, "IN");
  OutY5TestResrc r;
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(read(tst_Y5VarResrcGetV6_0(inType, 0, &r, kOwn)).id, 0u);
  EXPECT_TRUE(zero(r));
  ASSERT_EQ(read(tst_Y5VarResrcGetV6_0(inType, p.block, &r, kOwn)).id, 0u);
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(r.number, 10);
  EXPECT_EQ(r.offset, 4);
  ASSERT_EQ(read(tst_Y5VarResrcGetV8_2(inType, p.block, &r, kOwn)).id, 0u);
  EXPECT_EQ(r.offset, 4);
  // The oldest reader takes no parameter type.
  EXPECT_EQ(read(tst_Y5VarResrcGet(inType, &r, kOwn)).id, RES_WRONG_KIND);
  // A block of another type has no parameter of this one.
  const std::uint64_t other = tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("OT").c_str(),
                                                    {{"X", SRV_DT_INT}}, {});
  const std::uint64_t otherBlock = tvtest::makeBlock(p.chart, other, "B2");
  tvtest::Word w = read(tst_Y5VarResrcGetV6_0(inType, otherBlock, &r, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 2);
  EXPECT_TRUE(zero(r));
}

// The modifier marks the object whose load state decides (3: to be loaded),
// so the online value no longer belongs to the offline program; the caller's
// abort takes the mark back.
TEST_F(Y5TestResources, ModifyMarksTheResourceToBeLoaded) {
  const std::uint64_t element = tvtest::compileInto(p.db, p.in, 4);
  tvtest::setLoadState(element, 2);
  tvtest::setLoadState(p.db, 2);
  std::int32_t state = -1;
  ASSERT_EQ(read(gl_Y5OnlineOfflineStateGet(p.in, 0, &state, kOwn)).id, 0u);
  ASSERT_EQ(state, 1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tst_Y5VarResrcModify(p.in, 0, tx.h())).id, 0u);
    tx.abort();
  }
  EXPECT_EQ(tvtest::loadStateOf(p.db), 2);
  ASSERT_EQ(read(tst_Y5VarResrcModify(p.in, 0, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::loadStateOf(p.db), 3);
  ASSERT_EQ(read(gl_Y5OnlineOfflineStateGet(p.in, 0, &state, kOwn)).id, 0u);
  EXPECT_EQ(state, 0);
  // Nothing to mark: success without a change.
  EXPECT_EQ(read(tst_Y5VarResrcModify(p.ref, 0, kOwn)).id, 0u);
  EXPECT_EQ(read(tst_Y5VarResrcModify(p.block, 0, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(Y5TestResources, ForceResources) {
  OutY5TestResrc r;
  std::memset(&r, 0x5A, sizeof r);
  // Without force slots.
  ASSERT_EQ(read(tst_Y5ForceValueResrcGet(p.in, &r, kOwn)).id, 0u);
  EXPECT_TRUE(zero(r));
  tvtest::Word w = read(tst_Y5ForceValueResrcModify(p.in, kOwn));
  EXPECT_EQ(w.id, 99u);
  EXPECT_EQ(w.location, 20);

  const std::uint64_t flags = pool(50, SRV_DT_BOOL, 0);
  const std::uint64_t values = pool(51, SRV_DT_INT, 2);
  const std::uint64_t active = tvtest::compileInto(flags, p.in, 3, 5);
  const std::uint64_t value = tvtest::compileInto(values, p.in, 8);
  ASSERT_EQ(read(tst_Y5ForceActiveResrcGet(p.in, &r, kOwn)).id, 0u);
  const OutY5TestResrc wantActive{4, 0, 50, SRV_DT_BOOL, 0, 0, 3, 5};
  EXPECT_TRUE(same(r, wantActive));
  ASSERT_EQ(read(tst_Y5ForceValueResrcGet(p.in, &r, kOwn)).id, 0u);
  const OutY5TestResrc wantValue{4, 0, 51, SRV_DT_INT, 2, 0, 8, 0};
  EXPECT_TRUE(same(r, wantValue));

  ASSERT_EQ(read(tst_Y5ForceActiveResrcModify(p.in, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::loadStateOf(active), 3);
  EXPECT_EQ(tvtest::loadStateOf(value), 0);
  ASSERT_EQ(read(tst_Y5ForceValueResrcModify(p.in, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::loadStateOf(value), 3);

  // A force-active slot that is no single bit.
  const std::uint64_t words = pool(52, 2, 1);
  tvtest::compileInto(words, p.flag, 0);
  w = read(tst_Y5ForceActiveResrcGet(p.flag, &r, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 10);
  EXPECT_TRUE(zero(r));
  // Only parameters.
  w = read(tst_Y5ForceValueResrcGet(p.block, &r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
  w = read(tst_Y5ForceValueResrcModify(p.y5.plant.cpu, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
}

TEST_F(Y5TestResources, CpuResource) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), p.y5.mapping, &w)).id, 0u);
    talvex::rec::y5_mapping::blockLow.set(w, 100);
    talvex::rec::y5_mapping::blockHigh.set(w, 400);
    tx.commit();
  }
  OutY5CpuTestResrc r;
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(read(tst_Y5CpuResrcGet(p.y5.plant.cpu, &r, kOwn)).id, 0u);
  EXPECT_EQ(r.number, 100);
  EXPECT_EQ(r.kind, 6);
  EXPECT_EQ(r.number2, 400);
  tvtest::ResourcePlant q2 = tvtest::makeResourcePlant(CF_Q2);
  tvtest::Word w = read(tst_Y5CpuResrcGet(q2.y5.plant.cpu, &r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_CPU_FAMILY);
  EXPECT_EQ(w.location, 6);
  w = read(tst_Y5CpuResrcGet(p.y5.program, &r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
}

// An SFC chart's four resources; the newer reader gives the body's first
// further block, or for an SFC type's instance its instance DB.
TEST_F(Y5TestResources, SfcResources) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str());
  const std::uint64_t sfcBlock = tvtest::makeY5Block(p.y5.program, OK_Y5_SFC, 5, sfc.body);
  const std::uint64_t a = tvtest::makeY5Db(p.y5.program, 61);
  const std::uint64_t b = tvtest::makeY5Db(p.y5.program, 62);
  const std::uint64_t c = tvtest::makeY5Db(p.y5.program, 63);
  tvtest::setBodyMapping(sfc.body, a, b, c);
  OutY5SfcTestResrc r;
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(read(tst_Y5SfcResrcGet(sfc.chart, &r, kOwn)).id, 0u);
  const std::uint64_t objects[4] = {sfcBlock, a, b, c};
  const std::uint16_t numbers[4] = {5, 61, 62, 63};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.resources[i].object, objects[i]) << i;
    EXPECT_EQ(r.resources[i].number, numbers[i]) << i;
  }
  OutY5ResrcRef ref;
  std::memset(&ref, 0x5A, sizeof ref);
  ASSERT_EQ(read(tst_Y5SfcResrcGetV6_0(sfc.chart, &ref, kOwn)).id, 0u);
  EXPECT_EQ(ref.object, a);
  EXPECT_EQ(ref.number, 61);
  const std::uint64_t instanceDb = tvtest::makeY5Db(p.y5.program, 77, 0, p.block);
  ASSERT_EQ(read(tst_Y5SfcResrcGetV6_0(p.block, &ref, kOwn)).id, 0u);
  EXPECT_EQ(ref.object, instanceDb);
  EXPECT_EQ(ref.number, 77);

  const std::uint64_t jix = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("J").c_str());
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint16_t at, atV6;
  };
  const Case cases[] = {{"Jix chart", jix, 4, 3}, {"SFC body", sfc.body, 2, 4}, {"parameter", p.in, 2, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tvtest::Word w = read(tst_Y5SfcResrcGet(k.object, &r, kOwn));
    EXPECT_EQ(w.id, RES_NOT_CHART);
    EXPECT_EQ(w.location, k.at);
    w = read(tst_Y5SfcResrcGetV6_0(k.object, &ref, kOwn));
    EXPECT_EQ(w.id, RES_NOT_CHART);
    EXPECT_EQ(w.location, k.atV6);
  }
}

// A named sequence answers its data block; a main step sequence (older data)
// answers its SFC body's block; a step sequence in a branch is refused.
TEST_F(Y5TestResources, SequenceResources) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str());
  const std::uint64_t seqDb = tvtest::makeY5Db(p.y5.program, 70, 1, sfc.sequence);
  const std::uint64_t sfcBlock = tvtest::makeY5Block(p.y5.program, OK_Y5_SFC, 5, sfc.body);
  OutY5ResrcRef ref;
  std::memset(&ref, 0x5A, sizeof ref);
  ASSERT_EQ(read(tst_Y5SeqResrcGet(sfc.sequence, &ref, kOwn)).id, 0u);
  EXPECT_EQ(ref.object, seqDb);
  EXPECT_EQ(ref.number, 70);

  // A step sequence straight under the body, as older data keeps its main one.
  std::uint64_t mainSeq = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_S_SEQ, 64, sfc.body, &mainSeq)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_ELEMENT, mainSeq, 0, sfc.body, 0)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(tst_Y5SeqResrcGet(mainSeq, &ref, kOwn)).id, 0u);
  EXPECT_EQ(ref.object, sfcBlock);
  EXPECT_EQ(ref.number, 5);

  const std::uint64_t simultaneous = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  const std::vector<std::uint64_t> branches = tvtest::elementsOf(simultaneous);
  ASSERT_FALSE(branches.empty());
  tvtest::Word w = read(tst_Y5SeqResrcGet(branches[0], &ref, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(ref.object, 0u);
  w = read(tst_Y5SeqResrcGet(sfc.chart, &ref, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SEQ);
  EXPECT_EQ(w.location, 5);
}

}  // namespace
}  // namespace y5_test_resources_test
