// The store's look-up of children by a text field of their record: what it
// finds follows record writes, links, deletions and aborts, lists the ids of
// one text in id order, and stays right past many entries.
#include "support/fixture.h"

#include <quassel/index.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace field_index_test {
namespace {

using tvtest::Fixture;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// Paras under a parent over the content link, keyed by 8 bytes at offset 16.
constexpr std::uint16_t kKind = OK_PARA;
constexpr std::uint32_t kOffset = 16, kWidth = 8, kSize = 32;

class FieldIndex : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    named = quassel_idx_FieldIndex(kKind, LK_CONTENT, kOffset, kWidth, kSize, false);
    all = quassel_idx_FieldIndex(kKind, LK_CONTENT, kOffset, kWidth, kSize, true);
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CHART, 64, 0, &p)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CHART, 64, 0, &q)), 0u);
    tx.commit();
  }
  // A child of parent with text (written before it is linked).
  std::uint64_t child(std::uint16_t t, std::uint64_t parent, const char* text) {
    std::uint64_t c = 0;
    EXPECT_EQ(id(tms_ObjectCreate(t, kKind, kSize, parent, &c)), 0u);
    name(t, c, text);
    EXPECT_EQ(id(tms_PcLinkInsert(t, LK_CONTENT, c, 0, parent, 0)), 0u);
    return c;
  }
  static void name(std::uint16_t t, std::uint64_t c, const char* text) {
    void* r = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, c, &r)), 0u);
    std::memset(static_cast<char*>(r) + kOffset, 0, kWidth);
    std::memcpy(static_cast<char*>(r) + kOffset, text, std::min<std::size_t>(std::strlen(text), kWidth));
  }
  std::vector<std::uint64_t> list(std::uint16_t t, std::uint64_t parent, const std::string& text, int index = -1) {
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_FieldList(t, index < 0 ? named : index, parent, text.data(), text.size(), &ids), 0u);
    return ids;
  }
  // The count and first id of a find, checked against the list.
  std::size_t count(std::uint16_t t, std::uint64_t parent, const std::string& text, int index = -1) {
    std::uint64_t first = 0;
    std::size_t n = 0;
    EXPECT_EQ(quassel_idx_FieldFind(t, index < 0 ? named : index, parent, text.data(), text.size(), &first, &n), 0u);
    std::vector<std::uint64_t> ids = list(t, parent, text, index);
    EXPECT_EQ(n, ids.size());
    EXPECT_EQ(first, ids.empty() ? 0 : *std::min_element(ids.begin(), ids.end()));
    return n;
  }
  std::size_t filled(std::uint16_t t, std::uint64_t parent) {
    std::size_t n = 0;
    EXPECT_EQ(quassel_idx_FieldFilled(t, named, parent, &n), 0u);
    return n;
  }
  int named = -1, all = -1;
  std::uint64_t p = 0, q = 0;
};

TEST_F(FieldIndex, FollowsWritesLinksAndDeletionsInIdOrder) {
  Tx tx;
  std::uint64_t a = child(tx.h(), p, "x"), b = child(tx.h(), p, "y"), c = child(tx.h(), p, "x"),
                d = child(tx.h(), p, "");
  EXPECT_EQ(list(tx.h(), p, "x"), (std::vector<std::uint64_t>{a, c}));
  EXPECT_EQ(count(tx.h(), p, "y"), 1u);
  EXPECT_EQ(count(tx.h(), p, ""), 0u);  // an empty text is filed only where the index asks for it
  EXPECT_EQ(list(tx.h(), p, "", all), std::vector<std::uint64_t>{d});
  EXPECT_EQ(filled(tx.h(), p), 3u);
  EXPECT_EQ(count(tx.h(), q, "x"), 0u);  // another parent
  EXPECT_EQ(count(tx.h(), p, std::string("x\0", 2)), 0u);  // a text no record field holds

  name(tx.h(), a, "y");  // refiled under its new text, listed by id
  EXPECT_EQ(list(tx.h(), p, "y"), (std::vector<std::uint64_t>{a, b}));
  EXPECT_EQ(list(tx.h(), p, "x"), std::vector<std::uint64_t>{c});
  name(tx.h(), b, "y");  // the same text again
  EXPECT_EQ(list(tx.h(), p, "y"), (std::vector<std::uint64_t>{a, b}));

  std::uint64_t old = 0;
  ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_CONTENT, c, &old)), 0u);  // no parent: in no list
  EXPECT_EQ(count(tx.h(), p, "x"), 0u);
  EXPECT_EQ(filled(tx.h(), p), 2u);
  ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, c, 0, q, 0)), 0u);
  EXPECT_EQ(list(tx.h(), q, "x"), std::vector<std::uint64_t>{c});
  EXPECT_EQ(filled(tx.h(), q), 1u);

  ASSERT_EQ(id(tms_ObjectDelete(tx.h(), b)), 0u);
  EXPECT_EQ(list(tx.h(), p, "y"), std::vector<std::uint64_t>{a});
  name(tx.h(), a, "");
  EXPECT_EQ(count(tx.h(), p, "y"), 0u);
  EXPECT_EQ(filled(tx.h(), p), 0u);
  EXPECT_EQ(list(tx.h(), p, "", all), (std::vector<std::uint64_t>{a, d}));
}

TEST_F(FieldIndex, AnAbortBringsBackWhatWasFiled) {
  std::uint64_t a = 0, b = 0;
  {
    Tx tx;
    a = child(tx.h(), p, "x");
    b = child(tx.h(), p, "y");
    tx.commit();
  }
  {
    Tx tx;
    EXPECT_EQ(count(tx.h(), p, "x"), 1u);  // built before the changes below
    name(tx.h(), a, "z");
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), b)), 0u);
    std::uint64_t c = child(tx.h(), p, "x");
    EXPECT_EQ(list(tx.h(), p, "x"), std::vector<std::uint64_t>{c});
    EXPECT_EQ(count(tx.h(), p, "z"), 1u);
    tx.abort();
  }
  Tx tx(TM_READ);
  EXPECT_EQ(list(tx.h(), p, "x"), std::vector<std::uint64_t>{a});
  EXPECT_EQ(list(tx.h(), p, "y"), std::vector<std::uint64_t>{b});
  EXPECT_EQ(count(tx.h(), p, "z"), 0u);
  EXPECT_EQ(filled(tx.h(), p), 2u);
  tx.commit();
}

TEST_F(FieldIndex, ManyEntriesUnderTwoParents) {
  // Enough entries for the index to grow several times, with texts shared by
  // many of them, some deleted and some moved to the other parent.
  Tx tx;
  const char* texts[] = {"a", "bb", "ccc", "dddd", "eeeeeeee"};
  std::vector<std::uint64_t> want[2][5];
  for (int i = 0; i < 600; ++i) {
    std::uint64_t c = child(tx.h(), p, texts[i % 5]);
    if (i % 3 == 0) {
      ASSERT_EQ(id(tms_ObjectDelete(tx.h(), c)), 0u);
    } else if (i % 3 == 1 && i % 2 == 0) {
      std::uint64_t old = 0;
      ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_CONTENT, c, &old)), 0u);
      ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_CONTENT, c, 0, q, 0)), 0u);
      want[1][i % 5].push_back(c);
    } else {
      want[0][i % 5].push_back(c);
    }
    if (i % 97 == 0) count(tx.h(), p, "a");  // look-ups between the changes
  }
  std::size_t filledP = 0, filledQ = 0;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(list(tx.h(), p, texts[k]), want[0][k]) << texts[k];
    EXPECT_EQ(list(tx.h(), q, texts[k]), want[1][k]) << texts[k];
    EXPECT_EQ(count(tx.h(), p, texts[k]), want[0][k].size());
    filledP += want[0][k].size();
    filledQ += want[1][k].size();
  }
  EXPECT_EQ(filled(tx.h(), p), filledP);
  EXPECT_EQ(filled(tx.h(), q), filledQ);
}

// Texts about as long as the first bytes the index keeps beside each id
// (12): those that fit are told apart by the index alone, longer ones that
// share their first 12 bytes by the record, and a renamed text is found by
// its new text only.
TEST_F(FieldIndex, TextsLongerThanTheKeptHeadAreToldApart) {
  constexpr std::uint32_t kWideOffset = 24, kWideWidth = 24, kWideSize = 64;
  const int wide = quassel_idx_FieldIndex(kKind, LK_CONTENT, kWideOffset, kWideWidth, kWideSize, false);
  auto write = [&](std::uint16_t t, std::uint64_t c, const std::string& text) {
    void* r = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, c, &r)), 0u);
    std::memset(static_cast<char*>(r) + kWideOffset, 0, kWideWidth);
    std::memcpy(static_cast<char*>(r) + kWideOffset, text.data(), std::min<std::size_t>(text.size(), kWideWidth));
  };
  auto make = [&](std::uint16_t t, const std::string& text) {
    std::uint64_t c = 0;
    EXPECT_EQ(id(tms_ObjectCreate(t, kKind, kWideSize, p, &c)), 0u);
    write(t, c, text);
    EXPECT_EQ(id(tms_PcLinkInsert(t, LK_CONTENT, c, 0, p, 0)), 0u);
    return c;
  };
  const std::string head12 = "ABCDEFGHIJKL";
  Tx tx;
  const std::uint64_t fits = make(tx.h(), head12), longer = make(tx.h(), head12 + "Q"),
                      other = make(tx.h(), head12 + "RS"), short11 = make(tx.h(), head12.substr(0, 11)),
                      full = make(tx.h(), head12 + "01234567");
  struct Case {
    std::string text;
    std::vector<std::uint64_t> want;
  };
  const Case cases[] = {
      {head12, {fits}},
      {head12 + "Q", {longer}},
      {head12 + "RS", {other}},
      {head12 + "R", {}},
      {head12.substr(0, 11), {short11}},
      {head12.substr(0, 10), {}},
      {head12 + "01234567", {full}},
      {head12 + "0123456", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(list(tx.h(), p, c.text, wide), c.want) << c.text;

  write(tx.h(), longer, head12 + "T");  // the same first 12 bytes, another text
  write(tx.h(), fits, "ABC");           // a short text for a 12-byte one
  EXPECT_EQ(list(tx.h(), p, head12 + "Q", wide), std::vector<std::uint64_t>{});
  EXPECT_EQ(list(tx.h(), p, head12 + "T", wide), std::vector<std::uint64_t>{longer});
  EXPECT_EQ(list(tx.h(), p, head12, wide), std::vector<std::uint64_t>{});
  EXPECT_EQ(list(tx.h(), p, "ABC", wide), std::vector<std::uint64_t>{fits});
  EXPECT_EQ(list(tx.h(), q, "ABC", wide), std::vector<std::uint64_t>{});  // another parent
}

}  // namespace
}  // namespace field_index_test
