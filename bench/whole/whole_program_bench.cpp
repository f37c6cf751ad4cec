// Whole-program walks, random look-ups by name, memory per object, the open
// of a project folder and the bytes of a small commit, each beside SQLite
// doing the same work in the same process (an in-memory database holding the
// same rows, prepared statements, indexed as the work needs; a WAL file for
// the folder figures).
//
// Programs of 10, 100, 1,000 and 10,000 blocks (charts of up to 100 blocks,
// every block in the run sequence of the CPU's task CYCLE, a DB of three
// elements per block) and SFC charts of 10 to 1,000 steps, built through the
// exports as a client builds them. For each walk and size the table gives the
// cost per element delivered, ours and SQLite's, and SQLite's divided by ours
// (above 1: we are faster); each walk ends with its growth, the cost per
// element at the largest size divided by that at the smallest.
//
//   talvex_whole_bench [--quick] [walks] [sfc] [lookups] [folder]
//   (--quick: 100,000 objects for the look-ups; the parts named, else all)
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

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
#include <string>
#include <unordered_map>
#include <vector>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/generation/y5.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "quassel/store.h"

namespace {

using Clock = std::chrono::steady_clock;

bool good(std::uint64_t r) { return rms_ErrorIdGet(r) == 0; }

void check(std::uint64_t r, const char* what) {
  if (!good(r)) {
    std::fprintf(stderr, "setup: %s failed with 0x%X\n", what, rms_ErrorIdGet(r));
    std::exit(1);
  }
}

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup: %s\n", what);
    std::exit(1);
  }
}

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

// The heap in use by the process: the arena's allocated bytes and the mmap'd blocks.
std::size_t heapNow() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Characters the process wrote through write calls so far.
std::uint64_t writtenNow() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// ---- SQLite -------------------------------------------------------------------------

struct Lite {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> made;
  ~Lite() { close(); }
  void close() {
    for (sqlite3_stmt* s : made) sqlite3_finalize(s);
    made.clear();
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  void open(const char* where = ":memory:") { require(sqlite3_open(where, &db) == SQLITE_OK, "sqlite open"); }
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
  // Runs a statement with integer (or text) arguments to its end; the rows,
  // each read column by column as a caller would.
  static std::size_t rows(sqlite3_stmt* s) {
    std::size_t n = 0, sink = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(s);
      for (int c = 0; c < columns; ++c)
        sink += sqlite3_column_type(s, c) == SQLITE_TEXT || sqlite3_column_type(s, c) == SQLITE_BLOB
                    ? static_cast<std::size_t>(sqlite3_column_bytes(s, c))
                    : static_cast<std::size_t>(sqlite3_column_int64(s, c));
      ++n;
    }
    sqlite3_reset(s);
    return n + (sink & 0);
  }
  static void bind(sqlite3_stmt* s, int at, std::uint64_t v) {
    sqlite3_bind_int64(s, at, static_cast<sqlite3_int64>(v));
  }
  static void bind(sqlite3_stmt* s, int at, const std::string& v) {
    sqlite3_bind_text(s, at, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  template <typename... A>
  static void put(sqlite3_stmt* s, const A&... a) {
    int at = 0;
    (bind(s, ++at, a), ...);
    if (sqlite3_step(s) != SQLITE_DONE) {
      std::fprintf(stderr, "sqlite insert: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
      std::exit(1);
    }
    sqlite3_reset(s);
  }
};

// ---- building through the exports --------------------------------------------------

using TypeEntry = TypeInterfaceEntry;

// A Y5 block type of three REAL parameters (IN1, IN2 in; OUT out), made from
// a type-interface list as a code generator's import makes it.
TvObjectId makeType(TvObjectId cpu) {
  std::vector<TypeEntry> e(4);
  for (TypeEntry& x : e) std::memset(static_cast<void*>(&x), 0, sizeof x);
  auto set = [&](std::size_t i, std::int32_t kind, const char* name, std::int32_t dataType) {
    e[i].kind = kind;
    std::strncpy(e[i].name, name, 24);
    e[i].dataType = dataType;
    if (i) e[i - 1].next = &e[i];
  };
  set(0, TEK_HEADER, "PID", 1);
  e[0].u.header.resKind = 1;
  e[0].u.header.resNumber = 12;
  e[0].u.header.typeMc = 1;
  e[0].u.header.flag465 = 1;
  set(1, TEK_INPUT, "IN1", SRV_DT_REAL);
  set(2, TEK_INPUT, "IN2", SRV_DT_REAL);
  set(3, TEK_OUTPUT, "OUT", SRV_DT_REAL);
  for (std::size_t i = 1; i < 4; ++i) {
    std::strcpy(e[i].u.para.value, "0.0");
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

TvObjectId makeBlock(TvObjectId chart, TvObjectId type, const std::string& name, std::size_t k, TvTransaction t) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::memcpy(in.name, name.data(), std::min<std::size_t>(name.size(), 16));
  in.posX = static_cast<std::uint16_t>(1 + 8 * (k % 10));
  in.posY = static_cast<std::uint16_t>(1 + 8 * (k / 10));
  JixBlockCreateResult out;
  check(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &out, t), "jix_BlockCreate");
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

// ---- a program of n blocks --------------------------------------------------------

constexpr std::size_t kBlocksPerChart = 100;

struct Program {
  std::size_t n = 0;
  TvObjectId project = 0, cpu = 0, program = 0, task = 0, type = 0;
  std::vector<TvObjectId> charts, blocks, dbs;
  Lite lite;
  sqlite3_stmt *entriesOfTask = nullptr, *entriesOfChart = nullptr, *blocksOfChart = nullptr, *elemsOfDb = nullptr;
  sqlite3_stmt *runSeqOfTask = nullptr, *dbsOfProgram = nullptr;
};

std::unique_ptr<Program> makeProgram(std::size_t n) {
  auto p = std::make_unique<Program>();
  p->n = n;
  p->cpu = makeCpu(std::string("WHOLE_") + std::to_string(n), &p->project);
  check(gl_AsTaskIdGet(p->cpu, "CYCLE", &p->task, TV_OWN_TRANSACTION), "gl_AsTaskIdGet");
  p->type = makeType(p->cpu);
  std::vector<std::string> names;
  std::vector<std::size_t> chartOf;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = i % kBlocksPerChart;
    if (k == 0) p->charts.push_back(makeChart(p->cpu, std::string("C") + std::to_string(i / kBlocksPerChart), 1));
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    names.push_back(std::string("B") + std::to_string(k));
    p->blocks.push_back(makeBlock(p->charts.back(), p->type, names.back(), k, t));
    chartOf.push_back(p->charts.size() - 1);
    append(p->blocks.back(), p->task, t);
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
  }
  // A DB per block with an element per parameter, as the mapping of a
  // generation run lays them out (no export makes DBs: the server's calls).
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
  check(srv_ReplicationIdGet(t, p->cpu, &p->program), "srv_ReplicationIdGet");
  std::vector<std::array<TvObjectId, 3>> paras;
  for (std::size_t i = 0; i < n; ++i) {
    TvObjectId db = 0;
    check(srv_Y5DbCreate(t, p->program, static_cast<std::uint16_t>(100 + i), 0, p->blocks[i], &db), "srv_Y5DbCreate");
    p->dbs.push_back(db);
    std::array<TvObjectId, 3> ps{};
    const char* paraNames[] = {"IN1", "IN2", "OUT"};
    for (std::uint16_t k = 0; k < 3; ++k) {
      check(srv_ParaIdGet(t, paraNames[k], p->blocks[i], 0, &ps[k]), "srv_ParaIdGet");
      TvObjectId element = 0;
      check(srv_Y5DbElementCreate(t, db, ps[k], static_cast<std::uint16_t>(4 * k), &element), "srv_Y5DbElementCreate");
    }
    paras.push_back(ps);
  }
  check(tms_TransactionCommit(t), "commit");

  // The same rows in SQLite.
  Lite& l = p->lite;
  l.open();
  l.exec("CREATE TABLE block(id INTEGER PRIMARY KEY, chart INTEGER, pos INTEGER, name TEXT, type INTEGER, x INTEGER, "
         "y INTEGER, comment TEXT)");
  l.exec("CREATE INDEX block_chart ON block(chart, pos)");
  l.exec("CREATE TABLE entry(id INTEGER PRIMARY KEY, task INTEGER, chart INTEGER, position INTEGER)");
  l.exec("CREATE INDEX entry_task ON entry(task, position)");
  l.exec("CREATE INDEX entry_chart ON entry(task, chart, position)");
  // An element's row holds what our walk delivers of it (the fields of a
  // parameter DB's element; those of pool and SFC DBs stay 0 there).
  l.exec("CREATE TABLE elem(id INTEGER PRIMARY KEY, db INTEGER, pos INTEGER, bit INTEGER, datatype INTEGER, "
         "size INTEGER, para INTEGER, root INTEGER, name TEXT, value TEXT, passedon INTEGER, state INTEGER, "
         "fbehaviour INTEGER)");
  l.exec("CREATE INDEX elem_db ON elem(db, pos)");
  // What a block call delivers of its type, and the DB list of a run.
  l.exec("CREATE TABLE type(id INTEGER PRIMARY KEY, name TEXT, flag446 INTEGER, flag448 INTEGER, kind442 INTEGER, "
         "reskind INTEGER, resnumber INTEGER)");
  l.exec("CREATE TABLE db(id INTEGER PRIMARY KEY, program INTEGER, number INTEGER, kind INTEGER, block INTEGER, "
         "name TEXT)");
  l.exec("CREATE INDEX db_program ON db(program, number)");
  sqlite3_stmt* block = l.prepare("INSERT INTO block VALUES(?,?,?,?,?,?,?,?)");
  sqlite3_stmt* entry = l.prepare("INSERT INTO entry VALUES(?,?,?,?)");
  sqlite3_stmt* elem = l.prepare("INSERT INTO elem VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  sqlite3_stmt* dbRow = l.prepare("INSERT INTO db VALUES(?,?,?,?,?,?)");
  l.exec("BEGIN");
  {
    // The type's row holds what our walk delivers of it.
    OutY5JixBlock first{};
    std::uint16_t rt = readTx();
    check(gen_Y5JixBlocksGetV6_0(MODE_FIRST, p->charts[0], p->task, &first, rt), "gen_Y5JixBlocksGetV6_0");
    tms_TransactionAbort(rt);
    Lite::put(l.prepare("INSERT INTO type VALUES(?,?,?,?,?,?,?)"), p->type, std::string(first.typeName),
              std::uint64_t(first.typeFlag446), std::uint64_t(first.typeFlag448), std::uint64_t(first.typeKind442),
              std::uint64_t(first.resourceKind), std::uint64_t{first.resourceNumber});
  }
  // The elements as our walk delivers them, for their rows.
  std::vector<std::vector<OutY5DbElem>> delivered(n);
  {
    std::uint16_t rt = readTx();
    for (std::size_t i = 0; i < n; ++i)
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        OutY5DbElem e;
        const std::uint32_t r = rms_ErrorIdGet(gen_Y5DbElemsGet(mode, p->dbs[i], &e, 0, rt));
        if (r == RES_OK || r == RES_LAST_ITEM) delivered[i].push_back(e);
        if (r != RES_OK) break;
      }
    tms_TransactionAbort(rt);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t chart = p->charts[chartOf[i]];
    Lite::put(block, p->blocks[i], chart, std::uint64_t{i % kBlocksPerChart}, names[i], p->type,
              std::uint64_t{1 + 8 * (i % 10)}, std::uint64_t{1 + 8 * ((i % kBlocksPerChart) / 10)},
              std::string("controller"));
    Lite::put(entry, p->blocks[i], p->task, chart, std::uint64_t{i});
    Lite::put(dbRow, p->dbs[i], p->program, std::uint64_t{100 + i}, std::uint64_t{0}, p->blocks[i],
              std::string("DB") + std::to_string(100 + i));
    require(delivered[i].size() == 3, "gen_Y5DbElemsGet delivers the three elements of a DB");
    for (std::size_t k = 0; k < 3; ++k) {
      const OutY5DbElem& e = delivered[i][k];
      require(e.configObjectId == paras[i][k], "each element is delivered with its parameter");
      Lite::put(elem, e.elementId, p->dbs[i], std::uint64_t{e.offset}, std::uint64_t{e.bit},
                std::uint64_t(e.dataType), std::uint64_t{e.size}, e.configObjectId, e.rootParaId,
                std::string(e.name), std::string(e.value), std::uint64_t(e.passedOnConnected),
                std::uint64_t(e.state), std::uint64_t(e.fBehaviour));
    }
  }
  l.exec("COMMIT");
  p->entriesOfTask = l.prepare("SELECT id, chart FROM entry WHERE task = ? ORDER BY position");
  // A block call: the block with its name and what it takes from its type.
  p->entriesOfChart = l.prepare(
      "SELECT e.id, b.name, t.name, t.flag446, t.flag448, t.kind442, t.reskind, t.resnumber FROM entry e "
      "JOIN block b ON b.id = e.id JOIN type t ON t.id = b.type WHERE e.task = ? AND e.chart = ? ORDER BY e.position");
  // The run sequence as a generation run delivers it: each entry with its name.
  p->runSeqOfTask = l.prepare(
      "SELECT e.id, e.chart, b.name FROM entry e JOIN block b ON b.id = e.id WHERE e.task = ? ORDER BY e.position");
  p->dbsOfProgram = l.prepare("SELECT id, number, kind, block, name FROM db WHERE program = ? ORDER BY number");
  p->blocksOfChart = l.prepare("SELECT id, name, type, x, y, comment FROM block WHERE chart = ? ORDER BY pos");
  // A DB's elements with every field our walk delivers of them.
  p->elemsOfDb = l.prepare(
      "SELECT id, pos, bit, datatype, size, para, root, name, value, passedon, state, fbehaviour FROM elem "
      "WHERE db = ? ORDER BY pos");
  return p;
}

// ---- the walks ----------------------------------------------------------------------

std::size_t walkTaskElements(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId object = 0;
    std::int32_t kind = 0;
    const std::uint32_t e = gl_ErrorIdGet(lst_TaskElementsGet(mode, p.task, &object, &kind, t));
    if (e == RES_OK || e == RES_LAST_ITEM) ++n;
    if (e != RES_OK) break;
  }
  return n;
}

std::size_t walkJixBlocks(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  for (TvObjectId chart : p.charts) {
    OutY5JixBlock out{};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = rms_ErrorIdGet(gen_Y5JixBlocksGetV6_0(mode, chart, p.task, &out, t));
      if (e == RES_OK || e == RES_LAST_ITEM) ++n;
      if (e != RES_OK) break;
    }
  }
  return n;
}

std::size_t walkDbElems(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  for (TvObjectId db : p.dbs) {
    OutY5DbElem e;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t r = rms_ErrorIdGet(gen_Y5DbElemsGet(mode, db, &e, 0, t));
      if (r == RES_OK || r == RES_LAST_ITEM) ++n;
      if (r != RES_OK) break;
    }
  }
  return n;
}

std::size_t walkIea(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  for (TvObjectId chart : p.charts) {
    OutIeaJixObject out;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      TvObjectId object = 0;
      const std::uint32_t e = gl_ErrorIdGet(iea_JixObjectsGet(mode, chart, 0xFFFF, &object, &out, t));
      if (e == RES_OK || e == RES_LAST_ITEM_BLOCK) ++n;
      if (e != RES_OK) break;
    }
  }
  return n;
}

// The IEC view of the program: its tasks with their elements, its charts
// with their blocks.
std::size_t walkIec(const Program& p, TvTransaction t) {
  std::size_t n = 0;
  std::vector<TvObjectId> tasks, charts;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId task = 0;
    const std::uint32_t e = gl_ErrorIdGet(iec_TasksGet(mode, p.cpu, &task, t));
    if (e == RES_OK || e == RES_LAST_ITEM) tasks.push_back(task);
    if (e != RES_OK) break;
  }
  for (TvObjectId task : tasks)
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      TvObjectId element = 0;
      std::int32_t kind = 0;
      const std::uint32_t e = gl_ErrorIdGet(iec_TaskElementsGet(mode, ISEL_ALL, task, &element, &kind, t));
      if (e == RES_OK || e == RES_LAST_ITEM) ++n;
      if (e != RES_OK) break;
    }
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId chart = 0;
    std::int32_t kind = 0;
    const std::uint32_t e = gl_ErrorIdGet(iec_ChartsGet(mode, ISEL_ALL, p.cpu, &chart, &kind, t));
    if (e == RES_OK || e == RES_LAST_ITEM) charts.push_back(chart);
    if (e != RES_OK) break;
  }
  for (TvObjectId chart : charts) {
    alignas(8) std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      TvObjectId object = 0;
      std::int32_t kind = 0;
      const std::uint32_t e = gl_ErrorIdGet(iec_JixBlocksGet(mode, ISEL_ALL, chart, state, &object, &kind, t));
      if (e == RES_OK || e == RES_LAST_ITEM) ++n;
      if (e != RES_OK) break;
    }
  }
  return n;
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
  for (TvObjectId db : g.dbs) {
    OutY5DbElem e;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t r = rms_ErrorIdGet(gen_Y5DbElemsGet(mode, db, &e, 0, t));
      if (r == RES_OK || r == RES_LAST_ITEM) ++g.delivered;
      if (r != RES_OK) break;
    }
  }
  return 0;
}

std::size_t generationRun(const Program& p) {
  GenWalk g;
  g.p = &p;
  g_gen = &g;
  const std::uint64_t r = gen_Y5DoCodeGeneration(p.cpu, onRun, 0, TV_OWN_TRANSACTION);
  g_gen = nullptr;
  if (!good(r) || g.failure) {
    std::fprintf(stderr, "generation run failed: 0x%X / 0x%X\n", rms_ErrorIdGet(r), rms_ErrorIdGet(g.failure));
    std::exit(1);
  }
  return g.delivered;
}

// ---- SFC charts of n steps -------------------------------------------------------

struct Sfc {
  TvObjectId sequence = 0;
  std::vector<TvObjectId> steps;
  Lite lite;
  sqlite3_stmt *stepsOf = nullptr, *transitionsOf = nullptr, *succsOf = nullptr;
};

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
  OutY5Step out{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t e = rms_ErrorIdGet(gen_Y5StepsGet(mode, s->sequence, &out, TV_OWN_TRANSACTION));
    if (e != RES_OK && e != RES_LAST_STEP) break;
    s->steps.push_back(out.stepId);
    if (e == RES_LAST_STEP) break;
  }
  require(s->steps.size() == steps, "sfc steps");
  Lite& l = s->lite;
  l.open();
  l.exec("CREATE TABLE step(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, number INTEGER, name TEXT)");
  l.exec("CREATE INDEX step_seq ON step(seq, position)");
  l.exec("CREATE TABLE trans(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, number INTEGER, name TEXT)");
  l.exec("CREATE INDEX trans_seq ON trans(seq, position)");
  l.exec("CREATE TABLE edge(src INTEGER, dst INTEGER)");
  l.exec("CREATE INDEX edge_src ON edge(src)");
  sqlite3_stmt* step = l.prepare("INSERT INTO step VALUES(?,?,?,?,?)");
  sqlite3_stmt* trans = l.prepare("INSERT INTO trans VALUES(?,?,?,?,?)");
  sqlite3_stmt* edge = l.prepare("INSERT INTO edge VALUES(?,?)");
  l.exec("BEGIN");
  for (std::size_t i = 0; i < s->steps.size(); ++i) {
    Lite::put(step, s->steps[i], s->sequence, std::uint64_t{i}, std::uint64_t{i + 1}, std::string("S") + std::to_string(i + 1));
    if (i + 1 == s->steps.size()) break;
    Lite::put(trans, std::uint64_t{(1ull << 40) + i}, s->sequence, std::uint64_t{i}, std::uint64_t{i + 1},
              std::string("T") + std::to_string(i + 1));
    Lite::put(edge, s->steps[i], s->steps[i + 1]);
  }
  l.exec("COMMIT");
  s->stepsOf = l.prepare("SELECT id, number, name FROM step WHERE seq = ? ORDER BY position");
  s->transitionsOf = l.prepare("SELECT id, number, name FROM trans WHERE seq = ? ORDER BY position");
  s->succsOf = l.prepare("SELECT dst FROM edge WHERE src = ?");
  return s;
}

std::size_t walkSfc(const Sfc& s, TvTransaction t) {
  std::size_t n = 0;
  OutY5Step step{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t e = rms_ErrorIdGet(gen_Y5StepsGet(mode, s.sequence, &step, t));
    if (e == RES_OK || e == RES_LAST_STEP) ++n;
    if (e != RES_OK) break;
  }
  OutY5Transition transition{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
    if (rms_ErrorIdGet(gen_Y5TransitionsGet(mode, s.sequence, &transition, t)) != RES_OK) break;
  return n;
}

std::size_t walkSuccs(const Sfc& s, TvTransaction t) {
  std::size_t n = 0;
  for (TvObjectId id : s.steps) {
    OutY5SfcNeighbour next{};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = rms_ErrorIdGet(gen_Y5StepSuccsGet(mode, id, &next, t));
      if (e == RES_OK || e == RES_LAST_TRANSITION) ++n;
      if (e != RES_OK) break;
    }
  }
  return n;
}

// ---- the table -------------------------------------------------------------------

struct Series {
  const char* what;
  std::vector<std::size_t> sizes;
  std::vector<double> ours, theirs;
};
std::vector<Series> g_series;

void header(const char* title) {
  std::printf("\n%s\n%-40s %8s %12s %12s %9s\n", title, "walk", "n", "ours ns/el", "sqlite ns/el", "ratio");
}

void line(Series& s, std::size_t n, double ours, double theirs) {
  s.sizes.push_back(n);
  s.ours.push_back(ours);
  s.theirs.push_back(theirs);
  std::printf("%-40s %8zu %12.1f %12.1f %9.2f\n", s.what, n, ours, theirs, theirs / ours);
  std::fflush(stdout);
}

void growth(const Series& s) {
  if (s.ours.size() < 2) return;
  std::printf("%-40s growth %zu/%zu: ours %.2fx, sqlite %.2fx\n", s.what, s.sizes.back(), s.sizes.front(),
              s.ours.back() / s.ours.front(), s.theirs.back() / s.theirs.front());
  std::fflush(stdout);
}

template <typename Walk>
double timed(Walk walk, std::size_t* elements) {
  std::uint16_t t = readTx();
  *elements = walk(t);
  double ns = perElement(*elements, [&] { walk(t); });
  tms_TransactionAbort(t);
  return ns;
}

void programWalks() {
  Series task{"lst_TaskElementsGet", {}, {}, {}}, taskOwn{"lst_TaskElementsGet, own transactions", {}, {}, {}}, jix{"gen_Y5JixBlocksGetV6_0 per chart", {}, {}, {}},
      dbe{"gen_Y5DbElemsGet per DB", {}, {}, {}}, iea{"iea_JixObjectsGet per chart", {}, {}, {}},
      iec{"iec_ tasks+elements, charts+blocks", {}, {}, {}}, gen{"gen_Y5DoCodeGeneration with walks", {}, {}, {}};
  header("Whole-program walks (cost per element delivered)");
  for (std::size_t n : {10, 100, 1000, 10000}) {
    std::unique_ptr<Program> p = makeProgram(n);
    std::size_t els = 0;
    double ours = timed([&](TvTransaction t) { return walkTaskElements(*p, t); }, &els);
    require(els == n, "lst_TaskElementsGet delivers every block");
    double theirs = perElement(n, [&] {
      Lite::bind(p->entriesOfTask, 1, p->task);
      Lite::rows(p->entriesOfTask);
    });
    line(task, n, ours, theirs);
    // The same walk as a client calls it most often: each call in a transaction of its own.
    ours = perElement(n, [&] { walkTaskElements(*p, TV_OWN_TRANSACTION); });
    line(taskOwn, n, ours, theirs);

    ours = timed([&](TvTransaction t) { return walkJixBlocks(*p, t); }, &els);
    require(els == n, "gen_Y5JixBlocksGetV6_0 delivers every block");
    theirs = perElement(n, [&] {
      for (TvObjectId chart : p->charts) {
        Lite::bind(p->entriesOfChart, 1, p->task);
        Lite::bind(p->entriesOfChart, 2, chart);
        Lite::rows(p->entriesOfChart);
      }
    });
    line(jix, n, ours, theirs);

    auto sqliteElems = [&] {
      for (TvObjectId db : p->dbs) {
        Lite::bind(p->elemsOfDb, 1, db);
        Lite::rows(p->elemsOfDb);
      }
    };
    ours = timed([&](TvTransaction t) { return walkDbElems(*p, t); }, &els);
    require(els == 3 * n, "gen_Y5DbElemsGet delivers every element");
    theirs = perElement(3 * n, sqliteElems);
    line(dbe, 3 * n, ours, theirs);

    auto sqliteBlocks = [&] {
      for (TvObjectId chart : p->charts) {
        Lite::bind(p->blocksOfChart, 1, chart);
        Lite::rows(p->blocksOfChart);
      }
    };
    ours = timed([&](TvTransaction t) { return walkIea(*p, t); }, &els);
    require(els == n, "iea_JixObjectsGet delivers every block");
    theirs = perElement(n, sqliteBlocks);
    line(iea, n, ours, theirs);

    ours = timed([&](TvTransaction t) { return walkIec(*p, t); }, &els);
    require(els == 2 * n, "the IEC walk delivers every block twice");
    theirs = perElement(2 * n, [&] {
      Lite::bind(p->entriesOfTask, 1, p->task);
      Lite::rows(p->entriesOfTask);
      sqliteBlocks();
    });
    line(iec, 2 * n, ours, theirs);

    els = generationRun(*p);
    ours = perElement(els, [&] { generationRun(*p); });
    theirs = perElement(els, [&] {
      Lite::bind(p->runSeqOfTask, 1, p->task);
      Lite::rows(p->runSeqOfTask);
      for (TvObjectId chart : p->charts) {
        Lite::bind(p->entriesOfChart, 1, p->task);
        Lite::bind(p->entriesOfChart, 2, chart);
        Lite::rows(p->entriesOfChart);
      }
      Lite::bind(p->dbsOfProgram, 1, p->program);
      Lite::rows(p->dbsOfProgram);
      sqliteElems();
    });
    line(gen, els, ours, theirs);
  }
  for (const Series* s : {&task, &taskOwn, &jix, &dbe, &iea, &iec, &gen}) growth(*s);
  for (const Series* s : {&task, &taskOwn, &jix, &dbe, &iea, &iec, &gen}) g_series.push_back(*s);
}

void sfcWalks() {
  Series steps{"gen_Y5StepsGet+gen_Y5TransitionsGet", {}, {}, {}}, succs{"gen_Y5StepSuccsGet per step", {}, {}, {}};
  header("SFC walks (cost per step)");
  for (std::size_t n : {10, 100, 1000}) {
    std::unique_ptr<Sfc> s = makeSfc(n);
    std::size_t els = 0;
    double ours = timed([&](TvTransaction t) { return walkSfc(*s, t); }, &els);
    require(els == n, "gen_Y5StepsGet delivers every step");
    double theirs = perElement(n, [&] {
      Lite::bind(s->stepsOf, 1, s->sequence);
      Lite::rows(s->stepsOf);
      Lite::bind(s->transitionsOf, 1, s->sequence);
      Lite::rows(s->transitionsOf);
    });
    line(steps, n, ours, theirs);
    ours = timed([&](TvTransaction t) { return walkSuccs(*s, t); }, &els);
    require(els + 1 >= n, "gen_Y5StepSuccsGet delivers the successors");
    theirs = perElement(els, [&] {
      for (TvObjectId id : s->steps) {
        Lite::bind(s->succsOf, 1, id);
        Lite::rows(s->succsOf);
      }
    });
    line(succs, els, ours, theirs);
  }
  growth(steps);
  growth(succs);
  g_series.push_back(steps);
  g_series.push_back(succs);
}

// ---- look-ups by name at scale, memory per object -------------------------------

void lookUps(std::size_t objectsWanted) {
  std::printf("\nLook-ups by random name and memory per object (%zu objects)\n", objectsWanted);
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
  const TvObjectId type = makeType(cpu);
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
    for (std::size_t k = 0; k < kBlocksPerChart; ++k) blockIds.push_back(makeBlock(chart, type, blockName(c, k), k, t));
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

  // The same objects as rows, each with its record, indexed by parent+position and parent+name.
  Lite l;
  const std::size_t liteBefore = heapNow();
  l.open();
  l.exec("CREATE TABLE obj(id INTEGER PRIMARY KEY, kind INTEGER, parent INTEGER, pos INTEGER, name TEXT, rec BLOB)");
  l.exec("CREATE INDEX obj_pos ON obj(parent, pos)");
  l.exec("CREATE INDEX obj_name ON obj(parent, name)");
  sqlite3_stmt* insert = l.prepare("INSERT INTO obj VALUES(?,?,?,?,?,?)");
  {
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
      if (sqlite3_step(insert) != SQLITE_DONE) require(false, "sqlite insert");
      sqlite3_reset(insert);
    });
    l.exec("COMMIT");
  }  // the bench's positions are given back here: only SQLite's heap stays
  sqlite3_stmt* count = l.prepare("SELECT count(*) FROM obj");
  sqlite3_step(count);
  const std::size_t rows = static_cast<std::size_t>(sqlite3_column_int64(count, 0));
  sqlite3_reset(count);
  const std::size_t theirs = heapNow() - liteBefore;
  const double oursPer = static_cast<double>(ours) / static_cast<double>(objects);
  const double theirsPer = static_cast<double>(theirs) / static_cast<double>(rows);
  std::printf("%-40s %8zu %12.1f %12.1f %9.2f   (bytes per object; sqlite rows %zu)\n", "heap per object", objects,
              oursPer, theirsPer, theirsPer / oursPer, rows);

  // Random names, each asked once: no hot set.
  std::mt19937_64 random(1215);
  std::vector<const Named*> order;
  for (std::size_t i = 0; i < all.size(); ++i) order.push_back(&all[i]);
  std::shuffle(order.begin(), order.end(), random);
  const std::size_t asks = std::min<std::size_t>(order.size(), 200000);
  std::vector<BlockIdNameRecord> recs(asks);
  for (std::size_t i = 0; i < asks; ++i) {
    std::memset(&recs[i], 0, sizeof recs[i]);
    std::memcpy(recs[i].name, order[i]->blockName.data(), std::min(order[i]->blockName.size(), sizeof recs[i].name - 1));
  }
  std::uint16_t t = readTx();
  for (std::size_t i = 0; i < 100; ++i) {
    TvObjectId id = 0;
    check(gl_BlockIdGet(order[i]->chart, &recs[i], &id, t), "gl_BlockIdGet");
    require(id == order[i]->block, "gl_BlockIdGet finds its block");
  }
  // Each pass asks a fresh stretch of the shuffled names.
  std::size_t at = 0;
  double oursNs = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % asks) {
      TvObjectId id = 0;
      gl_BlockIdGet(order[at]->chart, &recs[at], &id, t);
    }
  });
  sqlite3_stmt* byName = l.prepare("SELECT id FROM obj WHERE parent = ? AND name = ?");
  // The chart's content body holds the blocks; SQLite asks by the same parent.
  std::vector<std::uint64_t> bodies(asks);
  for (std::size_t i = 0; i < asks; ++i) {
    const auto* node = talvex::quassel::store().node(LK_CONTENT, order[i]->block);
    bodies[i] = node ? node->parent : 0;
  }
  at = 0;
  double theirsNs = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % asks) {
      Lite::bind(byName, 1, bodies[at]);
      sqlite3_bind_text(byName, 2, order[at]->blockName.c_str(), static_cast<int>(order[at]->blockName.size()),
                        SQLITE_STATIC);
      sqlite3_step(byName);
      sqlite3_reset(byName);
    }
  });
  std::printf("%-40s %8zu %12.1f %12.1f %9.2f\n", "gl_BlockIdGet, random names", all.size(), oursNs, theirsNs,
              theirsNs / oursNs);

  std::vector<std::size_t> chartOrder(charts.size());
  for (std::size_t i = 0; i < chartOrder.size(); ++i) chartOrder[i] = i;
  std::shuffle(chartOrder.begin(), chartOrder.end(), random);
  {
    TvObjectId id = 0;
    check(gl_ChartIdGet(project, charts[chartOrder[0]].second.c_str(), &id, t), "gl_ChartIdGet");
    require(id == charts[chartOrder[0]].first, "gl_ChartIdGet finds its chart");
  }
  at = 0;
  oursNs = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % chartOrder.size()) {
      TvObjectId id = 0;
      gl_ChartIdGet(project, charts[chartOrder[at]].second.c_str(), &id, t);
    }
  });
  // SQLite resolves the same path level by level through its name index, from
  // the project: the CPU by its name, then the chart by its name under the CPU.
  auto liteChart = [&](const std::string& path) {
    std::uint64_t id = project;
    for (std::size_t from = 0; id;) {
      const std::size_t cut = std::min(path.find('\\', from), path.size());
      Lite::bind(byName, 1, id);
      sqlite3_bind_text(byName, 2, path.data() + from, static_cast<int>(cut - from), SQLITE_STATIC);
      id = sqlite3_step(byName) == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(byName, 0)) : 0;
      sqlite3_reset(byName);
      if (cut == path.size()) break;
      from = cut + 1;
    }
    return id;
  };
  require(liteChart(charts[chartOrder[0]].second) == charts[chartOrder[0]].first, "SQLite finds the chart by its path");
  at = 0;
  theirsNs = perElement(1000, [&] {
    for (std::size_t i = 0; i < 1000; ++i, at = (at + 1) % chartOrder.size()) liteChart(charts[chartOrder[at]].second);
  });
  std::printf("%-40s %8zu %12.1f %12.1f %9.2f\n", "gl_ChartIdGet, random paths", charts.size(), oursNs, theirsNs,
              theirsNs / oursNs);
  tms_TransactionAbort(t);
  std::fflush(stdout);
}

// ---- a project folder ---------------------------------------------------------------

std::string tempFolder(const char* name) {
  char pattern[] = "/tmp/talvex-whole-XXXXXX";
  if (!::mkdtemp(pattern)) return {};
  return std::string(pattern) + "/" + name;
}

void projectFolder() {
  constexpr std::size_t kObjects = 100000;
  std::printf("\nProject folder of %zu objects (ms to open; bytes written per small commit)\n", kObjects);
  const std::string folder = tempFolder("plant");
  check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect");
  TvObjectId project = 0;
  const TvObjectId cpu = makeCpu("FOLDER", &project);
  const TvObjectId type = makeType(cpu);
  std::vector<TvObjectId> blocks;
  for (std::size_t c = 0; quassel_ctl_ObjectCount() < kObjects; ++c) {
    const TvObjectId chart = makeChart(cpu, std::string("CH") + std::to_string(c), 1);
    TvTransaction t = 0;
    check(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), "gl_TransactionBegin");
    for (std::size_t k = 0; k < kBlocksPerChart; ++k)
      blocks.push_back(makeBlock(chart, type, std::string("B") + std::to_string(k), k, t));
    check(gl_TransactionCommit(t), "gl_TransactionCommit");
  }
  const std::uint64_t objects = quassel_ctl_ObjectCount();
  // A small commit: one block's comment.
  std::size_t next = 0;
  auto smallCommit = [&] {
    char comment[81] = {};
    std::snprintf(comment, sizeof comment, "changed %zu", next);
    check(jix_BlockCommSet(blocks[next++ % blocks.size()], comment, TV_OWN_TRANSACTION), "jix_BlockCommSet");
  };
  smallCommit();
  std::uint64_t w0 = writtenNow();
  for (int i = 0; i < 100; ++i) smallCommit();
  const double oursBytes = static_cast<double>(writtenNow() - w0) / 100.0;
  gl_TaskDisconnect();
  auto a = Clock::now();
  check(gl_TaskConnect(folder.c_str()), "gl_TaskConnect again");
  const double oursOpen = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
  require(quassel_ctl_ObjectCount() == objects, "the folder holds every object again");
  gl_TaskDisconnect();

  // SQLite: the same number of rows of a like size in a WAL file; opening
  // reads every row (what the store's open does), a small commit changes one.
  const std::string direct = tempFolder("direct");
  std::filesystem::create_directories(direct);
  Lite l;
  l.open((direct + "/direct.db").c_str());
  l.exec("PRAGMA journal_mode=WAL");
  l.exec("PRAGMA synchronous=FULL");
  l.exec("CREATE TABLE obj(id INTEGER PRIMARY KEY, kind INTEGER, parent INTEGER, pos INTEGER, name TEXT, rec BLOB)");
  l.exec("CREATE INDEX obj_pos ON obj(parent, pos)");
  sqlite3_stmt* insert = l.prepare("INSERT INTO obj VALUES(?,?,?,?,?,?)");
  std::vector<unsigned char> record(300, 7);
  l.exec("BEGIN");
  for (std::uint64_t id = 1; id <= objects; ++id) {
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(id));
    sqlite3_bind_int64(insert, 2, 1);
    sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(id / 100));
    sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(id % 100));
    sqlite3_bind_text(insert, 5, "B", 1, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 6, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  l.exec("COMMIT");
  l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_stmt* change = l.prepare("UPDATE obj SET rec = ? WHERE id = ?");
  std::uint64_t round = 0;
  auto liteCommit = [&] {
    std::memcpy(record.data() + 16, &round, sizeof round);
    sqlite3_bind_blob(change, 1, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    sqlite3_bind_int64(change, 2, static_cast<sqlite3_int64>(1 + round++ % objects));
    sqlite3_step(change);
    sqlite3_reset(change);
  };
  liteCommit();
  w0 = writtenNow();
  for (int i = 0; i < 100; ++i) liteCommit();
  const double theirsBytes = static_cast<double>(writtenNow() - w0) / 100.0;
  l.close();
  a = Clock::now();
  l.open((direct + "/direct.db").c_str());
  sqlite3_stmt* all = l.prepare("SELECT id, kind, parent, pos, name, rec FROM obj");
  require(Lite::rows(all) == objects, "sqlite rows");
  const double theirsOpen = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
  l.close();
  std::printf("%-40s %8llu %12.1f %12.1f %9.2f\n", "open of the project folder (ms)",
              static_cast<unsigned long long>(objects), oursOpen, theirsOpen, theirsOpen / oursOpen);
  std::printf("%-40s %8llu %12.1f %12.1f %9.2f\n", "bytes written per small commit",
              static_cast<unsigned long long>(objects), oursBytes, theirsBytes, theirsBytes / oursBytes);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), ec);
  std::filesystem::remove_all(std::filesystem::path(direct).parent_path(), ec);
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments: --quick, and the parts to run (walks sfc lookups folder; none: all).
  bool quick = false;
  std::vector<std::string> parts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else parts.emplace_back(argv[i]);
  }
  auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
  std::printf("ratio: SQLite's cost divided by ours (above 1: we are faster)\n");
  if (wanted("walks")) programWalks();
  if (wanted("sfc")) sfcWalks();
  if (wanted("lookups")) lookUps(quick ? 100000 : 1000000);
  if (wanted("folder")) projectFolder();
  return 0;
}
