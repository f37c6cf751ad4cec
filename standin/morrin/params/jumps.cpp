// The filtered object walk and the search for the final sinks of jump
// connections.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/params/jumps.h"
#include "morrin/params/parawrite.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/connection.h"
#include "records/para.h"

namespace talvex::morrin {
namespace {

// Steps through the objects of one kind that a filter takes, and follows connections from a
// parameter to the sinks a caller is looking for. Filters answer above 0 to take an object, 0 to
// skip it and a negated error id on failure, and takes splits that answer into a bool and an error
// for both walks. The select functions here have the signature both walks accept.
// srv_ObjectsGetWithFilter holds its place per thread, so MODE_FIRST must come before MODE_NEXT,
// while srv_FirstSinkFindInPreorder holds its stack locally and needs no earlier call.
enum : std::int32_t { F_OBJECTS_FILTERED = 0xE5200, F_SOURCE_PARA, F_JUMPS_FIRST_SINK };

namespace cn = rec::connection;

// The position of the server's one filtered object walk.
struct ObjectWalk {
  bool started = false;
  std::uint8_t cursor[8] = {};
};
// Each thread has one position, so a second walk begun with MODE_FIRST on the same thread, even
// from inside a filter, takes the place of the first.
alignas(8) thread_local ObjectWalk g_objectWalk;

// The error id a filter's failure carries.
std::uint32_t filterFailure(std::int32_t answer) { return static_cast<std::uint32_t>(-answer); }

// The owner of a parameter above its structure elements.
std::uint32_t paraOwner(std::uint16_t t, std::uint64_t para, std::uint64_t* owner) {
  *owner = 0;
  // Climbs one content link at a time while the parent is itself a parameter. For an element of a
  // structure in a block, the first step gives the structure and the second the block, which is
  // the answer.
  std::uint64_t at = para;
  for (;;) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, at, &up)) return e;
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(up, &k)) return e;
    if (k != OK_PARA) {
      *owner = up;
      return 0;
    }
    at = up;
  }
}

// An object of another kind is a plain no, not an error, so a filter can be run over mixed
// objects. Elements nested in a block's structures count as well, because paraOwner climbs past
// them.
std::uint32_t blockPara(std::uint16_t t, std::uint64_t id, bool* yes) {
  *yes = false;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k != OK_PARA) return 0;
  std::uint64_t owner = 0;
  if (std::uint32_t e = paraOwner(t, id, &owner)) return e;
  std::uint16_t ownerKind = OK_NONE;
  if (std::uint32_t e = kindGet(owner, &ownerKind)) return e;
  *yes = ownerKind == OK_BLOCK;
  return 0;
}

std::uint32_t jumpPara(std::uint16_t t, std::uint64_t id, bool* yes) {
  if (std::uint32_t e = blockPara(t, id, yes); e || !*yes) return e;
  *yes = false;
  // The jump mark is an attribute of the parameter's type, so all parameters of one type share it.
  // A type without the attribute means no.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &r)) return e;
  std::int32_t value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, rec::para::paraTypeId.get(r), SRV_BLK_JUMP_ATTR, &value));
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  *yes = (value & 0xFF) != 0;
  return 0;
}

// Asks a filter; true when it takes the object, a failure in *failure.
bool takes(std::int32_t (*filter)(std::uint16_t, std::uint64_t), std::uint16_t t, std::uint64_t id,
           std::uint32_t* failure) {
  // *failure is written only for a negative answer, so the caller must set it to 0 first and test
  // it whenever the result is false.
  std::int32_t a = filter(t, id);
  if (a < 0) *failure = filterFailure(a);
  return a > 0;
}

}  // namespace

extern "C" {

uint64_t srv_ObjectsGetWithFilter(uint16_t t, int32_t mode, uint64_t container, int32_t kind,
                                  int32_t (*filter)(uint16_t, uint64_t), uint64_t* object) {
  MORRIN_INJECT("srv_ObjectsGetWithFilter", F_OBJECTS_FILTERED);
  const std::int32_t fid = F_OBJECTS_FILTERED;
  if (!filter || !object) return answer(TMS_BAD_ARGUMENT, fid);
  *object = 0;
  // The kind is narrowed to 16 bits below, so a larger number is refused here and cannot turn into
  // another kind.
  if (kind <= 0 || kind > 0xFFFF || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(RES_INVALID_VALUE, fid);
  ObjectWalk& w = g_objectWalk;
  if (mode == MODE_FIRST) w = ObjectWalk{};
  else if (!w.started) return answer(TMS_BAD_CURSOR, fid);
  for (std::int32_t m = mode;; m = MODE_NEXT) {
    std::uint64_t id = 0;
    // After MODE_FIRST has cleared the walk, only the first pass asks for the first object.
    // Objects the filter skips are then stepped over with MODE_NEXT inside this same call.
    std::uint64_t r = tms_ObjectsGet(t, w.started ? m : MODE_FIRST, container, static_cast<std::uint16_t>(kind),
                                     w.cursor, &id);
    w.started = true;
    if (eid(r) == RES_NO_ITEM) return answer(RES_NO_ITEM, fid);
    // Other store errors go up as they came, without this function's id.
    if (eid(r)) return r;
    std::uint32_t failure = 0;
    bool take = takes(filter, t, id, &failure);
    if (failure) return answer(failure, fid);
    if (take) {
      *object = id;
      return 0;
    }
  }
}

int32_t srv_SelectBlk_JumpConnection(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_CONNECTION) return TMS_FILTER_SKIP;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_CONNECTION, cn::kSize, &r)) return filterAnswer(e, false);
  // The top bit of the type byte is masked off, so a connection with that bit set is still
  // compared by its low seven bits.
  if ((cn::connType.get(r) & 0x7F) != SRV_CONN_PARA) return TMS_FILTER_SKIP;
  std::uint64_t source = 0;
  // A connection hangs under its source, so its parent on this link is where it starts.
  if (std::uint32_t e = parentGet(t, LK_CONNECTION, id, &source)) return filterAnswer(e, false);
  std::uint16_t sourceKind = OK_NONE;
  if (std::uint32_t e = kindGet(source, &sourceKind)) return filterAnswer(e, false);
  return filterAnswer(0, sourceKind == OK_PARA);
}

int32_t srv_SelectBlockParas(uint16_t t, uint64_t id) {
  bool yes = false;
  std::uint32_t e = blockPara(t, id, &yes);
  return filterAnswer(e, yes);
}

int32_t srv_SelectBlockParasWithBlk_Jump(uint16_t t, uint64_t id) {
  bool yes = false;
  std::uint32_t e = jumpPara(t, id, &yes);
  return filterAnswer(e, yes);
}

// Goes from the sink to the connection that feeds it, then up to that connection's parent. A
// missing connection, a feeding object of another kind and a source that is no parameter all give
// SRV_NO_CONNECTION, with *source left at 0.
uint64_t srv_ConnectSourceParaGet(uint16_t t, uint64_t sink, uint64_t* source) {
  MORRIN_INJECT("srv_ConnectSourceParaGet", F_SOURCE_PARA);
  if (!source) return answer(TMS_BAD_ARGUMENT, F_SOURCE_PARA);
  *source = 0;
  std::uint64_t connection = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &connection));
  if (e == TMS_INVERSE_NONE) return answer(SRV_NO_CONNECTION, F_SOURCE_PARA);
  if (e) return answer(e, F_SOURCE_PARA);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t ke = kindGet(connection, &k)) return answer(ke, F_SOURCE_PARA);
  if (k != OK_CONNECTION) return answer(SRV_NO_CONNECTION, F_SOURCE_PARA);
  std::uint64_t from = 0;
  if (std::uint32_t pe = parentGet(t, LK_CONNECTION, connection, &from)) return answer(pe, F_SOURCE_PARA);
  std::uint16_t fromKind = OK_NONE;
  if (std::uint32_t ke = kindGet(from, &fromKind)) return answer(ke, F_SOURCE_PARA);
  if (fromKind != OK_PARA) return answer(SRV_NO_CONNECTION, F_SOURCE_PARA);
  *source = from;
  return 0;
}

// A visitor for srv_FirstSinkFindInPreorder that accepts whatever it is given: its answer of 1
// ends the walk at the first selected object.
int32_t srv_Blk_JumpConnectFound(uint16_t t, uint64_t para, uint64_t* sink, int32_t* found) {
  (void)t;
  if (!sink || !found) return TMS_FILTER_FAILED(TMS_BAD_ARGUMENT);
  *sink = para;
  *found = 1;
  return 1;
}

uint64_t srv_FirstSinkFindInPreorder(uint16_t t, uint64_t start, uint64_t* sink, int32_t* found,
                                     int32_t (*select)(uint16_t, uint64_t), int32_t (*final)(uint16_t, uint64_t),
                                     SrvSinkVisitor visitor) {
  MORRIN_INJECT("srv_FirstSinkFindInPreorder", F_JUMPS_FIRST_SINK);
  const std::int32_t fid = F_JUMPS_FIRST_SINK;
  if (!sink || !found || !select || !final || !visitor) return answer(TMS_BAD_ARGUMENT, fid);
  *sink = 0;
  *found = 0;
  // Depth first, children in link order: a stack of objects still to visit,
  // pushed in reverse so that the first sink is visited first.
  std::vector<std::uint64_t> stack{start};
  // Objects are marked when they are pushed, so a loop of connections ends and none is visited
  // twice.
  std::unordered_set<std::uint64_t> met{start};
  while (!stack.empty()) {
    const std::uint64_t at = stack.back();
    stack.pop_back();
    std::uint32_t failure = 0;
    // The start is tested like the rest, so it can itself be the sink. A selected object is never
    // expanded: the visitor ends the walk with an answer above 0, or lets it go on elsewhere with
    // 0.
    if (takes(select, t, at, &failure)) {
      std::int32_t a = visitor(t, at, sink, found);
      if (a < 0) return answer(filterFailure(a), fid);
      if (a > 0) return 0;
      continue;
    }
    if (failure) return answer(failure, fid);
    // An object that final takes closes its branch, and its connections are not read.
    if (takes(final, t, at, &failure)) continue;
    if (failure) return answer(failure, fid);
    std::vector<std::uint64_t> connections;
    if (std::uint32_t e = childrenGet(t, LK_CONNECTION, at, &connections)) return answer(e, fid);
    std::vector<std::uint64_t> next;
    for (std::uint64_t c : connections) {
      std::uint64_t to = 0;
      std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, c, &to));
      if (e == TMS_INVERSE_NONE) continue;
      if (e) return answer(e, fid);
      if (met.insert(to).second) next.push_back(to);
    }
    // With 5, 6 and 7 in next, the stack ends in 7, 6, 5, so 5 and what is newly met below it come
    // before 6.
    stack.insert(stack.end(), next.rbegin(), next.rend());
  }
  // Running out of objects is also a success, so the caller must look at *found to tell the two
  // apart.
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
