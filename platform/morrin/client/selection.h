// The client's object selection and the criteria of the name selections.
//
// The selection is state of the server kept in the store (one entry object per
// selected object, in the order of selection), so it belongs to the
// transaction that changes it: an abort takes a change of the selection back.
// Changing it therefore needs a write transaction.
#pragma once

#include <stdint.h>

#include "../core/names.h"  // srv_ObjectNameGet

#include <talvex/results.h>  // SRV_NOT_SELECTABLE: the object does not exist or cannot be selected

#ifdef __cplusplus
extern "C" {
#endif

// Empties the selection.
uint64_t srv_ObjectSelectionReset(uint16_t t);
// Adds an object (a folder, chart, chart body, block, text block, project,
// run-sequence element, runtime group, global variable or program) to the selection under an ordinal
// (0: none). An object selected already stays once. flags: as the callers pass
// them (0). Answers 0 or SRV_NOT_SELECTABLE.
uint64_t srv_ObjectSelect(uint16_t t, uint64_t object, uint64_t ordinal, int32_t flags);
// Takes an object out of the selection. RES_NOT_FOUND when it is not selected.
uint64_t srv_ObjectDeselect(uint16_t t, uint64_t object);
// Walks the selection in the order of selection. chart is accepted for the
// callers' forms and does not narrow the walk. cursor: 8 bytes of the caller.
// Answers 0 (an object, more follow), 166 (an object, the last), 36 (none).
// Selected objects that no longer exist are passed over.
uint64_t srv_SelectedObjectsGet(uint16_t t, int32_t mode, uint64_t chart, uint64_t* object, void* cursor);
// The copy the last element-set copy made of a selected object, else the copy
// an SFC deep copy or a host chart copy made of the object while its copy
// links are kept (srv_TopoEleDeepCopy, sfc_copy.h; srv_ChartCopyForHost,
// eleset.h). Answers 0 with the copy (0 when the copy is gone), or
// RES_NO_ITEM (36) with copy 0 for an object without copy link. found may be
// null; else its first four bytes get 1 when a copy was found, else 0.
uint64_t srv_ObjectCopyLinkGet(uint16_t t, uint64_t object, uint64_t* copy, void* found);

// Criteria of the name selections: a selection type (1 to 6) and the leading
// characters (at most 51) an object's name must start with (empty: every
// name). They hold until the next call.
uint64_t srv_SetSelectionCriteria(uint16_t t, int32_t type, const char* leading);
// Filter: real (not virtual) objects whose name starts with the criteria's
// leading characters; types 3 and 4 take only Jix and only SFC charts.
int32_t srv_SelectRealObjectsWithSpecifiedLeadingChars(uint16_t t, uint64_t id);
// Converts in place between an object that runs and its run-sequence
// element. A runtime group that stands in container (directly or in a group
// below it) is its own entry and stays as it is. A block, SFC body or chart
// (its body) is replaced by its element
// that runs in container, a task or runtime group (directly or in a group
// below it); SRV_RUN_ELEM_NOT_IN_CONTAINER (runseq.h) when none of its
// elements runs there (container 0 included). An element is replaced by the
// object it runs, whatever the container. RES_WRONG_KIND for other kinds.
uint64_t srv_ObjectProcSeqElemIdConvert(uint16_t t, uint64_t container, uint64_t* object);
// The project of an object (its representative of kind 1).
uint64_t srv_ProjectIdGet(uint16_t t, uint64_t object, uint64_t* project);

#ifdef __cplusplus
}
#endif
