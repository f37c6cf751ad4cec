// Jix charts written by the IEC view: a chart created with its interface
// variables (structures with their elements), renamed, moved and renumbered,
// and deleted; and the insertion of one interface variable that the single
// variable writers share.
#include <cstring>
#include <type_traits>

#include <pendrick.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <talvex/gl_types.h>

#include "dots_representative.h"
#include "iec_program.h"

namespace talvex::iec {
namespace jix_writers {
namespace {

// Turns caller records into checked ChartVar copies and from those into the byte records the
// server takes. A write tests the whole input first, then stamps the parent, creates chart and
// body, adds the variables to the body and lastly asks the application for its consent. Structures
// recurse: chartVarInsert and insertElements both call iec_PrivJixVarsInsert, which leads back to
// insertElements with the new item as the structure. All steps of a call share its transaction,
// and a failure carries a location number telling which step refused.
constexpr std::int32_t kJixWrite = 0x501F5;
constexpr std::int32_t kJixWriteV71 = 0x501F6;
constexpr std::int32_t kJixUpdate = 0x501F9;
constexpr std::int32_t kJixDelete = 0x501FA;
constexpr std::int32_t kVarsInsert = 0x50227;

// The bound is inclusive: number 25 is accepted, 26 ends the call with kNumberRefused.
constexpr std::uint16_t kChartNumberMax = 25;
constexpr std::uint32_t kNumberRefused = 0x102BC;
constexpr std::uint32_t kNameTaken = RES_EXISTS;
constexpr std::int32_t kFailSafeNotice = 3;

namespace ch = rec::chart;
namespace jb = rec::jix_body;
namespace ps = rec::para_attr_set;
namespace ins = rec::jix_para_insert;
namespace ext = rec::para_attr_ext;

// The ChartCreateRecord fields this module fills.
constexpr rec::Text kCreateName{0, 22};
// Offsets are bytes into the raw create buffer, so they must agree with the layout
// srv_ChartWithReplicationCreate reads; a shifted offset would still compile.
constexpr rec::I32 kCreateKind{44};
constexpr rec::U16 kCreatePosX{52}, kCreatePosY{54}, kCreateNumber{56};
constexpr rec::Text kCreateComment{58, 256};
constexpr rec::I32 kCreateAttribute{366};
constexpr std::size_t kCreateSize = 378;
// The attribute is the field with the highest offset, so testing its end covers the others too: it
// ends at 366 + 4 = 370, the comment before it at 58 + 256 = 314, both within 378.
static_assert(kCreateAttribute.end() <= kCreateSize);

// Codes without an initial value: '"', '#', '*', '+', ':' and 'R'.
bool carriesValue(std::int32_t code) { return !isAnyOf(static_cast<std::uint32_t>(code), {0x22, 0x23, 0x2A, 0x2B, 0x3A, 0x52}); }

// The length a code is sent with.
std::uint16_t sentLength(std::int32_t code, std::uint16_t given) {
  // The caller's length counts for IEC_CODE_STRING and IEC_CODE_STAR; IEC_CODE_STRING254 overrides
  // it, and other codes send 0. A given length of 40 thus goes out as 40, 254 or 0 depending on
  // the code.
  if (code == IEC_CODE_STRING254) return 254;
  if (code == IEC_CODE_STRING || code == IEC_CODE_STAR) return given;
  return 0;
}

// The three records of one insertion.
struct InsertRecords {
  // The three buffers start zeroed, and fill relies on that: what it does not set goes out as
  // zero, which includes the markers of groups that were not given.
  std::uint8_t insert[ins::kSize]{};
  std::uint8_t attributes[ps::kSize]{};
  std::uint8_t flags[ext::kSize]{};
};
// Writes all but the initial value. That is added to the insert record later, once the server's
// check has accepted the rest.
void fill(const ChartVar& v, InsertRecords* r) {
  ins::name.set(r->insert, v.name);
  ins::itemClass.set(r->insert, v.direction);
  ins::dataType.set(r->insert, v.typeCode);
  ins::length.set(r->insert, sentLength(v.typeCode, v.length));
  // A value travels with a marker set to 1, so a flag given as 0 differs from a flag not given at
  // all. Setting a value without its marker, or the reverse, would lose that difference.
  if (v.attrsGiven) {
    ps::set2.set(r->attributes, 1);
    ps::value2.set(r->attributes, v.attr1 ? 1 : 0);
    ps::set3.set(r->attributes, 1);
    ps::value3.set(r->attributes, v.attr2 ? 1 : 0);
  }
  if (v.comment[0]) {
    ps::setComment.set(r->attributes, 1);
    ps::comment.set(r->attributes, v.comment);
  }
  if (v.typeCode == IEC_CODE_TYPE_TEXT) {
    ps::set8.set(r->attributes, 1);
    ps::text8.set(r->attributes, v.typeText);
  }
  if (v.flagsGiven) {
    ext::ext(1).set(r->flags, 1);
    ext::ext(2).set(r->flags, v.flag1 ? 1 : 0);
    ext::ext(3).set(r->flags, 1);
    ext::ext(4).set(r->flags, v.flag2 ? 1 : 0);
  }
}

// Where the value step records its failures.
struct ValueAt {
  // The first pair serves a text the caller gave, the second the default of the data type. The
  // Passed location goes with an error code reported as this module's own, the Other location with
  // a failure handed on as the callee's.
  std::uint16_t convPassed, convOther, defaultPassed, defaultOther;
};
// The initial value of a variable or element into value (257 bytes).
Fail initialValue(std::uint16_t t, const ChartVar& v, std::uint64_t defaults, const ValueAt& at, char* value) {
  // Cleared before the early return below, so that a code without a value still gives the caller a
  // terminated empty text.
  std::memset(value, 0, 257);
  if (!carriesValue(v.typeCode)) return {};
  if (v.value[0]) {
    std::memcpy(value, v.value, sizeof v.value);
    std::int32_t info = 0;
    std::uint64_t r = srv_TextToIecConvert(t, v.typeCode, sentLength(v.typeCode, v.length), value, &info);
    if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return own(errorId(r), at.convPassed);
    if (failed(r)) return callee(r, at.convOther);
    // The terminator is set before srv_Expand works on the buffer, so a converted value filling
    // all 256 characters still ends inside it.
    value[256] = '\0';
    if (failed(r = srv_Expand(value, 0, 257))) return callee(r, at.convOther);
    return {};
  }
  std::uint64_t r = srv_DatatypeDefaultValueGet(t, defaults, static_cast<std::uint16_t>(v.typeCode), 256, value);
  value[256] = '\0';
  // The two codes from the default lookup are reported as RES_TEXT_TOO_LONG, unlike the conversion
  // above, which keeps the code it was given.
  if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, 0x10259})) return own(RES_TEXT_TOO_LONG, at.defaultPassed);
  if (failed(r)) return callee(r, at.defaultOther);
  return {};
}

// Adds the elements of one structure in list order and answers with a result word under
// kVarsInsert. Elements inserted before a failure are not taken back here; the caller has to treat
// the failure as that of the whole operation.
std::uint64_t insertElements(std::uint16_t t, std::uint64_t structured, const IecVarElementRecord* first) {
  // Position 0 starts the list; afterwards it is the id of the element just inserted, which keeps
  // the server's order equal to the caller's.
  std::uint64_t position = 0;
  std::size_t count = 0;
  for (const IecVarElementRecord* e = first; e; e = e->next) {
    // Tested before the insertion, so a list of exactly IEC_LIST_MAX elements passes and the next
    // one is refused.
    if (count == IEC_LIST_MAX) return word(110, 5, kVarsInsert);
    ChartVar v;
    if (!chartVarFrom(*e, &v)) return word(RES_INVALID_VALUE, kBadTextAt, kVarsInsert);
    InsertRecords recs;
    fill(v, &recs);
    // The check runs while the value field is still zero, so name, type and length are judged
    // before any conversion is tried. Its codes are translated at locations 10 to 15, those of the
    // real insertion at 30 to 34, which tells the two phases apart.
    std::uint64_t r = srv_JixParaInsertCheck(t, structured, position, recs.insert, recs.attributes, recs.flags);
    std::uint32_t id = errorId(r);
    if (id == RES_EXISTS) return word(RES_NAME_IN_USE, 10, kVarsInsert);
    if (isAnyOf(id, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, RES_STRING_LENGTH_REFUSED})) return word(id, 11, kVarsInsert);
    if (id == RES_VALUE_DOES_NOT_FIT) return word(RES_VALUE_SYNTAX, 12, kVarsInsert);
    if (isAnyOf(id, {RES_VALUE_NOT_SETTABLE, 0x100CA})) return word(RES_INVALID_VALUE, 13, kVarsInsert);
    if (id == 0x10211) return word(SRV_NAME_REFUSED, 14, kVarsInsert);
    if (failed(r)) return calleeWord(r, 15, kVarsInsert);
    char value[257];
    // The structure itself is passed as the object for default lookup, while top-level variables
    // use the id their caller supplies.
    if (Fail f = initialValue(t, v, structured, {20, 21, 25, 26}, value); f.any()) return wordOf(f, kVarsInsert);
    ins::value.set(recs.insert, value);
    std::uint64_t element = 0;
    r = srv_JixParaInsert(t, structured, position, recs.insert, recs.attributes, recs.flags, &element);
    id = errorId(r);
    if (id == RES_VALUE_DOES_NOT_FIT) return word(RES_VALUE_SYNTAX, 30, kVarsInsert);
    if (id == RES_TEXT_TOO_LONG) return word(0x1025A, 31, kVarsInsert);
    if (id == RES_OUT_OF_RANGE) return word(0x1025B, 32, kVarsInsert);
    if (id == 0x10014) return word(RES_INVALID_VALUE, 33, kVarsInsert);
    if (failed(r)) return calleeWord(r, 34, kVarsInsert);
    // Only now does the element have an id, and its children need it as their structure. Failures
    // from below are translated by passOn and then put under this level's function id again.
    if (v.typeCode == IEC_CODE_STRUCT) {
      std::uint64_t w = iec_PrivJixVarsInsert(t, element, v.elements);
      if (failed(w)) return wordOf(passOn(w, kElementCodes, 35, 36), kVarsInsert);
    }
    position = element;
    ++count;
  }
  return word(RES_OK, 4095, kVarsInsert);
}

// The variables of a new chart: inputs, in-outs, outputs; each list from the
// end of the interface on, each variable after the one before.
template <typename Var>
Fail insertList(std::uint16_t t, std::uint64_t body, const Var* head, std::int32_t direction, bool outputFlags,
                std::uint64_t defaults) {
  // Starts anew for each list. As the in-outs are inserted after the inputs and the outputs last,
  // the order of the three calls in jixWrite matters.
  std::uint64_t position = 0;
  for (const Var* v = head; v; v = v->next) {
    ChartVar cv;
    bool ok;
    // The overload for output variables takes no direction, as it sets 2 itself; the other record
    // type needs the 1 or 3 passed in.
    if constexpr (std::is_same_v<Var, IecChartOutVarRecord>) {
      ok = chartVarFrom(*v, &cv);
    } else {
      ok = chartVarFrom(*v, direction, &cv);
    }
    if (!ok) return own(RES_INVALID_VALUE, kBadTextAt);
    // The output overload of chartVarFrom fills no insert flags, so they are fixed here to 0 and
    // 1. Without flagsGiven, fill would not send them.
    if (outputFlags) {
      cv.flagsGiven = true;
      cv.flag1 = 0;
      cv.flag2 = 1;
    }
    std::uint64_t item = 0;
    if (Fail f = chartVarInsert(t, body, position, cv, defaults, {true}, &item); f.any()) return f;
    position = item;
  }
  return {};
}

// The caller's texts and variable trees, checked before anything changes.
bool recordSound(const IecJixRecord& rec, char* name, char* comment) {
  // The name may have 22 characters and the comment 256. The buffers of 24 and 257 bytes must
  // match those declared by the callers, since only pointers arrive here.
  if (!padCopy(rec.name, sizeof rec.name, name, 24, 22) ||
      !padCopy(rec.comment, sizeof rec.comment, comment, 257, 256))
    return false;
  return true;
}
bool treesSound(const IecChartInVarRecord* in, const IecChartOutVarRecord* out, const IecChartInVarRecord* inOut) {
  // One counter runs through all three lists instead of starting again for each, so what they hold
  // is added up.
  std::size_t seen = 0;
  return varsSound(in, &seen) && varsSound(out, &seen) && varsSound(inOut, &seen);
}

// Opens a chart's record and its body's record for change and raises both
// chart-number maxima to number when below it.
Fail raiseMaximum(std::uint16_t t, std::uint64_t chart, std::uint16_t number, std::uint16_t atChart,
                  std::uint16_t atBodyId, std::uint16_t atBody) {
  void* c = nullptr;
  std::uint64_t r = tms_ObjectWrite(t, chart, &c);
  if (failed(r)) return callee(r, atChart);
  if (!recordHolds(chart, ch::kSize)) return own(RES_DB_INCONSISTENT, atChart);
  if (ch::chartNumberMax.get(c) >= number) return {};
  ch::chartNumberMax.set(c, number);
  std::uint64_t body = 0;
  if (failed(r = srv_ReplicationIdGet(t, chart, &body))) return callee(r, atBodyId);
  void* b = nullptr;
  if (failed(r = tms_ObjectWrite(t, body, &b))) return callee(r, atBody);
  if (!recordHolds(body, jb::kSize)) return own(RES_DB_INCONSISTENT, atBody);
  jb::chartNumberMax.set(b, number);
  return {};
}

struct JixInput {
  const IecJixRecord* rec;
  std::int32_t createAttribute;
};

// Shared by both write exports, which differ in function id and create attribute. The output id is
// zeroed early and set as the last step, so a failure in between leaves it 0.
std::uint64_t jixWrite(std::int32_t fid, std::uint64_t parent, const JixInput& in, std::uint64_t* newChart,
                       std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in.rec || !newChart) return c.fail(RES_INVALID_VALUE, kNullAt);
  *newChart = 0;
  const IecJixRecord& rec = *in.rec;
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), parent, &kind, 3); f.any()) return endWith(c, f);
  if (kind != IOT_RESOURCE && kind != IOT_JIX_CHART) return c.fail(RES_WRONG_CONTAINER, 4);
  // Under a resource the chart is top-level, and its position and number are ignored; under
  // another chart they are stored and the number is limited.
  const bool nested = kind == IOT_JIX_CHART;
  char name[24], comment[257];
  if (!recordSound(rec, name, comment)) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  // The trees are walked before the first change, as the insertion later follows the same pointers
  // and would otherwise meet a bad one with half the chart written.
  if (!treesSound(rec.inVars, rec.outVars, rec.inOutVars)) return c.fail(RES_INVALID_VALUE, kBadTreeAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), parent, 0, 0);
  if (failed(r)) return c.callee(r, 5);
  if (Fail f = nameChecked(c.t(), name, OK_CHART, 6, 8, 9); f.any()) return endWith(c, f);
  if (nested && rec.chartNumber > kChartNumberMax) return c.fail(kNumberRefused, 10);
  std::uint64_t container = 0, cpu = 0;
  // A top-level chart is created in the project that represents the resource, with the resource as
  // its CPU. A nested one is created in the parent chart, whose CPU has to be looked up, and must
  // also pass the chart level check.
  if (!nested) {
    if (failed(r = dots_RepresentativeIdGet(c.t(), parent, TMS_REPRESENTATIVE_PROJECT, &container)))
      return c.callee(r, 12);
    cpu = parent;
  } else {
    container = parent;
    if (failed(r = srv_RelatedCpuIdGet(c.t(), parent, &cpu))) return c.callee(r, 13);
    r = srv_ChartLevelCheck(c.t(), 1, 0, 0, parent);
    if (errorId(r) == RES_CHART_LEVEL_REFUSED) return c.fail(0x1008C, 15);
    if (failed(r)) return c.callee(r, 16);
  }
  std::uint8_t create[kCreateSize] = {};
  kCreateName.set(create, name);
  kCreateKind.set(create, 1);
  if (nested) {
    kCreatePosX.set(create, rec.positionX);
    kCreatePosY.set(create, rec.positionY);
    kCreateNumber.set(create, rec.chartNumber);
  }
  kCreateComment.set(create, comment);
  kCreateAttribute.set(create, in.createAttribute);
  std::uint64_t chart = 0, body = 0, third = 0;
  // Gives back the chart and its body as separate objects. The variables below go to the body,
  // while the veto and the caller get the chart.
  r = srv_ChartWithReplicationCreate(c.t(), container, cpu, create, &chart, &body, &third, 1, 1, 0, 0, 3);
  if (isAnyOf(errorId(r), {14, RES_NAME_IN_USE})) return c.fail(kNameTaken, 20);
  if (failed(r)) return c.callee(r, 21);
  // The parent's maxima follow the new number, so they stay at or above the numbers given out
  // here. Top-level charts have no number to record.
  if (nested)
    if (Fail f = raiseMaximum(c.t(), parent, rec.chartNumber, 26, 27, 28); f.any()) return endWith(c, f);
  if (Fail f = insertList(c.t(), body, rec.inVars, 1, false, parent); f.any()) return endWith(c, f);
  if (Fail f = insertList(c.t(), body, rec.inOutVars, 3, false, parent); f.any()) return endWith(c, f);
  if (Fail f = insertList(c.t(), body, rec.outVars, 2, true, parent); f.any()) return endWith(c, f);
  // Asked after the variables are in, with the same transaction, so the application can look at
  // the finished chart before it answers.
  if (Fail f = vetoCreate(c.t(), cpu, parent, chart, {71, 72, 73}); f.any()) return endWith(c, f);
  *newChart = chart;
  return c.end(RES_OK, 100);
}

// One zero coordinate is enough: (0, 5) counts as unplaced, (3, 5) as placed.
bool unplacedAt(std::uint16_t x, std::uint16_t y) { return x == 0 || y == 0; }

}  // namespace
}  // namespace jix_writers

// The kind is -1 after any failure. It is set again in the error branch because the server call
// may have written to it before failing.
Fail iecKindOf(std::uint16_t t, std::uint64_t id, std::int32_t* kind, std::uint16_t at) {
  *kind = -1;
  std::uint64_t r = srv_IecObjectTypeGet(t, id, kind);
  if (failed(r)) {
    *kind = -1;
    return callee(r, at);
  }
  return {};
}

// No handler for this CPU counts as consent. Otherwise 0 consents, 1 stops, 2 aborts, and any
// other answer is refused as invalid, so an unknown reply never lets the creation through.
Fail vetoCreate(std::uint16_t t, std::uint64_t cpu, std::uint64_t parent, std::uint64_t object, const VetoAt& at) {
  if (!IsSupported(cpu, "OES_ObjectCreate")) return {};
  intptr_t window = 0;
  rms_AppWindowGet(&window);
  int answer = OES_ObjectCreate(window, cpu, parent, object, t);
  if (answer == 0) return {};
  if (answer == 1) return own(RES_STOPPED, at.stopped);
  if (answer == 2) return own(RES_ABORTED, at.aborted);
  return own(RES_INVALID_VALUE, at.invalid);
}

// Reads the answers as vetoCreate does, but is asked while the object still exists and nothing has
// been changed.
Fail vetoDelete(std::uint16_t t, std::uint64_t cpu, std::uint64_t object, const VetoAt& at) {
  if (!IsSupported(cpu, "OES_ObjectDelete")) return {};
  intptr_t window = 0;
  rms_AppWindowGet(&window);
  int answer = OES_ObjectDelete(window, cpu, object, t);
  if (answer == 0) return {};
  if (answer == 1) return own(RES_STOPPED, at.stopped);
  if (answer == 2) return own(RES_ABORTED, at.aborted);
  return own(RES_INVALID_VALUE, at.invalid);
}

// Tests one level and recurses for structures. An empty list is sound at any level. The depth
// limit bounds the recursion, and the counter, shared by the whole tree, bounds its size even when
// every single list is short.
bool elementsSound(const IecVarElementRecord* head, int level, std::size_t* seen) {
  if (!head) return true;
  // The cycle test has to come before the loop, which follows next until it is null.
  if (level > IEC_VAR_DEPTH_MAX || !listAcyclic(head)) return false;
  for (const IecVarElementRecord* e = head; e; e = e->next) {
    if (++*seen > kTreeMax) return false;
    ChartVar v;
    if (!chartVarFrom(*e, &v)) return false;
    // Children are examined for IEC_CODE_STRUCT alone, the same condition under which the
    // insertion descends; the two must stay alike, or unchecked elements would be followed.
    if (e->typeCode == IEC_CODE_STRUCT && !elementsSound(e->elements, level + 1, seen)) return false;
  }
  return true;
}

namespace jix_writers {
namespace {
// Copies the texts but takes over the elements pointer as it is, so the caller's tree must outlive
// the ChartVar. On false the output may be half filled and must not be used.
template <typename Var>
bool commonFrom(const Var& v, ChartVar* out) {
  *out = ChartVar{};
  if (!padCopy(v.name, sizeof v.name, out->name, sizeof out->name, 24) ||
      !padCopy(v.comment, sizeof v.comment, out->comment, sizeof out->comment, 80) ||
      !padCopy(v.typeText, sizeof v.typeText, out->typeText, sizeof out->typeText, 256))
    return false;
  out->typeCode = v.typeCode;
  out->length = v.length;
  out->elements = v.elements;
  return true;
}
}  // namespace
}  // namespace jix_writers

// Runs the real conversion and drops its result, so check and insertion apply the same text
// limits. The direction 1 is a mere filler here.
bool textsSound(const IecChartInVarRecord& v) {
  ChartVar cv;
  return chartVarFrom(v, 1, &cv);
}
bool textsSound(const IecChartOutVarRecord& v) {
  ChartVar cv;
  return chartVarFrom(v, &cv);
}

bool chartVarFrom(const IecChartInVarRecord& v, std::int32_t direction, ChartVar* out) {
  if (!jix_writers::commonFrom(v, out)) return false;
  if (!padCopy(v.initialValue, sizeof v.initialValue, out->value, sizeof out->value, 256)) return false;
  out->direction = direction;
  out->flagsGiven = true;
  out->flag1 = v.insertFlag1;
  out->flag2 = v.insertFlag2;
  out->attrsGiven = true;
  out->attr1 = v.attrFlag1;
  out->attr2 = v.attrFlag2;
  return true;
}

// Takes no initial value and no insert flags from the record; a caller that wants flags sent has
// to set them afterwards, as insertList does.
bool chartVarFrom(const IecChartOutVarRecord& v, ChartVar* out) {
  if (!jix_writers::commonFrom(v, out)) return false;
  out->direction = 2;
  out->attrsGiven = true;
  out->attr1 = v.attrFlag1;
  out->attr2 = v.attrFlag2;
  return true;
}

// Sets neither direction, flags nor attributes, so an element keeps what a fresh ChartVar has for
// them.
bool chartVarFrom(const IecVarElementRecord& v, ChartVar* out) {
  if (!jix_writers::commonFrom(v, out)) return false;
  return padCopy(v.initialValue, sizeof v.initialValue, out->value, sizeof out->value, 256);
}

// Works in three phases: the server checks the records, the initial value is worked out and added,
// then the variable is inserted. If it is a structure, its elements follow. When these fail, item
// already holds the new id, so the result decides, not the id.
Fail chartVarInsert(std::uint16_t t, std::uint64_t body, std::uint64_t position, const ChartVar& v,
                    std::uint64_t defaults, const InsertAt& at, std::uint64_t* item) {
  *item = 0;
  jix_writers::InsertRecords recs;
  fill(v, &recs);
  std::uint64_t r = srv_JixParaInsertCheck(t, body, position, recs.insert, recs.attributes, recs.flags);
  std::uint32_t id = errorId(r);
  // Without takenAsInUse a duplicate name falls through to the next test and is returned as
  // RES_EXISTS at 36 instead of RES_NAME_IN_USE at 31.
  if (id == RES_EXISTS && at.takenAsInUse) return own(RES_NAME_IN_USE, 31);
  if (isAnyOf(id, {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG, RES_STRING_LENGTH_REFUSED})) return own(id, 36);
  if (id == RES_VALUE_DOES_NOT_FIT) return own(RES_VALUE_SYNTAX, 37);
  if (isAnyOf(id, {RES_VALUE_NOT_SETTABLE, RES_CHART_LEVEL_REFUSED, 0x100CA})) return own(RES_INVALID_VALUE, 38);
  if (id == 0x10211) return own(SRV_NAME_REFUSED, 39);
  if (failed(r)) return callee(r, 40);
  char value[257];
  if (Fail f = jix_writers::initialValue(t, v, defaults, {42, 43, 44, 45}, value); f.any()) return f;
  jix_writers::ins::value.set(recs.insert, value);
  r = srv_JixParaInsert(t, body, position, recs.insert, recs.attributes, recs.flags, item);
  id = errorId(r);
  if (id == RES_VALUE_DOES_NOT_FIT) return own(RES_VALUE_SYNTAX, 50);
  if (id == RES_TEXT_TOO_LONG) return own(0x1025A, 51);
  if (id == RES_OUT_OF_RANGE) return own(0x1025B, 52);
  if (failed(r)) return callee(r, 54);
  // The new variable's id becomes the structure for its elements, so this cannot move ahead of the
  // insertion.
  if (v.typeCode == IEC_CODE_STRUCT) {
    std::uint64_t w = iec_PrivJixVarsInsert(t, *item, v.elements);
    if (failed(w)) return passOn(w, kElementCodes, 55, 56);
  }
  return {};
}

// The entry for all nesting levels. Its results carry kVarsInsert as function id, which is why
// callers run a failure through passOn before reporting it as their own.
std::uint64_t iec_PrivJixVarsInsert(std::uint16_t t, std::uint64_t structured, const IecVarElementRecord* first) {
  return jix_writers::insertElements(t, structured, first);
}

namespace jix_writers {
extern "C" {

TALVEX_API TvResult iec_JixWrite(TvObjectId parent, IecJixRecord* rec, TvObjectId* newChart, TvTransaction t) {
  return jixWrite(kJixWrite, parent, JixInput{rec, 0}, newChart, t);
}

TALVEX_API TvResult iec_JixWriteV7_1(TvObjectId parent, IecJixRecordV7_1* rec, TvObjectId* newChart, TvTransaction t) {
  // Null is handed on instead of being refused here, so the error is reported under this export's
  // function id, at the same location and after the same opening steps as in iec_JixWrite.
  if (!rec) return jixWrite(kJixWriteV71, parent, JixInput{nullptr, 0}, newChart, t);
  // A temporary copy that borrows the three variable lists; it lives until jixWrite returns, which
  // is as long as they are read.
  IecJixRecord plain;
  std::memcpy(plain.name, rec->name, sizeof plain.name);
  std::memcpy(plain.comment, rec->comment, sizeof plain.comment);
  plain.positionX = rec->positionX;
  plain.positionY = rec->positionY;
  plain.chartNumber = rec->chartNumber;
  plain.inVars = rec->inVars;
  plain.outVars = rec->outVars;
  plain.inOutVars = rec->inOutVars;
  return jixWrite(kJixWriteV71, parent, JixInput{&plain, rec->createAttribute}, newChart, t);
}

// Changes name, comment, position and number. The variable lists in the record are not read, so an
// update leaves the interface as it is.
TALVEX_API TvResult iec_JixUpdate(TvObjectId chart, IecJixRecord* rec, TvTransaction t) {
  Call c(kJixUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), chart, &kind, 3); f.any()) return endWith(c, f);
  if (kind != IOT_JIX_CHART) return c.fail(RES_NOT_CHART, 4);
  char name[24], comment[257];
  if (!recordSound(*rec, name, comment)) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0);
  if (failed(r)) return c.callee(r, 5);
  if (Fail f = nameChecked(c.t(), name, OK_JIX_BODY, 16, 17, 18); f.any()) return endWith(c, f);
  if (rec->chartNumber > kChartNumberMax) return c.fail(kNumberRefused, 20);
  std::uint64_t body = 0, parentBody = 0, container = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), chart, &body))) return c.callee(r, 25);
  // A body with a parent belongs to a nested chart, and TMS_NO_PARENT means top-level, so that
  // code is an answer and not a failure. The container found here, parent chart or project, is
  // where the new name must be free.
  r = tms_PcLinkParentGet(c.t(), LK_CONTENT, body, &parentBody);
  const bool nested = !failed(r);
  if (nested) {
    if (failed(r = srv_ReplicationIdGet(c.t(), parentBody, &container))) return c.callee(r, 30);
  } else if (errorId(r) == TMS_NO_PARENT) {
    if (failed(r = srv_ProjectIdGet(c.t(), chart, &container))) return c.callee(r, 31);
  } else {
    return c.callee(r, 32);
  }
  r = srv_ObjectNameIdentityCheck(c.t(), chart, name);
  // Result 141 skips both the lookup and the rename. Otherwise the name is refused if the lookup
  // finds a holder other than this chart; finding the chart itself, or code 24, goes on to the
  // rename.
  if (errorId(r) != 141) {
    if (failed(r)) return c.callee(r, 38);
    std::uint64_t holder = 0;
    r = srv_ObjectNameExist(c.t(), name, OK_CHART, container, &holder);
    std::uint32_t e = errorId(r);
    if ((e == 0 || e == 121) && holder != 0 && holder != chart) return c.fail(kNameTaken, 35);
    if (e != 0 && e != 121 && e != 24) return c.callee(r, 36);
    if (failed(r = srv_ObjectRename(c.t(), name, chart, 0, 0, 0))) return c.callee(r, 37);
  }
  if (failed(r = srv_ObjectCommentSet(c.t(), chart, comment))) return c.callee(r, 40);
  // Position and number belong to nested charts, so a top-level one is finished here and its
  // values in the record are ignored.
  if (!nested) return c.end(RES_OK, 60);

  void* b = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), body, &b))) return c.callee(r, 45);
  if (!recordHolds(body, jb::kSize)) return c.fail(RES_DB_INCONSISTENT, 45);
  // Must be read before the new coordinates overwrite the old ones, or a change of placement could
  // not be noticed.
  const bool wasUnplaced = unplacedAt(jb::posX.get(b), jb::posY.get(b));
  jb::posX.set(b, rec->positionX);
  jb::posY.set(b, rec->positionY);
  jb::chartNumber.set(b, rec->chartNumber);
  const bool isUnplaced = unplacedAt(rec->positionX, rec->positionY);
  if (Fail f = raiseMaximum(c.t(), container, rec->chartNumber, 50, 51, 51); f.any()) return endWith(c, f);
  // Moving from (3, 5) to (4, 6) needs no recount; moving from (0, 0) to (4, 6) does.
  if (wasUnplaced != isUnplaced) {
    // The chart's own flag says whether it is placed; the parent body's count
    // and its chart's flag are counted anew from the flags.
    void* own = nullptr;
    if (failed(r = tms_ObjectWrite(c.t(), chart, &own))) return c.callee(r, 45);
    if (!recordHolds(chart, ch::kSize)) return c.fail(RES_DB_INCONSISTENT, 45);
    // Set before the recount, which would otherwise count this chart by its old state.
    ch::posUndefined.set(own, isUnplaced ? 1 : 0);
    if (failed(r = srv_PlacementRecount(c.t(), parentBody))) return c.callee(r, 52);
  }
  return c.end(RES_OK, 60);
}

TALVEX_API TvResult iec_JixDelete(TvObjectId chart, TvTransaction t) {
  Call c(kJixDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::int32_t kind = 0;
  if (Fail f = iecKindOf(c.t(), chart, &kind, 3); f.any()) return endWith(c, f);
  if (kind != IOT_JIX_CHART) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t cpu = 0;
  std::uint64_t r = srv_RelatedCpuIdGet(c.t(), chart, &cpu);
  if (failed(r)) return c.callee(r, 5);
  // The application is asked before the first change, so a refusal leaves nothing to undo.
  if (Fail f = vetoDelete(c.t(), cpu, chart, {6, 7, 8}); f.any()) return endWith(c, f);
  if (failed(r = srv_TimestampUpdate(c.t(), chart, 1, 0))) return c.callee(r, 10);
  if (failed(r = srv_ChartThcRelationRemove(c.t(), chart))) return c.callee(r, 20);
  std::int32_t failSafe = 0;
  if (failed(r = gl_FBehaviourCheckV7_1(cpu, &failSafe, c.t()))) return c.callee(r, 22);
  if (failSafe) {
    const void* stored = nullptr;
    if (failed(r = tms_ObjectRead(c.t(), chart, &stored))) return c.callee(r, 23);
    if (!recordHolds(chart, ch::kSize)) return c.fail(RES_DB_INCONSISTENT, 23);
    // Room for the 22 characters of a chart name and a terminator.
    char name[23] = {};
    ch::name.get(stored, name, sizeof name);
    // The notice goes out while the chart still exists, and only if the fail-safe check on the CPU
    // answered non-zero and the name starts with '@F'.
    if (name[0] == '@' && name[1] == 'F')
      if (failed(r = srv_ObjectNotify(c.t(), chart, kFailSafeNotice))) return c.callee(r, 25);
  }
  if (failed(r = srv_ChartWithReplicationDelete(c.t(), chart, 0))) return c.callee(r, 30);
  return c.end(RES_OK, 40);
}

}  // extern "C"
}  // namespace jix_writers

}  // namespace talvex::iec
