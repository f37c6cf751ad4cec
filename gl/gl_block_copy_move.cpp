// Moving and copying chart objects between charts (a move also to and from the
// project level) through the server's element sets, under the listeners'
// veto; and the data-type comparisons of types and variables.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/messages.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>
#include <unordered_set>

#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/charts/eleset.h>
#include <morrin/core/names.h>
#include <morrin/client/selection.h>
#include <morrin/blocks/types.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/hier_node.h>
#include <records/jix_body.h>
#include <records/text_block.h>

#include "lookup_workers.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::block_copy_move {
namespace {

// The message lists the exports hand over are the server's, read by the
// callers through the installed entry.
static_assert(sizeof(TvMessage) == sizeof(SrvMessage) && offsetof(TvMessage, object) == offsetof(SrvMessage, object) &&
                  offsetof(TvMessage, text) == offsetof(SrvMessage, text) &&
                  sizeof(TvMessage::text) == sizeof(SrvMessage::text),
              "the installed message list entry is the server's");

constexpr std::int32_t kMove = 0x304B7;
constexpr std::int32_t kCopy = 0x304BA;
constexpr std::int32_t kTypesCompare = 0x30AB4;
constexpr std::int32_t kVarTypesCompare = 0x30AB5;

// One step of a selection walk: an item (last tells whether it was the last),
// the end, or a failure.
struct Step {
  enum { Item, End, Failed } state;
  bool last;
  std::uint64_t word;
};
Step nextSelected(std::uint16_t t, std::int32_t mode, std::uint64_t owner, std::uint64_t* item, void* cursor) {
  std::uint64_t r = srv_SelectedObjectsGet(t, mode, owner, item, cursor);
  std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_LAST_ITEM) return {Step::Item, e == RES_LAST_ITEM, r};
  if (e == RES_NO_ITEM) return {Step::End, false, r};
  return {Step::Failed, false, r};
}

// The name an object is known by in its container (68 bytes, zeroed); false
// for a kind without a name.
bool nameOf(std::uint16_t t, std::uint64_t object, std::uint16_t kind, char* name, std::uint64_t* failure) {
  std::memset(name, 0, 68);
  *failure = 0;
  const void* r = nullptr;
  switch (kind) {
    case OK_HIER_NODE:
      if ((*failure = recordRead(t, object, kind, rec::hier_node::kSize, &r)) && failed(*failure)) return false;
      rec::hier_node::name.get(r, name, 25);
      return true;
    case OK_CHART:
      if ((*failure = recordRead(t, object, kind, rec::chart::kSize, &r)) && failed(*failure)) return false;
      rec::chart::name.get(r, name, 23);
      return true;
    case OK_BLOCK:
      if ((*failure = recordRead(t, object, kind, rec::block::kSize, &r)) && failed(*failure)) return false;
      rec::block::name.get(r, name, 17);
      return true;
    default:
      return false;
  }
}

// Whether a selected object's name is taken in the target container by
// another object (an object is no clash with itself).
struct Clash {
  bool stop;          // the call ends with word
  std::uint64_t word;
  bool clash;
};

// A veto hook's answer as the call's ending (0: go on).
std::uint64_t vetoAnswer(Call& c, int answer, std::uint16_t at) {
  if (answer == 0) return 0;
  if (answer == 1) return c.fail(RES_STOPPED, at);
  if (answer == 2) return c.fail(RES_ABORTED, at + 1);
  return c.fail(RES_INVALID_VALUE, at + 2);
}

bool hookedKind(std::uint16_t k) { return k == OK_CHART || k == OK_JIX_BODY || k == OK_SFC_BODY || k == OK_BLOCK; }

// Asks the listeners about every chart, chart body and block of the selection
// of source; pre: OES_ObjectMovePre (hook object, target, item), else
// OES_ObjectMovePost (hook object, source, item, item).
std::uint64_t moveHooks(Call& c, bool pre, std::uint64_t hookObject, std::uint64_t source, std::uint64_t target,
                        std::uint16_t walkAt, std::uint16_t answerAt) {
  if (!IsSupported(hookObject, pre ? "OES_ObjectMovePre" : "OES_ObjectMovePost")) return 0;
  intptr_t window = 0;
  std::uint8_t cursor[8] = {};
  std::uint64_t item = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Step s = nextSelected(c.t(), mode, source, &item, cursor);
    if (s.state == Step::End) return 0;
    if (s.state == Step::Failed) return c.callee(s.word, walkAt);
    if (mode == MODE_FIRST) rms_AppWindowGet(&window);
    if (hookedKind(kindOf(item))) {
      int answer = pre ? OES_ObjectMovePre(window, hookObject, target, item, c.t())
                       : OES_ObjectMovePost(window, hookObject, source, item, item, c.t());
      if (std::uint64_t w = vetoAnswer(c, answer, answerAt)) return w;
    }
    if (s.last) return 0;
  }
}

// The program's CPU of a chart body: its program's replication.
std::uint64_t cpuOfBody(Call& c, std::uint64_t body, std::uint64_t* cpu, std::uint16_t at) {
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), body, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return c.callee(r, at);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, cpu); failed(r)) return c.callee(r, at + 1);
  return 0;
}

// Looks for a selected chart, folder or block whose name is taken in the
// target container, up to the first one. move: any answer of the walk other
// than an item ends the scan, a failed name look-up is a failure; copy:
// look-up answers other than taken or free are passed over.
std::uint64_t nameClashes(Call& c, bool move, std::uint64_t owner, std::uint64_t container, bool* clash,
                          std::uint16_t at) {
  std::uint8_t cursor[8] = {};
  std::uint64_t item = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Step s = nextSelected(c.t(), mode, owner, &item, cursor);
    if (s.state != Step::Item) return 0;
    std::uint16_t kind = kindOf(item);
    if (kind != OK_TEXT_BLOCK) {
      if (kind != OK_HIER_NODE && kind != OK_CHART && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, at);
      char name[68];
      std::uint64_t failure = 0;
      if (!nameOf(c.t(), item, kind, name, &failure)) return c.callee(failure, at + 1);
      std::uint64_t found = 0;
      std::uint64_t r = srv_ObjectNameExist(c.t(), name, kind, container, &found);
      std::uint32_t e = errorId(r);
      if ((e == 0 || e == SRV_NAME_THIRD) && found != item) {
        *clash = true;
        return 0;
      }
      if (move && !isAnyOf(e, {0, SRV_NAME_THIRD, SRV_NAME_FREE})) return c.callee(r, at + 2);
    }
    if (s.last) return 0;
  }
}

// The server's element-set answer: 0 goes on; the message list is fetched for
// 0 and 0x100D4.
std::uint64_t eleSetAnswer(Call& c, std::uint64_t r, intptr_t* messages, std::uint16_t at) {
  std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_NAMES_GIVEN_ANEW) {
    std::int32_t count = 0;
    if (std::uint64_t m = srv_ErrorMessageListGet(c.t(), messages, &count); failed(m)) return c.callee(m, at);
  }
  if (isAnyOf(e, {RES_NAMES_GIVEN_ANEW, RES_NO_ITEM, SRV_NAME_FREE})) return c.fail(e, at + 1);
  if (e) return c.callee(r, at + 2);
  return 0;
}

std::uint64_t blocksMove(std::uint64_t source, std::uint64_t target, intptr_t* messages, std::uint16_t t) {
  Call c(kMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!messages) return c.fail(RES_INVALID_VALUE, 2);
  *messages = 0;
  // A listener that refuses after the change ends the call with a refusal:
  // the change is undone in a caller's transaction too.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 3);
  if (source && kindOf(source) != OK_CHART) return c.fail(RES_BAD_SOURCE, 4);
  if (target && kindOf(target) != OK_CHART) return c.fail(RES_BAD_SINK, 5);
  if (source == target) return c.fail(RES_SAME_CHART, 6);
  // A deleted chart is refused as its selection walk (source) or its
  // replication look-up (target) would fail, not walked as an empty selection.
  if (source)
    if (std::uint64_t w = refuseGone(c, source, 11)) return w;
  if (target)
    if (std::uint64_t w = refuseGone(c, target, 23)) return w;

  std::uint64_t project = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t item = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      Step s = nextSelected(c.t(), mode, source, &item, cursor);
      if (s.state == Step::End) {
        if (mode == MODE_FIRST) return c.fail(RES_NO_ITEM, 10);
        break;
      }
      if (s.state == Step::Failed) return c.callee(s.word, 11);
      std::uint16_t k = kindOf(item);
      if (k == OK_HIER_NODE || k == OK_CHART) {
        std::uint64_t r = srv_ChartHierachyCheck(c.t(), item, target);
        if (errorId(r) == SRV_HIERARCHY_REFUSED) return c.fail(RES_HIERARCHY_REFUSED, 12);
        if (failed(r)) return c.callee(r, 13);
      } else if (k == OK_BLOCK || k == OK_TEXT_BLOCK) {
        if (!source || !target) return c.fail(RES_BAD_SINK, 14);
      } else {
        return c.fail(RES_WRONG_KIND, 15);
      }
      if (mode == MODE_FIRST)
        if (std::uint64_t r = srv_ProjectIdGet(c.t(), item, &project); failed(r)) return c.callee(r, 16);
      if (s.last) break;
    }
  }

  std::uint64_t sourceContainer = project;
  if (source)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), source, &sourceContainer); failed(r)) return c.callee(r, 20);
  std::uint64_t targetContainer = project, hookObject = 0;
  if (!target) {
    std::uint8_t cursor[16] = {};
    std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROJECT_CPU, project, cursor, &hookObject);
    if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_INVALID_VALUE, 21);
    if (!isAnyOf(errorId(r), {0, TMS_LINK_LAST})) return c.callee(r, 22);
  } else {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), target, &targetContainer); failed(r)) return c.callee(r, 23);
    if (std::uint64_t w = cpuOfBody(c, targetContainer, &hookObject, 24)) return w;
  }

  bool clash = false;
  if (std::uint64_t w = nameClashes(c, true, source, targetContainer, &clash, 30)) return w;
  {
    std::uint64_t r = srv_ConnectExtFind(c.t(), 3, sourceContainer);
    std::uint32_t e = errorId(r);
    if (e == SRV_EXT_SAME_CPU && targetContainer == project) return c.fail(SRV_EXT_SAME_CPU, 40);
    if (e == SRV_EXT_OTHER_CPU || e == 132) return c.fail(SRV_EXT_OTHER_CPU, 41);
    if (e != 0 && e != SRV_EXT_SAME_CPU) return c.callee(r, 42);
  }
  {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 0, source, target, 0);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 45);
    if (failed(r)) return c.callee(r, 46);
  }
  if (std::uint64_t w = moveHooks(c, true, hookObject, source, target, 50, 51)) return w;
  // The project level has no time stamp of its own.
  if (target)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 60);
  if (std::uint64_t w = eleSetAnswer(c, srv_EleSetMove(c.t(), sourceContainer, targetContainer, hookObject), messages,
                                     61))
    return w;

  if (!target) {
    // Charts moved up to the project level keep the plant-hierarchy relation
    // of the root chart they came from.
    OD relation{};
    std::uint64_t r = srv_RootChartThcRelationGet(c.t(), source, &relation);
    if (errorId(r) != SRV_THC_RELATION_NONE) {
      if (failed(r)) return c.callee(r, 70);
      std::uint8_t cursor[8] = {};
      std::uint64_t item = 0;
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        Step s = nextSelected(c.t(), mode, source, &item, cursor);
        if (s.state != Step::Item) break;
        std::uint16_t k = kindOf(item);
        std::uint64_t chart = item;
        if (k == OK_JIX_BODY || k == OK_SFC_BODY) {
          if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), item, &chart); failed(rr)) return c.callee(rr, 71);
        } else if (k != OK_CHART) {
          return c.fail(RES_WRONG_KIND, 72);
        }
        if (std::uint64_t rr = srv_ChartThcRelationAdd(c.t(), chart, relation); failed(rr)) return c.callee(rr, 73);
        if (s.last) break;
      }
    }
  }
  if (std::uint64_t w = moveHooks(c, false, hookObject, source, target, 80, 81)) return w;
  return clash ? c.end(RES_DONE_WITH_NOTICE, 90) : c.ok();
}

// Whether a list of nodes ends (a node met twice makes a ring that never does).
bool listEnds(const ObjectListNode* list) {
  std::unordered_set<const ObjectListNode*> seen;
  for (const ObjectListNode* n = list; n; n = n->next)
    if (!seen.insert(n).second) return false;
  return true;
}

std::uint64_t blocksCopy(const ObjectListNode* objects, std::uint64_t target, std::uint16_t chartNumber,
                         intptr_t* messages, std::uint16_t t) {
  Call c(kCopy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!messages) return c.fail(RES_INVALID_VALUE, 2);
  *messages = 0;
  if (!listEnds(objects)) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return c.callee(r, 4);
  bool clash = false;

  if (!objects) return c.fail(RES_NO_ITEM, 5);
  for (const ObjectListNode* n = objects; n; n = n->next) {
    std::uint64_t object = n->objectId;
    std::uint16_t k = kindOf(object);
    if (k == OK_JIX_BODY || k == OK_SFC_BODY) {
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &object); failed(r)) return c.callee(r, 6);
    } else if (k != OK_CHART && k != OK_BLOCK && k != OK_TEXT_BLOCK) {
      return c.fail(RES_WRONG_KIND, 7);
    }
    std::uint64_t r = srv_ObjectSelect(c.t(), object, 0, 0);
    if (errorId(r) == SRV_NOT_SELECTABLE) return c.fail(RES_NOT_SELECTABLE, 8);
    if (failed(r)) return c.callee(r, 9);
  }
  if (!target) return c.fail(RES_NOT_CHART, 10);

  std::uint64_t sourceContainer = 0;
  {
    std::uint8_t cursor[8] = {};
    std::uint64_t item = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      Step s = nextSelected(c.t(), mode, 0, &item, cursor);
      if (s.state == Step::End) {
        if (mode == MODE_FIRST) return c.fail(RES_NO_ITEM, 11);
        break;
      }
      if (s.state == Step::Failed) return c.callee(s.word, 12);
      std::uint16_t k = kindOf(item);
      std::uint64_t child = item;
      std::uint16_t link = LK_CONTENT;
      if (k == OK_CHART) {
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), item, &child); failed(r)) return c.callee(r, 13);
      } else if (k == OK_TEXT_BLOCK) {
        link = LK_TEXT_BLOCK;
      } else if (k != OK_BLOCK) {
        return c.fail(RES_WRONG_KIND, 14);
      }
      if (mode == MODE_FIRST) {
        std::uint64_t parent = 0;
        if (std::uint64_t r = tms_PcLinkParentGet(c.t(), link, child, &parent); failed(r)) return c.callee(r, 15);
        // A text block hangs under its chart; the objects lie in the chart's body.
        if (kindOf(parent) == OK_CHART)
          if (std::uint64_t r = srv_ReplicationIdGet(c.t(), parent, &parent); failed(r)) return c.callee(r, 16);
        sourceContainer = parent;
      }
      if (s.last) break;
    }
  }

  if (kindOf(target) != OK_CHART) return c.fail(RES_NOT_SUPPORTED, 20);
  std::uint64_t body = 0, cpu = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), target, &body); failed(r)) return c.callee(r, 21);
  // Chart objects are copied into Jix charts only: an SFC chart's body holds
  // no chart numbers.
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_SUPPORTED, 22);
  if (std::uint64_t w = cpuOfBody(c, body, &cpu, 23)) return w;
  {
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r))
      return c.callee(r, 25);
    if (chartNumber > rec::jix_body::chartNumberMax.get(b)) return c.fail(RES_OUT_OF_RANGE, 26);
  }
  if (std::uint64_t w = nameClashes(c, false, 0, body, &clash, 30)) return w;
  {
    std::uint64_t r = srv_ChartLevelCheck(c.t(), 0, sourceContainer, target, 0);
    if (errorId(r) == SRV_CHART_LEVEL_REFUSED) return c.fail(SRV_CHART_LEVEL_REFUSED, 40);
    if (failed(r)) return c.callee(r, 41);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 1, 0); failed(r)) return c.callee(r, 50);
  if (std::uint64_t w = eleSetAnswer(c, srv_EleSetCopy(c.t(), sourceContainer, body, cpu, 1), messages, 51)) return w;

  // A copy stands where it was put: its position-undefined flag is cleared.
  std::uint8_t cursor[8] = {};
  std::uint64_t item = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    Step s = nextSelected(c.t(), mode, 0, &item, cursor);
    if (s.state != Step::Item) break;
    std::uint64_t copy = 0;
    std::uint8_t scratch[16] = {};
    if (std::uint64_t r = srv_ObjectCopyLinkGet(c.t(), item, &copy, scratch); failed(r)) return c.callee(r, 60);
    const rec::U8* flag = nullptr;
    std::size_t size = 0;
    switch (kindOf(copy)) {
      case OK_CHART:
        flag = &rec::chart::posUndefined;
        size = rec::chart::kSize;
        break;
      case OK_BLOCK:
        flag = &rec::block::posUndefined;
        size = rec::block::kSize;
        break;
      case OK_TEXT_BLOCK:
        flag = &rec::text_block::posUndefined;
        size = rec::text_block::kSize;
        break;
      default:
        return c.fail(RES_WRONG_KIND, 61);
    }
    void* w = nullptr;
    if (std::uint64_t r = lookup::writeRecord(c.t(), copy, kindOf(copy), size, &w); failed(r)) return c.callee(r, 62);
    flag->set(w, 0);
    if (s.last) break;
  }
  return clash ? c.end(RES_DONE_WITH_NOTICE, 70) : c.ok();
}

std::uint64_t typesCompare(std::int32_t fid, bool variables, std::uint64_t first, std::uint64_t second,
                           std::int32_t option, std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t r = variables ? srv_VarDataTypesCompare(c.t(), first, second, option)
                              : srv_DataTypesCompare(c.t(), first, second, option);
  if (errorId(r) == SRV_TYPES_DIFFER) return c.fail(SRV_TYPES_DIFFER, 2);
  if (failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // namespace

extern "C" TALVEX_API TvResult gl_BlocksMoveV7_1(TvObjectId source, TvObjectId target, intptr_t* messages,
                                                 TvTransaction t) {
  return blocksMove(source, target, messages, t);
}

extern "C" TALVEX_API TvResult gl_BlocksCopy(const ObjectListNode* objects, TvObjectId target, uint16_t chartNumber,
                                             intptr_t* messages, TvTransaction t) {
  return blocksCopy(objects, target, chartNumber, messages, t);
}

extern "C" TALVEX_API TvResult gl_DataTypesCompare(TvObjectId first, TvObjectId second, int32_t option,
                                                   TvTransaction t) {
  return typesCompare(kTypesCompare, false, first, second, option, t);
}

extern "C" TALVEX_API TvResult gl_VarDataTypesCompare(TvObjectId first, TvObjectId second, int32_t option,
                                                      TvTransaction t) {
  return typesCompare(kVarTypesCompare, true, first, second, option, t);
}

}  // namespace talvex::gl::block_copy_move
