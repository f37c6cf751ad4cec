// The block walks: the unit blocks of a project, and the AF and transfer
// blocks of a unit, matched by the unit's name in their "UNITNAME" parameter.
#include "baf_common.h"

#include <records/block.h>

namespace talvex::baf::block_walks {
namespace {

constexpr FillAt kUnitAt{10, 15, 20, 21, 23, 25, 30};
constexpr FillAt kAfAt{27, 28, 30, 31, 33, 35, 40};
constexpr FillAt kTransAt{24, 25, 30, 31, 33, 35, 40};

struct UnitWalk {
  bool started = false;
  std::uint64_t program = 0;
  char key[25] = {};
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local UnitWalk g_units;

struct TransWalk {
  bool started = false;
  bool noUnit = false;  // the unit has no name: nothing to walk
  char key[25] = {};
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local TransWalk g_trans;

// The AF types in the order of the walk, with their slot counts.
enum AfType { kAf6, kAf12, kAf16S, kAf24, kAfTypes };
constexpr const char* kAfNames[kAfTypes] = {"AF_6", "AF_12", "AF_16S", "AF_24"};
constexpr std::uint16_t kAfSlots[kAfTypes] = {6, 12, 16, 24};

struct AfWalk {
  bool started = false;
  bool noUnit = false;
  int current = kAf6;
  bool pending = false;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // The look-ahead of AF_12, AF_16S and AF_24 (index by type): the first
  // block, the walk's answer to it and the cursor after it.
  struct Ahead {
    std::uint64_t first = 0;
    std::uint32_t answer = kKeyEnd;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  } ahead[kAfTypes];
};
alignas(8) thread_local AfWalk g_af;

// The unit's name as its "UNITNAME" parameter holds it (256 bytes of the
// value text), and whether it names a unit at all.
std::uint64_t unitNameRead(Call& c, std::uint64_t unit, char* value, bool* named) {
  std::uint64_t para = 0;
  std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
  if (std::uint64_t w = paraRead(c, unit, "UNITNAME", ParaAt{10, 11, 12}, &para, attributes)) return w;
  valueTextOf(attributes, value);
  *named = value[0] != '\0' && std::strcmp(value, "''") != 0;
  return 0;
}

// Sets the server's criterion: blocks whose "UNITNAME" holds the value.
std::uint64_t unitCriterionSet(Call& c, const char* value, std::uint16_t at) {
  SrvSelectionText name{}, text{};
  std::strcpy(name.text, "UNITNAME");
  std::memcpy(text.text, value, strnlen(value, 256));
  if (std::uint64_t r = srv_SetParaNameAndValueForSelection(c.t(), name, text); failed(r)) return c.callee(r, at);
  return 0;
}

// A STRING parameter's value text (n characters at most).
std::uint64_t stringValue(Call& c, std::uint64_t block, const char* name, const ParaAt& at, char* dst,
                          std::size_t n) {
  std::uint64_t para = 0;
  std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
  if (std::uint64_t w = paraRead(c, block, name, at, &para, attributes)) return w;
  char value[257];
  valueTextOf(attributes, value);
  copyTerminated(dst, value, n);
  return 0;
}

// The next AF type after from that has a first block, AF_24 when none.
int nextAfType(int from) {
  for (int k = from + 1; k < kAf24; ++k)
    if (g_af.ahead[k].first) return k;
  return kAf24;
}
bool laterAfBlocks(int from) {
  for (int k = from + 1; k < kAfTypes; ++k)
    if (g_af.ahead[k].first) return true;
  return false;
}

// Delivers the kept first block of the current type: its cursor goes back
// into the walk, and the answer says whether it was the last of the list.
std::uint32_t keptFirst(std::uint64_t* id) {
  const AfWalk::Ahead& a = g_af.ahead[g_af.current];
  *id = a.first;
  std::memcpy(g_af.cursor, a.cursor, sizeof g_af.cursor);
  g_af.pending = false;
  if (g_af.current == kAf24) return a.answer;
  return a.answer == kKeyLast && !laterAfBlocks(g_af.current) ? kKeyLast : kKeyItem;
}

}  // namespace

extern "C" {

TALVEX_API TvResult baf_UnitBlocksGet(int32_t mode, TvObjectId project, TvObjectId* block, OutBafUnitBlock* record,
                                      TvTransaction t) {
  Call c(fid(0x64), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!block || !record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  *block = 0;
  if (mode == MODE_FIRST) {
    g_units = UnitWalk{};
    if (kindOf(project) != OK_PROJECT) return c.fail(RES_NOT_PROJECT, 5);
    std::uint64_t cpu = 0;
    if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), project, &cpu); failed(r)) return c.callee(r, 6);
    std::uint64_t program = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 7);
    g_units.program = program;
    std::strcpy(g_units.key, "UNIT");
    g_units.started = true;
  } else if (!g_units.started) {
    return c.fail(RES_INVALID_VALUE, 3);  // no walk to continue
  }
  std::uint64_t id = 0;
  std::uint64_t w = typeBlocksStep(c.t(), mode, g_units.program, g_units.key, srv_FilterVirtualObjects, g_units.cursor,
                                   &id);
  std::uint32_t e = errorId(w);
  if (ended(e)) return c.end(RES_NO_BLOCK, 50);
  if (!delivered(e)) return c.callee(w, 51);
  *block = id;
  auto fail = [&](std::uint64_t word) {
    std::memset(record, 0, sizeof *record);
    *block = 0;
    return word;
  };
  if (std::uint64_t f = blockHeadFill(c, id, reinterpret_cast<BlockHead*>(record), kUnitAt)) return fail(f);
  if (std::uint64_t f = stringValue(c, id, "UNITNAME", ParaAt{35, 36, 37}, record->unitName, 16)) return fail(f);
  return e == kKeyLast ? c.end(RES_LAST_ITEM_BLOCK, 41) : c.end(RES_OK, 40);
}

TALVEX_API TvResult baf_TransBlocksGet(int32_t mode, TvObjectId unitBlock, TvObjectId* block,
                                       OutBafTransBlock* record, TvTransaction t) {
  Call c(fid(0x12c), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!block || !record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  *block = 0;
  if (mode == MODE_FIRST) {
    g_trans = TransWalk{};
    if (kindOf(unitBlock) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 5);
    std::strcpy(g_trans.key, "TRANS");
    char value[257] = {};
    bool named = false;
    if (std::uint64_t w = unitNameRead(c, unitBlock, value, &named)) return w;
    g_trans.started = true;
    if (!named) {
      g_trans.noUnit = true;
      return c.end(RES_NO_BLOCK, 60);
    }
    if (std::uint64_t w = unitCriterionSet(c, value, 15)) return w;
  } else if (!g_trans.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  if (g_trans.noUnit) return c.end(RES_NO_BLOCK, 60);
  std::uint64_t id = 0;
  std::uint64_t w = typeBlocksStep(c.t(), mode, unitBlock, g_trans.key,
                                   srv_SelectRealBlocksWithSpecifiedValueForSpecifiedPara, g_trans.cursor, &id);
  std::uint32_t e = errorId(w);
  if (ended(e)) return c.end(RES_NO_BLOCK, 60);
  if (!delivered(e)) return c.callee(w, 20);
  if (std::uint64_t f = blockHeadFill(c, id, reinterpret_cast<BlockHead*>(record), kTransAt)) {
    std::memset(record, 0, sizeof *record);
    return f;
  }
  *block = id;
  return e == kKeyLast ? c.end(RES_LAST_ITEM_BLOCK, 59) : c.end(RES_OK, 58);
}

TALVEX_API TvResult baf_AfBlocksGet(int32_t mode, TvObjectId unitBlock, TvObjectId* block, OutBafAfBlock* record,
                                    TvTransaction t) {
  Call c(fid(0xc8), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!block || !record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  *block = 0;
  const TmsFilter filter = srv_SelectRealBlocksWithSpecifiedValueForSpecifiedPara;
  if (mode == MODE_FIRST) {
    g_af = AfWalk{};
    if (kindOf(unitBlock) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 5);
    char value[257] = {};
    bool named = false;
    if (std::uint64_t w = unitNameRead(c, unitBlock, value, &named)) return w;
    g_af.started = true;
    if (!named) {
      g_af.noUnit = true;
      return c.end(RES_NO_BLOCK, 60);
    }
    if (std::uint64_t w = unitCriterionSet(c, value, 15)) return w;
    // Look ahead: the first block of each later type, with the walk's state
    // after it.
    for (int k = kAf12; k < kAfTypes; ++k) {
      AfWalk::Ahead& a = g_af.ahead[k];
      std::uint64_t w = typeBlocksStep(c.t(), MODE_FIRST, unitBlock, kAfNames[k], filter, g_af.cursor, &a.first);
      std::uint32_t e = errorId(w);
      if (!delivered(e) && !ended(e)) return c.callee(w, 16);
      if (ended(e)) a.first = 0;
      a.answer = e;
      std::memcpy(a.cursor, g_af.cursor, sizeof a.cursor);
    }
    std::memset(g_af.cursor, 0, sizeof g_af.cursor);
    g_af.current = kAf6;
    g_af.pending = false;
  } else if (!g_af.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  if (g_af.noUnit) return c.end(RES_NO_BLOCK, 60);
  if (g_af.current < kAf6 || g_af.current > kAf24) return c.fail(RES_CALLEE_FAILED, 20);

  std::uint64_t id = 0;
  std::uint32_t answer = 0;
  int type = g_af.current;  // the type of the block delivered
  if (g_af.pending) {
    answer = keptFirst(&id);
  } else {
    std::uint64_t w = typeBlocksStep(c.t(), mode, unitBlock, kAfNames[g_af.current], filter, g_af.cursor, &id);
    answer = errorId(w);
    if (delivered(answer)) {
      // The last block of its type: the next call starts the next type that
      // has blocks, and this one is the last of the list only when none has.
      if (answer == kKeyLast && g_af.current != kAf24) {
        bool later = laterAfBlocks(g_af.current);
        g_af.current = nextAfType(g_af.current);
        g_af.pending = true;
        if (later) answer = kKeyItem;
      }
    } else if (ended(answer)) {
      if (g_af.current != kAf24) {
        g_af.current = nextAfType(g_af.current);
        type = g_af.current;
        answer = keptFirst(&id);
      } else {
        id = 0;
      }
    } else {
      return c.callee(w, 24);
    }
  }
  if (ended(answer) || !id) return c.end(RES_NO_BLOCK, 60);
  if (!delivered(answer)) return c.fail(RES_INVALID_VALUE, 61);
  auto fail = [&](std::uint64_t word) {
    std::memset(record, 0, sizeof *record);
    return word;
  };
  if (std::uint64_t f = blockHeadFill(c, id, reinterpret_cast<BlockHead*>(record), kAfAt)) return fail(f);
  record->slotCount = kAfSlots[type];
  if (std::uint64_t f = stringValue(c, id, "AF_BLOCK", ParaAt{45, 46, 47}, record->afBlock, 16)) return fail(f);
  if (std::uint64_t f = stringValue(c, id, "AF_NAME", ParaAt{50, 51, 52}, record->afName, 16)) return fail(f);
  *block = id;
  return answer == kKeyLast ? c.end(RES_LAST_ITEM_BLOCK, 59) : c.end(RES_OK, 58);
}

}  // extern "C"

}  // namespace talvex::baf::block_walks
