// Numbering headers: documented values, names that share one value, separate
// numberings kept as separate types, and the values this library chose.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

namespace numbering_test {
// C linkage is needed because the definition is compiled as C; a C++ declaration would ask the
// linker for a mangled name that the C object file does not provide.
extern "C" uint32_t numbering_c_value(size_t i);  // numbering_c_check.c

namespace {

// Pairs what the headers yield with a number written out by hand, so an edit to a header cannot
// change both sides at once. The plain uint32_t fields let constants of different enum types share
// one table.
struct Documented {
  const char* name;
  uint32_t value;  // as this translation unit sees it
  uint32_t documented;
};

// The first rows are the constants numbering_c_check.c lists, in its order.
const Documented kDocumented[] = {
    {"OK_CHART", OK_CHART, 20},
    {"OK_DEST_BLOCK_PROPS", OK_DEST_BLOCK_PROPS, 75},  // the old name now names the Q2 object
    {"LK_HIERARCHY", LK_HIERARCHY, 8},
    {"ILK_IK_PARTNER", ILK_IK_PARTNER, 15},
    {"KK_CHART", KK_CHART, 6},
    {"RES_CALLEE_FAILED", RES_CALLEE_FAILED, 0x503FF},
    {"RES_NOT_SEQUENCE", RES_NOT_SEQUENCE, 0x50040},
    {"RES_WRONG_SFC_ELEMENT", RES_WRONG_SFC_ELEMENT, 0x100C9},
    {"TMS_LINK_LAST", TMS_LINK_LAST, 165},
    {"TMS_INVERSE_NO_PARTNER", TMS_INVERSE_NO_PARTNER, 195},
    {"TM_LONG_WRITE", TM_LONG_WRITE, 4},
    {"IOT_TEXTUAL_REF", IOT_TEXTUAL_REF, 46},
    {"SEQ_TRIGGER", SEQ_TRIGGER, 8},
    {"TEK_BLOCK", TEK_BLOCK, 3},
    {"MOD_ISA", MOD_ISA, 0xC},
    {"LOC_COMMIT", LOC_COMMIT, 4094},
    // C++ only from here.
    {"OK_Y5_DEST_BLOCK_PROPS", OK_Y5_DEST_BLOCK_PROPS, 74},
    {"OK_DEST_BLOCK_PROPS_OLD", OK_DEST_BLOCK_PROPS_OLD, 74},
    {"OK_CTRL_MODULE_ASSIGNMENT", OK_CTRL_MODULE_ASSIGNMENT, 114},
    {"RES_NOT_SEQ", RES_NOT_SEQ, 0x50041},
    {"RES_LAST_ITEM", RES_LAST_ITEM, 166},
    {"RES_NOT_Y5_CPU", RES_NOT_Y5_CPU, 0x100D6},
    {"TMS_INVERSE_NONE", TMS_INVERSE_NONE, 35},
    {"TMS_NO_PARENT", TMS_NO_PARENT, 27},
    {"TMS_KEY_END", TMS_KEY_END, 29},
    {"DOTS_NO_REPRESENTATIVE", DOTS_NO_REPRESENTATIVE, 0x50046},
    {"MODE_RESET", MODE_RESET, 4},
    {"CF_Y5_B", CF_Y5_B, 3},
    {"OET_SFC_CHART", OET_SFC_CHART, 11},
    {"LEK_CTRL_MODULE_COPY", LEK_CTRL_MODULE_COPY, 6},
    {"TEK_INPUT", TEK_INPUT, 3},
    {"LOC_ABORT", LOC_ABORT, 4095},
};
// Number of leading rows that pair by index with the C array, OK_CHART at 0 up to LOC_COMMIT at
// 15. A constant added to the C list needs a row at the same index here and a higher count; a row
// inserted on one side alone shifts the pairs after it.
constexpr std::size_t kSharedWithC = 16;

TEST(Numbering, DocumentedValues) {
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names every wrong
  // constant.
  for (const Documented& d : kDocumented) EXPECT_EQ(d.value, d.documented) << d.name;
}

// Compares the C values with the written numbers, not with the value column, so the C result is
// judged independently of what C++ made of the same headers.
TEST(Numbering, CSeesTheSameValues) {
  for (std::size_t i = 0; i < kSharedWithC; ++i)
    EXPECT_EQ(numbering_c_value(i), kDocumented[i].documented) << kDocumented[i].name;
  // Index 16 is one past the C list and must give the end marker. A longer C list would return a
  // real value here, while a shorter one already gives UINT32_MAX inside the loop.
  EXPECT_EQ(numbering_c_value(kSharedWithC), UINT32_MAX) << "the C list and this table differ in length";
}

TEST(Numbering, NamesThatShareOneValue) {
  // Two names for one number cannot both be case labels in the same switch, so code that branches
  // on such a result has to pick one name per pair.
  struct Alias {
    const char* names;
    uint32_t a, b, documented;
  };
  const Alias aliases[] = {
      {"RES_EXISTS / RES_SUBROUTINE_NAME_USED", RES_EXISTS, RES_SUBROUTINE_NAME_USED, 0x10003},
      {"RES_FAMILY_NOT_FOUND / RES_NO_FAMILY", RES_FAMILY_NOT_FOUND, RES_NO_FAMILY, 0x10045},
      {"RES_BLOCK_TYPE_NOT_FOUND / RES_TYPE_NOT_FOUND", RES_BLOCK_TYPE_NOT_FOUND, RES_TYPE_NOT_FOUND, 0x10046},
      {"RES_LAST_RUN_ELEMENT / RES_NOT_DELETABLE", RES_LAST_RUN_ELEMENT, RES_NOT_DELETABLE, 0x1000C},
      {"RES_SELECTION_FULL / RES_TOO_FEW_ELEMENTS", RES_SELECTION_FULL, RES_TOO_FEW_ELEMENTS, 0x100BE},
      {"RES_NOT_ALLOWED / RES_WRONG_SFC_ELEMENT", RES_NOT_ALLOWED, RES_WRONG_SFC_ELEMENT, 0x100C9},
      {"RES_NO_VALUE / RES_VALUE_INVALID", RES_NO_VALUE, RES_VALUE_INVALID, 0x503FE},
      {"RES_NO_TYPE / RES_NO_SFC_TYPE", RES_NO_TYPE, RES_NO_SFC_TYPE, 30},
      {"RES_LAST_BLOCK_TYPE / RES_LAST_SFC_TYPE", RES_LAST_BLOCK_TYPE, RES_LAST_SFC_TYPE, 164},
      {"OK_Q2_DEST_BLOCK_PROPS / OK_DEST_BLOCK_PROPS", OK_Q2_DEST_BLOCK_PROPS, OK_DEST_BLOCK_PROPS, 75},
  };
  for (const Alias& a : aliases) {
    // Each name is held against the number instead of against the other name; if both moved
    // together, comparing a with b would still pass.
    EXPECT_EQ(a.a, a.documented) << a.names;
    EXPECT_EQ(a.b, a.documented) << a.names;
  }
}

// Numberings whose values overlap stay distinct types, so a value of one
// cannot be passed silently where the other is meant.
static_assert(!std::is_same_v<decltype(TEK_BLOCK), decltype(TEK_INPUT)>, "TaskElemKind vs TypeEntryKind");
// decltype of an enumerator gives its enum type, so merging two of these numberings into one enum,
// or turning them into plain integer macros, stops the build here.
static_assert(!std::is_same_v<decltype(Y5C_FB), decltype(Y5BT_OB)>, "Y5 block kind numberings");
static_assert(!std::is_same_v<decltype(Y5RK_FB), decltype(Y5BT_OB)>, "Y5 block kind numberings");
static_assert(!std::is_same_v<decltype(LK_CONNECTION), decltype(ILK_CONNECTION_SINK)>, "link vs inverse link");

// Values this library chose must read as failures (class = id & 0xFFFF0000 not 0)
// and stay inside the range reserved for them.
TEST(Numbering, ChosenCodesAreFailuresInTheirRange) {
  // Both bounds are inclusive. A newly chosen code needs a row here to get the class, range and
  // uniqueness checks.
  const struct {
    const char* name;
    uint32_t value, lo, hi;
  } chosen[] = {
      {"TMS_BAD_HANDLE", TMS_BAD_HANDLE, 0x60001, 0x600FF},
      {"TMS_READ_ONLY", TMS_READ_ONLY, 0x60001, 0x600FF},
      {"TMS_NO_OBJECT", TMS_NO_OBJECT, 0x60001, 0x600FF},
      {"TMS_BAD_ARGUMENT", TMS_BAD_ARGUMENT, 0x60001, 0x600FF},
      {"TMS_BAD_CURSOR", TMS_BAD_CURSOR, 0x60001, 0x600FF},
      {"TMS_TOO_MANY_TRANSACTIONS", TMS_TOO_MANY_TRANSACTIONS, 0x60001, 0x600FF},
      {"TMS_NESTED_OPEN", TMS_NESTED_OPEN, 0x60001, 0x600FF},
      {"TMS_EXISTS", TMS_EXISTS, 0x60001, 0x600FF},
      {"TMS_INJECTED", TMS_INJECTED, 0x60001, 0x600FF},
      {"TMS_KEY_TOO_LONG", TMS_KEY_TOO_LONG, 0x60001, 0x600FF},
      {"RES_MEMBERS_DIFFER", RES_MEMBERS_DIFFER, 0x5FF01, 0x5FFFF},
  };
  for (const auto& c : chosen) {
    // For example, 0x60001 masks to 0x60000 and counts as a failure, while a small answer such as
    // 166 masks to 0 and would not.
    EXPECT_NE(c.value & 0xFFFF0000u, 0u) << c.name;
    EXPECT_GE(c.value, c.lo) << c.name;
    EXPECT_LE(c.value, c.hi) << c.name;
    for (const auto& other : chosen) {
      // Skips the entry itself by address, which works because both loops bind references into the
      // same array; a by-value copy would have its own address and be compared with its own
      // original. Every pair is met twice, so a clash is reported from both sides.
      if (&other != &c) {
        EXPECT_NE(c.value, other.value) << c.name << " and " << other.name;
      }
    }
  }
}

}  // namespace
}  // namespace numbering_test
