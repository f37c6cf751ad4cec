// Look-ups by name and path: each finds what was created and answers its
// not-found code for a name that does not exist; chart paths turn back into
// the same chart; the access hook guards the look-ups by path.
#include <cstring>
#include <functional>
#include <string>

#include <records/family.h>
#include <records/proc_group.h>

#include "pendrick/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace lookup_names_paths_test {
namespace {

using tvtest::read;

// Each test begins with a newly made plant and with the access hook cleared, and clears the hook
// again at the end, so an answer scripted in one test cannot reach the next. The project and CPU
// names are read back through the exports, so the expected paths follow whatever names makePlant
// gave.
class Lookup : public tvtest::Fixture {
 protected:
  // The order matters: the base fixture comes up first, the hook is reset before anything is
  // looked up, and the names can be read only once the plant exists.
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    plant = tvtest::makePlant();
    projectName = nameOf(plant.project);
    cpuName = nameOf(plant.cpu);
  }
  void TearDown() override {
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }
  // A failed read fails the test but still returns: the record was zeroed, so the name then comes
  // out empty.
  static std::string nameOf(std::uint64_t id) {
    OutObject o{};
    EXPECT_EQ(gl_ObjectAttributesGet(id, &o, TV_OWN_TRANSACTION), 0u);
    return o.name;
  }
  // Gives the object that the server keeps behind the CPU; makeGroup uses it both as the parent
  // and as the owner of the name key.
  std::uint64_t program() {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    srv_ReplicationIdGet(tx.h(), plant.cpu, &p);
    return p;
  }
  // Families are made by the server; runtime groups have no creation call of
  // their own: they are made in the store as the server keeps them.
  std::uint64_t makeFamily(const char* name) { return tvtest::makeFamily(plant.cpu, name); }
  // A group needs three writes in one transaction: the object under its parent, the name in its
  // record, and a key under the same parent that leads from the name to the id. Without the commit
  // at the end none of them would outlast tx.
  std::uint64_t makeGroup(const char* name) {
    tvtest::Tx tx;
    std::uint64_t id = 0, prog = program();
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, talvex::rec::proc_group::kSize, prog, &id)), 0u);
    void* r = nullptr;
    tms_ObjectWrite(tx.h(), id, &r);
    talvex::rec::proc_group::name.set(r, name);
    EXPECT_EQ(rms_ErrorIdGet(tms_KeySet(tx.h(), prog, KK_PROC_GROUP, name, id)), 0u);
    tx.commit();
    return id;
  }
  // gl_ChartPathGet of an object, then gl_ChartIdGet of that path.
  std::uint64_t roundTrip(std::uint64_t object, std::string* path = nullptr) {
    char chartPath[286], programPath[257];
    EXPECT_EQ(gl_ChartPathGet(object, chartPath, programPath, TV_OWN_TRANSACTION), 0u);
    // The program path is the same for whatever object is asked about, even for a chart filed in a
    // folder, whose chart path does not mention the CPU.
    EXPECT_EQ(std::string(programPath), projectName + "\\" + cpuName);
    if (path) *path = chartPath;
    TvObjectId chart = 0;
    // The path goes back in exactly as it came out, so this checks that the two exports agree on
    // the format as well as on the chart.
    EXPECT_EQ(gl_ChartIdGet(plant.cpu, chartPath, &chart, TV_OWN_TRANSACTION), 0u) << chartPath;
    return chart;
  }

  tvtest::Plant plant;
  std::string projectName, cpuName;
};

TEST_F(Lookup, EveryFinderFindsWhatWasCreatedAndNotWhatWasNot) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "PID", {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Loop");
  std::uint64_t block = tvtest::makeBlock(chart, type, "PID1");
  std::uint64_t family = makeFamily("Control");
  std::uint64_t group = makeGroup("Fast");

  // One row per finder. An expected id of 0 means that the id is not known beforehand, as for the
  // task CYCLE, which this test does not create; then any id but 0 will do. clearsId marks the
  // finders whose id is checked to be 0 after a miss; for the others the id is left unchecked.
  struct Finder {
    const char* what;
    std::function<TvResult(const char*, TvObjectId*)> find;
    const char* name;
    std::uint64_t expected;
    std::uint32_t notFound;
    std::uint16_t location;
    bool clearsId;
  };
  // The record is static so that the returned pointer outlives the lambda. Each call overwrites
  // it, so a result must be used before the next call, and the name has to fit its field with the
  // closing zero.
  auto blockRecord = [](const char* name) {
    static BlockIdNameRecord record;
    // Filler instead of zeros: a finder that did take this part into account would be given a
    // value that matches nothing.
    std::memset(record.unread, 'r', sizeof record.unread);  // not read
    std::memset(record.name, 0, sizeof record.name);
    std::strcpy(record.name, name);
    return static_cast<const BlockIdNameRecord*>(&record);
  };
  std::uint64_t cpu = plant.cpu, project = plant.project;
  Finder finders[] = {
      {"cpu by name", [&](const char* n, TvObjectId* id) { return gl_CpuIdGet(project, n, *id, TV_OWN_TRANSACTION); },
       cpuName.c_str(), cpu, RES_CPU_NOT_FOUND, 12, false},
      {"cpu by path",
       [&](const char* n, TvObjectId* id) {
         // The project part is put in front here, so the miss asks for "Nowhere" in a project that
         // exists, and it is the CPU that is not found.
         return gl_CpuIdGet((projectName + "\\" + n).c_str(), *id, TV_OWN_TRANSACTION);
       },
       cpuName.c_str(), cpu, RES_CPU_NOT_FOUND, 8, true},
      {"family", [&](const char* n, TvObjectId* id) { return gl_FamilyIdGet(cpu, n, id, TV_OWN_TRANSACTION); },
       "Control", family, RES_FAMILY_NOT_FOUND, 11, false},
      {"block type", [&](const char* n, TvObjectId* id) { return gl_BlockTypeIdGet(cpu, n, id, TV_OWN_TRANSACTION); },
       "PID", type, RES_BLOCK_TYPE_NOT_FOUND, 11, false},
      {"block type of any object",
       [&](const char* n, TvObjectId* id) { return gl_BlockTypeIdGetV6_0(block, n, id, TV_OWN_TRANSACTION); }, "PID",
       type, RES_BLOCK_TYPE_NOT_FOUND, 11, false},
      {"block",
       [&](const char* n, TvObjectId* id) { return gl_BlockIdGet(chart, blockRecord(n), id, TV_OWN_TRANSACTION); },
       "PID1", block, RES_BLOCK_NOT_FOUND, 5, true},
      {"task", [&](const char* n, TvObjectId* id) { return gl_AsTaskIdGet(cpu, n, id, TV_OWN_TRANSACTION); },
       "CYCLE", 0, RES_NOT_FOUND, 11, true},
      {"group", [&](const char* n, TvObjectId* id) { return gl_GroupIdGet(cpu, n, id, TV_OWN_TRANSACTION); }, "Fast",
       group, RES_NOT_FOUND, 7, true},
  };
  for (const Finder& f : finders) {
    TvObjectId id = 0;
    TvResult r = f.find(f.name, &id);
    EXPECT_EQ(r, 0u) << f.what;
    if (f.expected) {
      EXPECT_EQ(id, f.expected) << f.what;
    } else {
      EXPECT_NE(id, 0u) << f.what;
    }

    // A value that is neither 0 nor a result, so that clearing the id can be told from leaving it
    // alone.
    id = 12345;
    r = f.find("Nowhere", &id);
    EXPECT_EQ(read(r).id, f.notFound) << f.what;
    EXPECT_EQ(read(r).location, f.location) << f.what;
    if (f.clearsId) {
      EXPECT_EQ(id, 0u) << f.what;
    }
  }
  // The light-read twins find the same objects.
  TvObjectId id = 0;
  // The same id variable serves all three calls. Each call expects a different object, so a value
  // left over from the call before would not pass.
  EXPECT_EQ(gld_CpuIdGet3(project, cpuName.c_str(), &id, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(id, cpu);
  EXPECT_EQ(gld_BlockIdGet(chart, blockRecord("PID1"), &id, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(id, block);
  EXPECT_EQ(gld_GroupIdGet(cpu, "Fast", &id, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(id, group);
}

TEST_F(Lookup, NamesLongerThanTheirFieldAreRefused) {
  TvObjectId id = 7;
  std::string longName(25, 'C');
  TvResult r = gl_CpuIdGet(plant.project, longName.c_str(), id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  r = gl_AsTaskIdGet(plant.cpu, std::string(23, 'T').c_str(), &id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(id, 0u);
  BlockIdNameRecord record;
  // Filling the whole record leaves no zero byte anywhere in it, so the name has no end within its
  // field.
  std::memset(&record, 'b', sizeof record);  // a block name without its end
  r = gl_BlockIdGet(tvtest::makeChart(plant.cpu, "C"), &record, &id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
}

TEST_F(Lookup, CpuOfAnObjectWithItsRecord) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "X");
  TvObjectId cpu = 0;
  OutCpu out;
  // The pattern makes the later checks count: the empty comment and the zero in reserved2 must
  // have been written by the call.
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(gl_CpuIdGet(chart, cpu, out, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(cpu, plant.cpu);
  EXPECT_EQ(cpuName, out.name);
  EXPECT_STREQ(out.comment, "");
  EXPECT_EQ(out.reserved2[0], 0);
  ASSERT_EQ(gld_CpuIdGet2(chart, &cpu, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(cpu, plant.cpu);
}

TEST_F(Lookup, ChartPathsTurnBackIntoTheSameChart) {
  std::uint64_t top = tvtest::makeChart(plant.cpu, "Top");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Inner", top);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "ADD", {{"A"}}, {{"Q"}});
  std::uint64_t block = tvtest::makeBlock(nested, type, "Add1");
  // gl_HierCreate hands back no id, so the folder is fetched by listing the project. RES_LAST_ITEM
  // is a success here: the first item is delivered and is also the last one.
  ASSERT_EQ(gl_HierCreate(plant.project, "Area", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  HierCursor cursor{};
  TvObjectId area = 0;
  OutObject o;
  ASSERT_EQ(read(gl_HiersGet(MODE_FIRST, plant.project, 4, &cursor, &area, &o, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  std::uint64_t filed = tvtest::makeChart(plant.cpu, "Filed");
  ASSERT_EQ(gl_ObjectHierAssign(filed, area, TV_OWN_TRANSACTION), 0u);

  std::string path;
  EXPECT_EQ(roundTrip(top, &path), top);
  EXPECT_EQ(path, cpuName + "\\Top");
  EXPECT_EQ(roundTrip(nested, &path), nested);
  EXPECT_EQ(path, cpuName + "\\Top\\Inner");
  // For a chart assigned to a folder the path starts with the folder, not with the CPU name as in
  // the two cases above.
  EXPECT_EQ(roundTrip(filed, &path), filed);
  EXPECT_EQ(path, "Area\\Filed");
  // From a block and its parameter: the chart of the block's body.
  EXPECT_EQ(roundTrip(block), nested);
  EXPECT_EQ(roundTrip(tvtest::paraOf(block, "A")), nested);

  TvObjectId chart = 99;
  TvResult r = gl_ChartIdGet(plant.cpu, (cpuName + "\\Nowhere").c_str(), &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_CHART_NOT_FOUND);
  EXPECT_EQ(read(r).location, 18);
  EXPECT_EQ(chart, 0u);
  // The right name under the wrong path is not that chart.
  r = gl_ChartIdGet(plant.cpu, (cpuName + "\\Inner").c_str(), &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_CHART_NOT_FOUND);
  // Top exists, so the refusal concerns the last part, which at 23 characters is too long. It is
  // reported as a name error, not as a missing chart.
  r = gld_ChartIdGet(plant.cpu, (cpuName + "\\Top\\" + std::string(23, 'n')).c_str(), &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NAME_TOO_LONG);
  EXPECT_EQ(read(r).location, 17);
  EXPECT_EQ(chart, 0u);
  // A path without its end inside 257 bytes is refused.
  std::string unended(300, 'p');
  r = gl_ChartIdGet(plant.cpu, unended.c_str(), &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);

  char chartPath[286], programPath[257];
  // A CPU lies in no chart, so there is no chart path to give and the kind of object is refused.
  r = gl_ChartPathGet(plant.cpu, chartPath, programPath, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 12);
}

TEST_F(Lookup, AccessHookGuardsTheLookupsByPath) {
  std::string path = projectName + "\\" + cpuName;
  TvObjectId cpu = 0;
  // No listener: access is allowed without asking anyone.
  ASSERT_EQ(gl_CpuIdGet(path.c_str(), cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(cpu, plant.cpu);
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_AccessEnabled"), 0);

  // The hook replies with an answer code and an access value, and both count. Answer 0 with access
  // 0 is denied, and so is answer 1 although access is 1; answer 2 becomes a cancellation, and 7
  // an invalid value. The pair 0 and 1, used after the loop, lets the caller in.
  struct Case {
    int answer;
    std::int32_t access;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{0, 0, RES_ACCESS_DENIED, 12}, {1, 1, RES_ACCESS_DENIED, 12}, {2, 1, RES_CANCELLED, 12},
               {7, 1, RES_INVALID_VALUE, 12}};
  for (const Case& c : cases) {
    // One scripted reply serves both look-ups of the round, the CPU by path and the project by
    // name, so it must hold for more than one call.
    pendrick_ctl_Script(plant.cpu, "OES_AccessEnabled", c.answer, c.access);
    cpu = 42;
    TvResult r = gld_CpuIdGet(path.c_str(), &cpu, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.answer;
    EXPECT_EQ(cpu, 0u) << "a refused caller gets no id";
    TvObjectId project = 42;
    r = gl_ProjectIdGet(projectName.c_str(), project, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.answer;
    EXPECT_EQ(project, 0u);
  }
  // Access granted after four refusals shows that a refusal is not remembered for the path.
  pendrick_ctl_Script(plant.cpu, "OES_AccessEnabled", 0, 1);
  ASSERT_EQ(gl_CpuIdGet(path.c_str(), cpu, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(cpu, plant.cpu);
}

}  // namespace
}  // namespace lookup_names_paths_test
