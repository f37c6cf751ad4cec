// Task creation in Y5, Q2 and IEC programs, and the attributes of Q2 tasks with
// the values kept in their mapping objects.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <records/as_task.h>
#include <records/q2_task_map.h>
#include <records/y5_ob.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/q2.h"
#include "support/client.h"
#include "support/tasks.h"

namespace tasks_test {
namespace {

using tvtest::read;
// Passed where a call takes a transaction handle, so a call made with it runs apart from any
// transaction the test holds open. The test of the server's creation uses a Tx and its handle
// instead.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Goes over the raw bytes, padding included, so a record passes when the whole of it was cleared
// and not just its named fields. An array argument keeps its type through the reference, so sizeof
// covers all of its elements.
template <typename Record>
bool allZero(const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (p[i]) return false;
  return true;
}

// Every task name of a CPU, through the task list.
std::string taskNames(std::uint64_t cpu) {
  std::string out;
  // The mode is MODE_FIRST for the first call and MODE_NEXT from then on. The bound of 20 calls
  // keeps a walk that never reports its end from hanging the test.
  for (int mode = MODE_FIRST, n = 0; n < 20; mode = MODE_NEXT, ++n) {
    TvObjectId task = 0;
    OutAsTask r;
    std::uint32_t code = read(gl_AsTasksGet(mode, cpu, &task, &r, kOwn)).id;
    // RES_LAST_TASK still delivers a task, so it has to get past this check and have its name
    // added before the loop ends. Any other code ends the walk, and the names gathered so far are
    // returned.
    if (code != RES_OK && code != RES_LAST_TASK) break;
    out += std::string(r.name) + " ";
    if (code == RES_LAST_TASK) break;
  }
  return out;
}

// Gives every test one Y5 and one Q2 plant, so that a call can be tried on its own family and on
// the other one.
class TaskCreate : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    // The base set-up has to come first: the plants are made in the database it prepares.
    FreshDatabase::SetUp();
    y5 = tvtest::makePlant(CF_Y5);
    q2 = tvtest::makePlant(CF_Q2);
  }
  Y5TaskCreateRecord y5Record(const char* name) {
    Y5TaskCreateRecord r;
    // Clears the fields that are not set below as well as any padding, so the creation call gets
    // no stray stack bytes.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.name, name);
    std::strcpy(r.comment, "nine");
    r.obNumber = 35;
    r.priority = 9;
    r.sampleTime = 250;
    return r;
  }
  Q2TaskHead q2Head(const char* name, std::int32_t type) {
    Q2TaskHead h;
    std::memset(&h, 0, sizeof h);
    std::strcpy(h.name, name);
    h.type = type;
    return h;
  }
  tvtest::Plant y5, q2;
};

TEST_F(TaskCreate, AY5TaskIsListedWithItsOwnOb) {
  Y5TaskCreateRecord r = y5Record("T9");
  TvObjectId task = 0;
  ASSERT_EQ(read(tsk_Y5TaskCreate(y5.cpu, &r, &task, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(task), OK_AS_TASK);
  // The new task comes after the ones the plant already has. The blank at the end belongs to the
  // expected text, since taskNames adds one after each name.
  EXPECT_EQ(taskNames(y5.cpu), "CYCLE TIMED_100MS TIMED_500MS TIMED_1S STARTUP T9 ");
  OutAsTaskV6_1 a;
  ASSERT_EQ(read(gl_AsTaskAttrGet(task, &a, kOwn)).id, RES_OK);
  EXPECT_STREQ(a.comment, "nine");
  EXPECT_EQ(a.priority, 9);
  EXPECT_EQ(a.sampleTime, 250);
  EXPECT_EQ(a.obNumber, 35);
  EXPECT_EQ(tvtest::taskOfCpu(y5.cpu, "T9"), task);

  // Again: the name is held; nothing is made.
  std::string before = quassel_ctl_Dump();
  // The second attempt reuses the unchanged record. The id stays 0, and the equal dumps show that
  // the refusal left no trace in the database.
  TvObjectId again = 0;
  EXPECT_EQ(read(tsk_Y5TaskCreate(y5.cpu, &r, &again, kOwn)).id, RES_NAME_IN_USE);
  EXPECT_EQ(again, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(TaskCreate, AY5TaskWithoutAnObNumberGetsTheNextOne) {
  Y5TaskCreateRecord r = y5Record("T10");
  // Zero asks for a number to be chosen. The highest OB in use is STARTUP's 100, so the task gets
  // 100 + 1 = 101.
  r.obNumber = 0;
  TvObjectId task = 0;
  ASSERT_EQ(read(tsk_Y5TaskCreate(y5.cpu, &r, &task, kOwn)).id, RES_OK);
  OutAsTaskV6_1 a;
  ASSERT_EQ(read(gl_AsTaskAttrGet(task, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.obNumber, 101) << "above STARTUP's OB 100";
}

TEST_F(TaskCreate, CreationIsRefusedForTheOtherFamilyAndBadNames) {
  // One dump taken ahead of all the refusals serves for the seven of them: three wrong targets and
  // four bad names. It is used again after the injected server failure.
  std::string before = quassel_ctl_Dump();
  Q2TaskHead h = q2Head("QT", 1);
  TvObjectId task = 0;
  EXPECT_EQ(read(tsk_Q2TaskCreate(y5.cpu, &h, &task, kOwn)).id, RES_NOT_CPU);
  Y5TaskCreateRecord r = y5Record("YT");
  EXPECT_EQ(read(tsk_Y5TaskCreate(q2.cpu, &r, &task, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(read(tsk_Y5TaskCreate(y5.project, &r, &task, kOwn)).id, RES_NOT_CPU);
  // An empty name and one with a slash share a code, a leading blank has another, and CYCLE
  // collides with a task that the plant already has.
  struct Case {
    const char* name;
    std::uint32_t code;
  } cases[] = {{"", 0x1000A}, {"A/B", 0x1000A}, {" AB", 0x1000B}, {"CYCLE", RES_NAME_IN_USE}};
  for (const Case& k : cases) {
    Y5TaskCreateRecord bad = y5Record(k.name);
    EXPECT_EQ(read(tsk_Y5TaskCreate(y5.cpu, &bad, &task, kOwn)).id, k.code) << k.name;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // A failing creation in the server leaves nothing behind.
  morrin_ctl_FailCall("srv_AsTaskCreate", 1, RES_NO_MEMORY);
  // The record still holds the valid name YT, refused above for its target alone. On the Y5 CPU
  // nothing else stands in its way, so the error must be the injected one, handed through
  // unchanged.
  auto w = read(tsk_Y5TaskCreate(y5.cpu, &r, &task, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(TaskCreate, Q2AttributesAreWrittenAndReadBackAndType2FieldsOnlyForType2) {
  Q2TaskHead h = q2Head("QT2", 2);
  TvObjectId t2 = 0;
  ASSERT_EQ(read(tsk_Q2TaskCreate(q2.cpu, &h, &t2, kOwn)).id, RES_OK);
  Q2TaskAttributes in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.comment, "fast loop");
  in.mapping1 = 0x1234;  // only the low byte is kept
  in.priority = 7;
  in.sampleTime = 20;
  // Does not fit in a byte, so reading 300 back shows that this value is kept wider than mapping1,
  // which is cut to 0x34.
  in.mapping2 = 300;
  in.type2Value = -5;
  // Gives the bytes 1 to 24, all different and none zero, so a short or shifted copy fails the
  // comparison below.
  for (int i = 0; i < 24; ++i) in.type2Data[i] = static_cast<std::uint8_t>(i + 1);
  in.od = OD{1, 2, 3, 4, 5, 6};
  in.mapping3 = 33;
  in.mapping4 = 44;
  ASSERT_EQ(read(tsk_Q2TaskAttributesSet(t2, &in, kOwn)).id, RES_OK);

  Q2TaskHead head;
  Q2TaskAttributes out;
  ASSERT_EQ(read(tsk_Q2TaskAttributesGet(t2, &head, &out, kOwn)).id, RES_OK);
  EXPECT_STREQ(head.name, "QT2");
  EXPECT_EQ(head.type, 2);
  EXPECT_STREQ(out.comment, "fast loop");
  EXPECT_EQ(out.mapping1, 0x34);
  EXPECT_EQ(out.priority, 7);
  EXPECT_EQ(out.sampleTime, 20);
  EXPECT_EQ(out.mapping2, 300);
  EXPECT_EQ(out.type2Value, -5);
  EXPECT_EQ(std::memcmp(out.type2Data, in.type2Data, 24), 0);
  // The first and the last value of the descriptor are enough to show a shift or a cut, because
  // the six values given all differ.
  EXPECT_EQ(out.od.objectType, 1);
  EXPECT_EQ(out.od.environmentId, 6);
  EXPECT_EQ(out.mapping3, 33);
  EXPECT_EQ(out.mapping4, 44);

  // A type-1 task keeps its type-2 fields and descriptor whatever is given.
  Q2TaskHead h1 = q2Head("QT1", 1);
  TvObjectId t1 = 0;
  ASSERT_EQ(read(tsk_Q2TaskCreate(q2.cpu, &h1, &t1, kOwn)).id, RES_OK);
  // The same non-zero input goes to a type-1 task. The call succeeds and stores the common values;
  // the type-2 ones are dropped without an error.
  ASSERT_EQ(read(tsk_Q2TaskAttributesSet(t1, &in, kOwn)).id, RES_OK);
  // head and out still hold the values of the type-2 task, so the zeros expected below must come
  // from this read.
  ASSERT_EQ(read(tsk_Q2TaskAttributesGet(t1, &head, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(head.type, 1);
  EXPECT_EQ(out.mapping1, 0x34);
  EXPECT_EQ(out.type2Value, 0);
  EXPECT_TRUE(allZero(out.type2Data));
  EXPECT_TRUE(allZero(out.od));
  {
    // Looks at the stored mapping object itself. Zeros from the getter alone could also mean that
    // it hides values which the setter had stored.
    tvtest::Tx tx(TM_READ);
    SrvMappingResults m;
    std::memset(&m, 0, sizeof m);
    ASSERT_EQ(rms_ErrorIdGet(srv_MappingResultsGet(tx.h(), t1, &m, 0)), 0u);
    const void* p = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), m.mappedObjectId, &p)), 0u);
    EXPECT_EQ(talvex::rec::q2_task_map::type2Value.get(p), 0);
    // Compares the stored descriptor as 24 raw bytes at the field's offset, without going through
    // the accessor.
    const auto* od = static_cast<const std::uint8_t*>(p) + talvex::rec::q2_task_map::od.off;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(od[i], 0) << i;
  }
}

TEST_F(TaskCreate, Q2AttributesRefuseOtherObjectsAndTasksWithoutAMapping) {
  Q2TaskHead head;
  Q2TaskAttributes out;
  // Filled with a non-zero pattern, so the zeros found after the refusal show that the call clears
  // both outputs even when it fails.
  std::memset(&head, 0x5A, sizeof head);
  std::memset(&out, 0x5A, sizeof out);
  EXPECT_EQ(read(tsk_Q2TaskAttributesGet(q2.cpu, &head, &out, kOwn)).id, RES_NOT_TASK_ANCHOR);
  EXPECT_TRUE(allZero(head) && allZero(out));
  // A task without a mapping object (as a task written before the server
  // made the maps with each CPU).
  std::uint64_t fast = tvtest::taskOfCpu(q2.cpu, "TASK_FAST");
  tvtest::dropMap(fast);
  std::memset(&head, 0x5A, sizeof head);
  // The object is a task this time, so the kind check passes and the missing mapping object gives
  // a different code from the one for the CPU above.
  EXPECT_EQ(read(tsk_Q2TaskAttributesGet(fast, &head, &out, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_TRUE(allZero(head) && allZero(out));
  // Taken after dropMap, because removing the map changes the database too and would spoil the
  // comparison.
  std::string before = quassel_ctl_Dump();
  Q2TaskAttributes in;
  std::memset(&in, 0, sizeof in);
  // A non-empty comment makes a half-done write visible: if the task's own fields were written
  // before the map was looked for, the dump would differ.
  std::strcpy(in.comment, "x");
  EXPECT_EQ(read(tsk_Q2TaskAttributesSet(fast, &in, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(tsk_Q2TaskAttributesSet(q2.cpu, &in, kOwn)).id, RES_NOT_TASK_ANCHOR);
  EXPECT_EQ(quassel_ctl_Dump(), before) << "the task's own fields are not half written";
}

// The server's task creation serves every family: the task ends the program's
// tasks, carries the record's comment and values, and gets the family's
// mapping object (an OB, a Q2 task map, none for IEC). A CPU stands for its
// program.
TEST_F(TaskCreate, TheServerGivesEachFamilyItsMappingObject) {
  struct Case {
    int family;
    bool viaCpu;
    std::uint16_t mappingKind;  // OK_NONE: no mapping object
  } cases[] = {{CF_Y5, false, OK_Y5_OB}, {CF_Y5_B, true, OK_Y5_OB}, {CF_Q2, false, OK_Q2_TASK_MAP},
               {CF_IEC, false, OK_NONE}, {CF_IEC, true, OK_NONE}};
  for (const Case& k : cases) {
    // Both values are traced because CF_IEC occurs twice in the table and the family alone would
    // not tell which case failed.
    SCOPED_TRACE(k.family);
    SCOPED_TRACE(k.viaCpu);
    tvtest::Plant plant = tvtest::makePlant(k.family);
    tvtest::Tx tx;
    std::uint64_t program = 0;
    // Turns the CPU into its program. The list of tasks hangs on the program, also in the cases
    // where the creation call is given the CPU.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    // Zeroed, so the names copied below without their terminator still end in a zero byte.
    std::uint8_t record[SRV_TASK_RECORD_SIZE] = {};
    std::memcpy(record + SRV_TASK_RECORD_NAME, "NEWTASK", 7);
    std::memcpy(record + SRV_TASK_RECORD_COMMENT, "said", 4);
    const std::uint16_t sample = 120, priority = 4;
    std::memcpy(record + SRV_TASK_RECORD_SAMPLE, &sample, 2);
    std::memcpy(record + SRV_TASK_RECORD_PRIORITY, &priority, 2);
    std::uint8_t attributes[SRV_TASK_ATTRIBUTES_SIZE] = {};
    const std::int32_t first = 2;  // a Q2 type or a Y5 OB number
    // The attributes start with a four-byte type for Q2 but with a two-byte OB number for Y5, so
    // the number of bytes copied depends on the family.
    std::memcpy(attributes, &first, k.family == CF_Q2 ? 4 : 2);
    std::uint64_t task = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), k.viaCpu ? plant.cpu : program, record,
                                              k.family == CF_IEC ? nullptr : attributes, &task)),
              0u);
    std::vector<std::uint64_t> tasks;
    ASSERT_EQ(tmsChildren(tx.h(), LK_RUN_SEQ, program, &tasks), 0u);
    ASSERT_FALSE(tasks.empty());
    // The last place in the run sequence shows that creation appends the task and does not insert
    // it further up.
    EXPECT_EQ(tasks.back(), task);
    const void* p = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), task, &p)), 0u);
    char text[90] = {};
    talvex::rec::as_task::name.get(p, text, sizeof text);
    EXPECT_STREQ(text, "NEWTASK");
    talvex::rec::as_task::comment.get(p, text, sizeof text);
    EXPECT_STREQ(text, "said");
    EXPECT_EQ(talvex::rec::as_task::sampleTime.get(p), sample);
    EXPECT_EQ(talvex::rec::as_task::priority.get(p), priority);
    std::vector<std::uint64_t> mapping;
    ASSERT_EQ(tmsChildren(tx.h(), LK_RESOURCE_OWNER, task, &mapping), 0u);
    if (k.mappingKind == OK_NONE) {
      EXPECT_TRUE(mapping.empty());
    } else {
      ASSERT_EQ(mapping.size(), 1u);
      EXPECT_EQ(tvtest::kindOf(mapping[0]), k.mappingKind);
      // p moves from the task's record to that of its mapping object here, so the checks of the
      // task's own fields have to stand above this point.
      ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), mapping[0], &p)), 0u);
      if (k.mappingKind == OK_Y5_OB)
        EXPECT_EQ(talvex::rec::y5_ob::number.get(p), 2);
      else
        EXPECT_EQ(talvex::rec::q2_task_map::taskType.get(p), 2);
    }
    // The same name again, and an object that is no program or CPU: refused,
    // nothing made.
    std::string before = quassel_ctl_Dump();
    std::uint64_t again = 0;
    // Always names the program, so a task made through the CPU is also found to clash when the
    // program is addressed directly.
    EXPECT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), program, record, attributes, &again)), RES_EXISTS);
    EXPECT_EQ(rms_ErrorIdGet(srv_AsTaskCreate(tx.h(), plant.project, record, attributes, &again)),
              RES_WRONG_KIND);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    tx.commit();
  }
}

}  // namespace
}  // namespace tasks_test
