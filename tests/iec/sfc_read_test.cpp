// SFC charts read back in the shapes of the import: the chart record, the
// topology in both views with the caller's cursor, the logic elements and
// the ids that lead from an element to its chart, sequence and topology
// element.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>

#include "support/charts.h"
#include "support/client.h"
#include "os/control.h"
#include "sarnet/control.h"
#include "support/iec_sfc_tree.h"
#include "support/scrambled_log.h"
#include "support/temp_folder.h"

namespace sfc_read_test {
namespace {

using tvtest::read;
using tvtest::SfcTree;
// Last argument of the iec_ calls here. The srv_ and tms_ calls take the handle of a tvtest::Tx
// instead, and that transaction is committed before an iec_ call reads the result back.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// One delivered topology element: its kind and its name as read.
struct Item {
  // The kind has to be compared along with the name: a jump is listed under the name of its
  // target, so the jump to S1 and the step S1 both read as "S1".
  std::int32_t kind;
  std::string name;
  std::uint64_t id;
  // Compares kind, name and id together, so an expected Item matches only the very object that was
  // written, not a namesake.
  bool operator==(const Item&) const = default;
};

// Writes one chart into a fresh database before each test and keeps pointers to the records it was
// written from, whose ids then serve as the expected ids. The chart holds one sequence SEQ1 that
// runs S1, T1, a jump to S1, T2, S2. The jump carries a step S3 and a transition TJ of its own, so
// there is a second level to iterate.
class IecSfcRead : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    // The base set-up goes first, since the plant and the chart are made in the database it
    // prepares.
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    s1 = tree.step("S1", tree.action(1, {{"X", "TRUE"}}));
    t1 = tree.transition("T1", tree.condition(1));
    // The first argument names the jump's target, here the step at the head of the same sequence;
    // S3 and TJ belong to the jump itself and turn up when the jump is iterated, not in the list
    // of SEQ1.
    jump = tree.jump("S1", tree.step("S3"), tree.bareTransition("TJ"));
    t2 = tree.transition("T2");
    s2 = tree.step("S2");
    // Steps and transitions are given as two lists and read back alternating: S1, T1, jump, T2,
    // S2. The jump takes a step's place in the first list.
    seq = tree.sequence("SEQ1", tree.chain({s1, jump, s2}, {t1, t2}));
    // The seven values all differ, so a reader that mixes up two fields fails in
    // ChartRecordsGiveTheOperatingValues.
    tree.root.operatingMode = 1;
    tree.root.reset = 2;
    tree.root.switchingMode = 3;
    tree.root.commandOutput = 4;
    tree.root.cyclicOperation = 5;
    tree.root.timeMonitoring = 6;
    tree.root.attributes = 7;
    // A fatal failure here keeps the test body from running, so the tests can rely on a valid
    // chart id and on the ids in the tree.
    ASSERT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, &tree.root, &chart, kOwn)).id, RES_OK);
  }

  // Every element of a container in the V6.0 view, then the end code.
  std::vector<Item> walkV6(std::uint64_t container, std::uint32_t* end) {
    // Collects elements until a call returns something other than RES_OK and hands that code to
    // the caller through end, so a normal finish (RES_NO_ITEM) can be told from an error.
    std::vector<Item> items;
    std::uint64_t cursor = 0;
    // MODE_FIRST is used for one call only; each later call passes MODE_NEXT with the same cursor,
    // which carries the position from call to call.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutSfcTopoElementV6_0 out;
      std::uint64_t id = 0;
      tvtest::Word w = read(iec_SfcTopographyGetV6_0(mode, container, &cursor, &id, &out, kOwn));
      if (w.id != RES_OK) {
        *end = w.id;
        return items;
      }
      // The kind decides which member of the element may be read. Kinds not listed, such as
      // SEQ_TRIGGER, get an empty name.
      std::string name = out.kind == STEP         ? out.element.step.name
                         : out.kind == TRANSITION ? out.element.transition.name
                         : out.kind == JUMP       ? out.element.jump.target
                         : out.kind == SEQ        ? out.element.seq.name
                                                  : "";
      items.push_back({out.kind, name, id});
      // Stops an iteration that never ends. This return comes after 21 items and leaves *end
      // untouched, so the end code alone does not prove a complete walk; the number of items has
      // to be checked too.
      if (items.size() > 20) return items;
    }
  }

  // The chart is named S1 like its first step; ChartRecordsGiveTheOperatingValues expects that
  // name back.
  SfcTree tree{"S1"};
  tvtest::Plant plant;
  std::uint64_t chart = 0;
  IecSfcSElement* s1 = nullptr;
  IecSfcTElement* t1 = nullptr;
  IecSfcSElement* jump = nullptr;
  IecSfcTElement* t2 = nullptr;
  IecSfcSElement* s2 = nullptr;
  IecSfcSeqRecord* seq = nullptr;
};

TEST_F(IecSfcRead, TopographyOfTheChartAndOfItsSequence) {
  std::uint32_t end = 0;
  // The chart delivers its sequence alone. The elements inside the sequence need a second walk
  // with the sequence's id as container.
  EXPECT_EQ(walkV6(chart, &end), (std::vector<Item>{{SEQ, "SEQ1", seq->id}}));
  EXPECT_EQ(end, RES_NO_ITEM);
  std::vector<Item> items = walkV6(seq->id, &end);
  EXPECT_EQ(end, RES_NO_ITEM);
  // Has to be fatal, because the lines below index the vector up to 5. Five elements were written;
  // the sixth is the trigger.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0], (Item{STEP, "S1", s1->element.step.id}));
  EXPECT_EQ(items[1], (Item{TRANSITION, "T1", t1->element.transition.id}));
  EXPECT_EQ(items[2], (Item{JUMP, "S1", jump->element.jump.id}));
  EXPECT_EQ(items[3], (Item{TRANSITION, "T2", t2->element.transition.id}));
  EXPECT_EQ(items[4], (Item{STEP, "S2", s2->element.step.id}));
  EXPECT_EQ(items[5].kind, SEQ_TRIGGER);
  // A jump shows its own step and its transition.
  items = walkV6(jump->element.jump.id, &end);
  // S3 and TJ only: the jump's target S1 is not part of its content.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (Item{STEP, "S3", jump->element.jump.elements->element.step.id}));
  EXPECT_EQ(items[1], (Item{TRANSITION, "TJ", jump->element.jump.transition->id}));
}

// The topology reader traces each element it delivers on "DB_GL_OUTPUT". The
// event log is named by a setting read at the process's first line, so the
// walk runs in a process of its own that starts with the setting in place.
TEST_F(IecSfcRead, TopologyReaderTracesWhatItDelivers) {
  // The death test's child runs this body again in the process it starts:
  // it takes the folder its setting names, which the parent made and
  // removes, rather than make one that nobody would remove.
  const std::string prefix = tvtest::tempBase() + "/talvex-sfc-trace-";
  const char* inherited = getenv(OS_SETTINGS_FILE_VARIABLE);
  // Finding the prefix at position 0 means the setting names a file in a folder of this test, so
  // this is the child and the folder is the parent path of that file. Any other value of the
  // variable is ignored, which matters because the folder is deleted at the end.
  const std::string dir = inherited && std::string(inherited).rfind(prefix, 0) == 0
                              ? std::filesystem::path(inherited).parent_path().string()
                              : tvtest::makeTempFolder("talvex-sfc-trace");
  // With an empty name the two paths below would land in the root directory.
  ASSERT_FALSE(dir.empty());
  const std::string settings = dir + "/settings.ini", log = dir + "/trace.log";
  {
    // The block closes the stream, so the settings are on disk before the child process is
    // started.
    std::ofstream out(settings);
    out << "[machine\\" << SARNET_SETTINGS_KEY << "]\n" << SARNET_SETTINGS_LOG_FILE << "=" << log << "\n";
    ASSERT_TRUE(out.good());
  }
  // Must come before EXPECT_EXIT, since the child takes over the environment as it is at its
  // start. The last argument replaces a value that is already set.
  setenv(OS_SETTINGS_FILE_VARIABLE, settings.c_str(), 1);
  // In this style the child starts the test program anew and runs up to the death test, so it
  // reads the setting at its first line. The "fast" style would only fork, with the log name
  // already settled in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 only if its walk gave six elements and ended with
  // RES_NO_ITEM. The empty pattern accepts any output on stderr. The walk happens in the child
  // alone, so the parent learns what was traced from the log file.
  EXPECT_EXIT(
      {
        std::uint32_t end = 0;
        const bool whole = walkV6(seq->id, &end).size() == 6 && end == RES_NO_ITEM;
        std::_Exit(whole ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Later tests in this process must not inherit a path into a folder that is about to be removed.
  unsetenv(OS_SETTINGS_FILE_VARIABLE);
  std::vector<std::string> out;
  for (const tvtest::LogLine& l : tvtest::readEventLog(log))
    if (l.channel == "DB_GL_OUTPUT" && l.text.find("OUT: topoEle") != std::string::npos) out.push_back(l.text);
  // The walk makes seven calls, but the last one delivers nothing and leaves no such line. The
  // jump is traced with its target, not with its own step S3.
  EXPECT_EQ(out, (std::vector<std::string>{"   OUT: topoEle = STEP S1", "   OUT: topoEle = TRANSITION T1",
                                           "   OUT: topoEle = JUMP TO S1", "   OUT: topoEle = TRANSITION T2",
                                           "   OUT: topoEle = STEP S2", "   OUT: topoEle = SEQ_TRIGGER"}));
  // The overload with an error code does not throw, so a failed removal does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);  // the settings, the log and what the log made beside it
}

TEST_F(IecSfcRead, ElementRecordsCarryWhatWasWritten) {
  OutSfcTopoElementV6_0 out;
  std::uint64_t id = jump->element.jump.id;
  ASSERT_EQ(read(iec_SfcTopoElemReadV6_0(&id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, JUMP);
  EXPECT_EQ(out.element.jump.targetKind, STEP);
  EXPECT_STREQ(out.element.jump.target, "S1");
  // The jump was written with a target name only; reading gives the id of the step with that name
  // as well.
  EXPECT_EQ(out.element.jump.targetId, s1->element.step.id);
  // The jump does have S3 and TJ, but a single read does not deliver nested elements. They come
  // from iterating the jump.
  EXPECT_EQ(out.element.jump.elements, nullptr);
  id = s2->element.step.id;
  ASSERT_EQ(read(iec_SfcTopoElemReadV6_0(&id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, STEP);
  EXPECT_EQ(out.element.step.position, 1);
  EXPECT_EQ(out.element.step.actions, nullptr);
  // A chart is no topology element.
  id = chart;
  tvtest::Word w = read(iec_SfcTopoElemReadV6_0(&id, &out, kOwn));
  EXPECT_EQ(w.id, IEC_SFC_WRONG_KIND);
  EXPECT_EQ(w.location, 8);
}

TEST_F(IecSfcRead, JumpWithoutTargetAndUnnamedTransition) {
  std::uint64_t transition = 0;
  {
    // The block ends the transaction before the reads below, which run in transactions of their
    // own.
    tvtest::Tx tx;
    std::uint64_t parent = 0;
    // Removes only the link from the jump to its target. The jump object stays and must still be
    // readable.
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_JUMP_TARGET, jump->element.jump.id, &parent)).id, 0u);
    // No name is passed here, so the name checked at the end is one the library supplies.
    ASSERT_EQ(read(srv_TransitionCreate(tx.h(), seq->id, s2->element.step.id, &transition)).id, 0u);
    tx.commit();
  }
  OutSfcTopoElementV6_0 out;
  std::uint64_t id = jump->element.jump.id;
  ASSERT_EQ(read(iec_SfcTopoElemReadV6_0(&id, &out, kOwn)).id, RES_OK);
  // A missing target is no error: the read succeeds and reports an empty name and id 0.
  EXPECT_STREQ(out.element.jump.target, "");
  EXPECT_EQ(out.element.jump.targetId, 0u);
  id = transition;
  ASSERT_EQ(read(iec_SfcTopoElemReadV6_0(&id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, TRANSITION);
  EXPECT_STREQ(out.element.transition.name, "4");  // T1, TJ, T2, then this one
}

TEST_F(IecSfcRead, IteratingAStepEndsAtOnceAndKeepsTheCursor) {
  // An arbitrary value that is neither 0 nor a position handed out by a call, so any write to the
  // cursor would show.
  std::uint64_t cursor = 0x1234;
  std::uint64_t id = 7;
  OutSfcTopoElementV6_0 out;
  tvtest::Word w = read(iec_SfcTopographyGetV6_0(MODE_FIRST, s1->element.step.id, &cursor, &id, &out, kOwn));
  // A step is accepted as a container but has nothing to deliver, hence the end code even for
  // MODE_FIRST.
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(cursor, 0x1234u);
  // A failed call leaves the cursor too.
  w = read(iec_SfcTopographyGetV6_0(MODE_FIRST, plant.cpu, &cursor, &id, &out, kOwn));
  // Unlike the step, the CPU is not accepted as a container at all, so this is an error and not an
  // empty iteration.
  EXPECT_EQ(w.id, IEC_SFC_WRONG_KIND);
  EXPECT_EQ(cursor, 0x1234u);
}

TEST_F(IecSfcRead, TwoIterationsRunSideBySide) {
  // Each iteration has its own cursor, while id and out are shared and overwritten by every call.
  std::uint64_t a = 0, b = 0, id = 0;
  OutSfcTopoElementV6_0 out;
  ASSERT_EQ(read(iec_SfcTopographyGetV6_0(MODE_FIRST, seq->id, &a, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(id, s1->element.step.id);
  ASSERT_EQ(read(iec_SfcTopographyGetV6_0(MODE_FIRST, jump->element.jump.id, &b, &id, &out, kOwn)).id, RES_OK);
  // The jump's iteration was started in between. If the position lived anywhere but in the
  // caller's cursor, this call would not go on to T1.
  ASSERT_EQ(read(iec_SfcTopographyGetV6_0(MODE_NEXT, seq->id, &a, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(id, t1->element.transition.id);
  ASSERT_EQ(read(iec_SfcTopographyGetV6_0(MODE_NEXT, jump->element.jump.id, &b, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(id, jump->element.jump.transition->id);
}

TEST_F(IecSfcRead, OlderViewHoldsOneMainSequence) {
  std::uint64_t cursor = 0, id = 0;
  OutSfcTopoElement out;
  tvtest::Word w = read(iec_SfcTopographyGet(MODE_FIRST, chart, &cursor, &id, &out, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  // The same sequence that the V6.0 view delivers as SEQ comes as S_SEQ here.
  EXPECT_EQ(out.kind, S_SEQ);
  EXPECT_EQ(id, seq->id);
  // The trigger is left out in the older view.
  std::vector<std::int32_t> kinds;
  cursor = 0;
  // The size limit ends the loop if the reader never reports an end; a list of ten would then fail
  // the comparison below.
  for (std::int32_t mode = MODE_FIRST; kinds.size() < 10; mode = MODE_NEXT) {
    if (read(iec_SfcTopographyGet(mode, seq->id, &cursor, &id, &out, kOwn)).id != RES_OK) break;
    kinds.push_back(out.kind);
  }
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{STEP, TRANSITION, JUMP, TRANSITION, STEP}));
  // A second named sequence first: the older view has no room for it.
  SfcTree more("S9");
  // Called twice on the same tree to get two sequences; the second is reached through next and
  // renamed so that the names differ.
  tvtest::minimalTree(more);
  tvtest::minimalTree(more);
  std::strcpy(more.root.sequences->next->name, "SEQ2");
  std::uint64_t chart2 = 0;
  ASSERT_EQ(read(iec_SfcWriteAllV6_0(plant.cpu, 0, 0, &more.root, &chart2, kOwn)).id, RES_OK);
  cursor = 0;
  w = read(iec_SfcTopographyGet(MODE_FIRST, chart2, &cursor, &id, &out, kOwn));
  EXPECT_EQ(w.id, IEC_SFC_OLD_VIEW_FULL);
  EXPECT_EQ(w.location, 22);
  // The refused call has not moved the cursor either.
  EXPECT_EQ(cursor, 0u);
  std::uint32_t end = 0;
  // The same chart is readable in the V6.0 view, which delivers both sequences, so the limit lies
  // in the older view and not in the stored chart.
  EXPECT_EQ(walkV6(chart2, &end).size(), 2u);
}

TEST_F(IecSfcRead, ChartRecordsGiveTheOperatingValues) {
  IecSfcRecord out;
  // Fills the record with a pattern, so that the null pointer and the zero flag checked below must
  // have been written by the call.
  std::memset(&out, 0x5A, sizeof out);
  ASSERT_EQ(read(iec_SfcReadV6_0(&chart, &out, kOwn)).id, RES_OK);
  EXPECT_STREQ(out.name, "S1");
  EXPECT_EQ(out.operatingMode, 1);
  EXPECT_EQ(out.reset, 2);
  EXPECT_EQ(out.switchingMode, 3);
  EXPECT_EQ(out.commandOutput, 4);
  EXPECT_EQ(out.cyclicOperation, 5);
  EXPECT_EQ(out.timeMonitoring, 6);
  EXPECT_EQ(out.attributes, 7);
  EXPECT_EQ(out.id, tree.root.id);
  // The chart has a sequence, but the chart record does not bring it along; it is reached through
  // the topography calls.
  EXPECT_EQ(out.sequences, nullptr);
  EXPECT_EQ(out.errorFlag, 0);
  IecSfcRecordV5 old;
  ASSERT_EQ(read(iec_SfcRead(&tree.root.id, &old, kOwn)).id, RES_OK);
  // The older record keeps the values in an array. Those checked sit at 0 (operating mode), 2
  // (reset), 4 (switching mode) and 9 (attributes).
  EXPECT_EQ(old.values[0], 1);
  EXPECT_EQ(old.values[2], 2);
  EXPECT_EQ(old.values[4], 3);
  EXPECT_EQ(old.values[9], 7);
  EXPECT_EQ(old.id, tree.root.id);
  std::uint64_t step = s1->element.step.id;
  EXPECT_EQ(read(iec_SfcReadV6_0(&step, &out, kOwn)).id, IEC_SFC_WRONG_KIND);
}

TEST_F(IecSfcRead, LanguageElementsOfAStepAndAComparison) {
  std::uint64_t cursor = 0, id = 0;
  OutSfcLanguageElement out;
  ASSERT_EQ(read(iec_SfcLanguageEleGet(MODE_FIRST, s1->element.step.id, &cursor, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, SLE_ACTION);
  EXPECT_EQ(out.element.action.kind, 1);
  EXPECT_EQ(id, s1->element.step.actions->id);
  // S1 was written with a single action, so the second call already ends.
  EXPECT_EQ(read(iec_SfcLanguageEleGet(MODE_NEXT, s1->element.step.id, &cursor, &id, &out, kOwn)).id, RES_NO_ITEM);
  // The action becomes the container now, one level below the step, and its iteration starts with
  // a cursor of its own.
  cursor = 0;
  ASSERT_EQ(read(iec_SfcLanguageEleGet(MODE_FIRST, s1->element.step.actions->id, &cursor, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, SLE_ASSIGNMENT_STATEMENT);
  EXPECT_STREQ(out.element.assignment.left.reference, "X");
  EXPECT_EQ(out.element.assignment.right.kind, 4);
  EXPECT_STREQ(out.element.assignment.right.value, "TRUE");
  // A transition delivers the root of its condition.
  cursor = 0;
  ASSERT_EQ(read(iec_SfcLanguageEleGet(MODE_FIRST, t1->element.transition.id, &cursor, &id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, SLE_BOOLEAN_EXPRESSION);
  // Set because the root has further expressions below it; the leaf without comparisons at the end
  // of this test gives 0.
  EXPECT_EQ(out.element.boolExpr.nested, 1);
  EXPECT_EQ(id, t1->element.transition.condition->id);
  // The cast holds only because the children of leaf 0 are comparisons. Other nodes of the
  // condition may hold something else there.
  auto* cmp = static_cast<IecSfcComparison*>(SfcTree::leaf(t1->element.transition.condition, 0)->children);
  std::uint64_t c = cmp->id;
  ASSERT_EQ(read(iec_SfcLanguageElemRead(&c, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.kind, SLE_COMPARISON);
  EXPECT_EQ(out.element.comparison.op, 2);
  EXPECT_STREQ(out.element.comparison.left.reference, "V0");
  EXPECT_STREQ(out.element.comparison.right.value, "0");
  // A leaf without comparisons is not nested.
  c = SfcTree::leaf(t1->element.transition.condition, 3)->id;
  ASSERT_EQ(read(iec_SfcLanguageElemRead(&c, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.element.boolExpr.nested, 0);
}

TEST_F(IecSfcRead, BooleanConstantsAndSingleOperandComparisons) {
  const std::uint64_t leaf = SfcTree::leaf(t1->element.transition.condition, 1)->id;
  struct Case {
    const char* stored;
    const char* shown;
  };
  // Both spellings of a stored constant have to come out as a word: "0" and "FALSE" as FALSE, "1"
  // and "TRUE" as TRUE. Each pass adds another comparison to the same leaf and reads it by its own
  // id, so earlier passes do not disturb it.
  for (const Case& k : {Case{"0", "FALSE"}, Case{"1", "TRUE"}, Case{"FALSE", "FALSE"}, Case{"TRUE", "TRUE"}}) {
    SCOPED_TRACE(k.stored);
    std::uint64_t comparison = 0, operand = 0;
    {
      tvtest::Tx tx;
      // The order is fixed by the ids: the comparison must exist before its operand is created,
      // and the operand before its value is set.
      ASSERT_EQ(read(srv_ComparisonCreate(tx.h(), leaf, 0, &comparison)).id, 0u);
      void* w = nullptr;
      // Gives access to the object's bytes within the transaction; the operator is then set
      // directly in them.
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), comparison, &w)).id, 0u);
      static_cast<std::uint8_t*>(w)[54] = 1;  // operator 1: one operand
      std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {4, 1, 0, 0, 0};  // a BOOL constant
      ASSERT_EQ(read(srv_PrimExprCreate(tx.h(), comparison, comparison, 0, info, &operand)).id, 0u);
      ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, operand, k.stored, nullptr, 0, 0, nullptr)).id, 0u);
      tx.commit();
    }
    OutSfcLanguageElement out;
    ASSERT_EQ(read(iec_SfcLanguageElemRead(&comparison, &out, kOwn)).id, RES_OK);
    EXPECT_EQ(out.element.comparison.op, 1);
    // The type code is the second byte of the create info above.
    EXPECT_EQ(out.element.comparison.left.typeCode, 1);
    EXPECT_STREQ(out.element.comparison.left.value, k.shown);
    // With one operand the right side stays empty, which shows as id 0 and kind 0.
    EXPECT_EQ(out.element.comparison.right.id, 0u);
    EXPECT_EQ(out.element.comparison.right.kind, 0);
  }
}

TEST_F(IecSfcRead, IdsLeadToChartSequenceAndTopologyElement) {
  std::uint64_t out = 0;
  // S3 lies inside the jump, which lies inside SEQ1, so the way up to the chart crosses more than
  // one level.
  ASSERT_EQ(read(iec_SfcTopoEleSfcIdGet(jump->element.jump.elements->element.step.id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out, chart);
  ASSERT_EQ(read(iec_SfcTopoEleSequenceIdGet(t2->element.transition.id, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out, seq->id);
  // The left side X of the assignment in S1's action. The lookup has to climb from the operand
  // over the statement and the action to the step.
  const std::uint64_t operand = s1->element.step.actions->statements->left.id;
  ASSERT_EQ(read(iec_SfcLanguageEleTopoEleIdGet(operand, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out, s1->element.step.id);
  tvtest::Word w = read(iec_SfcTopoEleSfcIdGet(chart, &out, kOwn));
  // The chart is not taken as a topology element of itself.
  EXPECT_EQ(w.id, IEC_SFC_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  // A step is already a topology element and no language element, so it is refused rather than
  // returned as its own answer.
  w = read(iec_SfcLanguageEleTopoEleIdGet(s1->element.step.id, &out, kOwn));
  EXPECT_EQ(w.id, IEC_SFC_WRONG_KIND);
}

TEST_F(IecSfcRead, OsInfoOfAComparison) {
  auto* cmp = static_cast<IecSfcComparison*>(SfcTree::leaf(t1->element.transition.condition, 0)->children);
  OutSfcOsInfo out;
  // With the pattern in place, neither text nor value can look right without having been written.
  std::memset(&out, 0x5A, sizeof out);
  ASSERT_EQ(read(iec_SfcOsInfoRead(cmp->id, 0, &out, kOwn)).id, RES_OK);
  // Looks only for the operand's name, so the test does not depend on the exact wording of the
  // text.
  EXPECT_NE(std::string(out.text).find("V0"), std::string::npos) << out.text;
  EXPECT_EQ(out.value, 0);
  tvtest::Word w = read(iec_SfcOsInfoRead(s1->element.step.id, 0, &out, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 10);
  // The successful call before left a text with V0 in this record, so the failing call must have
  // cleared it.
  EXPECT_STREQ(out.text, "");
}

}  // namespace
}  // namespace sfc_read_test
