// The SFC runtime's system block types of a program replaced: the
// interpreter's types, the import list, the runtime-system type.
#include "quassel.h"
#include "morrin/generation/y5.h"
#include "morrin/sfc/sfc_system.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block_type.h"
#include "records/cpu.h"
#include "morrin/client/selection_store.h"

namespace talvex::morrin {
namespace {

// Renews the '@' block types of a program in three calls that build on each other. The first
// stamps the interpreter types and describes the program in a descriptor, the second checks that
// descriptor against the CPU and lists the same types, and the third takes the list and stamps the
// runtime-system type. cpuProgram and interpreterTypes give the first two calls the same view of
// the program, so list and count agree as long as the program's types do not change in between.
enum : std::int32_t { F_INTERPRETER_REPLACE = 0xE7368, F_IMPORT_LIST, F_RTS_REPLACE };

namespace bt = rec::block_type;
constexpr const char* kRuntimeSystem = "@SFC_RTS";

// The program's system types but the runtime-system type, in name order:
// the block-type keys of the program whose text begins with '@'.
std::uint32_t interpreterTypes(std::uint16_t t, std::uint64_t program, std::vector<std::uint64_t>* types) {
  types->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // Walks the keys with one cursor that carries the position from call to call. TMS_KEY_LAST still
  // delivers an entry, so the entry is handled before the loop ends. With the keys "1X", "@A",
  // "@SFC_RTS" and "AND" only "@A" is collected, and "AND" stops the walk.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_BLOCK_TYPE, "", cursor, key, &id));
    // A program without block-type keys is no error: the list stays empty and the result is 0.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return isNone(e) ? 0 : e;
    if (key[0] > '@') return 0;  // keys are in text order: no '@' name follows
    if (key[0] == '@' && std::strcmp(key, kRuntimeSystem) != 0) types->push_back(id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

// Renews a type's interface stamp and reports it with a word.
std::uint32_t renew(std::uint16_t t, std::uint64_t type, const char* word) {
  // The type is opened for writing first, so one that cannot be written ends here without a new
  // stamp or a message. Callers pass the id of their Nested, which ties the stamp to their commit.
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, type, OK_BLOCK_TYPE, bt::kSize, &w)) return e;
  std::uint8_t stamp[6] = {};
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return e;
  bt::interfaceStamp.set(w, stamp);
  char name[bt::name.width + 1] = {};
  bt::name.get(w, name, sizeof name);
  messageNote(type, std::string(name) + ": " + word);
  return 0;
}

// Leads from a CPU to the program that holds its block types and gives the CPU's family along with
// it. An id of another kind is refused with RES_NOT_CPU before any record is read.
std::uint32_t cpuProgram(std::uint16_t t, std::uint64_t cpu, std::uint64_t* program, std::uint8_t* family) {
  const void* r = nullptr;
  if (kindOf(cpu) != OK_CPU) return RES_NOT_CPU;
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &r)) return e;
  *family = rec::cpu::family.get(r);
  return eid(srv_ReplicationIdGet(t, cpu, program));
}

}  // namespace

extern "C" {

// Stamps every interpreter type in one Nested, so a failure at any type returns before the commit.
// The descriptor is cleared at the start and filled only after the commit; until then a caller
// sees zeros. The runtime-system type is left for srv_SfcBlockTypeReplace.
uint64_t srv_SfcInterpreterAndReferencedBlocktypesReplace(uint16_t t, uint64_t cpu, int32_t kind,
                                                          SrvSfcDescriptor* descriptor, int32_t flags) {
  MORRIN_INJECT("srv_SfcInterpreterAndReferencedBlocktypesReplace", F_INTERPRETER_REPLACE);
  if (!descriptor) return fail(TMS_BAD_ARGUMENT, F_INTERPRETER_REPLACE);
  std::memset(descriptor, 0, sizeof *descriptor);
  std::uint64_t program = 0;
  std::uint8_t family = 0;
  if (std::uint32_t e = cpuProgram(t, cpu, &program, &family)) return fail(e, F_INTERPRETER_REPLACE);
  std::vector<std::uint64_t> types;
  if (std::uint32_t e = interpreterTypes(t, program, &types)) return fail(e, F_INTERPRETER_REPLACE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INTERPRETER_REPLACE);
  for (std::uint64_t type : types)
    if (std::uint32_t e = renew(n.t(), type, "replaced")) return fail(e, F_INTERPRETER_REPLACE);
  if (std::uint32_t e = n.commit()) return fail(e, F_INTERPRETER_REPLACE);
  *descriptor = SrvSfcDescriptor{kind, static_cast<std::int32_t>(types.size()), static_cast<std::uint32_t>(program),
                                 static_cast<std::uint32_t>(program >> 32), family, flags};
  return 0;
}

// Only reads and fills the caller's list. The descriptor must come from the same program: its two
// 32-bit halves are joined again, so high 5 and low 7 give 0x0000000500000007, and a difference
// from the CPU's program is refused.
uint64_t srv_SfcBlocktypeImportlistCreate(uint16_t t, int32_t mode, uint16_t number, uint64_t cpu,
                                          SrvSfcDescriptor descriptor, SrvSfcImportList* list, int32_t* count) {
  MORRIN_INJECT("srv_SfcBlocktypeImportlistCreate", F_IMPORT_LIST);
  if (!list || !count) return fail(TMS_BAD_ARGUMENT, F_IMPORT_LIST);
  std::memset(list, 0, sizeof *list);
  *count = 0;
  std::uint64_t program = 0;
  std::uint8_t family = 0;
  if (std::uint32_t e = cpuProgram(t, cpu, &program, &family)) return fail(e, F_IMPORT_LIST);
  const std::uint64_t named = (static_cast<std::uint64_t>(descriptor.programHigh) << 32) | descriptor.programLow;
  if (named != program) return fail(RES_INVALID_VALUE, F_IMPORT_LIST);
  std::vector<std::uint64_t> types;
  if (std::uint32_t e = interpreterTypes(t, program, &types)) return fail(e, F_IMPORT_LIST);
  // The list has a fixed number of places, so the size is checked before any entry is written.
  // When there are too many types, list and count stay at zero.
  if (types.size() > SRV_SFC_IMPORT_MAX) return fail(SRV_SFC_IMPORT_FULL, F_IMPORT_LIST);
  list->mode = mode;
  list->number = number;
  for (std::size_t i = 0; i < types.size(); ++i) list->types[i] = types[i];
  *count = static_cast<std::int32_t>(types.size());
  return 0;
}

// Renews the runtime-system type and reports each listed type as imported; the records of the
// listed types are only read. All checks of the list run before the Nested is opened, so a wrong
// entry is found before anything is written.
uint64_t srv_SfcBlockTypeReplace(uint16_t t, SrvSfcImportList list, int32_t count, uint64_t rtsType, int32_t mode) {
  MORRIN_INJECT("srv_SfcBlockTypeReplace", F_RTS_REPLACE);
  (void)mode;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, rtsType, OK_BLOCK_TYPE, bt::kSize, &r))
    return fail(e == RES_WRONG_KIND ? RES_NOT_BLOCK_TYPE : e, F_RTS_REPLACE);
  char name[bt::name.width + 1] = {};
  bt::name.get(r, name, sizeof name);
  // Only the leading '@' is checked here, not the full runtime-system name.
  if (name[0] != '@') return fail(RES_BLOCK_TYPE_NOT_FOUND, F_RTS_REPLACE);
  if (count < 0 || count > SRV_SFC_IMPORT_MAX) return fail(RES_INVALID_VALUE, F_RTS_REPLACE);
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, rtsType, &program))) return fail(e, F_RTS_REPLACE);
  // Every listed entry must be a block type owned by the same program as rtsType, so a list made
  // for another program is refused as a whole.
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint64_t owner = 0;
    if (kindOf(list.types[i]) != OK_BLOCK_TYPE) return fail(RES_INVALID_VALUE, F_RTS_REPLACE);
    if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, list.types[i], &owner))) return fail(e, F_RTS_REPLACE);
    if (owner != program) return fail(RES_INVALID_VALUE, F_RTS_REPLACE);
  }
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, program, &cpu)) return fail(e, F_RTS_REPLACE);
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c)) return fail(e, F_RTS_REPLACE);
  const std::uint8_t family = rec::cpu::family.get(c);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_RTS_REPLACE);
  if (std::uint32_t e = renew(n.t(), rtsType, "replaced")) return fail(e, F_RTS_REPLACE);
  for (std::int32_t i = 0; i < count; ++i) {
    const void* tr = nullptr;
    if (std::uint32_t e = readRec(n.t(), list.types[i], OK_BLOCK_TYPE, bt::kSize, &tr)) return fail(e, F_RTS_REPLACE);
    char typeName[bt::name.width + 1] = {};
    bt::name.get(tr, typeName, sizeof typeName);
    messageNote(list.types[i], std::string(typeName) + ": imported");
  }
  // A Y5 program that keeps generation data (its mapping-results object)
  // takes the list's interpreter number.
  bool generated = false;
  // Only for these two CPU families is the program searched for a mapping-results object; for
  // others generated stays false and the list's number is not used.
  if (family == CF_Y5 || family == CF_Y5_B) {
    std::vector<std::uint64_t> owned;
    if (std::uint32_t e = childrenGet(n.t(), LK_RESOURCE_OWNER, program, &owned)) return fail(e, F_RTS_REPLACE);
    for (std::uint64_t o : owned) generated = generated || kindOf(o) == OK_Y5_MAPPING_RESULTS;
  }
  // Number 0 means that the list carries no interpreter number, and then nothing is exchanged. The
  // exchange runs inside the Nested, so its failure also returns before the commit of the new
  // stamp.
  if (generated && list.number)
    if (std::uint32_t e = eid(srv_Y5FB300Exchange(n.t(), cpu, list.number))) return fail(e, F_RTS_REPLACE);
  return fail(n.commit(), F_RTS_REPLACE);
}

}  // extern "C"

}  // namespace talvex::morrin
