// Attribute records of control objects: kept whole in each object's record,
// read and written pair by pair; the name pair is the object's name, the
// comment pair its comment, a variable's direction and data type its record's
// bytes.
#include "morrin/core/attributes.h"
#include "morrin/control/ctrl_attrs.h"

#include <cstring>
#include <string>

#include "records/ctrl_assignment.h"
#include "records/ctrl_message.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_ATTR_GET = 0xE1310, F_ATTR_SET, F_PROPERTY };

// One pair of a record: where its state and value lie and how wide the value
// is; an integer pair has width 4 and is copied as it stands, a text is
// terminated inside its width.
struct Pair {
  // Offsets count from the start of the caller's record and of the stored blob alike, so one table
  // serves both. In each row the value starts four bytes after its state.
  std::size_t state, value, width;
  bool text;
};
// The role tells where the value really lives: Plain in the blob, the others in the name field,
// the object comment or the variable's own bytes. For those, the blob's bytes at the same offset
// are overwritten on a read and left alone on a write.
enum class Role { Plain, Name, Comment, Direction, DataType };
struct Row {
  Pair pair;
  Role role;
};

// Rows need no order, since each carries its own offsets. The name, for example, has its state at
// 0 and its value in bytes 4 to 68, and the next pair starts at 72. The value at 868 is 77 bytes
// wide but not text, so it is copied whole and gets no terminator.
constexpr Row kModuleRows[] = {
    {{784, 788, 4, false}, Role::Plain},    {{0, 4, 65, true}, Role::Name},         {{72, 76, 257, true}, Role::Comment},
    {{336, 340, 41, true}, Role::Plain},    {{384, 388, 17, true}, Role::Plain},    {{408, 412, 257, true}, Role::Plain},
    {{672, 676, 33, true}, Role::Plain},    {{712, 716, 65, true}, Role::Plain},    {{792, 796, 65, true}, Role::Plain},
    {{864, 868, 77, false}, Role::Plain},   {{948, 952, 4, false}, Role::Plain},    {{956, 960, 4, false}, Role::Plain},
    {{968, 972, 65, true}, Role::Plain},    {{1040, 1044, 4, false}, Role::Plain},  {{1048, 1052, 25, true}, Role::Plain},
    {{1080, 1084, 65, true}, Role::Plain},
};
// The Direction and DataType roles may appear only in this table, because set writes them through
// the fields of the variable record whatever kind it was called with.
constexpr Row kVariableRows[] = {
    {{0, 4, 65, true}, Role::Name},        {{72, 76, 257, true}, Role::Comment},   {{336, 340, 25, true}, Role::Plain},
    {{368, 372, 257, true}, Role::Plain},  {{632, 636, 17, true}, Role::Plain},    {{656, 660, 17, true}, Role::Plain},
    {{680, 684, 17, true}, Role::Plain},   {{704, 708, 4, false}, Role::Direction}, {{712, 716, 4, false}, Role::DataType},
    {{720, 724, 4, false}, Role::Plain},   {{728, 732, 4, false}, Role::Plain},    {{832, 836, 17, true}, Role::Plain},
    {{856, 860, 17, true}, Role::Plain},
};
// The pair at 72 is Plain here, unlike in the other tables: it stays in the blob and does not
// touch the object's comment.
constexpr Row kMessageRows[] = {
    {{0, 4, 65, true}, Role::Name},       {{72, 76, 65, true}, Role::Plain},    {{144, 148, 9, true}, Role::Plain},
    {{160, 164, 25, true}, Role::Plain},  {{192, 196, 25, true}, Role::Plain},  {{224, 228, 257, true}, Role::Plain},
    {{488, 492, 257, true}, Role::Plain}, {{752, 756, 257, true}, Role::Plain},
};
constexpr Row kAssignmentRows[] = {
    {{0, 4, 65, true}, Role::Name},
    {{72, 76, 257, true}, Role::Comment},
};

// The integers that are no pair: the TypeInfo values, ExtState and the
// variable's extra fields, kept as they were written.
struct Kind {
  std::uint16_t kind;
  const Row* rows;
  std::size_t count;
  // Where the attribute bytes lie inside the stored record, and how many there are.
  rec::Bytes blob;
};

// N is taken from the array, so the row count follows the table when rows are added.
template <std::size_t N>
constexpr Kind kindRows(std::uint16_t kind, const Row (&rows)[N], rec::Bytes blob) {
  return Kind{kind, rows, N, blob};
}

const Kind& kindOfRecord(std::uint16_t kind) {
  static const Kind kinds[] = {
      kindRows(OK_CTRL_MODULE, kModuleRows, rec::ctrl_module::attributes),
      kindRows(OK_CTRL_VARIABLE, kVariableRows, rec::ctrl_variable::attributes),
      kindRows(OK_MESSAGE, kMessageRows, rec::ctrl_message::attributes),
      kindRows(OK_CTRL_MODULE_ASSIGNMENT, kAssignmentRows, rec::ctrl_assignment::attributes),
  };
  for (const Kind& k : kinds)
    if (k.kind == kind) return k;
  // The entry points below pass only the four kinds listed, so this return just gives the function
  // a result on every path.
  return kinds[0];
}

// Copied with memcpy because the caller's record is an untyped pointer that need not be aligned
// for a 32-bit read.
std::int32_t ctrlAttrsI32At(const void* p, std::size_t off) {
  std::int32_t v = 0;
  std::memcpy(&v, static_cast<const std::uint8_t*>(p) + off, 4);
  return v;
}
void i32To(void* p, std::size_t off, std::int32_t v) { std::memcpy(static_cast<std::uint8_t*>(p) + off, &v, 4); }

// Checks the kind (and the sub-kind: -1 any) of an object.
std::uint32_t checkKind(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::int32_t subKind) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k == OK_NONE) return RES_NOT_FOUND;
  if (k != kind) return RES_WRONG_KIND;
  // A negative subKind skips the lookup, so only callers that name a sub-kind pay for it and can
  // be refused by it.
  if (subKind < 0) return 0;
  std::int32_t sk = -1;
  if (std::uint32_t e = ctrlSubKindGet(t, id, &sk)) return e;
  return sk == subKind ? 0 : RES_WRONG_KIND;
}

// Builds the record in layers: zeros, then the stored blob, then the state and the specially kept
// value of each pair that fits into size. Later layers win, so stale blob bytes under a name or
// comment do not reach the caller.
std::uint32_t get(std::uint16_t t, std::uint64_t id, std::uint16_t kind, void* out, std::size_t size) {
  std::memset(out, 0, size);
  const Kind& k = kindOfRecord(kind);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, kind, ctrlRecordSize(kind), &r)) return e;
  // The smaller of the two lengths is copied, which keeps both buffers in bounds; what the blob
  // does not cover stays zero.
  std::memcpy(out, k.blob.get(r), std::min(size, k.blob.width));
  std::uint8_t direction = 0, dataType = 0;
  // These two fields exist only in the variable's record, so other kinds must not read them.
  if (kind == OK_CTRL_VARIABLE) {
    direction = rec::ctrl_variable::direction.get(r);
    dataType = rec::ctrl_variable::dataType.get(r);
  }
  char name[65] = {};
  ctrlNameField(kind)->get(r, name, sizeof name);
  for (std::size_t i = 0; i < k.count; ++i) {
    const Pair& p = k.rows[i].pair;
    // Callers share the tables but pass different sizes, and a pair that does not fit whole is
    // left out. With size 800 the module pair at 784 ends at 792 and is reported, while the one
    // whose value starts at 796 would end at 861 and is skipped.
    if (p.value + p.width > size) continue;
    // Each reported pair is marked writable, whatever state the blob holds; set never stores a
    // state.
    i32To(out, p.state, ATTR_WRITABLE);
    char* value = static_cast<char*>(out) + p.value;
    switch (k.rows[i].role) {
      case Role::Name:
        std::memset(value, 0, p.width);
        // The name buffer has 65 bytes like the name pair, so at most 64 characters are copied and
        // the cleared last byte ends the text.
        std::memcpy(value, name, std::strlen(name));
        break;
      case Role::Comment: {
        char comment[SRV_COMMENT_SIZE] = {};
        if (std::uint64_t e = srv_ObjectCommentGet(t, id, comment); eid(e)) return eid(e);
        std::memset(value, 0, p.width);
        // At most width - 1 characters are taken, 256 for a width of 257, so a longer comment is
        // cut and still terminated.
        std::memcpy(value, comment, strnlen(comment, p.width - 1));
        break;
      }
      case Role::Direction: i32To(out, p.value, direction); break;
      case Role::DataType: i32To(out, p.value, dataType); break;
      case Role::Plain:
        // The text came straight from the blob or from the zero fill; a zero in its last byte
        // guarantees that it ends inside its width.
        if (p.text) value[p.width - 1] = '\0';
        break;
    }
  }
  return 0;
}

// Takes over only the pairs marked ATTR_WRITE that fit into size. The first loop checks, the
// second writes inside one nested step, and *renamed reports whether the name differs from the
// stored one.
std::uint32_t set(std::uint16_t t, std::uint64_t id, std::uint16_t kind, const void* in, std::size_t size,
                  bool* renamed) {
  *renamed = false;
  const Kind& k = kindOfRecord(kind);
  // Checks first: nothing is written when one pair is refused.
  for (std::size_t i = 0; i < k.count; ++i) {
    const Pair& p = k.rows[i].pair;
    // The second loop repeats this test and must stay the same, or a pair could be written without
    // having been checked.
    if (p.value + p.width > size || ctrlAttrsI32At(in, p.state) != ATTR_WRITE) continue;
    const char* value = static_cast<const char*>(in) + p.value;
    if (k.rows[i].role == Role::Direction) {
      std::int32_t d = ctrlAttrsI32At(in, p.value);
      // Directions 1 to 4 are accepted; 0 and 5 are refused. The check also makes the later
      // narrowing to one byte lossless.
      if (d < 1 || d > 4) return SRV_CTRL_BAD_ATTR;
    }
    // A name whose first byte is zero counts as empty and refuses the whole request, other pairs
    // included.
    if (k.rows[i].role == Role::Name && strnlen(value, p.width) == 0) return SRV_CTRL_BAD_ATTR;
  }
  Nested n(t);
  if (n.begun()) return n.begun();
  for (std::size_t i = 0; i < k.count; ++i) {
    const Pair& p = k.rows[i].pair;
    if (p.value + p.width > size || ctrlAttrsI32At(in, p.state) != ATTR_WRITE) continue;
    const char* value = static_cast<const char*>(in) + p.value;
    // Stops at the terminator or one byte before the width, so a 65-byte name field yields at most
    // 64 characters even when unterminated. For pairs that are not text the string stays empty and
    // the raw bytes are used.
    std::string text(value, p.text ? strnlen(value, p.width - 1) : 0);
    // The comment is kept by the object and not in this record, so it goes through the comment
    // call and the record is not opened for it.
    if (k.rows[i].role == Role::Comment) {
      if (std::uint64_t e = srv_ObjectCommentSet(n.t(), id, text.c_str()); eid(e)) return eid(e);
      continue;
    }
    void* r = nullptr;
    // The pointer is fetched anew for each pair, so none is carried across the comment call of an
    // earlier round.
    if (std::uint32_t e = writeRec(n.t(), id, kind, ctrlRecordSize(kind), &r)) return e;
    switch (k.rows[i].role) {
      case Role::Name:
        // Compared before the name is stored; afterwards the two would be equal and a rename would
        // go unnoticed. Writing the same name again does not count as one.
        if (!ctrlNameField(kind)->equals(r, text.c_str())) *renamed = true;
        ctrlNameField(kind)->set(r, text.substr(0, 64).c_str());
        break;
      case Role::Direction:
        rec::ctrl_variable::direction.set(r, static_cast<std::uint8_t>(ctrlAttrsI32At(in, p.value)));
        break;
      case Role::DataType:
        rec::ctrl_variable::dataType.set(r, static_cast<std::uint8_t>(ctrlAttrsI32At(in, p.value)));
        break;
      default: {
        std::uint8_t* blob = k.blob.at(r);
        if (p.text) {
          // The full width is cleared first, so a shorter text leaves no tail of the longer one
          // before it: "ab" over "abcdef" leaves only zeros after the b.
          std::memset(blob + p.value, 0, p.width);
          std::memcpy(blob + p.value, text.data(), text.size());
        } else {
          std::memcpy(blob + p.value, value, p.width);
        }
        break;
      }
    }
  }
  // Every earlier return in the write loop skips this commit, so a failing pair does not let the
  // ones before it be committed alone.
  return n.commit();
}

std::uint64_t getAnswer(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::int32_t subKind, void* out,
                        std::size_t size) {
  if (!out) return answer(TMS_BAD_ARGUMENT, F_ATTR_GET);
  // The kind must be settled before get runs, because it selects the row table, the record size
  // and the name field.
  if (std::uint32_t e = checkKind(t, id, kind, subKind)) return answer(e, F_ATTR_GET);
  return answer(get(t, id, kind, out, size), F_ATTR_GET);
}

std::uint64_t setAnswer(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::int32_t subKind, const void* in,
                        std::size_t size, std::int32_t* renamed) {
  if (!in) return answer(TMS_BAD_ARGUMENT, F_ATTR_SET);
  if (std::uint32_t e = checkKind(t, id, kind, subKind)) return answer(e, F_ATTR_SET);
  bool changed = false;
  std::uint32_t e = set(t, id, kind, in, size, &changed);
  // The pointer may be null: callers without a rename output pass nullptr.
  if (renamed) *renamed = changed ? 1 : 0;
  return answer(e, F_ATTR_SET);
}

// Both outputs are optional. They are zeroed before the request is checked, so they are defined
// even when it is refused.
void clear(std::int32_t* a, std::int32_t* b) {
  if (a) *a = 0;
  if (b) *b = 0;
}

// The entry points only zero these two buffers and put nothing else into them; either may be null.
void clearMessages(void* messages, void* echo, std::size_t echoSize) {
  if (messages) std::memset(messages, 0, SRV_ATTR_MESSAGES);
  if (echo) std::memset(echo, 0, echoSize);
}

}  // namespace

extern "C" {

uint64_t srv_CtrlModuleAttrGetV82(uint16_t t, uint64_t id, void* record, int32_t rootValue, int32_t reserved) {
  MORRIN_INJECT("srv_CtrlModuleAttrGetV82", F_ATTR_GET);
  (void)rootValue;
  (void)reserved;
  // Sub-kind -1 accepts every control module, whatever its sub-kind.
  return getAnswer(t, id, OK_CTRL_MODULE, -1, record, SRV_CTRL_MODULE_ATTR);
}
uint64_t srv_CtrlModuleAttrSetV82(uint16_t t, uint64_t id, const void* request, int32_t* out, int32_t reserved) {
  MORRIN_INJECT("srv_CtrlModuleAttrSetV82", F_ATTR_SET);
  (void)reserved;
  // out, when given, receives 1 if the write changed the name and 0 if it did not.
  return setAnswer(t, id, OK_CTRL_MODULE, -1, request, SRV_CTRL_MODULE_ATTR, out);
}

// Each use defines a getter and a setter tied to one sub-kind, so a module of another sub-kind is
// refused as the wrong kind. The two pass their own record sizes, and each size decides which of
// the module's pairs take part. In the setter out1 carries the rename flag, while out2 stays 0.
#define TALVEX_V804(Name, SubKind)                                                                              \
  uint64_t srv_##Name##AttrGetV804(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2) {       \
    MORRIN_INJECT("srv_" #Name "AttrGetV804", F_ATTR_GET);                                                      \
    clear(out1, out2);                                                                                          \
    return getAnswer(t, id, OK_CTRL_MODULE, SubKind, record, SRV_CTRL_V804_GET);                                \
  }                                                                                                             \
  uint64_t srv_##Name##AttrSetV804(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2, \
                                   int32_t) {                                                                  \
    MORRIN_INJECT("srv_" #Name "AttrSetV804", F_ATTR_SET);                                                      \
    clear(out1, out2);                                                                                          \
    return setAnswer(t, id, OK_CTRL_MODULE, SubKind, request, SRV_CTRL_V804_SET, out1);                         \
  }
TALVEX_V804(EquipModule, CMS_EQUIP_MODULE)
TALVEX_V804(Command, CMS_COMMAND)
TALVEX_V804(Status, CMS_STATUS)
TALVEX_V804(EquipPhase, CMS_EQUIP_PHASE)
#undef TALVEX_V804

uint64_t srv_CtrlVariableAttrGetV811(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2, int32_t) {
  MORRIN_INJECT("srv_CtrlVariableAttrGetV811", F_ATTR_GET);
  clear(out1, out2);
  // Variables are not told apart by sub-kind, so the kind check alone decides.
  return getAnswer(t, id, OK_CTRL_VARIABLE, -1, record, SRV_CTRL_VARIABLE_ATTR);
}
uint64_t srv_CtrlVariableAttrSetV811(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2,
                                     int32_t) {
  MORRIN_INJECT("srv_CtrlVariableAttrSetV811", F_ATTR_SET);
  clear(out1, out2);
  return setAnswer(t, id, OK_CTRL_VARIABLE, -1, request, SRV_CTRL_VARIABLE_ATTR, out1);
}
uint64_t srv_MessageAttrGet(uint16_t t, uint64_t id, void* record, int32_t* out1, int32_t* out2) {
  MORRIN_INJECT("srv_MessageAttrGet", F_ATTR_GET);
  clear(out1, out2);
  return getAnswer(t, id, OK_MESSAGE, -1, record, SRV_MESSAGE_ATTR_GET);
}
uint64_t srv_MessageAttrSet(uint16_t t, uint64_t id, const void* request, int32_t* out1, int32_t* out2, int32_t) {
  MORRIN_INJECT("srv_MessageAttrSet", F_ATTR_SET);
  clear(out1, out2);
  // Reading and writing a message use separate sizes, so a pair has to fit into this one to be
  // written.
  return setAnswer(t, id, OK_MESSAGE, -1, request, SRV_MESSAGE_ATTR_SET, out1);
}
uint64_t srv_CtrlModuleAttrSet(uint16_t t, uint64_t id, const void* request, void* messages, void* echo, int32_t) {
  MORRIN_INJECT("srv_CtrlModuleAttrSet", F_ATTR_SET);
  clearMessages(messages, echo, SRV_CTRL_MODULE_ATTR_SET);
  // This form has no rename output, so a changed name is stored without being reported.
  return setAnswer(t, id, OK_CTRL_MODULE, -1, request, SRV_CTRL_MODULE_ATTR_SET, nullptr);
}
uint64_t srv_CtrlVariableAttrGet(uint16_t t, uint64_t id, void* record, void* messages, void* echo, int32_t) {
  MORRIN_INJECT("srv_CtrlVariableAttrGet", F_ATTR_GET);
  clearMessages(messages, echo, SRV_CTRL_VARIABLE_ATTR_SET);
  // Uses the setter's record size for both the echo and the record, so a record read here has the
  // layout and length that the matching setter takes.
  return getAnswer(t, id, OK_CTRL_VARIABLE, -1, record, SRV_CTRL_VARIABLE_ATTR_SET);
}
uint64_t srv_CtrlVariableAttrSet(uint16_t t, uint64_t id, const void* request, void* messages, void* echo, int32_t) {
  MORRIN_INJECT("srv_CtrlVariableAttrSet", F_ATTR_SET);
  clearMessages(messages, echo, SRV_CTRL_VARIABLE_ATTR_SET);
  return setAnswer(t, id, OK_CTRL_VARIABLE, -1, request, SRV_CTRL_VARIABLE_ATTR_SET, nullptr);
}
uint64_t srv_CtrlModuleAssignmentAttrGet(uint16_t t, uint64_t id, void* record) {
  MORRIN_INJECT("srv_CtrlModuleAssignmentAttrGet", F_ATTR_GET);
  return getAnswer(t, id, OK_CTRL_MODULE_ASSIGNMENT, -1, record, SRV_ASSIGNMENT_ATTR);
}
uint64_t srv_CtrlModuleAssignmentAttrSet(uint16_t t, uint64_t id, const void* request) {
  MORRIN_INJECT("srv_CtrlModuleAssignmentAttrSet", F_ATTR_SET);
  // Only the name and the comment can change here, as the assignment table has no other rows.
  return setAnswer(t, id, OK_CTRL_MODULE_ASSIGNMENT, -1, request, SRV_ASSIGNMENT_ATTR, nullptr);
}

uint64_t srv_ChartPropertyGet(uint16_t t, uint64_t chart, int32_t a, int32_t b, int32_t* property, int32_t* value) {
  MORRIN_INJECT("srv_ChartPropertyGet", F_PROPERTY);
  (void)a;
  (void)b;
  if (!property || !value) return answer(TMS_BAD_ARGUMENT, F_PROPERTY);
  *property = 1;
  *value = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(chart, &k)) return answer(e, F_PROPERTY);
  // A body is used as it is, while a chart is first replaced by its body, because the attribute is
  // read from the body. Any other kind is refused before that read.
  std::uint64_t body = chart;
  if (k == OK_CHART)
    if (std::uint32_t e = bodyGet(t, chart, &body)) return answer(e, F_PROPERTY);
  if (k != OK_CHART && k != OK_JIX_BODY) return answer(RES_WRONG_KIND, F_PROPERTY);
  std::uint64_t r = srv_AttrGet(t, body, "Ctrl_Access", value);
  // A body without the attribute counts as value 0 and success; other errors of the read go back
  // unchanged. *property is 1 in either case.
  if (eid(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

}  // extern "C"

}  // namespace talvex::morrin
