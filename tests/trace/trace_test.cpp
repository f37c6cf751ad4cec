// Trace channels, start-up and tear-down, seen from outside the process: a
// child process loads a module built from the library's trace sources (or the
// library itself), drives it, unloads it, and the test reads the event log it
// left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <quassel.h>
#include <talvex/gl.h>
#include <talvex/results.h>

#include "os/control.h"
#include "sarnet/control.h"
#include "support/scrambled_log.h"
#include "support/temp_folder.h"

namespace trace_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct HostRun {
  int status = -1;
  std::string out;
};

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tvtest::makeTempFolder("talvex-trace");
    ASSERT_FALSE(dir_.empty());
    log_ = dir_ + "/trace.log";
  }
  void TearDown() override {
    unsetenv(OS_SETTINGS_FILE_VARIABLE);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes the settings file; logFile: the event log's file (empty: none).
  void settings(const std::string& logFile) {
    std::string file = dir_ + "/settings.ini";
    std::ofstream out(file);
    out << "[machine\\" << SARNET_SETTINGS_KEY << "]\n";
    if (!logFile.empty()) out << SARNET_SETTINGS_LOG_FILE << "=" << logFile << "\n";
    ASSERT_TRUE(out.good());
    setenv(OS_SETTINGS_FILE_VARIABLE, file.c_str(), 1);
  }

  // Copies the probe module into a folder of its own, with the event-log
  // module beside it or not and a controller access module (its path, or
  // none) under the name the binding looks for; answers the module's path
  // there.
  std::string install(bool withSarnet, const char* tolvane = nullptr) {
    std::string folder = dir_ + (withSarnet ? "/with" : "/without");
    fs::create_directories(folder);
    std::string probe = folder + "/" + fs::path(TRACE_PROBE).filename().string();
    fs::copy_file(TRACE_PROBE, probe, fs::copy_options::overwrite_existing);
    if (withSarnet)
      fs::copy_file(TRACE_SARNET, folder + "/" + fs::path(TRACE_SARNET).filename().string(),
                    fs::copy_options::overwrite_existing);
    if (tolvane)
      fs::copy_file(tolvane, folder + "/" + fs::path(TRACE_TOLVANE).filename().string(),
                    fs::copy_options::overwrite_existing);
    return probe;
  }

  static HostRun host(const std::string& module, const Lines& commands) {
    std::string cmd = std::string("'") + TRACE_HOST + "' '" + module + "'";
    for (const auto& c : commands) cmd += " '" + c + "'";
    HostRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.out += buf;
    int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
  }

  // The log's lines as "channel<TAB>text", the lines of the controller access
  // channels unscrambled.
  Lines logLines() const {
    Lines lines;
    for (const tvtest::LogLine& l : tvtest::readEventLog(log_)) {
      bool scrambled = l.channel == "DAU" || l.channel == "DAU_PARATRACE";
      lines.push_back(l.channel + "\t" + (scrambled ? tvtest::unscramble(l.text) : l.text));
    }
    return lines;
  }

  std::string dir_;
  std::string log_;
};

std::string line(const char* channel, const std::string& text) { return std::string(channel) + "\t" + text; }

// ---- line formats and channels ---------------------------------------------------

struct Case {
  const char* what;
  Lines commands;
  Lines log;
};

TEST_F(Trace, LinesGoToTheirChannelsInTheirFormats) {
  const Case cases[] = {
      {"scope", {"scope:gl_Something"}, {line("DB_GL_X", "   BEGIN gl_Something"), line("DB_GL_X", "   END gl_Something")}},
      {"scope without a name", {"scope:-"}, {}},
      {"scope output",
       {"scope-output:s:hello 1"},
       {line("DB_GL_X", "   BEGIN s"), line("DB_GL_OUTPUT", "   hello 1"), line("DB_GL_X", "   END s")}},
      {"scope output, null format",
       {"scope-output:s:-"},
       {line("DB_GL_X", "   BEGIN s"), line("DB_GL_OUTPUT", "   OUTPUT: ???"), line("DB_GL_X", "   END s")}},
      {"levels",
       {"output:0:a", "output:1:b", "output:2:c", "output:3:d", "output:5:e", "output:4:f", "output:-1:g"},
       {line("DB_GL", "   a"), line("DB_GL_X", "   b"), line("DB_GL_XX", "   c"), line("DB_GL_ERR", "   d"),
        line("DB_GL_CALL", "   e"), line("DB_GL_OUTPUT", "   f"), line("DB_GL_OUTPUT", "   g")}},
      {"output, null format", {"output:2:-"}, {line("DB_GL_XX", "   OUTPUT: ???")}},
      {"line, null format", {"logf:DB_GL_ERR:-"}, {line("DB_GL_ERR", "???")}},
      {"versioned channel",
       {"logf:DAU:BEGIN y5off_Open", "logf:DAU:END y5off_Open"},
       {line("DAU", "[BEGIN EsLogClient DAU, Version V6.2]"), line("DAU", "BEGIN y5off_Open"),
        line("DAU", "END y5off_Open"), line("DAU", "[END EsLogClient DAU, Version V6.2]")}},
      {"channel without a version", {"logf:DAU_PARATRACE:  IN: h = 0x0001"}, {line("DAU_PARATRACE", "  IN: h = 0x0001")}},
      {"code generation", {"logf:GENERIERUNG_PERFORM:BEGIN DifferenceParser"},
       {line("GENERIERUNG_PERFORM", "BEGIN DifferenceParser")}},
  };
  std::string probe = install(true);
  settings(log_);
  for (const Case& c : cases) {
    fs::remove(log_);
    Lines commands = {"load"};
    commands.insert(commands.end(), c.commands.begin(), c.commands.end());
    commands.push_back("unload");
    HostRun run = host(probe, commands);
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out;
    EXPECT_EQ(logLines(), c.log) << c.what;
  }
}

// The controller access channels hand each line to the event log scrambled:
// the marker and a body of the line's length that reads back as the line;
// the other channels log their lines as they are.
TEST_F(Trace, ControllerAccessLinesAreLoggedScrambled) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"load", "logf:DAU:BEGIN y5off_Init", "logf:DAU_PARATRACE:  IN: hProg = 0x0001",
                             "logf:DB_GL_ERR:BEGIN y5off_Init", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<tvtest::LogLine> raw = tvtest::readEventLog(log_);
  const std::pair<const char*, std::string> expected[] = {{"DAU", "[BEGIN EsLogClient DAU, Version V6.2]"},
                                                          {"DAU", "BEGIN y5off_Init"},
                                                          {"DAU_PARATRACE", "  IN: hProg = 0x0001"},
                                                          {"DB_GL_ERR", "BEGIN y5off_Init"},
                                                          {"DAU", "[END EsLogClient DAU, Version V6.2]"}};
  ASSERT_EQ(raw.size(), std::size(expected));
  for (std::size_t i = 0; i < raw.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(raw[i].channel, expected[i].first);
    if (raw[i].channel == "DB_GL_ERR") {
      EXPECT_EQ(raw[i].text, expected[i].second);
      continue;
    }
    EXPECT_EQ(raw[i].text.size(), 5 + expected[i].second.size());
    EXPECT_EQ(raw[i].text.find(expected[i].second), std::string::npos);
    EXPECT_EQ(raw[i].text.find('\0'), std::string::npos);
    EXPECT_EQ(tvtest::unscramble(raw[i].text), expected[i].second);
  }
}

// A line feed, a carriage return or a backslash in a line is escaped in the
// log file, so that every logged line stays one line of the file.
TEST_F(Trace, LineBreaksAndBackslashesAreEscapedInTheLogFile) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"load", "logf:DB_GL:a\\b\nc\rd", "logf:DB_GL:next", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(log_, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, "DB_GL\ta\\\\b\\nc\\rd\nDB_GL\tnext\n");
  std::vector<tvtest::LogLine> log = tvtest::readEventLog(log_);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "a\\b\nc\rd");
}

// ---- the controller access binding ---------------------------------------------------

// Every function of the table binds by its name against the module; asking
// whether one is offered reports nothing. The word of the question carries
// class 30 and facility 0x804 on success.
TEST_F(Trace, EveryWrappedFunctionBindsAgainstTheModule) {
  std::string probe = install(true, TRACE_TOLVANE);
  settings(log_);
  HostRun run = host(probe, {"load", "tolvane-supported:y5onl_ModuleTaskResourcesGet", "tolvane-bind-all", "boxes",
                             "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "y5onl_ModuleTaskResourcesGet: word=0x8043C000 supported=1\nbound 143 of 143\nboxes=0\n");
}

TEST_F(Trace, AFunctionTheModuleLacksIsAskedForWithoutAMessage) {
  std::string probe = install(true, TRACE_TOLVANE_LACKING);
  settings(log_);
  HostRun run = host(probe, {"load", "tolvane-supported:y5onl_ModuleTaskResourcesGet", "boxes", "tolvane-bind-all",
                             "boxes", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "y5onl_ModuleTaskResourcesGet: word=0x8043C000 supported=0\nboxes=0\nbound 142 of 143\nboxes=1\n");
  // The question is traced on "DAU" like a wrapper.
  Lines log = logLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], line("DAU", "BEGIN y5off_isSupported"));
  EXPECT_EQ(log[2], line("DAU", "END y5off_isSupported"));
}

// Without the module each question tries to load it again and shows the
// message; its code is WRAP_NOT_AVAIL.
TEST_F(Trace, WithoutTheControllerModuleEveryQuestionTriesAgain) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"load", "tolvane-supported:y5off_Init", "tolvane-supported:y5off_Init", "boxes",
                             "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "y5off_Init: word=0x804288FE supported=0\ny5off_Init: word=0x804288FE supported=0\nboxes=2\n");
}

// ---- start-up and tear-down --------------------------------------------------------

TEST_F(Trace, UnloadWritesOnlyTheClosingLineOfDau) {
  std::string probe = install(true);
  settings(log_);
  // Every channel bound and enabled; only "DAU" has a version.
  Lines before = {"load",          "logf:DAU:a",    "logf:DAU_PARATRACE:b", "logf:GENERIERUNG_PERFORM:c",
                  "output:0:d",    "scope:e",       "output:2:f",           "output:3:g",
                  "output:5:h",    "output:4:i",    "logf:DB_GL_CALL_END:j"};
  for (bool explicitUnload : {true, false}) {  // dlclose, or the process ends
    fs::remove(log_);
    Lines commands = before;
    if (explicitUnload) commands.push_back("unload");
    HostRun run = host(probe, commands);
    ASSERT_EQ(run.status, 0) << run.out;
    Lines log = logLines();
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[0], line("DAU", "[BEGIN EsLogClient DAU, Version V6.2]"));
    EXPECT_EQ(log[11], line("DB_GL_CALL_END", "j"));
    EXPECT_EQ(log[12], line("DAU", "[END EsLogClient DAU, Version V6.2]"));
  }
}

TEST_F(Trace, UnloadWritesNothingWhenDauWasNeverBound) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"load", "scope:x", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(logLines(), (Lines{line("DB_GL_X", "   BEGIN x"), line("DB_GL_X", "   END x")}));
}

TEST_F(Trace, TheLibraryLoadsAnswersAndUnloadsWithoutWritingALine) {
  // This process has the library linked (the call below makes the linker keep
  // it even where it drops libraries it sees no use of): its statics ran
  // before main.
  EXPECT_EQ(gl_ErrorIdGet(0), 0);
  EXPECT_EQ(os_ctl_WindowMessageRegistrations("AUT_NOTIFY_MESSAGE"), 3u);
  // A process that loads it itself, from the installation's folder (the event
  // log beside it) and from a folder without the event log: loading registers
  // the window message three times, a call answers, and nothing is written.
  settings(log_);
  std::string lonely = dir_ + "/lonely";
  fs::create_directories(lonely);
  std::string copy = lonely + "/" + fs::path(TRACE_TALVEX).filename().string();
  fs::copy_file(TRACE_TALVEX, copy);
  for (const std::string& library : {std::string(TRACE_TALVEX), copy}) {
    HostRun run = host(library, {"messages", "load", "messages", "check:0x7FFFFFFF", "unload"});
    ASSERT_EQ(run.status, 0) << library << "\n" << run.out;
    std::istringstream out(run.out);
    Lines got;
    for (std::string l; std::getline(out, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 3u) << run.out;
    EXPECT_EQ(got[0], "messages=0");
    EXPECT_EQ(got[1], "messages=3");
    std::uint64_t word = std::strtoull(got[2].substr(got[2].find('=') + 1).c_str(), nullptr, 16);
    EXPECT_EQ(rms_ErrorIdGet(word), RES_NOT_FOUND);  // gl_ObjectIdCheck of an id that never was
  }
  EXPECT_FALSE(fs::exists(log_));
}

// ---- a missing or refusing event log --------------------------------------------------

TEST_F(Trace, WithoutTheModuleCallsSucceedAndNothingIsWritten) {
  std::string probe = install(false);
  settings(log_);
  HostRun run = host(probe, {"load", "enabled:DB_GL", "scope:a", "enabled:DB_GL_X", "enabled:DB_GL", "output:0:b",
                         "enabled:DB_GL", "logf:DAU:c", "frame:1:0:0", "frame:2:0x503E5:0", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  // Each channel gives up on its own first line, not before; the calls give
  // their results as ever.
  std::istringstream out(run.out);
  Lines got;
  for (std::string l; std::getline(out, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 6u) << run.out;
  EXPECT_EQ(got[0], "enabled DB_GL=1");
  EXPECT_EQ(got[1], "enabled DB_GL_X=0");
  EXPECT_EQ(got[2], "enabled DB_GL=1");
  EXPECT_EQ(got[3], "enabled DB_GL=0");
  EXPECT_EQ(got[4], "frame=0x0");
  std::uint64_t failure = std::strtoull(got[5].substr(got[5].find('=') + 1).c_str(), nullptr, 16);
  EXPECT_EQ(rms_ErrorIdGet(failure), 0x503E5u);
  EXPECT_EQ(rms_ErrorLocationGet(failure), 9u);
  EXPECT_FALSE(fs::exists(log_));
}

// The event-log module is taken only from the library's own folder: one that
// the search path offers is not used.
TEST_F(Trace, AModuleOnTheSearchPathIsNotUsed) {
  std::string probe = install(false);
  std::string elsewhere = dir_ + "/search";
  fs::create_directories(elsewhere);
  fs::copy_file(TRACE_SARNET, elsewhere + "/" + fs::path(TRACE_SARNET).filename().string());
  settings(log_);
  setenv("LD_LIBRARY_PATH", elsewhere.c_str(), 1);
  HostRun run = host(probe, {"load", "scope:a", "enabled:DB_GL_X", "unload"});
  unsetenv("LD_LIBRARY_PATH");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "enabled DB_GL_X=0\n");
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(Trace, ARefusedLineSilencesItsChannelForGood) {
  std::string probe = install(true);
  settings(log_);
  // The second line offered is refused: the END line of scope a.
  HostRun run = host(probe, {"refuse:2", "load", "scope:a", "scope:b", "output:0:other channel", "enabled:DB_GL_X",
                         "enabled:DB_GL", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "enabled DB_GL_X=0\nenabled DB_GL=1\n");
  EXPECT_EQ(logLines(), (Lines{line("DB_GL_X", "   BEGIN a"), line("DB_GL", "   other channel")}));
}

TEST_F(Trace, ARefusedOpeningLineDropsTheLineAndTheClosingLine) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"refuse:1", "load", "logf:DAU:first", "logf:DAU:second", "enabled:DAU", "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "enabled DAU=0\n");
  EXPECT_TRUE(logLines().empty());
}

// Without a log file the module refuses each line: a channel falls silent
// after its first, so the module is offered one line per channel however
// many calls trace. With a log file every line is offered and written.
TEST_F(Trace, WithoutALogFileEachChannelFallsSilentAfterItsFirstLine) {
  struct LogCase {
    const char* what;
    bool logFile;
    const char* out;
    std::size_t lines;
  };
  const LogCase cases[] = {
      {"no log file", false, "enabled DB_GL_X=0\nenabled DB_GL_OUTPUT=0\nenabled DB_GL=0\noffered 3\n", 0},
      {"a log file", true, "enabled DB_GL_X=1\nenabled DB_GL_OUTPUT=1\nenabled DB_GL=1\noffered 28\n", 28},
  };
  std::string probe = install(true);
  for (const LogCase& c : cases) {
    fs::remove(log_);
    settings(c.logFile ? log_ : "");
    // Eight scopes with an output line each (24 lines on two channels; the
    // scope's output follows its scope's channel), then two lines on a third
    // channel and two more on the output channel.
    Lines commands = {"load"};
    for (int i = 0; i < 8; ++i) commands.push_back("scope-output:s" + std::to_string(i) + ":line " + std::to_string(i));
    commands.insert(commands.end(), {"output:0:a", "output:0:b", "output:4:c", "output:4:d", "enabled:DB_GL_X", "enabled:DB_GL_OUTPUT",
                                     "enabled:DB_GL", "offered", "unload"});
    HostRun run = host(probe, commands);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(fs::exists(log_), c.logFile) << c.what;
    if (!c.logFile) continue;
    const Lines lines = logLines();
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    EXPECT_EQ(lines[0], line("DB_GL_X", "   BEGIN s0"));
    EXPECT_EQ(lines[22], line("DB_GL_OUTPUT", "   line 7"));
    EXPECT_EQ(lines[25], line("DB_GL", "   b"));
    EXPECT_EQ(lines[27], line("DB_GL_OUTPUT", "   d"));
  }
}

// ---- bad input -------------------------------------------------------------------------

TEST_F(Trace, LongLinesAreCutToTheLineBuffer) {
  std::string probe = install(true);
  settings(log_);
  HostRun run = host(probe, {"load", "long:DB_GL:5000", "long:DAU:5000", "scope-output:s:" + std::string(3000, 'y'),
                         "unload"});
  ASSERT_EQ(run.status, 0) << run.out;
  Lines log = logLines();
  ASSERT_EQ(log.size(), 7u);
  // 1,023 characters and the terminator: "<" and 1,022 of the x's.
  EXPECT_EQ(log[0], line("DB_GL", "<" + std::string(1022, 'x')));
  EXPECT_EQ(log[2], line("DAU", "<" + std::string(1022, 'x')));  // after the opening line
  EXPECT_EQ(log[4], line("DB_GL_OUTPUT", "   " + std::string(1020, 'y')));
}

// ---- the exception frame's trace -----------------------------------------------------

TEST_F(Trace, TheExceptionFrameTracesItsTransaction) {
  struct FrameCase {
    const char* command;
    const char* ending;   // the termination's output line, or none on success
    bool server = false;  // the transaction is begun through the server
  };
  const FrameCase cases[] = {
      {"frame:1:0x10001:0", "COMMIT"},  // read mode, class 0x10000: commit
      {"frame:1:36:0", "COMMIT"},       // read mode, class 0
      {"frame:1:0x503E5:0", "ABORT"},   // read mode, any other class
      {"frame:0:0x10001:0", "ABORT"},   // light read
      {"frame:2:0x10001:0", "ABORT"},   // write
      {"frame:2:0x503E5:3", "COMMIT"},  // an explicit commit action
      {"frame:1:0:0", nullptr},
      {"frame:1:0:0:1", nullptr, true},
      {"frame:2:0x10001:0:1", "ABORT", true},
  };
  std::string probe = install(true);
  settings(log_);
  for (const FrameCase& c : cases) {
    fs::remove(log_);
    HostRun run = host(probe, {"load", c.command, "unload"});
    ASSERT_EQ(run.status, 0) << run.out;
    Lines expected = {line("DB_GL_X", "   BEGIN transactionBegin")};
    if (c.server) expected.push_back(line("DB_GL_OUTPUT", "   TRANSACTION_TYPE_SRV"));
    expected.push_back(line("DB_GL_X", "   END transactionBegin"));
    if (c.ending) {
      expected.push_back(line("DB_GL_X", "   BEGIN transactionTerminate"));
      expected.push_back(line("DB_GL_X", std::string("   ") + c.ending));
      expected.push_back(line("DB_GL_X", "   END transactionTerminate"));
    } else {
      expected.push_back(line("DB_GL_X", "   BEGIN transactionCommit"));
      expected.push_back(line("DB_GL_X", "   END transactionCommit"));
    }
    EXPECT_EQ(logLines(), expected) << c.command;
  }
}

}  // namespace
}  // namespace trace_test
