// Selections and paths: the server's object selection, the CPU family and
// the store path of an object.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <ferrigo.h>
#include <harlune.h>
#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/client/ods.h>
#include <morrin/client/search.h>
#include <morrin/client/selection.h>
#include <quassel.h>

#include "DlVector.h"
#include "gl_error.h"

namespace talvex::gl::select {
namespace {

// Builds the server's object selection, walks objects by type and leading characters, searches a
// CPU's program by kind, and reads an object's CPU family and path. The exports hand over to
// functions that open a Call, check the arguments, resolve the object to its program, project or
// parent, and then ask the server or the store. Two jobs span several calls and must be started in
// first mode: the gl_Select walk keeps its cursors per thread, and the run-sequence selection
// keeps its parent and count in globals.
constexpr std::int32_t kObjectSelect = 0x30FE6;
constexpr std::int32_t kFamily = 0x30136;
constexpr std::int32_t kPath = 0x31004;
constexpr std::uint32_t kPathWork = 208;
constexpr std::int32_t kSelect = 0x31450;
constexpr std::int32_t kAsTaskSelect = 0x307EE;
constexpr std::int32_t kSearch = 0x30FFA;

std::uint64_t familyGet(std::uint64_t object, std::int32_t* family, std::uint16_t t, std::int32_t mode) {
  Call c(kFamily, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  // The null test follows the opening of the transaction, so a transaction error is reported
  // first.
  if (!family) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, family); failed(r)) return c.callee(r, 4);
  return c.end(0, 5);
}

// The object library's path of a project, declaration object or CPU (its
// program) into the caller's buffer; its own words at its own locations.
std::uint64_t pathWorker(std::uint16_t t, std::uint64_t object, char* path, std::uint32_t size) {
  std::uint64_t w = 0;
  // w starts as a success word. On a failed call it is loaded with the callee's word before
  // rms_ResultSet gets its address, so that word is at hand when the new result is formed.
  rms_ResultSet(RES_OK, 0, kPath, &w);
  std::uint16_t k = kindOf(object);
  if (k == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); failed(r)) {
      w = r;
      return rms_ResultSet(RES_CALLEE_FAILED, 11, kPath, &w);
    }
  } else if (k != OK_PROJECT && k != 91 && !(k >= 93 && k <= 97)) {
    // Besides a CPU, only a project, kind 91 and kinds 93 to 97 get past this test.
    return rms_ResultSet(RES_WRONG_KIND, 12, kPath, &w);
  }
  // Zeroed and measured over at most 207 characters, so the length below stays inside the buffer
  // even if the path fills it.
  char work[kPathWork] = {};
  if (std::uint64_t r = tms_ObjectPathGet(t, object, work, sizeof work); failed(r)) {
    w = r;
    return rms_ResultSet(RES_CALLEE_FAILED, 21, kPath, &w);
  }
  // The caller's buffer is bounded by its size: a path that does not fit is refused.
  std::size_t n = strnlen(work, sizeof work - 1);
  // The terminator needs a byte of its own: with size 10 a path of 9 characters fits, and one of
  // 10 is refused, not cut.
  if (n >= size) return rms_ResultSet(RES_INVALID_VALUE, 22, kPath, &w);
  std::memcpy(path, work, n);
  path[n] = '\0';
  return rms_ResultSet(RES_OK, 31, kPath, &w);
}

// Any failure of the worker ends the export at 11 with the worker's error id.
std::uint64_t pathGet(std::uint64_t object, char* path, std::uint32_t size, std::uint16_t t, std::int32_t mode) {
  Call c(kPath, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  // A size of 0 is refused here because the next step already writes one byte.
  if (!path || size == 0) return c.fail(RES_INVALID_VALUE, 13);
  // Leaves an empty string behind if the worker fails, since the worker writes to path only once
  // everything has succeeded.
  path[0] = '\0';
  if (std::uint64_t w = pathWorker(c.t(), object, path, size); failed(w)) return c.callee(w, 11);
  return c.end(0, 31);
}

// ---- gl_Select ----------------------------------------------------------------------

constexpr std::size_t kNameWidth = SRV_OBJECT_NAME_SIZE;  // 52
// Significant length of a block type name as a key; characters from the 25th on are dropped when
// typeKey is filled.
constexpr std::size_t kTypeKeyWidth = 24;

// What a gl_Select walk remembers from one call to the next. Walking the blocks of every type
// takes two cursors at once: blockTypes for the outer walk over types and keys for the inner walk
// over the blocks of one type.
struct SelectCursor {
  std::uint64_t links = 0;                      // the run-sequence walk
  std::uint8_t keys[TMS_KEY_CURSOR] = {};       // the key-list walk
  std::uint8_t blockTypes[TMS_KEY_CURSOR] = {}; // the walk over the block types
  // The extra byte is never copied into, so it stays zero and ends the text even when all 24
  // characters are used.
  char typeKey[kTypeKeyWidth + 1] = {};         // the block type whose blocks are walked
};
// One cursor per thread: a walk has to be continued on the thread that began it, and a second walk
// started there overwrites the first.
alignas(8) thread_local SelectCursor g_select;

// A caller's text brought to a width of its own: at most width - 1 characters.
void fixedWidth(char* to, std::size_t width, const char* from) {
  // The zero fill ends the text and makes a null source an empty string. With width 52, at most 51
  // characters are taken.
  std::memset(to, 0, width);
  if (from) std::memcpy(to, from, strnlen(from, width - 1));
}

// The blocks of a block type are keyed under the block type itself: the type
// of that name in the program owns the list that is walked.
std::uint64_t blocksOfTypeNext(std::uint16_t t, std::int32_t mode, std::uint64_t program, std::uint64_t* id) {
  std::uint64_t type = 0;
  // The type is looked up again on each call, since the cursor holds only the place in its list. A
  // failed lookup is returned unchanged, and the caller sorts it by the same codes as the walk's
  // own.
  std::uint64_t r = tms_KeyFind(t, program, KK_BLOCK_TYPE, g_select.typeKey, nullptr, &type);
  if (failed(r)) return r;
  return tms_KeyNextWithFilter(t, mode, type, KK_BLOCK_OF_TYPE, g_select.typeKey,
                               srv_SelectRealObjectsWithSpecifiedLeadingChars, g_select.keys, nullptr, id);
}

// Delivers one object per call. MODE_FIRST starts a walk and MODE_NEXT resumes it from g_select,
// so type, owner and block type name must be repeated on each call. Type 1 walks blocks, 5 runtime
// groups and 6 the run sequence, all under the owner's program; types 2 to 4 walk the charts under
// its project. The end shows as RES_LAST_ITEM with the final object or as RES_NO_ITEM without one.
std::uint64_t select(std::int32_t mode, std::int32_t type, const char* criteria, std::uint64_t owner,
                     const char* blockTypeName, char* name, std::uint64_t* id, std::uint16_t t) {
  // Clears the full 52 bytes before anything can fail, so the caller's buffer must be that large
  // and is empty after an early error.
  if (name) std::memset(name, 0, kNameWidth);
  Call c(kSelect, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !id) return c.fail(RES_INVALID_VALUE, 1);
  char leading[kNameWidth], typeName[kNameWidth];
  fixedWidth(leading, sizeof leading, criteria);
  fixedWidth(typeName, sizeof typeName, blockTypeName);
  if (type < 1 || type > 6) return c.fail(RES_INVALID_VALUE, 8);

  if (type == 1 || type == 5 || type == 6) {
    std::uint16_t k = kindOf(owner);
    if (k == OK_CHART || k == OK_CPU) {
      // A chart or CPU is first swapped for its body or program, and the new kind is checked
      // before the step up to the program. Owner is overwritten in place.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &owner); failed(r)) return c.callee(r, 4);
      k = kindOf(owner);
      if (k != OK_JIX_BODY && k != OK_SFC_BODY && k != OK_PROGRAM) return c.fail(RES_INVALID_VALUE, 5);
    }
    std::uint64_t r = dots_RepresentativeIdGet2(c.t(), owner, TMS_REPRESENTATIVE_PROGRAM, &owner);
    if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, 6);
    if (failed(r)) return c.callee(r, 7);
  } else {
    // Charts are keyed under the project, so the owner is raised to that level instead of to its
    // program.
    std::uint64_t r = dots_RepresentativeIdGet2(c.t(), owner, TMS_REPRESENTATIVE_PROJECT, &owner);
    if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, 2);
    if (failed(r)) return c.callee(r, 3);
  }
  // Set on every call, also when a walk resumes, and before any walk: the walk calls below get the
  // filter function but neither the type nor the leading text.
  if (std::uint64_t r = srv_SetSelectionCriteria(c.t(), type, leading); failed(r)) return c.callee(r, 9);

  // An empty block type name means the blocks of all types. This is worked out anew from the
  // arguments of each call and is not kept in g_select.
  const bool everyType = type == 1 && typeName[0] == '\0';
  if (mode == MODE_FIRST) {
    std::memset(g_select.typeKey, 0, sizeof g_select.typeKey);
    if (type == 1 && !everyType) {
      // Takes 24 of the 52 bytes, so a name of 30 characters is looked up by its first 24.
      std::memcpy(g_select.typeKey, typeName, kTypeKeyWidth);
    } else if (everyType) {
      char key[TMS_KEY_MAX + 1] = {};
      std::uint64_t blockType = 0;
      // Starts the outer walk and loads the first block type, whose blocks the loop below then
      // reads. A program without block types ends here, at 10 or 11.
      std::uint64_t r = tms_KeyNext(c.t(), MODE_FIRST, owner, KK_BLOCK_TYPE, "", g_select.blockTypes, key, &blockType);
      std::uint32_t e = errorId(r);
      if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_BLOCK_TYPE_NOT_FOUND, 11);
      if (e == TMS_KEY_END) return c.fail(RES_NO_ITEM, 10);
      if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 12);
      std::memcpy(g_select.typeKey, key, kTypeKeyWidth);
    }
  }

  bool last = false;
  // Locations for a failed name lookup and for a delivered item; the run-sequence branch replaces
  // them with 28 and 29.
  std::uint16_t nameAt = 16, itemAt = 17;
  if (type == 6) {
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_RUN_SEQ, owner,
                                               srv_SelectRealObjectsWithSpecifiedLeadingChars, &g_select.links, id);
    std::uint32_t e = errorId(r);
    // The end of the run sequence goes out through c.end, whereas the key walks below report
    // RES_NO_ITEM through c.fail.
    if (isAnyOf(e, {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) return c.end(RES_NO_ITEM, 30);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 31);
    last = e == TMS_LINK_LAST;
    nameAt = 28;
    itemAt = 29;
  } else {
    // Turns more than once only when all block types are wanted. If type A has no match and type B
    // has one, the first pass meets the end of A, loads B and restarts, and the second pass
    // delivers B's block.
    for (;;) {
      std::uint64_t r = 0;
      if (type == 1) {
        r = blocksOfTypeNext(c.t(), mode, owner, id);
      } else {
        std::uint16_t keyKind = type == 5 ? KK_PROC_GROUP : KK_CHART;
        r = tms_KeyNextWithFilter(c.t(), mode, owner, keyKind, "", srv_SelectRealObjectsWithSpecifiedLeadingChars,
                                  g_select.keys, nullptr, id);
      }
      std::uint32_t e = errorId(r);
      if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) {
        // When all types are walked, even the very last block therefore comes back as RES_OK, and
        // the next call finds the end at 18.
        last = e == TMS_KEY_LAST && !everyType;  // further block types may follow
        break;
      }
      if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_BLOCK_TYPE_NOT_FOUND, 23);
      if (e != TMS_KEY_END) return c.callee(r, 24);
      // With a single list there is nothing to move on to, so its end is the end of the walk.
      if (!everyType) return c.fail(RES_NO_ITEM, 22);
      // The blocks of this type are done: on with the next block type.
      char key[TMS_KEY_MAX + 1] = {};
      std::uint64_t blockType = 0;
      r = tms_KeyNext(c.t(), MODE_NEXT, owner, KK_BLOCK_TYPE, "", g_select.blockTypes, key, &blockType);
      e = errorId(r);
      if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 19);
      if (e == TMS_KEY_END) return c.fail(RES_NO_ITEM, 18);
      if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 20);
      // Cleared first so that nothing of the previous type's name can remain behind a shorter one.
      std::memset(g_select.typeKey, 0, sizeof g_select.typeKey);
      std::memcpy(g_select.typeKey, key, kTypeKeyWidth);
      // The keys cursor still belongs to the finished type; the new type's list has to be read
      // from its start.
      mode = MODE_FIRST;
    }
  }
  char found[kNameWidth] = {};
  // Read into a local first, so a failed lookup leaves the caller's name empty, although id is
  // already set.
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), *id, found); failed(r)) return c.callee(r, nameAt);
  std::memcpy(name, found, kNameWidth - 1);
  return c.end(last ? RES_LAST_ITEM : RES_OK, itemAt);
}

// ---- gl_AsTaskObjectSelect ----------------------------------------------------------

constexpr std::uint16_t kRunSeqSelectionMax = 1000;
// Run-sequence parent shared by the objects of the current selection. Mode 1 sets it, and later
// calls are measured against it.
std::uint64_t g_runSeqParent = 0;
// Number of objects selected so far, which is also the ordinal of the latest one.
std::uint16_t g_runSeqCount = 0;

// Adds one object to a run-sequence selection whose members must all have the same parent. Mode 1
// empties the selection and takes the parent of this object; other modes extend it. The container
// matters only for objects that must first be turned into their run-sequence element.
std::uint64_t privAsTaskObjectSelect(std::uint16_t t, std::int32_t mode, std::uint64_t container,
                                     std::uint64_t object) {
  Call c(kAsTaskSelect, t, TM_WRITE, Via::Server);  // works in t, never opens its own
  switch (kindOf(object)) {
    case OK_CHART:
    case OK_BLOCK:
    case OK_SFC_BODY:
      // Charts, blocks and SFC bodies are replaced in place by their element in the container,
      // because the parent link followed below is that of the run sequence.
      if (std::uint64_t r = srv_ObjectProcSeqElemIdConvert(c.t(), container, &object); failed(r))
        return c.callee(r, 2);
      break;
    case OK_PROC_SEQ_ELEM:
    case OK_PROC_GROUP:
      break;
    default:
      return c.fail(RES_NOT_SUPPORTED, 3);
  }
  std::uint64_t parent = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, object, &parent); failed(r)) return c.callee(r, 4);
  // Must precede the parent test, which the first object then passes by definition. The count
  // returns to 0 only after the server has emptied its selection.
  if (mode == 1) {
    g_runSeqParent = parent;
    if (std::uint64_t r = srv_ObjectSelectionReset(c.t()); failed(r)) return c.callee(r, 5);
    g_runSeqCount = 0;
  }
  if (parent != g_runSeqParent) return c.fail(RES_NOT_ALLOWED, 11);
  // Tested before counting: at 999 one more object is accepted as number 1000, and the next call
  // is refused.
  if (g_runSeqCount >= kRunSeqSelectionMax) return c.fail(RES_SELECTION_FULL, 15);
  ++g_runSeqCount;
  if (std::uint64_t r = srv_ObjectSelect(c.t(), object, g_runSeqCount, 0); failed(r)) {
    --g_runSeqCount;  // the ordinal was not taken
    return c.callee(r, 21);
  }
  return c.end(RES_OK, 31);
}

std::uint64_t asTaskObjectSelect(std::int32_t mode, std::uint64_t container, std::uint64_t object, std::uint16_t t) {
  // The selection is state of the database: both twins need a write transaction.
  Call c(kAsTaskSelect, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t w = privAsTaskObjectSelect(c.t(), mode, container, object);
  // A full selection or a foreign parent reaches the caller with the worker's own error id and
  // location; other failures are wrapped at 2.
  if (isAnyOf(errorId(w), {RES_OK, RES_SELECTION_FULL, RES_NOT_ALLOWED}))
    return c.end(errorId(w), rms_ErrorLocationGet(w));
  return c.callee(w, 2);
}

// ---- gl_ObjectsSearch ---------------------------------------------------------------

static_assert(sizeof(GlIdVector) == sizeof(SrvIdVector) && offsetof(GlIdVector, data) == offsetof(SrvIdVector, data) &&
                  offsetof(GlIdVector, capacity) == offsetof(SrvIdVector, capacity) &&
                  offsetof(GlIdVector, count) == offsetof(SrvIdVector, count) &&
                  offsetof(GlIdVector, inlineRoom) == offsetof(SrvIdVector, inlineRoom),
              "id vectors cross to the server");

constexpr std::int32_t kOdTypeCpu = 0x1101001;
constexpr std::uint32_t kWrongObject = 0x50046;  // a descriptor or object of the wrong kind
constexpr std::int32_t kAllKinds = 46;            // alone in the kinds: search every kind
constexpr std::int32_t kLastKind = 56;
constexpr std::uint32_t kSearchTextWidth = 16;

// The progress display and its texts for the time of one search.
class SearchDisplay {
 public:
  // The bar lives exactly as long as the object, so every early return, and an exception too,
  // destroys it.
  SearchDisplay() : bar_(CThreadProgressBar_Create()) {}
  ~SearchDisplay() { CThreadProgressBar_Destroy(bar_); }
  // A copy would hold the same bar and destroy it a second time.
  SearchDisplay(const SearchDisplay&) = delete;
  SearchDisplay& operator=(const SearchDisplay&) = delete;
  void show(std::uint64_t cpu, std::uint16_t t) {
    // Header and action line are both filled from the same message text.
    GetMessageTextOP(HARLUNE_MSG_OBJECT_SEARCH, header_, kSearchTextWidth + 1);
    GetMessageTextOP(HARLUNE_MSG_OBJECT_SEARCH, action_, kSearchTextWidth + 1);
    intptr_t window = 0;
    // A missing application window does not stop the search; the bar is then initialised with
    // window 0.
    if (failed(rms_AppWindowGet(&window))) window = 0;
    CThreadProgressBar_Init(bar_, cpu, header_, action_, window, t);
  }

 private:
  FerrigoProgressBar* bar_;
  char header_[kSearchTextWidth + 1] = {};
  char action_[kSearchTextWidth + 1] = {};
};

// Resolves the descriptor to a CPU and its program, then runs one server search per kind. All
// searches share one result vector, which is emptied only at the start.
std::uint64_t privObjectsSearch(std::uint16_t t, const OD* od, GlKindVector* kinds, std::int32_t argument1,
                                std::int32_t argument2, GlIdVector* result) {
  Call c(kSearch, t, TM_READ, Via::Server);  // works in t, never opens its own
  result->Clear();
  SearchDisplay display;
  if (od->objectType != kOdTypeCpu) return c.fail(kWrongObject, 11);
  std::uint64_t object = 0, cpu = 0, program = 0;
  if (std::uint64_t r = srv_OD_2_ObjectId(c.t(), od, &object); failed(r)) return c.callee(r, 16);
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 21);
  // Shown only now because the display needs the CPU, which the steps above have to find first.
  display.show(cpu, c.t());
  if (kindOf(object) != OK_CPU) return c.fail(kWrongObject, 34);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 31);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 32);
  // The wildcard is expanded in the caller's own vector, which afterwards lists the single kinds.
  // It counts only when it stands alone.
  if (kinds->Size() == 1 && kinds->At(0) == kAllKinds) {
    kinds->Clear();
    for (std::int32_t k = 0; k <= kLastKind; ++k)
      if (k != kAllKinds && k != OK_HIER_NODE) kinds->Add(k);
  }
  for (std::int32_t i = 0; i < kinds->Size(); ++i)
    if (std::uint64_t r = srv_ObjectsSearch(c.t(), program, kinds->At(i), argument1, argument2, result); failed(r))
      return c.callee(r, 41);
  // Chart bodies and programs are exchanged in place for their counterparts, through the same call
  // that led from the CPU to its program above.
  for (std::int32_t i = 0; i < result->Size(); ++i) {
    std::uint64_t& id = result->At(i);
    std::uint16_t k = kindOf(id);
    if (k == OK_JIX_BODY || k == OK_SFC_BODY || k == OK_PROGRAM)
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), id, &id); failed(r)) return c.callee(r, 51);
  }
  return c.ok();
}

std::uint64_t objectsSearch(const OD* od, GlKindVector* kinds, std::int32_t argument1, std::int32_t argument2,
                            GlIdVector* result, std::uint16_t t, std::int32_t mode) {
  // Done before the transaction begins, so a call that fails early does not leave the hits of a
  // previous search.
  if (result) result->Clear();
  Call c(kSearch, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!od || !kinds || !result) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t w = 0;
  // Growing the kind list can throw, and the exception must not travel out through the extern "C"
  // exports.
  try {
    w = privObjectsSearch(c.t(), od, kinds, argument1, argument2, result);
  } catch (const DLErrorBase&) {
    return c.fail(RES_NO_MEMORY, 3);  // the kinds could not grow
  }
  // An aborted search is passed on under its own id and location, not wrapped as a failed callee.
  if (isAnyOf(errorId(w), {RES_OK, RES_ABORTED})) return c.end(errorId(w), rms_ErrorLocationGet(w));
  return c.callee(w, 5);
}

}  // namespace

extern "C" {

// Adds an object to the server's selection, provided it has the same parent as the first object
// already there. The object's kind decides which link leads to that parent.
TALVEX_API TvResult gl_ObjectSelect(int32_t mode, TvObjectId object, TvTransaction t) {
  Call c(kObjectSelect, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint16_t link = 0;
  std::uint16_t k = kindOf(object);
  switch (k) {
    case OK_HIER_NODE:
    case OK_CHART:
    case OK_PROJECT:
      link = LK_HIERARCHY;
      break;
    case OK_BLOCK:
      link = LK_CONTENT;
      break;
    case OK_TEXT_BLOCK:
      link = LK_TEXT_BLOCK;
      break;
    default:
      return c.fail(RES_NOT_SUPPORTED, 2);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, object, &parent);
  // Only a chart may stand without a parent; it then counts as having parent 0.
  if (errorId(r) == TMS_NO_PARENT) {
    if (k != OK_CHART) return c.fail(RES_INVALID_VALUE, 3);
    parent = 0;
  } else if (failed(r)) {
    return c.callee(r, 4);
  }
  // A parent chart is replaced by its body, so an object linked to the chart and one linked to its
  // body compare as siblings.
  if (kindOf(parent) == OK_CHART)
    if (std::uint64_t rr = srv_ReplicationIdGet(c.t(), parent, &parent); failed(rr)) return c.callee(rr, 5);
  // The selection's parent is the parent of its first object; the selection
  // itself is kept by the server, so the parent is read from it.
  std::uint64_t first = 0, stored = 0;
  // Mode 1 empties the selection and lets the object set the parent, so the comparison below
  // holds.
  if (mode == 1) {
    if (std::uint64_t rr = srv_ObjectSelectionReset(c.t()); failed(rr)) return c.callee(rr, 5);
    stored = parent;
  } else {
    std::uint8_t cursor[8] = {};
    std::uint32_t e = errorId(srv_SelectedObjectsGet(c.t(), MODE_FIRST, 0, &first, cursor));
    if (e == 0 || e == RES_LAST_ITEM) {
      std::uint16_t fk = kindOf(first);
      // Chooses the link for the first selected object as the switch above does for the new one,
      // so both parents are found the same way.
      std::uint16_t flink = fk == OK_BLOCK ? LK_CONTENT : fk == OK_TEXT_BLOCK ? LK_TEXT_BLOCK : LK_HIERARCHY;
      // No parent becomes 0 here as well: two charts without parents both yield 0 and may be
      // selected together.
      if (failed(tms_PcLinkParentGet(c.t(), flink, first, &stored))) stored = 0;
      if (kindOf(stored) == OK_CHART && failed(srv_ReplicationIdGet(c.t(), stored, &stored))) stored = 0;
    } else {
      stored = parent;  // an empty selection takes any parent
    }
  }
  if (parent != stored) return c.fail(RES_NOT_ALLOWED, 11);
  // Passes 0 where privAsTaskObjectSelect passes its running count.
  if (std::uint64_t rr = srv_ObjectSelect(c.t(), object, 0, 0); failed(rr)) return c.callee(rr, 21);
  return c.end(0, 31);
}

TALVEX_API TvResult gl_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t) {
  const talvex::Serial serial;
  return familyGet(object, family, t, TM_READ);
}
// The gld_ twins of the readers differ from the gl_ ones only in asking for TM_READ_LIGHT.
TALVEX_API TvResult gld_CPUFamilyGet(TvObjectId object, int32_t* family, TvTransaction t) {
  const talvex::Serial serial;
  return familyGet(object, family, t, TM_READ_LIGHT);
}
TALVEX_API TvResult gl_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t) {
  const talvex::Serial serial;
  return pathGet(object, path, size, t, TM_READ);
}
TALVEX_API TvResult gld_PathGet(TvObjectId object, char* path, uint32_t size, TvTransaction t) {
  const talvex::Serial serial;
  return pathGet(object, path, size, t, TM_READ_LIGHT);
}

// criteria and blockTypeName may be null, which counts as empty, and the block type name is used
// for type 1 alone.
TALVEX_API TvResult gl_Select(int32_t mode, int32_t type, const char* criteria, TvObjectId owner,
                              const char* blockTypeName, char name[GL_SELECT_NAME_SIZE], TvObjectId* id, TvTransaction t) {
  const talvex::Serial serial;
  return select(mode, type, criteria, owner, blockTypeName, name, id, t);
}
TALVEX_API TvResult gl_AsTaskObjectSelect(int32_t mode, TvObjectId container, TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return asTaskObjectSelect(mode, container, object, t);
}
// Same call as gl_AsTaskObjectSelect, including the shared parent and count, so the two can extend
// one selection.
TALVEX_API TvResult gld_AsTaskObjectSelect(int32_t mode, TvObjectId container, TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return asTaskObjectSelect(mode, container, object, t);
}
// kinds is not const because a lone wildcard in it is replaced by the kinds it stands for.
TALVEX_API TvResult gl_ObjectsSearch(const OD* od, GlKindVector* kinds, int32_t argument1, int32_t argument2,
                                     GlIdVector* result, TvTransaction t) {
  const talvex::Serial serial;
  return objectsSearch(od, kinds, argument1, argument2, result, t, TM_READ);
}
TALVEX_API TvResult gld_ObjectsSearch(const OD* od, GlKindVector* kinds, int32_t argument1, int32_t argument2,
                                      GlIdVector* result, TvTransaction t) {
  const talvex::Serial serial;
  return objectsSearch(od, kinds, argument1, argument2, result, t, TM_READ_LIGHT);
}

}  // extern "C"

}  // namespace talvex::gl::select
