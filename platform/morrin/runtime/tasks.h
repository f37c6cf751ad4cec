// Runtime tasks and runtime groups: which tasks run something, the sampling
// interval of a task's OB, the last element of a task, groups made and placed
// in a run sequence, and the groups the server keeps for a managed Jix chart.
//
// A runtime group (OK_PROC_GROUP) is owned by its program and named uniquely
// in it. It runs where it stands as a child over LK_RUN_SEQ of a task or of
// another group. The groups of a managed Jix chart (JixBodyRecord managed flag
// 1) form a structure of their own: the chart's root group is tied to the
// body by ILK_MANAGED_ROOT_GROUP, further groups of the chart (one per task it
// runs in) are the root's children over LK_MANAGED_GROUP, and the groups below
// any of those are their children over LK_MANAGED_SUBGROUP.
//
// On a Y5 CPU every task the CPU starts with has an OB as its mapping object
// (OK_Y5_OB, its child over LK_RESOURCE_OWNER): CYCLE OB 1, the timed tasks
// OBs 30 to 32 (their sampling interval kept with the OB), STARTUP OB 100.
// srv_MappingResultsGet of a task gives the OB and its number.
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#ifdef __cplusplus
extern "C" {
#endif

// The tasks a block type names (its task list, kept as keys KK_TYPE_TASK of
// the type), one per call (filter: srv_NoFilter or a task filter; iterator: 8
// bytes of the caller). Answers 0 a task; 168 the last; 43 none.
typedef int32_t (*SrvTaskFilter)(uint16_t t, uint64_t task);
uint64_t srv_BlockTypeAsTasksGet(uint16_t t, int32_t mode, uint64_t blockType, SrvTaskFilter filter, void* iterator,
                                 uint64_t* task);

// Filter: tasks (OK_AS_TASK) that run something (have a child over
// LK_RUN_SEQ).
int32_t srv_FilterEmptyAsTasks(uint16_t t, uint64_t id);

// The sampling interval of a task, from its OB. Answers: 0 a timed OB's
// interval; SRV_INTERVAL_NO_OB the task has no OB (the interval is the task's
// own sample time); SRV_INTERVAL_NOT_TIMED the OB does not run timed (the
// interval is 0); RES_NOT_AS_TASK for another kind.
#define SRV_INTERVAL_NO_OB 66257u      // the task has no OB: its own sample time is the interval
#define SRV_INTERVAL_NOT_TIMED 66258u  // the task's OB does not run timed
uint64_t srv_TaskSamplingIntervalGet(uint16_t t, uint64_t task, int32_t* interval);

// Stores the task's last run-sequence entry (its last child over LK_RUN_SEQ,
// 0 when it runs nothing) in the task record (AsTaskRecord lastElement).
// RES_NOT_AS_TASK for another kind.
uint64_t srv_LastTaskElementUpdate(uint16_t t, uint64_t task);

// Runtime groups are made with srv_ProcGroupCreate and placed with
// srv_ObjectAsTaskAssign (<talvex/platform/server.h>).

// The runtime group of a managed Jix chart in a task, found or made at the end
// of the task's run sequence:
//   - parent 0: the chart's group for the task. The first one made is the
//     chart's root group, tied to the body; later ones are the root's children
//     over LK_MANAGED_GROUP. A group of the chart already in the task is
//     delivered as it is.
//   - parent the root or a further group of the chart: a new group below it
//     (LK_MANAGED_SUBGROUP); there is no level below that.
// A new group is named after the chart (made unique in the program by a
// suffix) and keeps stamp (6 bytes). Answers: 0; RES_WRONG_KIND for a body
// that is no Jix body; RES_NOT_SUPPORTED for a body that is not managed;
// RES_NOT_AS_TASK; RES_WRONG_CONTAINER for a parent that is no group of the
// chart or a task of another program.
uint64_t srv_JixProcGroupAdd(uint16_t t, uint64_t body, uint64_t task, uint64_t parent, const void* stamp,
                             uint64_t* group);

#ifdef __cplusplus
}
#endif
