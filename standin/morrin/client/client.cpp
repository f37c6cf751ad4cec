// The client's connection, online mode, server verbs, changed-object sets,
// time-stamp conversions and the version check of SFC libraries.
#include "quassel.h"
#include "morrin/core/memory.h"
#include "morrin/client/client.h"
#include "quassel/deleted.h"

#include <cstring>
#include <map>

#include "talvex/gl_records.h"
#include "talvex/kinds.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "records/block_type.h"

using talvex::morrin::answer;

namespace {

enum : std::int32_t {
  F_CONNECT = 0xE0600, F_DISCONNECT, F_REGISTER, F_UNREGISTER, F_ONLINE_BEGIN, F_ONLINE_END, F_VERB, F_SET,
  F_UNSYNC, F_SYS_TO_IEC, F_IEC_TO_SYS, F_SFC_VERSION
};

// The state of the client's connection. It is not database content: a
// transaction neither changes nor restores it.
struct Connection {
  bool registered = false;
  std::map<std::uint64_t, std::int32_t> online;  // CPU -> online mode
};
// One state is shared by the calls below. It comes into being at the first use and is put back to
// its start by a successful connect or disconnect.
Connection& connection() {
  static Connection c;
  return c;
}

// Results are judged by the error id inside them and not by comparing the whole value with 0, so r
// itself can be handed on unchanged.
bool failed(std::uint64_t r) { return rms_ErrorIdGet(r) != 0; }

// Fills a set with the changed objects of t in the given scope.
std::uint64_t objectSet(std::int32_t fid, std::uint16_t t, std::int32_t scope, GlObjectSet* set) {
  if (!set) return answer(RES_INVALID_VALUE, fid);
  *set = GlObjectSet{};
  // Asked twice: first without a buffer for the count alone, then with an array of that size. When
  // nothing has changed, no memory is taken and the set stays empty.
  std::uint32_t count = 0;
  std::uint64_t r = tms_ChangedObjectsGet(t, scope, nullptr, 0, &count);
  if (failed(r)) return r;
  if (count == 0) return 0;
  auto* ids = static_cast<std::uint64_t*>(srv_MemoryAllocate(sizeof(std::uint64_t) * count));
  if (!ids) return answer(RES_NO_MEMORY, fid);
  r = tms_ChangedObjectsGet(t, scope, ids, count, &count);
  if (failed(r)) {
    // The array is not yet in the set at this point, so it must be released here or nobody could
    // release it.
    srv_MemoryDeallocate(ids);
    return r;
  }
  // Filled only after the second read succeeded. From here the array belongs to the caller, and it
  // comes from srv_MemoryAllocate.
  set->ids = ids;
  set->count = count;
  return 0;
}

// Calendar arithmetic of the IEC stamps: days since 1990-01-01.
constexpr std::int64_t kEpoch = 7305;  // 1990-01-01 counted from 1970-01-01
// The milliseconds of a stamp must stay below this, so the last valid value is 86399999.
constexpr std::uint32_t kDayMs = 86400000u;

// Days from 1970-01-01 to a date. The year is counted from March, which puts the leap day at its
// end, and 400 years always have 146097 days. For 1990-01-01 y becomes 1989, era 4, yoe 389, doy
// 306 and doe 142385; 584388 + 142385 - 719468 is 7305, the value of kEpoch.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The reverse of daysFromCivil, with the same March year. 7305 gives era 4, doe 142385, yoe 389,
// doy 306 and mp 10, which is January; the last term then adds the year taken off for January and
// February: 1990-01-01.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned monthDays(unsigned y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, because it is used as an index without a test.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// A version as its number major * 4096 + minor, from "major.minor" or the
// stored form of five hexadecimal digits. -1 for any other text.
std::int32_t versionNumber(const char* text, std::size_t n) {
  // Five characters without a point are the stored form: "02003" is 0x2003, or 8195, the same as
  // "2.3" (2 * 4096 + 3). A text such as "10.12" also has five characters, but its point sends it
  // to the decimal way below.
  if (n == 5 && std::strchr(text, '.') == nullptr) {
    std::int32_t v = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      // Only capital letters count as hexadecimal digits.
      if (digit < 0) return -1;
      v = v * 16 + digit;
    }
    return v >> 12 <= 255 ? v : -1;
  }
  std::int32_t major = 0, minor = 0;
  std::size_t i = 0, digits = 0;
  // The limit on digits keeps the sum small. A longer number stops the loop at a digit instead of
  // the point and is refused.
  for (; i < n && text[i] >= '0' && text[i] <= '9' && digits < 4; ++i, ++digits) major = major * 10 + (text[i] - '0');
  if (digits == 0 || i >= n || text[i] != '.') return -1;
  ++i;
  digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9' && digits < 5; ++i, ++digits) minor = minor * 10 + (text[i] - '0');
  // The text must end right after the minor number, so "1.2a" fails. The minor stays within 4095,
  // because a larger one would run into the major in major * 4096 + minor.
  if (digits == 0 || i != n || major > 255 || minor > 4095) return -1;
  return major * 4096 + minor;
}

}  // namespace

extern "C" {

uint64_t srv_TaskConnect(const char* database) {
  MORRIN_INJECT("srv_TaskConnect", F_CONNECT);
  std::uint64_t r = tms_DatabaseConnect(database);
  if (failed(r)) return r;
  // Registration and online modes belong to one connection. They are dropped only when the connect
  // succeeded; a failed one leaves the state as it was.
  connection() = Connection{};
  return 0;
}

uint64_t srv_TaskDisconnect(void) {
  MORRIN_INJECT("srv_TaskDisconnect", F_DISCONNECT);
  std::uint64_t r = tms_DatabaseDisconnect();
  if (failed(r)) return r;
  connection() = Connection{};
  return 0;
}

uint64_t srv_RegisterApp(void) {
  MORRIN_INJECT("srv_RegisterApp", F_REGISTER);
  // Registration is a flag and not a count: a second call without srv_UnregisterApp between is
  // answered with an error.
  if (connection().registered) return answer(SRV_APP_REGISTERED, F_REGISTER);
  connection().registered = true;
  return 0;
}

uint64_t srv_UnregisterApp(void) {
  MORRIN_INJECT("srv_UnregisterApp", F_UNREGISTER);
  if (!connection().registered) return answer(SRV_APP_NOT_REGISTERED, F_UNREGISTER);
  // The online modes are not touched by this.
  connection().registered = false;
  return 0;
}

// Sets the online mode of a CPU or replaces the one it has, and reports the earlier mode, or 0 if
// there was none. The object must be readable in t, though the mode itself is no part of the
// transaction.
uint64_t srv_OnlineModeBegin(uint16_t t, uint64_t cpu, int32_t mode, int32_t* previous) {
  MORRIN_INJECT("srv_OnlineModeBegin", F_ONLINE_BEGIN);
  if (previous) *previous = 0;
  const void* rec = nullptr;
  std::uint64_t r = tms_ObjectRead(t, cpu, &rec);
  if (failed(r)) return r;
  std::uint16_t kind = 0;
  // RES_NOT_FOUND is let through on purpose: the test of the kind below then decides, and the
  // caller gets RES_NOT_CPU.
  if (std::uint64_t k = tms_LiveObjectTypeGet(cpu, &kind); failed(k) && rms_ErrorIdGet(k) != RES_NOT_FOUND) return k;
  if (kind != OK_CPU) return answer(RES_NOT_CPU, F_ONLINE_BEGIN);
  if (mode != SRV_ONLINE_TEST && mode != SRV_ONLINE_PROCESS) return answer(RES_INVALID_VALUE, F_ONLINE_BEGIN);
  auto& online = connection().online;
  auto it = online.find(cpu);
  // Must be read before the assignment below overwrites the old mode.
  if (previous) *previous = it == online.end() ? 0 : it->second;
  online[cpu] = mode;
  return 0;
}

uint64_t srv_OnlineModeEnd(uint16_t t, uint64_t cpu, int32_t* previous) {
  MORRIN_INJECT("srv_OnlineModeEnd", F_ONLINE_END);
  if (previous) *previous = 0;
  const void* rec = nullptr;
  std::uint64_t r = tms_ObjectRead(t, cpu, &rec);
  if (failed(r)) return r;
  std::uint16_t kind = 0;
  if (std::uint64_t k = tms_LiveObjectTypeGet(cpu, &kind); failed(k) && rms_ErrorIdGet(k) != RES_NOT_FOUND) return k;
  if (kind != OK_CPU) return answer(RES_NOT_CPU, F_ONLINE_END);
  auto& online = connection().online;
  auto it = online.find(cpu);
  if (it == online.end()) return answer(SRV_NOT_ONLINE, F_ONLINE_END);
  if (previous) *previous = it->second;
  online.erase(it);
  return 0;
}

uint64_t srv_DoVerb(uint16_t t, int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                    uint16_t a6) {
  MORRIN_INJECT("srv_DoVerb", F_VERB);
  // The id comes in two halves, a1 low and a2 high. Each goes through uint32_t first, as a
  // negative a1 would otherwise spread its sign over the upper half: a1 = -1 and a2 = 1 give
  // 0x1FFFFFFFF.
  const std::uint64_t id = std::uint64_t(std::uint32_t(a1)) | std::uint64_t(std::uint32_t(a2)) << 32;
  switch (verb) {
    case SRV_VERB_OBJECT_CHECK: {
      // Arguments the verb does not use must be 0.
      if (a4 || a5 || a6) return answer(RES_INVALID_VALUE, F_VERB);
      std::uint64_t r = tms_ObjectAvail(t, id);
      if (failed(r)) return r;
      std::uint16_t kind = 0;
      if (std::uint64_t k = tms_LiveObjectTypeGet(id, &kind); failed(k) && rms_ErrorIdGet(k) != RES_NOT_FOUND) return k;
      // a3 is the kind expected; 0 accepts any.
      if (a3 && kind != a3) return answer(RES_WRONG_KIND, F_VERB);
      return 0;
    }
    case SRV_VERB_WRITE_CHECK:
      if (a3 || a4 || a5 || a6) return answer(RES_INVALID_VALUE, F_VERB);
      return tms_ObjectWriteCheck(t, id);
    default:
      return answer(SRV_VERB_UNKNOWN, F_VERB);
  }
}

uint64_t srv_ObjectSetGet(uint16_t t, GlObjectSet* set) {
  MORRIN_INJECT("srv_ObjectSetGet", F_SET);
  return objectSet(F_SET, t, TMS_CHANGES_ALL, set);
}

uint64_t srv_UnsyncObjectSetGet(uint16_t t, GlObjectSet* set) {
  MORRIN_INJECT("srv_UnsyncObjectSetGet", F_UNSYNC);
  return objectSet(F_UNSYNC, t, TMS_CHANGES_OWN_LEVEL, set);
}

// Builds the six-byte stamp: four bytes of milliseconds since midnight, then two bytes of days
// since 1990-01-01. 1990-01-02 00:00:01.500 gives 1500 and 1. After a refused time the stamp is
// all zero.
uint64_t TimestampSYStoIEC(TimeStamp* iec, GlSystemTime system) {
  MORRIN_INJECT("TimestampSYStoIEC", F_SYS_TO_IEC);
  if (!iec) return answer(RES_INVALID_VALUE, F_SYS_TO_IEC);
  std::memset(iec, 0, sizeof *iec);
  const GlSystemTime& s = system;
  // The month is tested before the day, so monthDays is never called with a month outside its
  // table.
  if (s.year < 1990 || s.month < 1 || s.month > 12 || s.day < 1 || s.day > monthDays(s.year, s.month) ||
      s.hour > 23 || s.minute > 59 || s.second > 59 || s.milliseconds > 999)
    return answer(SRV_BAD_TIME, F_SYS_TO_IEC);
  std::int64_t days = daysFromCivil(s.year, s.month, s.day) - kEpoch;
  // The day count has 16 bits, so the last day that fits is 2169-06-06.
  if (days > 0xFFFF) return answer(SRV_BAD_TIME, F_SYS_TO_IEC);
  std::uint32_t ms = ((s.hour * 60u + s.minute) * 60u + s.second) * 1000u + s.milliseconds;
  std::uint16_t d = static_cast<std::uint16_t>(days);
  std::memcpy(iec->bytes, &ms, 4);
  std::memcpy(iec->bytes + 4, &d, 2);
  return 0;
}

uint64_t TimestampIECtoSYS(GlSystemTime* system, const TimeStamp* iec) {
  MORRIN_INJECT("TimestampIECtoSYS", F_IEC_TO_SYS);
  if (!system || !iec) return answer(RES_INVALID_VALUE, F_IEC_TO_SYS);
  *system = GlSystemTime{};
  std::uint32_t ms = 0;
  std::uint16_t days = 0;
  std::memcpy(&ms, iec->bytes, 4);
  std::memcpy(&days, iec->bytes + 4, 2);
  // Only the milliseconds can be out of range; each 16-bit day count is a valid date.
  if (ms >= kDayMs) return answer(SRV_BAD_TIME, F_IEC_TO_SYS);
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  const std::int64_t z = kEpoch + days;
  civilFromDays(z, y, m, d);
  system->year = static_cast<std::uint16_t>(y);
  system->month = static_cast<std::uint16_t>(m);
  system->day = static_cast<std::uint16_t>(d);
  // Sunday is 0. For 1990-01-01, (7305 + 4) % 7 is 1, a Monday.
  system->dayOfWeek = static_cast<std::uint16_t>((z + 4) % 7);  // 1970-01-01 was a Thursday
  system->milliseconds = static_cast<std::uint16_t>(ms % 1000);
  system->second = static_cast<std::uint16_t>(ms / 1000 % 60);
  system->minute = static_cast<std::uint16_t>(ms / 60000 % 60);
  system->hour = static_cast<std::uint16_t>(ms / 3600000);
  return 0;
}

uint64_t srv_SfcLibVersionCheck(uint16_t t, uint64_t sfcType, uint16_t mode, const char* version) {
  MORRIN_INJECT("srv_SfcLibVersionCheck", F_SFC_VERSION);
  namespace bt = talvex::rec::block_type;
  const void* rec = nullptr;
  std::uint64_t r = tms_ObjectRead(t, sfcType, &rec);
  if (failed(r)) return r;
  std::uint32_t size = 0;
  if (r = tms_ObjectSizeGet(sfcType, &size); failed(r)) return r;
  std::uint16_t kind = 0;
  if (std::uint64_t k = tms_LiveObjectTypeGet(sfcType, &kind); failed(k) && rms_ErrorIdGet(k) != RES_NOT_FOUND) return k;
  // The size is tested before a field is read, as a shorter record would not reach to the end of
  // the version.
  if (kind != OK_BLOCK_TYPE || size < bt::version.end() || bt::typeClass.get(rec) != 1)
    return answer(RES_NOT_SFC, F_SFC_VERSION);
  if (mode != SRV_VERSION_EQUAL && mode != SRV_VERSION_AT_LEAST) return answer(RES_INVALID_VALUE, F_SFC_VERSION);
  // A null version gets length 0, which versionNumber refuses without reading the text. One of 16
  // or more characters is refused as well.
  std::size_t n = version ? strnlen(version, 16) : 0;
  std::int32_t wanted = n < 16 ? versionNumber(version, n) : -1;
  if (wanted < 0) return answer(RES_INVALID_VERSION, F_SFC_VERSION);
  char stored[6] = {};
  bt::version.get(rec, stored, sizeof stored);
  std::int32_t have = stored[0] ? versionNumber(stored, std::strlen(stored)) : 1;  // none: "0.1"
  if (have < 0) return answer(RES_INVALID_VERSION, F_SFC_VERSION);
  // The numbers compare in the order of major, then minor. With 2.3 stored (8195) and "2.1" wanted
  // (8193), SRV_VERSION_AT_LEAST succeeds and SRV_VERSION_EQUAL gives SRV_VERSION_DIFFERS.
  bool ok = mode == SRV_VERSION_EQUAL ? have == wanted : have >= wanted;
  return ok ? 0 : answer(SRV_VERSION_DIFFERS, F_SFC_VERSION);
}

}  // extern "C"
