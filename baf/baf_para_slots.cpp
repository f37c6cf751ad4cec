// The parameter slots of one AF block (limits, value and accesses of slot n)
// and of one transfer block (TP_1 to TP_20).
#include "baf_common.h"

#include <cstdlib>

#include <records/block.h>
#include <records/block_type.h>

namespace talvex::baf::para_slots {
namespace {

// The position of one AF walk between calls. The block's id is not kept, so the caller has to pass
// the same block on each continuing call.
struct AfSlots {
  bool started = false;
  int count = 0;
  // The number of the slot last tried, counted from 1; 0 means that none was.
  int slot = 0;
  bool sixteenS = false;  // AF_16S: slots 1 to 8 carry a text of their own
};
// One walk per thread: a new first call on the same thread replaces the walk in progress, and
// another thread cannot continue it.
alignas(8) thread_local AfSlots g_afSlots;

struct TransSlots {
  bool started = false;
  int slot = 0;
};
alignas(8) thread_local TransSlots g_transSlots;

constexpr int kTransSlots = 20;

// The name of a block's type (24 characters). Answers 0 or the call's
// failure: the block's read at readAt, its type's at typeAt.
std::uint64_t typeNameOf(Call& c, std::uint64_t block, char* name, std::uint16_t readAt, std::uint16_t typeAt) {
  // Goes from the block's record to its type id and from there to the type's record; name needs
  // room for 25 bytes.
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), block, &r); failed(e)) return c.callee(e, readAt);
  // Checked before the type id is taken, since a shorter record would not contain that field.
  if (!recordHolds(block, rec::block::kSize)) return c.fail(RES_DB_INCONSISTENT, readAt);
  const std::uint64_t type = rec::block::blockTypeId.get(r);
  const void* tr = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), type, &tr); failed(e)) return c.callee(e, typeAt);
  // The type id comes from stored data, so its kind is checked as well as its size.
  if (kindOf(type) != OK_BLOCK_TYPE || !recordHolds(type, rec::block_type::kSize))
    return c.fail(RES_DB_INCONSISTENT, typeAt);
  rec::block_type::name.get(tr, name, 25);
  return 0;
}

// A parameter's value as a number: the value text converted by the server
// and read as a decimal number; an empty text leaves the value 0.
std::uint64_t floatValue(Call& c, std::uint64_t block, const char* name, const ParaAt& at, std::uint16_t convertAt,
                         float* out) {
  std::uint64_t para = 0;
  std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
  if (std::uint64_t w = paraRead(c, block, name, at, &para, attributes)) return w;
  char text[257];
  valueTextOf(attributes, text);
  // Returns without writing to out, so the 0 comes from the record the caller cleared.
  if (!text[0]) return 0;
  // The conversion works in place: text goes in as stored and comes back in the form strtof reads.
  if (std::uint64_t r = srv_ValueFromIecConvert(c.t(), para, 6, text); failed(r)) return c.callee(r, convertAt);
  // strtof needs a terminated text, whatever the conversion left in the last byte.
  text[256] = '\0';
  *out = std::strtof(text, nullptr);
  return 0;
}

// Whether a parameter is accessed from outside its block (0 or 1).
std::uint64_t accessOf(Call& c, std::uint64_t block, const char* name, std::uint16_t missing, std::uint16_t other,
                       std::uint16_t checkAt, std::int32_t* out) {
  std::uint64_t para = 0;
  // Only the id is needed for the access check, so the attributes are not read.
  if (std::uint64_t w = paraFind(c, block, name, missing, other, &para)) return w;
  std::int32_t flag = 0;
  if (std::uint64_t r = srv_VarAccessCheck(c.t(), para, &flag); failed(r)) return c.callee(r, checkAt);
  *out = flag != 0 ? 1 : 0;
  return 0;
}

}  // namespace

extern "C" {

// Delivers one slot per call. MODE_FIRST sets up the walk from the block's type and goes straight
// on to slot 1; another mode continues with the next slot.
TALVEX_API TvResult baf_AfBlockParasGet(int32_t mode, TvObjectId afBlock, OutBafAfPara* record, TvTransaction t) {
  Call c(fid(0xc9), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  if (mode == MODE_FIRST) {
    // Reset before the checks, so a first call that fails also ends the thread's earlier walk.
    g_afSlots = AfSlots{};
    if (kindOf(afBlock) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 5);
    char typeName[25] = {};
    if (std::uint64_t w = typeNameOf(c, afBlock, typeName, 6, 7)) return w;
    static constexpr struct {
      const char* name;
      int slots;
    } kTypes[] = {{"AF_6", 6}, {"AF_12", 12}, {"AF_16S", 16}, {"AF_24", 24}};
    for (const auto& k : kTypes)
      if (std::strcmp(typeName, k.name) == 0) g_afSlots.count = k.slots;
    // Still 0 when the type's name matched none of the four.
    if (!g_afSlots.count) return c.fail(RES_NOT_BLOCK, 8);
    // Sixteen slots occur only with AF_16S in the table, so the count identifies the type.
    g_afSlots.sixteenS = g_afSlots.count == 16;
    g_afSlots.started = true;
  } else if (!g_afSlots.started) {
    return c.fail(RES_INVALID_VALUE, 3);  // no walk to continue
  }
  // The slot number is not advanced here, so further calls past the end get the same answer.
  if (g_afSlots.slot >= g_afSlots.count) return c.end(RES_NO_PARA, 10);
  // The slot counts as read whatever follows.
  const int n = ++g_afSlots.slot;
  // In an AF_16S block, slots 1 to 8 are text slots and 9 to 16 are numeric like those of the
  // other types.
  const bool textSlot = g_afSlots.sixteenS && n <= 8;
  // Clears what was filled so far, so a failing slot never hands out half a record.
  auto fail = [&](std::uint64_t word) {
    std::memset(record, 0, sizeof *record);
    return word;
  };
  char name[32];
  // A text slot's limits are not looked up and stay 0 in the record.
  if (!textSlot) {
    slotName(name, sizeof name, "RP_", n, "_H");
    if (std::uint64_t f = floatValue(c, afBlock, name, ParaAt{20, 21, 22}, 23, &record->highLimit)) return fail(f);
    slotName(name, sizeof name, "RP_", n, "_L");
    if (std::uint64_t f = floatValue(c, afBlock, name, ParaAt{30, 31, 32}, 33, &record->lowLimit)) return fail(f);
  }
  slotName(name, sizeof name, "URP_", n);
  // Only one of urpText and urpValue is filled for a slot; the other keeps its cleared value.
  if (textSlot) {
    std::uint64_t para = 0;
    std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
    if (std::uint64_t f = paraRead(c, afBlock, name, ParaAt{40, 41, 42}, &para, attributes)) return fail(f);
    char value[257];
    valueTextOf(attributes, value);
    copyTerminated(record->urpText, value, 17);
  } else if (std::uint64_t f = floatValue(c, afBlock, name, ParaAt{40, 41, 42}, 43, &record->urpValue)) {
    return fail(f);
  }
  slotName(name, sizeof name, "VRP_", n);
  if (std::uint64_t f = accessOf(c, afBlock, name, 45, 46, 47, &record->vrpAccess)) return fail(f);
  // The PV parameter: six slots to a group.
  const int group = n <= 18 ? (n - 1) / 6 + 1 : 4;
  // Slot 6 gives group 1, member 6 (PV_1_6); slot 13 gives group 3, member 1 (PV_3_1); slot 24
  // gives group 4, member 6 (PV_4_6).
  const int member = n - 6 * (group - 1);
  // Sized for any int, so that no name can be cut short.
  char prefix[16];
  // The name is built in two passes because slotName takes a single number: first "PV_3_", then
  // "PV_3_1".
  slotName(prefix, sizeof prefix, "PV_", group, "_");
  slotName(name, sizeof name, prefix, member);
  if (std::uint64_t f = accessOf(c, afBlock, name, 50, 51, 52, &record->pvAccess)) return fail(f);
  // The last slot arrives with its data and RES_LAST_PARA; only the call after it answers
  // RES_NO_PARA.
  return n < g_afSlots.count ? c.end(RES_OK, 60) : c.end(RES_LAST_PARA, 61);
}

// Works like the AF walk but with a fixed slot count, so its state holds no count.
TALVEX_API TvResult baf_TransBlockParasGet(int32_t mode, TvObjectId transBlock, OutBafTransPara* record,
                                           TvTransaction t) {
  Call c(fid(0x12d), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  if (mode == MODE_FIRST) {
    g_transSlots = TransSlots{};
    if (kindOf(transBlock) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 5);
    char typeName[25] = {};
    if (std::uint64_t w = typeNameOf(c, transBlock, typeName, 6, 7)) return w;
    if (std::strcmp(typeName, "TRANS") != 0) return c.fail(RES_NOT_BLOCK, 8);
    // Set after the checks, so a rejected block leaves no walk to continue.
    g_transSlots.started = true;
  } else if (!g_transSlots.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  if (g_transSlots.slot >= kTransSlots) return c.end(RES_NO_PARA, 10);
  // Advanced before the read, so after a failure the next call moves on to the following slot
  // instead of repeating this one.
  const int n = ++g_transSlots.slot;
  char name[16];
  slotName(name, sizeof name, "TP_", n);
  std::uint64_t para = 0;
  std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
  // The record is still all zero here, so this failure needs no clearing, unlike the one after the
  // texts are copied.
  if (std::uint64_t f = paraRead(c, transBlock, name, ParaAt{20, 21, 22}, &para, attributes)) return f;
  std::memcpy(record->text1, attributes + 477, 80);
  // The 80 copied bytes may contain no terminator, so one is set behind them; text2 gets the same
  // after its 16.
  record->text1[80] = '\0';
  std::memcpy(record->text2, attributes + 196, 16);
  record->text2[16] = '\0';
  std::int32_t flag = 0;
  // Uses the id that paraRead already found; accessOf would look the parameter up a second time.
  if (std::uint64_t r = srv_VarAccessCheck(c.t(), para, &flag); failed(r)) {
    std::memset(record, 0, sizeof *record);
    return c.callee(r, 32);
  }
  record->access = flag != 0 ? 1 : 0;
  return n < kTransSlots ? c.end(RES_OK, 40) : c.end(RES_LAST_PARA, 41);
}

}  // extern "C"

}  // namespace talvex::baf::para_slots
