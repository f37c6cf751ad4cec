// The elements of a Y5 DB, one per call: parameter DBs from the parameters'
// resources and values, SFC sequence DBs through the fixed element tables,
// pool DBs from their occupants with the repair of an unreadable parameter,
// the end codes and the refused DB kinds.
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <talvex/gen.h>

#include <morrin/generation/loading.h>
#include <morrin/params/para_info.h>
#include <morrin/params/y5_db_para.h>
#include <morrin/params/y5_para_element.h>
#include <morrin/params/values.h>
#include <morrin/sfc/sfc_logic.h>
#include <quassel/child_links.h>
#include <quassel/walk_ahead.h>

#include <records/action.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/step.h>
#include <records/transition.h>
#include <records/y5_db.h>
#include <records/y5_db_elem.h>

#include "support/call_counts.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/y5.h"

namespace db_elements_test {
namespace {

using tvtest::read;
namespace de = talvex::rec::y5_db_elem;

class DbElements : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  void TearDown() override {
    quassel_ctl_Reset();
    Fixture::TearDown();
  }
  std::uint64_t element(std::uint64_t db, std::uint64_t config, std::uint16_t position, std::uint8_t bit = 0) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, config, position, &id)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    de::bit.set(w, bit);
    tx.commit();
    return id;
  }
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(w);
    tx.commit();
  }
  // Every element of a walk with its result word, up to RES_NO_ITEM.
  struct Got {
    std::vector<OutY5DbElem> elements;
    std::vector<std::uint32_t> codes;
    tvtest::Word last{};
  };
  Got walk(std::uint64_t db, std::int32_t difference = 0, std::uint16_t t = 0xFFFF) {
    Got g;
    for (std::int32_t mode = MODE_FIRST; g.codes.size() < 50; mode = MODE_NEXT) {
      OutY5DbElem e;
      std::memset(&e, 0x5A, sizeof e);
      g.last = read(gen_Y5DbElemsGet(mode, db, &e, difference, t));
      g.codes.push_back(g.last.id);
      if (g.last.id != RES_OK && g.last.id != RES_LAST_ITEM) break;
      g.elements.push_back(e);
    }
    return g;
  }
  tvtest::Y5Plant y5;
};

TEST_F(DbElements, ParameterDbDeliversResourceNameAndValue) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"IN"}, {"N", SRV_DT_INT, 0, "INT#7"}, {"Q", SRV_DT_INT}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t in = tvtest::paraOf(block, "IN"), n = tvtest::paraOf(block, "N"), q = tvtest::paraOf(block, "Q");
  // Q's type says it has no value to deliver.
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), q, &r)).id, 0u);
    std::uint64_t qt = talvex::rec::para::paraTypeId.get(r);
    tx.abort();
    edit(qt, [](void* w) { talvex::rec::para_type::dataType.set(w, 35); });
  }
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  std::uint64_t eIn = element(db, in, 0, 3);
  std::uint64_t eN = element(db, n, 2);
  std::uint64_t eQ = element(db, q, 4);
  std::uint64_t eFree = element(db, 0, 6);
  // As a load leaves them (the elements made are new until then); N altered.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5BlocksChangesReset(tx.h(), db)).id, 0u);
    tx.commit();
  }
  edit(eN, [](void* w) { de::alteration.set(w, 2); });

  Got g = walk(db);
  ASSERT_EQ(g.codes, (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_OK, RES_LAST_ITEM, RES_NO_ITEM}));
  const OutY5DbElem& a = g.elements[0];
  EXPECT_EQ(a.elementId, eIn);
  EXPECT_EQ(a.dataType, SRV_DT_BOOL);
  EXPECT_EQ(a.size, 0);
  EXPECT_EQ(a.offset, 0);
  EXPECT_EQ(a.bit, 3);
  EXPECT_STREQ(a.name, "IN");
  EXPECT_EQ(a.configObjectId, in);
  EXPECT_EQ(a.rootParaId, in);
  EXPECT_STREQ(a.value, "FALSE");
  EXPECT_EQ(a.passedOnConnected, 0);

  const OutY5DbElem& b = g.elements[1];
  EXPECT_EQ(b.elementId, eN);
  EXPECT_EQ(b.dataType, SRV_DT_INT);
  EXPECT_EQ(b.size, 2);
  EXPECT_EQ(b.offset, 2);
  EXPECT_EQ(b.state, 2);
  EXPECT_STREQ(b.value, "7") << "the value in the controller notation";

  const OutY5DbElem& c = g.elements[2];
  EXPECT_EQ(c.dataType, 35);
  EXPECT_STREQ(c.name, "Q");
  EXPECT_EQ(std::string(c.value, 4), std::string(4, '\0')) << "no value for data type 35";

  // An element no parameter occupies: its id and state only.
  const OutY5DbElem& d = g.elements[3];
  EXPECT_EQ(d.elementId, eFree);
  OutY5DbElem zero;
  std::memset(&zero, 0, sizeof zero);
  zero.elementId = eFree;
  EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);

  // Difference mode takes only the new, altered and deleted elements.
  g = walk(db, 1);
  ASSERT_EQ(g.codes, (std::vector<std::uint32_t>{RES_LAST_ITEM, RES_NO_ITEM}));
  EXPECT_EQ(g.elements[0].elementId, eN);
  // With a load list, from the list in its order.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5DbLoadListAdd(tx.h(), db, eQ)).id, 0u);
    ASSERT_EQ(read(srv_Y5DbLoadListAdd(tx.h(), db, eN)).id, 0u);
    tx.commit();
  }
  edit(eQ, [](void* w) { de::alteration.set(w, 1); });
  edit(eIn, [](void* w) { de::alteration.set(w, 1); });  // altered, but not on the list
  g = walk(db, 1);
  ASSERT_EQ(g.codes, (std::vector<std::uint32_t>{RES_OK, RES_LAST_ITEM, RES_NO_ITEM}));
  EXPECT_EQ(g.elements[0].elementId, eQ);
  EXPECT_EQ(g.elements[1].elementId, eN);
}

// Walks in one session see every change made between them: a value written
// (also one written and aborted), a parameter type's data type, the parameter
// an element is configured for. A parameter that two elements name lies where
// its first element lies, in whichever DB it is walked.
// Each value is delivered in the controller notation whatever form it was
// written in, every element its own value: no text of one element leaks into
// the next, a shorter text included.
TEST_F(DbElements, ParameterDbValuesOfEveryDataType) {
  struct Case {
    const char* pin;
    std::uint16_t dataType;
    const char* written;
    const char* delivered;
  } cases[] = {
      {"B1", SRV_DT_BOOL, "TRUE", "TRUE"},
      {"B0", SRV_DT_BOOL, "0", "FALSE"},
      {"I1", SRV_DT_INT, "-32768", "-32768"},
      {"I2", SRV_DT_INT, "INT#+0012", "12"},
      {"D1", SRV_DT_DINT, "L#70000", "70000"},
      {"D2", SRV_DT_DINT, "-2147483648", "-2147483648"},
      {"R1", SRV_DT_REAL, "3", "3.0"},
      {"R2", SRV_DT_REAL, "-1195.877", "-1195.877"},
      {"R3", SRV_DT_REAL, "1e20", "1e+20"},
      {"R4", SRV_DT_REAL, "0.1234567891", "0.123456789"},
      {"R5", SRV_DT_REAL, "2.5E-3", "0.0025"},
      {"S1", SRV_DT_STRING, "TAG_1_FLOW", "TAG_1_FLOW"},
      {"S2", SRV_DT_STRING, "it's", "it's"},
      {"S3", SRV_DT_STRING, "", ""},
  };
  std::uint64_t type = tvtest::makeBlockType(
      y5.plant.cpu, tvtest::uniqueName("T").c_str(),
      {{"B1"}, {"B0"}, {"I1", SRV_DT_INT}, {"I2", SRV_DT_INT}, {"D1", SRV_DT_DINT}, {"D2", SRV_DT_DINT},
       {"R1", SRV_DT_REAL}, {"R2", SRV_DT_REAL}, {"R3", SRV_DT_REAL}, {"R4", SRV_DT_REAL}, {"R5", SRV_DT_REAL},
       {"S1", SRV_DT_STRING, 32, "DEFAULT_TEXT"}, {"S2", SRV_DT_STRING, 32}, {"S3", SRV_DT_STRING, 32, "DEFAULT"}},
      {});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  std::uint16_t position = 0;
  for (const Case& c : cases) {
    const std::uint64_t para = tvtest::paraOf(block, c.pin);
    char value[257] = {};
    std::strcpy(value, c.written);
    ASSERT_EQ(read(gl_ParaValueSet(para, value, 0, 0xFFFF)).id, 0u) << c.pin;
    element(db, para, position);
    position = static_cast<std::uint16_t>(position + 4);
  }
  Got g = walk(db);
  ASSERT_EQ(g.elements.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const OutY5DbElem& e = g.elements[i];
    EXPECT_STREQ(e.name, cases[i].pin);
    EXPECT_EQ(e.dataType, cases[i].dataType) << cases[i].pin;
    EXPECT_STREQ(e.value, cases[i].delivered) << cases[i].pin;
    const std::size_t used = std::strlen(cases[i].delivered);
    EXPECT_EQ(std::string(e.value + used, sizeof e.value - used), std::string(sizeof e.value - used, '\0'))
        << cases[i].pin << ": the rest of the field is empty";
  }
}

TEST_F(DbElements, ParameterDbWalksFollowTheStoreBetweenWalks) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"X", SRV_DT_REAL}, {"N", SRV_DT_INT, 0, "INT#7"}, {"M", SRV_DT_INT}},
                                             {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t x = tvtest::paraOf(block, "X"), n = tvtest::paraOf(block, "N"), m = tvtest::paraOf(block, "M");
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  element(db, x, 0);
  std::uint64_t eN = element(db, n, 4);
  auto values = [&](std::uint16_t t = 0xFFFF) {
    Got g = walk(db, 0, t);
    std::vector<std::string> v;
    for (const OutY5DbElem& e : g.elements) v.push_back(std::string(e.name) + "=" + e.value);
    return v;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(values(), (Texts{"X=0.0", "N=7"}));

  auto setValue = [](std::uint16_t t, std::uint64_t para, const char* text) {
    EXPECT_EQ(read(srv_ParaValueSet(t, para, text)).id, 0u);
  };
  {
    tvtest::Tx tx;
    setValue(tx.h(), x, "2.5");
    tx.commit();
  }
  EXPECT_EQ(values(), (Texts{"X=2.5", "N=7"}));
  {
    // Inside the writing transaction the walk sees the new value; after the
    // abort, the old one.
    tvtest::Tx tx;
    setValue(tx.h(), x, "-1.25");
    EXPECT_EQ(values(tx.h()), (Texts{"X=-1.25", "N=7"}));
    tx.abort();
  }
  EXPECT_EQ(values(), (Texts{"X=2.5", "N=7"}));

  // N's type becomes DINT between two walks of a DB holding N alone: the same
  // stored text "INT#7" is no DINT text now and is passed on as it stands, and
  // the element's size follows the type.
  std::uint64_t nType = 0;
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), n, &r)).id, 0u);
    nType = talvex::rec::para::paraTypeId.get(r);
  }
  std::uint64_t onlyN = tvtest::makeY5Db(y5.program, 102, 0, block);
  element(onlyN, n, 12);
  Got g = walk(onlyN);
  ASSERT_EQ(g.elements.size(), 1u);
  EXPECT_EQ(g.elements[0].size, 2);
  EXPECT_EQ(g.elements[0].offset, 4) << "N lies at its first element's place";
  EXPECT_STREQ(g.elements[0].value, "7");
  edit(nType, [](void* w) { talvex::rec::para_type::dataType.set(w, SRV_DT_DINT); });
  g = walk(onlyN);
  ASSERT_EQ(g.elements.size(), 1u);
  EXPECT_EQ(g.elements[0].dataType, SRV_DT_DINT);
  EXPECT_EQ(g.elements[0].size, 4);
  EXPECT_STREQ(g.elements[0].value, "INT#7");
  edit(nType, [](void* w) { talvex::rec::para_type::dataType.set(w, SRV_DT_INT); });
  EXPECT_EQ(values(), (Texts{"X=2.5", "N=7"}));

  // The element of N is configured for M instead.
  {
    tvtest::Tx tx;
    std::uint64_t was = 0;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_RESOURCE_OWNER, eN, &was)).id, 0u);
    EXPECT_EQ(was, n);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, eN, 0, m, 0)).id, 0u);
    setValue(tx.h(), m, "-3");
    tx.commit();
  }
  g = walk(db);
  ASSERT_EQ(g.elements.size(), 2u);
  EXPECT_EQ(g.elements[1].configObjectId, m);
  EXPECT_EQ(g.elements[1].rootParaId, m);
  EXPECT_EQ(g.elements[1].offset, 4);
  EXPECT_STREQ(g.elements[1].name, "M");
  EXPECT_STREQ(g.elements[1].value, "-3");

  // X named by an element of a second DB too: there it lies at its first
  // element's place.
  std::uint64_t other = tvtest::makeY5Db(y5.program, 101, 0, block);
  std::uint64_t eX2 = element(other, x, 8, 1);
  g = walk(other);
  ASSERT_EQ(g.elements.size(), 1u);
  EXPECT_EQ(g.elements[0].elementId, eX2);
  EXPECT_EQ(g.elements[0].dataType, SRV_DT_REAL);
  EXPECT_EQ(g.elements[0].size, 4);
  EXPECT_EQ(g.elements[0].offset, 0);
  EXPECT_EQ(g.elements[0].bit, 0);
  EXPECT_STREQ(g.elements[0].value, "2.5");
}

// The walk asks the store ahead for the elements after the one it delivers
// and the parameters they hang under. What changes between two steps (an
// element after the next deleted, the next one configured for another
// parameter, a value written) is delivered as it stands at the next step;
// hints about elements no walk is at change nothing.
TEST_F(DbElements, ParameterDbStepsSeeChangesMadeAfterTheLookAhead) {
  std::uint64_t type = tvtest::makeBlockType(
      y5.plant.cpu, tvtest::uniqueName("T").c_str(),
      {{"A", SRV_DT_INT}, {"B", SRV_DT_INT}, {"C", SRV_DT_INT}, {"D", SRV_DT_INT}, {"E", SRV_DT_INT}, {"F", SRV_DT_INT}},
      {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  std::vector<std::uint64_t> paras, elements;
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  for (std::uint16_t i = 0; i < 5; ++i) {
    paras.push_back(tvtest::paraOf(block, names[i]));
    elements.push_back(element(db, paras.back(), static_cast<std::uint16_t>(2 * i)));
  }
  const std::uint64_t f = tvtest::paraOf(block, "F");
  struct Step {
    std::uint32_t code;
    std::uint64_t element;
    std::string name, value;
  };
  auto step = [&](std::int32_t mode, std::uint16_t t) {
    OutY5DbElem e;
    const std::uint32_t code = read(gen_Y5DbElemsGet(mode, db, &e, 0, t)).id;
    return Step{code, e.elementId, e.name, e.value};
  };
  auto expectStep = [](const Step& got, std::uint32_t code, std::uint64_t element, const char* name,
                       const char* value) {
    EXPECT_EQ(got.code, code) << name;
    EXPECT_EQ(got.element, element) << name;
    EXPECT_EQ(got.name, name);
    EXPECT_EQ(got.value, value) << name;
  };
  {
    tvtest::Tx tx;
    expectStep(step(MODE_FIRST, tx.h()), RES_OK, elements[0], "A", "0");
    expectStep(step(MODE_NEXT, tx.h()), RES_OK, elements[1], "B", "0");
    // The store was asked ahead for C and D and their elements: D's element
    // goes, C's element is configured for F, and C's own value changes.
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), elements[3])).id, 0u);
    std::uint64_t was = 0;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_RESOURCE_OWNER, elements[2], &was)).id, 0u);
    ASSERT_EQ(was, paras[2]);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, elements[2], 0, f, 0)).id, 0u);
    ASSERT_EQ(read(srv_ParaValueSet(tx.h(), f, "-9")).id, 0u);
    ASSERT_EQ(read(srv_ParaValueSet(tx.h(), paras[2], "5")).id, 0u);
    expectStep(step(MODE_NEXT, tx.h()), RES_OK, elements[2], "F", "-9");
    expectStep(step(MODE_NEXT, tx.h()), RES_LAST_ITEM, elements[4], "E", "0");
    EXPECT_EQ(step(MODE_NEXT, tx.h()).code, RES_NO_ITEM);
    tx.abort();
  }
  // Hints naming no list, an element of another list or none, no link kind
  // the element hangs under, or record bytes past the parameter's end, given
  // between the steps of a walk, leave it as it was.
  std::uint64_t other = tvtest::makeY5Db(y5.program, 101, 0, block);
  const std::uint64_t foreign = element(other, f, 0);
  std::vector<std::uint64_t> got;
  tvtest::Tx tx(TM_READ);
  for (std::int32_t mode = MODE_FIRST; got.size() < 10; mode = MODE_NEXT) {
    const Step s = step(mode, tx.h());
    if (s.code != RES_OK && s.code != RES_LAST_ITEM) break;
    got.push_back(s.element);
    tms_KeyWalkAheadUp(db, KK_Y5_DB_ELEMENT, foreign, 0, LK_RESOURCE_OWNER, 0, 496);
    tms_KeyWalkAheadUp(0, KK_Y5_DB_ELEMENT, elements[0], 0, LK_RESOURCE_OWNER, 0, 496);
    tms_KeyWalkAheadUp(db, KK_Y5_DB_ELEMENT, 0, 0xFFFFFFFFu, LK_CONTENT, 0, 0xFFFFFFFFu);
    tms_KeyWalkAheadUp(db, KK_Y5_DB_ELEMENT, elements[4 - got.size() % 5], 0, LK_RESOURCE_OWNER, 0xFFFFFFF0u,
                       0xFFFFFFFFu);
    if (s.code == RES_LAST_ITEM) break;
  }
  EXPECT_EQ(got, elements);
}

// Element walks that follow the DBs in the order a DB walk of a large program
// handed them over ask the store ahead for the next DB's elements while they
// walk one DB's. In the caller's transaction, changes to the next DB's
// elements made while its look-ahead is under way show in its walk; after the
// abort, a walk finds them as they were; hints naming no list, none, or
// record bytes past the records change nothing.
std::vector<std::uint64_t> g_handedDbs;
std::int32_t onHandedDb(std::uint16_t, const OutY5DbInfo* db) {
  g_handedDbs.push_back(db->dbId);
  return 0;
}

TEST_F(DbElements, WalksOfHandedDbsSeeTheNextDbAsItStands) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"A", SRV_DT_INT}, {"B", SRV_DT_INT}, {"C", SRV_DT_INT}}, {{"OUT"}});
  tvtest::mapBlockType(type, OK_Y5_FB, 20);
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  const std::uint64_t first = tvtest::makeBlock(chart, type, "first");
  const std::uint64_t second = tvtest::makeBlock(chart, type, "second", 0, 40, 1);
  // Walked first, so that the walk of db1 follows the order the DB walk handed over.
  const std::uint64_t db0 = tvtest::makeY5Db(y5.program, 99, 0, first);
  const std::uint64_t db1 = tvtest::makeY5Db(y5.program, 100, 0, first);
  const std::uint64_t db2 = tvtest::makeY5Db(y5.program, 101, 0, second);
  // DBs without an owner block, handed over after those three, make the
  // program one whose walks ask ahead.
  for (std::uint16_t number = 1000; number < 3100; ++number) tvtest::makeY5Db(y5.program, number, 9);
  std::vector<std::uint64_t> firsts, seconds;
  for (const char* name : {"A", "B", "C"}) {
    const auto at = static_cast<std::uint16_t>(2 * firsts.size());
    firsts.push_back(element(db1, tvtest::paraOf(first, name), at));
    seconds.push_back(element(db2, tvtest::paraOf(second, name), at));
  }
  auto values = [&](std::uint64_t db, std::uint16_t t) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const OutY5DbElem& e : walk(db, 0, t).elements) out.emplace_back(e.elementId, e.value);
    return out;
  };
  using Values = std::vector<std::pair<std::uint64_t, std::string>>;
  auto handOver = [&](std::uint16_t t) {
    g_handedDbs.clear();
    ASSERT_EQ(read(gen_Y5DbsTravers(y5.plant.cpu, 1, 1, onHandedDb, t)).id, RES_OK);
    ASSERT_EQ(g_handedDbs.size(), 2103u);
    ASSERT_EQ(std::vector<std::uint64_t>(g_handedDbs.begin(), g_handedDbs.begin() + 3),
              (std::vector<std::uint64_t>{db0, db1, db2}));
  };
  tvtest::Tx tx;
  const std::uint16_t t = tx.h();
  handOver(t);
  EXPECT_EQ(walk(db0, 0, t).elements.size(), 0u);
  OutY5DbElem e;
  ASSERT_EQ(read(gen_Y5DbElemsGet(MODE_FIRST, db1, &e, 0, t)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5DbElemsGet(MODE_NEXT, db1, &e, 0, t)).id, RES_OK);
  // The next DB's list, entries and objects were asked for: its second
  // element goes, its third parameter gets a value.
  ASSERT_EQ(read(tms_ObjectDelete(t, seconds[1])).id, 0u);
  ASSERT_EQ(read(srv_ParaValueSet(t, tvtest::paraOf(second, "C"), "12")).id, 0u);
  ASSERT_EQ(read(gen_Y5DbElemsGet(MODE_NEXT, db1, &e, 0, t)).id, RES_LAST_ITEM);
  EXPECT_EQ(values(db2, t), (Values{{seconds[0], "0"}, {seconds[2], "12"}}));
  tx.abort();
  handOver(0xFFFF);
  for (std::uint64_t db : {db0, db1, db2}) {
    std::vector<std::uint64_t> got;
    for (std::int32_t mode = MODE_FIRST; got.size() < 10; mode = MODE_NEXT) {
      const std::uint32_t code = read(gen_Y5DbElemsGet(mode, db, &e, 0, 0xFFFF)).id;
      if (code != RES_OK && code != RES_LAST_ITEM) break;
      got.push_back(e.elementId);
      tms_KeyListAheadStaged(0, db2, KK_Y5_DB_ELEMENT, 0xFFFFFFFFu, 16, 0, 0xFFFFFFFFu, LK_CONTENT, 0, 0xFFFFFFFFu,
                             LK_CONTENT);
      tms_KeyListAheadStaged(seconds[0], 0, KK_Y5_DB_ELEMENT, 120, 0, 0, 64, TMS_LINK_KIND_NONE, 0, 0,
                             TMS_LINK_KIND_NONE);
      if (code == RES_LAST_ITEM) break;
    }
    EXPECT_EQ(got, db == db0 ? std::vector<std::uint64_t>{} : db == db1 ? firsts : seconds);
  }
  EXPECT_EQ(values(db2, 0xFFFF), (Values{{seconds[0], "0"}, {seconds[1], "0"}, {seconds[2], "0"}}));
}

// Time values stand in the record as written there, canonical or not: each is
// delivered as the separate value calls (srv_ParaValueGet, then
// srv_ValueFromIecConvert to the controller notation) give it, a text already
// in the stored form unchanged, and a value the notation refuses fails the
// walk with the conversion's answer.
TEST_F(DbElements, ParameterDbTimeValuesAsTheValueCallsGiveThem) {
  constexpr std::uint16_t kTime = 16, kDate = 17, kTimeOfDay = 18;
  struct Case {
    std::uint16_t dataType;
    const char* stored;
    const char* delivered;
    std::uint32_t refused;  // the conversion's answer when it fails
  } cases[] = {
      {kTime, "T#1h30m", "T#1h30m", 0},
      {kTime, "T#90m", "T#1h30m", 0},
      {kTime, "T#0ms", "T#0ms", 0},
      {kTime, "T#0s", "T#0ms", 0},
      {kTime, "T#-0ms", "T#0ms", 0},
      {kTime, "T#-250ms", "T#-250ms", 0},
      {kTime, "t#5s", "T#5s", 0},
      {kTime, "T#25h", "T#1d1h", 0},
      {kTime, "T#1h0m", "T#1h", 0},
      {kTime, "T#01s", "T#1s", 0},
      {kTime, "T#1s1d", nullptr, SRV_VALUE_SYNTAX},
      {kTime, "T#1.5s", "T#1s500ms", 0},
      {kTime, "T#24d20h31m23s647ms", "T#24d20h31m23s647ms", 0},
      {kTime, "T#-24d20h31m23s648ms", "T#-24d20h31m23s648ms", 0},
      {kTime, "T#24d20h31m23s648ms", nullptr, SRV_VALUE_RANGE},
      {kTime, "", "T#0ms", 0},
      {kDate, "D#2024-02-29", "D#2024-02-29", 0},
      {kTimeOfDay, "TOD#08:30:00", "TOD#08:30:00", 0},
  };
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"V", kTime}}, {});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t v = tvtest::paraOf(block, "V");
  std::uint64_t vType = 0;
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), v, &r)).id, 0u);
    vType = talvex::rec::para::paraTypeId.get(r);
  }
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  element(db, v, 0);
  for (const Case& c : cases) {
    edit(vType, [&](void* w) { talvex::rec::para_type::dataType.set(w, c.dataType); });
    edit(v, [&](void* w) {
      talvex::rec::para::value.set(w, c.stored);
      // The parameter's own value, not its type's.
      talvex::rec::para::flags.set(w, static_cast<std::uint8_t>((talvex::rec::para::flags.get(w) & ~0x01) | 0x02));
    });
    char separate[257] = {};
    tvtest::Word conversion{};
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(srv_ParaValueGet(tx.h(), v, separate)).id, 0u) << c.stored;
      conversion = read(srv_ValueFromIecConvert(tx.h(), v, SRV_NOTATION_Y5, separate));
    }
    Got g = walk(db);
    if (!c.delivered) {
      EXPECT_EQ(conversion.id, c.refused) << c.stored;
      EXPECT_EQ(g.last.id, c.refused) << c.stored;
      EXPECT_EQ(g.last.location, 103) << c.stored;
      EXPECT_TRUE(g.elements.empty()) << c.stored;
      continue;
    }
    ASSERT_EQ(conversion.id, 0u) << c.stored;
    EXPECT_STREQ(separate, c.delivered) << c.stored;
    ASSERT_EQ(g.elements.size(), 1u) << c.stored;
    EXPECT_EQ(std::string(g.elements[0].value, 256), std::string(separate, 256)) << c.stored;
  }
}

// An input fed by a connection is delivered as connected; the walk follows a
// connection made between two walks, and a value taken from the type.
TEST_F(DbElements, ParameterDbWiredAndUnwiredInputs) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"IN"}, {"N", SRV_DT_INT, 0, "INT#7"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t source = tvtest::makeBlock(chart, type, "source");
  std::uint64_t sink = tvtest::makeBlock(chart, type, "sink", 1);
  std::uint64_t in = tvtest::paraOf(sink, "IN"), n = tvtest::paraOf(sink, "N");
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, sink);
  element(db, in, 0);
  element(db, n, 2);
  auto facts = [&] {
    Got g = walk(db);
    std::vector<std::string> out;
    for (const OutY5DbElem& e : g.elements)
      out.push_back(std::string(e.name) + (e.passedOnConnected ? " wired " : " free ") + e.value +
                    (e.rootParaId == e.configObjectId ? "" : " (not its own root)"));
    return out;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(facts(), (Texts{"IN free FALSE", "N free 7"}));
  tvtest::connect(tvtest::paraOf(source, "OUT"), in);
  EXPECT_EQ(facts(), (Texts{"IN wired FALSE", "N free 7"}));
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ParaValueSet(tx.h(), n, "-4")).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(facts(), (Texts{"IN wired FALSE", "N free -4"}));
}

// A failed read of an element's mapped parameter, or of what lies behind it,
// ends the walk with the failure's code at the step that failed, for a free
// input and for a wired one alike; the walk after it delivers both again.
TEST_F(DbElements, ParameterDbFailedReadsReachTheWalk) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t source = tvtest::makeBlock(chart, type, "source");
  std::uint64_t sink = tvtest::makeBlock(chart, type, "sink", 1);
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, sink);
  element(db, tvtest::paraOf(source, "IN"), 0);
  std::uint64_t wired = tvtest::makeY5Db(y5.program, 101, 0, sink);
  element(wired, tvtest::paraOf(sink, "IN"), 0);
  tvtest::connect(tvtest::paraOf(source, "OUT"), tvtest::paraOf(sink, "IN"));
  constexpr std::uint32_t kInjected = 0x10999;
  struct Case {
    const char* what;
    std::uint64_t db;
    const char* store;   // a store call failed (or null)
    const char* server;  // a server call failed (or null)
    std::uint16_t location;
  } cases[] = {
      {"the element and its parameter read", db, nullptr, "srv_Y5DbParaElementGet", 71},
      {"the feeding connection's look-up", db, "tms_InverseLinkGet", nullptr, 94},
      {"the look-up of connections it feeds", db, "tms_PcLinkChildCheck", nullptr, 94},
      {"the passed-on chain of a wired input", wired, nullptr, "srv_RootIdOfPassedOnInVarOrInOutVarGet", 94},
      {"the wired input's feeding connection", wired, "tms_InverseLinkGet", nullptr, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.store) quassel_ctl_FailCall(c.store, 1, kInjected);
    if (c.server) morrin_ctl_FailCall(c.server, 1, kInjected);
    Got g = walk(c.db);
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_TRUE(g.elements.empty());
    EXPECT_EQ(g.last.id, kInjected);
    EXPECT_EQ(g.last.location, c.location);
    g = walk(c.db);
    ASSERT_EQ(g.elements.size(), 1u);
    EXPECT_STREQ(g.elements[0].name, "IN");
    EXPECT_EQ(g.elements[0].passedOnConnected, c.db == wired ? 1 : 0);
  }
}

// Every kind look-up the walk of a parameter DB makes can fail, and each
// failure ends the walk with its code: none is taken for "no object".
TEST_F(DbElements, ParameterDbFailedKindLookUpsReachTheWalk) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"X", SRV_DT_REAL}, {"N", SRV_DT_INT}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  element(db, tvtest::paraOf(block, "X"), 0);
  element(db, tvtest::paraOf(block, "N"), 4);
  constexpr std::uint32_t kInjected = 0x10999;
  // The store counts and fails both of its kind look-ups under this name.
  const long calls = tvtest::countStoreCalls([&] { walk(db); }).byName["tms_ObjectTypeGet"];
  ASSERT_GT(calls, 0);
  for (long nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE("kind look-up " + std::to_string(nth));
    quassel_ctl_FailCall("tms_ObjectTypeGet", static_cast<int>(nth), kInjected);
    const Got g = walk(db);
    quassel_ctl_Reset();
    EXPECT_EQ(g.last.id, kInjected);
  }
  EXPECT_EQ(walk(db).elements.size(), 2u);
}

// The read of one parameter gives what the read of its DB element gives of
// it, byte for byte: a free input, a wired one, a member of a structure, a
// parameter whose type holds no value.
TEST_F(DbElements, ParameterReadMatchesTheElementRead) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"IN"}, {"N", SRV_DT_INT, 0, "INT#7"}, {"S", SRV_DT_INT}, {"Q", SRV_DT_INT}},
                                             {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t source = tvtest::makeBlock(chart, type, "source");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block", 1);
  std::uint64_t in = tvtest::paraOf(block, "IN"), n = tvtest::paraOf(block, "N");
  std::uint64_t sourceN = tvtest::paraOf(source, "N");
  // Q's type says it has no value to deliver.
  std::uint64_t noValue = tvtest::paraOf(source, "Q");
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), noValue, &r)).id, 0u);
    std::uint64_t nt = talvex::rec::para::paraTypeId.get(r);
    tx.abort();
    edit(nt, [](void* w) { talvex::rec::para_type::dataType.set(w, 35); });
  }
  const std::vector<std::uint64_t> members = tvtest::makeStructure(tvtest::paraOf(block, "S"), [&] {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), n, &r)).id, 0u);
    return talvex::rec::para::paraTypeId.get(r);
  }(), 2);
  tvtest::connect(tvtest::paraOf(source, "OUT"), in);
  std::uint64_t db = tvtest::makeY5Db(y5.program, 100, 0, block);
  struct Case {
    const char* what;
    std::uint64_t para;
    std::uint16_t position;
  } cases[] = {
      {"a wired input", in, 0},
      {"a free parameter with a value", sourceN, 2},
      {"a member of a structure", members[1], 4},
      {"a parameter without a value", noValue, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t e = element(db, c.para, c.position, 1);
    tvtest::Tx tx(TM_READ);
    SrvY5ParaElement alone;
    SrvY5DbParaElement withElement;
    std::memset(&alone, 0x5A, sizeof alone);
    std::memset(&withElement, 0xA5, sizeof withElement);
    ASSERT_EQ(read(srv_Y5ParaElementGet(tx.h(), c.para, &alone)).id, 0u);
    ASSERT_EQ(read(srv_Y5DbParaElementGet(tx.h(), e, &withElement)).id, 0u);
    EXPECT_EQ(withElement.config, c.para);
    EXPECT_EQ(alone.offset, c.position);
    EXPECT_EQ(alone.bit, 1);
    EXPECT_EQ(0, std::memcmp(&alone, &withElement.para, sizeof alone));
  }
}

// Every kind look-up of the read of one parameter can fail, and each failure
// is its answer, with the part that failed: none is taken for "no object".
TEST_F(DbElements, ParameterReadFailedKindLookUpsReachTheCaller) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"S", SRV_DT_INT}, {"N", SRV_DT_INT}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t s = tvtest::paraOf(block, "S");
  std::uint64_t elementType = 0;
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), tvtest::paraOf(block, "N"), &r)).id, 0u);
    elementType = talvex::rec::para::paraTypeId.get(r);
  }
  // A member of a structure held by a DB element: its root is two steps up.
  const std::uint64_t member = tvtest::makeStructure(s, elementType, 1).at(0);
  element(tvtest::makeY5Db(y5.program, 100, 0, block), member, 2);
  auto get = [&](SrvY5ParaElement* out) {
    tvtest::Tx tx(TM_READ);
    return read(srv_Y5ParaElementGet(tx.h(), member, out));
  };
  SrvY5ParaElement whole;
  ASSERT_EQ(get(&whole).id, 0u);
  ASSERT_EQ(whole.root, s);
  ASSERT_EQ(whole.rootOwner, block);
  ASSERT_EQ(whole.offset, 2);
  // The answer for an id that names nothing tells the read's function id.
  SrvY5ParaElement none;
  const std::int32_t function = [&] {
    tvtest::Tx tx(TM_READ);
    return read(srv_Y5ParaElementGet(tx.h(), 0, &none)).function;
  }();

  constexpr std::uint32_t kInjected = 0x10999;
  // The store counts and fails both of its kind look-ups under this name.
  struct Case {
    const char* what;
    int nth;
    std::int32_t part;
  } cases[] = {
      {"the parameter's own kind", 1, SRV_Y5_PARA_PART_PLACE},
      {"the kind of its first DB element", 2, SRV_Y5_PARA_PART_PLACE},
      {"the kind of the structure above it", 3, SRV_Y5_PARA_PART_ROOT},
      {"the kind of the structure's owner", 4, SRV_Y5_PARA_PART_ROOT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quassel_ctl_FailCall("tms_ObjectTypeGet", c.nth, kInjected);
    SrvY5ParaElement out;
    const tvtest::Word w = get(&out);
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kInjected);
    EXPECT_EQ(w.function, function);
    EXPECT_EQ(w.location, 1);
    EXPECT_EQ(out.failedPart, c.part);
  }
  // Any later look-up (the passed-on chain's) fails the read too.
  const long calls = tvtest::countStoreCalls([&] { get(&none); }).byName["tms_ObjectTypeGet"];
  for (long nth = 5; nth <= calls; ++nth) {
    SCOPED_TRACE("kind look-up " + std::to_string(nth));
    quassel_ctl_FailCall("tms_ObjectTypeGet", static_cast<int>(nth), kInjected);
    SrvY5ParaElement out;
    const tvtest::Word w = get(&out);
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kInjected);
  }
  SrvY5ParaElement again;
  ASSERT_EQ(get(&again).id, 0u);
  EXPECT_EQ(0, std::memcmp(&again, &whole, sizeof again));
}

TEST_F(DbElements, SfcSequenceDbThroughTheElementTables) {
  tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "seq");
  // A processing action on the end step (index 1).
  {
    tvtest::Tx tx;
    std::uint64_t action = 0;
    ASSERT_EQ(read(srv_ActionCreate(tx.h(), sfc.end, 0, &action)).id, 0u);
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), action, &w)).id, 0u);
    talvex::rec::action::actionKind.set(w, 2);
    tx.commit();
  }
  auto numberOf = [](std::uint64_t id, bool step) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), id, &r)).id, 0u);
    return step ? talvex::rec::step::number.get(r) : talvex::rec::transition::number.get(r);
  };
  const unsigned nStart = numberOf(sfc.start, true), nEnd = numberOf(sfc.end, true);
  const unsigned nTrans = numberOf(sfc.transition, false);
  edit(sfc.start, [](void* w) { talvex::rec::step::supervisionTime.set(w, 5000); });
  bool transitionHasCondition = false;
  {
    tvtest::Tx tx(TM_READ);
    transitionHasCondition = read(tms_PcLinkChildCheck(tx.h(), LK_ELEMENT, sfc.transition)).id == 0;
  }

  std::uint64_t db = tvtest::makeY5Db(y5.program, 30, 1, sfc.sequence);
  auto at = [](unsigned number, unsigned key) { return static_cast<std::uint16_t>(35 + 15 * number + key); };
  element(db, 0, 26, 4);                               // the sequence's S-FLAG
  element(db, sfc.end, at(nEnd, 9), 4);                // INITIAL of the step of index 1
  element(db, sfc.end, at(nEnd, 9), 5);                // PROCESSING of it
  element(db, sfc.start, at(nStart, 9), 6);            // TERMINATION of the first step
  element(db, sfc.start, at(nStart, 0), 0);            // MAX_TIME
  element(db, sfc.transition, at(nTrans, 10), 6);      // RESULT

  Got g = walk(db);
  ASSERT_EQ(g.codes.size(), 7u);
  EXPECT_EQ(g.codes[5], RES_LAST_ITEM);
  EXPECT_EQ(g.codes[6], RES_NO_ITEM);
  struct Expect {
    const char* name;
    std::int32_t dataType;
    std::uint16_t offset;
    std::uint8_t bit;
    std::int32_t value;
    std::uint64_t config;
  } expect[] = {
      {"S-FLAG 26.4", 1, 26, 4, 1, sfc.sequence},
      {"INITIAL 41.4", 1, 41, 4, 0, sfc.end},
      {"PROCESSING 41.5", 1, 41, 5, 1, sfc.end},
      {"TERMINATION 35.6", 1, 35, 6, 0, sfc.start},
      // 2 steps, 1 transition: the time rows start at 6*2 + 2*1 + 35.
      {"MAX_TIME 49.0", 17, 49, 0, 5000, sfc.start},
      // The transitions follow the step times: 15*2 + 2*1 + 35, row offset 3.
      {"RESULT 70.6", 1, 70, 6, transitionHasCondition ? 0 : 1, sfc.transition},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(expect[i].name);
    const OutY5DbElem& e = g.elements[i];
    EXPECT_STREQ(e.name, expect[i].name);
    EXPECT_EQ(e.dataType, expect[i].dataType);
    EXPECT_EQ(e.offset, expect[i].offset);
    EXPECT_EQ(e.bit, expect[i].bit);
    std::int32_t value = 0;
    std::memcpy(&value, e.value, 4);
    EXPECT_EQ(value, expect[i].value);
    EXPECT_EQ(e.configObjectId, expect[i].config);
  }
  EXPECT_EQ(g.elements[4].size, 4);

  // A step element that fits no row of the step table is refused; a sequence
  // element that fits none is delivered as the empty row.
  std::uint64_t bad = element(db, sfc.start, at(nStart, 12), 1);
  g = walk(db);
  EXPECT_EQ(g.last.id, RES_SFC_ELEMENT_UNKNOWN);
  EXPECT_EQ(g.last.location, 44);
  edit(bad, [](void* w) { de::seqElement.set(w, 0); });
  {
    tvtest::Tx tx;
    std::uint64_t holder = 0;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_RESOURCE_OWNER, bad, &holder)).id, 0u);
    tx.commit();
  }
  g = walk(db);
  ASSERT_EQ(g.elements.size(), 7u);
  EXPECT_STREQ(g.elements[6].name, " 0.0");
  EXPECT_EQ(g.elements[6].dataType, 0);
}

TEST_F(DbElements, PoolDbValuesByOccupant) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(),
                                             {{"N", SRV_DT_INT, 0, "INT#-12"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t block = tvtest::makeBlock(chart, type, "block");
  std::uint64_t n = tvtest::paraOf(block, "N");
  std::uint64_t pool = tvtest::makeY5Db(y5.program, 200, 2);
  edit(pool, [](void* w) {
    talvex::rec::y5_db::elemDataType.set(w, SRV_DT_INT);
    talvex::rec::y5_db::elemSize.set(w, 2);
  });
  std::uint64_t eN = element(pool, n, 3);
  std::uint64_t eType = element(pool, type, 4);
  element(pool, 0, 5);  // a free slot: not delivered in full mode
  edit(eType, [](void* w) { de::force.set(w, 1); });

  Got g = walk(pool);
  ASSERT_EQ(g.codes, (std::vector<std::uint32_t>{RES_OK, RES_LAST_ITEM, RES_NO_ITEM}));
  EXPECT_EQ(g.elements[0].elementId, eN);
  EXPECT_EQ(g.elements[0].dataType, SRV_DT_INT);
  EXPECT_EQ(g.elements[0].size, 2);
  EXPECT_EQ(g.elements[0].offset, 6) << "size times index";
  EXPECT_STREQ(g.elements[0].value, "-12");
  EXPECT_EQ(g.elements[0].configObjectId, n);
  EXPECT_STREQ(g.elements[0].name, "");
  EXPECT_EQ(g.elements[1].elementId, eType);
  EXPECT_EQ(g.elements[1].value[0], 1);
  EXPECT_EQ(g.elements[1].force, 1);
}

// Finds the read of an occupant that, failing with the unreadable answer,
// makes the walk take the path being tested: calls attempt() with the n-th
// store read armed to fail, up to a limit; true when attempt() says so.
template <typename Attempt>
bool withUnreadableRead(Attempt attempt) {
  for (int nth = 1; nth <= 40; ++nth) {
    quassel_ctl_FailCall("tms_ObjectRead", nth, 0x2019D);
    bool done = attempt();
    quassel_ctl_Reset();
    if (done) return true;
  }
  return false;
}

TEST_F(DbElements, AnUnreadablePoolParameterIsRepairedInFullModeOnly) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "body");
  std::uint64_t in = tvtest::paraOf(tvtest::makeBlock(chart, type, "block"), "IN");
  std::uint64_t pool = tvtest::makeY5Db(y5.program, 200, 2);
  edit(pool, [](void* w) { talvex::rec::y5_db::elemDataType.set(w, SRV_DT_BOOL); });
  std::uint64_t ePara = element(pool, in, 0);
  std::uint64_t eNext = element(pool, type, 1);
  edit(ePara, [](void* w) { de::alteration.set(w, 2); });

  // Difference mode: the unreadable parameter fails the call at 156.
  EXPECT_TRUE(withUnreadableRead([&] {
    OutY5DbElem e;
    tvtest::Word w = read(gen_Y5DbElemsGet(MODE_FIRST, pool, &e, 1, 0xFFFF));
    return w.id == 0x2019D && w.location == 156;
  }));
  // In a caller's read transaction the repair cannot be written: 155.
  EXPECT_TRUE(withUnreadableRead([&] {
    tvtest::Tx tx(TM_READ);
    OutY5DbElem e;
    tvtest::Word w = read(gen_Y5DbElemsGet(MODE_FIRST, pool, &e, 0, tx.h()));
    return w.location == 155 && w.function == 0x200C8;
  }));
  // Full mode in an own transaction: repaired, and the next element comes in
  // the same call.
  OutY5DbElem got;
  EXPECT_TRUE(withUnreadableRead([&] {
    tvtest::Word w = read(gen_Y5DbElemsGet(MODE_FIRST, pool, &got, 0, 0xFFFF));
    return (w.id == RES_OK || w.id == RES_LAST_ITEM) && got.elementId == eNext;
  }));
  EXPECT_EQ(got.elementId, eNext);
  std::vector<std::uint8_t> repaired = tvtest::recordBytes(ePara);
  ASSERT_GT(repaired.size(), de::occupied.off);
  EXPECT_EQ(repaired[de::occupied.off], 0);
  // The repaired slot is free now: full mode passes over it.
  Got g = walk(pool);
  ASSERT_EQ(g.elements.size(), 1u);
  EXPECT_EQ(g.elements[0].elementId, eNext);
}

TEST_F(DbElements, RefusedKindsAndArguments) {
  std::uint64_t kind3 = tvtest::makeY5Db(y5.program, 1, 3);
  std::uint64_t ik = tvtest::makeY5Db(y5.program, 2, 4);
  std::uint64_t ikEmpty = tvtest::makeY5Db(y5.program, 3, 9);
  element(ik, 0, 0);
  OutY5DbElem e;
  struct Case {
    std::int32_t mode;
    std::uint64_t db;
    OutY5DbElem* out;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {MODE_FIRST, kind3, &e, RES_INVALID_VALUE, 51},
      {MODE_NEXT, kind3, &e, RES_INVALID_VALUE, 51},
      {MODE_FIRST, ik, &e, RES_INVALID_VALUE, 275},
      {MODE_FIRST, ikEmpty, &e, RES_NO_ITEM, 291},
      {MODE_FIRST, y5.program, &e, RES_NOT_Y5_DB, 2},
      {MODE_FIRST, ikEmpty, nullptr, RES_INVALID_VALUE, 8},
      {7, ikEmpty, &e, RES_INVALID_VALUE, 3},
  };
  for (const Case& c : cases) {
    tvtest::Word w = read(gen_Y5DbElemsGet(c.mode, c.db, c.out, 0, 0xFFFF));
    EXPECT_EQ(w.id, c.code) << c.location;
    if (c.code != RES_NO_ITEM) {
      EXPECT_EQ(w.location, c.location);
    }
  }
}

}  // namespace
}  // namespace db_elements_test
