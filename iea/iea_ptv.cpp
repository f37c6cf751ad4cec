// The import/export client's own attributes on charts and blocks: the walk
// that hands it every object of a chart tree that passes a selection, and the
// chart and block info records it reads and sets.
#include <cstdio>
#include <cstdlib>

#include "sfc_alarm_count.h"
#include "iea_common.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/family.h"
#include "records/jix_body.h"
#include "records/proc_group.h"
#include "records/property.h"
#include "records/sfc_body.h"

namespace talvex::iea::ptv {

namespace {

using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// srv_SelectBlocksWithM_cParas answers through an output; the walk asks it as
// a filter.
std::int32_t blocksWithMcParas(std::uint16_t t, std::uint64_t id) {
  // Other kinds are skipped without asking the server. A server failure travels in the filter's
  // answer, which the walk recognises by its negative sign and turns back into a result word.
  if (kindOf(id) != OK_BLOCK) return TMS_FILTER_SKIP;
  std::int32_t selected = 0;
  std::uint64_t r = srv_SelectBlocksWithM_cParas(t, id, &selected);
  if (failed(r)) return TMS_FILTER_FAILED(errorId(r));
  return selected ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

// Three questions the walk asks: select decides whether an object reaches the callback, descend
// whether its content is entered, and link is handed to the store's link iteration, so children it
// drops are not visited at all.
struct Filters {
  Filter select = nullptr, descend = nullptr, link = nullptr;
};

// Translates the caller's selector into filters. Selector 0 is the one refused value: it returns
// false and leaves *f untouched. Unless a case names another filter, descend stays srv_NoFilter.
bool filtersOf(std::int32_t selector, Filters* f) {
  Filter select = nullptr, descend = srv_NoFilter;
  switch (selector) {
    case 0: return false;
    case 1: select = srv_SelectParas; break;
    case 2:
    case 20: select = srv_SelectPlugs; break;
    case 5: select = srv_SelectParasWithY5_m_c; break;
    case 6: select = srv_SelectPtvImportPara; break;
    case 7: select = srv_SelectPtvImportSignal; break;
    case 8: select = srv_SelectIeaImportPara; break;
    case 9: select = srv_SelectIeaImportSignal; break;
    case 10: select = srv_SelectEditPara; break;
    case 11: select = srv_SelectEditSignal; break;
    case 12: select = srv_SelectAllPara; break;
    case 13: select = srv_SelectAllSignal; break;
    // The comma sets both pointers in one statement. Selections that look for blocks also replace
    // the default descend filter, so the choice of what is entered changes along with the choice
    // of what is handed out.
    case 14: select = srv_SelectBlocksWithY5_m_c, descend = srv_FilterBlocks; break;
    case 15: select = srv_SelectBlocksWithAnyAlarm, descend = srv_FilterBlocks; break;
    case 16: select = srv_SelectBlocksWithY5_driver, descend = srv_FilterBlocks; break;
    case 17: select = srv_SelectPlugsPtv; break;
    case 18: select = blocksWithMcParas, descend = srv_FilterBlocks; break;
    case 19: select = srv_SelectBlocksWithAlarm, descend = srv_FilterBlocks; break;
    case 21: select = srv_SelectBlocksOrSfcsWithAnyAlarm, descend = srv_FilterBlocksAndSfcs; break;
    case 22: select = srv_SelectBlocks, descend = srv_FilterBlocks; break;
    default:
      // Selectors 3, 4 and any other: every object, every link.
      *f = Filters{srv_NoFilter, srv_NoFilter, srv_NoFilter};
      return true;
  }
  *f = Filters{select, descend, srv_FilterStaticParas};
  return true;
}

// How the walk ended when it did not succeed: an own code or a callee's word,
// with its location.
struct WalkEnd {
  // A callee's full result word, used when code is 0. The entry point tests code first and reports
  // this word through c.callee otherwise.
  std::uint64_t word = 0;
  std::uint32_t code = 0;  // an own code (the word is then unused)
  std::uint16_t location = 0;
};

// Undoes the sign under which a filter reports failure: an answer of -12 becomes ownWord(12). Call
// it with negative answers; the cast would turn a negated positive one into a huge code.
std::uint64_t filterWord(std::int32_t answer) { return ownWord(static_cast<std::uint32_t>(-answer)); }

// Depth-first walk in pre-order: an object is offered to the callback before its content is
// entered. True means this subtree is finished, including one that descend declined. On false,
// *end holds the reason, and the outer levels return at once without overwriting it.
bool walk(std::uint16_t t, std::uint64_t id, const Filters& f, IeaPtvObjectCallback callback, std::intptr_t user,
          int depth, WalkEnd* end) {
  if (id == 0) return *end = WalkEnd{0, RES_INVALID_VALUE, 0}, false;
  // The start object has depth 0, so depths 0 to 64 are accepted and 65 is refused. This bounds
  // the recursion if content links form a cycle, which is then reported as an inconsistent
  // database.
  if (depth > 64) return *end = WalkEnd{0, RES_DB_INCONSISTENT, 11}, false;
  const void* r = nullptr;
  // The record's contents are not used here. The read makes an unreadable object end the walk at
  // location 1 before a filter or the callback sees it.
  if (std::uint64_t w = recordRead(t, id, 0, 2, &r); failed(w)) return *end = WalkEnd{w, 0, 1}, false;
  std::uint16_t kind = kindOf(id);
  if (!isAnyOf(kind, {OK_PARA, OK_BLOCK, OK_JIX_BODY, OK_SFC_BODY})) return *end = WalkEnd{0, RES_DB_INCONSISTENT, 11}, false;
  std::int32_t selected = f.select(t, id);
  if (selected < 0) return *end = WalkEnd{filterWord(selected), 0, 21}, false;
  if (selected == TMS_FILTER_TAKE) {
    std::uint64_t handed = id;
    // For a body the callback gets the id that srv_ReplicationIdGet answers, while the walk itself
    // goes on with the body's own id, which the descend filter and the content links below need.
    if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
      if (std::uint64_t w = srv_ReplicationIdGet(t, id, &handed); failed(w)) return *end = WalkEnd{w, 0, 12}, false;
    }
    // The callback steers the walk: 0 continues, 1 stops, 2 aborts, and other values are refused
    // as invalid. A stop also counts as failure, so the entry point gives up its nested
    // transaction rather than committing it.
    std::int32_t answer = callback(t, user, handed);
    if (answer == 1) return *end = WalkEnd{0, RES_STOPPED, 21}, false;
    if (answer == 2) return *end = WalkEnd{0, RES_ABORTED, 22}, false;
    if (answer != 0) return *end = WalkEnd{0, RES_INVALID_VALUE, 23}, false;
  }
  std::int32_t descend = f.descend(t, id);
  if (descend < 0) return *end = WalkEnd{filterWord(descend), 0, 31}, false;
  // Skipping here leaves out the content but is a success, so the caller's loop carries on with
  // the next sibling. The object itself may already have been handed out above.
  if (descend == TMS_FILTER_SKIP) return true;
  // The cursor is local to this level because the recursive call runs its own iteration before
  // this one asks for the next child. Sharing it would lose the position.
  alignas(8) std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t w = tms_PcLinkNextWithFilterMod(t, mode, LK_CONTENT, id, f.link, cursor, &child);
    std::uint32_t e = errorId(w);
    // Both answers mean that no child was delivered, which is the normal way out of the loop.
    // TMS_LINK_LAST is different: it still comes with a child, so that child is walked like one
    // answered with 0, and the loop then asks once more.
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return true;
    if (e != 0 && e != TMS_LINK_LAST) return *end = WalkEnd{w, 0, 31}, false;
    if (!walk(t, child, f, callback, user, depth + 1, end)) return false;
  }
}

// Reads the runtime group named as a Jix chart into the record's fields 12 to
// 14. *location is set on failure; an own code goes into *code.
std::uint64_t groupOf(std::uint16_t t, std::uint64_t body, const char* chartName, std::uint64_t* group,
                      std::uint16_t* location, std::uint32_t* code) {
  // The buffer is zeroed and larger than the 22 characters copied, so the name stays terminated
  // even at full length.
  char name[28] = {};
  copyText(name, chartName, 22);
  // The check is used in reverse. Success means the name is free, so there is no group; an "in
  // use" answer is the hit and leaves the holder's id in *group. Callers must therefore test
  // *group as well, because a return of 0 covers both cases.
  std::uint64_t r = srv_ProcGroupNameCheck(t, body, name, group);
  std::uint32_t e = errorId(r);
  if (e == 0) {
    *group = 0;
    return 0;
  }
  if (isAnyOf(e, {12, 122, RES_NAME_IN_USE})) {
    // The name may be held by another object of the program (a task answers
    // 12 with its own id): only a runtime group is the chart's group.
    if (kindOf(*group) != OK_PROC_GROUP) *group = 0;
    return 0;
  }
  *code = 0;
  *location = 35;
  return r;
}

// A text of at most chars characters through the server's fixed width; a
// longer one is refused before any change.
bool fits(const char* text, std::size_t chars) { return strnlen(text, chars + 1) <= chars; }

// The scan-property rule of a runtime group: exactly one bit of the reduction,
// the phase below it.
std::uint32_t scanRule(std::uint16_t phase, std::uint16_t reduction) {
  // Subtracting 1 flips the lowest set bit and the bits below it, so the AND is zero just for a
  // single bit: 8 & 7 is 0 and passes, 12 & 11 is 8 and is refused. Zero would slip through the
  // AND and is tested separately.
  if (reduction == 0 || (reduction & (reduction - 1)) != 0) return 0x10011;
  // With a reduction of 4 the phases 0 to 3 pass and 4 is refused; a reduction of 1 leaves phase 0
  // as the sole choice.
  if (phase >= reduction) return 0x10012;
  return 0;
}

// Returns 0 or a result already finished by c.fail or c.callee. Callers test it for nonzero and
// return it unchanged; wrapping it in c.callee again would replace the location set here. The
// local buffers limit chars to 68.
std::uint64_t renameTo(Call& c, std::uint64_t object, const char* name, std::size_t chars) {
  char expanded[69] = {};
  bool tooLong = false;
  // The callers measured the text as given; expansion is checked against chars once more. tooLong
  // separates a text that does not fit, reported as an invalid value at 11, from other expansion
  // failures, reported at 12.
  if (std::uint64_t r = expandInto(name, expanded, chars, &tooLong); failed(r)) {
    if (tooLong) return c.fail(RES_INVALID_VALUE, 11);
    return c.callee(r, 12);
  }
  char buffer[68] = {};
  // Copies exactly chars bytes, without a terminator of its own. The zeroed buffer supplies it:
  // with chars at 22, bytes 22 to 67 remain zero.
  std::memcpy(buffer, expanded, chars);
  std::uint64_t r = srv_ObjectCompleteRename(c.t(), buffer, object, 0, 0);
  std::uint32_t e = errorId(r);
  // A refused name stores nothing: the call fails with the server's code.
  if (isAnyOf(e, {RES_NAME_IN_USE, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(e, 11);
  if (failed(r)) return c.callee(r, 12);
  return 0;
}

}  // namespace

extern "C" {

// Resolves a chart to its body, picks the filters and runs the walk from there. Blocks and bodies
// are accepted directly as the start; a parameter is not, although the walk can meet one further
// down. Once the nested transaction has begun, a way out must either abort or commit it.
TALVEX_API uint64_t iea_PtvObjectsGet(uint64_t start, int32_t selector, IeaPtvObjectCallback callback, intptr_t user,
                                      uint16_t th) {
  Call c(fid(0x190), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // The walk always runs in a transaction of its own inside the caller's.
  std::uint16_t t = c.t();
  bool nested = false;
  // A transaction that the call opened for itself already belongs to this walk alone, so a nested
  // one is begun just when the caller brought its own. From here t, not c.t(), is the transaction
  // to use.
  if (!c.own()) {
    if (std::uint64_t r = srv_TransactionBegin(c.t(), TM_READ, &t); failed(r)) return c.callee(r, 1);
    nested = true;
  }
  // Does nothing when no nested transaction was begun. Clearing the flag keeps a second call from
  // aborting the same transaction twice. The error returns below run it first, through the comma
  // operator, and then build the result.
  auto abortWalk = [&]() {
    if (nested) srv_TransactionAbort(t);
    nested = false;
  };
  if (!callback) return abortWalk(), c.fail(RES_INVALID_VALUE, 11);
  std::uint16_t kind = kindOf(start);
  if (kind == OK_CHART) {
    // Overwrites start: from here on it is the chart's body, the form in which the walk accepts a
    // chart.
    if (std::uint64_t r = srv_ReplicationIdGet(t, start, &start); failed(r)) return abortWalk(), c.callee(r, 3);
  } else if (!isAnyOf(kind, {OK_BLOCK, OK_JIX_BODY, OK_SFC_BODY})) {
    return abortWalk(), c.fail(RES_NOT_SCOPE, 2);
  }
  // The counter lives outside this function and would otherwise carry its value from one walk into
  // the next. Calls refused before this point leave it unchanged.
  SfcAlarmCount = 0;
  Filters f;
  if (!filtersOf(selector, &f)) return abortWalk(), c.fail(RES_INVALID_VALUE, 11);
  WalkEnd end;
  if (!walk(t, start, f, callback, user, 0, &end)) {
    abortWalk();
    // An own code takes precedence, because the word is unused in that case. With code at 0 the
    // failure came from a callee or a filter, and its word is passed on.
    if (end.code) return c.fail(end.code, end.location);
    return c.callee(end.word, end.location);
  }
  // The nested transaction has to be closed before c.end finishes the call around it. If the
  // commit fails, the transaction is aborted here directly, since the flag has already been
  // cleared.
  if (nested) {
    nested = false;
    if (std::uint64_t r = srv_TransactionCommit(t, 0); failed(r)) {
      srv_TransactionAbort(t);
      return c.callee(r, 4094);
    }
  }
  return c.end(RES_OK, 31);
}

// Builds the answer in a local record and copies it out as the last step, so a call that fails on
// the way leaves *out as it was. infoKind 1 reads the full set of client attributes, 2 just
// Ptv_Type, and other values neither.
TALVEX_API uint64_t iea_PtvChartInfoGet(uint64_t chart, int32_t infoKind, OutPtvChartInfo* out, uint16_t th) {
  namespace ch = rec::chart;
  Call c(fid(0x19A), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 4);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 4);
  std::uint16_t t = c.t();
  OutPtvChartInfo rec;
  // Clears padding as well as fields. What a branch below does not fill therefore reaches the
  // caller as zero or empty text, not as leftover stack bytes.
  std::memset(&rec, 0, sizeof rec);
  rec.infoKind = infoKind;
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); failed(r)) return c.callee(r, 1);
  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(t, chart, OK_CHART, ch::kSize, &cr); failed(r)) return c.callee(r, 11);
  rec.chartKind = ch::chartKind.get(cr);
  ch::name.get(cr, rec.name, sizeof rec.name);
  std::uint64_t property = 0;
  std::uint64_t pr = srv_PropertyIdGet(t, chart, &property);
  // A chart without a property object is normal: RES_NOT_FOUND is let through and the property
  // text stays empty.
  if (failed(pr) && errorId(pr) != RES_NOT_FOUND) return c.callee(pr, 12);
  if (!failed(pr) && property) {
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); failed(r))
      return c.callee(r, 13);
    rec::property::text.get(p, rec.propertyText, sizeof rec.propertyText);
  }
  if (kindOf(body) == OK_SFC_BODY) {
    const void* s = nullptr;
    if (std::uint64_t r = recordRead(t, body, OK_SFC_BODY, rec::sfc_body::kSize, &s); failed(r))
      return c.callee(r, 21);
    // The stored flag has the opposite sense: 1 gives 0, and any other value gives 1. This is a
    // default that the Ptv_IeaId attribute can replace further down.
    rec.ieaId = rec::sfc_body::visualisationOff.get(s) != 1 ? 1 : 0;
    if (infoKind == 1) {
      if (std::uint64_t r = attrNumber(t, body, "Ptv_IeaSfcId", &rec.ieaSfcId); failed(r)) return c.callee(r, 22);
    }
  } else {
    std::uint64_t group = 0;
    std::uint16_t location = 0;
    std::uint32_t code = 0;
    if (std::uint64_t r = groupOf(t, body, rec.name, &group, &location, &code); failed(r))
      return c.callee(r, location);
    // A Jix chart without a runtime group is accepted; phase, reduction and sampling interval then
    // stay 0. An existing group, by contrast, must hang below a task, or the call fails at 32.
    if (group) {
      const void* g = nullptr;
      if (std::uint64_t r = recordRead(t, group, OK_PROC_GROUP, rec::proc_group::kSize, &g); failed(r))
        return c.callee(r, 31);
      rec.groupPhase = rec::proc_group::phase.get(g);
      rec.groupReduction = rec::proc_group::reduction.get(g);
      std::uint64_t task = 0;
      std::uint64_t r = tms_PcLinkParentGet(t, LK_RUN_SEQ, group, &task);
      if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_INVALID_VALUE, 32);
      if (failed(r)) return c.callee(r, 33);
      r = srv_TaskSamplingIntervalGet(t, task, &rec.samplingInterval);
      // Two further answers of the interval query are tolerated besides 0, so they do not make the
      // chart unreadable.
      if (!isAnyOf(errorId(r), {0, 66257, 66258})) return c.callee(r, 34);
    }
  }
  if (infoKind == 1) {
    // The attribute replaces field 10 only where the body has it.
    char text[256];
    if (std::uint64_t r = attrText(t, body, 1, "Ptv_IeaId", text, sizeof text); failed(r)) return c.callee(r, 41);
    // An empty text means the body has no such attribute and keeps the value from above. strtoul
    // stops at the first character that is not a digit: "12a" gives 12, and a text without leading
    // digits gives 0.
    if (text[0]) rec.ieaId = static_cast<std::int32_t>(std::strtoul(text, nullptr, 10));
  }
  if (infoKind == 1 || infoKind == 2) {
    if (std::uint64_t r = attrText(t, body, 1, "Ptv_Type", rec.ptvType, sizeof rec.ptvType); failed(r))
      return c.callee(r, 42);
  }
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t sub = 0;
  std::uint64_t r = tms_PcLinkNextWithFilterMod(t, MODE_FIRST, LK_HIERARCHY, chart, srv_SelectRealCharts, cursor, &sub);
  if (errorId(r) == 0) rec.hasSubCharts = 1;
  else if (!isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) return c.callee(r, 51);
  std::uint64_t parent = 0;
  // TMS_NO_PARENT is the expected answer for a chart at the top of the hierarchy and leaves
  // hasParent at 0; other errors end the call.
  r = tms_PcLinkParentGet(t, LK_HIERARCHY, chart, &parent);
  if (errorId(r) == 0) rec.hasParent = 1;
  else if (errorId(r) != TMS_NO_PARENT) return c.callee(r, 61);
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  // The path is asked for the body, not the chart, and into a buffer of the server's own size. The
  // record then takes it over within its limit of 256.
  if (std::uint64_t w = srv_ObjectPathGet(t, body, path, &pathObject); failed(w)) return c.callee(w, 71);
  copyText(rec.path, path, 256);
  if (std::uint64_t w = srv_FBehaviourCheck(t, chart, &rec.failSafe); failed(w)) return c.callee(w, 21);
  std::memcpy(out, &rec, sizeof rec);
  return c.end(RES_OK, 22);
}

// A field is written when its set flag is exactly 1; other flag values leave it alone. Reading and
// length checks come first, then the guard and the timestamp, then the writes. Most of these go to
// the body, while the reduction goes to the runtime group.
TALVEX_API uint64_t iea_PtvChartInfoSet(uint64_t chart, const InPtvChartInfo* in, uint16_t th) {
  namespace ch = rec::chart;
  Call c(fid(0x1A4), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 4);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 4);
  std::uint16_t t = c.t();
  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(t, chart, OK_CHART, ch::kSize, &cr); failed(r)) return c.callee(r, 2);
  std::uint8_t chartKind = ch::chartKind.get(cr);
  char chartName[23] = {};
  ch::name.get(cr, chartName, sizeof chartName);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); failed(r)) return c.callee(r, 3);
  // Decides which options apply. The SFC id and the SFC option are silently passed over for other
  // charts, and the group reduction is passed over for SFC charts; neither case is an error.
  bool sfc = chartKind == 2;
  // Texts that do not fit are refused before anything changes.
  if ((in->setName == 1 && !fits(in->name, 22)) || (in->setComment == 1 && !fits(in->comment, 256)) ||
      (in->setAuthor == 1 && !fits(in->author, 40)) || (in->setPtvType == 1 && !fits(in->ptvType, 22)))
    return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 6);
  // Asked again after guard(), so that the writes use the transaction the call holds from here on
  // and not the value taken for the reads above.
  t = c.t();
  if (std::uint64_t r = srv_TimestampUpdate(t, body, 0, 0); failed(r)) return c.callee(r, 6);
  if (in->setName == 1) {
    if (std::uint64_t r = renameTo(c, body, in->name, 22); r) return r;
  }
  bool tooLong = false;
  if (in->setComment == 1) {
    // One byte more than the 256 characters allowed, for the terminator. expandInto applies the
    // limit again, because fits() saw the text before expansion.
    char text[257];
    if (std::uint64_t r = expandInto(in->comment, text, 256, &tooLong); failed(r)) return c.callee(r, 21);
    if (std::uint64_t r = srv_ObjectCommentSet(t, body, text); failed(r)) return c.callee(r, 21);
  }
  if (in->setAuthor == 1) {
    char text[41];
    if (std::uint64_t r = expandInto(in->author, text, 40, &tooLong); failed(r)) return c.callee(r, 31);
    if (std::uint64_t r = srv_ObjectAuthorSet(t, body, text); failed(r)) return c.callee(r, 31);
  }
  if (in->setIeaId == 1) {
    if (std::uint64_t r = writePtvNumber(t, body, "Ptv_IeaId", in->ieaId); failed(r)) return c.callee(r, 41);
  }
  if (in->setIeaSfcId == 1 && sfc) {
    if (std::uint64_t r = writePtvNumber(t, body, "Ptv_IeaSfcId", in->ieaSfcId); failed(r)) return c.callee(r, 43);
  }
  if (in->setPtvType == 1) {
    char text[23];
    if (std::uint64_t r = expandInto(in->ptvType, text, 22, &tooLong); failed(r)) return c.callee(r, 51);
    if (std::uint64_t r = writePtvText(t, body, "Ptv_Type", text, sizeof in->ptvType); failed(r))
      return c.callee(r, 51);
  }
  if (in->setSfcOption == 1 && sfc) {
    void* w = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(t, body, &w); failed(r)) return c.callee(r, 61);
    std::uint32_t size = 0;
    // The size is checked before the field is set through the raw pointer. On a record shorter
    // than the layout, the write could land beyond its end.
    if (failed(tms_ObjectSizeGet(body, &size)) || size < rec::sfc_body::kSize)
      return c.fail(RES_DB_INCONSISTENT, 61);
    // Inverted as in the read: option 1 stores 0, anything else stores 1. iea_PtvChartInfoGet
    // turns a stored 0 back into 1 in ieaId, unless the attribute overrides it.
    rec::sfc_body::visualisationOff.set(w, in->sfcOption == 1 ? 0 : 1);
  }
  if (in->setGroup == 1 && !sfc) {
    std::uint64_t group = 0;
    std::uint16_t location = 0;
    std::uint32_t code = 0;
    if (std::uint64_t r = groupOf(t, body, chartName, &group, &location, &code); failed(r)) return c.callee(r, 72);
    // Without a runtime group of the chart's name there is nothing to set, and the request is
    // passed over without an error.
    if (group) {
      const void* g = nullptr;
      if (std::uint64_t r = recordRead(t, group, OK_PROC_GROUP, rec::proc_group::kSize, &g); failed(r))
        return c.callee(r, 71);
      // The new reduction is tested against the phase already stored, which this call does not
      // change. With a stored phase of 2, a reduction of 2 fails with 0x10012 and 4 is accepted.
      if (std::uint32_t e = scanRule(rec::proc_group::phase.get(g), in->groupReduction)) return c.fail(e, 72);
      void* w = nullptr;
      if (std::uint64_t r = tms_ObjectWrite(t, group, &w); failed(r)) return c.callee(r, 71);
      rec::proc_group::reduction.set(w, in->groupReduction);
    }
  }
  return c.end(RES_OK, 81);
}

// Serves blocks and charts with a Jix body. The common fields are filled for both; infoKind
// decides which member of part is filled in addition. As with the chart info, *out is written just
// once, at the very end.
TALVEX_API uint64_t iea_PtvBlockInfoGet(uint64_t object, int32_t infoKind, OutPtvBlockInfo* out, uint16_t th) {
  namespace bl = rec::block;
  namespace bt = rec::block_type;
  namespace jb = rec::jix_body;
  Call c(fid(0x19B), th, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 5);
  std::uint16_t t = c.t();
  OutPtvBlockInfo rec;
  std::memset(&rec, 0, sizeof rec);
  rec.infoKind = infoKind;
  std::uint16_t kind = kindOf(object);
  std::uint64_t id = object;
  if (kind == OK_CHART) {
    // Here id becomes the body while kind keeps saying chart. The branch below tests kind, so a
    // chart takes the else path and reads the body record through id. An SFC chart is refused with
    // a location of its own.
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &id); failed(r)) return c.callee(r, 3);
    if (kindOf(id) == OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 4);
    if (kindOf(id) != OK_JIX_BODY) return c.fail(RES_NOT_BLOCK, 5);
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_NOT_BLOCK, 5);
  }
  auto& k1 = rec.part.k1;
  auto& k5 = rec.part.k5;
  auto& k6 = rec.part.k6;
  auto& k7 = rec.part.k7;
  auto& k10 = rec.part.k10;
  if (kind == OK_BLOCK) {
    // These three are read whatever the infoKind is, so a failure here ends the call even for
    // kinds that do not return them.
    std::int32_t mc = 0, mes = 0, readBack = 0;
    if (std::uint64_t r = serverAttr(t, id, "Y5_m_c", &mc); failed(r)) return c.callee(r, 8);
    if (std::uint64_t r = serverAttr(t, id, "Y5_mes", &mes); failed(r)) return c.callee(r, 9);
    if (std::uint64_t r = serverAttr(t, id, "Y5_read_back", &readBack); failed(r)) return c.callee(r, 10);
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(t, id, OK_BLOCK, bl::kSize, &b); failed(r)) return c.callee(r, 11);
    char name[23] = {};
    // The stored name is read with a limit of 17 bytes into a larger buffer, because srv_Expand
    // works in place and may need the remaining room.
    bl::name.get(b, name, 17);
    if (std::uint64_t r = srv_Expand(name, 0, sizeof name); failed(r)) return c.callee(r, 11);
    copyText(rec.name, name, 22);
    bl::comment.get(b, rec.comment, sizeof rec.comment);
    std::int32_t ieaId = 0;
    char ptvName[25] = {}, symbol[17] = {};
    if (infoKind == 1) {
      if (std::uint64_t r = attrNumber(t, id, "Ptv_IeaId", &ieaId); failed(r)) return c.callee(r, 12);
    }
    if (infoKind == 1 || infoKind == 6) {
      if (std::uint64_t r = attrText(t, id, 1, "Ptv_Name", ptvName, sizeof ptvName); failed(r)) return c.callee(r, 13);
    }
    if (infoKind == 1 || infoKind == 7 || infoKind == 10) {
      if (std::uint64_t r = attrText(t, id, 2, "ESBlockSymbol", symbol, sizeof symbol); failed(r))
        return c.callee(r, 14);
    }
    // Blocks with a zero reference skip the attribute search and keep an empty group.
    // SRV_UDA_NOT_FOUND has the same outcome for the others.
    if (bl::resourceRef.get(b) != 0) {
      std::uint64_t uda = 0;
      std::uint64_t r = srv_UdaFind(t, id, "Y5_block_group", &uda, 0);
      if (errorId(r) == 0) {
        char udaName[25] = {}, value[255] = {};
        if (std::uint64_t g = srv_UdaGet(t, id, uda, sizeof udaName, udaName, sizeof value, value); failed(g))
          return c.callee(g, 15);
        char group[25] = {};
        // The value can be far longer than a group name. It is cut to 24 characters first, since
        // the expansion takes place inside the 25-byte buffer.
        copyText(group, value, 24);
        if (std::uint64_t g = srv_Expand(group, 0, sizeof group); failed(g)) return c.callee(g, 15);
        copyText(rec.blockGroup, group, 24);
      } else if (errorId(r) != SRV_UDA_NOT_FOUND) {
        return c.callee(r, 16);
      }
    }
    std::uint64_t typeId = bl::blockTypeId.get(b);
    const void* ty = nullptr;
    if (std::uint64_t r = recordRead(t, typeId, OK_BLOCK_TYPE, bt::kSize, &ty); failed(r)) return c.callee(r, 17);
    bt::name.get(ty, rec.typeName, sizeof rec.typeName);
    // A comment on the block itself wins; the type's comment is a fallback for an empty one.
    if (rec.comment[0] == 0) bt::comment.get(ty, rec.comment, sizeof rec.comment);
    std::int32_t messages = 0, mcParas = 0, mcBlock = 0;
    if (infoKind == 1 || infoKind == 6 || infoKind == 10) {
      alignas(8) std::uint8_t cursor[16] = {};
      std::uint64_t message = 0;
      // One step of the iteration is enough, because the question is whether there is a message at
      // all. TMS_LINK_LAST also means one was found, so TMS_LINK_NONE alone gives 0.
      std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_BLOCK_MESSAGE, id, cursor, &message);
      if (!isAnyOf(errorId(r), {0, TMS_LINK_LAST, TMS_LINK_NONE})) return c.callee(r, 31);
      messages = errorId(r) == TMS_LINK_NONE ? 0 : 1;
    }
    if (infoKind == 1 || infoKind == 7 || infoKind == 10) {
      if (std::uint64_t r = srv_SelectBlocksWithM_cParas(t, id, &mcParas); failed(r)) return c.callee(r, 33);
    }
    if (infoKind == 7) {
      if (std::uint64_t r = serverAttr(t, typeId, "m_cBlock", &mcBlock); failed(r)) return c.callee(r, 27);
    }
    std::int32_t flagCClear = bl::flagC.get(b) == 0 ? 1 : 0;
    // A kind without a case is no error: the caller gets the common fields, and part stays zero.
    switch (infoKind) {
      case 1:
        k1.ieaId = ieaId;
        k1.instanceClass = bl::instanceClass.get(b);
        k1.objectClass = 0;
        k1.typeFlagD = bt::flagD.get(ty);
        k1.hasMessages = messages;
        k1.byte218 = bl::byte218.get(b);
        k1.flagA = bl::flagA.get(b);
        copyText(k1.symbol, symbol);
        k1.y5mes = mes;
        k1.y5mc = mc;
        k1.mcParas = mcParas;
        copyText(k1.ptvName, ptvName);
        k1.flagCClear = flagCClear;
        break;
      case 5:
        k5.instanceClass = bl::instanceClass.get(b);
        break;
      case 6:
        k6.typeFlagD = bt::flagD.get(ty);
        k6.hasMessages = messages;
        k6.byte218 = bl::byte218.get(b);
        k6.flagA = bl::flagA.get(b);
        k6.flagB = bl::flagB.get(b);
        copyText(k6.ptvName, ptvName);
        break;
      case 7:
        k7.mcBlock = mcBlock;
        k7.y5mes = mes;
        k7.y5mc = mc;
        copyText(k7.symbol, symbol);
        k7.mcParas = mcParas;
        k7.flagCClear = flagCClear;
        break;
      case 10: {
        k10.instanceClass = bl::instanceClass.get(b);
        k10.typeFlagD = bt::flagD.get(ty);
        k10.hasMessages = messages;
        copyText(k10.symbol, symbol);
        k10.y5mes = mes;
        k10.y5mc = mc;
        k10.mcParas = mcParas;
        k10.flagCClear = flagCClear;
        k10.readBack = readBack;
        if (bt::operatorFlag.get(ty) == 0) {
          SrvMappingResults m;
          if (std::uint64_t r = srv_MappingResultsGet(t, typeId, &m, 0); failed(r)) return c.callee(r, 21);
          if (m.mappingKind == 0 || m.mappingKind == 3) {
            const char* prefix = nullptr;
            // The prefix and the resource number form the text: a mapped OK_Y5_FB object with
            // number 41 gives "FB41". Other mapped kinds leave prefix null, and both the resource
            // and the instance DB stay empty.
            switch (kindOf(m.mappedObjectId)) {
              case OK_Y5_FC: prefix = "FC"; break;
              case OK_Y5_FB: prefix = "FB"; break;
              case OK_Y5_SFC: prefix = "SFC"; break;
              case OK_Y5_SFB: prefix = "SFB"; break;
              default: break;
            }
            if (prefix) {
              std::snprintf(k10.resource, sizeof k10.resource, "%s%u", prefix,
                            static_cast<unsigned>(m.part.common.resourceNumber));
              if (kindOf(m.mappedObjectId) == OK_Y5_FB || kindOf(m.mappedObjectId) == OK_Y5_SFB) {
                SrvMappingResults im;
                // The first query was for the type and gave the shared resource. The instance DB
                // belongs to the individual block, so the block is asked separately, and a block
                // not yet mapped leaves the text empty.
                if (std::uint64_t r = srv_MappingResultsGet(t, id, &im, 0); failed(r)) return c.callee(r, 22);
                if (im.mapped)
                  std::snprintf(k10.instanceDb, sizeof k10.instanceDb, "DB%u",
                                static_cast<unsigned>(im.part.common.instanceDbNumber));
              }
            }
          } else if (m.mappingKind == 1) {
            SrvMappingResults im;
            if (std::uint64_t r = srv_MappingResultsGet(t, id, &im, 0); failed(r)) return c.callee(r, 23);
            if (bt::typeKind.get(ty) == 1) {
              std::uint16_t number = 0;
              // Takes two bytes at offset 8 of the result instead of a named member. A change to
              // the layout of SrvMappingResults changes what is read here without a compile error.
              std::memcpy(&number, reinterpret_cast<const std::uint8_t*>(&im) + 8, sizeof number);
              std::snprintf(k10.instanceDb, sizeof k10.instanceDb, "DB%u", static_cast<unsigned>(number));
            }
          }
        }
        if (bt::operatorFlag.get(ty) == 1) {
          copyText(k10.author, "JIX_BOP");
        } else {
          char author[SRV_AUTHOR_SIZE] = {};
          if (std::uint64_t r = srv_ObjectAuthorGet(t, typeId, author); failed(r)) return c.callee(r, 24);
          copyText(k10.author, author, 40);
        }
        std::uint64_t family = 0;
        std::uint64_t r = tms_PcLinkParentGet(t, LK_TYPE_MEMBER, typeId, &family);
        // A parent of another kind and a missing parent both leave the family empty; a failure
        // other than TMS_NO_PARENT ends the call.
        if (errorId(r) == 0 && kindOf(family) == OK_FAMILY) {
          const void* fr = nullptr;
          if (std::uint64_t w = recordRead(t, family, OK_FAMILY, rec::family::kSize, &fr); failed(w))
            return c.callee(w, 25);
          rec::family::name.get(fr, k10.family, sizeof k10.family);
        } else if (failed(r) && errorId(r) != TMS_NO_PARENT) {
          return c.callee(r, 36);
        }
        break;
      }
      default:
        break;
    }
  } else {
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(t, id, OK_JIX_BODY, jb::kSize, &b); failed(r)) return c.callee(r, 41);
    char name[23] = {};
    jb::name.get(b, name, sizeof name);
    if (std::uint64_t r = srv_Expand(name, 0, sizeof name); failed(r)) return c.callee(r, 41);
    copyText(rec.name, name, 22);
    char symbol[17] = {};
    if (infoKind == 1 || infoKind == 7) {
      if (std::uint64_t r = attrText(t, id, 2, "ESBlockSymbol", symbol, sizeof symbol); failed(r))
        return c.callee(r, 43);
    }
    if (infoKind == 1) {
      if (std::uint64_t r = attrNumber(t, id, "Ptv_IeaId", &k1.ieaId); failed(r)) return c.callee(r, 42);
      // Tells the caller that the object is a chart; for blocks the same field is 0. Kind 5
      // follows the same rule, with its 0 coming from the initial memset.
      k1.objectClass = 1;
      copyText(k1.symbol, symbol);
    } else if (infoKind == 5) {
      k5.objectClass = 1;
    } else if (infoKind == 7) {
      copyText(k7.symbol, symbol);
    }
    // A zero id means the body has no property object, and the comment then stays empty. There is
    // no type to fall back on as there is for a block.
    std::uint64_t property = jb::propertyId.get(b);
    if (property) {
      const void* p = nullptr;
      if (std::uint64_t r = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); failed(r))
        return c.callee(r, 45);
      rec::property::text.get(p, rec.comment, sizeof rec.comment);
    }
  }
  if (std::uint64_t r = srv_FBehaviourCheck(t, id, &rec.failSafe); failed(r)) return c.callee(r, 51);
  std::memcpy(out, &rec, sizeof rec);
  return c.end(RES_OK, 52);
}

// Length checks come before the guard, so an oversized text is refused before the timestamp moves.
// After that the fields whose set flag is 1 are written one after the other, with the seven
// attribute pairs combined into a single server call.
TALVEX_API uint64_t iea_PtvBlockInfoSet(uint64_t block, const InPtvBlockInfo* in, uint16_t th) {
  Call c(fid(0x1A5), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 4);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 4);
  if ((in->setName == 1 && !fits(in->name, 22)) || (in->setComment == 1 && !fits(in->comment, 80)) ||
      (in->setSymbol == 1 && !fits(in->symbol, 16)) || (in->setPtvName == 1 && !fits(in->ptvName, 24)) ||
      (in->setBlockGroup == 1 && !fits(in->blockGroup, 24)))
    return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 6);
  std::uint16_t t = c.t();
  if (std::uint64_t r = srv_TimestampUpdate(t, block, 0, 0); failed(r)) return c.callee(r, 6);
  if (in->setName == 1) {
    if (std::uint64_t r = renameTo(c, block, in->name, 22); r) return r;
  }
  bool tooLong = false;
  if (in->setComment == 1) {
    char text[257] = {};
    if (std::uint64_t r = expandInto(in->comment, text, 80, &tooLong); failed(r)) return c.callee(r, 21);
    if (std::uint64_t r = srv_ObjectCommentSet(t, block, text); failed(r)) return c.callee(r, 21);
  }
  if (in->setIeaId == 1) {
    if (std::uint64_t r = writePtvNumber(t, block, "Ptv_IeaId", in->ieaId); failed(r)) return c.callee(r, 31);
  }
  const std::int32_t* pairs[7] = {in->attrA, in->attrB, in->attrC, in->attrD, in->attrE, in->attrF, in->attrG};
  bool anyAttr = false;
  // The first number of a pair is its set flag. One flag at 1 is enough to send the record; with
  // none set, the server is not called.
  for (const std::int32_t* p : pairs) anyAttr = anyAttr || p[0] == 1;
  if (anyAttr) {
    std::uint8_t record[SRV_BLOCK_ATTR_SET_SIZE] = {};
    // Pair E to +8, A to +16, B to +24, C to +32, D to +40, F to +48, G to +56.
    const std::pair<const std::int32_t*, std::size_t> places[7] = {{in->attrE, 8},  {in->attrA, 16}, {in->attrB, 24},
                                                                   {in->attrC, 32}, {in->attrD, 40}, {in->attrF, 48},
                                                                   {in->attrG, 56}};
    // A pair goes over whole, flag and value, whether set or not. For attrA the flag lands in
    // bytes 16 to 19 and the value in bytes 20 to 23. Bytes 0 to 7 stay zero.
    for (const auto& [pair, off] : places) std::memcpy(record + off, pair, 2 * sizeof(std::int32_t));
    std::uint64_t r = srv_BlockAttributesSet(t, block, record);
    if (!isAnyOf(errorId(r), {0, 65686})) return c.callee(r, 41);
  }
  struct Uda {
    std::int32_t set;
    const char* name;
    const char* value;
    std::size_t chars;
    std::uint16_t location;
  } udas[] = {{in->setSymbol, "ESBlockSymbol", in->symbol, 16, 51},
              {in->setBlockGroup, "Y5_block_group", in->blockGroup, 24, 71}};
  // Like renameTo, this returns 0 or a finished result that the caller passes on as it is. The
  // location comes from the table row, so the two attributes can be told apart in an error.
  auto writeUda = [&](const Uda& u) -> std::uint64_t {
    char name[25] = {}, value[255] = {};
    copyText(name, u.name, 24);
    if (std::uint64_t r = expandInto(u.value, value, u.chars, &tooLong); failed(r)) return c.callee(r, u.location);
    // Judged after expansion: an empty value asks the server to remove the attribute. udaAccepted
    // needs the same flag, because which answers count as success depends on it.
    bool removal = value[0] == 0;
    std::uint64_t r = srv_ObjectUdaUpdate(t, block, name, value, 0, removal ? 1 : 0);
    if (udaAccepted(errorId(r), removal)) return 0;
    // A refusal that stored nothing fails with the server's code.
    if ((errorId(r) & 0xFFFF0000u) == 0x10000u) return c.fail(errorId(r), u.location);
    return c.callee(r, u.location);
  };
  if (in->setSymbol == 1) {
    if (std::uint64_t r = writeUda(udas[0]); r) return r;
  }
  if (in->setPtvName == 1) {
    char text[25] = {};
    if (std::uint64_t r = expandInto(in->ptvName, text, 24, &tooLong); failed(r)) return c.callee(r, 61);
    if (std::uint64_t r = writePtvText(t, block, "Ptv_Name", text, sizeof in->ptvName); failed(r))
      return c.callee(r, 61);
  }
  if (in->setBlockGroup == 1) {
    if (std::uint64_t r = writeUda(udas[1]); r) return r;
    // Follows a successful change of the group, including its removal. The symbol, written by the
    // same helper, does not need this step.
    if (std::uint64_t w = srv_ModificationTimeForOSMappingSet(t, block, 1); failed(w)) return c.callee(w, 72);
  }
  return c.end(RES_OK, 101);
}

}  // extern "C"

}  // namespace talvex::iea::ptv
