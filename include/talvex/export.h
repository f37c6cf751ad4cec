/* Export macro and the basic types of the Talvex interface. */
#pragma once

#include <stdint.h>

#if defined(TALVEX_BUILDING)
#define TALVEX_API __attribute__((visibility("default")))
#else
#define TALVEX_API
#endif

#ifdef __cplusplus
#define TALVEX_EXTERN_C extern "C"
#else
#define TALVEX_EXTERN_C
#endif

/* An object id (0: none), a transaction handle (0xFFFF: the function opens and
   closes its own) and the result word every function returns (error id 0:
   success; read it with gl_ErrorIdGet and gl_ErrorClassGet). */
typedef uint64_t TvObjectId;
typedef uint16_t TvTransaction;
typedef uint64_t TvResult;

#define TV_OWN_TRANSACTION ((uint16_t)0xFFFF)

/* A layout check of an interface record that holds in C and in C++. */
#ifdef __cplusplus
#define TALVEX_STATIC_CHECK(c, m) static_assert(c, m)
#else
#define TALVEX_STATIC_CHECK(c, m) _Static_assert(c, m)
#endif

/* A 6-byte time stamp: a 32-bit part followed by a 16-bit part. */
typedef struct TimeStamp {
  uint8_t bytes[6];
} TimeStamp;
