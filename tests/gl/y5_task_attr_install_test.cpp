// The task-attribute reader with the controller access module missing or
// lacking a function: a child process runs its cases (tolvane_child/) with a
// copy of the library in a folder of its own, the event-log module beside
// it, and the controller access module there or not.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/control.h"
#include "support/tolvane.h"
#include "support/temp_folder.h"

namespace y5_task_attr_install_test {
namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int status = -1;
  std::string out;
};

class Y5TaskAttrInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings this program had: the event-log module reads them at the
    // process's first line, so they are put back after the test.
    if (const char* settings = getenv(OS_SETTINGS_FILE_VARIABLE)) settings_ = settings;
    dir_ = tvtest::makeTempFolder("talvex-tolvane");
    ASSERT_FALSE(dir_.empty());
    lib_ = dir_ + "/lib";
    search_ = dir_ + "/search";
    fs::create_directories(lib_);
    fs::create_directories(search_);
    // The library under its SONAME, with the event-log module beside it.
    fs::copy_file(TALVEX_LIBRARY_FILE, lib_ + "/libtalvex.so.0");
    fs::copy_file(TALVEX_SARNET_MODULE, lib_ + "/" + fs::path(TALVEX_SARNET_MODULE).filename().string());
    // A full module on the search path, which must not be used.
    fs::copy_file(TALVEX_TOLVANE_MODULE, search_ + "/" + fs::path(TALVEX_TOLVANE_MODULE).filename().string());
  }
  void TearDown() override {
    if (settings_.empty()) unsetenv(OS_SETTINGS_FILE_VARIABLE);
    else setenv(OS_SETTINGS_FILE_VARIABLE, settings_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs one child case; module: the module to put beside the library ("":
  // none).
  ChildRun child(const char* testCase, const std::string& module, const std::string& language) {
    std::string log = dir_ + "/trace.log";
    tvtest::useSettings(dir_ + "/settings.ini", log, language);
    std::string besideLibrary = lib_ + "/" + fs::path(TALVEX_TOLVANE_MODULE).filename().string();
    fs::remove(besideLibrary);
    if (!module.empty()) fs::copy_file(module, besideLibrary);
    // The copied library's own search path ($ORIGIN/standin) finds nothing
    // beside the copy: the platform libraries it needs come from the build.
    std::string build = fs::path(TALVEX_LIBRARY_FILE).parent_path().string();
    build += ":" + build + "/standin";
    // The child is a test program of its own: it runs its one case whole,
    // whichever shard of this program runs here.
    std::string cmd = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX LD_LIBRARY_PATH='" + lib_ + ":" + search_ + ":" + build + "' TALVEX_CHILD_LOG='" + log +
                      "' TALVEX_CHILD_MODULE='" + besideLibrary + "' TALVEX_CHILD_LANGUAGE='" + language + "' '" +
                      TALVEX_TOLVANE_CHILD + "' --gtest_filter=TolvaneChild." + testCase + " 2>&1";
    ChildRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.out += buf;
    int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
  }

  std::string dir_, lib_, search_, settings_;
};

TEST_F(Y5TaskAttrInstall, AMissingModuleIsReportedOnEveryCallInTheUsersLanguage) {
  for (const char* language : {"", "GERMAN"}) {
    SCOPED_TRACE(language);
    ChildRun run = child("ModuleAbsent", "", language);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
  }
}

TEST_F(Y5TaskAttrInstall, AMissingFunctionIsReportedAndFailsTheTask) {
  ChildRun run = child("FunctionMissing", TALVEX_TOLVANE_LACKING, "english");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace y5_task_attr_install_test
