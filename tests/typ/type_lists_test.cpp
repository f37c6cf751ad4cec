// Block types from a generator's type-interface list: graded against the
// stored type, created, and updated so that every block of the type follows.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/charts/eleset.h>

#include "pendrick/control.h"
#include "records/block_type.h"
#include "records/para.h"
#include "records/para_type.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/typelists.h"

namespace type_lists_test {
namespace {

using tvtest::read;
using tvtest::TypeList;

// The fixture stores one type made from the list, with blocks B1 and B2 in chart C1. Tests edit
// that list, or build a second one, and pass it to create, check or update calls. update() and
// v81() return the raw result word, so callers decode it with read(). The checks and the update
// run in their own transaction unless a test passes one.
class TypeLists : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    // Cleared before the type and blocks are made, not after. A test that expects an empty log
    // therefore clears it again itself.
    morrin_ctl_TypeUpdateLogClear();
    plant = tvtest::makePlant();
    // The list has an entry named OB35, so a task is mapped to that OB before the type is created
    // from it.
    task = tvtest::mapTaskToOb(plant.cpu, "TIMED_100MS", 35);
    tvtest::pidList(&list);
    // Zeroed as a whole, because the strcpy below sets only the start of the name.
    std::memset(&family, 0, sizeof family);
    std::strcpy(family.name, "CONTROL");
    // If this fails, the test body is skipped, so the blocks and tests can count on a valid type
    // id.
    ASSERT_EQ(read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION)).id, 0u);
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
  }
  void TearDown() override {
    // Also clears a scripted refusal when a test stopped at a failed ASSERT before its own reset.
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }
  std::uint64_t v81(TypeList<TypeInterfaceEntryV8_1>& l, std::int32_t* flags = nullptr) {
    // Stands in for the flags when the caller has no use for them, as the check takes a pointer to
    // write to.
    std::int32_t local = 0;
    return typ_Y5BlockTypeIdentityCheckV8_1(plant.cpu, l.head(), flags ? flags : &local, TV_OWN_TRANSACTION);
  }
  // An update through the library; the message list it hands back is freed
  // unless the caller asks for it.
  std::uint64_t update(TypeList<TypeInterfaceEntry>& l, intptr_t* messages = nullptr) {
    std::uint64_t id = 0;
    // -1 means not written and 0 means no list, so the line below frees only a list that was
    // really handed back.
    intptr_t local = -1;
    const std::uint64_t r =
        typ_Y5BlockTypeUpdate(plant.cpu, family, l.head(), &id, messages ? messages : &local, TV_OWN_TRANSACTION);
    if (!messages && local != -1 && local != 0) srv_MemoryDeallocate(reinterpret_cast<void*>(local));
    return r;
  }
  // The names of a block's parameters in their order.
  std::vector<std::string> pins(std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(tmsChildren(tx.h(), LK_CONTENT, block, &ids), 0u);
    std::vector<std::string> out;
    for (std::uint64_t id : ids) {
      const void* r = nullptr;
      // A parameter that cannot be read is skipped, so the result is too short and the caller's
      // comparison fails.
      if (read(tms_ObjectRead(tx.h(), id, &r)).id || !r) continue;
      // The name sits on the parameter type, not on the block's parameter, so a second read
      // follows the reference.
      std::uint64_t pt = talvex::rec::para::paraTypeId.get(r);
      if (read(tms_ObjectRead(tx.h(), pt, &r)).id || !r) {
        // Keeps the slot of a parameter whose type is gone, so that the comparison shows which
        // position is dangling.
        out.push_back("?");
        continue;
      }
      char n[25];
      talvex::rec::para_type::name.get(r, n, sizeof n);
      out.push_back(n);
    }
    return out;
  }
  std::string value(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    // Starts as an empty string, which is what the caller sees when the read fails.
    char buffer[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), object, buffer, 0, 0)).id, 0u);
    return buffer;
  }
  tvtest::Plant plant;
  OutFamily family;
  TypeList<TypeInterfaceEntry> list;
  std::uint64_t task = 0, type = 0, chart = 0, b1 = 0, b2 = 0;
};

TEST_F(TypeLists, TheIdentityChecksGradeHowFarTheStoredTypeDiffers) {
  struct Case {
    const char* what;
    // Two functions per case, because the plain check and the V8_1 check take entries of different
    // layouts. The generic lambdas in the table carry the same edit for both.
    void (*change440)(TypeList<TypeInterfaceEntry>&);
    void (*change452)(TypeList<TypeInterfaceEntryV8_1>&);
    // The second code also holds for the V6_0 check, which takes the same wide list. The two
    // columns differ only for the changed type comment: an attribute difference for the plain
    // check, RES_TYPE_MC_DIFFERS for the others.
    std::uint32_t plain, v81;
  };
  const Case cases[] = {
      {"the list as the type was made", [](auto&) {}, [](auto&) {}, RES_OK, RES_OK},
      {"the type comment changed", [](auto& l) { std::strcpy(l.at(0).comment, "other"); },
       [](auto& l) { std::strcpy(l.at(0).comment, "other"); }, RES_TYPE_ATTR_DIFFERS, RES_TYPE_MC_DIFFERS},
      {"one input dropped", [](auto& l) { l.drop("IN2"); }, [](auto& l) { l.drop("IN2"); }, RES_TYPE_INTERFACE_DIFFERS,
       RES_TYPE_INTERFACE_DIFFERS},
      {"one input more", [](auto& l) { l.insertAfter("IN2", TEK_INPUT, "IN3", SRV_DT_INT); },
       [](auto& l) { l.insertAfter("IN2", TEK_INPUT, "IN3", SRV_DT_INT); }, RES_TYPE_INTERFACE_DIFFERS,
       RES_TYPE_INTERFACE_DIFFERS},
      {"another initial value", [](auto& l) { tvtest::setValue(l.named("IN1"), "2.5"); },
       [](auto& l) { tvtest::setValue(l.named("IN1"), "2.5"); }, RES_TYPE_INTERFACE_DIFFERS,
       RES_TYPE_INTERFACE_DIFFERS},
      {"an unknown type name", [](auto& l) { std::strcpy(l.at(0).name, "NOPE"); },
       [](auto& l) { std::strcpy(l.at(0).name, "NOPE"); }, RES_TYPE_NOT_FOUND, RES_TYPE_NOT_FOUND},
      {"a task the type does not run in", [](auto& l) { std::strcpy(l.named("OB35").name, "OB36"); },
       [](auto& l) { std::strcpy(l.named("OB35").name, "OB36"); }, RES_TYPE_ATTR_DIFFERS, RES_TYPE_ATTR_DIFFERS},
      {"two task entries of one name", [](auto& l) { l.add(TEK_TASK, "OB35"); },
       [](auto& l) { l.add(TEK_TASK, "OB35"); }, RES_TASK_TWICE, RES_TASK_TWICE},
  };
  for (const Case& k : cases) {
    // Built anew for each case, so the edits do not add up.
    TypeList<TypeInterfaceEntry> plain;
    tvtest::pidList(&plain);
    k.change440(plain);
    TypeList<TypeInterfaceEntryV8_1> wide;
    tvtest::pidList(&wide);
    k.change452(wide);
    // Inside a caller's transaction, which stays open and usable.
    tvtest::Tx tx(TM_READ);
    // All three checks share this transaction. One that ended it would make the next check or the
    // mode query below fail.
    EXPECT_EQ(read(typ_Y5BlockTypeIdentityCheck(plant.cpu, plain.head(), tx.h())).id, k.plain) << k.what;
    std::int32_t flags = -1;
    EXPECT_EQ(read(typ_Y5BlockTypeIdentityCheckV8_1(plant.cpu, wide.head(), &flags, tx.h())).id, k.v81) << k.what;
    EXPECT_EQ(read(typ_Y5BlockTypeIdentityCheckV6_0(plant.cpu, wide.head(), tx.h())).id, k.v81) << k.what;
    std::int32_t mode = 0;
    EXPECT_EQ(read(tms_TransactionModeGet(tx.h(), &mode)).id, 0u) << k.what << ": the caller's transaction is open";
  }
}

TEST_F(TypeLists, AnUnknownTypeNameIsACommittedNotFound) {
  TypeList<TypeInterfaceEntry> plain;
  tvtest::pidList(&plain);
  std::strcpy(plain.at(0).name, "NOPE");
  TypeList<TypeInterfaceEntryV8_1> wide;
  tvtest::pidList(&wide);
  std::strcpy(wide.at(0).name, "NOPE");
  std::int32_t flags = 0;
  // Each lambda has a type of its own, so std::function lets them share an array. They capture by
  // reference and use the lists above while those are still alive.
  const std::function<std::uint64_t()> checks[] = {
      [&] { return typ_Y5BlockTypeIdentityCheck(plant.cpu, plain.head(), TV_OWN_TRANSACTION); },
      [&] { return typ_Y5BlockTypeIdentityCheckV8_1(plant.cpu, wide.head(), &flags, TV_OWN_TRANSACTION); },
      [&] { return typ_Y5BlockTypeIdentityCheckV6_0(plant.cpu, wide.head(), TV_OWN_TRANSACTION); },
  };
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    EXPECT_EQ(read(checks[i]()).id, RES_TYPE_NOT_FOUND) << i;
    // Committed, not aborted: a commit that fails shows.
    morrin_ctl_FailCall("srv_TransactionCommit", 1, 0x10999);
    // The next commit is set to fail with 0x10999. A check that aborted would never reach it and
    // would answer RES_TYPE_NOT_FOUND again, so seeing 0x10999 proves the commit.
    tvtest::Word w = read(checks[i]());
    EXPECT_EQ(w.id, 0x10999u) << i;
    EXPECT_EQ(w.location, 4094u) << i;
    // Takes the injected failure away, so that the first call of the next round can commit
    // normally.
    morrin_ctl_Reset();
  }
}

TEST_F(TypeLists, AnUpdateAddsAnInputToEveryBlockInTheTypesOrder) {
  {
    tvtest::Tx tx;
    // B1 gets a value that differs from the type's, so a later look at IN1 tells whether the
    // update overwrites what a block set for itself.
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(b1, "IN1"), "9.25", nullptr, 0, 0, nullptr)).id, 0u);
    tx.commit();
  }
  TypeInterfaceEntry& in3 = list.insertAfter("IN2", TEK_INPUT, "IN3", SRV_DT_INT);
  // Part of what the identity check below compares against: the wide list sets the same flag on
  // its IN3.
  in3.u.para.flag176 = 1;
  tvtest::setValue(in3, "42");
  intptr_t messages = -1;
  ASSERT_EQ(read(update(list, &messages)).id, RES_OK);
  EXPECT_EQ(messages, 0);
  for (std::uint64_t b : {b1, b2}) {
    // IN3 must stand between IN2 and OUT, where the list has it, and not at the end of blocks that
    // existed before it.
    EXPECT_EQ(pins(b), (std::vector<std::string>{"IN1", "IN2", "IN3", "OUT"})) << b;
    EXPECT_EQ(value(tvtest::paraOf(b, "IN3")), "INT#42");
  }
  EXPECT_EQ(value(tvtest::paraOf(b1, "IN1")), "REAL#9.25") << "a block's own value stays";
  EXPECT_EQ(value(tvtest::paraOf(b2, "IN2")), "INT#7");
  EXPECT_NE(std::string(morrin_ctl_TypeUpdateLog()).find("blocks=2"), std::string::npos) << morrin_ctl_TypeUpdateLog();
  // The list now describes the stored type.
  TypeList<TypeInterfaceEntryV8_1> wide;
  tvtest::pidList(&wide);
  // The same edit in the wide layout, where the flag lies directly in the entry instead of in
  // u.para. Name, position, flag and value must all agree for the check to answer RES_OK.
  TypeInterfaceEntryV8_1& w3 = wide.insertAfter("IN2", TEK_INPUT, "IN3", SRV_DT_INT);
  w3.flag176 = 1;
  tvtest::setValue(w3, "42");
  EXPECT_EQ(read(v81(wide)).id, RES_OK);

  // Once more with the same list: nothing the blocks see changes.
  morrin_ctl_TypeUpdateLogClear();
  ASSERT_EQ(read(update(list)).id, RES_OK);
  // The first update logged both blocks. An empty log now shows that the update compares the list
  // with the store and does not pass on an unchanged type.
  EXPECT_STREQ(morrin_ctl_TypeUpdateLog(), "") << "no instance update";
}

TEST_F(TypeLists, TheServersMessagesAboutTheBlocksGoToTheCaller) {
  // IN2 leaves the type: each block loses its parameter and the server tells
  // of it; the caller gets the list and frees it.
  list.drop("IN2");
  // Set to -1 so that 0, the answer for no messages, can be told from a pointer never written.
  intptr_t messages = -1;
  ASSERT_EQ(read(update(list, &messages)).id, RES_OK);
  // Fatal, because the loop below reads through this pointer.
  ASSERT_NE(messages, 0);
  const auto* entries = reinterpret_cast<const SrvMessage*>(messages);
  std::vector<std::uint64_t> objects;
  // The array carries no length; an entry whose object is 0 ends it.
  for (const SrvMessage* m = entries; m->object; ++m) {
    objects.push_back(m->object);
    EXPECT_NE(std::string(m->text).find(".IN2"), std::string::npos) << m->text;
  }
  // The caller owns the list. It is released only after the loop, since m points into it; the ids
  // in objects are copies and stay usable.
  srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  // One message per block, and each names the block itself as its object, not the parameter that
  // was lost.
  EXPECT_EQ(objects, (std::vector<std::uint64_t>{b1, b2}));
  for (std::uint64_t b : {b1, b2}) EXPECT_EQ(pins(b), (std::vector<std::string>{"IN1", "OUT"})) << b;
  // Nothing more to tell: no list.
  messages = -1;
  // The same shortened list again: IN2 is gone already, so there is nothing left to report.
  ASSERT_EQ(read(update(list, &messages)).id, RES_OK);
  EXPECT_EQ(messages, 0);
}

TEST_F(TypeLists, AnInputNamedBeforeOneAlreadyPlacedIsRefusedAndNothingChanges) {
  TypeList<TypeInterfaceEntry> swapped;
  tvtest::pidList(&swapped);
  // IN2 before IN1.
  swapped.at(0).next = &swapped.at(2);
  // The chain now runs 0, 2, 1, 3, so IN2 is placed before the walk comes to IN1. The entries
  // themselves are unchanged.
  swapped.at(2).next = &swapped.at(1);
  swapped.at(1).next = &swapped.at(3);
  std::string before = quassel_ctl_Dump();
  intptr_t messages = -1;
  tvtest::Word w = read(update(swapped, &messages));
  EXPECT_EQ(w.id, RES_EXISTS);
  EXPECT_EQ(w.function, 0xa006e);
  // Even a refused update writes the pointer: it went in as -1 and comes back as 0.
  EXPECT_EQ(messages, 0);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
  // The change index of the refused update is gone: the next one runs.
  EXPECT_EQ(read(update(list)).id, RES_OK);
}

TEST_F(TypeLists, AStructureMembersNewValueReachesTheBlocksUpdate) {
  // A type with a structured input S { A INT, B REAL }.
  TypeList<TypeInterfaceEntry> withStruct;
  tvtest::pidList(&withStruct);
  std::strcpy(withStruct.at(0).name, "PIDS");
  // Name and number both differ from the fixture's type, which is already stored in the same
  // program.
  withStruct.at(0).u.header.resNumber = 13;
  TypeInterfaceEntry& s = withStruct.insertAfter("IN2", TEK_INPUT, "S", 43);
  // This reference is used again after two more insertions, so the list must keep its entries at
  // fixed addresses when it grows.
  TypeInterfaceEntry& a = withStruct.insertAfter("S", TEK_INPUT, "A", SRV_DT_INT);
  tvtest::setValue(a, "1");
  TypeInterfaceEntry& b = withStruct.insertAfter("A", TEK_INPUT, "B", SRV_DT_REAL);
  tvtest::setValue(b, "2.0");
  // Closes the structure opened by the entry of data type 43; OUT, which follows, is a plain
  // parameter again.
  withStruct.insertAfter("B", TEK_INPUT, "", 44);
  (void)s;
  std::uint64_t pids = 0;
  ASSERT_EQ(read(typ_Y5BlockTypeCreate(plant.cpu, family, withStruct.head(), &pids, TV_OWN_TRANSACTION)).id, 0u);
  tvtest::makeBlock(chart, pids, "B3");
  std::uint64_t memberA = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t sType = 0;
    ASSERT_EQ(read(srv_ParaTypeIdGet(tx.h(), "S", pids, 0, 0, &sType, 0)).id, 0u);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), sType, &r)).id, 0u);
    // A belongs to the type of the structure and not to the block type, hence the lookup under the
    // structTypeId of S.
    ASSERT_EQ(read(srv_ParaTypeIdGet(tx.h(), "A", talvex::rec::para_type::structTypeId.get(r), 0, 0, &memberA, 0)).id,
              0u);
  }
  EXPECT_EQ(value(memberA), "INT#1");
  tvtest::setValue(a, "5");
  ASSERT_EQ(read(update(withStruct)).id, RES_OK);
  // Read through the id found before the update: a new member value is written in place and the
  // structure is not replaced.
  EXPECT_EQ(value(memberA), "INT#5");
  std::string log = morrin_ctl_TypeUpdateLog();
  // The log entry carries the id of the member A, not that of S, along with the value it had
  // before.
  EXPECT_NE(log.find("[" + std::to_string(memberA) + " value-changed=1 incompatible=0 old=INT#1]"), std::string::npos)
      << log;
}

TEST_F(TypeLists, AFailSafeTypeChangesOnlyWithTheAccessRight) {
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
    talvex::rec::block_type::flagD.set(r, 1);  // an input carried the fail-safe flag
    tx.commit();
  }
  pendrick_ctl_Script(plant.cpu, "OES_RErav_DoCheckFAccessRight", 1, 0);
  std::string before = quassel_ctl_Dump();
  // Even a changed comment, which touches no parameter, needs the right on a fail-safe type.
  std::strcpy(list.at(0).comment, "changed");
  intptr_t messages = 0;
  // The first call gives the type by its id. The second passes 0, so the type has to be found by
  // the name in the list's header, and the right is asked for on that path as well.
  std::uint64_t id = type;
  EXPECT_EQ(read(typ_Y5BlockTypeUpdateV6_0(plant.cpu, family, list.head(), &id, &messages, TV_OWN_TRANSACTION)).id,
            RES_ACCESS_DENIED);
  id = 0;
  EXPECT_EQ(read(typ_Y5BlockTypeUpdateV6_0(plant.cpu, family, list.head(), &id, &messages, TV_OWN_TRANSACTION)).id,
            RES_ACCESS_DENIED)
      << "found by the header's name";
  EXPECT_EQ(read(update(list)).id, RES_ACCESS_DENIED) << "the library's own update asks too";
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
  // Takes the scripted refusal away. The same edited list must then go through, so the right was
  // its only obstacle.
  pendrick_ctl_Reset();
  EXPECT_EQ(read(update(list)).id, RES_OK) << "without a refusing listener";
}

TEST_F(TypeLists, CreatingAnExistingTypeIsRefusedAndLeavesNothing) {
  std::string before = quassel_ctl_Dump();
  std::uint64_t id = 0;
  // The list is the one SetUp created the type from, so its name is taken.
  tvtest::Word w = read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_EXISTS);
  EXPECT_EQ(w.location, 2);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
}

TEST_F(TypeLists, AnSfcTypeIsCopiedIntoAnotherCpusProgram) {
  tvtest::Plant other = tvtest::makePlant();
  std::uint64_t seq = tvtest::makeBlockType(other.cpu, "SEQ", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_BOOL}});
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), seq, &r)).id, 0u);
    // makeBlockType is given no class, so the SFC mark is set in the record afterwards. The copy
    // refuses a type without it, as the last case shows.
    talvex::rec::block_type::typeClass.set(r, 1);  // an SFC type
    tx.commit();
  }
  auto copied = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint64_t program = 0, id = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    // An empty result means that there is no SEQ in the program. A copy that lost its members
    // would still give the name SEQ, so the two failures look different.
    if (read(srv_BlockTypeIdGet(tx.h(), program, "SEQ", &id)).id != 0) return std::vector<std::string>{};
    std::vector<std::uint64_t> members;
    EXPECT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, id, &members), 0u);
    std::vector<std::string> names{"SEQ"};
    for (std::uint64_t m : members) {
      const void* r = nullptr;
      EXPECT_EQ(read(tms_ObjectRead(tx.h(), m, &r)).id, 0u);
      char n[25] = {};
      talvex::rec::para_type::name.get(r, n, sizeof n);
      names.push_back(n);
    }
    return names;
  };
  std::string before = quassel_ctl_Dump();
  // With 1 as the third argument the call answers RES_OK and copies nothing, so the result code
  // alone does not tell whether a copy was made. The dump does.
  EXPECT_EQ(read(typ_SfcBlockTypeCopy(seq, plant.cpu, 1, 0, TV_OWN_TRANSACTION)).id, RES_OK) << "skipped";
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "a skipped copy copies nothing";
  ASSERT_EQ(read(typ_SfcBlockTypeCopy(seq, plant.cpu, 0, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  // The copy brings its parameters along, inputs before outputs as in the source.
  EXPECT_EQ(copied(), (std::vector<std::string>{"SEQ", "IN", "OUT"}));
  struct Case {
    const char* what;
    std::uint64_t source, target;
    std::uint32_t code;
  };
  // Taken again, because the successful copy has changed the store since the first dump.
  before = quassel_ctl_Dump();
  // The first case repeats the copy that just worked, so SEQ now exists in the target. The second
  // sends the fixture's ordinary type to the other CPU, where it does not meet itself, so its
  // class is what gets it refused.
  for (const Case& k : {Case{"the name is taken there", seq, plant.cpu, RES_EXISTS},
                        Case{"not an SFC type", type, other.cpu, SRV_NOT_SFC_TYPE}}) {
    tvtest::Word w = read(typ_SfcBlockTypeCopy(k.source, k.target, 0, 0, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.code) << k.what;
    EXPECT_EQ(w.location, 21) << k.what;
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.what;
  }
}

TEST_F(TypeLists, BadListsAreRefusedWithoutAnyChange) {
  struct Case {
    const char* what;
    void (*spoil)(TypeList<TypeInterfaceEntry>&);
    std::uint32_t code;
    // False means only that the check is not asked about the list; the test does not claim that
    // the check accepts it.
    bool checkRefuses;  // the identity check refuses the list too
  };
  const Case cases[] = {
      {"a second header", [](auto& l) { l.add(TEK_HEADER, "PID"); }, RES_INVALID_VALUE, true},
      {"a kind outside 1..11", [](auto& l) { l.add(12, "X"); }, RES_INVALID_VALUE, true},
      {"a kind the update refuses", [](auto& l) { l.add(TEK_OTHER, "X"); }, RES_INVALID_VALUE, false},
      {"resKind out of range", [](auto& l) { l.at(0).u.header.resKind = 5; }, RES_INVALID_VALUE, false},
      {"STRING of length 0",
       [](auto& l) { l.insertAfter("IN2", TEK_INPUT, "S0", SRV_DT_STRING).u.para.value[0] = 0; }, RES_STRING_LENGTH_REFUSED, false},
      {"STRING of length 255",
       [](auto& l) {
         // The first byte of the value holds the length of a STRING. Where char is signed, the
         // cast stores 255 as -1 with the same bits, so a reader must take the byte as unsigned.
         // Lengths 0 and 255 are both refused.
         l.insertAfter("IN2", TEK_INPUT, "S0", SRV_DT_STRING).u.para.value[0] = static_cast<char>(255);
       },
       RES_STRING_LENGTH_REFUSED, false},
      {"a cyclic chain", [](auto& l) { l.at(4).next = &l.at(1); }, RES_INVALID_VALUE, true},
      {"no header first", [](auto& l) { l.at(0).kind = TEK_STAMP; }, RES_INVALID_VALUE, true},
  };
  // Compared once after all cases. A change made by any of them is caught, but the failure does
  // not say by which.
  std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    TypeList<TypeInterfaceEntry> l;
    tvtest::pidList(&l);
    k.spoil(l);
    EXPECT_EQ(read(update(l)).id, k.code) << k.what;
    if (k.checkRefuses) {
      EXPECT_EQ(read(typ_Y5BlockTypeIdentityCheck(plant.cpu, l.head(), TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE)
          << k.what;
    }
  }
  TypeList<TypeInterfaceEntry> empty;
  // A list without entries has no header to name the type, so it is refused like a list that
  // starts with something else.
  EXPECT_EQ(read(update(empty)).id, RES_INVALID_VALUE) << "an empty list";
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
}

TEST_F(TypeLists, MoreParametersThanATypeHoldsAreRefused) {
  TypeList<TypeInterfaceEntry> big;
  tvtest::pidList(&big);
  std::vector<std::string> names;
  // 8192 inputs come on top of those the list already has, so the total lies above 8192. The names
  // P0 to P8191 are all different, which rules out a refusal because of a duplicate.
  for (int i = 0; i < 8192; ++i) {
    std::string n = "P" + std::to_string(i);
    TypeInterfaceEntry& e = big.add(TEK_INPUT, n.c_str(), SRV_DT_BOOL);
    (void)e;
  }
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(update(big)).id, RES_TOO_MANY_PARA_TYPES);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
}

}  // namespace

namespace {

// A type's process objects per block, as its creation list gives them, count
// for every block of the type and match the list in the identity check.
TEST_F(TypeLists, ProcessObjectsPerBlockAreKeptFromTheCreationList) {
  TypeList<TypeInterfaceEntry> plain;
  tvtest::pidList(&plain);
  std::strcpy(plain.at(0).name, "PO4");
  plain.at(0).u.header.resNumber = 13;
  // Four per block: with the three blocks made below, the count for the type must be 3 * 4 = 12.
  plain.at(0).u.header.poPerInstance = 4;
  std::uint64_t po = 0;
  ASSERT_EQ(read(typ_Y5BlockTypeCreate(plant.cpu, family, plain.head(), &po, TV_OWN_TRANSACTION)).id, 0u);
  for (const char* name : {"P1", "P2", "P3"}) tvtest::makeBlock(chart, po, name);
  std::uint16_t count = 0;
  ASSERT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, po, &count, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(count, 12u);
  TypeList<TypeInterfaceEntryV8_1> wide;
  tvtest::pidList(&wide);
  std::strcpy(wide.at(0).name, "PO4");
  wide.at(0).u.header.resNumber = 13;
  // Has to repeat the creation value for RES_OK. Raising it to 5 further down is reported as an
  // attribute difference, not as one of the interface.
  wide.at(0).u.header.poPerInstance = 4;
  EXPECT_EQ(read(v81(wide)).id, RES_OK);
  wide.at(0).u.header.poPerInstance = 5;
  EXPECT_EQ(read(v81(wide)).id, RES_TYPE_ATTR_DIFFERS);
  // The type made without process objects counts none.
  ASSERT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, type, &count, TV_OWN_TRANSACTION)).id, 0u);
  // The variable still held 12 from the first query, so 0 proves that the call wrote its answer.
  EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

// The server's update makes the type anew: the blocks follow the new type and
// keep their values, the old type is gone, and the update answers the new id,
// whether the type was given by id or by the list's name, with or without
// blocks.
TEST_F(TypeLists, TheServersUpdateMovesTheBlocksOntoTheNewType) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(b1, "IN1"), "9.25", nullptr, 0, 0, nullptr)).id, 0u);
    tx.commit();
  }
  TypeList<TypeInterfaceEntry> lone;
  tvtest::pidList(&lone);
  // A second type that never gets a block, for the case in which there is nothing to move. Its own
  // name and number keep it apart from the fixture's type.
  std::strcpy(lone.at(0).name, "LONE");
  lone.at(0).u.header.resNumber = 14;
  std::uint64_t loneType = 0;
  ASSERT_EQ(read(typ_Y5BlockTypeCreate(plant.cpu, family, lone.head(), &loneType, TV_OWN_TRANSACTION)).id, 0u);
  struct Case {
    const char* what;
    TypeList<TypeInterfaceEntry>* list;
    // A pointer, because each update replaces the type: the new id is written back at the end of a
    // round and the next case on the same type starts from it.
    std::uint64_t* type;
    bool byId;
    std::vector<std::uint64_t> blocks;
  };
  Case cases[] = {
      {"a type with blocks, named by the list", &list, &type, false, {b1, b2}},
      {"a type with blocks, given by id", &list, &type, true, {b1, b2}},
      {"a type without blocks", &lone, &loneType, false, {}},
  };
  int round = 0;
  for (Case& k : cases) {
    // A new pin name per round, since the first two cases share one list. After round two that
    // list reads IN1, IN2, NEW2, NEW1, as both pins were inserted right behind IN2.
    std::string pin = "NEW" + std::to_string(++round);
    TypeInterfaceEntry& added = k.list->insertAfter("IN2", TEK_INPUT, pin.c_str(), SRV_DT_INT);
    added.u.para.flag176 = 1;
    tvtest::setValue(added, "42");
    std::uint64_t old = *k.type;
    // With 0 the type has to be found by the name in the list. In both cases the variable is
    // overwritten with the id of the new type.
    std::uint64_t id = k.byId ? old : 0;
    intptr_t messages = -1;
    ASSERT_EQ(read(typ_Y5BlockTypeUpdateV6_0(plant.cpu, family, k.list->head(), &id, &messages, TV_OWN_TRANSACTION)).id,
              RES_OK)
        << k.what;
    EXPECT_NE(id, 0u) << k.what;
    EXPECT_NE(id, old) << k.what;
    // kindOf answers 0 for an object that no longer exists.
    EXPECT_EQ(tvtest::kindOf(old), 0u) << k.what << ": the old type is gone";
    EXPECT_EQ(tvtest::kindOf(id), OK_BLOCK_TYPE) << k.what;
    for (std::uint64_t b : k.blocks) {
      std::uint64_t of = 0;
      ASSERT_EQ(read(gl_BlockTypeGet(b, &of, TV_OWN_TRANSACTION)).id, 0u) << k.what;
      // Asked of the block itself, so a block still tied to the old type is noticed even if its
      // pins look right.
      EXPECT_EQ(of, id) << k.what;
      EXPECT_EQ(value(tvtest::paraOf(b, pin.c_str())), "INT#42") << k.what;
    }
    if (!k.blocks.empty()) {
      // Set once before the first round, so in the second case the value has survived two
      // replacements of the type.
      EXPECT_EQ(value(tvtest::paraOf(b1, "IN1")), "REAL#9.25") << k.what << ": values stay";
    }
    // The type is found again by its name and matches the list.
    std::uint16_t count = 0;
    EXPECT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, id, &count, TV_OWN_TRANSACTION)).id, 0u) << k.what;
    // The check gets no id, only the list, so it must find the new type under the old name and see
    // the added pin with its flag and value.
    EXPECT_EQ(read(typ_Y5BlockTypeIdentityCheck(plant.cpu, k.list->head(), TV_OWN_TRANSACTION)).id, RES_OK)
        << k.what;
    *k.type = id;
  }
}


// A parameter type whose record is shorter than its layout is a damaged store:
// the update answers RES_DB_INCONSISTENT where it first meets it (the server's
// look at the type's members, before the update's own walk reads it) and
// leaves the store as it was.
TEST_F(TypeLists, AShortParameterTypeRecordAfterTheListIsADamagedStore) {
  std::vector<std::uint64_t> members;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, type, &members), 0u);
    tx.commit();
  }
  // Fatal, because back() on an empty vector below would be undefined.
  ASSERT_FALSE(members.empty());
  // Behind the last member, so that every name of the list is found before it
  // and only the walk over the members the list leaves out reaches it.
  const std::uint64_t damaged = object(OK_PARA_TYPE, 4);
  {
    tvtest::Tx tx;
    // Inserted after the last member and under the fixture's type, which makes the short record
    // the final one in the member order.
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TYPE_MEMBER, damaged, members.back(), type, 0)).id, 0u);
    tx.commit();
  }
  // Taken after the damage is in place, so the comparison shows that the update neither repairs
  // nor removes the short record.
  const std::string before = quassel_ctl_Dump();
  intptr_t messages = -1;
  tvtest::Word w = read(update(list, &messages));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.function, 0xa006e);
  EXPECT_EQ(w.location, 12);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
}

}  // namespace
}  // namespace type_lists_test
