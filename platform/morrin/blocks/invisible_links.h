// The walk form of the invisible-connection check for a caller that already
// holds what the object's parameters are linked to.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// srv_BlockInvisibleConnectionGet (the same call: its answers, failure words
// and fault hook) with the object's kind (as tms_LiveObjectTypeGet gives it,
// 0 for none) and the answer of tms_PcLinkChildLinksGet(t, LK_CONTENT,
// object, OK_PARA, LK_CONNECTION, ILK_CONNECTION_SINK, ...) handed in:
// linksWord is that call's answer (0 or its failure), ids the ids it gathered
// and count how many (all of them). A failure in linksWord is answered as
// that call's failure; else only the connections' records are read, as
// srv_BlockInvisibleConnectionGet reads them. TMS_BAD_ARGUMENT for a null
// output or null ids with a count.
uint64_t srv_BlockInvisibleConnectionLinksGet(uint16_t t, uint16_t kind, int32_t* invisible, uint64_t linksWord,
                                              const uint64_t* ids, uint32_t count);

#ifdef __cplusplus
}
#endif
