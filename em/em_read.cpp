// Reading EM parameter types: one parameter type with its values for the block
// type or one block (three record generations), its bound parameters, its
// enumeration entries, the control strategies it is valid for, its position,
// and the EM parameter type bound to a block-type parameter or parameter.
#include "em_common.h"
#include "stale_id.h"

#include <morrin/params/paras.h>
#include <records/em_para_type.h>

namespace talvex::em::read {
namespace {

namespace ep = rec::em_para_type;
namespace ev = rec::em_values;

// The server's parameter-type record (srv_ParaTypeGet) fields the block
// parameter reader takes.
constexpr std::size_t kParaTypeBuffer = 416;

// Walk state kept between calls: em_BlockTypeParasGet hands this cursor to the link walk each
// time. Being thread_local, a walk must go on in the thread that began it, and two walks of the
// same reader interleaved on one thread would share one cursor.
alignas(8) thread_local std::uint8_t g_bindingCursor[16];
// Position of the last entry asked for in em_EnumsGet, used when the entries have no enumeration
// name and are fetched by index.
alignas(8) thread_local std::int32_t g_enumIndex = 0;
// Cursor of the strategy walk in em_ControlStrategiesGet, separate from the binding cursor so the
// two walks can be nested on one thread.
alignas(8) thread_local std::uint8_t g_strategyCursor[16];

// A container of the readers: 0, a block type or a block.
bool containerKindOk(std::uint64_t container, bool* block) {
  *block = false;
  // Container 0 is accepted and leaves block false, so later code handles it along the same path
  // as a block type.
  if (!container) return true;
  std::uint16_t k = kindOf(container);
  *block = k == OK_BLOCK;
  return k == OK_BLOCK_TYPE || k == OK_BLOCK;
}

// Copies a fixed-width text field, cutting its width to dstSize - 1 so the last byte stays free
// for the terminator. A 32-byte field read into a 25-byte output gives at most 24 characters.
// dstSize must be at least 1, since 0 would wrap to a huge width.
void copyField(char* dst, std::size_t dstSize, const void* r, const rec::Text& f) {
  rec::Text{f.off, std::min(f.width, dstSize - 1)}.get(r, dst, dstSize);
}

}  // namespace

namespace ep = talvex::rec::em_para_type;
namespace ev = talvex::rec::em_values;

extern "C" {

// Oldest of the three record generations. The parameter type's own record fills type first, then
// the values found for the container fill values, so a failure in the second half leaves type
// already filled. Callers must go by the result, not by the content.
TALVEX_API TvResult em_ParaTypeGet(TvObjectId container, TvObjectId paraType, OutEmParaType* type,
                                   OutEmParaValues* values, TvTransaction t) {
  // Both outputs are cleared before the call begins, so a refused call leaves zeros and the fields
  // that do not apply to a kind stay zero without further code.
  if (type) std::memset(type, 0, sizeof *type);
  if (values) std::memset(values, 0, sizeof *values);
  std::uint8_t buffer[SRV_EM_VALUES_SIZE] = {};
  Call c(fid(0x66), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!type || !values) return c.fail(RES_INVALID_VALUE, 1);
  std::uint16_t version = 0;
  if (std::uint64_t e = srv_DataVersionGet(c.t(), paraType, &version, nullptr); failed(e)) return c.callee(e, 2);
  // Data version 6001 and above is refused here, while 6000 still passes. The V6_2 reader makes no
  // such check.
  if (version >= 6001) return c.fail(0x100D3, 5);
  bool block = false;
  if (!containerKindOk(container, &block)) return c.fail(RES_WRONG_KIND, 10);
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 15);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 20);
  copyField(type->name, sizeof type->name, r, ep::emText);
  copyField(type->comment, sizeof type->comment, r, ep::comment);
  copyField(type->text24, sizeof type->text24, r, ep::text24);
  std::uint8_t kind = ep::paraKind.get(r);
  type->kind = kind;
  // The kind decides which fields of the record carry meaning. A branch fills just its own fields,
  // and a kind that matches no branch leaves them all zero.
  if (kind == EPK_SETPOINT) {
    std::uint8_t dt = ep::dataType.get(r);
    type->dataType = dt;
    type->flagA = (ep::flags.get(r) & 1) ? 1 : 0;
    type->flagB = (ep::flags.get(r) & 2) ? 1 : 0;
    type->numberA = static_cast<std::int32_t>(ep::numberA.get(r));
    type->numberB = static_cast<std::int32_t>(ep::numberB.get(r));
    // Setpoints accept data types 0 to 11. The check comes after the type and number fields are
    // stored, so they are visible to the caller even when the call fails here.
    if (dt > 11) return c.fail(RES_INVALID_VALUE, 25);
    if (dt == EDT_REAL || dt == EDT_PI || dt == EDT_PO) type->realNumber = ep::realNumber.get(r);
  } else if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST) {
    // EM parameters have a narrower range than setpoints, 0 to 5, and take the real number for
    // EDT_REAL alone.
    std::uint8_t dt = ep::dataType.get(r);
    type->dataType = dt;
    if (dt > 5) return c.fail(RES_INVALID_VALUE, 30);
    if (dt == EDT_REAL) type->realNumber = ep::realNumber.get(r);
  } else if (kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT) {
    type->kindNumber = static_cast<std::int32_t>(ep::textNumber.get(r));
  } else if (kind == EPK_BLOCK) {
    copyField(type->blockTypeName, sizeof type->blockTypeName, r, ep::blockTypeName);
  }
  std::uint64_t e = srv_emParaValuesGet(c.t(), container, paraType, r, buffer);
  // Having no values is a success here: type is filled, and values keeps its zeros, including a
  // mask of 0.
  if (errorId(e) == SRV_EM_NO_VALUES) {
    c.record(RES_OK, 40);
    return c.finish();
  }
  if (failed(e)) return c.callee(e, 45);
  char* texts[6] = {values->value1, values->value2, values->value3, values->value4, values->value5, values->value6};
  // Value fields are numbered from 1, hence i + 1. The limit of 257 is written out because texts
  // holds bare pointers, so each value array must have at least 257 bytes.
  for (int i = 0; i < 6; ++i) ev::valueText(i + 1).get(buffer, texts[i], 257);
  ev::shortText.get(buffer, values->shortText, sizeof values->shortText);
  ev::enumName.get(buffer, values->enumName, sizeof values->enumName);
  values->stringNumber = ev::stringNumber.get(buffer);
  std::uint32_t mask = 0;
  // The mask is built in a local variable, so values->mask stays 0 if this step fails.
  if (std::uint64_t m = maskOfValues(c.t(), buffer, &mask); failed(m)) return c.callee(m, 35);
  values->mask = mask;
  c.record(RES_OK, 40);
  return c.finish();
}

// Works like em_ParaTypeGet but adds a display text, two more values, two bool texts and the state
// of each text. em_ParaTypeGetV6_1 is built on this function, so a change here shows in its
// answers as well.
TALVEX_API TvResult em_ParaTypeGetV6_2(TvObjectId container, TvObjectId paraType, OutEmParaTypeV6_2* type,
                                       OutEmParaValuesV6_2* values, TvTransaction t) {
  if (type) std::memset(type, 0, sizeof *type);
  if (values) std::memset(values, 0, sizeof *values);
  std::uint8_t buffer[SRV_EM_VALUES_SIZE] = {};
  Call c(fid(0x6f), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!type || !values) return c.fail(RES_INVALID_VALUE, 1);
  bool block = false;
  if (!containerKindOk(container, &block)) return c.fail(RES_WRONG_KIND, 2);
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 3);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 3);
  copyField(type->name, sizeof type->name, r, ep::emText);
  copyField(type->comment, sizeof type->comment, r, ep::comment);
  copyField(type->text24, sizeof type->text24, r, ep::text24);
  std::uint8_t kind = ep::paraKind.get(r);
  type->kind = kind;
  char display[25] = {};
  if (std::uint64_t e = srv_emParaTypeTextGet(c.t(), paraType, display); failed(e)) return c.callee(e, 4);
  display[24] = '\0';
  // An empty display text is replaced by the name, so the name must have been copied into type
  // before this point.
  if (display[0]) copyTerminated(type->displayText, display, 24);
  else copyTerminated(type->displayText, type->name, 24);
  if (kind == EPK_SETPOINT) {
    std::uint8_t dt = ep::dataType.get(r);
    type->dataType = dt;
    // In this generation flag A belongs to the values, not the type. The type's bit is set first
    // as a default, and it stands if the call ends early because there are no values.
    if (ep::flags.get(r) & 1) values->flagA = 1;
    type->flagB = (ep::flags.get(r) & 2) ? 1 : 0;
    type->numberA = static_cast<std::int32_t>(ep::numberA.get(r));
    type->numberB = static_cast<std::int32_t>(ep::numberB.get(r));
    if (dt > 11) return c.fail(RES_INVALID_VALUE, 10);
    if (dt == EDT_REAL || dt == EDT_PI || dt == EDT_PO) type->realNumber = ep::realNumber.get(r);
  } else if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST) {
    std::uint8_t dt = ep::dataType.get(r);
    type->dataType = dt;
    if (dt > 5) return c.fail(RES_INVALID_VALUE, 15);
    if (dt == EDT_REAL) type->realNumber = ep::realNumber.get(r);
  } else if (kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT) {
    type->kindNumber = static_cast<std::int32_t>(ep::textNumber.get(r));
  } else if (kind == EPK_BLOCK) {
    copyField(type->blockTypeName, sizeof type->blockTypeName, r, ep::blockTypeName);
  }
  std::uint64_t e = srv_emParaValuesGet(c.t(), container, paraType, r, buffer);
  if (errorId(e) == SRV_EM_NO_VALUES) {
    c.record(RES_OK, 25);
    return c.finish();
  }
  if (failed(e)) return c.callee(e, 30);
  char* texts[8] = {values->value1, values->value2, values->value3, values->value4,
                    values->value5, values->value6, values->value7, values->value8};
  for (int i = 0; i < 8; ++i) ev::valueText(i + 1).get(buffer, texts[i], 257);
  ev::shortText.get(buffer, values->shortText, sizeof values->shortText);
  ev::enumName.get(buffer, values->enumName, sizeof values->enumName);
  ev::boolText1.get(buffer, values->boolText1, sizeof values->boolText1);
  ev::boolText2.get(buffer, values->boolText2, sizeof values->boolText2);
  // The stored states are translated with block in mind, so the same stored state may be judged
  // differently for a block than for a block type or container 0.
  values->shortTextState = readerState(ev::shortState.get(buffer), block);
  values->enumNameState = readerState(ev::enumState.get(buffer), block);
  values->boolText1State = readerState(ev::bool1State.get(buffer), block);
  values->boolText2State = readerState(ev::bool2State.get(buffer), block);
  values->stringNumber = ev::stringNumber.get(buffer);
  // A flag stored with the values overrides the type's default, even with 0: type bit set,
  // flagAPresent set and flagA 0 gives 0. Without flagAPresent the default from above remains.
  if (ev::flagAPresent.get(buffer)) values->flagA = ev::flagA.get(buffer);
  values->flagD = ev::flagD.get(buffer);
  std::uint32_t mask = 0;
  if (std::uint64_t m = maskOfValues(c.t(), buffer, &mask); failed(m)) return c.callee(m, 20);
  values->mask = mask;
  c.record(RES_OK, 25);
  return c.finish();
}

// Reads through em_ParaTypeGetV6_2 into local records and copies over the fields this generation
// has. The display text, the text states and flag D are not passed on.
TALVEX_API TvResult em_ParaTypeGetV6_1(TvObjectId container, TvObjectId paraType, OutEmParaTypeV6_1* type,
                                       OutEmParaValuesV6_1* values, TvTransaction t) {
  OutEmParaTypeV6_2 type2;
  OutEmParaValuesV6_2 values2;
  std::memset(&type2, 0, sizeof type2);
  std::memset(&values2, 0, sizeof values2);
  // A null output is refused by the V6_2 read below; only its answer is passed.
  std::uint64_t r = em_ParaTypeGetV6_2(container, paraType, type ? &type2 : nullptr, values ? &values2 : nullptr, t);
  // The caller's records are first written after this check, so on failure they keep what they
  // held, unlike in the other two readers, which clear them at the start.
  if (gl_ErrorIdGet(r) != 0) return r;
  std::memcpy(type->name, type2.name, sizeof type->name);
  std::memcpy(type->comment, type2.comment, sizeof type->comment);
  type->kind = type2.kind;
  type->dataType = type2.dataType;
  std::memcpy(type->text24, type2.text24, sizeof type->text24);
  type->realNumber = type2.realNumber;
  std::memcpy(type->blockTypeName, type2.blockTypeName, sizeof type->blockTypeName);
  type->flagB = type2.flagB;
  type->numberA = type2.numberA;
  type->numberB = type2.numberB;
  type->kindNumber = type2.kindNumber;
  // Copies everything that lies before value7 in one block. This needs both value structures to
  // have the same layout up to that member; a member added before it in one of them would shift
  // the rest.
  std::memcpy(values, &values2, offsetof(OutEmParaValuesV6_2, value7));
  values->flagA = values2.flagA;
  return r;
}

// Delivers one bound parameter per call. The walk goes from the parameter type to its binding
// links, and from each binding by the inverse link to the block-type parameter. For a block, that
// parameter is then resolved to the block's own one.
TALVEX_API TvResult em_BlockTypeParasGet(int32_t mode, TvObjectId container, TvObjectId paraType, TvObjectId* para,
                                         OutEmBlockPara* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  std::uint8_t buffer[kParaTypeBuffer] = {};
  Call c(fid(0x67), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!para || !out) return c.fail(RES_INVALID_VALUE, 1);
  *para = 0;
  bool block = false;
  if (!containerKindOk(container, &block)) return c.fail(RES_WRONG_KIND, 2);
  // A block type is not read below: one that was deleted is refused here,
  // not answered with the parameter type's bindings.
  if (std::uint64_t w = refuseDeleted(c, container, 2)) return w;
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t binding = 0;
  std::uint64_t w = tms_PcLinkNext(c.t(), mode, LK_EM_BLOCK_PARA, paraType, g_bindingCursor, &binding);
  std::uint32_t e = errorId(w);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 5);
  // Both answers carry an item: the last child is delivered like any other, and the end of the
  // walk is TMS_LINK_NONE above.
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(w, 6);
  std::uint64_t typePara = 0;
  if (std::uint64_t x = tms_InverseLinkGet(c.t(), ILK_EM_BLOCK_PARA, binding, &typePara); failed(x))
    return c.callee(x, 4);
  SrvEmNameRecord name;
  std::memset(&name, 0, sizeof name);
  // Container 0 and a block type answer with the block-type parameter itself. Offsets are bytes in
  // the server's record; the last field read, two bytes at 322, ends at 324 and so fits the
  // 416-byte buffer.
  if (!block) {
    if (std::uint64_t x = srv_ParaTypeGet(c.t(), typePara, buffer); failed(x)) return c.callee(x, 20);
    rec::Text{0, 24}.get(buffer, out->name, sizeof out->name);
    out->attrByte1 = buffer[25];
    out->attrByte2 = buffer[27];
    out->attrByte3 = buffer[28];
    rec::Text{31, 256}.get(buffer, out->text, sizeof out->text);
    out->attrNumber1 = buffer[290];
    out->attrNumber2 = rec::U16{292}.get(buffer);
    out->attrByte4 = buffer[319];
    out->attrByte5 = buffer[320];
    out->attrNumber3 = rec::U16{322}.get(buffer);
    *para = typePara;
  } else {
    // The block's parameter is looked up from the type parameter and its id is returned, so para
    // differs from the block-type case for the same binding. The attribute record has other
    // offsets but fills the same output fields.
    std::uint64_t found = 0;
    if (std::uint64_t x = srv_ParaTypeParaIdGet(c.t(), typePara, container, 0, 0, &found, nullptr); failed(x))
      return c.callee(x, 10);
    std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE] = {};
    if (std::uint64_t x = srv_ParaGet(c.t(), found, attributes); failed(x)) return c.callee(x, 15);
    namespace pa = rec::para_attributes;
    rec::Text{10, 24}.get(attributes, out->name, sizeof out->name);
    // The attribute record holds wider numbers than the output, so the cast keeps the low byte:
    // 0x0102 would become 0x02.
    out->attrByte1 = static_cast<std::uint8_t>(pa::attrWord3.get(attributes));
    out->attrByte2 = static_cast<std::uint8_t>(rec::I32{68}.get(attributes));
    out->attrByte3 = static_cast<std::uint8_t>(rec::I32{64}.get(attributes));
    rec::Text{558, 256}.get(attributes, out->text, sizeof out->text);
    out->attrNumber1 = pa::paraClass.get(attributes);
    out->attrNumber2 = pa::dataType.get(attributes);
    out->attrByte4 = static_cast<std::uint8_t>(pa::attrWord1.get(attributes));
    out->attrByte5 = static_cast<std::uint8_t>(pa::attrWord2.get(attributes));
    out->attrNumber3 = pa::paraWord.get(attributes);
    *para = found;
  }
  // The binding is asked by the parameter's name, also for a block's parameter.
  copyTerminated(name.name, out->name, 24);
  std::int32_t answer = 0;
  // By now para and out are already filled, so a failure here returns an error together with a
  // complete-looking record.
  if (std::uint64_t x = srv_emBlockParaSpecGet(c.t(), paraType, name, &answer); failed(x)) return c.callee(x, 25);
  // Renumbers the server's answer for the caller: 4 becomes 1, 2 and 3 stay as they are, and
  // anything else, such as 1, becomes 0.
  out->bindingKind = answer == 4 ? 1 : answer == 2 ? 2 : answer == 3 ? 3 : 0;
  return c.ok();
}

// Delivers one enumeration entry per call, from the named enumeration if the values name one,
// otherwise from the texts of a BOOL by index.
TALVEX_API TvResult em_EnumsGet(int32_t mode, TvObjectId paraType, OutEmEnum* out, TvTransaction t) {
  // Every mode other than MODE_FIRST advances the index, and it moves before any check. Three
  // calls starting with MODE_FIRST use 0, 1 and 2.
  if (mode == MODE_FIRST) g_enumIndex = 0;
  else ++g_enumIndex;
  Call c(fid(0x68), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 1);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 10);
  std::uint8_t kind = ep::paraKind.get(r);
  std::uint8_t dt = ep::dataType.get(r);
  bool enumerable = dt == EDT_BOOL || dt == EDT_INT || dt == EDT_DINT;
  // The three tests give the same RES_NO_ITEM but different position numbers (15, 16, 17), which
  // tell a setpoint or EM parameter of the wrong data type from a kind that has no entries at all.
  if (kind == EPK_SETPOINT && !enumerable) return c.end(RES_NO_ITEM, 15);
  if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST && !enumerable) return c.end(RES_NO_ITEM, 16);
  if (kind < EPK_SETPOINT || kind > EPK_EM_PARAMETER_LAST) return c.end(RES_NO_ITEM, 17);
  std::uint8_t values[SRV_EM_VALUES_SIZE] = {};
  // Asks with container 0, so the entries do not depend on a block or block type. Missing values
  // are a failure here, whereas the type readers treat them as success.
  std::uint64_t e = srv_emParaValuesGet(c.t(), 0, paraType, r, values);
  if (errorId(e) == SRV_EM_NO_VALUES) return c.fail(SRV_EM_NO_VALUES, 18);
  if (failed(e)) return c.callee(e, 19);
  char name[256] = {};
  ev::enumName.get(values, name, sizeof name);
  // A name counts only with a nonzero state as well; a leftover text with state 0 is treated as
  // unnamed.
  bool named = ev::enumState.get(values) != 0 && name[0] != '\0';
  // BOOL can go on without a name because its texts are fetched by index. INT and DINT have no
  // such source and end here.
  if (!named && dt != EDT_BOOL) return c.end(RES_NO_ITEM, 20);
  std::memset(out->text, 0, sizeof out->text);
  std::uint64_t w = 0;
  if (named) {
    // The named walk is steered by the caller's mode and the server supplies the value. In the
    // other branch the index is both the position asked for and the value returned.
    w = srv_emEnumGet(c.t(), mode, paraType, r, values, &out->value, out->text);
  } else {
    w = srv_emBoolEnumGet(c.t(), paraType, r, g_enumIndex, out->text);
    out->value = g_enumIndex;
  }
  out->text[sizeof out->text - 1] = '\0';
  std::uint32_t answer = errorId(w);
  if (answer == 0) {
    c.record(RES_OK, 30);
    return c.finish();
  }
  // Either answer means the entries are used up, so the caller sees the normal end of a walk
  // rather than an error.
  if (answer == 36 || answer == SRV_EM_NO_VALUES) return c.end(RES_NO_ITEM, 35);
  return c.callee(w, 40);
}

// Delivers the next control strategy whose position bit is set in the mask of the parameter type's
// values. Just the cursor survives between calls; the values, mask and parent are read anew each
// time, so container and paraType must stay the same during a walk.
TALVEX_API TvResult em_ControlStrategiesGet(TvObjectId container, TvObjectId paraType, int32_t mode,
                                            TvObjectId* strategy, OutEmParaType* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid(0x69), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!strategy || !out) return c.fail(RES_INVALID_VALUE, 1);
  *strategy = 0;
  bool block = false;
  if (!containerKindOk(container, &block)) return c.fail(RES_WRONG_KIND, 2);
  if (mode == MODE_FIRST && kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 5);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 6);
  std::uint8_t values[SRV_EM_VALUES_SIZE] = {};
  std::uint64_t e = srv_emParaValuesGet(c.t(), container, paraType, r, values);
  if (errorId(e) == SRV_EM_NO_VALUES) return c.end(RES_NO_ITEM, 9);
  if (failed(e)) return c.callee(e, 10);
  std::uint32_t mask = 0;
  if (std::uint64_t m = maskOfValues(c.t(), values, &mask); failed(m)) return c.callee(m, 11);
  std::uint64_t em = 0;
  // The strategies hang under the same parent as the parameter type, so that parent is what the
  // walk below runs over.
  if (std::uint64_t x = tms_PcLinkParentGet(c.t(), LK_EM_PARA_TYPE, paraType, &em); failed(x)) return c.callee(x, 15);
  // The caller's mode applies to the first step, then MODE_NEXT takes over; repeating MODE_FIRST
  // would restart the walk at each skipped entry. If the mask holds the bits of positions 1 and 3,
  // one call returns strategy 1 and the next passes over 2 to return 3.
  for (std::int32_t walk = mode;; walk = MODE_NEXT) {
    std::uint64_t cs = 0;
    std::uint64_t w = srv_emParaTypesGet(c.t(), walk, g_strategyCursor, 1, &em, &cs);
    if (errorId(w) == SRV_EM_NO_EM_TYPE) return c.end(RES_NO_ITEM, 21);
    if (failed(w)) return c.callee(w, 22);
    std::uint8_t csRecord[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
    if (std::uint64_t x = srv_emParaTypeGet(c.t(), &cs, csRecord); failed(x)) return c.callee(x, 20);
    std::uint16_t position = 0;
    if (std::uint64_t x = srv_emParaTypePositionGet(c.t(), &cs, &position); failed(x)) return c.callee(x, 25);
    if (mask & positionBit(position)) {
      copyField(out->name, sizeof out->name, csRecord, ep::emText);
      copyField(out->comment, sizeof out->comment, csRecord, ep::comment);
      out->kind = ep::paraKind.get(csRecord);
      *strategy = cs;
      return c.ok();
    }
  }
}

TALVEX_API TvResult em_ParaTypePositionGet(TvObjectId paraType, uint16_t* position, TvTransaction t) {
  Call c(fid(0x6a), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!position) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t e = srv_emParaTypePositionGet(c.t(), &paraType, position); failed(e)) return c.callee(e, 3);
  return c.ok();
}

// Goes the opposite way to em_BlockTypeParasGet: from the parameter by the inverse link to its
// binding, then to the binding's parent, which is the EM parameter type.
TALVEX_API TvResult em_ParaEmParaGet(const TvObjectId* object, TvObjectId* emParaType, TvTransaction t) {
  Call c(fid(0x7a), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!object || !emParaType) return c.fail(RES_INVALID_VALUE, 1);
  *emParaType = 0;
  std::uint64_t typePara = *object;
  std::uint16_t kind = kindOf(*object);
  // Bindings are attached to block-type parameters, so a block's parameter is first replaced by
  // the type parameter named in its paraTypeId attribute.
  if (kind == OK_PARA) {
    const void* value = nullptr;
    if (std::uint64_t e = dots_ObjectAttrRead1(c.t(), *object, "paraTypeId", &value); failed(e)) return c.callee(e, 5);
    // The id is copied out of the untyped attribute pointer, which avoids relying on its
    // alignment. The attribute must hold at least the eight bytes of an id.
    std::memcpy(&typePara, value, sizeof typePara);
  } else if (kind != OK_PARA_TYPE) {
    return c.fail(RES_WRONG_KIND, 10);
  }
  std::uint64_t binding = 0;
  std::uint64_t e = tms_InverseLinkGet(c.t(), ILK_EM_BLOCK_PARA, typePara, &binding);
  // A parameter without a binding is an ordinary case and ends with RES_NO_ITEM, leaving
  // emParaType at 0.
  if (errorId(e) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 15);
  if (failed(e)) return c.callee(e, 20);
  std::uint64_t found = 0;
  e = tms_PcLinkParentGet(c.t(), LK_EM_BLOCK_PARA, binding, &found);
  // A binding for which the parent lookup answers 27 is reported like an unbound parameter, told
  // apart by position number 25 instead of 15.
  if (errorId(e) == 27) return c.end(RES_NO_ITEM, 25);
  if (failed(e)) return c.callee(e, 30);
  *emParaType = found;
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::em::read
