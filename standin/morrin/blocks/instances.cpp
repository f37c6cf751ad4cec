// The blocks of a block type, a block's instance data block, Boolean
// attributes, the interface block type of an SFC type and the icons of block
// types.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/memory.h"
#include "morrin/blocks/instances.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/blob.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

// Looks up what belongs to blocks and block types through the store's links and keys, and keeps
// the icons of block types. An icon is a blob owned by its block type and reached through the
// inverse link ILK_ICON: creating one replaces the old, reading one hands out a copy, and deleting
// removes the blob. Shared helpers turn a missing link into id 0 and an object that does not exist
// into RES_NOT_FOUND, so the exported calls can tell absence from failure.
enum : std::int32_t {
  F_BLOCK_DB = 0xE6100,
  F_TYPE_BLOCKS,
  F_ATTR_BOOL,
  F_SFC_INTERFACE,
  F_ICON_CREATE,
  F_ICON_GET,
  F_ICON_DELETE,
};

namespace instancesBl = rec::blob;

// The object of an inverse link of an owner: 0 with its id (0: none).
std::uint32_t inverseOf(std::uint16_t t, std::uint16_t link, std::uint64_t owner, std::uint64_t* object) {
  *object = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, link, owner, object));
  // Having no linked object is a normal result here; each caller decides whether id 0 is an error.
  if (e == TMS_INVERSE_NONE) {
    *object = 0;
    return 0;
  }
  return e;
}

// The kind of an object: RES_NOT_FOUND when it does not exist.
std::uint32_t liveKind(std::uint64_t id, std::uint16_t* kind) {
  // Asking for the kind can succeed with OK_NONE, so success alone does not prove that the object
  // exists.
  if (std::uint32_t e = kindGet(id, kind)) return e;
  return *kind == OK_NONE ? RES_NOT_FOUND : 0;
}

// Reads a whole file of the data folder.
std::uint32_t readFile(const char* name, std::vector<std::uint8_t>* bytes) {
  std::uint16_t handle = 0;
  if (std::uint32_t e = eid(rms_FileOpen(name, TMS_FILE_READ, &handle))) return e;
  std::uint32_t failure = 0;
  std::uint8_t chunk[4096];
  for (;;) {
    // The size goes in as the room in chunk and comes back as the bytes read, so it must be set
    // anew on each pass.
    std::uint32_t size = sizeof chunk;
    if (std::uint32_t e = eid(rms_FileRead(handle, chunk, &size))) {
      // Leaves the loop instead of returning, so that the handle is still closed below.
      failure = e;
      break;
    }
    if (size == 0) break;
    // Tested before the bytes are added, so the vector never grows past SRV_ICON_MAX; a file of
    // exactly that size is accepted.
    if (bytes->size() + size > SRV_ICON_MAX) {
      failure = RES_INVALID_VALUE;
      break;
    }
    bytes->insert(bytes->end(), chunk, chunk + size);
  }
  std::uint32_t closed = eid(rms_FileClose(handle));
  // A read error wins over a close error, since it came first and explains why the bytes are
  // incomplete.
  return failure ? failure : closed;
}

// The icon object of a block type (0: none) with its bytes' record.
std::uint32_t iconOf(std::uint16_t t, std::uint64_t type, std::uint64_t* icon) {
  return inverseOf(t, ILK_ICON, type, icon);
}

}  // namespace

extern "C" {

// Answers the first data block among the block's resource children. A block without one is a
// success with *db null, so callers must test the pointer as well as the answer. The pointer is
// the one readRec gave; no copy is made.
uint64_t srv_Block_Y5Db_Get(uint16_t t, uint64_t block, const void** db) {
  MORRIN_INJECT("srv_Block_Y5Db_Get", F_BLOCK_DB);
  if (!db) return fail(TMS_BAD_ARGUMENT, F_BLOCK_DB);
  *db = nullptr;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = liveKind(block, &kind)) return fail(e, F_BLOCK_DB);
  if (kind != OK_BLOCK) return fail(RES_WRONG_KIND, F_BLOCK_DB);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, block, &children)) return fail(e, F_BLOCK_DB);
  for (std::uint64_t child : children) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(child, &k)) return fail(e, F_BLOCK_DB);
    if (k != OK_Y5_DB) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, child, OK_Y5_DB, rec::y5_db::kSize, &r)) return fail(e, F_BLOCK_DB);
    *db = r;
    return 0;
  }
  return 0;
}

// Collects the ids in a local list and appends them after the walk has ended, so an error midway
// adds nothing to the caller's vector.
uint64_t srv_BlockTypeBlocksGet(uint16_t t, uint64_t type, SrvIdVector* blocks) {
  MORRIN_INJECT("srv_BlockTypeBlocksGet", F_TYPE_BLOCKS);
  if (!blocks) return fail(TMS_BAD_ARGUMENT, F_TYPE_BLOCKS);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = liveKind(type, &kind)) return fail(e, F_TYPE_BLOCKS);
  if (kind != OK_BLOCK_TYPE) return fail(RES_WRONG_KIND, F_TYPE_BLOCKS);
  std::vector<std::uint64_t> found;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, type, KK_BLOCK_OF_TYPE, nullptr, cursor, nullptr, &block));
    // TMS_KEY_END brings no block and ends the walk here, while TMS_KEY_LAST brings the final one
    // and must pass through the checks below before it ends the loop.
    if (e == TMS_KEY_END) break;
    if (e != 0 && e != TMS_KEY_LAST) return fail(e, F_TYPE_BLOCKS);
    std::uint16_t k = OK_NONE;
    if (std::uint32_t ke = kindGet(block, &k)) return fail(ke, F_TYPE_BLOCKS);
    if (k == OK_BLOCK) found.push_back(block);
    if (e == TMS_KEY_LAST) break;
  }
  return fail(appendIds(blocks, found), F_TYPE_BLOCKS);
}

// Any value other than 0 is stored as the text "1", so 5 and -1 read back alike.
uint64_t srv_AttrBoolSet(uint16_t t, uint64_t object, const char* name, int32_t value) {
  MORRIN_INJECT("srv_AttrBoolSet", F_ATTR_BOOL);
  return srv_AttrSet(t, object, name, value ? "1" : "0");
}

uint64_t srv_SfcTypeInterfaceBlockTypeGet(uint16_t t, uint64_t sfcType, uint64_t* interfaceType, int32_t first,
                                          int32_t second) {
  MORRIN_INJECT("srv_SfcTypeInterfaceBlockTypeGet", F_SFC_INTERFACE);
  if (!interfaceType) return fail(TMS_BAD_ARGUMENT, F_SFC_INTERFACE);
  *interfaceType = 0;
  // Both trailing arguments must be 0; other values are refused, not ignored.
  if (first != 0 || second != 0) return fail(RES_INVALID_VALUE, F_SFC_INTERFACE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, sfcType, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return fail(e, F_SFC_INTERFACE);
  if (rec::block_type::typeClass.get(r) != 1) return fail(RES_WRONG_KIND, F_SFC_INTERFACE);
  std::uint64_t found = 0;
  if (std::uint32_t e = inverseOf(t, ILK_SFC_INTERFACE_TYPE, sfcType, &found)) return fail(e, F_SFC_INTERFACE);
  // Unlike a missing icon or data block, a missing interface type is an error, so success
  // guarantees a nonzero id.
  if (!found) return fail(RES_NOT_FOUND, F_SFC_INTERFACE);
  *interfaceType = found;
  return 0;
}

uint64_t srv_IconFileReadAndCreate(uint16_t t, uint64_t blockType, const char* file) {
  MORRIN_INJECT("srv_IconFileReadAndCreate", F_ICON_CREATE);
  if (!file) return fail(TMS_BAD_ARGUMENT, F_ICON_CREATE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = liveKind(blockType, &kind)) return fail(e, F_ICON_CREATE);
  if (kind != OK_BLOCK_TYPE) return fail(RES_WRONG_KIND, F_ICON_CREATE);
  std::vector<std::uint8_t> bytes;
  // The file is read completely before the Nested begins, so an unreadable, oversized or empty
  // file leaves the present icon in place.
  if (std::uint32_t e = readFile(file, &bytes)) return fail(e, F_ICON_CREATE);
  if (bytes.empty()) return fail(RES_INVALID_VALUE, F_ICON_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ICON_CREATE);
  std::uint64_t old = 0;
  if (std::uint32_t e = iconOf(n.t(), blockType, &old)) return fail(e, F_ICON_CREATE);
  // The old blob is deleted in the same Nested that makes the new one, so both changes are
  // committed together.
  if (old)
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), old))) return fail(e, F_ICON_CREATE);
  std::uint64_t icon = 0;
  // The blob holds a head of kData bytes followed by the image: a file of 100 bytes needs kData +
  // 100.
  if (std::uint32_t e = eid(tms_ObjectCreate(
          n.t(), OK_BLOB, static_cast<std::uint32_t>(instancesBl::kData + bytes.size()), blockType, &icon)))
    return fail(e, F_ICON_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(n.t(), icon, &w))) return fail(e, F_ICON_CREATE);
  instancesBl::length.set(w, static_cast<std::uint32_t>(bytes.size()));
  std::memcpy(static_cast<std::uint8_t*>(w) + instancesBl::kData, bytes.data(), bytes.size());
  // Owning the blob is not enough: iconOf finds it through this link, and without it srv_IconGet
  // would report no icon.
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_ICON, blockType, icon))) return fail(e, F_ICON_CREATE);
  return fail(n.commit(), F_ICON_CREATE);
}

// On success *source is 1 for an icon of the object itself, 2 for one a block takes from its type,
// and 0 when there is none; in that last case *data is null and *size 0. The data is a heap copy
// that passes to the caller.
uint64_t srv_IconGet(uint16_t t, uint64_t object, void** data, int32_t* size, int32_t* source) {
  MORRIN_INJECT("srv_IconGet", F_ICON_GET);
  if (!data || !size || !source) return fail(TMS_BAD_ARGUMENT, F_ICON_GET);
  *data = nullptr;
  *size = 0;
  *source = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = liveKind(object, &kind)) return fail(e, F_ICON_GET);
  std::uint64_t owner = object;
  std::int32_t from = 1;
  if (kind == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_BLOCK, rec::block::kSize, &b)) return fail(e, F_ICON_GET);
    // Blocks have no icon lookup of their own here; the search moves on to the block type.
    owner = rec::block::blockTypeId.get(b);
    from = 2;
  } else if (kind != OK_BLOCK_TYPE && kind != OK_KIND_25) {
    return fail(RES_WRONG_KIND, F_ICON_GET);
  }
  std::uint64_t icon = 0;
  if (std::uint32_t e = iconOf(t, owner, &icon)) return fail(e, F_ICON_GET);
  if (!icon) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, icon, OK_BLOB, instancesBl::kSize, &r)) return fail(e, F_ICON_GET);
  std::uint32_t stored = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(icon, &stored))) return fail(e, F_ICON_GET);
  std::uint32_t length = instancesBl::length.get(r);
  // The first test protects the unsigned subtraction in the second, which would wrap for an object
  // shorter than its head. With 100 bytes behind the head and a recorded length of 120, 100 < 120
  // refuses the icon before the copy could run past its end.
  if (stored < instancesBl::kData || stored - instancesBl::kData < length || length > SRV_ICON_MAX)
    return fail(RES_DB_INCONSISTENT, F_ICON_GET);
  // At least one byte is requested, so an icon of length 0 still gives a non-null pointer and
  // stays distinct from having no icon.
  void* copy = srv_MemoryAllocate(length ? length : 1);
  if (!copy) return fail(RES_NO_MEMORY, F_ICON_GET);
  std::memcpy(copy, static_cast<const std::uint8_t*>(r) + instancesBl::kData, length);
  *data = copy;
  *size = static_cast<std::int32_t>(length);
  *source = from;
  return 0;
}

uint64_t srv_IconDelete(uint16_t t, uint64_t blockType) {
  MORRIN_INJECT("srv_IconDelete", F_ICON_DELETE);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = liveKind(blockType, &kind)) return fail(e, F_ICON_DELETE);
  if (kind != OK_BLOCK_TYPE) return fail(RES_WRONG_KIND, F_ICON_DELETE);
  std::uint64_t icon = 0;
  if (std::uint32_t e = iconOf(t, blockType, &icon)) return fail(e, F_ICON_DELETE);
  // Deleting an icon that is not there counts as done, so the call can be repeated.
  if (!icon) return 0;
  return fail(eid(tms_ObjectDelete(t, icon)), F_ICON_DELETE);
}

}  // extern "C"

}  // namespace talvex::morrin
