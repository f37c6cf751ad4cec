// The server's services for the import/export client: the selection and
// descent filters of its walks, attributes by class, global-variable texts,
// textual references of a partner, runtime groups by chart name and the
// connection state of a structure element.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Filters (non-zero: take the object) --------------------------------------
//
// "Plugs" are the parameters a block shows: top-level parameters (their parent
// over LK_CONTENT is no parameter) whose parameter type is visible
// (srv_SelectVisibleParas). "Para" filters take inputs and in/outs (type
// direction 1 or 3), "Signal" filters outputs (direction 2).

// Every object except the dynamic pins of a generic parameter (a parameter
// whose parent over LK_CONTENT is a parameter of the same parameter type).
int32_t srv_FilterStaticParas(uint16_t t, uint64_t id);
int32_t srv_SelectPlugs(uint16_t t, uint64_t id);
// Plugs that take a value: inputs and in/outs.
int32_t srv_SelectPlugsEdit(uint16_t t, uint64_t id);
// Top-level parameters, visible or not.
int32_t srv_SelectAllPlugs(uint16_t t, uint64_t id);
// Plugs and the elements of structured parameters.
int32_t srv_SelectPlugsPtv(uint16_t t, uint64_t id);
// Parameters and parameter types whose attribute "Y5_m_c" is non-zero.
int32_t srv_SelectParasWithY5_m_c(uint16_t t, uint64_t id);
// Parameters and parameter types whose attribute "Y5_contact" is non-zero.
int32_t srv_SelectParasWithY5_contact(uint16_t t, uint64_t id);
// Parameter types an equipment phase may use as command or status variables:
// the EM parameter types (ParaTypeRecord +99 is 2).
int32_t srv_SelectEPHRelevantVarTypes(uint16_t t, uint64_t id);
// Inputs/outputs of any kind (every parameter of that direction).
int32_t srv_SelectAllPara(uint16_t t, uint64_t id);
int32_t srv_SelectAllSignal(uint16_t t, uint64_t id);
// Visible ones.
int32_t srv_SelectEditPara(uint16_t t, uint64_t id);
int32_t srv_SelectEditSignal(uint16_t t, uint64_t id);
// Top-level ones (no structure elements).
int32_t srv_SelectIeaImportPara(uint16_t t, uint64_t id);
int32_t srv_SelectIeaImportSignal(uint16_t t, uint64_t id);
// Top-level ones that carry the attribute "Ptv_IeaId".
int32_t srv_SelectPtvImportPara(uint16_t t, uint64_t id);
int32_t srv_SelectPtvImportSignal(uint16_t t, uint64_t id);
// Real (not virtual) blocks.
int32_t srv_SelectBlocks(uint16_t t, uint64_t id);
// Blocks whose attribute "Y5_m_c" (or "Y5_driver") is non-zero.
int32_t srv_SelectBlocksWithY5_m_c(uint16_t t, uint64_t id);
int32_t srv_SelectBlocksWithY5_driver(uint16_t t, uint64_t id);
// Blocks with a message object (a child over LK_BLOCK_MESSAGE).
int32_t srv_SelectBlocksWithAlarm(uint16_t t, uint64_t id);
// Blocks with a message object or a parameter whose type bears the
// fail-safe input mark.
int32_t srv_SelectBlocksWithAnyAlarm(uint16_t t, uint64_t id);
// The same, and SFC bodies.
int32_t srv_SelectBlocksOrSfcsWithAnyAlarm(uint16_t t, uint64_t id);
// Descent filters: every object except blocks (and SFC bodies).
int32_t srv_FilterBlocks(uint16_t t, uint64_t id);
int32_t srv_FilterBlocksAndSfcs(uint16_t t, uint64_t id);
// Global variables.
int32_t srv_SelectGlobalVars(uint16_t t, uint64_t id);
// Sources of a sink other than the text objects of textual references. A
// textual reference is delivered as its connection (type 9), which keeps its
// text itself, so this server takes every existing source; the callers tell a
// textual reference by its connection type.
int32_t srv_FilterTextualRefs(uint16_t t, uint64_t id);
// Direct form: *selected 1 when the block has a parameter that
// srv_SelectParasWithY5_m_c takes, else 0.
uint64_t srv_SelectBlocksWithM_cParas(uint16_t t, uint64_t block, int32_t* selected);

// ---- Attributes by class ------------------------------------------------------
//
// Writes an attribute of class 1 (named attribute, srv_AttrSet) or 2
// (user-defined attribute, srv_ObjectUdaUpdate). value: a text of at most
// length - 1 characters (length at least 1); remove non-zero removes the
// attribute (nothing to remove is no failure). reserved must be 0.
// RES_INVALID_VALUE for a text that does not end within length.
uint64_t srv_ObjectAttrUpdate(uint16_t t, uint64_t object, int32_t attrClass, const char* name, int32_t reserved,
                              const char* value, uint16_t length, int32_t remove);

// ---- Global variables -----------------------------------------------------------
//
// The SFC representation of a global variable into text (50 bytes): its
// symbol when representation (GlobalVarRecord byte +210) is 0, else the
// symbol prefixed "DB." (a DB element). 21 when it has no symbol.
uint64_t srv_GlobalVarSfcRepresentationGet(uint16_t t, uint64_t variable, int32_t representation, char* text);
// The address of a global variable into address (50 bytes): its attribute
// "address". reserved must be 0. 21 when it has none.
uint64_t srv_GlobalVarAddressGet(uint16_t t, uint64_t variable, int32_t reserved, char* address);
// Splits a symbol "db.element" at its first '.': output (104 bytes) +0 the
// first part (50 bytes), +50 the second (50 bytes), i32 +100 0 when the symbol
// has both parts. 21 when it has no '.'.
#define SRV_SYMBOL_SPLIT_SIZE 104
uint64_t srv_GlobalVarNameDbElementExtract(uint16_t t, const char* symbol, void* output);

// ---- Textual references ---------------------------------------------------------
//
// The textual reference that names a parameter (the partner of a connection):
// "block.parameter" (elements add ".element"); textual non-zero: the whole
// path "project\cpu\chart\block.parameter" (srv_ObjectPathGet). An
// inter-controller connection end (a source srv_ConnectSourcesGet delivers)
// stands for the parameter at its partner end in the other CPU; both texts
// stay empty when that end is gone. work: 257 bytes of the caller; text: 513
// bytes. reserved must be 0.
uint64_t srv_ObjectTextualRefGet(uint16_t t, uint64_t para, char* work, int32_t textual, char* text,
                                 int32_t reserved);

// ---- Charts, groups and tasks ---------------------------------------------------
//
// Whether the program of a chart body (or of any object of the program)
// holds a runtime group named name (22 characters): 0 none;
// SRV_GROUP_NAME_TAKEN with its id in group; SRV_GROUP_NAME_TASK when a task
// of the program bears it (its id in group).
#define SRV_GROUP_NAME_TAKEN 0x10020u
#define SRV_GROUP_NAME_TASK 12u
uint64_t srv_ProcGroupNameCheck(uint16_t t, uint64_t body, const char* name, uint64_t* group);
// The sampling interval of a runtime task: srv_TaskSamplingIntervalGet (tasks.h).
// Stamps a block as changed for the OS mapping (its attribute
// "osMappingModified" gets a fresh time stamp); flag 0 removes the stamp.
uint64_t srv_ModificationTimeForOSMappingSet(uint16_t t, uint64_t block, int32_t flag);

// ---- Connection state of a structure element ------------------------------------
//
// Six answers about an element (1 yes, 0 no): [0] it is fed by a connection,
// [1] it feeds a connection, [2] its root parameter is fed, [3] its root feeds
// a connection, [4] it is part of an interface assignment, [5] it is fed by a
// textual reference. reserved and reserved2 must be 0.
uint64_t srv_ParaConnectAssignCheck(uint16_t t, uint64_t element, int32_t reserved, int32_t answers[6],
                                    int32_t reserved2);

#ifdef __cplusplus
}
#endif
