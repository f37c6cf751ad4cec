// Sequences, branches and jumps of an SFC: named sequences inserted into and
// deleted from a chart's body or an SFC type, branches added to and removed
// from simultaneous and selective branches, a jump pointed at another target,
// and the transitions and targets of nested jumps rotated along their chain.
#include <talvex/sfc.h>

#include <talvex/kinds.h>

#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/blocks/types.h>
#include <quassel.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::branches {
namespace {

constexpr std::int32_t kSequenceInsert = 0x700DC;
constexpr std::int32_t kSequenceDelete = 0x700DD;
constexpr std::int32_t kSequenceExpand = 0x70384;
constexpr std::int32_t kSequenceReduce = 0x70385;
constexpr std::int32_t kJumpToModify = 0x700FA;
constexpr std::int32_t kJumpOrderChange = 0x700FB;

bool holderKind(std::uint16_t k) { return k == OK_SFC_BODY || k == OK_BLOCK_TYPE; }

// The LK_ELEMENT parent of an object: 0 and the parent, 0 and parent 0 when it
// has none, or the store's failure word.
std::uint64_t parentOf(std::uint16_t t, std::uint64_t child, std::uint64_t* parent) {
  *parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_ELEMENT, child, parent);
  if (errorId(r) == TMS_NO_PARENT) {
    *parent = 0;
    return 0;
  }
  return failed(r) ? r : 0;
}

// The position a branch operation works from must be the branch element
// itself or one of its branches, and of a kind that fits the element: a step
// sequence or simultaneous branch for a simultaneous branch, a transition
// sequence or selective branch for a selective branch.
std::uint64_t branchPosition(Call& c, std::uint64_t element, std::uint64_t position, std::uint16_t at) {
  std::uint16_t ek = kindOf(element), pk = kindOf(position);
  if (pk == OK_S_SEQ || pk == OK_SIMULTANOUS_SEQ) {
    if (ek != OK_SIMULTANOUS_SEQ) return c.fail(RES_WRONG_SFC_ELEMENT, at);
  } else if (pk == OK_T_SEQ || pk == OK_SELECTION_SEQ) {
    if (ek != OK_SELECTION_SEQ) return c.fail(RES_WRONG_SFC_ELEMENT, at);
  } else {
    return c.fail(RES_WRONG_POSITION_KIND, at + 1);
  }
  if (position == element) return 0;
  std::uint64_t parent = 0;
  if (std::uint64_t r = parentOf(c.t(), position, &parent); failed(r)) return c.callee(r, at + 2);
  if (parent != element) return c.fail(RES_INVALID_VALUE, at + 3);
  return 0;
}

// The target of a jump over LK_JUMP_TARGET (0: none).
std::uint64_t targetOf(std::uint16_t t, std::uint64_t jump, std::uint64_t* target) {
  *target = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_JUMP_TARGET, jump, target);
  if (errorId(r) == TMS_NO_PARENT) {
    *target = 0;
    return 0;
  }
  return failed(r) ? r : 0;
}

// The SFC body or SFC type an element lies in, walking LK_ELEMENT parents
// upwards (0 when the walk ends elsewhere).
std::uint64_t holderOf(std::uint16_t t, std::uint64_t element, std::uint64_t* holder) {
  *holder = 0;
  std::uint64_t at = element;
  while (at && !holderKind(kindOf(at))) {
    std::uint64_t up = 0;
    if (std::uint64_t r = parentOf(t, at, &up); failed(r)) return r;
    at = up;
  }
  *holder = at;
  return 0;
}

// One jump of a chain: its transition sequence, transition and target.
struct JumpPair {
  std::uint64_t jump = 0, tseq = 0, transition = 0, target = 0;
};

// Reads a jump's pair; for the arguments of sfc_JumpOrderChange the
// transition sequence is given, for jumps met on the way the transition's
// parent is taken.
std::uint64_t pairOf(Call& c, std::uint64_t jump, JumpPair* p, std::uint16_t at) {
  p->jump = jump;
  if (std::uint64_t r = srv_TransitionIdOfJumpGet(c.t(), jump, &p->transition); failed(r)) return c.callee(r, at);
  if (std::uint64_t r = targetOf(c.t(), jump, &p->target); failed(r)) return c.callee(r, at + 1);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_SequenceInsert(TvObjectId owner, TvObjectId position, TvObjectId* sequence,
                                       TvTransaction t) {
  Call c(kSequenceInsert, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!sequence) return c.fail(RES_INVALID_VALUE, 2);
  *sequence = 0;
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &position); failed(r)) return c.callee(r, 200);

  // The body or type that takes the sequence.
  std::uint64_t holder = 0;
  std::uint16_t ok = kindOf(owner);
  if (ok == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &holder); failed(r)) return c.callee(r, 3);
    if (kindOf(holder) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 4);
  } else if (ok == OK_BLOCK_TYPE) {
    // Only a block type of the SFC-type class holds sequences.
    std::int32_t sfcKind = 0;
    if (std::uint64_t r = srv_SfcTypeGet(c.t(), owner, &sfcKind); failed(r)) return c.callee(r, 5);
    if (sfcKind != 3) return c.fail(RES_NOT_CHART, 6);
    holder = owner;
  } else if (ok == OK_BLOCK) {
    return c.fail(RES_WRONG_SFC_ELEMENT, 7);
  } else {
    return c.fail(RES_NOT_CHART, 8);
  }

  // A top-level sequence of this body or type, or the owner for the first place.
  std::uint16_t pk = kindOf(position);
  std::uint64_t after = 0;
  if (pk == OK_S_SEQ || pk == OK_SEQ) {
    std::uint64_t parent = 0;
    if (std::uint64_t r = parentOf(c.t(), position, &parent); failed(r)) return c.callee(r, 9);
    if (!parent) return c.fail(RES_INVALID_VALUE, 10);
    if (!holderKind(kindOf(parent)) || parent != holder) return c.fail(RES_POSITION_NOT_ALLOWED, 11);
    after = position;
  } else if (pk == OK_CHART || pk == OK_BLOCK_TYPE) {
    if (position != owner) return c.fail(RES_WRONG_POSITION_KIND, 12);
    after = holder;
  } else {
    return c.fail(RES_WRONG_POSITION_KIND, 13);
  }

  if (std::uint64_t r = srv_TimestampUpdate(c.t(), holder, 1, 0); failed(r)) return c.callee(r, 14);
  std::uint64_t made = 0;
  if (std::uint64_t r = srv_SfcBodyCreate(c.t(), holder, after, &made); failed(r)) return c.callee(r, 15);
  *sequence = made;
  return c.ok();
}

TALVEX_API TvResult sfc_SequenceDelete(TvObjectId sequence, TvTransaction t) {
  Call c(kSequenceDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &sequence); failed(r)) return c.callee(r, 200);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sequence, 1, 0); failed(r)) return c.callee(r, 2);
  std::uint16_t k = kindOf(sequence);
  if (k != OK_S_SEQ && k != OK_SEQ) return c.fail(RES_NOT_SEQUENCE, 3);
  std::uint64_t parent = 0;
  if (std::uint64_t r = parentOf(c.t(), sequence, &parent); failed(r)) return c.callee(r, 4);
  if (!parent) return c.fail(RES_INVALID_VALUE, 5);
  if (!holderKind(kindOf(parent))) return c.fail(RES_NOT_TOP_SEQUENCE, 6);

  // The only sequence of its body or type stays.
  std::uint8_t cursor[8] = {};
  std::uint64_t first = 0;
  std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), MODE_FIRST, LK_ELEMENT, parent, srv_SelectSeqs, cursor, &first);
  if (errorId(r) == TMS_LINK_LAST) return c.fail(RES_NOT_DELETABLE, 7);
  if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_INVALID_VALUE, 8);
  if (failed(r)) return c.callee(r, 9);

  if (std::uint64_t w = srv_TopoEleDeepDelete(c.t(), sequence); failed(w)) return c.callee(w, 10);
  return c.ok();
}

TALVEX_API TvResult sfc_SequenceExpand(TvObjectId element, TvObjectId position, int32_t creationValue,
                                       TvObjectId* anchor, int16_t* count, uint16_t branches,
                                       uint16_t creationNumber, TvTransaction t) {
  Call c(kSequenceExpand, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (count) *count = 0;
  if (!anchor || !count) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = branchPosition(c, element, position, 4); failed(r)) return r;
  if (branches == 0 || creationNumber == 0) return c.fail(RES_INVALID_VALUE, 8);

  *anchor = position;
  bool simultaneous = kindOf(element) == OK_SIMULTANOUS_SEQ;
  std::uint64_t current = position;
  for (std::uint16_t i = 0; i < branches; ++i) {
    std::uint64_t made = 0;
    std::uint64_t r = simultaneous
                          ? srv_SSeqCreate(c.t(), element, current, creationValue, creationNumber, &made)
                          : srv_TSeqCreate(c.t(), element, current, creationValue, creationNumber, &made);
    if (failed(r)) return c.callee(r, 9);
    current = made;
    *count = static_cast<std::int16_t>(*count + 1);
  }
  return c.ok();
}

TALVEX_API TvResult sfc_SequenceReduce(TvObjectId element, TvObjectId position, uint16_t branches,
                                       TvTransaction t) {
  Call c(kSequenceReduce, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = branchPosition(c, element, position, 3); failed(r)) return r;
  if (branches == 0) return c.fail(RES_INVALID_VALUE, 7);
  std::uint16_t ek = kindOf(element);
  if (ek != OK_SIMULTANOUS_SEQ && ek != OK_SELECTION_SEQ) return c.fail(RES_INVALID_VALUE, 8);

  // Every branch to go is looked at before the first is deleted, so that a
  // refusal leaves all of them in place.
  std::vector<std::uint64_t> doomed;
  std::uint8_t cursor[8] = {};
  if (std::uint64_t r = tms_PcLinkIteratorSet(c.t(), LK_ELEMENT, position == element ? 0 : position, element, cursor);
      failed(r))
    return c.callee(r, 9);
  for (std::uint16_t i = 0; i < branches; ++i) {
    std::uint64_t branch = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), MODE_NEXT, LK_ELEMENT, element, cursor, &branch);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return c.fail(RES_TOO_FEW_ELEMENTS, 10);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 11);
    // From the element itself the last branch would leave none.
    if (e == TMS_LINK_LAST && position == element) return c.fail(RES_TOO_FEW_ELEMENTS, 12);
    const void* rec = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c.t(), branch, &rec); failed(w)) return c.callee(w, 13);
    std::uint16_t bk = kindOf(branch);
    if (isAnyOf(bk, {OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP, OK_JUMP}))
      return c.fail(RES_INVALID_VALUE, 14);
    if (bk != OK_S_SEQ && bk != OK_T_SEQ) return c.fail(RES_DB_INCONSISTENT, 15);
    doomed.push_back(branch);
  }
  for (std::uint64_t branch : doomed)
    if (std::uint64_t r = srv_TopoEleDeepDelete(c.t(), branch); failed(r)) return c.callee(r, 16);
  return c.ok();
}

TALVEX_API TvResult sfc_JumpToModify(TvObjectId jump, TvObjectId target, int32_t* oldKind, TvObjectId* oldTarget,
                                     TvTransaction t) {
  Call c(kJumpToModify, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!oldKind || !oldTarget) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(jump) != OK_JUMP) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t tk = target ? kindOf(target) : std::uint16_t{OK_NONE};
  if (target && !isAnyOf(tk, {OK_SIMULTANOUS_SEQ, OK_LOOP, OK_STEP})) return c.fail(RES_WRONG_KIND, 4);
  // A jump leads to an element of its own SFC only.
  if (target) {
    std::uint64_t mine = 0, theirs = 0;
    if (std::uint64_t r = holderOf(c.t(), jump, &mine); failed(r)) return c.callee(r, 5);
    if (std::uint64_t r = holderOf(c.t(), target, &theirs); failed(r)) return c.callee(r, 6);
    if (!mine || mine != theirs) return c.fail(RES_INVALID_VALUE, 7);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), jump, 1, 0); failed(r)) return c.callee(r, 8);

  std::uint64_t old = 0;
  if (std::uint64_t r = targetOf(c.t(), jump, &old); failed(r)) return c.callee(r, 9);
  *oldTarget = old;
  if (old) {
    switch (kindOf(old)) {
      case OK_STEP: *oldKind = STEP; break;
      case OK_LOOP: *oldKind = LOOP; break;
      case OK_SIMULTANOUS_SEQ: *oldKind = SIMULTANOUS_SEQ; break;
      default: break;
    }
    std::uint64_t was = 0;
    if (std::uint64_t r = tms_PcLinkDelete(c.t(), LK_JUMP_TARGET, jump, &was); failed(r)) return c.callee(r, 10);
  }
  if (target)
    if (std::uint64_t r = tms_PcLinkInsert(c.t(), LK_JUMP_TARGET, jump, target, target, 0); failed(r))
      return c.callee(r, 11);
  return c.ok();
}

TALVEX_API TvResult sfc_JumpOrderChange(TvObjectId first, TvObjectId second, TvTransaction t) {
  Call c(kJumpOrderChange, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();

  // Each argument is the transition sequence of a jump.
  JumpPair p1, p2;
  std::uint16_t at = 2;
  for (auto [tseq, p] : {std::pair{first, &p1}, std::pair{second, &p2}}) {
    if (kindOf(tseq) != OK_T_SEQ) return c.fail(RES_WRONG_KIND, at);
    std::uint64_t jump = 0;
    if (std::uint64_t r = parentOf(c.t(), tseq, &jump); failed(r)) return c.callee(r, at + 1);
    if (!jump) return c.fail(RES_DB_INCONSISTENT, at + 2);
    if (kindOf(jump) != OK_JUMP) return c.fail(RES_WRONG_CONTAINER, at + 3);
    if (std::uint64_t r = pairOf(c, jump, p, at + 4); failed(r)) return r;
    p->tseq = tseq;
    at = 10;
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), first, 1, 0); failed(r)) return c.callee(r, 16);

  // Nesting: the jumps from the inner one up to the outer one, each met by
  // walking LK_ELEMENT parents through step and named sequences. Everything is
  // looked at before the first link changes, so that a refusal changes
  // nothing.
  auto lies = [&](std::uint64_t inner, std::uint64_t outer, bool* found) -> std::uint64_t {
    *found = false;
    std::uint64_t walk = inner;
    for (;;) {
      std::uint64_t up = 0;
      if (std::uint64_t r = parentOf(c.t(), walk, &up); failed(r)) return c.callee(r, 17);
      if (!up) return c.fail(RES_DB_INCONSISTENT, 18);
      if (up == outer) {
        *found = true;
        return 0;
      }
      if (holderKind(kindOf(up))) return 0;
      walk = up;
    }
  };
  bool firstInner = false, secondInner = false;
  if (std::uint64_t r = lies(p1.jump, p2.jump, &firstInner); failed(r)) return r;
  if (!firstInner)
    if (std::uint64_t r = lies(p2.jump, p1.jump, &secondInner); failed(r)) return r;
  if (!firstInner && !secondInner) return c.fail(RES_INVALID_VALUE, 19);

  const JumpPair& inner = firstInner ? p1 : p2;
  const JumpPair& outer = firstInner ? p2 : p1;
  std::vector<JumpPair> chain{inner};
  for (std::uint64_t walk = inner.jump;;) {
    std::uint64_t up = 0;
    if (std::uint64_t r = parentOf(c.t(), walk, &up); failed(r)) return c.callee(r, 20);
    if (!up) return c.fail(RES_DB_INCONSISTENT, 21);
    walk = up;
    std::uint16_t k = kindOf(up);
    if (k == OK_S_SEQ || k == OK_SEQ) continue;
    if (k != OK_JUMP) return c.fail(RES_INVALID_VALUE, 22);
    if (up == outer.jump) {
      chain.push_back(outer);
      break;
    }
    JumpPair between;
    if (std::uint64_t r = pairOf(c, up, &between, 23); failed(r)) return r;
    std::uint64_t tseq = 0;
    if (std::uint64_t r = parentOf(c.t(), between.transition, &tseq); failed(r)) return c.callee(r, 25);
    if (!tseq) return c.fail(RES_DB_INCONSISTENT, 26);
    if (kindOf(tseq) != OK_T_SEQ) return c.fail(RES_INVALID_VALUE, 27);
    between.tseq = tseq;
    chain.push_back(between);
  }

  // Every transition leaves its transition sequence and every jump its target.
  for (const JumpPair& p : chain) {
    std::uint64_t was = 0;
    if (std::uint64_t r = tms_PcLinkDelete(c.t(), LK_ELEMENT, p.transition, &was); failed(r)) return c.callee(r, 28);
    if (p.target)
      if (std::uint64_t r = tms_PcLinkDelete(c.t(), LK_JUMP_TARGET, p.jump, &was); failed(r)) return c.callee(r, 29);
  }
  // The first jump's pair goes to the second; every pair between, the
  // second's included, moves one place along the chain towards the first.
  const std::size_t m = chain.size();
  auto giveTo = [&](const JumpPair& from, const JumpPair& to) -> std::uint64_t {
    if (std::uint64_t r = tms_PcLinkInsert(c.t(), LK_ELEMENT, from.transition, to.tseq, to.tseq, 0); failed(r))
      return c.callee(r, 30);
    if (from.target)
      if (std::uint64_t r = tms_PcLinkInsert(c.t(), LK_JUMP_TARGET, to.jump, from.target, from.target, 0); failed(r))
        return c.callee(r, 31);
    return 0;
  };
  for (std::size_t i = 0; i < m; ++i) {
    // chain[0] is the inner jump, chain[m - 1] the outer one.
    std::size_t from = firstInner ? (i + 1) % m : (i + m - 1) % m;
    if (std::uint64_t r = giveTo(chain[from], chain[i]); failed(r)) return r;
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::sfc::branches
