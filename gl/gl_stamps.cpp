// Versions and time stamps: the software and data versions, the stamps of
// programs, tasks, global variables, block types and chart bodies, logical
// paths and data-management variable names.
#include <talvex/gl_naming.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <quassel/versions.h>
#include <records/as_task.h>
#include <records/block_type.h>
#include <records/global_var.h>
#include <records/jix_body.h>
#include <records/program.h>
#include <records/sfc_body.h>

#include "gl_error.h"

namespace talvex::gl::stamps {
namespace {

// Every export hands its own number from this group to its Call or result word, so exports that
// share a helper, such as the three logical-path ones, still report under different numbers.
constexpr std::int32_t kSoftwareVersion = 0x3004f;
constexpr std::int32_t kDataVersion = 0x30050;
constexpr std::int32_t kStampGet = 0x30047;
constexpr std::int32_t kStampSet = 0x30046;
constexpr std::int32_t kGenStampGet = 0x30048;
constexpr std::int32_t kGenStampSet = 0x3004d;
constexpr std::int32_t kAlterStampGet = 0x30049;
constexpr std::int32_t kStructStampGet = 0x3004a;
constexpr std::int32_t kAlarmStampGet = 0x3004e;
constexpr std::int32_t kPathGet = 0x3100e;
constexpr std::int32_t kPathGetV52 = 0x3100f;
constexpr std::int32_t kPathGetV60 = 0x31010;
constexpr std::int32_t kDmVarName = 0x31018;

// Counts 80 characters and the terminator. The whole length is used for clearing the caller's
// text, and one less as the copy limit.
constexpr std::size_t kVersionText = 81;
constexpr std::size_t kDmName = 129;
// The result for an object that has no alarm stamp to give: a CPU family outside the two Y5 ones,
// or a block type whose typeKind is not 1.
constexpr std::uint32_t kNoAlarmStamp = 0x2018A;

// The stamp field a kind keeps as the object's stamp (a program: its
// alteration stamp), or null.
const rec::Stamp* stampField(std::uint16_t kind) {
  // The null for other kinds doubles as the kind test of gl_TimeStampGet, so adding a case here
  // also makes that export accept the new kind.
  switch (kind) {
    case OK_AS_TASK: return &rec::as_task::stamp;
    case OK_GLOBAL_VAR: return &rec::global_var::stamp;
    case OK_BLOCK_TYPE: return &rec::block_type::stamp;
    case OK_JIX_BODY: return &rec::jix_body::stamp;
    case OK_SFC_BODY: return &rec::sfc_body::stamp;
    case OK_PROGRAM: return &rec::program::alterStamp;
    default: return nullptr;
  }
}

// A record at least long enough for a field ending at end.
// The three program stamps of a CPU.
TvResult programStampGet(std::int32_t fid, TvObjectId cpu, const rec::Stamp& field, TimeStamp* stamp,
                         TvTransaction t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // The pointer is tested before the kind, so a call wrong in both gets RES_INVALID_VALUE and not
  // RES_NOT_CPU.
  if (!stamp) return c.fail(RES_INVALID_VALUE, 7);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 4);
  std::uint64_t program = 0;
  // The stamps are kept in the program's record, not the CPU's, so the CPU id is first exchanged
  // for its program. The kind of the answer is checked because the field positions fit program
  // records only.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_INVALID_VALUE, 3);
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), program, &rec); failed(r)) return c.callee(r, 5);
  // The three stamps end at different positions, so the length is checked against the one asked
  // for. A record too short for it is reported and the caller's stamp stays untouched.
  if (!recordHolds(program, field.end())) return c.fail(RES_DB_INCONSISTENT, 5);
  field.get(rec, stamp->bytes);
  c.record(RES_OK, 6);
  return c.ok();
}

// Shared body of the three logical-path exports, which differ in function number and in where
// option comes from. Only form and path are required here; first, name and flag are passed on as
// they come.
TvResult logicalPath(std::int32_t fid, TvObjectId object, int32_t* form, char* first, char* path, char* name,
                     uint8_t* flag, int32_t option, TvTransaction t) {
  Call c(fid, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!form || !path) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_LogicalPathGet(c.t(), object, form, first, path, name, flag, option, 0); failed(r))
    return c.callee(r, 5);
  c.record(RES_OK, 6);
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_SoftwareVersionGet(char text[GL_VERSION_TEXT_SIZE]) {
  const talvex::Serial serial;
  std::uint64_t w = 0;
  // This export takes no transaction and uses no Call, so it sets its result words itself: one on
  // entry at place 0, then a final one at place 1 for success or 2 for a null text.
  rms_ResultSet(RES_OK, 0, kSoftwareVersion, &w);
  if (!text) return rms_ResultSet(RES_INVALID_VALUE, 2, kSoftwareVersion, &w);
  // All 81 bytes are cleared and at most 80 copied, so the text stays terminated: a version of 100
  // characters would be cut to its first 80.
  std::memset(text, 0, kVersionText);
  char version[TMS_VERSION_TEXT] = {};
  tms_VersionStringGet(version);
  std::memcpy(text, version, strnlen(version, kVersionText - 1));
  return rms_ResultSet(RES_OK, 1, kSoftwareVersion, &w);
}

TALVEX_API TvResult gl_DataVersionGet(TvObjectId object, char text[GL_VERSION_TEXT_SIZE], TvTransaction t) {
  // Clearing comes before the transaction begins, so every later failure leaves an empty string. A
  // null text is passed over here and refused once the call has begun, which lets the failure be
  // recorded.
  if (text) std::memset(text, 0, kVersionText);
  Call c(kDataVersion, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 4);
  char version[TMS_VERSION_TEXT] = {};
  if (std::uint64_t r = tms_DataVersionStringGet(c.t(), object, version); failed(r)) return c.callee(r, 2);
  std::memcpy(text, version, strnlen(version, kVersionText - 1));
  c.record(RES_OK, 3);
  return c.ok();
}

TALVEX_API TvResult gl_TimeStampGet(TvObjectId object, TimeStamp* stamp, TvTransaction t) {
  Call c(kStampGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!stamp) return c.fail(RES_INVALID_VALUE, 4);
  std::uint64_t holder = object;
  std::uint16_t kind = kindOf(object);
  // A chart or CPU is exchanged for the object its replication id names, and the kind is taken
  // again from that holder. For other kinds the holder is the object itself.
  if (kind == OK_CHART || kind == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &holder); failed(r)) return c.callee(r, 2);
    kind = kindOf(holder);
  } else if (!stampField(kind)) {
    // An unsupported kind is refused before the store is read. The holder of a chart or CPU is not
    // known yet at this point, so its kind is tested after the read.
    return c.fail(RES_WRONG_KIND, 3);
  }
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), holder, &rec); failed(r)) return c.callee(r, 11);
  const rec::Stamp* field = stampField(kind);
  // Reached only through a chart or CPU whose holder is of a kind without a stamp field; a
  // directly named object has already passed this test.
  if (!field) return c.fail(RES_WRONG_KIND, 21);
  if (!recordHolds(holder, field->end())) return c.fail(RES_DB_INCONSISTENT, 21);
  field->get(rec, stamp->bytes);
  c.record(RES_OK, 31);
  return c.ok();
}

TALVEX_API TvResult gl_TimeStampSet(TvObjectId object, const TimeStamp* stamp, TvTransaction t) {
  Call c(kStampSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!stamp) return c.fail(RES_INVALID_VALUE, 4);
  std::uint16_t kind = kindOf(object);
  // Narrower than gl_TimeStampGet, which also takes tasks, variables, block types, bodies and
  // programs directly. A chart passes here but is still refused below unless its holder is a
  // program.
  if (kind != OK_CHART && kind != OK_CPU) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t holder = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &holder); failed(r)) return c.callee(r, 2);
  // Only a CPU's program takes a stamp from a caller; the check comes before
  // the write so that a refused object is left as it was.
  if (kindOf(holder) != OK_PROGRAM) return c.fail(RES_WRONG_KIND, 21);
  void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), holder, &rec); failed(r)) return c.callee(r, 11);
  // The length is checked before the set, which would otherwise write past the end of a short
  // record.
  if (!recordHolds(holder, rec::program::alterStamp.end())) return c.fail(RES_DB_INCONSISTENT, 21);
  // This is the field gl_TimeStampGet and gl_TimeStampAlterationGet read for a CPU, so both return
  // what is stored here.
  rec::program::alterStamp.set(rec, stamp->bytes);
  c.record(RES_OK, 31);
  return c.ok();
}

TALVEX_API TvResult gl_TimeStampCodeGenerationGet(TvObjectId cpu, TimeStamp* stamp, TvTransaction t) {
  const talvex::Serial serial;
  return programStampGet(kGenStampGet, cpu, rec::program::genStamp, stamp, t);
}

TALVEX_API TvResult gl_TimeStampAlterationGet(TvObjectId cpu, TimeStamp* stamp, TvTransaction t) {
  const talvex::Serial serial;
  return programStampGet(kAlterStampGet, cpu, rec::program::alterStamp, stamp, t);
}

TALVEX_API TvResult gl_TimeStampAsStructureAlterationGet(TvObjectId cpu, TimeStamp* stamp, TvTransaction t) {
  const talvex::Serial serial;
  return programStampGet(kStructStampGet, cpu, rec::program::structStamp, stamp, t);
}

TALVEX_API TvResult gl_TimeStampCodeGenerationSet(TvObjectId cpu, const TimeStamp* stamp, TvTransaction t) {
  Call c(kGenStampSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!stamp) return c.fail(RES_INVALID_VALUE, 8);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  // The update runs before the caller's stamp is written, so whatever it does to the program,
  // genStamp ends up holding the caller's bytes.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 3);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 4);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 5);
  void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &rec); failed(r)) return c.callee(r, 6);
  if (!recordHolds(program, rec::program::genStamp.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  rec::program::genStamp.set(rec, stamp->bytes);
  c.record(RES_OK, 7);
  return c.ok();
}

TALVEX_API TvResult gl_TimestampAlarmModificationGet(TvObjectId blockType, TimeStamp* stamp, TvTransaction t) {
  if (stamp) std::memset(stamp->bytes, 0, sizeof stamp->bytes);
  Call c(kAlarmStampGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!stamp) return c.fail(RES_INVALID_VALUE, 9);
  std::int32_t family = -1;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), blockType, &family); failed(r)) return c.callee(r, 2);
  // The family is tested before the kind, so an object of another family gets kNoAlarmStamp even
  // when it is not a block type.
  if (family != CF_Y5 && family != CF_Y5_B) return c.end(kNoAlarmStamp, 22);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_INVALID_VALUE, 5);
  const void* type = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), blockType, &type); failed(r)) return c.callee(r, 3);
  if (!recordHolds(blockType, rec::block_type::typeKind.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  if (rec::block_type::typeKind.get(type) != 1) return c.fail(kNoAlarmStamp, 4);
  std::uint8_t results[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), blockType, results, 0); failed(r)) return c.callee(r, 6);
  std::uint64_t mapping = 0;
  std::int32_t variant = 0;
  // The results are raw bytes: the mapping object's id in bytes 8 to 15 and the variant in bytes
  // 16 to 19. Copying them out avoids reading through a misaligned pointer.
  std::memcpy(&mapping, results + 8, sizeof mapping);
  std::memcpy(&variant, results + 16, sizeof variant);
  const void* map = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), mapping, &map); failed(r)) return c.callee(r, 7);
  // The variant decides where the stamp lies in the mapping record: 199 for variant 1, 87 for
  // variant 3. The field is built before the variant is checked, so a variant 2 would briefly get
  // 87, but the next line refuses it before anything is read.
  const rec::Stamp field{variant == 1 ? 199u : 87u};
  if (variant != 1 && variant != 3) return c.fail(RES_INVALID_VALUE, 8);
  if (!recordHolds(mapping, field.end())) return c.fail(RES_DB_INCONSISTENT, 8);
  field.get(map, stamp->bytes);
  c.record(RES_OK, 21);
  return c.ok();
}

TALVEX_API TvResult gl_LogicalPathGet(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE], char path[GL_LOGICAL_PATH_SIZE], char name[GL_OBJECT_NAME_SIZE],
                                      uint8_t* flag, TvTransaction t) {
  const talvex::Serial serial;
  // The option is fixed at 1 here; the two later exports let the caller choose it.
  return logicalPath(kPathGet, object, form, first, path, name, flag, 1, t);
}

TALVEX_API TvResult gl_LogicalPathGetV5_2_SP1_HF2(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE], char path[GL_LOGICAL_PATH_SIZE],
                                                  char name[GL_OBJECT_NAME_SIZE], uint8_t* flag, int32_t option, TvTransaction t) {
  const talvex::Serial serial;
  return logicalPath(kPathGetV52, object, form, first, path, name, flag, option, t);
}

TALVEX_API TvResult gl_LogicalPathGetV6_0(TvObjectId object, int32_t* form, char first[GL_LOGICAL_FIRST_SIZE], char path[GL_LOGICAL_PATH_SIZE], char name[GL_OBJECT_NAME_SIZE],
                                          uint8_t* flag, int32_t option, TvTransaction t) {
  const talvex::Serial serial;
  return logicalPath(kPathGetV60, object, form, first, path, name, flag, option, t);
}

TALVEX_API TvResult gl_DMVarNameGet(TvObjectId object, char name[GL_DM_VAR_NAME_SIZE], TvTransaction t) {
  if (name) name[0] = '\0';
  Call c(kDmVarName, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 4);
  char local[SRV_DM_NAME_SIZE] = {};
  // The name goes to a local buffer first, so the caller's stays an empty string if the call fails
  // or the name is too long.
  if (std::uint64_t r = srv_DMVarNameGet(c.t(), object, local); failed(r)) return c.callee(r, 2);
  // An empty name is no failure: the caller keeps the empty string set on entry and gets RES_OK.
  if (local[0] != '\0') {
    // The caller's 129 bytes: a longer name is refused rather than cut.
    std::size_t n = strnlen(local, sizeof local);
    // With the terminator, 128 characters fill the 129 bytes exactly; 129 characters are refused.
    if (n >= kDmName) return c.fail(RES_INVALID_VALUE, 2);
    std::memcpy(name, local, n + 1);
  }
  c.record(RES_OK, 3);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::stamps
