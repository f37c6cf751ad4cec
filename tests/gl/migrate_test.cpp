// Migration of a Jix chart into a control module: the copy in the plant-view
// folder, the control objects the host's service describes, the messages of
// the copy's alarms and the textual references carried over.
#include <cstring>
#include <string>
#include <vector>

#include <bostrel.h>
#include <gistrel.h>
#include <morrin/params/connections.h>
#include <morrin/control/ctrl_attrs.h>
#include <morrin/control/ctrl_paths.h>
#include <morrin/control/migration.h>
#include <morrin/client/selection.h>
#include <records/para.h>
#include <records/para_type.h>
#include <talvex/gl_migrate.h>
#include <talvex/isa.h>

#include "host/automation_control.h"
#include "host/control.h"
#include "host/service_control.h"
#include "host/thc_control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"

namespace migrate_test {
namespace {

using tvtest::read;
// Passed where an export takes a transaction handle: the call then works in a transaction of its
// own. CallersTransactionAbortRemovesTheCopy passes a real handle instead.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
// The same number must stand in the destination and in the host object that SetUp puts in for the
// folder; otherwise the migration would find no destination.
constexpr std::int32_t kFolder = 0x7A31;

OD odOf(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  OD od{};
  EXPECT_EQ(read(srv_ObjectId_2_OD(tx.h(), object, &od)).id, 0u);
  return od;
}

// Gives 0 when the parameter cannot be read. The id is copied out while the transaction that lent
// the record is still open.
std::uint64_t paraTypeOf(std::uint64_t para) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
  return r ? talvex::rec::para::paraTypeId.get(r) : 0;
}

// The client's chart attribute Ptv_Type is set and looked for on this object, not on the chart
// itself.
std::uint64_t bodyOf(std::uint64_t chart) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t body = 0;
  EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  return body;
}

// The text of the textual reference that feeds a parameter ("" when none).
std::string referenceText(std::uint64_t para) {
  // The result is left unchecked on purpose: for a parameter without a reference the zeroed buffer
  // yields the empty text that callers compare with.
  char text[514] = {};
  gl_TextualReferenceGet(para, text, kOwn);
  return text;
}

// Any error counts as absent, so a false result does not tell a missing attribute from an object
// that could not be read.
bool hasAttribute(std::uint64_t object, const char* name) {
  tvtest::Tx tx(TM_READ);
  char value[257] = {};
  return read(srv_AttrTextGet(tx.h(), object, name, value, sizeof value)).id == 0;
}

// Commits before it returns, so the migration, which runs in a transaction of its own, sees the
// attribute. The ASSERT leaves this helper alone; the calling test runs on, marked as failed.
void setAttribute(std::uint64_t object, const char* name, const char* value) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_AttrSet(tx.h(), object, name, value)).id, 0u) << name;
  tx.commit();
}

// The control objects below a parent (0 with a chart object: those tied to it).
struct Ctrl {
  std::uint64_t id;
  std::string name;
  std::int32_t kind;
};
// RES_LAST_ITEM still delivers an object, so it is stored before the walk ends; any other error
// ends the walk without one, which is how an empty parent gives an empty list. The limit of 50
// keeps a walk that never reports its end from running forever.
std::vector<Ctrl> ctrlObjects(std::uint64_t parent, std::uint64_t chartObject) {
  std::vector<Ctrl> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 50; mode = MODE_NEXT) {
    CtrlEle e{};
    TvObjectId id = 0;
    std::uint32_t r = read(isa_CtrlEleGet(mode, parent, chartObject, &e, &id, kOwn)).id;
    if (r != 0 && r != RES_LAST_ITEM) break;
    out.push_back({id, e.name, e.kind});
    if (r == RES_LAST_ITEM) break;
  }
  return out;
}

// A control variable's attribute record as the server keeps it.
struct VariableAttributes {
  std::string name, comment;
  std::int32_t direction, dataType;
};
VariableAttributes variableAttributes(std::uint64_t variable) {
  tvtest::Tx tx(TM_READ);
  std::uint8_t record[SRV_CTRL_VARIABLE_ATTR_SET] = {};
  EXPECT_EQ(read(srv_CtrlVariableAttrGet(tx.h(), variable, record, nullptr, nullptr, 0)).id, 0u);
  VariableAttributes a;
  // The offsets are those of the server's attribute record: name at 4, comment at 76, direction at
  // 708 and data type at 716. They must move together with that layout. The texts are read up to
  // their closing zero.
  a.name = reinterpret_cast<const char*>(record + 4);
  a.comment = reinterpret_cast<const char*>(record + 76);
  // The numbers are copied bytewise because the record is a plain byte array with no promise of
  // alignment for a 32-bit value.
  std::memcpy(&a.direction, record + 708, 4);
  std::memcpy(&a.dataType, record + 716, 4);
  return a;
}

// Describes a service address that points at a parameter. The memset clears the whole structure,
// so fields not set here reach the service as 0.
AiServiceAddress addressOf(std::uint64_t object, std::int32_t elementClass = 0, std::int32_t depth = 0) {
  AiServiceAddress a;
  std::memset(&a, 0, sizeof a);
  a.object = object;
  a.objectKind = OK_PARA;
  a.elementClass = elementClass;
  a.depth = depth;
  return a;
}

// Chart C with block B (inputs IN1 and IN2, each fed by a textual reference,
// and the alarm input AL), in a CPU whose host model holds the chart and the
// plant-view folder D of the chart's environment.
class Migration : public tvtest::ParaChart {
 protected:
  // The store is built first and the host model second, since the host objects are keyed by
  // descriptors that exist only once the chart does. The service tree stays empty: each test
  // describes its own before it migrates.
  void SetUp() override {
    ParaChart::SetUp();
    host_ctl_ServiceReset();
    mon = tvtest::makeBlockType(plant.cpu, "MON", {{"IN1", SRV_DT_INT}, {"IN2", SRV_DT_INT}, {"AL", SRV_DT_BOOL}},
                                {{"Q", SRV_DT_BOOL}});
    c = tvtest::makeChart(plant.cpu, "C");
    b = tvtest::makeBlock(c, mon, "B");
    in1 = tvtest::paraOf(b, "IN1");
    in2 = tvtest::paraOf(b, "IN2");
    al = tvtest::paraOf(b, "AL");
    {
      // The block ends this transaction before odOf opens the next one, and the commit makes the
      // references and the alarm mark visible to the migration.
      tvtest::Tx tx;
      std::uint64_t conn = 0;
      ASSERT_EQ(read(srv_TextualRefCreate(tx.h(), in1, "GV_A", &conn)).id, 0u);
      ASSERT_EQ(read(srv_TextualRefCreate(tx.h(), in2, "GV_B", &conn)).id, 0u);
      // AL's type bears the alarm mark.
      const void* p = nullptr;
      ASSERT_EQ(read(tms_ObjectRead(tx.h(), al, &p)).id, 0u);
      void* w = nullptr;
      // The mark is written to the type record that AL refers to, not to AL itself, so it holds
      // for whatever parameter uses that type. The user attribute below goes on the same type.
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), talvex::rec::para::paraTypeId.get(p), &w)).id, 0u);
      talvex::rec::para_type::failSafeMark.set(w, 1);
      std::uint64_t uda = 0;
      ASSERT_EQ(read(srv_UdaAdd(tx.h(), talvex::rec::para::paraTypeId.get(p), "Y5_a_type", "3", &uda, 1, 0)).id, 0u);
      tx.commit();
    }
    chartOd = odOf(c);
    // The six numbers follow the field order of the OD. The migration finds the chart in the host
    // by this descriptor, so a changed order would make it look like a missing host object.
    const std::int32_t chartDescriptor[6] = {chartOd.objectType, chartOd.objectId, chartOd.unitType,
                                             chartOd.unitId, chartOd.environmentType, chartOd.environmentId};
    host_ctl_ObjectPut(1, chartDescriptor, "C");
    // Plant-hierarchy folders are named by their number alone.
    destination = tagTOD{TOD_TYPE_THC, kFolder, 0, 0, 0, 0, 0};
    const std::int32_t folder[6] = {TOD_TYPE_THC, kFolder, 0, 0, 0, 0};
    host_ctl_ObjectPut(1, folder, "D");
  }
  // Clears the service, the folder relations and the host objects before the base fixture goes
  // down. SetUp itself resets just the service, so the other two must not be left behind here.
  void TearDown() override {
    host_ctl_ServiceReset();
    host_ctl_ThcReset();
    host_ctl_Reset();
    ParaChart::TearDown();
  }

  // The service tree of the issue's first example: the chart as control
  // module "CM.1" with the variable "V\1" on IN1.
  void describeModuleWithVariable() {
    // The parent -1 makes the module the root of the tree, and the returned number is the parent
    // for what lies below it. The module refers to the chart by its object id, the variable to its
    // pin by an address.
    std::int32_t module = host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", AI_REF_TAG_OBJECT, c,
                                                    nullptr);
    host_ctl_ServiceAttributeAdd(module, "Name", "CM.1");
    AiServiceAddress a = addressOf(in1);
    std::int32_t variable = host_ctl_ServiceObjectAdd(module, "ControlVariable", "VarInput", AI_REF_TAG_ADDRESS, 0, &a);
    host_ctl_ServiceAttributeAdd(variable, "Name", "V\\1");
    host_ctl_ServiceAttributeAdd(variable, "DataType", "INT");
  }

  // Three signals of AL in the host model: block B's host object leads over
  // links 88 and 106 to an object named like the alarm with its signal count.
  void describeAlarmSignals(std::int32_t count) {
    // Relay and signal objects take the environment of the block's descriptor, so all three lie in
    // the same environment. The count goes on the last object, next to the alarm name that
    // identifies it.
    OD blockOd = odOf(b);
    const std::int32_t block[6] = {blockOd.objectType, blockOd.objectId, blockOd.unitType,
                                   blockOd.unitId, blockOd.environmentType, blockOd.environmentId};
    const std::int32_t relay[6] = {0x4400, 1, 0, 0, blockOd.environmentType, blockOd.environmentId};
    const std::int32_t signal[6] = {0x4401, 1, 0, 0, blockOd.environmentType, blockOd.environmentId};
    host_ctl_ObjectPut(1, block, "B");
    host_ctl_ObjectPut(1, relay, "relay");
    host_ctl_ObjectPut(1, signal, "signals");
    AUTOBJECT hb = AUTGetObject(block[0], block[1], block[2], block[3], block[4], block[5]);
    AUTOBJECT hr = AUTGetObject(relay[0], relay[1], relay[2], relay[3], relay[4], relay[5]);
    AUTOBJECT hs = AUTGetObject(signal[0], signal[1], signal[2], signal[3], signal[4], signal[5]);
    ASSERT_TRUE(hb && hr && hs);
    EXPECT_EQ(AUTAddLink(hb, 88, hr), 0);
    EXPECT_EQ(AUTAddLink(hr, 106, hs), 0);
    EXPECT_EQ(AUTSetStringAttribute(hs, 4097, "AL"), 0);
    EXPECT_EQ(AUTSetLongAttribute(hs, 7107, count), 0);
    // The handles are given back here; the objects, links and attributes remain in the host model
    // for the migration to follow.
    AUTReleaseObject(hb);
    AUTReleaseObject(hr);
    AUTReleaseObject(hs);
  }

  // Signals are numbered from 1, matching SIG1 to SIG3 in the messages. The record starts zeroed,
  // so an empty message is stored as empty, and both texts must fit their fields with the closing
  // zero. Commits before returning.
  void subAlarm(std::uint64_t alarm, std::uint8_t signal, const char* message, const char* text) {
    std::uint8_t record[SRV_SUB_ALARM_SIZE] = {};
    std::strcpy(reinterpret_cast<char*>(record + SRV_SUB_ALARM_MESSAGE), message);
    std::strcpy(reinterpret_cast<char*>(record + SRV_SUB_ALARM_TEXT), text);
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_SubAlarmAttributesReadUpdate(tx.h(), alarm, signal, 1, record)).id, 0u);
    tx.commit();
  }

  tvtest::Word migrate(TvObjectId* copy) { return read(gl_MigrateToControlModule(c, destination, copy, kOwn)); }

  std::uint64_t mon = 0, c = 0, b = 0, in1 = 0, in2 = 0, al = 0;
  OD chartOd{};
  tagTOD destination{};
};

// The full path of a migration: copy, control objects, references and cleaning up. IN1 and IN2
// both start with a textual reference, but just IN1 has a variable in the service tree, so the
// copy shows both outcomes side by side.
TEST_F(Migration, ModuleWithVariableOnTheCopyAndReferencesCarriedOver) {
  describeModuleWithVariable();
  // Set on the original before migrating, so that the check below can tell an attribute removed
  // from the copy from one that never existed.
  setAttribute(bodyOf(c), "Ptv_Type", "7");
  TvObjectId copy = 0;
  auto w = migrate(&copy);
  ASSERT_EQ(w.id, 0u) << std::hex << w.location;
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, c);
  // The copy lies in the folder and carries no attribute of the import/export client.
  EXPECT_EQ(host_ctl_ThcRelationCount(copy), 1u);
  EXPECT_TRUE(hasAttribute(bodyOf(c), "Ptv_Type"));
  EXPECT_FALSE(hasAttribute(bodyOf(copy), "Ptv_Type"));

  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].kind, COK_CTRL_MODULE);
  char copyName[SRV_OBJECT_NAME_SIZE] = {};
  ASSERT_EQ(read(gl_ObjectNameGet(copy, copyName, kOwn)).id, 0u);
  // The module is named after the copied chart; the name "CM.1" that the service gave is not used.
  EXPECT_EQ(roots[0].name, copyName);

  std::vector<Ctrl> below = ctrlObjects(roots[0].id, 0);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].kind, COK_CTRL_VARIABLE);
  // The service's name is V\1, and the backslash is replaced because it separates the parts of a
  // path.
  EXPECT_EQ(below[0].name, "V_1");
  VariableAttributes v = variableAttributes(below[0].id);
  EXPECT_EQ(v.direction, 1);
  EXPECT_EQ(v.dataType, 2);  // INT, kept: the variable is tied to a pin
  // The comment takes over the text of the reference that fed IN1 on the original. The copy's IN1
  // is then tied to the variable and has no reference of its own, as checked further down.
  EXPECT_EQ(v.comment, "GV_A");

  // The variable is tied to the copy's IN1; the copy's IN2 has the reference.
  std::uint64_t copyBlock = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::int32_t found = 0;
    // The copy link leads from an object of the original to its counterpart, which spares the test
    // from searching the copy by name.
    ASSERT_EQ(read(srv_ObjectCopyLinkGet(tx.h(), b, &copyBlock, &found)).id, 0u);
    EXPECT_EQ(found, 1);
  }
  std::uint64_t copyIn1 = tvtest::paraOf(copyBlock, "IN1"), copyIn2 = tvtest::paraOf(copyBlock, "IN2");
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t tied = 0;
    char path[2049] = {};
    ASSERT_EQ(read(srv_AssignedCtrlObjectGet(tx.h(), copyIn1, &tied, path)).id, 0u);
    EXPECT_EQ(tied, below[0].id);
  }
  EXPECT_EQ(referenceText(copyIn2), "GV_B");
  EXPECT_EQ(referenceText(copyIn1), "");
  // The original keeps its references; the service was left as found.
  EXPECT_EQ(referenceText(in1), "GV_A");
  // After a migration nothing may stay registered, open or allocated in the host; the failing
  // cases below check the same counters.
  EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
  EXPECT_EQ(host_ctl_ServiceOpenContexts(), 0);
  EXPECT_EQ(host_ctl_LiveBlocks(), 0u);
}

TEST_F(Migration, SignalMessagePlaceholdersSkipped) {
  // Signals 1 and 2 carry no-message placeholders: the message of signal 3
  // keeps its number and is named by its text.
  describeModuleWithVariable();
  // This attribute is what makes AL an alarm of the client. WithoutClientAlarmsNoMessage leaves it
  // out and gets no messages from the same host model.
  setAttribute(al, "Ptv_Category", "alarm");
  describeAlarmSignals(3);
  subAlarm(al, 1, "< Keine Meldung >", "first signal");
  subAlarm(al, 2, "< no message >", "second");
  // An empty message is not a placeholder, so signal 3 counts. Its name comes from the text, with
  // the dot replaced: "third.signal" becomes "third_signal".
  subAlarm(al, 3, "", "third.signal");
  TvObjectId copy = 0;
  ASSERT_EQ(migrate(&copy).id, 0u);
  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  std::vector<std::string> messages;
  std::vector<std::string> signals;
  for (const Ctrl& k : ctrlObjects(roots[0].id, 0)) {
    if (k.kind != COK_MESSAGE) continue;
    messages.push_back(k.name);
    tvtest::Tx tx(TM_READ);
    std::uint8_t record[SRV_MESSAGE_ATTR_GET] = {};
    ASSERT_EQ(read(srv_MessageAttrGet(tx.h(), k.id, record, nullptr, nullptr)).id, 0u);
    // The signal name lies at offset 196 of the message record. It shows SIG3 and not SIG1, so
    // skipped signals do not shift the numbering.
    signals.push_back(reinterpret_cast<const char*>(record + 196));
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"third_signal"}));
  EXPECT_EQ(signals, (std::vector<std::string>{"SIG3"}));
  // The copy's alarm parameter lost the client's attribute; the original kept it.
  std::uint64_t copyAl = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectCopyLinkGet(tx.h(), al, &copyAl, nullptr)).id, 0u);
  }
  EXPECT_FALSE(hasAttribute(copyAl, "Ptv_Category"));
  EXPECT_TRUE(hasAttribute(al, "Ptv_Category"));
}

// The gap is in the middle here: signal 2 is skipped, and signals 1 and 3 keep their numbers. Each
// message must be tied to AL of the copy, not to AL of the original.
TEST_F(Migration, EverySignalOfAnAlarmGetsItsMessageOnTheAlarmParameter) {
  describeModuleWithVariable();
  setAttribute(al, "Ptv_Category", "alarm");
  describeAlarmSignals(3);
  subAlarm(al, 1, "", "first");
  subAlarm(al, 2, "< no message >", "second");
  subAlarm(al, 3, "", "third");
  TvObjectId copy = 0;
  tvtest::Word w = migrate(&copy);
  ASSERT_EQ(w.id, 0u) << w.location;
  std::uint64_t copyAl = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectCopyLinkGet(tx.h(), al, &copyAl, nullptr)).id, 0u);
  }
  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  std::vector<std::string> signals;
  for (const Ctrl& k : ctrlObjects(roots[0].id, 0)) {
    if (k.kind != COK_MESSAGE) continue;
    tvtest::Tx tx(TM_READ);
    std::uint8_t record[SRV_MESSAGE_ATTR_GET] = {};
    ASSERT_EQ(read(srv_MessageAttrGet(tx.h(), k.id, record, nullptr, nullptr)).id, 0u);
    signals.push_back(reinterpret_cast<const char*>(record + 196));
    TvObjectId tied = 0;
    char path[2049] = {};
    // RES_LAST_ITEM on the first call means that the message is tied to exactly one such object,
    // so the comparison below covers all of them.
    EXPECT_EQ(read(isa_AssignedObjectsGetWithFilter(MODE_FIRST, k.id, 3, &tied, path, kOwn)).id, RES_LAST_ITEM);
    EXPECT_EQ(tied, copyAl) << k.name;
  }
  EXPECT_EQ(signals, (std::vector<std::string>{"SIG1", "SIG3"}));
}

TEST_F(Migration, WithoutClientAlarmsNoMessage) {
  describeModuleWithVariable();
  describeAlarmSignals(2);  // signals, but AL carries no attribute of the client
  TvObjectId copy = 0;
  ASSERT_EQ(migrate(&copy).id, 0u);
  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  for (const Ctrl& k : ctrlObjects(roots[0].id, 0)) EXPECT_NE(k.kind, COK_MESSAGE) << k.name;
}

// The root is a valid module and its child has an unknown type, so the failure comes from within
// the walk over the tree. The store must then equal the dump taken before, with no trace of the
// copy.
TEST_F(Migration, UnknownServiceTypeFailsAndLeavesNothing) {
  std::int32_t module = host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", AI_REF_TAG_OBJECT, c,
                                                  nullptr);
  host_ctl_ServiceAttributeAdd(module, "Name", "CM");
  host_ctl_ServiceObjectAdd(module, "Foo", "", AI_REF_TAG_OBJECT, c, nullptr);
  // Taken after the tree is described and right before the call, so that any difference comes from
  // the migration.
  std::string before = quassel_ctl_Dump();
  TvObjectId copy = 0;
  auto w = migrate(&copy);
  // The same code also answers refused arguments; the location tells them apart, 120 for the walk
  // and 10 for a destination of the wrong type.
  EXPECT_EQ(w.id, 0x1001Bu);
  EXPECT_EQ(w.location, 120u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
  EXPECT_EQ(host_ctl_ServiceOpenContexts(), 0);
  EXPECT_EQ(host_ctl_LiveBlocks(), 0u);
}

// Three refusals: a block instead of a chart, a destination whose type is not the folder type, and
// no place for the result. The null pointer has a code of its own. No transaction may be left open
// by the first two.
TEST_F(Migration, RefusedArgumentsBeginNothing) {
  TvObjectId copy = 7;
  EXPECT_EQ(read(gl_MigrateToControlModule(b, destination, &copy, kOwn)).id, 0x1001Bu);
  tagTOD other = destination;
  other.objectType = 0x1101072;
  auto w = read(gl_MigrateToControlModule(c, other, &copy, kOwn));
  EXPECT_EQ(w.id, 0x1001Bu);
  EXPECT_EQ(w.location, 10u);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
  EXPECT_EQ(read(gl_MigrateToControlModule(c, destination, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Migration, HostWithoutCopyIsAFailure) {
  describeModuleWithVariable();
  // Makes the first call of this host function fail. Chart and folder are both found by then, so
  // the failure belongs to the copying step.
  host_ctl_FailCall("AUTCopyObject", 1);
  std::string before = quassel_ctl_Dump();
  TvObjectId copy = 0;
  auto w = migrate(&copy);
  EXPECT_EQ(w.id, RES_AUT_NO_OBJECT);
  EXPECT_EQ(w.location, 60u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
}

// A service that refuses its working context does not stop the migration. The chart is copied
// without control objects, and since no variable takes the place of IN1's reference, IN1 keeps
// GV_A; compare the first test, where that text moves into the variable's comment.
TEST_F(Migration, RefusedWorkingContextStillCopiesWithReferences) {
  describeModuleWithVariable();
  host_ctl_ServiceRefuse("AI_OpenAutomationWorkingContextService", 1);
  TvObjectId copy = 0;
  ASSERT_EQ(migrate(&copy).id, 0u);
  EXPECT_TRUE(ctrlObjects(0, copy).empty());
  std::uint64_t copyBlock = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectCopyLinkGet(tx.h(), b, &copyBlock, nullptr)).id, 0u);
  }
  EXPECT_EQ(referenceText(tvtest::paraOf(copyBlock, "IN1")), "GV_A");
  EXPECT_EQ(referenceText(tvtest::paraOf(copyBlock, "IN2")), "GV_B");
  EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
}

// The source block BD lies in N2, which lies in N1, which lies in C. A variable on one of its pins
// ends the migration with an error from the walk instead of being skipped.
TEST_F(Migration, SourceTwoChartLevelsDownIsTooDeep) {
  std::uint64_t inner = tvtest::makeChart(plant.cpu, "N1", c);
  std::uint64_t innermost = tvtest::makeChart(plant.cpu, "N2", inner);
  std::uint64_t deep = tvtest::makeBlock(innermost, mon, "BD");
  std::int32_t module = host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", AI_REF_TAG_OBJECT, c,
                                                  nullptr);
  AiServiceAddress a = addressOf(tvtest::paraOf(deep, "IN1"));
  host_ctl_ServiceObjectAdd(module, "ControlVariable", "VarInput", AI_REF_TAG_ADDRESS, 0, &a);
  TvObjectId copy = 0;
  auto w = migrate(&copy);
  EXPECT_EQ(w.id, 0xE9u);
  EXPECT_EQ(w.location, 120u);
}

TEST_F(Migration, ChildWithoutCounterpartSkippedWithItsChildren) {
  // A message whose source, an element of IN1's structure, has no copy link:
  // it is found through its path below the copy of IN1, and a message gets
  // no counterpart there.
  std::uint64_t element = tvtest::makeStructure(in1, paraTypeOf(in2), 1).at(0);
  std::int32_t module = host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", AI_REF_TAG_OBJECT, c,
                                                  nullptr);
  AiServiceAddress a = addressOf(element);
  std::int32_t message = host_ctl_ServiceObjectAdd(module, "Message", "", AI_REF_TAG_ADDRESS, 0, &a);
  host_ctl_ServiceObjectAdd(message, "Foo", "", AI_REF_TAG_OBJECT, c, nullptr);  // never asked: it would fail
  // Added after the message on the same level: it shows that skipping the message ends neither the
  // walk nor the migration.
  AiServiceAddress sibling = addressOf(in2);
  host_ctl_ServiceObjectAdd(module, "ControlVariable", "VarInput", AI_REF_TAG_ADDRESS, 0, &sibling);
  TvObjectId copy = 0;
  auto w = migrate(&copy);
  ASSERT_EQ(w.id, 0u) << std::hex << w.location;
  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  std::vector<Ctrl> below = ctrlObjects(roots[0].id, 0);
  ASSERT_EQ(below.size(), 1u);  // the sibling was walked
  EXPECT_EQ(below[0].kind, COK_CTRL_VARIABLE);
}

// Given the caller's handle, the migration succeeds and returns a copy, but its work lasts only if
// the caller commits. Here tx goes out of scope without a commit, and the store must be back as it
// was.
TEST_F(Migration, CallersTransactionAbortRemovesTheCopy) {
  describeModuleWithVariable();
  std::string before = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    TvObjectId copy = 0;
    ASSERT_EQ(read(gl_MigrateToControlModule(c, destination, &copy, tx.h())).id, 0u);
    EXPECT_NE(copy, 0u);
  }  // not committed
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Migration, VariableNamesCleaned) {
  // Dots and backslashes become underscores; 64 characters at most.
  std::int32_t module = host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", AI_REF_TAG_OBJECT, c,
                                                  nullptr);
  const std::string longName(70, 'x');
  // The first name is A.B\C and becomes A_B_C; the second has 70 characters and is cut to its
  // first 64.
  const std::pair<std::uint64_t, std::string> named[] = {{in1, "A.B\\C"}, {in2, longName}};
  for (const auto& [pin, name] : named) {
    AiServiceAddress a = addressOf(pin);
    std::int32_t v = host_ctl_ServiceObjectAdd(module, "ControlVariable", "VarInput", AI_REF_TAG_ADDRESS, 0, &a);
    host_ctl_ServiceAttributeAdd(v, "Name", name.c_str());
  }
  TvObjectId copy = 0;
  ASSERT_EQ(migrate(&copy).id, 0u);
  std::vector<Ctrl> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  std::vector<std::string> names;
  for (const Ctrl& k : ctrlObjects(roots[0].id, 0)) names.push_back(k.name);
  // The comparison includes the order: the variables come back in the order in which the service
  // listed them.
  EXPECT_EQ(names, (std::vector<std::string>{"A_B_C", std::string(64, 'x')}));
}

}  // namespace

namespace {

// A missing host object for the chart or the destination, and a copy the host
// did not make, end the migration with a refusal: a class test reads each as
// a failure, and nothing is left in the store.
TEST_F(Migration, MissingHostObjectsAreRefusalsToAClassTest) {
  describeModuleWithVariable();
  struct Case {
    const char* function;
    // Counts the calls of that function within one migration: the first AUTGetObject fetches the
    // chart, the second the destination. The locations 40, 50 and 60 name the step that failed.
    int nth;
    std::uint16_t location;
  } cases[] = {{"AUTGetObject", 1, 40}, {"AUTGetObject", 2, 50}, {"AUTCopyObject", 1, 60}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.function) + " #" + std::to_string(k.nth));
    // Set anew in each round. As a refused migration leaves the store unchanged, all three rounds
    // start from the same state and the service tree needs to be described just once.
    host_ctl_FailCall(k.function, k.nth);
    std::string before = quassel_ctl_Dump();
    TvObjectId copy = 0;
    TvResult r = gl_MigrateToControlModule(c, destination, &copy, kOwn);
    EXPECT_EQ(read(r).id, RES_AUT_NO_OBJECT);
    EXPECT_EQ(read(r).location, k.location);
    // Callers that look at the class of a result, not at its code, must see a failure too, so the
    // class may not be 0.
    EXPECT_NE(gl_ErrorClassGet(r), 0);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

}  // namespace
}  // namespace migrate_test
