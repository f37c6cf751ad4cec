// Mapping objects of a Y5 program: what a configuration object was mapped to
// in the controller, in both record versions and their light-read twins; the
// configuration object of a controller block; the offline containers of an
// object's controller resource.
#include <cstddef>
#include <cstring>

#include "records/block_type.h"
#include "records/y5_mapping.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/items.h"
#include "support/paras.h"
#include "support/y5_resources.h"

namespace y5_mapping_objects_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class Y5Mapping : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    p = tvtest::makeResourcePlant();
  }
  tvtest::ResourcePlant p;
};

// The four exports on one object. The light-read twins answer as their
// readers do, and the older record equals the start of the longer one except
// where only the longer one has fields (v6Only).
struct Both {
  tvtest::Word word, wordV6;
  OutY5MappingObject old;
  OutY5MappingObjectV6_0 v6;
};
Both mappingOf(std::uint64_t object) {
  Both b{};
  std::memset(&b.old, 0x5A, sizeof b.old);
  std::memset(&b.v6, 0x5A, sizeof b.v6);
  b.word = read(gl_Y5MappingObjectsOfConfigObjectGet(object, &b.old, kOwn));
  b.wordV6 = read(gl_Y5MappingObjectsOfConfigObjectGetV6_0(object, &b.v6, kOwn));
  OutY5MappingObject light;
  OutY5MappingObjectV6_0 lightV6;
  std::memset(&light, 0x33, sizeof light);
  std::memset(&lightV6, 0x33, sizeof lightV6);
  tvtest::Word wordLight = read(gld_Y5MappingObjectsOfConfigObjectGet(object, &light, kOwn));
  tvtest::Word wordLightV6 = read(gld_Y5MappingObjectsOfConfigObjectGetV6_0(object, &lightV6, kOwn));
  EXPECT_EQ(wordLight.id, b.word.id);
  EXPECT_EQ(wordLight.location, b.word.location);
  EXPECT_EQ(wordLightV6.id, b.wordV6.id);
  EXPECT_EQ(std::memcmp(&light, &b.old, sizeof light), 0);
  EXPECT_EQ(std::memcmp(&lightV6, &b.v6, sizeof lightV6), 0);
  return b;
}

bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Where a mapping kind's payload holds its address (-1: none). The address
// has padding (after its length, after its bit) whose bytes carry no value.
int addressAt(std::int32_t kind) {
  switch (kind) {
    case 8: case 9: return 4;
    case 13: case 14: case 15: case 44: case 17: return 8;
    case 24: case 27: case 28: case 29: case 38: case 39: case 40: case 43: return 0;
    default: return -1;
  }
}

// The older record and the start of the longer one hold the same values.
bool sameStart(const Both& b) {
  unsigned char old[sizeof b.old], v6[sizeof b.old];
  std::memcpy(old, &b.old, sizeof old);
  std::memcpy(v6, &b.v6, sizeof v6);
  if (int at = addressAt(b.old.kind); at >= 0) {
    for (unsigned char* r : {old, v6}) {
      unsigned char* address = r + offsetof(OutY5MappingObject, payload) + at;
      address[offsetof(Y5MappedAddress, length) + 1] = 0;
      std::memset(address + offsetof(Y5MappedAddress, bit) + 1, 0, sizeof(Y5MappedAddress) - offsetof(Y5MappedAddress, bit) - 1);
    }
  }
  return std::memcmp(old, v6, sizeof old) == 0;
}

TEST_F(Y5Mapping, CpuGivesItsProgramsRange) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), p.y5.mapping, &w)).id, 0u);
    talvex::rec::y5_mapping::blockLow.set(w, 100);
    talvex::rec::y5_mapping::blockHigh.set(w, 200);
    tx.commit();
  }
  for (std::uint64_t object : {p.y5.plant.cpu, p.y5.program}) {
    Both b = mappingOf(object);
    ASSERT_EQ(b.word.id, 0u);
    ASSERT_EQ(b.wordV6.id, 0u);
    EXPECT_EQ(b.old.found, 1);
    EXPECT_EQ(b.old.kind, 0);
    EXPECT_EQ(b.old.payload.program.number16, 100);
    EXPECT_EQ(b.old.payload.program.number22, 200);
    EXPECT_TRUE(sameStart(b));
  }
}

// Refusals of the worker reach the caller at the export's location 2 with the
// worker's code; the record stays zero.
TEST_F(Y5Mapping, RefusalsArePassedOnAtTwo) {
  tvtest::ResourcePlant q2 = tvtest::makeResourcePlant(CF_Q2);
  const std::uint64_t jix = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("J").c_str());
  const std::uint64_t wide = tvtest::makeGlobalVar(p.y5.program, "GV_W", SRV_DT_STRING);
  tvtest::makeOperand(wide, 4, 3, SRV_DT_STRING, 254, 0, 0);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"CPU of the second family", q2.y5.plant.cpu, RES_NOT_Y5_CPU},
      {"its block", q2.block, RES_NOT_Y5_CPU},
      {"Jix chart", jix, RES_NOT_SFC},
      {"project", p.y5.plant.project, RES_WRONG_KIND},
      {"DB of the program", p.db, RES_WRONG_KIND},
      {"STRING length would wrap", wide, RES_INVALID_VALUE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Both b = mappingOf(k.object);
    EXPECT_EQ(b.word.id, k.id);
    EXPECT_EQ(b.word.location, 2);
    EXPECT_EQ(b.wordV6.id, k.id);
    EXPECT_EQ(b.wordV6.location, 2);
    EXPECT_TRUE(allZero(&b.old, sizeof b.old));
    EXPECT_TRUE(allZero(&b.v6, sizeof b.v6));
  }
}

TEST_F(Y5Mapping, ObjectWithoutMappingIsFoundZero) {
  for (std::uint64_t object : {p.block, p.in}) {
    Both b = mappingOf(object);
    ASSERT_EQ(b.word.id, 0u);
    ASSERT_EQ(b.wordV6.id, 0u);
    EXPECT_TRUE(allZero(&b.old, sizeof b.old));
    EXPECT_TRUE(allZero(&b.v6, sizeof b.v6));
  }
}

// An SFC chart answers for its body: the number of its SFC and the address
// of the body's own variable.
TEST_F(Y5Mapping, SfcChartIsAnsweredForItsBody) {
  const std::uint64_t sfc = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &body)).id, 0u);
  }
  tvtest::makeY5Block(p.y5.program, OK_Y5_SFC, 5, body);
  tvtest::compileInto(p.db, body, 12, 6);
  Both b = mappingOf(sfc);
  ASSERT_EQ(b.word.id, 0u);
  EXPECT_EQ(b.old.found, 1);
  EXPECT_EQ(b.old.kind, 17);
  EXPECT_EQ(b.old.payload.sfcBody.number20, 5);
  const Y5MappedAddress& a = b.old.payload.sfcBody.address;
  EXPECT_EQ(a.number1, 10);
  EXPECT_EQ(a.dataType, static_cast<std::uint32_t>(SRV_DT_BOOL));
  EXPECT_EQ(a.offset, 12);
  EXPECT_EQ(a.bit, 6);
  EXPECT_TRUE(sameStart(b));
  Both viaBody = mappingOf(body);
  EXPECT_EQ(std::memcmp(&viaBody.old, &b.old, sizeof b.old), 0);
}

// A global variable: its mapping object's fields by area code; a STRING in
// area 4 counts its two header bytes.
TEST_F(Y5Mapping, GlobalVariableByArea) {
  struct Case {
    const char* symbol;
    std::uint16_t dataType;
    std::uint8_t area;
    std::uint16_t word1, word2;
    std::uint8_t byte1;
    std::uint16_t word3;
    std::uint8_t byte3;
    // expected payload
    std::uint32_t wantWord2;
    std::uint8_t wantByte1, wantByte2;
    std::uint16_t wantWord3;
    std::uint8_t wantByte3;
  };
  const Case cases[] = {
      {"GV_4S", SRV_DT_STRING, 4, 41, SRV_DT_STRING, 10, 16, 3, SRV_DT_STRING, 12, 0, 16, 3},
      {"GV_4I", SRV_DT_INT, 4, 42, SRV_DT_INT, 2, 8, 0, SRV_DT_INT, 2, 0, 8, 0},
      {"GV_2", SRV_DT_INT, 2, 500, 2, 2, 9, 0, 2, 2, 9, 0, 0},
      {"GV_5", SRV_DT_INT, 5, 77, 2, 2, 9, 9, 2, 2, 0, 0, 0},
      {"GV_9", SRV_DT_INT, 9, 12, 99, 99, 99, 99, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.symbol);
    const std::uint64_t gv = tvtest::makeGlobalVar(p.y5.program, k.symbol, k.dataType);
    tvtest::makeOperand(gv, k.area, k.word1, k.word2, k.byte1, k.word3, k.byte3);
    Both b = mappingOf(gv);
    ASSERT_EQ(b.word.id, 0u);
    EXPECT_EQ(b.old.found, 1);
    EXPECT_EQ(b.old.kind, 7);
    const auto& g = b.old.payload.globalVar;
    EXPECT_EQ(g.area, k.area);
    EXPECT_EQ(g.word1, k.word1);
    EXPECT_EQ(g.word2, k.wantWord2);
    EXPECT_EQ(g.byte1, k.wantByte1);
    EXPECT_EQ(g.byte2, k.wantByte2);
    EXPECT_EQ(g.word3, k.wantWord3);
    EXPECT_EQ(g.byte3, k.wantByte3);
    EXPECT_TRUE(sameStart(b));
  }
}

// Parameters by the owner of their root: a block's (13 to 15), a Jix chart
// body's interface (27 to 29) and, in the longer record only, an SFC body's
// (38 to 40, 43) with the address the server computes.
TEST_F(Y5Mapping, ParametersByTheirOwner) {
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::compileInto(p.db, p.flag, 6, 3);
  const std::uint64_t item = tvtest::makeInterfaceItem(p.chart, "OUT1", 2, SRV_DT_INT);
  tvtest::compileInto(p.db, item, 30);
  const std::uint64_t sfc = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &body)).id, 0u);
  }
  const std::uint64_t iface = tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("IF").c_str(),
                                                    {{"S1", SRV_DT_INT}}, {});
  const std::uint64_t sfcPara = tvtest::rawPara(body, tvtest::paraTypeOf(iface, "S1"));
  tvtest::compileInto(p.db, sfcPara, 40);

  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t kind, kindV6;
    std::uint32_t idOld;  // the older record's answer
    std::uint8_t length;
    std::uint16_t offset;
    std::uint8_t bit;
  };
  const Case cases[] = {
      {"INT input of a block", p.in, 13, 13, 0, 2, 4, 0},
      {"BOOL input of a block", p.flag, 13, 13, 0, 0, 6, 3},
      {"output of a Jix chart's interface", item, 28, 28, 0, 2, 30, 0},
      {"input of an SFC body", sfcPara, 27, 38, 0, 2, 40, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Both b = mappingOf(k.object);
    ASSERT_EQ(b.word.id, k.idOld);
    ASSERT_EQ(b.wordV6.id, 0u);
    EXPECT_EQ(b.old.found, 1);
    EXPECT_EQ(b.old.kind, k.kind);
    EXPECT_EQ(b.v6.kind, k.kindV6);
    const Y5MappedAddress& a =
        k.kindV6 <= 15 ? b.v6.u.payload.blockPara.address : b.v6.u.payload.para.address;
    EXPECT_EQ(a.number1, 10);
    EXPECT_EQ(a.length, k.length);
    EXPECT_EQ(a.offset, k.offset);
    EXPECT_EQ(a.bit, k.bit);
    if (k.kindV6 <= 15) {
      EXPECT_EQ(b.v6.u.payload.blockPara.number20, 10);
    }
    if (k.kind == k.kindV6) {
      EXPECT_TRUE(sameStart(b));
    }
  }
}

// A block type: 2 for the function-block class (the longer record adds the
// numbers of the DBs it holds), 3 otherwise; its parameter types by I/O code.
TEST_F(Y5Mapping, BlockTypesAndTheirParameterTypes) {
  tvtest::mapBlockType(p.type, OK_Y5_FB, 7);
  tvtest::makeY5Db(p.y5.program, 61, 0, p.type);
  tvtest::makeY5Db(p.y5.program, 62, 0, p.type);
  const std::uint64_t fc = tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("FC").c_str(),
                                                 {{"A", SRV_DT_INT}}, {{"Q", SRV_DT_INT}}, 2);
  tvtest::mapBlockType(fc, OK_Y5_FC, 8);

  Both b = mappingOf(p.type);
  ASSERT_EQ(b.word.id, 0u);
  EXPECT_EQ(b.old.kind, 2);
  EXPECT_EQ(b.old.payload.blockType.number16, static_cast<std::uint32_t>(SRV_RESOURCE_FB));
  EXPECT_EQ(b.old.payload.blockType.number20, 7);
  EXPECT_EQ(b.old.payload.blockType.number88, 0);
  EXPECT_EQ(b.v6.u.payload.blockType.number72, 61);
  EXPECT_EQ(b.v6.u.payload.blockType.number88, 62);

  b = mappingOf(fc);
  ASSERT_EQ(b.word.id, 0u);
  EXPECT_EQ(b.old.kind, 3);
  EXPECT_EQ(b.old.payload.blockType.number20, 8);
  EXPECT_TRUE(sameStart(b));

  const std::uint64_t q = tvtest::paraTypeOf(fc, "Q");
  b = mappingOf(q);
  ASSERT_EQ(b.word.id, 0u);
  EXPECT_EQ(b.old.found, 1);
  EXPECT_EQ(b.old.kind, 5);
}

// The longer record lists the numbers of a block's sequence DBs; the server
// lists at most 32, so a longer list cannot be told and is refused.
TEST_F(Y5Mapping, BlockListsItsNumbers) {
  tvtest::makeY5Db(p.y5.program, 90, 0, p.block);
  for (std::uint16_t i = 0; i < 3; ++i) tvtest::makeY5Db(p.y5.program, static_cast<std::uint16_t>(200 + i), 1, p.block);
  Both b = mappingOf(p.block);
  ASSERT_EQ(b.wordV6.id, 0u);
  EXPECT_EQ(b.v6.found, 1);
  EXPECT_EQ(b.v6.kind, 11);
  EXPECT_EQ(b.v6.u.block.number16, 90);
  EXPECT_EQ(b.v6.u.block.count, 3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(b.v6.u.block.numbers[j], 200 + j) << j;
  // The older record has no list.
  EXPECT_EQ(b.old.kind, 11);
  EXPECT_EQ(b.old.payload.block.number16, 90);
  EXPECT_TRUE(allZero(reinterpret_cast<const unsigned char*>(&b.old) + 10, sizeof b.old - 10));

  for (std::uint16_t i = 3; i < 33; ++i) tvtest::makeY5Db(p.y5.program, static_cast<std::uint16_t>(200 + i), 1, p.block);
  b = mappingOf(p.block);
  EXPECT_EQ(b.word.id, 0u);
  EXPECT_EQ(b.wordV6.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(b.wordV6.location, 2);
  EXPECT_TRUE(allZero(&b.v6, sizeof b.v6));
}

// ---- gl_Y5ConfigObjectIdGet ---------------------------------------------------------

TEST_F(Y5Mapping, ConfigObjectOfABlock) {
  const std::uint64_t sfc = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &body)).id, 0u);
  }
  tvtest::mapBlockType(p.type, OK_Y5_FB, 7);
  tvtest::makeY5Block(p.y5.program, OK_Y5_SFC, 5, body);
  tvtest::makeY5Db(p.y5.program, 44, 0, p.block);
  const std::uint64_t task = tvtest::taskOf(p.y5.program, "CYCLE");
  tvtest::makeY5Block(p.y5.program, OK_Y5_OB, 35, task);
  struct Case {
    const char* what;
    std::uint64_t asked;  // the CPU or an object of it
    std::int32_t kind;
    std::uint16_t number;
    std::uint64_t want;
  };
  const Case cases[] = {
      {"FB of a block type, asked with the CPU", p.y5.plant.cpu, OK_Y5_FB, 7, p.type},
      {"the same asked with a parameter", p.in, OK_Y5_FB, 7, p.type},
      {"SFC of a body answers its chart", p.block, OK_Y5_SFC, 5, sfc},
      {"DB of a block", p.chart, OK_Y5_DB, 44, p.block},
      {"OB of a task", p.y5.plant.cpu, OK_Y5_OB, 35, task},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TvObjectId got = 99;
    tvtest::Word w = read(gl_Y5ConfigObjectIdGet(k.asked, k.kind, k.number, &got, kOwn));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(got, k.want);
  }
}

TEST_F(Y5Mapping, ConfigObjectRefusals) {
  struct Case {
    const char* what;
    std::uint64_t asked;
    std::int32_t kind;
    std::uint16_t number;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"no block of that number", p.y5.plant.cpu, OK_Y5_FB, 999, 21, 17},
      {"no block of that number, asked with a block", p.block, OK_Y5_SFC, 3, 21, 17},
      {"an object of no CPU", p.y5.plant.project, OK_Y5_FB, 7, RES_WRONG_KIND, 3},
      {"a kind that is no block", p.y5.plant.cpu, OK_PARA, 7, RES_INVALID_VALUE, 6},
      {"a DB made for nothing", p.y5.plant.cpu, OK_Y5_DB, 10, SRV_NOT_FOUND, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TvObjectId got = 99;
    tvtest::Word w = read(gl_Y5ConfigObjectIdGet(k.asked, k.kind, k.number, &got, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(got, 0u);
  }
}

// ---- gl_Y5ResourceOfflineContainersGet ------------------------------------------------

TEST_F(Y5Mapping, OfflineContainersOfTheCpusProgram) {
  tvtest::mapBlockType(p.type, OK_Y5_FB, 7);
  tvtest::makeY5Db(p.y5.program, 50, 2);
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::compileInto(p.db, p.flag, 6);
  std::uint32_t before[8] = {};
  OD od{};
  tvtest::Word w = read(gl_Y5ResourceOfflineContainersGet(p.block, &od, &before[0], &before[1], &before[2],
                                                          &before[3], &before[4], &before[5], &before[6],
                                                          &before[7], kOwn));
  ASSERT_EQ(w.id, 0u);
  OD expected{};
  ASSERT_EQ(read(gl_ResourceOfflineODGet(p.y5.plant.cpu, &expected, kOwn)).id, 0u);
  EXPECT_EQ(std::memcmp(&od, &expected, sizeof od), 0);
  EXPECT_EQ(before[2], 1u);  // the FB
  EXPECT_EQ(before[5], 1u);  // DB 10
  EXPECT_EQ(before[6], 1u);  // the pool DB
  EXPECT_EQ(before[7], 2u);  // two elements of DB 10

  // One more of each counted kind is seen from any object of the CPU.
  tvtest::makeY5Block(p.y5.program, OK_Y5_OB, 80);
  tvtest::makeY5Block(p.y5.program, OK_Y5_FC, 81);
  tvtest::makeY5Block(p.y5.program, OK_Y5_FB, 86);
  tvtest::makeY5Block(p.y5.program, OK_Y5_SFB, 82);
  tvtest::makeY5Block(p.y5.program, OK_Y5_SFC, 83);
  tvtest::makeY5Db(p.y5.program, 84);
  tvtest::makeY5Db(p.y5.program, 85, 2);
  tvtest::compileInto(p.db, p.text, 8);
  std::uint32_t after[8] = {};
  w = read(gl_Y5ResourceOfflineContainersGet(p.y5.plant.cpu, &od, &after[0], &after[1], &after[2], &after[3],
                                             &after[4], &after[5], &after[6], &after[7], kOwn));
  ASSERT_EQ(w.id, 0u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(after[k], before[k] + 1) << k;

  // An object that is not there: the related resource is not found, the
  // descriptor stays zero.
  std::memset(&od, 0x5A, sizeof od);
  w = read(gl_Y5ResourceOfflineContainersGet(0x7FFFFF00u, &od, &after[0], &after[1], &after[2], &after[3],
                                             &after[4], &after[5], &after[6], &after[7], kOwn));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 5);
  EXPECT_TRUE(allZero(&od, sizeof od));
}

}  // namespace
}  // namespace y5_mapping_objects_test
