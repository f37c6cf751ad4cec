// An object's chain of parents over one link kind in one store call: each
// level with its kind and record, for readers that name or test every level
// (paths of charts and folders).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One level of a parent chain: the object, its kind (0 for an object that is
// no longer live) and its record (null, size 0 for an object that is no
// longer live). The record stays valid as tms_ObjectRead's does.
typedef struct TmsChainLevel {
  uint64_t id;
  const void* record;
  uint32_t size;
  uint16_t kind;
} TmsChainLevel;

// The parents of from over link, nearest first: the parent of from, its
// parent, and so on, at most max levels into levels. The chain stops after a
// level whose kind is stopKind1 or stopKind2 (0: none) and at an object
// without a parent. *count is the number of levels filled; when it is max and
// the last level is of no stop kind, the chain may go on: a call from that
// level resumes it. Answers 0; TMS_BAD_HANDLE for a transaction that is not
// open; TMS_BAD_ARGUMENT for null levels or count, or max 0.
uint64_t tms_ParentChainGet(uint16_t t, uint16_t link, uint64_t from, uint16_t stopKind1, uint16_t stopKind2,
                            TmsChainLevel* levels, uint32_t max, uint32_t* count);

#ifdef __cplusplus
}
#endif
