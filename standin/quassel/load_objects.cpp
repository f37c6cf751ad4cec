// Load objects of a program: the objects loaded since the program's load
// objects were last reset, kept as key entries under the program so that they
// are journaled and rolled back like every other key; and the number of the
// database that holds an object.
#include <quassel.h>
#include <quassel/deleted.h>
#include <quassel/load_objects.h>

#include <string>
#include <vector>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::answer;
using talvex::quassel::idKey;

namespace {

enum : std::int32_t { F_LOAD_STATE = 0xF0301, F_LOAD_RESET, F_LOAD_ADD, F_DATABASE_ID };

std::uint32_t eid(std::uint64_t r) { return static_cast<std::uint32_t>(r & 0xFFFFFFFFu); }

std::uint16_t kindOfObject(std::uint64_t id) {
  std::uint16_t kind = 0;
  if (eid(tms_LiveObjectTypeGet(id, &kind))) return 0;
  return kind;
}

// The key texts and ids of the program's load objects, in key order.
std::uint32_t entriesGet(std::uint16_t t, std::uint64_t program,
                         std::vector<std::pair<std::string, std::uint64_t>>* out) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, TMS_KK_LOAD_OBJECT, "", cursor, key, &id));
    if (e == TMS_KEY_END) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    out->emplace_back(key, id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

std::uint32_t programOnly(std::uint64_t program) {
  std::uint16_t kind = kindOfObject(program);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  return kind == OK_PROGRAM ? 0 : RES_WRONG_KIND;
}

}  // namespace

extern "C" {

uint64_t tms_LoadObjectsStateGet(uint16_t t, uint64_t program) {
  QUASSEL_INJECT("tms_LoadObjectsStateGet", F_LOAD_STATE);
  if (std::uint32_t e = programOnly(program)) return answer(e, F_LOAD_STATE);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t first = 0;
  std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, program, TMS_KK_LOAD_OBJECT, "", cursor, nullptr, &first));
  if (e == TMS_KEY_END) return answer(TMS_NO_LOAD_OBJECTS, F_LOAD_STATE);
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return answer(e, F_LOAD_STATE);
  return 0;
}

uint64_t tms_LoadObjectsResetAll(uint16_t t, uint64_t program) {
  QUASSEL_INJECT("tms_LoadObjectsResetAll", F_LOAD_RESET);
  if (std::uint32_t e = programOnly(program)) return answer(e, F_LOAD_RESET);
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  if (std::uint32_t e = entriesGet(t, program, &entries)) return answer(e, F_LOAD_RESET);
  for (const auto& [key, id] : entries)
    if (std::uint32_t e = eid(tms_KeyDelete(t, program, TMS_KK_LOAD_OBJECT, key.c_str(), id)))
      return answer(e, F_LOAD_RESET);
  return 0;
}

uint64_t tms_LoadObjectAdd(uint16_t t, uint64_t program, uint64_t object) {
  QUASSEL_INJECT("tms_LoadObjectAdd", F_LOAD_ADD);
  if (std::uint32_t e = programOnly(program)) return answer(e, F_LOAD_ADD);
  if (kindOfObject(object) == OK_NONE) return answer(RES_NOT_FOUND, F_LOAD_ADD);
  const std::string key = idKey(object);
  std::uint64_t there = 0;
  std::uint32_t e = eid(tms_KeyFind(t, program, TMS_KK_LOAD_OBJECT, key.c_str(), nullptr, &there));
  if (e == 0) return 0;
  if (e != TMS_KEY_NOT_FOUND) return answer(e, F_LOAD_ADD);
  return answer(eid(tms_KeySet(t, program, TMS_KK_LOAD_OBJECT, key.c_str(), object)), F_LOAD_ADD);
}

uint64_t tms_DatabaseIdGet(uint64_t object, uint16_t* database) {
  QUASSEL_INJECT("tms_DatabaseIdGet", F_DATABASE_ID);
  if (!database) return answer(TMS_BAD_ARGUMENT, F_DATABASE_ID);
  *database = 0;
  if (kindOfObject(object) == OK_NONE) return answer(RES_NOT_FOUND, F_DATABASE_ID);
  // A project is the top of a database: the object's database is that of the
  // project its owners lead up to, numbered from 1 in the order the store's
  // projects were made (by id). An object in no project answers 0.
  const auto& s = talvex::quassel::store();
  const talvex::quassel::Object* o = s.find(object);
  for (std::size_t depth = 0; o && o->kind != OK_PROJECT && o->owner; ++depth) {
    if (depth > 4096) return answer(RES_DB_INCONSISTENT, F_DATABASE_ID);
    o = s.find(o->owner);
  }
  if (!o || o->kind != OK_PROJECT) return talvex::quassel::damageOr0(F_DATABASE_ID);  // an owner not built: its failure
  std::uint32_t number = 0;
  if (const auto* projects = s.ofKind(OK_PROJECT))
    for (std::uint64_t id : *projects) {
      ++number;
      if (id == o->id) break;
    }
  if (number == 0) return talvex::quassel::damageOr0(F_DATABASE_ID);  // not every part could be built
  if (number > 0xFFFF) return answer(RES_DB_INCONSISTENT, F_DATABASE_ID);
  *database = static_cast<std::uint16_t>(number);
  return 0;
}

}  // extern "C"
