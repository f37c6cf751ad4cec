// The operator-station name builder on paths the server is scripted to give:
// the three ways of trimming a path, the name or extra text appended, and the
// refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <morrin.h>
#include <quassel.h>

#include "morrin/core/control.h"
#include "sfc_osname.h"
#include "support/charts.h"
#include "support/client.h"

namespace os_name_test {
namespace {

using talvex::sfc::sfc_OsNameBuild;

// Runs sfc_OsNameBuild on a logical path scripted for a newly made plant's cpu and checks the
// error id and location, the form handed back and the finished text. build() does one such call
// inside its own read transaction and gathers the outcome in a Built. Both tests are mainly tables
// of cases fed through it. The script has to be in place before the call, because the builder
// works from what the server answers.
class OsName : public tvtest::FreshDatabase {
 protected:
  struct Built {
    std::uint32_t id;
    std::uint16_t location;
    std::int32_t form;
    std::string name;
  };
  // Builds the name of an object whose logical path is scripted.
  Built build(std::int32_t form, const char* path, const char* name, std::int32_t newForm, std::int32_t appendName,
              std::int32_t appendText, const char* extra) {
    std::uint64_t cpu = tvtest::makePlant().cpu;
    morrin_ctl_LogicalPathScript(cpu, form, path, name);
    tvtest::Tx tx(TM_READ);
    char out[talvex::sfc::kOsNameSize];
    // Filler without a NUL: the expected empty name after a refusal holds only if the builder
    // itself terminated the buffer.
    std::memset(out, 'x', sizeof out);
    Built b{};
    // Starts at a value that no case in TrimmingAndAppending expects, so a matching form there was
    // written by the call.
    b.form = 0;
    std::uint64_t r = sfc_OsNameBuild(tx.h(), cpu, &b.form, newForm, appendName, appendText, extra, out);
    b.id = rms_ErrorIdGet(r);
    b.location = static_cast<std::uint16_t>(rms_ErrorLocationGet(r));
    b.name.assign(out, strnlen(out, sizeof out));
    return b;
  }
};

TEST_F(OsName, TrimmingAndAppending) {
  struct Case {
    const char* what;
    std::int32_t form;
    const char* path;
    const char* name;
    std::int32_t newForm, appendName, appendText;
    const char* extra;
    const char* expected;
  } cases[] = {
      {"marker: a level ending in '/'", 1, "P1\\U1\\X/\\C1\\", "S1", 1, 1, 0, "", "U1/C1/S1"},
      {"marker: a double backslash", 1, "P1\\U1\\\\C1\\", "S1", 1, 1, 0, "", "P1/C1/S1"},
      {"marker form leaves the extra text out", 1, "P1\\U1\\", "S1", 1, 0, 1, "E1", "P1/U1/"},
      {"last levels with the name", 1, "A1\\B1\\C1\\", "N1", 0, 1, 0, "", "B1/N1"},
      {"last level alone", 1, "A1\\B1\\C1\\", "N1", 0, 0, 0, "", "C1"},
      {"last level and the extra text", 1, "A1\\B1\\C1\\", "N1", 0, 0, 0, "E\\F", "C1/E/F"},
      {"last levels with the extra text", 1, "A1\\B1\\C1\\", "N1", 0, 0, 1, "E\\F", "B1/E/F"},
      {"a double backslash counts once", 1, "A1\\\\B1\\C1\\", "N1", 0, 1, 0, "", "B1/N1"},
      {"form 2 with the name", 2, "A\\B/\\C\\", "N", 1, 1, 0, "", "A/B/C/N"},
      {"form 2 with the extra text", 2, "A\\B\\", "N", 0, 0, 1, "E", "A/B/E"},
      {"form 2, new form: no extra text", 2, "A\\B\\", "N", 1, 0, 1, "E", "A/B/"},
  };
  for (const Case& k : cases) {
    Built b = build(k.form, k.path, k.name, k.newForm, k.appendName, k.appendText, k.extra);
    EXPECT_EQ(b.id, 0u) << k.what;
    EXPECT_EQ(b.form, k.form) << k.what;
    EXPECT_EQ(b.name, k.expected) << k.what;
  }
}

// The order of the first two builds matters: the failure armed for the first path request must
// survive the refused build to be met by the second.
TEST_F(OsName, Refusals) {
  // Both append flags: refused before the server is asked.
  morrin_ctl_FailCall("srv_LogicalPathGet", 1, RES_NO_MEMORY);
  Built b = build(1, "A\\", "N", 1, 1, 1, "E");
  EXPECT_EQ(b.id, RES_INVALID_VALUE);
  EXPECT_EQ(b.location, 1);
  // Then the server's failure reaches the caller.
  b = build(1, "A\\", "N", 1, 1, 0, "");
  EXPECT_EQ(b.id, RES_NO_MEMORY);
  EXPECT_EQ(b.location, 2);
  struct Case {
    const char* what;
    std::int32_t form;
    std::string path, name;
    std::int32_t newForm;
    std::string extra;
    std::uint32_t id;
    // Tells apart refusals that share an id: four of the cases return RES_INVALID_VALUE and differ
    // only here.
    std::uint16_t location;
  } cases[] = {
      {"no form, new form", 0, "A\\", "N", 1, "", RES_INVALID_VALUE, 6},
      {"no form", 0, "A\\", "N", 0, "", RES_INVALID_VALUE, 8},
      {"unknown form, new form", 3, "A\\", "N", 1, "", RES_INVALID_VALUE, 7},
      {"unknown form", 3, "A\\", "N", 0, "", RES_INVALID_VALUE, 9},
      {"path and name beyond the working text", 1, std::string(250, 'L') + "\\", "NAME1234", 1, "",
       RES_TEXT_CONVERSION_FAILED, 12},
      {"extra text beyond its 512 characters", 1, "A\\", "N", 0, std::string(513, 'E'),
       RES_TEXT_CONVERSION_FAILED, 5},
  };
  for (const Case& k : cases) {
    // Exactly one append flag is set per case, as setting both would end in the refusal at
    // location 1 before the case's own check is reached.
    const std::int32_t withText = k.extra.empty() ? 0 : 1;
    b = build(k.form, k.path.c_str(), k.name.c_str(), k.newForm, 1 - withText, withText, k.extra.c_str());
    EXPECT_EQ(b.id, k.id) << k.what;
    EXPECT_EQ(b.location, k.location) << k.what;
    EXPECT_EQ(b.name, "") << k.what;
  }
}

}  // namespace
}  // namespace os_name_test
