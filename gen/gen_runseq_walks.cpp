// Run-sequence walks: counting and visiting the tasks, runtime groups and
// run-sequence elements of a program, the record of one run-sequence object,
// the whole walk and the walks over the run sequences whose generated FC the
// difference compiler found altered.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <quassel/walk_ahead.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/proc_group.h>
#include <records/sfc_body.h>

#include "gen_sfc_shared.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::runseq_walks {
namespace {

// Error ids of the link calls, compared after errorId has taken them from the result word.
// kLinkLast is non-zero although it comes with a valid child, so next() turns it into 0 before its
// callers test failed().
constexpr std::uint32_t kLinkChild = 0;
constexpr std::uint32_t kLinkLast = 165;
constexpr std::uint32_t kLinkNone = 35;
constexpr std::uint32_t kNoParent = 27;

// The children over LK_RUN_SEQ that are not virtual, one per call.
struct RunSeqChildren {
  // Set by the caller through aggregate initialisation, as in RunSeqChildren{t, object}; the two
  // members after parent keep their defaults and belong to the walk.
  std::uint16_t t;
  std::uint64_t parent;
  // Position of the walk, handed to the store on each call. A nested walk needs a RunSeqChildren
  // of its own, which the recursive functions below get by declaring one per call.
  std::uint8_t cursor[16] = {};
  bool started = false;
  // 0 with a child (last set on the last one), TMS_LINK_NONE at the end,
  // else the failed walk's word.
  std::uint64_t next(std::uint64_t* child, bool* last) {
    *last = false;
    // The first call opens the walk with MODE_FIRST and later ones continue from the cursor, so
    // one object serves one pass over the children; a second pass needs a new object.
    std::uint64_t r = tms_PcLinkNextWithFilter(t, started ? MODE_NEXT : MODE_FIRST, LK_RUN_SEQ, parent,
                                               srv_FilterVirtualObjects, cursor, child);
    started = true;
    std::uint32_t e = errorId(r);
    if (e == kLinkChild) return 0;
    // The last child is reported as a success with last set, so that a caller can stop after
    // handling it without asking the store once more.
    if (e == kLinkLast) {
      *last = true;
      return 0;
    }
    return r;
  }
};

// The kinds the recursive walks descend into. A run-sequence element is a leaf, and both walks
// deal with it before they ask here.
bool isContainer(std::uint16_t kind) { return kind == OK_AS_TASK || kind == OK_PROC_GROUP || kind == OK_PROGRAM; }

// Copies the server's resource record into the record's resource area.
void copyResource(const std::uint8_t* record, OutRunSeqResource* area) {
  // Cleared first because the two layouts below fill different members; those of the layout not
  // used stay zero.
  std::memset(area, 0, sizeof *area);
  // The first four bytes decide the layout: non-zero means text follows at offset 4, zero means
  // the form and the two 16-bit values at 264, 272 and 274 apply.
  std::memcpy(&area->head, record, 4);
  if (area->head != 0) {
    std::memcpy(area->text, record + 4, 256);
    // The 256 copied bytes need not hold a terminator, so one is set behind them; text must
    // therefore have room for at least 257 characters.
    area->text[256] = '\0';
  } else {
    std::memcpy(&area->form, record + 264, 4);
    std::memcpy(&area->value272, record + 272, 2);
    std::memcpy(&area->value274, record + 274, 2);
  }
  // Sits between the fields of the second layout, but is taken over for both.
  std::memcpy(&area->dataType, record + 268, 4);
}

// The resource area of an object: SRV_NO_Y5_RESOURCE and other failures apart.
std::uint64_t resourceOf(Result& res, std::uint16_t t, std::uint64_t object, OutRunSeqResource* area,
                              std::uint16_t noneAt, std::uint16_t failedAt) {
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t r = srv_Y5ResourceGet(t, object, record, 1);
  // Tested ahead of failed() so that an object without a resource gets its own location and
  // RES_INVALID_VALUE. For a task that is 175, while any other failure of the call is recorded at
  // 180. Either way the caller gives up the whole record.
  if (errorId(r) == SRV_NO_Y5_RESOURCE) return res.at(RES_INVALID_VALUE, noneAt);
  if (failed(r)) return res.callee(r, failedAt);
  copyResource(record, area);
  return 0;
}

std::uint64_t parentOver(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t* parent) {
  *parent = 0;
  return tms_PcLinkParentGet(t, link, child, parent);
}

// The hand-over of one object: the callback's answer kept apart from a record
// that could not be built.
std::uint64_t handOver(std::uint16_t t, std::uint64_t object, std::int32_t flag, GenRunSeqCallback callback,
                       bool* badAnswer) {
  // Records under the id of gen_RunSeqElementCallback, also when the visit or the altered walks
  // come here directly.
  Result res(kRunSeqElementCallback);
  *badAnswer = false;
  // Lives in this stack frame, so a callback that wants to keep anything from it must copy it
  // before returning.
  OutRunSeqElement record;
  // The configuration object is passed as 0, so a block, chart or SFC body handed over directly
  // gets containerId 0. An element is not affected, since its container is found through its
  // parents.
  if (std::uint64_t r = gen_RunSeqElementRecordGet(t, 0, object, flag, &record); failed(r)) return res.callee(r, 1);
  switch (callback(t, &record)) {
    case 0: return res.at(RES_OK, 36);
    case 1: return res.at(RES_STOPPED, 37);
    case 2: return res.at(RES_ABORTED, 38);
    // A bad answer and a record that could not be built both come back as failure words; this flag
    // is what lets alteredHandOver skip the first and fail on the second.
    default: *badAnswer = true; return res.at(RES_INVALID_VALUE, 39);
  }
}

}  // namespace
}  // namespace talvex::gen::runseq_walks

namespace talvex::gen {

// Adds to *count by recursion and does not reset it, so the caller must start from zero. Elements,
// tasks and groups count 1 each, the program 0. A program with one task that holds two elements
// and a group with one element gives 2 + 1 + 1 + 1 = 5. After a failure *count holds a partial
// sum.
std::uint64_t gen_RunSeqObjectsCount(std::uint16_t t, std::uint64_t object, std::int32_t* count) {
  Result res(kRunSeqObjectsCount);
  if (!object || !count) return res.at(RES_INVALID_VALUE, 0);
  std::uint16_t kind = kindOf(object);
  if (kind == OK_PROC_SEQ_ELEM) {
    ++*count;
    return res.at(RES_OK, 1);
  }
  if (!runseq_walks::isContainer(kind)) return res.at(RES_DB_INCONSISTENT, 2);
  const std::int32_t self = kind == OK_PROGRAM ? 0 : 1;
  runseq_walks::RunSeqChildren children{t, object};
  // any turns true only after a child has been counted, so the end of the walk is recorded at 3
  // for an empty container and at 5 otherwise.
  for (bool any = false;; any = true) {
    std::uint64_t child = 0;
    bool last = false;
    std::uint64_t r = children.next(&child, &last);
    if (errorId(r) == runseq_walks::kLinkNone) {
      *count += self;
      return res.at(RES_OK, any ? 5 : 3);
    }
    if (failed(r)) return res.callee(r, 4);
    // The nested call has already recorded its failure, so its word goes up unchanged.
    if (std::uint64_t c = gen_RunSeqObjectsCount(t, child, count); failed(c)) return c;
    if (last) {
      *count += self;
      return res.at(RES_OK, 5);
    }
  }
}

// Visits depth first, children before their container: a task T with the elements A and B is
// handed over as A, B, T. A stop, an abort or a failure at any depth ends the whole visit, because
// the recursion passes the word straight up. The program itself is walked but not handed over.
std::uint64_t gen_RunSeqObjectsVisit(std::uint16_t t, std::uint64_t object, GenRunSeqCallback callback) {
  Result res(kRunSeqObjectsVisit);
  if (!object || !callback) return res.at(RES_INVALID_VALUE, 0);
  const void* record = nullptr;
  // An object that cannot be read fails here, before any child is walked or the callback is called
  // for it.
  if (std::uint64_t r = tms_ObjectRead(t, object, &record); failed(r)) return res.callee(r, 1);
  std::uint16_t kind = kindOf(object);
  bool bad = false;
  // The object itself: 0, 125 and 126 at the three locations from okAt on.
  auto self = [&](std::uint16_t okAt) -> std::uint64_t {
    // The flag is 1 for everything this visit hands over; gen_RunSeqElementRecordGet stores it for
    // runtime groups.
    std::uint64_t r = runseq_walks::handOver(t, object, 1, callback, &bad);
    std::uint32_t e = errorId(r);
    if (e == 0) return res.at(RES_OK, okAt);
    if (e == RES_STOPPED) return res.at(RES_STOPPED, okAt + 1);
    if (e == RES_ABORTED) return res.at(RES_ABORTED, okAt + 2);
    // A bad answer or an unbuilt record keeps the word handOver recorded. The bad flag is not
    // looked at, so here a bad answer ends the visit, unlike in the altered walks.
    return r;
  };
  if (kind == OK_PROC_SEQ_ELEM) return self(2);
  if (!runseq_walks::isContainer(kind)) return res.at(RES_DB_INCONSISTENT, 5);
  runseq_walks::RunSeqChildren children{t, object};
  bool any = false;
  for (;;) {
    std::uint64_t child = 0;
    bool last = false;
    std::uint64_t r = children.next(&child, &last);
    if (errorId(r) == runseq_walks::kLinkNone) break;
    if (failed(r)) return res.callee(r, 9);
    any = true;
    // The next children's steps read the blocks they run (name and type):
    // asked of the store ahead, while this child is handed over.
    tms_LinkWalkAheadUp(child, LK_RUN_SEQ, LK_PROC_SEQ_ELEM, static_cast<std::uint32_t>(rec::block::name.off),
                        static_cast<std::uint32_t>(rec::block::blockTypeId.end()));
    if (std::uint64_t c = gen_RunSeqObjectsVisit(t, child, callback); failed(c)) return c;
    // Leaves the loop rather than the function, since the container itself is still to be handed
    // over.
    if (last) break;
  }
  if (kind == OK_PROGRAM) return res.at(RES_OK, 10);
  // The three locations start at 11 for a container with children and at 6 for an empty one, so an
  // abort is recorded at 13 or at 8.
  return self(any ? 11 : 6);
}

std::uint64_t gen_RunSeqElementCallback(std::uint16_t t, std::uint64_t object, std::int32_t flag,
                                        GenRunSeqCallback callback) {
  // handOver calls the callback without testing it, so null has to be refused here.
  if (!callback) {
    Result res(kRunSeqElementCallback);
    return res.at(RES_INVALID_VALUE, 40);
  }
  bool bad = false;
  return runseq_walks::handOver(t, object, flag, callback, &bad);
}

// Works in two steps. The first finds the level and container and may replace out->objectId by the
// object that is really described; the second reads that object and fills class, name and part.
// After a failure *out may be partly filled. configObject matters for blocks, charts and SFC
// bodies only.
std::uint64_t gen_RunSeqElementRecordGet(std::uint16_t t, std::uint64_t configObject, std::uint64_t object,
                                         std::int32_t flag, OutRunSeqElement* out) {
  Result res(kRunSeqElementRecordGet);
  if (!out) return res.at(RES_INVALID_VALUE, 81);
  std::memset(out, 0, sizeof *out);
  out->objectId = object;
  std::uint16_t kind = kindOf(object);

  // 1. Where the object stands in the run sequence.
  auto levelOfParent = [&](std::uint64_t element, std::uint16_t noParentAt, std::uint16_t failedAt,
                           std::uint16_t groupNoParentAt, std::uint16_t groupFailedAt,
                           std::uint16_t otherAt) -> std::uint64_t {
    // Levels count down from the task: 2 for a task, 1 for what stands directly under it, 0 for
    // what stands in a group. The location groupNoParentAt doubles as a switch: 0 means the
    // container is already set and must be kept.
    std::uint64_t parent = 0;
    std::uint64_t r = runseq_walks::parentOver(t, LK_RUN_SEQ, element, &parent);
    if (errorId(r) == runseq_walks::kNoParent) return res.at(RES_DB_INCONSISTENT, noParentAt);
    if (failed(r)) return res.callee(r, failedAt);
    switch (kindOf(parent)) {
      case OK_AS_TASK:
        out->level = 1;
        if (groupNoParentAt) out->containerId = parent;
        return 0;
      case OK_PROC_GROUP: {
        out->level = 0;
        if (!groupNoParentAt) return 0;  // a block keeps the container it was given
        // For an element inside a group the container is the task above the group, not the group
        // itself, which takes a second step up.
        std::uint64_t task = 0;
        std::uint64_t g = runseq_walks::parentOver(t, LK_RUN_SEQ, parent, &task);
        if (errorId(g) == runseq_walks::kNoParent) return res.at(RES_DB_INCONSISTENT, groupNoParentAt);
        if (failed(g)) return res.callee(g, groupFailedAt);
        out->containerId = task;
        return 0;
      }
      default: return res.at(RES_INVALID_VALUE, otherAt);
    }
  };
  // Shared by blocks and SFC bodies: the container is the caller's configuration object, and the
  // level comes from the run-sequence element that stands for the object there.
  auto asBlock = [&]() -> std::uint64_t {
    out->containerId = configObject;
    // Goes in as the object's id and is replaced by the conversion, so out->objectId stays
    // untouched.
    std::uint64_t element = out->objectId;
    std::uint64_t r = srv_ObjectProcSeqElemIdConvert(t, configObject, &element);
    // kLinkNone is let through here; the parent lookup that follows decides whether the object has
    // a level.
    if (failed(r) && errorId(r) != runseq_walks::kLinkNone) return res.callee(r, 10);
    return levelOfParent(element, 15, 20, 0, 0, 25);
  };
  switch (kind) {
    // An empty id is a success: the record stays zeroed apart from objectId, and the second step
    // is skipped.
    case OK_NONE: return res.at(RES_OK, 1);
    case OK_PROC_SEQ_ELEM: {
      if (std::uint64_t r = levelOfParent(object, 45, 50, 55, 60, 65)) return r;
      std::uint64_t runs = 0;
      std::uint64_t r = runseq_walks::parentOver(t, LK_PROC_SEQ_ELEM, object, &runs);
      if (errorId(r) == runseq_walks::kNoParent) return res.at(RES_DB_INCONSISTENT, 70);
      if (failed(r)) return res.callee(r, 75);
      // From here on the record describes what the element runs, not the element, so the second
      // step takes the branch for that object's kind.
      out->objectId = runs;
      break;
    }
    case OK_AS_TASK:
      out->level = 2;
      out->objectClass = GEN_RUNSEQ_TASK;
      out->containerId = object;
      break;
    case OK_CHART: {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, object, &body); failed(r)) return res.callee(r, 2);
      if (kindOf(body) != OK_SFC_BODY) return res.at(RES_NOT_SFC, 3);
      // Replaced by the body because the second step reads SFC bodies, not charts; that step puts
      // the chart's id back at its end.
      out->objectId = body;
      if (std::uint64_t r = asBlock()) return r;
      break;
    }
    case OK_BLOCK:
    case OK_SFC_BODY:
      if (std::uint64_t r = asBlock()) return r;
      break;
    case OK_PROC_GROUP: {
      out->level = 1;
      out->objectClass = GEN_RUNSEQ_GROUP;
      std::uint64_t task = 0;
      std::uint64_t r = runseq_walks::parentOver(t, LK_RUN_SEQ, object, &task);
      if (errorId(r) == runseq_walks::kNoParent) return res.at(RES_DB_INCONSISTENT, 30);
      if (failed(r)) return res.callee(r, 35);
      out->containerId = task;
      break;
    }
    case OK_PROGRAM: out->containerId = 0; break;
    default: return res.at(RES_WRONG_KIND, 80);
  }

  // 2. What the object is.
  const std::uint64_t id = out->objectId;
  // The branches below read again through recordRead with the kind and the end of a field they
  // need; this first read only makes sure the object can be read at all.
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, id, &record); failed(r)) return res.callee(r, 100);
  switch (kindOf(id)) {
    case OK_AS_TASK: {
      out->objectClass = GEN_RUNSEQ_TASK;
      if (std::uint64_t r = recordRead(t, id, OK_AS_TASK, rec::as_task::name.end(), &record); failed(r))
        return res.callee(r, 100);
      rec::as_task::name.get(record, out->name, 23);
      SrvMappingResults m{};
      if (std::uint64_t r = srv_MappingResultsGet(t, id, &m, 0); failed(r)) return res.callee(r, 170);
      out->part.task.mappedObjectId = m.mappedObjectId;
      // Taken by byte offset from the server's structure, so a change in the layout of
      // SrvMappingResults would alter these values without any compile error.
      std::memcpy(&out->part.task.mapping24, reinterpret_cast<const std::uint8_t*>(&m) + 24, 8);
      std::memcpy(&out->part.task.mapping36, reinterpret_cast<const std::uint8_t*>(&m) + 36, 4);
      std::memcpy(&out->part.task.mapping40, reinterpret_cast<const std::uint8_t*>(&m) + 40, 4);
      if (std::uint64_t r = runseq_walks::resourceOf(res, t, id, &out->part.task.resource, 175, 180)) return r;
      break;
    }
    case OK_BLOCK: {
      if (std::uint64_t r = recordRead(t, id, OK_BLOCK, rec::block::blockTypeId.end(), &record); failed(r))
        return res.callee(r, 100);
      // The type decides both the class of the record and which part is filled, so it is read
      // before either.
      std::uint64_t type = rec::block::blockTypeId.get(record);
      // blockPathGet is given three possible locations and reports through failedAt which of them
      // applies.
      std::uint16_t failedAt = 0;
      if (std::uint64_t r = blockPathGet(t, id, out->name, sizeof out->name, &failedAt, {105, 110, 100}); failed(r))
        return res.callee(r, failedAt);
      const void* tr = nullptr;
      if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::operatorFlag.end(), &tr); failed(r))
        return res.callee(r, 135);
      // An instance of an SFC type is told by its block type. The block's
      // byte +444 is its type class (1: an instance of a function-block type,
      // whatever that type is): an instance of any other type is a plain block.
      if (rec::block_type::typeClass.get(tr) == 1) {
        out->objectClass = GEN_RUNSEQ_SFC_INSTANCE;
        // Asked for the type, not for the block, so the kind stored here is that of the type.
        if (std::uint64_t r = srv_SfcTypeGet(t, type, &out->part.sfcInstance.sfcKind); failed(r))
          return res.callee(r, 115);
        gen::fieldCopy(rec::block_type::name, tr, out->part.sfcInstance.typeName,
                       sizeof out->part.sfcInstance.typeName);
        const SrvMappingResults* typeMapping = nullptr;
        if (std::uint64_t r = gen::typeMappingGet(t, type, &typeMapping); failed(r)) return res.callee(r, 125);
        out->part.sfcInstance.typeMapped = typeMapping->mappedObjectId;
        SrvMappingResults m{};
        // An SFC instance carries two mappings, that of its type and that of the block itself; a
        // plain block carries the type's alone.
        if (std::uint64_t r = srv_MappingResultsGet(t, id, &m, 0); failed(r)) return res.callee(r, 130);
        out->part.sfcInstance.blockMapped = m.mappedObjectId;
      } else {
        out->objectClass = GEN_RUNSEQ_BLOCK;
        out->part.block.typeFlag = rec::block_type::operatorFlag.get(tr);
        gen::fieldCopy(rec::block_type::name, tr, out->part.block.typeName, sizeof out->part.block.typeName);
        const SrvMappingResults* m = nullptr;
        if (std::uint64_t r = gen::typeMappingGet(t, type, &m); failed(r)) return res.callee(r, 140);
        // The mapped type is given only when the type is mapped and its operator flag is 0. With
        // mapped 1 and typeFlag 1 the result is 0, so typeFlag must be filled before this line.
        out->part.block.typeMapped = m->mapped == 1 && out->part.block.typeFlag == 0 ? m->mappedObjectId : 0;
      }
      break;
    }
    case OK_PROC_GROUP: {
      out->objectClass = GEN_RUNSEQ_GROUP;
      // The one place where the caller's flag is used; for other kinds it has no effect.
      out->part.group.flag = flag;
      if (std::uint64_t r = recordRead(t, id, OK_PROC_GROUP, rec::proc_group::reduction.end(), &record); failed(r))
        return res.callee(r, 100);
      rec::proc_group::name.get(record, out->name, 23);
      out->part.group.phase = rec::proc_group::phase.get(record);
      out->part.group.reduction = rec::proc_group::reduction.get(record);
      SrvMappingResults m{};
      if (std::uint64_t r = srv_MappingResultsGet(t, id, &m, 0); failed(r)) return res.callee(r, 185);
      out->part.group.mappedObjectId = m.mappedObjectId;
      std::memcpy(&out->part.group.mapping20, reinterpret_cast<const std::uint8_t*>(&m) + 20, 4);
      if (std::uint64_t r = runseq_walks::resourceOf(res, t, id, &out->part.group.resource, 190, 195)) return r;
      break;
    }
    case OK_SFC_BODY: {
      out->objectClass = GEN_RUNSEQ_SFC_CHART;
      if (std::uint64_t r = recordRead(t, id, OK_SFC_BODY, rec::sfc_body::name.end(), &record); failed(r))
        return res.callee(r, 100);
      rec::sfc_body::name.get(record, out->name, 23);
      SrvMappingResults m{};
      if (std::uint64_t r = srv_MappingResultsGet(t, id, &m, 0); failed(r)) return res.callee(r, 145);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&m);
      std::memcpy(&out->part.sfc.mapping24, bytes + 24, 8);
      std::memcpy(&out->part.sfc.mapping40, bytes + 40, 8);
      std::memcpy(&out->part.sfc.mapping56, bytes + 56, 8);
      if (std::uint64_t r = runseq_walks::resourceOf(res, t, id, &out->part.sfc.resource, 155, 160)) return r;
      std::uint64_t chart = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, id, &chart); failed(r)) return res.callee(r, 165);
      // Whether the caller came with the chart, its body or an element that runs the body, the id
      // returned is the chart's.
      out->objectId = chart;
      break;
    }
    // Nothing more to fill: a program leaves with objectClass, name and part still zero.
    case OK_PROGRAM: break;
    // Reached when an element runs something that has no branch above.
    default: return res.at(RES_INVALID_VALUE, 200);
  }
  return res.at(RES_OK, 4095);
}

}  // namespace talvex::gen

namespace talvex::gen::runseq_walks {
namespace {

constexpr std::int32_t kObjectsTravers = 0x2006E;
// Shared by the filtered and the unfiltered walk, so a recorded failure does not tell which of the
// two exports was called.
constexpr std::int32_t kAlteredRunSeqs = 0x2106B;
constexpr std::uint32_t kNoMoreAltered = 29;

// Returns 0 or a word already recorded in c, so callers return any non-zero answer as it is.
// *program is usable only after 0.
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, 3);
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  return 0;
}

// The filter of the filtered walk: the caller's filter, then the load state.
struct Selection {
  // With the default false, selected() takes every object and asks neither the filter nor the load
  // state.
  bool filtered = false;
  // May be null in a filtered walk; then the load state alone decides.
  GenRunSeqFilter filter = nullptr;
  intptr_t userArgument = 0;
};

// Whether an object is handed over: 0 with take set, or the failed word.
std::uint64_t selected(Call& c, const Selection& s, std::uint64_t object, bool* take) {
  *take = true;
  if (!s.filtered) return 0;
  // The filter can add objects but not keep any out: with the answer 0 and load state 2 the object
  // is still taken, with 0 and state 3 it is not.
  bool byFilter = s.filter && s.filter(object, c.t(), s.userArgument) != 0;
  std::int32_t state = 0;
  // Read even when the filter has already accepted the object, so a failure here ends the walk in
  // that case too.
  if (std::uint64_t r = srv_Y5LoadStateGet(c.t(), object, &state); failed(r)) return c.callee(r, 76);
  *take = byFilter || state == 2 || state == 4;
  return 0;
}

// One hand-over of the altered walks: stop and abort end the walk; a record
// that cannot be built fails it at builtAt; a bad answer is passed over.
std::uint64_t alteredHandOver(Call& c, std::uint64_t object, std::int32_t flag, GenRunSeqCallback callback,
                              std::uint16_t stopAt, std::uint16_t builtAt) {
  bool bad = false;
  std::uint64_t r = handOver(c.t(), object, flag, callback, &bad);
  std::uint32_t e = errorId(r);
  // bad must be tested before the fall through to callee below, since a bad answer also arrives as
  // a failure word.
  if (e == 0 || bad) return 0;
  if (e == RES_STOPPED) return c.fail(RES_STOPPED, stopAt);
  if (e == RES_ABORTED) return c.fail(RES_ABORTED, stopAt + 1);
  return c.callee(r, builtAt);
}

// For each altered FC the direct children of its task or group are handed over first, then the
// task or group itself. Nothing deeper is visited. A group under an altered task can therefore
// appear twice: with flag 1 in its own pass when its FC is altered, and with flag 0 as a child of
// the task.
std::uint64_t alteredWalk(Call& c, std::uint64_t cpu, GenRunSeqCallback callback, const Selection& s) {
  std::uint64_t program = 0;
  // Fetched to check the CPU; the list calls below get the handle and not the program.
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (!callback) return c.fail(RES_INVALID_VALUE, 14);
  // Pass 1: the FCs of runtime groups (code 23, flag 1); pass 2: those of
  // tasks (code 22, flag 0). The FCs of a pass are taken from the server's
  // list before any callback runs, so that a callback that asks the list
  // itself cannot move the pass on.
  const struct {
    std::int32_t code, flag;
  } passes[] = {{23, 1}, {22, 0}};
  for (const auto& pass : passes) {
    // Created anew for each pass, so the tasks' pass does not see the groups' FCs again.
    std::vector<std::uint64_t> fcs;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t block = 0;
      std::int32_t code = 0;
      std::uint16_t number = 0;
      std::uint64_t r = srv_AlteredY5BlockNext(c.t(), mode, &block, &code, &number);
      if (errorId(r) == kNoMoreAltered) break;
      if (failed(r)) return c.callee(r, 12);
      // Both the code and the kind must fit; other altered blocks are passed over and keep their
      // state here.
      if (code == pass.code && kindOf(block) == OK_Y5_FC) fcs.push_back(block);
    }
    for (std::uint64_t fc : fcs) {
      if (std::uint64_t r = srv_StatesSet(c.t(), fc, 3); failed(r)) return c.callee(r, 5);
      std::uint64_t config = 0;
      // The list names generated FCs, while the callback deals in tasks and groups, so the FC is
      // first traced back to the object it was generated for.
      if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), fc, &config); failed(r)) return c.callee(r, 6);
      RunSeqChildren children{c.t(), config};
      for (;;) {
        std::uint64_t child = 0;
        bool last = false;
        std::uint64_t r = children.next(&child, &last);
        if (errorId(r) == TMS_LINK_NONE) break;
        if (failed(r)) return c.callee(r, 9);
        bool take = true;
        if (std::uint64_t w = selected(c, s, child, &take)) return w;
        if (take)
          if (std::uint64_t w = alteredHandOver(c, child, pass.flag, callback, 7, 15)) return w;
        if (last) break;
      }
      bool take = true;
      // The FC is what the filter and the load state judge, but the object handed over is the task
      // or group behind it. A filter thus sees FC ids here and child ids in the loop above.
      if (std::uint64_t w = selected(c, s, fc, &take)) return w;
      if (take)
        if (std::uint64_t w = alteredHandOver(c, config, pass.flag, callback, 10, 16)) return w;
    }
  }
  return c.end(RES_OK, 13);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ObjectsTravers(uint64_t cpu, int32_t selector, GenRunSeqCallback callback, uint16_t t) {
  Call c(kObjectsTravers, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  // Any other selector skips the visit and ends with RES_OK after the CPU check, even with a null
  // callback.
  if (selector == 0 || selector == 1) {
    if (!callback) return c.fail(RES_INVALID_VALUE, 8);
    std::uint64_t r = gen::gen_RunSeqObjectsVisit(c.t(), program, callback);
    // Stop and abort are recorded again under this function's id at 5 and 6, whatever depth they
    // came from; other failures go through callee at 7.
    std::uint32_t e = errorId(r);
    if (e == RES_STOPPED) return c.fail(RES_STOPPED, 5);
    if (e == RES_ABORTED) return c.fail(RES_ABORTED, 6);
    if (e != 0) return c.callee(r, 7);
  }
  return c.end(RES_OK, 10);
}

TALVEX_API uint64_t gen_Y5DifferenceRunningSeqCodeGenerator(uint64_t cpu, GenRunSeqCallback callback, uint16_t t) {
  Call c(kAlteredRunSeqs, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A default Selection has filtered false, so every child and every container found is handed
  // over.
  return alteredWalk(c, cpu, callback, Selection{});
}

TALVEX_API uint64_t gen_Y5FilteredDifferenceRunningSeqCodeGenerator(uint64_t cpu, GenRunSeqCallback callback,
                                                                     GenRunSeqFilter filter, intptr_t userArgument,
                                                                     uint16_t t) {
  Call c(kAlteredRunSeqs, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // filtered is true even if filter is null, which leaves a selection by load state 2 or 4.
  return alteredWalk(c, cpu, callback, Selection{true, filter, userArgument});
}

}  // extern "C"

}  // namespace talvex::gen::runseq_walks
