// The assignment statements of SFC actions and the comparisons of boolean
// expressions as the generator reads them, one per call, each operand
// resolved for code. Three generations of each reader stand side by side,
// each with its record layout of the operand's resource and its own walk.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_gen.h>
#include <quassel.h>
#include <records/comparison.h>

#include "gen_calls.h"
#include "gen_operand.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_statements {
namespace {

using gen::Generation;
using gen::isChild;
using gen::OperandJob;
using gen::OperandSteps;

// Each reader opens its Call with its own id from this group, so the three generations of one
// reader stay apart in what the Call records.
constexpr std::int32_t kStatementsGet = 0x20834;
constexpr std::int32_t kStatementsGetV7_1 = 0x20835;
constexpr std::int32_t kStatementsGetV8_2 = 0x20836;
constexpr std::int32_t kComparisonsGet = 0x20839;
constexpr std::int32_t kComparisonsGetV7_1 = 0x2083A;
constexpr std::int32_t kComparisonsGetV8_2 = 0x2083B;

// A refused argument: a null record, an unknown mode, MODE_NEXT on a walk
// never started.
constexpr std::uint16_t kBadArgumentAt = 130;
// A statement that lacks its target or its source.
constexpr std::uint16_t kOperandMissingAt = 131;

// Where each reader records the steps around its elements.
struct ElementSteps {
  // elementRead serves both reads of the element's record, the one in nextElement() and the second
  // one in comparison(). unexpected is for a child of the wrong kind, delivery for the closing
  // c.end() of a call that got through, none for a walk at its end.
  std::uint16_t elementRead, operands, unexpected, delivery, none, linkFail;
};

// Operand steps of the newest readers: statement target and source, first
// and second operand of a comparison (0: the step cannot occur there).
//   read, source none/fail, mapping, replication, source resource, own resource
//   of kinds 4 and 11, constant get/convert, connected parameter none/fail,
//   offset, structure length, io type, root, textual reference link/none/
//   read/type/text, kinds 9, 10, 11, above 11, data type, delta mode no/fail,
//   element object 0/read, second object, pool object, form, value parameter/
//   get/convert.
constexpr OperandSteps kTargetV8 = {7,  11, 12, 8,  9,  10, 30, 0,  0,  0,  19, 20, 15, 16, 17, 18, 25, 29,
                                    26, 28, 27, 33, 32, 31, 34, 40, 41, 42, 45, 43, 44, 0,  46, 0,  0,  0};
// Only this table has locations for the constant steps (80 and 81), matching statement(), which
// hands the constant fields to the source alone. Its numbers start at 50, above the target's
// highest, 46, so a recorded location also tells which operand failed.
constexpr OperandSteps kSourceV8 = {50, 57,  58,  0,   55,  56,  82,  85,  80,  81,  64,  65,
                                    60, 61,  62,  63,  70,  74,  71,  73,  72,  91,  90,  93,
                                    92, 95,  100, 101, 108, 105, 106, 107, 109, 110, 111, 112};
constexpr OperandSteps kFirstV8 = {7,  10, 11, 0,  8,  9,  35, 40, 0,  0,  18, 19, 15, 0,  16, 17, 25, 33,
                                   30, 32, 31, 46, 45, 48, 47, 50, 55, 56, 60, 57, 58, 59, 61, 65, 66, 67};
// The second operand starts at 70, above the first operand's highest location, 67. The two tables
// must stay disjoint, because both operands run through the same resolveOperand() and only the
// number tells them apart.
constexpr OperandSteps kSecondV8 = {70, 73, 74,  0,   71,  72,  90,  95,  0,   0,   83,  84,
                                    80, 0,  81,  82,  85,  89,  86,  88,  87,  97,  96,  99,
                                    98, 100, 105, 106, 110, 107, 108, 109, 111, 115, 116, 117};

// The older readers number their operand steps apart from their element
// steps: the newest locations moved up by 200; the first operand's record
// is read at 5.
constexpr OperandSteps moved(OperandSteps s, std::uint16_t firstRead) {
  std::uint16_t* fields[] = {&s.read,        &s.sourceNone,  &s.sourceFail,  &s.mapping,     &s.replication,
                             &s.sourceResource, &s.own4,     &s.own11,       &s.constGet,    &s.constConvert,
                             &s.paraNone,    &s.paraFail,    &s.offset,      &s.structLength, &s.ioType,
                             &s.root,        &s.refLink,     &s.refNone,     &s.refRead,     &s.refType,
                             &s.refText,     &s.kind9,       &s.kind10,      &s.kind11,      &s.above11,
                             &s.dataType,    &s.deltaNo,     &s.deltaFail,   &s.elementZero, &s.elementRead,
                             &s.secondRead,  &s.poolRead,    &s.form,        &s.valuePara,   &s.valueGet,
                             &s.valueConvert};
  // A 0 has to stay 0, since it marks a step that cannot occur; adding 200 to it would turn it
  // into a real-looking location.
  for (std::uint16_t* f : fields)
    if (*f) *f = static_cast<std::uint16_t>(*f + 200);
  // Runs after the shift, so the given number is stored unshifted: the target's read goes from 7
  // to 207 and then to 5, while the source, passed 0, keeps 250.
  if (firstRead) s.read = firstRead;
  return s;
}
constexpr OperandSteps kTargetOld = moved(kTargetV8, 5);
constexpr OperandSteps kSourceOld = moved(kSourceV8, 0);
constexpr OperandSteps kFirstOld = moved(kFirstV8, 5);
constexpr OperandSteps kSecondOld = moved(kSecondV8, 0);

// Holds all that differs between the generations of a reader apart from the walk. It is constant
// and shared by all threads; the changing position lives in Walk.
struct Reader {
  std::int32_t fid;
  Generation generation;
  ElementSteps at;
};
// Reads as element record at 3, operands at 4, unexpected kind at 63, delivery at 64, end of walk
// at 65 and failed link at 66.
constexpr Reader kStatements = {kStatementsGet, Generation::Base, {3, 4, 63, 64, 65, 66}};
constexpr Reader kStatementsV7_1 = {kStatementsGetV7_1, Generation::V7_1, {3, 4, 103, 104, 105, 106}};
// The element steps begin at 5 and 6 here, and the later ones at 113, just above the source's last
// operand location, 112: this generation numbers element and operand steps in one range.
constexpr Reader kStatementsV8_2 = {kStatementsGetV8_2, Generation::V8_2, {5, 6, 113, 114, 115, 116}};
constexpr Reader kComparisons = {kComparisonsGet, Generation::Base, {3, 4, 101, 102, 103, 104}};
constexpr Reader kComparisonsV7_1 = {kComparisonsGetV7_1, Generation::V7_1, {3, 4, 81, 82, 83, 84}};
constexpr Reader kComparisonsV8_2 = {kComparisonsGetV8_2, Generation::V8_2, {5, 6, 120, 121, 122, 123}};

// The walk of one reader over the elements of its start object.
struct Walk {
  // The cursor is passed to the link call by address and outlives the API call, which is how
  // MODE_NEXT can go on where the previous call stopped.
  std::uint64_t cursor = 0;
  bool started = false;
};
// One walk per reader and thread: statements and comparisons can be read in turn without
// disturbing each other, but MODE_NEXT has to come from the thread that issued MODE_FIRST. A
// second MODE_FIRST on the same reader drops the walk in progress, even for another parent.
alignas(8) thread_local Walk g_statements, g_statementsV7_1, g_statementsV8_2, g_comparisons, g_comparisonsV7_1,
    g_comparisonsV8_2;

// The mode check and the link step shared by all six: the next element of
// parent into *element, *code the delivery code (0 or lastCode); *none when
// the walk is at its end (recorded and committed at the reader's location).
std::uint64_t nextElement(Call& c, Walk& walk, std::int32_t mode, std::uint64_t parent,
                               std::uint16_t parentKind, std::uint32_t wrongKind, const ElementSteps& at,
                               std::uint32_t lastCode, std::uint32_t noneCode, std::uint64_t* element,
                               std::uint32_t* code, bool* none) {
  *none = false;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // The reset comes before the parent's kind is checked, so a MODE_FIRST refused for a wrong
  // parent also ends the earlier walk, and a following MODE_NEXT is refused at 130.
  if (mode == MODE_FIRST) walk = Walk{};
  else if (!walk.started) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(parent) != parentKind) return c.fail(wrongKind, 2);
  // Set before the link call, so a walk that finds no element or fails there still counts as
  // started; a later MODE_NEXT then reaches the link call.
  walk.started = true;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_ELEMENT, parent, &walk.cursor, element);
  const std::uint32_t e = errorId(r);
  // Has to be tested before isChild(), because the end of the walk is a regular answer with its
  // own code and not a failed link.
  if (e == TMS_LINK_NONE) {
    *none = true;
    return c.end(noneCode, at.none);
  }
  if (!isChild(e)) return c.callee(r, at.linkFail);
  *code = e == TMS_LINK_LAST ? lastCode : RES_OK;
  const void* rec = nullptr;
  // The record's content is not used here. The read makes an unreadable element fail at
  // elementRead before the caller looks at its kind.
  if (std::uint64_t w = tms_ObjectRead(c.t(), *element, &rec); failed(w)) return c.callee(w, at.elementRead);
  return 0;
}

// These values stand wherever the operand is never resolved, for example when the walk is at its
// end. They are set after the record was zeroed, so form is 3 and not 0 in those cases.
void preset(OutY5Operand* op) {
  op->form = 3;
  op->resourcePresent = 0;
}

// Takes the next element, fetches the ids of its two operands and resolves target and then source
// straight into out. Fields are filled as the steps succeed, so after a failure out keeps what was
// reached, and only the returned code tells whether it is complete.
std::uint64_t statement(Call& c, const Reader& reader, Walk& walk, std::int32_t mode, std::uint64_t action,
                        OutY5AssignmentStatement* out) {
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  preset(&out->target);
  preset(&out->source);
  std::uint64_t element = 0;
  std::uint32_t code = 0;
  bool none = false;
  // none is tested besides r so that the end of the walk leaves here whatever c.end() returned;
  // element would still be 0 otherwise.
  if (std::uint64_t r = nextElement(c, walk, mode, action, OK_ACTION, RES_NOT_ACTION, reader.at,
                                         RES_LAST_STATEMENT, RES_NO_STATEMENT, &element, &code, &none);
      r || none)
    return r;
  if (kindOf(element) != OK_ASSIGNMENT_STATEMENT) return c.fail(RES_DB_INCONSISTENT, reader.at.unexpected);
  out->statementId = element;
  std::uint64_t target = 0, source = 0;
  if (std::uint64_t r = srv_PrimExprsGet(c.t(), element, &target, &source); failed(r))
    return c.callee(r, reader.at.operands);
  // Both ids are stored before the check for missing ones, so a caller refused at 131 can see
  // which of them is 0.
  out->target.object = target;
  out->source.object = source;
  if (!target || !source) return c.fail(RES_DB_INCONSISTENT, kOperandMissingAt);
  // Base and V7_1 share the moved tables; the generation in the job still tells resolveOperand()
  // which of the two is reading.
  const bool old = reader.generation != Generation::V8_2;
  OperandJob job;
  job.generation = reader.generation;
  job.start = action;
  job.target = true;
  job.id = target;
  job.at = old ? &kTargetOld : &kTargetV8;
  job.slot.operand = &out->target;
  job.slot.sfcBody = &out->targetSfcBody;
  job.slot.sfcChart = &out->targetSfcChart;
  job.slot.resourceNumber = &out->targetResourceNumber;
  job.slot.paraSize = &out->targetParaSize;
  job.slot.paraOffset = &out->targetParaOffset;
  job.slot.paraBit = &out->targetParaBit;
  job.slot.paraIoType = &out->targetParaIoType;
  job.slot.structElement = &out->targetStructElement;
  if (std::uint64_t r = gen::resolveOperand(c, job)) return r;
  // The job is reused: generation and start stay, while target, id, at and slot must all be
  // changed for the source.
  job.target = false;
  job.id = source;
  job.at = old ? &kSourceOld : &kSourceV8;
  // Clears the target's pointers. Without it resourceNumber, which the source does not set, would
  // still point at targetResourceNumber.
  job.slot = gen::OperandSlot{};
  job.slot.operand = &out->source;
  job.slot.valueText = out->sourceValue;
  job.slot.sfcBody = &out->sourceSfcBody;
  job.slot.sfcChart = &out->sourceSfcChart;
  job.slot.paraSize = &out->sourceParaSize;
  job.slot.paraOffset = &out->sourceParaOffset;
  job.slot.paraBit = &out->sourceParaBit;
  job.slot.paraIoType = &out->sourceParaIoType;
  job.slot.structElement = &out->sourceStructElement;
  job.slot.constant = &out->constant;
  job.slot.constantText = out->constantText;
  if (std::uint64_t r = gen::resolveOperand(c, job)) return r;
  // Ends with 0, or with RES_LAST_STATEMENT if this was the last child, so the caller learns of
  // the end together with the last statement.
  return c.end(code, reader.at.delivery);
}

// Follows the same path as statement(), with two differences: the element's own record supplies
// two bytes, and an operand id of 0 is accepted and skipped.
std::uint64_t comparison(Call& c, const Reader& reader, Walk& walk, std::int32_t mode,
                         std::uint64_t expression, OutY5Comparison* out) {
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  preset(&out->first);
  preset(&out->second);
  std::uint64_t element = 0;
  std::uint32_t code = 0;
  bool none = false;
  if (std::uint64_t r = nextElement(c, walk, mode, expression, OK_BOOLEAN_EXPRESSION, RES_NOT_BOOLEAN_EXPRESSION,
                                         reader.at, RES_LAST_COMPARISON, RES_NO_COMPARISON, &element, &code, &none);
      r || none)
    return r;
  // A nested boolean expression is passed over: the call delivers nothing.
  if (kindOf(element) == OK_BOOLEAN_EXPRESSION) return c.end(RES_NO_COMPARISON, reader.at.delivery);
  if (kindOf(element) != OK_COMPARISON) return c.fail(RES_DB_INCONSISTENT, reader.at.unexpected);
  const void* rec = nullptr;
  // nextElement() does not pass its record on, so it is read again here, this time against the
  // kind and size whose fields are taken below.
  if (std::uint64_t w = recordRead(c.t(), element, OK_COMPARISON, rec::comparison::kSize, &rec))
    return c.callee(w, reader.at.elementRead);
  out->comparisonId = element;
  out->byte54 = rec::comparison::opCode.get(rec);
  out->byte55 = rec::comparison::attribute.get(rec);
  std::uint64_t first = 0, second = 0;
  if (std::uint64_t r = srv_PrimExprsGet(c.t(), element, &first, &second); failed(r))
    return c.callee(r, reader.at.operands);
  out->first.object = first;
  out->second.object = second;
  const bool old = reader.generation != Generation::V8_2;
  OperandJob job;
  job.generation = reader.generation;
  job.start = expression;
  job.target = false;
  // Gathers the output fields of one operand so that both pass through one loop. The initialisers
  // are positional: a member added or moved here needs the same change in both rows.
  struct Side {
    std::uint64_t id;
    const OperandSteps* at;
    OutY5Operand* operand;
    char* value;
    std::int32_t* sfcBody;
    std::uint64_t* sfcChart;
    std::uint8_t* size;
    std::uint16_t* offset;
    std::uint8_t* bit;
    std::int32_t* io;
    std::int32_t* element;
  } sides[] = {{first, old ? &kFirstOld : &kFirstV8, &out->first, out->firstValue, &out->firstSfcBody,
                &out->firstSfcChart, &out->firstParaSize, &out->firstParaOffset, &out->firstParaBit,
                &out->firstParaIoType, &out->firstStructElement},
               {second, old ? &kSecondOld : &kSecondV8, &out->second, out->secondValue, &out->secondSfcBody,
                &out->secondSfcChart, &out->secondParaSize, &out->secondParaOffset, &out->secondParaBit,
                &out->secondParaIoType, &out->secondStructElement}};
  for (const Side& s : sides) {
    // A comparison with one operand tests it alone: the second stays at its presets.
    if (!s.id) continue;
    job.id = s.id;
    job.at = s.at;
    job.slot = gen::OperandSlot{};
    job.slot.operand = s.operand;
    job.slot.valueText = s.value;
    job.slot.sfcBody = s.sfcBody;
    job.slot.sfcChart = s.sfcChart;
    // A comparison's size field is one byte wide, so it goes through paraSizeByte and not through
    // the paraSize that statement() uses.
    job.slot.paraSizeByte = s.size;
    job.slot.paraOffset = s.offset;
    job.slot.paraBit = s.bit;
    job.slot.paraIoType = s.io;
    job.slot.structElement = s.element;
    // A failure in the first operand returns at once and leaves the second with only its object id
    // and presets.
    if (std::uint64_t r = gen::resolveOperand(c, job)) return r;
  }
  return c.end(code, reader.at.delivery);
}

std::uint64_t statementsGet(const Reader& reader, Walk& walk, std::int32_t mode, std::uint64_t action,
                            OutY5AssignmentStatement* out, std::uint16_t t) {
  // Clearing comes before the transaction, so even a failed begin hands back a zeroed record. A
  // null out is only passed over here; statement() refuses it once the Call exists and can record
  // it.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(reader.fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  return statement(c, reader, walk, mode, action, out);
}

std::uint64_t comparisonsGet(const Reader& reader, Walk& walk, std::int32_t mode, std::uint64_t expression,
                             OutY5Comparison* out, std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(reader.fid, t, TM_READ, Via::Store);
  // A begin that failed returns before the walk is touched, so the same MODE_NEXT can be repeated
  // from the same position.
  if (!c.begun()) return c.result();
  return comparison(c, reader, walk, mode, expression, out);
}

}  // namespace

extern "C" {

// Start with MODE_FIRST and go on with MODE_NEXT, passing the action each time since the walk does
// not keep it, until RES_LAST_STATEMENT or RES_NO_STATEMENT is returned.
TALVEX_API uint64_t gen_Y5AssignmentStatementsGet(int32_t mode, uint64_t action, OutY5AssignmentStatement* statement,
                                                  uint16_t t) {
  return statementsGet(kStatements, g_statements, mode, action, statement, t);
}

// Has its own walk: a MODE_FIRST given to another generation does not start this one.
TALVEX_API uint64_t gen_Y5AssignmentStatementsGetV7_1(int32_t mode, uint64_t action,
                                                      OutY5AssignmentStatement* statement, uint16_t t) {
  return statementsGet(kStatementsV7_1, g_statementsV7_1, mode, action, statement, t);
}

TALVEX_API uint64_t gen_Y5AssignmentStatementsGetV8_2(int32_t mode, uint64_t action,
                                                      OutY5AssignmentStatement* statement, uint16_t t) {
  return statementsGet(kStatementsV8_2, g_statementsV8_2, mode, action, statement, t);
}

TALVEX_API uint64_t gen_Y5ComparisonsGet(int32_t mode, uint64_t expression, OutY5Comparison* comparison,
                                         uint16_t t) {
  return comparisonsGet(kComparisons, g_comparisons, mode, expression, comparison, t);
}

TALVEX_API uint64_t gen_Y5ComparisonsGetV7_1(int32_t mode, uint64_t expression, OutY5Comparison* comparison,
                                             uint16_t t) {
  return comparisonsGet(kComparisonsV7_1, g_comparisonsV7_1, mode, expression, comparison, t);
}

// Records operand failures with the unshifted tables: a failed read of the second operand is at 70
// here and at 270 in the two older readers.
TALVEX_API uint64_t gen_Y5ComparisonsGetV8_2(int32_t mode, uint64_t expression, OutY5Comparison* comparison,
                                             uint16_t t) {
  return comparisonsGet(kComparisonsV8_2, g_comparisonsV8_2, mode, expression, comparison, t);
}

}  // extern "C"

}  // namespace talvex::gen::sfc_statements
