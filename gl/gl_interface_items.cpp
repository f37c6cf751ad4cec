// Interface items of Jix and SFC charts and of block types: inserting,
// deleting, moving, renaming, retyping and giving values, and iterating them.
// Each writer runs twice for a client: with the check-only flag 1 the
// server's check runs (and the user confirms a change that jeopardises a
// block type's delta load); with 0 the change is made and, for a block type,
// pushed to every block of the type.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <harlune.h>
#include <morrin.h>
#include <morrin/params/para_info.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/para.h>
#include <records/para_type.h>

#include "dl_string.h"
#include "gl_error.h"
#include "gl_interface_item_records.h"
#include "stale_id.h"

namespace talvex::gl::interface_items {
namespace {

// Changes and iterates interface items in one pattern for three families of owners. A writer finds
// the family, lets the server check the change and returns there if checkOnly is set; otherwise it
// calls c.guard(), updates the timestamp and makes the change. For a parameter type, insert,
// delete, move, rename and data type then describe the change in a zeroed record and hand it to
// blocksUpdate. The helpers return 0 to go on or the word of the ended call, which the export must
// return at once.
constexpr std::int32_t kInsert = 0x31F4A, kDelete = 0x31F4B, kMove = 0x31F4C, kRename = 0x31F68,
                       kDataType = 0x31F69, kValueSet = 0x31F6A, kGet = 0x31F72;

constexpr std::uint32_t kSfcRefused = 0x100D3;  // no structural change of SFC charts, blocks, elements
constexpr std::size_t kNameMax = 24;
constexpr std::size_t kValueMax = 256;

// Selects which group of server functions an export calls. Sfc is set only by the value setter and
// the iterator, because the structural writers refuse such items before they get that far.
enum class Family { Jix, Type, Sfc };

// Any nonzero flag opens the transaction for reading, whereas the user is asked only when the flag
// is exactly 1. A flag of 2 therefore checks without a question.
std::int32_t modeOf(std::int32_t checkOnly) { return checkOnly ? TM_READ : TM_WRITE; }

// The one change record of a block-type change, released with every record
// it links to on every way out.
struct ChangeList {
  // The link is read before its record is freed. Every record in the chain must come from calloc
  // or malloc, as it is released with free.
  void operator()(void* head) const {
    while (head) {
      void* next = nullptr;
      std::memcpy(&next, static_cast<unsigned char*>(head) + rec::block_type_change::nextOff, sizeof next);
      std::free(head);
      head = next;
    }
  }
};
using Change = std::unique_ptr<void, ChangeList>;
// Zeroed memory means that a change only has to set the fields that apply to it. The result is
// empty when memory runs out, and it must be tested before the first put.
Change newChange() { return Change(std::calloc(1, SRV_BLOCK_TYPE_CHANGE_SIZE)); }

template <typename Field, typename Value>
void put(const Change& c, Field f, Value v) {
  f.set(c.get(), v);
}

// The user's confirmation of a change of a block type's interface whose delta
// load is at stake (check run with the flag exactly 1). 0: go on.
std::uint64_t confirm(Call& c, std::uint64_t blockType, std::uint16_t queryAt, std::uint16_t declinedAt) {
  // The box opens only if the server reports exactly 1, and an answer of 0 from it cancels the
  // call. The callers come here only in the check pass, so the pass that makes the change does not
  // ask again.
  std::int32_t jeopardized = 0;
  if (std::uint64_t r = srv_DiffLoadOfBlockTypeJeopardized(c.t(), blockType, &jeopardized); failed(r))
    return c.callee(r, queryAt);
  if (jeopardized == 1 && SfcTypeChangeBox() == 0) return c.fail(RES_CANCELLED, declinedAt);
  return 0;
}

// The block type that owns a parameter type (through STRUCT types).
std::uint64_t rootTypeOf(Call& c, std::uint64_t paraType, std::uint16_t at, std::uint64_t* blockType) {
  // The server also returns the root parameter type, which is not needed here; only the block type
  // goes back to the caller.
  std::uint64_t root = 0;
  if (std::uint64_t r = srv_RootParaTypeIdOfStructElemGet(c.t(), paraType, &root, blockType); failed(r))
    return c.callee(r, at);
  return 0;
}

// A caller's text of at most max characters in a zeroed buffer; false when it
// is longer.
template <std::size_t N>
bool boundedCopy(const char* text, std::size_t max, char (&buffer)[N]) {
  static_assert(N > 0);
  std::memset(buffer, 0, N);
  // Looking one character past max tells a text that just fits from one that is too long: with max
  // 24, 24 characters give n = 24 and pass, 25 give n = 25 and are refused. The second test keeps
  // a byte for the terminator, which the zeroing has already set.
  std::size_t n = strnlen(text, max + 1);
  if (n > max || n >= N) return false;
  std::memcpy(buffer, text, n);
  return true;
}

// The parent of a parameter over LK_CONTENT, with its kind.
std::uint64_t paraParent(Call& c, std::uint64_t para, std::uint16_t at, std::uint64_t* parent,
                         std::uint16_t* kind) {
  // On failure *kind stays unset, so callers must return before they use it.
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, parent); failed(r)) return c.callee(r, at);
  *kind = kindOf(*parent);
  return 0;
}

// Sorts a server's answer: 0 goes on, a passed code is recorded as it is,
// anything else is the callee's failure.
std::uint64_t sortAnswer(Call& c, std::uint64_t r, std::initializer_list<std::uint32_t> passed,
                         std::uint16_t passedAt, std::uint16_t failedAt) {
  // Callers give two point numbers, so a refusal by the server's rules and a failure of the call
  // itself end under different ones.
  if (!failed(r)) return 0;
  if (isAnyOf(errorId(r), passed)) return c.fail(errorId(r), passedAt);
  return c.callee(r, failedAt);
}

// The owner of an insert or move: a Jix chart's body or a block type.
std::uint64_t ownerFamily(Call& c, std::uint64_t owner, std::uint16_t bodyAt, std::uint16_t sfcAt,
                          std::uint16_t kindAt, Family* family, std::uint64_t* body) {
  // A block type serves as its own body, while a chart leads to its body through
  // srv_ReplicationIdGet. An SFC body gets its own refusal code, apart from the wrong-kind code
  // for other owners.
  std::uint16_t k = kindOf(owner);
  if (k == OK_BLOCK_TYPE) {
    *family = Family::Type;
    *body = owner;
    return 0;
  }
  if (k != OK_CHART) return c.fail(RES_WRONG_KIND, kindAt);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, body); failed(r)) return c.callee(r, bodyAt);
  std::uint16_t bk = kindOf(*body);
  if (bk == OK_SFC_BODY) return c.fail(kSfcRefused, sfcAt);
  if (bk != OK_JIX_BODY) return c.fail(RES_WRONG_KIND, kindAt);
  *family = Family::Jix;
  return 0;
}

// An id of 0 passes because position and parent are optional; each caller decides what stands in
// for it.
bool positionKind(std::uint64_t id) {
  if (!id) return true;
  std::uint16_t k = kindOf(id);
  return k == OK_PARA_TYPE || k == OK_PARA;
}

// Item of rename and data type: a parameter type, or a Jix chart's parameter.
std::uint64_t structuralItem(Call& c, std::uint64_t item, std::uint16_t kindAt, Family* family) {
  // A parameter is accepted only directly under a Jix body. A structure element has a parameter as
  // its parent and so gets the same refusal as an SFC item.
  std::uint16_t k = kindOf(item);
  if (k == OK_PARA_TYPE) {
    *family = Family::Type;
    return 0;
  }
  if (k != OK_PARA) return c.fail(RES_WRONG_KIND, kindAt);
  std::uint64_t parent = 0;
  std::uint16_t pk = 0;
  if (std::uint64_t w = paraParent(c, item, 3, &parent, &pk)) return w;
  if (pk != OK_JIX_BODY) return c.fail(kSfcRefused, 5);
  *family = Family::Jix;
  return 0;
}

// The change record stays with the caller, which frees it when its scope ends. Delete passes 1 for
// both names and going, rename passes 1 for names alone, and the other writers pass 0 for both.
std::uint64_t blocksUpdate(Call& c, const Change& change, std::uint64_t paraType, std::int32_t names,
                           std::int32_t going, std::uint16_t at) {
  if (std::uint64_t r = srv_BlockTypeBlocksUpdateV6_0(c.t(), paraType, change.get(), names, going, 0); failed(r))
    return c.callee(r, at);
  return 0;
}

// After a parameter type is gone: every block of its block type that the
// server's filter lets through gets its simulation mapping and control
// objects renewed.
std::uint64_t renewBlocks(Call& c, std::uint64_t blockType) {
  // The name of the block type is the key by which the loop below walks its blocks, so it is read
  // first.
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), blockType, &record); failed(r)) return c.callee(r, 61);
  char typeName[25] = {};
  dl_StringCopyN(typeName, static_cast<const char*>(record) + rec::block_type::name.off, 24);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1];
  std::vector<std::uint8_t> work(SRV_CTRL_UPDATE_RECORD_SIZE), buffer(SRV_CTRL_UPDATE_BUFFER_SIZE);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, blockType, KK_BLOCK_OF_TYPE, typeName,
                                            srv_FilterVirtualObjects, cursor, keyOut, &block);
    // Codes 21 and 29 end the walk without a block. Code 22 still delivers one, which is why the
    // loop handles it first and leaves at the bottom: answers of 0, 0 and 22 renew three blocks
    // without a fourth query.
    std::uint32_t e = errorId(r);
    if (e == 21 || e == 29) return 0;
    if (e != 0 && e != 22) return c.callee(r, 64);
    std::uint8_t sim[SRV_SIM_MAPPING_SIZE] = {};
    // Only the first 32-bit word of the mapping record is set to 1; the rest stays 0.
    const std::int32_t one = 1;
    std::memcpy(sim, &one, sizeof one);
    if (std::uint64_t s = srv_SimMapping(c.t(), block, 3, sim, nullptr); failed(s)) return c.callee(s, 62);
    // The two work buffers are allocated once for the whole walk and cleared for each block, so
    // that nothing left from one block reaches the next.
    std::fill(work.begin(), work.end(), 0);
    std::fill(buffer.begin(), buffer.end(), 0);
    if (std::uint64_t s = srv_ControlObjectsUpdate(c.t(), block, work.data(), buffer.data(), 0, 1); failed(s))
      return c.callee(s, 63);
    if (e == 22) return 0;
  }
}

}  // namespace

namespace chg = talvex::rec::block_type_change;

extern "C" {

TALVEX_API TvResult gl_InterfaceItemInsert(int32_t checkOnly, TvObjectId owner, int32_t itemCode, const char* name,
                                           int32_t dataType, uint16_t length, const GlValue* value,
                                           const GlInterfaceItemAttr* attributes, TvObjectId position,
                                           TvObjectId parent, TvObjectId* newItem, TvTransaction t) {
  Call c(kInsert, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  // Position and parent may be 0 and are not tested here; their kinds are checked further down.
  if (!name || !value || !attributes || !newItem) return c.fail(RES_INVALID_VALUE, 9);
  *newItem = 0;
  Family family = Family::Jix;
  std::uint64_t body = 0;
  if (std::uint64_t w = ownerFamily(c, owner, 2, 3, 4, &family, &body)) return w;
  if (!positionKind(position)) return c.fail(RES_WRONG_POSITION_KIND, 5);
  // More kinds are allowed than for a position, since an item can also be inserted directly under
  // a chart, a block type or a STRUCT type.
  if (parent && !isAnyOf(kindOf(parent), {OK_PARA_TYPE, OK_PARA, OK_CHART, OK_BLOCK_TYPE, OK_STRUCT_TYPE}))
    return c.fail(RES_WRONG_CONTAINER, 7);
  // Holds the 24 characters allowed, the padding to 25 done further down and a terminator.
  char fixedName[26];
  if (!boundedCopy(name, kNameMax, fixedName)) return c.fail(RES_INVALID_VALUE, 10);
  if (!value->valid) return c.fail(RES_VALUE_INVALID, 11);
  char text[kValueMax + 1];
  if (!boundedCopy(value->value, kValueMax, text)) return c.fail(RES_INVALID_VALUE, 12);
  // An empty value stands for the default of the data type. It must be filled in before the
  // conversion, which then treats it like a given text.
  if (!text[0])
    if (std::uint64_t r =
            srv_DatatypeDefaultValueGet(c.t(), owner, static_cast<std::uint16_t>(dataType), kValueMax, text);
        failed(r))
      return c.callee(r, 15);
  std::int32_t conversion = 0;
  if (std::uint64_t w = sortAnswer(c, srv_TextToIecConvert(c.t(), dataType, length, text, &conversion),
                                   {RES_OUT_OF_RANGE, RES_VALUE_DOES_NOT_FIT, RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG}, 21, 23))
    return w;

  std::uint8_t set[SRV_PARA_ATTR_SET_SIZE], ext[SRV_PARA_ATTR_EXT_SIZE];
  // Insert has a single version and reads only the base length of the attribute record.
  items::fillAttrRecords(attributes, items::kAttrBase, set, ext);
  if (std::uint64_t r = srv_Expand(fixedName, 0, 25); failed(r)) return c.callee(r, 10);
  // The layout used is the name at 0..24, the item code at 28, the data type at 32, the value at
  // 36..291 and the length at 294. A block type adds six bytes at 296..301 and the comment at
  // 308..388.
  std::uint8_t insert[SRV_PARA_TYPE_INSERT_SIZE] = {};  // large enough for both insert records
  std::memcpy(insert, fixedName, 25);
  rec::I32{28}.set(insert, itemCode);
  rec::I32{32}.set(insert, dataType);
  // Copies 256 of the 257 bytes; the terminator of a full-length value is byte 292, which is still
  // 0.
  std::memcpy(insert + 36, text, kValueMax);
  rec::U16{294}.set(insert, length);
  if (family == Family::Type) {
    // Six attribute bytes and the comment travel in the insert record; the
    // extension record stays zero.
    const auto* a = reinterpret_cast<const std::uint8_t*>(attributes);
    // The order of this list is the order of the target bytes: attribute byte 508 goes to 296, 516
    // to 297, and so on to byte 4, which goes to 301.
    const std::size_t from[] = {508, 516, 524, 12, 20, 4};
    for (std::size_t i = 0; i < 6; ++i) insert[296 + i] = a[from[i]];
    // Taken from the set record and not from the caller, because fillAttrRecords has already
    // padded the comment there.
    if (attributes->setComment) std::memcpy(insert + 308, set + 164, 81);
    std::memset(ext, 0, sizeof ext);
  }
  // For a block type the body is the block type itself, which the kind test before the
  // confirmation relies on.
  if (!parent) parent = body;

  std::uint64_t r = family == Family::Jix ? srv_JixParaInsertCheck(c.t(), parent, position, insert, set, ext)
                                          : srv_ParaTypeInsertCheck(c.t(), parent, position, insert, ext);
  if (std::uint64_t w = sortAnswer(c, r,
                                   {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 0x10070, RES_VALUE_DOES_NOT_FIT, SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, 0x100CA,
                                    RES_STRING_LENGTH_REFUSED},
                                   31, 32))
    return w;
  if (family == Family::Type && checkOnly == 1) {
    std::uint64_t blockType = 0;
    std::uint16_t pk = kindOf(parent);
    // A parameter type as parent means the new item goes into a structure, so the owning block
    // type has to be looked up first.
    if (pk == OK_PARA_TYPE) {
      if (std::uint64_t w = rootTypeOf(c, parent, 35, &blockType)) return w;
    } else if (pk == OK_BLOCK_TYPE) {
      blockType = parent;
    } else {
      return c.fail(RES_WRONG_CONTAINER, 36);
    }
    if (std::uint64_t w = confirm(c, blockType, 37, 38)) return w;
  }
  // Nothing above this line changes the project. The check pass ends here, and new checks belong
  // above it.
  if (checkOnly) return c.end(RES_OK, 61);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 41);
  // The timestamp goes through the parent, as the new item has no id yet.
  if (r = srv_TimestampUpdate(c.t(), parent, 0, 0); failed(r)) return c.callee(r, 41);
  std::uint64_t id = 0;
  // A separate copy, because srv_ParaTypeInsert takes the position by address; the change record
  // below uses the value as it stands after that call.
  std::uint64_t at = position;
  r = family == Family::Jix ? srv_JixParaInsert(c.t(), parent, position, insert, set, ext, &id)
                            : srv_ParaTypeInsert(c.t(), parent, &at, insert, ext, &id, 1);
  if (std::uint64_t w = sortAnswer(c, r, {RES_TOO_MANY_PARA_TYPES, RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, 0x10070, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG}, 46, 47))
    return w;
  *newItem = id;
  if (family == Family::Type) {
    Change change = newChange();
    if (!change) return c.fail(RES_NO_MEMORY, 52);
    put(change, chg::paraType, *newItem);
    put(change, chg::position, at);
    put(change, chg::parent, parent);
    put(change, chg::inserted, 1);
    // If the push to the blocks fails, the id is taken back so that the caller does not keep one
    // from a failed call.
    if (std::uint64_t w = blocksUpdate(c, change, *newItem, 0, 0, 53)) {
      *newItem = 0;
      return w;
    }
  }
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_InterfaceItemDelete(int32_t checkOnly, const GlDeleteOptions* options, TvObjectId item,
                                           TvTransaction t) {
  Call c(kDelete, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  Family family = Family::Type;
  std::uint16_t k = kindOf(item);
  if (k == OK_PARA) {
    std::uint64_t parent = 0;
    std::uint16_t pk = 0;
    if (std::uint64_t w = paraParent(c, item, 2, &parent, &pk)) return w;
    // Only a Jix chart's own items go; a structure element is its
    // structure's part and is refused like the parameters of blocks and SFC
    // charts.
    if (pk != OK_JIX_BODY) return c.fail(kSfcRefused, 3);
    family = Family::Jix;
  } else if (k != OK_PARA_TYPE) {
    return c.fail(RES_NOT_PARA, 4);
  }

  std::uint64_t blockType = 0;
  if (family == Family::Jix) {
    std::uint64_t r = srv_JixParaDeleteCheck(c.t(), item);
    // The one refusal that the options can lift. The check pass still reports it; the changing
    // pass goes on only with keep equal to 2 and needs options for that. For any other answer, and
    // for parameter types, options are not read and may be null.
    if (errorId(r) == RES_VALUE_NOT_SETTABLE) {
      if (checkOnly) return c.fail(RES_VALUE_NOT_SETTABLE, 11);
      if (!options) return c.fail(RES_INVALID_VALUE, 9);
      if (options->keep != 2) return c.fail(RES_VALUE_NOT_SETTABLE, 11);
    } else if (std::uint64_t w = sortAnswer(c, r, {0x1000C, 0x100CC}, 12, 13)) {
      return w;
    }
  } else {
    std::int32_t erasable = 0;
    if (std::uint64_t r = srv_SelectVarTypesWithPtErasable(c.t(), item, &erasable); failed(r)) return c.callee(r, 16);
    if (!erasable) return c.fail(0x1000C, 17);
    // Looked up in both passes, not just for the confirmation: renewBlocks needs the block type
    // after the item, from which it is found, has been removed.
    if (std::uint64_t w = rootTypeOf(c, item, 20, &blockType)) return w;
    if (checkOnly == 1)
      if (std::uint64_t w = confirm(c, blockType, 22, 23)) return w;
  }
  if (checkOnly) return c.end(RES_OK, 71);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 25);
  // Has to come before the removal, since it works on the item's id.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 25);
  if (family == Family::Jix) {
    if (std::uint64_t w = sortAnswer(c, srv_JixParaDelete(c.t(), item, 0), {0x1000C, 0x100CC}, 31, 32)) return w;
    return c.end(RES_OK, 71);
  }
  {
    // The blocks are updated while the parameter type still exists. Only then is the type removed,
    // and the simulation mapping and control objects are renewed last. The change record is freed
    // at the end of this scope, before the removal.
    Change change = newChange();
    if (!change) return c.fail(RES_NO_MEMORY, 44);
    put(change, chg::paraType, item);
    put(change, chg::deleted, 1);
    if (std::uint64_t w = blocksUpdate(c, change, item, 1, 1, 45)) return w;
  }
  if (std::uint64_t w = sortAnswer(c, srv_ParaTypeRemove(c.t(), item, 0, 1), {0x1000C, 0x100CC}, 51, 52)) return w;
  if (std::uint64_t w = renewBlocks(c, blockType)) return w;
  return c.end(RES_OK, 71);
}

TALVEX_API TvResult gl_InterfaceItemMove(int32_t checkOnly, TvObjectId owner, TvObjectId item, int32_t placement,
                                         TvObjectId position, TvObjectId parent, TvTransaction t) {
  Call c(kMove, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  Family family = Family::Jix;
  std::uint64_t body = 0;
  if (std::uint64_t w = ownerFamily(c, owner, 3, 4, 5, &family, &body)) return w;
  if (!positionKind(position)) return c.fail(RES_WRONG_POSITION_KIND, 6);
  // Narrower than for insert: a chart or block type is not accepted as parent here, and 0 is
  // passed instead.
  if (!positionKind(parent)) return c.fail(RES_WRONG_CONTAINER, 8);
  // Without a parent, the item goes beside the position, under that item's own parent; parameters
  // and parameter types hang on different links. With no position either, the owner is used, which
  // for a chart is the chart and not its body.
  if (!parent) {
    if (position) {
      const std::uint16_t link = family == Family::Jix ? LK_CONTENT : LK_TYPE_MEMBER;
      if (std::uint64_t r = tms_PcLinkParentGet(c.t(), link, position, &parent); failed(r)) return c.callee(r, 7);
    } else {
      parent = owner;
    }
  }
  if (family == Family::Jix) {
    if (std::uint64_t w = sortAnswer(c, srv_JixParaMoveCheck(c.t(), item, placement, position, parent),
                                     {RES_VALUE_NOT_SETTABLE, 0x10070, 0x100CA, 0x100CB}, 10, 11))
      return w;
  } else {
    std::int32_t erasable = 0;
    if (std::uint64_t r = srv_SelectVarTypesWithPtErasable(c.t(), item, &erasable); failed(r)) return c.callee(r, 16);
    if (!erasable) return c.fail(0x100CB, 17);
    // The owner can be passed directly, because ownerFamily gives the Type family only to a block
    // type.
    if (checkOnly == 1)
      if (std::uint64_t w = confirm(c, owner, 24, 25)) return w;
  }
  if (checkOnly) return c.end(RES_OK, 61);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 31);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 31);
  // For a parameter type the server gets the addresses of at and index, and the change record
  // takes both values after the move. The Jix call uses the caller's position unchanged.
  std::uint64_t at = position;
  std::int32_t index = 0;
  std::uint64_t r = family == Family::Jix ? srv_JixParaMove(c.t(), item, placement, position, parent)
                                          : srv_ParaTypeMove(c.t(), item, placement, &at, parent, &index, 1);
  if (std::uint64_t w = sortAnswer(c, r, {0x10070, 0x100CA, 0x100CB}, 33, 34)) return w;
  if (family == Family::Type) {
    Change change = newChange();
    if (!change) return c.fail(RES_NO_MEMORY, 52);
    put(change, chg::paraType, item);
    put(change, chg::position, at);
    put(change, chg::parent, parent);
    put(change, chg::index, index);
    put(change, chg::moved, 1);
    if (std::uint64_t w = blocksUpdate(c, change, item, 0, 0, 53)) return w;
  }
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_InterfaceItemRename(int32_t checkOnly, TvObjectId item, const char* name, TvTransaction t) {
  Call c(kRename, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 9);
  Family family = Family::Jix;
  if (std::uint64_t w = structuralItem(c, item, 15, &family)) return w;
  char fixed[26];
  if (!boundedCopy(name, kNameMax, fixed)) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t r = 0;
  if (family == Family::Jix) {
    // The padding differs by family: 25 characters for a Jix parameter, 24 for a parameter type.
    // The padded buffer is used for both the check and the renaming.
    if (r = srv_Expand(fixed, 0, 25); failed(r)) return c.callee(r, 10);
    r = srv_JixParaNameCheck(c.t(), item, fixed, 0);
  } else {
    std::int32_t erasable = 0;
    if (r = srv_SelectVarTypesWithPtErasable(c.t(), item, &erasable); failed(r)) return c.callee(r, 16);
    if (!erasable) return c.fail(0x100C5, 17);
    std::uint64_t type = 0;
    // The name check needs the type that holds the item, as it is made against that type.
    if (r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, item, &type); failed(r)) return c.callee(r, 21);
    if (r = srv_Expand(fixed, 0, 24); failed(r)) return c.callee(r, 10);
    std::uint64_t checkedIn = 0;
    r = srv_ParaTypeNameCheck(c.t(), fixed, type, &checkedIn);
  }
  if (std::uint64_t w = sortAnswer(c, r, {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}, 31, 32)) return w;
  if (checkOnly) return c.end(RES_OK, 61);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 41);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 41);
  r = family == Family::Jix ? srv_JixParaRename(c.t(), item, fixed) : srv_ParaTypeRename(c.t(), item, fixed);
  // Refusals of the name were sorted after the check, so a failure at this point is treated as the
  // callee's.
  if (failed(r)) return c.callee(r, 43);
  if (family == Family::Type) {
    Change change = newChange();
    if (!change) return c.fail(RES_NO_MEMORY, 52);
    put(change, chg::paraType, item);
    put(change, chg::renamed, 1);
    if (std::uint64_t w = blocksUpdate(c, change, item, 1, 0, 55)) return w;
  }
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_InterfaceItemDataTypeSet(int32_t checkOnly, TvObjectId item, int32_t dataType,
                                                uint16_t length, TvTransaction t) {
  Call c(kDataType, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  Family family = Family::Jix;
  if (std::uint64_t w = structuralItem(c, item, 7, &family)) return w;
  std::uint64_t r = 0;
  // The old type and value have to be saved before the new data type is set; they later decide
  // whether the value is reported as lost.
  std::uint16_t oldType = 0;
  char oldValue[257] = {};
  if (family == Family::Jix) {
    r = srv_JixParaDataTypeCheck(c.t(), item, dataType, length);
  } else {
    std::int32_t erasable = 0;
    if (r = srv_SelectVarTypesWithPtErasable(c.t(), item, &erasable); failed(r)) return c.callee(r, 11);
    const void* record = nullptr;
    if (r = tms_ObjectRead(c.t(), item, &record); failed(r)) return c.callee(r, 12);
    if (!recordHolds(item, rec::para_type::value.end())) return c.fail(RES_DB_INCONSISTENT, 12);
    oldType = rec::para_type::dataType.get(record);
    // Twenty bytes go into a zeroed buffer of 257, so the text is terminated even if all twenty
    // are in use.
    std::memcpy(oldValue, static_cast<const std::uint8_t*>(record) + rec::para_type::value.off, 20);
    // The answer was fetched earlier but is judged only now, so an unreadable record is reported
    // before this refusal.
    if (!erasable) return c.fail(0x100C5, 13);
    std::uint64_t program = 0;
    if (r = dots_RepresentativeIdGet2(c.t(), item, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
      return c.callee(r, 14);
    r = srv_DataTypeSupportCheck(c.t(), program, dataType);
  }
  // Two codes are reported as one here, so this test must stand before sortAnswer, which would
  // treat both as the callee's failure.
  if (isAnyOf(errorId(r), {RES_VALUE_DOES_NOT_FIT, RES_VALUE_SYNTAX})) return c.fail(RES_VALUE_DOES_NOT_FIT, 22);
  if (std::uint64_t w = sortAnswer(c, r, {RES_VALUE_NOT_SETTABLE, RES_CHART_LEVEL_REFUSED, RES_STRING_LENGTH_REFUSED}, 21, 23)) return w;
  if (family == Family::Type && checkOnly == 1) {
    std::uint64_t blockType = 0;
    if (std::uint64_t w = rootTypeOf(c, item, 35, &blockType)) return w;
    if (std::uint64_t w = confirm(c, blockType, 37, 38)) return w;
  }
  if (checkOnly) return c.end(RES_OK, 61);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 41);
  if (r = srv_TimestampUpdate(c.t(), item, 0, 0); failed(r)) return c.callee(r, 41);
  r = family == Family::Jix ? srv_JixParaDataTypeSet(c.t(), item, dataType, length)
                            : srv_ParaTypeDataTypeSet(c.t(), item, dataType, length, 1);
  if (std::uint64_t w = sortAnswer(c, r, {RES_VALUE_DOES_NOT_FIT, 0x100C5, RES_STRING_LENGTH_REFUSED}, 43, 44)) return w;
  if (family == Family::Type) {
    Change change = newChange();
    if (!change) return c.fail(RES_NO_MEMORY, 52);
    put(change, chg::paraType, item);
    put(change, chg::dataTypeChanged, 1);
    // Whether the old value carries over to the new data type.
    r = srv_ValueFromIecConvert(c.t(), item, 4, oldValue);
    std::int32_t lost = 0;
    if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG, 0x10259, 0x50064})) {
      lost = 1;
    } else if (failed(r)) {
      return c.callee(r, 53);
    } else {
      const bool wide = dataType == 0x21 || dataType == 0x40;
      // Even a convertible value counts as lost when the type changes to 0x21 or 0x40 from a type
      // that is neither. From 0x10 to 0x21 gives 1, from 0x40 to 0x21 gives 0, and a change to any
      // other type gives 0.
      lost = wide && oldType != 0x21 && oldType != 0x40 ? 1 : 0;
    }
    put(change, chg::valueLost, lost);
    if (std::uint64_t w = blocksUpdate(c, change, item, 0, 0, 55)) return w;
  }
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_InterfaceItemValueSet(int32_t checkOnly, TvObjectId item, const GlValue* value,
                                             TvTransaction t) {
  Call c(kValueSet, t, modeOf(checkOnly), Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 9);
  Family family = Family::Type;
  // A parameter type describes itself. For a parameter this is replaced by the type id in its
  // record, so that data type and length are always read from a type.
  std::uint64_t paraType = item;
  std::uint16_t k = kindOf(item);
  if (k == OK_PARA) {
    std::uint64_t parent = 0;
    std::uint16_t pk = 0;
    if (std::uint64_t w = paraParent(c, item, 3, &parent, &pk)) return w;
    if (pk == OK_JIX_BODY) {
      family = Family::Jix;
    } else if (isAnyOf(pk, {OK_SFC_BODY, OK_BLOCK, OK_PARA})) {
      // Unlike the structural writers, this one accepts the parameters of SFC charts and blocks as
      // well as structure elements.
      family = Family::Sfc;
    } else {
      return c.fail(RES_WRONG_KIND, 5);
    }
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), item, &record); failed(r)) return c.callee(r, 11);
    if (!recordHolds(item, rec::para::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 11);
    paraType = rec::para::paraTypeId.get(record);
  } else if (k != OK_PARA_TYPE) {
    return c.fail(RES_WRONG_KIND, 5);
  }
  const void* typeRecord = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), paraType, &typeRecord); failed(r)) return c.callee(r, 13);
  if (!recordHolds(paraType, rec::para_type::length.end())) return c.fail(RES_DB_INCONSISTENT, 13);
  const std::uint16_t storedType = rec::para_type::dataType.get(typeRecord);
  const auto storedLength = static_cast<std::uint16_t>(rec::para_type::length.get(typeRecord));
  // The caller's value must name the data type the item already has; this method does not change
  // the type.
  if (value->dataType != storedType) return c.fail(RES_INVALID_VALUE, 15);
  if (!value->valid) return c.fail(RES_VALUE_INVALID, 21);
  char text[kValueMax + 1];
  if (!boundedCopy(value->value, kValueMax, text)) return c.fail(RES_INVALID_VALUE, 12);
  if (!text[0])
    if (std::uint64_t r = srv_DatatypeDefaultValueGet(c.t(), item, storedType, kValueMax, text); failed(r))
      return c.callee(r, 23);
  std::int32_t conversion = 0;
  std::uint64_t r = srv_TextToIecConvert(c.t(), storedType, storedLength, text, &conversion);
  // A syntax error is reported as a value that does not fit, so it is tested before the list
  // below.
  if (errorId(r) == RES_VALUE_SYNTAX) return c.fail(RES_VALUE_DOES_NOT_FIT, 25);
  if (std::uint64_t w = sortAnswer(c, r, {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG}, 26, 27)) return w;

  r = family == Family::Jix   ? srv_JixParaValueCheck(c.t(), item, text)
      : family == Family::Sfc ? srv_SfcParaValueCheck(c.t(), item, text)
                              : srv_ParaTypeValueCheck(c.t(), item, text);
  if (std::uint64_t w = sortAnswer(c, r, {RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, RES_VALUE_NOT_WRITABLE, RES_TEXT_TOO_LONG}, 31, 33)) return w;
  if (checkOnly) return c.end(RES_OK, 61);

  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 41);
  // Passes 1 as the third argument, where the other writers pass 0.
  if (r = srv_TimestampUpdate(c.t(), item, 1, 0); failed(r)) return c.callee(r, 41);
  r = family == Family::Jix   ? srv_JixParaValueSet(c.t(), item, text)
      : family == Family::Sfc ? srv_SfcParaValueSet(c.t(), item, text)
                              : srv_ParaTypeValueSet(c.t(), item, text);
  // The range and fit refusals were sorted after the check; only the two codes that refuse the
  // setting itself are passed on here. No change record follows, not even for a parameter type.
  if (std::uint64_t w = sortAnswer(c, r, {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE}, 43, 45)) return w;
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult gl_InterfaceItemGet(int32_t mode, TvObjectId owner, TvObjectId parent, TvObjectId* item,
                                        int32_t selection, TvTransaction t) {
  Call c(kGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!item) return c.fail(RES_INVALID_VALUE, 9);
  Family family = Family::Type;
  // A block or block type is its own body; only a chart has to be resolved to one.
  std::uint64_t body = owner;
  std::uint16_t k = kindOf(owner);
  if (k == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &body); failed(r)) return c.callee(r, 2);
    std::uint16_t bk = kindOf(body);
    if (bk == OK_JIX_BODY) {
      family = Family::Jix;
    } else if (bk == OK_SFC_BODY) {
      family = Family::Sfc;
    } else {
      return c.fail(RES_WRONG_KIND, 4);
    }
  } else if (k == OK_BLOCK) {
    family = Family::Sfc;
  } else if (k != OK_BLOCK_TYPE) {
    return c.fail(RES_WRONG_KIND, 4);
  }
  // Comes after the kind tests, so an owner of the wrong kind is reported as such first.
  if (std::uint64_t w = refuseDeleted(c, owner, 4)) return w;
  if (!positionKind(parent)) return c.fail(RES_WRONG_CONTAINER, 7);
  // Without a parent the walk covers the items directly under the body; with one it covers the
  // members of that item.
  if (!parent) parent = body;
  std::uint64_t r = family == Family::Jix   ? srv_JixParasGet(c.t(), mode, parent, item, selection)
                    : family == Family::Sfc ? srv_SfcParasGet(c.t(), mode, parent, item, selection)
                                            : srv_ParaTypesGet(c.t(), mode, parent, item, selection);
  std::uint32_t e = errorId(r);
  if (e == 0) return c.end(RES_OK, 11);
  // The end of the walk is an answer and not a failure, so it goes through c.end. Here *item is
  // cleared, whereas RES_LAST_PARA leaves it as the server set it.
  if (e == RES_NO_PARA) {
    *item = 0;
    return c.end(RES_NO_PARA, 11);
  }
  if (e == RES_LAST_PARA) return c.end(RES_LAST_PARA, 11);
  return c.callee(r, 14);
}

}  // extern "C"

}  // namespace talvex::gl::interface_items
