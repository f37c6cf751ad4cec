// One step of a filtered child walk with the facts a reader of every child
// reads next, gathered in the same call.
#include <quassel.h>
#include <quassel/checked_read.h>
#include <quassel/child_facts.h>

#include <algorithm>
#include <cstring>

#include <talvex/results.h>

#include "../common/byte_clear.h"
#include "answer.h"
#include "binary_keys.h"
#include "child_links_walk.h"
#include "filtered_step.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::checkedObject;
using talvex::quassel::injector;
using talvex::quassel::Object;
using talvex::quassel::Store;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_CHILD_FACTS = 0xF0A51 };

// A record read as tms_ObjectReadChecked reads it: the usual case (a live
// object of the kind, long enough) here; every other case by that function,
// whose answer is then the part's word. *found: the object read in the usual
// case (else null).
std::uint64_t checkedRead(const Store& s, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint32_t size,
                          const void** record, const Object** found = nullptr) {
  const Object* o = nullptr;
  if (!checkedObject(s, id, kind, size, &o)) {
    *record = o->record.data();
    if (found) *found = o;
    return 0;
  }
  if (found) *found = nullptr;
  return tms_ObjectReadChecked(t, id, kind, size, record);
}

// A record read by checkedRead that succeeded, kept for the store and the
// generation it was read at: while the store is unchanged the same read finds
// the same live object, kind and record (every change of objects and
// records gives another generation, and generations differ between stores).
// The walked parent, and the block type most blocks of a chart share, are
// read by every step of a walk.
struct KeptRead {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t id = 0;
  const Object* object = nullptr;
  std::uint32_t size = 0;
  std::uint16_t kind = 0;
};
KeptRead g_parentRead;
KeptRead g_refRead;

[[gnu::always_inline]] inline std::uint64_t keptRead(KeptRead& k, const Store& s, std::uint16_t t, std::uint64_t id, std::uint16_t kind,
                       std::uint32_t size, const void** record, const Object** found = nullptr) {
  if (k.id == id && k.generation == s.generation() && k.store == &s && k.kind == kind && k.size == size) {
    *record = k.object->record.data();
    if (found) *found = k.object;
    return 0;
  }
  const Object* o = nullptr;
  const std::uint64_t w = checkedRead(s, t, id, kind, size, record, &o);
  if (o) k = KeptRead{&s, s.generation(), id, o, size, kind};
  if (found) *found = o;
  return w;
}

// The size of an object's key list of a kind, as tms_KeyCountGet counts it
// for a live object: only an object with extras owns key lists.
[[gnu::always_inline]] inline std::uint32_t keyCount(const Store& s, const Object* o, std::uint64_t id,
                                                   std::uint16_t keyKind) {
  const std::uint64_t owner = talvex::quassel::binaryKeyKind(keyKind) ? talvex::quassel::keyOwnerFor(keyKind, id) : id;
  const Object* k = owner == id && o ? o : s.find(owner);
  if (!k || !k->hasExtra) return 0;
  const auto* l = s.keys(owner, keyKind);
  const std::size_t n = l ? l->size() : 0;
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

// The key count of the object a walked child's record names, kept for the
// store generation it was counted at: the blocks of a chart name a few block
// types, whose counts stay as they are while the store is unchanged (every
// change of keys, objects and extras gives another generation).
struct RefKeysKept {
  std::uint64_t generation = 0;
  std::uint64_t id = 0;
  std::uint16_t keyKind = 0;
  std::uint32_t count = 0;
};
RefKeysKept g_refKeys;

[[gnu::always_inline]] inline std::uint32_t refKeyCount(const Store& s, const Object* o, std::uint64_t id,
                                                      std::uint16_t keyKind) {
  RefKeysKept& k = g_refKeys;
  if (k.id != id || k.keyKind != keyKind || k.generation != s.generation())
    k = RefKeysKept{s.generation(), id, keyKind, keyCount(s, o, id, keyKind)};
  return k.count;
}

// The list of an object's children over link, as Object::head finds it, with
// the common cases (no children, the inline list) read in place.
[[gnu::always_inline]] inline const talvex::quassel::ListHead* headOf(const Object* o, std::uint16_t link) {
  if (!o->parentOf.count) return nullptr;
  if (o->parentLink == link) return &o->parentOf;
  return o->hasExtra ? o->head(link) : nullptr;
}

// A fault armed for the call a part stands for, met by that part. Nothing is
// armed on nearly every step: that test stays in the caller.
[[gnu::noinline]] std::uint64_t armedFault(const char* call) {
  if (std::uint32_t e = injector().hit(call)) return answer(e, F_CHILD_FACTS);
  return 0;
}
inline std::uint64_t fault(const char* call) { return talvex::quassel::injectionOn ? armedFault(call) : 0; }

// The walked child's own record, read as checkedRead reads it, from the live
// object the step has just found (o, whose kind is the asked kind, not 0):
// only its size is left to check. A record too short is answered by
// tms_ObjectReadChecked, as checkedRead answers it.
std::uint64_t ownRecord(const Object* o, std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint32_t size,
                        const void** record) {
  if (o->record.size() >= size) {
    *record = o->record.data();
    return 0;
  }
  return tms_ObjectReadChecked(t, id, kind, size, record);
}

// The child after o over link (0: none), read in place for the usual child
// of one link kind.
[[gnu::always_inline]] inline std::uint64_t nextOf(const Object* o, std::uint16_t link) {
  if (o->childOf.parent && o->childLink == link) return o->childOf.next;
  const talvex::quassel::LinkNode* n = o->node(link);
  return n ? n->next : 0;
}

// The lines the walk's next steps read, asked of the processor while the
// reader works on the child just delivered (o). The next step delivers the
// child after it, whose slot and record line its filter read in this step;
// the step after that has its filter and its facts read the child two ahead:
// its slot (asked for by the walk's step before this one), its record, its
// extras and its key list. So: the record lines of the next child the
// reader goes on to read, those of the child two ahead with its extras and
// the place of its key list, and the slot of the child three ahead. A hint
// only: it changes nothing and answers nothing.
void stepAhead(const Store& s, const Object* o, std::uint16_t link, const TmsChildQuery& q) {
  auto lines = [&](const Object* c) {
    std::size_t size = 64;
    for (int i = 0; i < 2; ++i)
      if (q.kinds[i] && c->kind == q.kinds[i]) size = q.sizes[i];
    const std::uint8_t* bytes = c->record.data();
    const std::size_t end = std::min<std::size_t>(c->record.size(), std::min<std::size_t>(size, 1024));
    for (std::size_t at = 0; at < end; at += 64) __builtin_prefetch(bytes + at);
  };
  const std::uint64_t n1 = nextOf(o, link);
  const Object* o1 = n1 ? s.find(n1) : nullptr;
  if (!o1) return;
  lines(o1);
  const std::uint64_t n2 = nextOf(o1, link);
  const Object* o2 = n2 ? s.find(n2) : nullptr;
  if (!o2) return;
  lines(o2);
  if (const void* x = o2->extraBlock()) __builtin_prefetch(x);
  if (q.keyKind && o2->hasExtra) s.keysPrefetch(n2, q.keyKind);
  if (const std::uint64_t n3 = nextOf(o2, link)) s.loadPrefetch(n3);
}

}  // namespace

extern "C" {

uint64_t tms_PcLinkNextWithFacts(uint16_t t, int32_t mode, uint16_t link, uint64_t parent,
                                 int32_t (*filter)(uint16_t, uint64_t), void* cursor, const TmsChildQuery* query,
                                 TmsChildFacts* facts) {
  QUASSEL_INJECT("tms_PcLinkNextWithFacts", F_CHILD_FACTS);
  if (!query || !facts) return answer(TMS_BAD_ARGUMENT, F_CHILD_FACTS);
  talvex::standin::clearBytes(facts, sizeof *facts);
  // The step itself is the filtered walk's, answer and all; a fault armed for
  // that walk's function is met here, as at that function's entry.
  QUASSEL_INJECT("tms_PcLinkNextWithFilter", talvex::quassel::kFilteredStepFid);
  const Object* o = nullptr;
  const std::uint64_t r = talvex::quassel::filteredStep(t, mode, link, parent, filter, cursor, &facts->child, &o);
  const std::uint32_t e = static_cast<std::uint32_t>(r);
  if ((e != TMS_LINK_CHILD && e != TMS_LINK_LAST) || !facts->child) return r;
  const Store& s = store();
  if (!o) o = s.find(facts->child);  // the step did not keep it
  if (!o) return r;  // a delivered child is live; the reader's own reads tell otherwise
  facts->kind = o->kind;
  const TmsChildQuery& q = *query;
  if (e == TMS_LINK_CHILD) stepAhead(s, o, link, q);
  int which = -1;
  for (int i = 0; i < 2 && which < 0; ++i)
    if (q.kinds[i] && o->kind == q.kinds[i]) which = i;
  if (which < 0) return r;
  facts->recordWord = ownRecord(o, t, facts->child, q.kinds[which], q.sizes[which], &facts->record);
  if (which != 0) return r;

  // In the order a reader of the child makes the calls: its keys, the list's
  // size, the record it names and that object's keys, whether the other list
  // has children, the parent.
  if (q.keyKind && !(facts->keysWord = fault("tms_KeyCountGet")))
    facts->keys = keyCount(s, o, facts->child, q.keyKind);
  if (q.counted != TMS_FACT_LINK_NONE && !(facts->countWord = fault("tms_PcLinkCount"))) {
    const auto* h = headOf(o, q.counted);
    facts->count = h ? h->count : 0;
  }
  if (q.refKind && facts->record && q.refOffset + 8 <= o->record.size()) {
    std::memcpy(&facts->ref, static_cast<const std::uint8_t*>(facts->record) + q.refOffset, 8);
    const Object* ref = nullptr;
    facts->refWord = keptRead(g_refRead, s, t, facts->ref, q.refKind, q.refSize, &facts->refRecord, &ref);
    // The named object's keys are counted where its record was read (a
    // reader goes on to them only then).
    // A part left to the reader meets its fault where the reader takes it.
    if (q.keyKind && facts->refWord == 0) {
      if (q.late & TMS_FACT_LATE_REF_KEYS) facts->late |= TMS_FACT_LATE_REF_KEYS;
      else facts->refKeysWord = fault("tms_KeyCountGet");
      if (!facts->refKeysWord) facts->refKeys = refKeyCount(s, ref, facts->ref, q.keyKind);
    }
  }
  if (q.checked != TMS_FACT_LINK_NONE) {
    if (q.late & TMS_FACT_LATE_CHECK) facts->late |= TMS_FACT_LATE_CHECK;
    else facts->checkWord = fault("tms_PcLinkChildCheck");
    if (!facts->checkWord) facts->hasChildren = headOf(o, q.checked) ? 1 : 0;
  }
  if (q.parentKind)
    facts->parentWord = keptRead(g_parentRead, s, t, parent, q.parentKind, q.parentSize, &facts->parentRecord);
  // What the child's children are linked to, walked from the child in hand.
  // Left to the reader only when every id is kept: a reader that finds more
  // asks the store itself, and meets the call's fault there.
  if (q.linksKind) {
    const bool late = q.late & TMS_FACT_LATE_LINKS;
    if (!late) facts->linksWord = fault("tms_PcLinkChildLinksGet");
    if (!facts->linksWord) {
      if (std::uint32_t e = talvex::quassel::childLinks(s, o, q.linksLink, q.linksKind, q.linksChildLink,
                                                         q.linksInverse, facts->links, TMS_FACT_LINKS_MAX,
                                                         &facts->linkCount))
        facts->linksWord = answer(e, F_CHILD_FACTS);
      if (late && facts->linkCount <= TMS_FACT_LINKS_MAX) facts->late |= TMS_FACT_LATE_LINKS;
    }
  }
  return r;
}

uint64_t tms_ChildFactTake(TmsChildFacts* facts, uint32_t part) {
  if (!facts || (part != TMS_FACT_LATE_CHECK && part != TMS_FACT_LATE_REF_KEYS && part != TMS_FACT_LATE_LINKS) ||
      !(facts->late & part))
    return answer(TMS_BAD_ARGUMENT, F_CHILD_FACTS);
  facts->late &= ~part;
  if (part == TMS_FACT_LATE_LINKS) {
    // The call's fault comes before its walk, and so before a failure the
    // walk found.
    if (std::uint64_t w = fault("tms_PcLinkChildLinksGet")) {
      facts->linksWord = w;
      facts->linkCount = 0;
    }
    return facts->linksWord;
  }
  if (part == TMS_FACT_LATE_CHECK) {
    if ((facts->checkWord = fault("tms_PcLinkChildCheck"))) {
      facts->hasChildren = 0;
      return facts->checkWord;
    }
    return facts->hasChildren ? 0 : TMS_LINK_NONE;
  }
  if ((facts->refKeysWord = fault("tms_KeyCountGet"))) facts->refKeys = 0;
  return facts->refKeysWord;
}

}  // extern "C"
