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
#include <talvex/gen_loading.h>
#include <talvex/gen_q2.h>
#include <talvex/gen_sfc_diff.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/tasks.h"

namespace {

// Turns a byte string into at most 32 operations on the plant and checks the store after them.
// Input deals out the bytes, World remembers ids and transaction handles between operations, and
// step() decodes and runs one operation and reports it in a Done. The entry point at the end takes
// a dump of the store before an operation where one is needed and compares it afterwards, by what
// Done and World say about the call. Plant and store belong to the process, while World is new for
// each input. An injected failure or a wrong handle is armed by one operation and meets a later
// one.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  // Past the end this gives 0 instead of failing, so an operation cut off in the middle still
  // runs, with zeros for its remaining arguments. The readers below all go through here and
  // inherit that.
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  // Reads the byte as signed, giving -128 to 127: 0xFF becomes -1. Modes and kinds therefore also
  // arrive negative or far outside their enumerations.
  std::int32_t small() { return static_cast<std::int8_t>(byte()); }
  std::string text() {
    // Lengths run from 0 to 39; a length byte of 45 asks for 5 characters. The loop ends early
    // when the input does. The text may hold zero bytes, so the callers that pass c_str() hand
    // over only the part before the first one.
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
  // Never empty, which the modulo in id() needs. The three small numbers stay in the list beside
  // the real ids, so calls also meet 0 and low ids that may not fit the argument.
  std::vector<std::uint64_t> ids{0, 1, 2};
  std::uint16_t caller = 0;  // an open caller transaction, 0: none
  std::string atBegin;       // the store when it began
  std::uint16_t ended = 0;   // the caller transaction ended last, 0: none
  std::uint16_t wrong = 0;   // a handle that is not open, for the next call that takes one
  bool gaveWrong = false;    // the operation's call got it

  // Bytes from 0xF0 up give a large number, 0xF0 for example 0xF000000. Lower bytes index the list
  // modulo its size: with 17 entries byte 20 picks ids[3]. The kind of object is not looked at, so
  // a call may well be given a block where it expects a chart.
  std::uint64_t id(Input& in) {
    std::uint8_t b = in.byte();
    if (b >= 0xF0) return static_cast<std::uint64_t>(b) << 20;  // an id nothing has
    return ids[b % ids.size()];
  }
  // While a caller transaction is open every call runs in it, so that its
  // abort must bring back the store it began with.
  std::uint16_t t(Input&) {
    // The wrong handle goes before an open caller transaction and is used up by one call, so an
    // operation that needs a handle for several steps must fetch it once and reuse it. gaveWrong
    // tells the main loop which set of checks applies.
    if (wrong) {
      const std::uint16_t h = wrong;
      wrong = 0;
      gaveWrong = true;
      return h;
    }
    return caller ? caller : TV_OWN_TRANSACTION;
  }
  void keep(std::uint64_t id) {
    // Zero means that nothing was made and is dropped. The limit of 64 keeps the earliest ids,
    // with the plant's among them, and ignores later ones; duplicates are not filtered out. Every
    // index stays reachable, since id() uses byte values up to 0xEF for the list.
    if (id && ids.size() < 64) ids.push_back(id);
  }
};

void check(bool ok, const char* what) {
  // Prints and aborts in every build, unlike assert, which NDEBUG removes. The abort is what makes
  // the fuzzer record the input as a crash.
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

void endCaller(World& w, bool commit) {
  // Does nothing without an open transaction, so it can be called at any time, as the clean-up
  // after the program does.
  if (!w.caller) return;
  if (commit) {
    gl_TransactionCommit(w.caller);
  } else {
    gl_TransactionAbort(w.caller);
    // The dump was taken just before the transaction began, so equality covers every call that ran
    // inside it. A commit has no such expectation and is not compared.
    check(quassel_ctl_Dump() == w.atBegin, "an aborted caller transaction left the store changed");
  }
  // Remembered before caller is cleared, so that a later operation can offer this closed handle as
  // a wrong one.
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
  // A function-local static: the lambda runs at the first call and later calls return the same
  // object. The order inside follows the ids: the type needs the CPU, the blocks need chart and
  // type, and the connection needs the parameters of both blocks.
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
    // B1.OUT feeds B2.IN from the start, so operations that delete, move or replace a connection
    // have one to work on without the input having to build it.
    tvtest::connect(p.out1, p.in2);
    p.task = tvtest::taskOfCpu(p.cpu, "CYCLE");
    tvtest::SfcChart sfc = tvtest::makeSfcChart(p.cpu, "FS1");
    p.sfc = sfc.chart;
    p.sequence = sfc.sequence;
    p.step = sfc.start;
    // The call fills three ids, but only the pool is used by later operations; the other two are
    // dropped.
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
    "tms_ObjectOwnerGet",   "srv_TimestampUpdate", "srv_AttrSet",          "srv_UdaFind",
};

// What one operation did: the word of its call, and whether it was a single
// call in its own transaction (whose failure must leave the store as it was).
struct Done {
  std::uint64_t word = 0;
  bool single = false;
  bool called = false;  // word is the answer of the call that took the handle
};

// Returns its second argument unchanged, so a generation run that passes its answer value through
// gets back the 0, 1 or 2 the operation chose.
std::int32_t generatorAnswer(std::uint16_t, intptr_t answer) { return static_cast<std::int32_t>(answer); }

// Decodes one operation and runs it. A call made through one() is judged afterwards by its result
// word; operations that only walk, or that prepare something, leave Done mostly at its defaults.
// Breaking out of the switch leads to the resets at the end, while the two arming operations
// return early to skip them.
Done step(World& w, Input& in) {
  const Plant& p = plant();
  Done d;
  // The platform call is an argument and has finished by the time this body runs. It records the
  // word and whether the call had a transaction of its own. With a caller transaction open single
  // stays false, because the store may then hold changes from earlier calls that only the caller's
  // abort takes back.
  auto one = [&](std::uint64_t word) {
    d.word = word;
    d.single = !w.caller;
    d.called = true;
  };
  // The case labels must cover 0 to 44, so a new operation needs its label and a larger modulus
  // here. Changing the modulus also gives stored inputs another meaning: byte 45 is operation 0
  // now and would be a new operation then.
  switch (in.byte() % 45) {
    case 0: {
      std::string name = in.text();
      one(gl_ProjectCreate(0, name.c_str(), 0, w.t(in)));
      TvObjectId project = 0;
      // gl_ProjectCreate has no output for the id, so the project is looked up by its name
      // afterwards. That makes it available to the operations that follow.
      gl_ProjectIdGet(name.c_str(), project, TV_OWN_TRANSACTION);
      w.keep(project);
      break;
    }
    case 1: {
      CpuCreateInfo info{in.small(), 0};
      TvObjectId cpu = 0;
      // As separate statements these reads take their input bytes in a fixed order, which C++ does
      // not promise between the arguments of one call.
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
      // The record was zeroed and the copy leaves out the last byte, so the name is terminated
      // however long the text is. The same pattern of zeroing and copying one less recurs in the
      // operations below.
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
      // Fetched once for the whole walk, because t() gives out a wrong handle a single time and
      // the later steps would otherwise get a different one. The walk does not go through one(),
      // so its result word is not judged; the checks on the store and on open transactions still
      // apply after a wrong handle.
      std::uint16_t t = w.t(in);
      // The first step uses MODE_FIRST and the rest MODE_NEXT, up to eight in all, so a long list
      // cannot use up the run. Any word other than 0 ends the walk, whether it means an error or
      // the end of the list.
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
      // Runs only with no caller transaction open. The call takes no handle, so an armed wrong
      // handle stays waiting for a later operation, and the result is not recorded for the checks.
      if (!w.caller) gl_UndoRedo(1 + (in.byte() & 1), in.byte() % 3, &done);
      break;
    }
    case 11: {
      // One caller transaction at a time: World has room for a single handle and a single starting
      // dump.
      if (w.caller) break;
      TvTransaction t = 0;
      // Taken before the begin, so it shows the store as the abort must restore it. It is kept
      // only when the begin succeeded, which an armed failure may prevent; caller then stays 0.
      std::string before = quassel_ctl_Dump();
      if (gl_ErrorIdGet(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)) == 0) {
        w.caller = t;
        w.atBegin = before;
      }
      break;
    }
    case 12:
      // An odd byte commits and an even one aborts. With the input used up the byte is 0, hence an
      // abort, which is the way that has a check.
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
      // Zeroed so that out.block stays 0 when the call fails without writing it; keep() then
      // ignores it.
      std::memset(&out, 0, sizeof out);
      // One bit chooses between a plant object that suits the argument and an id from the list.
      // Without the first choice few calls would get past their argument checks and reach the code
      // that edits the store. Many operations below use the same choice.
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
      // The sink is the plant's input or 0, so the call is also made with only a source given.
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
      // A message block handed back belongs to the caller and must go back through the server's
      // own deallocator. Starting messages at 0 makes the test work when the call returned none.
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
      // Always a single bit, 1, 2, 4, 8 or 16: byte 7 gives 1 << 2 = 4.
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
      // The list only points at the array beside it, which must live until the call returns. The
      // count is 1 or 2 and never exceeds the two entries.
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
      // The value is fixed and fits its data type, so refusals here come from the owner, the name
      // and the numbers taken from the input.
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
      // The last number read, 0 to 2, is the answer value meant for generatorAnswer. The handle is
      // always the call's own transaction, so an armed wrong handle is not used up here.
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
      // Only the chosen branch is evaluated, so t() runs once and a wrong handle reaches exactly
      // one call.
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
      // Counts from 1 to 8, so the failure can strike in the middle of a call, after earlier
      // writes have already been made. That is where a missing roll-back would show.
      const int nth = 1 + in.byte() % 8;
      // The first letter chooses the module: the srv_ names go to morrin and the tms_ names to
      // quassel. An entry added to kFailable with another prefix would be armed at the wrong
      // place. The word 0x600F1 has a non-zero upper half, which is what the main loop counts as a
      // failure.
      if (function[0] == 's') morrin_ctl_FailCall(function, nth, 0x600F1);
      else quassel_ctl_FailCall(function, nth, 0x600F1);
      // Returning here skips the resets at the end of the function, which would disarm the failure
      // before any call could meet it. The next operation that reaches them clears it, whether or
      // not it struck.
      return d;
    }
    // ---- a transaction handle that is not open, for the next call ----------------------
    case 36: {
      // Handles no transaction has (the last ones below the own-transaction
      // value, one in the middle), or the caller transaction ended last when
      // no transaction has its number again.
      constexpr std::uint16_t kNeverOpen[] = {0x4242, 65526, 32512};
      const std::uint8_t which = in.byte() % 4;
      // Values 0 to 2 take a handle from the table. Value 3 takes the caller transaction that
      // ended last, but falls back to 0x4242 when none has ended or when the open one was given
      // the same number; that handle would be valid and the refusal checks would fail wrongly.
      w.wrong = which < 3 || !w.ended || w.ended == w.caller ? kNeverOpen[which % 3] : w.ended;
      // Returns early like the operation above, so a failure armed before it also remains. One
      // later call can then meet a wrong handle and an injected failure together.
      return d;
    }
    // ---- stale ids: an object made and deleted again ------------------------------------
    case 37: {
      // The calls below use transactions of their own and would otherwise commit changes beside
      // the open caller transaction, whose abort is compared with the whole store.
      if (w.caller) break;
      TvObjectId id = 0;
      std::string name = in.text();
      if (in.byte() & 1) {
        ChartCreateInput c;
        std::memset(&c, 0, sizeof c);
        std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
        c.kind = 1;
        // The delete runs only after a successful create. The result is not passed to one(),
        // because the pair is two calls and the rule about a single failed call does not fit it.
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
          // Blocks are deleted by selection: this marks the new block, and jix_BlocksDelete then
          // works on the chart as a whole. Any other block selected in the second chart may be
          // affected as well.
          gl_ObjectSelect(1, id, TV_OWN_TRANSACTION);
          BlocksDeleteOptions options{0, 0};
          std::int32_t state = 0;
          jix_BlocksDelete(&options, p.chart2, &state, TV_OWN_TRANSACTION);
        }
      }
      // Stored although the object is normally gone by now, so that later operations pick an id
      // that was once valid.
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
      // The name record above is filled before this choice, so all six forms consume the same
      // leading bytes. The rename and delete forms leave id at 0, and keep() ignores it after the
      // switch.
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
          // Any id may stand in for the parameter type here, including one that an earlier insert
          // of this operation returned and keep() stored.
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
      // Read before the branches, so each of them and every step of a walk uses the same handle, a
      // wrong one included.
      std::uint16_t t = w.t(in);
      switch (in.byte() % 3) {
        case 0: {
          OutLstBlock b;
          // Set directly and not through one(), so single stays false and the store is not
          // compared after an ordinary failure. The word still counts when the handle was wrong,
          // since called is true.
          d.word = lst_BlockRead(object, &b, t);
          d.called = true;
          break;
        }
        case 1: {
          OutAccess a;
          for (int i = 0, mode = MODE_FIRST; i < 8; ++i, mode = MODE_NEXT) {
            // Overwritten at each step, so the last word remains. A refused handle ends the walk
            // at its first step, and that first answer is then the one checked.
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
      // Six setters with the same signature share one road. The index below comes from the size of
      // the table, so an entry can be added without touching the modulus.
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
          // Consumed before the inner choice, so the same byte reaches whichever of the three
          // setters is picked. It runs from 0 to 255, well past a plain yes or no.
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
          // The record borrows the string's memory, so text must outlive the call. The length is
          // passed separately and counts zero bytes inside the text, which the fixed-size form
          // above would end at.
          t.buffer = text.data();
          t.length = static_cast<std::uint16_t>(text.size());
          t.posX = in.byte();
          // The same record serves both calls: creating a text block under the object, or setting
          // the object as if it were one.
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
              // Holds a pointer to the local value buffer and is therefore used only within this
              // block.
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
              // The data type is fuzzed while the text is arbitrary, so type and value often do
              // not match and the conversion has to refuse or cope.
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
          // Read before the inner switch and handed to all the forms below, so updating, removing
          // and setting are each tried with both values. Under either one a failure must leave the
          // store unchanged.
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
              // Only the fourth attribute is marked as set; the zeroed rest of the record leaves
              // the others unmarked.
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
    // ---- control objects, IEC functions and instance variables -----------------------------
    case 41: {
      std::uint64_t object = w.id(in), other = w.id(in);
      std::string text = in.text();
      switch (in.byte() % 14) {
        case 0: {
          CtrlModuleAttr a;
          std::memset(&a, 0, sizeof a);
          // Either ATTR_WRITE or ATTR_WRITABLE, with the text filled in both times. All other
          // attributes keep the zero state from the memset.
          a.Comment.state = in.byte() & 1 ? ATTR_WRITE : ATTR_WRITABLE;
          std::strncpy(a.Comment.value, text.c_str(), sizeof a.Comment.value - 1);
          using Setter = TvResult (*)(TvObjectId, CtrlModuleAttr*, TvTransaction);
          static const Setter kSetters[] = {isa_EquipModuleAttrSet, isa_CommandAttrSet, isa_StatusAttrSet,
                                            isa_EquipPhaseAttrSet};
          // The 4 must match the number of entries in kSetters; a smaller table would be read past
          // its end.
          const Setter set = kSetters[in.byte() % 4];
          one(set(object, &a, w.t(in)));
          break;
        }
        case 1: {
          CtrlModuleAssignmentAttr a;
          std::memset(&a, 0, sizeof a);
          a.Comment.state = ATTR_WRITE;
          std::strncpy(a.Comment.value, text.c_str(), sizeof a.Comment.value - 1);
          one(isa_CtrlModuleAssignmentAttrSet(object, &a, w.t(in)));
          break;
        }
        case 2: {
          const std::int32_t mode = in.small();
          if (in.byte() & 1) one(isa_CtrlObjectToJixObjectAssign(object, other, mode, w.t(in)));
          else one(isa_CtrlObjectAttrToJixObjectAttrAssign(object, in.byte(), other, mode, w.t(in)));
          break;
        }
        case 3: {
          if (in.byte() & 1) {
            one(isa_CtrlTextualReferenceConnect(object, w.t(in)));
          } else if (!w.caller) {  // a long transaction of its own
            // With a caller transaction open this branch makes no call at all. Done then stays
            // empty and an armed wrong handle waits for a later operation.
            std::int32_t count = 0;
            one(gl_CtrlTextualReferencesConnectAll(object, in.small(), &count, w.t(in)));
          }
          break;
        }
        case 4:
        case 5: {
          // Both labels lead here, which gives the function types two of the fourteen choices. The
          // descriptor points at the two local variables, so they must stay alive during the call.
          IecInVarType input;
          std::memset(&input, 0, sizeof input);
          std::strncpy(input.name, text.c_str(), sizeof input.name - 1);
          input.dataTypeCode = in.small();
          IecOutVarType output;
          std::memset(&output, 0, sizeof output);
          std::strcpy(output.name, "Q");
          output.dataTypeCode = in.small();
          IecFunctionTypeDesc d;
          std::memset(&d, 0, sizeof d);
          std::string name = in.text();
          std::strncpy(d.name, name.c_str(), sizeof d.name - 1);
          d.grafType = in.small();
          // Half of the time there are no inputs at all, while one output named Q is always
          // present.
          d.inVars = in.byte() & 1 ? &input : nullptr;
          d.outVars = &output;
          TvObjectId type = 0;
          intptr_t messages = 0;
          switch (in.byte() % 3) {
            case 0: one(iec_FunctionTypeWrite(object, &d, &type, w.t(in))); break;
            case 1: one(iec_FunctionTypeUpdate(object, &d, &type, &messages, w.t(in))); break;
            default: one(iec_FunctionTypeUpdateV6_0(object, &d, &type, &messages, w.t(in))); break;
          }
          // Of the three forms only the two updates are given messages, so after
          // iec_FunctionTypeWrite it is still 0 and nothing is freed.
          if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
          w.keep(type);
          break;
        }
        case 6: {
          IecFunctionRecord r;
          std::memset(&r, 0, sizeof r);
          std::strncpy(r.name, text.c_str(), sizeof r.name - 1);
          r.positionX = in.byte();
          // Between 0 and 3: byte 7 gives 3.
          r.genericCount = in.byte() % 4;
          TvObjectId block = 0;
          const std::uint64_t task = w.id(in), position = w.id(in);
          one(iec_FunctionWrite(object, other, task, position, in.small(), &r, &block, w.t(in)));
          w.keep(block);
          break;
        }
        case 7: {
          if (in.byte() & 1) {
            IecFunctionRecord r;
            std::memset(&r, 0, sizeof r);
            std::strncpy(r.name, text.c_str(), sizeof r.name - 1);
            r.chartNumber = in.byte();
            one(iec_FunctionUpdate(object, &r, w.t(in)));
          } else {
            IecFunctionRecordV712 r;
            std::memset(&r, 0, sizeof r);
            // The flags are drawn independently of the values, so a name can be present with its
            // flag off and the count marked as set while it is 0.
            r.nameSet = in.byte() & 1;
            std::strncpy(r.name, text.c_str(), sizeof r.name - 1);
            r.genericCountSet = in.byte() & 1;
            r.genericCount = in.byte() % 4;
            one(iec_FunctionUpdateV712(object, &r, w.t(in)));
          }
          break;
        }
        case 8: {
          IecInstanceVarRecord r;
          std::memset(&r, 0, sizeof r);
          std::strncpy(r.value, text.c_str(), sizeof r.value - 1);
          r.attrFlag1 = in.small();
          one(iec_InVarUpdate(object, &r, w.t(in)));
          break;
        }
        case 9: {
          IecVarElementRecord r;
          std::memset(&r, 0, sizeof r);
          std::strncpy(r.initialValue, text.c_str(), sizeof r.initialValue - 1);
          one(iec_VarElementUpdate(object, &r, w.t(in)));
          break;
        }
        case 10: {
          IecJixRecordV7_1 r;
          std::memset(&r, 0, sizeof r);
          std::strncpy(r.name, text.c_str(), sizeof r.name - 1);
          r.createAttribute = in.small();
          TvObjectId chart = 0;
          one(iec_JixWriteV7_1(object, &r, &chart, w.t(in)));
          w.keep(chart);
          break;
        }
        case 11: {
          one(iec_RelateToFamilyV6_0(object, other, in.small(), w.t(in)));
          break;
        }
        case 12: {
          IeaConnect c;
          std::memset(&c, 0, sizeof c);
          c.type = in.small();
          if (in.byte() & 1) {
            std::int32_t output = 0;
            TvObjectId made = 0;
            one(iea_ParaMultiConnectSet(object, other, &c, &output, &made, w.t(in)));
          } else {
            one(iea_ParaMultiConnectDelete(object, other, &c, in.small(), w.t(in)));
          }
          break;
        }
        default: {
          // Sized by the constant for generated names, not by the text, because the buffer is
          // handed over writable. The copy leaves a terminated proposal in it.
          char name[EM_GENERATED_NAME_SIZE] = {};
          std::strncpy(name, text.c_str(), sizeof name - 1);
          one(em_NameGenerate(object, name, in.small(), w.t(in)));
          break;
        }
      }
      break;
    }
    // ---- the older SFC logic forms, single elements, triggers; pin and block edits ------------
    case 42: {
      std::uint64_t object = in.byte() & 1 ? p.step : w.id(in), other = w.id(in);
      std::string text = in.text();
      switch (in.byte() % 14) {
        case 0: {
          // A tree of up to three nodes of fuzzed kinds, chained as children.
          LEleNode base[3];
          std::memset(base, 0, sizeof base);
          LEleNodeV6_0 v6[3];
          std::memset(v6, 0, sizeof v6);
          // One to three nodes are used. The rest stay zeroed and no child pointer leads to them.
          const int n = 1 + in.byte() % 3;
          for (int i = 0; i < n; ++i) {
            // Both versions of the tree are built side by side from the same bytes, since the form
            // that will be called is chosen only afterwards. Each node gets the same kind in both.
            base[i].kind = v6[i].kind = in.byte() % 7;
            // Links each node to the next as its child. The last one keeps its null pointer, which
            // ends the chain; with n = 3 it runs 0, 1, 2.
            if (i + 1 < n) base[i].child = &base[i + 1], v6[i].child = &v6[i + 1];
            // The comparison fields are filled whatever the kind is. In the V6_0 node the left
            // side is a plain text, while the other node has an operand with a kind of its own.
            std::strncpy(v6[i].u.comparison.left, text.c_str(), sizeof v6[i].u.comparison.left - 1);
            base[i].u.comparison.left.kind = in.byte() % 12;
            std::strncpy(base[i].u.comparison.left.text, text.c_str(), sizeof base[i].u.comparison.left.text - 1);
          }
          const std::int32_t given = in.byte() & 1;
          switch (in.byte() % 5) {
            case 0: one(sfc_StepProgramUpdate(object, given, base, w.t(in))); break;
            case 1: one(sfc_StepProgramUpdateV6_0(object, given, v6, w.t(in))); break;
            case 2: one(sfc_SequenceProgramUpdate(object, given, v6, w.t(in))); break;
            case 3: one(sfc_TransitionConditionUpdate(object, given, base, w.t(in))); break;
            default: one(sfc_TriggerConditionUpdate(object, given, v6, w.t(in))); break;
          }
          break;
        }
        case 1: {
          LEleNodeV8_2 tree[2];
          std::memset(tree, 0, sizeof tree);
          tree[0].kind = in.byte() % 7;
          tree[1].kind = in.byte() % 7;
          // Without the link the second node is simply unused, so both a single node and a parent
          // with one child occur.
          if (in.byte() & 1) tree[0].child = &tree[1];
          const std::int32_t given = in.byte() & 1;
          if (in.byte() & 1) one(sfc_TransitionConditionUpdateV8_2(object, given, tree, w.t(in)));
          else one(sfc_TriggerConditionUpdateV8_2(object, given, tree, w.t(in)));
          break;
        }
        case 2: {
          TvObjectId after = 0;
          one(sfc_ConditionInsert(object, &after, w.t(in)));
          break;
        }
        case 3: {
          SfcOperandPair pair;
          std::memset(&pair, 0, sizeof pair);
          // Both operand kinds cover 0 to 11 and are drawn separately, so the two sides rarely
          // agree in kind or data type.
          pair.left.kind = in.byte() % 12;
          std::strncpy(pair.left.text, text.c_str(), sizeof pair.left.text - 1);
          pair.left.dataType = in.small();
          pair.right.kind = in.byte() % 12;
          std::string right = in.text();
          std::strncpy(pair.right.text, right.c_str(), sizeof pair.right.text - 1);
          pair.right.dataType = in.small();
          pair.code = in.small();
          TvObjectId after = 0;
          if (in.byte() & 1) one(sfc_ComparisonInsert(object, other, &pair, &after, w.t(in)));
          else one(sfc_AssignmentStatementInsert(object, other, &pair, &after, w.t(in)));
          break;
        }
        case 4: {
          InTransitionAttr a{};
          std::strncpy(a.name, text.c_str(), sizeof a.name - 1);
          one(sfc_TriggerAttributesSet(in.byte() & 1 ? p.sequence : object, &a, w.t(in)));
          break;
        }
        case 5: {
          one(gl_SfcAccessReplace(object, other, w.t(in)));
          break;
        }
        case 6: {
          // Read in either case, although only jix_BlockGrafTypeChange uses it. It needs a
          // variable because that call takes an address.
          const std::uint8_t g = in.byte();
          if (in.byte() & 1) one(jix_BlockGrafTypeChange(in.byte() & 1 ? p.b1 : other, &g, w.t(in)));
          else one(jix_BlockShorten(in.byte() & 1 ? p.b2 : other, w.t(in)));
          break;
        }
        case 7: {
          const std::uint64_t chart = in.byte() & 1 ? p.chart : other;
          one(jix_BlocksChartNumberChange(chart, in.byte(), in.small(), w.t(in)));
          break;
        }
        case 8: {
          // The count stays between 0 and 7 while the kind covers the whole signed byte. The
          // members of a braced list are evaluated from left to right, so the kind takes the
          // earlier byte.
          const InGenPara request{in.small(), static_cast<std::uint16_t>(in.byte() % 8)};
          one(jix_ParasGenChange(in.byte() & 1 ? p.b1 : other, &request, w.t(in)));
          break;
        }
        case 9: {
          const std::uint64_t sink = in.byte() & 1 ? p.in2 : other, source = in.byte() & 1 ? p.out1 : w.id(in);
          if (in.byte() & 1) {
            InConnectOp op{0, in.small()};
            one(jix_ParaMultiConnectSet(sink, source, &op, nullptr, w.t(in)));
          } else {
            one(jix_ParaConnectsSfcAccessesMove(in.small(), source, sink, w.t(in)));
          }
          break;
        }
        case 10: {
          OutPara record{};
          TvObjectId item = 0;
          const std::uint64_t chart = in.byte() & 1 ? p.chart : other;
          one(jix_ParaInterfaceItemCopy(chart, in.byte() & 1 ? p.in2 : object, w.id(in), w.id(in), in.small(),
                                        in.small(), &record, &item, w.t(in)));
          w.keep(item);
          break;
        }
        case 11: {
          BlockGroupPosControl control{in.small(), in.small()};
          // Copies, since the call wants addresses it can write to and the plant is constant. A
          // value changed by the call is dropped with them and does not reach the plant.
          TvObjectId task = in.byte() & 1 ? p.task : other, group = w.id(in), position = w.id(in);
          BlockGroupPosOut out{};
          one(jix_BlockGroupPos(in.byte() & 1 ? p.b1 : object, &control, &task, &group, &position, &out, w.t(in)));
          break;
        }
        case 12: {
          const std::uint64_t chart = in.byte() & 1 ? p.chart : other;
          switch (in.byte() % 4) {
            case 0: {
              BlockNameRecord r{};
              std::strncpy(r.name, text.c_str(), sizeof r.name);
              one(jix_BlockNameGenerate(chart, in.byte() & 1 ? p.type : object, &r, w.t(in)));
              break;
            }
            case 1: {
              char name[JIX_GENERATED_NAME_SIZE] = {};
              // Stops one short of the zeroed buffer's end, so the proposal is terminated before
              // the call sees it.
              std::strncpy(name, text.c_str(), sizeof name - 1);
              one(jix_ObjectNameGenerate(chart, in.small(), name, w.t(in)));
              break;
            }
            case 2: {
              char name[JIX_GENERATED_NAME_SIZE] = {};
              std::strncpy(name, text.c_str(), sizeof name - 1);
              one(jix_ObjectNameGenerateV6_0(chart, in.small(), 0, name, w.t(in)));
              break;
            }
            default: {
              JixObjectNameRecord r{};
              r.objectKind = in.small();
              std::strncpy(r.name, text.c_str(), sizeof r.name - 1);
              one(jix_JixObjectCheck(chart, &r, w.t(in)));
              break;
            }
          }
          break;
        }
        default: {
          const std::uint64_t cpu = in.byte() & 1 ? p.cpu : other;
          TvObjectId made = 0;
          if (in.byte() & 1) {
            TypeInterfaceEntry e[2];
            std::memset(e, 0, sizeof e);
            e[0].kind = TEK_HEADER;
            std::strncpy(e[0].name, text.c_str(), sizeof e[0].name - 1);
            e[1].kind = in.byte() % 6;
            std::strcpy(e[1].name, "IN");
            e[1].dataType = in.small();
            // Chains the header to a single element, so the interface is a block name followed by
            // one entry of fuzzed kind. The local array owns both, and the chain is valid only
            // until the end of the branch.
            e[0].next = &e[1];
            OutFamily f;
            std::memset(&f, 0, sizeof f);
            one(typ_Y5BlockTypeCreateV6_0(cpu, f, e, &made, w.t(in)));
          } else {
            Q2TypeInterfaceEntry e[2];
            std::memset(e, 0, sizeof e);
            e[0].kind = TEK_INPUT;
            std::strncpy(e[0].name, text.c_str(), sizeof e[0].name - 1);
            // The first entry is declared as a structure and the entry linked behind it, A, has a
            // fuzzed data type. Only the structure's name and that type vary.
            e[0].dataType = SRV_DT_STRUCT;
            e[1].kind = TEK_INPUT;
            std::strcpy(e[1].name, "A");
            e[1].dataType = in.small();
            e[0].next = &e[1];
            one(typ_Q2StructDataTypeCreate(cpu, e, &made, w.t(in)));
          }
          w.keep(made);
          break;
        }
      }
      break;
    }
    // ---- charts, objects, types, equipment, run sequence and forcing of the gl module ----------
    case 43: {
      std::uint64_t object = w.id(in), other = w.id(in);
      std::string text = in.text();
      switch (in.byte() % 16) {
        case 0: {
          ChartCreateInputV804 c;
          std::memset(&c, 0, sizeof c);
          std::strncpy(c.name, text.c_str(), sizeof c.name - 1);
          c.kind = 1 + in.byte() % 3;
          c.chartNumber = in.byte();
          TvObjectId chart = 0;
          const std::uint64_t cpu = in.byte() & 1 ? p.cpu : object;
          // The older call reads the V804 record through a cast, so name and kind arrive only
          // while both layouts agree over the length of the older one.
          if (in.byte() & 1) one(gl_ChartCreateV804(cpu, other, &c, &chart, w.t(in)));
          else one(gl_ChartCreateV701(cpu, other, reinterpret_cast<ChartCreateInputV701*>(&c), &chart, w.t(in)));
          w.keep(chart);
          break;
        }
        case 1: {
          char name[GL_CHART_HIER_NAME_SIZE] = {};
          std::strncpy(name, text.c_str(), sizeof name - 1);
          switch (in.byte() % 4) {
            case 0: one(gl_ChartHierRename(object, name, w.t(in))); break;
            case 1: {
              std::uint16_t max = 0;
              one(gl_ChartNumberMaxReduce(object, &max, w.t(in)));
              break;
            }
            case 2: {
              JixMarginAttributes m{in.small(), in.byte()};
              one(gl_JixMarginAttributesSet(object, &m, w.t(in)));
              break;
            }
            default: one(gl_ChartsDelete(in.byte() & 1 ? p.project : object, w.t(in))); break;
          }
          break;
        }
        case 2: {
          char version[GL_VERSION_V71_SIZE] = {};
          // Cut to the shorter limit for the two older calls. The V71 branch copies the text again
          // up to the full buffer, and the zero initialiser keeps a terminator in both cases.
          std::strncpy(version, text.c_str(), GL_VERSION_SIZE - 1);
          switch (in.byte() % 3) {
            case 0: one(gl_ObjectVersionSet(object, version, w.t(in))); break;
            case 1: one(gl_ObjectVersionCheckAndSet(object, version, w.t(in))); break;
            default: {
              std::strncpy(version, text.c_str(), sizeof version - 1);
              one(gl_ObjectVersionCheckAndSetV71(object, version, w.t(in)));
              break;
            }
          }
          break;
        }
        case 3: {
          char name[GL_GENERATED_NAME_SIZE] = {};
          std::strncpy(name, text.c_str(), sizeof name - 1);
          // Kinds 0 to 23, shared by the three forms below, so the same kind and proposal can be
          // compared between them.
          const std::int32_t kind = in.byte() % 24;
          switch (in.byte() % 3) {
            case 0: one(gl_ObjectNameGenerate(kind, object, name, w.t(in))); break;
            case 1: one(gl_ObjectNameCheckAndGenerate(kind, object, name, w.t(in))); break;
            default: one(gl_ObjectNameCheckAndGenerateV8_04(kind, other, object, name, w.t(in))); break;
          }
          break;
        }
        case 4: {
          if (in.byte() & 1) {
            // Three of the six bytes come from the input and the others are 0, so the stamp need
            // not be a sensible date.
            TimeStamp stamp{{in.byte(), in.byte(), 0, 0, in.byte(), 0}};
            one(gl_TimeStampCodeGenerationSet(in.byte() & 1 ? p.cpu : object, &stamp, w.t(in)));
          } else {
            GlBlockAttr a{};
            // The comma makes the two reads happen in order, each pair taking two bytes.
            for (auto& pair : a.pair) pair[0] = in.small(), pair[1] = in.small();
            one(gl_BlockAttrSet(in.byte() & 1 ? p.b1 : object, &a, w.t(in)));
          }
          break;
        }
        case 5: {
          char value[GL_PARA_VALUE_SIZE] = {};
          std::strncpy(value, text.c_str(), sizeof value - 1);
          const std::uint64_t para = in.byte() & 1 ? p.in2 : object;
          switch (in.byte() % 3) {
            case 0: one(gl_ParaValueForce(para, value, w.t(in))); break;
            case 1: one(gl_EnumTypeUpdate(para, value, w.t(in))); break;
            // This form is also called with a null value, together with a fuzzed number. The two
            // forms above always get the buffer.
            default: one(gl_EnumTypeUpdateV7_1(para, in.byte() & 1 ? value : nullptr, in.small(), w.t(in))); break;
          }
          break;
        }
        case 6: {
          switch (in.byte() % 6) {
            case 0: one(gl_ControlStrategySet(object, in.small(), w.t(in))); break;
            case 1: one(gl_UdasRemoveAll(object, w.t(in))); break;
            case 2: one(gl_Renaming(in.byte() & 1 ? p.cpu : object, w.t(in))); break;
            case 3: one(gl_ConvertCheck(object, w.t(in))); break;
            case 4: one(gl_ConvertForce(object, w.t(in))); break;
            default: one(gl_ConvertForce_V712(object, in.small(), w.t(in))); break;
          }
          break;
        }
        case 7: {
          switch (in.byte() % 5) {
            case 0: one(gl_BlockTypesParaTypeLenUpdate(in.byte() & 1 ? p.cpu : object, in.small(), in.small(), w.t(in))); break;
            case 1: one(gl_HierDelete(object, w.t(in))); break;
            case 2: one(gl_BlockTypeDelete(object, w.t(in))); break;
            case 3: one(gl_BopDelete(object, w.t(in))); break;
            default: one(gl_IconDelete(object, w.t(in))); break;
          }
          break;
        }
        case 8: {
          one(gl_IconSet(in.byte() & 1 ? p.type : object, text.c_str(), w.t(in)));
          break;
        }
        case 9: {
          switch (in.byte() % 6) {
            case 0: {
              TvObjectId property = 0;
              one(gl_EquipPropCreate(object, &property, w.t(in)));
              w.keep(property);
              break;
            }
            case 1: one(gl_EquipPropDisplayNameSet(object, text.c_str(), w.t(in))); break;
            case 2: one(gl_EquipPropToEquipPropTypeAssign(object, text.c_str(), w.t(in))); break;
            case 3: one(gl_EquipPropToEquipPropTypeAssign_V7_0_12(object, text.c_str(), w.t(in))); break;
            case 4: one(gl_EquipPropValueSet(object, text.c_str(), w.t(in))); break;
            default: {
              std::int32_t range[2] = {};
              one(gl_EquipPropTypesNumberRangeGet(object, range, w.t(in)));
              break;
            }
          }
          break;
        }
        case 10: {
          if (in.byte() & 1) {
            // The record has 32-bit fields, so the project's id is narrowed to fit. The other
            // numbers come straight from the input and may be negative.
            OD od{in.small(), in.small(), 0, 0, in.small(), static_cast<std::int32_t>(p.project)};
            TvObjectId folder = 0;
            one(gl_EquipPropsCreate(&od, &folder, w.t(in)));
            w.keep(folder);
          } else {
            TvObjectId pool = 0, second = 0, third = 0, fourth = 0;
            one(gl_GlobalDeclCreateV6_1_2(text.c_str(), &pool, &second, &third, &fourth, w.t(in)));
            w.keep(pool);
          }
          break;
        }
        case 11: {
          const std::uint64_t task = in.byte() & 1 ? p.task : object;
          // Read for every branch, although only gl_ProcSeqElemMove uses it, through its address.
          std::int32_t mode = in.small();
          switch (in.byte() % 5) {
            case 0: one(gl_GlobalRunSeqPtrSet(task, other, w.id(in), w.t(in))); break;
            case 1: one(gl_LocalRunSeqPtrSet(task, other, w.id(in), w.t(in))); break;
            case 2: one(gl_RtOptimizerSwitchesSet(task, in.small(), in.small(), w.t(in))); break;
            case 3: one(gl_ProcSeqElemMove(task, other, w.id(in), w.id(in), &mode, w.t(in))); break;
            default: one(gl_ProcSeqElemRemove(task, w.t(in))); break;
          }
          break;
        }
        case 12: {
          if (in.byte() & 1) {
            if (w.caller) break;  // a long transaction of its own
            std::int32_t count = 0;
            one(gl_TextualReferencesConnectAll(in.byte() & 1 ? p.cpu : object, &count, w.t(in)));
          } else {
            // A list on the runtime's heap: the call frees it on every way out.
            TextualRefNode* head = nullptr;
            // Builds zero to three nodes, each put in front, so the id read last stands first.
            // With zero the call gets a null list.
            for (int i = in.byte() % 4; i > 0; --i) {
              auto* n = static_cast<TextualRefNode*>(std::malloc(sizeof(TextualRefNode)));
              if (!n) break;
              n->object = w.id(in);
              n->next = head;
              head = n;
            }
            one(gl_TextualReferencesDeleteMany(0, head, w.t(in)));
          }
          break;
        }
        case 13: {
          const std::uint64_t target = in.byte() & 1 ? p.b1 : object;
          switch (in.byte() % 4) {
            case 0: one(gl_Y5ForceActiveForREravResetAll(target, w.t(in))); break;
            case 1: one(gl_Y5ForceEnableResetAll(target, w.t(in))); break;
            case 2: one(gl_Y5ForceDbElemsModifiedLoadStateSet(target, w.t(in))); break;
            default: {
              TvObjectId forceOn = 0;
              std::uint64_t group = 0;
              one(gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(in.byte() & 1 ? p.cpu : object, &forceOn, &group,
                                                            w.t(in)));
              break;
            }
          }
          break;
        }
        case 14: {
          OutEDCAlarmV5_2 a;
          std::memset(&a, 0, sizeof a);
          // Picks one of sixteen alarms, 0 to 15, and sets its flag and its text under the same
          // index. The others remain zeroed.
          const int n = in.byte() % 16;
          a.flags[n] = 1;
          std::strncpy(a.alarms[n], text.c_str(), sizeof a.alarms[n] - 1);
          one(gl_EDCAlarmWriteV5_2(object, &a, w.t(in)));
          break;
        }
        default: {
          // A callback making one change, aborting when it is refused.
          static std::uint64_t target = 0;
          target = object;
          GlTransactionCallback comment = [](TvTransaction t, void*) {
            // Works in the transaction it is handed, so its change belongs to that transaction. It
            // answers 2 when the comment was refused with a non-zero upper half and 0 otherwise.
            return (gl_ErrorIdGet(gl_ObjectCommentSet(target, "fuzz", t)) & 0xFFFF0000u) != 0 ? 2 : 0;
          };
          if (in.byte() & 1) {
            one(gl_DoTransaction(comment, nullptr, w.t(in)));
          } else if (!w.caller) {  // a long transaction of its own
            one(gl_DoLongTransaction(in.byte() & 1 ? p.cpu : other, comment, nullptr,
                                     in.byte() & 1 ? TM_LONG_WRITE : in.small(), w.t(in)));
          }
          break;
        }
      }
      break;
    }
    // ---- the later generation runs, their walks, loading and the Q2 ids ------------------------
    case 44: {
      const std::uint64_t cpu = in.byte() & 1 ? p.cpu : w.id(in);
      const std::uint64_t object = w.id(in);
      // Both callbacks answer 0 to every element, so the walks are not stopped from this side.
      GenDbCallback onDb = [](std::uint16_t, const OutY5DbInfo*) -> std::int32_t { return 0; };
      GenRunSeqCallback onObject = [](std::uint16_t, const OutRunSeqElement*) -> std::int32_t { return 0; };
      // Values 6 and 7 both fall to the default, which makes setting the Q2 ids twice as frequent
      // as each other choice.
      switch (in.byte() % 8) {
        case 0: {
          if (w.caller) break;  // a run opens a long transaction of its own
          const intptr_t answer = in.byte() % 3;
          switch (in.byte() % 4) {
            case 0: one(gen_Y5DoCodeGeneration_V712(cpu, generatorAnswer, answer, in.small(), TV_OWN_TRANSACTION)); break;
            case 1:
              one(gen_Y5DoFilteredDifferenceCodeGeneration(cpu, generatorAnswer, in.small(), answer, in.small(),
                                                           TV_OWN_TRANSACTION));
              break;
            case 2: one(gen_Y5DifferenceCompiler(cpu, generatorAnswer, answer, TV_OWN_TRANSACTION)); break;
            default: one(gen_Y5DifferenceCompiler_V712(cpu, generatorAnswer, answer, in.small(), TV_OWN_TRANSACTION)); break;
          }
          break;
        }
        case 1: {
          const std::int32_t a = in.small(), b = in.small();
          if (in.byte() & 1) one(gen_Y5DbsTravers(cpu, a, b, onDb, w.t(in)));
          else one(gen_Y5DifferenceDbCodeGenerator(cpu, a, b, onDb, w.t(in)));
          break;
        }
        case 2: {
          switch (in.byte() % 3) {
            case 0: one(gen_Y5ObjectsTravers(cpu, in.small(), onObject, w.t(in))); break;
            case 1: one(gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, w.t(in))); break;
            default: one(gen_Y5FilteredDifferenceRunningSeqCodeGenerator(cpu, onObject, nullptr, 0, w.t(in))); break;
          }
          break;
        }
        case 3: {
          // Each operation makes one step only, so MODE_NEXT can come with no MODE_FIRST before
          // it, or with another object than the last time.
          const std::int32_t mode = in.byte() & 1 ? MODE_FIRST : MODE_NEXT;
          switch (in.byte() % 3) {
            case 0: {
              OutY5Sequence sequence;
              one(gen_Y5DifferenceSequenceCodeGenerator(mode, in.byte() & 1 ? p.sfc : object, &sequence, w.t(in)));
              break;
            }
            case 1: {
              OutY5SfcTypeInstance instance;
              one(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(mode, object, &instance, w.t(in)));
              break;
            }
            default: {
              std::uint16_t number = 0;
              one(gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(mode, object, &number, w.t(in)));
              break;
            }
          }
          break;
        }
        case 4: {
          one(gen_Y5SfcInterpreterFbExchange(in.byte() & 1 ? p.b1 : object, in.byte(), w.t(in)));
          break;
        }
        case 5: {
          const std::int32_t a = in.small(), b = in.small();
          one(gen_Y5BlockLoad_V8_1(in.byte() & 1 ? p.b1 : object, a, b, w.t(in)));
          break;
        }
        default: {
          // The braced lists fix the order of the four reads: number and small value of the first
          // id, then those of the second.
          const Q2BpId first{in.byte(), in.small()}, second{in.byte(), in.small()};
          one(gen_Q2BlockBpIdSet(object, in.byte() & 1 ? p.task : w.id(in), &first, &second, w.t(in)));
          break;
        }
      }
      break;
    }
  }
  // Clears an injected failure that did not strike, so that neither the checks after this
  // operation nor a later one meets it. Both modules are reset because either may have been armed.
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Builds the plant before the first dump, so its construction never counts as a change made by
  // an operation.
  plant();
  Input in(data, size);
  World w;
  const Plant& p = plant();
  // Puts the plant's objects behind the three small numbers, where low index bytes reach them.
  // Being first in the list, they are not pushed out when the limit of 64 is reached.
  for (std::uint64_t id : {p.project, p.cpu, p.chart, p.chart2, p.type, p.b1, p.b2, p.out1, p.in2, p.task, p.sfc,
                           p.sequence, p.step, p.pool})
    w.keep(id);
  // The limit bounds the time one input can take. Arming operations count towards it as well.
  for (int ops = 0; in.more() && ops < 32; ++ops) {
    // Must be read before step(), because t() clears the handle when it gives it out.
    const bool wrongArmed = w.wrong != 0;
    // The dump is skipped when a caller transaction is open and no wrong handle is armed: no check
    // would use it then, since single stays false. With a wrong handle it is needed even inside a
    // caller transaction, as a refused call may not touch the store there either.
    const std::string before = w.caller && !wrongArmed ? std::string() : quassel_ctl_Dump();
    w.gaveWrong = false;
    Done d = step(w, in);
    if (w.gaveWrong) {
      // Only the upper half of the word decides: 0x600F1 leaves 0x60000 and counts as a failure,
      // while 0xF1 alone would not. Walks that recorded no word are skipped here but still go
      // through the checks below.
      if (d.called) check((gl_ErrorIdGet(d.word) & 0xFFFF0000u) != 0, "a call given a handle that is not open succeeded");
      if (w.caller) {
        // The count alone would not notice the caller's transaction being ended and another left
        // open in its place, so the newest handle is compared too.
        check(quassel_ctl_OpenTransactions() == 1 && quassel_ctl_NewestOpenTransaction() == w.caller,
              "a call given a handle that is not open ended the caller's transaction");
      } else {
        check(quassel_ctl_OpenTransactions() == 0, "a call given a handle that is not open left a transaction open");
      }
      check(quassel_ctl_Dump() == before, "a call given a handle that is not open changed the store");
      // The checks below are about calls that ran in a transaction of their own; here the handle
      // was not open, and the store has already been compared.
      continue;
    }
    // Calls inside a caller transaction are not judged one by one. Their effects are covered when
    // that transaction is aborted and endCaller() compares the dumps.
    if (!d.single) continue;
    check(quassel_ctl_OpenTransactions() == 0, "a call left its own transaction open");
    // A call whose word has a zero upper half may have changed the store, so it is not compared.
    // The open transactions were counted above for success and failure alike.
    if ((gl_ErrorIdGet(d.word) & 0xFFFF0000u) != 0)
      check(quassel_ctl_Dump() == before, "a call that reported a failure left the store changed");
  }
  // The program may end with an arming operation, whose failure is then still pending. It has to
  // go before the abort below, or it could strike there.
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  // Aborting rather than committing brings the comparison with atBegin into play for programs that
  // never ended their transaction.
  endCaller(w, false);
  check(quassel_ctl_OpenTransactions() == 0, "a transaction stayed open after the program");
  // The fuzzer expects 0 for an input that ran normally; broken rules are reported by the abort in
  // check() and not by this value.
  return 0;
}
