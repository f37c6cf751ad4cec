// The server's object model and its checks over a store. Each check is one
// part: one object (the lists it hangs in, the key entries naming it), or one
// key list; so the open runs them over the rows it loaded in one pass with
// look-ups, and a load of a part on first touch could run that part's check.
#include <quassel.h>
#include <quassel/model_checks.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <talvex/results.h>

#include "answer.h"
#include "model_checks_load.h"
#include "store.h"

namespace talvex::quassel::model_checks {

namespace {

enum : std::int32_t { F_MODEL_SET = 0xF0A81 };

// The model as the checks look it up: by link kind, by object kind and by key kind.
struct Model {
  std::unordered_map<std::uint16_t, std::unordered_set<std::uint32_t>> links;  // link -> parent << 16 | child
  std::unordered_map<std::uint16_t, std::vector<TmsModelHang>> hangs;          // by the hanging kind
  std::unordered_map<std::uint16_t, std::vector<TmsModelKey>> keysOfKind;      // by the named kind
  std::unordered_map<std::uint16_t, std::vector<TmsModelKey>> keysOfKeyKind;   // by the key kind
  bool empty() const { return links.empty() && hangs.empty() && keysOfKind.empty(); }
};

Model& model() {
  static Model m;
  return m;
}

// The object levels up o's owner chain (null: the chain ends before).
const Object* ownerUp(const Store& s, const Object& o, std::uint16_t levels) {
  const Object* at = &o;
  for (std::uint16_t i = 0; i < levels && at; ++i) at = at->owner ? s.find(at->owner) : nullptr;
  return at;
}

// Whether a key's text is the one a key rule reads from the record: the
// field's bytes up to the first NUL. A record too short to hold the field is
// of an older layout (grown when the open converts it): its text is not
// judged by the current layout.
bool saysText(const Object& o, const TmsModelKey& k, std::string_view key) {
  if (o.record.size() < std::size_t{k.offset} + k.width) return true;
  const char* at = reinterpret_cast<const char*>(o.record.data()) + k.offset;
  if (k.textForm == TMS_MODEL_TEXT_HEX_WORDS) {
    if (key.size() != std::size_t{k.width} * 2) return false;
    for (std::uint32_t w = 0; w < k.width / 4; ++w) {
      std::uint32_t v = 0;
      std::memcpy(&v, at + 4 * w, 4);
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(v));
      if (key.substr(8 * w, 8) != std::string_view(hex, 8)) return false;
    }
    return true;
  }
  const void* nul = std::memchr(at, 0, k.width);
  return key == std::string_view(at, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - at) : k.width);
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

// The links of kinds the model rules in which o is a child.
void checkLinks(const Store& s, const Model& m, const Object& o, Faults& f) {
  auto one = [&](std::uint16_t link, const LinkNode& n) {
    auto rule = m.links.find(link);
    if (rule == m.links.end()) return;
    const Object* parent = s.find(n.parent);
    const std::uint32_t pair = (std::uint32_t{parent ? parent->kind : 0u} << 16) | o.kind;
    if (!parent || !rule->second.count(pair)) f.add("a child of a kind its link kind never holds", o.id, o.kind);
  };
  if (o.childOf.parent) one(o.childLink, o.childOf);
  if (const ObjectExtra* x = o.extra())
    for (const ChildSlot& c : x->moreChildOf) one(c.link, c.node);
}

// The lists o must hang in.
void checkHangs(const Store& s, const Model& m, const Object& o, Faults& f) {
  auto rules = m.hangs.find(o.kind);
  if (rules == m.hangs.end()) return;
  const Object* owner = o.owner ? s.find(o.owner) : nullptr;
  for (const TmsModelHang& h : rules->second) {
    if (!owner || owner->kind != h.ownerKind) continue;
    const LinkNode* n = o.node(h.link);
    const Object* parent = n ? s.find(n->parent) : nullptr;
    if (!parent || (h.parentKind && parent->kind != h.parentKind)) f.add("an object that hangs under no parent", o.id, o.kind);
  }
}

// The key entries that must name o: exactly one per rule, with its record's text.
void checkNamedBy(const Store& s, const Model& m, const Object& o, Faults& f) {
  auto rules = m.keysOfKind.find(o.kind);
  if (rules == m.keysOfKind.end()) return;
  const Object* up = o.owner ? s.find(o.owner) : nullptr;
  for (const TmsModelKey& k : rules->second) {
    if (!up || up->kind != k.ownerKind) continue;
    const Object* owner = ownerUp(s, o, k.ownerLevels);
    if (owner && owner->kind != k.keyOwnerKind) owner = nullptr;
    std::size_t found = 0;
    bool sameText = false;
    auto one = [&](const KeyEntry* e) {
      const KeyList* l = e->list();
      if (!owner || l->kind() != k.keyKind || l->owner() != owner->id) return;
      ++found;
      sameText = saysText(o, k, e->key());
    };
    if (const KeyEntry* e = o.keyed()) one(e);
    for (const KeyEntry* e : o.moreKeyed()) one(e);
    if (found != 1) f.add(found ? "an object named by more than one key" : "an object its key does not name", o.id,
                          o.kind);
    else if (!sameText) f.add("a key whose text is not the name in the record", o.id, o.kind);
  }
}

// One key list of a kind the model rules: each entry names an object that a
// rule of the kind fits.
void checkKeyList(const Store& s, const Model& m, std::uint64_t owner, std::uint16_t kind, const KeyList& l,
                  Faults& f) {
  auto rules = m.keysOfKeyKind.find(kind);
  if (rules == m.keysOfKeyKind.end()) return;
  const Object* listOwner = s.find(owner);
  if (!listOwner) return;
  bool ruled = false;
  for (const TmsModelKey& k : rules->second) ruled = ruled || k.keyOwnerKind == listOwner->kind;
  if (!ruled) return;
  for (const KeyEntry& e : l) {
    const Object* o = s.find(e.id());
    const Object* itsOwner = o && o->owner ? s.find(o->owner) : nullptr;
    bool fits = false;
    for (const TmsModelKey& k : rules->second) {
      if (!o || o->kind != k.kind || k.keyOwnerKind != listOwner->kind || !itsOwner ||
          itsOwner->kind != k.ownerKind)
        continue;
      const Object* up = ownerUp(s, *o, k.ownerLevels);
      if (up && up->id == owner && saysText(*o, k, e.key())) fits = true;
    }
    if (!fits) f.add("a key entry that names no object of its kind by its text", e.id(), kind);
    if (f.full()) return;
  }
}

void checkAll(const Store& s, Faults& f) {
  const Model& m = model();
  if (m.empty()) return;
  s.forEachObject([&](const Object& o) {
    if (f.full()) return;
    checkLinks(s, m, o, f);
    checkHangs(s, m, o, f);
    checkNamedBy(s, m, o, f);
  });
  if (m.keysOfKeyKind.empty()) return;
  s.forEachKeyListUnordered([&](std::uint64_t owner, std::uint16_t kind, const KeyList& l) {
    if (!f.full()) checkKeyList(s, m, owner, kind, l, f);
  });
}

}  // namespace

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
  for (std::uint32_t i = 0; i < in->linkCount; ++i)
    m.links[in->links[i].link].insert((std::uint32_t{in->links[i].parentKind} << 16) | in->links[i].childKind);
  for (std::uint32_t i = 0; i < in->hangCount; ++i) m.hangs[in->hangs[i].kind].push_back(in->hangs[i]);
  for (std::uint32_t i = 0; i < in->keyCount; ++i) {
    m.keysOfKind[in->keys[i].kind].push_back(in->keys[i]);
    m.keysOfKeyKind[in->keys[i].keyKind].push_back(in->keys[i]);
  }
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
