// The IEC view's record readers on the type and container side: a resource,
// a family, a block type in both type layouts, a variable type in each
// direction's layout, a STRUCT member, a global variable, a task, a runtime
// group and a Jix chart, each into the caller's record.
#include <talvex/iec_reads.h>

#include <cstring>
#include <type_traits>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block_type.h>
#include <records/cpu.h>
#include <records/family.h>
#include <records/global_var.h>
#include <records/jix_body.h>
#include <records/para_type.h>
#include <records/proc_group.h>
#include <records/property.h>

#include "gl_error.h"
#include "iec_readers.h"
#include "iec_steps.h"

namespace talvex::iec {
namespace readers {
namespace {

// Copies types, containers and global settings of the IEC view from stored records into the
// caller's plain records. A typical reader opens a Call, lets readerOpen empty and check the
// output, lets readKind verify the object's kind and the record's extent, copies the fields and
// adds attributes, values or comments through further server calls. The helpers record their own
// failures and answer 0 to go on, so readers pass a non-zero word straight back. attrFlag and
// supplementComment stand outside the inner namespaces and instead return the server's word, to
// which the caller adds a location. A late failure leaves a partly filled record.
constexpr std::int32_t kResourceRead = 0x506A4;
constexpr std::int32_t kFamilyRead = 0x50001;
constexpr std::int32_t kFbTypeRead = 0x50384;
constexpr std::int32_t kFunctionTypeRead = 0x5044C;
constexpr std::int32_t kInVarTypeRead = 0x50578;
constexpr std::int32_t kOutVarTypeRead = 0x5058C;
constexpr std::int32_t kInOutVarTypeRead = 0x50582;
constexpr std::int32_t kStaticVarTypeRead = 0x505A0;
constexpr std::int32_t kElementRead = 0x50AFA;
constexpr std::int32_t kElementReadV7_1 = 0x50AFB;
// Shared by both global-variable entry points and their worker, so the recorded id does not show
// which of the two was called.
constexpr std::int32_t kGlobalVarRead = 0x504B0;
constexpr std::int32_t kTaskRead = 0x509C4;
constexpr std::int32_t kGroupRead = 0x50640;
constexpr std::int32_t kJixRead = 0x501F4;

namespace bt = rec::block_type;
namespace pt = rec::para_type;

// The stored record of an object of the kind expected: the kind refused at
// wrongAt, a failed read (or a record too short for the fields read) at readAt.
std::uint64_t readKind(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t end, std::uint16_t wrongAt,
                       std::uint16_t readAt, const void** r) {
  // The kind is settled from the id before anything is read, so a wrong object is answered with
  // RES_WRONG_KIND and not with a read error.
  if (kindOf(id) != kind) return c.fail(RES_WRONG_KIND, wrongAt);
  if (std::uint64_t e = tms_ObjectRead(c.t(), id, r); failed(e)) return c.callee(e, readAt);
  // The field getters work on a bare pointer, so the record's extent has to be proven first. The
  // caller passes the end of the furthest field it needs; reading a later field means raising that
  // argument too. *r may be used only after this function has answered 0.
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, readAt);
  return 0;
}

// The start every reader shares: the caller's record emptied (also when the
// call's own transaction could not begin), a null record refused. Answers 0 to
// go on, else the word the reader answers.
template <typename Desc>
std::uint64_t readerOpen(Call& c, Desc* out) {
  // Comes before both checks, so that a call refused for any later reason still hands back an
  // emptied record. The null test is needed because a null record is refused only two lines below.
  if (out) *out = Desc{};
  // Answers the Call's own result, as nothing further can be done without a transaction.
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  return 0;
}

std::uint64_t resourceRead(std::uint64_t cpu, IecResourceDesc* out, std::uint16_t t) {
  Call c(kResourceRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  // A non-zero word here is already recorded with its location, so it is returned as it is. Server
  // words, by contrast, are tested with failed() and still need c.callee.
  if (std::uint64_t e = readKind(c, cpu, OK_CPU, rec::cpu::family.end(), 3, 10, &r)) return e;
  rec::cpu::name.get(r, out->name, sizeof out->name);
  out->cpuKind = rec::cpu::family.get(r);
  std::uint64_t property = 0;
  if (std::uint64_t e = srv_PropertyIdGet(c.t(), cpu, &property); failed(e)) return c.callee(e, 15);
  // Id 0 means the CPU has no property, which is no error: propertyText stays empty and the read
  // ends normally.
  if (property != 0) {
    const void* p = nullptr;
    if (std::uint64_t e = tms_ObjectRead(c.t(), property, &p); failed(e)) return c.callee(e, 30);
    // A property of the wrong kind is reported as RES_DB_INCONSISTENT and not as RES_WRONG_KIND,
    // because the caller's own id was right and it is the stored reference that does not fit.
    if (kindOf(property) != OK_PROPERTY || !recordHolds(property, rec::property::text.end()))
      return c.fail(RES_DB_INCONSISTENT, 30);
    // 256 stored bytes into a 256-byte field: 255 and the terminator.
    rec::property::text.get(p, out->propertyText, sizeof out->propertyText);
  }
  return c.end(RES_OK, 40);
}

std::uint64_t familyRead(std::uint64_t family, IecFamilyDesc* out, std::uint16_t t) {
  Call c(kFamilyRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  // The comment's end serves as the bound for both fields copied below.
  if (std::uint64_t e = readKind(c, family, OK_FAMILY, rec::family::comment.end(), 3, 10, &r)) return e;
  rec::family::name.get(r, out->name, sizeof out->name);
  rec::family::comment.get(r, out->comment, sizeof out->comment);
  return c.end(RES_OK, 20);
}

// The fields both block-type layouts share.
template <typename Desc>
void typeFields(const void* r, Desc* out) {
  // Touches only members both layouts have under the same names. The time stamps are left to the
  // two readers, since each takes a different stored field. The caller must have checked the
  // record's extent.
  bt::name.get(r, out->name, sizeof out->name);
  bt::comment.get(r, out->comment, sizeof out->comment);
  out->grafType = bt::graphicType.get(r);
  out->singleInput = bt::flagC.get(r);
  out->optionFlag = bt::flagA.get(r);
}

std::uint64_t fbTypeRead(std::uint64_t type, IecFbTypeDesc* out, std::uint16_t t) {
  Call c(kFbTypeRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  // Only the object kind is checked, not whether the type is a function block: any OK_BLOCK_TYPE
  // object is read in the layout of the entry point called.
  if (std::uint64_t e = readKind(c, type, OK_BLOCK_TYPE, bt::interfaceStamp.end(), 3, 10, &r)) return e;
  typeFields(r, out);
  bt::interfaceStamp.get(r, out->interfaceTimeStamp);
  // This failure is located at 21, above the success location 20, because the attribute lookup
  // comes after the record read.
  if (std::uint64_t e = attrFlag(c.t(), type, "Y5_m_c", &out->mcFlag); failed(e)) return c.callee(e, 21);
  return c.end(RES_OK, 20);
}

std::uint64_t functionTypeRead(std::uint64_t type, IecFunctionTypeDesc* out, std::uint16_t t) {
  Call c(kFunctionTypeRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  if (std::uint64_t e = readKind(c, type, OK_BLOCK_TYPE, bt::interfaceStamp.end(), 3, 10, &r)) return e;
  typeFields(r, out);
  // Filled from bt::stamp, whereas the function block reader takes bt::interfaceStamp for its
  // member of the same name; the two are not interchangeable. No mcFlag is read in this layout.
  bt::stamp.get(r, out->interfaceTimeStamp);
  return c.end(RES_OK, 20);
}

// The length a variable type reports: the stored one for the codes 64 and 42.
std::uint16_t lengthFor(std::int32_t code, std::int32_t stored) {
  // Code 42 with a stored 254 gives 254; code 8 with the same stored word gives 0. The cast keeps
  // the low 16 bits of the stored word.
  return code == 64 || code == 42 ? static_cast<std::uint16_t>(stored) : 0;
}

// The value text and the comment of a parameter type, which every variable
// type layout carries; the locations are those of all the variable-type
// readers.
template <typename Var>
std::uint64_t valueAndComment(Call& c, std::uint64_t para, Var* out) {
  // One byte more than the 256 characters of a value text, and zeroed, so that the bytes after a
  // short text are defined when the fixed-size copy below takes them along.
  char value[257] = {};
  if (std::uint64_t e = srv_ValueGet(c.t(), para, value, 0, 0); failed(e)) return c.callee(e, 20);
  // Copies a fixed number of bytes, not up to the terminator, and the next line closes the text in
  // case it was cut. The copy stays inside value only while initialValue is at most 258 bytes
  // wide.
  std::memcpy(out->initialValue, value, sizeof out->initialValue - 1);
  out->initialValue[sizeof out->initialValue - 1] = '\0';
  // An absent supplement counts as success and leaves comment untouched, so this relies on
  // readerOpen having emptied the record.
  if (std::uint64_t e = supplementComment(c.t(), para, out->comment, sizeof out->comment); failed(e))
    return c.callee(e, 30);
  return 0;
}

// The in, out and in-out readers: any parameter type in the layout asked.
template <typename Var>
std::uint64_t varTypeRead(std::int32_t fid, std::uint64_t para, Var* out, std::uint16_t t) {
  // The direction is not verified: a parameter type of another direction is read all the same, in
  // the layout of the entry point called. Static variable types and STRUCT members do have their
  // IEC kind checked.
  Call c(fid, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  if (std::uint64_t e = readKind(c, para, OK_PARA_TYPE, pt::length.end(), 3, 9, &r)) return e;
  pt::name.get(r, out->name, sizeof out->name);
  out->dataTypeCode = pt::dataType.get(r);
  // IecInVarType is used for both the in and the in-out reader, so both fill these two flags. The
  // output layout skips them at compile time.
  if constexpr (std::is_same_v<Var, IecInVarType>) {
    out->paramFlag = pt::paraFlag.get(r);
    out->linkFlag = pt::forceFlag.get(r);
  }
  out->visibleFlag = pt::visible.get(r);
  // The two attributes are not in the stored record and cost a server call each. Their separate
  // locations, 11 and 12, tell which lookup failed.
  if (std::uint64_t e = attrFlag(c.t(), para, "Y5_m_c", &out->mcFlag); failed(e)) return c.callee(e, 11);
  if (std::uint64_t e = attrFlag(c.t(), para, "Y5_dynamic", &out->dynamicFlag); failed(e)) return c.callee(e, 12);
  out->length = lengthFor(out->dataTypeCode, pt::length.get(r));
  if (std::uint64_t e = valueAndComment(c, para, out)) return e;
  return c.end(RES_OK, 40);
}

// The IEC kind of an object: failure at failAt, another kind RES_WRONG_KIND at
// wrongAt.
std::uint64_t iecKindIs(Call& c, std::uint64_t id, std::int32_t kind, std::uint16_t failAt, std::uint16_t wrongAt) {
  // Starts at -1 and not at 0, so that an untouched variable is not mistaken for a kind numbered
  // 0. A failed query and a mismatch get separate locations from the caller.
  std::int32_t got = -1;
  if (std::uint64_t e = srv_IecObjectTypeGet(c.t(), id, &got); failed(e)) return c.callee(e, failAt);
  if (got != kind) return c.fail(RES_WRONG_KIND, wrongAt);
  return 0;
}

std::uint64_t staticVarTypeRead(std::uint64_t para, IecStaticVarType* out, std::uint16_t t) {
  Call c(kStaticVarTypeRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  // The object kind alone cannot tell a static variable type from other parameter types, as all
  // are OK_PARA_TYPE, so the IEC kind is asked first. Both mismatches are reported at 7; 5 is left
  // for the query itself failing.
  if (std::uint64_t e = iecKindIs(c, para, IOT_STATIC_VAR_TYPE, 5, 7)) return e;
  const void* r = nullptr;
  if (std::uint64_t e = readKind(c, para, OK_PARA_TYPE, pt::length.end(), 7, 10, &r)) return e;
  pt::name.get(r, out->name, sizeof out->name);
  out->dataTypeCode = pt::dataType.get(r);
  out->length = lengthFor(out->dataTypeCode, pt::length.get(r));
  out->paramFlag = pt::paraFlag.get(r);
  if (std::uint64_t e = attrFlag(c.t(), para, "Y5_dynamic", &out->dynamicFlag); failed(e)) return c.callee(e, 11);
  if (std::uint64_t e = valueAndComment(c, para, out)) return e;
  return c.end(RES_OK, 40);
}

// A STRUCT member in either layout; the later one adds the visibility and the
// two attribute flags.
template <typename Element>
std::uint64_t elementRead(std::int32_t fid, std::uint64_t member, Element* out, std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  // Narrows OK_PARA_TYPE to STRUCT members before the record is read. Both mismatches share
  // location 4, and 3 is a failed query.
  if (std::uint64_t e = iecKindIs(c, member, IOT_VAR_TYPE_ELEMENT, 3, 4)) return e;
  const void* r = nullptr;
  if (std::uint64_t e = readKind(c, member, OK_PARA_TYPE, pt::length.end(), 4, 10, &r)) return e;
  pt::name.get(r, out->name, sizeof out->name);
  out->dataTypeCode = pt::dataType.get(r);
  out->length = lengthFor(out->dataTypeCode, pt::length.get(r));
  // Decided by the exact record type, so a further layout that needs these flags has to be added
  // to this condition. For IecStructElement the block is compiled out and neither attribute is
  // asked for.
  if constexpr (std::is_same_v<Element, IecStructElementV7_1>) {
    out->visibleFlag = pt::visible.get(r);
    if (std::uint64_t e = attrFlag(c.t(), member, "Y5_m_c", &out->mcFlag); failed(e)) return c.callee(e, 11);
    if (std::uint64_t e = attrFlag(c.t(), member, "Y5_dynamic", &out->dynamicFlag); failed(e))
      return c.callee(e, 12);
  }
  if (std::uint64_t e = valueAndComment(c, member, out)) return e;
  return c.end(RES_OK, 40);
}

// The worker both global-variable readers share: it records under the same
// id and works inside the transaction given.
std::uint64_t globalVarWork(std::uint16_t t, std::uint64_t var, IecGlobalVarDesc* out) {
  *out = IecGlobalVarDesc{};
  // Builds its words directly with the call id, as it has no Call of its own and the transaction
  // belongs to the caller. out must not be null; readerOpen sees to that in globalVarRead.
  if (kindOf(var) != OK_GLOBAL_VAR) return word(RES_WRONG_KIND, 3, kGlobalVarRead);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, var, &r); failed(e)) return calleeWord(e, 10, kGlobalVarRead);
  if (!recordHolds(var, rec::global_var::dataType.end())) return word(RES_DB_INCONSISTENT, 10, kGlobalVarRead);
  rec::global_var::comment.get(r, out->comment, sizeof out->comment);
  out->dataTypeCode = rec::global_var::dataType.get(r);
  // The type detail word plays the part of the stored length here, under the same rule as for
  // variable types: it is reported for codes 64 and 42 and is 0 otherwise.
  out->length = lengthFor(out->dataTypeCode, rec::global_var::typeDetail.get(r));
  char symbol[SRV_OBJECT_NAME_SIZE] = {};
  std::uint64_t e = srv_GlobalVarSymbolGet(t, var, symbol);
  // A variable without a symbol is accepted: TMS_KEY_NOT_FOUND falls through and the name comes
  // from the zeroed buffer. Other failures end the read.
  if (failed(e) && errorId(e) != TMS_KEY_NOT_FOUND) return calleeWord(e, 20, kGlobalVarRead);
  // The server's symbol room is wider than the record's field.
  if (strnlen(symbol, sizeof symbol) >= sizeof out->name) return word(RES_INVALID_VALUE, 20, kGlobalVarRead);
  // The check above guarantees that the terminator lies within the copied bytes, so none has to be
  // added. SRV_OBJECT_NAME_SIZE must be at least the field's size.
  std::memcpy(out->name, symbol, sizeof out->name);
  return word(RES_OK, 30, kGlobalVarRead);
}

std::uint64_t globalVarRead(std::int32_t tm, std::uint64_t var, IecGlobalVarDesc* out, std::uint16_t t) {
  // tm is the only difference between the two entry points: TM_READ for one, TM_READ_LIGHT for the
  // other.
  Call c(kGlobalVarRead, t, tm, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  std::uint64_t w = globalVarWork(c.t(), var, out);
  // Tested with failed() and not against 0, because the worker builds a word for success as well.
  // The Call then locates every worker failure at 10, while the worker's own word carries the
  // precise place, such as 3 for the kind or 20 for the symbol.
  if (failed(w)) return c.callee(w, 10);
  return c.end(RES_OK, 30);
}

std::uint64_t taskRead(std::uint64_t task, IecTaskDesc* out, std::uint16_t t) {
  Call c(kTaskRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  if (std::uint64_t e = readKind(c, task, OK_AS_TASK, rec::as_task::comment.end(), 3, 10, &r)) return e;
  rec::as_task::name.get(r, out->name, sizeof out->name);
  rec::as_task::comment.get(r, out->comment, sizeof out->comment);
  return c.end(RES_OK, 20);
}

std::uint64_t groupRead(std::uint64_t group, IecProcGroupDesc* out, std::uint16_t t) {
  Call c(kGroupRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  const void* r = nullptr;
  // The end of reduction is the bound for all four fields, so phase, name and comment have to lie
  // before it in the record.
  if (std::uint64_t e = readKind(c, group, OK_PROC_GROUP, rec::proc_group::reduction.end(), 3, 10, &r)) return e;
  rec::proc_group::name.get(r, out->name, sizeof out->name);
  rec::proc_group::comment.get(r, out->comment, sizeof out->comment);
  out->reductionRatio = rec::proc_group::reduction.get(r);
  out->phaseOffset = rec::proc_group::phase.get(r);
  return c.end(RES_OK, 20);
}

std::uint64_t jixRead(std::uint64_t chart, IecJixDesc* out, std::uint16_t t) {
  Call c(kJixRead, t, TM_READ, Via::Store);
  if (std::uint64_t w = readerOpen(c, out)) return w;
  // 1. A chart whose body is a Jix body.
  if (kindOf(chart) != OK_CHART) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t body = 0;
  if (std::uint64_t e = srv_ReplicationIdGet(c.t(), chart, &body); failed(e)) return c.callee(e, 5);
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, 7);
  // 2. Nested or top-level.
  std::uint64_t parent = 0;
  std::uint64_t e = tms_PcLinkParentGet(c.t(), LK_CONTENT, body, &parent);
  // Having no parent is an answer and not an error here, so TMS_NO_PARENT passes. After this line
  // a failed e can only mean a top-level chart, which the next line relies on; the parent's id
  // itself is not used.
  if (failed(e) && errorId(e) != TMS_NO_PARENT) return c.callee(e, 10);
  bool nested = !failed(e);
  // 3. The body's record.
  const void* r = nullptr;
  if (e = tms_ObjectRead(c.t(), body, &r); failed(e)) return c.callee(e, 20);
  if (!recordHolds(body, rec::jix_body::propertyId.end())) return c.fail(RES_DB_INCONSISTENT, 20);
  rec::jix_body::name.get(r, out->name, sizeof out->name);
  // Position and chart number are reported only for a chart inside another one. At top level they
  // stay as readerOpen left them, whatever the record contains.
  if (nested) {
    out->posX = rec::jix_body::posX.get(r);
    out->posY = rec::jix_body::posY.get(r);
    out->chartNumber = rec::jix_body::chartNumber.get(r);
  }
  // 4. The property text.
  if (std::uint64_t property = rec::jix_body::propertyId.get(r); property != 0) {
    const void* p = nullptr;
    if (e = tms_ObjectRead(c.t(), property, &p); failed(e)) return c.callee(e, 30);
    if (kindOf(property) != OK_PROPERTY || !recordHolds(property, rec::property::text.end()))
      return c.fail(RES_DB_INCONSISTENT, 30);
    rec::property::text.get(p, out->propertyText, sizeof out->propertyText);
  }
  return c.end(RES_OK, 40);
}

}  // namespace
}  // namespace readers

// "Y5_m_c" and "Y5_dynamic": an absent attribute reads as 0.
std::uint64_t attrFlag(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t e = srv_AttrGet(t, object, name, value);
  // Absence is turned into success, and 0 is set again in case the failed call wrote to *value.
  // Other failures go back unrecorded, so the caller has to test with failed() and add its own
  // location.
  if (failed(e) && errorId(e) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return e;
}

// The comment of a parameter type's supplement record; none (62) leaves it empty.
std::uint64_t supplementComment(std::uint16_t t, std::uint64_t para, char* comment, std::size_t size) {
  unsigned char supplement[SRV_SUPPLEMENT_SIZE] = {};
  std::uint64_t e = srv_SupplementAttrGet(t, para, supplement);
  // Tested before failed(), since this code is expected for parameter types without a supplement.
  // comment is not written in that case, so the caller must have emptied it beforehand.
  if (errorId(e) == SRV_NO_SUPPLEMENT) return 0;
  if (failed(e)) return e;
  rec::Text{SRV_SUPPLEMENT_COMMENT, 80}.get(supplement, comment, size);
  return 0;
}

namespace readers {
extern "C" {

TALVEX_API TvResult iec_ResourceRead(TvObjectId cpu, IecResourceDesc* rec, TvTransaction t) {
  return resourceRead(cpu, rec, t);
}
TALVEX_API TvResult iec_FamilyRead(TvObjectId family, IecFamilyDesc* rec, TvTransaction t) {
  return familyRead(family, rec, t);
}
TALVEX_API TvResult iec_FunctionBlockTypeRead(TvObjectId blockType, IecFbTypeDesc* rec, TvTransaction t) {
  return fbTypeRead(blockType, rec, t);
}
TALVEX_API TvResult iec_FunctionTypeRead(TvObjectId blockType, IecFunctionTypeDesc* rec, TvTransaction t) {
  return functionTypeRead(blockType, rec, t);
}
TALVEX_API TvResult iec_InVarTypeRead(TvObjectId paraType, IecInVarType* rec, TvTransaction t) {
  return varTypeRead(kInVarTypeRead, paraType, rec, t);
}
TALVEX_API TvResult iec_OutVarTypeRead(TvObjectId paraType, IecOutVarType* rec, TvTransaction t) {
  return varTypeRead(kOutVarTypeRead, paraType, rec, t);
}
TALVEX_API TvResult iec_InOutVarTypeRead(TvObjectId paraType, IecInVarType* rec, TvTransaction t) {
  // Shares the IecInVarType layout with the input reader; only the call id tells the two apart in
  // what is recorded.
  return varTypeRead(kInOutVarTypeRead, paraType, rec, t);
}
TALVEX_API TvResult iec_StaticVarTypeRead(TvObjectId paraType, IecStaticVarType* rec, TvTransaction t) {
  return staticVarTypeRead(paraType, rec, t);
}
TALVEX_API TvResult iec_VarTypeElementRead(TvObjectId member, IecStructElement* rec, TvTransaction t) {
  return elementRead(kElementRead, member, rec, t);
}
TALVEX_API TvResult iec_VarTypeElementReadV7_1(TvObjectId member, IecStructElementV7_1* rec, TvTransaction t) {
  return elementRead(kElementReadV7_1, member, rec, t);
}
TALVEX_API TvResult iec_GlobalVarRead(TvObjectId globalVar, IecGlobalVarDesc* rec, TvTransaction t) {
  return globalVarRead(TM_READ, globalVar, rec, t);
}
TALVEX_API TvResult gld_GlobalVarRead(TvObjectId globalVar, IecGlobalVarDesc* rec, TvTransaction t) {
  // Same worker, record and call id as iec_GlobalVarRead; only the transaction mode differs.
  return globalVarRead(TM_READ_LIGHT, globalVar, rec, t);
}
TALVEX_API TvResult iec_TaskRead(TvObjectId task, IecTaskDesc* rec, TvTransaction t) { return taskRead(task, rec, t); }
TALVEX_API TvResult iec_ProcessingGroupRead(TvObjectId group, IecProcGroupDesc* rec, TvTransaction t) {
  return groupRead(group, rec, t);
}
TALVEX_API TvResult iec_JixRead(TvObjectId chart, IecJixDesc* rec, TvTransaction t) { return jixRead(chart, rec, t); }

}  // extern "C"
}  // namespace readers

}  // namespace talvex::iec
