// Checks a reader makes for every block it passes in a walk of a chart, each
// answered from one store look-up where the block has nothing to find: the
// same answers as srv_BlockInvisibleConnectionCheck and srv_AttrTextsGet,
// with fewer store calls.
#pragma once

#include <stdint.h>

#include "../core/attributes.h"  // srv_AttrTextsWalkGet

#ifdef __cplusplus
extern "C" {
#endif

// *invisible 1 when a parameter of the block (or Jix or SFC body) has a
// connection marked invisible, leaving it or feeding it; else 0: the answer
// of srv_BlockInvisibleConnectionCheck, from one look at what the block's
// parameters are linked to. A read that fails is answered with its failure
// (*invisible 0), never as "none". RES_NOT_FOUND for an object that does not
// exist, RES_WRONG_KIND for another kind, TMS_BAD_ARGUMENT for a null output.
uint64_t srv_BlockInvisibleConnectionGet(uint16_t t, uint64_t object, int32_t* invisible);

#ifdef __cplusplus
}
#endif
