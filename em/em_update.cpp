// Updating EM parameter types field by field: only the fields whose given flag
// is set go to the server. Setpoints, timers and EM parameters are changed for
// their block type or for one block (then only the values a block may carry of
// its own); control strategies, blocks, OP and position texts on the parameter
// type alone. A set check-only flag runs the server's checks in a read
// transaction and changes nothing.
#include "em_common.h"

#include <vector>

#include <records/em_para_type.h>

namespace talvex::em::update {

namespace {

namespace ep = rec::em_para_type;
namespace ev = rec::em_values;
namespace eu = rec::em_update;

// Used by runUpdate to choose which step number a server error is reported with.
bool listed(std::uint32_t e, const std::vector<std::uint32_t>& list) {
  for (std::uint32_t v : list)
    if (v == e) return true;
  return false;
}
// Takes and returns the list by value so that calls can be nested. Both bounds are included:
// 0x103EB to 0x103F0 adds six codes.
std::vector<std::uint32_t> withRange(std::vector<std::uint32_t> list, std::uint32_t lo, std::uint32_t hi) {
  for (std::uint32_t v = lo; v <= hi; ++v) list.push_back(v);
  return list;
}

// The buffers of one update.
struct Update {
  std::uint8_t change[SRV_EM_UPDATE_RECORD_SIZE] = {};
  std::uint8_t values[SRV_EM_VALUES_SIZE] = {};
  std::uint8_t record[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};  // stored record; the server's answer after the change
  // Decides whether runUpdate writes a time stamp at all.
  bool changed = false;
  // Passed on to the time stamp call as 1 or 0. Data type, values, string number and mask set it;
  // short text and enumeration name do not.
  bool valuesChanged = false;
  // Decides whether runUpdate makes its second server call, the one for the block-type parameters.
  bool valuesGiven = false;  // any field of the values record given or requested
  std::uint64_t container = 0;  // as passed to the server: the block type or the block
  bool block = false;
  // Stays 0 unless dataTypeChange finds a different stored type; only the check variant of the
  // second server call receives it.
  std::int32_t oldDataType = 0;
};

// Where an update applies: container 0 or an EM type (the parameter type's
// block type), a block type, or a block of it. The container must belong to
// the parameter type's own block type.
std::uint64_t resolveContainer(Call& c, std::uint64_t container, std::uint64_t paraType, Update* u,
                               std::uint16_t atEmType, std::uint16_t atKind, std::uint16_t atParent,
                               std::uint16_t atBlockType, std::uint16_t atForeign) {
  std::uint64_t own = 0;  // the parameter type's block type
  std::uint64_t em = 0;
  // Climbs from the parameter type to its EM type and from there to the block type. Both steps are
  // needed even for container 0, since the result is then that block type.
  if (std::uint64_t e = tms_PcLinkParentGet(c.t(), LK_EM_PARA_TYPE, paraType, &em); failed(e))
    return c.callee(e, atParent);
  if (std::uint64_t e = tms_InverseLinkGet(c.t(), ILK_EM_TYPE_BLOCK_TYPE, em, &own); failed(e))
    return c.callee(e, atBlockType);
  // Starting from the own block type lets container 0 pass without a comparison.
  std::uint64_t of = own;
  if (container) {
    std::uint16_t kind = kindOf(container);
    if (kind == OK_BLOCK_TYPE) {
      of = container;
    } else if (kind == OK_BLOCK) {
      // Callers test this flag afterwards to refuse fields that belong to the type, so
      // resolveContainer must run before those tests.
      u->block = true;
      if (std::uint64_t e = blockTypeOfBlock(c.t(), container, &of); failed(e)) return c.callee(e, atEmType);
    } else if (kind == OK_EM_TYPE) {
      if (std::uint64_t e = tms_InverseLinkGet(c.t(), ILK_EM_TYPE_BLOCK_TYPE, container, &of); failed(e))
        return c.callee(e, atEmType);
    } else {
      return c.fail(RES_WRONG_KIND, atKind);
    }
    // For example, a block of type B given with a parameter type that belongs to type A is refused
    // here, even though both ids are valid by themselves.
    if (of != own) return c.fail(RES_WRONG_KIND, atForeign);
  }
  // An EM type or 0 is replaced by the block type, so the server gets either a block type or a
  // block, never an EM type.
  u->container = u->block ? container : own;
  return 0;
}

// The width counts characters without the terminator and may be at most 80, the buffer being 81
// bytes. The function does not set u.changed; each caller decides whether the field counts as a
// change.
void changeText(Update& u, const rec::Text& field, const rec::I32& given, const char* text, std::size_t width) {
  char buffer[81] = {};
  copyTerminated(buffer, text, width);
  field.set(u.change, buffer);
  given.set(u.change, 1);
}
// Same as changeText, but for fields whose given flag is 8 bits wide, with a fixed width of 24
// characters.
void changeText8(Update& u, const rec::Text& field, const rec::U8& given, const char* text) {
  char buffer[25] = {};
  copyTerminated(buffer, text, 24);
  field.set(u.change, buffer);
  given.set(u.change, 1);
}
// The index i is 1-based, while the callers' arrays start at 0. A value counts as a change of
// values, so all three flags are raised and both server calls follow.
void valueText(Update& u, int i, const char* text) {
  char buffer[257];
  copyTerminated(buffer, text, 256);
  ev::valueText(i).set(u.values, buffer);
  ev::valueGiven(i).set(u.values, 1);
  u.changed = u.valuesChanged = u.valuesGiven = true;
}
// An empty text is still written with the set state, not turned into a removal as enumNameSet
// does. valuesChanged stays as it is, so the time stamp call is not told of a value change.
void shortTextSet(Update& u, const char* text) {
  char buffer[17] = {};
  copyTerminated(buffer, text, 16);
  srv_Expand(buffer, 0, sizeof buffer);
  ev::shortText.set(u.values, buffer);
  ev::shortState.set(u.values, EVS_WRITE_SET);
  u.changed = u.valuesGiven = true;
}
// Request 1 sets the text and 2 removes it; any other number leaves both the record and the change
// flags alone.
void request(Update& u, const rec::Text& field, const rec::I32& state, std::int32_t req, const char* text) {
  if (req == 1) {
    char buffer[17] = {};
    copyTerminated(buffer, text, 16);
    field.set(u.values, buffer);
    state.set(u.values, EVS_WRITE_SET);
  } else if (req == 2) {
    state.set(u.values, EVS_WRITE_REMOVE);
  } else {
    return;
  }
  u.changed = u.valuesGiven = true;
}
// The enumeration name (254 characters after the server's expansion): a
// non-empty one removes the short text in the same call (newer layouts).
void enumNameSet(Update& u, std::int32_t req, const char* text, bool removesShortText) {
  if (req == 1) {
    char buffer[256] = {};
    copyTerminated(buffer, text, 254);
    // Expansion comes before the test for an empty name, so the expanded text decides between
    // setting and removing. The length of 255 keeps the last byte of the buffer zero.
    srv_Expand(buffer, 0, 255);
    ev::enumName.set(u.values, buffer);
    if (buffer[0]) {
      ev::enumState.set(u.values, EVS_WRITE_SET);
      // This overrides a short text set earlier in the same call, so enumNameSet has to run after
      // the short text has been handled. With both given, the enumeration name stays and the short
      // text is removed.
      if (removesShortText) ev::shortState.set(u.values, EVS_WRITE_REMOVE);
    } else {
      ev::enumState.set(u.values, EVS_WRITE_REMOVE);
    }
  } else if (req == 2) {
    ev::enumState.set(u.values, EVS_WRITE_REMOVE);
  } else {
    return;
  }
  u.changed = u.valuesGiven = true;
}
// Raises none of the change flags: on its own it causes neither a time stamp nor the second server
// call. A caller that wants it to count as a change has to set them.
void flagD(Update& u, std::int32_t value) {
  ev::flagD.set(u.values, value);
  ev::flagDGiven.set(u.values, 1);
}
// The data type goes to the server only when it differs from the stored one.
void dataTypeChange(Update& u, std::int32_t dataType) {
  // Needs u.record to hold the stored parameter type already, so srv_emParaTypeGet must come
  // first; on the zeroed buffer the comparison would run against 0. Giving the stored type again
  // is a no-op.
  std::int32_t stored = ep::dataType.get(u.record);
  if (dataType == stored) return;
  eu::dataType.set(u.change, dataType);
  eu::dataTypeGiven.set(u.change, 1);
  u.oldDataType = stored;
  u.changed = u.valuesChanged = true;
}

// Steps 9 to 11 of the value-carrying updates: the time stamp, the change of
// the parameter type and of its block-type parameters.
struct Answers {
  // Filled by position in the callers' brace lists, so the order of these fields matters: time
  // stamp step, then refusals with listed and other step for the first server call, then the same
  // three for the second.
  std::uint16_t stampAt;
  std::vector<std::uint32_t> typeRefusals;
  std::uint16_t typeListedAt, typeOtherAt;
  std::vector<std::uint32_t> parasRefusals;
  std::uint16_t parasListedAt, parasOtherAt;
};
// Runs the common tail in a fixed order: time stamp, parameter type, block-type parameters. The
// first failure ends it, so the later steps never run after an error. The error returned is
// already wrapped by c.callee, and callers hand it on as it is.
std::uint64_t runUpdate(Call& c, bool check, std::uint64_t paraType, Update& u, const Answers& a) {
  if (!check && u.changed) {
    // The stamp goes to the object that really changes: the block when only its own values are
    // set, otherwise the parameter type.
    std::uint64_t object = u.block ? u.container : paraType;
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), object, u.valuesChanged ? 1 : 0, 0); failed(e))
      return c.callee(e, a.stampAt);
  }
  // The server's answer overwrites u.record. Whatever is needed from the old record, such as the
  // flags or the data type, must be taken before this call.
  std::uint64_t e = check ? srv_emParaTypeUpdateCheck(c.t(), u.container, &paraType, u.change, u.values, u.record)
                          : srv_emParaTypeUpdate(c.t(), u.container, &paraType, u.change, u.values, u.record);
  // The lists affect only the step number, not whether the call fails.
  if (failed(e)) return c.callee(e, listed(errorId(e), a.typeRefusals) ? a.typeListedAt : a.typeOtherAt);
  if (u.valuesGiven) {
    // The two variants take different input: the check gets the requested changes and the old data
    // type, while the real update gets the record as the server returned it from the first call.
    std::uint64_t p = check ? srv_emBlockTypeParasUpdateCheck(c.t(), &u.container, &paraType, u.change, u.values,
                                                              u.oldDataType)
                            : srv_emBlockTypeParasUpdate(c.t(), &u.container, &paraType, u.record, u.values);
    if (failed(p)) return c.callee(p, listed(errorId(p), a.parasRefusals) ? a.parasListedAt : a.parasOtherAt);
  }
  return 0;
}

std::uint64_t setpointUpdate(std::int32_t check, TvObjectId container, TvObjectId paraType,
                             const EmSetpointRecordV6_2& r, TvTransaction t) {
  Update u;
  Call c(fid(0xdc), t, check ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  if (std::uint64_t e = resolveContainer(c, container, paraType, &u, 10, 11, 12, 13, 16); failed(e)) return e;
  // Loads the stored record that dataTypeChange and the flag handling below compare with and build
  // on.
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, u.record); failed(e)) return c.callee(e, 14);
  // Flag A is missing from this list on purpose of the layout: here it lives in the values record,
  // which a block may carry. In em_SetpointUpdate it is a bit of the type's flags and is refused
  // for a block.
  if (u.block && (r.commentGiven || r.displayTextGiven || r.dataTypeGiven || r.text24Given || r.realNumberGiven ||
                  r.flagBGiven || r.numberAGiven || r.numberBGiven))
    return c.fail(0x100C5, 20);
  eu::kind.set(u.change, EPK_SETPOINT);
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80), u.changed = true;
  if (r.displayTextGiven) changeText8(u, eu::displayText, eu::displayGiven, r.displayText), u.changed = true;
  if (r.dataTypeGiven) dataTypeChange(u, r.dataType);
  if (r.text24Given) changeText(u, eu::text24, eu::text24Given, r.text24, 24), u.changed = true;
  if (r.realNumberGiven) eu::realNumber.set(u.change, r.realNumber), eu::realNumberGiven.set(u.change, 1), u.changed = true;
  if (r.numberAGiven) eu::numberA.set(u.change, r.numberA), eu::numberAGiven.set(u.change, 1), u.changed = true;
  if (r.numberBGiven) eu::numberB.set(u.change, r.numberB), eu::numberBGiven.set(u.change, 1), u.changed = true;
  if (r.flagBGiven) {
    // The whole flags word is sent, so the stored one is the base and only bit 2 moves: stored 5
    // with flag B set gives 7, stored 7 with it cleared gives 5.
    std::uint16_t flags = ep::flags.get(u.record);
    flags = r.flagB ? (flags | 2) : (flags & ~2);
    eu::flags.set(u.change, flags);
    eu::flagsGiven.set(u.change, 1);
  }
  for (int i = 1; i <= 8; ++i)
    if (r.values[i - 1].given) valueText(u, i, r.values[i - 1].text);
  if (r.stringNumberGiven) {
    ev::stringNumber.set(u.values, r.stringNumber);
    ev::stringGiven.set(u.values, 1);
    u.changed = u.valuesChanged = u.valuesGiven = true;
  }
  if (r.flagAGiven) {
    ev::flagA.set(u.values, r.flagA);
    ev::flagAPresent.set(u.values, 1);
    u.changed = u.valuesGiven = true;
  }
  // Setting goes through shortTextSet because request does not expand the text; request then only
  // has the removal left to do.
  if (r.shortTextRequest == 1) shortTextSet(u, r.shortText);
  else request(u, ev::shortText, ev::shortState, r.shortTextRequest, "");
  // Has to follow the short text handling, since a non-empty name turns the short text state into
  // a removal.
  enumNameSet(u, r.enumNameRequest, r.enumName, true);
  request(u, ev::boolText1, ev::bool1State, r.boolText1Request, r.boolText1);
  request(u, ev::boolText2, ev::bool2State, r.boolText2Request, r.boolText2);
  flagD(u, 1);
  // The two lists differ: 0x103F3 is unlisted for the first server call and ends with step 42, but
  // it lies inside the second call's range 0x103F2 to 0x103FD and ends there with 45.
  Answers a{35,
            withRange(withRange({0x100C5, RES_VALUE_DOES_NOT_FIT, RES_STRING_LENGTH_REFUSED, 0x103F2, 0x103FD, 0x103FE}, 0x103EB, 0x103F0), 0x103F6,
                      0x103FB),
            40,
            42,
            withRange(withRange({RES_STRING_LENGTH_REFUSED, 5}, 0x103EB, 0x103F0), 0x103F2, 0x103FD),
            45,
            47};
  if (std::uint64_t e = runUpdate(c, check != 0, paraType, u, a); failed(e)) return e;
  return c.ok();
}

// Serves two record layouts under the function number given. With older set, the display text is
// ignored, a short text can only be set, not removed, and flag D is fixed at 1.
std::uint64_t parameterUpdate(std::int32_t number, std::int32_t check, TvObjectId container, TvObjectId paraType,
                              const EmParameterRecordV6_2& r, bool older, TvTransaction t) {
  Update u;
  Call c(fid(number), t, check ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  if (std::uint64_t e = resolveContainer(c, container, paraType, &u, 10, 11, 12, 13, 16); failed(e)) return e;
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, u.record); failed(e)) return c.callee(e, 14);
  // The display text counts here only in the newer layout; in the older one it is ignored, so it
  // must not cause a refusal either.
  if (u.block && (r.commentGiven || (!older && r.displayTextGiven) || r.dataTypeGiven || r.text24Given ||
                  r.realNumberGiven))
    return c.fail(0x100C5, 20);
  // Unlike the setpoint and timer updates, the kind comes from the caller's record and goes to the
  // server as given.
  eu::kind.set(u.change, r.kind);
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80), u.changed = true;
  if (!older && r.displayTextGiven) changeText8(u, eu::displayText, eu::displayGiven, r.displayText), u.changed = true;
  if (r.dataTypeGiven) dataTypeChange(u, r.dataType);
  if (r.text24Given) changeText(u, eu::text24, eu::text24Given, r.text24, 24), u.changed = true;
  if (r.realNumberGiven) eu::realNumber.set(u.change, r.realNumber), eu::realNumberGiven.set(u.change, 1), u.changed = true;
  if (older) {
    // In the older layout this field works as a plain given flag: any non-zero number sets the
    // text, so 2 does not mean removal here.
    if (r.shortTextRequest) shortTextSet(u, r.shortText);
  } else if (r.shortTextRequest == 1) {
    shortTextSet(u, r.shortText);
  } else {
    request(u, ev::shortText, ev::shortState, r.shortTextRequest, "");
  }
  if (r.stringNumberGiven) {
    ev::stringNumber.set(u.values, r.stringNumber);
    ev::stringGiven.set(u.values, 1);
    u.changed = u.valuesChanged = u.valuesGiven = true;
  }
  if (r.valueGiven) valueText(u, 1, r.value);
  // In the newer layout a given flag D is a change in its own right, so it brings a time stamp and
  // the second server call. In the older one the fixed 1 merely travels along with the other
  // fields.
  if (older || r.flagDGiven) {
    flagD(u, older ? 1 : r.flagD);
    if (!older) u.changed = u.valuesGiven = true;
  }
  // The lists are not the same: 0x103FE ends with step 30 from the first server call, but would
  // end with 36 from the second.
  Answers a{25,
            {0x100C5, RES_VALUE_DOES_NOT_FIT, RES_STRING_LENGTH_REFUSED, 0x103F2, 0x103F6, 0x103F7, 0x103FD, 0x103FE},
            30,
            31,
            {5, RES_STRING_LENGTH_REFUSED, 0x103F2, 0x103F6, 0x103F7, 0x103FD},
            35,
            36};
  if (std::uint64_t e = runUpdate(c, check != 0, paraType, u, a); failed(e)) return e;
  return c.ok();
}

// The OP and position texts.
std::uint64_t textUpdate(std::int32_t number, std::int32_t kind, std::int32_t check, TvObjectId paraType,
                         const EmTextRecord& r, TvTransaction t) {
  Update u;
  Call c(fid(number), t, check ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  // Checked only when a number is given: 1 and 32767 pass, 0 and 32768 are refused before anything
  // is written.
  if (r.numberGiven && (r.number < 1 || r.number > 32767)) return c.fail(0x103E7, 7);
  // Outside check mode the stamp is written whether or not a field is given; unlike runUpdate,
  // this path does not look at u.changed.
  if (!check)
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 0, 0); failed(e)) return c.callee(e, 10);
  eu::kind.set(u.change, kind);
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80);
  if (r.numberGiven) eu::kindNumber.set(u.change, r.number), eu::kindNumberGiven.set(u.change, 1);
  // The record buffer starts zeroed; the server's change fills it.
  std::uint64_t e = check ? srv_emParaTypeUpdateCheck(c.t(), 0, &paraType, u.change, u.values, u.record)
                          : srv_emParaTypeUpdate(c.t(), 0, &paraType, u.change, u.values, u.record);
  // This one code is raised as the function's own failure with step 20; other errors are passed on
  // through callee with 21.
  if (errorId(e) == 0x103EA) return c.fail(0x103EA, 20);
  if (failed(e)) return c.callee(e, 21);
  return c.ok();
}

}  // namespace

namespace ep = talvex::rec::em_para_type;
namespace ev = talvex::rec::em_values;
namespace eu = talvex::rec::em_update;

extern "C" {

TALVEX_API TvResult em_SetpointUpdateV6_2(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                          EmSetpointRecordV6_2 record, TvTransaction t) {
  return setpointUpdate(checkOnly, container, paraType, record, t);
}

TALVEX_API TvResult em_SetpointUpdateV6_1(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                          EmSetpointRecordV6_1 record, TvTransaction t) {
  // The record is converted and the work is done by the V6_2 entry, so results are reported under
  // its function number 0xdc.
  return em_SetpointUpdateV6_2(checkOnly, container, paraType, setpointV6_2(record), t);
}

TALVEX_API TvResult em_SetpointUpdate(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                      EmSetpointRecord r, TvTransaction t) {
  Update u;
  Call c(fid(0xc8), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t version = 0;
  // The version is asked of the container when there is one, otherwise of the parameter type, and
  // before any id kind has been checked.
  if (std::uint64_t e = srv_DataVersionGet(c.t(), container ? container : paraType, &version, nullptr); failed(e))
    return c.callee(e, 2);
  // This record layout is accepted up to data version 6000; 6001 and above are refused before any
  // change is prepared.
  if (version >= 6001) return c.fail(0x100D3, 3);
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  if (std::uint64_t e = resolveContainer(c, container, paraType, &u, 10, 11, 12, 13, 16); failed(e)) return e;
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, u.record); failed(e)) return c.callee(e, 14);
  // Flag A stands here because this layout keeps it in the flags word of the parameter type, which
  // a block cannot change.
  if (u.block && (r.commentGiven || r.dataTypeGiven || r.text24Given || r.realNumberGiven || r.flagAGiven ||
                  r.flagBGiven || r.numberAGiven || r.numberBGiven))
    return c.fail(0x100C5, 20);
  eu::kind.set(u.change, EPK_SETPOINT);
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80), u.changed = true;
  if (r.dataTypeGiven) dataTypeChange(u, r.dataType);
  if (r.text24Given) changeText(u, eu::text24, eu::text24Given, r.text24, 24), u.changed = true;
  if (r.realNumberGiven) eu::realNumber.set(u.change, r.realNumber), eu::realNumberGiven.set(u.change, 1), u.changed = true;
  if (r.numberAGiven) eu::numberA.set(u.change, r.numberA), eu::numberAGiven.set(u.change, 1), u.changed = true;
  if (r.numberBGiven) eu::numberB.set(u.change, r.numberB), eu::numberBGiven.set(u.change, 1), u.changed = true;
  if (r.flagAGiven || r.flagBGiven) {
    // Both flags share one stored word, so each given one moves only its own bit. Stored 4 with
    // flag A set and flag B cleared gives 5.
    std::uint16_t flags = ep::flags.get(u.record);
    if (r.flagAGiven) flags = r.flagA ? (flags | 1) : (flags & ~1);
    if (r.flagBGiven) flags = r.flagB ? (flags | 2) : (flags & ~2);
    eu::flags.set(u.change, flags);
    eu::flagsGiven.set(u.change, 1);
  }
  // This layout carries six values, the V6_2 one eight.
  for (int i = 1; i <= 6; ++i)
    if (r.values[i - 1].given) valueText(u, i, r.values[i - 1].text);
  if (r.stringNumberGiven) {
    ev::stringNumber.set(u.values, r.stringNumber);
    ev::stringGiven.set(u.values, 1);
    u.changed = u.valuesChanged = u.valuesGiven = true;
  }
  if (r.shortTextGiven) shortTextSet(u, r.shortText);
  // There is no request number in this layout: a given empty name removes the stored one, and the
  // short text is left alone in either case.
  if (r.enumNameGiven) enumNameSet(u, 1, r.enumName, false);
  if (r.maskGiven || r.maskAdd || r.maskRemove) {
    std::uint32_t current = 0;
    // The current mask is needed to add or remove bits and to limit a block. A plain replacement
    // on the type overwrites the mask without reading it.
    if (u.block || r.maskAdd || r.maskRemove) {
      std::uint8_t own[SRV_EM_VALUES_SIZE] = {};
      std::uint64_t e = srv_emParaValuesGet(c.t(), 0, paraType, u.record, own);
      // A parameter type without values is no error here; the zeroed buffer then stands for an
      // empty mask.
      if (failed(e) && errorId(e) != SRV_EM_NO_VALUES) return c.callee(e, 25);
      if (std::uint64_t m = maskOfValues(c.t(), own, &current); failed(m)) return c.callee(m, 27);
    }
    // A block may name only bits that the current mask contains. With current 6, a mask of 2
    // passes, while 5 is refused because bit 1 is not in 6.
    if (u.block && (r.mask & ~current) != 0) return c.fail(0x103FC, 29);
    // With current 6 and a given mask of 3, adding yields 7, removing yields 4 and plain
    // replacement yields 3. If both add and remove are set, add wins.
    std::uint32_t mask = r.maskAdd ? (r.mask | current) : r.maskRemove ? (current & ~r.mask) : r.mask;
    // Writes the mask back as text and marks it present; a failed conversion ends the update
    // before the time stamp and before the server's change.
    if (std::uint64_t e = maskIntoValues(c.t(), mask, u.values); failed(e)) return c.callee(e, 30);
    u.changed = u.valuesChanged = u.valuesGiven = true;
  }
  flagD(u, 1);
  Answers a{35,
            withRange(withRange({0x100C5, RES_VALUE_DOES_NOT_FIT, RES_STRING_LENGTH_REFUSED, 0x103F2, 0x103FD, 0x103FE}, 0x103EB, 0x103F0), 0x103F6,
                      0x103FB),
            40,
            42,
            withRange(withRange({RES_STRING_LENGTH_REFUSED, 5}, 0x103EB, 0x103F0), 0x103F2, 0x103FD),
            45,
            47};
  if (std::uint64_t e = runUpdate(c, checkOnly != 0, paraType, u, a); failed(e)) return e;
  return c.ok();
}

TALVEX_API TvResult em_ControlStrategyUpdateV6_2(int32_t checkOnly, TvObjectId paraType,
                                                 EmControlStrategyRecordV6_2 record, TvTransaction t) {
  Update u;
  Call c(fid(0xdf), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  // Written on each real update, even when neither text is given; the checks alone leave the time
  // stamp untouched.
  if (!checkOnly)
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 0, 0); failed(e)) return c.callee(e, 10);
  eu::kind.set(u.change, EPK_CONTROL_STRATEGY);
  if (record.commentGiven) changeText(u, eu::comment, eu::commentGiven, record.comment, 80);
  if (record.displayTextGiven) changeText8(u, eu::displayText, eu::displayGiven, record.displayText);
  // The record buffer starts zeroed; the server's change fills it.
  std::uint64_t e = checkOnly ? srv_emParaTypeUpdateCheck(c.t(), 0, &paraType, u.change, u.values, u.record)
                              : srv_emParaTypeUpdate(c.t(), 0, &paraType, u.change, u.values, u.record);
  if (failed(e)) return c.callee(e, 20);
  return c.ok();
}

TALVEX_API TvResult em_ControlStrategyUpdate(int32_t checkOnly, TvObjectId paraType, EmControlStrategyRecord record,
                                             TvTransaction t) {
  // Runs under the V6_2 function number 0xdf after the record has been converted.
  return em_ControlStrategyUpdateV6_2(checkOnly, paraType, controlStrategyV6_2(record), t);
}

TALVEX_API TvResult em_BlockUpdate(int32_t checkOnly, TvObjectId paraType, EmBlockRecord r, TvTransaction t) {
  Update u;
  Call c(fid(0xcb), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  // The stored name and text24 are copied out now, because the server's answer overwrites u.record
  // at the end.
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, u.record); failed(e)) return c.callee(e, 10);
  char storedName[25] = {}, storedText24[25] = {};
  ep::blockTypeName.get(u.record, storedName, sizeof storedName);
  ep::text24.get(u.record, storedText24, sizeof storedText24);
  char typeName[25] = {};
  // The name that will hold after the update: the new one if given, otherwise the stored one. A
  // rebind without a new name thus looks up the stored name again.
  copyTerminated(typeName, r.blockTypeNameGiven ? r.blockTypeName : storedName, 24);
  std::uint64_t found = 0;
  // An empty name skips the lookup and leaves found at 0, which the rebind below takes as having
  // no block type.
  if (typeName[0]) {
    std::uint64_t e = srv_BlockTypeIdGet(c.t(), paraType, typeName, &found);
    if (errorId(e) == SRV_NOT_FOUND) return c.fail(RES_BLOCK_TYPE_NOT_FOUND, 13);
    if (failed(e)) return c.callee(e, 14);
  }
  eu::kind.set(u.change, EPK_BLOCK);
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80);
  if (r.displayTextGiven) changeText8(u, eu::displayText, eu::displayGiven, r.displayText);
  char newText24[25] = {};
  copyTerminated(newText24, r.text24Given ? r.text24 : storedText24, 24);
  if (r.text24Given) {
    changeText(u, eu::text24, eu::text24Given, r.text24, 24);
    // The stored name travels along without its given flag; a new name given in the same call
    // replaces it in the next step.
    eu::blockTypeName.set(u.change, storedName);
    u.changed = true;
  }
  if (r.blockTypeNameGiven) {
    changeText8(u, eu::blockTypeName, eu::blockTypeNameGiven, r.blockTypeName);
    eu::text24.set(u.change, storedText24);
    eu::text24Given.set(u.change, 1);
    u.changed = true;
  }
  if (r.rebind) u.changed = true;
  // A new text24, a new block type name or a rebind leads to a time stamp. A comment or display
  // text alone is sent without one.
  if (!checkOnly && u.changed)
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 1, 0); failed(e)) return c.callee(e, 20);
  // The rebind comes before the update of the parameter type. A found block type is checked or
  // bound with the stored and the new text24, which are equal when none is given; with an empty
  // name the block-type parameters are deleted, and check mode has no server call for that case.
  if (r.rebind) {
    std::uint64_t e = 0;
    if (checkOnly) {
      if (found) e = srv_emBlockTypeUpdateCheck(c.t(), &paraType, &found, storedText24, newText24);
    } else if (found) {
      e = srv_emBlockTypeUpdate(c.t(), &paraType, &found, storedText24, newText24);
    } else if (!typeName[0]) {
      e = srv_emBlockTypeParasDelete(c.t(), &paraType);
    }
    if (failed(e)) return c.callee(e, 25);
  }
  std::uint64_t e = checkOnly ? srv_emParaTypeUpdateCheck(c.t(), 0, &paraType, u.change, u.values, u.record)
                              : srv_emParaTypeUpdate(c.t(), 0, &paraType, u.change, u.values, u.record);
  // A cancellation keeps its own result and step number, so callers can tell it from a server
  // failure.
  if (errorId(e) == RES_CANCELLED) return c.fail(RES_CANCELLED, 30);
  if (failed(e)) return c.callee(e, 35);
  return c.ok();
}

TALVEX_API TvResult em_TimerUpdate(int32_t checkOnly, TvObjectId container, TvObjectId paraType, EmTimerRecord r,
                                   TvTransaction t) {
  Update u;
  Call c(fid(0xcc), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  if (std::uint64_t e = resolveContainer(c, container, paraType, &u, 10, 11, 12, 13, 16); failed(e)) return e;
  // Of the timer's fields only the value may be set for a single block.
  if (u.block && (r.commentGiven || r.text24Given)) return c.fail(0x100C5, 15);
  eu::kind.set(u.change, EPK_TIMER);
  // A comment alone is passed but marks no change (no time stamp).
  if (r.commentGiven) changeText(u, eu::comment, eu::commentGiven, r.comment, 80);
  if (r.text24Given) changeText(u, eu::text24, eu::text24Given, r.text24, 24), u.changed = true;
  // A timer has one value, kept in the first slot of the values record.
  if (r.valueGiven) valueText(u, 1, r.value);
  flagD(u, 1);
  // The first list is empty and both of its step numbers are 25, so all errors of the first server
  // call are reported alike.
  Answers a{20, {}, 25, 25, {5, RES_STRING_LENGTH_REFUSED, 0x103F2, 0x103F6, 0x103F7, 0x103FD}, 35, 36};
  if (std::uint64_t e = runUpdate(c, checkOnly != 0, paraType, u, a); failed(e)) return e;
  return c.ok();
}

TALVEX_API TvResult em_OPTextUpdate(int32_t checkOnly, TvObjectId paraType, EmTextRecord record, TvTransaction t) {
  // Shares textUpdate with em_PosiTextUpdate; the two differ only in function number and kind.
  return textUpdate(0xcd, EPK_OP_TEXT, checkOnly, paraType, record, t);
}

TALVEX_API TvResult em_PosiTextUpdate(int32_t checkOnly, TvObjectId paraType, EmTextRecord record, TvTransaction t) {
  return textUpdate(0xce, EPK_POSITION_TEXT, checkOnly, paraType, record, t);
}

TALVEX_API TvResult em_EMParameterUpdateV6_2(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                             EmParameterRecordV6_2 record, TvTransaction t) {
  return parameterUpdate(0xde, checkOnly, container, paraType, record, false, t);
}

TALVEX_API TvResult em_EMParameterUpdateV6_1(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                             EmParameterRecordV6_1 record, TvTransaction t) {
  EmParameterRecordV6_2 r = parameterV6_2(record);
  // Marking flag D as given makes parameterUpdate treat each V6_1 call as a change: a real update
  // writes a time stamp and runs the second server call even when no other field is given.
  r.flagD = 1;
  r.flagDGiven = 1;
  return em_EMParameterUpdateV6_2(checkOnly, container, paraType, r, t);
}

TALVEX_API TvResult em_EMParameterUpdate(int32_t checkOnly, TvObjectId container, TvObjectId paraType,
                                         EmParameterRecord record, TvTransaction t) {
  // The record is converted to the newer layout, but the older flag keeps the old meaning of its
  // fields, and results are reported under 0xcf.
  return parameterUpdate(0xcf, checkOnly, container, paraType, parameterV6_2(record), true, t);
}

TALVEX_API TvResult em_EnumUpdate(int32_t checkOnly, TvObjectId paraType, EmEnumText text, int32_t index,
                                  TvTransaction t) {
  return enumEntrySet(0xd0, checkOnly, paraType, text, index, t);
}

}  // extern "C"

}  // namespace talvex::em::update
