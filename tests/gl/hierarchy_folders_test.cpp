// Plant hierarchy: folders and elements, charts placed in folders and moved,
// the hierarchy reader and the logical path with its leading part.
#include <cstring>
#include <string>
#include <vector>

#include "support/client.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace hierarchy_folders_test {
namespace {

using tvtest::read;

// Exercises the plant hierarchy through the gl_ calls: folders, the charts and elements in them,
// and the path of a chart. The tests build a small tree with the folder helper, change it, and
// then compare what the hierarchy reader lists or which parent is stored. The reader works in
// steps, MODE_FIRST and then MODE_NEXT, and its position lives in one cursor that the helpers
// share, so a new walk ends the one before it. Refused calls are checked by id and location, and
// often by looking again at the tree they should have left alone.
class Hierarchy : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }

  // One step of the hierarchy reader.
  struct Step {
    // Both id and location are taken from the same result value; child is 0 once the reader has no
    // item left.
    std::uint32_t id;
    std::uint16_t location;
    std::uint64_t child;
    OutObject record;
  };
  // Moves the shared cursor on by one. MODE_NEXT goes on from the last call, so start and
  // selection must stay the same during a walk, and neither names nor folder may be called in the
  // middle of one.
  Step step(std::int32_t mode, std::uint64_t start, std::int32_t selection) {
    Step s{};
    TvResult r = gl_HiersGet(mode, start, selection, &cursor, &s.child, &s.record, TV_OWN_TRANSACTION);
    s.id = read(r).id;
    s.location = read(r).location;
    return s;
  }
  // Every child a selection delivers, by name, with the end code.
  std::vector<std::string> names(std::uint64_t start, std::int32_t selection) {
    std::vector<std::string> out;
    // RES_LAST_ITEM still brings a child, so its name is added before the loop ends, while
    // RES_NO_ITEM brings none. Another error fails the check and also ends the loop, so it cannot
    // run forever.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      Step s = step(mode, start, selection);
      if (s.id != RES_OK && s.id != RES_LAST_ITEM) {
        EXPECT_EQ(s.id, RES_NO_ITEM);
        EXPECT_EQ(s.child, 0u);
        break;
      }
      out.push_back(s.record.name);
      if (s.id == RES_LAST_ITEM) break;
    }
    return out;
  }
  // gl_HierCreate does not hand back the new id, so the folder is looked up by name among the
  // parent's folders. Names are unique among siblings, which makes the first match the right one.
  // On failure the test is marked as failed and 0 is returned.
  std::uint64_t folder(const char* name, std::uint64_t parent) {
    EXPECT_EQ(gl_HierCreate(plant.project, name, parent, 0, TV_OWN_TRANSACTION), 0u) << name;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      Step s = step(mode, parent, 4);
      // The last folder is still compared when it comes with RES_LAST_ITEM; the step after it
      // gives RES_NO_ITEM and ends the search.
      if (s.id != RES_OK && s.id != RES_LAST_ITEM) break;
      if (std::string(s.record.name) == name) return s.child;
    }
    ADD_FAILURE() << "no folder " << name;
    return 0;
  }
  // Reads the stored hierarchy link in a read transaction instead of asking the reader, so moves
  // can be checked independently of it.
  std::uint64_t hierParent(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t parent = 0;
    tms_PcLinkParentGet(tx.h(), LK_HIERARCHY, object, &parent);
    return parent;
  }

  tvtest::Plant plant;
  HierCursor cursor{};
};

TEST_F(Hierarchy, ChartAssignedToNewFolderIsListedThenTheReaderEnds) {
  std::uint64_t f1 = folder("F1", plant.project);
  ASSERT_NE(f1, 0u);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Mixer", 0, 1, "tank mixer");
  ASSERT_EQ(gl_ObjectHierAssign(chart, f1, TV_OWN_TRANSACTION), 0u);

  Step first = step(MODE_FIRST, f1, 3);
  // A single child is first and last at once, so it already comes with RES_LAST_ITEM and not with
  // RES_OK.
  EXPECT_EQ(first.id, RES_LAST_ITEM);
  EXPECT_EQ(first.child, chart);
  EXPECT_STREQ(first.record.name, "Mixer");
  EXPECT_STREQ(first.record.comment, "tank mixer");
  EXPECT_EQ(first.record.kind, OET_JIX_CHART);
  // The 1 is the chart type given to makeChart above; the SFC chart in the next test is made with
  // 2.
  EXPECT_EQ(first.record.subKind, 1);
  Step end = step(MODE_NEXT, f1, 3);
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 24);
  EXPECT_EQ(end.child, 0u);

  // A chart already in a folder is not assigned again.
  std::uint64_t f2 = folder("F2", plant.project);
  TvResult r = gl_ObjectHierAssign(chart, f2, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x10014u);
  EXPECT_EQ(read(r).location, 21);
  // The refused assignment must leave the chart in the first folder.
  EXPECT_EQ(hierParent(chart), f1);
}

TEST_F(Hierarchy, SelectionsDeliverTheirKindsAndSkipTheOthers) {
  std::uint64_t f = folder("Plant", plant.project);
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Seq", 0, 2);
  std::uint64_t jix = tvtest::makeChart(plant.cpu, "Loop", 0, 1);
  folder("Sub", f);
  ASSERT_EQ(gl_ObjectHierAssign(sfc, f, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_ObjectHierAssign(jix, f, TV_OWN_TRANSACTION), 0u);

  // Selection 1 gives Jix charts, 2 SFC charts, 3 both, 4 folders and 5 elements. The folder holds
  // one child for each of the first, second and fourth, so a wrong filter shows up as an extra or
  // missing name.
  EXPECT_EQ(names(f, 1), std::vector<std::string>{"Loop"});
  EXPECT_EQ(names(f, 3), (std::vector<std::string>{"Seq", "Loop"}));
  EXPECT_EQ(names(f, 4), std::vector<std::string>{"Sub"});
  EXPECT_TRUE(names(f, 5).empty());
  // The last child is a Jix chart the SFC selection skips: the end comes at once.
  EXPECT_EQ(names(f, 2), std::vector<std::string>{"Seq"});
  // Continues the walk that names has just finished, so no other reader call may come between
  // them.
  Step skipped = step(MODE_NEXT, f, 2);
  EXPECT_EQ(skipped.id, RES_NO_ITEM);

  for (std::int32_t selection : {0, 7}) {
    Step s = step(MODE_FIRST, f, selection);
    EXPECT_EQ(s.id, RES_INVALID_VALUE);
    EXPECT_EQ(s.location, 31);
  }
  // The start of a walk must be a hierarchy node, and a chart is refused even with a valid
  // selection.
  Step wrong = step(MODE_FIRST, jix, 3);
  EXPECT_EQ(wrong.id, RES_NOT_HIER);
}

TEST_F(Hierarchy, FolderNamesAreCheckedAndRefusedNamesCreateNothing) {
  // This folder makes the first case below a duplicate name.
  folder("Area", plant.project);
  struct Case {
    const char* name;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"Area", 13, 14},
      {"A123456789012345678901234", SRV_NAME_TOO_LONG, 12},  // 25 characters
      {"", SRV_NAME_REFUSED, 12},
      {" Area", SRV_NAME_REFUSED_B, 12},
  };
  for (const Case& c : cases) {
    TvResult r = gl_HierCreate(plant.project, c.name, plant.project, 0, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.name;
    EXPECT_EQ(read(r).location, c.location) << c.name;
  }
  // Four refusals later the project still has just the one folder.
  EXPECT_EQ(names(plant.project, 4), std::vector<std::string>{"Area"});
  TvResult r = gl_HierCreate(plant.project, "X", plant.cpu, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_HIER);
}

TEST_F(Hierarchy, RenameToOwnNameSucceedsToASiblingsNameIsRefused) {
  std::uint64_t a = folder("A", plant.project);
  folder("B", plant.project);
  // The check for duplicates has to leave out the folder being renamed, or its own name would
  // count as taken.
  EXPECT_EQ(gl_HierRename(a, "A", TV_OWN_TRANSACTION), 0u);
  TvResult r = gl_HierRename(a, "B", TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 13u);
  EXPECT_EQ(read(r).location, 15);
  EXPECT_EQ(gl_HierRename(a, "C", TV_OWN_TRANSACTION), 0u);
  // Renaming keeps the folder's place: C stands where A was, before B.
  EXPECT_EQ(names(plant.project, 4), (std::vector<std::string>{"C", "B"}));
}

TEST_F(Hierarchy, DeleteRefusesAFolderWithAChartTheTreeDeleteTakesItAll) {
  std::uint64_t f = folder("Old", plant.project);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Gone");
  ASSERT_EQ(gl_ObjectHierAssign(chart, f, TV_OWN_TRANSACTION), 0u);
  // The refusal leaves folder and chart in place, which is what lets the tree delete below find
  // both.
  TvResult r = gl_HierDelete(f, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x1000Cu);
  EXPECT_EQ(read(r).location, 11);
  EXPECT_EQ(gl_HiersDelete(f, TV_OWN_TRANSACTION), 0u);
  // The chart object itself is gone, not just its link to the folder.
  EXPECT_EQ(tvtest::kindOf(chart), OK_NONE);
  EXPECT_EQ(tvtest::kindOf(f), OK_NONE);
  std::uint64_t empty = folder("Empty", plant.project);
  EXPECT_EQ(gl_HierDelete(empty, TV_OWN_TRANSACTION), 0u);
}

TEST_F(Hierarchy, NothingMovesIntoItsOwnSubtree) {
  std::uint64_t outer = folder("Outer", plant.project);
  std::uint64_t inner = folder("Inner", outer);
  std::uint64_t top = tvtest::makeChart(plant.cpu, "Top");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Nested", top);
  struct Case {
    // In each pair the target is the object itself or lies below it, once for folders and once for
    // charts. Such a move would cut the branch off from the project and close it into a ring.
    std::uint64_t object, target;
  } cases[] = {{outer, inner}, {outer, outer}, {top, nested}, {top, top}};
  for (const Case& c : cases) {
    TvResult r = gl_ObjectHierMove(c.object, c.target, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_NOT_HIER);
    EXPECT_EQ(read(r).location, 5);
  }
  EXPECT_EQ(hierParent(inner), outer);
  EXPECT_EQ(hierParent(outer), plant.project);
  EXPECT_EQ(hierParent(nested), top);
  EXPECT_EQ(hierParent(top), plant.cpu);

  // Allowed moves: a folder into a sibling folder, a chart under another chart and back to the top.
  std::uint64_t other = folder("Other", plant.project);
  EXPECT_EQ(gl_ObjectHierMove(inner, other, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(hierParent(inner), other);
  std::uint64_t second = tvtest::makeChart(plant.cpu, "Second");
  EXPECT_EQ(gl_ObjectHierMove(second, nested, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(hierParent(second), nested);
  // Target 0 takes a chart out of its parent chart and puts it directly under the CPU again.
  EXPECT_EQ(gl_ObjectHierMove(second, 0, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(hierParent(second), plant.cpu);

  // A folder cannot go under a chart. The id is the same as for the subtree refusals, but location
  // 3 instead of 5 tells the two apart.
  TvResult r = gl_ObjectHierMove(outer, top, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_HIER);
  EXPECT_EQ(read(r).location, 3);
  r = gl_ObjectHierMove(plant.cpu, outer, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 4);
}

TEST_F(Hierarchy, ElementsAreCreatedListedChangedRenamedAndDeleted) {
  std::uint64_t f = folder("Pictures", plant.project);
  OutHierElement in{};
  std::strcpy(in.name, "Overview");
  std::strcpy(in.comment, "the whole plant");
  std::strcpy(in.path, "pictures\\overview");
  in.kind = 3;
  TvObjectId element = 0;
  ASSERT_EQ(gl_HierElementCreate(f, &in, &element, TV_OWN_TRANSACTION), 0u);
  TvObjectId again = 0;
  // The same name in the same folder is refused with a different code from the 13 that folders
  // give.
  TvResult r = gl_HierElementCreate(f, &in, &again, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x10020u);
  EXPECT_EQ(read(r).location, 11);

  OutHierElement out{};
  TvObjectId id = 0;
  r = gl_HierElementsGet(MODE_FIRST, f, &out, &id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_ITEM);
  EXPECT_EQ(id, element);
  EXPECT_STREQ(out.name, "Overview");
  EXPECT_STREQ(out.path, "pictures\\overview");
  EXPECT_EQ(out.kind, 3);
  // This reader takes no cursor argument, so the call simply follows the MODE_FIRST call for the
  // same folder.
  r = gl_HierElementsGet(MODE_NEXT, f, &out, &id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_ITEM);
  EXPECT_EQ(id, 0u);

  // The name stays empty here, yet the element is still called "Overview" afterwards: setting
  // attributes leaves the name alone.
  OutHierElement change{};
  std::strcpy(change.comment, "north side");
  std::strcpy(change.path, "p\\north");
  // 0x105 is 0x100 + 5, so the kind read back below is 5.
  change.kind = 0x105;  // the low byte is kept
  ASSERT_EQ(gl_HierElementAttributesSet(element, &change, TV_OWN_TRANSACTION), 0u);
  // A path that does not end within its field is refused and changes nothing.
  std::memset(change.path, 'x', sizeof change.path);
  r = gl_HierElementAttributesSet(element, &change, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  // The values read back are those of the successful call, not of the refused one after it.
  ASSERT_EQ(gl_HierElementAttributesGet(element, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.name, "Overview");
  EXPECT_STREQ(out.comment, "north side");
  EXPECT_STREQ(out.path, "p\\north");
  EXPECT_EQ(out.kind, 5);

  OutHierElement second{};
  std::strcpy(second.name, "Detail");
  TvObjectId detail = 0;
  ASSERT_EQ(gl_HierElementCreate(f, &second, &detail, TV_OWN_TRANSACTION), 0u);
  r = gl_HierElementRename(element, "Detail", TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 13u);
  EXPECT_EQ(read(r).location, 15);
  EXPECT_EQ(gl_HierElementRename(element, "Main", TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(names(f, 5), (std::vector<std::string>{"Main", "Detail"}));
  // The renamed element is found under its new name only.
  r = gl_HierElementCreate(f, &in, &again, TV_OWN_TRANSACTION);
  EXPECT_EQ(r, 0u);

  EXPECT_EQ(gl_HierElementDelete(detail, TV_OWN_TRANSACTION), 0u);
  r = gl_HierElementDelete(f, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_HIER);
  // "Detail" is deleted, the refused delete of the folder took nothing, and the newly created
  // "Overview" stands behind "Main".
  EXPECT_EQ(names(f, 5), (std::vector<std::string>{"Main", "Overview"}));
}

TEST_F(Hierarchy, LogicalPathAndItsLeadingPart) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Boiler");
  OutHierPath out;
  ASSERT_EQ(gl_HierGet(chart, &out, TV_OWN_TRANSACTION), 0u);
  OutObject cpu{};
  ASSERT_EQ(gl_ObjectAttributesGet(plant.cpu, &cpu, TV_OWN_TRANSACTION), 0u);
  // The CPU's name is read from the server, so the test does not depend on what makePlant calls
  // it. In the source "\\" is a single backslash.
  EXPECT_EQ(std::string(out.path), std::string(cpu.name) + "\\Boiler");
  // No double backslash: the leading part is the whole path.
  EXPECT_STREQ(out.leadingPath, out.path);
  // out was not cleared before the call, so the zeros have to come from the call itself.
  for (std::uint8_t b : out.reserved0) EXPECT_EQ(b, 0);
  ASSERT_EQ(gld_HierGet(chart, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.leadingPath, out.path);

  std::uint64_t f = folder("F", plant.project);
  // A folder is refused here although it is part of the hierarchy.
  TvResult r = gl_HierGet(f, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
}

}  // namespace
}  // namespace hierarchy_folders_test
