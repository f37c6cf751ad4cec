// The Q2 block-type update: the update engine run over a Q2 type-interface
// list in two passes (inputs, then outputs; Q2 types have no in/outs), values
// in the Q2 notation.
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
#include "typ_update.h"
#include "typ_update_engine.h"

namespace talvex::typ::q2_update {

namespace {

constexpr std::int32_t kQ2Update = 0xa00c9;

class Q2Update : public UpdateEngine<Q2Update, Q2TypeInterfaceEntry> {
 public:
  using UpdateEngine::UpdateEngine;

  static constexpr UpdatePass kPasses[2] = {{TEK_INPUT, 1}, {TEK_OUTPUT, 2}};
  static constexpr std::uint32_t kHeaderRefusals[2] = {RES_MULTI_PIN_PARA_FIXED, 0x10227};
  static constexpr std::uint32_t kStructRefusal = SRV_STRUCT_EMPTY;
  static constexpr std::int32_t kUdaDirection = 1;
  static constexpr std::int32_t kDeleteMode = 1;
  static constexpr std::int32_t kNotation = SRV_NOTATION_Q2;
  static constexpr bool kPvTexts = false;
  static constexpr bool kFailSafeCompared = false;
  static constexpr bool kRereadOnReuse = false;

  static bool isParameter(std::int32_t kind) { return kind == TEK_INPUT || kind == TEK_OUTPUT; }
  static std::uint64_t membersCompare(std::uint16_t t, std::uint64_t owner, Q2TypeInterfaceEntry** cursor) {
    return q2ParaTypesCompare(t, 1, owner, cursor);
  }
  static std::uint64_t membersTransfer(std::uint16_t t, std::uint64_t owner, Q2TypeInterfaceEntry** cursor) {
    return q2ParaAttributesTransfer(t, owner, cursor);
  }
  static std::uint64_t dataTypeCreate(std::uint16_t t, std::uint64_t cpu, std::int32_t flag,
                                      Q2TypeInterfaceEntry** cursor, std::uint64_t* owner) {
    return srv_Q2DataTypeCreate(t, cpu, flag, cursor, owner);
  }
  // The resource kind is the type class: 1 function block, 2 function.
  static bool typeClassOf(std::int32_t resKind, std::int32_t* cls) {
    if (resKind != 1 && resKind != 2) return false;
    *cls = resKind;
    return true;
  }
  static void headerExtras(const Q2TypeInterfaceEntry* e, BlockTypeSetRecord& set, TypeAddressRecord&) {
    set.dataType = static_cast<std::uint8_t>(e->dataType);
  }
  static bool trailingCounts(std::uint8_t) { return true; }

  // In/outs are not supported by Q2 types; a version entry is refused.
  std::uint64_t entryRefusal(const Q2TypeInterfaceEntry* e) {
    if (e->kind == TEK_INOUT || e->kind == 11) return c_.fail(RES_NOT_SUPPORTED, 6);
    if (e->kind < 1 || e->kind > 11 || e->kind == TEK_OTHER || e->kind == TEK_SAME_PARA || e->kind == TEK_VERSION)
      return c_.fail(RES_INVALID_VALUE, 6);
    return 0;
  }
  std::uint64_t typeName(const Q2TypeInterfaceEntry* e, char (&name)[25]) {
    fixedCopy(name, sizeof name, e->name, 24);
    return 0;
  }
  std::uint64_t typeRead() { return 0; }
  std::uint64_t typePlaced() { return 0; }
  std::uint64_t typeUpdated() { return 0; }
  // Only the type record takes the stamp.
  std::uint64_t stampMapped(Q2TypeInterfaceEntry*) { return 0; }
  std::uint64_t outputsBegin() { return 0; }
  std::uint64_t describe(const Q2TypeInterfaceEntry* e, std::int32_t cls, ParaTypeSetRecord& set,
                         TypeAddressRecord& address, ParameterShape& shape);
  // Reused only with the same data type.
  bool reuseCheck(const void*, std::int32_t, std::uint16_t stored, std::int32_t dataType, std::int16_t) {
    return stored == dataType;
  }
  std::uint64_t countsBegin() { return 0; }
  void countsWritten(void*) {}
  bool extraReasons() const { return false; }
};

// The Q2 parts of a parameter: a long STRING's length, the flags and whether
// the value is taken by class and data type.
std::uint64_t Q2Update::describe(const Q2TypeInterfaceEntry* e, std::int32_t cls, ParaTypeSetRecord& set,
                                 TypeAddressRecord&, ParameterShape& shape) {
  const auto& p = e->u.para;
  const std::int32_t dataType = e->dataType;
  set.dataType = dataType;
  set.subType = dataType == SRV_DT_STRING_254 ? SRV_STRING_MAX : 0;
  bool takeValue = true;
  if (cls == 1) {
    set.flag170 = p.flag170;
    set.flag171 = p.flag171;
    if (dataType == SRV_DT_STRUCT) takeValue = false;
    if (dataType == 80) {
      set.flag171 = 0;
      takeValue = false;
    }
  } else {
    set.flag170 = 1;
    set.flag171 = 1;
    if (dataType == SRV_DT_STRUCT) {
      set.flag170 = 0;
      takeValue = false;
    }
  }
  shape.dataType = dataType;
  shape.value = takeValue ? p.value : nullptr;
  shape.valueWidth = 256;
  return 0;
}

}  // namespace

extern "C" TALVEX_API TvResult typ_Q2BlockTypeUpdate(TvObjectId cpu, OutFamily family, Q2TypeInterfaceEntry* list,
                                                     TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kQ2Update, t, TM_WRITE, Via::Server);
  return updateExport<Q2Update>(c, cpu, family, list, type, messages);
}

}  // namespace talvex::typ::q2_update
