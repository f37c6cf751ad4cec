// Object attributes and comments: the kind-independent view, comments kept in
// records or property objects, and the property block.
#include <cstring>
#include <string>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace attributes_comments_test {
namespace {

using tvtest::read;

// Every test starts from a plant of its own and creates charts, types and blocks below its CPU.
// What one reader returns is then checked against a second reader or against the text that was
// set.
class Attributes : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }
  // Reads a comment back through the general getter. The buffer takes the longest comment these
  // tests store, 256 characters, plus the terminator. A failed read is reported with EXPECT,
  // because ASSERT cannot be used in a function that returns a value.
  std::string comment(std::uint64_t id) {
    char text[257];
    EXPECT_EQ(gl_ObjectCommentGet(id, text, TV_OWN_TRANSACTION), 0u);
    return text;
  }
  tvtest::Plant plant;
};

TEST_F(Attributes, ChartCommentReadsBackThroughTheChartListAndTheAttributeReader) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Dosing");
  ASSERT_EQ(gl_ObjectCommentSet(chart, "doses the acid", TV_OWN_TRANSACTION), 0u);

  OutChart listed;
  TvObjectId found = 0;
  TvResult r = gl_ChartsGet(MODE_FIRST, plant.cpu, listed, found, TV_OWN_TRANSACTION);
  // The CPU holds a single chart, so the first hit may also be reported as the last one. Both
  // answers count as found.
  ASSERT_EQ(read(r).id == RES_OK || read(r).id == RES_LAST_CHART, true);
  EXPECT_EQ(found, chart);
  EXPECT_STREQ(listed.comment, "doses the acid");

  OutObject o;
  ASSERT_EQ(gl_ObjectAttributesGet(chart, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.comment, "doses the acid");
  EXPECT_STREQ(o.name, "Dosing");
  EXPECT_EQ(o.kind, OET_CHART);
  EXPECT_EQ(o.subKind, 1);
  EXPECT_EQ(comment(chart), "doses the acid");
  // The chart's body shows the same comment.
  tvtest::Tx tx(TM_READ);
  // The chart and its body are separate objects, so the body's id has to be looked up before its
  // attributes can be read. The read transaction ends before the next call, which asks for one of
  // its own.
  std::uint64_t body = 0;
  srv_ReplicationIdGet(tx.h(), chart, &body);
  tx.commit();
  ASSERT_EQ(gld_ObjectAttributesGet(body, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.comment, "doses the acid");
  EXPECT_EQ(o.subKind, 1);
}

TEST_F(Attributes, CommentsAreRefusedWhenLongerThanTheirPlaceAndNothingChanges) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C", 0, 1, "kept");
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {{"I"}}, {{"O"}});
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  ASSERT_EQ(gl_ObjectCommentSet(block, "short", TV_OWN_TRANSACTION), 0u);
  // Each row holds the shortest length that must be refused and the comment that has to survive
  // the refusal.
  struct Case {
    std::uint64_t id;
    std::size_t length;  // one character more than the place keeps
    const char* before;
  } cases[] = {{block, 81, "short"}, {chart, 257, "kept"}};
  for (const Case& c : cases) {
    // For the block, 81 characters are refused and "short" still reads back. After pop_back the
    // remaining 80 are accepted and read back whole. For the chart the same happens at 257 and
    // 256.
    std::string text(c.length, 'x');
    TvResult r = gl_ObjectCommentSet(c.id, text.c_str(), TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
    EXPECT_EQ(comment(c.id), c.before);
    text.pop_back();
    EXPECT_EQ(gl_ObjectCommentSet(c.id, text.c_str(), TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(comment(c.id), text);
  }
}

TEST_F(Attributes, BlockShowsItsTypeItsChartAndItsChartsPathWithSubKindKept) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Heat");
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "CTRL", {{"X"}}, {{"Y"}});
  std::uint64_t block = tvtest::makeBlock(chart, type, "Ctrl1");
  OutObject o;
  // Filling the structure with 0x7F makes a field the reader skips visible: the zeros expected
  // below for subKind and mappingValue can then only come from the reader.
  std::memset(&o, 0x7F, sizeof o);
  ASSERT_EQ(gl_ObjectAttributesGet(block, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(o.kind, OET_BLOCK);
  EXPECT_STREQ(o.name, "Ctrl1");
  EXPECT_STREQ(o.typeName, "CTRL");
  EXPECT_STREQ(o.parentName, "Heat");
  EXPECT_EQ(o.subKind, 0);
  char chartPath[286], programPath[257];
  // The block's path is compared with what the chart's own path call gives, so the test does not
  // depend on how a path is spelled. The program path is a required output that plays no part
  // here.
  ASSERT_EQ(gl_ChartPathGet(chart, chartPath, programPath, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.path, chartPath);
  EXPECT_EQ(o.mappingValue, 0);

  OutObject t;
  ASSERT_EQ(gl_ObjectAttributesGetV7_01(type, &t, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(t.kind, OET_BLOCK_TYPE);
  EXPECT_STREQ(t.name, "CTRL");
}

TEST_F(Attributes, KindsOutsideEachReadersListAreRefused) {
  ASSERT_EQ(gl_HierCreate(plant.project, "F", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  HierCursor cursor{};
  TvObjectId folder = 0;
  OutObject o;
  // Creating the folder returns no id, so it is fetched by listing the project's hierarchy. The
  // element below needs it as its parent.
  gl_HiersGet(MODE_FIRST, plant.project, 4, &cursor, &folder, &o, TV_OWN_TRANSACTION);
  OutHierElement e{};
  std::strcpy(e.name, "Pic");
  TvObjectId element = 0;
  ASSERT_EQ(gl_HierElementCreate(folder, &e, &element, TV_OWN_TRANSACTION), 0u);

  // The element exists and is valid, yet its kind is not one this reader serves. The location is
  // checked as well as the id, to pin down which step refused.
  TvResult r = gl_ObjectAttributesGet(element, &o, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 2);
  // Elements and folders keep comments of their own.
  ASSERT_EQ(gl_ObjectCommentSet(element, "picture", TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(comment(element), "picture");
  ASSERT_EQ(gl_ObjectCommentSet(folder, "area", TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_ObjectAttributesGet(folder, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.comment, "area");
  EXPECT_EQ(o.kind, OET_HIER_NODE);

  OutObjectProperties p;
  // The folder was just accepted by the attribute reader, but the property reader refuses it, and
  // with a different id than the element got above. The two readers serve different kinds.
  r = gl_ObjectPropertiesGet(folder, &p, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(read(r).location, 2);
  char text[257];
  // Id 0 names no object. The comment getter gives the same id as the property reader here, and
  // only the location, 10 instead of 2, tells the refusals apart.
  r = gl_ObjectCommentGet(0, text, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(read(r).location, 10);
}

TEST_F(Attributes, PropertiesOfChartsCarryTheLogicalPathOthersOnlyTheName) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Tank", 0, 1, "level");
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "LEVEL", {{"I"}}, {{"O"}});
  OutObjectProperties p;
  ASSERT_EQ(gl_ObjectPropertiesGet(chart, &p, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(p.name, "Tank");
  OutHierPath logical;
  // The expected path comes from the hierarchy call, which shows that the property block carries
  // the logical path of a chart.
  ASSERT_EQ(gl_HierGet(chart, &logical, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(p.path, logical.path);
  EXPECT_STREQ(p.comment, "level");
  EXPECT_EQ(p.value, OK_CHART);

  OutObjectPropertiesV8_0 v;
  ASSERT_EQ(gl_ObjectPropertiesGetV8_0(type, &v, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(v.name, "LEVEL");
  // A block type has a name but no logical path, and the field must then be an empty string.
  EXPECT_STREQ(v.path, "");
}

}  // namespace

namespace {

TEST_F(Attributes, PropertiesCarryTheAuthorThatWasSet) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Tank");
  struct Case {
    const char* what;
    std::uint64_t object;
  } cases[] = {{"chart", chart}, {"CPU", plant.cpu}};
  // The chart goes first, so the empty author expected for the CPU in the second round also shows
  // that setting the chart's author did not spill over to another object.
  for (const Case& k : cases) {
    OutObjectProperties p;
    ASSERT_EQ(gl_ObjectPropertiesGet(k.object, &p, TV_OWN_TRANSACTION), 0u) << k.what;
    EXPECT_STREQ(p.author, "") << k.what << ": none set yet";
    char author[41] = "J. Miller";
    ASSERT_EQ(gl_ObjectAuthorSet(k.object, author, TV_OWN_TRANSACTION), 0u) << k.what;
    ASSERT_EQ(gl_ObjectPropertiesGet(k.object, &p, TV_OWN_TRANSACTION), 0u) << k.what;
    EXPECT_STREQ(p.author, "J. Miller") << k.what;
    OutObjectPropertiesV8_0 v;
    // The author is written once and read through both property readers, so the two structures
    // have to agree.
    ASSERT_EQ(gl_ObjectPropertiesGetV8_0(k.object, &v, TV_OWN_TRANSACTION), 0u) << k.what;
    EXPECT_STREQ(v.author, "J. Miller") << k.what;
  }
}

}  // namespace
}  // namespace attributes_comments_test
