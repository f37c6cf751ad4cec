// The IEC view on the server: the IecObjectType of an object and the selection
// filters of the IEC iterators.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/filters.h"
#include "morrin/iec/iec.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/scope_model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/family.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Classifies objects of the server's model in IEC terms and decides which of them the iterators
// pick. Small helpers read one property from a record and fall back to 0 or false when the object
// is not of the fitting kind, so the filters can be handed mixed ids. srv_IecObjectTypeGet goes
// through iecKindOf instead, which keeps errors apart and reports them. Both ways rest on the same
// small codes: directions 1 to 4, block classes 1 to 3 and type kinds 1 and 2.
enum : std::int32_t { F_IEC_TYPE = 0xE4A00 };

namespace bt = rec::block_type;
namespace pt = rec::para_type;

// The direction of a parameter type (1 input, 2 output, 3 in/out, 4 static),
// 0 when it is none.
std::uint8_t typeDirection(std::uint16_t t, std::uint64_t paraType) {
  const void* r = recordOf(t, paraType, OK_PARA_TYPE, pt::kSize);
  return r ? pt::direction.get(r) : 0;
}

// The direction of a parameter's type, 0 when it is no parameter.
std::uint8_t paraDirection(std::uint16_t t, std::uint64_t para) {
  // A parameter record holds no direction itself, so the lookup takes two steps, from the
  // parameter to its type and from there to the direction.
  const void* r = recordOf(t, para, OK_PARA, rec::para::kSize);
  return r ? typeDirection(t, rec::para::paraTypeId.get(r)) : 0;
}

// The class of a real block (BlockRecord +444), 0 when it is none or virtual.
std::uint8_t realBlockClass(std::uint16_t t, std::uint64_t id) {
  const void* r = recordOf(t, id, OK_BLOCK, rec::block::kSize);
  // A marker other than 0 means virtual. Callers test the result against 0, so a virtual block and
  // an object that is no block are turned down alike.
  if (!r || rec::block::marker.get(r) != 0) return 0;
  return rec::block::instanceClass.get(r);
}

// Classes 2 and 3 both count as functions; class 1 is a function block instance, as iecKindOf
// shows.
bool isFunctionClass(std::uint8_t c) { return c == 2 || c == 3; }

// Whether a nested Jix chart (its body) is real: its chart's virtual flag is 0.
bool realJixBody(std::uint16_t t, std::uint64_t id) {
  if (kindOf(id) != OK_JIX_BODY) return false;
  // The virtual flag sits in the chart's record and not in the body's, so the chart is looked up
  // first.
  const void* c = recordOf(t, chartOf(t, id), OK_CHART, rec::chart::kSize);
  return c && rec::chart::virtualFlag.get(c) == 0;
}

// What a run-sequence element runs, 0 when it is none.
std::uint64_t runsOf(std::uint16_t t, std::uint64_t element) {
  if (kindOf(element) != OK_PROC_SEQ_ELEM) return 0;
  // The block or body that runs is the parent on this link and the element is its child, hence the
  // step upwards.
  return parentOf(t, LK_PROC_SEQ_ELEM, element);
}

// The class of the block an element runs, 0 when it runs no block.
std::uint8_t elementBlockClass(std::uint16_t t, std::uint64_t element) {
  // Unlike realBlockClass this does not look at the virtual marker, so an element that runs a
  // virtual block still reports that block's class.
  std::uint64_t runs = runsOf(t, element);
  const void* r = runs ? recordOf(t, runs, OK_BLOCK, rec::block::kSize) : nullptr;
  return r ? rec::block::instanceClass.get(r) : 0;
}

// This tests typeClass, a different field from the typeKind that blockTypeKind returns; both use
// the value 1, with different meanings.
bool isSfcType(std::uint16_t t, std::uint64_t type) {
  const void* r = recordOf(t, type, OK_BLOCK_TYPE, bt::kSize);
  return r && bt::typeClass.get(r) == 1;
}

std::uint8_t blockTypeKind(std::uint16_t t, std::uint64_t id) {
  const void* r = recordOf(t, id, OK_BLOCK_TYPE, bt::kSize);
  return r ? bt::typeKind.get(r) : 0;
}

// Whether a block's type hangs under the program's "DRIVER" or "Channel" family.
bool driverBlock(std::uint16_t t, std::uint64_t block) {
  const void* b = recordOf(t, block, OK_BLOCK, rec::block::kSize);
  if (!b) return false;
  // The family is the parent of the block's type, not of the block. A type without a family gives
  // 0 here and the answer becomes false.
  std::uint64_t family = parentOf(t, LK_TYPE_MEMBER, rec::block::blockTypeId.get(b));
  const void* f = family ? recordOf(t, family, OK_FAMILY, rec::family::kSize) : nullptr;
  return f && (rec::family::name.equals(f, "DRIVER") || rec::family::name.equals(f, "Channel"));
}

// The IEC kind of a parameter by its owner and its type's direction.
std::uint32_t paraKind(std::uint16_t t, std::uint64_t para, std::int32_t* iecKind) {
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e;
  const void* type = nullptr;
  // The parameter itself was just read, so a type reference that leads nowhere or to another kind
  // of object means contradictory data. It is reported as such, and not as a wrong id from the
  // caller; other errors pass unchanged.
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return e == RES_NOT_FOUND || e == RES_WRONG_KIND ? RES_DB_INCONSISTENT : e;
  std::uint8_t dir = pt::direction.get(type);
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, para, &owner)) return e;
  std::uint16_t ownerKind = OK_NONE;
  if (std::uint32_t e = kindGet(owner, &ownerKind)) return e;
  // A parameter under another parameter is an element of a structured variable. This is settled
  // before the direction is checked, so an element's own direction plays no part.
  if (ownerKind == OK_PARA) {
    *iecKind = IOT_VAR_ELEMENT;
    return 0;
  }
  // Input, output, in/out and static variables of each kind of owner.
  static const std::int32_t kBlock[] = {IOT_IN_VAR, IOT_OUT_VAR, IOT_IN_OUT_VAR, IOT_STATIC_VAR};
  // The order in these tables must follow the direction codes 1 to 4. Charts share IOT_STATIC_VAR
  // with blocks, whereas an SFC has a static kind of its own.
  static const std::int32_t kChart[] = {IOT_CHART_IN_VAR, IOT_CHART_OUT_VAR, IOT_CHART_IN_OUT_VAR, IOT_STATIC_VAR};
  static const std::int32_t kSfc[] = {IOT_SFC_IN_VAR, IOT_SFC_OUT_VAR, IOT_SFC_IN_OUT_VAR, IOT_SFC_STATIC_VAR};
  const std::int32_t* table = ownerKind == OK_BLOCK      ? kBlock
                              : ownerKind == OK_JIX_BODY ? kChart
                              : ownerKind == OK_SFC_BODY ? kSfc
                                                         : nullptr;
  // Direction 0 has to be stopped here, as dir - 1 would index before the table. Direction 2 on a
  // parameter of a Jix body picks kChart[1], which is IOT_CHART_OUT_VAR.
  if (!table || dir < 1 || dir > 4) return RES_WRONG_KIND;
  *iecKind = table[dir - 1];
  return 0;
}

// Follows the pattern of paraKind, but finds the owner over LK_TYPE_MEMBER. A member of a
// structure type is an element whatever its direction; under other owners the direction alone
// decides.
std::uint32_t paraTypeKind(std::uint16_t t, std::uint64_t paraType, std::int32_t* iecKind) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return e;
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &owner)) return e;
  std::uint16_t ownerKind = OK_NONE;
  if (std::uint32_t e = kindGet(owner, &ownerKind)) return e;
  if (ownerKind == OK_STRUCT_TYPE) {
    *iecKind = IOT_VAR_TYPE_ELEMENT;
    return 0;
  }
  static const std::int32_t kTypes[] = {IOT_IN_VAR_TYPE, IOT_OUT_VAR_TYPE, IOT_IN_OUT_VAR_TYPE, IOT_STATIC_VAR_TYPE};
  std::uint8_t dir = pt::direction.get(r);
  if (dir < 1 || dir > 4) return RES_WRONG_KIND;
  *iecKind = kTypes[dir - 1];
  return 0;
}

// Some kinds are answered from the object kind alone, others need a field of the record. *iecKind
// is set just before a successful return, and a kind with no IEC counterpart ends in
// RES_WRONG_KIND.
std::uint32_t iecKindOf(std::uint16_t t, std::uint64_t id, std::int32_t* iecKind) {
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  const void* r = nullptr;
  switch (kind) {
    case OK_NONE: return RES_NOT_FOUND;
    case OK_CPU: *iecKind = IOT_RESOURCE; return 0;
    case OK_GLOBAL_VAR: *iecKind = IOT_GLOBAL_VAR; return 0;
    case OK_PROC_GROUP: *iecKind = IOT_PROC_GROUP; return 0;
    case OK_JIX_BODY: *iecKind = IOT_JIX_CHART; return 0;
    case OK_SFC_BODY: *iecKind = IOT_SFC; return 0;
    case OK_CHART: {
      if (std::uint32_t e = readRec(t, id, OK_CHART, rec::chart::kSize, &r)) return e;
      std::uint8_t k = rec::chart::chartKind.get(r);
      // A chart gets the same answer as its body would: kind 1 matches OK_JIX_BODY and kind 2
      // matches OK_SFC_BODY.
      if (k != 1 && k != 2) return RES_WRONG_KIND;
      *iecKind = k == 1 ? IOT_JIX_CHART : IOT_SFC;
      return 0;
    }
    case OK_BLOCK_TYPE: {
      if (std::uint32_t e = readRec(t, id, OK_BLOCK_TYPE, bt::kSize, &r)) return e;
      std::uint8_t k = bt::typeKind.get(r);
      if (k != 1 && k != 2) return RES_WRONG_KIND;
      *iecKind = k == 1 ? IOT_FB_TYPE : IOT_FUNCTION_TYPE;
      return 0;
    }
    case OK_BLOCK: {
      if (std::uint32_t e = readRec(t, id, OK_BLOCK, rec::block::kSize, &r)) return e;
      std::uint8_t c = rec::block::instanceClass.get(r);
      if (c != 1 && !isFunctionClass(c)) return RES_WRONG_KIND;
      *iecKind = c == 1 ? IOT_FB_INSTANCE : IOT_FUNCTION_INSTANCE;
      return 0;
    }
    case OK_PARA: return paraKind(t, id, iecKind);
    case OK_PARA_TYPE: return paraTypeKind(t, id, iecKind);
    case OK_CONNECTION: {
      if (std::uint32_t e = readRec(t, id, OK_CONNECTION, rec::connection::kSize, &r)) return e;
      // The mask drops the top bit before the comparison, so a textual reference is recognised
      // whether or not that bit is set.
      if ((rec::connection::connType.get(r) & 0x7F) != SRV_CONN_TEXTUAL_REF) return RES_WRONG_KIND;
      *iecKind = IOT_TEXTUAL_REF;
      return 0;
    }
    default: return RES_WRONG_KIND;
  }
}

}  // namespace

// Makes the file-local helper available to other source files.
bool isDriverBlock(std::uint16_t t, std::uint64_t block) { return driverBlock(t, block); }

extern "C" {

uint64_t srv_IecObjectTypeGet(uint16_t t, uint64_t id, int32_t* iecKind) {
  MORRIN_INJECT("srv_IecObjectTypeGet", F_IEC_TYPE);
  if (!iecKind) return answer(TMS_BAD_ARGUMENT, F_IEC_TYPE);
  std::int32_t kind = 0;
  // The result goes into a local first, so the caller's value is left untouched when the object
  // cannot be classified.
  if (std::uint32_t e = iecKindOf(t, id, &kind)) return answer(e, F_IEC_TYPE);
  *iecKind = kind;
  return 0;
}

// An id of another kind gives type kind 0, which matches neither this filter nor the one for
// functions.
int32_t srv_SelectFunctionBlockTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return blockTypeKind(t, id) == 1; });
}
int32_t srv_SelectFunctionTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return blockTypeKind(t, id) == 2; });
}
int32_t srv_SelectBlockTypesFilterSfcTemplate(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return isSfcType(t, id); });
}

int32_t srv_SelectInVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return typeDirection(t, id) == 1; });
}
int32_t srv_SelectOutVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return typeDirection(t, id) == 2; });
}
int32_t srv_SelectInOutVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return typeDirection(t, id) == 3; });
}

// Takes parameters, whereas srv_SelectInVarTypes takes parameter types; both end in the same
// direction field.
int32_t srv_SelectInVars(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return paraDirection(t, id) == 1; });
}
int32_t srv_SelectInOutVars(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return paraDirection(t, id) == 3; });
}
int32_t srv_SelectProcGroups(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_PROC_GROUP; });
}
int32_t srv_SelectProcSeqElemSfcs(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    std::uint64_t runs = runsOf(t, id);
    return runs && kindOf(runs) == OK_SFC_BODY;
  });
}
// Rests on elementBlockClass, so elements running virtual blocks are taken as well.
int32_t srv_SelectProcSeqElemFunctionBlocks(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return elementBlockClass(t, id) == 1; });
}
int32_t srv_SelectProcSeqElemFunctions(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return isFunctionClass(elementBlockClass(t, id)); });
}

int32_t srv_SelectRealJixObjects(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return realBlockClass(t, id) != 0 || realJixBody(t, id); });
}
int32_t srv_SelectRealBlocks(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return realBlockClass(t, id) != 0; });
}
int32_t srv_SelectRealFunctionBlocks(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return realBlockClass(t, id) == 1; });
}
int32_t srv_SelectRealFunctions(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return isFunctionClass(realBlockClass(t, id)); });
}
int32_t srv_SelectBlocksWithSfcBody(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    // This drops virtual blocks and other objects before the type is examined; the SFC property
    // belongs to the type, not to the block.
    if (realBlockClass(t, id) == 0) return false;
    const void* b = recordOf(t, id, OK_BLOCK, rec::block::kSize);
    return b && isSfcType(t, rec::block::blockTypeId.get(b));
  });
}
int32_t srv_SelectRealJixs(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return realJixBody(t, id); });
}

int32_t srv_SelectRealDriverJixsFromCpu(uint16_t t, uint64_t id) {
  std::int32_t real = srv_SelectRealJixsFromCpu(t, id);
  // An answer other than "take" from the wider filter goes back unchanged, so this filter can only
  // narrow that selection.
  if (real != TMS_FILTER_TAKE) return real;
  return guardedFilter([&] {
    // One driver block directly in the chart's body is enough. Blocks inside nested charts are not
    // searched, as the loop covers a single level of LK_CONTENT.
    for (std::uint64_t child : childrenOf(t, LK_CONTENT, bodyOf(t, id)))
      if (kindOf(child) == OK_BLOCK && driverBlock(t, child)) return true;
    return false;
  });
}

}  // extern "C"

}  // namespace talvex::morrin
