// Type checks, deletion and renaming; user-defined attributes.
#include <cstring>
#include <functional>
#include <string>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/client.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace type_checks_udas_test {
namespace {

using tvtest::read;
// Passed where the export is to run in a transaction of its own; tests that care about a caller's
// transaction pass tx.h() instead.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Patches single bytes of an object's stored record by offset and commits, so that later calls
// with kOwn see the change. Offsets are not checked against the record's size. The ASSERT leaves
// just this helper, so a test goes on with unpatched bytes after a failure here, though it is
// marked as failed.
void setTypeBytes(std::uint64_t type, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
  tvtest::Tx tx;
  void* r = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
  for (auto [off, value] : bytes) static_cast<std::uint8_t*>(r)[off] = value;
  tx.commit();
}

// Builds a record for writing, or with the name alone a key for a lookup. Zeroing first matters:
// strncpy copies at most size - 1 bytes, so the last byte stays 0 and the text is terminated.
// Longer texts are cut silently, which is why the tests of overlong input fill the fields by hand.
OutUda uda(const char* name, const char* value = "") {
  OutUda u;
  std::memset(&u, 0, sizeof u);
  std::strncpy(u.name, name, sizeof u.name - 1);
  std::strncpy(u.value, value, sizeof u.value - 1);
  return u;
}

// Uses EXPECT because an ASSERT cannot return from a function that yields a value. After a failed
// call the test continues with whatever the stamp then holds, zero if nothing was written.
TimeStamp stampOf(std::uint64_t object) {
  TimeStamp s{};
  EXPECT_EQ(read(gl_TimeStampGet(object, &s, kOwn)).id, 0u);
  return s;
}

class TypeChecks : public tvtest::Fixture {
 protected:
  // The order matters: family, type and chart are created under plant.cpu, and the type is linked
  // to the family at creation, a link the deletion test later expects to be gone.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    family = tvtest::makeFamily(plant.cpu, "F1");
    type = tvtest::makeBlockType(plant.cpu, "T", {{"IN"}}, {{"OUT"}}, 1, family);
    chart = tvtest::makeChart(plant.cpu, "CH");
  }
  tvtest::Plant plant;
  std::uint64_t family = 0, type = 0, chart = 0;
};

// Byte 445 of the type's record is the input here. With it set to 1 the later generations answer
// 1, while the first still answers 0.
TEST_F(TypeChecks, FailSafeChecksByGeneration) {
  setTypeBytes(type, {{445, 1}});
  // 7 is neither possible answer, so a 0 found later must have been written by the call.
  std::int32_t flag = 7;
  // The first generation answers 0 for a block type without asking the server.
  morrin_ctl_FailCall("srv_FBehaviourCheck", 1, RES_NO_MEMORY);
  // Success here proves the point: had the server function been reached, its armed failure would
  // have come back as RES_NO_MEMORY.
  EXPECT_EQ(read(gl_FBehaviourCheck(type, &flag, kOwn)).id, 0u);
  EXPECT_EQ(flag, 0);
  // The armed failure was not used up, so it has to be cleared before the next calls.
  morrin_ctl_Reset();
  EXPECT_EQ(read(gl_FBehaviourCheckV7_1(type, &flag, kOwn)).id, 0u);
  EXPECT_EQ(flag, 1);
  flag = 7;
  EXPECT_EQ(read(gld_FBehaviourCheckV8_2(type, &flag, kOwn)).id, 0u);
  EXPECT_EQ(flag, 1);
  // An unlisted kind: success with 0 from the first two, the server's answer from V8_2.
  std::uint64_t folder = plant.project;
  flag = 7;
  EXPECT_EQ(read(gl_FBehaviourCheckV7_1(folder, &flag, kOwn)).id, 0u);
  EXPECT_EQ(flag, 0);
  morrin_ctl_FailCall("srv_FBehaviourCheckV7_1", 1, RES_NO_MEMORY);
  tvtest::Word w = read(gl_FBehaviourCheckV7_1(type, &flag, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  // The returned word carries the server's code together with the number of the place in the
  // export that failed.
  EXPECT_EQ(w.location, 4);
  morrin_ctl_Reset();
  EXPECT_EQ(read(gl_FBehaviourCheck(type, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(TypeChecks, DeletionOfUsedAndUnusedTypes) {
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  // The check answers 10 while a block of the type exists and RES_NO_BLOCK once it is deleted
  // below.
  EXPECT_EQ(read(gl_BlockTypeBlockCheck(type, kOwn)).id, 10u);
  // The dump is taken after the block is made, so any difference afterwards comes from the refused
  // deletion.
  std::string before = quassel_ctl_Dump();
  tvtest::Word w = read(gl_BlockTypeDelete(type, kOwn));
  EXPECT_EQ(w.id, 0x1000Cu);
  EXPECT_EQ(quassel_ctl_Dump(), before) << "nothing deleted, stamp included";
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), block)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(read(gl_BlockTypeBlockCheck(type, kOwn)).id, RES_NO_BLOCK);
  EXPECT_EQ(read(gl_BlockTypeDelete(type, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::kindOf(type), 0) << "the type is gone";
  tvtest::Tx tx(TM_READ);
  std::uint64_t found = 0;
  EXPECT_EQ(read(srv_BlockTypeIdGet(tx.h(), plant.cpu, "T", &found)).id, SRV_NOT_FOUND) << "its key is gone";
  std::vector<std::uint64_t> members;
  // The type was the family's one member, made in SetUp, so an empty list means that its link went
  // with it.
  EXPECT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, family, &members), 0u);
  EXPECT_TRUE(members.empty()) << "its family link is gone";
  tx.abort();
  EXPECT_NE(tvtest::makeBlockType(plant.cpu, "T", {}, {}), 0u) << "its name is free again";
}

// Each refusal must give its own code and leave the dump as it was. The same operator type is then
// made deletable by changing one byte, which shows that byte 447 alone caused its refusal.
TEST_F(TypeChecks, OperatorDeletionRefusals) {
  std::uint64_t op = tvtest::makeBlockType(plant.cpu, "OP", {{"IN"}}, {}, 2);
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  struct Row {
    std::uint64_t object;
    // The braces in the table initialise this member directly, so the arrays behind the lists live
    // as long as rows. With a constructor on Row they would be gone before the loop reads them.
    std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes;
    std::uint32_t code;
  } rows[] = {
      {type, {}, RES_NOT_SUPPORTED},                   // operator flag 0
      {op, {{448, 1}, {447, 1}}, RES_NOT_SUPPORTED},  // author object of its own
      {block, {}, RES_WRONG_KIND},
  };
  for (const Row& row : rows) {
    // Patching comes before the dump, otherwise the patch itself would count as a change made by
    // the refused call.
    if (row.bytes.size()) setTypeBytes(row.object, row.bytes);
    std::string before = quassel_ctl_Dump();
    tvtest::Word w = read(gl_BopDelete(row.object, kOwn));
    EXPECT_EQ(w.id, row.code);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // The general deletion refuses a block with a different code from the RES_WRONG_KIND that
  // gl_BopDelete gave for the same object.
  EXPECT_EQ(read(gl_BlockTypeDelete(block, kOwn)).id, RES_NOT_BLOCK_TYPE);
  setTypeBytes(op, {{448, 1}, {447, 0}});
  EXPECT_EQ(read(gl_BopDelete(op, kOwn)).id, 0u);
  EXPECT_EQ(read(gl_DataTypeDelete()).id, 0u);
}

// A block of an operator type named ADD7 becomes BOP1 when renaming runs on its chart, and the
// CPU's stamp moves. A second run, on the whole CPU, finds nothing to do and must leave the stamp
// alone.
TEST_F(TypeChecks, RenamingRun) {
  std::uint64_t op = tvtest::makeBlockType(plant.cpu, "OP", {{"IN"}}, {}, 2);
  setTypeBytes(op, {{448, 1}, {447, 0}});
  std::uint64_t block = tvtest::makeBlock(chart, op, "ADD7");
  TimeStamp before = stampOf(plant.cpu);
  EXPECT_EQ(read(gl_Renaming(chart, kOwn)).id, 0u);
  OutObject o;
  ASSERT_EQ(read(gl_ObjectAttributesGet(block, &o, kOwn)).id, 0u);
  EXPECT_STREQ(o.name, "BOP1");
  TimeStamp after = stampOf(plant.cpu);
  EXPECT_NE(std::memcmp(before.bytes, after.bytes, 6), 0);
  // Nothing left to rename: success, the stamp unchanged.
  EXPECT_EQ(read(gl_Renaming(plant.cpu, kOwn)).id, 0u);
  TimeStamp again = stampOf(plant.cpu);
  EXPECT_EQ(std::memcmp(after.bytes, again.bytes, 6), 0);
  EXPECT_EQ(read(gl_Renaming(plant.project, kOwn)).id, RES_WRONG_KIND);
  // Starting from 0 shows that the refused call still writes its answer: the 1 below cannot be
  // left over.
  std::int32_t answer = 0;
  EXPECT_EQ(read(gl_RenamingCheck(block, &answer, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(answer, 1);
}

// Adds nothing to the fixture; it gives the attribute tests a suite name of their own with the
// same SetUp.
class Udas : public TypeChecks {};

// The result code tells what happened: RES_UDA_ADDED for a new name, 0 for a changed value. With
// the second argument 1 an existing name is refused, so the value read back is still blue, not
// green.
TEST_F(Udas, AddChangeAndAddOnly) {
  OutUda u = uda("Colour", "red");
  EXPECT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  u = uda("Colour", "blue");
  EXPECT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, 0u);
  u = uda("Colour", "green");
  EXPECT_EQ(read(gl_UdaUpdate(type, 1, &u, kOwn)).id, 0x1028Eu);
  // The value is left empty, so the text compared below must come from the call.
  OutUda got = uda("Colour");
  EXPECT_EQ(read(gl_UdaGet(type, &got, kOwn)).id, 0u);
  EXPECT_STREQ(got.value, "blue");
  // A chart means its body: the attribute is read back through the chart.
  u = uda("Owner", "ops");
  EXPECT_EQ(read(gl_UdaUpdate(chart, 0, &u, kOwn)).id, RES_UDA_ADDED);
  got = uda("Owner");
  EXPECT_EQ(read(gld_UdaGet(chart, &got, kOwn)).id, 0u);
  EXPECT_STREQ(got.value, "ops");
}

TEST_F(Udas, CheckOnlyLeavesNothingEvenInACallersTransaction) {
  std::string before = quassel_ctl_Dump();
  OutUda u = uda("Probe", "1");
  // With the first argument 1 the call reports what a real update would, here RES_UDA_ADDED, but
  // stores nothing.
  EXPECT_EQ(read(gl_UdaUpdateV6_1(1, type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  EXPECT_EQ(quassel_ctl_Dump(), before) << "stamp included";
  OutUda got = uda("Probe");
  EXPECT_EQ(read(gl_UdaGet(type, &got, kOwn)).id, SRV_UDA_NOT_FOUND);
  {
    tvtest::Tx tx;
    EXPECT_EQ(read(gl_UdaUpdateV6_1(1, type, 0, &u, tx.h())).id, RES_UDA_ADDED);
    // Looks inside the same transaction, where a change not yet committed would show. The commit
    // that follows, with the dump compared after it, then proves that nothing was waiting to be
    // written.
    EXPECT_EQ(read(gl_UdaGet(type, &got, tx.h())).id, SRV_UDA_NOT_FOUND);
    tx.commit();
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  u = uda("Probe", "2");
  // A real attribute is needed here, since the check-only removal below has to find something that
  // it could remove.
  ASSERT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_UdaRemoveV6_1(1, type, "Probe", kOwn)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Udas, DynamicLeavesTheStampAndTheCallersRecordIsNotPadded) {
  // The two updates differ in the name alone: Y5_dynamic leaves the type's stamp as it was, Other
  // moves it.
  TimeStamp before = stampOf(type);
  OutUda u = uda("Y5_dynamic", "1");
  EXPECT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  TimeStamp after = stampOf(type);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, 6), 0);
  u = uda("Other", "1");
  EXPECT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  EXPECT_NE(std::memcmp(after.bytes, stampOf(type).bytes, 6), 0);
  // A name that ends early is read from a copy: the bytes after it stay.
  OutUda marked = uda("Other");
  // "Other" takes bytes 0 to 4 and its terminator byte 5. The fill starts at 6 and covers 25 - 7 =
  // 18 bytes, up to 23, and byte 24 is the final 0. A call that padded or rewrote the name in
  // place would destroy these marks.
  std::memset(marked.name + 6, 'z', sizeof marked.name - 7);
  marked.name[24] = '\0';
  OutUda copy = marked;
  EXPECT_EQ(read(gl_UdaGet(type, &marked, kOwn)).id, 0u);
  EXPECT_EQ(std::memcmp(marked.name, copy.name, sizeof marked.name), 0);
}

TEST_F(Udas, WalkAndRemovals) {
  for (const char* name : {"A1", "B2"}) {
    OutUda u = uda(name, name);
    ASSERT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  }
  OutUda out;
  EXPECT_EQ(read(gl_UdasGet(MODE_FIRST, type, 0, &out, kOwn)).id, RES_OK);
  EXPECT_STREQ(out.name, "A1");
  // The last attribute is delivered together with RES_LAST_ITEM, so a caller must use the record
  // before stopping. One more step gives RES_NO_ITEM.
  EXPECT_EQ(read(gl_UdasGet(MODE_NEXT, type, 0, &out, kOwn)).id, RES_LAST_ITEM);
  EXPECT_STREQ(out.value, "B2");
  EXPECT_EQ(read(gl_UdasGet(MODE_NEXT, type, 0, &out, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_UdasGetV7_1(MODE_FIRST, type, 0, 0, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gld_UdasGet(MODE_FIRST, type, 0, &out, kOwn)).id, RES_OK);

  EXPECT_EQ(read(gl_UdaRemove(type, "A1", kOwn)).id, 0u);
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_UdaRemove(type, "A1", kOwn)).id, SRV_UDA_NOT_FOUND);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A protected attribute refuses removal: removing all removes nothing.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectUdaUpdate(tx.h(), type, "$kept", "x", 0, 0)).id, 0u);
    tx.commit();
  }
  before = quassel_ctl_Dump();
  // B2 is still there and is not protected. The unchanged dump therefore shows that the removal is
  // all or nothing and does not stop halfway.
  EXPECT_EQ(read(gl_UdasRemoveAll(type, kOwn)).id, SRV_UDA_PROTECTED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(read(gl_UdaRemove(type, "$kept", kOwn)).id, SRV_UDA_PROTECTED);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectUdaUpdate(tx.h(), type, "$kept", "", 0, 1)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(read(gl_UdasRemoveAll(type, kOwn)).id, 0u);
  EXPECT_EQ(read(gl_UdasGet(MODE_FIRST, type, 0, &out, kOwn)).id, RES_NO_ITEM);
}

TEST_F(Udas, BadInputChangesNothing) {
  std::string before = quassel_ctl_Dump();
  OutUda longName = uda("x");
  std::memset(longName.name, 'n', sizeof longName.name);  // no terminator inside 25 bytes
  OutUda longValue = uda("V");
  std::memset(longValue.value, 'v', sizeof longValue.value);
  // The calls run while this table is being filled, in row order, and the loop merely checks their
  // results. The dump compared at the end covers them all together, so it cannot tell which row
  // made a change.
  struct Row {
    const char* what;
    std::uint64_t result;
  } rows[] = {
      {"name over 24", gl_UdaUpdate(type, 0, &longName, kOwn)},
      {"value over 254", gl_UdaUpdate(type, 0, &longValue, kOwn)},
      {"null record", gl_UdaUpdate(type, 0, nullptr, kOwn)},
      {"null get", gl_UdaGet(type, nullptr, kOwn)},
      {"null name", gl_UdaRemove(type, nullptr, kOwn)},
      {"null walk", gl_UdasGet(MODE_FIRST, type, 0, nullptr, kOwn)},
  };
  for (const Row& row : rows) EXPECT_EQ(read(row.result).id, RES_INVALID_VALUE) << row.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// Each row makes one server function fail on its first call and expects that code, the export's
// location number and an unchanged dump.
TEST_F(Udas, ServerFailuresReachTheCallerAndLeaveNothing) {
  OutUda seed = uda("Seed", "1");
  // The rows that read or remove need an existing attribute; without it they could end with "not
  // found" before reaching the function that is to fail.
  ASSERT_EQ(read(gl_UdaUpdate(type, 0, &seed, kOwn)).id, RES_UDA_ADDED);
  OutUda u = uda("New", "x");
  OutUda got = uda("Seed");
  OutUda walked;
  struct Row {
    const char* function;
    std::uint16_t location;
    // Held as a function, not as a result, because the call must run after its failure is armed.
    // The lambdas capture by reference, so the records above have to outlive the table.
    std::function<std::uint64_t()> call;
  } rows[] = {
      {"srv_UdaAdd", 5, [&] { return gl_UdaUpdate(type, 0, &u, kOwn); }},
      {"srv_TimestampUpdate", 4, [&] { return gl_UdaUpdate(type, 0, &u, kOwn); }},
      {"srv_glUdaModifyCheck", 8, [&] { return gl_UdaUpdate(type, 0, &u, kOwn); }},
      {"srv_UdaIdAndValueGet", 3, [&] { return gl_UdaGet(type, &got, kOwn); }},
      {"srv_UdasGet", 3, [&] { return gl_UdasGet(MODE_FIRST, type, 0, &walked, kOwn); }},
      {"srv_glUdaRemoveCheck", 5, [&] { return gl_UdaRemove(type, "Seed", kOwn); }},
      {"srv_UdaRemove", 6, [&] { return gl_UdaRemove(type, "Seed", kOwn); }},
      {"srv_UdasRemoveAll", 5, [&] { return gl_UdasRemoveAll(type, kOwn); }},
      {"srv_BlockTypeDeepDelete", 8, [&] { return gl_BlockTypeDelete(type, kOwn); }},
  };
  // The rows share one type and depend on each failure being undone: New has to be absent again
  // for the next update, and Seed and the type must survive until the last row.
  for (const Row& row : rows) {
    std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall(row.function, 1, RES_NO_MEMORY);
    tvtest::Word w = read(row.call());
    // Reset before the checks, so that a failure not used up cannot reach the next row.
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY) << row.function;
    EXPECT_EQ(w.location, row.location) << row.function;
    EXPECT_EQ(quassel_ctl_Dump(), before) << row.function;
  }
  // Inside a caller's transaction a refused update leaves nothing either.
  tvtest::Tx tx;
  morrin_ctl_FailCall("srv_glUdaModifyCheck", 1, RES_NO_MEMORY);
  EXPECT_EQ(read(gl_UdaUpdate(type, 0, &u, tx.h())).id, RES_NO_MEMORY);
  morrin_ctl_Reset();
  OutUda probe = uda("New");
  // Read through the same open transaction, because a leftover of the refused update would not be
  // visible from outside before a commit.
  EXPECT_EQ(read(gl_UdaGet(type, &probe, tx.h())).id, SRV_UDA_NOT_FOUND);
}

TEST_F(TypeChecks, RenamingCheckOfAGlobalVariable) {
  std::uint64_t program = 0, variable = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_GLOBAL_VAR, 512, program, &variable)).id, 0u);
    tx.commit();
  }
  // 7 is neither answer, so the 1 must have been written by the call.
  std::int32_t answer = 7;
  EXPECT_EQ(read(gl_RenamingCheck(variable, &answer, kOwn)).id, 0u);
  EXPECT_EQ(answer, 1) << "no connection uses it";
  std::uint64_t connection = object(OK_CONNECTION, 256, variable);
  {
    tvtest::Tx tx;
    // This link from the connection to the variable is what turns the answer from 1 to 0.
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_GLOBAL_VAR_CONNECTION, connection, 0, variable, 0)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(read(gl_RenamingCheck(variable, &answer, kOwn)).id, 0u);
  EXPECT_EQ(answer, 0);
}

TEST_F(Udas, BlockGroupOnABlockAndAChartsBody) {
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  // The stamp is taken from the chart although the attribute goes on the block, since that is
  // where the change is expected to show.
  TimeStamp before = stampOf(chart);
  OutUda u = uda("y5_BLOCK_group", "G1");
  EXPECT_EQ(read(gl_UdaUpdate(block, 0, &u, kOwn)).id, RES_UDA_ADDED);
  EXPECT_NE(std::memcmp(before.bytes, stampOf(chart).bytes, 6), 0) << "a block's stamp is kept by its chart";
  OutUda got = uda("y5_BLOCK_group");
  EXPECT_EQ(read(gl_UdaGet(block, &got, kOwn)).id, 0u);
  EXPECT_STREQ(got.value, "G1");
  // The chart's attributes are its body's.
  u = uda("Area", "north");
  ASSERT_EQ(read(gl_UdaUpdate(chart, 0, &u, kOwn)).id, RES_UDA_ADDED);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  }
  got = uda("Area");
  EXPECT_EQ(read(gl_UdaGet(body, &got, kOwn)).id, 0u);
  EXPECT_STREQ(got.value, "north");
  EXPECT_EQ(read(gl_UdasRemoveAll(chart, kOwn)).id, 0u);
  // Removal went through the chart and the lookup goes to the body, so both must reach the same
  // attributes.
  EXPECT_EQ(read(gl_UdaGet(body, &got, kOwn)).id, SRV_UDA_NOT_FOUND);
}

// The server's attribute ids without a keep-list's names, and the value cut.
TEST_F(Udas, AttributeIdsPassOverTheKeepList) {
  for (const char* name : {"A", "B", "C"}) {
    OutUda u = uda(name, "v");
    ASSERT_EQ(read(gl_UdaUpdate(type, 0, &u, kOwn)).id, RES_UDA_ADDED);
  }
  const char keepNames[1][25] = {"B"};
  SrvUdaKeepList keep{4, keepNames, 1};
  tvtest::Tx tx(TM_READ);
  unsigned char state[SRV_UDA_ITER_STATE + 1];  // an odd place: the state need not be aligned
  std::uint64_t id = 0, a = 0, c = 0;
  // The ids of A and C are looked up by name first, to have something independent to compare the
  // walk with.
  ASSERT_EQ(read(srv_UdaFind(tx.h(), type, "A", &a, 0)).id, 0u);
  ASSERT_EQ(read(srv_UdaFind(tx.h(), type, "C", &c, 0)).id, 0u);
  EXPECT_EQ(read(srv_UdaAttributeIDsGet(tx.h(), MODE_FIRST, type, &keep, state + 1, &id)).id, 0u);
  EXPECT_EQ(id, a);
  // The step from A passes over B, which is on the keep-list, and delivers C's id together with
  // the end code.
  EXPECT_EQ(read(srv_UdaAttributeIDsGet(tx.h(), MODE_NEXT, type, &keep, state + 1, &id)).id, SRV_UDA_LAST);
  EXPECT_EQ(id, c);
  EXPECT_EQ(read(srv_UdaAttributeIDsGet(tx.h(), MODE_NEXT, type, &keep, state + 1, &id)).id, SRV_UDA_NONE);
  char value[300];
  std::memset(value, 'v', sizeof value);
  // 299 characters before the terminator, well over the limit; the cut must leave 254 of them.
  value[299] = '\0';
  EXPECT_EQ(read(srv_UdaValueTruncate(value)).id, 0u);
  EXPECT_EQ(std::strlen(value), 254u);
}

}  // namespace
}  // namespace type_checks_udas_test
