// Data of the blocks through which controllers exchange values: the headers
// and blocks of send and receive DBs, the master DB's description of each
// configuration and its header of OB numbers, an OB's communication
// behaviour, the parameters of an alarm instance DB, the sending or receiving
// object of a DB, the partner CPU, and the determination of the OBs'
// communication behaviour.
#include <talvex/gen_comm.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/charts/charts.h>
#include <morrin/core/filters.h>
#include <morrin/runtime/ik_behaviour.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/charts/projects.h>
#include <morrin/runtime/tasks.h>
#include <morrin/blocks/typewrite.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/ik_config.h>
#include <records/ik_connection.h>
#include <records/y5_db.h>
#include <records/y5_ob.h>

#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::comm {
namespace {

namespace ikc = rec::ik_config;
namespace ike = rec::ik_connection;
using gen::i32At;
using gen::u16At;

// Each exported function opens its Call with one of these ids, so the id tells which reader a
// recorded result belongs to.
constexpr std::int32_t kSendHeaderGet = 0x21130, kSendBlocksGet = 0x2113A, kRcvHeaderGet = 0x21144,
                       kRcvBlocksGet = 0x2114E, kMasterBlocksGet = 0x21158, kTaskAttrGet = 0x21162,
                       kAlarmParasGet = 0x2116C, kObjectGet = 0x2116D, kMasterHeaderGet = 0x21173,
                       kPartnerCpuGet = 0x21175, kOpenConnectionsGet = 0x21177, kBehaviourDetermine = 0x21178;
// The OB pairs reader shares its function id with the behaviour determination.
constexpr std::int32_t kObPairsGet = kBehaviourDetermine;
// Shared by two checks: a null output pointer in an exported function, and a walk continued with a
// mode or DB that does not fit the walk in progress.
constexpr std::uint16_t kBadArgumentAt = 90;
// Where the walking readers record the answer of their walk.
constexpr std::uint16_t kWalkAnswerAt = 180, kWalkFailedAt = 170;
// obPairs skips such a configuration, while partnerCpu records the id and goes on with partner 0.
constexpr std::uint32_t kNoPartner = 195;  // a configuration without partner
// Raised by masterHeader once the entries are sorted by falling priority: sample times 200, 500
// pass, 500, 200 do not.
constexpr std::uint32_t kSampleOrder = 0x102CF;   // master header: sample times out of order
// dbHeader and blocksOf treat the same situation as success and simply deliver nothing.
constexpr std::uint32_t kNoConfiguration = 27;    // master readers: the DB belongs to none
// For this type the length comes from srv_Y5StructDataCapacityGet and not from the record that
// describes the value.
constexpr std::int32_t kStructure = 43;           // data type code of a structure
// The DB headers have one slot per OB number, so OB 30 goes to slot 0 and OB 38 to slot 8. Other
// numbers are refused in dbHeader.
constexpr std::uint16_t kFirstCommOb = 30, kSlots = 9;

// The mapping answer for one object. It starts zeroed, so mapped() is false until mappingOf has
// filled it, and the entries mean something only when mapped() is true.
struct Mapping {
  SrvMappingResults r = {};
  bool mapped() const { return r.mapped != 0; }
  // Entry k of a configuration or communication object: the list begins at
  // the record's +8, so entry 0 overlays the mapped object's id.
  SrvMappingEntry entry(int k) const {
    // The entries lie over other members of the record, so they are copied out bytewise instead of
    // being read through a cast pointer. The index is not checked; the callers pass 0 to 13.
    SrvMappingEntry e{};
    std::memcpy(&e,
                reinterpret_cast<const unsigned char*>(&r) + offsetof(SrvMappingResults, mappedObjectId) +
                    sizeof e * static_cast<std::size_t>(k),
                sizeof e);
    return e;
  }
};
// Both accessors need a mapping that was filled and found mapped; they do not test it themselves.
std::uint64_t entryId(const Mapping& m, int k) { return m.entry(k).id; }
std::uint16_t entryNumber(const Mapping& m, int k) { return m.entry(k).number; }

// Success only means the answer was read. Whether the object is mapped is a separate question that
// each caller puts to mapped() afterwards, because an unmapped object is usually skipped and not
// an error.
std::uint64_t mappingOf(Call& c, std::uint64_t object, Mapping* m, std::uint16_t at) {
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, &m->r, 0); failed(r)) return c.callee(r, at);
  return 0;
}

// The configuration object of a DB; 0 when it belongs to none.
std::uint64_t configOf(Call& c, std::uint64_t db, std::uint64_t* config, std::uint16_t at) {
  *config = 0;
  // The object found need not be a configuration: sendOrRecvObject also accepts a communication
  // object here. Callers therefore check the kind of what they get.
  std::uint64_t r = srv_ConfigObjectIdGet(c.t(), db, config);
  if (errorId(r) == SRV_NOT_FOUND) {
    *config = 0;
    // Not found counts as success with id 0, so a caller has to test the id as well as the return
    // value.
    return 0;
  }
  if (failed(r)) return c.callee(r, at);
  return 0;
}

// The OB number of the task that runs a communication object; left as it is
// when the task is not mapped (the caller carries the number over).
struct TaskAt {
  // The locations at which obNumberOf records its four failures: no parent, a failed parent
  // lookup, a parent that is no task, and a failed mapping. Each reader passes its own set, for
  // example {25, 30, 40, 45}.
  std::uint16_t noParent, parent, notTask, mapping;
};
// Goes up from the object to its parent over LK_IK_BLOCK, requires that parent to be a task, and
// takes the OB number from the task's mapping.
std::uint64_t obNumberOf(Call& c, std::uint64_t object, std::uint16_t* number, const TaskAt& at) {
  std::uint64_t task = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_IK_BLOCK, object, &task);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, at.noParent);
  if (failed(r)) return c.callee(r, at.parent);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_INVALID_VALUE, at.notTask);
  Mapping m;
  if (std::uint64_t w = mappingOf(c, task, &m, at.mapping)) return w;
  // An unmapped task is no failure, so the caller must have given the number a start value before
  // the call.
  if (m.mapped()) *number = m.r.part.task.number;
  return 0;
}

// One step of a walk over children: 0 with a child, TMS_LINK_NONE when none
// is left, or the failure.
struct Walk {
  // Position of the walk, kept by the link calls between steps. It has to survive unchanged from
  // the MODE_FIRST step to the MODE_NEXT steps, which is why it lives in the struct and not in
  // next().
  alignas(8) std::uint8_t cursor[16] = {};
  // The answer TMS_LINK_LAST still brings a child, so the end is only remembered here and reported
  // by the following call.
  bool started = false, last = false;
  // Callers loop until the error id is TMS_LINK_NONE and treat other failures as errors of the
  // step. After the last child no further link call is made.
  std::uint64_t next(std::uint16_t t, std::uint16_t link, std::uint64_t parent, TmsFilter filter,
                     std::uint64_t* child) {
    *child = 0;
    if (last) return TMS_LINK_NONE;
    // The first call on a fresh Walk starts the link walk and later ones continue it. Assigning
    // Walk{} is thus all it takes to start over.
    const std::int32_t mode = started ? MODE_NEXT : MODE_FIRST;
    started = true;
    // Without a filter the plain link call is used, so a null filter never reaches the filtering
    // one.
    std::uint64_t r = filter ? tms_PcLinkNextWithFilter(t, mode, link, parent, filter, cursor, child)
                             : tms_PcLinkNext(t, mode, link, parent, cursor, child);
    const std::uint32_t e = errorId(r);
    // A filtered walk can end with its own answer; both ends are folded into one so that callers
    // test a single id.
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return TMS_LINK_NONE;
    // The last child is returned as 0 like the others. A caller that must tell its own caller
    // about the end reads the member last.
    if (e == TMS_LINK_LAST) last = true;
    else if (e != TMS_LINK_CHILD) return r;
    return 0;
  }
};

// ---- Headers ----------------------------------------------------------------

std::uint64_t dbHeader(Call& c, std::uint64_t db, bool send, OutY5IkDbHeader* header, OutY5IkDbHeaderIds* ids) {
  const std::uint16_t t = c.t();
  // A DB of the wrong kind gives a different result and location for each direction.
  if (kindOf(db) != OK_Y5_DB) return send ? c.fail(RES_NOT_CPU, 11) : c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t config = 0;
  if (std::uint64_t r = configOf(c, db, &config, 15)) return r;
  // A DB outside any configuration is answered with success, and header and ids stay as the caller
  // passed them.
  if (!config) return c.end(RES_OK, 100);
  if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);
  const void* cr = nullptr;
  // The length asked for ends with masterValue, not with the whole configuration record.
  if (std::uint64_t r = recordRead(t, config, OK_IK_CONFIG, ikc::masterValue.end(), &cr)) return c.callee(r, 16);
  header->value14 = ikc::number1.get(cr);
  (send ? ikc::sendStamp : ikc::receiveStamp).get(cr, header->stamp);
  // The entries of the objects: send entries 0 and 1, receive entries 2 and 3.
  const int firstEntry = send ? 0 : 2;
  // Local to the call, since the header is built from all objects in one go, unlike the block
  // readers, which continue across calls.
  Walk walk;
  // The OB number of the last mapped task met: an object whose task is not
  // mapped keeps the number of the objects before it (0 before any).
  std::uint16_t ob = 0;
  for (;;) {
    std::uint64_t object = 0;
    std::uint64_t r = walk.next(t, LK_IK_OBJECT, config, send ? srv_SelectIKSender : srv_NoFilter, &object);
    if (errorId(r) == TMS_LINK_NONE) break;  // a configuration without (further) objects
    if (failed(r)) return c.callee(r, 80);
    if (kindOf(object) != OK_IK_OBJECT) return c.fail(RES_INVALID_VALUE, 70);
    // Done before the mapping test below, so the task of an unmapped object also updates the
    // number that is carried over.
    if (std::uint64_t w = obNumberOf(c, object, &ob, {25, 30, 40, 45})) return w;
    Mapping m;
    if (std::uint64_t w = mappingOf(c, object, &m, 60)) return w;
    if (!m.mapped()) continue;
    // Also catches ob still being 0, when no mapped task was met so far. Without this test the
    // subtraction below would give a slot outside the nine.
    if (ob < kFirstCommOb || ob >= kFirstCommOb + kSlots) return c.fail(RES_DB_INCONSISTENT, 65);
    const std::size_t slot = ob - kFirstCommOb;
    // With OB 33 the slot is 3; a send header then takes entry 0 as first and entry 1 as second, a
    // receive header entries 2 and 3. If two objects share an OB number, the later one overwrites
    // the slot.
    header->second[slot] = entryNumber(m, firstEntry + 1);
    header->first[slot] = entryNumber(m, firstEntry);
    ids->second[slot] = entryId(m, firstEntry + 1);
    ids->first[slot] = entryId(m, firstEntry);
  }
  return c.end(RES_OK, 100);
}

// ---- Blocks ------------------------------------------------------------------

// The walk over the communication objects of one block reader.
struct ObjectWalk {
  // The configuration the walk was started for, compared on each MODE_NEXT call so that a cursor
  // is not continued under another parent.
  std::uint64_t config = 0;
  Walk walk;
};
// One walk per direction and thread. Send and receive readers can alternate on a thread, but a
// MODE_FIRST call in one direction ends the walk that was open there, and a walk cannot be
// continued from another thread.
alignas(8) thread_local ObjectWalk g_sendObjects, g_rcvObjects;

// The next object of a block reader's walk: 0 or TMS_LINK_LAST with an
// object, TMS_LINK_NONE when none is left (the call then ends), or a recorded
// failure.
std::uint64_t nextObject(Call& c, ObjectWalk& w, std::uint64_t config, std::int32_t mode, TmsFilter filter,
                         std::uint64_t* object, std::uint32_t* answer) {
  // MODE_FIRST always discards the old walk, finished or not. A continuation needs a started walk
  // and the same configuration; an unknown mode is refused as well.
  if (mode == MODE_FIRST) {
    w = ObjectWalk{};
    w.config = config;
  } else if (mode != MODE_NEXT || !w.walk.started || w.config != config) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  // This step also sets started, which is what lets the next MODE_NEXT call pass the test above.
  std::uint64_t r = w.walk.next(c.t(), LK_IK_OBJECT, config, filter, object);
  if (errorId(r) == TMS_LINK_NONE) {
    *answer = TMS_LINK_NONE;
    return 0;
  }
  // A recorded failure leaves the answer unset, so the caller looks at the return value first.
  if (failed(r)) return c.callee(r, kWalkFailedAt);
  *answer = w.walk.last ? TMS_LINK_LAST : TMS_LINK_CHILD;
  return 0;
}

// One connection end together with the OB number that obNumberOf found for the communication
// object it hangs on.
struct SendEnd {
  std::uint16_t ob;
  std::uint64_t end;
};
// Describes one value to be sent. The connection end's parent over LK_CONNECTION is the source;
// the source's resource record says where the value lies, and the connection record adds the block
// value.
std::uint64_t sendBlock(Call& c, const SendEnd& e, OutY5IkSendBlock* b) {
  const std::uint16_t t = c.t();
  std::uint64_t source = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONNECTION, e.end, &source);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 46);
  if (failed(r)) return c.callee(r, 47);
  const void* er = nullptr;
  if (std::uint64_t w = recordRead(t, e.end, OK_IK_CONNECTION, ike::blockValue.end(), &er)) return c.callee(w, 70);
  // Read by byte offset below. Bytes 264 and 268 hold form and data type for both forms; what
  // follows is laid out differently per form.
  std::uint8_t res[SRV_Y5_RESOURCE_SIZE] = {};
  r = srv_Y5ResourceGet(t, source, res, 1);
  if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, 75);
  if (failed(r)) return c.callee(r, 76);
  // The form decides the offsets: the length is at 282 for form 1 and at 276 for form 2, the DB
  // number at 280 and 272.
  const std::int32_t form = i32At(res, 264);
  const std::int32_t dataType = i32At(res, 268);
  // Stays 0 for a structure whose connection record does not have the sending field set.
  std::uint16_t length = 0;
  if (dataType == kStructure) {
    // The capacity is asked of the source itself; the resource record's length is not used for
    // structures.
    if (ike::sending.get(er))
      if (std::uint64_t w = srv_Y5StructDataCapacityGet(t, source, kStructure, &length); failed(w))
        return c.callee(w, 98);
  } else if (form == 1) {
    length = u16At(res, 282);
  } else if (form == 2) {
    length = u16At(res, 276);
  } else {
    // Reached only by values that are not structures. A structure of another form gets past this
    // point and is refused at 115.
    return c.fail(RES_INVALID_VALUE, 110);
  }
  b->obNumber = static_cast<std::uint8_t>(e.ob);
  b->value = ike::blockValue.get(er);
  b->length = length;
  // The form has to be tested again because the structure branch above does not look at it.
  if (form == 1) {
    b->dbNumber = u16At(res, 280);
    b->byteOffset = u16At(res, 284);
    b->bit = res[286];
  } else if (form == 2) {
    b->dbNumber = u16At(res, 272);
    b->byteOffset = u16At(res, 278);
    b->bit = res[280];
  } else {
    return c.fail(RES_INVALID_VALUE, 115);
  }
  return 0;
}

// Adds the block to the list itself instead of returning it, because an unmapped end succeeds
// without adding one. Length and the other values come from the end's mapping, where the send side
// reads the source's resource record.
std::uint64_t rcvBlock(Call& c, std::uint16_t ob, std::uint64_t end, GenIkRcvBlockVector* list) {
  const std::uint16_t t = c.t();
  Mapping m;
  if (std::uint64_t w = mappingOf(c, end, &m, 60)) return w;
  const void* er = nullptr;
  // Read before the mapping is tested, so an unreadable record fails the call even for an end that
  // would be skipped.
  if (std::uint64_t w = recordRead(t, end, OK_IK_CONNECTION, ike::blockValue.end(), &er)) return c.callee(w, 70);
  if (!m.mapped()) return 0;
  OutY5IkRcvBlock b{};
  b.obNumber = static_cast<std::uint8_t>(ob);
  b.value = ike::blockValue.get(er);
  // The length from the mapping is the default; the structure case below replaces it if a
  // receiving parameter is found.
  b.length = m.r.part.connectionEnd.length;
  b.value6 = m.r.part.connectionEnd.value20;
  b.value8 = m.r.part.connectionEnd.value30;
  b.value10 = m.r.part.connectionEnd.byte32;
  if (m.r.part.connectionEnd.dataType == kStructure && ike::receiving.get(er)) {
    // A structure: the capacity of the parameter that receives it.
    std::uint64_t sink = 0;
    // A connection end without a sink is accepted and keeps the mapped length. Other failures of
    // the lookup end the call.
    std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, end, &sink);
    if (errorId(r) == TMS_INVERSE_NONE) sink = 0;
    else if (failed(r)) return c.callee(r, 71);
    if (sink) {
      std::uint16_t capacity = 0;
      if (std::uint64_t w = srv_Y5StructDataCapacityGet(t, sink, kStructure, &capacity); failed(w))
        return c.callee(w, 73);
      b.length = capacity;
    }
  }
  list->Add(b);
  return 0;
}

// Delivers the blocks of one communication object per call; the caller repeats with MODE_NEXT for
// the next object. Vector and send must agree: the list type selects how a block is built, send
// selects the filter, the stored walk and the failure locations.
template <typename Vector>
std::uint64_t blocksOf(Call& c, std::uint64_t db, std::int32_t mode, bool send, std::uint16_t* count,
                            Vector* list) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 5);
  std::uint64_t config = 0;
  if (std::uint64_t r = configOf(c, db, &config, 10)) return r;
  // Here the answer is plain success with count 0, not TMS_LINK_NONE, and the stored walk is not
  // touched.
  if (!config) return c.end(RES_OK, 100);
  if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 15);
  // Used twice, for the communication objects of the configuration and again for the connection
  // ends below each object.
  const TmsFilter filter = send ? srv_SelectIKSender : srv_SelectIKReceiver;
  std::uint64_t object = 0;
  std::uint32_t answer = 0;
  // Moves the thread's stored walk by one object. If a later step of this call fails, that object
  // is already behind the cursor and MODE_NEXT goes on with the one after it.
  if (std::uint64_t r = nextObject(c, send ? g_sendObjects : g_rcvObjects, config, mode, filter, &object, &answer))
    return r;
  // No (further) object: the walk's end, committed, with no blocks.
  if (answer == TMS_LINK_NONE) return c.end(TMS_LINK_NONE, kWalkAnswerAt);
  if (kindOf(object) != OK_IK_OBJECT) return c.fail(RES_INVALID_VALUE, send ? 160 : 100);
  // Starts at 0 on each call, so an object whose task is not mapped gives blocks with OB number 0.
  // Nothing is carried over from earlier objects as in dbHeader.
  std::uint16_t ob = 0;
  if (std::uint64_t r = obNumberOf(c, object, &ob, {25, 30, 40, static_cast<std::uint16_t>(send ? 45 : 50)})) return r;
  // A separate local walk: the ends are read completely within this call and the stored object
  // walk keeps its own cursor.
  Walk ends;
  for (bool first = true;; first = false) {
    std::uint64_t end = 0;
    std::uint64_t r = ends.next(t, LK_IK_CONNECTION, object, filter, &end);
    if (errorId(r) == TMS_LINK_NONE) {
      // A sending object must have at least one end. A receiving object without ends gives an
      // empty list and count 0.
      if (send && first) return c.fail(RES_INVALID_VALUE, 125);
      break;
    }
    if (failed(r)) return c.callee(r, send ? 135 : 136);
    if (kindOf(end) != OK_IK_CONNECTION) return c.fail(RES_INVALID_VALUE, 20);
    // Decided at compile time because the two lists take different block types, so only the
    // matching branch may be compiled.
    if constexpr (std::is_same_v<Vector, GenIkSendBlockVector>) {
      OutY5IkSendBlock b{};
      if (std::uint64_t w = sendBlock(c, {ob, end}, &b)) return w;
      list->Add(b);
    } else {
      if (std::uint64_t w = rcvBlock(c, ob, end, list)) return w;
    }
  }
  *count = static_cast<std::uint16_t>(list->Size());
  // The answer says whether more objects follow: TMS_LINK_LAST comes with the blocks of the final
  // object, and one more MODE_NEXT call would then give TMS_LINK_NONE.
  return c.end(answer, kWalkAnswerAt);
}

// ---- Master DB -----------------------------------------------------------------

alignas(8) thread_local Walk g_masterConfigs;
// The object whose configurations are being walked. A MODE_NEXT call with a DB that leads to
// another holder is refused.
alignas(8) thread_local std::uint64_t g_masterHolder = 0;

// Delivers one configuration per call. The DB leads to its holder, and the configurations are the
// holder's children over LK_IK_CONFIG.
std::uint64_t masterBlocks(Call& c, std::uint64_t db, std::int32_t mode, OutY5IkMasterDbBlock* block,
                           OutY5IkMasterDbBlockIds* ids) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t holder = 0;
  if (std::uint64_t r = configOf(c, db, &holder, 15)) return r;
  if (!holder) return c.fail(kNoConfiguration, 40);
  if (mode == MODE_FIRST) {
    // Walk and holder are replaced together; a holder left from an earlier walk would let
    // MODE_NEXT continue under the wrong parent.
    g_masterConfigs = Walk{};
    g_masterHolder = holder;
  } else if (mode != MODE_NEXT || !g_masterConfigs.started || g_masterHolder != holder) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t config = 0;
  std::uint64_t r = g_masterConfigs.next(t, LK_IK_CONFIG, holder, nullptr, &config);
  if (errorId(r) == TMS_LINK_NONE) return c.end(TMS_LINK_NONE, kWalkAnswerAt);
  if (failed(r)) return c.callee(r, 35);
  // Taken right after the step, since both ways out below, with and without a filled block, return
  // it.
  const std::uint32_t answer = g_masterConfigs.last ? TMS_LINK_LAST : TMS_LINK_CHILD;
  if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);
  Mapping m;
  if (std::uint64_t w = mappingOf(c, config, &m, 25)) return w;
  // An unmapped configuration still uses up a step. The caller gets the normal walk answer while
  // block and ids stay as passed in, and goes on with MODE_NEXT.
  if (!m.mapped()) return c.end(answer, kWalkAnswerAt);
  const void* cr = nullptr;
  if (std::uint64_t w = recordRead(t, config, OK_IK_CONFIG, ikc::masterValue.end(), &cr)) return c.callee(w, 30);
  // The configuration names a DB of its own; its number and id go into the block, not those of the
  // DB the caller asked about.
  const std::uint64_t ownDb = ikc::dbId.get(cr);
  const void* dr = nullptr;
  if (std::uint64_t w = recordRead(t, ownDb, OK_Y5_DB, rec::y5_db::kSize, &dr)) return c.callee(w, 31);
  // Position i of the output takes mapping entry kOrder[i]: numbers[0] comes from entry 7,
  // numbers[1] from entry 0, numbers[2] from entry 4. Each of the entries 0 to 13 is used exactly
  // once.
  static constexpr int kOrder[14] = {7, 0, 4, 5, 6, 11, 12, 13, 1, 2, 3, 8, 9, 10};
  block->value1 = 100;
  block->value3 = 50;
  block->value6 = ikc::number1.get(cr);
  block->value8 = ikc::masterValue.get(cr);
  for (int i = 0; i < 14; ++i) {
    // Numbers and ids are filled with the same order, so index i means the same entry in both
    // arrays.
    block->numbers[i] = entryNumber(m, kOrder[i]);
    ids->ids[i] = entryId(m, kOrder[i]);
  }
  block->dbNumber = rec::y5_db::number.get(dr);
  ids->db = ownDb;
  return c.end(answer, kWalkAnswerAt);
}

// One candidate for the header's list. Sample time and priority are kept only for sorting and
// checking; the header receives just the OB number.
struct HeaderEntry {
  std::uint16_t ob, sample, priority;
};

// Collects the OBs of the holder's periodic tasks, sorts them by priority, checks their sample
// times, removes the communication OB and writes the remaining numbers.
std::uint64_t masterHeader(Call& c, std::uint64_t db, OutY5IkMasterDbHeader* header) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t holder = 0;
  if (std::uint64_t r = configOf(c, db, &holder, 15)) return r;
  if (!holder) return c.fail(kNoConfiguration, 40);
  std::vector<HeaderEntry> entries;
  std::uint16_t commOb = 0;
  Walk tasks;
  for (;;) {
    std::uint64_t task = 0;
    std::uint64_t r = tasks.next(t, LK_RUN_SEQ, holder, srv_FilterPeriodicAsTasks, &task);
    if (errorId(r) == TMS_LINK_NONE) break;
    if (failed(r)) return c.callee(r, 30);
    const void* tr = nullptr;
    if (std::uint64_t w = recordRead(t, task, OK_AS_TASK, rec::as_task::kSize, &tr)) return c.callee(w, 20);
    const std::uint16_t sample = rec::as_task::sampleTime.get(tr);
    // Sample times below 200 are left out before the mapping is asked for; 200 itself is kept.
    if (sample < 200) continue;
    Mapping m;
    if (std::uint64_t w = mappingOf(c, task, &m, 25)) return w;
    if (!m.mapped()) continue;
    const std::uint64_t ob = m.r.mappedObjectId;
    const void* obr = nullptr;
    if (std::uint64_t w = recordRead(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &obr)) return c.callee(w, 26);
    // Only OBs marked for the master header go further, so an unmarked communication OB is not
    // noticed below either.
    if (!rec::y5_ob::inMasterDbHeader.get(obr)) continue;
    const bool isCommOb = rec::y5_ob::commOb.get(obr) != 0;
    std::uint16_t v0 = 0, v1 = 0;
    // Only listed decides anything here; the other outputs are received because the call delivers
    // them together.
    std::uint32_t listed = 0, v[6] = {};
    if (std::uint64_t w = srv_Y5ObIKBehaviorGet(t, ob, &v0, &v1, &listed, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        failed(w))
      return c.callee(w, 27);
    const std::uint16_t number = m.r.part.task.number;
    if (listed) entries.push_back({number, sample, rec::as_task::priority.get(tr)});
    // Noted even if the OB is not listed. If several OBs carry the mark, the last one met counts.
    if (isCommOb) commOb = number;
  }
  // Highest priority first; equal priorities keep the order the swaps leave.
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = entries.size() - 1; j > i; --j)
      if (entries[i].priority < entries[j].priority) std::swap(entries[i], entries[j]);
  // The communication OB is still in the list here, so its sample time takes part in the check.
  // Equal neighbours pass. Writing i + 1 < size keeps an empty list from wrapping around, as size
  // - 1 would.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    if (entries[i].sample > entries[i + 1].sample) return c.fail(kSampleOrder, 50);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].ob == commOb) {
      // Only the first match is removed, and the loop ends at once because the indexes behind it
      // have shifted.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Tested before the first write so that the copy below stays within the array. Slots beyond the
  // last entry keep the 0 the exported function put there.
  if (entries.size() > sizeof header->obNumbers) return c.fail(RES_INVALID_VALUE, 55);
  for (std::size_t i = 0; i < entries.size(); ++i) header->obNumbers[i] = static_cast<std::uint8_t>(entries[i].ob);
  return c.end(RES_OK, 100);
}

// ---- Single facts ---------------------------------------------------------------

bool sendKind(std::uint8_t k) { return k == 5 || k == 7 || k == 9 || k == 12 || k == 14; }
// The two sets do not overlap and 11 is in neither. Once a kind has passed one of the tests, not
// being a send kind means being a receive kind.
bool receiveKind(std::uint8_t k) { return k == 6 || k == 8 || k == 10 || k == 13 || k == 15; }

// Checks the DB's stored kind first, then finds the configuration and takes the object from the
// configuration's mapping entries.
std::uint64_t sendOrRecvObject(Call& c, std::uint64_t db, std::uint64_t* object, std::uint32_t* direction) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_WRONG_KIND, 20);
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return c.callee(r, 10);
  const std::uint8_t dbKind = rec::y5_db::dbKind.get(d);
  if (!sendKind(dbKind) && !receiveKind(dbKind)) return c.fail(RES_INVALID_VALUE, 15);
  std::uint64_t config = 0;
  if (std::uint64_t r = configOf(c, db, &config, 25)) return r;
  // The DB may belong directly to a communication object; the configuration is then that object's
  // parent over LK_IK_OBJECT.
  if (config && kindOf(config) == OK_IK_OBJECT) {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_IK_OBJECT, config, &parent);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 30);
    if (failed(r)) return c.callee(r, 35);
    config = parent;
  }
  // Covers both routes, the configuration found directly and the parent found above, as well as a
  // DB that belongs to none.
  if (!config || kindOf(config) != OK_IK_CONFIG) return c.fail(RES_WRONG_KIND, 40);
  Mapping m;
  if (std::uint64_t r = mappingOf(c, config, &m, 45)) return r;
  if (!m.mapped()) return c.fail(RES_INVALID_VALUE, 55);
  // Sending takes entry 0 and direction 5, receiving entry 7 and direction 6. Both outputs are
  // written only on this last stretch, after all checks.
  const bool send = sendKind(dbKind);
  *object = entryId(m, send ? 0 : 7);
  *direction = send ? 5 : 6;
  return c.end(RES_OK, 100);
}

// Goes from the DB to its configuration, over the inverse partner link to the partner, and from
// there to the CPU that the partner belongs to.
std::uint64_t partnerCpu(Call& c, std::uint64_t db, std::uint64_t* cpu) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, db, &program); failed(r)) return c.callee(r, 11);
  std::uint64_t config = 0;
  if (std::uint64_t r = configOf(c, db, &config, 15)) return r;
  // Id 0 passes on purpose of the test: only an object that exists but is of another kind is
  // refused here.
  if (config && kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);
  std::uint64_t partner = 0;
  // A DB of no configuration has no partner link either (35).
  std::uint64_t r = tms_InverseLinkGet(t, ILK_IK_PARTNER, config, &partner);
  if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 21);
  if (errorId(r) == kNoPartner) {
    // No partner: recorded, and the CPU of no object is asked, whose refusal
    // decides the answer.
    c.record(kNoPartner, 22);
    partner = 0;
  } else if (failed(r)) {
    return c.callee(r, 23);
  }
  // Whatever the lookup reports, the caller sees RES_INVALID_VALUE at 25; the underlying error id
  // is not passed on.
  if (failed(srv_RelatedCpuIdGet(t, partner, cpu))) return c.fail(RES_INVALID_VALUE, 25);
  return c.end(RES_OK, 100);
}

// ---- Communication OBs of both sides ----------------------------------------------

// A controller's communication OB: the OB of the first periodic task whose OB
// is marked as the communication OB (all 0 when there is none).
struct CommOb {
  // An id of 0 is how callers recognise that a controller has no communication OB, since commObOf
  // succeeds in that case too.
  std::uint64_t id = 0;
  std::uint16_t number = 0;
  std::uint32_t interval = 0;
};
// Walks the program's periodic tasks and stops at the first match. The record is reset at the
// start, so the end of the walk leaves all zeros.
std::uint64_t commObOf(Call& c, std::uint64_t program, CommOb* out) {
  const std::uint16_t t = c.t();
  *out = CommOb{};
  Walk tasks;
  for (;;) {
    std::uint64_t task = 0;
    std::uint64_t r = tasks.next(t, LK_RUN_SEQ, program, srv_FilterPeriodicAsTasks, &task);
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (failed(r)) return c.callee(r, 4);
    const void* tr = nullptr;
    if (std::uint64_t w = recordRead(t, task, OK_AS_TASK, rec::as_task::kSize, &tr)) return c.callee(w, 3);
    std::int32_t interval = 0;
    r = srv_TaskSamplingIntervalGet(t, task, &interval);
    // A task without a timed interval ends the call, but SRV_INTERVAL_NO_OB does not: the mapping
    // test below decides whether such a task is skipped.
    if (errorId(r) == SRV_INTERVAL_NOT_TIMED) return c.fail(RES_INVALID_VALUE, 5);
    if (failed(r) && errorId(r) != SRV_INTERVAL_NO_OB) return c.callee(r, 6);
    Mapping m;
    if (std::uint64_t w = mappingOf(c, task, &m, 7)) return w;
    if (!m.mapped()) continue;
    const std::uint64_t ob = m.r.mappedObjectId;
    const void* obr = nullptr;
    if (std::uint64_t w = recordRead(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &obr)) return c.callee(w, 8);
    // Tasks passed over here have already had their interval and mapping read, so a failure on any
    // task before the match fails the whole search.
    if (!rec::y5_ob::commOb.get(obr)) continue;
    out->id = ob;
    out->number = rec::y5_ob::number.get(obr);
    out->interval = static_cast<std::uint32_t>(interval);
    return 0;
  }
}

// The logical path of the CPU that holds a program (the controller).
std::uint64_t controllerPath(Call& c, std::uint64_t program, char* path) {
  // The path belongs to the CPU, so the program is first resolved to it.
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 11);
  std::int32_t form = 2;
  char whole[SRV_LOGICAL_PATH_SIZE] = {};
  if (std::uint64_t r = srv_LogicalPathGet(c.t(), cpu, &form, nullptr, whole, nullptr, nullptr, 0,
                                           SRV_LOGICAL_PATH_WHOLE);
      failed(r))
    return c.callee(r, 5);
  // Copies at most 255 characters and no terminator. The caller must pass a zeroed buffer of 256
  // bytes, as obPairs does, so that the text ends with a 0.
  std::memcpy(path, whole, strnlen(whole, 255));
  return 0;
}

// Builds one record for each direction in which the CPU's configurations exchange data with a
// partner, with the communication OB, interval and controller path of both sides.
std::uint64_t obPairs(Call& c, std::uint64_t cpu, GenIkObInfoVector* list) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 15);
  // The own side is the same for every pair and is determined once, before the walk. A failure
  // here ends the call even if there are no configurations.
  CommOb own;
  if (std::uint64_t r = commObOf(c, program, &own)) return r;
  Walk configs;
  for (;;) {
    std::uint64_t config = 0;
    std::uint64_t r = configs.next(t, LK_IK_CONFIG, program, nullptr, &config);
    if (errorId(r) == TMS_LINK_NONE) break;
    if (failed(r)) return c.callee(r, 35);
    if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);
    const void* cr = nullptr;
    if (std::uint64_t w = recordRead(t, config, OK_IK_CONFIG, ikc::receiveFlag.end(), &cr)) return c.callee(w, 30);
    const bool sends = ikc::sendFlag.get(cr) != 0, receives = ikc::receiveFlag.get(cr) != 0;
    std::uint64_t partner = 0;
    r = tms_InverseLinkGet(t, ILK_IK_PARTNER, config, &partner);
    // A configuration without partner, or whose partner is gone, has no pair.
    if (errorId(r) == kNoPartner) continue;
    // In contrast to kNoPartner, the answer that there is no inverse link at all ends the call.
    if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 12);
    if (failed(r)) return c.callee(r, 11);
    // Asked before the partner is used: a partner that is gone skips just this configuration,
    // whereas a failure of the lookups below would end the call.
    std::uint64_t a = tms_ObjectAvail(t, partner);
    if (errorId(a) == RES_OBJECT_GONE) continue;
    if (failed(a)) return c.callee(a, 11);
    std::uint64_t partnerProgram = 0;
    if (std::uint64_t w = srv_ResrcIdFromNeighbourIdGet(t, partner, &partnerProgram); failed(w)) return c.callee(w, 11);
    CommOb theirs;
    if (std::uint64_t w = commObOf(c, partnerProgram, &theirs)) return w;
    // Zeroed for each configuration because controllerPath does not write a terminator.
    char ownPath[256] = {}, partnerPath[256] = {};
    if (std::uint64_t w = controllerPath(c, program, ownPath)) return w;
    if (std::uint64_t w = controllerPath(c, partnerProgram, partnerPath)) return w;
    // Takes the sending side first and the receiving side second, so both directions share the
    // code and only the argument order differs. The paths are copied at full field size, including
    // the zeros behind the text.
    auto add = [&](const CommOb& from, const char* fromPath, const CommOb& to, const char* toPath) {
      OutY5IkObInfo rec{};
      rec.sendOb = from.id;
      rec.sendObNumber = from.number;
      rec.sendInterval = from.interval;
      std::memcpy(rec.sendPath, fromPath, sizeof rec.sendPath);
      rec.receiveOb = to.id;
      rec.receiveObNumber = to.number;
      rec.receiveInterval = to.interval;
      std::memcpy(rec.receivePath, toPath, sizeof rec.receivePath);
      list->Add(rec);
    };
    // The flags are independent: a configuration that both sends and receives gives two records
    // with the sides exchanged, one with neither flag gives none.
    if (sends) add(own, ownPath, theirs, partnerPath);
    if (receives) add(theirs, partnerPath, own, ownPath);
  }
  return 0;
}

// ---- Open connections ----------------------------------------------------------

// One open connection from the server's record.
void copyOpen(const std::uint8_t* r, std::uint64_t para, OutY5OpenIkConnection* o) {
  // Copied field by field because para is inserted after value4 and shifts the rest. The numbers
  // in the member names run ahead of the source offsets by 10 up to value322 and by 8 from
  // value324 on: text42 comes from offset 32, text328 from 320.
  std::memcpy(&o->value0, r, 4);
  std::memcpy(&o->value4, r + 4, 2);
  o->para = para;
  std::memcpy(o->text16, r + 6, sizeof o->text16);
  std::memcpy(o->text42, r + 32, sizeof o->text42);
  std::memcpy(o->text299, r + 289, sizeof o->text299);
  std::memcpy(&o->value322, r + 312, 2);
  std::memcpy(&o->value324, r + 316, 4);
  std::memcpy(o->text328, r + 320, sizeof o->text328);
  std::memcpy(o->text353, r + 345, sizeof o->text353);
  std::memcpy(o->text376, r + 368, sizeof o->text376);
  std::memcpy(o->text401, r + 393, sizeof o->text401);
  std::memcpy(&o->value484, r + 476, 4);
  std::memcpy(&o->value488, r + 480, 4);
  std::memcpy(&o->value492, r + 484, 2);
}

// Resolves the CPU to its controller and then asks for one connection after another, adding each
// to the list.
std::uint64_t openConnections(Call& c, std::uint64_t cpu, GenIkOpenConnectionVector* list) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t controller = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, cpu, &controller); failed(r)) return c.callee(r, 11);
  // The position is kept by the called function, not here; the first pass starts its iteration and
  // the later ones continue it.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    // Declared inside the loop so that each pass starts zeroed and no text of the previous
    // connection can remain in it.
    std::uint8_t record[SRV_OPEN_IK_CONNECTION_SIZE] = {};
    std::int32_t value = 0;
    std::uint64_t para = 0;
    std::uint64_t r = srv_OpenIkConnectionsGet(t, mode, controller, &value, record, &para);
    // The only successful way out of the loop. A CPU without open connections ends here on the
    // first pass with an empty list.
    if (errorId(r) == RES_NO_ITEM) return 0;
    if (failed(r)) return c.callee(r, 25);
    OutY5OpenIkConnection o{};
    copyOpen(record, para, &o);
    list->Add(o);
  }
}

}  // namespace

extern "C" {

// Header and ids are not cleared here. Slots of OBs without an object keep what the caller put in,
// so a caller that reads all nine slots should zero them beforehand.
TALVEX_API uint64_t gen_Y5IkSendDbHeaderGet(uint64_t db, OutY5IkDbHeader* header, OutY5IkDbHeaderIds* ids, uint16_t t) {
  Call c(kSendHeaderGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!header || !ids) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return dbHeader(c, db, true, header, ids);
}

TALVEX_API uint64_t gen_Y5IkRcvDbHeaderGet(uint64_t db, OutY5IkDbHeader* header, OutY5IkDbHeaderIds* ids, uint16_t t) {
  Call c(kRcvHeaderGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // Tested after the call has begun, so that a null pointer is recorded like the other failures.
  if (!header || !ids) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return dbHeader(c, db, false, header, ids);
}

// List and count are emptied before the call begins, so even a call that does not begin leaves no
// blocks of an earlier step behind.
TALVEX_API uint64_t gen_Y5IkSendDbBlocksGet(uint64_t db, int32_t mode, uint16_t* count, GenIkSendBlockVector* blocks,
                                           uint16_t t) {
  if (blocks) blocks->Clear();
  if (count) *count = 0;
  Call c(kSendBlocksGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!count || !blocks) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return blocksOf(c, db, mode, true, count, blocks);
}

// Works like the send reader, with a stored walk of its own: MODE_FIRST here does not disturb a
// send walk in progress.
TALVEX_API uint64_t gen_Y5IkRcvDbBlocksGet(uint64_t db, int32_t mode, uint16_t* count, GenIkRcvBlockVector* blocks,
                                          uint16_t t) {
  if (blocks) blocks->Clear();
  if (count) *count = 0;
  Call c(kRcvBlocksGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!count || !blocks) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return blocksOf(c, db, mode, false, count, blocks);
}

// Block and ids are filled only when a mapped configuration was met, and the return value does not
// distinguish an unmapped one. Presetting them lets a caller notice the difference.
TALVEX_API uint64_t gen_Y5IkMasterDbBlocksGet(uint64_t db, int32_t mode, OutY5IkMasterDbBlock* block,
                                             OutY5IkMasterDbBlockIds* ids, uint16_t t) {
  Call c(kMasterBlocksGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!block || !ids) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return masterBlocks(c, db, mode, block, ids);
}

TALVEX_API uint64_t gen_Y5IkMasterDbHeaderGet(uint64_t db, OutY5IkMasterDbHeader* header, uint16_t t) {
  // Needed by masterHeader, which writes only the slots it has entries for.
  if (header) std::memset(header, 0, sizeof *header);
  Call c(kMasterHeaderGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!header) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return masterHeader(c, db, header);
}

// The OB's kind is not checked here; the id goes straight to the server call. The attributes are
// written only after that call succeeded.
TALVEX_API uint64_t gen_Y5IkTaskAttrGet(uint64_t ob, OutY5IkTaskAttr* attr, uint16_t t) {
  Call c(kTaskAttrGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint16_t v0 = 0, v2 = 0;
  std::uint32_t listed = 0, v[6] = {};
  if (std::uint64_t r =
          srv_Y5ObIKBehaviorGet(c.t(), ob, &v0, &v2, &listed, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      failed(r))
    return c.callee(r, 5);
  attr->value0 = v0;
  attr->value2 = v2;
  attr->listed = listed;
  // The copy takes its size from the local array, so the six values and the output array have to
  // stay in step.
  std::memcpy(attr->values, v, sizeof v);
  return c.end(RES_OK, 40);
}

TALVEX_API uint64_t gen_Y5IkAlarmIDBParasGet(uint64_t db, OutY5IkAlarmIdbParas* paras, uint16_t t) {
  if (paras) {
    paras->dbNumber = 0;
    paras->value4 = 0;
    paras->masterDb = 0;
    paras->zero12 = 0;
  }
  Call c(kAlarmParasGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!paras) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_WRONG_KIND, 15);
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d)) return c.callee(r, 5);
  // Written before the configuration is looked up, so the DB number remains set even when a later
  // step fails.
  paras->dbNumber = rec::y5_db::number.get(d);
  std::uint64_t config = 0;
  if (std::uint64_t r = configOf(c, db, &config, 20)) return r;
  if (!config || kindOf(config) != OK_IK_CONFIG) return c.fail(RES_WRONG_KIND, 30);
  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), config, OK_IK_CONFIG, ikc::masterValue.end(), &cr)) return c.callee(r, 25);
  paras->value4 = ikc::number1.get(cr);
  std::uint16_t master = 0;
  std::uint64_t masterId = 0;
  if (std::uint64_t r = srv_Y5MasterDbGet(c.t(), db, &master, &masterId); failed(r)) return c.callee(r, 35);
  // Only the number of the master DB is handed out; its id is fetched with it but not delivered.
  paras->masterDb = master;
  return c.end(RES_OK, 100);
}

TALVEX_API uint64_t gen_Y5SendOrRecvObjectIdGet(uint64_t db, uint64_t* object, uint32_t* direction, uint16_t t) {
  // The object is preset to 0, the direction is not; read the direction only after success.
  if (object) *object = 0;
  Call c(kObjectGet, t, TM_READ, Via::Server, 5);
  if (!c.begun()) return c.result();
  if (!object || !direction) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return sendOrRecvObject(c, db, object, direction);
}

// The output is not preset here, so its content counts only after success.
TALVEX_API uint64_t gen_Y5IkPartnerCpuIdGet(uint64_t db, uint64_t* cpu, uint16_t t) {
  Call c(kPartnerCpuGet, t, TM_READ, Via::Server, 5);
  if (!c.begun()) return c.result();
  if (!cpu) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return partnerCpu(c, db, cpu);
}

TALVEX_API uint64_t gen_Y5OpenIkConnectionsGet(uint64_t cpu, uint16_t* count, GenIkOpenConnectionVector* connections,
                                              uint16_t t) {
  if (connections) connections->Clear();
  if (count) *count = 0;
  Call c(kOpenConnectionsGet, t, TM_READ_LIGHT, Via::Server, 5);
  if (!c.begun()) return c.result();
  if (!count || !connections) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // On failure the count stays 0, although the list may already hold connections added before it.
  if (std::uint64_t r = openConnections(c, cpu, connections)) return r;
  *count = static_cast<std::uint16_t>(connections->Size());
  return c.end(RES_OK, 100);
}

// Count and list follow the same rule as for the open connections: the count is set only when all
// pairs were collected.
TALVEX_API uint64_t gen_Y5IKSendRcvOBInfoGet(uint64_t cpu, uint16_t* count, GenIkObInfoVector* records, uint16_t t) {
  if (records) records->Clear();
  if (count) *count = 0;
  Call c(kObPairsGet, t, TM_READ_LIGHT, Via::Server, 5);
  if (!c.begun()) return c.result();
  if (!count || !records) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t r = obPairs(c, cpu, records)) return r;
  *count = static_cast<std::uint16_t>(records->Size());
  return c.end(RES_OK, 100);
}

// The one function here that opens its call with TM_WRITE. The work is done by the server for the
// whole program of the CPU.
TALVEX_API uint64_t gen_Y5ObsIKBehaviorDetermine(uint64_t cpu, uint16_t t) {
  Call c(kBehaviourDetermine, t, TM_WRITE, Via::Server, 5);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 15);
  // Has to come before the server call that makes the change; a non-zero answer ends the function
  // with nothing determined.
  if (std::uint64_t r = c.guard()) return r;
  if (std::uint64_t r = srv_Y5ObsIKBehaviorDetermine(c.t(), program); failed(r)) return c.callee(r, 20);
  return c.end(RES_OK, 100);
}

}  // extern "C"

}  // namespace talvex::gen::comm
