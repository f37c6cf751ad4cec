// The mapping objects of programs written before the server made them with
// each CPU: added when a project file is opened, as one change written to the
// file, so that every program of a Y5 or Q2 CPU carries what its family's
// programs carry from their creation on (records/program_maps.h).
#include <quassel.h>

#include <cstdint>
#include <vector>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "program_maps_add.h"
#include "records/cpu.h"
#include "records/program_maps.h"
#include "store.h"

namespace talvex::quassel {

namespace {

constexpr std::uint16_t kNoOuter = 0xFFFF;

// Whether the object has a child of the kind over LK_RESOURCE_OWNER.
bool hasMap(const Store& store, std::uint64_t target, std::uint16_t kind) {
  const ListHead* h = store.head(LK_RESOURCE_OWNER, target);
  for (std::uint64_t c = h ? h->first : 0; c;) {
    const Object* o = store.find(c);
    if (o && o->kind == kind) return true;
    const LinkNode* n = store.node(LK_RESOURCE_OWNER, c);
    c = n ? n->next : 0;
  }
  return false;
}

// The tasks of a program's run sequence.
std::vector<std::uint64_t> tasksOf(const Store& store, std::uint64_t program) {
  std::vector<std::uint64_t> tasks;
  const ListHead* h = store.head(LK_RUN_SEQ, program);
  for (std::uint64_t c = h ? h->first : 0; c;) {
    const Object* o = store.find(c);
    if (o && o->kind == OK_AS_TASK) tasks.push_back(c);
    const LinkNode* n = store.node(LK_RUN_SEQ, c);
    c = n ? n->next : 0;
  }
  return tasks;
}

struct Missing {
  std::uint64_t program;
  std::uint64_t target;
  const rec::program_maps::Map* map;
};

}  // namespace

std::uint32_t addProgramMaps(Store& store) {
  std::vector<std::uint64_t> cpus;
  store.forEachObject([&](const Object& o) {
    if (o.kind == OK_CPU) cpus.push_back(o.id);
  });
  return addProgramMaps(store, cpus);
}

std::uint32_t addProgramMaps(Store& store, const std::vector<std::uint64_t>& cpus) {
  namespace pm = rec::program_maps;
  std::vector<Missing> missing;
  for (std::uint64_t cpu : cpus) {
    const Object* c = store.find(cpu);
    // (A store that builds its parts on first use answers a part it could
    // not build as its damage.)
    if (!c) return lazyDamageMet ? lazyDamageMet : TMS_DB_DAMAGED;
    if (c->kind != OK_CPU) continue;  // a name key of another kind (the model refuses it)
    // Older records were brought to their layout's size before this runs:
    // one still too short to name its family is damage, not a CPU of none.
    if (c->record.size() < rec::cpu::family.end()) return TMS_DB_DAMAGED;
    const pm::Family family = pm::familyOf(rec::cpu::family.get(c->record.data()));
    const std::uint64_t program = store.inverse(ILK_REPLICATION, cpu);
    const Object* p = program ? store.find(program) : nullptr;
    if (family == pm::Family::None || !p || p->kind != OK_PROGRAM) continue;
    for (const pm::Map& map : pm::kMaps) {
      if (map.family != family) continue;
      std::vector<std::uint64_t> targets = map.perTask ? tasksOf(store, program) : std::vector<std::uint64_t>{program};
      for (std::uint64_t target : targets)
        if (!hasMap(store, target, map.kind)) missing.push_back(Missing{program, target, &map});
    }
  }
  if (missing.empty()) return 0;
  // One transaction: written to the file at its commit, undone in the store
  // when anything fails.
  std::uint16_t t = 0;
  if (std::uint32_t e = store.begin(kNoOuter, TM_WRITE, &t)) return e;
  for (const Missing& m : missing) {
    std::uint64_t id = 0;
    std::uint32_t e = store.create(t, m.map->kind, static_cast<std::uint32_t>(m.map->size), m.program, &id);
    if (!e) e = store.linkInsert(t, LK_RESOURCE_OWNER, id, 0, m.target);
    if (e) {
      store.abort(t);
      return e;
    }
  }
  if (std::uint32_t e = store.commit(t)) return e;
  // What a file brings along is where its history starts: no step undoes it.
  store.forgetHistory();
  return 0;
}

}  // namespace talvex::quassel
