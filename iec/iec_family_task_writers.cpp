// Families and a block type's family, global variables and tasks written by
// the IEC view: create, rename with a new comment, delete.
#include <cstring>

#include <morrin/params/globalvar.h>
#include <morrin/core/versions.h>
#include <records/global_var.h>

#include "iec_types.h"

namespace talvex::iec::family_task_writers {
namespace {

// One code for each exported function. Every Call is opened with the code of the function it
// serves, and namedUpdate and namedDelete take theirs from NamedKind.
constexpr std::int32_t kFamilyWrite = 0x50002;
constexpr std::int32_t kFamilyUpdate = 0x50003;
constexpr std::int32_t kFamilyDelete = 0x50004;
constexpr std::int32_t kRelateToFamily = 0x50032;
constexpr std::int32_t kRelateToFamilyV60 = 0x50033;
constexpr std::int32_t kGlobalVarWrite = 0x504B1;
constexpr std::int32_t kGlobalVarUpdate = 0x504B2;
constexpr std::int32_t kGlobalVarDelete = 0x504B3;
constexpr std::int32_t kTaskWrite = 0x509C5;
constexpr std::int32_t kTaskUpdate = 0x509C6;
constexpr std::int32_t kTaskDelete = 0x509C7;

// Where the writers refuse a null description or output, and a text without
// its terminator or longer than its field.
constexpr std::uint16_t kBadText = 91;

namespace gv = rec::global_var;

using Finder = std::uint64_t (*)(std::uint16_t, const char*, std::uint64_t, std::uint64_t*);

// The name check of families (21) and tasks (18).
Fail objectNameChecked(std::uint16_t t, const char* name, std::uint16_t kind, std::uint16_t at66065,
                       std::uint16_t atPassed, std::uint16_t atOther) {
  // The three locations pass straight through. The writes give consecutive numbers (family 11, 12,
  // 13; task 9, 10, 11), while the updates give nameCheckedAt and then 17 and 18 for both kinds.
  return nameChecked(t, name, kind, at66065, atPassed, atOther);
}

// The global variables' name check: 0 and 190 go on; the flag byte and the
// data type a name already carries come back.
Fail globalNameChecked(std::uint16_t t, std::uint64_t scope, const char* name, char* normalised, std::int32_t* type,
                       std::uint16_t first) {
  // *type is cleared before the check, so a zero left there means the name brings no data type of
  // its own. globalDescChecked relies on that zero to skip its comparison.
  std::uint64_t existing = 0;
  *type = 0;
  std::uint64_t r = srv_GlobalVarNameCheck(t, scope, name, 1, normalised, type, &existing);
  std::uint32_t e = errorId(r);
  if (e == 0 || e == 190) return {};
  // Locations are counted from first. With 10, as globalDescChecked passes it, a refused name is
  // recorded at 10, a long one at 11, a long text at 12 and the rest at 13, which leaves 14 free
  // for that function's type mismatch.
  if (e == SRV_NAME_REFUSED_B) return own(SRV_NAME_REFUSED_B, first);
  if (e == SRV_NAME_TOO_LONG) return own(SRV_NAME_TOO_LONG, first + 1);
  // Five codes are folded into one answer for the caller, so the original number is lost here. The
  // test must come before the general callee return, which would pass the codes on unchanged.
  if (isAnyOf(e, {RES_TEXT_TOO_LONG, 66141, 66142, 66143, 66144})) return own(RES_TEXT_TOO_LONG, first + 2);
  return callee(r, first + 3);
}

// The texts and data type of a global variable's description as its write
// and its update check them (the data-type check at dataTypeAt and the one
// after): the comment, and the name normalised by the name check (at most
// 49 bytes, terminated).
Fail globalDescChecked(std::uint16_t t, std::uint64_t scope, const IecGlobalVarDesc* desc, char (&comment)[81],
                       char (&normalised)[257], std::uint16_t dataTypeAt) {
  // Scope is what the name is checked against: iec_GlobalVarWrite passes the program,
  // iec_GlobalVarUpdate the variable itself. Both texts are examined before the server is asked
  // about the name.
  char name[51];
  if (!padCopy(desc->name, sizeof desc->name, name, sizeof name, 49) ||
      !padCopy(desc->comment, sizeof desc->comment, comment, sizeof comment, 80))
    return own(RES_INVALID_VALUE, kBadText);
  std::int32_t nameType = 0;
  if (Fail f = globalNameChecked(t, scope, name, normalised, &nameType, 10); f.any()) return f;
  // Cuts the normalised form to 49 characters, the same width that the write copies into its
  // record, so the name looked up and the name stored are the same text.
  normalised[49] = '\0';
  // A name that carries a type must agree with the described one. If the check reports 5 and the
  // description says 7 the call is refused; if it reports 0, any described type goes on to
  // dataTypeChecked.
  if (nameType && nameType != desc->dataTypeCode) return own(RES_VALUE_SYNTAX, 14);
  return dataTypeChecked(t, scope, desc->dataTypeCode, dataTypeAt, static_cast<std::uint16_t>(dataTypeAt + 1));
}

// The renaming scheme of the updates, then the comment.
Fail renamed(std::uint16_t t, std::uint64_t object, const char* name, Finder find) {
  // The buffer starts zeroed and takes at most 67 bytes, so it stays terminated whatever the
  // length of name.
  char buffer[68] = {};
  std::memcpy(buffer, name, strnlen(name, sizeof buffer - 1));
  std::uint64_t r = srv_ObjectNameIdentityCheck(t, object, buffer);
  // Result 141 ends the rename early without a Fail: the object has this name already, so neither
  // the look-up nor the rename is needed.
  if (errorId(r) == 141) return {};
  if (failed(r)) return callee(r, 33);
  std::uint64_t holder = 0;
  // The writes give the finder the program as its third argument; here the object being renamed
  // takes that place.
  r = find(t, buffer, object, &holder);
  // A look-up that succeeds is a clash when it finds another object. Finding the object itself is
  // accepted, and the rename goes ahead.
  if (!failed(r) && holder != object) return own(RES_EXISTS, 30);
  // SRV_NOT_FOUND is the good case, a free name. Any other failure leaves the question open, so
  // the rename must not be tried.
  if (failed(r) && errorId(r) != SRV_NOT_FOUND) return callee(r, 31);
  if (failed(r = srv_ObjectRename(t, buffer, object, 0, 0, 0))) return callee(r, 32);
  return {};
}
// At most 80 bytes go into a zeroed buffer of 257, so the server gets a terminated text. The
// caller picks the location: 40 for families and tasks, 35 for global variables.
Fail commented(std::uint16_t t, std::uint64_t object, const char* comment, std::uint16_t at) {
  char buffer[257] = {};
  std::memcpy(buffer, comment, strnlen(comment, 80));
  std::uint64_t r = srv_ObjectCommentSet(t, object, buffer);
  return failed(r) ? callee(r, at) : Fail{};
}

// The length a global variable's data type is stored with (false: a STRING
// length outside 1..253).
bool globalLength(std::int32_t code, std::uint16_t given, std::uint16_t* length) { return lengthOf(code, given, length); }

// The first child of an object over a link: Got::Item or Got::Last when it
// has one.
Got firstChild(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint64_t* r) {
  // A zeroed cursor goes with MODE_FIRST, so each call starts at the beginning of the link. The
  // child found is dropped since callers need to know just whether there is one, and *r stays
  // available to them for reporting a failure.
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  *r = tms_PcLinkNext(t, MODE_FIRST, link, parent, cursor, &child);
  return linkGot(*r);
}

// Families and tasks are renamed and deleted alike; what differs is here.
struct NamedKind {
  // The codes with which namedUpdate and namedDelete open their Call.
  std::int32_t updateFid, deleteFid;
  std::uint16_t kind;
  std::uint32_t notKind;         // the refusal of an object of another kind
  // namedUpdate hands padCopy a buffer size of nameWidth + 2, that is 26 for families and 24 for
  // tasks. Its local array has 26 bytes, so a kind with a name wider than 24 needs a larger array
  // there.
  std::uint32_t nameWidth;       // the stored name's width
  std::uint16_t nameCheckedAt;   // the name check's first location in the update
  Finder find;                   // the look-up by name in the program
  std::int32_t deleteStamp;      // the time-stamp flag of the delete
  std::uint16_t deleteStampAt;   // where the delete's failed time stamp is recorded
  std::uint16_t childLink;       // an object with a child over it is not deleted
  // Called by namedDelete once the object has proved to have no child over childLink.
  std::uint64_t (*remove)(std::uint16_t, std::uint64_t);
  // The location recorded when the delete succeeds.
  std::uint16_t deleteEndAt;
};
// The initialisers are positional, so a field added to the middle of NamedKind shifts every value
// after it. For a family the name is 24 wide and checked from location 16, and the delete stamps
// with flag 0, records a failed stamp at 8 and ends at 40.
constexpr NamedKind kFamily = {kFamilyUpdate, kFamilyDelete, OK_FAMILY, RES_NOT_FAMILY, 24, 16, srv_FamilyIdGet,
                               0, 8, LK_TYPE_MEMBER, srv_FamilyDelete, 40};
// A task name is 22 wide and checked from location 11. Its delete stamps with flag 1, records a
// failed stamp at 5 and ends at 30.
constexpr NamedKind kTask = {kTaskUpdate, kTaskDelete, OK_AS_TASK, RES_NOT_TASK_ANCHOR, 22, 11, srv_AsTaskIdGet,
                             1, 5, LK_RUN_SEQ, srv_AsTaskDelete, 30};

// The update of a family or task: a new name and comment.
template <typename Desc>
std::uint64_t namedUpdate(const NamedKind& k, std::uint64_t object, const Desc* desc, std::uint16_t t) {
  Call c(k.updateFid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!desc) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(object) != k.kind) return c.fail(k.notKind, 3);
  // The stamp comes before the text checks, so a refused name or comment is reported after this
  // call has been made.
  std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0);
  if (failed(r)) return c.callee(r, 5);
  char name[26], comment[81];
  if (!padCopy(desc->name, sizeof desc->name, name, k.nameWidth + 2, k.nameWidth) ||
      !padCopy(desc->comment, sizeof desc->comment, comment, sizeof comment, 80))
    return c.fail(RES_INVALID_VALUE, kBadText);
  // The order is check, rename, comment. A name held by another object stops the update with
  // RES_EXISTS before the comment is touched.
  if (Fail f = objectNameChecked(c.t(), name, k.kind, k.nameCheckedAt, 17, 18); f.any()) return endWith(c, f);
  if (Fail f = renamed(c.t(), object, name, k.find); f.any()) return endWith(c, f);
  if (Fail f = commented(c.t(), object, comment, 40); f.any()) return endWith(c, f);
  return c.end(RES_OK, 50);
}

// The delete of a family (still holding block types) or task (still running
// elements): refused while it has a child.
std::uint64_t namedDelete(const NamedKind& k, std::uint64_t object, std::uint16_t t) {
  Call c(k.deleteFid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(object) != k.kind) return c.fail(k.notKind, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), object, k.deleteStamp, 0);
  if (failed(r)) return c.callee(r, k.deleteStampAt);
  // Item and Last both mean at least one child, so a single block type in a family, or a single
  // run element under a task, is enough to refuse the delete.
  switch (firstChild(c.t(), k.childLink, object, &r)) {
    case Got::Item:
    case Got::Last: return c.fail(65548, 10);
    case Got::None: break;
    case Got::Failed: return c.callee(r, 11);
  }
  if (failed(r = k.remove(c.t(), object))) return c.callee(r, 20);
  return c.end(RES_OK, k.deleteEndAt);
}

// Shared by both relate functions, which differ in the call code and in extra: iec_RelateToFamily
// passes 0, the other its caller's value. The block type receives the time stamp, not the family.
std::uint64_t relate(std::int32_t fid, std::uint64_t blockType, std::uint64_t family, std::int32_t extra,
                     std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  // A family of 0 skips the kind check and is handed to the assignment as it is; any other id must
  // be a family.
  if (family && kindOf(family) != OK_FAMILY) return c.fail(RES_NOT_FAMILY, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), blockType, 0, 0);
  if (failed(r)) return c.callee(r, 10);
  if (failed(r = srv_BlockTypeToFamilyAssign(c.t(), blockType, family, extra))) return c.callee(r, 20);
  return c.end(RES_OK, 30);
}

}  // namespace

extern "C" {

// Goes from the resource to its program, makes sure the name is free there, then creates the
// family from a fixed-size record. The look-up has to miss for the create to be reached.
TALVEX_API TvResult iec_FamilyWrite(TvObjectId resource, IecFamilyDesc* desc, TvObjectId* newFamily, TvTransaction t) {
  Call c(kFamilyWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!desc || !newFamily) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), resource, 0, 0);
  if (failed(r)) return c.callee(r, 5);
  char name[26], comment[81];
  if (!padCopy(desc->name, sizeof desc->name, name, sizeof name, 24) ||
      !padCopy(desc->comment, sizeof desc->comment, comment, sizeof comment, 80))
    return c.fail(RES_INVALID_VALUE, kBadText);
  if (Fail f = objectNameChecked(c.t(), name, OK_FAMILY, 11, 12, 13); f.any()) return endWith(c, f);
  std::uint64_t program = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), resource, &program))) return c.callee(r, 20);
  // newFamily also serves as the output of this look-up, so the caller should read it only after
  // success.
  r = srv_FamilyIdGet(c.t(), name, program, newFamily);
  // Success is the refusal here, because it means the name is taken. A failure other than
  // SRV_NOT_FOUND is passed on, since it does not prove the name free.
  if (!failed(r)) return c.fail(RES_EXISTS, 30);
  if (errorId(r) != SRV_NOT_FOUND) return c.callee(r, 31);
  std::uint8_t record[SRV_FAMILY_RECORD_SIZE] = {};
  // Fixed widths of 24 and 80 bytes are copied whatever the length of the texts, so this depends
  // on padCopy having filled the buffers past the end of each text.
  std::memcpy(record + SRV_FAMILY_RECORD_NAME, name, 24);
  std::memcpy(record + SRV_FAMILY_RECORD_COMMENT, comment, 80);
  if (failed(r = srv_FamilyCreate(c.t(), program, record, newFamily))) return c.callee(r, 40);
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult iec_FamilyUpdate(TvObjectId family, IecFamilyDesc* desc, TvTransaction t) {
  return namedUpdate(kFamily, family, desc, t);
}

TALVEX_API TvResult iec_FamilyDelete(TvObjectId family, TvTransaction t) { return namedDelete(kFamily, family, t); }

TALVEX_API TvResult iec_RelateToFamily(TvObjectId blockType, TvObjectId family, TvTransaction t) {
  return relate(kRelateToFamily, blockType, family, 0, t);
}

TALVEX_API TvResult iec_RelateToFamilyV6_0(TvObjectId blockType, TvObjectId family, int32_t extra, TvTransaction t) {
  return relate(kRelateToFamilyV60, blockType, family, extra, t);
}

// The program found for the resource is the scope for the name check, the look-up and the creation
// alike. From the check onwards the normalised name is used, not desc->name.
TALVEX_API TvResult iec_GlobalVarWrite(TvObjectId resource, IecGlobalVarDesc* desc, TvObjectId* newVar,
                                       TvTransaction t) {
  Call c(kGlobalVarWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!desc || !newVar) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), resource, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  std::uint64_t program = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), resource, &program))) return c.callee(r, 7);
  char comment[81], normalised[257] = {};
  if (Fail f = globalDescChecked(c.t(), program, desc, comment, normalised, 16); f.any()) return endWith(c, f);
  // Looking up the normalised form matters: searching for the caller's spelling could miss a
  // variable stored under the normalised one.
  r = srv_GlobalVarIdGet(c.t(), normalised, program, newVar);
  if (!failed(r)) return c.fail(RES_EXISTS, 20);
  if (errorId(r) != SRV_NOT_FOUND) return c.callee(r, 21);
  std::uint16_t length = 0;
  // The length stored is the one worked out here from type and given length. Unlike the update,
  // this function does not write it back into desc.
  if (!globalLength(desc->dataTypeCode, desc->length, &length)) return c.fail(RES_STRING_LENGTH_REFUSED, 25);
  std::uint8_t record[SRV_GLOBAL_VAR_RECORD_SIZE] = {};
  // The name sits at the start of the zeroed record, and at most 49 bytes of it count, as
  // globalDescChecked ended it there.
  std::memcpy(record, normalised, 49);
  std::memcpy(record + SRV_GLOBAL_VAR_RECORD_COMMENT, comment, 80);
  // The type code is narrowed first because its record field is two bytes wide.
  std::uint16_t code = static_cast<std::uint16_t>(desc->dataTypeCode);
  std::memcpy(record + SRV_GLOBAL_VAR_RECORD_TYPE, &code, 2);
  std::memcpy(record + SRV_GLOBAL_VAR_RECORD_LENGTH, &length, 2);
  r = srv_GlobalVarCreate(c.t(), program, record, newVar);
  // The create can report one of the long-text codes that the name check also knows, and it gets
  // the same answer: RES_TEXT_TOO_LONG.
  if (errorId(r) == 66143) return c.fail(RES_TEXT_TOO_LONG, 30);
  if (failed(r)) return c.callee(r, 31);
  return c.end(RES_OK, 40);
}

// Checks come first: texts, length, the stored record and, for a changed type, the connections.
// Then the rename and the comment go through the server, and type and length are written into the
// record last.
TALVEX_API TvResult iec_GlobalVarUpdate(TvObjectId globalVar, IecGlobalVarDesc* desc, TvTransaction t) {
  Call c(kGlobalVarUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!desc) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(globalVar) != OK_GLOBAL_VAR) return c.fail(RES_NOT_GLOBAL_VAR, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), globalVar, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  char comment[81], normalised[257] = {};
  if (Fail f = globalDescChecked(c.t(), globalVar, desc, comment, normalised, 15); f.any()) return endWith(c, f);
  std::uint16_t length = 0;
  if (!globalLength(desc->dataTypeCode, desc->length, &length)) return c.fail(RES_STRING_LENGTH_REFUSED, 20);
  desc->length = length;  // the stored length goes back to the caller
  const void* stored = nullptr;
  if (failed(r = tms_ObjectRead(c.t(), globalVar, &stored))) return c.callee(r, 25);
  // The accessors below read at fixed places in the record, so its size has to be confirmed before
  // the first one is used.
  if (!recordHolds(globalVar, gv::kSize)) return c.fail(RES_DB_INCONSISTENT, 25);
  std::uint16_t oldType = gv::dataType.get(stored);
  std::uint16_t oldLength = static_cast<std::uint16_t>(gv::typeDetail.get(stored));
  std::uint16_t code = static_cast<std::uint16_t>(desc->dataTypeCode);
  // Connections matter only when the type changes, or when the type is code 64 and its length
  // changes. Code 64 going from length 20 to 30 is asked about; any other unchanged code with a
  // new length is not.
  if (oldType != code || (code == 64 && oldLength != length)) {
    r = srv_ConnectExist(c.t(), globalVar, 0);
    if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_VALUE_NOT_SETTABLE, 26);
    if (failed(r)) return c.callee(r, 27);
  }
  if (Fail f = renamed(c.t(), globalVar, normalised, srv_GlobalVarIdGet); f.any()) return endWith(c, f);
  if (Fail f = commented(c.t(), globalVar, comment, 35); f.any()) return endWith(c, f);
  void* w = nullptr;
  // The write pointer is fetched after the rename and the comment, which work on the same object
  // by its id. The pointer read earlier is not used again.
  if (failed(r = tms_ObjectWrite(c.t(), globalVar, &w))) return c.callee(r, 40);
  gv::dataType.set(w, code);
  gv::typeDetail.set(w, static_cast<std::int16_t>(length));
  gv::representation.set(w, 0);  // the name check reports no flag byte for an IEC name
  return c.end(RES_OK, 50);
}

// Removes the connections in both directions before the variable itself, and looks after each pass
// whether the variable still exists.
TALVEX_API TvResult iec_GlobalVarDelete(TvObjectId globalVar, TvTransaction t) {
  Call c(kGlobalVarDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(globalVar) != OK_GLOBAL_VAR) return c.fail(RES_NOT_GLOBAL_VAR, 3);
  std::uint64_t r = srv_TimestampUpdate(c.t(), globalVar, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  // (a) The sinks it feeds, each asked anew after a deletion.
  for (std::uint32_t n = 0;; ++n) {
    // The cursor is reset in each round because the deletion has just changed the list it would
    // point into.
    std::uint8_t cursor[16] = {};
    std::uint64_t partner = 0;
    r = srv_ConnectSinksGet(c.t(), MODE_FIRST, globalVar, srv_NoFilter, cursor, &partner, nullptr, nullptr, 0);
    std::uint32_t e = errorId(r);
    // 33 means nothing is left, 0 a partner with more to come, 162 the last partner. Three sinks
    // answer 0, 0, 162: three deletions, and the loop ends without a fourth query.
    if (e == 33) break;
    if (e != 0 && e != 162) return c.callee(r, 14);
    // The sink is the first id and the source the second. Here the variable is the source; in the
    // second loop the two change places.
    std::uint64_t d = srv_ConnectDelete(c.t(), partner, globalVar, 0, 0, 0, 0);
    if (errorId(d) == 33) return c.fail(RES_INVALID_VALUE, 10);
    if (failed(d)) return c.callee(d, 11);
    // The count bounds the loop in case the list does not run out.
    if (e == 162 || n > IEC_LIST_MAX * 8) break;
  }
  const void* stored = nullptr;
  // A probe for existence; the content read is not used. 131491 is taken to mean the variable went
  // away with its connections, which counts as a finished delete.
  r = tms_ObjectRead(c.t(), globalVar, &stored);
  if (errorId(r) == 131491) return c.end(RES_OK, 30);
  if (failed(r)) return c.callee(r, 22);
  // (b) The sources feeding it, textual references included.
  for (std::uint32_t n = 0;; ++n) {
    std::uint8_t cursor[16] = {};
    std::uint64_t partner = 0;
    r = srv_ConnectSourcesGet(c.t(), MODE_FIRST, globalVar, srv_FilterTextualRefs, cursor, &partner, nullptr, nullptr);
    std::uint32_t e = errorId(r);
    if (e == 33) break;
    if (e != 0 && e != 162) return c.callee(r, 19);
    std::uint64_t d = srv_ConnectDelete(c.t(), globalVar, partner, 0, 0, 0, 0);
    if (errorId(d) == 33) return c.fail(RES_INVALID_VALUE, 15);
    if (failed(d)) return c.callee(d, 16);
    if (e == 162 || n > IEC_LIST_MAX * 8) break;
  }
  // The second pass may have removed the variable too, so it is probed again before being deleted
  // by id.
  r = tms_ObjectRead(c.t(), globalVar, &stored);
  if (errorId(r) == 131491) return c.end(RES_OK, 30);
  if (failed(r)) return c.callee(r, 21);
  if (failed(r = srv_GlobalVarDelete(c.t(), globalVar))) return c.callee(r, 20);
  return c.end(RES_OK, 30);
}

// Refuses a resource whose CPU family is not CF_IEC before it looks at the texts. The new task is
// time-stamped after its creation, not the resource.
TALVEX_API TvResult iec_TaskWrite(TvObjectId resource, IecTaskDesc* desc, TvObjectId* newTask, TvTransaction t) {
  Call c(kTaskWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!desc || !newTask) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 3);
  std::int32_t family = 0;
  std::uint64_t r = srv_CPUFamilyGet(c.t(), resource, &family);
  if (failed(r)) return c.callee(r, 5);
  if (family != CF_IEC) return c.fail(RES_NOT_SUPPORTED, 6);
  char name[24], comment[81];
  if (!padCopy(desc->name, sizeof desc->name, name, sizeof name, 22) ||
      !padCopy(desc->comment, sizeof desc->comment, comment, sizeof comment, 80))
    return c.fail(RES_INVALID_VALUE, kBadText);
  if (Fail f = objectNameChecked(c.t(), name, OK_AS_TASK, 9, 10, 11); f.any()) return endWith(c, f);
  std::uint64_t program = 0;
  if (failed(r = srv_ReplicationIdGet(c.t(), resource, &program))) return c.callee(r, 15);
  std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
  std::memcpy(record, name, 22);
  std::memcpy(record + SRV_TASK_RECORD_COMMENT, comment, 80);
  std::uint8_t text[80] = {};
  // No look-up by name comes first, unlike the family and global variable writes: the create
  // itself reports a name already in use.
  r = srv_AsTaskCreate(c.t(), program, record, text, newTask);
  if (errorId(r) == RES_EXISTS) return c.fail(RES_EXISTS, 20);
  if (failed(r)) return c.callee(r, 21);
  if (failed(r = srv_TimestampUpdate(c.t(), *newTask, 1, 0))) return c.callee(r, 31);
  // The program's first task: make sure the global run-sequence pointer is set.
  switch (firstChild(c.t(), LK_RUN_SEQ, program, &r)) {
    case Got::Last: {
      std::uint64_t container = 0, object = 0;
      r = srv_GlobalRunSeqPtrGet(c.t(), program, &container, &object);
      // 65586 is the answer that leads to initialising the pointer. A successful get leaves it as
      // it is, and other failures end the call.
      if (errorId(r) == 65586) {
        if (failed(r = srv_GlobalRunSeqPtrInit(c.t(), program))) return c.callee(r, 41);
      } else if (failed(r)) {
        return c.callee(r, 42);
      }
      break;
    }
    case Got::Item: break;
    // Covers None as well as Failed, since a program that has just received a task should have a
    // child.
    default: return c.callee(r, 43);
  }
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult iec_TaskUpdate(TvObjectId task, IecTaskDesc* desc, TvTransaction t) {
  return namedUpdate(kTask, task, desc, t);
}

TALVEX_API TvResult iec_TaskDelete(TvObjectId task, TvTransaction t) { return namedDelete(kTask, task, t); }

}  // extern "C"

}  // namespace talvex::iec::family_task_writers
