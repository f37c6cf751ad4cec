// Modify notices. A notice is an object of the store (OK_MODIFY_NOTICE), made in
// the transaction of the change it reports: a commit keeps it with the change,
// an abort takes it back with the change. The control interface lists the
// notice objects that exist, so a notice of an aborted change never shows as
// done.
#include "quassel.h"
#include "morrin/core/notices.h"
#include "morrin/client/selection.h"
#include "morrin/core/projects.h"

#include <cstring>
#include <string>

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/name_index.h"

namespace {

using talvex::morrin::answer;
using talvex::morrin::idOf;

enum : std::int32_t { F_MODIFY_DONE = 0xE0140, F_OBJECT_NOTIFY };

// The notice record: kind (u16) at 0, CPU id (u64) at 8, operation (64 bytes,
// NUL-terminated) at 16.
constexpr std::size_t kCpuAt = 8;
constexpr std::size_t kOperationAt = 16;
constexpr std::size_t kOperationWidth = 64;
constexpr std::uint32_t kNoticeSize = kOperationAt + kOperationWidth;

// Notices with ids up to this one were cleared from the log by the control
// interface (ids are never reused).
std::uint64_t g_clearedUpTo = 0;
std::string g_log;

}  // namespace

extern "C" {

uint64_t srv_OnOffModifyDone(uint16_t t, uint64_t cpu, const char* operation) {
  MORRIN_INJECT("srv_OnOffModifyDone", F_MODIFY_DONE);
  if (!operation) return answer(TMS_BAD_ARGUMENT, F_MODIFY_DONE);
  std::size_t n = strnlen(operation, kOperationWidth);
  if (n == 0 || n >= kOperationWidth) return answer(RES_INVALID_VALUE, F_MODIFY_DONE);
  std::uint64_t id = 0;
  if (std::uint64_t r = tms_ObjectCreate(t, OK_MODIFY_NOTICE, kNoticeSize, 0, &id); idOf(r)) return r;
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(t, id, &p); idOf(r)) return r;
  auto* bytes = static_cast<std::uint8_t*>(p);
  std::memcpy(bytes + kCpuAt, &cpu, sizeof cpu);
  std::memcpy(bytes + kOperationAt, operation, n);
  return 0;
}

uint64_t srv_ObjectNotify(uint16_t t, uint64_t object, int32_t kind) {
  MORRIN_INJECT("srv_ObjectNotify", F_OBJECT_NOTIFY);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &cpu); idOf(r)) return r;
  char name[SRV_OBJECT_NAME_SIZE + 1] = {};
  if (std::uint64_t r = srv_ObjectNameGet(t, object, name); idOf(r)) return r;
  std::string operation = "OBJECT_NOTIFY " + std::to_string(kind) + ' ' + std::string(name, strnlen(name, 40));
  return srv_OnOffModifyDone(t, cpu, operation.c_str());
}

const char* morrin_ctl_Notices(void) {
  g_log.clear();
  std::uint16_t t = 0;
  if (idOf(tms_TransactionBegin(0xFFFF, TM_READ_LIGHT, &t))) return g_log.c_str();
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST; idOf(tms_ObjectsGet(t, mode, 0, OK_MODIFY_NOTICE, cursor, &id)) == 0;
       mode = MODE_NEXT) {
    if (id <= g_clearedUpTo) continue;
    const void* p = nullptr;
    if (idOf(tms_ObjectRead(t, id, &p))) continue;
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    std::uint64_t cpu = 0;
    std::memcpy(&cpu, bytes + kCpuAt, sizeof cpu);
    const char* op = reinterpret_cast<const char*>(bytes + kOperationAt);
    g_log += std::to_string(cpu) + ' ' + std::string(op, strnlen(op, kOperationWidth)) + '\n';
  }
  tms_TransactionAbort(t);
  return g_log.c_str();
}

void morrin_ctl_NoticesClear(void) {
  std::uint16_t t = 0;
  if (idOf(tms_TransactionBegin(0xFFFF, TM_READ_LIGHT, &t))) return;
  std::uint8_t cursor[8] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST; idOf(tms_ObjectsGet(t, mode, 0, OK_MODIFY_NOTICE, cursor, &id)) == 0;
       mode = MODE_NEXT)
    if (id > g_clearedUpTo) g_clearedUpTo = id;
  tms_TransactionAbort(t);
}

}  // extern "C"
