// Consistency of the connections between two controllers: parameters that
// cannot be connected, connections whose partner end is gone, and the common
// stamp of two partner configurations.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen_comm.h>
#include <talvex/iec.h>

#include <morrin/blocks/blocks.h>
#include <morrin/charts/charts.h>
#include <morrin/params/connections.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/params/values.h>

#include <records/ik_config.h>
#include <records/y5_db.h>
#include <records/y5_ob.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace comm_consistency_test {
namespace {

using tvtest::read;
// Goes where a call takes a transaction handle. Most tests pass it; the rollback check passes
// tx.h() to the same function instead, so that the repair becomes part of the test's own
// transaction.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace ikc = talvex::rec::ik_config;

// Two plants joined in one direction: A sends OUT to B's IN and OUT2 to B's IN2. OUT also feeds
// LOCAL_IN inside A, as the connection a repair has to leave alone. Tests break one of the two
// pairs and use the other to show that whole connections survive.
class CommConsistency : public tvtest::Fixture {
 protected:
  // The order follows the ids: types before blocks, blocks before parameters, configurations
  // before objects, and both objects before link(), which hangs the ends under objectA and
  // objectB. An ASSERT failing inside link() returns from link() alone, so SetUp would carry on
  // with ends that are still 0.
  void SetUp() override {
    Fixture::SetUp();
    a = tvtest::makeY5Plant();
    b = tvtest::makeY5Plant();
    const std::uint64_t ta = tvtest::makeBlockType(a.plant.cpu, "SENDER_T", {{"LOCAL_IN", SRV_DT_INT}},
                                                   {{"OUT", SRV_DT_INT}, {"OUT2", SRV_DT_INT}, {"SOUT", SRV_DT_STRING, 10}});
    const std::uint64_t tb = tvtest::makeBlockType(b.plant.cpu, "RECEIVER_T",
                                                   {{"IN", SRV_DT_INT}, {"IN2", SRV_DT_INT}, {"SIN", SRV_DT_STRING, 10}}, {});
    // A's block is needed just for its parameters, so its id stays local. B's block is a member
    // because a test deletes it to make both receiving ends disappear at once.
    const std::uint64_t blockA = tvtest::makeBlock(tvtest::makeChart(a.plant.cpu, "CA"), ta, "S1");
    blockB = tvtest::makeBlock(tvtest::makeChart(b.plant.cpu, "CB"), tb, "R1");
    out = tvtest::paraOf(blockA, "OUT");
    out2 = tvtest::paraOf(blockA, "OUT2");
    localIn = tvtest::paraOf(blockA, "LOCAL_IN");
    in = tvtest::paraOf(blockB, "IN");
    in2 = tvtest::paraOf(blockB, "IN2");
    configA = config(a.program);
    configB = config(b.program);
    // Direction belongs to the object and not to the configuration: A's object sends and B's
    // receives, both on the TIMED_100MS task of their own program.
    objectA = object(configA, a.program, SRV_IK_SENDS);
    objectB = object(configB, b.program, SRV_IK_RECEIVES);
    {
      // The scope closes this transaction before link() opens its own. Without the commit the two
      // configurations would not be partners for the tests that reach B's side through A's
      // configuration.
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_IkPartnerSet(tx.h(), configA, configB)).id, 0u);
      tx.commit();
    }
    link(out, in, &sendEnd, &receiveEnd);
    link(out2, in2, &sendEnd2, &receiveEnd2);
    // An ordinary connection of the same source inside its own CPU.
    tvtest::connect(out, localIn);
  }
  std::uint64_t config(std::uint64_t program) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_IkConfigCreate(tx.h(), program, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // The task is looked up in the program passed in, so cfg has to be a configuration of that same
  // program.
  std::uint64_t object(std::uint64_t cfg, std::uint64_t program, std::int32_t direction) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_IkObjectCreate(tx.h(), cfg, tvtest::taskOf(program, "TIMED_100MS"), direction, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // An inter-controller connection with its two ends hung under the objects.
  void link(std::uint64_t source, std::uint64_t sink, std::uint64_t* sending, std::uint64_t* receiving) {
    // Creating the connection yields the sending end; the receiving end is then read through the
    // partner link inside the same transaction. All four steps are committed together, so a failed
    // ASSERT leaves before the commit.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ConnectionCreate(tx.h(), source, sink, SRV_CONN_IK, sending)).id, 0u);
    ASSERT_EQ(read(tms_InverseLinkGet(tx.h(), ILK_IK_PARTNER, *sending, receiving)).id, 0u);
    ASSERT_EQ(read(srv_IkConnectionEndAdd(tx.h(), objectA, *sending)).id, 0u);
    ASSERT_EQ(read(srv_IkConnectionEndAdd(tx.h(), objectB, *receiving)).id, 0u);
    tx.commit();
  }
  // Opens a read transaction of its own, so it reports the state after an earlier transaction has
  // been committed or aborted. Any non-zero answer counts as absent; where the exact code matters,
  // a test asks tms_ObjectAvail itself.
  bool exists(std::uint64_t id) {
    tvtest::Tx tx(TM_READ);
    return read(tms_ObjectAvail(tx.h(), id)).id == 0;
  }
  // Hands the writable record to the callback and commits once it returns. The pointer belongs to
  // this transaction and must not be kept by the callback. The return type has to stay void,
  // because ASSERT_EQ returns without a value.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(static_cast<std::uint8_t*>(w));
    tx.commit();
  }
  tvtest::Y5Plant a, b;
  std::uint64_t out = 0, out2 = 0, localIn = 0, in = 0, in2 = 0, configA = 0, configB = 0, objectA = 0, objectB = 0;
  // Ends are paired by suffix: sendEnd with receiveEnd for OUT to IN, and sendEnd2 with
  // receiveEnd2 for OUT2 to IN2.
  std::uint64_t sendEnd = 0, receiveEnd = 0, sendEnd2 = 0, receiveEnd2 = 0, blockB = 0;
};

// The partner link's answers: none (195) for a configuration or end without
// partner, 35 for an object of another kind; an end whose partner end went
// (its block deleted through an export) still names it, the store calls it
// gone, and the repair deletes what is left of the connections.
TEST_F(CommConsistency, ThePartnerLinkNamesAnEndThatWent) {
  // A second configuration in A's program that never gets a partner. It stays in place during the
  // later repair, so the repair has to get past it as well.
  const std::uint64_t lonely = config(a.program);
  auto partnerOf = [](std::uint64_t id, std::uint64_t* partner) {
    tvtest::Tx tx(TM_READ);
    return read(tms_InverseLinkGet(tx.h(), ILK_IK_PARTNER, id, partner)).id;
  };
  // Returns the raw code instead of a yes or no, since the test must tell RES_OBJECT_GONE from
  // other failures.
  auto avail = [](std::uint64_t id) {
    tvtest::Tx tx(TM_READ);
    return read(tms_ObjectAvail(tx.h(), id)).id;
  };
  // Starts at 9 so that the 0 expected after the first call proves that the call cleared it.
  std::uint64_t partner = 9;
  EXPECT_EQ(partnerOf(lonely, &partner), TMS_INVERSE_NO_PARTNER);
  EXPECT_EQ(partner, 0u);
  EXPECT_EQ(partnerOf(out, &partner), TMS_INVERSE_NONE) << "a parameter is no end";
  ASSERT_EQ(partnerOf(sendEnd, &partner), 0u);
  EXPECT_EQ(partner, receiveEnd);

  // Both receiving ends belong to parameters of this block, so one deletion breaks both
  // connections while the sending ends in A remain.
  ASSERT_EQ(read(iec_BlockDelete(blockB, kOwn)).id, RES_OK);
  for (auto [end, gone] : {std::pair{sendEnd, receiveEnd}, std::pair{sendEnd2, receiveEnd2}}) {
    ASSERT_EQ(partnerOf(end, &partner), 0u) << "the end that stays names the one that went";
    EXPECT_EQ(partner, gone);
    EXPECT_EQ(avail(gone), RES_OBJECT_GONE);
  }
  // Pass 2 meets the lonely configuration (195 recorded) and goes on.
  const tvtest::Word repaired = read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn));
  ASSERT_EQ(repaired.id, RES_OK) << repaired.location;
  EXPECT_FALSE(exists(sendEnd));
  EXPECT_FALSE(exists(sendEnd2));

  // A configuration whose partner configuration went has none.
  const std::uint64_t mine = config(a.program), theirs = config(b.program);
  {
    // Linking and deleting share one transaction. The result differs from that of the ends above:
    // an end goes on naming its lost partner, whereas a configuration whose partner was deleted
    // reports that it has none.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_IkPartnerSet(tx.h(), mine, theirs)).id, 0u);
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), theirs)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(partnerOf(mine, &partner), TMS_INVERSE_NO_PARTNER);
  EXPECT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn)).id, RES_OK);
}

TEST_F(CommConsistency, AConnectionWhosePartnerEndIsGoneIsDeleted) {
  {
    // Removes one half by hand, which leaves sendEnd in A without its counterpart while the second
    // connection remains whole.
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), receiveEnd)).id, 0u);
    tx.commit();
  }
  // In the caller's transaction, aborted afterwards: the connection returns.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, tx.h())).id, RES_OK);
    // Asked while the transaction is still open: the repair has already taken the end away there.
    // The abort below must bring it back, which shows that the repair did not commit by itself.
    EXPECT_EQ(tvtest::kindOf(sendEnd), 0);
    tx.abort();
  }
  EXPECT_TRUE(exists(sendEnd));

  // The same repair with its own transaction, so this time the deletion lasts.
  ASSERT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_FALSE(exists(sendEnd)) << "the end without partner went";
  EXPECT_TRUE(exists(sendEnd2)) << "the connection whose partner is there stays";
  EXPECT_TRUE(exists(receiveEnd2));
  // The source's ordinary connection inside its CPU is not touched.
  std::uint8_t state[16] = {};
  std::uint64_t source = 0;
  std::int32_t type = 0, kind = 0;
  {
    tvtest::Tx tx(TM_READ);
    // Asking for the first source and getting SRV_LAST_CONNECTION means that there is exactly one.
    // Together with source == out this shows that the local connection is intact and was not
    // duplicated.
    EXPECT_EQ(read(srv_ConnectSourcesGet(tx.h(), MODE_FIRST, localIn, srv_NoFilter, state, &source, &type, &kind)).id,
              SRV_LAST_CONNECTION);
  }
  EXPECT_EQ(source, out);
  // Nothing left to repair, from either side.
  EXPECT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gen_Y5IkConsistencySet(b.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_TRUE(exists(sendEnd2));

  // A program id in place of a CPU id is refused. The location is checked along with the code
  // because it tells which step refused the call.
  tvtest::Word w = read(gen_Y5IkConsistencySet(a.program, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
}

TEST_F(CommConsistency, OpenConnectionsAreEndsWhosePartnerIsGone) {
  GenIkOpenConnectionVector list;
  // Set to 9 so that the expected 0 must have been written by the call and cannot be left over.
  std::uint16_t count = 9;
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(a.plant.cpu, &count, &list, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 0) << "both connections are whole";
  {
    tvtest::Tx tx;
    // After this A holds sendEnd, now open, and sendEnd2, still paired, so exactly one entry is
    // due.
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), receiveEnd)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(a.plant.cpu, &count, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list[0].value0, 1u) << "the open end sends";
  EXPECT_EQ(list[0].para, out);
  EXPECT_STREQ(list[0].text16, "OUT");
  // The longer text is searched for the parameter name and not compared whole, so the test does
  // not depend on how the rest of it is composed.
  EXPECT_NE(std::string(list[0].text42).find("OUT"), std::string::npos) << list[0].text42;
  EXPECT_NE(std::string(list[0].text299), "");
  EXPECT_EQ(list[0].value484, 0u);
  // The list still holds A's entry from the call before, so the count of 0 has to come from this
  // call. B has lost receiveEnd altogether, and an end that no longer exists is not listed as
  // open.
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(b.plant.cpu, &count, &list, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 0) << "B's remaining end has its partner";
  tvtest::Word w = read(gen_Y5OpenIkConnectionsGet(a.program, &count, &list, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
}

TEST_F(CommConsistency, ThePartnerSideIsRepairedToo) {
  {
    tvtest::Tx tx;
    // The opposite break from the other tests: now the sending end is missing, and the leftover,
    // receiveEnd2, lies in B, while the repair is started for A.
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), sendEnd2)).id, 0u);
    tx.commit();
  }
  // Called for A: pass 2 walks B's ends through the partner configuration.
  ASSERT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_FALSE(exists(receiveEnd2));
  EXPECT_TRUE(exists(receiveEnd));
  // A configuration without objects or partner passes.
  config(a.program);
  EXPECT_EQ(read(gen_Y5IkConsistencySet(a.plant.cpu, kOwn)).id, RES_OK);
}

TEST_F(CommConsistency, TheCheckListsParametersThatCannotBeConnected) {
  GenIkParaIdVector list;
  // Both counters start at 9, so the zeros expected below must come from the call. The fixture's
  // two INT connections give nothing to list.
  std::uint16_t count = 9, second = 9;
  ASSERT_EQ(read(gen_Y5IkConsistencyCheck(a.plant.cpu, &count, &list, &second, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(second, 0);
  // A STRING travelling between the controllers.
  const std::uint64_t sout = tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(a.plant.cpu, "CA2"),
                                                              tvtest::makeBlockType(a.plant.cpu, "T_STR", {}, {{"SOUT", SRV_DT_STRING, 10}}),
                                                              "S2"),
                                            "SOUT");
  const std::uint64_t sin = tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(b.plant.cpu, "CB2"),
                                                             tvtest::makeBlockType(b.plant.cpu, "T_STR_IN", {{"SIN", SRV_DT_STRING, 10}}, {}),
                                                             "R2"),
                                           "SIN");
  std::uint64_t s = 0, r = 0;
  // Uses the fixture's objects, so the STRING connection lies beside the two INT ones. The count
  // of 1 below therefore also shows that the INT parameters are not listed.
  link(sout, sin, &s, &r);
  ASSERT_EQ(read(gen_Y5IkConsistencyCheck(a.plant.cpu, &count, &list, &second, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list[0], sout);
  // The same vector is passed again. Finding sin at index 0, where sout was before, shows that the
  // list is replaced and not appended to.
  ASSERT_EQ(read(gen_Y5IkConsistencyCheck(b.plant.cpu, &count, &list, &second, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], sin) << "the receiving side names its sink";
  tvtest::Word w = read(gen_Y5IkConsistencyCheck(a.program, &count, &list, &second, 0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
}

TEST_F(CommConsistency, PartnerConfigurationsGetOneFreshStamp) {
  // Four different values, so no two of the four stamp fields agree beforehand and the equality
  // checked later must be the call's work.
  const std::uint8_t s1[6] = {1, 1, 1, 1, 1, 1}, s2[6] = {2, 2, 2, 2, 2, 2}, s3[6] = {3, 3, 3, 3, 3, 3},
                     s4[6] = {4, 4, 4, 4, 4, 4};
  // Both direction flags are set in A's configuration only. B's gets stamps but no flags, and the
  // call still has to bring its two stamps into line.
  edit(configA, [&](std::uint8_t* w) {
    ikc::sendFlag.set(w, 1);
    ikc::receiveFlag.set(w, 1);
    ikc::sendStamp.set(w, s1);
    ikc::receiveStamp.set(w, s2);
  });
  edit(configB, [&](std::uint8_t* w) {
    ikc::sendStamp.set(w, s3);
    ikc::receiveStamp.set(w, s4);
  });
  ASSERT_EQ(read(gen_Y5IkConsistensyFlagSet(a.plant.cpu, configA, 0, kOwn)).id, RES_OK);
  // Copies of the whole records. rb is used again further down as the reference for B's
  // configuration, so nothing may edit configB in between.
  const std::vector<std::uint8_t> ra = tvtest::recordBytes(configA), rb = tvtest::recordBytes(configB);
  const std::uint8_t* stamp = ra.data() + ikc::sendStamp.off;
  EXPECT_NE(std::memcmp(stamp, s1, 6), 0) << "a new stamp";
  for (const std::uint8_t* p : {ra.data() + ikc::receiveStamp.off, rb.data() + ikc::sendStamp.off,
                                rb.data() + ikc::receiveStamp.off})
    EXPECT_EQ(std::memcmp(p, stamp, 6), 0) << "the same stamp in all four places";

  // Stamps that agree stay. A configuration without partner (195) goes on
  // with no partner, whose record cannot be opened: refused, nothing written.
  edit(configA, [](std::uint8_t* w) { ikc::receiveFlag.set(w, 0); });
  // Taken after the flag was cleared, so the comparison below covers nothing but the call itself.
  // Whole records are compared, which would also reveal a change outside the stamps.
  const std::vector<std::uint8_t> agreed = tvtest::recordBytes(configA);
  ASSERT_EQ(read(gen_Y5IkConsistensyFlagSet(a.plant.cpu, configA, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::recordBytes(configA), agreed);
  EXPECT_EQ(tvtest::recordBytes(configB), rb);
  const std::uint64_t lonely = config(a.program);
  edit(lonely, [&](std::uint8_t* w) { ikc::sendFlag.set(w, 1); });
  const std::vector<std::uint8_t> before = tvtest::recordBytes(lonely);
  tvtest::Word w = read(gen_Y5IkConsistensyFlagSet(a.plant.cpu, lonely, 0, kOwn));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 40);
  EXPECT_EQ(tvtest::recordBytes(lonely), before);
  // Here the wrong CPU id is reported at location 11, not at 10 as in the other calls of this
  // suite.
  w = read(gen_Y5IkConsistensyFlagSet(a.plant.cpu, a.program, 0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 11);
}

TEST_F(CommConsistency, PairsOfCommunicationObs) {
  // The communication OB of each controller: the OB of its 500 ms task.
  auto commOb = [&](std::uint64_t program) {
    // The buffer is a plain byte image of the mapping results. The id of the first OB lies at byte
    // 8 and is copied out with memcpy.
    alignas(8) std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
    {
      tvtest::Tx tx(TM_READ);
      EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), tvtest::taskOf(program, "TIMED_500MS"), m, 0)).id, 0u);
    }
    std::uint64_t ob = 0;
    std::memcpy(&ob, m + 8, 8);
    // edit() opens a transaction of its own; the read transaction above has ended with its scope
    // by then.
    edit(ob, [](std::uint8_t* w) { talvex::rec::y5_ob::commOb.set(w, 1); });
    return ob;
  };
  const std::uint64_t obA = commOb(a.program), obB = commOb(b.program);
  // Two flags on one configuration give two pairs: one for A sending to B and one for B sending to
  // A. With B's configuration left without flags, the later call for B finds none.
  edit(configA, [](std::uint8_t* w) {
    ikc::sendFlag.set(w, 1);
    ikc::receiveFlag.set(w, 1);
  });
  config(a.program);  // without partner: no pair
  auto pathOf = [](std::uint64_t cpu) {
    char path[SRV_LOGICAL_PATH_SIZE] = {};
    std::int32_t form = 2;
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), cpu, &form, nullptr, path, nullptr, nullptr, 0, SRV_LOGICAL_PATH_WHOLE)).id,
              0u);
    return std::string(path);
  };
  GenIkObInfoVector list;
  std::uint16_t count = 0;
  ASSERT_EQ(read(gen_Y5IKSendRcvOBInfoGet(a.plant.cpu, &count, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(list[0].sendOb, obA);
  // The task TIMED_500MS runs in OB 31, and its interval comes back as 500, in milliseconds.
  EXPECT_EQ(list[0].sendObNumber, 31);
  EXPECT_EQ(list[0].sendInterval, 500u);
  EXPECT_EQ(list[0].receiveOb, obB);
  EXPECT_STREQ(list[0].sendPath, pathOf(a.plant.cpu).c_str());
  EXPECT_STREQ(list[0].receivePath, pathOf(b.plant.cpu).c_str());
  EXPECT_NE(std::string(list[0].sendPath), std::string(list[0].receivePath));
  EXPECT_EQ(list[1].sendOb, obB) << "the receiving direction: the partner sends";
  EXPECT_EQ(list[1].receiveOb, obA);
  EXPECT_STREQ(list[1].receivePath, list[0].sendPath);
  // Only the receiving direction of B's configuration (no flags): nothing.
  ASSERT_EQ(read(gen_Y5IKSendRcvOBInfoGet(b.plant.cpu, &count, &list, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 0);
  tvtest::Word w = read(gen_Y5IKSendRcvOBInfoGet(a.program, &count, &list, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
}

TEST_F(CommConsistency, TheServerMarksAndUpdatesTheCommunicationDbs) {
  // One DB of each kind that matters here: master, send (5), receive (6), status (11) and a plain
  // one (0). The last two show that marking does not spread to kinds that were not asked for.
  const std::uint64_t master = tvtest::makeY5Db(a.program, 1, SRV_Y5_MASTER_DB_KIND);
  const std::uint64_t send = tvtest::makeY5Db(a.program, 20, 5);
  const std::uint64_t receive = tvtest::makeY5Db(a.program, 21, 6);
  const std::uint64_t status = tvtest::makeY5Db(a.program, 22, 11);
  const std::uint64_t plain = tvtest::makeY5Db(a.program, 23, 0);
  // The two numbers are separate switches: the first asks for the master DB, the second for the
  // send and receive DBs. Calling with 0, 1 and then 1, 0 tests them apart, and the master is
  // checked between the calls because the second one marks it.
  ASSERT_EQ(read(gen_Y5IKDbsSetToBeGenerated(a.plant.cpu, 0, 1, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::loadStateOf(send), 3);
  EXPECT_EQ(tvtest::loadStateOf(receive), 3);
  EXPECT_EQ(tvtest::loadStateOf(master), 0) << "the master DB was not asked for";
  ASSERT_EQ(read(gen_Y5IKDbsSetToBeGenerated(out, 1, 0, kOwn)).id, RES_OK) << "any object of the program";
  EXPECT_EQ(tvtest::loadStateOf(master), 3);
  EXPECT_EQ(tvtest::loadStateOf(status), 0);
  EXPECT_EQ(tvtest::loadStateOf(plain), 0);
  // A switch accepts 0 or 1, so 2 is refused.
  tvtest::Word w = read(gen_Y5IKDbsSetToBeGenerated(a.plant.cpu, 2, 0, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 10);

  namespace db = talvex::rec::y5_db;
  const std::uint8_t old[6] = {};
  edit(status, [&old](std::uint8_t* p) { db::stamp.set(p, old); });
  // Snapshots are taken after the stamp was set, so a difference found later comes from the
  // update. The send DB is the control: its record must stay the same byte for byte.
  const std::vector<std::uint8_t> statusBefore = tvtest::recordBytes(status), sendBefore = tvtest::recordBytes(send);
  ASSERT_EQ(read(gen_Y5IkStateParameterSet(a.plant.cpu, kOwn)).id, RES_OK);
  const std::vector<std::uint8_t> statusAfter = tvtest::recordBytes(status);
  EXPECT_NE(std::memcmp(statusAfter.data() + db::stamp.off, statusBefore.data() + db::stamp.off, 6), 0)
      << "the status block got a fresh stamp";
  EXPECT_EQ(tvtest::recordBytes(send), sendBefore);
  w = read(gen_Y5IkStateParameterSet(0, kOwn));
  EXPECT_NE(w.id, 0u) << "no program to update";
  EXPECT_EQ(w.location, 10);
}

}  // namespace
}  // namespace comm_consistency_test
