// What the writers of SFC logic ask beyond the element makers: the variable an
// operand text names in an SFC chart, global variables made for unknown
// names, formal parameters and technological blocks, the checks of base
// operands, stored OS comments, subroutine renames and the change records of
// SFC types.
#include "quassel.h"
#include "morrin/core/names.h"
#include "morrin/sfc/sfc_elements.h"
#include "morrin/sfc/sfc_write.h"
#include "morrin/runtime/globalvar.h"
#include "morrin/core/para_names.h"
#include "morrin/core/tags.h"
#include "morrin/core/paths.h"
#include "morrin/iec/iec_writes.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/sfc/sfc_store.h"
#include "records/ctrl_module.h"
#include "records/global_var.h"
#include "records/prim_expr.h"
#include "records/sfc_body.h"

namespace talvex::morrin {
namespace {

// The values run from 0 in the order listed and go out with the error code through fail, one for
// each entry point below. A new entry belongs at the end, since one put in between would renumber
// those after it.
enum : std::int32_t {
  F_FORMAL_PARA,
  F_TECH_BLOCK,
  F_CTRL_ELE_UPDATE,
  F_PRIM_EXPR_DELETE,
  F_OS_COMMENTS,
  F_SUBROUTINE_RENAME,
  F_VAR_NAME_CHECK,
  F_CHAIN_STATES,
  F_VAR_DEFINED,
  F_SYMBOL_TABLE,
};

// Lookups report a missing object with different codes depending on the layer that answers, and
// this folds them together. Success is not among them, so `notFound(e) ? RES_NOT_FOUND : e` lets a
// 0 through unchanged, and real failures keep their own code.
bool notFound(std::uint32_t e) {
  return e == SRV_NOT_FOUND || e == RES_NOT_FOUND || e == SRV_TAG_NOT_FOUND || e == SRV_NAME_REFUSED ||
         e == 0x1000Bu || e == 0x1008Du || e == SRV_NAME_FREE || e == SRV_NAME_THIRD;
}

std::uint32_t representative(std::uint16_t t, std::uint64_t object, std::int32_t kind, std::uint64_t* out) {
  *out = 0;
  // A program stands for itself, so it is answered here without asking for a representative.
  if (kindOf(object) == OK_PROGRAM && kind == TMS_REPRESENTATIVE_PROGRAM) {
    *out = object;
    return 0;
  }
  return eid(dots_RepresentativeIdGet2(t, object, kind, out));
}

// A parameter at "chart path\block.parameter[.element]" in an object's project.
std::uint32_t paraAtPath(std::uint16_t t, std::uint64_t from, const std::string& text, std::uint64_t* para) {
  *para = 0;
  // The last backslash ends the chart path, and the first point after it ends the block name.
  // Points in the chart path therefore do no harm, and the parameter part may hold further points:
  // "A.1\B\blk.S.X" gives chart "A.1\B", block "blk" and parameter "S.X".
  std::size_t slash = text.rfind('\\');
  std::size_t point = text.find('.', slash == std::string::npos ? 0 : slash);
  if (slash == std::string::npos || point == std::string::npos) return RES_NOT_FOUND;
  std::uint64_t chart = 0, block = 0;
  // Each lookup runs only if the one before it succeeded, because it searches under the object
  // just found. The first error skips the rest and reaches the return.
  std::uint32_t e = sfcChartAtPath(t, from, text.substr(0, slash), &chart);
  if (e == 0) e = eid(srv_BlockIdGet(t, text.substr(slash + 1, point - slash - 1).c_str(), chart, &block));
  if (e == 0) e = eid(srv_ParaIdGet(t, text.substr(point + 1).c_str(), block, 0, para));
  return notFound(e) ? RES_NOT_FOUND : e;
}

// A plain name that may become a new global variable: letters, digits and
// underscores, not beginning with a digit, and no truth value.
bool creatable(const std::string& text) {
  // The empty test has to come before text[0] is read. The limit of 24 is what sfcVarResolve
  // counts on when it copies the name into the record.
  if (text.empty() || text.size() > 24 || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  std::string upper;
  // Folding to upper case refuses "True" and "false" as well, while a longer name such as "TRUE1"
  // passes. The casts keep characters above 127 from reaching the ctype functions as negative
  // values.
  for (char ch : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper != "TRUE" && upper != "FALSE";
}

}  // namespace

// Finds a chart by its path as seen from an object. Any of the not-found codes comes back as
// RES_NOT_FOUND, so callers need to test for one code.
std::uint32_t sfcChartAtPath(std::uint16_t t, std::uint64_t from, const std::string& path, std::uint64_t* chart) {
  *chart = 0;
  std::uint64_t project = 0, cpu = 0;
  if (std::uint32_t e = representative(t, from, TMS_REPRESENTATIVE_PROJECT, &project)) return e;
  if (std::uint32_t e = cpuGet(t, from, &cpu)) return e;
  // The readers show a chart path from the CPU down: it is looked up in the
  // object's own CPU first, then as a path that names its CPU.
  if (cpu && !path.empty()) {
    std::string level;
    if (std::uint32_t e = hierarchyNameGet(t, cpu, &level)) return e;
    // With a CPU named "C1" the path "F\Chart" is asked for as "C1\F\Chart" first, and as plain
    // "F\Chart" only after that is not found. Both lookups start at the project.
    std::uint32_t e = eid(srv_ChartIdGet(t, (level + "\\" + path).c_str(), project, chart));
    if (e == 0) return 0;
    // A real failure ends the search here; only a miss may go on to the second lookup.
    if (!notFound(e)) return e;
  }
  std::uint32_t e = eid(srv_ChartIdGet(t, path.c_str(), project, chart));
  return notFound(e) ? RES_NOT_FOUND : e;
}

// Resolves an operand text in a fixed order: a text with a backslash is a parameter path,
// otherwise a global variable, then a process group, then an SFC chart. The first hit wins, so a
// global variable hides a group or chart of the same name. RES_NOT_FOUND can still carry a
// proposal: if *creation is not 0, the name may be made as a new global variable under that
// program, using the filled record.
std::uint32_t sfcVarResolve(std::uint16_t t, std::uint64_t body, const std::string& text, std::uint64_t* object,
                            std::uint64_t* creation, void* record) {
  *object = 0;
  if (creation) *creation = 0;
  // The caller's buffer must hold SRV_GLOBAL_VAR_RECORD_SIZE bytes. Clearing it also supplies the
  // zero that ends the symbol copied in further down.
  if (record) std::memset(record, 0, SRV_GLOBAL_VAR_RECORD_SIZE);
  if (text.find('\\') != std::string::npos) return paraAtPath(t, body, text, object);
  // Without a backslash, a point fits neither a parameter path nor a plain name, so no lookup is
  // tried.
  if (text.empty() || text.find('.') != std::string::npos) return RES_NOT_FOUND;
  std::uint64_t program = 0, cpu = 0;
  if (std::uint32_t e = representative(t, body, TMS_REPRESENTATIVE_PROGRAM, &program)) return e;
  std::uint32_t e = eid(srv_GlobalVarIdGet(t, text.c_str(), program, object));
  if (e == 0) return 0;
  if (!notFound(e)) return e;
  std::uint64_t group = 0;
  e = eid(srv_ObjectNameExist(t, text.c_str(), OK_PROC_GROUP, program, &group));
  // A hit of another kind is no match. As e is 0 then, the error test below lets it pass and the
  // search goes on to the charts.
  if (e == 0 && kindOf(group) == OK_PROC_GROUP) {
    *object = group;
    return 0;
  }
  if (e && !notFound(e)) return e;
  if (std::uint32_t ce = cpuGet(t, body, &cpu)) return ce;
  std::uint64_t chart = 0;
  e = eid(srv_ChartIdGet(t, text.c_str(), cpu, &chart));
  // The operand is the chart's body, not the chart itself. A chart whose body is of another kind
  // counts as not found.
  if (e == 0 && kindOf(bodyOf(t, chart)) == OK_SFC_BODY) {
    *object = bodyOf(t, chart);
    return 0;
  }
  if (e && !notFound(e)) return e;
  // Callers that pass null for creation or record get the bare RES_NOT_FOUND, as the name checks
  // below do.
  if (creatable(text) && creation && record) {
    *creation = program;
    std::memcpy(record, text.data(), text.size());  // at most 24 characters: fits the 49-byte symbol
    const std::uint16_t type = 1;                     // BOOL
    std::memcpy(static_cast<std::uint8_t*>(record) + SRV_GLOBAL_VAR_RECORD_TYPE, &type, 2);
  }
  return RES_NOT_FOUND;
}

extern "C" {

// Climbs from an element of the logic to the body that contains it and looks the name up there as
// a parameter.
uint64_t srv_FormalParameter2ObjectId(uint16_t t, uint64_t element, const char* name, uint64_t* para) {
  MORRIN_INJECT("srv_FormalParameter2ObjectId", F_FORMAL_PARA);
  if (!name || !para) return fail(TMS_BAD_ARGUMENT, F_FORMAL_PARA);
  *para = 0;
  std::uint64_t at = element;
  // The limit of 256 steps ends the climb even if the parent links should form a ring. The test
  // after the loop covers both a climb that ran out of parents and one that hit the limit.
  for (int depth = 0; at && kindOf(at) != OK_JIX_BODY && depth < 256; ++depth) at = parentOf(t, LK_ELEMENT, at);
  if (kindOf(at) != OK_JIX_BODY) return fail(SRV_NO_FORMAL_PARA, F_FORMAL_PARA);
  std::uint32_t e = eid(srv_Tag_2_ObjectId(t, at, name, para, OK_PARA));
  if (e == SRV_TAG_NOT_FOUND) return fail(SRV_NO_FORMAL_PARA, F_FORMAL_PARA);
  return fail(e, F_FORMAL_PARA);
}

// Finds the body as srv_FormalParameter2ObjectId does, then takes the block directly under it. The
// answer must be unambiguous: no block and two or more blocks give the same error, and *block
// stays 0.
uint64_t srv_TechnologicalBlockDetermine(uint16_t t, uint64_t element, uint64_t* block) {
  MORRIN_INJECT("srv_TechnologicalBlockDetermine", F_TECH_BLOCK);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_TECH_BLOCK);
  *block = 0;
  std::uint64_t at = element;
  for (int depth = 0; at && kindOf(at) != OK_JIX_BODY && depth < 256; ++depth) at = parentOf(t, LK_ELEMENT, at);
  if (kindOf(at) != OK_JIX_BODY) return fail(SRV_NO_FORMAL_PARA, F_TECH_BLOCK);
  std::vector<std::uint64_t> blocks;
  for (std::uint64_t x : childrenOf(t, LK_CONTENT, at))
    if (kindOf(x) == OK_BLOCK) blocks.push_back(x);
  if (blocks.size() != 1) return fail(SRV_NO_FORMAL_PARA, F_TECH_BLOCK);
  *block = blocks.front();
  return 0;
}

// The operand form of srv_CtrlEleUpdate (ctrl_objects.h), which hands an
// operand as its chart object over to this.
uint64_t morrin_CtrlEleOperandBind(uint16_t t, uint64_t para, uint64_t operand, int32_t mode, int32_t flags) {
  // Only the plain binding, mode 1 without flags, is accepted; anything else is refused before the
  // connection is attempted.
  if (mode != 1 || flags != 0) return fail(RES_INVALID_VALUE, F_CTRL_ELE_UPDATE);
  // Everything in the request but the leading kind stays zero. The kind is copied in as bytes
  // because the buffer is a plain byte array.
  std::uint8_t request[SRV_CONNECT_REQUEST_SIZE] = {};
  const std::int32_t kind = SRV_CONNECT_PARA;
  std::memcpy(request, &kind, sizeof kind);
  return srv_Connect(t, operand, para, request, nullptr, 0);
}

uint64_t srv_PrimExprDelete(uint16_t t, uint64_t operand) {
  MORRIN_INJECT("srv_PrimExprDelete", F_PRIM_EXPR_DELETE);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(operand, &k)) return fail(e, F_PRIM_EXPR_DELETE);
  // An id with no object behind it is told apart from an object of the wrong kind.
  if (k != OK_PRIM_EXPR) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PRIM_EXPR_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PRIM_EXPR_DELETE);
  // The deletion runs on the nested transaction's handle, and an error returns before the commit
  // is reached.
  if (std::uint32_t e = deleteLogicElement(n.t(), operand)) return fail(e, F_PRIM_EXPR_DELETE);
  return fail(n.commit(), F_PRIM_EXPR_DELETE);
}

// Generates the comment for the comparison afresh and compares it with the stored one, ignoring
// letter case. A difference is not an error: the call returns 0 and *same stays 0.
uint64_t srv_OsCommentsCompare(uint16_t t, uint64_t comparison, const char* comment, int32_t* same) {
  MORRIN_INJECT("srv_OsCommentsCompare", F_OS_COMMENTS);
  if (!comment || !same) return fail(TMS_BAD_ARGUMENT, F_OS_COMMENTS);
  *same = 0;
  if (kindOf(comparison) != OK_COMPARISON) return fail(RES_WRONG_KIND, F_OS_COMMENTS);
  char shown[SRV_OS_COMMENT_SIZE] = {};
  if (std::uint64_t r = srv_OsCommentGenerateV8_2(t, comparison, 0, 0, shown, nullptr, 0); eid(r)) return r;
  std::size_t n = strnlen(comment, 512);
  std::size_t m = strnlen(shown, SRV_OS_COMMENT_SIZE - 1);
  // Equal lengths are required first, so the loop can index both texts with one bound.
  if (n != m) return 0;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(comment[i])) != std::tolower(static_cast<unsigned char>(shown[i])))
      return 0;
  *same = 1;
  return 0;
}

// Renames a subroutine in its record and in the name key together. Both changes share one nested
// transaction, because lookups by key would otherwise miss the name the record shows.
uint64_t srv_SubRoutineRename(uint16_t t, uint64_t sequence, uint64_t operand, uint64_t subroutine,
                              const char* name) {
  MORRIN_INJECT("srv_SubRoutineRename", F_SUBROUTINE_RENAME);
  namespace cm = rec::ctrl_module;
  if (!name) return fail(TMS_BAD_ARGUMENT, F_SUBROUTINE_RENAME);
  // Counting up to 65 tells a name of 64 characters, which is allowed, from a longer one, which
  // counts as 65 and is refused rather than cut.
  std::size_t length = strnlen(name, 65);
  if (length == 0 || length > 64) return fail(RES_INVALID_VALUE, F_SUBROUTINE_RENAME);
  if (kindOf(operand) != OK_PRIM_EXPR || kindOf(subroutine) != OK_CTRL_MODULE)
    return fail(RES_WRONG_KIND, F_SUBROUTINE_RENAME);
  const std::string wanted(name, length);
  std::vector<std::uint64_t> existing;
  if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, sequence, &existing)) return fail(e, F_SUBROUTINE_RENAME);
  for (std::uint64_t x : existing) {
    const void* r = nullptr;
    // The subroutine itself is skipped, so that its present name does not count as taken.
    if (x == subroutine || kindOf(x) != OK_CTRL_MODULE) continue;
    if (std::uint32_t e = readRec(t, x, OK_CTRL_MODULE, cm::kSize, &r)) return fail(e, F_SUBROUTINE_RENAME);
    if (cm::name.equals(r, wanted.c_str())) return fail(RES_SUBROUTINE_NAME_USED, F_SUBROUTINE_RENAME);
  }
  const void* old = nullptr;
  if (std::uint32_t e = readRec(t, subroutine, OK_CTRL_MODULE, cm::kSize, &old)) return fail(e, F_SUBROUTINE_RENAME);
  char before[65] = {};
  cm::name.get(old, before, sizeof before);
  // The comparison is exact: an unchanged name ends here with nothing written, while a change of
  // letter case alone goes on as a rename.
  if (wanted == before) return 0;
  // The name is keyed under the sequence that holds the subroutine.
  std::uint64_t holder = 0;
  if (std::uint32_t e = parentGet(t, LK_CTRL_HIERARCHY, subroutine, &holder)) return fail(e, F_SUBROUTINE_RENAME);
  if (!holder) return fail(RES_DB_INCONSISTENT, F_SUBROUTINE_RENAME);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SUBROUTINE_RENAME);
  // The old key is removed by the name copied into `before`, and a key that is already absent is
  // accepted. The new key is set afterwards, and the record is written last.
  if (std::uint32_t e = eid(tms_KeyDelete(n.t(), holder, KK_SUBROUTINE_NAME, before, subroutine)); e && !isNone(e))
    return fail(e, F_SUBROUTINE_RENAME);
  if (std::uint32_t e = eid(tms_KeySet(n.t(), holder, KK_SUBROUTINE_NAME, wanted.c_str(), subroutine)))
    return fail(e, F_SUBROUTINE_RENAME);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), subroutine, OK_CTRL_MODULE, cm::kSize, &r)) return fail(e, F_SUBROUTINE_RENAME);
  cm::name.set(r, wanted.c_str());
  return fail(n.commit(), F_SUBROUTINE_RENAME);
}

// Checks a variable name given in a fixed-layout area and answers with its text, a hint and the
// object. The kind decides how the area is read. The answer buffer holds the text in bytes 0 to
// 51, the hint at 52 and the object id at 56, so it needs at least 64 bytes.
uint64_t srv_VarNameCheck(uint16_t t, uint64_t element, int32_t kind, const char* area, void* answer) {
  MORRIN_INJECT("srv_VarNameCheck", F_VAR_NAME_CHECK);
  if (!area || !answer) return fail(TMS_BAD_ARGUMENT, F_VAR_NAME_CHECK);
  auto* out = static_cast<std::uint8_t*>(answer);
  std::memset(out, 0, SRV_VAR_NAME_ANSWER_SIZE);
  std::string canonical;
  std::uint64_t variable = 0;
  std::int32_t hint = 0;
  switch (kind) {
    case 0:
    case 5: {
      // The area holds three fields at fixed offsets: chart at 0 (257 bytes), block at 257 (23
      // bytes) and parameter at 280 (257 bytes), 537 bytes together. strnlen keeps a field without
      // an ending zero from running into the next.
      std::string chart(area, strnlen(area, 257)), block(area + 257, strnlen(area + 257, 23)),
          para(area + 280, strnlen(area + 280, 257));
      if (chart.empty() || block.empty() || para.empty()) return fail(SRV_NAME_REFUSED, F_VAR_NAME_CHECK);
      canonical = chart + "\\" + block + "." + para;
      if (std::uint32_t e = paraAtPath(t, element, canonical, &variable)) return fail(e, F_VAR_NAME_CHECK);
      hint = 1;
      break;
    }
    case 1: {
      // Reading one character more than the 51 allowed makes a name that is too long show up as 52
      // instead of being cut silently.
      std::string name(area, strnlen(area, 52));
      if (name.size() > 51) return fail(0x1008Du, F_VAR_NAME_CHECK);
      if (std::uint32_t e = nameRefusal(name.c_str(), OK_GLOBAL_VAR)) return fail(e, F_VAR_NAME_CHECK);
      std::uint64_t program = 0;
      if (std::uint32_t e = representative(t, element, TMS_REPRESENTATIVE_PROGRAM, &program))
        return fail(e, F_VAR_NAME_CHECK);
      if (std::uint32_t e = eid(srv_GlobalVarIdGet(t, name.c_str(), program, &variable)))
        return fail(notFound(e) ? RES_NOT_FOUND : e, F_VAR_NAME_CHECK);
      canonical = name;  // the index keeps the name as given
      hint = 2;
      break;
    }
    case 2:
    case 3: {
      std::string name(area, strnlen(area, 23));
      if (name.size() > 22) return fail(0x1008Du, F_VAR_NAME_CHECK);
      std::uint64_t body = 0;
      std::uint32_t e = sfcVarResolve(t, element, name, &variable, nullptr, nullptr);
      (void)body;
      if (e) return fail(e, F_VAR_NAME_CHECK);
      // sfcVarResolve may return another kind of object, for example a global variable that hides
      // a group of that name. That is reported as not found here.
      if (kindOf(variable) != (kind == 2 ? OK_PROC_GROUP : OK_SFC_BODY)) return fail(RES_NOT_FOUND, F_VAR_NAME_CHECK);
      canonical = name;
      hint = kind == 2 ? 3 : 4;
      break;
    }
    default: return fail(RES_NOT_SUPPORTED, F_VAR_NAME_CHECK);
  }
  // Cutting to 51 characters leaves byte 51 as the ending zero set by the memset. A chart of 40, a
  // block of 8 and a parameter of 10 characters make 60 with the two separators, so 9 are lost;
  // the object id still comes from the full text.
  if (canonical.size() > 51) canonical.resize(51);
  std::memcpy(out, canonical.data(), canonical.size());
  std::memcpy(out + 52, &hint, 4);
  std::memcpy(out + 56, &variable, 8);
  return 0;
}

// Reads the text in the same layouts as srv_VarNameCheck but answers with the object alone, and
// maps the outcome to SRV_VAR_ codes: undefined, no program, or another kind. *variable is set
// only on success.
uint64_t srv_VarDefined(uint16_t t, uint64_t element, int32_t kind, const char* text, uint64_t* variable) {
  MORRIN_INJECT("srv_VarDefined", F_VAR_DEFINED);
  if (!text || !variable) return fail(TMS_BAD_ARGUMENT, F_VAR_DEFINED);
  *variable = 0;
  if (kindOf(element) == OK_NONE) return fail(RES_NOT_FOUND, F_VAR_DEFINED);
  std::uint64_t found = 0;
  std::uint32_t e = 0;
  switch (kind) {
    case 0:
    case 5: {
      std::string chart(text, strnlen(text, 257)), block(text + 257, strnlen(text + 257, 23)),
          para(text + 280, strnlen(text + 280, 257));
      if (chart.empty() || block.empty() || para.empty()) return fail(SRV_VAR_UNDEFINED, F_VAR_DEFINED);
      e = paraAtPath(t, element, chart + "\\" + block + "." + para, &found);
      break;
    }
    case 1: {
      std::string name(text, strnlen(text, 52));
      if (name.empty() || name.size() > 51) return fail(SRV_VAR_UNDEFINED, F_VAR_DEFINED);
      std::uint64_t program = 0;
      e = representative(t, element, TMS_REPRESENTATIVE_PROGRAM, &program);
      // The code 0x50046 and a successful answer with no program are treated alike, and this must
      // be tested before the general error return.
      if (e == 0x50046u || (!e && !program)) return fail(SRV_VAR_NO_PROGRAM, F_VAR_DEFINED);
      if (e) return fail(e, F_VAR_DEFINED);
      e = eid(srv_GlobalVarIdGet(t, name.c_str(), program, &found));
      break;
    }
    case 2:
    case 3: {
      std::string name(text, strnlen(text, 23));
      if (name.empty() || name.size() > 22) return fail(SRV_VAR_UNDEFINED, F_VAR_DEFINED);
      e = sfcVarResolve(t, element, name, &found, nullptr, nullptr);
      if (e == 0x50046u) return fail(SRV_VAR_NO_PROGRAM, F_VAR_DEFINED);
      // Asking for a group and finding an SFC body, or the reverse, gives SRV_VAR_OTHER_KIND. A
      // hit of any other kind, such as a global variable, counts as undefined.
      if (e == 0 && kindOf(found) != (kind == 2 ? OK_PROC_GROUP : OK_SFC_BODY))
        return fail(kindOf(found) == OK_PROC_GROUP || kindOf(found) == OK_SFC_BODY ? SRV_VAR_OTHER_KIND
                                                                                   : SRV_VAR_UNDEFINED,
                    F_VAR_DEFINED);
      break;
    }
    default: return fail(RES_NOT_SUPPORTED, F_VAR_DEFINED);
  }
  // The lookups of all kinds leave their result in e, so the misses are mapped here in one place
  // before real failures pass through.
  if (notFound(e)) return fail(SRV_VAR_UNDEFINED, F_VAR_DEFINED);
  if (e) return fail(e, F_VAR_DEFINED);
  *variable = found;
  return 0;
}

// The return code is the whole answer: 0 means that the element's CPU has a program. The name is
// tested for length and form but not looked up.
uint64_t srv_GlobalVarSymbolTableExist(uint16_t t, uint64_t element, const char* name) {
  MORRIN_INJECT("srv_GlobalVarSymbolTableExist", F_SYMBOL_TABLE);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_SYMBOL_TABLE);
  if (kindOf(element) == OK_NONE) return fail(RES_NOT_FOUND, F_SYMBOL_TABLE);
  const std::size_t n = strnlen(name, 52);
  if (n > 51) return fail(0x1008Du, F_SYMBOL_TABLE);
  if (std::uint32_t e = nameRefusal(std::string(name, n).c_str(), OK_GLOBAL_VAR)) return fail(e, F_SYMBOL_TABLE);
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, element, &cpu)) return fail(e, F_SYMBOL_TABLE);
  // A missing CPU and a missing program have separate codes, so the caller can tell which step
  // failed.
  if (!cpu) return fail(SRV_NO_SYMBOL_TABLE, F_SYMBOL_TABLE);
  std::uint64_t program = 0;
  std::uint32_t e = representative(t, cpu, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (e == 0x50046u || (!e && !program)) return fail(SRV_NO_SYMBOL_TABLE_2, F_SYMBOL_TABLE);
  return fail(e, F_SYMBOL_TABLE);
}

// Hands the record on to sfcSimMapping within a nested transaction; only its pointer is checked
// here, not its content.
uint64_t srv_Y5ChainDbElemStatesSet(uint16_t t, uint64_t element, const void* record) {
  MORRIN_INJECT("srv_Y5ChainDbElemStatesSet", F_CHAIN_STATES);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_CHAIN_STATES);
  if (kindOf(element) == OK_NONE) return fail(RES_NOT_FOUND, F_CHAIN_STATES);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CHAIN_STATES);
  if (std::uint32_t e = sfcSimMapping(n.t(), element, 3, record, nullptr)) return fail(e, F_CHAIN_STATES);
  return fail(n.commit(), F_CHAIN_STATES);
}

}  // extern "C"

}  // namespace talvex::morrin
