// Time stamps: kept in the records (written through the store, so an abort
// restores them).
#include "quassel.h"
#include "morrin/core/stamps.h"
#include "quassel/deleted.h"

#include "talvex/kinds.h"
#include "talvex/platform/server.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/block_type.h"
#include "records/global_var.h"
#include "records/jix_body.h"
#include "records/program.h"
#include "records/project.h"
#include "records/sfc_body.h"

namespace {

using talvex::morrin::answer;
using talvex::morrin::idOf;
namespace rec = talvex::rec;

enum : std::int32_t { F_TIMESTAMP_UPDATE = 0xE0130 };

// The stamp field an object of a kind keeps, or null.
const rec::Stamp* stampOf(std::uint16_t kind) {
  switch (kind) {
    case OK_PROJECT: return &rec::project::stamp;
    case OK_PROGRAM: return &rec::program::alterStamp;
    case OK_AS_TASK: return &rec::as_task::stamp;
    case OK_GLOBAL_VAR: return &rec::global_var::stamp;
    case OK_BLOCK_TYPE: return &rec::block_type::stamp;
    case OK_JIX_BODY: return &rec::jix_body::stamp;
    case OK_SFC_BODY: return &rec::sfc_body::stamp;
    default: return nullptr;
  }
}

// Writes a new stamp into the field of an object whose record holds it.
std::uint64_t stampField(std::uint16_t t, std::uint64_t id, const rec::Stamp& field, const void* stamp) {
  std::uint32_t size = 0;
  if (std::uint64_t r = tms_ObjectSizeGet(id, &size); idOf(r)) return r;
  if (size < field.end()) return answer(RES_DB_INCONSISTENT, F_TIMESTAMP_UPDATE, 2);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, id, &p); idOf(r)) return r;
  field.set(p, stamp);
  return 0;
}

}  // namespace

extern "C" uint64_t srv_TimestampUpdate(uint16_t t, uint64_t object, int32_t structure, int32_t second) {
  MORRIN_INJECT("srv_TimestampUpdate", F_TIMESTAMP_UPDATE);
  (void)second;
  std::uint16_t kind = 0;
  if (std::uint64_t r = tms_LiveObjectTypeGet(object, &kind); idOf(r)) return r;
  std::uint8_t stamp[6];
  if (std::uint64_t r = tms_TimeStampGet(stamp); idOf(r)) return r;

  // The object that keeps the stamp: charts and CPUs through their replication,
  // other objects without a stamp through their owners.
  std::uint64_t holder = object;
  if (kind == OK_CHART || kind == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &holder); idOf(r)) return r;
    if (std::uint64_t r = tms_LiveObjectTypeGet(holder, &kind); idOf(r)) return r;
  }
  while (holder && !stampOf(kind)) {
    std::uint64_t owner = 0;
    if (std::uint64_t r = tms_ObjectOwnerGet(t, holder, &owner); idOf(r)) return r;
    holder = owner;
    if (holder)
      if (std::uint64_t r = tms_LiveObjectTypeGet(holder, &kind); idOf(r)) return r;
  }
  if (holder && holder != 0) {
    if (std::uint64_t r = stampField(t, holder, *stampOf(kind), stamp); idOf(r)) return r;
  }

  // The program the object belongs to: its alteration stamp, and for a change
  // of structure its structure stamp.
  std::uint64_t program = 0;
  std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (idOf(r) == DOTS_NO_REPRESENTATIVE) return 0;
  if (idOf(r)) return r;
  if (program != holder) {
    if (std::uint64_t w = stampField(t, program, rec::program::alterStamp, stamp); idOf(w)) return w;
  }
  if (structure) {
    if (std::uint64_t w = stampField(t, program, rec::program::structStamp, stamp); idOf(w)) return w;
  }
  return 0;
}
