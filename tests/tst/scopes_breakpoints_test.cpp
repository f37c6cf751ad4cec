// Recorder scopes and breakpoints of a Y5 CPU: definitions, names and
// numbers, walks, channels, triggers with their operands, settings kept bit
// for bit, deletion with its undo, and breakpoints on blocks in tasks.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/tst_scopes.h>

#include "records/block.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/items.h"
#include "support/tasks.h"

namespace scopes_breakpoints_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Copies the bit pattern instead of converting a number, which makes it possible to write NaNs
// with a chosen payload and subnormals exactly.
float fromBits(std::uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// A member of a packed record, read by value (a reference to it could be
// misaligned).
template <typename T>
T value(T v) {
  return v;
}
// Takes an address, so the field is never loaded as a float. On some processors such a load turns
// a signalling NaN into a quiet one, and a NaN compares unequal even to itself.
std::uint32_t bitsOf(const void* field) {
  std::uint32_t b = 0;
  std::memcpy(&b, field, sizeof b);
  return b;
}

// Adds to the item plant the ids the tests use most: the program, the CYCLE task and two
// parameters of b1.
class TestObjects : public tvtest::ItemPlant {
 protected:
  void SetUp() override {
    ItemPlant::SetUp();
    program = tvtest::programOfCpu(plant.cpu);
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    sp = tvtest::paraOf(b1, "SP");
    pv = tvtest::paraOf(b1, "PV");
  }
  // The number goes in as the wanted one and comes back as the one given. A failure is recorded
  // but does not stop the test, because ASSERT cannot be used in a function that returns a value.
  std::uint64_t define(const char* name, std::uint16_t wanted = 0, std::uint16_t* got = nullptr) {
    std::uint64_t scope = 0;
    std::uint16_t number = wanted;
    tvtest::Word w = read(tst_ScopeDefine(plant.cpu, name, &scope, &number, kOwn));
    EXPECT_EQ(w.id, 0u) << name;
    if (got) *got = number;
    return scope;
  }
  std::uint16_t scopeCount() {
    // Starts at a value no test expects, so a call that leaves the output alone is noticed.
    std::uint16_t n = 0xFFFF;
    EXPECT_EQ(read(tst_ScopeCountGet(plant.cpu, &n, kOwn)).id, 0u);
    return n;
  }
  std::string nameOf(std::uint64_t scope) {
    char name[64];
    // The buffer holds no zero byte at first, so a terminator found within the first 50 bytes must
    // come from the call. Fifty bytes are the longest name of 49 characters and its end.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(read(tst_ScopeNameGet(scope, name, kOwn)).id, 0u);
    EXPECT_NE(std::memchr(name, 0, 50), nullptr);
    return name;
  }
  // The owner flag byte of a block (1: the test interface refuses its
  // parameters).
  void flagBlock(std::uint64_t block, std::uint8_t flag) {
    // Writes the flag straight into the block's record. The commit is needed because the calls
    // under test run in transactions of their own and have to see the new value.
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), block, &r)).id, 0u);
    talvex::rec::block::marker.set(r, flag);
    tx.commit();
  }
  // Fills the fields with values that a careless copy would alter: too wide for a byte, negative,
  // or floats that arithmetic or a conversion could change. The memset gives any padding a fixed
  // content.
  static OutChannel channelOn(std::uint64_t variable) {
    OutChannel ch;
    std::memset(&ch, 0, sizeof ch);
    ch.variable = variable;
    ch.byte1 = 0x1F1;  // only the low byte is kept
    ch.real1 = fromBits(0x7FA00001u);  // a signalling NaN with a payload
    // Compares equal to plain zero as a float, so the test checks its bits, 0x80000000, to see the
    // sign.
    ch.real2 = -0.0f;
    ch.byte2 = 2;
    ch.real3 = fromBits(0x00000001u);  // the smallest subnormal
    ch.real4 = 1.5f;
    ch.byte3 = 3;
    ch.long1 = -123456;
    ch.word1 = 0xBEEF;
    return ch;
  }
  std::uint64_t program = 0, cycle = 0, sp = 0, pv = 0;
};

// ---- Scopes: names, numbers, walks -----------------------------------------------

TEST_F(TestObjects, ScopeNamesAreUniquePerCpuAndRenamesKeepTheNumber) {
  std::uint16_t n1 = 0;
  const std::uint64_t rec1 = define("REC1", 0, &n1);
  EXPECT_EQ(tvtest::kindOf(rec1), OK_SCOPE);
  // The wanted number was 0, which leaves the choice to the call, and the number chosen is not 0.
  EXPECT_NE(n1, 0);
  EXPECT_EQ(nameOf(rec1), "REC1");

  // The same name again: refused, nothing made.
  const std::string before = quassel_ctl_Dump();
  // Starts at 77 so that the 0 expected after the refusal shows that the output was cleared.
  std::uint64_t scope = 77;
  std::uint16_t number = 0;
  tvtest::Word w = read(tst_ScopeDefine(plant.cpu, "REC1", &scope, &number, kOwn));
  EXPECT_EQ(w.id, 0x10020u);
  EXPECT_EQ(w.location, 8);
  EXPECT_EQ(scope, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A wanted number in use gives another one.
  std::uint16_t n2 = n1;
  const std::uint64_t rec2 = define("REC2", n1, &n2);
  EXPECT_NE(n2, n1);
  EXPECT_EQ(nameOf(rec2), "REC2");

  // Its own name again: success, nothing changes (not even a stamp).
  const std::string kept = quassel_ctl_Dump();
  w = read(tst_ScopeRename(rec1, "REC1", kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), kept);
  // Another scope's name: refused and undone.
  w = read(tst_ScopeRename(rec1, "REC2", kOwn));
  EXPECT_EQ(w.id, 0x10020u);
  EXPECT_EQ(w.location, 20);
  EXPECT_EQ(quassel_ctl_Dump(), kept);
  // A new name: taken, the number stays, the old name is free again.
  w = read(tst_ScopeRename(rec1, "RENAMED", kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(nameOf(rec1), "RENAMED");
  OutScopeData data;
  std::uint16_t stored = 0;
  // The number is read from the stored scope again, so it is the kept value and not the one
  // remembered from the definition.
  EXPECT_EQ(read(tst_ScopeDataGet(rec1, &data, &stored, kOwn)).id, 0u);
  EXPECT_EQ(stored, n1);
  // Succeeds only if the rename released the name, which the helper checks.
  define("REC1");
  // RENAMED, REC2 and the new REC1. The refused definition added none.
  EXPECT_EQ(scopeCount(), 3);
}

TEST_F(TestObjects, ScopeNamesOfFortyNineCharactersFitLongerOnesAreRefused) {
  // With its terminator this name fills 50 bytes exactly; one more character would no longer fit.
  const std::string longest(49, 'A');
  const std::uint64_t s = define(longest.c_str());
  EXPECT_EQ(nameOf(s), longest);
  // The caller's buffer is not padded: the bytes after its end stay.
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  // Copies five letters and the terminator, so index 6 is the first byte past the end of the name.
  std::memcpy(buffer, "SHORT", 6);
  define(buffer);
  EXPECT_EQ(buffer[6], '#');
  // Lies inside the 50 bytes a full name may take, so padding the name in the caller's buffer
  // would overwrite it.
  EXPECT_EQ(buffer[48], '#');

  const std::string tooLong(50, 'B');
  std::uint64_t scope = 0;
  std::uint16_t number = 0;
  tvtest::Word w = read(tst_ScopeDefine(plant.cpu, tooLong.c_str(), &scope, &number, kOwn));
  EXPECT_EQ(w.id, 0x1008Du);
  EXPECT_EQ(w.location, 7);
  w = read(tst_ScopeRename(s, tooLong.c_str(), kOwn));
  EXPECT_EQ(w.id, 0x1008Du);
  EXPECT_EQ(w.location, 17);
  // The refused rename left the old name whole; it was not replaced by a shortened one.
  EXPECT_EQ(nameOf(s), longest);
}

TEST_F(TestObjects, ScopesAreWalkedToTheirEnd) {
  std::uint64_t scope = 5;
  // With no scope at all the first call already reports the end and clears the output, which
  // started at 5.
  tvtest::Word w = read(tst_ScopesGet(MODE_FIRST, plant.cpu, &scope, kOwn));
  EXPECT_EQ(w.id, RES_NO_SCOPE);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(scope, 0u);

  const std::uint64_t a = define("A");
  // A single scope is first and last at once, so the code for the last one comes together with a
  // valid id. A caller must use the id before it stops.
  w = read(tst_ScopesGet(MODE_FIRST, plant.cpu, &scope, kOwn));
  EXPECT_EQ(w.id, RES_LAST_SCOPE);
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(scope, a);
  w = read(tst_ScopesGet(MODE_NEXT, plant.cpu, &scope, kOwn));
  EXPECT_EQ(w.id, RES_NO_SCOPE);

  const std::uint64_t b = define("B");
  std::vector<std::uint64_t> seen;
  std::vector<std::uint32_t> codes;
  // Walks a and b: the codes are 0 with a, RES_LAST_SCOPE with b and then RES_NO_SCOPE without a
  // scope. The code is stored before the break, so the closing one is compared too.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    w = read(tst_ScopesGet(mode, plant.cpu, &scope, kOwn));
    codes.push_back(w.id);
    if (w.id == RES_NO_SCOPE) break;
    seen.push_back(scope);
    // Ends the test if the walk fails to stop; two scopes are expected.
    ASSERT_LT(seen.size(), 4u);
  }
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{a, b}));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, RES_LAST_SCOPE, RES_NO_SCOPE}));
  EXPECT_EQ(scopeCount(), 2);

  // Refusals: another object, a walk of another CPU's scopes.
  w = read(tst_ScopesGet(MODE_FIRST, chart, &scope, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  std::uint16_t count = 9;
  w = read(tst_ScopeCountGet(chart, &count, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(count, 0);
  const tvtest::Plant other = tvtest::makePlant(CF_Y5);
  // No walk was started on this new CPU, so there is none to continue. The one made on the first
  // CPU does not carry over.
  w = read(tst_ScopesGet(MODE_NEXT, other.cpu, &scope, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
}

// ---- Settings kept as they were handed over ---------------------------------------

TEST_F(TestObjects, WindowDataViewAndParaSettingsReadBackUnchanged) {
  const std::uint64_t s = define("S");
  // The last value is too wide for its byte: 0x1AB is kept as 0xAB. The largest positive value and
  // the negative ones have to come back whole.
  OutScopeWindow win{1, -2, 3, 0x7FFFFFFF, -5, 6, 0x1AB};
  ASSERT_EQ(read(tst_ScopeWindowSet(plant.cpu, &win, kOwn)).id, 0u);
  OutScopeWindow winBack;
  ASSERT_EQ(read(tst_ScopeWindowGet(plant.cpu, &winBack, kOwn)).id, 0u);
  EXPECT_EQ(winBack.value4, 0x7FFFFFFF);
  EXPECT_EQ(winBack.value5, -5);
  EXPECT_EQ(winBack.byteValue, 0xAB);

  // The two byte fields are cut, 0x102 to 0x02 and 0x3FE to 0xFE, while the word keeps all of its
  // 16 bits.
  OutScopeData data{0x102, 0xFFFF, 7, -9, 0x3FE};
  ASSERT_EQ(read(tst_ScopeDataSet(s, &data, kOwn)).id, 0u);
  OutScopeData dataBack;
  std::uint16_t number = 0;
  ASSERT_EQ(read(tst_ScopeDataGet(s, &dataBack, &number, kOwn)).id, 0u);
  EXPECT_EQ(dataBack.byte1, 0x02);
  EXPECT_EQ(dataBack.word1, 0xFFFF);
  EXPECT_EQ(dataBack.long1, -9);
  EXPECT_EQ(dataBack.byte2, 0xFE);

  OutScopeView view{1, 2, 0xABCD};
  ASSERT_EQ(read(tst_ScopeViewSet(s, &view, kOwn)).id, 0u);
  OutScopeView viewBack;
  ASSERT_EQ(read(tst_ScopeViewGet(s, &viewBack, kOwn)).id, 0u);
  EXPECT_EQ(viewBack.word3, 0xABCD);

  // Task mode 1 ties the scope to the task in the last field. The same record is changed and set
  // again below.
  OutScopePara para{5, 6, -7, 1, cycle};
  OutTrigger trigger;
  std::memset(&trigger, 0, sizeof trigger);
  trigger.kind = 1;
  trigger.value = fromBits(0xFFC00123u);  // a quiet NaN with a payload
  ASSERT_EQ(read(tst_ScopeParaSet(s, &para, &trigger, kOwn)).id, 0u);
  OutScopePara paraBack;
  OutTrigger triggerBack;
  tvtest::Word w = read(tst_ScopeParaGet(s, &paraBack, &triggerBack, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(paraBack.long1, -7);
  EXPECT_EQ(paraBack.taskMode, 1);
  EXPECT_EQ(value(paraBack.task), cycle);
  // Read as bits at the field's offset, because the value is a NaN and an ordinary comparison
  // would fail even for a perfect copy.
  EXPECT_EQ(bitsOf(reinterpret_cast<const char*>(&triggerBack) + offsetof(OutTrigger, value)), 0xFFC00123u);

  // The task deleted: reported as mode 3 without a task.
  const std::uint64_t timed = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
  para.task = timed;
  // The tie has to be stored before the task is deleted, since the test is about a scope whose
  // task goes away later.
  ASSERT_EQ(read(tst_ScopeParaSet(s, &para, &trigger, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_AsTaskDelete(timed, kOwn)).id, 0u);
  // The read still succeeds. A caller learns of the lost task from the mode, not from an error.
  ASSERT_EQ(read(tst_ScopeParaGet(s, &paraBack, &triggerBack, kOwn)).id, 0u);
  EXPECT_EQ(paraBack.taskMode, 3);
  EXPECT_EQ(value(paraBack.task), 0u);

  // A task mode that ties the scope to something else than a task.
  para.task = b1;
  // para still asks for mode 1, as the getter wrote to paraBack, so the object is checked and the
  // block is refused as a task.
  w = read(tst_ScopeParaSet(s, &para, &trigger, kOwn));
  EXPECT_EQ(w.id, RES_NOT_TASK_ANCHOR);
  EXPECT_EQ(w.location, 7);
}

// ---- Channels --------------------------------------------------------------------

TEST_F(TestObjects, ChannelsKeepTheirSettingsBitForBitAndAreFoundByNumber) {
  const std::uint64_t s = define("S");
  const OutChannel in = channelOn(sp);
  tvtest::Word w = read(tst_ScopeChannelDefine(s, 4, &in, kOwn));
  EXPECT_EQ(w.id, 0u);
  OutChannel out;
  w = read(tst_ScopeChannelGet(s, 4, &out, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(out.variable, sp);
  // The low byte of 0x1F1.
  EXPECT_EQ(out.byte1, 0xF1);
  const auto* o = reinterpret_cast<const char*>(&out);
  EXPECT_EQ(bitsOf(o + offsetof(OutChannel, real1)), 0x7FA00001u);
  EXPECT_EQ(bitsOf(o + offsetof(OutChannel, real2)), 0x80000000u);
  EXPECT_EQ(bitsOf(o + offsetof(OutChannel, real3)), 0x00000001u);
  EXPECT_EQ(out.real4, 1.5f);
  EXPECT_EQ(out.long1, -123456);
  EXPECT_EQ(out.word1, 0xBEEF);

  // The number in use again.
  w = read(tst_ScopeChannelDefine(s, 4, &in, kOwn));
  EXPECT_EQ(w.id, 0x10002u);
  EXPECT_EQ(w.location, 16);
  // A second channel on a global variable; the count follows.
  OutChannel onGlobal = channelOn(tvtest::makeGlobalVar(program, "G1", SRV_DT_INT));
  // Channel numbers need not follow one another: 9 is taken while just 4 is in use.
  ASSERT_EQ(read(tst_ScopeChannelDefine(s, 9, &onGlobal, kOwn)).id, 0u);
  std::uint16_t count = 0;
  ASSERT_EQ(read(tst_ScopeChannelCountGet(s, &count, kOwn)).id, 0u);
  EXPECT_EQ(count, 2);

  // Set moves the channel to another variable.
  OutChannel moved = channelOn(pv);
  moved.long1 = 42;
  ASSERT_EQ(read(tst_ScopeChannelSet(s, 4, &moved, kOwn)).id, 0u);
  ASSERT_EQ(read(tst_ScopeChannelGet(s, 4, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.variable, pv);
  EXPECT_EQ(out.long1, 42);
  {
    tvtest::Tx tx(TM_READ);
    // Shows that the link from the first variable is gone, so the channel was moved and did not
    // end up on both variables.
    EXPECT_EQ(read(tms_PcLinkChildCheck(tx.h(), LK_SCOPE_CHANNEL, sp)).id, TMS_LINK_NONE);
  }

  // An unknown number in get, set and delete.
  struct Unknown {
    const char* what;
    std::function<std::uint64_t()> call;
    std::uint16_t location;
  } unknown[] = {
      {"get", [&] { return tst_ScopeChannelGet(s, 5, &out, kOwn); }, 6},
      {"set", [&] { return tst_ScopeChannelSet(s, 5, &moved, kOwn); }, 20},
      {"delete", [&] { return tst_ScopeChannelDelete(s, 5, kOwn); }, 11},
  };
  for (const Unknown& u : unknown) {
    SCOPED_TRACE(u.what);
    w = read(u.call());
    EXPECT_EQ(w.id, 0x10001u);
    EXPECT_EQ(w.location, u.location);
  }
  ASSERT_EQ(read(tst_ScopeChannelDelete(s, 4, kOwn)).id, 0u);
  ASSERT_EQ(read(tst_ScopeChannelCountGet(s, &count, kOwn)).id, 0u);
  // Channel 4 is gone and channel 9 stays.
  EXPECT_EQ(count, 1);
}

// A block whose flag byte is 1 lends none of its parameters to the test
// interface, not even an element of a structured parameter; a nested chart
// body's flag does the same for its parameters.
TEST_F(TestObjects, VariablesOfARefusingOwnerAreNotAvailable) {
  const std::uint64_t s = define("S");
  // An element sits below the pin, not directly below the block, so its owner has to be found
  // through the pin.
  const std::uint64_t element = tvtest::rawPara(sp, tvtest::paraTypeOf(type, "SP"));
  flagBlock(b1, 1);
  for (std::uint64_t variable : {sp, element}) {
    SCOPED_TRACE(variable == sp ? "pin" : "element of a pin");
    const OutChannel in = channelOn(variable);
    tvtest::Word w = read(tst_ScopeChannelDefine(s, 1, &in, kOwn));
    // The refusal has a code for each use: this one for a channel, 0x1004B for a trigger's first
    // operand and 0x1004C for its second.
    EXPECT_EQ(w.id, 0x1004Du);
    EXPECT_EQ(w.location, 12);
    OutTrigger trigger;
    std::memset(&trigger, 0, sizeof trigger);
    trigger.kind = 4;
    trigger.operand1 = variable;
    OutScopePara para{};
    w = read(tst_ScopeParaSet(s, &para, &trigger, kOwn));
    EXPECT_EQ(w.id, 0x1004Bu);
    EXPECT_EQ(w.location, 13);
    // Gives the first operand a parameter of b2, whose flag is not set, so that the refusal can
    // only come from the second one.
    trigger.operand1 = tvtest::paraOf(b2, "SP");
    trigger.hasOperand2 = 1;
    trigger.operand2 = variable;
    w = read(tst_ScopeParaSet(s, &para, &trigger, kOwn));
    EXPECT_EQ(w.id, 0x1004Cu);
    EXPECT_EQ(w.location, 19);
  }
  std::uint16_t count = 9;
  ASSERT_EQ(read(tst_ScopeChannelCountGet(s, &count, kOwn)).id, 0u);
  // The refused definitions left no channel behind, which also keeps number 1 free for the
  // definition below.
  EXPECT_EQ(count, 0);
  // Any other flag value lets the scope use it.
  flagBlock(b1, 2);
  const OutChannel in = channelOn(element);
  EXPECT_EQ(read(tst_ScopeChannelDefine(s, 1, &in, kOwn)).id, 0u);
  // Not a variable at all.
  const OutChannel onBlock = channelOn(b2);
  tvtest::Word w = read(tst_ScopeChannelDefine(s, 2, &onBlock, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 3);
}

// ---- Triggers --------------------------------------------------------------------

TEST_F(TestObjects, ScopeTriggersReplaceTheirOperands) {
  const std::uint64_t s = define("S");
  OutScopePara para{};
  // Sets the trigger through the scope's settings. para stays all zero, so no task is tied and the
  // outcome depends on the trigger alone.
  auto set = [&](std::int32_t kind, std::uint64_t op1, std::int32_t has2, std::uint64_t op2) {
    OutTrigger t;
    std::memset(&t, 0, sizeof t);
    t.kind = kind;
    t.operand1 = op1;
    t.hasOperand2 = has2;
    t.operand2 = op2;
    t.condition = 2;
    return read(tst_ScopeParaSet(s, &para, &t, kOwn));
  };
  auto get = [&]() {
    OutScopePara p;
    OutTrigger t;
    EXPECT_EQ(read(tst_ScopeParaGet(s, &p, &t, kOwn)).id, 0u);
    return t;
  };
  // Operands hang on their variable by the same link kind as channels. This test defines no
  // channel, so the count is that of the operands.
  auto operandsOn = [&](std::uint64_t variable) {
    tvtest::Tx tx(TM_READ);
    std::uint32_t count = 0;
    EXPECT_EQ(read(tms_PcLinkCount(tx.h(), LK_SCOPE_CHANNEL, variable, &count)).id, 0u);
    return count;
  };

  EXPECT_EQ(set(4, sp, 1, pv).id, 0u);
  OutTrigger t = get();
  EXPECT_EQ(t.kind, 4);
  EXPECT_EQ(value(t.operand1), sp);
  EXPECT_EQ(t.hasOperand2, 1);
  EXPECT_EQ(value(t.operand2), pv);
  EXPECT_EQ(operandsOn(sp), 1u);
  EXPECT_EQ(operandsOn(pv), 1u);

  // One variable twice: refused, the old operands stay.
  tvtest::Word w = set(4, sp, 1, sp);
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 22);
  // The second operand is still pv, so the refused call had not removed the old pair by the time
  // it ended.
  EXPECT_EQ(value(get().operand2), pv);

  // Without a second operand only the first is made.
  EXPECT_EQ(set(4, pv, 0, sp).id, 0u);
  t = get();
  EXPECT_EQ(value(t.operand1), pv);
  EXPECT_EQ(value(t.operand2), 0u);
  EXPECT_EQ(operandsOn(sp), 0u);

  // Kind 1 deletes both.
  EXPECT_EQ(set(4, sp, 1, pv).id, 0u);
  EXPECT_EQ(set(1, 0, 0, 0).id, 0u);
  t = get();
  EXPECT_EQ(t.kind, 1);
  EXPECT_EQ(value(t.operand1), 0u);
  // The trigger no longer names an operand, and the links on both variables are gone too, so
  // nothing is left hanging on them.
  EXPECT_EQ(operandsOn(sp) + operandsOn(pv), 0u);

  w = set(7, sp, 0, 0);
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 23);
  // A known kind with a block as operand fails on the object, and at an earlier location than the
  // unknown kind above.
  w = set(4, b1, 0, 0);
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 10);
}

// ---- Deletion and the active scope -----------------------------------------------

TEST_F(TestObjects, DeletingAScopeTakesItsChannelsAndOperandsAndAnAbortBringsThemBack) {
  const std::uint64_t s = define("S");
  // The channel goes on sp and the operand on pv, so that the removal of one and of the other can
  // be checked apart.
  const OutChannel in = channelOn(sp);
  ASSERT_EQ(read(tst_ScopeChannelDefine(s, 1, &in, kOwn)).id, 0u);
  OutScopePara para{};
  OutTrigger trigger;
  std::memset(&trigger, 0, sizeof trigger);
  trigger.kind = 4;
  trigger.operand1 = pv;
  ASSERT_EQ(read(tst_ScopeParaSet(s, &para, &trigger, kOwn)).id, 0u);
  ASSERT_EQ(read(tst_ActiveScopeSet(plant.cpu, s, kOwn)).id, 0u);
  std::uint64_t active = 0;
  ASSERT_EQ(read(tst_ActiveScopeGet(plant.cpu, &active, kOwn)).id, 0u);
  EXPECT_EQ(active, s);

  const std::string before = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tst_ScopeDelete(s, tx.h())).id, 0u);
    // Within the open transaction the scope already reads as gone; the abort then has to bring it
    // back.
    EXPECT_EQ(tvtest::kindOf(s), OK_NONE);
    tx.abort();
  }
  // Equal dumps cover the channel, the operand and the scope's place as the active one in one
  // comparison.
  EXPECT_EQ(quassel_ctl_Dump(), before);
  OutChannel out;
  EXPECT_EQ(read(tst_ScopeChannelGet(s, 1, &out, kOwn)).id, 0u);

  tvtest::Word w = read(tst_ScopeDelete(s, kOwn));
  EXPECT_EQ(w.id, 0u);
  {
    tvtest::Tx tx(TM_READ);
    // Starts at 9 so that the zeros below are known to be written by the calls.
    std::uint32_t count = 9;
    EXPECT_EQ(read(tms_PcLinkCount(tx.h(), LK_SCOPE_CHANNEL, sp, &count)).id, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(read(tms_PcLinkCount(tx.h(), LK_SCOPE_CHANNEL, pv, &count)).id, 0u);
    EXPECT_EQ(count, 0u);
  }
  EXPECT_EQ(scopeCount(), 0);
  // The program still names it; the reader reports no active scope.
  active = 7;
  // The deleted scope is reported as 0 without an error, so callers need not clear the active
  // scope before they delete it.
  w = read(tst_ActiveScopeGet(plant.cpu, &active, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(active, 0u);
  // Deleted, it keeps its kind: the server finds nothing to stamp.
  w = read(tst_ScopeDelete(s, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 3);
}

// ---- Breakpoints -----------------------------------------------------------------

TEST_F(TestObjects, BreakPointsAreOnePerBlockAndTask) {
  // The block has to run in the task first; without that the definition is refused, as shown for
  // b2 below.
  tvtest::runBlock(cycle, b1);
  const std::uint64_t other = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
  std::uint64_t bp = 0;
  tvtest::Word w = read(tst_BreakPointDefine(b1, cycle, &bp, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(tvtest::kindOf(bp), OK_BREAKPOINT);

  std::uint64_t again = 0;
  w = read(tst_BreakPointDefine(b1, cycle, &again, kOwn));
  EXPECT_EQ(w.id, 0x10002u);
  EXPECT_EQ(w.location, 20);
  // The refusal still hands back the existing breakpoint, so a caller can go on with it without a
  // search.
  EXPECT_EQ(again, bp);

  // A block that does not run in the task.
  w = read(tst_BreakPointDefine(b1, other, &again, kOwn));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 10);
  w = read(tst_BreakPointDefine(b2, cycle, &again, kOwn));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 10);

  std::uint64_t block = 0, task = 0;
  w = read(tst_BreakPointBlockGet(bp, &block, &task, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(block, b1);
  EXPECT_EQ(task, cycle);
  std::uint64_t found = 0;
  EXPECT_EQ(read(tst_BlockBreakPointGet(b1, cycle, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, bp);

  ASSERT_EQ(read(tst_BreakPointCallbackIdSet(bp, 0x1234, kOwn)).id, 0u);
  // Just the low byte is kept, so 0x105 reads back as 5. The callback id set above keeps its 16
  // bits.
  ASSERT_EQ(read(tst_BreakPointStateSet(bp, 0x105, kOwn)).id, 0u);
  std::uint16_t callback = 0;
  std::int32_t state = 0;
  EXPECT_EQ(read(tst_BreakPointCallbackIdGet(bp, &callback, kOwn)).id, 0u);
  EXPECT_EQ(callback, 0x1234);
  EXPECT_EQ(read(tst_BreakPointStateGet(bp, &state, kOwn)).id, 0u);
  EXPECT_EQ(state, 5);
  // Finds the breakpoint by its callback id within the CPU, without the block or the task.
  EXPECT_EQ(read(tst_BreakPointGet(plant.cpu, 0x1234, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, bp);
  w = read(tst_BreakPointGet(plant.cpu, 0x4321, &found, kOwn));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 21);

  ASSERT_EQ(read(tst_BreakPointDelete(bp, kOwn)).id, 0u);
  // The block still runs in the task, so the error now means that there is no breakpoint for the
  // pair.
  w = read(tst_BlockBreakPointGet(b1, cycle, &found, kOwn));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 10);
  std::uint16_t count = 9;
  EXPECT_EQ(read(tst_BreakPointCountGet(plant.cpu, &count, kOwn)).id, 0u);
  EXPECT_EQ(count, 0);
}

// A block or a task that was deleted is told apart from an object of
// another kind: the kind check passes and the read says which one is gone.
TEST_F(TestObjects, BreakPointOfADeletedBlockOrTask) {
  tvtest::runBlock(cycle, b1);
  const std::uint64_t timed = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
  {
    tvtest::Tx tx;
    // Deletes through the server, so the test needs a transaction of its own and has to commit it
    // before the readers can see the block as gone.
    ASSERT_EQ(rms_ErrorIdGet(srv_BlockDelete(tx.h(), b2)), 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gl_AsTaskDelete(timed, kOwn)).id, 0u);
  std::uint64_t found = 7;
  tvtest::Word w = read(tst_BlockBreakPointGet(b2, cycle, &found, kOwn));
  EXPECT_EQ(w.id, 0x10047u);
  EXPECT_EQ(w.location, 4);
  // Here the block is alive and the task is not. Code and location both differ from those of the
  // deleted block.
  w = read(tst_BlockBreakPointGet(b1, timed, &found, kOwn));
  EXPECT_EQ(w.id, 0x1004Fu);
  EXPECT_EQ(w.location, 6);
  EXPECT_EQ(found, 0u);
  // An id that never named an object is no block.
  w = read(tst_BlockBreakPointGet(quassel_ctl_NextId() + 10, cycle, &found, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 2);
}

TEST_F(TestObjects, BreakPointsAreWalkedWithASelection) {
  // Three blocks in the task with states: active+enabled, disabled, stopped.
  const std::uint64_t b3 = tvtest::makeBlock(chart, type, "B3");
  std::vector<std::uint64_t> points;
  // The values are bit sets: 3 is 1 | 2, and the last one is 6. The second point has no bit set,
  // which makes it the one that is disabled.
  const std::int32_t states[] = {3, 0, 4 | 2};
  int i = 0;
  for (std::uint64_t block : {b1, b2, b3}) {
    tvtest::runBlock(cycle, block);
    std::uint64_t bp = 0;
    ASSERT_EQ(read(tst_BreakPointDefine(block, cycle, &bp, kOwn)).id, 0u);
    ASSERT_EQ(read(tst_BreakPointStateSet(bp, states[i++], kOwn)).id, 0u);
    points.push_back(bp);
  }
  // Collects the breakpoints that a filter lets through, in walk order, until RES_NO_BREAKPOINT.
  // Leaving the loop after more than five keeps a faulty walk from running on.
  auto walk = [&](std::int32_t filter) {
    std::vector<std::uint64_t> seen;
    std::uint32_t last = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t bp = 0;
      tvtest::Word w = read(tst_BreakPointsGet(mode, filter, plant.cpu, &bp, kOwn));
      if (w.id == RES_NO_BREAKPOINT) break;
      EXPECT_TRUE(w.id == 0 || w.id == RES_LAST_BREAKPOINT) << w.id;
      last = w.id;
      seen.push_back(bp);
      if (seen.size() > 5) break;
    }
    // Only the unfiltered walk is held to give the code for the last breakpoint along with its
    // final point.
    if (filter == 0) {
      EXPECT_EQ(last, RES_LAST_BREAKPOINT);
    }
    return seen;
  };
  EXPECT_EQ(walk(0), points);
  // Filter 1 takes points with bit 1 set, which is the first alone, as its state is 3.
  EXPECT_EQ(walk(1), (std::vector<std::uint64_t>{points[0]}));
  // Filter 2 takes points with bit 2 set. States 3 and 6 both have it.
  EXPECT_EQ(walk(2), (std::vector<std::uint64_t>{points[0], points[2]}));
  // Filter 3 is the reverse of filter 2: the point whose bit 2 is clear.
  EXPECT_EQ(walk(3), (std::vector<std::uint64_t>{points[1]}));
  // Filter 4 takes points with bit 4 set, which only state 6 has.
  EXPECT_EQ(walk(4), (std::vector<std::uint64_t>{points[2]}));
  std::uint64_t bp = 0;
  // Filters run from 0 to 4, so 5 is the first value refused.
  tvtest::Word w = read(tst_BreakPointsGet(MODE_FIRST, 5, plant.cpu, &bp, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 4);
  std::uint16_t count = 0;
  EXPECT_EQ(read(tst_BreakPointCountGet(plant.cpu, &count, kOwn)).id, 0u);
  EXPECT_EQ(count, 3);
}

TEST_F(TestObjects, BreakPointTriggersAndTheirOperands) {
  tvtest::runBlock(cycle, b1);
  std::uint64_t bp = 0;
  ASSERT_EQ(read(tst_BreakPointDefine(b1, cycle, &bp, kOwn)).id, 0u);
  // Stores a trigger on the one breakpoint of this test. The value is a signalling NaN, to show
  // that it is passed on bit for bit.
  auto set = [&](std::int32_t kind, std::uint64_t op1, std::int32_t has2, std::uint64_t op2) {
    OutBreakPointTrigger t;
    std::memset(&t, 0, sizeof t);
    t.kind = kind;
    t.operand1 = op1;
    t.hasOperand2 = has2;
    t.operand2 = op2;
    t.value = fromBits(0x7F800001u);
    t.word1 = 11;
    t.word2 = 22;
    return read(tst_BreakPointTriggerSet(bp, &t, kOwn));
  };
  auto get = [&]() {
    OutBreakPointTrigger t;
    EXPECT_EQ(read(tst_BreakPointTriggerGet(bp, &t, kOwn)).id, 0u);
    return t;
  };
  EXPECT_EQ(set(4, sp, 1, pv).id, 0u);
  OutBreakPointTrigger t = get();
  EXPECT_EQ(value(t.operand1), sp);
  EXPECT_EQ(value(t.operand2), pv);
  EXPECT_EQ(t.word2, 22);
  EXPECT_EQ(bitsOf(reinterpret_cast<const char*>(&t) + offsetof(OutBreakPointTrigger, value)), 0x7F800001u);

  // Kind 4 without a first operand: stored, no operand made (the old ones go).
  EXPECT_EQ(set(4, 0, 1, pv).id, 0u);
  t = get();
  EXPECT_EQ(t.kind, 4);
  EXPECT_EQ(value(t.operand1), 0u);
  EXPECT_EQ(value(t.operand2), 0u);

  // Any owner flag other than 0 refuses a breakpoint trigger's variable.
  flagBlock(b2, 2);
  tvtest::Word w = set(4, tvtest::paraOf(b2, "SP"), 0, 0);
  EXPECT_EQ(w.id, 0x1004Bu);
  EXPECT_EQ(w.location, 13);
  w = set(4, sp, 1, sp);
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 22);
  // Kind 1, which clears the operands of a scope's trigger, is no valid kind for a breakpoint.
  w = set(1, 0, 0, 0);
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 23);
  // Kind 3 needs no operand and is stored as given.
  EXPECT_EQ(set(3, 0, 0, 0).id, 0u);
  EXPECT_EQ(get().kind, 3);
}

}  // namespace
}  // namespace scopes_breakpoints_test
