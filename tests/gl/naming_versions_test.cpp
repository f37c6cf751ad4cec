// Version and author texts of objects, name readers and the existence check.
#include <cstring>

#include <harlune.h>
#include <quassel.h>
#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace naming_versions_test {
namespace {

using tvtest::read;

// Supplies a plant and one chart whose version has not been set, the starting point for the
// default check.
class Versions : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("V").c_str());
  }
  // Six bytes hold five characters and the terminator, the size the version getter is used with
  // here. The filler makes an unwritten buffer show up in the comparison.
  std::string versionOf(std::uint64_t object) {
    char v[6];
    std::memset(v, 'x', sizeof v);
    EXPECT_EQ(read(gl_ObjectVersionGet(object, v, TV_OWN_TRANSACTION)).id, 0u);
    return v;
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0;
};

TEST_F(Versions, UnsetVersionReadsAsDefault) { EXPECT_EQ(versionOf(chart), "0.1"); }

TEST_F(Versions, SetStandardisesTheText) {
  // Besides the dotted form there is one of five hex digits, two for the major and three for the
  // minor part: "0A00F" splits into 0A = 10 and 00F = 15, giving "10.15". Leading zeros and
  // surrounding blanks are dropped.
  struct Case {
    const char* in;
    const char* stored;
  } cases[] = {{"1.2", "1.2"}, {"01.02", "1.2"}, {"0A00F", "10.15"}, {" 2.5 ", "2.5"}};
  for (const Case& k : cases) {
    char text[6] = {};
    // Copies at most five characters into a zeroed buffer of six, so the terminator stays.
    std::strncpy(text, k.in, 5);
    ASSERT_EQ(read(gl_ObjectVersionSet(chart, text, TV_OWN_TRANSACTION)).id, 0u) << k.in;
    EXPECT_EQ(versionOf(chart), k.stored) << k.in;
    EXPECT_STREQ(text, std::string(k.in).substr(0, 5).c_str()) << "the caller's text stays as it was";
  }
}

TEST_F(Versions, MalformedTextsAreRefusedWithTheText) {
  // A known version is stored first, so each refusal can be shown to leave it in place.
  char good[6] = "1.3";
  ASSERT_EQ(read(gl_ObjectVersionSet(chart, good, TV_OWN_TRANSACTION)).id, 0u);
  // 256 is one more than two hex digits can hold (FF = 255).
  for (const char* bad : {"", "1.x", "abc", "256.0", "1234", "1..2", "-1.0"}) {
    char text[6] = {};
    std::strncpy(text, bad, 5);
    // The raw result is kept because the text argument is fetched from it after read has decoded
    // it.
    std::uint64_t r = gl_ObjectVersionSet(chart, text, TV_OWN_TRANSACTION);
    auto w = read(r);
    EXPECT_EQ(w.id, RES_INVALID_VERSION) << bad;
    EXPECT_EQ(w.location, 8) << bad;
    const char* arg = rms_ErrorTextArgGet(r, 0);
    ASSERT_NE(arg, nullptr);
    // An empty text is reported as a single blank.
    EXPECT_STREQ(arg, bad[0] ? bad : " ");
    EXPECT_EQ(versionOf(chart), "1.3") << bad;
  }
}

TEST_F(Versions, CheckAndSetRefusesALowerVersion) {
  // The minor part is one above FFF = 4095. The text needs seven bytes with its terminator, hence
  // the larger buffer of the V71 call.
  char tooHigh[9] = "1.4096";
  EXPECT_EQ(read(gl_ObjectVersionCheckAndSetV71(chart, tooHigh, TV_OWN_TRANSACTION)).id, RES_INVALID_VERSION);
  char v[9] = "2.10";
  ASSERT_EQ(read(gl_ObjectVersionCheckAndSetV71(chart, v, TV_OWN_TRANSACTION)).id, 0u);
  // The parts compare as numbers: 9 is below 10, although as plain text "2.9" would sort after
  // "2.10".
  char lower[6] = "2.9";
  EXPECT_EQ(read(gl_ObjectVersionCheckAndSet(chart, lower, TV_OWN_TRANSACTION)).id, RES_INVALID_VERSION);
  char higher[6] = "3.0";
  EXPECT_EQ(read(gl_ObjectVersionCheckAndSet(chart, higher, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(versionOf(chart), "3.0");
}

TEST_F(Versions, BlockTypesTakeAVersionOnlyAsSfcTypes) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
  char v[6] = "1.0";
  auto w = read(gl_ObjectVersionSet(type, v, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  // Location 4 against 2 for the CPU below: a block type is accepted as a kind and refused at a
  // later check.
  EXPECT_EQ(w.location, 4);
  w = read(gl_ObjectVersionSet(plant.cpu, v, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 2);
}

// Works on strings alone, so it needs no fixture. The bound may come in either form: "0200E" is
// 2.14, so 2.13 is too low, the result is 0 and the output is emptied.
TEST(VersionCheck, FormsAndLowerBound) {
  char out[16];
  EXPECT_EQ(CheckAndStandardiseVersion("2.15", "", out), 1);
  EXPECT_STREQ(out, "2.15");
  EXPECT_EQ(CheckAndStandardiseVersion("0200F", "2.14", out), 1);
  EXPECT_STREQ(out, "2.15");
  EXPECT_EQ(CheckAndStandardiseVersion("2.13", "0200E", out), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(Versions, AuthorRoundTrip) {
  char author[41] = "Ada";
  ASSERT_EQ(read(gl_ObjectAuthorSet(chart, author, TV_OWN_TRANSACTION)).id, 0u);
  char out[41];
  std::memset(out, 'x', sizeof out);
  ASSERT_EQ(read(gl_ObjectAuthorGet(chart, out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(out, "Ada");
  auto w = read(gl_ObjectAuthorGet(plant.project, out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
}

TEST_F(Versions, NamesAndExistence) {
  std::string made = tvtest::uniqueName("N");
  std::uint64_t named = tvtest::makeChart(plant.cpu, made.c_str());
  char name[52];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(read(gl_ObjectNameGet(named, name, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(made, name);
  // For an id without an object the name reader reports an unsupported kind, while the existence
  // check below answers RES_NOT_FOUND.
  auto w = read(gl_ObjectNameGet(0xFFFFFFF0u, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(gl_ObjectCheck(chart, TV_OWN_TRANSACTION)).id, 0u);
  std::uint64_t r = gld_ObjectCheck(0xFFFFFFF0u, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_FOUND);
}

}  // namespace
}  // namespace naming_versions_test
