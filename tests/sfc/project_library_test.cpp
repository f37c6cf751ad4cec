// The project library of CPUs made through the exports: each such CPU is an
// object of the host's plant; the project has no library until the host makes
// one (host_ProjectLibraryCreate), and the readers of the library's function
// types answer "no project library" until then.
#include <cstring>
#include <string>

#include <talvex/host.h>
#include <talvex/isa.h>
#include <talvex/jix_tools.h>
#include <talvex/sfc_logic.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"

namespace project_library_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
constexpr std::uint32_t kNoProjectLibrary = 0x201E1;

class ProjectLibrary : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
    libraryCpu = tvtest::makeCpu(project, "LIB", CF_Y5);
    chart = tvtest::makeChart(cpu, "C1");
  }
  static tvtest::Word catalogue(std::uint64_t object, int* size = nullptr) {
    SfcFunctionTypeVector types;
    types.Append(OutSfcFunctionType{});
    tvtest::Word w = read(sfc_FunctionTypesGetV8_2(object, &types, kOwn));
    if (size) *size = types.Size();
    return w;
  }
  static std::int32_t isLibrary(std::uint64_t object) {
    std::int32_t flag = -1;
    EXPECT_EQ(read(isa_LibraryObjectCheck(object, &flag, kOwn)).id, 0u);
    return flag;
  }
  std::uint64_t project = 0, cpu = 0, libraryCpu = 0, chart = 0;
};

TEST_F(ProjectLibrary, WithoutALibraryTheReadersAnswerNoProjectLibrary) {
  for (std::uint64_t object : {cpu, chart}) {
    int size = -1;
    tvtest::Word w = catalogue(object, &size);
    EXPECT_EQ(w.id, kNoProjectLibrary);
    EXPECT_EQ(size, 0);
  }
  std::int32_t found = -1;
  EXPECT_EQ(read(jix_CtrlModulesInLibraryCheck(cpu, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, 0);
}

TEST_F(ProjectLibrary, TheHostMakesACpuTheProjectLibrary) {
  EXPECT_EQ(isLibrary(libraryCpu), 0);
  ASSERT_EQ(read(host_ProjectLibraryCreate(libraryCpu)).id, 0u);
  EXPECT_EQ(isLibrary(libraryCpu), 1);
  EXPECT_EQ(isLibrary(cpu), 0);
  // Every CPU of the project reads it; the library holds no function yet.
  for (std::uint64_t object : {cpu, chart, libraryCpu}) {
    int size = -1;
    tvtest::Word w = catalogue(object, &size);
    EXPECT_EQ(w.id, 0u) << std::hex << w.location;
    EXPECT_EQ(size, 0);
  }
  std::int32_t found = -1;
  EXPECT_EQ(read(jix_CtrlModulesInLibraryCheck(cpu, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, 0);
  // The library itself, read from any CPU of the project: one element of
  // kind 0, with its text, and no folders yet.
  for (std::uint64_t object : {cpu, libraryCpu}) {
    CtrlModuleInfo start;
    std::memset(&start, 0, sizeof start);
    start.objectId = object;
    CtrlModuleVector out;
    tvtest::Word w = read(jix_CtrlModulesInLibraryGet(start, 0, &out, kOwn));
    ASSERT_EQ(w.id, 0u) << std::hex << w.location;
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0].kind, 0);
    EXPECT_STREQ(out[0].name, "Library");
    EXPECT_STREQ(out[0].attribute, "");
    EXPECT_EQ(out[0].objectId, 0u);
    EXPECT_EQ(out[0].hasChildren, 0);
  }
  // Another project still has none.
  std::uint64_t elsewhere = tvtest::makeProject(tvtest::uniqueName("Q").c_str());
  std::uint64_t otherCpu = tvtest::makeCpu(elsewhere, "CPU1", CF_Y5);
  EXPECT_EQ(catalogue(otherCpu).id, kNoProjectLibrary);
}

TEST_F(ProjectLibrary, RefusedCreationsChangeNothing) {
  ASSERT_EQ(read(host_ProjectLibraryCreate(libraryCpu)).id, 0u);
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"a second library", cpu, RES_EXISTS},
      {"the library again", libraryCpu, RES_EXISTS},
      {"a chart", chart, RES_NOT_CPU},
      {"the project", project, RES_NOT_CPU},
      {"no object", 0, RES_NOT_CPU},
      {"an unknown id", 0x7FFFFFF0, RES_NOT_CPU},
  };
  for (const Case& c : cases) {
    TvResult r = host_ProjectLibraryCreate(c.object);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_NE(gl_ErrorClassGet(r), 0) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(isLibrary(cpu), 0);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

}  // namespace
}  // namespace project_library_test
