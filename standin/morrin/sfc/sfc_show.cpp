// How SFC logic is shown: the paths and data types of the variables operands
// read, the enumeration texts of constants, the texts an operator station
// shows for statements and comparisons, and what the operands of an SFC type
// stand for in one of its instances.
#include "quassel.h"
#include "morrin/core/value_types.h"
#include "morrin/core/versions.h"
#include "morrin/declarations/declarations.h"
#include "morrin/client/exchange.h"
#include "morrin/sfc/sfc_elements.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/placement.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "records/block.h"
#include "records/comparison.h"
#include "records/connection.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"
#include "records/global_var.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/prim_expr.h"
#include "records/proc_group.h"
#include "records/sfc_body.h"

namespace talvex::morrin {
namespace {

// Turns SFC operands, statements and comparisons into the texts and codes that displays need. Most
// of it rests on three helpers: sourceOf finds the variable feeding an operand, varPath turns that
// variable into a path with its owner, and instanceParaOf with externalOf lead from a type's
// interface parameter to what one instance has connected there. operandShown joins them into the
// text of one operand, and osComment puts two such texts around an operator for the
// srv_OsCommentGenerate functions. Everything here reads the model and writes only to the caller's
// buffers.
enum : std::int32_t {
  F_SFC_SHOW_VAR_PATH = 0xE2A30,
  F_DATA_TYPE,
  F_ENUM_TEXT,
  F_ENUM_CUT,
  F_OS_COMMENT,
  F_IO_TYPE,
  F_EXTERN,
};

namespace pe = rec::prim_expr;

// Clears the whole buffer first, so a fixed-size field keeps no leftovers behind a shorter text.
// The copy stops at size - 1, which leaves a closing zero: "ABCDE" into 4 bytes gives "ABC". size
// must be at least 1, since size - 1 is unsigned.
void putText(char* out, std::size_t size, const std::string& s) {
  std::memset(out, 0, size);
  std::memcpy(out, s.data(), std::min(s.size(), size - 1));
}

// A variable's path as SFC operands name it, with its owner.
std::uint32_t varPath(std::uint16_t t, std::uint64_t variable, std::string* path, std::uint64_t* owner,
                      std::uint16_t* ownerKind) {
  // The outputs are reset before anything can fail, so after an error the path is empty and the
  // owner fields hold nothing from an earlier call.
  path->clear();
  *owner = 0;
  *ownerKind = OK_NONE;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(variable, &kind)) return e;
  const void* r = nullptr;
  // Each kind keeps its name in another record and its owner over another link. Global variables,
  // groups and SFC bodies are their own owners; parameters, parameter types and control variables
  // report the parent that holds them.
  switch (kind) {
    case OK_PARA: {
      char full[SRV_PATH_SIZE] = {};
      std::uint64_t top = 0;
      if (std::uint32_t e = eid(srv_ObjectPathGet(t, variable, full, &top))) return e;
      // From the CPU down: the project's and the CPU's levels are dropped.
      std::string p = full;
      // Each round drops the text up to and including the first backslash, so "P\CPU1\C1\B.IN"
      // becomes "C1\B.IN". A path with fewer separators loses only the levels it has.
      for (int level = 0; level < 2; ++level) {
        std::size_t cut = p.find('\\');
        if (cut != std::string::npos) p.erase(0, cut + 1);
      }
      *path = p;
      // The owner is the parent of the top object reported by the path call, so an element inside
      // a structured parameter leads to the owner of the outermost one. When no top is reported,
      // the search starts at the variable itself.
      std::uint64_t up = 0;
      if (std::uint32_t e = parentGet(t, LK_CONTENT, top ? top : variable, &up)) return e;
      *owner = up;
      *ownerKind = kindOf(up);
      return 0;
    }
    case OK_GLOBAL_VAR: {
      if (std::uint32_t e = readRec(t, variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return e;
      char text[51] = {};
      std::uint64_t w = srv_GlobalVarSfcRepresentationGet(t, variable, rec::global_var::representation.get(r), text);
      // Result 21 does not end the lookup: the text is used as the call left it, and that is an
      // empty path if nothing was written, because the buffer starts zeroed.
      if (eid(w) && eid(w) != 21) return eid(w);
      *path = text;
      *owner = variable;
      *ownerKind = OK_GLOBAL_VAR;
      return 0;
    }
    case OK_PROC_GROUP:
    case OK_SFC_BODY: {
      // Groups and SFC bodies are named by their bare name without levels, so the path has no
      // backslash and operandShown's short form equals the full one.
      char name[23] = {};
      if (kind == OK_PROC_GROUP) {
        if (std::uint32_t e = readRec(t, variable, kind, rec::proc_group::kSize, &r)) return e;
        rec::proc_group::name.get(r, name, sizeof name);
      } else {
        if (std::uint32_t e = readRec(t, variable, kind, rec::sfc_body::kSize, &r)) return e;
        rec::sfc_body::name.get(r, name, sizeof name);
      }
      *path = name;
      *owner = variable;
      *ownerKind = kind;
      return 0;
    }
    case OK_PARA_TYPE: {
      if (std::uint32_t e = readRec(t, variable, kind, rec::para_type::kSize, &r)) return e;
      char name[25] = {};
      rec::para_type::name.get(r, name, sizeof name);
      *path = name;
      if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, variable, owner)) return e;
      *ownerKind = kindOf(*owner);
      return 0;
    }
    case OK_CTRL_VARIABLE: {
      if (std::uint32_t e = readRec(t, variable, kind, rec::ctrl_variable::kSize, &r)) return e;
      char name[65] = {};
      rec::ctrl_variable::name.get(r, name, sizeof name);
      *path = name;
      if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, variable, owner)) return e;
      *ownerKind = kindOf(*owner);
      return 0;
    }
    // An id without an object is told apart from an object of a kind that cannot be named, so
    // callers can distinguish a missing variable from a wrong one.
    case OK_NONE: return RES_NOT_FOUND;
    default: return RES_WRONG_KIND;
  }
}

// The variable feeding an operand (0: none), and a textual reference's text.
std::uint32_t sourceOf(std::uint16_t t, std::uint64_t operand, std::uint64_t* source, std::string* reference) {
  *source = 0;
  // Both outputs start empty, and that pair is also the successful answer for an operand with
  // nothing connected. At most one of them is filled: a textual reference sets the text and leaves
  // source at 0.
  reference->clear();
  std::uint64_t connection = 0;
  std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &connection));
  if (f) return isNone(f) ? 0 : f;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &r)) return e;
  // The top bit is masked off before the type is compared, so 0x09 and 0x89 both count as a
  // textual reference. Its text comes from the reference id in the connection record, not from a
  // parent variable.
  if ((rec::connection::connType.get(r) & 0x7F) == 9) {
    char text[512] = {};
    if (std::uint32_t e = eid(srv_TextualRefGet(t, rec::connection::textRefId.get(r), text))) return e;
    *reference = text;
    return 0;
  }
  // For other connections the feeding variable is the parent over LK_CONNECTION, while the operand
  // hangs at the sink end.
  return parentGet(t, LK_CONNECTION, connection, source);
}

// The instance parameter that stands for an SFC type's interface parameter
// (a parameter type of the type) in one of its blocks.
std::uint32_t instanceParaOf(std::uint16_t t, std::uint64_t source, std::uint64_t instance, std::uint64_t* para) {
  *para = 0;
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, instance, OK_BLOCK, rec::block::kSize, &b)) return e;
  std::uint64_t type = rec::block::blockTypeId.get(b);
  std::uint64_t paraType = source;
  // source may be a parameter or already a parameter type. A parameter is first reduced to its
  // parameter type, because that is what the instance's parameters are matched against.
  if (kindOf(source) == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, source, OK_PARA, rec::para::kSize, &p)) return e;
    paraType = rec::para::paraTypeId.get(p);
  }
  // The parameter type must belong to the very block type the instance was made from. operandShown
  // relies on this refusal to recognise variables that are not part of the type's interface.
  if (kindOf(paraType) != OK_PARA_TYPE || parentOf(t, LK_TYPE_MEMBER, paraType) != type) return RES_INVALID_VALUE;
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, instance, &paras)) return e;
  // The first parameter of the instance with the same parameter type wins. A parameter that cannot
  // be read is passed over, so it ends in RES_INVALID_VALUE only if no other one matches.
  for (std::uint64_t x : paras) {
    const void* p = nullptr;
    if (readRec(t, x, OK_PARA, rec::para::kSize, &p) == 0 && rec::para::paraTypeId.get(p) == paraType) {
      *para = x;
      return 0;
    }
  }
  return RES_INVALID_VALUE;
}

// What an instance parameter is connected to (itself when nothing).
std::uint32_t externalOf(std::uint16_t t, std::uint64_t para, std::uint64_t* external) {
  *external = para;
  // The incoming side is looked at first: if something feeds the parameter, that source is the
  // answer and outgoing connections are not considered.
  std::uint64_t connection = 0;
  std::uint32_t f = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection));
  if (f == 0) {
    std::uint64_t from = 0;
    if (std::uint32_t e = parentGet(t, LK_CONNECTION, connection, &from)) return e;
    // A connection without a parent variable leaves the result at the parameter itself, as preset
    // above.
    if (from) *external = from;
    return 0;
  }
  if (!isNone(f)) return f;
  std::vector<std::uint64_t> out;
  if (std::uint32_t e = childrenGet(t, LK_CONNECTION, para, &out)) return e;
  // With no incoming connection the parameter may feed others. The first connection whose sink is
  // a parameter decides; sinks of other kinds, such as operands, are passed over.
  for (std::uint64_t c : out) {
    std::uint64_t sink = 0;
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, c, &sink)) == 0 && kindOf(sink) == OK_PARA) {
      *external = sink;
      break;
    }
  }
  return 0;
}

// The text of an operand in an OS comment: short (the last level of a path)
// or full.
std::uint32_t operandShown(std::uint16_t t, std::uint64_t operand, std::uint64_t instance, std::int32_t longOsComment,
                           std::int32_t mode, bool full, std::string* out) {
  out->clear();
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, operand, OK_PRIM_EXPR, pe::kSize, &r)) return e;
  std::uint8_t subKind = pe::operandKind.get(r);
  std::uint16_t dataType = pe::dataType.get(r);
  std::uint64_t subroutine = pe::ref.get(r);
  // A constant has no feeding variable, so its text comes from the stored value and the function
  // ends here without looking at connections.
  if (subKind == 4) {
    std::string value;
    if (std::uint32_t e = operandValueGet(t, operand, &value)) return e;
    // Type 1 is BOOL. From mode 1 on, its value is normalised by the first character: "0", "false"
    // and "F" give FALSE, and everything else, an empty value included, gives TRUE. In mode 0 the
    // stored text is shown as it is.
    if (dataType == 1 && mode >= 1)
      value = (!value.empty() && (value[0] == '0' || value[0] == 'f' || value[0] == 'F')) ? "FALSE" : "TRUE";
    else if (mode == 1) {
      // Only mode 1 asks for an enumeration text. The text lies at offset 37 of the record, where
      // srv_IecValueToEnumText puts it. If the lookup fails the plain value stays, so a constant
      // without an enumeration is no error.
      char record[SRV_ENUM_RECORD_SIZE] = {};
      if (eid(srv_IecValueToEnumText(t, operand, value.c_str(), record)) == 0) value = record + 37;
    }
    *out = value;
    return 0;
  }
  // A called subroutine is shown by its name with brackets, for example "MIX()". If the operand
  // holds no subroutine id, it is handled like a connected operand below.
  if (subKind == 11 && subroutine) {
    const void* m = nullptr;
    if (std::uint32_t e = readRec(t, subroutine, OK_CTRL_MODULE, rec::ctrl_module::kSize, &m)) return e;
    char name[65] = {};
    rec::ctrl_module::name.get(m, name, sizeof name);
    *out = std::string(name) + "()";
    return 0;
  }
  std::uint64_t source = 0;
  std::string reference;
  if (std::uint32_t e = sourceOf(t, operand, &source, &reference)) return e;
  // A textual reference is shown word for word. An operand with neither reference nor source gives
  // an empty text and success, so an unfinished statement can still be shown.
  if (!reference.empty() || !source) {
    *out = reference;
    return 0;
  }
  // Only with an instance and longOsComment 1 is the type's parameter replaced by what the
  // instance has connected there. A source outside the type's interface makes instanceParaOf fail;
  // that result is dropped on purpose here and the source itself is shown.
  if (instance && longOsComment == 1) {
    std::uint64_t para = 0;
    if (instanceParaOf(t, source, instance, &para) == 0 && para)
      if (std::uint32_t e = externalOf(t, para, &source)) return e;
  }
  std::string path;
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  if (std::uint32_t e = varPath(t, source, &path, &owner, &ownerKind)) return e;
  // The short form keeps what follows the last backslash, so "C1\B.OUT" becomes "B.OUT". A path
  // without a backslash stays whole.
  if (!full) {
    std::size_t cut = path.rfind('\\');
    if (cut != std::string::npos) path.erase(0, cut + 1);
  }
  *out = path;
  return 0;
}

// Returns nullptr for codes outside 2 to 7. osComment takes that as a sign to show only the first
// operand.
const char* operatorText(std::uint8_t code) {
  switch (code) {
    case 2: return " > ";
    case 3: return " >= ";
    case 4: return " = ";
    case 5: return " <> ";
    case 6: return " < ";
    case 7: return " <= ";
    default: return nullptr;
  }
}

// Builds one text for a statement or comparison, for example "LEVEL > 10": text gets the short
// operand form and text2, which may be null, the full paths. Both buffers must hold
// SRV_OS_COMMENT_SIZE bytes and are cleared before the element is checked.
std::uint64_t osComment(std::uint16_t t, std::uint64_t element, std::uint64_t instance, std::int32_t longOsComment,
                        char* text, char* text2, std::int32_t mode) {
  if (!text) return fail(TMS_BAD_ARGUMENT, F_OS_COMMENT);
  std::memset(text, 0, SRV_OS_COMMENT_SIZE);
  if (text2) std::memset(text2, 0, SRV_OS_COMMENT_SIZE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(element, &kind)) return fail(e, F_OS_COMMENT);
  if (kind != OK_ASSIGNMENT_STATEMENT && kind != OK_COMPARISON) return fail(RES_WRONG_KIND, F_OS_COMMENT);
  const char* between = " := ";
  if (kind == OK_COMPARISON) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, element, OK_COMPARISON, rec::comparison::kSize, &r)) return fail(e, F_OS_COMMENT);
    between = operatorText(rec::comparison::opCode.get(r));
  }
  std::vector<std::uint64_t> operands;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &operands)) return fail(e, F_OS_COMMENT);
  // The first pass fills text with short operands, the second fills text2 with full ones. Operands
  // are resolved anew in each pass, because operandShown shortens the path itself.
  for (int pass = 0; pass < (text2 ? 2 : 1); ++pass) {
    std::string shown;
    // Only the first two operands are shown. The operator is added once the second has been
    // resolved, so a single operand appears without a dangling operator.
    for (std::size_t i = 0; i < operands.size() && i < 2; ++i) {
      if (i == 1 && !between) break;
      std::string one;
      if (std::uint32_t e = operandShown(t, operands[i], instance, longOsComment, mode, pass == 1, &one))
        return fail(e, F_OS_COMMENT);
      if (i == 1) shown += between;
      shown += one;
    }
    putText(pass == 0 ? text : text2, SRV_OS_COMMENT_SIZE, shown);
  }
  return 0;
}

}  // namespace

extern "C" {

// Exported form of varPath. The caller's buffer must hold SRV_VAR_PATH_SIZE bytes; a longer path
// is cut to one byte less.
uint64_t srv_VarPathGet(uint16_t t, uint64_t variable, char* path, uint64_t* owner, uint16_t* ownerKind) {
  MORRIN_INJECT("srv_VarPathGet", F_SFC_SHOW_VAR_PATH);
  if (!path || !owner || !ownerKind) return fail(TMS_BAD_ARGUMENT, F_SFC_SHOW_VAR_PATH);
  std::memset(path, 0, SRV_VAR_PATH_SIZE);
  std::string p;
  if (std::uint32_t e = varPath(t, variable, &p, owner, ownerKind)) return fail(e, F_SFC_SHOW_VAR_PATH);
  putText(path, SRV_VAR_PATH_SIZE, p);
  return 0;
}

// Gives a data type code and a detail for anything an operand can name. A parameter has no type of
// its own and is looked up through its parameter type, where the length serves as detail. Groups
// and SFC bodies give code 1 with detail 0, and control variables give 0 for both with success.
uint64_t srv_DataTypeCodeGet(uint16_t t, uint64_t object, uint32_t* code, int16_t* detail) {
  MORRIN_INJECT("srv_DataTypeCodeGet", F_DATA_TYPE);
  if (!code || !detail) return fail(TMS_BAD_ARGUMENT, F_DATA_TYPE);
  *code = 0;
  *detail = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return fail(e, F_DATA_TYPE);
  const void* r = nullptr;
  std::uint64_t type = object;
  switch (kind) {
    case OK_PARA:
      if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &r)) return fail(e, F_DATA_TYPE);
      type = rec::para::paraTypeId.get(r);
      // From here on type holds the parameter type in both cases: the one just read from the
      // parameter, or the object itself.
      [[fallthrough]];
    case OK_PARA_TYPE:
      if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, &r)) return fail(e, F_DATA_TYPE);
      *code = rec::para_type::dataType.get(r);
      *detail = rec::para_type::length.get(r);
      return 0;
    case OK_GLOBAL_VAR:
      if (std::uint32_t e = readRec(t, object, kind, rec::global_var::kSize, &r)) return fail(e, F_DATA_TYPE);
      *code = rec::global_var::dataType.get(r);
      *detail = rec::global_var::typeDetail.get(r);
      return 0;
    case OK_PRIM_EXPR:
      if (std::uint32_t e = readRec(t, object, kind, pe::kSize, &r)) return fail(e, F_DATA_TYPE);
      *code = pe::dataType.get(r);
      *detail = pe::typeDetail.get(r);
      return 0;
    case OK_PROC_GROUP:
    case OK_SFC_BODY:
      *code = 1;  // a group's or chart's enable is BOOL
      return 0;
    case OK_CTRL_VARIABLE:
      // A pin carries no data type of its own.
      return 0;
    case OK_NONE: return fail(RES_NOT_FOUND, F_DATA_TYPE);
    default: return fail(RES_WRONG_KIND, F_DATA_TYPE);
  }
}

// Finds the enumeration text of a constant's value and writes it at offset 37 of record, the rest
// of which is zero. The record must hold SRV_ENUM_RECORD_SIZE bytes. Without a fitting text the
// result is SRV_NO_ENUM_TEXT.
uint64_t srv_IecValueToEnumText(uint16_t t, uint64_t operand, const char* value, void* record) {
  MORRIN_INJECT("srv_IecValueToEnumText", F_ENUM_TEXT);
  if (!value || !record) return fail(TMS_BAD_ARGUMENT, F_ENUM_TEXT);
  std::memset(record, 0, SRV_ENUM_RECORD_SIZE);
  if (kindOf(operand) != OK_PRIM_EXPR) return fail(RES_WRONG_KIND, F_ENUM_TEXT);
  // A constant takes the enumeration of the variable its statement or
  // comparison compares it with or assigns it to: the first operand beside it
  // that a variable feeds (an operand's binding is its feeding variable's).
  std::uint64_t parent = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, operand, &parent)) return fail(e, F_ENUM_TEXT);
  std::vector<std::uint64_t> beside;
  if (parent)
    if (std::uint32_t e = childrenGet(t, LK_ELEMENT, parent, &beside)) return fail(e, F_ENUM_TEXT);
  // The operand's own entry is skipped, as are neighbours that are not operands. A neighbour
  // without a text passes the search on to the next; any other error ends it and is handed back
  // unchanged.
  for (std::uint64_t other : beside) {
    if (other == operand || kindOf(other) != OK_PRIM_EXPR) continue;
    char text[17] = {};
    std::uint64_t r = srv_EnumIecValueToText(t, other, 0, 0, value, text, 0);
    std::uint32_t e = eid(r);
    // No binding, no such value, or a value no enumeration can hold: no text.
    if (e == SRV_NO_ENUM_TEXT || e == SRV_VALUE_SYNTAX) continue;
    if (e) return r;
    // 16 bytes go to offsets 37 to 52. The record was cleared before, so offset 53 is still zero
    // and ends even a text of full length.
    std::memcpy(static_cast<char*>(record) + 37, text, 16);
    return 0;
  }
  return fail(SRV_NO_ENUM_TEXT, F_ENUM_TEXT);
}

uint64_t srv_EnumCut(uint16_t t, void* record) {
  MORRIN_INJECT("srv_EnumCut", F_ENUM_CUT);
  (void)t;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_ENUM_CUT);
  // Ends the text at offset 53, the byte after the 16 characters that srv_IecValueToEnumText
  // writes from offset 37. Shorter texts are not changed.
  static_cast<char*>(record)[37 + 16] = 0;
  return 0;
}

uint64_t srv_OsCommentGenerateV8_2(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment,
                                   char* text, char* text2, int32_t mode) {
  MORRIN_INJECT("srv_OsCommentGenerateV8_2", F_OS_COMMENT);
  return osComment(t, element, instance, longOsComment, text, text2, mode);
}

uint64_t srv_OsCommentGenerateV7_1(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment,
                                   char* text, char* text2, int32_t mode) {
  MORRIN_INJECT("srv_OsCommentGenerateV7_1", F_OS_COMMENT);
  return osComment(t, element, instance, longOsComment, text, text2, mode);
}

// Has no choice of long comments and passes 0, so operandShown leaves the type's own variables in
// place and the instance has no influence on the text.
uint64_t srv_OsCommentGenerateV7_0(uint16_t t, uint64_t element, uint64_t instance, char* text, char* text2,
                                   int32_t mode) {
  MORRIN_INJECT("srv_OsCommentGenerateV7_0", F_OS_COMMENT);
  return osComment(t, element, instance, 0, text, text2, mode);
}

// Gives the short form only: without a second buffer osComment makes a single pass.
uint64_t srv_OsCommentGenerate(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment, char* text,
                               int32_t mode) {
  MORRIN_INJECT("srv_OsCommentGenerate", F_OS_COMMENT);
  return osComment(t, element, instance, longOsComment, text, nullptr, mode);
}

// Gives a parameter's direction, 1 to 3, as its I/O type, 4 for an element of a structured
// parameter, and 0 otherwise. Objects that are neither parameter nor parameter type also give 0
// with success, so callers need not sort out the kinds first.
uint64_t srv_IoTypeOfParaGet(uint16_t t, uint64_t para, int32_t* ioType) {
  MORRIN_INJECT("srv_IoTypeOfParaGet", F_IO_TYPE);
  if (!ioType) return fail(TMS_BAD_ARGUMENT, F_IO_TYPE);
  *ioType = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(para, &kind)) return fail(e, F_IO_TYPE);
  const void* r = nullptr;
  std::uint64_t type = para;
  if (kind == OK_PARA) {
    // This test comes before the parameter type is read: a parameter whose parent is itself a
    // parameter gets 4 whatever its direction says.
    if (kindOf(parentOf(t, LK_CONTENT, para)) == OK_PARA) {
      *ioType = 4;  // an element of a STRUCT parameter
      return 0;
    }
    if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &r)) return fail(e, F_IO_TYPE);
    type = rec::para::paraTypeId.get(r);
  } else if (kind != OK_PARA_TYPE) {
    return 0;
  }
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, &r)) return fail(e, F_IO_TYPE);
  std::uint8_t direction = rec::para_type::direction.get(r);
  *ioType = direction >= 1 && direction <= 3 ? direction : 0;
  return 0;
}

// Chains the helpers for one instance: instanceParaOf finds the instance's parameter, externalOf
// its partner and varPath the partner's path, which goes into both buffers. An unconnected
// parameter is its own partner, so its own path appears. external and subKind are set only after
// every lookup has succeeded; subKind is 1 for a global variable.
uint64_t srv_ExternConnectionOfSfcInstanceGet(uint16_t t, uint64_t source, uint64_t instance, uint64_t* external,
                                              char* scratch, char* text, uint32_t* subKind) {
  MORRIN_INJECT("srv_ExternConnectionOfSfcInstanceGet", F_EXTERN);
  if (!external || !scratch || !text || !subKind) return fail(TMS_BAD_ARGUMENT, F_EXTERN);
  *external = 0;
  std::memset(scratch, 0, SRV_VAR_PATH_SIZE);
  std::memset(text, 0, SRV_VAR_PATH_SIZE);
  std::uint64_t para = 0;
  if (std::uint32_t e = instanceParaOf(t, source, instance, &para)) return fail(e, F_EXTERN);
  std::uint64_t partner = 0;
  if (std::uint32_t e = externalOf(t, para, &partner)) return fail(e, F_EXTERN);
  std::string path;
  std::uint64_t owner = 0;
  std::uint16_t ownerKind = 0;
  if (std::uint32_t e = varPath(t, partner, &path, &owner, &ownerKind)) return fail(e, F_EXTERN);
  putText(scratch, SRV_VAR_PATH_SIZE, path);
  putText(text, SRV_VAR_PATH_SIZE, path);
  *subKind = kindOf(partner) == OK_GLOBAL_VAR ? 1 : 0;
  *external = partner;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
