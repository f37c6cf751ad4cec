/* gl_ connections: checking a connection before it is made and following the
   connections of parameters and global variables. Included by gl.h. */
#pragma once

#include <stdint.h>

#include "export.h"

/* A connection request naming a global variable (symbol) by its text (49
   bytes, passed by value): at most 48 characters, zero-terminated. The
   library hands all 49 bytes to the server unchanged. */
typedef struct GlConnect {
  char globalVar[49]; /* +0 */
} GlConnect;

#ifdef __cplusplus
/* Whether the server would accept a connection of sink from source, without
   making it: parameter from parameter, parameter from global variable, global
   variable from parameter, runtime group from parameter. */
TALVEX_API TvResult gl_ConnectCheck(TvObjectId sink, TvObjectId source, TvTransaction t);
/* Whether the server would accept connecting the parameter to the global
   variable that the request names by text. */
TALVEX_API TvResult gl_ConnectCheck(TvObjectId para, GlConnect globalVar, TvTransaction t);
#endif
