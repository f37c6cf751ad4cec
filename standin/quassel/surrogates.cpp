// Surrogates (the text form of an object id), object paths and the substring
// exchange and positions of the string functions.
#include <quassel.h>
#include <quassel/substrings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "answer.h"
#include "records/cpu.h"
#include "records/project.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;
using talvex::quassel::answer;

namespace {

// Converts object ids to and from a fixed-width text form, builds a path from project and CPU
// names, and edits or searches C strings in place. The object functions look ids up in the shared
// store after checking the caller's read handle, and rely on two helpers that climb the owner
// chain to find the project or CPU. The string functions touch no store and work on the caller's
// buffers. Failures mostly leave through answer, paired with a code naming the function.
enum : std::int32_t { F_SURROGATE = 0xF0090, F_PATH, F_SUBSTRING, F_SUBSTRING_POS, F_STRING_LEN };

// "S" and the id in 16 hexadecimal digits.
constexpr char kPrefix = 'S';
constexpr std::size_t kDigits = 16;

// The project an object belongs to (a project itself), 0 for none.
std::uint64_t projectOf(const Object* o) {
  auto& s = store();
  for (; o; o = o->owner ? s.find(o->owner) : nullptr)
    if (o->kind == OK_PROJECT) return o->id;
  return 0;
}

// The CPU an object belongs to (a CPU itself): the first CPU up the owners, or
// the replication of the first program.
std::uint64_t cpuOf(const Object* o) {
  auto& s = store();
  for (; o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (o->kind == OK_CPU) return o->id;
    // A program ends the climb: its CPU is reached through the replication link, not through its
    // owners.
    if (o->kind == OK_PROGRAM) return s.inverse(ILK_REPLICATION, o->id);
  }
  return 0;
}

}  // namespace

extern "C" {

void tms_ObjectIdToSurrogate(uint64_t id, char* surrogate) {
  if (!surrogate) return;
  std::snprintf(surrogate, TMS_SURROGATE_SIZE, "%c%016llX", kPrefix, static_cast<unsigned long long>(id));
}

// Once the handle and pointers pass, a failure leaves *id at 0; the parsed value is stored only
// after the object is found and the scope test passes.
uint64_t tms_SurrogateToObjectId(uint16_t t, const char* surrogate, int32_t scope, uint64_t context, uint64_t* id) {
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_SURROGATE);
  if (!surrogate || !id) return answer(TMS_BAD_ARGUMENT, F_SURROGATE);
  *id = 0;
  if (scope != TMS_SURROGATE_SCOPE_CPU && scope != TMS_SURROGATE_SCOPE_PROJECT)
    return answer(TMS_BAD_ARGUMENT, F_SURROGATE);
  // Reading at most 18 bytes is enough to tell the required 17 characters from a longer text,
  // without running on through an unterminated buffer.
  if (strnlen(surrogate, kDigits + 2) != kDigits + 1 || surrogate[0] != kPrefix)
    return answer(TMS_BAD_ARGUMENT, F_SURROGATE);
  std::uint64_t value = 0;
  for (std::size_t i = 1; i <= kDigits; ++i) {
    char c = surrogate[i];
    // Lowercase digits are refused, matching the uppercase that tms_ObjectIdToSurrogate writes.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return answer(TMS_BAD_ARGUMENT, F_SURROGATE);
    // Sixteen digits of 4 bits fill the 64-bit value exactly, so nothing is shifted out. A tail of
    // 1A gives 1, then 1 * 16 + 10 = 26.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  const Object* o = s.find(value);
  if (!o) return answer(RES_NOT_FOUND, F_SURROGATE);
  // A context of 0 skips the scope comparison, though scope must still be one of the two known
  // values.
  if (context) {
    const Object* c = s.find(context);
    if (!c) return answer(RES_NOT_FOUND, F_SURROGATE);
    bool inside = scope == TMS_SURROGATE_SCOPE_CPU ? cpuOf(o) == cpuOf(c) : projectOf(o) == projectOf(c);
    if (!inside) return answer(RES_NOT_FOUND, F_SURROGATE);
  }
  *id = value;
  return 0;
}

uint64_t tms_ObjectPathGet(uint16_t t, uint64_t id, char* path, uint32_t size) {
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_PATH);
  if (!path || size == 0) return answer(TMS_BAD_ARGUMENT, F_PATH);
  const Object* o = s.find(id);
  if (!o) return answer(RES_NOT_FOUND, F_PATH);
  const Object* project = s.find(projectOf(o));
  // The record must reach the end of the name field before it is read. A project is required,
  // whereas a missing CPU just leaves its part off the path.
  if (!project || project->record.size() < talvex::rec::project::name.end())
    return answer(DOTS_NO_REPRESENTATIVE, F_PATH);
  char name[talvex::rec::project::name.width + 1];
  talvex::rec::project::name.get(project->record.data(), name, sizeof name);
  std::string text = name;
  if (const Object* cpu = s.find(cpuOf(o))) {
    if (cpu->record.size() >= talvex::rec::cpu::name.end()) {
      char cpuName[talvex::rec::cpu::name.width + 1];
      talvex::rec::cpu::name.get(cpu->record.data(), cpuName, sizeof cpuName);
      text += '\\';
      text += cpuName;
    }
  }
  // size counts the terminator: "P\C" needs 4 bytes. A path that does not fit is refused whole,
  // with nothing written.
  if (text.size() + 1 > size) return answer(TMS_BAD_ARGUMENT, F_PATH);
  std::memcpy(path, text.c_str(), text.size() + 1);
  return 0;
}

uint64_t rms_SubStringExchange(char* text, const char* from, const char* to, uint32_t size) {
  if (!text || !from || !to || !*from) return answer(TMS_BAD_ARGUMENT, F_SUBSTRING);
  std::size_t length = std::strlen(text);
  // With size 0 the result may be no longer than the original text.
  std::size_t room = size ? size : length + 1;  // bytes the result may take, terminator included
  std::size_t fromLength = std::strlen(from);
  std::string out;
  // Scans the original while building a copy, so inserted text is never matched again and matches
  // do not overlap: "aaa" with "aa" replaced by "b" becomes "ba". On failure text stays unchanged.
  for (std::size_t i = 0; i < length;) {
    if (std::strncmp(text + i, from, fromLength) == 0) {
      out += to;
      i += fromLength;
    } else {
      out += text[i++];
    }
  }
  if (out.size() + 1 > room) return answer(TMS_BAD_ARGUMENT, F_SUBSTRING);
  std::memcpy(text, out.c_str(), out.size() + 1);
  return 0;
}

uint64_t rms_SubStringLastPosGet(const char* text, const char* sub, int32_t* position) {
  if (!text || !sub || !*sub || !position) return answer(TMS_BAD_ARGUMENT, F_SUBSTRING_POS);
  *position = -1;
  std::string_view whole(text), part(sub);
  // Positions are zero-based byte offsets: the last "ab" in "abab" is at 2.
  std::size_t at = whole.rfind(part);
  if (at == std::string_view::npos) return answer(TMS_NOT_FOUND_SUBSTRING, F_SUBSTRING_POS);
  *position = static_cast<std::int32_t>(at);
  return 0;
}

uint16_t rms_SubStringFirstPosGet(const char* text, const char* sub, uint16_t from) {
  if (!text || !sub || !*sub) return TMS_SUBSTRING_ABSENT;
  std::string_view whole(text), part(sub);
  if (from > whole.size()) return TMS_SUBSTRING_ABSENT;
  std::size_t at = whole.find(part, from);
  // The absent value doubles as the failure result, so a match at or beyond it cannot be reported
  // as a position.
  if (at == std::string_view::npos || at >= TMS_SUBSTRING_ABSENT) return TMS_SUBSTRING_ABSENT;
  return static_cast<std::uint16_t>(at);
}

uint64_t rms_StringLenSet(char* text, uint32_t length) {
  if (!text) return answer(TMS_BAD_ARGUMENT, F_STRING_LEN);
  // Only shortens; the length test keeps the write inside the existing string. "abcdef" with
  // length 3 becomes "abc".
  if (std::strlen(text) > length) text[length] = 0;
  return 0;
}

}  // extern "C"
