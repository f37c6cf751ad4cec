// Display texts: the texts of an object in the languages of its host object.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/client/texts.h>
#include <records/block_type.h>
#include <talvex/gl_texts.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"
#include "support/sfc.h"

namespace display_texts_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
constexpr std::int32_t kTitle = 7;

class DisplayTexts : public tvtest::ParaChart {
 protected:
  // Links an object to a host object of the given id and gives the host object
  // texts of kind kTitle (and one of another kind) in languages, in that order.
  tagTOD host(std::uint64_t object, std::int32_t hostId, const std::vector<std::pair<std::int32_t, std::string>>& texts) {
    tagTOD d{0x1200001, hostId, 0, 0, 0x1100001, 1, 0};
    tvtest::Tx tx;
    OD od;
    std::memcpy(&od, &d, sizeof od);
    EXPECT_EQ(read(srv_LinkAdd(tx.h(), object, 0, SRV_HOST_LINK_DISPLAY_TEXTS, &od, nullptr, 0)).id, 0u);
    for (const auto& [language, text] : texts) {
      EXPECT_EQ(read(srv_TextSet(tx.h(), kTitle, d, language, text.c_str())).id, 0u);
      EXPECT_EQ(read(srv_TextSet(tx.h(), kTitle + 1, d, language, "other kind")).id, 0u);
    }
    tx.commit();
    return d;
  }
  void setTypeClass(std::uint64_t type, std::uint8_t value) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
    talvex::rec::block_type::typeClass.set(r, value);
    tx.commit();
  }
  struct Seen {
    std::uint32_t id;
    std::uint16_t count;
    std::vector<std::pair<std::int32_t, std::string>> texts;
  };
  Seen texts(std::uint64_t object) {
    GlDisplayTextVector v;
    Seen s{0, 0xFFFF, {}};
    s.id = read(gl_DisplayTextsGet(object, kTitle, &s.count, &v, kOwn)).id;
    for (std::int32_t i = 0; i < v.Size(); ++i) s.texts.emplace_back(v.At(i).language, v.At(i).text);
    return s;
  }
};

using Texts = std::vector<std::pair<std::int32_t, std::string>>;

TEST_F(DisplayTexts, EveryLanguageInTheServersOrder) {
  host(chart, 41, {{9, "Kessel"}, {3, "Boiler"}, {12, "Chaudiere"}});
  Seen s = texts(chart);
  EXPECT_EQ(s.id, 0u);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.texts, (Texts{{9, "Kessel"}, {3, "Boiler"}, {12, "Chaudiere"}}));

  // Appended behind what the caller holds; a text longer than the element is cut.
  std::string longText(250, 'x');
  host(pid, 42, {{3, longText}});
  GlDisplayTextVector v;
  v.Add(OutDisplayText{77, "kept"});
  std::uint16_t count = 0;
  ASSERT_EQ(read(gl_DisplayTextsGet(pid, kTitle, &count, &v, kOwn)).id, 0u);
  ASSERT_EQ(v.Size(), 2);
  EXPECT_STREQ(v.At(0).text, "kept");
  EXPECT_EQ(v.At(1).language, 3);
  EXPECT_EQ(std::string(v.At(1).text), std::string(203, 'x'));
}

TEST_F(DisplayTexts, ObjectsStandingForOthers) {
  host(pid, 43, {{1, "Regler"}});
  // A block shows its type's texts only when the type is an SFC type.
  Seen refused = texts(b1);
  EXPECT_EQ(refused.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(refused.count, 0);
  EXPECT_TRUE(refused.texts.empty());
  setTypeClass(pid, 1);
  EXPECT_EQ(texts(b1).texts, (Texts{{1, "Regler"}}));

  // An SFC chart body shows its chart's texts.
  tvtest::SfcChart sfc = tvtest::makeSfcChart(plant.cpu, "S1");
  host(sfc.chart, 44, {{2, "Ablauf"}});
  EXPECT_EQ(texts(sfc.body).texts, (Texts{{2, "Ablauf"}}));

  // Kinds without texts.
  for (std::uint64_t other : {b1In1, body, plant.cpu, std::uint64_t{0}}) EXPECT_EQ(texts(other).id, RES_NOT_SUPPORTED);
}

TEST_F(DisplayTexts, HostObjectsNoneOrSeveral) {
  // No host object: nothing, and success.
  Seen none = texts(chart);
  EXPECT_EQ(none.id, 0u);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(none.texts.empty());
  // A host object that holds no texts: no languages.
  host(chart, 45, {});
  EXPECT_EQ(texts(chart).count, 0);
  // Two host objects: the texts are not the object's alone.
  host(chart, 46, {{1, "A"}});
  EXPECT_EQ(texts(chart).id, RES_INVALID_VALUE);
}

TEST_F(DisplayTexts, FailuresAndNullArguments) {
  host(chart, 47, {{1, "A"}, {2, "B"}});
  GlDisplayTextVector v;
  std::uint16_t count = 0;
  EXPECT_EQ(read(gl_DisplayTextsGet(chart, kTitle, nullptr, &v, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_DisplayTextsGet(chart, kTitle, &count, nullptr, kOwn)).id, RES_INVALID_VALUE);
  struct Case {
    const char* fn;
    int nth;
    std::uint16_t location;
    std::int32_t appended;
  } cases[] = {{"srv_LinksGet", 1, 8, 0}, {"srv_TextLanguagesGet", 1, 9, 0}, {"srv_TextGet", 2, 11, 1}};
  for (const Case& c : cases) {
    GlDisplayTextVector out;
    morrin_ctl_FailCall(c.fn, c.nth, RES_NO_MEMORY);
    auto w = read(gl_DisplayTextsGet(chart, kTitle, &count, &out, kOwn));
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY) << c.fn;
    EXPECT_EQ(w.location, c.location) << c.fn;
    EXPECT_EQ(out.Size(), c.appended) << c.fn;
  }
}

TEST_F(DisplayTexts, ServerKeepsTenLanguagesAndTakesAbortsBack) {
  tagTOD d = host(chart, 48, {});
  {
    tvtest::Tx tx;
    for (std::int32_t language = 1; language <= SRV_TEXT_LANGUAGES_MAX; ++language)
      ASSERT_EQ(read(srv_TextSet(tx.h(), kTitle, d, language, "t")).id, 0u);
    EXPECT_EQ(read(srv_TextSet(tx.h(), kTitle, d, 11, "t")).id, RES_INVALID_VALUE);
    EXPECT_EQ(read(srv_TextSet(tx.h(), kTitle, d, 1, std::string(SRV_TEXT_SIZE, 'y').c_str())).id, RES_INVALID_VALUE);
    tx.abort();
  }
  EXPECT_EQ(texts(chart).count, 0);
}

}  // namespace
}  // namespace display_texts_test
