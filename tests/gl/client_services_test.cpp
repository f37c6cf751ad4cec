// Client services: the connection and its database, registration, window,
// online mode, files of the data folder, swap drives, texts of result words,
// time stamps, conversion and the version check of SFC libraries.
#include "support/client.h"
#include "support/charts.h"
#include "support/projects.h"
#include "support/temp_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/block_type.h"
#include "records/para.h"

namespace client_services_test {
namespace {

using tvtest::FreshDatabase;
using tvtest::projectExists;
using tvtest::read;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class ClientServices : public FreshDatabase {
 protected:
  std::string folder() {
    char buffer[512];
    EXPECT_EQ(id(rms_DataFolderGet(buffer, sizeof buffer)), 0u);
    return buffer;
  }
};

TEST_F(ClientServices, NamedDatabasesKeepTheirObjectsAcrossConnections) {
  ASSERT_EQ(id(gl_TaskConnect("alpha")), 0u);
  const std::string alphaFolder = folder();
  std::uint64_t p = tvtest::makeProject("PA");
  ASSERT_EQ(id(gl_TaskConnect("beta")), 0u);
  EXPECT_FALSE(projectExists("PA"));
  EXPECT_NE(folder(), alphaFolder);
  ASSERT_EQ(id(gl_TaskConnect("alpha")), 0u);
  TvObjectId again = 0;
  ASSERT_EQ(id(gld_ProjectIdGet("PA", &again, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(again, p);
  EXPECT_EQ(folder(), alphaFolder);
  // An unnamed database is new and empty each time.
  for (const char* unnamed : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_EQ(id(gl_TaskConnect(unnamed)), 0u);
    EXPECT_FALSE(projectExists("PA"));
  }
}

TEST_F(ClientServices, ConnectRefusesBadNamesAndOpenTransactions) {
  tvtest::makeProject("P1");
  // (A name holding a '/' is a project folder's path.)
  for (const char* bad : {"..", ".hidden", "with space", "x\\y", "tab\tname"}) {
    TvResult r = gl_TaskConnect(bad);
    EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT) << bad;
    EXPECT_EQ(read(r).location, 1u);
    EXPECT_EQ(read(r).function, 0x30001);
  }
  EXPECT_EQ(read(gl_TaskConnect(std::string(65, 'n').c_str())).id, TMS_BAD_ARGUMENT);
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(read(gl_TaskConnect("other")).id, TMS_TRANSACTION_OPEN);
  EXPECT_EQ(read(gl_TaskDisconnect()).id, TMS_TRANSACTION_OPEN);
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  EXPECT_TRUE(projectExists("P1")) << "a refused connect leaves the client where it was";
}

TEST_F(ClientServices, RegistrationAndWindow) {
  EXPECT_EQ(id(gl_RegisterApp()), 0u);
  TvResult r = gl_RegisterApp();
  EXPECT_EQ(read(r).id, SRV_APP_REGISTERED);
  EXPECT_EQ(read(r).location, 1u);
  EXPECT_EQ(read(r).function, 0x30003);
  EXPECT_EQ(id(gl_UnregisterApp()), 0u);
  EXPECT_EQ(read(gl_UnregisterApp()).id, SRV_APP_NOT_REGISTERED);
  // A new connection starts unregistered.
  EXPECT_EQ(id(gl_RegisterApp()), 0u);
  ASSERT_EQ(id(gl_TaskConnect(nullptr)), 0u);
  EXPECT_EQ(read(gl_UnregisterApp()).id, SRV_APP_NOT_REGISTERED);

  EXPECT_EQ(gl_TaskWindowHandleSet(0x5A5A), 0u);
  intptr_t window = 0;
  ASSERT_EQ(id(rms_AppWindowGet(&window)), 0u);
  EXPECT_EQ(window, 0x5A5A);
  EXPECT_EQ(gl_TaskWindowTitleSet("Chart editor"), 0u);
  EXPECT_EQ(gl_TaskWindowTitleSet(nullptr), 0u);  // the answer is not examined
}

TEST_F(ClientServices, OnlineModePerCpu) {
  std::uint64_t project = tvtest::makeProject("PO");
  std::uint64_t cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
  std::int32_t previous = -1;
  ASSERT_EQ(id(gl_OnlineModeBegin(cpu, SRV_ONLINE_TEST, &previous)), 0u);
  EXPECT_EQ(previous, 0);
  ASSERT_EQ(id(gl_OnlineModeBegin(cpu, SRV_ONLINE_PROCESS, &previous)), 0u);
  EXPECT_EQ(previous, SRV_ONLINE_TEST);
  ASSERT_EQ(id(gl_OnlineModeEnd(cpu, &previous)), 0u);
  EXPECT_EQ(previous, SRV_ONLINE_PROCESS);
  TvResult r = gl_OnlineModeEnd(cpu, &previous);
  EXPECT_EQ(read(r).id, SRV_NOT_ONLINE);
  EXPECT_EQ(read(r).location, 23u);
  EXPECT_EQ(read(r).function, 0x30010);
  r = gl_OnlineModeBegin(project, SRV_ONLINE_TEST, &previous);
  EXPECT_EQ(read(r).id, RES_NOT_CPU);
  EXPECT_EQ(read(r).location, 23u);
  EXPECT_EQ(read(gl_OnlineModeBegin(cpu, 9, &previous)).id, RES_INVALID_VALUE);
}

TEST_F(ClientServices, FilesLiveInTheDataFolder) {
  ASSERT_EQ(id(gl_FileCreate("notes.txt")), 0u);
  EXPECT_EQ(read(gl_FileCreate("notes.txt")).id, TMS_FILE_EXISTS);
  std::uint16_t h = 0;
  ASSERT_EQ(id(gl_FileOpen("notes.txt", TMS_FILE_WRITE, &h)), 0u);
  const char text[] = "chart data";
  std::uint16_t size = sizeof text - 1;
  ASSERT_EQ(id(gl_FileWrite(h, text, &size)), 0u);
  EXPECT_EQ(size, sizeof text - 1);
  ASSERT_EQ(id(gl_FileClose(h)), 0u);
  EXPECT_EQ(read(gl_FileClose(h)).id, TMS_BAD_FILE_HANDLE);

  // An absolute path inside the data folder names the same file.
  const std::string absolute = folder() + "/notes.txt";
  ASSERT_EQ(id(gl_FileOpen(absolute.c_str(), TMS_FILE_READ, &h)), 0u);
  char back[64] = {};
  size = sizeof back;
  ASSERT_EQ(id(gl_FileRead(h, back, &size)), 0u);
  EXPECT_EQ(std::string(back, size), "chart data");
  size = sizeof back;
  ASSERT_EQ(id(gl_FileRead(h, back, &size)), 0u);
  EXPECT_EQ(size, 0u);  // the end
  ASSERT_EQ(id(gl_FileClose(h)), 0u);
  ASSERT_EQ(id(gl_FileDelete("notes.txt")), 0u);
  TvResult r = gl_FileOpen("notes.txt", TMS_FILE_READ, &h);
  EXPECT_EQ(read(r).id, TMS_FILE_NOT_FOUND);
  EXPECT_EQ(read(r).location, 1u);
  EXPECT_EQ(read(r).function, 0x30066);
}

TEST_F(ClientServices, FileNamesCannotLeaveTheDataFolder) {
  const std::string inside = folder();
  const std::string parent = inside.substr(0, inside.rfind('/'));
  // A file beside the data folder that a name must not reach.
  const std::string outside = parent + "/outside.txt";
  { std::ofstream(outside) << "keep"; }
  const std::string sneaky = inside + "/../outside.txt";
  std::uint16_t h = 0;
  for (const std::string& name : {std::string("../outside.txt"), outside, sneaky, std::string("/etc/passwd"),
                                  std::string("sub/file"), std::string(".."), std::string(""), std::string("a\\b"),
                                  std::string(300, 'x')}) {
    EXPECT_EQ(read(gl_FileCreate(name.c_str())).id, TMS_BAD_FILE_NAME) << name;
    EXPECT_EQ(read(gl_FileDelete(name.c_str())).id, TMS_BAD_FILE_NAME) << name;
    EXPECT_EQ(read(gl_FileOpen(name.c_str(), TMS_FILE_WRITE, &h)).id, TMS_BAD_FILE_NAME) << name;
  }
  EXPECT_EQ(read(gl_FileCreate(nullptr)).id, TMS_BAD_FILE_NAME);
  // A link inside the folder that points out of it is not followed.
  const std::string link = inside + "/link.txt";
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  EXPECT_NE(id(gl_FileOpen("link.txt", TMS_FILE_WRITE, &h)), 0u);
  EXPECT_NE(id(gl_FileDelete("link.txt")), 0u);
  std::string kept;
  std::ifstream(outside) >> kept;
  EXPECT_EQ(kept, "keep");
  ::unlink(link.c_str());
  ::unlink(outside.c_str());
  // Bad handles and modes.
  std::uint16_t size = 4;
  char buffer[4];
  EXPECT_EQ(read(gl_FileRead(0, buffer, &size)).id, TMS_BAD_FILE_HANDLE);
  EXPECT_EQ(read(gl_FileRead(999, buffer, &size)).id, TMS_BAD_FILE_HANDLE);
  EXPECT_EQ(read(gl_FileOpen("x.txt", 9, &h)).id, TMS_BAD_ARGUMENT);
}

TEST_F(ClientServices, AForkedChildThatEndsLeavesTheDataFolder) {
  const std::string inside = folder();
  ASSERT_EQ(id(gl_FileCreate("kept.txt")), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);  // runs the child's static destructors
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::uint16_t h = 0;
  EXPECT_EQ(id(gl_FileOpen("kept.txt", TMS_FILE_READ, &h)), 0u);
  EXPECT_EQ(id(gl_FileClose(h)), 0u);
}

TEST_F(ClientServices, SwapDrives) {
  quassel_ctl_SwapDrivesSet("ABCDEFGHIJKLM");  // more than the vector's ten inline places
  GlCharVector drives;
  drives.Add('#');  // the drives are appended
  ASSERT_EQ(gl_SwapDriveListGet(&drives), 0u);
  ASSERT_EQ(drives.Size(), 14);
  EXPECT_NE(drives.data, drives.inlineRoom);  // grown into the server's memory
  EXPECT_EQ(drives[0], '#');
  EXPECT_EQ(std::string(drives.data + 1, 13), "ABCDEFGHIJKLM");

  ASSERT_EQ(gl_SwapDriveConfigurationSet('K'), 0u);
  std::uint8_t drive = 0;
  ASSERT_EQ(gl_SwapDriveConfigurationGet(&drive), 0u);
  EXPECT_EQ(drive, 'K');
  TvResult r = gl_SwapDriveConfigurationSet('Z');
  EXPECT_EQ(read(r).id, TMS_NO_SUCH_DRIVE);
  EXPECT_EQ(read(r).location, 10u);
  EXPECT_EQ(read(r).function, 0x32135);
  ASSERT_EQ(gl_SwapDriveConfigurationGet(&drive), 0u);
  EXPECT_EQ(drive, 'K');
  EXPECT_EQ(read(gl_SwapDriveConfigurationGet(nullptr)).location, 10u);
  quassel_ctl_SwapDrivesSet("T");
  ASSERT_EQ(gl_SwapDriveConfigurationGet(&drive), 0u);
  EXPECT_EQ(drive, 0) << "a drive that left the list is no longer configured";
}

TEST_F(ClientServices, ErrorTextsForEveryClass) {
  struct Case {
    std::uint32_t code;
    const char* words;  // a part of the text
  };
  const Case cases[] = {
      {RES_NO_PARA, "parameter"},        {RES_NOT_FOUND, "no object"},        {RES_NO_MEMORY, "allocation"},
      {RES_DB_INCONSISTENT, "stored"},   {RES_NOT_PARA, "parameter"},         {TMS_BAD_HANDLE, "handle"},
      {SRV_APP_REGISTERED, "registered"}, {RES_CALLEE_FAILED, "called function"}, {0x1ABCDu, "server"},
      {0x7ABCDu, "error"},
  };
  for (const Case& k : cases) {
    std::uint64_t word = 0;
    rms_ResultSet(k.code, 17, 0x10C00, &word);
    char text[256];
    ASSERT_EQ(gl_ErrorTextGet(word, text, sizeof text), 0u) << std::hex << k.code;
    EXPECT_NE(std::string(text).find(k.words), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("location 17"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("0x10C00"), std::string::npos) << text;
  }
  char text[256];
  ASSERT_EQ(gl_ErrorTextGet(0, text, sizeof text), 0u);
  EXPECT_STREQ(text, "no error");
  // The texts recorded with a word are part of its text.
  std::uint64_t word = 0;
  rms_ResultSet2(0x20201, 16, 0x10BB8, &word, "8192", nullptr, nullptr, nullptr);
  ASSERT_EQ(gl_ErrorTextGet(word, text, sizeof text), 0u);
  EXPECT_NE(std::string(text).find(": 8192"), std::string::npos) << text;
  // A buffer too small for the text: refused, and an empty text.
  char small[8] = "xxxxxxx";
  EXPECT_EQ(read(gl_ErrorTextGet(word, small, sizeof small)).id, RES_INVALID_VALUE);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(read(gl_ErrorTextGet(word, nullptr, 0)).id, RES_INVALID_VALUE);
}

// Codes the exports record from the server's verdicts have names of their
// own, and their texts say what happened rather than only the class.
TEST_F(ClientServices, RecordedServerVerdictsHaveTheirOwnTexts) {
  struct Case {
    std::uint32_t code;
    const char* words;
  } cases[] = {
      {RES_ALREADY_IN_FOLDER, "folder"},        {RES_CHART_NUMBER_ABOVE_MAX, "chart-number maximum"},
      {RES_CHART_KIND_REFUSED, "chart kind"},   {RES_NO_ALARM_STAMP, "alarm-modification stamp"},
      {RES_CHART_LEVEL_REFUSED, "eight levels"}, {RES_NAMES_GIVEN_ANEW, "new names"},
      {RES_PINS_IN_OTHER_CPUS, "different CPUs"}, {RES_VALUE_NOT_SETTABLE, "cannot be set"},
      {RES_OBJECT_GONE, "no longer exists"},    {RES_TYPE_UPDATE_REFUSED_1, "block type update"},
      {RES_NOT_TYPE_OBJECT, "no block type"},   {RES_ELE_SET_NOTICE, "notices"},
  };
  for (const Case& k : cases) {
    std::uint64_t word = 0;
    rms_ResultSet(k.code, 3, 0x305dc, &word);
    char text[256];
    ASSERT_EQ(gl_ErrorTextGet(word, text, sizeof text), 0u) << std::hex << k.code;
    EXPECT_NE(std::string(text).find(k.words), std::string::npos) << std::hex << k.code << ": " << text;
  }
}

TEST_F(ClientServices, ErrorHandlerLogsAFailingWord) {
  const std::string before = quassel_ctl_ErrorLog();
  std::uint64_t word = 0;
  rms_ResultSet(RES_NOT_PARA, 2, 0x10C00, &word);
  EXPECT_EQ(gl_ErrorHandler(word), 0u);
  EXPECT_EQ(std::string(quassel_ctl_ErrorLog()).substr(before.size()), "error 0x50020 in function 0x10C00 at 2\n");
  const std::string after = quassel_ctl_ErrorLog();
  EXPECT_EQ(gl_ErrorHandler(0), 0u);
  EXPECT_EQ(quassel_ctl_ErrorLog(), after) << "a success is not logged";
}

TEST_F(ClientServices, TimeStampsConvertBothWays) {
  const GlSystemTime when{2024, 2, 0, 29, 13, 45, 30, 250};
  TimeStamp iec{};
  ASSERT_EQ(gl_TimestampSYStoIEC(when, &iec), 0u);
  std::uint32_t ms = 0;
  std::uint16_t days = 0;
  std::memcpy(&ms, iec.bytes, 4);
  std::memcpy(&days, iec.bytes + 4, 2);
  EXPECT_EQ(ms, ((13u * 60 + 45) * 60 + 30) * 1000 + 250);
  EXPECT_EQ(days, 12477u);  // 1990-01-01 to 2024-02-29
  GlSystemTime back{};
  ASSERT_EQ(gl_TimestampIECtoSYS(&iec, &back), 0u);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 2);
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.dayOfWeek, 4);  // a Thursday
  EXPECT_EQ(back.hour, 13);
  EXPECT_EQ(back.minute, 45);
  EXPECT_EQ(back.second, 30);
  EXPECT_EQ(back.milliseconds, 250);

  // Times outside the calendar are failures, not stamps.
  for (const GlSystemTime& bad : {GlSystemTime{2023, 2, 0, 29, 0, 0, 0, 0}, GlSystemTime{1989, 12, 0, 31, 0, 0, 0, 0},
                                  GlSystemTime{2024, 13, 0, 1, 0, 0, 0, 0}, GlSystemTime{2024, 1, 0, 1, 24, 0, 0, 0},
                                  GlSystemTime{2170, 1, 0, 1, 0, 0, 0, 0}}) {
    TvResult r = gl_TimestampSYStoIEC(bad, &iec);
    EXPECT_EQ(read(r).id, SRV_BAD_TIME) << bad.year << "-" << bad.month << "-" << bad.day;
    EXPECT_EQ(read(r).function, 0x3004B);
  }
  ms = 86400000;
  std::memcpy(iec.bytes, &ms, 4);
  EXPECT_EQ(read(gl_TimestampIECtoSYS(&iec, &back)).id, SRV_BAD_TIME);
}

TEST_F(ClientServices, ConversionToTheCurrentLayout) {
  std::uint64_t project = tvtest::makeProject("PC");
  std::uint64_t old = object(OK_PARA, 16, project);  // written with an older, shorter layout
  std::uint64_t inner = object(OK_PARA, 16, old);
  TvResult r = gl_ConvertCheck(old, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_NEEDS_CONVERSION);
  EXPECT_EQ(read(r).location, 12u);
  r = gl_ConvertCheck(987654321, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_FOUND);
  EXPECT_EQ(read(r).location, 12u);

  // Converted inside a caller's transaction that is then aborted: nothing stays.
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_ConvertForce(old, t)), 0u);
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  std::uint32_t size = 0;
  tms_ObjectSizeGet(old, &size);
  EXPECT_EQ(size, 16u);

  ASSERT_EQ(id(gl_ConvertForce_V712(old, TMS_CONVERT_CONTAINED, TV_OWN_TRANSACTION)), 0u);
  for (std::uint64_t each : {old, inner}) {
    tms_ObjectSizeGet(each, &size);
    EXPECT_EQ(size, talvex::rec::para::kSize);
    EXPECT_EQ(id(gl_ConvertCheck(each, TV_OWN_TRANSACTION)), 0u);
  }
  r = gl_ConvertForce_V712(old, 8, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(r).location, 13u);
}

TEST_F(ClientServices, SfcLibraryVersionCheck) {
  std::uint64_t project = tvtest::makeProject("PS");
  std::uint64_t cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
  std::uint64_t type = 0, plain = 0;
  {
    tvtest::Tx tx;
    BlockTypeSetRecord sfcLib = tvtest::typeHeader("SFCLIB"), plainHeader = tvtest::typeHeader("PLAIN");
    ASSERT_EQ(id(srv_BlockTypeCreate(tx.h(), cpu, &sfcLib, nullptr, &type)), 0u);
    ASSERT_EQ(id(srv_BlockTypeCreate(tx.h(), cpu, &plainHeader, nullptr, &plain)), 0u);
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), type, &rec)), 0u);
    talvex::rec::block_type::typeClass.set(rec, 1);
    talvex::rec::block_type::version.set(rec, "01002");  // 1.2
    tx.commit();
  }
  struct Case {
    std::uint16_t mode;
    const char* version;
    std::uint32_t code;
  };
  for (const Case& k : {Case{SRV_VERSION_EQUAL, "1.2", 0}, Case{SRV_VERSION_EQUAL, "01002", 0},
                        Case{SRV_VERSION_EQUAL, "1.3", SRV_VERSION_DIFFERS}, Case{SRV_VERSION_AT_LEAST, "1.1", 0},
                        Case{SRV_VERSION_AT_LEAST, "0.4095", 0}, Case{SRV_VERSION_AT_LEAST, "2.0", SRV_VERSION_DIFFERS},
                        Case{SRV_VERSION_EQUAL, "1.", RES_INVALID_VERSION}, Case{SRV_VERSION_EQUAL, "256.0", RES_INVALID_VERSION},
                        Case{SRV_VERSION_EQUAL, nullptr, RES_INVALID_VERSION}, Case{5, "1.2", RES_INVALID_VALUE}}) {
    TvResult r = gl_SfcLibVersionCheck(type, k.mode, k.version, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.mode << " " << (k.version ? k.version : "null");
    if (k.code) {
      EXPECT_EQ(read(r).location, 21u);
    }
  }
  TvResult r = gl_SfcLibVersionCheck(plain, SRV_VERSION_EQUAL, "0.1", TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SFC);
  EXPECT_EQ(read(r).function, 0x3154A);
}

// ---- The process's folder -----------------------------------------------------------
// Client processes (folder_child) run with a temporary folder of their own:
// the process's folder is made only when a data folder is needed, and one
// whose process ended without removing it goes with the next process that
// makes one, where nothing but a dead process's folder of that pattern goes.

namespace fs = std::filesystem;

class ProcessFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = tvtest::makeTempFolder("talvex-process-folders");
    ASSERT_FALSE(tmp.empty());
  }
  void TearDown() override {
    if (waiting > 0) {
      ::close(waitingInput);
      ::waitpid(waiting, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  // Starts the client with the temporary folder; its pid. keepInput: its
  // standard input stays open (in waitingInput) until the test closes it.
  pid_t start(const char* how, bool keepInput = false) {
    int in[2] = {-1, -1};
    if (keepInput && ::pipe(in) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      if (keepInput) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
      }
      ::setenv("TMPDIR", tmp.c_str(), 1);
      ::execl(TALVEX_FOLDER_CHILD, TALVEX_FOLDER_CHILD, how, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (keepInput) {
      ::close(in[0]);
      waitingInput = in[1];
    }
    return child;
  }
  // Runs the client to its end: how it ended (as waitpid reports it).
  int run(const char* how) {
    const pid_t child = start(how);
    int status = -1;
    if (child > 0) ::waitpid(child, &status, 0);
    return status;
  }
  // The names in the temporary folder.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The process folders in it (talvex-...), before a test adds its own.
  std::vector<std::string> processFolders() const {
    std::vector<std::string> out;
    for (const std::string& n : names())
      if (n.rfind("talvex-", 0) == 0) out.push_back(n);
    return out;
  }

  std::string tmp;
  pid_t waiting = -1;
  int waitingInput = -1;
};

TEST_F(ProcessFolder, AProcessThatNeedsNoDataFolderMakesNone) {
  const int status = run("none");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(names(), std::vector<std::string>{});
  // One that makes a file in its data folder makes the folder, and removes
  // it as it ends.
  const int made = run("exit");
  ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0) << made;
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(ProcessFolder, FoldersOfProcessesThatDiedGoWithTheNextThatMakesOne) {
  const int quick = run("_exit");
  ASSERT_TRUE(WIFEXITED(quick) && WEXITSTATUS(quick) == 0) << quick;
  const std::vector<std::string> first = processFolders();
  ASSERT_EQ(first.size(), 1u) << "_exit left its folder";
  // The next process that makes its folder removes the dead one's.
  const int killed = run("kill");
  ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
  const std::vector<std::string> second = processFolders();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second, first) << "the killed process left its own, the first went";
  // A process that needs no data folder leaves it; the next one that makes
  // its own removes it, and its own as it ends.
  ASSERT_EQ(run("none"), 0);
  EXPECT_EQ(processFolders(), second);
  const int next = run("exit");
  ASSERT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << next;
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(ProcessFolder, OnlyDeadProcessesFoldersOfThePatternGo) {
  // A living client with its folder.
  waiting = start("wait", true);
  ASSERT_GT(waiting, 0);
  for (int i = 0; i < 2000 && processFolders().size() < 1; ++i) ::usleep(5000);
  const std::vector<std::string> living = processFolders();
  ASSERT_EQ(living.size(), 1u);
  // A pid no process has any more: a client that ran and was waited for.
  const pid_t dead = start("none");
  ASSERT_GT(dead, 0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  ASSERT_NE(::kill(dead, 0), 0);
  const std::string deadName = "talvex-" + std::to_string(dead) + "-";
  // What must stay: a folder of another pattern, a folder of a living pid
  // without a lock file (pid 1), a symbolic link of the pattern to a folder,
  // and what a link inside a dead process's folder names.
  const fs::path victim = fs::path(tmp) / "victim";
  fs::create_directories(victim);
  std::ofstream(victim / "kept.txt") << "kept";
  fs::create_directories(fs::path(tmp) / "talvex-store-abcdef");
  fs::create_directories(fs::path(tmp) / "talvex-1-abcdef");
  fs::create_symlink(victim, fs::path(tmp) / (deadName + "linked"));
  // What must go: a dead pid's folder without a lock file, and what lies in it.
  const fs::path old = fs::path(tmp) / (deadName + "oldone");
  fs::create_directories(old / "db");
  fs::create_directory_symlink(victim, old / "db" / "link");
  std::ofstream(old / "db" / "file.txt") << "left";

  const int next = run("exit");
  ASSERT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << next;
  std::vector<std::string> want = {living[0], deadName + "linked", "talvex-1-abcdef", "talvex-store-abcdef", "victim"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(), want);
  EXPECT_TRUE(fs::exists(victim / "kept.txt"));
  // The living client ends: its folder goes with it.
  ::close(waitingInput);
  int status = -1;
  ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
  waiting = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> after = names();
  EXPECT_EQ(std::count(after.begin(), after.end(), living[0]), 0);
}

}  // namespace
}  // namespace client_services_test
