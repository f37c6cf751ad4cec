// Chart listing: the chart iterators over a folder, chart, project or CPU,
// the bulk chart reader over host descriptors, and the two bulk block queries.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <bit>
#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <morrin/core/selection_held.h>
#include <quassel.h>
#include <quassel/linked_read.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/property.h>

#include "DlVector.h"
#include "gl_error.h"
#include "record_read.h"

namespace talvex::gl::charts_listing {
namespace {

constexpr std::int32_t kChartsGet = 0x3060e;
constexpr std::int32_t kChartsGetV6_0 = 0x3060f;
constexpr std::int32_t kChartsGetV6_1 = 0x30610;
constexpr std::int32_t kChartsAllGet = 0x30618;
constexpr std::int32_t kBlocksGet = 0x304b5;
constexpr std::int32_t kBlocksGet2 = 0x304b6;

// The server appends to the library's id vectors in their own layout.
static_assert(sizeof(GlIdVector) == sizeof(SrvIdVector) && offsetof(GlIdVector, data) == offsetof(SrvIdVector, data) &&
                  offsetof(GlIdVector, capacity) == offsetof(SrvIdVector, capacity) &&
                  offsetof(GlIdVector, count) == offsetof(SrvIdVector, count) &&
                  offsetof(GlIdVector, inlineRoom) == offsetof(SrvIdVector, inlineRoom),
              "id vectors cross to the server");

using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// The iteration state of one chart reader. The start kind stays 0 until a
// MODE_FIRST call accepts a start object.
struct Cursor {
  std::uint16_t startKind = 0;
  std::uint64_t parent = 0;     // folder or chart start
  std::uint64_t container = 0;  // project whose chart list is walked
  std::uint8_t links[16] = {};
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
};

alignas(8) thread_local Cursor g_chartsGet;           // gl_ChartsGet (OutChart) and gld_ChartsGet
alignas(8) thread_local Cursor g_chartsGetHierarchy;  // gl_ChartsGet (OutHierarchy)
alignas(8) thread_local Cursor g_chartsGetV6_0;
alignas(8) thread_local Cursor g_chartsAllGet;

bool linkStart(std::uint16_t kind) { return kind == OK_HIER_NODE || kind == OK_CHART; }

// One step of a chart reader's walk: over the hierarchy link for a folder or
// chart start, over the project's chart keys otherwise. The ...Mod walks
// answer 0 for the last chart as well. On the end the chart output is zeroed.
struct WalkAt {
  std::uint16_t linkEnd, linkFail, keyEnd, keyFail;
};
struct WalkStep {
  bool ended = false;
  bool last = false;
  std::uint64_t failure = 0;  // a walk answer that is neither an item nor the end
  std::uint16_t at = 0;       // the location of the end or the failure
};
WalkStep nextChart(std::uint16_t t, std::int32_t mode, Cursor& cur, Filter filter, bool mod, std::uint64_t* chart,
                   WalkAt at) {
  WalkStep s;
  if (linkStart(cur.startKind)) {
    auto next = mod ? tms_PcLinkNextWithFilterMod : tms_PcLinkNextWithFilter;
    std::uint64_t r = next(t, mode, LK_HIERARCHY, cur.parent, filter, cur.links, chart);
    if (r == 0) return s;  // a child delivered: the word of most steps
    const std::uint32_t e = errorId(r);
    s.ended = isAnyOf(e, {TMS_LINK_NONE, TMS_LINK_END_FILTERED});
    if (!s.ended && !isAnyOf(e, {TMS_LINK_CHILD, TMS_LINK_LAST})) s.failure = r;
    s.last = e == TMS_LINK_LAST;
    s.at = s.ended ? at.linkEnd : at.linkFail;
  } else {
    auto next = mod ? tms_KeyNextWithFilterMod : tms_KeyNextWithFilter;
    std::uint64_t r = next(t, mode, cur.container, KK_CHART, "", filter, cur.keys, nullptr, chart);
    if (r == 0) return s;  // an item delivered: the word of most steps
    const std::uint32_t e = errorId(r);
    s.ended = e == TMS_KEY_END;
    if (!s.ended && !isAnyOf(e, {TMS_KEY_ITEM, TMS_KEY_LAST})) s.failure = r;
    s.last = e == TMS_KEY_LAST;
    s.at = s.ended ? at.keyEnd : at.keyFail;
  }
  if (s.ended) *chart = 0;
  return s;
}

// The frame of a chart reader's step that runs inside its export's frame:
// the export's Call holds the lock, the transaction and the collector of the
// failures the read helpers meet, so the step only builds its answer word as
// a nested Call would (a callee's failure keeps the callee's error id). Every
// way out of a step records its word (record or callee) before it answers,
// so the frame starts with none instead of building an empty one first.
class StepFrame {
 public:
  StepFrame(std::int32_t fid, std::uint16_t t) : fid_(fid), t_(t) {}
  std::uint16_t t() const { return t_; }
  std::uint64_t result() const { return result_; }
  void record(std::uint32_t code, std::uint16_t location) { rms_ResultSet(code, location, fid_, &result_); }
  std::uint64_t callee(std::uint64_t calleeResult, std::uint16_t location) {
    result_ = calleeResult;
    rms_ResultSet(RES_CALLEE_FAILED, location, fid_, &result_);
    return result_;
  }

 private:
  std::int32_t fid_;
  std::uint16_t t_;
  std::uint64_t result_ = 0;
};

// MODE_FIRST: takes the start object's kind and sets the cursor by it.
// Answers 0, or records the refusal (and answers non-zero).
template <class Frame>
bool startCursor(Frame& c, Cursor& cur, std::uint64_t start, std::uint16_t representativeLoc,
                 std::uint16_t refusedLoc, bool linksAllowed = true) {
  cur = Cursor{};
  tms_ObjectTypeGet(start, &cur.startKind);
  if (linksAllowed && linkStart(cur.startKind)) {
    cur.parent = start;
    return true;
  }
  if (cur.startKind == OK_PROJECT) {
    cur.container = start;
    return true;
  }
  if (cur.startKind == OK_CPU) {
    std::uint64_t project = 0;
    std::uint64_t r = dots_RepresentativeIdGet2(c.t(), start, TMS_REPRESENTATIVE_PROJECT, &project);
    if (failed(r)) {
      cur.startKind = 0;
      c.callee(r, representativeLoc);
      return false;
    }
    // The CPU keeps the chart keys of its own charts, in the order of the
    // project's list: the walk passes only those instead of every chart of
    // the project (the CPU filter stays, so the answers are the same).
    cur.container = start;
    return true;
  }
  // A refused start leaves no iteration: a MODE_NEXT after it is refused too.
  cur = Cursor{};
  c.record(RES_NOT_SCOPE, refusedLoc);
  return false;
}

// The length of a record's text, found a word at a time instead of a byte at
// a time: the first zero byte of each 8-byte word of the field, the last word
// ending at the field's end (it overlaps the one before it where the width is
// no multiple of 8; a zero byte there would have been found in that word).
// Only the field's bytes are read; the word's lowest byte is its first (a
// little-endian host).
std::size_t textLength(const rec::Text& field, const void* record) {
  if (field.width < 8) return field.length(record);
  const char* p = field.raw(record);
  for (std::size_t at = 0;; at += 8) {
    if (at + 8 > field.width) at = field.width - 8;
    std::uint64_t v;
    std::memcpy(&v, p + at, 8);
    // The lowest bit set marks the first zero byte exactly (a borrow can
    // only mark bytes above a zero byte).
    const std::uint64_t zero = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
    if (zero) return at + (std::countr_zero(zero) >> 3);
    if (at + 8 == field.width) return field.width;
  }
}

// Copies a record's text into an output field its reader has zeroed: the
// text's bytes only, cut to leave the field's terminator.
// A short text (a chart's name, most comments: none at all) is copied in at
// most two overlapping words instead of a library call that costs more than
// the bytes it moves; no byte outside [0, n) is read or written.
void textInto(const rec::Text& field, const void* record, char* out, std::size_t outSize) {
  std::size_t n = textLength(field, record);
  if (n > outSize - 1) n = outSize - 1;
  const char* from = field.raw(record);
  if (n > 16) {
    std::memcpy(out, from, n);
  } else if (n >= 8) {
    std::uint64_t w0, w1;
    std::memcpy(&w0, from, 8);
    std::memcpy(&w1, from + n - 8, 8);
    std::memcpy(out, &w0, 8);
    std::memcpy(out + n - 8, &w1, 8);
  } else if (n >= 4) {
    std::uint32_t w0, w1;
    std::memcpy(&w0, from, 4);
    std::memcpy(&w1, from + n - 4, 4);
    std::memcpy(out, &w0, 4);
    std::memcpy(out + n - 4, &w1, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
  }
}

// The fail-safe behaviour of an object known to be a chart: its body's byte,
// read as the server's check reads it for a chart. A walk has the chart's
// record already, so it reads the body itself instead of having the server
// look the object's kind up again. As in that check, a chart without a body
// of its own (none, another kind, a short record) has no behaviour, and a
// failed look-up of the link or read of the body is noted on t, the
// transaction the read ran in, which then cannot commit.
void chartBehaviour(std::uint16_t t, std::uint64_t chart, std::int32_t* behaviour) {
  *behaviour = 0;
  std::uint64_t body = 0;
  const void* b = nullptr;
  std::uint64_t r =
      tms_InverseReadChecked(t, ILK_REPLICATION, chart, OK_JIX_BODY, rec::jix_body::kSize, &body, &b);
  const std::uint32_t e = errorId(r);
  if (e == 0) {
    *behaviour = rec::jix_body::behaviour.get(b);
    return;
  }
  const bool none = isAnyOf(e, {RES_NOT_FOUND, TMS_NO_PARENT, TMS_INVERSE_NONE, TMS_LINK_NONE,
                                DOTS_NO_REPRESENTATIVE, TMS_KEY_NOT_FOUND, TMS_KEY_END});
  if (!none && (body == 0 || !isAnyOf(e, {RES_WRONG_KIND, RES_DB_INCONSISTENT})))
    tms_TransactionFailureNote(t, e);
}

// The chart's record fields every reader fills: kind, name, virtual flag and
// the property object's text, into outputs the reader has zeroed. Locations:
// read, property id, property read, behaviour check. A walk from a CPU
// (fromCpu) takes the chart's record from its filter where the filter's read
// still holds, and reads the behaviour from the chart's body itself.
struct FillLocations {
  std::uint16_t read, propertyId, propertyRead, behaviour;
};
// Built into each reader: its outputs, locations and start kind are then
// known where it runs, and a step passes no ten arguments on the stack.
[[gnu::always_inline]] inline std::uint64_t fillCommon(std::uint16_t t, std::uint64_t chart, std::int32_t* kind,
                                                      char* name, char* comment, std::int32_t* flag,
                                                      std::int32_t* behaviour, const FillLocations& at,
                                                      std::uint16_t* loc, bool fromCpu = false) {
  const void* rec = nullptr;
  if (!(fromCpu && srv_TakenChartRecord(t, chart, &rec)))
    if (std::uint64_t r = recordRead(t, chart, OK_CHART, rec::chart::kSize, &rec); failed(r))
      return *loc = at.read, r;
  namespace ch = rec::chart;
  *kind = ch::chartKind.get(rec);
  textInto(ch::name, rec, name, 23);
  *flag = ch::virtualFlag.get(rec);
  // The property object over its link and its record in one store call. A
  // failure before the link was followed is the property id's; after it, the
  // property read's.
  std::uint64_t property = 0;
  const void* p = nullptr;
  std::uint64_t r = tms_InverseReadChecked(t, ILK_PROPERTY, chart, 0, rec::property::kSize, &property, &p);
  const std::uint32_t e = errorId(r);
  if (e == TMS_INVERSE_NONE) {
    // No property object: no comment.
  } else if (property && isAnyOf(e, {RES_NOT_FOUND, RES_DB_INCONSISTENT})) {
    // Refused by a check: the read and the size as they come. A property
    // record too short for the text leaves the comment empty.
    std::uint64_t read = tms_ObjectRead(t, property, &p);
    if (failed(read)) return *loc = at.propertyRead, read;
    std::uint32_t size = 0;
    if (std::uint64_t sized = tms_ObjectSizeGet(property, &size); failed(sized)) return *loc = at.propertyRead, sized;
    // A record that passes the checks now was refused by the read itself.
    if (size >= rec::property::kSize) return *loc = at.propertyRead, r;
  } else if (e != 0) {
    return *loc = property ? at.propertyRead : at.propertyId, r;
  } else {
    textInto(rec::property::text, p, comment, 257);
  }
  if (fromCpu) {
    chartBehaviour(t, chart, behaviour);
    return 0;
  }
  if (std::uint64_t r = srv_FBehaviourCheck(t, chart, behaviour); failed(r)) return *loc = at.behaviour, r;
  return 0;
}

// 1 when the chart has a child over LK_HIERARCHY that the filter takes. A
// chart without hierarchy children (most of them) needs no filtered walk.
[[gnu::always_inline]] inline std::uint64_t subCharts(std::uint16_t t, std::uint64_t chart, Filter filter,
                                                     std::int32_t* has) {
  std::uint64_t check = tms_PcLinkChildCheck(t, LK_HIERARCHY, chart);
  const std::uint32_t e = errorId(check);
  if (e == TMS_LINK_NONE) {
    *has = 0;
    return 0;
  }
  if (e != 0) return check;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNextWithFilterMod(t, MODE_FIRST, LK_HIERARCHY, chart, filter, cursor, &child);
  if (errorId(r) == 0) *has = 1;
  else if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) *has = 0;
  else return r;
  return 0;
}

// Sets the selection CPU of a walk from a CPU: at the walk's first step, and
// on a later step only where it does not already stand as that step would
// set it (the same CPU in an unchanged store), which changes nothing.
std::uint64_t selectCpu(std::uint16_t t, std::int32_t mode, std::uint64_t cpu) {
  if (mode != MODE_FIRST && srv_SelectionCpuHeld(cpu)) return 0;
  return srv_SetCpuForSelection(t, cpu);
}

// ---- gl_ChartsGet (OutChart) and gld_ChartsGet -------------------------------------

// How a step that delivered a chart ends: the code and location its word
// would carry (RES_OK's word is 0 and carries no location), for the export
// to record itself instead of building the step's word and reading it back.
struct DeliveredEnd {
  bool set = false;
  std::uint32_t code = 0;
  std::uint16_t location = 0;
};

// Zeroes a chart output whole with stores in line: for its 296 bytes a
// library call costs more than the stores. The compiler makes one memset of
// that size a call, and joins two adjacent ones back into one; the empty asm
// statement between them keeps them apart.
void zeroOut(OutChart* out) {
  static_assert(sizeof *out > 256);
  auto* p = reinterpret_cast<unsigned char*>(out);
  std::memset(p, 0, 256);
  __asm__("" : : "r"(p));
  std::memset(p + 256, 0, sizeof *out - 256);
}

std::uint64_t privChartsGet(std::uint16_t t, std::int32_t mode, std::uint64_t start, OutChart* out,
                            std::uint64_t* chart, DeliveredEnd* delivered) {
  StepFrame c(kChartsGet, t);  // works in the export's t and frame
  zeroOut(out);
  Cursor& cur = g_chartsGet;
  if (mode == MODE_FIRST && !startCursor(c, cur, start, 2, 4)) return c.result();
  Filter filter = nullptr;
  if (linkStart(cur.startKind)) {
    filter = srv_SelectRealCharts;
  } else if (cur.startKind == OK_PROJECT) {
    filter = srv_FilterVirtualObjects;
  } else if (cur.startKind == OK_CPU) {
    if (std::uint64_t r = selectCpu(c.t(), mode, start); failed(r)) return c.callee(r, 3);
    filter = srv_SelectRealChartsFromCpu;
  } else {
    // No accepted MODE_FIRST since load or since the last refused one.
    c.record(RES_INVALID_VALUE, 5);
    return c.result();
  }

  WalkStep step = nextChart(c.t(), mode, cur, filter, false, chart, {21, 22, 11, 12});
  if (step.ended) {
    c.record(RES_NO_CHART, step.at);
    return c.result();
  }
  if (step.failure) return c.callee(step.failure, step.at);
  bool last = step.last;

  std::uint16_t loc = 0;
  if (std::uint64_t r = fillCommon(c.t(), *chart, &out->kind, out->name, out->comment, &out->flag, &out->fBehaviour,
                                   {31, 32, 34, 35}, &loc, cur.startKind == OK_CPU);
      failed(r))
    return c.callee(r, loc);
  if (std::uint64_t r = subCharts(c.t(), *chart, filter, &out->hasSubCharts); failed(r)) return c.callee(r, 36);
  *delivered = last ? DeliveredEnd{true, RES_LAST_CHART, 38} : DeliveredEnd{true, RES_OK, 0};
  return 0;
}

std::uint64_t chartsGetExport(std::int32_t mode, std::uint64_t start, OutChart* out, std::uint64_t* chart,
                              std::uint16_t t, std::int32_t txMode) {
  Call c(kChartsGet, t, txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !chart) return c.fail(RES_INVALID_VALUE, 6);
  bool own = c.own();
  DeliveredEnd delivered;
  std::uint64_t w = privChartsGet(c.t(), mode, start, out, chart, &delivered);
  // Nothing was recorded on the frame since its entry, whose word is RES_OK's.
  if (delivered.set) return delivered.code == RES_OK ? c.endAsEntered() : c.end(delivered.code, delivered.location);
  const std::uint32_t e = errorId(w);
  if (isAnyOf(e, {RES_OK, RES_NO_CHART, RES_LAST_CHART})) return c.end(e, rms_ErrorLocationGet(w));
  std::uint64_t r = c.callee(w, 2);
  if (own) *chart = 0;  // an aborted own transaction leaves no chart
  return r;
}

// ---- gl_ChartsGet (OutHierarchy) ---------------------------------------------------

std::uint64_t hierarchyGet(std::int32_t mode, std::uint64_t start, OutHierarchy* out, std::uint64_t* chart,
                           std::uint16_t t) {
  Call c(kChartsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !chart) return c.fail(RES_INVALID_VALUE, 6);
  std::memset(out, 0, sizeof *out);
  bool own = c.own();
  auto failAt = [&](std::uint64_t r, std::uint16_t loc) {
    std::uint64_t w = c.callee(r, loc);
    if (own) *chart = 0;
    return w;
  };
  Cursor& cur = g_chartsGetHierarchy;
  if (mode == MODE_FIRST && !startCursor(c, cur, start, 2, 4)) {
    std::uint64_t w = c.finish();
    if (own) *chart = 0;
    return w;
  }
  Filter filter = nullptr;
  if (linkStart(cur.startKind)) {
    filter = srv_SelectRealCharts;
  } else if (cur.startKind == OK_PROJECT) {
    filter = srv_FilterVirtualObjects;
  } else if (cur.startKind == OK_CPU) {
    if (std::uint64_t r = selectCpu(c.t(), mode, start); failed(r)) return failAt(r, 3);
    filter = srv_SelectRealChartsFromCpu;
  } else {
    std::uint64_t w = c.fail(RES_INVALID_VALUE, 5);
    if (own) *chart = 0;
    return w;
  }

  bool onLinks = linkStart(cur.startKind);
  WalkStep step = nextChart(c.t(), mode, cur, filter, false, chart, {51, 52, 25, 26});
  if (step.ended) return c.end(RES_NO_CHART, step.at);
  if (step.failure) return failAt(step.failure, step.at);
  bool last = step.last;
  FillLocations at = onLinks ? FillLocations{31, 32, 34, 36} : FillLocations{11, 13, 14, 16};
  std::uint16_t loc = 0;
  if (std::uint64_t r = fillCommon(c.t(), *chart, &out->kind, out->name, out->comment, &out->flag, &out->fBehaviour,
                                   at, &loc, cur.startKind == OK_CPU);
      failed(r))
    return failAt(r, loc);
  std::int32_t selector = 2;
  char scratch1[65] = {}, scratch2[257] = {}, scratch3[257] = {};
  if (std::uint64_t r =
          srv_LogicalPathGet(c.t(), *chart, &selector, scratch1, out->logicalPath, scratch2, scratch3, 1, 0);
      failed(r))
    return failAt(r, onLinks ? 45 : 25);
  if (last) return c.end(RES_LAST_CHART, onLinks ? 47 : 27);
  return c.end(RES_OK, onLinks ? 46 : 26);
}

// ---- gl_ChartsGetV6_0 --------------------------------------------------------------

Filter kindsFilter(std::uint16_t startKind, std::int32_t kinds) {
  static constexpr Filter general[] = {srv_SelectChartRealJixs, srv_SelectChartRealSfcs, srv_SelectRealCharts};
  static constexpr Filter fromCpu[] = {srv_SelectRealJixsFromCpu, srv_SelectRealSfcsFromCpu,
                                       srv_SelectRealChartsFromCpu};
  if (kinds < 1 || kinds > 3) return nullptr;
  return startKind == OK_CPU ? fromCpu[kinds - 1] : general[kinds - 1];
}

std::uint64_t chartsGetV6_0(std::int32_t mode, std::uint64_t start, std::int32_t kinds, OutChart* out,
                            std::uint64_t* chart, std::uint16_t t) {
  Call c(kChartsGetV6_0, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !chart) return c.fail(RES_INVALID_VALUE, 6);
  std::memset(out, 0, sizeof *out);
  bool own = c.own();
  auto failWith = [&](std::uint64_t w) {
    if (own) *chart = 0;
    return w;
  };
  Cursor& cur = g_chartsGetV6_0;
  if (mode == MODE_FIRST && !startCursor(c, cur, start, 2, 3)) return failWith(c.finish());
  Filter filter = nullptr;
  if (linkStart(cur.startKind) || cur.startKind == OK_PROJECT) {
    filter = kindsFilter(cur.startKind, kinds);
    if (!filter) return failWith(c.fail(RES_NOT_SUPPORTED, cur.startKind == OK_PROJECT ? 11 : 14));
  } else if (cur.startKind == OK_CPU) {
    if (std::uint64_t r = selectCpu(c.t(), mode, start); failed(r)) return failWith(c.callee(r, 12));
    filter = kindsFilter(cur.startKind, kinds);
    if (!filter) return failWith(c.fail(RES_NOT_SUPPORTED, 13));
  } else {
    return failWith(c.fail(RES_INVALID_VALUE, 5));
  }

  WalkStep step = nextChart(c.t(), mode, cur, filter, true, chart, {31, 32, 21, 22});
  if (step.ended) return c.end(RES_NO_CHART, step.at);
  if (step.failure) return failWith(c.callee(step.failure, step.at));
  std::uint16_t loc = 0;
  if (std::uint64_t r = fillCommon(c.t(), *chart, &out->kind, out->name, out->comment, &out->flag, &out->fBehaviour,
                                   {41, 42, 44, 45}, &loc, cur.startKind == OK_CPU);
      failed(r))
    return failWith(c.callee(r, loc));
  if (std::uint64_t r = subCharts(c.t(), *chart, filter, &out->hasSubCharts); failed(r))
    return failWith(c.callee(r, 5));
  return c.end(RES_OK, 51);
}

// ---- gl_ChartsAllGet ---------------------------------------------------------------

std::uint64_t chartsAllGet(std::int32_t mode, std::uint64_t start, OutHierarchy* out, std::uint64_t* chart,
                           std::uint16_t t) {
  Call c(kChartsAllGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || !chart) return c.fail(RES_INVALID_VALUE, 6);
  std::memset(out, 0, sizeof *out);
  bool own = c.own();
  auto failWith = [&](std::uint64_t w) {
    if (own) *chart = 0;
    return w;
  };
  Cursor& cur = g_chartsAllGet;
  if (mode == MODE_FIRST && !startCursor(c, cur, start, 2, 4, false)) return failWith(c.finish());
  Filter filter = nullptr;
  if (cur.startKind == OK_PROJECT) {
    filter = srv_NoFilter;
  } else if (cur.startKind == OK_CPU) {
    if (std::uint64_t r = selectCpu(c.t(), mode, start); failed(r)) return failWith(c.callee(r, 3));
    filter = srv_SelectChartsFromCpu;
  } else {
    return failWith(c.fail(RES_INVALID_VALUE, 5));
  }
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, cur.container, KK_CHART, "", filter, cur.keys, nullptr, chart);
  if (errorId(r) == TMS_KEY_END) {
    *chart = 0;
    return c.end(RES_NO_CHART, 31);
  }
  if (!isAnyOf(errorId(r), {TMS_KEY_ITEM, TMS_KEY_LAST})) return failWith(c.callee(r, 32));
  bool last = errorId(r) == TMS_KEY_LAST;
  std::uint16_t loc = 0;
  if (r = fillCommon(c.t(), *chart, &out->kind, out->name, out->comment, &out->flag, &out->fBehaviour,
                     {11, 12, 14, 16}, &loc);
      failed(r))
    return failWith(c.callee(r, loc));
  std::int32_t selector = 2;
  char scratch1[65] = {}, scratch2[257] = {}, scratch3[257] = {};
  if (r = srv_LogicalPathGet(c.t(), *chart, &selector, scratch1, out->logicalPath, scratch2, scratch3, 1, 0);
      failed(r))
    return failWith(c.callee(r, 25));
  if (last) return c.end(RES_LAST_CHART, 27);
  return c.end(RES_OK, 26);
}

// ---- gl_ChartsGetV6_1 --------------------------------------------------------------

std::uint64_t chartsGetV6_1(std::uint16_t count, GlTodVector* descriptors, std::int32_t option, std::int32_t kinds,
                            std::uint16_t* found, GlChartVector* records, GlIdVector* ids, std::uint16_t t) {
  GlIdVector local;
  Call c(kChartsGetV6_1, t, TM_READ, Via::Server);
  if (found) *found = 0;
  if (!c.begun()) return c.result();
  if (!descriptors || !found || !records || !ids) return c.fail(RES_INVALID_VALUE, 2);
  Filter filter = srv_NoFilter;
  if (descriptors->IsEmpty()) return c.fail(RES_INVALID_VALUE, 2);

  const tagTOD& first = descriptors->At(0);
  if (first.objectType == TOD_TYPE_THC) {
    if (descriptors->Size() < count) return c.fail(RES_INVALID_VALUE, 3);
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint16_t n = 0;
      local.Clear();
      if (std::uint64_t r = srv_ChartsOfThcGet(c.t(), &descriptors->At(i), option, kinds, &n, &local); failed(r))
        return c.callee(r, 4);
      if (n > local.Size()) return c.fail(RES_DB_INCONSISTENT, 4);
      for (std::int32_t j = 0; j < n; ++j) ids->Add(local.At(j));
      if (static_cast<std::uint32_t>(*found) + n > 0xFFFF) return c.fail(RES_INVALID_VALUE, 4);
      *found = static_cast<std::uint16_t>(*found + n);
      local.Clear();
    }
  } else {
    std::uint64_t object = 0;
    if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), &first, &object); failed(r)) return c.callee(r, 5);
    std::uint16_t kind = kindOf(object);
    std::uint64_t container = object;
    bool onLinks = kind == OK_CHART;
    if (kind == OK_CHART || kind == OK_PROJECT) {
      filter = kindsFilter(kind, kinds);
      if (!filter) return c.fail(RES_NOT_SUPPORTED, 9);
    } else if (kind == OK_CPU) {
      if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROJECT, &container);
          failed(r))
        return c.callee(r, 6);
      if (std::uint64_t r = srv_SetCpuForSelection(c.t(), object); failed(r)) return c.callee(r, 7);
      filter = kindsFilter(kind, kinds);
      if (!filter) return c.fail(RES_NOT_SUPPORTED, 8);
      container = object;  // the CPU's own chart keys (the CPU filter stays)
    } else {
      return c.fail(RES_INVALID_VALUE, 10);
    }
    std::uint8_t links[16] = {};
    std::uint8_t keys[TMS_KEY_CURSOR] = {};
    std::uint64_t chart = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = onLinks
                            ? tms_PcLinkNextWithFilterMod(c.t(), mode, LK_HIERARCHY, object, filter, links, &chart)
                            : tms_KeyNextWithFilterMod(c.t(), mode, container, KK_CHART, "", filter, keys, nullptr,
                                                       &chart);
      if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED, TMS_KEY_END})) break;
      if (failed(r)) return c.callee(r, onLinks ? 12 : 11);
      if (*found == 0xFFFF) return c.fail(RES_INVALID_VALUE, onLinks ? 12 : 11);
      ids->Add(chart);
      ++*found;
    }
  }

  OutChart blank;
  std::memset(&blank, 0, sizeof blank);
  std::int32_t base = records->Size();
  for (std::int32_t i = 0; i < *found; ++i) {
    std::uint64_t chart = ids->At(ids->Size() - *found + i);
    records->Add(blank);
    OutChart& out = records->At(base + i);
    std::uint16_t loc = 0;
    if (std::uint64_t r = fillCommon(c.t(), chart, &out.kind, out.name, out.comment, &out.flag, &out.fBehaviour,
                                     {13, 14, 15, 16}, &loc);
        failed(r))
      return c.callee(r, loc);
    if (std::uint64_t r = subCharts(c.t(), chart, filter, &out.hasSubCharts); failed(r)) return c.callee(r, 17);
  }
  return c.end(RES_OK, 18);
}

// ---- gl_BlocksGet, gl_BlocksGet2 ---------------------------------------------------

std::uint64_t blocksGet(std::uint16_t count, GlTodVector* descriptors, std::int32_t a, std::uint16_t b,
                        std::int32_t selC, std::uint16_t* found, GlIdVector* ids, std::uint16_t t) {
  GlIdVector local;
  Call c(kBlocksGet, t, TM_READ, Via::Server);
  if (found) *found = 0;
  if (!c.begun()) return c.result();
  if (!descriptors || !found || !ids) return c.fail(RES_INVALID_VALUE, 2);
  if (descriptors->IsEmpty()) return c.fail(RES_INVALID_VALUE, 2);
  if (descriptors->At(0).objectType != TOD_TYPE_THC) return c.fail(RES_INVALID_VALUE, 5);
  if (descriptors->Size() < count) return c.fail(RES_INVALID_VALUE, 3);
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint16_t n = 0;
    local.Clear();
    if (std::uint64_t r = srv_BlocksOfThcGet(c.t(), &descriptors->At(i), a, b, selC, &n, &local); failed(r))
      return c.callee(r, 4);
    if (n > local.Size()) return c.fail(RES_DB_INCONSISTENT, 4);
    for (std::int32_t j = 0; j < n; ++j) ids->Add(local.At(j));
    if (static_cast<std::uint32_t>(*found) + n > 0xFFFF) return c.fail(RES_INVALID_VALUE, 4);
    *found = static_cast<std::uint16_t>(*found + n);
    local.Clear();
  }
  return c.end(RES_OK, 6);
}

}  // namespace

}  // namespace talvex::gl::charts_listing

// The chart reader's frame (its Call) takes the library's lock before it
// touches anything, so its wrappers take none of their own.
TALVEX_API TvResult gl_ChartsGet(int32_t mode, TvObjectId start, OutChart& record, TvObjectId& chart,
                                 TvTransaction t) {
  return talvex::gl::charts_listing::chartsGetExport(mode, start, &record, &chart, t, TM_READ);
}

TALVEX_API TvResult gl_ChartsGet(int32_t mode, TvObjectId start, OutHierarchy& record, TvObjectId& chart,
                                 TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::charts_listing::hierarchyGet(mode, start, &record, &chart, t);
}

namespace talvex::gl::charts_listing {

extern "C" {

TALVEX_API TvResult gld_ChartsGet(int32_t mode, TvObjectId start, OutChart* record, TvObjectId* chart,
                                  TvTransaction t) {
  return chartsGetExport(mode, start, record, chart, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_ChartsGetV6_0(int32_t mode, TvObjectId start, int32_t kinds, OutChart* record,
                                     TvObjectId* chart, TvTransaction t) {
  const talvex::Serial serial;
  return chartsGetV6_0(mode, start, kinds, record, chart, t);
}

TALVEX_API TvResult gl_ChartsAllGet(int32_t mode, TvObjectId start, OutHierarchy* record, TvObjectId* chart,
                                    TvTransaction t) {
  const talvex::Serial serial;
  return chartsAllGet(mode, start, record, chart, t);
}

TALVEX_API TvResult gl_ChartsGetV6_1(uint16_t count, GlTodVector* descriptors, int32_t thcOption, int32_t kinds,
                                     uint16_t* found, GlChartVector* records, GlIdVector* ids, TvTransaction t) {
  const talvex::Serial serial;
  return chartsGetV6_1(count, descriptors, thcOption, kinds, found, records, ids, t);
}

TALVEX_API TvResult gl_BlocksGet(uint16_t count, GlTodVector* descriptors, int32_t selectionA, uint16_t selectionB,
                                 int32_t selectionC, uint16_t* found, GlIdVector* ids, TvTransaction t) {
  const talvex::Serial serial;
  return blocksGet(count, descriptors, selectionA, selectionB, selectionC, found, ids, t);
}

TALVEX_API TvResult gl_BlocksGet2(TvObjectId object, uint16_t selectionB, int32_t selectionC, uint16_t* found,
                                  GlIdVector* result, TvTransaction t) {
  Call c(kBlocksGet2, t, TM_READ, Via::Server);
  if (found) *found = 0;
  if (!c.begun()) return c.result();
  if (!found || !result) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_BlocksOfCpuGet(c.t(), cpu, selectionB, selectionC, found, result); failed(r))
    return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

}  // extern "C"

}  // namespace talvex::gl::charts_listing
