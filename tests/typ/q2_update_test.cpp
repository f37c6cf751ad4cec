// The Q2 block-type update: a stored Q2 type brought into line with a Q2
// type-interface list (values in C literals), every block of the type
// following it.
#include <cstring>
#include <string>
#include <vector>

#include "pendrick/control.h"
#include "records/block_type.h"
#include "records/para.h"
#include "records/para_type.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/typelists.h"

namespace q2_update_test {
namespace {

using tvtest::read;
using tvtest::TypeList;
using Q2List = TypeList<Q2TypeInterfaceEntry>;

// Each test edits the list the stored type was made from and hands it to update(), so the store
// and the list differ in that one edit. B1 and B2 are blocks of that type: a test can give B1 a
// value of its own and keep B2 on the type's value. The helpers read back through transactions of
// their own.
class Q2Update : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    morrin_ctl_TypeUpdateLogClear();
    plant = tvtest::makePlant();
    tvtest::q2PidList(&list);
    // strcpy below fills only eight bytes of the name, so the rest of the structure is zeroed
    // first and no stack garbage reaches the create call.
    std::memset(&family, 0, sizeof family);
    std::strcpy(family.name, "CONTROL");
    // A fatal failure in SetUp keeps the test body from running, so no test works with a type id
    // of 0.
    ASSERT_EQ(read(typ_Q2BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION)).id, 0u);
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    // Cleared a second time, so that nothing logged while the type and its blocks were made can
    // pass for an entry of the update under test. The refusal test expects a log that is still
    // empty.
    morrin_ctl_TypeUpdateLogClear();
  }
  void TearDown() override {
    // Repeated here because a test that scripts a refusal can stop at a failed ASSERT before its
    // own reset.
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }
  // An update; the message list it hands back is freed unless the caller
  // asks for it.
  tvtest::Word update(Q2List& l, intptr_t* messages = nullptr, TvTransaction t = TV_OWN_TRANSACTION) {
    std::uint64_t id = 0;
    // -1 marks a message pointer the call did not write, 0 one it wrote as "no list". Neither may
    // be freed.
    intptr_t local = -1;
    tvtest::Word w = read(typ_Q2BlockTypeUpdate(plant.cpu, family, l.head(), &id, messages ? messages : &local, t));
    if (!messages && local != -1 && local != 0) srv_MemoryDeallocate(reinterpret_cast<void*>(local));
    if (w.id == RES_OK) {
      // The id starts at 0, so a successful update that forgets to hand back the id fails here. It
      // is compared with the fixture's type, so this helper does not suit updates of another type.
      EXPECT_EQ(id, type) << "the type's id comes back";
    }
    return w;
  }
  // The names of the parameters of a block (LK_CONTENT) or the parameter
  // types of a type (LK_TYPE_MEMBER), in their order.
  std::vector<std::string> names(std::uint64_t owner, std::uint16_t link) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(tmsChildren(tx.h(), link, owner, &ids), 0u);
    std::vector<std::string> out;
    for (std::uint64_t id : ids) {
      const void* r = nullptr;
      // An unreadable child is left out, which makes the result shorter and fails the caller's
      // comparison of names.
      if (read(tms_ObjectRead(tx.h(), id, &r)).id || !r) continue;
      // A block's parameter has no name of its own here: its record leads to the parameter type,
      // whose record is then read into the same pointer. Children of a type are parameter types
      // already.
      std::uint64_t pt = link == LK_CONTENT ? talvex::rec::para::paraTypeId.get(r) : id;
      if (read(tms_ObjectRead(tx.h(), pt, &r)).id || !r) {
        // The placeholder keeps the position of a parameter whose type cannot be read, so a
        // reference left dangling by an update shows up in the compared list.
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
    // Zeroed, so an object without a value reads as an empty string. A value comes back with its
    // data type in front, for instance INT#7.
    char buffer[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), object, buffer, 0, 0)).id, 0u);
    return buffer;
  }
  std::uint64_t paraType(const char* name) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_ParaTypeIdGet(tx.h(), name, type, 0, 0, &id, 0)).id, 0u) << name;
    return id;
  }
  void setPin(std::uint64_t block, const char* pin, const char* text) {
    tvtest::Tx tx;
    // A failed ASSERT leaves only this helper, not the calling test. The value must be committed
    // before update() runs in a transaction of its own.
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(block, pin), text, nullptr, 0, 0, nullptr)).id, 0u);
    tx.commit();
  }
  std::string log() { return morrin_ctl_TypeUpdateLog(); }

  tvtest::Plant plant;
  OutFamily family;
  Q2List list;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0;
};

TEST_F(Q2Update, ANewInputAndANewInitialValueReachEveryBlock) {
  // B1 gets its own 9.25 while B2 stays on the type's 1.5. After the type goes to 2.5, B2 must
  // read 2.5 and B1 still 9.25.
  setPin(b1, "IN1", "9.25");
  // Taken before the update and used after it: reading the new value through the old id shows that
  // a mere value change keeps the parameter type.
  std::uint64_t in1 = paraType("IN1");
  tvtest::setValue(list.insertAfter("IN2", TEK_INPUT, "IN3", SRV_DT_INT), "42");
  tvtest::setValue(list.named("IN1"), "2.5");
  intptr_t messages = -1;
  ASSERT_EQ(update(list, &messages).id, RES_OK);
  // Starting from -1, a 0 here means the update wrote the pointer and had nothing to tell.
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(names(type, LK_TYPE_MEMBER), (std::vector<std::string>{"IN1", "IN2", "IN3", "OUT"}));
  for (std::uint64_t b : {b1, b2}) {
    EXPECT_EQ(names(b, LK_CONTENT), (std::vector<std::string>{"IN1", "IN2", "IN3", "OUT"})) << b;
    EXPECT_EQ(value(tvtest::paraOf(b, "IN3")), "INT#42");
    EXPECT_EQ(value(tvtest::paraOf(b, "IN2")), "INT#7");
  }
  EXPECT_EQ(value(in1), "REAL#2.5") << "the type's initial value";
  EXPECT_EQ(value(tvtest::paraOf(b2, "IN1")), "REAL#2.5") << "a block that held the old value takes the new one";
  EXPECT_EQ(value(tvtest::paraOf(b1, "IN1")), "REAL#9.25") << "a block's own value stays";
  EXPECT_NE(log().find("blocks=2"), std::string::npos) << log();
  EXPECT_NE(log().find("[" + std::to_string(in1) + " value-changed=1 incompatible=0 old=REAL#1.5]"), std::string::npos)
      << log();

  // Once more with the same list: nothing the blocks see changes.
  morrin_ctl_TypeUpdateLogClear();
  ASSERT_EQ(update(list).id, RES_OK);
  EXPECT_EQ(log(), "") << "no instance update";
}

TEST_F(Q2Update, AParameterOfAnotherDataTypeIsMadeAnewAndTheOldOneGoes) {
  std::uint64_t oldIn2 = paraType("IN2");
  // IN2 goes from INT 7 to REAL 0.5. The value is replaced along with the type, and the new
  // parameter type must take the old one's place between IN1 and OUT.
  list.named("IN2").dataType = SRV_DT_REAL;
  tvtest::setValue(list.named("IN2"), "0.5");
  ASSERT_EQ(update(list).id, RES_OK);
  EXPECT_EQ(names(type, LK_TYPE_MEMBER), (std::vector<std::string>{"IN1", "IN2", "OUT"}));
  std::uint64_t newIn2 = paraType("IN2");
  EXPECT_NE(newIn2, oldIn2);
  {
    // The inner scope ends this read transaction before the loop below opens others through
    // names() and value().
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_NE(read(tms_ObjectRead(tx.h(), oldIn2, &r)).id, 0u) << "the old parameter type is deleted";
  }
  for (std::uint64_t b : {b1, b2}) {
    EXPECT_EQ(names(b, LK_CONTENT), (std::vector<std::string>{"IN1", "IN2", "OUT"})) << b;
    EXPECT_EQ(value(tvtest::paraOf(b, "IN2")), "REAL#0.5");
  }
}

TEST_F(Q2Update, InputsWithoutValueAndTheFlagsTheyKeep) {
  // A data type 80 input takes no value and loses flag 171; an output's
  // flags 170 and 171 are always set.
  Q2TypeInterfaceEntry& any = list.insertAfter("IN2", TEK_INPUT, "ANY", 80);
  // Both flags and a value are given on purpose, to show what the update drops: flag 170 survives,
  // flag 171 and the value do not.
  any.u.para.flag170 = 1;
  any.u.para.flag171 = 1;
  tvtest::setValue(any, "1");
  Q2TypeInterfaceEntry& in1 = list.named("IN1");
  in1.u.para.flag170 = 1;
  in1.u.para.flag171 = 1;
  ASSERT_EQ(update(list).id, RES_OK);
  struct Expect {
    const char* name;
    std::uint8_t flag170, flag171;
  };
  // IN2 is the control: its flags are not touched in this test and stay 0, so the ones found on
  // ANY and IN1 come from the list.
  for (const Expect& x : {Expect{"ANY", 1, 0}, Expect{"IN1", 1, 1}, Expect{"IN2", 0, 0}, Expect{"OUT", 1, 1}}) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), paraType(x.name), &r)).id, 0u);
    EXPECT_EQ(talvex::rec::para_type::paraFlag.get(r), x.flag170) << x.name;
    EXPECT_EQ(talvex::rec::para_type::forceFlag.get(r), x.flag171) << x.name;
  }
  EXPECT_EQ(value(paraType("ANY")), "") << "no value";
  for (std::uint64_t b : {b1, b2})
    EXPECT_EQ(names(b, LK_CONTENT), (std::vector<std::string>{"IN1", "IN2", "ANY", "OUT"})) << b;

  // Dropping the flag the blocks see as lost reaches the instance update.
  in1.u.para.flag171 = 0;
  morrin_ctl_TypeUpdateLogClear();
  ASSERT_EQ(update(list).id, RES_OK);
  // Since the first update, flag 171 of IN1 going from 1 to 0 is the one change in the list, so
  // the two blocks in the log are due to it.
  EXPECT_NE(log().find("blocks=2"), std::string::npos) << log();
}

TEST_F(Q2Update, ListsTheQ2UpdateRefusesChangeNothing) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer. Each one spoils a fresh
    // list, so no case inherits the damage of the one before.
    void (*spoil)(Q2List&);
    std::uint32_t code;
  };
  const Case cases[] = {
      {"an in/out entry", [](Q2List& l) { l.insertAfter("IN2", TEK_INOUT, "IO", SRV_DT_INT); }, RES_NOT_SUPPORTED},
      {"an entry of kind 11", [](Q2List& l) { l.add(11, "X"); }, RES_NOT_SUPPORTED},
      {"a version entry", [](Q2List& l) { l.add(TEK_VERSION, "V1.0"); }, RES_INVALID_VALUE},
      {"a kind the update refuses", [](Q2List& l) { l.add(TEK_SAME_PARA, "X"); }, RES_INVALID_VALUE},
      {"resource kind 3", [](Q2List& l) { l.at(0).u.header.resKind = 3; }, RES_INVALID_VALUE},
      {"IN2 before IN1",
       [](Q2List& l) {
         // Only the links are rewired, to 0, 2, 1, 3; the entries stay where they are. IN2 is thus
         // placed first, and IN1 then comes too late for its stored position.
         l.at(0).next = &l.at(2);
         l.at(2).next = &l.at(1);
         l.at(1).next = &l.at(3);
       },
       RES_EXISTS},
      {"an unknown type name", [](Q2List& l) { std::strcpy(l.at(0).name, "NOPE"); }, RES_TYPE_NOT_FOUND},
      {"a structure end without its begin", [](Q2List& l) { l.insertAfter("IN2", TEK_INPUT, "E", 44); },
       RES_INVALID_VALUE},
      {"a data type the update refuses", [](Q2List& l) { l.insertAfter("IN2", TEK_INPUT, "P", 42); }, RES_VALUE_SYNTAX},
      {"a new multi-pin input",
       [](Q2List& l) { l.insertAfter("IN2", TEK_INPUT, "M", SRV_DT_INT).u.para.flag173 = 1; }, RES_MULTI_PIN_PARA_FIXED},
      {"a value out of range", [](Q2List& l) { tvtest::setValue(l.named("IN2"), "99999999"); }, 0x1000D},
      {"a second header", [](Q2List& l) { l.add(TEK_HEADER, "QPID"); }, RES_INVALID_VALUE},
      {"a cyclic chain", [](Q2List& l) { l.at(3).next = &l.at(1); }, RES_INVALID_VALUE},
  };
  // One snapshot serves all the cases, since each must leave the store exactly like this.
  std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    Q2List l;
    tvtest::q2PidList(&l);
    tvtest::setValue(l.named("IN1"), "3.5");  // a change that would reach the store
    k.spoil(l);
    intptr_t messages = -1;
    tvtest::Word w = update(l, &messages);
    EXPECT_EQ(w.id, k.code) << k.what;
    EXPECT_EQ(w.function, 0xa00c9) << k.what;
    // A malformed chain is refused before the walk; messages stays untouched.
    bool malformed = std::strcmp(k.what, "a cyclic chain") == 0 || std::strcmp(k.what, "a second header") == 0;
    // The two malformed cases are picked by their label, so a changed label in the table needs the
    // same change in the strcmp calls.
    EXPECT_EQ(messages, malformed ? -1 : 0) << k.what;
    // Compared inside EXPECT_TRUE, so a failure does not print two complete dumps of the store.
    EXPECT_TRUE(quassel_ctl_Dump() == before) << k.what << ": the store is as it was";
  }
  EXPECT_EQ(log(), "") << "no instance update";
  // The change index of a refused update is gone: the next one runs.
  EXPECT_EQ(update(list).id, RES_OK);
}

TEST_F(Q2Update, InACallersTransactionARefusalLeavesItOpenAndUnchanged) {
  tvtest::Tx tx;
  std::string before = quassel_ctl_Dump();
  list.insertAfter("IN2", TEK_INOUT, "IO", SRV_DT_INT);
  EXPECT_EQ(update(list, nullptr, tx.h()).id, RES_NOT_SUPPORTED);
  std::int32_t mode = 0;
  EXPECT_EQ(read(tms_TransactionModeGet(tx.h(), &mode)).id, 0u) << "the caller's transaction is open";
  // Compared while tx is still open, so the undoing must be the work of the update itself and not
  // of the end of the transaction.
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the header rewritten before the refusal is undone";
}

TEST_F(Q2Update, AFailSafeTypeChangesOnlyWithTheAccessRight) {
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
    // Written straight into the stored record, so the type counts as fail-safe without a change to
    // the list.
    talvex::rec::block_type::flagD.set(r, 1);  // an input carried the fail-safe flag
    tx.commit();
  }
  pendrick_ctl_Script(plant.cpu, "OES_RErav_DoCheckFAccessRight", 1, 0);
  std::string before = quassel_ctl_Dump();
  tvtest::setValue(list.named("IN1"), "2.5");
  EXPECT_EQ(update(list).id, RES_ACCESS_DENIED);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "the store is as it was";
  pendrick_ctl_Reset();
  // The same list now passes, which shows that the refusal came from the access right and not from
  // the list's content.
  EXPECT_EQ(update(list).id, RES_OK) << "without a refusing listener";
}

TEST_F(Q2Update, AStructureMembersNewValueReachesTheBlocksUpdate) {
  // A type with a structured input S { A INT, B REAL }.
  Q2List withStruct;
  tvtest::q2PidList(&withStruct);
  // Another name than the fixture's type, because creating a type under a stored name is refused.
  std::strcpy(withStruct.at(0).name, "QPIDS");
  withStruct.insertAfter("IN2", TEK_INPUT, "S", SRV_DT_STRUCT);
  tvtest::setValue(withStruct.insertAfter("S", TEK_INPUT, "A", SRV_DT_INT), "1");
  tvtest::setValue(withStruct.insertAfter("A", TEK_INPUT, "B", SRV_DT_REAL), "2.0");
  // The nameless entry of data type 44 closes S. Without it, OUT would be read as a further
  // member.
  withStruct.insertAfter("B", TEK_INPUT, "", 44);
  std::uint64_t qpids = 0;
  ASSERT_EQ(read(typ_Q2BlockTypeCreate(plant.cpu, family, withStruct.head(), &qpids, TV_OWN_TRANSACTION)).id, 0u);
  tvtest::makeBlock(chart, qpids, "B3");
  // Finds A in two steps, since members hang below the structure's own type: S is looked up in the
  // block type, then A under the structTypeId of S.
  auto memberA = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint64_t sType = 0, a = 0;
    EXPECT_EQ(read(srv_ParaTypeIdGet(tx.h(), "S", qpids, 0, 0, &sType, 0)).id, 0u);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), sType, &r)).id, 0u);
    EXPECT_EQ(read(srv_ParaTypeIdGet(tx.h(), "A", talvex::rec::para_type::structTypeId.get(r), 0, 0, &a, 0)).id, 0u);
    return a;
  };
  std::uint64_t a = memberA();
  EXPECT_EQ(value(a), "INT#1");
  tvtest::setValue(withStruct.named("A"), "5");
  std::uint64_t id = 0;
  intptr_t messages = -1;
  // Called directly, because update() expects the fixture's type id and this call answers with
  // that of QPIDS.
  ASSERT_EQ(read(typ_Q2BlockTypeUpdate(plant.cpu, family, withStruct.head(), &id, &messages, TV_OWN_TRANSACTION)).id,
            RES_OK);
  if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  EXPECT_EQ(memberA(), a) << "the structure is kept";
  EXPECT_EQ(value(a), "INT#5");
  EXPECT_NE(log().find("[" + std::to_string(a) + " value-changed=1 incompatible=0 old=INT#1]"), std::string::npos)
      << log();

  // Other members: the structure is made anew.
  morrin_ctl_TypeUpdateLogClear();
  // B turns from REAL into INT, so the members no longer match the stored structure. A is made
  // anew with it and gets another id, although its own entry is unchanged and still gives 5.
  withStruct.named("B").dataType = SRV_DT_INT;
  tvtest::setValue(withStruct.named("B"), "3");
  ASSERT_EQ(read(typ_Q2BlockTypeUpdate(plant.cpu, family, withStruct.head(), &id, &messages, TV_OWN_TRANSACTION)).id,
            RES_OK);
  if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  std::uint64_t a2 = memberA();
  EXPECT_NE(a2, a);
  EXPECT_EQ(value(a2), "INT#5");
  EXPECT_NE(log().find("interface=1"), std::string::npos) << log();
}

}  // namespace
}  // namespace q2_update_test
