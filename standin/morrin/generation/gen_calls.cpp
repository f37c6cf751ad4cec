// What the generator's readers of block calls ask of the server: selections
// over blocks, parameters and parameter types, and the check of a STRUCT data
// type.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/para_names.h"
#include "morrin/core/value_types.h"
#include "morrin/core/values.h"
#include "morrin/generation/gen_calls.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/core/para_roots.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

// The ids count up from the first, so F_EXT_RESRCS is 0xE7604. Add new ones at the end to keep the
// others unchanged.
enum : std::int32_t { F_STRUCT_CHECK = 0xE7600, F_FIRST_SINK, F_DELTA_MODE, F_FUNCTION_PARAS, F_EXT_RESRCS };

namespace pt = rec::para_type;

// The parameter type of a parameter (or the parameter type itself), or null.
const void* typeRecord(std::uint16_t t, std::uint64_t id) {
  // A parameter leads to its type through paraTypeId. Another id is read as a parameter type
  // itself, so callers that accept only types have to test the kind first.
  if (kindOf(id) == OK_PARA) {
    const void* p = recordOf(t, id, OK_PARA, rec::para::kSize);
    return p ? recordOf(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize) : nullptr;
  }
  return recordOf(t, id, OK_PARA_TYPE, pt::kSize);
}

// These two need a record that was found; the callers rule out null before they ask for a name.
bool named(const void* type, const char* name) { return pt::name.equals(type, name); }
bool isEnOrEno(const void* type) { return named(type, "EN") || named(type, "ENO"); }

// A parameter type of a direction, EN and ENO aside; equipment-module
// parameter types only when em is set.
bool varTypeOf(std::uint16_t t, std::uint64_t id, std::uint8_t direction, bool em) {
  // The kind is tested here because typeRecord would also resolve a parameter to its type.
  if (kindOf(id) != OK_PARA_TYPE) return false;
  const void* r = typeRecord(t, id);
  if (!r || pt::direction.get(r) != direction || isEnOrEno(r)) return false;
  // With em set, types of kind 2 are accepted in addition to the others, not instead of them.
  // Without it they are refused.
  return em || pt::typeKind.get(r) != 2;
}

// Whether a connection feeds the parameter.
bool fed(std::uint16_t t, std::uint64_t para) {
  std::uint64_t connection = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection));
  // A failed look-up returns false like a parameter that is not fed, and callers that ask for !fed
  // would then accept it. Noting the failure is what keeps the two cases apart.
  if (e && !isNone(e)) noteFailure(e);
  return e == 0;
}

// Whether the parameter feeds at least one connection.
bool feeds(std::uint16_t t, std::uint64_t para) {
  // This asks whether there is a connection at all, without listing them. As in fed, a failure
  // other than "none" is noted.
  std::uint32_t e = eid(tms_PcLinkChildCheck(t, LK_CONNECTION, para));
  if (e && !isNone(e)) noteFailure(e);
  return e == 0;
}

// A parameter of a block of a direction (0: none).
std::uint8_t blockParaDirection(std::uint16_t t, std::uint64_t id, const void** type) {
  *type = nullptr;
  // The parent must be the block itself. An element of a structure has a parameter as its parent
  // and so gives 0.
  if (kindOf(id) != OK_PARA || kindOf(parentOf(t, LK_CONTENT, id)) != OK_BLOCK) return 0;
  *type = typeRecord(t, id);
  // A result other than 0 means that *type was found, so callers may use it in those cases without
  // a null test.
  return *type ? pt::direction.get(*type) : 0;
}


// The kind of the owner of a parameter over LK_CONTENT (OK_NONE: none).
std::uint16_t ownerKind(std::uint16_t t, std::uint64_t para) { return kindOf(parentOf(t, LK_CONTENT, para)); }

// Whether a block's type is a function block (its type kind byte is 1).
bool ofFunctionBlockType(std::uint16_t t, std::uint64_t para) {
  // Takes the parameter and climbs from it to its block, then to the type of that block. A step
  // that finds nothing ends in false.
  std::uint64_t block = parentOf(t, LK_CONTENT, para);
  const void* b = kindOf(block) == OK_BLOCK ? recordOf(t, block, OK_BLOCK, rec::block::kSize) : nullptr;
  const void* bt = b ? recordOf(t, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize) : nullptr;
  return bt && rec::block_type::typeKind.get(bt) == 1;
}

// An output (and, with inOuts, an in/out) of a block of a function-block
// type, EN and ENO aside.
bool fbOutput(std::uint16_t t, std::uint64_t id, bool inOuts) {
  if (kindOf(id) != OK_PARA || !ofFunctionBlockType(t, id)) return false;
  const void* type = typeRecord(t, id);
  if (!type || isEnOrEno(type)) return false;
  // Directions as the selections below use them: 1 input, 2 output, 3 in/out, 4 static.
  const std::uint8_t d = pt::direction.get(type);
  return d == 2 || (inOuts && d == 3);
}

// Copies the server's resource record into the generator's 864-byte form
// (forms 0, 1 and 2; the form-0 access kind given).
void interfaceResource(const std::uint8_t* r, std::uint8_t* out, std::int32_t access) {
  // Clearing first gives a defined 0 to the gaps between the copied fields and to the fields of
  // the other forms. A form other than 0, 1 and 2 keeps just the first 4 bytes and the 8 at offset
  // 264.
  std::memset(out, 0, 864);
  std::memcpy(out, r, 4);
  std::memcpy(out + 264, r + 264, 8);
  std::int32_t form = 0;
  // The form is copied out with memcpy because the record is a plain byte buffer without a
  // promised alignment.
  std::memcpy(&form, r + 264, 4);
  if (form == 0) {
    std::memcpy(out + 272, r + 272, 256);
    // From here the two layouts drift apart. Bytes 544, 552 and 812 of the server's record land 12
    // lower, at 532, 540 and 800; bytes 824 and 828 land 20 lower, at 804 and 808. The source must
    // be readable up to byte 876.
    std::memcpy(out + 532, r + 544, 8);
    std::memcpy(out + 540, r + 552, 256);
    std::memcpy(out + 800, r + 812, 4);
    std::memcpy(out + 804, r + 824, 4);
    std::memcpy(out + 808, r + 828, 48);
    // The access kind is not taken from the server's record: both callers pass the direction of
    // the parameter.
    std::memcpy(out + 856, &access, 4);
    std::memcpy(out + 860, r + 820, 2);
  } else if (form == 1) {
    // In form 1 the small fields at 280 to 287 are spread over the target, so the offsets follow
    // no common shift and have to be kept pair by pair.
    std::memcpy(out + 272, r + 280, 2);
    std::memcpy(out + 274, r + 287, 24);
    std::memcpy(out + 532, r + 268, 4);
    out[536] = r[282];
    std::memcpy(out + 538, r + 284, 2);
    out[540] = r[286];
  } else if (form == 2) {
    std::memcpy(out + 272, r + 272, 4);
  }
}

// The value text of a parameter in a notation into out (256 bytes); a value
// without a text in that notation stays empty.
std::uint32_t valueIn(std::uint16_t t, std::uint64_t para, std::int32_t notation, std::uint8_t* out) {
  // One byte longer than the 256 that are copied out, and zeroed, so the bytes behind the text
  // start out as zeros.
  char text[257] = {};
  if (std::uint32_t e = eid(srv_ParaValueGet(t, para, text))) return e;
  // The conversion works in place: text goes in as the IEC form and comes back in the notation
  // asked for.
  std::uint32_t e = eid(srv_ValueFromIecConvert(t, para, notation, text));
  // Here out is left untouched, so it is empty only because the caller has cleared its record
  // beforehand.
  if (e == SRV_VALUE_SYNTAX) return 0;
  if (e) return e;
  std::memcpy(out, text, 256);
  return 0;
}
}  // namespace

extern "C" {

int32_t srv_SelectProcSeqElemBlocks(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_PROC_SEQ_ELEM) return false;
    // Sequence elements can also hang under a body, as with an SFC chart; those are refused here.
    return kindOf(parentOf(t, LK_PROC_SEQ_ELEM, id)) == OK_BLOCK;
  });
}

int32_t srv_SelectStaticVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    // Parameters are refused before the look-up, since typeRecord would accept them too.
    const void* r = kindOf(id) == OK_PARA_TYPE ? typeRecord(t, id) : nullptr;
    // EN, ENO and types of kind 2 are not left out here, unlike in
    // srv_SelectStaticVarTypesFilterEnable.
    return r && pt::direction.get(r) == 4;
  });
}

int32_t srv_FilterVarTypesENAndENO(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    const void* r = kindOf(id) == OK_PARA_TYPE ? typeRecord(t, id) : nullptr;
    // Keeps the types that are neither EN nor ENO, whatever their direction.
    return r && !isEnOrEno(r);
  });
}

int32_t srv_SelectInVarTypesFilterEnable(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 1, false); });
}
int32_t srv_SelectOutVarTypesFilterEnable(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 2, false); });
}
int32_t srv_SelectInOutVarTypesFilterEnable(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 3, false); });
}
int32_t srv_SelectStaticVarTypesFilterEnable(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 4, false); });
}
int32_t srv_SelectEmInVarTypes(uint16_t t, uint64_t id) {
  // The Em selections also take the ordinary types, since em only lifts the refusal of kind 2.
  return guardedFilter([&] { return varTypeOf(t, id, 1, true); });
}
int32_t srv_SelectEmOutVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 2, true); });
}
int32_t srv_SelectEmInOutVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 3, true); });
}
int32_t srv_SelectEmStaticVarTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return varTypeOf(t, id, 4, true); });
}

int32_t srv_Y5SelectConnectedOutVarsAndNotConnectedInOutVars(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    const void* type = nullptr;
    switch (blockParaDirection(t, id, &type)) {
      // Outputs are judged by the connections they feed, in/outs by the one that feeds them. An
      // in/out that feeds others but is not fed itself is therefore selected.
      case 2: return feeds(t, id);
      case 3: return !fed(t, id);
      default: return false;
    }
  });
}

int32_t srv_Y5SelectFunctionOutVarsAndNotConnectedInOutVars(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    const void* type = nullptr;
    switch (blockParaDirection(t, id, &type)) {
      // Unlike the selection above, an output counts here whether it is connected or not; only ENO
      // and RET_VAL are left out.
      case 2: return !named(type, "ENO") && !named(type, "RET_VAL");
      case 3: return !fed(t, id);
      default: return false;
    }
  });
}

int32_t srv_Y5FilterOutVarsWhereBlockTypeIsFB(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return fbOutput(t, id, false); });
}
int32_t srv_Y5FilterOutVarsWhereBlockTypeIsFBV6_0(uint16_t t, uint64_t id) {
  // Differs from the selection above only in taking in/outs as well.
  return guardedFilter([&] { return fbOutput(t, id, true); });
}

int32_t srv_SelectBlockVarENAndENO(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_PARA || ownerKind(t, id) != OK_BLOCK) return false;
    const void* type = typeRecord(t, id);
    return type && isEnOrEno(type);
  });
}
int32_t srv_SelectFunctionBlockVarENAndENO(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_PARA) return false;
    const std::uint16_t owner = ownerKind(t, id);
    // Parameters that belong to an SFC body count here in addition to those of blocks.
    if (owner != OK_BLOCK && owner != OK_SFC_BODY) return false;
    const void* type = typeRecord(t, id);
    return type && isEnOrEno(type);
  });
}

int32_t srv_FilterRetVal(uint16_t t, uint64_t id) {
  return guardedFilter([&] {
    if (kindOf(id) != OK_PARA) return false;
    const void* type = typeRecord(t, id);
    // Only the type name decides; the owner and the direction play no part. An id that is not a
    // parameter is refused, not let through.
    return type && !named(type, "RET_VAL");
  });
}

uint64_t srv_FirstConnectingSinkOfOutVarFind(uint16_t t, uint64_t para, uint64_t* sink,
                                             int32_t (*filter)(uint16_t, uint64_t)) {
  MORRIN_INJECT("srv_FirstConnectingSinkOfOutVarFind", F_FIRST_SINK);
  if (!sink || !filter) return answer(TMS_BAD_ARGUMENT, F_FIRST_SINK);
  *sink = 0;
  if (kindOf(para) != OK_PARA) return answer(RES_NOT_PARA, F_FIRST_SINK);
  std::vector<std::uint64_t> connections;
  if (std::uint32_t e = childrenGet(t, LK_CONNECTION, para, &connections)) return answer(e, F_FIRST_SINK);
  // "First" means the first in the order in which childrenGet lists the connections.
  for (std::uint64_t c : connections) {
    std::uint64_t other = 0;
    std::uint8_t type = 0;
    if (std::uint32_t e = connectionSinkGet(t, c, &other, &type)) return answer(e, F_FIRST_SINK);
    // A connection without a sink cannot be offered to the filter, so the next one is tried.
    if (!other) continue;
    const std::int32_t f = filter(t, other);
    // The filter answers above 0 for yes, 0 for no and below 0 for a failure, whose error id is
    // the negated value: -5 is answered as error 5.
    if (f < 0) return answer(static_cast<std::uint32_t>(-f), F_FIRST_SINK);
    if (f) {
      *sink = other;
      return 0;
    }
  }
  // No accepted sink is still a success; the caller recognises it by *sink being 0.
  return 0;
}

uint64_t srv_Y5DeltaModeSupported(uint16_t t, uint64_t object, int32_t reserved, uint16_t dbNumber,
                                  int32_t* answerOut) {
  MORRIN_INJECT("srv_Y5DeltaModeSupported", F_DELTA_MODE);
  if (!answerOut || reserved != 0) return answer(TMS_BAD_ARGUMENT, F_DELTA_MODE);
  *answerOut = 0;
  std::uint64_t program = 0;
  std::uint32_t e = eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program));
  if (e) return answer(isNone(e) ? SRV_NOT_FOUND : e, F_DELTA_MODE);
  char key[SRV_Y5_NUMBER_KEY_SIZE];
  // The DB is found by the text form of its number, as a key under the program.
  srv_Y5NumberKeyText(dbNumber, key);
  std::uint64_t db = 0;
  e = eid(tms_KeyFind(t, program, KK_Y5_DB, key, nullptr, &db));
  if (e && !isNone(e)) return answer(e, F_DELTA_MODE);
  const void* d = e ? nullptr : recordOf(t, db, OK_Y5_DB, rec::y5_db::kSize);
  // A DB of another kind is answered like a missing one. Success therefore comes together with 1
  // in *answerOut, and a refusal shows as the error, not as a 0 with success.
  if (!d || rec::y5_db::dbKind.get(d) != 0) return answer(SRV_NOT_FOUND, F_DELTA_MODE);
  *answerOut = 1;
  return 0;
}

uint64_t srv_Y5FunctionParasGet(uint16_t t, uint64_t block, uint64_t para, void* record, int32_t flag) {
  MORRIN_INJECT("srv_Y5FunctionParasGet", F_FUNCTION_PARAS);
  if (!record || (flag != 0 && flag != 1)) return answer(TMS_BAD_ARGUMENT, F_FUNCTION_PARAS);
  auto* r = static_cast<std::uint8_t*>(record);
  // Cleared before the checks on the parameter, so fields that are not reached read as 0. After an
  // error the record may be partly filled.
  std::memset(r, 0, SRV_Y5_FUNCTION_PARA_SIZE);
  // The parameter must hang directly under the block; an element of a structure is refused.
  if (kindOf(para) != OK_PARA || parentOf(t, LK_CONTENT, para) != block) return answer(RES_NOT_PARA, F_FUNCTION_PARAS);
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return answer(e, F_FUNCTION_PARAS);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return answer(e, F_FUNCTION_PARAS);
  // Widened to 32 bits because the record has 4 bytes for them; the length below takes 2.
  const std::int32_t io = pt::direction.get(type), dataType = pt::dataType.get(type);
  const std::uint16_t length = static_cast<std::uint16_t>(pt::length.get(type));
  std::memcpy(r, &para, 8);
  std::memcpy(r + 8, &io, 4);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint32_t e = eid(srv_ParaNameGet(t, para, name))) return answer(e, F_FUNCTION_PARAS);
  // At most 24 bytes are copied: a name of 30 characters keeps its first 24. The next field starts
  // at 40, so the cleared bytes after the name end it.
  std::memcpy(r + 12, name, strnlen(name, 24));
  std::memcpy(r + 40, &dataType, 4);
  std::memcpy(r + 44, &length, 2);
  std::int32_t inverted = 0;
  std::uint32_t e = eid(srv_AttrGet(t, para, "inverted", &inverted));
  // A parameter without this attribute is an ordinary case and does not end the call.
  if (e && e != SRV_ATTR_ABSENT) return answer(e, F_FUNCTION_PARAS);
  std::memcpy(r + 48, &inverted, 4);
  // The resource: the connection source's, else its own.
  std::uint64_t connection = 0, source = 0;
  e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection));
  if (e && !isNone(e)) return answer(e, F_FUNCTION_PARAS);
  const bool connected = e == 0;
  std::int32_t textual = 0;
  if (connected) {
    std::uint8_t type8 = 0;
    // A feeding object of another kind has no source read here. The parameter still counts as
    // connected, but its own resource is used.
    if (kindOf(connection) == OK_CONNECTION)
      if (std::uint32_t x = connectionSourceGet(t, connection, &source, &type8)) return answer(x, F_FUNCTION_PARAS);
    // The top bit is masked off before the comparison, so a type of 0x85 compares as 0x05. A
    // textual reference drops the source, and the parameter's own resource is taken instead.
    textual = (type8 & 0x7F) == SRV_CONN_TEXTUAL_REF;
    if (textual) source = 0;
  }
  std::uint8_t res[SRV_Y5_RESOURCE_SIZE];
  // Starting with "no resource" makes the second attempt below run in both cases: when there is no
  // source, and when the source has no resource.
  std::uint32_t found = SRV_NO_Y5_RESOURCE;
  if (source) found = eid(srv_Y5ResourceGet(t, source, res, 1));
  if (found == SRV_NO_Y5_RESOURCE) found = eid(srv_Y5ResourceGet(t, para, res, 1));
  if (found && found != SRV_NO_Y5_RESOURCE) return answer(found, F_FUNCTION_PARAS);
  if (!found) {
    const std::int32_t one = 1;
    std::memcpy(r + 52, &one, 4);
    std::memcpy(r + 56, &one, 4);
    // The 864 bytes from offset 60 end at 924, exactly where the textual flag follows.
    interfaceResource(res, r + 60, io);
  }
  std::memcpy(r + 924, &textual, 4);
  // With a connection the value texts are delivered only when flag is 1. The first text fills 928
  // to 1183; the byte at 1184 stays zero as its end before the second one starts at 1185.
  if (!connected || flag == 1) {
    if (std::uint32_t x = valueIn(t, para, SRV_NOTATION_GEN, r + 928)) return answer(x, F_FUNCTION_PARAS);
    if (std::uint32_t x = valueIn(t, para, SRV_NOTATION_Y5, r + 1185)) return answer(x, F_FUNCTION_PARAS);
  }
  return 0;
}

uint64_t srv_Y5ExtResrcsGet(uint16_t t, uint64_t object, uint64_t element, void* record, int32_t flag) {
  MORRIN_INJECT("srv_Y5ExtResrcsGet", F_EXT_RESRCS);
  if (!record || (flag != 0 && flag != 1)) return answer(TMS_BAD_ARGUMENT, F_EXT_RESRCS);
  auto* r = static_cast<std::uint8_t*>(record);
  std::memset(r, 0, SRV_Y5_EXT_RESRC_SIZE);
  if (kindOf(element) != OK_PARA) return answer(RES_NOT_PARA, F_EXT_RESRCS);
  // The element is a parameter of the object or an element of one of them.
  std::uint64_t root = 0, owner = 0;
  if (std::uint32_t e = eid(srv_RootParaIdOfStructElemGet(t, element, &root, &owner))) return answer(e, F_EXT_RESRCS);
  // The owner of the root is compared, not the direct parent, so an element nested in a structure
  // of the object is accepted too.
  if (owner != object) return answer(RES_NOT_PARA, F_EXT_RESRCS);
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_PARA, rec::para::kSize, &p)) return answer(e, F_EXT_RESRCS);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return answer(e, F_EXT_RESRCS);
  const std::int32_t io = pt::direction.get(type), dataType = pt::dataType.get(type);
  const std::uint16_t length = static_cast<std::uint16_t>(pt::length.get(type));
  std::memcpy(r, &element, 8);
  std::memcpy(r + 8, &io, 4);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint32_t e = eid(srv_ParaNameGet(t, element, name))) return answer(e, F_EXT_RESRCS);
  std::memcpy(r + 12, name, strnlen(name, 24));
  std::memcpy(r + 40, &dataType, 4);
  std::memcpy(r + 44, &length, 2);
  // Where its value comes from: the resource of its connection's source (a
  // parameter or global variable), else its own.
  std::uint64_t source = 0;
  std::uint32_t e = eid(srv_ConnectingSourceGet(t, element, &source, nullptr));
  // Without a connection the source stays 0 and the element's own resource is looked up below.
  if (e && e != SRV_NO_CONNECTION) return answer(e, F_EXT_RESRCS);
  std::uint8_t res[SRV_Y5_RESOURCE_SIZE];
  std::uint32_t found = SRV_NO_Y5_RESOURCE;
  if (source) found = eid(srv_Y5ResourceGet(t, source, res, 1));
  if (found == SRV_NO_Y5_RESOURCE) found = eid(srv_Y5ResourceGet(t, element, res, 1));
  if (found && found != SRV_NO_Y5_RESOURCE) return answer(found, F_EXT_RESRCS);
  if (!found) {
    const std::int32_t one = 1;
    // Only the word at 56 is set here; the one at 52 stays 0, unlike in srv_Y5FunctionParasGet.
    std::memcpy(r + 56, &one, 4);
    interfaceResource(res, r + 60, io);
    if (flag == 0) std::memset(r + 60 + 4, 0, 256);
  }
  return 0;
}

uint64_t srv_StructParaCheck(uint16_t t, uint64_t structType) {
  MORRIN_INJECT("srv_StructParaCheck", F_STRUCT_CHECK);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(structType, &kind)) return answer(e, F_STRUCT_CHECK);
  if (kind == OK_NONE) return answer(RES_NOT_FOUND, F_STRUCT_CHECK);
  if (kind != OK_STRUCT_TYPE) return answer(RES_WRONG_KIND, F_STRUCT_CHECK);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, structType, &members)) return answer(e, F_STRUCT_CHECK);
  // One member that is not a parameter type makes the whole structure inconsistent. A structure
  // without members passes, and only direct members are looked at, not those of nested structures.
  for (std::uint64_t m : members)
    if (kindOf(m) != OK_PARA_TYPE) return answer(RES_DB_INCONSISTENT, F_STRUCT_CHECK);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
