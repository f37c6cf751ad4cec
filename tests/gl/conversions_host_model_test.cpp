// The host's automation object model that descriptors convert to and from:
// objects by descriptor, handles, arrays, links, names and attributes,
// environments and plants.
#include <gtest/gtest.h>

#include <array>

#include <bostrel.h>
#include <clemmit.h>

#include "host/automation_control.h"

namespace conversions_host_model_test {
namespace {

using Six = std::array<std::int32_t, 6>;

// Exercises the host's object model through its handles: creating objects below others, finding
// them by descriptor, linking them and reading names and attributes. sixOf turns a handle into its
// six descriptor numbers, so that two handles can be compared by the object they name instead of
// by pointer. The fixture notes the live handles and arrays before a test and compares them
// afterwards, so a test has to release the handles it obtained and delete its arrays. Handles read
// out of an array belong to the array and are not released.
Six sixOf(AUTOBJECT o) {
  return {AUTGetObjectType(o), AUTGetObjectID(o), AUTGetUnitType(o),
          AUTGetUnitID(o),     AUTGetEnvType(o),  AUTGetEnvID(o)};
}

class HostModel : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ctl_Reset();
    // The baseline is taken after the reset, so that it describes the state the test really starts
    // from.
    handles_ = host_ctl_LiveHandles();
    arrays_ = host_ctl_LiveArrays();
  }
  void TearDown() override {
    // Compared before the reset below, which could otherwise hide what the test left behind.
    EXPECT_EQ(host_ctl_LiveHandles(), handles_) << "handles left";
    EXPECT_EQ(host_ctl_LiveArrays(), arrays_) << "arrays left";
    host_ctl_Reset();
  }
  std::uint64_t handles_ = 0, arrays_ = 0;
};

TEST_F(HostModel, PlantsEnvironmentsAndObjectsBelowThem) {
  // The numbers stand in the order sixOf returns: object type and id, unit type and id,
  // environment type and id.
  const std::int32_t plantOd[6] = {AUT_TYPE_PLANT, 0x500, 0, 0, 0, 0};
  ASSERT_EQ(host_ctl_ObjectPut(1, plantOd, "Plant"), 0);
  AUTOBJECT plant = AUTGetObject(AUT_TYPE_PLANT, 0x500, 0, 0, 0, 0);
  ASSERT_NE(plant, nullptr);
  AUTOBJECT env = AUTCreateObject(AUT_TYPE_ENVIRONMENT, plant);
  ASSERT_NE(env, nullptr);
  Six e = sixOf(env);
  EXPECT_EQ(e[4], AUT_TYPE_ENVIRONMENT);  // an environment is its own environment
  EXPECT_EQ(e[5], e[1]);
  AUTOBJECT folder = AUTCreateObject(0x1101071, env);
  AUTOBJECT item = AUTCreateObject(0x1101041, folder);
  ASSERT_NE(item, nullptr);
  Six f = sixOf(folder);
  Six i = sixOf(item);
  EXPECT_NE(f[1], i[1]);
  EXPECT_EQ(i[4], e[0]);  // both lie in the environment
  EXPECT_EQ(i[5], e[1]);

  // Back up from the item: its environment, and the environment's plant.
  AUTOBJECT env2 = AUTGetEnvObject(item);
  ASSERT_NE(env2, nullptr);
  // env2 is a handle of its own for the same object, so the descriptors are compared, and both
  // handles are released at the end.
  EXPECT_EQ(sixOf(env2), e);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  std::int32_t status = -1;
  AUTOBJECT plant2 = AUTEnvGetPlant(env2, &status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(plant2, nullptr);
  EXPECT_EQ(AUTGetObjectID(plant2), 0x500);
  AUTOBJARRAY envs = AUTObjectArrayCreate();
  EXPECT_EQ(AUTPlantGetEnvs(plant2, envs), 0);
  ASSERT_EQ(AUTObjectArraySize(envs), 1);
  EXPECT_EQ(sixOf(AUTObjectArrayGetAt(envs, 0)), e);
  // The folder's children, by link and target type.
  AUTOBJARRAY children = AUTObjectArrayCreate();
  EXPECT_EQ(AUTGetLinkedObjects(folder, AUT_LINK_CONTAINS, 0x1101041, children), 0);
  // The folder holds no object of this type. The call still succeeds and keeps the item found by
  // the call before, so results are added to the array, not put in place of its content.
  EXPECT_EQ(AUTGetLinkedObjects(folder, AUT_LINK_CONTAINS, 0x1101071, children), 0);
  ASSERT_EQ(AUTObjectArraySize(children), 1);
  EXPECT_EQ(sixOf(AUTObjectArrayGetAt(children, 0)), i);
  EXPECT_EQ(AUTObjectArrayGetAt(children, 1), nullptr);
  EXPECT_EQ(AUTObjectArrayGetAt(children, -1), nullptr);
  // An environment without a plant.
  AUTOBJECT lone = AUTCreateObject(AUT_TYPE_ENVIRONMENT, folder);
  // status still holds 0 from the lookup above, so the -1 is written by this call.
  EXPECT_EQ(AUTEnvGetPlant(lone, &status), nullptr);
  EXPECT_EQ(status, -1);

  // The handles read from envs and children are missing here on purpose: they go with their
  // arrays.
  for (AUTOBJECT h : {plant, env, folder, item, env2, plant2, lone}) EXPECT_EQ(AUTReleaseObject(h), 0);
  EXPECT_EQ(AUTObjectArrayDelete(envs), 0);
  EXPECT_EQ(AUTObjectArrayDelete(children), 0);
}

TEST_F(HostModel, NamesAndAttributes) {
  const std::int32_t od[6] = {0x1101041, 0x600, 0, 0, 0, 0};
  ASSERT_EQ(host_ctl_ObjectPut(1, od, "CM_1"), 0);
  AUTOBJECT o = AUTGetObject(0x1101041, 0x600, 0, 0, 0, 0);
  ASSERT_NE(o, nullptr);
  // Eight bytes hold "CM_1" and its terminator, but not the 13 characters of "A_LONGER_NAME",
  // which gives the refusal below.
  char text[8];
  EXPECT_EQ(AUTGetName(o, text, sizeof text), 4);
  EXPECT_STREQ(text, "CM_1");
  EXPECT_EQ(AUTSetName(o, "A_LONGER_NAME"), 0);
  EXPECT_EQ(AUTGetName(o, text, sizeof text), -1);  // does not fit: refused
  std::int32_t value = 0;
  // Reading an attribute that has not been set is an error, not a default of 0.
  EXPECT_EQ(AUTGetLongAttribute(o, 17, &value), -1);
  EXPECT_EQ(AUTSetLongAttribute(o, 17, -5), 0);
  EXPECT_EQ(AUTGetLongAttribute(o, 17, &value), 0);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(AUTSetStringAttribute(o, 4102, "pump"), 0);
  EXPECT_EQ(AUTGetStringAttribute(o, 4102, text, sizeof text), 4);
  EXPECT_STREQ(text, "pump");
  EXPECT_EQ(AUTGetStringAttribute(o, 4103, text, sizeof text), -1);
  EXPECT_EQ(AUTReleaseObject(o), 0);
}

TEST_F(HostModel, HandlesAndArraysAreCheckedAndOwned) {
  const std::int32_t od[6] = {0x1101071, 0x700, 0, 0, 0, 0};
  const std::int32_t od2[6] = {0x1101071, 0x701, 0, 0, 0, 0};
  ASSERT_EQ(host_ctl_ObjectPut(1, od, nullptr), 0);
  ASSERT_EQ(host_ctl_ObjectPut(1, od2, nullptr), 0);
  AUTOBJECT a = AUTGetObject(0x1101071, 0x700, 0, 0, 0, 0);
  AUTOBJECT b = AUTGetObject(0x1101071, 0x701, 0, 0, 0, 0);
  EXPECT_EQ(host_ctl_LiveHandles(), handles_ + 2);
  EXPECT_EQ(AUTAddLink(a, 5, b), 0);
  AUTOBJARRAY arr = AUTObjectArrayCreate();
  EXPECT_EQ(AUTObjectArrayAdd(arr, a), 0);
  // Target type 0 does not filter here: b is delivered and added behind a, which puts it at index
  // 1.
  EXPECT_EQ(AUTGetLinkedObjects(a, 5, 0, arr), 0);
  EXPECT_EQ(AUTObjectArraySize(arr), 2);
  // The array's handles are its own: releasing the caller's leaves them usable.
  EXPECT_EQ(AUTReleaseObject(a), 0);
  EXPECT_EQ(AUTReleaseObject(b), 0);
  EXPECT_EQ(AUTReleaseObject(b), -1);  // released twice
  EXPECT_EQ(AUTGetObjectID(b), -1);    // and no longer usable
  EXPECT_EQ(AUTGetObjectID(AUTObjectArrayGetAt(arr, 1)), 0x701);
  EXPECT_EQ(AUTReleaseObject(AUTObjectArrayGetAt(arr, 0)), -1);  // not the caller's to release
  EXPECT_EQ(AUTObjectArrayRemoveAll(arr), 0);
  EXPECT_EQ(AUTObjectArraySize(arr), 0);
  EXPECT_EQ(AUTObjectArrayDelete(arr), 0);
  EXPECT_EQ(AUTObjectArraySize(arr), -1);
  EXPECT_EQ(AUTObjectArrayDelete(arr), -1);
  // Unknown descriptors and object sets.
  EXPECT_EQ(AUTGetObject(0x1101071, 0x7FF, 0, 0, 0, 0), nullptr);
  // A set that does not exist is refused, and the current set stays 1.
  EXPECT_EQ(AUTSetCurrentObjectSet(42), -1);
  EXPECT_EQ(AUTGetCurrentObjectSet(), 1);
  ASSERT_EQ(host_ctl_ObjectPut(42, od, nullptr), 0);  // set 42 now exists
  EXPECT_EQ(AUTSetCurrentObjectSet(42), 0);
  AUTOBJECT c = AUTGetObject(0x1101071, 0x700, 0, 0, 0, 0);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(AUTGetObject(0x1101071, 0x701, 0, 0, 0, 0), nullptr);  // only in set 1
  // AUTGetObject looks in the current set, now 42, while this call names its set. It therefore
  // finds the object 0x701, which was put into set 1 alone.
  AUTOBJECT d = AUTOSGetObject(1, 0x1101071, 0x701, 0, 0, 0, 0);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(AUTAddLink(c, 5, d), -1);  // across object sets
  AUTReleaseObject(c);
  AUTReleaseObject(d);
}

}  // namespace
}  // namespace conversions_host_model_test
