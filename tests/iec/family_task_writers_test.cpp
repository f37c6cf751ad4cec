// Families, a block type's family, global variables and tasks written by the
// IEC view: creation, renaming with the comment, deletion, and the refusals.
#include <cstring>
#include <string>

#include <morrin/params/globalvar.h>
#include <records/as_task.h>
#include <records/family.h>
#include <records/global_var.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/iec_writes.h"
#include "support/tasks.h"

namespace family_task_writers_test {
namespace {

using tvtest::put;
using tvtest::read;
namespace gv = talvex::rec::global_var;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The fixture pairs builders for the three description structures with readers that look into
// stored records. Tests write through the IEC calls and then check the records, so a wrong answer
// from the call and a wrong stored value show up separately.
class IecObjectWriters : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
    // The program is needed to look up a global variable by name, and it also serves as an object
    // that is not a family.
    program = tvtest::programOfCpu(plant.cpu);
  }
  // The description is zeroed before the texts go in, so fields a test does not name are 0. It is
  // returned by value, and tests may alter it before the call.
  static IecFamilyDesc family(const char* name, const char* comment = "") {
    IecFamilyDesc d;
    std::memset(&d, 0, sizeof d);
    put(d.name, name);
    put(d.comment, comment);
    return d;
  }
  // The length is passed on as given, even where the data type has no use for it; the tests rely
  // on this to see what the server makes of it.
  static IecGlobalVarDesc variable(const char* name, std::int32_t code, std::uint16_t length = 0,
                                   const char* comment = "") {
    IecGlobalVarDesc d;
    std::memset(&d, 0, sizeof d);
    put(d.name, name);
    put(d.comment, comment);
    d.dataTypeCode = code;
    d.length = length;
    return d;
  }
  static IecTaskDesc taskDesc(const char* name, const char* comment = "") {
    IecTaskDesc d;
    std::memset(&d, 0, sizeof d);
    put(d.name, name);
    put(d.comment, comment);
    return d;
  }
  // Reads one numeric field of a stored record. If the object cannot be read, the expectation
  // fails and the field type's zero value is returned, so the test goes on without using a null
  // record.
  template <typename Field>
  static auto field(std::uint64_t id, const Field& f) {
    // The transaction lives to the end of the function, so the record pointer is used only while
    // it is open.
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    return r ? f.get(r) : decltype(f.get(r)){};
  }
  // The counterpart of field for texts: the accessor copies into a buffer instead of returning a
  // value. An unreadable object gives an empty string besides the failed expectation.
  template <typename Field>
  static std::string text(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    char buffer[300] = {};
    if (r) f.get(r, buffer, sizeof buffer);
    return buffer;
  }

  tvtest::Plant plant;
  std::uint64_t program = 0;
};

TEST_F(IecObjectWriters, FamiliesAreWrittenRenamedAndDeleted) {
  IecFamilyDesc d = family("F1", "first");
  std::uint64_t f1 = 0, f2 = 0, again = 0;
  ASSERT_EQ(read(iec_FamilyWrite(plant.cpu, &d, &f1, kOwn)).id, RES_OK);
  EXPECT_EQ(text(f1, talvex::rec::family::comment), "first");
  // Writing F1 a second time is answered with 65539, yet the id of the existing family is handed
  // back, so the caller can go on with it.
  auto w = read(iec_FamilyWrite(plant.cpu, &d, &again, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 30);
  EXPECT_EQ(again, f1);
  IecFamilyDesc d2 = family("F2");
  ASSERT_EQ(read(iec_FamilyWrite(plant.cpu, &d2, &f2, kOwn)).id, RES_OK);
  // Its own name: only the comment changes.
  IecFamilyDesc same = family("F1", "renewed");
  // The update compares names against other families, so giving F1 its own name is no clash.
  ASSERT_EQ(read(iec_FamilyUpdate(f1, &same, kOwn)).id, RES_OK);
  EXPECT_EQ(text(f1, talvex::rec::family::name), "F1");
  EXPECT_EQ(text(f1, talvex::rec::family::comment), "renewed");
  // Another family's name is taken.
  IecFamilyDesc other = family("F2");
  // F2 belongs to f2, so this rename gets the same id and location as the repeated write above.
  w = read(iec_FamilyUpdate(f1, &other, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 30);
  IecFamilyDesc fresh = family("PUMPS");
  ASSERT_EQ(read(iec_FamilyUpdate(f1, &fresh, kOwn)).id, RES_OK);
  EXPECT_EQ(text(f1, talvex::rec::family::name), "PUMPS");
  // A family holding a type is not deleted; taken out of it, it can go.
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {}, {});
  ASSERT_EQ(read(iec_RelateToFamily(type, f1, kOwn)).id, RES_OK);
  // Taken after the type was put into the family, so the comparison covers the refused deletion
  // alone.
  std::string before = quassel_ctl_Dump();
  w = read(iec_FamilyDelete(f1, kOwn));
  EXPECT_EQ(w.id, 65548u);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // Family 0 takes the type out of the family it is in.
  ASSERT_EQ(read(iec_RelateToFamily(type, 0, kOwn)).id, RES_OK);
  {
    // The block closes this read transaction before the deletion below runs in its own.
    tvtest::Tx tx(TM_READ);
    std::uint64_t parent = 0;
    // A non-zero error id is expected because the type no longer has a parent under this link.
    EXPECT_NE(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_TYPE_MEMBER, type, &parent)), 0u);
  }
  EXPECT_EQ(read(iec_FamilyDelete(f1, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(f1), 0);
  // Wrong kinds.
  w = read(iec_RelateToFamily(type, program, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FAMILY);
  EXPECT_EQ(w.location, 3);
  w = read(iec_RelateToFamilyV6_0(f2, f2, 0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(w.location, 2);
  w = read(iec_FamilyDelete(type, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FAMILY);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecObjectWriters, GlobalVariablesTakeTheLengthOfTheirDataType) {
  struct Case {
    const char* name;
    std::int32_t code;
    // The given length is what the description asks for, the stored one what the record must hold
    // afterwards.
    std::uint16_t given, stored;
    std::uint32_t id;
    std::uint16_t location;
  };
  // Code 33 stores 254 although 7 is given, code 64 keeps the given 12, and code 2 stores 0
  // although 9 is given. Code 64 refuses both 0 and 254, and 777 is refused as a data type.
  const Case cases[] = {
      {"G33", 33, 7, 254, RES_OK, 0},    {"G64", 64, 12, 12, RES_OK, 0},   {"G2", 2, 9, 0, RES_OK, 0},
      {"G64Z", 64, 0, 0, RES_STRING_LENGTH_REFUSED, 25},     {"G64B", 64, 254, 0, RES_STRING_LENGTH_REFUSED, 25},  {"GX", 777, 0, 0, RES_VALUE_SYNTAX, 16},
  };
  for (const Case& c : cases) {
    IecGlobalVarDesc d = variable(c.name, c.code, c.given);
    std::uint64_t v = 0;
    auto w = read(iec_GlobalVarWrite(plant.cpu, &d, &v, kOwn));
    EXPECT_EQ(w.id, c.id) << c.name;
    // A refused row has no variable to read back, so its check ends with the location.
    if (c.id != RES_OK) {
      EXPECT_EQ(w.location, c.location) << c.name;
      continue;
    }
    EXPECT_EQ(field(v, gv::dataType), c.code) << c.name;
    EXPECT_EQ(field(v, gv::typeDetail), c.stored) << c.name;
  }
  // A name taken: with the data type it has, and with another one.
  IecGlobalVarDesc d = variable("G2", 2);
  std::uint64_t v = 0;
  auto w = read(iec_GlobalVarWrite(plant.cpu, &d, &v, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 20);
  IecGlobalVarDesc real = variable("G2", 4);
  w = read(iec_GlobalVarWrite(plant.cpu, &real, &v, kOwn));
  EXPECT_EQ(w.id, RES_VALUE_SYNTAX);
  EXPECT_EQ(w.location, 14);
}

TEST_F(IecObjectWriters, GlobalVariableUpdatesKeepConnectedTypes) {
  IecGlobalVarDesc d = variable("GI", 2, 0, "counter");
  std::uint64_t v = 0;
  ASSERT_EQ(read(iec_GlobalVarWrite(plant.cpu, &d, &v, kOwn)).id, RES_OK);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {{"IN", SRV_DT_INT}}, {});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  // The block input refers to the variable by its name GI, and this connection is what fixes the
  // variable's data type from here on.
  tvtest::connectGlobal(tvtest::paraOf(block, "IN"), "GI");
  // A new data type for a connected variable is refused.
  IecGlobalVarDesc real = variable("GI", 4);
  std::string before = quassel_ctl_Dump();
  auto w = read(iec_GlobalVarUpdate(v, &real, kOwn));
  EXPECT_EQ(w.id, 65566u);
  EXPECT_EQ(w.location, 26);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // A new comment only: the stored length comes back in the description.
  IecGlobalVarDesc comment = variable("GI", 2, 99, "renewed");
  ASSERT_EQ(read(iec_GlobalVarUpdate(v, &comment, kOwn)).id, RES_OK);
  EXPECT_EQ(comment.length, 0);
  EXPECT_EQ(text(v, gv::comment), "renewed");
  // A rename.
  IecGlobalVarDesc renamed = variable("GJ", 2);
  // The variable is still connected; only a change of its data type is refused, not a new name.
  ASSERT_EQ(read(iec_GlobalVarUpdate(v, &renamed, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t found = 0;
    // The new name leads to the old id, so the rename kept the object instead of making another.
    EXPECT_EQ(rms_ErrorIdGet(srv_GlobalVarIdGet(tx.h(), "GJ", program, &found)), 0u);
    EXPECT_EQ(found, v);
  }
  // An unconnected variable takes a new type; code 33 hands back 254.
  IecGlobalVarDesc other = variable("GS", 2);
  std::uint64_t s = 0;
  ASSERT_EQ(read(iec_GlobalVarWrite(plant.cpu, &other, &s, kOwn)).id, RES_OK);
  IecGlobalVarDesc text33 = variable("GS", 33, 3);
  ASSERT_EQ(read(iec_GlobalVarUpdate(s, &text33, kOwn)).id, RES_OK);
  EXPECT_EQ(text33.length, 254);
  EXPECT_EQ(field(s, gv::dataType), 33);
  // Deleting the connected variable removes its connection first.
  ASSERT_EQ(read(iec_GlobalVarDelete(v, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(v), 0);
  {
    tvtest::Tx tx(TM_READ);
    // The block and its input outlive the variable, so the question is put to IN, and 0 is
    // expected once its connection is gone.
    EXPECT_EQ(rms_ErrorIdGet(srv_ConnectExist(tx.h(), tvtest::paraOf(block, "IN"), 0)), 0u);
  }
  auto bad = read(iec_GlobalVarDelete(type, kOwn));
  EXPECT_EQ(bad.id, RES_NOT_GLOBAL_VAR);
  EXPECT_EQ(bad.location, 3);
}

TEST_F(IecObjectWriters, TheFirstTaskSetsTheGlobalRunSequencePointer) {
  std::uint64_t second = 0, third = 0;
  // Without a task the resource has no run sequence pointer, which is the state the first write
  // must change.
  EXPECT_EQ(read(gl_GlobalRunSeqPtrGet(plant.cpu, &second, &third, kOwn)).id, RES_NO_RUN_POINTER);
  IecTaskDesc d1 = taskDesc("T1", "fast");
  IecTaskDesc d2 = taskDesc("T2");
  std::uint64_t t1 = 0, t2 = 0, again = 0;
  ASSERT_EQ(read(iec_TaskWrite(plant.cpu, &d1, &t1, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_GlobalRunSeqPtrGet(plant.cpu, &second, &third, kOwn)).id, RES_OK);
  EXPECT_EQ(second, t1);
  ASSERT_EQ(read(iec_TaskWrite(plant.cpu, &d2, &t2, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_GlobalRunSeqPtrGet(plant.cpu, &second, &third, kOwn)).id, RES_OK);
  // The second task leaves the pointer on T1; only the first one set it.
  EXPECT_EQ(second, t1);
  EXPECT_EQ(text(t1, talvex::rec::as_task::comment), "fast");
  // A repeated task write reports location 20, while the clash on renaming further down reports
  // 30.
  auto w = read(iec_TaskWrite(plant.cpu, &d1, &again, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 20);
  // Rename, and a name another task has.
  IecTaskDesc renamed = taskDesc("SLOW", "renewed");
  ASSERT_EQ(read(iec_TaskUpdate(t2, &renamed, kOwn)).id, RES_OK);
  EXPECT_EQ(text(t2, talvex::rec::as_task::name), "SLOW");
  IecTaskDesc taken = taskDesc("T1");
  w = read(iec_TaskUpdate(t2, &taken, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 30);
  // A task with a run-sequence element stays.
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {}, {});
  std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C1"), type, "B1");
  // The block's entry in the run sequence of T1 is what holds the task. The other task has none
  // and can be deleted.
  tvtest::runIn(t1, block);
  w = read(iec_TaskDelete(t1, kOwn));
  EXPECT_EQ(w.id, 65548u);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(read(iec_TaskDelete(t2, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(t2), 0);
}

TEST_F(IecObjectWriters, TasksOnlyOnIecResources) {
  // A second plant made without the CF_IEC flag stands beside the fixture's own in the same
  // database.
  tvtest::Plant y5 = tvtest::makePlant(0);
  IecTaskDesc d = taskDesc("T1");
  std::uint64_t task = 0;
  auto w = read(iec_TaskWrite(y5.cpu, &d, &task, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 6);
  // Families and global variables are written on any resource.
  IecFamilyDesc f = family("F");
  std::uint64_t id = 0;
  EXPECT_EQ(read(iec_FamilyWrite(y5.cpu, &f, &id, kOwn)).id, RES_OK);
  IecGlobalVarDesc g = variable("G", 2);
  EXPECT_EQ(read(iec_GlobalVarWrite(y5.cpu, &g, &id, kOwn)).id, RES_OK);
}

TEST_F(IecObjectWriters, RefusesTextsLongerThanTheirFields) {
  // One dump serves the three refusals below, so none of them may leave a trace.
  std::string before = quassel_ctl_Dump();
  std::uint64_t id = 0;
  IecFamilyDesc f = family("F");
  // The fill covers the whole array, leaving no terminator inside the field. That is how a text
  // too long for its field looks to the callee; the other two cases do the same with a comment and
  // a task name.
  std::memset(f.name, 'N', sizeof f.name);
  EXPECT_EQ(read(iec_FamilyWrite(plant.cpu, &f, &id, kOwn)).id, RES_INVALID_VALUE);
  IecGlobalVarDesc g = variable("G", 2);
  std::memset(g.comment, 'C', sizeof g.comment);
  EXPECT_EQ(read(iec_GlobalVarWrite(plant.cpu, &g, &id, kOwn)).id, RES_INVALID_VALUE);
  IecTaskDesc t = taskDesc("T");
  std::memset(t.name, 'T', sizeof t.name);
  EXPECT_EQ(read(iec_TaskWrite(plant.cpu, &t, &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace family_task_writers_test
