// What users feel, at two database sizes: a reader call with its own
// transaction, a key look-up, a link walk, a write transaction of N record
// changes with its commit and with its abort; and a plain hash-map look-up as
// the baseline of the same machine. The database grows from the small size to
// the large one between the two rounds, so each operation runs on the same
// objects in a small and in a large database.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "quassel/control.h"

namespace {

constexpr std::size_t kSmall = 1000;
constexpr std::size_t kLarge = 1000000;
constexpr int kCpus = 100;             // CPUs of the benchmark's project
constexpr std::size_t kWalked = 1000;  // children of the walked parent
constexpr std::size_t kBatch = 20000;  // objects created per transaction while growing
constexpr std::uint32_t kFillerSize = 32;

void check(std::uint64_t r, const char* what) {
  if (rms_ErrorIdGet(r) != 0) {
    std::fprintf(stderr, "benchmark setup: %s failed with 0x%X\n", what, rms_ErrorIdGet(r));
    std::exit(1);
  }
}

// Built by appending: GCC 12 warns falsely on a literal + std::string here.
std::string numbered(const char* prefix, std::size_t i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}
std::string fillerName(std::size_t i) { return numbered("V", i); }

// The benchmark's database: a project with kCpus CPUs and filler objects under
// the first CPU's program, each with a name key; the first kWalked of them are
// also children of one parent.
struct Database {
  std::uint64_t project = 0;
  std::uint64_t program = 0;
  std::uint64_t parent = 0;
  std::vector<std::uint64_t> fillers;
  std::unordered_map<std::string, std::uint64_t> baseline;  // the same names in a hash map

  void setUp() {
    check(gl_ProjectCreate(0, "BENCH", 0, TV_OWN_TRANSACTION), "gl_ProjectCreate");
    check(gl_ProjectIdGet("BENCH", project, TV_OWN_TRANSACTION), "gl_ProjectIdGet");
    CpuCreateInfo info{CF_IEC, 0};
    for (int i = 0; i < kCpus; ++i) {
      std::uint64_t cpu = 0;
      check(gl_CpuCreate(project, 0, numbered("AS", static_cast<std::size_t>(i)).c_str(), &info, &cpu, TV_OWN_TRANSACTION),
            "gl_CpuCreate");
      if (i == 0) {
        std::uint16_t t = 0;
        check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
        check(srv_ReplicationIdGet(t, cpu, &program), "srv_ReplicationIdGet");
        check(tms_ObjectCreate(t, OK_JIX_BODY, kFillerSize, program, &parent), "parent");
        check(tms_TransactionCommit(t), "commit");
      }
    }
  }

  // Adds filler objects until the store holds at least `objects` objects.
  void grow(std::size_t objects) {
    if (!project) setUp();
    while (quassel_ctl_ObjectCount() < objects) {
      std::uint16_t t = 0;
      check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
      for (std::size_t n = 0; n < kBatch && quassel_ctl_ObjectCount() < objects; ++n) {
        std::uint64_t id = 0;
        check(tms_ObjectCreate(t, OK_PARA, kFillerSize, program, &id), "tms_ObjectCreate");
        std::string name = fillerName(fillers.size());
        check(tms_KeySet(t, program, KK_GLOBAL_VAR, name.c_str(), id), "tms_KeySet");
        if (fillers.size() < kWalked) check(tms_PcLinkInsert(t, LK_CONTENT, id, 0, parent, 0), "tms_PcLinkInsert");
        baseline.emplace(std::move(name), id);
        fillers.push_back(id);
      }
      check(tms_TransactionCommit(t), "commit");
    }
  }
};

Database& db() {
  static Database d;
  return d;
}

// The database only grows: a row of a smaller size that runs after a larger
// one (random interleaving mixes the sizes) would measure the larger store
// under its own name, so it is skipped with the reason instead (false).
bool prepare(benchmark::State& state, std::size_t size) {
  db().grow(size);
  const std::size_t objects = quassel_ctl_ObjectCount();
  state.counters["objects"] = static_cast<double>(objects);
  if (objects <= size + size / 10 + 100) return true;
  state.SkipWithError("the database grew past this row's size for a row that ran before: filter one size a run");
  return false;
}

// One step of the CPU reader (gl_CpusGet) with its own transaction.
void cpuReaderStep(benchmark::State& state, std::size_t size) {
  if (!prepare(state, size)) return;
  std::uint64_t cpu = 0;
  OutCpu out;
  int mode = MODE_FIRST;
  for (auto _ : state) {
    TvResult r = gl_CpusGet(mode, db().project, cpu, out, TV_OWN_TRANSACTION);
    mode = gl_ErrorIdGet(r) == RES_OK ? MODE_NEXT : MODE_FIRST;
    benchmark::DoNotOptimize(out.family);
  }
}

// A name looked up in a key list that holds every filler object.
void keyLookup(benchmark::State& state, std::size_t size) {
  if (!prepare(state, size)) return;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 4096; ++i) names.push_back(fillerName((i * 7919) % db().fillers.size()));
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint64_t id = 0;
    tms_KeyFind(t, db().program, KK_GLOBAL_VAR, names[i++ & 4095].c_str(), nullptr, &id);
    benchmark::DoNotOptimize(id);
  }
  tms_TransactionAbort(t);
}

// The same names in a std::unordered_map of the same size: the baseline.
void hashMapLookup(benchmark::State& state, std::size_t size) {
  if (!prepare(state, size)) return;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 4096; ++i) names.push_back(fillerName((i * 7919) % db().fillers.size()));
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = db().baseline.find(names[i++ & 4095]);
    benchmark::DoNotOptimize(it);
  }
}

// One step of a walk over the kWalked children of one parent.
void linkWalkStep(benchmark::State& state, std::size_t size) {
  if (!prepare(state, size)) return;
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
  std::uint8_t cursor[8] = {};
  int mode = MODE_FIRST;
  for (auto _ : state) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_CONTENT, db().parent, cursor, &child);
    mode = rms_ErrorIdGet(r) == 0 ? MODE_NEXT : MODE_FIRST;
    benchmark::DoNotOptimize(child);
  }
  tms_TransactionAbort(t);
}

// A write transaction that changes N records, then commits or aborts.
void writeTransaction(benchmark::State& state, std::size_t size, bool commit) {
  if (!prepare(state, size)) return;
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::size_t next = 0;
  for (auto _ : state) {
    std::uint16_t t = 0;
    tms_TransactionBegin(0xFFFF, TM_WRITE, &t);
    for (std::size_t k = 0; k < n; ++k) {
      void* p = nullptr;
      tms_ObjectWrite(t, db().fillers[next++ % db().fillers.size()], &p);
      static_cast<std::uint8_t*>(p)[8] ^= 1;
    }
    if (commit)
      tms_TransactionCommit(t);
    else
      tms_TransactionAbort(t);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// A write transaction of one record change and its commit, the change
// setting its alteration flag (marking on: every filler's flags were cleared
// before it is written again) or setting none (marking off), on the same
// objects in turn. The two rows are compared run against run:
//   --benchmark_filter='WriteCommit1_.*/1M' --benchmark_repetitions=12
//   --benchmark_enable_random_interleaving=true (medians of alternating runs;
//   one size a run, since the database only grows)
// The clearing (untimed) commits a step of every filler's flag change; it is
// pushed out of the undo history by untimed writes before timing resumes, in
// both rows alike, so that no timed commit pays for letting it go.
constexpr std::size_t kHistorySteps = 100;  // the steps the store's undo history keeps
void flaggedWrite(benchmark::State& state, std::size_t size, bool marking) {
  if (!prepare(state, size)) return;
  const std::vector<std::uint64_t>& objects = db().fillers;
  auto clearFlags = [] {
    std::uint16_t t = 0;
    check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
    check(tms_AlterationFlagsResetAll(t, db().program), "tms_AlterationFlagsResetAll");
    check(tms_TransactionCommit(t), "commit");
    for (std::size_t k = 0; k < kHistorySteps; ++k) {
      check(tms_TransactionBegin(0xFFFF, TM_WRITE, &t), "begin");
      void* p = nullptr;
      check(tms_ObjectWrite(t, db().parent, &p), "tms_ObjectWrite");
      static_cast<std::uint8_t*>(p)[8] ^= 1;
      check(tms_TransactionCommit(t), "commit");
    }
  };
  clearFlags();
  quassel_ctl_AlterationMarking(marking ? 1 : 0);
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == objects.size()) {
      state.PauseTiming();
      clearFlags();
      next = 0;
      state.ResumeTiming();
    }
    std::uint16_t t = 0;
    tms_TransactionBegin(0xFFFF, TM_WRITE, &t);
    void* p = nullptr;
    tms_ObjectWrite(t, objects[next++], &p);
    static_cast<std::uint8_t*>(p)[8] ^= 1;
    tms_TransactionCommit(t);
  }
  quassel_ctl_AlterationMarking(1);
  std::uint64_t flags = 0;
  std::uint16_t t = 0;
  check(tms_TransactionBegin(0xFFFF, TM_READ, &t), "begin");
  check(tms_AlterationFlagsGet(t, objects[0], &flags), "tms_AlterationFlagsGet");
  tms_TransactionAbort(t);
  if ((flags != 0) != marking) {
    std::fprintf(stderr, "a written filler has flags 0x%llx\n", static_cast<unsigned long long>(flags));
    std::exit(1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void registerFlags(std::size_t size, const char* label) {
  std::string with("WriteCommit1_flags/"), without("WriteCommit1_noflags/");
  with += label;
  without += label;
  benchmark::RegisterBenchmark(without.c_str(), flaggedWrite, size, false);
  benchmark::RegisterBenchmark(with.c_str(), flaggedWrite, size, true);
}

void registerRound(std::size_t size, const char* label) {
  auto name = [label](const char* what) {
    std::string s(what);
    s += '/';
    s += label;
    return s;
  };
  benchmark::RegisterBenchmark(name("CpusGet_step").c_str(), cpuReaderStep, size);
  benchmark::RegisterBenchmark(name("KeyFind").c_str(), keyLookup, size);
  benchmark::RegisterBenchmark(name("unordered_map_find").c_str(), hashMapLookup, size);
  benchmark::RegisterBenchmark(name("LinkWalk_step").c_str(), linkWalkStep, size);
  benchmark::RegisterBenchmark(name("WriteCommit").c_str(), writeTransaction, size, true)->Arg(100);
  benchmark::RegisterBenchmark(name("WriteAbort").c_str(), writeTransaction, size, false)->Arg(100);
}

}  // namespace

int main(int argc, char** argv) {
  // Registration order is run order: the small round first, then the database
  // grows to the large size.
  registerRound(kSmall, "1k_objects");
  registerFlags(10000, "10k_objects");
  registerRound(kLarge, "1M_objects");
  registerFlags(kLarge, "1M_objects");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
