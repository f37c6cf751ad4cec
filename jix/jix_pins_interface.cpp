// Chart interface items: insert, delete, move, rename, retype and revalue
// them, read and set their attributes and list them. Every editing function
// takes a check-only flag: the server's check always runs; the time stamp and
// the change only when the flag is 0.
#include <talvex/jix.h>
#include <talvex/jix_pins.h>
#include <talvex/kinds.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include <morrin.h>
#include <quassel.h>

#include <gl_error.h>

#include "jix_pins_records.h"
#include "jix_pins_interface.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::jix::pins_interface {

using talvex::Call;
using talvex::errorId;
using talvex::failed;
using talvex::Via;

namespace {

using talvex::isAnyOf;
using talvex::kindOf;

// Each exported function below opens its Call with its own number from this list. The numbers have
// gaps, so a value can't be worked out from a neighbour.
enum : std::int32_t {
  F_ITEM_GET = 0x105DC, F_ITEM_INSERT = 0x105DD, F_ITEM_DELETE = 0x105DE, F_ITEM_MOVE = 0x105DF,
  F_ITEM_RENAME = 0x105E0, F_ITEM_ATTRIBUTES_GET = 0x105E6, F_ITEM_ATTRIBUTES_SET = 0x105E7,
  F_ITEM_DATA_TYPE_SET = 0x105F0, F_ITEM_VALUE_SET = 0x105FA
};

namespace pa = talvex::rec::para_attributes;
namespace ins = talvex::rec::jix_para_insert;

// The chart checks of insert, move and list: a chart whose body is a Jix body.
// 0 when the call goes on (body set), else the call's ended word.
std::uint64_t chartBody(Call& c, std::uint64_t chart, std::uint64_t* body) {
  // The callers pass the returned word straight on, so locations 2 to 4 in their results belong to
  // this helper and their own checks start at 5 or later. The kind of the chart is tested before
  // the server is asked for its body.
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return c.callee(r, 3);
  // At this point *body already holds the id that was found, even when its kind is refused;
  // callers may use it only after a return of 0.
  if (kindOf(*body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  return 0;
}

// The chart body a parameter hangs under (through its parent items), or 0.
std::uint64_t bodyOfItem(std::uint16_t t, std::uint64_t para) {
  // Climbs the content links until something other than a parameter turns up. For an element
  // inside a structure item the steps are element, structure item, body. An id that is no
  // parameter to begin with skips the loop and gives itself if it is a Jix body, else 0.
  std::uint64_t up = para;
  while (kindOf(up) == OK_PARA) {
    std::uint64_t parent = 0;
    // A failed lookup also gives 0. The callers compare the result with a body whose kind was
    // checked, so they report such an item as RES_WRONG_CONTAINER and the lookup's own error is
    // not passed on.
    if (failed(tms_PcLinkParentGet(t, LK_CONTENT, up, &parent))) return 0;
    up = parent;
  }
  return kindOf(up) == OK_JIX_BODY ? up : 0;
}

// A value text for an item: the caller's (256 characters at most) or, when it
// is empty, the data type's default. 0 on success; the location to fail at
// for a text that does not fit is the caller's.
enum class ItemValue { Ok, TooLong, DefaultFailed };
// The buffer is filled only on Ok. *failure is written only when the default value is asked for,
// so on TooLong it keeps what the caller put there.
ItemValue valueText(std::uint16_t t, std::uint64_t object, const InValue& v, char (&buffer)[257],
                    std::uint64_t* failure) {
  // The whole buffer is zeroed because it ends a text of 256 characters, which is copied without
  // its terminator, and because the insert function later copies a fixed width out of it.
  std::memset(buffer, 0, sizeof buffer);
  if (v.text && v.text[0]) {
    // The scan stops at 257, the buffer size. A text of 256 characters gives n = 256 and fits with
    // its final zero; 257 or more give n = 257 and are refused without reading further.
    std::size_t n = strnlen(v.text, sizeof buffer);
    if (n >= sizeof buffer) return ItemValue::TooLong;
    std::memcpy(buffer, v.text, n);
    return ItemValue::Ok;
  }
  *failure = srv_DatatypeDefaultValueGet(t, object, static_cast<std::uint16_t>(v.dataType), sizeof buffer, buffer);
  return failed(*failure) ? ItemValue::DefaultFailed : ItemValue::Ok;
}

void copyOut(const void* attributes, const talvex::rec::Text& field, char* out, std::size_t size) {
  field.get(attributes, out, size);
}

}  // namespace
}  // namespace talvex::jix::pins_interface

namespace talvex::jix {

// Turns a raw attribute record into the caller's OutPara. The result is false only when a
// non-empty value text can't be converted; by then the plain fields are filled, but valueKind
// still has the 0 from the memset.
bool fillItemRecord(const void* a, OutPara* out, ItemRecord who) {
  using namespace pins_interface;
  // Fields that are skipped below, such as attrWord12, attrWord29 and attrWord30 for any reader
  // other than AttributesGet, reach the caller as 0 because of this.
  std::memset(out, 0, sizeof *out);
  out->paraClass = pa::paraClass.get(a);
  out->dataType = pa::dataType.get(a);
  out->paraWord = pa::paraWord.get(a);
  copyOut(a, pa::name, out->name, sizeof out->name);
  out->attrWord1 = pa::attrWord1.get(a);
  out->attrWord2 = pa::attrWord2.get(a);
  out->attrWord3 = pa::attrWord3.get(a);
  out->attrWord4 = pa::attrWord4.get(a);
  out->attrWord5 = pa::attrWord5.get(a);
  out->attrWord6 = pa::attrWord6.get(a);
  out->sfcAccess = pa::sfcAccess.get(a);
  out->attrWord8 = pa::attrWord(8).get(a);
  out->attrWord9 = pa::attrWord(9).get(a);
  out->attrWord10 = pa::attrWord(10).get(a);
  out->attrWord11 = pa::attrWord(11).get(a);
  if (who == ItemRecord::AttributesGet) out->attrWord12 = pa::attrWord12.get(a);
  out->attrWord13 = pa::attrWord13.get(a);
  out->attrWord14 = pa::attrWord(14).get(a);
  out->attrWord15 = pa::attrWord(15).get(a);
  out->attrWord17 = pa::attrWord(17).get(a);
  out->attrWord18 = pa::attrWord(18).get(a);
  out->attrWord19 = pa::attrWord(19).get(a);
  out->attrWord20 = pa::attrWord(20).get(a);
  out->attrWord21 = pa::attrWord(21).get(a);
  out->attrWord22 = pa::attrWord(22).get(a);
  for (int i = 0; i < 4; ++i) {
    // The record counts these texts and values from 1, the output array from 0: attr[0] takes
    // number 1 and attr[3] takes number 4.
    copyOut(a, pa::attrText(i + 1), out->attr[i].text, sizeof out->attr[i].text);
    out->attr[i].value = pa::attrValue(i + 1).get(a);
  }
  copyOut(a, pa::text1, out->text1, sizeof out->text1);
  copyOut(a, pa::text2, out->text2, sizeof out->text2);
  copyOut(a, pa::valueText1, out->valueText1, sizeof out->valueText1);
  out->valueWord = pa::valueWord.get(a);
  copyOut(a, pa::text3, out->text3, sizeof out->text3);
  out->attrWord24 = pa::attrWord24.get(a);
  out->attrWord25 = pa::attrWord25.get(a);
  if (who == ItemRecord::AttributesGet) {
    out->attrWord29 = pa::attrWord29.get(a);
    out->attrWord30 = pa::attrWord30.get(a);
  }
  char value[258];
  pa::valueText.get(a, value, sizeof value);
  if (value[0]) {
    // The conversion goes by out->dataType, so that field must be set before this step. An empty
    // value is not converted and leaves itemValueText empty.
    if (failed(srv_ValueToDravikConvert(out->dataType, value, out->itemValueText, 256))) return false;
  }
  // A Copy needs both words to be 1, any other reader just attrWord13. With attrWord13 = 1 and
  // attrWord25 = 0, a Copy gets false and AttributesGet gets true.
  const bool fromAttributes =
      who == ItemRecord::Copy ? out->attrWord13 == 1 && out->attrWord25 == 1 : out->attrWord13 == 1;
  // The condition covers the whole "or": attrWord4 equal to 5 gives 1 whatever the other words
  // hold.
  out->valueKind = out->attrWord4 == 5 || fromAttributes ? 1 : 0;
  return true;
}

}  // namespace talvex::jix

namespace talvex::jix::pins_interface {

extern "C" {

// Works in three stages: check the ids and the arguments, bring the value text into the form the
// data type takes, then build the insert, attribute and extension records that go unchanged to
// both the server's check and the insert itself. A failure at any stage ends the call before the
// time stamp is touched.
TALVEX_API TvResult jix_InterfaceItemInsert(int32_t checkOnly, TvObjectId chart, int32_t itemClass, const char* name,
                                            int32_t dataType, uint16_t length, InValue* value,
                                            InParaAttrAll* attributes, TvObjectId position, TvObjectId parent,
                                            TvObjectId* newItem, TvTransaction t) {
  Call c(F_ITEM_INSERT, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // Cleared before the first check, so once the call has begun a failure leaves 0 here and not an
  // old id.
  if (newItem) *newItem = 0;
  std::uint64_t body = 0;
  if (std::uint64_t w = chartBody(c, chart, &body)) return w;
  if (position && kindOf(position) != OK_PARA) return c.fail(RES_NOT_PARA, 5);
  if (parent && kindOf(parent) != OK_PARA) return c.fail(RES_NOT_PARA, 7);
  // newItem may be null in a check-only call, since nothing is written through it after the
  // clearing above.
  if (!value || !attributes || !name || (!checkOnly && !newItem)) return c.fail(RES_INVALID_VALUE, 6);
  // Items of another chart are no place for this chart's new item.
  for (std::uint64_t p : {position, parent})
    if (p && bodyOfItem(c.t(), p) != body) return c.fail(RES_WRONG_CONTAINER, 15);
  if (!value->valid) return c.fail(RES_NO_VALUE, 8);
  char buffer[257];
  std::uint64_t r = 0;
  // The chart stands in as the object for the default value because the item does not exist yet;
  // jix_InterfaceItemValueSet passes the item itself.
  switch (valueText(c.t(), chart, *value, buffer, &r)) {
    case ItemValue::TooLong: return c.fail(RES_INVALID_VALUE, 6);
    case ItemValue::DefaultFailed: return c.callee(r, 9);
    case ItemValue::Ok: break;
  }
  std::int32_t changed = 0;
  // Runs before the records are built, so the insert record takes the buffer as the conversion
  // leaves it. A syntax error is reported under another code, RES_VALUE_DOES_NOT_FIT; the next two
  // keep their own.
  r = srv_TextToIecConvert(c.t(), dataType, length, buffer, &changed);
  if (errorId(r) == RES_VALUE_SYNTAX) return c.fail(RES_VALUE_DOES_NOT_FIT, 10);
  if (errorId(r) == RES_TEXT_TOO_LONG) return c.fail(RES_TEXT_TOO_LONG, 11);
  if (errorId(r) == RES_OUT_OF_RANGE) return c.fail(RES_OUT_OF_RANGE, 12);
  if (failed(r)) return c.callee(r, 13);

  std::uint8_t insert[SRV_JIX_PARA_INSERT_SIZE] = {};
  // The name takes 24 characters; a longer one is refused as the server's
  // name check refuses it, not cut.
  if (strnlen(name, 25) > 24) return c.fail(SRV_NAME_TOO_LONG, 14);
  // Only the characters of the name are copied; the bytes after a shorter name stay zero from the
  // initialisation of insert.
  std::memcpy(insert + ins::name.off, name, strnlen(name, 24));
  ins::itemClass.set(insert, itemClass);
  ins::dataType.set(insert, dataType);
  // Copies the full width of the field, not just the text. The buffer was zeroed in valueText, so
  // bytes that nothing has written since go in as zero and not as stack leftovers.
  std::memcpy(insert + ins::value.off, buffer, ins::value.width);
  ins::length.set(insert, length);
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  std::uint8_t ext[SRV_PARA_ATTR_EXT_SIZE] = {};
  talvex::jix::fillAttrRecord(*attributes, record, talvex::jix::AttrWriter::ItemInsert, 0);
  talvex::jix::fillExtRecord(*attributes, ext);

  // The new item hangs under the parent item if one is given, else directly under the chart body.
  // Check, time stamp and insert must all use this same object.
  const std::uint64_t under = parent ? parent : body;
  r = srv_JixParaInsertCheck(c.t(), under, position, insert, record, ext);
  // Refusals in this list reach the caller under their own code at location 14; any other failure
  // goes through callee with location 22.
  if (isAnyOf(errorId(r), {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 65648, RES_VALUE_DOES_NOT_FIT, SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, 65738, RES_STRING_LENGTH_REFUSED}))
    return c.fail(errorId(r), 14);
  if (failed(r)) return c.callee(r, 22);
  if (checkOnly) return c.end(RES_OK, 28);
  // The stamp goes to the container, as there is no item to stamp yet. It comes before the insert,
  // so a failed stamp leaves the chart's items as they were.
  if (r = srv_TimestampUpdate(c.t(), under, 0, 0); failed(r)) return c.callee(r, 23);
  std::uint64_t item = 0;
  r = srv_JixParaInsert(c.t(), under, position, insert, record, ext, &item);
  if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, 65648, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), 26);
  if (failed(r)) return c.callee(r, 27);
  *newItem = item;
  return c.end(RES_OK, 28);
}

// Deletes in the order check, time stamp, delete. The stamp has to come first because it is made
// on the item itself, which is gone afterwards.
TALVEX_API TvResult jix_InterfaceItemDelete(int32_t checkOnly, const InInterfaceItemDelete* request, TvObjectId item,
                                            TvTransaction t) {
  Call c(F_ITEM_DELETE, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 7);
  std::uint64_t r = srv_JixParaDeleteCheck(c.t(), item);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) {
    // Only a real delete with mode 2 goes on from here. With checkOnly set the refusal is reported
    // even for mode 2, so the check tells the caller that the item is connected.
    if (checkOnly || request->mode != 2) return c.fail(RES_VALUE_NOT_SETTABLE, 4);  // a connected item goes only when asked
  } else if (errorId(r) == 65740) {
    return c.fail(65740, 3);
  } else if (failed(r)) {
    return c.callee(r, 5);
  }
  if (checkOnly) return c.end(RES_OK, 9);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 6);
  if (r = srv_JixParaDelete(c.t(), item, 0); failed(r)) return c.callee(r, 8);
  return c.end(RES_OK, 9);
}

// Moves an item within its own chart. first and second may be 0; how they and placement combine is
// judged by the server's check, which gets them unchanged.
TALVEX_API TvResult jix_InterfaceItemMove(int32_t checkOnly, TvObjectId chart, TvObjectId item, int32_t placement,
                                          TvObjectId first, TvObjectId second, TvTransaction t) {
  Call c(F_ITEM_MOVE, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t body = 0;
  if (std::uint64_t w = chartBody(c, chart, &body)) return w;
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 5);
  if (first && kindOf(first) != OK_PARA) return c.fail(RES_NOT_PARA, 6);
  if (second && kindOf(second) != OK_PARA) return c.fail(RES_NOT_PARA, 8);
  // The item and its references belong to this chart.
  for (std::uint64_t p : {item, first, second})
    if (p && bodyOfItem(c.t(), p) != body) return c.fail(RES_WRONG_CONTAINER, 7);
  std::uint64_t r = srv_JixParaMoveCheck(c.t(), item, placement, first, second);
  // RES_VALUE_NOT_SETTABLE is passed on under its own code only here; coming from the move itself
  // it would go through callee at location 14.
  if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, 65738, 65739})) return c.fail(errorId(r), 10);
  if (failed(r)) return c.callee(r, 11);
  if (checkOnly) return c.end(RES_OK, 15);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 12);
  r = srv_JixParaMove(c.t(), item, placement, first, second);
  if (isAnyOf(errorId(r), {65738, 65739})) return c.fail(errorId(r), 13);
  if (failed(r)) return c.callee(r, 14);
  return c.end(RES_OK, 15);
}

// Reads the raw attributes into a zeroed buffer and lets fillItemRecord translate them. When the
// value can't be converted the call fails, but the caller's record has already been partly
// overwritten.
TALVEX_API TvResult jix_InterfaceItemAttributesGet(TvObjectId item, OutPara* record, TvTransaction t) {
  Call c(F_ITEM_ATTRIBUTES_GET, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!record) return c.fail(RES_INVALID_VALUE, 6);
  std::vector<std::uint8_t> attributes(SRV_PARA_ATTRIBUTES_SIZE, 0);
  if (std::uint64_t r = srv_JixParaAttributesGet(c.t(), item, attributes.data()); failed(r)) return c.callee(r, 3);
  if (!talvex::jix::fillItemRecord(attributes.data(), record, talvex::jix::ItemRecord::AttributesGet))
    return c.fail(RES_VALUE_NOT_CONVERTIBLE, 4);
  return c.end(RES_OK, 5);
}

// Builds the attribute and extension records once and hands the same two to the check and to the
// set, so what was checked is what gets written.
TALVEX_API TvResult jix_InterfaceItemAttributesSet(int32_t checkOnly, TvObjectId item, InParaAttrAll* attributes,
                                                   TvTransaction t) {
  Call c(F_ITEM_ATTRIBUTES_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!attributes) return c.fail(RES_INVALID_VALUE, 16);
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  std::uint8_t ext[SRV_PARA_ATTR_EXT_SIZE] = {};
  talvex::jix::fillAttrRecord(*attributes, record, talvex::jix::AttrWriter::ItemAttributesSet, 0);
  talvex::jix::fillExtRecord(*attributes, ext);
  std::uint64_t r = srv_JixParaAttributesCheck(c.t(), item, record, ext);
  struct Route {
    std::uint32_t code;
    std::uint16_t location;
  };
  // Each listed code keeps its value and gets its own location: 65648 ends the call at 7, for
  // example. Codes outside the table fall through to callee at 15.
  for (Route k : {Route{33, 4}, Route{RES_VALUE_NOT_SETTABLE, 5}, Route{RES_VALUE_DOES_NOT_FIT, 6}, Route{65648, 7}, Route{RES_TEXT_TOO_LONG, 8}, Route{RES_OUT_OF_RANGE, 9},
                  Route{65726, 10}, Route{0x50064, 11}, Route{65753, 12}, Route{65752, 13}, Route{65735, 14}})
    if (errorId(r) == k.code) return c.fail(k.code, k.location);
  if (failed(r)) return c.callee(r, 15);
  // Success of the check is recorded with location 3 on both paths. A check-only call finishes on
  // that; the full call goes on and ends with location 30.
  c.record(RES_OK, 3);
  if (checkOnly) return c.finish();
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 20);
  r = srv_JixParaAttributesSet(c.t(), item, record, ext);
  // This table is shorter than the one for the check. A code listed only there, such as 65648,
  // would now go through callee at location 36.
  for (Route k : {Route{RES_VALUE_DOES_NOT_FIT, 31}, Route{RES_TEXT_TOO_LONG, 32}, Route{RES_OUT_OF_RANGE, 33}, Route{RES_VALUE_NOT_SETTABLE, 34}, Route{65753, 35}})
    if (errorId(r) == k.code) return c.fail(k.code, k.location);
  if (failed(r)) return c.callee(r, 36);
  return c.end(RES_OK, 30);
}

// Checks the name, then whether the structure around the item allows a change, and only then
// stamps and renames. Both checks run before the check-only exit, so a check-only call reports the
// same refusals.
TALVEX_API TvResult jix_InterfaceItemRename(int32_t checkOnly, TvObjectId item, const char* name, TvTransaction t) {
  Call c(F_ITEM_RENAME, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 13);
  // The name takes 24 characters; a longer one is refused, not cut.
  if (strnlen(name, 25) > 24) return c.fail(SRV_NAME_TOO_LONG, 6);
  // 24 characters at most plus a zero: the initialisation ends the text, as the copy brings no
  // terminator.
  char fixed[25] = {};
  std::memcpy(fixed, name, strnlen(name, 24));
  // Works on the full 25 bytes of the local copy, never on the caller's text. The name check and
  // the rename both take this expanded form.
  srv_Expand(fixed, 0, sizeof fixed);
  std::uint64_t r = srv_JixParaNameCheck(c.t(), item, fixed, 0);
  struct Route {
    std::uint32_t code;
    std::uint16_t location;
  };
  for (Route k : {Route{RES_EXISTS, 3}, Route{SRV_NAME_REFUSED, 4}, Route{SRV_NAME_REFUSED_B, 5}, Route{SRV_NAME_TOO_LONG, 6}})
    if (errorId(r) == k.code) return c.fail(k.code, k.location);
  if (failed(r)) return c.callee(r, 7);
  // A structure element keeps its name while its topmost item is connected.
  std::uint64_t top = 0, up = item;
  // Climbs until the parent is no longer an item, keeping the last item seen. For an element in
  // S2, which lies in S1 under the body, top becomes S2, then S1, and stays there. An item
  // directly under the body leaves top at 0.
  while (true) {
    std::uint64_t parent = 0;
    // A failed lookup ends the call here with the server's error, unlike in bodyOfItem, where it
    // turns into 0.
    if (r = tms_PcLinkParentGet(c.t(), LK_CONTENT, up, &parent); failed(r)) return c.callee(r, 10);
    if (kindOf(parent) != OK_PARA) break;
    top = up = parent;
  }
  // An item that is no structure element has no item above it, so the connection test is skipped
  // for it.
  if (top) {
    r = srv_ConnectExist(c.t(), top, 0);
    if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_VALUE_NOT_SETTABLE, 11);
    if (failed(r)) return c.callee(r, 12);
  }
  if (checkOnly) return c.end(RES_OK, 10);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 8);
  if (r = srv_JixParaRename(c.t(), item, fixed); failed(r)) return c.callee(r, 9);
  return c.end(RES_OK, 10);
}

// The data type and length go to the server as given; its check decides whether they fit the item.
// The same pair is used again for the change.
TALVEX_API TvResult jix_InterfaceItemDataTypeSet(int32_t checkOnly, TvObjectId item, int32_t dataType,
                                                 uint16_t length, TvTransaction t) {
  Call c(F_ITEM_DATA_TYPE_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::uint64_t r = srv_JixParaDataTypeCheck(c.t(), item, dataType, length);
  struct Route {
    std::uint32_t code;
    std::uint16_t location;
  };
  for (Route k : {Route{RES_VALUE_NOT_SETTABLE, 3}, Route{RES_STRING_LENGTH_REFUSED, 4}, Route{RES_VALUE_DOES_NOT_FIT, 5}, Route{RES_CHART_LEVEL_REFUSED, 6}})
    if (errorId(r) == k.code) return c.fail(k.code, k.location);
  if (failed(r)) return c.callee(r, 7);
  if (checkOnly) return c.end(RES_OK, 21);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 11);
  r = srv_JixParaDataTypeSet(c.t(), item, dataType, length);
  // Two refusals can still come from the set itself and get locations 12 and 13, so they can be
  // told apart from the same codes raised by the check at 4 and 5.
  if (errorId(r) == RES_STRING_LENGTH_REFUSED) return c.fail(RES_STRING_LENGTH_REFUSED, 12);
  if (errorId(r) == RES_VALUE_DOES_NOT_FIT) return c.fail(RES_VALUE_DOES_NOT_FIT, 13);
  if (failed(r)) return c.callee(r, 4);
  return c.end(RES_OK, 21);
}

// The item's stored parameter type governs here: it is read first, the caller's data type must
// equal it, and its length is used to convert the text. Only the converted text goes to the check
// and the set.
TALVEX_API TvResult jix_InterfaceItemValueSet(int32_t checkOnly, TvObjectId item, InValue* value, TvTransaction t) {
  namespace pt = talvex::rec::para_type;
  Call c(F_ITEM_VALUE_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(item) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!value) return c.fail(RES_INVALID_VALUE, 23);
  const void* para = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), item, &para); failed(r)) return c.callee(r, 3);
  std::uint32_t size = 0;
  // The object must be at least as large as the record layout before a field is read from it; a
  // shorter one would be read past its end.
  if (failed(tms_ObjectSizeGet(item, &size)) || size < talvex::rec::para::kSize) return c.fail(RES_DB_INCONSISTENT, 3);
  // The parameter type is read only when it is one.
  const std::uint64_t typeId = talvex::rec::para::paraTypeId.get(para);
  const void* type = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), typeId, &type); failed(r)) return c.callee(r, 4);
  // Kind and size of the type object are proved before its fields are read below. The variable
  // size is reused and now holds the size of the type, not of the item.
  if (kindOf(typeId) != OK_PARA_TYPE || failed(tms_ObjectSizeGet(typeId, &size)) || size < pt::kSize)
    return c.fail(RES_DB_INCONSISTENT, 4);
  const std::uint16_t typeCode = pt::dataType.get(type);
  const std::uint16_t typeLength = static_cast<std::uint16_t>(pt::length.get(type));
  // typeCode has 16 bits, so a match also means that the cast to 16 bits in valueText loses
  // nothing.
  if (value->dataType != typeCode) return c.fail(RES_INVALID_VALUE, 5);
  if (!value->valid) return c.fail(RES_NO_VALUE, 6);
  char buffer[257];
  std::uint64_t r = 0;
  switch (valueText(c.t(), item, *value, buffer, &r)) {
    case ItemValue::TooLong: return c.fail(RES_INVALID_VALUE, 23);
    case ItemValue::DefaultFailed: return c.callee(r, 7);
    case ItemValue::Ok: break;
  }
  std::int32_t changed = 0;
  // Takes the length from the stored type, as the caller gives none. The buffer is passed on to
  // the check and the set as it stands after this step.
  r = srv_TextToIecConvert(c.t(), value->dataType, typeLength, buffer, &changed);
  if (errorId(r) == RES_VALUE_SYNTAX) return c.fail(RES_VALUE_DOES_NOT_FIT, 8);
  if (errorId(r) == RES_TEXT_TOO_LONG) return c.fail(RES_TEXT_TOO_LONG, 9);
  if (errorId(r) == RES_OUT_OF_RANGE) return c.fail(RES_OUT_OF_RANGE, 10);
  if (failed(r)) return c.callee(r, 11);
  r = srv_JixParaValueCheck(c.t(), item, buffer);
  struct Route {
    std::uint32_t code;
    std::uint16_t location;
  };
  for (Route k : {Route{RES_VALUE_NOT_SETTABLE, 12}, Route{RES_VALUE_DOES_NOT_FIT, 13}, Route{RES_TEXT_TOO_LONG, 14}, Route{RES_OUT_OF_RANGE, 15}, Route{RES_VALUE_NOT_WRITABLE, 16}})
    if (errorId(r) == k.code) return c.fail(k.code, k.location);
  if (failed(r)) return c.callee(r, 17);
  if (checkOnly) return c.end(RES_OK, 22);
  // Passes 1 as the third argument, where the other editing functions here pass 0.
  if (r = srv_TimestampUpdate(c.t(), item, 1, 0); failed(r)) return c.callee(r, 18);
  r = srv_JixParaValueSet(c.t(), item, buffer);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_VALUE_NOT_SETTABLE, 19);
  if (errorId(r) == RES_VALUE_NOT_WRITABLE) return c.fail(RES_VALUE_NOT_WRITABLE, 20);
  if (failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 22);
}

// Lists the items under a parent item or, with parent 0, directly under the chart body. It changes
// nothing in the chart and opens its Call via the store, not the server as the functions above do.
TALVEX_API TvResult jix_InterfaceItemGet(int32_t mode, TvObjectId chart, TvObjectId parent, int32_t selection,
                                         TvObjectId* item, TvTransaction t) {
  Call c(F_ITEM_GET, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t body = 0;
  if (std::uint64_t w = chartBody(c, chart, &body)) return w;
  if (parent && kindOf(parent) != OK_PARA) return c.fail(RES_NOT_PARA, 6);
  if (!item) return c.fail(RES_INVALID_VALUE, 11);
  if (parent && bodyOfItem(c.t(), parent) != body) return c.fail(RES_WRONG_CONTAINER, 12);
  // The server gets the caller's item pointer directly, so whatever *item holds on entry is there
  // for it to see.
  std::uint64_t r = srv_JixParasGet(c.t(), mode, parent ? parent : body, item, selection);
  if (!failed(r)) return c.end(RES_OK, 7);
  // The last item and no item are ends of the listing, not failures: both close the call with end
  // and their own code, so a caller looping over items must test for them. Only RES_NO_PARA sets
  // *item to 0.
  if (errorId(r) == RES_LAST_PARA) return c.end(RES_LAST_PARA, 8);
  if (errorId(r) == RES_NO_PARA) {
    *item = 0;
    return c.end(RES_NO_PARA, 9);
  }
  return c.callee(r, 10);
}

}  // extern "C"

}  // namespace talvex::jix::pins_interface
