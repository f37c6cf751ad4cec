// The server's object model and its checks over a store, one part at a time:
// one object, or one key list. A part's check reads the rest of the store
// only through look-ups (an object by its id, a list by its owner and kind,
// an entry of a list by its text and id), never a walk over every object or
// list, so a store that builds a part when it is first read checks that part
// as it builds it, and the open's check of every row is the union of the
// parts' checks.
//
// An object's check reads its parents over the link kinds the model rules,
// its owner chain as far as a rule reaches, and per key rule the one list
// the rule names: the entry (its record's text, its id) must be there. It
// does not read the object's own pointers to the entries naming it: a store
// that builds lists on first use cannot set them without building every list
// that may name the object. That entry is the only one of its kind naming
// the object, by the key lists' check: each entry of a ruled list must name
// an object whose rule puts it in that list (its owner that many levels up)
// with that text. An entry in another owner's list therefore fails that
// list's check, and in the rule's own list the only text that passes is the
// record's, which the list holds once for an id (the model keeps one rule per
// kind, owner kind, key kind and key owner kind). A record too short for the
// field is not judged by its text: then the rule's list is walked for
// entries with the object's id, and exactly one must be there (rare: an
// older layout, grown when the open converts it).
//
// In a store that builds its parts on first use, no check builds a key list
// and a key list's check builds no page: an object whose rule's list is not
// built yet waits for that list, an entry whose object (or an owner its rule
// reads up the object's chain) lies in a page not built yet waits for that
// page (Store::waitForList, waitForObject), so that each entry and the object
// it names are checked when the second of the two is built, and what still
// waits when everything is built is checked by loadAll. A part that failed is
// passed over: every read of it answers its failure.
#include <quassel.h>
#include <quassel/model_checks.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <talvex/results.h>

#include "answer.h"
#include "model_checks_load.h"
#include "store.h"

namespace talvex::quassel::model_checks {

namespace {

enum : std::int32_t { F_MODEL_SET = 0xF0A81 };

// The rules of one object kind.
struct KindRules {
  std::vector<TmsModelHang> hangs;  // the lists it must hang in
  std::vector<TmsModelKey> keys;    // the key entries that must name it
};

// The model as the checks look it up: by link kind, by object kind and by key
// kind, each a table indexed by the kind and as long as the largest kind the
// model names (kinds are small numbers), so that a part's check finds its
// rules without hashing.
struct Model {
  std::vector<std::unordered_set<std::uint32_t>> links;  // by link kind: parent << 16 | child
  std::vector<KindRules> kinds;                           // by the object's kind
  std::vector<std::vector<TmsModelKey>> keysOfKeyKind;    // by the key kind
  bool hasKeys = false;
  bool empty() const { return links.empty() && kinds.empty(); }
  // The pair set of a ruled link kind, else null.
  const std::unordered_set<std::uint32_t>* link(std::uint16_t kind) const {
    return kind < links.size() && !links[kind].empty() ? &links[kind] : nullptr;
  }
  const KindRules* rules(std::uint16_t kind) const { return kind < kinds.size() ? &kinds[kind] : nullptr; }
  const std::vector<TmsModelKey>* keyRules(std::uint16_t keyKind) const {
    return keyKind < keysOfKeyKind.size() && !keysOfKeyKind[keyKind].empty() ? &keysOfKeyKind[keyKind] : nullptr;
  }
};

Model& model() {
  static Model m;
  return m;
}


// A check's look-up of an object another part may hold (an entry's object,
// an object's owner or parent): the object (null: there is none), or stop
// when its page is not built (the check then waits for it, w) or failed
// (passed over: every read of it answers its failure). No page is built for
// a check, so that building one part never builds another.
const Object* entryObject(const Store& s, std::uint64_t id, const Store::PartWait& w, bool* stop) {
  const Object* o = nullptr;
  switch (s.objectState(id, &o)) {
    case Store::PartState::kUnbuilt:
      s.waitForObject(id, w);
      *stop = true;
      return nullptr;
    case Store::PartState::kFailed:
      *stop = true;
      return nullptr;
    default:
      return o;
  }
}

// The object levels up o's owner chain (null: the chain ends before), or
// stop as entryObject does.
const Object* ownerUp(const Store& s, const Object& o, std::uint16_t levels, const Store::PartWait& w, bool* stop) {
  const Object* at = &o;
  for (std::uint16_t i = 0; i < levels && at && !*stop; ++i) at = at->owner ? entryObject(s, at->owner, w, stop) : nullptr;
  return *stop ? nullptr : at;
}

// Collects faults: the open stops at the first, the control gathers a few.
class Faults {
 public:
  explicit Faults(std::size_t most) : most_(most) {}
  bool full() const { return count_ >= most_; }
  bool any() const { return count_ > 0; }
  void add(const char* what, std::uint64_t id, std::uint16_t kind) {
    ++count_;
    if (most_ <= 1) return;  // the open needs no text
    char line[160];
    std::snprintf(line, sizeof line, "%s: %llu (kind %u)\n", what, static_cast<unsigned long long>(id), kind);
    text_ += line;
  }
  const std::string& text() const { return text_; }

 private:
  std::size_t most_;
  std::size_t count_ = 0;
  std::string text_;
};

// The links of kinds the model rules in which o is a child. Answers o's
// parent over its first link (null: none, or not found), which the hanging
// rules mostly ask for again; stops as entryObject does.
const Object* checkLinks(const Store& s, const Model& m, const Object& o, const Store::PartWait& w, bool* stop,
                         Faults& f) {
  const Object* first = nullptr;
  auto one = [&](std::uint16_t link, const LinkNode& n) {
    const std::unordered_set<std::uint32_t>* pairs = m.link(link);
    if (!pairs || *stop) return static_cast<const Object*>(nullptr);
    const Object* parent = entryObject(s, n.parent, w, stop);
    if (*stop) return static_cast<const Object*>(nullptr);
    const std::uint32_t pair = (std::uint32_t{parent ? parent->kind : 0u} << 16) | o.kind;
    if (!parent || !pairs->count(pair)) f.add("a child of a kind its link kind never holds", o.id, o.kind);
    return parent;
  };
  if (o.childOf.parent) first = one(o.childLink, o.childOf);
  if (const ObjectExtra* x = o.extra())
    for (const ChildSlot& c : x->moreChildOf) one(c.link, c.node);
  return first;
}

// The lists o must hang in (owner: o's owner; firstParent: its parent over
// its first link, when known).
void checkHangs(const Store& s, const KindRules& r, const Object& o, const Object* owner, const Object* firstParent,
                const Store::PartWait& w, bool* stop, Faults& f) {
  for (const TmsModelHang& h : r.hangs) {
    if (!owner || owner->kind != h.ownerKind) continue;
    const LinkNode* n = o.node(h.link);
    const Object* parent = !n ? nullptr : firstParent && n == &o.childOf ? firstParent : entryObject(s, n->parent, w, stop);
    if (*stop) return;
    if (!parent || (h.parentKind && parent->kind != h.parentKind)) f.add("an object that hangs under no parent", o.id, o.kind);
  }
}

// The longest key text (a key holds at most 255 bytes), and the buffer a
// text of words is written into: room for one byte more, so that a field of
// more words than a key holds gives a text that no key says.
constexpr std::size_t kKeyMost = 255;
using TextBuffer = char[kKeyMost + 1];

// The text a key rule reads from o's record: the padded field up to its first
// NUL, or its 32-bit words as 8 upper-case hex digits each (written into
// buf). Not judged when the record is too short to hold the field: it is of
// an older layout (grown when the open converts it).
struct RuleText {
  bool judged = false;
  std::string_view text;
};
RuleText ruleText(const Object& o, const TmsModelKey& k, TextBuffer& buf) {
  if (o.record.size() < std::size_t{k.offset} + k.width) return {};
  const char* at = reinterpret_cast<const char*>(o.record.data()) + k.offset;
  if (k.textForm != TMS_MODEL_TEXT_HEX_WORDS) {
    const void* nul = std::memchr(at, 0, k.width);
    return {true, std::string_view(at, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - at) : k.width)};
  }
  const std::size_t words = k.width / 4;
  if (words * 8 > kKeyMost) {
    std::memset(buf, '-', sizeof buf);
    return {true, std::string_view(buf, sizeof buf)};
  }
  for (std::size_t w = 0; w < words; ++w) {
    std::uint32_t v = 0;
    std::memcpy(&v, at + 4 * w, 4);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(v));
    std::memcpy(buf + 8 * w, hex, 8);
  }
  return {true, std::string_view(buf, 8 * words)};
}

// Whether a key's text is the one the rule reads from o's record (a record
// too short for the field says any text).
bool saysText(const Object& o, const TmsModelKey& k, std::string_view key) {
  TextBuffer buf;
  const RuleText t = ruleText(o, k, buf);
  return !t.judged || t.text == key;
}

// The key entry that must name o by rule k (keyed: o's owner): the entry of
// the rule's list with the record's text and o's id (a look-up in that one
// list); for a record too short to judge the text, exactly one entry of that
// list with o's id (the list walked: rare). That no further entry names o
// follows from the key lists' own check (see the file's head). A list not
// built yet is not built for it: the check waits for it (rule: the rule's
// index among o's kind's, for the wait), and one that failed is passed over.
void checkNamedBy(const Store& s, const TmsModelKey& k, std::size_t rule, const Object& o, const Object* owner,
                  const Store::PartWait& w, bool* stop, Faults& f);
std::uint32_t objectWait(const Store& s, const Store::PartWait& w);

std::uint32_t namedByWait(const Store& s, const Store::PartWait& w) {
  const Model& m = model();
  const Object* o = s.find(w.a);
  const KindRules* r = o ? m.rules(o->kind) : nullptr;
  if (!r || w.b >= r->keys.size()) return 0;
  // The owner chain was built when the check first ran (it waited for the
  // list only then); should a part of it have failed since, it is passed over.
  const Store::PartWait again{objectWait, o->id, 0};
  bool stop = false;
  const Object* owner = o->owner ? entryObject(s, o->owner, again, &stop) : nullptr;
  Faults f(1);
  if (!stop) checkNamedBy(s, r->keys[w.b], w.b, *o, owner, again, &stop, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

void checkNamedBy(const Store& s, const TmsModelKey& k, std::size_t rule, const Object& o, const Object* owner,
                  const Store::PartWait& w, bool* stop, Faults& f) {
  if (!owner || owner->kind != k.ownerKind) return;
  const Object* keyOwner = k.ownerLevels == 1 ? owner : ownerUp(s, *owner, k.ownerLevels - 1, w, stop);
  if (*stop) return;
  const KeyList* l = nullptr;
  if (keyOwner && keyOwner->kind == k.keyOwnerKind) {
    switch (s.listState(keyOwner->id, k.keyKind, &l)) {
      case Store::PartState::kUnbuilt:
        s.waitForList(keyOwner->id, k.keyKind, {namedByWait, o.id, rule});
        return;
      case Store::PartState::kFailed:
        return;
      default:
        break;
    }
  }
  TextBuffer buf;
  const RuleText t = ruleText(o, k, buf);
  if (t.judged) {
    if (!l || !l->entry(t.text, o.id)) f.add("an object no key names by the text in its record", o.id, o.kind);
    return;
  }
  std::size_t found = 0;
  if (l)
    for (const KeyEntry& e : *l) found += e.id() == o.id;
  if (found != 1)
    f.add(found ? "an object named by more than one key" : "an object its key does not name", o.id, o.kind);
}

// One entry e of a key list of the model's key kind (rules): it names an
// object that a rule of the kind fits, the rule's owner up the object's chain
// being the list's owner. One that fits none is a fault when the model rules
// lists of the owner's kind. Waits for the page of the object, of an owner
// up its chain, or (for one that fits none) of the list's owner, when not
// built.
void checkEntry(const Store& s, const std::vector<TmsModelKey>& rules, const KeyEntry& e, Faults& f);

std::uint32_t entryWait(const Store& s, const Store::PartWait& w) {
  const auto* e = reinterpret_cast<const KeyEntry*>(w.a);
  const std::vector<TmsModelKey>* rules = model().keyRules(e->list()->kind());
  if (!rules) return 0;
  Faults f(1);
  checkEntry(s, *rules, *e, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

void checkEntry(const Store& s, const std::vector<TmsModelKey>& rules, const KeyEntry& e, Faults& f) {
  const Store::PartWait w{entryWait, reinterpret_cast<std::uint64_t>(&e), 0};
  const std::uint64_t owner = e.list()->owner();
  bool stop = false;
  const Object* o = entryObject(s, e.id(), w, &stop);
  const Object* itsOwner = o && o->owner ? entryObject(s, o->owner, w, &stop) : nullptr;
  if (stop) return;
  for (const TmsModelKey& k : rules) {
    if (!o || o->kind != k.kind || !itsOwner || itsOwner->kind != k.ownerKind) continue;
    const Object* up = itsOwner;
    for (std::uint16_t i = 1; i < k.ownerLevels && up; ++i) up = up->owner ? entryObject(s, up->owner, w, &stop) : nullptr;
    if (stop) return;
    if (up && up->id == owner && up->kind == k.keyOwnerKind && saysText(*o, k, e.key())) return;
  }
  // It fits no rule: a fault in a list the model rules (one without a live
  // owner is refused by the load as every such list is).
  const Object* listOwner = entryObject(s, owner, w, &stop);
  if (!listOwner) return;
  for (const TmsModelKey& k : rules)
    if (k.keyOwnerKind == listOwner->kind) {
      f.add("a key entry that names no object of its kind by its text", e.id(), e.list()->kind());
      return;
    }
}

// One key list of a kind the model rules: each entry names an object that a
// rule of the kind fits.
void checkKeyList(const Store& s, const Model& m, const KeyList& l, Faults& f) {
  const std::vector<TmsModelKey>* rules = m.keyRules(l.kind());
  if (!rules) return;
  for (const KeyEntry& e : l) {
    checkEntry(s, *rules, e, f);
    if (f.full()) return;
  }
}

// One object's part: the lists it hangs in, the key entries that must name it.
void checkObject(const Store& s, const Model& m, const Object& o, Faults& f);

// An object's check that waited for the page of its owner, a parent or an
// owner up the chain: run again, whole, now that the page is built (it may
// wait again, for the next page it needs).
std::uint32_t objectWait(const Store& s, const Store::PartWait& w) {
  const Object* o = nullptr;
  if (s.objectState(w.a, &o) != Store::PartState::kBuilt || !o) return 0;
  Faults f(1);
  checkObject(s, model(), *o, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

void checkObject(const Store& s, const Model& m, const Object& o, Faults& f) {
  if (!o.alive) return;
  // The objects it reads of other parts (parents, owners) are not built for
  // it: when one's page is not built yet the check waits for that page and
  // runs again then (objectWait).
  const Store::PartWait w{objectWait, o.id, 0};
  bool stop = false;
  const Object* firstParent = checkLinks(s, m, o, w, &stop, f);
  if (stop) return;
  const KindRules* r = m.rules(o.kind);
  if (!r || (r->hangs.empty() && r->keys.empty())) return;
  const Object* owner = o.owner ? entryObject(s, o.owner, w, &stop) : nullptr;
  if (stop) return;
  checkHangs(s, *r, o, owner, firstParent, w, &stop, f);
  for (std::size_t i = 0; i < r->keys.size() && !stop; ++i) checkNamedBy(s, r->keys[i], i, o, owner, w, &stop, f);
}

// Every part of the store: each live object, then each key list.
void checkAll(const Store& s, Faults& f) {
  const Model& m = model();
  if (m.empty()) return;
  s.forEachObject([&](const Object& o) {
    if (!f.full()) checkObject(s, m, o, f);
  });
  if (!m.hasKeys) return;
  s.forEachKeyListUnordered([&](std::uint64_t, std::uint16_t, const KeyList& l) {
    if (!f.full()) checkKeyList(s, m, l, f);
  });
}

}  // namespace

std::uint32_t objectPartCheck(const Store& s, const Object& o) {
  const Model& m = model();
  if (m.empty()) return 0;
  Faults f(1);
  checkObject(s, m, o, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

std::uint32_t keyListPartCheck(const Store& s, const KeyList& l) {
  const Model& m = model();
  if (!m.hasKeys || l.empty()) return 0;
  Faults f(1);
  checkKeyList(s, m, l, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

std::uint32_t loadedRowsCheck(const Store& s) {
  Faults f(1);
  checkAll(s, f);
  return f.any() ? TMS_DB_DAMAGED : 0;
}

namespace {

// Copies a model into the form the checks look it up in; null: no model.
std::uint64_t modelSet(const TmsModel* in) {
  if (!in) {
    model() = Model{};
    return 0;
  }
  if ((!in->links && in->linkCount) || (!in->hangs && in->hangCount) || (!in->keys && in->keyCount))
    return answer(TMS_BAD_ARGUMENT, F_MODEL_SET);
  for (std::uint32_t i = 0; i < in->keyCount; ++i)
    if ((in->keys[i].textForm != TMS_MODEL_TEXT_PADDED && in->keys[i].textForm != TMS_MODEL_TEXT_HEX_WORDS) ||
        in->keys[i].ownerLevels == 0 || in->keys[i].width == 0 ||
        (in->keys[i].textForm == TMS_MODEL_TEXT_HEX_WORDS && in->keys[i].width % 4))
      return answer(TMS_BAD_ARGUMENT, F_MODEL_SET);
  Model m;
  auto at = [](auto& table, std::uint16_t kind) -> auto& {
    if (kind >= table.size()) table.resize(std::size_t{kind} + 1);
    return table[kind];
  };
  for (std::uint32_t i = 0; i < in->linkCount; ++i)
    at(m.links, in->links[i].link).insert((std::uint32_t{in->links[i].parentKind} << 16) | in->links[i].childKind);
  for (std::uint32_t i = 0; i < in->hangCount; ++i) at(m.kinds, in->hangs[i].kind).hangs.push_back(in->hangs[i]);
  for (std::uint32_t i = 0; i < in->keyCount; ++i) {
    at(m.kinds, in->keys[i].kind).keys.push_back(in->keys[i]);
    at(m.keysOfKeyKind, in->keys[i].keyKind).push_back(in->keys[i]);
  }
  m.hasKeys = in->keyCount > 0;
  model() = std::move(m);
  return 0;
}

std::string faultsText() {
  Faults f(20);
  checkAll(store(), f);
  return f.text();
}

}  // namespace

}  // namespace talvex::quassel::model_checks

extern "C" {

uint64_t tms_ModelSet(const TmsModel* model) { return talvex::quassel::model_checks::modelSet(model); }

const char* quassel_ctl_ModelFaults(void) {
  static std::string text;
  text = talvex::quassel::model_checks::faultsText();
  return text.c_str();
}

}  // extern "C"
