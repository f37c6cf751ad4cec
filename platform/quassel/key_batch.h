// A filtered key walk taken several entries per call, for a reader that
// delivers one entry per call of its own and keeps the rest while the store
// stands unchanged.
#pragma once

#include <stdint.h>

#include <quassel.h>

#ifdef __cplusplus
extern "C" {
#endif

// The most entries one call delivers.
#define TMS_KEY_BATCH_MAX 32

// The next entries of the walk over the keys of owner and keyKind that the
// filter takes, at most max (1 to TMS_KEY_BATCH_MAX) of them: their ids in
// ids, their kinds in kinds (as tms_ObjectTypeGet answers them; 0: none) and, for each, in
// cursors + i * TMS_KEY_CURSOR a key cursor standing on it. MODE_FIRST starts
// at the first entry of key (as tms_KeyNextWithFilter does); MODE_NEXT goes
// on after the entry the cursor at `from` stands on (a cursor this function
// wrote). *count gets the number delivered. Answers 0 when the walk has
// entries after the last one delivered, TMS_KEY_LAST when it has none,
// TMS_KEY_NOT_FOUND or TMS_KEY_END when nothing was delivered (then cursors
// holds one ended cursor), and the failure of the filter or of the arguments
// as tms_KeyNextWithFilter answers them; a failed call writes no cursor (from
// may point into cursors). The walk's order and its entries are
// those of tms_KeyNextWithFilter's steps in the same store.
uint64_t tms_KeyBatchWithFilter(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                                TmsFilter filter, const void* from, void* cursors, uint64_t* ids, uint16_t* kinds,
                                uint32_t max, uint32_t* count);

// What a filter reads of the objects it is asked about: the record byte at
// offset of objects of kind. A batched walk with that filter asks for the
// line holding it some entries ahead, so that the filter does not wait for
// it. A later hint for the same filter replaces its earlier one; hints past
// TMS_FILTER_HINTS filters are not kept. Only a walk's speed depends on it.
#define TMS_FILTER_HINTS 4
void tms_KeyBatchFilterReads(TmsFilter filter, uint16_t kind, uint32_t offset);

// What a filter answers of the objects of kind whose record holds at least
// minSize bytes: TMS_FILTER_TAKE when the record byte at offset is 0, else
// TMS_FILTER_SKIP. A batched walk with that filter answers so itself for such
// an object it has found, without calling the filter (which it calls for
// every other object); the line of that byte is asked for ahead as
// tms_KeyBatchFilterReads asks. It replaces the filter's earlier hint or
// rule; kept as hints are. The filter must answer exactly so for those
// objects: the walk's entries are those of its calls.
void tms_KeyBatchFilterTakesUnmarked(TmsFilter filter, uint16_t kind, uint32_t offset, uint32_t minSize);

#ifdef __cplusplus
}
#endif
