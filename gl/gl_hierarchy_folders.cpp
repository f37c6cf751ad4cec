// The plant hierarchy: folders and elements of a project, charts placed in
// folders and moved, and the logical path of a chart or block with its leading
// part.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/chart.h>
#include <records/hier_element.h>
#include <records/hier_node.h>
#include <records/project.h>
#include <records/property.h>

#include "dl_string.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::hierarchy_folders {

using lookup::idOf;
using lookup::mark;
using lookup::markCallee;
using lookup::writeRecord;
using lookup::endsWithin;
namespace {

// Numbers that identify each exported function to Call; hierPath also puts its own into the codes
// it marks.
constexpr std::int32_t kHierGet = 0x30960;
constexpr std::int32_t kHierCreate = 0x30961;
constexpr std::int32_t kHierDelete = 0x30962;
constexpr std::int32_t kHierRename = 0x30963;
constexpr std::int32_t kHiersGet = 0x30974;
constexpr std::int32_t kHiersDelete = 0x30975;
constexpr std::int32_t kElementCreate = 0x309c4;
constexpr std::int32_t kElementDelete = 0x309c5;
constexpr std::int32_t kElementRename = 0x309c6;
constexpr std::int32_t kElementAttributesSet = 0x309ce;
constexpr std::int32_t kElementAttributesGet = 0x309cf;
constexpr std::int32_t kElementsGet = 0x309f6;
constexpr std::int32_t kObjectHierAssign = 0x30a28;
constexpr std::int32_t kObjectHierMove = 0x30a29;

// Name and text limits count characters without the terminator, which is why the matching reads
// below ask for 25, 23 and 81 bytes.
constexpr std::size_t kFolderName = 24;
constexpr std::size_t kElementName = 22;
constexpr std::size_t kElementComment = 80;
constexpr std::size_t kElementPath = 259;
// Answer of gl_ObjectHierAssign for an object that already lies in a folder.
constexpr std::uint32_t kAlreadyInFolder = 0x10014;

// Folders and elements can be created under a folder or directly under the project.
bool isHierParent(std::uint64_t id) { return kindOf(id) == OK_HIER_NODE || kindOf(id) == OK_PROJECT; }

// Whether a name check's answer is one of the refusals passed on unchanged.
bool passed(std::uint64_t r) { return isAnyOf(idOf(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}); }

// A caller's name in a zeroed buffer: at most width + 1 characters, so that a
// name longer than width reaches the name check and is refused there.
template <std::size_t N>
void nameCopy(char (&buffer)[N], const char* name, std::size_t width) {
  // With N of at least 2 there is room for one character and the terminator.
  static_assert(N > 1);
  // With width 24 and a 26-byte buffer up to 25 characters are kept. A name of 30 characters
  // arrives as 25, still one too long, so it is refused instead of being silently shortened to a
  // valid name.
  copyText(buffer, N, name, width + 1 < N ? width + 1 : N - 1);
}

// Whether id is top or lies below it over LK_HIERARCHY.
bool inSubtree(std::uint16_t t, std::uint64_t id, std::uint64_t top) {
  // The walk goes upward from id, one parent per round. The level limit ends it even if the links
  // formed a loop, and an id of 0 gives false at once.
  for (int level = 0; id && level < 4096; ++level) {
    // The first round compares id itself, so an object counts as part of its own subtree.
    if (id == top) return true;
    std::uint64_t parent = 0;
    // An object without a parent ends up here too: the upper end was reached without meeting top.
    if (failed(tms_PcLinkParentGet(t, LK_HIERARCHY, id, &parent))) return false;
    id = parent;
  }
  return false;
}

// The element walk of gl_HierElementsGet keeps its key position here.
alignas(8) thread_local std::uint8_t g_elementCursor[TMS_KEY_CURSOR];

// Expects a hierarchy element's record whose kind and size have been checked. Used by the single
// read and by the walk, so both deliver the same fields.
void fillElement(const void* r, OutHierElement* out) {
  rec::hier_element::name.get(r, out->name, sizeof out->name);
  rec::hier_element::comment.get(r, out->comment, sizeof out->comment);
  out->kind = rec::hier_element::elementKind.get(r);
  // The path is copied at its full width of 259 bytes, and the stored text may fill it completely.
  // The terminator is therefore set separately in byte 259 of the output.
  std::memcpy(out->path, rec::hier_element::path.get(r), kElementPath);
  out->path[kElementPath] = '\0';
}

// The element fields of a caller's record: each must end inside its field.
bool elementTextsEnd(const OutHierElement* in) {
  // A text that fills its field without a terminator is refused, which lets the later code treat
  // these fields as C strings.
  return endsWithin(in->name, sizeof in->name) && endsWithin(in->comment, sizeof in->comment) &&
         endsWithin(in->path, sizeof in->path);
}

// Common body of gl_HierGet and gld_HierGet. The lambda does the work and marks each error with
// its own location; the outer part turns the outcome into the call's result.
std::uint64_t hierPath(std::uint64_t object, OutHierPath* out, std::uint16_t t, std::int32_t mode) {
  Call c(kHierGet, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 4);
  std::memset(out, 0, sizeof *out);
  auto worker = [&]() -> std::uint64_t {
    if (!isAnyOf(kindOf(object), {OK_CHART, OK_BLOCK})) return mark(RES_WRONG_KIND, 3, kHierGet);
    std::int32_t selector = 2;
    char first[260] = {}, third[260] = {}, path[260] = {};
    std::uint8_t flag = 0;
    if (std::uint64_t r = srv_LogicalPathGet(c.t(), object, &selector, first, path, third, &flag, 1, 0); idOf(r))
      return markCallee(r, 11, kHierGet);
    // A path that does not fit with its terminator is refused, not cut, since a shortened path
    // would name another place.
    if (strnlen(path, sizeof path) >= sizeof out->path) return mark(RES_INVALID_VALUE, 12, kHierGet);
    copyText(out->path, sizeof out->path, path, sizeof out->path - 1);
    // The search for separators runs on wide characters. In a multi-byte code page the second byte
    // of a character can equal a backslash, and a bytewise search would take it for one.
    char16_t wide[257] = {};
    if (dl_AnsiToWide(wide, out->path, 257) < 0) return mark(RES_TEXT_CONVERSION_FAILED, 15, kHierGet);
    char16_t lead[257] = {};
    // The leading part runs up to and including the first pair of backslashes: PRJ\\F1\CH gives
    // PRJ\\. A path without such a pair is copied whole.
    std::size_t i = 0;
    for (; i < 256 && wide[i]; ++i) {
      lead[i] = wide[i];
      // The test i > 0 keeps wide[i - 1] inside the array.
      if (i > 0 && wide[i] == u'\\' && wide[i - 1] == u'\\') {
        // Steps past the second backslash, so that the terminator below lands behind the pair and
        // does not overwrite it.
        ++i;
        break;
      }
    }
    lead[i] = 0;
    if (dl_WideToAnsi(out->leadingPath, lead, sizeof out->leadingPath) < 0)
      return mark(RES_TEXT_CONVERSION_FAILED, 16, kHierGet);
    return 0;
  };
  std::uint64_t w = worker();
  if (failed(w)) return c.callee(w, 11);
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

// The new folder is created under parent, while the timestamp update goes to stamped, which may be
// a different object. The name must pass the general check first and then be free under this
// parent.
TALVEX_API TvResult gl_HierCreate(TvObjectId stamped, const char* name, TvObjectId parent, int32_t value,
                                  TvTransaction t) {
  Call c(kHierCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isHierParent(parent)) return c.fail(RES_NOT_HIER, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), stamped, 0, 0); failed(r)) return c.callee(r, 3);
  char buffer[kFolderName + 2];
  nameCopy(buffer, name, kFolderName);
  std::uint64_t r = srv_NameCheck(c.t(), buffer, OK_HIER_NODE, 0, 0, 0, 0);
  // The refusals named in passed() reach the caller under their own code, so this test has to come
  // before the general error branch.
  if (passed(r)) return c.fail(idOf(r), 12);
  if (failed(r)) return c.callee(r, 13);
  r = srv_HierNodeExist(c.t(), buffer, parent);
  // A taken name is an expected answer with its own code and location, hence the test ahead of
  // failed().
  if (idOf(r) == SRV_HIER_NAME_TAKEN) return c.fail(SRV_HIER_NAME_TAKEN, 14);
  if (failed(r)) return c.callee(r, 15);
  if (std::uint64_t e = srv_HierNodeCreate(c.t(), parent, buffer, value, nullptr); failed(e)) return c.callee(e, 21);
  return c.ok();
}

// Deletes an empty folder only; gl_HiersDelete is the call for a folder with contents.
TALVEX_API TvResult gl_HierDelete(TvObjectId folder, TvTransaction t) {
  Call c(kHierDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(folder) != OK_HIER_NODE) return c.fail(RES_NOT_HIER, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), folder, 0, 0); failed(r)) return c.callee(r, 3);
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  // One step of the walk is enough: any child found over the link, the only one or the first of
  // several, blocks the deletion.
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_HIERARCHY, folder, cursor, &child);
  if (isAnyOf(idOf(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.fail(RES_NOT_DELETABLE, 11);
  // Past this line the store has stated that there is no child. Every other answer ends the call
  // before anything is deleted.
  if (idOf(r) != TMS_LINK_NONE) return c.callee(r, 12);
  if (std::uint64_t e = srv_HierNodeDelete(c.t(), folder); failed(e)) return c.callee(e, 21);
  return c.ok();
}

TALVEX_API TvResult gl_HiersDelete(TvObjectId folder, TvTransaction t) {
  Call c(kHiersDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(folder) != OK_HIER_NODE) return c.fail(RES_NOT_HIER, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), folder, 0, 0); failed(r)) return c.callee(r, 3);
  // The server removes the folder together with its tree, so no check for children is made here.
  if (std::uint64_t r = srv_HierNodeTreeDelete(c.t(), folder); failed(r)) return c.callee(r, 11);
  return c.ok();
}

// Renames a folder after checking the new name in three steps: against its present name, against
// the naming rules, and against the other folders under the same parent.
TALVEX_API TvResult gl_HierRename(TvObjectId folder, const char* name, TvTransaction t) {
  Call c(kHierRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(folder) != OK_HIER_NODE) return c.fail(RES_NOT_HIER, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 5);
  char buffer[68];
  nameCopy(buffer, name, kFolderName);
  std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), folder, buffer);
  // Renaming to the present name succeeds without changing anything. The test stands before the
  // timestamp update, so the folder does not look modified.
  if (idOf(r) == SRV_NAME_IDENTICAL) return c.end(RES_OK, 41);
  if (failed(r)) return c.callee(r, 3);
  if (r = srv_TimestampUpdate(c.t(), folder, 0, 0); failed(r)) return c.callee(r, 4);
  r = srv_NameCheck(c.t(), buffer, OK_HIER_NODE, folder, 0, 0, 0);
  if (passed(r)) return c.fail(idOf(r), 12);
  if (failed(r)) return c.callee(r, 13);
  std::uint64_t parent = 0;
  // The parent is needed because a folder name has to be free only among the folders under it.
  if (r = tms_PcLinkParentGet(c.t(), LK_HIERARCHY, folder, &parent); failed(r)) return c.callee(r, 14);
  // The folder itself does not bear the name (the identity check above), so a
  // folder of that name under the parent is another one.
  r = srv_HierNodeExist(c.t(), buffer, parent);
  if (idOf(r) == SRV_HIER_NAME_TAKEN) return c.fail(SRV_HIER_NAME_TAKEN, 15);
  if (failed(r)) return c.callee(r, 16);
  if (r = srv_HierObjectRename(c.t(), folder, buffer); failed(r)) return c.callee(r, 31);
  return c.end(RES_OK, 41);
}

// Delivers the children of a folder or project one per call. The caller keeps the cursor between
// calls and passes the same start and selection each time; RES_LAST_ITEM still carries a valid
// child, RES_NO_ITEM does not.
TALVEX_API TvResult gl_HiersGet(int32_t mode, TvObjectId start, int32_t selection, HierCursor* cursor,
                                TvObjectId* child, OutObject* record, TvTransaction t) {
  Call c(kHiersGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // The kind of start is checked only when a walk begins.
  if (mode == MODE_FIRST && !isHierParent(start)) return c.fail(RES_NOT_HIER, 2);
  if (!cursor || !child || !record) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(record, 0, sizeof *record);
  // Selections 1 to 3 share one filter, which lets charts of every kind through. The loop below
  // then sorts out the chart kind through wanted.
  TmsFilter filter = nullptr;
  std::int32_t wanted = 0;  // chart kind byte delivered, 0: all charts
  switch (selection) {
    case 1: filter = srv_SelectRealCharts; wanted = 1; break;
    case 2: filter = srv_SelectRealCharts; wanted = 2; break;
    case 3: filter = srv_SelectRealCharts; break;
    case 4: filter = srv_SelectHierNodes; break;
    case 5: filter = srv_SelectHierPicts; break;
    case 6: filter = srv_FilterVirtualObjects; break;
    default: return c.fail(RES_INVALID_VALUE, 31);
  }
  // Only the first round uses the caller's mode. After a skipped chart the walk must go on with
  // MODE_NEXT; repeating MODE_FIRST would return the same chart forever.
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), step, LK_HIERARCHY, start, filter, cursor, child);
    std::uint32_t walk = idOf(r);
    if (walk == TMS_LINK_NONE || walk == TMS_LINK_END_FILTERED) {
      *child = 0;
      return c.end(RES_NO_ITEM, 24);
    }
    // From here on *child holds an object, and walk tells whether it is the last one.
    if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 31);
    const void* p = nullptr;
    bool delivered = true;
    switch (kindOf(*child)) {
      case OK_HIER_NODE:
        if (std::uint64_t e = recordRead(c.t(), *child, OK_HIER_NODE, rec::hier_node::kSize, &p); failed(e))
          return c.callee(e, 11);
        rec::hier_node::name.get(p, record->name, 25);
        rec::hier_node::comment.get(p, record->comment, 81);
        record->kind = OET_HIER_NODE;
        break;
      case OK_PROJECT:
        if (std::uint64_t e = recordRead(c.t(), *child, OK_PROJECT, rec::project::kSize, &p); failed(e))
          return c.callee(e, 11);
        rec::project::name.get(p, record->name, 25);
        rec::project::comment.get(p, record->comment, 81);
        record->kind = OET_PROJECT;
        break;
      case OK_HIER_ELEMENT:
        if (std::uint64_t e = recordRead(c.t(), *child, OK_HIER_ELEMENT, rec::hier_element::kSize, &p); failed(e))
          return c.callee(e, 16);
        rec::hier_element::name.get(p, record->name, 23);
        rec::hier_element::comment.get(p, record->comment, 81);
        record->subKind = rec::hier_element::elementKind.get(p);
        record->kind = OET_HIER_ELEMENT;
        break;
      case OK_CHART: {
        if (std::uint64_t e = recordRead(c.t(), *child, OK_CHART, rec::chart::kSize, &p); failed(e))
          return c.callee(e, 12);
        std::int32_t chartKind = rec::chart::chartKind.get(p);
        // The test comes before any field of record is written, so a skipped chart leaves no
        // traces in the record of the next one.
        if (wanted && chartKind != wanted) {
          // The break leaves the switch, not the loop; delivered then sends the walk on to the
          // next child.
          delivered = false;
          break;
        }
        rec::chart::name.get(p, record->name, 23);
        record->subKind = chartKind;
        record->kind = chartKind == 2 ? OET_SFC_CHART : OET_JIX_CHART;
        // A chart's comment is the text of a separate property object. Without one the id is 0 and
        // the comment stays empty from the initial clearing.
        std::uint64_t property = 0;
        if (std::uint64_t e = srv_PropertyIdGet(c.t(), *child, &property); failed(e)) return c.callee(e, 13);
        if (property) {
          if (std::uint64_t e = recordRead(c.t(), property, OK_PROPERTY, rec::property::kSize, &p); failed(e))
            return c.callee(e, 15);
          rec::property::text.get(p, record->comment, 257);
        }
        break;
      }
      default:
        return c.fail(RES_INVALID_VALUE, 17);
    }
    if (delivered) return walk == TMS_LINK_LAST ? c.end(RES_LAST_ITEM, 22) : c.end(RES_OK, 21);
    // The last child was a chart of the wrong kind. With selection 1 and children of chart kinds 1
    // and 2, the first call delivers the first chart with RES_OK, and the second skips the other
    // and reports RES_NO_ITEM.
    if (walk == TMS_LINK_LAST) {
      *child = 0;
      return c.end(RES_NO_ITEM, 23);
    }
  }
}

TALVEX_API TvResult gl_HierGet(TvObjectId object, OutHierPath* record, TvTransaction t) {
  // Declared ahead of the call, so it lives until hierPath has returned its result.
  const talvex::Serial serial;
  return hierPath(object, record, t, TM_READ);
}

TALVEX_API TvResult gld_HierGet(TvObjectId object, OutHierPath* record, TvTransaction t) {
  const talvex::Serial serial;
  return hierPath(object, record, t, TM_READ_LIGHT);
}

// Places a chart or element that is not yet in any folder. An object already in one is refused and
// has to be moved with gl_ObjectHierMove.
TALVEX_API TvResult gl_ObjectHierAssign(TvObjectId object, TvObjectId folder, TvTransaction t) {
  Call c(kObjectHierAssign, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(folder) != OK_HIER_NODE) return c.fail(RES_NOT_HIER, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), folder, 0, 0); failed(r)) return c.callee(r, 3);
  if (!isAnyOf(kindOf(object), {OK_CHART, OK_HIER_ELEMENT})) return c.fail(RES_NOT_HIER, 12);
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_HIERARCHY, object, &parent);
  // Having no parent is a valid starting point, so this one error is let through and the object is
  // assigned directly.
  if (failed(r) && idOf(r) != TMS_NO_PARENT) return c.callee(r, 24);
  if (!failed(r) && kindOf(parent) == OK_HIER_NODE) return c.fail(kAlreadyInFolder, 21);
  // An object hanging directly under the project is detached first, so that the assignment below
  // gives it the folder as its parent in place of the project.
  if (!failed(r) && kindOf(parent) == OK_PROJECT) {
    std::uint64_t old = 0;
    if (std::uint64_t e = tms_PcLinkDelete(c.t(), LK_HIERARCHY, object, &old); failed(e)) return c.callee(e, 23);
  }
  if (std::uint64_t e = srv_ObjectParentAssign(c.t(), object, folder, 0, 0); failed(e)) return c.callee(e, 31);
  return c.ok();
}

// Moves a folder, element or chart. A target of 0 is allowed and skips both the kind check and the
// timestamp update; what it means for the move is left to the server.
TALVEX_API TvResult gl_ObjectHierMove(TvObjectId object, TvObjectId target, TvTransaction t) {
  Call c(kObjectHierMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t targetKind = kindOf(target);
  if (target && !isAnyOf(targetKind, {OK_HIER_NODE, OK_CHART})) return c.fail(RES_NOT_HIER, 2);
  std::uint16_t kind = kindOf(object);
  // Folders and elements may not go under a chart, but a chart may.
  if (isAnyOf(kind, {OK_HIER_NODE, OK_HIER_ELEMENT})) {
    if (targetKind == OK_CHART) return c.fail(RES_NOT_HIER, 3);
  } else if (kind != OK_CHART) {
    return c.fail(RES_WRONG_KIND, 4);
  }
  // Nothing may go into its own subtree.
  if (inSubtree(c.t(), target, object)) return c.fail(RES_NOT_HIER, 5);
  // The timestamp is updated only after all kind and subtree checks, so a move refused by them
  // leaves the target unchanged.
  if (target)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), target, 0, 0); failed(r)) return c.callee(r, 3);
  // Only charts have their name checked before the move, and the check is made against the whole
  // project, not just the target.
  if (kind == OK_CHART) {
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), object, OK_CHART, rec::chart::kSize, &p); failed(r))
      return c.callee(r, 21);
    char name[28] = {};
    rec::chart::name.get(p, name, sizeof name);
    std::uint64_t project = 0, found = 0;
    if (std::uint64_t r = dots_RepresentativeIdGet2(c.t(), object, TMS_REPRESENTATIVE_PROJECT, &project); failed(r))
      return c.callee(r, 22);
    std::uint64_t r = srv_ChartHierNameCheck(c.t(), project, name, &found);
    // The chart normally finds its own name in the project. That hit is accepted as long as the
    // object found is the one being moved; another chart of that name ends the call.
    if (failed(r) && !(idOf(r) == SRV_NAME_IN_USE && found == object)) return c.callee(r, 22);
  }
  if (std::uint64_t r = srv_ObjectHierMove(c.t(), object, target); failed(r)) return c.callee(r, 31);
  return c.ok();
}

// Creates an element from the caller's record. The name goes through the naming rules and then a
// lookup under the parent before the request for the server is built.
TALVEX_API TvResult gl_HierElementCreate(TvObjectId parent, const OutHierElement* element, TvObjectId* newElement,
                                         TvTransaction t) {
  Call c(kElementCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isHierParent(parent)) return c.fail(RES_NOT_HIER, 2);
  if (!element || !newElement) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), parent, 0, 0); failed(r)) return c.callee(r, 3);
  // The caller's record is read, never padded: every text must end in its field.
  if (!elementTextsEnd(element)) return c.fail(RES_INVALID_VALUE, 5);
  std::uint64_t r = srv_NameCheck(c.t(), element->name, OK_HIER_ELEMENT, 0, 0, 0, 0);
  if (passed(r)) return c.fail(idOf(r), 6);
  if (failed(r)) return c.callee(r, 7);
  std::uint64_t project = 0;
  if (r = dots_RepresentativeIdGet2(c.t(), parent, TMS_REPRESENTATIVE_PROJECT, &project); failed(r))
    return c.callee(r, 8);
  char name[68] = {};
  copyText(name, sizeof name, element->name, kElementName);
  // newElement also serves as the output of this lookup, so its value means a new element only
  // when the call succeeds.
  r = srv_ObjectNameExist(c.t(), name, OK_HIER_ELEMENT, parent, newElement);
  // The lookup's answer is translated: callers get SRV_NAME_IN_USE for a name that exists.
  if (idOf(r) == SRV_NAME_EXISTS) return c.fail(SRV_NAME_IN_USE, 11);
  // Two answers allow the creation to go on; anything else is treated as an error.
  if (!isAnyOf(idOf(r), {SRV_NAME_FREE, SRV_NAME_THIRD})) return c.callee(r, 12);
  // The request is zeroed first because the texts are copied without terminators. A 5-character
  // name writes 5 bytes and the rest of its field stays zero.
  std::uint8_t request[SRV_HIER_ELEMENT_REQUEST_SIZE] = {};
  std::memcpy(request + SRV_HIER_ELEMENT_NAME, element->name, strnlen(element->name, kElementName));
  std::memcpy(request + SRV_HIER_ELEMENT_COMMENT, element->comment, strnlen(element->comment, kElementComment));
  std::memcpy(request + SRV_HIER_ELEMENT_KIND, &element->kind, sizeof element->kind);
  std::memcpy(request + SRV_HIER_ELEMENT_PATH, element->path, strnlen(element->path, kElementPath));
  if (r = srv_HierElementCreate(c.t(), parent, request, newElement); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 41);
}

// Accepts elements only, and updates the timestamp while the element still exists.
TALVEX_API TvResult gl_HierElementDelete(TvObjectId element, TvTransaction t) {
  Call c(kElementDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(element) != OK_HIER_ELEMENT) return c.fail(RES_NOT_HIER, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 0, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_HierElementDelete(c.t(), element); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 41);
}

// Replaces comment, path and kind of an element. The name in the caller's record is ignored; it is
// changed through gl_HierElementRename.
TALVEX_API TvResult gl_HierElementAttributesSet(TvObjectId element, const OutHierElement* attributes,
                                                TvTransaction t) {
  Call c(kElementAttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(element) != OK_HIER_ELEMENT) return c.fail(RES_NOT_HIER, 2);
  if (!attributes) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 0, 0); failed(r)) return c.callee(r, 3);
  // Both texts are checked before the record is opened for writing, so a bad text cannot leave it
  // half changed. The name is not used here and so not checked.
  if (!endsWithin(attributes->comment, sizeof attributes->comment) ||
      !endsWithin(attributes->path, sizeof attributes->path))
    return c.fail(RES_INVALID_VALUE, 5);
  void* p = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), element, OK_HIER_ELEMENT, rec::hier_element::kSize, &p); failed(r))
    return c.callee(r, 11);
  rec::hier_element::comment.set(p, attributes->comment);
  std::uint8_t* path = rec::hier_element::path.at(p);
  // The old path is wiped first. Otherwise writing xy over abcdef would leave xycdef, because the
  // copy brings no terminator.
  std::memset(path, 0, kElementPath);
  std::memcpy(path, attributes->path, strnlen(attributes->path, kElementPath));
  // The record keeps one byte for the kind, so only the low byte is stored: 0x102 becomes 2.
  rec::hier_element::elementKind.set(p, static_cast<std::uint8_t>(attributes->kind & 0xFF));
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult gl_HierElementAttributesGet(TvObjectId element, OutHierElement* attributes, TvTransaction t) {
  // Cleared even before the call begins, so the caller gets an empty record on every error. A null
  // pointer is tolerated here and reported below.
  if (attributes) std::memset(attributes, 0, sizeof *attributes);
  Call c(kElementAttributesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(element) != OK_HIER_ELEMENT) return c.fail(RES_NOT_HIER, 2);
  if (!attributes) return c.fail(RES_INVALID_VALUE, 4);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), element, OK_HIER_ELEMENT, rec::hier_element::kSize, &p); failed(r))
    return c.callee(r, 11);
  fillElement(p, attributes);
  return c.end(RES_OK, 21);
}

// Renames an element in the same order as a folder: identical name, timestamp, naming rules, name
// already in use, then the change itself.
TALVEX_API TvResult gl_HierElementRename(TvObjectId element, const char* name, TvTransaction t) {
  Call c(kElementRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(element) != OK_HIER_ELEMENT) return c.fail(RES_NOT_HIER, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 5);
  // Both buffers receive the same text, at most 23 characters, one more than an element name may
  // have. The first goes to the general checks and the rename, the second to the element name
  // check.
  char first[68], second[54];
  nameCopy(first, name, kElementName);
  nameCopy(second, name, kElementName);
  std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), element, first);
  // The present name counts as success, and the element's timestamp is left as it was.
  if (idOf(r) == SRV_NAME_IDENTICAL) return c.end(RES_OK, 41);
  if (failed(r)) return c.callee(r, 3);
  if (r = srv_TimestampUpdate(c.t(), element, 0, 0); failed(r)) return c.callee(r, 3);
  r = srv_NameCheck(c.t(), first, OK_HIER_ELEMENT, element, 0, 0, 0);
  if (passed(r)) return c.fail(idOf(r), 5);
  if (failed(r)) return c.callee(r, 6);
  std::uint64_t found = 0;
  r = srv_HierElementNameCheck(c.t(), element, second, &found);
  // A hit on the element itself is no conflict. Only another element bearing the name refuses the
  // rename, and it is reported with the same code as for folders.
  if (idOf(r) == SRV_NAME_IN_USE && found != element) return c.fail(SRV_HIER_NAME_TAKEN, 15);
  if (failed(r) && idOf(r) != SRV_NAME_IN_USE) return c.callee(r, 16);
  if (r = srv_HierObjectRename(c.t(), element, first); failed(r)) return c.callee(r, 31);
  return c.end(RES_OK, 41);
}

// Delivers the elements of owner one per call. There is no cursor parameter: the position lives in
// a buffer per thread, so a walk has to stay on one thread, and a second walk started there takes
// over the position of the first.
TALVEX_API TvResult gl_HierElementsGet(int32_t mode, TvObjectId owner, OutHierElement* element,
                                       TvObjectId* elementId, TvTransaction t) {
  Call c(kElementsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!element || !elementId) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(element, 0, sizeof *element);
  std::uint64_t id = 0;
  std::uint64_t r = tms_KeyNext(c.t(), mode, owner, KK_HIER_ELEMENT, "", g_elementCursor, nullptr, &id);
  std::uint32_t step = idOf(r);
  // The end of the walk is a normal result, so it is told apart from real errors before those are
  // handled.
  if (step == TMS_KEY_END) {
    *elementId = 0;
    return c.end(RES_NO_ITEM, 31);
  }
  if (step != TMS_KEY_ITEM && step != TMS_KEY_LAST) {
    *elementId = 0;
    return c.callee(r, 32);
  }
  const void* p = nullptr;
  if (std::uint64_t e = recordRead(c.t(), id, OK_HIER_ELEMENT, rec::hier_element::kSize, &p); failed(e)) {
    *elementId = 0;
    // The location shows whether the unreadable record belonged to the last element (21) or to an
    // earlier one (11).
    return c.callee(e, step == TMS_KEY_LAST ? 21 : 11);
  }
  fillElement(p, element);
  *elementId = id;
  // RES_LAST_ITEM comes with a filled element, so the caller must use it before ending its loop.
  return step == TMS_KEY_LAST ? c.end(RES_LAST_ITEM, 23) : c.end(RES_OK, 13);
}

}  // extern "C"

}  // namespace talvex::gl::hierarchy_folders
