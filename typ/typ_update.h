// What the Y5 and Q2 type updates share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <talvex/gl_types.h>

#include <morrin.h>

#include "gl_error.h"
#include "typ_lists.h"

namespace talvex::typ {

// The change index of one update: made empty and published as the current
// change index while it lives; destroyed and unpublished on every way out.
class ChangeIndexScope {
 public:
  ChangeIndexScope();
  ~ChangeIndexScope();
  ChangeIndexScope(const ChangeIndexScope&) = delete;
  ChangeIndexScope& operator=(const ChangeIndexScope&) = delete;
  bool ok() const { return holder_ != nullptr; }

 private:
  ChangeIndex* holder_ = nullptr;
};

// A number attribute of an object (0 when it has none); answers 1 with the
// failed read's word in failure.
std::uint32_t textOf(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value,
                     std::uint64_t* failure);
// The family a header's family record names in the program, made when it is
// missing; 0 for an empty name.
std::uint64_t familyOf(std::uint16_t t, std::uint64_t program, const OutFamily& family, std::uint64_t* id);
// A found parameter type must stand after the last placed one: 0, RES_EXISTS
// or the store's failure.
std::uint64_t orderCheck(std::uint16_t t, std::uint64_t type, std::uint64_t previous, std::uint64_t found);

// The fail-safe access hook, asked for an existing type with fail-safe
// behaviour: a non-zero answer refuses the change (RES_ACCESS_DENIED at
// location).
std::uint64_t accessCheck(Call& c, std::uint64_t type, std::uint64_t cpu, std::uint16_t location);
// The type a header's name field names in the CPU's program (0 when there is
// none); answers the look-up's failure.
std::uint64_t namedType(Call& c, std::uint64_t cpu, const char* field, std::uint64_t* type);

// The start of an update: the error message list made empty, the CPU checked
// and stamped, its program and the header's family found (locations 2 to 5).
std::uint64_t updateBegin(Call& c, std::uint64_t cpu, const OutFamily& family, std::uint64_t* program,
                          std::uint64_t* familyId);
// A task entry: the task attached to the type, noted as new when it was not
// attached before (location 21).
std::uint64_t taskEntry(Call& c, std::uint64_t type, const char* entryName, BlocksUpdateRecord* record,
                        std::size_t* newTasks, std::vector<std::uint64_t>* allTasks);
// A UDA entry written to its owner; the refusals a UDA may meet are passed
// over (location 22). *written tells whether the value was stored; name and
// value are the ones written.
std::uint64_t udaEntry(Call& c, std::uint64_t owner, const char* entryName, const std::string& entryValue,
                       char (&name)[25], char (&value)[TYP_UDA_VALUE_MAX + 1], bool* written);
// The rest of a reused parameter type's change record: its value and
// supplement texts compared with the old ones, the record kept in the change
// index (location 23). Sets *instanceFlag when the blocks must follow.
std::uint64_t changeRecordFinish(Call& c, std::uint64_t id, const char* oldValue, const std::uint8_t* oldSupplement,
                                 TypeChangeRecord& change, bool* instanceFlag);
// A new structure parameter's member owner marked as a member list
// (location 42).
std::uint64_t memberOwnerMark(Call& c, std::uint64_t owner);
// A placed parameter type's value (converted from the family's notation,
// at most valueWidth bytes), comment and user-defined attributes
// (locations 44 to 47).
std::uint64_t parameterFinish(Call& c, std::uint64_t id, const char* value, std::size_t valueWidth,
                              std::int32_t notation, const char* comment, std::int32_t udaDirection);
// The end of an update: the type's task list, its blocks updated when
// anything changed (changed: what the family adds to the common reasons), the
// time stamp, the parameter types after the last placed one deleted, the
// server's message list handed to the caller (locations 55 to 58).
std::uint64_t blocksFollow(Call& c, std::uint64_t type, std::uint64_t previous,
                           const std::vector<std::uint64_t>& allTasks, std::size_t newTasks,
                           BlocksUpdateRecord* record, bool changed, std::int32_t deleteMode,
                           intptr_t* messages);

// Ends an update that has run: commits (an own transaction) and, when the
// commit fails, takes back the message list handed to the caller.
std::uint64_t updateEnd(Call& c, intptr_t* messages);

// The supplement texts whose loss a change record names, and where each
// stands in the buffer of srv_SupplementAttrGet.
inline const char* const kRemovedTextNames[4] = {"Y5_unit", "Y5_shortcut", "Y5_string_0", "Y5_string_1"};
inline constexpr std::size_t kSupplementAt[4] = {SRV_SUPPLEMENT_UNIT, SRV_SUPPLEMENT_SHORTCUT,
                                                 SRV_SUPPLEMENT_STRING0, SRV_SUPPLEMENT_STRING1};

}  // namespace talvex::typ
