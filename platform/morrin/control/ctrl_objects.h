// Control objects: control modules with their sub-kinds (equipment modules,
// commands, statuses, equipment phases), control variables, messages and
// control-module assignments. They hang below each other over
// LK_CTRL_HIERARCHY (a root below nothing, owned by its CPU) and are tied to
// the chart objects that implement them over LK_CTRL_TIE (control object ->
// chart object; a chart object has at most one such parent).
#pragma once

#include <stdint.h>

#include "../../quassel.h"

#ifdef __cplusplus
extern "C" {
#endif

// Answers of the control-object services.
#define SRV_CTRL_NAME_BUFFER 68         // the name buffer of the creators: 64 characters, zero-padded
#define SRV_CTRL_MAX_LEVELS 8           // deepest control hierarchy (levels below the root)
#define SRV_CTRL_TOO_DEEP 0x100BFu      // srv_CtrlLevelCount: one more level would be too deep
#define SRV_CTRL_HAS_MODULE 232u        // the chart object has a control module tied already
#define SRV_CTRL_TIE_REFUSED 0x10231u   // this control object cannot be tied to that chart object
#define SRV_CTRL_ALREADY_TIED 0x10014u  // the chart object is tied to another control object
#define SRV_CTRL_NO_VARIANT 36u         // srv_CtrlModuleVarianteGet: the module has none
#define SRV_CTRL_COPY_REFUSED 0x10030u  // srv_IsaCtrlCopyAndConnect: not below that target

// Creators. name: SRV_CTRL_NAME_BUFFER bytes in and out: an empty name gets
// the kind's default name, a name a sibling has already gets a number; the
// name made is written back. parent: the control parent (0 or a CPU: a root
// object of that CPU). cpu: the CPU of the new object when the parent does
// not tell it (0: from the parent). The trailing integers are reserved (0).
uint64_t srv_CtrlModuleCreateV802(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t r1,
                                  int32_t r2);
uint64_t srv_EquipModuleCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t r1,
                               int32_t r2);
uint64_t srv_CommandCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t r1, int32_t r2);
uint64_t srv_StatusCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t r1, int32_t r2);
uint64_t srv_EquipPhaseCreate(uint16_t t, uint64_t parent, uint64_t cpu, char* name, uint64_t* id, int32_t r1,
                              int32_t r2);
// A control variable with its direction (1 input, 2 output, 3 in/out).
uint64_t srv_CtrlVariableCreateV802(uint16_t t, uint64_t parent, uint64_t cpu, int32_t direction, char* name,
                                    uint64_t* id, int32_t r);
uint64_t srv_MessageCreate(uint16_t t, uint64_t parent, char* name, uint64_t* id);
// An assignment gets the default name of its kind.
uint64_t srv_CtrlModuleAssignmentCreate(uint16_t t, uint64_t parent, uint64_t* id, int32_t r);

// Whether an object of a stored kind may be made below parent: the levels of
// control objects from the root down to parent plus the new one may not pass
// SRV_CTRL_MAX_LEVELS + 1 (else SRV_CTRL_TOO_DEEP). reserved: 0.
uint64_t srv_CtrlLevelCount(uint16_t t, uint16_t kind, uint64_t reserved, uint64_t parent);

// The technological block type name of a control module (name: 25 bytes).
uint64_t srv_CtrlModuleTechBlockTypeGet(uint16_t t, uint64_t module, char* name);
uint64_t srv_CtrlModuleTechBlockTypeSet(uint16_t t, uint64_t module, const char* name);
// The variant of a control module; SRV_CTRL_NO_VARIANT when it has none.
uint64_t srv_CtrlModuleVarianteGet(uint16_t t, uint64_t module, int32_t* variant);
// Whether a control module has a type of its own (its ownType byte).
uint64_t srv_HasOwnType(uint16_t t, uint64_t object, int32_t* yes);
// Whether a control object has control modules below it (LK_CTRL_HIERARCHY).
uint64_t srv_HasSubCtrlModule(uint16_t t, uint64_t object, int32_t* yes);
// Facts of a control module's place: notRoot 1 when it has a control parent,
// rootInfo 1 when it is the root of its hierarchy and not in a library CPU,
// inLibrary 1 when it lies in a library CPU.
uint64_t srv_CtrlModuleIsRootObject(uint16_t t, uint64_t module, int32_t* notRoot, int32_t* rootInfo,
                                    int32_t* inLibrary);

// Ties a control object to a chart object (LK_CTRL_TIE). mode: 1 tie (a tie
// the chart object has to another control object is refused with
// SRV_CTRL_ALREADY_TIED), 0 untie, 2 tie in place of another one. Kinds: a
// control module, equipment module or equipment phase to a chart or block; a
// control variable or message to a parameter; a command to a step, a status
// to a transition; anything else SRV_CTRL_TIE_REFUSED. A control module for
// a chart object that has a module tied already: SRV_CTRL_HAS_MODULE. An SFC
// operand as chart object is bound to the parameter or formal parameter given
// as ctrl instead (mode 1, reserved 0; RES_INVALID_VALUE otherwise;
// SRV_CONN_FED of parawrite.h when the operand is bound already).
uint64_t srv_CtrlEleUpdate(uint16_t t, uint64_t ctrl, uint64_t chartObject, int32_t mode, int32_t reserved);
// Ties one attribute (1 name, 2 function identifier, 3 comment, 4 icon) of a
// control object to a chart object; mode 0 unties it. The chart object must
// be tied to a control object already (else SRV_CTRL_TIE_REFUSED); a chart
// object may carry each attribute tie once (SRV_CTRL_ALREADY_TIED).
uint64_t srv_CtrlEleAttrUpdate(uint16_t t, uint8_t attribute, uint64_t ctrl, uint64_t chartObject, int32_t mode);
// Whether a chart object can be tied to a control object: charts, blocks,
// parameters, steps and transitions. selected: 1 or 0.
uint64_t srv_FilterWithGlobVarConnectedVars(uint16_t t, uint64_t object, int32_t* selected);
// Whether a parameter carries a process signal: an output parameter does
// (isSignal 1), an input does not (0); name (25 bytes) gets the signal's name,
// which this server does not keep: it is left empty. RES_NOT_SUPPORTED for an
// object that is no parameter.
uint64_t srv_IsSignal(uint16_t t, uint64_t para, char* name, int32_t* isSignal);
// The SFC step of a command, the transition of a status (owned by it and
// tied to it), and the output variable a status reports through.
uint64_t srv_StepCreateAndAssign(uint16_t t, uint64_t command, uint64_t* step);
uint64_t srv_TransitionCreateAndAssign(uint16_t t, uint64_t status, uint64_t* transition);
uint64_t srv_StatusOUTCtrlVariableCreate(uint16_t t, uint64_t status);

// Filters. Equipment phases; control objects that may serve as formal
// parameters (never a new control object); commands and statuses.
int32_t srv_SelectEquipPhase(uint16_t t, uint64_t id);
int32_t srv_SelectFormalParas(uint16_t t, uint64_t id);
int32_t srv_SelectCommandOrStatus(uint16_t t, uint64_t id);
// Chart objects by what they are tied to: parameters to control variables,
// parameters to messages, steps to commands, transitions to statuses; chart
// objects carrying an attribute tie (name, function identifier, comment,
// icon).
int32_t srv_SelectAssignedParasAndCtrlVariables(uint16_t t, uint64_t id);
int32_t srv_SelectAssignedParasAndMessages(uint16_t t, uint64_t id);
int32_t srv_SelectAssignedStepsAndCommands(uint16_t t, uint64_t id);
int32_t srv_SelectAssignedTransitionsAndStatus(uint16_t t, uint64_t id);
int32_t srv_SelectLinkedAttributName(uint16_t t, uint64_t id);
int32_t srv_SelectLinkedAttributFKZ(uint16_t t, uint64_t id);
int32_t srv_SelectLinkedAttributComment(uint16_t t, uint64_t id);
int32_t srv_SelectLinkedAttributIcon(uint16_t t, uint64_t id);
// Control variables that are parameters of an equipment phase.
int32_t srv_SelectEPHParameter(uint16_t t, uint64_t id);

// Deletes a control object with everything below it (LK_CTRL_HIERARCHY, the
// objects the filter takes), its connections and its ties. removeMade 1 also
// deletes the steps and transitions made for its commands and statuses; 0
// leaves them untied.
uint64_t srv_CtrlEleDeepDelete(uint16_t t, uint64_t id, TmsFilter filter, int32_t removeMade);

// Copies a control object with everything below it (the objects the filter
// takes) below a target: a chart (the copy becomes a root of the chart's CPU,
// tied to the chart when it has no control module tied), a control module or
// a control variable. Connections between copied objects are made again
// between the copies; ties are not copied. request: the 56-byte copy record
// (i32 at 0 the copy mode; the others as the callers fill them). copy: the
// copy of the source. SRV_CTRL_COPY_REFUSED for a source that cannot go below
// the target. Every original and its copy are kept as a copy link until
// srv_ObjectCopyLinkReset (sfc_copy.h).
#define SRV_CTRL_COPY_RECORD 56
uint64_t srv_IsaCtrlCopyAndConnect(uint16_t t, uint64_t source, TmsFilter filter, uint64_t target,
                                   const void* request, uint64_t* copy);
// The copy of an original made by the last control copy (0: none).
uint64_t srv_CtrlCopyLinkGet(uint16_t t, uint64_t original, uint64_t* copy);

#ifdef __cplusplus
}
#endif
