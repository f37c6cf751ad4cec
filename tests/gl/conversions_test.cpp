// Identifier conversions: host descriptors and back, element types,
// surrogates, existence checks, an object's project, offline resource,
// document and block type descriptors.
#include "support/fixture.h"

#include <cstring>
#include <functional>
#include <string>

#include <bostrel.h>
#include <clemmit.h>

#include "host/automation_control.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/ctrl_variable.h"
#include "records/project.h"
#include "support/charts.h"
#include "support/projects.h"

namespace conversions_test {
namespace {

using tvtest::Fixture;
using tvtest::Tx;
namespace rec = talvex::rec;

// Tests the conversions between database ids and host descriptors, and the lookups that start from
// an id: element type, surrogate, project, chart, offline resource, document and block type. The
// fixture makes a new plant and chart for each test and resets the host model around it; small
// helpers write objects and links directly, each in its own committed transaction. Refusals are
// told apart by code and by location, since one code can come from several steps. ControlObjects
// adds a control hierarchy and linked host objects, and also checks that the calls give back their
// host handles and arrays.
constexpr std::int32_t kThcMembers = 0x1101086;
constexpr std::uint16_t kCtrlSubObject = 111;
// An element type no conversion gives, inside the type's range of values.
constexpr OBJECT_ELE_TYPE kUnwritten = static_cast<OBJECT_ELE_TYPE>(31);

// Widens a six-field descriptor to the seven-field form that the conversions take. The seventh
// field is 0 unless a test wants to show that it does not matter.
tagTOD todOf(const OD& od, std::int32_t seventh = 0) {
  return tagTOD{od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId, seventh};
}

class Conversions : public Fixture {
 protected:
  // The base fixture comes first. The host is then emptied and object set 1 selected, the set that
  // putHost and hostLink work with later.
  void SetUp() override {
    Fixture::SetUp();
    host_ctl_Reset();
    morrin_ctl_HostObjectSetSet(1);
    plant_ = tvtest::makePlant();
    chart_ = tvtest::makeChart(plant_.cpu, tvtest::uniqueName("CH").c_str());
  }
  // Some tests select object set 0 or 99, so set 1 is selected again before the base fixture is
  // taken down.
  void TearDown() override {
    host_ctl_Reset();
    morrin_ctl_HostObjectSetSet(1);
    Fixture::TearDown();
  }

  // Uses EXPECT because a googletest ASSERT cannot be used in a function that returns a value.
  // After a failure the caller goes on with whatever the descriptor then holds.
  OD odOf(std::uint64_t id) {
    OD od{};
    EXPECT_EQ(gl_ErrorIdGet(gl_ObjectId_2_OD(id, &od, TV_OWN_TRANSACTION)), 0) << id;
    return od;
  }
  // Gives the object that stands for the CPU's program, found by the same call that bodyOf uses
  // for a chart. Tests use it as the parent of the bare objects they create.
  std::uint64_t program() {
    Tx tx(TM_READ);
    std::uint64_t p = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant_.cpu, &p)), 0u);
    return p;
  }
  std::uint64_t bodyOf(std::uint64_t chart) {
    Tx tx(TM_READ);
    std::uint64_t b = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &b)), 0u);
    return b;
  }
  // A failing ASSERT leaves only this helper, before the commit; the test that called it goes on.
  void erase(std::uint64_t id) {
    Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectDelete(tx.h(), id)), 0u);
    tx.commit();
  }
  // The child comes before the parent: link(LK_CTRL_HIERARCHY, variable_, module_) puts the
  // variable below the module.
  void link(std::uint16_t kind, std::uint64_t child, std::uint64_t parent) {
    Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), kind, child, 0, parent, 0)), 0u);
    tx.commit();
  }

  tvtest::Plant plant_;
  std::uint64_t chart_ = 0;
};

// ---- descriptors ----------------------------------------------------------------------

TEST_F(Conversions, DescriptorsComeBackToTheSameObject) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "ADD_X", {{"IN1"}}, {{"OUT"}});
  std::uint64_t block = tvtest::makeBlock(chart_, type, "B1");
  std::uint64_t sfc = tvtest::makeChart(plant_.cpu, tvtest::uniqueName("SFC").c_str(), 0, 2);
  for (std::uint64_t id : {chart_, plant_.cpu, plant_.project, bodyOf(chart_), block, type, sfc, program()}) {
    OD od = odOf(id);
    TvObjectId back = 0;
    // The 77 in the seventh field must not disturb the way back; the light form below gets a 0
    // there and has to find the same id.
    EXPECT_EQ(gl_OD_2_ObjectId(todOf(od, 77), &back, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(back, id);
    back = 0;
    EXPECT_EQ(gld_OD_2_ObjectId(todOf(od), &back, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(back, id);
    OD light{};
    EXPECT_EQ(gld_ObjectId_2_OD(id, &light, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(std::memcmp(&light, &od, sizeof od), 0);
  }
  // A CPU carries the host's CPU type; everything in the CPU names it as its
  // unit and the project as its environment.
  OD cpu = odOf(plant_.cpu);
  EXPECT_EQ(cpu.objectType, SRV_OD_TYPE_CPU);
  OD chart = odOf(chart_);
  // Descriptor fields are 32 bits wide while ids have 64, so the id is narrowed for the
  // comparison.
  EXPECT_EQ(chart.objectId, static_cast<std::int32_t>(chart_));
  EXPECT_EQ(chart.unitType, SRV_OD_TYPE_CPU);
  EXPECT_EQ(chart.unitId, static_cast<std::int32_t>(plant_.cpu));
  EXPECT_EQ(chart.environmentType, SRV_OD_TYPE_PROJECT);
  EXPECT_EQ(chart.environmentId, static_cast<std::int32_t>(plant_.project));
}

TEST_F(Conversions, DescriptorsThatNameNothingAreRefused) {
  OD chart = odOf(chart_);
  tvtest::Plant other = tvtest::makePlant();
  OD wrongEnvironment = chart;
  wrongEnvironment.environmentId = static_cast<std::int32_t>(other.project);
  OD wrongKind = chart;
  wrongKind.objectType = SRV_OD_TYPE_BASE + OK_BLOCK;
  // The last two cases carry the id of a living chart, but with another project's environment or
  // with the kind of a block. Their refusal shows that the whole descriptor has to agree, not the
  // id alone.
  const OD cases[] = {
      {TOD_TYPE_THC, 7, 0, 0, 0, 0},  // a host object, no database object
      {SRV_OD_TYPE_BASE + OK_CHART, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},
      wrongEnvironment,
      wrongKind,
  };
  for (const OD& od : cases) {
    // Starts at 99 because a refusal has to set the output to 0, which a start value of 0 could
    // not show.
    TvObjectId id = 99;
    auto w = tvtest::read(gl_OD_2_ObjectId(todOf(od), &id, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, DOTS_NO_REPRESENTATIVE) << od.objectType;
    EXPECT_EQ(w.location, 2u);
    EXPECT_EQ(w.function, 0x31392);
    EXPECT_EQ(id, 0u);
    w = tvtest::read(gl_ODCheck(todOf(od), TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, DOTS_NO_REPRESENTATIVE);
    EXPECT_EQ(w.location, 2u);
  }
  auto w = tvtest::read(gl_ObjectId_2_OD(0x7777777, nullptr, TV_OWN_TRANSACTION));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 2u);
}

TEST_F(Conversions, AVanishedObjectIsACommittedNotFound) {
  std::uint64_t gone = tvtest::makeChart(plant_.cpu, tvtest::uniqueName("G").c_str());
  OD od = odOf(gone);
  // Both the descriptor and the body are looked up through the chart, so they must be fetched
  // before anything is erased.
  std::uint64_t body = bodyOf(gone);
  erase(body);
  erase(gone);
  // The living chart passes both checks first, so the refusals further down are due to the erased
  // object.
  EXPECT_EQ(gl_ODCheck(todOf(odOf(chart_)), TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(gl_ObjectIdCheck(chart_, TV_OWN_TRANSACTION), 0u);
  // The conversion still names it; the checks find it gone.
  TvObjectId id = 0;
  EXPECT_EQ(gl_OD_2_ObjectId(todOf(od), &id, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(id, gone);
  // Round 0 checks by descriptor, round 1 by id; both must report the same code at the same
  // location.
  for (int check = 0; check < 2; ++check) {
    auto run = [&] {
      return check == 0 ? gl_ODCheck(todOf(od), TV_OWN_TRANSACTION) : gl_ObjectIdCheck(gone, TV_OWN_TRANSACTION);
    };
    auto w = tvtest::read(run());
    EXPECT_EQ(w.id, RES_NOT_FOUND) << check;
    EXPECT_EQ(w.location, 3u);
    // Committed: a commit that fails shows.
    if (check == 0) morrin_ctl_FailCall("srv_TransactionCommit", 1, 0x10999);
    else quassel_ctl_FailCall("tms_TransactionCommit", 1, 0x10999);
    w = tvtest::read(run());
    EXPECT_EQ(w.id, 0x10999u);
    EXPECT_EQ(w.location, 4094u);
  }
  // Another failure of the record read is the callee's.
  quassel_ctl_FailCall("tms_ObjectRead", 1, 0x10777);
  auto w = tvtest::read(gl_ObjectIdCheck(chart_, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10777u);
  EXPECT_EQ(w.location, 4u);
}

// ---- element types --------------------------------------------------------------------

TEST_F(Conversions, ElementTypesFollowTheKind) {
  std::uint64_t sfc = tvtest::makeChart(plant_.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  std::uint64_t prog = program();
  struct Case {
    std::uint64_t id;
    OBJECT_ELE_TYPE type;
  };
  // A body takes the element type of its chart, so the plain and the SFC chart each appear twice.
  // The bare objects below the program have 64-byte records and are sorted by their kind.
  const Case cases[] = {
      {chart_, OET_JIX_CHART},
      {sfc, OET_SFC_CHART},
      {bodyOf(chart_), OET_JIX_CHART},
      {bodyOf(sfc), OET_SFC_CHART},
      {plant_.cpu, OET_CPU},
      {plant_.project, OET_PROJECT},
      {object(OK_HIER_NODE, 64, prog), OET_HIER_NODE},
      {object(OK_AS_TASK, 64, prog), OET_AS_TASK},
      {object(OK_GLOBAL_VAR, 64, prog), OET_GLOBAL_VAR},
      {object(OK_BLOCK_TYPE, 64, prog), OET_BLOCK_TYPE},
      {object(OK_PROC_GROUP, 64, prog), OET_PROC_GROUP},
      {object(OK_HIER_ELEMENT, 64, prog), OET_HIER_ELEMENT},
      {object(OK_FAMILY, 64, prog), OET_FAMILY},
      {object(OK_PARA, 64, prog), OET_PARA},
      {object(OK_STEP, 64, prog), OET_STEP},
      {object(OK_TRANSITION, 64, prog), OET_TRANSITION},
      {object(OK_CONNECTION, 64, prog), OET_OTHER},  // a kind the table does not list
  };
  for (const Case& c : cases) {
    TvObjectId id = 0;
    OBJECT_ELE_TYPE type = kUnwritten;
    EXPECT_EQ(gl_OD_2_ObjectId(todOf(odOf(c.id)), &id, &type, TV_OWN_TRANSACTION), 0u) << c.id;
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(type, c.type) << c.id;
    // Set back so that the second form has to write the type itself and cannot pass on the first
    // one's result.
    type = kUnwritten;
    EXPECT_EQ(gld_OD_2_ObjectId2(todOf(odOf(c.id)), &id, &type, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(Conversions, AChartOfNeitherKindHasNoElementType) {
  // Created with the full chart record size, because the chart kind is written into the record
  // next.
  std::uint64_t odd = object(OK_CHART, rec::chart::kSize, program());
  {
    Tx tx;
    void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), odd, &r)), 0u);
    // Charts are told apart by this field, and 3 is the kind of neither a plain nor an SFC chart.
    // The conversion then has to fail instead of falling back to OET_OTHER, as it does for kinds
    // that are not listed.
    rec::chart::chartKind.set(r, 3);
    tx.commit();
  }
  TvObjectId id = 0;
  OBJECT_ELE_TYPE type = kUnwritten;
  auto w = tvtest::read(gl_OD_2_ObjectId(todOf(odOf(odd)), &id, &type, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 20u);
  EXPECT_EQ(type, kUnwritten);  // not written
  // A record that cannot be read.
  tagTOD chart = todOf(odOf(chart_));
  quassel_ctl_FailCall("tms_ObjectRead", 1, 0x10777);
  w = tvtest::read(gl_OD_2_ObjectId(chart, &id, &type, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10777u);
  EXPECT_EQ(w.location, 20u);
}

// ---- surrogates ---------------------------------------------------------------------------

TEST_F(Conversions, SurrogatesResolveWithinTheScopeOfTheirContext) {
  std::uint64_t cpu2 = tvtest::makeCpu(plant_.project, tvtest::uniqueName("C").c_str(), CF_Y5);
  tvtest::Plant other = tvtest::makePlant();
  char text[TMS_SURROGATE_SIZE] = {};
  ASSERT_EQ(gl_ObjectIdToSurrogate(chart_, text, TV_OWN_TRANSACTION), 0u);
  EXPECT_NE(text[0], '\0');
  char light[TMS_SURROGATE_SIZE] = {};
  ASSERT_EQ(gld_ObjectIdToSurrogate(chart_, light, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(light, text);

  struct Case {
    std::uint64_t context;
    bool found;
  };
  // The text is the same in all cases; only the context decides whether it is found. The chart's
  // own CPU finds it and a sibling CPU does not, although the project above both does. Context 0
  // finds it as well.
  const Case cases[] = {
      {plant_.cpu, true},         // a CPU: scope of the CPU
      {chart_, true},             // a chart: scope of its CPU
      {cpu2, false},              // another CPU of the same project
      {plant_.project, true},     // any other context: scope of the project
      {program(), true},
      {other.project, false},     // another project
      {other.cpu, false},
      {0, true},
  };
  for (const Case& c : cases) {
    TvObjectId id = 0;
    auto w = tvtest::read(gl_SurrogateToObjectId(c.context, text, &id, TV_OWN_TRANSACTION));
    if (c.found) {
      EXPECT_EQ(w.id, 0u) << c.context;
      EXPECT_EQ(id, chart_);
    } else {
      EXPECT_EQ(w.id, RES_NOT_FOUND) << c.context;
      EXPECT_EQ(w.location, 2u);
    }
  }
  TvObjectId id = 0;
  EXPECT_EQ(gld_SurrogateToObjectId(plant_.cpu, text, &id, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(id, chart_);
  // Any id has a surrogate; a text that is none is refused.
  EXPECT_EQ(gl_ObjectIdToSurrogate(0xFFFFFFFFFFull, text, TV_OWN_TRANSACTION), 0u);
  // The longer texts miss the form narrowly: another first letter, a last letter that is no hex
  // digit, or one digit too many. They are refused as bad arguments, unlike a well-formed text
  // that finds nothing, which gives RES_NOT_FOUND.
  for (const char* bad : {"", "S12", "X0000000000000001", "S000000000000000G", "S00000000000000011"}) {
    auto w = tvtest::read(gl_SurrogateToObjectId(0, bad, &id, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, TMS_BAD_ARGUMENT) << bad;
    EXPECT_EQ(w.location, 2u);
  }
}

// ---- the project of an object ------------------------------------------------------------

TEST_F(Conversions, TheProjectOfAnObject) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "T1", {}, {});
  std::uint64_t block = tvtest::makeBlock(chart_, type, "B1");
  // Pool, folder and unit form a chain below the project with no CPU in it, so their project has
  // to be found without one.
  std::uint64_t pool = object(OK_GLOBAL_DECL_POOL, 64, plant_.project);
  std::uint64_t units = object(OK_UNITS_FOLDER, 64, pool);
  std::uint64_t unit = object(OK_UNIT, 64, units);
  for (std::uint64_t id : {chart_, plant_.cpu, plant_.project, block, bodyOf(chart_), program(), pool, unit}) {
    TvObjectId project = 0;
    EXPECT_EQ(gl_ProjectIdGet(id, project, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(project, plant_.project);
    // Cleared between the two calls so that the second cannot pass on the first one's answer.
    project = 0;
    EXPECT_EQ(gl_ProjectIdGetV8_0(id, &project, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(project, plant_.project);
  }
  // Objects of no CPU or no project.
  struct Case {
    std::uint64_t id;
    std::uint16_t location;
    std::uint16_t locationV8;
  };
  // A locationV8 of 0 means that the newer call is not made for that case. The unit without a
  // project is therefore tried with the older call alone.
  const Case cases[] = {
      {object(OK_BLOCK, 64, 0), 2, 51},           // no program
      {object(OK_UNIT, 64, 0), 5, 0},             // a shared declaration without a project
      {object(OK_PARA, 64, plant_.project), 2, 51},
  };
  for (const Case& c : cases) {
    // Unlike the descriptor conversion, which sets its output to 0, a refusal here leaves the
    // caller's 7 in place.
    TvObjectId project = 7;
    auto w = tvtest::read(gl_ProjectIdGet(c.id, project, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_WRONG_KIND) << c.id;
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(project, 7u);
    if (c.locationV8) {
      w = tvtest::read(gl_ProjectIdGetV8_0(c.id, &project, TV_OWN_TRANSACTION));
      EXPECT_EQ(w.id, RES_WRONG_KIND);
      EXPECT_EQ(w.location, c.locationV8);
    }
  }
}

TEST_F(Conversions, GlobalDeclarationsBelongToTheLocalProject) {
  std::string base = tvtest::uniqueName("M");
  // The two projects share the base name and differ in the ending, which is how the local project
  // of a global one is found.
  std::uint64_t global = tvtest::makeProject((base + "_ES_GLOB").c_str());
  std::uint64_t local = tvtest::makeProject((base + "_ES_LOC").c_str());
  std::uint64_t pool = object(OK_GLOBAL_DECL_POOL, 64, global);
  std::uint64_t enums = object(OK_ENUM_TYPES_FOLDER, 64, pool);
  // The value lies two levels below the folder, so the pool has to be reached from further down as
  // well.
  std::uint64_t value = object(OK_ENUM_VALUE, 64, object(OK_ENUM_TYPE, 64, enums));
  for (std::uint64_t id : {pool, enums, value}) {
    TvObjectId project = 0;
    EXPECT_EQ(gl_ProjectIdGetV8_0(id, &project, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(project, local);
    // The older form gives the project the pool lies in.
    EXPECT_EQ(gl_ProjectIdGet(id, project, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(project, global);
  }
  // A global project without its local twin.
  std::uint64_t lonely = object(OK_GLOBAL_DECL_POOL, 64, tvtest::makeProject((base + "X_ES_GLOB").c_str()));
  TvObjectId project = 0;
  auto w = tvtest::read(gl_ProjectIdGetV8_0(lonely, &project, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, DOTS_PATH_NOT_REGISTERED_2);
  EXPECT_EQ(w.location, 13u);
  // A pool of no project has no path.
  w = tvtest::read(gl_ProjectIdGetV8_0(object(OK_GLOBAL_DECL_POOL, 64, 0), &project, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, DOTS_NO_REPRESENTATIVE);
  EXPECT_EQ(w.location, 11u);
}

// Control objects reach their project through the host: the root control
// object is linked to a Thc object, whose first member is a database object.
class ControlObjects : public Conversions {
 protected:
  void SetUp() override {
    Conversions::SetUp();
    // Builds a hierarchy of three levels: sub_ below variable_ below module_. Only module_ is a
    // root, so a lookup from the other two has to climb.
    module_ = object(OK_CTRL_MODULE, 64, program());
    variable_ = object(OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, program());
    link(LK_CTRL_HIERARCHY, variable_, module_);
    sub_ = object(kCtrlSubObject, 64, program());
    link(LK_CTRL_HIERARCHY, sub_, variable_);
    // The host holds a Thc object and the chart; the Thc object holds the chart.
    thc_ = OD{TOD_TYPE_THC, 0x7001, 0, 0, SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(plant_.project)};
    putHost(thc_);
    chartOd_ = odOf(chart_);
    putHost(chartOd_);
    hostLink(thc_, chartOd_);
    // Taken after hostLink has released its own handles, so that any surplus later comes from the
    // call under test.
    before_ = host_ctl_LiveHandles();
    beforeArrays_ = host_ctl_LiveArrays();
  }
  // Puts the object into set 1, the set selected in SetUp. It has to run before hostLink, which
  // looks both ends up by descriptor.
  static void putHost(const OD& od) {
    std::int32_t six[6] = {od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId};
    ASSERT_EQ(host_ctl_ObjectPut(1, six, nullptr), 0);
  }
  // Adds the second object as a member of the first. The order of calls for one Thc object counts,
  // since its first member decides the project. Both handles are released here so that they do not
  // show up as held by a later call.
  static void hostLink(const OD& from, const OD& to) {
    AUTOBJECT a = AUTGetObject(from.objectType, from.objectId, from.unitType, from.unitId, from.environmentType,
                               from.environmentId);
    AUTOBJECT b = AUTGetObject(to.objectType, to.objectId, to.unitType, to.unitId, to.environmentType, to.environmentId);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(AUTAddLink(a, kThcMembers, b), 0);
    AUTReleaseObject(a);
    AUTReleaseObject(b);
  }
  // Stores a host descriptor as a link of a database object. Each call adds another link, which
  // the case with two host links relies on.
  void dbLink(std::uint64_t object, const OD& target) {
    Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_LinkAdd(tx.h(), object, 0, 1, &target, nullptr, 0)), 0u);
    tx.commit();
  }
  void expectNothingHeld() {
    EXPECT_EQ(host_ctl_LiveHandles(), before_) << "host objects not released";
    EXPECT_EQ(host_ctl_LiveArrays(), beforeArrays_) << "arrays not deleted";
  }

  std::uint64_t module_ = 0, variable_ = 0, sub_ = 0;
  OD thc_{}, chartOd_{};
  std::uint64_t before_ = 0, beforeArrays_ = 0;
};

TEST_F(ControlObjects, ReachTheirProjectThroughTheHost) {
  tvtest::Plant other = tvtest::makePlant();
  std::uint64_t foreignChart = tvtest::makeChart(other.cpu, tvtest::uniqueName("F").c_str());
  // The Thc object's first member decides: make it a chart of another project.
  OD thc{TOD_TYPE_THC, 0x7002, 0, 0, 0, 0};
  putHost(thc);
  OD foreign = odOf(foreignChart);
  putHost(foreign);
  // The foreign chart goes in first and the fixture's own chart second. The two lie in different
  // projects, so the answer shows which member was used.
  hostLink(thc, foreign);
  hostLink(thc, chartOd_);
  // Only the root gets the link; variable_ and sub_ have to climb to module_ to find it.
  dbLink(module_, thc);
  for (std::uint64_t id : {module_, variable_, sub_}) {
    TvObjectId project = 0;
    EXPECT_EQ(gl_ProjectIdGetV8_0(id, &project, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(project, other.project);
  }
  expectNothingHeld();
}

TEST_F(ControlObjects, AThcObjectWithoutMembersLeavesTheRoot) {
  // Put on the host but given no members, so reading its links succeeds with an empty array and
  // the lookup falls back to the root control object's own project.
  OD empty{TOD_TYPE_THC, 0x7003, 0, 0, 0, 0};
  putHost(empty);
  dbLink(module_, empty);
  TvObjectId project = 0;
  EXPECT_EQ(gl_ProjectIdGetV8_0(variable_, &project, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(project, plant_.project);  // the root control object's
  expectNothingHeld();
}

TEST_F(ControlObjects, WithoutAHostLinkTheCallSucceedsAndNamesNoProject) {
  // Success alone does not mean that a project was found: without a link the output stays as the
  // caller set it, so a caller needs a start value it can recognise.
  TvObjectId project = 12345;
  EXPECT_EQ(gl_ProjectIdGetV8_0(sub_, &project, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(project, 12345u);
  expectNothingHeld();
}

// Every way out releases the host object and deletes the array.
TEST_F(ControlObjects, EveryWayOutReleasesTheHostObjects) {
  struct Case {
    const char* what;
    // Run inside the loop, not when the table is built. The lambdas reach module_ through the
    // captured this pointer, so each one links the module that was made for its own round.
    std::function<void()> arrange;
    std::uint32_t id;
    std::uint16_t location;
  };
  OD unknown{TOD_TYPE_THC, 0x7FFF, 0, 0, 0, 0};  // no such host object
  OD bogusMember{0x1234567, 5, 0, 0, 0, 0};       // a host object of no database object
  // The locations tell how far the call came: 31 selecting the object set, 32 getting the host
  // object, 33 creating the array, 34 reading the links, 35 converting the first member. Both
  // object set cases return the same code, and only 22 or 31 tells an unset set from one the host
  // refuses.
  const Case cases[] = {
      {"no object set", [&] { dbLink(module_, thc_); morrin_ctl_HostObjectSetSet(0); }, RES_AUT_OBJECT_SET, 22},
      {"two host links", [&] { dbLink(module_, thc_); dbLink(module_, thc_); }, RES_INVALID_VALUE, 38},
      {"object set refused", [&] { dbLink(module_, thc_); morrin_ctl_HostObjectSetSet(99); }, RES_AUT_OBJECT_SET, 31},
      {"no host object", [&] { dbLink(module_, unknown); }, RES_AUT_GET_OBJECT, 32},
      {"no array", [&] { dbLink(module_, thc_); host_ctl_FailCall("AUTObjectArrayCreate", 1); }, RES_AUT_ARRAY_CREATE, 33},
      {"links refused", [&] { dbLink(module_, thc_); host_ctl_FailCall("AUTGetLinkedObjects", 1); }, RES_AUT_LINKS, 34},
      {"member names nothing",
       [&] {
         OD thc{TOD_TYPE_THC, 0x7004, 0, 0, 0, 0};
         putHost(thc);
         // The member does exist on the host, so getting the object and reading its links succeed.
         // The call fails only when it converts the member, at a point where it holds both a host
         // object and an array.
         putHost(bogusMember);
         hostLink(thc, bogusMember);
         dbLink(module_, thc);
       },
       DOTS_NO_REPRESENTATIVE, 35},
  };
  for (const Case& c : cases) {
    // A fresh control module for each case.
    module_ = object(OK_CTRL_MODULE, 64, program());
    c.arrange();
    TvObjectId project = 0;
    auto w = tvtest::read(gl_ProjectIdGetV8_0(module_, &project, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    EXPECT_EQ(w.function, 0x300CD);
    // Checked before the host is reset, so that the reset cannot cover up a handle or an array
    // that is still held.
    expectNothingHeld();
    host_ctl_Reset();
    // Two of the cases change the selected set; the next one has to start from set 1 again.
    morrin_ctl_HostObjectSetSet(1);
  }
}

TEST_F(ControlObjects, TheChartOfAControlObject) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "T2", {}, {});
  std::uint64_t other = tvtest::makeChart(plant_.cpu, tvtest::uniqueName("O").c_str());
  std::uint64_t block = tvtest::makeBlock(other, type, "B2");
  // The chart is tied to the root module alone, and the lookups from variable_ and sub_ must
  // arrive at it through the hierarchy.
  link(LK_CTRL_TIE, chart_, module_);
  std::uint64_t blockModule = object(OK_CTRL_MODULE, 64, program());
  // This module is tied to a block instead of a chart, so the answer must be the chart the block
  // lies in, here the one called other.
  link(LK_CTRL_TIE, block, blockModule);
  struct Case {
    std::uint64_t ctrl;
    std::uint64_t chart;
  };
  const Case cases[] = {{module_, chart_}, {variable_, chart_}, {sub_, chart_}, {blockModule, other}};
  for (const Case& c : cases) {
    TvObjectId chart = 0;
    EXPECT_EQ(gl_ChartIdFromCtrlObjectIdGet(c.ctrl, &chart, TV_OWN_TRANSACTION), 0u) << c.ctrl;
    EXPECT_EQ(chart, c.chart);
  }
  TvObjectId chart = 0;
  // A new control module without any tie is of the right kind but has no chart. The chart passed
  // below is of the wrong kind; both refusals come at location 11, so only the code separates
  // them.
  auto w = tvtest::read(gl_ChartIdFromCtrlObjectIdGet(object(OK_CTRL_MODULE, 64, program()), &chart,
                                                      TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 11u);
  w = tvtest::read(gl_ChartIdFromCtrlObjectIdGet(chart_, &chart, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 11u);
}

// ---- the project's and the controller's descriptors ---------------------------------------

TEST_F(Conversions, TheProjectDescriptorNamesTheEnvironment) {
  std::uint64_t pool = object(OK_GLOBAL_DECL_POOL, 64, plant_.project);
  std::uint64_t unit = object(OK_UNIT, 64, object(OK_UNITS_FOLDER, 64, pool));
  for (std::uint64_t id : {chart_, plant_.cpu, pool, unit}) {
    // Six different non-zero values, so that each field, including the four expected to be 0, has
    // to be written by the call.
    OD od{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(gl_ProjectODGet(id, &od, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(od.objectType, SRV_OD_TYPE_PROJECT);
    EXPECT_EQ(od.objectId, static_cast<std::int32_t>(plant_.project));
    EXPECT_EQ(od.unitType, 0);
    EXPECT_EQ(od.unitId, 0);
    EXPECT_EQ(od.environmentType, 0);
    EXPECT_EQ(od.environmentId, 0);
    // It is the project's own descriptor's first pair.
    OD project = odOf(plant_.project);
    EXPECT_EQ(od.objectType, project.objectType);
  }
}

TEST_F(Conversions, TheOfflineResourceOfAnObjectsCpu) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "T3", {}, {});
  std::uint64_t block = tvtest::makeBlock(chart_, type, "B3");
  for (std::uint64_t id : {plant_.cpu, chart_, block, bodyOf(chart_)}) {
    OD od{};
    ASSERT_EQ(gl_ResourceOfflineODGet(id, &od, TV_OWN_TRANSACTION), 0u) << id;
    EXPECT_EQ(od.objectType, SRV_OD_TYPE_OFFLINE_RESOURCE);
    // The offline resource has a type of its own but carries the CPU's id, which lets the call
    // below lead back to the CPU.
    EXPECT_EQ(od.objectId, static_cast<std::int32_t>(plant_.cpu));
    TvObjectId cpu = 0;
    EXPECT_EQ(gl_ResourceOfflineOD2CpuId(&od, &cpu, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(cpu, plant_.cpu);
  }
  // A descriptor of no offline resource: 45, committed.
  OD chart = odOf(chart_);
  TvObjectId cpu = 0;
  auto w = tvtest::read(gl_ResourceOfflineOD2CpuId(&chart, &cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_CPU);
  EXPECT_EQ(w.location, 3u);
  // The refusal turns into the commit's code once the commit fails, which shows that this way out
  // commits too.
  morrin_ctl_FailCall("srv_TransactionCommit", 1, 0x10999);
  w = tvtest::read(gl_ResourceOfflineOD2CpuId(&chart, &cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10999u);
  // An object outside any CPU.
  OD od{1, 1, 1, 1, 1, 1};
  w = tvtest::read(gl_ResourceOfflineODGet(plant_.project, &od, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, DOTS_NO_REPRESENTATIVE);
  EXPECT_EQ(w.location, 3u);
  EXPECT_EQ(od.objectType, 0);  // cleared
}

TEST_F(Conversions, ThePathAndFileOfAProject) {
  char folder[SRV_PROJECT_PATH_SIZE] = {};
  ASSERT_EQ(rms_ErrorIdGet(rms_DataFolderGet(folder, sizeof folder)), 0u);
  char name[32] = {};
  {
    Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), plant_.project, &r)), 0u);
    // The name is read from the project's record because the expected file name is that name
    // followed by ".tvp".
    talvex::rec::project::name.get(r, name, sizeof name);
  }
  std::string file = std::string(name) + ".tvp";
  // The answer must be the same whether or not the file exists. The round without the file has to
  // come first, as the file created in the second round is not removed again.
  for (bool exists : {false, true}) {
    if (exists) {
      ASSERT_EQ(rms_ErrorIdGet(rms_FileCreate(file.c_str())), 0u);
    }
    char path[GL_PROJECT_PATH_SIZE] = {};
    char fileText[GL_PROJECT_PATH_SIZE] = {};
    EXPECT_EQ(gl_ProjectPathGet(plant_.project, path, fileText, TV_OWN_TRANSACTION), 0u) << exists;
    EXPECT_STREQ(path, folder);
    // Only the file's name is returned here; its folder is delivered separately in path.
    EXPECT_EQ(fileText, file);
  }
  char path[GL_PROJECT_PATH_SIZE] = {};
  char fileText[GL_PROJECT_PATH_SIZE] = {};
  auto w = tvtest::read(gl_ProjectPathGet(plant_.cpu, path, fileText, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_PROJECT);
  EXPECT_EQ(w.location, 11u);
  morrin_ctl_FailCall("srv_ProjectFileGet", 1, 0x10888);
  w = tvtest::read(gl_ProjectPathGet(plant_.project, path, fileText, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10888u);
  EXPECT_EQ(w.location, 22u);
}

// ---- documents and block types --------------------------------------------------------------

TEST_F(Conversions, DocumentDescriptors) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "T4", {}, {});
  std::uint64_t block = tvtest::makeBlock(chart_, type, "B4");
  // For these kinds the document descriptor is simply the object's own, compared byte for byte.
  for (std::uint64_t id : {chart_, type, block, plant_.cpu}) {
    OD od{};
    EXPECT_EQ(gl_DocumentODGet(id, &od, TV_OWN_TRANSACTION), 0u) << id;
    OD expected = odOf(id);
    EXPECT_EQ(std::memcmp(&od, &expected, sizeof od), 0);
  }
  // A chart is a document but its body is not, and neither is a task or the project. The nines
  // must be gone afterwards, since a refusal clears the descriptor.
  for (std::uint64_t id : {object(OK_AS_TASK, 64, program()), plant_.project, bodyOf(chart_)}) {
    OD od{9, 9, 9, 9, 9, 9};
    auto w = tvtest::read(gl_DocumentODGet(id, &od, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NOT_SUPPORTED) << id;
    EXPECT_EQ(w.location, 3u);
    OD zero{};
    EXPECT_EQ(std::memcmp(&od, &zero, sizeof od), 0);
  }
  OD od{};
  EXPECT_EQ(gl_DocumentODSet(chart_, &od, TV_OWN_TRANSACTION), 0u);
  // Id 0, a null descriptor and an arbitrary transaction value are accepted as well, so success
  // from this call says nothing about its arguments.
  EXPECT_EQ(gl_DocumentODSet(0, nullptr, 0x1234), 0u);
}

TEST_F(Conversions, TheDescriptorOfABlocksType) {
  std::uint64_t type = tvtest::makeBlockType(plant_.cpu, "T5", {{"I"}}, {{"Q"}});
  std::uint64_t block = tvtest::makeBlock(chart_, type, "B5");
  tagTOD tod;
  // Filled with a non-zero pattern so that the seventh field, expected to be 0, must have been
  // written.
  std::memset(&tod, 0x7F, sizeof tod);
  ASSERT_EQ(gl_BlockId_2_BlockTypeOD(block, &tod, TV_OWN_TRANSACTION), 0u);
  OD expected = odOf(type);
  // Only the first six fields are compared, because expected has no seventh; that one is checked
  // on the next line.
  EXPECT_EQ(std::memcmp(&tod, &expected, sizeof expected), 0);
  EXPECT_EQ(tod.extra, 0);

  // An operator type has no descriptor: 159, the output cleared.
  {
    Tx tx;
    void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), type, &r)), 0u);
    // Set on the type after the block was made from it. The same block that gave a descriptor
    // above is refused now, so the flag is looked up at the time of the call.
    rec::block_type::operatorFlag.set(r, 1);
    tx.commit();
  }
  // Filled again so that the zeros compared below come from the refused call.
  std::memset(&tod, 0x7F, sizeof tod);
  auto w = tvtest::read(gl_BlockId_2_BlockTypeOD(block, &tod, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_BLOCK_TYPE_WITHOUT_OD);
  EXPECT_EQ(w.location, 13u);
  tagTOD zero{};
  EXPECT_EQ(std::memcmp(&tod, &zero, sizeof tod), 0);

  w = tvtest::read(gl_BlockId_2_BlockTypeOD(chart_, &tod, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2u);
  // A block whose record is too short to name its type.
  w = tvtest::read(gl_BlockId_2_BlockTypeOD(object(OK_BLOCK, 16, program()), &tod, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 11u);
}

}  // namespace
}  // namespace conversions_test
