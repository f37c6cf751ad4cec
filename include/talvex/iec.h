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
TALVEX_EXTERN_C TALVEX_API TvResult iec_PathGet(TvObjectId id, char* path, TvTransaction t);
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
