// Task-attribute cases that need a process of their own: the controller
// access module missing beside the library, or lacking a function. The tests
// of test_gl run them (y5_task_attr_install_test.cpp) with the library copied
// into a folder of its own; the environment tells what is there:
//   TALVEX_CHILD_LOG       the event log file
//   TALVEX_CHILD_MODULE    the module beside the library (when there is one)
//   TALVEX_CHILD_LANGUAGE  the language setting ("GERMAN" or anything else)
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tolvane.h>

#include "os/control.h"
#include "support/fixture.h"
#include "support/scrambled_log.h"
#include "support/tolvane.h"
#include "support/y5.h"

namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Every message box of the log, "caption|text|style|answer" each.
std::vector<std::string> boxes() {
  std::vector<std::string> out;
  std::string log = os_ctl_MessageBoxLog();
  const std::string end = "|10|1\n";  // MB_OK | MB_ICONHAND, answered OK
  for (std::size_t from = 0, at; (at = log.find(end, from)) != std::string::npos; from = at + end.size())
    out.push_back(log.substr(from, at + end.size() - 1 - from));
  return out;
}

// The controller access channels' lines from index mark on, unscrambled, as
// "channel|text"; each logged line must be the marker and a body of the
// line's length.
std::vector<std::string> dauLines(std::size_t mark) {
  std::vector<std::string> out;
  std::vector<tvtest::LogLine> log = tvtest::readEventLog(env("TALVEX_CHILD_LOG"));
  for (std::size_t i = mark; i < log.size(); ++i) {
    if (log[i].channel != "DAU" && log[i].channel != "DAU_PARATRACE") continue;
    std::string text = tvtest::unscramble(log[i].text);
    EXPECT_EQ(log[i].text.size(), 5 + text.size()) << text;
    out.push_back(log[i].channel + "|" + text);
  }
  return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

class TolvaneChild : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    tvtest::makeUsedTask(y5.program, "OB35_TASK", 35);
    os_ctl_MessageBoxLogClear();
  }
  tvtest::Y5Plant y5;
};

// The module is missing: each call into the library shows the installation
// message, so a start shows it three times (y5off_Init, y5off_ProgramOpen,
// y5off_Result) and fails at 31; the next start tries to load it again. A
// copy on the search path is not used.
TEST_F(TolvaneChild, ModuleAbsent) {
  OutTaskAttr out{};
  // Before any start, any mode but MODE_FIRST finds no task.
  for (std::int32_t mode : {0, static_cast<int>(MODE_NEXT), 7}) {
    tvtest::Word w = read(gl_Y5TaskAttrGet(mode, y5.plant.cpu, &out, kOwn));
    EXPECT_EQ(w.id, RES_NO_TASK) << mode;
    EXPECT_EQ(w.location, 192) << mode;
    EXPECT_EQ(read(gld_Y5TaskAttrGet(mode, y5.plant.cpu, &out, kOwn)).id, RES_NO_TASK) << mode;
  }
  EXPECT_TRUE(boxes().empty());

  std::size_t mark = tvtest::readEventLog(env("TALVEX_CHILD_LOG")).size();
  tvtest::Word w = read(gl_Y5TaskAttrGet(MODE_FIRST, y5.plant.cpu, &out, kOwn));
  EXPECT_EQ(w.id, RES_Y5_ACCESS_FAILED);
  EXPECT_EQ(w.location, 31);
  std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 3u) << os_ctl_MessageBoxLog();
  std::string expected;
  if (env("TALVEX_CHILD_LANGUAGE") == "GERMAN") {
    expected = "Fehler in der Installation|Die Applikation kann die DLL " TOLVANE_MODULE_FILE
               " nicht laden.\nBitte pr\xFC" "fen Sie Ihre Installation und installieren Sie ggf. neu !\n"
               "Es sollte m\xF6" "glichst Jix Version V6.2 oder neuer installiert sein.|10|1";
  } else {
    expected = "Installation error|The application cannot load the DLL " TOLVANE_MODULE_FILE
               ".\nPlease check your installation and reinstall if necessary !\n"
               "Jix version V6.2 or newer should be installed.|10|1";
  }
  for (const std::string& box : shown) EXPECT_EQ(box, expected);

  std::vector<std::string> lines = dauLines(mark);
  const std::string missing = "DAU|#####Error: WRAP_PRIV_DLL_NOT_AVAIL: fktName=%s, wrap_DllName=" TOLVANE_MODULE_FILE
                              ", wrapperVersion=V6.2";
  for (const char* name : {"y5off_Init", "y5off_ProgramOpen", "y5off_Result"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(contains(lines, std::string("DAU|BEGIN ") + name));
    std::string error = missing;
    error.replace(error.find("%s"), 2, name);
    EXPECT_TRUE(contains(lines, error));
  }
  EXPECT_TRUE(contains(lines, "DAU|END y5off_ProgramOpen #####Y5U_ERROR=0x08FE"));
  EXPECT_TRUE(contains(lines, "DAU_PARATRACE|  OUT: phProg = 0x0000"));

  // The next start tries again, and shows the message again.
  EXPECT_EQ(read(gl_Y5TaskAttrGet(MODE_FIRST, y5.plant.cpu, &out, kOwn)).location, 31);
  EXPECT_EQ(boxes().size(), 6u);
  EXPECT_EQ(dlopen(TOLVANE_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "a module was loaded";
}

// The module lacks y5onl_ModuleTaskResourcesGet: its wrapper shows message 1
// naming it and answers WRAP_NOT_AVAIL, which the reader does not expect.
TEST_F(TolvaneChild, FunctionMissing) {
  tvtest::TolvaneControl ctl = tvtest::tolvaneControl(env("TALVEX_CHILD_MODULE"));
  ASSERT_TRUE(ctl.ok());
  ctl.taskResourcesSet(0, 35, 7, 0x12345678u);
  ctl.blockRefSet(35, 4711, 0, 0);
  std::size_t mark = tvtest::readEventLog(env("TALVEX_CHILD_LOG")).size();
  OutTaskAttr out{};
  tvtest::Word w = read(gl_Y5TaskAttrGet(MODE_FIRST, y5.plant.cpu, &out, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 121);
  EXPECT_EQ(out.obNumber, 35);
  EXPECT_EQ(out.offlineValid, 1);
  EXPECT_EQ(out.blockRefValid, 1);
  EXPECT_EQ(out.onlineValid, 0);
  EXPECT_EQ(ctl.openHandles(), 0);
  std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 1u) << os_ctl_MessageBoxLog();
  // The language setting "english" is no exact match: English all the same.
  EXPECT_EQ(shown[0], "Installation error|The function y5onl_ModuleTaskResourcesGet is not yet available in the "
                      "installed Jix (" TOLVANE_MODULE_FILE ").\nIf possible, please install version V6.2 or newer.|10|1");
  std::vector<std::string> lines = dauLines(mark);
  EXPECT_TRUE(contains(lines, "DAU|#####Error: WRAP_PRIV_FUNC_NOT_AVAIL: fktName=y5onl_ModuleTaskResourcesGet, "
                              "wrap_DllName=" TOLVANE_MODULE_FILE ", wrapperVersion=V6.2"));
  EXPECT_TRUE(contains(lines, "DAU|END y5onl_ModuleTaskResourcesGet #####Y5U_ERROR=0x08FE"));
  // The closing calls still run.
  EXPECT_NE(tvtest::callsWithoutResult(ctl.callLog()).find("y5onl_ModuleCommClose 1\ny5off_ProgramClose 1\n"),
            std::string::npos);
}

}  // namespace
