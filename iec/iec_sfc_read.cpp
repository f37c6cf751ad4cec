// SFC charts read back in the shapes of the import: the chart record, the
// topology one element at a time in the older view (one main step sequence)
// and in the view with named sequences, the logic elements, the ids that lead
// from an element to its chart, sequence and topology element, and the
// operator-station information of a logic element.
#include <charconv>
#include <cstdio>

#include <morrin/core/attributes.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/action.h>
#include <records/assignment_statement.h>
#include <records/boolean_expression.h>
#include <records/comparison.h>
#include <records/prim_expr.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/step.h>
#include <records/transition.h>

#include "iec_sfc_build.h"

namespace talvex::iec::sfc::read {
namespace {

// Each number is the first argument of one entry point's frame, and the three kWorker ones go to
// build for the nested workers. The V6.0 numbers lie at no fixed distance from the older ones
// (0x507D0 and 0x507DF are 15 apart, 0x50898 and 0x508A2 are 10), so each must be written out.
constexpr std::int32_t kRead = 0x507D0;
constexpr std::int32_t kReadV60 = 0x507DF;
constexpr std::int32_t kTopoElemRead = 0x50898;
constexpr std::int32_t kTopoElemReadV60 = 0x508A2;
constexpr std::int32_t kTopographyGet = 0x5089A;
constexpr std::int32_t kTopographyGetV60 = 0x508A4;
constexpr std::int32_t kLanguageElemRead = 0x50834;
constexpr std::int32_t kLanguageEleGet = 0x50835;
constexpr std::int32_t kTopoEleSfcIdGet = 0x50899;
constexpr std::int32_t kTopoEleSequenceIdGet = 0x5089B;
constexpr std::int32_t kLanguageEleTopoEleIdGet = 0x50836;
constexpr std::int32_t kOsInfoRead = 0x508AC;
constexpr std::int32_t kWorkerTopo = 0x5143C;
constexpr std::int32_t kWorkerTopoV60 = 0x5143E;
constexpr std::int32_t kWorkerLanguage = 0x5141E;

// Chooses between the two shapes of one and the same data. It decides the worker number and the
// kinds shown in topoWorker, and the filter and the accepted containers in topography.
enum class View { Old, V60 };

// Ends the call with a code found here. __LINE__ is the line of this helper wherever it is called
// from, so the at number is what tells the places of a function apart. Keep it distinct when a
// check is added.
[[noreturn]] void code(ApiResultContext& ctx, std::uint32_t c, std::uint16_t at) {
  ctx.ThrowCode(kFile, __LINE__, c, at, kActionDecide);
}
// Passes a failed result of a lower call on as it is and does nothing otherwise. Answers with a
// meaning of their own, such as TMS_LINK_LAST or TMS_LINK_NONE, have to be tested before the
// result is handed to it.
void call(ApiResultContext& ctx, std::uint64_t r, std::uint16_t at) {
  if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, at, kActionDecide);
}
// A worker's answer: the wrong-kind code recorded again, others passed on.
void worker(ApiResultContext& ctx, std::uint64_t r, std::uint16_t again, std::uint16_t other) {
  // The two positions keep apart an element of a kind the worker does not describe (again) and a
  // failure met while reading a proper one (other).
  if (!failed(r)) return;
  if (errorId(r) == IEC_SFC_WRONG_KIND) code(ctx, IEC_SFC_WRONG_KIND, again);
  ctx.ThrowResult(kFile, __LINE__, r, other, kActionDecide);
}

// A stored record of an object, at least size bytes.
const void* stored(Frame& f, std::uint16_t t, std::uint64_t id, std::size_t size, std::uint16_t at) {
  // The size is compared before the pointer is handed out, because the rec:: fields are then read
  // from it at fixed places. A record shorter than size counts as inconsistent data. All three
  // failures share one position.
  const void* p = nullptr;
  f.call(tms_ObjectRead(t, id, &p), at);
  std::uint32_t have = 0;
  f.call(tms_ObjectSizeGet(id, &have), at);
  if (have < size) f.code(RES_DB_INCONSISTENT, at);
  return p;
}
// The same read for code that runs directly in an entry point's frame, where failures go through
// the ApiResultContext and not through a worker's Frame.
const void* storedIn(ApiResultContext& ctx, std::uint16_t t, std::uint64_t id, std::size_t size, std::uint16_t at) {
  const void* p = nullptr;
  call(ctx, tms_ObjectRead(t, id, &p), at);
  std::uint32_t have = 0;
  call(ctx, tms_ObjectSizeGet(id, &have), at);
  if (have < size) code(ctx, RES_DB_INCONSISTENT, at);
  return p;
}

// A chart stands for its body.
std::uint64_t bodyOf(ApiResultContext& ctx, std::uint16_t t, std::uint64_t id, std::uint16_t failedAt,
                     std::uint16_t kindAt) {
  // An id of another kind comes back unchanged and unchecked, so callers may pass sequences or
  // block types through here. One that needs a body must test the kind itself, as chartRead does.
  if (kindOfId(id) != OK_CHART) return id;
  std::uint64_t body = 0;
  call(ctx, srv_ReplicationIdGet(t, id, &body), failedAt);
  if (kindOfId(body) != OK_SFC_BODY) code(ctx, IEC_SFC_WRONG_KIND, kindAt);
  return body;
}

// The name of an object as the server gives it, cut to width characters.
void nameOf(Frame& f, std::uint16_t t, std::uint64_t id, char* out, std::size_t width, std::uint16_t at) {
  // No terminator is written: out has to be zeroed beforehand and be longer than width to end as a
  // string. The name is fetched into a local buffer first, so a failing call leaves out untouched.
  char name[52] = {};
  f.call(srv_ObjectNameGet(t, id, name), at);
  std::memcpy(out, name, strnlen(name, width));
}

// Copies at most N - 1 characters and leaves the rest of out alone, so the terminator is the zero
// the caller's memset put there. With N = 17 a text of 20 characters keeps its first 16, and
// out[16] stays zero.
template <std::size_t N>
void textOf(const void* p, const rec::Text& field, char (&out)[N]) {
  char buffer[N + 1] = {};
  field.get(p, buffer, sizeof buffer);
  std::memcpy(out, buffer, strnlen(buffer, N - 1));
}

// Pointers into the caller's output record. They let one worker fill both record types, which
// share no common type here. Apart from the kind, only the part that belongs to the element found
// is written.
struct TopoParts {
  std::int32_t* kind;
  IecSfcStep* step;
  IecSfcTransition* transition;
  IecSfcJump* jump;
  IecSfcSeqRecord* seq;  // null in the older view
};

// The element id of kind (as kindOfId answers it) into out.
std::uint64_t topoWorker(std::uint16_t t, std::uint64_t id, std::uint16_t kind, const TopoParts& out, View view) {
  // Nothing is cleared here: topography and topoElemRead zero the record first, and the empty
  // fields and string ends below depend on it. The kind comes as an argument because both callers
  // have already worked it out.
  const bool v6 = view == View::V60;
  return build(v6 ? kWorkerTopoV60 : kWorkerTopo, v6 ? "iec_PrivSfcTopoElemReadV6_0" : "iec_PrivSfcTopoElemRead",
               [&](Frame& f) -> std::uint16_t {
                 ApiTraceScope& s = f.scope();
                 // The cases that end in f.code have no break. They rely on f.code not returning,
                 // otherwise they would run on into the next case.
                 switch (kind) {
                   case OK_S_SEQ:
                     if (v6) {
                       std::uint64_t parent = 0;
                       // Only the parent tells a main sequence from one inside a branch: directly
                       // below a body or block type it is the main one, anywhere else it stays
                       // S_SEQ. The older view needs no such distinction and skips the lookup.
                       f.call(tms_PcLinkParentGet(t, LK_ELEMENT, id, &parent), 14);
                       const std::uint16_t pk = kindOfId(parent);
                       if (pk == OK_SFC_BODY || pk == OK_BLOCK_TYPE) {
                         // The main sequence of a chart of older data shows as a named sequence.
                         *out.kind = SEQ;
                         out.seq->id = id;
                         // The stored element has no name or flags of a named sequence to read, so
                         // fixed ones are given: the name SEQ1 and 1 in both flags.
                         std::strcpy(out.seq->name, "SEQ1");
                         out.seq->firstFlag = 1;
                         out.seq->secondFlag = 1;
                         s.Output("OUT: topoEle = Transformation nach V6-Sicht:  S_SEQ (Datenversion < V6.0) ==> SEQ");
                         break;
                       }
                     }
                     *out.kind = S_SEQ;
                     s.Output("OUT: topoEle = S_SEQ");
                     break;
                   case OK_T_SEQ:
                     *out.kind = T_SEQ;
                     s.Output("OUT: topoEle = T_SEQ");
                     break;
                   case OK_SIMULTANOUS_SEQ:
                     *out.kind = SIMULTANOUS_SEQ;
                     s.Output("OUT: topoEle = SIMULTANOUS_SEQ");
                     break;
                   case OK_SELECTION_SEQ:
                     *out.kind = SELECTION_SEQ;
                     s.Output("OUT: topoEle = SELECTION_SEQ");
                     break;
                   case OK_LOOP:
                     *out.kind = LOOP;
                     s.Output("OUT: topoEle = LOOP");
                     break;
                   case OK_STEP: {
                     *out.kind = STEP;
                     IecSfcStep& st = *out.step;
                     st.id = id;
                     // The step's name is asked from the server and cut to 16 characters, while
                     // its comment and settings come from the stored record. A transition below
                     // takes its name from the record itself.
                     nameOf(f, t, id, st.name, 16, 18);
                     const void* p = stored(f, t, id, rec::step::kSize, 16);
                     textOf(p, rec::step::comment, st.comment);
                     st.firstSetting = rec::step::minTime.get(p);
                     st.secondSetting = rec::step::supervisionTime.get(p);
                     st.position = rec::step::stepKind.get(p);
                     st.thirdSetting = rec::step::confirmation.get(p);
                     s.Output("OUT: topoEle = STEP %s", st.name);
                     break;
                   }
                   case OK_TRANSITION: {
                     *out.kind = TRANSITION;
                     IecSfcTransition& tr = *out.transition;
                     tr.id = id;
                     const void* p = stored(f, t, id, rec::transition::kSize, 20);
                     textOf(p, rec::transition::name, tr.name);
                     // to_chars writes no terminator, so one is put where it stopped, and the end
                     // passed to it leaves room for that byte. An unnamed transition with number
                     // 12 is thus called "12".
                     if (!tr.name[0])  // the number, as "%u" prints it
                       *std::to_chars(tr.name, tr.name + sizeof tr.name - 1, rec::transition::number.get(p)).ptr = '\0';
                     textOf(p, rec::transition::comment, tr.comment);
                     s.Output("OUT: topoEle = TRANSITION %s", tr.name);
                     break;
                   }
                   case OK_JUMP: {
                     *out.kind = JUMP;
                     IecSfcJump& j = *out.jump;
                     j.id = id;
                     std::uint64_t target = 0;
                     const std::uint64_t r = tms_PcLinkParentGet(t, LK_JUMP_TARGET, id, &target);
                     // A jump that has no target yet is valid. It is let through before f.call
                     // would refuse the answer, and its target fields stay zero from the caller's
                     // memset, so the trace line prints an empty name.
                     if (errorId(r) != TMS_NO_PARENT) {
                       f.call(r, 14);
                       j.targetId = target;
                       // Only a step is accepted as target. For a simultaneous sequence or a loop
                       // the kind is noted and the element is refused all the same, each case with
                       // its own position.
                       switch (kindOfId(target)) {
                         case OK_STEP:
                           j.targetKind = STEP;
                           nameOf(f, t, target, j.target, 16, 4);
                           break;
                         case OK_SIMULTANOUS_SEQ:
                           j.targetKind = SIMULTANOUS_SEQ;
                           f.code(RES_INVALID_VALUE, 8);
                         case OK_LOOP:
                           j.targetKind = LOOP;
                           f.code(RES_INVALID_VALUE, 10);
                         default: f.code(RES_INVALID_VALUE, 12);
                       }
                     }
                     s.Output("OUT: topoEle = JUMP TO %s", j.target);
                     break;
                   }
                   case OK_SEQ:
                     // The older view knows no named sequences and has no record for one (out.seq
                     // is null), so only the kind is given. Whether the chart has more than one
                     // sequence is not looked at here; topography refuses that case during the
                     // walk.
                     if (!v6) {
                       *out.kind = S_SEQ;
                       s.Output("OUT: topoEle = SEQ:  Transformation nach V5-Sicht ==> S_SEQ");
                       break;
                     } else {
                       *out.kind = SEQ;
                       IecSfcSeqRecord& q = *out.seq;
                       q.id = id;
                       const void* p = stored(f, t, id, rec::seq::kSize, 21);
                       textOf(p, rec::seq::name, q.name);
                       textOf(p, rec::seq::comment, q.comment);
                       q.firstFlag = rec::seq::priority.get(p);
                       q.secondFlag = rec::seq::number.get(p);
                       s.Output("OUT: topoEle = SEQ %s", q.name);
                       break;
                     }
                   case OK_SEQ_TRIGGER:
                     // A sequence trigger exists only in the V6.0 view. In the older one it is
                     // refused like any unknown kind.
                     if (v6) {
                       *out.kind = SEQ_TRIGGER;
                       s.Output("OUT: topoEle = SEQ_TRIGGER");
                       break;
                     }
                     f.code(IEC_SFC_WRONG_KIND, 2);
                   default: f.code(IEC_SFC_WRONG_KIND, 2);
                 }
                 return 24;
               });
}

// The older element has no sequence part, hence the null. It is sound only together with
// View::Old, since the V6.0 branches of topoWorker write through seq without testing it.
TopoParts partsOf(OutSfcTopoElement* o) {
  return {&o->kind, &o->element.step, &o->element.transition, &o->element.jump, nullptr};
}
TopoParts partsOf(OutSfcTopoElementV6_0* o) {
  return {&o->kind, &o->element.step, &o->element.transition, &o->element.jump, &o->element.seq};
}

// The operand record of a child of a statement or comparison.
void operandChild(Frame& f, std::uint16_t t, std::uint64_t child, IecSfcPrimExpr* operand, std::uint16_t againAt,
                  std::uint16_t otherAt, std::uint16_t kindAt);

// Fills the record for one logic element. Assignments and comparisons carry their operands inside
// their own record, which operandChild gets by calling back into this function; a boolean
// expression only tells whether it is nested, and its children are walked with
// iec_SfcLanguageEleGet.
std::uint64_t languageWorker(std::uint16_t t, std::uint64_t id, OutSfcLanguageElement* out) {
  return build(kWorkerLanguage, "iec_PrivSfcLanguageElemRead", [&](Frame& f) -> std::uint16_t {
    // Cleared before the kind is checked, so a refused id leaves an empty record. The zeros also
    // serve as string ends and as the right operand of a comparison that has only one.
    std::memset(out, 0, sizeof *out);
    const std::uint16_t k = kindOfId(id);
    if (!isAnyOf(k, {OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON, OK_PRIM_EXPR, OK_ACTION}))
      f.code(IEC_SFC_WRONG_KIND, 2);
    const void* p = nullptr;
    if (k == OK_ACTION) {
      p = stored(f, t, id, rec::action::kSize, 4);
      out->kind = SLE_ACTION;
      out->element.action.kind = rec::action::actionKind.get(p);
      out->element.action.id = id;
    } else if (k == OK_ASSIGNMENT_STATEMENT) {
      p = stored(f, t, id, rec::assignment_statement::kSize, 4);
      out->kind = SLE_ASSIGNMENT_STATEMENT;
      IecSfcAssignment& a = out->element.assignment;
      a.id = id;
      a.qualifier = rec::assignment_statement::qualifier.get(p);
      std::uint64_t cursor = 0, first = 0, second = 0;
      std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, id, &cursor, &first);
      // An assignment needs two operands. No child at all, or a first child that is already the
      // last, means broken data.
      if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_LAST})) f.code(RES_DB_INCONSISTENT, 6);
      f.call(r, 8);
      operandChild(f, t, first, &a.left, 10, 12, 14);
      r = tms_PcLinkNext(t, MODE_NEXT, LK_ELEMENT, id, &cursor, &second);
      if (isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_NONE})) f.code(RES_DB_INCONSISTENT, 16);
      // TMS_LINK_LAST is the normal answer for the second operand: it comes with a child and says
      // that no other follows. That is why it is kept away from f.call.
      if (errorId(r) != TMS_LINK_LAST) f.call(r, 18);
      operandChild(f, t, second, &a.right, 20, 22, 24);
    } else if (k == OK_COMPARISON) {
      p = stored(f, t, id, rec::comparison::kSize, 4);
      out->kind = SLE_COMPARISON;
      IecSfcComparison& c = out->element.comparison;
      c.id = id;
      c.op = rec::comparison::opCode.get(p);
      std::uint64_t cursor = 0, first = 0, second = 0;
      std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, id, &cursor, &first);
      // Operator code 1 takes a single operand, so there the first child may also be the last.
      // With any other code a lone child is inconsistent data.
      if (errorId(r) == TMS_LINK_NONE || (errorId(r) == TMS_LINK_LAST && c.op != 1)) f.code(RES_DB_INCONSISTENT, 26);
      if (errorId(r) != TMS_LINK_LAST) f.call(r, 28);
      operandChild(f, t, first, &c.left, 30, 32, 34);
      // For code 1 the right operand is not looked for and stays zero.
      if (c.op != 1) {
        r = tms_PcLinkNext(t, MODE_NEXT, LK_ELEMENT, id, &cursor, &second);
        if (isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_NONE})) f.code(RES_DB_INCONSISTENT, 36);
        if (errorId(r) != TMS_LINK_LAST) f.call(r, 38);
        operandChild(f, t, second, &c.right, 40, 42, 44);
      }
    } else if (k == OK_BOOLEAN_EXPRESSION) {
      p = stored(f, t, id, rec::boolean_expression::kSize, 4);
      out->kind = SLE_BOOLEAN_EXPRESSION;
      IecSfcBoolExpr& b = out->element.boolExpr;
      b.id = id;
      b.op = rec::boolean_expression::opCode.get(p);
      b.secondCode = rec::boolean_expression::secondCode.get(p);
      std::uint64_t cursor = 0, first = 0;
      const std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, id, &cursor, &first);
      if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_NONE, TMS_LINK_LAST})) f.call(r, 46);
      // Looks at the first child only: 1 if that is itself a boolean expression, 0 if it is of
      // another kind or if there is no child. An expression without children is no error here.
      b.nested = errorId(r) != TMS_LINK_NONE && kindOfId(first) == OK_BOOLEAN_EXPRESSION ? 1 : 0;
    } else {
      p = stored(f, t, id, rec::prim_expr::kSize, 4);
      out->kind = SLE_PRIM_EXPR;
      IecSfcPrimExpr& e = out->element.primExpr;
      e.id = id;
      e.typeCode = rec::prim_expr::dataType.get(p);
      e.secondCode = static_cast<std::uint16_t>(rec::prim_expr::typeDetail.get(p));
      std::uint64_t dropped = 0;
      char reference[SRV_VAR_PATH_SIZE] = {};
      // The type code read from the record above is passed in by address together with the kind,
      // so the value left after this call is the one that counts. The reference goes to a buffer
      // of full path size first, then as much as fits is copied.
      f.call(srv_SfcAccessGet(t, id, &e.kind, &e.typeCode, reference, &dropped, e.access, e.value), 48);
      std::memcpy(e.reference, reference, sizeof e.reference - 1);
      e.value[sizeof e.value - 1] = '\0';
      // For this pairing of kind and type the value is rewritten as a keyword, judged by its first
      // character: "0", "f" or "F" in front gives FALSE, anything else TRUE, so "1" becomes TRUE.
      // The character is saved first because the memset wipes it, and the whole field is cleared
      // so nothing of a longer old text remains.
      if (e.kind == 4 && e.typeCode == 1) {
        const char c = e.value[0];
        std::memset(e.value, 0, sizeof e.value);
        std::strcpy(e.value, c == '0' || c == 'f' || c == 'F' ? "FALSE" : "TRUE");
      }
    }
    return 62;
  });
}

void operandChild(Frame& f, std::uint16_t t, std::uint64_t child, IecSfcPrimExpr* operand, std::uint16_t againAt,
                  std::uint16_t otherAt, std::uint16_t kindAt) {
  // The child is read into a record of its own and copied only once its kind is known to be a
  // primary expression. The kind is tested after the read, so a child of another kind is first
  // read in full, with its own operands, and then refused.
  OutSfcLanguageElement inner;
  const std::uint64_t r = languageWorker(t, child, &inner);
  if (errorId(r) == IEC_SFC_WRONG_KIND) f.code(IEC_SFC_WRONG_KIND, againAt);
  f.call(r, otherAt);
  if (inner.kind != SLE_PRIM_EXPR) f.code(RES_DB_INCONSISTENT, kindAt);
  *operand = inner.element.primExpr;
}

// The body record's values into the chart records.
template <typename Out>
void chartRead(ApiResultContext& ctx, std::uint16_t t, const std::uint64_t* chart, Out* out, std::uint64_t* body) {
  // Checks the arguments and finds the body; no value of the chart is read here. The two callers
  // fetch the record and fill out themselves.
  if (!chart || !out) code(ctx, RES_INVALID_VALUE, 2);
  *body = bodyOf(ctx, t, *chart, 4, 6);
  // bodyOf has checked the kind only for a chart id. This test covers an id that was passed
  // through unchanged, so that a body is accepted and, say, a step is not.
  if (kindOfId(*body) != OK_SFC_BODY) code(ctx, IEC_SFC_WRONG_KIND, 6);
}

template <typename Out>
std::uint64_t topography(std::int32_t fid, View view, std::int32_t mode, std::uint64_t container, std::uint64_t* cursor,
                         std::uint64_t* element, Out* out, std::uint16_t t) {
  // Done outside the frame, so the record is empty also when a null cursor or element is refused
  // below.
  if (out) std::memset(out, 0, sizeof *out);
  // The walk runs on a copy of the cursor, which is written back at the end only if the call
  // succeeds or finds no further element.
  std::uint64_t walk = cursor ? *cursor : 0;
  const bool v6 = view == View::V60;
  const std::uint64_t result =
      ExceptionFrame(fid, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
        if (!cursor || !element || !out) code(ctx, RES_INVALID_VALUE, 2);
        *element = 0;
        std::uint64_t c = container;
        const std::uint16_t k = kindOfId(c);
        // A deleted container (its kind is still known) has no elements to
        // answer "none" for: the store's read refuses it.
        if (k) {
          const void* stored = nullptr;
          call(ctx, tms_ObjectRead(h, c, &stored), 12);
        }
        if (k == OK_CHART) {
          // From here on c may differ from container. The children hang on the body, not on the
          // chart.
          c = bodyOf(ctx, h, c, 4, 6);
        } else if (k == OK_TRANSITION || k == OK_STEP || (v6 && k == OK_SEQ_TRIGGER)) {
          // Transitions and steps are valid containers without topology elements, so the answer is
          // "no item" and not an error. A sequence trigger gets the same answer in the V6.0 view,
          // but counts as a wrong kind in the older one.
          std::uint64_t none = 0;
          ctx.Set(RES_NO_ITEM, 10, &none);
          return;
        } else if (!(k >= OK_S_SEQ && k <= OK_LOOP) && k != OK_SFC_BODY && k != OK_JUMP && k != OK_SEQ &&
                   !(v6 && k == OK_BLOCK_TYPE)) {
          // The test above takes the kinds from OK_S_SEQ to OK_LOOP as one range. It holds as long
          // as the numbers between them belong to branch kinds alone.
          code(ctx, IEC_SFC_WRONG_KIND, 12);
        }
        std::uint64_t id = 0;
        // The filter matches what topoWorker can describe: it has no case for actions, and it
        // refuses sequence triggers in the older view.
        const std::uint64_t r = tms_PcLinkNextWithFilter(
            h, mode, LK_ELEMENT, c, v6 ? srv_FilterActions : srv_FilterSeqTriggersAndActions, &walk, &id);
        if (errorId(r) == TMS_LINK_NONE) {
          std::uint64_t none = 0;
          ctx.Set(RES_NO_ITEM, 28, &none);
          return;
        }
        // The last element comes with an answer of its own but is a full result. The flag is also
        // needed further down, to tell whether another sequence follows.
        const bool last = errorId(r) == TMS_LINK_LAST;
        if (!last) call(ctx, r, 30);
        // (Kinds read once: nothing changes the store while the call reads.)
        const std::uint16_t ck = c == container ? k : kindOfId(c);
        std::uint16_t ek = kindOfId(id);
        // A loop shows its body's elements and its transition, a jump its step and transition.
        const bool sBranch = ck == OK_JUMP && ek == OK_S_SEQ;
        // Of a loop only the T_SEQ is replaced by its content; an S_SEQ below it is shown as it
        // is. Below a jump both are replaced.
        const bool tBranch = (ck == OK_LOOP || ck == OK_JUMP) && ek == OK_T_SEQ;
        if (sBranch || tBranch) {
          // A second cursor is used for the step inside the branch. The outer one still stands on
          // the branch itself, so the next call goes on with the branch after it.
          std::uint64_t cur = 0, only = 0;
          const std::uint64_t rr = tms_PcLinkNext(h, MODE_FIRST, LK_ELEMENT, id, &cur, &only);
          if (isAnyOf(errorId(rr), {TMS_LINK_CHILD, TMS_LINK_NONE})) code(ctx, RES_DB_INCONSISTENT, sBranch ? 14 : 18);
          if (errorId(rr) != TMS_LINK_LAST) call(ctx, rr, sBranch ? 16 : 20);
          id = only;
          ek = kindOfId(id);
        }
        // One named sequence can pass as the main sequence of the older view, two cannot. In a
        // chart with two, the first one read is not the last, so the walk stops at once with this
        // code; in a chart with one, it is last and shown as S_SEQ.
        if (!v6 && ek == OK_SEQ && !last) code(ctx, IEC_SFC_OLD_VIEW_FULL, 22);
        worker(ctx, topoWorker(h, id, ek, partsOf(out), view), 24, 26);
        *element = id;
        std::uint64_t done = 0;
        ctx.Set(RES_OK, v6 ? 22 : 23, &done);
      });
  // After any other result the caller's cursor keeps its old value, so the same step can be tried
  // again.
  if (cursor && isAnyOf(errorId(result), {RES_OK, RES_NO_ITEM})) *cursor = walk;
  return result;
}

template <typename Out>
std::uint64_t topoElemRead(std::int32_t fid, View view, const std::uint64_t* element, Out* out, std::uint16_t t) {
  // Reads one element by its id, without a walk. Because of that, a loop or jump branch is
  // described as the sequence it is, where topography would show the element inside it.
  return ExceptionFrame(fid, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!element || !out) code(ctx, RES_INVALID_VALUE, 2);
    std::memset(out, 0, sizeof *out);
    std::uint64_t id = *element;
    // A deleted element (its kind still known) is refused with the store's
    // answer: a branch element's kind alone would describe it.
    const void* record = nullptr;
    std::uint16_t k = kindOfId(id);
    if (k != OK_NONE) call(ctx, tms_ObjectRead(h, id, &record), 3);
    if (k == OK_CHART) {
      id = bodyOf(ctx, h, id, 4, 6);
      k = kindOfId(id);
    }
    worker(ctx, topoWorker(h, id, k, partsOf(out), view), 8, 10);
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 12, &done);
  });
}

// Kinds a V6.0 topology element may be of.
bool topologyKind(std::uint16_t k) {
  // The same kinds that topoWorker has cases for in the V6.0 view; a kind added there belongs here
  // too. The two id lookups that use it know no older view, so they accept sequence triggers for
  // every caller.
  return isAnyOf(k, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP, OK_JUMP,
                     OK_SEQ, OK_SEQ_TRIGGER});
}
// Repeats the list languageWorker tests at its start, and the two have to change together. A
// condition is not in it: it is replaced by its root expression and never shown itself.
bool languageKind(std::uint16_t k) {
  return isAnyOf(k, {OK_ASSIGNMENT_STATEMENT, OK_BOOLEAN_EXPRESSION, OK_COMPARISON, OK_PRIM_EXPR, OK_ACTION});
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_SfcRead(const TvObjectId* chart, IecSfcRecordV5* out, TvTransaction t) {
  // Declared before the frame and therefore destroyed after it, so it spans the whole call
  // including the frame's end. The other entry points with an ExceptionFrame keep the same order.
  const Serial serial;
  return ExceptionFrame(kRead, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t body = 0;
    chartRead(ctx, h, chart, out, &body);
    namespace sb = rec::sfc_body;
    const void* p = storedIn(ctx, h, body, sb::kSize, 8);
    char comment[257] = {};
    call(ctx, srv_ObjectCommentGet(h, body, comment), 9);
    // Cleared only after the body, the record and the comment have been read. A failed call leaves
    // the caller's record as it was, unlike the element readers, which clear theirs first.
    std::memset(out, 0, sizeof *out);
    textOf(p, sb::name, out->name);
    std::memcpy(out->comment, comment, strnlen(comment, 256));
    // The caller knows these values by position alone, so their order is part of the interface.
    // The message lock and the two update cycles appear only in this older record; the V6.0 one
    // names the other seven as fields.
    const std::int32_t values[10] = {sb::operatingMode.get(p),   sb::messageLock.get(p),
                                     sb::reset.get(p),           static_cast<std::int32_t>(sb::osUpdateCycle.get(p)),
                                     sb::switchingMode.get(p),   static_cast<std::int32_t>(sb::esUpdateCycle.get(p)),
                                     sb::commandOutput.get(p),   sb::cyclicOperation.get(p),
                                     sb::timeMonitoring.get(p),  sb::attributeFlag.get(p)};
    std::memcpy(out->values, values, sizeof values);
    // The id given back is that of the body, also when the caller passed the chart.
    out->id = body;
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 10, &done);
  });
}

TALVEX_API TvResult iec_SfcReadV6_0(const TvObjectId* chart, IecSfcRecord* out, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kReadV60, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    std::uint64_t body = 0;
    chartRead(ctx, h, chart, out, &body);
    namespace sb = rec::sfc_body;
    const void* p = storedIn(ctx, h, body, sb::kSize, 8);
    char comment[257] = {};
    call(ctx, srv_ObjectCommentGet(h, body, comment), 9);
    // As in the older read, everything that can fail comes before this line, and the text copies
    // after it need the zeros as string ends.
    std::memset(out, 0, sizeof *out);
    textOf(p, sb::name, out->name);
    std::memcpy(out->comment, comment, strnlen(comment, 256));
    out->operatingMode = sb::operatingMode.get(p);
    out->reset = sb::reset.get(p);
    out->switchingMode = sb::switchingMode.get(p);
    out->commandOutput = sb::commandOutput.get(p);
    out->cyclicOperation = sb::cyclicOperation.get(p);
    out->timeMonitoring = sb::timeMonitoring.get(p);
    out->attributes = sb::attributeFlag.get(p);
    out->id = body;
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 10, &done);
  });
}

TALVEX_API TvResult iec_SfcTopoElemRead(const TvObjectId* element, OutSfcTopoElement* out, TvTransaction t) {
  const Serial serial;
  return topoElemRead(kTopoElemRead, View::Old, element, out, t);
}

TALVEX_API TvResult iec_SfcTopoElemReadV6_0(const TvObjectId* element, OutSfcTopoElementV6_0* out, TvTransaction t) {
  const Serial serial;
  return topoElemRead(kTopoElemReadV60, View::V60, element, out, t);
}

TALVEX_API TvResult iec_SfcTopographyGet(int32_t mode, TvObjectId container, uint64_t* cursor, TvObjectId* element,
                                         OutSfcTopoElement* out, TvTransaction t) {
  const Serial serial;
  return topography(kTopographyGet, View::Old, mode, container, cursor, element, out, t);
}

TALVEX_API TvResult iec_SfcTopographyGetV6_0(int32_t mode, TvObjectId container, uint64_t* cursor, TvObjectId* element,
                                             OutSfcTopoElementV6_0* out, TvTransaction t) {
  const Serial serial;
  return topography(kTopographyGetV60, View::V60, mode, container, cursor, element, out, t);
}

TALVEX_API TvResult iec_SfcLanguageElemRead(const TvObjectId* element, OutSfcLanguageElement* out, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kLanguageElemRead, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    // out is not cleared at this point. languageWorker does it as its first step.
    if (!element || !out) code(ctx, RES_INVALID_VALUE, 2);
    worker(ctx, languageWorker(h, *element, out), 4, 6);
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 8, &done);
  });
}

TALVEX_API TvResult iec_SfcLanguageEleGet(int32_t mode, TvObjectId parent, uint64_t* cursor, TvObjectId* element,
                                          OutSfcLanguageElement* out, TvTransaction t) {
  const Serial serial;
  if (out) std::memset(out, 0, sizeof *out);
  std::uint64_t walk = cursor ? *cursor : 0;
  const std::uint64_t result =
      ExceptionFrame(kLanguageEleGet, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
        if (!cursor || !element || !out) code(ctx, RES_INVALID_VALUE, 2);
        *element = 0;
        std::uint64_t p = parent;
        TmsFilter filter = srv_NoFilter;
        const std::uint16_t k = kindOfId(p);
        // Here all children are logic elements, or a condition that leads to one, so nothing is
        // filtered.
        if (isAnyOf(k, {OK_BOOLEAN_EXPRESSION, OK_ACTION, OK_TRANSITION, OK_STEP, OK_SEQ_TRIGGER})) {
          filter = srv_NoFilter;
        } else if (isAnyOf(k, {OK_BLOCK_TYPE, OK_SFC_BODY, OK_SEQ, OK_CHART})) {
          // These containers also hold topology elements, so only their actions are selected. A
          // chart is replaced by its body; the other three kinds pass through bodyOf unchanged.
          p = bodyOf(ctx, h, p, 4, 6);
          filter = srv_SelectActions;
        } else if (isAnyOf(k, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_JUMP,
                               OK_ASSIGNMENT_STATEMENT, OK_COMPARISON, OK_PRIM_EXPR})) {
          // A deleted parent has no elements to answer "none" for: the
          // store's answer to a read of it.
          const void* record = nullptr;
          // The kinds of this group have no logic elements to walk through. The operands of an
          // assignment or a comparison are already part of its own record, so they are not offered
          // again as children.
          call(ctx, tms_ObjectRead(h, p, &record), 3);
          std::uint64_t none = 0;
          ctx.Set(RES_NO_ITEM, 7, &none);
          return;
        } else {
          code(ctx, IEC_SFC_WRONG_KIND, 9);
        }
        std::uint64_t id = 0;
        const std::uint64_t r = tms_PcLinkNextWithFilter(h, mode, LK_ELEMENT, p, filter, &walk, &id);
        if (errorId(r) == TMS_LINK_NONE) {
          std::uint64_t none = 0;
          ctx.Set(RES_NO_ITEM, 20, &none);
          return;
        }
        if (errorId(r) != TMS_LINK_LAST) call(ctx, r, 22);
        if (kindOfId(id) == OK_CONDITION) {
          // A condition stands for its single root expression.
          if (k != OK_TRANSITION && k != OK_SEQ_TRIGGER) code(ctx, RES_DB_INCONSISTENT, 12);
          // The root is read with a cursor of its own, so the caller's walk stays on the condition
          // and continues after it.
          std::uint64_t cur = 0, root = 0;
          const std::uint64_t rr = tms_PcLinkNext(h, MODE_FIRST, LK_ELEMENT, id, &cur, &root);
          if (isAnyOf(errorId(rr), {TMS_LINK_CHILD, TMS_LINK_NONE})) code(ctx, RES_DB_INCONSISTENT, 8);
          if (errorId(rr) != TMS_LINK_LAST) call(ctx, rr, 10);
          id = root;
        }
        worker(ctx, languageWorker(h, id, out), 16, 18);
        *element = id;
        std::uint64_t done = 0;
        ctx.Set(RES_OK, 14, &done);
      });
  // The same rule as in topography: the position moves on success and at the end of the walk, and
  // stays put on an error.
  if (cursor && isAnyOf(errorId(result), {RES_OK, RES_NO_ITEM})) *cursor = walk;
  return result;
}

TALVEX_API TvResult iec_SfcTopoEleSfcIdGet(TvObjectId element, TvObjectId* chart, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kTopoEleSfcIdGet, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    if (!chart) code(ctx, RES_INVALID_VALUE, 2);
    *chart = 0;
    if (!topologyKind(kindOfId(element))) code(ctx, IEC_SFC_WRONG_KIND, 4);
    std::uint64_t holder = 0;
    const std::uint64_t r = srv_TopoEleSfcGet(h, element, &holder);
    // Every topology element must lie in a chart or block type, so a missing container is reported
    // as inconsistent data and not as a wrong argument.
    if (errorId(r) == SRV_NO_SFC_CONTAINER) code(ctx, RES_DB_INCONSISTENT, 10);
    call(ctx, r, 12);
    const std::uint16_t k = kindOfId(holder);
    if (k == OK_SFC_BODY) {
      std::uint64_t owner = 0;
      // The same call that leads bodyOf from a chart to its body is used here in the other
      // direction, from the body to its owner. A block type holds its elements directly and is
      // returned as it is.
      const std::uint64_t rr = srv_ReplicationIdGet(h, holder, &owner);
      if (errorId(rr) == TMS_LINK_NONE) code(ctx, RES_DB_INCONSISTENT, 6);
      call(ctx, rr, 7);
      holder = owner;
    } else if (k != OK_BLOCK_TYPE) {
      code(ctx, RES_INVALID_VALUE, 8);
    }
    *chart = holder;
    std::uint64_t done = 0;
    ctx.Set(RES_OK, 14, &done);
  });
}

TALVEX_API TvResult iec_SfcTopoEleSequenceIdGet(TvObjectId element, TvObjectId* sequence, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kTopoEleSequenceIdGet, t, TM_READ, kGuardViaStore,
                        [&](ApiResultContext& ctx, std::uint16_t h) {
                          if (!sequence) code(ctx, RES_INVALID_VALUE, 2);
                          *sequence = 0;
                          if (!topologyKind(kindOfId(element))) code(ctx, IEC_SFC_WRONG_KIND, 4);
                          std::uint64_t top = 0;
                          const std::uint64_t r = srv_TopoEleSeqGet(h, element, &top);
                          // Unlike the missing container in the chart lookup, this answer keeps
                          // its own code, so a caller can tell an element without a top sequence
                          // from broken data.
                          if (errorId(r) == SRV_SFC_NO_TOP_SEQUENCE) code(ctx, SRV_SFC_NO_TOP_SEQUENCE, 10);
                          call(ctx, r, 12);
                          // The result has to be a named sequence. Anything else is refused, and
                          // the caller's id stays 0.
                          if (kindOfId(top) != OK_SEQ) code(ctx, RES_INVALID_VALUE, 6);
                          *sequence = top;
                          std::uint64_t done = 0;
                          ctx.Set(RES_OK, 14, &done);
                        });
}

TALVEX_API TvResult iec_SfcLanguageEleTopoEleIdGet(TvObjectId element, TvObjectId* topoElement, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kLanguageEleTopoEleIdGet, t, TM_READ, kGuardViaStore,
                        [&](ApiResultContext& ctx, std::uint16_t h) {
                          if (!topoElement) code(ctx, RES_INVALID_VALUE, 2);
                          *topoElement = 0;
                          if (!languageKind(kindOfId(element))) code(ctx, IEC_SFC_WRONG_KIND, 4);
                          std::int32_t dropped = 0;
                          // The server writes straight into the caller's id, which was set to 0
                          // before. The last value it returns is not needed here.
                          const std::uint64_t r = srv_LEleTopoEleGet(h, element, topoElement, &dropped);
                          if (errorId(r) == SRV_NO_TOPO_ELEMENT) code(ctx, RES_DB_INCONSISTENT, 6);
                          call(ctx, r, 8);
                          std::uint64_t done = 0;
                          ctx.Set(RES_OK, 10, &done);
                        });
}

TALVEX_API TvResult iec_SfcOsInfoRead(TvObjectId object, int32_t selector, OutSfcOsInfo* out, TvTransaction t) {
  // This entry point works with a Call object and return values where the others use a frame and
  // exceptions. Each way out after begun() has to go through fail, callee or end.
  Call c(kOsInfoRead, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Tested only after the call has begun, so that a null pointer is reported under this function's
  // number like any other failure.
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  std::uint8_t record[SRV_OS_INFO_SIZE] = {};
  const std::uint64_t r = srv_OsCommentGet(c.t(), object, selector, record);
  if (failed(r)) return c.callee(r, 10);
  // The record holds the value at its start and the text from byte 4 on. SRV_OS_INFO_SIZE must
  // therefore cover at least 4 bytes plus the size of out->text.
  std::memcpy(&out->value, record, sizeof out->value);
  std::memcpy(out->text, record + 4, sizeof out->text);
  // The text is copied at full field width whatever its length, so its last byte is given up to
  // make sure that it ends.
  out->text[sizeof out->text - 1] = '\0';
  return c.end(RES_OK, 20);
}

}  // extern "C"

}  // namespace talvex::iec::sfc::read
