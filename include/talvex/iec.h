/* iec_: the IEC view of the chart database for outside IEC tools: a resource
   (a CPU) with its families, block types, variable types, global variables,
   tasks with their runtime groups, charts, blocks and variables; the kinds,
   paths and parents of these objects, the connections between them, and the
   opaque data blocks the tools keep on objects. Plain C, usable from C and
   C++. The functions are grouped by topic below.

   Every function returns the result word and takes the transaction handle
   last (TV_OWN_TRANSACTION: the function opens and closes its own). The first/
   next readers take MODE_FIRST to start and MODE_NEXT to continue, and end
   with RES_LAST_ITEM (an item delivered, the last) or RES_NO_ITEM (nothing
   delivered). IEC kinds are the IecObjectType values of <talvex/modes.h>. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* IecSelection (which children an iterator delivers) and IecConnectionClass
   are in <talvex/modes.h>. Each iterator takes the selections its comment
   lists and answers any other with RES_SELECTION_NOT_ACCEPTED (65746), leaving
   its IEC-kind output as passed. Where a selection presets an IEC kind, the
   iterator writes that kind to its IEC-kind output before it walks and
   delivers it with every item: ISEL_FB_TYPES 2, ISEL_FUNCTION_TYPES 3, the
   variable-type selections 4, 5, 6, ISEL_PROC_GROUPS 9, ISEL_SFCS 17,
   ISEL_JIX_CHARTS and ISEL_DRIVER_JIX_CHARTS 10 (charts of a resource), and
   for task elements and group blocks ISEL_FB_INSTANCES 11 and
   ISEL_FUNCTION_INSTANCES 12. */

/* ==== Iterators ================================================================
   One object per call. Iterators keep their walk in a state of their own,
   except iec_JixBlocksGet and iec_StructureElementsGet, which keep it in the
   caller's iterator state (IEC_LINK_STATE_SIZE bytes, kept unchanged between
   the calls of one walk; a state of another walk is refused by the store).
   The start object is passed on every call; only MODE_FIRST checks its kind
   (iec_StructureElementsGet checks every call). */

#define IEC_LINK_STATE_SIZE 16

/* Families of a resource (CPU). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamiliesGet(int32_t mode, TvObjectId resource, TvObjectId* family,
                                                    TvTransaction t);
/* Block types of a resource: ISEL_ALL, ISEL_FB_TYPES, ISEL_FUNCTION_TYPES,
   ISEL_TYPES_WITHOUT_FAMILY, ISEL_WITH_TAGCOLLECT, ISEL_SFC_TEMPLATES. The gld_
   twin reads in a light transaction and keeps a walk of its own. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlockTypesGet(int32_t mode, int32_t selection, TvObjectId resource,
                                                      TvObjectId* blockType, int32_t* iecKind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockTypesGet(int32_t mode, int32_t selection, TvObjectId resource,
                                                      TvObjectId* blockType, int32_t* iecKind, TvTransaction t);
/* Block types of a family: ISEL_ALL, ISEL_FB_TYPES, ISEL_FUNCTION_TYPES. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamilyBlockTypesGet(int32_t mode, int32_t selection, TvObjectId family,
                                                            TvObjectId* blockType, int32_t* iecKind,
                                                            TvTransaction t);
/* Variable types (parameter types) of a block type: ISEL_ALL,
   ISEL_IN_VAR_TYPES, ISEL_OUT_VAR_TYPES, ISEL_IN_OUT_VAR_TYPES, ISEL_WITH_Y5_M_C. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarTypesGet(int32_t mode, int32_t selection, TvObjectId blockType,
                                                    TvObjectId* varType, int32_t* iecKind, TvTransaction t);
/* Global variables of a resource. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_GlobalVarsGet(int32_t mode, TvObjectId resource, TvObjectId* globalVar,
                                                      TvTransaction t);
/* Runtime tasks of a resource. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_TasksGet(int32_t mode, TvObjectId resource, TvObjectId* task,
                                                 TvTransaction t);
/* Elements of a task's run sequence: runtime groups (9), blocks (their kind)
   and SFC charts (17, the chart, not its body). ISEL_ALL, ISEL_PROC_GROUPS,
   ISEL_SFCS, ISEL_FB_INSTANCES, ISEL_FUNCTION_INSTANCES. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_TaskElementsGet(int32_t mode, int32_t selection, TvObjectId task,
                                                        TvObjectId* element, int32_t* iecKind, TvTransaction t);
/* Blocks and SFC charts in a runtime group's run sequence: ISEL_ALL,
   ISEL_FB_INSTANCES, ISEL_FUNCTION_INSTANCES. The V6_0 form delivers every
   item with RES_OK and ends with RES_NO_ITEM. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupBlocksGet(int32_t mode, int32_t selection, TvObjectId group,
                                                                 TvObjectId* element, int32_t* iecKind,
                                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupBlocksGetV6_0(int32_t mode, int32_t selection,
                                                                     TvObjectId group, TvObjectId* element,
                                                                     int32_t* iecKind, TvTransaction t);
/* Variables (parameters) of a chart or block: ISEL_ALL, ISEL_IN_VARS,
   ISEL_OUT_VARS, ISEL_IN_OUT_VARS, ISEL_WITH_Y5_M_C. MODE_NEXT goes on with the
   chart or block of the last MODE_FIRST. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarsGet(int32_t mode, int32_t selection, TvObjectId chartOrBlock,
                                                TvObjectId* var, int32_t* iecKind, TvTransaction t);
/* Charts of a resource: ISEL_ALL, ISEL_JIX_CHARTS, ISEL_SFCS,
   ISEL_DRIVER_JIX_CHARTS. MODE_NEXT goes on with the resource's project and
   the selection of the last MODE_FIRST. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ChartsGet(int32_t mode, int32_t selection, TvObjectId resource,
                                                  TvObjectId* chart, int32_t* iecKind, TvTransaction t);
/* Blocks and nested charts (their charts) of a Jix chart, in the caller's
   iterator state: ISEL_ALL, ISEL_JIX_CHARTS, ISEL_FB_INSTANCES,
   ISEL_FUNCTION_INSTANCES, ISEL_BLOCKS, ISEL_BLOCKS_WITH_SFC_BODY. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixBlocksGet(int32_t mode, int32_t selection, TvObjectId chart,
                                                     void* iterState, TvObjectId* object, int32_t* iecKind,
                                                     TvTransaction t);
/* Structure elements of a STRUCT variable type (parameter type) or of a
   structured variable (parameter), in the caller's iterator state. A variable
   type of another data type has none (RES_NO_ITEM, element 0). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_StructureElementsGet(int32_t mode, TvObjectId typeOrVar, void* iterState,
                                                             TvObjectId* element, TvTransaction t);

/* ==== Kinds, resource path and single links ================================= */

/* The longest resource path iec_PathGet writes, its terminator included: a
   project name and a CPU name of 24 characters each with the separator. */
#define IEC_PATH_SIZE 50

/* The IEC kind of an object (gld_: in a light transaction). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ObjectTypeGet(TvObjectId id, int32_t* iecKind, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ObjectTypeGet(TvObjectId id, int32_t* iecKind, TvTransaction t);
/* The path ("project\cpu") of the resource that holds an object, into a
   buffer of at least IEC_PATH_SIZE bytes. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_PathGet(TvObjectId id, char path[IEC_PATH_SIZE], TvTransaction t);
/* The blocks of a block type, one per call. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlocksGet(int32_t mode, TvObjectId blockType, TvObjectId* block,
                                                  TvTransaction t);
/* The block type of a block. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlockTypeGet(TvObjectId block, TvObjectId* blockType, TvTransaction t);
/* The variable type (parameter type) of a variable. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarTypeGet(TvObjectId var, TvObjectId* varType, TvTransaction t);
/* The task that holds a runtime group. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupTaskGet(TvObjectId group, TvObjectId* task, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_ProcessingGroupTaskGet(TvObjectId group, TvObjectId* task, TvTransaction t);
/* The chart that holds a block or nested chart; a top-level chart answers
   TMS_NO_PARENT (27), a success. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlockJixGet(TvObjectId blockOrChart, TvObjectId* chart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockJixGet(TvObjectId blockOrChart, TvObjectId* chart, TvTransaction t);
/* The block or chart (not its body) that holds a variable. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarBlockGet(TvObjectId var, TvObjectId* blockOrChart, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_VarBlockGet(TvObjectId var, TvObjectId* blockOrChart, TvTransaction t);
/* The variable that holds a structure element, with its IEC kind. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarElementVarGet(TvObjectId element, TvObjectId* var, int32_t* iecKind,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_VarElementVarGet(TvObjectId element, TvObjectId* var, int32_t* iecKind,
                                                         TvTransaction t);

/* ==== Connections and programmed accesses ================================== */

/* What the versioned source readers add to a source; cleared on every call. */
typedef struct IecSourceInfo {
  int32_t inverted;      /* the sink's attribute "inverted" for a plain connection to a parameter, else 0 */
  char textualRef[513];  /* the text of a textual-reference source, else empty */
  uint8_t reserved[3];
} IecSourceInfo;
TALVEX_STATIC_CHECK(sizeof(IecSourceInfo) == 520, "IecSourceInfo is 520 bytes");
TALVEX_STATIC_CHECK(offsetof(IecSourceInfo, textualRef) == 4, "IecSourceInfo.textualRef at 4");

/* The sinks a source (variable or global variable) feeds, SFC operands left
   out; inverted: the sink's attribute "inverted" for a plain connection to a
   parameter, else 0. option (V7_01): 0 every connection, 1 only those drawn
   visibly. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SinksGet(int32_t mode, TvObjectId source, TvObjectId* sink, int32_t* iecKind,
                                                 int32_t* connClass, int32_t* inverted, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SinksGetV7_01(int32_t mode, TvObjectId source, TvObjectId* sink,
                                                      int32_t* iecKind, int32_t* connClass, int32_t* inverted,
                                                      int32_t option, TvTransaction t);
/* The sources of a sink (variable, global variable or runtime group). The
   unversioned readers refuse a textual-reference source with
   RES_NOT_REPRESENTABLE; the versioned ones deliver it as id 0 with IEC kind
   IOT_TEXTUAL_REF and its text. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_SourcesGet(int32_t mode, TvObjectId sink, TvObjectId* source,
                                                   int32_t* iecKind, int32_t* connClass, int32_t* inverted,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_SourcesGet(int32_t mode, TvObjectId sink, TvObjectId* source,
                                                   int32_t* iecKind, int32_t* connClass, int32_t* inverted,
                                                   TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SourcesGetV6_0(int32_t mode, TvObjectId sink, TvObjectId* source,
                                                       int32_t* iecKind, int32_t* connClass, IecSourceInfo* info,
                                                       TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_SourcesGetV7_01(int32_t mode, TvObjectId sink, TvObjectId* source,
                                                        int32_t* iecKind, int32_t* connClass, IecSourceInfo* info,
                                                        int32_t option, TvTransaction t);
/* The variable an SFC operand reads, with its IEC kind;
   RES_OPERAND_NO_VARIABLE for a constant or an operand that reads none. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_PrimExprId_2_VarId(TvObjectId operand, TvObjectId* var, int32_t* iecKind,
                                                           TvTransaction t);
/* The SFC operands that read a variable (parameter, global variable, SFC
   chart body or runtime group); reserved is not read. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProgrammedAccessesGet(int32_t mode, TvObjectId var, TvObjectId* operand,
                                                              int32_t reserved, TvTransaction t);

/* ==== Opaque data blocks ======================================================
   One block of bytes per object, kept in the database. A chart or CPU keeps
   its block on its body or program, so that the chart (CPU) and its body
   (program) name the same block; any other object keeps it on itself. An
   object without a block answers RES_NO_BLOB (65745): the readers commit their
   own transaction then, the writers abort theirs. The arguments after the
   object are handed to the server unchanged: a block holds at most 16 MiB; a
   buffer smaller than the block is refused (RES_INVALID_VALUE) with the
   block's length written. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlobLengthGet(TvObjectId object, size_t* length, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlobRead(TvObjectId object, void* buffer, size_t size, size_t* length,
                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlobWrite(TvObjectId object, const void* data, size_t length,
                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlobDelete(TvObjectId object, TvTransaction t);

/* ==== Writers of types, variable types, families, global variables, tasks ====
   The descriptions below are the caller's. Their texts are read up to their
   field's width (a field without its terminator is refused); the library
   works on padded copies and never writes into a description, except that
   iec_GlobalVarUpdate hands back the length it stored. Lists are linked
   through next (a null head is an empty list); a list longer than
   IEC_LIST_MAX elements, or one that comes back to an element, is refused
   with RES_INVALID_VALUE before anything is changed. */

#define IEC_LIST_MAX 8192

typedef struct IecTaskName {
  char name[23]; /* 22 characters */
  struct IecTaskName* next;
} IecTaskName;

typedef struct IecUda {
  char name[25];  /* 24 characters */
  char value[255]; /* 254 characters */
  struct IecUda* next;
} IecUda;

typedef struct IecStructElement {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;                          /* STRING length (64), kept for 42 */
  struct IecStructElement* structElements; /* members of a nested STRUCT (43) */
  char initialValue[257];                   /* empty: the data type's default */
  struct IecStructElement* next;
} IecStructElement;

/* An input or in-out variable (one layout). Flags: their low byte is used. */
typedef struct IecInVarType {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  IecStructElement* structElements;
  int32_t paramFlag;
  int32_t linkFlag;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  int32_t mcFlag; /* function types ignore it */
  char initialValue[257];
  struct IecInVarType* next;
  IecUda* udas;
} IecInVarType;
typedef IecInVarType IecInOutVarType;

typedef struct IecOutVarType {
  char name[25];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length;
  IecStructElement* structElements;
  int32_t visibleFlag;
  int32_t dynamicFlag;
  int32_t mcFlag;
  char initialValue[257];
  struct IecOutVarType* next;
  IecUda* udas;
} IecOutVarType;

typedef struct IecFbTypeDesc {
  char name[25];
  char comment[81];
  int32_t grafType;    /* 1 or 2 */
  int32_t singleInput; /* non-zero: only the first input is created */
  int32_t optionFlag;
  int32_t mcFlag;
  uint8_t interfaceTimeStamp[6];
  IecTaskName* taskList;
  IecInVarType* inVars;
  IecOutVarType* outVars;
  IecInOutVarType* inOutVars;
  IecUda* udas;
} IecFbTypeDesc;

typedef struct IecFunctionTypeDesc {
  char name[25];
  char comment[81];
  int32_t grafType;
  int32_t singleInput;
  int32_t optionFlag;
  uint8_t interfaceTimeStamp[6];
  IecTaskName* taskList;
  IecInVarType* inVars;
  IecOutVarType* outVars;
  IecInOutVarType* inOutVars;
  IecUda* udas;
} IecFunctionTypeDesc;

typedef struct IecFamilyDesc {
  char name[25];
  char comment[81];
} IecFamilyDesc;

typedef struct IecGlobalVarDesc {
  char name[50];
  char comment[81];
  int32_t dataTypeCode;
  uint16_t length; /* iec_GlobalVarUpdate writes the stored length back */
} IecGlobalVarDesc;

typedef struct IecTaskDesc {
  char name[23];
  char comment[81];
} IecTaskDesc;

TALVEX_STATIC_CHECK(offsetof(IecTaskName, next) == 24 && sizeof(IecTaskName) == 32, "IecTaskName layout");
TALVEX_STATIC_CHECK(offsetof(IecUda, next) == 280 && sizeof(IecUda) == 288, "IecUda layout");
TALVEX_STATIC_CHECK(offsetof(IecStructElement, dataTypeCode) == 108 && offsetof(IecStructElement, length) == 112 &&
                        offsetof(IecStructElement, structElements) == 120 &&
                        offsetof(IecStructElement, initialValue) == 128 && offsetof(IecStructElement, next) == 392,
                    "IecStructElement layout");
TALVEX_STATIC_CHECK(offsetof(IecInVarType, structElements) == 120 && offsetof(IecInVarType, paramFlag) == 128 &&
                        offsetof(IecInVarType, mcFlag) == 144 && offsetof(IecInVarType, initialValue) == 148 &&
                        offsetof(IecInVarType, next) == 408 && offsetof(IecInVarType, udas) == 416,
                    "IecInVarType layout");
TALVEX_STATIC_CHECK(offsetof(IecOutVarType, visibleFlag) == 128 && offsetof(IecOutVarType, initialValue) == 140 &&
                        offsetof(IecOutVarType, next) == 400 && offsetof(IecOutVarType, udas) == 408,
                    "IecOutVarType layout");
TALVEX_STATIC_CHECK(offsetof(IecFbTypeDesc, grafType) == 108 && offsetof(IecFbTypeDesc, mcFlag) == 120 &&
                        offsetof(IecFbTypeDesc, interfaceTimeStamp) == 124 && offsetof(IecFbTypeDesc, taskList) == 136 &&
                        offsetof(IecFbTypeDesc, udas) == 168,
                    "IecFbTypeDesc layout");
TALVEX_STATIC_CHECK(offsetof(IecFunctionTypeDesc, interfaceTimeStamp) == 120 &&
                        offsetof(IecFunctionTypeDesc, taskList) == 128 && offsetof(IecFunctionTypeDesc, udas) == 160,
                    "IecFunctionTypeDesc layout");
TALVEX_STATIC_CHECK(sizeof(IecFamilyDesc) == 106, "IecFamilyDesc is 106 bytes");
TALVEX_STATIC_CHECK(offsetof(IecGlobalVarDesc, dataTypeCode) == 132 && offsetof(IecGlobalVarDesc, length) == 136,
                    "IecGlobalVarDesc layout");
TALVEX_STATIC_CHECK(sizeof(IecTaskDesc) == 104, "IecTaskDesc is 104 bytes");

/* A whole function-block or function type with its task list, attributes and
   variables (inputs, then in-outs, then outputs, each after the one before),
   in a resource of the IEC family. All or nothing: the call works in a
   transaction of its own begun inside the caller's (also for
   TV_OWN_TRANSACTION) and never ends the caller's. A name already taken
   answers 65539 with *newType the existing type. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockTypeWrite(TvObjectId resource, IecFbTypeDesc* desc,
                                                               TvObjectId* newType, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionTypeWrite(TvObjectId resource, IecFunctionTypeDesc* desc,
                                                          TvObjectId* newType, TvTransaction t);
/* Deletes a block type with what hangs under it. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlockTypeDelete(TvObjectId blockType, TvTransaction t);

/* One variable added to a type without instances, directly after position (a
   parameter type of the same direction, or the type itself: inputs go first,
   in-outs after the inputs, outputs at the end). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_InVarTypeWrite(TvObjectId blockType, TvObjectId position, IecInVarType* var,
                                                       TvObjectId* newPara, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InOutVarTypeWrite(TvObjectId blockType, TvObjectId position,
                                                          IecInOutVarType* var, TvObjectId* newPara, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_OutVarTypeWrite(TvObjectId blockType, TvObjectId position, IecOutVarType* var,
                                                        TvObjectId* newPara, TvTransaction t);
/* Renames the variable type *varType (name: at most 24 characters; the
   caller's buffer holds IEC_VAR_NAME_SIZE bytes with the closing zero). */
#define IEC_VAR_NAME_SIZE 25
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarTypeUpdate(TvObjectId* varType, char name[IEC_VAR_NAME_SIZE], TvTransaction t);

/* Families of a resource and the family of a block type (family 0: none). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamilyWrite(TvObjectId resource, IecFamilyDesc* desc, TvObjectId* newFamily,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamilyUpdate(TvObjectId family, IecFamilyDesc* desc, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FamilyDelete(TvObjectId family, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_RelateToFamily(TvObjectId blockType, TvObjectId family, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_RelateToFamilyV6_0(TvObjectId blockType, TvObjectId family, int32_t extra,
                                                           TvTransaction t);
/* Global variables of a resource. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_GlobalVarWrite(TvObjectId resource, IecGlobalVarDesc* desc,
                                                       TvObjectId* newVar, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_GlobalVarUpdate(TvObjectId globalVar, IecGlobalVarDesc* desc,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_GlobalVarDelete(TvObjectId globalVar, TvTransaction t);
/* Tasks of a resource of the IEC family. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_TaskWrite(TvObjectId resource, IecTaskDesc* desc, TvObjectId* newTask,
                                                  TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_TaskUpdate(TvObjectId task, IecTaskDesc* desc, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_TaskDelete(TvObjectId task, TvTransaction t);

/* ==== Writers of the program side: charts, instances, connections, groups ====
   The records below are the caller's. Their texts are read up to their
   field's width (a field without its terminator, or a text longer than the
   width given, is refused with RES_INVALID_VALUE); the library works on padded
   copies and writes into a record only where a comment says so. Variable and
   element lists are linked through next and elements (null: none); a list
   that comes back to an element, or structures nested deeper than
   IEC_VAR_DEPTH_MAX levels (the variable counted), are refused with
   RES_INVALID_VALUE before anything is changed. At most IEC_LIST_MAX elements
   of one structure level are inserted (110 after that). */

#define IEC_VAR_DEPTH_MAX 8

/* Data type codes the chart and variable writers treat specially. */
#define IEC_CODE_STRING254 0x21 /* '!': always sent with length 254 */
#define IEC_CODE_STRING 0x40    /* '@': keeps the caller's length */
#define IEC_CODE_STAR 0x2A      /* '*': keeps the caller's length, no initial value */
#define IEC_CODE_STRUCT 0x2B    /* '+': a structure; its elements follow it */
#define IEC_CODE_TYPE_TEXT 8    /* sends typeText as an attribute */

typedef struct IecVarElementRecord {
  char name[25];    /* 24 characters */
  char comment[81]; /* 80 characters */
  int32_t typeCode;
  uint16_t length;
  struct IecVarElementRecord* elements; /* the element's own elements when it is a structure */
  char initialValue[257];               /* empty: the data type's default */
  char typeText[257];
  struct IecVarElementRecord* next;
} IecVarElementRecord;

/* An input or in-out variable of a chart. Flags: non-zero is set. */
typedef struct IecChartInVarRecord {
  char name[25];
  char comment[81];
  int32_t typeCode;
  uint16_t length;
  IecVarElementRecord* elements;
  int32_t insertFlag1;
  int32_t insertFlag2;
  int32_t attrFlag1;
  int32_t attrFlag2;
  char initialValue[257];
  char typeText[257];
  struct IecChartInVarRecord* next;
} IecChartInVarRecord;

typedef struct IecChartOutVarRecord {
  char name[25];
  char comment[81];
  int32_t typeCode;
  uint16_t length;
  IecVarElementRecord* elements;
  int32_t attrFlag1;
  int32_t attrFlag2;
  char typeText[257];
  struct IecChartOutVarRecord* next;
} IecChartOutVarRecord;

/* A Jix chart: at the top level of a resource, or nested in a Jix chart at a
   position (0: not placed) with a chart number (at most 25). */
typedef struct IecJixRecord {
  char name[23];     /* 22 characters */
  char comment[257]; /* 256 characters */
  uint16_t positionX;
  uint16_t positionY;
  uint16_t chartNumber;
  IecChartInVarRecord* inVars;
  IecChartOutVarRecord* outVars;
  IecChartInVarRecord* inOutVars;
} IecJixRecord;

typedef struct IecJixRecordV7_1 {
  char name[23];
  char comment[257];
  uint16_t positionX;
  uint16_t positionY;
  uint16_t chartNumber;
  IecChartInVarRecord* inVars;
  IecChartOutVarRecord* outVars;
  IecChartInVarRecord* inOutVars;
  int32_t createAttribute; /* handed to the server as given */
} IecJixRecordV7_1;

TALVEX_STATIC_CHECK(offsetof(IecVarElementRecord, typeCode) == 108 && offsetof(IecVarElementRecord, length) == 112 &&
                        offsetof(IecVarElementRecord, elements) == 120 &&
                        offsetof(IecVarElementRecord, initialValue) == 128 &&
                        offsetof(IecVarElementRecord, typeText) == 385 && offsetof(IecVarElementRecord, next) == 648 &&
                        sizeof(IecVarElementRecord) == 656,
                    "IecVarElementRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecChartInVarRecord, elements) == 120 && offsetof(IecChartInVarRecord, insertFlag1) == 128 &&
                        offsetof(IecChartInVarRecord, attrFlag2) == 140 &&
                        offsetof(IecChartInVarRecord, initialValue) == 144 &&
                        offsetof(IecChartInVarRecord, typeText) == 401 && offsetof(IecChartInVarRecord, next) == 664 &&
                        sizeof(IecChartInVarRecord) == 672,
                    "IecChartInVarRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecChartOutVarRecord, attrFlag1) == 128 && offsetof(IecChartOutVarRecord, typeText) == 136 &&
                        offsetof(IecChartOutVarRecord, next) == 400 && sizeof(IecChartOutVarRecord) == 408,
                    "IecChartOutVarRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecJixRecord, positionX) == 280 && offsetof(IecJixRecord, chartNumber) == 284 &&
                        offsetof(IecJixRecord, inVars) == 288 && offsetof(IecJixRecord, inOutVars) == 304 &&
                        sizeof(IecJixRecord) == 312,
                    "IecJixRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecJixRecordV7_1, inOutVars) == 304 && offsetof(IecJixRecordV7_1, createAttribute) == 312,
                    "IecJixRecordV7_1 layout");

/* Jix charts. The parent of a new chart is a resource (the chart goes to its
   top level) or a Jix chart (the chart is nested in it and counts as not
   placed while positionX or positionY is 0). The interface variables go in
   with the chart: inputs, then in-outs, then outputs, each list in its order;
   a structure's elements (and theirs) under it. A listener's veto of the new
   chart aborts the whole creation. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixWrite(TvObjectId parent, IecJixRecord* rec, TvObjectId* newChart,
                                                 TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixWriteV7_1(TvObjectId parent, IecJixRecordV7_1* rec, TvObjectId* newChart,
                                                     TvTransaction t);
/* Name and comment; for a nested chart also position and chart number. The
   variable lists are not read. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixUpdate(TvObjectId chart, IecJixRecord* rec, TvTransaction t);
/* Deletes a chart with its body and contents; a chart whose name begins with
   "@F" on a CPU with fail-safe behaviour is announced to the server first. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixDelete(TvObjectId chart, TvTransaction t);

/* Single interface variables of an existing Jix chart. The position of a new
   variable is the chart itself (the variable goes first) or a variable of the
   same direction of that chart (the new one follows it); a structure's
   elements go in with it, next is not followed. An update changes comment,
   flags, type text and (inputs and in-outs that can take one) the value, and
   renames; typeCode, length and elements are not read. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInVarWrite(TvObjectId chart, TvObjectId position, IecChartInVarRecord* var,
                                                      TvObjectId* newVar, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixOutVarWrite(TvObjectId chart, TvObjectId position,
                                                       IecChartOutVarRecord* var, TvObjectId* newVar, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInOutVarWrite(TvObjectId chart, TvObjectId position,
                                                         IecChartInVarRecord* var, TvObjectId* newVar,
                                                         TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInVarUpdate(TvObjectId var, IecChartInVarRecord* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixOutVarUpdate(TvObjectId var, IecChartOutVarRecord* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixInOutVarUpdate(TvObjectId var, IecChartInVarRecord* rec, TvTransaction t);
/* Deletes a chart interface variable (not a block's). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_JixVarDelete(TvObjectId var, TvTransaction t);

/* Variables of a block instance and structure elements: comment, the two
   attributes, the type text (for data type code 8) and the value (for a
   variable that can take one). */
typedef struct IecInstanceVarRecord {
  char comment[81]; /* 80 characters */
  int32_t attrFlag1;
  int32_t attrFlag2;
  char value[257];    /* 256 characters; empty leaves the value unless the type is a STRING ('!', '@') */
  char typeText[257]; /* used for data type code 8 */
} IecInstanceVarRecord;
TALVEX_STATIC_CHECK(offsetof(IecInstanceVarRecord, attrFlag1) == 84 && offsetof(IecInstanceVarRecord, value) == 92 &&
                        offsetof(IecInstanceVarRecord, typeText) == 349 && sizeof(IecInstanceVarRecord) == 608,
                    "IecInstanceVarRecord layout");
TALVEX_EXTERN_C TALVEX_API TvResult iec_InVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_OutVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_InOutVarUpdate(TvObjectId var, IecInstanceVarRecord* rec, TvTransaction t);
/* An element: its comment, typeText and initialValue (the new value) are read. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarElementUpdate(TvObjectId element, IecVarElementRecord* rec,
                                                         TvTransaction t);

/* ==== Block instances ==========================================================
   A function-block or function instance is a block of a chart's body, entered
   at once into a task's run sequence. Position and mode of the writers: mode 1
   puts the block into the task (the task itself as position: first; a member
   of the task: after it), mode 2 into a runtime group of the task (the group
   as position: first in it; a member of the group: after it). */

typedef struct IecFbRecord {
  char name[17];    /* 16 characters */
  char comment[81]; /* 80 characters */
  int32_t reserved; /* not read */
  uint16_t positionX; /* 0: not placed */
  uint16_t positionY;
  uint16_t chartNumber;  /* at most 25 */
  uint16_t genericCount; /* pins of the generic parameter, for types that have one */
  int32_t mcFlag;        /* the block's "Y5_m_c" attribute */
} IecFbRecord;

typedef struct IecFunctionRecord {
  char name[17];
  char comment[81];
  int32_t reserved;
  uint16_t positionX;
  uint16_t positionY;
  uint16_t chartNumber;
  uint16_t genericCount;
} IecFunctionRecord;

/* Update records: each value counts only when its flag is 1. */
typedef struct IecFbRecordV712 {
  int32_t nameSet;
  char name[17];
  int32_t commentSet;
  char comment[81];
  int32_t reservedSet, reserved;
  int32_t positionXSet;
  uint16_t positionX;
  int32_t positionYSet;
  uint16_t positionY;
  int32_t chartNumberSet;
  uint16_t chartNumber;
  int32_t genericCountSet;
  uint16_t genericCount;
  int32_t mcFlagSet;
  int32_t mcFlag;
} IecFbRecordV712;

typedef struct IecFunctionRecordV712 {
  int32_t nameSet;
  char name[17];
  int32_t commentSet;
  char comment[81];
  int32_t reservedSet, reserved;
  int32_t positionXSet;
  uint16_t positionX;
  int32_t positionYSet;
  uint16_t positionY;
  int32_t chartNumberSet;
  uint16_t chartNumber;
  int32_t genericCountSet;
  uint16_t genericCount;
} IecFunctionRecordV712;

TALVEX_STATIC_CHECK(offsetof(IecFbRecord, reserved) == 100 && offsetof(IecFbRecord, positionX) == 104 &&
                        offsetof(IecFbRecord, genericCount) == 110 && offsetof(IecFbRecord, mcFlag) == 112 &&
                        sizeof(IecFbRecord) == 116,
                    "IecFbRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecFunctionRecord, genericCount) == 110 && sizeof(IecFunctionRecord) == 112,
                    "IecFunctionRecord layout");
TALVEX_STATIC_CHECK(offsetof(IecFbRecordV712, name) == 4 && offsetof(IecFbRecordV712, commentSet) == 24 &&
                        offsetof(IecFbRecordV712, comment) == 28 && offsetof(IecFbRecordV712, positionXSet) == 120 &&
                        offsetof(IecFbRecordV712, positionX) == 124 && offsetof(IecFbRecordV712, chartNumber) == 140 &&
                        offsetof(IecFbRecordV712, genericCount) == 148 && offsetof(IecFbRecordV712, mcFlag) == 156 &&
                        sizeof(IecFbRecordV712) == 160,
                    "IecFbRecordV712 layout");
TALVEX_STATIC_CHECK(offsetof(IecFunctionRecordV712, genericCount) == 148 && sizeof(IecFunctionRecordV712) == 152,
                    "IecFunctionRecordV712 layout");

TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockWrite(TvObjectId blockType, TvObjectId chart, TvObjectId task,
                                                           TvObjectId position, int32_t mode, IecFbRecord* rec,
                                                           TvObjectId* newBlock, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionWrite(TvObjectId functionType, TvObjectId chart, TvObjectId task,
                                                      TvObjectId position, int32_t mode, IecFunctionRecord* rec,
                                                      TvObjectId* newBlock, TvTransaction t);
/* Name, comment, attribute, position, chart number and generic pin count. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockUpdate(TvObjectId instance, IecFbRecord* rec, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionUpdate(TvObjectId instance, IecFunctionRecord* rec, TvTransaction t);
/* Only what is flagged; nothing flagged changes nothing, not even a stamp. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionBlockUpdateV712(TvObjectId instance, IecFbRecordV712* rec,
                                                                TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_FunctionUpdateV712(TvObjectId instance, IecFunctionRecordV712* rec,
                                                           TvTransaction t);
/* Deletes a block with its parameters, connections and run-sequence entries. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_BlockDelete(TvObjectId block, TvTransaction t);

/* ==== Connections and variable assignments ==================================== */

typedef struct IecConnectRecordV712 {
  int32_t attribute; /* the sink's first attribute after a connection to an input */
  char text[514];    /* 513 characters: a textual connection; empty: to the source */
} IecConnectRecordV712;
TALVEX_STATIC_CHECK(offsetof(IecConnectRecordV712, text) == 4 && sizeof(IecConnectRecordV712) == 520,
                    "IecConnectRecordV712 layout");

/* Connects a sink variable (of a block, chart or SFC chart, a global variable
   or a runtime group) to a source variable or global variable; after a
   connection to an input (of a block or chart) the sink's first attribute is
   set to *attribute. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_Connect(TvObjectId sink, TvObjectId source, int32_t* attribute,
                                                TvTransaction t);
/* The same; a non-empty text makes a textual connection whatever the source. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ConnectV712(TvObjectId sink, TvObjectId source, IecConnectRecordV712* rec,
                                                    TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_ConnectionDelete(TvObjectId sink, TvObjectId source, TvTransaction t);
/* Assigns a block or chart variable to an interface variable of a Jix chart
   (an output chart variable is written by the variable, any other feeds it),
   and removes such an assignment. */
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarJixVarAssign(TvObjectId variable, TvObjectId chartVariable,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_VarJixVarAssignmentDelete(TvObjectId variable, TvObjectId chartVariable,
                                                                  TvTransaction t);

/* ==== Runtime groups ============================================================ */

typedef struct IecProcGroupRecord {
  char name[23];    /* 22 characters */
  char comment[81]; /* 80 characters */
  uint16_t reduction; /* a power of two up to 32768; 0 stands for 1 (and is written back as 1) */
  uint16_t phase;     /* below reduction */
} IecProcGroupRecord;
TALVEX_STATIC_CHECK(offsetof(IecProcGroupRecord, reduction) == 104 && offsetof(IecProcGroupRecord, phase) == 106 &&
                        sizeof(IecProcGroupRecord) == 108,
                    "IecProcGroupRecord layout");

/* A group made in a task after position (the task itself: first; a runtime
   group, block or SFC chart directly in the task: after it). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupWrite(TvObjectId task, TvObjectId position,
                                                             IecProcGroupRecord* rec, TvObjectId* newGroup,
                                                             TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupUpdate(TvObjectId group, IecProcGroupRecord* rec,
                                                              TvTransaction t);
/* Deletes an empty group (one that still runs something: 0x1000C). */
TALVEX_EXTERN_C TALVEX_API TvResult iec_ProcessingGroupDelete(TvObjectId group, TvTransaction t);
