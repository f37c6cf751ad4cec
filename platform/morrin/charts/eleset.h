// Element sets: deleting, moving and copying the selected objects of a chart
// (or of the top level of a project) with everything below them, and the
// checks and bookkeeping around it.
//
// The set is the selection (selection.h) restricted to the real (not virtual)
// objects that lie directly in the source container: blocks, nested charts and
// text blocks of a Jix chart body, charts and folders of a project's top level
// or of a folder.
// After every operation the placement counts of the bodies it touched are
// true again (placement.h).
#pragma once

#include <stdint.h>

#include <talvex/results.h>  // SRV_HIERARCHY_REFUSED: a chart or folder would go below itself

#include "../blocks/blocks.h"  // srv_BlockJixExist
#include "../core/messages.h"  // SrvMessage, srv_ErrorMessageWrite
#include "../runtime/runseq_edit.h"  // srv_IsManagedJix

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_NOTHING_SELECTED 36u        // no selected object lies in the container
#define SRV_EXT_SAME_CPU 130u           // connections leave the set within the CPU
#define SRV_EXT_OTHER_CPU 131u          // connections lead to another CPU

// Deletes the selected objects of a container (a Jix chart body, a folder or
// a project) with their content, parameters and connections. 36 when none
// lies in the container.
uint64_t srv_EleSetDelete(uint16_t t, uint64_t container);
// Moves the selected objects from the source container (a Jix chart body, a
// folder or a project) into the target container (the same kinds; charts
// moved to a folder hang in it). A block or chart whose name is taken in
// the target gets a free name; a message tells of it. cpu: the target's CPU;
// objects of another CPU are refused (RES_WRONG_CONTAINER). Answers 0, 36,
// 0x100C9 for a chart moved below itself, RES_WRONG_CONTAINER.
uint64_t srv_EleSetMove(uint16_t t, uint64_t source, uint64_t target, uint64_t cpu);
// Copies the selected objects as srv_EleSetMove moves them (text blocks with
// their texts; folders are not copied: RES_NOT_SUPPORTED); connections between
// copied parameters are copied too, and each copy is noted as the copy link of
// its original (srv_ObjectCopyLinkGet). mode: as the callers pass it (1).
uint64_t srv_EleSetCopy(uint16_t t, uint64_t source, uint64_t target, uint64_t cpu, int32_t mode);
// The host's copy of a whole chart: a chart (Jix or SFC) copied at the top
// level of its own CPU under a free name, with its content, parameters,
// named attributes and the connections between copied parameters (no textual
// references); every object copied (chart, bodies, blocks, parameters) gets
// its copy link (srv_ObjectCopyLinkGet). RES_NOT_CHART for another object.
uint64_t srv_ChartCopyForHost(uint16_t t, uint64_t chart, uint64_t* copy);

// Connections between the selected objects of a container (with everything
// inside selected charts) and objects outside the selection. mode: as the
// callers pass it (3). Answers 0 none, 130 within the CPU, 131 to another CPU.
uint64_t srv_ConnectExtFind(uint16_t t, int32_t mode, uint64_t container);
// Whether an object (a chart or folder) may go below target (a chart, 0 for the
// top level): 0x100C9 when target is the object or lies below it.
uint64_t srv_ChartHierachyCheck(uint16_t t, uint64_t object, uint64_t target);

// The run-sequence insertion pointer of a Jix chart body: its task or group
// and the element to follow.
uint64_t srv_LocalRunSeqPtrGet(uint16_t t, uint64_t body, uint64_t* first, uint64_t* second);
// Puts the pointer right again after a change: an element that no longer
// exists is dropped (the pointer goes to the container's start); a container
// that no longer exists clears both. Gives the pointer as it now stands.
// update: as the callers pass it (1).
uint64_t srv_LocalRunSeqPtrCheckAndUpdate(uint16_t t, uint64_t body, uint64_t* first, uint64_t* second,
                                          int32_t update);

// The messages the server collects during an operation: core/messages.h.

// Whether a block of a name exists in a Jix chart body: srv_BlockJixExist
// (blocks/blocks.h).

// Control-object assignments. The traversal calls action for root and every
// control object below it (LK_CTRL_HIERARCHY) in preorder that the filter
// takes; an action sets *restart to 1 when it changed the assignments the
// caller walks. The removal unties a chart object (or control object) from
// the control object it is tied to (LK_CTRL_TIE).
typedef uint64_t (*SrvCtrlAction)(uint16_t t, uint64_t node, uint64_t object, int32_t* restart);
uint64_t srv_CtrlObjectsTraversInPreorder(uint16_t t, uint64_t root, uint64_t object,
                                          int32_t (*filter)(uint16_t, uint64_t), int32_t* restart,
                                          SrvCtrlAction action);
uint64_t srv_CtrlAssignmentRemove(uint16_t t, uint64_t node, uint64_t object, int32_t* restart);
// After a change of the chart objects a control module stands for (the
// module itself, or the chart object tied to one): the module takes a new time
// stamp through its program.
uint64_t srv_CtrlModuleSampleTimeUpdate(uint16_t t, uint64_t object);

#ifdef __cplusplus
}
#endif
