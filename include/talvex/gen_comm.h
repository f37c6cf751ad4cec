/* gen_: the data of the blocks through which controllers exchange values, as
   the external code generator reads them: headers and blocks of the send and
   receive DBs, the master DB's description of each configuration and its
   header of OB numbers, an OB's communication behaviour, the parameters of an
   alarm instance DB, the sending or receiving object of a DB and the partner
   CPU; the determination of the OBs' communication behaviour; and the
   consistency of the connections between controllers. The records
   are plain C; the block readers that fill vectors are C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 2)

/* The header of a send or receive DB (52 bytes as far as written; bytes 0 to
   6 and 13 are the caller's). */
typedef struct OutY5IkDbHeader {
  uint8_t caller0[7];
  uint8_t stamp[6];      /* +7: the configuration's send or receive stamp */
  uint8_t caller13;
  uint16_t value14;      /* +14: configuration record +173 */
  uint16_t second[9];    /* +16: per OB slot, the number of the object's second entry */
  uint16_t first[9];     /* +34: per OB slot, the number of its first entry */
} OutY5IkDbHeader;

/* The ids beside the header (144 bytes). */
typedef struct OutY5IkDbHeaderIds {
  uint64_t second[9];    /* +0 */
  uint64_t first[9];     /* +72 */
} OutY5IkDbHeaderIds;

/* One transferred value of a send DB (12 bytes). */
typedef struct OutY5IkSendBlock {
  uint8_t obNumber;      /* +0: low byte of the OB number of the object's task */
  uint8_t reserved1;
  uint16_t value;        /* +2: connection end record +177 */
  uint16_t length;       /* +4 */
  uint16_t dbNumber;     /* +6 */
  uint16_t byteOffset;   /* +8 */
  uint8_t bit;           /* +10 */
  uint8_t reserved11;
} OutY5IkSendBlock;

/* One transferred value of a receive DB (18 bytes). */
typedef struct OutY5IkRcvBlock {
  uint8_t obNumber;      /* +0 */
  uint8_t reserved1;
  uint16_t value;        /* +2 */
  uint16_t length;       /* +4: mapping +28, or a structure's capacity */
  uint16_t value6;       /* +6: mapping +20 */
  uint16_t value8;       /* +8: mapping +30 */
  uint8_t value10;       /* +10: mapping +32 */
  uint8_t reserved11[7];
} OutY5IkRcvBlock;

/* The master DB's description of one configuration (42 bytes; bytes 0, 2, 4
   and 5 are the caller's). */
typedef struct OutY5IkMasterDbBlock {
  uint8_t caller0;
  uint8_t value1;        /* +1: 100 */
  uint8_t caller2;
  uint8_t value3;        /* +3: 50 */
  uint8_t caller4[2];
  uint16_t value6;       /* +6: configuration record +173 */
  uint32_t value8;       /* +8: configuration record +177 */
  uint16_t numbers[14];  /* +12: entries 7, 0, 4, 5, 6, 11, 12, 13, 1, 2, 3, 8, 9, 10 */
  uint16_t dbNumber;     /* +40: the configuration's own DB */
} OutY5IkMasterDbBlock;

/* The ids beside it (120 bytes). */
typedef struct OutY5IkMasterDbBlockIds {
  uint64_t ids[14];      /* +0: the same entries */
  uint64_t db;           /* +112: the configuration's own DB */
} OutY5IkMasterDbBlockIds;

/* The OB numbers of the master DB's header (12 bytes). */
typedef struct OutY5IkMasterDbHeader {
  uint8_t reserved0[2];
  uint8_t obNumbers[8];  /* +2: low bytes, in descending priority of their tasks */
  uint8_t reserved10[2];
} OutY5IkMasterDbHeader;

/* An OB's communication behaviour: the server's nine values (32 bytes). */
typedef struct OutY5IkTaskAttr {
  uint16_t value0;       /* +0 */
  uint16_t value2;       /* +2 */
  uint32_t listed;       /* +4: non-zero: the OB is listed in the master header */
  uint32_t values[6];    /* +8 */
} OutY5IkTaskAttr;

/* The parameters of an alarm instance DB (16 bytes; bytes 2 and 3 are the
   caller's). */
typedef struct OutY5IkAlarmIdbParas {
  uint16_t dbNumber;     /* +0 */
  uint8_t caller2[2];
  uint32_t value4;       /* +4: configuration record +173 */
  uint32_t masterDb;     /* +8: the master DB's number */
  uint32_t zero12;
} OutY5IkAlarmIdbParas;

#pragma pack(pop)

/* One open connection of a controller, as the server describes it (504 bytes). */
typedef struct OutY5OpenIkConnection {
  uint32_t value0;          /* +0: server record +0 (direction: 1 sends, 2 receives) */
  uint16_t value4;          /* +4: server record +4 */
  uint8_t reserved6[2];
  uint64_t para;            /* +8: the parameter the server names with it */
  char text16[25];          /* +16: server record +6 (the parameter's name) */
  uint8_t reserved41;
  char text42[256];         /* +42: server record +32 (the parameter's path) */
  uint8_t reserved298;
  char text299[22];         /* +299: server record +289 (the CPU's name) */
  uint8_t reserved321;
  uint16_t value322;        /* +322: server record +312 */
  uint32_t value324;        /* +324: server record +316 */
  char text328[24];         /* +328: server record +320 */
  uint8_t reserved352;
  char text353[22];         /* +353: server record +345 */
  uint8_t reserved375;
  char text376[24];         /* +376: server record +368 */
  uint8_t reserved400;
  char text401[80];         /* +401: server record +393 */
  uint8_t reserved481[3];
  uint32_t value484;        /* +484: server record +476 */
  uint32_t value488;        /* +488: server record +480 */
  uint16_t value492;        /* +492: server record +484 */
  uint8_t reserved494[10];
} OutY5OpenIkConnection;
TALVEX_STATIC_CHECK(sizeof(OutY5OpenIkConnection) == 504 && offsetof(OutY5OpenIkConnection, para) == 8 &&
                        offsetof(OutY5OpenIkConnection, text16) == 16 && offsetof(OutY5OpenIkConnection, text42) == 42 &&
                        offsetof(OutY5OpenIkConnection, text299) == 299 &&
                        offsetof(OutY5OpenIkConnection, value322) == 322 &&
                        offsetof(OutY5OpenIkConnection, value324) == 324 &&
                        offsetof(OutY5OpenIkConnection, text328) == 328 &&
                        offsetof(OutY5OpenIkConnection, text353) == 353 &&
                        offsetof(OutY5OpenIkConnection, text376) == 376 &&
                        offsetof(OutY5OpenIkConnection, text401) == 401 &&
                        offsetof(OutY5OpenIkConnection, value484) == 484 &&
                        offsetof(OutY5OpenIkConnection, value488) == 488 &&
                        offsetof(OutY5OpenIkConnection, value492) == 492,
                    "OutY5OpenIkConnection layout");

/* The communication OBs of one direction of a configuration (560 bytes): the
   sending controller's, then the receiving controller's. */
typedef struct OutY5IkObInfo {
  uint64_t sendOb;          /* +0: the sending controller's communication OB */
  uint16_t sendObNumber;    /* +8 */
  uint8_t reserved10[2];
  uint32_t sendInterval;    /* +12: the sample interval of its task */
  char sendPath[256];       /* +16: the sending controller's logical path */
  uint8_t reserved272[8];
  uint64_t receiveOb;       /* +280 */
  uint16_t receiveObNumber; /* +288 */
  uint8_t reserved290[2];
  uint32_t receiveInterval; /* +292 */
  char receivePath[256];    /* +296 */
  uint8_t reserved552[8];
} OutY5IkObInfo;
TALVEX_STATIC_CHECK(sizeof(OutY5IkObInfo) == 560 && offsetof(OutY5IkObInfo, sendInterval) == 12 &&
                        offsetof(OutY5IkObInfo, sendPath) == 16 && offsetof(OutY5IkObInfo, receiveOb) == 280 &&
                        offsetof(OutY5IkObInfo, receiveObNumber) == 288 &&
                        offsetof(OutY5IkObInfo, receiveInterval) == 292 && offsetof(OutY5IkObInfo, receivePath) == 296,
                    "OutY5IkObInfo layout");

TALVEX_STATIC_CHECK(sizeof(OutY5IkDbHeader) == 52 && offsetof(OutY5IkDbHeader, stamp) == 7 &&
                        offsetof(OutY5IkDbHeader, value14) == 14 && offsetof(OutY5IkDbHeader, second) == 16 &&
                        offsetof(OutY5IkDbHeader, first) == 34,
                    "OutY5IkDbHeader layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkDbHeaderIds) == 144 && offsetof(OutY5IkDbHeaderIds, first) == 72,
                    "OutY5IkDbHeaderIds layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkSendBlock) == 12 && offsetof(OutY5IkSendBlock, value) == 2 &&
                        offsetof(OutY5IkSendBlock, length) == 4 && offsetof(OutY5IkSendBlock, dbNumber) == 6 &&
                        offsetof(OutY5IkSendBlock, byteOffset) == 8 && offsetof(OutY5IkSendBlock, bit) == 10,
                    "OutY5IkSendBlock layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkRcvBlock) == 18 && offsetof(OutY5IkRcvBlock, value6) == 6 &&
                        offsetof(OutY5IkRcvBlock, value10) == 10,
                    "OutY5IkRcvBlock layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkMasterDbBlock) == 42 && offsetof(OutY5IkMasterDbBlock, value6) == 6 &&
                        offsetof(OutY5IkMasterDbBlock, value8) == 8 && offsetof(OutY5IkMasterDbBlock, numbers) == 12 &&
                        offsetof(OutY5IkMasterDbBlock, dbNumber) == 40,
                    "OutY5IkMasterDbBlock layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkMasterDbBlockIds) == 120 && offsetof(OutY5IkMasterDbBlockIds, db) == 112,
                    "OutY5IkMasterDbBlockIds layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkMasterDbHeader) == 12 && offsetof(OutY5IkMasterDbHeader, obNumbers) == 2,
                    "OutY5IkMasterDbHeader layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkTaskAttr) == 32 && offsetof(OutY5IkTaskAttr, listed) == 4 &&
                        offsetof(OutY5IkTaskAttr, values) == 8,
                    "OutY5IkTaskAttr layout");
TALVEX_STATIC_CHECK(sizeof(OutY5IkAlarmIdbParas) == 16 && offsetof(OutY5IkAlarmIdbParas, value4) == 4 &&
                        offsetof(OutY5IkAlarmIdbParas, masterDb) == 8,
                    "OutY5IkAlarmIdbParas layout");

TALVEX_API uint64_t gen_Y5IkSendDbHeaderGet(uint64_t db, OutY5IkDbHeader* header, OutY5IkDbHeaderIds* ids, uint16_t t);
TALVEX_API uint64_t gen_Y5IkRcvDbHeaderGet(uint64_t db, OutY5IkDbHeader* header, OutY5IkDbHeaderIds* ids, uint16_t t);
/* One configuration per call (MODE_FIRST, then MODE_NEXT): answers 0 or 165
   with the records filled (untouched for an unmapped configuration), 35 when
   no configuration is left. */
TALVEX_API uint64_t gen_Y5IkMasterDbBlocksGet(uint64_t db, int32_t mode, OutY5IkMasterDbBlock* block,
                                             OutY5IkMasterDbBlockIds* ids, uint16_t t);
TALVEX_API uint64_t gen_Y5IkMasterDbHeaderGet(uint64_t db, OutY5IkMasterDbHeader* header, uint16_t t);
TALVEX_API uint64_t gen_Y5IkTaskAttrGet(uint64_t ob, OutY5IkTaskAttr* attr, uint16_t t);
TALVEX_API uint64_t gen_Y5IkAlarmIDBParasGet(uint64_t db, OutY5IkAlarmIdbParas* paras, uint16_t t);
/* direction: 5 send, 6 receive. */
TALVEX_API uint64_t gen_Y5SendOrRecvObjectIdGet(uint64_t db, uint64_t* object, uint32_t* direction, uint16_t t);
TALVEX_API uint64_t gen_Y5IkPartnerCpuIdGet(uint64_t db, uint64_t* cpu, uint16_t t);
TALVEX_API uint64_t gen_Y5ObsIKBehaviorDetermine(uint64_t cpu, uint16_t t);
/* Deletes the connections of the controller's ends, and of its partners'
   ends, whose partner end is gone. */
TALVEX_API uint64_t gen_Y5IkConsistencySet(uint64_t cpu, uint16_t t);
/* Gives a configuration and its partner a common fresh stamp in each
   direction the configuration uses and the two disagree. */
TALVEX_API uint64_t gen_Y5IkConsistensyFlagSet(uint64_t cpu, uint64_t config, int32_t unused, uint16_t t);
/* Has the server mark the master (master 1) and the send and receive DBs
   (transfer 1) of the object's program to be generated. */
TALVEX_API uint64_t gen_Y5IKDbsSetToBeGenerated(uint64_t object, int32_t master, int32_t transfer, uint16_t t);
/* Has the server update the communication status blocks of the object's
   program. */
TALVEX_API uint64_t gen_Y5IkStateParameterSet(uint64_t object, uint16_t t);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "DlVector.h"
typedef DlVector<OutY5IkSendBlock, 1, gl_alloc> GenIkSendBlockVector;
typedef DlVector<OutY5IkRcvBlock, 1, gl_alloc> GenIkRcvBlockVector;
/* The blocks of one communication object per call (MODE_FIRST, then
   MODE_NEXT): the vector is emptied first and *count gets the number of
   blocks. Answers 0 (more objects follow) or 165 (the last one); 35 with
   count 0 when no (further) object exists; RES_OK with count 0 for a DB of no
   configuration. */
extern "C" TALVEX_API uint64_t gen_Y5IkSendDbBlocksGet(uint64_t db, int32_t mode, uint16_t* count,
                                                      GenIkSendBlockVector* blocks, uint16_t t);
extern "C" TALVEX_API uint64_t gen_Y5IkRcvDbBlocksGet(uint64_t db, int32_t mode, uint16_t* count,
                                                     GenIkRcvBlockVector* blocks, uint16_t t);
typedef DlVector<OutY5OpenIkConnection, 1, gl_alloc> GenIkOpenConnectionVector;
/* The open connections of a CPU's controller (ends whose other end is gone):
   the vector is emptied first; *count gets their number. */
extern "C" TALVEX_API uint64_t gen_Y5OpenIkConnectionsGet(uint64_t cpu, uint16_t* count,
                                                         GenIkOpenConnectionVector* connections, uint16_t t);
typedef DlVector<OutY5IkObInfo, 1, gl_alloc> GenIkObInfoVector;
/* The pairs of communication OBs of a CPU's configurations that have a
   partner: one record per direction a configuration uses (send, then
   receive). The vector is emptied first; *count gets the number of records. */
extern "C" TALVEX_API uint64_t gen_Y5IKSendRcvOBInfoGet(uint64_t cpu, uint16_t* count, GenIkObInfoVector* records,
                                                       uint16_t t);
typedef DlVector<uint64_t, 1, gl_alloc> GenIkParaIdVector;
/* The parameters of a controller's connection ends that cannot be connected:
   the vector is emptied first; *count gets their number, *secondCount 0. */
extern "C" TALVEX_API uint64_t gen_Y5IkConsistencyCheck(uint64_t cpu, uint16_t* count, GenIkParaIdVector* parameters,
                                                       uint16_t* secondCount, int32_t unused, uint16_t t);
#endif
