# The includes of the server that still reach a published header of a family
# above the including file's (see tools/morrin_layers.cmake). Each is to be
# removed by moving what the file uses to the family where it belongs, or to a
# published header of the lowest family that uses it; none may be added.
set(TALVEX_MORRIN_STILL_UPWARD
  "standin/morrin/blocks/typecreate.cpp -> platform/morrin/params/values.h"
  "standin/morrin/blocks/typewrite.cpp -> platform/morrin/params/values.h"
  "standin/morrin/control/ctrl_connect.cpp -> platform/morrin/params/parawrite.h"
  "standin/morrin/control/em.cpp -> platform/morrin/params/values.h"
  "standin/morrin/generation/gen_calls.cpp -> platform/morrin/params/para_info.h"
  "standin/morrin/generation/gen_calls.cpp -> platform/morrin/params/values.h"
  "standin/morrin/sfc/sfc_elements.cpp -> platform/morrin/params/values.h"
)
