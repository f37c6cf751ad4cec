/* Interface records of the gl_ family: projects and CPUs. */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* One CPU as the CPU readers deliver it (292 bytes). The reader zeroes it
   before filling, so both texts end with a zero byte. */
typedef struct OutCpu {
  char name[25];          /* the CPU's name (24 characters at most) */
  char comment[257];      /* the comment of its property object; empty when it has none */
  uint8_t reserved1[2];   /* 0 */
  int32_t family;         /* CpuFamily: 0 CF_Y5, 1 CF_Q2, 2 CF_IEC, 3 CF_Y5_B */
  uint8_t reserved2[4];   /* 0 */
} OutCpu;

/* A new CPU as gl_CpuCreate takes it. */
typedef struct CpuCreateInfo {
  int32_t family;     /* CpuFamily; its low byte is what the server keeps */
  uint16_t cpuValue;  /* handed to the server unchanged */
} CpuCreateInfo;

#ifdef __cplusplus
#define TALVEX_RECORD_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_RECORD_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_RECORD_ASSERT(offsetof(OutCpu, name) == 0, "OutCpu.name");
TALVEX_RECORD_ASSERT(offsetof(OutCpu, comment) == 25, "OutCpu.comment");
TALVEX_RECORD_ASSERT(offsetof(OutCpu, family) == 284, "OutCpu.family");
TALVEX_RECORD_ASSERT(sizeof(OutCpu) == 292, "OutCpu size");
TALVEX_RECORD_ASSERT(offsetof(CpuCreateInfo, cpuValue) == 4, "CpuCreateInfo.cpuValue");
#undef TALVEX_RECORD_ASSERT

/* Client services: the objects a transaction changed, as gl_ObjectSetGet and
   gl_UnsyncObjectSetGet deliver them. ids lies in the server's memory (free it
   with _gl_MemoryDeallocate); it is null when count is 0. */
typedef struct GlObjectSet {
  uint64_t* ids;
  uint32_t count;
  uint32_t reserved; /* 0 */
} GlObjectSet;

/* A calendar time as the time-stamp conversions take and give it (16 bytes). */
typedef struct GlSystemTime {
  uint16_t year;         /* 1990 .. 2169 */
  uint16_t month;        /* 1 .. 12 */
  uint16_t dayOfWeek;    /* 0 Sunday .. 6 Saturday; given on output, ignored on input */
  uint16_t day;          /* 1 .. 31 */
  uint16_t hour;         /* 0 .. 23 */
  uint16_t minute;       /* 0 .. 59 */
  uint16_t second;       /* 0 .. 59 */
  uint16_t milliseconds; /* 0 .. 999 */
} GlSystemTime;

#ifdef __cplusplus
static_assert(sizeof(GlObjectSet) == 16, "GlObjectSet size");
static_assert(sizeof(GlSystemTime) == 16, "GlSystemTime size");
#else
_Static_assert(sizeof(GlObjectSet) == 16, "GlObjectSet size");
_Static_assert(sizeof(GlSystemTime) == 16, "GlSystemTime size");
#endif

/* ---- Host object descriptors ------------------------------------------------ */

/* OD: an object of the host's automation object model: object type and id,
   unit type and id, environment type and id. */
typedef struct OD {
  int32_t objectType;
  int32_t objectId;
  int32_t unitType;
  int32_t unitId;
  int32_t environmentType;
  int32_t environmentId;
} OD;

/* tagTOD: an OD followed by a seventh integer, passed by value. */
typedef struct tagTOD {
  int32_t objectType;
  int32_t objectId;
  int32_t unitType;
  int32_t unitId;
  int32_t environmentType;
  int32_t environmentId;
  int32_t extra;
} tagTOD;

/* The host object type of a Thc object (a plant-hierarchy object charts are
   related to). */
#define TOD_TYPE_THC 0x1101071

/* ---- Charts --------------------------------------------------------------- */

/* One chart as the chart iterators deliver it (296 bytes, zeroed before it is
   filled; every text ends with a zero byte). */
typedef struct OutChart {
  int32_t kind;          /* 1 Jix chart, 2 SFC chart */
  char name[23];
  char comment[257];     /* text of the chart's property object */
  int32_t flag;          /* the chart's virtual flag */
  int32_t hasSubCharts;  /* 1: at least one sub-chart passes the reader's filter */
  int32_t fBehaviour;    /* fail-safe behaviour value of the chart */
} OutChart;

/* One chart in the hierarchy (980 bytes, zeroed before it is filled). */
typedef struct OutHierarchy {
  int32_t reserved0;
  int32_t kind;
  char name[23];
  char comment[257];
  uint8_t reserved288[424];
  int32_t flag;
  char logicalPath[260];
  int32_t fBehaviour;
} OutHierarchy;

/* The caller's description of a new chart. The create functions expand the
   texts in place and may write a generated name back. gl_ChartCreate reads up
   to kind, gl_ChartCreateV701 also posX and posY, gl_ChartCreateV804 also
   chartNumber. */
typedef struct ChartCreateInput {
  char name[257];     /* the first 22 bytes are used */
  char comment[257];  /* the first 256 bytes are used */
  char author[41];    /* the first 40 bytes are used */
  int32_t kind;       /* 1 Jix chart, 2 SFC chart */
} ChartCreateInput;

typedef struct ChartCreateInputV701 {
  char name[257];
  char comment[257];
  char author[41];
  int32_t kind;
  uint16_t posX; /* position of a nested chart in its parent chart */
  uint16_t posY;
} ChartCreateInputV701;

typedef struct ChartCreateInputV804 {
  char name[257];
  char comment[257];
  char author[41];
  int32_t kind;
  uint16_t posX;
  uint16_t posY;
  uint16_t chartNumber; /* chart number of a nested chart in its parent chart */
} ChartCreateInputV804;

/* The server's input record of a new chart (378 bytes, zeroed before it is
   filled). */
#pragma pack(push, 2)
typedef struct ChartCreateRecord {
  char name[22];
  uint8_t reserved22[22];
  int32_t kind; /* 1 Jix chart, 2 SFC chart */
  uint8_t flag48;
  uint8_t flag49;
  uint8_t reserved50[2];
  uint16_t posX;
  uint16_t posY;
  uint16_t chartNumber;
  char comment[256];
  char author[40];
  uint8_t reserved354[24];
} ChartCreateRecord;
#pragma pack(pop)

#ifdef __cplusplus
#define TALVEX_RECORD_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_RECORD_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_RECORD_ASSERT(sizeof(tagTOD) == 28, "tagTOD size");
TALVEX_RECORD_ASSERT(sizeof(OD) == 24, "OD size");
TALVEX_RECORD_ASSERT(sizeof(OutChart) == 296 && offsetof(OutChart, name) == 4 && offsetof(OutChart, comment) == 27 &&
                         offsetof(OutChart, flag) == 284 && offsetof(OutChart, hasSubCharts) == 288 &&
                         offsetof(OutChart, fBehaviour) == 292,
                     "OutChart layout");
TALVEX_RECORD_ASSERT(sizeof(OutHierarchy) == 980 && offsetof(OutHierarchy, kind) == 4 &&
                         offsetof(OutHierarchy, name) == 8 && offsetof(OutHierarchy, comment) == 31 &&
                         offsetof(OutHierarchy, flag) == 712 && offsetof(OutHierarchy, logicalPath) == 716 &&
                         offsetof(OutHierarchy, fBehaviour) == 976,
                     "OutHierarchy layout");
TALVEX_RECORD_ASSERT(offsetof(ChartCreateInputV804, comment) == 257 && offsetof(ChartCreateInputV804, author) == 514 &&
                         offsetof(ChartCreateInputV804, kind) == 556 && offsetof(ChartCreateInputV804, posX) == 560 &&
                         offsetof(ChartCreateInputV804, posY) == 562 &&
                         offsetof(ChartCreateInputV804, chartNumber) == 564,
                     "ChartCreateInput layout");
TALVEX_RECORD_ASSERT(offsetof(ChartCreateInputV701, posY) == 562 && offsetof(ChartCreateInput, kind) == 556,
                     "ChartCreateInput versions share their prefix");
TALVEX_RECORD_ASSERT(sizeof(ChartCreateRecord) == 378 && offsetof(ChartCreateRecord, kind) == 44 &&
                         offsetof(ChartCreateRecord, flag48) == 48 && offsetof(ChartCreateRecord, posX) == 52 &&
                         offsetof(ChartCreateRecord, chartNumber) == 56 &&
                         offsetof(ChartCreateRecord, comment) == 58 && offsetof(ChartCreateRecord, author) == 314,
                     "ChartCreateRecord layout");
#undef TALVEX_RECORD_ASSERT

/* ---- Object attributes and the plant hierarchy ------------------------------ */

/* The kind-independent view of an object (632 bytes, cleared before it is
   filled; every text ends with a zero byte). Kind is the object's
   OBJECT_ELE_TYPE value. */
typedef struct OutObject {
  char name[52];
  char comment[260];
  int32_t kind;
  int32_t attribute;    /* block type, block: a class byte; runtime group: its attribute word */
  char typeName[25];    /* block: its block type's name; V7_01, block type: its mapping value (4 bytes) */
  char parentName[23];  /* block: the name of the chart that holds it */
  int32_t subKind;      /* chart: 1 Jix, 2 SFC; hierarchy element: its kind byte */
  char path[256];       /* chart, Jix chart body, block: the object path of the chart */
  int32_t mappingValue; /* V7_01, block: its block type's mapping value */
} OutObject;

/* The property block of an object (gl_ObjectPropertiesGet: 624 bytes;
   ...V8_0: 636 bytes; cleared before it is filled). */
typedef struct OutObjectProperties {
  char name[52];
  char path[257]; /* chart, block, CPU: the logical path */
  char comment[257];
  char author[41];
  uint8_t timeStamp1[6];
  uint8_t timeStamp2[6];
  uint8_t reserved619;
  int32_t value;
} OutObjectProperties;

typedef struct OutObjectPropertiesV8_0 {
  char name[65];
  char path[257];
  char comment[257];
  char author[41];
  uint8_t timeStamp1[6];
  uint8_t timeStamp2[6];
  int32_t value;
} OutObjectPropertiesV8_0;

/* One hierarchy element (368 bytes). */
typedef struct OutHierElement {
  char name[23];
  char comment[81];
  int32_t kind;
  char path[260];
} OutHierElement;

/* The logical path of a chart or block and its leading part up to and
   including the first "\\" (914 bytes, cleared before it is filled). */
typedef struct OutHierPath {
  uint8_t reserved0[400];
  char path[257];
  char leadingPath[257];
} OutHierPath;

#ifdef __cplusplus
#define TALVEX_RECORD_ASSERT(c, m) static_assert(c, m)
#else
#define TALVEX_RECORD_ASSERT(c, m) _Static_assert(c, m)
#endif
TALVEX_RECORD_ASSERT(sizeof(OutObject) == 632 && offsetof(OutObject, comment) == 52 && offsetof(OutObject, kind) == 312 &&
                         offsetof(OutObject, attribute) == 316 && offsetof(OutObject, typeName) == 320 &&
                         offsetof(OutObject, parentName) == 345 && offsetof(OutObject, subKind) == 368 &&
                         offsetof(OutObject, path) == 372 && offsetof(OutObject, mappingValue) == 628,
                     "OutObject layout");
TALVEX_RECORD_ASSERT(sizeof(OutObjectProperties) == 624 && offsetof(OutObjectProperties, path) == 52 &&
                         offsetof(OutObjectProperties, comment) == 309 && offsetof(OutObjectProperties, author) == 566 &&
                         offsetof(OutObjectProperties, timeStamp1) == 607 &&
                         offsetof(OutObjectProperties, timeStamp2) == 613 && offsetof(OutObjectProperties, value) == 620,
                     "OutObjectProperties layout");
TALVEX_RECORD_ASSERT(sizeof(OutObjectPropertiesV8_0) == 636 && offsetof(OutObjectPropertiesV8_0, path) == 65 &&
                         offsetof(OutObjectPropertiesV8_0, comment) == 322 &&
                         offsetof(OutObjectPropertiesV8_0, author) == 579 &&
                         offsetof(OutObjectPropertiesV8_0, timeStamp1) == 620 &&
                         offsetof(OutObjectPropertiesV8_0, timeStamp2) == 626 &&
                         offsetof(OutObjectPropertiesV8_0, value) == 632,
                     "OutObjectPropertiesV8_0 layout");
TALVEX_RECORD_ASSERT(sizeof(OutHierElement) == 368 && offsetof(OutHierElement, comment) == 23 &&
                         offsetof(OutHierElement, kind) == 104 && offsetof(OutHierElement, path) == 108,
                     "OutHierElement layout");
TALVEX_RECORD_ASSERT(sizeof(OutHierPath) == 914 && offsetof(OutHierPath, path) == 400 &&
                         offsetof(OutHierPath, leadingPath) == 657,
                     "OutHierPath layout");
#undef TALVEX_RECORD_ASSERT
