// The name readers answer every kind that bears a name, and the selections
// hand the same names back.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <morrin.h>
#include <talvex/gl_naming.h>
#include <talvex/gl_select.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace naming_readers_test {
namespace {

using tvtest::read;

// The base SetUp runs first; then a project and a CPU inside it are made under unique names. Both
// names are kept as strings so the tests can compare what a reader returns with exactly what was
// passed in.
class NameReaders : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    projectName = tvtest::uniqueName("Pn");
    plant.project = tvtest::makeProject(projectName.c_str());
    cpuName = tvtest::uniqueName("Cn");
    plant.cpu = tvtest::makeCpu(plant.project, cpuName.c_str(), CF_Y5);
  }
  // Looks up the body id of a chart inside a read transaction of its own. A failed lookup is
  // recorded but does not stop the test, and body starts at 0 so the return value is defined even
  // then.
  std::uint64_t bodyOf(std::uint64_t chart) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
    return body;
  }
  std::string projectName, cpuName;
  tvtest::Plant plant;
};

TEST_F(NameReaders, EveryNamedKindReadsBackItsName) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Mixer");
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Steps", 0, 2);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "Adder", {{"IN1", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  std::uint64_t block = tvtest::makeBlock(chart, type, "Add1");
  ASSERT_EQ(gl_HierCreate(plant.project, "Area", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  TvObjectId folder = 0, element = 0, task = 0;
  {
    // gl_HierCreate hands back no id, so the new folder is fetched as the project's first child.
    // The result code is not looked at here; folder starts at 0 and the assertion below catches a
    // lookup that found nothing.
    OutObject child{};
    HierCursor cursor{};
    gl_HiersGet(MODE_FIRST, plant.project, 4, &cursor, &folder, &child, TV_OWN_TRANSACTION);
    ASSERT_NE(folder, 0u);
  }
  OutHierElement e{};
  std::strcpy(e.name, "Valve");
  ASSERT_EQ(gl_HierElementCreate(folder, &e, &element, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_AsTaskIdGet(plant.cpu, "CYCLE", &task, TV_OWN_TRANSACTION), 0u);

  // A chart body has no expected name of its own: bodyOf(chart) must read as "Mixer", the name of
  // the chart it belongs to.
  struct Case {
    const char* what;
    std::uint64_t object;
    std::string name;
  } cases[] = {
      {"project", plant.project, projectName}, {"CPU", plant.cpu, cpuName},
      {"chart", chart, "Mixer"},              {"Jix chart body", bodyOf(chart), "Mixer"},
      {"SFC chart body", bodyOf(sfc), "Steps"}, {"block", block, "Add1"},
      {"parameter", tvtest::paraOf(block, "IN1"), "IN1"},
      {"folder", folder, "Area"},             {"hierarchy element", element, "Valve"},
      {"runtime task", task, "CYCLE"},        {"block type", type, "Adder"},
  };
  using Reader = std::function<TvResult(TvObjectId, char*)>;
  // The lambdas fix the transaction argument, so four functions fit one signature and run against
  // the same cases.
  struct Named {
    const char* reader;
    Reader read;
    bool paths;  // a parameter reads as its variable path
  } readers[] = {
      {"gl_ObjectNameGet", [](TvObjectId o, char* n) { return gl_ObjectNameGet(o, n, TV_OWN_TRANSACTION); }, false},
      {"gld_ObjectNameGet", [](TvObjectId o, char* n) { return gld_ObjectNameGet(o, n, TV_OWN_TRANSACTION); }, false},
      {"gl_ObjectNameGetV7_1", [](TvObjectId o, char* n) { return gl_ObjectNameGetV7_1(o, n, TV_OWN_TRANSACTION); },
       true},
      {"gl_ObjectNameGetV8_0", [](TvObjectId o, char* n) { return gl_ObjectNameGetV8_0(o, n, TV_OWN_TRANSACTION); },
       false},
  };
  for (const Named& r : readers) {
    for (const Case& k : cases) {
      // The expected text "IN1" is the plain name, which a path reader does not return for a
      // parameter.
      if (r.paths && k.object == tvtest::paraOf(block, "IN1")) continue;
      char name[513];
      // The filler exposes a reader that writes nothing or leaves out the terminator; the zero in
      // the last byte keeps the string construction below inside the buffer.
      std::memset(name, 'x', sizeof name);
      name[sizeof name - 1] = '\0';
      EXPECT_EQ(read(r.read(k.object, name)).id, 0u) << r.reader << " " << k.what;
      EXPECT_EQ(std::string(name), k.name) << r.reader << " " << k.what;
    }
  }
}

TEST_F(NameReaders, AFailedReadOfTheRecordIsAFailureNotAnEmptyName) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Mixer");
  // Both ids are fetched while the list is built, before the first failure is armed, so bodyOf
  // itself is not hit by it.
  for (std::uint64_t object : {plant.cpu, bodyOf(chart)}) {
    quassel_ctl_FailCall("tms_ObjectRead", 1, 0x10099);
    // Starts non-empty so that the check for an empty name proves the reader cleared it.
    char name[52] = "x";
    TvResult r = gl_ObjectNameGet(object, name, TV_OWN_TRANSACTION);
    // Disarmed before the checks, so the failure cannot leak into later calls or the next pass.
    quassel_ctl_Reset();
    EXPECT_EQ(read(r).id, 0x10099u) << object;
    EXPECT_EQ(name[0], '\0');
  }
}

TEST_F(NameReaders, TheTaskSelectionHandsBackTheTaskNames) {
  std::vector<std::string> names;
  // The bound of 50 ends the loop even if the selection keeps answering without reporting its last
  // item.
  for (int mode = MODE_FIRST, n = 0; n < 50; mode = MODE_NEXT, ++n) {
    char name[52] = {};
    TvObjectId id = 0;
    TvResult r = gl_Select(mode, 6, "", plant.cpu, "", name, &id, TV_OWN_TRANSACTION);
    // An error ends the loop without a name, whereas RES_LAST_ITEM still comes with one: it is
    // stored first and the loop left afterwards.
    if (read(r).id != 0 && read(r).id != RES_LAST_ITEM) break;
    names.push_back(name);
    if (read(r).id == RES_LAST_ITEM) break;
  }
  // Needed because the loop leaves quietly on an error, and the check for empty names below would
  // pass on an empty list.
  ASSERT_FALSE(names.empty());
  EXPECT_NE(std::find(names.begin(), names.end(), "CYCLE"), names.end());
  for (const std::string& n : names) EXPECT_FALSE(n.empty());
}

}  // namespace
}  // namespace naming_readers_test
