/* Checks of what an engineer types as an operand of SFC logic (a variable
   given by its parts, a path text, the name of a new subroutine) and the
   commands and statuses of SFC types: the step or transition a command or
   status is assigned to, the technological block of a step or transition,
   formal parameters, and the interface variables that can serve as command
   or status variables. Every function only reads. Included by sfc.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* A variable given in the parts the SFC editor shows (541 bytes). */
#pragma pack(push, 1)
typedef struct SfcVarSpec {
  uint32_t subKind; /* +0: operand sub-kind, 0 to 5 (4, a constant, is refused) */
  char text[537];   /* +4: 0 and 5: chart path [257], block or chart name [23] at +257, parameter
                       name [257] at +280; 1: global-variable name [52]; 2 and 3: name [23] */
} SfcVarSpec;
#pragma pack(pop)
TALVEX_STATIC_CHECK(sizeof(SfcVarSpec) == 541, "SfcVarSpec");

/* What sfc_VarDefined found (32 bytes, zeroed at entry). */
typedef struct OutSfcVarDefined {
  uint32_t dataType;  /* +0 */
  int16_t typeDetail; /* +4 */
  uint8_t reserved1[2];
  uint64_t blockType; /* +8: the block type of the block whose parameter was found, else 0 */
  uint32_t marker;    /* +16: 1 when the owner's marker byte is 1 */
  uint8_t reserved2[4];
  uint64_t variable;  /* +24: the variable found (0 for a symbol not yet made) */
} OutSfcVarDefined;
TALVEX_STATIC_CHECK(sizeof(OutSfcVarDefined) == 32, "OutSfcVarDefined");

/* What a path text resolves to (536 bytes, zeroed at entry). */
typedef struct OutSfcVarPath {
  uint32_t dataType;  /* +0 */
  int16_t typeDetail; /* +4 */
  uint8_t reserved1[2];
  uint64_t object;    /* +8: the variable (0 for constants, textual references and symbols) */
  uint32_t subKind;   /* +16: operand sub-kind */
  char text[513];     /* +20: the operand text, filled with zero bytes to 512 */
  uint8_t reserved2;
  int16_t value;      /* +534: the path resolution's number (0 for constants and textual references) */
} OutSfcVarPath;
TALVEX_STATIC_CHECK(sizeof(OutSfcVarPath) == 536, "OutSfcVarPath");

#ifdef __cplusplus
static_assert(offsetof(OutSfcVarDefined, blockType) == 8, "OutSfcVarDefined.blockType");
static_assert(offsetof(OutSfcVarDefined, marker) == 16, "OutSfcVarDefined.marker");
static_assert(offsetof(OutSfcVarDefined, variable) == 24, "OutSfcVarDefined.variable");
static_assert(offsetof(OutSfcVarPath, object) == 8, "OutSfcVarPath.object");
static_assert(offsetof(OutSfcVarPath, subKind) == 16, "OutSfcVarPath.subKind");
static_assert(offsetof(OutSfcVarPath, text) == 20, "OutSfcVarPath.text");
static_assert(offsetof(OutSfcVarPath, value) == 534, "OutSfcVarPath.value");
#endif

/* Whether the variable of wanted exists for a logic element, step or
   transition: RES_OK with its data type, block type and marker; 90 (not
   defined), 91, 92 and 93 as the server answers them; the name check's
   refusals as they come. The text fields of wanted are filled with zero bytes
   to their widths in place. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_VarDefined(TvObjectId element, SfcVarSpec* wanted, OutSfcVarDefined* out,
                                                   TvTransaction t);
/* Resolves a path text (at most 512 characters) typed for an element into a
   variable, a constant or a textual reference; expectedType and
   expectedDetail: the data type the operand should have (0: any). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_VarPathCheck(TvObjectId element, const char* path, int32_t expectedType,
                                                     uint16_t expectedDetail, OutSfcVarPath* out, TvTransaction t);
/* Whether name (at most 64 characters) can name a new subroutine of the
   sequence element lies in: RES_OK, or RES_SUBROUTINE_NAME_USED when a
   subroutine of that sequence bears it. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_SubRoutineNameCheckV8_2(TvObjectId element, const char* name,
                                                                TvTransaction t);
/* The step a command is assigned to (RES_NO_ITEM: none; step 0). buffer:
   80 bytes, cleared. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_ActionBlockOfCommandGet(TvObjectId command, TvObjectId* step, void* buffer,
                                                                TvTransaction t);
/* The transition a status is assigned to (RES_NO_ITEM: none).
   buffer: 80 bytes, cleared. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TransitionConditionOfStatusGet(TvObjectId status, TvObjectId* transition,
                                                                       void* buffer, TvTransaction t);
/* The technological block of a step or transition into the first 8 bytes of
   record (80 bytes, cleared): RES_OK, or RES_NO_ITEM when there is none. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_TechnologicalBlockGet(TvObjectId element, void* record, TvTransaction t);
/* Whether a formal parameter (a control variable) may be used in a step or
   transition: RES_OK, or RES_PARA_NOT_ADMISSIBLE. */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_IsFormalParameterAdmissible(TvObjectId parameter, TvObjectId element,
                                                                    TvTransaction t);
/* The interface variables of an SFC type that can be command or status
   variables, one per call (MODE_FIRST, then MODE_NEXT; one walk at a time):
   RES_OK or RES_LAST_ITEM with the parameter type and its IEC object type,
   RES_NO_ITEM at the end (id 0, IEC object type 46). */
TALVEX_EXTERN_C TALVEX_API TvResult sfc_VarTypesForCommandOrStatusGet(int32_t mode, TvObjectId sfcType,
                                                                      TvObjectId* paraType, int32_t* iecObjectType,
                                                                      TvTransaction t);
