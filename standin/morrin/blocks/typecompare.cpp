// Whether the data types of two types or of two variables fit.
#include "morrin/blocks/types.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/global_var.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Resolves each of two ids to a code, a length and a structure id, then compares the two results.
// Both entry points work alike and differ in how they resolve an id: one takes parameter types and
// STRUCT types, the other parameters and global variables. The first id that can't be resolved
// ends the call with that error, so a mismatch is reported only when both sides were read.
enum : std::int32_t { F_TYPES_COMPARE = 0xE1740, F_VARS_COMPARE };

constexpr std::uint16_t kStruct = 43, kString = 64;

// A data type as the comparison sees it.
struct DataType {
  std::uint16_t code = 0;
  std::int32_t length = 0;
  std::uint64_t structType = 0;
};

std::uint32_t ofParaType(std::uint16_t t, std::uint64_t id, DataType* d) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA_TYPE, rec::para_type::kSize, &r)) return e;
  d->code = rec::para_type::dataType.get(r);
  d->length = rec::para_type::length.get(r);
  if (d->code == kStruct) d->structType = rec::para_type::structTypeId.get(r);
  return 0;
}

std::uint32_t ofType(std::uint16_t t, std::uint64_t id, DataType* d) {
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  if (kind == OK_PARA_TYPE) return ofParaType(t, id, d);
  // A STRUCT type stands for itself: its own id is the structure id, so it fits a parameter type
  // whose structTypeId names it.
  if (kind == OK_STRUCT_TYPE) {
    d->code = kStruct;
    d->structType = id;
    return 0;
  }
  return kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
}

// A parameter has no data type of its own here and takes that of its parameter type; a global
// variable carries code and length in its own record.
std::uint32_t ofVariable(std::uint16_t t, std::uint64_t id, DataType* d) {
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  if (kind == OK_PARA) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &r)) return e;
    return ofParaType(t, rec::para::paraTypeId.get(r), d);
  }
  if (kind == OK_GLOBAL_VAR) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return e;
    d->code = rec::global_var::dataType.get(r);
    d->length = rec::global_var::typeDetail.get(r);
    return 0;
  }
  return kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
}

std::uint32_t fit(const DataType& a, const DataType& b, std::int32_t option) {
  if (a.code != b.code) return SRV_TYPES_DIFFER;
  if (a.code == kStruct && a.structType != b.structType) return SRV_TYPES_DIFFER;
  // With option 1 the first STRING may be shorter: 20 against 32 fits, 32 against 20 differs. With
  // other options the lengths must be equal. Lengths of other codes are not compared.
  if (a.code == kString && (option == 1 ? a.length > b.length : a.length != b.length)) return SRV_TYPES_DIFFER;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_DataTypesCompare(uint16_t t, uint64_t first, uint64_t second, int32_t option) {
  MORRIN_INJECT("srv_DataTypesCompare", F_TYPES_COMPARE);
  DataType a, b;
  if (std::uint32_t e = ofType(t, first, &a)) return answer(e, F_TYPES_COMPARE);
  if (std::uint32_t e = ofType(t, second, &b)) return answer(e, F_TYPES_COMPARE);
  return answer(fit(a, b, option), F_TYPES_COMPARE);
}

uint64_t srv_VarDataTypesCompare(uint16_t t, uint64_t first, uint64_t second, int32_t option) {
  MORRIN_INJECT("srv_VarDataTypesCompare", F_VARS_COMPARE);
  DataType a, b;
  if (std::uint32_t e = ofVariable(t, first, &a)) return answer(e, F_VARS_COMPARE);
  if (std::uint32_t e = ofVariable(t, second, &b)) return answer(e, F_VARS_COMPARE);
  return answer(fit(a, b, option), F_VARS_COMPARE);
}

}  // extern "C"

}  // namespace talvex::morrin
