// Result-word readers of the client services.
#include <talvex/gl.h>

#include <quassel.h>

extern "C" {

TALVEX_API int gl_ErrorIdGet(TvResult result) { return static_cast<int>(rms_ErrorIdGet(result)); }
TALVEX_API int gl_ErrorClassGet(TvResult result) { return static_cast<int>(rms_ErrorClassGet(result)); }

}
