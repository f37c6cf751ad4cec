// Mapping objects of a Y5 program: what a configuration object (program,
// block type, parameter type, parameter, operand, task, global variable,
// runtime group, block, SFC body, sequence) was mapped to in the controller,
// in two record versions; back from a controller block to its configuration
// object; and the offline containers of an object's controller resource.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/client/ods.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/operand_object.h>
#include <records/para_type.h>

#include "dots_representative.h"
#include "y5_resources.h"
#include "gl_error.h"

namespace talvex::gl::y5_mapping_objects {
namespace {

// Function ids under which results are recorded. The older and newer record versions have separate
// ids, so the same location number can mean different places in the two.
constexpr std::int32_t kMapping = 0x31b58, kMappingV6 = 0x31b63, kConfigObject = 0x31b59,
                       kOfflineContainers = 0x31b64;
// The location reported when a required output pointer is null. It lies above the location numbers
// used for the other failures in these functions, so the two cannot be confused.
constexpr std::uint16_t kNullAt = 90;
// The object library's answer for an object without a representative.
constexpr std::uint32_t kNoRepresentative = 0x50046;
// The server's answer of srv_ConfigObjectIdGet and srv_Y5BlockIdGet's caller
// for "no such block".
constexpr std::uint32_t kNoSuchBlock = 21;

// A field of the server's mapping record at a byte offset.
template <typename T>
T mr(const SrvMappingResults& m, std::size_t offset) {
  // The bytes are copied instead of read through a cast pointer, which keeps the read valid
  // whatever the alignment of the offset. Nothing checks the offset: it plus the size of T must
  // stay inside SrvMappingResults.
  T v{};
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&m) + offset, sizeof v);
  return v;
}

// An address group copied from six consecutive mapping fields at x.
Y5MappedAddress addressAt(const SrvMappingResults& m, std::size_t x) {
  // The fields lie at x, x+2, x+4, x+8, x+10 and x+12. The length is a single byte, and the byte
  // after it is skipped so that the offset starts on an even position. With x = 60 the data type
  // is read at 64 and the bit at 72.
  Y5MappedAddress a{};
  a.number1 = mr<std::uint16_t>(m, x);
  a.number2 = mr<std::uint16_t>(m, x + 2);
  a.dataType = mr<std::uint32_t>(m, x + 4);
  a.length = mr<std::uint8_t>(m, x + 8);
  a.offset = mr<std::uint16_t>(m, x + 10);
  a.bit = mr<std::uint8_t>(m, x + 12);
  return a;
}

// The address of a parameter: number1 at +20, the rest at +28..+40.
Y5MappedAddress paraAddress(const SrvMappingResults& m) {
  // A parameter cannot use addressAt, because its first number is stored apart from the other
  // fields. From number2 on, the spacing differs too: the offset follows at +10 and the bit at +12
  // counted from 28.
  Y5MappedAddress a{};
  a.number1 = mr<std::uint16_t>(m, 20);
  a.number2 = mr<std::uint16_t>(m, 28);
  a.dataType = mr<std::uint32_t>(m, 32);
  a.length = mr<std::uint8_t>(m, 36);
  a.offset = mr<std::uint16_t>(m, 38);
  a.bit = mr<std::uint8_t>(m, 40);
  return a;
}

// The shared worker of one record version. It runs in the caller's
// transaction, records its own result under the export's function id and
// leaves commit and abort to the export: 0 on success (found 0 included),
// else the failure's word.
class MappingWorker {
 public:
  // The version flag selects more than the extra fields: it also admits further kinds and changes
  // some of the location numbers reported on failure.
  MappingWorker(std::uint16_t t, std::int32_t fid, bool v6) : t_(t), fid_(fid), v6_(v6) {}

  // Checks the kind, replaces a chart or CPU by the object that carries the mapping, checks the
  // CPU family and then reads one mapping record, which the switch translates by kind. The output
  // must not be null, as it is cleared before anything else. A failure may leave it partly filled,
  // so the calling functions clear it again.
  std::uint64_t run(std::uint64_t object, OutY5MappingObjectV6_0* out) {
    std::memset(out, 0, sizeof *out);
    Y5MappingPayload& p = out->u.payload;
    std::uint16_t kind = kindOf(object);
    if (!isAnyOf(kind, {OK_PARA_TYPE, OK_PARA, OK_PRIM_EXPR, OK_AS_TASK, OK_GLOBAL_VAR, OK_CHART, OK_BLOCK_TYPE,
                        OK_BLOCK, OK_PROC_GROUP, OK_SFC_BODY, OK_PROGRAM, OK_CPU}) &&
        !(v6_ && kind == OK_SEQ))
      return fail(RES_WRONG_KIND, 6);
    // The lookups below work on the SFC body, so both the object and its kind are replaced. The
    // body's kind is checked because the replication of a chart need not be an SFC body.
    if (kind == OK_CHART) {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t_, object, &body); failed(r)) return callee(r, 2);
      if (kindOf(body) != OK_SFC_BODY) return fail(RES_NOT_SFC, 3);
      object = body;
      kind = OK_SFC_BODY;
    } else if (kind == OK_CPU) {
      // A CPU is handled like a chart: its program takes its place, and the caller gets the same
      // answer as if it had passed the program itself.
      std::uint64_t program = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t_, object, &program); failed(r)) return callee(r, 4);
      if (kindOf(program) != OK_PROGRAM) return fail(RES_INVALID_VALUE, 5);
      object = program;
      kind = OK_PROGRAM;
    }
    std::int32_t family = 0;
    if (std::uint64_t r = srv_CPUFamilyGet(t_, object, &family); failed(r)) return callee(r, 7);
    // This must come before the mapping is read, since the byte offsets used below are only meant
    // for records of this controller family.
    if (!y5res::isY5Family(family)) return fail(RES_NOT_Y5_CPU, 8);
    SrvMappingResults m{};
    if (std::uint64_t r = srv_MappingResultsGet(t_, object, &m, 0); failed(r)) return callee(r, 9);
    // An unmapped object is a success with found 0 and an otherwise zeroed record. Callers must
    // test found before kind, because kind 0 is also the value for a mapped program.
    out->found = m.mapped;
    if (!m.mapped) return done();

    switch (kind) {
      case OK_PROGRAM:
        out->kind = 0;
        p.program.number16 = mr<std::uint16_t>(m, 16);
        p.program.number22 = mr<std::uint16_t>(m, 22);
        break;
      case OK_BLOCK_TYPE: {
        const void* r = nullptr;
        if (std::uint64_t w = tms_ObjectRead(t_, object, &r); failed(w)) return callee(w, 10);
        // The record's size is checked before the field is read, so a record that is too short
        // ends in an error instead of a read past its end.
        if (!recordHolds(object, rec::block_type::typeKind.end())) return fail(RES_DB_INCONSISTENT, 10);
        // Type kind 1 becomes output kind 2 and every other value becomes 3. Only kind 2 carries
        // the two additional numbers, and only in the newer version.
        out->kind = rec::block_type::typeKind.get(r) == 1 ? 2 : 3;
        p.blockType.number16 = mr<std::uint32_t>(m, 16);
        p.blockType.number20 = mr<std::uint16_t>(m, 20);
        if (v6_ && out->kind == 2) {
          p.blockType.number88 = mr<std::uint16_t>(m, 88);
          p.blockType.number72 = mr<std::uint16_t>(m, 72);
        }
        break;
      }
      case OK_PARA_TYPE:
        // The helper sets the output kind and has already recorded any failure, so its word is
        // passed on as it is. Wrapping it again would replace the precise location.
        if (std::uint64_t w = paraType(object, out)) return w;
        p.paraType.number16 = mr<std::uint32_t>(m, 16);
        p.paraType.byte20 = mr<std::uint8_t>(m, 20);
        p.paraType.word22 = mr<std::uint16_t>(m, 22);
        p.paraType.byte24 = mr<std::uint8_t>(m, 24);
        break;
      case OK_PARA:
        // In the newer version a parameter without a mapped object counts as not mapped. The found
        // flag was already set from the record, so it has to be taken back before the successful
        // return.
        if (v6_ && m.mappedObjectId == 0) {
          out->found = 0;
          return done();
        }
        if (std::uint64_t w = parameter(object, m, out)) return w;
        break;
      case OK_GLOBAL_VAR:
        if (std::uint64_t w = globalVar(m, out)) return w;
        break;
      case OK_AS_TASK:
        out->kind = 8;
        p.task.number16 = mr<std::uint16_t>(m, 16);
        p.task.number32 = mr<std::uint16_t>(m, 32);
        p.task.address = addressAt(m, 60);
        break;
      case OK_PROC_GROUP:
        out->kind = 9;
        p.group.number16 = mr<std::uint16_t>(m, 16);
        p.group.address = addressAt(m, 36);
        break;
      case OK_BLOCK:
        out->kind = 11;
        p.block.number16 = mr<std::uint16_t>(m, 16);
        if (v6_) {
          // The record has room for 32 numbers, as many as the server's list
          // holds: a larger count cannot be told in full.
          const std::uint16_t count = mr<std::uint16_t>(m, 18);
          // The check must precede the loop, which writes one array element per number. With the
          // limit of 32, the last number is read at 280 + 2 * 31 = 342.
          if (count > Y5_MAPPING_NUMBERS_MAX) return fail(RES_DB_INCONSISTENT, 27);
          out->u.block.count = count;
          for (std::uint16_t j = 0; j < count; ++j) out->u.block.numbers[j] = mr<std::uint16_t>(m, 280 + 2u * j);
        }
        break;
      case OK_SFC_BODY:
        out->kind = 17;
        p.sfcBody.number20 = mr<std::uint16_t>(m, 20);
        p.sfcBody.number32 = mr<std::uint16_t>(m, 32);
        p.sfcBody.number68 = mr<std::uint16_t>(m, 68);
        p.sfcBody.number48 = mr<std::uint16_t>(m, 48);
        p.sfcBody.address = addressAt(m, 88);
        break;
      case OK_PRIM_EXPR:
        out->kind = 24;
        // The address group starts at 20 here, while a task has it at 60, a group at 36 and an SFC
        // body at 88. The layout inside the group is the same in all four.
        p.primExpr.address = addressAt(m, 20);
        break;
      case OK_SEQ:
        out->kind = 41;
        p.sequence.number16 = mr<std::uint16_t>(m, 16);
        break;
      default:
        return fail(RES_INVALID_VALUE, v6_ ? 25 : 22);
    }
    return done();
  }

 private:
  // Starts from an empty word, since the failure arises here. The counterpart callee starts from
  // the word of the failed call, so that the cause is handed on with the new entry.
  std::uint64_t fail(std::uint32_t code, std::uint16_t at) {
    std::uint64_t w = 0;
    return rms_ResultSet(code, at, fid_, &w);
  }
  std::uint64_t callee(std::uint64_t r, std::uint16_t at) { return rms_ResultSet(RES_CALLEE_FAILED, at, fid_, &r); }
  // Records success under its own location but returns a plain 0, so callers can treat any nonzero
  // word from the worker as a failure.
  std::uint64_t done() {
    std::uint64_t w = 0;
    rms_ResultSet(RES_OK, v6_ ? 26 : 23, fid_, &w);
    return 0;
  }

  // The kind depends on the owner and the direction. For a block type, directions 1, 2 and 3 give
  // kinds 4, 5 and 6, and direction 4 gives 42 in the newer version only. A member of a structure
  // type is kind 26 whatever its direction.
  std::uint64_t paraType(std::uint64_t object, OutY5MappingObjectV6_0* out) {
    std::uint64_t owner = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(t_, LK_TYPE_MEMBER, object, &owner); failed(r)) return callee(r, 11);
    const void* pt = nullptr;
    if (std::uint64_t r = tms_ObjectRead(t_, object, &pt); failed(r)) return callee(r, 12);
    if (!recordHolds(object, rec::para_type::direction.end())) return fail(RES_DB_INCONSISTENT, 12);
    const std::uint8_t io = rec::para_type::direction.get(pt);
    switch (kindOf(owner)) {
      case OK_BLOCK_TYPE:
        if (io >= 1 && io <= 3)
          out->kind = 3 + io;
        else if (v6_ && io == 4)
          out->kind = 42;
        else
          return fail(RES_DB_INCONSISTENT, 13);
        return 0;
      case OK_STRUCT_TYPE:
        out->kind = 26;
        return 0;
      default:
        return fail(RES_DB_INCONSISTENT, 14);
    }
  }

  // Sorts a parameter by the owner of its root and by the root's direction. An element of a
  // structure is thus classed by the parameter it belongs to, while the address of a block
  // parameter still comes from the mapping record of the element itself.
  std::uint64_t parameter(std::uint64_t object, const SrvMappingResults& m, OutY5MappingObjectV6_0* out) {
    Y5MappingPayload& p = out->u.payload;
    std::uint64_t root = 0, owner = 0;
    if (std::uint64_t r = srv_RootParaIdOfStructElemGet(t_, object, &root, &owner); failed(r)) return callee(r, 15);
    std::int32_t io = 0;
    if (std::uint64_t r = srv_IoTypeOfParaGet(t_, root, &io); failed(r)) return callee(r, 17);
    const std::uint16_t ownerKind = kindOf(owner);
    if (ownerKind == OK_BLOCK) {
      // Directions 1 to 3 give kinds 13 to 15. Direction 4 is known only to the newer version; the
      // older one refuses it rather than return a kind its callers do not know.
      if (io >= 1 && io <= 3)
        out->kind = 12 + io;
      else if (v6_ && io == 4)
        out->kind = 44;
      else
        return fail(RES_INVALID_VALUE, 18);
      p.blockPara.number16 = mr<std::uint32_t>(m, 16);
      p.blockPara.number20 = mr<std::uint16_t>(m, 20);
      p.blockPara.address = paraAddress(m);
      return 0;
    }
    // The older version treats all owners other than a block alike, giving kinds 27 to 29. The
    // newer one keeps that only for OK_JIX_BODY and goes on to handle an SFC body separately.
    if (!v6_ || ownerKind == OK_JIX_BODY) {
      if (!(io >= 1 && io <= 3)) return fail(RES_INVALID_VALUE, v6_ ? 21 : 19);
      out->kind = 26 + io;
      p.para.address = paraAddress(m);
      return 0;
    }
    if (ownerKind != OK_SFC_BODY) return fail(RES_INVALID_VALUE, 22);
    // Indexed by direction, so 1 gives 38 and 4 gives 43. Entry 0 is only a filler; the range
    // check on the next line must stay ahead of the lookup.
    static constexpr std::int32_t kSfcKinds[5] = {0, 38, 39, 40, 43};
    if (io < 1 || io > 4) return fail(RES_INVALID_VALUE, 20);
    out->kind = kSfcKinds[io];
    std::int32_t dataType = 0;
    std::uint16_t size = 0, offset = 0;
    std::uint8_t bit = 0;
    // For an SFC body only number1 comes from the mapping record. Data type, size, offset and bit
    // are asked of the server for the root parameter.
    if (std::uint64_t r = srv_Y5ParaOffsetGet(t_, root, &dataType, &size, &offset, &bit); failed(r))
      return callee(r, 19);
    // The size arrives in 16 bits but is returned in 8. Without this check a size of 256 would be
    // reported as length 0.
    if (size > 0xFF) return fail(RES_INVALID_VALUE, 19);
    p.para.address.number1 = mr<std::uint16_t>(m, 20);
    p.para.address.dataType = static_cast<std::uint32_t>(dataType);
    p.para.address.length = static_cast<std::uint8_t>(size);
    p.para.address.offset = offset;
    p.para.address.bit = bit;
    return 0;
  }

  // A global variable: the fields of its mapping object by area code.
  std::uint64_t globalVar(const SrvMappingResults& m, OutY5MappingObjectV6_0* out) {
    namespace oo = rec::operand_object;
    auto& g = out->u.payload.globalVar;
    // The fields are read from the operand the mapping points to, not from the global variable
    // that was passed in.
    const std::uint64_t operand = m.mappedObjectId;
    const void* o = nullptr;
    const std::uint16_t readAt = v6_ ? 23 : 20, areaAt = v6_ ? 24 : 21;
    if (std::uint64_t r = tms_ObjectRead(t_, operand, &o); failed(r)) return callee(r, readAt);
    // The whole record is required here, not just the end of one field, because the area code
    // decides which of several fields are read afterwards.
    if (!recordHolds(operand, oo::kSize)) return fail(RES_DB_INCONSISTENT, readAt);
    const std::uint8_t area = oo::area.get(o);
    if (area > 12) return fail(RES_INVALID_VALUE, areaAt);
    out->kind = 7;
    g.area = area;
    // The area code decides how much is filled: 0 has no fields, 7 to 12 have only word1, 5 and 6
    // add word2 and byte1, 1 to 3 also have byte2, and 4 has word3 and byte3 instead. Fields that
    // do not apply stay zero.
    if (area == 0) return 0;
    g.word1 = oo::areaWord1.get(o);
    if (area >= 7) return 0;
    g.word2 = oo::areaWord2.get(o);
    g.byte1 = oo::areaByte1.get(o);
    if (area <= 3) {
      g.byte2 = oo::areaByte2.get(o);
    } else if (area == 4) {
      // A STRING counts its two header bytes; a length that would wrap the
      // byte is refused.
      if (g.word2 == SRV_DT_STRING) {
        // A length of 20 becomes 22 and the largest accepted one, 253, becomes 255. A length of
        // 254 would turn into 0.
        if (g.byte1 > 253) return fail(RES_INVALID_VALUE, areaAt);
        g.byte1 = static_cast<std::uint8_t>(g.byte1 + 2);
      }
      g.word3 = oo::areaWord3.get(o);
      g.byte3 = oo::areaByte3.get(o);
    }
    return 0;
  }

  std::uint16_t t_;
  std::int32_t fid_;
  bool v6_;
};

}  // namespace
}  // namespace talvex::gl::y5_mapping_objects

namespace talvex {

// The workers of the two record versions, in the caller's transaction.
std::uint64_t gl_PrivY5MappingObjectsOfConfigObjectGet(std::uint16_t t, std::uint64_t object,
                                                       OutY5MappingObject* out) {
  using namespace gl::y5_mapping_objects;
  // The worker always fills the newer, larger record, so the older version needs no code of its
  // own. A local one is used because the caller's buffer may be smaller.
  OutY5MappingObjectV6_0 full{};
  std::uint64_t w = MappingWorker(t, kMapping, false).run(object, &full);
  static_assert(sizeof *out <= sizeof full);
  // Copies only the leading bytes. This relies on the older record having the same layout as the
  // start of the newer one; the assertion above covers the size but not the field positions.
  std::memcpy(out, &full, sizeof *out);
  if (failed(w)) std::memset(out, 0, sizeof *out);
  return w;
}

// Here the worker writes straight into the caller's record. It is cleared after a failure, because
// the kind or some fields may already have been set by then.
std::uint64_t gl_PrivY5MappingObjectsOfConfigObjectGetV6_0(std::uint16_t t, std::uint64_t object,
                                                           OutY5MappingObjectV6_0* out) {
  using namespace gl::y5_mapping_objects;
  std::uint64_t w = MappingWorker(t, kMappingV6, true).run(object, out);
  if (failed(w)) std::memset(out, 0, sizeof *out);
  return w;
}

}  // namespace talvex

namespace talvex::gl::y5_mapping_objects {
namespace {

// Common frame of the four mapping exports: clear the output, begin the call, check the pointer,
// run the worker and end the call. The output is cleared first so that it is zero even when the
// call cannot begin, and the null check waits until the call has begun so that the failure can be
// recorded in it.
template <typename Out>
std::uint64_t mappingExport(std::int32_t fid, std::uint64_t (*worker)(std::uint16_t, std::uint64_t, Out*),
                            std::uint64_t object, Out* out, std::uint16_t t, std::int32_t mode) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = worker(c.t(), object, out); failed(w)) return c.callee(w, 2);
  return c.ok();
}

// Goes from a block kind and number to a configuration object in three steps: find the container,
// find the block in it, and ask for the object the block came from. The output is written only at
// the very end, so it keeps the 0 set by the export on every other path.
std::uint64_t configObjectOf(Call& c, std::uint64_t object, std::int32_t blockKind, std::uint16_t number,
                           std::uint64_t* config) {
  // The container: a CPU's program, else the object's CPU.
  std::uint64_t container = 0;
  if (kindOf(object) == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &container); failed(r)) return c.callee(r, 2);
  } else {
    std::uint64_t program = 0;
    std::uint64_t r = dots_RepresentativeIdGet(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program);
    // This answer must be tested before the general failure check. It means that the object
    // belongs to no program, which is reported as a wrong kind instead of a failed call.
    if (errorId(r) == kNoRepresentative) return c.fail(RES_WRONG_KIND, 3);
    if (failed(r)) return c.callee(r, 4);
    if (std::uint64_t w = srv_RelatedCpuIdGet(c.t(), program, &container); failed(w)) return c.callee(w, 4);
  }
  std::uint64_t block = 0;
  if (std::uint64_t r = srv_Y5BlockIdGet(c.t(), blockKind, number, container, &block); failed(r))
    return c.callee(r, 6);
  // A missing block ends the call with its own code instead of a failure from the callee, so
  // callers can tell an unused block number from an error.
  if (!block) return c.end(kNoSuchBlock, 17);
  std::uint64_t found = 0;
  if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), block, &found); failed(r)) return c.callee(r, 13);
  // A chart body or a program stands for its chart or CPU.
  if (isAnyOf(kindOf(found), {OK_JIX_BODY, OK_SFC_BODY, OK_PROGRAM})) {
    std::uint64_t replication = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), found, &replication); failed(r)) return c.callee(r, 14);
    found = replication;
  }
  *config = found;
  return c.end(RES_OK, 15);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5MappingObjectsOfConfigObjectGet(TvObjectId object, OutY5MappingObject* mapping,
                                                         TvTransaction t) {
  return mappingExport(kMapping, &gl_PrivY5MappingObjectsOfConfigObjectGet, object, mapping, t, TM_READ);
}

// Differs from the gl_ function of the same name only in the transaction mode, TM_READ_LIGHT in
// place of TM_READ. The same holds for the newer pair below.
TALVEX_API TvResult gld_Y5MappingObjectsOfConfigObjectGet(TvObjectId object, OutY5MappingObject* mapping,
                                                          TvTransaction t) {
  return mappingExport(kMapping, &gl_PrivY5MappingObjectsOfConfigObjectGet, object, mapping, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_Y5MappingObjectsOfConfigObjectGetV6_0(TvObjectId object, OutY5MappingObjectV6_0* mapping,
                                                             TvTransaction t) {
  return mappingExport(kMappingV6, &gl_PrivY5MappingObjectsOfConfigObjectGetV6_0, object, mapping, t, TM_READ);
}

TALVEX_API TvResult gld_Y5MappingObjectsOfConfigObjectGetV6_0(TvObjectId object, OutY5MappingObjectV6_0* mapping,
                                                              TvTransaction t) {
  return mappingExport(kMappingV6, &gl_PrivY5MappingObjectsOfConfigObjectGetV6_0, object, mapping, t,
                       TM_READ_LIGHT);
}

// The id is set to 0 before the call begins, so a caller never reads an old value after a failure
// or when no such block exists.
TALVEX_API TvResult gl_Y5ConfigObjectIdGet(TvObjectId object, int32_t blockKind, uint16_t blockNumber,
                                           TvObjectId* configObject, TvTransaction t) {
  if (configObject) *configObject = 0;
  Call c(kConfigObject, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!configObject) return c.fail(RES_INVALID_VALUE, kNullAt);
  return configObjectOf(c, object, blockKind, blockNumber, configObject);
}

// Gives the resource descriptor of the object and eight counts for its CPU. All nine output
// pointers are required. Only the descriptor is cleared here, so the counts have meaning only
// after success.
TALVEX_API TvResult gl_Y5ResourceOfflineContainersGet(TvObjectId object, OD* resource, uint32_t* obCount,
                                                      uint32_t* fcCount, uint32_t* fbCount, uint32_t* sfbCount,
                                                      uint32_t* sfcCount, uint32_t* dbCount, uint32_t* poolDbCount,
                                                      uint32_t* elementCount, TvTransaction t) {
  if (resource) *resource = OD{};
  Call c(kOfflineContainers, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!resource || !obCount || !fcCount || !fbCount || !sfbCount || !sfcCount || !dbCount || !poolDbCount ||
      !elementCount)
    return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t resrc = 0, cpu = 0;
  // The server writes directly into the caller's descriptor, so it is cleared again on failure.
  // The CPU id found here is the input for the counts below, which fixes the order of the two
  // calls.
  if (std::uint64_t r = srv_RelatedResrcId_CpuId_ResODGet(c.t(), object, &resrc, &cpu, resource); failed(r)) {
    *resource = OD{};
    return c.callee(r, 5);
  }
  if (std::uint64_t r = srv_Y5ResourceOfflineContainersGet(c.t(), cpu, obCount, fcCount, fbCount, sfbCount, sfcCount,
                                                           dbCount, poolDbCount, elementCount);
      failed(r)) {
    *resource = OD{};
    // The descriptor was already filled by the first call and is cleared as well, so that a failed
    // export does not hand out half an answer.
    return c.callee(r, 6);
  }
  return c.end(RES_OK, 7);
}

}  // extern "C"

}  // namespace talvex::gl::y5_mapping_objects
