// The objects the IEC view's writers create and remove beside block types:
// STRUCT data types made from element lists, families, global variables,
// a block type's family and the program's global run-sequence pointer.
#include "quassel.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/blocks/families.h"
#include "morrin/core/connection_reads.h"
#include "morrin/iec/iec_writes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/runtime/runseq_store.h"
#include "records/data_type.h"
#include "records/family.h"
#include "records/global_var.h"

namespace talvex::morrin {
namespace {

// Creates and removes data types, families and global variables, assigns block types to families,
// and reads or sets the program's run-sequence pointer. The creating and deleting calls do their
// checks first as far as they can, then open a Nested transaction and commit it as the last step.
// An early return in between lets the destructor of Nested abort, so an object never remains
// without its key. Names of data types and global variables are keys under their owner, which is
// how duplicates are noticed.
enum : std::int32_t {
  F_DATA_TYPE_CREATE = 0xE6A00,
  F_FAMILY_DELETE,
  F_FAMILY_ASSIGN,
  F_IEC_WRITES_GLOBAL_CREATE,
  F_GLOBAL_DELETE,
  F_TASK_CREATE,  // no longer used here: tasks are made in task_create.cpp
  F_GLOBAL_PTR_GET,
  F_GLOBAL_PTR_INIT,
};

namespace dt = rec::data_type;
namespace gv = rec::global_var;

// The program of a scope that may be the program, its CPU or an object of it.
std::uint32_t scopeProgram(std::uint16_t t, std::uint64_t scope, std::uint64_t* program) {
  if (std::uint32_t e = programOfGet(t, scope, program)) return e;
  // A lookup that succeeds but finds no program is turned into an error, so callers can rely on a
  // nonzero program after success.
  return *program ? 0 : RES_WRONG_KIND;
}

// The field may fill its whole width without a terminator, so the length is limited by the width:
// "ABC" in a field of 49 bytes gives 3 characters, a full field gives 49.
std::string fieldText(const void* record, std::size_t off, std::size_t width) {
  const char* p = static_cast<const char*>(record) + off;
  return std::string(p, strnlen(p, width));
}

// The symbol of a global variable: its key text under the program.
std::uint32_t symbolOf(std::uint16_t t, std::uint64_t program, std::uint64_t variable, std::string* symbol) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1];
  // Keys are found by text, not by id, so this walks the program's keys until one leads to the
  // variable. The cursor carries the position from MODE_FIRST on through each MODE_NEXT.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_GLOBAL_VAR, "", cursor, key, &id));
    // TMS_KEY_LAST still delivers an entry. The id is therefore compared before the loop ends on
    // it, or the last variable would never be found.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return isNone(e) ? SRV_NOT_FOUND : e;
    if (id == variable) {
      *symbol = key;
      return 0;
    }
    if (e == TMS_KEY_LAST) return SRV_NOT_FOUND;
  }
}

}  // namespace

extern "C" {

uint64_t srv_DataTypeCreate(uint16_t t, uint64_t owner, const void* record, uint64_t* dataType) {
  MORRIN_INJECT("srv_DataTypeCreate", F_DATA_TYPE_CREATE);
  if (!record || !dataType) return answer(TMS_BAD_ARGUMENT, F_DATA_TYPE_CREATE);
  std::uint16_t k = kindOf(owner);
  if (k != OK_PROGRAM && k != OK_CPU) return answer(RES_WRONG_KIND, F_DATA_TYPE_CREATE);
  // Reads one byte at offset 104, so the caller's record must be at least 105 bytes long.
  if (static_cast<const std::uint8_t*>(record)[104] != 1) return answer(RES_INVALID_VALUE, F_DATA_TYPE_CREATE);
  // From here on the writes use n.t(), and leaving without commit undoes them.
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_DATA_TYPE_CREATE);
  // A generated name not yet keyed under the owner.
  char name[dt::name.width + 1] = {};
  // Numbering starts at 1 on each call and the first gap is taken: with STRUCT_1 and STRUCT_3 in
  // use, the new type becomes STRUCT_2. An error other than "not found" ends the call, so the loop
  // cannot spin on a failing lookup.
  for (std::uint32_t number = 1;; ++number) {
    std::snprintf(name, sizeof name, "STRUCT_%u", number);
    std::uint64_t holder = 0;
    std::uint32_t e = eid(tms_KeyFind(n.t(), owner, KK_DATA_TYPE, name, nullptr, &holder));
    if (e == TMS_KEY_NOT_FOUND) break;
    if (e) return answer(e, F_DATA_TYPE_CREATE);
  }
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_STRUCT_TYPE, dt::kSize, owner, &id)))
    return answer(e, F_DATA_TYPE_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_STRUCT_TYPE, dt::kSize, &w)) return answer(e, F_DATA_TYPE_CREATE);
  dt::name.set(w, name);
  // The name is stored in the record and also as a key. Without the key, the search above would
  // hand out the same name again.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), owner, KK_DATA_TYPE, name, id))) return answer(e, F_DATA_TYPE_CREATE);
  // *dataType is filled after the commit, so the caller never receives the id of an object that
  // was rolled back.
  if (std::uint32_t e = n.commit()) return answer(e, F_DATA_TYPE_CREATE);
  *dataType = id;
  return 0;
}

uint64_t srv_FamilyDelete(uint16_t t, uint64_t family) {
  MORRIN_INJECT("srv_FamilyDelete", F_FAMILY_DELETE);
  if (kindOf(family) != OK_FAMILY) return answer(RES_WRONG_KIND, F_FAMILY_DELETE);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, family, &members)) return answer(e, F_FAMILY_DELETE);
  // A family that still has block types is refused before a transaction is opened, so no type
  // loses its family this way.
  if (!members.empty()) return answer(SRV_FAMILY_NOT_EMPTY, F_FAMILY_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_FAMILY_DELETE);
  if (std::uint32_t e = deleteAttributes(n.t(), family)) return answer(e, F_FAMILY_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), family))) return answer(e, F_FAMILY_DELETE);
  return answer(n.commit(), F_FAMILY_DELETE);
}

uint64_t srv_BlockTypeToFamilyAssign(uint16_t t, uint64_t blockType, uint64_t family, int32_t extra) {
  MORRIN_INJECT("srv_BlockTypeToFamilyAssign", F_FAMILY_ASSIGN);
  if (extra != 0 && extra != 1) return answer(RES_INVALID_VALUE, F_FAMILY_ASSIGN);
  // With extra 1 an existing assignment is protected: a type with no family, or already in this
  // one, goes through, while one in another family is refused. With extra 0 that test is skipped.
  // A blockType of the wrong kind is left to srv_BlockTypeFamilySet.
  if (extra == 1 && kindOf(blockType) == OK_BLOCK_TYPE) {
    std::uint64_t current = 0;
    std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, blockType, &current);
    // Having no parent is the normal state of an unassigned type and not a failure.
    if (e && !isNone(e)) return answer(e, F_FAMILY_ASSIGN);
    if (!e && current && kindOf(current) == OK_FAMILY && current != family)
      return answer(RES_INVALID_VALUE, F_FAMILY_ASSIGN);
  }
  return srv_BlockTypeFamilySet(t, blockType, family);
}

uint64_t srv_GlobalVarCreate(uint16_t t, uint64_t scope, const void* record, uint64_t* variable) {
  MORRIN_INJECT("srv_GlobalVarCreate", F_IEC_WRITES_GLOBAL_CREATE);
  if (!record || !variable) return answer(TMS_BAD_ARGUMENT, F_IEC_WRITES_GLOBAL_CREATE);
  std::uint64_t program = 0;
  if (std::uint32_t e = scopeProgram(t, scope, &program)) return answer(e, F_IEC_WRITES_GLOBAL_CREATE);
  std::string symbol = fieldText(record, 0, 49);
  if (symbol.empty() || symbol.find(' ') != std::string::npos)
    return answer(SRV_GLOBAL_VAR_NAME_REFUSED, F_IEC_WRITES_GLOBAL_CREATE);
  std::uint64_t holder = 0;
  std::uint32_t found = eid(tms_KeyFind(t, program, KK_GLOBAL_VAR, symbol.c_str(), nullptr, &holder));
  // Here success of the lookup is the bad case, since it means the symbol is taken. "Not found" is
  // the wanted answer, and other results are real errors.
  if (found == 0) return answer(SRV_NAME_IN_USE, F_IEC_WRITES_GLOBAL_CREATE);
  if (found != TMS_KEY_NOT_FOUND) return answer(found, F_IEC_WRITES_GLOBAL_CREATE);
  const auto* in = static_cast<const std::uint8_t*>(record);
  std::uint16_t type = 0, length = 0;
  // The record is a plain byte buffer with no promised alignment, so the 16-bit fields are copied
  // out and not read through a cast pointer.
  std::memcpy(&type, in + SRV_GLOBAL_VAR_RECORD_TYPE, 2);
  std::memcpy(&length, in + SRV_GLOBAL_VAR_RECORD_LENGTH, 2);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_IEC_WRITES_GLOBAL_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_GLOBAL_VAR, gv::kSize, program, &id)))
    return answer(e, F_IEC_WRITES_GLOBAL_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_GLOBAL_VAR, gv::kSize, &w)) return answer(e, F_IEC_WRITES_GLOBAL_CREATE);
  gv::dataType.set(w, type);
  gv::typeDetail.set(w, static_cast<std::int16_t>(length));
  gv::representation.set(w, in[SRV_GLOBAL_VAR_RECORD_FLAG]);
  gv::comment.set(w, fieldText(record, SRV_GLOBAL_VAR_RECORD_COMMENT, 80).c_str());
  // The symbol is not among the fields written above; the key is what carries it, and symbolOf
  // depends on that when the variable is deleted.
  if (std::uint32_t e = eid(tms_KeySet(n.t(), program, KK_GLOBAL_VAR, symbol.c_str(), id)))
    return answer(e, F_IEC_WRITES_GLOBAL_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_IEC_WRITES_GLOBAL_CREATE);
  *variable = id;
  return 0;
}

uint64_t srv_GlobalVarDelete(uint16_t t, uint64_t variable) {
  MORRIN_INJECT("srv_GlobalVarDelete", F_GLOBAL_DELETE);
  if (kindOf(variable) != OK_GLOBAL_VAR) return answer(RES_NOT_GLOBAL_VAR, F_GLOBAL_DELETE);
  // A nonzero result stops the deletion and is handed to the caller as it is, before anything has
  // been changed.
  std::uint32_t connected = eid(srv_ConnectExist(t, variable, 0));
  if (connected) return answer(connected, F_GLOBAL_DELETE);
  std::uint64_t program = 0;
  if (std::uint32_t e = scopeProgram(t, variable, &program)) return answer(e, F_GLOBAL_DELETE);
  std::string symbol;
  std::uint32_t s = symbolOf(t, program, variable, &symbol);
  // A variable without a key can still be deleted; s then skips the key removal below. Other
  // errors end the call.
  if (s && s != SRV_NOT_FOUND) return answer(s, F_GLOBAL_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_GLOBAL_DELETE);
  if (!s)
    if (std::uint32_t e = eid(tms_KeyDelete(n.t(), program, KK_GLOBAL_VAR, symbol.c_str(), variable)))
      return answer(e, F_GLOBAL_DELETE);
  if (std::uint32_t e = deleteAttributes(n.t(), variable)) return answer(e, F_GLOBAL_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), variable))) return answer(e, F_GLOBAL_DELETE);
  return answer(n.commit(), F_GLOBAL_DELETE);
}

uint64_t srv_GlobalRunSeqPtrGet(uint16_t t, uint64_t program, uint64_t* container, uint64_t* object) {
  MORRIN_INJECT("srv_GlobalRunSeqPtrGet", F_GLOBAL_PTR_GET);
  if (!container || !object) return answer(TMS_BAD_ARGUMENT, F_GLOBAL_PTR_GET);
  std::uint64_t first = 0;
  // The call also needs a place for a first value, which is not passed on. Its result is returned
  // directly, without another pass through answer.
  return srv_RunSeqPtrGet(t, program, &first, container, object, 0);
}

uint64_t srv_GlobalRunSeqPtrInit(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_GlobalRunSeqPtrInit", F_GLOBAL_PTR_INIT);
  std::uint64_t own = 0;
  if (std::uint32_t e = scopeProgram(t, program, &own)) return answer(e, F_GLOBAL_PTR_INIT);
  std::vector<std::uint64_t> tasks;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, own, &tasks)) return answer(e, F_GLOBAL_PTR_INIT);
  // The pointer is set to the first AS task in the order childrenGet lists them, and later tasks
  // are not looked at. A program without such a task gives RES_NOT_AS_TASK.
  for (std::uint64_t task : tasks)
    if (kindOf(task) == OK_AS_TASK) return srv_RunSeqPtrSet(t, task, task, 0);
  return answer(RES_NOT_AS_TASK, F_GLOBAL_PTR_INIT);
}

}  // extern "C"

}  // namespace talvex::morrin
