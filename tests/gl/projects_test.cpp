// Projects and CPUs as a client sees them: creation, the CPU lists, rename, the
// ES updating cycle, the project by path with the listeners' access check.
#include <cstring>
#include <string>

#include "pendrick/control.h"
#include "records/as_task.h"
#include "records/project.h"
#include "records/property.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace projects_test {
namespace {

using tvtest::read;

// Lets a call open and close its own transaction, so its effect is in the store when it returns.
// Tests that want to take a change back pass the handle of their own transaction instead.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Names are unique per process: the store lives as long as the test program.
std::string uniq(const char* base) {
  // One counter serves all bases, so two tests may use the same base and still get different
  // names, such as NOCPU_7 and NOCPU_9.
  static int n = 0;
  return std::string(base) + "_" + std::to_string(++n);
}

// The two helpers read the store directly for things the client calls do not return. Access
// listeners are reset on both sides of each test, since one left registered could decide over a
// later test's project look-up.
class Projects : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
  }
  void TearDown() override {
    // Listeners go before the base takes its set-up down, the reverse of the order in SetUp.
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }

  // The project's stored time stamp (nothing else shows it).
  static std::string projectStamp(std::uint64_t project) {
    tvtest::Tx tx(TM_READ);
    const void* p = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), project, &p)), 0u);
    char s[6] = {};
    if (p) talvex::rec::project::stamp.get(p, s);
    // Built with an explicit length, because the stamp is six raw bytes and a zero among them
    // would otherwise cut the string short. After a failed read the result is six zero bytes, with
    // the failure already recorded.
    return std::string(s, 6);
  }
  // The runtime tasks of a CPU's program.
  static std::uint32_t taskCount(std::uint64_t cpu) {
    // The tasks hang on the CPU's program and not on the CPU, so the program's id is fetched first
    // and the LK_RUN_SEQ links are counted from there.
    tvtest::Tx tx(TM_READ);
    std::uint64_t program = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), cpu, &program)), 0u);
    std::uint32_t n = 0;
    EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkCount(tx.h(), LK_RUN_SEQ, program, &n)), 0u);
    return n;
  }
};

TEST_F(Projects, CreateFindAndListCpus) {
  std::string name = uniq("PLANT");
  // A success is the word 0: no location, no function.
  EXPECT_EQ(gl_ProjectCreate(0, name.c_str(), 0, kOwn), 0u);
  TvObjectId project = 0;
  // Creation returns no id, so the new project has to be looked up by its name before CPUs can be
  // added.
  TvResult r = gl_ProjectIdGet(name.c_str(), project, kOwn);
  ASSERT_EQ(read(r).id, RES_OK);
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(project, &kind);
  EXPECT_EQ(kind, OK_PROJECT);

  std::uint64_t y5 = tvtest::makeCpu(project, "AS_Y5", CF_Y5);
  std::uint64_t iec = tvtest::makeCpu(project, "AS_IEC", CF_IEC);
  EXPECT_EQ(taskCount(y5), 5u);
  EXPECT_EQ(taskCount(iec), 0u);

  TvObjectId cpu = 0;
  OutCpu out;
  // The filling shows that the call writes the whole record: an empty comment and zero reserved
  // bytes cannot be left over from the start.
  std::memset(&out, 'x', sizeof out);
  r = gl_CpusGet(MODE_FIRST, project, cpu, out, kOwn);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(cpu, y5);
  EXPECT_STREQ(out.name, "AS_Y5");
  EXPECT_STREQ(out.comment, "");
  EXPECT_EQ(out.family, CF_Y5);
  // Joined by OR, the sampled bytes give 0 only if every one of them is 0.
  EXPECT_EQ(out.reserved1[0] | out.reserved1[1] | out.reserved2[0] | out.reserved2[3], 0);

  r = gl_CpusGet(MODE_NEXT, project, cpu, out, kOwn);
  // The last CPU is delivered together with RES_LAST_CPU, so this id still comes with valid data.
  // A caller that stops at any non-zero result would lose AS_IEC. Only the call after it returns
  // RES_NO_CPU with nothing in the outputs.
  EXPECT_EQ(read(r).id, RES_LAST_CPU);
  EXPECT_EQ(read(r).location, 8);
  EXPECT_EQ(cpu, iec);
  EXPECT_STREQ(out.name, "AS_IEC");
  EXPECT_EQ(out.family, CF_IEC);

  r = gl_CpusGet(MODE_NEXT, project, cpu, out, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_CPU);
  EXPECT_EQ(read(r).location, 9);
  EXPECT_EQ(cpu, 0u);
  EXPECT_STREQ(out.name, "");
}

TEST_F(Projects, TasksFollowTheFamily) {
  std::uint64_t project = tvtest::makeProject(uniq("FAM").c_str());
  // Families without tasks of their own, CF_IEC and the unlisted 7, are still created; they simply
  // get no tasks. The family number also serves to give each CPU its own name within the one
  // project.
  const struct {
    int family;
    std::uint32_t tasks;
  } rows[] = {{CF_Y5, 5}, {CF_Q2, 2}, {CF_IEC, 0}, {CF_Y5_B, 5}, {7, 0}};
  for (const auto& row : rows) {
    std::uint64_t cpu = tvtest::makeCpu(project, ("F" + std::to_string(row.family)).c_str(), row.family);
    ASSERT_NE(cpu, 0u);
    EXPECT_EQ(taskCount(cpu), row.tasks) << "family " << row.family;
  }
}

TEST_F(Projects, CpuListOfAProjectWithoutCpusEndsAtOnce) {
  std::uint64_t project = tvtest::makeProject(uniq("EMPTY").c_str());
  // Neither this 99 nor the filled record may survive: an empty project is a valid list that ends
  // at once, so the outputs are cleared as at the end of any walk.
  TvObjectId cpu = 99;
  OutCpu out;
  std::memset(&out, 'x', sizeof out);
  TvResult r = gl_CpusGet(MODE_FIRST, project, cpu, out, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_CPU);
  EXPECT_EQ(read(r).location, 9);
  EXPECT_EQ(cpu, 0u);
  OutCpu zero{};
  EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
}

TEST_F(Projects, CpuListRefusesANonProjectAndLeavesTheRecord) {
  std::uint64_t project = tvtest::makeProject(uniq("NP").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_IEC);
  TvObjectId id = 5;
  OutCpu out;
  std::memset(&out, 'x', sizeof out);
  // Three ids that are no project: a CPU, zero and a very large number. They are refused before
  // the outputs are touched, so id stays 5 and the record keeps its x, unlike at the end of a
  // list, where both are cleared.
  for (std::uint64_t notProject : {cpu, std::uint64_t{0}, std::uint64_t{0xFFFFFFFFFFull}}) {
    TvResult r = gl_CpusGet(MODE_FIRST, notProject, id, out, kOwn);
    EXPECT_EQ(read(r).id, RES_NOT_PROJECT);
    EXPECT_EQ(read(r).location, 2);
    EXPECT_EQ(out.name[0], 'x');
    EXPECT_EQ(id, 5u);
  }
}

// The light twin keeps a walk state of its own.
TEST_F(Projects, LightCpuListWalksOnItsOwn) {
  std::uint64_t project = tvtest::makeProject(uniq("TWIN").c_str());
  std::uint64_t a = tvtest::makeCpu(project, "A", CF_IEC);
  std::uint64_t b = tvtest::makeCpu(project, "B", CF_IEC);
  TvObjectId cpu = 0, light = 0;
  OutCpu out, lightOut;
  EXPECT_EQ(read(gl_CpusGet(MODE_FIRST, project, cpu, out, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gld_CpusGet(MODE_FIRST, project, &light, &lightOut, kOwn)).id, RES_OK);
  // The full list moves on to B while the light one stands at A. With a shared position the light
  // MODE_NEXT below would find the list used up and return RES_NO_CPU instead of B.
  EXPECT_EQ(read(gl_CpusGet(MODE_NEXT, project, cpu, out, kOwn)).id, RES_LAST_CPU);
  EXPECT_EQ(cpu, b);
  EXPECT_EQ(light, a);
  EXPECT_STREQ(lightOut.name, "A");
  TvResult r = gld_CpusGet(MODE_NEXT, project, &light, &lightOut, kOwn);
  EXPECT_EQ(read(r).id, RES_LAST_CPU);
  EXPECT_EQ(read(r).function, 0x3014a);
  EXPECT_EQ(light, b);
  // The light function takes its outputs as pointers, so a null id can be passed at all; it is
  // refused as an invalid value.
  EXPECT_EQ(read(gld_CpusGet(MODE_NEXT, project, nullptr, &lightOut, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Projects, CpuCommentComesFromItsPropertyObjectTerminated) {
  std::uint64_t project = tvtest::makeProject(uniq("CMT").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_IEC);
  {
    tvtest::Tx tx;
    std::uint64_t property = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_PropertyIdGet(tx.h(), cpu, &property)), 0u);
    ASSERT_NE(property, 0u);
    void* p = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), property, &p)), 0u);
    // Written as raw bytes so that the stored field is filled to its last byte. The reader must
    // add the terminator itself, which needs a 257th byte in the output.
    std::memset(talvex::rec::Bytes{402, 256}.at(p), 'k', 256);  // full width, no NUL
    // The list call below uses its own transaction, so the comment has to be committed first.
    tx.commit();
  }
  TvObjectId id = 0;
  OutCpu out;
  // With x in every byte, a missing terminator would make the length come out wrong instead of
  // being hidden by a chance zero.
  std::memset(&out, 'x', sizeof out);
  EXPECT_EQ(read(gl_CpusGet(MODE_FIRST, project, id, out, kOwn)).id, RES_LAST_CPU);
  EXPECT_EQ(std::strlen(out.comment), 256u);
  EXPECT_EQ(out.comment[255], 'k');
}

TEST_F(Projects, DuplicateCpuIsRefusedAndTheStampRollsBack) {
  std::uint64_t project = tvtest::makeProject(uniq("DUP").c_str());
  std::uint64_t first = tvtest::makeCpu(project, "AS1", CF_Y5);
  // The creation updates the stamp before it finds that the name is taken, so a refusal has
  // something to undo. Stamp and dump are therefore both noted before the call.
  std::string stamp = projectStamp(project);
  std::string before = quassel_ctl_Dump();
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  TvResult r = gl_CpuCreate(project, 0, "AS1", &info, &cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_CPU_EXISTS);
  EXPECT_EQ(read(r).location, 11);
  // Although the call fails, the output is set: it gives the id of the CPU that already has the
  // name, so a non-zero id alone is no sign of success.
  EXPECT_EQ(cpu, first);  // the server names the holder of the name
  EXPECT_EQ(projectStamp(project), stamp);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Projects, CreateUpdatesTheProjectStampAndACallersAbortTakesAllBack) {
  std::uint64_t project = tvtest::makeProject(uniq("STAMP").c_str());
  std::string stamp = projectStamp(project);
  tvtest::makeCpu(project, "A", CF_Q2);
  std::string afterFirst = projectStamp(project);
  EXPECT_NE(afterFirst, stamp);

  // Taken after the first CPU was made, so the comparison at the end covers only the second one,
  // B.
  std::string before = quassel_ctl_Dump();
  tvtest::Tx tx;
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  EXPECT_EQ(read(gl_CpuCreate(project, 0, "B", &info, &cpu, tx.h())).id, RES_OK);
  EXPECT_NE(cpu, 0u);
  // The creation had succeeded inside this transaction. Since it ran under the caller's handle,
  // the abort must remove the CPU along with its tasks and bring back the stamp of the first
  // creation.
  tx.abort();
  EXPECT_EQ(projectStamp(project), afterFirst);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Projects, WrongKindsAreRefused) {
  std::uint64_t project = tvtest::makeProject(uniq("KIND").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_IEC);
  // A bare object of the chart kind is enough, because the calls under test are expected to stop
  // at the kind check, location 2.
  std::uint64_t chart = object(OK_CHART, 232);
  CpuCreateInfo info{CF_Y5, 0};
  for (std::uint64_t notProject : {cpu, chart}) {
    TvObjectId out = 0;
    TvResult r = gl_CpuCreate(notProject, 0, "X", &info, &out, kOwn);
    EXPECT_EQ(read(r).id, RES_NOT_PROJECT);
    EXPECT_EQ(read(r).location, 2);
  }
  // The project stands in this list while the CPU stands in the one above: each call must refuse
  // the other's valid argument.
  for (std::uint64_t notCpu : {chart, project}) {
    TvResult r = gl_CpuRename(notCpu, "X", kOwn);
    EXPECT_EQ(read(r).id, RES_NOT_CPU);
    EXPECT_EQ(read(r).location, 2);
    EXPECT_EQ(read(r).function, 0x3012e);
  }
}

TEST_F(Projects, BadProjectNamesChangeNothing) {
  std::string taken = uniq("TAKEN");
  tvtest::makeProject(taken.c_str());
  // One character more than the longest accepted name, which has 24.
  std::string tooLong(25, 'P');
  // The location tells the rows apart where the id cannot: refused characters come at 4, the
  // length at 6, a name already taken at 11, and a null name at 3, ahead of them all.
  const struct {
    const char* name;
    std::uint32_t id;
    std::uint16_t location;
  } rows[] = {
      {"", SRV_NAME_REFUSED, 4},
      {tooLong.c_str(), SRV_NAME_TOO_LONG, 6},
      {"BAD/NAME", SRV_NAME_REFUSED, 4},
      {"TAB\tNAME", SRV_NAME_REFUSED, 4},
      {" LEADING", SRV_NAME_REFUSED_B, 4},
      {taken.c_str(), RES_PROJECT_EXISTS, 11},
      {nullptr, RES_INVALID_VALUE, 3},
  };
  for (const auto& row : rows) {
    // Noted anew for each row, so that a change is reported at the row that caused it.
    std::string before = quassel_ctl_Dump();
    TvResult r = gl_ProjectCreate(0, row.name, 0, kOwn);
    EXPECT_EQ(read(r).id, row.id) << (row.name ? row.name : "(null)");
    EXPECT_EQ(read(r).location, row.location) << (row.name ? row.name : "(null)");
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(Projects, BadCpuArgumentsChangeNothing) {
  std::uint64_t project = tvtest::makeProject(uniq("BADCPU").c_str());
  std::string tooLong(25, 'N');
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  // Each row spoils one argument and keeps the others valid, so the result can come from that
  // argument alone. The three null cases share location 4, and all refused names come at 6, the
  // length included.
  const struct {
    const char* name;
    const CpuCreateInfo* info;
    TvObjectId* out;
    std::uint32_t id;
    std::uint16_t location;
  } rows[] = {
      {"", &info, &cpu, SRV_NAME_REFUSED, 6},
      {tooLong.c_str(), &info, &cpu, SRV_NAME_TOO_LONG, 6},
      {"A|B", &info, &cpu, SRV_NAME_REFUSED, 6},
      {"TRAILING ", &info, &cpu, SRV_NAME_REFUSED_B, 6},
      {nullptr, &info, &cpu, RES_INVALID_VALUE, 4},
      {"OK", nullptr, &cpu, RES_INVALID_VALUE, 4},
      {"OK", &info, nullptr, RES_INVALID_VALUE, 4},
  };
  for (const auto& row : rows) {
    std::string before = quassel_ctl_Dump();
    TvResult r = gl_CpuCreate(project, 0, row.name, row.info, row.out, kOwn);
    EXPECT_EQ(read(r).id, row.id) << (row.name ? row.name : "(null)");
    EXPECT_EQ(read(r).location, row.location) << (row.name ? row.name : "(null)");
    // Name and CPU are refused after the project's stamp has been updated within the call, so an
    // equal dump also shows that this update was taken back.
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // A name of exactly 24 characters is a name.
  std::string full(24, 'F');
  EXPECT_EQ(read(gl_CpuCreate(project, 0, full.c_str(), &info, &cpu, kOwn)).id, RES_OK);
  TvObjectId id = 0;
  OutCpu out;
  // With a single CPU in the project the first answer is already the last one, hence RES_LAST_CPU.
  // It also confirms that none of the refused rows left a CPU behind.
  EXPECT_EQ(read(gl_CpusGet(MODE_FIRST, project, id, out, kOwn)).id, RES_LAST_CPU);
  EXPECT_EQ(std::string(out.name), full);
}

// A failing step of gl_CpuCreate aborts the whole creation.
TEST_F(Projects, FailingServerStepsOfCpuCreate) {
  std::uint64_t project = tvtest::makeProject(uniq("INJ").c_str());
  // The rising locations follow the order of the steps: stamp, name check, search for the name,
  // creation, tasks. The last two rows need a matching family, because the Y5 and Q2 tasks are set
  // up on separate branches and a failure planted in the wrong one would never be met.
  const struct {
    const char* function;
    int family;
    std::uint16_t location;
  } rows[] = {
      {"srv_TimestampUpdate", CF_Y5, 3},   {"srv_NameCheck", CF_Y5, 7},
      {"srv_ObjectNameExist", CF_Y5, 12},  {"srv_CpuWithReplicationCreate", CF_Y5, 21},
      {"srv_CpuInitY5Tasks", CF_Y5_B, 31}, {"srv_CpuInitQ2Tasks", CF_Q2, 32},
  };
  for (const auto& row : rows) {
    std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall(row.function, 1, 0x20999);
    CpuCreateInfo info{row.family, 0};
    TvObjectId cpu = 0;
    // Every row uses the same name X. That works only as long as each failed creation is fully
    // undone; a CPU left over would answer later rows with RES_CPU_EXISTS.
    TvResult r = gl_CpuCreate(project, 0, "X", &info, &cpu, kOwn);
    EXPECT_EQ(read(r).id, 0x20999u) << row.function;
    EXPECT_EQ(read(r).location, row.location) << row.function;
    EXPECT_EQ(quassel_ctl_Dump(), before) << row.function;
    // Clears the planted failure so that it cannot reach into the next row.
    morrin_ctl_Reset();
  }
}

TEST_F(Projects, RenameCpu) {
  std::uint64_t project = tvtest::makeProject(uniq("REN").c_str());
  std::uint64_t a = tvtest::makeCpu(project, "A", CF_Y5);
  tvtest::makeCpu(project, "B", CF_Y5);
  std::string tooLong(25, 'R');
  // All refusals of the name come from one step, location 13, with the id giving the reason. Only
  // the null name is caught earlier, at 3.
  const struct {
    const char* name;
    std::uint32_t id;
    std::uint16_t location;
  } refused[] = {
      {"B", SRV_NAME_IN_USE, 13},
      {"", SRV_NAME_REFUSED, 13},
      {"A:B", SRV_NAME_REFUSED, 13},
      {tooLong.c_str(), SRV_NAME_TOO_LONG, 13},
      {nullptr, RES_INVALID_VALUE, 3},
  };
  for (const auto& row : refused) {
    std::string before = quassel_ctl_Dump();
    TvResult r = gl_CpuRename(a, row.name, kOwn);
    EXPECT_EQ(read(r).id, row.id) << (row.name ? row.name : "(null)");
    EXPECT_EQ(read(r).location, row.location) << (row.name ? row.name : "(null)");
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // A CPU does not stand in its own way: the name is in use, but by the CPU being renamed, so this
  // counts as success, while B was refused above.
  EXPECT_EQ(read(gl_CpuRename(a, "A", kOwn)).id, RES_OK);  // its own name again

  EXPECT_EQ(read(gl_CpuRename(a, "RENAMED", kOwn)).id, RES_OK);
  TvObjectId cpu = 0;
  OutCpu out;
  // The result is not checked here; the id and the name below show whether the first CPU was
  // delivered.
  gl_CpusGet(MODE_FIRST, project, cpu, out, kOwn);
  EXPECT_EQ(cpu, a);
  EXPECT_STREQ(out.name, "RENAMED");
  // The old name is free and the new one taken.
  CpuCreateInfo info{CF_IEC, 0};
  EXPECT_EQ(read(gl_CpuCreate(project, 0, "A", &info, &cpu, kOwn)).id, RES_OK);
  // Creation answers with RES_CPU_EXISTS where a rename to a used name gives SRV_NAME_IN_USE, so
  // callers have to know both codes.
  EXPECT_EQ(read(gl_CpuCreate(project, 0, "RENAMED", &info, &cpu, kOwn)).id, RES_CPU_EXISTS);
  // The program carries the name too.
  tvtest::Tx tx(TM_READ);
  std::uint64_t program = 0;
  // The rename is given the CPU's id only, so the program, a separate object with its own copy of
  // the name, has to be updated along with it. It is read directly from the store here.
  srv_ReplicationIdGet(tx.h(), a, &program);
  const void* p = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), program, &p)), 0u);
  EXPECT_TRUE(talvex::rec::Text({333, 24}).equals(p, "RENAMED"));
}

TEST_F(Projects, CpusOfAProjectByName) {
  std::string name = uniq("BYNAME");
  std::uint64_t project = tvtest::makeProject(name.c_str());
  std::uint64_t a = tvtest::makeCpu(project, "A", CF_IEC);
  std::uint64_t b = tvtest::makeCpu(project, "B", CF_IEC);
  TvObjectId cpu = 0;
  // This form takes the project's name and returns ids without a record. Its ends have locations
  // of their own: 23 with the last CPU, 24 when nothing is left and 25 when the project does not
  // exist.
  TvResult r = gl_CpusGet(MODE_FIRST, name.c_str(), cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(cpu, a);
  r = gl_CpusGet(MODE_NEXT, name.c_str(), cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_LAST_CPU);
  EXPECT_EQ(read(r).location, 23);
  EXPECT_EQ(cpu, b);
  r = gl_CpusGet(MODE_NEXT, name.c_str(), cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_CPU);
  EXPECT_EQ(read(r).location, 24);
  EXPECT_EQ(cpu, 0u);

  r = gl_CpusGet(MODE_FIRST, "NO_SUCH_PROJECT_X", cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_PROJECT_NOT_FOUND);
  EXPECT_EQ(read(r).location, 25);
  std::string empty = uniq("NOCPU");
  tvtest::makeProject(empty.c_str());
  // The location separates an existing project without CPUs, 24, from an unknown project, 25.
  EXPECT_EQ(read(gl_CpusGet(MODE_FIRST, empty.c_str(), cpu, kOwn)).location, 24);
  EXPECT_EQ(read(gl_CpusGet(MODE_FIRST, static_cast<const char*>(nullptr), cpu, kOwn)).id, RES_INVALID_VALUE);
}

// The server's list position survives between calls; a CPU deleted after it
// was delivered ends the list instead of leaving a dangling position.
TEST_F(Projects, CpuListByNameEndsWhenTheLastDeliveredCpuIsGone) {
  std::string name = uniq("GONE");
  std::uint64_t project = tvtest::makeProject(name.c_str());
  std::uint64_t a = tvtest::makeCpu(project, "A", CF_IEC);
  tvtest::makeCpu(project, "B", CF_IEC);
  TvObjectId cpu = 0;
  ASSERT_EQ(read(gl_CpusGet(MODE_FIRST, name.c_str(), cpu, kOwn)).id, RES_OK);
  // B is still in the project when A is deleted. The list nevertheless ends at the next call,
  // because its position was A; a caller that deletes while listing has to start again with
  // MODE_FIRST.
  ASSERT_EQ(cpu, a);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectDelete(tx.h(), a)), 0u);
    tx.commit();
  }
  TvResult r = gl_CpusGet(MODE_NEXT, name.c_str(), cpu, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_CPU);
  EXPECT_EQ(cpu, 0u);
  // Asked again, the list stays ended: the call neither starts over nor jumps to B.
  EXPECT_EQ(read(gl_CpusGet(MODE_NEXT, name.c_str(), cpu, kOwn)).id, RES_NO_CPU);
}

TEST_F(Projects, UpdatingCycle) {
  std::uint64_t project = tvtest::makeProject(uniq("CYC").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_Y5);
  std::uint16_t cycle = 0;
  EXPECT_EQ(read(gl_UpdatingCycleESGet(cpu, &cycle, kOwn)).id, RES_OK);
  // Nothing has been set yet, so 20 is the default that a fresh CPU answers with.
  EXPECT_EQ(cycle, 20);

  EXPECT_EQ(read(gl_UpdatingCycleESSet(cpu, 35, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_UpdatingCycleESGet(cpu, &cycle, kOwn)).id, RES_OK);
  EXPECT_EQ(cycle, 35);
  // Any object of the CPU reaches the same resource: its program, a task.
  tvtest::Tx tx;
  std::uint64_t program = 0;
  srv_ReplicationIdGet(tx.h(), cpu, &program);
  // Written through the program and read back through the CPU, which shows that both lead to one
  // stored value. It runs in the open transaction so that the abort below can restore the 35.
  EXPECT_EQ(read(gl_UpdatingCycleESSet(program, 0, tx.h())).id, RES_OK);
  EXPECT_EQ(read(gl_UpdatingCycleESGet(cpu, &cycle, tx.h())).id, RES_OK);
  EXPECT_EQ(cycle, 20);  // 0 stored reads as the default
  tx.abort();
  EXPECT_EQ(read(gl_UpdatingCycleESGet(cpu, &cycle, kOwn)).id, RES_OK);
  EXPECT_EQ(cycle, 35);

  EXPECT_EQ(read(gl_UpdatingCycleESGet(cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
  // A project belongs to no CPU and so leads to no cycle. Only the failure and its location, 11,
  // are fixed here; the id is left open.
  TvResult r = gl_UpdatingCycleESGet(tvtest::makeProject(uniq("NOCPU").c_str()), &cycle, kOwn);
  EXPECT_NE(read(r).id, RES_OK);
  EXPECT_EQ(read(r).location, 11);
}

TEST_F(Projects, ProjectByPath) {
  std::string name = uniq("PATH");
  std::uint64_t project = tvtest::makeProject(name.c_str());
  tvtest::makeCpu(project, "AS", CF_Y5);
  TvObjectId id = 0;
  // A path may go on to a CPU after the backslash. The CPU must exist, but the answer is still the
  // project's id.
  EXPECT_EQ(read(gl_ProjectIdGet((name + "\\AS").c_str(), id, kOwn)).id, RES_OK);
  EXPECT_EQ(id, project);
  // Set back to 0, since the id from the first look-up would otherwise satisfy the check on the
  // light function.
  id = 0;
  EXPECT_EQ(read(gld_ProjectIdGet(name.c_str(), &id, kOwn)).id, RES_OK);
  EXPECT_EQ(id, project);
  for (std::string path : {std::string("NO_SUCH_PROJECT_Y"), std::string(""), name + "\\NOCPU"}) {
    TvResult r = gl_ProjectIdGet(path.c_str(), id, kOwn);
    // The backslash decides what is expected: without one the project itself is missing, location
    // 8; with one the project is found and its CPU is not, location 9.
    EXPECT_EQ(read(r).id, path.find('\\') == std::string::npos ? RES_PROJECT_NOT_FOUND : DOTS_PATH_NO_CPU) << path;
    EXPECT_EQ(read(r).location, path.find('\\') == std::string::npos ? 8 : 9) << path;
  }
  EXPECT_EQ(read(gld_ProjectIdGet(nullptr, &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gld_ProjectIdGet(name.c_str(), nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Projects, AccessHookDecidesOverTheProjectLookup) {
  std::string name = uniq("ACCESS");
  std::uint64_t project = tvtest::makeProject(name.c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "AS", CF_Y5);
  // Only answer 0 together with access 1 lets the look-up through. Answer 0 with access 0 is a
  // refusal, and any other answer outweighs the access value: 1 denies, 2 cancels, and 7, which
  // has no meaning here, is an invalid value.
  const struct {
    int answer;
    std::int32_t access;
    std::uint32_t id;
    std::uint16_t location;
  } rows[] = {
      {0, 1, RES_OK, 0},           {0, 0, RES_ACCESS_DENIED, 3}, {1, 1, RES_ACCESS_DENIED, 4},
      {2, 1, RES_CANCELLED, 5},    {7, 1, RES_INVALID_VALUE, 6},
  };
  for (const auto& row : rows) {
    pendrick_ctl_Script(cpu, "OES_AccessEnabled", row.answer, row.access);
    // Starts at a number that is neither 0 nor the project, so the 0 of a refused look-up has to
    // be written by the call.
    TvObjectId id = 12345;
    TvResult r = gl_ProjectIdGet(name.c_str(), id, kOwn);
    EXPECT_EQ(read(r).id, row.id) << row.answer << "/" << row.access;
    EXPECT_EQ(read(r).location, row.location) << row.answer << "/" << row.access;
    EXPECT_EQ(id, row.id == RES_OK ? project : 0u) << "a refused caller gets no id";
    // Exactly one call in every row: the listener is asked once per look-up, and scripting it anew
    // starts its count again.
    EXPECT_EQ(pendrick_ctl_Calls(cpu, "OES_AccessEnabled"), 1);
  }
  // A listener of another CPU is not asked.
  pendrick_ctl_Reset();
  // Scripted to refuse, so if this listener were asked by mistake, the look-up below would fail as
  // well as the count.
  pendrick_ctl_Script(cpu + 1000, "OES_AccessEnabled", 1, 0);
  TvObjectId id = 0;
  EXPECT_EQ(read(gl_ProjectIdGet(name.c_str(), id, kOwn)).id, RES_OK);
  EXPECT_EQ(id, project);
  EXPECT_EQ(pendrick_ctl_Calls(cpu + 1000, "OES_AccessEnabled"), 0);
}

TEST_F(Projects, AccessListenerSeesTheCpuWindowAndTransaction) {
  std::string name = uniq("WIN");
  std::uint64_t project = tvtest::makeProject(name.c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "AS", CF_IEC);
  // Takes a copy of what the listener receives, so that it can be checked after the look-up has
  // returned. It must be alive whenever a look-up can reach the listener, which is handed its
  // address.
  struct Seen {
    PendrickEvent event{};
    std::string hook;
  } seen;
  pendrick_ctl_Register(
      cpu, "OES_AccessEnabled",
      [](const PendrickEvent* e, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->event = *e;
        // The hook's name is copied into a string of its own, so the later check does not depend
        // on the event's text still being there.
        s->hook = e->hook;
        *e->access = 1;
        // Returning 0 is not enough by itself; access has to be set to 1 as well, or the look-up
        // would end in RES_ACCESS_DENIED.
        return 0;
      },
      &seen);
  rms_AppWindowSet(0x4711);
  tvtest::Tx tx(TM_READ);
  TvObjectId id = 0;
  EXPECT_EQ(read(gl_ProjectIdGet(name.c_str(), id, tx.h())).id, RES_OK);
  // The window setting outlives the call, so it is put back to 0 right after the look-up and
  // before the checks.
  rms_AppWindowSet(0);
  EXPECT_EQ(seen.hook, "OES_AccessEnabled");
  EXPECT_EQ(seen.event.cpu, cpu);
  EXPECT_EQ(seen.event.window, 0x4711);
  // The listener gets the caller's own handle, so it can read in the same transaction as the
  // look-up.
  EXPECT_EQ(seen.event.t, tx.h());
  EXPECT_EQ(id, project);
}

}  // namespace
}  // namespace projects_test
