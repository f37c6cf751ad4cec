// Fuzz target: reads its input as a short program of export calls with
// fuzzed texts, modes, kinds, ids and transaction handles, over a small plant
// built once (charts, blocks with a connection, a runtime task, an SFC chart
// with a sequence, declarations), and over what the program itself makes.
// An operation may arm an injected failure of a store or server function
// for the next call, or give the next call a transaction handle that is not
// open (one never opened, or the caller transaction the program ended last);
// another makes an object and deletes it, so that later calls get its stale
// id. It checks:
//   - a call in its own transaction that reports a failure leaves the store
//     as it was, and no transaction stays open after it;
//   - a call given a handle that is not open is refused and touches nothing:
//     the store is as it was, and a caller transaction open beside it is
//     still open (and still the only one);
//   - a caller transaction the program aborted restored the store as it was
//     when the transaction began;
//   - no transaction stays open after the program.
//
// Input: a sequence of operations, one byte each for the operation, followed
// by the bytes its arguments take (texts: a length byte, then the text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/tasks.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::int32_t small() { return static_cast<std::int8_t>(byte()); }
  std::string text() {
    std::size_t n = byte() % 40;
    std::string s;
    while (n-- && more()) s.push_back(static_cast<char>(byte()));
    return s;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Ids the program has seen, so that later operations aim at real objects.
struct World {
  std::vector<std::uint64_t> ids{0, 1, 2};
  std::uint16_t caller = 0;  // an open caller transaction, 0: none
  std::string atBegin;       // the store when it began
  std::uint16_t ended = 0;   // the caller transaction ended last, 0: none
  std::uint16_t wrong = 0;   // a handle that is not open, for the next call that takes one
  bool gaveWrong = false;    // the operation's call got it

  std::uint64_t id(Input& in) {
    std::uint8_t b = in.byte();
    if (b >= 0xF0) return static_cast<std::uint64_t>(b) << 20;  // an id nothing has
    return ids[b % ids.size()];
  }
  // While a caller transaction is open every call runs in it, so that its
  // abort must bring back the store it began with.
  std::uint16_t t(Input&) {
    if (wrong) {
      const std::uint16_t h = wrong;
      wrong = 0;
      gaveWrong = true;
      return h;
    }
    return caller ? caller : TV_OWN_TRANSACTION;
  }
  void keep(std::uint64_t id) {
    if (id && ids.size() < 64) ids.push_back(id);
  }
};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

void endCaller(World& w, bool commit) {
  if (!w.caller) return;
  if (commit) {
    gl_TransactionCommit(w.caller);
  } else {
    gl_TransactionAbort(w.caller);
    check(quassel_ctl_Dump() == w.atBegin, "an aborted caller transaction left the store changed");
  }
  w.ended = w.caller;
  w.caller = 0;
}

// The plant every program starts from, built once per process through the
// exports where they exist (block types through the server, as the tools that
// make them do).
struct Plant {
  std::uint64_t project = 0, cpu = 0, chart = 0, chart2 = 0, type = 0, b1 = 0, b2 = 0, out1 = 0, in2 = 0;
  std::uint64_t task = 0, sfc = 0, sequence = 0, step = 0, pool = 0;
};

const Plant& plant() {
  static const Plant p = [] {
    Plant p;
    tvtest::Plant base = tvtest::makePlant();
    p.project = base.project;
    p.cpu = base.cpu;
    p.type = tvtest::makeBlockType(p.cpu, "FT", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    p.chart = tvtest::makeChart(p.cpu, "FC1");
    p.chart2 = tvtest::makeChart(p.cpu, "FC2");
    p.b1 = tvtest::makeBlock(p.chart, p.type, "B1");
    p.b2 = tvtest::makeBlock(p.chart, p.type, "B2");
    p.out1 = tvtest::paraOf(p.b1, "OUT");
    p.in2 = tvtest::paraOf(p.b2, "IN");
    tvtest::connect(p.out1, p.in2);
    p.task = tvtest::taskOfCpu(p.cpu, "CYCLE");
    tvtest::SfcChart sfc = tvtest::makeSfcChart(p.cpu, "FS1");
    p.sfc = sfc.chart;
    p.sequence = sfc.sequence;
    p.step = sfc.start;
    TvObjectId second = 0, third = 0;
    gl_GlobalDeclCreate("FuzzDecl", &p.pool, &second, &third, TV_OWN_TRANSACTION);
    return p;
  }();
  return p;
}

// Platform functions an operation may find failing: the store's reads,
// writes, walks and keys, and server calls of the editing roads.
constexpr const char* kFailable[] = {
    "tms_ObjectRead",       "tms_ObjectWrite",     "tms_ObjectCreate",  "tms_ObjectDelete",
    "tms_PcLinkNext",       "tms_PcLinkInsert",    "tms_PcLinkDelete",  "tms_KeySet",
    "tms_KeyFind",           "tms_InverseLinkGet",  "tms_TransactionBegin", "tms_TransactionCommit",
    "srv_BlockCreate",      "srv_ParaConnectSet",  "srv_ConnectDelete", "srv_NameCheck",
    "srv_ReplicationIdGet", "srv_BlockDelete",    "srv_ChartWithReplicationCreate",   "srv_EleSetCopy",
};

// What one operation did: the word of its call, and whether it was a single
// call in its own transaction (whose failure must leave the store as it was).
struct Done {
  std::uint64_t word = 0;
  bool single = false;
  bool called = false;  // word is the answer of the call that took the handle
};

std::int32_t generatorAnswer(std::uint16_t, intptr_t answer) { return static_cast<std::int32_t>(answer); }

Done step(World& w, Input& in) {
  const Plant& p = plant();
  Done d;
  auto one = [&](std::uint64_t word) {
    d.word = word;
    d.single = !w.caller;
    d.called = true;
  };
  switch (in.byte() % 41) {
    case 0: {
      std::string name = in.text();
      one(gl_ProjectCreate(0, name.c_str(), 0, w.t(in)));
      TvObjectId project = 0;
      gl_ProjectIdGet(name.c_str(), project, TV_OWN_TRANSACTION);
      w.keep(project);
      break;
    }
    case 1: {
      CpuCreateInfo info{in.small(), 0};
      TvObjectId cpu = 0;
      std::uint64_t project = w.id(in);
      std::string name = in.text();
      one(gl_CpuCreate(project, 0, name.c_str(), &info, &cpu, w.t(in)));
      w.keep(cpu);
      break;
    }
    case 2: {
      ChartCreateInput c;
      std::memset(&c, 0, sizeof c);
      std::string name = in.text();
      std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
      c.kind = 1 + (in.byte() % 3);
      TvObjectId chart = 0;
      std::uint64_t cpu = w.id(in), parent = w.id(in);
      one(gl_ChartCreate(cpu, parent, &c, &chart, w.t(in)));
      w.keep(chart);
      break;
    }
    case 3: {
      std::uint64_t chart = w.id(in);
      std::string name = in.text();
      one(gl_ChartRename(chart, name.c_str(), w.t(in)));
      break;
    }
    case 4: {
      std::uint64_t chart = w.id(in);
      one(gl_ChartDelete(in.small(), chart, w.t(in)));
      break;
    }
    case 5: {
      std::uint64_t cpu = w.id(in);
      std::string name = in.text();
      one(gl_CpuRename(cpu, name.c_str(), w.t(in)));
      break;
    }
    case 6: {
      std::uint64_t project = w.id(in), parent = w.id(in);
      std::string name = in.text();
      one(gl_HierCreate(project, name.c_str(), parent, in.small(), w.t(in)));
      break;
    }
    case 7: {
      std::uint64_t start = w.id(in);
      OutChart rec{};
      TvObjectId chart = 0;
      std::uint16_t t = w.t(in);
      for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
        if (gl_ErrorIdGet(gl_ChartsGet(mode, start, rec, chart, t)) != 0) break;
        w.keep(chart);
      }
      break;
    }
    case 8: {
      std::uint64_t object = w.id(in);
      one(gl_ObjectSelect(in.small(), object, w.t(in)));
      break;
    }
    case 9: {
      std::uint64_t folder = w.id(in);
      one(gl_HiersDelete(folder, w.t(in)));
      break;
    }
    case 10: {
      std::uint32_t done = 0;
      if (!w.caller) gl_UndoRedo(1 + (in.byte() & 1), in.byte() % 3, &done);
      break;
    }
    case 11: {
      if (w.caller) break;
      TvTransaction t = 0;
      std::string before = quassel_ctl_Dump();
      if (gl_ErrorIdGet(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)) == 0) {
        w.caller = t;
        w.atBegin = before;
      }
      break;
    }
    case 12:
      endCaller(w, in.byte() & 1);
      break;
    case 13: {
      std::uint64_t object = w.id(in);
      std::string name = in.text();
      one(gl_HierElementRename(object, name.c_str(), w.t(in)));
      break;
    }
    // ---- chart editing: blocks, connections, values --------------------------
    case 14: {
      JixBlockCreateInput c;
      std::memset(&c, 0, sizeof c);
      std::string name = in.text();
      std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
      c.posX = static_cast<std::uint16_t>(in.byte());
      c.posY = static_cast<std::uint16_t>(in.byte());
      JixBlockCreateResult out;
      std::memset(&out, 0, sizeof out);
      std::uint64_t chart = in.byte() & 1 ? p.chart : w.id(in);
      std::uint64_t type = in.byte() & 1 ? p.type : w.id(in);
      one(jix_BlockCreate(chart, type, &c, 0, 0, 0, 0, &out, w.t(in)));
      w.keep(out.block);
      break;
    }
    case 15: {
      std::uint64_t block = in.byte() & 1 ? p.b1 : w.id(in);
      std::string name = in.text();
      one(jix_BlockRename(block, name.c_str(), w.t(in)));
      break;
    }
    case 16: {
      InParaConnect request{};
      request.kind = in.small();
      std::string symbol = in.text();
      std::strncpy(request.symbol, symbol.c_str(), sizeof request.symbol - 1);
      TvObjectId connection = 0;
      std::uint64_t sink = in.byte() & 1 ? p.in2 : w.id(in), source = in.byte() & 1 ? p.out1 : w.id(in);
      one(jix_ParaConnectSet(sink, source, &request, nullptr, &connection, w.t(in)));
      w.keep(connection);
      break;
    }
    case 17: {
      InConnectOp op{0, in.small()};
      std::uint64_t sink = in.byte() & 1 ? p.in2 : 0, source = in.byte() & 1 ? p.out1 : w.id(in);
      one(jix_ParaConnectDelete(sink, source, &op, w.t(in)));
      break;
    }
    case 18: {
      char value[257] = {};
      std::string text = in.text();
      std::strncpy(value, text.c_str(), 256);
      InParaValue request{0, in.byte() & 1, value};
      std::uint64_t para = in.byte() & 1 ? p.in2 : w.id(in);
      one(jix_ParaValueSet(para, in.byte() & 1, &request, w.t(in)));
      break;
    }
    case 19: {
      intptr_t messages = 0;
      std::uint64_t from = in.byte() & 1 ? p.chart : w.id(in), to = in.byte() & 1 ? p.chart2 : w.id(in);
      one(jix_BlocksCopy(from, to, &messages, w.t(in)));
      if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
      break;
    }
    case 20: {
      BlocksDeleteOptions options{in.byte() & 1, in.byte() & 1};
      std::int32_t state = 0;
      std::uint64_t chart = in.byte() & 1 ? p.chart2 : w.id(in);
      one(jix_BlocksDelete(&options, chart, &state, w.t(in)));
      break;
    }
    case 21: {
      std::uint64_t object = w.id(in);
      std::string comment = in.text();
      one(gl_ObjectCommentSet(object, comment.c_str(), w.t(in)));
      break;
    }
    case 22: {
      std::uint64_t object = w.id(in);
      std::string name = in.text();
      one(gl_ObjectRename(object, name.c_str(), w.t(in)));
      break;
    }
    case 23: {
      std::uint64_t chart = in.byte() & 1 ? p.chart : w.id(in);
      TvObjectId object = 0, group = 0, typeLink = 0;
      OutBlock block{};
      std::uint16_t t = w.t(in);
      for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
        if (gl_ErrorIdGet(jix_BlocksGet(mode, chart, 0, 0, &object, &group, &typeLink, &block, t)) != 0) break;
        w.keep(object);
      }
      break;
    }
    // ---- runtime structure -------------------------------------------------------
    case 24: {
      GroupAttributes a{};
      std::string name = in.text();
      std::strncpy(a.name, name.c_str(), sizeof a.name - 1);
      a.reduction = static_cast<std::uint16_t>(1u << (in.byte() % 5));
      TvObjectId group = 0;
      std::uint16_t attribute = 0;
      std::uint64_t task = in.byte() & 1 ? p.task : w.id(in);
      one(gl_GroupCreate(task, w.id(in), &a, &group, &attribute, w.t(in)));
      w.keep(group);
      break;
    }
    case 25: {
      std::uint64_t ids[2] = {w.id(in), w.id(in)};
      RunSeqObjectList list{ids, 1 + (in.byte() & 1)};
      std::uint64_t container = in.byte() & 1 ? p.task : w.id(in);
      one(gl_RunSeqElemsAttach(&list, container, w.id(in), w.t(in)));
      break;
    }
    case 26: {
      std::uint64_t task = in.byte() & 1 ? p.task : w.id(in);
      one(gl_AsTaskSampleTimeSet(task, static_cast<std::uint16_t>(in.byte()), w.t(in)));
      break;
    }
    // ---- SFC structure -------------------------------------------------------------
    case 27: {
      TvObjectId sequence = 0;
      std::uint64_t owner = in.byte() & 1 ? p.sfc : w.id(in);
      one(sfc_SequenceInsert(owner, w.id(in), &sequence, w.t(in)));
      w.keep(sequence);
      break;
    }
    case 28: {
      TvObjectId anchor = 0;
      std::int16_t count = 0;
      std::uint64_t sequence = in.byte() & 1 ? p.sequence : w.id(in);
      std::uint64_t position = in.byte() & 1 ? p.step : w.id(in);
      const std::int32_t first = in.byte() % 8, second = in.byte() % 8;
      one(sfc_TopoEleInsert(sequence, position, first, static_cast<std::int16_t>(in.small()), second,
                            static_cast<std::int16_t>(in.small()), &anchor, &count, 1, w.t(in)));
      w.keep(anchor);
      break;
    }
    // ---- declarations and interface items -------------------------------------------
    case 29: {
      TvObjectId folder = 0, unit = 0;
      std::uint64_t pool = in.byte() & 1 ? p.pool : w.id(in);
      gl_UnitsCreate(pool, &folder, TV_OWN_TRANSACTION);
      w.keep(folder);
      std::string name = in.text();
      one(gl_UnitCreate(folder ? folder : w.id(in), name.c_str(), &unit, w.t(in)));
      w.keep(unit);
      break;
    }
    case 30: {
      GlValue v{SRV_DT_INT, 1, "3"};
      GlInterfaceItemAttr a{};
      TvObjectId item = 0;
      std::string name = in.text();
      std::uint64_t owner = in.byte() & 1 ? p.chart : w.id(in);
      one(gl_InterfaceItemInsert(in.byte() & 1, owner, in.small(), name.c_str(), in.small(), 0, &v, &a, 0, 0, &item,
                                 w.t(in)));
      w.keep(item);
      break;
    }
    // ---- code generation and the readers of a whole program --------------------------
    case 31: {
      if (w.caller) break;  // a run opens a long transaction of its own
      std::uint64_t cpu = in.byte() & 1 ? p.cpu : w.id(in);
      one(gen_Y5DoCodeGeneration(cpu, generatorAnswer, in.byte() % 3, TV_OWN_TRANSACTION));
      break;
    }
    case 32: {
      std::uint64_t task = in.byte() & 1 ? p.task : w.id(in);
      TvObjectId object = 0;
      std::int32_t kind = 0;
      std::uint16_t t = w.t(in);
      for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT)
        if (gl_ErrorIdGet(lst_TaskElementsGet(mode, task, &object, &kind, t)) != 0) break;
      break;
    }
    case 33: {
      std::uint64_t chart = w.id(in);
      one(in.byte() & 1 ? iec_JixDelete(chart, w.t(in)) : iec_GlobalVarDelete(chart, w.t(in)));
      break;
    }
    case 34: {
      std::uint64_t object = w.id(in);
      one(isa_CtrlObjectDelete(object, in.byte() & 1, w.t(in)));
      break;
    }
    // ---- an injected failure of the next call's platform work -------------------------
    case 35: {
      const char* function = kFailable[in.byte() % (sizeof kFailable / sizeof kFailable[0])];
      const int nth = 1 + in.byte() % 8;
      if (function[0] == 's') morrin_ctl_FailCall(function, nth, 0x600F1);
      else quassel_ctl_FailCall(function, nth, 0x600F1);
      return d;
    }
    // ---- a transaction handle that is not open, for the next call ----------------------
    case 36: {
      // Handles no transaction has (the last ones below the own-transaction
      // value, one in the middle), or the caller transaction ended last when
      // no transaction has its number again.
      constexpr std::uint16_t kNeverOpen[] = {0x4242, 65526, 32512};
      const std::uint8_t which = in.byte() % 4;
      w.wrong = which < 3 || !w.ended || w.ended == w.caller ? kNeverOpen[which % 3] : w.ended;
      return d;
    }
    // ---- stale ids: an object made and deleted again ------------------------------------
    case 37: {
      if (w.caller) break;
      TvObjectId id = 0;
      std::string name = in.text();
      if (in.byte() & 1) {
        ChartCreateInput c;
        std::memset(&c, 0, sizeof c);
        std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
        c.kind = 1;
        if (gl_ErrorIdGet(gl_ChartCreate(p.cpu, 0, &c, &id, TV_OWN_TRANSACTION)) == 0)
          gl_ChartDelete(0, id, TV_OWN_TRANSACTION);
      } else {
        JixBlockCreateInput c;
        std::memset(&c, 0, sizeof c);
        std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
        JixBlockCreateResult out;
        std::memset(&out, 0, sizeof out);
        if (gl_ErrorIdGet(jix_BlockCreate(p.chart2, p.type, &c, 0, 0, 0, 0, &out, TV_OWN_TRANSACTION)) == 0) {
          id = out.block;
          gl_ObjectSelect(1, id, TV_OWN_TRANSACTION);
          BlocksDeleteOptions options{0, 0};
          std::int32_t state = 0;
          jix_BlocksDelete(&options, p.chart2, &state, TV_OWN_TRANSACTION);
        }
      }
      w.keep(id);
      break;
    }
    // ---- the equipment-module data of the block type and the task writers ---------------
    case 38: {
      EmName n;
      std::memset(&n, 0, sizeof n);
      std::string name = in.text();
      std::strncpy(n.name, name.c_str(), sizeof n.name - 1);
      TvObjectId id = 0;
      std::uint64_t type = in.byte() & 1 ? p.type : w.id(in);
      switch (in.byte() % 6) {
        case 0: {
          EmSetpointRecordV6_2 r;
          std::memset(&r, 0, sizeof r);
          r.dataType = in.byte() % 6;
          r.dataTypeGiven = 1;
          one(em_SetpointInsertV6_2(0, type, n, r, 0, &id, w.t(in)));
          break;
        }
        case 1: {
          EmControlStrategyRecordV6_2 r;
          std::memset(&r, 0, sizeof r);
          one(em_ControlStrategyInsertV6_2(0, type, n, r, 0, &id, w.t(in)));
          break;
        }
        case 2: {
          EmTimerRecord r;
          std::memset(&r, 0, sizeof r);
          std::string value = in.text();
          std::strncpy(r.value, value.c_str(), sizeof r.value - 1);
          one(em_TimerInsert(0, type, n, r, 0, &id, w.t(in)));
          break;
        }
        case 3: {
          std::uint64_t paraType = w.id(in);
          one(em_ParaTypeRename(in.byte() & 1, paraType, n, w.t(in)));
          break;
        }
        case 4: {
          std::uint64_t paraType = w.id(in);
          one(em_ParaTypeDelete(in.byte() & 1, paraType, w.t(in)));
          break;
        }
        case 5: {
          Y5TaskCreateRecord r;
          std::memset(&r, 0, sizeof r);
          std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
          std::uint64_t cpu = in.byte() & 1 ? p.cpu : w.id(in);
          one(tsk_Y5TaskCreate(cpu, &r, &id, w.t(in)));
          break;
        }
      }
      w.keep(id);
      break;
    }
    // ---- list and batch readers -----------------------------------------------------------
    case 39: {
      std::uint64_t object = w.id(in);
      std::uint16_t t = w.t(in);
      switch (in.byte() % 3) {
        case 0: {
          OutLstBlock b;
          d.word = lst_BlockRead(object, &b, t);
          d.called = true;
          break;
        }
        case 1: {
          OutAccess a;
          for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
            d.word = lst_AccessesGet(mode, object, &a, t);
            d.called = true;
            if (gl_ErrorIdGet(d.word) != 0) break;
          }
          break;
        }
        case 2: {
          OutBafUnitBlock u;
          TvObjectId block = 0;
          for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
            d.word = baf_UnitBlocksGet(mode, object, &block, &u, t);
            d.called = true;
            if (gl_ErrorIdGet(d.word) != 0) break;
            w.keep(block);
          }
          break;
        }
      }
      break;
    }
    // ---- the older forms of the editors and the SFC chart's operating parameters ---------
    case 40: {
      using Setter = TvResult (*)(TvObjectId, std::int32_t, TvTransaction);
      static const Setter kSfcSetters[] = {sfc_SfcOperatingModeSet, sfc_SfcCommandOutputSet,
                                           sfc_SfcCyclicOperationSet, sfc_SfcTimeMonitoringSet,
                                           sfc_SfcResetSet,          sfc_SfcRestartModeSet};
      std::uint64_t object = w.id(in);
      switch (in.byte() % 13) {
        case 0: {
          const Setter set = kSfcSetters[in.byte() % (sizeof kSfcSetters / sizeof kSfcSetters[0])];
          const std::int32_t value = in.small();
          one(set(object, value, w.t(in)));
          break;
        }
        case 1: {
          const std::uint8_t value = in.byte();
          switch (in.byte() % 3) {
            case 0: one(sfc_SfcEnableOperatingModeSet(object, value, w.t(in))); break;
            case 1: one(sfc_SfcEnableLinkModeSet(object, value, w.t(in))); break;
            default: one(sfc_SequencePrioritySet(object, value, w.t(in))); break;
          }
          break;
        }
        case 2: {
          const std::uint32_t value = in.byte();
          if (in.byte() & 1) one(sfc_SfcUpdatingCycleOSSet(object, value, w.t(in)));
          else one(sfc_SfcUpdatingCycleESSet(object, value, w.t(in)));
          break;
        }
        case 3: {
          one(sfc_VisualiziationEnableSet(object, in.small(), w.t(in)));
          break;
        }
        case 4: {
          OutTextBlock t;
          std::memset(&t, 0, sizeof t);
          std::string text = in.text();
          std::strncpy(t.text, text.c_str(), sizeof t.text - 1);
          t.posX = in.byte();
          TvObjectId made = 0;
          one(gl_TextBlockCreate(object, &t, &made, w.t(in)));
          w.keep(made);
          break;
        }
        case 5: {
          std::string text = in.text();
          OutTextBlockV5_2 t;
          std::memset(&t, 0, sizeof t);
          t.buffer = text.data();
          t.length = static_cast<std::uint16_t>(text.size());
          t.posX = in.byte();
          if (in.byte() & 1) {
            TvObjectId made = 0;
            one(gl_TextBlockCreateV6_0(object, &t, &made, w.t(in)));
            w.keep(made);
          } else {
            one(gl_TextBlockSetV5_2(object, &t, w.t(in)));
          }
          break;
        }
        case 6: {
          one(gl_TextBlockDelete(object, w.t(in)));
          break;
        }
        case 7: {
          char value[257] = {};
          std::string text = in.text();
          std::strncpy(value, text.c_str(), sizeof value - 1);
          switch (in.byte() % 3) {
            case 0: one(gl_ParaValueSet2(object, value, w.t(in))); break;
            case 1: {
              GlParaValue request{in.small(), in.byte() & 1, value};
              one(gl_ParaValueSetV7_1(object, &request, w.t(in)));
              break;
            }
            default: one(gl_ParaValueReset2(object, w.t(in))); break;
          }
          break;
        }
        case 8: {
          std::string name = in.text();
          switch (in.byte() % 4) {
            case 0: one(gl_InterfaceItemRename(in.byte() & 1, object, name.c_str(), w.t(in))); break;
            case 1: {
              GlValue v{in.small(), 1, {}};
              std::strncpy(v.value, name.c_str(), sizeof v.value - 1);
              one(gl_InterfaceItemValueSet(in.byte() & 1, object, &v, w.t(in)));
              break;
            }
            case 2: one(gl_ObjectRenameV6_0(object, name.c_str(), w.t(in))); break;
            default: one(gl_ObjectRenameV8_0(object, name.c_str(), w.t(in))); break;
          }
          break;
        }
        case 9: {
          GlParaAttr attr{in.small(), in.small(), 0, 0, 0, nullptr};
          if (in.byte() & 1) one(gl_ParaAttrSetV8_0(object, &attr, w.t(in)));
          else one(gl_UpdatingCycleESSet(object, in.byte(), w.t(in)));
          break;
        }
        case 10: {
          char text[257] = {};
          std::string given = in.text();
          std::strncpy(text, given.c_str(), sizeof text - 1);
          switch (in.byte() % 4) {
            case 0: one(gl_EnumTypeDisplayNameSet(object, text, w.t(in))); break;
            case 1: one(gl_EnumTypeValueSet(object, text, w.t(in))); break;
            case 2: one(gl_EnumTypeDisplayValueSet(object, text, w.t(in))); break;
            default: one(gl_EquipPropTypeDisplayNameSet(object, text, w.t(in))); break;
          }
          break;
        }
        case 11: {
          const std::int32_t first = in.small(), second = in.small();
          one(gl_EquipPropTypesNumberRangeSet(object, first, second, w.t(in)));
          break;
        }
        case 12: {
          std::string name = in.text(), value = in.text();
          const std::int32_t checkOnly = in.byte() & 1;
          switch (in.byte() % 4) {
            case 0: {
              OutUda u;
              std::memset(&u, 0, sizeof u);
              std::strncpy(u.name, name.c_str(), sizeof u.name - 1);
              std::strncpy(u.value, value.c_str(), sizeof u.value - 1);
              one(gl_UdaUpdateV6_1(checkOnly, object, in.byte() & 1, &u, w.t(in)));
              break;
            }
            case 1: one(gl_UdaRemoveV6_1(checkOnly, object, name.c_str(), w.t(in))); break;
            default: {
              GlInterfaceItemAttr a;
              std::memset(&a, 0, sizeof a);
              a.set4 = 1;
              a.value4 = in.small();
              std::strncpy(a.text4, value.c_str(), sizeof a.text4 - 1);
              if (in.byte() & 1) one(gl_InterfaceItemAttributesSetV6_1(checkOnly, object, &a, w.t(in)));
              else one(gl_InterfaceItemAttributesSetV8_0(checkOnly, object, &a, w.t(in)));
              break;
            }
          }
          break;
        }
      }
      break;
    }
  }
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plant();
  Input in(data, size);
  World w;
  const Plant& p = plant();
  for (std::uint64_t id : {p.project, p.cpu, p.chart, p.chart2, p.type, p.b1, p.b2, p.out1, p.in2, p.task, p.sfc,
                           p.sequence, p.step, p.pool})
    w.keep(id);
  for (int ops = 0; in.more() && ops < 32; ++ops) {
    const bool wrongArmed = w.wrong != 0;
    const std::string before = w.caller && !wrongArmed ? std::string() : quassel_ctl_Dump();
    w.gaveWrong = false;
    Done d = step(w, in);
    if (w.gaveWrong) {
      if (d.called) check((gl_ErrorIdGet(d.word) & 0xFFFF0000u) != 0, "a call given a handle that is not open succeeded");
      if (w.caller) {
        check(quassel_ctl_OpenTransactions() == 1 && quassel_ctl_NewestOpenTransaction() == w.caller,
              "a call given a handle that is not open ended the caller's transaction");
      } else {
        check(quassel_ctl_OpenTransactions() == 0, "a call given a handle that is not open left a transaction open");
      }
      check(quassel_ctl_Dump() == before, "a call given a handle that is not open changed the store");
      continue;
    }
    if (!d.single) continue;
    check(quassel_ctl_OpenTransactions() == 0, "a call left its own transaction open");
    if ((gl_ErrorIdGet(d.word) & 0xFFFF0000u) != 0)
      check(quassel_ctl_Dump() == before, "a call that reported a failure left the store changed");
  }
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  endCaller(w, false);
  check(quassel_ctl_OpenTransactions() == 0, "a transaction stayed open after the program");
  return 0;
}
