# The includes of the server that still reach a published header of a family
# above the including file's (see tools/morrin_layers.cmake). Each is to be
# removed by moving what the file uses to the family where it belongs, or to a
# published header of the lowest family that uses it; none may be added.
set(TALVEX_MORRIN_STILL_UPWARD
  "standin/morrin/runtime/comm_config.cpp -> platform/morrin/generation/y5.h"
  "standin/morrin/runtime/comm_config.cpp -> platform/morrin/generation/y5_walks.h"
  "standin/morrin/runtime/ik_comm.cpp -> platform/morrin/generation/y5.h"
  "standin/morrin/runtime/ik_count.cpp -> platform/morrin/client/ods.h"
  "standin/morrin/runtime/ik_count.cpp -> platform/morrin/generation/sysblocks.h"
  "standin/morrin/runtime/ik_count.cpp -> platform/morrin/generation/y5_maint.h"
)
