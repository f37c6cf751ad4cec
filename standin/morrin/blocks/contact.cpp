// The contact blocks of a block: blocks connected directly to one of its
// parameters whose block types carry the attribute "Y5_contact".
#include "quassel.h"
#include "morrin/core/memory.h"
#include "morrin/blocks/contact.h"
#include "morrin/blocks/types.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/placement.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/jix_body.h"

namespace talvex::morrin {

namespace {
// Finds the distinct blocks wired straight to a block's parameters whose block types pass the
// contact filter. The exported call lists the block's parameters, walks the sources and then the
// sinks of each, and merges the hits into one Found entry per block. The output elements are then
// built in a scratch buffer and appended to the caller's vector in one step. An error while
// walking or reading therefore leaves that vector untouched and the count at 0.
enum : std::int32_t { F_CONTACT = 0xE0F20 };

struct Found {
  std::uint64_t block;
  // Bit 1: the block feeds the parameter as a source; bit 2: it is fed as a sink; 3 when both
  // hold.
  std::int32_t direction;
};

// The block owning a connection's other end, when that end is a parameter of a
// block whose type is a contact type; 0 otherwise.
std::uint32_t contactOwner(std::uint16_t t, std::uint64_t end, std::uint64_t* block) {
  *block = 0;
  // An end of another kind is no error: the answer is 0 with *block still 0, and the walk goes on
  // to the next end.
  if (kindOf(end) != OK_PARA) return 0;
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, end, &owner)) return e;
  // Nested elements have a parameter as parent again, so the climb repeats: an end two levels
  // below its top parameter needs three parent reads to reach the block, one above and two here.
  while (kindOf(owner) == OK_PARA)  // an element: up to its parameter
    if (std::uint32_t e = parentGet(t, LK_CONTENT, owner, &owner)) return e;
  if (kindOf(owner) != OK_BLOCK) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, owner, OK_BLOCK, rec::block::kSize, &r)) return e;
  // The filter is asked about the block's type, not the block. Skip counts as success without a
  // block; an answer that is neither take nor skip fails the whole call.
  std::int32_t take = srv_SelectBlockTypesWithY5_contact(t, rec::block::blockTypeId.get(r));
  if (take == TMS_FILTER_TAKE) *block = owner;
  else if (take != TMS_FILTER_SKIP) return RES_CALLEE_FAILED;
  return 0;
}

// Keeps one entry per block, in the order of first sighting. A block noted with 1 as a source and
// later with 2 as a sink stays one entry with direction 1 | 2 = 3.
std::uint32_t note(std::vector<Found>* found, std::uint64_t block, std::int32_t direction) {
  for (Found& f : *found)
    if (f.block == block) {
      f.direction |= direction;
      return 0;
    }
  found->push_back({block, direction});
  return 0;
}

// The ends on one side of a parameter.
std::uint32_t walkSide(std::uint16_t t, std::uint64_t para, bool sinks, std::vector<Found>* found) {
  // The cursor must outlive the single step: it starts zeroed with MODE_FIRST and is handed back
  // unchanged for each MODE_NEXT.
  std::uint8_t state[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t end = 0;
    std::uint32_t e = sinks ? eid(srv_ConnectSinksGet(t, mode, para, srv_DummySelect, state, &end, nullptr, nullptr, 0))
                            : eid(srv_ConnectSourcesGet(t, mode, para, srv_DummySelect, state, &end, nullptr, nullptr));
    // Both codes mean that there is no end to handle, so an unconnected parameter is a normal,
    // empty result.
    if (e == SRV_NO_CONNECTION || e == SRV_NO_CONNECTION_ENDS) return 0;
    if (e != 0 && e != SRV_LAST_CONNECTION) return e;
    std::uint64_t block = 0;
    if (std::uint32_t x = contactOwner(t, end, &block)) return x;
    if (block) note(found, block, sinks ? 2 : 1);
    // The last-connection code arrives together with a valid end, so it may stop the walk only
    // after that end has been noted; testing it earlier would lose one block.
    if (e == SRV_LAST_CONNECTION) return 0;
  }
}

std::uint32_t fill(std::uint16_t t, const Found& f, std::uint8_t* out) {
  // Cleared first so that bytes not covered by the copies below are zero in the caller's element.
  std::memset(out, 0, SRV_CONTACT_BLOCK_SIZE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, f.block, OK_BLOCK, rec::block::kSize, &r)) return e;
  const void* tr = nullptr;
  if (std::uint32_t e = readRec(t, rec::block::blockTypeId.get(r), OK_BLOCK_TYPE, rec::block_type::kSize, &tr))
    return e;
  std::uint64_t body = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, f.block, &body)) return e;
  const void* br = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &br)) return e;
  char path[512] = {};
  std::uint64_t pathObject = 0;
  if (std::uint32_t e = eid(srv_ObjectPathGet(t, body, path, &pathObject))) return e;
  std::memcpy(out + SRV_CONTACT_TYPE_NAME, rec::block_type::name.raw(tr), 24);
  std::memcpy(out + SRV_CONTACT_COMMENT, rec::block::comment.raw(r), 80);
  std::memcpy(out + SRV_CONTACT_ID, &f.block, sizeof f.block);
  std::memcpy(out + SRV_CONTACT_NAME, rec::block::name.raw(r), 16);
  std::memcpy(out + SRV_CONTACT_CHART, rec::jix_body::name.raw(br), 22);
  std::memcpy(out + SRV_CONTACT_PATH, path, 256);
  std::memcpy(out + SRV_CONTACT_DIRECTION, &f.direction, sizeof f.direction);
  return 0;
}

// Adds n elements behind those already there. With 2 elements in the inline room and n = 1, need
// is 3, so a heap block for 6 is made, the 2 are copied over, and capacity becomes 6 and count 3.
std::uint32_t append(SrvContactBlockVector* v, const std::vector<std::uint8_t>& elements, std::size_t n) {
  constexpr std::size_t kSize = SRV_CONTACT_BLOCK_SIZE;
  auto* room = reinterpret_cast<std::uint8_t*>(v->inlineRoom);
  if (v->data == nullptr) {  // an all-zero vector is an empty one
    v->data = room;
    v->capacity = 2;
    v->count = 0;
  }
  // Tested before the casts below, where a negative count would turn into a huge unsigned size.
  if (v->count < 0 || v->capacity < v->count) return TMS_BAD_ARGUMENT;
  std::size_t need = static_cast<std::size_t>(v->count) + n;
  // The bound also keeps the doubled capacity, at most 131070, within an int32.
  if (need > 0xFFFF) return RES_INVALID_VALUE;
  if (need > static_cast<std::size_t>(v->capacity)) {
    std::size_t grown = 2 * need;
    auto* block = static_cast<std::uint8_t*>(srv_MemoryAllocate(grown * kSize));
    if (!block) return RES_NO_MEMORY;
    std::memset(block, 0, grown * kSize);
    std::memcpy(block, v->data, static_cast<std::size_t>(v->count) * kSize);
    // The inline room is part of the vector itself and must not be freed; other storage is taken
    // to come from srv_MemoryAllocate.
    if (v->data != room) srv_MemoryDeallocate(v->data);
    v->data = block;
    v->capacity = static_cast<std::int32_t>(grown);
  }
  std::memcpy(v->data + static_cast<std::size_t>(v->count) * kSize, elements.data(), n * kSize);
  v->count += static_cast<std::int32_t>(n);
  return 0;
}
}  // namespace

extern "C" {

// Elements already in the vector stay, so *count tells how many were added, not the vector's
// length. A block without contact blocks answers RES_NO_ITEM rather than an empty success.
uint64_t srv_ContactConnectionBlocksGet(uint16_t t, uint64_t block, int32_t depth, void* blocks, int32_t* count) {
  MORRIN_INJECT("srv_ContactConnectionBlocksGet", F_CONTACT);
  if (!blocks || !count) return answer(TMS_BAD_ARGUMENT, F_CONTACT);
  *count = 0;
  if (kindOf(block) != OK_BLOCK) return answer(RES_NOT_BLOCK, F_CONTACT);
  // Direct neighbours are all that is searched, so a depth other than 1 is refused.
  if (depth != 1) return answer(RES_INVALID_VALUE, F_CONTACT);
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return answer(e, F_CONTACT);
  std::vector<Found> found;
  for (std::uint64_t para : paras) {
    if (kindOf(para) != OK_PARA) continue;
    if (std::uint32_t e = walkSide(t, para, false, &found)) return answer(e, F_CONTACT);
    if (std::uint32_t e = walkSide(t, para, true, &found)) return answer(e, F_CONTACT);
  }
  if (found.empty()) return answer(RES_NO_ITEM, F_CONTACT);
  std::vector<std::uint8_t> elements(found.size() * SRV_CONTACT_BLOCK_SIZE);
  for (std::size_t i = 0; i < found.size(); ++i)
    if (std::uint32_t e = fill(t, found[i], elements.data() + i * SRV_CONTACT_BLOCK_SIZE)) return answer(e, F_CONTACT);
  if (std::uint32_t e = append(static_cast<SrvContactBlockVector*>(blocks), elements, found.size()))
    return answer(e, F_CONTACT);
  *count = static_cast<std::int32_t>(found.size());
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
