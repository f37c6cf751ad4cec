// Block types and STRUCT data types created by the server from a generator's
// list, SFC types copied, and the loading mode of a Y5 program.
#include <cstring>

#include <talvex/gl_types.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>
#include <quassel.h>

#include "gl_error.h"
#include "typ_lists.h"

namespace talvex::typ::creation {

namespace {

constexpr std::int32_t kY5Create = 0xa0064;
constexpr std::int32_t kY5CreateV60 = 0xa0065;
constexpr std::int32_t kY5Struct = 0xa0096;
constexpr std::int32_t kY5StructV60 = 0xa0097;
constexpr std::int32_t kQ2Create = 0xa00c8;
constexpr std::int32_t kQ2Struct = 0xa00fa;
constexpr std::int32_t kSfcCopy = 0xa00b4;
constexpr std::int32_t kLoadingMode = 0xa00ab;

// Begins the function's own write transaction inside the caller's.
bool begin(Call& c) {
  if (!c.begun()) return false;
  // The failure is recorded in the call object, which is why the callers can simply return
  // c.result() when this gives false.
  if (std::uint64_t g = c.guard(); failed(g)) {
    c.callee(g, 1);
    return false;
  }
  return true;
}

// After a creation: the alarm stamps read (Y5), the type's stamp, and in the
// V6_0 form the blocks keyed by the type's name.
std::uint64_t afterCreate(Call& c, std::uint64_t type, bool y5, bool renaming) {
  // The two stamps are read but not used further; what matters is whether the read succeeds. A
  // type without alarm stamps is accepted, any other error ends the creation.
  if (y5) {
    std::uint8_t a[6] = {}, b[6] = {};
    std::uint64_t r = srv_AlarmModificationTimestampGet(c.t(), type, a, b, 0);
    if (failed(r) && errorId(r) != SRV_NO_ALARM_STAMP) return c.callee(r, 4);
  }
  // Runs for Y5 and Q2 types alike, and before the renaming, which only the V6_0 form asks for.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), type, 1, 0); failed(r)) return c.callee(r, 5);
  if (renaming)
    if (std::uint64_t r = srv_BlockTypeRenaming(c.t(), type, 0); failed(r)) return c.callee(r, 6);
  return c.ok();
}

// Sorts a failed server result; r must already be known to have failed. A code in the passed list
// comes back as this function's own error at step 2, so RES_EXISTS stays RES_EXISTS for the
// caller. Anything else is reported as a callee's error at step 3.
std::uint64_t classify(Call& c, std::uint64_t r, std::initializer_list<std::uint32_t> passed) {
  if (isAnyOf(errorId(r), passed)) return c.fail(errorId(r), 2);
  return c.callee(r, 3);
}

}  // namespace

// Arguments are checked before the server is called, because afterCreate() reads the new type's id
// back through the type pointer. The alarm stamps are read afterwards, but there is no renaming.
extern "C" TALVEX_API TvResult typ_Y5BlockTypeCreate(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                     TvObjectId* type, TvTransaction t) {
  Call c(kY5Create, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!type || listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Y5BlockTypeCreate(c.t(), cpu, &family, list, type);
  if (failed(r))
    return classify(c, r, {110, RES_EXISTS, 0x10004, 0x10007, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG,
                           0x2018A});
  return afterCreate(c, *type, true, false);
}

// Differs from the plain Y5 form in three ways: the V6_0 server call, one more error code passed
// through unchanged, and the renaming step in afterCreate().
extern "C" TALVEX_API TvResult typ_Y5BlockTypeCreateV6_0(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                         TvObjectId* type, TvTransaction t) {
  Call c(kY5CreateV60, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!type || listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Y5BlockTypeCreateV6_0(c.t(), cpu, &family, list, type, 1);
  if (failed(r))
    return classify(c, r, {110, RES_EXISTS, 0x10004, 0x10007, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG,
                           0x2018A, 0x100A0});
  return afterCreate(c, *type, true, true);
}

// The Q2 form skips the alarm stamps and passes fewer server codes through; the type's own
// timestamp is still updated.
extern "C" TALVEX_API TvResult typ_Q2BlockTypeCreate(TvObjectId cpu, OutFamily family, Q2TypeInterfaceEntry* list,
                                                     TvObjectId* type, TvTransaction t) {
  Call c(kQ2Create, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!type || listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Q2BlockTypeCreate(c.t(), cpu, &family, list, type);
  if (failed(r)) return classify(c, r, {110, RES_EXISTS, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG});
  return afterCreate(c, *type, false, false);
}

// Only null pointers are refused here, without the listRefusal() check that block types get. A
// structure type also has no follow-up work, so success ends the call directly.
extern "C" TALVEX_API TvResult typ_Y5StructDataTypeCreate(TvObjectId cpu, TypeInterfaceEntry* list,
                                                          TvObjectId* structType, TvTransaction t) {
  Call c(kY5Struct, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!list || !structType) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Y5StructDataTypeCreate(c.t(), cpu, list, structType);
  if (failed(r)) return classify(c, r, {RES_EXISTS, RES_CHART_LEVEL_REFUSED});
  return c.ok();
}

// Same course and same passed codes as the form above; only the server call differs.
extern "C" TALVEX_API TvResult typ_Y5StructDataTypeCreateV6_0(TvObjectId cpu, TypeInterfaceEntry* list,
                                                              TvObjectId* structType, TvTransaction t) {
  Call c(kY5StructV60, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!list || !structType) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Y5StructDataTypeCreateV6_0(c.t(), cpu, list, structType);
  if (failed(r)) return classify(c, r, {RES_EXISTS, RES_CHART_LEVEL_REFUSED});
  return c.ok();
}

// Works like the Y5 forms, with the Q2 entry type and its own server call.
extern "C" TALVEX_API TvResult typ_Q2StructDataTypeCreate(TvObjectId cpu, Q2TypeInterfaceEntry* list,
                                                          TvObjectId* structType, TvTransaction t) {
  Call c(kQ2Struct, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (!list || !structType) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t r = srv_Q2StructDataTypeCreate(c.t(), cpu, list, structType);
  if (failed(r)) return classify(c, r, {RES_EXISTS, RES_CHART_LEVEL_REFUSED});
  return c.ok();
}

// A nonzero skip returns success with nothing copied, and source and target are not looked at in
// that case.
extern "C" TALVEX_API TvResult typ_SfcBlockTypeCopy(TvObjectId source, TvObjectId target, int32_t skip, int32_t option,
                                                    TvTransaction t) {
  Call c(kSfcCopy, t, TM_WRITE, Via::Server);
  if (!begin(c)) return c.result();
  if (skip) return c.ok();
  // The server call takes the target before the source, the reverse of this function's own
  // parameters; swapping them would copy in the wrong direction.
  std::uint64_t r = srv_SfcBlockTypeCopy(c.t(), target, source, option);
  if (isAnyOf(errorId(r), {RES_EXISTS, 0x2013E})) return c.fail(errorId(r), 21);
  if (failed(r)) return c.callee(r, 22);
  return c.ok();
}

// Finds the record to change in steps: from the CPU to its program, and from the program's mapping
// results to the mapped object. A wrong kind of program or a missing mapped object counts as an
// inconsistent database, while a wrong argument gives RES_NOT_CPU.
extern "C" TALVEX_API TvResult typ_Y5LoadingModeSet(TvObjectId cpu, int32_t flag, TvTransaction t) {
  Call c(kLoadingMode, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 2);
  SrvMappingResults m;
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), program, &m, 0); failed(r)) return c.callee(r, 3);
  if (!m.mappedObjectId) return c.fail(RES_DB_INCONSISTENT, 3);
  void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), m.mappedObjectId, &rec); failed(r)) return c.callee(r, 3);
  // The highest byte touched below is 198, so the record must hold at least 199 bytes before it is
  // written.
  if (!recordHolds(m.mappedObjectId, 199)) return c.fail(RES_DB_INCONSISTENT, 3);
  auto* bytes = static_cast<std::uint8_t*>(rec);
  // The two directions are not mirror images: a nonzero flag clears both bytes, while zero sets
  // only byte 198 and leaves byte 121 as it was.
  if (flag) {
    bytes[198] = 0;
    bytes[121] = 0;
  } else {
    bytes[198] = 1;
  }
  return c.ok();
}

}  // namespace talvex::typ::creation
