/* The interface headers compiled as C: their record layout checks hold for a
 * C client too. */
#include <stddef.h>
#include <stdint.h>

#include <talvex/gl.h>
#include <talvex/jix.h>
#include <talvex/jix_editing.h>

/* A C client declares the named records it hands to the library. */
size_t records_c_sizes(void);
size_t records_c_sizes(void) {
  return sizeof(HierCursor) + sizeof(BlockIdNameRecord) + sizeof(SubstructIterator) + sizeof(JixBlockCreateInput) +
         sizeof(JixBlockCreateResult) + sizeof(JixPosition) + sizeof(OutPosUndefObject) + sizeof(OutStructValue) +
         sizeof(OutProcSeqPos);
}
