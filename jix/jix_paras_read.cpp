// Chart reading: parameters (pins) and their forcing state, and three small
// queries (parameter count, text class, data conversion).
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/version.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/text_block.h>

#include "gl_error.h"
#include "jix_para_fill.h"
#include "jix_readers.h"

namespace talvex::jix {

// Reads parameters of blocks, charts and structures into the caller's records and answers three
// small queries. The iterators keep their state per thread, so a walk must begin with MODE_FIRST
// on the thread that continues it. At that point ownerSetUp notes the owner's library flag and
// assignment text; each step then lets fillPara unpack the attributes and assignedFlag use the
// noted owner. paraDataGet takes the same path for a single parameter without stored state.
// Structures get their forcing state from their elements through combineForcing.
std::uint64_t ownerSetUp(std::uint16_t t, std::uint64_t owner, std::uint64_t libraryOf, Owner* o) {
  o->library = 0;
  std::memset(o->assignment, 0, sizeof o->assignment);
  // The flag is fetched before the kind is looked at, so owners without an assignment text have it
  // too. libraryOf can differ from owner: paraDataGet passes the parameter here and its parent as
  // the owner.
  if (std::uint64_t r = srv_IsLibraryObject(t, libraryOf, &o->library); failed(r)) return r;
  const void* rec = nullptr;
  switch (kindOf(owner)) {
    case OK_BLOCK:
      if (std::uint64_t r = recordRead(t, owner, OK_BLOCK, rec::block::kSize, &rec); failed(r)) return r;
      // The size counts the closing zero: 17 for 16 characters here, 23 for the 22 of a Jix body,
      // which is the full size of the field.
      rec::block::assignment.get(rec, o->assignment, 17);
      break;
    case OK_JIX_BODY:
      if (std::uint64_t r = recordRead(t, owner, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r)) return r;
      rec::jix_body::assignment.get(rec, o->assignment, 23);
      break;
    default:
      break;  // SFC body, structured parameter: no assignment text
  }
  return 0;
}

// Unpacks one raw attribute block, then settles what depends on other objects: value kind,
// suppression and SFC accesses. The caller must have cleared the record, since suppressed texts
// and several optional fields are simply not written.
std::uint64_t fillPara(std::uint16_t t, std::uint64_t para, const FillOptions& opt, OutPara* out,
                       std::uint16_t* loc) {
  namespace pa = rec::para_attributes;
  std::uint8_t attr[SRV_PARA_ATTRIBUTES_SIZE] = {};
  std::uint64_t r = srv_ParaGet(t, para, attr);
  // The comma expression stores the location first and then returns r. The numbers 51 to 55 tell
  // the failing calls of this function apart.
  if (failed(r)) return *loc = 51, r;

  out->dataType = pa::dataType.get(attr);
  out->paraWord = pa::paraWord.get(attr);
  pa::name.get(attr, out->name, sizeof out->name);
  out->attrWord4 = pa::attrWord4.get(attr);
  out->attrWord6 = pa::attrWord6.get(attr);
  out->attrWord11 = pa::attrWord(11).get(attr);
  out->attrWord12 = pa::attrWord12.get(attr);
  out->valueWord = pa::valueWord.get(attr);
  out->paraClass = pa::paraClass.get(attr);
  // Only substructGet supplies a direction, that of the topmost parameter's type. An element whose
  // own class is 0 then shows the direction of the whole structure; a class other than 0 is kept.
  if (out->paraClass == 0 && opt.rootDirection) out->paraClass = opt.rootDirection;
  out->attrWord1 = pa::attrWord1.get(attr);
  out->attrWord2 = pa::attrWord2.get(attr);
  out->attrWord3 = pa::attrWord3.get(attr);
  out->attrWord5 = pa::attrWord5.get(attr);
  out->attrWord8 = pa::attrWord(8).get(attr);
  out->attrWord9 = pa::attrWord(9).get(attr);
  out->attrWord10 = pa::attrWord(10).get(attr);
  out->attrWord13 = pa::attrWord13.get(attr);
  out->attrWord14 = pa::attrWord(14).get(attr);
  out->attrWord15 = pa::attrWord(15).get(attr);
  out->attrWord17 = pa::attrWord(17).get(attr);
  out->attrWord18 = pa::attrWord(18).get(attr);
  out->attrWord19 = pa::attrWord(19).get(attr);
  out->attrWord20 = pa::attrWord(20).get(attr);
  out->attrWord21 = pa::attrWord(21).get(attr);
  out->attrWord22 = pa::attrWord(22).get(attr);
  // The attribute fields count from 1 and the array from 0, so attr[0] takes text and value 1.
  for (int i = 0; i < 4; ++i) {
    pa::attrText(i + 1).get(attr, out->attr[i].text, 17);
    out->attr[i].value = pa::attrValue(i + 1).get(attr);
  }
  pa::text1.get(attr, out->text1, sizeof out->text1);
  pa::text2.get(attr, out->text2, sizeof out->text2);
  pa::text3.get(attr, out->text3, 25);
  out->attrHalf1 = pa::attrHalf1.get(attr);
  out->attrWord26 = pa::attrWord26.get(attr);
  out->attrWord24 = pa::attrWord24.get(attr);
  out->attrWord25 = pa::attrWord25.get(attr);
  out->attrWord27 = opt.substructure ? 0 : pa::attrWord27.get(attr);
  out->attrWord28 = pa::attrWord28.get(attr);
  out->attrWord29 = pa::attrWord29.get(attr);
  out->attrWord30 = pa::attrWord30.get(attr);
  out->forceEnable = pa::forceEnable.get(attr);
  out->forceActive = pa::forceActive.get(attr);
  out->forceSpare = pa::forceSpare.get(attr);
  out->forceActiveOnline = pa::forceActiveOnline.get(attr);
  pa::forceValue.get(attr, out->forceValue, 257);
  // Without the option the field keeps the 0 of the cleared record, which is the case for
  // jix_ParasGet.
  if (opt.attrWord31) out->attrWord31 = pa::attrWord31.get(attr);
  out->attrWord32 = pa::attrWord32.get(attr);
  out->attrWord33 = pa::attrWord33.get(attr);
  pa::text4.get(attr, out->text4, sizeof out->text4);
  out->attrWord34 = pa::attrWord34.get(attr);
  pa::text5.get(attr, out->text5, 25);
  out->attrWord23 = pa::attrWord23.get(attr);
  out->attrWord35 = opt.substructure ? 0 : pa::attrWord35.get(attr);

  // The value kind: a wired input's value, from the attribute words.
  if (out->attrWord4 == 5 || (out->attrWord13 == 1 && out->attrWord25 == 1)) {
    out->valueKind = 1;
    out->valueKindWord = pa::valueKindWord.get(attr);
  }
  std::int32_t suppressed = 0;
  // For elements read through substructGet the structure as a whole is asked, so its answer holds
  // for each of them. Otherwise the parameter itself is asked, and only if attrWord12 is 1; in
  // other cases suppressed stays 0 without a server call.
  std::uint64_t suppressFor = opt.substructure ? opt.structure : para;
  if (opt.substructure || out->attrWord12 == 1) {
    if (r = srv_ValueSuppressCheck(t, suppressFor, &suppressed); failed(r)) return *loc = 52, r;
  }
  // An element read on its own also takes over a mark of its root parameter. substructGet skips
  // this step.
  if (!opt.substructure && out->attrWord12 == 1) {
    std::uint64_t root = 0;
    std::uint64_t rootOwner = 0;
    if (r = srv_RootParaIdOfStructElemGet(t, para, &root, &rootOwner); failed(r)) return *loc = 53, r;
    const void* rootRec = nullptr;
    if (r = recordRead(t, root, OK_PARA, rec::para::kSize, &rootRec); failed(r)) return *loc = 54, r;
    // Bit 2 of the root's flags is enough here, whatever the other bits are. valueKindWord is not
    // filled on this path.
    if (rec::para::flags.get(rootRec) & 0x04) out->valueKind = 1;
  }
  // With a suppressed value both texts stay empty while the other attributes are still delivered.
  if (!suppressed) {
    pa::valueText1.get(attr, out->valueText1, 21);
    pa::valueText.get(attr, out->valueText, 257);
  }
  out->sfcAccess = 0;
  // For a substructure the traversal starts at the structure, so its elements share one result
  // instead of getting one each.
  if (r = srv_ParasWithSfcAccessesTraversInPreorder2(t, opt.substructure ? opt.structure : para, &out->sfcAccess);
      failed(r))
    return *loc = 55, r;
  return 0;
}

// Asks only for the first assigned object and drops the cursor, because it is enough to know that
// one exists. Even then the mark needs a library object or an assignment text; without either,
// assigned becomes 0.
std::uint64_t assignedFlag(std::uint16_t t, std::uint64_t para, const Owner& owner, OutPara* out) {
  std::uint8_t cursor[8] = {};
  std::uint64_t assigned = 0;
  std::uint64_t r =
      srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, para, srv_SelectAssignedObjectsAndCtrlObjects, cursor, &assigned, 1);
  if (isAnyOf(errorId(r), {0, RES_LAST_ITEM})) {
    out->assigned = owner.library || owner.assignment[0] != '\0';
    return 0;
  }
  // Both answers mean that there is no assignment. They are no failure, and the field keeps the
  // value from the cleared record.
  if (isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, SRV_UDA_NOT_FOUND})) return 0;
  return r;
}

// Combines the forcing attributes of a structured parameter's elements by OR.
// A link answer other than a child or the end is refused (loc, own code).
std::uint64_t combineForcing(std::uint16_t t, std::uint64_t para, std::int32_t* enable, std::int32_t* active,
                             std::int32_t* online, std::uint32_t* own) {
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  // The results build on what the three fields already hold: parasGet passes the structure's own
  // attributes, forceAttrGet passes zeros. If one of three elements has forceActive set, the field
  // becomes 1. Only direct elements are visited, not those of nested structures.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(t, mode, LK_CONTENT, para, cursor, &element);
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) {
      *own = RES_INVALID_VALUE;
      // The return value is 0 although the walk was refused, so callers must test own after they
      // have tested r.
      return 0;
    }
    std::int32_t v = 0;
    struct {
      const char* name;
      std::int32_t* into;
    } fields[] = {{"forceEnable", enable}, {"forceActive", active}, {"forceActiveOnline", online}};
    for (auto& f : fields) {
      // Reset for every attribute: an absent one is tolerated below, and without the reset the
      // value of the attribute before it could be counted again.
      v = 0;
      std::uint64_t a = srv_AttrGet(t, element, f.name, &v);
      if (failed(a) && errorId(a) != SRV_ATTR_ABSENT) return a;
      *f.into = (*f.into != 0 || v != 0) ? 1 : 0;
    }
    // The last element comes together with this answer, so it is combined before the walk ends.
    if (errorId(r) == TMS_LINK_LAST) return 0;
  }
}

}  // namespace talvex::jix

namespace talvex::jix::paras_read {
namespace {

using jix::isAnyOf;
using jix::kindOf;

constexpr std::int32_t kParasGet = 0x10C1C;
constexpr std::int32_t kParasGetAll = 0x10C1D;
constexpr std::int32_t kSubstructGet = 0x112C0;
constexpr std::int32_t kParaDataGet = 0x10BD6;
constexpr std::int32_t kForceAttrGet = 0x10C01;
constexpr std::int32_t kBlockParaNumberGet = 0x10122;
constexpr std::int32_t kTextBlockCheck = 0x10DAC;
constexpr std::int32_t kDataConversion = 0x1132E;

using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// State of one walk between calls. owner is the resolved body or block, and the steps after
// MODE_FIRST use it instead of the owner the caller passes. links is the position that the link
// walk keeps.
struct ParasCursor {
  bool started = false;
  std::uint64_t owner = 0;
  std::uint8_t links[16] = {};
  jix::Owner info;
  Filter filter = nullptr;
};
// jix_ParasGet and jix_ParasGetAll have a cursor each, so their walks can alternate on one thread.
// Two walks of the same function cannot, as a new MODE_FIRST replaces the running one.
alignas(8) thread_local ParasCursor g_paras;
alignas(8) thread_local ParasCursor g_parasAll;

// Holds only what was derived from the root parameter and its owner. The position is in the
// caller's iterator, and the structure is passed anew at each step.
struct SubstructState {
  bool started = false;
  jix::Owner info;
  std::int32_t rootDirection = 0;
};
// A MODE_FIRST for another structure on the same thread replaces this state, also for an iterator
// that was begun earlier.
alignas(8) thread_local SubstructState g_substruct;

// MODE_FIRST of the two parameter iterators: a chart becomes its body (a Jix
// or SFC body), a block is the owner itself.
std::uint64_t startParas(Call& c, std::uint64_t owner, ParasCursor* cur, bool all) {
  *cur = ParasCursor{};
  std::uint64_t target = owner;
  std::uint16_t kind = kindOf(owner);
  if (kind == OK_CHART) {
    // The parameters hang on the body, not on the chart. The kind is taken again from the body,
    // because the filter below depends on it.
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &target); failed(r)) return c.callee(r, 4);
    kind = kindOf(target);
    if (kind != OK_JIX_BODY && kind != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 2);
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_WRONG_KIND, 2);
  }
  if (std::uint64_t r = jix::ownerSetUp(c.t(), target, target, &cur->info); failed(r)) return c.callee(r, 5);
  cur->owner = target;
  // A body also links its blocks as content, so the full list of a chart needs a filter for
  // parameters, while a block is walked unfiltered. jix_ParasGet uses the visible parameters in
  // both cases.
  cur->filter = all ? (kind == OK_BLOCK ? srv_NoFilter : srv_SelectParas) : srv_SelectVisibleParas;
  // Set last: after a failed start the cursor stays unstarted, and a following MODE_NEXT is
  // refused instead of walking from a half-filled cursor.
  cur->started = true;
  return 0;
}

// Does one step of either iterator. With all set, attrWord31 is filled, parameters of classes 4
// and 5 end the list and the end is reported only by RES_NO_PARA. Without it, structures get the
// combined forcing of their elements and the last parameter is announced.
std::uint64_t parasGet(std::int32_t fid, ParasCursor& cur, bool all, std::int32_t mode, std::uint64_t owner,
                       std::uint64_t* para, OutPara* out, std::uint16_t t) {
  Call c(fid, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!para || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  // The value 3 starts an iteration of jix_ParasGet as MODE_FIRST does.
  if (!all && mode == 3) mode = MODE_FIRST;
  if (mode == MODE_FIRST) {
    std::uint64_t r = startParas(c, owner, &cur, all);
    // startParas has already recorded its own failure in the call, so its word is returned as it
    // is.
    if (failed(r)) return r;
  } else if (!cur.started) {
    return c.fail(RES_INVALID_VALUE, 6);
  }
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, cur.owner, cur.filter, cur.links, para);
  // The list may end outright or because no further child passes the filter; for the caller both
  // are the same RES_NO_PARA.
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
    *para = 0;
    return c.end(RES_NO_PARA, 11);
  }
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 12);
  bool last = errorId(r) == TMS_LINK_LAST;
  // The unfiltered walk of a block can yield other kinds as well; they are reported as an
  // inconsistency, not skipped.
  if (kindOf(*para) != OK_PARA) return c.fail(RES_DB_INCONSISTENT, 13);

  std::uint16_t loc = 0;
  jix::FillOptions opt;
  opt.attrWord31 = all;
  if (r = jix::fillPara(c.t(), *para, opt, out, &loc); failed(r)) return c.callee(r, loc);
  if (all && (out->paraClass == 4 || out->paraClass == 5)) {
    // Parameters of these classes end the list.
    std::memset(out, 0, sizeof *out);
    return c.end(RES_NO_PARA, 14);
  }
  // For jix_ParasGet the elements' forcing is merged into the values that fillPara has just
  // stored, so a structure shows as forced if it or one of its direct elements is.
  if (out->dataType == SRV_DT_STRUCT) {
    std::uint64_t structType = 0;
    if (r = srv_FParaTypeGet(c.t(), *para, &structType); failed(r)) return c.callee(r, 15);
    if (!all) {
      std::uint32_t own = 0;
      if (r = jix::combineForcing(c.t(), *para, &out->forceEnable, &out->forceActive, &out->forceActiveOnline, &own);
          failed(r))
        return c.callee(r, 16);
      if (own) return c.fail(own, 16);
    }
  }
  if (r = jix::assignedFlag(c.t(), *para, cur.info, out); failed(r)) return c.callee(r, 17);
  if (all) return c.end(RES_OK, 18);
  // RES_LAST_PARA comes with a valid record, so the caller must use it before stopping.
  // jix_ParasGetAll gives RES_OK for the last one, and the next call reports the end.
  return last ? c.end(RES_LAST_PARA, 19) : c.end(RES_OK, 18);
}

// Steps through the direct elements of one structure. MODE_FIRST climbs to the topmost parameter
// and its owner once, because the direction and the assignment data come from there and hold for
// all later steps.
std::uint64_t substructGet(std::int32_t mode, std::uint64_t structure, void* iterator, std::uint64_t* element,
                           OutPara* out, std::uint16_t t) {
  Call c(kSubstructGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!iterator || !element || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (mode == MODE_FIRST) {
    g_substruct = SubstructState{};
    if (kindOf(structure) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
    // Up the structure to the first owner that is no parameter; the topmost
    // parameter on the way is the root.
    std::uint64_t root = structure, owner = 0;
    // For a structure S inside a parameter P of a block, the first round finds P and makes it the
    // root; the second finds the block, which becomes the owner. If the block is already the
    // parent of S, the root stays S.
    for (std::uint64_t up = structure;;) {
      std::uint64_t parent = 0;
      if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, up, &parent); failed(r)) return c.callee(r, 4);
      if (kindOf(parent) != OK_PARA) {
        owner = parent;
        break;
      }
      root = up = parent;
    }
    std::uint16_t ownerKind = kindOf(owner);
    // The climb stops at whatever is not a parameter, so the kind of owner still has to be
    // checked.
    if (ownerKind != OK_BLOCK && ownerKind != OK_JIX_BODY && ownerKind != OK_SFC_BODY)
      return c.fail(RES_WRONG_KIND, 5);
    if (std::uint64_t r = jix::ownerSetUp(c.t(), owner, owner, &g_substruct.info); failed(r)) return c.callee(r, 6);
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), root, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 7);
    const void* pt = nullptr;
    if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
        failed(r))
      return c.callee(r, 8);
    g_substruct.rootDirection = rec::para_type::direction.get(pt);
    // Set only after all look-ups have succeeded; a failed start leaves the state unstarted and
    // later steps are refused.
    g_substruct.started = true;
  } else if (!g_substruct.started) {
    return c.fail(RES_INVALID_VALUE, 9);
  }
  // The position is in the caller's iterator, which must be kept unchanged between calls.
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, structure, srv_NoFilter, iterator, element);
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
    *element = 0;
    return c.end(RES_NO_PARA, 11);
  }
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 12);
  bool last = errorId(r) == TMS_LINK_LAST;
  if (kindOf(*element) != OK_PARA) return c.fail(RES_DB_INCONSISTENT, 13);
  jix::FillOptions opt;
  opt.attrWord31 = true;
  opt.substructure = true;
  // Makes fillPara ask for suppression and SFC accesses at the structure, not at the element.
  opt.structure = structure;
  opt.rootDirection = g_substruct.rootDirection;
  std::uint16_t loc = 0;
  if (r = jix::fillPara(c.t(), *element, opt, out, &loc); failed(r)) return c.callee(r, loc);
  if (r = jix::assignedFlag(c.t(), *element, g_substruct.info, out); failed(r)) return c.callee(r, 17);
  return last ? c.end(RES_LAST_PARA, 19) : c.end(RES_OK, 18);
}

// Reads a single parameter without a walk. An element of a structure is accepted too, but its
// owner is then the parent parameter, as the code does not climb to the block or body.
std::uint64_t paraDataGet(std::uint64_t para, OutPara* out, std::uint16_t t) {
  Call c(kParaDataGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, &parent); failed(r)) return c.callee(r, 4);
  std::uint16_t kind = kindOf(parent);
  if (kind != OK_BLOCK && kind != OK_PARA && kind != OK_JIX_BODY && kind != OK_SFC_BODY)
    return c.fail(RES_WRONG_KIND, 5);
  jix::Owner owner;
  // With a parameter as parent no assignment text is set, so the assigned mark then depends on the
  // library flag alone.
  if (std::uint64_t r = jix::ownerSetUp(c.t(), parent, para, &owner); failed(r)) return c.callee(r, 6);
  jix::FillOptions opt;
  opt.attrWord31 = true;
  std::uint16_t loc = 0;
  if (std::uint64_t r = jix::fillPara(c.t(), para, opt, out, &loc); failed(r)) return c.callee(r, loc);
  if (std::uint64_t r = jix::assignedFlag(c.t(), para, owner, out); failed(r)) return c.callee(r, 17);
  return c.end(RES_OK, 18);
}

// A structure reports the combined forcing of its elements and is finished. Another parameter
// reports its own three attributes and may take the plain-input mark from its parent.
std::uint64_t forceAttrGet(std::uint64_t para, OutForceAttr* out, std::uint16_t t) {
  Call c(kForceAttrGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 11);
  // Of the bits in the mask only bit 2 may be set: 0x04 and 0x0C match, as bit 3 is not looked at,
  // while 0x05 does not.
  out->isPlainInput = (rec::para::flags.get(p) & 0x97) == 0x04;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      failed(r))
    return c.callee(r, 12);
  if (rec::para_type::dataType.get(pt) == SRV_DT_STRUCT) {
    std::uint32_t own = 0;
    if (std::uint64_t r =
            jix::combineForcing(c.t(), para, &out->forceEnable, &out->forceActive, &out->forceActiveOnline, &own);
        failed(r))
      return c.callee(r, 13);
    if (own) return c.fail(own, 13);
    return c.end(RES_OK, 31);
  }
  struct {
    const char* name;
    std::int32_t* into;
  } fields[] = {{"forceEnable", &out->forceEnable},
                {"forceActive", &out->forceActive},
                {"forceActiveOnline", &out->forceActiveOnline}};
  for (auto& f : fields) {
    // An absent attribute is accepted, since a parameter need not carry all three; other failures
    // end the call.
    std::uint64_t r = srv_AttrGet(c.t(), para, f.name, f.into);
    if (failed(r) && errorId(r) != SRV_ATTR_ABSENT) return c.callee(r, 14);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, &parent);
  // A parameter without a parent is complete at this point; there is no flag byte left to look at.
  if (errorId(r) == TMS_NO_PARENT) return c.end(RES_OK, 31);
  if (failed(r)) return c.callee(r, 15);
  // The parent's byte at the place of a parameter's flag byte (a wired input
  // makes its elements plain inputs too).
  const void* pr = nullptr;
  // The parent need not be a parameter, so no parameter kind is demanded, and the read reaches
  // only to the end of the flag byte.
  if (r = recordRead(c.t(), parent, 0, rec::para::flags.end(), &pr); failed(r)) return c.callee(r, 16);
  // The parent can add the mark but does not remove one that the parameter's own flags have set.
  if ((rec::para::flags.get(pr) & 0x97) == 0x04) out->isPlainInput = 1;
  return c.end(RES_OK, 31);
}

// Counts the parameters of a block or a chart's body together with their nested elements. The
// count is written only at the end, so a failure during the walk leaves 0.
std::uint64_t blockParaNumberGet(std::uint64_t object, std::uint16_t* count, std::uint16_t t) {
  Call c(kBlockParaNumberGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, 3);
  *count = 0;
  std::uint64_t owner = object;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &owner); failed(r)) return c.callee(r, 4);
    kind = kindOf(owner);
    if (kind != OK_JIX_BODY && kind != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 2);
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_WRONG_KIND, 2);
  }
  // Depth first over the parameters and their elements, at most eight levels
  // (the object's own parameters are the first); deeper elements are counted
  // but not entered.
  constexpr int kLevels = 8;
  // Each level has its own cursor and mode, so the walk of a parent goes on where it stopped once
  // the elements of a child are done.
  struct Level {
    std::uint64_t parent;
    std::uint8_t cursor[16];
    std::int32_t mode;
  } levels[kLevels];
  int depth = 0;
  levels[0] = {owner, {}, MODE_FIRST};
  std::uint32_t n = 0;
  while (depth >= 0) {
    Level& l = levels[depth];
    std::uint64_t child = 0;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(c.t(), l.mode, LK_CONTENT, l.parent, srv_FilterStaticAndDynamicParas, l.cursor, &child);
    // Switched before the answer is looked at, so that each later return to this level continues
    // and does not start over.
    l.mode = MODE_NEXT;
    if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) {
      // Leaving level 0 makes depth -1, which ends the loop. TMS_LINK_LAST gets no special
      // treatment: its child is counted, and the next call on this level is expected to report the
      // end.
      --depth;
      continue;
    }
    if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 11);
    if (kindOf(child) != OK_PARA) continue;
    // The result has 16 bits, so 65535 is the highest count; one more is refused and does not wrap
    // to 0.
    if (++n > 0xFFFF) return c.fail(RES_OUT_OF_RANGE, 12);
    const void* p = nullptr;
    if (r = recordRead(c.t(), child, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 13);
    // A structure counts itself and then its elements: a block with two parameters, one of them a
    // structure of three elements, gives 5. Levels run from 0 to 7, so a structure found on level
    // 7 is counted but not entered.
    if (rec::para::structRef.get(p) != 0 && depth + 1 < kLevels) {
      ++depth;
      levels[depth] = {child, {}, MODE_FIRST};
    }
  }
  *count = static_cast<std::uint16_t>(n);
  return c.end(RES_OK, 21);
}

// Classifies a chart by its body, and a block or text block directly. The length is filled for
// text blocks and stays 0 for the other kinds. When the call fails, textClass is not written.
std::uint64_t textBlockCheck(std::uint64_t object, std::int32_t* textClass, std::uint16_t* length, std::uint16_t t) {
  Call c(kTextBlockCheck, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!textClass || !length) return c.fail(RES_INVALID_VALUE, 3);
  *length = 0;
  std::uint64_t target = object;
  if (kindOf(object) == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &target); failed(r)) return c.callee(r, 4);
  }
  const void* rec = nullptr;
  switch (kindOf(target)) {
    case OK_JIX_BODY:
      *textClass = 10;
      break;
    case OK_SFC_BODY:
      *textClass = 17;
      break;
    case OK_BLOCK: {
      if (std::uint64_t r = recordRead(c.t(), target, OK_BLOCK, rec::block::kSize, &rec); failed(r))
        return c.callee(r, 5);
      // The block's instance class decides: 1 gives 11, while 2 and 3 share 12. Another value is
      // refused, as there is no class to report.
      std::uint8_t cls = rec::block::instanceClass.get(rec);
      if (cls == 1) *textClass = 11;
      else if (cls == 2 || cls == 3) *textClass = 12;
      else return c.fail(RES_INVALID_VALUE, 6);
      break;
    }
    case OK_TEXT_BLOCK:
      if (std::uint64_t r = recordRead(c.t(), target, OK_TEXT_BLOCK, rec::text_block::kSize, &rec); failed(r))
        return c.callee(r, 7);
      *textClass = 25;
      *length = rec::text_block::textLength.get(rec);
      break;
    default:
      return c.fail(RES_WRONG_KIND, 2);
  }
  return c.end(RES_OK, 21);
}

// Reports whether the object's data version is behind the one this server writes. Nothing is
// converted here; the answer is 0 unless the comparison finds the library ahead.
std::uint64_t dataConversionOnWrite(std::uint64_t object, std::int32_t* convert, std::uint16_t t) {
  Call c(kDataConversion, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!convert) return c.fail(RES_INVALID_VALUE, 3);
  *convert = 0;
  // The library's data version is the one this server writes; the object's
  // comes from the server.
  char library[260] = {}, librarySub[260] = {}, objectVersion[260] = {}, objectSub[260] = {};
  std::snprintf(library, sizeof library, "%u", static_cast<unsigned>(SRV_DATA_VERSION));
  std::uint16_t version = 0;
  if (std::uint64_t r = srv_DataVersionGet(c.t(), object, &version, objectVersion); failed(r)) return c.callee(r, 2);
  // Both sides go through the same expansion, so that they are compared in the same form.
  for (char* text : {library, librarySub, objectVersion, objectSub})
    if (std::uint64_t r = srv_Expand(text, 0, 260); failed(r)) return c.callee(r, 4);
  // Compared as text without regard to case. A library "7" against an object "6" is positive and
  // sets convert to 1, while "6" against "7" leaves it 0.
  int versions = strncasecmp(library, objectVersion, 260);
  if (versions > 0 || (versions == 0 && strncasecmp(librarySub, objectSub, 260) > 0)) *convert = 1;
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

// A mode of 3 begins a walk just as MODE_FIRST does; jix_ParasGetAll has no such second start
// value.
TALVEX_API TvResult jix_ParasGet(int32_t mode, TvObjectId owner, TvObjectId* para, OutPara* record, TvTransaction t) {
  const talvex::Serial serial;
  return parasGet(kParasGet, g_paras, false, mode, owner, para, record, t);
}

// Uses a cursor of its own, so it neither continues nor disturbs a walk of jix_ParasGet.
TALVEX_API TvResult jix_ParasGetAll(int32_t mode, TvObjectId owner, TvObjectId* para, OutPara* record,
                                    TvTransaction t) {
  const talvex::Serial serial;
  return parasGet(kParasGetAll, g_parasAll, true, mode, owner, para, record, t);
}

// The structure must be passed at every step, not only at the first, because the link walk uses
// the argument and no stored copy.
TALVEX_API TvResult jix_SubstructGet(int32_t mode, TvObjectId structure, SubstructIterator* iterator,
                                     TvObjectId* element, OutPara* record, TvTransaction t) {
  const talvex::Serial serial;
  return substructGet(mode, structure, iterator, element, record, t);
}

TALVEX_API TvResult jix_ParaDataGet(TvObjectId para, OutPara* record, TvTransaction t) {
  const talvex::Serial serial;
  return paraDataGet(para, record, t);
}

TALVEX_API TvResult jix_ForceAttrGet(TvObjectId para, OutForceAttr* record, TvTransaction t) {
  const talvex::Serial serial;
  return forceAttrGet(para, record, t);
}

TALVEX_API TvResult jix_BlockParaNumberGet(TvObjectId object, uint16_t* count, TvTransaction t) {
  // Lives until the worker has returned, as in the other exported functions here.
  const talvex::Serial serial;
  return blockParaNumberGet(object, count, t);
}

TALVEX_API TvResult jix_TextBlockCheckAndLengthGet(TvObjectId object, int32_t* textClass, uint16_t* length,
                                                   TvTransaction t) {
  const talvex::Serial serial;
  return textBlockCheck(object, textClass, length, t);
}

TALVEX_API TvResult jix_DataConversionOnWrite(TvObjectId object, int32_t* convert, TvTransaction t) {
  const talvex::Serial serial;
  return dataConversionOnWrite(object, convert, t);
}

}  // extern "C"

}  // namespace talvex::jix::paras_read
