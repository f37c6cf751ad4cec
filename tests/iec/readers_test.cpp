// The IEC view's record readers: a type written through the view reads back
// as written, containers and charts read their stored fields, instance
// variables report where they lie, records are filled to their size and no
// further, wrong kinds and failing calls are reported.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/core/control.h>
#include <morrin/runtime/task_create.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/cpu.h>
#include <records/jix_body.h>
#include <records/para_type.h>
#include <records/property.h>
#include <talvex/iec_reads.h>
#include <talvex/jix_editing.h>
#include <talvex/jix_pins.h>

#include "support/iec.h"
#include "support/iec_writes.h"

namespace readers_test {
namespace {

using tvtest::read;
namespace bt = talvex::rec::block_type;
namespace pt = talvex::rec::para_type;
// Stands where an open transaction's handle could be passed. A call given this value works in a
// transaction of its own, so a test must commit its own changes before it reads through the view.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Changes a stored record in a transaction of its own.
void poke(std::uint64_t id, const std::function<void(void*)>& change) {
  // The record is changed in place through the pointer the store hands out, past the view's
  // writers, so a test can store values the view itself might not write. A failed ASSERT leaves
  // this helper only: the commit is skipped, but the calling test goes on, with the failure
  // recorded.
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  change(w);
  tx.commit();
}

class IecReaders : public tvtest::IecWorld {
 protected:
  // The variable types of a type in their order.
  std::vector<std::uint64_t> varTypes(std::uint64_t type) {
    std::vector<std::uint64_t> ids;
    // No cursor is passed: the view gets the mode and has to know itself where the last call
    // stopped. The mode must therefore be MODE_FIRST exactly once, at the start of the walk.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t v = 0;
      std::int32_t kind = 0;
      std::uint32_t e = read(iec_VarTypesGet(mode, ISEL_ALL, type, &v, &kind, kOwn)).id;
      // RES_NO_ITEM brings no id, so the walk ends before anything is stored. RES_LAST_ITEM does
      // bring a valid id and must get past this line to be kept.
      if (e == RES_NO_ITEM) break;
      EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM) << e;
      ids.push_back(v);
      // Anything but RES_OK ends the walk after its id was stored. For the last item that is the
      // normal end; for an unexpected code it keeps the loop from running on, and the expectation
      // above has already failed.
      if (e != RES_OK) break;
    }
    return ids;
  }
  tvtest::IecDescs descs;
};

TEST_F(IecReaders, ATypeWrittenThroughTheViewReadsBackAsWritten) {
  // In each entry the second value is the type code, the third the length, the fifth the visible
  // flag and the sixth the mc flag. C is written with code 33 and length 7 and is expected back
  // with length 0, because a length is reported for codes 64 and 42 only.
  IecFbTypeDesc d = descs.fbType(
      "FBT",
      descs.inputs({{"A", 1, 0, -1, 1, 0, "TRUE", "first input"}, {"B", 64, 10}, {"C", 33, 7, -1, 0}}),
      descs.inputs({{"M", 4, 0, -1, 0}}), descs.outputs({{"X", 1, 0, -1, 1, 1}}));
  d.mcFlag = 1;
  d.singleInput = 0;
  d.optionFlag = 1;
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);

  IecFbTypeDesc fb;
  // The fill pattern makes skipped fields show. A pointer expected to be null or a flag expected
  // to be 0 passes only if the reader wrote it, since an untouched field would still hold 0x5A
  // bytes. The other tests fill their records for the same reason.
  std::memset(&fb, 0x5A, sizeof fb);
  ASSERT_EQ(read(iec_FunctionBlockTypeRead(type, &fb, kOwn)).id, RES_OK);
  EXPECT_STREQ(fb.name, "FBT");
  EXPECT_STREQ(fb.comment, "type comment");
  EXPECT_EQ(fb.grafType, 1);
  EXPECT_EQ(fb.mcFlag, 1);
  EXPECT_EQ(fb.optionFlag, 1);
  EXPECT_EQ(fb.interfaceTimeStamp[0], 7);
  EXPECT_EQ(fb.interfaceTimeStamp[5], 9);
  // Reading a type does not bring its lists along: the pointers come back null, and the variable
  // types are fetched one by one through varTypes below.
  EXPECT_EQ(fb.inVars, nullptr);
  EXPECT_EQ(fb.taskList, nullptr);
  EXPECT_EQ(fb.udas, nullptr);
  // The function-type layout takes the type's general stamp.
  std::uint8_t general[6] = {};
  {
    // The stamp is copied into general while the transaction is open, because r points at the
    // store's record. The inner scope then ends the transaction before the view is called again.
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), type, &r)), 0u);
    bt::stamp.get(r, general);
  }
  IecFunctionTypeDesc fn;
  std::memset(&fn, 0x5A, sizeof fn);
  ASSERT_EQ(read(iec_FunctionTypeRead(type, &fn, kOwn)).id, RES_OK);
  EXPECT_STREQ(fn.name, "FBT");
  EXPECT_EQ(std::memcmp(fn.interfaceTimeStamp, general, 6), 0);
  EXPECT_EQ(fn.outVars, nullptr);

  std::vector<std::uint64_t> v = varTypes(type);
  ASSERT_EQ(v.size(), 5u);  // A B C M X
  struct Case {
    const char* name;
    std::int32_t code;
    std::uint16_t length;  // reported only for 64 and 42
    std::int32_t visible, mc;
    const char* value;
    const char* comment;
  } cases[] = {
      {"A", 1, 0, 1, 0, "BOOL#TRUE", "first input"},  // the stored notation
      {"B", 64, 10, 1, 0, nullptr, ""},
      {"C", 33, 0, 0, 0, nullptr, ""},
      {"M", 4, 0, 0, 0, nullptr, ""},
      {"X", 1, 0, 1, 1, nullptr, ""},
  };
  // The rows of cases stand in the order varTypes delivers, so row and id are matched by index
  // alone. The bound 5 relies on the size asserted above; a new variable in the type needs a new
  // row and a new bound.
  for (std::size_t i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    IecInVarType in;
    std::memset(&in, 0x5A, sizeof in);
    ASSERT_EQ(read(iec_InVarTypeRead(v[i], &in, kOwn)).id, RES_OK) << c.name;
    EXPECT_STREQ(in.name, c.name);
    EXPECT_EQ(in.dataTypeCode, c.code) << c.name;
    EXPECT_EQ(in.length, c.length) << c.name;
    EXPECT_EQ(in.visibleFlag, c.visible) << c.name;
    EXPECT_EQ(in.mcFlag, c.mc) << c.name;
    EXPECT_STREQ(in.comment, c.comment);
    // A null value means that the initial text is not compared with a fixed one. For B, C, M and X
    // it is still checked that the input and the output layout give the same text.
    if (c.value) {
      EXPECT_STREQ(in.initialValue, c.value);
    }
    EXPECT_EQ(in.next, nullptr);
    EXPECT_EQ(in.structElements, nullptr);
    // Every layout reads every direction: an input in the output layout.
    IecOutVarType out;
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(read(iec_OutVarTypeRead(v[i], &out, kOwn)).id, RES_OK) << c.name;
    EXPECT_STREQ(out.name, c.name);
    EXPECT_EQ(out.visibleFlag, c.visible) << c.name;
    EXPECT_EQ(out.mcFlag, c.mc) << c.name;
    EXPECT_STREQ(out.initialValue, in.initialValue);
    IecInOutVarType io;
    ASSERT_EQ(read(iec_InOutVarTypeRead(v[i], &io, kOwn)).id, RES_OK) << c.name;
    // Compares raw bytes, not texts. One record was filled with 0x5A beforehand and the other was
    // not, so they agree only if the reader writes each byte in front of next, including those
    // after the end of a text. It also needs both layouts to be the same up to that field.
    EXPECT_EQ(std::memcmp(&io, &in, offsetof(IecInVarType, next)), 0) << c.name;
  }
}

TEST_F(IecReaders, StructMembersReadInBothLayouts) {
  poke(member1, [](void* w) {
    pt::name.set(w, "M1");
    pt::visible.set(w, 1);
  });
  {
    // The dynamic flag comes from an attribute of the member, unlike name and visible flag, which
    // were poked into its record. It has to be committed before the reader opens its own
    // transaction.
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), member1, "Y5_dynamic", "1")), 0u);
    tx.commit();
  }
  IecStructElement e;
  std::memset(&e, 0x5A, sizeof e);
  ASSERT_EQ(read(iec_VarTypeElementRead(member1, &e, kOwn)).id, RES_OK);
  EXPECT_STREQ(e.name, "M1");
  EXPECT_EQ(e.dataTypeCode, SRV_DT_INT);
  EXPECT_EQ(e.next, nullptr);
  EXPECT_EQ(e.structElements, nullptr);
  IecStructElementV7_1 e7;
  std::memset(&e7, 0x5A, sizeof e7);
  ASSERT_EQ(read(iec_VarTypeElementReadV7_1(member1, &e7, kOwn)).id, RES_OK);
  EXPECT_STREQ(e7.name, "M1");
  EXPECT_EQ(e7.visibleFlag, 1);
  EXPECT_EQ(e7.dynamicFlag, 1);
  EXPECT_EQ(e7.mcFlag, 0);
  EXPECT_STREQ(e7.initialValue, e.initialValue);
  // A member is no block type's variable type, and a variable type no member.
  tvtest::Word w = read(iec_VarTypeElementRead(varTypeS, &e, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
}

TEST_F(IecReaders, ContainersReadTheirStoredFields) {
  std::uint64_t cyclic = 0, grp = 0;
  {
    // The task record is a plain byte array. The copies below take 6 and 9 characters without a
    // terminator; the zeros set here end both texts. The commit is needed because the group is
    // then written under this task in another transaction.
    tvtest::Tx tx;
    std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
    std::memcpy(record + SRV_TASK_RECORD_NAME, "CYCLIC", 6);
    std::memcpy(record + SRV_TASK_RECORD_COMMENT, "the cycle", 9);
    ASSERT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), program, record, nullptr, &cyclic)), 0u);
    tx.commit();
  }
  IecProcGroupRecord made{};
  tvtest::put(made.name, "GRP");
  tvtest::put(made.comment, "grouped");
  // The write record and the read record are different types with different field names: reduction
  // 8 must come back as reductionRatio 8, and phase 3 as phaseOffset 3.
  made.reduction = 8;
  made.phase = 3;
  ASSERT_EQ(read(iec_ProcessingGroupWrite(cyclic, cyclic, &made, &grp, kOwn)).id, RES_OK);
  IecResourceDesc res;
  std::memset(&res, 0x5A, sizeof res);
  ASSERT_EQ(read(iec_ResourceRead(plant.cpu, &res, kOwn)).id, RES_OK);
  EXPECT_EQ(res.cpuKind, CF_IEC);
  EXPECT_GT(std::strlen(res.name), 0u);
  EXPECT_LT(std::strlen(res.name), sizeof res.name);
  // strnlen stops at the array's size, so a text without a terminator gives exactly that size and
  // fails the comparison instead of being read past its end.
  EXPECT_LT(strnlen(res.propertyText, sizeof res.propertyText), sizeof res.propertyText);

  IecFamilyDesc fam;
  ASSERT_EQ(read(iec_FamilyRead(family, &fam, kOwn)).id, RES_OK);
  EXPECT_STREQ(fam.name, "F1");
  IecTaskDesc tk;
  ASSERT_EQ(read(iec_TaskRead(cyclic, &tk, kOwn)).id, RES_OK);
  EXPECT_STREQ(tk.name, "CYCLIC");
  EXPECT_STREQ(tk.comment, "the cycle");
  IecProcGroupDesc g;
  ASSERT_EQ(read(iec_ProcessingGroupRead(grp, &g, kOwn)).id, RES_OK);
  EXPECT_STREQ(g.name, "GRP");
  EXPECT_STREQ(g.comment, "grouped");
  EXPECT_EQ(g.reductionRatio, 8);
  EXPECT_EQ(g.phaseOffset, 3);

  // Both global-variable readers; the symbol is the name.
  for (auto reader : {iec_GlobalVarRead, gld_GlobalVarRead}) {
    IecGlobalVarDesc gv;
    std::memset(&gv, 0x5A, sizeof gv);
    ASSERT_EQ(read(reader(gvA, &gv, kOwn)).id, RES_OK);
    EXPECT_STREQ(gv.name, "GV_A");
    EXPECT_EQ(gv.dataTypeCode, SRV_DT_REAL);
    EXPECT_EQ(gv.length, 0);
  }
}

TEST_F(IecReaders, AFullPropertyTextIsHandedBackTerminated) {
  std::uint64_t property = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(srv_PropertyIdGet(tx.h(), plant.cpu, &property)), 0u);
  }
  ASSERT_NE(property, 0u);
  // The text is one character longer than can be handed back: of 256 characters the first 255
  // return, and the last place goes to the terminator.
  std::string full(256, 'p');
  poke(property, [&](void* w) { talvex::rec::property::text.set(w, full.c_str()); });
  IecResourceDesc res;
  ASSERT_EQ(read(iec_ResourceRead(plant.cpu, &res, kOwn)).id, RES_OK);
  EXPECT_EQ(std::string(res.propertyText), full.substr(0, 255));
  EXPECT_EQ(res.cpuKind, CF_IEC);  // the field after the text is intact
}

TEST_F(IecReaders, ANestedChartReportsItsPlaceATopLevelChartZeros) {
  // The place is stored in the chart's body, while the reader is given the chart. It must
  // therefore find the body of the nested chart to return 40, 12 and 3.
  poke(nestedBody, [](void* w) {
    talvex::rec::jix_body::posX.set(w, 40);
    talvex::rec::jix_body::posY.set(w, 12);
    talvex::rec::jix_body::chartNumber.set(w, 3);
  });
  // The top-level body gets values that are not zero on purpose. The zeros expected for chart C1
  // can then come only from the reader's rule for top-level charts and not from an empty record.
  poke(body, [](void* w) {
    talvex::rec::jix_body::posX.set(w, 99);
    talvex::rec::jix_body::chartNumber.set(w, 9);
  });
  IecJixDesc j;
  std::memset(&j, 0x5A, sizeof j);
  ASSERT_EQ(read(iec_JixRead(nested, &j, kOwn)).id, RES_OK);
  EXPECT_STREQ(j.name, "N");
  EXPECT_EQ(j.posX, 40);
  EXPECT_EQ(j.posY, 12);
  EXPECT_EQ(j.chartNumber, 3);
  std::memset(&j, 0x5A, sizeof j);
  ASSERT_EQ(read(iec_JixRead(chart, &j, kOwn)).id, RES_OK);
  EXPECT_STREQ(j.name, "C1");
  EXPECT_EQ(j.posX, 0);
  EXPECT_EQ(j.posY, 0);
  EXPECT_EQ(j.chartNumber, 0);
  const std::uint8_t zeros[14] = {};
  EXPECT_EQ(std::memcmp(j.reserved, zeros, sizeof zeros), 0);
  // An SFC chart gets past the test that refuses a chart's body at location 3 in the table of
  // wrong kinds. It is turned away by a later test, at 7, that tells the kinds of chart apart.
  tvtest::Word w = read(iec_JixRead(sfc.chart, &j, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 7);
}

TEST_F(IecReaders, InstanceVariablesReportWhereTheyLie) {
  // The plain reader fills 608 bytes, the numbered one 620.
  unsigned char buffer[sizeof(IecVar2) + 4];
  std::memset(buffer, 0x5A, sizeof buffer);
  IecVarPath path;
  std::memset(&path, 0x5A, sizeof path);
  ASSERT_EQ(read(iec_InVarRead(b1In1, reinterpret_cast<IecVar*>(buffer), &path, kOwn)).id, RES_OK);
  // With the sizes given above, the buffer has 624 bytes. After the plain reader, bytes 608 to 623
  // must still hold the pattern, so it may not write the longer record's extra fields.
  for (std::size_t i = sizeof(IecVar); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x5A) << i;
  EXPECT_STREQ(path.varName, "IN1");
  EXPECT_STREQ(path.blockName, "B1");
  EXPECT_STREQ(path.chartName, "C1");
  ASSERT_EQ(read(iec_InVarRead2(b1In1, reinterpret_cast<IecVar2*>(buffer), &path, kOwn)).id, RES_OK);
  // The numbered reader must write bytes 608 to 619, and the last four stay as a guard. The check
  // works as long as no byte written there happens to be 0x5A itself.
  for (std::size_t i = sizeof(IecVar); i < sizeof(IecVar2); ++i) EXPECT_NE(buffer[i], 0x5A) << i;
  for (std::size_t i = sizeof(IecVar2); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x5A) << i;

  IecVar out;
  ASSERT_EQ(read(iec_OutVarRead(b1Out, &out, &path, kOwn)).id, RES_OK);
  EXPECT_STREQ(path.varName, "OUT");
  EXPECT_EQ(out.visibleFlag, 1);
  EXPECT_EQ(read(iec_InOutVarRead(b1Out, &out, &path, kOwn)).id, RES_WRONG_KIND);
  tvtest::Word w = read(iec_OutVarRead(b1In1, &out, &path, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);

  IecJixVar item;
  std::memset(&item, 0x5A, sizeof item);
  ASSERT_EQ(read(iec_JixInVarRead(pin, &item, kOwn)).id, RES_OK);
  EXPECT_STREQ(item.name, "PIN");
  EXPECT_EQ(item.dataTypeCode, SRV_DT_REAL);
  EXPECT_EQ(item.reserved1, 0);
  EXPECT_EQ(item.reserved2, 0);
  // The pin is an input, so this call is wrong in two ways. RES_INVALID_VALUE shows that the null
  // target is tested before the kind, which the next call, with a real target, gets refused for.
  EXPECT_EQ(read(iec_JixOutVarRead(pin, nullptr, kOwn)).id, RES_INVALID_VALUE);
  IecJixOutVar outItem;
  EXPECT_EQ(read(iec_JixOutVarRead(pin, &outItem, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(IecReaders, BlocksReadWithTheirChartTheFunctionReaderKeepsTheLastWord) {
  poke(b1, [](void* w) {
    talvex::rec::block::posX.set(w, 21);
    talvex::rec::block::posY.set(w, 22);
    talvex::rec::block::chartNumber.set(w, 2);
  });
  IecBlockDesc d;
  IecChartName chartName;
  std::memset(&d, 0x5A, sizeof d);
  ASSERT_EQ(read(iec_FunctionRead(b1, &d, &chartName, kOwn)).id, RES_OK);
  EXPECT_STREQ(d.name, "B1");
  EXPECT_EQ(d.posX, 21);
  EXPECT_EQ(d.posY, 22);
  EXPECT_EQ(d.chartNumber, 2);
  EXPECT_EQ(d.genericParaValue, 0);  // no generic parameter
  EXPECT_STREQ(chartName.name, "C1");
  // Four pattern bytes read as one integer. Finding this value in mcFlag shows that the function
  // reader leaves the field alone, so its caller must not rely on it.
  std::int32_t untouched = 0;
  std::memset(&untouched, 0x5A, 4);
  EXPECT_EQ(d.mcFlag, untouched);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), b1, "Y5_m_c", "1")), 0u);
    tx.commit();
  }
  // The same record is used again without a new fill. mcFlag changes from the pattern to 1, taken
  // from the attribute just committed: this is where the block reader does more than the function
  // reader.
  ASSERT_EQ(read(iec_FunctionBlockRead(b1, &d, &chartName, kOwn)).id, RES_OK);
  EXPECT_EQ(d.mcFlag, 1);
  tvtest::Word w = read(iec_FunctionBlockRead(b1In1, &d, &chartName, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecReaders, WrongKindsAreRefusedWhereEachReaderTests) {
  // A real variable type, but of an input. The static reader accepts the object as a variable type
  // and refuses its direction at 7, while a block's instance variable given to a type reader
  // already fails at 3.
  std::uint64_t inType = tvtest::paraTypeOf(b1In1);
  IecResourceDesc res;
  IecFamilyDesc fam;
  IecFbTypeDesc fb;
  IecInVarType in;
  IecStaticVarType st;
  IecGlobalVarDesc gv;
  IecTaskDesc tk;
  IecProcGroupDesc grp;
  IecStaticVar sv;
  IecVarElement el;
  IecSfcVar sfcVar;
  IecSfcOutVar sfcOut;
  IecSfcStaticVar sfcStatic;
  IecJixDesc jix;
  // The location is compared as well as the code, since it tells which test refused the object.
  // The calls run later, in the loop, and write to the records above by reference, so those must
  // live as long as the table.
  struct Case {
    const char* name;
    std::function<TvResult()> call;
    std::uint16_t at;
  } cases[] = {
      {"resource", [&] { return iec_ResourceRead(chart, &res, kOwn); }, 3},
      {"family", [&] { return iec_FamilyRead(typeA, &fam, kOwn); }, 3},
      {"FB type", [&] { return iec_FunctionBlockTypeRead(family, &fb, kOwn); }, 3},
      {"input type", [&] { return iec_InVarTypeRead(b1In1, &in, kOwn); }, 3},
      {"static type", [&] { return iec_StaticVarTypeRead(inType, &st, kOwn); }, 7},
      // The global-variable export adds its own location to the worker's code.
      {"global variable", [&] { return iec_GlobalVarRead(typeA, &gv, kOwn); }, 10},
      {"task", [&] { return iec_TaskRead(group, &tk, kOwn); }, 3},
      {"group", [&] { return iec_ProcessingGroupRead(task, &grp, kOwn); }, 3},
      {"Jix chart", [&] { return iec_JixRead(body, &jix, kOwn); }, 3},
      {"static variable", [&] { return iec_StaticVarRead(b1In1, &sv, kOwn); }, 4},
      {"element", [&] { return iec_VarElementRead(b1In1, &el, kOwn); }, 4},
      {"SFC input", [&] { return iec_SfcInVarRead(b1In1, &sfcVar, kOwn); }, 4},
      {"SFC output", [&] { return iec_SfcOutVarRead(b1Out, &sfcOut, kOwn); }, 4},
      {"SFC in-out", [&] { return iec_SfcInOutVarRead(b1In1, &sfcVar, kOwn); }, 4},
      {"SFC static", [&] { return iec_SfcStaticVarRead(b1In1, &sfcStatic, kOwn); }, 4},
  };
  for (const Case& c : cases) {
    tvtest::Word w = read(c.call());
    EXPECT_EQ(w.id, RES_WRONG_KIND) << c.name;
    EXPECT_EQ(w.location, c.at) << c.name;
  }
}

TEST_F(IecReaders, AFailingServerCallIsReportedWithItsWord) {
  struct Case {
    const char* call;
    std::function<TvResult()> read;
    std::uint16_t at;
  } cases[] = {
      {"srv_ParaGet", [&] { IecVar v; IecVarPath p; return iec_InVarRead(b1In1, &v, &p, kOwn); }, 10},
      {"srv_ParaValueGet", [&] { IecVar v; IecVarPath p; return iec_OutVarRead(b1Out, &v, &p, kOwn); }, 20},
      {"srv_ObjectNameGet", [&] { IecVar v; IecVarPath p; return iec_OutVarRead(b1Out, &v, &p, kOwn); }, 41},
      {"srv_SupplementAttrGet",
       [&] { IecInVarType v; return iec_InVarTypeRead(tvtest::paraTypeOf(b1In1), &v, kOwn); }, 30},
      {"srv_GenericParaIdGet", [&] { IecBlockDesc d; IecChartName n; return iec_FunctionRead(b1, &d, &n, kOwn); }, 16},
      {"srv_GlobalVarSymbolGet", [&] { IecGlobalVarDesc g; return gld_GlobalVarRead(gvA, &g, kOwn); }, 10},
      {"srv_PropertyIdGet", [&] { IecResourceDesc r; return iec_ResourceRead(plant.cpu, &r, kOwn); }, 15},
  };
  for (const Case& c : cases) {
    // The failure is armed right before the read that is to meet it. The reader must pass on the
    // server's code unchanged and add the place of the call: iec_OutVarRead gives 20 when the
    // value cannot be fetched and 41 when the name cannot.
    morrin_ctl_FailCall(c.call, 1, RES_DB_INCONSISTENT);
    tvtest::Word w = read(c.read());
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT) << c.call;
    EXPECT_EQ(w.location, c.at) << c.call;
  }
}

// A variable reads its own comment, not its block's; a chart variable reads
// the comment it was given.
TEST_F(IecReaders, VariablesReadTheirOwnComment) {
  char blockComment[81] = "the block's comment";
  // The block gets a comment first, so that a reader which fell back on the block would be
  // noticed: OUT has no comment of its own and must not show this one.
  ASSERT_EQ(read(jix_BlockCommSet(b1, blockComment, kOwn)).id, RES_OK);
  InParaComment pc{};
  pc.operation = 1;
  std::strcpy(pc.comment, "the input's comment");
  ASSERT_EQ(read(jix_ParaCommSet(b1In1, &pc, kOwn)).id, RES_OK);
  IecVar var;
  IecVarPath path;
  std::memset(&var, 0x5A, sizeof var);
  ASSERT_EQ(read(iec_InVarRead(b1In1, &var, &path, kOwn)).id, RES_OK);
  EXPECT_STREQ(var.comment, "the input's comment");
  // var still holds the input's comment from the read before. The empty text expected next
  // therefore also shows that the reader clears the field when there is nothing to report.
  ASSERT_EQ(read(iec_OutVarRead(b1Out, &var, &path, kOwn)).id, RES_OK);
  EXPECT_STREQ(var.comment, "") << "a variable without a comment has none";

  std::strcpy(pc.comment, "the item's comment");
  ASSERT_EQ(read(jix_ParaCommSet(pin, &pc, kOwn)).id, RES_OK);
  IecJixVar item;
  std::memset(&item, 0x5A, sizeof item);
  ASSERT_EQ(read(iec_JixInVarRead(pin, &item, kOwn)).id, RES_OK);
  EXPECT_STREQ(item.comment, "the item's comment");
}

}  // namespace
}  // namespace readers_test
