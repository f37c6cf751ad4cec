// The structure of a Q2 program as the Q2 generator reads it: counts over the
// run sequences, tasks with their Q2 attributes, each task's and runtime
// group's run sequence, the runtime groups, the block types in use and the
// parameter types of a block type, each with its alteration record.
#include <talvex/gen_q2.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/client/ods.h>
#include <morrin/q2/q2_program.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/para_type.h>
#include <records/proc_group.h>
#include <records/q2_task_map.h>

#include "gen_q2_common.h"
#include "inner_call.h"

namespace talvex::gen::q2_struct {
namespace {

// Ids under which results are reported. The exported functions hand theirs to InnerCall, while
// kCountByKind goes straight to rms_ResultSet, because countWalk works inside the caller's
// transaction and opens none of its own.
constexpr std::int32_t kBlocksCount = 0x21644;
constexpr std::int32_t kTasksCount = 0x21860;
constexpr std::int32_t kGroupsCount = 0x218A6;
constexpr std::int32_t kTasksGet = 0x21861;
constexpr std::int32_t kTaskAttrGet = 0x21838;
constexpr std::int32_t kTaskElemsGet = 0x21856;
constexpr std::int32_t kGroupsGet = 0x218A7;
constexpr std::int32_t kGroupBlocksGet = 0x2189C;
constexpr std::int32_t kBlockTypesGet = 0x2157C;
constexpr std::int32_t kBlockTypeParasGet = 0x21586;
constexpr std::int32_t kCountByKind = 0x21900;

using gen::kQ2NullAt;
namespace tm = rec::q2_task_map;

// Tested before a cursor's take(), which treats whatever is not MODE_FIRST as a continuation.
bool badMode(std::int32_t mode) { return mode != MODE_FIRST && mode != MODE_NEXT; }

// The position of an iterator kept between calls: a walk begun by MODE_FIRST
// over one object, which MODE_NEXT continues.
template <std::size_t N>
struct Cursor {
  bool started = false;
  // The object being walked, which need not be the id the caller passed: gen_Q2TasksGet stores the
  // program it found for the CPU, so two ids that lead to one program continue the same walk.
  std::uint64_t owner = 0;
  alignas(8) std::uint8_t bytes[N] = {};
  // Whether the mode may go on over owner (MODE_NEXT only after a MODE_FIRST
  // over the same object); MODE_FIRST starts the walk.
  bool take(std::int32_t mode, std::uint64_t of) {
    // Clearing the bytes drops whatever walk was in progress, so a cursor holds one walk at a time
    // and a restart doesn't depend on the previous one having reached its end.
    if (mode == MODE_FIRST) {
      std::memset(bytes, 0, N);
      started = true;
      owner = of;
      return true;
    }
    // A refusal changes nothing: after MODE_FIRST over A, a MODE_NEXT over B returns false, and a
    // later MODE_NEXT over A still goes on from where it stood.
    return started && owner == of;
  }
};
using LinkCursor = Cursor<16>;
using KeyCursor = Cursor<TMS_KEY_CURSOR>;

// One cursor per exported walk and per thread. A walk must therefore be continued on the thread
// that began it, and two walks of the same function can't be interleaved on one thread, since the
// second MODE_FIRST takes over the cursor. Different functions may be nested, for example
// gen_Q2TaskElemsGet inside a loop over gen_Q2TasksGet.
alignas(8) thread_local LinkCursor g_tasks, g_taskElems, g_groupBlocks, g_chartTypes;
alignas(8) thread_local KeyCursor g_groups, g_cpuTypes;

// A link walk's end: 35 (or the end of a filtered walk).
bool walkEnded(std::uint32_t e) { return e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED; }

// A stored record of at least end bytes, read; a shorter one is RES_DB_INCONSISTENT.
std::uint64_t readAt(InnerCall& c, std::uint64_t id, std::size_t end, const void** r,
                                std::uint16_t location) {
  // The caller must pass as end the end of the furthest field it will read through *r; fields
  // beyond that are not covered by the length check.
  if (std::uint64_t x = tms_ObjectRead(c.t(), id, r); failed(x)) return c.callee(x, location);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, location);
  return 0;
}

// The parent of a child over a link; 0 when it has none.
std::uint64_t parentOf(InnerCall& c, std::uint16_t link, std::uint64_t child, std::uint64_t* parent,
                                  std::uint16_t noneAt, std::uint16_t failAt) {
  *parent = 0;
  // A missing parent shows up either as TMS_NO_PARENT or as success with id 0. Both are tested
  // before the general failure, so that they are reported as RES_DB_INCONSISTENT at noneAt and not
  // as a failed callee at failAt.
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, child, parent);
  if (errorId(r) == TMS_NO_PARENT || (!failed(r) && *parent == 0)) return c.fail(RES_DB_INCONSISTENT, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// ---- Tasks ---------------------------------------------------------------------

struct TaskLocations {
  // Result locations for the steps of taskFill, which two exported functions share. Each passes
  // its own numbers, so a location identifies the step only together with the function id: a
  // failed alteration read is 5 in gen_Q2TasksGet and 3 in gen_Q2TaskAttrGet.
  std::uint16_t alteration, read, mapping, mapRead, od;
  bool testPresence;  // a task without map succeeds with its mapping fields 0
};

// Fills a task's attributes; *withoutMap tells that the presence test ended it.
std::uint64_t taskFill(InnerCall& c, std::uint64_t task, OutQ2TaskAttr* out, const TaskLocations& at,
                       bool* withoutMap) {
  *withoutMap = false;
  // Fields are written as the steps succeed, so a failure further down leaves the earlier ones
  // filled. Callers have to go by the result, not by the contents of out.
  if (std::uint64_t r = gen::q2AlterationGet(c, task, 0, &out->alteration, at.alteration); failed(r)) return r;
  const void* p = nullptr;
  // One length check serves the three fields copied below; reading a further field of the task
  // record may need a larger bound.
  if (std::uint64_t r = readAt(c, task, rec::as_task::priority.end(), &p, at.read); failed(r)) return r;
  // The raw field is copied at its full record width with no terminator added, so the destination
  // must be at least that wide.
  std::memcpy(out->name, rec::as_task::name.raw(p), rec::as_task::name.width);
  out->priority = rec::as_task::priority.get(p);
  out->sampleTime = rec::as_task::sampleTime.get(p);
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, task, &m, at.mapping); failed(r)) return r;
  // Only gen_Q2TaskAttrGet asks for this test. The remaining fields then keep the zeros from its
  // memset, and the call ends with RES_OK. Without the test the code goes straight on to the map
  // object.
  if (at.testPresence && !m.present()) {
    *withoutMap = true;
    return 0;
  }
  out->mapping34 = m.u16(SRV_Q2_MAPPING_TASK_VAR16);
  const void* q = nullptr;
  // From here on the data belongs to the map object that the mapping refers to, not to the task;
  // the object description fetched at the end is also that of the map object.
  if (std::uint64_t r = readAt(c, m.object(), tm::type2Value.end(), &q, at.mapRead); failed(r)) return r;
  out->attr152 = tm::taskType.get(q);
  out->attr153 = tm::map1.get(q);
  out->attr154 = tm::map2.get(q);
  out->attr156 = static_cast<std::uint32_t>(tm::type2Value.get(q));
  out->attr123 = tm::map3.get(q);
  out->attr125 = tm::map4.get(q);
  if (std::uint64_t r = srv_ODGet(c.t(), m.object(), &out->od); failed(r)) return c.callee(r, at.od);
  return 0;
}

// ---- Runtime groups and blocks -------------------------------------------------------

std::uint64_t groupFill(InnerCall& c, std::uint64_t group, const void* g, OutQ2RunElement* out,
                        std::uint16_t alterationAt, std::uint16_t mappingAt) {
  // kind tells the reader which member of the union u is filled: 0 for u.task, 2 for u.group and 3
  // for u.block. The record g must already be read and checked up to reduction.end(), as both
  // callers do, because no length is tested here.
  out->kind = 2;
  out->id = group;
  if (std::uint64_t r = gen::q2AlterationGet(c, group, 0, &out->u.group.alteration, alterationAt); failed(r))
    return r;
  std::memcpy(out->u.group.name, rec::proc_group::name.raw(g), rec::proc_group::name.width);
  out->u.group.procProp1 = rec::proc_group::phase.get(g);
  out->u.group.procProp2 = rec::proc_group::reduction.get(g);
  out->u.group.enable = rec::proc_group::enable.get(g);
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, group, &m, mappingAt); failed(r)) return r;
  out->u.group.mapping26 = m.u16(SRV_Q2_MAPPING_GROUP_VAR16);
  return 0;
}

// The members stand in the order of the numbers in the two tables below, which are initialised by
// position. A member inserted in the middle would shift the locations after it.
struct BlockLocations {
  std::uint16_t alteration, type, noElement, element, noContainer, container, mapping;
};
// The same step has a different number in each table: a block element without a container is
// reported at 13 by gen_Q2TaskElemsGet and at 11 by gen_Q2GroupBlocksGet.
constexpr BlockLocations kTaskElemsBlock{9, 10, 11, 12, 13, 14, 15};
constexpr BlockLocations kGroupBlocksBlock{7, 8, 9, 10, 11, 12, 13};

// A block delivered at one of its run-sequence elements.
std::uint64_t blockFill(InnerCall& c, std::uint64_t element, std::uint64_t block, const void* b,
                        OutQ2RunElement* out, const BlockLocations& at) {
  // The caller must have checked the block record b up to blockTypeId.end(), and must have zeroed
  // out, since mapping8 is not written for every block.
  OutQ2RunBlock& o = out->u.block;
  out->kind = 3;
  out->id = block;
  // The alteration is asked for the block together with the element; tasks, groups and types pass
  // 0 in that place.
  if (std::uint64_t r = gen::q2AlterationGet(c, block, element, &o.alteration, at.alteration); failed(r)) return r;
  std::memcpy(o.blockName, rec::block::name.raw(b), rec::block::name.width);
  o.blockKind = rec::block::instanceClass.get(b);
  const void* ty = nullptr;
  const std::uint64_t type = rec::block::blockTypeId.get(b);
  if (std::uint64_t r = readAt(c, type, rec::block_type::flagC.end(), &ty, at.type); failed(r)) return r;
  std::memcpy(o.typeName, rec::block_type::name.raw(ty), rec::block_type::name.width);
  // Reduced to 0 or 1, so a record value such as 4 is delivered as 1.
  o.typeFlag = rec::block_type::flagC.get(ty) != 0 ? 1 : 0;
  // A local position keeps this inner walk apart from the thread's cursors, one of which is in the
  // middle of the walk that delivered the element.
  alignas(8) std::uint8_t position[16] = {};
  std::uint64_t first = 0;
  // The container is derived from the block's first run-sequence element, not from the element
  // argument, so it is the same at whichever of its elements the block is delivered.
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROC_SEQ_ELEM, block, position, &first);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_DB_INCONSISTENT, at.noElement);
  // TMS_LINK_LAST is accepted because a block with a single element gets it on the very first
  // step, and first is then valid.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, at.element);
  if (std::uint64_t x = parentOf(c, LK_RUN_SEQ, first, &o.container, at.noContainer, at.container);
      failed(x))
    return x;
  // For other kinds mapping8 stays at the 0 from the caller's memset, and no mapping is looked up,
  // so a missing one can't fail the call.
  if (o.blockKind == 1) {
    gen::Q2Mapping m;
    if (std::uint64_t x = gen::q2MappingGet(c, block, &m, at.mapping); failed(x)) return x;
    o.mapping8 = m.u16(8);
  }
  return 0;
}

// The block or SFC chart body a run-sequence element runs, with its record.
std::uint64_t elementRuns(InnerCall& c, std::uint64_t element, std::uint64_t* runs, const void** rec,
                          std::uint16_t noneAt, std::uint16_t failAt, std::uint16_t readAt_) {
  // The element is the child on this link, so what it runs is found by going up to the parent. The
  // record length is not checked here, since the kind isn't known yet; callers test kindOf and
  // recordHolds before using the fields.
  if (std::uint64_t r = parentOf(c, LK_PROC_SEQ_ELEM, element, runs, noneAt, failAt); failed(r)) return r;
  if (std::uint64_t r = tms_ObjectRead(c.t(), *runs, rec); failed(r)) return c.callee(r, readAt_);
  return 0;
}

// Shared body of the three counting exports. which picks the counter to deliver: 0 for tasks, 1
// for groups, 3 for blocks; n[2] collects SFC chart bodies, which none of the three delivers.
std::uint64_t countOf(std::int32_t fid, std::uint64_t cpu, std::int32_t selector, std::int32_t* count,
                      std::uint16_t t, int which) {
  if (count) *count = 0;  // before the transaction begins
  InnerCall c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  // The selector has no other effect: 0 and 1 give the same number, and other values end the call
  // successfully with *count still 0. The CPU is resolved first, so a wrong one fails whatever the
  // selector is.
  if (selector < 0 || selector > 1) return c.end(RES_OK, 6);
  std::int32_t n[4] = {};
  if (std::uint64_t r = gen::gen_RunSeqObjectsCountByKind(c.t(), program, &n[0], &n[1], &n[2], &n[3]); failed(r))
    return c.callee(r, 5);
  // The transaction is ended before the number is handed out, so that *count stays 0 if ending it
  // fails.
  const std::uint64_t r = c.end(RES_OK, 6);
  if (!failed(r)) *count = n[which];
  return r;
}

// Adds up the objects in a run sequence by recursion, each container visiting its children. A
// program with one task, which holds a group of two block elements and beside it an SFC body
// element, gives tasks 1, groups 1, blocks 2 and sfcBodies 1. Elements are counted per occurrence,
// so a block run in two places counts twice.
std::uint64_t countWalk(std::uint16_t t, std::uint64_t obj, std::int32_t* tasks, std::int32_t* groups,
                        std::int32_t* sfcBodies, std::int32_t* blocks, int depth) {
  std::uint64_t result = 0;
  rms_ResultSet(RES_OK, 0, kCountByKind, &result);
  // Also used to finish successfully, with RES_OK and the location where the walk ended.
  auto fail = [&](std::uint32_t code, std::uint16_t location) {
    rms_ResultSet(code, location, kCountByKind, &result);
    return result;
  };
  auto callee = [&](std::uint64_t r, std::uint16_t location) {
    // The callee's result goes into result first, so that rms_ResultSet is called on it and not on
    // the RES_OK set at the start.
    result = r;
    rms_ResultSet(RES_CALLEE_FAILED, location, kCountByKind, &result);
    return result;
  };
  if (!obj) return fail(RES_INVALID_VALUE, 0);
  const std::uint16_t kind = kindOf(obj);
  // An element is a leaf of the recursion: it is counted by the kind of object it runs and has no
  // children to visit.
  if (kind == OK_PROC_SEQ_ELEM) {
    std::uint64_t runs = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_PROC_SEQ_ELEM, obj, &runs);
    if (errorId(r) == TMS_NO_PARENT || (!failed(r) && !runs)) return fail(RES_DB_INCONSISTENT, 1);
    if (failed(r)) return callee(r, 2);
    const std::uint16_t k = kindOf(runs);
    if (k == OK_BLOCK) ++*blocks;
    else if (k == OK_SFC_BODY) ++*sfcBodies;
    else return fail(RES_DB_INCONSISTENT, 3);
    return fail(RES_OK, 4);
  }
  // Elements have returned by now, so the depth limit below applies to containers alone. The
  // outermost one has depth 0, which allows 65 nested levels before the walk gives up.
  if (kind != OK_AS_TASK && kind != OK_PROC_GROUP && kind != OK_PROGRAM) return fail(RES_DB_INCONSISTENT, 5);
  // A run sequence that holds itself would never end.
  if (depth > 64) return fail(RES_DB_INCONSISTENT, 5);
  // Each level needs its own position, because the recursion below starts further walks over the
  // same link before this one has finished.
  alignas(8) std::uint8_t position[16] = {};
  // Location 7 means that the walk ran out, as with an empty container; 10 means that the last
  // child was announced as such.
  std::uint16_t endAt = 7;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(t, mode, LK_RUN_SEQ, obj, srv_FilterVirtualObjects, position, &child);
    const std::uint32_t e = errorId(r);
    if (walkEnded(e)) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return callee(r, 8);
    std::uint64_t x = countWalk(t, child, tasks, groups, sfcBodies, blocks, depth + 1);
    // Passed on unwrapped, so the caller sees the location of the innermost failure and not one
    // for each level.
    if (failed(x)) return x;
    // Tested after the recursion, because TMS_LINK_LAST still delivers a child that has to be
    // counted.
    if (e == TMS_LINK_LAST) {
      endAt = 10;
      break;
    }
  }
  // A container is counted after its children, and counts itself: starting at a group adds 1 to
  // *groups, while a program adds nothing of its own.
  if (kind == OK_AS_TASK) ++*tasks;
  if (kind == OK_PROC_GROUP) ++*groups;
  return fail(RES_OK, endAt);
}

}  // namespace

}  // namespace talvex::gen::q2_struct

namespace talvex::gen {
// The counters are only incremented, not reset, so the caller must set them beforehand and the
// pointers must not be null. After a failure they hold the partial count up to that point.
std::uint64_t gen_RunSeqObjectsCountByKind(std::uint16_t t, std::uint64_t container, std::int32_t* tasks,
                                           std::int32_t* groups, std::int32_t* sfcBodies, std::int32_t* blocks) {
  return q2_struct::countWalk(t, container, tasks, groups, sfcBodies, blocks, 0);
}
}  // namespace talvex::gen

namespace talvex::gen::q2_struct {


extern "C" {

// Counts block elements, not distinct blocks, at whatever level of the run sequence they stand.
TALVEX_API TvResult gen_Q2BlocksCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t) {
  return countOf(kBlocksCount, cpu, selector, count, t, 3);
}

TALVEX_API TvResult gen_Q2TasksCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t) {
  return countOf(kTasksCount, cpu, selector, count, t, 0);
}

// Counts the groups met in the run sequence, whereas gen_Q2GroupsGet goes through the program's
// group keys; the two numbers come from different sources.
TALVEX_API TvResult gen_Q2GroupsCount(TvObjectId cpu, int32_t selector, int32_t* count, TvTransaction t) {
  return countOf(kGroupsCount, cpu, selector, count, t, 1);
}

// Called with MODE_FIRST and then MODE_NEXT. RES_LAST_TASK still delivers a task, and RES_NO_TASK
// delivers none, so a loop must handle the element before it stops on the former.
TALVEX_API TvResult gen_Q2TasksGet(int32_t mode, TvObjectId cpu, OutQ2RunElement* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kTasksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  // Has to follow the lookup of the program, which is the owner the cursor compares, and precede
  // the link call, which relies on the cleared bytes for MODE_FIRST.
  if (!g_tasks.take(mode, program)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t task = 0;
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, program, srv_FilterVirtualObjects,
                                             g_tasks.bytes, &task);
  const std::uint32_t e = errorId(r);
  // Running out is a normal outcome, closed with end() and not with fail(); *out is still zero at
  // this point.
  if (walkEnded(e)) return c.end(RES_NO_TASK, 11);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 12);
  out->kind = 0;
  out->id = task;
  bool withoutMap = false;
  if (std::uint64_t x = taskFill(c, task, &out->u.task, TaskLocations{5, 6, 7, 8, 9, false}, &withoutMap); failed(x))
    return x;
  return c.end(e == TMS_LINK_LAST ? RES_LAST_TASK : RES_OK, 10);
}

TALVEX_API TvResult gen_Q2TaskAttrGet(TvObjectId task, OutQ2TaskAttr* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kTaskAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  // The kind is tested before anything is read, as taskFill takes the record for a task without
  // checking.
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  bool withoutMap = false;
  if (std::uint64_t r = taskFill(c, task, out, TaskLocations{3, 4, 5, 6, 7, true}, &withoutMap); failed(r)) return r;
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult gen_Q2TaskElemsGet(int32_t mode, TvObjectId task, OutQ2RunElement* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kTaskElemsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  if (!g_taskElems.take(mode, task)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t child = 0;
  // No filter is applied here, so TMS_LINK_NONE is the one code for the end and walkEnded isn't
  // needed.
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, task, g_taskElems.bytes, &child);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 20);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 21);
  const void* p = nullptr;
  // Read without a length check, because the length required depends on the kind, which is decided
  // just below.
  if (std::uint64_t x = tms_ObjectRead(c.t(), child, &p); failed(x)) return c.callee(x, 3);
  const std::uint16_t kind = kindOf(child);
  if (kind == OK_PROC_GROUP) {
    if (!recordHolds(child, rec::proc_group::reduction.end())) return c.fail(RES_DB_INCONSISTENT, 3);
    if (std::uint64_t x = groupFill(c, child, p, out, 4, 5); failed(x)) return x;
  } else if (kind == OK_PROC_SEQ_ELEM) {
    std::uint64_t runs = 0;
    const void* b = nullptr;
    if (std::uint64_t x = elementRuns(c, child, &runs, &b, 6, 7, 8); failed(x)) return x;
    const std::uint16_t k = kindOf(runs);
    // SFC chart bodies are valid in a run sequence, and countWalk counts them, but there is no
    // form for them in the output. Hence a result of its own, apart from RES_DB_INCONSISTENT for
    // kinds that don't belong here.
    if (k == OK_SFC_BODY) return c.fail(RES_NOT_SUPPORTED, 16);
    if (k != OK_BLOCK || !recordHolds(runs, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 17);
    if (std::uint64_t x = blockFill(c, child, runs, b, out, kTaskElemsBlock); failed(x)) return x;
  } else {
    return c.fail(RES_DB_INCONSISTENT, 18);
  }
  return c.end(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 19);
}

TALVEX_API TvResult gen_Q2GroupsGet(int32_t mode, TvObjectId cpu, OutQ2RunElement* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kGroupsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  if (!g_groups.take(mode, program)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  // The key text is needed only as a buffer for the call; the place in the walk is kept in
  // g_groups, so the buffer may be new each time.
  char key[TMS_KEY_MAX + 1] = {};
  std::uint64_t group = 0;
  std::uint64_t r = tms_KeyNext(c.t(), mode, program, KK_PROC_GROUP, "", g_groups.bytes, key, &group);
  const std::uint32_t e = errorId(r);
  if (e == TMS_KEY_END) return c.end(RES_NO_GROUP, 10);
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 11);
  const void* p = nullptr;
  if (std::uint64_t x = tms_ObjectRead(c.t(), group, &p); failed(x)) return c.callee(x, 5);
  // This check meets the precondition of groupFill, which reads the record up to reduction without
  // testing it.
  if (kindOf(group) != OK_PROC_GROUP || !recordHolds(group, rec::proc_group::reduction.end()))
    return c.fail(RES_DB_INCONSISTENT, 8);
  if (std::uint64_t x = groupFill(c, group, p, out, 6, 7); failed(x)) return x;
  return c.end(e == TMS_KEY_LAST ? RES_LAST_GROUP : RES_OK, 9);
}

TALVEX_API TvResult gen_Q2GroupBlocksGet(int32_t mode, TvObjectId group, OutQ2RunElement* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kGroupBlocksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 2);
  if (!g_groupBlocks.take(mode, group)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, group, g_groupBlocks.bytes, &child);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 17);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 18);
  const void* p = nullptr;
  if (std::uint64_t x = tms_ObjectRead(c.t(), child, &p); failed(x)) return c.callee(x, 3);
  // Unlike a task, a group may hold nothing but elements here: a nested group ends the walk with
  // RES_DB_INCONSISTENT.
  if (kindOf(child) != OK_PROC_SEQ_ELEM) return c.fail(RES_DB_INCONSISTENT, 15);
  std::uint64_t runs = 0;
  const void* b = nullptr;
  if (std::uint64_t x = elementRuns(c, child, &runs, &b, 4, 5, 6); failed(x)) return x;
  // An SFC chart body also lands here as inconsistent, whereas gen_Q2TaskElemsGet answers
  // RES_NOT_SUPPORTED for it.
  if (kindOf(runs) != OK_BLOCK || !recordHolds(runs, rec::block::blockTypeId.end()))
    return c.fail(RES_DB_INCONSISTENT, 14);
  if (std::uint64_t x = blockFill(c, child, runs, b, out, kGroupBlocksBlock); failed(x)) return x;
  return c.end(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 16);
}

TALVEX_API TvResult gen_Q2BlockTypesGet(int32_t mode, TvObjectId container, TvObjectId* blockType,
                                        OutQ2BlockType* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  if (blockType) *blockType = 0;
  InnerCall c(kBlockTypesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !blockType || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  const std::uint16_t kind = kindOf(container);
  if (kind != OK_CHART && kind != OK_CPU) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t replication = 0;
  // What is walked depends on the kind of the replication object, not on the container: a program
  // is searched by key for block types, a Jix body by its content for blocks.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), container, &replication); failed(r)) return c.callee(r, 3);
  const std::uint16_t rk = kindOf(replication);
  std::uint64_t type = 0;
  bool last = false;
  // The two branches share the reading of the type at the end, so each sets the locations that the
  // shared part reports.
  std::uint16_t alterationAt = 0, readAt_ = 0, okAt = 0, lastAt = 0;
  if (rk == OK_PROGRAM) {
    if (!g_cpuTypes.take(mode, replication)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
    char key[TMS_KEY_MAX + 1] = {};
    // The key walk delivers block types directly, so type needs no further lookup.
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, replication, KK_BLOCK_TYPE, "",
                                            srv_SelectBlockTypesWithInstances, g_cpuTypes.bytes, key, &type);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) return c.end(RES_NO_BLOCK_TYPE, 8);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 9);
    last = e == TMS_KEY_LAST;
    alterationAt = 4, readAt_ = 5, okAt = 6, lastAt = 7;
  } else if (rk == OK_JIX_BODY) {
    if (!g_chartTypes.take(mode, replication)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
    std::uint64_t block = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, replication, srv_SelectJixBlockTypes,
                                               g_chartTypes.bytes, &block);
    const std::uint32_t e = errorId(r);
    if (walkEnded(e)) return c.end(RES_NO_PARA, 15);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 16);
    const void* b = nullptr;
    // This walk delivers blocks, and the type has to be taken from the block's record.
    if (std::uint64_t x = readAt(c, block, rec::block::blockTypeId.end(), &b, 10); failed(x)) return x;
    type = rec::block::blockTypeId.get(b);
    last = e == TMS_LINK_LAST;
    alterationAt = 11, readAt_ = 12, okAt = 13, lastAt = 14;
  } else {
    return c.fail(RES_WRONG_KIND, 17);
  }
  *blockType = type;
  // *blockType is already set, so if one of the two reads below fails the caller still learns
  // which type it was.
  if (std::uint64_t r = gen::q2AlterationGet(c, type, 0, &out->alteration, alterationAt); failed(r)) return r;
  const void* ty = nullptr;
  if (std::uint64_t r = readAt(c, type, rec::block_type::typeKind.end(), &ty, readAt_); failed(r)) return r;
  out->typeKind = rec::block_type::typeKind.get(ty);
  std::memcpy(out->typeName, rec::block_type::name.raw(ty), rec::block_type::name.width);
  return last ? c.end(RES_LAST_BLOCK_TYPE, lastAt) : c.end(RES_OK, okAt);
}

// The position belongs to the caller, not to a thread cursor, so several walks can run side by
// side. Nothing checks that MODE_NEXT continues the same object; the caller must pass the same
// object and the unchanged position.
TALVEX_API TvResult gen_Q2BlockTypeParasGet(int32_t mode, TvObjectId object, PcLinkIterator* position,
                                            TvObjectId* paraType, OutQ2BlockTypePara* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kBlockTypeParasGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !position || !paraType || badMode(mode)) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t walked = object;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA_TYPE) {
    const void* p = nullptr;
    if (std::uint64_t r = readAt(c, object, rec::para_type::dataType.end(), &p, 2); failed(r)) return r;
    // A parameter type can be walked like a block type, which lets a caller descend into nested
    // members. With data type 43 the members are those of the object in structTypeId, otherwise
    // those of the parameter type itself.
    if (rec::para_type::dataType.get(p) == 43) walked = rec::para_type::structTypeId.get(p);
  } else if (kind != OK_BLOCK_TYPE) {
    return c.fail(RES_NOT_BLOCK_TYPE, 3);
  }
  std::uint64_t member = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_TYPE_MEMBER, walked, position, &member);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_PARA, 7);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 8);
  *paraType = member;
  // *paraType is written only once a member is found, so after RES_NO_PARA it still holds what the
  // caller had in it.
  if (std::uint64_t x = gen::q2AlterationGet(c, member, 0, &out->alteration, 4); failed(x)) return x;
  const void* p = nullptr;
  if (std::uint64_t x = readAt(c, member, rec::para_type::dataType.end(), &p, 5); failed(x)) return x;
  out->direction = rec::para_type::direction.get(p);
  out->dataType = rec::para_type::dataType.get(p);
  std::memcpy(out->name, rec::para_type::name.raw(p), rec::para_type::name.width);
  return c.end(e == TMS_LINK_LAST ? RES_LAST_PARA : RES_OK, 6);
}

}  // extern "C"

}  // namespace talvex::gen::q2_struct
