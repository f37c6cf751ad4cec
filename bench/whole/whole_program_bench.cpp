// Whole-program walks, random look-ups by name, memory per object and a
// project folder's open, close and small commits, each beside SQLite doing
// the same work on the same logical rows.
//
// Every figure is a cost, and every ratio in the table is SQLite's cost
// divided by ours (above 1: we are cheaper), bytes written included.
//
// Walks: programs of 10, 100, 1,000 and 10,000 blocks (charts of up to 100
// blocks, three block types used in turn, every block in the run sequence of
// the CPU's task CYCLE, a DB per block with an element per parameter) and SFC
// chains of 10 to 10,000 steps, built through the exports as a client builds
// them. Every block carries parameters of seven data types (BOOL, INT, DINT,
// REAL, TIME, STRING and a REAL output), each input set to a value drawn from
// a generator seeded anew on each run (the seed and the count of distinct
// values are printed), so that a memo of the last value converted seldom
// hits. The walks go down to the parameters: the iea view (blocks of each
// chart, parameters of each block), the IEC view (variables of each block,
// variable types of each block's type), a DB's elements, the blocks of each
// type, the resources a CPU uses and a full generation run.
//
// SQLite holds the same rows in memory, each as our reader delivers it (the
// row counts of both sides are printed), with a covering index for each
// walk's query, its statements prepared once and kept, and each walk in a
// read transaction (BEGIN ... COMMIT). What our readers keep between calls
// SQLite keeps too: the block type's row (a map by type id, filled on first
// use) and, for the look-up by path, the CPU's id (a map by CPU name). The
// resource records SQLite derives by joins over the rows that hold them (the
// CPU, charts, blocks, types, DBs, EN/ENO parameters and their DB elements,
// the tasks that run something), each built into a record as ours is; the
// setup checks them byte for byte against ours. The iea parameters SQLite
// delivers with their paths, joined from the names of the project, CPU,
// chart and block, and the global variable each is connected to, by a left
// join on a connection table; an SFC chain's steps and transitions with
// every field our readers fill, the neighbour counts counted over a table of
// links on first use and kept (our reader keeps the chart's flow); the setup
// checks both against ours. Each walk ends with its growth, the cost per
// element at the largest size divided by that at the smallest.
//
// Each walk is timed warm (walked again and again, nothing changed between)
// and cold: the first walk after a change to what it reads (a random block's
// input value; an SFC step's minimum run time), made and committed on both
// sides before each timed walk, the walk's read transaction timed with it.
// Each figure is the median of seven runs, the runs of ours and SQLite's
// alternating, in the thread's CPU time (the machine may be shared).
//
// Memory: the heap bytes per object of a program of 1,000,000 objects, ours
// in the store and SQLite's holding the same objects as rows (id, kind,
// parent, position, name, record), after building and after the look-ups;
// this part runs first, in a process of its own, so that the heap it
// measures holds nothing another part freed.
//
// Project folder: in each state a user leaves it, at 10,000, 100,000,
// 300,000 and 1,000,000 objects, beside the same rows in one SQLite file (WAL,
// synchronous=FULL, automatic checkpoints, indexes on (parent, name) and
// (parent, pos)). The folder is built through the exports and closed (a
// compaction); each state is made from it by untimed sessions, the same on
// both sides: right after the compaction; after 1, 1,000 and 5,000 small
// commits (a parameter value each, in a session that then closes); after
// small commits that rewrote half the records (sessions of them until the
// standing rewrites hold half the image's bytes); with a fold pending
// (sessions that make blocks, delete one and move one, up to where one more
// session takes the log's settled entry past a quarter of the image: the
// bound past which the close compacts);
// after a killed writer (a process killed with SIGKILL while making its next
// small commit after 1,000); after a session that made three blocks in a
// chart, deleted a block of another and moved one more of it to the first.
// Each figure is the median of several runs, ours and SQLite's in turn (each
// run the other side first), each run a new process on a fresh copy of the
// state, timed from before the call to after it (the process's start
// excluded):
//   open + 1 look-up - connect (SQLite: open the file), then find a chart
//           by its path (SQLite: project, CPU and chart by name);
//   open + 100 look-ups - the same process on to 50 distinct random charts
//           by path, each followed by a block of it by name (SQLite: the
//           chart's body row, then the block by name under it);
//   cold - the same with the files dropped from the page cache first;
//   first commit after the open - one parameter value set and committed;
//   close after it, and the bytes written by that commit and that close
//           (wchar of /proc/self/io: what the process handed to write calls,
//           its folder's files alone at that point, counted alike for both);
//   its making - for the commit states, the session that made the state:
//           its commits, its close, and the bytes both wrote.
//
//   talvex_whole_bench [--quick] [--folder-sizes=N,...] [walks] [sfc] [lookups] [folder]
//   --quick: programs up to 1,000 blocks, 100,000 objects for the look-ups,
//   a folder of 10,000 objects and 3 runs a figure (else 5); the parts named,
//   else all. --folder-sizes: the folder's sizes instead.
//   (The bench runs itself as "talvex_whole_bench --child MODE ..." for the
//   folder figures.)
//   talvex_whole_bench --profile tasks|types|resources|blockreads|iea|iea-paras|jix|gen[-cold] N [REPEATS]:
//   that walk alone on a program of N blocks, for a profiler (profiledWalk);
//   with -cold, each walk after a random input value changed and committed;
//   sfc-cold N: the SFC walks of a chain of N steps, each after a change.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <morrin.h>
#include <morrin/generation/y5.h>
#include <morrin/params/para_info.h>
#include <quassel.h>
#include <sarnet.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "quassel/store.h"

namespace {

using Clock = std::chrono::steady_clock;

bool good(std::uint64_t r) { return rms_ErrorIdGet(r) == 0; }

[[noreturn]] void die(const char* what, std::uint64_t r) {
  std::fprintf(stderr, "bench: %s failed with 0x%X\n", what, rms_ErrorIdGet(r));
  std::exit(1);
}

void check(std::uint64_t r, const char* what) {
  if (!good(r)) die(what, r);
}

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(1);
  }
}

// prefix followed by the number, as the bench names its objects.
std::string numbered(const char* prefix, std::size_t number) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%zu", prefix, number);
  return text;
}

double msSince(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

// Nanoseconds per element of f, which delivers elements elements per call:
// the least of several runs, each repeating f until it took a few
// milliseconds (a walk of ten elements is far below the clock's grain).
double perElement(std::size_t elements, const std::function<void()>& f) {
  f();  // warms caches and any structure a first walk builds
  std::size_t reps = 1;
  for (;;) {
    auto a = Clock::now();
    for (std::size_t i = 0; i < reps; ++i) f();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - a).count();
    if (ns > 2e6 || reps >= (1u << 20)) break;
    reps *= 4;
  }
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    auto a = Clock::now();
    for (std::size_t i = 0; i < reps; ++i) f();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - a).count();
    best = std::min(best, ns / static_cast<double>(reps * std::max<std::size_t>(elements, 1)));
  }
  return best;
}

// Runs of each side in the walk tables: the figure of a side is the median of
// its runs, the runs of ours and SQLite's alternating.
constexpr int kRuns = 7;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The walk tables time the thread's CPU time: on a machine shared with other
// work, the time the thread waits for a core is not the walk's.
double cpuNs() {
  timespec at{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
  return static_cast<double>(at.tv_sec) * 1e9 + static_cast<double>(at.tv_nsec);
}

// What reading the clock twice costs (the median of many), taken off each
// single walk timed.
double clockCost() {
  static const double cost = [] {
    std::vector<double> v;
    for (int i = 0; i < 1001; ++i) {
      const double a = cpuNs();
      v.push_back(cpuNs() - a);
    }
    return median(v);
  }();
  return cost;
}

// Repetitions of f that take a few milliseconds (a walk of ten elements is
// far below the clock's grain).
std::size_t repsFor(const std::function<void()>& f) {
  std::size_t reps = 1;
  for (;;) {
    const double a = cpuNs();
    for (std::size_t i = 0; i < reps; ++i) f();
    if (cpuNs() - a > 2e6 || reps >= (1u << 20)) return reps;
    reps *= 4;
  }
}

// The cost per element of both sides' warm walks: each walk once before
// (caches and any structure a first walk builds), then kRuns runs of each
// side in turn, each repeating its walk; the medians.
struct Costs {
  double ours = 0, theirs = 0;
};
Costs warmCosts(std::size_t elements, const std::function<void()>& ours, const std::function<void()>& theirs) {
  ours();
  theirs();
  const std::size_t oursReps = repsFor(ours), theirReps = repsFor(theirs);
  const double per = static_cast<double>(std::max<std::size_t>(elements, 1));
  std::vector<double> o, s;
  for (int run = 0; run < kRuns; ++run) {
    for (int side = 0; side < 2; ++side) {
      const std::function<void()>& f = side ? theirs : ours;
      const std::size_t reps = side ? theirReps : oursReps;
      const double a = cpuNs();
      for (std::size_t i = 0; i < reps; ++i) f();
      (side ? s : o).push_back((cpuNs() - a) / (static_cast<double>(reps) * per));
    }
  }
  return {median(o), median(s)};
}

// The cost per element of both sides' first walks after a change: each
// repetition makes a change to what the walk reads and commits it (not
// timed), then times the walk, its read transaction's begin and end included
// (the clock's own cost taken off); kRuns runs of each side in turn, the
// medians.
Costs coldCosts(std::size_t elements, const std::function<void()>& oursChange, const std::function<void()>& ours,
                const std::function<void()>& theirChange, const std::function<void()>& theirs) {
  auto once = [](const std::function<void()>& change, const std::function<void()>& walk) {
    change();
    const double a = cpuNs();
    walk();
    return cpuNs() - a - clockCost();
  };
  // Repetitions adding up to about three milliseconds of walks, 3 to 2,000.
  auto reps = [&](const std::function<void()>& change, const std::function<void()>& walk) {
    double ns = 0;
    for (int i = 0; i < 3; ++i) ns += once(change, walk);
    return std::clamp<std::size_t>(static_cast<std::size_t>(9e6 / std::max(ns, 1.0)), 3, 2000);
  };
  const std::size_t oursReps = reps(oursChange, ours), theirReps = reps(theirChange, theirs);
  const double per = static_cast<double>(std::max<std::size_t>(elements, 1));
  std::vector<double> o, s;
  for (int run = 0; run < kRuns; ++run) {
    for (int side = 0; side < 2; ++side) {
      const std::size_t n = side ? theirReps : oursReps;
      double ns = 0;
      for (std::size_t i = 0; i < n; ++i) ns += side ? once(theirChange, theirs) : once(oursChange, ours);
      (side ? s : o).push_back(ns / (static_cast<double>(n) * per));
    }
  }
  return {median(o), median(s)};
}

// The heap in use by the process: the arena's allocated bytes and the mmap'd blocks.
std::size_t heapNow() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// ---- reading a reader to its end ---------------------------------------------------

// The codes with which a reader delivers its last item.
bool lastItem(std::uint32_t e) {
  return e == RES_LAST_ITEM || e == RES_LAST_ITEM_BLOCK || e == RES_LAST_STEP || e == RES_LAST_TRANSITION;
}

// Calls step(mode) with MODE_FIRST, then MODE_NEXT while it answers RES_OK;
// the items delivered. A refusal (not an end code) stops the bench: a walk
// that fails must not pass for a fast one.
template <typename Step>
std::size_t readAll(Step step) {
  std::size_t n = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint64_t r = step(mode);
    const std::uint32_t e = static_cast<std::uint32_t>(gl_ErrorIdGet(r));
    if (e == RES_OK || lastItem(e)) ++n;
    if (e == RES_OK) continue;
    if (gl_ErrorClassGet(r) != 0) die("a reader", r);
    return n;
  }
}

// ---- SQLite -------------------------------------------------------------------------

struct Lite {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> made;
  sqlite3_stmt *begin = nullptr, *commit = nullptr;
  ~Lite() { close(); }
  void close() {
    for (sqlite3_stmt* s : made) sqlite3_finalize(s);
    made.clear();
    if (db) require(sqlite3_close(db) == SQLITE_OK, "sqlite close");
    db = nullptr;
  }
  void open(const char* where = ":memory:") {
    require(sqlite3_open(where, &db) == SQLITE_OK, "sqlite open");
    begin = prepare("BEGIN");
    commit = prepare("COMMIT");
  }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, err);
      std::exit(1);
    }
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
      std::exit(1);
    }
    made.push_back(s);
    return s;
  }
  static void done(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) {
      std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
      std::exit(1);
    }
    sqlite3_reset(s);
  }
  // f inside a read transaction, as a walk over several statements runs.
  template <typename F>
  void read(F f) {
    done(begin);
    f();
    done(commit);
  }
  // The id in the first column of a statement's first row (0: no row); the
  // statement reset.
  static std::uint64_t firstId(sqlite3_stmt* s) {
    const std::uint64_t id = sqlite3_step(s) == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(s, 0)) : 0;
    sqlite3_reset(s);
    return id;
  }
  // Runs a statement to its end; the rows, each read column by column as a
  // caller would.
  static std::size_t rows(sqlite3_stmt* s) {
    std::size_t n = 0, sink = 0;
    int rc = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(s);
      for (int c = 0; c < columns; ++c)
        sink += sqlite3_column_type(s, c) == SQLITE_TEXT || sqlite3_column_type(s, c) == SQLITE_BLOB
                    ? static_cast<std::size_t>(sqlite3_column_bytes(s, c))
                    : static_cast<std::size_t>(sqlite3_column_int64(s, c));
      ++n;
    }
    require(rc == SQLITE_DONE, "sqlite step");
    sqlite3_reset(s);
    return n + (sink & 0);
  }
  static void bind(sqlite3_stmt* s, int at, std::uint64_t v) { sqlite3_bind_int64(s, at, static_cast<sqlite3_int64>(v)); }
  static void bind(sqlite3_stmt* s, int at, const std::string& v) {
    sqlite3_bind_text(s, at, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  template <typename... A>
  static void put(sqlite3_stmt* s, const A&... a) {
    int at = 0;
    (bind(s, ++at, a), ...);
    done(s);
  }
  template <typename... A>
  static std::size_t query(sqlite3_stmt* s, const A&... a) {
    int at = 0;
    (bind(s, ++at, a), ...);
    return rows(s);
  }
  std::uint64_t count(const char* table) {
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    sqlite3_stmt* s = nullptr;
    require(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW,
            "sqlite count");
    const std::uint64_t n = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    return n;
  }
};

// ---- the logical rows: block types, parameters and their values ------------------

// The parameters of every block type: one of each data type a tool meets.
constexpr std::int32_t kDtTime = 16;
struct ParaKind {
  const char* name;
  std::int32_t entryKind;
  std::int32_t dataType;
  const char* initial;  // the type's value, in the controller's notation
};
constexpr ParaKind kParas[] = {
    {"EN", TEK_INPUT, SRV_DT_BOOL, "FALSE"}, {"CNT", TEK_INPUT, SRV_DT_INT, "0"},
    {"TOTAL", TEK_INPUT, SRV_DT_DINT, "L#0"}, {"GAIN", TEK_INPUT, SRV_DT_REAL, "1.0"},
    {"DELAY", TEK_INPUT, kDtTime, "T#0MS"},   {"TAG", TEK_INPUT, SRV_DT_STRING, ""},
    {"OUT", TEK_OUTPUT, SRV_DT_REAL, "0.0"}};
constexpr std::size_t kParaCount = sizeof kParas / sizeof kParas[0];
constexpr std::size_t kTypes = 3;
constexpr const char* kTypeNames[kTypes] = {"PID", "LAG", "RAMP"};

// A value of the data type, drawn from random: every call a new one.
std::string valueFor(std::int32_t dataType, std::mt19937_64& random) {
  char text[64];
  switch (dataType) {
    case SRV_DT_BOOL: return random() & 1 ? "TRUE" : "FALSE";
    case SRV_DT_INT: std::snprintf(text, sizeof text, "%d", static_cast<int>(random() % 65536) - 32768); break;
    case SRV_DT_DINT: std::snprintf(text, sizeof text, "L#%lld", static_cast<long long>(random() % 4000000000ull) - 2000000000ll); break;
    case SRV_DT_REAL: std::snprintf(text, sizeof text, "%.4f", static_cast<double>(random() % 2000000) / 97.0 - 10000.0); break;
    case kDtTime: std::snprintf(text, sizeof text, "T#%lluMS", static_cast<unsigned long long>(random() % 86400000)); break;
    default: {
      std::string s;
      for (std::size_t i = 0, n = 1 + random() % 20; i < n; ++i) s += static_cast<char>('A' + random() % 26);
      return s;
    }
  }
  return text;
}

// The run's seed: a new one on each run (and in each child process).
std::uint64_t runSeed() {
  static const std::uint64_t seed =
      static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^ (std::uint64_t(::getpid()) << 32);
  return seed;
}

// The run's values.
std::mt19937_64& values() {
  static std::mt19937_64 random(runSeed());
  return random;
}

// ---- building through the exports --------------------------------------------------

// A Y5 block type of the parameters above, made from a type-interface list as
// a code generator's import makes it.
TvObjectId makeType(TvObjectId cpu, std::size_t which) {
  std::vector<TypeInterfaceEntry> e(1 + kParaCount);
  for (TypeInterfaceEntry& x : e) std::memset(static_cast<void*>(&x), 0, sizeof x);
  auto set = [&](std::size_t i, std::int32_t kind, const char* name, std::int32_t dataType) {
    e[i].kind = kind;
    std::strncpy(e[i].name, name, 24);
    e[i].dataType = dataType;
    if (i) e[i - 1].next = &e[i];
  };
  set(0, TEK_HEADER, kTypeNames[which], 1);
  e[0].u.header.resKind = 1;
  e[0].u.header.resNumber = static_cast<std::uint16_t>(12 + which);
  e[0].u.header.typeMc = 1;
  e[0].u.header.flag465 = 1;
  for (std::size_t i = 1; i <= kParaCount; ++i) {
    const ParaKind& k = kParas[i - 1];
    set(i, k.entryKind, k.name, k.dataType);
    if (k.dataType == SRV_DT_STRING) {
      e[i].u.para.value[0] = 32;  // STRING[32]
    } else {
      std::strcpy(e[i].u.para.value, k.initial);
    }
    e[i].u.para.flag176 = 1;
    e[i].u.para.address = static_cast<std::uint16_t>(4 * i);
  }
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  std::strcpy(family.name, "CONTROL");
  TvObjectId type = 0;
  check(typ_Y5BlockTypeCreate(cpu, family, e.data(), &type, TV_OWN_TRANSACTION), "typ_Y5BlockTypeCreate");
  return type;
}

TvObjectId makeCpu(const std::string& name, TvObjectId* project) {
  check(gl_ProjectCreate(0, name.c_str(), 0, TV_OWN_TRANSACTION), "gl_ProjectCreate");
  check(gl_ProjectIdGet(name.c_str(), *project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  check(gl_CpuCreate(*project, 0, (std::string("AS_") + name).c_str(), &info, &cpu, TV_OWN_TRANSACTION), "gl_CpuCreate");
  return cpu;
}

TvObjectId makeChart(TvObjectId cpu, const std::string& name, std::int32_t kind) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::snprintf(in.name, sizeof in.name, "%s", name.c_str());
  in.kind = kind;
  TvObjectId chart = 0;
  check(gl_ChartCreate(cpu, 0, &in, &chart, TV_OWN_TRANSACTION), "gl_ChartCreate");
  return chart;
}

// A block with every parameter set to a value of its own.
TvObjectId makeBlock(TvObjectId chart, TvObjectId type, const std::string& name, std::size_t k, TvTransaction t) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::memcpy(in.name, name.data(), std::min<std::size_t>(name.size(), 16));
  in.posX = static_cast<std::uint16_t>(1 + 8 * (k % 10));
  in.posY = static_cast<std::uint16_t>(1 + 8 * (k / 10));
  JixBlockCreateResult out;
  check(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &out, t), "jix_BlockCreate");
  for (const ParaKind& p : kParas) {
    if (p.entryKind != TEK_INPUT) continue;
    TvObjectId para = 0;
    check(srv_ParaIdGet(t, p.name, out.block, 0, &para), "srv_ParaIdGet");
    char value[257] = {};
    std::snprintf(value, sizeof value, "%s", valueFor(p.dataType, values()).c_str());
    check(gl_ParaValueSet2(para, value, t), "gl_ParaValueSet2");
  }
  return out.block;
}

// Appends a block to the end of a task as the editor's default placement does.
void append(TvObjectId block, TvObjectId task, TvTransaction t) {
  BlockGroupPosControl control{};
  control.operation = 1;
  control.positionGiven = 1;
  TvObjectId at = task, group = 0, position = 0;
  BlockGroupPosOut out{};
  check(jix_BlockGroupPos(block, &control, &at, &group, &position, &out, t), "jix_BlockGroupPos");
}

std::uint16_t readTx() {
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
  return t;
}

// ---- the table -------------------------------------------------------------------

// The one printer of the table's rows: what, n, ours, SQLite's, and the ratio
// SQLite / ours.
void row(const char* what, std::size_t n, double ours, double theirs, const char* note = "") {
  std::printf("%-56s %8zu %12.1f %12.1f %9.3g%s%s\n", what, n, ours, theirs, theirs / ours, *note ? "   " : "", note);
  std::fflush(stdout);
}

void header(const char* title, const char* unit) {
  std::printf("\n%s\n%-56s %8s %12s %12s %9s\n", title, "what", "n", (std::string("ours ") + unit).c_str(),
              (std::string("sqlite ") + unit).c_str(), "ratio");
}

struct Series {
  std::string what;
  std::vector<std::size_t> sizes;
  std::vector<double> ours, theirs;
  const char* note = "";
  void add(std::size_t n, double o, double t) {
    sizes.push_back(n);
    ours.push_back(o);
    theirs.push_back(t);
    row(what.c_str(), n, o, t, note);
  }
  void growth() const {
    if (ours.size() < 2) return;
    std::printf("%-56s growth %zu/%zu: ours %.2fx, sqlite %.2fx\n", what.c_str(), sizes.back(), sizes.front(),
                ours.back() / ours.front(), theirs.back() / theirs.front());
  }
};

// ---- a program of n blocks --------------------------------------------------------

constexpr std::size_t kBlocksPerChart = 100;

// What our block walk delivers of a type, kept by SQLite's side as ours keeps it.
struct TypeRow {
  std::string name;
  std::int64_t flag446 = 0, flag448 = 0, kind442 = 0, resKind = 0, resNumber = 0;
};

struct Program {
  std::size_t n = 0;
  TvObjectId project = 0, cpu = 0, program = 0, task = 0;
  std::array<TvObjectId, kTypes> types{};
  std::vector<TvObjectId> charts, blocks, dbs;
  std::size_t paras = 0, elems = 0, resources = 0, varTypes = 0;
  std::vector<std::pair<TvObjectId, std::int32_t>> inputs;  // every block's inputs, each with its data type
  Lite lite;
  sqlite3_stmt *entriesOfTask = nullptr, *entriesOfChart = nullptr, *typeById = nullptr, *blocksOfChart = nullptr;
  sqlite3_stmt *elemsOfDb = nullptr, *runSeqOfTask = nullptr, *dbsOfProgram = nullptr, *parasOfBlock = nullptr;
  sqlite3_stmt *varsOfBlock = nullptr, *blocksOfType = nullptr, *resourcesOfCpu = nullptr;
  sqlite3_stmt *typeOfBlock = nullptr, *varTypesOfType = nullptr, *tasksOfCpu = nullptr, *chartPathOf = nullptr;
  sqlite3_stmt *blocksOfTypeRead = nullptr, *cpuNameOf = nullptr;
  std::string keptCpuName;
  // The CPU's name, kept once read (a block's path begins with it).
  const std::string& cpuName() {
    if (keptCpuName.empty()) {
      Lite::bind(cpuNameOf, 1, cpu);
      require(sqlite3_step(cpuNameOf) == SQLITE_ROW, "the CPU's name");
      keptCpuName = reinterpret_cast<const char*>(sqlite3_column_text(cpuNameOf, 0));
      sqlite3_reset(cpuNameOf);
    }
    return keptCpuName;
  }
  std::unordered_map<std::uint64_t, TypeRow> typeCache;

  // The type row of a block, through the kept map (read on first use).
  const TypeRow& type(std::uint64_t id) {
    auto at = typeCache.find(id);
    if (at != typeCache.end()) return at->second;
    TypeRow r;
    Lite::bind(typeById, 1, id);
    require(sqlite3_step(typeById) == SQLITE_ROW, "type row");
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(typeById, 0));
    r.flag446 = sqlite3_column_int64(typeById, 1);
    r.flag448 = sqlite3_column_int64(typeById, 2);
    r.kind442 = sqlite3_column_int64(typeById, 3);
    r.resKind = sqlite3_column_int64(typeById, 4);
    r.resNumber = sqlite3_column_int64(typeById, 5);
    sqlite3_reset(typeById);
    return typeCache.emplace(id, std::move(r)).first->second;
  }
};

// SQLite's block calls of a chart: the entries with the block's name and
// type, the type's row from the kept map.
std::size_t liteBlockCalls(Program& p, TvObjectId chart) {
  std::size_t n = 0, sink = 0;
  Lite::bind(p.entriesOfChart, 1, p.task);
  Lite::bind(p.entriesOfChart, 2, chart);
  while (sqlite3_step(p.entriesOfChart) == SQLITE_ROW) {
    const TypeRow& type = p.type(static_cast<std::uint64_t>(sqlite3_column_int64(p.entriesOfChart, 2)));
    sink += static_cast<std::size_t>(sqlite3_column_int64(p.entriesOfChart, 0)) +
            static_cast<std::size_t>(sqlite3_column_bytes(p.entriesOfChart, 1)) + type.name.size() +
            static_cast<std::size_t>(type.resNumber);
    ++n;
  }
  sqlite3_reset(p.entriesOfChart);
  return n + (sink & 0);
}

// A text column into a record's field, cut and terminated as our records are.
template <std::size_t N>
void columnInto(char (&field)[N], sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  std::snprintf(field, N, "%s", text ? reinterpret_cast<const char*>(text) : "");
}

// What the iea parameter walk delivers of a parameter, as both sides fill it:
// its id, data type, name, path, value as shown, direction, comment and the
// global variable it is connected to (0: none).
struct ParaFacts {
  TvObjectId id = 0;
  std::int32_t dataType = 0, direction = 0, globalVarConnected = 0;
  TvObjectId globalVar = 0;
  char name[25] = {}, path[257] = {}, value[257] = {}, comment[81] = {};
};

// text appended to a field at *at, cut to the field and kept terminated.
template <std::size_t N>
void appendInto(char (&field)[N], std::size_t* at, const char* text) {
  const std::size_t n = std::min(std::strlen(text), N - 1 - std::min(*at, N - 1));
  std::memcpy(field + *at, text, n);
  *at += n;
  field[*at] = '\0';
}

bool sameFacts(const ParaFacts& a, const ParaFacts& b) {
  return a.id == b.id && a.dataType == b.dataType && a.direction == b.direction &&
         a.globalVarConnected == b.globalVarConnected && a.globalVar == b.globalVar && !std::strcmp(a.name, b.name) &&
         !std::strcmp(a.path, b.path) && !std::strcmp(a.value, b.value) && !std::strcmp(a.comment, b.comment);
}

// SQLite's iea walk down to the parameters: per chart its path (the names of
// the project, the CPU and the chart, joined once per chart as our reader
// keeps it), its blocks, and per block its parameters with the global
// variable each is connected to (a left join on the connection table); each
// parameter's path is the chart's, the block's name and its own. Each
// parameter is filled into a record and handed to deliver.
template <typename Deliver>
void liteIeaParas(Program& p, Deliver deliver) {
  ParaFacts f;
  char chartPath[257];
  for (TvObjectId chart : p.charts) {
    Lite::bind(p.chartPathOf, 1, chart);
    require(sqlite3_step(p.chartPathOf) == SQLITE_ROW, "a chart's path");
    std::size_t at = 0;
    for (int column = 0; column < 3; ++column) {
      appendInto(chartPath, &at, reinterpret_cast<const char*>(sqlite3_column_text(p.chartPathOf, column)));
      appendInto(chartPath, &at, "\\");
    }
    sqlite3_reset(p.chartPathOf);
    sqlite3_stmt* b = p.blocksOfChart;
    Lite::bind(b, 1, chart);
    while (sqlite3_step(b) == SQLITE_ROW) {
      sqlite3_stmt* s = p.parasOfBlock;
      Lite::bind(s, 1, static_cast<std::uint64_t>(sqlite3_column_int64(b, 0)));
      const unsigned char* blockName = sqlite3_column_text(b, 1);
      while (sqlite3_step(s) == SQLITE_ROW) {
        f.id = static_cast<TvObjectId>(sqlite3_column_int64(s, 0));
        columnInto(f.name, s, 1);
        f.dataType = sqlite3_column_int(s, 2);
        columnInto(f.value, s, 3);
        f.direction = sqlite3_column_int(s, 4);
        columnInto(f.comment, s, 5);
        f.globalVarConnected = sqlite3_column_type(s, 6) != SQLITE_NULL;
        f.globalVar = static_cast<TvObjectId>(sqlite3_column_int64(s, 6));
        std::size_t at = 0;
        appendInto(f.path, &at, chartPath);
        appendInto(f.path, &at, reinterpret_cast<const char*>(blockName));
        appendInto(f.path, &at, ".");
        appendInto(f.path, &at, f.name);
        deliver(f);
      }
      sqlite3_reset(s);
    }
    sqlite3_reset(b);
  }
}

// SQLite's resource walk: the records the CPU's program uses, derived by two
// joins from the rows that hold them (blocks, types, DBs, EN/ENO parameters
// and their DB elements; the tasks that run something), each record built as
// ours is and handed to deliver.
template <typename Deliver>
void liteResources(Program& p, Deliver deliver) {
  sqlite3_stmt* s = p.resourcesOfCpu;
  Lite::bind(s, 1, p.cpu);
  OutResource block, para;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::memset(&block, 0, sizeof block);
    block.recordKind = RRK_BLOCK;
    block.objectId = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    columnInto(block.body.block.name, s, 3);
    std::snprintf(block.body.block.path, sizeof block.body.block.path, "%s\\%s", sqlite3_column_text(s, 1),
                  sqlite3_column_text(s, 2));
    columnInto(block.body.block.typeName, s, 4);
    block.address.resourceKind = 4;
    block.address.number = static_cast<std::uint16_t>(sqlite3_column_int(s, 5));
    deliver(block);
    std::memset(&para, 0, sizeof para);
    para.recordKind = RRK_PARA;
    para.objectId = block.objectId;
    columnInto(para.body.para.name, s, 6);
    para.body.para.ownerIsBlock = 1;
    columnInto(para.body.para.ownerName, s, 3);
    columnInto(para.body.para.ownerTypeName, s, 4);
    std::memcpy(para.body.para.path, block.body.block.path, sizeof para.body.para.path);
    para.address.resourceKind = 3;
    para.address.number = block.address.number;
    para.address.byteOffset = static_cast<std::uint16_t>(sqlite3_column_int(s, 7));
    para.address.bitNumber = static_cast<std::uint8_t>(sqlite3_column_int(s, 8));
    para.address.typeCode = sqlite3_column_int(s, 9);
    deliver(para);
  }
  sqlite3_reset(s);
  s = p.tasksOfCpu;
  Lite::bind(s, 1, p.cpu);
  OutResource task;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::memset(&task, 0, sizeof task);
    task.recordKind = RRK_TASK;
    task.objectId = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    columnInto(task.body.runObject.name, s, 1);
    task.address.resourceKind = 0;
    task.address.number = static_cast<std::uint16_t>(sqlite3_column_int(s, 2));
    deliver(task);
    task.address.resourceKind = 1;
    task.address.number = static_cast<std::uint16_t>(sqlite3_column_int(s, 3));
    deliver(task);
    task.address.resourceKind = 3;
    task.address.number = static_cast<std::uint16_t>(sqlite3_column_int(s, 4));
    task.address.byteOffset = static_cast<std::uint16_t>(sqlite3_column_int(s, 5));
    task.address.typeCode = sqlite3_column_int(s, 6);
    task.address.bitNumber = static_cast<std::uint8_t>(sqlite3_column_int(s, 7));
    deliver(task);
  }
  sqlite3_reset(s);
}

std::unique_ptr<Program> makeProgram(std::size_t n) {
  auto p = std::make_unique<Program>();
  p->n = n;
  p->cpu = makeCpu(std::string("WHOLE_") + std::to_string(n), &p->project);
  check(gl_AsTaskIdGet(p->cpu, "CYCLE", &p->task, TV_OWN_TRANSACTION), "gl_AsTaskIdGet");
  for (std::size_t k = 0; k < kTypes; ++k) p->types[k] = makeType(p->cpu, k);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = i % kBlocksPerChart;
    if (k == 0) p->charts.push_back(makeChart(p->cpu, std::string("C") + std::to_string(i / kBlocksPerChart), 1));
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    p->blocks.push_back(makeBlock(p->charts.back(), p->types[i % kTypes], numbered("B", k), k, t));
    append(p->blocks.back(), p->task, t);
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
  }
  // A DB per block with an element per parameter, as the mapping of a
  // generation run lays them out (no export makes DBs: the server's calls).
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
  check(srv_ReplicationIdGet(t, p->cpu, &p->program), "srv_ReplicationIdGet");
  for (std::size_t i = 0; i < n; ++i) {
    TvObjectId db = 0;
    check(srv_Y5DbCreate(t, p->program, static_cast<std::uint16_t>(100 + i), 0, p->blocks[i], &db), "srv_Y5DbCreate");
    p->dbs.push_back(db);
    for (std::uint16_t k = 0; k < kParaCount; ++k) {
      TvObjectId para = 0, element = 0;
      check(srv_ParaIdGet(t, kParas[k].name, p->blocks[i], 0, &para), "srv_ParaIdGet");
      check(srv_Y5DbElementCreate(t, db, para, static_cast<std::uint16_t>(4 * k), &element), "srv_Y5DbElementCreate");
    }
  }
  check(tms_TransactionCommit(t), "commit");

  // The same rows in SQLite, each as our readers deliver it. Every index
  // holds every column its query reads (a covering index).
  Lite& l = p->lite;
  l.open();
  l.exec("CREATE TABLE type(id INTEGER PRIMARY KEY, name TEXT, flag446 INTEGER, flag448 INTEGER, kind442 INTEGER, "
         "reskind INTEGER, resnumber INTEGER)");
  l.exec("CREATE TABLE block(id INTEGER PRIMARY KEY, chart INTEGER, pos INTEGER, name TEXT, type INTEGER, x INTEGER, "
         "y INTEGER, comment TEXT)");
  l.exec("CREATE INDEX block_chart ON block(chart, pos, id, name, type, x, y, comment)");
  l.exec("CREATE INDEX block_type ON block(type, id)");
  l.exec("CREATE TABLE entry(id INTEGER PRIMARY KEY, task INTEGER, chart INTEGER, position INTEGER, name TEXT, "
         "type INTEGER)");
  l.exec("CREATE INDEX entry_task ON entry(task, position, id, chart, name)");
  l.exec("CREATE INDEX entry_chart ON entry(task, chart, position, id, name, type)");
  l.exec("CREATE TABLE para(id INTEGER PRIMARY KEY, block INTEGER, pos INTEGER, name TEXT, datatype INTEGER, "
         "value TEXT, direction INTEGER, comment TEXT)");
  l.exec("CREATE INDEX para_block ON para(block, pos, id, name, datatype, value, direction, comment)");
  l.exec("CREATE TABLE elem(id INTEGER PRIMARY KEY, db INTEGER, pos INTEGER, bit INTEGER, datatype INTEGER, "
         "size INTEGER, para INTEGER, root INTEGER, name TEXT, value TEXT, passedon INTEGER, state INTEGER, "
         "fbehaviour INTEGER)");
  l.exec("CREATE INDEX elem_db ON elem(db, pos, id, bit, datatype, size, para, root, name, value, passedon, state, "
         "fbehaviour)");
  l.exec("CREATE TABLE db(id INTEGER PRIMARY KEY, program INTEGER, number INTEGER, kind INTEGER, block INTEGER, "
         "name TEXT)");
  l.exec("CREATE INDEX db_program ON db(program, number, id, kind, block, name)");
  // What the resource records are derived from, beside the blocks, types,
  // parameters, DBs and DB elements above: the CPU and its charts (a block's
  // path is the CPU's name and its chart's), and each task with the
  // resources it is assigned (organisation block, function, start flag).
  l.exec("CREATE TABLE project(id INTEGER PRIMARY KEY, name TEXT)");
  l.exec("CREATE TABLE cpu(id INTEGER PRIMARY KEY, project INTEGER, name TEXT)");
  l.exec("CREATE TABLE chart(id INTEGER PRIMARY KEY, cpu INTEGER, name TEXT)");
  l.exec("CREATE INDEX chart_cpu ON chart(cpu, name, id)");
  l.exec("CREATE TABLE task(id INTEGER PRIMARY KEY, cpu INTEGER, pos INTEGER, name TEXT, ob INTEGER, fc INTEGER, "
         "flagdb INTEGER, flagbyte INTEGER, flagtype INTEGER, flagbit INTEGER)");
  l.exec("CREATE INDEX task_cpu ON task(cpu, pos, id, name, ob, fc, flagdb, flagbyte, flagtype, flagbit)");
  l.exec("CREATE INDEX db_block ON db(block, id, number)");
  l.exec("CREATE INDEX elem_para ON elem(para, db, pos, bit, datatype)");
  // A block type's variable types as the IEC reader delivers them.
  l.exec("CREATE TABLE vartype(id INTEGER PRIMARY KEY, type INTEGER, pos INTEGER, kind INTEGER)");
  l.exec("CREATE INDEX vartype_type ON vartype(type, pos, id, kind)");
  // A parameter's connection to a global variable (the sink parameter, the
  // variable feeding it), as the iea reader reports it.
  l.exec("CREATE TABLE conn(id INTEGER PRIMARY KEY, sink INTEGER, source INTEGER)");
  l.exec("CREATE INDEX conn_sink ON conn(sink, source)");
  sqlite3_stmt* typeRow = l.prepare("INSERT INTO type VALUES(?,?,?,?,?,?,?)");
  sqlite3_stmt* varType = l.prepare("INSERT INTO vartype VALUES(?,?,?,?)");
  sqlite3_stmt* block = l.prepare("INSERT INTO block VALUES(?,?,?,?,?,?,?,?)");
  sqlite3_stmt* entry = l.prepare("INSERT INTO entry VALUES(?,?,?,?,?,?)");
  sqlite3_stmt* para = l.prepare("INSERT INTO para VALUES(?,?,?,?,?,?,?,?)");
  sqlite3_stmt* elem = l.prepare("INSERT INTO elem VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  sqlite3_stmt* dbRow = l.prepare("INSERT INTO db VALUES(?,?,?,?,?,?)");
  sqlite3_stmt* projectRow = l.prepare("INSERT INTO project VALUES(?,?)");
  sqlite3_stmt* cpuRow = l.prepare("INSERT INTO cpu VALUES(?,?,?)");
  sqlite3_stmt* chartRow = l.prepare("INSERT INTO chart VALUES(?,?,?)");
  sqlite3_stmt* taskRow = l.prepare("INSERT INTO task VALUES(?,?,?,?,?,?,?,?,?,?)");
  sqlite3_stmt* connRow = l.prepare("INSERT INTO conn(sink, source) VALUES(?,?)");
  l.exec("BEGIN");
  std::uint16_t rt = readTx();
  std::vector<bool> typeSeen(kTypes);
  for (std::size_t c = 0; c < p->charts.size(); ++c) {
    OutY5JixBlock out{};
    std::size_t k = 0;
    readAll([&](std::int32_t mode) {
      const std::uint64_t r = gen_Y5JixBlocksGetV6_0(mode, p->charts[c], p->task, &out, rt);
      if (rms_ErrorIdGet(r) != RES_OK && !lastItem(rms_ErrorIdGet(r))) return r;
      const std::size_t i = c * kBlocksPerChart + k++;
      require(out.blockId == p->blocks[i], "the block walk delivers the blocks in order");
      const std::size_t ti = i % kTypes;
      if (!typeSeen[ti]) {
        typeSeen[ti] = true;
        Lite::put(typeRow, p->types[ti], std::string(out.typeName), std::uint64_t(out.typeFlag446),
                  std::uint64_t(out.typeFlag448), std::uint64_t(out.typeKind442), std::uint64_t(out.resourceKind),
                  std::uint64_t{out.resourceNumber});
      }
      Lite::put(block, p->blocks[i], p->charts[c], std::uint64_t{k - 1}, std::string(out.blockName), p->types[ti],
                std::uint64_t{1 + 8 * ((k - 1) % 10)}, std::uint64_t{1 + 8 * ((k - 1) / 10)}, std::string("controller"));
      Lite::put(entry, p->blocks[i], p->task, p->charts[c], std::uint64_t{i}, std::string(out.blockName), p->types[ti]);
      return r;
    });
  }
  for (TvObjectId type : p->types) {
    std::size_t pos = 0;
    TvObjectId id = 0;
    std::int32_t kind = 0;
    p->varTypes += readAll([&](std::int32_t mode) {
      const std::uint64_t r = iec_VarTypesGet(mode, ISEL_ALL, type, &id, &kind, rt);
      const std::uint32_t e = rms_ErrorIdGet(r);
      if (e == RES_OK || lastItem(e)) Lite::put(varType, id, type, std::uint64_t{pos++}, std::uint64_t(kind));
      return r;
    });
  }
  require(p->varTypes == kTypes * kParaCount, "iec_VarTypesGet delivers every parameter type");
  // The iea reader's facts of every parameter, in the order of its walk
  // (blocks in chart order), for the check against SQLite's below.
  std::vector<ParaFacts> paraFacts;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t pos = 0;
    OutIeaPara out;
    TvObjectId id = 0;
    p->paras += readAll([&](std::int32_t mode) {
      const std::uint64_t r = iea_ParasGet(mode, p->blocks[i], 1, &id, &out, rt);
      if (rms_ErrorIdGet(r) == RES_OK) {
        Lite::put(para, id, p->blocks[i], std::uint64_t{pos++}, std::string(out.name), std::uint64_t(out.dataType),
                  std::string(out.value), std::uint64_t(out.direction), std::string(out.comment));
        ParaFacts f;
        f.id = id;
        f.dataType = out.dataType;
        f.direction = out.direction;
        f.globalVarConnected = out.globalVarConnected;
        f.globalVar = out.globalVar;
        std::size_t nameAt = 0;
        appendInto(f.name, &nameAt, out.name);
        std::size_t pathAt = 0;
        appendInto(f.path, &pathAt, out.path);
        std::size_t valueAt = 0;
        appendInto(f.value, &valueAt, out.value);
        std::size_t commentAt = 0;
        appendInto(f.comment, &commentAt, out.comment);
        if (f.globalVarConnected) Lite::put(connRow, id, f.globalVar);
        for (const ParaKind& k : kParas)
          if (k.entryKind == TEK_INPUT && std::strcmp(k.name, out.name) == 0) p->inputs.emplace_back(id, k.dataType);
        paraFacts.push_back(f);
      }
      return r;
    });
    Lite::put(dbRow, p->dbs[i], p->program, std::uint64_t{100 + i}, std::uint64_t{0}, p->blocks[i],
              std::string("DB") + std::to_string(100 + i));
    OutY5DbElem e;
    p->elems += readAll([&](std::int32_t mode) {
      const std::uint64_t r = gen_Y5DbElemsGet(mode, p->dbs[i], &e, 0, rt);
      const std::uint32_t code = rms_ErrorIdGet(r);
      if (code == RES_OK || lastItem(code))
        Lite::put(elem, e.elementId, p->dbs[i], std::uint64_t{e.offset}, std::uint64_t{e.bit},
                  std::uint64_t(e.dataType), std::uint64_t{e.size}, e.configObjectId, e.rootParaId, std::string(e.name),
                  std::string(e.value), std::uint64_t(e.passedOnConnected), std::uint64_t(e.state),
                  std::uint64_t(e.fBehaviour));
      return r;
    });
  }
  require(p->paras == kParaCount * n, "iea_ParasGet delivers every parameter");
  require(p->elems == kParaCount * n, "gen_Y5DbElemsGet delivers an element per parameter");
  // The CPU and its charts by name; the task's assigned resources (no reader
  // of ours delivers them alone: taken from the task's records of the walk).
  {
    OutCpu cpuOut;
    TvObjectId cpuId = 0;
    check(gld_CpuIdGet2(p->cpu, &cpuId, &cpuOut, rt), "gld_CpuIdGet2");
    Lite::put(projectRow, p->project, std::string("WHOLE_") + std::to_string(n));
    Lite::put(cpuRow, p->cpu, p->project, std::string(cpuOut.name));
    for (std::size_t c = 0; c < p->charts.size(); ++c)
      Lite::put(chartRow, p->charts[c], p->cpu, std::string("C") + std::to_string(c));
  }
  static std::vector<OutResource>* s_records = nullptr;
  std::vector<OutResource> records;
  s_records = &records;
  check(lst_ObjectsWithY5ResourcesTravers(
            p->cpu, [](OutResource* r) { s_records->push_back(*r); return 0; }, rt),
        "lst_ObjectsWithY5ResourcesTravers");
  s_records = nullptr;
  p->resources = records.size();
  std::vector<const OutResource*> task;
  for (const OutResource& r : records)
    if (r.recordKind == RRK_TASK && r.objectId == p->task) task.push_back(&r);
  require(task.size() == 3 && task[0]->address.resourceKind == 0 && task[1]->address.resourceKind == 1 &&
              task[2]->address.resourceKind == 3,
          "the walk reports the task's three resources");
  Lite::put(taskRow, p->task, p->cpu, std::uint64_t{0}, std::string(task[0]->body.runObject.name),
            std::uint64_t{task[0]->address.number}, std::uint64_t{task[1]->address.number},
            std::uint64_t{task[2]->address.number}, std::uint64_t{task[2]->address.byteOffset},
            std::uint64_t(task[2]->address.typeCode), std::uint64_t{task[2]->address.bitNumber});
  tms_TransactionAbort(rt);
  l.exec("COMMIT");
  require(l.count("block") == n && l.count("para") == p->paras && l.count("elem") == p->elems,
          "SQLite holds the same rows");

  p->typeById = l.prepare("SELECT name, flag446, flag448, kind442, reskind, resnumber FROM type WHERE id = ?");
  p->entriesOfTask = l.prepare("SELECT id, chart FROM entry WHERE task = ? ORDER BY position");
  p->entriesOfChart = l.prepare("SELECT id, name, type FROM entry WHERE task = ? AND chart = ? ORDER BY position");
  p->runSeqOfTask = l.prepare("SELECT id, chart, name FROM entry WHERE task = ? ORDER BY position");
  p->dbsOfProgram = l.prepare("SELECT id, number, kind, block, name FROM db WHERE program = ? ORDER BY number");
  p->blocksOfChart = l.prepare("SELECT id, name, type, x, y, comment FROM block WHERE chart = ? ORDER BY pos");
  p->blocksOfType = l.prepare("SELECT id FROM block WHERE type = ? ORDER BY id");
  p->parasOfBlock = l.prepare(
      "SELECT p.id, p.name, p.datatype, p.value, p.direction, p.comment, c.source FROM para p "
      "LEFT JOIN conn c ON c.sink = p.id WHERE p.block = ? ORDER BY p.pos");
  p->chartPathOf = l.prepare(
      "SELECT project.name, cpu.name, chart.name FROM chart JOIN cpu ON cpu.id = chart.cpu "
      "JOIN project ON project.id = cpu.project WHERE chart.id = ?");
  p->typeOfBlock = l.prepare("SELECT type FROM block WHERE id = ?");
  l.exec("CREATE INDEX block_type_read ON block(type, id, name, comment, chart)");
  p->blocksOfTypeRead = l.prepare(
      "SELECT b.id, b.name, b.comment, b.chart, c.name FROM block b JOIN chart c ON c.id = b.chart "
      "WHERE b.type = ? ORDER BY b.id");
  p->cpuNameOf = l.prepare("SELECT name FROM cpu WHERE id = ?");
  p->varTypesOfType = l.prepare("SELECT id, kind FROM vartype WHERE type = ? ORDER BY pos");
  p->varsOfBlock = l.prepare("SELECT id, direction FROM para WHERE block = ? ORDER BY pos");
  p->elemsOfDb = l.prepare(
      "SELECT id, pos, bit, datatype, size, para, root, name, value, passedon, state, fbehaviour FROM elem "
      "WHERE db = ? ORDER BY pos");
  // Each block of the CPU's charts with its type, its DB and its EN and ENO
  // parameters with their DB elements: a block record and a parameter record
  // per row.
  p->resourcesOfCpu = l.prepare(
      "SELECT c.id, cpu.name, c.name, b.name, t.name, d.number, p.name, e.pos, e.bit, e.datatype "
      "FROM cpu JOIN chart c ON c.cpu = cpu.id JOIN block b ON b.chart = c.id JOIN type t ON t.id = b.type "
      "JOIN db d ON d.block = b.id JOIN para p ON p.block = b.id AND p.name IN ('EN', 'ENO') "
      "JOIN elem e ON e.para = p.id AND e.db = d.id WHERE cpu.id = ? "
      "ORDER BY c.name, c.id, b.pos, b.id, p.pos, p.id");
  p->tasksOfCpu = l.prepare(
      "SELECT id, name, ob, fc, flagdb, flagbyte, flagtype, flagbit FROM task WHERE cpu = ? "
      "AND EXISTS (SELECT 1 FROM entry WHERE entry.task = task.id) ORDER BY pos");
  {
    std::size_t i = 0;
    liteIeaParas(*p, [&](const ParaFacts& f) {
      require(i < paraFacts.size(), "SQLite delivers as many parameters as the iea walk");
      if (!sameFacts(f, paraFacts[i]))
        std::fprintf(stderr, "bench: parameter %llu: sqlite %s|%s|%d|%d, ours %s|%s|%d|%d\n",
                     static_cast<unsigned long long>(f.id), f.path, f.value, f.globalVarConnected, f.direction,
                     paraFacts[i].path, paraFacts[i].value, paraFacts[i].globalVarConnected, paraFacts[i].direction);
      require(sameFacts(f, paraFacts[i]), "SQLite delivers the parameters the iea walk delivers");
      ++i;
    });
    require(i == paraFacts.size(), "SQLite delivers every parameter the iea walk delivers");
  }
  std::vector<OutResource> derived;
  liteResources(*p, [&](const OutResource& r) { derived.push_back(r); });
  require(derived.size() == records.size(), "SQLite derives as many resource records as the walk reports");
  for (std::size_t i = 0; i < derived.size(); ++i)
    require(std::memcmp(&derived[i], &records[i], sizeof(OutResource)) == 0,
            "SQLite derives the records the walk reports, byte for byte");
  return p;
}

// ---- our walks ----------------------------------------------------------------------

std::size_t walkTaskElements(const Program& p, TvTransaction t) {
  TvObjectId object = 0;
  std::int32_t kind = 0;
  return readAll([&](std::int32_t mode) { return lst_TaskElementsGet(mode, p.task, &object, &kind, t); });
}

std::size_t walkJixBlocks(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  OutY5JixBlock out{};
  for (TvObjectId chart : p.charts)
    n += readAll([&](std::int32_t mode) { return gen_Y5JixBlocksGetV6_0(mode, chart, p.task, &out, t); });
  return n;
}

std::size_t walkDbElems(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  OutY5DbElem e;
  for (TvObjectId db : p.dbs) n += readAll([&](std::int32_t mode) { return gen_Y5DbElemsGet(mode, db, &e, 0, t); });
  return n;
}

std::size_t walkIea(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  OutIeaJixObject out;
  TvObjectId object = 0;
  for (TvObjectId chart : p.charts)
    n += readAll([&](std::int32_t mode) { return iea_JixObjectsGet(mode, chart, 0xFFFF, &object, &out, t); });
  return n;
}

// The iea view down to the parameters: the blocks of every chart, the
// parameters of every block.
std::size_t walkIeaParas(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  OutIeaJixObject block;
  OutIeaPara para;
  TvObjectId object = 0, id = 0;
  std::vector<TvObjectId> blocks;
  for (TvObjectId chart : p.charts) {
    blocks.clear();
    readAll([&](std::int32_t mode) {
      const std::uint64_t r = iea_JixObjectsGet(mode, chart, 0xFFFF, &object, &block, t);
      const std::uint32_t e = rms_ErrorIdGet(r);
      if (e == RES_OK || lastItem(e)) blocks.push_back(object);
      return r;
    });
    for (TvObjectId b : blocks) n += readAll([&](std::int32_t mode) { return iea_ParasGet(mode, b, 1, &id, &para, t); });
  }
  return n;
}

// The IEC view of the program: its tasks with their elements, its charts
// with their blocks; with vars, each block's variables too.
std::size_t walkIec(const Program& p, TvTransaction t, bool vars) {
  std::size_t n = 0;
  std::vector<TvObjectId> tasks, charts, blocks;
  TvObjectId id = 0;
  std::int32_t kind = 0;
  auto collect = [&](std::vector<TvObjectId>& into, auto step) {
    readAll([&](std::int32_t mode) {
      const std::uint64_t r = step(mode);
      const std::uint32_t e = rms_ErrorIdGet(r);
      if (e == RES_OK || lastItem(e)) into.push_back(id);
      return r;
    });
  };
  collect(tasks, [&](std::int32_t mode) { return iec_TasksGet(mode, p.cpu, &id, t); });
  if (!vars)
    for (TvObjectId task : tasks)
      n += readAll([&](std::int32_t mode) { return iec_TaskElementsGet(mode, ISEL_ALL, task, &id, &kind, t); });
  collect(charts, [&](std::int32_t mode) { return iec_ChartsGet(mode, ISEL_ALL, p.cpu, &id, &kind, t); });
  for (TvObjectId chart : charts) {
    alignas(8) std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
    blocks.clear();
    collect(blocks, [&](std::int32_t mode) { return iec_JixBlocksGet(mode, ISEL_ALL, chart, state, &id, &kind, t); });
    if (!vars) n += blocks.size();
    else
      for (TvObjectId b : blocks)
        n += readAll([&](std::int32_t mode) { return iec_VarsGet(mode, ISEL_ALL, b, &id, &kind, t); });
  }
  return n;
}

// The interface of each block's type: the type, then its variable types.
std::size_t walkVarTypes(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  TvObjectId type = 0, varType = 0;
  std::int32_t kind = 0;
  for (TvObjectId block : p.blocks) {
    check(iec_BlockTypeGet(block, &type, t), "iec_BlockTypeGet");
    n += readAll([&](std::int32_t mode) { return iec_VarTypesGet(mode, ISEL_ALL, type, &varType, &kind, t); });
  }
  return n;
}

std::size_t walkBlocksOfTypes(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  TvObjectId block = 0;
  for (TvObjectId type : p.types) n += readAll([&](std::int32_t mode) { return iec_BlocksGet(mode, type, &block, t); });
  return n;
}

// The blocks of each type as a listing reads them: each block read whole.
std::size_t walkBlockReads(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  TvObjectId block = 0;
  OutLstBlock out;
  for (TvObjectId type : p.types)
    n += readAll([&](std::int32_t mode) {
      const std::uint64_t r = lst_BlockTypeBlocksGet(mode, type, &block, t);
      const std::uint32_t e = rms_ErrorIdGet(r);
      if (e == RES_OK || lastItem(e)) check(lst_BlockRead(block, &out, t), "lst_BlockRead");
      return r;
    });
  return n;
}

std::size_t g_resourceRecords = 0;
volatile std::size_t g_sink = 0;  // what SQLite's side read, kept from the optimiser
std::size_t walkResources(const Program& p, TvTransaction t) {
  g_resourceRecords = 0;
  check(lst_ObjectsWithY5ResourcesTravers(
            p.cpu, [](OutResource*) { ++g_resourceRecords; return 0; }, t),
        "lst_ObjectsWithY5ResourcesTravers");
  return g_resourceRecords;
}

// A full Y5 generation run whose callback walks what a generator reads: the
// run sequence, the block calls of every chart, every DB and its elements.
struct GenWalk {
  const Program* p = nullptr;
  std::size_t delivered = 0;
  std::uint64_t failure = 0;
  std::vector<TvObjectId> dbs;
};
GenWalk* g_gen = nullptr;

std::int32_t onRunSeq(std::uint16_t, const OutRunSeqElement*) {
  ++g_gen->delivered;
  return 0;
}
std::int32_t onDb(std::uint16_t, const OutY5DbInfo* db) {
  g_gen->dbs.push_back(db->dbId);
  return 0;
}
std::int32_t onRun(std::uint16_t t, intptr_t) {
  GenWalk& g = *g_gen;
  g.dbs.clear();
  if (std::uint64_t r = gen_Y5ObjectsTravers(g.p->cpu, 0, onRunSeq, t); !good(r)) g.failure = r;
  g.delivered += walkJixBlocks(*g.p, t);
  if (std::uint64_t r = gen_Y5DbsTravers(g.p->cpu, 1, 1, onDb, t); !good(r)) g.failure = r;
  OutY5DbElem e;
  for (TvObjectId db : g.dbs) g.delivered += readAll([&](std::int32_t mode) { return gen_Y5DbElemsGet(mode, db, &e, 0, t); });
  return 0;
}

std::size_t generationRun(const Program& p) {
  GenWalk g;
  g.p = &p;
  g_gen = &g;
  const std::uint64_t r = gen_Y5DoCodeGeneration(p.cpu, onRun, 0, TV_OWN_TRANSACTION);
  g_gen = nullptr;
  if (!good(r)) die("gen_Y5DoCodeGeneration", r);
  if (g.failure) die("a walk of the generation run", g.failure);
  return g.delivered;
}

// A walk row of the tables: our walk (the elements it delivers) in the read
// transaction it is given, or in transactions of its own (own); SQLite's,
// run inside a read transaction; the elements both deliver.
struct WalkRow {
  Series warm, cold;
  std::function<std::size_t(TvTransaction)> ours;
  bool own = false;
  std::function<void()> theirs;
  std::size_t elements = 0;
  const char* delivers = "";  // what a wrong count of ours means
};

// Times a row warm and cold beside SQLite; each side's change for the cold
// walks is made by change (ours) and liteChange (SQLite's).
void timeRow(WalkRow& r, Lite& l, const std::function<void()>& change, const std::function<void()>& liteChange) {
  std::uint16_t t = r.own ? TvTransaction{TV_OWN_TRANSACTION} : readTx();
  require(r.ours(t) == r.elements, r.delivers);
  auto theirs = [&] { l.read(r.theirs); };
  const Costs warm = warmCosts(r.elements, [&] { r.ours(t); }, theirs);
  if (!r.own) tms_TransactionAbort(t);
  r.warm.add(r.elements, warm.ours, warm.theirs);
  auto oursCold = [&] {
    if (r.own) {
      r.ours(TV_OWN_TRANSACTION);
      return;
    }
    const std::uint16_t c = readTx();
    r.ours(c);
    tms_TransactionAbort(c);
  };
  const Costs cold = coldCosts(r.elements, change, oursCold, liteChange, theirs);
  r.cold.add(r.elements, cold.ours, cold.theirs);
}

void programWalks(bool quick) {
  header("Whole-program walks (cost per element delivered; cold: the first walk after a parameter value of a random "
         "block changed and committed)",
         "ns/el");
  std::vector<std::size_t> sizes{10, 100, 1000};
  if (!quick) sizes.push_back(10000);
  std::vector<WalkRow> rows;
  auto add = [&](const char* what, const char* note) {
    WalkRow r;
    r.warm.what = what;
    r.cold.what = std::string(what) + ", cold";
    r.warm.note = r.cold.note = note;
    rows.push_back(std::move(r));
  };
  add("lst_TaskElementsGet", "");
  add("lst_TaskElementsGet, own transactions", "sqlite: one read transaction per walk");
  add("gen_Y5JixBlocksGetV6_0 per chart", "type row kept by both");
  add("gen_Y5DbElemsGet per DB", "");
  add("iea_JixObjectsGet per chart", "");
  add("iea_ blocks of each chart, paras of each", "sqlite: path joined from names, source by left join");
  add("iec_ tasks+elements, charts+blocks", "");
  add("iec_ charts, blocks, vars of each block", "");
  add("iec_ each block's type, its var types", "");
  add("iec_BlocksGet per block type", "");
  add("lst_BlockTypeBlocksGet, lst_BlockRead of each", "sqlite: chart by join, type row and CPU name kept");
  add("lst_ObjectsWithY5ResourcesTravers", "sqlite derives the records by joins");
  add("gen_Y5DoCodeGeneration with walks", "type row kept by both");
  // TALVEX_WALK_ROWS (a text): only the rows whose name holds it are timed;
  // TALVEX_WALK_SIZES (N,N,...): only those program sizes.
  const char* onlyRows = std::getenv("TALVEX_WALK_ROWS");
  if (const char* only = std::getenv("TALVEX_WALK_SIZES")) {
    sizes.clear();
    std::istringstream list(only);
    for (std::string size; std::getline(list, size, ',');)
      if (std::strtoull(size.c_str(), nullptr, 10) > 0) sizes.push_back(std::strtoull(size.c_str(), nullptr, 10));
  }
  for (std::size_t n : sizes) {
    std::unique_ptr<Program> p = makeProgram(n);
    Program& q = *p;
    Lite& l = q.lite;
    std::printf("rows at %zu blocks: ours (counted by the walks) blocks %zu, parameters %zu, DB elements %zu, "
                "resource records %zu; sqlite %llu, %llu, %llu (resource records derived)\n",
                n, q.blocks.size(), q.paras, q.elems, q.resources, static_cast<unsigned long long>(l.count("block")),
                static_cast<unsigned long long>(l.count("para")), static_cast<unsigned long long>(l.count("elem")));
    {
      sqlite3_stmt* distinct = l.prepare("SELECT count(DISTINCT value) FROM para WHERE direction = 1");
      require(sqlite3_step(distinct) == SQLITE_ROW, "distinct values");
      std::printf("distinct input values at %zu blocks: %lld of %zu\n", n,
                  static_cast<long long>(sqlite3_column_int64(distinct, 0)), (kParaCount - 1) * n);
      sqlite3_reset(distinct);
    }
    // The change before a cold walk: a random block's input gets a new
    // value, on both sides, each committed.
    sqlite3_stmt* setValue = l.prepare("UPDATE para SET value = ? WHERE id = ?");
    std::mt19937_64& random = values();
    auto change = [&] {
      const auto& [id, dataType] = q.inputs[random() % q.inputs.size()];
      char value[257] = {};
      std::snprintf(value, sizeof value, "%s", valueFor(dataType, random).c_str());
      check(gl_ParaValueSet2(id, value, TV_OWN_TRANSACTION), "gl_ParaValueSet2");
    };
    auto liteChange = [&] {
      const auto& [id, dataType] = q.inputs[random() % q.inputs.size()];
      Lite::put(setValue, valueFor(dataType, random), id);
    };
    auto liteBlocks = [&] {
      for (TvObjectId chart : q.charts) Lite::query(q.blocksOfChart, chart);
    };
    auto liteElems = [&] {
      for (TvObjectId db : q.dbs) Lite::query(q.elemsOfDb, db);
    };
    WalkRow* r = rows.data();
    r->ours = [&](TvTransaction t) { return walkTaskElements(q, t); };
    r->theirs = [&] { Lite::query(q.entriesOfTask, q.task); };
    r->elements = n;
    r->delivers = "lst_TaskElementsGet delivers every block";
    ++r;
    // The same walk as a client calls it most often: each call in a transaction of its own.
    r->ours = [&](TvTransaction) { return walkTaskElements(q, TV_OWN_TRANSACTION); };
    r->own = true;
    r->theirs = rows[0].theirs;
    r->elements = n;
    r->delivers = "lst_TaskElementsGet delivers every block";
    ++r;
    r->ours = [&](TvTransaction t) { return walkJixBlocks(q, t); };
    r->theirs = [&] {
      for (TvObjectId chart : q.charts) liteBlockCalls(q, chart);
    };
    r->elements = n;
    r->delivers = "gen_Y5JixBlocksGetV6_0 delivers every block";
    ++r;
    r->ours = [&](TvTransaction t) { return walkDbElems(q, t); };
    r->theirs = liteElems;
    r->elements = q.elems;
    r->delivers = "gen_Y5DbElemsGet delivers every element";
    ++r;
    r->ours = [&](TvTransaction t) { return walkIea(q, t); };
    r->theirs = liteBlocks;
    r->elements = n;
    r->delivers = "iea_JixObjectsGet delivers every block";
    ++r;
    r->ours = [&](TvTransaction t) { return walkIeaParas(q, t); };
    r->theirs = [&] { liteIeaParas(q, [&](const ParaFacts&) {}); };
    r->elements = q.paras;
    r->delivers = "the iea walk delivers every parameter";
    ++r;
    r->ours = [&](TvTransaction t) { return walkIec(q, t, false); };
    r->theirs = [&] {
      Lite::query(q.entriesOfTask, q.task);
      liteBlocks();
    };
    r->elements = 2 * n;
    r->delivers = "the IEC walk delivers every block twice";
    ++r;
    r->ours = [&](TvTransaction t) { return walkIec(q, t, true); };
    r->theirs = [&] {
      for (TvObjectId chart : q.charts) {
        Lite::bind(q.blocksOfChart, 1, chart);
        while (sqlite3_step(q.blocksOfChart) == SQLITE_ROW)
          Lite::query(q.varsOfBlock, static_cast<std::uint64_t>(sqlite3_column_int64(q.blocksOfChart, 0)));
        sqlite3_reset(q.blocksOfChart);
      }
    };
    r->elements = q.paras;
    r->delivers = "the IEC walk delivers every variable";
    ++r;
    r->ours = [&](TvTransaction t) { return walkVarTypes(q, t); };
    r->theirs = [&] {
      for (TvObjectId block : q.blocks) {
        Lite::bind(q.typeOfBlock, 1, block);
        require(sqlite3_step(q.typeOfBlock) == SQLITE_ROW, "a block's type");
        const std::uint64_t type = static_cast<std::uint64_t>(sqlite3_column_int64(q.typeOfBlock, 0));
        sqlite3_reset(q.typeOfBlock);
        Lite::query(q.varTypesOfType, type);
      }
    };
    r->elements = kParaCount * n;
    r->delivers = "the IEC walk delivers the variable types of every block's type";
    ++r;
    r->ours = [&](TvTransaction t) { return walkBlocksOfTypes(q, t); };
    r->theirs = [&] {
      for (TvObjectId type : q.types) Lite::query(q.blocksOfType, type);
    };
    r->elements = n;
    r->delivers = "iec_BlocksGet delivers every block once";
    ++r;
    r->ours = [&](TvTransaction t) { return walkBlockReads(q, t); };
    r->theirs = [&] {
      std::size_t sink = q.cpuName().size();
      for (TvObjectId type : q.types) {
        const TypeRow& row = q.type(type);
        Lite::bind(q.blocksOfTypeRead, 1, type);
        while (sqlite3_step(q.blocksOfTypeRead) == SQLITE_ROW)
          sink += static_cast<std::size_t>(sqlite3_column_int64(q.blocksOfTypeRead, 0)) +
                  static_cast<std::size_t>(sqlite3_column_bytes(q.blocksOfTypeRead, 1)) +
                  static_cast<std::size_t>(sqlite3_column_bytes(q.blocksOfTypeRead, 2)) +
                  static_cast<std::size_t>(sqlite3_column_int64(q.blocksOfTypeRead, 3)) +
                  static_cast<std::size_t>(sqlite3_column_bytes(q.blocksOfTypeRead, 4)) + row.name.size();
        sqlite3_reset(q.blocksOfTypeRead);
      }
      g_sink = sink;
    };
    r->elements = n;
    r->delivers = "lst_BlockTypeBlocksGet delivers every block once";
    ++r;
    r->ours = [&](TvTransaction t) { return walkResources(q, t); };
    r->theirs = [&] { liteResources(q, [&](const OutResource&) {}); };
    r->elements = q.resources;
    r->delivers = "the resource walk reports every block";
    ++r;
    // The first generation run clears the alteration flags of a new program;
    // the rows time the runs after it.
    const std::size_t generated = generationRun(q);
    r->ours = [&](TvTransaction) { return generationRun(q); };
    r->own = true;
    r->theirs = [&] {
      Lite::query(q.runSeqOfTask, q.task);
      for (TvObjectId chart : q.charts) liteBlockCalls(q, chart);
      Lite::query(q.dbsOfProgram, q.program);
      liteElems();
    };
    r->elements = generated;
    r->delivers = "the generation run delivers what its first run delivered";
    // SQLite delivers what ours delivers.
    std::size_t delivered = 0;
    liteIeaParas(q, [&](const ParaFacts&) { ++delivered; });
    require(delivered == q.paras, "SQLite delivers every parameter");
    delivered = 0;
    liteResources(q, [&](const OutResource&) { ++delivered; });
    require(delivered == q.resources && q.resources >= n, "SQLite derives every resource record");
    for (WalkRow& w : rows)
      if (!onlyRows || w.warm.what.find(onlyRows) != std::string::npos) timeRow(w, l, change, liteChange);
  }
  for (const WalkRow& w : rows) {
    if (onlyRows && w.warm.what.find(onlyRows) == std::string::npos) continue;
    w.warm.growth();
    w.cold.growth();
  }
  std::fflush(stdout);
}

// ---- SFC chains of n steps -------------------------------------------------------

struct Sfc {
  TvObjectId sequence = 0;
  std::vector<TvObjectId> steps;
  std::size_t topo = 0;
  Lite lite;
  sqlite3_stmt *stepsOf = nullptr, *transitionsOf = nullptr, *succsOf = nullptr, *topoOf = nullptr;
  sqlite3_stmt* countsOf = nullptr;
  // The neighbour counts (predecessors, successors) of each step and
  // transition, counted over the links on first use and kept, as our reader
  // keeps the chart's flow; no change the bench makes touches the links.
  std::unordered_map<std::uint64_t, std::pair<std::uint16_t, std::uint16_t>> counts;
  std::pair<std::uint16_t, std::uint16_t> countsFor(std::uint64_t id) {
    auto at = counts.find(id);
    if (at != counts.end()) return at->second;
    Lite::bind(countsOf, 1, id);
    require(sqlite3_step(countsOf) == SQLITE_ROW, "neighbour counts");
    const std::pair<std::uint16_t, std::uint16_t> c{static_cast<std::uint16_t>(sqlite3_column_int(countsOf, 0)),
                                                    static_cast<std::uint16_t>(sqlite3_column_int(countsOf, 1))};
    sqlite3_reset(countsOf);
    return counts.emplace(id, c).first->second;
  }
};

// SQLite's steps and transitions of the sequence, each filled into the record
// our readers fill (step into a, transition into b) and handed on: the
// neighbour counts from the kept counts.
template <typename OnStep, typename OnTransition>
void sfcRecords(Sfc& s, OutY5Step& a, OutY5Transition& b, OnStep onStep, OnTransition onTransition) {
  sqlite3_stmt* q = s.stepsOf;
  Lite::bind(q, 1, s.sequence);
  while (sqlite3_step(q) == SQLITE_ROW) {
    a.stepId = static_cast<std::uint64_t>(sqlite3_column_int64(q, 0));
    a.position = static_cast<std::uint16_t>(sqlite3_column_int(q, 1));
    a.number = static_cast<std::uint16_t>(sqlite3_column_int(q, 2));
    columnInto(a.name, q, 3);
    a.value210 = static_cast<std::uint32_t>(sqlite3_column_int64(q, 4));
    a.value422 = static_cast<std::uint32_t>(sqlite3_column_int64(q, 5));
    a.byte426 = static_cast<std::uint32_t>(sqlite3_column_int64(q, 6));
    a.firstActionByte = static_cast<std::uint32_t>(sqlite3_column_int64(q, 7));
    std::tie(a.predCount, a.succCount) = s.countsFor(a.stepId);
    onStep(a);
  }
  sqlite3_reset(q);
  q = s.transitionsOf;
  Lite::bind(q, 1, s.sequence);
  while (sqlite3_step(q) == SQLITE_ROW) {
    b.transitionId = static_cast<std::uint64_t>(sqlite3_column_int64(q, 0));
    b.position = static_cast<std::uint16_t>(sqlite3_column_int(q, 1));
    b.number = static_cast<std::uint16_t>(sqlite3_column_int(q, 2));
    columnInto(b.name, q, 3);
    b.inLoop = sqlite3_column_int(q, 4);
    b.inJump = sqlite3_column_int(q, 5);
    std::tie(b.predCount, b.succCount) = s.countsFor(b.transitionId);
    onTransition(b);
  }
  sqlite3_reset(q);
}

std::unique_ptr<Sfc> makeSfc(std::size_t steps) {
  auto s = std::make_unique<Sfc>();
  TvObjectId project = 0;
  const TvObjectId cpu = makeCpu(std::string("WHOLE_SFC_") + std::to_string(steps), &project);
  const TvObjectId chart = makeChart(cpu, "S", 2);
  std::int32_t kind = 0;
  OutSequence seq;
  std::uint64_t cursor = 0;
  // The first of each: RES_OK or RES_LAST_ITEM (a new chart has one sequence).
  auto delivered = [](std::uint64_t r) { return good(r) || rms_ErrorIdGet(r) == RES_LAST_ITEM; };
  require(delivered(sfc_SequencesGet(MODE_FIRST, chart, &kind, &seq, &s->sequence, &cursor, TV_OWN_TRANSACTION)),
          "sfc_SequencesGet");
  OutTopoEle start;
  cursor = 0;
  require(delivered(sfc_TopographyGet(MODE_FIRST, s->sequence, &kind, &start, &cursor, TV_OWN_TRANSACTION)),
          "sfc_TopographyGet");
  TvObjectId anchor = 0;
  std::int16_t count = 0;
  if (steps > 2)
    check(sfc_TopoEleInsert(s->sequence, start.id, STEP, 0, TRANSITION, 0, &anchor, &count,
                            static_cast<std::uint16_t>(steps - 2), TV_OWN_TRANSACTION),
          "sfc_TopoEleInsert");
  std::uint16_t rt = readTx();
  // Our readers' records, each read into a cleared record, for the rows and
  // for the check against SQLite's below.
  std::vector<OutY5Step> stepRecords;
  std::vector<OutY5Transition> transitionRecords;
  OutY5Step out;
  std::memset(&out, 0, sizeof out);
  readAll([&](std::int32_t mode) {
    const std::uint64_t r = gen_Y5StepsGet(mode, s->sequence, &out, rt);
    if (rms_ErrorIdGet(r) == RES_OK || lastItem(rms_ErrorIdGet(r))) {
      s->steps.push_back(out.stepId);
      stepRecords.push_back(out);
    }
    std::memset(&out, 0, sizeof out);
    return r;
  });
  require(s->steps.size() == steps, "sfc steps");
  OutY5Transition outT;
  std::memset(&outT, 0, sizeof outT);
  readAll([&](std::int32_t mode) {
    const std::uint64_t r = gen_Y5TransitionsGet(mode, s->sequence, &outT, rt);
    if (rms_ErrorIdGet(r) == RES_OK || lastItem(rms_ErrorIdGet(r))) transitionRecords.push_back(outT);
    std::memset(&outT, 0, sizeof outT);
    return r;
  });
  Lite& l = s->lite;
  l.open();
  // A step with its minimum and supervision times, its confirmation and the
  // flag byte of its first action; a transition with whether it lies in the
  // branch of a loop or of a jump. The arcs between steps and transitions
  // are links, from which the neighbour counts are counted.
  l.exec("CREATE TABLE step(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, number INTEGER, name TEXT, "
         "mintime INTEGER, suptime INTEGER, confirm INTEGER, action INTEGER)");
  l.exec("CREATE INDEX step_seq ON step(seq, position, id, number, name, mintime, suptime, confirm, action)");
  l.exec("CREATE TABLE trans(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, number INTEGER, name TEXT, "
         "inloop INTEGER, injump INTEGER)");
  l.exec("CREATE INDEX trans_seq ON trans(seq, position, id, number, name, inloop, injump)");
  l.exec("CREATE TABLE link(src INTEGER, dst INTEGER)");
  l.exec("CREATE INDEX link_src ON link(src, dst)");
  l.exec("CREATE INDEX link_dst ON link(dst, src)");
  l.exec("CREATE TABLE edge(src INTEGER, dst INTEGER)");
  l.exec("CREATE INDEX edge_src ON edge(src, dst)");
  // The topology as the IEC reader delivers it.
  l.exec("CREATE TABLE topo(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, kind INTEGER, name TEXT, "
         "comment TEXT)");
  l.exec("CREATE INDEX topo_seq ON topo(seq, position, id, kind, name, comment)");
  sqlite3_stmt* step = l.prepare("INSERT INTO step VALUES(?,?,?,?,?,?,?,?,?)");
  sqlite3_stmt* trans = l.prepare("INSERT INTO trans VALUES(?,?,?,?,?,?,?)");
  sqlite3_stmt* link = l.prepare("INSERT INTO link VALUES(?,?)");
  sqlite3_stmt* edge = l.prepare("INSERT INTO edge VALUES(?,?)");
  sqlite3_stmt* topo = l.prepare("INSERT INTO topo VALUES(?,?,?,?,?,?)");
  l.exec("BEGIN");
  for (std::size_t i = 0; i < s->steps.size(); ++i)
    if (i + 1 < s->steps.size()) Lite::put(edge, s->steps[i], s->steps[i + 1]);
  // Each arc once, as the successor of its source.
  OutY5SfcNeighbour next{};
  for (const OutY5Step& r : stepRecords) {
    Lite::put(step, r.stepId, s->sequence, std::uint64_t{r.position}, std::uint64_t{r.number}, std::string(r.name),
              std::uint64_t{r.value210}, std::uint64_t{r.value422}, std::uint64_t{r.byte426},
              std::uint64_t{r.firstActionByte});
    readAll([&](std::int32_t mode) {
      const std::uint64_t w = gen_Y5StepSuccsGet(mode, r.stepId, &next, rt);
      if (rms_ErrorIdGet(w) == RES_OK || lastItem(rms_ErrorIdGet(w))) Lite::put(link, r.stepId, next.id);
      return w;
    });
  }
  for (const OutY5Transition& r : transitionRecords) {
    Lite::put(trans, r.transitionId, s->sequence, std::uint64_t{r.position}, std::uint64_t{r.number},
              std::string(r.name), std::uint64_t(r.inLoop), std::uint64_t(r.inJump));
    readAll([&](std::int32_t mode) {
      const std::uint64_t w = gen_Y5TransitionSuccsGet(mode, r.transitionId, &next, rt);
      if (rms_ErrorIdGet(w) == RES_OK || lastItem(rms_ErrorIdGet(w))) Lite::put(link, r.transitionId, next.id);
      return w;
    });
  }
  cursor = 0;
  TvObjectId element = 0;
  OutSfcTopoElement te;
  s->topo = readAll([&](std::int32_t mode) {
    const std::uint64_t r = iec_SfcTopographyGet(mode, s->sequence, &cursor, &element, &te, rt);
    if (rms_ErrorIdGet(r) == RES_OK) {
      const bool isStep = te.kind == STEP;
      Lite::put(topo, element, s->sequence, std::uint64_t{s->topo++}, std::uint64_t(te.kind),
                std::string(isStep ? te.element.step.name : te.element.transition.name),
                std::string(isStep ? te.element.step.comment : te.element.transition.comment));
    }
    return r;
  });
  tms_TransactionAbort(rt);
  l.exec("COMMIT");
  require(l.count("topo") == s->topo && l.count("step") == steps, "SQLite holds the same rows");
  s->stepsOf = l.prepare(
      "SELECT id, position, number, name, mintime, suptime, confirm, action FROM step WHERE seq = ? ORDER BY position");
  s->transitionsOf = l.prepare(
      "SELECT id, position, number, name, inloop, injump FROM trans WHERE seq = ? ORDER BY position");
  s->countsOf = l.prepare("SELECT (SELECT count(*) FROM link WHERE dst = ?1), (SELECT count(*) FROM link WHERE src = ?1)");
  {
    std::vector<OutY5Step> liteSteps;
    std::vector<OutY5Transition> liteTransitions;
    OutY5Step a;
    OutY5Transition b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    sfcRecords(*s, a, b, [&](const OutY5Step& r) { liteSteps.push_back(r); std::memset(&a, 0, sizeof a); },
               [&](const OutY5Transition& r) { liteTransitions.push_back(r); std::memset(&b, 0, sizeof b); });
    require(liteSteps.size() == stepRecords.size() && liteTransitions.size() == transitionRecords.size(),
            "SQLite delivers as many steps and transitions as our readers");
    for (std::size_t i = 0; i < liteSteps.size(); ++i)
      require(std::memcmp(&liteSteps[i], &stepRecords[i], sizeof(OutY5Step)) == 0,
              "SQLite delivers the steps our reader delivers, byte for byte");
    for (std::size_t i = 0; i < liteTransitions.size(); ++i)
      require(std::memcmp(&liteTransitions[i], &transitionRecords[i], sizeof(OutY5Transition)) == 0,
              "SQLite delivers the transitions our reader delivers, byte for byte");
  }
  s->succsOf = l.prepare("SELECT dst FROM edge WHERE src = ?");
  s->topoOf = l.prepare("SELECT id, kind, name, comment FROM topo WHERE seq = ? ORDER BY position");
  return s;
}

std::size_t walkSfc(const Sfc& s, TvTransaction t) {
  OutY5Step step{};
  OutY5Transition transition{};
  const std::size_t n = readAll([&](std::int32_t mode) { return gen_Y5StepsGet(mode, s.sequence, &step, t); });
  readAll([&](std::int32_t mode) { return gen_Y5TransitionsGet(mode, s.sequence, &transition, t); });
  return n;
}

std::size_t walkSuccs(const Sfc& s, TvTransaction t) {
  std::size_t n = 0;
  OutY5SfcNeighbour next{};
  for (TvObjectId id : s.steps) n += readAll([&](std::int32_t mode) { return gen_Y5StepSuccsGet(mode, id, &next, t); });
  return n;
}

std::size_t walkTopo(const Sfc& s, TvTransaction t) {
  std::uint64_t cursor = 0;
  TvObjectId element = 0;
  OutSfcTopoElement te;
  return readAll([&](std::int32_t mode) { return iec_SfcTopographyGet(mode, s.sequence, &cursor, &element, &te, t); });
}

std::size_t walkSfcTopo(const Sfc& s, TvTransaction t) {
  std::uint64_t cursor = 0;
  std::int32_t kind = 0;
  OutTopoEle element;
  return readAll([&](std::int32_t mode) { return sfc_TopographyGet(mode, s.sequence, &kind, &element, &cursor, t); });
}

void sfcWalks(bool quick) {
  header("SFC walks (cost per step; per element for the topography; cold: the first walk after a random step's "
         "minimum run time changed and committed)",
         "ns/el");
  std::vector<WalkRow> rows(4);
  const char* names[] = {"gen_Y5StepsGet+gen_Y5TransitionsGet", "gen_Y5StepSuccsGet per step", "iec_SfcTopographyGet",
                         "sfc_TopographyGet"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].warm.what = names[i];
    rows[i].cold.what = std::string(names[i]) + ", cold";
  }
  rows[0].warm.note = rows[0].cold.note = "sqlite: every field; neighbour counts kept as ours keeps them";
  std::vector<std::size_t> sizes{10, 100, 1000};
  if (!quick) sizes.push_back(10000);
  for (std::size_t n : sizes) {
    std::unique_ptr<Sfc> s = makeSfc(n);
    Lite& l = s->lite;
    std::printf("rows at %zu steps: ours steps %zu, topography elements %zu; sqlite %llu, %llu\n", n, s->steps.size(),
                s->topo, static_cast<unsigned long long>(l.count("step")), static_cast<unsigned long long>(l.count("topo")));
    // The change before a cold walk: a random step's minimum run time, on
    // both sides, each committed. Neither changes the links, so SQLite keeps
    // its neighbour counts.
    sqlite3_stmt* setTime = l.prepare("UPDATE step SET mintime = ? WHERE id = ?");
    std::mt19937_64& random = values();
    auto change = [&] {
      check(gl_StepMinRunTimeSet(s->steps[random() % s->steps.size()], static_cast<std::int32_t>(random() % 1000), 1,
                                 TV_OWN_TRANSACTION),
            "gl_StepMinRunTimeSet");
    };
    auto liteChange = [&] { Lite::put(setTime, std::uint64_t{random() % 1000}, s->steps[random() % s->steps.size()]); };
    OutY5Step a{};
    OutY5Transition b{};
    std::size_t succs = 0;
    {
      const std::uint16_t t = readTx();
      succs = walkSuccs(*s, t);
      tms_TransactionAbort(t);
    }
    rows[0].ours = [&](TvTransaction t) { return walkSfc(*s, t); };
    rows[0].theirs = [&] { sfcRecords(*s, a, b, [](const OutY5Step&) {}, [](const OutY5Transition&) {}); };
    rows[0].elements = n;
    rows[0].delivers = "gen_Y5StepsGet delivers every step";
    rows[1].ours = [&](TvTransaction t) { return walkSuccs(*s, t); };
    rows[1].theirs = [&] {
      for (TvObjectId id : s->steps) Lite::query(s->succsOf, id);
    };
    rows[1].elements = succs;
    rows[1].delivers = "gen_Y5StepSuccsGet delivers the successors";
    rows[2].ours = [&](TvTransaction t) { return walkTopo(*s, t); };
    rows[2].theirs = [&] { Lite::query(s->topoOf, s->sequence); };
    rows[2].elements = s->topo;
    rows[2].delivers = "iec_SfcTopographyGet delivers every element";
    rows[3].ours = [&](TvTransaction t) { return walkSfcTopo(*s, t); };
    rows[3].theirs = rows[2].theirs;
    rows[3].elements = s->topo;
    rows[3].delivers = "sfc_TopographyGet delivers every element";
    require(succs + 1 >= n && s->topo + 1 >= 2 * n, "the SFC walks deliver every step and element");
    for (WalkRow& w : rows) timeRow(w, l, change, liteChange);
  }
  for (const WalkRow& w : rows) {
    w.warm.growth();
    w.cold.growth();
  }
  std::fflush(stdout);
}

// ---- the objects of a store as rows -------------------------------------------------

// Copies the store's objects above firstNew into obj rows (id, kind, parent,
// position, name, record), the names given; charts hang under the CPU, the
// CPU under the project.
void copyObjects(Lite& l, std::uint64_t firstNew, const std::unordered_map<std::uint64_t, std::string>& names,
                 TvObjectId project, TvObjectId cpu) {
  l.exec("CREATE TABLE obj(id INTEGER PRIMARY KEY, kind INTEGER, parent INTEGER, pos INTEGER, name TEXT, rec BLOB)");
  l.exec("CREATE INDEX obj_pos ON obj(parent, pos, id)");
  l.exec("CREATE INDEX obj_name ON obj(parent, name, id)");
  sqlite3_stmt* insert = l.prepare("INSERT INTO obj VALUES(?,?,?,?,?,?)");
  auto& store = talvex::quassel::store();
  std::unordered_map<std::uint64_t, std::uint64_t> position;
  l.exec("BEGIN");
  store.forEachObject([&](const talvex::quassel::Object& o) {
    if (o.id <= firstNew) return;
    std::uint64_t parent = 0;
    if (const auto* node = store.node(LK_CONTENT, o.id)) parent = node->parent;
    auto n = names.find(o.id);
    if (n != names.end() && o.kind == OK_CHART) parent = cpu;
    if (o.id == cpu) parent = project;
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(o.id));
    sqlite3_bind_int64(insert, 2, o.kind);
    sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(parent));
    sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(position[parent]++));
    if (n == names.end()) sqlite3_bind_null(insert, 5);
    else sqlite3_bind_text(insert, 5, n->second.c_str(), static_cast<int>(n->second.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 6, o.record.data(), static_cast<int>(o.record.size()), SQLITE_STATIC);
    Lite::done(insert);
  });
  l.exec("COMMIT");
}

// ---- look-ups by name at scale, memory per object -------------------------------

void lookUps(std::size_t objectsWanted) {
  std::printf("\nLook-ups by random name and memory per object (%zu objects)\n", objectsWanted);
  header("", "cost");
  std::fflush(stdout);
  // The bench's own lists are made before the heap is measured, so that only
  // the store's growth counts; names are made again from the numbers later.
  std::vector<TvObjectId> chartIds, blockIds;
  chartIds.reserve(objectsWanted / kBlocksPerChart + 1);
  blockIds.reserve(objectsWanted + kBlocksPerChart);
  std::uint64_t firstNew = 0;
  talvex::quassel::store().forEachObject(
      [&](const talvex::quassel::Object& o) { firstNew = std::max<std::uint64_t>(firstNew, o.id); });
  const std::uint64_t objectsBefore = quassel_ctl_ObjectCount();
  const std::size_t before = heapNow();
  TvObjectId project = 0;
  const TvObjectId cpu = makeCpu("LOOKUP", &project);
  std::array<TvObjectId, kTypes> types{};
  for (std::size_t k = 0; k < kTypes; ++k) types[k] = makeType(cpu, k);
  char text[64];
  auto blockName = [&](std::size_t c, std::size_t k) {
    std::snprintf(text, sizeof text, "BLK%zu_%zu", c, k);
    return std::string(text);
  };
  for (std::size_t c = 0; quassel_ctl_ObjectCount() - objectsBefore < objectsWanted; ++c) {
    std::snprintf(text, sizeof text, "CH%zu", c);
    const TvObjectId chart = makeChart(cpu, text, 1);
    chartIds.push_back(chart);
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    for (std::size_t k = 0; k < kBlocksPerChart; ++k)
      blockIds.push_back(makeBlock(chart, types[(c + k) % kTypes], blockName(c, k), k, t));
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
  }
  const std::size_t objects = quassel_ctl_ObjectCount() - objectsBefore;
  const std::size_t ours = heapNow() - before;

  struct Named {
    TvObjectId chart, block;
    std::string blockName;
  };
  std::vector<Named> all;
  std::vector<std::pair<TvObjectId, std::string>> charts;
  for (std::size_t c = 0; c < chartIds.size(); ++c) {
    char chartPath[286] = {}, programPath[257] = {};
    check(gl_ChartPathGet(chartIds[c], chartPath, programPath, TV_OWN_TRANSACTION), "gl_ChartPathGet");
    charts.emplace_back(chartIds[c], chartPath);
    for (std::size_t k = 0; k < kBlocksPerChart; ++k)
      all.push_back({chartIds[c], blockIds[c * kBlocksPerChart + k], blockName(c, k)});
  }
  std::unordered_map<std::uint64_t, std::string> names;
  for (const Named& x : all) names[x.block] = x.blockName;
  for (std::size_t c = 0; c < chartIds.size(); ++c) names[chartIds[c]] = std::string("CH") + std::to_string(c);
  // A chart's path is the CPU's name and the chart's; the CPU is a row under the project.
  const std::string cpuName = charts.front().second.substr(0, charts.front().second.find('\\'));
  require(charts.front().second == cpuName + "\\CH0", "a chart's path is its CPU's name and its own");
  names[cpu] = cpuName;

  // Random names, each asked once: no hot set. Made before SQLite's heap is measured.
  std::mt19937_64& random = values();
  std::vector<const Named*> order;
  for (std::size_t i = 0; i < all.size(); ++i) order.push_back(&all[i]);
  std::shuffle(order.begin(), order.end(), random);
  const std::size_t asks = std::min<std::size_t>(order.size(), 200000);
  std::vector<BlockIdNameRecord> recs(asks);
  std::vector<std::uint64_t> bodies(asks);
  for (std::size_t i = 0; i < asks; ++i) {
    std::memset(&recs[i], 0, sizeof recs[i]);
    std::memcpy(recs[i].name, order[i]->blockName.data(), std::min(order[i]->blockName.size(), sizeof recs[i].name - 1));
    // The chart's content body holds the blocks; SQLite asks by the same parent.
    const auto* node = talvex::quassel::store().node(LK_CONTENT, order[i]->block);
    bodies[i] = node ? node->parent : 0;
  }
  std::vector<std::size_t> chartOrder(charts.size());
  for (std::size_t i = 0; i < chartOrder.size(); ++i) chartOrder[i] = i;
  std::shuffle(chartOrder.begin(), chartOrder.end(), random);
  std::unordered_map<std::string, std::uint64_t> cpuIds;  // SQLite's kept CPUs, by name
  cpuIds.reserve(16);

  // The same objects as rows, each with its record, indexed by parent+position and parent+name.
  Lite l;
  const std::size_t liteBefore = heapNow();
  l.open();
  copyObjects(l, firstNew, names, project, cpu);
  const std::size_t rows = l.count("obj");
  const std::size_t theirs = heapNow() - liteBefore;
  const double oursPer = static_cast<double>(ours) / static_cast<double>(objects);
  const double theirsPer = static_cast<double>(theirs) / static_cast<double>(rows);
  std::printf("rows: ours %zu objects, sqlite %zu rows\n", objects, rows);
  row("heap bytes per object, after building", objects, oursPer, theirsPer);
  sqlite3_stmt* byName = l.prepare("SELECT id FROM obj WHERE parent = ? AND name = ?");

  std::uint16_t t = readTx();
  for (std::size_t i = 0; i < 100; ++i) {
    TvObjectId id = 0;
    check(gl_BlockIdGet(order[i]->chart, &recs[i], &id, t), "gl_BlockIdGet");
    require(id == order[i]->block, "gl_BlockIdGet finds its block");
  }
  const std::size_t oursWalkBefore = heapNow();
  // Each pass asks a fresh stretch of the shuffled names.
  std::size_t at = 0;
  const double oursBlock = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % asks) {
      TvObjectId id = 0;
      check(gl_BlockIdGet(order[at]->chart, &recs[at], &id, t), "gl_BlockIdGet");
    }
  });
  {
    TvObjectId id = 0;
    check(gl_ChartIdGet(project, charts[chartOrder[0]].second.c_str(), &id, t), "gl_ChartIdGet");
    require(id == charts[chartOrder[0]].first, "gl_ChartIdGet finds its chart");
  }
  at = 0;
  const double oursChart = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % chartOrder.size()) {
      TvObjectId id = 0;
      check(gl_ChartIdGet(project, charts[chartOrder[at]].second.c_str(), &id, t), "gl_ChartIdGet");
    }
  });
  const std::size_t oursWalkGrowth = heapNow() - oursWalkBefore;

  const std::size_t liteWalkBefore = heapNow();
  auto liteName = [&](std::uint64_t parent, const char* name, std::size_t length) {
    Lite::bind(byName, 1, parent);
    sqlite3_bind_text(byName, 2, name, static_cast<int>(length), SQLITE_STATIC);
    const std::uint64_t id =
        sqlite3_step(byName) == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(byName, 0)) : 0;
    sqlite3_reset(byName);
    return id;
  };
  at = 0;
  const double theirsBlock = perElement(1000, [&] {
    l.read([&] {
      for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % asks)
        liteName(bodies[at], order[at]->blockName.c_str(), order[at]->blockName.size());
    });
  });
  // SQLite resolves a path from the project: the CPU by its name (kept in a
  // map between calls, as ours keeps the CPU), then the chart under it.
  auto liteChart = [&](const std::string& path) {
    const std::size_t cut = path.find('\\');
    const std::string cpuPart = path.substr(0, cut);
    auto kept = cpuIds.find(cpuPart);
    const std::uint64_t cpuId =
        kept != cpuIds.end() ? kept->second : cpuIds.emplace(cpuPart, liteName(project, cpuPart.c_str(), cut)).first->second;
    return liteName(cpuId, path.c_str() + cut + 1, path.size() - cut - 1);
  };
  require(liteChart(charts[chartOrder[0]].second) == charts[chartOrder[0]].first, "SQLite finds the chart by its path");
  at = 0;
  const double theirsChart = perElement(1000, [&] {
    l.read([&] {
      for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % chartOrder.size()) liteChart(charts[chartOrder[at]].second);
    });
  });
  const std::size_t liteWalkGrowth = heapNow() - liteWalkBefore;
  tms_TransactionAbort(t);
  row("heap bytes per object, after the look-ups", objects,
      static_cast<double>(ours + oursWalkGrowth) / static_cast<double>(objects),
      static_cast<double>(theirs + liteWalkGrowth) / static_cast<double>(rows));
  row("gl_BlockIdGet, random names (ns)", all.size(), oursBlock, theirsBlock);
  row("gl_ChartIdGet, random paths (ns)", charts.size(), oursChart, theirsChart, "CPU kept by both sides");
  std::fflush(stdout);
}

// ---- a project folder, each figure in a process of its own ------------------------

// The folder's names: project FOLDER, CPU AS_FOLDER, charts CH0, CH1, ...
constexpr const char* kFolderProject = "FOLDER";
constexpr const char* kFolderCpu = "AS_FOLDER";  // as makeCpu names it

std::string chartPathOf(std::size_t c) { return std::string(kFolderCpu) + "\\CH" + std::to_string(c); }

// Builds our folder of about objects objects in folder and the same rows in
// the SQLite file lite (WAL, synchronous=FULL); answers the chart count.
std::size_t buildFolder(const std::string& folder, const std::string& lite, std::size_t objectsWanted) {
  check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
  std::uint64_t firstNew = 0;
  talvex::quassel::store().forEachObject(
      [&](const talvex::quassel::Object& o) { firstNew = std::max<std::uint64_t>(firstNew, o.id); });
  TvObjectId project = 0;
  const TvObjectId cpu = makeCpu(kFolderProject, &project);
  std::array<TvObjectId, kTypes> types{};
  for (std::size_t k = 0; k < kTypes; ++k) types[k] = makeType(cpu, k);
  std::unordered_map<std::uint64_t, std::string> names;
  std::vector<std::pair<TvObjectId, std::uint64_t>> bodies;  // each chart's body, which holds its blocks
  std::size_t charts = 0;
  for (; quassel_ctl_ObjectCount() < objectsWanted; ++charts) {
    const std::string name = numbered("CH", charts);
    const TvObjectId chart = makeChart(cpu, name, 1);
    names[chart] = name;
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    TvObjectId block = 0;
    for (std::size_t k = 0; k < kBlocksPerChart; ++k) {
      const std::string blockName = numbered("B", k);
      block = makeBlock(chart, types[(charts + k) % kTypes], blockName, k, t);
      names[block] = blockName;
    }
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
    const auto* node = talvex::quassel::store().node(LK_CONTENT, block);
    require(node != nullptr, "a block hangs in its chart's body");
    bodies.emplace_back(chart, node->parent);
  }
  names[cpu] = kFolderCpu;
  names[project] = kFolderProject;
  Lite l;
  l.open(lite.c_str());
  l.exec("PRAGMA journal_mode=WAL");
  l.exec("PRAGMA synchronous=FULL");
  copyObjects(l, firstNew, names, project, cpu);
  // SQLite's row of a chart's body hangs under the chart's, so that a block
  // is found from its chart's name as ours finds it.
  sqlite3_stmt* under = l.prepare("UPDATE obj SET parent = ?, pos = 0 WHERE id = ?");
  l.exec("BEGIN");
  for (const auto& [chart, body] : bodies) Lite::put(under, chart, body);
  l.exec("COMMIT");
  l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::printf("rows: ours %llu objects, sqlite %llu rows\n", static_cast<unsigned long long>(quassel_ctl_ObjectCount()),
              static_cast<unsigned long long>(l.count("obj")));
  l.close();
  gl_TaskDisconnect();
  return charts;
}

// ---- the folder in each state a user leaves it ----------------------------------

// The look-ups of a measured open, kLookUps in all, no name asked twice:
// up to kTargetCharts distinct random charts, each by its path, each
// followed by distinct random blocks of it by their names (one each when the
// folder has kTargetCharts charts to spare, more when it has fewer).
constexpr std::size_t kLookUps = 100;
constexpr std::size_t kTargetCharts = 50;
struct Targets {
  std::vector<std::size_t> charts;
  std::vector<std::vector<std::string>> blocks;  // by chart
};
Targets randomTargets(std::size_t charts) {
  std::mt19937_64& random = values();
  Targets t;
  std::vector<bool> taken(charts);
  taken[charts / 2] = true;  // blocks of it go in a session (session-ours)
  const std::size_t count = std::min(kTargetCharts, charts - 1);
  while (t.charts.size() < count) {
    const std::size_t c = random() % charts;
    if (taken[c]) continue;
    taken[c] = true;
    t.charts.push_back(c);
  }
  t.blocks.resize(count);
  std::vector<std::vector<bool>> named(count, std::vector<bool>(kBlocksPerChart));
  for (std::size_t i = 0; i < kLookUps - count; ++i) {
    const std::size_t c = i % count;
    std::size_t b = random() % kBlocksPerChart;
    while (named[c][b]) b = (b + 1) % kBlocksPerChart;
    named[c][b] = true;
    t.blocks[c].push_back(numbered("B", b));
  }
  return t;
}

// Ours: connects to the folder and makes the look-ups in turn; *first is the
// time from a to the first chart found. The ids found: chart, block, chart, ...
std::vector<std::uint64_t> oursLookUps(const std::string& folder, const Targets& t, Clock::time_point a,
                                       double* first) {
  check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
  TvObjectId project = 0;
  check(gl_ProjectIdGet(kFolderProject, project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < t.charts.size(); ++i) {
    TvObjectId chart = 0;
    check(gl_ChartIdGet(project, chartPathOf(t.charts[i]).c_str(), &chart, TV_OWN_TRANSACTION), "gl_ChartIdGet");
    if (i == 0) *first = msSince(a);
    require(chart != 0, "the chart is found");
    ids.push_back(chart);
    for (const std::string& name : t.blocks[i]) {
      BlockIdNameRecord rec;
      std::memset(&rec, 0, sizeof rec);
      std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
      TvObjectId block = 0;
      check(gl_BlockIdGet(chart, &rec, &block, TV_OWN_TRANSACTION), "gl_BlockIdGet");
      require(block != 0, "the block is found");
      ids.push_back(block);
    }
  }
  return ids;
}

// SQLite's open (WAL, synchronous=FULL, each statement in its own
// transaction as a caller without BEGIN runs it) and the same look-ups over
// the indexed names: project, CPU (kept once found, as ours keeps it), chart
// by name under the CPU, the chart's body (the one row under the chart), the
// block by name under the body.
std::vector<std::uint64_t> liteLookUps(Lite& l, const std::string& lite, const Targets& t, Clock::time_point a,
                                       double* first) {
  l.open(lite.c_str());
  l.exec("PRAGMA synchronous=FULL");
  sqlite3_stmt* byName = l.prepare("SELECT id FROM obj WHERE parent = ? AND name = ?");
  sqlite3_stmt* bodyOf = l.prepare("SELECT id FROM obj WHERE parent = ? ORDER BY pos LIMIT 1");
  auto one = Lite::firstId;
  auto named = [&](std::uint64_t parent, const std::string& name) {
    Lite::bind(byName, 1, parent);
    Lite::bind(byName, 2, name);
    return one(byName);
  };
  const std::uint64_t project = named(0, kFolderProject), cpu = named(project, kFolderCpu);
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < t.charts.size(); ++i) {
    const std::uint64_t chart = named(cpu, numbered("CH", t.charts[i]));
    if (i == 0) *first = msSince(a);
    require(chart != 0, "SQLite finds the chart");
    ids.push_back(chart);
    Lite::bind(bodyOf, 1, chart);
    const std::uint64_t body = one(bodyOf);
    for (const std::string& name : t.blocks[i]) {
      const std::uint64_t block = named(body, name);
      require(block != 0, "SQLite finds the block");
      ids.push_back(block);
    }
  }
  return ids;
}

// A parameter of the folder (a random block's input, the value's data type
// with it), to change in a small commit.
struct FolderPara {
  TvObjectId id = 0;
  std::int32_t dataType = 0;
};
FolderPara randomPara(TvObjectId project, std::size_t charts) {
  std::mt19937_64& random = values();
  TvObjectId chart = 0, block = 0;
  std::size_t c = random() % charts;
  if (c == charts / 2) c = (c + 1) % charts;  // blocks of it go in a session (session-ours)
  check(gl_ChartIdGet(project, chartPathOf(c).c_str(), &chart, TV_OWN_TRANSACTION), "gl_ChartIdGet");
  BlockIdNameRecord rec;
  std::memset(&rec, 0, sizeof rec);
  std::snprintf(rec.name, sizeof rec.name, "B%u", static_cast<unsigned>(random() % kBlocksPerChart));
  check(gl_BlockIdGet(chart, &rec, &block, TV_OWN_TRANSACTION), "gl_BlockIdGet");
  const ParaKind& k = kParas[random() % (kParaCount - 1)];  // an input
  FolderPara p;
  p.dataType = k.dataType;
  std::uint16_t t = readTx();
  check(srv_ParaIdGet(t, k.name, block, 0, &p.id), "srv_ParaIdGet");
  tms_TransactionAbort(t);
  return p;
}

void oursSmallCommit(const FolderPara& p) {
  char value[257] = {};
  std::snprintf(value, sizeof value, "%s", valueFor(p.dataType, values()).c_str());
  check(gl_ParaValueSet2(p.id, value, TV_OWN_TRANSACTION), "gl_ParaValueSet2");
}

// SQLite's small commit: a random parameter's row gets its record back with
// a few bytes changed, as a value set changes a parameter's record. Each row
// is found from a random id onwards (the first parameter's row at or after
// it), as few pages read as ours reads to find its parameter.
struct LiteChange {
  sqlite3_stmt* change;
  sqlite3_stmt* pick;
  std::uint64_t low = 0, high = 0;
  LiteChange(Lite& l)
      : change(l.prepare("UPDATE obj SET rec = ? WHERE id = ?")),
        pick(l.prepare("SELECT id, rec FROM obj WHERE id >= ? AND kind = ? LIMIT 1")) {
    sqlite3_stmt* range = l.prepare("SELECT min(id), max(id) FROM obj");
    require(sqlite3_step(range) == SQLITE_ROW, "SQLite's id range");
    low = static_cast<std::uint64_t>(sqlite3_column_int64(range, 0));
    high = static_cast<std::uint64_t>(sqlite3_column_int64(range, 1));
    sqlite3_reset(range);
  }
  // A random parameter's row: its id and record.
  std::pair<std::uint64_t, std::vector<unsigned char>> para() {
    for (;;) {
      Lite::bind(pick, 1, low + values()() % (high - low + 1));
      Lite::bind(pick, 2, std::uint64_t{OK_PARA});
      if (sqlite3_step(pick) == SQLITE_ROW) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(pick, 1));
        std::pair<std::uint64_t, std::vector<unsigned char>> p{
            static_cast<std::uint64_t>(sqlite3_column_int64(pick, 0)),
            std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(pick, 1))};
        sqlite3_reset(pick);
        return p;
      }
      sqlite3_reset(pick);
    }
  }
  void operator()(std::pair<std::uint64_t, std::vector<unsigned char>>& p) {
    auto& [id, record] = p;
    std::mt19937_64& random = values();
    for (int i = 0; i < 8 && !record.empty(); ++i) record[random() % record.size()] = static_cast<unsigned char>(random());
    sqlite3_bind_blob(change, 1, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    Lite::bind(change, 2, id);
    Lite::done(change);
    require(sqlite3_changes(sqlite3_db_handle(change)) == 1, "the small commit changes one row");
  }
};

// Bytes the process handed to write calls so far (/proc/self/io's wchar):
// between two readings in a measured child, only the folder's files are
// written. The page counts of write_bytes would not do: the kernel counts a
// whole page-cache folio (up to 512 KiB here) for a write of a few bytes.
// Neither side writes its files through a mapping, but SQLite's shared
// memory beside its WAL (both sides have one), which is never synced and
// counted on neither side.
std::uint64_t storageWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// Our small commits of a session, made one after the other, the parameters
// found first; each() is called before the first (with 0) and after each
// commit (with the count so far).
template <typename Each>
void oursCommits(std::size_t charts, std::size_t count, Each each) {
  TvObjectId project = 0;
  check(gl_ProjectIdGet(kFolderProject, project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
  std::vector<FolderPara> paras;
  for (std::size_t i = 0; i < count; ++i) paras.push_back(randomPara(project, charts));
  each(std::size_t{0});
  for (std::size_t i = 0; i < count; ++i) {
    oursSmallCommit(paras[i]);
    each(i + 1);
  }
}

// A session of ours on the folder's blocks: connected, the first chart, the
// middle one and the first block type found; a block found by name in a
// chart, blocks selected and moved to another chart.
struct OursBlocks {
  TvObjectId project = 0, cpu = 0, first = 0, middle = 0, type = 0;
  OursBlocks(const std::string& folder, std::size_t charts) {
    check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
    check(gl_ProjectIdGet(kFolderProject, project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
    check(gl_CpuIdGet(project, kFolderCpu, cpu, TV_OWN_TRANSACTION), "gl_CpuIdGet");
    check(gl_ChartIdGet(project, chartPathOf(0).c_str(), &first, TV_OWN_TRANSACTION), "gl_ChartIdGet");
    check(gl_ChartIdGet(project, chartPathOf(charts / 2).c_str(), &middle, TV_OWN_TRANSACTION), "gl_ChartIdGet");
    check(gl_BlockTypeIdGet(cpu, kTypeNames[0], &type, TV_OWN_TRANSACTION), "gl_BlockTypeIdGet");
  }
  static TvObjectId blockOf(TvObjectId chart, const std::string& name) {
    BlockIdNameRecord rec;
    std::memset(&rec, 0, sizeof rec);
    std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
    TvObjectId block = 0;
    check(gl_BlockIdGet(chart, &rec, &block, TV_OWN_TRANSACTION), "gl_BlockIdGet");
    return block;
  }
  // The block moved from one chart to another (under a free name, with a
  // notice, when its name is taken there).
  static void move(TvObjectId block, TvObjectId from, TvObjectId to) {
    check(gl_ObjectSelect(1, block, TV_OWN_TRANSACTION), "gl_ObjectSelect");
    intptr_t messages = 0;
    const TvResult m = gl_BlocksMoveV7_1(from, to, &messages, TV_OWN_TRANSACTION);
    if (gl_ErrorIdGet(m) != RES_DONE_WITH_NOTICE) check(m, "gl_BlocksMoveV7_1");
    if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  }
  ~OursBlocks() { check(gl_TaskDisconnect(), "gl_TaskDisconnect"); }
};

// The rows of blocks in SQLite's file, as the sessions that make, delete
// and move blocks change them: a row found by name under its parent, a
// chart's body, a block's row copied with its parameters' rows, a block's
// rows deleted.
struct LiteBlocks {
  Lite l;
  sqlite3_stmt* byName = nullptr;
  sqlite3_stmt* bodyOf = nullptr;
  sqlite3_stmt* copyChildren = nullptr;
  sqlite3_stmt* dropChildren = nullptr;
  sqlite3_stmt* drop = nullptr;
  explicit LiteBlocks(const std::string& file) {
    l.open(file.c_str());
    l.exec("PRAGMA synchronous=FULL");
    byName = l.prepare("SELECT id FROM obj WHERE parent = ? AND name = ?");
    bodyOf = l.prepare("SELECT id FROM obj WHERE parent = ? ORDER BY pos LIMIT 1");
    copyChildren = l.prepare("INSERT INTO obj(kind, parent, pos, name, rec) SELECT kind, ?, pos, name, rec FROM obj WHERE parent = ?");
    dropChildren = l.prepare("DELETE FROM obj WHERE parent = ?");
    drop = l.prepare("DELETE FROM obj WHERE id = ?");
  }
  std::uint64_t named(std::uint64_t parent, const std::string& name) {
    Lite::bind(byName, 1, parent);
    Lite::bind(byName, 2, name);
    const std::uint64_t id = Lite::firstId(byName);
    require(id != 0, "SQLite finds a row of the session");
    return id;
  }
  // The body of the folder's chart "CH<n>".
  std::uint64_t chartBody(std::size_t n) {
    const std::uint64_t cpu = named(named(0, kFolderProject), kFolderCpu);
    Lite::bind(bodyOf, 1, named(cpu, n == 0 ? std::string("CH0") : numbered("CH", n)));
    return Lite::firstId(bodyOf);
  }
  // A block's row made by copyRow (its parent, position and name bound
  // first, the model's id last), then its parameters' rows under it.
  template <class... A>
  void copy(sqlite3_stmt* copyRow, std::uint64_t model, const A&... a) {
    Lite::put(copyRow, a..., model);
    Lite::put(copyChildren, static_cast<std::uint64_t>(sqlite3_last_insert_rowid(l.db)), model);
  }
  void remove(std::uint64_t block) {
    Lite::put(dropChildren, block);
    Lite::put(drop, block);
  }
};

// Session r of the structural rounds, on our side or SQLite's, the same rows
// changed: it makes `blocks` blocks in the first chart (named S<blocks*r+k>,
// after the chart's own), and from the second round on deletes the first of
// those the round before made and moves its second to the middle chart
// (which no look-up reads), in one transaction and a move after it; then the
// close. So each round adds to the rows made, moved and deleted since the
// image, never to the records written anew.
void sessionRound(bool ours, const std::string& folder, const std::string& lite, std::size_t charts, std::size_t r,
                  std::size_t blocks) {
  const std::size_t before = r > 0 ? blocks * (r - 1) : 0;  // the round before's first block
  const std::string gone = numbered("S", before), moved = numbered("S", before + 1);
  if (ours) {
    OursBlocks o(folder, charts);
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    for (std::size_t k = 0; k < blocks; ++k)
      makeBlock(o.first, o.type, numbered("S", blocks * r + k), kBlocksPerChart + blocks * r + k, t);
    if (r > 0) check(srv_BlockDelete(t, OursBlocks::blockOf(o.first, gone)), "srv_BlockDelete");
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
    if (r > 0) OursBlocks::move(OursBlocks::blockOf(o.first, moved), o.first, o.middle);
    return;
  }
  LiteBlocks b(lite);
  sqlite3_stmt* copyRow = b.l.prepare("INSERT INTO obj(kind, parent, pos, name, rec) SELECT kind, ?, ?, ?, rec FROM obj WHERE id = ?");
  sqlite3_stmt* move = b.l.prepare("UPDATE obj SET parent = ?, pos = ? WHERE id = ?");
  const std::uint64_t to = b.chartBody(0), aside = b.chartBody(charts / 2);
  b.l.exec("BEGIN");
  for (std::size_t k = 0; k < blocks; ++k)
    b.copy(copyRow, b.named(to, numbered("B", k % kBlocksPerChart)), to, std::uint64_t{kBlocksPerChart + blocks * r + k},
           numbered("S", blocks * r + k));
  if (r > 0) b.remove(b.named(to, gone));
  b.l.exec("COMMIT");
  if (r > 0) {
    b.l.exec("BEGIN");
    Lite::put(move, aside, std::uint64_t{kBlocksPerChart + r}, b.named(to, moved));
    b.l.exec("COMMIT");
  }
  b.l.close();
}

// One figure set in this process (the child), printed as "result" and the
// figures.
//   measure-ours, measure-sqlite: open + the first look-up, open + all the
//     look-ups, the first commit after them, the close after it (ms), the
//     bytes written by that commit and that close;
//   commits-ours-N, commits-sqlite-N: N small commits (ms), the close after
//     them (ms), the bytes written by the commits and the close;
//   killed-ours, killed-sqlite: small commits without end, "commit N" after
//     each, until the parent kills the process;
//   session-ours, session-sqlite: blocks made, deleted and moved (untimed);
//   verify: both sides' look-ups of the same names find the same ids.
int child(const std::string& mode, const std::string& folder, const std::string& lite, std::size_t charts) {
  std::vector<double> figures;
  const std::string side = mode.substr(mode.find('-') + 1);
  const bool ours = side.rfind("ours", 0) == 0;
  if (mode == "measure-ours" || mode == "measure-sqlite") {
    const Targets t = randomTargets(charts);
    double first = 0, all = 0, commit = 0, close = 0, bytes = 0;
    if (ours) {
      const auto a = Clock::now();
      oursLookUps(folder, t, a, &first);
      all = msSince(a);
      TvObjectId project = 0;
      check(gl_ProjectIdGet(kFolderProject, project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
      const FolderPara p = randomPara(project, charts);
      const std::uint64_t w = storageWritten();
      auto b = Clock::now();
      oursSmallCommit(p);
      commit = msSince(b);
      b = Clock::now();
      check(gl_TaskDisconnect(), "gl_TaskDisconnect");
      close = msSince(b);
      bytes = static_cast<double>(storageWritten() - w);
    } else {
      Lite l;
      const auto a = Clock::now();
      liteLookUps(l, lite, t, a, &first);
      all = msSince(a);
      LiteChange change(l);
      auto p = change.para();
      const std::uint64_t w = storageWritten();
      auto b = Clock::now();
      change(p);
      commit = msSince(b);
      b = Clock::now();
      l.close();
      close = msSince(b);
      bytes = static_cast<double>(storageWritten() - w);
    }
    figures = {first, all, commit, close, bytes};
  } else if (mode.rfind("commits-", 0) == 0) {
    const std::size_t count = static_cast<std::size_t>(std::strtoull(side.c_str() + side.find('-') + 1, nullptr, 10));
    std::uint64_t w = 0;
    Clock::time_point a;
    double commits = 0, close = 0;
    auto start = [&](std::size_t done) {
      if (done == 0) {
        w = storageWritten();
        a = Clock::now();
      }
    };
    if (ours) {
      check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
      oursCommits(charts, count, start);
      commits = msSince(a);
      const auto b = Clock::now();
      check(gl_TaskDisconnect(), "gl_TaskDisconnect");
      close = msSince(b);
    } else {
      Lite l;
      l.open(lite.c_str());
      l.exec("PRAGMA synchronous=FULL");
      LiteChange change(l);
      std::vector<std::pair<std::uint64_t, std::vector<unsigned char>>> rows;
      for (std::size_t i = 0; i < count; ++i) rows.push_back(change.para());
      start(0);
      for (auto& p : rows) change(p);
      commits = msSince(a);
      const auto b = Clock::now();
      l.close();
      close = msSince(b);
    }
    figures = {commits, close, static_cast<double>(storageWritten() - w)};
  } else if (mode == "killed-ours" || mode == "killed-sqlite") {
    auto told = [](std::size_t done) {
      std::printf("commit %zu\n", done);
      std::fflush(stdout);
    };
    if (ours) {
      check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
      TvObjectId project = 0;
      check(gl_ProjectIdGet(kFolderProject, project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
      for (std::size_t done = 1;; ++done) {
        oursSmallCommit(randomPara(project, charts));
        told(done);
      }
    }
    Lite l;
    l.open(lite.c_str());
    l.exec("PRAGMA synchronous=FULL");
    LiteChange change(l);
    for (std::size_t done = 1;; ++done) {
      auto p = change.para();
      change(p);
      told(done);
    }
  } else if (mode.rfind("sessions-ours-", 0) == 0 || mode.rfind("sessions-sqlite-", 0) == 0) {
    // Sessions first to last - 1 of the structural rounds (sessionRound),
    // each a connect (SQLite: open), one transaction and a close.
    std::size_t first = 0, last = 0, blocks = 0;
    require(std::sscanf(side.c_str(), ours ? "ours-%zu-%zu-%zu" : "sqlite-%zu-%zu-%zu", &first, &last, &blocks) == 3,
            "the sessions' rounds");
    for (std::size_t r = first; r < last; ++r) sessionRound(ours, folder, lite, charts, r, blocks);
  } else if (mode == "session-ours") {
    // A session that makes three blocks in one chart, deletes a block of
    // another and moves one more of it to the first.
    OursBlocks o(folder, charts);
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    for (std::size_t k = 0; k < 3; ++k) makeBlock(o.first, o.type, numbered("S", k), kBlocksPerChart + k, t);
    check(srv_BlockDelete(t, OursBlocks::blockOf(o.middle, "B1")), "srv_BlockDelete");
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
    // Its name is taken in the target: moved under a free name, with a notice.
    OursBlocks::move(OursBlocks::blockOf(o.middle, "B2"), o.middle, o.first);
  } else if (mode == "session-sqlite") {
    // The same rows changed in SQLite, in one transaction: three blocks'
    // rows (each with its parameters' rows) added to the first chart's body,
    // a block's rows deleted from the other chart's and one more moved from
    // it to the first under a name of its own; its close as SQLite's own.
    LiteBlocks b(lite);
    sqlite3_stmt* copyRow = b.l.prepare("INSERT INTO obj(kind, parent, pos, name, rec) SELECT kind, ?, pos + ?, ?, rec FROM obj WHERE id = ?");
    sqlite3_stmt* move = b.l.prepare("UPDATE obj SET parent = ?, pos = ?, name = ? WHERE id = ?");
    const std::uint64_t to = b.chartBody(0), from = b.chartBody(charts / 2);
    b.l.exec("BEGIN");
    for (std::size_t k = 0; k < 3; ++k)
      b.copy(copyRow, b.named(to, numbered("B", k)), to, std::uint64_t{kBlocksPerChart}, numbered("S", k));
    b.remove(b.named(from, "B1"));
    Lite::put(move, to, std::uint64_t{kBlocksPerChart + 3}, std::string("B2_1"), b.named(from, "B2"));
    b.l.exec("COMMIT");
    b.l.close();
  } else if (mode == "verify") {
    const Targets t = randomTargets(charts);
    double first = 0;
    Lite l;
    const auto oursIds = oursLookUps(folder, t, Clock::now(), &first);
    check(gl_TaskDisconnect(), "gl_TaskDisconnect");
    require(oursIds == liteLookUps(l, lite, t, Clock::now(), &first), "both sides' look-ups find the same objects");
  } else {
    std::fprintf(stderr, "bench: unknown mode %s\n", mode.c_str());
    return 2;
  }
  std::printf("result");
  for (double f : figures) std::printf(" %.6g", f);
  std::printf("\n");
  return 0;
}

// Starts this program again as a child in the given mode; its pid, its
// standard output at *out.
pid_t startChild(const char* self, const std::string& mode, const std::string& folder, const std::string& lite,
                 std::size_t charts, int* out) {
  int pipeEnds[2];
  std::fflush(stdout);
  require(::pipe(pipeEnds) == 0, "pipe");
  const pid_t pid = ::fork();
  require(pid >= 0, "fork");
  if (pid == 0) {
    ::dup2(pipeEnds[1], 1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const std::string n = std::to_string(charts);
    ::execl(self, self, "--child", mode.c_str(), folder.c_str(), lite.c_str(), n.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  *out = pipeEnds[0];
  return pid;
}

// Runs this program again as a child in the given mode; its figures.
std::vector<double> inChild(const char* self, const std::string& mode, const std::string& folder,
                            const std::string& lite, std::size_t charts) {
  int out = -1;
  const pid_t pid = startChild(self, mode, folder, lite, charts, &out);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::size_t at = text.rfind("result");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
    std::fprintf(stderr, "bench: the folder bench's child %s failed\n", mode.c_str());
    std::exit(1);
  }
  std::vector<double> figures;
  std::istringstream line(text.substr(at + 6, text.find('\n', at) - at - 6));
  for (double f = 0; line >> f;) figures.push_back(f);
  return figures;
}

// Runs a killed-ours or killed-sqlite child and kills it with SIGKILL once it
// has made commits commits, while it makes the next.
void killedWriter(const char* self, const std::string& mode, const std::string& folder, const std::string& lite,
                  std::size_t charts, std::size_t commits) {
  int out = -1;
  const pid_t pid = startChild(self, mode, folder, lite, charts, &out);
  std::string text;
  char buffer[4096];
  std::size_t done = 0;
  for (ssize_t got; done < commits && (got = ::read(out, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = text.rfind('\n');
    const std::size_t begin = end == std::string::npos ? std::string::npos : text.rfind("commit ", end);
    if (begin != std::string::npos) done = static_cast<std::size_t>(std::strtoull(text.c_str() + begin + 7, nullptr, 10));
    if (text.size() > 65536) text.erase(0, text.size() - 4096);
  }
  require(done >= commits, "the writer to be killed makes its commits");
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out);
  require(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the writer is killed");
}

// One side's files: ours the folder, SQLite's the file with its WAL and
// shared memory when they stand.
std::vector<std::string> sideFiles(const std::string& dir, bool ours) {
  if (ours) return {dir + "/plant"};
  return {dir + "/direct.db", dir + "/direct.db-wal", dir + "/direct.db-shm"};
}

// Every regular file below path synced to the disk, then, with evict,
// dropped from the page cache, so that the next open reads it from the disk,
// else read through, so that the whole file is in the page cache (a linked
// image another run dropped from it included).
void settle(const std::string& path, bool evict) {
  auto one = [&](const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    if (evict) {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    } else {
      static std::vector<char> buffer(1 << 20);
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
    }
    ::close(fd);
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(path, ec))
      if (e.is_regular_file()) one(e.path());
  } else if (std::filesystem::exists(path, ec)) {
    one(path);
  }
}

// One side's files copied from one directory to another (whatever the other
// held of that side removed first), synced, and dropped from the page cache
// with cold. Our image is linked, not copied: a store never writes an image
// in place (it writes a new one under another name and renames it over),
// which imageTime lets the bench check.
void copySide(const std::string& from, const std::string& to, bool ours, bool cold = false) {
  std::filesystem::create_directories(to);
  const auto source = sideFiles(from, ours), target = sideFiles(to, ours);
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::filesystem::remove_all(target[i]);
    if (!std::filesystem::exists(source[i])) continue;
    if (ours) {
      std::filesystem::create_directories(target[i]);
      for (const auto& e : std::filesystem::directory_iterator(source[i])) {
        const auto into = std::filesystem::path(target[i]) / e.path().filename();
        if (e.path().filename() == "charts.db.image") std::filesystem::create_hard_link(e.path(), into);
        else std::filesystem::copy(e.path(), into, std::filesystem::copy_options::recursive);
      }
    } else {
      std::filesystem::copy(source[i], target[i]);
    }
    settle(target[i], cold);
  }
}

// When our image in dir was last written (0: no image).
std::int64_t imageTime(const std::string& dir) {
  struct stat st{};
  if (::stat((dir + "/plant/charts.db.image").c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A row of the folder's table, its direction said.
void folderRow(const std::string& what, std::size_t n, const std::vector<double>& ours, const std::vector<double>& theirs) {
  const double o = median(ours), t = median(theirs);
  row(what.c_str(), n, o, t, t > o ? "ours cheaper" : t < o ? "SQLite cheaper" : "even");
}

// The load average of the machine, as /proc/loadavg gives it.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// What the store weighs against the image in our folder at dir: the bytes of
// the log's settled entry (its first, of the rows the standing rewrites do
// not take) and of the standing rewrites (the records later sessions wrote
// over the image's); beside them the bytes and count of all the log's
// entries (the settled one and every commit since). Read with SQLite from a
// copy, which is then removed.
struct Pending {
  double logBytes = 0;
  std::size_t entries = 0;
  double settledBytes = 0;
  double rewriteBytes = 0;
};
Pending pendingOf(const std::string& dir, const std::string& scratch) {
  copySide(dir, scratch, true);
  Lite l;
  l.open((scratch + "/plant/charts.db").c_str());
  Pending p;
  sqlite3_stmt* sum = l.prepare("SELECT total(length(entry)), count(*) FROM log");
  require(sqlite3_step(sum) == SQLITE_ROW, "the log's size");
  p.logBytes = sqlite3_column_double(sum, 0);
  p.entries = static_cast<std::size_t>(sqlite3_column_int64(sum, 1));
  sqlite3_reset(sum);
  sqlite3_stmt* settled = l.prepare("SELECT total(length(entry)) FROM log WHERE seq = 1");
  require(sqlite3_step(settled) == SQLITE_ROW, "the settled entry's size");
  p.settledBytes = sqlite3_column_double(settled, 0);
  sqlite3_reset(settled);
  sqlite3_stmt* standing = l.prepare("SELECT value FROM meta WHERE name = 'rewrites_bytes'");
  if (sqlite3_step(standing) == SQLITE_ROW) p.rewriteBytes = sqlite3_column_double(standing, 0);
  sqlite3_reset(standing);
  l.close();
  std::filesystem::remove_all(scratch);
  return p;
}

// The states a folder is left in, each made from the compacted folder by
// untimed sessions on both sides, in the same order.
enum class Made { compacted, commits, rewrote, foldPending, killed, session };
struct FolderState {
  const char* name;
  Made made;
  std::size_t commits = 0;
};

void projectFolder(const char* self, bool quick, std::vector<std::size_t> sizes, const std::vector<std::string>& only) {
  const int runs = quick ? 3 : 5;
  std::printf("\nProject folder in each state a user leaves it: medians of %d runs, our side and SQLite's in turn (each\n"
              "run the other first), each figure in a new process, each run on a fresh copy of the state; warm: the\n"
              "files synced and in the page cache; cold: dropped from it. SQLite: WAL, synchronous=FULL, automatic\n"
              "checkpoints, indexes on (parent, name) and (parent, pos). Bytes: wchar of /proc/self/io, both sides.\n"
              "load average at the start: %s\n",
              runs, loadAverage().c_str());
  header("", "");
  if (sizes.empty()) sizes = quick ? std::vector<std::size_t>{10000} : std::vector<std::size_t>{10000, 100000, 300000, 1000000};
  const FolderState states[] = {
      {"right after a compaction", Made::compacted},
      {"after 1 small commit", Made::commits, 1},
      {"after 1,000 small commits", Made::commits, 1000},
      {"after 5,000 small commits", Made::commits, 5000},
      {"after small commits that rewrote half the records", Made::rewrote},
      {"with a fold pending", Made::foldPending},
      {"after a killed writer", Made::killed, 1000},
      {"after blocks made, deleted, moved", Made::session},
  };
  for (std::size_t objects : sizes) {
    char pattern[] = "/tmp/talvex-folder-XXXXXX";
    require(::mkdtemp(pattern) != nullptr, "a temporary directory");
    const std::string root = pattern, base = root + "/base", scratch = root + "/scratch";
    std::filesystem::create_directories(base);
    // The folder is built in a child too, so that this process stays small;
    // its close is a compaction (no image stood), and SQLite's file is
    // checkpointed whole.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    require(pid >= 0, "fork");
    if (pid == 0) {
      const std::size_t charts = buildFolder(base + "/plant", base + "/direct.db", objects);
      std::FILE* f = std::fopen((root + "/charts").c_str(), "w");
      std::fprintf(f, "%zu\n", charts);
      std::fclose(f);
      std::fflush(stdout);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    require(WIFEXITED(status) && WEXITSTATUS(status) == 0, "building the folder failed");
    std::size_t charts = 0;
    {
      std::ifstream in(root + "/charts");
      in >> charts;
    }
    require(charts > 0, "the folder's charts");
    std::uintmax_t oursBytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(base + "/plant"))
      if (e.is_regular_file()) oursBytes += e.file_size();
    std::printf("files: ours %.1f MB, sqlite %.1f MB; %zu look-ups after each open: %zu charts by path, %zu blocks by name\n",
                static_cast<double>(oursBytes) / 1e6, static_cast<double>(std::filesystem::file_size(base + "/direct.db")) / 1e6,
                kLookUps, std::min(kTargetCharts, charts - 1), kLookUps - std::min(kTargetCharts, charts - 1));
    copySide(base, scratch, true);
    copySide(base, scratch, false);
    inChild(self, "verify", scratch + "/plant", scratch + "/direct.db", charts);
    std::filesystem::remove_all(scratch);
    const std::int64_t baseImageWritten = imageTime(base);
    for (const FolderState& s : states) {
      if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& o) { return std::strstr(s.name, o.c_str()); }))
        continue;
      require(imageTime(base) == baseImageWritten, "the compacted folder's image stays as it was made");
      const std::string dir = root + "/state";
      std::filesystem::remove_all(dir);
      copySide(base, dir, true);
      copySide(base, dir, false);
      std::vector<double> made[2][3];  // the building sessions' figures by side (0 ours)
      std::string note;
      if (s.made == Made::commits) {
        // The commits' session made runs times from the compacted folder; the
        // last one's folder is the state.
        const std::string n = std::to_string(s.commits);
        for (int r = 0; r < runs; ++r) {
          for (int k = 0; k < 2; ++k) {
            const bool ours = (r + k) % 2 == 0;
            copySide(base, dir, ours);
            const auto f = inChild(self, (ours ? "commits-ours-" : "commits-sqlite-") + n, dir + "/plant",
                                   dir + "/direct.db", charts);
            for (int i = 0; i < 3; ++i) made[ours ? 0 : 1][i].push_back(f[i]);
          }
        }
      } else if (s.made == Made::rewrote) {
        // Sessions of small commits, each round doubling the commits, until
        // the standing rewrites (the records written anew over the image's,
        // which a commit's settle takes out of the log) hold half the
        // image's bytes. A round that compacted (a new image written) is
        // undone (our side's files as before it) and tried again with fewer
        // commits, down to 64.
        const double image = static_cast<double>(std::filesystem::file_size(dir + "/plant/charts.db.image"));
        const std::string before = root + "/pending";
        std::size_t total = 0, k = 1024;
        Pending p;
        for (int round = 0; round < 60 && p.rewriteBytes * 2 < image; ++round) {
          copySide(dir, before, true);
          const std::int64_t written = imageTime(dir);
          inChild(self, "commits-ours-" + std::to_string(k), dir + "/plant", dir + "/direct.db", charts);
          if (imageTime(dir) != written) {
            copySide(before, dir, true);
            if (k <= 64) break;
            k /= 4;
            continue;
          }
          total += k;
          p = pendingOf(dir, scratch);
          k = std::min<std::size_t>(k * 2, 65536);
        }
        inChild(self, "commits-sqlite-" + std::to_string(total), dir + "/plant", dir + "/direct.db", charts);
        char text[240];
        std::snprintf(text, sizeof text,
                      "%zu small commits in all; standing rewrites %.0f bytes (%.0f%% of the image's %.0f); log %zu "
                      "entries, %.0f bytes, settled %.0f",
                      total, p.rewriteBytes, 100 * p.rewriteBytes / image, image, p.entries, p.logBytes, p.settledBytes);
        note = text;
      } else if (s.made == Made::foldPending) {
        // Sessions that make blocks, delete and move some (sessionRound; a
        // round each, its blocks growing with the folder) until one more
        // session compacts: the log's settled entry (the rows made, moved
        // and deleted since the image, which a settle leaves in the log and
        // every open reads) passes a quarter of the image at the settle of
        // that session's commit or close. A round of sessions that compacted
        // (a new image written) is undone (our side's files as before it)
        // and tried again with fewer, down to one.
        const double image = static_cast<double>(std::filesystem::file_size(dir + "/plant/charts.db.image"));
        const double logBound = image / 4;
        const std::size_t blocks = std::max<std::size_t>(3, 3 * objects / 10000);
        std::size_t total = 0, k = 8;
        Pending p;
        const std::string before = root + "/pending";
        for (int round = 0; round < 60; ++round) {
          copySide(dir, before, true);
          const std::int64_t written = imageTime(dir);
          inChild(self, "sessions-ours-" + std::to_string(total) + "-" + std::to_string(total + k) + "-" + std::to_string(blocks),
                  dir + "/plant", dir + "/direct.db", charts);
          if (imageTime(dir) != written) {
            copySide(before, dir, true);
            if (k == 1) break;  // one more session compacts: the state is as near as it gets
            k = std::max<std::size_t>(1, k / 4);
            continue;
          }
          total += k;
          p = pendingOf(dir, scratch);
          if (p.settledBytes < logBound / 2) k *= 2;
        }
        inChild(self, "sessions-sqlite-0-" + std::to_string(total) + "-" + std::to_string(blocks), dir + "/plant",
                dir + "/direct.db", charts);
        char text[240];
        std::snprintf(text, sizeof text,
                      "%zu sessions of %zu blocks made, 1 deleted, 1 moved; log %zu entries, %.0f bytes, settled %.0f "
                      "(%.0f%% of a quarter of the image); standing rewrites %.0f bytes",
                      total, blocks, p.entries, p.logBytes, p.settledBytes, 100 * p.settledBytes / logBound, p.rewriteBytes);
        note = text;
      } else if (s.made == Made::killed) {
        killedWriter(self, "killed-ours", dir + "/plant", dir + "/direct.db", charts, s.commits);
        killedWriter(self, "killed-sqlite", dir + "/plant", dir + "/direct.db", charts, s.commits);
        note = "killed with SIGKILL while making its next commit after " + std::to_string(s.commits);
      } else if (s.made == Made::session) {
        inChild(self, "session-ours", dir + "/plant", dir + "/direct.db", charts);
        inChild(self, "session-sqlite", dir + "/plant", dir + "/direct.db", charts);
      }
      // The measured runs, each on a fresh copy of the state: warm, then cold.
      std::vector<double> warm[2][5], cold[2][2];
      const std::string run = root + "/run";
      const std::int64_t imageWritten = imageTime(dir);
      for (int r = 0; r < runs; ++r) {
        require(imageTime(dir) == imageWritten, "a state's image stays as it was made (it is linked into each run)");
        for (int k = 0; k < 2; ++k) {
          const bool ours = (r + k) % 2 == 0;
          const char* mode = ours ? "measure-ours" : "measure-sqlite";
          copySide(dir, run, ours);
          auto f = inChild(self, mode, run + "/plant", run + "/direct.db", charts);
          for (int i = 0; i < 5; ++i) warm[ours ? 0 : 1][i].push_back(f[i]);
          copySide(dir, run, ours, true);
          f = inChild(self, mode, run + "/plant", run + "/direct.db", charts);
          for (int i = 0; i < 2; ++i) cold[ours ? 0 : 1][i].push_back(f[i]);
        }
      }
      std::printf("%s%s%s (load average %s)\n", s.name, note.empty() ? "" : ": ", note.c_str(), loadAverage().c_str());
      const std::string many = std::to_string(kLookUps);
      folderRow("  open + 1 look-up (ms)", objects, warm[0][0], warm[1][0]);
      folderRow("  open + " + many + " look-ups (ms)", objects, warm[0][1], warm[1][1]);
      folderRow("  cold: open + 1 look-up (ms)", objects, cold[0][0], cold[1][0]);
      folderRow("  cold: open + " + many + " look-ups (ms)", objects, cold[0][1], cold[1][1]);
      folderRow("  first commit after the open (ms)", objects, warm[0][2], warm[1][2]);
      folderRow("  close after it (ms)", objects, warm[0][3], warm[1][3]);
      folderRow("  bytes written by that commit and close", objects, warm[0][4], warm[1][4]);
      if (s.made == Made::commits) {
        const std::string n = s.commits == 1 ? "1 small commit" : s.commits == 1000 ? "1,000 small commits"
                              : s.commits == 5000                 ? "5,000 small commits"
                                                                  : std::to_string(s.commits) + " small commits";
        folderRow("  its making: " + n + " (ms)", objects, made[0][0], made[1][0]);
        folderRow("  its making: the close after them (ms)", objects, made[0][1], made[1][1]);
        folderRow("  its making: bytes by commits and close", objects, made[0][2], made[1][2]);
      }
      std::filesystem::remove_all(run);
      std::filesystem::remove_all(dir);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
}

// One walk of ours repeated on a program of n blocks, for a profiler: the
// walk's calls are those of profiledWalk (callgrind: --toggle-collect on it).
__attribute__((noinline)) std::size_t profiledWalk(const std::string& which, const Program& p, TvTransaction t) {
  if (which == "tasks") return walkTaskElements(p, t);
  if (which == "types") return walkBlocksOfTypes(p, t);
  if (which == "resources") return walkResources(p, t);
  if (which == "blockreads") return walkBlockReads(p, t);
  if (which == "iea") return walkIea(p, t);
  if (which == "iea-paras") return walkIeaParas(p, t);
  if (which == "jix") return walkJixBlocks(p, t);
  if (which == "gen") return generationRun(p);  // its own transaction: t is not used
  std::fprintf(stderr, "bench: unknown walk %s (tasks, types, resources, blockreads, iea, iea-paras, jix, gen; each also -cold)\n",
               which.c_str());
  std::exit(2);
}

// The SFC walks after a change each, for a profiler: a step's minimum run
// time set, then the steps and transitions and every step's successors.
int profileSfcCold(std::size_t n, std::size_t repeats) {
  std::unique_ptr<Sfc> s = makeSfc(n);
  std::mt19937_64& random = values();
  std::size_t delivered = 0;
  for (std::size_t i = 0; i < repeats; ++i) {
    check(gl_StepMinRunTimeSet(s->steps[random() % s->steps.size()], static_cast<std::int32_t>(random() % 1000), 1,
                               TV_OWN_TRANSACTION),
          "gl_StepMinRunTimeSet");
    std::uint16_t t = readTx();
    delivered += walkSfc(*s, t) + walkSuccs(*s, t);
    tms_TransactionAbort(t);
  }
  std::printf("sfc-cold at %zu steps: %zu elements in %zu walks\n", n, delivered, repeats);
  return 0;
}

int profile(std::string which, std::size_t n, std::size_t repeats) {
  if (which == "sfc-cold") return profileSfcCold(n, repeats);
  // WALK-cold: each walk in a read transaction of its own, after a random
  // block's input value set and committed, as the table's cold rows.
  const bool cold = which.size() > 5 && which.compare(which.size() - 5, 5, "-cold") == 0;
  if (cold) which.resize(which.size() - 5);
  std::unique_ptr<Program> p = makeProgram(n);
  // The first generation run clears the alteration flags of a new program;
  // the table times the runs after it, so the profile does too.
  if (which == "gen") generationRun(*p);
  std::mt19937_64& random = values();
  std::size_t delivered = 0;
  double walking = 0;  // the walks' CPU time, the changes before cold walks left out
  std::uint16_t t = cold ? 0 : readTx();
  for (std::size_t i = 0; i < repeats; ++i) {
    if (!cold) {
      const double a = cpuNs();
      delivered += profiledWalk(which, *p, t);
      walking += cpuNs() - a;
      continue;
    }
    const auto& [id, dataType] = p->inputs[random() % p->inputs.size()];
    char value[257] = {};
    std::snprintf(value, sizeof value, "%s", valueFor(dataType, random).c_str());
    check(gl_ParaValueSet2(id, value, TV_OWN_TRANSACTION), "gl_ParaValueSet2");
    const double a = cpuNs();
    const std::uint16_t c = readTx();
    delivered += profiledWalk(which, *p, c);
    tms_TransactionAbort(c);
    walking += cpuNs() - a;
  }
  if (!cold) tms_TransactionAbort(t);
  std::printf("%s%s at %zu blocks: %zu elements in %zu walks, %.1f ns per element\n", which.c_str(),
              cold ? "-cold" : "", n, delivered, repeats, walking / static_cast<double>(std::max<std::size_t>(delivered, 1)));
  return 0;
}

}  // namespace

// The file of the event-log module mapped into this process, or "" if none is.
std::string eventLogModuleMapped() {
  std::string found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        if (std::filesystem::path(info->dlpi_name).filename() != SARNET_MODULE_FILE) return 0;
        *static_cast<std::string*>(out) = info->dlpi_name;
        return 1;
      },
      &found);
  return found;
}

// talvex_whole_bench --event-log-check: a generation run sends the library's
// first trace line, which binds the event-log module where the library looks
// for it; prints the module's file if it was then mapped.
int eventLogCheck() {
  std::unique_ptr<Program> p = makeProgram(10);
  generationRun(*p);
  std::printf("%s", eventLogModuleMapped().c_str());
  return 0;
}

// The header's account of the library and its event log, checked in a process
// of its own so that no part's process has the module loaded beforehand. With a
// log file set (TALVEX_SETTINGS), every call formats and sends its trace lines,
// a cost the figures include; without one, each channel falls silent after its
// first line.
std::string eventLogState() {
  Dl_info info{};
  std::string library = "(not found)";
  if (dladdr(reinterpret_cast<void*>(&gl_ErrorIdGet), &info) && info.dli_fname) library = info.dli_fname;
  // The shell popen runs would be /proc/self/exe itself: name the bench's file.
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --event-log-check";
  std::string module;
  FILE* check = ::popen(command.c_str(), "r");
  require(check != nullptr, "the event-log check");
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, check)) > 0;) module.append(buffer, got);
  require(::pclose(check) == 0, "the event-log check");
  const char* settings = std::getenv("TALVEX_SETTINGS");
  return "the library: " + library + "\nits event-log module, checked by a generation run in a process of its own: " +
         (module.empty() ? std::string("not loaded, the event log is off") : "loaded from " + module) +
         "\nTALVEX_SETTINGS " + (settings && *settings ? std::string("names ") + settings
                                                       : std::string("unset (no log file: each channel falls silent after its first line)"));
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--event-log-check") == 0) return eventLogCheck();
  if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
    return child(argv[2], argv[3], argv[4], static_cast<std::size_t>(std::strtoull(argv[5], nullptr, 10)));
  // talvex_whole_bench --profile WALK N [REPEATS]: one walk only, no table.
  if (argc >= 4 && std::strcmp(argv[1], "--profile") == 0)
    return profile(argv[2], static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)),
                   argc > 4 ? static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10)) : 10);
  // Arguments: --quick, and the parts to run (walks sfc lookups folder; none: all).
  bool quick = false;
  std::vector<std::string> parts;
  std::vector<std::size_t> folderSizes;  // --folder-sizes=N,N,...: the folder part's sizes
  std::vector<std::string> folderStates;  // --folder-state=TEXT (repeatable): only the states whose name holds TEXT
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strncmp(argv[i], "--folder-sizes=", 15) == 0) {
      std::istringstream list(argv[i] + 15);
      for (std::string size; std::getline(list, size, ',');)
        if (std::strtoull(size.c_str(), nullptr, 10) > 0) folderSizes.push_back(std::strtoull(size.c_str(), nullptr, 10));
    }
    else if (std::strncmp(argv[i], "--folder-state=", 15) == 0) folderStates.emplace_back(argv[i] + 15);
    else parts.emplace_back(argv[i]);
  }
  auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
  std::printf("every ratio: SQLite's cost divided by ours (above 1: ours is cheaper)\n"
              "kept between calls by both sides: a block's type (SQLite: a map of type rows by id, filled on first\n"
              "use) and, for a path, the CPU (SQLite: a map of CPU ids by name); SQLite runs each walk in a read\n"
              "transaction with kept prepared statements and a covering index; values drawn with seed %llu;\n"
              "%s\n",
              static_cast<unsigned long long>(runSeed()), eventLogState().c_str());
  const auto a = Clock::now();
  // The memory rows measure the heap's growth, so the look-ups run first, in
  // a process of their own: neither side reuses memory an earlier part freed.
  if (wanted("lookups")) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      lookUps(quick ? 100000 : 1000000);
      std::fflush(stdout);
      std::_Exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the look-ups and memory part failed\n");
      return 1;
    }
  }
  if (wanted("walks")) programWalks(quick);
  if (wanted("sfc")) sfcWalks(quick);
  if (wanted("folder")) projectFolder("/proc/self/exe", quick, folderSizes, folderStates);
  std::printf("\nwall time %.0f s\n", msSince(a) / 1000);
  return 0;
}
