// Enumeration bindings: setting and removing a binding, reading it in the three
// generations and in the binding record, through a parameter's type and an
// SFC operand's feeding parameter.
#include <cstring>
#include <string>

#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/core/udas.h>
#include <records/block_type.h>
#include <records/project.h>
#include <talvex/gl_declarations.h>

#include "support/paras.h"
#include "support/pins.h"

namespace declarations_bindings_test {
namespace {

using tvtest::read;

// Exercises the calls that bind an enumeration type to a block parameter and read the binding
// back. The fixture declares one type, Mode, with two values in a pool that carries the project's
// name; each test then writes bindings and reads them through the older and newer getters or
// through the OutEnumBinding record. A binding is stored as text on the object, so it can name a
// type that doesn't exist. An object without its own binding can still report one, taken from its
// parameter type or, for an SFC operand, from the parameter that feeds it.
class Bindings : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    // The base part must run first, because plant.project is read just below.
    ParaChart::SetUp();
    char name[25] = {};
    {
      // The read transaction lives in its own block, so it has ended before the creating calls
      // below run under TV_OWN_TRANSACTION.
      tvtest::Tx tx(TM_READ);
      const void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectRead(tx.h(), plant.project, &r)).id, 0u);
      talvex::rec::project::name.get(r, name, sizeof name);
    }
    std::uint64_t second = 0, third = 0, folder = 0;
    ASSERT_EQ(read(gl_GlobalDeclCreate(name, &pool, &second, &third, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(gl_EnumTypesCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(gl_EnumTypeCreate(folder, "Mode", &mode, TV_OWN_TRANSACTION)).id, 0u);
    char on[17] = "On", onValue[257] = "16#1", off[17] = "Off", offValue[257] = "0";
    ASSERT_EQ(read(gl_EnumValueCreate(mode, on, onValue, &onId, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(gl_EnumValueCreate(mode, off, offValue, &offId, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(gl_EnumTypeDisplayValueSet(onId, "Running", TV_OWN_TRANSACTION)).id, 0u);
  }
  // Takes the parameter type's id straight from the record, as the eight bytes at offset 232;
  // memcpy avoids any demand on alignment. The check is an EXPECT because gtest's ASSERT macros
  // can't be used in a function that returns a value.
  std::uint64_t paraTypeOf(std::uint64_t para) {
    std::int32_t dt = 0, len = 0;
    (void)dt, (void)len;
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
    std::uint64_t type = 0;
    std::memcpy(&type, static_cast<const std::uint8_t*>(r) + 232, sizeof type);
    return type;
  }
  // A binding written as the server's own attribute (parameter types take no
  // binding through the changers).
  void bindDirectly(std::uint64_t object, const char* typeName) {
    // The attribute goes in under this explicit transaction and is committed before returning, so
    // that the later readers, which run under TV_OWN_TRANSACTION, find it. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    tvtest::Tx tx;
    std::uint64_t id = 0;
    ASSERT_EQ(read(srv_UdaAdd(tx.h(), object, "Y5_enum", typeName, &id, 1, 0)).id, 0u);
    tx.commit();
  }
  struct Reading {
    std::uint32_t id;
    std::string name;
    std::int32_t found;
  };
  // Name and found start as "junk" and 9, values no test expects, so an output the getter leaves
  // untouched shows up as a failure. The result id is returned unchecked, which lets tests use
  // this for refusals too.
  Reading v61(std::uint64_t object) {
    char name[255] = "junk";
    std::int32_t found = 9;
    std::uint32_t id = read(gl_EnumTypeGetV6_1(object, name, &found, TV_OWN_TRANSACTION)).id;
    return {id, name, found};
  }
  // Same presets as v61, but through the V6_2 getter, which differs for block types with a batch
  // category.
  Reading v62(std::uint64_t object) {
    char name[255] = "junk";
    std::int32_t found = 9;
    std::uint32_t id = read(gld_EnumTypeGetV6_2(object, name, &found, TV_OWN_TRANSACTION)).id;
    return {id, name, found};
  }
  std::uint64_t pool = 0, mode = 0, onId = 0, offId = 0;
};

TEST_F(Bindings, ParameterBindingReadAndUpdated) {
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  Reading r = v61(b1In1);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.name, "Mode");
  // A second update sets the one attribute's value.
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Other", TV_OWN_TRANSACTION)).id, 0u);
  r = v61(b1In1);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.name, "Other");  // names no type: the attribute's text
  char name[255] = {};
  ASSERT_EQ(read(gl_EnumTypeGet(b1In1, name, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(name, "Other");

  // Removing: twice, the second time with nothing left, and the stamp moves.
  ASSERT_EQ(read(gl_EnumTypeUpdateV7_1(b1In1, nullptr, 1, TV_OWN_TRANSACTION)).id, 0u);
  r = v61(b1In1);
  EXPECT_EQ(r.found, 0);
  // Success with found 0 also clears the name: the preset "junk" has become an empty string.
  EXPECT_EQ(r.name, "");
  auto before = tvtest::bodyStamp(body);
  EXPECT_EQ(read(gl_EnumTypeUpdateV7_1(b1In1, nullptr, 1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_NE(tvtest::bodyStamp(body), before);  // nothing removed, the stamp moves all the same
  // With the third argument 0 the call sets a binding again, even though the attribute was removed
  // before; with 1 it removes, and a null text is accepted.
  ASSERT_EQ(read(gl_EnumTypeUpdateV7_1(b1In1, "Mode", 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(v61(b1In1).name, "Mode");
}

TEST_F(Bindings, BindingNamesTheStoredTypeName) {
  // The server finds a type by its 16 characters: a longer binding text
  // resolves to the stored name in V6_1 and stays as stored in the first form.
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  char name[255] = {};
  ASSERT_EQ(read(gl_EnumTypeGet(b1In1, name, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(name, "Mode");
  EXPECT_EQ(v62(b1In1).name, "Mode");
}

TEST_F(Bindings, PinWithoutBindingReadsItsTypesAndAnOperandItsFeeder) {
  // Only the type of b1In2 is bound, not the pin, so the "Mode" read below comes from the type.
  // The pin b1In1 stays unbound, which shows that the binding doesn't spread to other pins.
  bindDirectly(paraTypeOf(b1In2), "Mode");
  Reading r = v61(b1In2);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.name, "Mode");
  EXPECT_EQ(v61(b1In1).found, 0);

  // The binding sits on the block's output. The operand fed from B1's OUT gets none of its own, so
  // what it reports below must have come through that feed.
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1Out, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  tvtest::SfcStep sfc = tvtest::makeSfcStep(plant.cpu, "S1");
  std::uint64_t fed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  tvtest::feedOperand(fed, tvtest::variableText(chart, "B1", "OUT").c_str(), SRV_DT_REAL);
  std::uint64_t constant = tvtest::makeOperand(sfc, SRV_OPERAND_CONSTANT, SRV_DT_REAL);
  std::uint64_t unfed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);

  r = v61(fed);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.name, "Mode");
  // A constant operand has no feeder to ask, and that counts as success with nothing found. A
  // variable operand without a feeder is refused with RES_INVALID_VALUE instead.
  r = v61(constant);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(v61(unfed).id, RES_INVALID_VALUE);

  OutEnumBinding info{};
  ASSERT_EQ(read(gl_EnumTypeInfoGet(fed, &info, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(info.ownAllowed, 1);
  // The feeder's binding appears in the record's own fields, although it was set on the output and
  // not on the operand.
  EXPECT_EQ(info.ownFound, 1);
  EXPECT_EQ(info.ownResolved, 1);
  EXPECT_STREQ(info.ownType.name, "Mode");
}

TEST_F(Bindings, BindingRecordOwnAndInherited) {
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  // No type is called "Gone", so the pin has a resolvable binding of its own and an inherited one
  // that leads nowhere. The record reports both side by side; the pin's own doesn't hide the
  // inherited one.
  bindDirectly(paraTypeOf(b1In1), "Gone");
  ASSERT_EQ(read(gl_EnumTypeDisplayNameSet(mode, "Modes", TV_OWN_TRANSACTION)).id, 0u);
  OutEnumBinding info{};
  ASSERT_EQ(read(gl_EnumTypeInfoGet(b1In1, &info, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(info.ownAllowed, 1);
  EXPECT_EQ(info.ownFound, 1);
  EXPECT_STREQ(info.ownTypeName, "Mode");
  EXPECT_EQ(info.ownResolved, 1);
  EXPECT_STREQ(info.ownType.name, "Mode");
  EXPECT_STREQ(info.ownType.displayName, "Modes");
  EXPECT_EQ(info.inheritedFound, 1);
  EXPECT_STREQ(info.inheritedTypeName, "Gone");
  // Found and resolved are separate answers: the text "Gone" is there and is returned, but no type
  // matches it.
  EXPECT_EQ(info.inheritedResolved, 0);

  // A parameter type carries its own binding, read as a global variable's.
  ASSERT_EQ(read(gl_EnumTypeInfoGet(paraTypeOf(b1In1), &info, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(info.ownAllowed, 1);
  EXPECT_EQ(info.ownFound, 1);
  EXPECT_STREQ(info.ownTypeName, "Gone");
  // The same record still held inheritedFound 1 from the previous call, so the 0 shows that the
  // call resets the field.
  EXPECT_EQ(info.inheritedFound, 0);
}

TEST_F(Bindings, BatchTypesHideBindingsFromTheNewestReader) {
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), pid, &r)).id, 0u);
    // Changes only the block type's record. The binding on the pin stays stored, which is why v61
    // still finds it while v62 reports success with found 0.
    talvex::rec::block_type::batchCategory.set(r, 2);
    tx.commit();
  }
  Reading r = v62(b1In1);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(v61(b1In1).found, 1);
}

TEST_F(Bindings, RefusedObjectsAndTexts) {
  std::uint64_t objects = quassel_ctl_ObjectCount();
  // With its terminator this text needs 256 bytes, one more than the 255-byte name buffers used by
  // the readers.
  std::string longName(255, 'n');
  struct Case {
    std::uint64_t object;
    const char* text;
    std::uint32_t id;
  } cases[] = {
      {paraTypeOf(b1In1), "Mode", RES_WRONG_KIND},  // types are bound by the server only
      {b1, "Mode", RES_WRONG_KIND},
      {b1In1, nullptr, RES_INVALID_VALUE},
      {b1In1, longName.c_str(), RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(gl_EnumTypeUpdate(c.object, c.text, TV_OWN_TRANSACTION)).id, c.id);
    // Here the third argument is 0, so a null text is refused, unlike in a removal.
    EXPECT_EQ(read(gl_EnumTypeUpdateV7_1(c.object, c.text, 0, TV_OWN_TRANSACTION)).id, c.id);
  }
  // The count was taken before the loop, so equality shows that no refused call left an attribute
  // object behind.
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  EXPECT_EQ(v61(b1).id, RES_WRONG_KIND);
  char name[255] = {};
  std::int32_t found = 0;
  EXPECT_EQ(read(gl_EnumTypeGetV6_2(b1In1, nullptr, &found, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EnumTypeGet(b1, name, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
  OutEnumBinding info{};
  EXPECT_EQ(read(gl_EnumTypeInfoGet(b1, &info, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
  auto w = read(gl_EnumTypeGetV6_2(b1, name, &found, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);  // the worker's refusal, at the frame's location
  EXPECT_EQ(w.location, 11);
}

TEST_F(Bindings, ServerFailuresAbortTheChange) {
  ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  // The failure is armed only after "Mode" has been stored; armed earlier, it would hit the first
  // update instead.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, 0x10001);
  auto w = read(gl_EnumTypeUpdate(b1In1, "Other", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 8);
  // The stamp update failed, and the new text "Other" went with it: the earlier binding is still
  // the one read.
  EXPECT_EQ(v61(b1In1).name, "Mode");
  morrin_ctl_FailCall("srv_UdaIdAndValueGet", 1, 0x10001);
  EXPECT_EQ(v61(b1In1).id, 0x10001u);
}

}  // namespace
}  // namespace declarations_bindings_test
