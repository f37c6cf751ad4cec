// Textual references: listing those of a program, the text that feeds a sink,
// connecting them once what they name exists, and deleting a caller's list of
// references all or nothing, freeing the list on every way out.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <morrin/params/connections.h>
#include <morrin/sfc/sfc_logic.h>
#include <talvex/gl.h>
#include <talvex/platform/server.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/projects.h"

namespace textual_refs_test {
namespace {

using tvtest::read;

// Each test starts from a plant with one chart, "Refs", holding two blocks of the same type: B1
// and B2, with inputs IN and IN2 and output OUT. The tests rebuild nothing of this and look
// parameters up by block and name.
class TextualRefs : public tvtest::Fixture {
 protected:
  // The order matters: the base fixture comes first, the type and the chart are made in the CPU,
  // and the blocks need both of their ids.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    // The type's name is made unique, so later checks may rely only on its beginning: the listing
    // test looks for "AND" at position 0, not for the whole name.
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("AND").c_str(), {{"IN"}, {"IN2"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "Refs");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 10);
    b2 = tvtest::makeBlock(chart, type, "B2", 1, 40, 10);
  }

  // Creates one reference in a transaction of its own and commits it before returning, so the
  // calls under test, which run with TV_OWN_TRANSACTION, find it. It returns a value, so it can
  // use EXPECT but not ASSERT; after a failed creation the test goes on with whatever id is in
  // ref, which starts at 0.
  std::uint64_t reference(std::uint64_t sink, const char* text) {
    tvtest::Tx tx;
    std::uint64_t ref = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_TextualRefCreate(tx.h(), sink, text, &ref)), 0u);
    tx.commit();
    return ref;
  }

  // A list built as a caller builds it, with the library's allocator.
  static TextualRefNode* listOf(const std::vector<std::uint64_t>& ids) {
    // Nodes are put in front of the head while the ids are walked backwards, so the list keeps the
    // order of the vector: {a, b} makes b first, then a pointing to b. An empty vector gives a
    // null list. The call that receives the list frees it, so every call needs a list of its own.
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
    // Room for 512 characters and the terminator. The 0x5A fill makes sure that a zero found in
    // the last byte was written by the call and was not there by chance.
    char text[513];
    std::memset(text, 0x5A, sizeof text);
    TvResult r = gl_TextualReferenceGet(sink, text, TV_OWN_TRANSACTION);
    EXPECT_EQ(text[512], '\0');
    // A failure comes back as "<id>" followed by the text, so it can't pass for an expected text
    // such as "GV_X", and the test's message shows the result code.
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
  // The plain connection is needed for the second case below: something does feed the sink, but it
  // isn't a reference.
  tvtest::connect(out1, in);
  struct Case {
    const char* what;
    std::uint64_t sink;
    std::uint32_t id;
    std::uint16_t location;
  };
  // The location tells apart cases that share an id: both RES_NO_ITEM cases look alike to a
  // caller, but 4 means that nothing feeds the sink and 7 that a plain connection does. A block
  // and id 0 are refused alike, at 3.
  const Case cases[] = {
      {"nothing feeds it", tvtest::paraOf(b2, "IN2"), RES_NO_ITEM, 4},
      {"a plain connection feeds it", in, RES_NO_ITEM, 7},
      {"a block", b1, RES_WRONG_KIND, 3},
      {"no object", 0, RES_WRONG_KIND, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    char text[513];
    // Refilled for each case, so the zeros checked at both ends must come from this call, also
    // when it refuses the sink.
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
  // The second argument says which call of the named server function fails, here the first. The
  // injected code must reach the caller unchanged, and the text must be empty.
  morrin_ctl_FailCall("srv_TextualRefGet", 1, RES_NO_MEMORY);
  char text[513];
  TvResult r = gl_TextualReferenceGet(in, text, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  // gl_ErrorIdGet gives the id as a signed int, hence the cast; it must agree with what read()
  // takes from the same result.
  EXPECT_EQ(gl_ErrorIdGet(r), static_cast<int>(RES_NO_MEMORY));
  EXPECT_EQ(read(r).location, 8);
  EXPECT_EQ(text[0], '\0');
}

TEST_F(TextualRefs, DeleteManyDeletesOnlyTheReferences) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  std::uint64_t ref = reference(in, "GV_X");
  // Counted before the list is built, so an equal count after the call means that the nodes
  // allocated in between are gone.
  std::uint64_t live = morrin_ctl_LiveBlocks();
  // The block and its parameter stand behind the reference in the list. They must be passed over
  // without an error and without being deleted, which the lookups of B1's parameters below
  // confirm.
  TvResult r = gl_TextualReferencesDeleteMany(0, listOf({ref, b1, tvtest::paraOf(b1, "IN")}), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);  // the list is freed
  // The temporary vector lives until the end of the full expression, so its buffer outlasts the
  // call; only the result id is of interest here.
  EXPECT_EQ(read(gl_TextualReferenceGet(in, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(tvtest::paraOf(b1, "IN") != 0, true);
  EXPECT_EQ(tvtest::paraOf(b1, "OUT") != 0, true);

  // Nothing in the list is a reference: nothing changes, RES_OK, list freed.
  std::string before = quassel_ctl_Dump();
  // Covers both kinds of entry to be skipped: id 0 and ids of existing objects that are no
  // references. The dumps before and after must match exactly.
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
  // The first two codes are reported at 31 and the remaining failure at 33. In the first row, 33
  // is a result id and has nothing to do with the location 33 in the last row.
  const Case cases[] = {
      {"the server finds no connection", 33, 33, 31},
      {"the server refuses", 0x10052, 0x10052, 31},
      {"any other failure", RES_NO_MEMORY, RES_NO_MEMORY, 33},
  };
  std::uint64_t live = morrin_ctl_LiveBlocks();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Made anew in each round, because the round ends by deleting both. The dump is taken after
    // this, so it contains the two references.
    std::uint64_t r1 = reference(in1, "GV_A");
    std::uint64_t r2 = reference(in2, "GV_B");
    std::string before = quassel_ctl_Dump();
    // Failing the second deletion lets the first one succeed, so there is a change to undo. With a
    // failure at the first call, the test would pass even if nothing were rolled back.
    morrin_ctl_FailCall("srv_ConnectDelete", 2, k.injected);
    TvResult r = gl_TextualReferencesDeleteMany(0, listOf({r1, r2}), TV_OWN_TRANSACTION);
    // Clears the injection before the checks, so that the reads and the second deletion below run
    // undisturbed.
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, k.id);
    EXPECT_EQ(read(r).location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);  // the first deletion is taken back
    EXPECT_EQ(textOf(in1), "GV_A");
    EXPECT_EQ(textOf(in2), "GV_B");
    EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
    // The ids are still valid after the rollback, but the first list has been freed, so a new one
    // is built. ASSERT stops the test here, since references left over would disturb the next
    // round.
    ASSERT_EQ(read(gl_TextualReferencesDeleteMany(0, listOf({r1, r2}), TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(read(gl_TextualReferenceGet(in1, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
    EXPECT_EQ(read(gl_TextualReferenceGet(in2, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  }
}

TEST_F(TextualRefs, DeleteManyNullAndCyclicLists) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  std::uint64_t ref = reference(in, "GV_X");
  std::string before = quassel_ctl_Dump();
  // A null list is an empty one: RES_OK and no change.
  EXPECT_EQ(read(gl_TextualReferencesDeleteMany(0, nullptr, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A list that runs back into itself: refused before any change, each node freed once.
  std::uint64_t live = morrin_ctl_LiveBlocks();
  TextualRefNode* list = listOf({ref, b1, ref});
  // The third node now points back to the second, not to the head: 1, 2, 3, 2, 3 and so on. A
  // check that only watches for the head would never end. The first and third nodes also hold the
  // same id, yet are separate blocks to free.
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
  // The only node is a real reference, so its id is used for the time stamp and the injected
  // failure strikes before the deletion.
  TvResult r = gl_TextualReferencesDeleteMany(0, listOf({ref}), TV_OWN_TRANSACTION);
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 30);
  EXPECT_EQ(textOf(in), "GV_X");
  // A first node with id 0 skips the update.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_NO_MEMORY);
  // The armed failure would end this call too if the update ran. RES_OK therefore shows that it
  // was skipped, while the reference behind the 0 is still deleted.
  r = gl_TextualReferencesDeleteMany(0, listOf({0, ref}), TV_OWN_TRANSACTION);
  // The injected failure was not used up by the call, so it has to be cleared here or it would
  // stay armed.
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(read(gl_TextualReferenceGet(in, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
}

TEST_F(TextualRefs, DeleteAllOfAProgramOrOfOneObject) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN"), in2 = tvtest::paraOf(b2, "IN2");
  std::uint64_t out1 = tvtest::paraOf(b1, "OUT"), plainIn = tvtest::paraOf(b2, "IN");
  // A plain connection beside the two references, to show that deleting all references leaves
  // other connections alone.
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
  // RES_NO_ITEM fits a plain connection as well as no connection at all, so this line alone
  // doesn't prove that the connection survived; the inverse link read below does.
  EXPECT_EQ(read(gl_TextualReferenceGet(plainIn, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  std::uint64_t feeding = 0;
  {
    // Only reads, so nothing is committed.
    tvtest::Tx tx;
    EXPECT_EQ(rms_ErrorIdGet(tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, plainIn, &feeding)), 0u);
  }
  EXPECT_NE(feeding, 0u);
}

// What one listing call delivered.
struct Delivery {
  // An id of 0 means that there is none: an SFC operand has no owner, and an interface item's
  // owner is a chart that lies in no chart itself.
  std::uint64_t sink, owner, chart;
  OutTextualRef rec;
};

// Runs one whole listing: MODE_FIRST starts it and MODE_NEXT continues until a result other than
// RES_OK. That last id goes to end, if given, so a caller can tell a normal finish (RES_NO_ITEM)
// from a failure.
std::vector<Delivery> listAll(std::uint64_t cpuOrProgram, std::int32_t filter, std::uint32_t* end = nullptr) {
  std::vector<Delivery> out;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Delivery d{};
    // Filled with 0x5A before each call, so that empty strings and zero bytes in the record are
    // known to be written by the listing.
    std::memset(&d.rec, 0x5A, sizeof d.rec);
    TvResult r = gl_TextualReferencesGetAll(mode, cpuOrProgram, filter, &d.rec, &d.sink, &d.owner, &d.chart,
                                            TV_OWN_TRANSACTION);
    if (read(r).id != RES_OK) {
      if (end) *end = read(r).id;
      // The ending call must also clear its outputs: three ids of 0 and an empty text.
      EXPECT_EQ(d.sink + d.owner + d.chart, 0u);
      EXPECT_EQ(d.rec.text[0], '\0');
      break;
    }
    out.push_back(d);
    // Stops a listing that never finishes, after 51 deliveries; end is then left as the caller set
    // it.
    if (out.size() > 50) break;
  }
  return out;
}

TEST_F(TextualRefs, ListingDeliversEachReferenceWithItsSinkOwnerAndChart) {
  std::uint32_t end = 0;
  EXPECT_TRUE(listAll(plant.cpu, 255, &end).empty());
  EXPECT_EQ(end, RES_NO_ITEM);

  // Three kinds of sink follow, each with its own text: a block input, an interface item of the
  // chart and an operand in an SFC step.
  const std::uint64_t in = tvtest::paraOf(b1, "IN");
  reference(in, "B2.OUT");
  const std::uint64_t item = tvtest::makeInterfaceItem(chart, "LEVEL", 1, SRV_DT_INT);
  reference(item, "GV_LEVEL");
  tvtest::SfcStep sfc = tvtest::makeSfcStep(plant.cpu, "Seq");
  const std::uint64_t operand = tvtest::makeOperand(sfc, 0, SRV_DT_INT);
  reference(operand, "GV_Y");

  std::vector<Delivery> all = listAll(plant.cpu, 255, &end);
  EXPECT_EQ(end, RES_NO_ITEM);
  ASSERT_EQ(all.size(), 3u);
  // No order of delivery is assumed; the text tells which reference a record belongs to.
  for (const Delivery& d : all) {
    SCOPED_TRACE(d.rec.text);
    const std::string text = d.rec.text;
    if (text == "B2.OUT") {
      EXPECT_EQ(d.sink, in);
      EXPECT_EQ(d.owner, b1);
      EXPECT_EQ(d.chart, chart);
      EXPECT_EQ(d.rec.first, 1);
      EXPECT_STREQ(d.rec.paraName, "IN");
      EXPECT_STREQ(d.rec.ownerName, "B1");
      EXPECT_STREQ(d.rec.chartName, "Refs");
      EXPECT_NE(std::string(d.rec.paraPath).find("B1.IN"), std::string::npos) << d.rec.paraPath;
      EXPECT_NE(std::string(d.rec.chartPath).find("Refs"), std::string::npos) << d.rec.chartPath;
      EXPECT_EQ(std::string(d.rec.ownerType).rfind("AND", 0), 0u) << d.rec.ownerType;
      EXPECT_EQ(d.rec.ownerKind, 1);
    } else if (text == "GV_LEVEL") {
      // An interface item: its owner is the chart itself, which lies in no chart.
      EXPECT_EQ(d.sink, item);
      EXPECT_EQ(d.owner, chart);
      EXPECT_EQ(d.chart, 0u);
      EXPECT_STREQ(d.rec.ownerName, "Refs");
      EXPECT_STREQ(d.rec.ownerType, "Jix");
      EXPECT_EQ(d.rec.ownerKind, 1);
    } else {
      EXPECT_EQ(text, "GV_Y");
      EXPECT_EQ(d.sink, operand);
      EXPECT_EQ(d.owner, 0u);
      EXPECT_EQ(d.chart, sfc.chart);
      EXPECT_EQ(d.rec.first, SRV_TOPO_STEP);
      EXPECT_STREQ(d.rec.sfcChart, "Seq");
      EXPECT_EQ(d.rec.sfcDataType, SRV_DT_INT);
      EXPECT_STREQ(d.rec.paraName, "");
    }
    // The bytes are joined with OR, so the result is 0 only if each of them is.
    EXPECT_EQ(d.rec.zero1[0] | d.rec.zero1[1] | d.rec.zero3[0] | d.rec.zero3[1] | d.rec.zero3[2], 0);
  }
  // The sink filters.
  struct Case {
    // Filter 1 gives the block input and the interface item, 2 the SFC operand, 255 all three. The
    // value is not a bit mask: 7 contains the bits of 1 and 2 and still lists nothing.
    std::int32_t filter;
    std::size_t count;
  } cases[] = {{1, 2}, {2, 1}, {255, 3}, {0, 0}, {7, 0}};
  for (const Case& k : cases) EXPECT_EQ(listAll(plant.cpu, k.filter).size(), k.count) << k.filter;
  // The program stands for its CPU; the gld_ form lists the same.
  std::uint64_t program = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)), 0u);
  }
  EXPECT_EQ(listAll(program, 1).size(), 2u);
  Delivery d{};
  EXPECT_EQ(read(gld_TextualReferencesGetAll(MODE_FIRST, program, 2, &d.rec, &d.sink, &d.owner, &d.chart,
                                             TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(d.sink, operand);
}

TEST_F(TextualRefs, AnOperandOfAnSfcTypeIsListedWithTheTypeAsItsChart) {
  // An SFC type whose start step acts on one operand that has a reference.
  std::uint64_t sfcType = 0, sequence = 0, step = 0, action = 0, operand = 0;
  {
    tvtest::Tx tx;
    // Each step needs the id from the one before: the type gives the body's sequence, its first
    // element is the step, the step takes the action, and the action the operand.
    ASSERT_EQ(read(srv_SfcTypeCreate(tx.h(), plant.cpu, "SEQTYPE", "", &sfcType)).id, 0u);
    ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), sfcType, 0, &sequence)).id, 0u);
    std::uint8_t cursor[16] = {};
    // Success is not 0 here: a found child is reported as TMS_LINK_CHILD.
    ASSERT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_ELEMENT, sequence, cursor, &step)).id, TMS_LINK_CHILD);
    ASSERT_EQ(read(srv_ActionCreate(tx.h(), step, 0, &action)).id, 0u);
    // Byte 0 holds the operand kind, bytes 1 and 2 the data type, and the rest stays 0. The data
    // type is copied with memcpy because it starts at an odd offset.
    std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {SRV_OPERAND_VARIABLE};
    const std::uint16_t dataType = SRV_DT_REAL;
    std::memcpy(info + 1, &dataType, 2);
    ASSERT_EQ(read(srv_PrimExprCreate(tx.h(), sfcType, action, 0, info, &operand)).id, 0u);
    // The commit must come before reference(), which opens a transaction of its own on the
    // operand.
    tx.commit();
  }
  reference(operand, "GV_T");
  std::uint32_t end = 0;
  const std::vector<Delivery> all = listAll(plant.cpu, 2, &end);
  EXPECT_EQ(end, RES_NO_ITEM);
  ASSERT_EQ(all.size(), 1u);
  const Delivery& d = all[0];
  EXPECT_STREQ(d.rec.text, "GV_T");
  EXPECT_EQ(d.sink, operand);
  EXPECT_EQ(d.owner, 0u);
  EXPECT_EQ(d.chart, sfcType) << "an SFC type stands as itself";
  EXPECT_EQ(d.rec.first, SRV_TOPO_STEP);
  EXPECT_STREQ(d.rec.sfcChart, "SEQTYPE");
  EXPECT_EQ(d.rec.sfcOperandKind, SRV_OPERAND_VARIABLE);
  EXPECT_EQ(d.rec.sfcDataType, SRV_DT_REAL);
  EXPECT_EQ(listAll(plant.cpu, 255).size(), 1u);
  EXPECT_TRUE(listAll(plant.cpu, 1).empty());
}

TEST_F(TextualRefs, ListingRefusals) {
  OutTextualRef rec;
  TvObjectId sink = 0, owner = 0, chartOut = 0;
  struct Case {
    const char* what;
    std::int32_t mode;
    std::uint64_t object;
    std::uint32_t id;  // the listing's own code, passed on as the call's failure
  } cases[] = {
      {"a chart is no CPU", MODE_FIRST, chart, RES_NOT_CPU},
      {"an unknown mode", 7, plant.cpu, RES_INVALID_VALUE},
  };
  for (const Case& k : cases) {
    // Both refusals are reported at the same location, so only the id says whether the object or
    // the mode was wrong.
    TvResult r = gl_TextualReferencesGetAll(k.mode, k.object, 255, &rec, &sink, &owner, &chartOut, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.id) << k.what;
    EXPECT_EQ(read(r).location, 2) << k.what;
  }
}

TEST_F(TextualRefs, ConnectAllTurnsReferencesIntoConnectionsWhereTheirTargetExists) {
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN"), in2 = tvtest::paraOf(b2, "IN2");
  reference(in1, "B2.OUT");
  reference(in2, "B9.OUT");  // names nothing yet
  // Starts at -1, so the 0 expected from the first call must have been written by it.
  std::int32_t count = -1;
  // Scoped to another block: nothing of b1 is touched.
  ASSERT_EQ(read(gl_TextualReferencesConnectAll(b2, &count, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(textOf(in1), "B2.OUT");
  // With the CPU as scope both references are tried, but only B2.OUT exists: one is connected, and
  // the other must keep its text for a later attempt.
  ASSERT_EQ(read(gl_TextualReferencesConnectAll(plant.cpu, &count, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count, 1);
  TvObjectId source = 0, group = 0;
  ASSERT_EQ(read(gl_ConnectingSourceGet(in1, 0, &source, &group, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(source, tvtest::paraOf(b2, "OUT"));
  EXPECT_EQ(textOf(in2), "B9.OUT");
  EXPECT_EQ(listAll(plant.cpu, 255).size(), 1u);
  // Once the target exists, the remaining reference is connected too.
  std::uint64_t b9 = tvtest::makeBlock(chart, type, "B9", 2, 70, 10);
  // The scope may be a block, the CPU or, as here, a chart. The count covers this call only: 1,
  // not 2 with the earlier connection.
  ASSERT_EQ(read(gl_TextualReferencesConnectAll(chart, &count, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(read(gl_ConnectingSourceGet(in2, 0, &source, &group, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(source, tvtest::paraOf(b9, "OUT"));
  EXPECT_TRUE(listAll(plant.cpu, 255).empty());
}

TEST_F(TextualRefs, ControlModuleFormRefusesOtherObjectsAndOptions) {
  reference(tvtest::paraOf(b1, "IN"), "B2.OUT");
  std::int32_t count = -1;
  struct Case {
    std::int32_t option;
    // The chart is the wrong kind of object in both rows, yet option 1 gives RES_INVALID_VALUE: a
    // bad option takes precedence over the kind of object.
    std::uint32_t id;
  } cases[] = {{0, RES_WRONG_KIND}, {1, RES_INVALID_VALUE}};
  for (const Case& k : cases) {
    TvResult r = gl_CtrlTextualReferencesConnectAll(chart, k.option, &count, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.id) << k.option;
    EXPECT_EQ(read(r).location, 2) << k.option;
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(listAll(plant.cpu, 255).size(), 1u);  // nothing connected
}

// The leak sanitizer's check in a build with it (0: no leak); a build
// without it has no such function and finds nothing.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));
// A weak function that isn't linked in has a null address, so the address is tested before the
// call.
int leaksNow() { return __lsan_do_recoverable_leak_check ? __lsan_do_recoverable_leak_check() : 0; }

// A list built on the runtime's heap (malloc) is freed by the call on every
// way out: a deletion, a refused cyclic list, a failed step and an empty
// list; nothing of it is left for the leak check to find.
TEST_F(TextualRefs, DeleteManyFreesAListOfTheRuntimesHeapOnEveryWayOut) {
  std::uint64_t in = tvtest::paraOf(b2, "IN2");
  // Same order of nodes as listOf, but allocated with malloc. The leak check watches over these
  // nodes, the live block count over those from the library's allocator.
  auto mallocList = [](const std::vector<std::uint64_t>& ids) {
    TextualRefNode* head = nullptr;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      auto* n = static_cast<TextualRefNode*>(std::malloc(sizeof(TextualRefNode)));
      n->object = *it;
      n->next = head;
      head = n;
    }
    return head;
  };
  // Checked first, so that a leak found at the end can be put down to the calls in this test.
  ASSERT_EQ(leaksNow(), 0) << "no leak before";
  std::uint64_t live = morrin_ctl_LiveBlocks();
  // Refused: a list that runs back into itself.
  std::uint64_t ref = reference(in, "GV_X");
  TextualRefNode* cyclic = mallocList({ref, b1, ref});
  cyclic->next->next->next = cyclic->next;
  EXPECT_EQ(read(gl_TextualReferencesDeleteMany(0, cyclic, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(textOf(in), "GV_X");
  // A failed step.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_NO_MEMORY);
  // The failed call frees its list as well, so no pointer to it is kept; the reference survives
  // and is used again below.
  EXPECT_EQ(read(gl_TextualReferencesDeleteMany(0, mallocList({ref}), TV_OWN_TRANSACTION)).id, RES_NO_MEMORY);
  morrin_ctl_Reset();
  EXPECT_EQ(textOf(in), "GV_X");
  // A list of both heaps, deleted.
  TextualRefNode* mixed = mallocList({ref, b1});
  // Two malloc nodes are followed by one from the library's allocator, so the call has to free
  // each node in the way that fits its origin. The live count was taken before this node was made,
  // so it must be back at that value afterwards.
  auto* own = static_cast<TextualRefNode*>(_gl_MemoryAllocate(sizeof(TextualRefNode)));
  own->object = b2;
  own->next = nullptr;
  mixed->next->next = own;
  EXPECT_EQ(read(gl_TextualReferencesDeleteMany(0, mixed, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(read(gl_TextualReferenceGet(in, std::vector<char>(513).data(), TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(morrin_ctl_LiveBlocks(), live);
  EXPECT_EQ(leaksNow(), 0) << "every node was freed";
}

}  // namespace
}  // namespace textual_refs_test
