// Consistency of the connections between controllers: the parameters of a
// controller's connection ends that cannot be connected, the deletion of
// connections whose partner end is gone (on both sides), and the common time
// stamp of two partner configurations.
#include <talvex/gen_comm.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <set>
#include <vector>

#include <morrin.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/projects.h>
#include <quassel.h>
#include <records/ik_config.h>
#include <records/ik_connection.h>

#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::comm_consistency {
namespace {

namespace ikc = rec::ik_config;
namespace ike = rec::ik_connection;

constexpr std::int32_t kCheck = 0x2116E, kSet = 0x2116F, kFlagSet = 0x21176,
                       kToBeGenerated = 0x21170, kStatusSet = 0x21171;
constexpr std::uint16_t kBadArgumentAt = 90, kBeginAt = 5;
constexpr std::uint32_t kNoPartner = 195;

// One step of a walk over children: 0 with a child, TMS_LINK_NONE when none
// is left, or the failure.
struct Walk {
  alignas(8) std::uint8_t cursor[16] = {};
  bool started = false, last = false;
  std::uint64_t next(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint64_t* child) {
    *child = 0;
    if (last) return TMS_LINK_NONE;
    std::uint64_t r = tms_PcLinkNext(t, started ? MODE_NEXT : MODE_FIRST, link, parent, cursor, child);
    started = true;
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return TMS_LINK_NONE;
    if (e == TMS_LINK_LAST) last = true;
    else if (e != TMS_LINK_CHILD) return r;
    return 0;
  }
};

// The program of a CPU argument.
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program,
                                          std::uint16_t notProgramAt) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, 15);
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_WRONG_KIND, notProgramAt);
  return 0;
}

// Where the steps on one connection end record their failures.
struct EndAt {
  std::uint16_t notEnd, read, noSource, source, sink, walk, partnerNone, partner, avail, remove;
};

// The source and sink parameters of an end (0 where its flag is clear).
std::uint64_t endParameters(Call& c, std::uint64_t end, const EndAt& at, std::uint64_t* source,
                            std::uint64_t* sink) {
  const std::uint16_t t = c.t();
  *source = 0;
  *sink = 0;
  if (kindOf(end) != OK_IK_CONNECTION) return c.fail(RES_INVALID_VALUE, at.notEnd);
  const void* r = nullptr;
  if (std::uint64_t w = recordRead(t, end, OK_IK_CONNECTION, ike::receiving.end(), &r)) return c.callee(w, at.read);
  const bool sending = ike::sending.get(r) != 0, receiving = ike::receiving.get(r) != 0;
  if (sending) {
    std::uint64_t w = tms_PcLinkParentGet(t, LK_CONNECTION, end, source);
    if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, at.noSource);
    if (failed(w)) return c.callee(w, at.source);
  }
  if (receiving) {
    std::uint64_t w = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, end, sink);
    if (errorId(w) == TMS_INVERSE_NONE) *sink = 0;
    else if (failed(w)) return c.callee(w, at.sink);
  }
  return 0;
}

// The parameters of a program's ends that cannot be connected.
std::uint64_t check(Call& c, std::uint64_t program, GenIkParaIdVector* list) {
  const std::uint16_t t = c.t();
  const EndAt at{25, 26, 27, 28, 29, 35, 0, 0, 0, 0};
  Walk configs;
  for (;;) {
    std::uint64_t config = 0;
    std::uint64_t r = configs.next(t, LK_IK_CONFIG, program, &config);
    if (errorId(r) == TMS_LINK_NONE) break;
    if (failed(r)) return c.callee(r, 45);
    if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);
    Walk objects;
    for (;;) {
      std::uint64_t object = 0;
      r = objects.next(t, LK_IK_OBJECT, config, &object);
      if (errorId(r) == TMS_LINK_NONE) break;  // a configuration without (further) objects
      if (failed(r)) return c.callee(r, 40);
      if (kindOf(object) != OK_IK_OBJECT) return c.fail(RES_INVALID_VALUE, 40);
      Walk ends;
      for (;;) {
        std::uint64_t end = 0;
        r = ends.next(t, LK_IK_CONNECTION, object, &end);
        if (errorId(r) == TMS_LINK_NONE) break;
        if (failed(r)) return c.callee(r, at.walk);
        std::uint64_t source = 0, sink = 0;
        if (std::uint64_t w = endParameters(c, end, at, &source, &sink)) return w;
        // The sink wins when both flags are set; an end with neither has no
        // parameter to test.
        const std::uint64_t para = sink ? sink : source;
        if (!para) continue;
        std::uint64_t w = srv_Y5IKIsConnectable(t, para);
        if (errorId(w) == SRV_IK_NOT_CONNECTABLE) list->Append(para);
        else if (failed(w)) return c.callee(w, 30);
      }
    }
  }
  return 0;
}

// Deletes the connections of an object's ends whose partner end is gone. An
// end is looked at once: after a deletion the walk starts again from the
// first end and passes over the ends already handled.
std::uint64_t repairObject(Call& c, std::uint64_t object, const EndAt& at,
                           std::set<std::uint64_t>* handled) {
  const std::uint16_t t = c.t();
  Walk ends;
  for (;;) {
    std::uint64_t end = 0;
    std::uint64_t r = ends.next(t, LK_IK_CONNECTION, object, &end);
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (failed(r)) return c.callee(r, at.walk);
    if (!handled->insert(end).second) continue;
    std::uint64_t source = 0, sink = 0;
    if (std::uint64_t w = endParameters(c, end, at, &source, &sink)) return w;
    // An end without partner is left alone; one whose partner end still
    // names an end that went loses its connection.
    std::uint64_t partner = 0;
    r = tms_InverseLinkGet(t, ILK_IK_PARTNER, end, &partner);
    const std::uint32_t e = errorId(r);
    if (e == kNoPartner) continue;
    if (e == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, at.partnerNone);
    if (failed(r)) return c.callee(r, at.partner);
    std::uint64_t a = tms_ObjectAvail(t, partner);
    if (!failed(a)) continue;
    if (errorId(a) != RES_OBJECT_GONE) return c.callee(a, at.avail);
    // Only this end's connection goes, never other connections of its
    // parameters.
    if (std::uint64_t w = srv_ConnectDelete(t, end, 0, 0, 0, 0, 0); failed(w)) return c.callee(w, at.remove);
    if (ends.last) return 0;
    ends = Walk{};
  }
}

// The children of a parent over a link, each of one kind, listed before any
// is repaired: a deletion may take a listed one with it (the server lets a
// communication object go with its last end, and a pair of configurations
// with their last object), and the repair goes on with those that are left.
std::uint64_t listed(Call& c, std::uint16_t link, std::uint64_t parent, std::uint16_t kind, std::uint16_t walkAt,
                     std::uint16_t kindAt, std::vector<std::uint64_t>* out) {
  out->clear();
  Walk walk;
  for (;;) {
    std::uint64_t child = 0;
    std::uint64_t r = walk.next(c.t(), link, parent, &child);
    if (errorId(r) == TMS_LINK_NONE) return 0;
    if (failed(r)) return c.callee(r, walkAt);
    if (kindOf(child) != kind) return c.fail(RES_INVALID_VALUE, kindAt);
    out->push_back(child);
  }
}

// Whether a listed object is still there: 0 with the answer, or the failure.
std::uint64_t present(Call& c, std::uint64_t id, std::uint16_t at, bool* there) {
  std::uint64_t a = tms_ObjectAvail(c.t(), id);
  *there = !failed(a);
  if (*there || errorId(a) == RES_OBJECT_GONE) return 0;
  return c.callee(a, at);
}

// The ends of the objects of one configuration.
std::uint64_t repairConfig(Call& c, std::uint64_t config, const EndAt& at, std::uint16_t objectWalkAt,
                           std::uint16_t notObjectAt, std::set<std::uint64_t>* handled) {
  std::vector<std::uint64_t> objects;
  if (std::uint64_t w = listed(c, LK_IK_OBJECT, config, OK_IK_OBJECT, objectWalkAt, notObjectAt, &objects)) return w;
  for (std::uint64_t object : objects) {
    bool there = false;
    if (std::uint64_t w = present(c, object, objectWalkAt, &there)) return w;
    if (there)
      if (std::uint64_t w = repairObject(c, object, at, handled)) return w;
  }
  return 0;
}

std::uint64_t repair(Call& c, std::uint64_t program) {
  const std::uint16_t t = c.t();
  std::set<std::uint64_t> handled;
  std::vector<std::uint64_t> configs;
  // Pass 1: the controller's own ends.
  const EndAt own{25, 26, 27, 28, 29, 45, 42, 44, 41, 32};
  if (std::uint64_t w = listed(c, LK_IK_CONFIG, program, OK_IK_CONFIG, 55, 20, &configs)) return w;
  for (std::uint64_t config : configs) {
    bool there = false;
    if (std::uint64_t w = present(c, config, 55, &there)) return w;
    if (there)
      if (std::uint64_t w = repairConfig(c, config, own, 50, 50, &handled)) return w;
  }
  // Pass 2: the ends of the partner configurations.
  const EndAt theirs{65, 66, 67, 68, 69, 85, 82, 84, 81, 72};
  if (std::uint64_t w = listed(c, LK_IK_CONFIG, program, OK_IK_CONFIG, 100, 60, &configs)) return w;
  for (std::uint64_t config : configs) {
    bool there = false;
    if (std::uint64_t w = present(c, config, 100, &there)) return w;
    if (!there) continue;
    std::uint64_t partner = 0;
    std::uint64_t r = tms_InverseLinkGet(t, ILK_IK_PARTNER, config, &partner);
    if (errorId(r) == kNoPartner) {
      c.record(kNoPartner, 92);
      continue;
    }
    if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 91);
    if (failed(r)) return c.callee(r, 93);
    if (std::uint64_t w = repairConfig(c, partner, theirs, 90, 90, &handled)) return w;
  }
  return 0;
}

// A common fresh stamp for the directions in which a configuration and its
// partner disagree.
std::uint64_t flagSet(Call& c, std::uint64_t config) {
  const std::uint16_t t = c.t();
  std::uint64_t partner = 0;
  std::uint64_t r = tms_InverseLinkGet(t, ILK_IK_PARTNER, config, &partner);
  if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 21);
  if (errorId(r) == kNoPartner) {
    // No partner: recorded; the partner's record (of no object) then cannot
    // be opened for change, which fails the call with nothing changed.
    c.record(kNoPartner, 22);
    partner = 0;
  } else if (failed(r)) {
    return c.callee(r, 23);
  } else {
    const void* pr = nullptr;
    if (std::uint64_t w = recordRead(t, partner, OK_IK_CONFIG, ikc::receiveFlag.end(), &pr)) return c.callee(w, 20);
  }
  if (std::uint64_t w = c.guard()) return w;
  void* own = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), config, &own); failed(w)) return c.callee(w, 30);
  void* other = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), partner, &other); failed(w)) return c.callee(w, 40);
  std::uint8_t now[6] = {};
  if (std::uint64_t w = tms_TimeStampGet(now); failed(w)) return c.callee(w, 42);
  auto stamp = [&](const rec::Stamp& ours, const rec::Stamp& theirs) {
    std::uint8_t a[6], b[6];
    ours.get(own, a);
    theirs.get(other, b);
    if (std::memcmp(a, b, 6) == 0) return;
    ours.set(own, now);
    theirs.set(other, now);
  };
  if (ikc::sendFlag.get(own)) stamp(ikc::sendStamp, ikc::receiveStamp);
  if (ikc::receiveFlag.get(own)) stamp(ikc::receiveStamp, ikc::sendStamp);
  return c.end(RES_OK, 100);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5IkConsistencyCheck(uint64_t cpu, uint16_t* count, GenIkParaIdVector* parameters,
                                            uint16_t* secondCount, int32_t unused, uint16_t t) {
  (void)unused;
  if (parameters) parameters->Clear();
  if (count) *count = 0;
  if (secondCount) *secondCount = 0;
  Call c(kCheck, t, TM_READ, Via::Server, kBeginAt);
  if (!c.begun()) return c.result();
  if (!count || !parameters || !secondCount) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program, 50)) return r;
  if (std::uint64_t r = check(c, program, parameters)) return r;
  *count = static_cast<std::uint16_t>(parameters->Size());
  return c.end(RES_OK, 100);
}

TALVEX_API uint64_t gen_Y5IkConsistencySet(uint64_t cpu, uint16_t t) {
  Call c(kSet, t, TM_WRITE, Via::Server, kBeginAt);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program, 110)) return r;
  if (std::uint64_t r = c.guard()) return r;
  if (std::uint64_t r = repair(c, program)) return r;
  return c.end(RES_OK, 120);
}

TALVEX_API uint64_t gen_Y5IkConsistensyFlagSet(uint64_t cpu, uint64_t config, int32_t unused, uint16_t t) {
  (void)unused;
  Call c(kFlagSet, t, TM_WRITE, Via::Server, kBeginAt);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  if (kindOf(config) != OK_IK_CONFIG) return c.fail(RES_NOT_CPU, 11);
  return flagSet(c, config);
}

TALVEX_API uint64_t gen_Y5IKDbsSetToBeGenerated(uint64_t object, int32_t master, int32_t transfer, uint16_t t) {
  Call c(kToBeGenerated, t, TM_WRITE, Via::Server, kBeginAt);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard()) return r;
  if (std::uint64_t r = srv_Y5IKMasterDbAndSendDbAndReceiveDbSetToBeGenerated(c.t(), object, master, transfer);
      failed(r))
    return c.callee(r, 10);
  return c.end(RES_OK, 100);
}

TALVEX_API uint64_t gen_Y5IkStateParameterSet(uint64_t object, uint16_t t) {
  Call c(kStatusSet, t, TM_WRITE, Via::Server, kBeginAt);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard()) return r;
  if (std::uint64_t r = srv_Y5IKStatusBlocksUpdate(c.t(), object); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 100);
}

}  // extern "C"

}  // namespace talvex::gen::comm_consistency
