// The identity checks: how far the stored block type differs from a
// generator's type-interface list, graded as identical, attributes differ,
// operator-control data differ or interface differs.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gl_types.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/author_object.h>
#include <records/block_type.h>
#include <records/para_type.h>

#include "dl_string.h"
#include "gl_error.h"
#include "typ_lists.h"

namespace talvex::typ::identity {

namespace {

namespace bt = rec::block_type;
namespace pt = rec::para_type;

constexpr std::int32_t kCheck = 0xa0078;
constexpr std::int32_t kCheckV81 = 0xa0079;
// The table keeps an unused slot 0, so its size is one more than the parameters it holds: the walk
// fails when 8192 are stored and memberNext still delivers another.
constexpr std::size_t kMaxParas = 8192;
// Bounds the tasks counted for the stored type and also the tasks the V8_1 rules resolve from the
// list.
constexpr std::size_t kTaskSlots = SRV_TASK_SLOTS;

// The identity state: a difference raises it to its severity; 1 only while it
// is 0; 3 ends the walk.
struct State {
  std::int32_t value = 0;
  // The result does not depend on the order of differences: 1 then 2 gives 2, and 2 then 1 stays
  // 2.
  void raise(std::int32_t severity) {
    if (severity == 1 && value != 0) return;
    if (severity > value) value = severity;
  }
  bool over() const { return value >= 3; }
};

// The default branch takes 3 and also whatever other value a comparison service leaves in the
// state it is handed.
std::uint32_t gradeOf(std::int32_t state) {
  switch (state) {
    case 0: return RES_OK;
    case 1: return RES_TYPE_ATTR_DIFFERS;
    case 2: return RES_TYPE_MC_DIFFERS;
    default: return RES_TYPE_INTERFACE_DIFFERS;
  }
}

// What the check saved of the stored type.
struct Stored {
  // The text buffers have one byte more than the text they hold, for the terminator. text8 is the
  // exception: eight raw bytes that must be compared with memcmp, not as a string.
  std::uint64_t type = 0;
  char name[25] = {};
  char comment[81] = {};
  std::uint8_t text8[8] = {};
  char version[6] = {};
  std::uint8_t b447 = 0, b446 = 0, b448 = 0, b444 = 0, b465 = 0, b165 = 0;
  std::int32_t typeMc = 0;
  char text40[41] = {};
  std::int32_t resKind = 0;
  std::uint16_t resNumber = 0;
  std::uint64_t resource = 0;
  std::uint8_t pair[2] = {};
};

// A task of the type that matches an entry: by its own name, or by the number
// of the OB it is mapped onto.
std::uint64_t taskMatch(std::uint16_t t, std::uint64_t type, const std::string& name, bool hasNumber,
                        std::uint16_t number, std::uint64_t* match) {
  *match = 0;
  // The server keeps its place in this buffer, so the same one has to be passed from MODE_FIRST
  // through the MODE_NEXT calls.
  std::uint8_t iterator[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t task = 0;
    std::uint64_t r = srv_BlockTypeAsTasksGet(t, mode, type, srv_FilterPeriodicAsTasks, iterator, &task);
    std::uint32_t e = errorId(r);
    // 43 ends the walk without a task, while 168 delivers the last task together with the end.
    // Returning 0 here leaves match at 0, which callers read as no match and not as a failure.
    if (e == 43) return 0;
    if (e != 0 && e != 168) return r;
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t, task, &rec); failed(x)) return x;
    char taskName[23] = {};
    rec::as_task::name.get(rec, taskName, sizeof taskName);
    bool same = std::strncmp(taskName, name.c_str(), 22) == 0;
    // The mapping is read just when the name did not decide. An entry "OB35" therefore also
    // matches a task with another name that is mapped onto number 35.
    if (!same && hasNumber) {
      SrvMappingResults m;
      if (std::uint64_t x = srv_MappingResultsGet(t, task, &m, 0); failed(x)) return x;
      same = m.mapped && m.part.task.number == number;
    }
    if (same) {
      *match = task;
      return 0;
    }
    // Tested after the comparison, because the task that came with 168 still had to be looked at.
    if (e == 168) return 0;
  }
}

// Trims a task entry's name of blanks in place and brings it to 22 characters.
std::string taskName(char* field) {
  // The field must have room for 23 bytes, since the memset below clears 22 characters and the
  // terminator. The caller's list is changed: "  OB1 " becomes "OB1" followed by zeros.
  std::size_t n = strnlen(field, 22);
  std::size_t a = 0;
  while (a < n && field[a] == ' ') ++a;
  while (n > a && field[n - 1] == ' ') --n;
  // Copied out before the field is cleared, as the trimmed text still lies inside that field.
  std::string name(field + a, n - a);
  std::memset(field, 0, 23);
  std::memcpy(field, name.data(), name.size());
  return name;
}

// Works in three stages. It first loads the stored type, its tasks and its parameters, then walks
// the list and compares entry by entry, raising the state. Last come the checks that need the
// whole list: missing parameters, attributes of the last parameter and the task sets. L supplies
// the entry layout and the accessors, and L::kV81 picks the stricter or looser rule where the two
// checks part. Real errors return at once; differences only raise the state, which becomes the
// result at the end.
template <typename L>
std::uint64_t identityCheck(Call& c, std::uint64_t cpu, typename L::Entry* list, std::int32_t* flags) {
  using Entry = typename L::Entry;
  const std::uint16_t t = c.t();
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 2);
  State state;
  Stored s;
  const Entry* header = list;

  // The stored type.
  {
    // The first entry is taken as the header, and its name is what selects the stored type within
    // the program of the CPU.
    std::string name = fixedText(header->name, 24);
    std::uint64_t r = srv_BlockTypeIdGet(t, program, name.c_str(), &s.type);
    // A type that does not exist is an outcome of the check, so it ends the call with its own
    // result and is not passed on as a server error.
    if (errorId(r) == SRV_NOT_FOUND) return c.end(RES_TYPE_NOT_FOUND, 3);
    if (failed(r)) return c.callee(r, 3);
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t, s.type, &rec); failed(x)) return c.callee(x, 4);
    // The record must be long enough for the fields read below; a shorter one is reported as an
    // inconsistent database.
    if (!recordHolds(s.type, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, 4);
    bt::name.get(rec, s.name, sizeof s.name);
    bt::comment.get(rec, s.comment, sizeof s.comment);
    std::memcpy(s.text8, static_cast<const std::uint8_t*>(rec) + 200, 8);
    bt::version.get(rec, s.version, sizeof s.version);
    s.b447 = bt::renameAllowed.get(rec);
    s.b446 = bt::flagC.get(rec);
    s.b448 = bt::operatorFlag.get(rec);
    s.b444 = bt::flagA.get(rec);
    s.b465 = bt::graphicType.get(rec);
    s.b165 = bt::poPerInstance.get(rec);
    std::uint8_t body = bt::typeClass.get(rec);
    std::uint64_t author = bt::authorId.get(rec);
    if (L::kV81) {
      if (s.b448 == 1) return c.fail(RES_OPERATOR_TYPE, 5);
      std::int32_t f = 0;
      std::uint64_t b = gl_FBehaviourCheckV7_1(s.type, &f, t);
      if (failed(b)) {
        rms_ErrorHandler(b);
        return c.callee(b, 5);
      }
      // Bit 0 of flags is set here by the behaviour check, and once more in the walk when a marked
      // input has another name. It is reported beside the grade and does not raise the state.
      if (f) *flags |= 1;
    }
    // An absent attribute is no error; typeMc starts at 0 for that case and is later compared with
    // the header's number.
    if (std::uint64_t x = srv_AttrGet(t, s.type, "Y5_m_c", &s.typeMc); failed(x) && errorId(x) != SRV_ATTR_ABSENT)
      return c.callee(x, 6);
    // This leaves through fail before the list is walked, so the attribute result can arise here
    // without a graded comparison.
    if (body != 0) return c.fail(RES_TYPE_ATTR_DIFFERS, 6);
    if (author) {
      const void* a = nullptr;
      if (std::uint64_t x = tms_ObjectRead(t, author, &a); failed(x)) return c.callee(x, 7);
      // Unlike the type record, an author record that is too short is tolerated: text40 stays
      // empty and is compared as empty.
      if (recordHolds(author, rec::author_object::kSize)) rec::author_object::author.get(a, s.text40, sizeof s.text40);
    }
    // The mapping gives the resource kind and number for the header entry, and the mapped object
    // whose record the stamp entry is compared with.
    SrvMappingResults m;
    if (std::uint64_t x = srv_MappingResultsGet(t, s.type, &m, 0); failed(x)) return c.callee(x, 8);
    s.resKind = m.part.blockType.resourceKind;
    s.resNumber = m.part.blockType.resourceNumber;
    s.resource = m.mappedObjectId;
    std::uint8_t a6[6] = {}, b6[6] = {};
    // Two different stamps raise the state to 2 before the walk starts, so differences of severity
    // 1 found later no longer show. A type without such a stamp passes.
    std::uint64_t st = srv_AlarmModificationTimestampGet(t, s.type, a6, b6, L::kV81 ? 0 : 1);
    if (!failed(st)) {
      if (std::memcmp(a6, b6, 6) != 0) state.raise(2);
    } else if (errorId(st) != SRV_NO_ALARM_STAMP) {
      return c.callee(st, 9);
    }
  }

  // The stored tasks.
  std::vector<std::uint64_t> storedTasks;
  // The plain check compares numbers of tasks and needs just this count. The V8_1 check walks with
  // no filter and also keeps the ids, to match them one by one at the end.
  std::size_t storedTaskCount = 0;
  {
    std::uint8_t iterator[8] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t task = 0;
      std::uint64_t r = srv_BlockTypeAsTasksGet(t, mode, s.type, L::kV81 ? srv_NoFilter : srv_FilterPeriodicAsTasks,
                                                iterator, &task);
      std::uint32_t e = errorId(r);
      if (e == 43) break;
      if (e != 0 && e != 168) return c.callee(r, 10);
      // Counted before the test, so exactly kTaskSlots tasks are still accepted.
      if (++storedTaskCount > kTaskSlots) return c.fail(RES_INVALID_VALUE, 10);
      if (L::kV81) storedTasks.push_back(task);
      if (e == 168) break;
    }
  }

  // The stored parameters: by class, EN and ENO left out.
  std::vector<std::uint64_t> table(1, 0);
  // Indexed by class: 1 input, 2 output, 3 in/out. next holds the table index of the next stored
  // parameter of a class. With two inputs and one output the table is 0, I1, I2, O1, so next[1] is
  // 1 and next[2] is 3. Because next is simply stepped by one, the server's walk must deliver the
  // parameters of a class one after the other.
  std::size_t count[4] = {}, next[4] = {};
  std::uint8_t pair[2] = {};
  {
    std::uint8_t walk[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t p = 0;
      std::uint64_t r = memberNext(t, mode, s.type, walk, &p);
      // 35 means that no member is left. 165 still comes with a member, which is handled like the
      // others before the walk goes on.
      if (errorId(r) == 35) break;
      if (failed(r) && errorId(r) != 165) return c.callee(r, 11);
      if (table.size() > kMaxParas) return c.fail(RES_DB_INCONSISTENT, 11);
      const void* rec = nullptr;
      if (std::uint64_t x = tms_ObjectRead(t, p, &rec); failed(x)) return c.callee(x, 12);
      if (!recordHolds(p, pt::kSize)) return c.fail(RES_DB_INCONSISTENT, 12);
      // The pair is taken from the last multi-pin parameter met and is compared with the header
      // entry when flag446 is 1.
      if (pt::multiPin.get(rec) == 1) {
        pair[0] = pt::pinCount.get(rec);
        pair[1] = pt::multiPinByte.get(rec);
      }
      std::uint8_t cls = pt::direction.get(rec);
      char name[25];
      pt::name.get(rec, name, sizeof name);
      // The class counts as well as the name: an output called EN stays in the table and needs an
      // entry in the list.
      if ((cls == 1 && equalsAsciiNoCase(name, "EN")) || (cls == 2 && equalsAsciiNoCase(name, "ENO"))) continue;
      table.push_back(p);
      if (cls >= 1 && cls <= 3) {
        // The first parameter of a class fixes where that class starts; the ones after it only
        // raise the count.
        if (count[cls]++ == 0) next[cls] = table.size() - 1;
      }
    }
  }

  // The walk over the entries.
  std::size_t seen[4] = {}, flagged[4] = {};
  // pendingUda and flag100 are debts of the parameter just compared. A TEK_UDA entry clears them;
  // if the next parameter or the end of the list comes first, they count as differences.
  std::int32_t pendingUda = 0, udaSeverity = 0, flag100 = 0;
  // The object whose attributes are still to be checked, with its entry. It starts as the type and
  // its header, so the first parameter triggers the check of the type's own attributes.
  std::uint64_t previous = s.type;
  const Entry* previousEntry = header;
  std::int32_t previousClass = 0;
  std::uint64_t previousStored = 0;
  std::vector<std::string> taskNames;
  std::size_t taskEntries = 0;
  std::int32_t headerResKind = header->u.header.resKind;

  auto classOf = [](std::int32_t kind) { return kind == TEK_INPUT ? 1 : kind == TEK_OUTPUT ? 2 : kind == TEK_INOUT ? 3 : 0; };

  // The task rules of one entry (the plain check in the walk, V8_1 after it).
  std::vector<std::uint64_t> resolved;
  // Compares one task entry with the stored tasks. The plain check counts the entry and looks for
  // a match among the type's tasks. The V8_1 check turns it into a task id in resolved, so that
  // the two sets can be compared at the end. A missing match raises 1, while a name used twice
  // fails the call.
  auto taskRule = [&](Entry* e, std::uint16_t location) -> std::uint64_t {
    std::string name = taskName(e->name);
    // Compared after trimming, so " OB1" and "OB1" are the same task twice.
    for (const std::string& earlier : taskNames)
      if (earlier == name) return c.fail(RES_TASK_TWICE, location);
    taskNames.push_back(name);
    std::uint16_t number = 0;
    std::uint64_t nr = srv_NumberFromNameExtract(t, name.c_str(), "OB", &number);
    // A name without an OB number is allowed; it can then match by name alone.
    if (failed(nr) && errorId(nr) != SRV_NO_NUMBER) return c.callee(nr, location);
    bool hasNumber = !failed(nr);
    std::uint64_t match = 0;
    if (!L::kV81) {
      if (++taskEntries > storedTaskCount) state.raise(1);
      if (std::uint64_t r = taskMatch(t, s.type, name, hasNumber, number, &match); failed(r)) return c.callee(r, location);
      if (!match) state.raise(1);
      return 0;
    }
    std::uint64_t task = 0;
    std::uint64_t r = srv_AsTaskIdGet(t, name.c_str(), program, &task);
    // The program has no task of this name, but the type may be on a task mapped onto the same OB
    // number. That task is then the one recorded.
    if (errorId(r) == SRV_NOT_FOUND) {
      if (std::uint64_t x = taskMatch(t, s.type, name, hasNumber, number, &match); failed(x)) return c.callee(x, location);
      if (!match) {
        state.raise(1);
      } else {
        if (resolved.size() >= kTaskSlots) return c.fail(RES_INVALID_VALUE, location);
        resolved.push_back(match);
      }
      return 0;
    }
    if (failed(r)) return c.callee(r, location);
    std::int32_t periodic = 0;
    if (std::uint64_t x = srv_SelectPeriodicAsTasks(t, task, &periodic); failed(x)) return c.callee(x, location);
    // A periodic task is accepted here without a match against the type and does not enter
    // resolved.
    if (periodic) return 0;
    if (resolved.size() >= kTaskSlots) return c.fail(RES_INVALID_VALUE, location);
    resolved.push_back(task);
    // More resolved tasks than stored ones is already a difference, whatever the ids are.
    if (resolved.size() > storedTasks.size()) state.raise(1);
    if (std::uint64_t x = taskMatch(t, s.type, name, hasNumber, number, &match); failed(x)) return c.callee(x, location);
    if (!match) state.raise(1);
    return 0;
  };

  Entry* cursor = list;
  while (cursor && !state.over()) {
    Entry* e = cursor;
    bool advance = true;
    std::int32_t cls = classOf(e->kind);
    // Such an entry describes the parameter before it again, so it takes over class and stored id
    // and uses up no table slot.
    if (e->kind == TEK_SAME_PARA) cls = previousClass;
    std::uint64_t stored = 0;
    if (e->kind == TEK_INPUT || e->kind == TEK_OUTPUT || e->kind == TEK_INOUT) {
      // One entry more than stored, such as a third input where the type has two, is an interface
      // difference. This break leaves the while loop itself; the ones inside the switch leave the
      // switch, and the loop then stops because the state is 3.
      if (++seen[cls] > count[cls]) {
        state.raise(3);
        break;
      }
      stored = table[next[cls]++];
      // Counted before the visibility test below, so that test sees the number including this
      // entry.
      if (L::kV81 && L::flag176(e) == 1) ++flagged[cls];
    } else if (e->kind == TEK_SAME_PARA) {
      stored = previousStored;
    }
    switch (e->kind) {
      case TEK_HEADER: {
        const auto& h = e->u.header;
        if (fixedText(e->name, 24) != s.name) {
          state.raise(3);
          break;
        }
        // The same number in another kind of resource. The plain check stops with a mere attribute
        // difference and looks at nothing further, while V8_1 grades it as an interface
        // difference.
        if (h.resKind != s.resKind && h.resNumber == s.resNumber) {
          if (!L::kV81) {
            state.raise(1);
            return c.end(gradeOf(state.value), 28);  // the plain check ends here
          }
          state.raise(3);
          break;
        }
        if (h.resNumber != s.resNumber) { state.raise(3); break; }
        if (static_cast<std::uint8_t>(h.flag446) != s.b446 || static_cast<std::uint8_t>(h.operatorFlag) != s.b448 ||
            static_cast<std::uint8_t>(h.flag444) != s.b444) {
          state.raise(3);
          break;
        }
        // The pair was gathered from the stored parameters, which is why they are read before the
        // walk.
        if (s.b446 == 1 && (h.pair[0] != pair[0] || h.pair[1] != pair[1])) { state.raise(3); break; }
        char comment[81];
        fixedCopy(comment, sizeof comment, e->comment, 80);
        // A changed type comment weighs more in V8_1: 2 instead of 1.
        if (std::strncmp(comment, s.comment, 80) != 0) state.raise(L::kV81 ? 2 : 1);
        if (L::kV81) {
          char text8[9];
          fixedCopy(text8, sizeof text8, h.text8, 8);
          if (std::memcmp(text8, s.text8, 8) != 0) state.raise(1);
          char text40[41];
          fixedCopy(text40, sizeof text40, h.text40, 40);
          if (std::strncmp(text40, s.text40, 40) != 0) state.raise(1);
        }
        // In a header entry dataType holds no data type; it is compared with the stored
        // renameAllowed byte.
        if (static_cast<std::uint8_t>(e->dataType) != s.b447) state.raise(1);
        if (h.typeMc != s.typeMc) state.raise(1);
        if (static_cast<std::uint8_t>(h.flag465) != s.b465) state.raise(1);
        if (L::kV81 && h.poPerInstance != s.b165) state.raise(1);
        previous = s.type;
        previousEntry = e;
        break;
      }
      case TEK_STAMP: {
        if (!s.resource || (s.resKind != 1 && s.resKind != 2)) break;
        const void* rec = nullptr;
        if (std::uint64_t x = tms_ObjectRead(t, s.resource, &rec); failed(x)) return c.callee(x, 13);
        // The stamp lies at a different offset in the two kinds of resource record. The entry
        // carries it as six raw bytes in its name field, so memcmp is needed. A record too short
        // to hold it counts as a difference, not as an error.
        std::size_t at = s.resKind == 1 ? 210 : 82;
        if (!recordHolds(s.resource, at + 6) || std::memcmp(static_cast<const std::uint8_t*>(rec) + at, e->name, 6) != 0)
          state.raise(3);
        break;
      }
      case TEK_INPUT:
      case TEK_OUTPUT:
      case TEK_INOUT:
      case TEK_SAME_PARA: {
        // Rule 0: the attributes of the previous parameter.
        if (!L::kV81) {
          // Attributes follow their parameter in the list, so those of the previous one are
          // checked when the next one begins. The service receives the state and its answer is
          // written back directly, without raise.
          std::int32_t st = state.value;
          if (std::uint64_t x = srv_Y5BlockParaTypeUdasIdentityCheck(
                  t, previous, reinterpret_cast<const TypeInterfaceEntry*>(previousEntry), &st);
              failed(x))
            return c.callee(x, 14);
          state.value = st;
          if (state.over()) break;
        } else {
          // Still 1 means no TEK_UDA entry followed the previous parameter, although the exist
          // check had asked for one.
          if (pendingUda == 1) state.raise(1);
          if (flag100) {
            state.raise(1);
            flag100 = 0;
          }
        }
        if (e->dataType == 43 && !e->name[0]) return c.fail(RES_STRUCT_WITHOUT_NAME, 15);
        if constexpr (L::kV81) {
          if (std::uint64_t x = srv_Y5BlockParaTypeUdaExistCheck(t, s.type, stored, e, &pendingUda, &udaSeverity);
              failed(x))
            return c.callee(x, 16);
        }
        const void* rec = nullptr;
        if (std::uint64_t x = tms_ObjectRead(t, stored, &rec); failed(x)) return c.callee(x, 17);
        if (!recordHolds(stored, pt::kSize)) return c.fail(RES_DB_INCONSISTENT, 17);
        char name[25];
        pt::name.get(rec, name, sizeof name);
        // Parameters are paired by position, so another name means a renamed or exchanged
        // parameter. The plain check takes that as an interface difference. V8_1 grades it 1 and
        // goes on comparing, except for an input marked by flag118 and for a structure under a
        // header of resource kind 2.
        if (!equalsAsciiNoCase(name, fixedText(e->name, 24))) {
          if (!L::kV81) {
            state.raise(3);
            break;
          }
          if (cls == 1 && (e->flag118 & 0xFF)) {
            *flags |= 1;
            state.raise(3);
            break;
          }
          if (e->dataType == 43 && headerResKind == 2) {
            state.raise(3);
            break;
          }
          state.raise(1);
        }
        std::uint16_t dataType = pt::dataType.get(rec);
        const char* value = L::value(e);
        std::uint8_t firstByte = static_cast<std::uint8_t>(value[0]);
        // A stored SRV_DT_STRING_254 also passes for an entry of type SRV_DT_STRING; the length
        // test below still tells them apart.
        if (!(dataType == e->dataType || (dataType == SRV_DT_STRING_254 && e->dataType == SRV_DT_STRING))) {
          state.raise(3);
          break;
        }
        std::uint16_t sub = static_cast<std::uint16_t>(pt::length.get(rec));
        // For a string, the first byte of the entry's value is its length and the text starts
        // behind it. A stored length of 20 needs a first byte of 20.
        if (sub != (e->dataType == SRV_DT_STRING ? firstByte : L::subType(e))) { state.raise(3); break; }
        if (pt::direction.get(rec) != cls) { state.raise(3); break; }
        if (pt::multiPin.get(rec) != L::flag173(e)) { state.raise(3); break; }
        // Kept for the next parameter or the end of the list, where it counts unless a TEK_UDA
        // entry comes in between.
        if (L::kV81) flag100 = pt::checkFlag.get(rec);
        std::uint8_t b118 = pt::failSafeMark.get(rec);
        if (cls == 1 && b118 != static_cast<std::uint8_t>(e->flag118)) { state.raise(3); break; }
        // For an input carrying the mark, the two flags are left out of the comparison. For types
        // 34 and 35 only the force flag is compared.
        if (cls == 1 && b118 == 0) {
          if (dataType != 34 && dataType != 35 && pt::paraFlag.get(rec) != static_cast<std::uint8_t>(e->flag170))
            state.raise(1);
          if (pt::forceFlag.get(rec) != static_cast<std::uint8_t>(e->flag171)) state.raise(1);
        }
        if (cls == 3) {
          if (!isAnyOf(dataType, {22, 34, 35, 64}) && pt::paraFlag.get(rec) != static_cast<std::uint8_t>(e->flag170))
            state.raise(1);
          if (pt::forceFlag.get(rec) != static_cast<std::uint8_t>(e->flag171)) state.raise(1);
        }
        // V8_1 ignores a visibility difference once 160 entries carry the flag. Outputs are
        // counted alone, inputs and in/outs together: with 159 flagged outputs a difference raises
        // 1, with 160 it does not.
        if (pt::visible.get(rec) != L::flag176(e)) {
          std::size_t f = cls == 2 ? flagged[2] : flagged[1] + flagged[3];
          if (!L::kV81 || f < 160) state.raise(1);
        }
        std::int32_t number = 0;
        if (std::uint64_t x = srv_AttrGet(t, stored, "Y5_m_c", &number); failed(x) && errorId(x) != SRV_ATTR_ABSENT)
          return c.callee(x, 18);
        // Just the low byte is compared, so a stored 256 counts as 0. This attribute raises 2, the
        // ones after it 1.
        if (static_cast<std::uint8_t>(number) != L::mc(e)) state.raise(2);
        // Reset so that the value of the attribute before cannot stand in for one that is absent.
        number = 0;
        if (std::uint64_t x = srv_AttrGet(t, stored, "Y5_dynamic", &number); failed(x) && errorId(x) != SRV_ATTR_ABSENT)
          return c.callee(x, 18);
        if (static_cast<std::uint8_t>(number) != L::dynamic(e)) state.raise(1);
        if (L::kV81) {
          number = 0;
          if (std::uint64_t x = srv_AttrGet(t, stored, "BLK_Jump", &number); failed(x) && errorId(x) != SRV_ATTR_ABSENT)
            return c.callee(x, 19);
          if (static_cast<std::uint8_t>(number) != L::jump(e)) state.raise(1);
          std::int32_t level = 0;
          if (std::uint64_t x = srv_ParaOP_LevelGet(t, stored, &level); failed(x)) return c.callee(x, 19);
          if (static_cast<std::uint8_t>(level) != L::opLevel(e)) state.raise(1);
        }
        SrvMappingResults m;
        if (std::uint64_t x = srv_MappingResultsGet(t, stored, &m, 0); failed(x)) return c.callee(x, 20);
        if (m.part.paraType.address != L::address(e)) { state.raise(3); break; }
        // The bit is compared for data type 1 alone; other types are settled by the address.
        if (e->dataType == 1 && m.part.paraType.bit != L::bit(e)) { state.raise(3); break; }
        // Types 34, 35 and 43 have no value compared here. For the rest, the entry's value goes
        // through the conversion first, so that both sides are compared in the notation of the
        // stored value.
        if (!isAnyOf(static_cast<std::uint32_t>(e->dataType), {34, 35, 43})) {
          char buffer[257] = {};
          // Skips the length byte of a string. At most 255 or 256 characters are copied, which
          // leaves room for the terminator.
          fixedCopy(buffer, sizeof buffer, e->dataType == SRV_DT_STRING ? value + 1 : value,
                    e->dataType == SRV_DT_STRING ? 255 : 256);
          std::uint64_t cv = srv_ValueToIecConvert(t, stored, SRV_NOTATION_Y5, buffer, nullptr);
          if (failed(cv)) {
            // These errors say that the value in the list is at fault, so they become one result
            // of this interface; others are passed on as server errors.
            if (isAnyOf(errorId(cv), {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG, 0x50064})) return c.fail(RES_VALUE_NOT_CONVERTIBLE, 21);
            return c.callee(cv, 21);
          }
          char current[257] = {};
          if (std::uint64_t x = srv_ValueGet(t, stored, current, 0, 0); failed(x)) return c.callee(x, 21);
          if (std::strncmp(buffer, current, 256) != 0) { state.raise(3); break; }
        }
        // Zeroed so that a parameter without a supplement reads as one with an empty comment.
        std::uint8_t supplement[SRV_SUPPLEMENT_SIZE] = {};
        std::uint64_t sp = srv_SupplementAttrGet(t, stored, supplement);
        if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c.callee(sp, 22);
        char comment[81];
        fixedCopy(comment, sizeof comment, e->comment, 80);
        if (std::strncmp(comment, reinterpret_cast<const char*>(supplement + SRV_SUPPLEMENT_COMMENT), 80) != 0)
          state.raise(1);
        // Moved on only now, because the attribute rule at the top of this case still needed the
        // parameter before.
        previous = stored;
        previousStored = stored;
        previousEntry = e;
        previousClass = cls;
        if (e->dataType == 43) {
          std::int32_t st = state.value;
          // The comparison moves member over the structure's entries. The cursor is then set to
          // the closing entry and the normal advance steps past it, so members are not taken for
          // parameters of the block.
          Entry* member = cursor;
          std::uint64_t r = 0;
          if constexpr (L::kV81)
            r = y5ParaTypesCompareV81(t, 0, pt::structTypeId.get(rec), &member, &st);
          else
            r = y5ParaTypesCompare(t, 0, pt::structTypeId.get(rec), &member, &st);
          state.value = st;
          if (errorId(r) == RES_MEMBERS_DIFFER) {
            state.raise(3);
            break;
          }
          if (errorId(r) == RES_VALUE_NOT_CONVERTIBLE) return c.fail(RES_VALUE_NOT_CONVERTIBLE, 23);
          if (failed(r)) return c.callee(r, 23);
          cursor = member;  // the structure's closing entry
        }
        break;
      }
      case TEK_TASK:
        // The plain check judges tasks in list order; V8_1 leaves them until the parameters are
        // done.
        if (!L::kV81)
          if (std::uint64_t r = taskRule(e, 24); failed(r)) return r;
        break;
      case TEK_UDA:
        if constexpr (L::kV81) {
          // The entry has arrived, so the previous parameter owes nothing more.
          pendingUda = 0;
          flag100 = 0;
          std::int32_t st = state.value;
          Entry* at = cursor;
          if (std::uint64_t x = srv_Y5BlockParaTypeUdasIdentityCheckV6_0(t, s.type, previous, &at, &st); failed(x))
            return c.callee(x, 25);
          state.value = st;
          cursor = at;
          // The service has moved the cursor itself. A further step would skip an entry, and a
          // service that did not move it would keep the loop on this one.
          advance = false;
        }
        break;
      case TEK_VERSION:
        // A stored type without a version is not compared. Five characters count, although the
        // entry may bring six.
        if (L::kV81 && s.version[0]) {
          char version[7];
          fixedCopy(version, sizeof version, e->name, 6);
          if (std::strncmp(version, s.version, 5) != 0) state.raise(1);
        }
        break;
      default:
        break;
    }
    // Steps from the cursor, not from e, because a structure may have moved it.
    if (advance && cursor) cursor = cursor->next;
  }

  if (!state.over()) {
    if (L::kV81) {
      // The last parameter has no successor to settle its debts, so they are settled here, and a
      // udaSeverity of 2 lifts the grade.
      if (flag100) state.raise(1);
      if (pendingUda == 1) {
        state.raise(1);
        if (udaSeverity == 2) state.raise(2);
      }
      for (Entry* e = list; e; e = e->next)
        if (e->kind == TEK_TASK)
          if (std::uint64_t r = taskRule(e, 26); failed(r)) return r;
    } else {
      // Checks the attributes of the last parameter, or of the type itself if the list had no
      // parameter.
      std::int32_t st = state.value;
      if (std::uint64_t x = srv_Y5BlockParaTypeUdasIdentityCheck(
              t, previous, reinterpret_cast<const TypeInterfaceEntry*>(previousEntry), &st);
          failed(x))
        return c.callee(x, 27);
      state.value = st;
    }
  }
  if (!state.over()) {
    // Too many entries already ended the walk, so what remains to be found is a stored parameter
    // without an entry.
    if (seen[1] < count[1] || seen[2] < count[2] || seen[3] < count[3]) {
      state.raise(3);
    } else if (!L::kV81) {
      if (taskEntries < storedTaskCount) state.raise(1);
    } else if (resolved.size() < storedTasks.size()) {
      state.raise(1);
    } else {
      // Pairs equal ids and clears both, so one task cannot serve two partners. With stored 5 and
      // 7 and resolved 7 and 9, the 7s cancel, and the 5 and 9 left over raise 1.
      for (std::uint64_t& a : storedTasks)
        for (std::uint64_t& b : resolved)
          if (a && a == b) a = b = 0;
      for (std::uint64_t a : storedTasks) if (a) state.raise(1);
      for (std::uint64_t b : resolved) if (b) state.raise(1);
    }
  }
  return c.end(gradeOf(state.value), 28);
}

// Shared entry of the plain and the V8_1 check. flags is required and cleared for V8_1 alone; the
// plain check passes null, and the places that write it are reached under L::kV81.
template <typename L>
std::uint64_t check(std::int32_t fid, std::uint64_t cpu, typename L::Entry* list, std::int32_t* flags,
                    std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (L::kV81) {
    if (!flags) return c.fail(RES_INVALID_VALUE, 1);
    *flags = 0;
  }
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  return identityCheck<L>(c, cpu, list, flags);
}

}  // namespace

extern "C" TALVEX_API TvResult typ_Y5BlockTypeIdentityCheck(TvObjectId cpu, TypeInterfaceEntry* list, TvTransaction t) {
  return check<Y5>(kCheck, cpu, list, nullptr, t);
}

extern "C" TALVEX_API TvResult typ_Y5BlockTypeIdentityCheckV8_1(TvObjectId cpu, TypeInterfaceEntryV8_1* list,
                                                                int32_t* flags, TvTransaction t) {
  return check<V81>(kCheckV81, cpu, list, flags, t);
}

// Runs the V8_1 check and drops its flags, so the caller sees the grade alone.
extern "C" TALVEX_API TvResult typ_Y5BlockTypeIdentityCheckV6_0(TvObjectId cpu, TypeInterfaceEntryV8_1* list,
                                                                TvTransaction t) {
  const Serial serial;
  std::int32_t flags = 0;
  return typ_Y5BlockTypeIdentityCheckV8_1(cpu, list, &flags, t);
}

}  // namespace talvex::typ::identity
