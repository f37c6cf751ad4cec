// What the in-place type updates share: the ordered index of parameter-type
// changes of the running update (published for the STRUCT refresh and handed
// to the server), the task entries of the update's summary, and the internal
// operations on task lists and STRUCT data types.
#pragma once

#include <cstdint>
#include <stdint.h>

#include <morrin.h>
#include <morrin/blocks/type_update.h>
#include <talvex/iec.h>

#include "OrderedIndex.h"
#include "iec_types.h"

namespace talvex::iec {

// One task of a type's task list: the task and its sample time.
struct TaskEntry {
  std::uint64_t task;
  std::uint16_t sampleTime;
  std::uint8_t zero[6];
};
static_assert(sizeof(TaskEntry) == 16, "TaskEntry is 16 bytes");
inline constexpr int kTaskSlots = SRV_TASK_SLOTS;

// The ordered index of the running update: the server reads it through the
// SrvChangeIndex at its start.
struct ChangeHolder {
  SrvChangeIndex api;
  OrderedIndex356 index;
};
// The holder of the update running now (null between updates).
extern ChangeHolder* g_updateChanges;
// Creates and publishes the holder; releases it and clears the pointer on
// every way out of the update.
class ChangeScope {
 public:
  ChangeScope();
  ~ChangeScope();
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
  ChangeHolder* holder() const { return holder_; }

 private:
  ChangeHolder* holder_;
};

// What an insert into the running update's index answered.
enum class Inserted { Ok, Existed, NoMemory, Other };
Inserted changeInsert(std::uint64_t paraType, const TypeChangeRecord& payload);

// The answers of the STRUCT operations.
inline constexpr std::uint32_t kMembersDiffer = 65757;
inline constexpr std::uint32_t kValuesChanged = 149;

// Brings a type's task list to the named tasks (at most kTaskSlots); newTasks
// gets the tasks added, result the server's answer (both kTaskSlots entries
// of 16 bytes).
std::uint64_t iec_PrivBlockTypeTaskListUpdate(std::uint16_t t, std::uint64_t blockType, const IecTaskName* first,
                                              void* newTasks, void* result);
// 0 when the STRUCT data type has exactly the members of the list (names,
// codes, STRING lengths, nested members); kMembersDiffer otherwise.
std::uint64_t iec_PrivParaTypesCompare(std::uint16_t t, std::uint64_t structType, const IecStructElement* first);
// Rewrites the members' comments and values from the list; each member whose
// value changed goes into the running update's index; kValuesChanged when any did.
std::uint64_t iec_PrivParaTypeRefresh(std::uint16_t t, std::uint64_t structType, const IecStructElement* first);

// The V6_0 update of a type (class 1 function block, 2 function) in the
// caller's transaction; desc in the function-block layout.
std::uint64_t iec_PrivBlockTypeUpdateV6_0(std::uint16_t t, std::uint64_t resource, std::int32_t typeClass,
                                          IecFbTypeDesc* desc, std::uint64_t* blockType, intptr_t* messages);

}  // namespace talvex::iec
