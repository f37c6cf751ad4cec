// Changes after a lazy open of a project folder: a parameter's value set (a
// record write, its alteration flag, stamps and the log entry) and the other
// small changes build the few parts they touch, commit, and every later
// open, lazy or from the tables, answers as the store did; a writer killed
// during such a commit loses nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "counter_items.h"
#include "summary.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"

namespace lazy_write_test {
namespace {

namespace fs = std::filesystem;
using tvproject::counterValue;
using tvproject::items;
using tvproject::oneTo;

std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

class LazyWrite : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }

  // A CPU with a chart of two connected blocks, then a counter whose items
  // fill pages of objects after them, then a chart on the last page. The
  // close compacts to an image of pages.
  void buildAndClose() {
    open();
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(cpu_, "FIC_101", 0, 1, "feed line");
    const std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
    const std::uint64_t b = tvtest::makeBlock(chart, type, "P2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
    para_ = tvtest::paraOf(a, "IN2");
    counter_ = tvproject::makeCounter();
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    for (std::uint32_t n = 1; n <= kItems; ++n) ASSERT_EQ(id(tvproject::addItem(counter_, n, t)), 0u);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    late_ = tvtest::makeChart(cpu_, "LATE_1", 0, 1, "made last");
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kKeyKind, "FIRST", counter_)), 0u);
    tx.commit();
    close();
    ASSERT_TRUE(fs::exists(file_ + ".image"));
  }

  std::string valueOf(std::uint64_t para) {
    char value[GL_PARA_VALUE_SIZE] = {};
    EXPECT_EQ(id(gl_ParaValueGet2(para, value, TV_OWN_TRANSACTION)), 0u);
    return value;
  }
  std::uint32_t setValue(const char* text) {
    char value[GL_PARA_VALUE_SIZE] = {};
    std::snprintf(value, sizeof value, "%s", text);
    return id(gl_ParaValueSet2(para_, value, TV_OWN_TRANSACTION));
  }
  // The counter's number set in a commit of its own (a record rewrite).
  std::uint32_t commitCount(std::uint32_t n) {
    tvtest::Tx tx;
    void* record = nullptr;
    if (std::uint32_t e = id(tms_ObjectWrite(tx.h(), counter_, &record))) return e;
    std::memcpy(static_cast<char*>(record) + 8, &n, 4);
    tx.commit();
    return 0;
  }
  std::uint32_t addKey(const char* key, std::uint64_t named) {
    tvtest::Tx tx;
    if (std::uint32_t e = id(tms_KeySet(tx.h(), counter_, kKeyKind, key, named))) return e;
    tx.commit();
    return 0;
  }
  // What the client reads: the charts, the store's dump (which builds every
  // part), the value and the items.
  std::string answers() {
    std::string out = tvproject::readerSummary("PLANT", "AS_1");
    out += "value " + valueOf(para_) + "\n";
    out += "count " + std::to_string(counterValue(counter_)) + "\n";
    return out;
  }

  static constexpr std::uint32_t kItems = 4200;
  static constexpr std::uint16_t kKeyKind = 0x7F10;
  std::uint64_t project_ = 0, cpu_ = 0, para_ = 0, counter_ = 0, late_ = 0;
};

// A value set after a lazy open builds a few pages and key lists, not the
// store; with a record rewrite and a key added in later commits, the next
// open is lazy again (the log holds rewrites and keys only) and answers as
// the store did, and so does an open from the tables (the image removed). A
// chart made lazily is found by the open after.
TEST_F(LazyWrite, SmallCommitsBuildAFewPartsAndEveryLaterOpenAnswersTheSame) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  const std::uint64_t pages = quassel_ctl_LazyPagesBuilt(), lists = quassel_ctl_LazyListsBuilt();
  ASSERT_EQ(setValue("42"), 0u);
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "the value set built what it touches, not every part";
  // At most the parameter's page (its block, chart, type and their owners
  // lie on the same one, which the open's read of the CPU built here), and
  // the program's list of alteration flags and at most one more list.
  EXPECT_LE(quassel_ctl_LazyPagesBuilt() - pages, 1u);
  EXPECT_LE(quassel_ctl_LazyListsBuilt() - lists, 2u);
  ASSERT_EQ(commitCount(9001), 0u);
  ASSERT_EQ(addKey("SECOND", counter_ + 1), 0u);
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(valueOf(para_), "42");
  const std::string expected = answers();
  (void)quassel_ctl_Dump();  // the reads by name build their charts' parts only
  EXPECT_EQ(quassel_ctl_Lazy(), 0) << "the dump built every part";
  close();

  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "a log of rewrites and keys goes over the parts";
  EXPECT_EQ(valueOf(para_), "42");
  EXPECT_EQ(counterValue(counter_), 9001u);
  EXPECT_EQ(answers(), expected);
  close();

  fs::remove(file_ + ".image");
  open();
  EXPECT_EQ(quassel_ctl_Lazy(), 0) << "no image: the tables and the log";
  EXPECT_EQ(answers(), expected);
  EXPECT_EQ(items(counter_), oneTo(kItems));
  close();

  // A chart made and a value set lazily: the next open finds both.
  open();  // (the close before wrote a new image)
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  const std::uint64_t made = tvtest::makeChart(cpu_, "MADE_LAZILY", late_);
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "a chart made builds what it touches";
  ASSERT_EQ(setValue("7"), 0u);
  const std::string withChart = answers();
  close();
  open();
  std::uint64_t found = 0;
  char path[GL_CHART_PATH_SIZE] = {}, program[GL_PROGRAM_PATH_SIZE] = {};
  ASSERT_EQ(id(gl_ChartPathGet(made, path, program, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(id(gl_ChartIdGet(project_, path, &found, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(found, made);
  EXPECT_EQ(valueOf(para_), "7");
  EXPECT_EQ(answers(), withChart);
  close();
}

// A writer that opened the folder lazily and is killed at any write of a
// value set's commit, or of the close after it, loses no commit that
// returned and never keeps part of one. Each run starts from the same folder.
TEST_F(LazyWrite, AWriterKilledDuringASmallCommitLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  open();
  ASSERT_EQ(setValue("100"), 0u);
  close();
  std::map<std::string, std::string> kept;
  for (const char* name : {"", "-wal", ".image"})
    if (fs::exists(file_ + name)) kept[name] = tvtest::bytesOf(file_ + name);
  auto restore = [&] {
    for (const char* name : {"", "-wal", "-shm", ".image", ".image.new"}) fs::remove(file_ + name);
    for (const auto& [name, bytes] : kept) tvtest::writeFile(file_ + name, bytes);
  };
  auto lazyOpen = [&] {
    restore();
    return id(gl_TaskConnect(folder_.c_str())) == 0 && quassel_ctl_Lazy() != 0;
  };
  auto expectValue = [&](bool committed) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string now = valueOf(para_);
    if (committed) EXPECT_EQ(now, "101");
    else EXPECT_TRUE(now == "100" || now == "101") << now;
    EXPECT_EQ(counterValue(counter_), kItems);
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  };
  // Killed during the commit: the value before it, or the new one whole.
  tvproject::killAtEveryWrite({lazyOpen, [&] { return setValue("101") == 0; }, [&] { expectValue(false); }, 40});
  // Killed during the close that follows a commit that returned.
  tvproject::killAtEveryWrite({[&] { return lazyOpen() && setValue("101") == 0; },
                               [&] { return id(gl_TaskDisconnect()) == 0; }, [&] { expectValue(true); }, 40});
  restore();
  open();
  EXPECT_EQ(items(counter_), oneTo(kItems));
  close();
}

}  // namespace
}  // namespace lazy_write_test
