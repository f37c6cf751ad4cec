// Chart life cycle: creation (three versions), deletion, renaming and the
// reconciliation of a chart with a name given in the hierarchy.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/eleset.h>
#include <morrin/client/selection.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/jix_body.h>

#include "gl_error.h"

namespace talvex::gl::charts_lifecycle {
namespace {

// Creates, deletes, renames and copies charts through server calls, each entry point working in a
// write transaction held by its Call. The three create functions check their pointers and pack the
// description into CreateArgs, and chartCreate does the work for all of them, branching on the
// version. The other functions stand alone: they check object kinds first, then call the server.
// Expected refusals go back to the caller under their own codes, other errors pass through callee,
// and the small number beside each result marks the place where it arose.
constexpr std::int32_t kChartCreate = 0x305dc;
constexpr std::int32_t kChartCreateV701 = 0x305dd;
constexpr std::int32_t kChartCreateV804 = 0x305de;
constexpr std::int32_t kChartDelete = 0x305df;
constexpr std::int32_t kChartRename = 0x305e0;
constexpr std::int32_t kChartHierRename = 0x305e6;
constexpr std::int32_t kChartsCopy = 0x30612;
constexpr std::int32_t kChartsDelete = 0x30611;

constexpr std::size_t kNameWidth = 22;     // chart names
constexpr std::size_t kCommentWidth = 256;
constexpr std::size_t kAuthorWidth = 40;
constexpr std::uint32_t kKindRefused = 0x10051;  // the description's kind is neither 1 nor 2
constexpr std::uint32_t kHasContents = 0x1000C;  // a chart with contents, delete mode not 2
constexpr std::uint32_t kMergeRefused = 210;
constexpr std::uint32_t kNamesGivenAnew = 0x100D4;  // the copy gave some objects new names

// Used for copying and deleting sets of charts; a CPU or a chart does not count as a container
// here.
bool isContainer(std::uint16_t kind) { return kind == OK_HIER_NODE || kind == OK_PROJECT; }

// A caller's text copied into a zeroed buffer of N bytes (at most width
// characters) and brought to its fixed width by the server. The caller's own
// buffer is never padded.
template <std::size_t N>
std::uint64_t fixedCopy(const char* text, char (&buffer)[N], std::size_t width) {
  static_assert(N > 0);
  std::memset(buffer, 0, N);
  // The copy stops at the width or at N - 1, whichever is smaller, so the last byte is zero before
  // the server call. With N = 24 and a width of 23, up to 23 characters are taken.
  std::size_t n = strnlen(text, width < N - 1 ? width : N - 1);
  std::memcpy(buffer, text, n);
  // The server gets the size of the whole buffer, not the width; callers then copy only the
  // field's width out of it.
  return srv_Expand(buffer, 0, static_cast<std::uint32_t>(N));
}

// What the three create versions take from the caller.
struct CreateArgs {
  std::int32_t fid;
  int version;  // 0 base, 701, 804
  // Points into the caller's description and is not owned. When a name is generated, 23 bytes are
  // written through it.
  char* name;   // the caller's name (a generated one is written back)
  const char* comment;
  const char* author;
  std::int32_t kind;
  std::uint16_t posX, posY, chartNumber;
};

// The locations of the base version and of V701/V804.
std::uint16_t at(const CreateArgs& a, std::uint16_t base, std::uint16_t versioned) {
  // For example, at(a, 25, 55) gives 25 for the base version and 55 for both 701 and 804.
  return a.version == 0 ? base : versioned;
}

// Everything that can be refused from the arguments is checked first: name, kind, parent, level
// and whether the name is in use. Only then is the chart created, given its position and time
// stamp, and announced to the client extension. hierParent, not parent, is the place where the
// chart is created.
std::uint64_t chartCreate(std::uint64_t cpu, std::uint64_t parent, CreateArgs a, std::uint64_t* newChart,
                          std::uint16_t t) {
  Call c(a.fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.end(RES_WRONG_CONTAINER, 2);

  // The texts in buffers of their own, brought to their widths.
  char name[257], comment[257], author[41];
  if (std::uint64_t r = fixedCopy(a.name, name, kNameWidth); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = fixedCopy(a.comment, comment, kCommentWidth); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = fixedCopy(a.author, author, kAuthorWidth); failed(r)) return c.callee(r, 3);
  // A longer name than the field holds is refused by the name check below,
  // not cut: the check sees one byte past the width.
  std::memcpy(name, a.name, strnlen(a.name, kNameWidth + 1));

  bool emptyName = name[0] == '\0';
  // The base version sends an empty name to the check as well. V701 and V804 skip the check for
  // it, because they generate a name further down.
  if (a.version == 0 || !emptyName) {
    std::uint64_t r = srv_NameCheck(c.t(), name, OK_CHART, 0, 0, 0, 0);
    if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.end(errorId(r), 6);
    if (failed(r)) return c.callee(r, 7);
  }
  // The kind decides the body and the generated name: it is checked before
  // anything is created.
  if (a.kind != 1 && a.kind != 2) return c.fail(kKindRefused, at(a, 25, 55));

  std::uint64_t hierParent = parent;
  switch (kindOf(parent)) {
    case OK_NONE:
      // Only the id 0 means that no parent was given, and the chart then goes directly under the
      // CPU. Any other id of no known kind is refused.
      if (parent != 0) return c.end(RES_NOT_HIER, at(a, 9, 17));
      hierParent = cpu;
      break;
    case OK_HIER_NODE:
    case OK_CPU:
      break;
    // hierParent stays the given chart, not its root, so the new chart is nested directly in it.
    // The two server calls can only stop the creation.
    case OK_CHART: {
      std::uint64_t root = 0;
      if (std::uint64_t r = srv_RootChartIdGet(c.t(), parent, &root); failed(r)) return c.callee(r, 11);
      std::uint8_t cursor[8] = {};
      std::uint64_t assigned = 0;
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parent,
                                                          srv_SelectAssignedChartsAndCtrlModules, cursor, &assigned, 0);
      if (!isAnyOf(errorId(r), {0, SRV_ASSIGNED_NONE, RES_LAST_ITEM, SRV_UDA_NOT_FOUND})) return c.callee(r, 13);
      break;
    }
    case OK_PROJECT:
      // A project is replaced by its related CPU, which becomes the parent of the chart.
      if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), parent, &hierParent); failed(r)) return c.callee(r, 8);
      break;
    default:
      return c.end(RES_NOT_HIER, at(a, 9, 17));
  }

  if (std::uint64_t r = srv_ChartLevelCheck(c.t(), 1, 0, 0, hierParent); failed(r)) {
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.end(SRV_CHART_LEVEL_REFUSED, at(a, 11, 18));
    return c.callee(r, at(a, 12, 19));
  }

  if (a.version != 0 && emptyName) {
    char generated[120] = {};
    // The kind is 1 or 2 by now, so everything other than 1 is SFC. The server receives the prefix
    // in the same buffer in which it returns the name.
    std::memcpy(generated, a.kind == 1 ? "JIX" : "SFC", 3);
    std::uint64_t r = srv_ObjectNameGenerate(c.t(), hierParent, OK_CHART, generated);
    std::uint16_t loc = a.kind == 1 ? 23 : 33;
    // Without a generated name the chart would have none: the empty name is
    // refused as the name check refuses it.
    if (errorId(r) == SRV_NAME_FREE) return c.fail(SRV_NAME_REFUSED, loc);
    if (failed(r)) return c.callee(r, loc);
    // The whole buffer is cleared first, so that nothing left from the earlier expansion follows a
    // shorter generated name.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, generated, strnlen(generated, kNameWidth));
    // Copies 22 name bytes and the zero after them, so the caller's name field must have room for
    // 23 bytes.
    std::memcpy(a.name, name, kNameWidth + 1);  // the caller's description gets the name
  }

  char lookup[68] = {};
  std::memcpy(lookup, name, strnlen(name, kNameWidth));
  {
    // newChart is passed to this lookup as well as to the create call below, so callers may rely
    // on its value only after success.
    std::uint64_t r = srv_ObjectNameExist(c.t(), lookup, OK_CHART, hierParent, newChart);
    if (errorId(r) == SRV_NAME_EXISTS) return c.fail(SRV_NAME_IN_USE, at(a, 21, 51));
    // SRV_NAME_THIRD does not block the creation; only SRV_NAME_EXISTS means that the name is
    // taken.
    if (!isAnyOf(errorId(r), {SRV_NAME_FREE, SRV_NAME_THIRD})) return c.callee(r, at(a, 22, 52));
  }

  // The position of a nested Jix chart: V701 and V804 decide it here.
  bool nestedJix = a.version != 0 && kindOf(hierParent) == OK_CHART && a.kind == 1;
  std::uint16_t posX = 0, posY = 0, chartNumber = 0;
  if (nestedJix && a.version == 701) {
    // V701 takes a position only if both coordinates are nonzero: (5, 0) becomes (1, 1).
    bool given = a.posX != 0 && a.posY != 0;
    posX = given ? a.posX : 1;
    posY = given ? a.posY : 1;
  } else if (nestedJix) {
    // V804 takes the values as given as soon as one of the three is nonzero: (5, 0) stays (5, 0),
    // and (0, 0) with chart number 3 stays as it is. Only when all three are zero does (1, 1) with
    // chart number 0 apply.
    bool given = a.posX != 0 || a.posY != 0 || a.chartNumber != 0;
    posX = given ? a.posX : 1;
    posY = given ? a.posY : 1;
    chartNumber = given ? a.chartNumber : 0;
  }

  ChartCreateRecord record;
  // Zeroed because the fields below are filled by fixed width, without a terminator being added,
  // and because the position stays zero for charts that are not nested Jix charts.
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.name, name, kNameWidth);
  record.kind = a.kind;
  std::memcpy(record.comment, comment, kCommentWidth);
  std::memcpy(record.author, author, kAuthorWidth);
  // The server places a nested chart at the position it is created with, so
  // that its parent's count of unplaced objects is right from the start.
  record.posX = posX;
  record.posY = posY;
  record.chartNumber = chartNumber;
  // Inverts the setting: the server is told 1 when automatic groups are not suppressed.
  std::int32_t autoGroups = AutoGroupsSuppressed(cpu) == 0 ? 1 : 0;
  std::uint64_t body = 0, further = 0;
  if (std::uint64_t r = srv_ChartWithReplicationCreate(c.t(), hierParent, cpu, &record, newChart, &body, &further, 1,
                                                       1, autoGroups, 0, 3);
      failed(r))
    return c.callee(r, at(a, 20, 40));

  // The position is also written into the body record that the create call returned. The chart
  // number is written for V804 only; V701 has none to give and leaves the field as creation set
  // it.
  if (nestedJix) {
    void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), body, &rec); failed(r)) return c.callee(r, 41);
    namespace jb = rec::jix_body;
    jb::posX.set(rec, posX);
    jb::posY.set(rec, posY);
    if (a.version == 804) jb::chartNumber.set(rec, chartNumber);
  }

  // The stamp can come only now, since it needs the id of the new chart.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *newChart, a.kind == 2 ? 1 : 0, 0); failed(r))
    return c.callee(r, at(a, 26, 56));
  // The CPU is taken from the created chart rather than from the argument, and it decides whether
  // the extension is called.
  std::uint64_t chartCpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), *newChart, &chartCpu); failed(r)) return c.callee(r, at(a, 40, 60));

  if (IsSupported(chartCpu, "OES_ObjectCreate")) {
    intptr_t window = 0;
    rms_AppWindowGet(&window);
    // The chart already exists in this transaction when the extension answers. A nonzero answer
    // therefore returns a failure after the create call has succeeded: 1 for stopped, 2 for
    // aborted, anything else as an invalid value.
    int answer = OES_ObjectCreate(window, chartCpu, hierParent, *newChart, c.t());
    if (answer == 1) return c.fail(RES_STOPPED, at(a, 50, 70));
    if (answer == 2) return c.fail(RES_ABORTED, at(a, 60, 80));
    if (answer != 0) return c.fail(RES_INVALID_VALUE, at(a, 70, 90));
  }
  return c.end(RES_OK, 100);
}

// The arguments every create version checks before its frame's own steps.
std::uint64_t refuseNull(std::int32_t fid, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  return c.end(RES_INVALID_VALUE, 3);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ChartCreate(TvObjectId cpu, TvObjectId parent, ChartCreateInput* description,
                                   TvObjectId* newChart, TvTransaction t) {
  const talvex::Serial serial;
  if (!description || !newChart) return refuseNull(kChartCreate, t);
  // The three trailing zeros are the position and chart number, which chartCreate ignores for
  // version 0.
  return chartCreate(cpu, parent,
                     {kChartCreate, 0, description->name, description->comment, description->author,
                      description->kind, 0, 0, 0},
                     newChart, t);
}

TALVEX_API TvResult gl_ChartCreateV701(TvObjectId cpu, TvObjectId parent, ChartCreateInputV701* description,
                                       TvObjectId* newChart, TvTransaction t) {
  const talvex::Serial serial;
  if (!description || !newChart) return refuseNull(kChartCreateV701, t);
  // The trailing zero stands for the chart number, which this version's description does not
  // supply.
  return chartCreate(cpu, parent,
                     {kChartCreateV701, 701, description->name, description->comment, description->author,
                      description->kind, description->posX, description->posY, 0},
                     newChart, t);
}

TALVEX_API TvResult gl_ChartCreateV804(TvObjectId cpu, TvObjectId parent, ChartCreateInputV804* description,
                                       TvObjectId* newChart, TvTransaction t) {
  const talvex::Serial serial;
  if (!description || !newChart) return refuseNull(kChartCreateV804, t);
  return chartCreate(cpu, parent,
                     {kChartCreateV804, 804, description->name, description->comment, description->author,
                      description->kind, description->posX, description->posY, description->chartNumber},
                     newChart, t);
}

// Mode 2 deletes a chart together with its contents; with any other mode, a chart that has
// contents is refused with kHasContents. What counts as contents depends on the kind of the body.
TALVEX_API TvResult gl_ChartDelete(int32_t mode, TvObjectId chart, TvTransaction t) {
  Call c(kChartDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  // Stamped before the deletion, while the chart id still refers to an object.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 1, 0); failed(r)) return c.callee(r, 3);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  switch (kindOf(body)) {
    case OK_JIX_BODY: {
      std::uint8_t cursor[8] = {};
      std::uint64_t child = 0;
      // One step of the walk is enough, since only the presence of a child matters, not which one
      // it is.
      std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_CONTENT, body, cursor, &child);
      // Both answers mean that a child was found, the second that it is also the only one left.
      // TMS_LINK_NONE is an empty chart, which may be deleted in any mode.
      if (isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) {
        if (mode != 2) return c.fail(kHasContents, 6);
      } else if (errorId(r) != TMS_LINK_NONE) {
        return c.callee(r, 7);
      }
      break;
    }
    case OK_SFC_BODY:
      // An SFC body counts as having contents without being looked into, so such a chart always
      // needs mode 2.
      if (mode != 2) return c.fail(kHasContents, 8);
      break;
    default:
      break;
  }
  // The relation is removed first, because this call needs the chart that the next one deletes.
  if (std::uint64_t r = srv_ChartThcRelationRemove(c.t(), chart); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_ChartWithReplicationDelete(c.t(), chart, 1); failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult gl_ChartRename(TvObjectId chart, const char* newName, TvTransaction t) {
  Call c(kChartRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!newName) return c.fail(RES_INVALID_VALUE, 3);
  // One byte past the field is kept so that the server refuses a longer name
  // instead of taking a cut one.
  char name[54] = {};
  // A name of 23 characters or more arrives at the server with 23, one more than the field holds.
  // The buffer is zeroed and larger, so the text is always terminated.
  std::memcpy(name, newName, strnlen(newName, kNameWidth + 1));
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t r = srv_ChartWithReplicationCompleteRename(c.t(), chart, name);
  if (errorId(r) == 0) return c.end(RES_OK, 51);
  // These refusals concern the name the caller chose and are returned unchanged; every other error
  // passes through callee.
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_IN_USE, SRV_NAME_TOO_LONG}))
    return c.fail(errorId(r), 13);
  return c.callee(r, 14);
}

// Brings a chart in line with a name from the hierarchy. Unlike gl_ChartRename, it cuts a name
// that is too long instead of refusing it, and it can merge the chart with an object that already
// holds the name.
TALVEX_API TvResult gl_ChartHierRename(TvObjectId chart, char newName[GL_CHART_HIER_NAME_SIZE], TvTransaction t) {
  Call c(kChartHierRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (!newName) return c.fail(RES_INVALID_VALUE, 4);
  char expanded[24];
  if (std::uint64_t r = fixedCopy(newName, expanded, kNameWidth + 1); failed(r)) return c.callee(r, 3);
  char name[68] = {};
  std::memcpy(name, expanded, strnlen(expanded, kNameWidth + 1));

  std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), chart, name);
  // An identical name ends the call before the time stamp is touched, so repeating a rename does
  // not mark the chart as changed.
  if (errorId(r) == SRV_NAME_IDENTICAL) return c.end(RES_OK, 51);
  if (failed(r)) return c.callee(r, 3);
  if (r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 3);
  r = srv_NameCheck(c.t(), name, OK_CHART, chart, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B})) return c.fail(errorId(r), 5);
  // A name that is too long is let through here because it is cut to 22 characters below, before
  // the hierarchy check sees it.
  if (!isAnyOf(errorId(r), {0, SRV_NAME_TOO_LONG})) return c.callee(r, 8);
  std::uint64_t project = 0;
  // The name is checked against the whole project, so the project that represents the chart is
  // looked up first.
  if (r = dots_RepresentativeIdGet2(c.t(), chart, TMS_REPRESENTATIVE_PROJECT, &project); failed(r))
    return c.callee(r, 13);
  name[kNameWidth] = '\0';
  std::uint64_t found = 0;
  r = srv_ChartHierNameCheck(c.t(), project, name, &found);
  switch (errorId(r)) {
    case 0:
      return c.end(RES_OK, 51);
    case SRV_NAME_THIRD: {
      // Here found is the virtual object that holds the name, and the chart is merged with it. A
      // refused merge is reported to the caller as a name in use.
      std::uint64_t m = srv_ObjectWithVirtualObjectMerge(c.t(), chart, found);
      if (errorId(m) == 0) return c.end(RES_OK, 51);
      if (errorId(m) == kMergeRefused) return c.fail(SRV_NAME_IN_USE, 15);
      return c.callee(m, 17);
    }
    case SRV_NAME_IN_USE:
      // The name counts as taken only if another object holds it; finding the chart itself is a
      // success.
      if (found == chart) return c.end(RES_OK, 51);
      return c.fail(SRV_NAME_IN_USE, 21);
    default:
      return c.callee(r, 22);
  }
}

// Copies the charts of one hierarchy node or project into another. The three kind checks return
// the same code and differ only in their location: 2 for the source, 3 for the target, 4 for the
// CPU.
TALVEX_API TvResult gl_ChartsCopy(TvObjectId source, TvObjectId target, TvObjectId cpu, TvTransaction t) {
  Call c(kChartsCopy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isContainer(kindOf(source))) return c.fail(RES_WRONG_KIND, 2);
  if (!isContainer(kindOf(target))) return c.fail(RES_WRONG_KIND, 3);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_WRONG_KIND, 4);
  // Only the target is stamped, since the source is just read from.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 5);
  std::uint64_t r = srv_EleSetCopy(c.t(), source, target, cpu, 1);
  if (errorId(r) == 0) return c.end(RES_OK, 31);
  // kNamesGivenAnew comes back as a code of its own, so the caller can tell a copy with new names
  // from one that returned RES_OK.
  if (isAnyOf(errorId(r), {SRV_NAME_FREE, SRV_NOTHING_SELECTED, kNamesGivenAnew})) return c.fail(errorId(r), 12);
  return c.callee(r, 13);
}

TALVEX_API TvResult gl_ChartsDelete(TvObjectId container, TvTransaction t) {
  Call c(kChartsDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isContainer(kindOf(container))) return c.fail(RES_WRONG_KIND, 2);
  // The container is stamped before its charts are deleted, and a failed stamp stops the call with
  // nothing deleted.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), container, 1, 0); failed(r)) return c.callee(r, 3);
  std::uint64_t r = srv_EleSetDelete(c.t(), container);
  if (errorId(r) == 0) return c.end(RES_OK, 21);
  // A container with nothing to delete is reported under its own code, not as success.
  if (errorId(r) == SRV_NOTHING_SELECTED) return c.fail(SRV_NOTHING_SELECTED, 11);
  return c.callee(r, 12);
}

}  // extern "C"

}  // namespace talvex::gl::charts_lifecycle
