// Several attributes of an object read in one server call: the same texts as
// one call per name, absent ones empty, and every failure passed on.
#include <cstring>
#include <string>

#include <morrin/params/attr_texts.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace attr_texts_test {
namespace {

using tvtest::idOf;

// Checks the batch read srv_AttrTextsGet against the single read srv_AttrTextGet, on a block
// without planted attributes and on one whose B and D are set. The fixture commits these blocks
// before a test opens its own read transaction. The read helper turns an answer into an id, a
// presence mask and four strings, so the tests compare plain values. Failures are planted by
// function name and call number through the control functions, which are reset afterwards so that
// later calls run normally.
constexpr std::uint32_t kPlanted = 0x60734;

class AttrTexts : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ATT").c_str(), {{"IN", SRV_DT_INT}}, {});
    chart = tvtest::makeChart(plant.cpu, "Attrs");
    bare = tvtest::makeBlock(chart, type, "BARE");
    marked = tvtest::makeBlock(chart, type, "MARKED");
    tvtest::Tx tx;
    // B and D are at indices 1 and 3 of the names the helper asks for, so found and absent names
    // alternate in one call.
    ASSERT_EQ(idOf(srv_AttrSet(tx.h(), marked, "B", "12")), 0u);
    ASSERT_EQ(idOf(srv_AttrSet(tx.h(), marked, "D", std::string(256, 'x').c_str())), 0u);
    tx.commit();
  }

  struct Read {
    std::uint32_t id = 0;
    std::uint32_t present = 0;
    std::string texts[4];
  };
  // Reads A, B, C and D of an object, the texts prefilled with garbage.
  Read read(std::uint64_t object, std::uint16_t t) {
    static const char* const names[] = {"A", "B", "C", "D"};
    char texts[4][SRV_ATTR_TEXT_SIZE];
    std::memset(texts, '#', sizeof texts);
    Read r;
    // All bits start set, so an expected mask of 0 or 0b1010 shows that the call wrote it.
    r.present = 0xFFFF;
    r.id = idOf(srv_AttrTextsGet(t, object, names, 4, texts, &r.present));
    // strnlen keeps the scan inside one slot: a slot left with its filling has no terminator and
    // would run on into the next.
    for (int i = 0; i < 4; ++i) r.texts[i] = std::string(texts[i], strnlen(texts[i], SRV_ATTR_TEXT_SIZE));
    return r;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, bare = 0, marked = 0;
};

TEST_F(AttrTexts, GivesWhatOneCallPerNameGives) {
  tvtest::Tx tx(TM_READ);
  for (std::uint64_t object : {bare, marked}) {
    SCOPED_TRACE(object);
    Read r = read(object, tx.h());
    ASSERT_EQ(r.id, 0u);
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
      char one[SRV_ATTR_TEXT_SIZE];
      std::uint32_t e = idOf(srv_AttrTextGet(tx.h(), object, names[i], one, sizeof one));
      ASSERT_TRUE(e == 0 || e == SRV_ATTR_ABSENT) << names[i];
      EXPECT_EQ((r.present >> i) & 1, e == 0 ? 1u : 0u) << names[i];
      // Compared for absent names too, so the single call has to put an empty text into the
      // uninitialised buffer.
      EXPECT_EQ(r.texts[i], std::string(one)) << names[i];
    }
  }
  Read r = read(marked, tx.h());
  // Bits 1 and 3 stand for B and D: 2 + 8 = 10.
  EXPECT_EQ(r.present, 0b1010u);
  EXPECT_EQ(r.texts[1], "12");
  EXPECT_EQ(r.texts[3].size(), 256u);
  EXPECT_EQ(read(bare, tx.h()).present, 0u);
}

TEST_F(AttrTexts, RefusesWhatItCannotRead) {
  tvtest::Tx tx(TM_READ);
  Read gone = read(0x7FFFFFF0u, tx.h());
  EXPECT_EQ(gone.id, RES_NOT_FOUND);
  EXPECT_EQ(gone.present, 0u);
  EXPECT_EQ(gone.texts[0], "");

  const char* names[] = {"A", nullptr};
  char texts[2][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  // The count of 2 takes in the null name; the next three calls ask for one name, so that their
  // null pointer is the only bad argument.
  EXPECT_EQ(idOf(srv_AttrTextsGet(tx.h(), marked, names, 2, texts, &present)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(idOf(srv_AttrTextsGet(tx.h(), marked, names, 1, nullptr, &present)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(idOf(srv_AttrTextsGet(tx.h(), marked, names, 1, texts, nullptr)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(idOf(srv_AttrTextsGet(tx.h(), marked, nullptr, 1, texts, &present)), TMS_BAD_ARGUMENT);
  // names has two entries, so the count must be refused before the names are read.
  EXPECT_EQ(idOf(srv_AttrTextsGet(tx.h(), marked, names, SRV_ATTR_TEXTS_MAX + 1, texts, &present)),
            TMS_BAD_ARGUMENT);
}

TEST_F(AttrTexts, AFailedStoreCallIsAFailureWithNothingFound) {
  // The probe of the key list, each look-up by name (B is the second) and the
  // read of an attribute's record: each failure is answered, never "absent".
  struct Case {
    const char* function;
    int nth;
  } cases[] = {{"tms_KeyNext", 1}, {"tms_KeyFind", 1}, {"tms_KeyFind", 2}, {"tms_KeyFind", 4}, {"tms_ObjectRead", 2}};
  // With one look-up per name, the fourth tms_KeyFind is D's. B has been found by then, and its
  // text and bit must still come back empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    tvtest::Tx tx(TM_READ);
    quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    Read r = read(marked, tx.h());
    quassel_ctl_Reset();
    EXPECT_EQ(r.id, kPlanted);
    EXPECT_EQ(r.present, 0u);
    for (const std::string& text : r.texts) EXPECT_EQ(text, "");
  }
  // An object without attributes fails at its probe too.
  tvtest::Tx tx(TM_READ);
  // This object's mask is 0 even when all goes well, so only the id tells the failure from "no
  // attributes".
  quassel_ctl_FailCall("tms_KeyNext", 1, kPlanted);
  EXPECT_EQ(read(bare, tx.h()).id, kPlanted);
  quassel_ctl_Reset();
  // Here the server call itself is made to fail, not a store call beneath it.
  morrin_ctl_FailCall("srv_AttrTextsGet", 1, kPlanted);
  EXPECT_EQ(read(marked, tx.h()).id, kPlanted);
  morrin_ctl_Reset();
}

}  // namespace
}  // namespace attr_texts_test
