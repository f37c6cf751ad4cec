// Checks of operand input and the commands and statuses of SFC types: a
// variable given by its parts, a typed path text resolved into a variable, a
// constant or a textual reference, the name of a new subroutine, the step or
// transition a command or status is assigned to, the technological block of
// a step or transition, formal parameters, and the interface variables of an
// SFC type that can be command or status variables. All of them only read.
#include <talvex/sfc.h>

#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/iec/iec.h>
#include <morrin/params/interface.h>
#include <morrin/core/names.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_functions.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/control/ctrl_objects.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/global_var.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/proc_group.h>
#include <records/sfc_body.h>

#include "gl_error.h"

namespace talvex::sfc::checks {
namespace {

// The record of an object of an expected kind that reaches at least to byte
// end; another kind or a shorter record: code at the location.
std::uint64_t readKind(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t end, std::uint32_t code,
                       const void** record, std::uint16_t at) {
  *record = nullptr;
  if (kindOf(id) != kind) return c.fail(code, at);
  if (std::uint64_t w = tms_ObjectRead(c.t(), id, record); failed(w)) return c.callee(w, at);
  if (!recordHolds(id, end)) return c.fail(code, at);
  return 0;
}

// The parent over a link: 0 and the parent; without one, missing (and 0).
std::uint64_t parentOver(Call& c, std::uint16_t link, std::uint64_t child, std::uint64_t* parent, std::uint32_t missing,
                         std::uint16_t at) {
  *parent = 0;
  std::uint64_t w = tms_PcLinkParentGet(c.t(), link, child, parent);
  if (errorId(w) == TMS_NO_PARENT || (!failed(w) && *parent == 0)) return c.fail(missing, at);
  return failed(w) ? c.callee(w, at) : 0;
}

// The marker the SFC logic shows for a variable's owner: 1 when its byte is 1.
std::uint32_t markerOf(std::uint8_t byte) { return byte == 1 ? 1u : 0u; }

bool nameRefusal(std::uint32_t e) {
  return isAnyOf(e, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, RES_TEXT_TOO_LONG, 0x1025Du, 0x1025Eu, 0x1025Fu, 0x10260u});
}

// What a parameter found for sub-kinds 0 and 5 gives: its data type, the
// owner's marker and, for a block's parameter, the block's type.
std::uint64_t fillParameter(Call& c, std::uint64_t para, OutSfcVarDefined* out) {
  namespace pa = rec::para;
  namespace pt = rec::para_type;
  const void* r = nullptr;
  if (std::uint64_t w = readKind(c, para, OK_PARA, pa::paraTypeId.end(), RES_DB_INCONSISTENT, &r, 7)) return w;
  const std::uint64_t type = pa::paraTypeId.get(r);
  if (std::uint64_t w = readKind(c, type, OK_PARA_TYPE, pt::length.end(), RES_DB_INCONSISTENT, &r, 8)) return w;
  out->dataType = pt::dataType.get(r);
  out->typeDetail = pt::length.get(r);
  std::uint64_t owner = 0;
  if (std::uint64_t w = parentOver(c, LK_CONTENT, para, &owner, RES_DB_INCONSISTENT, 9)) return w;
  switch (kindOf(owner)) {
    case OK_BLOCK: {
      if (std::uint64_t w = readKind(c, owner, OK_BLOCK, rec::block::marker.end(), RES_DB_INCONSISTENT, &r, 10))
        return w;
      out->marker = markerOf(rec::block::marker.get(r));
      std::uint64_t blockType = 0;
      if (std::uint64_t w = parentOver(c, LK_TYPE_MEMBER, type, &blockType, RES_DB_INCONSISTENT, 11)) return w;
      out->blockType = blockType;
      return 0;
    }
    case OK_JIX_BODY:
      if (std::uint64_t w =
              readKind(c, owner, OK_JIX_BODY, rec::jix_body::marker.end(), RES_DB_INCONSISTENT, &r, 10))
        return w;
      out->marker = markerOf(rec::jix_body::marker.get(r));
      out->blockType = 0;
      return 0;
    default: return c.fail(RES_INVALID_VALUE, 10);
  }
}

// The variable found for sub-kinds 1 to 3: data type and marker.
std::uint64_t fillNamed(Call& c, std::uint32_t subKind, std::uint64_t variable, OutSfcVarDefined* out) {
  const void* r = nullptr;
  switch (subKind) {
    case 1:
      if (std::uint64_t w = readKind(c, variable, OK_GLOBAL_VAR, rec::global_var::marker.end(), RES_DB_INCONSISTENT,
                                     &r, 12))
        return w;
      out->dataType = rec::global_var::dataType.get(r);
      out->typeDetail = rec::global_var::typeDetail.get(r);
      out->marker = markerOf(rec::global_var::marker.get(r));
      return 0;
    case 2:
      if (std::uint64_t w = readKind(c, variable, OK_PROC_GROUP, rec::proc_group::marker.end(), RES_DB_INCONSISTENT,
                                     &r, 12))
        return w;
      out->dataType = 1;
      out->marker = markerOf(rec::proc_group::marker.get(r));
      return 0;
    default:
      if (std::uint64_t w =
              readKind(c, variable, OK_SFC_BODY, rec::sfc_body::marker.end(), RES_DB_INCONSISTENT, &r, 12))
        return w;
      out->dataType = 1;
      out->marker = markerOf(rec::sfc_body::marker.get(r));
      return 0;
  }
}

bool checkedKind(std::uint16_t k) {
  return isAnyOf(k, {OK_CONDITION, OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON, OK_PRIM_EXPR,
                     OK_ACTION, OK_TRANSITION, OK_STEP});
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_VarDefined(TvObjectId element, SfcVarSpec* wanted, OutSfcVarDefined* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x703E8, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!wanted || !out) return c.fail(RES_INVALID_VALUE, 1);
  if (!checkedKind(kindOf(element))) return c.fail(RES_NOT_LOGIC_OBJECT, 2);
  const std::uint32_t sub = wanted->subKind;
  char* text = wanted->text;
  switch (sub) {
    case 0:
    case 5:
      srv_Expand(text, 0, 257);
      srv_Expand(text + 257, 0, 23);
      srv_Expand(text + 280, 0, 257);
      break;
    case 1: srv_Expand(text, 0, 52); break;
    case 2:
    case 3: srv_Expand(text, 0, 23); break;
    default: return c.fail(RES_INVALID_VALUE, 3);  // 4, a constant, and sub-kinds no variable is given by
  }
  std::uint8_t check[SRV_VAR_NAME_ANSWER_SIZE] = {};
  std::uint64_t w = srv_VarNameCheck(c.t(), element, static_cast<std::int32_t>(sub), text, check);
  const std::uint32_t e = errorId(w);
  if (nameRefusal(e)) return c.fail(e, 4);
  // A well-formed name that names nothing: whether it is defined (or can be)
  // is srv_VarDefined's answer.
  if (e != 0 && e != RES_NOT_FOUND) return c.callee(w, 4);
  // The name asked for: the checked name of a global variable (the caller's
  // when the check found none), else the whole text area.
  char name[52] = {};
  if (sub == 1) std::memcpy(name, e == 0 ? reinterpret_cast<const char*>(check) : text, 51);
  std::uint32_t checkedType = 0;
  std::uint16_t checkedDetail = 0;
  std::int32_t flag = 0;
  std::memcpy(&flag, check + 52, 4);
  std::memcpy(&checkedType, check + 108, 4);
  std::memcpy(&checkedDetail, check + 112, 2);
  std::uint64_t variable = 0;
  w = srv_VarDefined(c.t(), element, static_cast<std::int32_t>(sub), sub == 1 ? name : text, &variable);
  const std::uint32_t d = errorId(w);
  if (d == 0) {
    out->variable = variable;
    if (sub == 0 || sub == 5) {
      if (std::uint64_t x = fillParameter(c, variable, out)) return x;
    } else if (std::uint64_t x = fillNamed(c, sub, variable, out)) {
      return x;
    }
    return c.ok();
  }
  if (d == SRV_VAR_UNDEFINED) {
    if (sub != 1) return c.end(SRV_VAR_UNDEFINED, 6);
    // A global variable not made yet: the type the check gave.
    out->dataType = checkedType;
    out->typeDetail = static_cast<std::int16_t>(checkedDetail);
    if (name[0] == '"' && (flag == 0 || checkedType != 0)) return c.ok();
    w = srv_GlobalVarSymbolTableExist(c.t(), element, name);
    const std::uint32_t s = errorId(w);
    if (s == 0) return checkedType != 0 ? c.ok() : c.fail(0x1025F, 8);
    if (s == SRV_NO_SYMBOL_TABLE || s == SRV_NO_SYMBOL_TABLE_2) return c.end(SRV_VAR_UNDEFINED, 8);
    return c.callee(w, 8);
  }
  if (isAnyOf(d, {91u, 92u, 93u})) return c.end(d, 6);
  return c.callee(w, 6);
}

}  // extern "C"

namespace {

// The topology element an element of the path check stands in: steps,
// transitions, triggers, sequences and SFC types stand for themselves, logic
// elements for the step or transition that holds them, a chart for its SFC
// body.
std::uint64_t topologyOf(Call& c, std::uint64_t id, std::uint64_t* topo, std::uint16_t at) {
  const std::uint16_t k = kindOf(id);
  *topo = 0;
  if (isAnyOf(k, {OK_CONDITION, OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON, OK_PRIM_EXPR,
                  OK_ACTION})) {
    std::int32_t topoKind = 0;
    std::uint64_t w = srv_LEleTopoEleGet(c.t(), id, topo, &topoKind);
    if (errorId(w) == SRV_NO_TOPO_ELEMENT) return c.fail(RES_INVALID_VALUE, at);
    return failed(w) ? c.callee(w, at) : 0;
  }
  if (k == OK_CHART) {
    std::uint64_t w = srv_ReplicationIdGet(c.t(), id, topo);
    if (failed(w)) return c.callee(w, at);
    if (kindOf(*topo) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, at);
    return 0;
  }
  if (isAnyOf(k, {OK_S_SEQ, OK_BLOCK_TYPE, OK_TRANSITION, OK_STEP, OK_SEQ_TRIGGER, OK_SEQ})) {
    *topo = id;
    return 0;
  }
  return c.fail(RES_NOT_LOGIC_OBJECT, at);
}

// The sub-kind of a variable by the kind of its owner; -1 for none.
std::int32_t subKindOf(std::uint16_t ownerKind, std::uint64_t object, std::uint64_t owner) {
  switch (ownerKind) {
    case OK_BLOCK: return 0;
    case OK_GLOBAL_VAR: return 1;
    case OK_PROC_GROUP: return 2;
    case OK_SFC_BODY: return object == owner ? 3 : 6;
    case OK_JIX_BODY: return 5;
    case OK_BLOCK_TYPE: return 7;
    default: return -1;
  }
}

void setText(OutSfcVarPath* out, const char* text, std::size_t width) {
  std::memset(out->text, 0, sizeof out->text);
  std::memcpy(out->text, text, strnlen(text, width));
}

// A variable found: the path the server shows for it, its sub-kind by its
// owner and its data type.
std::uint64_t takeVariable(Call& c, std::uint64_t object, OutSfcVarPath* out) {
  char path[SRV_VAR_PATH_SIZE] = {};
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  if (std::uint64_t w = srv_VarPathGet(c.t(), object, path, &owner, &ownerKind); failed(w)) return c.callee(w, 10);
  const std::int32_t sub = subKindOf(ownerKind, object, owner);
  if (sub < 0) return c.fail(RES_INVALID_VALUE, 11);
  std::uint32_t code = 0;
  std::int16_t detail = 0;
  if (std::uint64_t w = srv_DataTypeCodeGet(c.t(), object, &code, &detail); failed(w)) return c.callee(w, 12);
  out->subKind = static_cast<std::uint32_t>(sub);
  out->object = object;
  out->dataType = code;
  out->typeDetail = detail;
  setText(out, path, SRV_VAR_PATH_SIZE - 1);
  return 0;
}

bool notVariable(std::uint32_t e) {
  return isAnyOf(e, {0x10001u, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, 0x1008Cu, SRV_NAME_TOO_LONG, 0x10211u, RES_TEXT_TOO_LONG, 0x10266u});
}

bool noConstant(std::uint32_t e) { return isAnyOf(e, {RES_OUT_OF_RANGE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG, 0x50064u}); }

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_VarPathCheck(TvObjectId element, const char* path, int32_t expectedType,
                                     uint16_t expectedDetail, OutSfcVarPath* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(0x703E9, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!path || !out) return c.fail(RES_INVALID_VALUE, 1);
  char text[513] = {};
  const std::size_t length = strnlen(path, sizeof text);
  if (length >= sizeof text) return c.fail(RES_INVALID_VALUE, 1);
  std::memcpy(text, path, length);
  std::uint64_t id = element;
  if (std::uint64_t w = srv_SSeqId2SeqId(c.t(), &id); failed(w)) return c.callee(w, 2);
  std::uint64_t topo = 0;
  if (std::uint64_t w = topologyOf(c, id, &topo, 3)) return w;
  std::uint64_t sfc = 0;
  std::uint64_t w = srv_TopoEleSfcGet(c.t(), topo, &sfc);
  if (isAnyOf(errorId(w), {40u, RES_DB_INCONSISTENT})) return c.fail(RES_INVALID_VALUE, 4);
  if (failed(w)) return c.callee(w, 4);

  // The resolution by the SFC's kind.
  char tag[SRV_TAG_SIZE] = {};
  std::uint64_t object = 0, symbol = 0;
  std::int32_t value = 0;
  bool textual = false;
  switch (kindOf(sfc)) {
    case OK_BLOCK_TYPE: w = srv_VarTypePath2ObjectId(c.t(), sfc, text, tag, &object, &value); break;
    case OK_SFC_BODY: {
      // The server resolves every symbol of the program to its global
      // variable: symbol stays 0 here.
      std::int32_t kind = 0, direction = 0;
      std::uint8_t info[SRV_VAR_PATH_INFO_SIZE] = {};
      w = srv_VarPath2ObjectId(c.t(), sfc, text, tag, &object, &kind, &direction, info, &value, nullptr, nullptr);
      break;
    }
    case OK_JIX_BODY: {
      std::uint64_t para = 0;
      w = srv_FormalParameter2ObjectId(c.t(), topo, text, &para);
      if (errorId(w) == 0 && para) {
        std::uint32_t code = 0;
        std::int16_t detail = 0;
        if (std::uint64_t x = srv_DataTypeCodeGet(c.t(), para, &code, &detail); failed(x)) return c.callee(x, 6);
        out->subKind = 9;
        out->object = para;
        out->dataType = code;
        out->typeDetail = detail;
        setText(out, text, 512);
        srv_Expand(out->text, 0, sizeof out->text);
        return c.ok();
      }
      if (failed(w) && errorId(w) != SRV_NO_FORMAL_PARA) return c.callee(w, 5);
      std::uint64_t block = 0;
      w = srv_TechnologicalBlockDetermine(c.t(), topo, &block);
      if (failed(w) && errorId(w) != SRV_NO_FORMAL_PARA) return c.callee(w, 7);
      if (!block) {
        textual = true;
        w = 0;
        break;
      }
      w = srv_VarTypePath2ObjectId(c.t(), block, text, tag, &object, &value);
      break;
    }
    default: return c.fail(RES_INVALID_VALUE, 5);
  }
  const std::uint32_t e = errorId(w);
  if (!textual && e == 0) {
    if (std::uint64_t x = takeVariable(c, object, out)) return x;
    out->value = static_cast<std::int16_t>(value);
    srv_Expand(out->text, 0, sizeof out->text);
    return c.ok();
  }
  if (!textual && e != 0x102DBu && !notVariable(e)) return c.callee(w, 9);
  if (e == 0x102DBu) textual = true;

  // Not a variable: a symbol, a constant or a textual reference.
  out->object = 0;
  out->value = 0;
  if (!textual && symbol) {
    out->subKind = 1;
    setText(out, text, 512);
  } else if (!textual && !((expectedType == 33 || expectedType == 64) && text[0] != '\'')) {
    char buffer[257] = {};
    std::memcpy(buffer, text, strnlen(text, 256));
    w = srv_TextToIecConvert(c.t(), 0, 0, buffer, nullptr);
    if (errorId(w) == 0) {
      out->subKind = 4;
      if (expectedType != 0) {
        char typed[257] = {};
        std::memcpy(typed, text, strnlen(text, 256));
        std::uint64_t x = srv_TextToIecConvert(c.t(), expectedType, expectedDetail, typed, nullptr);
        if (errorId(x) == 0) {
          out->dataType = static_cast<std::uint32_t>(expectedType);
          out->typeDetail = static_cast<std::int16_t>(expectedDetail);
          setText(out, typed, 256);
        } else if (noConstant(errorId(x))) {
          setText(out, text, 512);
        } else {
          return c.callee(x, 14);
        }
      } else {
        setText(out, buffer, 256);
      }
    } else if (noConstant(errorId(w))) {
      textual = true;
    } else {
      return c.callee(w, 13);
    }
  } else {
    textual = true;
  }
  if (textual) {
    out->subKind = 8;
    out->dataType = 0;
    out->typeDetail = 0;
    setText(out, text, 512);
  }
  srv_Expand(out->text, 0, sizeof out->text);
  return c.ok();
}

}  // extern "C"

namespace {

// The sequence whose subroutines a name must differ from: the one a step,
// transition or trigger lies in, or the sequence itself.
std::uint64_t sequenceOf(Call& c, std::uint64_t topo, std::uint64_t* sequence) {
  std::uint16_t link = 0;
  switch (kindOf(topo)) {
    case OK_TRANSITION: link = LK_SEQ_TRANSITION; break;
    case OK_STEP: link = LK_SEQ_STEP; break;
    case OK_SEQ_TRIGGER: link = LK_ELEMENT; break;
    case OK_SEQ:
      *sequence = topo;
      return 0;
    default: return c.fail(RES_WRONG_SFC_ELEMENT, 4);
  }
  std::uint64_t w = tms_PcLinkParentGet(c.t(), link, topo, sequence);
  if (!failed(w) && *sequence) return 0;
  if (failed(w) && errorId(w) != TMS_NO_PARENT) return c.callee(w, 4);
  if (link == LK_ELEMENT) return c.fail(RES_DB_INCONSISTENT, 4);
  // A step or transition without a sequence link lies in a branch: the
  // top-level sequence it lies in is the one its subroutines hang under (as
  // the program updates find it).
  w = srv_TopoEleSeqGet(c.t(), topo, sequence);
  if (errorId(w) == SRV_SFC_NO_TOP_SEQUENCE) return c.fail(RES_DB_INCONSISTENT, 4);
  return failed(w) ? c.callee(w, 4) : 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_SubRoutineNameCheckV8_2(TvObjectId element, const char* name, TvTransaction t) {
  Call c(0x703EA, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t id = element;
  if (std::uint64_t w = srv_SSeqId2SeqId(c.t(), &id); failed(w)) return c.callee(w, 2);
  std::uint64_t topo = id;
  if (!isAnyOf(kindOf(id), {OK_TRANSITION, OK_STEP, OK_SEQ_TRIGGER, OK_SEQ})) {
    std::int32_t topoKind = 0;
    std::uint64_t w = srv_LEleTopoEleGet(c.t(), id, &topo, &topoKind);
    if (isAnyOf(errorId(w), {SRV_NO_TOPO_ELEMENT, RES_WRONG_KIND, RES_NOT_FOUND})) return c.fail(RES_NOT_LOGIC_OBJECT, 3);
    if (failed(w)) return c.callee(w, 3);
  }
  std::uint64_t sequence = 0;
  if (std::uint64_t w = sequenceOf(c, topo, &sequence)) return w;
  // The name: at most 64 characters, filled with zero bytes to 65.
  char buffer[65] = {};
  const std::size_t length = strnlen(name, sizeof buffer);
  if (length >= sizeof buffer) return c.fail(RES_INVALID_VALUE, 5);
  std::memcpy(buffer, name, length);
  srv_Expand(buffer, 0, sizeof buffer);
  if (std::uint64_t w = srv_NameCheck(c.t(), buffer, OK_CTRL_MODULE, 0, 0, 0, 0); failed(w)) return c.callee(w, 5);
  std::uint64_t resource = 0;
  std::uint64_t w = srv_GlobalResourceIdFromNeighbourIdGet(c.t(), id, &resource);
  if (isAnyOf(errorId(w), {0x1005Fu, 0x10062u, 0x201FFu})) return c.ok();
  if (failed(w)) return c.callee(w, 6);
  // A subroutine's name is keyed under the sequence that holds it: one
  // look-up tells whether the name is taken there.
  std::uint64_t subroutine = 0;
  w = tms_KeyFind(c.t(), sequence, KK_SUBROUTINE_NAME, buffer, nullptr, &subroutine);
  if (!failed(w)) return c.fail(RES_SUBROUTINE_NAME_USED, 9);
  if (errorId(w) == TMS_KEY_NOT_FOUND) return c.ok();
  return c.callee(w, 7);
}

}  // extern "C"

namespace {

// The step a command (subKind 2) or the transition a status (3) is assigned to.
std::uint64_t assignedOf(std::int32_t fid, std::uint64_t module, std::uint8_t subKind, TmsFilter filter,
                         TvObjectId* found, void* buffer, std::uint16_t t) {
  if (buffer) std::memset(buffer, 0, 80);
  if (found) *found = 0;
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!found || !buffer) return c.fail(RES_INVALID_VALUE, 1);
  if (kindOf(module) != OK_CTRL_MODULE) return c.fail(RES_NOT_LOGIC_OBJECT, 2);
  const void* r = nullptr;
  if (std::uint64_t w =
          readKind(c, module, OK_CTRL_MODULE, rec::ctrl_module::subKind.end(), RES_DB_INCONSISTENT, &r, 2))
    return w;
  if (rec::ctrl_module::subKind.get(r) != subKind) return c.fail(RES_WRONG_CTRL_SUBKIND, 3);
  alignas(8) std::uint8_t scratch[16] = {};
  std::uint64_t id = 0;
  std::uint64_t w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, module, filter, scratch, &id, 0);
  const std::uint32_t e = errorId(w);
  if (e == 0 || e == RES_LAST_ITEM) {
    *found = id;
    return c.ok();
  }
  if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.fail(RES_NO_ITEM, 4);
  return c.callee(w, 4);
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_ActionBlockOfCommandGet(TvObjectId command, TvObjectId* step, void* buffer, TvTransaction t) {
  return assignedOf(0x7051E, command, 2, srv_SelectAssignedStepsAndCommands, step, buffer, t);
}

TALVEX_API TvResult sfc_TransitionConditionOfStatusGet(TvObjectId status, TvObjectId* transition, void* buffer,
                                                       TvTransaction t) {
  return assignedOf(0x7051F, status, 3, srv_SelectAssignedTransitionsAndStatus, transition, buffer, t);
}

TALVEX_API TvResult sfc_TechnologicalBlockGet(TvObjectId element, void* record, TvTransaction t) {
  if (record) std::memset(record, 0, 80);
  Call c(0x70520, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 1);
  const std::uint16_t k = kindOf(element);
  if (k != OK_TRANSITION && k != OK_STEP) return c.fail(RES_NOT_LOGIC_OBJECT, 2);
  std::uint64_t block = 0;
  std::uint64_t w = srv_TechnologicalBlockDetermine(c.t(), element, &block);
  const std::uint32_t e = errorId(w);
  if (e == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 3);
  if (e == SRV_NO_FORMAL_PARA) block = 0;
  else if (e != 0) return c.callee(w, 3);
  std::memcpy(record, &block, sizeof block);
  return block ? c.ok() : c.end(RES_NO_ITEM, 4);
}

TALVEX_API TvResult sfc_IsFormalParameterAdmissible(TvObjectId parameter, TvObjectId element, TvTransaction t) {
  Call c(0x70521, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  const void* r = nullptr;
  if (std::uint64_t w = readKind(c, parameter, OK_CTRL_VARIABLE, rec::ctrl_variable::formalParam.end(),
                                 RES_NOT_LOGIC_OBJECT, &r, 1))
    return w;
  if (rec::ctrl_variable::formalParam.get(r) != 1) return c.end(RES_PARA_NOT_ADMISSIBLE, 2);
  std::uint64_t owner = 0;
  if (std::uint64_t w = parentOver(c, LK_CTRL_HIERARCHY, parameter, &owner, RES_INVALID_VALUE, 3)) return w;
  if (kindOf(owner) != OK_CTRL_MODULE) return c.end(RES_PARA_NOT_ADMISSIBLE, 3);
  if (std::uint64_t w =
          readKind(c, owner, OK_CTRL_MODULE, rec::ctrl_module::subKind.end(), RES_DB_INCONSISTENT, &r, 3))
    return w;
  const std::uint8_t ownerSub = rec::ctrl_module::subKind.get(r);
  if (ownerSub != 2 && ownerSub != 3) return c.end(RES_PARA_NOT_ADMISSIBLE, 3);
  TmsFilter filter = nullptr;
  switch (kindOf(element)) {
    case OK_TRANSITION: filter = srv_SelectAssignedTransitionsAndStatus; break;
    case OK_STEP: filter = srv_SelectAssignedStepsAndCommands; break;
    default: return c.fail(RES_NOT_LOGIC_OBJECT, 4);
  }
  alignas(8) std::uint8_t scratch[16] = {};
  std::uint64_t found = 0;
  std::uint64_t w = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, element, filter, scratch, &found, 0);
  const std::uint32_t e = errorId(w);
  if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.end(RES_PARA_NOT_ADMISSIBLE, 5);
  if (e != 0 && e != RES_LAST_ITEM) return c.callee(w, 5);
  // The walk over a step or transition delivers the element itself when it is
  // assigned; the command or status is what it is tied to.
  std::uint64_t module = found;
  if (kindOf(found) != OK_CTRL_MODULE) {
    std::uint64_t p = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, found, &module);
    if (failed(p) && errorId(p) != TMS_NO_PARENT) return c.callee(p, 6);
  }
  return module == owner ? c.ok() : c.end(RES_PARA_NOT_ADMISSIBLE, 6);
}

}  // extern "C"

namespace {
// The link walk of sfc_VarTypesForCommandOrStatusGet: one walk at a time.
alignas(8) thread_local std::uint8_t g_varTypesCursor[16];
}  // namespace

extern "C" {

TALVEX_API TvResult sfc_VarTypesForCommandOrStatusGet(int32_t mode, TvObjectId sfcType, TvObjectId* paraType,
                                                      int32_t* iecObjectType, TvTransaction t) {
  if (paraType) *paraType = 0;
  if (iecObjectType) *iecObjectType = 46;
  Call c(0x70522, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!paraType || !iecObjectType || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, 1);
  if (mode == MODE_FIRST && kindOf(sfcType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  std::int32_t sfcKind = 0;
  if (std::uint64_t w = srv_SfcTypeGet(c.t(), sfcType, &sfcKind); failed(w)) return c.callee(w, 3);
  const void* r = nullptr;
  if (std::uint64_t w =
          readKind(c, sfcType, OK_BLOCK_TYPE, rec::block_type::name.end(), RES_NOT_BLOCK_TYPE, &r, 3))
    return w;
  char name[25] = {};
  rec::block_type::name.get(r, name, sizeof name);
  const TmsFilter filter = sfcKind == 3 || std::strcmp(name, "@SFC_TYPETEMPLATE") == 0
                               ? srv_SelectEPHRelevantVarTypes
                               : srv_SelectParasWithY5_contact;
  if (mode == MODE_FIRST) std::memset(g_varTypesCursor, 0, sizeof g_varTypesCursor);
  std::uint64_t type = 0;
  std::uint64_t w = tms_PcLinkNextWithFilter(c.t(), mode, LK_TYPE_MEMBER, sfcType, filter, g_varTypesCursor, &type);
  const std::uint32_t e = errorId(w);
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return c.end(RES_NO_ITEM, 4);
  if (e != 0 && e != TMS_LINK_LAST) return c.callee(w, 4);
  if (kindOf(type) != OK_PARA_TYPE) return c.fail(RES_DB_INCONSISTENT, 5);
  std::int32_t iec = 0;
  if (std::uint64_t x = srv_IecObjectTypeGet(c.t(), type, &iec); failed(x)) return c.callee(x, 6);
  *paraType = type;
  *iecObjectType = iec;
  return e == TMS_LINK_LAST ? c.end(RES_LAST_ITEM, 7) : c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::checks
