// Walks, look-ups and creation at growing sizes, each beside an in-memory
// SQLite database that holds the same rows (id, kind, parent, position, name,
// record) indexed on parent+position and parent+name and does the same work in
// the same run. Every figure is the median of seven runs; the ratio column is
// SQLite's time divided by ours (above 1: we are faster).
//
//   talvex_scale_bench [--quick]   (--quick: 100k objects instead of 1M)
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/blocks/block_edit.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "quassel/store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kCpus = 10;
constexpr int kChartsPerCpu = 334;

// A REAL parameter type added at the end of a block type.
std::uint64_t paraTypeMake(std::uint16_t t, std::uint64_t type, const char* name, std::int32_t direction,
                           std::uint64_t* paraType) {
  // Fields not set below go in as zeros. The copy stops at the size of the array, so a name that
  // fills it completely has no terminator.
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, strnlen(name, sizeof set.name));
  set.paraClass = direction;
  set.dataType = SRV_DT_REAL;
  set.flag176 = 1;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  return srv_ParaTypeCreate(t, type, &set, &address, 0, paraType);
}

// Ends the program at the first failure, because the later steps use the ids that the earlier ones
// deliver.
void check(std::uint64_t r, const char* what) {
  if (rms_ErrorIdGet(r) != 0) {
    std::fprintf(stderr, "setup: %s failed with 0x%X\n", what, rms_ErrorIdGet(r));
    std::exit(1);
  }
}

std::string numbered(const char* prefix, std::size_t i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

// Nanoseconds per operation: the median of kRuns runs of f, which does ops operations.
double median(std::size_t ops, const std::function<void()>& f) {
  // Slow cases stop early: at most about ten seconds of runs.
  std::vector<double> v;
  double spent = 0;
  // The first run is unconditional; another starts only while the sum is below 10e9 ns. A case of
  // 4 s a run gets three runs (0, 4 and 8 s spent) and stops at 12 s, so the limit can be passed
  // by the length of one run.
  for (int i = 0; i < kRuns && (i < 1 || spent < 10e9); ++i) {
    auto a = Clock::now();
    f();
    auto b = Clock::now();
    double ns = std::chrono::duration<double, std::nano>(b - a).count();
    spent += ns;
    v.push_back(ns / static_cast<double>(ops));
  }
  std::sort(v.begin(), v.end());
  // Seven runs give index 3, the true middle. An even number of runs gives the upper of the two
  // middle values: of two runs, the slower.
  return v[v.size() / 2];
}

void row(const char* what, double ours, double theirs) {
  std::printf("%-44s %12.1f %12.1f %8.2f\n", what, ours, theirs, theirs > 0 ? theirs / ours : 0.0);
  std::fflush(stdout);
}
void single(const char* what, double ours) {
  std::printf("%-44s %12.1f\n", what, ours);
  std::fflush(stdout);
}

// The figure is for the whole process, so a difference of two readings belongs to one side only if
// nothing else allocated in between.
std::size_t heapInUse() { return mallinfo2().uordblks; }

// ---- the SQLite side ----------------------------------------------------------------

struct Lite {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* byId = nullptr;
  sqlite3_stmt* children = nullptr;
  sqlite3_stmt* byName = nullptr;
  // A high-water mark that relies on new objects having higher ids than those already copied. Rows
  // copied once are not refreshed when their object changes later.
  std::uint64_t mirrored = 0;  // objects up to this id are in the table
  // The next position under each parent. A parent not seen before starts at 0 through operator[].
  std::map<std::uint64_t, std::int64_t> nextPos;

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
    return s;
  }
  // Must run once before any other method that uses the statements. The statements are compiled
  // against the table, so they come after it, and the indexes exist before the first row, so each
  // insert also pays for keeping them up to date.
  void open() {
    sqlite3_open(":memory:", &db);
    exec("CREATE TABLE obj(id INTEGER PRIMARY KEY, kind INTEGER, parent INTEGER, pos INTEGER, name TEXT, rec BLOB)");
    exec("CREATE INDEX obj_pos ON obj(parent, pos)");
    exec("CREATE INDEX obj_name ON obj(parent, name)");
    insert = prepare("INSERT INTO obj VALUES(?,?,?,?,?,?)");
    byId = prepare("SELECT rec FROM obj WHERE id=?");
    children = prepare("SELECT id, kind, name, rec FROM obj WHERE parent=? ORDER BY pos");
    byName = prepare("SELECT id FROM obj WHERE parent=? AND name=?");
  }
  void add(std::int64_t id, std::int64_t kind, std::int64_t parent, const std::string& name, const void* rec,
           std::size_t size) {
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_int64(insert, 2, kind);
    sqlite3_bind_int64(insert, 3, parent);
    // Positions follow the order of the calls: the first child of a parent gets 0, the next 1. The
    // ordered scan therefore returns children in the order they were added.
    sqlite3_bind_int64(insert, 4, nextPos[static_cast<std::uint64_t>(parent)]++);
    // An object without a name is stored as NULL, which name=? does not match, so find cannot
    // return it. The text is copied by SQLite, while the record below is not and must stay valid
    // until the step is done.
    if (name.empty()) sqlite3_bind_null(insert, 5);
    else sqlite3_bind_text(insert, 5, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 6, rec, static_cast<int>(size), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      std::fprintf(stderr, "sqlite insert: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_reset(insert);
  }
  // The row of a store object: charts are grouped under their CPU (for the
  // CPU's chart list), everything else under its content parent.
  void addObject(const talvex::quassel::Object& o, std::uint64_t group) {
    // Only blocks and charts carry a name into the table; it is cut out of the record by offset
    // and length, so it needs no terminator there. Other kinds keep the empty string.
    std::string name;
    if (o.kind == OK_BLOCK) name = talvex::rec::block::name.length(o.record.data()) ? std::string(
        reinterpret_cast<const char*>(o.record.data()) + talvex::rec::block::name.off,
        talvex::rec::block::name.length(o.record.data())) : std::string();
    if (o.kind == OK_CHART) name = std::string(
        reinterpret_cast<const char*>(o.record.data()) + talvex::rec::chart::name.off,
        talvex::rec::chart::name.length(o.record.data()));
    add(static_cast<std::int64_t>(o.id), o.kind, static_cast<std::int64_t>(group), name, o.record.data(),
        o.record.size());
  }
  // Copies the store's objects created since the last call.
  void mirror(const std::map<std::uint64_t, std::uint64_t>& chartCpu) {
    exec("BEGIN");
    auto& s = talvex::quassel::store();
    // The new mark is gathered apart from mirrored, so the walk need not come in id order. With
    // mirrored at 100 and objects visited as 105, then 103, both are compared with 100 and both
    // are copied; raising mirrored at once would lose 103.
    std::uint64_t top = mirrored;
    s.forEachObject([&](const talvex::quassel::Object& o) {
      if (o.id <= mirrored) return;
      top = std::max(top, o.id);
      std::uint64_t group = 0;
      // A chart made by makeChart is filed under its CPU even if it has a content parent, which is
      // what lets scan and find take a CPU id. An object with neither entry gets group 0.
      auto c = chartCpu.find(o.id);
      if (c != chartCpu.end()) group = c->second;
      else if (const auto* n = s.node(LK_CONTENT, o.id)) group = n->parent;
      addObject(o, group);
    });
    mirrored = top;
    exec("COMMIT");
  }
  std::size_t rows() {
    sqlite3_stmt* s = prepare("SELECT count(*) FROM obj");
    sqlite3_step(s);
    std::size_t n = static_cast<std::size_t>(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    return n;
  }
  // Reads every child of a parent in order: the ordered child scan.
  std::size_t scan(std::uint64_t parent) {
    sqlite3_bind_int64(children, 1, static_cast<std::int64_t>(parent));
    std::size_t n = 0, bytes = 0;
    while (sqlite3_step(children) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_int64(children, 0) & 1);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(children, 2));
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(children, 3));
      ++n;
    }
    sqlite3_reset(children);
    // bytes & 0 is always 0, so the answer is the plain number of children; the term only gives
    // the gathered bytes a use.
    return n + (bytes & 0);
  }
  std::int64_t find(std::uint64_t parent, const std::string& name) {
    sqlite3_bind_int64(byName, 1, static_cast<std::int64_t>(parent));
    sqlite3_bind_text(byName, 2, name.c_str(), -1, SQLITE_STATIC);
    // Answers 0 when nothing matches. The name is bound without a copy, which holds because the
    // caller's string outlives the single step made here.
    std::int64_t id = sqlite3_step(byName) == SQLITE_ROW ? sqlite3_column_int64(byName, 0) : 0;
    sqlite3_reset(byName);
    return id;
  }
  int read(std::uint64_t id) {
    sqlite3_bind_int64(byId, 1, static_cast<std::int64_t>(id));
    int n = sqlite3_step(byId) == SQLITE_ROW ? sqlite3_column_bytes(byId, 0) : 0;
    // Touching the first byte makes the read reach the content and not just its length: a record
    // of 200 bytes starting with 5 gives 205. The pointer is valid only until the reset, so the
    // byte is taken before it.
    const void* b = sqlite3_column_blob(byId, 0);
    n += b ? static_cast<const unsigned char*>(b)[0] : 0;
    sqlite3_reset(byId);
    return n;
  }
};

// ---- our side --------------------------------------------------------------------------

struct Chart {
  // chart is the id passed to the walks and look-ups of our side; body is the parent under which
  // the SQLite side finds the same chart's blocks. Mixing them up would make a scan come back
  // empty.
  std::uint64_t chart = 0, body = 0;
  // An index into World::cpus and World::types, not an object id.
  std::size_t cpu = 0;
  std::string path;
  // blocks and names run in parallel: names[i] is the name of blocks[i], and the length also
  // supplies the number of the next block.
  std::vector<std::uint64_t> blocks;
  std::vector<std::string> names;
};

struct World {
  std::uint64_t project = 0;
  std::vector<std::uint64_t> cpus;
  std::uint64_t type = 0;            // the block type of the first CPU
  std::vector<std::uint64_t> types;  // a block type per CPU
  std::map<std::uint64_t, std::uint64_t> chartCpu;  // every chart made: its CPU
  std::vector<Chart> filler;                          // charts of the CPUs
  std::size_t fillerBlocks = 0;
  Lite lite;

  // The order is fixed by the ids: the project is needed for the CPUs, each CPU for its block
  // type, and each block type for its three parameters. The types of the ten CPUs share one write
  // transaction. Must be called once, before any chart is made.
  void setUp() {
    check(gl_ProjectCreate(0, "SCALE", 0, TV_OWN_TRANSACTION), "gl_ProjectCreate");
    check(gl_ProjectIdGet("SCALE", project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
    CpuCreateInfo info{CF_IEC, 0};
    for (int i = 0; i < kCpus; ++i) {
      std::uint64_t cpu = 0;
      check(gl_CpuCreate(project, 0, numbered("AS", static_cast<std::size_t>(i)).c_str(), &info, &cpu,
                         TV_OWN_TRANSACTION),
            "gl_CpuCreate");
      cpus.push_back(cpu);
    }
    std::uint16_t t = 0;
    check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
    for (std::uint64_t cpu : cpus) {
      std::uint64_t bt = 0;
      BlockTypeSetRecord header;
      std::memset(&header, 0, sizeof header);
      std::memcpy(header.name, "PID", 3);
      header.typeClass = 1;
      check(srv_BlockTypeCreate(t, cpu, &header, nullptr, &bt), "srv_BlockTypeCreate");
      std::uint64_t pt = 0;
      check(paraTypeMake(t, bt, "IN1", 1, &pt), "para type");
      check(paraTypeMake(t, bt, "IN2", 1, &pt), "para type");
      check(paraTypeMake(t, bt, "OUT", 2, &pt), "para type");
      types.push_back(bt);
    }
    // This is the type of CPU 0, so it fits only charts made with cpuIndex 0, as the timed one in
    // main is.
    type = types[0];
    check(tms_TransactionCommit(t), "commit");
    lite.open();
  }

  Chart makeChart(std::size_t cpuIndex, const std::string& name) {
    ChartCreateInput in;
    std::memset(&in, 0, sizeof in);
    // Copying at most size - 1 bytes leaves the last zero from the memset as terminator; a longer
    // name is cut.
    std::strncpy(in.name, name.c_str(), sizeof in.name - 1);
    in.kind = 1;
    Chart c;
    c.cpu = cpuIndex;
    check(gl_ChartCreate(cpus[cpuIndex], 0, &in, &c.chart, TV_OWN_TRANSACTION), "gl_ChartCreate");
    // Has to be recorded before the next mirror call, which copies a chart only once and takes its
    // group from this map.
    chartCpu[c.chart] = cpus[cpuIndex];
    std::uint16_t t = 0;
    check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
    check(srv_ReplicationIdGet(t, c.chart, &c.body), "srv_ReplicationIdGet");
    // The transaction only read, so there is nothing to commit and abort simply ends it.
    tms_TransactionAbort(t);
    char chartPath[286], programPath[257];
    check(gl_ChartPathGet(c.chart, chartPath, programPath, TV_OWN_TRANSACTION), "gl_ChartPathGet");
    c.path = chartPath;
    return c;
  }

  // Blocks added to a chart in one transaction through the server.
  void addBlocks(Chart& c, std::size_t n, std::uint16_t t) {
    for (std::size_t i = 0; i < n; ++i) {
      // Numbering continues from the blocks already there, so names stay unique over repeated
      // calls: after B0 to B9 the next call starts at B10. The position uses i instead and starts
      // again with each call: i = 499 gives (500, 1) and i = 500 gives (1, 2).
      std::string name = numbered("B", c.blocks.size());
      std::uint64_t block = 0;
      check(srv_BlockCreate(t, c.chart, types[c.cpu], name.c_str(), 0, static_cast<std::uint16_t>(1 + i % 500),
                            static_cast<std::uint16_t>(1 + i / 500), &block, 0),
            "srv_BlockCreate");
      c.blocks.push_back(block);
      c.names.push_back(name);
    }
  }
  // One call is one commit, so the caller sets the size of a transaction through n. The other
  // overload leaves beginning and committing to its caller.
  void addBlocks(Chart& c, std::size_t n) {
    std::uint16_t t = 0;
    check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
    addBlocks(c, n, t);
    check(tms_TransactionCommit(t), "commit");
  }
};

World& world() {
  // The first call only creates an empty World; main must run setUp on it before anything else
  // uses it.
  static World w;
  return w;
}

// One full jix_BlocksGet walk of a chart; answers the objects delivered.
std::size_t walkBlocks(std::uint64_t chart, std::uint16_t t) {
  std::size_t n = 0;
  OutBlock out;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId object = 0, group = 0, typeLink = 0;
    std::uint32_t e = gl_ErrorIdGet(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &group, &typeLink, &out, t));
    // The last-item code still delivers a block, so it is counted before it ends the loop: nine
    // RES_OK and one RES_LAST_ITEM_BLOCK make 10. Any other code ends the walk uncounted, so a
    // failure shows up as a number that is too small.
    if (e == RES_OK || e == RES_LAST_ITEM_BLOCK) ++n;
    if (e != RES_OK) break;
  }
  return n;
}

// One full gl_ChartsGet walk from a CPU.
std::size_t walkCpuCharts(std::uint64_t cpu, std::uint16_t t) {
  std::size_t n = 0;
  OutChart out;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId chart = 0;
    std::uint32_t e = gl_ErrorIdGet(gl_ChartsGet(mode, cpu, out, chart, t));
    // As in walkBlocks, the code for the last chart counts and then stops the walk.
    if (e == RES_OK || e == RES_LAST_CHART) ++n;
    if (e != RES_OK) break;
  }
  return n;
}

// The caller must end the transaction with tms_TransactionAbort.
std::uint16_t readTx() {
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
  return t;
}

// Point reads and look-ups by id and name, at the present size.
void pointReads(const char* label, std::vector<std::uint64_t> objects, Chart& named) {
  World& w = world();
  // Brings the table up to the store's present size before anything is timed, so both sides search
  // the same objects.
  w.lite.mirror(w.chartCpu);
  char what[96];
  std::uint16_t t = readTx();
  constexpr std::size_t kOps = 20000;
  std::vector<std::uint64_t> order;
  // The stride spreads the reads instead of going through neighbours. With 150 objects 7919 % 150
  // is 119, which gives 0, 119, 88 and so on and visits all 150 before repeating. Both sides use
  // this same order.
  for (std::size_t i = 0; i < kOps; ++i) order.push_back(objects[(i * 7919) % objects.size()]);
  char comment[300];
  double ours = median(kOps, [&] {
    for (std::uint64_t id : order) gl_ObjectCommentGet(id, comment, t);
  });
  // A volatile sum has to be carried out, so the compiler cannot drop the SQLite loops whose
  // results nobody reads.
  volatile int sink = 0;
  double theirs = median(kOps, [&] {
    for (std::uint64_t id : order) sink = sink + w.lite.read(id);
  });
  std::snprintf(what, sizeof what, "gl_ObjectCommentGet %s", label);
  row(what, ours, theirs);
  OutObject obj;
  // Only our side is timed again; theirs still holds the read by id from above, so both rows
  // compare with the same SQLite figure.
  ours = median(kOps, [&] {
    for (std::uint64_t id : order) gl_ObjectAttributesGet(id, &obj, t);
  });
  std::snprintf(what, sizeof what, "gl_ObjectAttributesGet %s", label);
  row(what, ours, theirs);

  // A block by name within its chart.
  std::vector<std::pair<std::string, BlockIdNameRecord>> recs;
  // The keys are built before the clock starts, so making strings and records is not charged to
  // either side. 4096 is a power of two, so i & 4095 runs through them in a circle: i = 4096 takes
  // key 0 again.
  for (std::size_t i = 0; i < 4096; ++i) {
    const std::string& name = named.names[(i * 7919) % named.names.size()];
    BlockIdNameRecord r{};
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
    recs.emplace_back(name, r);
  }
  ours = median(kOps, [&] {
    for (std::size_t i = 0; i < kOps; ++i) {
      TvObjectId id = 0;
      gl_BlockIdGet(named.chart, &recs[i & 4095].second, &id, t);
    }
  });
  theirs = median(kOps, [&] {
    // Here the parent is the body and not the chart id, because mirror files blocks under their
    // content parent.
    for (std::size_t i = 0; i < kOps; ++i) sink = sink + static_cast<int>(w.lite.find(named.body, recs[i & 4095].first));
  });
  std::snprintf(what, sizeof what, "gl_BlockIdGet (%zu blocks) %s", named.names.size(), label);
  row(what, ours, theirs);

  // A chart by its path: the CPUs' charts, or at the small size (before they
  // are made) the named block's chart. The first look-up must find its chart.
  std::vector<const Chart*> charts;
  // The pointers lead into w.filler, so it must not grow while they are in use.
  for (std::size_t i = 0; i < 4096; ++i)
    charts.push_back(w.filler.empty() ? &named : &w.filler[(i * 7919) % w.filler.size()]);
  TvObjectId found = 0;
  check(gl_ChartIdGet(w.project, charts[0]->path.c_str(), &found, t), "gl_ChartIdGet");
  if (found != charts[0]->chart) {
    std::fprintf(stderr, "gl_ChartIdGet found %llu, not %llu\n", static_cast<unsigned long long>(found),
                 static_cast<unsigned long long>(charts[0]->chart));
    std::exit(1);
  }
  ours = median(kOps, [&] {
    for (std::size_t i = 0; i < kOps; ++i) {
      TvObjectId id = 0;
      gl_ChartIdGet(w.project, charts[i & 4095]->path.c_str(), &id, t);
    }
  });
  std::vector<std::pair<std::uint64_t, std::string>> keys;
  // The SQLite key is the CPU and the last part of the path: a path ending in \F12 gives F12.
  // Without a backslash rfind answers npos, npos + 1 wraps to 0 and the whole path is the name.
  for (const Chart* c : charts) keys.emplace_back(w.chartCpu[c->chart], c->path.substr(c->path.rfind('\\') + 1));
  theirs = median(kOps, [&] {
    for (std::size_t i = 0; i < kOps; ++i) sink = sink + static_cast<int>(w.lite.find(keys[i & 4095].first, keys[i & 4095].second));
  });
  std::snprintf(what, sizeof what, "gl_ChartIdGet (%zu charts) %s", w.filler.empty() ? std::size_t{1} : w.filler.size(),
                label);
  row(what, ours, theirs);
  tms_TransactionAbort(t);
}

// A write transaction changing 100 records, aborted.
void abort100(const char* label, const std::vector<std::uint64_t>& objects) {
  // Runs on over all transactions and runs, so each transaction takes the next 100 objects. With
  // 150 objects the first takes 0 to 99 and the second 100 to 149 and then 0 to 49. Fewer than 100
  // objects would put the same one into a transaction twice.
  std::size_t next = 0;
  // A run is 100 transactions counted as one operation; the division by 100 makes it the time of
  // one transaction. That time includes the begin and the 100 writes, not the abort alone.
  double ours = median(1, [&] {
    for (int rep = 0; rep < 100; ++rep) {
      std::uint16_t t = 0;
      tms_TransactionBegin(0xFFFF, TM_WRITE, &t);
      for (int k = 0; k < 100; ++k) {
        void* p = nullptr;
        tms_ObjectWrite(t, objects[next++ % objects.size()], &p);
        // Flips one bit, so the record really differs from its old content when the abort comes.
        // The objects passed in need records of at least 41 bytes.
        static_cast<std::uint8_t*>(p)[40] ^= 1;
      }
      tms_TransactionAbort(t);
    }
  }) / 100.0;
  char what[96];
  std::snprintf(what, sizeof what, "abort of 100 changes %s", label);
  single(what, ours);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::size_t large = quick ? 100000 : 1000000;
  World& w = world();
  w.setUp();
  std::printf("%-44s %12s %12s %8s\n", "ns per operation", "ours", "sqlite", "ratio");

  // ~1k objects: a few charts with blocks.
  Chart small = w.makeChart(0, "SMALL");
  w.addBlocks(small, 150);
  std::vector<std::uint64_t> smallObjects;
  for (std::uint64_t b : small.blocks) smallObjects.push_back(b);
  std::printf("# objects: %zu\n", static_cast<std::size_t>(quassel_ctl_ObjectCount()));
  pointReads("1k", smallObjects, small);
  abort100("1k", smallObjects);

  // Creation: blocks 10-19 and 9,990-9,999 of one chart through jix_BlockCreate,
  // each with its own transaction; SQLite inserts the same five rows each.
  Chart big = w.makeChart(0, "BIG");
  auto createTimed = [&](std::size_t from, std::size_t to) {
    std::vector<double> each;
    for (std::size_t i = from; i < to; ++i) {
      JixBlockCreateInput in{};
      JixBlockCreateResult out{};
      std::string name = numbered("B", i);
      std::memcpy(in.name, name.data(), std::min(name.size(), sizeof in.name - 1));
      in.posX = static_cast<std::uint16_t>(1 + i % 500);
      in.posY = static_cast<std::uint16_t>(1 + i / 500);
      // Only the create call with its own transaction lies between the two clock readings;
      // building the name and the input comes before.
      auto a = Clock::now();
      check(jix_BlockCreate(big.chart, w.type, &in, 0, 0, 0, 0, &out, TV_OWN_TRANSACTION), "jix_BlockCreate");
      each.push_back(std::chrono::duration<double, std::nano>(Clock::now() - a).count());
      // Keeps the chart's lists complete, since addBlocks takes its next number from their length.
      big.blocks.push_back(out.block);
      big.names.push_back(name);
    }
    std::sort(each.begin(), each.end());
    // Ten timings give index 5, the sixth smallest.
    return each[each.size() / 2];
  };
  w.addBlocks(big, 10);
  double at10 = createTimed(10, 20);
  // The rest in one transaction each 1,000 blocks: the bulk rate.
  std::size_t before = quassel_ctl_ObjectCount();
  auto a = Clock::now();
  // 20 blocks exist by now, and 9 * 1000 + 970 more make 9,990, exactly where the second timed
  // range begins. Changing one of these numbers means changing the others, or names would repeat
  // or leave a gap.
  for (int k = 0; k < 10; ++k) w.addBlocks(big, k == 9 ? 970 : 1000);
  // Divided by the growth in objects, not by the number of blocks, to match the SQLite figure
  // below, which is per row.
  double bulkNs = std::chrono::duration<double, std::nano>(Clock::now() - a).count() /
                  static_cast<double>(quassel_ctl_ObjectCount() - before);
  double at10000 = createTimed(9990, 10000);
  single("jix_BlockCreate, 10th block of a chart", at10);
  single("jix_BlockCreate, 10,000th block of a chart", at10000);
  std::printf("%-44s %12.2f\n", "ratio 10,000th / 10th (target <= 2)", at10000 / at10);

  // Walks of charts of 10, 100, 1,000 and 10,000 blocks.
  Chart walked[3] = {w.makeChart(0, "W10"), w.makeChart(0, "W100"), w.makeChart(0, "W1000")};
  w.addBlocks(walked[0], 10);
  w.addBlocks(walked[1], 100);
  w.addBlocks(walked[2], 1000);
  w.lite.mirror(w.chartCpu);
  // Bulk insertion of SQLite: the same rows again in one transaction.
  {
    // A second database, so that w.lite does not receive the rows twice.
    Lite other;
    other.open();
    auto& s = talvex::quassel::store();
    std::vector<const talvex::quassel::Object*> rows;
    // The walk over the store is done before the clock starts. The pointers are used only while
    // the store stays unchanged.
    s.forEachObject([&](const talvex::quassel::Object& o) { rows.push_back(&o); });
    auto b = Clock::now();
    other.exec("BEGIN");
    for (const auto* o : rows) {
      const auto* n = s.node(LK_CONTENT, o->id);
      other.addObject(*o, n ? n->parent : 0);
    }
    other.exec("COMMIT");
    double liteNs = std::chrono::duration<double, std::nano>(Clock::now() - b).count() / static_cast<double>(rows.size());
    row("bulk creation, per object", bulkNs, liteNs);
    sqlite3_close(other.db);
  }
  std::uint16_t t = readTx();
  double perChildAt10 = 0;
  // The chart of 10 blocks must come before the one of 10,000, whose ratio divides by
  // perChildAt10.
  for (Chart* c : {&walked[0], &walked[1], &walked[2], &big}) {
    std::size_t n = c->blocks.size();
    double ours = median(n, [&] { walkBlocks(c->chart, t); });
    double theirs = median(n, [&] { w.lite.scan(c->body); });
    // A walk that broke off early would look fast, so the count is compared with the blocks known
    // to be in the chart.
    if (walkBlocks(c->chart, t) != n) {
      std::fprintf(stderr, "walk of %zu blocks delivered %zu\n", n, walkBlocks(c->chart, t));
      return 1;
    }
    char what[96];
    std::snprintf(what, sizeof what, "jix_BlocksGet walk, per block, %zu blocks", n);
    row(what, ours, theirs);
    if (n == 10) perChildAt10 = ours;
    if (n == 10000) std::printf("%-44s %12.2f\n", "ratio per block 10,000 / 10 (target <= 1.5)", ours / perChildAt10);
  }
  tms_TransactionAbort(t);

  // The charts of one CPU of ten, 334 each.
  for (std::size_t cpu = 0; cpu < w.cpus.size(); ++cpu)
    for (int i = 0; i < kChartsPerCpu; ++i) w.filler.push_back(w.makeChart(cpu, numbered("F", w.filler.size())));
  w.lite.mirror(w.chartCpu);
  t = readTx();
  {
    // CPU 3 holds filler charts only; CPU 0 also has the five charts made earlier and would give a
    // larger count.
    std::size_t n = walkCpuCharts(w.cpus[3], t);
    double ours = median(1, [&] { walkCpuCharts(w.cpus[3], t); });
    double theirs = median(1, [&] { w.lite.scan(w.cpus[3]); });
    char what[96];
    std::snprintf(what, sizeof what, "gl_ChartsGet walk of a CPU (%zu charts)", n);
    row(what, ours, theirs);
  }
  tms_TransactionAbort(t);

  // Grow to the large size: blocks spread over the CPUs' charts.
  std::size_t heap0 = heapInUse(), objects0 = quassel_ctl_ObjectCount();
  // Goes round the charts with 50 blocks at a time, which keeps them about equally full. The count
  // is tested between batches, so the end size can exceed large by part of a batch.
  for (std::size_t i = 0; quassel_ctl_ObjectCount() < large; ++i) w.addBlocks(w.filler[i % w.filler.size()], 50);
  std::size_t ourBytes = heapInUse() - heap0, added = quassel_ctl_ObjectCount() - objects0;
  // Our growth is read before the mirror and SQLite's after it, so the two do not mix. The table
  // was up to date before the growth, so this mirror adds just the new objects.
  std::size_t heap1 = heapInUse(), rows1 = w.lite.rows();
  w.lite.mirror(w.chartCpu);
  std::size_t liteBytes = heapInUse() - heap1, liteRows = w.lite.rows() - rows1;
  std::printf("# objects: %zu\n", static_cast<std::size_t>(quassel_ctl_ObjectCount()));
  row("memory per object (bytes; ratio: sqlite/ours)", static_cast<double>(ourBytes) / static_cast<double>(added),
      static_cast<double>(liteBytes) / static_cast<double>(liteRows));

  const char* label = quick ? "100k" : "1M";
  std::vector<std::uint64_t> largeObjects;
  // Every seventh chart is enough for a sample from all CPUs: indices 0, 7, 14 and on, 478 of the
  // 3,340 charts.
  for (std::size_t i = 0; i < w.filler.size(); i += 7)
    for (std::uint64_t b : w.filler[i].blocks) largeObjects.push_back(b);
  pointReads(label, largeObjects, big);
  abort100(label, smallObjects);  // the same objects as at 1k
  t = readTx();
  {
    // The same chart as in the earlier walks, unchanged since, so a difference from that figure
    // comes from the size of the store around it and not from the chart.
    double ours = median(big.blocks.size(), [&] { walkBlocks(big.chart, t); });
    double theirs = median(big.blocks.size(), [&] { w.lite.scan(big.body); });
    char what[96];
    std::snprintf(what, sizeof what, "jix_BlocksGet walk, per block, 10000 blocks %s", label);
    row(what, ours, theirs);
  }
  tms_TransactionAbort(t);
  return 0;
}
