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
