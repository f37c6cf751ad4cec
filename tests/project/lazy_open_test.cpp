// A project folder opened lazily through the client: the store builds the
// pages of objects and the key lists of the folder's image as the exports
// first read them, answers as a store loaded whole does, builds what a
// change touches, and meets damage in a part
// when an export first needs it.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <quassel/durable.h>
#include <quassel/image_pages.h>
#include <quassel/index.h>
#include <quassel/load_objects.h>
#include <quassel/lazy_source.h>
#include <morrin/blocks/blocks.h>
#include <records/block.h>

#include <talvex/jix_editing.h>

#include "counter_items.h"
#include "summary.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"
#include "support/sfc.h"

namespace lazy_open_test {
namespace {

namespace fs = std::filesystem;
namespace q = talvex::quassel;
namespace ip = talvex::quassel::image_pages;
using tvproject::counterValue;
using tvproject::items;
using tvproject::oneTo;
using tvtest::bytesOf;
using tvtest::writeFile;

std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

template <typename T>
T getAt(const std::string& b, std::size_t at) {
  T v{};
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
template <typename T>
void putAt(std::string& b, std::size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// The image's header and directories.
struct Parsed {
  ip::Header header{};
  std::vector<ip::PageEntry> pages;
  std::vector<ip::ListEntry> lists;
  std::vector<ip::KindEntry> kinds;
  std::vector<ip::BlockEntry> blocks;
  std::vector<ip::NameListEntry> nameLists;
  std::size_t nameListAt(std::size_t i) const {
    return blockEntryAt(blocks.size()) + header.blockTexts + header.names * sizeof(ip::NameDefEntry) +
           i * sizeof(ip::NameListEntry);
  }
  std::size_t pageEntryAt(std::size_t i) const { return header.dirAt + i * sizeof(ip::PageEntry); }
  std::size_t listEntryAt(std::size_t i) const {
    return header.dirAt + pages.size() * sizeof(ip::PageEntry) + i * sizeof(ip::ListEntry);
  }
  std::size_t kindBytes() const { return sizeof(ip::KindEntry) + 8 * ip::kindWords(header.pageEnd); }
  std::size_t kindEntryAt(std::size_t i) const {
    return listEntryAt(lists.size()) + header.owners * 8 + i * kindBytes();
  }
  std::size_t blockEntryAt(std::size_t i) const { return kindEntryAt(kinds.size()) + i * sizeof(ip::BlockEntry); }
  // The index of kind's entry (kinds.size(): none).
  std::size_t kindIndex(std::uint16_t kind) const {
    std::size_t i = 0;
    while (i < kinds.size() && kinds[i].kind != kind) ++i;
    return i;
  }
};
Parsed parse(const std::string& b) {
  Parsed p;
  if (b.size() < sizeof p.header) return p;
  std::memcpy(&p.header, b.data(), sizeof p.header);
  if (p.header.version != ip::kVersion || p.header.dirAt > b.size()) return p;
  p.pages.resize(p.header.pages);
  p.lists.resize(p.header.lists);
  for (std::size_t i = 0; i < p.pages.size(); ++i) p.pages[i] = getAt<ip::PageEntry>(b, p.pageEntryAt(i));
  for (std::size_t i = 0; i < p.lists.size(); ++i) p.lists[i] = getAt<ip::ListEntry>(b, p.listEntryAt(i));
  p.kinds.resize(p.header.kinds);
  for (std::size_t i = 0; i < p.kinds.size(); ++i) p.kinds[i] = getAt<ip::KindEntry>(b, p.kindEntryAt(i));
  p.blocks.resize(p.header.blocks);
  for (std::size_t i = 0; i < p.blocks.size(); ++i) p.blocks[i] = getAt<ip::BlockEntry>(b, p.blockEntryAt(i));
  p.nameLists.resize(p.header.nameLists);
  for (std::size_t i = 0; i < p.nameLists.size(); ++i) p.nameLists[i] = getAt<ip::NameListEntry>(b, p.nameListAt(i));
  return p;
}

// Page `page`'s bit in kind entry i of the kind directory set (on) or
// cleared, the entry's count of pages kept with it.
void setKindBit(std::string& b, const Parsed& p, std::size_t i, std::uint64_t page, bool on) {
  const std::size_t word = p.kindEntryAt(i) + sizeof(ip::KindEntry) + 8 * (page / 64);
  auto bits = getAt<std::uint64_t>(b, word);
  const std::uint64_t bit = std::uint64_t{1} << (page % 64);
  if (((bits & bit) != 0) == on) return;
  putAt(b, word, on ? bits | bit : bits & ~bit);
  auto entry = getAt<ip::KindEntry>(b, p.kindEntryAt(i));
  entry.pages = on ? entry.pages + 1 : entry.pages - 1;
  putAt(b, p.kindEntryAt(i), entry);
}
// The header's checksum over header and directories set to what they hold now.
void resum(std::string& b, const Parsed& p) {
  std::string summed = b.substr(0, sizeof p.header) + b.substr(p.header.dirAt, b.size() - 8 - p.header.dirAt);
  putAt(b, b.size() - 8, ip::sumOf(reinterpret_cast<const unsigned char*>(summed.data()), summed.size()));
}

// A base-128 count of a page part at *at, moved past.
std::size_t countAt(const std::string& b, std::size_t* at) {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto c = static_cast<unsigned char>(b.at((*at)++));
    n |= std::size_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return n;
  }
}
// The objects of a page part: each id with where its kind lies.
std::vector<std::pair<std::uint64_t, std::size_t>> objectsOf(const std::string& b, const ip::PageEntry& page) {
  std::vector<std::pair<std::uint64_t, std::size_t>> out;
  std::size_t at = page.offset + 12;
  for (std::uint32_t k = 0; k < page.objects; ++k) {
    out.emplace_back(getAt<std::uint64_t>(b, at), at + 8);
    at += 8 + 2 + 8;
    const std::size_t places = countAt(b, &at), heads = countAt(b, &at), inverses = countAt(b, &at);
    const std::size_t size = countAt(b, &at);
    for (std::size_t done = 0; done < size;) {
      const std::size_t zeros = countAt(b, &at), other = countAt(b, &at);
      at += other;
      done += zeros + other;
    }
    at += places * (2 + 3 * 8) + heads * (2 + 2 * 8 + 4) + inverses * (2 + 8);
  }
  return out;
}
// Where the kind of object `object` lies in its page part (0: not there).
std::size_t kindAt(const std::string& b, const ip::PageEntry& page, std::uint64_t object) {
  for (const auto& [oid, at] : objectsOf(b, page))
    if (oid == object) return at;
  return 0;
}

class LazyOpen : public tvtest::ProjectFilesFixture {
 protected:
  std::string image() const { return file_ + ".image"; }
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }

  // A plant of two CPUs, nested Jix charts with connected blocks, an SFC
  // chart with steps and branches, a counter whose items fill several pages
  // of objects after them, then one more chart (on the last page) and a key
  // list of the counter's own.
  void build() {
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    tvtest::makeCpu(project_, "AS_2", CF_Q2);
    const std::uint64_t type = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(cpu_, "FIC_101", 0, 1, "feed line");
    main_ = chart;
    sub_ = tvtest::makeChart(cpu_, "FIC_101_SUB", chart);
    const std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
    const std::uint64_t b = tvtest::makeBlock(sub_, type, "P2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
    const tvtest::SfcChart sfc = tvtest::makeSfcChart(cpu_, "SEQ_1");
    const std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.transition);
    tvtest::addSimultaneous(sfc.sequence, step);
    counter_ = tvproject::makeCounter();
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    for (std::uint32_t n = 1; n <= kItems; ++n) ASSERT_EQ(id(tvproject::addItem(counter_, n, t)), 0u);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    late_ = tvtest::makeChart(cpu_, "LATE_1", 0, 1, "made last");
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kKeyKind, "FIRST", counter_)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kKeyKind, "SECOND", counter_ + 1)), 0u);
    tx.commit();
  }

  // What the client reads of the plant through the exports.
  std::string answers() { return tvproject::readerSummary("PLANT", "AS_1"); }
  std::string pathOf(std::uint64_t chart) {
    char path[GL_CHART_PATH_SIZE] = {}, program[GL_PROGRAM_PATH_SIZE] = {};
    EXPECT_EQ(id(gl_ChartPathGet(chart, path, program, TV_OWN_TRANSACTION)), 0u);
    return path;
  }
  // The chart at a path in the project (its id kept from the build): the
  // result's error id, the chart in *chart.
  std::uint32_t chartAt(const std::string& path, std::uint64_t* chart) {
    return id(gl_ChartIdGet(project_, path.c_str(), chart, TV_OWN_TRANSACTION));
  }
  // Item n's record read through the exports: the error id, its number in *value.
  std::uint32_t readItem(std::uint32_t n, std::uint32_t* value) {
    TvTransaction t = 0;
    if (std::uint32_t e = id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t))) return e;
    const void* record = nullptr;
    const std::uint32_t e = id(tms_ObjectRead(t, counter_ + n, &record));
    if (e == 0) std::memcpy(value, static_cast<const char*>(record) + 8, 4);
    tms_TransactionAbort(t);
    return e;
  }
  // One commit setting the counter's number (a record rewrite only).
  std::uint32_t commitValue(std::uint32_t n) {
    TvTransaction t = 0;
    if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
    void* record = nullptr;
    if (std::uint32_t e = id(tms_ObjectWrite(t, counter_, &record))) {
      gl_TransactionAbort(t);
      return e;
    }
    std::memcpy(static_cast<char*>(record) + 8, &n, 4);
    return id(gl_TransactionCommit(t));
  }

  // The folder's files, kept and put back.
  std::map<std::string, std::string> files() const { return tvproject::folderFiles(file_); }
  void restore(const std::map<std::string, std::string>& kept) { tvproject::folderFilesRestore(file_, kept); }
  // Meta's checksum of the image set to the one the image's bytes end with.
  void nameImage(const std::string& b) { tvproject::nameImageSum(file_, b); }

  // The plant built, its answers and dump taken, closed: the close compacts
  // to an image of pages.
  void buildAndClose() {
    open();
    ASSERT_NO_FATAL_FAILURE(build());
    subPath_ = pathOf(sub_);
    latePath_ = pathOf(late_);
    std::uint64_t none = 0;
    noProject_ = projectNamed("NO_SUCH_PLANT", &none);
    answers_ = answers();
    dump_ = std::string(quassel_ctl_Dump());
    close();
    const Parsed p = parse(bytesOf(image()));
    ASSERT_EQ(p.header.version, ip::kVersion) << "the close wrote an image of pages";
    ASSERT_GT(p.header.pageEnd, 3u) << "objects on more than three pages";
  }

  // The project found by its name: the result's error id, the project in *found.
  static std::uint32_t projectNamed(const char* name, std::uint64_t* found) {
    TvObjectId project = 0;
    const std::uint32_t e = id(gl_ProjectIdGet(name, project, TV_OWN_TRANSACTION));
    *found = project;
    return e;
  }

  static constexpr std::uint32_t kItems = 4200;
  static constexpr std::uint16_t kKeyKind = 0x7F10;
  std::uint64_t project_ = 0, cpu_ = 0, main_ = 0, sub_ = 0, late_ = 0, counter_ = 0;
  std::string subPath_, latePath_, answers_, dump_;
  std::uint32_t noProject_ = 0;  // what a name no project has answers in the store built by calls
};

// A chart found by its path builds a few pages and key lists, not the
// store; then every read through the exports answers as the store the
// folder was written from did, and a close that changed nothing writes
// nothing.
TEST_F(LazyOpen, AChartByItsPathBuildsAFewPartsAndEveryAnswerIsTheEagerOnes) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const auto kept = files();
  const Parsed p = parse(kept.at(".image"));

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0) << "the folder opened over its image's parts";
  // The open reads the CPUs (whether their programs lack mapping objects):
  // the plant's page and the one of the chart made last, which its checks
  // reach through the CPU's chart keys.
  EXPECT_EQ(quassel_ctl_ObjectCount(), p.header.objects);
  std::uint64_t chart = 0;
  ASSERT_EQ(chartAt(subPath_, &chart), 0u);
  EXPECT_EQ(chart, sub_);
  const std::uint64_t pages = quassel_ctl_LazyPagesBuilt(), lists = quassel_ctl_LazyListsBuilt();
  EXPECT_GE(pages, 1u);
  EXPECT_LE(pages, 2u) << "of " << p.pages.size();
  EXPECT_GE(lists, 1u);
  EXPECT_LE(lists, 8u) << "of " << p.lists.size();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(pathOf(chart), subPath_);

  // Everything read through the exports, the walk over every item last.
  EXPECT_EQ(answers(), answers_);
  EXPECT_EQ(counterValue(counter_), kItems);
  EXPECT_EQ(items(counter_), oneTo(kItems));
  EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_);
  EXPECT_EQ(quassel_ctl_Lazy(), 0) << "the dump built every part";
  close();
  EXPECT_EQ(files(), kept) << "a close after reads alone writes nothing";

  // The same reads in the other order: a walk first.
  open();
  EXPECT_EQ(items(counter_), oneTo(kItems));
  EXPECT_EQ(answers(), answers_);
  EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_);
  close();
  EXPECT_EQ(files(), kept);
}

// The project found by its name builds no more than the pages that hold a
// project (the plant's first page, which the open built), the chart asked
// for its database its own page, then the chart found by its path a few
// more; the answers are those of the store the folder was written from, and
// the store stays lazy.
TEST_F(LazyOpen, TheProjectByItsNameAndThenAChartBuildOnlyThePagesTheyRead) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const Parsed p = parse(bytesOf(image()));
  ASSERT_LT(p.kindIndex(OK_PROJECT), p.kinds.size());
  EXPECT_EQ(p.kinds[p.kindIndex(OK_PROJECT)].pages, 1u) << "the image names the project's page alone";

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  const std::uint64_t atOpen = quassel_ctl_LazyPagesBuilt();
  std::uint64_t project = 0;
  EXPECT_EQ(projectNamed("PLANT", &project), 0u);
  EXPECT_EQ(project, project_);
  EXPECT_EQ(projectNamed("NO_SUCH_PLANT", &project), noProject_);
  EXPECT_EQ(project, 0u);
  std::uint16_t database = 0;
  EXPECT_EQ(id(tms_DatabaseIdGet(sub_, &database)), 0u);
  EXPECT_EQ(database, 1u);
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "no look-up by kind built every part";
  const std::uint64_t ownPage = (sub_ >> q::kLazyPageBits) != (project_ >> q::kLazyPageBits);
  EXPECT_LE(quassel_ctl_LazyPagesBuilt(), std::max<std::uint64_t>(atOpen, 1) + ownPage);
  std::uint64_t chart = 0;
  EXPECT_EQ(chartAt(subPath_, &chart), 0u);
  EXPECT_EQ(chart, sub_);
  EXPECT_LE(quassel_ctl_LazyPagesBuilt(), 2u + ownPage) << "of " << p.pages.size();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(answers(), answers_);
  close();
}

// Charts by their paths, each on a page of its own among the counter's
// items: after a lazy open, one look-up after the other (a first, a second
// and a third chart under the same CPU, a nested one, misses) builds only
// the pages of the charts asked for, never their siblings'; every answer is
// the one the same look-up gives over the store the folder was written
// from; after a change (a chart made, one renamed) the look-ups answer the
// changed store.
TEST_F(LazyOpen, ChartsByTheirPathsBuildOnlyThePagesOfTheChartsAsked) {
  constexpr int kCharts = 8;
  constexpr std::uint32_t kPerPage = (1u << q::kLazyPageBits) + 100;
  std::vector<std::uint64_t> charts;
  std::vector<std::string> paths;
  open();
  {
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    counter_ = tvproject::makeCounter();
    std::uint32_t n = 0;
    for (int k = 0; k < kCharts; ++k) {
      charts.push_back(tvtest::makeChart(cpu_, ("C_" + std::to_string(k)).c_str()));
      TvTransaction t = 0;
      ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
      for (std::uint32_t i = 0; i < kPerPage; ++i) ASSERT_EQ(id(tvproject::addItem(counter_, ++n, t)), 0u);
      ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    }
    charts.push_back(tvtest::makeChart(cpu_, "NESTED", charts[2]));
    for (std::uint64_t c : charts) paths.push_back(pathOf(c));
  }
  const std::string prefix = paths[0].substr(0, paths[0].rfind('\\') + 1);
  // Asked in this order: the last chart, the first, a middle one, the nested
  // one (below C_2), a name no chart has, a chart's name under another
  // prefix, a CPU's name. C_1, C_4, C_6 and C_7 are not asked for.
  const std::vector<std::string> asks = {paths[5], paths[0], paths[3], paths[kCharts], prefix + "NO_SUCH",
                                         paths[kCharts].substr(0, paths[kCharts].rfind('\\') + 1) + "C_3", prefix + "AS_1"};
  auto look = [&] {
    std::vector<std::string> out;
    for (const std::string& path : asks) {
      std::uint64_t chart = 0;
      const std::uint32_t e = chartAt(path, &chart);
      out.push_back(path + " " + std::to_string(e) + "/" + std::to_string(chart));
    }
    return out;
  };
  const auto eager = look();
  ASSERT_EQ(eager[0], paths[5] + " 0/" + std::to_string(charts[5]));
  ASSERT_EQ(eager[1], paths[0] + " 0/" + std::to_string(charts[0]));
  close();
  const Parsed p = parse(bytesOf(image()));
  ASSERT_EQ(p.header.version, ip::kVersion);
  std::set<std::uint64_t> chartPages;
  for (int k = 0; k < kCharts; ++k) chartPages.insert(charts[k] >> q::kLazyPageBits);
  ASSERT_EQ(chartPages.size(), std::size_t{kCharts}) << "each top chart on a page of its own";

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  std::set<std::uint64_t> asked = {charts[5] >> q::kLazyPageBits};
  const std::uint64_t atOpen = quassel_ctl_LazyPagesBuilt();
  auto lazy = look();
  EXPECT_EQ(lazy, eager);
  for (std::uint64_t c : {charts[0], charts[3], charts[kCharts], charts[2]}) asked.insert(c >> q::kLazyPageBits);
  // The open's pages and those of the charts asked for and on their paths;
  // the other charts' pages are not built.
  EXPECT_LE(quassel_ctl_LazyPagesBuilt(), atOpen + asked.size()) << "of " << p.pages.size();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  // Asked again: nothing more is built.
  const std::uint64_t afterFirst = quassel_ctl_LazyPagesBuilt();
  EXPECT_EQ(look(), eager);
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), afterFirst);

  // A chart made and another renamed: the look-ups answer the changed store.
  const std::uint64_t made = tvtest::makeChart(cpu_, "C_NEW");
  ASSERT_EQ(id(gl_ChartRename(charts[0], "C_0X", TV_OWN_TRANSACTION)), 0u);
  std::uint64_t chart = 0;
  EXPECT_EQ(chartAt(prefix + "C_NEW", &chart), 0u);
  EXPECT_EQ(chart, made);
  EXPECT_EQ(chartAt(prefix + "C_0X", &chart), 0u);
  EXPECT_EQ(chart, charts[0]);
  EXPECT_NE(chartAt(paths[0], &chart), 0u) << "the old name finds nothing";
  EXPECT_EQ(chart, 0u);
  lazy = look();
  close();
  open();
  quassel_ctl_Dump();  // everything built
  ASSERT_EQ(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(look(), lazy) << "the same answers over the changed store built whole";
  close();
}

// Blocks found by their names in a chart found by its path: the store stays
// lazy (a look-up builds the chart's own children, not the store), and each
// answer is the one the same look-up gives once everything is built.
TEST_F(LazyOpen, BlocksByTheirNamesBuildOnlyTheirChartsChildren) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  struct Ask {
    std::uint64_t chart;
    const char* name;
    bool found;
  };
  const Ask asks[] = {
      {sub_, "P2", true}, {sub_, "P1", false}, {main_, "P1", true},
      {main_, "", false}, {late_, "P2", false}, {main_, "NO_SUCH", false},
  };
  // Each answer as "error id/block".
  auto look = [&] {
    std::vector<std::string> out;
    for (const Ask& a : asks) {
      BlockIdNameRecord record;
      std::memset(&record, 0, sizeof record);
      std::snprintf(record.name, sizeof record.name, "%s", a.name);
      TvObjectId block = 0;
      const std::uint32_t e = id(gl_BlockIdGet(a.chart, &record, &block, TV_OWN_TRANSACTION));
      EXPECT_EQ(e == 0 && block != 0, a.found) << a.name;
      out.push_back(std::to_string(e) + "/" + std::to_string(block));
    }
    return out;
  };

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  std::uint64_t chart = 0;
  ASSERT_EQ(chartAt(subPath_, &chart), 0u);
  const auto lazy = look();
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "the look-ups by name built no more than their charts' children";
  EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_);
  ASSERT_EQ(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(look(), lazy) << "the same answers once everything is built";
  close();
}

// Blocks by their names in charts found by their paths, each chart with
// its blocks on pages of their own among the counter's items: after a lazy
// open a block found, a name no block of the chart bears and one that
// differs only in case build no page beyond those of the charts asked, of
// the blocks found and of the project the paths start from, and each answer
// is the one the same look-up gives over the store the folder was written
// from. Ids are handed out across the folders of a process, so where the
// plant begins within a page is set here: the project on a page's first id,
// sharing its page with the CPU (which the open reads), and on a page's last
// id, alone on a page that the first look-up by path builds.
TEST_F(LazyOpen, BlocksByTheirNamesBuildOnlyThePagesOfTheirCharts) {
  constexpr int kCharts = 6, kBlocks = 3;
  constexpr std::uint64_t kPageIds = std::uint64_t{1} << q::kLazyPageBits;
  constexpr std::uint32_t kPerPage = kPageIds + 100;
  // Ids taken (objects made and deleted in one commit) until the next id
  // lies at slot `slot` of its page.
  auto takeIdsUpTo = [&](std::uint64_t slot) {
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    std::uint64_t probe = 0;
    ASSERT_EQ(id(tms_ObjectCreate(t, tvproject::kItemKind, 16, 0, &probe)), 0u);
    ASSERT_EQ(id(tms_ObjectDelete(t, probe)), 0u);
    for (std::uint64_t i = (kPageIds + slot - (probe + 1) % kPageIds) % kPageIds; i > 0; --i) {
      ASSERT_EQ(id(tms_ObjectCreate(t, tvproject::kItemKind, 16, 0, &probe)), 0u);
      ASSERT_EQ(id(tms_ObjectDelete(t, probe)), 0u);
    }
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  };
  struct Layout {
    const char* what;
    std::uint64_t projectSlot;
    bool projectAlone;  // the CPU, made next, on the next page
  };
  const Layout layouts[] = {
      {"the project on a page's first id", 0, false},
      {"the project on a page's last id", kPageIds - 1, true},
  };
  int folder = 0;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    folder_ = base_ + "/plant" + std::to_string(folder++);
    file_ = folder_ + "/charts.db";
    std::vector<std::uint64_t> charts;
    std::vector<std::vector<std::uint64_t>> blocks(kCharts);
    std::vector<std::string> paths;
    open();
    ASSERT_NO_FATAL_FAILURE(takeIdsUpTo(layout.projectSlot));
    {
      project_ = tvtest::makeProject("PLANT");
      ASSERT_EQ(project_ % kPageIds, layout.projectSlot);
      cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
      ASSERT_EQ(project_ >> q::kLazyPageBits != cpu_ >> q::kLazyPageBits, layout.projectAlone);
      const std::uint64_t type = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}}, {{"OUT"}});
      counter_ = tvproject::makeCounter();
      std::uint32_t n = 0;
      for (int k = 0; k < kCharts; ++k) {
        {
          // Items up to the end of the page the ids have reached, so that the
          // chart and its blocks begin a page.
          TvTransaction t = 0;
          ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
          std::uint64_t probe = 0;
          ASSERT_EQ(id(tms_ObjectCreate(t, tvproject::kItemKind, 16, counter_, &probe)), 0u);
          ASSERT_EQ(id(tms_ObjectDelete(t, probe)), 0u);
          for (std::uint64_t i = (kPageIds - (probe + 1) % kPageIds) % kPageIds; i > 0; --i)
            ASSERT_EQ(id(tvproject::addItem(counter_, ++n, t)), 0u);
          ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
        }
        charts.push_back(tvtest::makeChart(cpu_, ("C_" + std::to_string(k)).c_str()));
        ASSERT_EQ(charts.back() % kPageIds, 0u) << "the chart begins a page";
        for (int b = 0; b < kBlocks; ++b)
          blocks[k].push_back(tvtest::makeBlock(charts[k], type, ("B" + std::to_string(b)).c_str(), 0, 1 + b, 1));
        TvTransaction t = 0;
        ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
        for (std::uint32_t i = 0; i < kPerPage; ++i) ASSERT_EQ(id(tvproject::addItem(counter_, ++n, t)), 0u);
        ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
      }
      for (std::uint64_t c : charts) paths.push_back(pathOf(c));
    }
    close();
    for (int k = 0; k + 1 < kCharts; ++k)
      for (std::uint64_t b : blocks[k])
        ASSERT_LT(b >> q::kLazyPageBits, charts[k + 1] >> q::kLazyPageBits) << "before the next chart's pages";
    struct Ask {
      int chart;
      const char* name;
      std::uint64_t found;  // 0: none
    };
    const Ask asks[] = {
        {4, "B1", blocks[4][1]}, {4, "B9", 0}, {1, "B0", blocks[1][0]}, {1, "b0", 0}, {1, "B2", blocks[1][2]}, {4, "B1X", 0},
    };

    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    const std::uint64_t atOpen = quassel_ctl_LazyPagesBuilt();
    // A path is looked up from the project: its page is read, which the open
    // built where it is the CPU's.
    std::set<std::uint64_t> asked;
    if (layout.projectAlone) asked.insert(project_ >> q::kLazyPageBits);
    for (const Ask& a : asks) {
      SCOPED_TRACE(a.name);
      std::uint64_t chart = 0;
      ASSERT_EQ(chartAt(paths[a.chart], &chart), 0u);
      ASSERT_EQ(chart, charts[a.chart]);
      asked.insert(chart >> q::kLazyPageBits);
      BlockIdNameRecord record;
      std::memset(&record, 0, sizeof record);
      std::snprintf(record.name, sizeof record.name, "%s", a.name);
      TvObjectId block = 0;
      const std::uint32_t e = id(gl_BlockIdGet(chart, &record, &block, TV_OWN_TRANSACTION));
      EXPECT_EQ(block, a.found);
      EXPECT_EQ(e, a.found ? 0u : RES_BLOCK_NOT_FOUND);
      if (a.found) asked.insert(a.found >> q::kLazyPageBits);
      EXPECT_LE(quassel_ctl_LazyPagesBuilt(), atOpen + asked.size()) << "only the pages of the project, charts and blocks asked";
    }
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    close();
  }
}

// A chart by its path and a block by its name after a lazy open, in a CPU
// of two charts of many blocks each: the look-up of the second chart builds
// no more than a few dozen ids around it (the objects of its path were built
// by the open), not the hundreds of its blocks and parameters after it; the
// block's builds its own chart's children (whose names it reads) and none
// of the other chart's; found again, a block builds nothing.
TEST_F(LazyOpen, AChartAndABlockByNameBuildNoMoreThanWhatLeadsToThem) {
  // The first chart's blocks take more ids than a page of the object table:
  // the second chart lies on a page of its own whatever the unit of a page.
  constexpr int kBlocks[2] = {300, 120};
  std::uint64_t charts[2] = {0, 0};
  std::vector<std::uint64_t> blocks[2];
  open();
  {
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2"}}, {{"OUT"}});
    for (int k = 0; k < 2; ++k) {
      charts[k] = tvtest::makeChart(cpu_, k ? "MANY" : "OTHER");
      for (int b = 0; b < kBlocks[k]; ++b)
        blocks[k].push_back(tvtest::makeBlock(charts[k], type, ("B" + std::to_string(b)).c_str(), 0, 1 + b, 1));
    }
  }
  const std::string path = pathOf(charts[1]);
  const std::uint64_t last = quassel_ctl_NextId() - 1;
  close();
  ASSERT_GT(charts[1] - charts[0], 1024u) << "the first chart's blocks span a thousand ids and more";
  ASSERT_GT(last - charts[1], 400u);
  // The pages from the second chart's on (which its blocks and parameters
  // fill), and the bound of the chart's look-up.
  const std::uint64_t pagesOfChart = (last >> q::kLazyPageBits) - (charts[1] >> q::kLazyPageBits) + 1;
  constexpr std::uint64_t kChartIds = 64;

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  const std::uint64_t atOpen = quassel_ctl_LazyPagesBuilt();
  std::uint64_t found = 0;
  ASSERT_EQ(chartAt(path, &found), 0u);
  ASSERT_EQ(found, charts[1]);
  EXPECT_GE(quassel_ctl_LazyPagesBuilt() - atOpen, 1u) << "the chart's page";
  EXPECT_LE((quassel_ctl_LazyPagesBuilt() - atOpen) << q::kLazyPageBits, kChartIds) << "ids of the pages built";
  auto blockNamed = [&](const char* name, TvObjectId* block) {
    BlockIdNameRecord record;
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.name, sizeof record.name, "%s", name);
    return id(gl_BlockIdGet(charts[1], &record, block, TV_OWN_TRANSACTION));
  };
  TvObjectId block = 0;
  ASSERT_EQ(blockNamed("B60", &block), 0u);
  EXPECT_EQ(block, blocks[1][60]);
  const std::uint64_t built = quassel_ctl_LazyPagesBuilt();
  EXPECT_LE(built - atOpen, pagesOfChart) << "none of the other chart's pages";
  for (const char* name : {"B119", "B3", "B60"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(blockNamed(name, &block), 0u);
    EXPECT_EQ(block, blocks[1][static_cast<std::size_t>(std::atoi(name + 1))]);
  }
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), built) << "blocks of a chart whose names were read build nothing more";
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  close();
}

// Charts by their paths and blocks by their names after a lazy open, each
// asked in turn: as the folder holds them; inside the caller's transaction
// that renamed the chart above another (the chart's parent stays the one a
// look-up found for its path before) and a block; after that transaction's
// abort; and once the store is built whole. Names differing only in case,
// names no object bears and names under another chart find nothing. Every
// answer is asked twice, the second as a repeated look-up is answered.
TEST_F(LazyOpen, LookUpsByNameFollowTheCallersTransactionAndItsAbort) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  std::uint64_t p1 = 0, p2 = 0;
  // The blocks' ids, from the store built whole.
  auto block = [&](std::uint64_t chart, const char* name, std::uint16_t t, std::uint64_t* found) {
    BlockIdNameRecord record;
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.name, sizeof record.name, "%s", name);
    TvObjectId b = 0;
    const std::uint32_t e = id(gl_BlockIdGet(chart, &record, &b, t));
    *found = b;
    return e;
  };
  open();
  quassel_ctl_Dump();
  ASSERT_EQ(quassel_ctl_Lazy(), 0);
  ASSERT_EQ(block(main_, "P1", TV_OWN_TRANSACTION, &p1), 0u);
  ASSERT_EQ(block(sub_, "P2", TV_OWN_TRANSACTION, &p2), 0u);
  ASSERT_NE(p1, 0u);
  ASSERT_NE(p2, 0u);
  close();

  const std::string mainPath = subPath_.substr(0, subPath_.rfind('\\'));
  const std::string cpuPath = mainPath.substr(0, mainPath.rfind('\\'));
  ASSERT_EQ(mainPath, cpuPath + "\\FIC_101");
  ASSERT_EQ(subPath_, mainPath + "\\FIC_101_SUB");
  struct Ask {
    std::string path;       // a chart by its path, when block is null
    std::uint64_t chart;    // else a block by its name in this chart
    const char* block;
    std::uint64_t built, inside, aborted;  // found: as built, inside the transaction, after the abort (0: none)
  };
  const Ask asks[] = {
      {subPath_, 0, nullptr, sub_, 0, sub_},
      {cpuPath + "\\FIC_1X\\FIC_101_SUB", 0, nullptr, 0, sub_, 0},
      {mainPath, 0, nullptr, main_, 0, main_},
      {cpuPath + "\\FIC_1X", 0, nullptr, 0, main_, 0},
      {latePath_, 0, nullptr, late_, late_, late_},
      {mainPath + "\\fic_101_sub", 0, nullptr, 0, 0, 0},
      {cpuPath + "\\fic_101\\FIC_101_SUB", 0, nullptr, 0, 0, 0},
      {mainPath + "\\NO_SUCH", 0, nullptr, 0, 0, 0},
      {mainPath + "\\FIC_101_SUB\\FIC_101_SUB", 0, nullptr, 0, 0, 0},
      {"", main_, "P1", p1, 0, p1},
      {"", main_, "P1X", 0, p1, 0},
      {"", main_, "p1", 0, 0, 0},
      {"", sub_, "P2", p2, p2, p2},
      {"", sub_, "p2", 0, 0, 0},
      {"", sub_, "P1", 0, 0, 0},
      {"", late_, "NO_SUCH", 0, 0, 0},
  };
  // Each ask twice in transaction t against the column wanted.
  auto check = [&](std::uint16_t t, std::uint64_t Ask::*wanted) {
    for (int twice = 0; twice < 2; ++twice)
      for (const Ask& a : asks) {
        std::uint64_t found = 0;
        const std::uint32_t e = a.block ? block(a.chart, a.block, t, &found) : id(gl_ChartIdGet(project_, a.path.c_str(), &found, t));
        const std::uint64_t want = a.*wanted;
        SCOPED_TRACE(a.block ? std::string(a.block) : a.path);
        EXPECT_EQ(found, want);
        EXPECT_EQ(e, want ? 0u : a.block ? RES_BLOCK_NOT_FOUND : RES_CHART_NOT_FOUND);
      }
  };

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  {
    SCOPED_TRACE("as built");
    check(TV_OWN_TRANSACTION, &Ask::built);
  }
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "the look-ups built parts, not the store";
  {
    SCOPED_TRACE("inside the transaction");
    tvtest::Tx tx;
    ASSERT_EQ(id(gl_ChartRename(main_, "FIC_1X", tx.h())), 0u);
    ASSERT_EQ(id(jix_BlockRename(p1, "P1X", tx.h())), 0u);
    check(tx.h(), &Ask::inside);
    tx.abort();
  }
  {
    SCOPED_TRACE("after the abort");
    check(TV_OWN_TRANSACTION, &Ask::aborted);
  }
  quassel_ctl_Dump();
  ASSERT_EQ(quassel_ctl_Lazy(), 0);
  {
    SCOPED_TRACE("built whole");
    check(TV_OWN_TRANSACTION, &Ask::built);
  }
  close();
}

// The kind directory, damaged or crafted, each case on a copy of the
// folder. A byte of it changed fails the image's checksum: the image is
// passed over and the tables answer. Crafted with every checksum right
// (meta's too): a kind named on a page that holds none of it is refused by
// the read that builds that page (the project look-up), and by the next,
// while other reads answer; a directory that cannot stand for the page
// directory (a kind on no page, on a page past the last, kinds out of
// order) is refused by the open. The files stay as they were.
TEST_F(LazyOpen, ADamagedOrCraftedKindDirectoryIsRefusedByTheReadThatNeedsIt) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const auto base = files();
  const std::string good = base.at(".image");
  const Parsed p = parse(good);
  const std::size_t projects = p.kindIndex(OK_PROJECT), charts = p.kindIndex(OK_CHART);
  ASSERT_LT(projects, p.kinds.size());
  ASSERT_LT(charts, p.kinds.size());
  // A page past the last can be named only where the last page's word of
  // bits has one to spare (ids come from a counter every test of the process
  // shares, so where the last page falls depends on what ran before).
  const bool bitPastLast = p.header.pageEnd % 64 != 0;
  const std::uint64_t itemPage = (counter_ >> q::kLazyPageBits) + 1;

  struct Case {
    const char* what;
    std::function<void(std::string&)> craft;
    bool resummed;        // the header's checksum and meta's made to fit
    std::uint32_t atOpen;  // what the open answers
  };
  const Case cases[] = {
      {"a byte of the projects' page bits flipped",
       [&](std::string& b) { b.at(p.kindEntryAt(projects) + sizeof(ip::KindEntry)) ^= 0x40; }, false, 0},
      {"projects named on a page of items", [&](std::string& b) { setKindBit(b, p, projects, itemPage, true); }, true,
       0},
      {"projects on no page",
       [&](std::string& b) { setKindBit(b, p, projects, project_ >> q::kLazyPageBits, false); }, true,
       TMS_DB_DAMAGED},
      {"charts on a page past the last",
       [&](std::string& b) { setKindBit(b, p, charts, p.header.pageEnd, true); }, true, TMS_DB_DAMAGED},
      {"two kinds swapped",
       [&](std::string& b) {
         const std::string first = b.substr(p.kindEntryAt(0), p.kindBytes());
         b.replace(p.kindEntryAt(0), p.kindBytes(), b.substr(p.kindEntryAt(1), p.kindBytes()));
         b.replace(p.kindEntryAt(1), p.kindBytes(), first);
       },
       true, TMS_DB_DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!bitPastLast && std::string_view(c.what) == "charts on a page past the last") continue;
    restore(base);
    std::string b = good;
    c.craft(b);
    ASSERT_TRUE(b != good);
    if (c.resummed) resum(b, p);
    writeFile(image(), b);
    if (c.resummed) {
      ASSERT_NO_FATAL_FAILURE(nameImage(b));
    }
    const auto kept = files();

    if (c.atOpen) {
      EXPECT_EQ(id(gl_TaskConnect(folder_.c_str())), c.atOpen);
      EXPECT_EQ(files(), kept);
      continue;
    }
    open();
    std::uint64_t project = 0;
    if (!c.resummed) {
      EXPECT_EQ(quassel_ctl_Lazy(), 0) << "the image passed over";
      EXPECT_EQ(projectNamed("PLANT", &project), 0u);
      EXPECT_EQ(project, project_);
      EXPECT_EQ(answers(), answers_);
      EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_);
      close();
      continue;
    }
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(projectNamed("PLANT", &project), TMS_DB_DAMAGED) << "the read that needs the page";
    EXPECT_EQ(project, 0u);
    EXPECT_EQ(projectNamed("PLANT", &project), TMS_DB_DAMAGED) << "and the next";
    std::uint32_t v = 0;
    EXPECT_EQ(readItem(kItems, &v), 0u) << "another page";
    EXPECT_EQ(v, kItems);
    std::uint64_t chart = 0;
    EXPECT_EQ(chartAt(subPath_, &chart), 0u);
    EXPECT_EQ(chart, sub_);
    {
      tvtest::Tx tx;
      EXPECT_EQ(id(tms_ObjectDelete(tx.h(), counter_)), TMS_DB_DAMAGED) << "a deletion builds the pages of its children";
    }
    close();
    EXPECT_EQ(files(), kept);
  }
}

// After a lazy open an aborted change leaves the store as it was and writes
// nothing; commits and an undo are kept by the next open; a change of
// structure too, with everything the plant held.
TEST_F(LazyOpen, ChangesAbortsAndUndoAfterALazyOpenLoseNothing) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const auto kept = files();

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  {
    tvtest::Tx tx;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), counter_, &record)), 0u);
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "a change builds what it touches";
    std::memset(static_cast<char*>(record) + 8, 0x33, 4);
    std::uint64_t made = 0;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), tvproject::kItemKind, 16, counter_, &made)), 0u);
    tx.abort();
  }
  EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_);
  close();
  EXPECT_EQ(files(), kept) << "an aborted change writes nothing";

  open();
  ASSERT_NE(quassel_ctl_Lazy(), 0);
  ASSERT_EQ(commitValue(9001), 0u);
  ASSERT_EQ(commitValue(9002), 0u);
  std::uint32_t done = 0;
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &done)), 0u);
  ASSERT_EQ(done, 1u);
  EXPECT_EQ(counterValue(counter_), 9001u);
  const std::string changed = std::string(quassel_ctl_Dump());
  EXPECT_NE(changed, dump_);
  close();
  EXPECT_NE(files(), kept);
  EXPECT_EQ(files().count("-wal"), 0u) << "the close after a change checkpoints, as after an eager open";

  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "a log of record rewrites goes over the parts";
  EXPECT_EQ(counterValue(counter_), 9001u);
  EXPECT_EQ(std::string(quassel_ctl_Dump()), changed);
  // A chart made: the next open finds it by its path, and the rest as it was.
  const std::uint64_t made = tvtest::makeChart(cpu_, "MADE_LAZILY", sub_);
  const std::string path = pathOf(made);
  const std::string withChart = std::string(quassel_ctl_Dump());
  close();

  open();
  std::uint64_t found = 0;
  EXPECT_EQ(chartAt(path, &found), 0u);
  EXPECT_EQ(found, made);
  EXPECT_EQ(chartAt(subPath_, &found), 0u);
  EXPECT_EQ(found, sub_);
  EXPECT_EQ(items(counter_), oneTo(kItems));
  EXPECT_EQ(std::string(quassel_ctl_Dump()), withChart);
  close();
}

// A writer that opened the folder lazily and is killed at any write, of its
// commit or of its close, loses no commit that returned, and never leaves
// part of one.
TEST_F(LazyOpen, AWriterKilledAfterALazyOpenLosesNoCommit) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  std::uint32_t committed = kItems;
  auto lazyOpen = [&] { return id(gl_TaskConnect(folder_.c_str())) == 0 && quassel_ctl_Lazy() != 0; };
  // A first session settles a commit: its close makes the first page of the
  // standing rewrites, which every later close writes over, so that each
  // run of the series below writes as many pages as the first.
  ASSERT_TRUE(lazyOpen());
  ASSERT_EQ(commitValue(++committed), 0u);
  close();
  // Killed during the close that follows a commit that returned.
  tvproject::killAtEveryWrite({[&] { return lazyOpen() && commitValue(committed + 1) == 0; },
                               [&] { return id(gl_TaskDisconnect()) == 0; },
                               [&] {
                                 ++committed;
                                 ASSERT_NO_FATAL_FAILURE(open());
                                 EXPECT_EQ(counterValue(counter_), committed);
                                 ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                               },
                               40});
  // Killed during the commit: the one before it stays, this one whole or not at all.
  tvproject::killAtEveryWrite({[&] { return lazyOpen(); },
                               [&] { return commitValue(committed + 1) == 0 && id(gl_TaskDisconnect()) == 0; },
                               [&] {
                                 ASSERT_NO_FATAL_FAILURE(open());
                                 const std::uint32_t now = counterValue(counter_);
                                 EXPECT_TRUE(now == committed || now == committed + 1) << now << " after " << committed;
                                 committed = now;
                                 ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                               },
                               40});
  open();
  EXPECT_EQ(items(counter_), oneTo(kItems));
  close();
}

// The root page of a table of the folder's file (0: not found).
std::uint32_t rootPage(const std::string& file, const char* table) {
  sqlite3* db = nullptr;
  long long root = 0;
  const std::string sql = std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + table + "'";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "talvex-unix") == SQLITE_OK)
    sqlite3_exec(db, sql.c_str(), [](void* out, int, char** v, char**) {
      *static_cast<long long*>(out) = std::atoll(v[0]);
      return 0;
    }, &root, nullptr);
  sqlite3_close(db);
  return static_cast<std::uint32_t>(root);
}

// Whether an image's header and directories and every part check (each
// part against its directory entry, the header and directories against the
// checksum they end with).
bool imageSound(const std::string& b) {
  const Parsed p = parse(b);
  if (p.header.version != ip::kVersion || b.size() < p.header.dirAt + 8) return false;
  auto sumOf = [&](std::size_t at, std::size_t n) {
    return ip::sumOf(reinterpret_cast<const unsigned char*>(b.data() + at), n);
  };
  for (const ip::PageEntry& e : p.pages)
    if (e.offset + e.size > p.header.dirAt || sumOf(e.offset, e.size) != e.sum) return false;
  for (const ip::ListEntry& e : p.lists)
    if (e.offset + e.size > p.header.dirAt || sumOf(e.offset, e.size) != e.sum) return false;
  for (const ip::BlockEntry& e : p.blocks)
    if (e.offset + e.size > p.header.dirAt || sumOf(e.offset, e.size) != e.sum) return false;
  std::string summed = b.substr(0, sizeof p.header) + b.substr(p.header.dirAt, b.size() - 8 - p.header.dirAt);
  const std::uint64_t sum = ip::sumOf(reinterpret_cast<const unsigned char*>(summed.data()), summed.size());
  return sum == getAt<std::uint64_t>(b, b.size() - 8);
}

// The image is derived from the tables, which hold every row. A byte of one
// of its parts changed, each case on a copy of the folder: a page of items
// or a key list met by a later read, the plant's first page or the project's
// CPU names met by the open itself, and the directories, the header or the
// kind directory (whose checksum then fails: the image is passed over).
// Every read answers as the tables do, the damaged part's first; a change
// of that part is made; the close after it writes a sound image, over which
// the next open answers with the change. Damage the tables cannot explain
// (a page of theirs damaged too) is refused by the read that needs the part,
// which changes nothing. The image's key lists are cut into small blocks
// here, so that the program's flags are several: a block damaged (the
// chart's flags in theirs, or a block the chart's read does not read), and
// the block directory.
TEST_F(LazyOpen, DamageInAPartIsReadFromTheTablesAndTheNextCloseWritesASoundImage) {
  struct SmallBlocks {
    SmallBlocks() { quassel_ctl_ImageBlockBytesSet(64); }
    ~SmallBlocks() { quassel_ctl_ImageBlockBytesSet(0); }
  } smallBlocks;
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const auto base = files();
  const std::string good = base.at(".image");
  ASSERT_TRUE(imageSound(good));
  const Parsed p = parse(good);
  // A page of items alone (neither the plant's first page nor the last one),
  // and the counter's own key list.
  const std::uint64_t itemPage = (counter_ >> q::kLazyPageBits) + 1;
  ASSERT_LT(itemPage + 1, p.header.pageEnd);
  auto pageIndexOf = [&](std::uint64_t page) {
    std::size_t i = 0;
    while (i < p.pages.size() && p.pages[i].page != page) ++i;
    return i;
  };
  auto listIndexOf = [&](std::uint16_t kind, std::uint64_t owner) {
    std::size_t i = 0;
    while (i < p.lists.size() && !(p.lists[i].kind == kind && p.lists[i].owner == owner)) ++i;
    return i;
  };
  const std::size_t itemIndex = pageIndexOf(itemPage), plantIndex = pageIndexOf(project_ >> q::kLazyPageBits);
  const std::size_t listIndex = listIndexOf(kKeyKind, counter_), cpusIndex = listIndexOf(KK_CPU_NAME, project_);
  // The alteration flags the program keeps (the charts' among them), and
  // those of the first chart as the store built by calls holds them.
  std::uint64_t program = 0, chartFlags = 0;
  {
    open();
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(dots_RepresentativeIdGet2(tx.h(), cpu_, TMS_REPRESENTATIVE_PROGRAM, &program)), 0u);
    ASSERT_EQ(id(tms_AlterationFlagsGet(tx.h(), main_, &chartFlags)), 0u);
    ASSERT_NE(chartFlags, 0u);
    tx.abort();
    close();
    ASSERT_EQ(bytesOf(image()), good) << "an open and close without a change leave the image";
  }
  const std::size_t flagsIndex = listIndexOf(KK_ALTERATION_FLAGS, program);
  ASSERT_LT(flagsIndex, p.lists.size());
  // The program's flag blocks: the one that holds the chart's row (the last
  // whose first id is not past it), and another.
  std::vector<std::size_t> flagBlocks;
  for (std::size_t i = 0; i < p.blocks.size(); ++i)
    if (p.blocks[i].kind == KK_ALTERATION_FLAGS && p.blocks[i].owner == program) flagBlocks.push_back(i);
  ASSERT_GE(flagBlocks.size(), 3u) << "the program's flags are cut into blocks";
  std::size_t chartBlock = flagBlocks.front();
  for (std::size_t i : flagBlocks)
    if (p.blocks[i].firstId <= main_) chartBlock = i;
  const std::size_t otherBlock = chartBlock == flagBlocks.back() ? flagBlocks.front() : flagBlocks.back();
  auto middleOfBlock = [&](std::size_t i) { return p.blocks[i].offset + p.blocks[i].size / 2; };
  // The first byte of the chart's flags in its block (each entry: the text's
  // size, the text, the id, 1 and the data when it has data, else 0).
  std::size_t chartRowFlags = 0;
  for (std::size_t at = p.blocks[chartBlock].offset, k = 0; k < p.blocks[chartBlock].entries; ++k) {
    at += 1 + static_cast<unsigned char>(good.at(at));
    const auto entryId = getAt<std::uint64_t>(good, at);
    const bool hasData = good.at(at + 8) != 0;
    if (entryId == main_) chartRowFlags = at + 9;
    at += 9 + (hasData ? TMS_KEY_DATA : 0);
  }
  ASSERT_NE(chartRowFlags, 0u) << "the chart's row lies in its block";
  ASSERT_LT(itemIndex, p.pages.size());
  ASSERT_LT(plantIndex, p.pages.size());
  ASSERT_LT(listIndex, p.lists.size());
  ASSERT_LT(cpusIndex, p.lists.size());
  auto middleOfPage = [&](std::size_t i) { return p.pages[i].offset + p.pages[i].size / 2; };
  auto middleOfList = [&](std::size_t i) { return p.lists[i].offset + p.lists[i].size / 2; };
  const std::uint32_t inPage = static_cast<std::uint32_t>((itemPage << q::kLazyPageBits) + 5 - counter_);

  // A read of the damaged part, and a change of it: an item of the page
  // read, an object made under it; a key of the list found, one added; the
  // CPU found by its name, a key added under the project.
  auto readItemThere = [&] {
    std::uint32_t v = 0;
    const std::uint32_t e = readItem(inPage, &v);
    EXPECT_TRUE(e != 0 || v == inPage);
    return e;
  };
  auto makeUnderItemThere = [&] {
    tvtest::Tx tx;
    std::uint64_t made = 0;
    const std::uint32_t e = id(tms_ObjectCreate(tx.h(), tvproject::kItemKind, 16, counter_ + inPage, &made));
    if (e == 0) tx.commit();
    return e;
  };
  auto findKey = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint8_t data[TMS_KEY_DATA] = {};
    std::uint64_t found = 0;
    const std::uint32_t e = id(tms_KeyFind(tx.h(), counter_, kKeyKind, "SECOND", data, &found));
    EXPECT_TRUE(e != 0 || found == counter_ + 1);
    return e;
  };
  auto addKey = [&] {
    tvtest::Tx tx;
    const std::uint32_t e = id(tms_KeySet(tx.h(), counter_, kKeyKind, "THIRD", counter_));
    if (e == 0) tx.commit();
    return e;
  };
  auto findCpu = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint8_t data[TMS_KEY_DATA] = {};
    std::uint64_t found = 0;
    const std::uint32_t e = id(tms_KeyFind(tx.h(), project_, KK_CPU_NAME, "AS_1", data, &found));
    EXPECT_TRUE(e != 0 || found == cpu_);
    return e;
  };
  auto keyUnderProject = [&] {
    tvtest::Tx tx;
    const std::uint32_t e = id(tms_KeySet(tx.h(), project_, kKeyKind, "MARK", cpu_));
    if (e == 0) tx.commit();
    return e;
  };
  // One chart's flags read, one of its flags set: its row alone read, not
  // the program's whole list (chartFlags: as the set left them from then on).
  auto chartFlagsThere = [&] {
    const std::uint64_t wholeReads = quassel_ctl_LazyFlagListsRead();
    tvtest::Tx tx(TM_READ);
    std::uint64_t flags = 0;
    const std::uint32_t e = id(tms_AlterationFlagsGet(tx.h(), main_, &flags));
    EXPECT_TRUE(e != 0 || flags == chartFlags) << flags;
    EXPECT_EQ(quassel_ctl_LazyFlagListsRead(), wholeReads) << "one object's flags read alone";
    return e;
  };
  auto chartFlagSet = [&] {
    tvtest::Tx tx;
    const std::uint32_t e = id(tms_AlterationFlagSet(tx.h(), main_, 62, 1));
    if (e == 0) {
      tx.commit();
      chartFlags |= std::uint64_t{1} << 62;  // what the reads after it see
    }
    return e;
  };
  struct Case {
    const char* what;
    std::size_t at;   // the byte changed
    bool lazy;        // the part is met after a lazy open (else the image is passed over)
    std::function<std::uint32_t()> read, change;
  };
  const Case cases[] = {
      {"a page of items", middleOfPage(itemIndex), true, readItemThere, makeUnderItemThere},
      {"a key list", middleOfList(listIndex), true, findKey, addKey},
      {"the plant's first page, read by the open", middleOfPage(plantIndex), true, findCpu, keyUnderProject},
      {"the project's CPU names, read by the open", middleOfList(cpusIndex), true, findCpu, keyUnderProject},
      {"a program's alteration flags", middleOfList(flagsIndex), true, chartFlagsThere, chartFlagSet},
      {"the chart's flags in their block", chartRowFlags, true, chartFlagsThere, chartFlagSet},
      {"another block of the program's flags", middleOfBlock(otherBlock), true, chartFlagsThere, chartFlagSet},
      {"the page directory", p.pageEntryAt(itemIndex) + 8, false, readItemThere, makeUnderItemThere},
      {"the key list directory", p.listEntryAt(listIndex) + 4, false, findKey, addKey},
      {"the header", offsetof(ip::Header, objects), false, findCpu, keyUnderProject},
      {"the kind directory", p.kindEntryAt(0) + sizeof(ip::KindEntry), false, readItemThere, makeUnderItemThere},
      {"the block directory", p.blockEntryAt(chartBlock) + offsetof(ip::BlockEntry, sum), false, chartFlagsThere,
       chartFlagSet},
  };
  const std::uint64_t storedChartFlags = chartFlags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    chartFlags = storedChartFlags;  // as the image holds them: an earlier case's change is gone
    std::string b = good;
    b.at(c.at) = static_cast<char>(b.at(c.at) ^ 0x5A);
    ASSERT_FALSE(imageSound(b));
    writeFile(image(), b);

    open();
    EXPECT_EQ(quassel_ctl_Lazy() != 0, c.lazy);
    EXPECT_EQ(c.read(), 0u) << "the damaged part's first read";
    EXPECT_EQ(c.read(), 0u) << "and the next";
    EXPECT_EQ(answers(), answers_);
    std::uint32_t v = 0;
    EXPECT_EQ(readItem(kItems, &v), 0u);
    EXPECT_EQ(v, kItems);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump_) << "every row as the tables hold it";
    EXPECT_EQ(c.change(), 0u) << "a change of the part";
    const std::string changed = quassel_ctl_Dump();
    EXPECT_NE(changed, dump_);
    close();
    const std::string after = bytesOf(image());
    EXPECT_TRUE(imageSound(after)) << "the close wrote a sound image";
    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "over the new image";
    EXPECT_EQ(c.read(), 0u);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), changed);
    close();
  }

  // The tables damaged too (a page of the objects' table, which only a
  // load of the tables reads): the part is refused by every read that needs
  // it, and so is a change of it; other parts read; the files stay.
  restore(base);
  const std::uint32_t root = rootPage(file_, "objects");
  ASSERT_GT(root, 1u);
  // (A flag block other than the chart's is not read for the chart's flags.)
  for (const Case& c : {cases[0], cases[1], cases[5]}) {
    SCOPED_TRACE(std::string("the tables damaged too, and ") + c.what);
    restore(base);
    chartFlags = storedChartFlags;
    std::string b = good;
    b.at(c.at) = static_cast<char>(b.at(c.at) ^ 0x5A);
    writeFile(image(), b);
    std::string tables = bytesOf(file_);
    tables.at(std::size_t(root - 1) * 4096 + 1000) ^= 0x10;
    writeFile(file_, tables);
    const auto kept = files();
    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(c.read(), TMS_DB_DAMAGED) << "the first read that needs it";
    EXPECT_EQ(c.read(), TMS_DB_DAMAGED) << "and the next";
    std::uint64_t chart = 0;
    EXPECT_EQ(chartAt(subPath_, &chart), 0u) << "sound parts still read";
    EXPECT_EQ(chart, sub_);
    EXPECT_EQ(c.change(), TMS_DB_DAMAGED) << "a change of the part";
    EXPECT_EQ(counterValue(counter_), kItems) << "nothing changed";
    close();
    EXPECT_EQ(files(), kept) << "the files as they were";
  }
}

// A part whose checksums all hold but whose contents break the model: an
// object given a kind that cannot stand where it hangs. An item of a page
// the open does not read, made a chart: refused by the first read that
// builds its page and by every later one, while the other parts read. The
// chart made last, made a CPU: the open reads the CPUs but not the pages of
// their charts (a chart's key entry is checked once both the chart and its
// list are built), so the first read of its path refuses it. The files stay
// as they were.
TEST_F(LazyOpen, APartThatBreaksTheModelIsRefusedAtItsFirstRead) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const auto base = files();
  const Parsed p = parse(base.at(".image"));
  // Items of a page that holds nothing else.
  const std::uint64_t itemPage = (counter_ >> q::kLazyPageBits) + 1;
  const auto itemOn = [&](std::uint64_t n) {
    return static_cast<std::uint32_t>((itemPage << q::kLazyPageBits) + n - counter_);
  };
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint16_t kind, madeKind;
    std::function<std::uint32_t(int again)> damagedRead;  // a read that builds its page
    std::uint32_t soundItem;                               // an item on another page
  };
  const Case cases[] = {
      {"an item made a chart", counter_ + itemOn(7), tvproject::kItemKind, OK_CHART,
       [&](int again) {
         std::uint32_t v = 0;
         return readItem(itemOn(1 + again), &v);
       },
       kItems},
      {"the chart made last made a CPU", late_, OK_CHART, OK_CPU,
       [&](int) {
         std::uint64_t chart = 0;
         return chartAt(latePath_, &chart);
       },
       itemOn(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    std::string b = base.at(".image");
    const std::uint64_t onPage = c.object >> q::kLazyPageBits;
    std::size_t i = 0;
    while (i < p.pages.size() && p.pages[i].page != onPage) ++i;
    ASSERT_LT(i, p.pages.size());
    const ip::PageEntry& page = p.pages[i];
    const std::size_t at = kindAt(b, page, c.object);
    ASSERT_NE(at, 0u);
    ASSERT_EQ(getAt<std::uint16_t>(b, at), c.kind);
    putAt<std::uint16_t>(b, at, c.madeKind);
    putAt(b, p.pageEntryAt(i) + 24,
          ip::sumOf(reinterpret_cast<const unsigned char*>(b.data() + page.offset), page.size));
    // The kind directory says what the page now holds (the made kind there,
    // the old one only while another object of it is), so that the part's
    // contents are what is judged.
    std::size_t left = 0;
    for (const auto& [oid, kindAt] : objectsOf(b, page)) left += getAt<std::uint16_t>(b, kindAt) == c.kind;
    ASSERT_LT(p.kindIndex(c.madeKind), p.kinds.size());
    setKindBit(b, p, p.kindIndex(c.madeKind), onPage, true);
    setKindBit(b, p, p.kindIndex(c.kind), onPage, left > 0);
    // The header's checksum over header and directories, and meta's.
    resum(b, p);
    writeFile(image(), b);
    ASSERT_NO_FATAL_FAILURE(nameImage(b));
    const auto kept = files();

    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0) << "the image holds: the open reads no part of it";
    std::uint64_t chart = 0;
    EXPECT_EQ(chartAt(subPath_, &chart), 0u);
    EXPECT_EQ(chart, sub_);
    EXPECT_EQ(c.damagedRead(0), TMS_DB_DAMAGED) << "the first read of the page";
    EXPECT_EQ(c.damagedRead(1), TMS_DB_DAMAGED) << "and the next";
    std::uint32_t v = 0;
    EXPECT_EQ(readItem(c.soundItem, &v), 0u) << "another page";
    EXPECT_EQ(v, c.soundItem);
    {
      tvtest::Tx tx;
      EXPECT_EQ(id(tms_ObjectDelete(tx.h(), counter_)), TMS_DB_DAMAGED) << "a deletion builds the pages of its children";
    }
    close();
    EXPECT_EQ(files(), kept);
  }
}


// ---- blocks by their names, from the image's name index ----

// A number the folder's file answers to sql (-1: none).
long long numberIn(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "talvex-unix") == SQLITE_OK)
    sqlite3_exec(db, sql.c_str(), [](void* out, int, char** v, char**) {
      *static_cast<long long*>(out) = v[0] ? std::atoll(v[0]) : -1;
      return 0;
    }, &n, nullptr);
  sqlite3_close(db);
  return n;
}

// The server's index of blocks by name in their chart body (the same
// definition answers the same number).
int blockNames() {
  namespace b = talvex::rec::block;
  return quassel_idx_FieldIndex(OK_BLOCK, LK_CONTENT, static_cast<std::uint32_t>(b::name.off),
                                static_cast<std::uint32_t>(b::name.width), static_cast<std::uint32_t>(b::kSize), true,
                                static_cast<std::uint32_t>(b::marker.off));
}

class LazyNames : public LazyOpen {
 protected:
  static constexpr int kBlocks = 80;
  static constexpr const char* kLong = "LONG_NAME_007";  // longer than a slot confirms alone

  // A fresh folder holding buildNamed's store, closed with an image of the
  // version given (0: the current one).
  void buildNamedFolder(int version) {
    restore({});
    blocks_[0].clear();
    blocks_[1].clear();
    quassel_ctl_ImageVersionSet(version);
    open();
    ASSERT_NO_FATAL_FAILURE(buildNamed());
    close();
    quassel_ctl_ImageVersionSet(0);
  }

  // Two charts of kBlocks blocks each (A0.., C0..; each block with its
  // parameters, the chart's blocks over several pages), one block of a long
  // name in the first, then items filling pages after them.
  void buildNamed() {
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    type_ = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2"}}, {{"OUT"}});
    for (int k = 0; k < 2; ++k) {
      charts_[k] = tvtest::makeChart(cpu_, k ? "SECOND" : "FIRST");
      for (int i = 0; i < kBlocks; ++i) {
        const std::string name = (k ? "C" : "A") + std::to_string(i);
        blocks_[k].push_back(tvtest::makeBlock(charts_[k], type_, i == 7 && !k ? kLong : name.c_str(), 0, 1 + i, 1));
      }
      tvtest::Tx tx;
      ASSERT_EQ(id(tms_PcLinkParentGet(tx.h(), LK_CONTENT, blocks_[k][0], &bodies_[k])), 0u);
      tx.commit();
    }
    counter_ = tvproject::makeCounter();
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    for (std::uint32_t n = 1; n <= kItems; ++n) ASSERT_EQ(id(tvproject::addItem(counter_, n, t)), 0u);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  }

  // Renames (a long name among them), a move to the other chart, a block
  // made and, in commits of their own, a deletion: each in its own commit
  // (t TV_OWN_TRANSACTION) or all in t.
  std::uint32_t change(TvTransaction t) {
    const JixPosition at{40, 8, 0};
    if (std::uint32_t e = id(jix_BlockRename(blocks_[0][5], "R5", t))) return e;
    if (std::uint32_t e = id(jix_BlockRename(blocks_[0][7], "LONG_NAME_00X", t))) return e;
    if (std::uint32_t e = id(jix_BlockRename(blocks_[1][3], "A3", t))) return e;  // a name the other chart has
    const std::uint32_t moved = id(jix_BlockMoveAndPosSet(blocks_[0][11], charts_[1], &at, t));
    if (moved != 0 && moved != 140) return moved;
    // A deletion and a block made, in a transaction of their own or in t.
    std::uint16_t own = 0;
    if (t == TV_OWN_TRANSACTION)
      if (std::uint32_t e = id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_WRITE, &own))) return e;
    const std::uint16_t in = own ? own : t;
    std::uint64_t made = 0;
    std::uint32_t e = id(srv_BlockDelete(in, blocks_[0][9]));
    if (!e) e = id(srv_BlockCreate(in, charts_[0], type_, "N1", 0, 60, 1, &made, 0));
    if (own) e = e ? (tms_TransactionAbort(own), e) : id(tms_TransactionCommit(own));
    return e;
  }

  // Each name asked in each body through the index in t: "count/first/flag"
  // and the ids of every block of the name, the ids as names (a block made
  // takes another id in each process); the error id where one is answered.
  std::string look(std::uint16_t t) {
    const int index = blockNames();
    std::string out;
    for (int k = 0; k < 2; ++k)
      for (const char* name : {"A1", "A3", "R5", "A5", "A7", kLong, "LONG_NAME_00X", "A9", "A11", "N1", "C3", "C39",
                               "NONE", ""}) {
        std::uint64_t first = 0;
        std::size_t count = 0;
        std::uint8_t flag = 0;
        std::vector<std::uint64_t> ids;
        const std::uint32_t e = quassel_idx_FieldFind(t, index, bodies_[k], name, std::strlen(name), &first, &count, &flag);
        const std::uint32_t f = quassel_idx_FieldList(t, index, bodies_[k], name, std::strlen(name), &ids);
        out += std::to_string(k) + ":" + name + " " + std::to_string(e) + "/" + std::to_string(count) + "/" +
               nameOf(first) + "/" + std::to_string(flag) + " " + std::to_string(f) + ":";
        for (std::uint64_t x : ids) out += nameOf(x) + ",";
        out += "\n";
      }
    return out;
  }
  // A block as the same text in every process (one made: its name).
  std::string nameOf(std::uint64_t x) const {
    if (x == 0) return "0";
    for (int k = 0; k < 2; ++k)
      for (std::size_t i = 0; i < blocks_[k].size(); ++i)
        if (blocks_[k][i] == x) return std::to_string(k) + "." + std::to_string(i);
    return "made";
  }
  std::string lookOwn() {
    TvTransaction t = 0;
    EXPECT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    const std::string out = look(t);
    tms_TransactionAbort(t);
    return out;
  }

  // The blocks the type's list of its blocks names, in its order (the error
  // id where the walk failed).
  std::string typeBlocks(std::uint16_t t) {
    std::string out;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t b = 0;
      const std::uint32_t e = id(tms_KeyNext(t, mode, type_, KK_BLOCK_OF_TYPE, "", cursor, nullptr, &b));
      if (e == TMS_KEY_END) break;
      if (e != 0 && e != TMS_KEY_LAST) return out + "error " + std::to_string(e);
      out += nameOf(b) + ",";
      if (e == TMS_KEY_LAST) break;
    }
    return out;
  }
  // What the exports answer of the blocks: by name in each body, and by type.
  std::string blocksNow() {
    TvTransaction t = 0;
    EXPECT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    const std::string out = look(t) + typeBlocks(t);
    tms_TransactionAbort(t);
    return out;
  }
  // The pages from the project's to the last of the charts' objects (the
  // items fill the pages after them).
  std::uint64_t chartPages() const {
    return ((counter_ - 1) >> q::kLazyPageBits) - (project_ >> q::kLazyPageBits) + 1;
  }
  // A block deleted through the server in a transaction of its own.
  static std::uint32_t deleteBlock(std::uint64_t block) {
    TvTransaction t = 0;
    if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
    if (std::uint32_t e = id(srv_BlockDelete(t, block))) {
      gl_TransactionAbort(t);
      return e;
    }
    return id(gl_TransactionCommit(t));
  }

  std::uint64_t type_ = 0, charts_[2] = {0, 0}, bodies_[2] = {0, 0};
  std::vector<std::uint64_t> blocks_[2];
};

// A block by its name after a lazy open reads its chart's part of the
// image's name index: no page of the chart's blocks is built (a name of up
// to eleven bytes is confirmed by the index alone), while an image without
// the index (as folders written before hold it) builds every page of them;
// both answer as the store built whole.
TEST_F(LazyNames, ABlockByItsNameBuildsNoPageOfItsChartsBlocks) {
  struct Case {
    int version;  // the image written (0: the current one)
    bool few;     // whether the look-ups build no more than a page
  };
  for (const Case c : {Case{0, true}, Case{3, false}}) {
    SCOPED_TRACE(c.version);
    ASSERT_NO_FATAL_FAILURE(buildNamedFolder(c.version));
    std::set<std::uint64_t> blockPages;
    for (std::uint64_t b : blocks_[0]) blockPages.insert(b >> q::kLazyPageBits);
    ASSERT_GE(blockPages.size(), 4u) << "the chart's blocks span several pages";
    const Parsed p = parse(bytesOf(image()));
    if (!c.version) {
      EXPECT_EQ(p.header.names, 1u) << "the image keeps the server's index of block names";
      EXPECT_GE(p.nameLists.size(), 2u) << "a part per chart body";
    }
    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    const std::uint64_t atOpen = quassel_ctl_LazyPagesBuilt();
    TvTransaction t = 0;
    ASSERT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    std::uint64_t first = 0;
    std::size_t count = 0;
    ASSERT_EQ(quassel_idx_FieldFind(t, blockNames(), bodies_[0], "A23", 3, &first, &count), 0u);
    EXPECT_EQ(first, blocks_[0][23]);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(quassel_idx_FieldFind(t, blockNames(), bodies_[0], "A99", 3, &first, &count), 0u);
    EXPECT_EQ(count, 0u);
    tms_TransactionAbort(t);
    const std::uint64_t built = quassel_ctl_LazyPagesBuilt() - atOpen;
    // (The open may have built the first of them, which holds the chart.)
    if (c.few) {
      EXPECT_LE(built, 1u);
    } else {
      EXPECT_GE(built + 1, blockPages.size()) << "without the index the chart's every block is read";
    }
    const std::string lazy = lookOwn();
    quassel_ctl_Dump();
    ASSERT_EQ(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(lookOwn(), lazy);
    close();
  }
}

// Blocks renamed, moved, deleted and made since the image answer as the
// store built whole answers, whether those changes lie in the log, in the
// standing rewrites (each commit settled), or in the caller's open
// transaction (and then after its abort, each chart asked first before the
// changes or after them); and so does a name index part damaged since it
// was written, read from the tables. Each case on a copy of the folder.
TEST_F(LazyNames, LookUpsAfterChangesAnswerAsTheStoreBuiltWhole) {
  open();
  ASSERT_NO_FATAL_FAILURE(buildNamed());
  close();
  const auto base = files();
  const std::string db = file_;

  // The changes committed in a session over the image (settled or not).
  auto committed = [&](bool settled) {
    if (settled) quassel_ctl_SettleBoundSet(0, 1);
    open();
    ASSERT_EQ(change(TV_OWN_TRANSACTION), 0u);
    close();
    quassel_ctl_SettleBoundSet(0, 0);
    EXPECT_GT(numberIn(db, "SELECT count(*) FROM log"), 0);
    EXPECT_EQ(numberIn(db, "SELECT count(*) FROM rewrites") > 0, settled);
  };
  // The part of the first chart's body damaged in a text: a byte of "A1".
  auto damaged = [&] {
    std::string b = bytesOf(image());
    const Parsed p = parse(b);
    bool done = false;
    for (const ip::NameListEntry& e : p.nameLists) {
      if (e.parent != bodies_[0]) continue;
      const std::size_t at = b.find("A1", e.offset);
      ASSERT_LT(at, e.offset + e.size);
      b[at + 1] = '8';
      done = true;
    }
    ASSERT_TRUE(done);
    writeFile(image(), b);
  };
  enum Asked { kOpen, kInTransaction, kBeforeAndInTransaction };
  struct Case {
    const char* what;
    std::function<void()> before;  // the folder made so
    Asked asked;  // after the open; after changes in the caller's open transaction; also before them
  };
  const Case cases[] = {
      {"right after the compaction", [] {}, kOpen},
      {"changes in the log", [&] { committed(false); }, kOpen},
      {"changes in standing rewrites", [&] { committed(true); }, kOpen},
      {"changes in the open transaction", [] {}, kInTransaction},
      {"asked before and after changes in the open transaction", [] {}, kBeforeAndInTransaction},
      {"a name index part damaged", damaged, kOpen},
      {"changes in the log and a damaged part", [&] { committed(false); damaged(); }, kOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    ASSERT_NO_FATAL_FAILURE(c.before());
    // The answers over the store built whole, then lazily.
    std::string whole, wholeInside;
    open();
    quassel_ctl_Dump();
    ASSERT_EQ(quassel_ctl_Lazy(), 0);
    whole = lookOwn();
    if (c.asked != kOpen) {
      tvtest::Tx tx;
      ASSERT_EQ(change(tx.h()), 0u);
      wholeInside = look(tx.h());
      tx.abort();
      EXPECT_EQ(lookOwn(), whole);
    }
    close();

    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    if (c.asked != kOpen) {
      tvtest::Tx tx;
      if (c.asked == kBeforeAndInTransaction) {
        EXPECT_EQ(look(tx.h()), whole) << "before the changes";
      }
      ASSERT_EQ(change(tx.h()), 0u);
      EXPECT_EQ(look(tx.h()), wholeInside) << "inside the transaction";
      tx.abort();
      EXPECT_EQ(lookOwn(), whole) << "after the abort";
    } else {
      EXPECT_EQ(lookOwn(), whole);
    }
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "the look-ups built parts, not the store";
    close();
  }
}

// A session as an engineer's after a lazy open: a block deleted and one
// made in one transaction, then one moved to the other chart. It builds the
// pages of the charts' objects and the lists that name what it changes, not
// the store (the items' pages after the charts stay unbuilt), and answers
// as the same session over the store built whole; every part built in the
// session after its commits, a lazy open after its close (every part then
// built) and an open of the tables alone hold the same rows. An image
// written before the lists naming each page's objects were kept does the
// same with every part built by the deletion.
TEST_F(LazyNames, ABlockDeletedMadeAndMovedBuildsThePagesOfItsChartsAlone) {
  auto session = [&]() -> std::uint32_t {
    TvTransaction t = 0;
    if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
    std::uint64_t made = 0;
    std::uint32_t e = id(srv_BlockDelete(t, blocks_[0][9]));
    if (!e) e = id(srv_BlockCreate(t, charts_[0], type_, "N1", 0, 60, 1, &made, 0));
    if (e) {
      gl_TransactionAbort(t);
      return e;
    }
    if ((e = id(gl_TransactionCommit(t)))) return e;
    if ((e = id(gl_ObjectSelect(1, blocks_[0][11], TV_OWN_TRANSACTION)))) return e;
    intptr_t messages = 0;
    e = id(gl_BlocksMoveV7_1(charts_[0], charts_[1], &messages, TV_OWN_TRANSACTION));
    if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
    return e == RES_DONE_WITH_NOTICE ? 0 : e;
  };
  struct Case {
    int version;  // the image written (0: the current one)
    bool few;     // whether the session leaves the store lazy
  };
  for (const Case c : {Case{0, true}, Case{4, false}}) {
    SCOPED_TRACE(c.version);
    ASSERT_NO_FATAL_FAILURE(buildNamedFolder(c.version));
    const auto base = files();
    const std::uint64_t pages = parse(base.at(".image")).header.pageEnd - (project_ >> q::kLazyPageBits);
    ASSERT_GT(pages, 3 * chartPages()) << "the items fill most pages";

    // The session over the store built whole.
    open();
    quassel_ctl_Dump();
    ASSERT_EQ(quassel_ctl_Lazy(), 0);
    ASSERT_EQ(session(), 0u);
    const std::string whole = blocksNow();
    EXPECT_EQ(whole.find("0.9,"), std::string::npos) << "the deleted block is named nowhere";
    close();

    restore(base);
    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    ASSERT_EQ(session(), 0u);
    EXPECT_EQ(quassel_ctl_Lazy() != 0, c.few);
    if (c.few) {
      // (The block made builds the page its id falls in: the last one.)
      EXPECT_LE(quassel_ctl_LazyPagesBuilt(), chartPages() + 1) << "of " << pages;
    }
    EXPECT_EQ(blocksNow(), whole);
    const std::string dump = quassel_ctl_Dump();
    ASSERT_EQ(quassel_ctl_Lazy(), 0) << "every part builds after the changes";
    EXPECT_EQ(blocksNow(), whole);
    close();
    const auto kept = files();

    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(blocksNow(), whole);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump);
    close();
    auto tables = kept;
    tables.erase(".image");
    restore(tables);
    open();
    EXPECT_EQ(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump) << "the tables alone";
    close();
  }
}

// A block deleted after a lazy open where what names it lies on a page not
// built: a key entry of a list an item owns (in the image, in the log, or
// made earlier in the same transaction), an inverse link to an item, a list
// of the block's own naming items. The deletion takes every such entry and
// link out, building the lists and pages it needs, not the store; every
// part built after its commit, a lazy open and an open of the tables alone
// hold the rows the same deletion leaves in the store built whole.
TEST_F(LazyNames, ADeletionTakesOutWhatNamesTheBlockOnPagesNotBuilt) {
  constexpr std::uint16_t kNamer = 0x7F11, kLink = 0x7F21;
  open();
  ASSERT_NO_FATAL_FAILURE(buildNamed());
  // Items on pages far from the charts, each on a page of its own.
  auto far = [&](std::uint32_t k) { return counter_ + kItems - 64 * k; };
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), far(1), kNamer, "IMAGE", blocks_[0][20])), 0u);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), kLink, blocks_[0][21], far(2))), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), blocks_[0][22], kNamer, "OWNED", far(3))), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), blocks_[0][22], kNamer, "OWNED_TOO", far(4))), 0u);
    tx.commit();
  }
  close();
  const auto base = files();

  struct Case {
    const char* what;
    std::uint64_t block;
    std::function<void()> before;  // the folder made so
    std::function<std::uint32_t(std::uint16_t t)> inTx;  // before the deletion, in its transaction
  };
  auto none = [](std::uint16_t) { return 0u; };
  const Case cases[] = {
      {"a key entry of an item's list in the image", blocks_[0][20], [] {}, none},
      {"an inverse link to an item", blocks_[0][21], [] {}, none},
      {"a list of its own naming items", blocks_[0][22], [] {}, none},
      {"a key entry of an item's list in the log", blocks_[0][23],
       [&] {
         open();
         {
           tvtest::Tx tx;
           ASSERT_EQ(id(tms_KeySet(tx.h(), far(5), kNamer, "LOGGED", blocks_[0][23])), 0u);
           tx.commit();
         }
         close();
         EXPECT_EQ(files().at(".image"), base.at(".image")) << "the entry stays in the log";
       },
       none},
      {"a key entry made in the same transaction in a list of the image", blocks_[0][24], [] {},
       [&](std::uint16_t t) { return id(tms_KeySet(t, far(1), kNamer, "SINCE", blocks_[0][24])); }},
  };
  auto deletion = [&](const Case& c) -> std::uint32_t {
    TvTransaction t = 0;
    if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
    std::uint32_t e = c.inTx(t);
    if (!e) e = id(srv_BlockDelete(t, c.block));
    if (e) {
      gl_TransactionAbort(t);
      return e;
    }
    return id(gl_TransactionCommit(t));
  };
  // What the exports answer of the entries and the link that named blocks.
  auto named = [&] {
    tvtest::Tx tx(TM_READ);
    std::string out;
    for (const auto& [owner, text] : std::vector<std::pair<std::uint64_t, const char*>>{
             {far(1), "IMAGE"}, {far(1), "SINCE"}, {far(5), "LOGGED"}}) {
      std::uint64_t x = 0;
      out += text + std::string(":") + std::to_string(id(tms_KeyFind(tx.h(), owner, kNamer, text, nullptr, &x))) +
             "/" + nameOf(x) + " ";
    }
    std::uint64_t other = 0;
    out += "link:" + std::to_string(id(tms_InverseLinkGet(tx.h(), kLink, far(2), &other))) + "/" + nameOf(other);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    ASSERT_NO_FATAL_FAILURE(c.before());
    const auto made = files();
    // The same deletion over the store built whole.
    open();
    quassel_ctl_Dump();
    ASSERT_EQ(quassel_ctl_Lazy(), 0);
    ASSERT_EQ(deletion(c), 0u);
    const std::string whole = named() + "\n" + blocksNow();
    const std::string dump = quassel_ctl_Dump();
    close();

    restore(made);
    open();
    ASSERT_NE(quassel_ctl_Lazy(), 0);
    ASSERT_EQ(deletion(c), 0u);
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "the deletion builds what it changes, not the store";
    // (The inverse link's item has its page built.)
    EXPECT_LE(quassel_ctl_LazyPagesBuilt(), chartPages() + 1);
    EXPECT_EQ(named() + "\n" + blocksNow(), whole);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump) << "every part built after the commit";
    close();
    const auto kept = files();

    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(named() + "\n" + blocksNow(), whole);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump);
    close();
    auto tables = kept;
    tables.erase(".image");
    restore(tables);
    open();
    EXPECT_EQ(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(std::string(quassel_ctl_Dump()), dump) << "the tables alone";
    close();
  }
}

}  // namespace
}  // namespace lazy_open_test
