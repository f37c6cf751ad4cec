// Generation state of a Y5 program: code-generation and loading modes, the
// upload flag, the stamps at loading and of generation, renaming, the stamps
// of compiled blocks, the SFC interpreter FB, the modification stamps and the
// preclaim of an object's resource.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/program.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>
#include <records/y5_mapping.h>
#include <records/y5_ob.h>

#include "gl_error.h"

namespace talvex::gen::generation_state {
namespace {

// Reads and sets the generation state of a CPU's program, stamps compiled blocks and triggers
// related updates on the server. Functions on the mapping record go from CPU to program to mapping
// object through front, and check the record's length before they touch a field. The flag
// functions share check and set and differ by a small lambda that translates between flag and
// stored byte. Two functions that accept other objects than a CPU resolve them with cpuOfObject
// first. Apart from the preclaim, the public functions run under a Call that forms the result
// word.
constexpr std::int32_t kModeCheck = 0x20BC3;
constexpr std::int32_t kModeSet = 0x20BC2;
constexpr std::int32_t kLoadingCheck = 0x20CE5;
constexpr std::int32_t kLoadingSet = 0x20CE4;
constexpr std::int32_t kUploadCheck = 0x20CE6;
constexpr std::int32_t kLoadStampGet = 0x20D48;
constexpr std::int32_t kLoadStampGetGl = 0x31BBC;
constexpr std::int32_t kLoadStampSet = 0x20D49;
constexpr std::int32_t kGenDateSet = 0x20708;
constexpr std::int32_t kRenaming = 0x20000;
constexpr std::int32_t kResrcStampSet = 0x2064A;
constexpr std::int32_t kBlockStampSet = 0x20406;
constexpr std::int32_t kFbExchange = 0x2039E;
constexpr std::int32_t kModStamps = 0x2039F;
constexpr std::int32_t kTimestampsSet = 0x2001E;
constexpr std::int32_t kPreclaim = 0x20001;

// cpuOfObject turns this error id into RES_WRONG_KIND.
constexpr std::uint32_t kNoRepresentative = 0x50046;

namespace map = rec::y5_mapping;

// Where the steps of the common front record their failures.
struct FrontLocs {
  std::uint16_t replication, program, mapping, record;
};
constexpr FrontLocs kStateLocs{3, 4, 5, 6};
// One higher throughout than kStateLocs, which leaves location 3 to the srv_TimestampUpdate that
// the stamp and date setters run before front.
constexpr FrontLocs kStampLocs{4, 5, 6, 7};

// The common front of the CPU-based functions: the CPU (RES_NOT_CPU at 2),
// its program, the program's mapping results and the mapping object's record,
// read (write false) or opened for change. Answers the call's result word on a
// failure, 0 otherwise.
struct Front {
  const void* record = nullptr;  // the mapping object's record (open for change when written)
  std::uint64_t mapping = 0;
  std::uint64_t program = 0;
  // Casts const away, so it may be used only after front ran with write true; otherwise the record
  // is not open for change.
  void* writable() const { return const_cast<void*>(record); }
};
std::uint64_t front(Call& c, std::uint64_t cpu, bool write, const FrontLocs& locs, Front* f) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, locs.replication);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, locs.program);
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), program, &m, 0); failed(r)) return c.callee(r, locs.mapping);
  std::uint64_t r = 0;
  // Kind and length of the mapping record are not checked here; the caller must do so before it
  // uses a field.
  if (write) {
    void* w = nullptr;
    r = tms_ObjectWrite(c.t(), m.mappedObjectId, &w);
    f->record = w;
  } else {
    r = tms_ObjectRead(c.t(), m.mappedObjectId, &f->record);
  }
  if (failed(r)) return c.callee(r, locs.record);
  // Filled only on success. The length checks need mapping, and gen_Y5GenDateSet goes on to
  // program.
  f->mapping = m.mappedObjectId;
  f->program = program;
  return 0;
}

// Whether a mapping record holds the generation state: of kind 42 and long
// enough for every field read or written here.
bool generationState(const Front& f) {
  std::uint16_t kind = 0;
  std::memcpy(&kind, f.record, sizeof kind);
  return kind == OK_Y5_MAPPING_RESULTS && recordHolds(f.mapping, map::kSize);
}

// A byte of the mapping record answered as a check: out gets its entry value
// first and keeps it on failure.
std::uint64_t check(std::int32_t fid, std::uint64_t cpu, std::int32_t* out, std::int32_t entry,
                         std::int32_t (*answerOf)(const void*), std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  *out = entry;
  // out already holds its entry value, so a call that cannot begin still leaves an answer: 1 for
  // the two modes, 0 for the upload flag.
  if (!c.begun()) return c.result();
  Front f;
  if (std::uint64_t e = front(c, cpu, false, kStateLocs, &f)) return e;
  // answerOf reads the record without a check of its own, so the length must be settled first.
  if (!recordHolds(f.mapping, map::kSize)) return c.fail(RES_INVALID_VALUE, 8);
  *out = answerOf(f.record);
  return c.ok();
}

// Counterpart of check: opens the mapping record for change and lets apply turn flag into stored
// bytes. apply is a plain function pointer, so the lambdas cannot capture, and flag has to reach
// them as an argument.
std::uint64_t set(std::int32_t fid, std::uint64_t cpu, std::int32_t flag, void (*apply)(void*, std::int32_t),
                  std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  Front f;
  if (std::uint64_t e = front(c, cpu, true, kStateLocs, &f)) return e;
  if (!recordHolds(f.mapping, map::kSize)) return c.fail(RES_INVALID_VALUE, 8);
  apply(f.writable(), flag);
  return c.ok();
}

// stamp is written only after kind and length are confirmed, so a failure on the way leaves the
// caller's buffer alone.
std::uint64_t loadStampGet(std::int32_t fid, std::uint64_t cpu, std::uint8_t* stamp, std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!stamp) return c.fail(RES_INVALID_VALUE, 2);
  if (!c.begun()) return c.result();
  Front f;
  if (std::uint64_t e = front(c, cpu, false, kStampLocs, &f)) return e;
  if (!generationState(f)) return c.fail(RES_INVALID_VALUE, 8);
  map::loadStamp.get(f.record, stamp);
  return c.ok();
}

// The stamp field of a compiled block, by its kind; null for other kinds.
const rec::Stamp* blockStamp(std::uint16_t kind) {
  // A block kind without a case here is refused by blockStampSet with RES_WRONG_KIND.
  switch (kind) {
    case OK_Y5_OB: return &rec::y5_ob::stamp;
    case OK_Y5_FC: return &rec::y5_fc::stamp;
    case OK_Y5_FB: return &rec::y5_fb::stamp;
    case OK_Y5_DB: return &rec::y5_db::stamp;
    default: return nullptr;
  }
}

// The block's kind selects the field to write. It is checked before the block is opened for
// change; the length is checked after that and before the write, against the end of the selected
// field.
std::uint64_t blockStampSet(std::int32_t fid, std::uint64_t block, const std::uint8_t* stamp, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!stamp) return c.fail(RES_INVALID_VALUE, 2);
  if (!c.begun()) return c.result();
  const rec::Stamp* field = blockStamp(kindOf(block));
  if (!field) return c.fail(RES_WRONG_KIND, 2);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), block, &w); failed(r)) return c.callee(r, 3);
  if (!recordHolds(block, field->end())) return c.fail(RES_DB_INCONSISTENT, 4);
  field->set(w, stamp);
  return c.ok();
}

// The front shared by the SFC interpreter exchange and the modification
// stamps: the object (a chart or CPU stands for its replication) and the CPU
// its program belongs to.
std::uint64_t cpuOfObject(Call& c, std::uint64_t object, std::uint64_t* cpu) {
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return c.fail(RES_WRONG_KIND, 2);
  if (kind == OK_CHART || kind == OK_CPU) {
    std::uint64_t replication = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &replication); failed(r)) return c.callee(r, 3);
    object = replication;
  }
  // The store's representative of kind 2 is the program; its CPU is the
  // program's related CPU.
  std::uint64_t program = 0;
  std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program);
  // Here the object itself does not fit, so the answer is RES_WRONG_KIND; other failures are
  // reported as those of the callee.
  if (errorId(r) == kNoRepresentative) return c.fail(RES_WRONG_KIND, 4);
  if (failed(r)) return c.callee(r, 5);
  // A failure here carries the same location 5 as the lookup before it.
  if (r = srv_RelatedCpuIdGet(c.t(), program, cpu); failed(r)) return c.callee(r, 5);
  return 0;
}

}  // namespace

extern "C" {

// The record holds the opposite of the answer: a stored 0 answers 1, and another value answers 0.
TALVEX_API uint64_t gen_Y5CodeGenerationModeCheck(uint64_t cpu, int32_t* out, uint16_t t) {
  return check(
      kModeCheck, cpu, out, 1, [](const void* r) -> std::int32_t { return map::codeGenModeOff.get(r) ? 0 : 1; }, t);
}

// Stores the inverse and reduces flag to two values: 0 stores 1, while 7 stores 0, after which the
// check answers 1.
TALVEX_API uint64_t gen_Y5CodeGenerationModeSet(uint64_t cpu, int32_t flag, uint16_t t) {
  return set(
      kModeSet, cpu, flag, [](void* r, std::int32_t f) { map::codeGenModeOff.set(r, f == 0 ? 1 : 0); }, t);
}

// Inverted like the code-generation mode: a stored 0 answers 1.
TALVEX_API uint64_t gen_Y5LoadingModeCheck(uint64_t cpu, int32_t* out, uint16_t t) {
  return check(
      kLoadingCheck, cpu, out, 1, [](const void* r) -> std::int32_t { return map::loadingModeOff.get(r) ? 0 : 1; }, t);
}

TALVEX_API uint64_t gen_Y5LoadingModeSet(uint64_t cpu, int32_t flag, uint16_t t) {
  return set(kLoadingSet, cpu, flag,
             [](void* r, std::int32_t f) {
               if (f) {
                 map::loadingModeOff.set(r, 0);
                 // Switching the mode on also clears byte121; switching it off leaves that byte as
                 // it is.
                 map::byte121.set(r, 0);
               } else {
                 map::loadingModeOff.set(r, 1);
               }
             },
             t);
}

// Unlike the two modes, the stored value is answered as it stands.
TALVEX_API uint64_t gen_Y5UploadCheck(uint64_t cpu, int32_t* out, uint16_t t) {
  return check(
      kUploadCheck, cpu, out, 0, [](const void* r) -> std::int32_t { return map::upload.get(r); }, t);
}

// An array parameter is only a pointer in C++, so the compiler does not check its size; the caller
// must supply GEN_LOAD_STAMP_SIZE bytes.
TALVEX_API uint64_t gen_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu, uint8_t stamp[GEN_LOAD_STAMP_SIZE],
                                                               uint16_t t) {
  return loadStampGet(kLoadStampGet, cpu, stamp, t);
}

// Reads the same stamp as the gen_ function, but reports under its own call id.
TALVEX_API uint64_t gl_Y5GenTimeStampAtTheMomentOfLoadingGet(uint64_t cpu, uint8_t stamp[GEN_LOAD_STAMP_SIZE],
                                                              uint16_t t) {
  return loadStampGet(kLoadStampGetGl, cpu, stamp, t);
}

TALVEX_API uint64_t gen_Y5GenTimeStampAtTheMomentOfLoadingSet(uint64_t cpu, const uint8_t* stamp, uint16_t t) {
  Call c(kLoadStampSet, t, TM_WRITE, Via::Server);
  if (!stamp) return c.fail(RES_INVALID_VALUE, 2);
  if (!c.begun()) return c.result();
  // front makes this check too, but only after srv_TimestampUpdate has run; testing here keeps an
  // object of another kind from reaching that update.
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 3);
  Front f;
  if (std::uint64_t e = front(c, cpu, true, kStampLocs, &f)) return e;
  if (!generationState(f)) return c.fail(RES_INVALID_VALUE, 8);
  map::loadStamp.set(f.writable(), stamp);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5GenDateSet(uint64_t cpu, uint16_t t) {
  Call c(kGenDateSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 3);
  Front f;
  if (std::uint64_t e = front(c, cpu, true, kStampLocs, &f)) return e;
  if (!generationState(f)) return c.fail(RES_INVALID_VALUE, 8);
  std::uint8_t date[6] = {};
  // The time is taken once and stored twice, in genDate of the mapping record and genStamp of the
  // program, so that the two agree.
  if (std::uint64_t e = tms_TimeStampGet(date); failed(e)) return c.callee(e, 9);
  std::memcpy(map::genDate.at(f.writable()), date, sizeof date);
  void* p = nullptr;
  // The program is an object of its own and must be opened for change separately. A failed open
  // and a short record share location 10 but differ in their result.
  if (std::uint64_t e = tms_ObjectWrite(c.t(), f.program, &p); failed(e)) return c.callee(e, 10);
  if (!recordHolds(f.program, rec::program::genStamp.end())) return c.fail(RES_DB_INCONSISTENT, 10);
  rec::program::genStamp.set(p, date);
  return c.ok();
}

TALVEX_API uint64_t gen_Renaming(uint64_t cpu, uint16_t t) {
  Call c(kRenaming, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 5);
  void* p = nullptr;
  // Opened before srv_Renaming runs, so a program that cannot be opened ends the call at location
  // 4 with no renaming started.
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &p); failed(r)) return c.callee(r, 4);
  std::int32_t changed = 0;
  if (std::uint64_t r = srv_Renaming(c.t(), cpu, &changed, 0); failed(r)) return c.callee(r, 6);
  // The CPU's timestamp is updated only if srv_Renaming reported a change.
  if (changed)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 7);
  return c.ok();
}

// Writes the same field as gen_Y5BlockTimeStampSet; only the call id differs.
TALVEX_API uint64_t gen_Y5ResrcTimeStampSet(uint64_t block, const uint8_t* stamp, uint16_t t) {
  return blockStampSet(kResrcStampSet, block, stamp, t);
}

TALVEX_API uint64_t gen_Y5BlockTimeStampSet(uint64_t block, const uint8_t* stamp, uint16_t t) {
  return blockStampSet(kBlockStampSet, block, stamp, t);
}

// object may be a chart, a CPU or another object with a program; the exchange is made on the CPU
// found for it.
TALVEX_API uint64_t gen_Y5SfcInterpreterFbExchange(uint64_t object, uint16_t number, uint16_t t) {
  Call c(kFbExchange, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t cpu = 0;
  if (std::uint64_t e = cpuOfObject(c, object, &cpu)) return e;
  if (std::uint64_t r = srv_Y5FB300Exchange(c.t(), cpu, number); failed(r)) return c.callee(r, 6);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ModificationTimestampsUpdate(uint64_t object, uint16_t t) {
  Call c(kModStamps, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t cpu = 0;
  if (std::uint64_t e = cpuOfObject(c, object, &cpu)) return e;
  std::uint64_t program = 0;
  // cpuOfObject hands back the CPU alone, so the program for the two updates is looked up again
  // from it.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_Y5SymbolTableModificationTimestampUpdate(c.t(), program); failed(r))
    return c.callee(r, 8);
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(c.t(), program); failed(r))
    return c.callee(r, 9);
  return c.ok();
}

// Close to gen_Y5ModificationTimestampsUpdate, but accepts a CPU only and passes the CPU itself to
// both updates, not its program.
TALVEX_API uint64_t gen_TimestampsSet(uint64_t cpu, uint16_t t) {
  Call c(kTimestampsSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_Y5SymbolTableModificationTimestampUpdate(c.t(), cpu); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_Y5BlockFolderModificationTimestampUpdate(c.t(), cpu); failed(r)) return c.callee(r, 11);
  return c.ok();
}

TALVEX_API uint64_t gen_ObjectPreclaim(uint64_t object, int32_t mode, uint16_t t) {
  // Only in the caller's transaction: the handle goes to the server as given,
  // 0xFFFF included (which the server refuses).
  const Serial serial;
  std::uint64_t result = 0;
  rms_ResultSet(RES_OK, 0, kPreclaim, &result);
  // No Call is used here, so failures are built by hand. r is taken by value: rms_ResultSet works
  // on the copy, which is returned as this function's word.
  auto calleeAt = [&](std::uint64_t r, std::uint16_t location) {
    rms_ResultSet(RES_CALLEE_FAILED, location, kPreclaim, &r);
    return r;
  };
  // The mode must be set before the two reads below, which are meant to run under it.
  if (std::uint64_t r = srv_TransactionModeSet(t, mode); failed(r)) return calleeAt(r, 1);
  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, object, &resource); failed(r)) return calleeAt(r, 10);
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, resource, &replication); failed(r)) return calleeAt(r, 11);
  const void* record = nullptr;
  // The record contents are not looked at, so both reads can share one pointer; what counts is
  // that they succeed, first for the replication and then for the resource.
  if (std::uint64_t r = tms_ObjectRead(t, replication, &record); failed(r)) return calleeAt(r, 21);
  if (std::uint64_t r = tms_ObjectRead(t, resource, &record); failed(r)) return calleeAt(r, 22);
  // Success carries location 31, in place of the 0 set at the start.
  rms_ResultSet(RES_OK, 31, kPreclaim, &result);
  return result;
}

}  // extern "C"

}  // namespace talvex::gen::generation_state
