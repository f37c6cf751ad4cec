// The communication model between controllers: configurations, their
// partners, communication objects and the connection ends they transfer, the
// filters over them, the capacity of structured data and the communication
// behaviour of a program's OBs.
#include "quassel.h"
#include "morrin/declarations/declarations.h"
#include "morrin/runtime/ik_comm.h"
#include "morrin/runtime/ik_connections.h"
#include "morrin/core/load_states.h"
#include "morrin/core/projects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/as_task.h"
#include "records/ik_config.h"
#include "records/ik_connection.h"
#include "records/ik_object.h"
#include "records/y5_db.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

// The ids count up from the first one, so a new entry goes at the end; inserted in the middle it
// would shift the ids of those after it.
enum : std::int32_t {
  F_IK_CONFIG_CREATE = 0xED200,
  F_IK_PARTNER_SET,
  F_IK_OBJECT_CREATE,
  F_IK_END_ADD,
  F_IK_MAPPING_SET,
  F_STRUCT_CAPACITY,
  F_IK_BEHAVIOUR_DETERMINE,
  F_IK_CONNECTABLE,
  F_IK_TO_BE_GENERATED,
  F_IK_STATUS_UPDATE,
  F_IK_OPEN_CONNECTIONS
};

// Creates an object, opens its record for writing and links it under a parent. The record pointer
// goes back to the caller, who can still fill in fields, as srv_IkObjectCreate does with the
// direction. The three steps belong together, so callers run them inside a nested transaction.
std::uint32_t createIn(std::uint16_t t, std::uint16_t kind, std::size_t size, std::uint64_t owner, std::uint16_t link,
                       std::uint64_t parent, std::uint64_t* id, void** record) {
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, static_cast<std::uint32_t>(size), owner, id))) return e;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, *id, record))) return e;
  return eid(tms_PcLinkInsert(t, link, *id, 0, parent, 0));
}

// Whether a communication object or connection end faces a direction.
bool faces(std::uint16_t t, std::uint64_t id, int direction) {
  const std::uint16_t kind = kindOf(id);
  const void* r = nullptr;
  if (kind == OK_IK_OBJECT) {
    // A bool cannot carry the error, so it is handed to noteFailure and the object counts as not
    // facing the direction.
    if (std::uint32_t e = readRec(t, id, OK_IK_OBJECT, rec::ik_object::kSize, &r)) {
      noteFailure(e);
      return false;
    }
    // An object keeps its direction as bits, so one that both sends and receives matches either
    // question.
    return (rec::ik_object::direction.get(r) & direction) != 0;
  }
  if (kind == OK_IK_CONNECTION) {
    if (std::uint32_t e = readRec(t, id, OK_IK_CONNECTION, rec::ik_connection::kSize, &r)) {
      noteFailure(e);
      return false;
    }
    // A connection end has a separate flag for each direction instead of bits; whatever is not
    // SRV_IK_SENDS is answered from the receiving flag.
    return direction == SRV_IK_SENDS ? rec::ik_connection::sending.get(r) != 0
                                     : rec::ik_connection::receiving.get(r) != 0;
  }
  return false;
}

// The DBs of the program an object belongs to whose DB kind a predicate takes.
template <typename Take>
std::uint32_t programDbs(std::uint16_t t, std::uint64_t object, Take take, std::vector<std::uint64_t>* dbs) {
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(srv_ResrcIdFromNeighbourIdGet(t, object, &program))) return e;
  std::uint8_t cursor[8] = {};
  // The same cursor carries the walk from the first call to the following ones. RES_NO_ITEM is its
  // normal end, so a program without DBs gives success and adds nothing. Matches are appended; the
  // list is not cleared first.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_Y5_DB, cursor, &db));
    if (e == RES_NO_ITEM) return 0;
    if (e) return e;
    const void* r = nullptr;
    if (std::uint32_t f = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return f;
    if (take(rec::y5_db::dbKind.get(r))) dbs->push_back(db);
  }
}

// The walk of srv_OpenIkConnectionsGet over the ends of one program.
struct OpenWalk {
  // Set once the underlying walk has been asked for its first end; from then on it is continued
  // with MODE_NEXT.
  bool started = false;
  // The program the walk was begun for; a continuation that names another one is refused.
  std::uint64_t program = 0;
  // The position of srv_ExternConnectionsGet, which has to survive from one call to the next.
  std::uint8_t state[SRV_EXTERN_STATE_SIZE] = {};
};
// One walk per thread: beginning a new one drops the position of the walk before it on the same
// thread, while other threads keep theirs.
alignas(8) thread_local OpenWalk g_open;

}  // namespace

extern "C" {

uint64_t srv_IkConfigCreate(uint16_t t, uint64_t program, uint64_t* config) {
  MORRIN_INJECT("srv_IkConfigCreate", F_IK_CONFIG_CREATE);
  if (!config) return answer(TMS_BAD_ARGUMENT, F_IK_CONFIG_CREATE);
  *config = 0;
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_IK_CONFIG_CREATE, 2);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_IK_CONFIG_CREATE, 3);
  std::uint64_t id = 0;
  void* w = nullptr;
  // The program serves both as the owner of the configuration and as its parent under
  // LK_IK_CONFIG; srv_IkPartnerSet later compares these parents.
  if (std::uint32_t e = createIn(n.t(), OK_IK_CONFIG, rec::ik_config::kSize, program, LK_IK_CONFIG, program, &id, &w))
    return answer(e, F_IK_CONFIG_CREATE, 4);
  if (std::uint32_t e = n.commit()) return answer(e, F_IK_CONFIG_CREATE, 5);
  *config = id;
  return 0;
}

uint64_t srv_IkPartnerSet(uint16_t t, uint64_t config, uint64_t partner) {
  MORRIN_INJECT("srv_IkPartnerSet", F_IK_PARTNER_SET);
  if (kindOf(config) != OK_IK_CONFIG || kindOf(partner) != OK_IK_CONFIG) return answer(RES_WRONG_KIND, F_IK_PARTNER_SET, 2);
  // Both sides must still be free. Here success of the look-up is the refusal, because it means a
  // partner exists; the two codes for "no partner" let the side pass, and other codes are real
  // failures.
  for (std::uint64_t side : {config, partner}) {
    std::uint64_t other = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_IK_PARTNER, side, &other));
    if (e == 0) return answer(RES_INVALID_VALUE, F_IK_PARTNER_SET, 3);
    if (e != TMS_INVERSE_NO_PARTNER && !isNone(e)) return answer(e, F_IK_PARTNER_SET, 4);
  }
  // Partners must belong to different programs. This also refuses a configuration given as its own
  // partner.
  if (parentOf(t, LK_IK_CONFIG, config) == parentOf(t, LK_IK_CONFIG, partner))
    return answer(RES_INVALID_VALUE, F_IK_PARTNER_SET, 5);
  if (std::uint32_t e = eid(tms_InverseLinkSet(t, ILK_IK_PARTNER, config, partner))) return answer(e, F_IK_PARTNER_SET, 6);
  return 0;
}

uint64_t srv_IkObjectCreate(uint16_t t, uint64_t config, uint64_t task, int32_t direction, uint64_t* object) {
  MORRIN_INJECT("srv_IkObjectCreate", F_IK_OBJECT_CREATE);
  if (!object) return answer(TMS_BAD_ARGUMENT, F_IK_OBJECT_CREATE);
  *object = 0;
  if (kindOf(config) != OK_IK_CONFIG || kindOf(task) != OK_AS_TASK) return answer(RES_WRONG_KIND, F_IK_OBJECT_CREATE, 2);
  // The direction is one of the two bits or both together; 0, which would neither send nor
  // receive, is refused.
  if (direction < SRV_IK_SENDS || direction > (SRV_IK_SENDS | SRV_IK_RECEIVES))
    return answer(RES_INVALID_VALUE, F_IK_OBJECT_CREATE, 3);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_IK_OBJECT_CREATE, 4);
  std::uint64_t id = 0;
  void* w = nullptr;
  if (std::uint32_t e = createIn(n.t(), OK_IK_OBJECT, rec::ik_object::kSize, config, LK_IK_OBJECT, config, &id, &w))
    return answer(e, F_IK_OBJECT_CREATE, 5);
  rec::ik_object::direction.set(w, static_cast<std::uint8_t>(direction));
  // The object now has a second parent besides its configuration: the task it communicates for.
  // srv_Y5ObsIKBehaviorDetermine counts a task's objects through this link.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_IK_BLOCK, id, 0, task, 0))) return answer(e, F_IK_OBJECT_CREATE, 6);
  if (std::uint32_t e = n.commit()) return answer(e, F_IK_OBJECT_CREATE, 7);
  *object = id;
  return 0;
}

uint64_t srv_IkConnectionEndAdd(uint16_t t, uint64_t object, uint64_t end) {
  MORRIN_INJECT("srv_IkConnectionEndAdd", F_IK_END_ADD);
  if (kindOf(object) != OK_IK_OBJECT || kindOf(end) != OK_IK_CONNECTION) return answer(RES_WRONG_KIND, F_IK_END_ADD, 2);
  std::uint64_t holder = 0;
  // An end belongs to one communication object at most. It is refused as soon as it has a holder,
  // even when that is the object asked for, so it has to be taken out before it can move.
  if (std::uint32_t e = parentGet(t, LK_IK_CONNECTION, end, &holder)) return answer(e, F_IK_END_ADD, 3);
  if (holder) return answer(RES_INVALID_VALUE, F_IK_END_ADD, 4);
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_IK_CONNECTION, end, 0, object, 0))) return answer(e, F_IK_END_ADD, 5);
  return 0;
}

uint64_t srv_IkMappingSet(uint16_t t, uint64_t object, const void* mapping) {
  MORRIN_INJECT("srv_IkMappingSet", F_IK_MAPPING_SET);
  if (!mapping) return answer(TMS_BAD_ARGUMENT, F_IK_MAPPING_SET);
  const std::uint16_t kind = kindOf(object);
  // Size 0 doubles as the mark for a kind that carries no mapping.
  const std::size_t size = kind == OK_IK_CONFIG       ? rec::ik_config::kSize
                           : kind == OK_IK_OBJECT     ? rec::ik_object::kSize
                           : kind == OK_IK_CONNECTION ? rec::ik_connection::kSize
                                                      : 0;
  if (!size) return answer(RES_WRONG_KIND, F_IK_MAPPING_SET, 2);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, object, kind, size, &w)) return answer(e, F_IK_MAPPING_SET, 3);
  // The copy below uses the configuration's accessor for all three kinds, which works only while
  // the mapping lies at the same offset in each record; the build stops if one of them moves.
  static_assert(rec::ik_config::mapping.off == rec::ik_object::mapping.off &&
                rec::ik_config::mapping.off == rec::ik_connection::mapping.off);
  // The caller's buffer must hold SRV_IK_MAPPING_SIZE bytes, since no length is passed along with
  // it.
  std::memcpy(rec::ik_config::mapping.at(w), mapping, SRV_IK_MAPPING_SIZE);
  return 0;
}

// An id that is neither a communication object nor a connection end is filtered out, not reported
// as a wrong kind.
int32_t srv_SelectIKSender(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return faces(t, id, SRV_IK_SENDS); });
}
int32_t srv_SelectIKReceiver(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return faces(t, id, SRV_IK_RECEIVES); });
}

uint64_t srv_Y5StructDataCapacityGet(uint16_t t, uint64_t para, int32_t dataType, uint16_t* capacity) {
  MORRIN_INJECT("srv_Y5StructDataCapacityGet", F_STRUCT_CAPACITY);
  if (!capacity) return answer(TMS_BAD_ARGUMENT, F_STRUCT_CAPACITY);
  *capacity = 0;
  // 43 is the structure type, as in srv_Y5IKIsConnectable; a capacity is answered for no other
  // type.
  if (dataType != 43) return answer(RES_INVALID_VALUE, F_STRUCT_CAPACITY, 2);
  if (std::uint32_t e = eid(srv_Y5StructLengthGet(t, para, capacity))) return answer(e, F_STRUCT_CAPACITY, 3);
  return 0;
}

// Works out the behaviour of each OB of the program from its task and that task's communication
// objects, and stores it in the OB's record, from which srv_Y5ObIKBehaviorGet answers. The stored
// values do not follow later changes by themselves; this has to run again.
uint64_t srv_Y5ObsIKBehaviorDetermine(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5ObsIKBehaviorDetermine", F_IK_BEHAVIOUR_DETERMINE);
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_IK_BEHAVIOUR_DETERMINE, 2);
  // The OBs are collected first and changed afterwards, so the walk over them is finished before
  // the first record is written.
  std::vector<std::uint64_t> obs;
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t ob = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_Y5_OB, cursor, &ob));
    if (e == RES_NO_ITEM) break;
    if (e) return answer(e, F_IK_BEHAVIOUR_DETERMINE, 3);
    obs.push_back(ob);
  }
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_IK_BEHAVIOUR_DETERMINE, 4);
  for (std::uint64_t ob : obs) {
    std::uint64_t task = 0;
    if (std::uint32_t e = parentGet(n.t(), LK_RESOURCE_OWNER, ob, &task)) return answer(e, F_IK_BEHAVIOUR_DETERMINE, 5);
    // An OB that no task owns keeps these zeros, and they are written too, replacing whatever an
    // earlier run left.
    std::uint32_t sending = 0, receiving = 0;
    std::uint16_t sample = 0;
    if (task && kindOf(task) == OK_AS_TASK) {
      const void* tr = nullptr;
      if (std::uint32_t e = readRec(n.t(), task, OK_AS_TASK, rec::as_task::kSize, &tr))
        return answer(e, F_IK_BEHAVIOUR_DETERMINE, 6);
      sample = rec::as_task::sampleTime.get(tr);
      std::vector<std::uint64_t> objects;
      if (std::uint32_t e = childrenGet(n.t(), LK_IK_BLOCK, task, &objects)) return answer(e, F_IK_BEHAVIOUR_DETERMINE, 7);
      for (std::uint64_t o : objects) {
        const void* r = nullptr;
        if (std::uint32_t e = readRec(n.t(), o, OK_IK_OBJECT, rec::ik_object::kSize, &r))
          return answer(e, F_IK_BEHAVIOUR_DETERMINE, 8);
        // An object with both directions counts on both sides. A task with one sending object, one
        // receiving object and one doing both gives sending 2 and receiving 2.
        if (rec::ik_object::direction.get(r) & SRV_IK_SENDS) ++sending;
        if (rec::ik_object::direction.get(r) & SRV_IK_RECEIVES) ++receiving;
      }
    }
    void* w = nullptr;
    if (std::uint32_t e = writeRec(n.t(), ob, OK_Y5_OB, rec::y5_ob::kSize, &w))
      return answer(e, F_IK_BEHAVIOUR_DETERMINE, 9);
    const std::uint16_t number = rec::y5_ob::number.get(w);
    const std::uint32_t commOb = rec::y5_ob::commOb.get(w) ? 1 : 0;
    // An OB is listed only if it is marked for the master DB header and its task really
    // communicates; the mark alone gives 0.
    const std::uint32_t listed = rec::y5_ob::inMasterDbHeader.get(w) && (sending || receiving) ? 1 : 0;
    // These offsets are the layout that behaviourOf in ik_behaviour.cpp reads back, so both places
    // have to change together. Clearing the whole field first leaves the bytes after commOb, the
    // reserved values, at 0.
    std::uint8_t* b = rec::y5_ob::ikBehaviour.at(w);
    std::memset(b, 0, rec::y5_ob::ikBehaviour.width);
    std::memcpy(b, &number, 2);
    std::memcpy(b + 2, &sample, 2);
    std::memcpy(b + 4, &listed, 4);
    std::memcpy(b + 8, &sending, 4);
    std::memcpy(b + 12, &receiving, 4);
    std::memcpy(b + 16, &commOb, 4);
  }
  if (std::uint32_t e = n.commit()) return answer(e, F_IK_BEHAVIOUR_DETERMINE, 10);
  return 0;
}

uint64_t srv_Y5IKIsConnectable(uint16_t t, uint64_t para) {
  MORRIN_INJECT("srv_Y5IKIsConnectable", F_IK_CONNECTABLE);
  if (kindOf(para) != OK_PARA) return answer(RES_NOT_PARA, F_IK_CONNECTABLE, 2);
  std::uint16_t dataType = 0, second = 0;
  if (std::uint32_t e = eid(srv_Y5DataTypeGet(t, para, &dataType, &second))) return answer(e, F_IK_CONNECTABLE, 3);
  // Success itself is the "yes" of this check; a type outside the list gets SRV_IK_NOT_CONNECTABLE
  // as its "no".
  switch (dataType) {
    case 1:   // BOOL
    case 2:   // INT
    case 3:   // DINT
    case 4:   // REAL
    case 43:  // structure
      return 0;
    default:
      return answer(SRV_IK_NOT_CONNECTABLE, F_IK_CONNECTABLE, 4);
  }
}

uint64_t srv_Y5IKMasterDbAndSendDbAndReceiveDbSetToBeGenerated(uint16_t t, uint64_t object, int32_t master,
                                                               int32_t transfer) {
  MORRIN_INJECT("srv_Y5IKMasterDbAndSendDbAndReceiveDbSetToBeGenerated", F_IK_TO_BE_GENERATED);
  if ((master != 0 && master != 1) || (transfer != 0 && transfer != 1))
    return answer(RES_INVALID_VALUE, F_IK_TO_BE_GENERATED, 2);
  std::vector<std::uint64_t> dbs;
  auto take = [&](std::uint8_t kind) {
    // Transfer covers kinds 5 to 15 without the status DBs, which srv_Y5IKStatusBlocksUpdate
    // handles. With transfer 1 and master 0, kind 5 is taken, while 4 and 16 are not. With both 0
    // nothing is taken and the call still succeeds.
    return (master && kind == SRV_Y5_MASTER_DB_KIND) ||
           (transfer && kind >= 5 && kind <= 15 && kind != SRV_Y5_IK_STATUS_DB_KIND);
  };
  if (std::uint32_t e = programDbs(t, object, take, &dbs)) return answer(e, F_IK_TO_BE_GENERATED, 3);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_IK_TO_BE_GENERATED, 4);
  for (std::uint64_t db : dbs)
    if (std::uint32_t e = eid(srv_StatesSet(n.t(), db, 3))) return answer(e, F_IK_TO_BE_GENERATED, 5);
  if (std::uint32_t e = n.commit()) return answer(e, F_IK_TO_BE_GENERATED, 6);
  return 0;
}

uint64_t srv_Y5IKStatusBlocksUpdate(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_Y5IKStatusBlocksUpdate", F_IK_STATUS_UPDATE);
  std::vector<std::uint64_t> dbs;
  if (std::uint32_t e = programDbs(t, object, [](std::uint8_t kind) { return kind == SRV_Y5_IK_STATUS_DB_KIND; }, &dbs))
    return answer(e, F_IK_STATUS_UPDATE, 2);
  // The time is taken once before the loop, so all status DBs of the program carry the same stamp.
  std::uint8_t now[6] = {};
  if (std::uint32_t e = eid(tms_TimeStampGet(now))) return answer(e, F_IK_STATUS_UPDATE, 3);
  Nested n(t);
  if (std::uint32_t e = n.begun()) return answer(e, F_IK_STATUS_UPDATE, 4);
  for (std::uint64_t db : dbs) {
    void* w = nullptr;
    if (std::uint32_t e = writeRec(n.t(), db, OK_Y5_DB, rec::y5_db::kSize, &w)) return answer(e, F_IK_STATUS_UPDATE, 5);
    rec::y5_db::stamp.set(w, now);
  }
  if (std::uint32_t e = n.commit()) return answer(e, F_IK_STATUS_UPDATE, 6);
  return 0;
}

// Answers one open connection per call: begin with MODE_FIRST, then repeat MODE_NEXT with the same
// program on the same thread until RES_NO_ITEM comes back.
uint64_t srv_OpenIkConnectionsGet(uint16_t t, int32_t mode, uint64_t controller, int32_t* value, void* record,
                                  uint64_t* para) {
  MORRIN_INJECT("srv_OpenIkConnectionsGet", F_IK_OPEN_CONNECTIONS);
  if (!value || !record || !para) return answer(TMS_BAD_ARGUMENT, F_IK_OPEN_CONNECTIONS);
  std::memset(record, 0, SRV_OPEN_IK_CONNECTION_SIZE);
  *value = 0;
  *para = 0;
  if (kindOf(controller) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_IK_OPEN_CONNECTIONS, 2);
  if (mode == MODE_FIRST) {
    // Resets the position as well, so a walk can be restarted at any time, even halfway through.
    g_open = OpenWalk{};
    g_open.program = controller;
  } else if (mode != MODE_NEXT || !g_open.started || g_open.program != controller) {
    return answer(RES_INVALID_VALUE, F_IK_OPEN_CONNECTIONS, 3);
  }
  namespace ec = rec::extern_connection;
  std::vector<std::uint8_t> ext(SRV_EXTERN_CONNECTION_SIZE);
  for (;;) {
    std::uint64_t other = 0;
    // The inner mode depends on whether the walk has started, not on the caller's mode: one
    // MODE_FIRST call may pass over several connected ends before it meets an open one, and
    // repeating MODE_FIRST inside the loop would begin again each time.
    const std::int32_t m = g_open.started ? MODE_NEXT : MODE_FIRST;
    g_open.started = true;
    std::uint32_t e =
        eid(srv_ExternConnectionsGet(t, m, controller, g_open.state, ext.data(), SRV_EXTERN_ALL, &other));
    if (e == RES_NO_ITEM) return answer(RES_NO_ITEM, F_IK_OPEN_CONNECTIONS, 4);
    if (e == 0) continue;  // the other end is there: not open
    // SRV_IK_PARTNER_GONE is the hit being looked for, not a failure: the details of the end are
    // then taken from ext despite the non-zero code.
    if (e != SRV_IK_PARTNER_GONE) return answer(e, F_IK_OPEN_CONNECTIONS, 5);
    auto* r = static_cast<std::uint8_t*>(record);
    const std::int32_t direction = ec::direction.get(ext.data());
    // The record is filled by offset: direction at 0, parameter name at 6, path at 32, CPU name at
    // 289. What is not copied stays zero from the clearing at the start.
    std::memcpy(r, &direction, 4);
    std::memcpy(r + 6, ec::ownParaName.raw(ext.data()), ec::ownParaName.length(ext.data()));
    // The path is cut to 255 bytes and so ends before offset 287, which leaves zero bytes between
    // it and the CPU name at 289.
    std::memcpy(r + 32, ec::ownPath.raw(ext.data()), std::min<std::size_t>(ec::ownPath.length(ext.data()), 255));
    std::memcpy(r + 289, ec::ownCpu.raw(ext.data()), std::min<std::size_t>(ec::ownCpu.length(ext.data()), 21));
    *para = ec::ownPara.get(ext.data());
    return 0;
  }
}

}  // extern "C"

}  // namespace talvex::morrin
