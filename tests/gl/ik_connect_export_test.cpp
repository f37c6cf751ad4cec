// Connections between blocks of two CPUs made through the exports
// (jix_ParaConnectSet, kind 11): refused where they cannot be, read by the CPU
// readers and the IEC source reader, carried by block copies, and deleted
// whole from either end.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen_comm.h>
#include <talvex/iec.h>
#include <talvex/jix_pins.h>
#include <talvex/talvex.h>

#include <morrin/params/connections.h>
#include <morrin/charts/eleset.h>
#include <morrin/runtime/ik_connections.h>
#include <morrin/client/selection.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"

namespace ik_connect_export_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
constexpr std::int32_t kIk = 11;

// Y5 CPUs CA and CB and the Q2 CPU CQ of one project, each with a block of a
// type with the REAL inputs IN, IN2 and the REAL output OUT on a chart.
class IkExports : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    const std::pair<const char*, int> cpus[] = {{"CA", CF_Y5}, {"CB", CF_Y5}, {"CQ", CF_Q2}};
    std::uint64_t* ids[] = {&ca, &cb, &cq};
    std::uint64_t* blocks[] = {&a1, &b1, &q1};
    for (int i = 0; i < 3; ++i) {
      *ids[i] = tvtest::makeCpu(project, cpus[i].first, cpus[i].second);
      const std::string letter(1, "ABQ"[i]);
      const std::uint64_t type = tvtest::makeBlockType(*ids[i], ("T" + letter).c_str(),
                                                       {{"IN", SRV_DT_REAL}, {"IN2", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
      charts[i] = tvtest::makeChart(*ids[i], ("K" + letter).c_str());
      *blocks[i] = tvtest::makeBlock(charts[i], type, (letter + "1").c_str());
    }
  }
  static std::uint64_t pin(std::uint64_t block, const char* name) { return tvtest::paraOf(block, name); }

  static tvtest::Word connect(std::uint64_t source, std::uint64_t sink, TvObjectId* connection,
                              std::int32_t kind = kIk) {
    InParaConnect request;
    std::memset(&request, 0, sizeof request);
    request.kind = kind;
    *connection = 7;
    tvtest::Word w = read(jix_ParaConnectSet(sink, source, &request, nullptr, connection, kOwn));
    if (w.id == 0) {
      EXPECT_EQ(request.connectionValue, SRV_CONN_IK);
    }
    return w;
  }

  // The source iec_SourcesGet delivers for a sink, with its answer.
  static tvtest::Word sourceOf(std::uint64_t sink, TvObjectId* source, std::int32_t* iecKind) {
    std::int32_t connClass = -1, inverted = -1;
    *source = 0;
    *iecKind = -1;
    return read(iec_SourcesGet(MODE_FIRST, sink, source, iecKind, &connClass, &inverted, kOwn));
  }

  // The other parameters of a CPU's connections and their CPUs.
  std::vector<std::pair<TvObjectId, TvObjectId>> connectionsOf(std::uint64_t cpu) {
    std::vector<std::pair<TvObjectId, TvObjectId>> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      OutExternConnection r;
      std::memset(&r, 0, sizeof r);
      TvObjectId object = 0, related = 0;
      std::uint32_t e = read(gl_ExternConnectionsGet(mode, cpu, &r, SRV_EXTERN_ALL, &object, &related, kOwn)).id;
      if (e != RES_OK) break;
      out.emplace_back(object, related);
    }
    return out;
  }
  // The partner CPUs of a CPU with the counts leaving and entering.
  struct Partner {
    TvObjectId cpu;
    std::int32_t leaving, entering;
    bool operator==(const Partner& o) const { return cpu == o.cpu && leaving == o.leaving && entering == o.entering; }
  };
  std::vector<Partner> partnersOf(std::uint64_t cpu) {
    std::vector<Partner> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      OutExternCpuConnection r;
      std::memset(&r, 0, sizeof r);
      std::uint32_t e = read(gl_ExternCpuConnectionsGet(mode, cpu, &r, SRV_EXTERN_ALL, kOwn)).id;
      if (e != RES_OK) break;
      out.push_back({r.otherCpuId, r.leaving, r.entering});
    }
    return out;
  }

  std::uint64_t project = 0, ca = 0, cb = 0, cq = 0, a1 = 0, b1 = 0, q1 = 0;
  std::uint64_t charts[3] = {};
};

TEST_F(IkExports, AConnectionIsMadeReadAndWalkedFromBothSides) {
  TvObjectId connection = 0;
  tvtest::Word w = connect(pin(a1, "OUT"), pin(b1, "IN"), &connection);
  ASSERT_EQ(w.id, 0u) << std::hex << w.location;
  ASSERT_NE(connection, 0u);
  std::int32_t crosses = 0, exists = 0;
  ASSERT_EQ(read(jix_ParaIkConnectionCheck(pin(a1, "OUT"), pin(b1, "IN"), &crosses, &exists, kOwn)).id, 0u);
  EXPECT_EQ(crosses, 1);
  EXPECT_EQ(exists, 1);
  // The CPU readers, from both CPUs.
  EXPECT_EQ(connectionsOf(ca), (std::vector<std::pair<TvObjectId, TvObjectId>>{{pin(b1, "IN"), cb}}));
  EXPECT_EQ(connectionsOf(cb), (std::vector<std::pair<TvObjectId, TvObjectId>>{{pin(a1, "OUT"), ca}}));
  EXPECT_EQ(partnersOf(ca), (std::vector<Partner>{{cb, 1, 0}}));
  EXPECT_EQ(partnersOf(cb), (std::vector<Partner>{{ca, 0, 1}}));
  // The IEC view: the input's source is the output in the other CPU.
  TvObjectId source = 0;
  std::int32_t iecKind = 0;
  w = sourceOf(pin(b1, "IN"), &source, &iecKind);
  EXPECT_EQ(w.id, RES_LAST_ITEM) << std::hex << w.location;
  EXPECT_EQ(source, pin(a1, "OUT"));
  EXPECT_EQ(iecKind, 14);  // IOT_OUT_VAR
}

TEST_F(IkExports, RefusedConnectionsLeaveNothing) {
  TvObjectId connection = 0;
  ASSERT_EQ(connect(pin(a1, "OUT"), pin(b1, "IN"), &connection).id, 0u);
  struct Case {
    const char* what;
    std::uint64_t source, sink;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"one CPU", pin(a1, "OUT"), pin(a1, "IN"), RES_CONNECTION_REFUSED},
      {"a Q2 CPU", pin(a1, "OUT"), pin(q1, "IN"), RES_CONNECTION_REFUSED},
      {"a sink already fed", pin(a1, "OUT"), pin(b1, "IN"), 0x100C4},
      {"an output as sink", pin(a1, "OUT"), pin(b1, "OUT"), 0x10083},
      {"an input as source", pin(a1, "IN2"), pin(b1, "IN2"), 0x10083},
      {"the same pin", pin(a1, "OUT"), pin(a1, "OUT"), RES_CONNECTION_REFUSED},  // reported as not possible
      {"a block as source", a1, pin(b1, "IN2"), RES_CONNECTION_REFUSED},
      {"no source", 0, pin(b1, "IN2"), RES_CONNECTION_REFUSED},
      {"an unknown sink", pin(a1, "OUT"), 0x7FFFFFF0, RES_NOT_FOUND},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    tvtest::Word w = connect(c.source, c.sink, &connection);
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(connection, 0u) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
  // A plain connection across CPUs stays refused.
  EXPECT_EQ(connect(pin(a1, "OUT"), pin(b1, "IN2"), &connection, 1).id, 0x10082u);
}

TEST_F(IkExports, EitherEndDeletesTheWholeConnection) {
  struct Case {
    const char* what;
    bool bySink;
  } cases[] = {{"through the sink", true}, {"through the sending end", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TvObjectId sending = 0;
    ASSERT_EQ(connect(pin(a1, "OUT"), pin(b1, "IN"), &sending).id, 0u);
    if (c.bySink) {
      // The editor names the sink and the source parameter in the other CPU.
      InConnectOp op{0, 1};
      tvtest::Word w = read(jix_ParaConnectDelete(pin(b1, "IN"), pin(a1, "OUT"), &op, kOwn));
      ASSERT_EQ(w.id, 0u) << std::hex << w.location;
    } else {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ConnectionDelete(tx.h(), sending)).id, 0u);
      tx.commit();
    }
    EXPECT_TRUE(connectionsOf(ca).empty());
    EXPECT_TRUE(connectionsOf(cb).empty());
    TvObjectId source = 0;
    std::int32_t iecKind = 0;
    EXPECT_EQ(sourceOf(pin(b1, "IN"), &source, &iecKind).id, RES_NO_ITEM);
    // Neither end is left.
    std::int32_t crosses = 0, exists = 1;
    ASSERT_EQ(read(jix_ParaIkConnectionCheck(pin(a1, "OUT"), pin(b1, "IN"), &crosses, &exists, kOwn)).id, 0u);
    EXPECT_EQ(exists, 0);
  }
  // Ids that name no connection.
  tvtest::Tx tx;
  EXPECT_EQ(read(srv_ConnectionDelete(tx.h(), 0)).id, RES_NOT_FOUND);
  EXPECT_EQ(read(srv_ConnectionDelete(tx.h(), pin(a1, "OUT"))).id, RES_WRONG_KIND);
}

TEST_F(IkExports, AnInputWhoseSenderIsGoneHasNoSource) {
  TvObjectId sending = 0;
  ASSERT_EQ(connect(pin(a1, "OUT"), pin(b1, "IN"), &sending).id, 0u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), a1)).id, 0u);
    tx.commit();
  }
  TvObjectId source = 9;
  std::int32_t iecKind = 0;
  tvtest::Word w = sourceOf(pin(b1, "IN"), &source, &iecKind);
  EXPECT_EQ(w.id, RES_NO_ITEM) << std::hex << w.location;
  EXPECT_EQ(source, 0u);
  // The generator finds the receiving end open; the sending CPU has none.
  GenIkOpenConnectionVector open;
  std::uint16_t count = 9;
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(cb, &count, &open, kOwn)).id, 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(open[0].value0, 2u);  // it receives
  EXPECT_EQ(open[0].para, pin(b1, "IN"));
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(ca, &count, &open, kOwn)).id, 0u);
  EXPECT_EQ(count, 0u);
  // Deleting the open end through its sink leaves the input unfed.
  InConnectOp op{0, 1};
  ASSERT_EQ(read(jix_ParaConnectDelete(pin(b1, "IN"), 0, &op, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(cb, &count, &open, kOwn)).id, 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(IkExports, ACopiedBlockIsFedFromTheSameOutput) {
  TvObjectId sending = 0;
  ASSERT_EQ(connect(pin(a1, "OUT"), pin(b1, "IN"), &sending).id, 0u);
  ObjectListNode node{b1, nullptr};
  intptr_t messages = 0;
  tvtest::Word w = read(gl_BlocksCopy(&node, charts[1], 0, &messages, kOwn));
  if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  ASSERT_TRUE(w.id == 0u || w.id == RES_DONE_WITH_NOTICE) << std::hex << w.id << " " << w.location;
  std::uint64_t copy = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectCopyLinkGet(tx.h(), b1, &copy, nullptr)).id, 0u);
  }
  ASSERT_NE(copy, 0u);
  TvObjectId source = 0;
  std::int32_t iecKind = 0;
  EXPECT_EQ(sourceOf(pin(copy, "IN"), &source, &iecKind).id, RES_LAST_ITEM);
  EXPECT_EQ(source, pin(a1, "OUT"));
  EXPECT_EQ(partnersOf(ca), (std::vector<Partner>{{cb, 2, 0}}));
  // The original keeps its own.
  EXPECT_EQ(sourceOf(pin(b1, "IN"), &source, &iecKind).id, RES_LAST_ITEM);
  EXPECT_EQ(source, pin(a1, "OUT"));
}

}  // namespace
}  // namespace ik_connect_export_test
