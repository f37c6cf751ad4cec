// Further messages of a chart object: the link they hang on and the look-up
// of the chart object a further message is tied to.
#pragma once

#include <cstdint>

namespace talvex::morrin {

// A chart object has one control object tied to it (LK_CTRL_TIE). One whose
// tied control object is a message may carry further messages, one per
// signal of an alarm: they hang below the chart object over this link, in the
// order they were tied. When the message over LK_CTRL_TIE is untied or
// deleted, the first further message takes its place, so the chart object
// stays tied while it carries a message.
constexpr std::uint16_t LK_FURTHER_MESSAGE = 205;

// The chart object a further message is tied to (0: none).
std::uint32_t furtherMessageTieGet(std::uint16_t t, std::uint64_t message, std::uint64_t* object);

}  // namespace talvex::morrin
