/* baf_ readers for batch-configuration tools: the unit blocks of a project
   (blocks of the type "UNIT"), the AF blocks of a unit (types "AF_6",
   "AF_12", "AF_16S", "AF_24") and its transfer blocks (type "TRANS"), matched
   by their "UNITNAME" parameter, and the parameter slots of one AF or
   transfer block. First/next readers, one item per call; each keeps its
   position in a process-wide state of its own (one walk per reader at a
   time). The AF, transfer and slot readers take their block from the id
   argument on every call: pass the same id with MODE_NEXT as with
   MODE_FIRST. Records are cleared whole at every call and naturally aligned;
   every offset below is asserted. Texts are zero-terminated. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "modes.h"

/* The fields every block record starts with: the block's name, the name of
   its chart, its DM variable name, its symbolic address and the number of
   its instance DB. */
#define BAF_BLOCK_FIELDS          \
  char name[17];                  \
  char chartName[23];             \
  char dmVarName[257];            \
  char symbolicAddress[259];      \
  int32_t instanceDbNumber;

typedef struct OutBafUnitBlock {
  BAF_BLOCK_FIELDS
  char unitName[20]; /* the "UNITNAME" value without its quotes */
} OutBafUnitBlock;
TALVEX_STATIC_CHECK(offsetof(OutBafUnitBlock, chartName) == 17 && offsetof(OutBafUnitBlock, dmVarName) == 40 &&
                        offsetof(OutBafUnitBlock, symbolicAddress) == 297 &&
                        offsetof(OutBafUnitBlock, instanceDbNumber) == 556 &&
                        offsetof(OutBafUnitBlock, unitName) == 560 && sizeof(OutBafUnitBlock) == 580,
                    "OutBafUnitBlock layout");

typedef struct OutBafAfBlock {
  BAF_BLOCK_FIELDS
  uint8_t reserved[8]; /* stays 0 */
  char afBlock[17];    /* the "AF_BLOCK" value without its quotes */
  char afName[17];     /* the "AF_NAME" value without its quotes */
  uint16_t slotCount;  /* 6, 12, 16 or 24 by the block's type */
} OutBafAfBlock;
TALVEX_STATIC_CHECK(offsetof(OutBafAfBlock, reserved) == 560 && offsetof(OutBafAfBlock, afBlock) == 568 &&
                        offsetof(OutBafAfBlock, afName) == 585 && offsetof(OutBafAfBlock, slotCount) == 602 &&
                        sizeof(OutBafAfBlock) == 604,
                    "OutBafAfBlock layout");

typedef struct OutBafTransBlock {
  BAF_BLOCK_FIELDS
  uint8_t reserved[8]; /* stays 0 */
} OutBafTransBlock;
TALVEX_STATIC_CHECK(offsetof(OutBafTransBlock, reserved) == 560 && sizeof(OutBafTransBlock) == 568,
                    "OutBafTransBlock layout");

/* One parameter slot n of an AF block: the values of RP_n_H, RP_n_L and
   URP_n (for AF_16S slots 1 to 8 only URP_n, as text), and whether VRP_n and
   the slot's PV parameter are accessed from outside the block. */
typedef struct OutBafAfPara {
  float highLimit;
  float lowLimit;
  float urpValue;
  char urpText[20];
  int32_t vrpAccess;
  int32_t pvAccess;
} OutBafAfPara;
TALVEX_STATIC_CHECK(offsetof(OutBafAfPara, urpText) == 12 && offsetof(OutBafAfPara, vrpAccess) == 32 &&
                        offsetof(OutBafAfPara, pvAccess) == 36 && sizeof(OutBafAfPara) == 40,
                    "OutBafAfPara layout");

/* One parameter slot n of a transfer block (TP_n): two texts of the
   parameter's attributes and whether it is accessed from outside. */
typedef struct OutBafTransPara {
  char text1[81];
  char text2[19];
  int32_t access;
} OutBafTransPara;
TALVEX_STATIC_CHECK(offsetof(OutBafTransPara, text2) == 81 && offsetof(OutBafTransPara, access) == 100 &&
                        sizeof(OutBafTransPara) == 104,
                    "OutBafTransPara layout");

/* The unit blocks of a project: 160 with the last, then 31 (id 0). */
TALVEX_EXTERN_C TALVEX_API TvResult baf_UnitBlocksGet(int32_t mode, TvObjectId project, TvObjectId* block,
                                                      OutBafUnitBlock* record, TvTransaction t);
/* The AF blocks of a unit, type by type (AF_6, AF_12, AF_16S, AF_24): 160
   with the last of all, then 31. A unit without a name: 31 at once. */
TALVEX_EXTERN_C TALVEX_API TvResult baf_AfBlocksGet(int32_t mode, TvObjectId unitBlock, TvObjectId* block,
                                                    OutBafAfBlock* record, TvTransaction t);
/* The slots of an AF block: 161 with the last, then 32. */
TALVEX_EXTERN_C TALVEX_API TvResult baf_AfBlockParasGet(int32_t mode, TvObjectId afBlock, OutBafAfPara* record,
                                                        TvTransaction t);
/* The transfer blocks of a unit: 160 with the last, then 31. A unit without a
   name: 31 at once. */
TALVEX_EXTERN_C TALVEX_API TvResult baf_TransBlocksGet(int32_t mode, TvObjectId unitBlock, TvObjectId* block,
                                                       OutBafTransBlock* record, TvTransaction t);
/* The 20 slots TP_1 to TP_20 of a transfer block: 161 with the 20th, then 32. */
TALVEX_EXTERN_C TALVEX_API TvResult baf_TransBlockParasGet(int32_t mode, TvObjectId transBlock,
                                                           OutBafTransPara* record, TvTransaction t);
