// What the code generator's SFC readers ask of the server: the alarm kind and
// interpreter check of an SFC chart, the FC number pools of Y5 FCs, the
// mapping ids of an SFC body, the place of a sequence and its start and end
// steps, and the neighbours of steps and transitions in the flow of a chart.
#include "morrin/core/attributes.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/sfc/sfc_gen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "morrin/core/id_table.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "quassel/index.h"
#include "quassel/read_generation.h"
#include "records/step.h"
#include "morrin/sfc/sfc_store.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_ALARM_KIND = 0xE7A40,
  F_INTERPRETER_CHECK,
  F_FC_ACTION_GET,
  F_FC_ACTION_RELEASE,
  F_FC_GROUP_GET,
  F_FC_GROUP_RELEASE,
  F_FC_NUMBER,
  F_BODY_MAPPING_SET,
  F_SEQ_INDEX,
  F_SFC_GEN_START_STEP,
  F_SFC_GEN_END_STEP,
  F_STEP_PREDS,
  F_STEP_SUCCS,
  F_TRANSITION_PREDS,
  F_TRANSITION_SUCCS,
  F_PRIM_EXPRS,
  F_NEIGHBOUR_COUNTS = 0xE7A51,
};

// ---- FC number pools ------------------------------------------------------------
//
// A number in use is a named attribute of the FC, "FCN<pool>.<number>" with
// the requester as its text, and the requester's number one named
// "FCR<pool>.<requester>" (so both directions are one key look-up, and an
// abort of the caller's transaction takes the change back).

std::string numberName(std::int32_t pool, std::uint32_t number) {
  return "FCN" + std::to_string(pool) + "." + std::to_string(number);
}
std::string requesterName(std::int32_t pool, std::uint32_t requester) {
  return "FCR" + std::to_string(pool) + "." + std::to_string(requester);
}

// The number an attribute holds as text, 0 when the attribute is absent.
std::uint32_t attrNumber(std::uint16_t t, std::uint64_t object, const std::string& name, std::uint32_t* value) {
  *value = 0;
  char text[32] = {};
  std::uint32_t e = eid(srv_AttrTextGet(t, object, name.c_str(), text, sizeof text));
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  *value = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  return 0;
}

std::uint64_t fcGet(std::uint16_t t, std::int32_t fid, std::int32_t pool, std::uint64_t fc, std::uint32_t requester,
                    std::uint32_t lowest) {
  if (kindOf(fc) != OK_Y5_FC) return fail(RES_WRONG_KIND, fid);
  std::uint32_t held = 0;
  if (std::uint32_t e = attrNumber(t, fc, requesterName(pool, requester), &held)) return fail(e, fid);
  if (held) return 0;
  std::uint32_t number = std::max<std::uint32_t>(lowest, 1);
  for (;; ++number) {
    if (number > 0xFFFF) return fail(RES_INVALID_VALUE, fid);
    char text[32] = {};
    std::uint32_t e = eid(srv_AttrTextGet(t, fc, numberName(pool, number).c_str(), text, sizeof text));
    if (e == SRV_ATTR_ABSENT) break;
    if (e) return fail(e, fid);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  const std::string r = std::to_string(requester), k = std::to_string(number);
  if (std::uint32_t e = eid(srv_AttrSet(n.t(), fc, numberName(pool, number).c_str(), r.c_str()))) return fail(e, fid);
  if (std::uint32_t e = eid(srv_AttrSet(n.t(), fc, requesterName(pool, requester).c_str(), k.c_str())))
    return fail(e, fid);
  return fail(n.commit(), fid);
}

std::uint64_t fcRelease(std::uint16_t t, std::int32_t fid, std::int32_t pool, std::uint64_t fc, std::uint32_t number) {
  if (kindOf(fc) != OK_Y5_FC) return fail(RES_WRONG_KIND, fid);
  if (number == 0 || number > 0xFFFF) return fail(RES_INVALID_VALUE, fid);
  char text[32] = {};
  std::uint32_t e = eid(srv_AttrTextGet(t, fc, numberName(pool, number).c_str(), text, sizeof text));
  if (e == SRV_ATTR_ABSENT) return fail(RES_INVALID_VALUE, fid);
  if (e) return fail(e, fid);
  const auto requester = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  if (std::uint32_t x = eid(srv_AttrSet(n.t(), fc, numberName(pool, number).c_str(), nullptr))) return fail(x, fid);
  if (std::uint32_t x = eid(srv_AttrSet(n.t(), fc, requesterName(pool, requester).c_str(), nullptr)))
    return fail(x, fid);
  return fail(n.commit(), fid);
}

// ---- Flow of a sequence -----------------------------------------------------------
//
// The flow edges between steps and transitions of a top-level sequence: within
// a sequence every way out of an element leads into the next one; the branches
// of a simultaneous or selective branch are entered and left together; the
// transition of a loop leads from the ends of its branches back to their
// beginnings; the transition of a jump leads to the jump's target.

using Edges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
struct Flow {
  std::vector<std::uint64_t> in, out;
};

constexpr int kMaxDepth = 64;

// The flow of a sequence: its edges into *edges, its entries and exits into
// *flow, and every step and transition it holds into *members.
std::uint32_t sequenceFlow(std::uint16_t t, std::uint64_t sequence, Edges* edges, Flow* flow, int depth,
                           std::vector<std::uint64_t>* members);

std::uint32_t topologyChildren(std::uint16_t t, std::uint64_t parent, std::vector<std::uint64_t>* out) {
  out->clear();
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, parent, &all)) return e;
  for (std::uint64_t c : all) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(c, &k)) return e;
    if (k != OK_SEQ_TRIGGER && k != OK_ACTION && k != OK_CONDITION) out->push_back(c);
  }
  return 0;
}

void join(const std::vector<std::uint64_t>& from, const std::vector<std::uint64_t>& to, Edges* edges) {
  for (std::uint64_t a : from)
    for (std::uint64_t b : to) edges->emplace_back(a, b);
}

std::uint32_t elementFlow(std::uint16_t t, std::uint64_t element, Edges* edges, Flow* flow, int depth,
                          std::vector<std::uint64_t>* members) {
  if (depth > kMaxDepth) return RES_DB_INCONSISTENT;
  flow->in.clear();
  flow->out.clear();
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(element, &k)) return e;
  if (k == OK_STEP || k == OK_TRANSITION) {
    members->push_back(element);
    flow->in.push_back(element);
    flow->out.push_back(element);
    return 0;
  }
  if (k != OK_SIMULTANOUS_SEQ && k != OK_SELECTION_SEQ && k != OK_LOOP && k != OK_JUMP) return RES_DB_INCONSISTENT;
  std::vector<std::uint64_t> branches;
  if (std::uint32_t e = topologyChildren(t, element, &branches)) return e;
  // A loop and a jump end with the transition sequence of their own transition.
  Flow own;
  const bool closing = k == OK_LOOP || k == OK_JUMP;
  if (closing) {
    if (branches.empty()) return RES_DB_INCONSISTENT;
    if (std::uint32_t e = sequenceFlow(t, branches.back(), edges, &own, depth + 1, members)) return e;
    branches.pop_back();
  }
  for (std::uint64_t branch : branches) {
    Flow b;
    if (std::uint32_t e = sequenceFlow(t, branch, edges, &b, depth + 1, members)) return e;
    flow->in.insert(flow->in.end(), b.in.begin(), b.in.end());
    flow->out.insert(flow->out.end(), b.out.begin(), b.out.end());
  }
  if (k == OK_LOOP) {
    join(flow->out, own.in, edges);
    join(own.out, flow->in, edges);
  } else if (k == OK_JUMP) {
    join(flow->out, own.in, edges);
    std::uint64_t target = 0;
    if (std::uint32_t e = parentGet(t, LK_JUMP_TARGET, element, &target)) return e;
    if (target) join(own.out, {target}, edges);
  }
  return 0;
}

std::uint32_t sequenceFlow(std::uint16_t t, std::uint64_t sequence, Edges* edges, Flow* flow, int depth,
                           std::vector<std::uint64_t>* members) {
  if (depth > kMaxDepth) return RES_DB_INCONSISTENT;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = topologyChildren(t, sequence, &elements)) return e;
  flow->in.clear();
  flow->out.clear();
  Flow previous;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    Flow f;
    if (std::uint32_t e = elementFlow(t, elements[i], edges, &f, depth + 1, members)) return e;
    if (i == 0) flow->in = f.in;
    else join(previous.out, f.in, edges);
    previous = std::move(f);
  }
  flow->out = previous.out;
  return 0;
}

// The neighbours of every step and transition of one top-level sequence, each
// list in the order of the flow's edges without repeats: for each element the
// place of its predecessors and successors in one array of ids, found by id
// in a flat table (a walk asks for the elements of one sequence in turn).
// Every step and transition of the sequence has an entry (member), those
// without neighbours too; an element of another sequence may have one as the
// target of a jump.
struct Neighbours {
  std::uint32_t predsAt = 0, preds = 0;
  std::uint32_t succsAt = 0, succs = 0;
  bool member = false;
  bool placed = false;
};
struct NeighbourMap {
  IdTable<Neighbours> of;
  std::vector<std::uint64_t> ids;
};

// Builds the neighbours of the top-level sequence top from its flow.
std::uint32_t neighbourMapBuild(std::uint16_t t, std::uint64_t top, NeighbourMap* out) {
  Edges edges;
  Flow flow;
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = sequenceFlow(t, top, &edges, &flow, 0, &members)) return e;
  // An edge met again is a repeat: the first of equal edges counts.
  std::vector<std::uint32_t> order(edges.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return edges[a] != edges[b] ? edges[a] < edges[b] : a < b;
  });
  std::vector<bool> repeat(edges.size());
  for (std::size_t i = 1; i < order.size(); ++i)
    if (edges[order[i]] == edges[order[i - 1]]) repeat[order[i]] = true;
  IdTable<Neighbours>& of = out->of;
  of.reserve(members.size() + 2 * edges.size());
  for (std::uint64_t m : members) of.insert(m).member = true;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (repeat[i]) continue;
    ++of.insert(edges[i].first).succs;
    ++of.insert(edges[i].second).preds;
  }
  // Each element's lists side by side, in the order the edges first name it.
  auto place = [&](std::uint64_t id) {
    Neighbours& n = *of.find(id);
    if (n.placed) return;
    n.placed = true;
    n.predsAt = static_cast<std::uint32_t>(out->ids.size());
    n.succsAt = n.predsAt + n.preds;
    out->ids.resize(out->ids.size() + n.preds + n.succs);
    n.preds = n.succs = 0;
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (repeat[i]) continue;
    const auto [from, to] = edges[i];
    place(from);
    place(to);
    Neighbours& a = *of.find(from);
    out->ids[a.succsAt + a.succs++] = to;
    Neighbours& b = *of.find(to);
    out->ids[b.predsAt + b.preds++] = from;
  }
  return 0;
}

// The flow of the last top-level sequence asked for, kept while the store's
// shape is unchanged (the flow is read from links and kinds alone, so a write
// of a record keeps it): a walk over a chart's steps and transitions asks for
// the neighbours of each, and the flow of the whole sequence is built once for
// all of them instead of once for each.
struct KeptFlow {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t top = 0;
  NeighbourMap neighbours;
};
KeptFlow g_keptFlow;

// The neighbour lists of a step or transition (*found null: it has none) and
// the map that holds them: the kept flow or, when the flow could not be kept,
// *built. A member of the kept flow's sequence is answered from it while the
// shape stands (its sequence is the one the flow was built for); any other
// element's top-level sequence is looked up first.
std::uint32_t neighbourEntry(std::uint16_t t, std::uint64_t element, NeighbourMap* built, const NeighbourMap** map,
                             const Neighbours** found) {
  *found = nullptr;
  *map = built;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  if (std::uint32_t e = quassel_idx_ReadShape(t, &store, &generation)) return e;
  KeptFlow& k = g_keptFlow;
  const bool kept = k.top && k.store == store && k.generation == generation;
  if (kept)
    if (const Neighbours* n = k.neighbours.of.find(element); n && n->member) {
      *map = &k.neighbours;
      *found = n->preds || n->succs ? n : nullptr;
      return 0;
    }
  std::uint64_t top = 0;
  if (std::uint32_t e = topSequenceOf(t, element, &top)) return e;
  const NeighbourMap* flow = &k.neighbours;
  if (!(kept && k.top == top)) {
    if (std::uint32_t e = neighbourMapBuild(t, top, built)) return e;
    flow = built;
    // Kept only for the shape it was read in.
    const void* nowStore = nullptr;
    std::uint64_t now = 0;
    quassel_idx_ShapeNow(&nowStore, &now);
    if (nowStore == store && now == generation) {
      k.store = store;
      k.generation = generation;
      k.top = top;
      k.neighbours = std::move(*built);
      flow = &k.neighbours;
    }
  }
  *map = flow;
  if (const Neighbours* n = flow->of.find(element); n && (n->preds || n->succs)) *found = n;
  return 0;
}

// The neighbours of a step or transition: predecessors (before) or successors.
std::uint32_t neighboursOf(std::uint16_t t, std::uint64_t element, bool before, std::vector<std::uint64_t>* out) {
  out->clear();
  NeighbourMap built;
  const NeighbourMap* map = nullptr;
  const Neighbours* found = nullptr;
  if (std::uint32_t e = neighbourEntry(t, element, &built, &map, &found)) return e;
  if (found) {
    const std::uint64_t* at = map->ids.data() + (before ? found->predsAt : found->succsAt);
    out->assign(at, at + (before ? found->preds : found->succs));
  }
  return 0;
}

// One walk per neighbour function: the list taken at MODE_FIRST and the place.
struct NeighbourWalk {
  std::vector<std::uint64_t> items;
  std::size_t next = 0;
  bool started = false;
};
alignas(8) thread_local NeighbourWalk g_stepPreds, g_stepSuccs, g_transitionPreds, g_transitionSuccs;

std::uint64_t neighbourNext(std::uint16_t t, std::int32_t fid, NeighbourWalk& walk, std::int32_t mode,
                            std::uint64_t element, std::uint16_t kind, std::uint32_t wrongKind, bool before,
                            std::uint16_t* count, std::uint64_t* neighbour) {
  if (!count || !neighbour) return fail(TMS_BAD_ARGUMENT, fid);
  *neighbour = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(RES_INVALID_VALUE, fid);
  if (mode == MODE_FIRST) {
    *count = 0;
    // A new walk; its list keeps the room of the last one.
    walk.items.clear();
    walk.next = 0;
    walk.started = false;
    if (kindOf(element) != kind) return fail(wrongKind, fid);
    if (std::uint32_t e = neighboursOf(t, element, before, &walk.items)) return fail(e, fid);
    if (walk.items.size() > 0xFFFF) return fail(RES_DB_INCONSISTENT, fid);
    walk.started = true;
    *count = static_cast<std::uint16_t>(walk.items.size());
  }
  if (!walk.started) return fail(RES_INVALID_VALUE, fid);
  if (walk.next >= walk.items.size()) return fail(SRV_NEIGHBOUR_NONE, fid);
  *neighbour = walk.items[walk.next++];
  return walk.next == walk.items.size() ? fail(SRV_NEIGHBOUR_LAST, fid) : 0;
}

}  // namespace

extern "C" {

uint64_t srv_Y5SfcInterpreterCheck(uint16_t t, uint64_t body, int32_t* present, int32_t* number, int32_t reserved) {
  MORRIN_INJECT("srv_Y5SfcInterpreterCheck", F_INTERPRETER_CHECK);
  if (!present || !number) return fail(TMS_BAD_ARGUMENT, F_INTERPRETER_CHECK);
  *present = 0;
  *number = 0;
  if (reserved != 0) return fail(RES_INVALID_VALUE, F_INTERPRETER_CHECK);
  if (kindOf(body) != OK_SFC_BODY) return fail(RES_WRONG_KIND, F_INTERPRETER_CHECK);
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, body, &cpu)) return fail(e, F_INTERPRETER_CHECK);
  if (!cpu) return fail(RES_DB_INCONSISTENT, F_INTERPRETER_CHECK);
  std::uint64_t sfb = 0;
  if (std::uint32_t e = eid(srv_Y5FB300Get(t, cpu, &sfb))) return fail(e, F_INTERPRETER_CHECK);
  if (!sfb) return 0;
  std::uint16_t n = 0;
  if (std::uint32_t e = y5NumberGet(t, sfb, &n)) return fail(e, F_INTERPRETER_CHECK);
  *present = 1;
  *number = n;
  return 0;
}

uint64_t srv_Y5NextActionOrTransitionFcGet(uint16_t t, uint64_t fc, uint32_t requester, uint32_t lowest) {
  MORRIN_INJECT("srv_Y5NextActionOrTransitionFcGet", F_FC_ACTION_GET);
  return fcGet(t, F_FC_ACTION_GET, SRV_FC_POOL_ACTIONS, fc, requester, lowest);
}

uint64_t srv_Y5NextActionOrTransitionFcRelease(uint16_t t, uint64_t fc, uint32_t number) {
  MORRIN_INJECT("srv_Y5NextActionOrTransitionFcRelease", F_FC_ACTION_RELEASE);
  return fcRelease(t, F_FC_ACTION_RELEASE, SRV_FC_POOL_ACTIONS, fc, number);
}

uint64_t srv_Y5NextProcGroupOrTaskFcGet(uint16_t t, uint64_t fc, uint32_t requester, uint32_t lowest) {
  MORRIN_INJECT("srv_Y5NextProcGroupOrTaskFcGet", F_FC_GROUP_GET);
  return fcGet(t, F_FC_GROUP_GET, SRV_FC_POOL_GROUPS, fc, requester, lowest);
}

uint64_t srv_Y5NextProcGroupOrTaskFcRelease(uint16_t t, uint64_t fc, uint32_t number) {
  MORRIN_INJECT("srv_Y5NextProcGroupOrTaskFcRelease", F_FC_GROUP_RELEASE);
  return fcRelease(t, F_FC_GROUP_RELEASE, SRV_FC_POOL_GROUPS, fc, number);
}

uint64_t srv_Y5FcNumberGet(uint16_t t, uint64_t fc, int32_t pool, uint32_t requester, uint32_t* number) {
  MORRIN_INJECT("srv_Y5FcNumberGet", F_FC_NUMBER);
  if (!number) return fail(TMS_BAD_ARGUMENT, F_FC_NUMBER);
  *number = 0;
  if (pool != SRV_FC_POOL_ACTIONS && pool != SRV_FC_POOL_GROUPS) return fail(RES_INVALID_VALUE, F_FC_NUMBER);
  if (kindOf(fc) != OK_Y5_FC) return fail(RES_WRONG_KIND, F_FC_NUMBER);
  return fail(attrNumber(t, fc, requesterName(pool, requester), number), F_FC_NUMBER);
}

uint64_t srv_Y5SfcBodyMappingSet(uint16_t t, uint64_t body, uint64_t at24, uint64_t at40, uint64_t at56) {
  MORRIN_INJECT("srv_Y5SfcBodyMappingSet", F_BODY_MAPPING_SET);
  if (kindOf(body) != OK_SFC_BODY) return fail(RES_WRONG_KIND, F_BODY_MAPPING_SET);
  const std::uint64_t ids[3] = {at24, at40, at56};
  for (std::uint64_t id : ids)
    if (id && y5RecordSize(kindOf(id)) == 0) return fail(RES_WRONG_KIND, F_BODY_MAPPING_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BODY_MAPPING_SET);
  for (int i = 0; i < 3; ++i) {
    const std::string text = std::to_string(ids[i]);
    std::uint32_t e = eid(srv_AttrSet(n.t(), body, kBodyMapNames[i], ids[i] ? text.c_str() : nullptr));
    if (e && e != SRV_ATTR_ABSENT) return fail(e, F_BODY_MAPPING_SET);
  }
  return fail(n.commit(), F_BODY_MAPPING_SET);
}

uint64_t srv_SeqIndexGet(uint16_t t, uint64_t sequence, uint8_t* index) {
  MORRIN_INJECT("srv_SeqIndexGet", F_SEQ_INDEX);
  if (!index) return fail(TMS_BAD_ARGUMENT, F_SEQ_INDEX);
  *index = 0;
  if (kindOf(sequence) != OK_SEQ) return fail(RES_NOT_SEQ, F_SEQ_INDEX);
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, sequence, &owner)) return fail(e, F_SEQ_INDEX);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, owner, &children)) return fail(e, F_SEQ_INDEX);
  unsigned place = 0;
  for (std::uint64_t c : children) {
    if (kindOf(c) != OK_SEQ) continue;
    ++place;
    if (c == sequence) {
      if (place > 0xFF) return fail(RES_DB_INCONSISTENT, F_SEQ_INDEX);
      *index = static_cast<std::uint8_t>(place);
      return 0;
    }
  }
  return fail(RES_DB_INCONSISTENT, F_SEQ_INDEX);
}

uint64_t srv_StepPredsGet(uint16_t t, int32_t mode, uint64_t step, uint16_t* count, uint64_t* transition) {
  MORRIN_INJECT("srv_StepPredsGet", F_STEP_PREDS);
  return neighbourNext(t, F_STEP_PREDS, g_stepPreds, mode, step, OK_STEP, RES_NOT_STEP, true, count, transition);
}

uint64_t srv_StepSuccsGet(uint16_t t, int32_t mode, uint64_t step, uint16_t* count, uint64_t* transition) {
  MORRIN_INJECT("srv_StepSuccsGet", F_STEP_SUCCS);
  return neighbourNext(t, F_STEP_SUCCS, g_stepSuccs, mode, step, OK_STEP, RES_NOT_STEP, false, count, transition);
}

uint64_t srv_TransitionPredsGet(uint16_t t, int32_t mode, uint64_t transition, uint16_t* count, uint64_t* step) {
  MORRIN_INJECT("srv_TransitionPredsGet", F_TRANSITION_PREDS);
  return neighbourNext(t, F_TRANSITION_PREDS, g_transitionPreds, mode, transition, OK_TRANSITION,
                       RES_NOT_TRANSITION, true, count, step);
}

uint64_t srv_TransitionSuccsGet(uint16_t t, int32_t mode, uint64_t transition, uint16_t* count, uint64_t* step) {
  MORRIN_INJECT("srv_TransitionSuccsGet", F_TRANSITION_SUCCS);
  return neighbourNext(t, F_TRANSITION_SUCCS, g_transitionSuccs, mode, transition, OK_TRANSITION,
                       RES_NOT_TRANSITION, false, count, step);
}

uint64_t srv_SfcNeighbourCountsGet(uint16_t t, uint64_t element, uint16_t* preds, uint16_t* succs) {
  MORRIN_INJECT("srv_SfcNeighbourCountsGet", F_NEIGHBOUR_COUNTS);
  if (!preds || !succs) return fail(TMS_BAD_ARGUMENT, F_NEIGHBOUR_COUNTS);
  *preds = *succs = 0;
  const std::uint16_t kind = kindOf(element);
  if (kind != OK_STEP && kind != OK_TRANSITION) return fail(RES_WRONG_KIND, F_NEIGHBOUR_COUNTS);
  NeighbourMap built;
  const NeighbourMap* map = nullptr;
  const Neighbours* found = nullptr;
  if (std::uint32_t e = neighbourEntry(t, element, &built, &map, &found)) return fail(e, F_NEIGHBOUR_COUNTS);
  if (!found) return 0;
  if (found->preds > 0xFFFF || found->succs > 0xFFFF) return fail(RES_DB_INCONSISTENT, F_NEIGHBOUR_COUNTS);
  *preds = static_cast<std::uint16_t>(found->preds);
  *succs = static_cast<std::uint16_t>(found->succs);
  return 0;
}

uint64_t srv_PrimExprsGet(uint16_t t, uint64_t element, uint64_t* first, uint64_t* second) {
  MORRIN_INJECT("srv_PrimExprsGet", F_PRIM_EXPRS);
  if (!first || !second) return fail(TMS_BAD_ARGUMENT, F_PRIM_EXPRS);
  *first = *second = 0;
  const std::uint16_t k = kindOf(element);
  if (k != OK_ASSIGNMENT_STATEMENT && k != OK_COMPARISON)
    return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PRIM_EXPRS);
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_ELEMENT, element, &elements)) return fail(e, F_PRIM_EXPRS);
  std::uint64_t* slots[] = {first, second};
  std::size_t n = 0;
  for (std::uint64_t operand : elements)
    if (kindOf(operand) == OK_PRIM_EXPR && n < 2) *slots[n++] = operand;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
