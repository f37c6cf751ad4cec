// Attributes of control objects: the whole-record gets and sets of control
// modules and their sub-kinds, control variables, messages and control-module
// assignments, with the states that say what a caller may change.
#include "isa_common.h"

#include <records/ctrl_module.h>
#include <records/para.h>
#include <records/para_type.h>

namespace talvex::isa::attributes {
namespace {

// Where one field of a caller's CtrlModuleAttr lies in the server's record.
struct Place {
  // Byte offset in CtrlModuleAttr.
  std::size_t caller;
  // Byte offset in the server's record or request.
  std::size_t server;
  // Bytes to copy; for a text this includes the terminator.
  std::size_t width;
};

// A pair is a 4-byte state directly followed by its value. Name at 0 with width 65 thus has its
// state in bytes 0 to 3 and its text in bytes 4 to 68.
#define TALVEX_PAIR(F, S, W) \
  Place{offsetof(CtrlModuleAttr, F.state), S, 4}, Place { offsetof(CtrlModuleAttr, F.value), (S) + 4, W }

// The pairs of CtrlModuleAttr, by name.
enum Field {
  // The order must match kPlaces entry by entry, because a Field is used as the index into that
  // table. A name added or moved in only one of the two would make every later field copy the
  // wrong bytes without a compile error.
  OptionalState, OptionalValue, NameState, NameValue, CommentState, CommentValue, AuthorState, AuthorValue,
  VersionState, VersionValue, FunctionIdState, FunctionIdValue, LocationState, LocationValue, SampleTimeState,
  SampleTimeValue, HmiIconState, HmiIconValue, TypeInfoState, TypeInfoText, TypeInfoValue1, TypeInfoValue2,
  ExtFlagState, ExtFlagValue, TypeFlagState, TypeFlagValue, ExtStateField, TypeNameState, TypeNameValue,
  RootInfoState, RootInfoValue, CategoryState, CategoryValue, ModuleTextState, ModuleTextValue, FieldCount
};
// The rows follow the enumerators, not the server's offsets: Optional comes first although it lies
// at 784. Each TALVEX_PAIR row fills two entries, a state and a value, so the 20 rows give the 35
// entries of FieldCount.
const Place kPlaces[FieldCount] = {
    TALVEX_PAIR(Optional, 784, 4),
    TALVEX_PAIR(Name, 0, 65),
    TALVEX_PAIR(Comment, 72, 257),
    TALVEX_PAIR(Author, 336, 41),
    TALVEX_PAIR(Version, 384, 17),
    TALVEX_PAIR(FunctionIdentifiert, 408, 257),
    TALVEX_PAIR(LocationIdentifier, 672, 33),
    TALVEX_PAIR(SampleTime, 712, 65),
    TALVEX_PAIR(HMIIcon, 792, 65),
    Place{offsetof(CtrlModuleAttr, TypeInfoState), 864, 4},
    Place{offsetof(CtrlModuleAttr, TypeInfo), 868, 65},
    Place{offsetof(CtrlModuleAttr, TypeInfoValue1), 933, 6},
    Place{offsetof(CtrlModuleAttr, TypeInfoValue2), 939, 6},
    TALVEX_PAIR(ExtFlag, 948, 4),
    TALVEX_PAIR(TypeFlag, 956, 4),
    Place{offsetof(CtrlModuleAttr, ExtState), 964, 4},
    TALVEX_PAIR(TypeName, 968, 65),
    TALVEX_PAIR(RootInfo, 1040, 4),
    TALVEX_PAIR(Category, 1048, 25),
    TALVEX_PAIR(ModuleText, 1080, 65),
};
#undef TALVEX_PAIR

// Large enough for the whole table: the last field, the text of ModuleText, starts at 1084 and
// ends before 1149.
constexpr std::size_t kModuleRequest = 1152;
// Ends exactly where ModuleText begins, so that pair is outside these records; Category, which
// ends before 1077, is still inside.
constexpr std::size_t kV804Get = 1080;
// Ends where RootInfo begins; the text of TypeName, 972 to 1036, is the last field that fits.
constexpr std::size_t kV804Set = 1040;
constexpr std::size_t kOtherRequest = 1080;  // isa_CtrlAttrSet for the sub-kinds other than a control module

// Copies one field from the server's record into the caller's (a text is
// terminated inside its field); fields past the record's size stay zero.
void fromServer(CtrlModuleAttr* attr, const std::uint8_t* server, std::size_t size, Field f) {
  const Place& p = kPlaces[f];
  // A field is copied whole or not at all. With a record of 1080 bytes the state of ModuleText
  // would need bytes 1080 to 1083, so it is skipped and the caller's field keeps the zeros set
  // before.
  if (p.server + p.width > size) return;
  auto* dst = reinterpret_cast<std::uint8_t*>(attr) + p.caller;
  std::memcpy(dst, server + p.server, p.width);
  // Widths above 6 are the texts. The 4-byte numbers and the two 6-byte type info values use all
  // their bytes and must not lose the last one.
  if (p.width > 6) dst[p.width - 1] = 0;
}
// The counterpart of fromServer with the same size rule. The terminator is set in the request, so
// the caller's structure stays as it was passed.
void toServer(const CtrlModuleAttr* attr, std::uint8_t* server, std::size_t size, Field f) {
  const Place& p = kPlaces[f];
  if (p.server + p.width > size) return;
  const auto* src = reinterpret_cast<const std::uint8_t*>(attr) + p.caller;
  std::memcpy(server + p.server, src, p.width);
  if (p.width > 6) server[p.server + p.width - 1] = 0;  // a caller's text without terminator is cut
}
// Also used for 4-byte values such as TypeFlagValue. Unlike toServer it checks no size, so the
// buffer must reach past the field; the callers pass a request of kModuleRequest bytes, which
// covers the whole table.
void stateTo(std::uint8_t* server, Field f, std::int32_t state) { std::memcpy(server + kPlaces[f].server, &state, 4); }
std::int32_t stateAt(const std::uint8_t* server, Field f) {
  std::int32_t v = 0;
  std::memcpy(&v, server + kPlaces[f].server, 4);
  return v;
}
// Points into the request itself, so writing through the pointer changes what is sent.
char* textAt(std::uint8_t* server, Field f) { return reinterpret_cast<char*>(server + kPlaces[f].server); }

// The assigned chart's property value (0 when the module is tied to no chart).
std::uint64_t chartProperty(Call& c, std::uint64_t id, std::int32_t* value) {
  *value = 0;
  std::uint8_t cursor[8] = {};
  std::uint64_t chart = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, id, srv_SelectAssignedChartsAndCtrlModules,
                                                      cursor, &chart, 0);
  std::uint32_t e = errorId(r);
  // RES_LAST_ITEM still delivers an object. One that is neither chart nor body leaves the value at
  // 0 and is no error.
  if (e == 0 || e == RES_LAST_ITEM) {
    std::uint16_t k = kindOf(chart);
    if (k == OK_CHART || k == OK_JIX_BODY) {
      std::int32_t property = 0;
      if (std::uint64_t pr = srv_ChartPropertyGet(c.t(), chart, 0, 0, &property, value); failed(pr))
        return c.callee(pr, 11);
    }
    return 0;
  }
  if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return 0;
  // What is returned is already the finished result word of the call, which is why callers hand a
  // non-zero return straight on.
  return c.callee(r, 12);
}

// The rule of TypeFlag and TypeName in a set request: with sub control
// modules neither is written; otherwise the one asked for writes the other.
// storedName: the text for a TypeFlag set to a non-zero value (null: the
// caller's text stays).
void typeRule(std::uint8_t* request, bool hasSub, const char* storedName) {
  // Both wishes are read before anything is written, because the steps below overwrite the same
  // states.
  bool flagWrite = stateAt(request, TypeFlagState) == ATTR_WRITE;
  bool nameWrite = stateAt(request, TypeNameState) == ATTR_WRITE;
  if (hasSub) {
    // When neither field was to be written, the caller's states go on unchanged; otherwise both
    // become read-only, also if only one was asked for.
    if (flagWrite || nameWrite) {
      stateTo(request, TypeFlagState, ATTR_READ_ONLY);
      stateTo(request, TypeNameState, ATTR_READ_ONLY);
    }
    return;
  }
  char* name = textAt(request, TypeNameValue);
  // The flag has priority when both are to be written. Flag 0 clears the name, even one the caller
  // sent along; a non-zero flag takes storedName if there is one.
  if (flagWrite) {
    stateTo(request, TypeNameState, ATTR_WRITE);
    std::int32_t flag = stateAt(request, TypeFlagValue);
    if (flag == 0) std::memset(name, 0, 65);
    else if (storedName) {
      std::memset(name, 0, 65);
      copyTerminated(name, storedName, 64);
    }
    nameWrite = true;
  }
  if (nameWrite) {
    // The flag sent always follows the text. Writing the name "Pump" sends flag 1, and writing an
    // empty name sends flag 0. A flag of 1 with an empty text and no storedName therefore ends as
    // 0.
    stateTo(request, TypeFlagState, ATTR_WRITE);
    stateTo(request, TypeFlagValue, name[0] ? 1 : 0);
  }
}

// Only the error id counts here; the rest of the result word is ignored.
bool isAnyCode(std::uint64_t r, std::initializer_list<std::uint32_t> codes) { return isAnyOf(errorId(r), codes); }

// The V804 gets: what they copy and the access values they set.
struct V804Get {
  // The number that fid turns into the export's function id.
  std::int32_t number;
  std::uint64_t (*server)(std::uint16_t, std::uint64_t, void*, std::int32_t*, std::int32_t*);
  // sampleTime adds the sample time's value and typeFields the ExtFlag, TypeFlag, ExtState and
  // TypeName fields; without typeInfoState the state of the type info is cleared again.
  bool sampleTime, typeFields, typeInfoState;
  // Written to Access1 to Access5 in this order.
  std::int32_t access[5];
};

// Shared body of the four gets below. The server fills a zeroed record, the chosen fields are
// copied from it into a zeroed attr, and the access values come from the caller's table row
// instead of the server.
std::uint64_t v804Get(const V804Get& g, TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  Call c(fid(g.number), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(attr, 0, sizeof *attr);
  std::int32_t property = 0;
  if (std::uint64_t w = chartProperty(c, id, &property)) return w;
  std::uint8_t server[kV804Get] = {};
  std::int32_t out1 = 0, out2 = 0;
  if (std::uint64_t r = g.server(c.t(), id, server, &out1, &out2); failed(r)) return c.callee(r, 21);
  // Fields missing from this list stay 0 for the caller. For Version, FunctionIdentifiert,
  // LocationIdentifier, HMIIcon and Optional that means the state arrives without the value.
  for (Field f : {OptionalState, NameState, CommentState, AuthorState, VersionState, FunctionIdState, LocationState,
                  SampleTimeState, HmiIconState, TypeInfoState, NameValue, CommentValue, AuthorValue, TypeInfoText,
                  TypeInfoValue1, TypeInfoValue2})
    fromServer(attr, server, sizeof server, f);
  // Only the state is taken back; the type info text and its two values stay filled.
  if (!g.typeInfoState) attr->TypeInfoState = 0;
  if (g.sampleTime) fromServer(attr, server, sizeof server, SampleTimeValue);
  // The value of TypeName is not among these, so the caller sees its state and an empty text.
  if (g.typeFields)
    for (Field f : {ExtFlagState, ExtFlagValue, TypeFlagState, ExtStateField, TypeNameState})
      fromServer(attr, server, sizeof server, f);
  attr->Access1 = g.access[0];
  attr->Access2 = g.access[1];
  attr->Access3 = g.access[2];
  attr->Access4 = g.access[3];
  attr->Access5 = g.access[4];
  return c.end(RES_OK, 31);
}

struct V804Set {
  // As in V804Get, the number behind the export's function id.
  std::int32_t number;
  std::uint64_t (*server)(std::uint16_t, std::uint64_t, const void*, std::int32_t*, std::int32_t*, std::int32_t);
  // Whether the sample time's value is sent along with its state.
  bool sampleTimeValue;
};

// Shared body of the four sets below. The request starts as zeros and takes only the listed
// fields, so the access values, the type info text and the extension fields of attr have no effect
// here.
std::uint64_t v804Set(const V804Set& s, TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  Call c(fid(s.number), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::uint8_t request[kV804Set] = {};
  for (Field f : {NameState, CommentState, AuthorState, VersionState, FunctionIdState, LocationState, SampleTimeState,
                  OptionalState, HmiIconState, TypeInfoState, TypeFlagState, TypeNameState, NameValue, CommentValue,
                  AuthorValue})
    toServer(attr, request, sizeof request, f);
  if (s.sampleTimeValue) toServer(attr, request, sizeof request, SampleTimeValue);
  std::int32_t out1 = 0, out2 = 0;
  std::uint64_t r = s.server(c.t(), id, request, &out1, &out2, 1);
  // These refusals reach the caller as their plain id at location 11; any other failure is passed
  // on as the server's whole word at location 12.
  if (isAnyCode(r, {0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), 11);
  if (failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

// The server's record is copied first and then corrected by rules on library, root, sub-modules
// and EM child. The later rules overwrite states set by the earlier ones, so their order matters.
TALVEX_API TvResult isa_CtrlModuleAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  Call c(fid(0x01), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(attr, 0, sizeof *attr);
  std::int32_t property = 0;
  // The property is needed only for Access4 further down, but a failure to read it ends the call
  // here.
  if (std::uint64_t w = chartProperty(c, id, &property)) return w;
  std::int32_t library = 0, hasSub = 0, ownType = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), id, &library); failed(r)) return c.callee(r, 13);
  if (std::uint64_t r = srv_HasSubCtrlModule(c.t(), id, &hasSub); failed(r)) return c.callee(r, 14);
  if (std::uint64_t r = srv_HasOwnType(c.t(), id, &ownType); failed(r)) return c.callee(r, 15);
  if (kindOf(id) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 16);
  const void* stored = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, &stored); failed(r)) return c.callee(r, 16);
  if (!recordHolds(id, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 16);
  // Needed twice below: for the states an EM child loses and for Category.
  const bool emChild = rec::ctrl_module::emChildFlag.get(stored) == 1;
  std::int32_t notRoot = 0, rootInfo = 0, inLibrary = 0;
  // notRoot is 0 for a root object. inLibrary is handed on to the server's get below, so this call
  // has to come first.
  if (std::uint64_t r = srv_CtrlModuleIsRootObject(c.t(), id, &notRoot, &rootInfo, &inLibrary); failed(r))
    return c.callee(r, 17);
  std::uint8_t server[kModuleRequest] = {};
  if (std::uint64_t r = srv_CtrlModuleAttrGetV82(c.t(), id, server, inLibrary, 0); failed(r)) return c.callee(r, 21);
  // The buffer covers the whole table, so no field is skipped for size here.
  for (int f = 0; f < FieldCount; ++f) fromServer(attr, server, sizeof server, static_cast<Field>(f));
  // Applies to a root object only; for others the states of RootInfo and HMIIcon stay as the
  // server gave them.
  if (notRoot == 0) {
    if (rootInfo != 1) attr->RootInfo.state = 0;
    attr->HMIIcon.state = ATTR_WRITABLE;
  }
  // The server's state is dropped. Optional can be changed only on a library module that is a root
  // object and is also its own root in the control hierarchy.
  attr->Optional.state = ATTR_NONE;
  if (library && notRoot == 0) {
    std::uint64_t root = 0, levels = 0;
    if (std::uint64_t r = srv_RootCtrlIdGet(c.t(), id, &root, &levels, 0); failed(r)) return c.callee(r, 25);
    if (root == id) attr->Optional.state = ATTR_WRITABLE;
  }
  // Access4 is left out here because it depends on the chart's property.
  attr->Access1 = attr->Access2 = attr->Access3 = attr->Access5 = ATTR_WRITABLE;
  // In a library the type name can never be written directly, only the flag, and that only without
  // sub control modules.
  if (library) {
    attr->TypeFlag.state = hasSub ? ATTR_READ_ONLY : ATTR_WRITABLE;
    attr->TypeName.state = ATTR_READ_ONLY;
  } else if (attr->ExtFlag.value == 1) {
    // ExtFlag.value comes from the server's record copied above, so this test must stay after the
    // copy.
    attr->TypeFlag.state = attr->TypeName.state = ATTR_NONE;
  } else {
    // Outside a library flag and name share one state, matching typeRule, where writing one writes
    // the other and sub control modules block both.
    attr->TypeFlag.state = attr->TypeName.state = hasSub ? ATTR_READ_ONLY : ATTR_WRITABLE;
  }
  // A non-zero chart property makes Access4 read-only. A module tied to no chart has property 0
  // and so keeps it writable.
  attr->Access4 = property != 0 ? ATTR_READ_ONLY : ATTR_WRITABLE;
  // Must follow the rules above, since it overrides them: an EM child loses TypeFlag, TypeName and
  // Optional whatever they allowed. Access1 and Access4 are not touched.
  if (emChild) {
    attr->TypeFlag.state = attr->TypeName.state = attr->Optional.state = ATTR_READ_ONLY;
    attr->Access2 = attr->Access3 = attr->Access5 = ATTR_READ_ONLY;
  }
  // Only an EM child without a type of its own may change its category.
  attr->Category.state = emChild && !ownType ? ATTR_WRITABLE : ATTR_NONE;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_CONNECTION, id, cursor, &child);
  // One connection is enough, and the "last" code also means that one was found. Without any,
  // Connected keeps the 0 from the clearing at the start.
  if (errorId(r) == 0 || errorId(r) == TMS_LINK_LAST) attr->Connected = ATTR_WRITABLE;
  else if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 31);
  return c.end(RES_OK, 32);
}

// Builds the server's request from attr, corrects the root and type fields in it and sends it.
// attr itself is only read.
TALVEX_API TvResult isa_CtrlModuleAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  Call c(fid(0x02), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::int32_t library = 0, hasSub = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), id, &library); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_HasSubCtrlModule(c.t(), id, &hasSub); failed(r)) return c.callee(r, 12);
  std::uint8_t request[kModuleRequest] = {};
  for (int f = 0; f < FieldCount; ++f) {
    Field field = static_cast<Field>(f);
    // These five are not for the caller to set; they stay 0 in the request whatever attr contains.
    if (field == ExtFlagState || field == ExtFlagValue || field == ExtStateField || field == TypeInfoValue1 ||
        field == TypeInfoValue2)
      continue;
    toServer(attr, request, sizeof request, field);
  }
  std::int32_t notRoot = 0, rootInfo = 0, inLibrary = 0;
  if (std::uint64_t r = srv_CtrlModuleIsRootObject(c.t(), id, &notRoot, &rootInfo, &inLibrary); failed(r))
    return c.callee(r, 13);
  // Root info can be written only on a root object whose rootInfo is 1. Otherwise the state goes
  // out as 0, even if the caller asked for a write.
  stateTo(request, RootInfoState, notRoot == 0 && rootInfo == 1 ? attr->RootInfo.state : 0);
  char storedName[65] = {};
  const char* typeText = nullptr;
  // In this case the module's own name becomes the type name: setting the flag to 1 on a module
  // called "Valve" sends TypeName "Valve", whatever text the caller passed. The name is read
  // before the set, so a new Name in the same request is not yet seen.
  if (library && rootInfo == 1 && inLibrary == 0 && attr->TypeFlag.state == ATTR_WRITE && attr->TypeFlag.value) {
    if (std::uint64_t r = ctrlNameRead(c.t(), id, storedName); failed(r)) return c.callee(r, 15);
    typeText = storedName;
  }
  // Has to run after the fields are copied, because it reads the caller's wishes from the request
  // and rewrites them there.
  typeRule(request, hasSub != 0, typeText);
  std::int32_t out = 0;
  std::uint64_t r = srv_CtrlModuleAttrSetV82(c.t(), id, request, &out, 1);
  // RES_NAME_IN_USE and 0x1028F are passed on here in addition to the refusals that v804Set knows.
  if (isAnyCode(r, {RES_NAME_IN_USE, 0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG, 0x1028F})) return c.fail(errorId(r), 21);
  if (failed(r)) return c.callee(r, 22);
  return c.end(RES_OK, 31);
}

// One entry for every sub-kind of a control module: the stored record decides which server
// function gets the request, so the caller need not know the sub-kind.
TALVEX_API TvResult isa_CtrlAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  Call c(fid(0x04), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(id) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 11);
  std::int32_t library = 0, hasSub = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), id, &library); failed(r)) return c.callee(r, 21);
  std::uint64_t root = 0, levels = 0;
  if (std::uint64_t r = srv_RootCtrlIdGet(c.t(), id, &root, &levels, 0); failed(r)) return c.callee(r, 22);
  if (std::uint64_t r = srv_HasSubCtrlModule(c.t(), id, &hasSub); failed(r)) return c.callee(r, 23);
  const void* stored = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, &stored); failed(r)) return c.callee(r, 24);
  if (!recordHolds(id, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 24);
  const std::uint8_t subKind = rec::ctrl_module::subKind.get(stored);
  // Must come before the switch and kLocations: the sub-kind is used as an index into that table,
  // and the default branch would treat any larger number as an equipment phase.
  if (subKind > CMS_EQUIP_PHASE) return c.fail(RES_INVALID_VALUE, 81);
  std::uint8_t request[kModuleRequest] = {};
  // The buffer is always the full one; size only limits what is copied. For the other sub-kinds
  // ModuleText, which begins at 1080, no longer fits and stays 0.
  const std::size_t size = subKind == CMS_CTRL_MODULE ? kModuleRequest : kOtherRequest;
  for (int f = 0; f < FieldCount; ++f) {
    Field field = static_cast<Field>(f);
    if (field == ExtFlagState || field == ExtFlagValue || field == ExtStateField || field == TypeInfoValue1 ||
        field == TypeInfoValue2)
      continue;
    toServer(attr, request, size, field);
  }
  // Root info cannot be changed through this export, unlike isa_CtrlModuleAttrSet.
  stateTo(request, RootInfoState, 0);
  // Without a stored name the caller's own text decides: a flag of 1 needs a non-empty TypeName,
  // or it is sent as 0.
  typeRule(request, hasSub != 0, nullptr);
  std::int32_t out1 = 0, out2 = 0;
  std::uint64_t r = 0;
  // Result locations by sub-kind: the entry itself for a passed refusal, one more for any other
  // failure. Sub-kind 2 gives 51 and 52.
  static constexpr std::uint16_t kLocations[] = {31, 41, 51, 61, 71};
  switch (subKind) {
    case CMS_CTRL_MODULE: r = srv_CtrlModuleAttrSetV82(c.t(), id, request, &out1, 1); break;
    case CMS_EQUIP_MODULE: r = srv_EquipModuleAttrSetV804(c.t(), id, request, &out1, &out2, 1); break;
    case CMS_COMMAND: r = srv_CommandAttrSetV804(c.t(), id, request, &out1, &out2, 1); break;
    case CMS_STATUS: r = srv_StatusAttrSetV804(c.t(), id, request, &out1, &out2, 1); break;
    default: r = srv_EquipPhaseAttrSetV804(c.t(), id, request, &out1, &out2, 1); break;
  }
  const std::uint16_t at = kLocations[subKind];
  // A control module can also be refused with RES_NAME_IN_USE or 0x1028F. From the other four
  // functions these two count as ordinary failures.
  bool passed = subKind == CMS_CTRL_MODULE
                    ? isAnyCode(r, {RES_NAME_IN_USE, 0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG, 0x1028F})
                    : isAnyCode(r, {0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG});
  if (passed) return c.fail(errorId(r), at);
  if (failed(r)) return c.callee(r, static_cast<std::uint16_t>(at + 1));
  return c.end(RES_OK, 91);
}

TALVEX_API TvResult isa_EquipModuleAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  // The fullest of the four gets: sample time, type fields and the type info state are all
  // delivered.
  return v804Get({0x83, srv_EquipModuleAttrGetV804, true, true, true, {2, 2, 2, 1, 1}}, id, attr, t);
}
TALVEX_API TvResult isa_CommandAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  // Only the common fields; the type info text comes without a state.
  return v804Get({0x8d, srv_CommandAttrGetV804, false, false, false, {0, 1, 1, 1, 1}}, id, attr, t);
}
TALVEX_API TvResult isa_StatusAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  return v804Get({0x97, srv_StatusAttrGetV804, false, false, false, {0, 1, 1, 1, 1}}, id, attr, t);
}
TALVEX_API TvResult isa_EquipPhaseAttrGet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  // Like the command and status gets, but the type info state is kept and Access1 is 2.
  return v804Get({0xab, srv_EquipPhaseAttrGetV804, false, false, true, {2, 1, 1, 1, 1}}, id, attr, t);
}
TALVEX_API TvResult isa_EquipModuleAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  // The only one of the four sets that sends the sample time's value.
  return v804Set({0x84, srv_EquipModuleAttrSetV804, true}, id, attr, t);
}
TALVEX_API TvResult isa_CommandAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  return v804Set({0x8e, srv_CommandAttrSetV804, false}, id, attr, t);
}
TALVEX_API TvResult isa_StatusAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  return v804Set({0x98, srv_StatusAttrSetV804, false}, id, attr, t);
}
TALVEX_API TvResult isa_EquipPhaseAttrSet(TvObjectId id, CtrlModuleAttr* attr, TvTransaction t) {
  return v804Set({0xac, srv_EquipPhaseAttrSetV804, false}, id, attr, t);
}

// The server fills attr directly. Afterwards states are tightened by the variable's place in the
// hierarchy, and at the end by the parameter assigned to it.
TALVEX_API TvResult isa_CtrlVariableAttrGet(TvObjectId id, CtrlVariableAttr* attr, TvTransaction t) {
  Call c(fid(0x0b), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(attr, 0, sizeof *attr);
  std::int32_t out1 = 0, out2 = 0;
  if (std::uint64_t r = srv_CtrlVariableAttrGetV811(c.t(), id, attr, &out1, &out2, 0); failed(r))
    return c.callee(r, 11);
  // Texts the server filled are kept inside their fields.
  attr->Name.value[64] = attr->Comment.value[256] = attr->SignalName.value[24] = attr->Value.value[256] = '\0';
  attr->Enumeration.value[16] = attr->UnitOfMeasurement.value[16] = attr->ID.value[16] = '\0';
  attr->VarTypeInfo[64] = attr->VarText1.value[16] = attr->VarText2.value[16] = '\0';
  std::uint64_t parent = 0;
  // Having no parent is a failure here, unlike in walks that climb to the top: the parent's kind
  // is needed for the next step.
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, id, &parent); failed(r)) return c.callee(r, 21);
  const bool element = kindOf(parent) == OK_CTRL_VARIABLE;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_CTRL_HIERARCHY, id, cursor, &child);
  bool children = false;
  // Both codes mean at least one element below this variable; which one it is does not matter.
  if (errorId(r) == 0 || errorId(r) == TMS_LINK_LAST) children = true;
  else if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 22);
  // An element of another control variable cannot change its direction or variable type on its
  // own.
  if (element) {
    attr->Direction.state = attr->VariableType.state = attr->VarExt1.state = ATTR_READ_ONLY;
    attr->VarExt4 = attr->VarExt5 = attr->VarExt6 = attr->VarExt7 = attr->VarExt8 = 1;
  }
  // A variable with elements has no value of its own to edit, so the value, its enumeration, unit
  // and ID, and the data type become read-only. For a variable that is both element and parent the
  // two blocks add up.
  if (children) {
    attr->Value.state = attr->Enumeration.state = attr->UnitOfMeasurement.state = attr->ID.state =
        attr->DataType.state = ATTR_READ_ONLY;
    attr->VarExt5 = attr->VarExt6 = attr->VarExt7 = attr->VarExt8 = 1;
  }
  std::uint8_t walk[8] = {};
  std::uint64_t para = 0;
  r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, id, srv_SelectAssignedParasAndCtrlVariables, walk, &para,
                                        0);
  if (errorId(r) == 0 || errorId(r) == RES_LAST_ITEM) {
    // An assigned parameter fixes the data type, unless the parameter's own type is 35. This comes
    // last, so with data type 35 the state ends as writable even if the variable has elements.
    attr->DataType.state = ATTR_READ_ONLY;
    const void* p = nullptr;
    if (std::uint64_t e = tms_ObjectRead(c.t(), para, &p); failed(e)) return c.callee(e, 31);
    // The size is checked before the id of the parameter type is taken from the record; the same
    // is done for the parameter type below.
    if (!recordHolds(para, rec::para::kSize)) return c.fail(RES_DB_INCONSISTENT, 31);
    std::uint64_t paraType = rec::para::paraTypeId.get(p);
    const void* pt = nullptr;
    if (std::uint64_t e = tms_ObjectRead(c.t(), paraType, &pt); failed(e)) return c.callee(e, 32);
    if (!recordHolds(paraType, rec::para_type::kSize)) return c.fail(RES_DB_INCONSISTENT, 32);
    if (rec::para_type::dataType.get(pt) == 35) attr->DataType.state = ATTR_WRITABLE;
  } else if (errorId(r) != SRV_ASSIGNED_NONE && errorId(r) != SRV_UDA_NOT_FOUND) {
    return c.callee(r, 33);
  }
  return c.end(RES_OK, 41);
}

TALVEX_API TvResult isa_CtrlVariableAttrSet(TvObjectId id, CtrlVariableAttr* attr, TvTransaction t) {
  Call c(fid(0x0c), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  // The range 1 to 4 is checked only when the direction is to be written; otherwise a value
  // outside it does no harm and is left to pass.
  if (attr->Direction.state == ATTR_WRITE && (attr->Direction.value < 1 || attr->Direction.value > 4))
    return c.fail(0x100BD, 11);
  // Only the fields copied below reach the server. SignalName, VarTypeInfo and VarExt4 to VarExt8
  // are delivered by the get but stay 0 here, so changing them in attr has no effect.
  CtrlVariableAttr request;
  std::memset(&request, 0, sizeof request);
  request.Name = attr->Name;
  request.Comment = attr->Comment;
  request.Value = attr->Value;
  request.Enumeration = attr->Enumeration;
  request.UnitOfMeasurement = attr->UnitOfMeasurement;
  request.ID = attr->ID;
  request.Direction = attr->Direction;
  request.DataType = attr->DataType;
  request.VariableType = attr->VariableType;
  request.VarExt1 = attr->VarExt1;
  request.VarText1 = attr->VarText1;
  request.VarText2 = attr->VarText2;
  std::int32_t out1 = 0, out2 = 0;
  std::uint64_t r = srv_CtrlVariableAttrSetV811(c.t(), id, &request, &out1, &out2, 1);
  // These ids go back plain at location 31; other failures keep the server's whole word at 32.
  if (isAnyCode(r, {RES_OUT_OF_RANGE, 0x10081, 0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, 0x100D7, RES_TEXT_TOO_LONG, 0x10290, 0x50064}))
    return c.fail(errorId(r), 31);
  if (failed(r)) return c.callee(r, 32);
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult isa_MessageAttrGet(TvObjectId id, MessageAttr* attr, TvTransaction t) {
  Call c(fid(0x15), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(attr, 0, sizeof *attr);
  std::int32_t out1 = 0, out2 = 0;
  if (std::uint64_t r = srv_MessageAttrGet(c.t(), id, attr, &out1, &out2); failed(r)) return c.callee(r, 11);
  // The server writes straight into the caller's structure, so each text is closed at its last
  // byte: 64, 8, 24 or 256 characters at most.
  attr->MsgAttr1.value[64] = attr->MsgAttr2.value[64] = attr->MsgAttr3.value[8] = '\0';
  attr->MsgAttr4.value[24] = attr->MsgAttr5.value[24] = '\0';
  attr->MsgAttr6.value[256] = attr->MsgAttr7.value[256] = attr->MsgAttr8.value[256] = '\0';
  // Set here after the server's call, so it does not depend on what the server left in the field.
  attr->MsgAccess = ATTR_WRITABLE;
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult isa_MessageAttrSet(TvObjectId id, MessageAttr* attr, TvTransaction t) {
  Call c(fid(0x16), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::uint8_t request[1052] = {};
  // Changes are made on a copy, so the caller's structure keeps its MsgAttr4 and MsgAccess.
  MessageAttr copy = *attr;
  // MsgAttr4 can be read but not set: state and text go out as 0.
  std::memset(&copy.MsgAttr4, 0, sizeof copy.MsgAttr4);
  copy.MsgAccess = 0;
  // The request has a fixed size of 1052 bytes, so MessageAttr must not grow beyond that.
  std::memcpy(request, &copy, sizeof copy);
  std::int32_t out1 = 0, out2 = 0;
  std::uint64_t r = srv_MessageAttrSet(c.t(), id, request, &out1, &out2, 1);
  // A refused, used or too long name is reported by its plain id, other failures by the whole
  // word.
  if (isAnyCode(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_NAME_IN_USE, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 11);
  if (failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult isa_CtrlModuleAssignmentAttrGet(TvObjectId id, CtrlModuleAssignmentAttr* attr, TvTransaction t) {
  Call c(fid(0xa1), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(attr, 0, sizeof *attr);
  // Two pairs: Name at 0 and Comment at 72. The comment takes 4 + 257 bytes and ends before 333,
  // inside the 336.
  std::uint8_t server[336] = {};
  if (std::uint64_t r = srv_CtrlModuleAssignmentAttrGet(c.t(), id, server); failed(r)) return c.callee(r, 21);
  std::memcpy(&attr->Name, server, sizeof attr->Name);
  std::memcpy(&attr->Comment, server + 72, sizeof attr->Comment);
  attr->Name.value[64] = attr->Comment.value[256] = '\0';
  // The display name is not part of the server's record; it is worked out by the helper below, and
  // its state is always writable.
  attr->DisplayName.state = ATTR_WRITABLE;
  int where = 0;
  // where tells which step of the helper failed and only selects the location: 1 gives 33, 2 gives
  // 31, anything else 32.
  if (std::uint64_t r = assignmentDisplayName(c.t(), id, attr->DisplayName.value, &where); failed(r))
    return c.callee(r, where == 1 ? 33 : where == 2 ? 31 : 32);
  return c.end(RES_OK, 41);
}

// Only Name and Comment are sent. DisplayName is ignored, although the get reports it as writable.
TALVEX_API TvResult isa_CtrlModuleAssignmentAttrSet(TvObjectId id, CtrlModuleAssignmentAttr* attr, TvTransaction t) {
  Call c(fid(0xa2), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  std::uint8_t request[336] = {};
  std::memcpy(request, &attr->Name, sizeof attr->Name);
  std::memcpy(request + 72, &attr->Comment, sizeof attr->Comment);
  // Closes the name inside the request: 4 bytes of state, then the text's index 64. The comment's
  // text starts at 72 + 4 = 76 and is closed at its index 256 in the same way.
  request[4 + 64] = 0;
  request[76 + 256] = 0;
  std::uint64_t r = srv_CtrlModuleAssignmentAttrSet(c.t(), id, request);
  if (isAnyCode(r, {0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), 11);
  if (failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 21);
}

}  // extern "C"

}  // namespace talvex::isa::attributes
