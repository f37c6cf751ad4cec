// What runs in a task: the entries of a task's or runtime group's run
// sequence (blocks, SFC charts, runtime groups) one per call in four record
// forms, and the same entry for one given object.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/placement.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/proc_group.h>
#include <records/proc_seq_elem.h>
#include <records/property.h>
#include <records/sfc_body.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::task_contents {
namespace {


// Reads what a task or runtime group runs, either by walking its LK_RUN_SEQ links one entry per
// call or by describing one given object of a task. Both readers open a Call, build one wide Entry
// in fillEntry and let a put overload copy the fields that the caller's record form holds. A list
// has to begin with MODE_FIRST, which checks the container and keeps the sample time of its task
// per thread; later calls reuse that value, while the position of the walk stays in the caller's
// iterator. Failures go back through the Call with a location number that tells the steps apart.
constexpr std::int32_t kObjectsGet = 0x307E4;
constexpr std::int32_t kObjectsGetV6_1 = 0x307E5;
constexpr std::int32_t kObjectsGetV6_1_1 = 0x307E6;
constexpr std::int32_t kObjectsGetV8_2 = 0x307E7;
constexpr std::int32_t kObjectAttrGet = 0x307E8;
constexpr std::int32_t kObjectAttrGetV8_2 = 0x307E9;
// The managed-chart step records its words under this function id.
constexpr std::int32_t kManagedChartStep = 0x307E9;

// The object library's answers for a container that can no longer be read.
constexpr std::uint32_t kGone1 = 0x20190, kGone2 = 0x201A2, kGone3 = 0x201AB;
// Asked only about the read of the container in a MODE_FIRST call, where these ids become
// RES_CONTAINER_GONE. The same ids met later, while an entry is being filled, go back as ordinary
// callee errors.
bool containerGone(std::uint32_t e) { return isAnyOf(e, {kGone1, kGone2, kGone3, RES_NOT_FOUND}); }

namespace pse = rec::proc_seq_elem;
namespace pg = rec::proc_group;

// Every field any form holds, filled once and copied into the caller's form.
struct Entry {
  // The head is common to the four record forms and is copied whole; the other fields are copied
  // one by one because the forms hold different subsets. Both readers zero the Entry before
  // fillEntry, which writes only what the kind of entry has: a block leaves phase and reduction at
  // 0, and an SFC chart leaves enable and the optimizer fields at 0.
  OutAsTaskObjectHead head;
  std::int32_t enable, optimizer1, managed, driverAttrs, fBehaviour;
  std::uint8_t optimizer2;
  std::uint16_t sampleTime, phase, reduction;
  // For a block this is the block and for a group the group itself, but for an SFC chart it is the
  // replication of the body, not the body that the run element points to.
  std::uint64_t object;  // the object output
  // Set for a block when blockChart is asked for and for a group with a managed chart. An SFC
  // chart leaves it at 0.
  std::uint64_t chart;   // the chart output (V8_2); 0: leave it
};

// The record type selects the overload, so the two reader templates need no branch per form. This
// form drops enable, the optimizer fields and driverAttrs, although fillEntry has read them for a
// group.
void put(const Entry& e, OutAsTaskObject* out) {
  out->head = e.head;
  out->sampleTime = e.sampleTime;
  out->phase = e.phase;
  out->reduction = e.reduction;
  out->fBehaviour = e.fBehaviour;
}
// Holds the optimizer fields and driverAttrs but not enable, so a caller of this form cannot learn
// a group's enable value.
void put(const Entry& e, OutAsTaskObjectV6_1* out) {
  out->head = e.head;
  out->optimizer1 = e.optimizer1;
  out->optimizer2 = e.optimizer2;
  out->driverAttrs = e.driverAttrs;
  out->sampleTime = e.sampleTime;
  out->phase = e.phase;
  out->reduction = e.reduction;
  out->fBehaviour = e.fBehaviour;
}
void put(const Entry& e, OutAsTaskObjectV6_1_1* out) {
  out->head = e.head;
  out->enable = e.enable;
  out->optimizer1 = e.optimizer1;
  out->optimizer2 = e.optimizer2;
  out->driverAttrs = e.driverAttrs;
  out->sampleTime = e.sampleTime;
  out->phase = e.phase;
  out->reduction = e.reduction;
  out->fBehaviour = e.fBehaviour;
}
// The chart id is not part of this record; the readers hand it out through their separate chart
// parameter.
void put(const Entry& e, OutAsTaskObjectV8_2* out) {
  out->head = e.head;
  out->enable = e.enable;
  out->optimizer1 = e.optimizer1;
  out->optimizer2 = e.optimizer2;
  out->managed = e.managed;
  out->driverAttrs = e.driverAttrs;
  out->sampleTime = e.sampleTime;
  out->phase = e.phase;
  out->reduction = e.reduction;
  out->fBehaviour = e.fBehaviour;
}

// The chart path of a body and, when the body lies in the hierarchy, its
// logical path. Answers 0 or the failing call's word (where: 0 path, 1 logical).
std::uint64_t paths(std::uint16_t t, std::uint64_t body, OutAsTaskObjectHead* head, int* where) {
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t hierarchy = 0;
  *where = 0;
  // One call yields both the path and the hierarchy object. The logical path further down is asked
  // of that object, not of the body.
  if (std::uint64_t r = srv_ObjectPathGet(t, body, path, &hierarchy); failed(r)) return r;
  copyText(head->chartPath, sizeof head->chartPath, path, 256);
  // A body outside the hierarchy is a success: logicalPath then stays empty from the zeroed Entry.
  if (!hierarchy) return 0;
  *where = 1;
  std::int32_t form = 2;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, logical[SRV_LOGICAL_PATH_SIZE] = {},
       name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::int32_t flag = 0;
  if (std::uint64_t r = srv_LogicalPathGet(t, hierarchy, &form, first, logical, name, &flag, 1, 0); failed(r))
    return r;
  copyText(head->logicalPath, sizeof head->logicalPath, logical, sizeof head->logicalPath - 1);
  return 0;
}

// The managed chart a runtime group belongs to: the group's parent over
// LK_MANAGED_SUBGROUP (or the group), that one's parent over LK_MANAGED_GROUP
// (or itself), tied to a Jix body. Fills chart name, paths, managed flag and
// the chart output; a group of no managed chart is left as it is. Answers 0 or
// a word recorded under the step's own function id (locations 1000 to 1006).
std::uint64_t managedChart(std::uint16_t t, std::uint64_t group, Entry* e) {
  std::uint64_t p = 0, root = 0, body = 0;
  // Climbs at most two levels, and TMS_NO_PARENT at either one means "already there". A subgroup S
  // of group G under root R gives p = G and root = R; called with R itself, both look-ups find no
  // parent and root is R.
  std::uint64_t r = tms_PcLinkParentGet(t, LK_MANAGED_SUBGROUP, group, &p);
  if (errorId(r) == TMS_NO_PARENT) {
    p = group;
  } else if (failed(r)) {
    return lookup::markCallee(r, 1000, kManagedChartStep);
  }
  r = tms_PcLinkParentGet(t, LK_MANAGED_GROUP, p, &root);
  if (errorId(r) == TMS_NO_PARENT) {
    root = p;
  } else if (failed(r)) {
    return lookup::markCallee(r, 1001, kManagedChartStep);
  }
  // Goes backwards from the root group to the body that refers to it. TMS_INVERSE_NONE is the
  // normal answer for a group without a managed chart, and it returns before anything in e has
  // been written.
  r = tms_InverseLinkGet(t, ILK_MANAGED_ROOT_GROUP, root, &body);
  if (errorId(r) == TMS_INVERSE_NONE) return 0;
  if (failed(r)) return lookup::markCallee(r, 1002, kManagedChartStep);
  const void* rec = nullptr;
  if (r = recordRead(t, body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
    return lookup::markCallee(r, 1003, kManagedChartStep);
  rec::jix_body::name.get(rec, e->head.chartName, sizeof e->head.chartName);
  e->managed = rec::jix_body::managed.get(rec);
  // Kept local until the paths are filled too, so a nonzero e->chart means that the whole step
  // succeeded. The name and the managed flag may already be in e when a later call fails, but the
  // readers give up the Entry then and never copy it out.
  std::uint64_t chart = 0;
  if (r = srv_ReplicationIdGet(t, body, &chart); failed(r)) return lookup::markCallee(r, 1004, kManagedChartStep);
  int where = 0;
  if (r = paths(t, body, &e->head, &where); failed(r))
    return lookup::markCallee(r, where ? 1006 : 1005, kManagedChartStep);
  e->chart = chart;
  return 0;
}

// Locations of the steps that fill one entry.
struct EntryAt {
  // Some locations serve two steps: body covers both the parent look-up and the read of the body,
  // runKind both a failed parent look-up and an unknown run kind, and logical the logical path of
  // blocks and SFC charts alike.
  std::uint16_t behaviour, kind, element, runKind, block, blockType, body, path, chart, sfc, property, replication,
      logical, group, entries, connected, managed;
};

// Fills an entry (an element or a group) into e: steps shared by the list and
// the single-object readers. managed: look for a group's managed chart.
std::uint64_t fillEntry(Call& c, std::uint64_t entry, bool managed, bool blockChart, const EntryAt& at, Entry* e) {
  // Asked of the entry itself before its kind is examined, so elements and groups both get the
  // flag by the same route.
  if (std::uint64_t r = srv_FBehaviourCheck(c.t(), entry, &e->fBehaviour); failed(r)) return c.callee(r, at.behaviour);
  OutAsTaskObjectHead& h = e->head;
  std::uint16_t kind = kindOf(entry);
  if (kind == OK_PROC_SEQ_ELEM) {
    const void* el = nullptr;
    if (std::uint64_t r = recordRead(c.t(), entry, OK_PROC_SEQ_ELEM, pse::kSize, &el); failed(r))
      return c.callee(r, at.element);
    h.attribute = pse::attribute.get(el);
    std::uint8_t runKind = pse::runKind.get(el);
    std::uint64_t runs = 0;
    // The element does not name what it runs; its parent over LK_PROC_SEQ_ELEM is the block (1) or
    // the SFC body (2). Other run kinds skip the look-up and end in RES_DB_INCONSISTENT below.
    if (runKind == 1 || runKind == 2)
      if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_PROC_SEQ_ELEM, entry, &runs); failed(r))
        return c.callee(r, at.runKind);
    if (runKind == 1) {
      h.kind = TV_RUN_ENTRY_BLOCK;
      const void* b = nullptr;
      if (std::uint64_t r = recordRead(c.t(), runs, OK_BLOCK, rec::block::kSize, &b); failed(r))
        return c.callee(r, at.block);
      rec::block::name.get(b, h.name, 17);
      rec::block::comment.get(b, h.comment, 81);
      h.typeClass = rec::block::instanceClass.get(b);
      const void* bt = nullptr;
      if (std::uint64_t r = recordRead(c.t(), rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize, &bt);
          failed(r))
        return c.callee(r, at.blockType);
      rec::block_type::name.get(bt, h.typeName, sizeof h.typeName);
      // The block's own comment wins and the type's comment only fills an empty one: a block with
      // "" whose type says "Level control" reports "Level control".
      if (h.comment[0] == '\0') rec::block_type::comment.get(bt, h.comment, 81);
      std::uint64_t body = 0;
      const void* jb = nullptr;
      // The parent over LK_CONTENT is the body of the chart that holds the block. It supplies the
      // chart name, the paths and, if asked for, the chart id.
      if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, runs, &body); failed(r)) return c.callee(r, at.body);
      if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &jb); failed(r))
        return c.callee(r, at.body);
      rec::jix_body::name.get(jb, h.chartName, sizeof h.chartName);
      int where = 0;
      // The word alone does not tell which of the two path calls failed, so where selects the
      // location.
      if (std::uint64_t r = paths(c.t(), body, &h, &where); failed(r)) return c.callee(r, where ? at.logical : at.path);
      if (blockChart)
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), body, &e->chart); failed(r)) return c.callee(r, at.chart);
      e->object = runs;
      return 0;
    }
    if (runKind == 2) {
      h.kind = TV_RUN_ENTRY_SFC;
      // For an SFC chart, phase and reduction are kept on the run element, whereas a group keeps
      // them in its own record.
      e->phase = pse::phase.get(el);
      e->reduction = pse::reduction.get(el);
      const void* sb = nullptr;
      if (std::uint64_t r = recordRead(c.t(), runs, OK_SFC_BODY, rec::sfc_body::kSize, &sb); failed(r))
        return c.callee(r, at.sfc);
      rec::sfc_body::name.get(sb, h.name, 23);
      // A zero property id means that the chart has no comment text, and the comment stays empty.
      if (std::uint64_t property = rec::sfc_body::propertyId.get(sb)) {
        const void* pr = nullptr;
        if (std::uint64_t r = recordRead(c.t(), property, 0, rec::property::kSize, &pr); failed(r))
          return c.callee(r, at.property);
        rec::property::text.get(pr, h.comment, 257);
      }
      // The caller gets the counterpart of the body. objectAttrGet uses the same call the other
      // way round to turn a chart into its body.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), runs, &e->object); failed(r)) return c.callee(r, at.replication);
      std::int32_t form = 2;
      char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, logical[SRV_LOGICAL_PATH_SIZE] = {},
           name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
      std::int32_t flag = 0;
      // Here the body itself is passed, without the hierarchy object that paths asks for first.
      // Only logicalPath is filled; chartPath and chartName stay empty for an SFC chart.
      if (std::uint64_t r = srv_LogicalPathGet(c.t(), runs, &form, first, logical, name, &flag, 1, 0); failed(r))
        return c.callee(r, at.logical);
      copyText(h.logicalPath, sizeof h.logicalPath, logical, sizeof h.logicalPath - 1);
      return 0;
    }
    return c.fail(RES_DB_INCONSISTENT, at.runKind);
  }
  if (kind != OK_PROC_GROUP) return c.fail(RES_DB_INCONSISTENT, at.kind);
  const void* g = nullptr;
  if (std::uint64_t r = recordRead(c.t(), entry, OK_PROC_GROUP, pg::kSize, &g); failed(r)) return c.callee(r, at.group);
  h.kind = TV_RUN_ENTRY_GROUP;
  pg::name.get(g, h.name, 23);
  pg::comment.get(g, h.comment, 81);
  h.attribute = pg::attribute.get(g);
  e->phase = pg::phase.get(g);
  e->reduction = pg::reduction.get(g);
  e->enable = pg::enable.get(g);
  e->optimizer1 = pg::optimizer1.get(g);
  e->optimizer2 = pg::optimizer2.get(g);
  e->driverAttrs = pg::hasDriverAttrs.get(g);
  e->object = entry;
  // Only tells whether the group has entries of its own, without visiting them. TMS_LINK_NONE is
  // an empty group, not an error, so both answers have to be let through before failures are
  // reported.
  std::uint64_t r = tms_PcLinkChildCheck(c.t(), LK_RUN_SEQ, entry);
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_NONE})) return c.callee(r, at.entries);
  h.hasEntries = errorId(r) == TMS_LINK_CHILD ? 1 : 0;
  std::uint64_t source = 0;
  // The group counts as connected when some connection has it as its sink. Only the existence of
  // the link matters, so source is not used further.
  r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, entry, &source);
  if (!isAnyOf(errorId(r), {0, TMS_INVERSE_NONE})) return c.callee(r, at.connected);
  h.connected = errorId(r) == 0 ? 1 : 0;
  // A failure in here has already been recorded with its own location from 1000 to 1006;
  // at.managed then marks the outer step.
  if (managed)
    if (std::uint64_t w = managedChart(c.t(), entry, e); failed(w)) return c.callee(w, at.managed);
  return 0;
}

// The numbers follow the order of the members, from behaviour = 10 through runKind = 13 to managed
// = 26. The list's own steps use 2 to 9, 30 to 32 and 90, so no location is ambiguous; a new
// member must be added at the same place in both tables.
constexpr EntryAt kListAt{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
// May repeat the list's numbers because the attribute readers record under other function ids.
// Their own steps use 2 to 9 and 90.
constexpr EntryAt kAttrAt{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// What one entry list keeps between its calls: only the task's sample time
// (the walk itself lives in the caller's iterator) and whether a MODE_FIRST
// call was accepted.
struct ListStatics {
  // Cleared at the start of each MODE_FIRST call and set only once the container and its task have
  // been read, so a continuing call after a failed start is refused.
  bool started = false;
  std::uint16_t sampleTime = 0;
};
// Each exported list has its own state on each thread, so different lists do not disturb one
// another. Two walks through the same function on one thread share the sample time, so finish one
// before starting the next in a container of another task.
alignas(8) thread_local ListStatics g_objects, g_objectsV6_1, g_objectsV6_1_1, g_objectsV6_1_1Light, g_objectsV8_2;

// One task-content reader: its function id, transaction mode and answers.
struct ListForm {
  std::int32_t fid;
  std::int32_t mode;    // of the own transaction
  bool goneCommits;     // RES_CONTAINER_GONE commits an own transaction
  bool managed;         // V8_2: the managed chart of a group, the chart output
};

// The task that runs a container: the container itself, or the task the
// group stands in.
std::uint64_t taskOfContainer(Call& c, std::uint64_t container, std::uint64_t* task) {
  std::uint64_t up = container;
  // A task as container needs no step; a group inside a group inside a task needs two. The bound
  // keeps a circular chain from looping forever: 65 climbs are allowed, and if the result is still
  // a group the data counts as inconsistent.
  for (int depth = 0; kindOf(up) == OK_PROC_GROUP; ++depth) {
    if (depth > 64) return c.fail(RES_DB_INCONSISTENT, 5);
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, up, &up); failed(r)) return c.callee(r, 6);
  }
  if (kindOf(up) != OK_AS_TASK) return c.fail(RES_DB_INCONSISTENT, 7);
  *task = up;
  return 0;
}

template <typename Record>
std::uint64_t objectsGet(const ListForm& list, ListStatics& st, std::int32_t mode, std::uint64_t container,
                         std::uint64_t* iterator, std::uint64_t* object, std::uint64_t* chart, Record* record,
                         std::uint16_t t) {
  // Cleared before the Call is opened, so the record is also zero when the transaction cannot
  // begin. A null record is tolerated here and refused below, once the Call can record the error.
  if (record) std::memset(record, 0, sizeof *record);
  Call c(list.fid, t, list.mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!iterator || !object || !record || (list.managed && !chart)) return c.fail(RES_INVALID_VALUE, 90);
  // The same answer leaves by two routes: through end for the forms with goneCommits, through fail
  // for the others.
  auto gone = [&](std::uint16_t at) {
    return list.goneCommits ? c.end(RES_CONTAINER_GONE, at) : c.fail(RES_CONTAINER_GONE, at);
  };
  if (mode == MODE_FIRST) {
    st.started = false;
    std::uint16_t kind = 0;
    // Asking for the type first separates a missing object from one of the wrong kind. The read
    // that follows is made for its answer alone, to learn whether the container is still readable;
    // its record is not used.
    std::uint64_t r = tms_ObjectTypeGet(container, &kind);
    if (errorId(r) == RES_NOT_FOUND) return gone(2);
    if (failed(r)) return c.callee(r, 2);
    if (kind != OK_AS_TASK && kind != OK_PROC_GROUP) return c.fail(RES_WRONG_KIND, 3);
    const void* rec = nullptr;
    r = tms_ObjectRead(c.t(), container, &rec);
    if (containerGone(errorId(r))) return gone(4);
    if (failed(r)) return c.callee(r, 4);
    std::uint64_t task = 0;
    if (std::uint64_t f = taskOfContainer(c, container, &task); failed(f)) return f;
    const void* tr = nullptr;
    // The sample time belongs to the task, even when a group deep inside it is listed. It is read
    // once here and repeated in each entry of the walk.
    if (r = recordRead(c.t(), task, OK_AS_TASK, rec::as_task::kSize, &tr); failed(r)) return c.callee(r, 8);
    st.sampleTime = rec::as_task::sampleTime.get(tr);
    st.started = true;
  } else if (!st.started) {
    return c.fail(RES_INVALID_VALUE, 9);
  }
  std::uint64_t entry = 0;
  // The walk runs over the given container, not over the task found above, so entries of nested
  // groups are not expanded; a caller lists such a group with a walk of its own.
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, container, iterator, &entry);
  if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 30);
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 31);
  // The last entry is delivered together with the news that it is the last. When the links answer
  // CHILD, CHILD, LAST, the caller sees RES_OK, RES_OK, RES_LAST_ITEM, each with a filled record.
  bool last = errorId(r) == TMS_LINK_LAST;
  Entry e;
  std::memset(&e, 0, sizeof e);
  if (std::uint64_t f = fillEntry(c, entry, list.managed, list.managed, kListAt, &e); failed(f)) return f;
  e.sampleTime = st.sampleTime;
  // Copied only after the whole entry has been filled, so a failing step leaves the record zero
  // and the object output untouched.
  put(e, record);
  *object = e.object;
  // An entry without a chart id leaves the caller's variable as it was, so its old content must
  // not be taken for this entry's chart.
  if (list.managed && e.chart) *chart = e.chart;
  return c.end(last ? RES_LAST_ITEM : RES_OK, 32);
}

constexpr ListForm kList{kObjectsGet, TM_READ, false, false};
constexpr ListForm kListV6_1{kObjectsGetV6_1, TM_READ, false, false};
constexpr ListForm kListV6_1_1{kObjectsGetV6_1_1, TM_READ, true, false};
// Differs from the form above only in the transaction mode; both record under one function id.
constexpr ListForm kListV6_1_1Light{kObjectsGetV6_1_1, TM_READ_LIGHT, true, false};
constexpr ListForm kListV8_2{kObjectsGetV8_2, TM_READ_LIGHT, true, true};

// One object's entry in a task.
template <typename Record>
std::uint64_t objectAttrGet(std::int32_t fid, std::int32_t txMode, bool managed, std::uint64_t task,
                            std::uint64_t object, std::uint64_t* chart, Record* record, std::uint16_t t) {
  if (record) std::memset(record, 0, sizeof *record);
  // Unlike the list, this reader clears the chart output at once, so 0 reliably means that no
  // chart was given.
  if (chart) *chart = 0;
  Call c(fid, t, txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!record || (managed && !chart)) return c.fail(RES_INVALID_VALUE, 90);
  // Checked first, so that a failure met in the look-ups below never stands
  // for an object that is not in the task.
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 2);
  std::uint64_t entry = object;
  switch (kindOf(object)) {
    case OK_CHART: {
      std::uint64_t body = 0;
      // A chart is first replaced by its body. Only an SFC body goes on; for a chart with another
      // body RES_WRONG_KIND is the answer, since its blocks are run, not the chart as a whole.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 3);
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 4);
      entry = body;
      [[fallthrough]];
    }
    case OK_BLOCK:
    case OK_SFC_BODY: {
      // entry goes in as the block or SFC body and comes back as its run element in this task,
      // which is what fillEntry expects.
      std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &entry);
      // Not being in the task is an answer, not a failure: it goes through end with an empty
      // record.
      if (errorId(r) == SRV_RUN_ELEM_NOT_IN_CONTAINER) {
        std::memset(record, 0, sizeof *record);
        return c.end(SRV_RUN_ELEM_NOT_IN_CONTAINER, 5);
      }
      if (failed(r)) return c.callee(r, 6);
      break;
    }
    // Elements and groups are already what fillEntry takes, so they need no conversion.
    case OK_PROC_SEQ_ELEM:
    case OK_PROC_GROUP:
      break;
    default:
      return c.fail(RES_WRONG_KIND, 7);
  }
  const void* tr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), task, OK_AS_TASK, rec::as_task::kSize, &tr); failed(r)) return c.callee(r, 8);
  Entry e;
  std::memset(&e, 0, sizeof e);
  e.sampleTime = rec::as_task::sampleTime.get(tr);
  // blockChart is false here, so a block's chart output stays 0 even in the V8_2 form; only a
  // group with a managed chart sets it.
  if (std::uint64_t f = fillEntry(c, entry, managed, false, kAttrAt, &e); failed(f)) return f;
  put(e, record);
  if (managed) *chart = e.chart;
  return c.end(RES_OK, 9);
}

}  // namespace

extern "C" TALVEX_API TvResult gl_AsTaskObjectsGet(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                   TvObjectId* object, OutAsTaskObject* record, TvTransaction t) {
  return objectsGet(kList, g_objects, mode, container, iterator, object, nullptr, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskObjectsGetV6_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                       TvObjectId* object, OutAsTaskObjectV6_1* record,
                                                       TvTransaction t) {
  return objectsGet(kListV6_1, g_objectsV6_1, mode, container, iterator, object, nullptr, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskObjectsGetV6_1_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                         TvObjectId* object, OutAsTaskObjectV6_1_1* record,
                                                         TvTransaction t) {
  return objectsGet(kListV6_1_1, g_objectsV6_1_1, mode, container, iterator, object, nullptr, record, t);
}

// Shares the function id of its gl_ twin but not its state: a walk begun with one function must be
// continued with the same one.
extern "C" TALVEX_API TvResult gld_AsTaskObjectsGetV6_1_1(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                          TvObjectId* object, OutAsTaskObjectV6_1_1* record,
                                                          TvTransaction t) {
  return objectsGet(kListV6_1_1Light, g_objectsV6_1_1Light, mode, container, iterator, object, nullptr, record, t);
}

// The only list with a chart output, which must not be null.
extern "C" TALVEX_API TvResult gl_AsTaskObjectsGetV8_2(int32_t mode, TvObjectId container, uint64_t* iterator,
                                                       TvObjectId* object, TvObjectId* chart,
                                                       OutAsTaskObjectV8_2* record, TvTransaction t) {
  return objectsGet(kListV8_2, g_objectsV8_2, mode, container, iterator, object, chart, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskObjectAttrGet(TvObjectId task, TvObjectId object, OutAsTaskObjectV6_1_1* record,
                                                      TvTransaction t) {
  return objectAttrGet(kObjectAttrGet, TM_READ, false, task, object, nullptr, record, t);
}

// The same reader in a light read transaction. No state is kept between calls, so the twins can be
// mixed freely.
extern "C" TALVEX_API TvResult gld_AsTaskObjectAttrGet(TvObjectId task, TvObjectId object,
                                                       OutAsTaskObjectV6_1_1* record, TvTransaction t) {
  return objectAttrGet(kObjectAttrGet, TM_READ_LIGHT, false, task, object, nullptr, record, t);
}

extern "C" TALVEX_API TvResult gl_AsTaskObjectAttrGetV8_2(TvObjectId task, TvObjectId object, TvObjectId* chart,
                                                          OutAsTaskObjectV8_2* record, TvTransaction t) {
  return objectAttrGet(kObjectAttrGetV8_2, TM_READ, true, task, object, chart, record, t);
}

extern "C" TALVEX_API TvResult gld_AsTaskObjectAttrGetV8_2(TvObjectId task, TvObjectId object, TvObjectId* chart,
                                                           OutAsTaskObjectV8_2* record, TvTransaction t) {
  return objectAttrGet(kObjectAttrGetV8_2, TM_READ_LIGHT, true, task, object, chart, record, t);
}

}  // namespace talvex::gl::task_contents
