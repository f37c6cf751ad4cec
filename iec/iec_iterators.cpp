// The IEC view's iterators: the families, block types, variable types, global
// variables, tasks, task elements, group blocks, variables, charts, chart
// blocks and structure elements of their containers, one object per call.
#include <talvex/iec.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/iec/iec.h>
#include <morrin/client/selection.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "iec_steps.h"

namespace talvex::iec::iterators {
namespace {

// Walks the store one step per call, and nearly all the walk functions run the same course. Each
// opens a Call, refuses null outputs, checks the kind of the start object, picks a filter by
// selection, moves a cursor one step and turns the raw store result into a Got before ending with
// a result code. A caller starts with MODE_FIRST and repeats the call until it gets RES_LAST_ITEM,
// which still delivers an object, or RES_NO_ITEM, which does not. Most cursors live in
// thread-local state here, while the Jix block and structure element walks use a buffer from the
// caller. The exported functions at the end only forward to these walks.
constexpr std::int32_t kFamiliesGet = 0x5000A;
constexpr std::int32_t kBlockTypesGet = 0x50136;
constexpr std::int32_t kFamilyBlockTypesGet = 0x50014;
constexpr std::int32_t kVarTypesGet = 0x50B04;
constexpr std::int32_t kGlobalVarsGet = 0x504BA;
constexpr std::int32_t kTasksGet = 0x509F6;
constexpr std::int32_t kTaskElementsGet = 0x509CE;
constexpr std::int32_t kGroupBlocksGet = 0x5065E;
constexpr std::int32_t kGroupBlocksGetV60 = 0x5065F;
constexpr std::int32_t kVarsGet = 0x50A28;
constexpr std::int32_t kChartsGet = 0x50190;
constexpr std::int32_t kJixBlocksGet = 0x50208;
constexpr std::int32_t kStructureElementsGet = 0x50B54;

// Result for a selection that is not in an iterator's own table. The tables differ, so a selection
// one iterator takes can be refused by another.
constexpr std::uint32_t kNoSelection = RES_SELECTION_NOT_ACCEPTED;

// The walk states each iterator keeps of its own, zero at load.
struct LinkState {
  std::uint8_t links[IEC_LINK_STATE_SIZE] = {};
};
// Cursor for walks by key (tms_KeyNext and its filtered form). It is a type of its own because
// link walks keep a state of a different size constant, and the two must not be swapped.
struct KeyState {
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
};
// One state per iterator and thread, so different iterators can be interleaved, and so can
// different threads. Two walks of the same iterator on one thread share a cursor: starting the
// second loses the place of the first. The byte arrays have no alignment of their own, hence the
// alignas.
alignas(8) thread_local LinkState g_families, g_familyTypes, g_varTypes, g_tasks, g_taskElements, g_groupBlocks, g_groupBlocksV60;
// The iec_ and gld_ block type entries have separate cursors, so a walk through one does not
// disturb a walk through the other.
alignas(8) thread_local KeyState g_blockTypes, g_blockTypesLight, g_globalVars;
struct VarsState {
  std::uint8_t links[IEC_LINK_STATE_SIZE] = {};
  // The object whose content is walked, settled at MODE_FIRST. For a chart this is its body and
  // not the id the caller passed, so later steps take it from here.
  std::uint64_t parent = 0;
};
alignas(8) thread_local VarsState g_vars;
// Besides the cursor this keeps the project, filter and preset of the first step, so that a chart
// walk goes on with the choice it began with.
struct ChartsState {
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
  std::uint64_t project = 0;
  TmsFilter filter = nullptr;
  std::int32_t preset = kNoPreset;
};
alignas(8) thread_local ChartsState g_charts;

// The program of a CPU (or whatever the start object replicates to).
std::uint64_t programOf(std::uint16_t t, std::uint64_t resource, std::uint64_t* program) {
  return srv_ReplicationIdGet(t, resource, program);
}

// ---- Families ---------------------------------------------------------------

std::uint64_t familiesGet(std::int32_t mode, std::uint64_t resource, std::uint64_t* family, std::uint16_t t) {
  Call c(kFamiliesGet, t, TM_READ, Via::Store);
  // When the call could not begin, its own result is handed back and nothing else is touched.
  // After this point the code uses c.t() and no longer the t that was passed in.
  if (!c.begun()) return c.result();
  if (!family) return c.fail(RES_INVALID_VALUE, kNullAt);
  // The kind is checked on the first step only. Later steps still resolve the program from
  // resource, so the caller has to pass the same resource each time.
  if (mode == MODE_FIRST && kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c.t(), resource, &program); failed(r)) return c.callee(r, 5);
  // The step writes the found id straight into the caller's variable, so after a failed kind check
  // below *family already holds the foreign id.
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_TYPE_MEMBER, program, g_families.links, family);
  // Link walks and key walks report through different codes; linkGot and keyGot bring them to the
  // same Got values and each must be paired with its own kind of walk.
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 20);
  if (got == Got::Failed) return c.callee(r, 25);
  if (kindOf(*family) != OK_FAMILY) return c.fail(RES_DB_INCONSISTENT, 3);
  // Last means an object was delivered and is known to be the final one. A caller must use the id
  // before it stops on RES_LAST_ITEM.
  return got == Got::Last ? c.end(RES_LAST_ITEM, 16) : c.end(RES_OK, 15);
}

// ---- Block types of a resource ---------------------------------------------------

std::uint64_t blockTypesGet(KeyState& state, std::int32_t tm, std::int32_t mode, std::int32_t selection,
                            std::uint64_t resource, std::uint64_t* blockType, std::int32_t* iecKind,
                            std::uint16_t t) {
  // Both exported variants run through here; they differ only in the tm passed on and in the
  // cursor.
  Call c(kBlockTypesGet, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!blockType || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c.t(), resource, &program); failed(r)) return c.callee(r, 3);
  // Each row joins a selection to a store filter and, where the filter leaves a single IEC kind,
  // to that kind as a preset. A row with kNoPreset makes the code look the kind up for each object
  // found.
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_NoFilter, kNoPreset},
      {ISEL_FB_TYPES, srv_SelectFunctionBlockTypes, IOT_FB_TYPE},
      {ISEL_FUNCTION_TYPES, srv_SelectFunctionTypes, IOT_FUNCTION_TYPE},
      {ISEL_TYPES_WITHOUT_FAMILY, srv_SelectBlockTypesWithoutFamily, kNoPreset},
      {ISEL_WITH_TAGCOLLECT, srv_SelectBlockTypesWithY5_tagcollect, kNoPreset},
      {ISEL_SFC_TEMPLATES, srv_SelectBlockTypesFilterSfcTemplate, kNoPreset}};
  // The filter is chosen anew on every step and not remembered, so the caller must repeat the
  // selection of the first step; a changed one would continue the same cursor under another
  // filter.
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 4);
  // Written before the walk moves, so the kind is set even when nothing is found. ISEL_FB_TYPES on
  // a program with no match gives IOT_FB_TYPE in *iecKind, 0 in *blockType and RES_NO_ITEM.
  if (s->preset != kNoPreset) *iecKind = s->preset;
  std::uint64_t r =
      tms_KeyNextWithFilter(c.t(), mode, program, KK_BLOCK_TYPE, "", s->filter, state.keys, nullptr, blockType);
  Got got = keyGot(r);
  // The key walks clear the output id when they run out. The link walks in the other iterators
  // have no such line, so there the result code alone tells whether the id counts.
  if (got == Got::None) {
    *blockType = 0;
    return c.end(RES_NO_ITEM, 9);
  }
  if (got == Got::Failed) return c.callee(r, 10);
  // With a preset the filter alone decides what is delivered: neither the kind check nor the type
  // lookup runs. Without one the kind is checked first, so that the lookup only sees block types.
  if (s->preset == kNoPreset) {
    if (kindOf(*blockType) != OK_BLOCK_TYPE) return c.fail(RES_DB_INCONSISTENT, 5);
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *blockType, iecKind); failed(k)) return c.callee(k, 6);
  }
  return got == Got::Last ? c.end(RES_LAST_ITEM, 8) : c.end(RES_OK, 7);
}

// ---- Block types of a family ---------------------------------------------------

std::uint64_t familyBlockTypesGet(std::int32_t mode, std::int32_t selection, std::uint64_t family,
                                  std::uint64_t* blockType, std::int32_t* iecKind, std::uint16_t t) {
  Call c(kFamilyBlockTypesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!blockType || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(family) != OK_FAMILY) return c.fail(RES_NOT_FAMILY, 2);
  // A shorter table than the one for a resource: ISEL_TYPES_WITHOUT_FAMILY, for instance, is
  // accepted there but ends here with kNoSelection.
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_NoFilter, kNoPreset},
      {ISEL_FB_TYPES, srv_SelectFunctionBlockTypes, IOT_FB_TYPE},
      {ISEL_FUNCTION_TYPES, srv_SelectFunctionTypes, IOT_FUNCTION_TYPE}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 4);
  if (s->preset != kNoPreset) *iecKind = s->preset;
  // Block types are linked directly below the family, so no program is resolved. The family is the
  // parent on every step, yet its kind is checked only at MODE_FIRST.
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_TYPE_MEMBER, family, s->filter, g_familyTypes.links, blockType);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 20);
  if (got == Got::Failed) return c.callee(r, 25);
  // Only ISEL_ALL gets here without a preset; the other two rows have already set *iecKind.
  if (s->preset == kNoPreset) {
    if (kindOf(*blockType) != OK_BLOCK_TYPE) return c.fail(RES_DB_INCONSISTENT, 5);
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *blockType, iecKind); failed(k)) return c.callee(k, 7);
  }
  return got == Got::Last ? c.end(RES_LAST_ITEM, 16) : c.end(RES_OK, 15);
}

// ---- Variable types of a block type ------------------------------------------------

std::uint64_t varTypesGet(std::int32_t mode, std::int32_t selection, std::uint64_t blockType, std::uint64_t* varType,
                          std::int32_t* iecKind, std::uint16_t t) {
  Call c(kVarTypesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!varType || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  // Three rows name one direction each and preset its kind. ISEL_ALL and ISEL_WITH_Y5_M_C have no
  // preset, so the direction is looked up per variable type after the step.
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_NoFilter, kNoPreset},
      {ISEL_IN_VAR_TYPES, srv_SelectInVarTypes, IOT_IN_VAR_TYPE},
      {ISEL_OUT_VAR_TYPES, srv_SelectOutVarTypes, IOT_OUT_VAR_TYPE},
      {ISEL_IN_OUT_VAR_TYPES, srv_SelectInOutVarTypes, IOT_IN_OUT_VAR_TYPE},
      {ISEL_WITH_Y5_M_C, srv_SelectParasWithY5_m_c, kNoPreset}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 3);
  if (s->preset != kNoPreset) *iecKind = s->preset;
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_TYPE_MEMBER, blockType, s->filter, g_varTypes.links, varType);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 8);
  if (got == Got::Failed) return c.callee(r, 9);
  // Example: an input found with ISEL_IN_VAR_TYPES skips this block and keeps IOT_IN_VAR_TYPE,
  // while the same input found with ISEL_ALL gets its kind from srv_IecObjectTypeGet.
  if (s->preset == kNoPreset) {
    if (kindOf(*varType) != OK_PARA_TYPE) return c.fail(RES_DB_INCONSISTENT, 4);
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *varType, iecKind); failed(k)) return c.callee(k, 5);
  }
  return got == Got::Last ? c.end(RES_LAST_ITEM, 7) : c.end(RES_OK, 6);
}

// ---- Global variables and tasks of a resource ---------------------------------------

std::uint64_t globalVarsGet(std::int32_t mode, std::uint64_t resource, std::uint64_t* globalVar, std::uint16_t t) {
  Call c(kGlobalVarsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!globalVar) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c.t(), resource, &program); failed(r)) return c.callee(r, 3);
  // This walk has neither filter nor selection, so the kind check below is applied to every object
  // it delivers.
  std::uint64_t r = tms_KeyNext(c.t(), mode, program, KK_GLOBAL_VAR, "", g_globalVars.keys, nullptr, globalVar);
  Got got = keyGot(r);
  if (got == Got::None) {
    *globalVar = 0;
    return c.end(RES_NO_ITEM, 7);
  }
  if (got == Got::Failed) return c.callee(r, 8);
  if (kindOf(*globalVar) != OK_GLOBAL_VAR) return c.fail(RES_DB_INCONSISTENT, 4);
  return got == Got::Last ? c.end(RES_LAST_ITEM, 6) : c.end(RES_OK, 5);
}

// Tasks are found by following the run sequence of the resource's program, not by key. The filter
// srv_FilterVirtualObjects says nothing about the wanted kind, so whatever it lets through must
// still prove to be an OK_AS_TASK or the call ends as inconsistent.
std::uint64_t tasksGet(std::int32_t mode, std::uint64_t resource, std::uint64_t* task, std::uint16_t t) {
  Call c(kTasksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!task) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c.t(), resource, &program); failed(r)) return c.callee(r, 3);
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, program, srv_FilterVirtualObjects, g_tasks.links, task);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 7);
  if (got == Got::Failed) return c.callee(r, 8);
  if (kindOf(*task) != OK_AS_TASK) return c.fail(RES_DB_INCONSISTENT, 4);
  return got == Got::Last ? c.end(RES_LAST_ITEM, 6) : c.end(RES_OK, 5);
}

// ---- Elements of a task -------------------------------------------------------------

std::uint64_t taskElementsGet(std::int32_t mode, std::int32_t selection, std::uint64_t task, std::uint64_t* element,
                              std::int32_t* iecKind, std::uint16_t t) {
  Call c(kTaskElementsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!element || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 2);
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_NoFilter, kNoPreset},
      {ISEL_PROC_GROUPS, srv_SelectProcGroups, IOT_PROC_GROUP},
      {ISEL_SFCS, srv_SelectProcSeqElemSfcs, IOT_SFC},
      {ISEL_FB_INSTANCES, srv_SelectProcSeqElemFunctionBlocks, IOT_FB_INSTANCE},
      {ISEL_FUNCTION_INSTANCES, srv_SelectProcSeqElemFunctions, IOT_FUNCTION_INSTANCE}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 3);
  if (s->preset != kNoPreset) *iecKind = s->preset;
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, task, s->filter, g_taskElements.links, element);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 24);
  if (got == Got::Failed) return c.callee(r, 25);
  // Called only after the id has reached its final form. A failed conversion returns its error
  // instead, even if the element was the last one.
  auto done = [&] { return got == Got::Last ? c.end(RES_LAST_ITEM, 23) : c.end(RES_OK, 22); };

  // A group is itself the object to deliver, and its kind is preset, so its id must not go through
  // the conversion below.
  if (selection == ISEL_PROC_GROUPS) return done();
  if (selection != ISEL_ALL) {
    // The run sequence yields sequence elements, not the objects they place. The conversion
    // overwrites *element with the object itself and needs the task as its context.
    if (std::uint64_t e = srv_ObjectProcSeqElemIdConvert(c.t(), task, element); failed(e)) return c.callee(e, 20);
    // An SFC needs a second step, because the conversion leads to its body and the caller gets the
    // body's replication id instead.
    if (selection == ISEL_SFCS)
      if (std::uint64_t e = srv_ReplicationIdGet(c.t(), *element, element); failed(e)) return c.callee(e, 21);
    return done();
  }
  // With ISEL_ALL the kind must be worked out from the object. An SFC, for example, arrives as
  // OK_PROC_SEQ_ELEM, is converted to an OK_SFC_BODY, is replaced by its replication id and leaves
  // with IOT_SFC.
  switch (kindOf(*element)) {
    case OK_PROC_GROUP: *iecKind = IOT_PROC_GROUP; return done();
    case OK_PROC_SEQ_ELEM: break;
    default: return c.fail(RES_DB_INCONSISTENT, 14);
  }
  if (std::uint64_t e = srv_ObjectProcSeqElemIdConvert(c.t(), task, element); failed(e)) return c.callee(e, 10);
  // Looks at the kind a second time, because the conversion has just changed *element.
  switch (kindOf(*element)) {
    case OK_BLOCK:
      // OK_BLOCK covers function block and function instances alike, so the IEC kind has to be
      // asked for.
      if (std::uint64_t e = srv_IecObjectTypeGet(c.t(), *element, iecKind); failed(e)) return c.callee(e, 11);
      return done();
    case OK_SFC_BODY:
      if (std::uint64_t e = srv_ReplicationIdGet(c.t(), *element, element); failed(e)) return c.callee(e, 12);
      *iecKind = IOT_SFC;
      return done();
    default: return c.fail(RES_DB_INCONSISTENT, 13);
  }
}

// ---- Blocks of a runtime group --------------------------------------------------------
// The view knows a group only as an entry of a task: a group nested in the
// walked group is no run-sequence element and is refused as inconsistent.
std::uint64_t groupBlocksGet(bool v60, std::int32_t mode, std::int32_t selection, std::uint64_t group,
                             std::uint64_t* element, std::int32_t* iecKind, std::uint16_t t) {
  Call c(v60 ? kGroupBlocksGetV60 : kGroupBlocksGet, t, TM_READ, Via::Store, 2);
  if (!c.begun()) return c.result();
  if (!element || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 4);
  // There is no row for SFCs: they are delivered by ISEL_ALL, but cannot be selected on their own
  // as in taskElementsGet.
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_NoFilter, kNoPreset},
      {ISEL_FB_INSTANCES, srv_SelectProcSeqElemFunctionBlocks, IOT_FB_INSTANCE},
      {ISEL_FUNCTION_INSTANCES, srv_SelectProcSeqElemFunctions, IOT_FUNCTION_INSTANCE}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 6);
  if (s->preset != kNoPreset) *iecKind = s->preset;
  // Stays false throughout the v60 branch, so that variant never returns RES_LAST_ITEM. Two blocks
  // there give RES_OK, RES_OK, RES_NO_ITEM; the other variant can already report RES_LAST_ITEM
  // with the second block.
  bool last = false;
  if (v60) {
    std::uint64_t r =
        tms_PcLinkNextWithFilterMod(c.t(), mode, LK_RUN_SEQ, group, s->filter, g_groupBlocksV60.links, element);
    if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 24);
    // The modified walk is judged by its raw codes and not by linkGot: only TMS_LINK_CHILD counts
    // as an object, and anything other than that or TMS_LINK_NONE is passed on as an error.
    if (errorId(r) != TMS_LINK_CHILD) return c.callee(r, 26);
  } else {
    std::uint64_t r =
        tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, group, s->filter, g_groupBlocks.links, element);
    // A walk whose remaining entries were all filtered out must end as plainly as an empty one, so
    // this code is caught before linkGot classifies the result.
    if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) return c.end(RES_NO_ITEM, 24);
    Got got = linkGot(r);
    if (got == Got::Failed) return c.callee(r, 26);
    last = got == Got::Last;
  }
  auto done = [&] { return last ? c.end(RES_LAST_ITEM, 22) : c.end(RES_OK, 20); };

  if (selection != ISEL_ALL) {
    // The context is 0 here, where taskElementsGet passes its task. The preset already holds the
    // kind, so the converted id can be delivered at once.
    if (std::uint64_t e = srv_ObjectProcSeqElemIdConvert(c.t(), 0, element); failed(e)) return c.callee(e, 18);
    return done();
  }
  if (kindOf(*element) != OK_PROC_SEQ_ELEM) return c.fail(RES_DB_INCONSISTENT, 8);
  if (std::uint64_t e = srv_ObjectProcSeqElemIdConvert(c.t(), 0, element); failed(e)) return c.callee(e, 10);
  switch (kindOf(*element)) {
    case OK_BLOCK: break;
    // The body is replaced before the type lookup below, so the lookup sees the id the caller will
    // receive. Both cases then share that lookup, where taskElementsGet sets IOT_SFC itself.
    case OK_SFC_BODY:
      if (std::uint64_t e = srv_ReplicationIdGet(c.t(), *element, element); failed(e)) return c.callee(e, 14);
      break;
    default: return c.fail(RES_DB_INCONSISTENT, 12);
  }
  if (std::uint64_t e = srv_IecObjectTypeGet(c.t(), *element, iecKind); failed(e)) return c.callee(e, 16);
  return done();
}

// ---- Variables of a chart or block -------------------------------------------------------

std::uint64_t varsGet(std::int32_t mode, std::int32_t selection, std::uint64_t chartOrBlock, std::uint64_t* var,
                      std::int32_t* iecKind, std::uint16_t t) {
  Call c(kVarsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!var || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  // On later steps this remembered parent is used and chartOrBlock is not looked at.
  std::uint64_t parent = g_vars.parent;
  if (mode == MODE_FIRST) {
    switch (kindOf(chartOrBlock)) {
      case OK_CHART:
        // The variables of a chart hang on its body, so the walk starts from the chart's
        // replication id, which must be a Jix or SFC body. A block holds its variables itself and
        // serves as the parent directly.
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chartOrBlock, &parent); failed(r)) return c.callee(r, 3);
        if (!isAnyOf(kindOf(parent), {OK_JIX_BODY, OK_SFC_BODY})) return c.fail(RES_WRONG_KIND, 4);
        break;
      case OK_BLOCK: parent = chartOrBlock; break;
      default: return c.fail(RES_WRONG_KIND, 5);
    }
  }
  // Even ISEL_ALL filters here, with srv_SelectParas. No row has a preset, so the kind of each
  // variable is looked up after the step.
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_SelectParas, kNoPreset},
      {ISEL_IN_VARS, srv_SelectInVars, kNoPreset},
      {ISEL_OUT_VARS, srv_SelectOutVars, kNoPreset},
      {ISEL_IN_OUT_VARS, srv_SelectInOutVars, kNoPreset},
      {ISEL_WITH_Y5_M_C, srv_SelectParasWithY5_m_c, kNoPreset}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 10);
  // Stored only once the start object and the selection are accepted, so a refused MODE_FIRST
  // leaves the parent of an earlier walk in place.
  g_vars.parent = parent;
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, parent, s->filter, g_vars.links, var);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 19);
  if (got == Got::Failed) return c.callee(r, 20);
  if (kindOf(*var) != OK_PARA) return c.fail(RES_DB_INCONSISTENT, 15);
  if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *var, iecKind); failed(k)) return c.callee(k, 16);
  return got == Got::Last ? c.end(RES_LAST_ITEM, 18) : c.end(RES_OK, 17);
}

// ---- Charts of a resource -------------------------------------------------------------------

std::uint64_t chartsGet(std::int32_t mode, std::int32_t selection, std::uint64_t resource, std::uint64_t* chart,
                        std::int32_t* iecKind, std::uint16_t t) {
  Call c(kChartsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!chart || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t project = g_charts.project;
  if (mode == MODE_FIRST) {
    if (kindOf(resource) != OK_CPU) return c.fail(RES_WRONG_KIND, 7);
    // Charts are walked by key below the project, not below the CPU, so the project of the
    // resource is fetched first. Later steps reuse the stored one.
    if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), resource, TMS_REPRESENTATIVE_PROJECT, &project); failed(r))
      return c.callee(r, 4);
  }
  // The walk spans the project and the filters narrow it to one CPU, so the CPU must be set before
  // the cursor moves. This happens on every step, which is why the caller must keep passing the
  // resource.
  if (std::uint64_t r = srv_SetCpuForSelection(c.t(), resource); failed(r)) return c.callee(r, 5);
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_SelectRealChartsFromCpu, kNoPreset},
      {ISEL_JIX_CHARTS, srv_SelectRealJixsFromCpu, IOT_JIX_CHART},
      {ISEL_SFCS, srv_SelectRealSfcsFromCpu, IOT_SFC},
      {ISEL_DRIVER_JIX_CHARTS, srv_SelectRealDriverJixsFromCpu, IOT_JIX_CHART}};
  // Checked on every step, but its row counts only at MODE_FIRST. A walk begun with
  // ISEL_JIX_CHARTS and continued with ISEL_ALL still delivers Jix charts with IOT_JIX_CHART.
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 6);
  // The three values change together and only after all checks have passed, so the filter and the
  // preset always come from the same row.
  if (mode == MODE_FIRST) {
    g_charts.project = project;
    g_charts.filter = s->filter;
    g_charts.preset = s->preset;
  }
  if (g_charts.preset != kNoPreset) *iecKind = g_charts.preset;
  // Before any MODE_FIRST there is no filter: the store refuses the walk.
  TmsFilter filter = g_charts.filter ? g_charts.filter : srv_SelectRealChartsFromCpu;
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, g_charts.project, KK_CHART, "", filter, g_charts.keys,
                                          nullptr, chart);
  Got got = keyGot(r);
  if (got == Got::None) {
    *chart = 0;
    return c.end(RES_NO_ITEM, 14);
  }
  if (got == Got::Failed) return c.callee(r, 15);
  // Tests the remembered preset, not the row chosen in this call, to stay in step with the filter
  // that really ran.
  if (g_charts.preset == kNoPreset) {
    if (kindOf(*chart) != OK_CHART) return c.fail(RES_DB_INCONSISTENT, 10);
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *chart, iecKind); failed(k)) return c.callee(k, 11);
  }
  return got == Got::Last ? c.end(RES_LAST_ITEM, 13) : c.end(RES_OK, 12);
}

// ---- Blocks and nested charts of a Jix chart ---------------------------------------------------

std::uint64_t jixBlocksGet(std::int32_t mode, std::int32_t selection, std::uint64_t chart, void* iterState,
                           std::uint64_t* object, std::int32_t* iecKind, std::uint16_t t) {
  Call c(kJixBlocksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // The caller owns the cursor, so several walks can be open at once on one thread, for example
  // one per level when descending into nested charts. It serves the same link walk for which the
  // iterators here keep IEC_LINK_STATE_SIZE bytes.
  if (!iterState || !object || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode == MODE_FIRST && kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  // Nothing is remembered between steps, so the body is resolved from the chart each time and the
  // caller must pass the same chart along with its state.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 3);
  // SFC charts are OK_CHART as well and pass the first check; only the kind of the body tells them
  // apart, and they are refused here.
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  static const Selection kAccepted[] = {
      {ISEL_ALL, srv_SelectRealJixObjects, kNoPreset},
      {ISEL_JIX_CHARTS, srv_SelectRealJixs, kNoPreset},
      {ISEL_FB_INSTANCES, srv_SelectRealFunctionBlocks, kNoPreset},
      {ISEL_FUNCTION_INSTANCES, srv_SelectRealFunctions, kNoPreset},
      {ISEL_BLOCKS, srv_SelectRealBlocks, kNoPreset},
      {ISEL_BLOCKS_WITH_SFC_BODY, srv_SelectBlocksWithSfcBody, kNoPreset}};
  const Selection* s = choose(kAccepted, selection);
  if (!s) return c.fail(kNoSelection, 5);
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, body, s->filter, iterState, object);
  Got got = linkGot(r);
  if (got == Got::None) return c.end(RES_NO_ITEM, 13);
  if (got == Got::Failed) return c.callee(r, 14);
  // A nested chart is found as its body. The body is exchanged for its replication id before the
  // type lookup, so the caller gets an id of the same sort it can pass in as chart.
  switch (kindOf(*object)) {
    case OK_BLOCK: break;
    case OK_JIX_BODY:
      if (std::uint64_t e = srv_ReplicationIdGet(c.t(), *object, object); failed(e)) return c.callee(e, 7);
      break;
    default: return c.fail(RES_DB_INCONSISTENT, 9);
  }
  if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *object, iecKind); failed(k)) return c.callee(k, 10);
  return got == Got::Last ? c.end(RES_LAST_ITEM, 12) : c.end(RES_OK, 11);
}

// ---- Structure elements ----------------------------------------------------------------------

std::uint64_t structureElementsGet(std::int32_t mode, std::uint64_t typeOrVar, void* iterState,
                                   std::uint64_t* element, std::uint16_t t) {
  Call c(kStructureElementsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!iterState || !element) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Decides which of two walks runs, so the kind is checked on every step and not only at
  // MODE_FIRST. The two walks follow different links, and a state begun with one start object must
  // be continued with that same object.
  switch (kindOf(typeOrVar)) {
    case OK_PARA_TYPE: {
      const void* r = nullptr;
      if (std::uint64_t e = tms_ObjectRead(c.t(), typeOrVar, &r); failed(e)) return c.callee(e, 20);
      // The record must reach past the end of both fields before either is read; a shorter one is
      // reported as inconsistent instead of being read beyond its end.
      if (!recordHolds(typeOrVar, rec::para_type::structTypeId.end()) ||
          !recordHolds(typeOrVar, rec::para_type::dataType.end()))
        return c.fail(RES_DB_INCONSISTENT, 20);
      // Any data type other than 43 has no elements to walk: the call ends with RES_NO_ITEM and a
      // cleared id, and iterState stays untouched.
      if (rec::para_type::dataType.get(r) != 43) {
        *element = 0;
        return c.end(RES_NO_ITEM, 39);
      }
      std::uint64_t structType = rec::para_type::structTypeId.get(r);
      // The elements belong to the structure type the record refers to, not to the variable type
      // itself. They are variable types again, so each can be passed back in with a state of its
      // own to go one level deeper.
      std::uint64_t w = tms_PcLinkNext(c.t(), mode, LK_TYPE_MEMBER, structType, iterState, element);
      Got got = linkGot(w);
      if (got == Got::None) return c.end(RES_NO_ITEM, 29);
      if (got == Got::Failed) return c.callee(w, 30);
      if (kindOf(*element) != OK_PARA_TYPE) return c.fail(RES_DB_INCONSISTENT, 25);
      return got == Got::Last ? c.end(RES_LAST_ITEM, 28) : c.end(RES_OK, 27);
    }
    // A variable carries its elements as its own content, so no record is read and no data type is
    // tested. One without content simply ends with RES_NO_ITEM.
    case OK_PARA: {
      std::uint64_t w = tms_PcLinkNext(c.t(), mode, LK_CONTENT, typeOrVar, iterState, element);
      Got got = linkGot(w);
      if (got == Got::None) return c.end(RES_NO_ITEM, 13);
      if (got == Got::Failed) return c.callee(w, 14);
      if (kindOf(*element) != OK_PARA) return c.fail(RES_DB_INCONSISTENT, 10);
      return got == Got::Last ? c.end(RES_LAST_ITEM, 12) : c.end(RES_OK, 11);
    }
    default: return c.fail(RES_WRONG_KIND, 5);
  }
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_FamiliesGet(int32_t mode, TvObjectId resource, TvObjectId* family, TvTransaction t) {
  return familiesGet(mode, resource, family, t);
}
TALVEX_API TvResult iec_BlockTypesGet(int32_t mode, int32_t selection, TvObjectId resource, TvObjectId* blockType,
                                      int32_t* iecKind, TvTransaction t) {
  return blockTypesGet(g_blockTypes, TM_READ, mode, selection, resource, blockType, iecKind, t);
}
// Same walk as iec_BlockTypesGet, but with TM_READ_LIGHT and its own cursor, so a walk must be
// continued through the entry it was started with.
TALVEX_API TvResult gld_BlockTypesGet(int32_t mode, int32_t selection, TvObjectId resource, TvObjectId* blockType,
                                      int32_t* iecKind, TvTransaction t) {
  return blockTypesGet(g_blockTypesLight, TM_READ_LIGHT, mode, selection, resource, blockType, iecKind, t);
}
TALVEX_API TvResult iec_FamilyBlockTypesGet(int32_t mode, int32_t selection, TvObjectId family, TvObjectId* blockType,
                                            int32_t* iecKind, TvTransaction t) {
  return familyBlockTypesGet(mode, selection, family, blockType, iecKind, t);
}
TALVEX_API TvResult iec_VarTypesGet(int32_t mode, int32_t selection, TvObjectId blockType, TvObjectId* varType,
                                    int32_t* iecKind, TvTransaction t) {
  return varTypesGet(mode, selection, blockType, varType, iecKind, t);
}
TALVEX_API TvResult iec_GlobalVarsGet(int32_t mode, TvObjectId resource, TvObjectId* globalVar, TvTransaction t) {
  return globalVarsGet(mode, resource, globalVar, t);
}
TALVEX_API TvResult iec_TasksGet(int32_t mode, TvObjectId resource, TvObjectId* task, TvTransaction t) {
  return tasksGet(mode, resource, task, t);
}
TALVEX_API TvResult iec_TaskElementsGet(int32_t mode, int32_t selection, TvObjectId task, TvObjectId* element,
                                        int32_t* iecKind, TvTransaction t) {
  return taskElementsGet(mode, selection, task, element, iecKind, t);
}
TALVEX_API TvResult iec_ProcessingGroupBlocksGet(int32_t mode, int32_t selection, TvObjectId group, TvObjectId* element,
                                                 int32_t* iecKind, TvTransaction t) {
  return groupBlocksGet(false, mode, selection, group, element, iecKind, t);
}
// Keeps its own cursor, apart from iec_ProcessingGroupBlocksGet. Callers have to loop until
// RES_NO_ITEM, since the last block is not marked.
TALVEX_API TvResult iec_ProcessingGroupBlocksGetV6_0(int32_t mode, int32_t selection, TvObjectId group,
                                                     TvObjectId* element, int32_t* iecKind, TvTransaction t) {
  return groupBlocksGet(true, mode, selection, group, element, iecKind, t);
}
TALVEX_API TvResult iec_VarsGet(int32_t mode, int32_t selection, TvObjectId chartOrBlock, TvObjectId* var,
                                int32_t* iecKind, TvTransaction t) {
  return varsGet(mode, selection, chartOrBlock, var, iecKind, t);
}
TALVEX_API TvResult iec_ChartsGet(int32_t mode, int32_t selection, TvObjectId resource, TvObjectId* chart,
                                  int32_t* iecKind, TvTransaction t) {
  return chartsGet(mode, selection, resource, chart, iecKind, t);
}
// iterState must stay alive and unchanged by the caller between the steps of a walk, as it holds
// the only record of the position.
TALVEX_API TvResult iec_JixBlocksGet(int32_t mode, int32_t selection, TvObjectId chart, void* iterState,
                                     TvObjectId* object, int32_t* iecKind, TvTransaction t) {
  return jixBlocksGet(mode, selection, chart, iterState, object, iecKind, t);
}
TALVEX_API TvResult iec_StructureElementsGet(int32_t mode, TvObjectId typeOrVar, void* iterState, TvObjectId* element,
                                             TvTransaction t) {
  return structureElementsGet(mode, typeOrVar, iterState, element, t);
}

}  // extern "C"

}  // namespace talvex::iec::iterators
