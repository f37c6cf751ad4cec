// SFC texts out and back: the names of steps and transitions and the OS
// comments of comparisons of one controller, exported one element per call in
// a fixed record and imported from such a record into the element its
// surrogate names.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <morrin.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/comparison.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/step.h>
#include <records/transition.h>

#include "dl_string.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::sfc_texts {
namespace {

constexpr std::int32_t kExport = 0x31838;
constexpr std::int32_t kImport = 0x31839;

// Kind codes of the exchange record.
constexpr std::int32_t kCodeStep = 3, kCodeTransition = 4, kCodeComparison = 5;
constexpr std::int32_t kContainerType = 1, kContainerChart = 2;
// The store's answer when an object walk of a kind ends.
constexpr std::uint32_t kObjectsEnd = 36;
// Import refusals.
constexpr std::uint32_t kMixedRecord = 0x100C5;
// A name lookup: the name is free, taken, or cannot be checked.
constexpr std::uint32_t kNameFree = 24, kNameTaken = 0, kNameMalformed = 121;
// The longest name of a step or transition.
constexpr std::size_t kNameWidth = 16;

// The element kinds in the order they are exported, ended by 0.
constexpr std::uint16_t kKinds[] = {OK_STEP, OK_TRANSITION, OK_COMPARISON, 0};

// The export's iteration, kept between its calls.
struct ExportCursor {
  bool started = false;
  std::uint64_t resource = 0;
  std::int32_t objectMode = MODE_FIRST;
  std::size_t kind = 0;
  std::uint8_t objects[8] = {};  // the store's position within one kind
};
alignas(8) thread_local ExportCursor g_export;

// The parent over LK_ELEMENT; a missing one ends the climb with 0.
std::uint64_t climb(Call& c, std::uint64_t child, std::uint64_t* parent, std::uint16_t at) {
  *parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, child, parent);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, at);
  if (failed(r)) return c.callee(r, at);
  return 0;
}

// Climbs from an element over LK_ELEMENT until one of the given kinds.
std::uint64_t climbTo(Call& c, std::uint64_t from, std::initializer_list<std::uint32_t> kinds, std::uint64_t* found,
                      std::uint16_t at) {
  std::uint64_t here = from;
  for (int depth = 0; depth < 1024; ++depth) {
    if (std::uint64_t f = climb(c, here, &here, at)) return f;
    if (isAnyOf(kindOf(here), kinds)) {
      *found = here;
      return 0;
    }
  }
  return c.fail(RES_DB_INCONSISTENT, at);
}

// The label of a step or transition: its name, else its number.
std::uint64_t labelOf(Call& c, std::uint64_t element, char* label, std::size_t size, char* name, std::uint16_t at) {
  const void* rec = nullptr;
  const bool step = kindOf(element) == OK_STEP;
  if (std::uint64_t r = recordRead(c.t(), element, step ? OK_STEP : OK_TRANSITION,
                                   step ? rec::step::kSize : rec::transition::kSize, &rec);
      failed(r))
    return c.callee(r, at);
  const rec::Text& field = step ? rec::step::name : rec::transition::name;
  char own[kNameWidth + 1] = {};
  field.get(rec, own, sizeof own);
  if (name) std::memcpy(name, own, sizeof own);
  if (own[0]) {
    copyText(label, size, own, kNameWidth);
  } else {
    const unsigned number = step ? rec::step::number.get(rec) : rec::transition::number.get(rec);
    std::snprintf(label, size, "%u", number);
  }
  return 0;
}

// Whether a text ends within a field of size bytes.
bool endsIn(const char* field, std::size_t size) { return strnlen(field, size) < size; }

// Reads the surrogate text of the record: a signed decimal number, with
// leading blanks and a sign allowed. False for a text that is no number.
bool surrogateOf(const char* text, std::size_t size, std::uint64_t* id) {
  if (!endsIn(text, size)) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *id = static_cast<std::uint64_t>(value);
  return true;
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_TextAttributesExport(int32_t mode, TvObjectId start, OutTextAttributes* record,
                                            TvTransaction t) {
  if (record) std::memset(record, 0, sizeof *record);
  Call c(kExport, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 90);
  ExportCursor& cur = g_export;
  if (mode == MODE_FIRST) {
    cur = ExportCursor{};
    ExportCursor next;
    if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), start, &next.resource); failed(r))
      return c.callee(r, 1);
    next.started = true;
    cur = next;
  } else if (mode != MODE_NEXT || !cur.started) {
    return c.fail(RES_INVALID_VALUE, 2);
  }
  std::uint64_t element = 0;
  for (;;) {
    if (kKinds[cur.kind] == 0) return c.end(RES_NO_ITEM, 3);
    std::uint64_t r = tms_ObjectsGet(c.t(), cur.objectMode, cur.resource, kKinds[cur.kind], cur.objects, &element);
    if (errorId(r) == kObjectsEnd) {
      ++cur.kind;
      cur.objectMode = MODE_FIRST;
      std::memset(cur.objects, 0, sizeof cur.objects);
      continue;
    }
    if (failed(r)) return c.callee(r, 4);
    cur.objectMode = MODE_NEXT;
    break;
  }

  // The element's surrogate as a signed decimal number.
  char surrogate[TMS_SURROGATE_SIZE] = {};
  tms_ObjectIdToSurrogate(element, surrogate);
  const std::uint64_t value = std::strtoull(surrogate + 1, nullptr, 16);
  std::snprintf(record->surrogate, sizeof record->surrogate, "%" PRId64, static_cast<std::int64_t>(value));

  std::uint64_t holder = element;  // the step or transition the sequence is found from
  switch (kindOf(element)) {
    case OK_STEP:
    case OK_TRANSITION: {
      const bool step = kindOf(element) == OK_STEP;
      record->elementKind = step ? kCodeStep : kCodeTransition;
      char name[kNameWidth + 1] = {};
      if (std::uint64_t f = labelOf(c, element, record->label, sizeof record->label, name, 5); failed(f)) return f;
      std::memcpy(record->name, name, sizeof name);
      break;
    }
    case OK_COMPARISON: {
      record->elementKind = kCodeComparison;
      const void* rec = nullptr;
      if (std::uint64_t r = recordRead(c.t(), element, OK_COMPARISON, rec::comparison::kSize, &rec); failed(r))
        return c.callee(r, 6);
      // The stored comment is read within the record's text field.
      std::uint32_t length = rec::comparison::commentLen.get(rec);
      if (length > sizeof record->text - 1) length = sizeof record->text - 1;
      if (length)
        if (std::uint64_t r = srv_VarStringGet(c.t(), element, length, record->text); failed(r)) {
          std::memset(record, 0, sizeof *record);
          return c.callee(r, 7);
        }
      record->text[length] = '\0';
      if (std::uint64_t f = climbTo(c, element, {OK_TRANSITION, OK_SEQ_TRIGGER}, &holder, 8); failed(f)) {
        std::memset(record, 0, sizeof *record);
        return f;
      }
      if (kindOf(holder) == OK_TRANSITION)
        if (std::uint64_t f = labelOf(c, holder, record->label, sizeof record->label, nullptr, 9); failed(f)) {
          std::memset(record, 0, sizeof *record);
          return f;
        }
      break;
    }
    default:
      std::memset(record, 0, sizeof *record);
      return c.fail(RES_DB_INCONSISTENT, 10);
  }

  std::uint64_t sequence = 0, container = 0;
  std::uint64_t f = climbTo(c, holder, {OK_SEQ}, &sequence, 11);
  if (!failed(f)) f = climbTo(c, sequence, {OK_SFC_BODY, OK_BLOCK_TYPE}, &container, 12);
  const void* rec = nullptr;
  if (!failed(f)) {
    if (std::uint64_t r = recordRead(c.t(), sequence, OK_SEQ, rec::seq::kSize, &rec); failed(r)) f = c.callee(r, 13);
  }
  if (!failed(f)) {
    rec::seq::name.get(rec, record->sequenceName, sizeof record->sequenceName);
    const bool body = kindOf(container) == OK_SFC_BODY;
    if (std::uint64_t r = recordRead(c.t(), container, body ? OK_SFC_BODY : OK_BLOCK_TYPE,
                                     body ? rec::sfc_body::kSize : rec::block_type::kSize, &rec);
        failed(r)) {
      f = c.callee(r, 14);
    } else {
      record->containerKind = body ? kContainerChart : kContainerType;
      if (body)
        rec::sfc_body::name.get(rec, record->containerName, sizeof record->containerName);
      else
        rec::block_type::name.get(rec, record->containerName, sizeof record->containerName);
    }
  }
  if (failed(f)) {
    std::memset(record, 0, sizeof *record);
    return f;
  }
  return c.ok();
}

TALVEX_API TvResult gl_TextAttributesImport(TvObjectId start, const OutTextAttributes* record, TvTransaction t) {
  Call c(kImport, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 90);
  // The record comes from outside: every text must end within its field and
  // a name must fit the element's name field.
  if (!endsIn(record->name, sizeof record->name) || !endsIn(record->text, sizeof record->text))
    return c.fail(RES_INVALID_VALUE, 91);
  if (std::strlen(record->name) > kNameWidth) return c.fail(RES_INVALID_VALUE, 92);
  std::uint64_t id = 0;
  if (!surrogateOf(record->surrogate, sizeof record->surrogate, &id)) return c.fail(RES_INVALID_VALUE, 93);

  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), start, &resource); failed(r)) return c.callee(r, 1);
  char surrogate[TMS_SURROGATE_SIZE] = {};
  tms_ObjectIdToSurrogate(id, surrogate);
  std::uint64_t element = 0;
  std::uint64_t r = tms_SurrogateToObjectId(c.t(), surrogate, TMS_SURROGATE_SCOPE_CPU, 0, &element);
  if (errorId(r) == RES_NOT_FOUND) return c.fail(RES_OBJECT_GONE, 3);
  if (failed(r)) return c.callee(r, 2);
  r = tms_ObjectAvail(c.t(), element);
  if (errorId(r) == RES_OBJECT_GONE) return c.fail(RES_OBJECT_GONE, 3);
  if (failed(r)) return c.callee(r, 4);
  // The element must lie in the start object's controller.
  std::uint64_t inside = 0;
  r = tms_SurrogateToObjectId(c.t(), surrogate, TMS_SURROGATE_SCOPE_CPU, resource, &inside);
  if (errorId(r) == RES_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 5);
  if (failed(r)) return c.callee(r, 5);

  const std::uint16_t kind = kindOf(element);
  if (kind != OK_STEP && kind != OK_TRANSITION && kind != OK_COMPARISON) return c.fail(RES_WRONG_KIND, 6);
  const bool named = kind == OK_STEP || kind == OK_TRANSITION;
  if (named && record->text[0]) return c.fail(kMixedRecord, 7);
  if (!named && record->name[0]) return c.fail(kMixedRecord, 7);

  if (named) {
    const rec::Text& field = kind == OK_STEP ? rec::step::name : rec::transition::name;
    const std::size_t size = kind == OK_STEP ? rec::step::kSize : rec::transition::kSize;
    const void* current = nullptr;
    if (r = recordRead(c.t(), element, kind, size, &current); failed(r)) return c.callee(r, 8);
    if (field.equals(current, record->name)) return c.ok();  // nothing changes
    if (record->name[0]) {
      r = srv_NameCheck(c.t(), record->name, kind, element, 0, 0, 0);
      if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 9);
      if (failed(r)) return c.callee(r, 10);
      std::uint64_t sequence = 0;
      if (std::uint64_t f = climbTo(c, element, {OK_SEQ}, &sequence, 11); failed(f)) return f;
      char name[68] = {};
      std::memcpy(name, record->name, std::strlen(record->name));
      std::uint64_t holder = 0;
      r = srv_ObjectNameExist(c.t(), name, kind, sequence, &holder);
      const std::uint32_t e = errorId(r);
      if (e == kNameTaken || e == kNameMalformed) return c.fail(RES_NAME_IN_USE, 12);
      if (e != kNameFree) return c.callee(r, 13);
    }
    if (r = srv_TimestampUpdate(c.t(), element, 1, 0); failed(r)) return c.callee(r, 14);
    void* rec = nullptr;
    if (r = lookup::writeRecord(c.t(), element, kind, size, &rec); failed(r)) return c.callee(r, 15);
    field.set(rec, record->name);
    return c.ok();
  }

  const void* current = nullptr;
  if (r = recordRead(c.t(), element, OK_COMPARISON, rec::comparison::kSize, &current); failed(r))
    return c.callee(r, 16);
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(record->text));
  if (std::uint64_t w = srv_TimestampUpdate(c.t(), element, 1, 0); failed(w)) return c.callee(w, 17);
  if (r = srv_VarStringSet(c.t(), element, length, record->text); failed(r)) return c.callee(r, 18);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::sfc_texts
