/* A stand-in for the fail-safe tool's library: it offers the modify function,
   and its constructor leaves a marker file so that a test sees whether the
   library's code ever ran. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void leaveMarker(void) {
  const char* path = getenv("TALVEX_FPROBE_MARKER");
  if (path && *path) {
    FILE* f = fopen(path, "w");
    if (f) fclose(f);
  }
}

int F_ParameterModify_V61(int value) { return value + 1; }
