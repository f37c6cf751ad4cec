// Copying and moving runs of SFC topology: elements of a sequence, the
// branches of a branch element and the named sequences of a body or type, in
// one sequence, between sequences or between charts and SFC types. Both keep
// steps and transitions alternating on either side: a plain element before
// and after the run where its new neighbours need one, a plain element in the
// gap a move leaves, and a branch element left with one branch dissolved. A
// move within one top-level sequence relinks the elements; every other move
// and every copy deep-copies them (a move then deletes its sources). The
// server's copy links are reset on every way out.
#include <talvex/sfc.h>

#include <cstring>

#include <talvex/kinds.h>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/generation/y5.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/step.h>
#include <records/y5_db.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::copy_move {
namespace {

constexpr std::int32_t kCopy = 0x700D7;
constexpr std::int32_t kMove = 0x700D8;

// A stop of the run: answered by every step that refused or whose call
// failed; the refusal itself is held until the copy links are reset.
constexpr std::uint64_t kStop = ~0ull;

// What must come first at the destination.
enum class First { Step, Transition, Sequence, Named };

bool topoKind(std::uint16_t k) {
  return isAnyOf(k, {OK_S_SEQ, OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_TRANSITION, OK_STEP,
                     OK_JUMP, OK_SEQ});
}
bool sequenceKind(std::uint16_t k) { return k == OK_S_SEQ || k == OK_T_SEQ || k == OK_SEQ; }
bool branchKind(std::uint16_t k) { return k == OK_S_SEQ || k == OK_T_SEQ; }
bool branchElement(std::uint16_t k) {
  return k == OK_SIMULTANOUS_SEQ || k == OK_SELECTION_SEQ || k == OK_LOOP || k == OK_JUMP;
}
bool sfcCopymoveHolderKind(std::uint16_t k) { return k == OK_SFC_BODY || k == OK_BLOCK_TYPE; }

// One copy or move: the call, its places and the refusal held back.
class Run {
 public:
  explicit Run(Call& c) : c_(c) {}
  std::uint16_t t() const { return c_.t(); }

  std::uint64_t fail(std::uint32_t code, std::uint16_t at) {
    if (!stopped_) {
      stopped_ = true;
      callee_ = false;
      code_ = code;
      at_ = at;
    }
    return kStop;
  }
  std::uint64_t callee(std::uint64_t word, std::uint16_t at) {
    if (!stopped_) {
      stopped_ = true;
      callee_ = true;
      word_ = word;
      at_ = at;
    }
    return kStop;
  }
  // Ends the call: the copy links are reset whatever the outcome; a failed
  // reset fails a run that went well.
  std::uint64_t finish(std::uint16_t resetAt) {
    std::uint64_t reset = srv_ObjectCopyLinkReset(c_.t());
    if (stopped_) return callee_ ? c_.callee(word_, at_) : c_.fail(code_, at_);
    if (failed(reset)) return c_.callee(reset, resetAt);
    return c_.ok();
  }

  // The places: source container and position, destination container and
  // position, and the number of elements.
  std::uint64_t srcC = 0, srcP = 0, dstC = 0, dstP = 0;
  std::uint16_t n = 0;
  First first = First::Step;
  bool loopTSeq = false;   // the destination is a loop's or jump's transition sequence
  bool newBranch = false;  // the run goes into a branch made for it
  std::uint64_t taken = 0; // the branch or sequence whose elements the run carries

 private:
  Call& c_;
  bool stopped_ = false, callee_ = false;
  std::uint64_t word_ = 0;
  std::uint32_t code_ = 0;
  std::uint16_t at_ = 0;
};

// A filtered walk over the topology children of a container.
class Walk {
 public:
  std::uint64_t start(std::uint16_t t, std::uint64_t container, std::uint64_t position) {
    container_ = container;
    std::memset(cursor_, 0, sizeof cursor_);
    return tms_PcLinkIteratorSet(t, LK_ELEMENT, position == container ? 0 : position, container, cursor_);
  }
  // The next element (0 when none follows), or the store's failure word.
  std::uint64_t next(std::uint16_t t, std::uint64_t* element) {
    *element = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(t, MODE_NEXT, LK_ELEMENT, container_, srv_FilterSeqTriggersAndActions,
                                               cursor_, element);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) {
      *element = 0;
      return 0;
    }
    return e == TMS_LINK_CHILD || e == TMS_LINK_LAST ? 0 : r;
  }

 private:
  std::uint64_t container_ = 0;
  std::uint8_t cursor_[16] = {};
};

std::uint64_t sfcCopymoveParentOf(std::uint16_t t, std::uint64_t child, std::uint64_t* parent) {
  *parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_ELEMENT, child, parent);
  if (errorId(r) == TMS_NO_PARENT) {
    *parent = 0;
    return 0;
  }
  return failed(r) ? r : 0;
}

std::uint64_t stepKindOf(Run& x, std::uint64_t step, std::uint8_t* kind, std::uint16_t at) {
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(x.t(), step, &r); failed(w)) return x.callee(w, at);
  if (!recordHolds(step, rec::step::kSize)) return x.fail(RES_DB_INCONSISTENT, at);
  *kind = rec::step::stepKind.get(r);
  return 0;
}

// A plain step or transition after an element of a sequence (the sequence
// itself: at its beginning).
std::uint64_t plain(std::uint16_t t, bool step, std::uint64_t sequence, std::uint64_t after, std::uint64_t* id) {
  std::uint64_t follow = after == sequence ? 0 : after;
  return step ? srv_StepCreate(t, sequence, follow, id) : srv_TransitionCreate(t, sequence, follow, id);
}

// A chart given as container or position stands for its body.
std::uint64_t bodyFor(Run& x, std::uint64_t* id, std::uint16_t at) {
  if (kindOf(*id) != OK_CHART) return 0;
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(x.t(), *id, &body); failed(r)) return x.callee(r, at);
  *id = body;
  return 0;
}

// The checks copy and move share, from the conversions to the anchor.
std::uint64_t shared(Run& x, bool move, TvObjectId* anchor) {
  for (std::uint64_t* id : {&x.srcC, &x.srcP, &x.dstC, &x.dstP})
    if (std::uint64_t r = srv_SSeqId2SeqId(x.t(), id); failed(r)) return x.callee(r, 200);

  // Source position and container.
  if (std::uint64_t s = bodyFor(x, &x.srcP, 2)) return s;
  if (std::uint64_t s = bodyFor(x, &x.srcC, 2)) return s;
  std::uint16_t pk = kindOf(x.srcP), ck = kindOf(x.srcC);
  if (pk == OK_BLOCK) return x.fail(RES_POSITION_NOT_ALLOWED, 3);
  bool fits = false;
  switch (pk) {
    case OK_S_SEQ: fits = isAnyOf(ck, {OK_S_SEQ, OK_SEQ, OK_SIMULTANOUS_SEQ, OK_LOOP, OK_JUMP}); break;
    case OK_T_SEQ: fits = isAnyOf(ck, {OK_T_SEQ, OK_SELECTION_SEQ, OK_LOOP, OK_JUMP}); break;
    case OK_SIMULTANOUS_SEQ:
    case OK_SELECTION_SEQ:
    case OK_LOOP:
    case OK_JUMP: fits = ck == pk || isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SEQ}); break;
    case OK_TRANSITION:
    case OK_STEP: fits = isAnyOf(ck, {OK_S_SEQ, OK_T_SEQ, OK_SEQ}); break;
    case OK_BLOCK_TYPE:
    case OK_SFC_BODY:
      fits = sfcCopymoveHolderKind(ck);
      break;
    // A named sequence in its body or type, or the beginning of itself.
    case OK_SEQ:
      fits = sfcCopymoveHolderKind(ck) || x.srcP == x.srcC;
      break;
    default: return x.fail(RES_WRONG_POSITION_KIND, 4);
  }
  if (!fits) return x.fail(RES_WRONG_SFC_ELEMENT, 5);

  if (std::uint64_t r = srv_TimestampUpdate(x.t(), x.dstC, 1, 0); failed(r)) return x.callee(r, 6);
  if (move)
    if (std::uint64_t r = srv_TimestampUpdate(x.t(), x.srcC, 1, 0); failed(r)) return x.callee(r, 7);

  // Destination: what must come first after its position.
  if (std::uint64_t s = bodyFor(x, &x.dstC, 8)) return s;
  if (std::uint64_t s = bodyFor(x, &x.dstP, 8)) return s;
  std::uint16_t dk = kindOf(x.dstC), qk = kindOf(x.dstP);
  bool ok = true;
  switch (dk) {
    case OK_S_SEQ:
    case OK_SEQ:
      if (isAnyOf(qk, {OK_S_SEQ, OK_SEQ, OK_SELECTION_SEQ, OK_TRANSITION}))
        x.first = First::Step;
      else if (isAnyOf(qk, {OK_STEP, OK_SIMULTANOUS_SEQ, OK_LOOP, OK_JUMP}))
        x.first = First::Transition;
      else
        ok = false;
      break;
    case OK_T_SEQ:
      if (isAnyOf(qk, {OK_T_SEQ, OK_SIMULTANOUS_SEQ, OK_LOOP, OK_STEP, OK_JUMP}))
        x.first = First::Transition;
      else if (isAnyOf(qk, {OK_SELECTION_SEQ, OK_TRANSITION}))
        x.first = First::Step;
      else
        ok = false;
      break;
    case OK_SIMULTANOUS_SEQ:
      ok = qk == OK_S_SEQ || qk == OK_SIMULTANOUS_SEQ;
      x.first = First::Sequence;
      break;
    case OK_SELECTION_SEQ:
      ok = qk == OK_T_SEQ || qk == OK_SELECTION_SEQ;
      x.first = First::Sequence;
      break;
    case OK_BLOCK_TYPE:
    case OK_SFC_BODY:
      ok = isAnyOf(qk, {OK_BLOCK_TYPE, OK_SFC_BODY, OK_SEQ});
      x.first = First::Named;
      break;
    default: ok = false;
  }
  if (!ok) return x.fail(RES_WRONG_SFC_ELEMENT, 9);
  // The position lies in the container: the container itself (its
  // beginning) or one of its elements.
  if (x.dstP != x.dstC) {
    std::uint64_t parent = 0;
    if (std::uint64_t r = sfcCopymoveParentOf(x.t(), x.dstP, &parent); failed(r)) return x.callee(r, 10);
    if (parent != x.dstC) return x.fail(RES_INVALID_VALUE, 11);
  } else if (qk == OK_SIMULTANOUS_SEQ || qk == OK_SELECTION_SEQ || sfcCopymoveHolderKind(qk)) {
    // the beginning of a branch element, body or type
  } else if (!sequenceKind(qk)) {
    return x.fail(RES_INVALID_VALUE, 11);
  }
  if (qk == OK_STEP) {
    std::uint8_t stepKind = 2;
    if (std::uint64_t s = stepKindOf(x, x.dstP, &stepKind, 12)) return s;
    if (stepKind == 1) return x.fail(RES_POSITION_NOT_ALLOWED, 13);
  }
  if ((qk == OK_S_SEQ || qk == OK_SEQ) && !sfcCopymoveHolderKind(dk)) {
    std::uint64_t parent = 0;
    if (std::uint64_t r = sfcCopymoveParentOf(x.t(), x.dstP, &parent); failed(r)) return x.callee(r, 14);
    if (!parent) return x.fail(RES_DB_INCONSISTENT, 15);
    if (x.dstP == x.dstC && isAnyOf(kindOf(parent), {OK_SFC_BODY, OK_BLOCK_TYPE, OK_BLOCK}))
      return x.fail(RES_POSITION_NOT_ALLOWED, 16);
  }
  if (dk == OK_T_SEQ) {
    std::uint64_t parent = 0;
    if (std::uint64_t r = sfcCopymoveParentOf(x.t(), x.dstC, &parent); failed(r)) return x.callee(r, 17);
    if (!parent) return x.fail(RES_DB_INCONSISTENT, 18);
    x.loopTSeq = isAnyOf(kindOf(parent), {OK_LOOP, OK_JUMP});
  }
  if (x.n == 0) return x.fail(RES_INVALID_VALUE, 19);
  *anchor = x.dstP;
  return 0;
}

// Steps 1 to 4 of a copy, shared with the move: a loop's or jump's transition
// sequence gives up its transition; a branch, body or type feeding a sequence
// hands over the elements of the one branch or sequence after the position; a
// sequence feeding a branch element gets a new branch.
std::uint64_t prepare(Run& x) {
  if (x.loopTSeq) {
    std::uint8_t cursor[8] = {};
    std::uint64_t old = 0;
    std::uint64_t r = tms_PcLinkNext(x.t(), MODE_FIRST, LK_ELEMENT, x.dstC, cursor, &old);
    if (errorId(r) == TMS_LINK_NONE) return x.fail(RES_INVALID_VALUE, 20);
    if (failed(r) && errorId(r) != TMS_LINK_LAST) return x.callee(r, 21);
    x.dstP = x.dstC;
    x.first = First::Transition;
    if (std::uint64_t w = srv_TopoEleDelete(x.t(), old); failed(w)) return x.callee(w, 22);
  }
  std::uint16_t ck = kindOf(x.srcC), dk = kindOf(x.dstC);
  if ((branchElement(ck) || sfcCopymoveHolderKind(ck)) && sequenceKind(dk)) {
    if (x.n != 1) return x.fail(RES_TOO_FEW_ELEMENTS, 23);
    Walk w;
    std::uint64_t branch = 0;
    if (std::uint64_t r = w.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 24);
    if (std::uint64_t r = w.next(x.t(), &branch); failed(r)) return x.callee(r, 24);
    if (!branch) return x.fail(RES_INVALID_VALUE, 25);
    std::uint16_t count = 0;
    Walk inner;
    if (std::uint64_t r = inner.start(x.t(), branch, branch); failed(r)) return x.callee(r, 26);
    for (std::uint64_t e = 0;; ++count) {
      if (std::uint64_t r = inner.next(x.t(), &e); failed(r)) return x.callee(r, 26);
      if (!e) break;
    }
    if (count == 0) return x.fail(RES_INVALID_VALUE, 27);
    x.srcC = x.srcP = x.taken = branch;
    x.n = count;
  } else if (sequenceKind(ck) && !sequenceKind(dk)) {
    std::uint64_t made = 0;
    if (dk == OK_SIMULTANOUS_SEQ) {
      if (std::uint64_t r = srv_SSeqCreate(x.t(), x.dstC, x.dstP, 0, 0, &made); failed(r)) return x.callee(r, 28);
      x.first = First::Step;
    } else if (dk == OK_SELECTION_SEQ) {
      if (std::uint64_t r = srv_TSeqCreate(x.t(), x.dstC, x.dstP, 1, 0, &made); failed(r)) return x.callee(r, 28);
      x.first = First::Transition;
    } else {
      return x.fail(RES_INVALID_VALUE, 29);  // a sequence into a body or type
    }
    x.dstC = x.dstP = made;
    x.newBranch = true;
  }
  if (!topoKind(kindOf(x.srcC)) && !sfcCopymoveHolderKind(kindOf(x.srcC))) return x.fail(RES_INVALID_VALUE, 30);
  if (isAnyOf(kindOf(x.srcC), {OK_STEP, OK_TRANSITION})) return x.fail(RES_INVALID_VALUE, 30);
  return 0;
}

// The branch kind the destination keeps (0 when it takes no branches).
std::uint16_t expectedBranch(const Run& x) {
  std::uint16_t dk = kindOf(x.dstC);
  return dk == OK_SIMULTANOUS_SEQ ? std::uint16_t{OK_S_SEQ}
                                  : dk == OK_SELECTION_SEQ ? std::uint16_t{OK_T_SEQ} : std::uint16_t{0};
}

// Whether an element may go where the destination wants what comes first.
std::uint64_t kindRules(Run& x, std::uint16_t ek, std::uint16_t at) {
  if (!topoKind(ek)) return x.fail(RES_DB_INCONSISTENT, at);
  bool named = ek == OK_SEQ, branch = branchKind(ek);
  if (named != (x.first == First::Named)) return x.fail(RES_INVALID_VALUE, at + 1);
  if (!named && branch != (x.first == First::Sequence)) return x.fail(RES_INVALID_VALUE, at + 1);
  return 0;
}

// The leading element before the first one carried, where the position wants
// the other class first. created: set to the element made (0: none).
std::uint64_t leading(Run& x, std::uint16_t ek, std::int16_t* count, std::uint64_t* created, std::uint16_t at) {
  *created = 0;
  bool step = false;
  if (stepLike(ek) && x.first == First::Transition)
    step = false;
  else if (transitionLike(ek) && x.first == First::Step && !x.loopTSeq)
    step = true;
  else
    return 0;
  std::uint64_t id = 0;
  if (std::uint64_t r = plain(x.t(), step, x.dstC, x.dstP, &id); failed(r)) return x.callee(r, at);
  x.dstP = id;
  *count = static_cast<std::int16_t>(*count + 1);
  *created = id;
  return 0;
}

// A deep copy after the destination position; a named sequence gets its start
// and end step marked, a branch of the other kind is mended.
std::uint64_t deepCopy(Run& x, std::uint64_t element, std::uint16_t ek, std::uint64_t* copy, std::uint16_t at) {
  if (std::uint64_t r = srv_TopoEleDeepCopy(x.t(), element, x.dstC, x.dstP, 1, copy); failed(r))
    return x.callee(r, at);
  if (ek == OK_SEQ) {
    std::uint64_t ends[2] = {};
    if (std::uint64_t r = srv_StartStepIdGet(x.t(), *copy, &ends[0]); failed(r)) return x.callee(r, at + 1);
    if (std::uint64_t r = srv_EndStepIdGet(x.t(), *copy, &ends[1]); failed(r)) return x.callee(r, at + 1);
    for (std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{1}}) {
      std::uint64_t step = ends[kind];
      if (kindOf(step) != OK_STEP) return x.fail(RES_DB_INCONSISTENT, at + 2);
      void* p = nullptr;
      if (std::uint64_t r = tms_ObjectWrite(x.t(), step, &p); failed(r)) return x.callee(r, at + 3);
      if (!recordHolds(step, rec::step::kSize)) return x.fail(RES_DB_INCONSISTENT, at + 2);
      rec::step::stepKind.set(p, kind);
    }
  }
  if (branchKind(ek) && ek != expectedBranch(x))
    if (std::uint64_t r = srv_SeqMend(x.t(), *copy); failed(r)) return x.callee(r, at + 4);
  return 0;
}

// The closing element after the run where an odd count leaves the wrong
// class next to what follows.
std::uint64_t closing(Run& x, std::uint16_t last, std::int16_t* count, std::uint16_t at) {
  if (*count % 2 == 0 || x.newBranch || x.loopTSeq || sequenceKind(last)) return 0;
  std::uint64_t id = 0;
  if (std::uint64_t r = plain(x.t(), transitionLike(last), x.dstC, x.dstP, &id); failed(r)) return x.callee(r, at);
  *count = static_cast<std::int16_t>(*count + 1);
  return 0;
}

// A jump whose first leaf is the start step cannot leave its place.
std::uint64_t jumpCheck(Run& x, std::uint64_t jump, std::uint16_t at) {
  std::uint64_t leaf = 0;
  if (std::uint64_t r = srv_FirstLeafOfTopoEleGet(x.t(), jump, &leaf); failed(r)) return x.callee(r, at);
  if (kindOf(leaf) != OK_STEP) return 0;
  std::uint8_t stepKind = 2;
  if (std::uint64_t s = stepKindOf(x, leaf, &stepKind, at)) return s;
  return stepKind == 0 ? x.fail(RES_NOT_DELETABLE, at + 1) : 0;
}

// Registers a top-level sequence whose elements were relinked: a named
// sequence of an SFC body gets a simulation-mapping notice, the data blocks
// serving a named sequence of an SFC type in each of its instances a new
// load state.
std::uint64_t registerSequence(Run& x, std::uint64_t top, std::uint16_t at) {
  std::uint16_t tk = kindOf(top);
  if (sfcCopymoveHolderKind(tk)) return 0;
  if (tk != OK_SEQ) return x.fail(RES_INVALID_VALUE, at);
  std::uint64_t parent = 0;
  if (std::uint64_t r = sfcCopymoveParentOf(x.t(), top, &parent); failed(r)) return x.callee(r, at + 1);
  std::uint16_t pk = kindOf(parent);
  if (pk == OK_SFC_BODY) {
    std::uint8_t notice[SRV_SIM_MAPPING_SIZE] = {};
    const std::int32_t code = 1;
    std::memcpy(notice, &code, sizeof code);
    if (std::uint64_t r = srv_SimMapping(x.t(), top, 3, notice, nullptr); failed(r)) return x.callee(r, at + 2);
    return 0;
  }
  if (pk != OK_BLOCK_TYPE) return x.fail(RES_INVALID_VALUE, at + 3);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(x.t(), parent, &record); failed(r)) return x.callee(r, at + 4);
  if (!recordHolds(parent, rec::block_type::name.end())) return x.fail(RES_DB_INCONSISTENT, at + 4);
  char typeName[25] = {};
  rec::block_type::name.get(record, typeName, sizeof typeName);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1];
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t instance = 0;
    std::uint64_t r = tms_KeyNextWithFilter(x.t(), mode, parent, KK_BLOCK_OF_TYPE, typeName,
                                            srv_FilterVirtualObjects, cursor, keyOut, &instance);
    std::uint32_t e = errorId(r);
    if (e == TMS_KEY_NOT_FOUND || e == TMS_KEY_END) return 0;
    if (e != 0 && e != TMS_KEY_LAST) return x.callee(r, at + 5);
    std::uint64_t served = 0;
    std::uint8_t inner[8] = {};
    for (std::int32_t m = MODE_FIRST; !served; m = MODE_NEXT) {
      std::uint64_t db = 0;
      std::uint64_t w = tms_PcLinkNext(x.t(), m, LK_INSTANCE_DB, instance, inner, &db);
      std::uint32_t we = errorId(w);
      if (we == TMS_LINK_NONE) break;
      if (we != TMS_LINK_CHILD && we != TMS_LINK_LAST) return x.callee(w, at + 6);
      if (kindOf(db) == OK_Y5_DB) {
        const void* dr = nullptr;
        if (std::uint64_t q = tms_ObjectRead(x.t(), db, &dr); failed(q)) return x.callee(q, at + 6);
        if (recordHolds(db, rec::y5_db::kSize) && rec::y5_db::seqId.get(dr) == top) served = db;
      }
      if (we == TMS_LINK_LAST) break;
    }
    if (!served) return x.fail(RES_INVALID_VALUE, at + 7);
    if (std::uint64_t w = srv_StatesSet(x.t(), served, 3); failed(w)) return x.callee(w, at + 8);
    if (e == TMS_KEY_LAST) return 0;
  }
}

std::uint64_t copyRun(Run& x, TvObjectId* anchor, int16_t* count) {
  if (std::uint64_t s = shared(x, false, anchor)) return s;
  if (std::uint64_t s = prepare(x)) return s;
  Walk w;
  if (std::uint64_t r = w.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 40);
  std::uint64_t firstMade = 0;
  std::uint16_t last = 0;
  for (std::uint16_t i = 0; i < x.n; ++i) {
    std::uint64_t element = 0;
    if (std::uint64_t r = w.next(x.t(), &element); failed(r)) return x.callee(r, 41);
    if (!element) return x.fail(RES_TOO_FEW_ELEMENTS, 42);
    // The copies made so far lie in the run: they are passed over.
    if (element == firstMade) {
      for (std::int16_t k = 0; k < *count; ++k) {
        if (std::uint64_t r = w.next(x.t(), &element); failed(r)) return x.callee(r, 41);
        if (!element) return x.fail(RES_TOO_FEW_ELEMENTS, 43);
      }
    }
    const void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectRead(x.t(), element, &rec); failed(r)) return x.callee(r, 44);
    std::uint16_t ek = kindOf(element);
    if (x.loopTSeq && (ek != OK_TRANSITION || x.n != 1)) return x.fail(RES_POSITION_NOT_ALLOWED, 45);
    if (std::uint64_t s = kindRules(x, ek, 46)) return s;
    if (i == 0) {
      if (std::uint64_t s = leading(x, ek, count, &firstMade, 48)) return s;
    }
    std::uint64_t copy = 0;
    if (std::uint64_t s = deepCopy(x, element, ek, &copy, 50)) return s;
    x.dstP = copy;
    *count = static_cast<std::int16_t>(*count + 1);
    if (!firstMade) firstMade = copy;
    last = ek;
  }
  if (std::uint64_t s = closing(x, last, count, 56)) return s;
  if (x.newBranch) {
    if (std::uint64_t r = srv_SeqMend(x.t(), x.dstC); failed(r)) return x.callee(r, 57);
    *count = 1;
  }
  return 0;
}

struct MoveOut {
  TvObjectId* srcAnchor;
  TvObjectId* dstAnchor;
  int16_t* srcCount;
  int16_t* dstCount;
};

std::uint64_t moveRun(Run& x, const MoveOut& out) {
  if (std::uint64_t s = shared(x, true, out.dstAnchor)) return s;

  // One element moved onto itself stays where it is: nothing changes.
  if (x.n == 1 && sequenceKind(kindOf(x.srcC)) && x.srcC == x.dstC) {
    Walk w;
    std::uint64_t element = 0;
    if (std::uint64_t r = w.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 60);
    if (std::uint64_t r = w.next(x.t(), &element); failed(r)) return x.callee(r, 60);
    if (element && element == x.dstP) {
      *out.srcAnchor = x.srcP;
      return 0;
    }
  }

  // Whether source and destination lie in one top-level sequence.
  std::uint64_t topS = 0, topD = 0;
  for (auto [from, top] : {std::pair{x.srcC, &topS}, std::pair{x.dstC, &topD}}) {
    std::uint64_t r = srv_TopoEleSeqGet(x.t(), from, top);
    if (errorId(r) == SRV_SFC_NO_TOP_SEQUENCE) return x.fail(RES_INVALID_VALUE, 61);
    if (failed(r)) return x.callee(r, 62);
  }
  const bool same = topS == topD;

  const std::uint64_t origC = x.srcC, origP = x.srcP;
  const std::uint16_t origN = x.n;
  const bool keepBranch = isAnyOf(kindOf(origC), {OK_LOOP, OK_JUMP});
  if (std::uint64_t s = prepare(x)) return s;

  Walk w;
  if (std::uint64_t r = w.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 63);
  std::uint64_t firstMade = 0;
  std::uint16_t last = 0;
  bool relinked = false;
  for (std::uint16_t i = 0; i < x.n; ++i) {
    std::uint64_t element = 0;
    if (std::uint64_t r = w.next(x.t(), &element); failed(r)) return x.callee(r, 64);
    if (!element) return x.fail(RES_TOO_FEW_ELEMENTS, 65);
    if (element == firstMade) return x.fail(RES_DESTINATION_IN_RANGE, 66);
    const void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectRead(x.t(), element, &rec); failed(r)) return x.callee(r, 67);
    std::uint16_t ek = kindOf(element);
    if (i == 0 && ek == OK_JUMP)
      if (std::uint64_t s = jumpCheck(x, element, 68)) return s;
    if (x.loopTSeq && (ek != OK_TRANSITION || x.n != 1)) return x.fail(RES_POSITION_NOT_ALLOWED, 70);
    if (std::uint64_t s = kindRules(x, ek, 71)) return s;
    if (i == 0) {
      std::uint64_t made = 0;
      if (std::uint64_t s = leading(x, ek, out.dstCount, &made, 73)) return s;
      if (made) firstMade = made;
    }
    std::uint64_t placed = element;
    relinked = same && (!branchKind(ek) || ek == expectedBranch(x));
    if (relinked) {
      if (element == x.dstP) {
        *out.dstAnchor = x.srcP;  // it stays where it is
      } else {
        std::uint64_t was = 0;
        if (std::uint64_t r = tms_PcLinkDelete(x.t(), LK_ELEMENT, element, &was); failed(r)) return x.callee(r, 74);
        if (std::uint64_t r = tms_PcLinkInsert(x.t(), LK_ELEMENT, element, x.dstP, x.dstC, 0); failed(r))
          return x.callee(r, 75);
        if (std::uint64_t r = w.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 63);
      }
    } else if (std::uint64_t s = deepCopy(x, element, ek, &placed, 76)) {
      return s;
    }
    x.dstP = placed;
    *out.dstCount = static_cast<std::int16_t>(*out.dstCount + 1);
    if (!firstMade) firstMade = placed;
    last = ek;
  }
  if (std::uint64_t s = closing(x, last, out.dstCount, 81)) return s;

  // The source as the caller named it, but a loop's or jump's branch stays.
  std::uint64_t emptied = x.taken;
  if (x.taken && !keepBranch) {
    x.srcC = origC;
    x.srcP = origP;
    x.n = origN;
  }
  *out.srcAnchor = x.srcP;
  if (relinked) {
    if (emptied && !keepBranch) {
      if (std::uint64_t r = srv_TopoEleDelete(x.t(), emptied); failed(r)) return x.callee(r, 82);
    } else if (x.n % 2 == 1 && !sequenceKind(last)) {
      std::uint64_t id = 0;
      if (std::uint64_t r = plain(x.t(), stepLike(last), x.srcC, x.srcP, &id); failed(r)) return x.callee(r, 83);
      *out.srcCount = static_cast<std::int16_t>(*out.srcCount + 1);
    }
  } else {
    // The sources go one by one from after the source position.
    std::uint16_t gone = 0;
    for (std::uint16_t i = 0; i < x.n; ++i) {
      Walk d;
      std::uint64_t element = 0;
      if (std::uint64_t r = d.start(x.t(), x.srcC, x.srcP); failed(r)) return x.callee(r, 84);
      if (std::uint64_t r = d.next(x.t(), &element); failed(r)) return x.callee(r, 84);
      if (!element) return x.fail(RES_TOO_FEW_ELEMENTS, 85);
      if (element == firstMade) return x.fail(RES_DESTINATION_IN_RANGE, 86);
      std::uint16_t ek = kindOf(element);
      if (!topoKind(ek)) return x.fail(RES_DB_INCONSISTENT, 87);
      if (ek == OK_STEP) {
        std::uint8_t stepKind = 2;
        if (std::uint64_t s = stepKindOf(x, element, &stepKind, 88)) return s;
        if (stepKind == 0 || stepKind == 1) return x.fail(RES_NOT_DELETABLE, 89);
      }
      if (std::uint64_t r = srv_TopoEleDeepDelete(x.t(), element); failed(r)) return x.callee(r, 90);
      gone = ek;
    }
    if (x.n % 2 == 1 && !sequenceKind(gone)) {
      std::uint64_t id = 0;
      if (std::uint64_t r = plain(x.t(), stepLike(gone), x.srcC, x.srcP, &id); failed(r)) return x.callee(r, 91);
      *out.srcCount = static_cast<std::int16_t>(*out.srcCount + 1);
    }
  }
  if (x.newBranch) {
    if (std::uint64_t r = srv_SeqMend(x.t(), x.dstC); failed(r)) return x.callee(r, 92);
    *out.dstCount = 1;
  }

  // A branch element left with fewer than two branches is dissolved.
  std::uint16_t ck = kindOf(x.srcC);
  if (branchElement(ck)) {
    std::uint8_t cursor[8] = {};
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(x.t(), MODE_FIRST, LK_ELEMENT, x.srcC, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST && e != TMS_LINK_NONE) return x.callee(r, 93);
    if (e != TMS_LINK_CHILD) {
      if (e == TMS_LINK_NONE) *out.srcCount = static_cast<std::int16_t>(*out.srcCount + 1);
      std::uint64_t parent = 0;
      if (std::uint64_t q = sfcCopymoveParentOf(x.t(), x.srcC, &parent); failed(q)) return x.callee(q, 94);
      if (!parent) return x.fail(RES_INVALID_VALUE, 95);
      std::uint64_t before = 0;
      std::uint64_t p = tmsPrevSibling(x.t(), LK_ELEMENT, x.srcC, &before);
      if (errorId(p) == TMS_LINK_NONE)
        before = parent;
      else if (failed(p))
        return x.callee(p, 96);
      *out.srcAnchor = before;
      if (*out.dstAnchor == x.srcC) {
        // The destination anchor becomes what stands before the element that
        // followed the dissolved one.
        Walk f;
        std::uint64_t follower = 0;
        if (std::uint64_t q = f.start(x.t(), parent, x.srcC); failed(q)) return x.callee(q, 97);
        if (std::uint64_t q = f.next(x.t(), &follower); failed(q)) return x.callee(q, 97);
        if (!follower) return x.fail(RES_INVALID_VALUE, 98);
        if (std::uint64_t q = srv_TopoEleDisclose(x.t(), x.srcC); failed(q)) return x.callee(q, 99);
        std::uint64_t now = 0;
        std::uint64_t q = tmsPrevSibling(x.t(), LK_ELEMENT, follower, &now);
        if (errorId(q) == TMS_LINK_NONE) return x.fail(RES_INVALID_VALUE, 100);
        if (failed(q)) return x.callee(q, 101);
        *out.dstAnchor = now;
      } else if (std::uint64_t q = srv_TopoEleDisclose(x.t(), x.srcC); failed(q)) {
        return x.callee(q, 99);
      }
    }
  }

  // A body or type keeps at least one sequence, ordered and numbered.
  if (sfcCopymoveHolderKind(ck)) {
    std::uint8_t cursor[8] = {};
    std::uint64_t firstSeq = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(x.t(), MODE_FIRST, LK_ELEMENT, x.srcC, srv_SelectSeqs, cursor, &firstSeq);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) {
      std::uint64_t made = 0;
      if (std::uint64_t q = srv_SfcBodyCreate(x.t(), x.srcC, x.srcC, &made); failed(q)) return x.callee(q, 102);
      *out.srcCount = static_cast<std::int16_t>(*out.srcCount + 1);
    } else if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) {
      return x.callee(r, 103);
    } else {
      if (kindOf(firstSeq) != OK_SEQ) return x.fail(RES_INVALID_VALUE, 104);
      if (std::uint64_t q = srv_SeqManagement(x.t(), firstSeq, 0); failed(q)) return x.callee(q, 105);
    }
  }

  if (same)
    if (std::uint64_t s = registerSequence(x, topD, 110)) return s;
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_TopoEleCopy(TvObjectId sourceContainer, TvObjectId sourcePosition,
                                    TvObjectId destinationContainer, TvObjectId destinationPosition,
                                    TvObjectId* anchor, int16_t* count, int32_t unused, uint16_t elements,
                                    TvTransaction t) {
  (void)unused;
  Call c(kCopy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (count) *count = 0;
  if (!anchor || !count) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 3);
  Run x(c);
  x.srcC = sourceContainer;
  x.srcP = sourcePosition;
  x.dstC = destinationContainer;
  x.dstP = destinationPosition;
  x.n = elements;
  copyRun(x, anchor, count);
  return x.finish(58);
}

TALVEX_API TvResult sfc_TopoEleMove(TvObjectId sourceContainer, TvObjectId sourcePosition,
                                    TvObjectId destinationContainer, TvObjectId destinationPosition,
                                    TvObjectId* sourceAnchor, TvObjectId* destinationAnchor, int16_t* sourceCount,
                                    int16_t* destinationCount, int32_t unused, uint16_t elements, TvTransaction t) {
  (void)unused;
  Call c(kMove, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (sourceCount) *sourceCount = 0;
  if (destinationCount) *destinationCount = 0;
  if (!sourceAnchor || !destinationAnchor || !sourceCount || !destinationCount) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 3);
  Run x(c);
  x.srcC = sourceContainer;
  x.srcP = sourcePosition;
  x.dstC = destinationContainer;
  x.dstP = destinationPosition;
  x.n = elements;
  moveRun(x, MoveOut{sourceAnchor, destinationAnchor, sourceCount, destinationCount});
  return x.finish(120);
}

}  // extern "C"

}  // namespace talvex::sfc::copy_move
