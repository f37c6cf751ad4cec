// What the typ_ functions share: access to the three entry layouts of a
// type-interface list, the checks every list passes before it is walked, text
// fields brought to a fixed width, and the change index of a running update.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>

#include "OrderedIndex.h"

namespace talvex::typ {

// A text field as a fixed-width text: at most width characters, zero-padded to
// width + 1 bytes (the caller's field is never changed).
inline std::string fixedText(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}
inline void fixedCopy(char* out, std::size_t outSize, const char* field, std::size_t width) {
  std::memset(out, 0, outSize);
  std::size_t n = strnlen(field, width);
  if (n > outSize - 1) n = outSize - 1;
  std::memcpy(out, field, n);
}

// Field access by layout.
struct Y5 {
  using Entry = TypeInterfaceEntry;
  static constexpr bool kV81 = false;
  static std::uint16_t address(const Entry* e) { return e->u.para.address; }
  static std::uint8_t bit(const Entry* e) { return e->u.para.bit; }
  static std::uint16_t subType(const Entry* e) { return e->u.para.subType; }
  static const char* value(const Entry* e) { return e->u.para.value; }
  static std::uint8_t mc(const Entry* e) { return e->u.para.mc; }
  static std::uint8_t flag173(const Entry* e) { return e->u.para.flag173; }
  static std::uint8_t flag176(const Entry* e) { return e->u.para.flag176; }
  static std::uint8_t dynamic(const Entry* e) { return e->u.para.dynamic; }
  static std::uint8_t jump(const Entry*) { return 0; }
  static std::uint8_t opLevel(const Entry*) { return 0; }
};
struct V81 {
  using Entry = TypeInterfaceEntryV8_1;
  static constexpr bool kV81 = true;
  static std::uint16_t address(const Entry* e) { return e->u.para.address; }
  static std::uint8_t bit(const Entry* e) { return e->u.para.bit; }
  static std::uint16_t subType(const Entry* e) { return e->u.para.subType; }
  static const char* value(const Entry* e) { return e->u.para.value; }
  static std::uint8_t mc(const Entry* e) { return static_cast<std::uint8_t>(e->mc); }
  static std::uint8_t flag173(const Entry* e) { return static_cast<std::uint8_t>(e->flag173); }
  static std::uint8_t flag176(const Entry* e) { return static_cast<std::uint8_t>(e->flag176); }
  static std::uint8_t dynamic(const Entry* e) { return static_cast<std::uint8_t>(e->dynamic); }
  static std::uint8_t jump(const Entry* e) { return static_cast<std::uint8_t>(e->jump); }
  static std::uint8_t opLevel(const Entry* e) { return static_cast<std::uint8_t>(e->opLevel); }
};

// The checks a list passes before anything is read or changed: a first entry
// that is a header, no second header, kinds 1..11, at most TYP_LIST_MAX
// entries (a cyclic chain never ends and is refused so). Answers 0 or
// RES_INVALID_VALUE.
template <typename Entry>
std::uint32_t listRefusal(const Entry* list) {
  if (!list || list->kind != TEK_HEADER) return RES_INVALID_VALUE;
  std::uint32_t n = 0;
  for (const Entry* e = list; e; e = e->next) {
    if (++n > TYP_LIST_MAX) return RES_INVALID_VALUE;
    if (e->kind < 1 || e->kind > 11 || (e != list && e->kind == TEK_HEADER)) return RES_INVALID_VALUE;
  }
  return 0;
}

// A UDA entry's name and value.
template <typename Entry>
std::string udaName(const Entry* e) {
  return fixedText(e->name, 24);
}
template <typename Entry>
std::string udaValue(const Entry* e) {
  return fixedText(reinterpret_cast<const char*>(e) + TYP_UDA_VALUE_OFFSET, TYP_UDA_VALUE_MAX);
}

// The change index of the running type update: the server reads it through
// the SrvChangeIndex at its start, the attribute transfers insert into it.
struct ChangeIndex {
  SrvChangeIndex api;
  OrderedIndex356 index;
};
// The change index of the update running now (null between updates).
extern ChangeIndex* g_currentChangeIndex;
// Inserts a record for a parameter type: 0, RES_NO_MEMORY, or RES_INVALID_VALUE
// (no running update, an index failure, or the parameter type reached twice).
std::uint32_t changeIndexInsert(std::uint64_t paraType, const TypeChangeRecord& record);

// The owner and walk of structure members (link 10 of the owner).
std::uint64_t memberNext(std::uint16_t t, std::int32_t mode, std::uint64_t owner, void* cursor, std::uint64_t* member);

// The comparers and transfers of structure members.
std::uint64_t y5ParaTypesCompare(std::uint16_t t, std::int32_t mode, std::uint64_t owner, TypeInterfaceEntry** cursor,
                                 std::int32_t* state);
std::uint64_t y5ParaTypesCompareV81(std::uint16_t t, std::int32_t mode, std::uint64_t owner,
                                    TypeInterfaceEntryV8_1** cursor, std::int32_t* state);
std::uint64_t q2ParaTypesCompare(std::uint16_t t, std::int32_t mode, std::uint64_t owner,
                                 Q2TypeInterfaceEntry** cursor);
std::uint64_t y5ParaAttributesTransfer(std::uint16_t t, std::uint64_t owner, TypeInterfaceEntry** cursor);
std::uint64_t q2ParaAttributesTransfer(std::uint16_t t, std::uint64_t owner, Q2TypeInterfaceEntry** cursor);
std::uint64_t typeUdasRemove(std::uint16_t t, std::uint64_t object, std::int32_t direction);

// Function ids of the internal functions.
inline constexpr std::int32_t kY5ParaTypesCompare = 0xa00a0;
inline constexpr std::int32_t kY5ParaTypesCompareV81 = 0xa00a1;
inline constexpr std::int32_t kQ2ParaTypesCompare = 0xa0104;
inline constexpr std::int32_t kY5ParaAttributesTransfer = 0xa00aa;
inline constexpr std::int32_t kQ2ParaAttributesTransfer = 0xa0105;
inline constexpr std::int32_t kTypeUdasRemove = 0xa012c;

}  // namespace talvex::typ
