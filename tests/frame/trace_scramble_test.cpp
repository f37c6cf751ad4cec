// The line filter of the controller access channels, called directly.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "es_log.h"
#include "support/scrambled_log.h"
#include "trace_scramble.h"

namespace trace_scramble_test {
namespace {

std::string scramble(const std::string& line) {
  std::string out(talvex::kTraceFilterBuffer, '\x7F');
  talvex::TraceLineScramble(line.c_str(), out.data());
  return std::string(out.c_str());
}

std::string marker() { return std::string(talvex::kScrambleMarker, talvex::kScrambleMarkerLength); }

// "ab": sum 195, rotation 1 gives "ba", reversed "ab"; n = 2 shifts by 130:
// 'a' (97) to entry 227 = base[99] + 128, 'b' to entry 228 = base[100] + 128.
TEST(TraceScramble, AShortLineWorkedByHand) {
  std::string expected = marker();
  expected += static_cast<char>(talvex::kScrambleBase[99] + 128);
  expected += static_cast<char>(talvex::kScrambleBase[100] + 128);
  EXPECT_EQ(scramble("ab"), expected);
  // "abc": sum 294, rotation 0, reversed "cba"; n = 3 shifts by 131: 'c' (99)
  // to 230, 'b' to 229, 'a' to 228.
  expected = marker();
  for (int t : {230, 229, 228}) expected += static_cast<char>(talvex::kScrambleBase[t - 128] + 128);
  EXPECT_EQ(scramble("abc"), expected);
}

TEST(TraceScramble, EveryLineKeepsItsLengthReadsBackAndScramblesAlike) {
  const std::string lines[] = {
      "x",
      "BEGIN y5off_ProgramOpen",
      "  IN: pjProgObj = OD#101010:1:000001:2:000003:4",
      "END y5off_Result #####Y5U_ERROR=0x08FE",
      std::string(126, 'q') + "\xFF\x80\x01",  // shifts past 255 wrap
      std::string(1022, 'z'),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    std::string once = scramble(line);
    EXPECT_EQ(once.size(), 5 + line.size());
    EXPECT_EQ(once.substr(0, 5), marker());
    EXPECT_NE(once.substr(5), line);
    EXPECT_EQ(scramble(line), once);
    EXPECT_EQ(tvtest::unscramble(once), line);
  }
}

// Every byte value at every shift maps to a byte that is not 0, and no two
// bytes of one line length map alike (so a line can be read back).
TEST(TraceScramble, NoByteBecomesZeroAndBytesStayApart) {
  for (std::size_t n : {1u, 2u, 127u, 128u, 200u, 382u, 1000u}) {
    SCOPED_TRACE(n);
    std::set<unsigned char> seen;
    for (int b = 1; b < 256; ++b) {
      std::string line(n, static_cast<char>(b));
      std::string out = scramble(line);
      ASSERT_EQ(out.size(), 5 + n) << "byte " << b;
      unsigned char c = static_cast<unsigned char>(out[5]);
      EXPECT_NE(c, 0);
      seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 255u);
  }
}

TEST(TraceScramble, EmptyAndOverlongLines) {
  EXPECT_EQ(scramble(""), marker());
  std::string out(talvex::kTraceFilterBuffer, '\x7F');
  talvex::TraceLineScramble(nullptr, out.data());
  EXPECT_EQ(std::string(out.c_str()), marker());
  // A line longer than the output's room is cut to it; the terminator stays
  // inside the buffer.
  std::string longLine(3000, 'k');
  std::string big(talvex::kTraceFilterBuffer + 16, '\x7F');
  talvex::TraceLineScramble(longLine.c_str(), big.data());
  EXPECT_EQ(big[talvex::kTraceFilterBuffer - 1], '\0');
  EXPECT_EQ(big[talvex::kTraceFilterBuffer], '\x7F');
  EXPECT_EQ(tvtest::unscramble(std::string(big.c_str())), std::string(talvex::kTraceFilterBuffer - 6, 'k'));
}

}  // namespace
}  // namespace trace_scramble_test
