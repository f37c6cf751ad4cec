/* gl_ statistics of a CPU: counts of its engineering objects and of the
   resources of its compiled Y5 program, with three stamps of the program, in
   four versions of one record. Each version reports every field of the one
   before it and inserts further ones. Every call clears the whole record
   first; on a failure the record keeps what was filled up to that point. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "export.h"

/* OutCpuStatistics: 104 bytes, the last two padding */
typedef struct OutCpuStatistics {
  int32_t cpuFamily;        /* +0 CpuFamily of the CPU */
  int32_t charts;           /* +4 */
  int32_t jixBodies;        /* +8 */
  int32_t sfcBodies;        /* +12 SFC bodies */
  int32_t blocks;           /* +16 */
  int32_t blocksWithMc;     /* +20 blocks with the m_c attribute */
  int32_t paras;            /* +24 */
  int32_t tasks;            /* +28 tasks that hold a run sequence */
  int32_t runtimeGroups;    /* +32 */
  int32_t connections;      /* +36 of a type other than 7 */
  int32_t steps;            /* +40 */
  int32_t transitions;      /* +44 */
  int32_t comparisons;      /* +48 */
  int32_t assignments;      /* +52 */
  int32_t jumps;            /* +56 */
  int32_t globalVars;       /* +60 */
  int32_t y5Fbs;            /* +64 -1 unless Y5 */
  int32_t y5Fcs;            /* +68 made for a block type; -1 unless Y5 */
  int32_t y5Dbs;            /* +72 -1 unless Y5 */
  int32_t pbkBlocks;        /* +76 compiled blocks; -1 unless Y5 */
  int32_t kind56Objects;    /* +80 -1 unless Q2 */
  TimeStamp structureStamp; /* +84 structure alteration; zero unless Y5 */
  TimeStamp codeGenerationStamp; /* +90 zero unless Y5 */
  TimeStamp loadedGenerationStamp; /* +96 generation stamp at loading; zero unless Y5 */
} OutCpuStatistics;

/* OutCpuStatisticsV6_0: 112 bytes, the last two padding */
typedef struct OutCpuStatisticsV6_0 {
  int32_t cpuFamily;        /* +0 CpuFamily of the CPU */
  int32_t charts;           /* +4 */
  int32_t jixBodies;        /* +8 */
  int32_t sfcBodies;        /* +12 SFC bodies and SFC types */
  int32_t blocks;           /* +16 */
  int32_t blocksWithMc;     /* +20 blocks with the m_c attribute */
  int32_t paras;            /* +24 */
  int32_t tasks;            /* +28 tasks that hold a run sequence */
  int32_t runtimeGroups;    /* +32 */
  int32_t connections;      /* +36 of a type other than 7 */
  int32_t sequences;        /* +40 */
  int32_t steps;            /* +44 */
  int32_t transitions;      /* +48 */
  int32_t comparisons;      /* +52 */
  int32_t assignments;      /* +56 */
  int32_t jumps;            /* +60 */
  int32_t globalVars;       /* +64 */
  int32_t y5Fbs;            /* +68 -1 unless Y5 */
  int32_t y5Fcs;            /* +72 made for a block type; -1 unless Y5 */
  int32_t y5Dbs;            /* +76 -1 unless Y5 */
  int32_t pbkBlocks;        /* +80 compiled blocks; -1 unless Y5 */
  int32_t kind56Objects;    /* +84 -1 unless Q2 */
  int32_t pbkSecond;        /* +88 0 unless Y5 */
  TimeStamp structureStamp; /* +92 structure alteration; zero unless Y5 */
  TimeStamp codeGenerationStamp; /* +98 zero unless Y5 */
  TimeStamp loadedGenerationStamp; /* +104 generation stamp at loading; zero unless Y5 */
} OutCpuStatisticsV6_0;

/* OutCpuStatisticsV7_0: 160 bytes, the last two padding */
typedef struct OutCpuStatisticsV7_0 {
  int32_t cpuFamily;        /* +0 CpuFamily of the CPU */
  int32_t charts;           /* +4 */
  int32_t jixBodies;        /* +8 */
  int32_t sfcBodies;        /* +12 SFC bodies and SFC types */
  int32_t blocks;           /* +16 */
  int32_t blocksWithMc;     /* +20 blocks with the m_c attribute */
  int32_t paras;            /* +24 */
  int32_t tasks;            /* +28 tasks that hold a run sequence */
  int32_t runtimeGroups;    /* +32 */
  int32_t connections;      /* +36 of a type other than 7 */
  int32_t sequences;        /* +40 */
  int32_t steps;            /* +44 */
  int32_t transitions;      /* +48 */
  int32_t comparisons;      /* +52 */
  int32_t assignments;      /* +56 */
  int32_t jumps;            /* +60 */
  int32_t globalVars;       /* +64 */
  int32_t y5Fbs;            /* +68 -1 unless Y5 */
  int32_t y5Fcs;            /* +72 made for a block type; -1 unless Y5 */
  int32_t y5Dbs;            /* +76 -1 unless Y5 */
  int32_t pbkBlocks;        /* +80 compiled blocks; -1 unless Y5 */
  int32_t kind56Objects;    /* +84 -1 unless Q2 */
  int32_t pbkSecond;        /* +88 0 unless Y5 */
  int32_t tasksAgain;       /* +92 as tasks */
  int32_t jixBodiesAgain;   /* +96 as jixBodies */
  int32_t blocksAgain;      /* +100 as blocks */
  int32_t functionVars;     /* +104 */
  int32_t markedFbInputs;   /* +108 */
  int32_t markedFbInOuts;   /* +112 */
  int32_t fbOutputConnections2; /* +116 type-2 connections leaving FB outputs */
  int32_t instanceDbs;      /* +120 DB kind 0 */
  int32_t poolDbs;          /* +124 DB kind 2 */
  int32_t instanceDbSizes;  /* +128 */
  int32_t poolDbTotalA;     /* +132 */
  int32_t poolDbTotalB;     /* +136 */
  TimeStamp structureStamp; /* +140 structure alteration; zero unless Y5 */
  TimeStamp codeGenerationStamp; /* +146 zero unless Y5 */
  TimeStamp loadedGenerationStamp; /* +152 generation stamp at loading; zero unless Y5 */
} OutCpuStatisticsV7_0;

/* OutCpuStatisticsV7_1: 164 bytes, the last two padding */
typedef struct OutCpuStatisticsV7_1 {
  int32_t cpuFamily;        /* +0 CpuFamily of the CPU */
  int32_t charts;           /* +4 */
  int32_t jixBodies;        /* +8 */
  int32_t sfcBodies;        /* +12 SFC bodies and SFC types */
  int32_t blocks;           /* +16 */
  int32_t blocksWithMc;     /* +20 blocks with the m_c attribute */
  int32_t paras;            /* +24 */
  int32_t tasks;            /* +28 tasks that hold a run sequence */
  int32_t runtimeGroups;    /* +32 */
  int32_t connections;      /* +36 of a type other than 7 */
  int32_t sequences;        /* +40 */
  int32_t steps;            /* +44 */
  int32_t transitions;      /* +48 */
  int32_t comparisons;      /* +52 */
  int32_t assignments;      /* +56 */
  int32_t jumps;            /* +60 */
  int32_t globalVars;       /* +64 */
  int32_t y5Fbs;            /* +68 -1 unless Y5 */
  int32_t y5Fcs;            /* +72 made for a block type; -1 unless Y5 */
  int32_t y5Dbs;            /* +76 -1 unless Y5 */
  int32_t pbkBlocks;        /* +80 compiled blocks; -1 unless Y5 */
  int32_t kind56Objects;    /* +84 -1 unless Q2 */
  int32_t pbkSecond;        /* +88 0 unless Y5 */
  int32_t ikConnectionEnds; /* +92 */
  int32_t tasksAgain;       /* +96 as tasks */
  int32_t jixBodiesAgain;   /* +100 as jixBodies */
  int32_t blocksAgain;      /* +104 as blocks */
  int32_t functionVars;     /* +108 */
  int32_t markedFbInputs;   /* +112 */
  int32_t markedFbInOuts;   /* +116 */
  int32_t fbOutputConnections2; /* +120 type-2 connections leaving FB outputs */
  int32_t instanceDbs;      /* +124 DB kind 0 */
  int32_t poolDbs;          /* +128 DB kind 2 */
  int32_t instanceDbSizes;  /* +132 */
  int32_t poolDbTotalA;     /* +136 */
  int32_t poolDbTotalB;     /* +140 */
  TimeStamp structureStamp; /* +144 structure alteration; zero unless Y5 */
  TimeStamp codeGenerationStamp; /* +150 zero unless Y5 */
  TimeStamp loadedGenerationStamp; /* +156 generation stamp at loading; zero unless Y5 */
} OutCpuStatisticsV7_1;

#ifdef __cplusplus
static_assert(sizeof(OutCpuStatistics) == 104, "OutCpuStatistics");
static_assert(offsetof(OutCpuStatistics, connections) == 36, "OutCpuStatistics.connections");
static_assert(offsetof(OutCpuStatistics, steps) == 40, "OutCpuStatistics.steps");
static_assert(offsetof(OutCpuStatistics, globalVars) == 60, "OutCpuStatistics.globalVars");
static_assert(offsetof(OutCpuStatistics, kind56Objects) == 80, "OutCpuStatistics.kind56Objects");
static_assert(offsetof(OutCpuStatistics, structureStamp) == 84, "OutCpuStatistics.structureStamp");
static_assert(offsetof(OutCpuStatistics, loadedGenerationStamp) == 96, "OutCpuStatistics.loadedGenerationStamp");
static_assert(sizeof(OutCpuStatisticsV6_0) == 112, "OutCpuStatisticsV6_0");
static_assert(offsetof(OutCpuStatisticsV6_0, connections) == 36, "OutCpuStatisticsV6_0.connections");
static_assert(offsetof(OutCpuStatisticsV6_0, steps) == 44, "OutCpuStatisticsV6_0.steps");
static_assert(offsetof(OutCpuStatisticsV6_0, globalVars) == 64, "OutCpuStatisticsV6_0.globalVars");
static_assert(offsetof(OutCpuStatisticsV6_0, kind56Objects) == 84, "OutCpuStatisticsV6_0.kind56Objects");
static_assert(offsetof(OutCpuStatisticsV6_0, pbkSecond) == 88, "OutCpuStatisticsV6_0.pbkSecond");
static_assert(offsetof(OutCpuStatisticsV6_0, structureStamp) == 92, "OutCpuStatisticsV6_0.structureStamp");
static_assert(offsetof(OutCpuStatisticsV6_0, loadedGenerationStamp) == 104, "OutCpuStatisticsV6_0.loadedGenerationStamp");
static_assert(sizeof(OutCpuStatisticsV7_0) == 160, "OutCpuStatisticsV7_0");
static_assert(offsetof(OutCpuStatisticsV7_0, connections) == 36, "OutCpuStatisticsV7_0.connections");
static_assert(offsetof(OutCpuStatisticsV7_0, steps) == 44, "OutCpuStatisticsV7_0.steps");
static_assert(offsetof(OutCpuStatisticsV7_0, globalVars) == 64, "OutCpuStatisticsV7_0.globalVars");
static_assert(offsetof(OutCpuStatisticsV7_0, kind56Objects) == 84, "OutCpuStatisticsV7_0.kind56Objects");
static_assert(offsetof(OutCpuStatisticsV7_0, pbkSecond) == 88, "OutCpuStatisticsV7_0.pbkSecond");
static_assert(offsetof(OutCpuStatisticsV7_0, tasksAgain) == 92, "OutCpuStatisticsV7_0.tasksAgain");
static_assert(offsetof(OutCpuStatisticsV7_0, functionVars) == 104, "OutCpuStatisticsV7_0.functionVars");
static_assert(offsetof(OutCpuStatisticsV7_0, poolDbTotalB) == 136, "OutCpuStatisticsV7_0.poolDbTotalB");
static_assert(offsetof(OutCpuStatisticsV7_0, structureStamp) == 140, "OutCpuStatisticsV7_0.structureStamp");
static_assert(offsetof(OutCpuStatisticsV7_0, loadedGenerationStamp) == 152, "OutCpuStatisticsV7_0.loadedGenerationStamp");
static_assert(sizeof(OutCpuStatisticsV7_1) == 164, "OutCpuStatisticsV7_1");
static_assert(offsetof(OutCpuStatisticsV7_1, connections) == 36, "OutCpuStatisticsV7_1.connections");
static_assert(offsetof(OutCpuStatisticsV7_1, steps) == 44, "OutCpuStatisticsV7_1.steps");
static_assert(offsetof(OutCpuStatisticsV7_1, globalVars) == 64, "OutCpuStatisticsV7_1.globalVars");
static_assert(offsetof(OutCpuStatisticsV7_1, kind56Objects) == 84, "OutCpuStatisticsV7_1.kind56Objects");
static_assert(offsetof(OutCpuStatisticsV7_1, pbkSecond) == 88, "OutCpuStatisticsV7_1.pbkSecond");
static_assert(offsetof(OutCpuStatisticsV7_1, ikConnectionEnds) == 92, "OutCpuStatisticsV7_1.ikConnectionEnds");
static_assert(offsetof(OutCpuStatisticsV7_1, tasksAgain) == 96, "OutCpuStatisticsV7_1.tasksAgain");
static_assert(offsetof(OutCpuStatisticsV7_1, functionVars) == 108, "OutCpuStatisticsV7_1.functionVars");
static_assert(offsetof(OutCpuStatisticsV7_1, poolDbTotalB) == 140, "OutCpuStatisticsV7_1.poolDbTotalB");
static_assert(offsetof(OutCpuStatisticsV7_1, structureStamp) == 144, "OutCpuStatisticsV7_1.structureStamp");
static_assert(offsetof(OutCpuStatisticsV7_1, loadedGenerationStamp) == 156, "OutCpuStatisticsV7_1.loadedGenerationStamp");
#endif

/* The counts of a CPU (the id must be a CPU; another object fails in the
   server's family query). The fields that do not apply to the CPU's family
   read -1: the Y5 ones (FBs, FCs, DBs, compiled blocks) for a family other
   than Y5, the kind-56 count for a family other than Q2; the stamps stay zero
   unless Y5. From the V6_0 record on, SFC types count with the SFC bodies and
   a Y5 FB numbered 247 is not counted. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuStatisticsGet(TvObjectId cpu, OutCpuStatistics* out, TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuStatisticsGetV6_0(TvObjectId cpu, OutCpuStatisticsV6_0* out,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gld_CpuStatisticsGetV6_0(TvObjectId cpu, OutCpuStatisticsV6_0* out,
                                                             TvTransaction t);
/* V7_0 and V7_1 add a second pass over the program that classifies
   parameters and sums data-block sizes, for every family. */
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuStatisticsGetV7_0(TvObjectId cpu, OutCpuStatisticsV7_0* out,
                                                            TvTransaction t);
TALVEX_EXTERN_C TALVEX_API TvResult gl_CpuStatisticsGetV7_1(TvObjectId cpu, OutCpuStatisticsV7_1* out,
                                                            TvTransaction t);
