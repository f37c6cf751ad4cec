// Parameter identity and information: the parameters of a block by name and
// in order, a parameter's value as text and owner, and the record of its names
// and paths with the ids of its owner, chart and CPU.
#include <cstring>
#include <string>

#include <morrin.h>
#include <records/para.h>
#include <records/para_type.h>

#include "support/paras.h"

namespace paras_info_test {
namespace {

using tvtest::read;

// Strips a result word down to its error id, for steps where only success or the kind of failure
// matters. The location and the function that the word also carries are reached through read().
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
// The look-up's own result is dropped and k starts at 0, so a failed look-up shows up only as a
// mismatch in the caller's comparison.
std::uint16_t kind(std::uint64_t object) {
  std::uint16_t k = 0;
  tms_ObjectTypeGet(object, &k);
  return k;
}

// Holds the tests on the plain chart. The blocks, ids, plant and chart they use are inherited from
// ParaChart, while ParaItems below extends this class with a nested chart. Tests that add
// structures or items build them in the test body.
class ParaInfo : public tvtest::ParaChart {
 protected:
  // Resolves a parameter by name under a block type or a chart, since gl_ParaIdGet takes either as
  // the owner. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value; after a failed look-up the test therefore runs on with whatever id was left in found.
  std::uint64_t typeMember(std::uint64_t type, const char* name) {
    TvObjectId found = 0;
    EXPECT_EQ(id(gl_ParaIdGet(type, name, &found, TV_OWN_TRANSACTION)), 0u) << name;
    return found;
  }
};

// Walks the block with one MODE_FIRST call and then MODE_NEXT calls. The three parameters come
// back with plain success, and the end is reported only by a fourth call, so a caller must not
// take the third answer for the last one.
TEST_F(ParaInfo, ParasGetDeliversEveryParameterThenEnds) {
  struct Expected {
    const char* name;
    std::int32_t ioKind, dataType;
  };
  // Both tables are in the order the walk must deliver, so index i has to mean the same parameter
  // in each. The ioKind is 1 for the two IN parameters and 2 for OUT.
  const Expected expected[] = {{"IN1", 1, SRV_DT_REAL}, {"IN2", 1, SRV_DT_INT}, {"OUT", 2, SRV_DT_REAL}};
  const std::uint64_t ids[] = {b1In1, b1In2, b1Out};
  OutParaShortInfo info;
  TvObjectId para = 0;
  std::int32_t mode = MODE_FIRST;
  // The mode changes in the loop's increment, so MODE_FIRST is used for i = 0 alone. Passing it
  // again would restart the walk.
  for (int i = 0; i < 3; ++i, mode = MODE_NEXT) {
    TvResult r = gl_ParasGet(mode, b1, &para, &info, TV_OWN_TRANSACTION);
    ASSERT_EQ(r, 0u) << i;
    EXPECT_EQ(para, ids[i]);
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_EQ(info.ioKind, expected[i].ioKind);
    EXPECT_EQ(info.dataType, expected[i].dataType);
  }
  // The record still holds OUT from the last pass. Filling it with a non-zero pattern makes the
  // comparison below prove that the ending call itself cleared the whole record, including the
  // bytes behind the name's terminator.
  std::memset(&info, 0x5A, sizeof info);
  TvResult r = gl_ParasGet(MODE_NEXT, b1, &para, &info, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_PARA);
  EXPECT_EQ(read(r).location, 21u);
  const OutParaShortInfo zero{};
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
  // A STRING parameter gives its length.
  ASSERT_EQ(gl_ParasGet(MODE_FIRST, t1, &para, &info, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(info.dataType, SRV_DT_STRING);
  EXPECT_EQ(info.length, 32u);
}

TEST_F(ParaInfo, IteratorsRefuseWhatTheyCannotWalk) {
  OutParaShortInfo info;
  TvObjectId para = 0;
  // The result is a field of the table, so the calls run while the table is built. Braced
  // initialisers are evaluated from left to right, which makes the row order the call order: the
  // "next without first" rows depend on the refused row above them, and moving a row can change
  // its answer.
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t id;
    std::uint16_t location;
  };
  // Must be taken before the table is built, because building it makes the calls. The comparison
  // at the end then shows that no refusal changed the store.
  std::string before = quassel_ctl_Dump();
  // Each refusal ends the walk: MODE_NEXT after it has nothing to continue.
  const Case cases[] = {
      {"paras of a block type", gl_ParasGet(MODE_FIRST, pid, &para, &info, TV_OWN_TRANSACTION), RES_NOT_BLOCK, 2},
      {"paras next without first", gl_ParasGet(MODE_NEXT, b1, &para, &info, TV_OWN_TRANSACTION), RES_INVALID_VALUE, 4},
      {"paras unknown mode", gl_ParasGet(7, b1, &para, &info, TV_OWN_TRANSACTION), RES_INVALID_VALUE, 4},
      {"paras null record", gl_ParasGet(MODE_FIRST, b1, &para, nullptr, TV_OWN_TRANSACTION), RES_INVALID_VALUE, 3},
      {"named of a chart", gl_ParasWithNameGet(MODE_FIRST, chart, "IN1", &para, TV_OWN_TRANSACTION), RES_NOT_BLOCK, 2},
      {"named next without first", gl_ParasWithNameGet(MODE_NEXT, b1, "IN1", &para, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 4},
      {"named null name", gl_ParasWithNameGet(MODE_FIRST, b1, nullptr, &para, TV_OWN_TRANSACTION), RES_INVALID_VALUE,
       3},
  };
  // Nothing is called here any more; the loop only compares results collected earlier. The
  // location is checked with the id because several rows share RES_INVALID_VALUE and differ only
  // in where it arose: 3 for a null argument, 4 for a bad mode.
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.result).id, c.id) << c.what;
    EXPECT_EQ(read(c.result).location, c.location) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The name occurs once in the block, so MODE_FIRST finds it and the first MODE_NEXT already ends
// the walk with RES_NO_PARA at 21, the same answer gl_ParasGet gives at its end.
TEST_F(ParaInfo, ParasWithNameOfABlockAndOfItsType) {
  TvObjectId para = 0;
  ASSERT_EQ(gl_ParasWithNameGet(MODE_FIRST, b2, "IN2", &para, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(para, tvtest::paraOf(b2, "IN2"));
  TvResult r = gl_ParasWithNameGet(MODE_NEXT, b2, "IN2", &para, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_PARA);
  EXPECT_EQ(read(r).location, 21u);
  // The block type answers with its parameter type.
  ASSERT_EQ(gl_ParasWithNameGet(MODE_FIRST, pid, "OUT", &para, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(kind(para), OK_PARA_TYPE);
  // An unknown name is no error of its own kind here: it gives the id of an ended walk.
  // gl_ParaIdGet tells the case apart with RES_PARA_NOT_FOUND.
  EXPECT_EQ(read(gl_ParasWithNameGet(MODE_FIRST, b2, "NONE", &para, TV_OWN_TRANSACTION)).id, RES_NO_PARA);
}

TEST_F(ParaInfo, ParaIdGetByName) {
  // These two lengths lie on either side of the library's own limit. 257 characters are refused at
  // location 2; 256 pass on and are refused at location 5, just like the name of 25 characters.
  const std::string longest(256, 'A'), tooLong(257, 'A');
  struct Case {
    std::string name;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"IN2", RES_OK, 7},
      {"MISSING", RES_PARA_NOT_FOUND, 3},
      {"bad name!", SRV_NAME_REFUSED_B, 4},
      {std::string(25, 'X'), SRV_NAME_TOO_LONG, 5},
      {longest, SRV_NAME_TOO_LONG, 5},  // 256 characters still reach the server
      {tooLong, RES_PARA_NAME_TOO_LONG, 2},
  };
  for (const Case& c : cases) {
    // Starts at a value that is neither 0 nor a real result, so the 0 expected after a failure
    // must have been written by the call.
    TvObjectId para = 99;
    TvResult r = gl_ParaIdGet(b1, c.name.c_str(), &para, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.name;
    // A success is the word 0 and carries no location, so the location given in the IN2 row is not
    // compared.
    if (c.id != RES_OK) {
      EXPECT_EQ(read(r).location, c.location) << c.name;
    }
    EXPECT_EQ(para, c.id == RES_OK ? b1In2 : 0u) << c.name;
  }
  // An over-long name is refused before the server is asked: a failure
  // planted in the look-up is not met.
  morrin_ctl_FailCall("srv_ParaIdGet", 1, RES_DB_INCONSISTENT);
  TvObjectId para = 0;
  // The planted failure waits for the first call of srv_ParaIdGet. This look-up must leave it
  // unspent, and the next one, with a valid name, must then run into it. If the length check moved
  // behind the server call, both expectations would break.
  EXPECT_EQ(read(gl_ParaIdGet(b1, tooLong.c_str(), &para, TV_OWN_TRANSACTION)).id, RES_PARA_NAME_TOO_LONG);
  TvResult r = gl_ParaIdGet(b1, "IN1", &para, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);  // the callee's failure
  EXPECT_EQ(read(r).location, 6u);
  // The block type's parameter types are found the same way; so are a chart's
  // interface items.
  EXPECT_EQ(kind(typeMember(pid, "IN1")), OK_PARA_TYPE);
  const std::uint64_t item = tvtest::makeInterfaceItem(chart, "LEVEL", 1, SRV_DT_INT);
  // For a chart the look-up must give the very id that makeInterfaceItem returned, so the item
  // itself is the parameter and not some type behind it.
  EXPECT_EQ(typeMember(chart, "LEVEL"), item);
  EXPECT_EQ(read(gl_ParaIdGet(b1, nullptr, &para, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParaInfo, ValuesAsTextOfParametersAndTypes) {
  {
    // The block ends the transaction before the reads below. They open transactions of their own
    // and rely on the value having been committed.
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ValueSet(tx.h(), 0, b1In1, "2.5", nullptr, 0, 0, nullptr)), 0u);
    tx.commit();
  }
  char value[257];
  ASSERT_EQ(gl_ParaValueGet2(b1In1, value, TV_OWN_TRANSACTION), 0u);
  // gl_ParaValueGet2 takes no notation and writes a REAL in exponent form. gl_ParaValueGet3 leaves
  // the choice to the caller: the same stored 2.5 reads as REAL#2.5 or as plain 2.5 below.
  EXPECT_STREQ(value, "2.500000e+00");
  struct Form {
    std::int32_t notation;
    const char* text;
  };
  for (Form f : {Form{SRV_NOTATION_IEC, "REAL#2.5"}, Form{SRV_NOTATION_CHART, "2.5"}}) {
    ASSERT_EQ(gl_ParaValueGet3(b1In1, f.notation, value, TV_OWN_TRANSACTION), 0u);
    EXPECT_STREQ(value, f.text);
  }
  // A parameter type gives its default; B2.IN2 never set reads its type's.
  ASSERT_EQ(gl_ParaValueGet2(typeMember(pid, "IN2"), value, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(value, "0");
  // A marker text for the refusals that follow. Unlike the record and id outputs elsewhere in
  // these tests, which are cleared on failure, the value buffer has to keep what the caller had in
  // it.
  std::strcpy(value, "kept");
  TvResult r = gl_ParaValueGet2(b1, value, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 9u);
  EXPECT_STREQ(value, "kept");
  // A failed conversion leaves the caller's buffer alone.
  morrin_ctl_FailCall("srv_ValueFromIecConvert", 1, RES_DB_INCONSISTENT);
  r = gl_ParaValueGet2(b1In1, value, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(read(r).location, 25u);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(read(gl_ParaValueGet2(b1In1, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParaInfo, OwnerOfAParameter) {
  const std::uint64_t item = tvtest::makeInterfaceItem(chart, "LEVEL", 1, SRV_DT_INT);
  // Two elements are made and the second is taken, so the owner is looked up for an element that
  // is not the first in its structure.
  const std::uint64_t element = tvtest::makeStructure(b1In2, typeMember(pid, "IN1"), 2)[1];
  struct Case {
    std::uint64_t para, owner;
  };
  // Three ways to an owner: a direct parameter gives its block, a structure element gives the
  // block too and not the parameter it lies in, and an interface item gives its chart.
  for (Case c : {Case{b1In1, b1}, Case{element, b1}, Case{item, chart}}) {
    // Both entry points go through the same checks. The braced list compiles only while the two
    // functions have the same signature.
    for (auto get : {gl_ParaBlockGet, gld_ParaBlockGet}) {
      TvObjectId owner = 0;
      EXPECT_EQ(get(c.para, &owner, TV_OWN_TRANSACTION), 0u);
      EXPECT_EQ(owner, c.owner);
    }
  }
  // A non-zero start shows that the refusal sets the owner to 0 instead of leaving it as it was.
  TvObjectId owner = 7;
  TvResult r = gl_ParaBlockGet(b1, &owner, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 2u);
  EXPECT_EQ(owner, 0u);
  EXPECT_EQ(read(gl_ParaBlockGet(b1In1, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParaInfo, DataAndIdsOfABlocksParameterAndOfAType) {
  {
    // Committed first, because each reader below works in its own transaction and has to find the
    // comment in the store.
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ParaCommSet(tx.h(), b1In1, "setpoint")), 0u);
    tx.commit();
  }
  for (auto get : {gl_ParaDataAndIdsGet, gld_ParaDataAndIdsGet}) {
    OutParaData d;
    TvObjectId owner = 0, ofChart = 0, cpu = 0;
    ASSERT_EQ(get(b1In1, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
    EXPECT_STREQ(d.blockTypeName, "PID");
    EXPECT_STREQ(d.ownerName, "B1");
    EXPECT_STREQ(d.paraName, "IN1");
    EXPECT_STREQ(d.chartName, "C1");
    EXPECT_STREQ(d.comment, "setpoint");
    // Only the tail from the chart downwards is compared, since what stands before C1 depends on
    // how the plant was set up.
    EXPECT_NE(std::string(d.path).find("C1\\B1.IN1"), std::string::npos) << d.path;
    // rfind with position 0 tests for a prefix: the path must begin with chartPath, so the two
    // fields have to be built from the same names.
    EXPECT_EQ(std::string(d.path).rfind(d.chartPath, 0), 0u) << d.path << " / " << d.chartPath;
    EXPECT_EQ(owner, b1);
    EXPECT_EQ(ofChart, chart);
    EXPECT_EQ(cpu, plant.cpu);
  }
  // A parameter type: the block type owns it, no chart.
  OutParaData d;
  // ofChart starts at 5 because the expected answer is 0; a start of 0 would hide a call that
  // never wrote it.
  TvObjectId owner = 0, ofChart = 5, cpu = 0;
  ASSERT_EQ(gl_ParaDataAndIdsGet(typeMember(pid, "OUT"), &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(d.blockTypeName, "PID");
  EXPECT_STREQ(d.paraName, "OUT");
  // A type's path is just the block type and the parameter, with nothing of the plant in front.
  EXPECT_STREQ(d.path, "PID.OUT");
  EXPECT_EQ(d.ownerName[0], '\0');
  EXPECT_EQ(owner, pid);
  EXPECT_EQ(ofChart, 0u);
  EXPECT_EQ(cpu, plant.cpu);
  // Other kinds are refused by the worker (its code kept) with the record and
  // ids cleared.
  std::memset(&d, 'x', sizeof d);
  TvResult r = gl_ParaDataAndIdsGet(b1, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 2u);
  EXPECT_EQ(d.blockTypeName[0], '\0');
  // owner and cpu still hold the ids of the successful call above, so a sum of 0 shows that the
  // refusal cleared them.
  EXPECT_EQ(owner + ofChart + cpu, 0u);
  EXPECT_EQ(read(gl_ParaDataAndIdsGet(b1In1, &d, nullptr, &ofChart, &cpu, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
}

TEST_F(ParaInfo, InterfaceItemsOfTopLevelAndNestedCharts) {
  const std::uint64_t item = tvtest::makeInterfaceItem(chart, "LEVEL", 1, SRV_DT_INT);
  OutParaData d;
  TvObjectId owner = 0, ofChart = 0, cpu = 0;
  ASSERT_EQ(gl_ParaDataAndIdsGet(item, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
  // For an item of a top-level chart the chart is the owner and no longer counts as the chart
  // around it: ownerName is C1, while ofChart, chartName and chartPath stay empty.
  EXPECT_EQ(owner, chart);
  EXPECT_EQ(ofChart, 0u);
  EXPECT_EQ(cpu, plant.cpu);
  EXPECT_STREQ(d.ownerName, "C1");
  EXPECT_EQ(d.chartName[0], '\0');
  EXPECT_EQ(d.chartPath[0], '\0');
  // gl_ParaGet serves a block's or nested chart's parameters: a top-level
  // chart's body has no chart above it.
  TvResult r = gl_ParaGet(item, &d, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_NO_PARENT);
  EXPECT_EQ(read(r).location, 27u);

  // One level deeper the same kind of item does have a chart above it. N1 takes the place of the
  // owner and C1 that of the chart, so gl_ParaGet, which refused the top-level item, now succeeds.
  const std::uint64_t nested = tvtest::makeChart(plant.cpu, "N1", chart);
  const std::uint64_t inner = tvtest::makeInterfaceItem(nested, "SP", 1, SRV_DT_REAL);
  ASSERT_EQ(gl_ParaGet(inner, &d, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(d.ownerName, "N1");
  EXPECT_STREQ(d.paraName, "SP");
  EXPECT_STREQ(d.chartName, "C1");
  EXPECT_EQ(d.blockTypeName[0], '\0');
  ASSERT_EQ(gl_ParaDataAndIdsGet(inner, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(owner, nested);
  EXPECT_EQ(ofChart, chart);
}

TEST_F(ParaInfo, AnSfcChartsInterfaceParameter) {
  // An interface parameter of an SFC chart, built in the store: a parameter
  // type and its parameter under the chart's body.
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, "S1", 0, 2);
  std::uint64_t sfcBody = 0, type = 0, para = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ReplicationIdGet(tx.h(), sfc, &sfcBody)), 0u);
    // The type is created before the parameter because the parameter's record has to store the
    // type's id.
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA_TYPE, talvex::rec::para_type::kSize, sfcBody, &type)), 0u);
    void* w = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), type, &w)), 0u);
    // Name, direction and data type are set in the type's record alone. The parameter gets only a
    // reference to it, so RUN can reach paraName only by way of the type.
    talvex::rec::para_type::name.set(w, "RUN");
    talvex::rec::para_type::direction.set(w, 1);
    talvex::rec::para_type::dataType.set(w, SRV_DT_BOOL);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, sfcBody, &para)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, para, 0, sfcBody, 0)), 0u);
    // w is reused and from here on points at the parameter's record; fields of the type must be
    // set before this line.
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), para, &w)), 0u);
    talvex::rec::para::paraTypeId.set(w, type);
    tx.commit();
  }
  OutParaData d;
  TvObjectId owner = 0, ofChart = 7, cpu = 0;
  ASSERT_EQ(gl_ParaDataAndIdsGet(para, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(owner, sfc);
  EXPECT_EQ(ofChart, 0u);
  EXPECT_EQ(cpu, plant.cpu);
  EXPECT_STREQ(d.chartName, "S1");  // the SFC body's name
  // The names sit the other way round than for an ordinary top-level chart's item, where ownerName
  // is filled and chartName is empty. The owner id is the chart in both cases.
  EXPECT_EQ(d.ownerName[0], '\0');
  EXPECT_STREQ(d.paraName, "RUN");
  TvObjectId block = 0;
  ASSERT_EQ(gl_ParaBlockGet(para, &block, TV_OWN_TRANSACTION), 0u);
  // The parameter hangs under the body, yet the chart is reported as owner, so the look-up has to
  // climb one step further than the direct parent.
  EXPECT_EQ(block, sfc);
}

TEST_F(ParaInfo, ParaGetAndItsResolvingTwin) {
  // The records are left uninitialised on purpose of comparison: memcmp over the full size can
  // match only if each of the three readers fills every byte, unused tails of the text fields
  // included.
  OutParaData viaGet, viaRec, viaIds;
  ASSERT_EQ(gl_ParaGet(b1In2, &viaGet, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_ParaGetRec(b1In2, &viaRec, TV_OWN_TRANSACTION), 0u);
  TvObjectId owner = 0, ofChart = 0, cpu = 0;
  ASSERT_EQ(gl_ParaDataAndIdsGet(b1In2, &viaIds, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(std::memcmp(&viaGet, &viaRec, sizeof viaGet), 0);
  EXPECT_EQ(std::memcmp(&viaGet, &viaIds, sizeof viaGet), 0);
  EXPECT_STREQ(viaGet.blockTypeName, "PID");
  EXPECT_STREQ(viaGet.chartName, "C1");
  // A structure element is placed through its topmost parameter.
  const std::uint64_t element = tvtest::makeStructure(b1In2, typeMember(pid, "IN1"), 1)[0];
  ASSERT_EQ(gl_ParaGet(element, &viaGet, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(viaGet.ownerName, "B1");
  EXPECT_NE(std::string(viaGet.path).find("B1.IN2.IN1"), std::string::npos) << viaGet.path;
  // Refusals: other kinds at 2, and gl_ParaGet clears the record first.
  std::memset(&viaGet, 'x', sizeof viaGet);
  // A parameter type is among the refused kinds here although gl_ParaDataAndIdsGet accepts it. The
  // record is filled with x once before the loop, so the empty path afterwards shows the clearing
  // by gl_ParaGet.
  for (std::uint64_t other : {b1, static_cast<std::uint64_t>(pid), typeMember(pid, "IN1")}) {
    EXPECT_EQ(read(gl_ParaGet(other, &viaGet, TV_OWN_TRANSACTION)).location, 2u);
    EXPECT_EQ(read(gl_ParaGetRec(other, &viaRec, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  }
  EXPECT_EQ(viaGet.path[0], '\0');
  EXPECT_EQ(read(gl_ParaGet(b1In1, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParaInfo, APathLongerThanItsFieldIsRefused) {
  // Structure elements with 24-character names nest deep enough for a path
  // past 256 characters (the server's paths run to 512).
  const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWX";
  const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "LONG", {{longName, SRV_DT_INT}}, {{"Q"}});
  const std::uint64_t block = tvtest::makeBlock(chart, type, "L1");
  std::uint64_t element = tvtest::paraOf(block, longName);
  const std::uint64_t elementType = typeMember(type, longName);
  std::uint64_t fits = 0;
  // Each level adds a dot and 24 characters. The block's parameter and ten elements make 11 * 25 =
  // 275 characters even without the part in front of them, so the deepest path is sure to pass
  // 256.
  for (int depth = 0; depth < 10; ++depth) {
    element = tvtest::makeStructure(element, elementType, 1)[0];
    OutParaData d;
    // Paths grow with every level, so the last success is the deepest element that still fits;
    // later levels fail and leave fits alone.
    if (gl_ParaGet(element, &d, TV_OWN_TRANSACTION) == 0u) fits = element;
  }
  // The two checks guard the set-up: at least one path must fit and the deepest must not, or the
  // rest of the test would prove nothing.
  ASSERT_NE(fits, 0u);
  ASSERT_NE(fits, element);
  OutParaData d;
  std::memset(&d, 'x', sizeof d);
  TvResult r = gl_ParaGet(element, &d, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 13u);
  EXPECT_EQ(d.path[0], '\0');
  // Index 256 is looked at as well as index 0, since the x filling would remain there if only the
  // start of the field were cleared.
  EXPECT_EQ(d.path[256], '\0');
  TvObjectId owner = 0, ofChart = 0, cpu = 0;
  r = gl_ParaDataAndIdsGet(element, &d, &owner, &ofChart, &cpu, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  // The same refusal carries another location than through gl_ParaGet, because this function
  // reports its worker's failure at its own step.
  EXPECT_EQ(read(r).location, 2u);
  // The one that still fits is delivered whole and terminated.
  ASSERT_EQ(gl_ParaGet(fits, &d, TV_OWN_TRANSACTION), 0u);
  EXPECT_LT(std::strlen(d.path), sizeof d.path);
  // One more level would add 25 characters and pass 256, so the longest fitting path has at least
  // 232. The bound of 200 leaves some room and still rules out a path that was cut short.
  EXPECT_GT(std::strlen(d.path), 200u);
}

// A failure of a server or store step reaches the reader's caller with the
// callee's word at the step's location.
TEST_F(ParaInfo, AFailureAtEachStepReachesTheCaller) {
  constexpr std::uint32_t kPlanted = 0x10999;
  struct Step {
    const char* reader;
    bool store;  // a store (tms_) function, else a server one
    const char* function;
    // The location belongs to the reader and not to the failing function: srv_ParaNameGet gives 11
    // through gl_ParaGet and 2 through gl_ParaDataAndIdsGet.
    std::uint16_t location;
  };
  const Step steps[] = {
      {"get", false, "srv_ParaNameGet", 11},     {"get", false, "srv_ParaCommGet", 12},
      {"get", false, "srv_ObjectPathGet", 13},   {"get", true, "tms_PcLinkParentGet", 13},  // inside the path
      {"ids", false, "srv_ParaNameGet", 2},      {"ids", false, "srv_ReplicationIdGet", 2},
      {"paras", false, "srv_ParaShortInfoGet", 15}, {"paras", true, "tms_PcLinkNext", 31},
      {"named", false, "srv_ParasWithNameGet", 31}, {"block", true, "tms_PcLinkParentGet", 4},
      {"value", false, "srv_ParaValueGet", 28},
  };
  for (const Step& s : steps) {
    if (s.store) {
      quassel_ctl_FailCall(s.function, 1, kPlanted);
    } else {
      morrin_ctl_FailCall(s.function, 1, kPlanted);
    }
    OutParaData d;
    OutParaShortInfo info;
    TvObjectId out = 0, chartId = 0, cpu = 0;
    char value[257];
    // Held as a string so that == below compares the text and not two pointers.
    const std::string r_ = s.reader;
    // The last branch takes every name not matched before it, so a new reader needs its own branch
    // here; otherwise its row would silently run gl_ParaValueGet2.
    TvResult r = r_ == "get"     ? gl_ParaGet(b1In1, &d, TV_OWN_TRANSACTION)
                 : r_ == "ids"   ? gl_ParaDataAndIdsGet(b1In1, &d, &out, &chartId, &cpu, TV_OWN_TRANSACTION)
                 : r_ == "paras" ? gl_ParasGet(MODE_FIRST, b1, &out, &info, TV_OWN_TRANSACTION)
                 : r_ == "named" ? gl_ParasWithNameGet(MODE_FIRST, b1, "IN1", &out, TV_OWN_TRANSACTION)
                 : r_ == "block" ? gl_ParaBlockGet(b1In1, &out, TV_OWN_TRANSACTION)
                                 : gl_ParaValueGet2(b1In1, value, TV_OWN_TRANSACTION);
    // Both sides are reset before anything is checked, so a planted failure that was not met
    // cannot spill into the next row.
    morrin_ctl_Reset();
    quassel_ctl_Reset();
    EXPECT_EQ(read(r).id, kPlanted) << r_ << " " << s.function;
    EXPECT_EQ(read(r).location, s.location) << r_ << " " << s.function;
  }
}

class ParaItems : public ParaInfo {
 protected:
  // A nested chart N1 on C1 whose input item SP feeds the inner block X1's IN1.
  void SetUp() override {
    // Has to come first: the plant, the chart and the block type used below are set up by the
    // base.
    ParaInfo::SetUp();
    nested = tvtest::makeChart(plant.cpu, "N1", chart);
    sp = tvtest::makeInterfaceItem(nested, "SP", 1, SRV_DT_REAL);
    x1 = tvtest::makeBlock(nested, pid, "X1");
    InParaConnect request{};
    request.kind = 8;
    TvObjectId connection = 0;
    ASSERT_EQ(id(jix_ParaConnectSet(tvtest::paraOf(x1, "IN1"), sp, &request, nullptr, &connection,
                                    TV_OWN_TRANSACTION)),
              0u);
  }
  std::uint64_t nested = 0, sp = 0, x1 = 0;
};

TEST_F(ParaItems, ParaGetRecFollowsAnItemToTheParameterItFeeds) {
  OutParaData viaRec, direct;
  ASSERT_EQ(gl_ParaGetRec(sp, &viaRec, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_ParaGet(tvtest::paraOf(x1, "IN1"), &direct, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(std::memcmp(&viaRec, &direct, sizeof direct), 0);
  // Asked about SP, the function describes IN1 of X1. The owner is therefore the inner block and
  // the chart is N1, where gl_ParaGet on SP would name N1 as the owner and C1 as the chart.
  EXPECT_STREQ(viaRec.ownerName, "X1");
  EXPECT_STREQ(viaRec.chartName, "N1");
}

TEST_F(ParaItems, ParaGetRecOnAStructureSourceTakesItsFirstElement) {
  const std::uint64_t x1In1 = tvtest::paraOf(x1, "IN1");
  // A structure without elements has nothing to stand for it.
  tvtest::makeStructure(x1In1, typeMember(pid, "IN2"), 0);
  OutParaData viaRec, direct;
  // The connection from SP still leads to IN1, but IN1 is now an empty structure. The refusal
  // comes at 7, after the source was found, in contrast to the unconnected item at the end, which
  // fails at 4.
  TvResult r = gl_ParaGetRec(sp, &viaRec, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 7u);
  // A single element (delivered as the last) stands for it like a first one.
  const std::uint64_t only = tvtest::makeStructure(x1In1, typeMember(pid, "IN2"), 1)[0];
  ASSERT_EQ(gl_ParaGetRec(sp, &viaRec, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_ParaGet(only, &direct, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(std::memcmp(&viaRec, &direct, sizeof direct), 0);
  // The path runs through the structure: block X1, its parameter IN1, then the element, which
  // bears the name of its type IN2.
  EXPECT_NE(std::string(viaRec.path).find("X1.IN1.IN2"), std::string::npos) << viaRec.path;
  // An item joined to nothing fails where its source is asked for.
  const std::uint64_t loose = tvtest::makeInterfaceItem(nested, "FREE", 1, SRV_DT_INT);
  r = gl_ParaGetRec(loose, &viaRec, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NO_CONNECTION);
  EXPECT_EQ(read(r).location, 4u);
}

}  // namespace
}  // namespace paras_info_test
