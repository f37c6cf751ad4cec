// The null-pointer table reports a crash, a wrong code and a change of the
// store as failures of the row and goes on with the next row.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace harness_test {
namespace {

using W = tvtest::NullWorld;

TEST(NullTable, ReportsEachFaultOfARowAndGoesOn) {
  struct Case {
    const char* what;
    tvtest::NullRow row;
    const char* message;
  } cases[] = {
      // The child says so before it crashes: under AddressSanitizer its
      // report of the signal follows in the output of a passing run.
      {"a crash",
       {"crashes", RES_INVALID_VALUE,
        [](const W&) -> std::uint64_t {
          std::fputs("harness_test: this child crashes on purpose (SIGSEGV); a sanitizer report of it below is "
                     "expected\n",
                     stderr);
          std::raise(SIGSEGV);
          return 0;
        }},
       "crashes: crashed"},
      {"a wrong code", {"answers ok", RES_INVALID_VALUE, [](const W&) -> std::uint64_t { return 0; }},
       "answers ok: result 0x0"},
      {"a store change",
       {"renames", RES_INVALID_VALUE,
        [](const W& w) -> std::uint64_t {
          gl_ChartRename(w.chart, "Renamed", TV_OWN_TRANSACTION);
          return RES_INVALID_VALUE;
        }},
       "renames: the store changed"},
  };
  for (const Case& c : cases) {
    const tvtest::NullRow rows[] = {c.row, {"passes", RES_OK, [](const W&) -> std::uint64_t { return 0; }}};
    SCOPED_TRACE(c.what);
    EXPECT_NONFATAL_FAILURE(tvtest::expectNullRows(rows), c.message);
  }
  // The world is as it was: the children worked on copies of it.
  char name[260] = {};
  EXPECT_EQ(gl_ObjectNameGet(tvtest::nullWorld().chart, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "Chart");
}

}  // namespace
}  // namespace harness_test
