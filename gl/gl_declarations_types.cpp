// Data types and parameter types: the data types of a CPU's program, the data
// type codes parameter types carry, the EM data types with their castability,
// and the parameter-type lengths of a program's block types.
#include <talvex/gl_declarations.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <quassel.h>
#include <records/data_type.h>

#include "dl_string.h"
#include "gl_error.h"

namespace talvex::gl::declarations_types {
namespace {

// Lists a program's data types, the parameter type codes and a fixed table of EM data types, one
// entry per call, and also answers cast questions and passes parameter-type length updates to the
// server. Each of the three listings has its own thread-local place, so it must be started with
// MODE_FIRST and continued on the same thread. The data types come from a key walk in the store,
// the parameter type texts from the server, and the EM types from the table here.
constexpr std::int32_t kDataTypesGet = 0x30A96;
constexpr std::int32_t kParaTypesGet = 0x30384;
constexpr std::int32_t kLenUpdate = 0x30366;
constexpr std::int32_t kEmDataTypesGet = 0x30D7A;
constexpr std::int32_t kEmDataTypeOrString = 0x30D7B;
constexpr std::int32_t kRuvParaTypeGet = 0x30385;

// The parameter data type codes, in the order they are delivered.
constexpr bool paraTypeCode(std::int32_t code) {
  return (code >= 1 && code <= 8) || (code >= 16 && code <= 22) || (code >= 33 && code <= 35) || code == 43 ||
         code == 44 || (code >= 49 && code <= 52) || (code >= 64 && code <= 72) || (code >= 80 && code <= 85);
}
// Must stay equal to the highest code paraTypeCode accepts. The reader stops at this value, so a
// higher code added there alone would never be delivered.
constexpr std::int32_t kLastParaTypeCode = 85;

// The EM data types: code and name, ended by an entry with code 0.
struct EmDataTypeName {
  std::int32_t code;
  char name[28];
};
static_assert(sizeof(EmDataTypeName) == 32);
constexpr EmDataTypeName kEmDataTypeNames[] = {
    {1, "BOOL"},
    {2, "INT"},
    {3, "DINT"},
    {4, "REAL"},
    {5, "STRING"},
    {9, "LOCATION_SOURCE"},
    {10, "LOCATION_DEST"},
    {11, "LOCATION_VIA"},
    {12, "LOCATION_SOURCE_DEST"},
    {13, "LOCATION_SOURCE_VIA"},
    {14, "LOCATION_DEST_VIA"},
    {15, "LOCATION_SOURCE_DEST_VIA"},
    {16, "LOCATION_NONE"},
    {0, ""},
};
// Index of the closing entry, 13 with the present table. The searches run below it, and the EM
// listing never moves beyond it.
constexpr std::uint16_t kEmEnd = sizeof kEmDataTypeNames / sizeof kEmDataTypeNames[0] - 1;

// Which EM data type codes a source code may be cast to.
bool castable(std::uint32_t source, std::uint32_t target) {
  // The relation has a direction: 1 may be cast to 2, but 2 not to 1. Source 0 goes to any target,
  // and a code without its own case, such as 9, only to itself.
  switch (source) {
    case 0: return true;
    case 1: return isAnyOf(target, {1, 2, 4, 6});
    case 2: return isAnyOf(target, {2, 4, 6});
    case 3: return target == 3;
    case 4: return isAnyOf(target, {4, 6});
    case 5: return isAnyOf(target, {5, 7, 8});
    case 6: return target == 6;
    case 7: return isAnyOf(target, {7, 8});
    case 8: return target == 8;
    default: return target == source;
  }
}

// Cursors of the readers.
struct DataTypesCursor {
  std::uint16_t startKind = 0;
  std::uint64_t program = 0;
  std::uint8_t iterator[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local DataTypesCursor dataTypesCursor;
alignas(8) thread_local std::int32_t paraTypeCounter = 0;  // shared by gl_ParaTypesGet and gld_ParaTypesGet
alignas(8) thread_local std::uint16_t emIndex = 0;

// Worker of both parameter type exports, which differ only in the transaction mode they pass. The
// counter holds the last code tried, and 0 means none yet.
TvResult paraTypesGet(std::int32_t mode, OutParaType* out, TvTransaction t, std::int32_t transactionMode) {
  Call c(kParaTypesGet, t, transactionMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (mode == MODE_FIRST) paraTypeCounter = 0;
  // Steps over the gaps between the code ranges: after 8 the next accepted code is 16. The counter
  // moves before the conversion, so after a failed conversion MODE_NEXT goes on with the following
  // code.
  do {
    if (paraTypeCounter >= kLastParaTypeCode) return c.end(RES_NO_TYPE, 4);
    ++paraTypeCounter;
  } while (!paraTypeCode(paraTypeCounter));
  char text[32] = {};
  if (std::uint64_t r = srv_DataTypeConvertToString(c.t(), static_cast<std::uint16_t>(paraTypeCounter), text);
      failed(r))
    return c.callee(r, 5);
  // The server's text is cut by fixed positions: bytes 0 and 1 are the short text, 3 to 18 the
  // name and 20 the single byte. Bytes 2 and 19 are not copied.
  std::memcpy(out->shortText, text, 2);
  std::memcpy(out->name, text + 3, 16);
  out->code = paraTypeCounter;
  out->serverByte = static_cast<std::uint8_t>(text[20]);
  if (paraTypeCounter == kLastParaTypeCode) return c.end(RES_LAST_TYPE, 6);
  return c.end(RES_OK, 6);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_DataTypesGet(int32_t mode, TvObjectId cpu, OutDataType* out, TvObjectId* cursor,
                                    TvTransaction t) {
  Call c(kDataTypesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !cursor) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  DataTypesCursor& s = dataTypesCursor;
  // The CPU is looked at only here; MODE_NEXT goes on in the stored program whatever cpu it is
  // given. The program is stored only after the look-up succeeds, so a failed start leaves the
  // earlier one in place.
  if (mode == MODE_FIRST) {
    std::uint16_t kind = kindOf(cpu);
    if (kind != OK_CPU) return c.fail(RES_NOT_CPU, 3);
    std::uint64_t program = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 4);
    s.startKind = kind;
    s.program = program;
  }
  std::memset(out, 0, sizeof *out);
  const char key[30] = {};
  std::uint64_t id = 0;
  std::uint64_t r = tms_KeyNext(c.t(), mode, s.program, KK_DATA_TYPE, key, s.iterator, nullptr, &id);
  std::uint32_t e = errorId(r);
  if (e == TMS_KEY_END) {
    *cursor = 0;
    return c.end(RES_NO_TYPE, 5);
  }
  // TMS_KEY_LAST comes with a valid id, so its record is delivered too, and the caller gets
  // RES_LAST_TYPE with it.
  if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 6);
  *cursor = id;
  const void* rec = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), id, &rec); failed(rr)) return c.callee(rr, 7);
  namespace dt = rec::data_type;
  if (!recordHolds(id, dt::kSize)) return c.fail(RES_DB_INCONSISTENT, 8);
  std::memcpy(out->name, dt::name.raw(rec), dt::name.width);
  std::memcpy(out->comment, dt::comment.raw(rec), dt::comment.width);
  std::uint8_t length = dt::paraTypeLen.get(rec);
  // A stored length of 0 is taken as not known, and the server is asked instead. Only the first of
  // its two lengths is used.
  if (length == 0) {
    std::uint8_t len1 = 0, len2 = 0;
    if (std::uint64_t rr = srv_ParaTypeLenGet(c.t(), id, &len1, &len2); failed(rr)) return c.callee(rr, 9);
    length = len1;
  }
  out->paraTypeLength = length;
  return c.end(e == TMS_KEY_LAST ? RES_LAST_TYPE : RES_OK, 10);
}

TALVEX_API TvResult gl_ParaTypesGet(int32_t mode, OutParaType* out, TvTransaction t) {
  const talvex::Serial serial;
  return paraTypesGet(mode, out, t, TM_READ);
}

TALVEX_API TvResult gld_ParaTypesGet(int32_t mode, OutParaType* out, TvTransaction t) {
  const talvex::Serial serial;
  return paraTypesGet(mode, out, t, TM_READ_LIGHT);
}

// Turns the CPU into its program, which the server call needs. Both numbers are passed on without
// a range check.
TALVEX_API TvResult gl_BlockTypesParaTypeLenUpdate(TvObjectId cpu, int32_t first, int32_t second, TvTransaction t) {
  Call c(kLenUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_BlockTypesParaTypeLenUpdate(c.t(), program, first, second); failed(r))
    return c.callee(r, 3);
  return c.ok();
}

TALVEX_API TvResult gl_EmDataTypesGet(int32_t mode, OutEmDataType* out, TvTransaction t) {
  Call c(kEmDataTypesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.end(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  // Any mode other than MODE_FIRST counts as next. The index stops at the closing entry, so
  // further calls stay there, leave *out zeroed and still give RES_LAST_ITEM; code 0 tells the
  // caller that nothing was delivered.
  if (mode == MODE_FIRST)
    emIndex = 0;
  else if (emIndex < kEmEnd)
    ++emIndex;
  const EmDataTypeName& entry = kEmDataTypeNames[emIndex];
  if (entry.code != 0) {
    out->code = entry.code;
    std::memcpy(out->name, entry.name, sizeof out->name);
  }
  // At index 12, LOCATION_NONE, the next code is 0, so that entry is flagged as the last. The
  // first test keeps index 14 from being read.
  bool last = emIndex >= kEmEnd || kEmDataTypeNames[emIndex + 1].code == 0;
  return c.end(last ? RES_LAST_ITEM : RES_OK, 3);
}

// Fills in whichever of code and name is missing: code 3 gives "DINT", and "DINT" gives 3. With
// both set the call ends with 80. With neither set, or with no match in the table, the record
// stays as it was and the result is RES_OK.
TALVEX_API TvResult gl_EmDataTypeOrStringGet(OutEmDataType* record, TvTransaction t) {
  Call c(kEmDataTypeOrString, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.end(RES_INVALID_VALUE, 2);
  bool hasCode = record->code != 0;
  bool hasName = record->name[0] != '\0';
  if (hasCode && hasName) return c.end(80, 3);
  if (hasCode) {
    for (std::uint16_t i = 0; i < kEmEnd; ++i)
      if (kEmDataTypeNames[i].code == record->code) {
        std::memcpy(record->name, kEmDataTypeNames[i].name, sizeof record->name);
        break;
      }
  } else if (hasName) {
    // The caller's name is read within its 28-byte field.
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name);
    for (std::uint16_t i = 0; i < kEmEnd; ++i)
      if (dl_StringCompare(kEmDataTypeNames[i].name, name) == 0) {
        record->code = kEmDataTypeNames[i].code;
        break;
      }
  }
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_IsDataTypeCastable(uint32_t source, uint32_t target, int32_t* castableOut) {
  const talvex::Serial serial;
  // A null output is tolerated, and the result is RES_OK in either case.
  if (castableOut) *castableOut = castable(source, target) ? 1 : 0;
  return RES_OK;
}

TALVEX_API TvResult gl_RuvParaTypeGet(TvObjectId object, int32_t* first, int32_t* second, TvTransaction t) {
  Call c(kRuvParaTypeGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!first || !second) return c.fail(RES_INVALID_VALUE, 2);
  *first = 0;
  *second = 0;
  if (std::uint64_t r = srv_RuvParaTypeGet(c.t(), object, first, second); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::declarations_types
