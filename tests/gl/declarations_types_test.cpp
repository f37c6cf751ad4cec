// Data types and parameter types: the data type codes with their texts, the
// EM data types and their castability, the data types of a CPU's program and
// the parameter-type lengths of its block types.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <records/block_type.h>
#include <records/data_type.h>
#include <talvex/gl_declarations.h>

#include "support/charts.h"
#include "support/client.h"

namespace declarations_types_test {
namespace {

using tvtest::read;

// Checks the enumeration, lookup and castability of data types, and the parameter-type lengths
// kept at block types. The enumerations start with MODE_FIRST and go on with MODE_NEXT, and the
// result id reports the end. Parameter and EM types take no position from the caller, so the order
// of calls within a test matters, while a program's data types are walked with the caller's
// cursor. Where a CPU is needed, the test plants one first.
class DataTypes : public tvtest::FreshDatabase {};

TEST_F(DataTypes, ParaTypeCodesInOrderWithTheirTexts) {
  std::vector<std::int32_t> codes;
  std::uint32_t last = 0;
  // The loop has no condition of its own: the 39th type still arrives with data under
  // RES_LAST_TYPE, and only the 40th call answers RES_NO_TYPE and ends it. That is why last holds
  // RES_LAST_TYPE afterwards.
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutParaType out{};
    auto w = read(gl_ParaTypesGet(mode, &out, TV_OWN_TRANSACTION));
    if (w.id == RES_NO_TYPE) break;
    ASSERT_TRUE(w.id == 0 || w.id == RES_LAST_TYPE) << w.id << " after code " << out.code;
    codes.push_back(out.code);
    last = w.id;
    if (out.code == 1) {
      EXPECT_STREQ(out.shortText, "DT");
      EXPECT_STREQ(out.name, "BOOL");
    }
    ASSERT_LT(codes.size(), 60u);
  }
  std::vector<std::int32_t> expected;
  // Both ends of a range count, so the sizes are 8 + 7 + 3 + 2 + 4 + 9 + 6 = 39; codes between the
  // ranges must not be delivered.
  for (auto [from, to] : {std::pair{1, 8}, {16, 22}, {33, 35}, {43, 44}, {49, 52}, {64, 72}, {80, 85}})
    for (int c = from; c <= to; ++c) expected.push_back(c);
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(codes.size(), 39u);
  EXPECT_EQ(last, RES_LAST_TYPE);
  OutParaType out{};
  EXPECT_EQ(read(gld_ParaTypesGet(MODE_NEXT, &out, TV_OWN_TRANSACTION)).id, RES_NO_TYPE);  // the twin shares the counter
  EXPECT_EQ(read(gl_ParaTypesGet(MODE_NEXT, &out, TV_OWN_TRANSACTION)).id, RES_NO_TYPE);
  EXPECT_EQ(read(gl_ParaTypesGet(MODE_FIRST, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_ParaTypesGet(7, &out, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(DataTypes, ParaTypeTextFailureKeepsTheCounterAdvanced) {
  OutParaType out{};
  ASSERT_EQ(read(gl_ParaTypesGet(MODE_FIRST, &out, TV_OWN_TRANSACTION)).id, 0u);
  morrin_ctl_FailCall("srv_DataTypeConvertToString", 1, 0x10001);
  auto w = read(gl_ParaTypesGet(MODE_NEXT, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 5);
  // MODE_FIRST delivered code 1 and the failed call used up code 2, so this one yields 3. A caller
  // that just repeats a failed MODE_NEXT therefore skips an entry.
  ASSERT_EQ(read(gl_ParaTypesGet(MODE_NEXT, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(out.code, 3);
}

TEST_F(DataTypes, EmDataTypesTableAndCompletion) {
  std::vector<std::string> names;
  std::uint32_t w = 0;
  OutEmDataType out{};
  // The last entry comes together with RES_LAST_ITEM, so the name is stored before the id is
  // looked at. The limit of 20 ends the loop if that id never comes.
  for (int mode = MODE_FIRST; names.size() < 20; mode = MODE_NEXT) {
    w = read(gl_EmDataTypesGet(mode, &out, TV_OWN_TRANSACTION)).id;
    names.push_back(out.name);
    if (w == RES_LAST_ITEM) break;
    ASSERT_EQ(w, 0u);
  }
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names.front(), "BOOL");
  EXPECT_EQ(names.back(), "LOCATION_NONE");
  // Past the end the id is RES_LAST_ITEM once more; only the cleared code and name tell this call
  // from the one that delivered LOCATION_NONE.
  EXPECT_EQ(read(gl_EmDataTypesGet(MODE_NEXT, &out, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_EQ(out.code, 0);
  EXPECT_STREQ(out.name, "");

  // The structure is both input and output. A code alone gets its name (4 gives REAL), a name
  // alone gets its code (LOCATION_VIA gives 11), and an unknown one such as 7 stays as it is with
  // id 0. Both filled in gives 80 and changes nothing, even where they agree.
  struct Case {
    OutEmDataType in;
    std::uint32_t id;
    std::int32_t code;
    const char* name;
  } cases[] = {
      {{4, ""}, 0, 4, "REAL"},
      {{0, "LOCATION_VIA"}, 0, 11, "LOCATION_VIA"},
      {{0, "real"}, 0, 0, "real"},  // names compare exactly
      {{4, "REAL"}, 80, 4, "REAL"},
      {{0, ""}, 0, 0, ""},
      {{7, ""}, 0, 7, ""},
  };
  for (Case& c : cases) {
    EXPECT_EQ(read(gl_EmDataTypeOrStringGet(&c.in, TV_OWN_TRANSACTION)).id, c.id) << c.name;
    EXPECT_EQ(c.in.code, c.code) << c.name;
    EXPECT_STREQ(c.in.name, c.name);
  }
}

TEST_F(DataTypes, Castability) {
  // The answer depends on the direction: 1 to 6 is castable, 6 to 1 is not. Equal codes are
  // castable, even 0xFFFFFFFF to itself.
  struct Case {
    std::uint32_t source, target;
    std::int32_t castable;
  } cases[] = {{1, 6, 1}, {6, 1, 0}, {0, 12, 1}, {12, 12, 1}, {3, 4, 0}, {2, 4, 1}, {5, 8, 1},
               {7, 5, 0}, {4, 6, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu, 1}, {9, 10, 0}};
  for (const Case& c : cases) {
    std::int32_t castable = -1;
    EXPECT_EQ(gl_IsDataTypeCastable(c.source, c.target, &castable), 0u);
    EXPECT_EQ(castable, c.castable) << c.source << " -> " << c.target;
  }
  EXPECT_EQ(gl_IsDataTypeCastable(1, 1, nullptr), 0u);
}

TEST_F(DataTypes, DataTypesOfAProgram) {
  tvtest::Plant plant = tvtest::makePlant();
  std::uint64_t cursor = 5;
  OutDataType out{};
  EXPECT_EQ(read(gl_DataTypesGet(MODE_FIRST, plant.project, &out, &cursor, TV_OWN_TRANSACTION)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gl_DataTypesGet(MODE_FIRST, plant.cpu, &out, &cursor, TV_OWN_TRANSACTION)).id, RES_NO_TYPE);
  EXPECT_EQ(cursor, 0u);

  // Two STRUCT data types keyed under the program, one with its length kept.
  std::uint64_t program = 0, ids[2] = {};
  const char* names[2] = {"UDT_A", "UDT_B"};
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STRUCT_TYPE, talvex::rec::data_type::kSize, program, &ids[i])).id, 0u);
      void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), ids[i], &r)).id, 0u);
      talvex::rec::data_type::name.set(r, names[i]);
      talvex::rec::data_type::comment.set(r, "a structure");
      talvex::rec::data_type::paraTypeLen.set(r, static_cast<std::uint8_t>(i == 0 ? 12 : 0));
      ASSERT_EQ(read(tms_KeySet(tx.h(), program, KK_DATA_TYPE, names[i], ids[i])).id, 0u);
    }
    tx.commit();
  }
  auto w = read(gl_DataTypesGet(MODE_FIRST, plant.cpu, &out, &cursor, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  // The cursor holds the id of the type just delivered and is handed back unchanged for MODE_NEXT;
  // past the end it returns to 0.
  EXPECT_EQ(cursor, ids[0]);
  EXPECT_STREQ(out.name, "UDT_A");
  EXPECT_STREQ(out.comment, "a structure");
  EXPECT_EQ(out.paraTypeLength, 12);
  w = read(gl_DataTypesGet(MODE_NEXT, plant.cpu, &out, &cursor, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_TYPE);
  EXPECT_EQ(cursor, ids[1]);
  EXPECT_STREQ(out.name, "UDT_B");
  EXPECT_EQ(read(gl_DataTypesGet(MODE_NEXT, plant.cpu, &out, &cursor, TV_OWN_TRANSACTION)).id, RES_NO_TYPE);
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(read(gl_DataTypesGet(MODE_FIRST, plant.cpu, nullptr, &cursor, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(DataTypes, BlockTypeLengthsAndTheTypeOfAParameter) {
  tvtest::Plant plant = tvtest::makePlant();
  std::uint64_t bt = tvtest::makeBlockType(plant.cpu, "BT1", {{"IN1", SRV_DT_INT}, {"S", SRV_DT_STRING, 8}},
                                           {{"OUT", SRV_DT_REAL}});
  ASSERT_EQ(read(gl_BlockTypesParaTypeLenUpdate(plant.cpu, 1, 1, TV_OWN_TRANSACTION)).id, 0u);
  std::uint8_t len1 = 0, len2 = 0, stored1 = 0, stored2 = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaTypeLenGet(tx.h(), bt, &len1, &len2)).id, 0u);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), bt, &r)).id, 0u);
    stored1 = talvex::rec::block_type::paraTypeLen1.get(r);
    stored2 = talvex::rec::block_type::paraTypeLen2.get(r);
  }
  // Without this check, two lengths of 0 would satisfy the comparison with the stored values even
  // if the update had written nothing.
  EXPECT_NE(len1, 0);
  EXPECT_EQ(stored1, len1);
  EXPECT_EQ(stored2, len2);
  auto w = read(gl_BlockTypesParaTypeLenUpdate(bt, 1, 1, TV_OWN_TRANSACTION));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 2);

  std::uint64_t s = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> children;
    ASSERT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, bt, &children), 0u);
    for (std::uint64_t child : children) {
      std::uint16_t kind = 0;
      tms_ObjectTypeGet(child, &kind);
      const void* r = nullptr;
      // Compares two characters so that the terminator is included: S matches, but a name that
      // merely begins with S does not. The name is read at its raw offset 119 in the record, so a
      // changed layout must be followed here.
      if (kind == OK_PARA_TYPE && read(tms_ObjectRead(tx.h(), child, &r)).id == 0 &&
          std::strncmp(static_cast<const char*>(r) + 119, "S", 2) == 0)
        s = child;
    }
  }
  ASSERT_NE(s, 0u);
  std::int32_t first = -1, second = -1;
  ASSERT_EQ(read(gl_RuvParaTypeGet(s, &first, &second, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(first, SRV_DT_STRING);
  EXPECT_EQ(second, 8);
  auto refused = read(gl_RuvParaTypeGet(bt, &first, &second, TV_OWN_TRANSACTION));
  EXPECT_EQ(refused.id, RES_WRONG_KIND);
  EXPECT_EQ(refused.location, 3);
  // The refused call clears its output: first still held SRV_DT_STRING from the call before.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(read(gl_RuvParaTypeGet(s, nullptr, &second, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace declarations_types_test
