// Shared helpers of the chart, block, parameter and connection files.
#include "morrin/core/model.h"

#include "common/id_vector.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/inject.h"
#include "quassel/index.h"

#include "quassel/checked_read.h"
#include "quassel/typed_read.h"

#include "records/chart.h"
#include "records/hier_node.h"
#include "records/cpu.h"
#include "records/connection.h"
#include "records/ik_connection.h"
#include "records/para.h"
#include "records/jix_body.h"
#include "records/text_block.h"
#include "records/block.h"

#include <cstring>

namespace talvex::morrin {

namespace {
// Initial-exec thread state: no look-up per access. A pointer fits the spare
// static room the loader keeps, also when the library comes with a dlopen.
__attribute__((tls_model("initial-exec"))) thread_local FailureScope* t_scope = nullptr;
}  // namespace

// Scopes form a stack per thread, linked through outer_: the newest one is on top, and its end
// puts the one before it back. They must therefore end in reverse order of their making, on the
// thread that made them.
FailureScope::FailureScope() : outer_(t_scope) { t_scope = this; }
FailureScope::~FailureScope() { t_scope = outer_; }

// The innermost scope takes the failure alone. With no scope on this thread it goes both to the
// store's failure note and to the running server call, where answer() can give it in place of a
// refusal. 0 is ignored, so callers may pass a result unchecked.
void noteFailure(std::uint32_t errorId) {
  if (!errorId) return;
  if (t_scope) {
    t_scope->note(errorId);
  } else {
    tms_TransactionFailureNote(0xFFFF, errorId);
    serverCallNote(errorId);
  }
}

// Success counts as "none" here too, so a test for a real failure reads e && !isNone(e).
// RES_WRONG_KIND is not in the list: callers that take it for an ordinary answer test it
// separately.
bool isNone(std::uint32_t e) {
  return e == 0 || e == RES_NOT_FOUND || e == TMS_NO_PARENT || e == TMS_INVERSE_NONE || e == TMS_LINK_NONE ||
         e == DOTS_NO_REPRESENTATIVE || e == TMS_KEY_NOT_FOUND || e == TMS_KEY_END;
}

namespace {
// Answers 0 for "none" (value 0) and passes failures on.
std::uint32_t noneOr(std::uint32_t e, std::uint64_t* value) {
  if (e == 0) return 0;
  *value = 0;
  // The value is already cleared at this point, so a "none" and a failure both leave 0 behind,
  // whatever the store call wrote there.
  return isNone(e) ? 0 : e;
}
// The value form of a Get helper: a failure is noted and answers 0.
template <typename T>
T noted(std::uint32_t e, T value) {
  // The caller of a value form can't tell "none" from a failure by the answer (0, or an empty
  // string for names). The note is what keeps the failure from being lost.
  if (e) {
    noteFailure(e);
    return T{};
  }
  return value;
}
}  // namespace

namespace {
// Kind 0 accepts an object of any kind. The kind is judged before the size, so an object of
// another kind answers RES_WRONG_KIND and not an inconsistent store. A record longer than size
// passes.
std::uint32_t checkRec(std::uint64_t id, std::uint16_t kind, std::size_t size) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k == OK_NONE) return RES_NOT_FOUND;
  if (kind && k != kind) return RES_WRONG_KIND;
  std::uint32_t have = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(id, &have))) return e;
  if (have < size) return RES_DB_INCONSISTENT;
  return 0;
}
}  // namespace

// A record read that failed (not a missing object or one of another kind) is
// also noted: callers that only ask "is there such a record" never act on a
// failed read. A record shorter than its kind's layout is such a failure (a
// damaged store), not "no record".
std::uint32_t readRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** rec) {
  *rec = nullptr;
  std::uint32_t e = eid(tms_ObjectReadChecked(t, id, kind, static_cast<std::uint32_t>(size), rec));
  // The code is returned as well as noted, so a caller that handles the error itself still leaves
  // a note behind.
  if (e && !isNone(e) && e != RES_WRONG_KIND) noteFailure(e);
  return e;
}

// Null stands for a missing object, one of another kind and a failed read alike. The first two
// stay silent; the third leaves a note.
const void* recordOf(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size) {
  const void* r = nullptr;
  std::uint32_t e = readRec(t, id, kind, size, &r);
  if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) return nullptr;
  if (e) {
    // readRec has noted a real failure already. This call also catches the codes isNone() takes
    // for "none" other than RES_NOT_FOUND, which readRec passes over.
    noteFailure(e);
    return nullptr;
  }
  return r;
}

// Kind and size are checked before the store is asked for a writable record, so a refused call
// leaves the object untouched and *rec null. Callers then set fields straight in the record, as
// part of transaction t.
std::uint32_t writeRec(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, void** rec) {
  *rec = nullptr;
  std::uint32_t e = checkRec(id, kind, size);
  if (!e) e = eid(tms_ObjectWrite(t, id, rec));
  if (e && !isNone(e) && e != RES_WRONG_KIND) noteFailure(e);
  return e;
}

// Begins a transaction under t in t's own mode. A failure of either step is kept in error_, so a
// caller has to ask begun() before it works with t().
Nested::Nested(std::uint16_t t) {
  std::int32_t mode = 0;
  error_ = eid(tms_TransactionModeGet(t, &mode));
  if (!error_) error_ = eid(tms_TransactionBegin(t, mode, &h_));
  open_ = error_ == 0;
}

// Without a commit() the work is undone here, so a function may return on any error in the middle
// of its writes and leave no part of them in the parent.
Nested::~Nested() {
  // An abort that fails is tried once more: the nested transaction must not
  // stay open under its parent.
  if (open_ && eid(tms_TransactionAbort(h_))) tms_TransactionAbort(h_);
}

std::uint32_t Nested::commit() {
  // After a failed begin this hands back the begin's error, so a caller that only looks at the
  // commit still learns of it.
  if (!open_) return error_;
  // Cleared before the commit runs: the destructor must not abort a handle that was already given
  // to the commit, whatever the commit answers.
  open_ = false;
  return eid(tms_TransactionCommit(h_));
}

// An object that is no chart has no body: the answer is 0 with success, not RES_WRONG_KIND.
std::uint32_t bodyGet(std::uint16_t t, std::uint64_t chart, std::uint64_t* body) {
  *body = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(chart, &k)) return e;
  if (k != OK_CHART) return 0;
  return noneOr(eid(tms_InverseLinkGet(t, ILK_REPLICATION, chart, body)), body);
}
std::uint64_t bodyOf(std::uint16_t t, std::uint64_t chart) {
  std::uint64_t body = 0;
  std::uint32_t e = bodyGet(t, chart, &body);
  return noted(e, body);
}

// Reads the link of bodyGet from its other end. That link joins other pairs too (cpuOfKindGet
// follows it from a program to its CPU), so the partner is passed on only when it is a chart. It
// is held in c until then, which leaves *chart 0 on every early return.
std::uint32_t chartGet(std::uint16_t t, std::uint64_t body, std::uint64_t* chart) {
  *chart = 0;
  std::uint64_t c = 0;
  if (std::uint32_t e = noneOr(eid(tms_InverseLinkGet(t, ILK_REPLICATION, body, &c)), &c)) return e;
  if (!c) return 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(c, &k)) return e;
  if (k == OK_CHART) *chart = c;
  return 0;
}
std::uint64_t chartOf(std::uint16_t t, std::uint64_t body) {
  std::uint64_t chart = 0;
  std::uint32_t e = chartGet(t, body, &chart);
  return noted(e, chart);
}

// Charts, hierarchy nodes and CPUs have a name here. Any other kind reaches the default case with
// the buffer still zeroed and succeeds with an empty string.
std::uint32_t hierarchyNameGet(std::uint16_t t, std::uint64_t id, std::string* out) {
  out->clear();
  const void* r = nullptr;
  char name[25] = {};
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  switch (k) {
    case OK_CHART:
      if (std::uint32_t e = readRec(t, id, OK_CHART, rec::chart::kSize, &r)) return e;
      rec::chart::name.get(r, name, sizeof name);
      break;
    case OK_HIER_NODE:
      if (std::uint32_t e = readRec(t, id, OK_HIER_NODE, rec::hier_node::kSize, &r)) return e;
      rec::hier_node::name.get(r, name, sizeof name);
      break;
    case OK_CPU:
      if (std::uint32_t e = readRec(t, id, OK_CPU, rec::cpu::kSize, &r)) return e;
      rec::cpu::name.get(r, name, sizeof name);
      break;
    default:
      break;
  }
  *out = name;
  return 0;
}
std::string hierarchyName(std::uint16_t t, std::uint64_t id) {
  std::string name;
  std::uint32_t e = hierarchyNameGet(t, id, &name);
  return noted(e, name);
}

namespace {
// The CPU of the program cpuOfKindGet found last, kept while the store is
// unchanged (its generation grows with every change of an inverse link, an
// object's life and every undo, and differs between stores): the objects of
// one program ask for the same CPU one after another.
struct ProgramCpu {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t program = 0;
  std::uint64_t cpu = 0;
};
// One entry, replaced by each new look-up. Its starting program 0 can't match, since cpuOfKindGet
// returns before the comparison when an object has no program.
ProgramCpu g_programCpu;
}  // namespace

// Goes from the object to the program that represents it, and from there over the replication link
// to the CPU. The caller passes the kind it already knows, which saves reading it again. An object
// without a program, or a program whose partner is no CPU, answers 0 with success.
std::uint32_t cpuOfKindGet(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint64_t* cpu) {
  *cpu = 0;
  if (kind == OK_CPU) {
    *cpu = id;
    return 0;
  }
  std::uint64_t program = 0, c = 0;
  if (std::uint32_t e = noneOr(eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, &program)), &program))
    return e;
  if (!program) return 0;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  // Taken before the link is read: should the store change in between, the memo carries the older
  // generation and the next call looks the CPU up afresh.
  quassel_idx_Generation(&store, &generation);
  ProgramCpu& memo = g_programCpu;
  // All three must match. The same program id can occur in another store, and an unchanged store
  // says nothing about a different program.
  if (memo.program == program && memo.store == store && memo.generation == generation) {
    *cpu = memo.cpu;
    return 0;
  }
  if (std::uint32_t e = noneOr(eid(tms_InverseLinkGet(t, ILK_REPLICATION, program, &c)), &c)) return e;
  std::uint16_t k = OK_NONE;
  if (c)
    if (std::uint32_t e = kindGet(c, &k)) return e;
  if (k == OK_CPU) *cpu = c;
  // A program without a CPU is remembered too, with cpu 0. Failed look-ups returned earlier, so no
  // error is ever kept as an answer.
  memo = ProgramCpu{store, generation, program, *cpu};
  return 0;
}

std::uint32_t cpuGet(std::uint16_t t, std::uint64_t id, std::uint64_t* cpu) {
  *cpu = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  return cpuOfKindGet(t, id, k, cpu);
}
std::uint64_t cpuOf(std::uint16_t t, std::uint64_t id) {
  std::uint64_t cpu = 0;
  std::uint32_t e = cpuGet(t, id, &cpu);
  return noted(e, cpu);
}

// A child that hangs under no parent answers 0 with success; only a real failure comes back as an
// error.
std::uint32_t parentGet(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t* parent) {
  *parent = 0;
  return noneOr(eid(tms_PcLinkParentGet(t, link, child, parent)), parent);
}
std::uint64_t parentOf(std::uint16_t t, std::uint16_t link, std::uint64_t child) {
  std::uint64_t parent = 0;
  std::uint32_t e = parentGet(t, link, child, &parent);
  return noted(e, parent);
}

std::uint32_t childrenGet(std::uint16_t t, std::uint16_t link, std::uint64_t parent,
                          std::vector<std::uint64_t>* children) {
  std::uint32_t e = tmsChildren(t, link, parent, children);
  if (e == RES_NOT_FOUND) {  // no such parent: no children
    children->clear();
    return 0;
  }
  return e;
}
// Finds the 1-based place of child by walking from it in both directions at once, so the cost
// follows the distance to the nearer end and not the length of the list. Second of five: two steps
// ahead, one step back, then nothing further back, so place = 1 + 1 = 2. Fourth of five: the first
// step ahead meets the last child, so place = 5 - 1 = 4.
std::uint32_t childPlaceGet(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint64_t child,
                            std::uint32_t* place, std::uint32_t* count) {
  *place = 0;
  *count = 0;
  if (!parent || !child) return 0;
  if (std::uint32_t e = eid(tms_PcLinkCount(t, link, parent, count))) return e;
  std::uint64_t up = 0;
  if (std::uint32_t e = parentGet(t, link, child, &up)) return e;
  // A child of another parent, or of none, has place 0, while *count still holds the parent's
  // number of children.
  if (up != parent) return 0;
  std::uint8_t ahead[16] = {}, behind[16] = {};
  if (std::uint32_t e = eid(tms_PcLinkIteratorSet(t, link, child, parent, ahead))) return e;
  std::memcpy(behind, ahead, sizeof behind);
  // after: the children passed after the child; before: those before it.
  for (std::uint32_t after = 0, before = 0;;) {
    std::uint64_t next = 0;
    std::uint32_t e = eid(tms_PcLinkNext(t, MODE_NEXT, link, parent, ahead, &next));
    // On the first round this means the child itself is last: after is 0 and the place equals the
    // count.
    if (e == TMS_LINK_NONE) {
      *place = *count - after;
      return 0;
    }
    if (e != 0 && e != TMS_LINK_LAST) return e;
    // The child returned together with TMS_LINK_LAST is a real one, so it is counted before the
    // end is judged.
    if (++after, e == TMS_LINK_LAST) {
      *place = *count - after;
      return 0;
    }
    std::uint64_t previous = 0;
    e = eid(tms_PcLinkPrev(t, MODE_NEXT, link, parent, behind, &previous));
    if (e == TMS_LINK_NONE) {
      *place = before + 1;
      return 0;
    }
    if (e) return e;
    ++before;
    // Sets the backward cursor on the child just passed, so that the next step back starts from
    // there.
    if (std::uint32_t x = eid(tms_PcLinkIteratorSet(t, link, previous, parent, behind))) return x;
  }
}

std::vector<std::uint64_t> childrenOf(std::uint16_t t, std::uint16_t link, std::uint64_t parent) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, link, parent, &children)) {
    noteFailure(e);
    // A list read only in part would look like a complete one to the caller, so it is dropped.
    children.clear();
  }
  return children;
}

namespace {
IkEndLeave g_ikEndLeave = nullptr;
}  // namespace

// There is one hook: a later call replaces the earlier one, and null switches it off.
void ikEndLeaveSet(IkEndLeave leave) { g_ikEndLeave = leave; }

// The order matters. The hook runs while the connection and its links still exist, and its error
// stops the deletion. The sink is read before the delete, because afterwards the connection can't
// be asked for it. Last, the sink loses its wired mark. An error midway leaves the earlier steps
// in t, so the caller has to abort.
std::uint32_t deleteConnection(std::uint16_t t, std::uint64_t connection) {
  if (g_ikEndLeave && kindOf(connection) == OK_IK_CONNECTION)
    if (std::uint32_t e = g_ikEndLeave(t, connection)) return e;
  std::uint64_t sink = 0;
  if (std::uint32_t e = noneOr(eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, connection, &sink)), &sink)) return e;
  if (std::uint32_t e = eid(tms_ObjectDelete(t, connection))) return e;
  return sink ? markWired(t, sink, false) : 0;
}

std::uint32_t ikPartnerGet(std::uint16_t t, std::uint64_t id, std::uint64_t* partner) {
  *partner = 0;
  std::uint64_t named = 0;
  const std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_IK_PARTNER, id, &named));
  if (e == TMS_INVERSE_NO_PARTNER || e == TMS_INVERSE_NONE) return 0;
  if (e) return e;
  // The link may still name a partner that no longer exists. Such a partner counts as none, so
  // callers get either a usable object or 0.
  const std::uint32_t a = eid(tms_ObjectAvail(t, named));
  if (a == RES_OBJECT_GONE) return 0;
  if (a) return a;
  *partner = named;
  return 0;
}

// For an IK connection both ends go. The partner is looked up and deleted first, while the link
// leading to it is still there; deleteConnection alone would remove just the one end.
std::uint32_t disconnect(std::uint16_t t, std::uint64_t connection) {
  if (kindOf(connection) == OK_IK_CONNECTION) {
    std::uint64_t partner = 0;
    if (std::uint32_t e = ikPartnerGet(t, connection, &partner)) return e;
    if (partner && kindOf(partner) == OK_IK_CONNECTION)
      if (std::uint32_t e = deleteConnection(t, partner)) return e;
  }
  return deleteConnection(t, connection);
}

// A plain connection holds its sink in its own record. An IK connection finds it through its
// partner; without one the sink is 0, yet the type is set and the call succeeds.
std::uint32_t connectionSinkGet(std::uint16_t t, std::uint64_t connection, std::uint64_t* sink, std::uint8_t* type) {
  *sink = 0;
  *type = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(connection, &k)) return e;
  if (k == OK_CONNECTION) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &r)) return e;
    *sink = rec::connection::otherEnd.get(r);
    *type = rec::connection::connType.get(r);
    return 0;
  }
  if (k != OK_IK_CONNECTION) return k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
  *type = SRV_CONN_IK;
  std::uint64_t partner = 0;
  if (std::uint32_t e = ikPartnerGet(t, connection, &partner)) return e;
  if (!partner) return 0;
  return noneOr(eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, partner, sink)), sink);
}

std::uint32_t connectionSourceGet(std::uint16_t t, std::uint64_t connection, std::uint64_t* source,
                                  std::uint8_t* type) {
  *source = 0;
  *type = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(connection, &k)) return e;
  if (k == OK_CONNECTION) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &r)) return e;
    *type = rec::connection::connType.get(r);
    // The top bit of the type is masked for the comparison only; *type keeps it. A textual
    // reference has no parent to name, so the connection stands for its own source.
    if ((*type & 0x7F) == SRV_CONN_TEXTUAL_REF) {
      *source = connection;
      return 0;
    }
    return parentGet(t, LK_CONNECTION, connection, source);
  }
  if (k != OK_IK_CONNECTION) return k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
  *type = SRV_CONN_IK;
  std::uint64_t partner = 0;
  if (std::uint32_t e = ikPartnerGet(t, connection, &partner)) return e;
  if (partner) return parentGet(t, LK_CONNECTION, partner, source);
  // With no partner left, the source kept in the record itself is the answer.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, connection, OK_IK_CONNECTION, rec::ik_connection::kSize, &r)) return e;
  *source = rec::ik_connection::fallbackSource.get(r);
  return 0;
}

namespace {
// While a parameter is not wired, kFromType and kSecond tell where its value comes from. While it
// is wired both are clear and their state waits in the two Aside bits, ready for the wire's
// removal.
constexpr std::uint8_t kWired = 0x04, kFromType = 0x01, kSecond = 0x02;
constexpr std::uint8_t kFromTypeAside = 0x08, kSecondAside = 0x20;
}  // namespace

// Wiring moves the value bits aside and unwiring moves them back. Flags 0x01 become 0x0C when
// wired and 0x01 again afterwards; 0x02 becomes 0x24 and then 0x02. A sink that is no parameter
// carries no mark and succeeds unchanged.
std::uint32_t markWired(std::uint16_t t, std::uint64_t sink, bool wired) {
  if (kindOf(sink) != OK_PARA) return 0;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, sink, OK_PARA, rec::para::kSize, &r)) return e;
  std::uint8_t f = rec::para::flags.get(r);
  if (wired && !(f & kWired)) {
    std::uint8_t aside = static_cast<std::uint8_t>(((f & kFromType) ? kFromTypeAside : 0) | ((f & kSecond) ? kSecondAside : 0));
    f = static_cast<std::uint8_t>((f & ~(kFromType | kSecond)) | kWired | aside);
  } else if (!wired && (f & kWired)) {
    std::uint8_t back = static_cast<std::uint8_t>(((f & kFromTypeAside) ? kFromType : 0) | ((f & kSecondAside) ? kSecond : 0));
    f = static_cast<std::uint8_t>((f & ~(kWired | kFromTypeAside | kSecondAside)) | back);
  } else {
    // Already in the wanted state. Moving the bits a second time would find the source bits
    // cleared, or undo nothing, so the flags stay as they are.
    return 0;
  }
  rec::para::flags.set(r, f);
  return 0;
}

// Exactly one of the two bits is set afterwards, in the place that fits the wired state. Wired
// flags 0x0C given a value of their own become 0x24, and removing the wire later yields 0x02. The
// record must be a writable one, as writeRec gives it.
void markFromType(void* paraRecord, bool fromType) {
  std::uint8_t f = rec::para::flags.get(paraRecord);
  const bool wired = (f & kWired) != 0;
  std::uint8_t typeBit = wired ? kFromTypeAside : kFromType;
  std::uint8_t ownBit = wired ? kSecondAside : kSecond;  // holds a value of its own
  f = fromType ? static_cast<std::uint8_t>((f | typeBit) & ~ownBit) : static_cast<std::uint8_t>((f & ~typeBit) | ownBit);
  rec::para::flags.set(paraRecord, f);
}

// Reads the bit from the place markFromType writes it to: 0x01 and 0x0C answer true, 0x02 and 0x24
// false.
bool valueFromType(const void* paraRecord) {
  std::uint8_t f = rec::para::flags.get(paraRecord);
  return (f & ((f & kWired) ? kFromTypeAside : kFromType)) != 0;
}

// Works from the leaves up: nested elements first, then the connections leading out, the one
// feeding in, the attributes and finally the parameter. The children are gathered before anything
// is deleted, so the deletions don't disturb the walk.
std::uint32_t deleteParaTree(std::uint16_t t, std::uint64_t para) {
  std::vector<std::uint64_t> list;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, para, &list)) return e;
  for (std::uint64_t element : list)
    if (std::uint32_t e = deleteParaTree(t, element)) return e;
  if (std::uint32_t e = childrenGet(t, LK_CONNECTION, para, &list)) return e;
  for (std::uint64_t c : list)
    if (std::uint32_t e = deleteConnection(t, c)) return e;
  // The feeding connection has to go while the parameter still exists, since deleteConnection
  // writes the parameter's wired flag.
  std::uint64_t feeding = 0;
  if (std::uint32_t e = noneOr(eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding)), &feeding)) return e;
  if (feeding)
    if (std::uint32_t e = deleteConnection(t, feeding)) return e;
  if (std::uint32_t e = deleteAttributes(t, para)) return e;
  return eid(tms_ObjectDelete(t, para));
}

// Takes along what hangs on the block, the block itself last. Each step returns at its first error
// with the earlier deletions still in t, so the caller has to abort the transaction then.
std::uint32_t deleteBlock(std::uint16_t t, std::uint64_t block) {
  std::vector<std::uint64_t> list;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &list)) return e;
  for (std::uint64_t para : list)
    if (std::uint32_t e = deleteParaTree(t, para)) return e;
  // The block's run-sequence elements (and their mapping objects) go with it,
  // so no task keeps running a block that is gone.
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, block, &list)) return e;
  for (std::uint64_t element : list) {
    std::vector<std::uint64_t> mappings;
    if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, element, &mappings)) return e;
    for (std::uint64_t mapping : mappings)
      if (std::uint32_t e = eid(tms_ObjectDelete(t, mapping))) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, element))) return e;
  }
  // The values the block kept of its own for EM parameter types.
  if (std::uint32_t e = childrenGet(t, LK_EM_BLOCK_PARA, block, &list)) return e;
  for (std::uint64_t own : list) {
    std::uint64_t old = 0;
    // Each of these is taken off the block's list before it is deleted.
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_EM_BLOCK_PARA, own, &old))) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, own))) return e;
  }
  if (std::uint32_t e = deleteAttributes(t, block)) return e;
  return eid(tms_ObjectDelete(t, block));
}

// Keeps two records in step: the count in the body and the chart's flag that says whether the
// count is above 0. A count of 1 with delta -1 gives count 0 and flag 0.
std::uint32_t addUnplaced(std::uint16_t t, std::uint64_t body, int delta) {
  namespace jb = rec::jix_body;
  void* b = nullptr;
  if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return e;
  int n = jb::unplacedCount.get(b) + delta;
  // More removals than the count knows of end at 0, since a negative number would turn into a
  // large one in the unsigned field.
  if (n < 0) n = 0;
  jb::unplacedCount.set(b, static_cast<std::uint16_t>(n));
  std::uint64_t chart = 0;
  if (std::uint32_t e = chartGet(t, body, &chart)) return e;
  // A body without a chart keeps its count alone.
  if (!chart) return 0;
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return e;
  rec::chart::unplaced.set(c, n ? 1 : 0);
  return 0;
}

// Counts afresh from the records of the body's direct children, without going into nested bodies.
std::uint32_t recountUnplaced(std::uint16_t t, std::uint64_t body) {
  int n = 0;
  std::vector<std::uint64_t> list;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, body, &list)) return e;
  for (std::uint64_t child : list) {
    const void* r = nullptr;
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(child, &k)) return e;
    switch (k) {
      case OK_BLOCK:
        if (std::uint32_t e = readRec(t, child, OK_BLOCK, rec::block::kSize, &r)) return e;
        n += rec::block::posUndefined.get(r) != 0;
        break;
      case OK_TEXT_BLOCK:
        if (std::uint32_t e = readRec(t, child, OK_TEXT_BLOCK, rec::text_block::kSize, &r)) return e;
        n += rec::text_block::posUndefined.get(r) != 0;
        break;
      case OK_JIX_BODY:
      case OK_SFC_BODY: {
        // A nested body's position is kept with its chart, so the chart's record is asked. A body
        // without a chart adds nothing.
        std::uint64_t chart = 0;
        if (std::uint32_t e = chartGet(t, child, &chart)) return e;
        if (!chart) break;
        if (std::uint32_t e = readRec(t, chart, OK_CHART, rec::chart::kSize, &r)) return e;
        n += rec::chart::posUndefined.get(r) != 0;
        break;
      }
      default:
        break;
    }
  }
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return e;
  // Passes the difference, so that addUnplaced arrives at the fresh count: stored 5 and counted 3
  // gives -2, and 3 is written. A difference of 0 is passed on too, which sets the chart's flag
  // anew from the count.
  return addUnplaced(t, body, n - rec::jix_body::unplacedCount.get(b));
}

}  // namespace talvex::morrin

namespace talvex::morrin {

// Both overloads hand over to one shared template, so a change in how ids are appended belongs
// there. The number goes with the vector type and must stay paired with it.
std::uint32_t appendIds(SrvIdVector* v, const std::vector<std::uint64_t>& ids) {
  return standin::appendIds<SrvIdVector, 10>(v, ids);
}
std::uint32_t appendIds(SrvIdVector1* v, const std::vector<std::uint64_t>& ids) {
  return standin::appendIds<SrvIdVector1, 1>(v, ids);
}

}  // namespace talvex::morrin
