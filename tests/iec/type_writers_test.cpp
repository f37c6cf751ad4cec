// Whole function-block and function types written by the IEC view: the order
// of the variables, the counters, the STRUCT data types with their key
// entries, the attributes, and that a refused call leaves nothing behind.
#include <cstring>
#include <string>
#include <vector>

#include <records/block_type.h>
#include <records/data_type.h>
#include <records/para_type.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/iec_writes.h"

namespace type_writers_test {
namespace {

using tvtest::read;
namespace bt = talvex::rec::block_type;
namespace pt = talvex::rec::para_type;
namespace dt = talvex::rec::data_type;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class IecTypeWriters : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
    std::memcpy(record, "T1", 2);
    ASSERT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), program, record, nullptr, &task)), 0u);
    tx.commit();
  }

  // The names of a type's variable types in their order, with their IEC kinds.
  std::vector<std::string> varTypes(std::uint64_t type, std::vector<std::int32_t>* kinds = nullptr) {
    std::vector<std::string> names;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t v = 0;
      std::int32_t kind = 0;
      std::uint32_t e = read(iec_VarTypesGet(mode, ISEL_ALL, type, &v, &kind, kOwn)).id;
      if (e == RES_NO_ITEM) break;
      EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM) << e;
      names.push_back(text(v, pt::name));
      if (kinds) kinds->push_back(kind);
      if (e != RES_OK) break;
    }
    return names;
  }
  template <typename Field>
  static std::string text(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    char buffer[300] = {};
    if (r) f.get(r, buffer, sizeof buffer);
    return buffer;
  }
  template <typename Field>
  static auto field(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    return r ? f.get(r) : decltype(f.get(r)){};
  }
  std::uint64_t member(std::uint64_t owner, const char* name) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t id = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ParaTypeIdGet(tx.h(), name, owner, 0, 0, &id, 0)), 0u) << name;
    return id;
  }
  static std::int32_t attr(std::uint64_t object, const char* name) {
    tvtest::Tx tx(TM_READ);
    std::int32_t v = -1;
    EXPECT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), object, name, &v)), 0u) << name;
    return v;
  }

  tvtest::Plant plant;
  std::uint64_t program = 0, task = 0;
  tvtest::IecDescs descs;
};

TEST_F(IecTypeWriters, WritesAWholeFunctionBlockTypeInOrder) {
  int e3 = descs.elements({{"F1", 2}});
  int s = descs.elements({{"E1", 33, 7}, {"E2", 64, 5}, {"E3", 43, 0, e3}});
  IecFbTypeDesc d = descs.fbType("FBT", descs.inputs({{"A", 2}, {"B", 64, 10}, {"S", 43, 0, s}}),
                                 descs.inputs({{"M", 4, 0, -1, 0}}), descs.outputs({{"X", 1, 0, -1, 1, 1}}));
  d.udas = descs.udas({{"OWNER", "plant"}});
  d.taskList = descs.tasks({"T1"});
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  std::vector<std::int32_t> kinds;
  EXPECT_EQ(varTypes(type, &kinds), (std::vector<std::string>{"A", "B", "S", "M", "X"}));
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{4, 4, 4, 6, 5}));
  // Counters: all, inputs, outputs, in-outs, and the visible ones (M hidden).
  EXPECT_EQ(field(type, bt::paraCount), 5);
  EXPECT_EQ(field(type, bt::inputs), 3);
  EXPECT_EQ(field(type, bt::outputs), 1);
  EXPECT_EQ(field(type, bt::inOuts), 1);
  EXPECT_EQ(field(type, bt::visibleInputs), 3);
  EXPECT_EQ(field(type, bt::visibleOutputs), 1);
  EXPECT_EQ(field(type, bt::visibleInOuts), 0);
  std::uint8_t stamp[6] = {};
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), type, &r)), 0u);
    bt::interfaceStamp.get(r, stamp);
  }
  EXPECT_EQ(stamp[0], 7);
  EXPECT_EQ(stamp[5], 9);
  // Only X carries "Y5_m_c": the type's "m_cBlock" is 1.
  EXPECT_EQ(attr(type, "m_cBlock"), 1);
  // STRING lengths: B keeps 10; E1 (33) gets 254 whatever was given.
  EXPECT_EQ(field(member(type, "B"), pt::length), 10);
  // S is tied to its STRUCT data type; the key entry holds count 3 and the
  // code sum 33 + 64 + 43.
  std::uint64_t structType = 0, e3Type = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(tms_InverseLinkGet(tx.h(), ILK_DATA_TYPE, member(type, "S"), &structType)), 0u);
  }
  ASSERT_EQ(tvtest::kindOf(structType), OK_STRUCT_TYPE);
  EXPECT_EQ(field(member(structType, "E1"), pt::length), 254);
  EXPECT_EQ(field(structType, dt::elementCount), 3);
  EXPECT_EQ(field(structType, dt::useCount), 1);
  {
    tvtest::Tx tx(TM_READ);
    std::uint8_t entry[TMS_KEY_DATA] = {};
    std::uint64_t keyed = 0;
    std::string name = text(structType, dt::name);
    ASSERT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), program, KK_DATA_TYPE, name.c_str(), entry, &keyed)), 0u);
    EXPECT_EQ(keyed, structType);
    std::uint32_t sum = 0;
    std::memcpy(&sum, entry + SRV_DATA_TYPE_KEY_SUM, 4);
    EXPECT_EQ(entry[SRV_DATA_TYPE_KEY_COUNT], 3);
    EXPECT_EQ(sum, 140u);
  }
  // The nested STRUCT element names its data type at +102.
  e3Type = field(member(structType, "E3"), pt::structTypeId);
  ASSERT_EQ(tvtest::kindOf(e3Type), OK_STRUCT_TYPE);
  EXPECT_EQ(field(e3Type, dt::elementCount), 1);
  // The type's attribute and task.
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t uda = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_UdaFind(tx.h(), type, "OWNER", &uda, 0)), 0u);
    std::uint8_t it[8] = {};
    std::uint64_t attached = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_BlockTypeAsTasksGet(tx.h(), MODE_FIRST, type, srv_NoFilter, it, &attached)), 168u);
    EXPECT_EQ(attached, task);
  }
}

TEST_F(IecTypeWriters, AFunctionTypeIgnoresTheMcFlags) {
  IecFunctionTypeDesc d;
  std::memset(&d, 0, sizeof d);
  tvtest::put(d.name, "FCT");
  d.grafType = 2;
  d.inVars = descs.inputs({{"I", 1, 0, -1, 1, 1}});
  d.outVars = descs.outputs({{"Q", 4, 0, -1, 1, 1}});
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  EXPECT_EQ(varTypes(type), (std::vector<std::string>{"I", "Q"}));
  EXPECT_EQ(attr(member(type, "Q"), "Y5_m_c"), 0);
  tvtest::Tx tx(TM_READ);
  std::int32_t v = 0;
  EXPECT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), type, "m_cBlock", &v)), SRV_ATTR_ABSENT);
}

// An attribute named twice takes the later value; a task named twice is
// accepted; variables get their comment and initial value.
TEST_F(IecTypeWriters, RepeatedAttributesAndTasksAreAccepted) {
  IecFbTypeDesc d = descs.fbType("REP", descs.inputs({{"A", 2, 0, -1, 1, 0, "7", "the input"}}), nullptr, nullptr);
  d.udas = descs.udas({{"OWNER", "first"}, {"OWNER", "second"}});
  d.taskList = descs.tasks({"T1", "T1"});
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  tvtest::Tx tx(TM_READ);
  std::uint64_t uda = 0;
  char value[SRV_UDA_VALUE_MAX + 1] = {};
  ASSERT_EQ(rms_ErrorIdGet(srv_UdaIdAndValueGet(tx.h(), type, "OWNER", &uda, sizeof value, value, 0)), 0u);
  EXPECT_STREQ(value, "second");
  std::uint64_t a = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_ParaTypeIdGet(tx.h(), "A", type, 0, 0, &a, 0)), 0u);
  char stored[257] = {};
  ASSERT_EQ(rms_ErrorIdGet(srv_ValueGet(tx.h(), a, stored, 0, 0)), 0u);
  EXPECT_STREQ(stored, "INT#7");  // converted to the stored notation
  char comment[81] = {};
  ASSERT_EQ(rms_ErrorIdGet(srv_AttrTextGet(tx.h(), a, "comment", comment, sizeof comment)), 0u);
  EXPECT_STREQ(comment, "the input");
}

TEST_F(IecTypeWriters, SingleInputCreatesOnlyTheFirstInput) {
  IecFbTypeDesc d = descs.fbType("ONE", descs.inputs({{"I1", 2}, {"I2", 2}, {"I3", 2}}), nullptr, nullptr);
  d.singleInput = 1;
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  EXPECT_EQ(varTypes(type), (std::vector<std::string>{"I1"}));
  EXPECT_EQ(field(type, bt::inputs), 1);
  EXPECT_EQ(field(type, bt::flagC), 1);
}

// A refused call leaves the store as it was and the caller's transaction open.
TEST_F(IecTypeWriters, RefusalsLeaveNothingInTheCallersTransaction) {
  struct Case {
    const char* what;
    std::uint32_t id;
    std::uint16_t location;
  };
  auto deep = [&] {
    return descs.fbType("DEEP", descs.inputs({{"S", 43, 0, descs.nested(8)}}), nullptr, nullptr);
  };
  auto badGraf = [&] {
    IecFbTypeDesc d = descs.fbType("GRAF", descs.inputs({{"A", 2}}), nullptr, nullptr);
    d.grafType = 3;
    return d;
  };
  auto twice = [&] { return descs.fbType("TWICE", descs.inputs({{"A", 2}, {"A", 4}}), nullptr, nullptr); };
  auto badLength = [&] { return descs.fbType("LEN", descs.inputs({{"A", 2}, {"S", 64, 0}}), nullptr, nullptr); };
  auto noDefault = [&] { return descs.fbType("DEF", descs.inputs({{"A", 2}, {"Z", 777}}), nullptr, nullptr); };
  std::vector<std::pair<Case, IecFbTypeDesc>> cases = {
      {{"STRUCT nested 8 levels", RES_CHART_LEVEL_REFUSED, 181}, deep()},
      {{"graphic type 3", 66236, 31}, badGraf()},
      {{"a variable name twice", 65568, 121}, twice()},
      {{"STRING length 0", RES_STRING_LENGTH_REFUSED, 125}, badLength()},
      {{"a data type the program does not take", RES_VALUE_SYNTAX, 111}, noDefault()},
  };
  for (auto& [c, d] : cases) {
    std::string before = quassel_ctl_Dump();
    tvtest::Tx tx;
    std::uint64_t type = 0;
    auto w = read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, tx.h()));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
    tx.commit();  // still open: the writer ended only its own transaction
  }
}

TEST_F(IecTypeWriters, AnExistingNameGivesTheExistingType) {
  IecFbTypeDesc d = descs.fbType("SAME", nullptr, nullptr, nullptr);
  std::uint64_t first = 0, second = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &first, kOwn)).id, RES_OK);
  EXPECT_EQ(field(first, bt::paraCount), 0);
  EXPECT_EQ(attr(first, "m_cBlock"), 0);
  auto w = read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &second, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 51);
  EXPECT_EQ(second, first);
}

TEST_F(IecTypeWriters, RefusesResourcesOutsideTheIecFamily) {
  tvtest::Plant y5 = tvtest::makePlant(0);
  IecFbTypeDesc d = descs.fbType("Y5T", nullptr, nullptr, nullptr);
  std::uint64_t type = 0;
  auto w = read(iec_FunctionBlockTypeWrite(y5.cpu, &d, &type, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 12);
  w = read(iec_FunctionBlockTypeWrite(program, &d, &type, kOwn));
  EXPECT_EQ(w.id, RES_NOT_RESOURCE);
  EXPECT_EQ(w.location, 2);
}

TEST_F(IecTypeWriters, RefusesBadDescriptionsBeforeAnyChange) {
  std::string before = quassel_ctl_Dump();
  std::uint64_t type = 0;
  // A variable list that comes back to its first element.
  IecInVarType* loop = descs.inputs({{"A", 2}, {"B", 2}});
  loop->next->next = loop;
  IecFbTypeDesc d = descs.fbType("LOOP", loop, nullptr, nullptr);
  EXPECT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_INVALID_VALUE);
  // A name field without its terminator.
  IecFbTypeDesc full = descs.fbType("X", nullptr, nullptr, nullptr);
  std::memset(full.name, 'N', sizeof full.name);
  EXPECT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &full, &type, kOwn)).id, RES_INVALID_VALUE);
  // A STRUCT of 256 elements (the count is kept in 8 bits).
  std::vector<tvtest::VarRow> rows;
  tvtest::IecDescs& ds = descs;
  int big = ds.elements({{"E", 2}});
  IecStructElement* tail = ds.list(big);
  std::vector<IecStructElement> extra(255);
  for (std::size_t i = 0; i < extra.size(); ++i) {
    std::memset(&extra[i], 0, sizeof extra[i]);
    std::string n = "E" + std::to_string(i);
    tvtest::put(extra[i].name, n.c_str());
    extra[i].dataTypeCode = 2;
    tail->next = &extra[i];
    tail = &extra[i];
  }
  IecFbTypeDesc wide = descs.fbType("WIDE", descs.inputs({{"S", 43, 0, big}}), nullptr, nullptr);
  EXPECT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &wide, &type, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, nullptr, &type, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecTypeWriters, DeletesATypeWithoutBlocks) {
  IecFbTypeDesc d = descs.fbType("GONE", descs.inputs({{"A", 2}}), nullptr, nullptr);
  std::uint64_t type = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  auto w = read(iec_BlockTypeDelete(task, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(read(iec_BlockTypeDelete(type, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(type), 0);
}

}  // namespace
}  // namespace type_writers_test
