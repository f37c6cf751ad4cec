// The logical path readers: the whole path or its first level and the rest,
// the object's own name, the library flag and the path option.
#include <cstring>
#include <string>

#include <morrin.h>
#include <records/cpu.h>
#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace logical_path_test {
namespace {

using tvtest::read;

// Each test starts with a new project holding one CPU. Both names come from uniqueName, so
// expected paths have to be put together from projectName and cpuName, not written as literals.
class LogicalPath : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    projectName = tvtest::uniqueName("Plant");
    project = tvtest::makeProject(projectName.c_str());
    cpuName = tvtest::uniqueName("Ctl");
    cpu = tvtest::makeCpu(project, cpuName.c_str(), CF_Y5);
  }
  struct Got {
    std::uint32_t id;
    std::int32_t form;
    std::string first, path, name;
    std::uint8_t flag;
  };
  // Option 1 goes through the reader that has no option parameter; every other value is handed to
  // gl_LogicalPathGetV6_0. The form is passed in and out through g.form, so Got holds the form the
  // reader answered, not the one asked for.
  static Got get(std::uint64_t object, std::int32_t form, std::int32_t option) {
    Got g{};
    char first[26], path[260], name[52];
    // The fill leaves no terminator, so a text the reader fails to write comes back as a full
    // buffer of x and matches no expected string; strnlen below keeps that case inside the buffer.
    std::memset(first, 'x', sizeof first);
    std::memset(path, 'x', sizeof path);
    std::memset(name, 'x', sizeof name);
    // 9 is neither of the expected values 0 and 1, so a flag left unwritten fails the comparison.
    std::uint8_t flag = 9;
    g.form = form;
    TvResult r = option == 1 ? gl_LogicalPathGet(object, &g.form, first, path, name, &flag, TV_OWN_TRANSACTION)
                             : gl_LogicalPathGetV6_0(object, &g.form, first, path, name, &flag, option,
                                                     TV_OWN_TRANSACTION);
    g.id = read(r).id;
    g.first.assign(first, strnlen(first, sizeof first));
    g.path.assign(path, strnlen(path, sizeof path));
    g.name.assign(name, strnlen(name, sizeof name));
    g.flag = flag;
    return g;
  }
  std::string projectName, cpuName;
  std::uint64_t project = 0, cpu = 0;
};

TEST_F(LogicalPath, WholeOrSplitWithTheOwnNameAndTheProjectOnRequest) {
  std::uint64_t a = tvtest::makeChart(cpu, "A");
  std::uint64_t b = tvtest::makeChart(cpu, "B", a);
  std::uint64_t type = tvtest::makeBlockType(cpu, "T", {}, {});
  std::uint64_t block = tvtest::makeBlock(b, type, "Add1");
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    srv_ReplicationIdGet(tx.h(), b, &body);
  }
  const std::string c = cpuName;
  // Form 2 keeps the path whole and leaves first empty; forms 0 and 1 both split and answer 1. The
  // first level keeps its backslash only when more follows: B splits into the CPU name with a
  // backslash and A\B, the CPU alone into its bare name and an empty rest. Option 0 puts the
  // project in front, so the CPU moves into the rest.
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t form, option;
    std::int32_t formOut;
    std::string first, path, name;
  } cases[] = {
      {"nested chart, whole", b, 2, 1, 2, "", c + "\\A\\B", "B"},
      {"nested chart, split", b, 0, 1, 1, c + "\\", "A\\B", "B"},
      {"nested chart, form 1", b, 1, 1, 1, c + "\\", "A\\B", "B"},
      {"block, whole", block, 2, 1, 2, "", c + "\\A\\B\\Add1", "Add1"},
      {"chart body stands for its chart", body, 2, 1, 2, "", c + "\\A\\B", "B"},
      {"CPU, split", cpu, 0, 1, 1, c, "", c},
      {"with the project, whole", b, 2, 0, 2, "", projectName + "\\" + c + "\\A\\B", "B"},
      {"with the project, split", b, 0, 0, 1, projectName + "\\", c + "\\A\\B", "B"},
  };
  for (const Case& k : cases) {
    Got g = get(k.object, k.form, k.option);
    EXPECT_EQ(g.id, 0u) << k.what;
    EXPECT_EQ(g.form, k.formOut) << k.what;
    EXPECT_EQ(g.first, k.first) << k.what;
    EXPECT_EQ(g.path, k.path) << k.what;
    EXPECT_EQ(g.name, k.name) << k.what;
    EXPECT_EQ(g.flag, 0u) << k.what;
  }
}

TEST_F(LogicalPath, FlagTellsALibraryCpuAndBadFormsAreRefused) {
  std::uint64_t chart = tvtest::makeChart(cpu, "A");
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), cpu, &w)), 0u);
    // The mark is written on the CPU's record but read back through the chart below it. It must be
    // committed first, because get() runs outside this transaction.
    talvex::rec::cpu::library.set(w, 1);
    tx.commit();
  }
  EXPECT_EQ(get(chart, 2, 1).flag, 1u);
  // 3 and -1 lie just outside the accepted forms 0 to 2.
  for (std::int32_t form : {3, -1}) {
    Got g = get(chart, form, 1);
    EXPECT_EQ(g.id, TMS_BAD_ARGUMENT) << form;
  }
  EXPECT_EQ(get(chart, 2, 7).id, TMS_BAD_ARGUMENT) << "unknown option";
}

}  // namespace
}  // namespace logical_path_test
