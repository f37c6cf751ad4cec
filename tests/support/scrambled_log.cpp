/*
 * Reads an event log into channel and text, and turns scrambled texts back into the lines they
 * were made from. unscramble undoes the steps in reverse: substitution, shift, reversal, rotation.
 */
#include "scrambled_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "trace_scramble.h"

namespace tvtest {

// A line without a tab becomes a channel with empty text. In the text, backslash-n and backslash-r
// become control characters, and a backslash before another character yields that character; one
// at the very end is kept.
std::vector<LogLine> readEventLog(const std::string& file) {
  std::vector<LogLine> out;
  std::ifstream in(file, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    LogLine line;
    std::size_t tab = l.find('\t');
    line.channel = l.substr(0, tab);
    if (tab != std::string::npos) {
      for (std::size_t i = tab + 1; i < l.size(); ++i) {
        char c = l[i];
        if (c == '\\' && i + 1 < l.size()) {
          char e = l[++i];
          c = e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
        line.text += c;
      }
    }
    out.push_back(line);
  }
  return out;
}

std::string unscramble(const std::string& scrambled) {
  const std::string marker(talvex::kScrambleMarker, talvex::kScrambleMarkerLength);
  if (scrambled.compare(0, marker.size(), marker) != 0) {
    ADD_FAILURE() << "not a scrambled line: " << scrambled;
    return "";
  }
  std::string body = scrambled.substr(marker.size());
  std::size_t n = body.size();
  if (n == 0) return "";
  // The inverse of the substitution table.
  int inverse[256];
  for (int& v : inverse) v = -1;
  for (int i = 0; i < 128; ++i) {
    inverse[talvex::kScrambleBase[i]] = i;
    inverse[(talvex::kScrambleBase[i] + 128) & 0xFF] = 128 + i;
  }
  // The shift depends on the length alone: 10 bytes give 138, so table index 5 becomes -133 and
  // wraps to 122. Results stay within 1 to 255.
  std::size_t shift = (n + 128) % 255;
  for (char& c : body) {
    int t = inverse[static_cast<unsigned char>(c)];
    if (t <= 0) {
      ADD_FAILURE() << "byte outside the table's range in " << scrambled;
      return "";
    }
    int b = t - static_cast<int>(shift);
    if (b <= 0) b += 255;
    c = static_cast<char>(b);
  }
  std::string rotated(body.rbegin(), body.rend());
  std::size_t sum = 0;
  for (char c : rotated) sum += static_cast<unsigned char>(c);
  // Rotating does not change the byte sum, so the distance can be worked out from the rotated
  // text.
  std::size_t r = sum % n;
  std::string line(n, '\0');
  for (std::size_t j = 0; j < n; ++j) line[j] = rotated[(j + r) % n];
  return line;
}

// from counts entries of the whole log, not of the channel.
std::vector<std::string> scrambledChannelLines(const std::vector<LogLine>& log, const std::string& channel,
                                               std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].channel == channel) out.push_back(unscramble(log[i].text));
  return out;
}

}  // namespace tvtest
