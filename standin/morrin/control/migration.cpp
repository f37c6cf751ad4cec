// The server's part of the chart-to-control-module migration (told in
// platform/morrin/control/migration.h): blocks with alarms of the import/export
// client, the signal texts of an alarm kept as its named attributes, and the
// default name of a message.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/control/migration.h"
#include "morrin/blocks/views.h"

#include <cstring>
#include <string>

#include "morrin/control/ctrl_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

// Answers three calls on stored objects, each checking its arguments and the object's kind before
// it touches data. The block query goes from a block to its alarm parameters and probes their
// named attributes, stopping at the first hit. The sub-alarm call moves two texts between a
// fixed-layout record and attributes named after the signal number, reading through attrText and
// writing through attrStore inside one Nested transaction. The message call completes a name in
// the caller's own buffer.
enum : std::int32_t { F_PTV_ALARM = 0xE1E40, F_SUB_ALARM, F_MESSAGE_NAME };

constexpr const char* kPtvParaAttributes[] = {"Ptv_Name", "Ptv_Category", "Ptv_IeaId"};

// Reads one named attribute: 0 with the text ("" when absent) or a failure.
std::uint32_t attrText(std::uint16_t t, std::uint64_t object, const std::string& name, char* text, std::size_t size) {
  std::uint32_t e = eid(srv_AttrTextGet(t, object, name.c_str(), text, size));
  if (e == SRV_ATTR_ABSENT) {
    // Clears the whole field, so an absent attribute can't leave old bytes behind in the caller's
    // buffer.
    std::memset(text, 0, size);
    return 0;
  }
  return e;
}

// Stores one named attribute; an empty text removes it.
std::uint32_t attrStore(std::uint16_t t, std::uint64_t object, const std::string& name, const char* text) {
  std::uint32_t e = eid(srv_AttrSet(t, object, name.c_str(), *text ? text : nullptr));
  // Removing an attribute that was never there counts as success, so storing an empty text can be
  // repeated; absence is still passed on when there was a text to store.
  return e == SRV_ATTR_ABSENT && !*text ? 0 : e;
}

}  // namespace

extern "C" {

uint64_t srv_SelectBlocksWithPtvAlarm(uint16_t t, uint64_t block, int32_t* selected) {
  MORRIN_INJECT("srv_SelectBlocksWithPtvAlarm", F_PTV_ALARM);
  if (!selected) return fail(TMS_BAD_ARGUMENT, F_PTV_ALARM);
  *selected = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(block, &k)) return fail(e, F_PTV_ALARM);
  if (k != OK_BLOCK) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_NOT_BLOCK, F_PTV_ALARM);
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return fail(e, F_PTV_ALARM);
  for (std::uint64_t p : paras) {
    if (kindOf(p) != OK_PARA || srv_SelectAlarms(t, p) != TMS_FILTER_TAKE) continue;
    for (const char* name : kPtvParaAttributes) {
      char value[257];
      std::uint32_t e = eid(srv_AttrTextGet(t, p, name, value, sizeof value));
      // A successful read is enough: an attribute that exists with an empty text also selects the
      // block.
      if (e == 0) {
        *selected = 1;
        return 0;
      }
      // Absence moves on to the next name; any other error ends the search, with *selected still
      // 0.
      if (e != SRV_ATTR_ABSENT) return fail(e, F_PTV_ALARM);
    }
  }
  return 0;
}

uint64_t srv_SubAlarmAttributesReadUpdate(uint16_t t, uint64_t alarm, uint8_t signal, int32_t update, void* record) {
  MORRIN_INJECT("srv_SubAlarmAttributesReadUpdate", F_SUB_ALARM);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_SUB_ALARM);
  if (signal == 0 || (update != 0 && update != 1)) return fail(RES_INVALID_VALUE, F_SUB_ALARM);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(alarm, &k)) return fail(e, F_SUB_ALARM);
  if (k != OK_PARA || srv_SelectAlarms(t, alarm) != TMS_FILTER_TAKE) return fail(RES_NOT_PARA, F_SUB_ALARM);
  // The number is written in decimal: signal 3 gives "Y5_sub_alarm_3_message" and
  // "Y5_sub_alarm_3_text". Changing this form would orphan attributes already stored.
  const std::string prefix = "Y5_sub_alarm_" + std::to_string(signal);
  auto* bytes = static_cast<char*>(record);
  // Each room is the distance to the next offset, so the message field must lie directly before
  // the text field, and the text field must end the record.
  constexpr std::size_t kMessageRoom = SRV_SUB_ALARM_TEXT - SRV_SUB_ALARM_MESSAGE;
  constexpr std::size_t kTextRoom = SRV_SUB_ALARM_SIZE - SRV_SUB_ALARM_TEXT;
  if (update == 0) {
    std::memset(record, 0, SRV_SUB_ALARM_SIZE);
    if (std::uint32_t e = attrText(t, alarm, prefix + "_message", bytes + SRV_SUB_ALARM_MESSAGE, kMessageRoom))
      return fail(e, F_SUB_ALARM);
    if (std::uint32_t e = attrText(t, alarm, prefix + "_text", bytes + SRV_SUB_ALARM_TEXT, kTextRoom))
      return fail(e, F_SUB_ALARM);
    return 0;
  }
  // Stops one byte short of the room, so a field without a terminator is cut and what is stored
  // fits back with its terminator on a later read.
  std::string message(bytes + SRV_SUB_ALARM_MESSAGE, strnlen(bytes + SRV_SUB_ALARM_MESSAGE, kMessageRoom - 1));
  std::string text(bytes + SRV_SUB_ALARM_TEXT, strnlen(bytes + SRV_SUB_ALARM_TEXT, kTextRoom - 1));
  // Both texts belong together: commit is reached only after both stores succeed.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SUB_ALARM);
  if (std::uint32_t e = attrStore(n.t(), alarm, prefix + "_message", message.c_str())) return fail(e, F_SUB_ALARM);
  if (std::uint32_t e = attrStore(n.t(), alarm, prefix + "_text", text.c_str())) return fail(e, F_SUB_ALARM);
  return fail(n.commit(), F_SUB_ALARM);
}

uint64_t srv_MessageDefaultNameGet(uint16_t t, uint64_t message, char* name) {
  MORRIN_INJECT("srv_MessageDefaultNameGet", F_MESSAGE_NAME);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_MESSAGE_NAME);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(message, &k)) return fail(e, F_MESSAGE_NAME);
  if (k != OK_MESSAGE) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_MESSAGE_NAME);
  // The buffer is input as well as output: a non-empty name in it is kept, so callers must set it,
  // at least to an empty string.
  std::string proposal(name, strnlen(name, 64));
  if (proposal.empty())
    if (std::uint32_t e = ctrlNameGet(t, message, &proposal)) return fail(e, F_MESSAGE_NAME);
  std::memset(name, 0, 65);
  // Copies at most 64 bytes into the 65 just cleared: a 70-byte name keeps its first 64 and stays
  // terminated.
  std::memcpy(name, proposal.data(), proposal.size() < 64 ? proposal.size() : 64);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
