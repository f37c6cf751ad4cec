// Statistics of a CPU: one walk over every object the CPU and its program
// keep counts the objects by kind (with the checks some kinds need) and
// gathers the program's parameters and data blocks, which the newer record
// versions then classify and size. Four record versions share the work; each
// reports every field of the one before it and inserts further ones.
#include <talvex/gl_statistics.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/generation/statistics.h>
#include <quassel.h>
#include <quassel/walks.h>
#include <records/connection.h>
#include <records/mapped_objects.h>
#include <records/para.h>
#include <records/program.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_mapping.h>
#include <records/block.h>

#include "gl_error.h"

// The V6_0 counting inside a transaction the caller holds; never opens one.
extern "C" TvResult gl_PrivCpuStatisticsGetV6_0(TvTransaction t, TvObjectId cpu, OutCpuStatisticsV6_0* out);

namespace talvex::gl::statistics {
namespace {

constexpr std::int32_t kBase = 0x30FF0;
constexpr std::int32_t kV6 = 0x30FF1;
constexpr std::int32_t kV70 = 0x30FF2;
constexpr std::int32_t kV71 = 0x30FF3;

constexpr std::uint16_t kNullAt = 2;
// Also the length of the count table, so a kind of 115 or more must be skipped before it is used
// as an index.
constexpr std::uint16_t kKinds = 115;  // the kind table: ObjectKind 0 to 114
// Drops the top bit of the type byte before comparing: 0x87 and 0x07 both give 7 and are both left
// out of the count.
constexpr std::uint8_t kConnectionTypeMask = 0x7F;
constexpr std::uint8_t kNotCountedConnection = 7;
constexpr std::uint16_t kUncountedFbNumber = 247;
constexpr std::uint16_t kKind56 = 56;
constexpr std::uint8_t kMarkedVar = 0x04;

enum class Version { Base, V6_0, V7_0, V7_1 };

// Where each version records the failures of its steps.
struct At {
  // A 0 marks a step the version does not take: Base never reads an FB record, and only V7_1 reads
  // the IK connections.
  std::uint16_t connectionRead, taskChild, ikRead, fbRead, kind56Parent, kind56Read, pbk, programRead, mapping,
      mappingRead, success;
};
constexpr At kAtBase{15, 9, 0, 0, 31, 33, 41, 61, 62, 63, 90};
constexpr At kAtV6{15, 9, 0, 15, 31, 33, 41, 61, 62, 63, 90};
constexpr At kAtV70{12, 9, 0, 15, 32, 31, 51, 41, 42, 43, 110};
constexpr At kAtV71{12, 6, 13, 15, 32, 31, 51, 41, 42, 43, 110};
// Steps every version records at the same place.
constexpr std::uint16_t kFamilyAt = 5, kProgramAt = 6, kMcAt = 10, kFcParentAt = 21, kSfcTypeAt = 33;
// The walks and the id decoding, which the versions share.
constexpr std::uint16_t kDecodeAt = 4, kCpuWalkAt = 7, kProgramWalkAt = 8;

// Every field of the newest record by its number (1 to 36) and the stamps;
// each version's record takes its own fields from here in order.
struct Fields {
  // Element 0 is unused, so that an index equals its field number. All elements start at 0, which
  // is what a field reports when its step was not reached or does not apply.
  std::array<std::int32_t, 37> n{};
  TimeStamp structure{}, generation{}, loaded{};
};

// The objects of the program the second pass classifies.
struct Gathered {
  // Filled only for V7_0 and V7_1, and only from the walk over the program, not the one over the
  // CPU.
  std::vector<std::uint64_t> paras, dbs;
};

// A filter's answer: 1 selected, 0 not, below 0 the error id of a failed read.
std::uint64_t filterWord(std::int32_t answer) {
  // Turns the negative answer into the positive error id that callee takes: -35 becomes 35.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(-answer) & 0x7FFFFFFFu);
}

// Reads a record and checks that it reaches to end, recording both failures at the same place. It
// returns 0 when the record may be used, otherwise a finished result word, which callers hand back
// unchanged.
std::uint64_t readAs(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, const void** record) {
  *record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, record); failed(r)) return c.callee(r, at);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, at);
  return 0;
}

// One object of the first walk: its entry in the kind table.
std::uint64_t countObject(Call& c, Version v, const At& at, std::uint64_t id, std::uint16_t kind,
                          std::array<std::int32_t, kKinds>& table, Fields& f) {
  switch (kind) {
    case OK_CONNECTION: {
      const void* r = nullptr;
      if (std::uint64_t w = readAs(c, id, rec::connection::connType.end(), at.connectionRead, &r)) return w;
      if ((rec::connection::connType.get(r) & kConnectionTypeMask) != kNotCountedConnection) ++table[kind];
      return 0;
    }
    case OK_AS_TASK: {
      // Only a task that holds a run sequence counts.
      alignas(8) std::uint8_t cursor[16] = {};
      std::uint64_t child = 0;
      // Asking for the first child is enough. Ids 0 and 165 both mean that a child was found, 35
      // that there is none; any other id ends the whole count.
      std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, id, cursor, &child);
      const std::uint32_t e = errorId(r);
      if (e == 0 || e == 165) ++table[kind];
      else if (e != 35) return c.callee(r, at.taskChild);
      return 0;
    }
    case OK_BLOCK_TYPE: {
      if (v == Version::Base) {
        ++table[kind];
        return 0;
      }
      // From V6_0 on an SFC type counts with the SFC bodies; other types not.
      const std::int32_t sfc = srv_SelectBlockTypesWithSfcBody(c.t(), id);
      // The filter has three outcomes, so the negative one must be split off first; otherwise a
      // failed read would pass for a type without an SFC body.
      if (sfc < 0) return c.callee(filterWord(sfc), kSfcTypeAt);
      if (sfc > 0) ++table[OK_SFC_BODY];
      return 0;
    }
    case OK_BLOCK: {
      ++table[kind];
      // Field 6 counts a subset of the blocks in field 5. It has no kind of its own, so it goes
      // straight into the fields and adds up over both walks.
      const std::int32_t mc = srv_SelectBlocksWithY5_m_c(c.t(), id);
      if (mc < 0) return c.callee(filterWord(mc), kMcAt);
      if (mc > 0) ++f.n[6];
      return 0;
    }
    case OK_Y5_FC: {
      // Only the FCs made for a block type.
      std::uint64_t owner = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RESOURCE_OWNER, id, &owner);
      // Id 27 means the FC has no owner. That is an ordinary state, so the FC is left out and the
      // walk goes on.
      if (errorId(r) == 27) return 0;
      if (failed(r)) return c.callee(r, kFcParentAt);
      if (kindOf(owner) == OK_BLOCK_TYPE) ++table[kind];
      return 0;
    }
    case OK_Y5_FB: {
      if (v == Version::Base) {
        ++table[kind];
        return 0;
      }
      const void* r = nullptr;
      if (std::uint64_t w = readAs(c, id, rec::y5_fb::number.end(), at.fbRead, &r)) return w;
      // Base counts FBs without reading them, so its field 18 includes those numbered 247, while
      // the later versions leave them out.
      if (rec::y5_fb::number.get(r) != kUncountedFbNumber) ++table[kind];
      return 0;
    }
    case kKind56: {
      std::uint64_t owner = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RESOURCE_OWNER, id, &owner);
      if (errorId(r) == 27) return 0;
      if (failed(r)) return c.callee(r, at.kind56Parent);
      const void* o = nullptr;
      // Whether the object counts is decided by its owner's record, not its own: only an owner
      // whose counted field is 1 adds it.
      if (std::uint64_t w = readAs(c, owner, rec::kind56_owner::counted.end(), at.kind56Read, &o)) return w;
      if (rec::kind56_owner::counted.get(o) == 1) ++table[kind];
      return 0;
    }
    case OK_IK_CONNECTION: {
      if (v == Version::V7_1) {
        const void* r = nullptr;
        // Nothing is taken from the record; the read only has to succeed. If it fails, V7_1 ends
        // the count here, where the other versions would count the connection unread.
        if (std::uint64_t w = tms_ObjectRead(c.t(), id, &r); failed(w)) return c.callee(w, at.ikRead);
      }
      ++table[kind];
      return 0;
    }
    default:
      ++table[kind];
      return 0;
  }
}

// Walks every object a container keeps.
std::uint64_t walkContainer(Call& c, Version v, const At& at, std::uint64_t container, std::uint16_t walkAt,
                            std::array<std::int32_t, kKinds>& table, Fields& f,
                            Gathered* gathered) {
  alignas(8) std::uint8_t cursor[16] = {};
  // The cursor carries the position from one step to the next, so it is set up once outside the
  // loop. MODE_FIRST starts the walk and each later round goes on with MODE_NEXT.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint64_t r = tms_ObjectsGetAll(c.t(), mode, container, cursor, &id);
    if (errorId(r) == RES_NO_ITEM) return 0;
    if (failed(r)) return c.callee(r, walkAt);
    std::uint64_t owner = 0;
    std::uint16_t kind = 0;
    if (std::uint64_t d = tms_ObjectIdBranch(id, &owner, &kind); failed(d)) return c.callee(d, kDecodeAt);
    // Kinds beyond the table are passed over silently, which keeps the index within its 115
    // entries.
    if (kind >= kKinds) continue;
    if (std::uint64_t w = countObject(c, v, at, id, kind, table, f)) return w;
    // Gathering depends on the kind alone, after the object has been counted. The ids are
    // classified only when both walks are done.
    if (gathered && kind == OK_PARA) gathered->paras.push_back(id);
    if (gathered && kind == OK_Y5_DB) gathered->dbs.push_back(id);
  }
}

// The stamps of a Y5 program and of its mapping object.
std::uint64_t programStamps(Call& c, const At& at, std::uint64_t program, Fields& f) {
  const void* p = nullptr;
  if (std::uint64_t w = readAs(c, program, rec::program::structStamp.end(), at.programRead, &p)) return w;
  // The stamps go into the fields as they are read, so if the mapping steps below fail, the
  // structure and generation stamps still reach the caller.
  rec::program::structStamp.get(p, f.structure.bytes);
  rec::program::genStamp.get(p, f.generation.bytes);
  SrvMappingResults mapping{};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), program, &mapping, 0); failed(r)) return c.callee(r, at.mapping);
  const void* m = nullptr;
  if (std::uint64_t w = readAs(c, mapping.mappedObjectId, rec::y5_mapping::loadStamp.end(), at.mappingRead, &m))
    return w;
  rec::y5_mapping::loadStamp.get(m, f.loaded.bytes);
  return 0;
}

std::uint64_t pbkCounts(Call& c, const At& at, Version v, std::uint64_t program, Fields& f) {
  std::uint16_t count = 0;
  std::int32_t second = 0;
  if (std::uint64_t r = srv_NumberOfPbkBlocksGet(c.t(), program, &count, &second); failed(r))
    return c.callee(r, at.pbk);
  f.n[21] = count;
  // Base has no field 23, so the second number is dropped there although the call delivers it.
  if (v != Version::Base) f.n[23] = second;
  return 0;
}

// The instance DB size a kind-0 DB takes: from the object behind the last
// in/out (else output) position of its block's type; 0 when there is none.
std::uint64_t instanceDbSize(Call& c, std::uint64_t db, std::int32_t* size) {
  *size = 0;
  std::uint64_t owner = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RESOURCE_OWNER, db, &owner);
  if (errorId(r) == 27) return 0;
  if (failed(r)) return c.callee(r, 96);
  // A DB without an owner, or owned by anything but a block, has no size to take and adds 0
  // without failing.
  if (kindOf(owner) != OK_BLOCK) return 0;
  const void* b = nullptr;
  if (std::uint64_t w = readAs(c, owner, rec::block::blockTypeId.end(), 97, &b)) return w;
  const std::uint64_t type = rec::block::blockTypeId.get(b);
  std::uint64_t position = 0;
  // The in/out positions (3) are asked first; the outputs (2) are tried only when the answer is 0.
  // If that is 0 too, the size stays 0.
  if (std::uint64_t q = srv_LastIoPosGet(c.t(), type, 3, &position); failed(q)) return c.callee(q, 98);
  if (!position)
    if (std::uint64_t q = srv_LastIoPosGet(c.t(), type, 2, &position); failed(q)) return c.callee(q, 99);
  if (!position) return 0;
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t taken = 0;
  // From the position the resource link is followed downwards to the first object it owns, whose
  // record holds the size. Id 35 means it owns none, so the size is 0 again.
  std::uint64_t q = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RESOURCE_OWNER, position, cursor, &taken);
  const std::uint32_t e = errorId(q);
  if (e == 35) return 0;
  if (e != 0 && e != 165) return c.callee(q, 101);
  const void* behind = nullptr;
  if (std::uint64_t w = readAs(c, taken, rec::interface_position::idbSize.end(), 100, &behind)) return w;
  *size = rec::interface_position::idbSize.get(behind);
  return 0;
}

// The second pass over the program's parameters and data blocks.
std::uint64_t classify(Call& c, const Gathered& g, Fields& f) {
  for (std::uint64_t para : g.paras) {
    // This test stands apart from those below: a parameter counts in field 28 whether or not it
    // also belongs to a function block.
    const std::int32_t fv = srv_SelectFunctionVars(c.t(), para);
    if (fv < 0) return c.callee(filterWord(fv), 61);
    if (fv > 0) ++f.n[28];
    const std::int32_t fb = srv_SelectFunctionBlockVars2(c.t(), para);
    if (fb < 0) return c.callee(filterWord(fb), 62);
    if (fb == 0) continue;
    const std::int32_t in = srv_SelectInVars(c.t(), para);
    if (in < 0) return c.callee(filterWord(in), 64);
    // Input, in/out and output are tried in this order and the first match settles the parameter.
    // An input without the mark still ends here and is not tried as an in/out or output.
    if (in > 0) {
      const void* r = nullptr;
      if (std::uint64_t w = readAs(c, para, rec::para::flags.end(), 65, &r)) return w;
      if (rec::para::flags.get(r) & kMarkedVar) ++f.n[29];
      continue;
    }
    const std::int32_t inOut = srv_SelectInOutVars(c.t(), para);
    if (inOut < 0) return c.callee(filterWord(inOut), 67);
    if (inOut > 0) {
      const void* r = nullptr;
      if (std::uint64_t w = readAs(c, para, rec::para::flags.end(), 68, &r)) return w;
      if (rec::para::flags.get(r) & kMarkedVar) ++f.n[30];
      continue;
    }
    const std::int32_t out = srv_SelectOutVars(c.t(), para);
    if (out < 0) return c.callee(filterWord(out), 71);
    if (out == 0) continue;
    // The connections of type 2 that leave the output.
    alignas(8) std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t child = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONNECTION, para, cursor, &child);
      const std::uint32_t e = errorId(r);
      if (e == 35) break;
      if (e != 0 && e != 165) return c.callee(r, 86);
      if (kindOf(child) == OK_CONNECTION) {
        const void* cr = nullptr;
        if (std::uint64_t w = readAs(c, child, rec::connection::connType.end(), 85, &cr)) return w;
        // The same mask as in the first walk: 0x82 and 0x02 both count as type 2.
        if ((rec::connection::connType.get(cr) & kConnectionTypeMask) == 2) ++f.n[31];
      }
      // Id 165 comes with the last child, so the loop is left only after that child was examined.
      // Id 35 comes without a child and leaves at once.
      if (e == 165) break;
    }
  }
  for (std::uint64_t db : g.dbs) {
    const void* r = nullptr;
    if (std::uint64_t w = readAs(c, db, rec::y5_db::usedCount.end(), 95, &r)) return w;
    const std::uint8_t dbKind = rec::y5_db::dbKind.get(r);
    if (dbKind == 0) {
      ++f.n[32];
      std::int32_t size = 0;
      if (std::uint64_t w = instanceDbSize(c, db, &size)) return w;
      // A DB with no size to take still counts in field 32 and adds 0 here.
      f.n[34] += size;
    } else if (dbKind == 2) {
      ++f.n[33];
      // +81 selects the unit: 1, sizes in bits; else elements of +83 bytes.
      const std::int32_t a = rec::y5_db::usedCount.get(r);
      const std::int32_t b = rec::y5_db::ownerKind.get(r);
      if (rec::y5_db::elemDataType.get(r) == 1) {
        // Whole bytes are added for each DB and the rest dropped: 20 bits add 2. With the other
        // unit, 10 elements of 4 bytes add 40.
        f.n[35] += a / 8;
        f.n[36] += b / 8;
      } else {
        const std::int32_t element = rec::y5_db::elemSize.get(r);
        f.n[35] += a * element;
        f.n[36] += b * element;
      }
    }
  }
  return 0;
}

// The whole count inside the call's transaction.
std::uint64_t statistics(Call& c, Version v, std::uint64_t cpu, Fields& f) {
  // The places are chosen once here and passed down, so the shared steps need the version only
  // where the counting itself differs.
  const At& at = v == Version::Base   ? kAtBase
                 : v == Version::V6_0 ? kAtV6
                 : v == Version::V7_0 ? kAtV70
                                                  : kAtV71;
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &family); failed(r)) return c.callee(r, kFamilyAt);
  f.n[1] = family;
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, kProgramAt);

  std::array<std::int32_t, kKinds> table{};
  Gathered gathered;
  const bool secondPass = v == Version::V7_0 || v == Version::V7_1;
  // Both walks add to the same table, so a reported number is the sum over the CPU and its
  // program. The first walk gets no place to gather ids, which leaves the CPU's own parameters and
  // DBs out of the second pass.
  if (std::uint64_t w = walkContainer(c, v, at, cpu, kCpuWalkAt, table, f, nullptr)) return w;
  if (std::uint64_t w = walkContainer(c, v, at, program, kProgramWalkAt, table, f, secondPass ? &gathered : nullptr))
    return w;

  constexpr std::pair<int, std::uint16_t> kFromTable[] = {
      {2, OK_CHART},      {3, OK_JIX_BODY},  {4, OK_SFC_BODY},      {5, OK_BLOCK},
      {7, OK_PARA},       {8, OK_AS_TASK},   {9, OK_PROC_GROUP},    {10, OK_CONNECTION},
      {11, OK_SEQ},       {12, OK_STEP},     {13, OK_TRANSITION},   {14, OK_COMPARISON},
      {15, OK_ASSIGNMENT_STATEMENT},         {16, OK_JUMP},         {17, OK_GLOBAL_VAR},
      {18, OK_Y5_FB},     {19, OK_Y5_FC},    {20, OK_Y5_DB},        {22, kKind56},
      {24, OK_IK_CONNECTION}};
  // The table reaches the fields only after both walks have succeeded. If one fails, these fields
  // stay 0, while the family in field 1 is already set.
  for (auto [field, kind] : kFromTable) f.n[static_cast<std::size_t>(field)] = table[kind];

  const bool y5 = family == CF_Y5 || family == CF_Y5_B;
  // -1 means the number does not apply to this family, as opposed to 0 for none found. It must
  // come after the copy from the table, which would overwrite it.
  if (!y5)
    for (int field : {18, 19, 20, 21}) f.n[static_cast<std::size_t>(field)] = -1;
  if (family != CF_Q2) f.n[22] = -1;
  if (y5) {
    // The order matters only on failure: when the PBK step fails, Base has no stamps yet, while
    // the later versions have already filled all three.
    if (v == Version::Base)
      if (std::uint64_t w = pbkCounts(c, at, v, program, f)) return w;
    if (std::uint64_t w = programStamps(c, at, program, f)) return w;
    if (v != Version::Base)
      if (std::uint64_t w = pbkCounts(c, at, v, program, f)) return w;
  }

  if (secondPass) {
    // These repeat the tasks, JIX bodies and blocks under the newer field numbers. They are set
    // before the second pass, so they are reported even if it fails.
    f.n[25] = f.n[8];
    f.n[26] = f.n[3];
    f.n[27] = f.n[5];
    if (std::uint64_t w = classify(c, gathered, f)) return w;
  }
  return c.end(RES_OK, at.success);
}

// Each version's fields in record order (the stamps follow).
constexpr int kBaseFields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr int kV6Fields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr int kV70Fields[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                              19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
constexpr int kV71Fields[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                              19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
// Each field takes 4 bytes, so Base's 21 entries must end at byte 84, where the stamps begin.
// Adding a field to a list or a record alone stops the build.
static_assert(std::size(kBaseFields) * 4 == offsetof(OutCpuStatistics, structureStamp));
static_assert(std::size(kV6Fields) * 4 == offsetof(OutCpuStatisticsV6_0, structureStamp));
static_assert(std::size(kV70Fields) * 4 == offsetof(OutCpuStatisticsV7_0, structureStamp));
static_assert(std::size(kV71Fields) * 4 == offsetof(OutCpuStatisticsV7_1, structureStamp));

// Writes the fields as far as they are filled into a version's record.
template <typename Record, std::size_t N>
void publish(const Fields& f, const int (&fields)[N], Record* out) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  std::size_t at = 0;
  for (int field : fields) {
    // Fields are placed by their order in the list, not by number: Base leaves out 11, so field 12
    // lands directly behind field 10.
    std::memcpy(bytes + at, &f.n[static_cast<std::size_t>(field)], 4);
    at += 4;
  }
  std::memcpy(&out->structureStamp, &f.structure, sizeof f.structure);
  std::memcpy(&out->codeGenerationStamp, &f.generation, sizeof f.generation);
  std::memcpy(&out->loadedGenerationStamp, &f.loaded, sizeof f.loaded);
}

template <typename Record, std::size_t N>
std::uint64_t run(std::int32_t fid, Version v, std::int32_t mode, std::uint64_t cpu, Record* out,
                  std::uint16_t t, const int (&fields)[N]) {
  // The record is cleared before the transaction begins, so a call that cannot start leaves zeros
  // and not old contents. The null test waits for the Call, through which the failure is recorded.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  Fields f;
  const std::uint64_t r = statistics(c, v, cpu, f);
  // The record is written even when the count failed, so the caller gets what was filled up to
  // then and must go by the result to know whether it is complete.
  publish(f, fields, out);
  return r;
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_CpuStatisticsGet(TvObjectId cpu, OutCpuStatistics* out, TvTransaction t) {
  return run(kBase, Version::Base, TM_READ, cpu, out, t, kBaseFields);
}

TvResult gl_PrivCpuStatisticsGetV6_0(TvTransaction t, TvObjectId cpu, OutCpuStatisticsV6_0* out) {
  if (out) std::memset(out, 0, sizeof *out);
  // Counts inside the transaction it is given and never opens one.
  if (t == TV_OWN_TRANSACTION) {
    Call refused(kV6, t, TM_READ, Via::Server);
    return refused.begun() ? refused.fail(RES_INVALID_VALUE, 1) : refused.result();
  }
  return run(kV6, Version::V6_0, TM_READ, cpu, out, t, kV6Fields);
}

namespace {
// The V6_0 exports: their own transaction around the worker.
std::uint64_t v6(std::int32_t mode, std::uint64_t cpu, OutCpuStatisticsV6_0* out, std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kV6, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  // The worker runs in the transaction begun here and reports under the same function number. Its
  // failure is recorded again at place 5, and the record keeps whatever it had filled.
  std::uint64_t r = gl_PrivCpuStatisticsGetV6_0(c.t(), cpu, out);
  if (failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 90);
}
}  // namespace

TALVEX_API TvResult gl_CpuStatisticsGetV6_0(TvObjectId cpu, OutCpuStatisticsV6_0* out, TvTransaction t) {
  return v6(TM_READ, cpu, out, t);
}

TALVEX_API TvResult gld_CpuStatisticsGetV6_0(TvObjectId cpu, OutCpuStatisticsV6_0* out, TvTransaction t) {
  // The same count as gl_CpuStatisticsGetV6_0; only the mode in which the outer transaction is
  // asked for differs.
  return v6(TM_READ_LIGHT, cpu, out, t);
}

TALVEX_API TvResult gl_CpuStatisticsGetV7_0(TvObjectId cpu, OutCpuStatisticsV7_0* out, TvTransaction t) {
  return run(kV70, Version::V7_0, TM_READ, cpu, out, t, kV70Fields);
}

TALVEX_API TvResult gl_CpuStatisticsGetV7_1(TvObjectId cpu, OutCpuStatisticsV7_1* out, TvTransaction t) {
  return run(kV71, Version::V7_1, TM_READ, cpu, out, t, kV71Fields);
}

}  // extern "C"

}  // namespace talvex::gl::statistics
