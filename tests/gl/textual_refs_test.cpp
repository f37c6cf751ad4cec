// Textual references: the text that feeds a sink, and deleting a caller's
// list of references all or nothing, freeing the list on every way out.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/connections.h>
#include <talvex/gl.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace {

using tvtest::read;

class TextualRefs : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("AND").c_str(), {{"IN"}, {"IN2"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "Refs");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 10);
    b2 = tvtest::makeBlock(chart, type, "B2", 1, 40, 10);
  }

  std::uint64_t reference(std::uint64_t sink, const char* text) {
    tvtest::Tx tx;
    std::uint64_t ref = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_TextualRefCreate(tx.h(), sink, text, &ref)), 0u);
    tx.commit();
    return ref;
  }

  // A list built as a caller builds it, with the library's allocator.
  static TextualRefNode* listOf(const std::vector<std::uint64_t>& ids) {
    TextualRefNode* head = nullptr;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      auto* n = static_cast<TextualRefNode*>(_gl_MemoryAllocate(sizeof(TextualRefNode)));
      n->object = *it;
      n->next = head;
      head = n;
    }
    return head;
  }

  static std::string textOf(std::uint64_t sink) {
    char text[513];
    std::memset(text, 0x5A, sizeof text);
    TvResult r = gl_TextualReferenceGet(sink, text, TV_OWN_TRANSACTION);
    EXPECT_EQ(text[512], '\0');
    return read(r).id == RES_OK ? std::string(text) : "<" + std::to_string(read(r).id) + ">" + text;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0;
};

TEST_F(TextualRefs, TextOfTheReferenceFeedingASink) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  reference(in, "GV_X");
  EXPECT_EQ(textOf(in), "GV_X");
  std::string longest(512, 'r');
  std::uint64_t in1 = tvtest::paraOf(b1, "IN");
  reference(in1, longest.c_str());
  EXPECT_EQ(textOf(in1).size(), 511u);  // the server keeps 511 of 512 characters
}

TEST_F(TextualRefs, SinksWithoutReferenceOrOfAnotherKind) {
  std::uint64_t out1 = tvtest::paraOf(b1, "OUT");
  std::uint64_t in = tvtest::paraOf(b2, "IN");
  tvtest::connect(out1, in);
  struct Case {
    const char* what;
    std::uint64_t sink;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"nothing feeds it", tvtest::paraOf(b2, "IN2"), RES_NO_ITEM, 4},
      {"a plain connection feeds it", in, RES_NO_ITEM, 7},
      {"a block", b1, RES_WRONG_KIND, 3},
      {"no object", 0, RES_WRONG_KIND, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    char text[513];
    std::memset(text, 0x5A, sizeof text);
    TvResult r = gl_TextualReferenceGet(k.sink, text, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.id);
    EXPECT_EQ(read(r).location, k.location);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[512], '\0');
  }
}

TEST_F(TextualRefs, ServerFailureWhileReadingTheText) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  reference(in, "GV_X");
  morrin_ctl_FailCall("srv_TextualRefGet", 1, RES_NO_MEMORY);
  char text[513];
  TvResult r = gl_TextualReferenceGet(in, text, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(gl_ErrorIdGet(r), static_cast<int>(RES_NO_MEMORY));
  EXPECT_EQ(read(r).location, 8);
  EXPECT_EQ(text[0], '\0');
}

TEST_F(TextualRefs, DeleteManyDeletesOnlyTheReferences) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  std::uint64_t ref = reference(in, "GV_X");
  std::uint64_t live = morrin_ctl_LiveBlocks();
  TvResult r = gl_TextualReferencesDeleteMany(0, listOf({ref, b1, tvtest::paraOf(b1, "IN")}), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);  // the list is freed
  EXPECT_EQ(read(gl_TextualReferenceGet(in, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(tvtest::paraOf(b1, "IN") != 0, true);
  EXPECT_EQ(tvtest::paraOf(b1, "OUT") != 0, true);

  // Nothing in the list is a reference: nothing changes, RES_OK, list freed.
  std::string before = quassel_ctl_Dump();
  r = gl_TextualReferencesDeleteMany(0, listOf({0, b1, b2}), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
}

TEST_F(TextualRefs, DeleteManyIsAllOrNothing) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN"), in2 = tvtest::paraOf(b2, "IN2");
  struct Case {
    const char* what;
    std::uint32_t injected;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"the server finds no connection", 33, 33, 31},
      {"the server refuses", 0x10052, 0x10052, 31},
      {"any other failure", RES_NO_MEMORY, RES_NO_MEMORY, 33},
  };
  std::uint64_t live = morrin_ctl_LiveBlocks();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::uint64_t r1 = reference(in1, "GV_A");
    std::uint64_t r2 = reference(in2, "GV_B");
    std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall("srv_ConnectDelete", 2, k.injected);
    TvResult r = gl_TextualReferencesDeleteMany(0, listOf({r1, r2}), TV_OWN_TRANSACTION);
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, k.id);
    EXPECT_EQ(read(r).location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);  // the first deletion is taken back
    EXPECT_EQ(textOf(in1), "GV_A");
    EXPECT_EQ(textOf(in2), "GV_B");
    EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
    ASSERT_EQ(read(gl_TextualReferencesDeleteMany(0, listOf({r1, r2}), TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(read(gl_TextualReferenceGet(in1, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
    EXPECT_EQ(read(gl_TextualReferenceGet(in2, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  }
}

TEST_F(TextualRefs, DeleteManyNullAndCyclicLists) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  std::uint64_t ref = reference(in, "GV_X");
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_TextualReferencesDeleteMany(0, nullptr, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A list that runs back into itself: refused before any change, each node freed once.
  std::uint64_t live = morrin_ctl_LiveBlocks();
  TextualRefNode* list = listOf({ref, b1, ref});
  list->next->next->next = list->next;
  TvResult r = gl_TextualReferencesDeleteMany(0, list, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
  EXPECT_EQ(textOf(in), "GV_X");
}

TEST_F(TextualRefs, DeleteManyStampsTheFirstObject) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  std::uint64_t ref = reference(in, "GV_X");
  // A failed time-stamp update ends the call before any deletion.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_NO_MEMORY);
  TvResult r = gl_TextualReferencesDeleteMany(0, listOf({ref}), TV_OWN_TRANSACTION);
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 30);
  EXPECT_EQ(textOf(in), "GV_X");
  // A first node with id 0 skips the update.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_NO_MEMORY);
  r = gl_TextualReferencesDeleteMany(0, listOf({0, ref}), TV_OWN_TRANSACTION);
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(read(gl_TextualReferenceGet(in, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
}

TEST_F(TextualRefs, DeleteAllOfAProgramOrOfOneObject) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN"), in2 = tvtest::paraOf(b2, "IN2");
  std::uint64_t out1 = tvtest::paraOf(b1, "OUT"), plainIn = tvtest::paraOf(b2, "IN");
  tvtest::connect(out1, plainIn);
  reference(in1, "GV_A");
  reference(in2, "GV_B");

  // Wrong first ids and a failing server change nothing.
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_TextualReferencesDeleteAll(chart, 0, TV_OWN_TRANSACTION)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gl_TextualReferencesDeleteAll(0, 0, TV_OWN_TRANSACTION)).id, RES_NOT_CPU);
  morrin_ctl_FailCall("srv_TextualReferencesDeleteAll", 1, RES_NO_MEMORY);
  TvResult r = gl_TextualReferencesDeleteAll(plant.cpu, 0, TV_OWN_TRANSACTION);
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 3);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // Restricted to B2: B1's reference stays.
  ASSERT_EQ(read(gl_TextualReferencesDeleteAll(plant.cpu, b2, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(textOf(in1), "GV_A");
  EXPECT_EQ(read(gl_TextualReferenceGet(in2, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);

  // The whole program: the reference goes, the plain connection stays.
  ASSERT_EQ(read(gl_TextualReferencesDeleteAll(plant.cpu, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(read(gl_TextualReferenceGet(in1, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_TextualReferenceGet(plainIn, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  std::uint64_t feeding = 0;
  {
    tvtest::Tx tx;
    EXPECT_EQ(rms_ErrorIdGet(tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, plainIn, &feeding)), 0u);
  }
  EXPECT_NE(feeding, 0u);
}

}  // namespace
