// Reading the event log of the controller access channels: lines of the log
// file with their escapes undone, and scrambled lines turned back into the
// lines that were written.
#pragma once

#include <string>
#include <vector>

namespace tvtest {

struct LogLine {
  std::string channel;
  std::string text;  // as the channel handed it to the event log
};

// Every line of an event-log file, escapes undone.
std::vector<LogLine> readEventLog(const std::string& file);

// The line a scrambled text was made from; fails the running test (and
// answers "") when the text does not start with the marker.
std::string unscramble(const std::string& scrambled);

// The lines of one channel from line index `from` on, unscrambled.
std::vector<std::string> scrambledChannelLines(const std::vector<LogLine>& log, const std::string& channel,
                                               std::size_t from = 0);

}  // namespace tvtest
