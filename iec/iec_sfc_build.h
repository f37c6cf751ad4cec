// What the builders of an imported SFC chart share: the frame every builder
// runs in (its own function id, trace scope and result), the lists of
// content codes a caller takes again from a builder, the guard against
// looping or too deep trees, the working lists of steps and jumps, and the
// builders themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <unordered_set>

#include <morrin.h>
#include <quassel.h>
#include <talvex/iec_sfc.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include "DlVector.h"
#include "dlAllocBase.h"
#include "es_log.h"
#include "gl_dh_error.h"
#include "gl_error.h"

namespace talvex::iec::sfc {

inline constexpr const char* kFile = "iec_sfc";
// Location of a record refused because it was reached twice or too deep.
inline constexpr std::uint16_t kTreeRefusedAt = 92;

// The content codes a caller records again when a builder it called answers
// one of them.
using Codes = std::initializer_list<std::uint32_t>;
#define IEC_SFC_SERVER_CODES SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, RES_TEXT_TOO_LONG, 0x1025Du, 0x1025Eu, 0x1025Fu, 0x10260u
inline constexpr Codes kAllCodes = {IEC_SFC_SERVER_CODES, RES_NAME_IN_USE, 0x102C6u, 0x102C7u, 0x102C8u, 0x102C9u, 0x102CAu,
                                    0x102CBu, 0x102CCu, 0x102CDu, 0x102CEu, 0x102CFu, 0x102D0u};
inline constexpr Codes kStepCodes = {IEC_SFC_SERVER_CODES, RES_NAME_IN_USE, 0x102C6u, 0x102C7u, 0x102CAu, 0x102CBu, 0x102CFu};
inline constexpr Codes kTransitionCodes = {IEC_SFC_SERVER_CODES, RES_NAME_IN_USE, 0x102C7u, 0x102CCu, 0x102CDu, 0x102D0u};
inline constexpr Codes kActionCodes = {IEC_SFC_SERVER_CODES, 0x102C6u, 0x102C7u, 0x102CBu};
inline constexpr Codes kConditionCodes = {IEC_SFC_SERVER_CODES, 0x102C7u, 0x102CCu, 0x102CDu, 0x102D0u};
inline constexpr Codes kStatementCodes = {IEC_SFC_SERVER_CODES, 0x102C7u};
inline constexpr Codes kOperandCodes = {IEC_SFC_SERVER_CODES};
inline constexpr Codes kExpressionCodes = {IEC_SFC_SERVER_CODES, 0x102C7u, 0x102D0u};

inline bool among(std::uint32_t e, Codes codes) {
  for (std::uint32_t c : codes)
    if (c == e) return true;
  return false;
}

// The records one import has entered, so that a record reached twice (a
// pointer cycle) and branches nested too deep are refused. Set by write-all
// for the length of its call.
struct TreeGuard {
  std::unordered_set<const void*> seen;
  int depth = 0;
};
// Records the library makes on its own stack to wrap the caller's (a jump's
// chain, a loop's or jump's transition) are forgotten once built, so that the
// next wrapper at the same address is not taken for a record reached twice.
void treeGuardForget(const void* record);
TreeGuard* treeGuard();
void treeGuardSet(TreeGuard* guard);

// One builder's call: its result under its own function id, its trace scope.
class Frame {
 public:
  Frame(std::int32_t fid, const char* name) : ctx_(fid), scope_(name) { ctx_.Set(RES_OK, 0, &result_); }
  // A fault of the caller's tree: the record's flag (may be null), the code.
  [[noreturn]] void fault(std::int32_t* flag, std::uint32_t code, std::uint16_t at) {
    if (flag) *flag = 1;
    ctx_.ThrowCode(kFile, __LINE__, code, at, kActionDecide);
  }
  [[noreturn]] void code(std::uint32_t code, std::uint16_t at) { ctx_.ThrowCode(kFile, __LINE__, code, at, kActionDecide); }
  // A failed server or store call is passed on at the location.
  void call(std::uint64_t r, std::uint16_t at) {
    if (failed(r)) ctx_.ThrowResult(kFile, __LINE__, r, at, kActionDecide);
  }
  // A builder's answer: a content code of the list is recorded again at
  // again, any other failure passed on at other.
  void sub(std::uint64_t r, Codes codes, std::uint16_t again, std::uint16_t other) {
    if (!failed(r)) return;
    if (among(errorId(r), codes)) code(errorId(r), again);
    ctx_.ThrowResult(kFile, __LINE__, r, other, kActionDecide);
  }
  // Enters a record of the tree: refused when it was entered before.
  void enter(const void* record, std::int32_t* flag) {
    TreeGuard* g = treeGuard();
    if (!g) return;
    if (!g->seen.insert(record).second) fault(flag, RES_INVALID_VALUE, kTreeRefusedAt);
  }
  std::uint64_t ok(std::uint16_t at) {
    ctx_.Set(RES_OK, at, &result_);
    return result_;
  }
  std::uint64_t caught(const GlDhError& e) { return ctx_.Convert(e); }
  ApiTraceScope& scope() { return scope_; }

 private:
  ApiResultContext ctx_;
  ApiTraceScope scope_;
  std::uint64_t result_ = 0;
};

// One level deeper in the tree for the life of the object; refused beyond
// IEC_SFC_DEPTH_MAX levels.
class Deeper {
 public:
  Deeper(Frame& f, std::int32_t* flag) {
    TreeGuard* g = treeGuard();
    if (!g) return;
    if (g->depth >= IEC_SFC_DEPTH_MAX) f.fault(flag, RES_INVALID_VALUE, kTreeRefusedAt);
    guard_ = g;
    ++g->depth;
  }
  ~Deeper() {
    if (guard_) --guard_->depth;
  }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;

 private:
  TreeGuard* guard_ = nullptr;
};

// Runs a builder's body in its frame: the body returns its success location.
template <typename Body>
std::uint64_t build(std::int32_t fid, const char* name, Body&& body) {
  Frame f(fid, name);
  try {
    return f.ok(body(f));
  } catch (const GlDhError& e) {
    return f.caught(e);
  }
}

// A text of the caller's record copied into a zeroed local of width + 1
// bytes: at most width characters, read no further than the field's size.
// False when the field holds no end within its size and width fills it.
inline bool textCopy(const char* field, std::size_t size, std::size_t width, char* out) {
  std::memset(out, 0, width + 1);
  std::size_t n = strnlen(field, size);
  if (n == size && width + 1 >= size) return false;  // no end inside the field
  if (n > width) n = width;
  std::memcpy(out, field, n);
  return true;
}

// The kind of an object; OK_NONE when there is none.
inline std::uint16_t kindOfId(std::uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (failed(tms_ObjectTypeGet(id, &k))) return OK_NONE;
  return k;
}

// The working lists of one write-all call.
using ElementList = DlVector<IecSfcSElement*, 10, dlAllocBase>;
struct SfcBuildLists {
  ElementList jumps;
  ElementList steps;
};

// Structure builders.
std::uint64_t iec_PrivSfcSeqCreate(std::uint16_t t, IecSfcSeqRecord* rec, std::uint64_t parent, std::uint64_t previous,
                                   std::uint64_t* id, SfcBuildLists* lists, bool firstStep);
std::uint64_t iec_PrivSfcSElementCreate(std::uint16_t t, IecSfcSElement* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id, SfcBuildLists* lists,
                                        bool firstStep);
std::uint64_t iec_PrivSfcTElementCreate(std::uint16_t t, IecSfcTElement* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id, SfcBuildLists* lists);
std::uint64_t iec_PrivSfcStepCreate(std::uint16_t t, IecSfcStep* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id);
std::uint64_t iec_PrivSfcTransitionCreate(std::uint16_t t, IecSfcTransition* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id);
std::uint64_t iec_PrivSfcTriggerCreate(std::uint16_t t, IecSfcTrigger* rec, std::uint64_t sequence, std::uint64_t* id);
std::uint64_t iec_PrivSfcSimSeqCreate(std::uint16_t t, IecSfcSimSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id, SfcBuildLists* lists);
std::uint64_t iec_PrivSfcSelSeqCreate(std::uint16_t t, IecSfcSelSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id, SfcBuildLists* lists);
std::uint64_t iec_PrivSfcLoopCreate(std::uint16_t t, IecSfcLoop* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists);
std::uint64_t iec_PrivSfcJumpCreate(std::uint16_t t, IecSfcJump* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists, bool firstStep);
std::uint64_t iec_PrivSfcSSeqCreate(std::uint16_t t, IecSfcSSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists, bool firstStep);
std::uint64_t iec_PrivSfcTSeqCreate(std::uint16_t t, IecSfcTSeq* rec, std::uint64_t parent, std::uint64_t previous,
                                    std::uint64_t* id, SfcBuildLists* lists);
std::uint64_t iec_PrivSfcOperationParasSet(std::uint16_t t, std::uint64_t body, const IecSfcRecord* rec);
std::uint64_t iec_PrivSfcOperationParaBoolSet(std::uint16_t t, std::uint64_t body, std::int32_t index,
                                              std::int32_t value);

// Logic builders.
std::uint64_t iec_PrivSfcActionCreate(std::uint16_t t, IecSfcAction* rec, std::uint64_t parent, std::uint64_t previous,
                                      std::uint64_t* id);
std::uint64_t iec_PrivSfcAssignmentCreate(std::uint16_t t, IecSfcAssignment* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id);
std::uint64_t iec_PrivSfcPrimExprCreate(std::uint16_t t, IecSfcPrimExpr* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id);
std::uint64_t iec_PrivSfcConditionCreate(std::uint16_t t, IecSfcBoolExpr* root, std::uint64_t parent,
                                         std::int32_t unused);
std::uint64_t iec_PrivSfcBoolExprCreate(std::uint16_t t, IecSfcBoolExpr* rec, std::uint64_t parent,
                                        std::uint64_t previous, std::uint64_t* id);
std::uint64_t iec_PrivSfcComparisonCreate(std::uint16_t t, IecSfcComparison* rec, std::uint64_t parent,
                                          std::uint64_t previous, std::uint64_t* id);

}  // namespace talvex::iec::sfc
