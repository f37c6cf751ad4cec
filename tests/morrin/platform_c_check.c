/* The installed platform headers compiled as C: a C client of the server and
 * the store can include them. */
#include <stddef.h>

#include <talvex/platform/server.h>
#include <talvex/platform/store.h>

size_t platform_c_sizes(void);
size_t platform_c_sizes(void) {
  return (size_t)SRV_PROC_GROUP_CREATE_SIZE + (size_t)TMS_ALTERATION_FLAGS + (size_t)SRV_ASSIGN_INTO_GROUP;
}
