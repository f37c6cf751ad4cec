// Connections between the programs of two CPUs: how the server makes them,
// and the readers of a CPU's connections and of the CPUs they lead to.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <morrin/runtime/ik_connections.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"

namespace extern_connections_test {
namespace {

using tvtest::read;

// One project with the Y5 CPUs CA, CB, CC and the Q2 CPU CQ; in each a block
// type (inputs IN, IN2, output OUT, all REAL) and one block of it on a chart:
// A1, B1, C1, Q1.
class ExternConnections : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    const std::pair<const char*, int> cpus[] = {{"CA", CF_Y5}, {"CB", CF_Y5}, {"CC", CF_Y5}, {"CQ", CF_Q2}};
    std::uint64_t* blocks[] = {&a1, &b1, &c1, &q1};
    std::uint64_t* ids[] = {&ca, &cb, &cc, &cq};
    for (int i = 0; i < 4; ++i) {
      *ids[i] = tvtest::makeCpu(project, cpus[i].first, cpus[i].second);
      const std::string letter(1, "ABCQ"[i]);
      const std::uint64_t type = tvtest::makeBlockType(*ids[i], ("CT" + letter).c_str(),
                                                       {{"IN", SRV_DT_REAL}, {"IN2", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
      charts[i] = tvtest::makeChart(*ids[i], ("K" + letter).c_str());
      *blocks[i] = tvtest::makeBlock(charts[i], type, (letter + "1").c_str());
    }
  }
  static std::uint64_t pin(std::uint64_t block, const char* name) { return tvtest::paraOf(block, name); }
  // An inter-controller connection made through the server; its answer.
  static std::uint32_t link(std::uint64_t source, std::uint64_t sink, std::uint8_t type = SRV_CONN_IK) {
    tvtest::Tx tx;
    std::uint64_t end = 0;
    const std::uint32_t e = read(srv_ConnectionCreate(tx.h(), source, sink, type, &end)).id;
    if (e == 0) tx.commit();
    return e;
  }
  static void deleteBlock(std::uint64_t block) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), block)).id, 0u);
    tx.commit();
  }

  // A CPU's connections read to the end: per delivery the result, the
  // direction, the other parameter and its CPU.
  using Connection = std::tuple<std::uint32_t, std::int32_t, TvObjectId, TvObjectId>;
  std::vector<Connection> connectionsOf(std::uint64_t cpu, std::int32_t selector) {
    std::vector<Connection> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      OutExternConnection r;
      std::memset(&r, 0x5A, sizeof r);
      TvObjectId object = 9, related = 9;
      // MODE_NEXT does not look at the CPU argument.
      TvResult w = gl_ExternConnectionsGet(mode, mode == MODE_FIRST ? cpu : 0, &r, selector, &object, &related,
                                           TV_OWN_TRANSACTION);
      if (read(w).id == RES_NO_ITEM) break;
      out.emplace_back(read(w).id, r.direction, object, related);
      if (read(w).id != RES_OK && read(w).id != GL_EXTERN_PARTNER_GONE) break;
    }
    return out;
  }
  // The partner CPUs of a CPU read to the end: result, partner, counts.
  using Partner = std::tuple<std::uint32_t, TvObjectId, std::int32_t, std::int32_t>;
  std::vector<Partner> partnersOf(std::uint64_t cpu, std::int32_t selector) {
    std::vector<Partner> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      OutExternCpuConnection r;
      std::memset(&r, 0x5A, sizeof r);
      TvResult w = gl_ExternCpuConnectionsGet(mode, cpu, &r, selector, TV_OWN_TRANSACTION);
      if (read(w).id == RES_NO_ITEM) break;
      out.emplace_back(read(w).id, r.otherCpuId, r.leaving, r.entering);
      if (read(w).id != RES_OK && read(w).id != GL_EXTERN_PARTNER_GONE) break;
    }
    return out;
  }

  std::uint64_t project = 0, ca = 0, cb = 0, cc = 0, cq = 0, a1 = 0, b1 = 0, c1 = 0, q1 = 0;
  std::uint64_t charts[4] = {};
};

TEST_F(ExternConnections, TheServerJoinsParametersOfTwoY5Cpus) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  struct Case {
    const char* what;
    std::uint64_t source, sink;
    std::uint8_t type;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"same CPU", pin(a1, "OUT"), pin(a1, "IN"), SRV_CONN_IK, RES_WRONG_CONTAINER},
      {"a Q2 CPU", pin(a1, "OUT"), pin(q1, "IN"), SRV_CONN_IK, RES_WRONG_CPU_FAMILY},
      {"sink already fed", pin(c1, "OUT"), pin(b1, "IN"), SRV_CONN_IK, RES_BAD_SINK},
      {"output as sink", pin(a1, "OUT"), pin(c1, "OUT"), SRV_CONN_IK, RES_BAD_SINK},
      {"drawn invisibly", pin(a1, "OUT"), pin(c1, "IN"), SRV_CONN_IK | SRV_CONN_INVISIBLE, RES_INVALID_VALUE},
      {"a plain connection across CPUs", pin(a1, "OUT"), pin(c1, "IN"), SRV_CONN_PARA, RES_WRONG_CONTAINER},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) EXPECT_EQ(link(c.source, c.sink, c.type), c.id) << c.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The editor's check finds it, and the sink reader follows it to the other CPU.
  std::int32_t crosses = 0, exists = 0;
  ASSERT_EQ(read(jix_ParaIkConnectionCheck(pin(b1, "IN"), pin(a1, "OUT"), &crosses, &exists, TV_OWN_TRANSACTION)).id,
            RES_OK);
  EXPECT_EQ(crosses, 1);
  EXPECT_EQ(exists, 1);
  TvObjectId sink = 0;
  EXPECT_EQ(read(gl_ConnectionSinksGet(MODE_FIRST, pin(a1, "OUT"), &sink, TV_OWN_TRANSACTION)).id, RES_LAST_PARA);
  EXPECT_EQ(sink, pin(b1, "IN"));
  // A selected block of either side has a connection that leads to another
  // CPU; one of the third CPU has none.
  const std::uint64_t blocks[] = {a1, b1, c1};
  for (int i : {0, 1, 2}) {
    ASSERT_EQ(read(gl_ObjectSelect(1, blocks[i], TV_OWN_TRANSACTION)).id, RES_OK);
    std::int32_t external = 7;
    ASSERT_LT(read(jix_ConnectExtFind(charts[i], &external, TV_OWN_TRANSACTION)).id, 0x10000u) << i;
    EXPECT_EQ(external, i < 2 ? 1 : 0) << i;
  }
}

TEST_F(ExternConnections, TheSourceOfAnInputFedFromAnotherCpu) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  TvObjectId source = 9, group = 9;
  ASSERT_EQ(read(gl_ConnectingSourceGet(pin(b1, "IN"), 0, &source, &group, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(source, pin(a1, "OUT"));
  EXPECT_EQ(group, 0u);
  // Once the sending side is deleted the input has no source left.
  deleteBlock(a1);
  source = 9;
  ASSERT_EQ(read(gl_ConnectingSourceGet(pin(b1, "IN"), 0, &source, &group, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(source, 0u);
}

TEST_F(ExternConnections, PartnerCountsFollowChangesBetweenSteps) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  OutExternCpuConnection r;
  ASSERT_EQ(read(gl_ExternCpuConnectionsGet(MODE_FIRST, ca, &r, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(r.otherCpuId, cb);
  // A connection made in the middle of a walk is counted from the next step on.
  ASSERT_EQ(link(pin(a1, "OUT"), pin(c1, "IN")), 0u);
  ASSERT_EQ(read(gl_ExternCpuConnectionsGet(MODE_NEXT, ca, &r, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(r.otherCpuId, cc);
  EXPECT_EQ(r.leaving, 1);
  EXPECT_EQ(read(gl_ExternCpuConnectionsGet(MODE_NEXT, ca, &r, 0, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  // The same counts read again for another CPU, then for the first once more.
  EXPECT_EQ(partnersOf(cc, 0), (std::vector<Partner>{{RES_OK, ca, 0, 1}}));
  EXPECT_EQ(partnersOf(ca, 0), (std::vector<Partner>{{RES_OK, cb, 1, 0}, {RES_OK, cc, 1, 0}}));
}

TEST_F(ExternConnections, ConnectionsOfACpuWithTheirOtherEnds) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  ASSERT_EQ(link(pin(c1, "OUT"), pin(a1, "IN")), 0u);
  ASSERT_EQ(link(pin(a1, "OUT"), pin(c1, "IN")), 0u);
  const TvObjectId bIn = pin(b1, "IN"), cOut = pin(c1, "OUT"), cIn = pin(c1, "IN");
  EXPECT_EQ(connectionsOf(ca, 0),
            (std::vector<Connection>{{RES_OK, 1, bIn, cb}, {RES_OK, 2, cOut, cc}, {RES_OK, 1, cIn, cc}}));
  EXPECT_EQ(connectionsOf(ca, 1), (std::vector<Connection>{{RES_OK, 1, bIn, cb}, {RES_OK, 1, cIn, cc}}));
  EXPECT_EQ(connectionsOf(ca, 2), (std::vector<Connection>{{RES_OK, 2, cOut, cc}}));
  EXPECT_EQ(connectionsOf(cb, 0), (std::vector<Connection>{{RES_OK, 2, pin(a1, "OUT"), ca}}));

  OutExternConnection r;
  TvObjectId object = 0, related = 0;
  ASSERT_EQ(read(gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 0, &object, &related, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(r.partnerPresent, 1);
  EXPECT_EQ(r.ownPara, pin(a1, "OUT"));
  EXPECT_EQ(r.otherPara, bIn);
  EXPECT_STREQ(r.ownCpu, "CA");
  EXPECT_STREQ(r.otherCpu, "CB");
  EXPECT_STREQ(r.ownParaName, "OUT");
  EXPECT_STREQ(r.otherParaName, "IN");
  const std::string ownPath = r.ownPath, otherPath = r.otherPath;
  EXPECT_EQ(ownPath.substr(ownPath.size() - 6), "A1.OUT") << ownPath;
  EXPECT_NE(otherPath.find("CB"), std::string::npos) << otherPath;
  EXPECT_EQ(otherPath.substr(otherPath.size() - 5), "B1.IN") << otherPath;
  for (char b : r.reserved) ASSERT_EQ(b, 0);

  // When the other end goes, its connection is still reported, without it.
  deleteBlock(b1);
  EXPECT_EQ(connectionsOf(ca, 1),
            (std::vector<Connection>{{GL_EXTERN_PARTNER_GONE, 0, 0, 0}, {RES_OK, 1, cIn, cc}}));
}

TEST_F(ExternConnections, CpusAConnectionsLeadToOrComeFrom) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN2")), 0u);
  ASSERT_EQ(link(pin(c1, "OUT"), pin(a1, "IN")), 0u);
  ASSERT_EQ(link(pin(a1, "OUT"), pin(c1, "IN")), 0u);
  EXPECT_EQ(partnersOf(ca, 0), (std::vector<Partner>{{RES_OK, cb, 2, 0}, {RES_OK, cc, 1, 1}}));
  EXPECT_EQ(partnersOf(ca, 2), (std::vector<Partner>{{RES_OK, cc, 1, 1}}));
  EXPECT_EQ(partnersOf(cb, 1), (std::vector<Partner>{}));
  EXPECT_EQ(partnersOf(cb, 2), (std::vector<Partner>{{RES_OK, ca, 0, 2}}));
  EXPECT_EQ(partnersOf(cq, 0), (std::vector<Partner>{}));
  OutExternCpuConnection r;
  ASSERT_EQ(read(gl_ExternCpuConnectionsGet(MODE_FIRST, ca, &r, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(r.ownCpu, "CA");
  EXPECT_STREQ(r.otherCpu, "CB");
  for (char b : r.reserved) ASSERT_EQ(b, 0);
  // The ends whose other end is gone come last, in one record of their own.
  deleteBlock(b1);
  EXPECT_EQ(partnersOf(ca, 0), (std::vector<Partner>{{RES_OK, cc, 1, 1}, {GL_EXTERN_PARTNER_GONE, 0, 2, 0}}));
}

TEST_F(ExternConnections, RefusalsAndFailures) {
  ASSERT_EQ(link(pin(a1, "OUT"), pin(b1, "IN")), 0u);
  OutExternConnection r{};
  OutExternCpuConnection rc{};
  TvObjectId object = 0, related = 0;
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t id, location;
    std::int32_t function;
  };
  const std::string before = quassel_ctl_Dump();
  const Case cases[] = {
      {"block as CPU", gl_ExternConnectionsGet(MODE_FIRST, a1, &r, 0, &object, &related, TV_OWN_TRANSACTION),
       RES_NOT_CPU, 2, 0x3071C},
      {"next after a refused first", gl_ExternConnectionsGet(MODE_NEXT, ca, &r, 0, &object, &related, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 4, 0x3071C},
      {"null record", gl_ExternConnectionsGet(MODE_FIRST, ca, nullptr, 0, &object, &related, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 3, 0x3071C},
      {"null object", gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 0, nullptr, &related, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 3, 0x3071C},
      {"null CPU output", gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 0, &object, nullptr, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 3, 0x3071C},
      {"unknown selector", gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 3, &object, &related, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 12, 0x3071C},
      {"CPU walk: project as CPU", gl_ExternCpuConnectionsGet(MODE_FIRST, project, &rc, 0, TV_OWN_TRANSACTION),
       RES_NOT_CPU, 2, 0x3071D},
      {"CPU walk: next after a refused first", gl_ExternCpuConnectionsGet(MODE_NEXT, ca, &rc, 0, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 4, 0x3071D},
      {"CPU walk: null record", gl_ExternCpuConnectionsGet(MODE_FIRST, ca, nullptr, 0, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 3, 0x3071D},
      {"CPU walk: unknown selector", gl_ExternCpuConnectionsGet(MODE_FIRST, ca, &rc, -1, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 12, 0x3071D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.result).id, c.id) << c.what;
    EXPECT_EQ(read(c.result).location, c.location) << c.what;
    EXPECT_EQ(read(c.result).function, c.function) << c.what;
  }
  // The CPU walk hands its CPU argument to the server on every call.
  ASSERT_EQ(read(gl_ExternCpuConnectionsGet(MODE_FIRST, ca, &rc, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(read(gl_ExternCpuConnectionsGet(MODE_NEXT, a1, &rc, 0, TV_OWN_TRANSACTION)).id, RES_NOT_CPU);

  // Failures of the server end the call as the callee's, nothing delivered.
  morrin_ctl_FailCall("srv_ExternConnectionsGet", 1, RES_NO_MEMORY);
  TvResult w = gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 0, &object, &related, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(w).id, RES_NO_MEMORY);
  EXPECT_EQ(read(w).location, 12u);
  morrin_ctl_FailCall("srv_RelatedCpuIdGet", 1, RES_NO_MEMORY);
  w = gl_ExternConnectionsGet(MODE_FIRST, ca, &r, 0, &object, &related, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(w).id, RES_NO_MEMORY);
  EXPECT_EQ(read(w).location, 13u);
  EXPECT_EQ(object, 0u);
  EXPECT_EQ(related, 0u);
  EXPECT_EQ(r.ownPara, 0u);
  morrin_ctl_FailCall("srv_ExternCpuConnectionsGet", 1, RES_NO_MEMORY);
  w = gl_ExternCpuConnectionsGet(MODE_FIRST, ca, &rc, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(w).id, RES_NO_MEMORY);
  EXPECT_EQ(read(w).location, 12u);
  EXPECT_EQ(rc.otherCpuId, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace extern_connections_test
