// Alteration flags: 64 flags (0..63) per object, kept as one key entry per
// altered object under the object's program (or under the object itself when
// it belongs to no program), so that they are journaled, rolled back and
// written to disk like every other key, and a program's flags are cleared in
// one walk over its own list.
#include <quassel.h>
#include <quassel/alteration.h>

#include <cstring>
#include <string>
#include <vector>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::KeyData;
using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::store;
using talvex::quassel::answer;
using talvex::quassel::idKey;

namespace {

enum : std::int32_t { F_FLAG_GET = 0xF0110, F_FLAGS_RESET_ALL, F_FLAG_SET };

// The owner of an object's flag entry: its program, else the object itself.
std::uint64_t ownerOf(std::uint64_t id) {
  auto& s = store();
  for (const auto* o = s.find(id); o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (o->kind == OK_PROGRAM) return o->id;
    if (o->kind == OK_CPU) {
      std::uint64_t program = s.inverse(ILK_REPLICATION, o->id);
      return program ? program : id;
    }
  }
  return id;
}

std::uint64_t flagsOf(std::uint64_t owner, std::uint64_t id) {
  const KeyList* l = store().keys(owner, KK_ALTERATION_FLAGS);
  if (!l) return 0;
  const KeyEntry* e = l->entry(idKey(id), id);
  if (!e) return 0;
  std::uint64_t flags = 0;
  std::memcpy(&flags, e->data().data(), sizeof flags);
  return flags;
}

std::uint32_t flagsSet(std::uint16_t t, std::uint64_t id, std::uint64_t flags) {
  auto& s = store();
  std::uint64_t owner = ownerOf(id);
  std::string key = idKey(id);
  const KeyList* l = s.keys(owner, KK_ALTERATION_FLAGS);
  bool present = l && l->entry(key, id);
  if (!flags) return present ? s.keyRemove(t, owner, KK_ALTERATION_FLAGS, key, id) : 0;
  if (!present)
    if (std::uint32_t e = s.keyAdd(t, owner, KK_ALTERATION_FLAGS, key, id)) return e;
  KeyData d{};
  std::memcpy(d.data(), &flags, sizeof flags);
  return s.keySetData(t, owner, KK_ALTERATION_FLAGS, key, id, d);
}

// One flag of an object set or cleared: the answer word.
std::uint64_t flagSet(std::uint16_t t, std::uint64_t id, std::int32_t flag, std::int32_t on) {
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_FLAG_SET);
  if (flag < 0 || flag >= TMS_ALTERATION_FLAGS) return answer(TMS_BAD_ARGUMENT, F_FLAG_SET);
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_SET);
  std::uint64_t flags = flagsOf(ownerOf(id), id);
  std::uint64_t bit = std::uint64_t(1) << flag;
  flags = on ? flags | bit : flags & ~bit;
  return answer(flagsSet(t, id, flags), F_FLAG_SET);
}

}  // namespace

extern "C" {

uint64_t tms_AlterationFlagGet(uint16_t t, uint64_t id, int32_t flag, int32_t* set) {
  QUASSEL_INJECT("tms_AlterationFlagGet", F_FLAG_GET);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_FLAG_GET);
  if (!set) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  *set = 0;
  if (flag < 0 || flag >= TMS_ALTERATION_FLAGS) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_GET);
  *set = (flagsOf(ownerOf(id), id) >> flag) & 1u ? 1 : 0;
  return 0;
}

uint64_t tms_AlterationFlagsGet(uint16_t t, uint64_t id, uint64_t* flags) {
  QUASSEL_INJECT("tms_AlterationFlagsGet", F_FLAG_GET);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_FLAG_GET);
  if (!flags) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  *flags = 0;
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_GET);
  *flags = flagsOf(ownerOf(id), id);
  return 0;
}

uint64_t tms_AlterationFlagsResetAll(uint16_t t, uint64_t program) {
  QUASSEL_INJECT("tms_AlterationFlagsResetAll", F_FLAGS_RESET_ALL);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_FLAGS_RESET_ALL);
  const auto* o = s.find(program);
  if (!o) return answer(RES_NOT_FOUND, F_FLAGS_RESET_ALL);
  if (o->kind != OK_PROGRAM) return answer(RES_WRONG_KIND, F_FLAGS_RESET_ALL);
  const KeyList* l = s.keys(program, KK_ALTERATION_FLAGS);
  if (!l) return 0;
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  for (const KeyEntry& e : *l) entries.emplace_back(e.key(), e.id());
  for (const auto& [key, id] : entries)
    if (std::uint32_t e = s.keyRemove(t, program, KK_ALTERATION_FLAGS, key, id)) return answer(e, F_FLAGS_RESET_ALL);
  return 0;
}

uint64_t tms_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on) {
  QUASSEL_INJECT("tms_AlterationFlagSet", F_FLAG_SET);
  return flagSet(t, id, flag, on);
}

}  // extern "C"

uint64_t quassel_ctl_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on) {
  return flagSet(t, id, flag, on);
}
