// Attributes and comments of parameters, the collected attributes of blocks,
// and the pin count of generic parameters.
#include "support/pins.h"

#include <cstring>
#include <string>

#include "records/para_type.h"

namespace pins_attributes_test {
namespace {

using tvtest::attributesOf;
using tvtest::bodyStamp;
using tvtest::paraOf;
using tvtest::PinChart;
using tvtest::read;

namespace ps = talvex::rec::para_attr_set;

// Keeps just the code of a result and drops the location, which lets successful calls be compared
// with 0. Where the location matters the tests use read instead.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// Adds nothing to PinChart, which supplies the chart, its body, the type and the blocks b1 and b2
// used below.
class PinAttributes : public PinChart {};

TEST_F(PinAttributes, EachSelectorSetsItsAttribute) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  // One row per selector: the value and text to send, the flag that must be set afterwards, and
  // where value and text must be found. For selectors 15 and 16 the mark is a mode of 3 and not a
  // flag of 1.
  struct Case {
    std::int32_t selector;
    std::int32_t value;
    const char* text;
    talvex::rec::I32 set;
    std::int32_t setValue;
    talvex::rec::I32 field;  // where the value lands (set itself when there is none)
    const talvex::rec::Text* textField;
  };
  const Case cases[] = {
      {1, 1, nullptr, ps::set1, 1, ps::value1, nullptr},     {2, 1, nullptr, ps::set2, 1, ps::value2, nullptr},
      {4, 9, "ALARM", ps::set4, 1, ps::value4, &ps::text4}, {7, 3, "B", ps::set7, 1, ps::value7, &ps::text7},
      {8, 0, "long text", ps::set8, 1, ps::set8, &ps::text8}, {9, 8191, nullptr, ps::set9, 1, ps::value9, nullptr},
      {11, 2, nullptr, ps::set11, 1, ps::value11, nullptr},  {15, 0, "unit", ps::mode15, 3, ps::mode15, &ps::text15},
      {16, 0, "0123456789ABCDEFGHIJKLMN", ps::mode16, 3, ps::mode16, &ps::text16},
  };
  for (const Case& k : cases) {
    // The selectors take their value from different fields of the request: 1 from the first, 9
    // from the third, 11 from the fifth. The value is therefore put into all of them, and the
    // table needs no column for the field.
    InParaAttr request{k.value, k.selector, k.value, k.value, k.value, k.text, 0};
    ASSERT_EQ(id(jix_ParaAttrSet(in1, &request, TV_OWN_TRANSACTION)), 0u) << k.selector;
    auto stored = attributesOf(in1);
    EXPECT_EQ(k.set.get(stored.data()), k.setValue) << k.selector;
    // Rows that name the flag itself as field have no separate value. Comparing the two would be
    // wrong there: selector 8 sends 0 but its flag becomes 1.
    if (k.field.off != k.set.off) {
      EXPECT_EQ(k.field.get(stored.data()), k.value) << k.selector;
    }
    if (k.textField) {
      EXPECT_TRUE(k.textField->equals(stored.data(), k.text)) << k.selector;
    }
  }
}

TEST_F(PinAttributes, SecondSlotsOnlyForANoticeOfOne) {
  for (std::int32_t notice : {1, 2}) {
    // Each notice value gets a block of its own. On a shared parameter the second slot filled by
    // notice 1 would still be there when notice 2 is checked.
    const std::uint64_t para = paraOf(notice == 1 ? b1 : b2, "IN1");
    // The list is emptied first because the whole text is compared below, which also proves that
    // exactly one notice was sent, whichever value was used.
    morrin_ctl_NoticesClear();
    InParaAttr request{1, 13, 0, 0, 0, nullptr, notice};
    ASSERT_EQ(id(jix_ParaAttrSet(para, &request, TV_OWN_TRANSACTION)), 0u);
    auto stored = attributesOf(para);
    EXPECT_EQ(ps::set13.get(stored.data()), 1);
    EXPECT_EQ(ps::set13b.get(stored.data()), notice == 1 ? 1 : 0) << notice;
    EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(para) + " JIX_PARA_ATTR_SET\n") << notice;
  }
}

TEST_F(PinAttributes, TimeStampsAndRefusals) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  // Selector 3 writes no stamp; selector 1 does.
  auto before = bodyStamp(body);
  InParaAttr three{1, 3, 0, 0, 0, nullptr, 0};
  ASSERT_EQ(id(jix_ParaAttrSet(in1, &three, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(bodyStamp(body), before);
  InParaAttr one{1, 1, 0, 0, 0, nullptr, 0};
  ASSERT_EQ(id(jix_ParaAttrSet(in1, &one, TV_OWN_TRANSACTION)), 0u);
  EXPECT_NE(bodyStamp(body), before);

  // A selector outside 1 to 16 fails after the stamp: inside the caller's
  // transaction the stamp stays, and the caller's abort takes it back.
  before = bodyStamp(body);
  TvTransaction t = 0;
  // A transaction of the caller's is needed to see the stamp. When the call uses its own, a
  // refusal leaves no trace, as the comparison of the dumps further down shows.
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  InParaAttr seventeen{0, 17, 0, 0, 0, nullptr, 0};
  TvResult r = jix_ParaAttrSet(in1, &seventeen, t);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 8u);
  // The refused call has already stamped the body. A caller that commits in spite of the error
  // would keep that stamp.
  EXPECT_NE(bodyStamp(body), before);
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  EXPECT_EQ(bodyStamp(body), before);

  // The location tells which check refused the request: a wrong value for selector 1 gives 5, for
  // selector 11 gives 6, and a text that is missing or too long gives 9. "far too long" has 12
  // characters.
  struct Case {
    InParaAttr request;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {{2, 1, 0, 0, 0, nullptr, 0}, RES_INVALID_VALUE, 5},
      {{0, 11, 0, 0, 3, nullptr, 0}, RES_INVALID_VALUE, 6},
      {{0, 15, 0, 0, 0, "far too long", 0}, RES_INVALID_VALUE, 9},  // 10 characters at most
      {{0, 4, 0, 0, 0, nullptr, 0}, RES_INVALID_VALUE, 9},
      {{300, 4, 0, 0, 0, "X", 0}, SRV_ATTR_RANGE, 17},
      {{0, 9, 9000, 0, 0, nullptr, 0}, 0x20201, 16},
  };
  for (const Case& k : cases) {
    // The dump is compared before and after, so a refusal may not change anything in the store,
    // the stamp included.
    const std::string dump = quassel_ctl_Dump();
    InParaAttr request = k.request;
    r = jix_ParaAttrSet(in1, &request, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.request.selector;
    EXPECT_EQ(read(r).location, k.location) << k.request.selector;
    EXPECT_EQ(quassel_ctl_Dump(), dump) << k.request.selector;
  }
  // The limit is the message's text.
  InParaAttr tooLarge{0, 9, 9000, 0, 0, nullptr, 0};
  r = jix_ParaAttrSet(in1, &tooLarge, TV_OWN_TRANSACTION);
  // The limit travels as an argument of the result and is then found again in the finished
  // message. The check for null must stop the test here, because the next line reads the text.
  ASSERT_NE(rms_ErrorTextArgGet(r, 0), nullptr);
  EXPECT_STREQ(rms_ErrorTextArgGet(r, 0), "8192");
  char text[256];
  ASSERT_EQ(gl_ErrorTextGet(r, text, sizeof text), 0u);
  EXPECT_NE(std::string(text).find("limit"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find(": 8192"), std::string::npos) << text;
  EXPECT_EQ(read(jix_ParaAttrSet(b1, &one, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
}

TEST_F(PinAttributes, AllAttributesAtOnce) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  // Starting from zero leaves all set fields off. A value counts just when the set field beside it
  // is filled, so each group below names both.
  InParaAttrAll all{};
  all.set1 = 1, all.attr1 = 1;
  all.set4 = 1, all.attr4 = 5;
  std::strcpy(all.text4, "LOW");
  all.setComment = 1;
  std::strcpy(all.comment, "feed of the mixer");
  // The text of 16 is switched on with 3, the same number that selector 16 stores as its mode.
  all.set16 = 3;
  std::strcpy(all.text16, "TAG_16");
  all.set13 = 1, all.attr13 = 1;
  // Together with attribute 13 a notice of 1 fills the second slot, just as in the call for a
  // single attribute.
  all.modifyNotice = 1;
  ASSERT_EQ(id(jix_ParaAttrSetAll(in1, &all, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(all.comment, "feed of the mixer");
  auto stored = attributesOf(in1);
  EXPECT_EQ(ps::value4.get(stored.data()), 5);
  EXPECT_TRUE(ps::text4.equals(stored.data(), "LOW"));
  EXPECT_TRUE(ps::text16.equals(stored.data(), "TAG_16"));
  EXPECT_EQ(ps::set13b.get(stored.data()), 1);
  EXPECT_TRUE(ps::comment.equals(stored.data(), "feed of the mixer"));

  // A record with no set field changes nothing but is still the server's to see.
  const std::string dump = quassel_ctl_Dump();
  InParaAttrAll none{};
  ASSERT_EQ(id(jix_ParaAttrSetAll(in1, &none, TV_OWN_TRANSACTION)), 0u);
  // The dump covers the body's stamp as well, so an empty record does not stamp the chart unless
  // forceStamp asks for it.
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  // forceStamp stamps even then.
  auto before = bodyStamp(body);
  none.forceStamp = 1;
  ASSERT_EQ(id(jix_ParaAttrSetAll(in1, &none, TV_OWN_TRANSACTION)), 0u);
  EXPECT_NE(bodyStamp(body), before);

  struct Case {
    // A function without captures fills a single field pair, so each row breaks exactly one rule
    // and its location can be matched to that field.
    void (*fill)(InParaAttrAll&);
    std::uint16_t location;
  };
  for (const Case& k : {Case{[](InParaAttrAll& a) { a.set1 = 1, a.attr1 = 2; }, 5},
                        Case{[](InParaAttrAll& a) { a.set3 = 1, a.attr3 = -1; }, 7},
                        Case{[](InParaAttrAll& a) { a.set14 = 1, a.attr14 = 4; }, 8},
                        Case{[](InParaAttrAll& a) { a.set11 = 1, a.attr11 = 5; }, 9}}) {
    // Has to be a new record for each row, otherwise the bad value of the previous row would still
    // be in it.
    InParaAttrAll bad{};
    k.fill(bad);
    TvResult r = jix_ParaAttrSetAll(in1, &bad, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
    EXPECT_EQ(read(r).location, k.location);
  }
  // A comment that fills its field without ending there is refused.
  InParaAttrAll full{};
  full.setComment = 1;
  // No terminator is left within the field, so the length check must stop at the end of the field.
  std::memset(full.comment, 'c', sizeof full.comment);
  TvResult r = jix_ParaAttrSetAll(in1, &full, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_ATTR_TEXT_TOO_LONG);
  EXPECT_EQ(read(r).location, 17u);
}

TEST_F(PinAttributes, Comments) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  // The first field chooses the action: 1 stores the comment, 0 resets it, and another value such
  // as 5 is refused. The empty initialiser also supplies the terminator behind the 80 characters.
  InParaComment request{1, {}};
  std::memset(request.comment, 'k', 80);  // 80 characters fit
  ASSERT_EQ(id(jix_ParaCommSet(in1, &request, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(std::string(request.comment), std::string(80, 'k'));
  EXPECT_TRUE(ps::comment.equals(attributesOf(in1).data(), std::string(80, 'k').c_str()));
  // With a reset the text sent along is not used. The buffer comes back with what is stored, so
  // the caller's text is overwritten.
  InParaComment reset{0, "ignored"};
  ASSERT_EQ(id(jix_ParaCommSet(in1, &reset, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(reset.comment, "");  // the comment as stored: none
  TvResult r = jix_ParaCommSet(in1, &reset, TV_OWN_TRANSACTION);
  // The second reset finds no comment and answers with a code of its own, so repeating a reset
  // does not return 0 again.
  EXPECT_EQ(read(r).id, SRV_COMMENT_RESET);
  EXPECT_EQ(read(r).location, 12u);
  InParaComment other{5, "x"};
  EXPECT_EQ(read(jix_ParaCommSet(in1, &other, TV_OWN_TRANSACTION)).location, 13u);
}

TEST_F(PinAttributes, BlockAttributes) {
  InBlockAttrAll attributes{};
  // a[0] is a plain value that is read back as block.a0. From a[2] on, a set flag is followed by
  // its value, which is how the refused cases below address the array.
  attributes.a[0] = 17;
  attributes.a[2] = 1, attributes.a[3] = 1;
  std::strcpy(attributes.text, "group A");
  ASSERT_EQ(id(jix_BlockAttrSetAll(b1, &attributes, TV_OWN_TRANSACTION)), 0u);
  char text[64] = {};
  std::int32_t v = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(srv_AttrGet(tx.h(), b1, "block.a0", &v)), 0u);
    EXPECT_EQ(v, 17);
    ASSERT_EQ(id(srv_AttrGet(tx.h(), b1, "Y5_m_c", &v)), 0u);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(id(srv_AttrTextGet(tx.h(), b1, "block.text", text, sizeof text)), 0u);
    EXPECT_STREQ(text, "group A");
  }
  // On a block type with blocks the change is done and told.
  TvResult r = jix_BlockAttrSetAll(type, &attributes, TV_OWN_TRANSACTION);
  // This code is not a failure: the change has been committed. The read that follows finds the
  // attribute on the type, so a caller must not assume that nothing happened.
  EXPECT_EQ(read(r).id, SRV_NOT_INSTANCE_SPECIFIC);
  EXPECT_EQ(read(r).location, 17u);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(id(srv_AttrGet(tx.h(), type, "block.a0", &v)), 0u) << "committed";
  }
  struct Case {
    std::uint64_t object;
    int flag, value;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The first two rows set a flag with a value outside its range, and the location names the pair.
  // The third has a valid value but a chart where a block is expected.
  for (const Case& k : {Case{b1, 2, 2, RES_INVALID_VALUE, 6}, Case{b1, 4, -1, RES_INVALID_VALUE, 7},
                        Case{chart, 2, 1, RES_NOT_BLOCK, 2}}) {
    InBlockAttrAll bad{};
    bad.a[k.flag] = 1, bad.a[k.flag + 1] = k.value;
    r = jix_BlockAttrSetAll(k.object, &bad, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code);
    EXPECT_EQ(read(r).location, k.location);
  }
}

TEST_F(PinAttributes, GenericParameterPinCount) {
  // A block type whose input IN stands for two pins at the least.
  const std::uint64_t multi = tvtest::makeBlockType(plant.cpu, "OR", {{"IN", SRV_DT_BOOL}}, {{"Q", SRV_DT_BOOL}});
  {
    tvtest::Tx tx;
    std::uint8_t cursor[8] = {};
    std::uint64_t paraType = 0;
    // IN is the first parameter declared, so the first member link leads to its type.
    ASSERT_EQ(id(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_TYPE_MEMBER, multi, cursor, &paraType)), 0u);
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), paraType, &rec)), 0u);
    // Both fields are committed before the block is created from the type, so that the block
    // starts with the generic parameter in place.
    talvex::rec::para_type::multiPin.set(rec, 1);
    talvex::rec::para_type::pinCount.set(rec, 2);
    tx.commit();
  }
  const std::uint64_t block = tvtest::makeBlock(chart, multi, "OR1");
  GenParaLimits limits{};
  struct Case {
    std::uint16_t count;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The least number is 2 and the block starts there, so 1 is too few and 100 too many, each with
  // its own code. A count of 0 is accepted. The location is compared just for the refused rows.
  for (const Case& k : {Case{0, 0, 21}, Case{3, 0, 21}, Case{1, 65566, 20}, Case{100, SRV_GENERIC_COUNT_RANGE, 23}}) {
    InGenPara request{0, k.count};
    TvResult r = jix_ParasGenCheck(block, &request, &limits, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.count;
    if (k.code) {
      EXPECT_EQ(read(r).location, k.location) << k.count;
    }
  }
  InGenPara four{1, 4};
  // Cleared before the change so that the notice found below cannot stem from an earlier step.
  morrin_ctl_NoticesClear();
  ASSERT_EQ(id(jix_ParasGenChange(block, &four, TV_OWN_TRANSACTION)), 0u);
  InGenPara check{0, 4};
  // The block now has 4 pins, so asking for 4 again is answered with a code instead of 0. The
  // check and the change agree on this code.
  EXPECT_EQ(read(jix_ParasGenCheck(block, &check, &limits, TV_OWN_TRANSACTION)).id, SRV_GENERIC_PIN_IN_USE);
  EXPECT_EQ(limits.value[0], 0) << "not filled when the check fails";
  InGenPara three{0, 3};
  ASSERT_EQ(id(jix_ParasGenCheck(block, &three, &limits, TV_OWN_TRANSACTION)), 0u);
  // The record describes the block and not the request: 4 is the count just set, although 3 was
  // asked for, 2 is the least number from the type, and the entry at index 3 is the upper limit.
  EXPECT_EQ(limits.value[0], 4);
  EXPECT_EQ(limits.value[1], 2);
  EXPECT_EQ(limits.value[3], SRV_GENERIC_PINS_MAX);
  EXPECT_NE(std::string(morrin_ctl_Notices()).find("JIX_PARAS_GEN_CHANGE"), std::string::npos);
  // The same count again: nothing to change, committed.
  TvResult r = jix_ParasGenChange(block, &four, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_GENERIC_PIN_IN_USE);
  EXPECT_EQ(read(r).location, 13u);
  // A block without a generic parameter.
  r = jix_ParasGenCheck(b1, &three, &limits, TV_OWN_TRANSACTION);
  // A block without a generic parameter and an object that is no block are different refusals, so
  // a caller can tell them apart.
  EXPECT_EQ(read(r).id, SRV_GENERIC_PARA_NONE);
  EXPECT_EQ(read(r).location, 11u);
  EXPECT_EQ(read(jix_ParasGenCheck(chart, &three, &limits, TV_OWN_TRANSACTION)).id, RES_NOT_BLOCK);
}

}  // namespace
}  // namespace pins_attributes_test
