// The plant hierarchy: folders and elements of a project, charts placed in
// folders and moved between folders and charts.
#include "quassel.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/hierarchy.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/chart.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/jix_body.h"

namespace talvex::morrin {
namespace {

// Keeps a project's hierarchy of folders, elements and charts as LK_HIERARCHY links and answers
// the calls that create, check, rename, move and delete these objects. An element's name also
// stands as a KK_HIER_ELEMENT key at its parent, so link, key and record have to change together;
// a folder's name stands only in its record and is found by reading the siblings. Both move calls
// end in rehang, which takes the key along and calls unnest and nest when a chart leaves or enters
// another chart. Calls that need several writes make them in a Nested transaction and commit last.
enum : std::int32_t {
  // The values count up from here, so F_NODE_CREATE is 0xE0A01 and F_HIERARCHY_RENAME 0xE0A09; an
  // entry put in the middle would shift those after it.
  F_NODE_EXIST = 0xE0A00,
  F_NODE_CREATE,
  F_NODE_DELETE,
  F_NODE_TREE_DELETE,
  F_PARENT_ASSIGN,
  F_HIER_MOVE,
  F_ELEMENT_CREATE,
  F_ELEMENT_DELETE,
  F_ELEMENT_NAME,
  F_HIERARCHY_RENAME,
};

namespace hn = rec::hier_node;
namespace he = rec::hier_element;

// Gives the project an object belongs to, or 0; a project stands for itself. As 0 is also the
// result of a failed read, such a failure is noted separately, while a plain "none" is an ordinary
// result and is not.
std::uint64_t hierarchyProjectOf(std::uint16_t t, std::uint64_t id) {
  if (kindOf(id) == OK_PROJECT) return id;
  std::uint64_t project = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROJECT, &project))) {
    if (!isNone(e)) noteFailure(e);  // a failed read is no "no project"
    return 0;
  }
  return project;
}

// Gives a bare yes or no; hierParentGet is the variant that also hands back the error id of the
// look-up.
bool isHierParent(std::uint64_t id) { return kindOf(id) == OK_PROJECT || kindOf(id) == OK_HIER_NODE; }

// The folder under parent that bears name, or 0.
std::uint64_t folderNamed(std::uint16_t t, std::uint64_t parent, const std::string& name) {
  // Folders have no name key, so the children are read one by one. Children of other kinds are
  // passed over, which lets a folder and an element of the same name share a parent.
  for (std::uint64_t child : childrenOf(t, LK_HIERARCHY, parent)) {
    const void* r = nullptr;
    if (kindOf(child) == OK_HIER_NODE && readRec(t, child, OK_HIER_NODE, hn::kSize, &r) == 0 &&
        hn::name.equals(r, name.c_str()))
      return child;
  }
  return 0;
}

// folderNamed for the callers that answer: 0 with the folder in *found (0:
// none), or the error id of a read that failed on the way (a damaged sibling
// is no "no folder of that name").
std::uint32_t folderNamedGet(std::uint16_t t, std::uint64_t parent, const std::string& name, std::uint64_t* found) {
  // The scope must stand before the search starts: folderNamed skips a sibling it cannot read and
  // returns a bare id, so the failure can only be picked up from here.
  FailureScope reads;
  *found = folderNamed(t, parent, name);
  if (reads.failure()) *found = 0;
  return reads.failure();
}

// Whether an object may hold folders (a project or a folder): 0 with the
// answer in *yes, or the error id of the failed kind look-up.
std::uint32_t hierParentGet(std::uint64_t id, bool* yes) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  *yes = !e && (k == OK_PROJECT || k == OK_HIER_NODE);
  return e;
}

// Gives the name in the element's record, up to 22 characters plus the terminator, or an empty
// string if the record cannot be read. The key calls need this exact text to find the element's
// key at its parent.
std::string elementName(std::uint16_t t, std::uint64_t element) {
  const void* r = nullptr;
  if (readRec(t, element, OK_HIER_ELEMENT, he::kSize, &r)) return {};
  char name[23];
  he::name.get(r, name, sizeof name);
  return name;
}

// Whether id lies in the subtree of top over LK_HIERARCHY (top itself included).
bool inSubtree(std::uint16_t t, std::uint64_t id, std::uint64_t top) {
  // Climbs from id towards the root rather than searching down from top. The limit of 4096 steps
  // ends the climb even if the parent links were to form a loop.
  for (int guard = 0; id && guard < 4096; ++guard, id = parentOf(t, LK_HIERARCHY, id))
    if (id == top) return true;
  return false;
}

// Levels of charts from chart down to its deepest nested chart (1: none nested).
int chartHeight(std::uint16_t t, std::uint64_t chart, int level = 0) {
  if (level > SRV_CHART_LEVEL_MAX) return level;  // already too deep; no need to look further
  int most = 1;
  // If chart A holds B and B holds C, C yields 1, B yields 2 and A yields 3. Only children that
  // are charts add a level.
  for (std::uint64_t sub : childrenOf(t, LK_HIERARCHY, chart))
    if (kindOf(sub) == OK_CHART) most = std::max(most, 1 + chartHeight(t, sub, level + 1));
  return most;
}

// Nesting depth of a chart: 1 for a chart that is not nested.
int chartDepth(std::uint16_t t, std::uint64_t chart) {
  int depth = 0;
  // Counts the chart itself and the charts directly above it, up to the first parent of another
  // kind. The bound lets the result reach SRV_CHART_LEVEL_MAX + 1, which is enough to show that
  // the limit is exceeded.
  for (std::uint64_t c = chart; kindOf(c) == OK_CHART && depth <= SRV_CHART_LEVEL_MAX;
       c = parentOf(t, LK_HIERARCHY, c))
    ++depth;
  return depth;
}

// Moves an element's name key from its parent to newParent.
std::uint32_t moveElementKey(std::uint16_t t, std::uint64_t element, std::uint64_t oldParent,
                             std::uint64_t newParent) {
  std::string name = elementName(t, element);
  std::uint64_t holder = 0;
  // The new parent is asked before the old key goes, so a name clash is answered while nothing has
  // changed yet. If the element itself already holds the name there, that is no clash, and only
  // the old key remains to be removed.
  std::uint32_t e = eid(tms_KeyFind(t, newParent, KK_HIER_ELEMENT, name.c_str(), nullptr, &holder));
  if (e == 0 && holder != element) return SRV_NAME_IN_USE;
  if (e != 0 && e != TMS_KEY_NOT_FOUND) return e;
  if (oldParent) {
    std::uint32_t gone = eid(tms_KeyDelete(t, oldParent, KK_HIER_ELEMENT, name.c_str(), element));
    // An old key that is already missing does not stop the move, since its absence is what this
    // step is after.
    if (gone && gone != TMS_KEY_NOT_FOUND) return gone;
  }
  // The key is set only if the search above found none; otherwise the new parent already has it
  // for this element.
  if (e == TMS_KEY_NOT_FOUND) return eid(tms_KeySet(t, newParent, KK_HIER_ELEMENT, name.c_str(), element));
  return 0;
}

// Takes a chart out of the chart it is nested in (its body leaves the parent
// body's content and, when unplaced, that body's count).
std::uint32_t unnest(std::uint16_t t, std::uint64_t chart, std::uint64_t parentChart) {
  // Nesting is recorded twice: between the charts over LK_HIERARCHY and between their bodies over
  // LK_CONTENT. This undoes the second link; rehang removes the first.
  std::uint64_t body = bodyOf(t, chart), parentBody = bodyOf(t, parentChart);
  if (!body || !parentBody) return 0;
  // A body not linked in its parent's content has nothing to undo; any other
  // failure of the unlink is the move's failure.
  std::uint32_t unlinked = eid(tms_PcLinkDelete(t, LK_CONTENT, body, nullptr));
  if (unlinked) return isNone(unlinked) ? 0 : unlinked;
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return e;
  // posUndefined marks a nested chart that is counted as unplaced in its parent body. Only then is
  // the count lowered, and clearing the flag keeps the same chart from being subtracted again
  // later.
  if (rec::chart::posUndefined.get(c)) {
    rec::chart::posUndefined.set(c, 0);
    if (kindOf(parentBody) == OK_JIX_BODY)
      if (std::uint32_t e = addUnplaced(t, parentBody, -1)) return e;
  }
  return 0;
}

// Nests a chart in a Jix chart as an unplaced object.
std::uint32_t nest(std::uint16_t t, std::uint64_t chart, std::uint64_t parentChart) {
  std::uint64_t body = bodyOf(t, chart), parentBody = bodyOf(t, parentChart);
  // Expects the chart to be out of its former parent body already; rehang sees to that by calling
  // unnest first.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, body, 0, parentBody, 0))) return e;
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return e;
  // The flag and the count raised at the end belong together: unnest lowers the count only for a
  // chart that has the flag set.
  rec::chart::posUndefined.set(c, 1);
  // Only a Jix body has its position reset here; a chart with a body of another kind is nested by
  // link, flag and count alone.
  if (kindOf(body) == OK_JIX_BODY) {
    void* b = nullptr;
    if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return e;
    rec::jix_body::posX.set(b, 0);
    rec::jix_body::posY.set(b, 0);
  }
  return addUnplaced(t, parentBody, 1);
}

// Hangs object under newParent over LK_HIERARCHY, leaving its old parent.
std::uint32_t rehang(std::uint16_t t, std::uint64_t object, std::uint64_t newParent) {
  std::uint64_t oldParent = parentOf(t, LK_HIERARCHY, object);
  // Without this early return, a move to the present parent would unlink the object and link it
  // again, and a chart placed in its parent chart would come back unplaced.
  if (oldParent == newParent) return 0;
  // The key moves first because this is the step that can refuse with a name clash; the links are
  // still untouched then.
  if (kindOf(object) == OK_HIER_ELEMENT)
    if (std::uint32_t e = moveElementKey(t, object, oldParent, newParent)) return e;
  // This has to be settled against the old parent, before the hierarchy link is cut, and nest
  // follows only once the new link stands. For a chart going from chart A to chart B, A's unplaced
  // count may fall by 1 and B's rises by 1; for one going to a folder, only the unnest half runs.
  if (kindOf(object) == OK_CHART && kindOf(oldParent) == OK_CHART)
    if (std::uint32_t e = unnest(t, object, oldParent)) return e;
  if (oldParent)
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_HIERARCHY, object, nullptr))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_HIERARCHY, object, 0, newParent, 0))) return e;
  if (kindOf(object) == OK_CHART && kindOf(newParent) == OK_CHART) return nest(t, object, newParent);
  return 0;
}

// Deletes from the leaves upwards, so that a folder is deleted only after its children have been
// dealt with. The first error ends the walk with part of the tree already gone, so the caller must
// run it in a transaction that it commits only on success.
std::uint32_t deleteTree(std::uint16_t t, std::uint64_t folder) {
  for (std::uint64_t child : childrenOf(t, LK_HIERARCHY, folder)) {
    std::uint32_t e = 0;
    switch (kindOf(child)) {
      case OK_HIER_NODE: e = deleteTree(t, child); break;
      // Charts and elements go through their own delete calls, as more than the object is
      // involved: an element, for instance, also has a name key at its parent.
      case OK_CHART: e = eid(srv_ChartWithReplicationDelete(t, child, 1)); break;
      case OK_HIER_ELEMENT: e = eid(srv_HierElementDelete(t, child)); break;
      // A child of any other kind is only unhooked from the folder and goes on existing.
      default: e = eid(tms_PcLinkDelete(t, LK_HIERARCHY, child, nullptr)); break;
    }
    if (e) return e;
  }
  return eid(tms_ObjectDelete(t, folder));
}

}  // namespace

extern "C" {

// Answers 0 if the name is still free under parent and SRV_HIER_NAME_TAKEN if a folder there bears
// it. A sibling that cannot be read yields its error rather than "free".
uint64_t srv_HierNodeExist(uint16_t t, const char* name, uint64_t parent) {
  MORRIN_INJECT("srv_HierNodeExist", F_NODE_EXIST);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_NODE_EXIST);
  bool holder = false;
  if (std::uint32_t e = hierParentGet(parent, &holder)) return answer(e, F_NODE_EXIST);
  if (!holder) return answer(RES_NOT_HIER, F_NODE_EXIST);
  std::uint64_t taken = 0;
  // The name passes through nameText as it does on creation, so both calls compare the same form
  // of it.
  if (std::uint32_t e = folderNamedGet(t, parent, nameText(name, OK_HIER_NODE), &taken)) return answer(e, F_NODE_EXIST);
  return taken ? answer(SRV_HIER_NAME_TAKEN, F_NODE_EXIST) : 0;
}

// Creates a folder in three writes: the object owned by the project, its name, and the link to the
// parent, which may itself be a folder. value has no effect, and folder may be null if the caller
// does not need the id.
uint64_t srv_HierNodeCreate(uint16_t t, uint64_t parent, const char* name, int32_t value, uint64_t* folder) {
  MORRIN_INJECT("srv_HierNodeCreate", F_NODE_CREATE);
  (void)value;
  if (!name) return answer(TMS_BAD_ARGUMENT, F_NODE_CREATE);
  bool holder = false;
  if (std::uint32_t e = hierParentGet(parent, &holder)) return answer(e, F_NODE_CREATE);
  if (!holder) return answer(RES_NOT_HIER, F_NODE_CREATE);
  if (std::uint32_t e = nameRefusal(name, OK_HIER_NODE)) return answer(e, F_NODE_CREATE);
  std::string text = nameText(name, OK_HIER_NODE);
  // A sibling folder that cannot be read fails the creation: its name may be
  // the one asked for.
  std::uint64_t taken = 0;
  if (std::uint32_t e = folderNamedGet(t, parent, text, &taken)) return answer(e, F_NODE_CREATE);
  if (taken) return answer(SRV_HIER_NAME_TAKEN, F_NODE_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_NODE_CREATE);
  std::uint64_t id = 0;
  // The owner is the project even for a folder deep in the tree; its place in the hierarchy comes
  // solely from the link inserted below.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_HIER_NODE, hn::kSize, hierarchyProjectOf(n.t(), parent), &id)))
    return answer(e, F_NODE_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_HIER_NODE, hn::kSize, &r)) return answer(e, F_NODE_CREATE);
  hn::name.set(r, text.c_str());
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_HIERARCHY, id, 0, parent, 0)))
    return answer(e, F_NODE_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_NODE_CREATE);
  // The id is handed out only after the commit, so a failed call leaves *folder as it was.
  if (folder) *folder = id;
  return 0;
}

// Deletes an empty folder only; srv_HierNodeTreeDelete takes one with its contents.
uint64_t srv_HierNodeDelete(uint16_t t, uint64_t folder) {
  MORRIN_INJECT("srv_HierNodeDelete", F_NODE_DELETE);
  if (kindOf(folder) != OK_HIER_NODE) return answer(RES_NOT_HIER, F_NODE_DELETE);
  // An answer of 0 means that the folder has at least one child, hence the refusal on success.
  if (eid(tms_PcLinkChildCheck(t, LK_HIERARCHY, folder)) == 0) return answer(SRV_HIER_NOT_EMPTY, F_NODE_DELETE);
  return answer(eid(tms_ObjectDelete(t, folder)), F_NODE_DELETE);
}

// One Nested transaction spans the whole recursion, so the commit comes only after every child and
// the folder itself have gone through without error.
uint64_t srv_HierNodeTreeDelete(uint16_t t, uint64_t folder) {
  MORRIN_INJECT("srv_HierNodeTreeDelete", F_NODE_TREE_DELETE);
  if (kindOf(folder) != OK_HIER_NODE) return answer(RES_NOT_HIER, F_NODE_TREE_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_NODE_TREE_DELETE);
  if (std::uint32_t e = deleteTree(n.t(), folder)) return answer(e, F_NODE_TREE_DELETE);
  return answer(n.commit(), F_NODE_TREE_DELETE);
}

// Puts a chart or an element into a folder of the same project; a and b have no effect. Folders
// are not accepted as the object, so no loop can arise and the subtree check of srv_ObjectHierMove
// is not needed.
uint64_t srv_ObjectParentAssign(uint16_t t, uint64_t object, uint64_t folder, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ObjectParentAssign", F_PARENT_ASSIGN);
  (void)a, (void)b;
  std::uint16_t kind = kindOf(object);
  if (kindOf(folder) != OK_HIER_NODE || (kind != OK_CHART && kind != OK_HIER_ELEMENT) ||
      hierarchyProjectOf(t, object) != hierarchyProjectOf(t, folder))
    return answer(RES_NOT_HIER, F_PARENT_ASSIGN);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_PARENT_ASSIGN);
  if (std::uint32_t e = rehang(n.t(), object, folder)) return answer(e, F_PARENT_ASSIGN);
  return answer(n.commit(), F_PARENT_ASSIGN);
}

// Moves a chart, folder or element to a folder, a chart to another chart, or any of them to the
// top when target is 0. All checks come before the transaction begins, so a refused move has
// written nothing.
uint64_t srv_ObjectHierMove(uint16_t t, uint64_t object, uint64_t target) {
  MORRIN_INJECT("srv_ObjectHierMove", F_HIER_MOVE);
  std::uint16_t kind = kindOf(object), targetKind = kindOf(target);
  if (kind != OK_CHART && kind != OK_HIER_NODE && kind != OK_HIER_ELEMENT)
    return answer(RES_WRONG_KIND, F_HIER_MOVE);
  if (target && targetKind != OK_HIER_NODE && !(targetKind == OK_CHART && kind == OK_CHART))
    return answer(RES_NOT_HIER, F_HIER_MOVE);
  // 0: the top, which is the CPU for a chart and the project otherwise.
  std::uint64_t parent = target ? target : (kind == OK_CHART ? cpuOf(t, object) : hierarchyProjectOf(t, object));
  if (!parent || hierarchyProjectOf(t, parent) != hierarchyProjectOf(t, object))
    return answer(RES_NOT_HIER, F_HIER_MOVE);
  // Refuses a parent that is the object itself or lies below it, since the branch would then hang
  // from itself and lose its link to the project.
  if (inSubtree(t, parent, object)) return answer(SRV_HIERARCHY_REFUSED, F_HIER_MOVE);
  if (targetKind == OK_CHART) {
    // Charts nest only within one CPU and only in a chart with a Jix body, whose content takes up
    // the nested body.
    if (cpuOf(t, target) != cpuOf(t, object) || kindOf(bodyOf(t, target)) != OK_JIX_BODY)
      return answer(RES_NOT_HIER, F_HIER_MOVE);
    // The deepest chart after the move lies at the target's depth plus the object's height: a
    // target at depth 2 taking a chart with one nested level (height 2) gives 4, which must not
    // exceed SRV_CHART_LEVEL_MAX.
    if (chartDepth(t, target) + chartHeight(t, object) > SRV_CHART_LEVEL_MAX)
      return answer(SRV_HIERARCHY_REFUSED, F_HIER_MOVE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_HIER_MOVE);
  if (std::uint32_t e = rehang(n.t(), object, parent)) return answer(e, F_HIER_MOVE);
  return answer(n.commit(), F_HIER_MOVE);
}

uint64_t srv_HierElementCreate(uint16_t t, uint64_t parent, const void* request, uint64_t* element) {
  MORRIN_INJECT("srv_HierElementCreate", F_ELEMENT_CREATE);
  if (!request || !element) return answer(TMS_BAD_ARGUMENT, F_ELEMENT_CREATE);
  if (!isHierParent(parent)) return answer(RES_NOT_HIER, F_ELEMENT_CREATE);
  const auto* req = static_cast<const std::uint8_t*>(request);
  // Both buffers are one byte longer than what is copied and start zeroed, so a field that fills
  // its full 22 or 80 bytes still ends in a terminator.
  char name[23] = {}, comment[81] = {};
  std::memcpy(name, req + SRV_HIER_ELEMENT_NAME, 22);
  std::memcpy(comment, req + SRV_HIER_ELEMENT_COMMENT, 80);
  if (std::uint32_t e = nameRefusal(name, OK_HIER_ELEMENT)) return answer(e, F_ELEMENT_CREATE);
  std::uint64_t holder = 0;
  if (eid(tms_KeyFind(t, parent, KK_HIER_ELEMENT, name, nullptr, &holder)) == 0)
    return answer(SRV_NAME_IN_USE, F_ELEMENT_CREATE);
  std::int32_t kind = 0;
  // Copied rather than read through a pointer cast, as the request is a plain byte buffer whose
  // alignment is not guaranteed.
  std::memcpy(&kind, req + SRV_HIER_ELEMENT_KIND, sizeof kind);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_ELEMENT_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e =
          eid(tms_ObjectCreate(n.t(), OK_HIER_ELEMENT, he::kSize, hierarchyProjectOf(n.t(), parent), &id)))
    return answer(e, F_ELEMENT_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_HIER_ELEMENT, he::kSize, &r)) return answer(e, F_ELEMENT_CREATE);
  he::name.set(r, name);
  he::comment.set(r, comment);
  // The record keeps only the low byte of the kind: 0x0102 would be stored as 2.
  he::elementKind.set(r, static_cast<std::uint8_t>(kind & 0xFF));
  std::memcpy(he::path.at(r), req + SRV_HIER_ELEMENT_PATH, he::path.width);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_HIERARCHY, id, 0, parent, 0)))
    return answer(e, F_ELEMENT_CREATE);
  // The key makes the element findable by name under this parent; the later name check, rename,
  // move and delete all work with it.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), parent, KK_HIER_ELEMENT, name, id))) return answer(e, F_ELEMENT_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_ELEMENT_CREATE);
  *element = id;
  return 0;
}

uint64_t srv_HierElementDelete(uint16_t t, uint64_t element) {
  MORRIN_INJECT("srv_HierElementDelete", F_ELEMENT_DELETE);
  if (kindOf(element) != OK_HIER_ELEMENT) return answer(RES_NOT_HIER, F_ELEMENT_DELETE);
  std::uint64_t parent = parentOf(t, LK_HIERARCHY, element);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_ELEMENT_DELETE);
  if (parent) {
    // The key has to go while the record still exists, because the name it is filed under is read
    // from there.
    std::uint32_t gone = eid(tms_KeyDelete(n.t(), parent, KK_HIER_ELEMENT, elementName(n.t(), element).c_str(), element));
    if (gone && gone != TMS_KEY_NOT_FOUND) return answer(gone, F_ELEMENT_DELETE);
  }
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), element))) return answer(e, F_ELEMENT_DELETE);
  return answer(n.commit(), F_ELEMENT_DELETE);
}

// Asks whether a name is taken among the elements beside the given one; 0 means free, and so does
// an element without a parent. The element's own present name counts as taken too, and *found then
// holds the element itself.
uint64_t srv_HierElementNameCheck(uint16_t t, uint64_t element, const char* name, uint64_t* found) {
  MORRIN_INJECT("srv_HierElementNameCheck", F_ELEMENT_NAME);
  if (!name || !found) return answer(TMS_BAD_ARGUMENT, F_ELEMENT_NAME);
  *found = 0;
  if (kindOf(element) != OK_HIER_ELEMENT) return answer(RES_NOT_HIER, F_ELEMENT_NAME);
  std::uint64_t parent = parentOf(t, LK_HIERARCHY, element);
  if (!parent) return 0;
  std::string text = nameText(name, OK_HIER_ELEMENT);
  std::uint32_t e = eid(tms_KeyFind(t, parent, KK_HIER_ELEMENT, text.c_str(), nullptr, found));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return answer(e, F_ELEMENT_NAME);
  return answer(SRV_NAME_IN_USE, F_ELEMENT_NAME);
}

// Renames a folder or an element among its siblings. A folder only needs its record written, while
// an element that has a parent also needs its key replaced there.
uint64_t srv_HierObjectRename(uint16_t t, uint64_t object, const char* name) {
  MORRIN_INJECT("srv_HierObjectRename", F_HIERARCHY_RENAME);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_HIER_NODE && kind != OK_HIER_ELEMENT) return answer(RES_NOT_HIER, F_HIERARCHY_RENAME);
  if (std::uint32_t e = nameRefusal(name, kind)) return answer(e, F_HIERARCHY_RENAME);
  std::string text = nameText(name, kind);
  std::uint64_t parent = parentOf(t, LK_HIERARCHY, object);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_HIERARCHY_RENAME);
  void* r = nullptr;
  if (kind == OK_HIER_NODE) {
    std::uint64_t holder = parent ? folderNamed(n.t(), parent, text) : 0;
    // Finding the object itself is no clash, so a folder can be given the name it already has.
    if (holder && holder != object) return answer(SRV_HIER_NAME_TAKEN, F_HIERARCHY_RENAME);
    if (std::uint32_t e = writeRec(n.t(), object, OK_HIER_NODE, hn::kSize, &r)) return answer(e, F_HIERARCHY_RENAME);
    hn::name.set(r, text.c_str());
  } else {
    // The old name must be read before the record is overwritten, as the old key is deleted by it.
    std::string old = elementName(n.t(), object);
    if (parent) {
      std::uint64_t holder = 0;
      if (eid(tms_KeyFind(n.t(), parent, KK_HIER_ELEMENT, text.c_str(), nullptr, &holder)) == 0 && holder != object)
        return answer(SRV_NAME_IN_USE, F_HIERARCHY_RENAME);
      // Old key out first, then the new one in: if both names are the same, the reverse order
      // would delete the key just set.
      std::uint32_t gone = eid(tms_KeyDelete(n.t(), parent, KK_HIER_ELEMENT, old.c_str(), object));
      if (gone && gone != TMS_KEY_NOT_FOUND) return answer(gone, F_HIERARCHY_RENAME);
      if (std::uint32_t e = eid(tms_KeySet(n.t(), parent, KK_HIER_ELEMENT, text.c_str(), object)))
        return answer(e, F_HIERARCHY_RENAME);
    }
    if (std::uint32_t e = writeRec(n.t(), object, OK_HIER_ELEMENT, he::kSize, &r)) return answer(e, F_HIERARCHY_RENAME);
    he::name.set(r, text.c_str());
  }
  return answer(n.commit(), F_HIERARCHY_RENAME);
}

// Selection filter that decides by the kind of id alone, so the transaction parameter stays
// unnamed.
int32_t srv_SelectHierNodes(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_HIER_NODE; });
}

int32_t srv_SelectHierPicts(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_HIER_ELEMENT; });
}

}  // extern "C"

}  // namespace talvex::morrin
