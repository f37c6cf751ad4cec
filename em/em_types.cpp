// EM types and the list of their parameter types: the shared argument check of
// the inserts, the EM type of a block type, the walk over the parameter types
// in their order, and the names of the EM data types.
#include "em_common.h"
#include "stale_id.h"

#include <records/block.h>
#include <records/em_para_type.h>

namespace talvex::em {

// Resolves a block to its block type by reading the block's stored record. The output is zeroed
// first, so a caller sees 0 after any failure. The error comes back as a plain server word, and
// callers wrap it with c.callee and their own step number.
std::uint64_t blockTypeOfBlock(std::uint16_t t, std::uint64_t block, std::uint64_t* blockType) {
  *blockType = 0;
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, block, &r); failed(e)) return e;
  // This check has to stand before blockTypeId is taken from r: a record that fails it is reported
  // as RES_DB_INCONSISTENT instead of being decoded.
  if (!recordHolds(block, rec::block::kSize)) {
    std::uint64_t w = 0;
    rms_ResultSet(RES_DB_INCONSISTENT, 1, fid(0), &w);
    return w;
  }
  *blockType = rec::block::blockTypeId.get(r);
  return 0;
}

// Turns the stored mask text back into a number. A record without a mask gives 0 and success, so
// callers cannot tell an absent mask from an empty one.
std::uint64_t maskOfValues(std::uint16_t t, const void* values, std::uint32_t* mask) {
  *mask = 0;
  if (!rec::em_values::maskPresent.get(values)) return 0;
  char text[SRV_BIN_BUFFER] = {};
  rec::em_values::maskText.get(values, text, sizeof text);
  // The conversion works in place: text goes in, and the binary value is then copied from the
  // first four bytes of the same buffer.
  if (std::uint64_t e = srv_IecToY5BinConvert(t, 6, 0, text); failed(e)) return e;
  std::memcpy(mask, text, sizeof *mask);
  return 0;
}

// Counterpart of maskOfValues. The values record is touched only after the conversion has
// succeeded, so a failure leaves its mask text and present flag as they were.
std::uint64_t maskIntoValues(std::uint16_t t, std::uint32_t mask, void* values) {
  char buffer[SRV_BIN_BUFFER] = {};
  std::memcpy(buffer, &mask, sizeof mask);
  if (std::uint64_t e = srv_Y5BinToIecConvert(t, 6, 0, buffer); failed(e)) return e;
  buffer[SRV_BIN_BUFFER - 1] = '\0';
  rec::em_values::maskText.set(values, buffer);
  rec::em_values::maskPresent.set(values, 1);
  return 0;
}

}  // namespace talvex::em

namespace talvex::em::types {
namespace {

// One cursor per thread, handed to the server at each step of the walk. A walk must therefore
// continue on the thread that began it, and two walks interleaved on one thread share these bytes.
alignas(8) thread_local std::uint8_t g_paraTypesCursor[16];

struct DataTypeName {
  const char* shortName;
  const char* longName;
};
// Indexed by data type minus 1: type 1 gives BO/BOOL, type 11 gives VI/VIA. The order and the
// range test in em_DataTypeConvertToString must change together with this table.
constexpr DataTypeName kDataTypeNames[] = {
    {"BO", "BOOL"}, {"I", "INT"},   {"DI", "DINT"},  {"R", "REAL"},   {"S", "STRING"}, {"PI", "PI"},
    {"PO", "PO"},   {"TK", "TKEY"}, {"SR", "SOURCE"}, {"DS", "DEST"}, {"VI", "VIA"},
};

}  // namespace


extern "C" {

TALVEX_API TvResult em_CheckObjectIds(TvTransaction t, TvObjectId blockType, TvObjectId paraType, int32_t kind) {
  // Works in the caller's transaction (the inserts call it inside theirs).
  Call c(fid(0xfd), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 10);
  if (std::uint64_t w = refuseDeleted(c, blockType, 10)) return w;
  // A parameter type of 0 means that only the block type is to be checked.
  if (paraType == 0) return c.ok();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 11);
  const void* stored = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), paraType, &stored); failed(e)) return c.callee(e, 12);
  if (!recordHolds(paraType, rec::em_para_type::kSize)) return c.fail(RES_DB_INCONSISTENT, 12);
  // The id shows only that this is some EM parameter type; which sort it is stands in the record,
  // hence the read above.
  if (rec::em_para_type::paraKind.get(stored) != kind) return c.fail(0x100CA, 13);
  return c.ok();
}

// Accepts a block type or a block, which is first resolved to its type. Failures other than a
// missing EM type leave *emType untouched, because the server writes to a local.
TALVEX_API TvResult em_EMTypeGet(TvObjectId object, TvObjectId* emType, TvTransaction t) {
  Call c(fid(0x64), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!emType) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t blockType = object;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_BLOCK) {
    if (std::uint64_t e = blockTypeOfBlock(c.t(), object, &blockType); failed(e)) return c.callee(e, 2);
  } else if (kind != OK_BLOCK_TYPE) {
    return c.fail(RES_NOT_BLOCK_TYPE, 3);
  }
  std::uint64_t em = 0;
  std::uint64_t e = srv_emTypeGet(c.t(), &blockType, &em);
  // Picked out before the general failure test, so that a block type without an EM type ends as
  // RES_NO_ITEM with id 0.
  if (errorId(e) == SRV_EM_NO_EM_TYPE) {
    *emType = 0;
    return c.end(RES_NO_ITEM, 5);
  }
  if (failed(e)) return c.callee(e, 6);
  *emType = em;
  c.record(RES_OK, 4);
  return c.finish();
}

TALVEX_API TvResult em_ParaTypesGet(int32_t mode, int32_t filter, TvObjectId start, TvObjectId* paraType,
                                    TvTransaction t) {
  if (!((filter >= 1 && filter <= 11) || filter == 256)) {
    Call c(fid(0x65), 0, TM_READ, Via::Server);  // the caller's handle is not touched
    return c.fail(RES_INVALID_VALUE, 1);
  }
  // From here the call runs and reports under function 0x76; 0x65 appears only for a refused
  // filter, such as 0 or 12.
  return em_ParaTypesWithFilterGet(mode, filter, start, paraType, t);
}

TALVEX_API TvResult em_ParaTypesWithFilterGet(int32_t mode, int32_t filter, TvObjectId start, TvObjectId* paraType,
                                              TvTransaction t) {
  Call c(fid(0x76), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraType) return c.fail(RES_INVALID_VALUE, 2);
  *paraType = 0;
  // Already right when start is an EM type; for a block or block type the lookup below replaces
  // it.
  std::uint64_t em = start;
  std::uint16_t kind = kindOf(start);
  if (kind == OK_BLOCK_TYPE || kind == OK_BLOCK) {
    std::uint64_t blockType = start;
    if (kind == OK_BLOCK)
      if (std::uint64_t e = blockTypeOfBlock(c.t(), start, &blockType); failed(e)) return c.callee(e, 10);
    std::uint64_t e = srv_emTypeGet(c.t(), &blockType, &em);
    if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.end(RES_NO_ITEM, 20);
    if (failed(e)) return c.callee(e, 21);
  } else if (kind != OK_EM_TYPE) {
    return c.fail(RES_WRONG_KIND, 30);
  }
  std::uint64_t e = srv_emParaTypesGet(c.t(), mode, g_paraTypesCursor, filter, &em, paraType);
  if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.end(RES_NO_ITEM, 40);
  if (failed(e)) return c.callee(e, 50);
  return c.ok();
}

TALVEX_API TvResult em_DataTypeConvertToString(int32_t dataType, OutEmDataTypeName* name) {
  Call c(fid(0x7b), 0, TM_READ, Via::Server);  // no handle: no transaction
  if (!name) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(name, 0, sizeof *name);
  if (dataType >= 1 && dataType <= 11) {
    const DataTypeName& n = kDataTypeNames[dataType - 1];
    copyTerminated(name->shortName, n.shortName, sizeof name->shortName - 1);
    copyTerminated(name->longName, n.longName, sizeof name->longName - 1);
    return c.ok();
  }
  // An unknown data type still leaves printable placeholders in the output, although the call
  // fails.
  copyTerminated(name->shortName, "--", sizeof name->shortName - 1);
  copyTerminated(name->longName, "---", sizeof name->longName - 1);
  return c.fail(RES_VALUE_DOES_NOT_FIT, 1);
}

}  // extern "C"

}  // namespace talvex::em::types

