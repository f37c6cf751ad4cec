// Whole-program walks at growing sizes, each beside an in-memory SQLite
// database holding the same rows (prepared statements, indexed as each walk
// needs): programs of 10 to 10,000 blocks in charts of up to 100 blocks, all
// run in the CPU's first task, and SFC charts of 10 to 1,000 steps. Each
// benchmark reports the time per element it delivers (per_element) and
// fits the growth of the whole walk over the sizes (the BigO line: N means a
// constant cost per element; for appending, N is the task's length and 1
// means a constant cost per append). The Cold benchmarks time the first walk
// after a change: before each walk (not timed) a random block's comment (on
// SQLite's side its row's comment) or a random step's minimum run time is
// set and committed.
//
//   talvex_bench --benchmark_filter=Growth
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <talvex/talvex.h>

namespace {

bool good(std::uint64_t r) { return rms_ErrorIdGet(r) == 0; }

constexpr std::size_t kBlocksPerChart = 100;

// ---- The SQLite side ----------------------------------------------------------------

struct Lite {
  sqlite3* db = nullptr;
  ~Lite() {
    if (db) sqlite3_close(db);
  }
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  }
  // Steps through every row of a prepared query bound to one or two ids; the rows.
  static std::size_t rows(sqlite3_stmt* s, std::int64_t a, std::int64_t b = -1) {
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, a);
    if (b >= 0) sqlite3_bind_int64(s, 2, b);
    std::size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
      ++n;
    }
    return n;
  }
};

// ---- A program of n blocks ----------------------------------------------------------

struct Program {
  TvObjectId cpu = 0, task = 0, type = 0;
  std::vector<TvObjectId> charts;
  std::vector<TvObjectId> blocks;
  // The same run sequence as rows: (id, task, chart, position).
  Lite lite;
  sqlite3_stmt* ofTask = nullptr;
  sqlite3_stmt* ofChart = nullptr;
  sqlite3_stmt* comment = nullptr;
  std::uint64_t changes = 0;
  bool ok = false;
};

// A change before a cold walk: a block's comment set, committed (ours, or
// SQLite's row of it), the block and the text new each time.
void changeBlock(Program& p) {
  const TvObjectId block = p.blocks[(p.changes * 7919) % p.blocks.size()];
  char text[JIX_BLOCK_COMMENT_SIZE] = {};
  std::snprintf(text, sizeof text, "C%llu", static_cast<unsigned long long>(++p.changes));
  if (!good(jix_BlockCommSet(block, text, TV_OWN_TRANSACTION))) std::abort();
}
void changeBlockSqlite(Program& p) {
  const TvObjectId block = p.blocks[(p.changes * 7919) % p.blocks.size()];
  char text[JIX_BLOCK_COMMENT_SIZE] = {};
  std::snprintf(text, sizeof text, "C%llu", static_cast<unsigned long long>(++p.changes));
  sqlite3_reset(p.comment);
  sqlite3_bind_text(p.comment, 1, text, -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(p.comment, 2, static_cast<std::int64_t>(block));
  if (sqlite3_step(p.comment) != SQLITE_DONE) std::abort();
}

TvObjectId makeCpu(const std::string& name) {
  TvObjectId project = 0, cpu = 0;
  if (!good(gl_ProjectCreate(0, name.c_str(), 0, TV_OWN_TRANSACTION)) ||
      !good(gl_ProjectIdGet(name.c_str(), project, TV_OWN_TRANSACTION)))
    return 0;
  CpuCreateInfo info{CF_Y5, 0};
  if (!good(gl_CpuCreate(project, 0, ("AS_" + name).c_str(), &info, &cpu, TV_OWN_TRANSACTION))) return 0;
  return cpu;
}

TvObjectId makeChart(TvObjectId cpu, const std::string& name, std::int32_t kind) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::snprintf(in.name, sizeof in.name, "%s", name.c_str());
  in.kind = kind;
  TvObjectId chart = 0;
  return good(gl_ChartCreate(cpu, 0, &in, &chart, TV_OWN_TRANSACTION)) ? chart : 0;
}

// Appends a block to the end of the CPU's first task as the editor's default
// placement does.
bool append(TvObjectId block, TvObjectId task) {
  BlockGroupPosControl control{};
  control.operation = 1;
  control.positionGiven = 1;
  TvObjectId t = task, group = 0, position = 0;
  BlockGroupPosOut out{};
  return good(jix_BlockGroupPos(block, &control, &t, &group, &position, &out, TV_OWN_TRANSACTION));
}

// The program of n blocks, made once per size.
Program& program(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<Program>> made;
  std::unique_ptr<Program>& p = made[n];
  if (p) return *p;
  p = std::make_unique<Program>();
  p->cpu = makeCpu("GROWTH_" + std::to_string(n));
  if (!p->cpu || !good(gl_AsTaskIdGet(p->cpu, "CYCLE", &p->task, TV_OWN_TRANSACTION))) return *p;
  std::uint16_t t = 0;
  if (!good(srv_TransactionBegin(0xFFFF, TM_WRITE, &t))) return *p;
  BlockTypeSetRecord header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.name, "FB", 2);
  header.typeClass = 1;
  const bool typed = good(srv_BlockTypeCreate(t, p->cpu, &header, nullptr, &p->type));
  if (!good(srv_TransactionCommit(t, 0)) || !typed) return *p;
  p->lite.db = nullptr;
  sqlite3_open(":memory:", &p->lite.db);
  p->lite.exec(
      "CREATE TABLE entry(id INTEGER PRIMARY KEY, task INTEGER, chart INTEGER, position INTEGER, comment TEXT)");
  p->lite.exec("CREATE INDEX entry_task ON entry(task, position)");
  p->lite.exec("CREATE INDEX entry_chart ON entry(task, chart, position)");
  sqlite3_stmt* insert = p->lite.prepare("INSERT INTO entry(id, task, chart, position) VALUES(?, ?, ?, ?)");
  for (std::size_t i = 0; i < n; ++i) {
    if (i % kBlocksPerChart == 0) {
      p->charts.push_back(makeChart(p->cpu, std::string("C") + std::to_string(i / kBlocksPerChart), 1));
      if (!p->charts.back()) return *p;
    }
    std::uint16_t w = 0;
    TvObjectId block = 0;
    const std::size_t k = i % kBlocksPerChart;
    if (!good(srv_TransactionBegin(0xFFFF, TM_WRITE, &w))) return *p;
    const bool created = good(srv_BlockCreate(w, p->charts.back(), p->type, (std::string("B") + std::to_string(k)).c_str(), 0,
                                              static_cast<std::uint16_t>(1 + 8 * (k % 10)),
                                              static_cast<std::uint16_t>(1 + 8 * (k / 10)), &block, 0));
    if (!good(srv_TransactionCommit(w, 0)) || !created || !append(block, p->task)) return *p;
    p->blocks.push_back(block);
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, static_cast<std::int64_t>(block));
    sqlite3_bind_int64(insert, 2, static_cast<std::int64_t>(p->task));
    sqlite3_bind_int64(insert, 3, static_cast<std::int64_t>(p->charts.back()));
    sqlite3_bind_int64(insert, 4, static_cast<std::int64_t>(i));
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);
  p->ofTask = p->lite.prepare("SELECT id FROM entry WHERE task = ? ORDER BY position");
  p->ofChart = p->lite.prepare("SELECT id FROM entry WHERE task = ? AND chart = ? ORDER BY position");
  p->comment = p->lite.prepare("UPDATE entry SET comment = ? WHERE id = ?");
  p->ok = true;
  return *p;
}

void perElement(benchmark::State& state, std::size_t elements) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(elements));
  // Seconds per element (printed with its unit prefix: 250n is 250 ns).
  state.counters["per_element"] = benchmark::Counter(
      static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(static_cast<std::int64_t>(elements));
}

// ---- The walks of a program -----------------------------------------------------------

void ourTaskElements(Program& p) {
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId object = 0;
    std::int32_t kind = 0;
    if (gl_ErrorIdGet(lst_TaskElementsGet(mode, p.task, &object, &kind, TV_OWN_TRANSACTION)) != RES_OK) break;
  }
}
void liteTaskElements(Program& p) { benchmark::DoNotOptimize(Lite::rows(p.ofTask, static_cast<std::int64_t>(p.task))); }

void ourChartBlocks(Program& p) {
  for (TvObjectId chart : p.charts) {
    OutY5JixBlock out{};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
      if (rms_ErrorIdGet(gen_Y5JixBlocksGetV6_0(mode, chart, p.task, &out, TV_OWN_TRANSACTION)) != RES_OK) break;
  }
}
void liteChartBlocks(Program& p) {
  for (TvObjectId chart : p.charts)
    benchmark::DoNotOptimize(Lite::rows(p.ofChart, static_cast<std::int64_t>(p.task), static_cast<std::int64_t>(chart)));
}

// A walk of a program of n blocks: warm, or cold, each walk the first after
// a change (made untimed before it).
void BM_GrowthProgram(benchmark::State& state, void (*walk)(Program&), void (*change)(Program&)) {
  Program& p = program(static_cast<std::size_t>(state.range(0)));
  if (!p.ok) return state.SkipWithError("program");
  for (auto _ : state) {
    if (change) {
      state.PauseTiming();
      change(p);
      state.ResumeTiming();
    }
    walk(p);
  }
  perElement(state, p.blocks.size());
}

// Appending a block at the end of a task that holds n blocks already (the
// new element is deleted again after each append, outside the timing).
void BM_GrowthAppendToTask(benchmark::State& state) {
  Program& p = program(static_cast<std::size_t>(state.range(0)));
  if (!p.ok) return state.SkipWithError("program");
  const TvObjectId block = p.blocks.front();
  for (auto _ : state) {
    if (!append(block, p.task)) return state.SkipWithError("append");
    state.PauseTiming();
    BlockGroupPosControl control{};
    control.operation = 3;
    control.positionGiven = 1;
    TvObjectId t = p.task, group = 0, position = 0;
    BlockGroupPosOut out{};
    const bool removed = good(jix_BlockGroupPos(block, &control, &t, &group, &position, &out, TV_OWN_TRANSACTION));
    state.ResumeTiming();
    if (!removed) return state.SkipWithError("remove");
  }
  perElement(state, 1);
  state.SetComplexityN(static_cast<std::int64_t>(p.blocks.size()));
}

void BM_GrowthAppendToTaskSqlite(benchmark::State& state) {
  Program& p = program(static_cast<std::size_t>(state.range(0)));
  if (!p.ok) return state.SkipWithError("program");
  sqlite3_stmt* insert = p.lite.prepare(
      "INSERT INTO entry(id, task, chart, position) "
      "VALUES(?, ?, 0, (SELECT coalesce(max(position), 0) + 1 FROM entry WHERE task = ?2))");
  sqlite3_stmt* remove = p.lite.prepare("DELETE FROM entry WHERE id = ?");
  const std::int64_t id = 1LL << 60;
  for (auto _ : state) {
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_int64(insert, 2, static_cast<std::int64_t>(p.task));
    sqlite3_step(insert);
    state.PauseTiming();
    sqlite3_reset(remove);
    sqlite3_bind_int64(remove, 1, id);
    sqlite3_step(remove);
    state.ResumeTiming();
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(remove);
  perElement(state, 1);
  state.SetComplexityN(static_cast<std::int64_t>(p.blocks.size()));
}

// ---- SFC charts of n steps -----------------------------------------------------------

struct Sfc {
  TvObjectId sequence = 0;
  std::vector<TvObjectId> steps;
  Lite lite;
  sqlite3_stmt* stepsOf = nullptr;
  sqlite3_stmt* succsOf = nullptr;
  sqlite3_stmt* minTime = nullptr;
  std::uint64_t changes = 0;
  bool ok = false;
};

Sfc& sfc(std::size_t steps) {
  static std::map<std::size_t, std::unique_ptr<Sfc>> made;
  std::unique_ptr<Sfc>& s = made[steps];
  if (s) return *s;
  s = std::make_unique<Sfc>();
  const TvObjectId cpu = makeCpu("GROWTH_SFC_" + std::to_string(steps));
  const TvObjectId chart = cpu ? makeChart(cpu, "S", 2) : 0;
  std::int32_t kind = 0;
  OutSequence seq;
  std::uint64_t cursor = 0;
  // The first of each: RES_OK or RES_LAST_ITEM (a new chart has one sequence).
  auto delivered = [](std::uint64_t r) { return good(r) || rms_ErrorIdGet(r) == RES_LAST_ITEM; };
  if (!chart || !delivered(sfc_SequencesGet(MODE_FIRST, chart, &kind, &seq, &s->sequence, &cursor, TV_OWN_TRANSACTION)))
    return *s;
  OutTopoEle start;
  cursor = 0;
  if (!delivered(sfc_TopographyGet(MODE_FIRST, s->sequence, &kind, &start, &cursor, TV_OWN_TRANSACTION))) return *s;
  // Start step, transition, end step; the pairs after the start step.
  TvObjectId anchor = 0;
  std::int16_t count = 0;
  if (steps > 2 && !good(sfc_TopoEleInsert(s->sequence, start.id, STEP, 0, TRANSITION, 0, &anchor, &count,
                                           static_cast<std::uint16_t>(steps - 2), TV_OWN_TRANSACTION)))
    return *s;
  OutY5Step out{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t e = rms_ErrorIdGet(gen_Y5StepsGet(mode, s->sequence, &out, TV_OWN_TRANSACTION));
    if (e != RES_OK && e != RES_LAST_STEP) break;
    s->steps.push_back(out.stepId);
    if (e == RES_LAST_STEP) break;
  }
  sqlite3_open(":memory:", &s->lite.db);
  s->lite.exec(
      "CREATE TABLE step(id INTEGER PRIMARY KEY, seq INTEGER, position INTEGER, number INTEGER, mintime INTEGER)");
  s->lite.exec("CREATE INDEX step_seq ON step(seq, position)");
  s->lite.exec("CREATE TABLE edge(src INTEGER, dst INTEGER)");
  s->lite.exec("CREATE INDEX edge_src ON edge(src)");
  sqlite3_stmt* step = s->lite.prepare("INSERT INTO step VALUES(?, ?, ?, ?, 0)");
  sqlite3_stmt* edge = s->lite.prepare("INSERT INTO edge VALUES(?, ?)");
  for (std::size_t i = 0; i < s->steps.size(); ++i) {
    sqlite3_reset(step);
    sqlite3_bind_int64(step, 1, static_cast<std::int64_t>(s->steps[i]));
    sqlite3_bind_int64(step, 2, static_cast<std::int64_t>(s->sequence));
    sqlite3_bind_int64(step, 3, static_cast<std::int64_t>(i));
    sqlite3_bind_int64(step, 4, static_cast<std::int64_t>(i));
    sqlite3_step(step);
    if (i + 1 == s->steps.size()) break;
    sqlite3_reset(edge);
    sqlite3_bind_int64(edge, 1, static_cast<std::int64_t>(s->steps[i]));
    sqlite3_bind_int64(edge, 2, static_cast<std::int64_t>(s->steps[i + 1]));
    sqlite3_step(edge);
  }
  sqlite3_finalize(step);
  sqlite3_finalize(edge);
  s->stepsOf = s->lite.prepare("SELECT id, number FROM step WHERE seq = ? ORDER BY position");
  s->succsOf = s->lite.prepare("SELECT dst FROM edge WHERE src = ?");
  s->minTime = s->lite.prepare("UPDATE step SET mintime = ? WHERE id = ?");
  s->ok = s->steps.size() == steps;
  return *s;
}

// The steps with their neighbour counts, the transitions, and the successors
// of every step: one walk of a code generator over a chart.
void ourSfcWalks(Sfc& s) {
  OutY5Step step{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
    if (rms_ErrorIdGet(gen_Y5StepsGet(mode, s.sequence, &step, TV_OWN_TRANSACTION)) != RES_OK) break;
  OutY5Transition transition{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
    if (rms_ErrorIdGet(gen_Y5TransitionsGet(mode, s.sequence, &transition, TV_OWN_TRANSACTION)) != RES_OK) break;
  for (TvObjectId id : s.steps) {
    OutY5SfcNeighbour n{};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
      if (rms_ErrorIdGet(gen_Y5StepSuccsGet(mode, id, &n, TV_OWN_TRANSACTION)) != RES_OK) break;
  }
}
void liteSfcWalks(Sfc& s) {
  benchmark::DoNotOptimize(Lite::rows(s.stepsOf, static_cast<std::int64_t>(s.sequence)));
  for (TvObjectId id : s.steps) benchmark::DoNotOptimize(Lite::rows(s.succsOf, static_cast<std::int64_t>(id)));
}

// A change before a cold walk: a random step's minimum run time set,
// committed (ours, or SQLite's row of it).
void changeStep(Sfc& s) {
  ++s.changes;
  if (!good(gl_StepMinRunTimeSet(s.steps[(s.changes * 7919) % s.steps.size()],
                                 static_cast<std::int32_t>(s.changes % 1000), 1, TV_OWN_TRANSACTION)))
    std::abort();
}
void changeStepSqlite(Sfc& s) {
  ++s.changes;
  sqlite3_reset(s.minTime);
  sqlite3_bind_int64(s.minTime, 1, static_cast<std::int64_t>(s.changes % 1000));
  sqlite3_bind_int64(s.minTime, 2, static_cast<std::int64_t>(s.steps[(s.changes * 7919) % s.steps.size()]));
  if (sqlite3_step(s.minTime) != SQLITE_DONE) std::abort();
}

// The walks of an SFC chart of n steps, warm or cold as a program's.
void BM_GrowthSfc(benchmark::State& state, void (*walk)(Sfc&), void (*change)(Sfc&)) {
  Sfc& s = sfc(static_cast<std::size_t>(state.range(0)));
  if (!s.ok) return state.SkipWithError("sfc chart");
  for (auto _ : state) {
    if (change) {
      state.PauseTiming();
      change(s);
      state.ResumeTiming();
    }
    walk(s);
  }
  perElement(state, s.steps.size());
}

}  // namespace

#define GROWTH(fn, name, ...) BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)->RangeMultiplier(10)
GROWTH(BM_GrowthProgram, TaskElements, ourTaskElements, nullptr)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, TaskElementsSqlite, liteTaskElements, nullptr)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, ChartBlocksOfTask, ourChartBlocks, nullptr)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, ChartBlocksOfTaskSqlite, liteChartBlocks, nullptr)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, TaskElementsCold, ourTaskElements, changeBlock)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, TaskElementsColdSqlite, liteTaskElements, changeBlockSqlite)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, ChartBlocksOfTaskCold, ourChartBlocks, changeBlock)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthProgram, ChartBlocksOfTaskColdSqlite, liteChartBlocks, changeBlockSqlite)->Range(10, 10000)->Complexity();
BENCHMARK(BM_GrowthAppendToTask)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_GrowthAppendToTaskSqlite)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
GROWTH(BM_GrowthSfc, Walks, ourSfcWalks, nullptr)->Range(10, 1000)->Complexity();
GROWTH(BM_GrowthSfc, WalksSqlite, liteSfcWalks, nullptr)->Range(10, 1000)->Complexity();
GROWTH(BM_GrowthSfc, WalksCold, ourSfcWalks, changeStep)->Range(10, 1000)->Complexity();
GROWTH(BM_GrowthSfc, WalksColdSqlite, liteSfcWalks, changeStepSqlite)->Range(10, 1000)->Complexity();
