// What the views of a block ask of the server: the filters of the plug, alarm
// and signal walks, the address and DB split of a global variable, and the
// block a parameter belongs to.
#include <morrin.h>
#include <morrin/views.h>

#include <cctype>
#include <cstring>

#include "inject.h"
#include "model.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Decides for one object at a time whether a walk takes it, and answers three lookups about
// variables and parameters. The plug and alarm filters go through paraTypeRecord, which leads from
// a parameter to its type record, and differ in what they then test. The other filters decide from
// the object's kind, the textual reference one also from the connection record. The lookups clear
// their output before they search, and pass one of these numbers to answer() with each error.
enum : std::int32_t { F_ADDRESS = 0xE1121, F_DB_SPLIT, F_VAR_PARENT };

// The parameter type record of a parameter; null (and 0) for other objects.
std::uint32_t paraTypeRecord(std::uint16_t t, std::uint64_t id, const void** pt, const void** para = nullptr) {
  *pt = nullptr;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  // Another kind of object is no error: pt stays null, so the filters turn the object down without
  // reporting a failure.
  if (kind != OK_PARA) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return e;
  // Set before the type is resolved, so para can be filled while pt is still null. Callers test pt
  // first.
  if (para) *para = p;
  std::uint64_t type = rec::para::paraTypeId.get(p);
  std::uint16_t typeKind = 0;
  if (std::uint32_t e = kindGet(type, &typeKind)) return e;
  if (typeKind != OK_PARA_TYPE) return 0;
  return readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, pt);
}

// Directions 1 to 3 count as pins; 0 and anything from 4 up do not.
bool isPin(const void* pt) {
  std::uint8_t d = rec::para_type::direction.get(pt);
  return d >= 1 && d <= 3;
}
// The visible field matters only when multiPin is 1. With multiPin 0 and visible 0 the pin still
// counts as visible.
bool isVisible(const void* pt) {
  return rec::para_type::multiPin.get(pt) != 1 || rec::para_type::visible.get(pt) == 1;
}

// Copies an attribute's text into a field of width bytes; whether it exists.
std::uint32_t attributeInto(std::uint16_t t, std::uint64_t object, const char* name, char* field, std::size_t width,
                            bool* found) {
  char text[257];
  std::uint32_t e = eid(srv_AttrTextGet(t, object, name, text, sizeof text));
  // An absent attribute is a success that leaves found untouched, so the caller has to start it at
  // false.
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  *found = true;
  // No terminator is written and longer text is cut at width, so the caller hands in a zeroed
  // field with at least one byte more than width.
  std::memcpy(field, text, strnlen(text, width));
  return 0;
}

}  // namespace
}  // namespace talvex::morrin

using namespace talvex::morrin;
namespace rec = talvex::rec;

extern "C" {

int32_t srv_SelectAllPlugs(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  std::uint32_t e = paraTypeRecord(t, id, &pt);
  return filterAnswer(e, pt && isPin(pt));
}

int32_t srv_SelectPlugs(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  std::uint32_t e = paraTypeRecord(t, id, &pt);
  return filterAnswer(e, pt && isPin(pt) && isVisible(pt));
}

int32_t srv_SelectPlugsEdit(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  const void* p = nullptr;
  std::uint32_t e = paraTypeRecord(t, id, &pt, &p);
  // The mask looks at bits 0, 1, 2, 4 and 7, and refuses the pin when bit 2 is the only one of
  // them set: flags 0x04 and 0x0C are refused, 0x00 and 0x05 pass.
  return filterAnswer(e, pt && isPin(pt) && isVisible(pt) && (rec::para::flags.get(p) & 0x97) != 4);
}

int32_t srv_SelectAlarms(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  std::uint32_t e = paraTypeRecord(t, id, &pt);
  return filterAnswer(e, pt && rec::para_type::dataType.get(pt) == SRV_DT_ALARM);
}

int32_t srv_FilterPrimExprs(uint16_t, uint64_t id) {
  std::uint16_t kind = 0;
  std::uint32_t e = kindGet(id, &kind);
  return filterAnswer(e, kind != OK_PRIM_EXPR);
}

int32_t srv_SelectGlobalVars(uint16_t, uint64_t id) {
  std::uint16_t kind = 0;
  std::uint32_t e = kindGet(id, &kind);
  return filterAnswer(e, kind == OK_GLOBAL_VAR);
}

int32_t srv_FilterTextualRefs(uint16_t t, uint64_t id) {
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(id, &kind)) return TMS_FILTER_FAILED(e);
  if (kind != OK_CONNECTION) return TMS_FILTER_TAKE;
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_CONNECTION, rec::connection::kSize, &c)) return TMS_FILTER_FAILED(e);
  // Only the low seven bits are compared, so a textual reference is still recognised when a higher
  // bit is set.
  return filterAnswer(0, (rec::connection::connType.get(c) & 0x7F) != SRV_CONN_TEXTUAL_REF);
}

uint64_t srv_GlobalVarAddressGet(uint16_t t, uint64_t variable, int32_t flag, char* address) {
  MORRIN_INJECT("srv_GlobalVarAddressGet", F_ADDRESS);
  if (!address || flag != 0) return answer(TMS_BAD_ARGUMENT, F_ADDRESS);
  // The caller's buffer must hold 50 bytes. The copy below fills at most 49, which leaves the last
  // zero as terminator.
  std::memset(address, 0, 50);
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(variable, &kind)) return answer(e, F_ADDRESS);
  if (kind != OK_GLOBAL_VAR) return answer(RES_NOT_GLOBAL_VAR, F_ADDRESS);
  bool found = false;
  if (std::uint32_t e = attributeInto(t, variable, "Y5_address", address, 49, &found)) return answer(e, F_ADDRESS);
  return found ? 0 : answer(SRV_NOT_FOUND, F_ADDRESS);
}

uint64_t srv_GlobalVarNameDbElementExtract(uint16_t, const char* symbol, void* out) {
  MORRIN_INJECT("srv_GlobalVarNameDbElementExtract", F_DB_SPLIT);
  if (!symbol || !out) return answer(TMS_BAD_ARGUMENT, F_DB_SPLIT);
  auto* o = static_cast<char*>(out);
  std::memset(o, 0, SRV_DB_SPLIT_SIZE);
  // The first dot splits the symbol: "DB10.A.B" gives "DB10" and "A.B".
  const char* dot = std::strchr(symbol, '.');
  if (!dot) return answer(SRV_NOT_FOUND, F_DB_SPLIT);
  std::size_t first = static_cast<std::size_t>(dot - symbol);
  std::size_t second = std::strlen(dot + 1);
  // Each part goes into a 50-byte field with its terminator, hence the limit of 49. An empty part,
  // as in ".X" or "DB1.", is answered as not found.
  if (first == 0 || second == 0 || first > 49 || second > 49) return answer(SRV_NOT_FOUND, F_DB_SPLIT);
  std::memcpy(o, symbol, first);
  std::memcpy(o + 50, dot + 1, second);
  // The flag is 1 when the first part is "DB" followed by digits only: "DB12" gives 1, while "DB",
  // "db12" and "DB1x" give 0.
  bool absolute = first > 2 && symbol[0] == 'D' && symbol[1] == 'B';
  for (std::size_t i = 2; absolute && i < first; ++i)
    absolute = std::isdigit(static_cast<unsigned char>(symbol[i])) != 0;
  std::int32_t flag = absolute ? 1 : 0;
  std::memcpy(o + 100, &flag, sizeof flag);
  return 0;
}

uint64_t srv_VarParentIdGet(uint16_t t, uint64_t para, uint64_t* parent) {
  MORRIN_INJECT("srv_VarParentIdGet", F_VAR_PARENT);
  if (!parent) return answer(TMS_BAD_ARGUMENT, F_VAR_PARENT);
  *parent = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(para, &kind)) return answer(e, F_VAR_PARENT);
  if (kind != OK_PARA) return answer(RES_NOT_PARA, F_VAR_PARENT);
  std::uint64_t at = para;
  // A parameter can lie inside another one, so the climb goes on until the parent is no parameter.
  // parent stays 0 if any step fails.
  while (kind == OK_PARA) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, at, &up)) return answer(e, F_VAR_PARENT);
    if (!up) return answer(RES_DB_INCONSISTENT, F_VAR_PARENT);
    if (std::uint32_t e = kindGet(up, &kind)) return answer(e, F_VAR_PARENT);
    at = up;
  }
  *parent = at;
  return 0;
}

}  // extern "C"
