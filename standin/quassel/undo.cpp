// Undo and redo of committed top-level transactions.
//
// A top-level commit keeps its journal as one step of the history instead of
// dropping it. Undoing a step applies its entries and flag changes newest
// first, exactly as an abort would, and keeps the inverse of every one as the
// step that redoes it. Objects deleted by a step stay in the store, dead, as
// long as a step of the history can bring them back.
#include <quassel.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <talvex/results.h>

#include "store.h"
#include "../common/inject.h"
#include "answer.h"

namespace talvex::quassel {

namespace {

// Ids of the objects a step creates or deletes: those a later undo or redo
// may have to bring back.
template <typename F>
void forEachHeld(const Step& step, F f) {
  for (const Undo& u : step.entries) {
    if (const auto* c = std::get_if<UndoCreate>(&u)) f(c->id);
    else if (const auto* d = std::get_if<UndoDelete>(&u)) f(d->id);
  }
}

// The key entry a journal entry names (null: it names none).
const KeyChange* keyChangeOf(const Undo& u) {
  if (const auto* a = std::get_if<UndoKeyAdd>(&u)) return a->change;
  if (const auto* r = std::get_if<UndoKeyRemove>(&u)) return r->change;
  if (const auto* d = std::get_if<UndoKeyData>(&u)) return d->change;
  return nullptr;
}

// The same key entry (owner, kind, text, id).
bool sameEntry(const KeyChange& a, const KeyChange& b) {
  return a.id == b.id && a.owner == b.owner && a.kind == b.kind && a.key.view() == b.key.view();
}

// Drops from a committed step the data changes that an undo of the step does
// not need: once the step has added an entry or changed its data, a later
// change of its data is undone by the earlier entry anyway (the undo of an
// addition removes the entry whatever its data, that of a data change puts
// back the data from before it). A redo is made at the undo from the state
// the step left, so it puts back the same final data. What the step touched
// stays the same set of rows and objects, in the same order of first
// appearance, and each flag change keeps its place among the entries kept.
// Notes whether the step creates or deletes an object. Then a large step
// gives back the room it does not use (a small one keeps it for its slot's
// next step).
void compactStep(Step& whole) {
  std::vector<Undo>& step = whole.entries;
  std::size_t named = 0;
  bool anyData = false, holds = false;
  for (const Undo& u : step) {
    named += keyChangeOf(u) != nullptr;
    anyData |= std::holds_alternative<UndoKeyData>(u);
    holds |= std::holds_alternative<UndoCreate>(u) || std::holds_alternative<UndoDelete>(u);
  }
  whole.holds = holds;
  if (anyData) {
    // Per key entry the step names (found by its owner, kind and id, told
    // apart by the whole entry): the position of an entry naming it, and
    // whether the step has added it or changed its data since it last removed it.
    struct Seen {
      std::uint32_t at = 0;  // the position plus 1 (0: the slot is free)
      bool changed = false;
    };
    std::size_t slots = 16;
    while (slots < 2 * named) slots *= 2;
    std::vector<Seen> seen(slots);
    std::size_t kept = 0;
    FlagUndo* flags = whole.flags.data();
    const std::size_t flagCount = whole.flags.size();
    std::size_t k = 0;
    for (std::size_t i = 0; i < step.size(); ++i) {
      for (; k < flagCount && flags[k].at <= i; ++k) flags[k].at = kept;
      if (const KeyChange* c = keyChangeOf(step[i])) {
        std::size_t j = mix64(c->owner ^ (std::uint64_t{c->kind} << 48) ^ (c->id * 0x9E3779B97F4A7C15ull)) & (slots - 1);
        while (seen[j].at && !sameEntry(*keyChangeOf(step[seen[j].at - 1]), *c)) j = (j + 1) & (slots - 1);
        Seen& s = seen[j];
        const bool removal = std::holds_alternative<UndoKeyRemove>(step[i]);
        if (s.changed && !removal && std::holds_alternative<UndoKeyData>(step[i])) continue;  // undone by the earlier change
        if (!s.at || removal || !s.changed) s.at = static_cast<std::uint32_t>(kept + 1);
        s.changed = !removal;
      }
      if (kept != i) step[kept] = std::move(step[i]);
      ++kept;
    }
    for (; k < flagCount; ++k) flags[k].at = kept;
    step.erase(step.begin() + static_cast<std::ptrdiff_t>(kept), step.end());
  }
  if (step.capacity() > Store::kJournalKept) step.shrink_to_fit();
  if (whole.flags.capacity() > Store::kJournalKept) whole.flags.shrink_to_fit();
}

}  // namespace

void Store::holdStep(const Step& step, int delta, std::vector<std::uint64_t>& released) {
  if (!step.holds) return;
  forEachHeld(step, [&](std::uint64_t id) {
    if (delta > 0) {
      ++held_[id];
      return;
    }
    auto it = held_.find(id);
    if (it == held_.end()) return;
    if (--it->second == 0) {
      held_.erase(it);
      released.push_back(id);
    }
  });
}

void Store::releaseStep(Step& step, std::vector<std::uint64_t>& released) {
  holdStep(step, -1, released);
  step.entries.clear();
  step.flags.clear();
  step.holds = false;
  if (step.entries.capacity() > kJournalKept) std::vector<Undo>().swap(step.entries);
  if (step.flags.capacity() > kJournalKept) std::vector<FlagUndo>().swap(step.flags);
}

void Store::commitStep(Transaction& tx) {
  if (tx.journal.empty() && tx.flags.empty()) return;  // a transaction that changed nothing is no step
  std::vector<std::uint64_t> released;
  // A new change makes the undone steps unreachable; past the last
  // kMaxHistory steps the oldest goes (its slot is the one taken next).
  for (std::size_t i = undoSteps_; i < undoSteps_ + redoSteps_; ++i) releaseStep(stepAt(i), released);
  redoSteps_ = 0;
  if (undoSteps_ == kMaxHistory) {
    releaseStep(stepAt(0), released);
    if (++firstStep_ == kMaxHistory) firstStep_ = 0;
    --undoSteps_;
  }
  // The journal's block becomes the step's, the slot's (empty, small) the
  // journal's: no entry is moved and no block taken.
  Step& step = stepAt(undoSteps_);
  step.entries.swap(tx.journal);
  step.flags.swap(tx.flags);
  compactStep(step);
  holdStep(step, +1, released);
  ++undoSteps_;
  if (!released.empty()) purgeDead(released);
}

void Store::forgetHistory() {
  std::vector<std::uint64_t> released;
  for (std::size_t i = 0; i < undoSteps_ + redoSteps_; ++i) releaseStep(stepAt(i), released);
  firstStep_ = undoSteps_ = redoSteps_ = 0;
  purgeDead(released);
}

// The entry that undoes what undoing u does, taken before u is undone.
Undo Store::inverseOf(const Undo& u) const {
  return std::visit(
      [this](const auto& x) -> Undo {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, UndoRecord>) {
          return UndoRecord{x.id, objects_.get(x.id)->record.clone()};
        } else if constexpr (std::is_same_v<T, UndoCreate>) {
          return UndoDelete{x.id};  // undoing a creation kills; its inverse revives
        } else if constexpr (std::is_same_v<T, UndoDelete>) {
          return UndoCreate{x.id};
        } else if constexpr (std::is_same_v<T, UndoOwner>) {
          return UndoOwner{x.id, objects_.get(x.id)->owner};
        } else if constexpr (std::is_same_v<T, UndoLinkInsert>) {
          const LinkNode* n = node(x.link, x.child);
          return UndoLinkRemove{x.link, x.child, n->parent, n->prev};
        } else if constexpr (std::is_same_v<T, UndoLinkRemove>) {
          return UndoLinkInsert{x.link, x.child};
        } else if constexpr (std::is_same_v<T, UndoInverseSet>) {
          return UndoInverseRemove{x.kind, x.a, x.b};
        } else if constexpr (std::is_same_v<T, UndoInverseRemove>) {
          return UndoInverseSet{x.kind, x.a, x.b};
        } else if constexpr (std::is_same_v<T, UndoKeyAdd>) {
          return UndoKeyRemove{x->owner, x->kind, x->key, x->id, keys_.find(x->kind, x->owner)->entry(x->key, x->id)->data()};
        } else if constexpr (std::is_same_v<T, UndoKeyRemove>) {
          return UndoKeyAdd{x->owner, x->kind, x->key, x->id};
        } else {
          static_assert(std::is_same_v<T, UndoKeyData>);
          return UndoKeyData{x->owner, x->kind, x->key, x->id, keys_.find(x->kind, x->owner)->entry(x->key, x->id)->data()};
        }
      },
      u);
}

std::uint32_t Store::undoRedo(bool redo, std::uint32_t steps, std::uint32_t* done) {
  if (done) *done = 0;
  if (anyOpen()) return TMS_TRANSACTION_OPEN;
  if ((redo ? redoSteps_ : undoSteps_) == 0) return TMS_NO_UNDO_STEP;
  if (steps == 0) steps = 1;
  std::uint32_t n = 0;
  std::vector<std::uint64_t> released;
  for (; n < steps && (redo ? redoSteps_ : undoSteps_) > 0; ++n) {
    // The newest step that can be undone, or the one undone last; its
    // inverse takes its place, which then counts on the other side.
    Step& step = stepAt(redo ? undoSteps_ : undoSteps_ - 1);
    Step& inverse = spare_;
    inverse.entries.reserve(step.entries.size());
    // Newest first, the flag changes in their places among the entries; the
    // inverse journals them in the order it undoes them, as a transaction's
    // journal would.
    for (std::size_t i = step.entries.size(), k = step.flags.size(); i > 0 || k > 0;) {
      if (k > 0 && step.flags[k - 1].at >= i) {
        const FlagUndo& f = step.flags[--k];
        inverse.flags.push_back(FlagUndo{f.id, f.owner, flags_.of(f.owner, f.id), inverse.entries.size()});
        undoFlags(f);
      } else {
        --i;
        inverse.entries.push_back(inverseOf(step.entries[i]));
        undoOne(step.entries[i], true);
      }
    }
    inverse.holds = step.holds;  // a creation's inverse is a deletion and the other way round
    holdStep(inverse, +1, released);
    step.entries.swap(inverse.entries);
    step.flags.swap(inverse.flags);
    std::swap(step.holds, inverse.holds);
    releaseStep(spare_, released);
    if (redo) {
      ++undoSteps_;
      --redoSteps_;
    } else {
      --undoSteps_;
      ++redoSteps_;
    }
  }
  if (sink_ && n > 0) {
    // Written like a commit: the inverse steps just made journal what changed,
    // in the order they were made.
    std::vector<JournalPart> parts;
    for (std::size_t j = 0; j < n; ++j) {
      const Step& s = stepAt(redo ? undoSteps_ - n + j : undoSteps_ + n - 1 - j);
      parts.push_back(JournalPart{&s.entries, s.flags.data(), s.flags.size()});
    }
    WriteSet rows;
    writeSetOf(parts, rows);
    if (std::uint32_t e = sink_->write(*this, rows)) {
      // Put back what was undone (or redone): the same steps the other way.
      CommitSink* sink = sink_;
      sink_ = nullptr;
      undoRedo(!redo, n, nullptr);
      sink_ = sink;
      purgeDead(released);  // frees only what no step holds any more
      return e;
    }
  }
  purgeDead(released);
  if (done) *done = n;
  return 0;
}

std::uint32_t Store::changedObjects(std::uint16_t t, bool ownLevel, std::vector<std::uint64_t>& ids) const {
  ids.clear();
  const std::vector<Undo>* entries = nullptr;
  const FlagUndo* flags = nullptr;
  std::size_t from = 0, to = 0, flagFrom = 0, flagTo = 0;
  if (t == 0xFFFF) {
    if (ownLevel || undoSteps_ == 0) return 0;
    const Step& newest = stepAt(undoSteps_ - 1);
    entries = &newest.entries;
    to = entries->size();
    flags = newest.flags.data();
    flagTo = newest.flags.size();
  } else {
    const Transaction* tx = transaction(t);
    if (!tx) return TMS_BAD_HANDLE;
    const Transaction& top = tx_[root(t)];
    entries = &top.journal;
    flags = top.flags.data();
    from = ownLevel ? tx->journalStart : 0;
    flagFrom = ownLevel ? tx->flagStart : 0;
    // The changes of a nested transaction still open are not yet t's.
    to = tx->child ? tx_[tx->child].journalStart : entries->size();
    flagTo = tx->child ? tx_[tx->child].flagStart : top.flags.size();
  }
  std::unordered_set<std::uint64_t> seen;
  auto add = [&](std::uint64_t id) {
    if (id && seen.insert(id).second) ids.push_back(id);
  };
  auto entry = [&](const Undo& u) {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, UndoLinkInsert> || std::is_same_v<T, UndoLinkRemove>) {
            add(x.child);
          } else if constexpr (std::is_same_v<T, UndoInverseSet> || std::is_same_v<T, UndoInverseRemove>) {
            add(x.a);
            add(x.b);
          } else if constexpr (std::is_same_v<T, UndoKeyAdd> || std::is_same_v<T, UndoKeyRemove> ||
                               std::is_same_v<T, UndoKeyData>) {
            add(x->owner);
            add(x->id);
          } else {
            add(x.id);
          }
        },
        u);
  };
  auto flag = [&](const FlagUndo& f) {
    add(f.owner);
    add(f.id);
  };
  eachInOrder(*entries, from, to, flags, flagFrom, flagTo, entry, flag);
  return 0;
}

std::uint32_t Store::resize(std::uint16_t t, std::uint64_t id, std::uint32_t size) {
  if (std::uint32_t e = checkWrite(t)) return e;
  if (std::uint32_t e = lazyNeed(id)) return e;
  Object* o = find(id);
  if (!o) return RES_NOT_FOUND;
  if (size < 2) return TMS_BAD_ARGUMENT;
  if (size == o->record.size()) return 0;
  record(t, UndoRecord{id, o->record.clone()});
  tx_[t].snapshotted.insert(id);  // the entry above restores the bytes of this level
  o->record.resize(size, 0);
  noteHolding(o);
  markBytes(id);
  return 0;
}

}  // namespace talvex::quassel

using talvex::quassel::answer;

namespace {

constexpr std::int32_t F_UNDO_AVAIL = 0xE0700, F_UNDO = 0xE0701, F_CHANGED = 0xE0705;

// Checks the handle and the operation shared by both functions: undo and redo
// run outside any transaction, so the only handle they take is 0xFFFF.
std::uint32_t checkCall(std::uint16_t t, std::int32_t operation) {
  if (t != 0xFFFF) return TMS_TRANSACTION_OPEN;
  if (operation != TMS_UNDO && operation != TMS_REDO) return TMS_BAD_ARGUMENT;
  return 0;
}

}  // namespace

extern "C" {

uint64_t tms_ObjectUndoRedoAvail(uint16_t t, int32_t operation, uint32_t steps, uint32_t* available) {
  if (available) *available = 0;
  if (std::uint32_t e = checkCall(t, operation)) return answer(e, F_UNDO_AVAIL);
  auto& s = talvex::quassel::store();
  if (s.anyOpen()) return answer(TMS_TRANSACTION_OPEN, F_UNDO_AVAIL);
  std::size_t n = s.historySteps(operation == TMS_REDO);
  if (available) *available = static_cast<std::uint32_t>(n);
  if (steps == 0) steps = 1;
  return n >= steps ? 0 : answer(TMS_NO_UNDO_STEP, F_UNDO_AVAIL);
}

uint64_t tms_ChangedObjectsGet(uint16_t t, int32_t scope, uint64_t* ids, uint32_t capacity, uint32_t* count) {
  if (count) *count = 0;
  if (!count || (!ids && capacity) || (scope != TMS_CHANGES_ALL && scope != TMS_CHANGES_OWN_LEVEL))
    return answer(TMS_BAD_ARGUMENT, F_CHANGED);
  std::vector<std::uint64_t> changed;
  if (std::uint32_t e = talvex::quassel::store().changedObjects(t, scope == TMS_CHANGES_OWN_LEVEL, changed))
    return answer(e, F_CHANGED);
  *count = static_cast<std::uint32_t>(changed.size());
  for (std::size_t i = 0; i < changed.size() && i < capacity; ++i) ids[i] = changed[i];
  return 0;
}

uint64_t tms_ObjectUndoRedo(uint16_t t, int32_t operation, uint32_t steps, uint32_t* done) {
  if (std::uint32_t injected = talvex::quassel::injector().hit("tms_ObjectUndoRedo")) return answer(injected, F_UNDO);
  if (done) *done = 0;
  if (std::uint32_t e = checkCall(t, operation)) return answer(e, F_UNDO);
  return answer(talvex::quassel::store().undoRedo(operation == TMS_REDO, steps, done), F_UNDO);
}

}  // extern "C"
