// SFC facts of a Y5 program, one record per call: the chart an SFC control
// block drives, the name of a runtime group, the SFC kind of an object, the
// abort and exchange data of SFC data blocks, the sequence of a data block and
// the resource attributes with the stored byte of an SFC or parameter DB.
#include <talvex/gen_sfc_attrs.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/projects.h>
#include <morrin/client/selection.h>
#include <morrin/blocks/types.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/db_named_object.h>
#include <records/seq.h>
#include <records/y5_db.h>
#include <records/y5_sfc.h>

#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_attrs {
namespace {

namespace dno = rec::db_named_object;

// Each exported getter below opens its Call with its own code from this list, then checks its
// arguments, so a null pointer or a wrong kind is also reported through the Call. The small
// numbers given to c.fail, c.callee and c.end mark the step at which the call ended. The helpers
// that take a Call& finish that same Call themselves, so their result is returned as it is.
constexpr std::int32_t kCtrlBlockAttrGet = 0x20780, kProcGroupNameGet = 0x20781, kKindOfSfcGet = 0x20399,
                       kAbortInfoGet = 0x2039b, kExchangeInfoGet = 0x2039c, kSequenceInfoGet = 0x2039d,
                       kResrcAttrGetV8_0_3 = 0x20777;
// Step number for a null output pointer, shared by the exported getters; none of them uses 90 for
// another step.
constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::int32_t kChartNotation = 2;
// Size asked for when abortInfo and exchangeInfo read the named object of a data block. Each field
// they take from that record has to end within it.
constexpr std::size_t kNamedObjectSize = dno::group3.end();
constexpr std::size_t kProcGroupNameSize = GEN_PROC_GROUP_NAME_SIZE;

// Copies a stored text of at most width bytes into out (which holds at least
// width bytes; the bytes after the text stay as they are, zero in a cleared
// record).
void copyField(char* out, const void* record, const rec::Text& field) {
  // No terminator is written. The text ends correctly because the callers' records are zeroed
  // first, so the target needs one byte more than the stored width.
  std::memcpy(out, field.raw(record), field.length(record));
}
// The first width bytes of a terminated text.
void copyPrefix(char* out, const char* text, std::size_t width) { std::memcpy(out, text, strnlen(text, width)); }

// The configuration object of a resource or data block; 0 when the server
// names none.
std::uint64_t configObjectOf(std::uint16_t t, std::uint64_t object, std::uint64_t* config) {
  *config = 0;
  // SRV_NOT_FOUND becomes success with *config at 0. Callers therefore test failed(r) for errors
  // and *config for "no configuration object".
  std::uint64_t r = srv_ConfigObjectIdGet(t, object, config);
  if (errorId(r) == SRV_NOT_FOUND) {
    *config = 0;
    return 0;
  }
  return r;
}

// Whether an object still exists: 0 (exists, *gone false); the store's
// answers for an object that is gone (RES_OBJECT_GONE, RES_NOT_FOUND) give
// gone; anything else is passed on.
std::uint64_t availableGet(std::uint16_t t, std::uint64_t id, bool* gone) {
  *gone = false;
  // Used for ids that were stored in a record and may outlive their object. A gone object is a
  // normal answer here, which lets the callers fall back to the texts stored with the data block.
  std::uint64_t r = tms_ObjectAvail(t, id);
  if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) {
    *gone = true;
    return 0;
  }
  return failed(r) ? r : 0;
}

// The 24-byte name of the block type of a block into out (25 bytes).
struct TypeNameAt {
  // The two step numbers come from the caller because abortInfo and exchangeInfo number their
  // steps differently: {8, 9} and {13, 14}.
  std::uint16_t block, type;
};
// Takes two reads: the block record gives the id of its type, and the type record gives the name.
// Returns 0 with the Call still open; any other value is the finished result of the Call, which
// the caller must return unchanged.
std::uint64_t blockTypeName(Call& c, std::uint64_t block, char* out, const TypeNameAt& at) {
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
    return c.callee(r, at.block);
  const void* bt = nullptr;
  if (std::uint64_t r =
          recordRead(c.t(), rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::name.end(), &bt);
      failed(r))
    return c.callee(r, at.type);
  copyField(out, bt, rec::block_type::name);
  return 0;
}

// Unpacks a group of six bytes without padding: a word at 0, a byte at 2, a word at 3, a byte at
// 5. The second word sits at an odd offset, hence memcpy instead of a cast. On a little-endian
// host the bytes 34 12 07 78 56 09 give word1 0x1234, byte1 7, word2 0x5678 and byte2 9.
void fillGroup(const void* named, const rec::Bytes& field, OutY5SfcValueGroup* g) {
  const std::uint8_t* p = field.get(named);
  std::uint16_t w = 0;
  std::memcpy(&w, p, 2);
  g->word1 = w;
  g->byte1 = p[2];
  std::memcpy(&g->word2, p + 3, 2);
  g->byte2 = p[5];
}

// The SFC kind of an object resolved to the object that carries it.
std::uint64_t kindOfSfc(Call& c, std::uint64_t object, std::int32_t* sfcKind) {
  // Works in stages: replace the object by its replication or configuration object, move from a
  // sequence to its parent, then ask the server. If no object is left, a data block still answers
  // from its own record; otherwise *sfcKind keeps the 0 set by the exported getter and the call
  // ends with RES_OK.
  const std::uint16_t t = c.t();
  std::uint64_t db = 0;
  switch (kindOf(object)) {
    case OK_CHART:
    case OK_CPU:
      if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); failed(r)) return c.callee(r, 2);
      break;
    case OK_Y5_DB:
      // Remembers the data block, because object is overwritten by the configuration object just
      // below and the fallback at the end needs the original id.
      db = object;
      [[fallthrough]];
    case OK_Y5_FC:
    case OK_Y5_FB:
      // object is both input and target. The helper zeroes the target first but works on its own
      // copy of the id, so the lookup still sees the old value.
      if (std::uint64_t r = configObjectOf(t, object, &object); failed(r)) return c.callee(r, 3);
      break;
    default:
      break;
  }
  // Tests the resolved object, so this covers a sequence passed in directly as well as one found
  // as the configuration object of a data block.
  if (object && kindOf(object) == OK_SEQ) {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_ELEMENT, object, &parent);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 4);
    if (failed(r)) return c.callee(r, 5);
    object = parent;
  }
  if (object) {
    if (std::uint64_t r = srv_SfcTypeGet(t, object, sfcKind); failed(r)) return c.callee(r, 8);
  } else if (db) {
    // Reached when the server names no configuration object for the data block. The kind is then
    // taken from the named object its record refers to; without such a reference it stays 0.
    const void* d = nullptr;
    if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 6);
    if (const std::uint64_t named = rec::y5_db::objectId.get(d)) {
      const void* n = nullptr;
      if (std::uint64_t r = recordRead(t, named, 0, dno::sfcKind.end(), &n); failed(r)) return c.callee(r, 7);
      *sfcKind = dno::sfcKind.get(n);
    }
  }
  return c.end(RES_OK, 9);
}

// Where the two SFC data-block readers record the steps they share.
struct DbInfoAt {
  std::uint16_t config, configAvail, notBlockOrBody, address, block, type, ok;
};

// The abort data of an SFC instance data block.
std::uint64_t abortInfo(Call& c, std::uint64_t db, std::int32_t* found, OutY5SfcAbortInfo* out) {
  const std::uint16_t t = c.t();
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 3);
  const std::uint64_t named = rec::y5_db::objectId.get(d);
  // A data block of another kind, or one without a named object, is not an error: the call ends
  // with RES_OK, *found stays 0 and the record stays cleared.
  if (rec::y5_db::dbKind.get(d) != 0 || !named) return c.end(RES_OK, 11);
  const std::uint64_t fallback = rec::y5_db::typeOrConfigId.get(d);
  out->dbNumber = rec::y5_db::number.get(d);
  const void* n = nullptr;
  if (std::uint64_t r = recordRead(t, named, 0, kNamedObjectSize, &n); failed(r)) return c.callee(r, 4);
  out->sfcKind = dno::sfcKind.get(n);
  fillGroup(n, dno::group1, &out->groups[0]);
  fillGroup(n, dno::group2, &out->groups[1]);
  fillGroup(n, dno::group3, &out->groups[2]);
  *found = 1;
  // *found is already 1 and the stored values are filled in. A failure further down returns an
  // error with a partly filled record, so the result has to be checked before *found.
  std::uint64_t config = 0;
  if (std::uint64_t r = configObjectOf(t, db, &config); failed(r)) return c.callee(r, 5);
  // The id stored in the data block counts only when the server names no configuration object, and
  // only if its object still exists. If it is gone, config stays 0 and the stored texts are used.
  if (!config && fallback) {
    bool gone = false;
    if (std::uint64_t r = availableGet(t, fallback, &gone); failed(r)) return c.callee(r, 6);
    config = gone ? 0 : fallback;
  }
  out->configId = config;
  // Without a configuration object the type name and address come from the copies in the named
  // object. A configId of 0 in the result marks this case.
  if (!config) {
    copyField(out->typeName, n, dno::typeName);
    copyField(out->address, n, dno::longText);
    return c.end(RES_OK, 11);
  }
  const std::uint16_t kind = kindOf(config);
  // The server gives addresses of blocks and chart bodies only.
  if (kind != OK_BLOCK && kind != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 10);
  // The server writes into a buffer of its own size; the text is then cut to the output field,
  // whose last byte stays zero as terminator.
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (std::uint64_t r = srv_ObjectSymbolicAddressGet(t, config, address, 0); failed(r)) return c.callee(r, 7);
  copyPrefix(out->address, address, sizeof out->address - 1);
  // A chart body has no block type to look up here, so its typeName stays empty.
  if (kind == OK_BLOCK)
    if (std::uint64_t r = blockTypeName(c, config, out->typeName, {8, 9})) return r;
  return c.end(RES_OK, 11);
}

// The parent over LK_ELEMENT of a sequence: its SFC body or SFC type.
std::uint64_t sequenceHolder(Call& c, std::uint64_t seq, std::uint64_t* holder, std::uint16_t noneAt,
                                        std::uint16_t failAt) {
  // Returns 0 with the Call still open, otherwise the finished result. A sequence without a parent
  // is reported as RES_INVALID_VALUE at noneAt, other failures are passed on at failAt. The holder
  // may be the variable the sequence id came from, since seq is passed by value.
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, seq, holder);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// The exchange data of an SFC sequence data block.
std::uint64_t exchangeInfo(Call& c, std::uint64_t db, std::int32_t* found, OutY5SequenceExchangeInfo* out) {
  const std::uint16_t t = c.t();
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 3);
  // Starting value from the data block; it is replaced below if the configuration object turns out
  // to be a sequence.
  std::uint64_t seq = rec::y5_db::seqId.get(d);
  const std::uint64_t fallback = rec::y5_db::typeOrConfigId.get(d);
  const std::uint64_t named = rec::y5_db::objectId.get(d);
  // The counterpart of the test in abortInfo: here the kind must be 1. Anything else ends with
  // RES_OK and *found at 0.
  if (rec::y5_db::dbKind.get(d) != 1 || !named) return c.end(RES_OK, 20);
  out->dbNumber = rec::y5_db::number.get(d);
  const void* n = nullptr;
  if (std::uint64_t r = recordRead(t, named, 0, kNamedObjectSize, &n); failed(r)) return c.callee(r, 4);
  out->sfcKind = dno::sfcKind.get(n);
  out->value = dno::value.get(n);
  out->word1 = dno::groupWord1.get(n);
  out->byte1 = dno::groupByte1.get(n);
  out->word2 = dno::groupWord2.get(n);
  out->byte2 = dno::groupByte2.get(n);
  out->word3 = dno::groupWord3.get(n);
  out->byte3 = dno::groupByte3.get(n);
  *found = 1;
  std::uint64_t config = 0;
  if (std::uint64_t r = configObjectOf(t, db, &config); failed(r)) return c.callee(r, 5);
  if (config) {
    // Splits a sequence into two ids: seq keeps the sequence for its name, config moves up to the
    // holder for address and type. For a sequence S in body B, seq becomes S and config becomes B,
    // so the address is that of B and the sequence name that of S.
    if (kindOf(config) == OK_SEQ) {
      seq = config;
      if (std::uint64_t r = sequenceHolder(c, seq, &config, 6, 7)) return r;
    }
  } else if (fallback) {
    bool gone = false;
    if (std::uint64_t r = availableGet(t, fallback, &gone); failed(r)) return c.callee(r, 10);
    // If the stored object is gone, config stays 0 and the branch for stored texts below takes
    // over.
    if (!gone) {
      config = fallback;
      if (kindOf(config) == OK_SEQ) {
        seq = config;
        if (std::uint64_t r = sequenceHolder(c, seq, &config, 8, 9)) return r;
      }
    }
  }
  out->configId = config;
  const std::uint16_t kind = kindOf(config);
  // For a chart body the caller gets the replication id, while config keeps the body itself,
  // because the kind test and the address lookup below work on the body.
  if (kind == OK_SFC_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(t, config, &out->configId); failed(r)) return c.callee(r, 11);
  // All three texts come from the stored copies here, even if the data block still holds a
  // sequence id.
  if (!config) {
    copyField(out->typeName, n, dno::typeName);
    copyField(out->address, n, dno::longText);
    copyField(out->sequenceName, n, dno::seqName);
    return c.end(RES_OK, 20);
  }
  // The server gives addresses of blocks and chart bodies only.
  if (kind != OK_BLOCK && kind != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 15);
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (std::uint64_t r = srv_ObjectSymbolicAddressGet(t, config, address, 0); failed(r)) return c.callee(r, 12);
  copyPrefix(out->address, address, sizeof out->address - 1);
  if (kind == OK_BLOCK)
    if (std::uint64_t r = blockTypeName(c, config, out->typeName, {13, 14})) return r;
  if (seq) {
    // seq may be the id stored in the data block, whose object can be gone by now. It is then
    // dropped and the stored sequence name is used.
    bool gone = false;
    if (std::uint64_t r = availableGet(t, seq, &gone); failed(r)) return c.callee(r, 16);
    if (gone) seq = 0;
  }
  if (seq) {
    const void* s = nullptr;
    // An existing object of another kind under this id means the stored reference is wrong, so it
    // is reported before the record is read as a sequence.
    if (kindOf(seq) != OK_SEQ) return c.fail(RES_DB_INCONSISTENT, 18);
    if (std::uint64_t r = recordRead(t, seq, OK_SEQ, rec::seq::name.end(), &s); failed(r)) return c.callee(r, 17);
    copyField(out->sequenceName, s, rec::seq::name);
  } else {
    // Reads the named object again after the server and store calls above, so this path does not
    // rely on the pointer from the first read.
    if (std::uint64_t r = recordRead(t, named, 0, kNamedObjectSize, &n); failed(r)) return c.callee(r, 19);
    copyField(out->sequenceName, n, dno::seqName);
  }
  return c.end(RES_OK, 20);
}

// The sequence of a sequence data block, or a sequence itself.
std::uint64_t sequenceInfo(Call& c, std::uint64_t object, OutY5SequenceInfo* out) {
  const std::uint16_t t = c.t();
  std::uint64_t seq = 0;
  switch (kindOf(object)) {
    case OK_SEQ:
      seq = object;
      break;
    case OK_Y5_DB: {
      const void* d = nullptr;
      if (std::uint64_t r = recordRead(t, object, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 2);
      // Unlike exchangeInfo, which answers with *found at 0, another kind of data block is an
      // error here.
      if (rec::y5_db::dbKind.get(d) != 1) return c.fail(RES_NOT_Y5_DB, 5);
      // A DB whose usage byte is 3 names its sequence only through its
      // configuration object.
      const bool byConfig = rec::y5_db::origin.get(d) == 3;
      // With origin 2 and a seqId of 77, seq is 77 and the server is not asked. With origin 3 the
      // 77 is ignored, and with a seqId of 0 there is nothing to use; both go on to the
      // configuration object.
      if (!byConfig) seq = rec::y5_db::seqId.get(d);
      if (!seq) {
        if (std::uint64_t r = configObjectOf(t, object, &out->sequenceId); failed(r)) return c.callee(r, 3);
        seq = out->sequenceId;
        if (!seq || kindOf(seq) != OK_SEQ) return c.fail(RES_INVALID_VALUE, 4);
      }
      break;
    }
    default:
      return c.fail(RES_WRONG_KIND, 6);
  }
  out->sequenceId = seq;
  const void* s = nullptr;
  // Matters for an id taken from the data block, which has not been checked so far; on the other
  // two paths the kind is already known to be OK_SEQ.
  if (kindOf(seq) != OK_SEQ) return c.fail(RES_DB_INCONSISTENT, 8);
  if (std::uint64_t r = recordRead(t, seq, OK_SEQ, rec::seq::name.end(), &s); failed(r)) return c.callee(r, 7);
  out->number = rec::seq::number.get(s);
  copyField(out->name, s, rec::seq::name);
  out->priority = rec::seq::priority.get(s);
  // Set after the last step that can fail, so found at 1 means the whole record is filled.
  out->found = 1;
  return c.end(RES_OK, 9);
}

}  // namespace

extern "C" {

// Goes from the block to its CHART parameter, from the parameter's value to a chart name, and from
// that name to a chart id. The chain may stop early with RES_OK: without the parameter only the
// name is filled, and if no chart has that name, chart holds the text and chartId stays 0.
TALVEX_API uint64_t gen_Y5SfcCtrlBlockAttrGet(uint64_t block, OutY5SfcCtrlBlockAttr* attr, uint16_t t) {
  // Cleared before the Call is opened, so the caller sees zeros even if the Call does not begin.
  if (attr) std::memset(attr, 0, sizeof *attr);
  Call c(kCtrlBlockAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 2);
  char name[SRV_OBJECT_NAME_SIZE] = {};
  std::uint64_t r = srv_ObjectNameGet(c.t(), block, name);
  if (errorId(r) == RES_NOT_SUPPORTED) return c.fail(RES_NOT_SUPPORTED, 3);
  if (failed(r)) return c.callee(r, 4);
  copyPrefix(attr->name, name, sizeof attr->name - 1);
  char paraName[257] = "CHART";
  std::uint64_t para = 0;
  r = srv_ParaIdGet(c.t(), paraName, block, 0, &para);
  // A block without a CHART parameter is a valid answer, not a failure.
  if (errorId(r) == SRV_NOT_FOUND) return c.end(RES_OK, 9);
  if (failed(r)) return c.callee(r, 8);
  // The stored value is in the IEC notation (a STRING as STRING#'text'); the
  // chart is named by the text itself, the chart notation.
  char value[257] = {};
  if (r = srv_ParaValueGet(c.t(), para, value); failed(r)) return c.callee(r, 5);
  // Converts in place: value is both input and output. A stored STRING#'Mix_1' becomes Mix_1,
  // which is the form the key search below needs.
  if (r = srv_ValueFromIecConvert(c.t(), para, kChartNotation, value); failed(r)) return c.callee(r, 5);
  copyPrefix(attr->chart, value, sizeof attr->chart - 1);
  std::uint64_t cpu = 0;
  // The chart name is searched under the CPU of the block, so that CPU has to be known first.
  if (r = srv_RelatedCpuIdGet(c.t(), block, &cpu); failed(r)) return c.callee(r, 6);
  std::uint64_t chart = 0;
  r = tms_KeyFind(c.t(), cpu, KK_CHART, attr->chart, nullptr, &chart);
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.end(RES_OK, 9);
  if (failed(r)) return c.callee(r, 7);
  attr->chartId = chart;
  return c.end(RES_OK, 9);
}

// A runtime group gives its own name. A Y5 FC gives the name of the group that is its
// configuration object, or its own name if it has none or one of another kind.
TALVEX_API uint64_t gen_Y5ProcGroupNameGet(uint64_t object, char name[GEN_PROC_GROUP_NAME_SIZE], uint16_t t) {
  if (name) std::memset(name, 0, kProcGroupNameSize);
  Call c(kProcGroupNameGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t named = object;
  switch (kindOf(object)) {
    case OK_PROC_GROUP:
      break;
    case OK_Y5_FC: {
      std::uint64_t config = 0;
      if (std::uint64_t r = configObjectOf(c.t(), object, &config); failed(r)) return c.callee(r, 10);
      if (config && kindOf(config) == OK_PROC_GROUP) named = config;
      break;
    }
    default:
      return c.fail(RES_WRONG_KIND, 20);
  }
  // The server's names hold at most SRV_OBJECT_NAME_SIZE - 1 characters, well
  // inside the caller's 65 bytes.
  static_assert(SRV_OBJECT_NAME_SIZE <= kProcGroupNameSize);
  char text[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), named, text); failed(r)) return c.callee(r, 30);
  // name was zeroed on entry and is larger than the copied text, so it ends with a terminator.
  copyPrefix(name, text, sizeof text - 1);
  return c.end(RES_OK, 100);
}

TALVEX_API uint64_t gen_Y5KindOfSfcGet(uint64_t object, int32_t* sfcKind, uint16_t t) {
  if (sfcKind) *sfcKind = 0;
  Call c(kKindOfSfcGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!sfcKind) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return kindOfSfc(c, object, sfcKind);
}

TALVEX_API uint64_t gen_Y5SfcAbortInfoGet(uint64_t db, int32_t* found, OutY5SfcAbortInfo* info, uint16_t t) {
  if (found) *found = 0;
  if (info) std::memset(info, 0, sizeof *info);
  Call c(kAbortInfoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!found || !info) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_Y5_DB, 2);
  return abortInfo(c, db, found, info);
}

TALVEX_API uint64_t gen_Y5SequenceExchangeInfoGet(uint64_t db, int32_t* found, OutY5SequenceExchangeInfo* info,
                                                  uint16_t t) {
  if (found) *found = 0;
  if (info) std::memset(info, 0, sizeof *info);
  Call c(kExchangeInfoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!found || !info) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_Y5_DB, 2);
  return exchangeInfo(c, db, found, info);
}

// There is no separate found pointer as in the two getters above; the flag is a field of the
// record and is cleared with it.
TALVEX_API uint64_t gen_Y5SequenceInfoGet(uint64_t object, OutY5SequenceInfo* info, uint16_t t) {
  if (info) std::memset(info, 0, sizeof *info);
  Call c(kSequenceInfoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!info) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return sequenceInfo(c, object, info);
}

// Gets the common description from gen_Y5SfcResrcAttrGet, then adds one byte from the stored
// record. Unlike the other getters here it does not clear the caller's record on entry.
TALVEX_API uint64_t gen_Y5SfcResrcAttrGet_V8_0_3(uint64_t resource, OutY5ResrcAttrV8_0_3* attr, uint16_t t) {
  Call c(kResrcAttrGetV8_0_3, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // Filling a local record first leaves the caller's record untouched if this read fails.
  OutY5ResrcAttr local{};
  if (std::uint64_t r = gen_Y5SfcResrcAttrGet(resource, &local, c.t()); failed(r)) return c.callee(r, 3);
  // Only the fields of the description are copied; every other byte of the
  // caller's record keeps its content.
  OutY5ResrcAttr& a = attr->attr;
  a.obMode = local.obMode;
  a.emptyTask = local.emptyTask;
  std::memcpy(a.stamp, local.stamp, sizeof a.stamp);
  std::memcpy(a.stampAgain, local.stampAgain, sizeof a.stampAgain);
  a.number = local.number;
  std::memcpy(a.name, local.name, 257);
  a.code = local.code;
  a.ownerNumber = local.ownerNumber;
  a.origin = local.origin;
  a.blockCode = local.blockCode;
  const std::uint16_t kind = kindOf(resource);
  // The size follows the kind because the two records differ in layout. For another kind it is 0,
  // and neither branch below reads from r.
  const std::size_t size = kind == OK_Y5_DB ? rec::y5_db::kSize : kind == OK_Y5_SFC ? rec::y5_sfc::kSize : 0;
  const void* r = nullptr;
  // The description has already been copied at this point, so a failure here returns an error with
  // attr->attr filled and byte37 unchanged.
  if (std::uint64_t w = recordRead(c.t(), resource, kind, size, &r); failed(w)) return c.callee(w, 5);
  // byte37 is written for an SFC and for a data block of kind 0. In other cases, such as a data
  // block of kind 1, it keeps the value the caller had in it.
  if (kind == OK_Y5_SFC) attr->byte37 = rec::y5_sfc::attrByte.get(r);
  else if (kind == OK_Y5_DB && rec::y5_db::dbKind.get(r) == 0) attr->byte37 = rec::y5_db::byte37.get(r);
  return c.end(RES_OK, 19);
}

}  // extern "C"

}  // namespace talvex::gen::sfc_attrs
