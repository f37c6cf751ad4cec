// Shared helpers of the chart, block, parameter and connection files.
#include "model.h"

#include "records/chart.h"
#include "records/hier_node.h"
#include "records/cpu.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/jix_body.h"
#include "records/text_block.h"
#include "records/block.h"

#include <cstring>

namespace talvex::morrin {

// Gives the other files checked access to records, walks over links, nested transactions, and
// deletion that takes dependent objects along. kindOf answers OK_NONE for id 0 and for failed
// lookups, and the record checks build on that. Helpers that return an id or a list fold errors
// into 0 or an empty result, while those that change data return an error id. Deleting a block
// runs down through parameters and connections, and each removed connection updates the flags of
// the parameter it fed.
std::uint16_t kindOf(std::uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (!id || eid(tms_ObjectTypeGet(id, &k))) return OK_NONE;
  return k;
}

namespace {
// Kind 0 accepts every kind and size 0 every length. A record longer than asked for is fine; a
// shorter one counts as inconsistent, because field access would run past its end.
std::uint32_t checkRec(std::uint64_t id, std::uint16_t kind, std::size_t size) {
  std::uint16_t k = kindOf(id);
  if (k == OK_NONE) return RES_NOT_FOUND;
  if (kind && k != kind) return RES_WRONG_KIND;
  std::uint32_t have = 0;
  if (eid(tms_ObjectSizeGet(id, &have)) || have < size) return RES_DB_INCONSISTENT;
  return 0;
}
}  // namespace

std::uint32_t readRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** rec) {
  *rec = nullptr;
  if (std::uint32_t e = checkRec(id, kind, size)) return e;
  return eid(tms_ObjectRead(t, id, rec));
}

// Makes the same checks as readRec, so a wrong kind or a short record is refused before write
// access is requested. *rec is null after such a refusal.
std::uint32_t writeRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, void** rec) {
  *rec = nullptr;
  if (std::uint32_t e = checkRec(id, kind, size)) return e;
  return eid(tms_ObjectWrite(t, id, rec));
}

Nested::Nested(std::uint16_t t) {
  std::int32_t mode = 0;
  // The nested transaction takes over the mode of the surrounding one. If either step fails, open_
  // stays false and neither the destructor nor commit touches the handle.
  error_ = eid(tms_TransactionModeGet(t, &mode));
  if (!error_) error_ = eid(tms_TransactionBegin(t, mode, &h_));
  open_ = error_ == 0;
}

// This is what undoes the work on early returns: a transaction still open at the end of its scope
// is aborted.
Nested::~Nested() {
  if (open_) tms_TransactionAbort(h_);
}

std::uint32_t Nested::commit() {
  if (!open_) return error_;
  // Cleared before the commit, so the destructor does not abort the same handle afterwards, even
  // if the commit fails.
  open_ = false;
  return eid(tms_TransactionCommit(h_));
}

std::uint64_t bodyOf(std::uint16_t t, std::uint64_t chart) {
  std::uint64_t body = 0;
  if (kindOf(chart) != OK_CHART || eid(tms_InverseLinkGet(t, ILK_REPLICATION, chart, &body))) return 0;
  return body;
}

std::uint64_t chartOf(std::uint16_t t, std::uint64_t body) {
  std::uint64_t chart = 0;
  // The kind is checked on the result because the same link also pairs programs with CPUs, as
  // cpuOf uses it.
  if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, body, &chart)) || kindOf(chart) != OK_CHART) return 0;
  return chart;
}

// Other kinds and unreadable records give an empty string. The buffer holds 24 characters and the
// terminator.
std::string hierarchyName(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  char name[25] = {};
  switch (kindOf(id)) {
    case OK_CHART:
      if (readRec(t, id, OK_CHART, rec::chart::kSize, &r) == 0) rec::chart::name.get(r, name, sizeof name);
      break;
    case OK_HIER_NODE:
      if (readRec(t, id, OK_HIER_NODE, rec::hier_node::kSize, &r) == 0)
        rec::hier_node::name.get(r, name, sizeof name);
      break;
    case OK_CPU:
      if (readRec(t, id, OK_CPU, rec::cpu::kSize, &r) == 0) rec::cpu::name.get(r, name, sizeof name);
      break;
    default:
      break;
  }
  return name;
}

std::uint64_t cpuOf(std::uint16_t t, std::uint64_t id) {
  if (kindOf(id) == OK_CPU) return id;
  std::uint64_t program = 0, cpu = 0;
  if (eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, &program))) return 0;
  if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, program, &cpu)) || kindOf(cpu) != OK_CPU) return 0;
  return cpu;
}

// No parent and a failed lookup both give 0, so this suits callers that need not tell them apart.
std::uint64_t parentOf(std::uint16_t t, std::uint16_t link, std::uint64_t child) {
  std::uint64_t parent = 0;
  if (eid(tms_PcLinkParentGet(t, link, child, &parent))) return 0;
  return parent;
}

std::vector<std::uint64_t> childrenOf(std::uint16_t t, std::uint16_t link, std::uint64_t parent) {
  return tmsChildren(t, link, parent);
}

std::uint32_t deleteConnection(std::uint16_t t, std::uint64_t connection) {
  std::uint64_t sink = 0;
  // The sink has to be read while the connection still exists. It is needed after the deletion to
  // clear the wired flag.
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, connection, &sink))) sink = 0;
  if (std::uint32_t e = eid(tms_ObjectDelete(t, connection))) return e;
  return sink ? markWired(t, sink, false) : 0;
}

namespace {
// Two flags have a normal place and one "aside": 0x01 moves to 0x08 and 0x02 to 0x20 while 0x04
// says the parameter is wired.
constexpr std::uint8_t kWired = 0x04, kFromType = 0x01, kSecond = 0x02;
constexpr std::uint8_t kFromTypeAside = 0x08, kSecondAside = 0x20;
}  // namespace

// Wiring parks the two flags aside and unwiring brings them back. Flags 0x03 become 0x2C when
// wired, and 0x03 again when the connection goes. A parameter already in the wanted state is left
// alone, and a sink that is no parameter counts as success.
std::uint32_t markWired(std::uint16_t t, std::uint64_t sink, bool wired) {
  if (kindOf(sink) != OK_PARA) return 0;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, sink, OK_PARA, rec::para::kSize, &r)) return e;
  std::uint8_t f = rec::para::flags.get(r);
  if (wired && !(f & kWired)) {
    std::uint8_t aside = static_cast<std::uint8_t>(((f & kFromType) ? kFromTypeAside : 0) | ((f & kSecond) ? kSecondAside : 0));
    f = static_cast<std::uint8_t>((f & ~(kFromType | kSecond)) | kWired | aside);
  } else if (!wired && (f & kWired)) {
    std::uint8_t back = static_cast<std::uint8_t>(((f & kFromTypeAside) ? kFromType : 0) | ((f & kSecondAside) ? kSecond : 0));
    f = static_cast<std::uint8_t>((f & ~(kWired | kFromTypeAside | kSecondAside)) | back);
  } else {
    return 0;
  }
  rec::para::flags.set(r, f);
  return 0;
}

// The mark goes to the place that fits the wired state, so one made while wired comes into force
// later: 0x04 becomes 0x0C, and unwiring turns that into 0x01. valueFromType chooses the bit by
// the same rule.
void markFromType(void* paraRecord, bool fromType) {
  std::uint8_t f = rec::para::flags.get(paraRecord);
  std::uint8_t bit = (f & kWired) ? kFromTypeAside : kFromType;
  rec::para::flags.set(paraRecord, static_cast<std::uint8_t>(fromType ? (f | bit) : (f & ~bit)));
}

bool valueFromType(const void* paraRecord) {
  std::uint8_t f = rec::para::flags.get(paraRecord);
  return (f & ((f & kWired) ? kFromTypeAside : kFromType)) != 0;
}

// Works from the leaves up: elements first, then the parameter's own connections, then the one
// that feeds it. The feeding connection must go before the parameter, since deleteConnection still
// writes the parameter's flags.
std::uint32_t deleteParaTree(std::uint16_t t, std::uint64_t para) {
  for (std::uint64_t element : childrenOf(t, LK_CONTENT, para))
    if (std::uint32_t e = deleteParaTree(t, element)) return e;
  for (std::uint64_t c : childrenOf(t, LK_CONNECTION, para))
    if (std::uint32_t e = deleteConnection(t, c)) return e;
  std::uint64_t feeding = 0;
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding)) == 0)
    if (std::uint32_t e = deleteConnection(t, feeding)) return e;
  if (std::uint32_t e = deleteAttributes(t, para)) return e;
  return eid(tms_ObjectDelete(t, para));
}

std::uint32_t deleteBlock(std::uint16_t t, std::uint64_t block) {
  for (std::uint64_t para : childrenOf(t, LK_CONTENT, block))
    if (std::uint32_t e = deleteParaTree(t, para)) return e;
  // The block's run-sequence elements (and their mapping objects) go with it,
  // so no task keeps running a block that is gone.
  for (std::uint64_t element : childrenOf(t, LK_PROC_SEQ_ELEM, block)) {
    // The mappings are found through the element, so they are deleted before it.
    for (std::uint64_t mapping : childrenOf(t, LK_RESOURCE_OWNER, element))
      if (std::uint32_t e = eid(tms_ObjectDelete(t, mapping))) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, element))) return e;
  }
  if (std::uint32_t e = deleteAttributes(t, block)) return e;
  return eid(tms_ObjectDelete(t, block));
}

std::uint32_t addUnplaced(std::uint16_t t, std::uint64_t body, int delta) {
  namespace jb = rec::jix_body;
  void* b = nullptr;
  if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return e;
  int n = jb::unplacedCount.get(b) + delta;
  // The count does not fall below zero: a count of 1 with a delta of -3 ends at 0. The chart's
  // flag then just says whether some are left.
  if (n < 0) n = 0;
  jb::unplacedCount.set(b, static_cast<std::uint16_t>(n));
  std::uint64_t chart = chartOf(t, body);
  // A body without a chart keeps its count, and there is no flag to update.
  if (!chart) return 0;
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return e;
  rec::chart::unplaced.set(c, n ? 1 : 0);
  return 0;
}

std::uint32_t recountUnplaced(std::uint16_t t, std::uint64_t body) {
  int n = 0;
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    const void* r = nullptr;
    switch (kindOf(child)) {
      case OK_BLOCK:
        n += readRec(t, child, OK_BLOCK, rec::block::kSize, &r) == 0 && rec::block::posUndefined.get(r);
        break;
      case OK_TEXT_BLOCK:
        n += readRec(t, child, OK_TEXT_BLOCK, rec::text_block::kSize, &r) == 0 && rec::text_block::posUndefined.get(r);
        break;
      case OK_JIX_BODY:
      case OK_SFC_BODY:
        // For a nested chart the position flag is in its chart record, hence the step from body to
        // chart. A child that cannot be read adds 0.
        n += readRec(t, chartOf(t, child), OK_CHART, rec::chart::kSize, &r) == 0 && rec::chart::posUndefined.get(r);
        break;
      default:
        break;
    }
  }
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return e;
  // addUnplaced expects a change, so the difference is passed: 5 stored and 3 counted gives -2,
  // which stores 3 and refreshes the chart's flag too.
  return addUnplaced(t, body, n - rec::jix_body::unplacedCount.get(b));
}

}  // namespace talvex::morrin

namespace talvex::morrin {

std::uint32_t appendIds(SrvIdVector* v, const std::vector<std::uint64_t>& ids) {
  if (!v) return TMS_BAD_ARGUMENT;
  if (v->data == nullptr) {  // an all-zero vector is an empty one
    v->data = v->inlineRoom;
    v->capacity = 10;
    v->count = 0;
  }
  if (v->count < 0 || v->capacity < v->count) return TMS_BAD_ARGUMENT;
  std::size_t need = static_cast<std::size_t>(v->count) + ids.size();
  // The limit keeps the doubled capacity within 32 bits: the largest need, 1073741823, doubles to
  // 2147483646.
  if (need > static_cast<std::size_t>(INT32_MAX / 2)) return RES_NO_MEMORY;
  if (need > static_cast<std::size_t>(v->capacity)) {
    // Growing to twice the need leaves room for later calls: 10 ids in a room of 10 plus one more
    // need 11 and get 22.
    std::size_t grown = 2 * need;
    auto* block = static_cast<std::uint64_t*>(srv_MemoryAllocate(grown * sizeof(std::uint64_t)));
    if (!block) return RES_NO_MEMORY;
    std::memset(block, 0, grown * sizeof(std::uint64_t));
    std::memcpy(block, v->data, static_cast<std::size_t>(v->count) * sizeof(std::uint64_t));
    // The old buffer is freed after its ids were copied, and the inline room is spared because it
    // belongs to the vector itself. If the allocation fails, the vector is still as it was.
    if (v->data != v->inlineRoom) srv_MemoryDeallocate(v->data);
    v->data = block;
    v->capacity = static_cast<std::int32_t>(grown);
  }
  for (std::uint64_t id : ids) v->data[v->count++] = id;
  return 0;
}

}  // namespace talvex::morrin
