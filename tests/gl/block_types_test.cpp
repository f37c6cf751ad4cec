// The block-type catalogue: families of a program, the block types of a
// container through the selection mask, resource names, process-object counts,
// the family of a type and comparisons of SFC types.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/runtime/watch.h>
#include <records/block_type.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace block_types_test {
namespace {

using tvtest::read;
// Passed as the last argument of the gl_ calls, which the tests make only while no tvtest::Tx of
// their own is open.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Sets stored bytes of a block type as the server keeps them.
void setTypeBytes(std::uint64_t type, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
  tvtest::Tx tx;
  void* r = nullptr;
  // ASSERT_EQ leaves only this helper, not the test that called it, and on that path the commit is
  // skipped, so a refused write changes no byte.
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
  // The offsets count from the start of the stored record and nothing checks them against its
  // size. In {{165, 4}} the byte at 165 becomes 4 and its neighbours stay as they were.
  for (auto [off, value] : bytes) static_cast<std::uint8_t*>(r)[off] = value;
  tx.commit();
}

// Returns the id of the resource object the type is mapped to. ProcessObjectCounts and
// MappingResultsByObjectKind use that id, while the other tests want only the mapping itself.
std::uint64_t mapType(std::uint64_t type, std::uint16_t kind, std::uint16_t number, std::int32_t mappingKind = 0) {
  return tvtest::mapBlockType(type, kind, number, mappingKind);
}

// F1 (types A, B), F2 (a system type only), C without family.
class Catalogue : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The order matters: the families need the plant's CPU, and the types need the ids of their
    // families.
    plant = tvtest::makePlant();
    f1 = tvtest::makeFamily(plant.cpu, "F1", "first family");
    f2 = tvtest::makeFamily(plant.cpu, "F2");
    // The last two arguments are the type kind and the family. A has kind 1, B has kind 2, and C
    // below leaves both out, which is how it comes to have no family.
    a = tvtest::makeBlockType(plant.cpu, "A", {{"IN1"}}, {{"OUT"}}, 1, f1);
    b = tvtest::makeBlockType(plant.cpu, "B", {{"LONGINPUT"}}, {}, 2, f1);
    sys = tvtest::makeBlockType(plant.cpu, "@SYS", {}, {}, 1, f2);
    c = tvtest::makeBlockType(plant.cpu, "C", {}, {{"Q"}});
  }
  // Walks the V6_0 reader to its end and collects the names. This reader answers RES_OK for the
  // last type too, so the end shows only in the following call, whose code goes to endCode when
  // the caller gave one.
  std::vector<std::string> v60Names(std::uint64_t container, std::uint16_t mask, std::uint32_t* endCode = nullptr) {
    std::vector<std::string> names;
    OutBlockTypeV6_0 out;
    // Starts at a value that is neither 0 nor an id from the reader, so an empty walk passes the
    // check below only if the reader itself zeroed the cursor.
    TvObjectId cursor = 99;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      // The cursor goes in as the last call left it, so it must not be touched between MODE_FIRST
      // and the MODE_NEXT calls that follow.
      tvtest::Word w = read(gl_BlockTypesGetV6_0(mode, plant.cpu, container, mask, &out, &cursor, kOwn));
      if (w.id != RES_OK) {
        if (endCode) *endCode = w.id;
        EXPECT_EQ(cursor, 0u) << "the end zeroes the cursor";
        break;
      }
      names.push_back(out.name);
    }
    return names;
  }
  tvtest::Plant plant;
  std::uint64_t f1 = 0, f2 = 0, a = 0, b = 0, sys = 0, c = 0;
};

TEST_F(Catalogue, FamiliesWithNonSystemTypesOnly) {
  OutFamily out;
  TvObjectId family = 0;
  // RES_OK does not promise a further family: F2 still follows F1, but it holds only @SYS, so the
  // next call ends with RES_NO_ITEM. Once F3 holds a type, the same second call delivers it with
  // RES_LAST_ITEM.
  ASSERT_EQ(read(gl_FamiliesGet(MODE_FIRST, plant.cpu, &out, &family, kOwn)).id, RES_OK);
  EXPECT_EQ(family, f1);
  EXPECT_STREQ(out.name, "F1");
  // The comment is read over at most 80 characters, so the comparison does not count on a
  // terminator within the field.
  EXPECT_EQ(std::string(out.comment, strnlen(out.comment, 80)), "first family");
  EXPECT_EQ(out.hasTypes, 1);
  EXPECT_EQ(read(gl_FamiliesGet(MODE_NEXT, plant.cpu, &out, &family, kOwn)).id, RES_NO_ITEM)
      << "F2 holds only a system type";
  EXPECT_EQ(read(gld_FamiliesGet(MODE_FIRST, plant.cpu, &out, &family, kOwn)).id, RES_OK);
  // A later family with a type: delivered as the last, F2 passed over.
  std::uint64_t f3 = tvtest::makeFamily(plant.cpu, "F3");
  tvtest::makeBlockType(plant.cpu, "D", {}, {}, 1, f3);
  ASSERT_EQ(read(gl_FamiliesGet(MODE_FIRST, plant.cpu, &out, &family, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_FamiliesGet(MODE_NEXT, plant.cpu, &out, &family, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(family, f3);
  EXPECT_EQ(read(gl_FamiliesGet(MODE_NEXT, plant.cpu, &out, &family, kOwn)).id, RES_NO_ITEM);
  // The project is an existing object of the wrong kind, so the refusal concerns the kind of the
  // first argument and not a missing id.
  EXPECT_EQ(read(gl_FamiliesGet(MODE_FIRST, plant.project, &out, &family, kOwn)).id, RES_NOT_CPU);
}

TEST_F(Catalogue, TheContainerNamesTheSetAndTheMaskFilters) {
  std::uint32_t end = 0;
  // Container 0 stands for the types without a family, a family id for that family's types, and
  // the CPU itself for the types of the whole CPU.
  EXPECT_EQ(v60Names(0, 0xFFFF, &end), std::vector<std::string>{"C"});
  EXPECT_EQ(end, RES_NO_TYPE);
  EXPECT_EQ(v60Names(f1, 0xFFFF), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(v60Names(plant.cpu, 0xFFFF), (std::vector<std::string>{"A", "B", "C"})) << "no system type";
  // With no mask bit set nothing is asked for, so the walk ends at once with the same code as a
  // walk that ran out of types.
  EXPECT_TRUE(v60Names(plant.cpu, 0, &end).empty());
  EXPECT_EQ(end, RES_NO_TYPE);

  // The plain reader lists every type of the CPU, the last with RES_LAST_TYPE.
  std::vector<std::string> all;
  OutBlockType out;
  TvObjectId cursor = 0;
  std::uint32_t last = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    tvtest::Word w = read(gl_BlockTypesGet(mode, plant.cpu, plant.cpu, &out, &cursor, kOwn));
    // The end code breaks the loop before it is stored, so last keeps the code of the last type
    // delivered. After C comes with RES_LAST_TYPE the loop asks once more and stops there.
    if (w.id != RES_OK && w.id != RES_LAST_TYPE) break;
    all.push_back(out.name);
    last = w.id;
  }
  // The list is in name order and not in order of creation: '@' sorts before 'A', so @SYS comes
  // first although A and B were made earlier.
  EXPECT_EQ(all, (std::vector<std::string>{"@SYS", "A", "B", "C"}));
  EXPECT_EQ(last, RES_LAST_TYPE);
  // The types of no family: C alone, as the last.
  EXPECT_EQ(read(gl_BlockTypesGet(MODE_FIRST, plant.cpu, 0, &out, &cursor, kOwn)).id, RES_LAST_TYPE);
  EXPECT_EQ(cursor, c);
  EXPECT_EQ(read(gl_BlockTypesGet(MODE_NEXT, plant.cpu, 0, &out, &cursor, kOwn)).id, RES_NO_TYPE);
  EXPECT_EQ(cursor, 0u);
  // A family that holds only a system type is empty for the V6_0 reader but not here: its single
  // type is both first and last.
  EXPECT_EQ(read(gl_BlockTypesGet(MODE_FIRST, plant.cpu, f2, &out, &cursor, kOwn)).id, RES_LAST_TYPE)
      << "the plain reader lists system types";
  EXPECT_EQ(cursor, sys);
}

// Gives the CPU one type for each filter, then asks with one bit at a time. A, B and C match none
// of these bits, so a filter that lets too much through shows up as an extra name.
TEST_F(Catalogue, EachMaskBitAsksItsFilter) {
  std::uint64_t sfc = tvtest::makeBlockType(plant.cpu, "S", {}, {});
  // Byte 183 set to 1 marks a type as SFC. The comparison tests below rely on the same byte.
  setTypeBytes(sfc, {{183, 1}});
  tvtest::makeBlockType(plant.cpu, "M", {}, {}, 3);
  std::uint64_t batch = tvtest::makeBlockType(plant.cpu, "BC", {}, {});
  setTypeBytes(batch, {{175, 5}});
  std::uint64_t em = tvtest::makeBlockType(plant.cpu, "EM", {}, {});
  setTypeBytes(em, {{362, 1}});
  std::uint64_t tag = tvtest::makeBlockType(plant.cpu, "TAG", {}, {});
  std::uint64_t contact = tvtest::makeBlockType(plant.cpu, "CON", {}, {});
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectUdaUpdate(tx.h(), tag, "Y5_tagcollect", "1", 0, 0)).id, 0u);
    ASSERT_EQ(read(srv_ObjectUdaUpdate(tx.h(), contact, "Y5_contact", "", 0, 0)).id, 0u);
    tx.commit();
  }
  // INBATCH has no mark of its own. It matches through the name of its family, which is why the
  // family must be called BATCH.
  std::uint64_t batchFamily = tvtest::makeFamily(plant.cpu, "BATCH");
  tvtest::makeBlockType(plant.cpu, "INBATCH", {}, {}, 1, batchFamily);
  // Two bits together list the types that match either one, again by name: S was made before M,
  // yet the row expects M first.
  struct Row {
    std::uint16_t mask;
    std::vector<std::string> names;
  } rows[] = {
      {BTS_SFC_BODY, {"S"}},
      {BTS_Y5_MACRO, {"M"}},
      {BTS_BATCH_CATEGORY, {"BC"}},
      {BTS_EM_FUNCTION, {"EM"}},
      {BTS_Y5_TAGCOLLECT, {"TAG"}},
      {BTS_Y5_CONTACT, {"CON"}},
      {BTS_FAMILY_BATCH, {}},  // the older reader ignores this bit
      {BTS_SFC_BODY | BTS_Y5_MACRO, {"M", "S"}},
  };
  for (const Row& row : rows) EXPECT_EQ(v60Names(plant.cpu, row.mask), row.names) << "mask " << row.mask;
  OutBlockTypeV6_0 out;
  TvObjectId cursor = 0;
  // The V6_1 reader does honour the family bit, so the mask that gave an empty list above now
  // delivers INBATCH and then ends.
  ASSERT_EQ(read(gl_BlockTypesGetV6_1(MODE_FIRST, plant.cpu, plant.cpu, BTS_FAMILY_BATCH, &out, &cursor, kOwn)).id,
            RES_OK);
  EXPECT_STREQ(out.name, "INBATCH");
  EXPECT_EQ(read(gl_BlockTypesGetV6_1(MODE_NEXT, plant.cpu, plant.cpu, BTS_FAMILY_BATCH, &out, &cursor, kOwn)).id,
            RES_NO_TYPE);
}

// The two readers treat the mapping differently. V6_0 gives a resource name for A alone, while the
// plain reader also gives OTHER's, whose mapping kind is 1.
TEST_F(Catalogue, ResourceNameFailSafeFlagAndRecordFields) {
  mapType(a, OK_Y5_FB, 12);
  std::uint64_t op = tvtest::makeBlockType(plant.cpu, "OP", {}, {}, 2);
  // OP differs from A in its type kind 2 and in these two bytes. It is mapped to FC 3 below, and
  // V6_0 must still leave its resource name empty.
  setTypeBytes(op, {{448, 1}, {447, 0}});
  mapType(op, OK_Y5_FC, 3);
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "OTHER", {}, {});
  mapType(other, OK_Y5_SFB, 5, 1);
  // Byte 445 is the fail-safe mark. V6_0 must report 0 for OTHER in spite of it, and the plain
  // reader 1.
  setTypeBytes(other, {{445, 1}});
  struct Row {
    std::uint64_t type;
    const char* resource;
    std::int32_t fBehaviour;
  } rows[] = {{a, "FB12", 0}, {op, "", 0}, {other, "", 0}};
  for (const Row& row : rows) {
    OutBlockTypeV6_0 out;
    TvObjectId cursor = 0;
    // The family or no-family container holding the type: walk the CPU.
    bool found = false;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      if (read(gl_BlockTypesGetV6_0(mode, plant.cpu, plant.cpu, 0xFFFF, &out, &cursor, kOwn)).id != RES_OK) break;
      // The type is recognised by its id in the cursor. Leaving the loop here, before the next
      // call, keeps the type's record in out for the checks that follow.
      if (cursor == row.type) {
        found = true;
        break;
      }
    }
    ASSERT_TRUE(found);
    EXPECT_STREQ(out.resource, row.resource) << out.name;
    EXPECT_EQ(out.fBehaviour, row.fBehaviour) << out.name << ": mapping kind 1 leaves the flag 0";
  }
  // The plain reader fills both whatever the mapping kind.
  OutBlockType plain;
  TvObjectId cursor = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t id = read(gl_BlockTypesGet(mode, plant.cpu, plant.cpu, &plain, &cursor, kOwn)).id;
    // OTHER sorts last, after @SYS, A, B, C and OP, so it arrives with RES_LAST_TYPE and both
    // codes must pass. An end code fails the assertion, which also keeps the loop from running on
    // if OTHER never comes.
    ASSERT_TRUE(id == RES_OK || id == RES_LAST_TYPE) << id;
    if (cursor == other) break;
  }
  EXPECT_STREQ(plain.resource, "SFB5");
  EXPECT_EQ(plain.fBehaviour, 1);
  EXPECT_EQ(plain.typeKind, 1);
  std::uint64_t lenType = b;
  OutBlockTypeV6_0 out;
  // F1 holds A and then B, so the second call lands on B.
  ASSERT_EQ(read(gl_BlockTypesGetV6_0(MODE_FIRST, plant.cpu, f1, 0xFFFF, &out, &cursor, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_BlockTypesGetV6_0(MODE_NEXT, plant.cpu, f1, 0xFFFF, &out, &cursor, kOwn)).id, RES_OK);
  EXPECT_EQ(cursor, lenType);
  EXPECT_EQ(out.typeKind, 2);
  // B's only input is LONGINPUT, nine characters long.
  EXPECT_EQ(out.paraTypeLen, 9) << "the longest input name";
  EXPECT_EQ(out.noAuthorObject, 0);
}

// The location in the answer tells which check refused the call, so each row pins both the code
// and the place.
TEST_F(Catalogue, BadContainersAndCalls) {
  // A second plant supplies a real CPU that is not the one being walked. As a container it is
  // refused for its kind, although a CPU is accepted there when it is the same one.
  tvtest::Plant other = tvtest::makePlant();
  OutBlockTypeV6_0 out;
  TvObjectId cursor = 0;
  struct Row {
    std::uint64_t first, container;
    std::uint32_t code;
    std::uint16_t location;
  } rows[] = {{plant.cpu, other.cpu, RES_WRONG_KIND, 5},
              {plant.project, 0, RES_NOT_CPU, 3},
              {plant.cpu, a, RES_WRONG_CONTAINER, 6}};
  for (const Row& row : rows) {
    tvtest::Word w = read(gl_BlockTypesGetV6_0(MODE_FIRST, row.first, row.container, 0xFFFF, &out, &cursor, kOwn));
    EXPECT_EQ(w.id, row.code);
    EXPECT_EQ(w.location, row.location);
  }
  std::uint64_t gone = tvtest::makeFamily(plant.cpu, "GONE");
  {
    tvtest::Tx tx;
    // The family's membership link goes first and then the object, both in one transaction. The id
    // kept in gone then names nothing, which gives RES_NO_FAMILY and not RES_WRONG_CONTAINER.
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_TYPE_MEMBER, gone, nullptr)).id, 0u);
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(read(gl_BlockTypesGetV6_0(MODE_FIRST, plant.cpu, gone, 0xFFFF, &out, &cursor, kOwn)).id, RES_NO_FAMILY);
  EXPECT_EQ(read(gl_BlockTypesGetV6_1(MODE_FIRST, plant.cpu, gone, 0xFFFF, &out, &cursor, kOwn)).id, RES_NO_FAMILY);
  EXPECT_EQ(read(gl_BlockTypesGetV6_0(MODE_FIRST, plant.cpu, 0, 0xFFFF, nullptr, &cursor, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_BlockTypesGetV6_0(MODE_FIRST, plant.cpu, 0, 0xFFFF, &out, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Catalogue, ProcessObjectCounts) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "PO");
  for (const char* name : {"X1", "X2", "X3"}) tvtest::makeBlock(chart, a, name);
  // Byte 165 holds the process objects of one block of the type. With the three blocks above the
  // count is 3 * 4 = 12.
  setTypeBytes(a, {{165, 4}});
  std::uint16_t count = 99;
  EXPECT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, a, &count, kOwn)).id, 0u);
  EXPECT_EQ(count, 12);
  std::uint64_t fb = mapType(a, OK_Y5_FB, 7);
  count = 0;
  EXPECT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, fb, &count, kOwn)).id, 0u) << "given as its resource object";
  EXPECT_EQ(count, 12);
  std::uint16_t sum = 0;
  // The chart holds only the three blocks of A, so its sum equals the count of the type.
  EXPECT_EQ(read(gl_UxaBlocksPoCountGet(chart, &sum, kOwn)).id, 0u);
  EXPECT_EQ(sum, 12);

  // 255 means none: no walk over the blocks (a failing walk would show).
  setTypeBytes(a, {{165, 255}});
  morrin_ctl_Reset();
  EXPECT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, a, &count, kOwn)).id, 0u);
  // The variable still held 12 from the call before, so 0 shows that the call writes the count
  // even when there is nothing to count.
  EXPECT_EQ(count, 0);
  // Counts past 16 bits are refused rather than cut.
  setTypeBytes(a, {{165, 200}});
  // 328 new blocks and the three from before make 331, and 331 * 200 = 66200 is more than the
  // 65535 that a 16-bit count can hold.
  for (int i = 0; i < 328; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Y%d", i);
    tvtest::makeBlock(chart, a, name);
  }
  tvtest::Word w = read(gl_BlockTypePoCountGet(plant.cpu, a, &count, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7);
  // The chart's sum meets the same overflow but reports location 5, where the direct count
  // reported 7.
  w = read(gl_UxaBlocksPoCountGet(chart, &sum, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "an inner failure is reported with the callee's word";
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(w.function, 0x304B3);
  EXPECT_EQ(read(gl_BlockTypePoCountGet(plant.cpu, chart, &count, kOwn)).id, 0x201A6u);
}

TEST_F(Catalogue, FamilyOfATypeOrBlock) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FG");
  std::uint64_t block = tvtest::makeBlock(chart, a, "X");
  char name[52];
  // Filled with 'x' so that bytes the call leaves alone stand out. The later check of C compares
  // the 52 characters one by one with zero.
  std::memset(name, 'x', sizeof name);
  TvObjectId family = 9;
  EXPECT_EQ(read(gl_FamilyGet(block, &family, name, kOwn)).id, 0u);
  EXPECT_EQ(family, f1);
  EXPECT_STREQ(name, "F1");
  std::memset(name, 'x', sizeof name);
  // C has no family. That is answered with code 27, and the id and the whole name buffer are
  // cleared, so no part of "F1" or of the filling may remain.
  tvtest::Word w = read(gld_FamilyGet(c, &family, name, kOwn));
  EXPECT_EQ(w.id, 27u);
  EXPECT_EQ(family, 0u);
  EXPECT_EQ(std::string(name, 52), std::string(52, '\0'));
  TvObjectId type = 0;
  EXPECT_EQ(read(gl_BlockTypeGet(block, &type, kOwn)).id, 0u);
  EXPECT_EQ(type, a);
  EXPECT_EQ(read(gl_FamilyGet(chart, &family, name, kOwn)).id, RES_WRONG_KIND);
  // gl_BlockTypeGet wants a block and refuses a type, even though a type is accepted as a start by
  // gld_FamilyGet above.
  EXPECT_EQ(read(gl_BlockTypeGet(a, &type, kOwn)).id, RES_NOT_BLOCK);
}

TEST_F(Catalogue, ComparisonOfSfcTypes) {
  // S1 and S2 have the same interface under different names, and S3 differs in the name of its
  // input. Together they separate equal interfaces from equal types.
  std::uint64_t s1 = tvtest::makeBlockType(plant.cpu, "S1", {{"IN"}}, {});
  std::uint64_t s2 = tvtest::makeBlockType(plant.cpu, "S2", {{"IN"}}, {});
  std::uint64_t s3 = tvtest::makeBlockType(plant.cpu, "S3", {{"OTHER"}}, {});
  for (std::uint64_t s : {s1, s2, s3}) setTypeBytes(s, {{183, 1}});
  OutBlockTypesCompare out;
  // A lacks the SFC mark in byte 183, and one such type in the pair is enough for the comparison
  // to be refused.
  EXPECT_EQ(read(gl_BlockTypesCompare(a, s1, &out, kOwn)).id, RES_NOT_SUPPORTED);
  // Different stamps: no alarm stamps read, identical interfaces.
  EXPECT_EQ(read(gl_BlockTypesCompare(s1, s2, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.sameStamps, 0);
  EXPECT_EQ(out.identical, 1);
  EXPECT_NE(std::memcmp(out.stampA, out.stampB, 6), 0);
  EXPECT_EQ(read(gl_BlockTypesCompare(s1, s3, &out, kOwn)).id, RES_TYPE_INTERFACE_DIFFERS);
  EXPECT_EQ(out.identical, 0);
  // The same type: equal stamps; without an alarm stamp the call fails.
  EXPECT_EQ(read(gl_BlockTypesCompare(s1, s1, &out, kOwn)).id, 0x2018Au);
  // The mapping is the only change between the failing call and this one, so it is what supplies
  // the missing alarm stamp.
  mapType(s1, OK_Y5_FB, 1);
  EXPECT_EQ(read(gl_BlockTypesCompare(s1, s1, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.sameStamps, 1);
}

TEST_F(Catalogue, IdentityCheck) {
  // Description: type kind in the low bits, parameter-type count from bit 17.
  EXPECT_EQ(read(gl_BlockTypeIdentityCheck(plant.cpu, 1 | (2 << 17), kOwn)).id, 0u);
  EXPECT_EQ(read(gl_BlockTypeIdentityCheck(plant.cpu, 2 | (5 << 17), kOwn)).id, RES_TYPE_NOT_FOUND);
  EXPECT_EQ(read(gl_BlockTypeIdentityCheck(a, 1, kOwn)).id, RES_NOT_CPU);
}

TEST_F(Catalogue, ControlModuleWithoutAssignmentEndsAtOnce) {
  // A module is accepted as the first argument only by the V8_04 reader, and then the container
  // must be the module as well and not the CPU. V6_1 answers RES_NOT_CPU for the same module.
  std::uint64_t module = object(OK_CTRL_MODULE, 512, plant.cpu);
  OutBlockTypeV6_0 out;
  TvObjectId cursor = 5;
  EXPECT_EQ(read(gl_BlockTypesGetV8_04(MODE_FIRST, module, module, 0xFFFF, &out, &cursor, kOwn)).id, RES_NO_TYPE);
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(read(gl_BlockTypesGetV8_04(MODE_FIRST, module, plant.cpu, 0xFFFF, &out, &cursor, kOwn)).id,
            RES_WRONG_KIND);
  EXPECT_EQ(read(gl_BlockTypesGetV6_1(MODE_FIRST, module, module, 0xFFFF, &out, &cursor, kOwn)).id, RES_NOT_CPU);
  // A module tied to a chart of the CPU lists that CPU's types.
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "CM");
  {
    tvtest::Tx tx;
    // This link is the path from the module to a CPU: module, chart, CPU. Without it the walk
    // above ended before its first type.
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, chart, 0, module, 0)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gl_BlockTypesGetV8_04(MODE_FIRST, module, module, 0xFFFF, &out, &cursor, kOwn)).id, RES_OK);
  EXPECT_STREQ(out.name, "A");
  // With a CPU the newest reader walks as the others.
  ASSERT_EQ(read(gl_BlockTypesGetV8_04(MODE_FIRST, plant.cpu, f1, 0xFFFF, &out, &cursor, kOwn)).id, RES_OK);
  EXPECT_STREQ(out.name, "A");
}

// A failing server call inside a reader reaches the caller with its word and
// the reader's location; the reader changes nothing.
TEST_F(Catalogue, ServerFailuresReachTheCaller) {
  // Each row names the server function to fail, the location the reader must then report, and a
  // call that reaches that function.
  struct Row {
    const char* function;
    std::uint16_t location;
    std::function<std::uint64_t()> call;
  } rows[] = {
      {"srv_ReplicationIdGet", 4,
       [&] {
         OutFamily f;
         TvObjectId id = 0;
         return gl_FamiliesGet(MODE_FIRST, plant.cpu, &f, &id, kOwn);
       }},
      {"srv_MappingResultsGet", 22,
       [&] {
         OutBlockTypeV6_0 o;
         TvObjectId id = 0;
         return gl_BlockTypesGetV6_0(MODE_FIRST, plant.cpu, f1, 0xFFFF, &o, &id, kOwn);
       }},
      {"srv_FBehaviourCheck", 23,
       [&] {
         OutBlockType o;
         TvObjectId id = 0;
         return gl_BlockTypesGet(MODE_FIRST, plant.cpu, f1, &o, &id, kOwn);
       }},
      {"srv_BlockTypeIdentityCheck", 6, [&] { return gl_BlockTypeIdentityCheck(plant.cpu, 1, kOwn); }},
      {"srv_BlockTypesCompare", 10,
       [&] {
         // The comparison accepts only SFC types, so C bears the mark just for this call. It is
         // taken off again before returning, since the dump after the call must equal the one
         // before.
         setTypeBytes(c, {{183, 1}});
         OutBlockTypesCompare o;
         std::uint64_t r = gl_BlockTypesCompare(c, c, &o, kOwn);
         setTypeBytes(c, {{183, 0}});
         return r;
       }},
  };
  for (const Row& row : rows) {
    // The mapping changes the database, so it has to come before the dump. It also gives C the
    // alarm stamp that comparing a type with itself needs.
    mapType(c, OK_Y5_FB, 1);
    std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall(row.function, 1, RES_NO_MEMORY);
    tvtest::Word w = read(row.call());
    // The injected failure is cleared before the expectations run, so it cannot reach the next
    // row's mapping or calls.
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY) << row.function;
    EXPECT_EQ(w.location, row.location) << row.function;
    EXPECT_EQ(quassel_ctl_Dump(), before) << row.function;
  }
}

// The mapping results: a block type names its resource, kind and number; a
// program its mapping object; an object without mapping nothing.
TEST_F(Catalogue, MappingResultsByObjectKind) {
  std::uint64_t fb = mapType(a, OK_Y5_FB, 12, 3);
  std::uint64_t program = 0;
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
  // The program's mapping object is repaired before it is asked for. The transaction is not
  // committed, so the queries use the same handle as the repair.
  ASSERT_EQ(read(srv_OBMappingRepair(tx.h(), plant.cpu)).id, 0u);
  SrvMappingResults m;
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), a, &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 1);
  EXPECT_EQ(m.mappingKind, 3);
  EXPECT_EQ(m.mappedObjectId, fb);
  EXPECT_EQ(m.part.blockType.resourceKind, SRV_RESOURCE_FB);
  EXPECT_EQ(m.part.blockType.resourceNumber, 12);
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), program, &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 1);
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(m.mappedObjectId, &kind);
  EXPECT_EQ(kind, OK_Y5_MAPPING_RESULTS);
  // Having no mapping is no error: the call succeeds with mapped 0. The record still holds the
  // program's results, so the zeros must have been written by this call.
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), c, &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 0);
  EXPECT_EQ(m.mappedObjectId, 0u);
  TvObjectId type = 0;
  // The way back: from the resource object to the block type that is mapped to it.
  ASSERT_EQ(read(srv_ConfigObjectIdGet(tx.h(), fb, &type)).id, 0u);
  EXPECT_EQ(type, a);
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), a, &m, 7)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace block_types_test
