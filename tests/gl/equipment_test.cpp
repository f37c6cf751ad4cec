// Equipment properties: types of a project's declaration pool, properties
// folders of plant objects made through the host's object model, properties
// with their types, values, location marks and names.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <morrin/core/versions.h>
#include <talvex/gl.h>

#include "host/automation_control.h"
#include "records/equip_prop.h"
#include "support/client.h"
#include "support/projects.h"
#include "support/y5.h"

namespace equipment_test {
namespace {

using tvtest::read;

// Lets each call stand alone; tests that need several steps in one transaction use tvtest::Tx
// instead.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
constexpr std::int32_t kPlantType = 0x1101F00;  // a plant object type of the host's choice

// Project P1 with its pool, the types folder and type "Flow" (INT); a plant
// object with its properties folder holding P1 and P2 of type "Flow".
class Equipment : public tvtest::FreshDatabase {
 protected:
  // The steps depend on each other: the pool needs the project, the types folder the pool, and the
  // plant object's descriptor the project id. "Flow" must be made and named before the properties,
  // which are given their type by name. P1 is made before P2, and the tests rely on that order for
  // location values and walks.
  void SetUp() override {
    FreshDatabase::SetUp();
    host_ctl_Reset();
    project = tvtest::makeProject("P1");
    std::uint64_t second = 0, third = 0;
    ASSERT_EQ(read(gl_GlobalDeclCreate("P1", &pool, &second, &third, kOwn)).id, 0u);
    ASSERT_EQ(read(gl_EquipPropTypesCreate(pool, &typesFolder, kOwn)).id, 0u);
    flow = makeType("Flow", 2);
    plant = plantObject(77);
    ASSERT_EQ(read(gl_EquipPropsCreate(&plant, &folder, kOwn)).id, 0u);
    p1 = makeProperty("P1", "Flow");
    p2 = makeProperty("P2", "Flow");
  }
  // The host's state lives outside the database, so it is reset on both sides of a test; a failure
  // injected there must not reach the next one.
  void TearDown() override {
    host_ctl_Reset();
    FreshDatabase::TearDown();
  }
  // Makes the object known to the host and returns the descriptor that the folder calls take. The
  // project id is narrowed to 32 bits here, so the helper holds only for ids that fit.
  OD plantObject(std::int32_t id) {
    OD od{kPlantType, id, 0, 0, SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(project)};
    EXPECT_EQ(host_ctl_ObjectPut(1, &od.objectType, "Reactor"), 0);
    return od;
  }
  // Create calls take no name, so new types and properties get theirs here, in a transaction that
  // must be committed explicitly. A failed ASSERT leaves only this helper, before the commit; the
  // calling test goes on.
  static void rename(std::uint64_t object, const char* name) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectCompleteRename(tx.h(), name, object, 0, 0)).id, 0u) << name;
    tx.commit();
  }
  // Creates, names, then sets the data type code. It checks with EXPECT because a fatal ASSERT can
  // only stand in a function returning void.
  std::uint64_t makeType(const char* name, std::int32_t code) {
    std::uint64_t type = 0;
    EXPECT_EQ(read(gl_EquipPropTypeCreate(typesFolder, &type, kOwn)).id, 0u);
    rename(type, name);
    EXPECT_EQ(read(gl_EquipPropTypeDataTypeSet(type, code, kOwn)).id, 0u);
    return type;
  }
  // Assigns the type by its name, so a type called typeName must already exist in the project's
  // pool.
  std::uint64_t makeProperty(const char* name, const char* typeName) {
    std::uint64_t property = 0;
    EXPECT_EQ(read(gl_EquipPropCreate(folder, &property, kOwn)).id, 0u);
    rename(property, name);
    EXPECT_EQ(read(gl_EquipPropToEquipPropTypeAssign(property, typeName, kOwn)).id, 0u);
    return property;
  }
  // Folds the result code and the text into one string for comparing. Code 80 means no value and
  // gives "(none)" even if the call filled the buffer with a proposal. The buffer holds 256
  // characters and the terminator.
  static std::string value(std::uint64_t property) {
    char buffer[257];
    std::uint32_t id = read(gl_EquipPropValueGet(property, buffer, kOwn)).id;
    return id == 80 ? "(none)" : id ? "(failed)" : buffer;
  }
  // Reads the location mark straight from the stored record, so the check does not depend on the
  // gl_ calls under test. at() throws if the record is too short.
  static int mark(std::uint64_t property) {
    return tvtest::recordBytes(property).at(talvex::rec::equip_prop::location.off);
  }
  // The preset -1 keeps an output that was never written from looking like a data type code.
  static std::int32_t code(std::uint64_t type) {
    std::int32_t c = -1;
    EXPECT_EQ(read(gl_EquipPropTypeDataTypeGet(type, &c, kOwn)).id, 0u);
    return c;
  }
  // Returns the type's name, or the result code in brackets, so that a failed read cannot be taken
  // for a name. Names have at most 24 characters, hence 25 bytes.
  static std::string typeNameOf(std::uint64_t property) {
    TvObjectId type = 0;
    char name[25];
    std::uint32_t id = read(gl_EquipPropTypeGet(property, &type, name, kOwn)).id;
    return id ? "(" + std::to_string(id) + ")" : name;
  }

  std::uint64_t project = 0, pool = 0, typesFolder = 0, flow = 0, folder = 0, p1 = 0, p2 = 0;
  OD plant{};
};

// The steps build on each other: each change of data type starts from the values and marks the
// step before has left, so they cannot be reordered.
TEST_F(Equipment, DataTypeChangesReachEveryPropertyOfTheType) {
  // To a location data type: each property gets the next location value.
  ASSERT_EQ(read(gl_EquipPropTypeDataTypeSet(flow, 9, kOwn)).id, 0u);
  EXPECT_EQ(code(flow), 9);
  // Values are dealt out in the order of the properties: P1 takes L1, and P2 then takes the next
  // one, L2.
  EXPECT_EQ(value(p1), "L1");
  EXPECT_EQ(value(p2), "L2");
  EXPECT_EQ(mark(p1), 1);
  EXPECT_EQ(mark(p2), 1);

  // From one location data type to another: values kept, marks set.
  ASSERT_EQ(read(gl_EquipPropValueSet(p1, "L7", kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EquipPropTypeDataTypeSet(flow, 10, kOwn)).id, 0u);
  EXPECT_EQ(value(p1), "L7");
  EXPECT_EQ(value(p2), "L2");
  EXPECT_EQ(mark(p1), 1);

  // To REAL: marks cleared, values kept.
  ASSERT_EQ(read(gl_EquipPropTypeDataTypeSet(flow, 4, kOwn)).id, 0u);
  // The mark follows the data type and not the text: P2 still reads "L2" under REAL, but is no
  // longer marked as a location.
  EXPECT_EQ(mark(p1), 0);
  EXPECT_EQ(mark(p2), 0);
  EXPECT_EQ(value(p2), "L2");

  // Code 8 is refused and nothing changes.
  std::vector<std::vector<std::uint8_t>> before;
  // Takes the raw records of the type and both properties; together with the object count they
  // show a change that the getters might not.
  for (std::uint64_t o : {flow, p1, p2}) before.push_back(tvtest::recordBytes(o));
  std::uint64_t objects = quassel_ctl_ObjectCount();
  std::uint64_t r = gl_EquipPropTypeDataTypeSet(flow, 8, kOwn);
  EXPECT_EQ(read(r).id, 0x10071u);
  // One result word carries both the code and a location, the number of the place in the call that
  // failed. Checking it pins down which step refused.
  EXPECT_EQ(read(r).location, 4);
  std::vector<std::vector<std::uint8_t>> after;
  for (std::uint64_t o : {flow, p1, p2}) after.push_back(tvtest::recordBytes(o));
  EXPECT_EQ(after, before);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
}

// A failure at the second property undoes the whole change, also inside a
// caller's transaction, which stays usable.
TEST_F(Equipment, AFailedDataTypeChangeLeavesTypeAndPropertiesAsBefore) {
  // A value fitting INT and unlike any location value; if the undo left out P1, it would read "L1"
  // instead of "12".
  ASSERT_EQ(read(gl_EquipPropValueSet(p1, "12", kOwn)).id, 0u);
  std::vector<std::vector<std::uint8_t>> before;
  for (std::uint64_t o : {flow, p1, p2}) before.push_back(tvtest::recordBytes(o));
  // Lets the first value call pass and fails the second, so P1 has already been changed when P2
  // fails and there is something to take back.
  morrin_ctl_FailCall("srv_EquipPropValueSet", 2, 0x2BAD);
  std::uint64_t r = 0;
  {
    tvtest::Tx tx;
    r = gl_EquipPropTypeDataTypeSet(flow, 9, tx.h());
    // Another write under the same handle has to succeed after the failure. The commit then makes
    // everything still pending permanent, so any leftover of the failed change would show in the
    // records compared below.
    ASSERT_EQ(read(srv_ObjectCommentSet(tx.h(), project, "after")).id, 0u);
    tx.commit();
  }
  // Ends the injection before the checks, which make calls of their own.
  morrin_ctl_Reset();
  EXPECT_EQ(read(r).id, 0x2BADu);
  EXPECT_EQ(read(r).location, 12);
  std::vector<std::vector<std::uint8_t>> after;
  for (std::uint64_t o : {flow, p1, p2}) after.push_back(tvtest::recordBytes(o));
  EXPECT_EQ(after, before);
  EXPECT_EQ(value(p1), "12");
}

// Starts from a data type that marks both properties. Setting a unit on the type then clears both
// marks, although the data type is not set again.
TEST_F(Equipment, UnitsOfSixteenCharactersAndTheirMarks) {
  ASSERT_EQ(read(gl_EquipPropTypeDataTypeSet(flow, 12, kOwn)).id, 0u);
  ASSERT_EQ(mark(p1), 1);
  ASSERT_EQ(read(gl_EquipPropTypeMeasurementUnitSet(flow, "cubic-metres/day", kOwn)).id, 0u);
  EXPECT_EQ(mark(p1), 0);
  EXPECT_EQ(mark(p2), 0);
  // Sixteen characters and the terminator; "cubic-metres/day" fills the buffer exactly.
  char unit[17];
  ASSERT_EQ(read(gl_EquipPropTypeMeasurementUnitGet(flow, unit, kOwn)).id, 0u);
  EXPECT_STREQ(unit, "cubic-metres/day");
  // An empty type name means the property's own type, so the unit set on "Flow" comes back through
  // P1.
  ASSERT_EQ(read(gl_EquipPropMeasurementUnitGet(p1, "", unit, kOwn)).id, 0u);
  EXPECT_STREQ(unit, "cubic-metres/day");
  // Seventeen characters are one too many. The text is refused rather than cut, and the earlier
  // unit stays.
  EXPECT_EQ(read(gl_EquipPropTypeMeasurementUnitSet(flow, "seventeen-chars!!", kOwn)).id, RES_INVALID_VALUE);
  ASSERT_EQ(read(gl_EquipPropTypeMeasurementUnitGet(flow, unit, kOwn)).id, 0u);
  EXPECT_STREQ(unit, "cubic-metres/day");
}

TEST_F(Equipment, PropertiesFolderOfAPlantObjectAndTheHostsHandles) {
  std::uint64_t found = 0;
  ASSERT_EQ(read(gl_EquipPropsIdGet(&plant, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, folder);
  EXPECT_EQ(tvtest::kindOf(folder), OK_EQUIP_PROPS_FOLDER);

  // A second object that has no folder yet, so the failed creation can be told from one that had
  // nothing to do.
  OD second = plantObject(78);
  // Both counts are taken before the failure: the call must close the host handles it opened and
  // leave no half-made folder in the database.
  std::uint64_t handles = host_ctl_LiveHandles();
  std::uint64_t objects = quassel_ctl_ObjectCount();
  host_ctl_FailCall("AUTCreateObject", 1);
  std::uint64_t made = 5;
  std::uint64_t r = gl_EquipPropsCreate(&second, &made, kOwn);
  EXPECT_EQ(read(r).id, 0x2015Bu);
  EXPECT_EQ(read(r).location, 7);
  EXPECT_EQ(host_ctl_LiveHandles(), handles);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  // The variable still holds the first object's folder, so the 0 checked next shows that a failed
  // look-up clears it.
  EXPECT_EQ(read(gl_EquipPropsIdGet(&second, &found, kOwn)).id, RES_NO_EQUIP_PROPS_FOLDER);
  EXPECT_EQ(found, 0u);

  host_ctl_Reset();
  ASSERT_EQ(read(gl_EquipPropsCreate(&second, &made, kOwn)).id, 0u);
  // The successful path has to balance its handles as well; a leak would raise the count by this
  // point.
  EXPECT_EQ(host_ctl_LiveHandles(), handles);
  ASSERT_EQ(read(gl_EquipPropsIdGet(&second, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, made);
  EXPECT_NE(made, folder);

  // Built by hand rather than through plantObject, so the host was never told of object 4242 and
  // the creation fails on it.
  OD unknown{kPlantType, 4242, 0, 0, SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(project)};
  EXPECT_EQ(read(gl_EquipPropsCreate(&unknown, &made, kOwn)).id, 0x2014Bu);
  EXPECT_EQ(host_ctl_LiveHandles(), handles);
}

TEST_F(Equipment, TypeAssignmentsAndLookUpByTypeName) {
  std::uint64_t level = makeType("Level", 4);
  // An unknown type name is refused with code 24 and the property keeps the type it had.
  EXPECT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p1, "Nope", kOwn)).id, 24u);
  EXPECT_EQ(typeNameOf(p1), "Flow");

  TvObjectId found = 0;
  // Looks a property up by the name of its type, not by its own name. Both properties are of
  // "Flow" here, and the first one, P1, is returned.
  ASSERT_EQ(read(gl_EquipPropIdGet(&plant, "Flow", &found, kOwn)).id, 0u);
  EXPECT_EQ(found, p1);
  // The versioned entry point has to have the same effect as the plain one: P2 moves to "Level"
  // and is then found under that name.
  ASSERT_EQ(read(gl_EquipPropToEquipPropTypeAssign_V7_0_12(p2, "Level", kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EquipPropIdGet(&plant, "Level", &found, kOwn)).id, 0u);
  EXPECT_EQ(found, p2);
  EXPECT_EQ(read(gl_EquipPropIdGet(&plant, "level", &found, kOwn)).id, RES_NO_EQUIP_PROP);  // names match exactly
  EXPECT_EQ(found, 0u);

  // A type read by name, whatever the property's own type.
  std::int32_t c = 0;
  // P1 is of "Flow" with code 2, yet naming "Level" gives 4; an empty name falls back to P1's own
  // type and gives 2.
  ASSERT_EQ(read(gl_EquipPropDataTypeGet(p1, "Level", &c, kOwn)).id, 0u);
  EXPECT_EQ(c, 4);
  ASSERT_EQ(read(gl_EquipPropDataTypeGet(p1, "", &c, kOwn)).id, 0u);
  EXPECT_EQ(c, 2);

  // An empty name takes the type away.
  ASSERT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p1, "", kOwn)).id, 0u);
  EXPECT_EQ(typeNameOf(p1), "(" + std::to_string(RES_EQUIP_PROP_WITHOUT_TYPE) + ")");
  EXPECT_EQ(read(gl_EquipPropDataTypeGet(p1, "", &c, kOwn)).id, RES_EQUIP_PROP_WITHOUT_TYPE);
  // The type "Flow" still exists, but P1 has no type and P2 is of "Level", so no property of the
  // object matches.
  EXPECT_EQ(read(gl_EquipPropIdGet(&plant, "Flow", &found, kOwn)).id, RES_NO_EQUIP_PROP);

  // A value that does not suit the type keeps the property from it.
  ASSERT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p1, "Level", kOwn)).id, 0u);
  // 2.5 is a valid REAL but no INT. It is set while P1 is of "Level", so the later move to "Flow"
  // has to check the value already stored.
  ASSERT_EQ(read(gl_EquipPropValueSet(p1, "2.5", kOwn)).id, 0u);
  EXPECT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p1, "Flow", kOwn)).id, 0x10014u);
  EXPECT_EQ(typeNameOf(p1), "Level");
  (void)level;

  // An object with no properties folder gives the same code as a folder without a match, so
  // callers cannot tell the two apart by it.
  OD bare = plantObject(79);
  EXPECT_EQ(read(gl_EquipPropIdGet(&bare, "Flow", &found, kOwn)).id, RES_NO_EQUIP_PROP);
}

TEST_F(Equipment, TypesOfAProjectOneByOne) {
  TvObjectId type = 0;
  char name[25];
  std::uint64_t r = gl_EquipPropTypesGet(MODE_FIRST, project, &type, name, kOwn);
  // With a single type the very first call reports RES_LAST_ITEM. That is a success with valid
  // outputs, and a caller accepting only 0 would lose the item.
  EXPECT_EQ(read(r).id, RES_LAST_ITEM);
  EXPECT_EQ(type, flow);
  EXPECT_STREQ(name, "Flow");
  // Going on needs no project id: 0 is passed, and the walk begun above answers that it has ended.
  EXPECT_EQ(read(gl_EquipPropTypesGet(MODE_NEXT, 0, &type, name, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(type, 0u);

  std::uint64_t other = tvtest::makeProject("P2");  // no pool
  // A project without a pool is an empty walk and not an error, while asking for its types folder
  // by id fails with a code of its own.
  EXPECT_EQ(read(gl_EquipPropTypesGet(MODE_FIRST, other, &type, name, kOwn)).id, RES_NO_ITEM);

  TvObjectId found = 0;
  ASSERT_EQ(read(gl_EquipPropTypesIdGet(project, &found, kOwn)).id, 0u);
  EXPECT_EQ(found, typesFolder);
  EXPECT_EQ(read(gl_EquipPropTypesIdGet(other, &found, kOwn)).id, RES_NO_EQUIP_PROP_TYPES_FOLDER);
  // The output is cleared before the own transaction begins: a failed begin
  // leaves no earlier id in it.
  found = typesFolder;
  morrin_ctl_FailCall("srv_TransactionBegin", 1, RES_NO_MEMORY);
  // The result is kept so that the injection can be lifted before anything is checked.
  const tvtest::Word failedBegin = read(gl_EquipPropTypesIdGet(project, &found, kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(failedBegin.id, RES_NO_MEMORY);
  EXPECT_EQ(failedBegin.location, 1);
  EXPECT_EQ(found, 0u);
  ASSERT_EQ(read(gl_EquipPropTypeIdGet(project, "Flow", &found, kOwn)).id, 0u);
  EXPECT_EQ(found, flow);
  EXPECT_EQ(read(gl_EquipPropTypeIdGet(project, "Nope", &found, kOwn)).id, RES_NO_EQUIP_PROP_TYPE);
  EXPECT_EQ(found, 0u);
}

TEST_F(Equipment, PropertiesOfATypeAndOfAFolder) {
  TvObjectId property = 9;
  // Id 0 counts as a type without properties, whereas an existing object of another kind is
  // refused; in that case the output is cleared from 9 to 0.
  EXPECT_EQ(read(gl_EquipPropTypeInstanceIdsGet(MODE_FIRST, 0, &property, kOwn)).id, RES_NO_ITEM);
  std::uint64_t r = gl_EquipPropTypeInstanceIdsGet(MODE_FIRST, folder, &property, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(property, 0u);

  std::vector<std::uint64_t> got;
  std::vector<std::uint32_t> codes;
  // Code 0 means an item with more to follow, RES_LAST_ITEM an item that is the last; anything
  // else ends the loop without one. The loop goes past the last item on purpose: P1 gives 0, P2
  // gives RES_LAST_ITEM and the third call RES_NO_ITEM.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t id = read(gl_EquipPropTypeInstanceIdsGet(mode, flow, &property, kOwn)).id;
    codes.push_back(id);
    if (id != 0 && id != RES_LAST_ITEM) break;
    got.push_back(property);
  }
  EXPECT_EQ(got, (std::vector<std::uint64_t>{p1, p2}));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, RES_LAST_ITEM, RES_NO_ITEM}));

  // Takes the type from P2 to show that a folder's walk still returns a property without type,
  // with an empty name.
  ASSERT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p2, "", kOwn)).id, 0u);
  char name[25];
  ASSERT_EQ(read(gl_EquipPropertiesGet(MODE_FIRST, folder, &property, name, kOwn)).id, 0u);
  EXPECT_EQ(property, p1);
  // The text is the name of the property's type, "Flow", and not the property's own name "P1".
  EXPECT_STREQ(name, "Flow");
  ASSERT_EQ(read(gl_EquipPropertiesGet(MODE_NEXT, folder, &property, name, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(property, p2);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(read(gl_EquipPropertiesGet(MODE_NEXT, folder, &property, name, kOwn)).id, RES_NO_ITEM);
  // MODE_NEXT must name the folder the walk began with; another object is refused instead of being
  // answered with the end of the walk.
  EXPECT_EQ(read(gl_EquipPropertiesGet(MODE_NEXT, flow, &property, name, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Equipment, ValuesAndTheirRefusals) {
  char buffer[257];
  // Filled with 'x' so that the empty string below must have been written by the call.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(read(gl_EquipPropValueGet(p1, buffer, kOwn)).id, 80u);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(read(gl_EquipPropValueSet(p1, "-123", kOwn)).id, 0u);
  EXPECT_EQ(value(p1), "-123");

  // One character over the 256 allowed. The string must outlive the table, which holds only a
  // pointer to its text.
  std::string tooLong(257, '1');
  struct Case {
    const char* value;
    std::uint32_t expected;
  } cases[] = {{"abc", RES_VALUE_SYNTAX}, {"70000", RES_VALUE_SYNTAX}, {tooLong.c_str(), RES_INVALID_VALUE}};
  // "abc" is no number and 70000 is above the INT limit of 32767, so both fail on syntax; the long
  // one consists of digits and fails on its length. After each refusal the old value must still be
  // there.
  for (const Case& c : cases) {
    EXPECT_EQ(read(gl_EquipPropValueSet(p1, c.value, kOwn)).id, c.expected) << c.value;
    EXPECT_EQ(value(p1), "-123");
  }

  // To a location data type: every property takes the next location value.
  // One without value reads as the next free one; a value another property
  // holds is refused.
  ASSERT_EQ(read(gl_EquipPropTypeDataTypeSet(flow, 11, kOwn)).id, 0u);
  // Coming from INT, the old value "-123" is replaced; only a change between two location data
  // types keeps what was there.
  EXPECT_EQ(value(p1), "L1");
  // An empty text removes the value. P1 still holds L1, so the next free location is L2.
  ASSERT_EQ(read(gl_EquipPropValueSet(p2, "", kOwn)).id, 0u);
  // The code still says that there is no value although the buffer holds a proposal; callers must
  // look at the code before they use the text.
  EXPECT_EQ(read(gl_EquipPropValueGet(p2, buffer, kOwn)).id, 80u);
  EXPECT_STREQ(buffer, "L2");
  // Gives the same proposal as the value getter, but with code 0.
  ASSERT_EQ(read(gl_EquipPropLocationValueGet(p2, buffer, kOwn)).id, 0u);
  EXPECT_STREQ(buffer, "L2");
  EXPECT_EQ(read(gl_EquipPropValueSet(p2, "L1", kOwn)).id, 0x103E0u);
  // Neither the proposal read before nor the refused L1 has been stored: P2 is still without
  // value.
  EXPECT_EQ(value(p2), "(none)");
}

TEST_F(Equipment, DisplayNamesAndPropertyNames) {
  char text[25];
  ASSERT_EQ(read(gl_EquipPropTypeDisplayNameSet(flow, "Flow rate", kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EquipPropTypeDisplayNameGet(flow, text, kOwn)).id, 0u);
  EXPECT_STREQ(text, "Flow rate");
  ASSERT_EQ(read(gl_EquipPropDisplayNameSet(p1, "Inlet", kOwn)).id, 0u);
  // A null pointer is accepted as the second argument here; the test of cleared outputs passes an
  // empty text in the same place.
  ASSERT_EQ(read(gl_EquipPropDisplayNameGet(p1, nullptr, text, kOwn)).id, 0u);
  EXPECT_STREQ(text, "Inlet");

  std::string tooLong(25, 'd');
  struct Case {
    const char* text;
    std::uint32_t expected;
  } cases[] = {{"a/b", 0x1000A}, {" lead", 0x1000B}, {tooLong.c_str(), RES_INVALID_VALUE}};
  // Runs each text through both setters, which must agree on the code: one for a forbidden
  // character, one for a leading blank and one for the length of 25.
  for (const Case& c : cases) {
    EXPECT_EQ(read(gl_EquipPropDisplayNameSet(p1, c.text, kOwn)).id, c.expected) << c.text;
    EXPECT_EQ(read(gl_EquipPropTypeDisplayNameSet(flow, c.text, kOwn)).id, c.expected) << c.text;
  }
  ASSERT_EQ(read(gl_EquipPropDisplayNameGet(p1, nullptr, text, kOwn)).id, 0u);
  EXPECT_STREQ(text, "Inlet");
  // A type's id is refused by the property's reader, even though the type has a display name of
  // its own.
  EXPECT_EQ(read(gl_EquipPropDisplayNameGet(flow, nullptr, text, kOwn)).id, RES_WRONG_KIND);

  // The name is still "P1" after the display name became "Inlet"; the two are stored apart.
  ASSERT_EQ(read(gl_EquipPropNameGet(p1, text, kOwn)).id, 0u);
  EXPECT_STREQ(text, "P1");
  // The buffer carries the wished name in and the resulting name out, so it must be writable and
  // have room for a longer result.
  char name[25] = "Spare";
  ASSERT_EQ(read(gl_EquipPropNameGenerate(p1, name, kOwn)).id, 0u);
  EXPECT_STREQ(name, "Spare");  // free: as it was
  // P2 already has this name in the same folder, so a digit is appended and "P21" comes back.
  std::strcpy(name, "P2");
  ASSERT_EQ(read(gl_EquipPropNameGenerate(p1, name, kOwn)).id, 0u);
  EXPECT_STREQ(name, "P21");  // taken: the server's name made from it
  EXPECT_EQ(read(gl_EquipPropNameGenerate(flow, name, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(Equipment, NumberRangeIsSetUpOnFirstRead) {
  // Preset to -1 so that both ends of the range are known to be written: nothing was set before,
  // and the first read still gives 1 to 32767.
  std::int32_t range[2] = {-1, -1};
  ASSERT_EQ(read(gl_EquipPropTypesNumberRangeGet(project, range, kOwn)).id, 0u);
  EXPECT_EQ(range[0], 1);
  EXPECT_EQ(range[1], 32767);
  // The range is read through the project, set through a type and read again through the pool; all
  // three ids lead to the same pair of numbers.
  ASSERT_EQ(read(gl_EquipPropTypesNumberRangeSet(flow, 5, 10, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EquipPropTypesNumberRangeGet(pool, range, kOwn)).id, 0u);
  EXPECT_EQ(range[0], 5);
  EXPECT_EQ(range[1], 10);
  std::uint64_t other = tvtest::makeProject("P2");
  // With no pool there is nowhere to set up a range, so the read fails instead of returning the
  // default.
  EXPECT_EQ(read(gl_EquipPropTypesNumberRangeGet(other, range, kOwn)).id, RES_NO_DECL_POOL);
}

// The readers clear their outputs before their transaction begins: a call
// in a caller's handle that names no open transaction is refused at its
// begin and leaves no earlier answer in its output.
TEST_F(Equipment, ReadersClearTheirOutputsBeforeTheirTransactionBegins) {
  constexpr TvTransaction kNotOpen = 60;
  // The table hands each call one raw buffer; these three casts give it the pointer type that the
  // reader expects.
  auto id = [](void* out) { return static_cast<TvObjectId*>(out); };
  auto text = [](void* out) { return static_cast<char*>(out); };
  auto code = [](void* out) { return static_cast<std::int32_t*>(out); };
  struct Case {
    const char* reader;
    std::size_t bytes;  // the output the call clears
    // Wraps readers of different signatures in one form. The lambdas capture by reference, which
    // holds because the table is used up within this test.
    std::function<TvResult(void*)> call;
    // The location expected for the refused begin. It is 1 except for gl_EquipPropNameGet, which
    // reports 5.
    std::uint16_t beginAt;
  } cases[] = {
      {"gl_EquipPropTypesIdGet", 8, [&](void* o) { return gl_EquipPropTypesIdGet(project, id(o), kNotOpen); }, 1},
      {"gl_EquipPropTypeIdGet", 8, [&](void* o) { return gl_EquipPropTypeIdGet(project, "Flow", id(o), kNotOpen); }, 1},
      {"gl_EquipPropsIdGet", 8, [&](void* o) { return gl_EquipPropsIdGet(&plant, id(o), kNotOpen); }, 1},
      {"gl_EquipPropIdGet", 8, [&](void* o) { return gl_EquipPropIdGet(&plant, "Flow", id(o), kNotOpen); }, 1},
      {"gl_EquipPropTypeInstanceIdsGet", 8,
       [&](void* o) { return gl_EquipPropTypeInstanceIdsGet(MODE_FIRST, flow, id(o), kNotOpen); }, 1},
      {"gl_EquipPropTypesGet (type)", 8,
       [&](void* o) {
         // This reader has two outputs. Each has its own row in the table, and the one not under
         // test goes to a local.
         char name[25];
         return gl_EquipPropTypesGet(MODE_FIRST, project, id(o), name, kNotOpen);
       },
       1},
      {"gl_EquipPropTypesGet (name)", 25,
       [&](void* o) {
         TvObjectId type = 0;
         return gl_EquipPropTypesGet(MODE_FIRST, project, &type, text(o), kNotOpen);
       },
       1},
      {"gl_EquipPropertiesGet", 25,
       [&](void* o) {
         TvObjectId property = 0;
         return gl_EquipPropertiesGet(MODE_FIRST, folder, &property, text(o), kNotOpen);
       },
       1},
      {"gl_EquipPropTypeGet", 25,
       [&](void* o) {
         TvObjectId type = 0;
         return gl_EquipPropTypeGet(p1, &type, text(o), kNotOpen);
       },
       1},
      {"gl_EquipPropTypeDisplayNameGet", 25, [&](void* o) { return gl_EquipPropTypeDisplayNameGet(flow, text(o), kNotOpen); }, 1},
      {"gl_EquipPropDisplayNameGet", 25,
       [&](void* o) { return gl_EquipPropDisplayNameGet(p1, "", text(o), kNotOpen); }, 1},
      {"gl_EquipPropTypeDataTypeGet", 4, [&](void* o) { return gl_EquipPropTypeDataTypeGet(flow, code(o), kNotOpen); }, 1},
      {"gl_EquipPropDataTypeGet", 4, [&](void* o) { return gl_EquipPropDataTypeGet(p1, "", code(o), kNotOpen); }, 1},
      {"gl_EquipPropTypeMeasurementUnitGet", 17,
       [&](void* o) { return gl_EquipPropTypeMeasurementUnitGet(flow, text(o), kNotOpen); }, 1},
      {"gl_EquipPropMeasurementUnitGet", 17,
       [&](void* o) { return gl_EquipPropMeasurementUnitGet(p1, "", text(o), kNotOpen); }, 1},
      {"gl_EquipPropValueGet", 257, [&](void* o) { return gl_EquipPropValueGet(p1, text(o), kNotOpen); }, 1},
      {"gl_EquipPropLocationValueGet", 257,
       [&](void* o) { return gl_EquipPropLocationValueGet(p1, text(o), kNotOpen); }, 1},
      {"gl_EquipPropTypesNumberRangeGet", 8,
       [&](void* o) { return gl_EquipPropTypesNumberRangeGet(pool, code(o), kNotOpen); }, 1},
      {"gl_EquipPropNameGet", 25, [&](void* o) { return gl_EquipPropNameGet(p1, text(o), kNotOpen); }, 5},
  };
  for (const Case& c : cases) {
    // The largest output has 257 bytes, and one more serves as a guard. The alignment of 8 is
    // needed because the buffer is also used as an object id.
    alignas(8) unsigned char out[258];
    // A pattern other than zero, so that cleared bytes and untouched ones can be told apart.
    std::memset(out, 0x5A, sizeof out);
    const tvtest::Word w = read(c.call(out));
    EXPECT_EQ(w.id, TMS_BAD_HANDLE) << c.reader;
    EXPECT_EQ(w.location, c.beginAt) << c.reader;
    EXPECT_EQ(std::vector<unsigned char>(out, out + c.bytes), std::vector<unsigned char>(c.bytes, 0)) << c.reader;
    // The byte just behind the output must keep the pattern: for a data type code that is out[4],
    // for a value out[257], the last of the buffer.
    EXPECT_EQ(out[c.bytes], 0x5A) << c.reader << ": no byte past the output";
  }
}

TEST_F(Equipment, OverLongNamesAreRefusedWithoutTouchingTheCallersText) {
  // One character over the limit of 24. The copy is compared at the end and would show a reader
  // that padded or cut the text in place.
  std::string longName(25, 'N');
  std::string copy = longName;
  TvObjectId id = 0;
  std::int32_t c = 0;
  char unit[17];
  EXPECT_EQ(read(gl_EquipPropTypeIdGet(project, longName.c_str(), &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EquipPropIdGet(&plant, longName.c_str(), &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EquipPropDataTypeGet(p1, longName.c_str(), &c, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EquipPropMeasurementUnitGet(p1, longName.c_str(), unit, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EquipPropToEquipPropTypeAssign(p1, longName.c_str(), kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(longName, copy);
  // The refused assignment must also have left the property's type alone.
  EXPECT_EQ(typeNameOf(p1), "Flow");
  // Short names are not padded in place: a text in read-only memory is taken.
  ASSERT_EQ(read(gl_EquipPropTypeIdGet(project, "Flow", &id, kOwn)).id, 0u);
}

}  // namespace
}  // namespace equipment_test
