/* gl_ readers of the inter-controller (IK) communication a Y5 CPU is
   configured for: the server's connection count, and per IK configuration the
   partner's path and the connection ends of the tasks OB30 to OB38, with the
   summed load against the CPU's communication capacity. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* The load exceeds the CPU's communication capacity (or an IK object holds
   more than 200 sending or receiving ends). */
#define GL_IK_CAPACITY_EXCEEDED 0x100BEu

/* The server's count of the IK connections of the program an object belongs
   to, passed through untouched (the outputs' meaning is the server's:
   configurations, communication objects, connection ends, ends without
   partner, load, capacity). GL_IK_CAPACITY_EXCEEDED is the function's own
   result, with the outputs filled. */
TALVEX_EXTERN_C TALVEX_API TvResult gld_Y5IKConnectionsInformationGet(TvObjectId object, int32_t* configurations,
                                                                      int32_t* objects, int32_t* ends,
                                                                      int32_t* unpartnered, int32_t* load,
                                                                      int32_t* capacity, TvTransaction t);

/* One task's entry of an IK configuration (30 bytes). */
typedef struct IkTaskConnectionEntry {
  char taskName[24];       /* +0 "OB30" ... "OB38" */
  uint16_t sendingEnds;    /* +24 */
  uint16_t receivingEnds;  /* +26 */
  uint16_t sizeSum;        /* +28 the sizes of the sending ends, 16-bit */
} IkTaskConnectionEntry;

/* One IK configuration (526 bytes): the partner controller's path (at most
   255 characters, cut there; empty without partner) and the tasks OB30 to
   OB38 in this order. */
typedef struct IkTaskConnectionInfo {
  char partnerPath[256];              /* +0 */
  IkTaskConnectionEntry tasks[9];     /* +256 */
} IkTaskConnectionInfo;

#ifdef __cplusplus
static_assert(sizeof(IkTaskConnectionEntry) == 30, "IkTaskConnectionEntry");
static_assert(offsetof(IkTaskConnectionEntry, sendingEnds) == 24, "IkTaskConnectionEntry.sendingEnds");
static_assert(offsetof(IkTaskConnectionEntry, sizeSum) == 28, "IkTaskConnectionEntry.sizeSum");
static_assert(sizeof(IkTaskConnectionInfo) == 526, "IkTaskConnectionInfo");
static_assert(offsetof(IkTaskConnectionInfo, tasks) == 256, "IkTaskConnectionInfo.tasks");

#include "DlVector.h"
typedef DlVector<IkTaskConnectionInfo, 2, gl_alloc> GlIkTaskConnectionVector;

/* Per IK configuration of a CPU's program one record in the caller's vector
   (cleared first): the partner's path and, per task OB30 to OB38, its sending
   and receiving connection ends and the size sum of the sending ends; the ends
   of several IK objects of one task add up. recordCount: the records
   delivered; connectionEnds: the ends visited; capacity: the CPU's
   communication capacity after the program's percentage; load: the summed
   load of the ends, cut toward zero; complete: 1, or 0 when the server had no
   full information for some end; index: the record being worked on (equal to
   recordCount at the end). GL_IK_CAPACITY_EXCEEDED (outputs filled) when the
   load exceeds the capacity or an IK object has more than 200 sending or
   receiving ends. A project whose data version is 7.0.2 or below has nothing
   to report: RES_OK with empty results. */
extern "C" TALVEX_API TvResult gld_Y5IKTaskConnectionsInformationGet(TvObjectId cpu, uint16_t* recordCount,
                                                                     uint16_t* connectionEnds, int32_t* capacity,
                                                                     int32_t* load, int32_t* complete,
                                                                     uint16_t* index,
                                                                     GlIkTaskConnectionVector* records,
                                                                     TvTransaction t);
#endif
