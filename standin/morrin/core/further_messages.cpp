// Further messages of a chart object (further_messages.h).
#include "morrin/core/further_messages.h"

#include "morrin/core/model.h"

namespace talvex::morrin {

std::uint32_t furtherMessageTieGet(std::uint16_t t, std::uint64_t message, std::uint64_t* object) {
  return parentGet(t, LK_FURTHER_MESSAGE, message, object);
}

}  // namespace talvex::morrin
