// Upkeep of a Y5 program: its number ranges, the compress, a block type's FB
// renumbered with the control objects of its blocks, and the communication
// capacity. The range setter and the compress change a whole program: for a
// fail-safe program they first ask the fail-safe tool's access right, and
// they move the CPU's stamp before anything else changes.
#include <talvex/gl_y5upkeep.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/generation/y5_maint.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/y5_mapping.h>

#include "gl_error.h"

namespace talvex::gl::y5upkeep {
namespace {

// Entry points that take a CPU reach its data in stages: programOf finds the program by
// replication, and for the number ranges mappingOf goes on to the mapping object whose record
// holds them. The helpers record their own failures, at locations the caller passes in, so an
// entry point returns a helper's failure word unchanged. Location numbers therefore belong to one
// entry point and must not clash when a step is added. The FB renumbering starts from a block type
// instead and walks the blocks filed under its name.
constexpr std::int32_t kRangesSet = 0x31b5b;
constexpr std::int32_t kRangesGet = 0x31b5c;
constexpr std::int32_t kCompress = 0x31b5d;
constexpr std::int32_t kFbRenumber = 0x31b67;
constexpr std::int32_t kPercentGet = 0x31b6a;
constexpr std::int32_t kPercentSet = 0x31b6b;

constexpr std::uint16_t kNullAt = 90;

// Where the steps of a whole-program writer record their failures.
struct WriterAt {
  // The order matters, as callers fill this by position: {3, 4, 5} records a failed fail-safe
  // check at 3, a refused access right at 4 and a failed stamp update at 5.
  std::uint16_t failSafe, refused, stamp;
};

// The fail-safe access right and the CPU's stamp, ahead of a change of the
// whole program. Answers 0 to go on, else the call's failure word.
std::uint64_t mayChangeProgram(Call& c, std::uint64_t cpu, std::int32_t changeFlag, WriterAt at) {
  // This is the check gl_Y5FFlagGet exposes; any value other than 0 counts as fail-safe.
  std::int32_t failSafe = 0;
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), cpu, &failSafe); failed(r)) return c.callee(r, at.failSafe);
  // The right is asked only when failSafe is not 0, as && stops at the first false operand. Any
  // answer but 0 is a refusal, and it comes before the stamp update, so a refused call does not
  // move the stamp.
  if (failSafe != 0 && OES_RErav_DoCheckFAccessRight(0, cpu, c.t()) != 0) return c.fail(RES_ACCESS_DENIED, at.refused);
  // changeFlag is handed on as it comes: the range setter passes 0, the compress 1.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, changeFlag, 0); failed(r)) return c.callee(r, at.stamp);
  return 0;
}

// The program of a CPU, which must be a program: 0 or the failure word.
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program, std::uint16_t lookupAt,
                        std::uint16_t kindAt) {
  *program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, lookupAt);
  // *program already holds the id found when this check refuses it, so only a 0 answer makes it
  // usable.
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, kindAt);
  return 0;
}

// The Y5 mapping object of a program (MappingResults +8).
std::uint64_t mappingOf(Call& c, std::uint64_t program, std::uint64_t* mapping, std::uint16_t at) {
  SrvMappingResults m{};
  // Neither the kind nor the record length of the mapped object is checked here. Callers must do
  // both before they use a field, since a program of another family has another kind of mapping
  // object.
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), program, &m, 0); failed(r)) return c.callee(r, at);
  *mapping = m.mappedObjectId;
  return 0;
}

// The communication capacity's CPU and program check.
std::uint64_t capacityProgram(Call& c, std::uint64_t cpu, std::uint64_t* program) {
  // Uses up locations 2 to 4, which is why both capacity calls go on at 5.
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  return programOf(c, cpu, program, 3, 4);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5RangeOfNumbersSet(TvObjectId cpu, const Y5RangeOfNumbers* ranges, TvTransaction t) {
  Call c(kRangesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!ranges) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  // Runs before the program and mapping are looked up, so a failure recorded from 6 on comes after
  // the stamp was moved.
  if (std::uint64_t r = mayChangeProgram(c, cpu, 0, {3, 4, 5}); failed(r)) return r;
  std::uint64_t program = 0, mapping = 0;
  if (std::uint64_t r = programOf(c, cpu, &program, 6, 7); failed(r)) return r;
  if (std::uint64_t r = mappingOf(c, program, &mapping, 11); failed(r)) return r;
  // Kind and length are tested before the object is opened for writing: the setters below write at
  // fixed places in the record, which must reach the end of fcHigh. A failed write access is also
  // recorded at 12, with the callee's own error.
  if (kindOf(mapping) != OK_Y5_MAPPING_RESULTS || !recordHolds(mapping, rec::y5_mapping::fcHigh.end()))
    return c.fail(RES_DB_INCONSISTENT, 12);
  void* record = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), mapping, &record); failed(r)) return c.callee(r, 12);
  // rangeA and rangeB are zeroed on each set, whatever they held; gl_Y5RangeOfNumbersGet does not
  // report them. The four limits that follow are stored just as the caller gave them.
  rec::y5_mapping::rangeA.set(record, 0);
  rec::y5_mapping::rangeB.set(record, 0);
  rec::y5_mapping::blockLow.set(record, ranges->firstRangeLow);
  rec::y5_mapping::blockHigh.set(record, ranges->firstRangeHigh);
  rec::y5_mapping::fcLow.set(record, ranges->secondRangeLow);
  rec::y5_mapping::fcHigh.set(record, ranges->secondRangeHigh);
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult gl_Y5RangeOfNumbersGet(TvObjectId cpu, Y5RangeOfNumbers* ranges, TvTransaction t) {
  Call c(kRangesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!ranges) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Cleared before the first check of the CPU, so a call that fails later hands back zeros and not
  // old limits.
  std::memset(ranges, 0, sizeof *ranges);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0, mapping = 0;
  if (std::uint64_t r = programOf(c, cpu, &program, 3, 4); failed(r)) return r;
  if (std::uint64_t r = mappingOf(c, program, &mapping, 5); failed(r)) return r;
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), mapping, &record); failed(r)) return c.callee(r, 6);
  // The record pointer is already there, but no field is read through it until kind and length
  // have passed.
  if (kindOf(mapping) != OK_Y5_MAPPING_RESULTS || !recordHolds(mapping, rec::y5_mapping::fcHigh.end()))
    return c.fail(RES_DB_INCONSISTENT, 6);
  ranges->firstRangeLow = rec::y5_mapping::blockLow.get(record);
  ranges->firstRangeHigh = rec::y5_mapping::blockHigh.get(record);
  ranges->secondRangeLow = rec::y5_mapping::fcLow.get(record);
  ranges->secondRangeHigh = rec::y5_mapping::fcHigh.get(record);
  return c.end(RES_OK, 7);
}

TALVEX_API TvResult gl_Y5Compress(TvObjectId cpu, TvTransaction t) {
  Call c(kCompress, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = mayChangeProgram(c, cpu, 1, {3, 4, 5}); failed(r)) return r;
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program, 6, 7); failed(r)) return r;
  // Five steps on the same program, each run only if the one before succeeded. A failure returns
  // at once, with the earlier steps already done within the transaction.
  if (std::uint64_t r = srv_Y5PoolDbsCompress(c.t(), program); failed(r)) return c.callee(r, 8);
  if (std::uint64_t r = srv_Y5DbsRenumber(c.t(), program); failed(r)) return c.callee(r, 9);
  if (std::uint64_t r = srv_Y5FcsRenumber(c.t(), program); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_SeqManagement(c.t(), program, 0); failed(r)) return c.callee(r, 12);
  if (std::uint64_t r = srv_Y5ObsUpdate(c.t(), program); failed(r)) return c.callee(r, 13);
  // Success is 11 although the last two steps record at 12 and 13: location numbers do not follow
  // the order of the steps here.
  return c.end(RES_OK, 11);
}

TALVEX_API TvResult gl_Y5FbRenumber(TvObjectId blockType, uint16_t number, TvTransaction t) {
  // One pair of work areas serves all blocks of the walk. They are zeroed once, here, and not
  // again between blocks.
  std::vector<std::uint8_t> work(SRV_CTRL_UPDATE_RECORD_SIZE, 0), buffer(SRV_CTRL_UPDATE_BUFFER_SIZE, 0);
  Call c(kFbRenumber, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  if (std::uint64_t r = srv_Y5FbRenumber(c.t(), blockType, number); failed(r)) {
    // A taken number is raised as this call's own error at 3, so callers can tell it from other
    // failures of the renumbering, which come through at 4. Nothing has been done to the control
    // objects by then.
    if (errorId(r) == SRV_FB_NUMBER_TAKEN) return c.fail(SRV_FB_NUMBER_TAKEN, 3);
    return c.callee(r, 4);
  }
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), blockType, &record); failed(r)) return c.callee(r, 5);
  if (!recordHolds(blockType, rec::block_type::name.end())) return c.fail(RES_DB_INCONSISTENT, 5);
  // The name is copied out of the record, so the walk below does not depend on the record pointer
  // while control objects are being updated. The extra byte leaves room for a terminator after a
  // key of full length.
  char key[TMS_KEY_MAX + 1] = {};
  rec::block_type::name.get(record, key, sizeof key);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // The cursor carries the position from round to round and must outlive the loop body; MODE_FIRST
  // is used for the first round only.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    char found[TMS_KEY_MAX + 1] = {};
    std::uint64_t r =
        tms_KeyNextWithFilter(c.t(), mode, blockType, KK_BLOCK_OF_TYPE, key, srv_FilterVirtualObjects, cursor, found,
                              &block);
    const std::uint32_t e = errorId(r);
    // Either code ends the walk without a block. A block type with no blocks stops here in the
    // first round, and the call still succeeds.
    if (e == SRV_NOT_FOUND || e == TMS_KEY_END) break;
    // An item is recognised by its id, not by failed(), so this test must come before block is
    // used.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 7);
    if (std::uint64_t u = srv_ControlObjectsUpdate(c.t(), block, work.data(), buffer.data(), 1, 0); failed(u))
      return c.callee(u, 6);
    // TMS_KEY_LAST still delivers a block, so the test stands after the update; moved up, it would
    // skip the last block.
    if (e == TMS_KEY_LAST) break;
  }
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult gld_Y5IKCommunicationPercentGet(TvObjectId cpu, int32_t* percent, TvTransaction t) {
  Call c(kPercentGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!percent) return c.fail(RES_INVALID_VALUE, kNullAt);
  *percent = 0;
  std::uint64_t program = 0;
  if (std::uint64_t r = capacityProgram(c, cpu, &program); failed(r)) return r;
  // The server call fills a single byte, hence the local value that is then widened: the caller
  // gets 0 to 255.
  std::uint8_t value = 0;
  if (std::uint64_t r = srv_CommunicationCapacityGet(c.t(), program, &value); failed(r)) return c.callee(r, 5);
  *percent = value;
  return c.end(RES_OK, 7);
}

TALVEX_API TvResult gl_Y5IKCommunicationPercentSet(TvObjectId cpu, int32_t percent, TvTransaction t) {
  Call c(kPercentSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = capacityProgram(c, cpu, &program); failed(r)) return r;
  // Only the low byte is kept, unchecked: the value is the caller's to judge.
  const auto value = static_cast<std::uint8_t>(static_cast<std::uint32_t>(percent) & 0xFFu);
  // For example, 300 (0x12C) arrives here as 44 (0x2C), and -1 as 255.
  if (std::uint64_t r = srv_CommunicationCapacitySet(c.t(), program, value); failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 7);
}

}  // extern "C"

}  // namespace talvex::gl::y5upkeep
