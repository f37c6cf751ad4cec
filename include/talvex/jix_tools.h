/* Exports of the jix_ family: splitting a chart into nested charts, error
   repair and watch lists, control modules in the project library. */
#pragma once

#include "export.h"
#include "gl_records.h"

#include <stddef.h>

#ifdef __cplusplus
#define TALVEX_LAYOUT_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_LAYOUT_CHECK(c, m) _Static_assert(c, m)
#endif

/* ---- Records ---------------------------------------------------------------- */

/* One element of a watch list (16 bytes). */
typedef struct WatchListElement {
  uint64_t objectId;  /* the watched object */
  int32_t flag;       /* the element's flag byte */
  uint8_t reserved[4]; /* left as they were by the reader */
} WatchListElement;

/* A watch list's attributes (28 bytes, cleared by the readers first). */
typedef struct OutWatchList {
  char name[26];  /* 24 characters, NUL-terminated */
  uint16_t count; /* elements */
} OutWatchList;

/* A control module, folder or library of the project library (520 bytes). */
typedef struct CtrlModuleInfo {
  uint64_t objectId;    /* database id of a control module (kind 2), else 0 */
  tagTOD od;            /* the automation object's descriptor, extra 0 */
  int32_t kind;         /* 0 library, 1 folder, 2 control module */
  char name[65];
  char attribute[257];  /* string attribute 4102 */
  int32_t hasChildren;
  char parentText[64];  /* control module: text of its name owner (link 42) */
  uint8_t reserved1[4];
  int32_t moduleByteA;
  int32_t moduleByteB;
  char moduleText[64];
  uint8_t reserved2[4];
  int32_t moduleByteC;
} CtrlModuleInfo;

TALVEX_LAYOUT_CHECK(sizeof(WatchListElement) == 16 && offsetof(WatchListElement, flag) == 8,
                     "WatchListElement layout");
TALVEX_LAYOUT_CHECK(sizeof(OutWatchList) == 28 && offsetof(OutWatchList, count) == 26, "OutWatchList layout");
TALVEX_LAYOUT_CHECK(sizeof(CtrlModuleInfo) == 520 && offsetof(CtrlModuleInfo, od) == 8 &&
                         offsetof(CtrlModuleInfo, kind) == 36 && offsetof(CtrlModuleInfo, name) == 40 &&
                         offsetof(CtrlModuleInfo, attribute) == 105 && offsetof(CtrlModuleInfo, hasChildren) == 364 &&
                         offsetof(CtrlModuleInfo, parentText) == 368 && offsetof(CtrlModuleInfo, moduleByteA) == 436 &&
                         offsetof(CtrlModuleInfo, moduleByteB) == 440 && offsetof(CtrlModuleInfo, moduleText) == 444 &&
                         offsetof(CtrlModuleInfo, moduleByteC) == 512,
                     "CtrlModuleInfo layout");
#undef TALVEX_LAYOUT_CHECK

/* ---- Splitting a chart into nested charts ---------------------------------------- */

/* mode 0: the chart; mode 1: every chart of its CPU; other modes: nothing. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_Chart2SubMove(TvObjectId chart, int32_t mode, TvTransaction t);

/* ---- Error repair and watch lists --------------------------------------------------- */

TALVEX_EXTERN_C TALVEX_API TvResult jix_ErrorRepair(TvObjectId cpu, TvTransaction t);
/* count: in the capacity of elements (at least 1), out the number delivered. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListGet(TvObjectId list, WatchListElement* elements, uint16_t* count,
                                                     TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListsGet(int32_t mode, TvObjectId object, OutWatchList* out,
                                                      TvObjectId* list, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListAttrGet(TvObjectId list, OutWatchList* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListLastGet(TvObjectId object, TvObjectId* list, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListCreate(TvObjectId object, const char* name, int32_t option,
                                                        TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListDelete(TvObjectId list, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_WatchListSet(TvObjectId list, const WatchListElement* elements,
                                                     uint16_t* count, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult jix_Y5IkConsistencySet(TvObjectId object, int32_t value, TvTransaction t);

/* ---- Control modules in the project library ------------------------------------------ */

TALVEX_EXTERN_C TALVEX_API TvResult jix_CtrlModulesInLibraryCheck(TvObjectId object, int32_t* found,
                                                                  TvTransaction t);
#ifdef __cplusplus
#include "DlVector.h"
#include "dlAllocBase.h"
typedef DlVector<CtrlModuleInfo, 10, dlAllocBase> CtrlModuleVector;
/* mode 0: the library itself; 1: the children of start; 2: every control
   module below start. */
TALVEX_EXTERN_C TALVEX_API TvResult jix_CtrlModulesInLibraryGet(CtrlModuleInfo start, int32_t mode,
                                                                CtrlModuleVector* out, TvTransaction t);
#endif
