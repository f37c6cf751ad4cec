// The alteration flags a user's change leaves: each change is made through
// the exports after the program's flags were cleared, and what changed is read
// back as the generator reads it (the alteration evaluator, the difference
// compiler's walk of altered run sequences, the chart alteration reader).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gl.h>
#include <talvex/iec.h>
#include <talvex/jix.h>
#include <talvex/modes.h>
#include <talvex/sfc.h>

#include <morrin.h>

#include "gen_alteration.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace alteration_marks_test {
namespace {

using talvex::gen::gen_ObjectAlterationGet;
using talvex::gen::indicatorAt;
using talvex::gen::ObjectAlteration;
using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

// The offsets of the indicators set in an object's alteration record, after
// its class: "6: 4 8".
std::string evaluated(std::uint64_t object, std::uint64_t reference = 0) {
  tvtest::Tx tx(TM_READ);
  ObjectAlteration a{};
  const tvtest::Word w = read(gen_ObjectAlterationGet(tx.h(), object, reference, &a));
  if (w.id != RES_OK) return "failed " + std::to_string(w.id) + " at " + std::to_string(w.location);
  std::string s = std::to_string(a.objectClass) + ":";
  for (std::size_t offset = 4; offset <= 88; offset += 4)
    if (indicatorAt(&a, offset)) s += " " + std::to_string(offset);
  return s;
}

std::uint64_t flagsOf(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t flags = 0;
  EXPECT_EQ(read(tms_AlterationFlagsGet(tx.h(), object, &flags)).id, 0u);
  return flags;
}

// What a difference run hands over: the altered run sequences by name.
std::vector<std::string> g_walked;
std::uint64_t g_cpu = 0;
int32_t walkedElement(uint16_t, const OutRunSeqElement* e) {
  g_walked.emplace_back(e->name, strnlen(e->name, sizeof e->name));
  return 0;
}
int32_t differenceRun(uint16_t t, intptr_t) {
  EXPECT_EQ(read(gen_Y5DifferenceRunningSeqCodeGenerator(g_cpu, walkedElement, t)).id, RES_OK);
  return 0;
}
std::string differences(std::uint64_t cpu) {
  g_walked.clear();
  g_cpu = cpu;
  EXPECT_EQ(read(gen_Y5DifferenceCompiler(cpu, differenceRun, 0, kOwn)).id, RES_OK);
  std::string s;
  for (const std::string& n : g_walked) s += (s.empty() ? "" : " ") + n;
  return s;
}

// A Y5 CPU whose CYCLE task runs B1 and B2 of chart C1 (B1.OUT feeds B2.IN),
// the group G with B3, and the SFC chart S; CYCLE and G have their FCs.
class AlterationMarks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    type = tvtest::makeBlockType(cpu, "AT", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    b3 = tvtest::makeBlock(chart, type, "B3");
    tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    e1 = tvtest::runBlock(cycle, b1);
    e2 = tvtest::runBlock(cycle, b2);
    group = tvtest::makeRunGroup(cycle, "G");
    e3 = tvtest::runBlock(group, b3);
    sfc = tvtest::makeSfcChart(cpu, "S");
    se = tvtest::runSfc(cycle, sfc.chart);
    cycleFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
    groupFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 11, group);
    clear();
  }
  // What a successful generation leaves: no flag in the program.
  void clear() { ASSERT_EQ(read(gl_Y5CollectiveAlterationFlagReset(cpu, kOwn)).id, RES_OK); }

  tvtest::Y5Plant y5;
  tvtest::SfcChart sfc;
  std::uint64_t cpu = 0, type = 0, chart = 0, b1 = 0, b2 = 0, b3 = 0, cycle = 0, group = 0;
  std::uint64_t e1 = 0, e2 = 0, e3 = 0, se = 0, cycleFc = 0, groupFc = 0;
};

TEST_F(AlterationMarks, NothingIsAlteredAfterTheReset) {
  for (std::uint64_t o : {b1, b2, cycle, group, e1, sfc.body, y5.program}) EXPECT_EQ(flagsOf(o), 0u) << o;
  EXPECT_EQ(differences(cpu), "");
}

// Each change, made through an export, is seen by the evaluator on the object
// it concerns with the indicator of its kind, and the difference run hands
// over the run sequences that hold what changed.
TEST_F(AlterationMarks, EachChangeSetsTheIndicatorsOfItsKind) {
  struct Seen {
    std::uint64_t object, reference;
    const char* indicators;
  };
  struct Case {
    const char* what;
    std::function<TvResult()> change;
    std::vector<Seen> seen;
    const char* walked;
  };
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN");
  const std::uint64_t in2 = tvtest::paraOf(b2, "IN");
  const std::uint64_t out1 = tvtest::paraOf(b1, "OUT");
  const Case cases[] = {
      {"a parameter's value",
       [&] {
         char text[257] = "5";
         return gl_ParaValueSet(in1, text, 0, kOwn);
       },
       {{in1, 0, "6: 4"}, {b1, 0, "3:"}},
       "C1.B1 C1.B2 G S CYCLE"},
      {"a block renamed",
       [&] {
         char text[257] = "B1X";
         return gl_ObjectRename(b1, text, kOwn);
       },
       {{b1, 0, "3: 4"}, {b2, 0, "3:"}},
       "C1.B1X C1.B2 G S CYCLE"},
      {"a block's comment",
       [&] {
         char text[257] = "mixes";
         return gl_ObjectCommentSet(b2, text, kOwn);
       },
       {{b2, 0, "3: 4"}, {b1, 0, "3:"}},
       "C1.B1X C1.B2 G S CYCLE"},
      {"a connection removed",
       [&] {
         InConnectOp op{0, 1};
         return jix_ParaConnectDelete(in2, out1, &op, kOwn);
       },
       // The input takes its own value again: its record is written too.
       {{in2, 0, "6: 4 8"}, {out1, 0, "6: 8"}, {in1, 0, "6:"}},
       "C1.B1X C1.B2 G S CYCLE"},
      {"a block's run-sequence element moved to the group",
       [&] {
         EXPECT_EQ(read(gl_AsTaskObjectSelect(1, cycle, b2, kOwn)).id, RES_OK);
         std::int32_t mode = 2;
         return gl_ProcSeqElemMove(cycle, cycle, group, b3, &mode, kOwn);
       },
       {{b2, 0, "3: 8"}, {cycle, 0, "0: 8"}, {group, 0, "2: 8"}, {b1, 0, "3:"}},
       "C1.B3 C1.B2 G C1.B1X G S CYCLE"},
      {"a task renamed",
       [&] {
         char text[257] = "CYC";
         return gl_AsTaskRename(cycle, text, kOwn);
       },
       {{cycle, 0, "0: 4"}, {group, 0, "2:"}},
       "C1.B1X G S CYC"},
      {"a runtime group renamed",
       [&] {
         char text[257] = "G2";
         return gl_GroupRename(group, text, kOwn);
       },
       {{group, 0, "2: 4"}, {cycle, 0, "0:"}},
       "C1.B3 C1.B2 G2"},
      {"a block deleted",
       [&] { return iec_BlockDelete(b3, kOwn); },
       {{group, 0, "2: 8"}, {cycle, 0, "0:"}},
       "C1.B2 G2"},
      {"a step and transition added to the SFC chart",
       [&] {
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         return sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn);
       },
       // The body's record keeps the numbering of its elements: written too.
       {{sfc.chart, 0, "1: 4 60"}, {sfc.body, se, "1: 4 60"}},
       "C1.B1X G2 S CYC"},
      {"an action of a step",
       [&] {
         TvObjectId after = 0;
         return sfc_ActionInsert(sfc.start, 1, &after, 0, 0, 0, kOwn);
       },
       {{sfc.chart, 0, "1: 4 64"}},
       "C1.B1X G2 S CYC"},
      {"an input connected to a global variable",
       [&] {
         InParaConnect request;
         std::memset(&request, 0, sizeof request);
         request.kind = 2;
         std::strcpy(request.symbol, "GV_NEW");
         TvObjectId connection = 0;
         return jix_ParaConnectSet(in1, 0, &request, nullptr, &connection, kOwn);
       },
       {{in1, 0, "6: 4 8 20"}},
       "C1.B1X G2 S CYC"},
      {"the CPU renamed",
       [&] { return gl_CpuRename(cpu, "AS_NEW", kOwn); },
       {{cpu, 0, "9: 4"}},
       ""},
      {"a chart made",
       [&] {
         tvtest::makeChart(cpu, "C9");
         return TvResult{0};
       },
       {{cpu, 0, "9: 8"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read(c.change()).id, RES_OK);
    for (const Seen& s : c.seen) EXPECT_EQ(evaluated(s.object, s.reference), s.indicators) << s.object;
    EXPECT_EQ(differences(cpu), c.walked);
    clear();
    EXPECT_EQ(differences(cpu), "") << "after the reset";
  }
}

// A change and its flags are one: a flag that cannot be written fails the
// change, an abort or an undo takes the flags back with it, a redo brings them.
TEST_F(AlterationMarks, FlagsComeAndGoWithTheirChange) {
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN");
  auto value = [&] {
    OutParaValue out;
    EXPECT_EQ(read(gl_ParaValueGetV7_1(in1, &out, kOwn)).id, 0u);
    return std::string(out.value);
  };
  const std::string before = value();
  char text[257] = "7";
  quassel_ctl_FailCall("quassel_AlterationMark", 1, RES_NO_MEMORY);
  const tvtest::Word refused = read(gl_ParaValueSet(in1, text, 0, kOwn));
  quassel_ctl_Reset();
  EXPECT_NE(refused.id, 0u) << "the flag could not be written";
  EXPECT_EQ(value(), before);
  EXPECT_EQ(flagsOf(in1), 0u);

  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
  std::strcpy(text, "8");
  ASSERT_EQ(read(gl_ParaValueSet(in1, text, 0, t)).id, 0u);
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(flagsOf(in1), 0u) << "aborted with the change";
  EXPECT_EQ(value(), before);

  std::strcpy(text, "9");
  ASSERT_EQ(read(gl_ParaValueSet(in1, text, 0, kOwn)).id, 0u);
  const std::uint64_t changed = flagsOf(in1);
  EXPECT_NE(changed, 0u);
  std::uint32_t done = 0;
  ASSERT_EQ(read(gl_UndoRedo(TMS_UNDO, 1, &done)).id, 0u);
  EXPECT_EQ(flagsOf(in1), 0u) << "undone with the change";
  ASSERT_EQ(read(gl_UndoRedo(TMS_REDO, 1, &done)).id, 0u);
  EXPECT_EQ(flagsOf(in1), changed) << "redone with the change";
}

}  // namespace
}  // namespace alteration_marks_test
