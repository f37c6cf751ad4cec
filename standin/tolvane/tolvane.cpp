// The controller access library: a loadable module with every function of
// the library's table. The functions the task-attribute reader calls work on
// a small controller model that tests script (control.h); the others answer
// "not provided".
#include <tolvane.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "control.h"
#include "model.h"

// Models a controller with fixed tables of open handles and per-OB data, all held in one State.
// The control calls fill the OB data and the scripted answers, and the y5off_ and y5onl_ calls
// read them. Apart from y5off_Result, a modelled call logs itself, then returns its scripted code
// if one is set, and only then checks handles and pointers and touches the state. A test can thus
// force a failure and still find the call in the log.
#define TOLVANE_EXPORT extern "C"

namespace {

// Programs and modules get 16 slots each; slot i is handle i + 1, so handle 0 is never open.
constexpr std::size_t kMaxHandles = 16;
constexpr std::size_t kMaxObs = 64;
constexpr std::size_t kMaxAnswers = 32;

struct TaskResources {
  // Tells scripted zeros from no data at all: the getters deliver a record only when this is true.
  bool set = false;
  std::uint16_t value16 = 0;
  std::uint32_t value32 = 0;
};
struct BlockRef {
  bool set = false;
  std::uint32_t value = 0;
  std::uint16_t state = 0;
  std::uint8_t flag = 0;
};
struct Answer {
  // An empty name marks a free entry. The array holds a name of up to 63 characters and its
  // terminator.
  char function[64] = {};
  std::uint32_t code = 0;
};
struct ObData {
  std::uint16_t ob = 0;
  // Scripted separately: an OB with only online data still answers 1041 offline.
  TaskResources offline, online;
  BlockRef ref;
};

// Allocated once and never destroyed: the module is never unloaded.
struct State {
  bool programs[kMaxHandles] = {};
  bool modules[kMaxHandles] = {};
  ObData obs[kMaxObs];
  std::size_t obCount = 0;
  Answer answers[kMaxAnswers];
};
State& state() {
  static State* s = new State;
  return *s;
}


// The scripted answer of a function, or -1.
long long scripted(const char* function) {
  // An entry whose code was set back to 0 counts as unscripted. The wide return type lets every
  // 32-bit code stand beside -1.
  for (const Answer& a : state().answers)
    if (a.function[0] && std::strcmp(a.function, function) == 0) return a.code ? static_cast<long long>(a.code) : -1;
  return -1;
}

void logCall(const std::string& line) { tolvaneLogCall(line.c_str()); }
using tolvane_model::word;

std::string todText(const tagTOD* tod) {
  // Calls are logged before their arguments are checked, so a null descriptor must have a text
  // too.
  if (!tod) return "NULL";
  char text[128];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d.%d.%d", tod->objectType, tod->objectId, tod->unitType, tod->unitId,
                tod->environmentType, tod->environmentId);
  return text;
}

// Handle 16 reads table[15]; 0 and 17 fail the range test before the table is touched.
bool isOpen(const bool* table, std::uint16_t handle) { return handle >= 1 && handle <= kMaxHandles && table[handle - 1]; }

// Takes the lowest free slot, so numbers are reused: with 1 and 2 open, closing 1 makes the next
// open return 1 again. When all 16 slots are taken the answer is TOLVANE_BAD_ARGUMENT and *handle
// keeps its old value.
std::uint32_t openHandle(bool* table, std::uint16_t* handle) {
  for (std::size_t i = 0; i < kMaxHandles; ++i)
    if (!table[i]) {
      table[i] = true;
      *handle = static_cast<std::uint16_t>(i + 1);
      return word(0);
    }
  return word(TOLVANE_BAD_ARGUMENT);
}

// Searches the first obCount entries, the ones in use, and appends a new one if create is set.
// Null means the OB is unknown or, when creating, that all 64 entries are taken.
ObData* obData(std::uint16_t ob, bool create) {
  State& s = state();
  for (std::size_t i = 0; i < s.obCount; ++i)
    if (s.obs[i].ob == ob) return &s.obs[i];
  if (!create || s.obCount == kMaxObs) return nullptr;
  s.obs[s.obCount].ob = ob;
  return &s.obs[s.obCount++];
}

// Writes these two fields only; the other bytes of the record stay as the caller left them. The
// copies go by byte offset, so the record needs no particular alignment.
void putResources(void* record, const TaskResources& r) {
  auto* bytes = static_cast<unsigned char*>(record);
  std::memcpy(bytes + Y5_TASK_RESOURCES_VALUE16, &r.value16, 2);
  std::memcpy(bytes + Y5_TASK_RESOURCES_VALUE32, &r.value32, 4);
}

// The handle is checked before the record pointer, so a closed handle with a null record answers
// TOLVANE_BAD_HANDLE.
std::uint32_t taskResources(const char* function, bool online, std::uint16_t handle, std::uint16_t ob,
                            void* record) {
  logCall(std::string(function) + " " + std::to_string(handle) + " " + std::to_string(ob));
  if (long long code = scripted(function); code >= 0) return word(static_cast<std::uint32_t>(code));
  if (!isOpen(online ? state().modules : state().programs, handle)) return word(TOLVANE_BAD_HANDLE);
  if (!record) return word(TOLVANE_BAD_ARGUMENT);
  const ObData* d = obData(ob, false);
  const TaskResources* r = d ? (online ? &d->online : &d->offline) : nullptr;
  // For 1041 the word is 0x80528411: facility 0x805 on top, class 20 << 13 = 0x28000, and the code
  // 0x411.
  if (!r || !r->set) return word(online ? 1044u : 1041u);
  putResources(record, *r);
  return word(0);
}

// A scripted answer returns before the slot is freed, so the handle stays open and still counts in
// tolvane_ctl_OpenHandles. Closing a handle twice answers TOLVANE_BAD_HANDLE the second time.
std::uint32_t closeHandle(const char* function, bool* table, std::uint16_t handle) {
  logCall(std::string(function) + " " + std::to_string(handle));
  if (long long code = scripted(function); code >= 0) return word(static_cast<std::uint32_t>(code));
  if (!isOpen(table, handle)) return word(TOLVANE_BAD_HANDLE);
  table[handle - 1] = false;
  return word(0);
}

}  // namespace

// ---- the modelled functions ---------------------------------------------------------

TOLVANE_EXPORT std::uint32_t y5off_Init(void) {
  logCall("y5off_Init");
  if (long long code = scripted("y5off_Init"); code >= 0) return word(static_cast<std::uint32_t>(code));
  return word(0);
}

// Drops class and facility: 0x80528411 gives 1041.
TOLVANE_EXPORT std::uint16_t y5off_Result(std::uint32_t result) {
  logCall("y5off_Result " + std::to_string(result & Y5_RESULT_CODE_MASK));
  return static_cast<std::uint16_t>(result & Y5_RESULT_CODE_MASK);
}

// hObjSetProg goes into the log and has no other effect.
TOLVANE_EXPORT std::uint32_t y5off_ProgramOpen(const tagTOD* pjProgObj, std::uint16_t* phProg,
                                               std::intptr_t hObjSetProg) {
  logCall("y5off_ProgramOpen " + todText(pjProgObj) + " " + std::to_string(hObjSetProg));
  if (long long code = scripted("y5off_ProgramOpen"); code >= 0) return word(static_cast<std::uint32_t>(code));
  if (!pjProgObj || !phProg) return word(TOLVANE_BAD_ARGUMENT);
  return openHandle(state().programs, phProg);
}

TOLVANE_EXPORT std::uint32_t y5off_ProgramClose(std::uint16_t hProg) {
  return closeHandle("y5off_ProgramClose", state().programs, hProg);
}

// Modules have a table of their own, so a program and a module can both be open as handle 1. The
// CPU type is only logged.
TOLVANE_EXPORT std::uint32_t y5onl_ModuleOpen(const tagTOD* pjProgObj, std::int32_t eCpuType,
                                              std::uint16_t* phModuleOnl) {
  logCall("y5onl_ModuleOpen " + todText(pjProgObj) + " " + std::to_string(eCpuType));
  if (long long code = scripted("y5onl_ModuleOpen"); code >= 0) return word(static_cast<std::uint32_t>(code));
  if (!pjProgObj || !phModuleOnl) return word(TOLVANE_BAD_ARGUMENT);
  return openHandle(state().modules, phModuleOnl);
}

TOLVANE_EXPORT std::uint32_t y5onl_ModuleCommClose(std::uint16_t hModuleOnl) {
  return closeHandle("y5onl_ModuleCommClose", state().modules, hModuleOnl);
}

TOLVANE_EXPORT std::uint32_t y5off_ModuleTaskResourcesGet(std::uint16_t hProg, std::uint16_t obNumber,
                                                          void* pTaskResources) {
  return taskResources("y5off_ModuleTaskResourcesGet", false, hProg, obNumber, pTaskResources);
}

TOLVANE_EXPORT std::uint32_t y5onl_ModuleTaskResourcesGet(std::uint16_t hModuleOnl, std::uint16_t obNumber,
                                                          void* pTaskResources) {
  return taskResources("y5onl_ModuleTaskResourcesGet", true, hModuleOnl, obNumber, pTaskResources);
}

TOLVANE_EXPORT std::uint32_t y5off_BlockRefAllCreate(std::uint16_t hProg, Y5BlockType blockType,
                                                     std::uint16_t blockNumber, void* pRefInfo) {
  logCall("y5off_BlockRefAllCreate " + std::to_string(hProg) + " " + std::to_string(blockType) + " " +
          std::to_string(blockNumber));
  if (long long code = scripted("y5off_BlockRefAllCreate"); code >= 0) return word(static_cast<std::uint32_t>(code));
  if (!isOpen(state().programs, hProg)) return word(TOLVANE_BAD_HANDLE);
  if (!pRefInfo) return word(TOLVANE_BAD_ARGUMENT);
  // Data exists for OBs only; another block type ends in 1041 even if its number is that of a
  // scripted OB.
  const ObData* d = blockType == Y5BT_OB ? obData(blockNumber, false) : nullptr;
  if (!d || !d->ref.set) return word(1041u);
  auto* bytes = static_cast<unsigned char*>(pRefInfo);
  std::memcpy(bytes + Y5_BLOCK_REF_INFO_VALUE, &d->ref.value, 4);
  std::memcpy(bytes + Y5_BLOCK_REF_INFO_STATE, &d->ref.state, 2);
  bytes[Y5_BLOCK_REF_INFO_FLAG] = d->ref.flag;
  return word(0);
}

// ---- control ---------------------------------------------------------------------------

TOLVANE_EXPORT void tolvane_ctl_Reset(void) {
  State& s = state();
  // Rebuilding in place keeps the address, so the static pointer in state() stays valid.
  s.~State();
  new (&s) State;
  tolvaneCallLog().clear();
}

TOLVANE_EXPORT void tolvane_ctl_AnswerSet(const char* function, std::uint32_t code) {
  // Names that are null, empty or longer than 63 characters are ignored; the length test keeps the
  // strcpy below inside the array.
  if (!function || !*function || std::strlen(function) >= sizeof(Answer::function)) return;
  Answer* free = nullptr;
  for (Answer& a : state().answers) {
    if (std::strcmp(a.function, function) == 0) {
      a.code = code;
      return;
    }
    if (!free && !a.function[0]) free = &a;
  }
  // With 32 names in use a further one is dropped. Setting a code to 0 keeps its entry, so only
  // tolvane_ctl_Reset makes room.
  if (!free) return;
  std::strcpy(free->function, function);
  free->code = code;
}

TOLVANE_EXPORT void tolvane_ctl_TaskResourcesSet(std::int32_t online, std::uint16_t ob, std::uint16_t value16,
                                                 std::uint32_t value32) {
  // The whole record is replaced and marked as set. A 65th OB finds no room, and the call then
  // changes nothing.
  if (ObData* d = obData(ob, true)) (online ? d->online : d->offline) = TaskResources{true, value16, value32};
}

TOLVANE_EXPORT void tolvane_ctl_BlockRefSet(std::uint16_t ob, std::uint32_t value, std::uint16_t stateWord,
                                            std::uint8_t flag) {
  if (ObData* d = obData(ob, true)) d->ref = BlockRef{true, value, stateWord, flag};
}

TOLVANE_EXPORT std::int32_t tolvane_ctl_OpenHandles(void) {
  std::int32_t n = 0;
  // Each flag adds 0 or 1, so a program and a module that share handle 1 count as 2.
  for (std::size_t i = 0; i < kMaxHandles; ++i) n += state().programs[i] + state().modules[i];
  return n;
}

// The pointer leads into the log string itself: a later logged call or a reset can invalidate it,
// so a caller that needs the text longer must copy it.
TOLVANE_EXPORT const char* tolvane_ctl_CallLog(void) { return tolvaneCallLog().c_str(); }

std::string& tolvaneCallLog() {
  // Built on first use, so a call from either source can log first whatever the order of static
  // initialisation.
  static std::string* log = new std::string;
  return *log;
}

void tolvaneLogCall(const char* line) {
  tolvaneCallLog() += line;
  tolvaneCallLog() += '\n';
}
