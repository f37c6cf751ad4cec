// Block types and STRUCT data types created from a generator's type-interface
// list, SFC types copied between programs, and the server's own type update.
#include "talvex/results.h"
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/udas.h"
#include "morrin/core/value_types.h"
#include "morrin/blocks/block_edit.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/families.h"
#include "morrin/blocks/types.h"
#include "morrin/blocks/typewrite.h"
#include "morrin/core/values.h"
#include "morrin/core/paths.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/blocks/type_store.h"
#include "records/block_type.h"
#include "records/data_type.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Builds block types and STRUCT data types by walking a linked list of entries that begins with a
// header or a STRUCT entry. typeCreate makes the type and then passes over the list three times,
// once per direction, with paraFromEntry making the parameters. paraFromEntry and structCreate
// call each other for nested structures and share a cursor that ends on the closing entry. The
// exported functions open a Nested transaction, work on its handle and write their output
// arguments only after the commit. The type update creates the new type, moves the blocks over and
// only then deletes the old one.
enum : std::int32_t {
  F_Y5_DATA_TYPE = 0xE3C40,
  F_Q2_DATA_TYPE,
  F_Y5_TYPE_CREATE,
  F_Y5_TYPE_CREATE_V60,
  F_Q2_TYPE_CREATE,
  F_Y5_STRUCT,
  F_Y5_STRUCT_V60,
  F_Q2_STRUCT,
  F_SFC_COPY,
  F_RENAMING,
  F_Y5_UPDATE,
};

namespace bt = rec::block_type;
namespace pt = rec::para_type;
namespace dt = rec::data_type;

// The fixed-width fields need not end in a null: the text stops at the first null or at the full
// width, whichever comes first.
std::string fieldText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

bool isParameter(std::int32_t kind) { return kind == TEK_INPUT || kind == TEK_OUTPUT || kind == TEK_INOUT; }

std::uint8_t classOf(std::int32_t kind) { return kind == TEK_INPUT ? 1 : kind == TEK_OUTPUT ? 2 : 3; }

// Layout access: Y5 and Q2 entries keep the value at the same place; a Y5
// STRING keeps its length in the first value byte.
struct EntryData {
  std::string name, comment, value;
  std::int32_t kind = 0;
  std::uint16_t dataType = 0, length = 0;
};

template <typename Entry>
std::uint32_t entryData(const Entry* e, bool y5, EntryData* d) {
  d->kind = e->kind;
  d->name = fieldText(e->name, 24);
  d->comment = fieldText(e->comment, 80);
  d->dataType = static_cast<std::uint16_t>(e->dataType);
  const char* value = e->u.para.value;
  if (y5 && e->dataType == SRV_DT_STRING) {
    std::uint8_t length = static_cast<std::uint8_t>(value[0]);
    // A first byte of 20 gives length 20, with the text starting at the second byte. 0 and 255 are
    // refused, and 254 is accepted but switches the data type to SRV_DT_STRING_254.
    if (length == 0 || length > 254) return RES_STRING_LENGTH_REFUSED;
    d->length = length;
    if (length == 254) d->dataType = SRV_DT_STRING_254;
    ++value;
  } else if (e->dataType == SRV_DT_STRING) {
    d->length = SRV_STRING_MAX;
  }
  d->value = fieldText(value, 255);
  return 0;
}

// One parameter type (or member) made from an entry with its value and
// comment; a structure gets its STRUCT data type from the entries after it.
template <typename Entry>
std::uint32_t paraFromEntry(std::uint16_t t, std::uint64_t cpu, std::uint64_t owner, Entry** cursor, bool y5,
                            std::int32_t notation, std::uint64_t previous, std::uint64_t* id);

// Expects the cursor on a STRUCT entry and leaves it on the matching closing entry (data type 44),
// not after it, so the caller's own step to next goes on behind the structure. On an error neither
// the cursor nor structType is set. Nothing is undone here; callers run it inside a Nested
// transaction.
template <typename Entry>
std::uint32_t structCreate(std::uint16_t t, std::uint64_t cpu, bool keyed, Entry** cursor, bool y5,
                           std::int32_t notation, std::uint64_t* structType) {
  Entry* begin = *cursor;
  if (!begin || begin->dataType != SRV_DT_STRUCT) return RES_INVALID_VALUE;
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &program))) return e;
  std::string name = fieldText(begin->name, 24);
  // Only a keyed structure claims its name in the program. Structures nested in parameters or
  // members are created unkeyed, so several may have the same name.
  if (keyed) {
    std::uint64_t existing = 0;
    if (eid(tms_KeyFind(t, program, KK_DATA_TYPE, name.c_str(), nullptr, &existing)) == 0) return RES_EXISTS;
  }
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_STRUCT_TYPE, dt::kSize, program, &id))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_STRUCT_TYPE, dt::kSize, &r)) return e;
  dt::name.set(r, name.c_str());
  dt::comment.set(r, fieldText(begin->comment, 80).c_str());
  if (keyed)
    if (std::uint32_t e = eid(tms_KeySet(t, program, KK_DATA_TYPE, name.c_str(), id))) return e;
  Entry* e = begin->next;
  std::uint64_t previous = 0;
  std::uint16_t count = 0;
  // Each turn handles one direct member. For the entries STRUCT s, INT a, STRUCT b, INT c,
  // closing, closing, the inner call takes b and c and leaves e on the first closing entry; the
  // step to next then reaches the second, which ends the loop with count 2.
  for (std::uint32_t n = 0; e && e->dataType != 44; ++n) {
    // Bounds the walk, so a list linked back onto itself ends in an error instead of looping
    // forever.
    if (n > TYP_LIST_MAX) return RES_INVALID_VALUE;
    if (e->kind == TEK_UDA) {
      e = e->next;
      continue;
    }
    std::uint64_t member = 0;
    if (std::uint32_t x = paraFromEntry(t, cpu, id, &e, y5, notation, previous, &member)) return x;
    previous = member;
    ++count;
    e = e->next;
  }
  // A list that runs out before its closing entry gets the same answer as a structure without
  // members.
  if (!e || count == 0) return SRV_STRUCT_EMPTY;
  // Fetched again because creating the members has written to the store since r was obtained.
  if (std::uint32_t x = writeRec(t, id, OK_STRUCT_TYPE, dt::kSize, &r)) return x;
  dt::elementCount.set(r, count);
  *cursor = e;  // the closing entry
  *structType = id;
  return 0;
}

// The flags and attributes of a parameter entry into its new parameter type.
struct EntryFields {
  // The initial zeros matter for Q2: its entries fill neither bit nor flag118, so both reach the
  // parameter type as 0.
  std::int32_t address = 0, bit = 0, mc = 0, dynamic = 0;
  std::uint8_t flag170 = 0, flag171 = 0, flag173 = 0, flag176 = 0, flag118 = 0;
};
EntryFields fieldsOf(const TypeInterfaceEntry* e) {
  EntryFields f;
  f.address = e->u.para.address;
  f.bit = e->u.para.bit;
  f.mc = e->u.para.mc;
  f.dynamic = e->u.para.dynamic;
  f.flag170 = static_cast<std::uint8_t>(e->flag170);
  f.flag171 = static_cast<std::uint8_t>(e->flag171);
  f.flag173 = e->u.para.flag173;
  f.flag176 = e->u.para.flag176;
  f.flag118 = static_cast<std::uint8_t>(e->flag118);
  return f;
}
EntryFields fieldsOf(const Q2TypeInterfaceEntry* e) {
  EntryFields f;
  f.address = e->u.para.address;
  f.mc = e->u.para.mc;
  f.dynamic = e->u.para.dynamic;
  f.flag170 = e->u.para.flag170;
  f.flag171 = e->u.para.flag171;
  f.flag173 = e->u.para.flag173;
  f.flag176 = e->u.para.flag176;
  return f;
}

// Writes the flags into the record and the numbers as attributes. The four attributes are set even
// when 0, and under the same Y5 names for Q2 entries; an address of 12 becomes the text "12" in
// Y5_address.
std::uint32_t applyFields(std::uint16_t t, std::uint64_t id, const EntryFields& f) {
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_PARA_TYPE, pt::kSize, &r)) return e;
  pt::paraFlag.set(r, f.flag170);
  pt::forceFlag.set(r, f.flag171);
  pt::multiPin.set(r, f.flag173 ? 1 : 0);
  pt::visible.set(r, f.flag176);
  pt::failSafeMark.set(r, f.flag118 ? 1 : 0);
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"Y5_address", f.address}, {"Y5_bit", f.bit}, {"Y5_m_c", f.mc}, {"Y5_dynamic", f.dynamic}};
  for (const auto& [name, value] : numbers)
    if (std::uint32_t e = eid(srv_AttrSet(t, id, name, std::to_string(value).c_str()))) return e;
  return 0;
}

template <typename Entry>
std::uint32_t paraFromEntry(std::uint16_t t, std::uint64_t cpu, std::uint64_t owner, Entry** cursor, bool y5,
                            std::int32_t notation, std::uint64_t previous, std::uint64_t* id) {
  // What is needed from the entry is taken before structCreate moves the cursor to the closing
  // entry; reading through *cursor after that would give the closing entry's data.
  Entry* e = *cursor;
  EntryFields fields = fieldsOf(e);
  EntryData d;
  if (std::uint32_t x = entryData(e, y5, &d)) return x;
  if (d.dataType == 42 || d.dataType == 58) return SRV_VALUE_SYNTAX;
  if (d.dataType == 44) return RES_INVALID_VALUE;
  // A member of a structure may have an entry kind that is no direction; it is stored with class
  // 1, like an input.
  std::uint8_t cls = isParameter(e->kind) ? classOf(e->kind) : 1;
  std::uint64_t structType = 0;
  if (d.dataType == SRV_DT_STRUCT)
    if (std::uint32_t x = structCreate(t, cpu, false, cursor, y5, notation, &structType)) return x;
  if (std::uint32_t x = paraTypeAdd(t, owner, d.name.c_str(), cls, d.dataType, d.length, nullptr, previous, id))
    return x == SRV_NAME_IN_USE ? RES_EXISTS : x;
  void* r = nullptr;
  if (std::uint32_t x = writeRec(t, *id, OK_PARA_TYPE, pt::kSize, &r)) return x;
  if (structType) pt::structTypeId.set(r, structType);
  if (std::uint32_t x = applyFields(t, *id, fields)) return x;
  // A Y5 in/out of a type passed by reference (LREAL, the STRINGs) takes no
  // value from the list, as a Y5 type update gives it none.
  const bool byReference = d.dataType == 22 || d.dataType == 33 || d.dataType == SRV_DT_STRING;
  // These parameters take no start value even when the entry has text in it. Class 3 is reached by
  // in/outs only, so a Y5 STRING input keeps its value and a Y5 STRING in/out does not.
  bool valueless = d.dataType == 34 || d.dataType == 35 || d.dataType == 80 ||
                   d.dataType == SRV_DT_STRUCT || (y5 && cls == 3 && byReference);
  if (!valueless && !d.value.empty()) {
    // The value is at most 255 characters, so the zeroed 257 bytes leave a terminating null. The
    // conversion works on this buffer in place and has to come before srv_ValueSet, which is
    // handed the same buffer.
    char buffer[257] = {};
    std::memcpy(buffer, d.value.data(), d.value.size());
    if (std::uint32_t x = eid(srv_ValueToIecConvert(t, *id, notation, buffer, nullptr))) return x;
    if (std::uint32_t x = eid(srv_ValueSet(t, 0, *id, buffer, nullptr, 0, 1, nullptr))) return x;
  }
  if (!d.comment.empty())
    if (std::uint32_t x = eid(srv_AttrSet(t, *id, "comment", d.comment.c_str()))) return x;
  return 0;
}

// The header fields of a Y5 entry into a new type.
std::uint32_t y5Header(std::uint16_t t, std::uint64_t type, const TypeInterfaceEntry* h) {
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, type, OK_BLOCK_TYPE, bt::kSize, &r)) return e;
  bt::flagA.set(r, static_cast<std::uint8_t>(h->u.header.flag444));
  bt::flagC.set(r, static_cast<std::uint8_t>(h->u.header.flag446));
  bt::operatorFlag.set(r, static_cast<std::uint8_t>(h->u.header.operatorFlag));
  bt::graphicType.set(r, static_cast<std::uint8_t>(h->u.header.flag465));
  // In a header entry the common dataType field carries this flag, not a data type.
  bt::renameAllowed.set(r, static_cast<std::uint8_t>(h->dataType));
  bt::poPerInstance.set(r, h->u.header.poPerInstance);
  bt::headerName.set(r, fieldText(h->u.header.text8, 8).c_str());
  std::string mc = std::to_string(h->u.header.typeMc);
  if (std::uint32_t e = eid(srv_AttrSet(t, type, "Y5_m_c", mc.c_str()))) return e;
  std::int32_t kind = h->u.header.resKind;
  static const std::uint16_t kObject[5] = {0, OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC};
  // Kinds 1 to 4 index kObject: kind 2 with number 100 maps the type to FC 100. Any other kind
  // leaves the type without a controller resource.
  if (kind >= 1 && kind <= 4) {
    std::uint64_t resource = 0;
    if (std::uint32_t e = eid(srv_BlockTypeResourceMap(t, type, kObject[kind], h->u.header.resNumber, 0, &resource)))
      return e;
  }
  return 0;
}

// Works on a transaction the caller has opened and never commits it, so after an error a partly
// built type is left to the caller. The checks of header and CPU come before the first write.
template <typename Entry>
std::uint32_t typeCreate(std::uint16_t t, std::uint64_t cpu, const OutFamily* family, Entry* list, bool y5,
                         std::uint64_t* type) {
  if (!list || list->kind != TEK_HEADER) return RES_INVALID_VALUE;
  std::uint64_t program = 0;
  if (kindOf(cpu) != OK_CPU) return RES_NOT_CPU;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &program))) return e;
  std::string name = fieldText(list->name, 24);
  std::int32_t typeClass = 1;
  if constexpr (std::is_same_v<Entry, TypeInterfaceEntry>) {
    std::int32_t kind = list->u.header.resKind;
    // A nameless Y5 type is named after its resource: kind 1 with number 25 gives "FB25". With a
    // kind outside 1 to 4 the name stays empty.
    if (name.empty() && kind >= 1 && kind <= 4) {
      static const char* const kPrefix[5] = {"", "FB", "FC", "SFB", "SFC"};
      name = kPrefix[kind] + std::to_string(list->u.header.resNumber);
    }
    // FC and SFC kinds give 2, all others 1. blockTypeMake takes this in the place where
    // srv_SfcBlockTypeCopy hands over typeKind.
    typeClass = kind == 2 || kind == 4 ? 2 : 1;
  } else {
    typeClass = list->u.header.resKind == 2 ? 2 : 1;
  }
  std::uint64_t id = 0;
  std::uint32_t e = eid(blockTypeMake(t, program, name.c_str(), static_cast<std::uint8_t>(typeClass),
                                            fieldText(list->comment, 80).c_str(), &id));
  if (e) return e == SRV_NAME_IN_USE ? RES_EXISTS : e;
  if (family && family->name[0]) {
    std::string familyName = fieldText(family->name, 24);
    std::uint64_t f = 0;
    std::uint32_t fe = eid(srv_FamilyIdGet(t, familyName.c_str(), program, &f));
    if (fe == SRV_NOT_FOUND) {
      std::uint8_t record[SRV_FAMILY_RECORD_SIZE] = {};
      std::memcpy(record, familyName.data(), familyName.size());
      fe = eid(srv_FamilyCreate(t, program, record, &f));
    }
    if (fe) return fe;
    if (std::uint32_t x = eid(srv_BlockTypeFamilySet(t, id, f))) return x;
  }
  if constexpr (std::is_same_v<Entry, TypeInterfaceEntry>)
    if (std::uint32_t x = y5Header(t, id, list)) return x;
  // Parameters: inputs, in/outs, outputs, each in list order; attributes to
  // the entry before them; tasks to the type.
  std::int32_t notation = y5 ? SRV_NOTATION_Y5 : SRV_NOTATION_Q2;
  // previous lives across the passes, so the parameters are made as inputs, in/outs, outputs
  // whatever order the list has. A list of OUT q, IN a, INOUT x, IN b makes a, b, x, q.
  std::uint64_t previous = 0;
  std::vector<std::string> tasks;
  for (std::int32_t pass = 0; pass < 3; ++pass) {
    std::int32_t kind = pass == 0 ? TEK_INPUT : pass == 1 ? TEK_INOUT : TEK_OUTPUT;
    // Attribute entries before the first parameter belong to the type. Only the first pass starts
    // with the type as owner, so they are written once; in later passes owner is 0 until a
    // parameter of that direction comes up.
    std::uint64_t owner = pass == 0 ? id : 0;
    std::uint32_t n = 0;
    for (Entry* e = list->next; e; e = e->next) {
      if (++n > TYP_LIST_MAX) return RES_INVALID_VALUE;
      if (e->kind == kind) {
        std::uint64_t p = 0;
        // Passing the address of the loop variable lets a structure move it to its closing entry,
        // so the members are not taken for parameters of the type.
        if (std::uint32_t x = paraFromEntry(t, cpu, id, &e, y5, notation, previous, &p)) return x;
        previous = p;
        owner = p;
      } else if (isParameter(e->kind)) {
        // A parameter of another direction clears the owner; the attributes after it wait for the
        // pass that creates that parameter, instead of landing on the one before.
        owner = 0;
      } else if (e->kind == TEK_UDA && owner) {
        std::string value = fieldText(reinterpret_cast<const char*>(e) + TYP_UDA_VALUE_OFFSET, TYP_UDA_VALUE_MAX);
        if (std::uint32_t x = eid(srv_ObjectUdaUpdate(t, owner, fieldText(e->name, 24).c_str(), value.c_str(), 0, 0)))
          return x;
      } else if (pass == 0 && e->kind == TEK_TASK) {
        // Tasks, stamp and version concern the whole type and are handled in the first pass only;
        // otherwise the second pass would find the tasks already in the vector and fail with
        // RES_TASK_TWICE.
        std::string task = fieldText(e->name, 22);
        for (const std::string& earlier : tasks)
          if (earlier == task) return RES_TASK_TWICE;
        tasks.push_back(task);
        std::uint64_t taskId = 0;
        std::uint32_t x = eid(srv_TasklistObjectSet(t, id, task.c_str(), &taskId));
        if (x && x != SRV_TASK_ATTACHED) return x;
      } else if (pass == 0 && e->kind == TEK_STAMP) {
        void* r = nullptr;
        if (std::uint32_t x = writeRec(t, id, OK_BLOCK_TYPE, bt::kSize, &r)) return x;
        // The stamp is binary and sits in the name field, so it is passed on as raw bytes rather
        // than through fieldText, which would stop at the first zero byte.
        bt::interfaceStamp.set(r, reinterpret_cast<const std::uint8_t*>(e->name));
      } else if (pass == 0 && e->kind == TEK_VERSION) {
        void* r = nullptr;
        if (std::uint32_t x = writeRec(t, id, OK_BLOCK_TYPE, bt::kSize, &r)) return x;
        bt::version.set(r, fieldText(e->name, 5).c_str());
      }
    }
  }
  *type = id;
  return 0;
}

template <typename Entry>
uint64_t create(std::int32_t fid, std::uint16_t t, std::uint64_t cpu, const OutFamily* family, Entry* list, bool y5,
                std::uint64_t* type) {
  if (!type) return answer(TMS_BAD_ARGUMENT, fid);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), fid);
  std::uint64_t id = 0;
  if (std::uint32_t e = typeCreate(n.t(), cpu, family, list, y5, &id)) return answer(e, fid);
  if (std::uint32_t e = n.commit()) return answer(e, fid);
  *type = id;
  return 0;
}

// Always keys the structure by name. Only the first structure of the list is made: the moved
// cursor is local, and entries after the closing entry are not looked at.
template <typename Entry>
uint64_t structEntry(std::int32_t fid, std::uint16_t t, std::uint64_t cpu, Entry* list, bool y5,
                     std::uint64_t* structType) {
  if (!list || !structType) return answer(TMS_BAD_ARGUMENT, fid);
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, fid);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), fid);
  Entry* cursor = list;
  std::uint64_t id = 0;
  if (std::uint32_t e = structCreate(n.t(), cpu, true, &cursor, y5, y5 ? SRV_NOTATION_Y5 : SRV_NOTATION_Q2, &id))
    return answer(e, fid);
  if (std::uint32_t e = n.commit()) return answer(e, fid);
  *structType = id;
  return 0;
}

}  // namespace

extern "C" {

// Flag 0 makes a named structure that must be new in the program; any other flag makes an unkeyed
// one. After success *cursor is on the closing entry, so the caller steps once more to go on;
// after a failure it has not moved.
uint64_t srv_Y5DataTypeCreate(uint16_t t, uint64_t cpu, int32_t flag, TypeInterfaceEntry** cursor, uint64_t* owner) {
  MORRIN_INJECT("srv_Y5DataTypeCreate", F_Y5_DATA_TYPE);
  if (!cursor || !owner) return answer(TMS_BAD_ARGUMENT, F_Y5_DATA_TYPE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_Y5_DATA_TYPE);
  TypeInterfaceEntry* at = *cursor;
  std::uint64_t id = 0;
  if (std::uint32_t e = structCreate(n.t(), cpu, flag == 0, &at, true, SRV_NOTATION_Y5, &id))
    return answer(e, F_Y5_DATA_TYPE);
  if (std::uint32_t e = n.commit()) return answer(e, F_Y5_DATA_TYPE);
  *cursor = at;
  *owner = id;
  return 0;
}

uint64_t srv_Q2DataTypeCreate(uint16_t t, uint64_t cpu, int32_t flag, Q2TypeInterfaceEntry** cursor, uint64_t* owner) {
  MORRIN_INJECT("srv_Q2DataTypeCreate", F_Q2_DATA_TYPE);
  if (!cursor || !owner) return answer(TMS_BAD_ARGUMENT, F_Q2_DATA_TYPE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_Q2_DATA_TYPE);
  Q2TypeInterfaceEntry* at = *cursor;
  std::uint64_t id = 0;
  if (std::uint32_t e = structCreate(n.t(), cpu, flag == 0, &at, false, SRV_NOTATION_Q2, &id))
    return answer(e, F_Q2_DATA_TYPE);
  if (std::uint32_t e = n.commit()) return answer(e, F_Q2_DATA_TYPE);
  *cursor = at;
  *owner = id;
  return 0;
}

uint64_t srv_Y5BlockTypeCreate(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                               uint64_t* type) {
  MORRIN_INJECT("srv_Y5BlockTypeCreate", F_Y5_TYPE_CREATE);
  return create(F_Y5_TYPE_CREATE, t, cpu, family, list, true, type);
}

uint64_t srv_Y5BlockTypeCreateV6_0(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                                   uint64_t* type, int32_t flag) {
  MORRIN_INJECT("srv_Y5BlockTypeCreateV6_0", F_Y5_TYPE_CREATE_V60);
  (void)flag;
  return create(F_Y5_TYPE_CREATE_V60, t, cpu, family, list, true, type);
}

uint64_t srv_Q2BlockTypeCreate(uint16_t t, uint64_t cpu, const OutFamily* family, Q2TypeInterfaceEntry* list,
                               uint64_t* type) {
  MORRIN_INJECT("srv_Q2BlockTypeCreate", F_Q2_TYPE_CREATE);
  return create(F_Q2_TYPE_CREATE, t, cpu, family, list, false, type);
}

uint64_t srv_Y5StructDataTypeCreate(uint16_t t, uint64_t cpu, TypeInterfaceEntry* list, uint64_t* structType) {
  MORRIN_INJECT("srv_Y5StructDataTypeCreate", F_Y5_STRUCT);
  return structEntry(F_Y5_STRUCT, t, cpu, list, true, structType);
}

uint64_t srv_Y5StructDataTypeCreateV6_0(uint16_t t, uint64_t cpu, TypeInterfaceEntry* list, uint64_t* structType) {
  MORRIN_INJECT("srv_Y5StructDataTypeCreateV6_0", F_Y5_STRUCT_V60);
  return structEntry(F_Y5_STRUCT_V60, t, cpu, list, true, structType);
}

uint64_t srv_Q2StructDataTypeCreate(uint16_t t, uint64_t cpu, Q2TypeInterfaceEntry* list, uint64_t* structType) {
  MORRIN_INJECT("srv_Q2StructDataTypeCreate", F_Q2_STRUCT);
  return structEntry(F_Q2_STRUCT, t, cpu, list, false, structType);
}

// Copies name, kind, comment and graphic type, and for each parameter its name, direction, data
// type, length and value. The id of the copy isn't handed back, so a caller has to look it up by
// name.
uint64_t srv_SfcBlockTypeCopy(uint16_t t, uint64_t target, uint64_t source, int32_t option) {
  MORRIN_INJECT("srv_SfcBlockTypeCopy", F_SFC_COPY);
  (void)option;
  // A failed read fails the copy: it is no "not a block type".
  const void* r = nullptr;
  std::uint32_t read = readRec(t, source, OK_BLOCK_TYPE, bt::kSize, &r);
  if (read == RES_NOT_FOUND || read == RES_WRONG_KIND) return answer(RES_NOT_BLOCK_TYPE, F_SFC_COPY);
  if (read) return answer(read, F_SFC_COPY);
  if (bt::typeClass.get(r) != 1) return answer(SRV_NOT_SFC_TYPE, F_SFC_COPY);
  std::uint16_t targetKind = OK_NONE;
  if (std::uint32_t e = kindGet(target, &targetKind)) return answer(e, F_SFC_COPY);
  if (targetKind != OK_CPU) return answer(RES_NOT_CPU, F_SFC_COPY);
  char name[25];
  bt::name.get(r, name, sizeof name);
  char commentText[81];
  bt::comment.get(r, commentText, sizeof commentText);
  std::string comment = commentText;
  std::uint8_t typeKind = bt::typeKind.get(r);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_SFC_COPY);
  std::uint64_t copy = 0;
  std::uint32_t e = eid(blockTypeMake(n.t(), target, name, typeKind, comment.c_str(), &copy));
  if (e) return answer(e == SRV_NAME_IN_USE ? RES_EXISTS : e, F_SFC_COPY);
  void* w = nullptr;
  if (std::uint32_t x = writeRec(n.t(), copy, OK_BLOCK_TYPE, bt::kSize, &w)) return answer(x, F_SFC_COPY);
  // Read again on the transaction's handle, since r came from before the new type was made.
  if (std::uint32_t x = readRec(n.t(), source, OK_BLOCK_TYPE, bt::kSize, &r)) return answer(x, F_SFC_COPY);
  bt::typeClass.set(w, 1);
  bt::graphicType.set(w, bt::graphicType.get(r));
  std::uint64_t previous = 0;
  for (std::uint64_t p : childrenOf(n.t(), LK_TYPE_MEMBER, source)) {
    const void* pr = nullptr;
    if (std::uint32_t x = readRec(n.t(), p, OK_PARA_TYPE, pt::kSize, &pr)) return answer(x, F_SFC_COPY);
    char pname[25];
    pt::name.get(pr, pname, sizeof pname);
    char value[257];
    pt::iecValue.get(pr, value, sizeof value);
    std::uint64_t id = 0;
    if (std::uint32_t x = paraTypeAdd(n.t(), copy, pname, pt::direction.get(pr), pt::dataType.get(pr),
                                      static_cast<std::uint16_t>(pt::length.get(pr)), nullptr, previous, &id))
      return answer(x, F_SFC_COPY);
    void* pw = nullptr;
    if (std::uint32_t x = writeRec(n.t(), id, OK_PARA_TYPE, pt::kSize, &pw)) return answer(x, F_SFC_COPY);
    // The value is in IEC form already and goes over without conversion.
    pt::iecValue.set(pw, value);
    previous = id;
  }
  return answer(n.commit(), F_SFC_COPY);
}

// Walks the type's block keys first and collects those whose part before the separator is not the
// current name, then rewrites them in a second step. The cursor thus never walks over keys that
// are being deleted and added.
uint64_t srv_BlockTypeRenaming(uint16_t t, uint64_t blockType, int32_t flag) {
  MORRIN_INJECT("srv_BlockTypeRenaming", F_RENAMING);
  (void)flag;
  const void* r = nullptr;
  if (kindOf(blockType) != OK_BLOCK_TYPE || readRec(t, blockType, OK_BLOCK_TYPE, bt::kSize, &r))
    return answer(RES_NOT_BLOCK_TYPE, F_RENAMING);
  // The blocks of the type are keyed by the type's current name.
  char name[25];
  bt::name.get(r, name, sizeof name);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::vector<std::pair<std::string, std::uint64_t>> stale;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, blockType, KK_BLOCK_OF_TYPE, "", cursor, key, &block));
    if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) {
      std::string k = key;
      // A key without separator is compared whole, because substr takes the full text when find
      // gives npos.
      if (k.substr(0, k.find(TMS_KEY_SEP)) != name) stale.emplace_back(k, block);
    } else if (!isNone(e)) {
      return answer(e, F_RENAMING);
    }
    if (e != TMS_KEY_ITEM) break;
  }
  if (stale.empty()) return 0;
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RENAMING);
  for (const auto& [key, block] : stale) {
    if (std::uint32_t e = eid(tms_KeyDelete(n.t(), blockType, KK_BLOCK_OF_TYPE, key.c_str(), block)))
      return answer(e, F_RENAMING);
    // Same value part (block name and body) under the type's current name.
    std::size_t sep = key.find(TMS_KEY_SEP);
    // For a type now called NEW, the key OLD, separator, rest becomes NEW, separator, rest. A key
    // without separator becomes the bare type name.
    std::string renamed = std::string(name) + (sep == std::string::npos ? std::string() : key.substr(sep));
    if (std::uint32_t e = eid(tms_KeySet(n.t(), blockType, KK_BLOCK_OF_TYPE, renamed.c_str(), block)))
      return answer(e, F_RENAMING);
  }
  return answer(n.commit(), F_RENAMING);
}

// On entry *type names the type to replace, or is 0 to look it up by the header's name; on success
// it holds the id of the new type. The old id is gone by then, so callers must not keep it.
uint64_t srv_Y5BlockTypeUpdate(uint16_t t, uint64_t cpu, const OutFamily* family, TypeInterfaceEntry* list,
                               int32_t a, int32_t b, uint64_t* type) {
  MORRIN_INJECT("srv_Y5BlockTypeUpdate", F_Y5_UPDATE);
  (void)a, (void)b;
  if (!list || !type) return answer(TMS_BAD_ARGUMENT, F_Y5_UPDATE);
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_Y5_UPDATE);
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &program))) return answer(e, F_Y5_UPDATE);
  // The type: the one given, else the one the header names.
  std::uint64_t existing = *type;
  if (!existing) {
    std::string name = fieldText(list->name, 24);
    std::uint32_t e = eid(srv_BlockTypeIdGet(t, program, name.c_str(), &existing));
    if (e == SRV_NOT_FOUND) return answer(RES_TYPE_NOT_FOUND, F_Y5_UPDATE);
    if (e) return answer(e, F_Y5_UPDATE);
  }
  const void* r = nullptr;
  if (kindOf(existing) != OK_BLOCK_TYPE || readRec(t, existing, OK_BLOCK_TYPE, bt::kSize, &r))
    return answer(RES_TYPE_NOT_FOUND, F_Y5_UPDATE);
  // The server's update makes the type anew under its name and moves its
  // blocks onto it: parameters of the same name and direction keep their
  // values.
  std::vector<std::uint64_t> blocks;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // The blocks are collected before anything changes, as moving a block alters the very keys this
  // loop reads.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, existing, KK_BLOCK_OF_TYPE, "", cursor, nullptr, &block));
    if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) blocks.push_back(block);
    else if (!isNone(e)) return answer(e, F_Y5_UPDATE);
    if (e != TMS_KEY_ITEM) break;
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_Y5_UPDATE);
  char oldName[25];
  bt::name.get(r, oldName, sizeof oldName);
  // The old type's name key is parked under a name of its own (at most 18
  // characters) while the new type takes the name.
  char parked[25];
  // Id 0x1F gives "@U1f"; the id in it makes the parked name differ from type to type.
  std::snprintf(parked, sizeof parked, "@U%llx", static_cast<unsigned long long>(existing));
  // This has to precede typeCreate: while the name is still keyed to the old type, the new one
  // would be refused with RES_EXISTS.
  if (std::uint32_t e = nameIndexRemove(n.t(), OK_BLOCK_TYPE, program, oldName, existing)) return answer(e, F_Y5_UPDATE);
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_BLOCK_TYPE, program, parked, existing)) return answer(e, F_Y5_UPDATE);
  std::uint64_t fresh = 0;
  if (std::uint32_t e = typeCreate(n.t(), cpu, family, list, true, &fresh)) return answer(e, F_Y5_UPDATE);
  // The blocks must have left before the deletion below, which refuses a type that still has
  // blocks with SRV_TYPE_IN_USE.
  for (std::uint64_t block : blocks)
    if (std::uint32_t e = eid(srv_BlockTypeOfInstanceReplace(n.t(), block, fresh, 1))) return answer(e, F_Y5_UPDATE);
  // The old type now bears the parked name its key holds (its blocks, keyed by
  // the old name, have moved), so that its deletion finds the key.
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), existing, OK_BLOCK_TYPE, bt::kSize, &w)) return answer(e, F_Y5_UPDATE);
  bt::name.set(w, parked);
  if (std::uint32_t e = eid(srv_BlockTypeDeepDelete(n.t(), existing, 0))) return answer(e, F_Y5_UPDATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_Y5_UPDATE);
  *type = fresh;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
