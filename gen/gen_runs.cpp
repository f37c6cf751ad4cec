// Code-generation runs: the full run and the filtered difference run over the
// program of a Y5 CPU, each calling the generator's callback once inside the
// run's transaction, and the forwarders without compiler option or filter.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <quassel.h>
#include <records/y5_mapping.h>

#include "es_log.h"
#include "gl_error.h"

namespace talvex::gen::runs {
namespace {

constexpr std::int32_t kFullRun = 0x20BB8;
constexpr std::int32_t kFilteredRun = 0x21069;

constexpr std::uint32_t kNoMoreAltered = 29;

// Writes "BEGIN <step>" before a server step and "END <step>" after it,
// whatever the step answered.
template <typename Step>
std::uint64_t traced(const char* begin, const char* end, Step step) {
  traceGenerationPerform.LogF("%s", begin);
  std::uint64_t r = step();
  traceGenerationPerform.LogF("%s", end);
  return r;
}

// The callback's answer as the run's failure: 1 stops, 2 aborts, any other
// non-zero answer is a bad one; locations from stopAt on.
std::uint64_t callbackAnswer(Call& c, std::int32_t answer, std::uint16_t stopAt) {
  if (answer == 1) return c.fail(RES_STOPPED, stopAt);
  if (answer == 2) return c.fail(RES_ABORTED, stopAt + 1);
  return c.fail(RES_INVALID_VALUE, stopAt + 2);
}

// Commits an own transaction between the trace lines of the commit.
std::uint64_t finish(Call& c) {
  if (!c.own()) return c.ok();
  traceGenerationPerform.LogF("%s", "BEGIN TransactionCommit");
  std::uint64_t r = c.ok();
  traceGenerationPerform.LogF("%s", "END TransactionCommit");
  return r;
}

// The tables a run creates are released on every way out that had a handle;
// their answers do not change the run's result.
void release(std::uint16_t t) {
  srv_DifferenceCompilerTablesReject(t);
  srv_NetworkRelationTablesReject(t);
}

std::uint64_t fullRun(Call& c, std::uint64_t cpu, GenRunCallback callback, intptr_t userArgument,
                      std::int32_t option) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  const std::uint16_t t = c.t();
  if (std::uint64_t r = traced("BEGIN DependenciesOnLoadingUpdate", "END DependenciesOnLoadingUpdate",
                               [&] { return srv_Y5DependenciesOnLoadingUpdate(t, program); });
      failed(r))
    return c.callee(r, 5);
  srv_DifferenceCompilerTablesInit(t);
  if (std::uint64_t r = traced("BEGIN DifferenceParser", "END DifferenceParser",
                               [&] { return srv_DifferenceCompiler(t, program, option, 0, 0); });
      failed(r))
    return c.callee(r, 6);
  // Load state 3 on the FCs of tasks and runtime groups and the further
  // blocks of SFC charts and types.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::int32_t code = 0;
    std::uint16_t number = 0;
    std::uint64_t r = srv_AlteredY5BlockNext(t, mode, &block, &code, &number);
    if (errorId(r) == kNoMoreAltered) break;
    if (failed(r)) return c.callee(r, 8);
    if (code >= 22 && code <= 25)
      if (std::uint64_t s = srv_StatesSet(t, block, 3); failed(s)) return c.callee(s, 7);
  }
  // The callback runs without the difference tables.
  srv_DifferenceCompilerTablesReject(t);
  srv_NetworkRelationTablesInit(t);
  if (std::int32_t answer = callback(t, userArgument)) return callbackAnswer(c, answer, 15);
  if (std::uint64_t r = traced("BEGIN AlterationFlagsResetAll", "END AlterationFlagsResetAll",
                               [&] { return tms_AlterationFlagsResetAll(t, program); });
      failed(r))
    return c.callee(r, 9);
  if (std::uint64_t r = srv_Y5SymbolTableModificationTimestampUpdate(t, cpu); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(t, cpu); failed(r)) return c.callee(r, 11);
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, program, &m, 0); failed(r)) return c.callee(r, 12);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, m.mappedObjectId, &w); failed(r)) return c.callee(r, 13);
  // A record too short for the generation state is not the program's mapping
  // object: refused rather than written past its end.
  if (!recordHolds(m.mappedObjectId, rec::y5_mapping::kSize)) return c.fail(RES_DB_INCONSISTENT, 13);
  rec::y5_mapping::codeGenModeOff.set(w, 1);
  rec::y5_mapping::upload.set(w, 1);
  return finish(c);
}

std::uint64_t filteredRun(Call& c, std::uint64_t cpu, GenRunCallback callback, std::int32_t filter,
                          intptr_t userArgument, std::int32_t option) {
  const std::uint16_t t = c.t();
  srv_DifferenceCompilerTablesInit(t);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 5);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 10);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 20);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, program, &p); failed(r)) return c.callee(r, 15);
  if (std::uint64_t r = traced("BEGIN DependenciesOnLoadingUpdate", "END DependenciesOnLoadingUpdate",
                               [&] { return srv_Y5DependenciesOnLoadingUpdate(t, program); });
      failed(r))
    return c.callee(r, 25);
  if (std::uint64_t r = traced("BEGIN DifferenceParser", "END DifferenceParser",
                               [&] { return srv_DifferenceCompiler(t, program, option, filter, userArgument); });
      failed(r))
    return c.callee(r, 40);
  // The difference tables stay alive through the callback.
  srv_NetworkRelationTablesInit(t);
  if (std::int32_t answer = callback(t, userArgument)) return callbackAnswer(c, answer, 111);
  const std::int32_t filtered = filter != 0 ? 1 : 0;
  if (std::uint64_t r = traced("BEGIN AlterationFlagsReset", "END AlterationFlagsReset",
                               [&] { return srv_AlterationFlagsReset(t, filtered); });
      failed(r))
    return c.callee(r, 50);
  if (!filtered) {
    if (std::uint64_t r = srv_Y5SymbolTableModificationTimestampUpdate(t, cpu); failed(r)) return c.callee(r, 55);
    if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(t, cpu); failed(r)) return c.callee(r, 60);
  }
  return finish(c);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5DoCodeGeneration_V712(uint64_t cpu, GenRunCallback callback, intptr_t userArgument,
                                                 int32_t compilerOption, uint16_t t) {
  Call c(kFullRun, t, TM_LONG_WRITE, Via::Server);
  // Without a handle there is nothing to run in and no table to release.
  if (!c.begun()) return c.result();
  std::uint64_t r = callback ? fullRun(c, cpu, callback, userArgument, compilerOption) : c.fail(RES_INVALID_VALUE, 18);
  release(c.t());
  return r;
}

TALVEX_API uint64_t gen_Y5DoCodeGeneration(uint64_t cpu, GenRunCallback callback, intptr_t userArgument, uint16_t t) {
  return gen_Y5DoCodeGeneration_V712(cpu, callback, userArgument, 0, t);
}

TALVEX_API uint64_t gen_Y5DoFilteredDifferenceCodeGeneration(uint64_t cpu, GenRunCallback callback,
                                                              int32_t filterFlag, intptr_t userArgument,
                                                              int32_t compilerOption, uint16_t t) {
  Call c(kFilteredRun, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!callback) return c.fail(RES_INVALID_VALUE, 114);
  std::uint64_t r = filteredRun(c, cpu, callback, filterFlag, userArgument, compilerOption);
  release(c.t());
  return r;
}

TALVEX_API uint64_t gen_Y5DifferenceCompiler(uint64_t cpu, GenRunCallback callback, intptr_t userArgument,
                                              uint16_t t) {
  return gen_Y5DoFilteredDifferenceCodeGeneration(cpu, callback, 0, userArgument, 0, t);
}

TALVEX_API uint64_t gen_Y5DifferenceCompiler_V712(uint64_t cpu, GenRunCallback callback, intptr_t userArgument,
                                                   int32_t compilerOption, uint16_t t) {
  return gen_Y5DoFilteredDifferenceCodeGeneration(cpu, callback, 0, userArgument, compilerOption, t);
}

}  // extern "C"

}  // namespace talvex::gen::runs
