// Fault-injection sweep over a scripted editing session.
//
// The session is a table of steps, each a short sequence of export calls. A
// clean run counts, for every step, the calls of each store and server
// function; it must succeed (or end with the refusal the step names), so
// that the injections reach every call of the step's work. Then, for every
// step, every function it reached and each of its call indices (up to 16
// calls; beyond, the first two, the last two and 12 drawn from a seed), a
// child process forked at the step's start fails that one call and checks:
//   - the step reports a failure (error class not 0) or exactly the clean
//     result (word and outputs) with the clean store after it;
//   - after a failure the store dump equals the one before the step;
//   - no transaction stays open, and the session runs on without a crash and
//     without leaving a transaction open: the next steps, the whole rest of
//     the session for one injection in 64, drawn from the seed.
// A child serves up to 16 injections into one platform function in turn:
// after a failure that left the store as before, it takes the next one from
// there (its injected call must be met); its last injection runs the session
// on. An injection that is not the first of its child and finds a fault is
// judged by a run first in a new child, which starts as the clean run did.
// The seed is drawn afresh on each run and printed (TALVEX_SWEEP_SEED replays
// it), so that the sampled indices and runs accumulate over runs.
// TALVEX_SWEEP_SHARD="k/N" injects only into the steps whose index modulo N is
// k; every shard runs all steps cleanly to build the session.
// New editing behaviour is held to this by adding steps to the table.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/blocks/block_edit.h>
#include <morrin/client/ods.h>
#include <morrin/core/versions.h>
#include <morrin/client/selection.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/charts/placement.h>
#include <morrin/params/connections.h>
#include <morrin/q2/q2_program.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/generation/sysblocks.h>
#include <morrin/blocks/typewrite.h>
#include <morrin/generation/y5.h>
#include <quassel.h>
#include <talvex/gen_comm.h>
#include <talvex/gen_q2.h>
#include <talvex/gen_q2dest.h>
#include <talvex/gen_sfc_diff.h>
#include <talvex/gl_y5upkeep.h>
#include <talvex/iec_update.h>
#include <talvex/talvex.h>
#include <talvex/gen_loading.h>
#include <talvex/gen_scope.h>
#include <talvex/gen_zelk.h>
#include <talvex/tst_scopes.h>

#include "host/automation_control.h"
#include "host/service_control.h"
#include "host/thc_control.h"
#include "morrin/core/control.h"
#include "quassel/control.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/ik_config.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/program.h"
#include "records/y5_db.h"
#include "support/batch.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/iec_sfc_tree.h"
#include "support/paras.h"
#include "support/projects.h"
#include "support/q2.h"
#include "support/tasks.h"
#include "support/typelists.h"
#include "support/y5.h"

namespace fault_sweep_test {
namespace {

// Given as the transaction argument, it has a call work in a transaction of its own. Steps that
// group several calls pass the handle of the transaction they began instead, so that the group is
// kept or dropped as one.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
// It must count as a failure for isFailure: 0x600F1 masked with 0xFFFF0000 leaves 0x60000, which
// is not 0. A value below 0x10000 would pass for an information, and an injected fault would then
// look like a success.
constexpr std::uint32_t kInjected = 0x600F1;  // a store failure of class 0x60000

using tvtest::idOf;
// The upper 16 bits of the id are the error class. With class 0 the word is a success or an
// information such as "last item", so the readers below look at the id as well when they must tell
// the end of a list from a plain success.
bool isFailure(std::uint64_t r) { return (idOf(r) & 0xFFFF0000u) != 0; }

// What a type update handed back as its message list (freed here).
std::string messageListText(intptr_t messages) {
  // The update steps set their variable to -1 before the call, so this text shows that the call
  // did not write it at all, as opposed to writing 0. The address itself is kept out of the step's
  // text, because it says nothing that could be compared between two runs.
  if (messages == -1) return "untouched";
  if (!messages) return "none";
  srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  return "messages";
}

// What a step answers: the result word of its first failing call (or of its
// last call) and a text of what it read back.
struct Outcome {
  // The whole word is compared with the clean run, not just its id. It starts as 0, a success, so
  // a step that builds its Outcome from a text alone, as unexpected does, reports success.
  std::uint64_t word = 0;
  // Compared character by character with the clean run, so it may hold ids and counts but nothing
  // that changes from run to run, such as an address. It must not hold a newline either: cleanRun
  // hands it to the parent as a single line.
  std::string out;
};

// Everything the steps hand on to one another, held as plain ids so that a copy is complete. Each
// injection works on a copy and its changes are thrown away with it; the parent alone carries the
// session forward. A field is 0 until the step or the set-up function that fills it has run, so a
// step may read only what stands before it in the table.
struct Session {
  std::uint64_t project = 0, cpu = 0, type = 0, c1 = 0, c2 = 0, b1 = 0, b2 = 0, folder = 0, element = 0;
  std::uint64_t type2 = 0, c3 = 0, inner = 0, item = 0, list = 0, pool = 0, enums = 0, enumType = 0, units = 0;
  std::uint64_t text = 0;
  std::uint64_t text2 = 0, text3 = 0;  // text blocks made by the older forms of the creator
  std::uint64_t enumValue = 0;         // the value of the enumeration
  std::uint64_t forcedPara = 0;  // a parameter of the active force pool DB
  std::uint64_t uploadPara = 0;  // an input compiled into a DB that takes uploads
  std::uint64_t equipTypes = 0, equipType = 0;
  std::uint64_t sfc = 0, seq = 0;  // an SFC chart and its main sequence
  std::uint64_t seq2 = 0;          // a second sequence of the SFC chart, inserted first
  std::uint64_t listed = 0;          // a block type made from a type-interface list
  std::uint64_t cpu2 = 0, sfcType = 0;  // a second CPU holding an SFC type
  std::uint64_t k1 = 0, m1 = 0;    // a chart the list copy fills and a block moved from it
  std::uint64_t v1 = 0;            // a virtual block, placed into another chart
  std::uint64_t iec = 0, iecTask = 0, iecType = 0, iecFamily = 0, iecVar = 0;  // an IEC CPU and what the IEC writers made
  std::uint64_t emCs = 0, emSp = 0;  // a control strategy and a setpoint of the type's EM data
  std::uint64_t jixC = 0, jixN = 0;  // a Jix chart of the IEC CPU and one nested in it
  std::uint64_t jixG = 0, jixB1 = 0, jixB2 = 0, jixVar = 0, jixGlobal = 0;  // what the IEC program writers made
  std::uint64_t ctrlModule = 0, ctrlVar = 0, ctrlVar2 = 0, ctrlCopy = 0;  // control objects of C1 and a copy for C2
  std::uint64_t message1 = 0;        // the first of two messages tied to one pin
  std::uint64_t fc = 0;              // a Y5 FC whose numbers the generator asks for
  std::uint64_t ikConfig = 0;        // a communication configuration paired with one of CPU2
  std::uint64_t ikOut = 0, ikIn = 0, ikBlock = 0;  // an output of CPU1 and an input of CPU2, each in a task
  std::uint64_t iecSfc = 0;          // an SFC chart imported whole by the IEC view
  std::uint64_t iecSfcPlaced = 0;    // one imported into a task's run sequence
  std::uint64_t cpuRt = 0;           // the runtime block's instance the generator made
  std::uint64_t loadFc = 0, loadDb = 0, loadOb = 0;  // Y5 blocks the dependencies on loading made
  std::uint64_t bpBlock = 0;         // a block that gets a breakpoint
  std::uint64_t q2Cpu = 0;           // a Q2 CPU whose program has its mapping objects
  std::uint64_t cc1 = 0, cc2 = 0, cb1 = 0, cb2 = 0;  // a copy's source and target charts, two connected blocks
  // The EM parameter types of every other kind, made after the first ones are gone.
  std::uint64_t emTimer = 0, emOp = 0, emPosi = 0, emPar = 0, emBlk = 0, emCs2 = 0, emOn = 0;
  std::uint64_t q2Task = 0;        // a Q2 task made by the task writer
  std::uint64_t unit = 0, af = 0, trans = 0;  // a batch unit block and an AF and a transfer block of its unit
  std::uint64_t h1 = 0;            // a chart made outside the folder and assigned to it
  // An equipment module on a chart of its own, and the command, status, phase and
  // control-module assignment under it.
  std::uint64_t jx = 0, x1 = 0, x2 = 0, x3 = 0, genBlock = 0;  // a chart for pin edits, its blocks, one with a generic input
  std::uint64_t sfc9 = 0, seq9 = 0, trigger = 0;  // an SFC chart for the older forms, its sequence and trigger
  std::uint64_t iecFn = 0, iecFnBlock = 0;  // an IEC function type and an instance of it
  std::uint64_t gv7 = 0, gv8 = 0, typeDel = 0;  // charts of the later creators, a block type to delete
  std::uint64_t equipProps = 0, equipProp = 0;  // the equipment properties of a plant object, one property
  std::uint64_t forceBlock = 0, g8 = 0, textRef = 0;  // the force pool's block, a second global, a textual reference
  std::uint64_t bop = 0;  // an operator block type with no author object of its own
  std::uint64_t q2Block = 0;  // a function-block instance of the Q2 CPU running in a task
  std::uint64_t ctrlBlock = 0;  // a block on the control module's chart
  std::uint64_t eqChart = 0, equip = 0, command = 0, status = 0, phase = 0, assignment = 0;
};

// The Q2 generator's callback of the sweep: sets the number range through
// the run's handle; a refused write ends the run with a bad answer, which
// the run reports as a failure (answers 1 and 2 are informations).
std::int32_t q2Generate(std::uint16_t t, intptr_t user) {
  // The handle of the run comes in as t, so the write belongs to the run's transaction and goes
  // with it when the run fails. user is the address of the session's q2Cpu field, which therefore
  // has to outlive the run. The 321 is read back by the step that starts the run.
  const std::uint16_t range = 321;
  // Answer 7 stands apart from the informations 1 and 2 and from 0, the good answer. The callback
  // cannot return the failing word itself, so the number is all the run learns of it.
  return isFailure(gen_Q2RangeOfNumbersSet(*reinterpret_cast<const std::uint64_t*>(user), &range, t)) ? 7 : 0;
}

// Runs calls in order; the first failing one ends the step.
class Steps {
 public:
  // Each call overwrites the word, so after a chain joined with && the outcome holds the word of
  // the last call made: the failing one, or the last of the chain. Calls behind a failure are not
  // evaluated at all, which is how a step stops at its first failure.
  bool go(std::uint64_t r) {
    o.word = r;
    return !isFailure(r);
  }
  Outcome o;
};

// Runs the calls of a step of several changes in one transaction of the
// step's own: the first failing call ends the step and the transaction is
// aborted, so the step is all or nothing. body(st, h) answers whether every
// call went through.
template <typename Body>
Outcome inOneTransaction(Body body) {
  // The body works on the same Steps object, so a text it puts into st.o.out reaches the caller. A
  // body that answers false must have let its failure pass through st.go, else the step would
  // report a success for a transaction that was aborted.
  Steps st;
  std::uint16_t h = 0;
  // Without a begun transaction there is no handle to end, so this is the one way out that does
  // not abort.
  if (!st.go(tms_TransactionBegin(0xFFFF, TM_WRITE, &h))) return st.o;
  if (body(st, h)) {
    // Kept before the commit, because go overwrites the word. After a good commit the step answers
    // with the word of the body's last call, which may be an information worth comparing. If the
    // commit fails, the copy is dropped and the commit's own word is answered.
    const Outcome done = st.o;
    if (st.go(tms_TransactionCommit(h))) return done;
  }
  // Reached when the body stopped early and when the commit was refused. Leaving it out in the
  // second case would keep the transaction open, and the sweep would report that against the step.
  tms_TransactionAbort(h);
  return st.o;
}

std::uint64_t paraOf(std::uint64_t block, const char* name, std::uint64_t* para) {
  *para = 0;
  // The result variable of the library call is a local, so a failed look-up leaves the caller with
  // the 0 set above. This function answers the result word for use with Steps::go; the helper of
  // the same name in tvtest answers the id itself and serves the set-up functions.
  TvObjectId found = 0;
  std::uint64_t r = gl_ParaIdGet(block, name, &found, kOwn);
  if (!isFailure(r)) *para = found;
  return r;
}

// A block at column x and the fixed row 4. The caller's id is written on failure too, as whatever
// the zeroed result record then holds, so callers judge the call by the word answered and not by
// the id.
std::uint64_t createBlock(std::uint64_t chart, std::uint64_t type, const char* name, std::uint16_t x, std::uint64_t* block) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  // strlen leaves the terminator out; the zero behind the name comes from the memset. The name has
  // to be shorter than the field, which nothing here checks.
  std::memcpy(in.name, name, std::strlen(name));
  in.posX = x;
  in.posY = 4;
  // Zeroed before the call, so that a refused creation hands back 0 as the block's id instead of
  // stack contents.
  JixBlockCreateResult out;
  std::memset(&out, 0, sizeof out);
  std::uint64_t r = jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &out, kOwn);
  *block = out.block;
  return r;
}

// Makes the Jix kind of chart; steps that need an SFC chart fill the record themselves with kind
// 2. parent 0 places the chart directly under the CPU, a chart's id nests it, and a folder's id
// puts it into that folder.
std::uint64_t createChart(std::uint64_t cpu, std::uint64_t parent, const char* name, std::uint64_t* chart) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  // One byte is kept back, so a long name is cut but still ends with the zero of the memset.
  std::strncpy(in.name, name, sizeof in.name - 1);
  in.kind = 1;
  TvObjectId c = 0;
  std::uint64_t r = gl_ChartCreate(cpu, parent, &in, &c, kOwn);
  *chart = c;
  return r;
}

// The chart names of a CPU as the chart reader lists them.
Outcome listCharts(std::uint64_t cpu) {
  // A walk in which the last chart arrives together with the information that it is the last. With
  // two charts the calls answer 0 and then RES_LAST_CHART, and the text becomes both names, each
  // followed by a semicolon.
  Outcome o;
  OutChart rec{};
  TvObjectId chart = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = gl_ChartsGet(mode, cpu, rec, chart, kOwn);
    o.word = r;
    std::uint32_t e = idOf(r);
    // Ends on a failure and on an information other than "last chart", for instance that there is
    // none. The record is not added then, since the call did not deliver one.
    if (isFailure(r) || (e != 0 && e != RES_LAST_CHART)) break;
    // Added before the test for the last chart, because that answer still carries a chart.
    o.out += std::string(rec.name) + ";";
    if (e == RES_LAST_CHART) break;
  }
  return o;
}

// A chart's attributes (its object path with its name) and, when given, a
// block's of it; then the chart looked up by that path from the project.
Outcome chartPathLookUp(const Session& s, std::uint64_t chart, std::uint64_t block) {
  // The path that one call reports is fed into another, so a reader that swallowed an injected
  // fault and reported a damaged path would show up either in the text or in the look-up. Without
  // a block its record stays zeroed and adds empty parts to the text.
  Steps st;
  OutObject c{}, b{};
  if (!st.go(gl_ObjectAttributesGet(chart, &c, kOwn))) return st.o;
  if (block && !st.go(gl_ObjectAttributesGet(block, &b, kOwn))) return st.o;
  TvObjectId found = 0;
  if (!st.go(gl_ChartIdGet(s.project, c.path, &found, kOwn))) return st.o;
  // Whether the look-up led back to the same chart goes into the text as a word; a wrong chart is
  // thereby a difference from the clean run, not a failure of the step.
  st.o.out = std::string(c.path) + ";" + b.path + ";" + b.parentName + ";" + (found == chart ? "found" : "other");
  return st.o;
}

Outcome listBlocks(std::uint64_t chart) {
  Outcome o;
  // These live outside the loop: each further call gets back the ids the call before left in them.
  // Declared inside, they would be 0 on every call.
  TvObjectId object = 0, typeLink = 0, runGroup = 0;
  OutBlock out{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = jix_BlocksGet(mode, chart, 0, 0, &object, &runGroup, &typeLink, &out, kOwn);
    o.word = r;
    std::uint32_t e = idOf(r);
    if (isFailure(r) || (e != 0 && e != RES_LAST_ITEM)) break;
    // Ids may stand in the text because the clean run and each injection start from the same
    // stored state, in processes forked from the same parent, and so should number new objects
    // alike.
    o.out += std::to_string(object) + ";";
    if (e == RES_LAST_ITEM) break;
  }
  return o;
}

// The interface item of an owner that bears a name, found by walking the items.
std::uint64_t itemNamed(std::uint64_t owner, const char* name, std::uint64_t* item) {
  *item = 0;
  // Walks the items and reads the attributes of each until the name fits. Three kinds of answer
  // come out: a failure of either call, a good word with the id set, or the end of the walk with
  // the id still 0. In the last case the word is an information, so the calling step goes on with
  // item 0.
  std::uint64_t r = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId it = 0;
    r = gl_InterfaceItemGet(mode, owner, 0, &it, 0, kOwn);
    // A failure and "no parameter" both end the search here; isFailure lets the caller tell them
    // apart afterwards.
    if (isFailure(r) || idOf(r) == RES_NO_PARA) return r;
    OutInterfaceItemAttr a{};
    std::uint64_t ar = gl_InterfaceItemAttributesGet(it, &a, kOwn);
    if (isFailure(ar)) return ar;
    // Bounded by the size of the field, so a name that fills it without a terminator is still
    // compared correctly.
    if (std::strncmp(a.name, name, sizeof a.name) == 0) {
      *item = it;
      return ar;
    }
    // Looked at after the name, since the last item comes with this answer and may be the one
    // searched for.
    if (idOf(r) == RES_LAST_PARA) return r;
  }
}

// The topology elements of a sequence or branch element, and their kinds as
// text ("0 1 5 1 0" ...).
Outcome listTopology(std::uint64_t parent, std::vector<std::uint64_t>* ids) {
  // The ids come out in the order of the text, so position and kind belong together. Steps address
  // elements by index: 0 is the first step of a sequence, 1 the transition behind it, and 2 what
  // follows that. After a failure the vector holds the elements read before it, so callers look at
  // the word first.
  Outcome o;
  ids->clear();
  // Kept across the calls of one walk and started at 0; it carries the place in the list from one
  // call to the next.
  std::uint64_t cursor = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::int32_t kind = -1;
    OutTopoEle e{};
    std::uint64_t r = sfc_TopographyGet(mode, parent, &kind, &e, &cursor, kOwn);
    o.word = r;
    std::uint32_t id = idOf(r);
    // Any answer other than a plain success or "last item" stops the walk without an element,
    // which covers an empty parent as well: the vector then stays empty and the callers' size
    // checks catch it.
    if (isFailure(r) || (id != 0 && id != RES_LAST_ITEM)) break;
    ids->push_back(e.id);
    o.out += std::to_string(kind) + " ";
    if (id == RES_LAST_ITEM) break;
  }
  return o;
}

// A pair of operands for the single-element inserts: a global variable on the
// left and an INT constant on the right.
SfcOperandPair operandPair(const char* left, const char* right, std::int32_t code) {
  // Zeroing matters because just one member of each side is filled beyond kind, text and type. The
  // texts are copied without a length check, so callers pass short literals.
  SfcOperandPair p;
  std::memset(&p, 0, sizeof p);
  p.left.kind = 1;
  std::strcpy(p.left.text, left);
  p.left.dataType = SRV_DT_INT;
  p.right.kind = 4;
  std::strcpy(p.right.text, right);
  p.right.dataType = SRV_DT_INT;
  // The meaning depends on the insert it is given to: the comparison insert passes 1 and the
  // assignment insert 3.
  p.code = code;
  return p;
}

// A step that finds the session not as the earlier steps built it ends with
// this output; the clean run must never show it.
constexpr const char* kNotAsBuilt = "not as built: ";
// The word is 0, so this must not be mistaken for a good result: callers of the helpers below test
// the text as well as the word. In an injected run such an answer differs from the clean one and
// is judged as a success with another result, which is what it is: an earlier read lost something
// without saying so.
Outcome unexpected(const char* what) { return Outcome{0, std::string(kNotAsBuilt) + what}; }

// The children of a logic element over LK_ELEMENT, in order, read in a
// transaction of their own.
Outcome logicChildren(std::uint64_t parent, std::vector<std::uint64_t>* ids) {
  // The export library is bypassed here; the store's own link walk delivers the children. The word
  // answered after a good walk is that of the begin, not of the last link call, so "last" and
  // "none" do not leak into the step's result.
  Outcome o;
  ids->clear();
  std::uint16_t h = 0;
  o.word = tms_TransactionBegin(0xFFFF, TM_READ, &h);
  if (isFailure(o.word)) return o;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(h, mode, LK_ELEMENT, parent, cursor, &child);
    std::uint32_t id = idOf(r);
    // A parent without children: the vector stays empty and the word good. Whether that is
    // acceptable is for the caller to say, mostly through unexpected.
    if (id == TMS_LINK_NONE) break;
    // Anything else that is neither a child nor the last child is kept as the result, and the loop
    // ends without returning, so that the transaction is still brought to its end below.
    if (id != 0 && id != TMS_LINK_LAST) {
      o.word = r;
      break;
    }
    ids->push_back(child);
    if (id == TMS_LINK_LAST) break;
  }
  // Ended like any other transaction of the session: commit, abort when the
  // commit fails.
  std::uint64_t r = tms_TransactionCommit(h);
  if (isFailure(r)) {
    // A refused commit leaves the transaction open until it is aborted. The word of the commit is
    // taken over just when the walk itself was good: the first failure is the one reported.
    tms_TransactionAbort(h);
    if (!isFailure(o.word)) o.word = r;
  }
  return o;
}

// The comparison the transition condition step wrote under the first
// transition (condition, boolean expression, comparison), and its operands.
Outcome sweepComparison(const Session& s, std::uint64_t* comparison, std::vector<std::uint64_t>* operands) {
  // Descends three levels from the first transition, taking the first child each time: condition,
  // then expression, then comparison. That is why the step that inserts a second expression puts
  // it behind the first. An empty Outcome means that both results are filled in.
  std::vector<std::uint64_t> ids;
  Outcome o = listTopology(s.seq, &ids);
  if (isFailure(o.word)) return o;
  if (ids.size() < 2) return unexpected("no transition");
  // Index 1 of the sequence is its first transition; index 0 is the step in front of it.
  std::uint64_t at = ids[1];
  for (int level = 0; level < 3; ++level) {
    std::vector<std::uint64_t> children;
    Outcome c = logicChildren(at, &children);
    if (isFailure(c.word)) return c;
    // The same answer on each of the three levels: whichever part is missing, there is no
    // comparison to be had.
    if (children.empty()) return unexpected("no comparison");
    at = children[0];
  }
  *comparison = at;
  Outcome c = logicChildren(at, operands);
  if (isFailure(c.word)) return c;
  // Left and right side. The steps that set a constant use operands[1], so fewer than two would
  // put them out of bounds.
  if (operands->size() != 2) return unexpected("operands of the comparison");
  return Outcome{};
}

// The places of the two jumps of the second SFC sequence: its elements, the
// branch element after the jump (outer), its branches, and with inner the
// jump enclosed in the first branch and that jump's branches.
struct JumpPlaces {
  // The vectors hold ids in the order of the topology. inner and innerBranches stay empty unless
  // the caller asks for them, which the step that makes the inner jump must not do, as there is
  // none yet.
  std::vector<std::uint64_t> top, branches, inner, innerBranches;
  std::uint64_t outer = 0;
};
// Reads one level after another, and each read may fail by injection or come up short. Good
// results are answered with an empty text: callers treat any text as "not as built", so the kinds
// that listTopology gathered have to be dropped.
Outcome jumpPlaces(const Session& s, JumpPlaces* p, bool inner) {
  Outcome o = listTopology(s.seq2, &p->top);
  if (isFailure(o.word)) return o;
  // Five elements are needed because the jump stands at index 4: step, transition, branch element
  // at 2, transition, jump. The branch insert and the jump insert each add an element with a
  // transition, which gives this order.
  if (p->top.size() < 5) return unexpected("no jump after the branch element");
  p->outer = p->top[4];
  o = listTopology(p->outer, &p->branches);
  if (isFailure(o.word)) return o;
  if (p->branches.size() < 2) return unexpected("the jump has fewer than two branches");
  if (!inner) return Outcome{o.word, ""};
  o = listTopology(p->branches[0], &p->inner);
  if (isFailure(o.word)) return o;
  if (p->inner.empty()) return unexpected("no inner jump");
  o = listTopology(p->inner[0], &p->innerBranches);
  if (isFailure(o.word)) return o;
  if (p->innerBranches.size() < 2) return unexpected("the inner jump has fewer than two branches");
  return Outcome{o.word, ""};
}

// A step on one pin of a block: the pin's look-up, then call(steps, pin).
template <typename Fn>
Outcome onPin(std::uint64_t block, const char* pin, Fn call) {
  // The look-up's failure becomes the outcome of the step and the callback is then not run. The
  // callback shares the Steps object, so its calls and its text are those of the step.
  Steps st;
  std::uint64_t para = 0;
  if (st.go(paraOf(block, pin, &para))) call(st, para);
  return st.o;
}

// A first/next walk read whole: call(mode, &item) answers one call and puts
// what it delivered into item; the walk ends with the first failure or
// information (the end, or the last item), at the latest after 64 calls.
template <typename Call>
Outcome walk(Call call) {
  // Each item is written with the id of the word that delivered it, as item, colon, id, semicolon.
  // A walk over A and B thus ends in A:0; and B with the id of "last". The end of the list is
  // thereby part of what is compared, not just its contents.
  Outcome o;
  // The bound is there for a reader that goes on answering success without an end; the text would
  // then differ from the clean run rather than the step never coming back.
  for (int n = 0; n < 64; ++n) {
    std::string item;
    o.word = call(n == 0 ? MODE_FIRST : MODE_NEXT, &item);
    if (isFailure(o.word)) break;
    // The item is added for an information too, even when the call delivered none with it; the
    // text then shows an empty or zero item with that id.
    o.out += item + ":" + std::to_string(idOf(o.word)) + ";";
    if (idOf(o.word) != 0) break;
  }
  return o;
}

// Reads an EM parameter type's name and first value as the block type holds
// them into text; answers the read's word.
std::uint64_t emTypeText(std::uint64_t paraType, std::string* text, std::uint16_t t = kOwn) {
  // paraType is read with 0 in the block's place, so the values are those of the type and not of
  // an instance. The text is left alone on failure. Passing the caller's handle as t lets a step
  // see an insertion that is not committed yet.
  OutEmParaTypeV6_2 type{};
  OutEmParaValuesV6_2 v{};
  std::uint64_t r = em_ParaTypeGetV6_2(0, paraType, &type, &v, t);
  if (!isFailure(r)) *text = std::string(type.name) + "/" + type.text24 + "/" + v.value1;
  return r;
}

EmName emName(const char* text) {
  EmName n{};
  // One byte less than the field, so the name stays terminated by the zeroed record.
  std::strncpy(n.name, text, sizeof n.name - 1);
  return n;
}

EmTextRecord emText(int number) {
  EmTextRecord r{};
  r.number = number;
  // The number counts as supplied through this flag; the update steps use the same record with
  // another number.
  r.numberGiven = 1;
  return r;
}

// A type-interface list of the block type "TL": IN1 INT (1), a user-defined
// attribute on IN1, output OUT INT; with more, IN1 gets 5 and IN2 REAL (2.5)
// follows it.
void listedType(tvtest::TypeList<TypeInterfaceEntry>* l, bool more) {
  // Builds the smaller shape, or with more the larger one. The header is the same for both, so the
  // create step and the update steps describe the same type under the same name, and the
  // difference between the shapes is what an update has to carry out. Steps that need another type
  // change the name in the head afterwards.
  TypeInterfaceEntry& h = l->add(TEK_HEADER, "TL", 1);
  std::strcpy(h.comment, "listed");
  h.u.header.resKind = 1;
  h.u.header.resNumber = 40;
  TypeInterfaceEntry& in1 = l->add(TEK_INPUT, "IN1", SRV_DT_INT);
  tvtest::setValue(in1, more ? "5" : "1");
  in1.u.para.flag176 = 1;
  // Placed directly behind IN1, because the order in the list is what ties the attribute to its
  // parameter. IN2 must therefore come after it.
  l->uda("U1", "v");
  if (more) {
    TypeInterfaceEntry& in2 = l->add(TEK_INPUT, "IN2", SRV_DT_REAL);
    tvtest::setValue(in2, "2.5");
    in2.u.para.flag176 = 1;
  }
  tvtest::setValue(l->add(TEK_OUTPUT, "OUT", SRV_DT_INT), "0");
}

// The same for a Q2 type "QT"; with more, IN2 turns REAL (1.5) and IN3 BOOL
// (true) follows it.
void listedQ2Type(tvtest::TypeList<Q2TypeInterfaceEntry>* l, bool more) {
  // Unlike the Y5 list it names no block number and flags no parameters. The larger shape changes
  // the type of an existing parameter and adds one, so the update has to deal with both in a
  // single call.
  Q2TypeInterfaceEntry& h = l->add(TEK_HEADER, "QT");
  h.u.header.resKind = 1;
  tvtest::setValue(l->add(TEK_INPUT, "IN1", SRV_DT_INT), "1");
  tvtest::setValue(l->add(TEK_INPUT, "IN2", more ? SRV_DT_REAL : SRV_DT_INT), more ? "1.5" : "2");
  if (more) tvtest::setValue(l->add(TEK_INPUT, "IN3", SRV_DT_BOOL), "true");
  tvtest::setValue(l->add(TEK_OUTPUT, "OUT", SRV_DT_INT), "0");
}

// The family handed to all the list-based type creators and updates, so that an update does not
// move a type into another family as a side effect.
OutFamily sweepFamily() {
  OutFamily f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.name, "FAM");
  return f;
}

// One entry of the table. The function runs many times from the same stored state: in a child for
// the clean run, in children for the injections and once more in the parent. It must therefore
// give the same word, the same text and the same store each time, and keep what it finds for later
// steps in the Session it is given.
struct Step {
  // More than a label: the test starts set-up functions by comparing this name, the draw of call
  // indices depends on it, and the environment variables select steps by it. A step that is
  // renamed needs the same change in the test body, or its set-up no longer runs.
  const char* name;
  std::function<Outcome(Session&)> run;
  // The error id the clean run must end with when the step ends on purpose
  // with a refusal; 0: the clean run must succeed (an information such as
  // "last item" is a success).
  std::uint32_t refusal = 0;
  // A step whose refusals still empty the server's selection (the removal
  // of a run-sequence selection empties it on every way out): after a
  // failure the store is as before or as before with the selection emptied.
  bool emptiesSelection = false;
};

// The editing session. Later behaviour adds its steps here.
std::vector<Step> session() {
  // The order is part of the session: steps use ids that earlier ones stored, names that earlier
  // ones gave and a selection that earlier ones made. The test also counts on the first three
  // entries making the project and the CPU, since it creates the block types just before index 3.
  // An index decides the shard of a step too, so an insertion shifts the steps behind it.
  return {
      {"project create", [](Session&) { return Outcome{gl_ProjectCreate(0, "SweepP", 0, kOwn), ""}; }},
      {"project found",
       [](Session& s) {
         TvObjectId p = 0;
         // The creator in the step before hands back no id, so the project is looked up by its
         // name.
         Outcome o{gl_ProjectIdGet("SweepP", p, kOwn), ""};
         s.project = p;
         return o;
       }},
      {"cpu create",
       [](Session& s) {
         // The first field is the family of the CPU; 0 here, while the IEC and the Q2 steps
         // further down pass CF_IEC and CF_Q2 in the same place.
         CpuCreateInfo info{0, 0};
         TvObjectId cpu = 0;
         Outcome o{gl_CpuCreate(s.project, 0, "CPU1", &info, &cpu, kOwn), ""};
         s.cpu = cpu;
         return o;
       }},
      {"chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "C1", &s.c1), ""}; }},
      {"second chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "C2", &s.c2), ""}; }},
      {"nested chart create",
       [](Session& s) {
         // C1 is the parent instead of 0, which nests the chart. Its id is dropped, since no later
         // step asks for it.
         std::uint64_t nested = 0;
         return Outcome{createChart(s.cpu, s.c1, "N1", &nested), ""};
       }},
      {"block create", [](Session& s) { return Outcome{createBlock(s.c1, s.type, "B1", 10, &s.b1), ""}; }},
      {"second block create", [](Session& s) { return Outcome{createBlock(s.c1, s.type, "B2", 20, &s.b2), ""}; }},
      {"block create with a taken name",
       [](Session& s) {
         // A local takes the id, so the refused creation cannot disturb s.b1. The clean run has to
         // end in the refusal named with this step; what is swept is that the refusal leaves the
         // store alone whichever call fails on the way.
         std::uint64_t b = 0;
         return Outcome{createBlock(s.c1, s.type, "B1", 30, &b), ""};
       },
       RES_NAME_IN_USE},
      {"connect",
       [](Session& s) {
         Steps st;
         // Both pins are looked up before anything is changed. Note the order of the arguments
         // below: the sink comes first, the source second.
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.b1, "OUT", &out)) && st.go(paraOf(s.b2, "IN", &in))) {
           InParaConnect request{};
           request.kind = 1;
           TvObjectId connection = 0;
           st.go(jix_ParaConnectSet(in, out, &request, nullptr, &connection, kOwn));
         }
         return st.o;
       }},
      {"pin value set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           // The buffer has the full size of a value because the call may write into it; what
           // stands there afterwards becomes the step's text, so a rewriting of the value is
           // compared as well.
           char value[257] = "1";
           InParaValue request{0, 1, value};
           if (st.go(jix_ParaValueSet(in, 0, &request, kOwn))) st.o.out = value;
         });
       }},
      {"parameter value set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           char value[257] = "1";
           if (st.go(gl_ParaValueSet(in, value, 0, kOwn))) st.o.out = value;
         });
       }},
      {"parameter attribute set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           GlParaAttr attr{1, 12, 0, 0, 0, nullptr};
           st.go(gl_ParaAttrSetV7_1(in, &attr, kOwn));
         });
       }},
      {"parameter value set, second form",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           // Another value than the one set before, so the step has something to change. Setting
           // the same value again could hide a lost write, because the store would look right
           // either way.
           char value[257] = "2";
           if (st.go(gl_ParaValueSet2(in, value, kOwn))) st.o.out = value;
         });
       }},
      {"parameter value set with a request",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           char value[257] = "3";
           GlParaValue request{0, 1, value};
           if (st.go(gl_ParaValueSetV7_1(in, &request, kOwn))) st.o.out = value;
         });
       }},
      {"parameter value reset, second form",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) { st.go(gl_ParaValueReset2(in, kOwn)); });
       }},
      {"parameter attribute set, V8_0 form",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           GlParaAttr attr{1, 13, 0, 0, 0, nullptr};
           st.go(gl_ParaAttrSetV8_0(in, &attr, kOwn));
         });
       }},
      {"type default pushed to its blocks",
       [](Session& s) {
         // Takes the ids the call reports. They are not part of the step's text, so the sweep
         // compares the word and the store for this call, not the list.
         TypIdVector marks;
         return Outcome{typ_BlockTypeApplyParaDefaultChange(s.type, "IN", "1", &marks, kOwn), ""};
       }},
      {"type default pushed to one block",
       [](Session& s) {
         TypIdVector marks;
         return Outcome{typ_BlockApplyParaDefaultChange(s.b1, "IN", "1", &marks, kOwn), ""};
       }},
      {"block types renamed", [](Session& s) { return Outcome{typ_BlockTypesRenaming(s.cpu, 1, kOwn), ""}; }},
      {"parameter data read",
       [](Session& s) {
         return onPin(s.b2, "IN", [](Steps& st, std::uint64_t in) {
           // Path and ids of the owner, chart and CPU all go into the text: this step is a pure
           // read, so the store cannot show a fault that was swallowed, and the text is the one
           // place where it would.
           OutParaData d{};
           TvObjectId owner = 0, chart = 0, cpu = 0;
           if (st.go(gl_ParaDataAndIdsGet(in, &d, &owner, &chart, &cpu, kOwn)))
             st.o.out = std::string(d.path) + "|" + d.chartPath + "|" + std::to_string(owner) + "/" +
                        std::to_string(chart) + "/" + std::to_string(cpu);
         });
       }},
      {"interface item inserted into a block type",
       [](Session& s) {
         GlValue v{SRV_DT_INT, 1, "3"};
         GlInterfaceItemAttr a{};
         // The item's id is not kept. The following steps look GAIN up by name, so each of them
         // runs the item walk as well and offers its reads to the injection.
         TvObjectId item = 0;
         return Outcome{gl_InterfaceItemInsert(0, s.type, 1, "GAIN", SRV_DT_INT, 0, &v, &a, 0, 0, &item, kOwn), ""};
       }},
      {"interface item attributes set",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         GlInterfaceItemAttr a{};
         // set4 marks value4 and text4 as given. The steps for the four forms of this call use
         // different values and texts, 3 with u, 2 with v, 4 with w and 5 with x, so that each
         // form really changes the store.
         a.set4 = 1, a.value4 = 3, std::strcpy(a.text4, "u");
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemAttributesSetV7_1(0, item, &a, kOwn));
         return st.o;
       }},
      {"interface item moved",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemMove(0, s.type, item, 1, 0, 0, kOwn));
         return st.o;
       }},
      {"interface item retyped",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         // From INT to DINT. The next step passes a DINT value for that reason; swapping the two
         // steps would make its value record disagree with the item.
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemDataTypeSet(0, item, SRV_DT_DINT, 0, kOwn));
         return st.o;
       }},
      {"interface item value set",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         GlValue v{SRV_DT_DINT, 1, "4"};
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemValueSet(0, item, &v, kOwn));
         return st.o;
       }},
      {"interface item attributes set, first form",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         GlInterfaceItemAttr a{};
         a.set4 = 1, a.value4 = 2, std::strcpy(a.text4, "v");
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemAttributesSet(0, item, &a, kOwn));
         return st.o;
       }},
      {"interface item attributes set, V6_1 form",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         GlInterfaceItemAttr a{};
         a.set4 = 1, a.value4 = 4, std::strcpy(a.text4, "w");
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemAttributesSetV6_1(0, item, &a, kOwn));
         return st.o;
       }},
      {"interface item attributes set, V8_0 form",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         GlInterfaceItemAttr a{};
         a.set4 = 1, a.value4 = 5, std::strcpy(a.text4, "x");
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemAttributesSetV8_0(0, item, &a, kOwn));
         return st.o;
       }},
      {"interface item renamed",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         // The name has to go back afterwards: the delete step looks for GAIN, and with the name
         // left at GAINX it would find nothing. The step behind this one does that.
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemRename(0, item, "GAINX", kOwn));
         return st.o;
       }},
      {"interface item renamed back",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         if (st.go(itemNamed(s.type, "GAINX", &item))) st.go(gl_InterfaceItemRename(0, item, "GAIN", kOwn));
         return st.o;
       }},
      {"interface item deleted from a block type",
       [](Session& s) {
         Steps st;
         std::uint64_t item = 0;
         // All options zero. The step ends what the insert began, so the block type goes on with
         // the interface it had before GAIN.
         GlDeleteOptions options{};
         if (st.go(itemNamed(s.type, "GAIN", &item))) st.go(gl_InterfaceItemDelete(0, &options, item, kOwn));
         return st.o;
       }},
      {"text block create",
       [](Session& s) {
         // An array and not a literal pointer, because the record holds a pointer to writable
         // text. The length is counted without the terminator.
         char text[] = "a text of the chart";
         OutTextBlockV5_2 in{};
         in.buffer = text;
         in.length = static_cast<std::uint16_t>(std::strlen(text));
         in.posX = 30;
         TvObjectId id = 0;
         Outcome o{gl_TextBlockCreateV5_2(s.c1, &in, &id, kOwn), ""};
         s.text = id;
         return o;
       }},
      {"text block set",
       [](Session& s) {
         OutTextBlock in{};
         std::strcpy(in.text, "changed");
         // One place to the right of where the block was made, so the position changes along with
         // the text.
         in.posX = 31;
         return Outcome{gl_TextBlockSet(s.text, &in, kOwn), ""};
       }},
      {"text blocks listed",
       [](Session& s) {
         Outcome o;
         // Record and id are fresh for each call, so nothing of an earlier text block can show
         // through in a later entry.
         for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
           OutTextBlock out{};
           TvObjectId id = 0;
           o.word = gl_TextBlocksGet(mode, s.c1, 0xFFFF, &out, &id, kOwn);
           std::uint32_t e = idOf(o.word);
           if (isFailure(o.word) || (e != 0 && e != RES_LAST_ITEM_BLOCK)) break;
           // Text and column together, so that the list shows the effect of the change step before
           // it and not just how many blocks there are.
           o.out += std::string(out.text) + "@" + std::to_string(out.posX) + ";";
           if (e == RES_LAST_ITEM_BLOCK) break;
         }
         return o;
       }},
      {"text block create, first form",
       [](Session& s) {
         OutTextBlock in{};
         std::strcpy(in.text, "first form");
         in.posX = 40;
         TvObjectId id = 0;
         Outcome o{gl_TextBlockCreate(s.c1, &in, &id, kOwn), ""};
         // Kept apart from s.text: this block and the one of the next step are changed and deleted
         // further down, while the first text block stays on the chart.
         s.text2 = id;
         return o;
       }},
      {"text block create, V6_0 form",
       [](Session& s) {
         char text[] = "a text of the V6_0 form";
         OutTextBlockV5_2 in{};
         in.buffer = text;
         in.length = static_cast<std::uint16_t>(std::strlen(text));
         in.posX = 50;
         TvObjectId id = 0;
         Outcome o{gl_TextBlockCreateV6_0(s.c1, &in, &id, kOwn), ""};
         s.text3 = id;
         return o;
       }},
      {"text block set, V5_2 form",
       [](Session& s) {
         char text[] = "changed in the V5_2 form";
         OutTextBlockV5_2 in{};
         in.buffer = text;
         in.length = static_cast<std::uint16_t>(std::strlen(text));
         // The block was made at column 40 by the first form of the creator; here another form of
         // the setter works on it.
         in.posX = 41;
         return Outcome{gl_TextBlockSetV5_2(s.text2, &in, kOwn), ""};
       }},
      {"text block delete", [](Session& s) { return Outcome{gl_TextBlockDelete(s.text2, kOwn), ""}; }},
      {"second text block delete", [](Session& s) { return Outcome{gl_TextBlockDelete(s.text3, kOwn), ""}; }},
      {"parameter view attributes set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           GlVarAttr attr{};
           // The value and the comment each have their own flag, and both are raised; fields whose
           // flag stays 0 are not part of the request.
           attr.setValue = 1;
           std::strcpy(attr.value, "7");
           attr.setComment = 1;
           std::strcpy(attr.comment, "view");
           if (st.go(gl_VarAttrSet(in, &attr, kOwn))) st.o.out = attr.value;
         });
       }},
      {"chart footer set",
       [](Session& s) {
         OutFooter in{};
         // One entry of each of the two field sizes of the footer, the short one at index 0 and
         // the long one at index 2, so that both widths and an index above 0 are written. The next
         // step reads back exactly these two.
         std::strcpy(in.short257[0], "Plant 1");
         std::strcpy(in.long814[2], "long");
         return Outcome{gl_FooterSet(s.c1, &in, kOwn), ""};
       }},
      {"chart footer read",
       [](Session& s) {
         OutFooter out{};
         Outcome o{gl_FooterGet(s.c1, &out, kOwn), ""};
         // The path is not something the step before wrote; it comes from the reader itself, and
         // so brings further reads of the store into the comparison.
         o.out = std::string(out.short257[0]) + "|" + out.long814[2] + "|" + out.path;
         return o;
       }},
      {"block field-device id set", [](Session& s) { return Outcome{gl_QovIdSet(s.b1, -5, kOwn), ""}; }},
      {"task sample time set",
       [](Session& s) {
         TvObjectId task = 0;
         // The look-up has its own early return, because its word would otherwise be lost when the
         // setter's word replaces it.
         if (std::uint64_t r = gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn); isFailure(r)) return Outcome{r, ""};
         return Outcome{gl_AsTaskSampleTimeSet(task, 250, kOwn), ""};
       }},
      {"task priority set",
       [](Session& s) {
         TvObjectId task = 0;
         if (std::uint64_t r = gl_AsTaskIdGet(s.cpu, "CYCLE", &task, kOwn); isFailure(r)) return Outcome{r, ""};
         return Outcome{gl_AsTaskPrioritySet(task, 9, kOwn), ""};
       }},
      {"task last elements update", [](Session& s) { return Outcome{gl_AsTasksLastElemUpdate(s.cpu, kOwn), ""}; }},
      {"chart managed set", [](Session& s) { return Outcome{gl_ManagedJixAttrSet(s.c1, 1, kOwn), ""}; }},
      {"tasks listed",
       [](Session& s) {
         Outcome o;
         // Ends with the last task, a failure or an unexpected information, and at the latest
         // after ten rounds. The steps before changed the sample time of one task and the priority
         // of another, so both columns hold something other than what the tasks started with.
         for (int mode = MODE_FIRST, n = 0; n < 10; mode = MODE_NEXT, ++n) {
           OutAsTaskV7_1 out;
           TvObjectId task = 0;
           o.word = gl_AsTasksGetV7_1(mode, s.cpu, &task, &out, kOwn);
           std::uint32_t e = idOf(o.word);
           if (isFailure(o.word) || (e != 0 && e != RES_LAST_TASK)) break;
           o.out += std::string(out.name) + "/" + std::to_string(out.sampleTime) + "/" + std::to_string(out.priority) +
                    "/" + std::to_string(out.obNumber) + ";";
           if (e == RES_LAST_TASK) break;
         }
         return o;
       }},
      {"forcing switch set", [](Session& s) { return Outcome{gl_ForcingSupportedSet(s.b1, 1, kOwn), ""}; }},
      {"scd switch set", [](Session& s) { return Outcome{gl_ScdEnabledSet(s.b1, 1, kOwn), ""}; }},
      {"block rename", [](Session& s) { return Outcome{jix_BlockRename(s.b1, "B1X", kOwn), ""}; }},
      {"chart rename", [](Session& s) { return Outcome{gl_ChartRename(s.c2, "C2X", kOwn), ""}; }},
      {"object rename, V6_0 form", [](Session& s) { return Outcome{gl_ObjectRenameV6_0(s.c2, "C2Y", kOwn), ""}; }},
      {"object rename, V8_0 form", [](Session& s) { return Outcome{gl_ObjectRenameV8_0(s.c2, "C2X", kOwn), ""}; }},
      {"cpu updating cycle set", [](Session& s) { return Outcome{gl_UpdatingCycleESSet(s.cpu, 30, kOwn), ""}; }},
      {"cpu rename", [](Session& s) { return Outcome{gl_CpuRename(s.cpu, "CPU1X", kOwn), ""}; }},
      {"charts listed", [](Session& s) { return listCharts(s.cpu); }},
      {"chart path look-up", [](Session& s) { return chartPathLookUp(s, s.c1, s.b1); }},
      {"blocks listed", [](Session& s) { return listBlocks(s.c1); }},
      {"connections listed",
       [](Session& s) {
         // One call and not a walk: B1.OUT has been connected to B2.IN and to nothing else by the
         // steps so far. The ids of the partner block and its pin are the result.
         return onPin(s.b1, "OUT", [](Steps& st, std::uint64_t out) {
           TvObjectId partnerObject = 0, partner = 0;
           OutConnection rec{};
           if (st.go(jix_ConnectsGet(MODE_FIRST, out, &partnerObject, &partner, &rec, kOwn)))
             st.o.out = std::to_string(partnerObject) + "/" + std::to_string(partner);
         });
       }},
      {"global-variable links converted", [](Session& s) { return Outcome{gl_GlobalVarLinkUpdate(s.b1, kOwn), ""}; }},
      {"jump connections listed",
       [](Session& s) {
         // Started at 0, so that a call that finds no jump leaves a defined text.
         TvObjectId from = 0, to = 0;
         OutBlkJumpConnection rec{};
         Outcome o{gl_Blk_JumpConnectionsGet(MODE_FIRST, s.cpu, &from, &to, &rec, kOwn), ""};
         o.out = std::to_string(from) + "/" + std::to_string(to);
         return o;
       }},
      {"select", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.b1, kOwn), ""}; }},
      {"select more", [](Session& s) { return Outcome{gl_ObjectSelect(0, s.b2, kOwn), ""}; }},
      {"copy",
       [](Session& s) {
         // The call hands over a list of messages through this number when it has any. The caller
         // has to release it, and does so whether the copy went through or not.
         intptr_t messages = 0;
         Outcome o{jix_BlocksCopy(s.c1, s.c2, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"copies listed", [](Session& s) { return listBlocks(s.c2); }},
      {"block move",
       [](Session& s) {
         // B2 leaves C1 for C2 here, to column 40 and row 8. Later steps that need both blocks
         // reach them by id, so they do not depend on the chart a block stands on.
         JixPosition at{40, 8, 0};
         return Outcome{jix_BlockMoveAndPosSet(s.b2, s.c2, &at, kOwn), ""};
       }},
      {"block comment set",
       [](Session& s) {
         // 80 characters and a terminator, given as a full-size buffer because the text is read
         // back from it after the call.
         char comment[81] = "feeds the pump";
         return Outcome{jix_BlockCommSet(s.b1, comment, kOwn), comment};
       }},
      {"block position set",
       [](Session& s) {
         JixPosition at{12, 6, 0};
         return Outcome{jix_BlockPosSet(s.b1, &at, kOwn), ""};
       }},
      {"block position set without a stamp",
       [](Session& s) {
         // Column 14 after 12 in the step before: a repeated position would leave the form without
         // visible effect.
         JixPosition at{14, 6, 0};
         return Outcome{jix_BlockPosSet_V8_1(s.b1, &at, 0, kOwn), ""};
       }},
      {"block overlap position set", [](Session& s) { return Outcome{jix_JixObjectOverlapPositionSet(s.b1, 2, kOwn), ""}; }},
      {"block attributes set whole",
       [](Session& s) {
         InBlockAttrAll a{};
         a.a[2] = 1;
         a.a[3] = 1;
         return Outcome{jix_BlockAttrSetAll(s.b1, &a, kOwn), ""};
       }},
      {"chart number maximum set", [](Session& s) { return Outcome{jix_ChartNumberMaxSet(s.c1, 20, kOwn), ""}; }},
      {"cpu enumerations enabled", [](Session& s) { return Outcome{jix_EnumEnableSet(s.cpu, 1, kOwn), ""}; }},
      {"chart Y5 communication consistency set", [](Session& s) { return Outcome{jix_Y5IkConsistencySet(s.c1, 1, kOwn), ""}; }},
      {"pin comment set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           InParaComment request{1, "set point"};
           if (st.go(jix_ParaCommSet(in, &request, kOwn))) st.o.out = request.comment;
         });
       }},
      {"pin attribute set",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           InParaAttr request{1, 13, 0, 0, 0, nullptr, 1};
           st.go(jix_ParaAttrSet(in, &request, kOwn));
         });
       }},
      {"pin attributes set whole",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) {
           // The record covers many attributes, each with a flag of its own. Two of them are given
           // here, and everything else stays zeroed.
           InParaAttrAll a{};
           a.set1 = 1;
           a.attr1 = 1;
           a.setComment = 1;
           std::strcpy(a.comment, "level");
           st.go(jix_ParaAttrSetAll(in, &a, kOwn));
         });
       }},
      {"pin value reset",
       [](Session& s) {
         return onPin(s.b1, "IN", [](Steps& st, std::uint64_t in) { st.go(gl_ParaValueReset(in, 0, kOwn)); });
       }},
      {"disconnect",
       [](Session& s) {
         // No sink named: every connection of the source goes.
         return onPin(s.b1, "OUT", [](Steps& st, std::uint64_t out) {
           InConnectOp op{0, 1};
           st.go(jix_ParaConnectDelete(0, out, &op, kOwn));
         });
       }},
      {"chart comment set", [](Session& s) { return Outcome{jix_ChartAttrSet(s.c1, "mixing", kOwn), ""}; }},
      {"object comment set", [](Session& s) { return Outcome{gl_ObjectCommentSet(s.c2, "copy target", kOwn), ""}; }},
      {"author set",
       [](Session& s) {
         char author[GL_AUTHOR_SIZE] = "maintenance";
         return Outcome{gl_ObjectAuthorSet(s.c1, author, kOwn), ""};
       }},
      {"object rename", [](Session& s) { return Outcome{gl_ObjectRename(s.b2, "B2R", kOwn), ""}; }},
      {"protection set",
       [](Session& s) {
         ChartProtectionMode mode{1, 0, 1};
         return Outcome{gl_ChartProtectionModeSet(s.c1, &mode, kOwn), ""};
       }},
      {"time stamp set",
       [](Session& s) {
         TimeStamp stamp{{1, 2, 3, 4, 5, 6}};
         return Outcome{gl_TimeStampSet(s.cpu, &stamp, kOwn), ""};
       }},
      {"user attribute add",
       [](Session& s) {
         // Added here and removed by the step behind it, as is the attribute of the V6_1 pair that
         // follows. The chart ends without either, and both directions of both forms are swept.
         OutUda u{};
         std::strcpy(u.name, "Colour");
         std::strcpy(u.value, "red");
         return Outcome{gl_UdaUpdate(s.c1, 0, &u, kOwn), ""};
       }},
      {"user attribute remove", [](Session& s) { return Outcome{gl_UdaRemove(s.c1, "Colour", kOwn), ""}; }},
      {"user attribute add, V6_1 form",
       [](Session& s) {
         OutUda u{};
         std::strcpy(u.name, "Shade");
         std::strcpy(u.value, "dark");
         return Outcome{gl_UdaUpdateV6_1(0, s.c1, 0, &u, kOwn), ""};
       }},
      {"user attribute remove, V6_1 form",
       [](Session& s) { return Outcome{gl_UdaRemoveV6_1(0, s.c1, "Shade", kOwn), ""}; }},
      {"interface item insert",
       [](Session& s) {
         InValue v{SRV_DT_INT, 1, ""};
         InParaAttrAll attributes{};
         // The new item's id goes into the session, because the steps up to the delete step all
         // work on this one item: rename, comment, value, data type and place.
         TvObjectId item = 0;
         Outcome o{jix_InterfaceItemInsert(0, s.c1, 1, "LEVEL", SRV_DT_INT, 0, &v, &attributes, 0, 0, &item, kOwn), ""};
         s.item = item;
         return o;
       }},
      {"interface item rename", [](Session& s) { return Outcome{jix_InterfaceItemRename(0, s.item, "HEIGHT", kOwn), ""}; }},
      {"interface item attributes set",
       [](Session& s) {
         InParaAttrAll a{};
         a.setComment = 1;
         std::strcpy(a.comment, "height");
         return Outcome{jix_InterfaceItemAttributesSet(0, s.item, &a, kOwn), ""};
       }},
      {"interface item value set",
       [](Session& s) {
         InValue v{SRV_DT_INT, 1, "7"};
         // Still an INT value. The data type turns to REAL in the step after, so the value already
         // stored has to be dealt with by that call.
         return Outcome{jix_InterfaceItemValueSet(0, s.item, &v, kOwn), ""};
       }},
      {"interface item data type set",
       [](Session& s) { return Outcome{jix_InterfaceItemDataTypeSet(0, s.item, SRV_DT_REAL, 0, kOwn), ""}; }},
      {"interface item move to the front",
       [](Session& s) { return Outcome{jix_InterfaceItemMove(0, s.c1, s.item, 1, 0, 0, kOwn), ""}; }},
      {"interface item delete",
       [](Session& s) {
         InInterfaceItemDelete request{0, 2};
         return Outcome{jix_InterfaceItemDelete(0, &request, s.item, kOwn), ""};
       }},
      {"watch list create", [](Session& s) { return Outcome{jix_WatchListCreate(s.c1, "Watch", 0, kOwn), ""}; }},
      {"watch list found",
       [](Session& s) {
         // The creator hands back no id. The list made last in the CPU is the one from the step
         // before, so the two steps have to stay next to each other.
         TvObjectId list = 0;
         Outcome o{jix_WatchListLastGet(s.cpu, &list, kOwn), ""};
         s.list = list;
         return o;
       }},
      {"watch list set",
       [](Session& s) {
         // Two elements of different kinds, a block and the chart itself.
         WatchListElement e[2] = {{s.b1, 1, {}}, {s.c1, 2, {}}};
         // Passed by address, so it may come back changed: it goes in as the number of elements
         // and what it holds afterwards is the step's text.
         std::uint16_t n = 2;
         Outcome o{jix_WatchListSet(s.list, e, &n, kOwn), ""};
         o.out = std::to_string(n);
         return o;
       }},
      {"watch list delete", [](Session& s) { return Outcome{jix_WatchListDelete(s.list, kOwn), ""}; }},
      {"block type replace",
       [](Session& s) {
         // T2 has pins named IN and OUT as T has, and K on top. Later steps find the pins of B1 by
         // these names, so a replacement type without them would break the rest of the session.
         intptr_t messages = 0;
         Outcome o{jix_BlockTypeOfBlockReplace(s.b1, s.type2, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"paste",
       [](Session& s) {
         // A list with one entry; the null behind the block's id ends it.
         PasteObjectNode node{s.b1, nullptr};
         intptr_t messages = 0;
         Outcome o{jix_BlocksPaste(PM_COPY, &node, s.c2, 0, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"select for the move", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.b1, kOwn), ""}; }},
      {"blocks move",
       [](Session& s) {
         // What moves is the selection and not an argument: the step in front selects B1. Both
         // charts are named, the one to take from and the one to move to.
         intptr_t messages = 0;
         Outcome o{jix_BlocksMove(s.c1, s.c2, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"split chart", [](Session& s) { return Outcome{jix_Chart2SubMove(s.c2, 0, kOwn), ""}; }},
      {"replacement chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "C3", &s.c3), ""}; }},
      {"nested chart to replace",
       [](Session& s) {
         // A chart made only to be replaced. Its id is handed over through a local that starts at
         // 0, so a failed creation does not leave an id from before.
         std::uint64_t inner = 0;
         Outcome o{createChart(s.cpu, s.c2, "Old", &inner), ""};
         s.inner = inner;
         return o;
       }},
      {"chart replace",
       [](Session& s) {
         // A copy, because the call takes the address and may write to it; s.c3 keeps the chart it
         // had.
         TvObjectId replacement = s.c3;
         intptr_t messages = 0;
         Outcome o{gl_ChartReplace(s.inner, &replacement, &messages, kOwn), ""};
         // This list goes back through the library's own function, whereas the lists in the
         // neighbouring steps are released by the server's. Each list has to be returned to the
         // side that allocated it.
         if (messages) _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"select charts", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.c1, kOwn), ""}; }},
      {"charts copy", [](Session& s) { return Outcome{gl_ChartsCopy(s.project, s.project, s.cpu, kOwn), ""}; }},
      {"declarations create",
       [](Session& s) {
         // The declarations are found through the project's name and not its id. Three ids come
         // back; the first is the parent of the enumeration, unit and equipment folders made next.
         TvObjectId pool = 0, second = 0, third = 0;
         Outcome o{gl_GlobalDeclCreate("SweepP", &pool, &second, &third, kOwn), ""};
         s.pool = pool;
         return o;
       }},
      {"enumeration folder create",
       [](Session& s) {
         TvObjectId folder = 0;
         Outcome o{gl_EnumTypesCreate(s.pool, &folder, kOwn), ""};
         s.enums = folder;
         return o;
       }},
      {"enumeration create",
       [](Session& s) {
         TvObjectId type = 0;
         Outcome o{gl_EnumTypeCreate(s.enums, "Mode", &type, kOwn), ""};
         s.enumType = type;
         return o;
       }},
      {"enumeration value create",
       [](Session& s) {
         // Name and value are writable arrays of the full field sizes, as the call takes both
         // without const.
         char name[17] = "Auto", text[257] = "1";
         TvObjectId value = 0;
         Outcome o{gl_EnumValueCreate(s.enumType, name, text, &value, kOwn), ""};
         s.enumValue = value;
         return o;
       }},
      {"enumeration display name set",
       [](Session& s) { return Outcome{gl_EnumTypeDisplayNameSet(s.enumType, "Operating mode", kOwn), ""}; }},
      {"enumeration value set",
       [](Session& s) {
         char text[257] = "2";
         return Outcome{gl_EnumTypeValueSet(s.enumValue, text, kOwn), ""};
       }},
      {"enumeration display value set",
       [](Session& s) { return Outcome{gl_EnumTypeDisplayValueSet(s.enumValue, "Automatic", kOwn), ""}; }},
      {"units folder create",
       [](Session& s) {
         TvObjectId folder = 0;
         // The folder is the parent of the unit made next, which the step after that finds again
         // by folder and name.
         Outcome o{gl_UnitsCreate(s.pool, &folder, kOwn), ""};
         s.units = folder;
         return o;
       }},
      {"unit create",
       [](Session& s) {
         TvObjectId unit = 0;
         return Outcome{gl_UnitCreate(s.units, "kg", &unit, kOwn), ""};
       }},
      {"unit comment set by name",
       [](Session& s) { return Outcome{gl_UnitCommentSet(s.units, "kg", 0, "kilogram", kOwn), ""}; }},
      {"equipment property types folder create",
       [](Session& s) {
         TvObjectId folder = 0;
         Outcome o{gl_EquipPropTypesCreate(s.pool, &folder, kOwn), ""};
         s.equipTypes = folder;
         return o;
       }},
      {"equipment property type create",
       [](Session& s) {
         TvObjectId type = 0;
         Outcome o{gl_EquipPropTypeCreate(s.equipTypes, &type, kOwn), ""};
         s.equipType = type;
         return o;
       }},
      {"equipment property type data type set",
       [](Session& s) { return Outcome{gl_EquipPropTypeDataTypeSet(s.equipType, 9, kOwn), ""}; }},
      {"equipment property type unit set",
       [](Session& s) { return Outcome{gl_EquipPropTypeMeasurementUnitSet(s.equipType, "kg/h", kOwn), ""}; }},
      {"equipment property type display name set",
       [](Session& s) { return Outcome{gl_EquipPropTypeDisplayNameSet(s.equipType, "Mass flow", kOwn), ""}; }},
      {"equipment property types number range set",
       [](Session& s) { return Outcome{gl_EquipPropTypesNumberRangeSet(s.equipTypes, 1, 100, kOwn), ""}; }},
      // Equipment properties of a plant object of the host: their folder, one
      // property of the type made above, its settings.
      {"equipment properties folder create",
       [](Session& s) {
         // An object of the host and not of the store, named by type, id and the project as its
         // environment. The equipment properties hang on this object.
         OD od{0x1101F00, 77, 0, 0, SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(s.project)};
         // Putting it into the host model is not a platform call, so no injection fails it. It is
         // repeated in each run of the step, since every child has its own copy of the host model.
         if (host_ctl_ObjectPut(1, &od.objectType, "Reactor") != 0) return unexpected("no plant object");
         TvObjectId folder = 0;
         Outcome o{gl_EquipPropsCreate(&od, &folder, kOwn), ""};
         // Taken over on success only. After an injected failure the session that runs on has 0
         // here, and the steps behind it meet an object that is plainly missing.
         if (!isFailure(o.word)) s.equipProps = folder;
         return o;
       }},
      {"equipment property create",
       [](Session& s) {
         TvObjectId property = 0;
         Outcome o{gl_EquipPropCreate(s.equipProps, &property, kOwn), ""};
         if (!isFailure(o.word)) s.equipProp = property;
         return o;
       }},
      {"equipment property named, typed and valued",
       [](Session& s) {
         // The name of the property's type. The test gives the type this name immediately before
         // the step, because no export sets it; without that set-up the assignment would look for
         // a type that is not there.
         const char* name = "Flow";
         // Four settings of one property in a single transaction. Committed one by one, a failure
         // of the third would leave the first two in the store, and the step would report a
         // failure with a changed store.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_EquipPropDisplayNameSet(s.equipProp, "Inlet", h)) &&
                  st.go(gl_EquipPropToEquipPropTypeAssign(s.equipProp, name, h)) &&
                  st.go(gl_EquipPropToEquipPropTypeAssign_V7_0_12(s.equipProp, name, h)) &&
                  st.go(gl_EquipPropValueSet(s.equipProp, "L1", h));
         });
       }},
      {"equipment property types number range read",
       [](Session& s) {
         // Preset to -1, a value the step that set the range did not use: a call that reported
         // success without writing the range would show as -1 in the text.
         std::int32_t range[2] = {-1, -1};
         Outcome o{gl_EquipPropTypesNumberRangeGet(s.project, range, kOwn), ""};
         o.out = std::to_string(range[0]) + "-" + std::to_string(range[1]);
         return o;
       }},
      {"folder create", [](Session& s) { return Outcome{gl_HierCreate(s.project, "Area", s.project, 0, kOwn), ""}; }},
      {"folder found",
       [](Session& s) {
         OutObject child{};
         // The place in the walk, zeroed for a fresh start. Here the walk is one call long: the
         // first folder of the project is taken as the one made in the step before.
         HierCursor cursor{};
         TvObjectId folder = 0;
         Outcome o{gl_HiersGet(MODE_FIRST, s.project, 4, &cursor, &folder, &child, kOwn), ""};
         s.folder = folder;
         return o;
       }},
      {"folder element create",
       [](Session& s) {
         OutHierElement e{};
         std::strcpy(e.name, "Valve");
         TvObjectId element = 0;
         Outcome o{gl_HierElementCreate(s.folder, &e, &element, kOwn), ""};
         s.element = element;
         return o;
       }},
      {"folder element rename", [](Session& s) { return Outcome{gl_HierElementRename(s.element, "Pump", kOwn), ""}; }},
      {"folder rename", [](Session& s) { return Outcome{gl_HierRename(s.folder, "Plant", kOwn), ""}; }},
      {"folder element attributes set",
       [](Session& s) {
         OutHierElement change{};
         // The name the element already has from the rename step, since the record carries the
         // name as well; the comment is what is new.
         std::strcpy(change.name, "Pump");
         std::strcpy(change.comment, "north side");
         return Outcome{gl_HierElementAttributesSet(s.element, &change, kOwn), ""};
       }},
      {"chart into folder", [](Session& s) { return Outcome{gl_ObjectHierMove(s.c3, s.folder, kOwn), ""}; }},
      {"folder element delete", [](Session& s) { return Outcome{gl_HierElementDelete(s.element, kOwn), ""}; }},
      {"chart in folder create",
       [](Session& s) {
         // The folder is given as the parent of the chart, so the chart is in the folder from the
         // start. The next two steps reach the same state in two calls, by making a chart outside
         // and assigning it.
         std::uint64_t chart = 0;
         return Outcome{createChart(s.cpu, s.folder, "F1", &chart), ""};
       }},
      {"chart outside the folder create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "H1", &s.h1), ""}; }},
      {"chart assigned to the folder", [](Session& s) { return Outcome{gl_ObjectHierAssign(s.h1, s.folder, kOwn), ""}; }},
      {"chart in folder path look-up", [](Session& s) { return chartPathLookUp(s, s.c3, 0); }},
      {"data block write", [](Session& s) { return Outcome{iec_BlobWrite(s.c1, "data", 4, kOwn), ""}; }},
      {"data block write on a block", [](Session& s) { return Outcome{iec_BlobWrite(s.b1, "first", 5, kOwn), ""}; }},
      {"data block replace", [](Session& s) { return Outcome{iec_BlobWrite(s.b1, "second", 6, kOwn), ""}; }},
      {"data block read",
       [](Session& s) {
         // Larger than the four bytes written, and zeroed. The text is built from the length that
         // the call reports, not from a terminator, because the data is handled as bytes.
         char buffer[16] = {};
         size_t length = 0;
         Outcome o{iec_BlobRead(s.c1, buffer, sizeof buffer, &length, kOwn), ""};
         o.out = std::string(buffer, length);
         return o;
       }},
      {"data block delete", [](Session& s) { return Outcome{iec_BlobDelete(s.c1, kOwn), ""}; }},
      {"IEC cpu create",
       [](Session& s) {
         // The CPU for the IEC writers. The id is written straight into the session here, unlike
         // in the steps that go through a local.
         CpuCreateInfo info{CF_IEC, 0};
         return Outcome{gl_CpuCreate(s.project, 0, "IEC1", &info, &s.iec, kOwn), ""};
       }},
      {"IEC task write",
       [](Session& s) {
         IecTaskDesc d{};
         std::strcpy(d.name, "FAST");
         std::strcpy(d.comment, "every cycle");
         return Outcome{iec_TaskWrite(s.iec, &d, &s.iecTask, kOwn), ""};
       }},
      {"IEC task rename",
       [](Session& s) {
         IecTaskDesc d{};
         // The name changes to QUICK, and the type written in the next step names its task by it.
         std::strcpy(d.name, "QUICK");
         return Outcome{iec_TaskUpdate(s.iecTask, &d, kOwn), ""};
       }},
      {"IEC function-block type write",
       [](Session& s) {
         // The description is a tree of locals joined by pointers. It is built from the far end,
         // E2 before E1 and R before A, so that each next pointer has something to point at. The
         // whole tree has to live until the call has returned.
         IecStructElement e2{};
         std::strcpy(e2.name, "E2");
         e2.dataTypeCode = 64;
         e2.length = 8;
         IecStructElement e1{};
         std::strcpy(e1.name, "E1");
         e1.dataTypeCode = 2;
         e1.next = &e2;
         IecUda uda{};
         std::strcpy(uda.name, "OWNER");
         std::strcpy(uda.value, "plant");
         IecOutVarType out{};
         std::strcpy(out.name, "Q");
         out.dataTypeCode = 1;
         out.visibleFlag = 1;
         out.mcFlag = 1;
         IecInVarType rec{};
         std::strcpy(rec.name, "R");
         rec.dataTypeCode = 43;
         // R is the structured input: its elements hang on the variable and not on the type. A
         // later step changes the first of them in a block, and both type updates give R another
         // set of elements.
         rec.structElements = &e1;
         IecInVarType in{};
         std::strcpy(in.name, "A");
         in.dataTypeCode = 2;
         in.visibleFlag = 1;
         std::strcpy(in.initialValue, "5");
         // The same attribute record serves the input and, further down, the type itself; it is a
         // list of one in both places.
         in.udas = &uda;
         in.next = &rec;
         IecTaskName task{};
         // Has to match what the task was renamed to in the step before.
         std::strcpy(task.name, "QUICK");
         IecFbTypeDesc d{};
         std::strcpy(d.name, "IECFB");
         d.grafType = 1;
         d.taskList = &task;
         d.inVars = &in;
         d.outVars = &out;
         d.udas = &uda;
         return Outcome{iec_FunctionBlockTypeWrite(s.iec, &d, &s.iecType, kOwn), ""};
       }},
      {"IEC variable type write",
       [](Session& s) {
         IecOutVarType out{};
         std::strcpy(out.name, "Q2");
         out.dataTypeCode = 4;
         // Receives the id of the new variable, which no later step needs. The type is given
         // twice, as the owner and as the place to insert at.
         TvObjectId para = 0;
         return Outcome{iec_OutVarTypeWrite(s.iecType, s.iecType, &out, &para, kOwn), ""};
       }},
      {"IEC variable type rename",
       [](Session& s) {
         TvObjectId para = 0;
         std::int32_t kind = 0;
         Steps st;
         // The first variable of the type is A, the head of the input list it was written with. It
         // becomes FIRST here, and the later descriptions and pin look-ups use that name.
         if (!st.go(iec_VarTypesGet(MODE_FIRST, 0, s.iecType, &para, &kind, kOwn))) return st.o;
         // A writable buffer of the full name size, as the call takes it without const.
         char name[IEC_VAR_NAME_SIZE] = "FIRST";
         st.go(iec_VarTypeUpdate(&para, name, kOwn));
         return st.o;
       }},
      {"IEC input variable types write",
       [](Session& s) {
         // Two inserts by two different writers, an input and an in-out variable. In one
         // transaction, so that a fault in the second does not leave the first behind.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           IecInVarType in{};
           std::strcpy(in.name, "I3");
           in.dataTypeCode = SRV_DT_INT;
           std::strcpy(in.initialValue, "4");
           TvObjectId para = 0;
           if (!st.go(iec_InVarTypeWrite(s.iecType, s.iecType, &in, &para, h))) return false;
           IecInOutVarType io{};
           std::strcpy(io.name, "IO3");
           io.dataTypeCode = SRV_DT_BOOL;
           return st.go(iec_InOutVarTypeWrite(s.iecType, s.iecType, &io, &para, h));
         });
       }},
      {"iec typeupdate V6_0",
       [](Session& s) {
         // The new description differs from the stored type in several ways at once: R gains a
         // third element, FIRST gets the value 6, NEWIO is new, and the variables that single
         // steps added, Q2, I3 and IO3, are no longer listed. One call therefore has to add,
         // change and drop.
         IecStructElement e3{};
         std::strcpy(e3.name, "E3");
         e3.dataTypeCode = 1;
         IecStructElement e2{};
         std::strcpy(e2.name, "E2");
         e2.dataTypeCode = 64;
         e2.length = 8;
         e2.next = &e3;
         IecStructElement e1{};
         std::strcpy(e1.name, "E1");
         e1.dataTypeCode = 2;
         e1.next = &e2;
         IecInVarType rec{};
         std::strcpy(rec.name, "R");
         rec.dataTypeCode = 43;
         rec.structElements = &e1;
         IecInVarType in{};
         std::strcpy(in.name, "FIRST");
         in.dataTypeCode = 2;
         in.visibleFlag = 1;
         std::strcpy(in.initialValue, "6");
         in.next = &rec;
         IecInVarType io{};
         std::strcpy(io.name, "NEWIO");
         io.dataTypeCode = 4;
         IecOutVarType out{};
         std::strcpy(out.name, "Q");
         out.dataTypeCode = 1;
         out.visibleFlag = 1;
         IecFbTypeDesc d{};
         std::strcpy(d.name, "IECFB");
         std::strcpy(d.comment, "updated");
         d.grafType = 1;
         d.inVars = &in;
         d.inOutVars = &io;
         d.outVars = &out;
         TvObjectId type = 0;
         intptr_t messages = 0;
         // Type and message list come back together. The id is not kept, because s.iecType is
         // expected to stay the type that the blocks are made of.
         Outcome o{iec_FunctionBlockTypeUpdateV6_0(s.iec, &d, &type, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"iec typeupdate older form",
       [](Session& s) {
         // Another update of the same type by the older form. R shrinks to one element, NEWIO is
         // gone again, and FIRST moves from the inputs to the in-out variables.
         IecStructElement e1{};
         std::strcpy(e1.name, "E1");
         e1.dataTypeCode = 2;
         IecInVarType rec{};
         std::strcpy(rec.name, "R");
         rec.dataTypeCode = 43;
         rec.structElements = &e1;
         IecInVarType first{};
         std::strcpy(first.name, "FIRST");
         first.dataTypeCode = 2;
         IecOutVarType out{};
         std::strcpy(out.name, "Q");
         out.dataTypeCode = 1;
         IecFbTypeDesc d{};
         std::strcpy(d.name, "IECFB");
         d.grafType = 1;
         d.inVars = &rec;
         // From here on FIRST is an in-out variable, which is why the step that updates it in a
         // block uses the in-out form of the call.
         d.inOutVars = &first;
         d.outVars = &out;
         TvObjectId type = 0;
         intptr_t messages = 0;
         Outcome o{iec_FunctionBlockTypeUpdate(s.iec, &d, &type, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"IEC family write",
       [](Session& s) {
         IecFamilyDesc d{};
         std::strcpy(d.name, "FAM");
         return Outcome{iec_FamilyWrite(s.iec, &d, &s.iecFamily, kOwn), ""};
       }},
      {"IEC family update",
       [](Session& s) {
         IecFamilyDesc d{};
         std::strcpy(d.name, "FAMILY");
         std::strcpy(d.comment, "pumps");
         return Outcome{iec_FamilyUpdate(s.iecFamily, &d, kOwn), ""};
       }},
      {"IEC type into family", [](Session& s) { return Outcome{iec_RelateToFamily(s.iecType, s.iecFamily, kOwn), ""}; }},
      {"IEC family delete refused", [](Session& s) { return Outcome{iec_FamilyDelete(s.iecFamily, kOwn), ""}; },
       RES_NOT_DELETABLE},
      {"IEC type out of family", [](Session& s) { return Outcome{iec_RelateToFamily(s.iecType, 0, kOwn), ""}; }},
      {"IEC type into the family and out, V6_0 form",
       [](Session& s) {
         // In and out again within one transaction. The family has to end up empty, because the
         // next step deletes it and that is refused while a type belongs to it, as the refused
         // delete further up shows.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(iec_RelateToFamilyV6_0(s.iecType, s.iecFamily, 0, h)) &&
                  st.go(iec_RelateToFamilyV6_0(s.iecType, 0, 0, h));
         });
       }},
      {"IEC family delete", [](Session& s) { return Outcome{iec_FamilyDelete(s.iecFamily, kOwn), ""}; }},
      {"IEC global variable write",
       [](Session& s) {
         IecGlobalVarDesc d{};
         std::strcpy(d.name, "LEVEL");
         d.dataTypeCode = 64;
         // Goes with type code 64, the same pairing as in the structure element E2. The update
         // step turns the variable to type code 2 and leaves the length at 0.
         d.length = 20;
         return Outcome{iec_GlobalVarWrite(s.iec, &d, &s.iecVar, kOwn), ""};
       }},
      {"IEC global variable update",
       [](Session& s) {
         IecGlobalVarDesc d{};
         std::strcpy(d.name, "LEVEL2");
         std::strcpy(d.comment, "tank");
         d.dataTypeCode = 2;
         return Outcome{iec_GlobalVarUpdate(s.iecVar, &d, kOwn), ""};
       }},
      {"IEC global variable delete", [](Session& s) { return Outcome{iec_GlobalVarDelete(s.iecVar, kOwn), ""}; }},
      {"IEC Jix chart write",
       [](Session& s) {
         // Two inputs, A and behind it B, with B structured into E1 and E2, and one output X.
         // Built backwards, as each record points to the one after it.
         IecVarElementRecord e2{};
         std::strcpy(e2.name, "E2");
         e2.typeCode = SRV_DT_BOOL;
         IecVarElementRecord e1{};
         std::strcpy(e1.name, "E1");
         e1.typeCode = SRV_DT_INT;
         std::strcpy(e1.initialValue, "4");
         e1.next = &e2;
         IecChartInVarRecord b{};
         std::strcpy(b.name, "B");
         b.typeCode = IEC_CODE_STRUCT;
         b.elements = &e1;
         IecChartInVarRecord a{};
         std::strcpy(a.name, "A");
         a.typeCode = SRV_DT_INT;
         a.attrFlag1 = 1;
         std::strcpy(a.comment, "first");
         a.next = &b;
         IecChartOutVarRecord x{};
         std::strcpy(x.name, "X");
         x.typeCode = SRV_DT_REAL;
         IecJixRecord r{};
         std::strcpy(r.name, "JX1");
         r.inVars = &a;
         r.outVars = &x;
         return Outcome{iec_JixWrite(s.iec, &r, &s.jixC, kOwn), ""};
       }},
      {"IEC Jix nested chart write",
       [](Session& s) {
         // The parent handed to the writer is a chart here, not the CPU as for JX1; that makes the
         // new chart a nested one.
         IecJixRecord r{};
         std::strcpy(r.name, "JN1");
         r.positionY = 5;
         r.chartNumber = 3;
         return Outcome{iec_JixWrite(s.jixC, &r, &s.jixN, kOwn), ""};
       }},
      {"IEC Jix nested chart placed",
       [](Session& s) {
         // Name, comment and place all change in one call. The record holds no variables, as the
         // nested chart has none.
         IecJixRecord r{};
         std::strcpy(r.name, "JN2");
         std::strcpy(r.comment, "placed");
         r.positionX = 2;
         r.positionY = 5;
         r.chartNumber = 4;
         return Outcome{iec_JixUpdate(s.jixN, &r, kOwn), ""};
       }},
      {"IEC Jix nested chart delete", [](Session& s) { return Outcome{iec_JixDelete(s.jixN, kOwn), ""}; }},
      {"IEC Jix chart write, V7_1 form",
       [](Session& s) {
         IecJixRecordV7_1 r{};
         std::strcpy(r.name, "JV7");
         std::strcpy(r.comment, "written by the V7_1 form");
         // Not kept in the session: no later step touches this chart, so it simply stays in the
         // IEC CPU.
         TvObjectId chart = 0;
         return Outcome{iec_JixWriteV7_1(s.iec, &r, &chart, kOwn), ""};
       }},
      {"IEC Jix group write",
       [](Session& s) {
         IecProcGroupRecord r{};
         std::strcpy(r.name, "JG1");
         std::strcpy(r.comment, "group");
         return Outcome{iec_ProcessingGroupWrite(s.iecTask, s.iecTask, &r, &s.jixG, kOwn), ""};
       }},
      {"IEC Jix block write into group",
       [](Session& s) {
         IecFbRecord r{};
         std::strcpy(r.name, "JB1");
         r.chartNumber = 2;
         r.mcFlag = 1;
         // JB1 goes into the group, JB2 in the next step into the task; the number before the
         // record is what differs, 2 here and 1 there. The later steps show the effect: the group
         // cannot be deleted until JB1 is gone, while JB2 does not stand in the way.
         return Outcome{iec_FunctionBlockWrite(s.iecType, s.jixC, s.iecTask, s.jixG, 2, &r, &s.jixB1, kOwn), ""};
       }},
      {"IEC Jix block write into task",
       [](Session& s) {
         IecFbRecord r{};
         std::strcpy(r.name, "JB2");
         r.positionX = 3;
         r.positionY = 3;
         return Outcome{iec_FunctionBlockWrite(s.iecType, s.jixC, s.iecTask, s.jixG, 1, &r, &s.jixB2, kOwn), ""};
       }},
      {"IEC Jix block update",
       [](Session& s) {
         // This form takes the whole record: name, comment, place and chart number are all
         // written. The step behind it uses the form with flags, in which single fields are
         // picked.
         IecFbRecord r{};
         std::strcpy(r.name, "JB3");
         std::strcpy(r.comment, "moved");
         r.positionX = 5;
         r.positionY = 6;
         r.chartNumber = 7;
         return Outcome{iec_FunctionBlockUpdate(s.jixB1, &r, kOwn), ""};
       }},
      {"IEC Jix block update flagged",
       [](Session& s) {
         IecFbRecordV712 r{};
         // The position is marked as given while its value stays 0, so this sets the row to 0 and
         // is not the same as leaving the row out.
         r.positionYSet = 1;
         r.commentSet = 1;
         std::strcpy(r.comment, "unplaced");
         r.mcFlagSet = 1;
         return Outcome{iec_FunctionBlockUpdateV712(s.jixB1, &r, kOwn), ""};
       }},
      // A function type IECFN (input I, output Q) updated by both forms, a
      // function instance of it in the Jix chart, updated by both forms, and
      // its input and an element of a structured input of a block updated.
      {"IEC function type write",
       [](Session& s) {
         IecInVarType in{};
         std::strcpy(in.name, "I");
         in.dataTypeCode = 2;
         in.visibleFlag = 1;
         IecOutVarType out{};
         std::strcpy(out.name, "Q");
         out.dataTypeCode = 1;
         out.visibleFlag = 1;
         IecFunctionTypeDesc d{};
         std::strcpy(d.name, "IECFN");
         d.grafType = 2;
         d.inVars = &in;
         d.outVars = &out;
         return Outcome{iec_FunctionTypeWrite(s.iec, &d, &s.iecFn, kOwn), ""};
       }},
      {"IEC function type updated, first and V6_0 forms",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           IecInVarType in{};
           std::strcpy(in.name, "I");
           in.dataTypeCode = 2;
           in.visibleFlag = 1;
           IecInVarType in2{};
           std::strcpy(in2.name, "I2");
           in2.dataTypeCode = 2;
           IecOutVarType out{};
           std::strcpy(out.name, "Q");
           out.dataTypeCode = 1;
           out.visibleFlag = 1;
           IecFunctionTypeDesc d{};
           std::strcpy(d.name, "IECFN");
           std::strcpy(d.comment, "updated");
           d.grafType = 2;
           d.inVars = &in;
           d.outVars = &out;
           TvObjectId type = 0;
           intptr_t messages = 0;
           // The result is kept in a flag and not tested at once, because the message list has to
           // be released first in either case.
           const bool first = st.go(iec_FunctionTypeUpdate(s.iec, &d, &type, &messages, h));
           if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
           if (!first) return false;
           // The second update gets the same description with the input I2 appended, so it has a
           // change of its own to make.
           in.next = &in2;
           // Set back before the second call: the first list has been released, and the old
           // address must not be released again if the second call leaves the variable alone.
           messages = 0;
           const bool second = st.go(iec_FunctionTypeUpdateV6_0(s.iec, &d, &type, &messages, h));
           if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
           return second;
         });
       }},
      {"IEC function write",
       [](Session& s) {
         IecFunctionRecord r{};
         std::strcpy(r.name, "JF1");
         std::strcpy(r.comment, "a function");
         r.positionX = 8;
         r.positionY = 8;
         return Outcome{iec_FunctionWrite(s.iecFn, s.jixC, s.iecTask, s.iecTask, 1, &r, &s.iecFnBlock, kOwn), ""};
       }},
      {"IEC function updated, first and V712 forms",
       [](Session& s) {
         // Two forms on one block. The full record renames and moves it, and the flagged record
         // then replaces the comment alone, so the comment at the end is "flagged".
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           IecFunctionRecord r{};
           std::strcpy(r.name, "JF2");
           std::strcpy(r.comment, "renamed");
           r.positionX = 9;
           r.positionY = 9;
           IecFunctionRecordV712 flagged{};
           flagged.commentSet = 1;
           std::strcpy(flagged.comment, "flagged");
           return st.go(iec_FunctionUpdate(s.iecFnBlock, &r, h)) && st.go(iec_FunctionUpdateV712(s.iecFnBlock, &flagged, h));
         });
       }},
      {"IEC function input updated",
       [](Session& s) {
         return onPin(s.iecFnBlock, "I", [](Steps& st, std::uint64_t in) {
           IecInstanceVarRecord r{};
           std::strcpy(r.comment, "input");
           r.attrFlag1 = 1;
           std::strcpy(r.value, "7");
           st.go(iec_InVarUpdate(in, &r, kOwn));
         });
       }},
      // The first element of the structured input R of a block.
      {"IEC structure element of a block input updated",
       [](Session& s) {
         return onPin(s.jixB2, "R", [](Steps& st, std::uint64_t r) {
           std::uint64_t element = 0;
           // Opened by hand, as no export delivers the element's id. It is a read transaction of
           // its own and ends before the update, which works in another one.
           std::uint16_t h = 0;
           if (!st.go(tms_TransactionBegin(0xFFFF, TM_READ, &h))) return;
           std::uint8_t cursor[16] = {};
           // The word is set aside instead of going through st.go: "child" and "last" are both
           // good answers here, and the transaction must be ended before any of them is acted on.
           const std::uint64_t w = tms_PcLinkNext(h, MODE_FIRST, LK_CONTENT, r, cursor, &element);
           const bool found = idOf(w) == TMS_LINK_CHILD || idOf(w) == TMS_LINK_LAST;
           if (!found) element = 0;
           // A commit that fails is aborted, and its word stays the outcome of the step. The
           // answer of the walk is not looked at any more in that case.
           if (!st.go(tms_TransactionCommit(h))) {
             tms_TransactionAbort(h);
             return;
           }
           // A failed walk is now reported through go, after the transaction has been closed. An
           // answer that is no failure but brings no element is left for the next test.
           if (!found && isFailure(w)) {
             st.go(w);
             return;
           }
           if (!element) {
             // Replaces the outcome as a whole, word and text. In a clean run this would end the
             // sweep of the step with a message.
             st.o = unexpected("no element");
             return;
           }
           IecVarElementRecord e{};
           std::strcpy(e.comment, "member");
           std::strcpy(e.initialValue, "3");
           st.go(iec_VarElementUpdate(element, &e, kOwn));
         });
       }},
      {"IEC Jix textual connect",
       [](Session& s) {
         Steps st;
         std::uint64_t in = 0;
         if (!st.go(paraOf(s.jixB1, "FIRST", &in))) return st.o;
         IecConnectRecordV712 r{};
         // A name that no object of the session bears, so the connection remains a text. The next
         // step deletes the textual references of the block, and finds this one there.
         std::strcpy(r.text, "ELSEWHERE");
         st.go(iec_ConnectV712(in, s.jixB2, &r, kOwn));
         return st.o;
       }},
      {"textual references of a block deleted",
       [](Session& s) { return Outcome{gl_TextualReferencesDeleteAll(s.iec, s.jixB1, kOwn), ""}; }},
      {"IEC Jix global variable for connections",
       [](Session& s) {
         IecGlobalVarDesc d{};
         std::strcpy(d.name, "JGV");
         // The variable is connected with the pin Q of JB2, the output, in the step after, and the
         // connection is deleted again in the one behind that.
         d.dataTypeCode = SRV_DT_BOOL;
         return Outcome{iec_GlobalVarWrite(s.iec, &d, &s.jixGlobal, kOwn), ""};
       }},
      {"IEC Jix connect global variable",
       [](Session& s) {
         return onPin(s.jixB2, "Q", [&s](Steps& st, std::uint64_t out) {
           // The variable comes first, the block's output second. s is captured by reference
           // because the id of the variable is needed inside the callback.
           std::int32_t attribute = 0;
           st.go(iec_Connect(s.jixGlobal, out, &attribute, kOwn));
         });
       }},
      {"IEC Jix connection delete",
       [](Session& s) {
         return onPin(s.jixB2, "Q", [&s](Steps& st, std::uint64_t out) {
           st.go(iec_ConnectionDelete(s.jixGlobal, out, kOwn));
         });
       }},
      {"IEC Jix chart variable write",
       [](Session& s) {
         IecChartInVarRecord v{};
         std::strcpy(v.name, "C");
         v.typeCode = SRV_DT_INT;
         std::strcpy(v.initialValue, "2");
         v.insertFlag1 = 1;
         // The id is kept: the variable is renamed to C2, assigned to a pin, released from it and
         // deleted in the steps that follow, in this order.
         return Outcome{iec_JixInVarWrite(s.jixC, s.jixC, &v, &s.jixVar, kOwn), ""};
       }},
      {"IEC Jix chart variable update",
       [](Session& s) {
         IecChartInVarRecord v{};
         std::strcpy(v.name, "C2");
         std::strcpy(v.comment, "renamed");
         std::strcpy(v.initialValue, "3");
         v.attrFlag2 = 1;
         return Outcome{iec_JixInVarUpdate(s.jixVar, &v, kOwn), ""};
       }},
      {"IEC Jix chart output and in-out variables write and update",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Write and update of both kinds share the two records. After the writes only the
           // comments are added, so the updates pass the same names and types again and change
           // nothing but the comment.
           IecChartOutVarRecord out{};
           std::strcpy(out.name, "CO");
           out.typeCode = SRV_DT_INT;
           // Filled by the writes and used by the updates of the same transaction. They are worth
           // nothing once it is aborted, which is why they stay local.
           TvObjectId outVar = 0, ioVar = 0;
           if (!st.go(iec_JixOutVarWrite(s.jixC, s.jixC, &out, &outVar, h))) return false;
           IecChartInVarRecord io{};
           std::strcpy(io.name, "CIO");
           io.typeCode = SRV_DT_BOOL;
           if (!st.go(iec_JixInOutVarWrite(s.jixC, s.jixC, &io, &ioVar, h))) return false;
           std::strcpy(out.comment, "out");
           if (!st.go(iec_JixOutVarUpdate(outVar, &out, h))) return false;
           std::strcpy(io.comment, "in-out");
           return st.go(iec_JixInOutVarUpdate(ioVar, &io, h));
         });
       }},
      {"IEC Jix variable assign",
       [](Session& s) {
         return onPin(s.jixB2, "FIRST", [&s](Steps& st, std::uint64_t in) { st.go(iec_VarJixVarAssign(in, s.jixVar, kOwn)); });
       }},
      {"IEC Jix variable assignment delete",
       [](Session& s) {
         return onPin(s.jixB2, "FIRST", [&s](Steps& st, std::uint64_t in) {
           st.go(iec_VarJixVarAssignmentDelete(in, s.jixVar, kOwn));
         });
       }},
      {"IEC Jix instance variable update",
       [](Session& s) {
         return onPin(s.jixB2, "FIRST", [](Steps& st, std::uint64_t in) {
           // The in-out form, since the second update of the type turned FIRST into an in-out
           // variable.
           IecInstanceVarRecord r{};
           std::strcpy(r.comment, "input");
           r.attrFlag1 = 1;
           std::strcpy(r.value, "11");
           st.go(iec_InOutVarUpdate(in, &r, kOwn));
         });
       }},
      {"IEC Jix instance output update",
       [](Session& s) {
         return onPin(s.jixB2, "Q", [](Steps& st, std::uint64_t out) {
           IecInstanceVarRecord r{};
           std::strcpy(r.comment, "output");
           st.go(iec_OutVarUpdate(out, &r, kOwn));
         });
       }},
      {"IEC Jix chart variable delete", [](Session& s) { return Outcome{iec_JixVarDelete(s.jixVar, kOwn), ""}; }},
      {"IEC Jix group update",
       [](Session& s) {
         IecProcGroupRecord r{};
         std::strcpy(r.name, "JG2");
         r.reduction = 4;
         r.phase = 1;
         return Outcome{iec_ProcessingGroupUpdate(s.jixG, &r, kOwn), ""};
       }},
      {"IEC Jix group delete refused",
       [](Session& s) { return Outcome{iec_ProcessingGroupDelete(s.jixG, kOwn), ""}; }, RES_NOT_DELETABLE},
      {"IEC Jix block delete", [](Session& s) { return Outcome{iec_BlockDelete(s.jixB1, kOwn), ""}; }},
      {"IEC Jix group delete", [](Session& s) { return Outcome{iec_ProcessingGroupDelete(s.jixG, kOwn), ""}; }},
      {"IEC Jix chart delete", [](Session& s) { return Outcome{iec_JixDelete(s.jixC, kOwn), ""}; }},
      {"IEC type delete", [](Session& s) { return Outcome{iec_BlockTypeDelete(s.iecType, kOwn), ""}; }},
      {"IEC task delete", [](Session& s) { return Outcome{iec_TaskDelete(s.iecTask, kOwn), ""}; }},
      {"select again", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.b1, kOwn), ""}; }},
      {"blocks delete",
       [](Session& s) {
         // What is deleted is the selection made in the step before, so these two steps belong
         // together. The state that the call writes is not compared.
         BlocksDeleteOptions options{0, 0};
         std::int32_t state = 0;
         return Outcome{jix_BlocksDelete(&options, s.c1, &state, kOwn), ""};
       }},
      {"sfc chart create",
       [](Session& s) {
         // createChart cannot be used, as it makes charts of kind 1. Kind 2 makes the SFC chart
         // that the following steps edit.
         ChartCreateInput in;
         std::memset(&in, 0, sizeof in);
         std::strcpy(in.name, "SFC1");
         in.kind = 2;
         TvObjectId chart = 0;
         Outcome o{gl_ChartCreate(s.cpu, 0, &in, &chart, kOwn), ""};
         s.sfc = chart;
         return o;
       }},
      {"sfc sequence found",
       [](Session& s) {
         std::int32_t kind = 0;
         OutSequence seq{};
         TvObjectId id = 0;
         std::uint64_t cursor = 0;
         // The first sequence the walk delivers becomes the main one of the session. Its name is
         // the text of the step, and the cursor is dropped, as no second call follows.
         Outcome o{sfc_SequencesGet(MODE_FIRST, s.sfc, &kind, &seq, &id, &cursor, kOwn), seq.name};
         s.seq = id;
         return o;
       }},
      {"sfc pair insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         // Answers the plain listing if the sequence is shorter than expected, as many steps here
         // do; its text then differs from the count that the clean run gives.
         if (isFailure(o.word) || ids.size() < 2) return o;
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // A step and a transition go in behind the first transition. The sequence grows from
         // step, transition, step to five elements, and the new step stands at index 2, where the
         // following steps expect it.
         o.word = sfc_TopoEleInsert(s.seq, ids[1], STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc step attributes set",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         InStepAttr in{};
         // The step's name matters later: the text export is searched for FILL and gives it the
         // name FILL2.
         std::strcpy(in.name, "FILL");
         std::strcpy(in.comment, "fills");
         in.supervisionTime = 9;
         std::strcpy(in.varText, "a|b");
         std::strcpy(in.stepText, "text");
         o.word = sfc_StepAttributesSet(ids[2], &in, kOwn);
         return o;
       }},
      {"step settings set, counted and told",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         const std::uint64_t step = ids[2];
         // Three settings of the same step. They are grouped so that a failure of the last one
         // takes the first two back with it.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_StepSupervisionTimeSet(step, 30, 1, h)) && st.go(gl_StepMinRunTimeSet(step, 4, 0, h)) &&
                  st.go(gl_StepOperatorConfirmationSet(step, 1, 0, h));
         });
       }},
      {"sfc step name exported and imported",
       [](Session& s) {
         Steps st;
         OutTextAttributes r{};
         // Goes through the exported texts until the one of the step FILL turns up. A failure or
         // an information ends the search without an import; the text then stays empty, which the
         // comparison with the clean run would show.
         for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
           if (!st.go(gl_TextAttributesExport(mode, s.cpu, &r, kOwn)) || idOf(st.o.word) != 0) return st.o;
           if (std::strcmp(r.name, "FILL") == 0) break;
         }
         // Only the name is changed in the exported record. Everything else goes back as it came,
         // including whatever the import uses to find the step.
         std::strcpy(r.name, "FILL2");
         st.go(gl_TextAttributesImport(s.cpu, &r, kOwn));
         st.o.out = r.label;
         return st.o;
       }},
      {"sfc step program update",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         std::vector<LEleNodeV8_2> nodes(2);
         // The nodes are large records with a union, and the unused members must read as 0. The
         // vector must not grow after this: the nodes point at one another by address.
         std::memset(nodes.data(), 0, nodes.size() * sizeof(LEleNodeV8_2));
         nodes[0].kind = LEK_ACTION;
         nodes[0].u.action.attribute = 2;
         // The assignment hangs on the action as its child, so the call is told of one node at the
         // top, not of two.
         nodes[0].child = &nodes[1];
         nodes[1].kind = LEK_ASSIGNMENT_STATEMENT;
         std::strcpy(nodes[1].u.assignment.left, "SWEEP1");
         std::strcpy(nodes[1].u.assignment.right, "TRUE");
         o.word = sfc_StepProgramUpdateV8_2(ids[2], 1, nodes.data(), kOwn);
         // The error found in the assignment is written into its own node. It is read back because
         // a refused text could leave the word good and be visible just there.
         o.out = std::to_string(nodes[1].error);
         return o;
       }},
      {"sfc transition condition update",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 2) return o;
         std::vector<LEleNodeV6_0> nodes(3);
         std::memset(nodes.data(), 0, nodes.size() * sizeof(LEleNodeV6_0));
         nodes[0].kind = LEK_CONDITION;
         // Condition, expression, comparison, each the child of the one before. This is the chain
         // that sweepComparison walks down in later steps; another shape here would make them
         // answer "not as built".
         nodes[0].child = &nodes[1];
         nodes[1].kind = LEK_BOOLEAN_EXPRESSION;
         nodes[1].child = &nodes[2];
         nodes[2].kind = LEK_COMPARISON;
         std::strcpy(nodes[2].u.comparison.left, "SWEEP1");
         std::strcpy(nodes[2].u.comparison.right, "FALSE");
         nodes[2].u.comparison.op = 4;
         std::strcpy(nodes[2].u.comparison.osComment, "sweep");
         o.word = sfc_TransitionConditionUpdateV6_0(ids[1], 1, nodes.data(), kOwn);
         // Taken from the comparison, the node that carries texts which the call has to interpret.
         o.out = std::to_string(nodes[2].error);
         return o;
       }},
      {"sfc transition attributes set",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 2) return o;
         InTransitionAttr in{};
         std::strcpy(in.name, "TFILL");
         std::strcpy(in.comment, "filled");
         o.word = sfc_TransitionAttributesSet(ids[1], &in, kOwn);
         return o;
       }},
      // A second expression after the first under the transition's condition;
      // the first (with its comparison) stays first.
      {"sfc boolean expression insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         // The condition and the expressions are found by two reads of the store's links before
         // the insertion. Each may be failed by injection, so each result is tested before its
         // first element is used.
         std::vector<std::uint64_t> conditions, expressions;
         o = logicChildren(ids[1], &conditions);
         if (isFailure(o.word)) return o;
         if (conditions.empty()) return unexpected("no condition");
         o = logicChildren(conditions[0], &expressions);
         if (isFailure(o.word)) return o;
         if (expressions.empty()) return unexpected("no expression");
         SfcBooleanAttributes attributes{0x102, 0x203};
         TvObjectId after = 0;
         // Placed behind the last expression, which leaves the first one, with its comparison, at
         // the front where sweepComparison looks.
         o.word = sfc_BooleanExpressionInsert(conditions[0], expressions.back(), &attributes, &after, kOwn);
         return o;
       }},
      {"sfc sequence program update",
       [](Session& s) {
         std::vector<LEleNodeV8_2> nodes(2);
         std::memset(nodes.data(), 0, nodes.size() * sizeof(LEleNodeV8_2));
         nodes[0].kind = LEK_ACTION;
         // Attribute 5, where the step's action has 2: the same tree of action and assignment, but
         // hung on the sequence.
         nodes[0].u.action.attribute = 5;
         nodes[0].child = &nodes[1];
         nodes[1].kind = LEK_ASSIGNMENT_STATEMENT;
         std::strcpy(nodes[1].u.assignment.left, "SWEEP1");
         std::strcpy(nodes[1].u.assignment.right, "TRUE");
         Outcome o{sfc_SequenceProgramUpdateV8_2(s.seq, 1, nodes.data(), kOwn), ""};
         o.out = std::to_string(nodes[1].error);
         return o;
       }},
      {"sfc action insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         TvObjectId after = 0;
         // The step's own id is the parent. What the call leaves in after is compared with it, and
         // the text becomes 1 or 0.
         o.word = sfc_ActionInsert(ids[2], 3, &after, 0, 0, 0, kOwn);
         o.out = std::to_string(after == ids[2]);
         return o;
       }},
      {"sfc logic element delete",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         TvObjectId after = 0;
         o.word = sfc_LEleDelete(ids[2], ids[2], &after, 2, kOwn);
         return o;
       }},
      {"sfc attr comparison comment set",
       [](Session& s) {
         std::uint64_t comparison = 0;
         std::vector<std::uint64_t> operands;
         Outcome o = sweepComparison(s, &comparison, &operands);
         if (isFailure(o.word) || !o.out.empty()) return o;
         // 512 characters and a terminator. The buffer is read back after the call, so a shortened
         // or rewritten comment becomes part of the result.
         char comment[513] = "Sweep|level";
         o.word = sfc_ComparisonAttributesSet(comparison, comment, kOwn);
         o.out = comment;
         return o;
       }},
      {"sfc attr constant set",
       [](Session& s) {
         std::uint64_t comparison = 0;
         std::vector<std::uint64_t> operands;
         Outcome o = sweepComparison(s, &comparison, &operands);
         if (isFailure(o.word) || !o.out.empty()) return o;
         // TRUE here and FALSE in the step behind it, which uses the other library's form on the
         // same operand; so both calls find something to change.
         char value[257] = "TRUE";
         o.word = sfc_ConstantSet(operands[1], value, kOwn);
         o.out = value;
         return o;
       }},
      {"operand constant set, counted",
       [](Session& s) {
         std::uint64_t comparison = 0;
         std::vector<std::uint64_t> operands;
         Outcome o = sweepComparison(s, &comparison, &operands);
         if (isFailure(o.word) || !o.out.empty()) return o;
         char value[GL_CONSTANT_VALUE_SIZE] = "FALSE";
         o.word = gl_ConstantSet(operands[1], value, 0, kOwn);
         o.out = value;
         return o;
       }},
      {"sfc os comments reset",
       [](Session& s) {
         Outcome o;
         o.word = sfc_OsCommentsReset(s.cpu, kOwn);
         return o;
       }},
      {"sfc os relevance flags set",
       [](Session& s) {
         Outcome o;
         o.word = sfc_OsRelevanceFlagsSet(s.cpu, 1, kOwn);
         return o;
       }},
      {"sfc enclose",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.empty()) return o;
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // Puts the first element into a branch element with two branches. What stood at index 0
         // is inside it afterwards, so later indices in this sequence count from the branch
         // element.
         o.word = sfc_TopoEleEnclose(s.seq, ids[0], SIMULTANOUS_SEQ, &anchor, &count, 2, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc branch delete",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // Index 2 is given twice, first as the element and then again, so the deletion covers
         // this one element.
         o.word = sfc_TopoEleDelete(ids[2], ids[2], &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc replace",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.empty()) return o;
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         o.word = sfc_TopoEleReplace(s.seq, ids[0], &anchor, &count, 2, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc content replace",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq, &ids);
         if (isFailure(o.word) || ids.size() < 3) return o;
         // The last element of the sequence supplies the content for the first. At least three
         // elements are asked for, so the two are never the same one.
         o.word = sfc_TopoEleReplace2(ids[0], ids.back(), kOwn);
         return o;
       }},
      {"sfc sequence insert",
       [](Session& s) {
         TvObjectId made = 0;
         // The chart itself is named as the place to insert at, and the new sequence comes first
         // in it. From then on the main sequence is reached by s.seq alone, and no longer by
         // asking for the first sequence.
         Outcome o{sfc_SequenceInsert(s.sfc, s.sfc, &made, kOwn), ""};
         s.seq2 = made;
         return o;
       }},
      {"sfc inserted sequence listed",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         return listTopology(s.seq2, &ids);
       }},
      {"sfc branch inserted",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.empty()) return unexpected("sequence empty");
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // A branch element with two branches, followed by a transition, goes in behind the first
         // element. It stands at index 2 afterwards, which the next steps check with a size of at
         // least 3.
         o.word = sfc_TopoEleInsert(s.seq2, ids[0], SIMULTANOUS_SEQ, 2, TRANSITION, 0, &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc branches expanded",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no branch element");
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // The branch element is named twice: as the parent and as the place to insert at. Two
         // branches are added here, and the step behind this one takes one away again.
         o.word = sfc_SequenceExpand(ids[2], ids[2], 0, &anchor, &count, 2, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc branches reduced",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no branch element");
         return Outcome{sfc_SequenceReduce(ids[2], ids[2], 1, kOwn), ""};
       }},
      {"sfc branches listed",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no branch element");
         // The parent is passed by value, so it is already copied when the vector is cleared for
         // the new list. The same vector can therefore take the branches.
         return listTopology(ids[2], &ids);
       }},
      // A jump after the branch element, and a second jump inside its step
      // sequence; the first is retargeted, then the two trade places.
      {"sfc jump inserted",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no branch element");
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // Inserted behind the branch element, with a transition after it. That puts the jump at
         // index 4 of the sequence, the place where jumpPlaces looks for it.
         o.word = sfc_TopoEleInsert(s.seq2, ids[2], JUMP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc inner jump enclosed",
       [](Session& s) {
         JumpPlaces p;
         // Asked for without the inner jump, since this step is the one that makes it.
         Outcome o = jumpPlaces(s, &p, false);
         if (isFailure(o.word) || !o.out.empty()) return o;
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // The first branch of the outer jump is both the sequence to work in and the place, so
         // the new jump encloses what stands in that branch.
         o.word = sfc_TopoEleEnclose(p.branches[0], p.branches[0], JUMP, &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc jump retargeted",
       [](Session& s) {
         JumpPlaces p;
         Outcome o = jumpPlaces(s, &p, false);
         if (isFailure(o.word) || !o.out.empty()) return o;
         std::int32_t kind = -1;
         TvObjectId old = 0;
         // The outer jump is pointed at the first step of the sequence. The call answers what the
         // jump led to before, as a kind and an id, and both become the text.
         o.word = sfc_JumpToModify(p.outer, p.top[0], &kind, &old, kOwn);
         o.out = std::to_string(kind) + " " + std::to_string(old);
         return o;
       }},
      {"sfc jumps reordered",
       [](Session& s) {
         JumpPlaces p;
         Outcome o = jumpPlaces(s, &p, true);
         if (isFailure(o.word) || !o.out.empty()) return o;
         // The last branch of a jump element stands for the jump itself. Handing over those of the
         // outer and the inner one makes the two change places.
         return Outcome{sfc_JumpOrderChange(p.branches.back(), p.innerBranches.back(), kOwn), ""};
       }},
      {"sfc jumps listed",
       [](Session& s) {
         JumpPlaces p;
         Outcome o = jumpPlaces(s, &p, true);
         if (isFailure(o.word) || !o.out.empty()) return o;
         std::vector<std::uint64_t> ids;
         return listTopology(p.inner[0], &ids);
       }},
      {"sfc sequence copy",
       [](Session& s) {
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // The chart is source and target at once, so the sequences are copied within it, behind
         // the second sequence.
         Outcome o{sfc_TopoEleCopy(s.sfc, s.sfc, s.sfc, s.seq2, &anchor, &count, 0, 1, kOwn), ""};
         o.out = std::to_string(count);
         return o;
       }},
      {"sfc move within a sequence",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq2, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 4) return unexpected("sequence too short");
         TvObjectId from = 0, to = 0;
         std::int16_t made = 0, moved = 0;
         // Takes the element at index 1 behind the one at index 3, within the same sequence.
         // Source and target are given separately, although they are the same sequence here. The
         // counts of elements made and moved are both compared.
         o.word = sfc_TopoEleMove(s.seq2, ids[1], s.seq2, ids[3], &from, &to, &made, &moved, 0, 1, kOwn);
         o.out = std::to_string(made) + " " + std::to_string(moved);
         return o;
       }},
      {"sfc moved sequence listed",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         return listTopology(s.seq2, &ids);
       }},
      {"sfc sequence delete", [](Session& s) { return Outcome{sfc_SequenceDelete(s.seq2, kOwn), ""}; }},
      {"sfc switching mode set", [](Session& s) { return Outcome{sfc_SfcSwitchingModeSet(s.sfc, 3, kOwn), ""}; }},
      {"sfc message lock set", [](Session& s) { return Outcome{sfc_SfcMessageLockSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc operating mode set", [](Session& s) { return Outcome{sfc_SfcOperatingModeSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc command output set", [](Session& s) { return Outcome{sfc_SfcCommandOutputSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc cyclic operation set", [](Session& s) { return Outcome{sfc_SfcCyclicOperationSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc time monitoring set", [](Session& s) { return Outcome{sfc_SfcTimeMonitoringSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc reset set", [](Session& s) { return Outcome{sfc_SfcResetSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc restart mode set", [](Session& s) { return Outcome{sfc_SfcRestartModeSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc operating mode enabled", [](Session& s) { return Outcome{sfc_SfcEnableOperatingModeSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc link mode enabled", [](Session& s) { return Outcome{sfc_SfcEnableLinkModeSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc OS updating cycle set", [](Session& s) { return Outcome{sfc_SfcUpdatingCycleOSSet(s.sfc, 5, kOwn), ""}; }},
      {"sfc ES updating cycle set", [](Session& s) { return Outcome{sfc_SfcUpdatingCycleESSet(s.sfc, 5, kOwn), ""}; }},
      {"sfc visualization enabled", [](Session& s) { return Outcome{sfc_VisualiziationEnableSet(s.sfc, 1, kOwn), ""}; }},
      {"sfc sequence priority set", [](Session& s) { return Outcome{sfc_SequencePrioritySet(s.seq, 2, kOwn), ""}; }},
      {"sfc chart attributes set",
       [](Session& s) {
         InSfcAttr in{};
         // Text, value and flag of the chart as a whole; the single switches of the chart are set
         // by the one-line steps above, each in its own transaction.
         std::strcpy(in.chartText, "sweep");
         in.chartValue = 7;
         in.attributeFlag = 2;
         return Outcome{sfc_SfcAttributesSet(s.sfc, &in, kOwn), ""};
       }},
      {"sfc alarm kind exchanged", [](Session& s) { return Outcome{sfc_SfcAlarmKindExchange(s.sfc, 4, kOwn), ""}; }},
      {"sfc alarm kind read",
       [](Session& s) {
         // Reads back what the step before exchanged. A start value of 0 differs from the 4 set
         // there, so a reader that succeeds without writing would be noticed.
         std::int32_t kind = 0;
         Outcome o{sfc_SfcAlarmKindGet(s.sfc, &kind, kOwn), ""};
         o.out = std::to_string(kind);
         return o;
       }},
      {"sfc default alarm kind set", [](Session&) { return Outcome{sfc_SfcDefaultAlarmKindSet(2, kOwn), ""}; }},
      {"sfc default alarm kind read",
       [](Session&) {
         std::int32_t kind = 0;
         Outcome o{sfc_SfcDefaultAlarmKindGet(&kind, kOwn), ""};
         o.out = std::to_string(kind);
         return o;
       }},
      {"sfc topology listed",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         return listTopology(s.seq, &ids);
       }},
      {"sfc chart symbol style set",
       [](Session& s) {
         const char style[16] = "Round";
         return Outcome{gl_BlockSymbolStyleSet(s.sfc, style, kOwn), ""};
       }},
      {"sfc chart assigned to a task",
       [](Session& s) {
         Steps st;
         // The task is found by name each time and not kept, so the look-up is swept together with
         // the assignment. The next step takes the chart out again and leaves the task's run
         // sequence as it was.
         TvObjectId task = 0;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) st.go(gl_SfcAsTaskAssign(s.sfc, task, kOwn));
         return st.o;
       }},
      {"sfc chart taken out of the task",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) st.go(gl_SfcAsTaskDelete(s.sfc, task, kOwn));
         return st.o;
       }},
      {"error repair", [](Session& s) { return Outcome{jix_ErrorRepair(s.cpu, kOwn), ""}; }},
      {"generation date set", [](Session& s) { return Outcome{gen_Y5GenDateSet(s.cpu, kOwn), ""}; }},
      {"code generation mode set", [](Session& s) { return Outcome{gen_Y5CodeGenerationModeSet(s.cpu, 1, kOwn), ""}; }},
      {"loading mode set", [](Session& s) { return Outcome{gen_Y5LoadingModeSet(s.cpu, 1, kOwn), ""}; }},
      {"generation stamp at loading set",
       [](Session& s) {
         // Six distinct bytes, so that a shifted or shortened copy would give another store.
         const std::uint8_t stamp[6] = {1, 2, 3, 4, 5, 6};
         return Outcome{gen_Y5GenTimeStampAtTheMomentOfLoadingSet(s.cpu, stamp, kOwn), ""};
       }},
      {"renaming run", [](Session& s) { return Outcome{gen_Renaming(s.cpu, kOwn), ""}; }},
      {"modification stamps updated from a chart",
       [](Session& s) { return Outcome{gen_Y5ModificationTimestampsUpdate(s.c1, kOwn), ""}; }},
      {"cpu stamps set", [](Session& s) { return Outcome{gen_TimestampsSet(s.cpu, kOwn), ""}; }},
      {"code generation run",
       [](Session& s) {
         // Generates nothing and answers 0, so the run itself succeeds. What is swept here is what
         // the run does around the generator: its checks, marks and stamps.
         GenRunCallback generator = [](std::uint16_t, intptr_t) -> std::int32_t { return 0; };
         return Outcome{gen_Y5DoCodeGeneration(s.cpu, generator, 0, kOwn), ""};
       }},
      {"upload checked",
       [](Session& s) {
         std::int32_t upload = 0;
         Outcome o{gen_Y5UploadCheck(s.cpu, &upload, kOwn), ""};
         o.out = std::to_string(upload);
         return o;
       }},
      {"gen sfc fc made",
       [](Session& s) {
         // The server's own step: an FC of the CPU's program.
         return inOneTransaction([&s](Steps& st, std::uint16_t h) {
           // The FC is keyed under the program, which is found first. Its id goes straight into
           // the session, and the next steps ask for further FC numbers through it.
           std::uint64_t program = 0;
           return st.go(srv_ReplicationIdGet(h, s.cpu, &program)) &&
                  st.go(srv_Y5BlockCreate(h, program, OK_Y5_FC, 77, 0, &s.fc));
         });
       }},
      {"gen sfc action fc number taken",
       [](Session& s) { return Outcome{gen_Y5NextActionOrTransitionFcGet(s.fc, 5, 10, kOwn), ""}; }},
      {"gen sfc action fc number released",
       [](Session& s) { return Outcome{gen_Y5NextActionOrTransitionFcRelease(s.fc, 10, kOwn), ""}; }},
      {"gen sfc group fc number taken",
       [](Session& s) { return Outcome{gen_Y5NextProcGroupOrTaskFcGet(s.fc, 6, 1, kOwn), ""}; }},
      {"gen sfc group fc number released",
       [](Session& s) { return Outcome{gen_Y5NextProcGroupOrTaskFcRelease(s.fc, 1, kOwn), ""}; }},
      // The later and filtered forms of the run, a few light steps after the
      // first run (so that the steps following its injections stay light):
      // their callbacks walk the program's DBs and run sequence, and, in the
      // filtered run, what the difference compiler found altered (DBs, run
      // sequences, sequences, SFC-type instances and their DBs), as a
      // generator does.
      {"code generation run, V712 form, walking the program",
       [](Session& s) {
         // The callback is a plain function pointer and cannot capture anything, so the CPU and
         // the failing word travel through statics. They belong to the process: forked children do
         // not disturb one another.
         static std::uint64_t cpu = 0, inner = 0;
         cpu = s.cpu;
         // Has to be cleared on each run: a child runs the step several times, and a failure left
         // from the injection before would be reported again.
         inner = 0;
         GenRunCallback generator = [](std::uint16_t t, intptr_t) -> std::int32_t {
           GenDbCallback onDb = [](std::uint16_t, const OutY5DbInfo*) -> std::int32_t { return 0; };
           GenRunSeqCallback onObject = [](std::uint16_t, const OutRunSeqElement*) -> std::int32_t { return 0; };
           // Both traversals run before the loop looks at either word, because the list is
           // evaluated as a whole. The loop then picks the first failure.
           for (std::uint64_t r : {gen_Y5DbsTravers(cpu, 1, 1, onDb, t), gen_Y5ObjectsTravers(cpu, 1, onObject, t)})
             if (isFailure(r)) {
               inner = r;
               // The run just learns that the generator failed. Which call it was is kept in inner
               // and put back into the outcome after the run.
               return 7;
             }
           return 0;
         };
         Outcome o{gen_Y5DoCodeGeneration_V712(s.cpu, generator, 0, 0, kOwn), ""};
         // The precise word replaces the general one only if the run reported a failure too. If
         // the run reported success although its callback had failed, the word stays a success and
         // the sweep reports it.
         if (isFailure(o.word) && isFailure(inner)) o.word = inner;
         return o;
       }},
      {"filtered difference run, walking what changed",
       [](Session& s) {
         // Four statics this time, as the callback also needs the chart and the SFC type. They are
         // set again on each run from the session at hand.
         static std::uint64_t cpu = 0, sfc = 0, sfcType = 0, inner = 0;
         cpu = s.cpu, sfc = s.sfc, sfcType = s.sfcType;
         inner = 0;
         GenRunCallback generator = [](std::uint16_t t, intptr_t) -> std::int32_t {
           GenDbCallback onDb = [](std::uint16_t, const OutY5DbInfo*) -> std::int32_t { return 0; };
           GenRunSeqCallback onObject = [](std::uint16_t, const OutRunSeqElement*) -> std::int32_t { return 0; };
           // Drives a first/next call to its end. The expected end is tested before the failure
           // class, so an end that carries a failure class is not taken for one. Every failure is
           // kept in inner, and false stops the chain below.
           auto walk = [&](std::uint32_t end, auto call) {
             for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
               std::uint64_t r = call(mode);
               if (idOf(r) == end) return true;
               if (isFailure(r)) {
                 inner = r;
                 return false;
               }
             }
           };
           // Evaluated as a whole like the list in the step before: DBs, run sequence and filtered
           // run sequence are all traversed before the first word is judged.
           for (std::uint64_t r : {gen_Y5DifferenceDbCodeGenerator(cpu, 1, 1, onDb, t),
                                   gen_Y5DifferenceRunningSeqCodeGenerator(cpu, onObject, t),
                                   gen_Y5FilteredDifferenceRunningSeqCodeGenerator(cpu, onObject, nullptr, 0, t)})
             if (isFailure(r)) {
               inner = r;
               return 7;
             }
           const bool walked =
               walk(RES_NO_SEQUENCE,
                    [&](std::int32_t mode) {
                      OutY5Sequence sequence;
                      return gen_Y5DifferenceSequenceCodeGenerator(mode, sfc, &sequence, t);
                    }) &&
               walk(RES_NO_BLOCK,
                    [&](std::int32_t mode) {
                      OutY5SfcTypeInstance instance;
                      return gen_Y5DifferenceSfcTypeInstanceCodeGenerator(mode, sfcType, &instance, t);
                    }) &&
               walk(RES_NO_BLOCK, [&](std::int32_t mode) {
                 std::uint16_t number = 0;
                 return gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(mode, sfcType, &number, t);
               });
           // The three walks are joined with &&, so the first one that fails keeps the others from
           // running, and its word is the one left in inner.
           return walked ? 0 : 7;
         };
         Outcome o{gen_Y5DoFilteredDifferenceCodeGeneration(s.cpu, generator, 0, 0, 0, kOwn), ""};
         if (isFailure(o.word) && isFailure(inner)) o.word = inner;
         return o;
       }},
      {"difference compiler run",
       [](Session& s) {
         GenRunCallback generator = [](std::uint16_t, intptr_t) -> std::int32_t { return 0; };
         return Outcome{gen_Y5DifferenceCompiler(s.cpu, generator, 0, kOwn), ""};
       }},
      {"difference compiler run, V712 form",
       [](Session& s) {
         // The same empty generator as for the first form of the compiler run; only the additional
         // argument of this form is different.
         GenRunCallback generator = [](std::uint16_t, intptr_t) -> std::int32_t { return 0; };
         return Outcome{gen_Y5DifferenceCompiler_V712(s.cpu, generator, 0, 3, kOwn), ""};
       }},
      {"sfc interpreter FB exchanged", [](Session& s) { return Outcome{gen_Y5SfcInterpreterFbExchange(s.b1, 300, kOwn), ""}; }},
      {"gen sfc diff charts",
       [](Session& s) {
         // A further FC of the SFC chart's body, altered: the difference
         // compiler lists it and the chart iteration sets its load state.
         std::string seen;
         // Everything happens in one transaction: the FC is made, tied to the chart's body and
         // marked as altered, then the compiler runs and the charts it lists are walked.
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           std::uint64_t program = 0, body = 0, fc = 0;
           if (!(st.go(srv_ReplicationIdGet(h, s.cpu, &program)) && st.go(srv_ReplicationIdGet(h, s.sfc, &body)) &&
                 st.go(srv_Y5BlockCreate(h, program, OK_Y5_FC, 79, body, &fc)) &&
                 st.go(srv_Y5SfcBodyMappingSet(h, body, 0, fc, 0)) &&
                 st.go(quassel_ctl_AlterationFlagSet(h, fc, 1, 1)) && st.go(srv_DifferenceCompilerTablesInit(h))))
             return false;
           // From this line on nothing returns early. The compiler's tables have been set up and
           // must be rejected on every way out, so failures are collected in good and the code
           // runs through to the rejection.
           bool good = st.go(srv_DifferenceCompiler(h, program, 0, 0, 0));
           for (std::int32_t mode = MODE_FIRST; good; mode = MODE_NEXT) {
             OutY5Sfc sfc;
             // Cleared for each chart, so that the flags in the text belong to the chart they
             // stand with.
             std::int32_t flag24 = 0, flag25 = 0, flagSequenceDb = 0;
             std::uint64_t r = gen_Y5DifferenceSfcCodeGenerator(mode, s.cpu, &sfc, &flag24, &flag25, &flagSequenceDb, h);
             // "No SFC" is the regular end of the walk. It is taken out before st.go, as it could
             // count as a failure there and end the step with it.
             if (tvtest::read(r).id == RES_NO_SFC) break;
             good = st.go(r);
             if (good)
               seen += std::to_string(sfc.chartId == s.sfc) + std::to_string(flag24) + std::to_string(flag25) +
                       std::to_string(flagSequenceDb) + " ";
           }
           std::int32_t state = 0;
           if (good) good = st.go(srv_StatesGet(h, fc, &state));
           seen += "state " + std::to_string(state);
           // Called even after a failure. Its own word goes through st.go only if all went well
           // before; otherwise the earlier failure stays the outcome of the step.
           std::uint64_t rejected = srv_DifferenceCompilerTablesReject(h);
           return good && st.go(rejected);
         });
         // The clean run must hand over the chart with its altered further
         // block, and leave that block in state 3.
         if (!isFailure(o.word) && (seen.rfind("11", 0) != 0 || seen.find("state 3") == std::string::npos))
           return unexpected(("the altered chart was not handed over: " + seen).c_str());
         o.out = seen;
         return o;
       }},
      {"gen comm ob behaviour determined",
       [](Session& s) { return Outcome{gen_Y5ObsIKBehaviorDetermine(s.cpu, kOwn), ""}; }},
      {"gen sfc diff types",
       [](Session& s) {
         // A further FC of the second CPU's SFC type, listed by the
         // difference compiler as the type's code-24 block: the type
         // iteration hands over the type and sets the FC's load state.
         std::string seen;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The program of the second CPU, which holds the SFC type. Its alteration flags are
           // cleared first, so that the compiler lists the seeded FC and not all that the set-up
           // made.
           std::uint64_t program = 0, fc = 0;
           // The session's making is no change: only the seeded FC is altered.
           if (!(st.go(srv_ReplicationIdGet(h, s.cpu2, &program)) &&
                 st.go(tms_AlterationFlagsResetAll(h, program)) &&
                 st.go(srv_Y5BlockCreate(h, program, OK_Y5_FC, 81, s.sfcType, &fc)) &&
                 st.go(srv_DifferenceCompilerTablesInit(h))))
             return false;
           // A test control tells the compiler to list this FC with code 24. The seed lives in the
           // process and not in the store, so an abort would not remove it.
           morrin_ctl_DifferenceSeed(program, fc, 24);
           bool good = st.go(srv_DifferenceCompiler(h, program, 0, 0, 0));
           // Cleared straight after the compiler has run and before its word is looked at, so a
           // failed run leaves no seed for the next injection in this process.
           morrin_ctl_DifferenceSeedsClear();
           for (std::int32_t mode = MODE_FIRST; good; mode = MODE_NEXT) {
             OutY5SfcType type;
             std::int32_t flag11 = 0, flag24 = 0, flag25 = 0, flagInstance = 0;
             std::uint64_t r = gen_Y5DifferenceSfcTypeCodeGenerator(mode, s.cpu2, &type, &flag11, &flag24, &flag25,
                                                                     &flagInstance, h);
             if (tvtest::read(r).id == RES_NO_SFC_TYPE) break;
             good = st.go(r);
             if (good) seen += std::to_string(type.typeId == s.sfcType) + std::to_string(flagInstance) + " ";
           }
           std::int32_t state = 0;
           // State is read in the same transaction and before the tables are rejected; the walk
           // above is what set it.
           if (good) good = st.go(srv_StatesGet(h, fc, &state));
           seen += "state " + std::to_string(state);
           std::uint64_t rejected = srv_DifferenceCompilerTablesReject(h);
           return good && st.go(rejected);
         });
         // The exact text: the type matched, 1, its instance flag not raised, 0, a space, then the
         // load state 3. A second type in the list would already be a mismatch.
         if (!isFailure(o.word) && seen != "10 state 3")
           return unexpected(("the altered SFC type was not handed over: " + seen).c_str());
         o.out = seen;
         return o;
       }},
      {"gen comm configurations paired",
       [](Session& s) {
         // The server's own step: a configuration of each CPU, paired, sending.
         return inOneTransaction([&s](Steps& st, std::uint16_t h) {
           // One configuration in each program, then the partner link between them, then the flag
           // in the first one's record. The flag has no setter in this list of calls and is
           // written directly.
           std::uint64_t program = 0, program2 = 0, partner = 0;
           if (!(st.go(srv_ReplicationIdGet(h, s.cpu, &program)) && st.go(srv_ReplicationIdGet(h, s.cpu2, &program2)) &&
                 st.go(srv_IkConfigCreate(h, program, &s.ikConfig)) && st.go(srv_IkConfigCreate(h, program2, &partner)) &&
                 st.go(srv_IkPartnerSet(h, s.ikConfig, partner))))
             return false;
           void* w = nullptr;
           if (!st.go(tms_ObjectWrite(h, s.ikConfig, &w))) return false;
           talvex::rec::ik_config::sendFlag.set(w, 1);
           return true;
         });
       }},
      {"gen comm stamps agreed",
       [](Session& s) { return Outcome{gen_Y5IkConsistensyFlagSet(s.cpu, s.ikConfig, 0, kOwn), ""}; }},
      {"gen comm consistency repaired", [](Session& s) { return Outcome{gen_Y5IkConsistencySet(s.cpu, kOwn), ""}; }},
      {"gen comm dbs marked to be generated",
       [](Session& s) { return Outcome{gen_Y5IKDbsSetToBeGenerated(s.cpu, 1, 1, kOwn), ""}; }},
      {"gen comm status blocks updated", [](Session& s) { return Outcome{gen_Y5IkStateParameterSet(s.cpu, kOwn), ""}; }},
      {"connect across cpus",
       [](Session& s) {
         InParaConnect request;
         std::memset(&request, 0, sizeof request);
         // Kind 11 is what sets this request apart from the connections within a CPU, which use
         // kind 1 in the same record.
         request.kind = 11;
         TvObjectId made = 0;
         return Outcome{jix_ParaConnectSet(s.ikIn, s.ikOut, &request, nullptr, &made, kOwn), ""};
       }},
      {"cross-cpu block moved to another task",
       [](Session& s) {
         // A list of one object. The array and the list only have to live for the call. The block
         // is the sender's, so its connection to the other CPU exists while it is moved from CYCLE
         // to TIMED_1S.
         const std::uint64_t ids[1] = {s.ikBlock};
         const RunSeqObjectList list = {ids, 1};
         return Outcome{gl_RunSeqElemsMove(&list, tvtest::taskOfCpu(s.cpu, "CYCLE"),
                                           tvtest::taskOfCpu(s.cpu, "TIMED_1S"), 0, kOwn),
                        ""};
       }},
      {"disconnect across cpus",
       [](Session& s) {
         InConnectOp op{0, 1};
         // The sink is named and the source left 0, the other way round from the first disconnect
         // step, where the source was named.
         return Outcome{jix_ParaConnectDelete(s.ikIn, 0, &op, kOwn), ""};
       }},
      {"import/export connect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         // Source and sink are swapped against the first connect step: now B2.OUT feeds B1.IN.
         // Both pins still exist after B1 changed its type.
         if (st.go(paraOf(s.b2, "OUT", &out)) && st.go(paraOf(s.b1, "IN", &in))) {
           IeaConnect request{};
           request.type = 1;
           TvObjectId made = 0;
           st.go(iea_ParaConnectSet(in, out, &request, &made, kOwn));
         }
         return st.o;
       }},
      {"import/export disconnect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.b2, "OUT", &out)) && st.go(paraOf(s.b1, "IN", &in))) {
           // The record has the same type as the one used for connecting, so that it describes the
           // connection to be taken away.
           IeaConnect request{};
           request.type = 1;
           st.go(iea_ParaConnectDelete(in, out, &request, kOwn));
         }
         return st.o;
       }},
      {"import/export multi connect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.b2, "OUT", &out)) && st.go(paraOf(s.b1, "IN", &in))) {
           IeaConnect request{};
           request.type = 1;
           // Receives a value of the multi form that the single form does not have. It is not part
           // of the text.
           std::int32_t output = 0;
           TvObjectId made = 0;
           st.go(iea_ParaMultiConnectSet(in, out, &request, &output, &made, kOwn));
         }
         return st.o;
       }},
      {"import/export multi disconnect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.b2, "OUT", &out)) && st.go(paraOf(s.b1, "IN", &in))) {
           IeaConnect request{};
           request.type = 1;
           st.go(iea_ParaMultiConnectDelete(in, out, &request, 0, kOwn));
         }
         return st.o;
       }},
      {"import/export connect again",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.b2, "OUT", &out)) && st.go(paraOf(s.b1, "IN", &in))) {
           IeaConnect request{};
           request.type = 1;
           // The same call as in the first step of this group. No disconnect step follows this
           // time, so the session goes on with the connection in place.
           TvObjectId made = 0;
           st.go(iea_ParaConnectSet(in, out, &request, &made, kOwn));
         }
         return st.o;
       }},
      {"import/export block info set",
       [](Session& s) {
         Steps st;
         InPtvBlockInfo in{};
         // Three flags with their values: id, symbol and comment. The records for the parameter
         // and the chart in the next steps work the same way.
         in.setIeaId = 1;
         in.ieaId = 5;
         in.setSymbol = 1;
         std::strcpy(in.symbol, "SY");
         in.setComment = 1;
         std::strcpy(in.comment, "c");
         st.go(iea_PtvBlockInfoSet(s.b2, &in, kOwn));
         return st.o;
       }},
      {"import/export parameter info set",
       [](Session& s) {
         Steps st;
         std::uint64_t in = 0;
         if (st.go(paraOf(s.b2, "IN", &in))) {
           InPtvParaInfo set{};
           set.setIeaId = 1;
           set.ieaId = 8;
           set.setPtvName = 1;
           std::strcpy(set.ptvName, "PN");
           // Carries no value of its own, unlike the flags above it, which each stand for the
           // field that follows.
           set.changeNotice = 1;
           st.go(iea_PtvParaInfoSet(in, &set, kOwn));
         }
         return st.o;
       }},
      {"import/export chart info set",
       [](Session& s) {
         Steps st;
         InPtvChartInfo in{};
         in.setIeaId = 1;
         in.ieaId = 3;
         in.setPtvType = 1;
         std::strcpy(in.ptvType, "T");
         st.go(iea_PtvChartInfoSet(s.c1, &in, kOwn));
         return st.o;
       }},
      {"run group create",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0, group = 0;
         std::uint16_t attribute = 0;
         GroupAttributes a{};
         std::strcpy(a.name, "RG1");
         std::strcpy(a.comment, "sweep group");
         // Phase 1 and reduction 4 at the start; the next step sets 3 and 8, and a later step
         // reads them back.
         a.phase = 1;
         a.reduction = 4;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn)) &&
             st.go(gl_GroupCreate(task, 0, &a, &group, &attribute, kOwn)))
           st.o.out = std::to_string(attribute);
         return st.o;
       }},
      {"run group properties set",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         ProcProperties p{3, 8};
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_ProcPropertiesSet(group, 0, &p, kOwn));
         return st.o;
       }},
      {"run group driver attributes set and deleted",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           TvObjectId group = 0, found = 0;
           DriverAttributes a{};
           a.bytes[3] = 7;
           // The attributes are set, found by the reader and deleted again in one transaction. The
           // chain leaves just the driver mark of B1 behind in the store.
           return st.go(gl_GroupIdGet(s.cpu, "RG1", &group, h)) && st.go(gl_ProcGroupDriverAttributesSet(group, &a, h)) &&
                  st.go(gl_ProcGroupsWithDriverAttributesGet(MODE_FIRST, s.cpu, &found, h)) &&
                  st.go(gl_ProcGroupDriverAttributesDelete(group, h)) && st.go(gl_BlockIsDriverCreatedSet(s.b1, 1, h));
         });
       }},
      {"tasks created",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           Y5TaskCreateRecord r{};
           std::strcpy(r.name, "SWEEP_T");
           std::strcpy(r.comment, "made by the sweep");
           r.sampleTime = 200;
           TvObjectId task = 0;
           OutObjectAsTask a{};
           TvObjectId g = 0;
           // The new task is asked for its own task entry within the same transaction, so the
           // reader has to see what is not committed yet. The name it delivers becomes the text.
           if (!st.go(tsk_Y5TaskCreate(s.cpu, &r, &task, h)) ||
               !st.go(gl_ObjectAsTasksGet(MODE_FIRST, task, &g, &task, &a, h)))
             return false;
           st.o.out = a.taskName;
           return true;
         });
       }},
      {"driver block created, connected and linked",
       [](Session& s) {
         TvObjectId cycle = 0;
         // The task and the source pin are looked up before the transaction begins. Each look-up
         // is a step part of its own and returns its word directly.
         if (std::uint64_t r = gl_AsTaskIdGet(s.cpu, "CYCLE", &cycle, kOwn); isFailure(r)) return Outcome{r, ""};
         std::uint64_t out = 0;
         if (std::uint64_t r = paraOf(s.b2, "OUT", &out); isFailure(r)) return Outcome{r, ""};
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           DriverBlockRecord r{};
           std::strcpy(r.name, "DRV1");
           std::strcpy(r.comment, "made by the driver tool");
           r.posX = 5;
           r.posY = 5;
           r.partition = 3;
           r.driverCreated = 1;
           TvObjectId block = 0, in = 0;
           const std::int32_t on = 1;
           const tagTOD tod{3, 4, 0, 0, 0, 0, 0};
           // The block is made in C1 and in the task CYCLE, then its input is found and fed by
           // B2.OUT. The link is added twice and removed once, so that adding an existing link and
           // removing one are both covered.
           if (!st.go(gl_DriverBlockCreate(s.type, s.c1, cycle, cycle, 1, &r, &block, h)) ||
               !st.go(gl_ParaIdGet(block, "IN", &in, h)) || !st.go(gl_DriverConnectionCreate(in, out, &on, h)) ||
               !st.go(gl_DriverLinkAdd(block, tod, h)) || !st.go(gl_DriverLinkAdd(block, tod, h)) ||
               !st.go(gl_DriverLinkRemove(block, tod, h)))
             return false;
           st.o.out = "linked";
           return true;
         });
       }},
      {"sfc system types replaced",
       [](Session& s) {
         Steps st;
         intptr_t messages = 0;
         st.go(sfc_SfcSystemBlocktypeReplace(s.cpu, &messages, kOwn));
         if (messages) {
           // The text is copied out before the list is released; afterwards the address is no
           // longer good.
           st.o.out = reinterpret_cast<const SrvMessage*>(messages)[0].text;
           srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         }
         return st.o;
       }},
      {"run group properties read",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         ProcProperties p{};
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_ProcPropertiesGet(group, 0, &p, kOwn));
         // Starts as 0/0 from the zeroed record. The text is written even after a failure, which
         // does no harm: for a failed step only the store is compared.
         st.o.out = std::to_string(p.phase) + "/" + std::to_string(p.reduction);
         return st.o;
       }},
      {"run group enable counted",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         // The third argument separates this step from the next, which passes 0 there and 0 as the
         // new state, so the group ends up disabled.
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_GroupEnableSet(group, 1, 1, kOwn));
         return st.o;
       }},
      {"run group enable mapped",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_GroupEnableSet(group, 0, 0, kOwn));
         return st.o;
       }},
      {"run objects attached",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         std::uint64_t ids[] = {s.b1, s.b2};
         // Points at the array above and counts two. The array has to stay in scope until the call
         // returns.
         RunSeqObjectList list{ids, 2};
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_RunSeqElemsAttach(&list, group, 0, kOwn));
         return st.o;
       }},
      {"run object selected",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         // Selects the entry of B1 within the group and not B1 as such. The next two steps work on
         // this selection.
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_AsTaskObjectSelect(1, group, s.b1, kOwn));
         return st.o;
       }},
      {"run selection copied",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0, cycle = 0;
         // Passed by address because the call may write to it. The copy puts B1 into CYCLE as
         // well, so that it keeps an entry there when the next step removes it from the group.
         std::int32_t mode = 1;
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn)) && st.go(gl_AsTaskIdGet(s.cpu, "CYCLE", &cycle, kOwn)))
           st.go(gl_ProcSeqElemCopy(group, cycle, 0, 0, &mode, kOwn));
         return st.o;
       }},
      {"run selection removed",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         // Works on the selection and empties it on every way out. That is why the step carries
         // the mark for it: after a failure the store may equal the one before with the selection
         // emptied.
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_ProcSeqElemRemoveV5_3(group, kOwn));
         return st.o;
       },
       0, true},
      {"run objects moved",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0, fast = 0;
         std::uint64_t ids[] = {s.b2};
         RunSeqObjectList list{ids, 1};
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn)) && st.go(gl_AsTaskIdGet(s.cpu, "TIMED_100MS", &fast, kOwn)))
           st.go(gl_RunSeqElemsMove(&list, group, fast, 0, kOwn));
         return st.o;
       }},
      // B2 runs only in the fast task: it gets a second entry in CYCLE, so
      // that taking it out of the fast task leaves it running.
      {"run objects detached",
       [](Session& s) {
         Steps st;
         TvObjectId fast = 0, cycle = 0;
         std::uint64_t ids[] = {s.b2};
         RunSeqObjectList list{ids, 1};
         if (!st.go(gl_AsTaskIdGet(s.cpu, "TIMED_100MS", &fast, kOwn)) ||
             !st.go(gl_AsTaskIdGet(s.cpu, "CYCLE", &cycle, kOwn)))
           return st.o;
         // The entry in CYCLE comes first and the detaching second, in one transaction. The other
         // way round B2 would be without an entry for a moment.
         return inOneTransaction([&](Steps& tx, std::uint16_t h) {
           return tx.go(gl_RunSeqElemsAttach(&list, cycle, 0, h)) && tx.go(gl_RunSeqElemsDetach(&list, fast, h));
         });
       }},
      {"run pointer set",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0, group = 0;
         // The pointer of the task is set to the group in it, so both are needed. For new entries
         // this marks the place behind the group.
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn)) && st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn)))
           st.go(gl_RunSeqPtrSet(task, group, 0, kOwn));
         return st.o;
       }},
      {"run default position set",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0, group = 0;
         std::int32_t mode = 2;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn)) && st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn)))
           st.go(gl_GroupPosDefaultSet(task, group, 0, &mode, kOwn));
         return st.o;
       }},
      // The program's run pointers and a task's optimizer switches; then B1
      // attached to the group again, moved from it to the slow task by the
      // first form of the selection's move and taken out of it by the first
      // form of the selection's removal (it keeps running in CYCLE).
      {"run pointers of the program set, global and local forms",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (!st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) return st.o;
         // Both forms get the task as container and as place, without an entry to point at.
         // Grouped, as a failed second call would otherwise leave the first pointer changed.
         return inOneTransaction([&](Steps& tx, std::uint16_t h) {
           return tx.go(gl_GlobalRunSeqPtrSet(task, task, 0, h)) && tx.go(gl_LocalRunSeqPtrSet(task, task, 0, h));
         });
       }},
      {"run optimizer switches set",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) st.go(gl_RtOptimizerSwitchesSet(task, 0x101, 0x2FF, kOwn));
         return st.o;
       }},
      {"run object attached to the group again",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         // B1 alone goes back into the group, since the earlier removal took it out. The next
         // steps need an entry there to select and to move.
         std::uint64_t ids[] = {s.b1};
         RunSeqObjectList list{ids, 1};
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_RunSeqElemsAttach(&list, group, 0, kOwn));
         return st.o;
       }},
      {"run object selected in the group",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_AsTaskObjectSelect(1, group, s.b1, kOwn));
         return st.o;
       }},
      {"run selection moved, first form",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0, slow = 0;
         std::int32_t mode = 1;
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn)) && st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &slow, kOwn)))
           st.go(gl_ProcSeqElemMove(group, slow, 0, 0, &mode, kOwn));
         return st.o;
       },
       0, true},
      {"run object selected in the slow task",
       [](Session& s) {
         Steps st;
         TvObjectId slow = 0;
         // The move has consumed the selection, so the entry has to be selected once more, now in
         // the task that it went to.
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &slow, kOwn))) st.go(gl_AsTaskObjectSelect(1, slow, s.b1, kOwn));
         return st.o;
       }},
      {"run selection removed, first form",
       [](Session& s) {
         Steps st;
         TvObjectId slow = 0;
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &slow, kOwn))) st.go(gl_ProcSeqElemRemove(slow, kOwn));
         return st.o;
       },
       0, true},
      {"run group renamed",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         // A full-size buffer, because the call takes the name without const. From here on the
         // group is found as RG2.
         char name[23] = "RG2";
         if (st.go(gl_GroupIdGet(s.cpu, "RG1", &group, kOwn))) st.go(gl_GroupRename(group, name, kOwn));
         return st.o;
       }},
      {"run group deleted",
       [](Session& s) {
         Steps st;
         TvObjectId group = 0;
         if (st.go(gl_GroupIdGet(s.cpu, "RG2", &group, kOwn))) st.go(gl_GroupDelete(group, kOwn));
         return st.o;
       }},
      {"run groups unused deleted", [](Session& s) { return Outcome{gl_GroupsUnusedDelete(s.cpu, kOwn), ""}; }},
      {"run task renamed",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         // TIMED_100MS is called FAST afterwards, so no step behind this one may look for the old
         // name.
         char name[23] = "FAST";
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_100MS", &task, kOwn))) st.go(gl_AsTaskRename(task, name, kOwn));
         return st.o;
       }},
      {"run task deleted",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (st.go(gl_AsTaskIdGet(s.cpu, "STARTUP", &task, kOwn))) st.go(gl_AsTaskDelete(task, kOwn));
         return st.o;
       }},
      {"block type created from a list",
       [](Session& s) {
         // The list owns its entries, and the call reads them through the chain from head(). It
         // must therefore stay alive until the call is done.
         tvtest::TypeList<TypeInterfaceEntry> l;
         listedType(&l, false);
         TvObjectId id = 0;
         Outcome o{typ_Y5BlockTypeCreate(s.cpu, sweepFamily(), l.head(), &id, kOwn), ""};
         s.listed = id;
         return o;
       }},
      {"block of a listed type create",
       [](Session& s) {
         std::uint64_t b = 0;
         // An instance of the type, so that the updates of the next steps have a block to bring in
         // line and do not just change the type.
         return Outcome{createBlock(s.c1, s.listed, "B9", 40, &b), ""};
       }},
      {"block type updated from a list",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         // The larger shape: IN1 gets the value 5 and IN2 is added. The create step used the
         // smaller one, so there is a difference in a value and one in the interface.
         listedType(&l, true);
         TvObjectId id = 0;
         // Neither 0 nor an address, so messageListText can tell an untouched variable from an
         // empty list.
         intptr_t messages = -1;
         Outcome o{typ_Y5BlockTypeUpdate(s.cpu, sweepFamily(), l.head(), &id, &messages, kOwn), ""};
         o.out = messageListText(messages);
         return o;
       }},
      {"block type updated by the server",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         // Back to the smaller shape, which drops IN2 again and returns IN1 to 1. The update by
         // the server thus has to remove a parameter where the one before added it.
         listedType(&l, false);
         // The id of the type goes in as well, whereas the form in the step before started from 0.
         TvObjectId id = s.listed;
         intptr_t messages = -1;
         Outcome o{typ_Y5BlockTypeUpdateV6_0(s.cpu, sweepFamily(), l.head(), &id, &messages, kOwn), ""};
         o.out = messageListText(messages);
         return o;
       }},
      {"structure data type created",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         // The structure comes first, its element A next, and an unnamed entry last. The order is
         // what expresses the nesting, as the entries themselves are a flat chain.
         l.add(TEK_INPUT, "ST", SRV_DT_STRUCT);
         tvtest::setValue(l.add(TEK_INPUT, "A", SRV_DT_INT), "3");
         l.add(TEK_INPUT, "", 44);
         TvObjectId id = 0;
         return Outcome{typ_Y5StructDataTypeCreate(s.cpu, l.head(), &id, kOwn), ""};
       }},
      {"structure data type created, V6_0 form",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         l.add(TEK_INPUT, "ST6", SRV_DT_STRUCT);
         tvtest::setValue(l.add(TEK_INPUT, "A", SRV_DT_INT), "3");
         l.add(TEK_INPUT, "", 44);
         TvObjectId id = 0;
         return Outcome{typ_Y5StructDataTypeCreateV6_0(s.cpu, l.head(), &id, kOwn), ""};
       }},
      {"Q2 block type created",
       [](Session& s) {
         tvtest::TypeList<Q2TypeInterfaceEntry> l;
         listedQ2Type(&l, false);
         TvObjectId id = 0;
         return Outcome{typ_Q2BlockTypeCreate(s.cpu, sweepFamily(), l.head(), &id, kOwn), ""};
       }},
      {"Q2 block type updated",
       [](Session& s) {
         tvtest::TypeList<Q2TypeInterfaceEntry> l;
         listedQ2Type(&l, true);
         TvObjectId id = 0;
         intptr_t messages = -1;
         Outcome o{typ_Q2BlockTypeUpdate(s.cpu, sweepFamily(), l.head(), &id, &messages, kOwn), ""};
         o.out = messageListText(messages);
         return o;
       }},
      {"block type created from a list, V6_0 form",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         listedType(&l, false);
         // Changed in the finished list, so that a second type is made instead of meeting the name
         // TL again. The entry is reached through head(), which is the header.
         std::strcpy(l.head()->name, "TL6");
         TvObjectId id = 0;
         return Outcome{typ_Y5BlockTypeCreateV6_0(s.cpu, sweepFamily(), l.head(), &id, kOwn), ""};
       }},
      {"Q2 structure data type created",
       [](Session& s) {
         tvtest::TypeList<Q2TypeInterfaceEntry> l;
         l.add(TEK_INPUT, "QST", SRV_DT_STRUCT);
         tvtest::setValue(l.add(TEK_INPUT, "A", SRV_DT_INT), "3");
         l.add(TEK_INPUT, "", 44);
         TvObjectId id = 0;
         return Outcome{typ_Q2StructDataTypeCreate(s.cpu, l.head(), &id, kOwn), ""};
       }},
      {"loading mode set", [](Session& s) { return Outcome{typ_Y5LoadingModeSet(s.cpu, 0, kOwn), ""}; }},
      {"gl y5state alteration flags reset",
       [](Session& s) {
         // Preset to a value that is no flag. The reset and the reading share a transaction, so
         // the text shows what the reset did before it was committed.
         std::int32_t flag = -1;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_Y5CollectiveAlterationFlagReset(s.cpu, h)) &&
                  st.go(gl_Y5CollectiveAlterationFlagGet(s.cpu, &flag, h));
         });
         o.out = std::to_string(flag);
         return o;
       }},
      {"gl y5state block folder stamp",
       [](Session& s) { return Outcome{gl_Y5BlockFolderModificationTimestampUpdate(s.cpu, kOwn), ""}; }},
      {"gl y5state audit trail flag",
       [](Session& s) {
         std::int32_t flag = -1;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Set through a chart and read through its CPU. The text therefore also shows whether
           // both ways lead to the same flag.
           return st.go(gl_AuditTrailFlagSet(s.c1, 1, h)) && st.go(gl_AuditTrailFlagGet(s.cpu, &flag, h));
         });
         o.out = std::to_string(flag);
         return o;
       }},
      {"tst resources marked to be loaded",
       [](Session& s) {
         // IN of B1 gets an element of a DB and two force slots of a pool DB;
         // the three modifiers mark them to be loaded.
         Steps first;
         std::uint64_t in = 0;
         if (!first.go(paraOf(s.b1, "IN", &in))) return first.o;
         std::string out;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           std::uint64_t program = 0, db = 0, pool = 0, element = 0, active = 0, value = 0;
           // Two DBs: 4901 with the parameter's own element at offset 4, and 4902 of kind 2, the
           // force pool, with one element for the forcing switch and one for the forced value.
           if (!st.go(srv_ReplicationIdGet(h, s.cpu, &program)) || !st.go(srv_Y5DbCreate(h, program, 4901, 0, 0, &db)) ||
               !st.go(srv_Y5DbElementCreate(h, db, in, 4, &element)) ||
               !st.go(srv_Y5DbCreate(h, program, 4902, 2, 0, &pool)) ||
               !st.go(srv_Y5DbElementCreate(h, pool, in, 0, &active)) ||
               !st.go(srv_Y5DbElementCreate(h, pool, in, 1, &value)) || !st.go(tst_Y5VarResrcModify(in, 0, h)) ||
               !st.go(tst_Y5ForceActiveResrcModify(in, h)) || !st.go(tst_Y5ForceValueResrcModify(in, h)))
             return false;
           // The load states of the DB and of both pool elements, in this order. Each modifier is
           // thereby checked by one number in the text.
           for (std::uint64_t marked : {db, active, value}) {
             std::int32_t state = -1;
             if (!st.go(srv_StatesGet(h, marked, &state))) return false;
             out += std::to_string(state) + " ";
           }
           return true;
         });
         o.out = out;
         return o;
       }},
      {"SFC block type copied", [](Session& s) { return Outcome{typ_SfcBlockTypeCopy(s.sfcType, s.cpu, 0, 0, kOwn), ""}; }},
      {"chart for copies create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "K1", &s.k1), ""}; }},
      {"objects copied from a list",
       [](Session& s) {
         // One node and no successor: the list names B2 alone. K1 is the target, so the listing in
         // the step after shows the copy.
         ObjectListNode node{s.b2, nullptr};
         intptr_t messages = 0;
         Outcome o{gl_BlocksCopy(&node, s.k1, 0, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"list copies listed", [](Session& s) { return listBlocks(s.k1); }},
      {"block to move create", [](Session& s) { return Outcome{createBlock(s.k1, s.type, "M1", 60, &s.m1), ""}; }},
      {"select for the general move", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.m1, kOwn), ""}; }},
      {"objects moved between charts",
       [](Session& s) {
         intptr_t messages = 0;
         // Moves the selected M1 from K1 to C1. The id of M1 stays good, as the alarm steps below
         // go on using it.
         Outcome o{gl_BlocksMoveV7_1(s.k1, s.c1, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      {"moved blocks listed", [](Session& s) { return listBlocks(s.c1); }},
      {"virtual block made",
       [](Session& s) {
         // A block marked virtual (it stands for one not there yet), of a
         // type that also runs in the start-up task.
         Steps st;
         std::uint16_t h = 0;
         // Begun by hand, because the block's record is written between the server's calls and the
         // id may be kept only after the commit.
         if (!st.go(tms_TransactionBegin(0xFFFF, TM_WRITE, &h))) return st.o;
         JixBlockCreateInput in;
         std::memset(&in, 0, sizeof in);
         // Three bytes without a terminator; the zeroed record supplies it.
         std::memcpy(in.name, "VB1", 3);
         JixBlockCreateResult out;
         std::memset(&out, 0, sizeof out);
         void* w = nullptr;
         std::uint64_t body = 0, task = 0;
         if (st.go(jix_BlockCreate(s.c1, s.type, &in, 0, 0, 0, 0, &out, h)) &&
             st.go(tms_ObjectWrite(h, out.block, &w))) {
           // Written into the record directly, behind the back of the creator. That is the reason
           // for the recount of the placements that follows.
           talvex::rec::block::marker.set(w, 1);
           if (st.go(srv_ReplicationIdGet(h, s.c1, &body)) && st.go(srv_PlacementRecount(h, body)) &&
               st.go(srv_TasklistObjectSet(h, s.type, "STARTUP", &task)) && st.go(tms_TransactionCommit(h))) {
             // Set after the commit has gone through, so the session never holds the id of a block
             // whose creation was taken back.
             s.v1 = out.block;
             return st.o;
           }
         }
         // All failures end here, including a refused commit. The good way has returned above, so
         // a committed transaction is not aborted.
         tms_TransactionAbort(h);
         return st.o;
       }},
      {"virtual block placed",
       [](Session& s) {
         // Placing it in another chart is more than a move for a virtual block, as the set-up in
         // the step before gave its type an entry for a further task.
         JixPosition at{30, 12, 0};
         return Outcome{jix_BlockMoveAndPosSet(s.v1, s.c2, &at, kOwn), ""};
       }},
      {"message object made",
       [](Session& s) {
         // The server's own step: a message object under the moved block with
         // a host object for its texts.
         Steps st;
         std::uint16_t h = 0;
         if (!st.go(tms_TransactionBegin(0xFFFF, TM_WRITE, &h))) return st.o;
         std::uint64_t message = 0;
         // Names an object of the host for the alarm texts. It is tied to the message object by a
         // link, so that the text steps that follow have a place to write to.
         OD host{0x1200002, 5, 0, 0, 0x1100001, 1};
         if (st.go(srv_MessageObjectCreate(h, s.m1, 0, &message)) &&
             st.go(srv_LinkAdd(h, message, 0, SRV_HOST_LINK_ALARM_TEXTS, &host, nullptr, 0)) && st.go(tms_TransactionCommit(h)))
           return st.o;
         tms_TransactionAbort(h);
         return st.o;
       }},
      {"alarm text set",
       [](Session& s) {
         OutAlarmText a{};
         a.number = 2;
         std::strcpy(a.text, "pump dry");
         return Outcome{gl_AlarmTextSet(s.m1, &a, kOwn), ""};
       }},
      {"alarm block written",
       [](Session& s) {
         OutEDCAlarm in{};
         // Texts 0 and 3 are flagged and filled, the ones between are left alone. The gap matters:
         // a writer that ignored the flags would clear the texts in between.
         in.flags[0] = in.flags[3] = 1;
         std::strcpy(in.alarms[0], "first");
         std::strcpy(in.alarms[3], "fourth");
         return Outcome{gl_EDCAlarmWrite(s.m1, &in, kOwn), ""};
       }},
      {"alarm block written, V5_2 form",
       [](Session& s) {
         OutEDCAlarmV5_2 in{};
         // Index 1, which the step before left out, through the older layout.
         in.flags[1] = 1;
         std::strcpy(in.alarms[1], "second");
         return Outcome{gl_EDCAlarmWriteV5_2(s.m1, &in, kOwn), ""};
       }},
      {"alarm texts read",
       [](Session& s) {
         Outcome o;
         OutAlarmText a{};
         // The loop ends with the first word that is not plain success. The limit on the length of
         // the text is for a reader that would not come to an end.
         for (std::int32_t mode = MODE_FIRST; o.out.size() < 64; mode = MODE_NEXT) {
           o.word = gl_AlarmTextsGet(mode, s.m1, &a, kOwn);
           if (isFailure(o.word) || idOf(o.word) != 0) break;
           o.out += std::string(a.text) + ";";
         }
         return o;
       }},
      {"EM control strategy inserted",
       [](Session& s) {
         EmName n{};
         std::strcpy(n.name, "CS1");
         EmControlStrategyRecordV6_2 r{};
         std::strcpy(r.displayText, "first");
         r.displayTextGiven = 1;
         TvObjectId id = 0;
         Outcome o{em_ControlStrategyInsertV6_2(0, s.type, n, r, 0, &id, kOwn), ""};
         // Several later steps depend on this id, up to the one that deletes the strategy as the
         // last of the EM data. It is taken over only if the insertion held.
         if (!isFailure(o.word)) s.emCs = id;
         return o;
       }},
      {"EM setpoint inserted",
       [](Session& s) {
         EmName n{};
         std::strcpy(n.name, "SP1");
         EmSetpointRecordV6_2 r{};
         // The value, 2.5, has to be a text that fits this type. The step that turns the setpoint
         // into an INT gives a new value, 3, in the same call for the same reason.
         r.dataType = 4;  // REAL
         std::strcpy(r.text24, "SP1");
         std::strcpy(r.values[0].text, "2.5");
         std::strcpy(r.displayText, "Disp");
         r.displayTextGiven = 1;
         TvObjectId id = 0;
         Outcome o{em_SetpointInsertV6_2(0, s.type, n, r, 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emSp = id;
         return o;
       }},
      {"EM setpoint read for a block",
       [](Session& s) {
         OutEmParaTypeV6_2 t{};
         OutEmParaValuesV6_2 v{};
         Outcome o{em_ParaTypeGetV6_2(s.b2, s.emSp, &t, &v, kOwn), ""};
         // The mask is included because it describes which parts come from the block and which
         // from the type, and a lost read could change it without touching the texts.
         o.out = std::string(t.name) + "/" + t.displayText + "/" + v.value1 + "/" + std::to_string(v.mask);
         return o;
       }},
      {"EM setpoint updated for a block",
       [](Session& s) {
         EmSetpointRecordV6_2 r{};
         std::strcpy(r.values[0].text, "4.5");
         // Each part of the record has its own flag. Here the first value and the short text are
         // given, for the block B2 alone; the type keeps 2.5.
         r.values[0].given = 1;
         std::strcpy(r.shortText, "bar");
         r.shortTextRequest = 1;
         return Outcome{em_SetpointUpdateV6_2(0, s.b2, s.emSp, r, kOwn), ""};
       }},
      {"EM setpoint data type changed",
       [](Session& s) {
         EmSetpointRecordV6_2 r{};
         // No block is named in the call below, so the type itself is changed, not one instance.
         r.dataType = 2;  // INT
         r.dataTypeGiven = 1;
         std::strcpy(r.values[0].text, "3");
         r.values[0].given = 1;
         return Outcome{em_SetpointUpdateV6_2(0, 0, s.emSp, r, kOwn), ""};
       }},
      {"EM setpoint inserted by the V6_1 form",
       [](Session& s) {
         EmSetpointRecordV6_1 r{};
         r.dataType = 2;  // INT
         std::strcpy(r.text24, "SP2");
         std::strcpy(r.values[0].text, "1");
         TvObjectId id = 0;
         // The new id is not kept. This setpoint is not deleted by id later, unlike the one the
         // session holds.
         return Outcome{em_SetpointInsertV6_1(0, s.type, emName("SP2"), r, 0, &id, kOwn), ""};
       }},
      // The oldest setpoint records are refused for data of this version.
      {"EM setpoint insert by the oldest form refused",
       [](Session& s) {
         EmSetpointRecord r{};
         r.dataType = 4;  // REAL
         std::strcpy(r.text24, "SP3");
         std::strcpy(r.values[0].text, "0.5");
         TvObjectId id = 0;
         return Outcome{em_SetpointInsert(0, s.type, emName("SP3"), r, 0, &id, kOwn), ""};
       },
       RES_STRUCTURE_FIXED},
      {"EM setpoint updated by the V6_1 form",
       [](Session& s) {
         EmSetpointRecordV6_1 r{};
         std::strcpy(r.comment, "first");
         r.commentGiven = 1;
         return Outcome{em_SetpointUpdateV6_1(0, 0, s.emSp, r, kOwn), ""};
       }},
      {"EM setpoint update by the oldest form refused",
       [](Session& s) {
         EmSetpointRecord r{};
         std::strcpy(r.comment, "second");
         r.commentGiven = 1;
         return Outcome{em_SetpointUpdate(0, 0, s.emSp, r, kOwn), ""};
       },
       RES_STRUCTURE_FIXED},
      {"EM setpoint taken out of a control strategy",
       [](Session& s) { return Outcome{em_CSSetpointsSet(s.type, s.emCs, s.emSp, 0, kOwn), ""}; }},
      {"EM parameter type moved", [](Session& s) { return Outcome{em_ParaTypeMove(0, s.emSp, 0, kOwn), ""}; }},
      {"EM parameter type renamed",
       [](Session& s) {
         EmName n{};
         std::strcpy(n.name, "Setpoint 1");
         return Outcome{em_ParaTypeRename(0, s.emSp, n, kOwn), ""};
       }},
      {"EM parameter type deleted", [](Session& s) { return Outcome{em_ParaTypeDelete(0, s.emSp, kOwn), ""}; }},
      {"EM last parameter type deleted", [](Session& s) { return Outcome{em_ParaTypeDelete(0, s.emCs, kOwn), ""}; }},
      // The other kinds of EM parameter types, each made, changed and deleted
      // again, so that the block type ends without EM data as before.
      {"EM timer inserted",
       [](Session& s) {
         EmTimerRecord r{};
         std::strcpy(r.text24, "TIM");
         std::strcpy(r.value, "T#1S");
         TvObjectId id = 0;
         std::string text;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The type is read back within the same transaction, so the text shows the new timer
           // before it is committed. If the read fails, the insertion goes too.
           return st.go(em_TimerInsert(0, s.type, emName("TM1"), r, 0, &id, h)) && st.go(emTypeText(id, &text, h));
         });
         if (!isFailure(o.word)) s.emTimer = id, o.out = text;
         return o;
       }},
      {"EM OP text inserted",
       [](Session& s) {
         TvObjectId id = 0;
         Outcome o{em_OPTextInsert(0, s.type, emName("OP1"), emText(5), 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emOp = id;
         return o;
       }},
      {"EM position text inserted",
       [](Session& s) {
         TvObjectId id = 0;
         Outcome o{em_PosiTextInsert(0, s.type, emName("PT1"), emText(4), 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emPosi = id;
         return o;
       }},
      {"EM parameter inserted",
       [](Session& s) {
         EmParameterRecordV6_2 r{};
         // Given again in the update records, including the older forms: the kind tells the call
         // which sort of parameter it is dealing with.
         r.kind = 3;
         r.dataType = EDT_INT;
         std::strcpy(r.text24, "PAR");
         std::strcpy(r.value, "4");
         TvObjectId id = 0;
         std::string text;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(em_EMParameterInsertV6_2(0, s.type, emName("P1"), r, 0, &id, h)) &&
                  st.go(emTypeText(id, &text, h));
         });
         if (!isFailure(o.word)) s.emPar = id, o.out = text;
         return o;
       }},
      {"EM block parameter inserted",
       [](Session& s) {
         EmBlockRecord r{};
         std::strcpy(r.text24, "BLK");
         // The block type is named and not given by id. A later step binds the parameter to T
         // instead.
         std::strcpy(r.blockTypeName, "T2");
         TvObjectId id = 0;
         Outcome o{em_BlockInsert(0, s.type, emName("EB1"), r, 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emBlk = id;
         return o;
       }},
      {"EM control strategy inserted in the first layout",
       [](Session& s) {
         EmControlStrategyRecord r{};
         TvObjectId id = 0;
         Outcome o{em_ControlStrategyInsert(0, s.type, emName("CS2"), r, 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emCs2 = id;
         return o;
       }},
      {"EM boolean setpoint inserted",
       [](Session& s) {
         EmSetpointRecordV6_2 r{};
         // A BOOL setpoint, because the steps behind it give it enumeration texts, one per value.
         r.dataType = EDT_BOOL;
         r.dataTypeGiven = 1;
         std::strcpy(r.text24, "ON");
         r.text24Given = 1;
         TvObjectId id = 0;
         Outcome o{em_SetpointInsertV6_2(0, s.type, emName("ON"), r, 0, &id, kOwn), ""};
         if (!isFailure(o.word)) s.emOn = id;
         return o;
       }},
      {"EM enumeration entry inserted",
       [](Session& s) {
         EmEnumText e{};
         // Value 0 gets the text Open, becomes Shut in the next step and is removed as Shut two
         // steps later; each step has to name the text in force.
         std::strcpy(e.text, "Open");
         return Outcome{em_EnumInsert(0, s.emOn, e, 0, kOwn), ""};
       }},
      {"EM enumeration entry updated",
       [](Session& s) {
         EmEnumText e{};
         std::strcpy(e.text, "Shut");
         return Outcome{em_EnumUpdate(0, s.emOn, e, 0, kOwn), ""};
       }},
      {"EM enumerations listed",
       [](Session& s) {
         return walk([&](std::int32_t mode, std::string* item) {
           OutEmEnum e{};
           std::uint64_t r = em_EnumsGet(mode, s.emOn, &e, kOwn);
           *item = std::string(e.text) + "=" + std::to_string(e.value);
           return r;
         });
       }},
      {"EM enumeration entry removed",
       [](Session& s) {
         EmEnumText e{};
         std::strcpy(e.text, "Shut");
         return Outcome{em_EnumRemove(0, s.emOn, e, 0, kOwn), ""};
       }},
      {"EM control strategy updated",
       [](Session& s) {
         EmControlStrategyRecordV6_2 r{};
         std::strcpy(r.displayText, "Manual");
         r.displayTextGiven = 1;
         return Outcome{em_ControlStrategyUpdateV6_2(0, s.emCs2, r, kOwn), ""};
       }},
      {"EM control strategy updated by the older form",
       [](Session& s) {
         EmControlStrategyRecord r{};
         std::strcpy(r.comment, "by hand");
         r.commentGiven = 1;
         return Outcome{em_ControlStrategyUpdate(0, s.emCs2, r, kOwn), ""};
       }},
      {"EM timer updated",
       [](Session& s) {
         EmTimerRecord r{};
         std::strcpy(r.value, "T#2S");
         r.valueGiven = 1;
         return Outcome{em_TimerUpdate(0, 0, s.emTimer, r, kOwn), ""};
       }},
      {"EM OP text updated", [](Session& s) { return Outcome{em_OPTextUpdate(0, s.emOp, emText(9), kOwn), ""}; }},
      {"EM position text updated",
       [](Session& s) { return Outcome{em_PosiTextUpdate(0, s.emPosi, emText(3), kOwn), ""}; }},
      {"EM parameter updated for a block",
       [](Session& s) {
         EmParameterRecordV6_2 r{};
         r.kind = 3;
         // The value is set for B2, while the timer update above names no block and so changes the
         // type.
         std::strcpy(r.value, "11");
         r.valueGiven = 1;
         return Outcome{em_EMParameterUpdateV6_2(0, s.b2, s.emPar, r, kOwn), ""};
       }},
      {"EM parameters inserted and updated by the older forms",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The record of the first insertion is reused for the second with another text and
           // value; only the form of the call differs. The updates then do the same with one
           // record for both parameters.
           EmParameterRecordV6_1 a{};
           a.kind = 3;
           a.dataType = 2;  // INT
           std::strcpy(a.text24, "P7");
           std::strcpy(a.value, "1");
           TvObjectId first = 0, second = 0;
           if (!st.go(em_EMParameterInsertV6_1(0, s.type, emName("P7"), a, 0, &first, h))) return false;
           std::strcpy(a.text24, "P8");
           std::strcpy(a.value, "2");
           if (!st.go(em_EMParameterInsert(0, s.type, emName("P8"), a, 0, &second, h))) return false;
           EmParameterRecordV6_1 u{};
           u.kind = 3;
           std::strcpy(u.comment, "seventh");
           u.commentGiven = 1;
           if (!st.go(em_EMParameterUpdateV6_1(0, 0, first, u, h))) return false;
           std::strcpy(u.comment, "eighth");
           return st.go(em_EMParameterUpdate(0, 0, second, u, h));
         });
       }},
      {"EM block parameter rebound",
       [](Session& s) {
         EmBlockRecord r{};
         std::strcpy(r.blockTypeName, "T");
         // With the type's name alone the record would only carry a text. The rebind flag asks for
         // the parameter to be tied to the newly named type as well.
         r.blockTypeNameGiven = 1;
         r.rebind = 1;
         return Outcome{em_BlockUpdate(0, s.emBlk, r, kOwn), ""};
       }},
      {"EM manual batch attribute set", [](Session& s) { return Outcome{em_BatchAttrManualSet(s.type, 1, kOwn), ""}; }},
      {"EM batch category set", [](Session& s) { return Outcome{em_BatchCategorySet(s.sfcType, 0x1234, kOwn), ""}; }},
      {"EM default control strategy set",
       [](Session& s) { return Outcome{em_DefaultCSSet(s.type, s.emCs2, kOwn), ""}; }},
      {"EM default control strategy set by number",
       [](Session& s) { return Outcome{em_DefaultCSNumberSet(s.type, 1, kOwn), ""}; }},
      {"EM contact block type added", [](Session& s) { return Outcome{em_ContactBlockTypeUpdate(s.type, "T2", kOwn), ""}; }},
      {"EM contact block type removed through a block",
       [](Session& s) { return Outcome{em_ContactBlockTypeUpdate(s.b2, "T2", kOwn), ""}; }},
      {"EM parameter types listed",
       [](Session& s) {
         return walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           std::uint64_t r = em_ParaTypesGet(mode, 256, s.type, &id, kOwn);
           // Only a plain success is followed by a second read. At the last entry or at the end
           // the walk's own word is handed on, so it stops the loop.
           if (isFailure(r) || idOf(r) != 0) return r;
           // Its word takes the place of the first one, so a failed read of the details ends the
           // walk as a failure.
           return emTypeText(id, item);
         });
       }},
      {"EM parameter types of every kind deleted",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // All seven types that the steps above kept, in one transaction. With a commit for
           // each, a fault in the middle would leave the block type with half of its EM data.
           for (std::uint64_t id : {s.emTimer, s.emOp, s.emPosi, s.emPar, s.emBlk, s.emOn, s.emCs2})
             if (!st.go(em_ParaTypeDelete(0, id, h))) return false;
           return true;
         });
       }},
      {"plant folder for control modules",
       [](Session& s) {
         // Laid out as type and id followed by zeros. The folder belongs to the host, and the same
         // number 0x7A01 is used wherever a chart is related to it.
         const std::int32_t folder[6] = {TOD_TYPE_THC, 0x7A01, 0, 0, 0, 0};
         host_ctl_ObjectPut(1, folder, "Area");
         Outcome o;
         // C3 gets the control module (C1 carries an import/export type).
         if (std::uint32_t e = host_ctl_ThcRelate(0x7A01, s.c3)) rms_ResultSet(e, 1, 0, &o.word);
         return o;
       }},
      {"isa control module create",
       [](Session& s) {
         CtrlEle e{};
         e.kind = COK_CTRL_MODULE;
         std::strcpy(e.name, "M");
         TvObjectId id = 0;
         // C3: C1 carries an import/export type, which keeps control modules off it.
         Outcome o{isa_CtrlObjectCreate(0, s.c3, &e, &id, kOwn), ""};
         if (!isFailure(o.word)) s.ctrlModule = id;
         o.out = e.name;
         return o;
       }},
      {"isa control variable create for a pin",
       [](Session& s) {
         return onPin(s.b1, "IN", [&s](Steps& st, std::uint64_t in) {
           // No name is given: the variable is made for a pin, and the name and direction that the
           // call fills in are the step's result.
           CtrlEle e{};
           e.kind = COK_CTRL_VARIABLE;
           TvObjectId id = 0;
           if (st.go(isa_CtrlObjectCreate(s.ctrlModule, in, &e, &id, kOwn))) s.ctrlVar = id;
           st.o.out = std::string(e.name) + "/" + std::to_string(e.direction);
         });
       }},
      {"isa control objects read",
       [](Session& s) {
         Outcome o;
         for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
           CtrlEle e{};
           TvObjectId id = 0;
           o.word = isa_CtrlEleGet(mode, s.ctrlModule, 0, &e, &id, kOwn);
           // Success and "last item" are the two answers that bring an object. Anything else,
           // failure or not, ends the loop before the name is used.
           if (idOf(o.word) != 0 && idOf(o.word) != RES_LAST_ITEM) break;
           o.out += std::string(e.name) + " ";
           if (idOf(o.word) == RES_LAST_ITEM) break;
         }
         return o;
       }},
      {"isa control module attributes set",
       [](Session& s) {
         CtrlModuleAttr a{};
         // Each attribute is a pair of state and value, and ATTR_WRITE marks the ones to be
         // written. The record is zeroed, so the attributes not named here carry no such mark.
         a.Comment.state = ATTR_WRITE;
         std::strcpy(a.Comment.value, "group");
         a.TypeName.state = ATTR_WRITE;
         std::strcpy(a.TypeName.value, "T1");
         return Outcome{isa_CtrlModuleAttrSet(s.ctrlModule, &a, kOwn), ""};
       }},
      {"isa second control variable create",
       [](Session& s) {
         CtrlEle e{};
         e.kind = COK_CTRL_VARIABLE;
         std::strcpy(e.name, "V2");
         TvObjectId id = 0;
         // No pin is given, which makes it a free variable with the name V2. It serves as partner
         // for the connection steps and carries the reference and the signal connector.
         Outcome o{isa_CtrlObjectCreate(s.ctrlModule, 0, &e, &id, kOwn), ""};
         if (!isFailure(o.word)) s.ctrlVar2 = id;
         return o;
       }},
      {"isa control variables connected", [](Session& s) { return Outcome{isa_ConnectSet(s.ctrlVar, s.ctrlVar2, kOwn), ""}; }},
      {"isa control variables disconnected",
       [](Session& s) { return Outcome{isa_ConnectDelete(s.ctrlVar, s.ctrlVar2, kOwn), ""}; }},
      {"isa reference set",
       [](Session& s) {
         CtrlReference ref{};
         ref.kind = 21;
         // The same text is needed to take the reference away again further down, as references
         // are deleted by text.
         std::strcpy(ref.text, "Unit.Value");
         return Outcome{isa_ReferenceSet(s.ctrlVar2, &ref, kOwn), ""};
       }},
      {"isa signal connector create",
       [](Session& s) { return Outcome{isa_CtrlSignalConnectorCreate(s.ctrlVar2, "\"SIG1\"", 0, kOwn), ""}; }},
      {"isa control variable attributes set",
       [](Session& s) {
         CtrlVariableAttr a{};
         a.Comment.state = ATTR_WRITE;
         std::strcpy(a.Comment.value, "level");
         a.Direction.state = ATTR_WRITE;
         a.Direction.value = 3;
         return Outcome{isa_CtrlVariableAttrSet(s.ctrlVar2, &a, kOwn), ""};
       }},
      {"isa control attributes set by sub-kind",
       [](Session& s) {
         CtrlModuleAttr a{};
         a.Comment.state = ATTR_WRITE;
         std::strcpy(a.Comment.value, "second group");
         return Outcome{isa_CtrlAttrSet(s.ctrlModule, &a, kOwn), ""};
       }},
      {"isa reference delete", [](Session& s) { return Outcome{isa_ReferenceDelete(s.ctrlVar2, "Unit.Value", kOwn), ""}; }},
      // The connector is found by the connector reader, then deleted.
      {"isa signal connector delete",
       [](Session& s) {
         Steps st;
         char name[ISA_CONNECTOR_NAME_SIZE] = {};
         TvObjectId connector = 0;
         if (!st.go(isa_CtrlSignalConnectorsGet(MODE_FIRST, s.ctrlVar2, name, &connector, kOwn))) return st.o;
         // A good word without a connector would lead to a deletion of object 0. The session then
         // is not as built, since the connector was made a few steps before.
         if (!connector) return unexpected("no signal connector");
         st.go(isa_CtrlSignalConnectorDelete(s.ctrlVar2, connector, kOwn));
         return st.o;
       }},
      {"isa messages on one pin",
       [](Session& s) {
         std::uint64_t out = 0;
         if (std::uint64_t r = paraOf(s.b1, "OUT", &out); isFailure(r)) return Outcome{r, ""};
         std::uint64_t first = 0;
         // Both messages are made in one transaction and tied to the same output. The step after
         // next deletes the first one, and must leave the second on the pin.
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           for (const char* name : {"ALM1", "ALM2"}) {
             CtrlEle e{};
             e.kind = COK_MESSAGE;
             std::strcpy(e.name, name);
             TvObjectId id = 0;
             if (!st.go(isa_CtrlObjectCreate(s.ctrlModule, out, &e, &id, h))) return false;
             // Holds the id of the first message only. It goes into the session after the commit,
             // since an aborted transaction leaves no message behind.
             if (!first) first = id;
           }
           return true;
         });
         if (!isFailure(o.word)) s.message1 = first;
         return o;
       }},
      {"isa message attributes set",
       [](Session& s) {
         MessageAttr a{};
         a.MsgAttr6.state = ATTR_WRITE;
         std::strcpy(a.MsgAttr6.value, "level high");
         return Outcome{isa_MessageAttrSet(s.message1, &a, kOwn), ""};
       }},
      {"isa first message of a pin deleted",
       [](Session& s) { return Outcome{isa_CtrlObjectDelete(s.message1, 0, kOwn), ""}; }},
      {"isa control module copy",
       [](Session& s) {
         TvObjectId copy = 0;
         // The copy goes to the chart C2 as its own module, and the next step deletes it again;
         // the original stays for the steps that follow.
         Outcome o{isa_CtrlObjectCopy(s.ctrlModule, s.c2, 0, &copy, kOwn), ""};
         if (!isFailure(o.word)) s.ctrlCopy = copy;
         return o;
       }},
      {"isa control object delete", [](Session& s) { return Outcome{isa_CtrlObjectDelete(s.ctrlCopy, 0, kOwn), ""}; }},
      // An equipment module on a chart of the plant folder, with a command,
      // a status, a phase and a control-module assignment under it.
      {"isa equipment chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "EQC", &s.eqChart), ""}; }},
      {"isa equipment chart into the plant folder",
       [](Session& s) {
         Outcome o;
         if (std::uint32_t e = host_ctl_ThcRelate(0x7A01, s.eqChart)) rms_ResultSet(e, 1, 0, &o.word);
         return o;
       }},
      {"isa equipment module and its parts create",
       [](Session& s) {
         // The five ids are gathered in a copy of the session. It replaces the session only if the
         // transaction was committed, so a failure halfway leaves none of the ids behind.
         Session made = s;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Writes the id only after a good call and answers false otherwise, which ends the
           // chain below. The outcome is already in st by then.
           auto create = [&](std::uint64_t parent, std::uint64_t object, std::int32_t kind, const char* name,
                             std::uint64_t* id) {
             CtrlEle e{};
             e.kind = kind;
             std::strcpy(e.name, name);
             TvObjectId got = 0;
             if (!st.go(isa_CtrlObjectCreate(parent, object, &e, &got, h))) return false;
             *id = got;
             return true;
           };
           // The order is needed: the module has to exist first, because its id is the parent of
           // the other four. The assignment gets an empty name.
           return create(0, s.eqChart, COK_EQUIP_MODULE, "EQ", &made.equip) &&
                  create(made.equip, 0, COK_COMMAND, "CMD", &made.command) &&
                  create(made.equip, 0, COK_STATUS, "STS", &made.status) &&
                  create(made.equip, 0, COK_EQUIP_PHASE, "PH", &made.phase) &&
                  create(made.equip, 0, COK_CTRL_MODULE_ASSIGNMENT, "", &made.assignment);
         });
         if (!isFailure(o.word)) s = made;
         return o;
       }},
      {"isa equipment attributes set by kind",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // One record for four kinds of object. Comment and sample time are marked for writing,
           // and each of the four setters takes what applies to its kind.
           CtrlModuleAttr a{};
           a.Comment.state = ATTR_WRITE;
           std::strcpy(a.Comment.value, "dosing");
           a.SampleTime.state = ATTR_WRITE;
           std::strcpy(a.SampleTime.value, "1s");
           return st.go(isa_EquipModuleAttrSet(s.equip, &a, h)) && st.go(isa_CommandAttrSet(s.command, &a, h)) &&
                  st.go(isa_StatusAttrSet(s.status, &a, h)) && st.go(isa_EquipPhaseAttrSet(s.phase, &a, h));
         });
       }},
      {"isa control module assignment attributes set",
       [](Session& s) {
         CtrlModuleAssignmentAttr a{};
         a.Comment.state = ATTR_WRITE;
         std::strcpy(a.Comment.value, "for the dosing unit");
         return Outcome{isa_CtrlModuleAssignmentAttrSet(s.assignment, &a, kOwn), ""};
       }},
      // A message of the control module tied to a pin afterwards and untied
      // again, and an attribute of the equipment module tied to a block.
      {"isa message tied to a pin and untied",
       [](Session& s) {
         std::uint64_t out = 0;
         if (std::uint64_t r = paraOf(s.b1, "OUT", &out); isFailure(r)) return Outcome{r, ""};
         // Made without a pin, tied to it with 1 and untied with 0. The message stays in the
         // store, free again, so the pin ends as it began.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           CtrlEle e{};
           e.kind = COK_MESSAGE;
           std::strcpy(e.name, "TIED");
           TvObjectId message = 0;
           return st.go(isa_CtrlObjectCreate(s.ctrlModule, 0, &e, &message, h)) &&
                  st.go(isa_CtrlObjectToJixObjectAssign(message, out, 1, h)) &&
                  st.go(isa_CtrlObjectToJixObjectAssign(message, out, 0, h));
         });
       }},
      {"isa block on the control module's chart create",
       [](Session& s) { return Outcome{createBlock(s.c3, s.type, "CB1", 50, &s.ctrlBlock), ""}; }},
      // A sub-module of the control module for the block, with one attribute
      // tied to it.
      {"isa control module attribute tied to a block",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           CtrlEle e{};
           e.kind = COK_CTRL_MODULE;
           std::strcpy(e.name, "SUB");
           TvObjectId sub = 0;
           // The sub-module is made for the block, and then a single attribute of it is tied to
           // the same block. The id is needed only within the transaction.
           return st.go(isa_CtrlObjectCreate(s.ctrlModule, s.ctrlBlock, &e, &sub, h)) &&
                  st.go(isa_CtrlObjectAttrToJixObjectAttrAssign(sub, 3, s.ctrlBlock, 1, h));
         });
       }},
      {"isa textual references of a control variable connected",
       [](Session& s) { return Outcome{isa_CtrlTextualReferenceConnect(s.ctrlVar2, kOwn), ""}; }},
      {"isa textual references of a control module connected, long form",
       [](Session& s) {
         // Stays -1 if the call does not count, which would differ from a count of 0 for nothing
         // to connect.
         std::int32_t count = -1;
         Outcome o{gl_CtrlTextualReferencesConnectAll(s.ctrlModule, 0, &count, kOwn), ""};
         o.out = std::to_string(count);
         return o;
       }},
      // The host model holds the second chart; the service describes it as
      // one control module.
      {"gl migration host objects",
       [](Session& s) {
         OD od{};
         // The library translates the chart into the form the host uses, and the host model then
         // gets an object under exactly that address.
         Outcome o{gl_ObjectId_2_OD(s.c2, &od, kOwn), ""};
         if (isFailure(o.word)) return o;
         // The six numbers in the order the host control expects them; they are copied one by one
         // and not taken from the record's layout.
         const std::int32_t chart[6] = {od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType,
                                        od.environmentId};
         host_ctl_ObjectPut(1, chart, "C2");
         return o;
       }},
      {"gl migration to a control module",
       [](Session& s) {
         // The description of the service lives in the process. A child that already ran this step
         // for an earlier injection would otherwise have the module in it twice.
         host_ctl_ServiceReset();
         std::int32_t module =
             host_ctl_ServiceObjectAdd(-1, "PlantHierarchyFolder", "ControlModule", 2, s.c2, nullptr);
         host_ctl_ServiceAttributeAdd(module, "Name", "CM");
         TvObjectId copy = 0;
         Outcome o{gl_MigrateToControlModule(s.c2, tagTOD{TOD_TYPE_THC, 0x7A01, 0, 0, 0, 0, 0}, &copy, kOwn), ""};
         // Only whether a copy was made. The id itself is left out of the text.
         o.out = std::to_string(copy != 0);
         return o;
       }},
      {"iec sfc write all",
       [](Session& s) {
         tvtest::SfcTree tree("SFCI");
         // The pieces are made first and joined afterwards: a step with an action, a jump back to
         // S1 around S3, and a loop around S4.
         IecSfcSElement* s1 = tree.step("S1", tree.action(1, {{"X", "TRUE"}}));
         IecSfcSElement* jump = tree.jump("S1", tree.step("S3"), tree.bareTransition("TJ"));
         IecSfcSElement* loop = tree.loop(tree.step("S4"), tree.bareTransition("TL"));
         // Four elements with three transitions between them. A chain of n elements takes n - 1
         // transitions, so the first and the last element are both without a transition outside.
         tree.sequence("SEQ1", tree.chain({s1, jump, loop, tree.step("S2")},
                                          {tree.transition("T1", tree.condition(1, 1, 1)), tree.transition("T2"),
                                           tree.transition("T3")}));
         // The actions of the chart as a whole, beside those of the step S1; they must be hung on
         // before the tree is written.
         tree.root.actions = tree.action(5, {{"Y", "1"}});
         std::uint64_t chart = 0;
         Outcome o{iec_SfcWriteAllV6_0(s.cpu, 0, 0, &tree.root, &chart, kOwn), ""};
         if (!isFailure(o.word)) s.iecSfc = chart;
         return o;
       }},
      {"iec sfc delete", [](Session& s) { return Outcome{iec_SfcDelete(s.iecSfc, kOwn), ""}; }},
      {"iec sfc insertion position set",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         std::int32_t mode = 1;
         // Determines where the next chart goes in the task. The step that follows writes its
         // chart without saying a place itself, so it depends on this one.
         if (st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) st.go(gl_GroupPosDefaultSet(task, 0, 0, &mode, kOwn));
         return st.o;
       }},
      {"iec sfc write all into a task",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (!st.go(gl_AsTaskIdGet(s.cpu, "TIMED_1S", &task, kOwn))) return st.o;
         tvtest::SfcTree tree("SFCP");
         // Only the least a chart needs: this step is about placing it into the task's run
         // sequence, the full tree has been written above.
         tvtest::minimalTree(tree);
         std::uint64_t chart = 0;
         if (st.go(iec_SfcWriteAllV6_0(s.cpu, task, 0, &tree.root, &chart, kOwn))) s.iecSfcPlaced = chart;
         return st.o;
       }},
      {"iec sfc delete placed", [](Session& s) { return Outcome{iec_SfcDelete(s.iecSfcPlaced, kOwn), ""}; }},
      {"chart delete", [](Session& s) { return Outcome{gl_ChartDelete(2, s.c2, kOwn), ""}; }},
      {"folder delete", [](Session& s) { return Outcome{gl_HiersDelete(s.folder, kOwn), ""}; }},
      {"undo",
       [](Session&) {
         std::uint32_t done = 0;
         // Two steps back here and one forward in the next step, so undoing and redoing are both
         // swept with something to do. The number carried out is compared, as a partly done undo
         // could still report success.
         Outcome o{gl_UndoRedo(TMS_UNDO, 2, &done), ""};
         o.out = std::to_string(done);
         return o;
       }},
      {"redo",
       [](Session&) {
         std::uint32_t done = 0;
         Outcome o{gl_UndoRedo(TMS_REDO, 1, &done), ""};
         o.out = std::to_string(done);
         return o;
       }},
      {"charts listed again", [](Session& s) { return listCharts(s.cpu); }},
      // Loading brings the forcing switch and the pooled parameter's online
      // state in line (the pool is set up before the step).
      {"gen writeback forcing loaded", [](Session& s) { return Outcome{gen_ForcingLoadedSet(s.cpu, kOwn), ""}; }},
      {"gen writeback upload",
       [](Session& s) {
         std::int32_t changed = -1;
         std::uint64_t root = 0;
         Outcome o{gen_Y5ParaUploadV5_3(s.uploadPara, "5", &changed, &root, kOwn), ""};
         // The changed flag, and whether the root found is the parameter itself. Root is compared
         // with the known id, so the text is 1 or 0 in its second part.
         o.out = std::to_string(changed) + " " + std::to_string(root == s.uploadPara);
         return o;
       }},
      {"gen writeback upload older",
       [](Session& s) { return Outcome{gen_Y5ParaUpload(s.uploadPara, "6", kOwn), ""}; }},
      // The ZELK mode of the program, set through its CPU and read back in
      // the same transaction.
      {"gen zelk mode set",
       [](Session& s) {
         std::int32_t mode = -1;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Written through the CPU and read through a chart of it. The step behind does the
           // reverse, so that both calls are used with both kinds of object.
           return st.go(gen_Y5ZELKModeSet(s.cpu, 6, h)) && st.go(gen_Y5ZELKModeGet(s.c1, &mode, h));
         });
         o.out = std::to_string(mode);
         return o;
       }},
      {"gen zelk mode reset",
       [](Session& s) {
         std::int32_t mode = -1;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gen_Y5ZELKModeReset(s.c1, h)) && st.go(gen_Y5ZELKModeGet(s.cpu, &mode, h));
         });
         o.out = std::to_string(mode);
         return o;
       }},
      {"gen zelk mode set alone", [](Session& s) { return Outcome{gen_Y5ZELKModeSet(s.cpu, 2, kOwn), ""}; }},
      {"gl y5state ranges set",
       [](Session& s) {
         // Four different numbers, so that fields which changed places on the way would show. The
         // text takes the first and the last, 10 and 40.
         Y5RangeOfNumbers r{10, 20, 30, 40}, back{};
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_Y5RangeOfNumbersSet(s.cpu, &r, h)) && st.go(gl_Y5RangeOfNumbersGet(s.cpu, &back, h));
         });
         o.out = std::to_string(back.firstRangeLow) + " " + std::to_string(back.secondRangeHigh);
         return o;
       }},
      {"gl y5state compress", [](Session& s) { return Outcome{gl_Y5Compress(s.cpu, kOwn), ""}; }},
      {"gl y5state type mapped to an FB",
       [](Session& s) {
         return inOneTransaction([&s](Steps& st, std::uint16_t h) {
           std::uint64_t fb = 0;
           // Gives T2 an FB with the number 40. The next step renumbers it to 41 and needs this
           // mapping to be there.
           return st.go(srv_BlockTypeResourceMap(h, s.type2, OK_Y5_FB, 40, 0, &fb));
         });
       }},
      {"gl y5state fb renumber", [](Session& s) { return Outcome{gl_Y5FbRenumber(s.type2, 41, kOwn), ""}; }},
      {"gl y5state communication percent",
       [](Session& s) {
         std::int32_t percent = -1;
         // The value handed in is above 100. What is read back in the same transaction is the
         // text, so the way the server keeps such a value is compared between the runs.
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_Y5IKCommunicationPercentSet(s.cpu, 150, h)) &&
                  st.go(gld_Y5IKCommunicationPercentGet(s.cpu, &percent, h));
         });
         o.out = std::to_string(percent);
         return o;
       }},
      {"gl y5state dest block props",
       [](Session& s) {
         OutY5DestBlockProps p{};
         p.value16 = 9;
         std::strcpy(p.text24, "dest");
         OutY5DestBlockProps back{};
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Both directions of the record in one transaction; one number and one text are enough
           // to show a read that fell short.
           return st.go(gl_Y5DestBlockPropertiesSet(s.c1, &p, h)) && st.go(gl_Y5DestBlockPropertiesGet(s.c1, &back, h));
         });
         o.out = std::to_string(back.value16) + back.text24;
         return o;
       }},
      {"gl y5state q2 dest block props",
       [](Session& s) {
         Q2DestBlockProps p{};
         std::strcpy(p.text1, "q2");
         Q2DestBlockProps back{};
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gen_Q2DestBlockPropertiesSet(s.c1, &p, h)) && st.go(gen_Q2DestBlockPropertiesGet(s.c1, &back, h));
         });
         o.out = back.text1;
         return o;
       }},
      // The system blocks (OB_BEGIN, the hardware and the master DB are set
      // up before the first of these steps).
      {"gen sysblocks cpu_rt create",
       [](Session& s) {
         // Preset to 9, which is neither 0 nor 1. As a char it is turned into its number for the
         // text, not into a character.
         char created = 9;
         std::uint64_t instance = 0;
         Outcome o{gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(s.cpu, "CPU_RT", "SYSCPURT", "RT1", "OB1", "7.0",
                                                            &instance, &created, kOwn),
                   ""};
         o.out = std::to_string(created);
         // The following two steps of the system blocks work with this instance; the test has set
         // up OB_BEGIN and the master DB before the first of them.
         s.cpuRt = instance;
         return o;
       }},
      {"gen sysblocks cpu_rt run-sequence update",
       [](Session& s) { return Outcome{gen_Y5InstanceOfCPU_RTRunSeqUpdate(s.cpu, s.cpuRt, "OB1", kOwn), ""}; }},
      {"gen sysblocks cpu_rt connect",
       [](Session& s) {
         // The count of connections and the number of charts touched are both compared. The first
         // starts at -1 and the second with an empty list.
         std::int16_t count = -1;
         GenIdVector charts;
         Outcome o{gen_Y5CPU_RTToOB_BEGINConnect(s.cpu, &count, &charts, kOwn), ""};
         o.out = std::to_string(count) + " " + std::to_string(charts.Size());
         return o;
       }},
      {"gen sysblocks frc_jix",
       [](Session& s) { return Outcome{gen_Y5BlockTypeAndInstanceOfFRC_JixManage(s.cpu, 1, kOwn), ""}; }},
      {"gen sysblocks ik_alarm",
       [](Session& s) { return Outcome{gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(s.cpu, 0, kOwn), ""}; }},
      {"gen sysblocks pa_cpu",
       [](Session& s) {
         std::uint64_t instance = 0;
         Outcome o{gen_Y5BlockTypeAndInstanceOfPA_CPUManage(s.cpu, 0, &instance, kOwn), ""};
         o.out = std::to_string(instance != 0);
         return o;
       }},
      // The load bookkeeping: dependencies on loading that create their
      // blocks, descriptors, load and modify marks, OB bytes and the DB load
      // list.
      {"gen loading dependence set",
       [](Session& s) {
         // Both blocks are named by kind and number and their ids are 0. The call makes the
         // missing blocks and writes the ids back into the references.
         Y5BlockRef fc{Y5_BLOCK_FC, 81, {0, 0}, 0}, db{Y5_BLOCK_DB, 82, {0, 0}, 0};
         Outcome o{gen_Y5DependenceOnLoadingSet(s.cpu, &fc, &db, kOwn), ""};
         if (!isFailure(o.word)) {
           // The blocks are used by most of the steps of this group, so they are kept as soon as
           // the dependence is in the store.
           s.loadFc = fc.id;
           s.loadDb = db.id;
         }
         o.out = std::to_string(fc.id != 0) + " " + std::to_string(db.id != 0);
         return o;
       }},
      {"gen loading dependence of an ob",
       [](Session& s) {
         // The two ways of naming a block side by side: the OB by kind and number, to be made, and
         // the FC by its id alone, with the other fields 0.
         Y5BlockRef ob{Y5_BLOCK_OB, 83, {0, 0}, 0}, fc{0, 0, {0, 0}, s.loadFc};
         Outcome o{gen_Y5DependenceOnLoadingSet(s.cpu, &ob, &fc, kOwn), ""};
         if (!isFailure(o.word)) s.loadOb = ob.id;
         return o;
       }},
      {"gen loading dependencies delete",
       [](Session& s) {
         // Named by number again, though its id is known by now; the 0 in front of it leaves the
         // other side of the dependence open.
         Y5BlockRef db{Y5_BLOCK_DB, 82, {0, 0}, 0};
         return Outcome{gen_Y5DependenciesOnLoadingDelete(s.cpu, 0, &db, kOwn), ""};
       }},
      {"gen loading od set",
       [](Session& s) {
         const OD od{1, 2, 3, 4, 5, 6};
         return Outcome{gen_Y5ODSet(s.loadDb, &od, kOwn), ""};
       }},
      {"gen loading block load", [](Session& s) { return Outcome{gen_Y5BlockLoad(s.loadDb, kOwn), ""}; }},
      {"gen loading block load, V8_1 form",
       [](Session& s) { return Outcome{gen_Y5BlockLoad_V8_1(s.loadFc, 5, 0, kOwn), ""}; }},
      {"gen loading block modify", [](Session& s) { return Outcome{gen_Y5BlockModify(s.loadFc, kOwn), ""}; }},
      {"gen loading ob mode set", [](Session& s) { return Outcome{gen_Y5OBModusSet(s.loadOb, 0x1FF, kOwn), ""}; }},
      {"gen loading ob special load state set",
       [](Session& s) { return Outcome{gen_Y5ObSpecialLoadStateSet(s.loadOb, 3, kOwn), ""}; }},
      {"gen loading db list init", [](Session& s) { return Outcome{gen_Y5DbLoadListInit(s.cpu, kOwn), ""}; }},
      {"gen loading db list exit", [](Session& s) { return Outcome{gen_Y5DbLoadListExit(s.cpu, kOwn), ""}; }},
      {"gen loading f-compile running", [](Session& s) { return Outcome{gen_FCompileRunningSet(s.cpu, 1, kOwn), ""}; }},
      {"gen loading chart stamp", [](Session& s) { return Outcome{gen_Y5ChartTimeStampSet(s.c1, 42, kOwn), ""}; }},
      {"gen loading block stamps set",
       [](Session& s) {
         const std::uint8_t stamp[6] = {6, 5, 4, 3, 2, 1};
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The same stamp through two setters, one on the FC and one on the DB. Grouped, so that
           // the first is taken back when the second fails.
           return st.go(gen_Y5ResrcTimeStampSet(s.loadFc, stamp, h)) && st.go(gen_Y5BlockTimeStampSet(s.loadDb, stamp, h));
         });
       }},
      {"gen loading connection numbers",
       [](Session& s) { return Outcome{gen_Y5HadrelIdsUpdate(s.cpu, s.cpu2, 3, 4, kOwn), ""}; }},
      {"gen scope task alteration of a chart",
       [](Session& s) { return Outcome{gen_AlterationOnTaskForChartsSet(s.c1, kOwn), ""}; }},
      {"gen scope struct pool dbs fitted",
       [](Session& s) { return Outcome{gen_Y5StructPoolDBsWithIkRessourceUpdate(s.cpu, kOwn), ""}; }},
      // The block of the breakpoint, made first: its input is the scope's
      // channel and both triggers' operand.
      {"block for a breakpoint create",
       [](Session& s) {
         return Outcome{createBlock(s.c1, s.type, "BP1", 70, &s.bpBlock), ""};
       }},
      {"tst scope defined with a channel and a trigger",
       [](Session& s) {
         std::uint64_t in = 0;
         Steps first;
         if (!first.go(paraOf(s.bpBlock, "IN", &in))) return first.o;
         std::string out;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           TvObjectId scope = 0;
           // Filled by the definition of the scope and the sole text of the step. All the other
           // calls only write.
           std::uint16_t number = 0;
           OutChannel ch{};
           ch.variable = in;
           ch.long1 = 7;
           OutScopePara para{};
           OutTrigger trigger{};
           trigger.kind = 4;
           trigger.operand1 = in;
           OutScopeWindow window{1, 2, 3, 4, 5, 6, 7};
           OutScopeData data{1, 2, 3, 4, 5};
           OutScopeView view{1, 2, 3};
           // The scope is made first and its id is passed to the calls behind it. The channel is
           // defined and then set again, the trigger uses the same input, and the scope is made
           // the active one at the end.
           if (!st.go(tst_ScopeDefine(s.cpu, "SWEEP1", &scope, &number, h)) ||
               !st.go(tst_ScopeChannelDefine(scope, 3, &ch, h)) || !st.go(tst_ScopeChannelSet(scope, 3, &ch, h)) ||
               !st.go(tst_ScopeParaSet(scope, &para, &trigger, h)) || !st.go(tst_ScopeWindowSet(s.cpu, &window, h)) ||
               !st.go(tst_ScopeDataSet(scope, &data, h)) || !st.go(tst_ScopeViewSet(scope, &view, h)) ||
               !st.go(tst_ActiveScopeSet(s.cpu, scope, h)))
             return false;
           out = std::to_string(number);
           return true;
         });
         o.out = out;
         return o;
       }},
      {"tst scope renamed",
       [](Session& s) {
         TvObjectId scope = 0;
         Steps st;
         // The scope's id was not kept: it is the first scope of the CPU, as in the two steps that
         // follow. A second scope made before them could change which one they meet.
         if (st.go(tst_ScopesGet(MODE_FIRST, s.cpu, &scope, kOwn))) st.go(tst_ScopeRename(scope, "SWEEP2", kOwn));
         return st.o;
       }},
      {"tst scope channel deleted",
       [](Session& s) {
         TvObjectId scope = 0;
         Steps st;
         if (st.go(tst_ScopesGet(MODE_FIRST, s.cpu, &scope, kOwn))) st.go(tst_ScopeChannelDelete(scope, 3, kOwn));
         return st.o;
       }},
      {"tst scope deleted",
       [](Session& s) {
         TvObjectId scope = 0;
         Steps st;
         if (st.go(tst_ScopesGet(MODE_FIRST, s.cpu, &scope, kOwn))) st.go(tst_ScopeDelete(scope, kOwn));
         return st.o;
       }},
      {"tst breakpoint defined with a trigger",
       [](Session& s) {
         // The breakpoint's block runs in CYCLE (made here, in the same
         // transaction as the breakpoint).
         std::uint64_t in = 0;
         TvObjectId cycle = 0;
         const TvObjectId block = s.bpBlock;
         Steps first;
         // Two look-ups outside the transaction. Their failure is answered as it is, with nothing
         // to abort.
         if (!first.go(paraOf(s.bpBlock, "IN", &in)) || !first.go(gl_AsTaskIdGet(s.cpu, "CYCLE", &cycle, kOwn)))
           return first.o;
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           std::uint64_t program = 0, element = 0;
           std::int32_t place = 0;
           SrvRunSeqPosition control{1, 0, 0, 0};
           TvObjectId bp = 0;
           OutBreakPointTrigger trigger{};
           trigger.kind = 4;
           trigger.operand1 = in;
           // The order counts: the block first gets its entry in CYCLE, and only then can the
           // breakpoint be defined for this block in this task. The callback id 9 is set for the
           // next step, which finds the breakpoint by it.
           return st.go(srv_ReplicationIdGet(h, s.cpu, &program)) &&
                  st.go(srv_ProcSeqElemCreateV6_0(h, block, program, &control, cycle, 0, &place, &element, 0, 0)) &&
                  st.go(tst_BreakPointDefine(block, cycle, &bp, h)) && st.go(tst_BreakPointCallbackIdSet(bp, 9, h)) &&
                  st.go(tst_BreakPointStateSet(bp, 3, h)) && st.go(tst_BreakPointTriggerSet(bp, &trigger, h));
         });
       }},
      {"tst breakpoint deleted",
       [](Session& s) {
         TvObjectId bp = 0;
         Steps st;
         if (st.go(tst_BreakPointGet(s.cpu, 9, &bp, kOwn))) st.go(tst_BreakPointDelete(bp, kOwn));
         return st.o;
       }},
      {"q2 cpu with its mapping objects create",
       [](Session& s) {
         CpuCreateInfo info{CF_Q2, 0};
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           TvObjectId cpu = 0;
           if (!st.go(gl_CpuCreate(s.project, 0, "Q2GEN", &info, &cpu, h))) return false;
           s.q2Cpu = cpu;
           // The mapping objects are made in the same transaction as the CPU, so a CPU without
           // them is not left behind by a failure.
           return st.go(srv_Q2ProgramMapsMake(h, cpu));
         });
       }},
      {"gen q2 program state",
       [](Session& s) {
         const std::uint8_t date[6] = {1, 2, 3, 4, 5, 6};
         Q2ConfigData config{};
         config.configWord = 7;
         std::strcpy(config.configText, "cfg");
         const std::uint16_t range = 12;
         std::uint16_t back = 0;
         OutQ2Prog prog{};
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Eight calls in one transaction, the setters first and the two readers last. The range
           // 12 and the optimizer switch are read back as the text; date, path and configuration
           // show in the store.
           return st.go(gen_Q2ProgGenDateSet(s.q2Cpu, date, h)) && st.go(gen_Q2ProgDestPathSet(s.q2Cpu, "out", h)) &&
                  st.go(gen_Q2ProgConfigDataSet(s.q2Cpu, &config, h)) && st.go(gen_Q2ConfigDataInit(s.q2Cpu, 3, h)) &&
                  st.go(gen_Q2OptimizeRuntimeSet(s.q2Cpu, 1, h)) && st.go(gen_Q2RangeOfNumbersSet(s.q2Cpu, &range, h)) &&
                  st.go(gen_Q2RangeOfNumbersGet(s.q2Cpu, &back, h)) && st.go(gen_Q2ProgAttrGet(s.q2Cpu, &prog, h));
         });
         o.out = std::to_string(back) + "/" + std::to_string(prog.optimizeRuntime);
         return o;
       }},
      {"gen q2 ids of a task",
       [](Session& s) {
         const Q2VarId var{1, 2, 3};
         const Q2BpId first{4, 5}, second{6, 7};
         std::uint16_t range = 0;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           TvObjectId task = 0;
           // The task is looked up inside the transaction this time, with its handle. The chain
           // then sets the ids of the variable and both breakpoints and the task's number.
           return st.go(gl_AsTaskIdGet(s.q2Cpu, "TASK_FAST", &task, h)) && st.go(gen_Q2VarIdSet(task, &var, h)) &&
                  st.go(gen_Q2TaskBpIdSet(task, &first, h)) && st.go(gen_Q2BpIdSet(task, 0, &second, h)) &&
                  st.go(gen_Q2TaskNoSet(task, 300, h)) && st.go(gen_Q2RangeOfNumbersGet(s.q2Cpu, &range, h));
         });
         o.out = std::to_string(range);
         return o;
       }},
      // B3, a function-block instance running in TASK_FAST, gets both
      // breakpoint ids of its element.
      {"gen q2 breakpoint ids of a block",
       [](Session& s) {
         // One id for each of the two breakpoints of the block's entry, different in both parts,
         // so that a mix-up would be visible. The block and its entry come from the set-up in the
         // test.
         const Q2BpId first{4, 400}, second{5, 500};
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           TvObjectId task = 0;
           return st.go(gl_AsTaskIdGet(s.q2Cpu, "TASK_FAST", &task, h)) &&
                  st.go(gen_Q2BlockBpIdSet(s.q2Block, task, &first, &second, h));
         });
       }},
      {"tsk q2 task create",
       [](Session& s) {
         Q2TaskHead head{};
         std::strcpy(head.name, "QSWEEP");
         head.type = 2;
         TvObjectId task = 0;
         Outcome o{tsk_Q2TaskCreate(s.q2Cpu, &head, &task, kOwn), ""};
         if (!isFailure(o.word)) s.q2Task = task;
         return o;
       }},
      {"tsk q2 task attributes set and read back",
       [](Session& s) {
         Q2TaskAttributes in{};
         std::strcpy(in.comment, "fast loop");
         in.priority = 7;
         in.sampleTime = 20;
         // Negative, to see the sign kept on the way through the record; the text shows it
         // together with the priority.
         in.type2Value = -5;
         Q2TaskHead head{};
         Q2TaskAttributes out{};
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(tsk_Q2TaskAttributesSet(s.q2Task, &in, h)) &&
                  st.go(tsk_Q2TaskAttributesGet(s.q2Task, &head, &out, h));
         });
         o.out = std::string(head.name) + "/" + out.comment + "/" + std::to_string(out.priority) + "/" +
                 std::to_string(out.type2Value);
         return o;
       }},
      {"tst q2 ids of a task read",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0, object = 0, from = 0;
         std::uint8_t number = 0;
         Q2BpId bp{};
         if (st.go(gl_AsTaskIdGet(s.q2Cpu, "TASK_FAST", &task, kOwn)) && st.go(tst_Q2TaskNoGet(task, &number, kOwn)) &&
             st.go(tst_Q2BpIdGet(task, 0, &bp, kOwn)))
           st.go(tst_Q2ObjectIdRelatedToBpIdGet(s.q2Cpu, &bp, &object, &from, kOwn));
         st.o.out = std::to_string(number) + "/" + std::to_string(bp.part16) + "." + std::to_string(bp.part32) + "/" +
                    std::to_string(object == task);
         return st.o;
       }},
      {"gen q2 run",
       [](Session& s) {
         // The run nests its transaction in the step's, which the read back
         // shares: the step is all or nothing.
         std::uint16_t back = 0;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The user argument is the address of the CPU's id in the session in use; the callback
           // reads it there and sets the range to 321.
           return st.go(gen_Q2DoCodeGeneration(s.q2Cpu, q2Generate, reinterpret_cast<intptr_t>(&s.q2Cpu), h)) &&
                  st.go(gen_Q2RangeOfNumbersGet(s.q2Cpu, &back, h));
         });
         o.out = std::to_string(back);
         return o;
       }},
      {"connected copy source chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "CC1", &s.cc1), ""}; }},
      {"connected copy target chart create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "CC2", &s.cc2), ""}; }},
      {"connected copy first block create", [](Session& s) { return Outcome{createBlock(s.cc1, s.type, "CB1", 10, &s.cb1), ""}; }},
      {"connected copy second block create", [](Session& s) { return Outcome{createBlock(s.cc1, s.type, "CB2", 20, &s.cb2), ""}; }},
      {"connected copy connect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         // Output of CB1 to input of CB2, on the chart that is copied next. The connection is what
         // the copy has to carry over.
         if (st.go(paraOf(s.cb1, "OUT", &out)) && st.go(paraOf(s.cb2, "IN", &in))) {
           InParaConnect request{};
           request.kind = 1;
           TvObjectId connection = 0;
           st.go(jix_ParaConnectSet(in, out, &request, nullptr, &connection, kOwn));
         }
         return st.o;
       }},
      {"connected copy select", [](Session& s) { return Outcome{gl_ObjectSelect(1, s.cb1, kOwn), ""}; }},
      {"connected copy select more", [](Session& s) { return Outcome{gl_ObjectSelect(0, s.cb2, kOwn), ""}; }},
      // The copies are connected like the originals: a copy that left the
      // connection out after a failed read would differ from the clean run.
      {"connected copy",
       [](Session& s) {
         intptr_t messages = 0;
         Outcome o{jix_BlocksCopy(s.cc1, s.cc2, &messages, kOwn), ""};
         if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
         return o;
       }},
      // The list readers over what the session built.
      {"lst project and block read",
       [](Session& s) {
         Steps st;
         OutLstProject p{};
         OutLstBlock b{};
         // Two readers in one step, for the project and for a block. Four texts are put together,
         // so that any of them coming back empty after a swallowed failure shows.
         if (st.go(lst_ProjectRead(s.project, &p, kOwn)) && st.go(lst_BlockRead(s.cb1, &b, kOwn)))
           st.o.out = std::string(p.name) + "|" + b.name + "|" + b.path + "|" + b.typeName;
         return st.o;
       }},
      {"lst block types and their blocks listed",
       [](Session& s) {
         Outcome types = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutLstBlockType t{};
           std::uint64_t r = lst_BlockTypesGet(mode, s.cpu, &id, &t, kOwn);
           *item = t.name;
           return r;
         });
         // A failure in the first walk ends the step with its word; the second walk would
         // otherwise cover it with its own result.
         if (isFailure(types.word)) return types;
         Outcome blocks = walk([&](std::int32_t mode, std::string* item) {
           // The blocks of the type T, which has instances on several charts by now, so the walk
           // has more than one item to deliver.
           TvObjectId id = 0;
           std::uint64_t r = lst_BlockTypeBlocksGet(mode, s.type, &id, kOwn);
           *item = std::to_string(id);
           return r;
         });
         blocks.out = types.out + "|" + blocks.out;
         return blocks;
       }},
      {"lst run sequence of a task listed",
       [](Session& s) {
         TvObjectId task = 0;
         Outcome o{gl_AsTaskIdGet(s.cpu, "CYCLE", &task, kOwn), ""};
         if (isFailure(o.word)) return o;
         Outcome elements = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId object = 0;
           std::int32_t kind = -1;
           std::uint64_t r = lst_TaskElementsGet(mode, task, &object, &kind, kOwn);
           *item = std::to_string(object) + "/" + std::to_string(kind);
           return r;
         });
         if (isFailure(elements.word)) return elements;
         // Memory for the reader between the calls of the walk. It has to stand outside the
         // callback, because the callback is entered anew for each item.
         std::uint8_t state[LST_TASK_OBJECTS_STATE_SIZE] = {};
         Outcome objects = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId object = 0;
           std::int32_t kind = -1;
           std::uint64_t r = lst_TaskObjectsGet(mode, task, state, &object, &kind, kOwn);
           *item = std::to_string(object) + "/" + std::to_string(kind);
           return r;
         });
         objects.out = elements.out + "|" + objects.out;
         return objects;
       }},
      {"lst runtime groups and their blocks listed",
       [](Session& s) {
         std::vector<std::uint64_t> groups;
         Outcome o = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           std::uint64_t r = lst_ProcessingGroupsGet(mode, s.cpu, &id, kOwn);
           // Collected while walking and used after it, so the blocks of a group are not read in
           // the middle of the walk over the groups. An answer without a group adds nothing.
           if (id) groups.push_back(id);
           *item = std::to_string(id);
           return r;
         });
         for (std::uint64_t g : groups) {
           if (isFailure(o.word)) break;
           OutLstProcGroup out{};
           o.word = lst_ProcessingGroupRead(g, &out, kOwn);
           if (isFailure(o.word)) break;
           Outcome blocks = walk([&](std::int32_t mode, std::string* item) {
             TvObjectId b = 0;
             std::uint64_t r = lst_ProcessingGroupBlocksGet(mode, g, &b, kOwn);
             *item = std::to_string(b);
             return r;
           });
           o.word = blocks.word;
           // One part for each group: a bar, its name, a colon and its blocks. The ids of the
           // groups themselves stand in front, from the first walk.
           o.out += std::string("|") + out.name + ":" + blocks.out;
         }
         return o;
       }},
      {"lst global variables and SFC charts listed",
       [](Session& s) {
         Outcome vars = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutLstGlobalVar v{};
           std::uint64_t r = lst_GlobalVarsGet(mode, s.cpu, &id, &v, kOwn);
           *item = std::string(v.symbol) + "@" + v.address + "/" + v.dataType;
           return r;
         });
         if (isFailure(vars.word)) return vars;
         Outcome charts = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           std::uint64_t r = lst_SfcsGet(mode, s.cpu, &id, kOwn);
           *item = std::to_string(id);
           return r;
         });
         if (isFailure(charts.word)) return charts;
         // Read once by id after the walk, as the walk itself delivers ids only. Its word becomes
         // that of the step.
         OutLstSfc sfc{};
         charts.word = lst_SfcRead(s.sfc, &sfc, kOwn);
         charts.out = vars.out + "|" + charts.out + "|" + sfc.path;
         return charts;
       }},
      {"lst list sizes estimated",
       [](Session& s) {
         Outcome o;
         // Each kind of list from 1 to 10 gets its estimate, and the first failure ends the loop.
         // The text holds ten numbers in the order of the kinds.
         for (std::int32_t kind = 1; kind <= 10; ++kind) {
           std::int32_t count = -1;
           o.word = lst_ListSizeEstimate(s.cpu, kind, &count, kOwn);
           if (isFailure(o.word)) break;
           o.out += std::to_string(count) + " ";
         }
         return o;
       }},
      {"lst accesses of the SFC chart listed",
       [](Session& s) {
         return walk([&](std::int32_t mode, std::string* item) {
           OutAccess a{};
           std::uint64_t r = lst_AccessesGet(mode, s.sfc, &a, kOwn);
           *item = std::to_string(a.accessKind) + "/" + std::to_string(a.accessorKind);
           return r;
         });
       }},
      // The traversals' callbacks count what they are handed (they take no
      // argument of the caller's).
      {"lst parameters with chart accesses traversed",
       [](Session& s) {
         // Static, because the callback is a plain function without a user argument. It is cleared
         // before each run, as one process may run the step several times.
         static int handed = 0;
         handed = 0;
         // The callback counts and answers 0, which lets the traversal go on. Its arguments are
         // not looked at; the number of calls is what the runs are compared by.
         Outcome o{lst_ParasWithJixAccessesTravers(s.cpu, [](OutAccessPara*, OutAccess*) { return ++handed, 0; }, kOwn),
                   ""};
         o.out = std::to_string(handed);
         return o;
       }},
      {"lst parameters with SFC accesses traversed",
       [](Session& s) {
         static int handed = 0;
         handed = 0;
         Outcome o{lst_ParasWithSfcAccessesTravers(s.cpu, [](OutAccessPara*, OutAccess*) { return ++handed, 0; }, kOwn),
                   ""};
         o.out = std::to_string(handed);
         return o;
       }},
      {"lst objects with resources traversed",
       [](Session& s) {
         static int handed = 0;
         handed = 0;
         Outcome o{lst_ObjectsWithY5ResourcesTravers(s.cpu, [](OutResource*) { return ++handed, 0; }, kOwn), ""};
         o.out = std::to_string(handed);
         return o;
       }},
      {"lst force parameters and PO blocks listed",
       [](Session& s) {
         Outcome forced = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutLstForcePara f{};
           std::uint64_t r = lst_ForceParasGet(mode, s.cpu, &id, &f, kOwn);
           *item = std::string(f.ownerName) + "/" + f.varPath + "=" + f.value;
           return r;
         });
         if (isFailure(forced.word)) return forced;
         Outcome dbs = walk([&](std::int32_t mode, std::string* item) {
           OutLstPoBlockDb d{};
           std::uint64_t r = lst_PO_BlocksAndDBsGet(mode, s.cpu, &d, kOwn);
           *item = std::string(d.ownerName) + "/" + d.dbName;
           return r;
         });
         dbs.out = forced.out + "|" + dbs.out;
         return dbs;
       }},
      // The batch readers over a unit with an AF and a transfer block.
      {"baf unit blocks listed",
       [](Session& s) {
         // Goes over the whole project, not over one CPU. The unit and its blocks are made by the
         // test immediately before this step.
         return walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutBafUnitBlock u{};
           std::uint64_t r = baf_UnitBlocksGet(mode, s.project, &id, &u, kOwn);
           *item = std::string(u.name) + "/" + u.unitName + "/" + u.chartName;
           return r;
         });
       }},
      {"baf AF block and its slots listed",
       [](Session& s) {
         Outcome blocks = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutBafAfBlock b{};
           std::uint64_t r = baf_AfBlocksGet(mode, s.unit, &id, &b, kOwn);
           *item = std::string(b.name) + "/" + std::to_string(b.slotCount);
           return r;
         });
         // The slots are read only if the block list was good, so the step ends with the first
         // failure it met.
         if (isFailure(blocks.word)) return blocks;
         Outcome slots = walk([&](std::int32_t mode, std::string* item) {
           OutBafAfPara p{};
           std::uint64_t r = baf_AfBlockParasGet(mode, s.af, &p, kOwn);
           *item = std::to_string(p.highLimit) + "/" + std::to_string(p.lowLimit) + "/" + p.urpText;
           return r;
         });
         slots.out = blocks.out + "|" + slots.out;
         return slots;
       }},
      {"baf transfer block and its slots listed",
       [](Session& s) {
         Outcome blocks = walk([&](std::int32_t mode, std::string* item) {
           TvObjectId id = 0;
           OutBafTransBlock b{};
           std::uint64_t r = baf_TransBlocksGet(mode, s.unit, &id, &b, kOwn);
           *item = b.name;
           return r;
         });
         if (isFailure(blocks.word)) return blocks;
         Outcome slots = walk([&](std::int32_t mode, std::string* item) {
           OutBafTransPara p{};
           std::uint64_t r = baf_TransBlockParasGet(mode, s.trans, &p, kOwn);
           *item = std::string(p.text1) + "/" + std::to_string(p.access);
           return r;
         });
         slots.out = blocks.out + "|" + slots.out;
         return slots;
       }},
      // Pin and block edits on a chart of their own: X2.IN fed by X1.OUT, the
      // feed moved to X3.OUT, X1.IN copied out to the chart's interface.
      {"jix chart for pin edits create", [](Session& s) { return Outcome{createChart(s.cpu, 0, "JX", &s.jx), ""}; }},
      {"jix first pin block create", [](Session& s) { return Outcome{createBlock(s.jx, s.type, "X1", 10, &s.x1), ""}; }},
      {"jix second pin block create", [](Session& s) { return Outcome{createBlock(s.jx, s.type, "X2", 20, &s.x2), ""}; }},
      {"jix third pin block create", [](Session& s) { return Outcome{createBlock(s.jx, s.type, "X3", 30, &s.x3), ""}; }},
      {"jix multi connect",
       [](Session& s) {
         Steps st;
         std::uint64_t out = 0, in = 0;
         if (st.go(paraOf(s.x1, "OUT", &out)) && st.go(paraOf(s.x2, "IN", &in))) {
           InConnectOp op{0, 1};
           // X1.OUT feeds X2.IN by the multi form. No connection object is handed back, and null
           // is passed for the record that is not wanted.
           st.go(jix_ParaMultiConnectSet(in, out, &op, nullptr, kOwn));
         }
         return st.o;
       }},
      {"jix connections moved to another output",
       [](Session& s) {
         Steps st;
         std::uint64_t from = 0, to = 0;
         if (st.go(paraOf(s.x1, "OUT", &from)) && st.go(paraOf(s.x3, "OUT", &to)))
           st.go(jix_ParaConnectsSfcAccessesMove(1, from, to, kOwn));
         return st.o;
       }},
      {"jix pin copied out to the chart interface",
       [](Session& s) {
         return onPin(s.x1, "IN", [&s](Steps& st, std::uint64_t in) {
           OutPara record{};
           TvObjectId item = 0;
           // The pin becomes an item of the chart's interface. The name given to it is written
           // into the record, and that name is the text of the step.
           if (st.go(jix_ParaInterfaceItemCopy(s.jx, in, 0, 0, 0, 1, &record, &item, kOwn))) st.o.out = record.name;
         });
       }},
      {"jix block graphic type changed",
       [](Session& s) {
         const std::uint8_t g = 2;
         return Outcome{jix_BlockGrafTypeChange(s.x1, &g, kOwn), ""};
       }},
      {"jix block shortened", [](Session& s) { return Outcome{jix_BlockShorten(s.x2, kOwn), ""}; }},
      {"jix chart numbers of blocks shifted",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The maximum is raised first, which gives the shift by one room. Both belong to one
           // change, so they share a transaction.
           return st.go(jix_ChartNumberMaxSet(s.jx, 20, h)) && st.go(jix_BlocksChartNumberChange(s.jx, 0, 1, h));
         });
       }},
      {"jix names generated and checked",
       [](Session& s) {
         std::string names;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           BlockNameRecord block{};
           // Main is the wish for the second call, while the third starts from an empty buffer;
           // both names are written back into the same buffers.
           char object[JIX_GENERATED_NAME_SIZE] = "Main";
           char object6[JIX_GENERATED_NAME_SIZE] = {};
           JixObjectNameRecord check{};
           check.objectKind = 1;
           // The name of a block that stands on this chart already, so the check has a conflict to
           // find. What it leaves in the record is compared.
           std::strcpy(check.name, "X1");
           if (!(st.go(jix_BlockNameGenerate(s.jx, s.type, &block, h)) &&
                 st.go(jix_ObjectNameGenerate(s.cpu, 3, object, h)) &&
                 st.go(jix_ObjectNameGenerateV6_0(s.cpu, 4, 0, object6, h)) && st.go(jix_JixObjectCheck(s.jx, &check, h))))
             return false;
           // The length of the block's name is limited by its field, in case it is filled to the
           // end without a terminator. The other names are taken as terminated.
           names = std::string(block.name, strnlen(block.name, sizeof block.name)) + "/" + object + "/" + object6 + "/" +
                   check.name;
           return true;
         });
         o.out = names;
         return o;
       }},
      {"jix generic pin count changed",
       [](Session& s) {
         // The block was made of a type whose input stands for at least two pins; this asks for
         // four of them.
         const InGenPara four{1, 4};
         return Outcome{jix_ParasGenChange(s.genBlock, &four, kOwn), ""};
       }},
      // Charts made by the later forms of the creator, renamed, set, selected
      // and deleted as a selection.
      {"gl chart create, V701 form",
       [](Session& s) {
         // A later layout of the same record as in createChart. It is zeroed, so whatever it adds
         // to the older one stays at 0.
         ChartCreateInputV701 in;
         std::memset(&in, 0, sizeof in);
         std::strcpy(in.name, "GV7");
         in.kind = 1;
         TvObjectId chart = 0;
         Outcome o{gl_ChartCreateV701(s.cpu, 0, &in, &chart, kOwn), ""};
         if (!isFailure(o.word)) s.gv7 = chart;
         return o;
       }},
      {"gl chart create, V804 form",
       [](Session& s) {
         ChartCreateInputV804 in;
         std::memset(&in, 0, sizeof in);
         std::strcpy(in.name, "GV8");
         in.kind = 1;
         TvObjectId chart = 0;
         Outcome o{gl_ChartCreateV804(s.cpu, 0, &in, &chart, kOwn), ""};
         if (!isFailure(o.word)) s.gv8 = chart;
         return o;
       }},
      {"gl chart hierarchy rename",
       [](Session& s) {
         // Writable and of full size, as the call takes the name without const. The chart is
         // reached by id afterwards, so the new name does not disturb later steps.
         char name[GL_CHART_HIER_NAME_SIZE] = "GV7B";
         return Outcome{gl_ChartHierRename(s.gv7, name, kOwn), ""};
       }},
      {"gl chart margins set",
       [](Session& s) {
         JixMarginAttributes in{258, 7};
         return Outcome{gl_JixMarginAttributesSet(s.gv7, &in, kOwn), ""};
       }},
      {"gl chart number maximum reduced",
       [](Session& s) {
         // Written by the call: the maximum that is left after the reduction. The chart has no
         // blocks, so nothing on it holds the number up.
         std::uint16_t max = 0;
         Outcome o{gl_ChartNumberMaxReduce(s.gv7, &max, kOwn), ""};
         o.out = std::to_string(max);
         return o;
       }},
      {"gl object version set and checked",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Three versions in rising order, 1.2, then 2.10, then 3.0, since the two later calls
           // check the new version against the stored one before they set it. The 2.10 has its
           // own, larger buffer.
           char first[GL_VERSION_SIZE] = "1.2";
           char v71[GL_VERSION_V71_SIZE] = "2.10";
           char higher[GL_VERSION_SIZE] = "3.0";
           return st.go(gl_ObjectVersionSet(s.gv7, first, h)) && st.go(gl_ObjectVersionCheckAndSetV71(s.gv7, v71, h)) &&
                  st.go(gl_ObjectVersionCheckAndSet(s.gv7, higher, h));
         });
       }},
      {"gl object names generated and checked",
       [](Session& s) {
         std::string names;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           char generated[GL_GENERATED_NAME_SIZE] = "GN";
           // GV8 is the name of a chart made a few steps before. The check finds it taken and has
           // to come up with another, while the name GN above is only the stem for a new one.
           char checked[GL_GENERATED_NAME_SIZE] = "GV8";
           char checked8[GL_GENERATED_NAME_SIZE] = "GV8";
           if (!(st.go(gl_ObjectNameGenerate(IOT_JIX_CHART, s.cpu, generated, h)) &&
                 st.go(gl_ObjectNameCheckAndGenerate(IOT_JIX_CHART, s.cpu, checked, h)) &&
                 st.go(gl_ObjectNameCheckAndGenerateV8_04(IOT_JIX_CHART, 0, s.cpu, checked8, h))))
             return false;
           names = std::string(generated) + "/" + checked + "/" + checked8;
           return true;
         });
         o.out = names;
         return o;
       }},
      {"gl two charts selected",
       [](Session& s) {
         // Both selections in one transaction: the selection is part of the store, so a first one
         // left behind by a failed second one would count as a change after a failure.
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(gl_ObjectSelect(1, s.gv7, h)) && st.go(gl_ObjectSelect(2, s.gv8, h));
         });
       }},
      {"gl selected charts deleted", [](Session& s) { return Outcome{gl_ChartsDelete(s.project, kOwn), ""}; }},
      {"gl code generation stamp set",
       [](Session& s) {
         TimeStamp set{{7, 0, 0, 0, 1, 0}};
         return Outcome{gl_TimeStampCodeGenerationSet(s.cpu, &set, kOwn), ""};
       }},
      {"gl block attributes set",
       [](Session& s) {
         GlBlockAttr attr{};
         attr.pair[0][0] = 7;
         attr.pair[0][1] = 9;
         attr.pair[1][0] = 1;
         attr.pair[1][1] = 1;
         return Outcome{gl_BlockAttrSet(s.x1, &attr, kOwn), ""};
       }},
      {"gl parameter value forced",
       [](Session& s) {
         return onPin(s.x3, "IN", [](Steps& st, std::uint64_t in) {
           // An ordinary value, 3, written into the input of X3 by the forced form. The buffer is
           // read back as with the other value setters.
           char value[GL_PARA_VALUE_SIZE] = "3";
           if (st.go(gl_ParaValueForce(in, value, kOwn))) st.o.out = value;
         });
       }},
      {"gl enumeration type of a pin set and removed",
       [](Session& s) {
         std::uint64_t in = 0;
         if (std::uint64_t r = paraOf(s.x3, "IN", &in); isFailure(r)) return Outcome{r, ""};
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Mode is the enumeration made near the start of the session. The second call passes
           // null in its place, which takes the type away from the pin again.
           return st.go(gl_EnumTypeUpdate(in, "Mode", h)) && st.go(gl_EnumTypeUpdateV7_1(in, nullptr, 1, h));
         });
       }},
      {"gl control strategy flag of an enumeration set",
       [](Session& s) { return Outcome{gl_ControlStrategySet(s.enumType, 1, kOwn), ""}; }},
      {"gl user attributes all removed",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // One attribute is added so that there is something to remove. After the transaction
           // the block is without attributes, as it was.
           OutUda u{};
           std::strcpy(u.name, "Colour");
           std::strcpy(u.value, "blue");
           return st.go(gl_UdaUpdate(s.x1, 0, &u, h)) && st.go(gl_UdasRemoveAll(s.x1, h));
         });
       }},
      {"gl renaming run", [](Session& s) { return Outcome{gl_Renaming(s.cpu, kOwn), ""}; }},
      {"gl conversion checked and forced",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Check, force, and force in the later form with its additional argument, all on the
           // same block.
           return st.go(gl_ConvertCheck(s.x1, h)) && st.go(gl_ConvertForce(s.x1, h)) &&
                  st.go(gl_ConvertForce_V712(s.x1, TMS_CONVERT_CONTAINED, h));
         });
       }},
      {"gl parameter type lengths of block types updated",
       [](Session& s) { return Outcome{gl_BlockTypesParaTypeLenUpdate(s.cpu, 1, 1, kOwn), ""}; }},
      {"gl empty folder create",
       [](Session& s) { return Outcome{gl_HierCreate(s.project, "Spare", s.project, 0, kOwn), ""}; }},
      {"gl empty folder delete",
       [](Session& s) {
         Steps st;
         // Carries the place in the walk from call to call and starts zeroed.
         HierCursor cursor{};
         for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
           OutObject child{};
           TvObjectId folder = 0;
           if (!st.go(gl_HiersGet(mode, s.project, 4, &cursor, &folder, &child, kOwn))) return st.o;
           // Compared before the end is tested, since the last folder comes together with "last
           // item". The folder is deleted at once and the walk is left, so its cursor is not used
           // on a changed list.
           if (std::strcmp(child.name, "Spare") == 0) {
             st.go(gl_HierDelete(folder, kOwn));
             return st.o;
           }
           // The end of the list without a match. Going on would ask for an item behind the last.
           if (idOf(st.o.word) == RES_LAST_ITEM) return unexpected("no folder Spare");
         }
       }},
      {"gl unused block type create",
       [](Session& s) {
         tvtest::TypeList<TypeInterfaceEntry> l;
         listedType(&l, false);
         // A name of its own, so that a further type is made that has no blocks and can be deleted
         // in the next step.
         std::strcpy(l.head()->name, "TDEL");
         TvObjectId id = 0;
         Outcome o{typ_Y5BlockTypeCreate(s.cpu, sweepFamily(), l.head(), &id, kOwn), ""};
         if (!isFailure(o.word)) s.typeDel = id;
         return o;
       }},
      {"gl unused block type delete", [](Session& s) { return Outcome{gl_BlockTypeDelete(s.typeDel, kOwn), ""}; }},
      // A client transaction of the library's own begin, and one run through
      // a callback.
      {"gl client transaction begun and committed",
       [](Session& s) {
         Steps st;
         TvTransaction t = 0;
         // The library opens the transaction here and not the store. The steps above use
         // inOneTransaction, which calls the store directly.
         if (!st.go(gl_TransactionBegin(&t, kOwn))) return st.o;
         // The good way returns at once. A failed setter and a failed commit both go on to the
         // abort, and the word of that failure is already in st.
         if (st.go(gl_ObjectCommentSet(s.x2, "in a client transaction", t)) && st.go(gl_TransactionCommit(t))) return st.o;
         gl_TransactionAbort(t);
         return st.o;
       }},
      // The callback answers 2 (abort) when its call fails; the run then
      // reports the abort, an information, and the step the callback's failure.
      {"gl transaction run through a callback",
       [](Session& s) {
         // The callback captures nothing, so it gets the block and a place for its result through
         // the user pointer. The record lives on the stack for as long as the call runs.
         struct Work {
           std::uint64_t block, inner;
         } work{s.x2, 0};
         Outcome o{gl_DoTransaction(
                       [](TvTransaction t, void* user) {
                         Work* w = static_cast<Work*>(user);
                         w->inner = gl_ObjectCommentSet(w->block, "through a callback", t);
                         return isFailure(w->inner) ? 2 : 0;
                       },
                       &work, kOwn),
                   ""};
         // The run reports an abort as an information, so its word alone would pass for a success
         // of a step that changed nothing. The callback's own failure is therefore put in its
         // place.
         if (!isFailure(o.word) && isFailure(work.inner)) o.word = work.inner;
         return o;
       }},
      // The older forms of the SFC program and condition updates, the
      // single-element inserts and a trigger, on an SFC chart of their own.
      {"sfc chart for the older forms create",
       [](Session& s) {
         ChartCreateInput in;
         std::memset(&in, 0, sizeof in);
         std::strcpy(in.name, "SFC9");
         in.kind = 2;
         TvObjectId chart = 0;
         Outcome o{gl_ChartCreate(s.cpu, 0, &in, &chart, kOwn), ""};
         if (!isFailure(o.word)) s.sfc9 = chart;
         return o;
       }},
      {"sfc its sequence found",
       [](Session& s) {
         std::int32_t kind = 0;
         OutSequence seq{};
         TvObjectId id = 0;
         std::uint64_t cursor = 0;
         // The first and only sequence of the new chart. Its steps and transitions are addressed
         // by the same indices as in the first SFC chart.
         Outcome o{sfc_SequencesGet(MODE_FIRST, s.sfc9, &kind, &seq, &id, &cursor, kOwn), seq.name};
         if (!isFailure(o.word)) s.seq9 = id;
         return o;
       }},
      {"sfc its pair insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         TvObjectId anchor = 0;
         std::int16_t count = 0;
         // Brings the sequence to five elements. The step at index 2 is the one that the program
         // and action steps below ask for as the second step.
         o.word = sfc_TopoEleInsert(s.seq9, ids[1], STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn);
         o.out = std::to_string(count);
         return o;
       }},
      // No export makes a trigger: the server's creator does, as the tools
      // that make triggers call it.
      {"sfc trigger made by the server",
       [](Session& s) {
         // Local until the commit has gone through, then taken into the session. The next steps
         // set the trigger's attributes through the sequence and its condition through this id.
         std::uint64_t trigger = 0;
         Outcome o = inOneTransaction([&](Steps& st, std::uint16_t h) {
           return st.go(srv_SeqTriggerCreate(h, s.seq9, &trigger));
         });
         if (!isFailure(o.word)) s.trigger = trigger;
         return o;
       }},
      {"sfc trigger attributes set",
       [](Session& s) {
         InTransitionAttr in{};
         std::strcpy(in.name, "TRG");
         std::strcpy(in.comment, "starts it");
         return Outcome{sfc_TriggerAttributesSet(s.seq9, &in, kOwn), ""};
       }},
      {"sfc trigger condition updated, V6_0 then V8_2 form",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Three levels in the older layout. The array holds all the nodes, and the pointers
           // between them stay good until the function ends.
           LEleNodeV6_0 older[3];
           std::memset(older, 0, sizeof older);
           older[0].kind = LEK_CONDITION;
           older[0].child = &older[1];
           older[1].kind = LEK_BOOLEAN_EXPRESSION;
           older[1].child = &older[2];
           older[2].kind = LEK_COMPARISON;
           std::strcpy(older[2].u.comparison.left, "SWEEP1");
           std::strcpy(older[2].u.comparison.right, "FALSE");
           older[2].u.comparison.op = 4;
           if (!st.go(sfc_TriggerConditionUpdate(s.trigger, 1, older, h))) return false;
           // One bare condition. This second update replaces the tree of the first, so the trigger
           // ends with a condition that holds no expression.
           LEleNodeV8_2 newer[1];
           std::memset(newer, 0, sizeof newer);
           newer[0].kind = LEK_CONDITION;
           return st.go(sfc_TriggerConditionUpdateV8_2(s.trigger, 1, newer, h));
         });
       }},
      {"sfc step and sequence programs updated by the older forms",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no second step");
         // Taken before the transaction begins; the id stays the same, as the programs hang below
         // the step and do not move it.
         const std::uint64_t step = ids[2];
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // The three records belong to different generations of the layout and are not
           // interchangeable: the base form for the first update of the step, the V6_0 layout for
           // the second and for the sequence.
           LEleNode base[1];
           std::memset(base, 0, sizeof base);
           base[0].kind = LEK_ACTION;
           base[0].u.action.attribute = 1;
           LEleNodeV6_0 v6[1];
           std::memset(v6, 0, sizeof v6);
           v6[0].kind = LEK_ACTION;
           v6[0].u.action.attribute = 2;
           LEleNodeV6_0 onSequence[1];
           std::memset(onSequence, 0, sizeof onSequence);
           onSequence[0].kind = LEK_ACTION;
           onSequence[0].u.action.attribute = 5;
           return st.go(sfc_StepProgramUpdate(step, 1, base, h)) && st.go(sfc_StepProgramUpdateV6_0(step, 1, v6, h)) &&
                  st.go(sfc_SequenceProgramUpdate(s.seq9, 1, onSequence, h));
         });
       }},
      // The transition's condition written by the first form, then taken
      // away by the V8_2 form, so that a condition can be inserted alone.
      {"sfc transition condition set and removed, base and V8_2 forms",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         const std::uint64_t transition = ids[1];
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           LEleNode base[1];
           std::memset(base, 0, sizeof base);
           base[0].kind = LEK_CONDITION;
           // The second call passes no nodes and a null pointer, which takes the condition away.
           // Both calls are needed: the removal has to find something, and the transition must end
           // without a condition for the insert in the next step.
           return st.go(sfc_TransitionConditionUpdate(transition, 1, base, h)) &&
                  st.go(sfc_TransitionConditionUpdateV8_2(transition, 0, nullptr, h));
         });
       }},
      {"sfc condition insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         TvObjectId after = 0;
         // The transition is the parent, and it has just been freed of its condition. What the
         // call puts into after is not compared.
         o.word = sfc_ConditionInsert(ids[1], &after, kOwn);
         return o;
       }},
      {"sfc expression under the inserted condition",
       [](Session& s) {
         std::vector<std::uint64_t> ids, conditions;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         o = logicChildren(ids[1], &conditions);
         if (isFailure(o.word)) return o;
         if (conditions.empty()) return unexpected("no condition");
         SfcBooleanAttributes attributes{0, 0};
         TvObjectId after = 0;
         // The condition is new and holds no expression to insert behind, so it is given as the
         // parent and as the place at once.
         o.word = sfc_BooleanExpressionInsert(conditions[0], conditions[0], &attributes, &after, kOwn);
         return o;
       }},
      {"sfc comparison insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids, conditions, expressions;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         o = logicChildren(ids[1], &conditions);
         if (isFailure(o.word)) return o;
         if (conditions.empty()) return unexpected("no condition");
         o = logicChildren(conditions[0], &expressions);
         if (isFailure(o.word)) return o;
         if (expressions.empty()) return unexpected("no expression");
         // G9 on the left and the constant 1.5 on the right. The test makes the variable G9 just
         // before this step, and with it G8, which the step after this one needs.
         SfcOperandPair pair = operandPair("G9", "1.5", 1);
         TvObjectId after = 0;
         // The expression has no comparison yet, so again parent and place are the same object.
         o.word = sfc_ComparisonInsert(expressions[0], expressions[0], &pair, &after, kOwn);
         return o;
       }},
      // The comparison's operand made to read G8 in place of G9.
      {"sfc operand access replaced",
       [](Session& s) {
         // Five lists, one for each level down to the operands: sequence, transition, condition,
         // expression, comparison. Each has to be read before its first entry can lead on to the
         // next.
         std::vector<std::uint64_t> ids, conditions, expressions, comparisons, operands;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 2) return unexpected("no transition");
         o = logicChildren(ids[1], &conditions);
         if (isFailure(o.word)) return o;
         if (conditions.empty()) return unexpected("no condition");
         o = logicChildren(conditions[0], &expressions);
         if (isFailure(o.word)) return o;
         if (expressions.empty()) return unexpected("no expression");
         o = logicChildren(expressions[0], &comparisons);
         if (isFailure(o.word)) return o;
         if (comparisons.empty()) return unexpected("no comparison");
         o = logicChildren(comparisons[0], &operands);
         if (isFailure(o.word)) return o;
         if (operands.empty()) return unexpected("no operand");
         // operands[0] is the left side, the access to G9. After the call it refers to G8, while
         // the comparison around it stays.
         o.word = gl_SfcAccessReplace(operands[0], s.g8, kOwn);
         return o;
       }},
      {"sfc action for a statement insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no second step");
         TvObjectId after = 0;
         // Inserted into the second step, so that the assignment in the next step finds an action
         // to go under.
         o.word = sfc_ActionInsert(ids[2], 3, &after, 0, 0, 0, kOwn);
         return o;
       }},
      {"sfc assignment statement insert",
       [](Session& s) {
         std::vector<std::uint64_t> ids, actions;
         Outcome o = listTopology(s.seq9, &ids);
         if (isFailure(o.word)) return o;
         if (ids.size() < 3) return unexpected("no second step");
         o = logicChildren(ids[2], &actions);
         if (isFailure(o.word)) return o;
         if (actions.empty()) return unexpected("no action");
         SfcOperandPair pair = operandPair("G9", "5", 3);
         TvObjectId after = 0;
         // The last action of the step is taken, the one made in the step before. It is given as
         // the parent and as the place, since it holds no statement yet.
         o.word = sfc_AssignmentStatementInsert(actions.back(), actions.back(), &pair, &after, kOwn);
         return o;
       }},
      // Forcing of the force pool's block reset, and the force-on parameter
      // of the FRC_JIX instance the generator made.
      {"gl forcing of a block reset",
       [](Session& s) {
         return inOneTransaction([&](Steps& st, std::uint16_t h) {
           // Both resets act on the block in the force pool that the set-up made. They are
           // grouped, as the forcing switch and the forced parameter should not get out of step.
           return st.go(gl_Y5ForceActiveForREravResetAll(s.forceBlock, h)) &&
                  st.go(gl_Y5ForceEnableResetAll(s.forceBlock, h));
         });
       }},
      // The second CPU has no force pool: nothing to mark.
      {"gl force pool elements of a CPU marked for loading",
       [](Session& s) { return Outcome{gl_Y5ForceDbElemsModifiedLoadStateSet(s.cpu2, kOwn), ""}; }},
      {"gl force-on parameter of the FRC_JIX instance found",
       [](Session& s) {
         TvObjectId forceOn = 0;
         std::uint64_t group = 0;
         Outcome o{gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(s.cpu, &forceOn, &group, kOwn), ""};
         // The text says whether the parameter was found, not which one it is. The instance comes
         // from the earlier step for FRC_JIX.
         o.out = std::to_string(forceOn != 0);
         return o;
       }},
      {"gl second project create", [](Session&) { return Outcome{gl_ProjectCreate(0, "SweepQ", 0, kOwn), ""}; }},
      {"gl global declarations create, V6_1_2 form",
       [](Session&) {
         // Four ids in this form against three in the first. The project is a second one, because
         // the first already has its declarations.
         TvObjectId pool = 0, second = 0, third = 0, fourth = 0;
         return Outcome{gl_GlobalDeclCreateV6_1_2("SweepQ", &pool, &second, &third, &fourth, kOwn), ""};
       }},
      {"gl block type icon set", [](Session& s) { return Outcome{gl_IconSet(s.type, "sweep_icon.ico", kOwn), ""}; }},
      {"gl block type icon deleted", [](Session& s) { return Outcome{gl_IconDelete(s.type, kOwn), ""}; }},
      // A textual reference of X3.IN that names nothing: connecting all
      // connects nothing; the list's deletion takes it.
      {"gl long transaction run through a callback",
       [](Session& s) {
         // The same pattern as for the short transaction: the block and the result of the inner
         // call go through the user pointer.
         struct Work {
           std::uint64_t block, inner;
         } work{s.x2, 0};
         Outcome o{gl_DoLongTransaction(
                       s.cpu,
                       [](TvTransaction t, void* user) {
                         Work* w = static_cast<Work*>(user);
                         w->inner = gl_ObjectCommentSet(w->block, "through a long transaction", t);
                         return isFailure(w->inner) ? 2 : 0;
                       },
                       &work, TM_LONG_WRITE, kOwn),
                   ""};
         // As above, the abort comes back as an information, and the failure behind it is what the
         // step has to report.
         if (!isFailure(o.word) && isFailure(work.inner)) o.word = work.inner;
         return o;
       }},
      {"jix block inserted at the end of a task",
       [](Session& s) {
         Steps st;
         TvObjectId task = 0;
         if (!st.go(gl_AsTaskIdGet(s.cpu, "CYCLE", &task, kOwn))) return st.o;
         // The two control values ask for a place at the end of the task. The task is handed in by
         // address, and the group, the place and the result record are filled by the call.
         BlockGroupPosControl control{1, 1};
         TvObjectId group = 0, position = 0;
         BlockGroupPosOut out{};
         st.go(jix_BlockGroupPos(s.x3, &control, &task, &group, &position, &out, kOwn));
         return st.o;
       }},
      {"em name generated for a block type",
       [](Session& s) {
         // A stem that the call completes in place. The result is compared, because nothing in the
         // store need change for a generated name.
         char text[EM_GENERATED_NAME_SIZE] = "SP";
         Outcome o{em_NameGenerate(s.type, text, 1, kOwn), ""};
         o.out = text;
         return o;
       }},
      {"gl operator block type deleted", [](Session& s) { return Outcome{gl_BopDelete(s.bop, kOwn), ""}; }},
      {"gl textual references connected where their targets exist",
       [](Session& s) {
         // The one reference that the test set up names a target that does not exist. The count
         // shows what was connected, and the reference itself is left for the next step.
         std::int32_t count = -1;
         Outcome o{gl_TextualReferencesConnectAll(s.cpu, &count, kOwn), ""};
         o.out = std::to_string(count);
         return o;
       }},
      {"gl textual references of a list deleted",
       [](Session& s) {
         TextualRefNode* head = nullptr;
         // A list on the runtime's heap, which the call frees on every way out.
         for (std::uint64_t id : {s.x3, s.textRef}) {
           // Allocated with malloc and not with new, since the call releases the nodes itself.
           // Nothing here may touch the list after the call.
           auto* n = static_cast<TextualRefNode*>(std::malloc(sizeof(TextualRefNode)));
           if (!n) std::abort();
           n->object = id;
           // Each node goes in front of the last, so the finished list starts with the reference
           // and ends with the block X3.
           n->next = head;
           head = n;
         }
         return Outcome{gl_TextualReferencesDeleteMany(0, head, kOwn), ""};
       }},
  };
}

// Faults known to be mishandled, by step and platform function: each would
// be an open defect (a success reported after a failed read), listed here
// only while it is being mended. Any other mishandled fault fails the sweep.
struct Known {
  // Both fields must match exactly, and the entry covers all call indices of the function in this
  // step.
  const char* step;
  const char* function;
};
// Even an entry here would excuse one verdict only, a success that differs from the clean run.
// Crashes, open transactions and a changed store after a failure are reported regardless.
const std::vector<Known> kOpen = {};
bool known(const std::string& step, const std::string& function) {
  for (const Known& k : kOpen)
    if (step == k.step && function == k.function) return true;
  return false;
}

// "name count" lines into a map.
std::map<std::string, int> counts(const char* text) {
  // Reads pairs of word and number until one does not parse. A name that comes twice keeps the
  // later number, so the two libraries' lists can be joined only as long as their functions have
  // different names.
  std::map<std::string, int> m;
  std::istringstream in(text);
  std::string name;
  int n = 0;
  while (in >> name >> n) m[name] = n;
  return m;
}

// The run's seed: TALVEX_SWEEP_SEED, else drawn afresh.
std::uint64_t sweepSeed() {
  // Drawn once for each process and kept. The parent prints it before the first fork, so all
  // children inherit the same seed.
  static const std::uint64_t seed = [] {
    // Base 0 lets the seed be given in decimal or, with 0x in front, in hexadecimal. A text that
    // is no number gives 0.
    if (const char* s = std::getenv("TALVEX_SWEEP_SEED")) return static_cast<std::uint64_t>(std::strtoull(s, nullptr, 0));
    std::random_device rd;
    // Two draws of 32 bits are joined to fill the 64 bits of the seed.
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }();
  return seed;
}

// A number drawn from the seed for what the texts and the number name (FNV-1a
// over them, then a mix), the same in any shard and on any machine.
std::uint64_t drawn(const std::string& step, const std::string& function, std::uint64_t n) {
  // The seed goes into the start value, so it affects each later round. The bar added to each text
  // keeps the pairs "ab" with "c" and "a" with "bc" apart. The arithmetic is unsigned and simply
  // wraps.
  std::uint64_t h = 1469598103934665603ull ^ sweepSeed();
  for (const std::string* t : {&step, &function})
    for (unsigned char c : *t + '|') h = (h ^ c) * 1099511628211ull;
  h ^= n;
  // The numbers mixed in last are small and would mostly change the low bits. The shifts and the
  // multiplication spread them over the word, so that a later remainder is not just a pattern of
  // n.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// The call indices tried for a function called n times in a step: all of
// them up to 16; beyond, the first two, the last two and 12 more drawn from
// the seed for this step and function.
constexpr int kAllUpTo = 16;
std::vector<int> indices(const std::string& step, const std::string& function, int n) {
  std::vector<int> out;
  // Up to 16 calls nothing is left to chance: each index from 1 to n is tried, and the seed does
  // not matter.
  if (n <= kAllUpTo) {
    for (int i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }
  // For 20 calls this starts with 1, 2, 19 and 20. The loop below adds 12 of the 16 numbers from 3
  // to 18, which makes 16 indices.
  std::set<int> picked = {1, 2, n - 1, n};
  std::mt19937_64 rng(drawn(step, function, static_cast<std::uint64_t>(n)));
  // Excludes the four already picked. With 17 calls, the smallest number that comes here, 13
  // numbers are left for 12 places, so the loop below always finds enough. The set drops a number
  // drawn twice and sorts the result.
  std::uniform_int_distribution<int> between(3, n - 2);
  while (static_cast<int>(picked.size()) < kAllUpTo) picked.insert(between(rng));
  return std::vector<int>(picked.begin(), picked.end());
}

// How far the session runs on after an injected failure: the next kFollow
// steps always; the whole rest for one injection in kWholeRestOneIn.
constexpr std::size_t kFollow = 2;
// Running all the remaining steps is the costly part of an injection, so one in 64 does it. As the
// choice depends on the seed, other injections get their turn in other runs.
constexpr std::uint64_t kWholeRestOneIn = 64;
bool runsWholeRest(const std::string& step, const std::string& function, int nth) {
  // The added constant moves the call index above 32 bits, away from the plain call counts that
  // indices hands to the same function. The two draws for one step and function therefore do not
  // share an input.
  return drawn(step, function, 0x100000000ull + static_cast<std::uint64_t>(nth)) % kWholeRestOneIn == 0;
}

void injectOne(const std::string& function, int nth) {
  // The prefix decides which library is told: the server's functions have one control, all the
  // others go to the store's. nth counts from 1, as the call counts do.
  if (function.rfind("srv_", 0) == 0) morrin_ctl_FailCall(function.c_str(), nth, kInjected);
  else quassel_ctl_FailCall(function.c_str(), nth, kInjected);
}

// An active force pool DB of the CPU's program holding one wired parameter
// that is forced, with forcing supported by the program; and a parameter that
// takes uploads.
// OB_BEGIN running in the tasks of OB 1 and OB 32, and the CPU's class,
// description, product line and master DB that ask for FRC_JIX, IK_ALARM and
// PA_CPU.
// A communication configuration in each of the two CPUs' programs, partners
// of each other, with one communication object and connection end each.
// An output of a block of CPU1 and an input of a block of CPU2, each block
// running in its CPU's task CYCLE, for the connection between the two CPUs.
void setUpCrossCpu(Session& s) {
  // The sender has just an output and the receiver just an input, both INT, so the pair can be
  // connected in one direction only.
  const std::uint64_t sendType = tvtest::makeBlockType(s.cpu, "IK_SEND", {}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t rcvType = tvtest::makeBlockType(s.cpu2, "IK_RCV", {{"IN", SRV_DT_INT}}, {});
  s.ikBlock = tvtest::makeBlock(tvtest::makeChart(s.cpu, "IKS"), sendType, "IS");
  const std::uint64_t receiver = tvtest::makeBlock(tvtest::makeChart(s.cpu2, "IKR"), rcvType, "IR");
  // The ids of the two pins are what the connect step uses; nothing is connected here, as that is
  // the work to be swept.
  s.ikOut = tvtest::paraOf(s.ikBlock, "OUT");
  s.ikIn = tvtest::paraOf(receiver, "IN");
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu, "CYCLE"), s.ikBlock);
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu2, "CYCLE"), receiver);
}

// Runs before the step about connection numbers and writes the objects straight into the store. An
// assertion that fails leaves this function, and the transaction is then never committed; the test
// itself goes on and the step shows what is missing.
void setUpConnectionPair(Session& s) {
  tvtest::Tx tx;
  const std::uint64_t cpus[2] = {s.cpu, s.cpu2};
  std::uint64_t configs[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::uint64_t program = 0;
    ASSERT_EQ(tvtest::read(srv_ReplicationIdGet(tx.h(), cpus[i], &program)).id, 0u);
    std::uint64_t object = 0, end = 0;
    // Each object is created under its owner and then linked to it, since the two are separate
    // calls. The chain is program, configuration, communication object, connection end.
    ASSERT_EQ(tvtest::read(tms_ObjectCreate(tx.h(), OK_IK_CONFIG, 184, program, &configs[i])).id, 0u);
    ASSERT_EQ(tvtest::read(tms_PcLinkInsert(tx.h(), LK_IK_CONFIG, configs[i], 0, program, 0)).id, 0u);
    ASSERT_EQ(tvtest::read(tms_ObjectCreate(tx.h(), OK_IK_OBJECT, 256, configs[i], &object)).id, 0u);
    ASSERT_EQ(tvtest::read(tms_PcLinkInsert(tx.h(), LK_IK_OBJECT, object, 0, configs[i], 0)).id, 0u);
    ASSERT_EQ(tvtest::read(tms_ObjectCreate(tx.h(), OK_IK_CONNECTION, 248, object, &end)).id, 0u);
    ASSERT_EQ(tvtest::read(tms_PcLinkInsert(tx.h(), LK_IK_CONNECTION, end, 0, object, 0)).id, 0u);
  }
  // One call after both configurations exist. The link is set for the pair, so it stands outside
  // the loop.
  ASSERT_EQ(tvtest::read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, configs[0], configs[1])).id, 0u);
  tx.commit();
}

// The batch block types in the CPU's program and, on a chart of their own, a
// unit block of unit U1 with an AF_6 and a transfer block of that unit.
void setUpBatchUnit(Session& s) {
  // The set-up uses the fixture's own builders, each with its own transaction, so no transaction
  // may be open here.
  const tvtest::BatchTypes types = tvtest::makeBatchTypes(s.cpu);
  const std::uint64_t chart = tvtest::makeChart(s.cpu, "UNITS");
  // The unit's name has quotes within the text, as it is given in the notation of a string value.
  // All three blocks must use the same text, because this is how the other two belong to the unit.
  s.unit = tvtest::makeBatchBlock(chart, types.unit, "U1BLK", "'U1'");
  s.af = tvtest::makeBatchBlock(chart, types.af6, "AF1", "'U1'");
  s.trans = tvtest::makeBatchBlock(chart, types.trans, "TR1", "'U1'");
}

// A block of the first chart runs in two tasks, so that the chart's task
// alteration marks two run-sequence elements (the session's own blocks have
// left the chart by then).
void setUpTaskAlteration(Session& s) {
  // A fresh block, since the session's own blocks have been moved and replaced by the time this
  // runs. The two tasks it is put into are what the step then has to mark.
  const std::uint64_t block = tvtest::makeBlock(s.c1, s.type, "TA1");
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu, "CYCLE"), block);
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu, "TIMED_1S"), block);
}

// A structure of two INT elements sent to the second CPU, held by a pool DB
// of structures whose element size (2) is too small for it.
void setUpStructPool(Session& s) {
  const std::uint64_t program = tvtest::programOfCpu(s.cpu);
  // A type made only to own the element type E, which describes one INT element of the structure.
  const std::uint64_t holder = tvtest::makeBlockType(s.cpu, "ELEMS", {}, {});
  std::uint64_t elementType = 0;
  {
    // In a scope of its own, so that the transaction is finished before the fixture builders below
    // start theirs.
    tvtest::Tx tx;
    ASSERT_EQ(tvtest::read(tvtest::addParaType(tx.h(), holder, "E", 1, SRV_DT_INT, 0, nullptr, &elementType)).id, 0u);
    tx.commit();
  }
  const std::uint64_t sendType = tvtest::makeBlockType(s.cpu, "STRUCT_SEND", {}, {{"OUT", SRV_DT_STRUCT}});
  const std::uint64_t rcvType = tvtest::makeBlockType(s.cpu2, "STRUCT_RCV", {{"IN", SRV_DT_STRUCT}}, {});
  const std::uint64_t out =
      tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(s.cpu, "STRUCTS"), sendType, "SS"), "OUT");
  const std::uint64_t in =
      tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(s.cpu2, "STRUCTR"), rcvType, "SR"), "IN");
  // Two elements of the type E under the output. Each is an INT, so the structure needs 4 bytes
  // where the pool DB will offer 2.
  const std::vector<std::uint64_t> elements = tvtest::makeStructure(out, elementType, 2);
  const std::uint64_t paraDb = tvtest::makeY5Db(program, 40);
  const std::uint64_t pool = tvtest::makeY5Db(program, 41, 2);
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), pool, &w)).id, 0u);
  talvex::rec::y5_db::elemDataType.set(w, SRV_DT_STRUCT);
  // Too small on purpose: the step that follows has to fit the pool to the structure, and with a
  // fitting size it would have nothing to do.
  talvex::rec::y5_db::elementSize43.set(w, 2);
  std::uint64_t made = 0;
  // The elements go to the offsets 0 and 2 of the parameter DB, one INT behind the other.
  for (std::size_t i = 0; i < elements.size(); ++i)
    ASSERT_EQ(tvtest::read(srv_Y5DbElementCreate(tx.h(), paraDb, elements[i], static_cast<std::uint16_t>(2 * i), &made)).id,
              0u);
  ASSERT_EQ(tvtest::read(srv_Y5DbElementCreate(tx.h(), pool, out, 0, &made)).id, 0u);
  // The connection to the other CPU is what makes the structure one that is sent. It is made last,
  // with the pins and DBs in place.
  ASSERT_EQ(tvtest::read(srv_ConnectionCreate(tx.h(), out, in, SRV_CONN_IK, &made)).id, 0u);
  tx.commit();
}

void setUpSystemBlocks(Session& s) {
  // The name and the output are what the generator steps look for. The block must exist before the
  // first of them runs, so the test calls this at that step.
  const std::uint64_t type = tvtest::makeBlockType(s.cpu, "OB_BEGIN", {}, {{"CPU_RT_DATA", SRV_DT_INT}});
  const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(s.cpu, "SYSOBB"), type, "OBB");
  const std::uint64_t program = tvtest::programOfCpu(s.cpu);
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu, "CYCLE"), block);
  tvtest::runBlock(tvtest::taskOfCpu(s.cpu, "TIMED_1S"), block);
  tvtest::Tx tx;
  ASSERT_EQ(tvtest::read(srv_AttrSet(tx.h(), s.cpu, SRV_CPU_CLASS_ATTR, "2")).id, 0u);
  ASSERT_EQ(tvtest::read(srv_AttrSet(tx.h(), s.cpu, SRV_CPU_DESCRIPTION_ATTR, "CPU K71")).id, 0u);
  ASSERT_EQ(tvtest::read(srv_AttrSet(tx.h(), s.cpu, SRV_CPU_LINE_ATTR, "1")).id, 0u);
  std::uint64_t master = 0;
  // The master DB has a kind of its own and the number 30, and is held by no configuration object.
  // Its id is not needed afterwards.
  ASSERT_EQ(tvtest::read(srv_Y5DbCreate(tx.h(), program, 30, SRV_Y5_MASTER_DB_KIND, 0, &master)).id, 0u);
  tx.commit();
}

// Prepares two things for the write-back steps: a forced parameter in the force pool, and a
// parameter that takes uploads. Both blocks are of the same type, but different pins are used, IN
// for the first and K for the second.
void setUpForcePool(Session& s) {
  const std::uint64_t type =
      tvtest::makeBlockType(s.cpu, "FRCT", {{"IN", SRV_DT_INT}, {"K", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(s.cpu, "WBFORCE"), type, "FP");
  s.forceBlock = block;
  s.forcedPara = tvtest::paraOf(block, "IN");
  tvtest::Tx tx;
  std::uint64_t program = 0, db = 0, element = 0;
  ASSERT_EQ(tvtest::read(srv_ReplicationIdGet(tx.h(), s.cpu, &program)).id, 0u);
  // Kind 2 makes this DB 12 the pool. The parameter gets its element at offset 0.
  ASSERT_EQ(tvtest::read(srv_Y5DbCreate(tx.h(), program, 12, 2, 0, &db)).id, 0u);
  ASSERT_EQ(tvtest::read(srv_Y5DbElementCreate(tx.h(), db, s.forcedPara, 0, &element)).id, 0u);
  void* r = nullptr;
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), db, &r)).id, 0u);
  // The pool counts as active with these two fields set, the used count matching its one element.
  talvex::rec::y5_db::origin.set(r, 1);
  talvex::rec::y5_db::usedCount.set(r, 1);
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), program, &r)).id, 0u);
  // The third record written with the same pointer variable. Each write request gives a new
  // address, so the variable must be used up before the next request.
  talvex::rec::program::forcingSupported.set(r, 1);
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), s.forcedPara, &r)).id, 0u);
  // Adds one bit and keeps the others, as the flags of the parameter hold more than the forcing.
  talvex::rec::para::flags.set(r, static_cast<std::uint8_t>(talvex::rec::para::flags.get(r) | 0x04));
  ASSERT_EQ(tvtest::read(srv_AttrSet(tx.h(), s.forcedPara, "forceActive", "1")).id, 0u);
  // A second block whose input takes uploads: its type's input is marked for
  // them and the input is compiled into DB 7.
  const std::uint64_t up = tvtest::makeBlock(tvtest::makeChart(s.cpu, "WBUPLOAD"), type, "UP");
  s.uploadPara = tvtest::paraOf(up, "K");
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), s.uploadPara, &r)).id, 0u);
  // Read before r is pointed at the type's record in the next line. The mark for uploads belongs
  // to the parameter type, so it holds for K in both blocks.
  const std::uint64_t paraType = talvex::rec::para::paraTypeId.get(r);
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), paraType, &r)).id, 0u);
  talvex::rec::para_type::paraFlag.set(r, 1);
  std::uint64_t paraDb = 0;
  ASSERT_EQ(tvtest::read(srv_Y5DbCreate(tx.h(), program, 7, 0, 0, &paraDb)).id, 0u);
  // An upload needs a place in a DB as well: K of the second block gets offset 4 in DB 7.
  ASSERT_EQ(tvtest::read(srv_Y5DbElementCreate(tx.h(), paraDb, s.uploadPara, 4, &element)).id, 0u);
  tx.commit();
}

// A block type whose input IN stands for two pins at the least, and a block
// of it on the chart for pin edits.
void setUpGenericPins(Session& s) {
  const std::uint64_t multi = tvtest::makeBlockType(s.cpu, "ORG", {{"IN", SRV_DT_BOOL}}, {{"Q", SRV_DT_BOOL}});
  {
    tvtest::Tx tx;
    std::uint8_t cursor[8] = {};
    std::uint64_t paraType = 0;
    // The first member of the type is its input IN, the only input it has.
    ASSERT_EQ(tvtest::read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_TYPE_MEMBER, multi, cursor, &paraType)).id, 0u);
    void* rec = nullptr;
    ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), paraType, &rec)).id, 0u);
    talvex::rec::para_type::multiPin.set(rec, 1);
    // Two pins at the least; the step asks for four. The scope ends the transaction before the
    // block is made, so the block is built from the changed type.
    talvex::rec::para_type::pinCount.set(rec, 2);
    tx.commit();
  }
  s.genBlock = tvtest::makeBlock(s.jx, multi, "OR1");
}

// The equipment property type gets the name "Flow" (no export names one).
void setUpEquipTypeName(Session& s) {
  tvtest::Tx tx;
  // Needed by the step that assigns a type by the name Flow. The rename is the server's own call,
  // in a transaction outside the sweep.
  ASSERT_EQ(tvtest::read(srv_ObjectCompleteRename(tx.h(), "Flow", s.equipType, 0, 0)).id, 0u);
  tx.commit();
}

// An icon file in the data folder, named as the icon step names it.
void setUpIconFile() {
  char folder[512] = {};
  // The file has to lie where the library looks for it, so its own function names the folder. The
  // file is not in the store, and an injection cannot undo or damage it.
  ASSERT_EQ(tvtest::read(rms_DataFolderGet(folder, sizeof folder)).id, 0u);
  std::FILE* f = std::fopen((std::string(folder) + "/sweep_icon.ico").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("ICON", f);
  std::fclose(f);
}

// A textual reference of X3.IN naming a block that does not exist.
void setUpTextualRef(Session& s) {
  tvtest::Tx tx;
  // The id is kept, because the last step deletes the reference by id, after the step before has
  // left it unconnected.
  ASSERT_EQ(tvtest::read(srv_TextualRefCreate(tx.h(), tvtest::paraOf(s.x3, "IN"), "NOWHERE.OUT", &s.textRef)).id, 0u);
  tx.commit();
}

// An operator block type (operator flag set, no author object of its own).
void setUpOperatorType(Session& s) {
  s.bop = tvtest::makeBlockType(s.cpu, "OPDEL", {{"IN", SRV_DT_INT}}, {}, 2);
  tvtest::Tx tx;
  void* r = nullptr;
  ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), s.bop, &r)).id, 0u);
  // The flag turns an ordinary block type into an operator block type, and renaming is switched
  // off. Both are written directly, as the builder has no argument for them.
  talvex::rec::block_type::operatorFlag.set(r, 1);
  talvex::rec::block_type::renameAllowed.set(r, 0);
  tx.commit();
}

// A function-block instance of the Q2 CPU running in TASK_FAST, with the
// mapping objects the server keeps for it.
void setUpQ2Block(Session& s) {
  const std::uint64_t type = tvtest::makeBlockType(s.q2Cpu, "Q2FB", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}}, 1);
  s.q2Block = tvtest::makeBlock(tvtest::makeChart(s.q2Cpu, "Q2C"), type, "B3", 0, 40, 1);
  // The block must be in the task before the maps are made, so that they cover its entry as well.
  tvtest::runBlock(tvtest::taskOfCpu(s.q2Cpu, "TASK_FAST"), s.q2Block);
  tvtest::makeQ2Maps(s.q2Cpu);
}

// A step's clean run: its answer, the store after it (as a digest; as text
// only for a replay, TALVEX_SWEEP_ONE, which prints what differs) and its
// platform calls.
struct Clean {
  // Comes from a child through a pipe, so it holds texts and numbers only. Ids inside the
  // outcome's text are those the child gave out, which an injection starting from the same state
  // gives out again.
  Outcome outcome;
  QuasselDigest after;
  std::string afterText;
  std::map<std::string, int> calls;
};

// With this variable set a single fault is run in the parent itself, and full dumps are kept
// beside the digests so that a difference can be printed line by line.
bool replaying() { return std::getenv("TALVEX_SWEEP_ONE") != nullptr; }

// The store before a step, as the children compare it.
struct Before {
  // Two numbers in place of the whole dump: the children compare them after each injection, which
  // would be slow and would touch much memory with the text.
  QuasselDigest digest;
  std::string text;  // only for a replay
};

// Child verdicts.
enum : int {
  // The numbers run from 10 upwards without gaps, so a replay that prints "verdict 11" means a
  // failure that changed the store. All have to fit into a byte and differ from 255.
  kPass = 0,
  kSuccessDiffers = 10,  // success reported with another result or store than the clean run
  kChangedOnFailure,     // failure reported but the store changed
  kLeftOpen,             // a transaction stayed open after the step
  kSessionBroke,         // a later step left a transaction open
  kSessionBrokeLater,    // the same, beyond the next steps
  kRunAgain,             // a later injection of a child's batch missed its call or found a fault: run it first in a child
  kCrashed,              // the child died during the injection (or the session run on after it)
};
// Fresh shared memory reads as 0, which would be kPass. The parent fills the page with this value
// first, so a child that dies before writing cannot pass for a good one.
constexpr std::uint8_t kPending = 255;  // no verdict written yet

// The dump lines that only one of two dumps holds, for TALVEX_SWEEP_ONE.
void printChanges(const std::string& before, const std::string& after) {
  // A multiset keeps repeated lines, so that a record which exists twice before and once after
  // still shows as a change. The order of the lines plays no part.
  auto lines = [](const std::string& text) {
    std::multiset<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.insert(line);
    return out;
  };
  const std::multiset<std::string> a = lines(before), b = lines(after);
  for (const std::string& l : a)
    if (b.count(l) < a.count(l)) std::printf("- %s\n", l.substr(0, 300).c_str());
  for (const std::string& l : b)
    if (a.count(l) < b.count(l)) std::printf("+ %s\n", l.substr(0, 300).c_str());
}

// The store as before a step but with the server's selection emptied (for a
// step whose refusals empty it), taken in a transaction that is aborted again.
QuasselDigest selectionEmptied(const Step& step, const Before& before) {
  // For the usual step this is the digest before the step, and comparing against it a second time
  // changes nothing.
  QuasselDigest emptied = before.digest;
  if (step.emptiesSelection) {
    std::uint16_t h = 0;
    if (idOf(tms_TransactionBegin(0xFFFF, TM_WRITE, &h)) == 0) {
      // The digest is taken while the transaction is open, so it sees the emptied selection; the
      // abort afterwards puts the selection back for the injections to come. If either call fails,
      // the plain digest stands.
      if (idOf(srv_ObjectSelectionReset(h)) == 0) emptied = quassel_ctl_DumpDigest();
      tms_TransactionAbort(h);
    }
  }
  return emptied;
}

// How often function was called, from "name count" lines.
int countOf(const char* text, const std::string& function) {
  const std::map<std::string, int> m = counts(text);
  auto it = m.find(function);
  // A function that was not called at all is missing from the list and counts as 0, which the
  // caller takes as "not reached".
  return it == m.end() ? 0 : it->second;
}

// One injected failure into a step, run in this process from the store as it
// was before the step: the verdict of the step's answer and of the store after
// it. *asBefore tells whether the step failed and left the store exactly as
// before (no selection emptied), so that the process may take the next
// injection. With mustReach, the injected call must have been made (else
// kRunAgain): a later injection of a child's batch runs in a process that
// has already handled a failure.
int injected(const Step& step, Session& s, const Clean& clean, const Before& before, const QuasselDigest& emptied,
             const std::string& function, int nth, bool mustReach, bool* asBefore) {
  *asBefore = false;
  // Counting is needed for the later injections of a child alone. The first one starts exactly as
  // the clean run did, so its call index is known to be reached.
  if (mustReach) {
    quassel_ctl_CallCounting(1);
    morrin_ctl_CallCounting(1);
  }
  // Armed last, directly before the step, so that no call of the sweep's own uses up the injected
  // one.
  injectOne(function, nth);
  Outcome o = step.run(s);
  // Disarms an injection that was not reached. It must happen before the digest and before any
  // further step, or the fault would strike there.
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  if (mustReach) {
    // The counts come from the library that the function belongs to, by the same prefix rule as in
    // injectOne.
    const int made = countOf(function.rfind("srv_", 0) == 0 ? morrin_ctl_CallCounts() : quassel_ctl_CallCounts(), function);
    quassel_ctl_CallCounting(0);
    morrin_ctl_CallCounting(0);
    // For an injection into call 5 a count of 4 says that the step took another way this time. Its
    // result proves nothing, so the injection is repeated in a fresh child.
    if (made < nth) return kRunAgain;
  }
  // Tested before everything else: with a transaction still open, the digest would include changes
  // that are not committed, and the comparisons below would say something else than they seem to.
  if (quassel_ctl_OpenTransactions() != 0) return kLeftOpen;
  const QuasselDigest after = quassel_ctl_DumpDigest();
  if (isFailure(o.word)) {
    // Two states are allowed after a failure: the one before the step and the one with the
    // selection emptied. For steps without that mark the two are the same.
    if (after != before.digest && after != emptied) {
      if (replaying()) printChanges(before.text, quassel_ctl_Dump());
      return kChangedOnFailure;
    }
    *asBefore = after == before.digest;
  } else if (o.word != clean.outcome.word || o.out != clean.outcome.out || after != clean.after) {
    if (replaying()) {
      // Only for a replay: the words, the texts and whether the stores agree, then the lines in
      // which they differ. In a child nothing is printed.
      std::printf("word %llx, clean %llx; outputs [%s], clean [%s]; store as clean: %d\n",
                  static_cast<unsigned long long>(o.word), static_cast<unsigned long long>(clean.outcome.word),
                  o.out.c_str(), clean.outcome.out.c_str(), after == clean.after);
      printChanges(clean.afterText, quassel_ctl_Dump());
    }
    return kSuccessDiffers;
  }
  return kPass;
}

// The session run on after an injected failure into step at: the next
// kFollow steps, or with wholeRest all the rest; none may leave a
// transaction open.
int runOn(const std::vector<Step>& steps, Session& s, std::size_t at, bool wholeRest) {
  // For a step at index 10 the end is 13, so 11 and 12 are run; close to the end of the table the
  // size limits it.
  const std::size_t end = wholeRest ? steps.size() : std::min(steps.size(), at + 1 + kFollow);
  for (std::size_t i = at + 1; i < end; ++i) {
    // The answers are not looked at. After an injected failure an object may be missing, and steps
    // that need it are expected to refuse; what counts is that none crashes or leaves a
    // transaction open.
    steps[i].run(s);
    // The two verdicts tell how far the damage carried: with the next two steps, or just when the
    // whole rest was run, which one injection in 64 does.
    if (quassel_ctl_OpenTransactions() != 0) return i < at + 1 + kFollow ? kSessionBroke : kSessionBrokeLater;
  }
  return kPass;
}

// One injected failure: the platform function, which of its calls fails,
// how many calls the clean run made, and its verdict.
struct Fault {
  // The batches are formed by this name, so faults of the same function have to stand next to each
  // other in the list.
  std::string function;
  int nth;
  int of;
  int verdict;
  bool wholeRest;
};

// A child serving the injections faults[from, to) of step at, forked from the
// store before the step. Each injection starts from that store (checked: the
// one before left it as it was) and the step's session state; after each the
// child writes its verdict into verdicts[k]. The batch ends, with the session
// run on from there, at its last injection, at one that runs the whole rest,
// and at one after which the store is not as before (the step succeeded
// anyway, or changed it); it ends at once on a fault. The parent forks a new
// child for what is left.
void serveBatch(const std::vector<Step>& steps, const Session& s, std::size_t at, const Clean& clean,
                const Before& before, const std::vector<Fault>& faults, std::size_t from, std::size_t to,
                volatile std::uint8_t* verdicts) {
  // Worked out once for each child and before the first injection, so it is not mixed up with an
  // injected failure.
  const QuasselDigest emptied = selectionEmptied(steps[at], before);
  for (std::size_t k = from; k < to; ++k) {
    const Fault& f = faults[k];
    // A new copy for each injection: ids that a failed run wrote into the session must not reach
    // the next one.
    Session copy = s;
    bool asBefore = false;
    // The last but one argument is true for all but the first injection, which asks for proof that
    // the call was made.
    int v = injected(steps[at], copy, clean, before, emptied, f.function, f.nth, k != from, &asBefore);
    // The session runs on only where the batch ends anyway, since the steps that follow would
    // change the store for the next injection. A fault already found is not followed any further.
    if (v == kPass && (k + 1 == to || f.wholeRest || !asBefore)) v = runOn(steps, copy, at, f.wholeRest);
    // Only the first injection of a child starts from the process exactly as
    // the clean run did: a later one found the ids that the injections before
    // it used up, so a success of it may differ from the clean run. Its
    // fault, if any, is judged by a run first in a new child.
    if (v != kPass && k != from) v = kRunAgain;
    // A single byte in memory shared with the parent. It is written after the session ran on, so a
    // crash there leaves the value pending and counts against this injection.
    verdicts[k] = static_cast<std::uint8_t>(v);
    // Returning early is not an error: the parent finds the entries without a verdict and gives
    // them to a new child.
    if (v != kPass || k + 1 == to || f.wholeRest || !asBefore) return;
  }
}

const char* verdictText(int v) {
  switch (v) {
    case kSuccessDiffers: return "success reported with another result or store than the clean run";
    case kChangedOnFailure: return "failure reported but the store changed";
    case kLeftOpen: return "a transaction stayed open";
    case kSessionBroke: return "a later step left a transaction open";
    case kSessionBrokeLater: return "a later step left a transaction open (whole rest of the session)";
    case kCrashed: return "the child crashed";
    // Covers what should not be left at the end, such as a verdict never written.
    default: return "the child ended without a verdict";
  }
}

// Runs fn in a child process and answers what it wrote to the pipe and its
// wait status.
template <typename Fn>
std::pair<std::string, int> inChild(Fn fn) {
  int fds[2];
  // The status -1 is no valid end of a child, so the caller's check for 0 fails and the run is
  // reported.
  if (pipe(fds) != 0) return {"", -1};
  pid_t pid = fork();
  if (pid < 0) return {"", -1};
  if (pid == 0) {
    // The child keeps only the writing end.
    close(fds[0]);
    std::string text;
    int code = fn(&text);
    // write may take less than it is given, so the loop goes on from where it stopped; a dump can
    // be far larger than a pipe holds.
    std::size_t off = 0;
    while (off < text.size()) {
      ssize_t n = write(fds[1], text.data() + off, text.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    close(fds[1]);
    // Ends without the exit handlers and without flushing the output buffers, which are copies of
    // the parent's; a normal exit would run the test program's clean-up and could print its output
    // twice.
    _exit(code);
  }
  // Needed for the loop below to end: as long as the parent itself holds a writing end, read waits
  // for more instead of reporting the end.
  close(fds[1]);
  std::string text;
  // The pipe is read to its end before the child is waited for. The other way round, a child with
  // much to say would block on the full pipe and the parent would wait for it for ever.
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {text, status};
}

// The clean run of a step in a child: its counts, then a separator line, its
// result word, its outputs and the store after it.
Clean cleanRun(const Step& step, const Session& s) {
  auto [text, status] = inChild([&](std::string* out) {
    // The session of the parent stays untouched by this run; the real run follows after the
    // injections.
    Session copy = s;
    // Counting is switched on in the child alone, so the parent's later calls are neither counted
    // nor slowed down by it.
    quassel_ctl_CallCounting(1);
    morrin_ctl_CallCounting(1);
    Outcome o = step.run(copy);
    *out = std::string(quassel_ctl_CallCounts()) + morrin_ctl_CallCounts();
    // Taken after the counts have been copied, so that calls made for the digest cannot appear
    // among the step's.
    const QuasselDigest d = quassel_ctl_DumpDigest();
    *out += "--\n" + std::to_string(o.word) + "\n" + o.out + "\n" + std::to_string(d.lo) + " " + std::to_string(d.hi) +
            "\n" + (replaying() ? quassel_ctl_Dump() : std::string());
    return 0;
  });
  Clean c;
  // A crash shows here, and so does a failed pipe or fork, as both give a status other than 0.
  EXPECT_EQ(status, 0) << step.name << ": the clean run did not end normally";
  // The first line with two dashes ends the counts. Behind it come the word, the text and the
  // digest, one line each, then in a replay the dump.
  std::size_t sep = text.find("--\n");
  // An answer without the separator leaves the counts empty, which the test refuses with a message
  // of its own.
  if (sep == std::string::npos) return c;
  c.calls = counts(text.substr(0, sep).c_str());
  std::size_t w = sep + 3, wEnd = text.find('\n', w);
  c.outcome.word = std::stoull(text.substr(w, wEnd - w));
  std::size_t oEnd = text.find('\n', wEnd + 1);
  // Everything up to the next newline. This is why a step's text must fit on one line: a newline
  // in it would push the digest out of place.
  c.outcome.out = text.substr(wEnd + 1, oEnd - wEnd - 1);
  std::size_t dEnd = text.find('\n', oEnd + 1);
  std::istringstream digest(text.substr(oEnd + 1, dEnd - oEnd - 1));
  digest >> c.after.lo >> c.after.hi;
  c.afterText = text.substr(dEnd + 1);
  return c;
}

// At most this many injections into one platform function share a child.
constexpr std::size_t kBatch = 16;

// Serves the faults in batches, each batch in a child process of its own, as
// many at once as the process may use processors (TALVEX_SWEEP_JOBS sets
// another number); fn(from, to, verdicts) serves faults [from, to) in the
// child and writes each one's verdict into a page shared with this process.
// A batch holds injections into one platform function. A child that ends
// before its batch is done leaves the rest to a new child, the injection it
// ended on first (one that a first run in a child crashed on counts as
// crashed).
// The children are forked from this process, so each starts from the session
// as it stands. The first write to a page that a child and this process share
// copies it (in the child, and in this process while the child lives); the
// copies are most of a child's cost, which is why a child serves many
// injections. Nothing here allocates between forks (the batches and the
// running children sit in lists reserved up front), and the output is flushed
// once, before the first fork: nothing is printed while the children run.
template <typename Fn>
void runFaults(std::vector<Fault>& faults, Fn fn) {
  const std::size_t n = faults.size();
  if (n == 0) return;
  // Three sources, each overriding the one before: the processors that are online, those this
  // process may use, and the number in the environment. A text that is no number gives 0 and is
  // then raised to 1.
  long jobs = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) jobs = CPU_COUNT(&allowed);
  if (const char* j = std::getenv("TALVEX_SWEEP_JOBS")) jobs = std::atol(j);
  if (jobs < 1) jobs = 1;
  // Anonymous and shared: what a child writes after the fork is seen by the parent. An ordinary
  // vector would be copied on the first write, and the verdicts would stay in the child. One byte
  // for each fault is enough.
  void* shared = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    // Without the page no verdict can come back, so all faults are counted as mishandled and the
    // test fails visibly.
    for (Fault& f : faults) f.verdict = kCrashed;
    return;
  }
  volatile std::uint8_t* verdicts = static_cast<volatile std::uint8_t*>(shared);
  for (std::size_t k = 0; k < n; ++k) verdicts[k] = kPending;
  // Batches to serve, [from, to), taken from the back; each child's end adds
  // at most one, so 2n entries are enough.
  std::vector<std::pair<std::size_t, std::size_t>> todo;
  todo.reserve(2 * n + 1);
  // Batches are cut from the end of the list. With three faults of f and then two of g, [3, 5) is
  // stored first and [0, 3) second; as work is taken from the back, the faults of f are served
  // first.
  for (std::size_t from = n; from > 0;) {
    std::size_t to = from;
    --from;
    while (from > 0 && to - from < kBatch && faults[from - 1].function == faults[to - 1].function) --from;
    todo.emplace_back(from, to);
  }
  struct Running {
    // One child that is still at work, with the part of the list it was given.
    pid_t pid;
    std::size_t from, to;
  };
  std::vector<Running> running;
  running.reserve(static_cast<std::size_t>(jobs));
  // Sorts out what a child has left behind. Verdicts are written in order, so the first one that
  // is pending or to be run again marks where the child stopped; everything before it is settled.
  auto ended = [&](const Running& r, int status) {
    std::size_t k = r.from;
    while (k < r.to && verdicts[k] != kPending && verdicts[k] != kRunAgain) ++k;
    if (k == r.to) return;
    // A child that died on the first injection it served crashed on it; one
    // that died later runs that injection again first in a new child.
    const bool died = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    // The child began with this fault and died before judging it, so the crash is its own.
    // Skipping it here keeps the sweep from trying it again without end.
    if (died && k == r.from && verdicts[k] == kPending) {
      verdicts[k] = kCrashed;
      ++k;
    } else {
      // Clears a "run again" mark, so that the entry is open when the new child starts with it. As
      // the first of that child it can no longer get the same mark, so each fault comes to a
      // verdict.
      verdicts[k] = kPending;
    }
    // The rest becomes a batch of its own that starts at the fault in question.
    if (k < r.to) todo.emplace_back(k, r.to);
  };
  auto reap = [&] {
    int status = 0;
    // Takes whichever child ends first; the sweep has no other children at this time.
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      // An interrupted wait is no result. The main loop simply calls again.
      if (errno == EINTR) return;
      // The status 1 << 8 is that of a child which ended with exit code 1, so ended treats each of
      // them as having died.
      for (const Running& r : running) ended(r, 1 << 8);  // children lost: each counts as died
      running.clear();
      return;
    }
    auto it = std::find_if(running.begin(), running.end(), [&](const Running& r) { return r.pid == pid; });
    if (it == running.end()) return;
    // Copied before the entry is overwritten by the last one, which is how an element is removed
    // here without moving the others. The order of the running children does not matter.
    const Running r = *it;
    *it = running.back();
    running.pop_back();
    ended(r, status);
  };
  std::fflush(nullptr);
  while (!todo.empty() || !running.empty()) {
    // Waits if there is nothing to start or all places are taken. A child that ends may add work
    // again, which is why the loop runs until both lists are empty.
    if (todo.empty() || static_cast<long>(running.size()) >= jobs) {
      reap();
      continue;
    }
    const auto [from, to] = todo.back();
    todo.pop_back();
    pid_t pid = fork();
    if (pid < 0) {
      // A batch that cannot be started is given up as crashed and not tried again, as the cause is
      // likely to persist.
      for (std::size_t k = from; k < to; ++k) verdicts[k] = kCrashed;
      continue;
    }
    if (pid == 0) {
      fn(from, to, verdicts);
      // Leaves at once, without the clean-up of the test program and with exit code 0, which tells
      // ended that the child did not die.
      _exit(0);
    }
    running.push_back({pid, from, to});
  }
  // The verdicts are copied out before the memory is given back.
  for (std::size_t k = 0; k < n; ++k) faults[k].verdict = verdicts[k];
  munmap(shared, n);
}

// Whether name contains one of the texts of list, separated by '|'.
bool nameHoldsOneOf(const std::string& name, const std::string& list) {
  // For "a||b" the parts are a, an empty one and b. The empty part is passed over, as it would be
  // found in every name; an empty list therefore fits no step.
  for (std::size_t from = 0;;) {
    std::size_t bar = list.find('|', from);
    std::string text = list.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    if (!text.empty() && name.find(text) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    from = bar + 1;
  }
}

// TALVEX_SWEEP_SHARD="k/N": this run injects into the steps whose index
// modulo N is k (answered as {k, N}); {0, 1} without it.
std::pair<std::size_t, std::size_t> sweepShard() {
  // With "1/4" the steps 1, 5, 9 and so on are swept. Four runs with k from 0 to 3 cover the table
  // between them.
  const char* v = std::getenv("TALVEX_SWEEP_SHARD");
  if (!v) return {0, 1};
  unsigned long k = 0, n = 0;
  // A wrong text is reported as a failure of the test, and the sweep then runs in full. Leaving it
  // at that is on the side of testing too much.
  if (std::sscanf(v, "%lu/%lu", &k, &n) != 2 || n == 0 || k >= n) {
    ADD_FAILURE() << "TALVEX_SWEEP_SHARD=\"" << v << "\" is not k/N with k < N";
    return {0, 1};
  }
  return {k, n};
}

TEST(FaultSweep, EveryInjectedPlatformFailureIsReportedAndChangesNothing) {
  // Clears whatever an earlier test in this process may have left in the two controls: armed
  // failures or counting.
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  std::vector<Step> steps = session();
  Session s;
  // The number of different functions in it is checked at the end, as proof that the session still
  // reaches enough of the platform.
  std::map<std::string, int> reached;  // function -> number of faults tried
  std::vector<std::string> problems;
  int tried = 0, openSeen = 0, wholeRest = 0;
  const auto [shard, shards] = sweepShard();
  std::printf("fault sweep: seed %" PRIu64 " (TALVEX_SWEEP_SEED=%" PRIu64 " replays it), steps %zu of every %zu\n",
              sweepSeed(), sweepSeed(), shard, shards);
  // Written out now, so that the seed is known even if the sweep dies later, and so that no child
  // inherits it in its buffer.
  std::fflush(stdout);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The block type comes from the server: no export makes one.
    if (i == 3) {
      // Index 3 is the first step behind the creation of the CPU. The types belong to that CPU and
      // to a second one made here, so the first three steps have to stay what they are.
      s.type = tvtest::makeBlockType(s.cpu, "T", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
      s.type2 = tvtest::makeBlockType(s.cpu, "T2", {{"IN", SRV_DT_INT}, {"K", SRV_DT_REAL}}, {{"OUT", SRV_DT_INT}});
      // The SFC runtime's system types, for their replacement.
      tvtest::makeBlockType(s.cpu, "@SFC_RTS", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
      tvtest::makeBlockType(s.cpu, "@SFC_STEP", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
      // An SFC type in a second CPU, for the copy.
      s.cpu2 = tvtest::makeCpu(s.project, "CPU2", 0);
      s.sfcType = tvtest::makeBlockType(s.cpu2, "SFCT", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
      {
        tvtest::Tx tx;
        void* r = nullptr;
        ASSERT_EQ(tvtest::read(tms_ObjectWrite(tx.h(), s.sfcType, &r)).id, 0u);
        // Turns the ordinary type into an SFC type. It is done once for the whole session, before
        // any step that copies it or runs the compiler over it.
        talvex::rec::block_type::typeClass.set(r, 1);
        tx.commit();
      }
    }
    // The set-up functions are tied to steps by name and run in the parent, before the clean run
    // and without injections. Their work is then part of the store that the children start from.
    // They run in every shard, as the later steps depend on them too.
    if (std::string(steps[i].name) == "gen writeback forcing loaded") setUpForcePool(s);
    if (std::string(steps[i].name) == "gen sysblocks cpu_rt create") setUpSystemBlocks(s);
    if (std::string(steps[i].name) == "gen loading connection numbers") setUpConnectionPair(s);
    if (std::string(steps[i].name) == "connect across cpus") setUpCrossCpu(s);
    if (std::string(steps[i].name) == "gen scope task alteration of a chart") setUpTaskAlteration(s);
    if (std::string(steps[i].name) == "gen scope struct pool dbs fitted") setUpStructPool(s);
    if (std::string(steps[i].name) == "baf unit blocks listed") setUpBatchUnit(s);
    if (std::string(steps[i].name) == "jix generic pin count changed") setUpGenericPins(s);
    if (std::string(steps[i].name) == "gen q2 breakpoint ids of a block") setUpQ2Block(s);
    if (std::string(steps[i].name) == "gl operator block type deleted") setUpOperatorType(s);
    if (std::string(steps[i].name) == "equipment property named, typed and valued") setUpEquipTypeName(s);
    // A global INT variable of the CPU's program, an operand of the inserts.
    if (std::string(steps[i].name) == "sfc comparison insert") {
      tvtest::makeGlobalVar(tvtest::programOfCpu(s.cpu), "G9", SRV_DT_INT);
      s.g8 = tvtest::makeGlobalVar(tvtest::programOfCpu(s.cpu), "G8", SRV_DT_INT);
    }
    if (std::string(steps[i].name) == "gl block type icon set") setUpIconFile();
    if (std::string(steps[i].name) == "gl textual references connected where their targets exist") setUpTextualRef(s);
    // TALVEX_SWEEP_STEPS="text" injects failures only into the steps whose
    // name contains the text (or one of the texts "a|b|c"); the other steps,
    // and those of other shards, still run, cleanly.
    const char* only = std::getenv("TALVEX_SWEEP_STEPS");
    // A step that is not swept still has to run, as the session builds on it. It runs directly in
    // the parent, and only its transactions are checked.
    if (i % shards != shard || (only && !nameHoldsOneOf(steps[i].name, only))) {
      steps[i].run(s);
      if (quassel_ctl_OpenTransactions() != 0) {
        ADD_FAILURE() << steps[i].name << ": the clean step left a transaction open";
        // The rest of the session would run inside the transaction that was left open, so the test
        // ends here.
        return;
      }
      continue;
    }
    // Done in a child, so the parent's store remains the one before the step, from which the
    // injections are to start.
    Clean clean = cleanRun(steps[i], s);
    // No counts means that the child did not finish or that the step makes no platform call; in
    // either case there would be nothing to inject into.
    ASSERT_FALSE(clean.calls.empty()) << steps[i].name << ": no platform call counted";
    // rfind with position 0 only looks at the beginning, so this says that the text must not start
    // with the marker. Such an answer has a good word and would not be noticed by the checks
    // below.
    EXPECT_NE(clean.outcome.out.rfind(kNotAsBuilt, 0), 0u) << steps[i].name << ": " << clean.outcome.out;
    if (steps[i].refusal == 0) {
      EXPECT_FALSE(isFailure(clean.outcome.word))
          << steps[i].name << ": the clean run failed with " << std::hex << idOf(clean.outcome.word) << " in function "
          << rms_ErrorFunctionIdGet(clean.outcome.word) << " at " << std::dec
          << rms_ErrorLocationGet(clean.outcome.word);
    } else {
      // The id alone is compared with the refusal. Function and place in the word may change with
      // the library without the step being wrong.
      EXPECT_EQ(idOf(clean.outcome.word), steps[i].refusal)
          << steps[i].name << ": the clean run does not end with the refusal the step is about";
    }
    // Taken from the parent, which has not run the step yet. All children compare with this one
    // state.
    const Before before{quassel_ctl_DumpDigest(), replaying() ? quassel_ctl_Dump() : std::string()};
    std::vector<Fault> faults;
    // The map is sorted by name, so all faults of one function come one after the other. The
    // forming of batches depends on this.
    for (const auto& [function, n] : clean.calls) {
      for (int nth : indices(steps[i].name, function, n)) {
        const bool whole = runsWholeRest(steps[i].name, function, nth);
        // TALVEX_SWEEP_ONE="step|function|nth" runs that one fault in this
        // process, where a sanitizer report shows.
        if (const char* one = std::getenv("TALVEX_SWEEP_ONE")) {
          // Name, function and call index have to match as a whole. The steps before the chosen
          // one are still run, since the session has to be built up to it.
          if (std::string(one) != std::string(steps[i].name) + "|" + function + "|" + std::to_string(nth)) continue;
          Session copy = s;
          bool asBefore = false;
          int v = injected(steps[i], copy, clean, before, selectionEmptied(steps[i], before), function, nth, false,
                           &asBefore);
          // A replay always runs the whole rest, whatever the draw says, so that a fault that
          // shows late is met again too.
          if (v == kPass) v = runOn(steps, copy, i, true);
          std::printf("verdict %d\n", v);
          return;  // the fault ran in this process: the session cannot go on cleanly
        }
        // The order is function, call, number of calls, verdict and the mark for the whole rest.
        // The verdict is filled in after the children are done.
        faults.push_back({function, nth, n, 0, whole});
      }
    }
    // Each child runs the steps of this process's table: the table holds
    // no state of its own (the steps keep theirs in the Session), and a
    // child that rebuilt it would write a dozen pages more.
    runFaults(faults, [&](std::size_t from, std::size_t to, volatile std::uint8_t* verdicts) {
      // Runs in the child. Everything it refers to was complete before the fork, and the verdicts
      // are the one thing that it passes back.
      serveBatch(steps, s, i, clean, before, faults, from, to, verdicts);
    });
    for (const Fault& f : faults) {
      ++tried;
      // Adds 1 for each fault that was to run the whole session on, for the summary at the end.
      wholeRest += f.wholeRest;
      ++reached[f.function];
      if (f.verdict != kPass) {
        const int v = f.verdict;
        // The open table covers this one verdict only; each such fault is counted for the summary
        // and not reported as a problem.
        if (v == kSuccessDiffers && known(steps[i].name, f.function)) {
          ++openSeen;
          continue;
        }
        // Names the step, the function and the call index in the order that TALVEX_SWEEP_ONE
        // wants, so that a line of the report can be turned into a replay.
        problems.push_back(std::string(steps[i].name) + ": " + f.function + " call " + std::to_string(f.nth) + " of " +
                           std::to_string(f.of) + ": " + verdictText(v));
      }
    }
    // The parent goes on with the clean step; it must come out as the
    // clean run did.
    Outcome o = steps[i].run(s);
    EXPECT_EQ(o.word, clean.outcome.word) << steps[i].name;
    // The parent's store has to match the one the child reached. If it does not, the step depends
    // on something outside the store, and the comparisons of its injections were not worth
    // anything either.
    EXPECT_TRUE(quassel_ctl_DumpDigest() == clean.after) << steps[i].name << ": the session is not repeatable";
  }
  std::string list;
  for (const std::string& p : problems) list += p + "\n";
  // All problems are reported together at the end, so that one mishandled fault does not hide the
  // others.
  EXPECT_TRUE(problems.empty()) << problems.size() << " of " << tried << " injected failures mishandled:\n" << list;
  // A selection of steps or a shard may reach few functions, so the lower limit is asked for a
  // full sweep only.
  if (!std::getenv("TALVEX_SWEEP_STEPS") && shards == 1) {
    EXPECT_GT(reached.size(), 20u) << "the session reaches too few platform functions";
  }
  // The processor time the children took (user and system), which the load
  // of the machine changes far less than the wall-clock time: with a fixed
  // seed it compares runs, with another seed what the draw costs.
  auto seconds = [](int who) {
    // For the children the system counts those that have ended and been waited for, which
    // runFaults and inChild both do. User and system time are added, and the microseconds are
    // brought to seconds.
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  std::printf(
      "fault sweep: %d injections (%d then running the whole rest of the session) over %zu platform functions, "
      "steps %zu of every %zu of %zu; %d in the open table; seed %" PRIu64
      "; processor time %.1f s in the children, %.1f s in this process\n",
      tried, wholeRest, reached.size(), shard, shards, steps.size(), openSeen, sweepSeed(), seconds(RUSAGE_CHILDREN),
      seconds(RUSAGE_SELF));
}

}  // namespace
}  // namespace fault_sweep_test
