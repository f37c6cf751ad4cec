// Connections: asking the server whether it would accept a connection before
// anything is connected, and following the connections of parameters and
// global variables.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/core/filters.h>
#include <morrin/params/para_info.h>
#include <morrin/params/parawrite.h>
#include <quassel.h>
#include <records/connection.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "gl_paras.h"
#include "record_read.h"
#include "stale_id.h"

namespace talvex::gl::connections {
namespace {

namespace cr = rec::connect_record;

// These ids go into each Call and into word(), so a result carries the id of the entry point. Both
// gl_ConnectCheck overloads share kConnectCheck, and the gl_ and gld_ forms of a reader share one
// id, while the two sink walks have one each.
constexpr std::int32_t kConnectCheck = 0x306A4;
constexpr std::int32_t kConnectionSinksGet = 0x306AE;
constexpr std::int32_t kConnectionSinksGetV7_1 = 0x306AF;
constexpr std::int32_t kBlockSourcesGet = 0x304E2;
constexpr std::int32_t kConnectingSourceGet = 0x306B8;
constexpr std::int32_t kBlockOutVarsCheck = 0x304E3;
constexpr std::int32_t kConnectedInOutParaCheck = 0x306C2;
constexpr std::int32_t kGlobalVarConnectionsGet = 0x3107C;
constexpr std::int32_t kGlobalVarLinkUpdate = 0x31072;

// The asserts pin the layout of the record handed to callers. A changed field width, order or
// packing stops the build here instead of shifting the fields that callers read.
static_assert(sizeof(OutGlobalVarConnection) == 1568);
static_assert(offsetof(OutGlobalVarConnection, ownerName) == 37);
static_assert(offsetof(OutGlobalVarConnection, chartName) == 176);
static_assert(offsetof(OutGlobalVarConnection, value) == 202);
static_assert(offsetof(OutGlobalVarConnection, path) == 487);
static_assert(offsetof(OutGlobalVarConnection, globalRepr2) == 877);
static_assert(offsetof(OutGlobalVarConnection, groupComment) == 973);
static_assert(offsetof(OutGlobalVarConnection, reserved) == 1053);

// Both ends belong to the range: within(e, 0x1026C, 0x10273) accepts eight codes.
bool within(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }

// How a connection check sorts the server's answer.
enum class Answer { Ok, Passed, Failed, Refused };

// The checks of parameter and runtime-group ends named by id.
Answer sortIdAnswer(std::uint32_t e) {
  if (e == 0) return Answer::Ok;
  // 0x1026B lies just below the range tested next and is refused, while 0x1026C is already passed
  // on. Keep the two tests apart when codes are added.
  if (e == 0x100C2 || e == 0x1026B) return Answer::Refused;
  if (isAnyOf(e, {RES_VALUE_NOT_SETTABLE, 0x10082, 0x100C4, RES_CONNECTION_REFUSED, RES_STRING_LENGTH_REFUSED, 0x1025F, 0x10261}) || within(e, 0x1026C, 0x10273))
    return Answer::Passed;
  return Answer::Failed;
}

// The check of a parameter against a global variable named by text.
Answer sortTextAnswer(std::uint32_t e) {
  if (e == 0) return Answer::Ok;
  if (e == 0x100C2) return Answer::Refused;
  // The list differs from the one in sortIdAnswer: 0x10260 and the range 0x1025D to 0x1025E are
  // passed on here as well. A code added to one function is not picked up by the other.
  if (isAnyOf(e, {SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 0x10082, SRV_NAME_TOO_LONG, RES_CONNECTION_REFUSED, RES_TEXT_TOO_LONG, 0x1025F, 0x10260, 0x10261}) ||
      within(e, 0x1025D, 0x1025E) || within(e, 0x1026C, 0x10273))
    return Answer::Passed;
  return Answer::Failed;
}

// Turns the sorted answer into the result of the call. Passed keeps the server's own code at
// location 52, Refused replaces the code with RES_CONNECTION_REFUSED at 51, and Failed leaves the
// switch to be reported as a callee failure at 53.
std::uint64_t answerOf(Call& c, std::uint64_t r, Answer a) {
  switch (a) {
    case Answer::Ok:
      return c.ok();
    case Answer::Passed:
      return c.fail(errorId(r), 52);
    case Answer::Refused:
      return c.fail(RES_CONNECTION_REFUSED, 51);  // reported as "no such connection possible"
    case Answer::Failed:
      break;
  }
  return c.callee(r, 53);
}

// The server's position in one sink walk and whether MODE_FIRST started it.
struct SinkWalk {
  // Working memory of srv_ConnectSinksGet, which gets the same bytes again on each call of a walk.
  // This code only clears it.
  std::uint8_t state[16] = {};
  bool started = false;
};
// One walk per thread and per entry point, so the two can be interleaved without disturbing each
// other. The struct holds only bytes and a bool, so without alignas the state buffer could lie at
// any address.
alignas(8) thread_local SinkWalk g_sinks, g_sinksV7_1;

std::uint64_t sinksGet(std::int32_t fid, SinkWalk& w, std::int32_t mode, std::uint64_t source, std::uint64_t* sink,
                       std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!sink) return c.fail(RES_INVALID_VALUE, 3);
  // MODE_NEXT is accepted only once a MODE_FIRST on the same thread has passed the kind check
  // below. Any other mode value ends here too.
  if (mode != MODE_FIRST && !(mode == MODE_NEXT && w.started)) return c.fail(RES_INVALID_VALUE, 4);
  if (mode == MODE_FIRST) {
    // The reset comes before the source is judged, so a MODE_FIRST with a bad source also ends the
    // earlier walk, and a following MODE_NEXT is refused at location 4.
    w = SinkWalk{};
    const std::uint16_t kind = kindOf(source);
    if (kind != OK_PARA && kind != OK_GLOBAL_VAR) return c.fail(RES_BAD_SOURCE, 2);
    w.started = true;
  }
  std::int32_t type = 0, kind = 0;
  std::uint64_t r = srv_ConnectSinksGet(c.t(), mode, source, srv_SelectParas, w.state, sink, &type, &kind, 0);
  switch (errorId(r)) {
    case 0:
      return c.ok();
    // The last sink is delivered together with the end code: *sink stays as the server set it. A
    // caller must therefore use the sink before it stops on RES_LAST_PARA.
    case SRV_LAST_CONNECTION:
      return c.end(RES_LAST_PARA, 11);
    case SRV_NO_CONNECTION:
      return c.end(RES_NO_PARA, 12);
    default:
      *sink = 0;
      return c.callee(r, 13);
  }
}

// A failure word of a worker that records under a function id of its own and
// leaves its transaction to the caller.
std::uint64_t word(std::uint32_t code, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid, &w);
  return w;
}

// Where the owner of a source runs within a task: found (directly or in a
// runtime group of the task, given in group) or not; a failure word otherwise.
std::uint64_t runsInTask(std::uint16_t t, std::uint64_t owner, std::uint64_t task, std::int32_t fid, bool* found,
                         std::uint64_t* group) {
  *found = false;
  *group = 0;
  // Position of the link walk. It must outlive the loop body, since each MODE_NEXT continues from
  // it.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_PROC_SEQ_ELEM, owner, cursor, &element);
    // No (further) run sequence element means the owner does not run in the task. That is a normal
    // answer: 0 with *found still false.
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (errorId(r) != TMS_LINK_CHILD && errorId(r) != TMS_LINK_LAST) return r;
    // Kept now because r is overwritten by the parent lookup below, and the test at the end of the
    // loop still needs it.
    const bool last = errorId(r) == TMS_LINK_LAST;
    std::uint64_t parent = 0;
    if (r = tms_PcLinkParentGet(t, LK_RUN_SEQ, element, &parent); failed(r)) return r;
    const std::uint16_t kind = kindOf(parent);
    if (kind == OK_AS_TASK) {
      // The comma expression sets *found and then returns 0. *group stays 0, which tells the
      // caller that the owner runs in the task directly.
      if (parent == task) return *found = true, 0;
    } else if (kind == OK_PROC_GROUP) {
      // Only one level is climbed: the group's own parent must be the task. If it is another task,
      // the loop goes on, because the owner may have further elements elsewhere.
      std::uint64_t above = 0;
      if (r = tms_PcLinkParentGet(t, LK_RUN_SEQ, parent, &above); failed(r)) return r;
      if (above == task) {
        *found = true;
        *group = parent;
        return 0;
      }
    } else {
      // A run sequence element may hang only under a task or a runtime group. Callers test for
      // this code before the general failure test, to keep it apart from a failed lookup.
      return word(RES_DB_INCONSISTENT, 30, fid);
    }
    if (last) return 0;
  }
}

// The owner of a parameter when it is a block or an SFC chart body, else 0.
std::uint64_t runningOwner(std::uint16_t t, std::uint64_t para, std::uint64_t* owner) {
  *owner = 0;
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, para, &parent);
  // A parameter without a parent is no error: the result is 0 and *owner stays 0, just as for a
  // parent of another kind. Callers must look at *owner after a successful return.
  if (errorId(r) == TMS_NO_PARENT) return 0;
  if (failed(r)) return r;
  const std::uint16_t kind = kindOf(parent);
  if (kind == OK_BLOCK || kind == OK_SFC_BODY) *owner = parent;
  return 0;
}

// The source feeding a parameter as the server gives it (0: none).
std::uint64_t sourceOf(std::uint16_t t, std::uint64_t para, std::uint64_t* source) {
  *source = 0;
  std::int32_t unused = 0;
  std::uint64_t r = srv_ConnectingSourceGet(t, para, source, &unused);
  // Having no source is turned into success with *source 0, so callers need to test only for real
  // failures. Every other answer goes back unchanged.
  if (errorId(r) == SRV_NO_CONNECTION) return *source = 0, 0;
  return r;
}

// The source blocks of a block, built at MODE_FIRST and delivered one entry
// per call; the gl_ and gld_ readers share it. The table grows as needed; its
// entry count and cursor are 16-bit, so more than 65535 source blocks are
// refused.
struct SourceEntry {
  // One source block with the number of inputs it feeds. The group is the one found for the first
  // of these inputs; it stays 0 when the block runs directly in the task or no task was given.
  std::uint64_t block;
  std::uint16_t count;
  std::uint64_t group;
};
struct SourceTable {
  std::vector<SourceEntry> entries;
  std::uint16_t cursor = 0;
  bool built = false;
};
// A MODE_FIRST through either reader replaces the table of this thread, so a walk begun through
// the other one continues in the new table.
alignas(8) thread_local SourceTable g_blockSources;

std::uint64_t gl_PrivBlockSourcesGet(std::uint16_t t, std::int32_t mode, std::uint64_t object, std::uint64_t task,
                                     std::uint64_t* sourceBlock, std::uint16_t* count, std::uint64_t* group) {
  const std::int32_t fid = kBlockSourcesGet;
  // The failed call's own word is dropped: the result is RES_CALLEE_FAILED, and only the location
  // tells which step failed. That is why a caller without a word can pass 0.
  auto callee = [&](std::uint64_t, std::uint16_t location) { return word(RES_CALLEE_FAILED, location, fid); };
  if (!sourceBlock || !count || !group) return word(RES_INVALID_VALUE, 3, fid);
  *sourceBlock = 0;
  *count = 0;
  *group = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return word(RES_INVALID_VALUE, 4, fid);
  SourceTable& table = g_blockSources;
  std::uint64_t block = object;
  const std::uint16_t kind = kindOf(object);
  // The parameters of an SFC chart hang under its body, so the chart is swapped for the body
  // before the walk. The opposite swap is made on delivery, so callers see charts and not bodies.
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &block); failed(r)) return callee(r, 5);
    if (kindOf(block) != OK_SFC_BODY) return word(RES_NOT_SFC, 6, fid);
  } else if (kind != OK_BLOCK) {
    return word(RES_NOT_BLOCK, 7, fid);
  }
  if (task && kindOf(task) != OK_AS_TASK) return word(RES_NOT_AS_TASK, 8, fid);
  // On MODE_NEXT the object and task are still checked for their kind, but the entries come from
  // the table built at MODE_FIRST, whichever block is passed now.
  if (mode == MODE_NEXT && !table.built) return word(RES_INVALID_VALUE, 4, fid);
  if (mode == MODE_FIRST) {
    table = SourceTable{};
    table.built = true;
    std::uint8_t cursor[16] = {};
    for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
      std::uint64_t child = 0;
      std::uint64_t r = tms_PcLinkNext(t, m, LK_CONTENT, block, cursor, &child);
      if (errorId(r) == TMS_LINK_NONE) break;
      if (errorId(r) != TMS_LINK_CHILD && errorId(r) != TMS_LINK_LAST) return callee(r, 10);
      const bool last = errorId(r) == TMS_LINK_LAST;
      // The first output ends the walk: the inputs come first.
      std::int32_t out = srv_SelectOutVars(t, child);
      // The selector has three outcomes: negative for a failure, 0 for a parameter that is not an
      // output, and positive for an output.
      if (out < 0) return callee(0, 11);
      if (out) break;
      SourceEntry candidate{0, 0, 0};
      std::uint64_t source = 0;
      if (r = sourceOf(t, child, &source); failed(r)) return callee(r, 12);
      // A parameter given as its own source counts as having none. gl_ConnectingSourceGet treats
      // that case the same way.
      bool add = source && source != child;
      // Only a parameter has an owner to look up. Any other source, such as a global variable,
      // skips this part with block 0, so all of them share one entry: three inputs fed by two
      // global variables give block 0 with count 3.
      if (add && kindOf(source) == OK_PARA) {
        std::uint64_t owner = 0;
        if (r = runningOwner(t, source, &owner); failed(r)) return callee(r, 13);
        // A source parameter outside a block or SFC body is left out of the table.
        add = owner != 0;
        candidate.block = owner;
        if (add && task) {
          bool found = false;
          r = runsInTask(t, owner, task, fid, &found, &candidate.group);
          // The inconsistency word already carries this function's id and location 30, so it goes
          // back whole. Other failures are reduced to location 14.
          if (errorId(r) == RES_DB_INCONSISTENT) return r;
          if (failed(r)) return callee(r, 14);
          add = found;
        }
      }
      if (add) {
        // Entries are merged by block and keep the order in which the inputs first met them.
        // Inputs fed by A, B and A give A with count 2, then B with count 1.
        auto same = std::find_if(table.entries.begin(), table.entries.end(),
                                 [&](const SourceEntry& e) { return e.block == candidate.block; });
        if (same != table.entries.end()) {
          // Refused rather than wrapped: one more than 65535 would turn the 16-bit count into 0.
          if (same->count == 0xFFFF) return word(RES_INVALID_VALUE, 15, fid);
          ++same->count;
        } else {
          // With at most 65535 entries the 16-bit cursor can reach the table size, which the end
          // tests below depend on.
          if (table.entries.size() == 0xFFFF) return word(RES_INVALID_VALUE, 15, fid);
          candidate.count = 1;
          table.entries.push_back(candidate);
        }
      }
      if (last) break;
    }
  }
  // Reached for an empty table and for each MODE_NEXT after the last entry. The outputs are still
  // 0 then.
  if (table.cursor >= table.entries.size()) return word(RES_NO_BLOCK, 20, fid);
  // The cursor moves on before the entry is converted, so a failure at location 21 uses the entry
  // up and the next call delivers the following one.
  const SourceEntry& e = table.entries[table.cursor++];
  std::uint64_t delivered = e.block;
  if (kindOf(delivered) == OK_SFC_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(t, e.block, &delivered); failed(r)) return callee(r, 21);
  *sourceBlock = delivered;
  *count = e.count;
  *group = e.group;
  // The last entry comes with its own code and filled outputs. Two entries give 0, then
  // RES_LAST_ITEM_BLOCK, then RES_NO_BLOCK.
  if (table.cursor == table.entries.size()) return word(RES_LAST_ITEM_BLOCK, 22, fid);
  return 0;
}

std::uint64_t blockSourcesGet(std::int32_t mode, std::uint64_t object, std::uint64_t task, std::uint64_t* sourceBlock,
                              std::uint16_t* count, std::uint64_t* group, std::uint16_t t, std::int32_t txMode) {
  // txMode is the only difference between the gl_ and gld_ readers. The worker below runs inside
  // the transaction that this Call provides.
  Call c(kBlockSourcesGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  // A deleted task has no runtime groups to answer "none" for.
  if (std::uint64_t w = refuseDeleted(c, task, 2)) return w;
  std::uint64_t r = gl_PrivBlockSourcesGet(c.t(), mode, object, task, sourceBlock, count, group);
  const std::uint32_t id = errorId(r);
  if (id == 0) return c.ok();
  // Both codes end a walk normally, so they go through end() and not callee(). The worker's
  // location, 20 or 22, is kept.
  if (id == RES_NO_BLOCK || id == RES_LAST_ITEM_BLOCK) return c.end(id, rms_ErrorLocationGet(r));
  // Every other answer of the worker (its refusals too) keeps its code at 2.
  return c.callee(r, 2);
}

// How many global variables or programs the outputs of a block (or SFC
// chart) reach, passed-on items followed.
std::uint64_t gl_PrivBlockOutVarsWithGlobalVarConnectedCheck(std::uint16_t t, std::uint64_t object,
                                                             std::uint16_t* count) {
  const std::int32_t fid = kBlockOutVarsCheck;
  if (!count) return word(RES_INVALID_VALUE, 3, fid);
  *count = 0;
  std::uint64_t block = object;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &block); failed(r)) return word(RES_CALLEE_FAILED, 5, fid);
    if (kindOf(block) != OK_SFC_BODY) return word(RES_NOT_SFC, 6, fid);
  } else if (kind != OK_BLOCK) {
    return word(RES_NOT_BLOCK, 7, fid);
  }
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNextWithFilterMod(t, mode, LK_CONTENT, block,
                                                  srv_SelectWithGlobVarOrProgramConnectedOutVars, cursor, &child);
    // The only successful way out, also for a block without matching outputs, where *count stays
    // 0. The last output needs no test of its own, as the next step answers with this code.
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (failed(r)) return word(RES_CALLEE_FAILED, 10, fid);
    std::uint16_t reached = 0;
    // Each output is followed with a fresh counter and the results are added up. A variable
    // reached from two outputs therefore counts twice.
    if (r = srv_PassedOnOutVarsTraversInPreorder(t, child, &reached, srv_SelectGlobalVarsAndPrograms, srv_DummySelect,
                                                  nullptr);
        failed(r))
      return word(RES_CALLEE_FAILED, 11, fid);
    *count = static_cast<std::uint16_t>(*count + reached);
  }
}

std::uint64_t blockOutVarsCheck(std::uint64_t object, std::uint16_t* count, std::uint16_t t, std::int32_t txMode) {
  Call c(kBlockOutVarsCheck, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t r = gl_PrivBlockOutVarsWithGlobalVarConnectedCheck(c.t(), object, count);
  if (!failed(r)) return c.ok();
  return c.callee(r, 2);
}

// The walk over a global variable's connections: phase 1 those that write it
// (LK_GLOBAL_VAR_CONNECTION), phase 2 those that read it (LK_CONNECTION).
struct GlobalVarWalk {
  bool started = false;
  std::uint16_t phase = 1;
  // Each phase has its own mode, so the first read step starts with MODE_FIRST even after the
  // write phase has moved on. This lets both phases use the same links buffer.
  std::int32_t writeMode = MODE_FIRST, readMode = MODE_FIRST;
  std::uint8_t links[16] = {};
};
alignas(8) thread_local GlobalVarWalk g_globalVar;

// The class a connection type falls in.
std::int32_t connectionClass(std::int32_t type) {
  // Types not listed fall in class 0: 14 gives 1 and 10 gives 4, but 7 gives 0.
  switch (type) {
    case 1: case 2: case 3: case 14: return 1;
    case 8: case 15: return 2;
    case 9: return 3;
    case 4: case 5: case 6: case 10: return 4;
    default: return 0;
  }
}

// Copies width bytes of a text field of the info; the byte after it in the
// record stays zero.
void copyInfoText(char* to, std::size_t width, const void* info, const rec::Text& from) {
  // The smaller width limits the copy, so neither side is overrun. No terminator is written; the
  // zero after a shorter text comes from the caller clearing the record first.
  std::memcpy(to, from.raw(info), std::min(width, from.width));
}

// Expects a cleared record. The direction is passed in because it follows from the phase of the
// walk; the other fields are taken from the info.
void fillConnection(const std::uint8_t* info, std::int32_t direction, OutGlobalVarConnection* out) {
  namespace cpi = rec::connected_para_info;
  out->connectionClass = connectionClass(cpi::connType.get(info));
  out->direction = direction;
  out->partnerDirection = cpi::connWord.get(info);
  copyInfoText(out->paraName, sizeof out->paraName, info, cpi::partnerText1);
  copyInfoText(out->ownerName, sizeof out->ownerName, info, cpi::partnerText2);
  copyInfoText(out->blockTypeName, sizeof out->blockTypeName, info, cpi::partnerText3);
  copyInfoText(out->blockComment, sizeof out->blockComment, info, cpi::partnerText4);
  copyInfoText(out->chartName, sizeof out->chartName, info, cpi::partnerText5);
  out->chartNumber = cpi::partnerWord1.get(info);
  copyInfoText(out->value, sizeof out->value, info, cpi::partnerText6);
  out->posX = cpi::partnerWord2.get(info);
  out->posY = cpi::partnerWord3.get(info);
  copyInfoText(out->cpuName, sizeof out->cpuName, info, cpi::partnerText7);
  copyInfoText(out->path, sizeof out->path, info, cpi::partnerText8);
  copyInfoText(out->globalRepr1, sizeof out->globalRepr1, info, cpi::globalRepr1);
  copyInfoText(out->globalRepr3, sizeof out->globalRepr3, info, cpi::globalRepr3);
  copyInfoText(out->globalRepr2, sizeof out->globalRepr2, info, cpi::globalRepr2);
  copyInfoText(out->taskName, sizeof out->taskName, info, cpi::taskName);
  copyInfoText(out->groupName, sizeof out->groupName, info, cpi::groupName);
  copyInfoText(out->groupComment, sizeof out->groupComment, info, cpi::groupComment);
}

}  // namespace

}  // namespace talvex::gl::connections

// The two overloads share a name, which C linkage does not allow, so unlike the other entry points
// they are C++ functions and stand outside the namespace.
TALVEX_API TvResult gl_ConnectCheck(TvObjectId sink, TvObjectId source, TvTransaction t) {
  using namespace talvex;
  using namespace talvex::gl::connections;
  Call c(kConnectCheck, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  // Both kinds are read before either is judged.
  const std::uint16_t sinkKind = kindOf(sink), sourceKind = kindOf(source);
  // The pair of kinds fixes both values. Parameter to parameter gives kind 1 and direction 0, a
  // global variable as source gives 2 and 1, as sink 2 and 2, and a runtime group as sink gives 3
  // and 0.
  std::int32_t kind = 0, direction = 0;
  if (sinkKind == OK_PARA) {
    if (sourceKind == OK_PARA) kind = 1;
    else if (sourceKind == OK_GLOBAL_VAR) kind = 2, direction = 1;
    else return c.fail(RES_BAD_SOURCE, 10);
  } else if (sinkKind == OK_PROC_GROUP) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 11);
    kind = 3;
  } else if (sinkKind == OK_GLOBAL_VAR) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 12);
    kind = 2, direction = 2;
  } else {
    return c.fail(RES_BAD_SINK, 13);
  }
  cr::kind.set(record.data(), kind);
  cr::variant.set(record.data(), direction);
  std::uint64_t r = srv_ConnectCheck(c.t(), sink, source, record.data(), 1, 0, 0);
  return answerOf(c, r, sortIdAnswer(errorId(r)));
}

TALVEX_API TvResult gl_ConnectCheck(TvObjectId para, GlConnect globalVar, TvTransaction t) {
  using namespace talvex;
  using namespace talvex::gl::connections;
  Call c(kConnectCheck, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  // Kind 2 is also what the check by id uses for a global variable. The variant stays 0 here, and
  // the variable is named by the text copied below.
  cr::kind.set(record.data(), 2);
  static_assert(sizeof globalVar.globalVar == 49, "GlConnect holds 49 bytes");
  // The whole array is copied, whatever the length of the text in it. The assert above ties the
  // number of bytes to the declared type.
  std::memcpy(record.data() + cr::symbol.off, globalVar.globalVar, sizeof globalVar.globalVar);
  std::uint64_t r = srv_ParaGlobalVarConnectCheck(c.t(), para, record.data(), 1);
  return answerOf(c, r, sortTextAnswer(errorId(r)));
}

namespace talvex::gl::connections {

TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectionSinksGet(int32_t mode, TvObjectId source, TvObjectId* sink,
                                                          TvTransaction t) {
  return sinksGet(kConnectionSinksGet, g_sinks, mode, source, sink, t);
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectionSinksGetV7_1(int32_t mode, TvObjectId source, TvObjectId* sink,
                                                              TvTransaction t) {
  return sinksGet(kConnectionSinksGetV7_1, g_sinksV7_1, mode, source, sink, t);
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockSourcesGet(int32_t mode, TvObjectId block, TvObjectId task,
                                                       TvObjectId* sourceBlock, uint16_t* count, TvObjectId* group,
                                                       TvTransaction t) {
  return blockSourcesGet(mode, block, task, sourceBlock, count, group, t, TM_READ);
}

TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockSourcesGet(int32_t mode, TvObjectId block, TvObjectId task,
                                                        TvObjectId* sourceBlock, uint16_t* count, TvObjectId* group,
                                                        TvTransaction t) {
  return blockSourcesGet(mode, block, task, sourceBlock, count, group, t, TM_READ_LIGHT);
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectingSourceGet(TvObjectId para, TvObjectId task, TvObjectId* source,
                                                           TvObjectId* group, TvTransaction t) {
  Call c(kConnectingSourceGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!source || !group) return c.fail(RES_INVALID_VALUE, 5);
  *source = 0;
  *group = 0;
  // The outputs are already 0 here, so each refusal or early return below leaves "no source"
  // behind. They are filled only after the last check has passed.
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (task && kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_AS_TASK, 3);
  if (std::uint64_t w = refuseDeleted(c, task, 3)) return w;
  std::uint64_t found = 0;
  if (std::uint64_t r = sourceOf(c.t(), para, &found); failed(r)) return c.callee(r, 4);
  if (found == para) return c.ok();
  if (kindOf(found) != OK_PARA) {
    // A global variable (or other end) runs in no task.
    if (!task) *source = found;
    return c.ok();
  }
  std::uint64_t owner = 0;
  if (std::uint64_t r = runningOwner(c.t(), found, &owner); failed(r)) return c.callee(r, 6);
  // A source outside a block or SFC body is reported as no source, with an ok result.
  if (!owner) return c.ok();
  if (task) {
    bool runs = false;
    std::uint64_t inGroup = 0;
    std::uint64_t r = runsInTask(c.t(), owner, task, kConnectingSourceGet, &runs, &inGroup);
    if (errorId(r) == RES_DB_INCONSISTENT) return c.fail(RES_DB_INCONSISTENT, 7);
    if (failed(r)) return c.callee(r, 8);
    // A source that runs only in other tasks is answered like a missing one: ok, with both outputs
    // 0.
    if (!runs) return c.ok();
    *group = inGroup;
  }
  *source = found;
  return c.ok();
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_ConnectedINOUTParaCheck(TvObjectId para, int32_t* connected, TvTransaction t) {
  Call c(kConnectedInOutParaCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!connected) return c.fail(RES_INVALID_VALUE, 10);
  *connected = 0;
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  const void* record = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &record); failed(r))
    return c.callee(r, 3);
  const void* type = nullptr;
  if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(record), OK_PARA_TYPE,
                                          rec::para_type::kSize, &type);
      failed(r))
    return c.callee(r, 4);
  // Only direction 3 goes on to the source check. For any other value the answer is ok with
  // *connected 0.
  if (rec::para_type::direction.get(type) != 3) return c.ok();
  std::uint64_t owner = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, &owner); failed(r)) return c.callee(r, 5);
  std::uint8_t state[16] = {};
  std::uint64_t source = 0;
  std::int32_t connectionKind = 0, sourceKind = 0;
  std::uint64_t r =
      srv_ConnectSourcesGet(c.t(), MODE_FIRST, para, srv_SelectParas, state, &source, &connectionKind, &sourceKind);
  if (errorId(r) == SRV_NO_CONNECTION) return c.ok();
  // SRV_LAST_CONNECTION still delivers a source, so it must not count as a failure. Only this
  // first source is examined.
  if (failed(r) && errorId(r) != SRV_LAST_CONNECTION) return c.callee(r, 6);
  if (connectionKind == SRV_CONN_PARA) {
    std::uint64_t sourceOwner = 0;
    if (r = tms_PcLinkParentGet(c.t(), LK_CONTENT, source, &sourceOwner); failed(r)) return c.callee(r, 7);
    // The answer is 1 only when the source parameter hangs under the same parent as the checked
    // one, that is, when the block feeds its own parameter.
    if (sourceOwner == owner) *connected = 1;
  }
  return c.ok();
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_BlockOutVarsWithGlobalVarConnectedCheck(TvObjectId block, uint16_t* count,
                                                                              TvTransaction t) {
  return blockOutVarsCheck(block, count, t, TM_READ);
}

TALVEX_EXTERN_C TALVEX_API TvResult gld_BlockOutVarsWithGlobalVarConnectedCheck(TvObjectId block, uint16_t* count,
                                                                               TvTransaction t) {
  return blockOutVarsCheck(block, count, t, TM_READ_LIGHT);
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalVarConnectionsGet(int32_t mode, TvObjectId variable, int32_t option,
                                                               TvObjectId* para, OutGlobalVarConnection* out,
                                                               TvTransaction t) {
  Call c(kGlobalVarConnectionsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!para || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  *para = 0;
  std::uint8_t info[SRV_CONNECTED_PARA_INFO_SIZE] = {};
  GlobalVarWalk& w = g_globalVar;
  if (mode == MODE_FIRST) {
    // Cleared before the variable is checked, so a refused MODE_FIRST leaves no older walk that
    // MODE_NEXT could continue.
    w = GlobalVarWalk{};
    if (kindOf(variable) != OK_GLOBAL_VAR) return c.fail(RES_NOT_PARA, 2);
    w.started = true;
  } else if (mode != MODE_NEXT || !w.started) {
    return c.fail(RES_INVALID_VALUE, 4);
  }
  std::uint64_t connection = 0;
  // Starting with "none" sends a call in phase 2 straight to the reading part. A call in phase 1
  // that finds no writer gets there the same way, so the caller never sees the change of phase.
  std::uint32_t answer = TMS_LINK_NONE;
  if (w.phase == 1) {
    std::uint64_t r = tms_PcLinkNext(c.t(), w.writeMode, LK_GLOBAL_VAR_CONNECTION, variable, w.links, &connection);
    w.writeMode = MODE_NEXT;
    answer = errorId(r);
    if (answer == TMS_LINK_NONE) {
      w.phase = 2;  // no (more) writing connection: go on with the reading ones
    } else if (answer != TMS_LINK_CHILD && answer != TMS_LINK_LAST) {
      return c.callee(r, 5);
    } else if (answer == TMS_LINK_LAST) {
      w.phase = 2;  // this one is delivered; the next call reads
    }
    // With one writer and one reader, the first call delivers the writer with ok and the second
    // the reader with RES_LAST_CONNECTION. With a writer alone, the second call answers
    // RES_NO_CONNECTION.
    if (answer == TMS_LINK_LAST) answer = TMS_LINK_CHILD;  // more may follow in phase 2
  }
  // 2 means the connection writes the variable, 1 that it reads it, the same values
  // gl_ConnectCheck uses for the variable as sink and as source.
  std::int32_t direction = 2;
  if (answer == TMS_LINK_NONE) {
    direction = 1;
    std::uint64_t r = tms_PcLinkNext(c.t(), w.readMode, LK_CONNECTION, variable, w.links, &connection);
    w.readMode = MODE_NEXT;
    answer = errorId(r);
    if (answer == TMS_LINK_NONE) return c.end(RES_NO_CONNECTION, 6);
    if (answer != TMS_LINK_CHILD && answer != TMS_LINK_LAST) return c.callee(r, 7);
  }
  namespace cn = rec::connection;
  namespace cpi = rec::connected_para_info;
  const void* record = nullptr;
  if (std::uint64_t r = recordRead(c.t(), connection, OK_CONNECTION, cn::kSize, &record); failed(r))
    return c.callee(r, 8);
  // The stored other end is the sink; for a connection that writes the
  // variable that is the variable itself, and the parameter is its source.
  std::uint64_t partner = cn::otherEnd.get(record);
  if (partner == variable) {
    partner = 0;
    // The connection hangs under its source, so its parent is the parameter that writes the
    // variable.
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, &partner); failed(r)) return c.callee(r, 9);
  }
  // Only the low seven bits hold the type: 0x83 becomes 3, which is class 1. With the upper bit
  // left in, connectionClass would find no match.
  const std::int32_t type = cn::connType.get(record) & 0x7F;
  // Must be set before the call below, which receives the info with this type already in it.
  // fillConnection later takes the class from the same field.
  cpi::connType.set(info, type);
  std::uint64_t partnerObject = 0;
  if (std::uint64_t r = srv_ConnectedParaGet(c.t(), partner, variable, info, &partnerObject, option); failed(r))
    return c.callee(r, 10);
  *para = partner;
  fillConnection(info, direction, out);
  // Only the last reading connection ends the walk, and its data is already filled in. The last
  // writing one is answered with ok.
  return direction == 1 && answer == TMS_LINK_LAST ? c.end(RES_LAST_CONNECTION, 11) : c.ok();
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_GlobalVarLinkUpdate(TvObjectId object, TvTransaction t) {
  // The one entry point here that opens its transaction for writing.
  Call c(kGlobalVarLinkUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t resource = 0;
  // The conversion works on the resource and not on the object passed in, so the resource has to
  // be found first. If that fails, nothing is converted.
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_RepresentativeConvert(c.t(), resource, "V001.000", "V000", "V003.001", "V000", 0); failed(r))
    return c.callee(r, 3);
  return c.ok();
}

}  // namespace talvex::gl::connections
