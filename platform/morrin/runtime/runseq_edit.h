// Editing run sequences: runtime groups and tasks deleted, the CPU's stored
// default position and insertion pointer, elements made, moved, copied and
// deleted at a position, the checks the run-sequence editors make before, the
// groups of managed Jix charts found for a target task, and the bookkeeping of
// inter-controller (IK) connections of the blocks whose elements change.
//
// A position in these functions is a position record (SrvRunSeqPosition)
// with two position ids (run-sequence structure: runseq.h):
//   insert mode 1: the new entry goes directly into the task, after first
//     (0 or the task itself: at the start);
//   insert mode 2: it goes into the runtime group first (a group of the task),
//     after second (0: at the start of the group).
// A position id names the entry as the engineer sees it: a block, an SFC
// chart (its body), an SFC body, a runtime group or a run-sequence element.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The position record of an element creation (16 bytes). The object's own
// kind says what the new element runs (a block, an SFC body or chart).
typedef struct SrvRunSeqPosition {
  int32_t one;         // 1
  int32_t insertMode;  // 1 or 2 (0: the ids name the place directly, see V6_0)
  int32_t zero8;       // 0
  int32_t zero12;      // 0
} SrvRunSeqPosition;

// Answers shared by the functions below.
#define SRV_RUN_ALREADY_IN_TASK 0x10022u  // the object already runs in the target task
#define SRV_RUN_NOT_EMPTY 0x1000Cu        // the group or task still runs something
#define SRV_RUN_MANAGED_GROUP 0x1002Eu    // information: a managed chart's group went, its ties with it
#define SRV_RUN_NO_POINTER 0x10032u       // no insertion pointer is kept for the program
#define SRV_RUN_MOVE_REFUSED 0x100CBu     // an entry is the position itself, or a group would go into a group
#define SRV_RUN_COPY_REFUSED 0x100DBu     // a copy the run sequence cannot take
#define SRV_RUN_NOT_ATTACHED 44u          // the object runs nowhere
#define SRV_RUN_NO_CHART_GROUP 56u        // the chart has no runtime group

// ---- Groups and tasks -----------------------------------------------------

// Deletes an empty runtime group with its name, its opaque data block and,
// for a group of a managed Jix chart, its ties to the chart's groups (the
// first further group becomes the root; answer SRV_RUN_MANAGED_GROUP).
// container gets the task or group it stood in (0: none). Answers
// RES_NOT_PROC_GROUP, SRV_RUN_NOT_EMPTY.
uint64_t srv_ProcGroupDelete(uint16_t t, uint64_t group, uint64_t* container);
// Deletes an empty task with its name and its mapping objects; a CPU whose
// default task it was forgets it. RES_NOT_AS_TASK, SRV_RUN_NOT_EMPTY.
uint64_t srv_AsTaskDelete(uint16_t t, uint64_t task);

// ---- Resources of a CPU ---------------------------------------------------

// A record the server keeps per CPU by kind, set and read through the CPU,
// its program or any object of the program: one record. Kind 4 is the
// default insertion position (40 bytes; zero until set). RES_INVALID_VALUE
// for other kinds.
#define SRV_RESOURCE_GROUP_POS_DEFAULT 4
#define SRV_GROUP_POS_DEFAULT_SIZE 40
uint64_t srv_ResrcSet(uint16_t t, uint64_t object, int32_t kind, const void* record);
uint64_t srv_ResrcGet(uint16_t t, uint64_t object, int32_t kind, void* record);

// The program's run-sequence insertion pointer: a triple (task, the task or a
// group of it, the object to follow or 0). One per program; set through its
// task (RES_NOT_AS_TASK when first is none, RES_WRONG_CONTAINER when second is
// neither the task nor a group of it), read through any object of the program
// (SRV_RUN_NO_POINTER when none was set). flag: as the callers pass it (0).
uint64_t srv_RunSeqPtrSet(uint16_t t, uint64_t first, uint64_t second, uint64_t third);
uint64_t srv_RunSeqPtrGet(uint16_t t, uint64_t owner, uint64_t* first, uint64_t* second, uint64_t* third,
                          int32_t flag);

// ---- Elements -------------------------------------------------------------

// Makes the run-sequence element of object (a block, an SFC body or chart) in
// task at the position (record and ids above); element gets it. cpu: the CPU
// or its program. SRV_RUN_ALREADY_IN_TASK when the object runs in the task
// already; RES_WRONG_KIND for another object; RES_WRONG_CONTAINER for a
// position outside the task, or an object, task or CPU of different programs;
// RES_INVALID_VALUE for an insert mode other than 1 and 2.
uint64_t srv_ProcSeqElemCreate(uint16_t t, uint64_t object, uint64_t cpu, const void* position, uint64_t* task,
                               uint64_t* first, uint64_t* second, uint64_t* element);
// The same, the task and first position by value (task 0: the program's
// first task, where srv_ProcSeqElemCreateV6_0 puts an element without
// container). managed: 1 for a block of
// a managed Jix chart: with insert mode 2 and no group given (first 0) its
// chart's group in the task is found or made and the element goes there
// (unused gets that group). groupFlag, a and b: as the callers pass them.
uint64_t srv_ProcSeqElemCreateV8_2(uint16_t t, uint64_t object, uint64_t cpu, const void* position,
                                   int32_t managed, uint64_t task, uint64_t first, uint64_t* second,
                                   uint64_t* element, uint64_t* unused, int32_t a, int32_t b, int32_t groupFlag);
// Deletes an element as srv_ProcSeqElemDeleteV6_0 (runseq.h) does.
uint64_t srv_ProcSeqElemDelete(uint16_t t, uint64_t element, int32_t a, int32_t b);
// Whether an object still runs anywhere: 0, or SRV_RUN_NOT_ATTACHED.
uint64_t srv_RunSeqElemIsAttached(uint16_t t, uint64_t object, uint64_t* element, int32_t a, int32_t b);
// Whether an entry (an object, its element or a runtime group) runs in task:
// inTask 1 (element: its element there, or the group). RES_NOT_AS_TASK.
uint64_t srv_AsTaskCheck(uint16_t t, uint64_t entry, uint64_t task, int32_t* inTask, uint64_t* element);
// Notes that the task list of an element (or of every element of an object)
// changed: each task concerned keeps its last entry anew.
uint64_t srv_TaskListElemAttrChange(uint16_t t, uint64_t object);

// Places a runtime group at a position of a task (all by pointer, as the
// callers keep them). RES_NOT_PROC_GROUP, RES_WRONG_CONTAINER.
uint64_t srv_ObjectAsTaskLinkInsert(uint16_t t, uint64_t* group, int32_t* insertMode, uint64_t* task,
                                    uint64_t* first, uint64_t* second);
// Copies the opaque data block of from onto to (none: to keeps none).
uint64_t srv_BlobCopy(uint16_t t, uint64_t from, uint64_t to);

// ---- Moving and copying lists of entries ----------------------------------

// Before a move of the listed objects (blocks, SFC bodies or charts, runtime
// groups; an SrvIdVector of count entries) into target: SRV_RUN_MOVE_REFUSED
// when an entry is the position or not in the source task. groupFlag 1 and
// body set when every entry is a block of one Jix chart and no position is
// given: the blocks go into the chart's group of the target; stamp gets the
// time of the check (6 bytes).
uint64_t srv_ProcSeqElemMoveCheck(uint16_t t, uint64_t target, uint64_t first, uint16_t count, const void* list,
                                  int32_t* groupFlag, void* stamp, uint64_t* body, uint64_t sourceTask);
// Moves the listed entries of source (a task or group) to the position in
// target, in list order (each after the one moved before it). insertMode:
// 1 or 2 (position record above). SRV_RUN_ALREADY_IN_TASK when an object
// runs in the target task already (another task than the source's),
// SRV_RUN_MOVE_REFUSED (see the check), 36 when the list is empty.
uint64_t srv_ProcSeqElemMoveMany(uint16_t t, uint64_t source, uint64_t target, uint64_t first, uint64_t second,
                                 int32_t* insertMode, uint16_t count, const void* list);
// Before a copy of the listed entries (as above) into target:
// SRV_RUN_COPY_REFUSED when an entry is not in the source task or the
// position is not in the target task.
uint64_t srv_ProcSeqElemCopyCheck(uint16_t t, uint64_t target, uint64_t first, uint16_t count, const void* list,
                                  uint64_t sourceTask);

// ---- Groups of managed Jix charts and named groups ------------------------
// managed: 1 for a managed Jix chart (its body, a block of it, or a group of
// its group structure), 0 for anything else.
uint64_t srv_IsManagedJix(uint16_t t, uint64_t container, int32_t* managed);

// The root group of a managed chart body (SRV_RUN_NO_CHART_GROUP: none);
// stamp (6 bytes) gets the time the group was made for.
uint64_t srv_JixProcGroupIdGet(uint16_t t, uint64_t body, void* stamp, uint64_t* group);
// The group of the same managed chart as group in task, found or made.
uint64_t srv_TaskProcGroupAdd(uint16_t t, uint64_t group, uint64_t task, uint64_t* added);
// The runtime group named name (22 characters) in task, made at the end of
// the task when the program holds none of that name; when another task's
// group or a task holds the name, the same with the name followed by "_2",
// "_3", ... (found in the task, or made under the first free one). a, b: as
// passed (0).
uint64_t srv_ProcGroupCheckAndCreate(uint16_t t, uint64_t task, int32_t a, int32_t b, const char* name,
                                     uint64_t* group);
// The chart of a block's chart hierarchy root (the chart at the top).
uint64_t srv_RootJixIdGet(uint16_t t, uint64_t block, uint64_t* chart);
// The chart a managed chart's group belongs to; 0 for another group.
uint64_t srv_ProcGroupJixIdGet(uint16_t t, uint64_t group, uint64_t* chart);
// Makes a group of a managed chart in task (at its end) from a group-create
// record (tasks.h) and ties it to the chart's groups. behaviour: the
// fail-safe behaviour the copied group had (kept with the group).
uint64_t srv_ProcGroupCreateAndAssign1(uint16_t t, uint64_t chart, uint64_t task, const void* record,
                                       int32_t behaviour, uint64_t* group);

// ---- Inter-controller connections of moved and removed blocks -------------

// flag 1 when a block that runs in the task (the source task for a move) is
// joined to a block of another CPU by an IK connection.
uint64_t srv_IkConnectionAstaskRemoveCheck(uint16_t t, uint64_t task, int32_t* flag);
uint64_t srv_IkConnectionAstaskMoveCheck(uint16_t t, uint64_t source, uint64_t target, int32_t* flag);
// The IK connections of the blocks whose elements the list holds (blocks
// listed more than once count once): listA gets the connection end each
// parameter of those blocks holds (OK_IK_CONNECTION, ik_connections.h), listB
// the parameter at the partner end in the other CPU (SrvIdVector), count their
// number. Ends whose partner is gone are left out.
// number: the entries of the list to look at.
uint64_t srv_CpuConnectionsGet(uint16_t t, uint64_t task, uint16_t number, const void* list, int32_t* count,
                               void* listA, void* listB);
// After the removal or move: each connection still there marks the other
// CPU's block as changed, so that its program is generated anew.
uint64_t srv_IkConnectionAstaskRemove(uint16_t t, int32_t count, const void* listA, const void* listB);
uint64_t srv_IkConnectionAstaskMove(uint16_t t, int32_t count, const void* listA, const void* listB);

#ifdef __cplusplus
}
#endif
