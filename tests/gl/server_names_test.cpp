// The server's side of projects and CPUs that the exports rely on and a client
// cannot see directly: the name index, fixed-width texts, journaled time
// stamps, modify notices, and the event dispatcher's registry.
#include <cstring>
#include <string>

#include "pendrick/control.h"
#include "records/program.h"
#include "support/fixture.h"
#include "support/projects.h"

#include <pendrick.h>

namespace server_names_test {
namespace {

// The counter runs on across the tests of this process, so repeated base names stay apart: "IDX"
// may become "IDX_S1" and the next name ends in _S2. Project names need this since they are looked
// up without a container.
std::string uniq(const char* base) {
  static int n = 0;
  return std::string(base) + "_S" + std::to_string(++n);
}

using Server = tvtest::Fixture;

TEST_F(Server, NameIndexAnswersTakenFreeOrMalformed) {
  std::string projectName = uniq("IDX");
  std::uint64_t project = tvtest::makeProject(projectName.c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "AS1", CF_Y5);
  std::string tooLong(25, 'L');
  // The id of the CYCLE task is not known to the test; this marker makes the loop check the kind
  // of the found object instead.
  constexpr std::uint64_t kAnyTask = ~0ull;
  // Three answers are told apart: the name is taken and its object's id is delivered, it is free,
  // or it is malformed, as the empty, null, 25-character and backslash names are. The latter two
  // answers deliver id 0.
  const struct {
    const char* name;
    std::uint16_t kind;
    std::uint64_t container;
    std::uint32_t answer;
    std::uint64_t found;
  } rows[] = {
      {"AS1", OK_CPU, project, SRV_NAME_EXISTS, cpu},
      {"AS2", OK_CPU, project, SRV_NAME_FREE, 0},
      {"AS1", OK_CPU, cpu, SRV_NAME_EXISTS, cpu},  // a CPU as container is taken to its project
      {projectName.c_str(), OK_PROJECT, 0, SRV_NAME_EXISTS, project},
      {"NO_SUCH_PROJECT_Z", OK_PROJECT, 0, SRV_NAME_FREE, 0},
      {"CYCLE", OK_AS_TASK, cpu, SRV_NAME_EXISTS, kAnyTask},
      {"", OK_CPU, project, SRV_NAME_THIRD, 0},
      {tooLong.c_str(), OK_CPU, project, SRV_NAME_THIRD, 0},
      {"A\\B", OK_CPU, project, SRV_NAME_THIRD, 0},
      {nullptr, OK_CPU, project, SRV_NAME_THIRD, 0},
  };
  tvtest::Tx tx(TM_READ);
  for (const auto& row : rows) {
    // Starts at 99 so that the rows expecting 0 prove the call clears the output.
    std::uint64_t found = 99;
    std::uint64_t r = srv_ObjectNameExist(tx.h(), row.name, row.kind, row.container, &found);
    const char* label = row.name ? row.name : "(null)";
    EXPECT_EQ(rms_ErrorIdGet(r), row.answer) << label;
    if (row.found == kAnyTask) {
      std::uint16_t kind = 0;
      tms_ObjectTypeGet(found, &kind);
      EXPECT_EQ(kind, OK_AS_TASK) << label;
    } else {
      EXPECT_EQ(found, row.found) << label;
    }
  }
  std::uint64_t found = 0;
  EXPECT_EQ(rms_ErrorIdGet(srv_ObjectNameExist(tx.h(), "X", OK_ACTION, cpu, &found)), RES_NOT_SUPPORTED);
}

TEST_F(Server, AnAbortedCreateLeavesTheNameFree) {
  std::uint64_t project = tvtest::makeProject(uniq("FREE").c_str());
  {
    tvtest::Tx tx;
    CpuCreateInfo info{CF_Y5, 0};
    std::uint64_t cpu = 0;
    // The create gets the handle of the open transaction, so the abort takes it back. It must
    // succeed first, or a free name afterwards would show nothing.
    ASSERT_EQ(gl_ErrorIdGet(gl_CpuCreate(project, 0, "GONE", &info, &cpu, tx.h())), 0);
    tx.abort();
  }
  tvtest::Tx tx(TM_READ);
  std::uint64_t found = 0;
  EXPECT_EQ(rms_ErrorIdGet(srv_ObjectNameExist(tx.h(), "GONE", OK_CPU, project, &found)), SRV_NAME_FREE);
}

TEST_F(Server, ExpandPadsWithinItsWidthOnly) {
  char buffer[32];
  // The filler marks bytes the call leaves alone. Copying 3 bytes brings the terminator along, so
  // the text ends at index 2 and padding has to replace the filler in 3 to 24.
  std::memset(buffer, '#', sizeof buffer);
  std::memcpy(buffer, "AB", 3);
  ASSERT_EQ(rms_ErrorIdGet(srv_Expand(buffer, 0, 25)), 0u);
  EXPECT_STREQ(buffer, "AB");
  for (int i = 2; i < 25; ++i) EXPECT_EQ(buffer[i], '\0') << i;
  EXPECT_EQ(buffer[25], '#');  // nothing written past the width

  std::memset(buffer, 'x', sizeof buffer);
  // The text is 31 characters long. At width 10 it keeps 9 and index 9 becomes the terminator,
  // which leaves no room for the blank padding.
  buffer[31] = '\0';
  ASSERT_EQ(rms_ErrorIdGet(srv_Expand(buffer, ' ', 10)), 0u);
  EXPECT_EQ(std::strlen(buffer), 9u);  // a longer text is cut at width - 1
  EXPECT_NE(rms_ErrorIdGet(srv_Expand(nullptr, 0, 10)), 0u);
  EXPECT_NE(rms_ErrorIdGet(srv_Expand(buffer, 0, 0)), 0u);
}

TEST_F(Server, StampsAreJournaled) {
  std::uint64_t project = tvtest::makeProject(uniq("STMP").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_IEC);
  // Reads both stamps of the CPU's program through the given transaction and joins them:
  // characters 0 to 5 are the alteration stamp, 6 to 11 the structure stamp. Explicit lengths keep
  // any zero bytes.
  auto programStamps = [&](std::uint16_t t) {
    std::uint64_t program = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(t, cpu, &program)), 0u);
    const void* p = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(t, program, &p)), 0u);
    char alter[6], structure[6];
    talvex::rec::program::alterStamp.get(p, alter);
    talvex::rec::program::structStamp.get(p, structure);
    return std::string(alter, 6) + std::string(structure, 6);
  };
  std::string before;
  {
    tvtest::Tx tx(TM_READ);
    before = programStamps(tx.h());
  }
  tvtest::Tx tx;
  ASSERT_EQ(rms_ErrorIdGet(srv_TimestampUpdate(tx.h(), cpu, 0, 0)), 0u);
  std::string changed = programStamps(tx.h());
  EXPECT_NE(changed.substr(0, 6), before.substr(0, 6));  // alteration stamp
  EXPECT_EQ(changed.substr(6), before.substr(6));         // structure stamp kept without the flag
  ASSERT_EQ(rms_ErrorIdGet(srv_TimestampUpdate(tx.h(), cpu, 1, 0)), 0u);
  EXPECT_NE(programStamps(tx.h()).substr(6), before.substr(6));
  tx.abort();
  // A new transaction shows the stored state: all 12 bytes are back once the writer has aborted.
  tvtest::Tx check(TM_READ);
  EXPECT_EQ(programStamps(check.h()), before);
}

TEST_F(Server, NoticesOfAbortedChangesAreNotDone) {
  std::uint64_t project = tvtest::makeProject(uniq("NOTE").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "C", CF_IEC);
  // Creating the CPU may have left notices, and the list is compared as a whole further down.
  morrin_ctl_NoticesClear();
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_OnOffModifyDone(tx.h(), cpu, "TAKEN_BACK")), 0u);
    EXPECT_NE(std::string(morrin_ctl_Notices()).find("TAKEN_BACK"), std::string::npos);  // pending
    tx.abort();
  }
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_OnOffModifyDone(tx.h(), cpu, "KEPT")), 0u);
    tx.commit();
  }
  // The one line left is the CPU's id, a blank, the text and a newline; TAKEN_BACK left the list
  // when its transaction was aborted.
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(cpu) + " KEPT\n");
  morrin_ctl_NoticesClear();
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");

  tvtest::Tx tx;
  std::string tooLong(64, 'N');
  EXPECT_EQ(rms_ErrorIdGet(srv_OnOffModifyDone(tx.h(), cpu, tooLong.c_str())), RES_INVALID_VALUE);
  EXPECT_NE(rms_ErrorIdGet(srv_OnOffModifyDone(tx.h(), cpu, nullptr)), 0u);
  tvtest::Tx read(TM_READ_LIGHT);
  EXPECT_NE(rms_ErrorIdGet(srv_OnOffModifyDone(read.h(), cpu, "READ_ONLY")), 0u);
}

// Listeners receive each hook's arguments in order; without one nothing is
// supported and every hook lets the change go on.
TEST_F(Server, DispatcherHandsEachHookItsArguments) {
  pendrick_ctl_Reset();
  const std::uint64_t cpu = 777;
  EXPECT_EQ(IsSupported(cpu, "OES_ObjectCopyPost"), 0);
  EXPECT_EQ(OES_ObjectCopyPost(1, cpu, 2, 3, 4, 5), 0);
  EXPECT_EQ(OES_RErav_DoCheckFAccessRight(0, cpu, 5), 0);
  EXPECT_EQ(AutoGroupsSuppressed(cpu), 0);

  struct Seen {
    PendrickEvent event{};
    std::string hook;
  } seen;
  // The lambda captures nothing and reaches its target through user. It copies the event and the
  // hook name, and its answer 2 differs from the 0 given when nobody listens.
  auto record = [](const PendrickEvent* e, void* user) {
    auto* s = static_cast<Seen*>(user);
    s->event = *e;
    s->hook = e->hook;
    return 2;
  };
  // Each row calls one hook with window 9 and transaction 5 and lists the objects the event should
  // carry. Slots beyond count must be 0, as for OES_ObjectDelete: count 1, objects 12, 0, 0.
  const struct {
    const char* hook;
    int (*call)(std::uint64_t);
    int count;
    std::uint64_t objects[3];
  } rows[] = {
      {"OES_ObjectCreate", [](std::uint64_t c) { return OES_ObjectCreate(9, c, 10, 11, 5); }, 2, {10, 11, 0}},
      {"OES_ObjectDelete", [](std::uint64_t c) { return OES_ObjectDelete(9, c, 12, 5); }, 1, {12, 0, 0}},
      {"OES_ObjectCopyPre", [](std::uint64_t c) { return OES_ObjectCopyPre(9, c, 13, 14, 5); }, 2, {13, 14, 0}},
      {"OES_ObjectCopyPost", [](std::uint64_t c) { return OES_ObjectCopyPost(9, c, 15, 16, 17, 5); }, 3,
       {15, 16, 17}},
      {"OES_ObjectMovePre", [](std::uint64_t c) { return OES_ObjectMovePre(9, c, 18, 19, 5); }, 2, {18, 19, 0}},
      {"OES_ObjectMovePost", [](std::uint64_t c) { return OES_ObjectMovePost(9, c, 20, 21, 21, 5); }, 3,
       {20, 21, 21}},
      {"OES_ObjectReplacePre", [](std::uint64_t c) { return OES_ObjectReplacePre(9, c, 22, 23, 5); }, 2,
       {22, 23, 0}},
      {"OES_ObjectReplacePost", [](std::uint64_t c) { return OES_ObjectReplacePost(9, c, 24, 5); }, 1, {24, 0, 0}},
      {"OES_RErav_DoCheckFAccessRight", [](std::uint64_t c) { return OES_RErav_DoCheckFAccessRight(9, c, 5); }, 0,
       {0, 0, 0}},
  };
  for (const auto& row : rows) {
    pendrick_ctl_Register(cpu, row.hook, record, &seen);
    EXPECT_NE(IsSupported(cpu, row.hook), 0) << row.hook;
    // Registration holds for one CPU and one hook: 778 stays unsupported while 777 has a listener.
    EXPECT_EQ(IsSupported(cpu + 1, row.hook), 0) << row.hook;
    // Clears what the row before left, so that a listener not called cannot pass on old values.
    seen = Seen{};
    EXPECT_EQ(row.call(cpu), 2) << row.hook;
    EXPECT_EQ(seen.hook, row.hook);
    EXPECT_EQ(seen.event.cpu, cpu);
    EXPECT_EQ(seen.event.window, 9) << row.hook;
    EXPECT_EQ(seen.event.t, 5) << row.hook;
    EXPECT_EQ(seen.event.objectCount, row.count) << row.hook;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen.event.objects[i], row.objects[i]) << row.hook << " " << i;
    // Asking IsSupported beforehand did not count as a call.
    EXPECT_EQ(pendrick_ctl_Calls(cpu, row.hook), 1) << row.hook;
    EXPECT_EQ(row.call(cpu + 1), 0) << row.hook;  // another CPU: no listener
    pendrick_ctl_Unregister(cpu, row.hook);
    EXPECT_EQ(IsSupported(cpu, row.hook), 0) << row.hook;
  }
  // A scripted answer works without a listener function: the hook returns 1 until the reset
  // removes the script.
  pendrick_ctl_Script(cpu, "AutoGroupsSuppressed", 1, 0);
  EXPECT_EQ(AutoGroupsSuppressed(cpu), 1);
  pendrick_ctl_Reset();
  EXPECT_EQ(IsSupported(cpu, "AutoGroupsSuppressed"), 0);
}

}  // namespace
}  // namespace server_names_test
