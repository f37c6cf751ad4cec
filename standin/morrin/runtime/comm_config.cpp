// The communication configuration of inter-controller connections, kept in
// line with the connection ends whenever a connection is made or removed or a
// block with connection ends changes its place in the run sequences.
//
// Per pair of programs that exchange values: one configuration in each
// (OK_IK_CONFIG under the program over LK_IK_CONFIG, the two partners of each
// other over ILK_IK_PARTNER) with a common connection number (+173), its own
// status DB (DB kind 11, record +157), a send DB (kind 5) and a receive DB
// (kind 6), each naming the configuration (srv_ConfigObjectIdGet). Per task
// that runs a block with connection ends: a communication object
// (OK_IK_OBJECT, child over LK_IK_OBJECT, run by the task over LK_IK_BLOCK)
// holding the ends (LK_IK_CONNECTION). Per program with configurations: a
// master DB (kind 4, SRV_Y5_MASTER_DB_KIND) naming the program, whose
// configurations and tasks the master readers walk. Every DB made here is of a
// kind 4 to 15, the communication DBs the generator's DB walks take.
//
// OB marks: the OB of every task that runs a communication object takes part
// in the master DB's header (Y5ObRecord +75); of those OBs, the one with the
// lowest number among the cyclic-interrupt OBs 30 to 38 is the program's
// communication OB (+76). Every other OB of the program carries neither mark.
// They follow each change of the program's communication objects.
//
// Layout: the ends of a configuration take their places in its send DB
// (sending ends) or receive DB (receiving ends) one after the other, objects in
// their order and ends in theirs, each as long as its parameter's data (BOOL
// one byte, INT two, DINT and REAL four, a structure its length in its DB),
// a place of two bytes or more at an even offset. MappingResults heads:
// configuration entry 0 the send DB and entry 7 the receive DB (id, number);
// object entries 0 and 1 the send DB with the first byte and the length of
// its part, entries 2 and 3 the same in the receive DB; end +20 the DB number,
// +24 the data type, +28 the length, +30 the byte offset, +32 the bit (0).
#include "morrin/runtime/comm_config.h"

#include "quassel.h"
#include "talvex/platform/server.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"
#include "morrin/runtime/ik_comm.h"
#include "morrin/runtime/ik_connections.h"
#include "morrin/core/y5_blocks.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "morrin/core/model.h"
#include "records/ik_config.h"
#include "records/ik_connection.h"
#include "records/ik_object.h"
#include "records/y5_db.h"
#include "records/y5_ob.h"
#include "morrin/runtime/runseq_store.h"

namespace talvex::morrin {
namespace {

namespace ikc = rec::ik_config;
namespace iko = rec::ik_object;
namespace ike = rec::ik_connection;

constexpr std::uint8_t kMasterDb = SRV_Y5_MASTER_DB_KIND, kSendDb = SRV_Y5_IK_SEND_DB_KIND,
                        kReceiveDb = SRV_Y5_IK_RECEIVE_DB_KIND, kStatusDb = SRV_Y5_IK_STATUS_DB_KIND;
static_assert(kMasterDb >= 4 && kSendDb >= 4 && kReceiveDb >= 4 && kStatusDb >= 4 && kMasterDb <= 15 &&
              kSendDb <= 15 && kReceiveDb <= 15 && kStatusDb <= 15);
// The OBs of cyclic interrupts, one of which is a program's communication OB.
constexpr std::uint16_t kFirstCyclicOb = 30, kLastCyclicOb = 38;
// Communication DBs take the first free numbers from here on.
constexpr std::uint16_t kFirstCommDb = 900;

// The end that is about to be deleted: the follow passes it over.
thread_local std::uint64_t g_leaving = 0;

// The live partner end of an end, 0 when it has none or it is gone.
std::uint32_t livePartnerGet(std::uint16_t t, std::uint64_t end, std::uint64_t* partner) {
  *partner = 0;
  std::uint64_t p = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_IK_PARTNER, end, &p));
  if (e == SRV_IK_PARTNER_GONE || isNone(e)) e = 0;
  if (e || !p || p == g_leaving) return e;
  std::uint32_t a = eid(tms_ObjectAvail(t, p));
  if (a == RES_OBJECT_GONE || a == RES_NOT_FOUND) return 0;
  if (a) return a;
  *partner = p;
  return 0;
}

// The parameter of an end: its source when it sends, its sink when it
// receives.
std::uint32_t endParaGet(std::uint16_t t, std::uint64_t end, const void* r, std::uint64_t* para) {
  *para = 0;
  if (ike::receiving.get(r)) {
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, end, para));
    if (e && isNone(e)) {
      *para = 0;
      return 0;
    }
    return e;
  }
  return parentGet(t, LK_CONNECTION, end, para);
}

// The task that first runs the block a parameter belongs to (0: none).
std::uint32_t taskOfParaGet(std::uint16_t t, std::uint64_t para, std::uint64_t* task) {
  *task = 0;
  std::uint64_t block = para;
  for (int depth = 0; depth < 64 && kindOf(block) == OK_PARA; ++depth)
    if (std::uint32_t e = parentGet(t, LK_CONTENT, block, &block)) return e;
  if (kindOf(block) != OK_BLOCK) return 0;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, block, &elements)) return e;
  if (elements.empty()) return 0;
  std::uint64_t up = elements.front();
  for (int depth = 0; depth < 64 && up && kindOf(up) != OK_AS_TASK; ++depth)
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, up, &up)) return e;
  if (kindOf(up) == OK_AS_TASK) *task = up;
  return 0;
}

// The configuration of a program paired with one of another program (0:
// none).
std::uint32_t configForGet(std::uint16_t t, std::uint64_t program, std::uint64_t other, std::uint64_t* config) {
  *config = 0;
  std::vector<std::uint64_t> configs;
  if (std::uint32_t e = childrenGet(t, LK_IK_CONFIG, program, &configs)) return e;
  for (std::uint64_t c : configs) {
    std::uint64_t partner = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_IK_PARTNER, c, &partner));
    if (e == SRV_IK_PARTNER_GONE || (e && isNone(e))) continue;
    if (e) return e;
    std::uint64_t up = 0;
    if (std::uint32_t f = parentGet(t, LK_IK_CONFIG, partner, &up)) return f;
    if (up == other) {
      *config = c;
      return 0;
    }
  }
  return 0;
}

std::uint32_t configNumberMax(std::uint16_t t, std::uint64_t program, std::uint16_t* most) {
  std::vector<std::uint64_t> configs;
  if (std::uint32_t e = childrenGet(t, LK_IK_CONFIG, program, &configs)) return e;
  for (std::uint64_t c : configs) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_IK_CONFIG, ikc::kSize, &r)) return e;
    *most = std::max(*most, ikc::number1.get(r));
  }
  return 0;
}

// What a follow changed: the objects that lost an end, the configurations
// whose objects or ends changed and the programs whose communication objects
// changed.
struct Touched {
  std::set<std::uint64_t> emptied, configs, programs;
};

// Makes the pair of configurations of two programs, with a connection number
// neither program uses yet.
std::uint32_t pairMake(std::uint16_t t, std::uint64_t program, std::uint64_t other, std::uint64_t* config,
                       Touched* touched) {
  std::uint16_t most = 0;
  if (std::uint32_t e = configNumberMax(t, program, &most)) return e;
  if (std::uint32_t e = configNumberMax(t, other, &most)) return e;
  std::uint64_t mine = 0, theirs = 0;
  if (std::uint32_t e = eid(srv_IkConfigCreate(t, program, &mine))) return e;
  if (std::uint32_t e = eid(srv_IkConfigCreate(t, other, &theirs))) return e;
  if (std::uint32_t e = eid(srv_IkPartnerSet(t, mine, theirs))) return e;
  for (std::uint64_t c : {mine, theirs}) {
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, c, OK_IK_CONFIG, ikc::kSize, &w)) return e;
    ikc::number1.set(w, static_cast<std::uint16_t>(most + 1));
    touched->configs.insert(c);
  }
  touched->programs.insert(program);
  touched->programs.insert(other);
  *config = mine;
  return 0;
}

// The communication object of a configuration run by a task (made when
// missing).
std::uint32_t objectForGet(std::uint16_t t, std::uint64_t config, std::uint64_t task, std::uint64_t* object) {
  std::vector<std::uint64_t> objects;
  if (std::uint32_t e = childrenGet(t, LK_IK_OBJECT, config, &objects)) return e;
  for (std::uint64_t o : objects) {
    std::uint64_t runner = 0;
    if (std::uint32_t e = parentGet(t, LK_IK_BLOCK, o, &runner)) return e;
    if (runner == task) {
      *object = o;
      return 0;
    }
  }
  return eid(srv_IkObjectCreate(t, config, task, SRV_IK_SENDS, object));
}

// Places one end.
std::uint32_t place(std::uint16_t t, std::uint64_t program, std::uint64_t end, Touched* touched) {
  std::uint64_t partner = 0;
  if (std::uint32_t e = livePartnerGet(t, end, &partner)) return e;
  if (!partner) return 0;  // gone: the end stays where it is
  std::uint64_t other = 0;
  if (std::uint32_t e = programOfGet(t, partner, &other)) return e;
  if (!other || other == program) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, end, OK_IK_CONNECTION, ike::kSize, &r)) return e;
  std::uint64_t para = 0, task = 0, holder = 0, object = 0;
  if (std::uint32_t e = endParaGet(t, end, r, &para)) return e;
  if (para)
    if (std::uint32_t e = taskOfParaGet(t, para, &task)) return e;
  if (!task) return 0;  // a block not yet run anywhere: the end waits where it is
  if (std::uint32_t e = parentGet(t, LK_IK_CONNECTION, end, &holder)) return e;
  std::uint64_t config = 0;
  if (std::uint32_t e = configForGet(t, program, other, &config)) return e;
  if (!config)
    if (std::uint32_t e = pairMake(t, program, other, &config, touched)) return e;
  if (std::uint32_t e = objectForGet(t, config, task, &object)) return e;
  if (holder == object) return 0;
  if (holder) {
    std::uint64_t was = 0, up = 0;
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_IK_CONNECTION, end, &was))) return e;
    if (std::uint32_t e = parentGet(t, LK_IK_OBJECT, holder, &up)) return e;
    touched->emptied.insert(holder);
    if (up) touched->configs.insert(up);
  }
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_IK_CONNECTION, end, 0, object, 0))) return e;
  touched->configs.insert(config);
  touched->programs.insert(program);
  return 0;
}

// The ends an object holds, the leaving one left out.
std::uint32_t endsOf(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* ends) {
  if (std::uint32_t e = childrenGet(t, LK_IK_CONNECTION, object, ends)) return e;
  ends->erase(std::remove(ends->begin(), ends->end(), g_leaving), ends->end());
  return 0;
}

// Whether a configuration holds an object.
std::uint32_t holdsObject(std::uint16_t t, std::uint64_t config, bool* holds) {
  std::vector<std::uint64_t> objects;
  if (std::uint32_t e = childrenGet(t, LK_IK_OBJECT, config, &objects)) return e;
  *holds = !objects.empty();
  return 0;
}

// Deletes a configuration with the DBs that name it.
std::uint32_t configDelete(std::uint16_t t, std::uint64_t config) {
  std::vector<std::uint64_t> owned;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, config, &owned)) return e;
  for (std::uint64_t db : owned)
    if (kindOf(db) == OK_Y5_DB)
      if (std::uint32_t e = eid(tms_ObjectDelete(t, db))) return e;
  return eid(tms_ObjectDelete(t, config));
}

// The master DB made for a program's configurations (0: none).
std::uint32_t masterDbGet(std::uint16_t t, std::uint64_t program, std::uint64_t* db) {
  *db = 0;
  std::vector<std::uint64_t> owned;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, program, &owned)) return e;
  for (std::uint64_t o : owned) {
    if (kindOf(o) != OK_Y5_DB) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, o, OK_Y5_DB, rec::y5_db::kSize, &r)) return e;
    if (rec::y5_db::dbKind.get(r) == kMasterDb) {
      *db = o;
      return 0;
    }
  }
  return 0;
}

// The master DB goes with a program's last configuration.
std::uint32_t masterTidy(std::uint16_t t, std::uint64_t program) {
  if (kindOf(program) != OK_PROGRAM) return 0;
  std::vector<std::uint64_t> configs;
  if (std::uint32_t e = childrenGet(t, LK_IK_CONFIG, program, &configs)) return e;
  if (!configs.empty()) return 0;
  std::uint64_t master = 0;
  if (std::uint32_t e = masterDbGet(t, program, &master)) return e;
  return master ? eid(tms_ObjectDelete(t, master)) : 0;
}

// Objects that lost their last end go; then a pair of configurations of which
// neither side holds an object, and the master DB of a program left without
// configurations.
std::uint32_t tidy(std::uint16_t t, Touched* touched) {
  for (std::uint64_t o : touched->emptied) {
    if (kindOf(o) != OK_IK_OBJECT) continue;
    std::vector<std::uint64_t> ends;
    if (std::uint32_t e = endsOf(t, o, &ends)) return e;
    if (!ends.empty()) continue;
    std::uint64_t config = 0, owner = 0;
    if (std::uint32_t e = parentGet(t, LK_IK_OBJECT, o, &config)) return e;
    if (config)
      if (std::uint32_t e = parentGet(t, LK_IK_CONFIG, config, &owner)) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, o))) return e;
    if (owner) touched->programs.insert(owner);
    if (kindOf(config) != OK_IK_CONFIG) continue;
    bool holds = false, partnerHolds = false;
    if (std::uint32_t e = holdsObject(t, config, &holds)) return e;
    if (holds) continue;
    std::uint64_t partner = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_IK_PARTNER, config, &partner));
    if (e == SRV_IK_PARTNER_GONE || (e && isNone(e))) partner = 0;
    else if (e) return e;
    if (partner)
      if (std::uint32_t f = holdsObject(t, partner, &partnerHolds)) return f;
    if (partnerHolds) continue;
    std::uint64_t program = 0, other = 0;
    if (std::uint32_t f = parentGet(t, LK_IK_CONFIG, config, &program)) return f;
    if (partner)
      if (std::uint32_t f = parentGet(t, LK_IK_CONFIG, partner, &other)) return f;
    if (std::uint32_t f = configDelete(t, config)) return f;
    if (partner)
      if (std::uint32_t f = configDelete(t, partner)) return f;
    for (std::uint64_t p : {program, other})
      if (std::uint32_t f = masterTidy(t, p)) return f;
  }
  return 0;
}

// Changes a record only where the wanted bytes differ from what it holds.
template <typename Change>
std::uint32_t recordFollow(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, Change change) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, kind, size, &r)) return e;
  std::vector<std::uint8_t> wanted(static_cast<const std::uint8_t*>(r), static_cast<const std::uint8_t*>(r) + size);
  change(wanted.data());
  if (std::memcmp(wanted.data(), r, size) == 0) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, id, kind, size, &w)) return e;
  std::memcpy(w, wanted.data(), size);
  return 0;
}

std::uint32_t freeDbNumberGet(std::uint16_t t, std::uint64_t program, std::uint16_t* number) {
  for (std::uint32_t n = kFirstCommDb; n <= 0xFFFF; ++n) {
    std::uint64_t there = 0;
    if (std::uint32_t e = eid(srv_Y5BlockIdGet(t, OK_Y5_DB, static_cast<std::uint16_t>(n), program, &there))) return e;
    if (!there) {
      *number = static_cast<std::uint16_t>(n);
      return 0;
    }
  }
  return RES_INVALID_VALUE;
}

// The DB of a kind that names an object (made with a free number when
// missing), with its number.
std::uint32_t dbOfGet(std::uint16_t t, std::uint64_t program, std::uint64_t object, std::uint8_t dbKind,
                      std::uint64_t* db, std::uint16_t* number) {
  *db = 0;
  std::vector<std::uint64_t> owned;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &owned)) return e;
  for (std::uint64_t o : owned) {
    if (kindOf(o) != OK_Y5_DB) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, o, OK_Y5_DB, rec::y5_db::kSize, &r)) return e;
    if (rec::y5_db::dbKind.get(r) == dbKind) {
      *db = o;
      *number = rec::y5_db::number.get(r);
      return 0;
    }
  }
  if (std::uint32_t e = freeDbNumberGet(t, program, number)) return e;
  return eid(srv_Y5DbCreate(t, program, *number, dbKind, object, db));
}

// The length of a parameter's data in a communication DB.
std::uint32_t dataLengthGet(std::uint16_t t, std::uint64_t para, std::uint16_t* dataType, std::uint16_t* length) {
  *dataType = 0;
  *length = 0;
  if (!para) return 0;
  std::uint16_t second = 0;
  if (std::uint32_t e = eid(srv_Y5DataTypeGet(t, para, dataType, &second))) return e;
  switch (*dataType) {
    case SRV_DT_BOOL: *length = 1; return 0;
    case SRV_DT_INT: *length = 2; return 0;
    case SRV_DT_DINT:
    case SRV_DT_REAL: *length = 4; return 0;
    case SRV_DT_STRUCT: {
      std::uint32_t e = eid(srv_Y5StructLengthGet(t, para, length));
      if (e == SRV_NO_Y5_RESOURCE) e = 0;
      return e;
    }
    default: *length = 2; return 0;
  }
}

struct Entry {
  int index;
  std::uint64_t id;
  std::uint16_t number;
};
void mappingWrite(std::uint8_t* head, std::initializer_list<Entry> entries) {
  std::memset(head, 0, SRV_IK_MAPPING_SIZE);
  const std::int32_t mapped = 1;
  std::memcpy(head, &mapped, 4);
  for (const Entry& e : entries) {
    std::memcpy(head + 8 + 16 * e.index, &e.id, 8);
    std::memcpy(head + 16 + 16 * e.index, &e.number, 2);
  }
}

// Lays out one configuration: its DBs, flags, objects and ends.
std::uint32_t configLayOut(std::uint16_t t, std::uint64_t program, std::uint64_t config) {
  std::uint64_t statusDb = 0, sendDb = 0, receiveDb = 0;
  std::uint16_t statusNo = 0, sendNo = 0, receiveNo = 0;
  if (std::uint32_t e = dbOfGet(t, program, config, kStatusDb, &statusDb, &statusNo)) return e;
  if (std::uint32_t e = dbOfGet(t, program, config, kSendDb, &sendDb, &sendNo)) return e;
  if (std::uint32_t e = dbOfGet(t, program, config, kReceiveDb, &receiveDb, &receiveNo)) return e;
  const void* cr = nullptr;
  if (std::uint32_t e = readRec(t, config, OK_IK_CONFIG, ikc::kSize, &cr)) return e;
  const std::uint16_t number = ikc::number1.get(cr);

  std::vector<std::uint64_t> objects;
  if (std::uint32_t e = childrenGet(t, LK_IK_OBJECT, config, &objects)) return e;
  std::uint16_t sendAt = 0, receiveAt = 0;
  bool configSends = false, configReceives = false;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::vector<std::uint64_t> ends;
    if (std::uint32_t e = endsOf(t, objects[i], &ends)) return e;
    const std::uint16_t sendFrom = sendAt, receiveFrom = receiveAt;
    std::uint8_t direction = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, ends[k], OK_IK_CONNECTION, ike::kSize, &r)) return e;
      const bool receives = ike::receiving.get(r) != 0;
      std::uint64_t para = 0;
      if (std::uint32_t e = endParaGet(t, ends[k], r, &para)) return e;
      std::uint16_t dataType = 0, length = 0;
      if (std::uint32_t e = dataLengthGet(t, para, &dataType, &length)) return e;
      std::uint16_t& at = receives ? receiveAt : sendAt;
      if (length >= 2) at = static_cast<std::uint16_t>((at + 1) & ~1u);
      const std::uint16_t offset = at;
      at = static_cast<std::uint16_t>(at + length);
      direction |= receives ? SRV_IK_RECEIVES : SRV_IK_SENDS;
      const std::uint16_t dbNo = receives ? receiveNo : sendNo;
      const std::uint16_t value = static_cast<std::uint16_t>(k + 1);
      if (std::uint32_t e = recordFollow(t, ends[k], OK_IK_CONNECTION, ike::kSize, [&](std::uint8_t* w) {
            ike::number1.set(w, number);
            ike::number2.set(w, static_cast<std::uint16_t>(i + 1));
            ike::blockValue.set(w, value);
            std::uint8_t* m = ike::mapping.at(w);
            mappingWrite(m, {});
            const std::uint32_t type = dataType;
            std::memcpy(m + 20, &dbNo, 2);
            std::memcpy(m + 24, &type, 4);
            std::memcpy(m + 28, &length, 2);
            std::memcpy(m + 30, &offset, 2);
            m[32] = 0;
          }))
        return e;
    }
    if (!direction) direction = SRV_IK_SENDS;  // an object keeps a direction while it is being emptied
    configSends |= (direction & SRV_IK_SENDS) != 0;
    configReceives |= (direction & SRV_IK_RECEIVES) != 0;
    if (std::uint32_t e = recordFollow(t, objects[i], OK_IK_OBJECT, iko::kSize, [&](std::uint8_t* w) {
          iko::direction.set(w, direction);
          iko::number1.set(w, number);
          iko::number2.set(w, static_cast<std::uint16_t>(i + 1));
          const auto sendLength = static_cast<std::uint16_t>(sendAt - sendFrom);
          const auto receiveLength = static_cast<std::uint16_t>(receiveAt - receiveFrom);
          std::uint8_t* m = iko::mapping.at(w);
          if ((direction & SRV_IK_SENDS) && (direction & SRV_IK_RECEIVES))
            mappingWrite(m, {{0, sendDb, sendFrom},
                             {1, sendDb, sendLength},
                             {2, receiveDb, receiveFrom},
                             {3, receiveDb, receiveLength}});
          else if (direction & SRV_IK_SENDS)
            mappingWrite(m, {{0, sendDb, sendFrom}, {1, sendDb, sendLength}});
          else
            mappingWrite(m, {{2, receiveDb, receiveFrom}, {3, receiveDb, receiveLength}});
        }))
      return e;
  }
  return recordFollow(t, config, OK_IK_CONFIG, ikc::kSize, [&](std::uint8_t* w) {
    ikc::dbId.set(w, statusDb);
    ikc::sendFlag.set(w, configSends ? 1 : 0);
    ikc::receiveFlag.set(w, configReceives ? 1 : 0);
    mappingWrite(ikc::mapping.at(w), {{0, sendDb, sendNo}, {7, receiveDb, receiveNo}});
  });
}

// Lays out the configurations that changed, each with the master DB of its
// program.
std::uint32_t layOut(std::uint16_t t, const Touched& touched) {
  for (std::uint64_t config : touched.configs) {
    if (kindOf(config) != OK_IK_CONFIG) continue;  // went with its last object
    std::uint64_t program = 0, master = 0;
    if (std::uint32_t e = parentGet(t, LK_IK_CONFIG, config, &program)) return e;
    if (kindOf(program) != OK_PROGRAM) continue;
    if (std::uint32_t e = masterDbGet(t, program, &master)) return e;
    if (!master) {
      std::uint16_t number = 0;
      if (std::uint32_t e = freeDbNumberGet(t, program, &number)) return e;
      if (std::uint32_t e = eid(srv_Y5DbCreate(t, program, number, kMasterDb, program, &master))) return e;
    }
    if (std::uint32_t e = configLayOut(t, program, config)) return e;
  }
  return 0;
}

// Sets the OB marks of a program after its communication objects changed:
// +75 on the OB of each task that runs a communication object, +76 on the
// lowest-numbered of those OBs in 30 to 38, both cleared on every other OB.
std::uint32_t obMarksFollow(std::uint16_t t, std::uint64_t program) {
  struct Ob {
    std::uint64_t id;
    bool communicates;
    std::uint16_t number;
  };
  std::vector<Ob> obs;
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t ob = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_Y5_OB, cursor, &ob));
    if (e == RES_NO_ITEM) break;
    if (e) return e;
    std::uint64_t task = 0;
    if (std::uint32_t f = parentGet(t, LK_RESOURCE_OWNER, ob, &task)) return f;
    bool communicates = false;
    if (task && kindOf(task) == OK_AS_TASK) {
      std::uint32_t f = eid(tms_PcLinkChildCheck(t, LK_IK_BLOCK, task));
      if (f && f != TMS_LINK_NONE) return f;
      communicates = f == 0;
    }
    const void* r = nullptr;
    if (std::uint32_t f = readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r)) return f;
    obs.push_back({ob, communicates, rec::y5_ob::number.get(r)});
  }
  std::uint64_t commOb = 0;
  std::uint16_t lowest = 0;
  for (const Ob& ob : obs)
    if (ob.communicates && ob.number >= kFirstCyclicOb && ob.number <= kLastCyclicOb &&
        (!commOb || ob.number < lowest)) {
      commOb = ob.id;
      lowest = ob.number;
    }
  for (const Ob& ob : obs)
    if (std::uint32_t e = recordFollow(t, ob.id, OK_Y5_OB, rec::y5_ob::kSize, [&](std::uint8_t* w) {
          rec::y5_ob::inMasterDbHeader.set(w, ob.communicates ? 1 : 0);
          rec::y5_ob::commOb.set(w, ob.id == commOb ? 1 : 0);
        }))
      return e;
  return 0;
}

std::uint32_t marksFollow(std::uint16_t t, const Touched& touched) {
  for (std::uint64_t program : touched.programs)
    if (kindOf(program) == OK_PROGRAM)
      if (std::uint32_t e = obMarksFollow(t, program)) return e;
  return 0;
}

std::uint32_t follow(std::uint16_t t, const std::set<std::uint64_t>& programs, Touched* touched) {
  for (std::uint64_t program : programs) {
    std::uint8_t cursor[8] = {};
    std::vector<std::uint64_t> ends;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t end = 0;
      std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, OK_IK_CONNECTION, cursor, &end));
      if (e == RES_NO_ITEM) break;
      if (e) return e;
      if (end != g_leaving) ends.push_back(end);
    }
    for (std::uint64_t end : ends)
      if (std::uint32_t e = place(t, program, end, touched)) return e;
  }
  if (std::uint32_t e = tidy(t, touched)) return e;
  if (std::uint32_t e = layOut(t, *touched)) return e;
  return marksFollow(t, *touched);
}

}  // namespace

std::uint32_t commConfigFollow(std::uint16_t t, std::uint64_t object, std::uint64_t other) {
  std::set<std::uint64_t> programs;
  for (std::uint64_t o : {object, other}) {
    if (!o) continue;
    std::uint64_t program = 0;
    std::uint32_t e = programOfGet(t, o, &program);
    if (e && !isNone(e)) return e;
    if (!e && kindOf(program) == OK_PROGRAM) programs.insert(program);
  }
  Touched touched;
  return programs.empty() ? 0 : follow(t, programs, &touched);
}

std::uint32_t commConfigEndLeave(std::uint16_t t, std::uint64_t end) {
  if (kindOf(end) != OK_IK_CONNECTION) return 0;
  std::uint64_t holder = 0, was = 0, config = 0, program = 0;
  if (std::uint32_t e = parentGet(t, LK_IK_CONNECTION, end, &holder)) return e;
  if (!holder) return 0;  // under no object: nothing to follow
  if (std::uint32_t e = parentGet(t, LK_IK_OBJECT, holder, &config)) return e;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_IK_CONNECTION, end, &was))) return e;
  if (config)
    if (std::uint32_t e = parentGet(t, LK_IK_CONFIG, config, &program)) return e;
  Touched touched;
  touched.emptied.insert(holder);
  if (config) touched.configs.insert(config);
  if (program) touched.programs.insert(program);
  const std::uint64_t before = g_leaving;
  g_leaving = end;
  std::uint32_t e = tidy(t, &touched);
  if (!e) e = layOut(t, touched);
  if (!e) e = marksFollow(t, touched);
  g_leaving = before;
  return e;
}

namespace {
// Connection ends leave their communication objects from the moment the
// library is loaded.
struct CommConfigLeaveSet {
  CommConfigLeaveSet() { ikEndLeaveSet(&commConfigEndLeave); }
} g_commConfigLeaveSet;
}  // namespace

}  // namespace talvex::morrin
