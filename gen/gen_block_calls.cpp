// The block calls of Jix charts as the generator reads them: which blocks of a
// chart run in a task and in which order, the interface variables of charts
// and block types, the elements of structured parameters and types, the
// outputs of a chart's interface with their sources, and the outputs and
// unconnected in/outs of a block.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/params/para_info.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <quassel/change_stamp.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::block_calls {
namespace {

using gen::comment;
using gen::deliveredType;
using gen::isChild;
using gen::nextChild;
using gen::objectName;
using gen::paraName;
using gen::putName;
using gen::putTypeFields;
using gen::valueText;

// Function ids, one for each exported call below. Each is handed to the Call object that opens the
// call, either directly or through counted and reader, while the small numbers passed to fail,
// callee and end tell the steps inside a call apart.
constexpr std::int32_t kJixBlocksCount = 0x20E10;
constexpr std::int32_t kJixBlocksCountV6_0 = 0x20E11;
constexpr std::int32_t kJixBlocksGet = 0x20E1A;
constexpr std::int32_t kJixBlocksGetV6_0 = 0x20E1B;
constexpr std::int32_t kJixInterfaceVarsCount = 0x20E74;
constexpr std::int32_t kStructElemsCount = 0x204B0;
constexpr std::int32_t kBlockTypeHeaderGet = 0x20DB6;
constexpr std::int32_t kBlockTypeInterfaceVarsCount = 0x20DDE;
constexpr std::int32_t kBlockTypeInterfaceVarsGet = 0x20DE8;
constexpr std::int32_t kStructElemsOfVarTypeGet = 0x20DF2;
constexpr std::int32_t kJixInterfaceVarsGet = 0x20E7E;
constexpr std::int32_t kStructElemsGet = 0x204BA;
constexpr std::int32_t kJixInterfaceOutVarsGet = 0x20E88;
constexpr std::int32_t kConnectedAndPassedOnOutVarsGet = 0x20ED8;
constexpr std::int32_t kFunctionOutVarsGet = 0x205E6;

// Where a refused argument (a null pointer, an unknown mode, MODE_NEXT
// without a walk) is recorded.
constexpr std::uint16_t kBadArgumentAt = 90;

bool badMode(std::int32_t mode) { return mode != MODE_FIRST && mode != MODE_NEXT; }

// ---- Walk state -------------------------------------------------------------------

struct Cursor {
  // Set only once a MODE_FIRST call has passed its checks. Because a walk resets its state before
  // checking, a refused MODE_FIRST leaves this false and the following MODE_NEXT is refused too,
  // instead of going on from an older walk.
  bool started = false;
  // The position of the walk, written and read by the store's link calls. This code keeps it
  // between calls and hands it back unchanged.
  alignas(8) std::uint8_t bytes[16] = {};
};

// A block entry of a task's run sequence: the entry, the task or group it
// stands in, and the block it runs.
struct BlockEntry {
  // The entry and its container are kept beside the block because tms_PcLinkIteratorSet needs both
  // to put a walk back on this place. The block alone would not do, since the entry may be an
  // element that only refers to it.
  std::uint64_t entry = 0, container = 0, block = 0;
};
// The block entries of one task's run sequence by the chart body holding each
// block, in run order, kept while the store's shape is unchanged (the index
// is read from links and kinds alone, so writes of records keep it, a
// parameter's value among them): the per-chart walk
// of each chart of a task reads its own entries from it instead of passing
// over the whole task. Made only of a run sequence the walk passes without a
// refusal; any other is walked as it stands. Each thread keeps its own, as
// its walks point into it.
struct TaskBlockIndex {
  // True only for an index that was built to its end. The default state has it false, so an
  // abandoned build can't be mistaken for a task without blocks.
  bool known = false;
  std::uint64_t shape = 0;
  std::uint64_t task = 0;
  std::unordered_map<std::uint64_t, std::vector<BlockEntry>> byBody;
};
// Holds one task at a time: asking for another task replaces the whole index. A walk alternating
// between tasks therefore rebuilds it at each MODE_FIRST, while the charts of one task share it.
thread_local TaskBlockIndex g_taskBlocks;

// State of the one V6 walk a thread can have open; a new MODE_FIRST ends the former one. container
// is the task or the group being passed at the moment, and body is the chart body whose blocks are
// delivered.
alignas(8) thread_local struct BlocksV6State {
  Cursor cursor;
  std::uint64_t container = 0, body = 0;
  // The walk through the index (while the store's shape stands as it was
  // indexed): the chart's entries, the next one to deliver and the shape.
  bool indexed = false;
  // Points into g_taskBlocks, or to a shared empty list when the chart has no entries in the task.
  // It must not outlive a rebuild of the index; the rebuild happens only within MODE_FIRST, which
  // sets this pointer anew.
  const std::vector<BlockEntry>* entries = nullptr;
  // Counts the entries handed out so far, so entry next - 1 is the last one delivered. The change
  // from the index to the plain walk relies on this.
  std::size_t next = 0;
  std::uint64_t shape = 0;
} g_blocksV6;
// State of the walk between a start and an end object. container stays the task for the whole
// walk, as groups are not entered by this code, and end is compared with each delivered block.
alignas(8) thread_local struct BlocksState {
  Cursor cursor;
  std::uint64_t container = 0, end = 0;
} g_blocks;
struct BodyState {
  Cursor cursor;
  std::uint64_t body = 0;
};
// One state per exported function and thread: walks of two different functions may be interleaved
// on a thread, but a second walk of the same function takes the place of the first.
alignas(8) thread_local BodyState g_interfaceVars, g_interfaceOutVars;
alignas(8) thread_local Cursor g_typeVars, g_connectedOutVars, g_functionOutVars;

// ---- Shared steps -----------------------------------------------------------------

// The body of a Jix chart. Refusals and the failed look-up at the reader's
// locations.
std::uint64_t jixBody(Call& c, std::uint64_t chart, std::uint16_t notChartAt, std::uint16_t replicationAt,
                      std::uint16_t notJixAt, std::uint64_t* body) {
  // The chart itself holds no blocks or variables for this reader; they hang on its body, found
  // through the replication id. The three locations keep apart an object that is no chart, a
  // failed look-up and a chart whose body is of another kind.
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, notChartAt);
  std::uint64_t b = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &b); failed(r)) return c.callee(r, replicationAt);
  if (kindOf(b) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, notJixAt);
  *body = b;
  return 0;
}

// ---- Blocks -----------------------------------------------------------------------

struct FillAt {
  // Locations to report for a failed block record, type record, mapping look-up and an unexpected
  // mapped kind. The two block walks number their steps differently, so each passes its own set.
  std::uint16_t block, type, mapping, kind;
};

// What a block record takes from its block type, kept per type while the
// records it is read from stand as they were (stamp): the blocks of a chart
// mostly share a few types, whose records and mappings are read once instead
// of once a block.
struct TypeFields {
  std::int32_t flag446 = 0, flag448 = 0, kind442 = 0, resourceKind = 0;
  std::uint16_t resourceNumber = 0;
  // Sized from the output field itself, so that the copies between memo and record, in both
  // directions, have the same length and carry the terminator and padding along.
  char name[sizeof OutY5JixBlock{}.typeName] = {};
};
// Maps a block type to its fields under one records stamp. find is given the stamp and keep is
// not, so keep belongs after a find with the current stamp, as in fillBlock.
thread_local gen::StampMemo<TypeFields> g_typeMemo;

// Must cover the same fields as fillType. A field added there has to be added to TypeFields, here
// and to the copy in fillBlock, or blocks served from the memo would lack it.
void putType(const TypeFields& f, OutY5JixBlock* out) {
  out->typeFlag446 = f.flag446;
  out->typeFlag448 = f.flag448;
  out->typeKind442 = f.kind442;
  std::memcpy(out->typeName, f.name, sizeof out->typeName);
  out->resourceKind = f.resourceKind;
  out->resourceNumber = f.resourceNumber;
}

// Declared ahead because fillBlock uses it for both the memo's misses and the calls without a
// stamp.
std::uint64_t fillType(Call& c, std::uint64_t type, OutY5JixBlock* out, const FillAt& at);

// stamp: the records stamp of gen::kBlockTypeMappingKinds (the type's record
// and what its mapping reads) the caller has just read, under which the
// type's fields may be taken from (and kept in) the memo; null: read anew.
std::uint64_t fillBlock(Call& c, std::uint64_t block, OutY5JixBlock* out, const FillAt& at,
                        const std::uint64_t* stamp = nullptr) {
  const std::uint16_t t = c.t();
  // Clearing the record first matters beyond tidiness: fillType leaves the resource kind and
  // number alone for a type that isn't mapped, and these must then read as 0.
  std::memset(out, 0, sizeof *out);
  out->blockId = block;
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, block, OK_BLOCK, rec::block::kSize, &b); failed(r)) return c.callee(r, at.block);
  rec::block::name.get(b, out->blockName, sizeof out->blockName);
  const std::uint64_t type = rec::block::blockTypeId.get(b);
  // The plain walks come in without a stamp and pay for a fresh read of the type with each block;
  // only the indexed walk uses the memo.
  if (!stamp) return fillType(c, type, out, at);
  if (const TypeFields* known = g_typeMemo.find(*stamp, type)) {
    putType(*known, out);
    return 0;
  }
  // Returning before the memo is filled keeps failures out of it: a type that can't be read is
  // tried again for the next block and reports its own error each time.
  if (std::uint64_t w = fillType(c, type, out, at)) return w;
  TypeFields f;
  f.flag446 = out->typeFlag446;
  f.flag448 = out->typeFlag448;
  f.kind442 = out->typeKind442;
  std::memcpy(f.name, out->typeName, sizeof f.name);
  f.resourceKind = out->resourceKind;
  f.resourceNumber = out->resourceNumber;
  g_typeMemo.keep(type, f);
  return 0;
}

// The block type's fields of a block record, read from the type and its mapping.
std::uint64_t fillType(Call& c, std::uint64_t type, OutY5JixBlock* out, const FillAt& at) {
  // Fills only the type's part of the record and expects the caller to have zeroed it. Name, flags
  // and kind come from the type record, the resource kind and number from the type's mapping.
  const std::uint16_t t = c.t();
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, at.type);
  out->typeFlag446 = rec::block_type::flagC.get(bt);
  out->typeFlag448 = rec::block_type::operatorFlag.get(bt);
  out->typeKind442 = rec::block_type::typeKind.get(bt);
  rec::block_type::name.get(bt, out->typeName, sizeof out->typeName);
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, type, &m, 0); failed(r)) return c.callee(r, at.mapping);
  // An unmapped type is no error. The record keeps resource kind 0 and number 0, which no mapped
  // kind below produces for the kind, as those start at 1.
  if (!m.mapped) return 0;
  // The kind of the mapped object chooses the number delivered: a type mapped to an OK_Y5_FC
  // object, for instance, gives resourceKind 2. A mapping to any other kind is refused rather than
  // delivered as 0, which would look unmapped.
  switch (kindOf(m.mappedObjectId)) {
    case OK_Y5_FB: out->resourceKind = 1; break;
    case OK_Y5_FC: out->resourceKind = 2; break;
    case OK_Y5_SFB: out->resourceKind = 3; break;
    case OK_Y5_SFC: out->resourceKind = 4; break;
    default: return c.fail(RES_INVALID_VALUE, at.kind);
  }
  out->resourceNumber = m.part.blockType.resourceNumber;
  return 0;
}

// The LK_CONTENT parent of a block; a block without one is inconsistent.
std::uint64_t holderOf(Call& c, std::uint64_t block, std::uint64_t* holder, std::uint16_t noneAt,
                            std::uint16_t failAt) {
  // A missing parent is told apart from a failed call, because it means that the block stands in a
  // run sequence without belonging to a chart body, which is reported as inconsistent data.
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, holder);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// The object a run-sequence entry runs: an element is converted, a runtime
// group stands for itself.
std::uint64_t runs(Call& c, std::uint64_t task, std::uint64_t entry, std::uint64_t* object, std::uint16_t at) {
  *object = entry;
  // The conversion works in place on *object, which is why the entry is copied there first.
  // Entries of other kinds go back unconverted and the callers' switches decide whether to take
  // them.
  if (kindOf(entry) != OK_PROC_SEQ_ELEM) return 0;
  if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, object); failed(r)) return c.callee(r, at);
  return 0;
}

// Passes the whole run sequence of the task, enters each group once and counts the blocks whose
// holder is the chart's body. With A, a group of B and C, and D in the task, and only A and C in
// the chart, the count is 2. count is raised along the way, so it is meaningful only with RES_OK.
std::uint64_t blocksCountV6(Call& c, std::uint64_t chart, std::uint64_t task, std::int32_t* count) {
  const std::uint16_t t = c.t();
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = jixBody(c, chart, 5, 3, 4, &body)) return r;
  std::uint8_t outer[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t entry = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_RUN_SEQ, task, outer, &entry);
    const std::uint32_t e = errorId(r);
    // Reached when the task has no entries at all. A sequence with entries normally ends at the
    // TMS_LINK_LAST check below, after its last entry has been handled.
    if (e == TMS_LINK_NONE) break;
    if (!isChild(e)) return c.callee(r, 16);
    std::uint64_t object = 0;
    if (std::uint64_t w = runs(c, task, entry, &object, 6)) return w;
    switch (kindOf(object)) {
      case OK_BLOCK: {
        std::uint64_t holder = 0;
        if (std::uint64_t w = holderOf(c, object, &holder, 13, 14)) return w;
        // A task runs blocks of many charts, so blocks held by another body are passed over
        // without an error.
        if (holder == body) ++*count;
        break;
      }
      case OK_PROC_GROUP: {
        // The group gets a cursor of its own, as the outer one must keep its place in the task for
        // when the group is done.
        std::uint8_t inner[16] = {};
        for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
          std::uint64_t sub = 0;
          std::uint64_t x = tms_PcLinkNext(t, m, LK_RUN_SEQ, object, inner, &sub);
          const std::uint32_t f = errorId(x);
          if (f == TMS_LINK_NONE) break;
          if (!isChild(f)) return c.callee(x, 12);
          std::uint64_t ran = 0;
          if (std::uint64_t w = runs(c, task, sub, &ran, 7)) return w;
          const std::uint16_t k = kindOf(ran);
          if (k == OK_BLOCK) {
            std::uint64_t holder = 0;
            if (std::uint64_t w = holderOf(c, ran, &holder, 9, 10)) return w;
            if (holder == body) ++*count;
          } else if (k == OK_PROC_GROUP) {
            return c.fail(RES_INVALID_VALUE, 8);  // only one level of groups is counted
          } else if (k != OK_SFC_BODY) {
            return c.fail(RES_INVALID_VALUE, 11);
          }
          // The last child arrives together with this code, so the test stands after the child was
          // counted. Testing it earlier would lose the last block of each group.
          if (f == TMS_LINK_LAST) break;
        }
        break;
      }
      case OK_SFC_BODY: break;
      default: return c.fail(RES_INVALID_VALUE, 15);
    }
    // Ends the task's walk after the last entry, for the same reason as in the group: the entry
    // delivered with this code still counts.
    if (e == TMS_LINK_LAST) break;
  }
  return c.end(RES_OK, 17);
}

// Adds the block entries of a container's run sequence (groups entered) to
// the index; false when the walk would refuse something there (a failed
// call, an entry of another kind, a block without a chart) or groups nest
// deeper than any program's.
bool indexEntries(std::uint16_t t, std::uint64_t task, std::uint64_t container, TaskBlockIndex* index, int depth) {
  // The task is entered with depth 0 and each group adds 1, so depths 0 to 64 are read and 65
  // gives up. This also ends the recursion if groups were linked in a circle.
  if (depth > 64) return false;
  // Each level of the recursion has its own cursor, so the walk of a container goes on undisturbed
  // after a group in it has been read.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t entry = 0;
    const std::uint32_t e = errorId(tms_PcLinkNext(t, mode, LK_RUN_SEQ, container, cursor, &entry));
    if (e == TMS_LINK_NONE) return true;
    if (!isChild(e)) return false;
    std::uint64_t object = entry;
    // Errors are not reported from here. Giving up makes the caller walk the sequence entry by
    // entry, and that walk raises the refusal at its proper location, after delivering the blocks
    // in front of it.
    if (kindOf(entry) == OK_PROC_SEQ_ELEM && failed(srv_ObjectProcSeqElemIdConvert(t, task, &object))) return false;
    switch (kindOf(object)) {
      case OK_BLOCK: {
        std::uint64_t holder = 0;
        if (failed(tms_PcLinkParentGet(t, LK_CONTENT, object, &holder))) return false;
        // The entry is stored as found, before conversion. An element E in group G that runs block
        // B is kept as {E, G, B} under the body holding B, and the order of the pushes is the run
        // order.
        index->byBody[holder].push_back(BlockEntry{entry, container, object});
        break;
      }
      case OK_PROC_GROUP:
        // The group's blocks are added at the point where the group stands, so each chart's list
        // follows the same order as the plain walk, which also goes into a group before moving
        // past it.
        if (!indexEntries(t, task, object, index, depth + 1)) return false;
        break;
      case OK_SFC_BODY: break;
      default: return false;
    }
    if (e == TMS_LINK_LAST) return true;
  }
}

// The chart's entries from the task's index, made anew when the store's
// shape changed; null when the task's run sequence is to be walked as it
// stands.
const std::vector<BlockEntry>* indexedEntries(std::uint16_t t, std::uint64_t task, std::uint64_t body,
                                              std::uint64_t* shape) {
  // The stamp is handed to the caller as well, which keeps it to notice later that the links have
  // changed since the index was made.
  if (failed(tms_ShapeStampGet(t, shape))) return nullptr;
  TaskBlockIndex& x = g_taskBlocks;
  if (!(x.known && x.shape == *shape && x.task == task)) {
    // The outdated index is dropped before the new one is tried, so that a failed build leaves
    // none behind. This invalidates pointers into it, which is fine here because the only caller
    // has just reset its walk.
    x = TaskBlockIndex{};
    TaskBlockIndex made;
    if (!indexEntries(t, task, task, &made, 0)) return nullptr;
    // The stamp is read a second time after the build: if links changed meanwhile, the index could
    // mix two states of the run sequence, and it is thrown away.
    std::uint64_t after = 0;
    if (failed(tms_ShapeStampGet(t, &after)) || after != *shape) return nullptr;
    made.known = true;
    made.shape = *shape;
    made.task = task;
    // Only a complete index is moved into place. The pointer to a chart's entries is taken after
    // this move.
    x = std::move(made);
  }
  // A chart without blocks in this task gets an empty list, not null. Null would tell the caller
  // to walk the whole task just to find nothing.
  static const std::vector<BlockEntry> none;
  auto at = x.byBody.find(body);
  return at == x.byBody.end() ? &none : &at->second;
}

std::uint64_t blocksGetV6(Call& c, std::int32_t mode, std::uint64_t chart, std::uint64_t task,
                          OutY5JixBlock* out) {
  const std::uint16_t t = c.t();
  BlocksV6State& s = g_blocksV6;
  if (mode == MODE_FIRST) {
    // Only MODE_FIRST looks at the chart; later calls use the body kept here. The task is still
    // read on each call, to convert entries and to compare with the index.
    s = BlocksV6State{};
    if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 2);
    std::uint64_t body = 0;
    if (std::uint64_t r = jixBody(c, chart, 5, 3, 4, &body)) return r;
    s.container = task;
    s.body = body;
    s.cursor.started = true;
    // Done last, when task and body are known to be valid. container and body are set in any case,
    // because the walk may have to leave the index later and go on with them.
    s.entries = indexedEntries(t, task, body, &s.shape);
    s.indexed = s.entries != nullptr;
  } else if (!s.cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  if (s.indexed) {
    // Both stamps are read on every call, since anything may have been written between two calls.
    // The shape stamp guards the list of entries, the records stamp the memo of type fields that
    // fillBlock consults.
    std::uint64_t shape = 0, stamp = 0;
    if (failed(tms_ShapeStampGet(t, &shape)) || shape != s.shape || g_taskBlocks.shape != s.shape ||
        g_taskBlocks.task != task ||
        failed(tms_RecordsStampGet(t, gen::kBlockTypeMappingKinds, gen::kBlockTypeMappingKindCount, &stamp))) {
      // The store's shape changed under the walk (or its index went): it goes
      // on over the run sequence as it stands, from the last entry it
      // delivered.
      s.indexed = false;
      if (s.next > 0) {
        // With next at 3, entries 0 to 2 have been delivered and the walk resumes from entry 2.
        // Entries of other charts that follow are passed over by the plain walk below.
        const BlockEntry& last = (*s.entries)[s.next - 1];
        s.container = last.container;
        // The iterator is put on the last delivered entry, in the container it stood in when
        // indexed, so the next step gives the one after it. If that container is a group, the loop
        // below climbs out at its end.
        if (std::uint64_t r = tms_PcLinkIteratorSet(t, LK_RUN_SEQ, last.entry, last.container, s.cursor.bytes);
            failed(r))
          return c.callee(r, 14);
        mode = MODE_NEXT;
      } else {
        // Nothing has been delivered yet, so container is still the task from MODE_FIRST and the
        // plain walk simply begins at its first entry, even though the caller asked for MODE_NEXT.
        mode = MODE_FIRST;
      }
      s.entries = nullptr;
    } else {
      if (s.next >= s.entries->size()) return c.end(RES_NO_BLOCK, 20);
      // next moves on before the block is read. A block whose record fails is therefore reported
      // once and the following MODE_NEXT goes on behind it.
      const std::uint64_t block = (*s.entries)[s.next++].block;
      if (std::uint64_t w = fillBlock(c, block, out, {15, 16, 17, 18}, &stamp)) return w;
      return c.end(RES_OK, 19);
    }
  }
  // Goes on until a block of the chart, the end of the task or an error is met. The cursor and
  // container stay in the state, so the next call resumes exactly behind the delivered block.
  for (std::int32_t m = mode;;) {
    std::uint64_t entry = 0;
    std::uint64_t r = tms_PcLinkNext(t, m, LK_RUN_SEQ, s.container, s.cursor.bytes, &entry);
    m = MODE_NEXT;
    const std::uint32_t e = errorId(r);
    // The loop doesn't look at TMS_LINK_LAST; it asks once more and acts on this answer. That way
    // an empty group and a finished one take the same path.
    if (e == TMS_LINK_NONE) {
      const std::uint16_t k = kindOf(s.container);
      if (k == OK_AS_TASK) return c.end(RES_NO_BLOCK, 20);
      if (k != OK_PROC_GROUP) return c.fail(RES_INVALID_VALUE, 13);
      // Climb out of the group and go on after it.
      std::uint64_t parent = 0;
      std::uint64_t p = tms_PcLinkParentGet(t, LK_RUN_SEQ, s.container, &parent);
      if (errorId(p) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 10);
      if (failed(p)) return c.callee(p, 11);
      // The group is itself an entry of its parent's run sequence, so the iterator can be set on
      // it there. In a task of A, G and D, the end of G puts the walk on G in the task, and the
      // next step gives D.
      if (std::uint64_t w = tms_PcLinkIteratorSet(t, LK_RUN_SEQ, s.container, parent, s.cursor.bytes); failed(w))
        return c.callee(w, 12);
      // Changed only now, because the old container was needed as the entry for the iterator.
      s.container = parent;
      continue;
    }
    if (!isChild(e)) return c.callee(r, 14);
    std::uint64_t object = 0;
    if (std::uint64_t w = runs(c, task, entry, &object, 6)) return w;
    switch (kindOf(object)) {
      case OK_BLOCK: {
        std::uint64_t holder = 0;
        if (std::uint64_t w = holderOf(c, object, &holder, 7, 8)) return w;
        // This break leaves the switch only; the loop goes on to the next entry.
        if (holder != s.body) break;
        if (std::uint64_t w = fillBlock(c, object, out, {15, 16, 17, 18})) return w;
        return c.end(RES_OK, 19);
      }
      case OK_PROC_GROUP:
        // Entering a group needs no stack: the cursor is started anew in it, and the way back is
        // found through the parent link. Groups within groups are followed in the same way.
        s.container = object;
        m = MODE_FIRST;
        break;
      case OK_SFC_BODY: break;
      default: return c.fail(RES_INVALID_VALUE, 9);
    }
  }
}

// Kinds accepted as the start and end of a walk.
bool blockLike(std::uint16_t k) { return k == OK_CHART || k == OK_BLOCK || k == OK_PROC_GROUP; }

// Places the walk of a task's run sequence one step before the start
// object's place in the task.
std::uint64_t blocksStart(Call& c, std::uint64_t task, std::uint64_t start) {
  const std::uint16_t t = c.t();
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  // An object can have several run-sequence elements, in different tasks. They are passed in order
  // until one is found that stands in this task, directly or within a group of it; elements of
  // other tasks are skipped.
  for (std::int32_t mode = MODE_FIRST; !first; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_PROC_SEQ_ELEM, start, cursor, &element);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) break;
    if (!isChild(e)) return c.callee(r, 12);
    std::uint64_t parent = 0;
    std::uint64_t p = tms_PcLinkParentGet(t, LK_RUN_SEQ, element, &parent);
    if (errorId(p) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 7);
    if (failed(p)) return c.callee(p, 8);
    switch (kindOf(parent)) {
      case OK_AS_TASK:
        if (parent == task) first = element;
        break;
      case OK_PROC_GROUP: {
        std::uint64_t owner = 0;
        std::uint64_t q = tms_PcLinkParentGet(t, LK_RUN_SEQ, parent, &owner);
        if (errorId(q) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 9);
        if (failed(q)) return c.callee(q, 10);
        // For a start object inside a group the walk begins at the group's own entry, as the
        // iterator runs over the entries of the task and not over those of the group.
        if (owner == task) first = parent;  // the group's place in the task
        break;
      }
      default: return c.fail(RES_INVALID_VALUE, 11);
    }
    if (e == TMS_LINK_LAST) break;
  }
  if (!first) return c.fail(RES_INVALID_VALUE, 13);
  BlocksState& s = g_blocks;
  s.container = task;
  if (std::uint64_t r = tms_PcLinkIteratorSet(t, LK_RUN_SEQ, first, task, s.cursor.bytes); failed(r))
    return c.callee(r, 14);
  std::uint64_t before = 0;
  // The caller always steps forward with MODE_NEXT, so the iterator has to stand in front of the
  // start. In a task of P, Q and R with start Q, the step back gives P, and the first MODE_NEXT
  // then delivers Q.
  std::uint64_t r = tms_PcLinkPrev(t, MODE_NEXT, LK_RUN_SEQ, task, s.cursor.bytes, &before);
  if (errorId(r) == TMS_LINK_NONE) before = 0;  // the start is the first entry: start before it
  else if (failed(r)) return c.callee(r, 15);
  if (std::uint64_t w = tms_PcLinkIteratorSet(t, LK_RUN_SEQ, before, task, s.cursor.bytes); failed(w))
    return c.callee(w, 16);
  return 0;
}

std::uint64_t blocksGet(Call& c, std::int32_t mode, std::uint64_t task, std::uint64_t start, std::uint64_t end,
                             OutY5JixBlock* out) {
  BlocksState& s = g_blocks;
  if (mode == MODE_FIRST) {
    // Task, start and end are taken at MODE_FIRST only; later calls work from the state and ignore
    // these arguments.
    s = BlocksState{};
    if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 2);
    if (!blockLike(kindOf(start))) return c.fail(RES_NOT_BLOCK, 3);
    if (!blockLike(kindOf(end))) return c.fail(RES_NOT_BLOCK, 4);
    if (std::uint64_t r = blocksStart(c, task, start)) return r;
    s.end = end;
    s.cursor.started = true;
  } else if (!s.cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t element = 0;
  // MODE_NEXT is right even for the first call, because blocksStart has left the iterator one step
  // before the start. MODE_FIRST would begin at the top of the task instead.
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), MODE_NEXT, LK_RUN_SEQ, s.container, srv_SelectProcSeqElemBlocks,
                                             s.cursor.bytes, &element);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_BLOCK, 25);
  if (!isChild(e)) return c.callee(r, 26);
  std::uint64_t block = element;
  if (std::uint64_t w = srv_ObjectProcSeqElemIdConvert(c.t(), s.container, &block); failed(w)) return c.callee(w, 17);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 18);
  if (std::uint64_t w = fillBlock(c, block, out, {19, 20, 21, 22})) return w;
  // The block comes with this answer and is valid. It is given both for the last entry the walk
  // finds and for the block named as end, whichever is reached first; a separate RES_NO_BLOCK is
  // the answer when there is nothing more to deliver.
  if (e == TMS_LINK_LAST || block == s.end) return c.end(RES_LAST_ITEM_BLOCK, 24);
  return c.end(RES_OK, 23);
}

// ---- Counts -----------------------------------------------------------------------

TmsFilter interfaceFilter(std::int32_t selector) {
  switch (selector) {
    case 1: return srv_SelectInVars;
    case 2: return srv_SelectOutVars;
    case 3: return srv_SelectInOutVars;
    default: return srv_SelectParas;
  }
}

// Unlike the interface of a chart, a block type also has selector 4 for static variables. The
// default filters nothing here because countChildren sets EN and ENO aside itself.
TmsFilter typeCountFilter(std::int32_t selector) {
  switch (selector) {
    case 1: return srv_SelectInVarTypes;
    case 2: return srv_SelectOutVarTypes;
    case 3: return srv_SelectInOutVarTypes;
    case 4: return srv_SelectStaticVarTypes;
    default: return srv_NoFilter;
  }
}

TmsFilter typeGetFilter(std::int32_t selector, std::int32_t emFlag) {
  // Exactly 1 chooses the Em filters; any other value counts as not set. For selectors outside 1
  // to 4 the flag makes no difference.
  const bool em = emFlag == 1;
  switch (selector) {
    case 1: return em ? srv_SelectEmInVarTypes : srv_SelectInVarTypesFilterEnable;
    case 2: return em ? srv_SelectEmOutVarTypes : srv_SelectOutVarTypesFilterEnable;
    case 3: return em ? srv_SelectEmInOutVarTypes : srv_SelectInOutVarTypesFilterEnable;
    case 4: return em ? srv_SelectEmStaticVarTypes : srv_SelectStaticVarTypesFilterEnable;
    default: return srv_FilterVarTypesENAndENO;
  }
}

// Counts the children of parent over link that filter takes and that are of
// kind (else RES_INVALID_VALUE at wrongAt); a failed step at failAt.
std::uint64_t countChildren(Call& c, std::uint16_t link, std::uint64_t parent, TmsFilter filter,
                                 std::uint16_t kind, std::int32_t* count, std::uint16_t wrongAt, std::uint16_t failAt,
                                 bool enAndEnoAside = false, std::uint16_t filterAt = 0) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    // A null filter means all children, and needs the plain link call. The parent having no
    // children leaves the count as it was and is a success.
    std::uint64_t r = filter ? tms_PcLinkNextWithFilter(c.t(), mode, link, parent, filter, cursor, &child)
                             : tms_PcLinkNext(c.t(), mode, link, parent, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (!isChild(e)) return c.callee(r, failAt);
    // A child of another kind ends the count with an error instead of being skipped, so a filter
    // that lets through something unexpected doesn't pass unnoticed.
    if (kindOf(child) != kind) return c.fail(RES_INVALID_VALUE, wrongAt);
    bool counts = true;
    if (enAndEnoAside) {
      // The filter is called directly here and its answer has three meanings: 0 leaves the child
      // out, a positive value takes it, and a negative one is an error id with its sign turned, so
      // -7 is reported as error 7.
      const std::int32_t f = srv_FilterVarTypesENAndENO(c.t(), child);
      if (f < 0) return c.fail(static_cast<std::uint32_t>(-f), filterAt);
      counts = f != 0;
    }
    if (counts) ++*count;
    if (e == TMS_LINK_LAST) return 0;
  }
}

// ---- Variable readers ---------------------------------------------------------------

struct EndAt {
  std::uint16_t ok, last, none, link;
};
// The last item is delivered together with RES_LAST_ITEM, so its record is as complete as any
// other. Only RES_NO_ITEM, answered earlier by the readers, comes without an item.
std::uint64_t itemEnd(Call& c, bool last, const EndAt& at) {
  return last ? c.end(RES_LAST_ITEM, at.last) : c.end(RES_OK, at.ok);
}

std::uint64_t jixInterfaceVar(Call& c, std::int32_t mode, std::uint64_t chart, std::int32_t selector,
                              OutY5Var* out) {
  const std::uint16_t t = c.t();
  BodyState& s = g_interfaceVars;
  if (mode == MODE_FIRST) {
    s = BodyState{};
    // The body is looked up once and kept; on MODE_NEXT the chart argument is not read. The
    // selector is read on each call, so it should stay the same throughout a walk.
    if (std::uint64_t r = jixBody(c, chart, 4, 2, 3, &s.body)) return r;
    s.cursor.started = true;
  } else if (!s.cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  bool last = false, none = false;
  // The child's id goes straight into the record, and all further steps read from there. If one of
  // them fails, the record is left partly filled and only the error result counts.
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, s.body, interfaceFilter(selector), s.cursor.bytes, &out->id,
                                  &last, &none, 15))
    return r;
  if (none) return c.end(RES_NO_ITEM, 14);
  if (kindOf(out->id) != OK_PARA) return c.fail(RES_INVALID_VALUE, 5);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, out->id, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 6);
  const std::uint64_t type = rec::para::paraTypeId.get(p);
  // The value belongs to the parameter itself, while direction, data type and length are read from
  // its type record below.
  if (std::uint64_t r = valueText(c, out->id, true, out->value, 7, 8)) return r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r)) return c.callee(r, 9);
  putTypeFields(pt, out);
  if (std::uint64_t r = paraName(c, out->id, out->name, 10)) return r;
  if (std::uint64_t r = comment(c, out->id, out->comment, 11)) return r;
  return itemEnd(c, last, {12, 13, 14, 15});
}

std::uint64_t blockTypeVar(Call& c, std::int32_t mode, std::uint64_t blockType, std::int32_t selector,
                           std::int32_t emFlag, OutY5Var* out) {
  const std::uint16_t t = c.t();
  if (mode == MODE_FIRST) g_typeVars = Cursor{};
  // Checked on every call, not only the first, because the block type is not kept in the state:
  // each MODE_NEXT takes it from its argument as the parent to walk.
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  if (mode == MODE_FIRST) g_typeVars.started = true;
  else if (!g_typeVars.started) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_TYPE_MEMBER, blockType, typeGetFilter(selector, emFlag),
                                  g_typeVars.bytes, &out->id, &last, &none, 13))
    return r;
  if (none) return c.end(RES_NO_ITEM, 12);
  // The children here are parameter types, not parameters, so the value is read as that of a type
  // and the record is filled from the child directly, without a second look-up.
  if (std::uint64_t r = valueText(c, out->id, false, out->value, 5, 6)) return r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, out->id, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
    return c.callee(r, 7);
  putTypeFields(pt, out);
  const std::uint64_t structType = rec::para_type::structTypeId.get(pt);
  if (std::uint64_t r = objectName(c, out->id, out->name, 8)) return r;
  if (std::uint64_t r = comment(c, out->id, out->comment, 9)) return r;
  // Comes last and adds nothing to the record; it only makes the call fail when the structure type
  // behind the variable doesn't pass the server's check. A type id of 0 means there is none to
  // check.
  if (structType)
    if (std::uint64_t r = srv_StructParaCheck(t, structType); failed(r)) return c.callee(r, 4);
  return itemEnd(c, last, {10, 11, 12, 13});
}

std::uint64_t structTypeElem(Call& c, std::int32_t mode, std::uint64_t type, std::uint8_t* cursor,
                             OutY5VarTypeElem* out) {
  const std::uint16_t t = c.t();
  // The type is resolved anew on each call, as this walk has no state here: its position lies in
  // the caller's cursor, which makes nested walks over structures possible on one thread.
  std::uint64_t structType = type;
  switch (kindOf(type)) {
    case OK_PARA_TYPE: {
      const void* pt = nullptr;
      if (std::uint64_t r = recordRead(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
        return c.callee(r, 2);
      // Only a parameter type of this data type is taken as having a structure type to walk;
      // others are refused instead of being answered as empty.
      if (rec::para_type::dataType.get(pt) != 43) return c.fail(RES_INVALID_VALUE, 3);
      structType = rec::para_type::structTypeId.get(pt);
      break;
    }
    case OK_STRUCT_TYPE: break;
    default: return c.fail(RES_NOT_PARA_TYPE, 4);
  }
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_TYPE_MEMBER, structType, srv_NoFilter, cursor, &out->id, &last, &none,
                                  14))
    return r;
  if (none) return c.end(RES_NO_ITEM, 13);
  if (kindOf(out->id) != OK_PARA_TYPE) return c.fail(RES_INVALID_VALUE, 5);
  if (std::uint64_t r = valueText(c, out->id, false, out->value, 6, 7)) return r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, out->id, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
    return c.callee(r, 8);
  out->dataType = deliveredType(rec::para_type::dataType.get(pt));
  out->length = static_cast<std::uint16_t>(rec::para_type::length.get(pt));
  if (std::uint64_t r = objectName(c, out->id, out->name, 9)) return r;
  if (std::uint64_t r = comment(c, out->id, out->comment, 10)) return r;
  return itemEnd(c, last, {11, 12, 13, 14});
}

std::uint64_t structElem(Call& c, std::int32_t mode, std::uint64_t parameter, std::uint8_t* cursor, OutY5Var* out) {
  const std::uint16_t t = c.t();
  std::uint64_t para = parameter;
  if (mode == MODE_FIRST) {
    // A connection may be given in place of a parameter. The walk then goes over the elements of
    // the parameter at its sink end.
    if (kindOf(para) == OK_IK_CONNECTION) {
      std::uint64_t sink = 0;
      std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, parameter, &sink);
      // A connection without a sink is not passed on as a failed call. It is left to the kind
      // check below, which answers RES_NOT_PARA.
      if (failed(r) && errorId(r) != TMS_INVERSE_NONE) return c.callee(r, 12);
      para = sink;
    }
    if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  }
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, para, nullptr, cursor, &out->id, &last, &none, 14)) return r;
  if (none) return c.end(RES_NO_ITEM, 13);
  if (kindOf(out->id) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, out->id, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 4);
  const std::uint64_t type = rec::para::paraTypeId.get(p);
  if (std::uint64_t r = valueText(c, out->id, true, out->value, 5, 6)) return r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r)) return c.callee(r, 7);
  putTypeFields(pt, out);
  std::int32_t io = 0;
  // Replaces the direction that putTypeFields has just taken from the type by the one determined
  // for this parameter, so it has to stay after that call.
  if (std::uint64_t r = srv_IoTypeOfParaGet(t, out->id, &io); failed(r)) return c.callee(r, 8);
  out->ioKind = io;
  if (std::uint64_t r = paraName(c, out->id, out->name, 9)) return r;
  if (std::uint64_t r = comment(c, out->id, out->comment, 10)) return r;
  return itemEnd(c, last, {11, 12, 13, 14});
}

std::uint64_t interfaceOutVar(Call& c, std::int32_t mode, std::uint64_t chart, std::uint64_t* output,
                              std::uint64_t* source) {
  BodyState& s = g_interfaceOutVars;
  if (mode == MODE_FIRST) {
    s = BodyState{};
    if (std::uint64_t r = jixBody(c, chart, 4, 2, 3, &s.body)) return r;
    s.cursor.started = true;
  } else if (!s.cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  bool last = false, none = false;
  if (std::uint64_t r =
          nextChild(c, mode, LK_CONTENT, s.body, srv_SelectOutVars, s.cursor.bytes, output, &last, &none, 10))
    return r;
  if (none) return c.end(RES_NO_ITEM, 9);
  if (kindOf(*output) != OK_PARA) return c.fail(RES_INVALID_VALUE, 5);
  // Local on purpose: only the first source of the output is asked for, so this inner walk never
  // goes on. type and kind are needed as targets for the call and are not delivered.
  std::uint8_t state[16] = {};
  std::int32_t type = 0, kind = 0;
  std::uint64_t r = srv_ConnectSourcesGet(c.t(), MODE_FIRST, *output, srv_FilterTextualRefs, state, source, &type,
                                          &kind);
  const std::uint32_t e = errorId(r);
  // An output without a connection is still an item of the walk, delivered with source 0. Having
  // just one source, reported as the last connection, is equally a success.
  if (e == SRV_NO_CONNECTION) *source = 0;
  else if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 6);
  return itemEnd(c, last, {7, 8, 9, 10});
}

// The outputs and unconnected in/outs of a block through a filter.
std::uint64_t blockOutVar(Call& c, std::int32_t mode, std::uint64_t block, OutY5Var* out, TmsFilter filter,
                          Cursor& cursor) {
  const std::uint16_t t = c.t();
  // The cursor comes from the caller, one for each exported function, so both functions can share
  // this code without disturbing each other's walks.
  if (mode == MODE_FIRST) {
    cursor = Cursor{};
    if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
    cursor.started = true;
  } else if (!cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, block, filter, cursor.bytes, &out->id, &last, &none, 13))
    return r;
  if (none) return c.end(RES_NO_ITEM, 12);
  if (kindOf(out->id) != OK_PARA) return c.fail(RES_INVALID_VALUE, 3);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, out->id, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 4);
  const std::uint64_t type = rec::para::paraTypeId.get(p);
  // A parameter with a value of its own gives it; otherwise its type's default.
  const bool own = (rec::para::flags.get(p) & 0x02) != 0;
  if (std::uint64_t r = valueText(c, own ? out->id : type, false, out->value, 5, 6)) return r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r)) return c.callee(r, 7);
  putTypeFields(pt, out);
  if (std::uint64_t r = paraName(c, out->id, out->name, 8)) return r;
  if (std::uint64_t r = comment(c, out->id, out->comment, 9)) return r;
  return itemEnd(c, last, {10, 11, 12, 13});
}

// Counting children of an object: refusals before the count.
template <typename Work>
std::uint64_t counted(std::int32_t fid, std::uint16_t t, std::int32_t* count, Work work) {
  // Set before the call is opened, so that a caller sees 0 even when the call can't begin. The
  // null test comes after the opening because the refusal is recorded through the Call object.
  if (count) *count = 0;
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return work(c);
}

// A reader of one record per call: the record zeroed, refusals of a null
// record and of an unknown mode.
template <typename Record, typename Work>
std::uint64_t reader(std::int32_t fid, std::uint16_t t, std::int32_t mode, Record* out, Work work) {
  // The record is cleared ahead of everything else, so no data of a former item survives a refusal
  // or the end of a walk. This also means that a caller must save an item before asking for the
  // next one.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Checked here for all readers, so the walk functions can rely on a usable record and on a mode
  // that is either MODE_FIRST or MODE_NEXT.
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return work(c);
}

}  // namespace

}  // namespace talvex::gen::block_calls

namespace talvex::gen {
// At most 24 characters of a name and the terminator.
void putName(char* field25, const char* name) {
  // Clearing all 25 bytes supplies the terminator, since the copy never touches the last one. A
  // name of 30 characters is cut to its first 24.
  std::memset(field25, 0, 25);
  std::memcpy(field25, name, strnlen(name, 24));
}

// The value text of owner in the generator's notation into out (256 bytes).
// A value without a text in that notation (the server's SRV_VALUE_SYNTAX) is
// delivered empty.
std::uint64_t valueText(Call& c, std::uint64_t owner, bool paraValue, char* out, std::uint16_t getAt,
                        std::uint16_t convertAt) {
  char text[257] = {};
  // Parameters and other owners have different read calls. Passing false for a parameter, as
  // blockOutVar does, reads it through the general one.
  std::uint64_t r = paraValue ? srv_ParaValueGet(c.t(), owner, text) : srv_ValueGet(c.t(), owner, text, 0, 0);
  if (failed(r)) return c.callee(r, getAt);
  // Converts the text in place, from the notation it was read in to the generator's. The owner is
  // passed along with the text.
  r = srv_ValueFromIecConvert(c.t(), owner, SRV_NOTATION_GEN, text);
  // The whole buffer is cleared, not just its first character, because all 256 bytes are copied
  // out below.
  if (errorId(r) == SRV_VALUE_SYNTAX) std::memset(text, 0, sizeof text);
  else if (failed(r)) return c.callee(r, convertAt);
  std::memcpy(out, text, 256);
  return 0;
}

// io kind, data type and length of a parameter type into a variable record.
void putTypeFields(const void* type, OutY5Var* out) {
  // Callers that need another direction than the type's must overwrite it afterwards, as
  // structElem does.
  out->ioKind = rec::para_type::direction.get(type);
  out->dataType = deliveredType(rec::para_type::dataType.get(type));
  out->length = static_cast<std::uint16_t>(rec::para_type::length.get(type));
}

std::uint64_t paraName(Call& c, std::uint64_t para, char* field25, std::uint16_t at) {
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(c.t(), para, name); failed(r)) return c.callee(r, at);
  putName(field25, name);
  return 0;
}
std::uint64_t objectName(Call& c, std::uint64_t object, char* field25, std::uint16_t at) {
  char name[SRV_OBJECT_NAME_SIZE + 1] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), object, name); failed(r)) return c.callee(r, at);
  putName(field25, name);
  return 0;
}
std::uint64_t comment(Call& c, std::uint64_t object, char* field81, std::uint16_t at) {
  char text[82] = {};
  if (std::uint64_t r = srv_ParaCommGet(c.t(), object, text); failed(r)) return c.callee(r, at);
  // Copies 80 characters at most and ends the field at index 80, so field81 must have room for 81
  // bytes.
  std::memcpy(field81, text, 80);
  field81[80] = '\0';
  return 0;
}

// The next child of a walk into the record's id. *last: it was the last.
// Answers 0 with *none set when the walk is at its end.
std::uint64_t nextChild(Call& c, std::int32_t mode, std::uint16_t link, std::uint64_t parent, TmsFilter filter,
                        std::uint8_t* cursor, std::uint64_t* child, bool* last, bool* none, std::uint16_t failAt) {
  *none = false;
  std::uint64_t r = filter ? tms_PcLinkNextWithFilter(c.t(), mode, link, parent, filter, cursor, child)
                           : tms_PcLinkNext(c.t(), mode, link, parent, cursor, child);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) {
    *child = 0;
    *none = true;
    return 0;
  }
  // Both a plain child and the last one have to pass this test, as the line after it tells them
  // apart.
  if (!isChild(e)) return c.callee(r, failAt);
  *last = e == TMS_LINK_LAST;
  return 0;
}

}  // namespace talvex::gen

namespace talvex::gen::block_calls {

extern "C" {

TALVEX_API uint64_t gen_Y5JixBlocksCount(uint64_t chart, int32_t* count, uint16_t t) {
  return counted(kJixBlocksCount, t, count, [&](Call& c) -> std::uint64_t {
    std::uint64_t body = 0;
    if (std::uint64_t r = jixBody(c, chart, 4, 2, 3, &body)) return r;
    // Counts the blocks of the chart whatever task they run in, from the contents of its body. The
    // V6_0 count goes through the run sequence of one task instead.
    if (std::uint64_t r = countChildren(c, LK_CONTENT, body, srv_SelectRealBlocks, OK_BLOCK, count, 5, 6))
      return r;
    return c.end(RES_OK, 7);
  });
}

TALVEX_API uint64_t gen_Y5JixBlocksCountV6_0(uint64_t chart, uint64_t task, int32_t* count, uint16_t t) {
  return counted(kJixBlocksCountV6_0, t, count,
                 [&](Call& c) -> std::uint64_t { return blocksCountV6(c, chart, task, count); });
}

TALVEX_API uint64_t gen_Y5JixBlocksGet(int32_t mode, uint64_t task, uint64_t start, uint64_t end, OutY5JixBlock* block,
                                       uint16_t t) {
  return reader(kJixBlocksGet, t, mode, block,
                     [&](Call& c) -> std::uint64_t { return blocksGet(c, mode, task, start, end, block); });
}

TALVEX_API uint64_t gen_Y5JixBlocksGetV6_0(int32_t mode, uint64_t chart, uint64_t task, OutY5JixBlock* block,
                                           uint16_t t) {
  return reader(kJixBlocksGetV6_0, t, mode, block,
                     [&](Call& c) -> std::uint64_t { return blocksGetV6(c, mode, chart, task, block); });
}

TALVEX_API uint64_t gen_Y5JixInterfaceVarsCount(uint64_t chart, int32_t selector, int32_t* count, uint16_t t) {
  return counted(kJixInterfaceVarsCount, t, count, [&](Call& c) -> std::uint64_t {
    std::uint64_t body = 0;
    if (std::uint64_t r = jixBody(c, chart, 4, 2, 3, &body)) return r;
    if (std::uint64_t r = countChildren(c, LK_CONTENT, body, interfaceFilter(selector), OK_PARA, count, 5, 6))
      return r;
    return c.end(RES_OK, 7);
  });
}

TALVEX_API uint64_t gen_Y5StructElemsCount(uint64_t parameter, int32_t* count, uint16_t t) {
  return counted(kStructElemsCount, t, count, [&](Call& c) -> std::uint64_t {
    if (kindOf(parameter) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
    // Only a parameter is accepted, and its direct children are counted; elements nested deeper
    // belong to the count of their own parent.
    if (std::uint64_t r = countChildren(c, LK_CONTENT, parameter, nullptr, OK_PARA, count, 3, 4)) return r;
    return c.end(RES_OK, 5);
  });
}

TALVEX_API uint64_t gen_Y5BlockTypeHeaderGet(uint64_t blockType, char header[GEN_BLOCK_TYPE_HEADER_SIZE], uint16_t t) {
  if (header) std::memset(header, 0, GEN_BLOCK_TYPE_HEADER_SIZE);
  Call c(kBlockTypeHeaderGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!header) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), blockType, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, 3);
  const char* named = rec::block_type::headerName.raw(bt);
  // The type's header name is used if it has one, otherwise the type's name. An empty field is
  // recognised by its first character being the terminator.
  std::memcpy(header, named[0] ? named : rec::block_type::name.raw(bt), 8);
  header[GEN_BLOCK_TYPE_HEADER_SIZE - 1] = '\0';
  return c.end(RES_OK, 4);
}

TALVEX_API uint64_t gen_Y5BlockTypeInterfaceVarsCount(uint64_t blockType, int32_t selector, int32_t* count,
                                                      uint16_t t) {
  return counted(kBlockTypeInterfaceVarsCount, t, count, [&](Call& c) -> std::uint64_t {
    if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
    // true sets EN and ENO aside for every selector, with 4 as the location for an error of that
    // filter.
    if (std::uint64_t r = countChildren(c, LK_TYPE_MEMBER, blockType, typeCountFilter(selector), OK_PARA_TYPE,
                                             count, 3, 5, true, 4))
      return r;
    return c.end(RES_OK, 6);
  });
}

TALVEX_API uint64_t gen_Y5BlockTypeInterfaceVarsGet(int32_t mode, uint64_t blockType, int32_t selector,
                                                    int32_t emFlag, OutY5Var* var, uint16_t t) {
  return reader(kBlockTypeInterfaceVarsGet, t, mode, var,
                     [&](Call& c) -> std::uint64_t { return blockTypeVar(c, mode, blockType, selector, emFlag, var); });
}

TALVEX_API uint64_t gen_Y5StructElemsOfVarTypeGet(int32_t mode, uint64_t type, GenLinkCursor* cursor,
                                                  OutY5VarTypeElem* element, uint16_t t) {
  return reader(kStructElemsOfVarTypeGet, t, mode, element, [&](Call& c) -> std::uint64_t {
    // The reader checks only the record and the mode, so the caller's cursor needs its own test
    // before it is used.
    if (!cursor) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
    return structTypeElem(c, mode, type, reinterpret_cast<std::uint8_t*>(cursor->words), element);
  });
}

TALVEX_API uint64_t gen_Y5JixInterfaceVarsGet(int32_t mode, uint64_t chart, int32_t selector, OutY5Var* var,
                                              uint16_t t) {
  return reader(kJixInterfaceVarsGet, t, mode, var,
                     [&](Call& c) -> std::uint64_t { return jixInterfaceVar(c, mode, chart, selector, var); });
}

TALVEX_API uint64_t gen_Y5StructElemsGet(int32_t mode, uint64_t parameter, GenLinkCursor* cursor, OutY5Var* element,
                                         uint16_t t) {
  return reader(kStructElemsGet, t, mode, element, [&](Call& c) -> std::uint64_t {
    if (!cursor) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
    return structElem(c, mode, parameter, reinterpret_cast<std::uint8_t*>(cursor->words), element);
  });
}

TALVEX_API uint64_t gen_Y5JixInterfaceOutVarsGet(int32_t mode, uint64_t chart, uint64_t* output, uint64_t* source,
                                                 uint16_t t) {
  // Written without reader because the result is two separate ids rather than one record, which is
  // why the opening, null and mode checks are repeated here.
  if (output) *output = 0;
  Call c(kJixInterfaceOutVarsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!output || !source || badMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return interfaceOutVar(c, mode, chart, output, source);
}

TALVEX_API uint64_t gen_Y5ConnectedAndPassedOnOutVarsGet(int32_t mode, uint64_t block, OutY5Var* var, uint16_t t) {
  // Same walk as in gen_Y5FunctionOutVarsGet, with another filter and another cursor. Keeping the
  // cursors apart lets a caller run both walks over blocks side by side.
  return reader(kConnectedAndPassedOnOutVarsGet, t, mode, var, [&](Call& c) -> std::uint64_t {
    return blockOutVar(c, mode, block, var, srv_Y5SelectConnectedOutVarsAndNotConnectedInOutVars, g_connectedOutVars);
  });
}

TALVEX_API uint64_t gen_Y5FunctionOutVarsGet(int32_t mode, uint64_t block, OutY5Var* var, uint16_t t) {
  return reader(kFunctionOutVarsGet, t, mode, var, [&](Call& c) -> std::uint64_t {
    return blockOutVar(c, mode, block, var, srv_Y5SelectFunctionOutVarsAndNotConnectedInOutVars, g_functionOutVars);
  });
}

}  // extern "C"

}  // namespace talvex::gen::block_calls
