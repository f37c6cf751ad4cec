// The inter-controller communication of a Y5 CPU: per IK configuration the
// partner's path and the connection ends of the tasks OB30 to OB38, the load
// against the CPU's communication capacity, and the server's connection count.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/runtime/ik_count.h>
#include <morrin/generation/sysblocks.h>
#include <talvex/gl_ikinfo.h>
#include <talvex/gl_y5upkeep.h>

#include "records/ik_config.h"
#include "records/ik_connection.h"
#include "records/ik_object.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace ikinfo_test {
namespace {

using tvtest::read;
// Given where a call is to work in a transaction of its own. The helpers that open a Tx commit it
// before such a call is made, so the call sees what they stored.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace rec = talvex::rec;

// The outputs of one gld_Y5IKTaskConnectionsInformationGet call.
struct TaskInfo {
  tvtest::Word word{};
  // The start values are ones no test expects, so an output the call never wrote is told apart
  // from one it set to 0, which OldDataVersionReportsNothing depends on.
  std::uint16_t recordCount = 0xEEEE, connectionEnds = 0xEEEE, index = 0xEEEE;
  std::int32_t capacity = -7, load = -7, complete = -7;
  std::vector<IkTaskConnectionInfo> records;
};

// The store builders make a chain that the reader walks: program, IK configuration (LK_IK_CONFIG),
// IK object (LK_IK_OBJECT), connection end (LK_IK_CONNECTION). An IK object hangs below its task
// as well, and an end is tied to a block parameter. Each builder commits its own transaction, so
// they are called one after the other and not inside an open Tx.
class IkConnectionInfo : public tvtest::Fixture {
 public:  // the case builders of the tests reach in
  void SetUp() override {
    Fixture::SetUp();
    build();
  }
  // A Y5 CPU with a partner CPU in its project, two mapped tasks and a block
  // running in each.
  void build() {
    // Everything here is made anew on each call, with unique names, because
    // MalformedStructuresAreRefused calls build() again for every case after SetUp has already run
    // it once.
    y5 = tvtest::makeY5Plant();
    partnerCpu = tvtest::makeCpu(y5.plant.project, tvtest::uniqueName("PB").c_str(), CF_Y5);
    partnerProgram = tvtest::programOfCpu(partnerCpu);
    // A new Y5 program runs TIMED_500MS as OB31 and TIMED_100MS as OB30.
    cycle = tvtest::taskOf(y5.program, "TIMED_500MS");
    // Despite its name, cycle is the 500 ms task, entry 1 of a record (OB31); timed is entry 0
    // (OB30). The task called CYCLE runs as OB1 and is used only as a refused case.
    timed = tvtest::taskOf(y5.program, "TIMED_100MS");
    const std::uint64_t type =
        tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
    const std::uint64_t fast = tvtest::makeBlock(chart, type, "F1");
    const std::uint64_t slow = tvtest::makeBlock(chart, type, "S1");
    tvtest::runBlock(cycle, slow);
    tvtest::runBlock(timed, fast);
    slowOut = tvtest::paraOf(slow, "OUT");
    slowIn = tvtest::paraOf(slow, "IN");
    fastOut = tvtest::paraOf(fast, "OUT");
    // Full percentage, so that the tests see the module's whole capacity unless they set another
    // value. It needs y5 to be filled already.
    setPercent(100);
  }
  void TearDown() override {
    // Takes back the version set through quassel_ctl_ProgramDataVersionSet. Done in TearDown, it
    // also happens when a failed ASSERT ends a test early.
    quassel_ctl_DataVersionsReset();
    Fixture::TearDown();
  }

  void setPercent(std::int32_t percent) {
    // A failed ASSERT in a helper leaves only the helper; the test itself goes on.
    ASSERT_EQ(read(gl_Y5IKCommunicationPercentSet(y5.plant.cpu, percent, kOwn)).id, 0u);
  }
  // The CPU module the capacity is worked out from.
  void setModule(const char* version, const char* flagA, const char* flagB, const char* name) {
    // All four attributes change in one transaction, and each call overwrites all of them, so no
    // value of an earlier case is left on the CPU.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), y5.plant.cpu, SRV_CPU_VERSION_ATTR, version)).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), y5.plant.cpu, SRV_CPU_COMM_A_ATTR, flagA)).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), y5.plant.cpu, SRV_CPU_COMM_B_ATTR, flagB)).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), y5.plant.cpu, SRV_CPU_DESCRIPTION_ATTR, name)).id, 0u);
    tx.commit();
  }

  // Store builders of the communication structure.
  static std::uint64_t create(std::uint16_t t, std::uint16_t kind, std::uint32_t size, std::uint64_t owner) {
    std::uint64_t id = 0;
    // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. After a
    // failure the caller goes on with whatever id was delivered, 0 if none.
    EXPECT_EQ(read(tms_ObjectCreate(t, kind, size, owner, &id)).id, 0u);
    return id;
  }
  // The child comes before the parent. Both are plain ids, so swapped arguments would still
  // compile.
  static void link(std::uint16_t t, std::uint16_t kind, std::uint64_t child, std::uint64_t parent) {
    EXPECT_EQ(read(tms_PcLinkInsert(t, kind, child, 0, parent, 0)).id, 0u);
  }
  // An IK configuration of a program, with the partner configuration given (0:
  // never had one).
  static std::uint64_t makeConfig(std::uint64_t program, std::uint64_t partner = 0) {
    tvtest::Tx tx;
    // The owner given at creation and the link are two separate things; configurations are found
    // by walking LK_IK_CONFIG from the program, so the link is needed too.
    const std::uint64_t config = create(tx.h(), OK_IK_CONFIG, rec::ik_config::kSize, program);
    link(tx.h(), LK_IK_CONFIG, config, program);
    if (partner) {
      // Set from the new configuration to its partner, so the partner must exist first. Without
      // this link the record's path stays empty.
      EXPECT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, config, partner)).id, 0u);
    }
    tx.commit();
    return config;
  }
  // An IK configuration whose partner in the other controller is gone.
  std::uint64_t makeConfigWithoutPartner(std::uint64_t program) {
    // The partner has to exist and be committed while the link is set, and is deleted afterwards
    // in a transaction of its own. This gives a configuration that once had a partner, unlike
    // makeConfig(program), which never sets the link.
    const std::uint64_t gone = makeConfig(partnerProgram);
    const std::uint64_t config = makeConfig(program, gone);
    tvtest::Tx tx;
    EXPECT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
    return config;
  }
  // An IK object of a configuration run by a task (0: none).
  static std::uint64_t makeObject(std::uint64_t config, std::uint64_t task) {
    tvtest::Tx tx;
    const std::uint64_t object = create(tx.h(), OK_IK_OBJECT, rec::ik_object::kSize, config);
    link(tx.h(), LK_IK_OBJECT, object, config);
    // The object now has two parents, its configuration and its task. With task 0 this link is
    // left out, and the reader refuses the object at 50.
    if (task) link(tx.h(), LK_IK_BLOCK, object, task);
    tx.commit();
    return object;
  }
  // Bit values, tested with & in makeEnds. kNone writes both flags as 0, which makes an end the
  // reader refuses at 81.
  enum Mark : std::uint8_t { kNone = 0, kSending = 1, kReceiving = 2 };
  // n connection ends of an IK object on a parameter (0: tied to none), each
  // with a partner end in the other controller when partnered.
  static void makeEnds(std::uint64_t object, std::uint64_t para, std::uint8_t mark, int n = 1,
                       bool partnered = true) {
    namespace ik = rec::ik_connection;
    tvtest::Tx tx;
    for (int i = 0; i < n; ++i) {
      // An end is owned by its parameter, or by the IK object when there is no parameter.
      const std::uint64_t end = create(tx.h(), OK_IK_CONNECTION, ik::kSize, para ? para : object);
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), end, &w)).id, 0u);
      ik::sending.set(w, (mark & kSending) ? 1 : 0);
      ik::receiving.set(w, (mark & kReceiving) ? 1 : 0);
      // The two directions are tied differently: a receiving end points to its sink by an inverse
      // link, a sending end is a child of its source parameter. An end marked kNone takes the
      // second way. With para 0 neither is set, which gives the ends without source (76) or sink
      // (78).
      if (para && (mark & kReceiving)) {
        EXPECT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, end, para)).id, 0u);
      } else if (para) {
        link(tx.h(), LK_CONNECTION, end, para);
      }
      // Needed for every end whatever its mark, since the ends of an IK object are reached through
      // this link and not through the parameter.
      link(tx.h(), LK_IK_CONNECTION, end, object);
      if (partnered) {
        // The partner end has no owner, no marks and no IK object of its own. It serves only as
        // the target of the partner link.
        const std::uint64_t other = create(tx.h(), OK_IK_CONNECTION, ik::kSize, 0);
        EXPECT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, end, other)).id, 0u);
      }
    }
    tx.commit();
  }

  TaskInfo taskInfo(std::uint64_t cpu, TvTransaction t = kOwn) {
    TaskInfo out;
    GlIkTaskConnectionVector v;
    out.word = read(gld_Y5IKTaskConnectionsInformationGet(cpu, &out.recordCount, &out.connectionEnds, &out.capacity,
                                                          &out.load, &out.complete, &out.index, &v, t));
    // Copied whatever the answer was, because several tests check the records that were filled
    // before a refusal.
    for (std::int32_t i = 0; i < v.Size(); ++i) out.records.push_back(v.At(i));
    return out;
  }
  static std::string path(const IkTaskConnectionInfo& r) {
    // strnlen keeps the read inside the field even if no terminator was written;
    // LongPartnerPathIsCutAndTerminated checks the terminator itself.
    return std::string(r.partnerPath, strnlen(r.partnerPath, sizeof r.partnerPath));
  }
  // Every entry named OB30 to OB38 in order.
  static void expectTaskNames(const IkTaskConnectionInfo& r) {
    // k = 0 gives OB30 and k = 8 gives OB38. The names are expected even in a record whose
    // configuration has no IK objects.
    for (int k = 0; k < 9; ++k) EXPECT_STREQ(r.tasks[k].taskName, ("OB" + std::to_string(30 + k)).c_str());
  }
  // Leaves taskName out, since it is filled in entries without ends too.
  static bool allZero(const IkTaskConnectionEntry& e) {
    return e.sendingEnds == 0 && e.receivingEnds == 0 && e.sizeSum == 0;
  }

  tvtest::Y5Plant y5;
  std::uint64_t partnerCpu = 0, partnerProgram = 0, cycle = 0, timed = 0;
  std::uint64_t slowOut = 0, slowIn = 0, fastOut = 0;
};

// Two configurations: one with a partner and objects in OB31 (two objects:
// the later one's ends replace the earlier one's) and OB30, one without
// partner and without objects.
TEST_F(IkConnectionInfo, RecordsPerConfigurationWithTheEndsOfEachTask) {
  setModule("4.6", "0", "0", "CPU K71");
  const std::uint64_t partnerConfig = makeConfig(partnerProgram);
  const std::uint64_t withPartner = makeConfig(y5.program, partnerConfig);
  makeConfig(y5.program);  // never had a partner
  // x brings two ends, y two and z one. The record keeps only y's counts for OB31, but the total
  // of ends and the load take in x's as well: 2 + 2 + 1 = 5 ends.
  const std::uint64_t x = makeObject(withPartner, cycle);
  makeEnds(x, slowOut, kSending, 2);
  const std::uint64_t y = makeObject(withPartner, cycle);
  makeEnds(y, slowIn, kReceiving);
  makeEnds(y, slowOut, kSending);
  const std::uint64_t z = makeObject(withPartner, timed);
  makeEnds(z, fastOut, kSending);

  char expectedPath[SRV_LOGICAL_PATH_SIZE + SRV_LOGICAL_PATH_FIRST_SIZE] = {};
  {
    // Ends with this block, before taskInfo runs in its own transaction. The path has two parts,
    // first and rest, and the buffer has room for both together.
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 1;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, rest[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    char flag[1] = {};
    ASSERT_EQ(read(srv_LogicalPathGet(tx.h(), partnerCpu, &form, first, rest, name, flag, 1, 0)).id, 0u);
    std::snprintf(expectedPath, sizeof expectedPath, "%s%s", first, rest);
  }
  // An empty expected path would match a record whose path was never filled, so the comparison
  // below would prove nothing.
  ASSERT_NE(expectedPath[0], '\0');

  TaskInfo got = taskInfo(y5.plant.cpu);
  EXPECT_EQ(got.word.id, 0u);
  // ASSERT, because the records are indexed below.
  ASSERT_EQ(got.records.size(), 2u);
  EXPECT_EQ(got.recordCount, 2);
  EXPECT_EQ(got.index, 2);
  EXPECT_EQ(got.connectionEnds, 5);
  // All five ends have partners. The second configuration has no partner, but that does not clear
  // this output.
  EXPECT_EQ(got.complete, 1);
  // Loads: four ends in the 500 ms task (0.5 each), one in the 100 ms task.
  EXPECT_EQ(got.load, 2);
  EXPECT_EQ(got.capacity, 61440);

  const IkTaskConnectionInfo& first = got.records[0];
  EXPECT_EQ(path(first), expectedPath);
  expectTaskNames(first);
  const IkTaskConnectionEntry& ob31 = first.tasks[31 - 30];
  EXPECT_EQ(ob31.sendingEnds, 1);    // y's one replaces x's two
  EXPECT_EQ(ob31.receivingEnds, 1);
  // One sending end in the 500 ms task gives 500, and one in the 100 ms task gives 100 below. The
  // receiving end adds nothing.
  EXPECT_EQ(ob31.sizeSum, 500);      // sending ends only
  const IkTaskConnectionEntry& ob30 = first.tasks[30 - 30];
  EXPECT_EQ(ob30.sendingEnds, 1);
  EXPECT_EQ(ob30.receivingEnds, 0);
  EXPECT_EQ(ob30.sizeSum, 100);
  for (int k = 2; k < 9; ++k) EXPECT_TRUE(allZero(first.tasks[k])) << k;

  const IkTaskConnectionInfo& second = got.records[1];
  EXPECT_EQ(path(second), "");
  expectTaskNames(second);
  for (const IkTaskConnectionEntry& e : second.tasks) EXPECT_TRUE(allZero(e));
}

TEST_F(IkConnectionInfo, CapacityFromTheModuleAndThePercentage) {
  struct Case {
    const char* what;
    const char* version;
    const char* flagA;
    const char* flagB;
    const char* module;
    std::int32_t percent;
    std::int32_t capacity;
  };
  // At 100 percent the rows show three capacities: 61440, 30720 and 21504. The percentage is then
  // applied: 21504 at 50 percent gives 10752, at 25 percent 5376. The flags and the module name
  // matter only in the middle versions: 4.0 gives 21504 with both flags set, and 4.51 gives 61440
  // even for a K73 module.
  const Case cases[] = {
      {"4.5, first flag only, K73 module, half", "4.5", "1", "0", "CPU K73-2 PN", 50, 10752},
      {"4.5, first flag only, other module", "4.5", "1", "0", "CPU K71", 100, 61440},
      {"4.2, both flags, other module", "4.2", "1", "1", "CPU K71", 100, 30720},
      {"4.2, both flags, K73 module", "4.2", "1", "1", "CPU K73", 100, 21504},
      {"4.3 without the first flag", "4.3", "0", "1", "CPU K73", 100, 61440},
      {"4.0 and below", "4.0", "1", "1", "CPU K71", 100, 21504},
      {"above 4.5", "4.51", "1", "1", "CPU K73", 100, 61440},
      {"a quarter, unsigned arithmetic", "3.9", "0", "0", "", 25, 5376},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setModule(k.version, k.flagA, k.flagB, k.module);
    setPercent(k.percent);
    TaskInfo got = taskInfo(y5.plant.cpu);
    EXPECT_EQ(got.word.id, 0u);
    EXPECT_EQ(got.capacity, k.capacity);
    // The program has no configurations here, so the capacity is filled even when there is nothing
    // to walk.
    EXPECT_EQ(got.recordCount, 0);
    EXPECT_EQ(got.load, 0);
    EXPECT_TRUE(got.records.empty());
  }
}

// More than 200 sending ends on one IK object: capacity exceeded at 170 even
// below the capacity; above it the load check at 160 comes first. The outputs
// stay filled either way.
TEST_F(IkConnectionInfo, TooManyEndsOrTooMuchLoadExceedTheCapacity) {
  setModule("4.6", "0", "0", "CPU K71");
  const std::uint64_t config = makeConfigWithoutPartner(y5.program);
  // All 201 ends sit on one IK object, as the limit of 200 is tested there. They are made without
  // partners, which is why complete is expected to be 0.
  makeEnds(makeObject(config, cycle), slowOut, kSending, 201, false);
  struct Case {
    std::int32_t percent;
    std::uint16_t location;
    std::int32_t capacity;
  };
  // The same structure is read twice and only the percentage changes. At 100 percent the load of
  // 100 is below 61440, so the load check passes and the number of ends is refused at 170. At 0
  // percent the capacity is 0 and the load check refuses first, at 160.
  for (const Case& k : {Case{100, 170, 61440}, Case{0, 160, 0}}) {
    SCOPED_TRACE(k.percent);
    setPercent(k.percent);
    TaskInfo got = taskInfo(y5.plant.cpu);
    EXPECT_EQ(got.word.id, GL_IK_CAPACITY_EXCEEDED);
    EXPECT_EQ(got.word.location, k.location);
    EXPECT_EQ(got.capacity, k.capacity);
    EXPECT_EQ(got.load, 100);  // 201 x 0.5, cut
    EXPECT_EQ(got.connectionEnds, 201);
    EXPECT_EQ(got.recordCount, 1);
    EXPECT_EQ(got.complete, 0);  // ends whose partner is gone
    ASSERT_EQ(got.records.size(), 1u);
    EXPECT_EQ(got.records[0].tasks[31 - 30].sendingEnds, 201);
    EXPECT_EQ(path(got.records[0]), "");  // its partner is gone
  }
  // 200 ends are still carried.
  tvtest::Tx tx;
  // Receives the first end the walk delivers. Which one is taken does not matter, since all 201
  // are alike.
  std::uint64_t last = 0;
  alignas(8) std::uint8_t cursor[16] = {};
  const std::uint64_t object = [&] {
    std::uint64_t o = 0, c = 0;
    // The answer 165 comes with an item that is also the last one, so this checks as well that the
    // program has exactly one configuration. The walk over the ends below answers 0 because more
    // follow.
    EXPECT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_IK_CONFIG, y5.program, cursor, &c)).id, 165u);
    // Each level of the walk has a cursor of its own, aligned and zeroed.
    alignas(8) std::uint8_t inner[16] = {};
    EXPECT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_IK_OBJECT, c, inner, &o)).id, 165u);
    return o;
  }();
  alignas(8) std::uint8_t ends[16] = {};
  EXPECT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_IK_CONNECTION, object, ends, &last)).id, 0u);
  std::uint64_t was = 0;
  // Only the link to the IK object goes; the end itself stays in the store. That is enough,
  // because the ends are counted through this link.
  ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_IK_CONNECTION, last, &was)).id, 0u);
  tx.commit();
  // The loop left the percentage at 0, which would still be refused at 160. With 200 ends the load
  // is 200 x 0.5 = 100, far below the capacity.
  setPercent(100);
  TaskInfo got = taskInfo(y5.plant.cpu);
  EXPECT_EQ(got.word.id, 0u);
  EXPECT_EQ(got.connectionEnds, 200);
}

TEST_F(IkConnectionInfo, OldDataVersionReportsNothing) {
  // An end that would be reported under a newer version, so the zeros below come from the version
  // and not from an empty program.
  makeEnds(makeObject(makeConfigWithoutPartner(y5.program), cycle), slowOut, kSending);
  quassel_ctl_ProgramDataVersionSet(y5.program, 7002);
  TaskInfo got = taskInfo(y5.plant.cpu);
  EXPECT_EQ(got.word.id, 0u);
  EXPECT_EQ(got.recordCount, 0);
  EXPECT_EQ(got.connectionEnds, 0);
  EXPECT_EQ(got.capacity, 0);
  EXPECT_EQ(got.load, 0);
  EXPECT_EQ(got.complete, 1);
  EXPECT_EQ(got.index, 0);
  EXPECT_TRUE(got.records.empty());
  // One step newer: reported.
  quassel_ctl_ProgramDataVersionSet(y5.program, 7003);
  got = taskInfo(y5.plant.cpu);
  EXPECT_EQ(got.word.id, 0u);
  EXPECT_EQ(got.recordCount, 1);
  EXPECT_EQ(got.connectionEnds, 1);
  EXPECT_EQ(got.capacity, 21504);  // no module recorded: version 0
}

TEST_F(IkConnectionInfo, LongPartnerPathIsCutAndTerminated) {
  const std::uint64_t partnerConfig = makeConfig(partnerProgram);
  makeConfig(y5.program, partnerConfig);
  const std::string longPath(240, 'p');
  // The scripted path has 240 + 1 + 15 = 256 characters. The field keeps 255 of them and the
  // terminator, so one q is lost and 14 remain.
  morrin_ctl_LogicalPathScript(partnerCpu, 1, (longPath + "\\" + std::string(15, 'q')).c_str(), "N");
  TaskInfo got = taskInfo(y5.plant.cpu);
  EXPECT_EQ(got.word.id, 0u);
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(got.records[0].partnerPath[255], '\0');
  EXPECT_EQ(path(got.records[0]), (longPath + "\\" + std::string(14, 'q')));
}

// What stops the walk: refusals at their locations, the outputs kept as far
// as they were filled.
TEST_F(IkConnectionInfo, MalformedStructuresAreRefused) {
  // Each builder is given the fixture and breaks the structure of its current program in one
  // place. Many cases share one id, so the location shows which check refused.
  struct Case {
    const char* what;
    std::function<void(IkConnectionInfo&)> build;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"a child of the program that is no configuration",
       [](IkConnectionInfo& f) {
         tvtest::Tx tx;
         const std::uint64_t wrong = create(tx.h(), OK_IK_OBJECT, rec::ik_object::kSize, f.y5.program);
         link(tx.h(), LK_IK_CONFIG, wrong, f.y5.program);
         tx.commit();
       },
       RES_INVALID_VALUE, 20},
      {"a child of a configuration that is no IK object",
       [](IkConnectionInfo& f) {
         const std::uint64_t config = f.makeConfigWithoutPartner(f.y5.program);
         // Opened only after makeConfigWithoutPartner has committed its own transactions.
         tvtest::Tx tx;
         const std::uint64_t wrong = create(tx.h(), OK_IK_CONFIG, rec::ik_config::kSize, config);
         link(tx.h(), LK_IK_OBJECT, wrong, config);
         tx.commit();
       },
       RES_INVALID_VALUE, 110},
      {"an IK object no task runs",
       [](IkConnectionInfo& f) { makeObject(f.makeConfigWithoutPartner(f.y5.program), 0); }, RES_INVALID_VALUE, 50},
      {"an IK object whose task is mapped to no OB",
       [](IkConnectionInfo& f) {
         const std::uint64_t task = tvtest::taskOf(f.y5.program, "TIMED_1S");
         tvtest::Tx tx;
         alignas(8) std::uint8_t cursor[16] = {};
         std::uint64_t ob = 0;
         // The OB is the task's only child under this link, hence 165. Deleting it leaves the task
         // in place but mapped to no OB.
         EXPECT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_RESOURCE_OWNER, task, cursor, &ob)).id, 165u);
         EXPECT_EQ(read(tms_ObjectDelete(tx.h(), ob)).id, 0u);
         tx.commit();
         makeEnds(makeObject(f.makeConfigWithoutPartner(f.y5.program), task), f.slowOut, kSending);
       },
       RES_INVALID_VALUE, 100},
      {"an IK object whose task runs as OB1",
       [](IkConnectionInfo& f) {
         // A record has entries for OB30 to OB38 only. OB1 would be entry 1 - 30 = -29 and OB100
         // entry 70, so both are refused, at the same location as a task without an OB.
         makeObject(f.makeConfigWithoutPartner(f.y5.program), tvtest::taskOf(f.y5.program, "CYCLE"));
       },
       RES_INVALID_VALUE, 100},
      {"an IK object whose task runs as OB100",
       [](IkConnectionInfo& f) {
         makeObject(f.makeConfigWithoutPartner(f.y5.program), tvtest::taskOf(f.y5.program, "STARTUP"));
       },
       RES_INVALID_VALUE, 100},
      {"a child of an IK object that is no connection end",
       [](IkConnectionInfo& f) {
         const std::uint64_t object = makeObject(f.makeConfigWithoutPartner(f.y5.program), f.cycle);
         tvtest::Tx tx;
         const std::uint64_t wrong = create(tx.h(), OK_IK_OBJECT, rec::ik_object::kSize, object);
         link(tx.h(), LK_IK_CONNECTION, wrong, object);
         tx.commit();
       },
       RES_INVALID_VALUE, 70},
      {"a sending end without source",
       [](IkConnectionInfo& f) { makeEnds(makeObject(f.makeConfigWithoutPartner(f.y5.program), f.cycle), 0, kSending); },
       RES_DB_INCONSISTENT, 76},
      {"a receiving end without sink",
       [](IkConnectionInfo& f) { makeEnds(makeObject(f.makeConfigWithoutPartner(f.y5.program), f.cycle), 0, kReceiving); },
       RES_DB_INCONSISTENT, 78},
      {"an end marked neither sending nor receiving",
       [](IkConnectionInfo& f) { makeEnds(makeObject(f.makeConfigWithoutPartner(f.y5.program), f.cycle), f.slowOut, kNone); },
       RES_DB_INCONSISTENT, 81},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A structure left from the case before would be met in the walk as well and could be refused
    // first.
    build();  // a new CPU for each case
    k.build(*this);
    TaskInfo got = taskInfo(y5.plant.cpu);
    EXPECT_EQ(got.word.id, k.id);
    EXPECT_EQ(got.word.location, k.location);
  }
}

TEST_F(IkConnectionInfo, WrongObjectsAndFailuresOfTheServer) {
  // One sending end gives the walk a task and a connection to look up, so that the calls failed
  // below are reached.
  makeEnds(makeObject(makeConfigWithoutPartner(y5.program), cycle), slowOut, kSending);
  // The id of the program, not of its CPU: refused at 10, with no record delivered.
  TaskInfo got = taskInfo(y5.program);
  EXPECT_EQ(got.word.id, RES_NOT_CPU);
  EXPECT_EQ(got.word.location, 10);
  EXPECT_TRUE(got.records.empty());

  struct Case {
    const char* function;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"srv_DataVersionGet", 11},
      {"srv_MappingResultsGet", 65},
      {"srv_ParaParaIkConnectionInfoGetDirty", 80},
      {"srv_ODGet", 140},
      {"srv_OmaCPUInfoGet", 145},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.function);
    morrin_ctl_FailCall(k.function, 1, RES_DB_INCONSISTENT);
    got = taskInfo(y5.plant.cpu);
    // Reset before the checks, so that the scripted failure does not carry over into the next
    // case.
    morrin_ctl_Reset();
    EXPECT_EQ(got.word.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(got.word.location, k.location);
  }
}

TEST_F(IkConnectionInfo, ACallersTransactionStaysOpen) {
  makeEnds(makeObject(makeConfigWithoutPartner(y5.program), cycle), slowOut, kSending);
  // Capacity 0 forces a refusal, the outcome in which the caller's transaction must stay open too.
  // It is set before tx is opened, as setPercent uses a transaction of its own.
  setPercent(0);
  tvtest::Tx tx(TM_READ);
  TaskInfo got = taskInfo(y5.plant.cpu, tx.h());
  EXPECT_EQ(got.word.id, GL_IK_CAPACITY_EXCEEDED);
  EXPECT_EQ(got.word.location, 160);
  // The caller's transaction is still usable and ends normally.
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), y5.program, &r)).id, 0u);
  tx.commit();
}

// The server's count passed through: configurations, objects, ends, ends
// without partner, load, capacity.
TEST_F(IkConnectionInfo, ServerCountPassedThrough) {
  setModule("4.6", "0", "0", "CPU K71");
  const std::uint64_t config = makeConfigWithoutPartner(y5.program);
  // Has no IK objects but is counted: two configurations, two objects and 3 + 1 + 1 = 5 ends, of
  // which one has no partner.
  makeConfigWithoutPartner(y5.program);
  const std::uint64_t x = makeObject(config, cycle);
  makeEnds(x, slowOut, kSending, 3);
  makeEnds(x, slowIn, kReceiving, 1, false);
  makeEnds(makeObject(config, timed), fastOut, kSending);

  std::int32_t n[6] = {-1, -1, -1, -1, -1, -1};
  tvtest::Word w = read(gld_Y5IKConnectionsInformationGet(y5.plant.cpu, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], kOwn));
  EXPECT_EQ(w.id, 0u);
  // The receiving end without partner: the server answers 195 for its
  // parameter, which counts it as unpartnered.
  const std::int32_t want[6] = {2, 2, 5, 1, 2, 61440};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(n[i], want[i]) << i;

  setPercent(0);
  // Filled again so that values left from the first call cannot satisfy the checks below.
  std::fill(std::begin(n), std::end(n), -1);
  w = read(gld_Y5IKConnectionsInformationGet(y5.plant.cpu, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], kOwn));
  EXPECT_EQ(w.id, GL_IK_CAPACITY_EXCEEDED);
  EXPECT_EQ(w.location, 5);
  // The counts are delivered along with the refusal.
  EXPECT_EQ(n[2], 5);
  EXPECT_EQ(n[5], 0);

  // The percentage is still 0, yet the failure is answered at 10 and not the exceeded capacity at
  // 5: a failed server call comes first.
  morrin_ctl_FailCall("srv_IkConnectionCount_V7_1_2", 1, RES_DB_INCONSISTENT);
  w = read(gld_Y5IKConnectionsInformationGet(y5.plant.cpu, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 10);
}

TEST_F(IkConnectionInfo, ServerCountsTheEndsTheSelectorNames) {
  const std::uint64_t x = makeObject(makeConfigWithoutPartner(y5.program), cycle);
  makeEnds(x, slowOut, kSending, 3);
  makeEnds(x, slowIn, kReceiving);
  struct Case {
    std::int32_t selector;
    std::int32_t ends;
    std::uint32_t id;
  };
  const Case cases[] = {
      {SRV_IK_COUNT_SENDING, 3, 0},
      {SRV_IK_COUNT_RECEIVING, 1, 0},
      {SRV_IK_COUNT_ALL, 4, 0},
      {0, 0, RES_INVALID_VALUE},
      {4, 0, RES_INVALID_VALUE},
  };
  // One read transaction serves all the calls, those after a refused selector included.
  tvtest::Tx tx(TM_READ);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.selector);
    std::int32_t n[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(read(srv_IkConnectionCount_V7_1_2(tx.h(), y5.plant.cpu, 0, 0, 0, 0, k.selector, &n[0], &n[1], &n[2],
                                                &n[3], &n[4], &n[5]))
                  .id,
              k.id);
    // Also checked for the refused selectors: the count is set to 0 there and does not keep its
    // -1.
    EXPECT_EQ(n[2], k.ends);
  }
  std::int32_t n[6] = {};
  // The selector is a valid one here, so the refusal comes from the 1 in the fourth argument,
  // which is 0 in the calls above.
  EXPECT_EQ(read(srv_IkConnectionCount_V7_1_2(tx.h(), y5.plant.cpu, 0, 1, 0, 0, SRV_IK_COUNT_ALL, &n[0], &n[1],
                                              &n[2], &n[3], &n[4], &n[5]))
                .id,
            RES_INVALID_VALUE);
  tx.commit();
}

}  // namespace
}  // namespace ikinfo_test
