// Variables written by the IEC view: single interface variables of a Jix
// chart inserted, updated and deleted; the variables of block instances and
// structure elements updated (comment, attributes, type text, value).
#include <cstring>
#include <type_traits>
#include <utility>

#include <morrin/params/para_info.h>

#include "iec_program.h"

namespace talvex::iec::chart_var_writers {
namespace {

// Inserts, changes and deletes interface variables of Jix charts, and changes the variables of
// block instances and structure elements. The exported functions pick a function id and an object
// kind and hand over to a shared worker; the delete alone does its own steps. Each path opens a
// write frame, checks pointers, kinds and texts, then passes the guard and updates the timestamp
// before it changes the variable. Chart updates compare the record with what is stored and flag
// the differences, while instance and element updates send their fields without comparing.
constexpr std::int32_t kJixInVarWrite = 0x50231;
constexpr std::int32_t kJixOutVarWrite = 0x50245;
constexpr std::int32_t kJixInOutVarWrite = 0x5023B;
constexpr std::int32_t kJixInVarUpdate = 0x50232;
constexpr std::int32_t kJixOutVarUpdate = 0x50246;
constexpr std::int32_t kJixInOutVarUpdate = 0x5023C;
constexpr std::int32_t kJixVarDelete = 0x50226;
constexpr std::int32_t kInVarUpdate = 0x50516;
constexpr std::int32_t kOutVarUpdate = 0x5052A;
constexpr std::int32_t kInOutVarUpdate = 0x50520;
constexpr std::int32_t kVarElementUpdate = 0x50A8D;

namespace ps = rec::para_attr_set;
namespace ext = rec::para_attr_ext;

// STRING codes whose empty value text is a value of its own.
bool emptyIsValue(std::int32_t code) { return code == IEC_CODE_STRING254 || code == IEC_CODE_STRING; }

// What a chart-variable writer takes: its IEC kind, direction and record.
struct VarKind {
  // Kind a position variable must have, so that a new variable goes behind one of its own kind.
  std::int32_t iecKind;
  // 1 for inputs, 2 for outputs, 3 for in-outs. The output branch of chartVarWrite doesn't read
  // it, since that record's chartVarFrom takes no direction.
  std::int32_t direction;
};

// Insertion runs in two halves: everything that can be judged from the arguments comes before the
// guard, and the ownership of the position is checked after it. newVar is zeroed early and gets
// the new id after a successful insert, so a failure past the null check leaves it 0.
template <typename Var>
std::uint64_t chartVarWrite(std::int32_t fid, const VarKind& k, std::uint64_t chart, std::uint64_t position,
                            Var* var, std::uint64_t* newVar, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!var || !newVar) return c.fail(RES_INVALID_VALUE, kNullAt);
  *newVar = 0;
  std::int32_t kind = -1;
  if (Fail f = iecKindOf(c.t(), chart, &kind, 2); f.any()) return endWith(c, f);
  if (kind != IOT_JIX_CHART) return c.fail(RES_NOT_CHART, 4);
  if (Fail f = iecKindOf(c.t(), position, &kind, 6); f.any()) return endWith(c, f);
  // The position is either the chart, meaning the front of the interface, or a variable to insert
  // behind. For iec_JixInVarWrite that variable must be an IOT_CHART_IN_VAR; an output as position
  // ends with RES_WRONG_POSITION_KIND.
  const bool atChart = kind == IOT_JIX_CHART;
  if (!atChart && kind != k.iecKind) return c.fail(RES_WRONG_POSITION_KIND, 8);
  ChartVar v;
  bool textsGood;
  if constexpr (std::is_same_v<Var, IecChartOutVarRecord>) {
    textsGood = chartVarFrom(*var, &v);
    // Outputs inserted alone carry both insertion flags set.
    v.flagsGiven = true;
    v.flag1 = v.flag2 = 1;
  } else {
    textsGood = chartVarFrom(*var, k.direction, &v);
  }
  if (!textsGood) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  std::size_t seen = 0;
  // The element tree is checked for structures alone; for other type codes the elements are not
  // looked at here.
  if (v.typeCode == IEC_CODE_STRUCT && !elementsSound(v.elements, 2, &seen))
    return c.fail(RES_INVALID_VALUE, kBadTreeAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0);
  if (failed(r)) return c.callee(r, 10);
  std::uint64_t body = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), chart, &body))) return c.callee(r, 20);
  std::uint64_t after = position;
  if (!atChart) {
    std::uint64_t owner = 0;
    if (failed(r = tms_PcLinkParentGet(c.t(), LK_CONTENT, position, &owner))) return c.callee(r, 25);
    // The kind check above can't tell charts apart, so a variable of another chart gets this far.
    // Its parent over LK_CONTENT must be the body of the given chart.
    if (owner != body) return c.fail(0x10013, 26);
  } else if (position != chart) {
    // Another Jix chart also passes the kind check, but just the chart being written may stand for
    // the front.
    return c.fail(0x10013, 27);
  } else {
    after = body;  // the body itself as position: the front of the interface
  }
  std::uint64_t item = 0;
  // The insert works on the body and the position in it, and gets the chart as well. When the
  // chart was the position, after holds the body id by now.
  if (Fail f = chartVarInsert(c.t(), body, after, v, chart, {false}, &item); f.any()) return endWith(c, f);
  *newVar = item;
  return c.end(RES_OK, 60);
}

// What the update reads of the stored variable.
struct Stored {
  // The stored type code and length drive the value conversion in chartVarUpdate, not the type in
  // the caller's record.
  std::int32_t code = 0;
  std::uint16_t length = 0;
  std::uint8_t attributes[ps::kSize]{};
  // Read from the attributes "ext2" and "ext4"; an absent attribute counts as 0.
  std::int32_t flag1 = 0, flag2 = 0;
  // Room for 256 characters and the terminator.
  char value[257]{};
};
// All reads of the stored state fail at the same location, which the caller chooses.
Fail storedOf(std::uint16_t t, std::uint64_t var, Stored* s, std::uint16_t at) {
  std::uint8_t info[SRV_PARA_SHORT_INFO_SIZE] = {};
  std::uint64_t r = srv_ParaShortInfoGet(t, var, info);
  if (failed(r)) return callee(r, at);
  // The short info is a plain byte block, so the fields are copied out by offset: four bytes of
  // code at 4, two bytes of length at 8.
  std::memcpy(&s->code, info + 4, 4);
  std::memcpy(&s->length, info + 8, 2);
  if (failed(r = srv_ParaAttributesGet(t, var, s->attributes))) return callee(r, at);
  for (auto [name, out] : {std::pair{"ext2", &s->flag1}, std::pair{"ext4", &s->flag2}}) {
    r = srv_AttrGet(t, var, name, out);
    if (errorId(r) == SRV_ATTR_ABSENT) *out = 0;
    else if (failed(r)) return callee(r, at);
  }
  if (failed(r = srv_ValueGet(t, var, s->value, 0, 0))) return callee(r, at);
  // Terminates the text whatever the server wrote, so that the later comparison stays inside the
  // buffer.
  s->value[256] = '\0';
  return {};
}

// The steps are rename, attributes, then the value for inputs and in-outs. The stored state is
// read before the first of them, because the change flags and the value comparison need the old
// contents.
template <typename Var>
std::uint64_t chartVarUpdate(std::int32_t fid, std::int32_t iecKind, std::uint64_t var, Var* rec, std::uint16_t t) {
  constexpr bool output = std::is_same_v<Var, IecChartOutVarRecord>;
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = -1;
  if (Fail f = iecKindOf(c.t(), var, &kind, 3); f.any()) return endWith(c, f);
  if (kind != iecKind) return c.fail(RES_WRONG_KIND, 4);
  ChartVar v;
  bool textsGood;
  if constexpr (output) {
    textsGood = chartVarFrom(*rec, &v);
  } else {
    textsGood = chartVarFrom(*rec, 1, &v);
  }
  if (!textsGood) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), var, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  Stored s;
  // Reading the stored state fails at 8 for inputs and at 10 for outputs and in-outs.
  if (Fail f = storedOf(c.t(), var, &s, fid == kJixInVarUpdate ? 8 : 10); f.any()) return endWith(c, f);

  // Each change flag only for a value that differs; the value slots carry
  // the caller's values.
  std::uint8_t attributes[ps::kSize] = {};
  std::uint8_t flags[ext::kSize] = {};
  if constexpr (!output) {
    // Slots 1 and 3 say "changed", slots 2 and 4 carry the values, all reduced to 0 or 1. With a
    // stored flag of 1 and a caller's 7 both sides become 1, so slot 1 stays 0 and slot 2 is 1;
    // with a stored 0, slot 1 becomes 1.
    ext::ext(1).set(flags, (v.flag1 ? 1 : 0) != (s.flag1 ? 1 : 0) ? 1 : 0);
    ext::ext(2).set(flags, v.flag1 ? 1 : 0);
    ext::ext(3).set(flags, (v.flag2 ? 1 : 0) != (s.flag2 ? 1 : 0) ? 1 : 0);
    ext::ext(4).set(flags, v.flag2 ? 1 : 0);
  } else {
    // For outputs the change slots stay 0 and the value slots repeat the stored flags, so an
    // update asks for no change of them.
    ext::ext(2).set(flags, s.flag1 ? 1 : 0);
    ext::ext(4).set(flags, s.flag2 ? 1 : 0);
  }
  // A stored value counts when its set mark is there, otherwise it is taken as 0. With the mark
  // missing and the caller giving 1, the two differ, and both the mark and the value are sent.
  const std::int32_t storedAttr1 = ps::set2.get(s.attributes) ? ps::value2.get(s.attributes) : 0;
  const std::int32_t storedAttr2 = ps::set3.get(s.attributes) ? ps::value3.get(s.attributes) : 0;
  if ((v.attr1 ? 1 : 0) != storedAttr1) {
    ps::set2.set(attributes, 1);
    ps::value2.set(attributes, v.attr1 ? 1 : 0);
  }
  if ((v.attr2 ? 1 : 0) != storedAttr2) {
    ps::set3.set(attributes, 1);
    ps::value3.set(attributes, v.attr2 ? 1 : 0);
  }
  char storedComment[82] = {};
  ps::comment.get(s.attributes, storedComment, sizeof storedComment);
  // Compares at most 80 characters, the length of a comment; an equal comment leaves its set mark
  // at 0.
  if (std::strncmp(storedComment, v.comment, 80) != 0) {
    ps::setComment.set(attributes, 1);
    ps::comment.set(attributes, v.comment);
  }
  // Whether a type text applies is decided by the stored code, since the update does not change
  // the type.
  if (s.code == IEC_CODE_TYPE_TEXT) {
    char storedText[258] = {};
    ps::text8.get(s.attributes, storedText, sizeof storedText);
    if (std::strncmp(storedText, v.typeText, 256) != 0) {
      ps::set8.set(attributes, 1);
      ps::text8.set(attributes, v.typeText);
    }
  }

  r = srv_JixParaNameCheck(c.t(), var, v.name, 0);
  std::uint32_t e = errorId(r);
  // These refusals of the name reach the caller with their own ids; other failures go through
  // callee at 15.
  if (isAnyOf(e, {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(e, 14);
  if (failed(r)) return c.callee(r, 15);
  // The rename runs even when the name is the one already stored.
  if (failed(r = srv_JixParaRename(c.t(), var, v.name))) return c.callee(r, 10);

  // The check runs ahead of the set because it gives the finer answers: RES_OUT_OF_RANGE becomes
  // 0x1025B here, but plain RES_INVALID_VALUE after the set below.
  r = srv_JixParaAttributesCheck(c.t(), var, attributes, flags);
  e = errorId(r);
  if (e == RES_OUT_OF_RANGE) return c.fail(0x1025B, 38);
  if (isAnyOf(e, {RES_VALUE_NOT_SETTABLE, 0x100D8, 0x100D9})) return c.fail(e, 42);
  if (isAnyOf(e, {0x21, 0x10070, RES_VALUE_DOES_NOT_FIT, 0x50064})) return c.fail(RES_INVALID_VALUE, 43);
  if (e == 0x100BE) return c.fail(110, 36);
  if (e == RES_TEXT_TOO_LONG) return c.fail(0x1025A, 37);
  if (failed(r)) return c.callee(r, 44);
  r = srv_JixParaAttributesSet(c.t(), var, attributes, flags);
  if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, 0x100D9, RES_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 34);
  if (failed(r)) return c.callee(r, 35);
  // An output has no value step, so its update is complete here.
  if constexpr (output) {
    return c.end(RES_OK, 60);
  } else {
    std::int32_t programmable = 0;
    if (failed(r = srv_VarProgrammableCheck(c.t(), var, &programmable))) return c.callee(r, 13);
    // An empty value text means "leave the value alone", except for the two STRING codes. An empty
    // text for another code skips the conversion and keeps the stored value; for IEC_CODE_STRING
    // it is converted and compared like any other.
    if (programmable && (v.value[0] || emptyIsValue(s.code))) {
      char text[257];
      // The conversion and the expansion work in place, so they get a copy.
      std::memcpy(text, v.value, sizeof text);
      std::int32_t info = 0;
      r = srv_TextToIecConvert(c.t(), s.code, s.length, text, &info);
      e = errorId(r);
      if (isAnyOf(e, {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return c.fail(e, 46);
      if (e == RES_VALUE_SYNTAX) return c.fail(RES_INVALID_VALUE, 47);
      if (failed(r)) return c.callee(r, 48);
      text[256] = '\0';
      if (failed(r = srv_Expand(text, 0, 257))) return c.callee(r, 48);
      // The comparison uses the converted and expanded text, so a value given in another spelling
      // that converts to the stored text causes no write.
      if (std::strncmp(text, s.value, 256) != 0) {
        r = srv_JixParaValueSet(c.t(), var, text);
        if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_INVALID_VALUE, 50);
        // RES_VALUE_NOT_WRITABLE is let through: the update still ends with RES_OK, with the name
        // and attributes changed and the value not set.
        if (failed(r) && errorId(r) != RES_VALUE_NOT_WRITABLE) return c.callee(r, 51);
      }
    }
    return c.end(RES_OK, 60);
  }
}

// Where an instance-variable update records its failures.
struct UpdateAt {
  // The fields are filled by position in the two constants below, so their order here must match
  // the order of the numbers there.
  std::uint16_t read, convPassed, convInvalid, convOther, valueSet, attrTooLong, attrRange, attrInvalid, attrOther;
};

// The update of a variable of a block instance (element: a structure
// element, which has no attribute pairs).
std::uint64_t instanceVarUpdate(std::int32_t fid, std::int32_t iecKind, std::uint64_t var, const char* commentField,
                                const char* valueField, const char* typeTextField, const std::int32_t* attrs,
                                const UpdateAt& at, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The comment pointer stands for the whole record: both callers pass null for it when their
  // record is null, and the failure is then recorded inside the frame.
  if (!commentField) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::int32_t kind = -1;
  if (Fail f = iecKindOf(c.t(), var, &kind, 3); f.any()) return endWith(c, f);
  if (kind != iecKind) return c.fail(RES_WRONG_KIND, 4);
  char comment[81], value[257], typeText[257];
  // All three texts are copied into local buffers before the guard, so a bad one ends the call
  // before any server write.
  if (!padCopy(commentField, 81, comment, sizeof comment, 80) || !padCopy(valueField, 257, value, sizeof value, 256) ||
      !padCopy(typeTextField, 257, typeText, sizeof typeText, 256))
    return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), var, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  std::int32_t code = 0;
  // attrs also selects how the type code is read: from the full attributes for an instance
  // variable, from the short info for a structure element.
  if (attrs) {
    std::uint8_t stored[SRV_PARA_ATTRIBUTES_SIZE] = {};
    if (failed(r = srv_ParaGet(c.t(), var, stored))) return c.callee(r, at.read);
    code = rec::para_attributes::dataType.get(stored);
  } else {
    std::uint8_t info[SRV_PARA_SHORT_INFO_SIZE] = {};
    if (failed(r = srv_ParaShortInfoGet(c.t(), var, info))) return c.callee(r, at.read);
    std::memcpy(&code, info + 4, 4);
  }
  std::int32_t programmable = 0;
  if (failed(r = srv_VarProgrammableCheck(c.t(), var, &programmable))) return c.callee(r, 13);
  if (programmable && (value[0] || emptyIsValue(code))) {
    std::int32_t info = 0;
    r = srv_ValueToIecConvert(c.t(), var, 1, value, &info);
    std::uint32_t e = errorId(r);
    if (isAnyOf(e, {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return c.fail(e, at.convPassed);
    if (e == RES_VALUE_SYNTAX) return c.fail(RES_INVALID_VALUE, at.convInvalid);
    if (failed(r)) return c.callee(r, at.convOther);
    value[256] = '\0';
    if (failed(r = srv_Expand(value, 0, 257))) return c.callee(r, at.convOther);
    // The value is written without a look at the stored one, unlike in chartVarUpdate.
    r = srv_ValueSet(c.t(), 0, var, value, nullptr, 0, 0, nullptr);
    // Here a value that is not settable is tolerated as well, and the update goes on to the
    // attributes; for chart inputs the same answer is a failure.
    if (failed(r) && !isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return c.callee(r, at.valueSet);
  }
  std::uint8_t attributes[ps::kSize] = {};
  if (attrs) {
    // Both attributes are marked as set every time, so the caller's 0 overwrites a stored 1.
    ps::set2.set(attributes, 1);
    ps::value2.set(attributes, attrs[0] ? 1 : 0);
    ps::set3.set(attributes, 1);
    ps::value3.set(attributes, attrs[1] ? 1 : 0);
  }
  // The comment is marked in each case too, an empty one included.
  ps::setComment.set(attributes, 1);
  ps::comment.set(attributes, comment);
  if (code == IEC_CODE_TYPE_TEXT) {
    ps::set8.set(attributes, 1);
    ps::text8.set(attributes, typeText);
  }
  r = srv_ParaAttributesSet(c.t(), var, attributes, 0);
  std::uint32_t e = errorId(r);
  if (e == RES_TEXT_TOO_LONG) return c.fail(0x1025A, at.attrTooLong);
  if (e == RES_OUT_OF_RANGE) return c.fail(0x1025B, at.attrRange);
  if (isAnyOf(e, {0x10014, RES_VALUE_DOES_NOT_FIT})) return c.fail(RES_INVALID_VALUE, at.attrInvalid);
  // Id 111 from the attribute call counts as success.
  if (failed(r) && e != 111) return c.callee(r, at.attrOther);
  return c.end(RES_OK, 40);
}

// In field order: read 8, conversion 20 to 22, value set 24, attributes 30 to 33.
constexpr UpdateAt kInstanceAt{8, 20, 21, 22, 24, 30, 31, 32, 33};
// Reading fails at 10; the other locations lie 5 below those of the instance variables, for
// example 15 instead of 20 for a passed-on conversion error.
constexpr UpdateAt kElementAt{10, 15, 16, 17, 19, 25, 26, 27, 28};

std::uint64_t instanceUpdate(std::int32_t fid, std::int32_t iecKind, std::uint64_t var, IecInstanceVarRecord* rec,
                             std::uint16_t t) {
  if (!rec) return instanceVarUpdate(fid, iecKind, var, nullptr, nullptr, nullptr, nullptr, kInstanceAt, t);
  // The first entry goes to value2 and the second to value3 in instanceVarUpdate, so the order
  // matters.
  std::int32_t attrs[2] = {rec->attrFlag1, rec->attrFlag2};
  return instanceVarUpdate(fid, iecKind, var, rec->comment, rec->value, rec->typeText, attrs, kInstanceAt, t);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_JixInVarWrite(TvObjectId chart, TvObjectId position, IecChartInVarRecord* var,
                                      TvObjectId* newVar, TvTransaction t) {
  return chartVarWrite(kJixInVarWrite, {IOT_CHART_IN_VAR, 1}, chart, position, var, newVar, t);
}

TALVEX_API TvResult iec_JixOutVarWrite(TvObjectId chart, TvObjectId position, IecChartOutVarRecord* var,
                                       TvObjectId* newVar, TvTransaction t) {
  return chartVarWrite(kJixOutVarWrite, {IOT_CHART_OUT_VAR, 2}, chart, position, var, newVar, t);
}

TALVEX_API TvResult iec_JixInOutVarWrite(TvObjectId chart, TvObjectId position, IecChartInVarRecord* var,
                                         TvObjectId* newVar, TvTransaction t) {
  return chartVarWrite(kJixInOutVarWrite, {IOT_CHART_IN_OUT_VAR, 3}, chart, position, var, newVar, t);
}

TALVEX_API TvResult iec_JixInVarUpdate(TvObjectId var, IecChartInVarRecord* rec, TvTransaction t) {
  return chartVarUpdate(kJixInVarUpdate, IOT_CHART_IN_VAR, var, rec, t);
}

TALVEX_API TvResult iec_JixOutVarUpdate(TvObjectId var, IecChartOutVarRecord* rec, TvTransaction t) {
  return chartVarUpdate(kJixOutVarUpdate, IOT_CHART_OUT_VAR, var, rec, t);
}

TALVEX_API TvResult iec_JixInOutVarUpdate(TvObjectId var, IecChartInVarRecord* rec, TvTransaction t) {
  return chartVarUpdate(kJixInOutVarUpdate, IOT_CHART_IN_OUT_VAR, var, rec, t);
}

TALVEX_API TvResult iec_JixVarDelete(TvObjectId var, TvTransaction t) {
  Call c(kJixVarDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::int32_t kind = -1;
  if (Fail f = iecKindOf(c.t(), var, &kind, 3); f.any()) return endWith(c, f);
  // A range test in place of three comparisons; it relies on the chart variable kinds being
  // numbered in one run from IOT_CHART_IN_VAR to IOT_CHART_IN_OUT_VAR.
  if (kind < IOT_CHART_IN_VAR || kind > IOT_CHART_IN_OUT_VAR) return c.fail(RES_WRONG_KIND, 4);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  // The timestamp call takes the variable's id, so it has to come before the delete.
  std::uint64_t r = srv_TimestampUpdate(c.t(), var, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  if (failed(r = srv_JixParaDelete(c.t(), var, 0))) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult iec_InVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t) {
  return instanceUpdate(kInVarUpdate, IOT_IN_VAR, var, rec, t);
}

TALVEX_API TvResult iec_OutVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t) {
  return instanceUpdate(kOutVarUpdate, IOT_OUT_VAR, var, rec, t);
}

TALVEX_API TvResult iec_InOutVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t) {
  return instanceUpdate(kInOutVarUpdate, IOT_IN_OUT_VAR, var, rec, t);
}

TALVEX_API TvResult iec_VarElementUpdate(TvObjectId element, IecVarElementRecord* rec, TvTransaction t) {
  if (!rec)
    return instanceVarUpdate(kVarElementUpdate, IOT_VAR_ELEMENT, element, nullptr, nullptr, nullptr, nullptr,
                             kElementAt, t);
  // The null for attrs marks the variable as a structure element: no attribute pairs are sent.
  return instanceVarUpdate(kVarElementUpdate, IOT_VAR_ELEMENT, element, rec->comment, rec->initialValue,
                           rec->typeText, nullptr, kElementAt, t);
}

}  // extern "C"

}  // namespace talvex::iec::chart_var_writers
