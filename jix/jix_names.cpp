// Names and chart numbers: free names for new blocks and charts, the name
// check of a chart object, a chart's comment, the enumeration flag of a
// program, a chart's chart-number maximum and the shift of its objects' chart
// numbers.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cstring>

#include <morrin.h>
#include <morrin/charts/settings.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/program.h>
#include <records/text_block.h>

#include "lookup_workers.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::jix::names {
namespace {

// The record helpers of the object look-ups, which this file calls.
using lookup::idOf;
using lookup::writeRecord;

// Proposes and checks names for blocks and charts, and changes settings that charts and programs
// keep in their records. The exported functions run as write calls and test object kinds before
// they touch a record. Name requests pass a template through generate(), which returns the
// server's proposal in the same buffer; the caller's name is replaced only when a proposal came.
// The two chart-number functions ask the server which numbers are in use and refuse an unfit
// request before their first write, since the maximum and the numbers of the objects must stay
// consistent.
constexpr std::int32_t kChartAttrSet = 0x10001;
constexpr std::int32_t kBlockNameGenerate = 0x10118;
constexpr std::int32_t kBlocksChartNumberChange = 0x101a4;
constexpr std::int32_t kJixObjectCheck = 0x101f5;
constexpr std::int32_t kObjectNameGenerate = 0x101fe;
constexpr std::int32_t kObjectNameGenerateV60 = 0x101ff;
constexpr std::int32_t kChartNumberMaxSet = 0x10258;
constexpr std::int32_t kEnumEnableSet = 0x10384;

constexpr std::size_t kTemplate = 16;       // characters of a name template
constexpr std::size_t kGenerated = 23;      // bytes of a name buffer cleared for a new name
constexpr std::size_t kCommentWidth = 256;
// Chart numbers count from 0, so 0 to 25 make up the 26 entries.
constexpr std::int32_t kChartNumberLimit = 25;  // the partition table has 26 entries
// As an answer of the generator in jix_JixObjectCheck this is no failure: the caller's name stays
// and the call ends with RES_OK.
constexpr std::uint32_t kGeneratorRefused = 190;

// A name the server proposes, from a template, for an object kind below a
// container: the answer of srv_ObjectNameGenerate and the new name.
std::uint64_t generate(std::uint16_t t, std::uint64_t container, std::uint16_t kind, const char* prefix,
                       std::size_t prefixLength, char (&buffer)[120]) {
  // The buffer carries the template in and the proposed name out. Clearing all 120 bytes first
  // leaves a zero behind the copied prefix, which is at most 24 characters long for the callers in
  // this file.
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, prefix, strnlen(prefix, prefixLength));
  return srv_ObjectNameGenerate(t, container, kind, buffer);
}

// Serves both exported variants. objectKind 1 asks for a block name and 3 for a chart name; 4 asks
// for a chart name only with v60 set. Other values end in c.ok() without a question to the server.
// With RES_OK the proposal replaces name; SRV_NAME_FREE is handed on as the result and name stays
// as given; other answers are treated as failures.
std::uint64_t nameGenerate(std::uint64_t container, std::int32_t objectKind, char* name, std::uint16_t t,
                           std::int32_t fid, bool v60) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!isAnyOf(kindOf(container), {OK_CHART, OK_CPU})) return c.fail(RES_WRONG_CONTAINER, 2);
  if (std::uint64_t w = refuseDeleted(c, container, 2)) return w;
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  // A template longer than 16 characters is cut here without an error, whereas jix_JixObjectCheck
  // refuses a name above its limit.
  char templ[kTemplate + 1] = {};
  std::memcpy(templ, name, strnlen(name, kTemplate));
  char buffer[120];
  if (objectKind == 1) {
    // A block name is sought below the object that srv_ReplicationIdGet gives for the container.
    // The chart branch further down passes the container itself.
    std::uint64_t replication = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), container, &replication); failed(r)) return c.callee(r, 11);
    std::uint64_t r = generate(c.t(), replication, OK_BLOCK, templ, kTemplate, buffer);
    if (idOf(r) == RES_OK) {
      // The caller's array must hold at least these 23 bytes. At most 16 are written afterwards,
      // so the name ends in a zero and nothing of a longer old name shows behind it.
      std::memset(name, 0, kGenerated);
      std::memcpy(name, buffer, strnlen(buffer, 16));
    } else if (idOf(r) != SRV_NAME_FREE) {
      return c.callee(r, 13);
    }
    return c.end(idOf(r), 12);
  }
  if (objectKind == 3 || (v60 && objectKind == 4)) {
    bool jix = objectKind == 3;
    // A default prefix is used only with v60 and an empty template: "JIX" for objectKind 3, "SFC"
    // for 4. Without v60 the empty template goes to the server as it is.
    const char* prefix = templ[0] || !v60 ? templ : (jix ? "JIX" : "SFC");
    std::uint64_t r = generate(c.t(), container, OK_CHART, prefix, kTemplate, buffer);
    if (idOf(r) == RES_OK) {
      std::memset(name, 0, kGenerated);
      // 22 characters are the most that fit into the 23 cleared bytes with a closing zero.
      std::memcpy(name, buffer, strnlen(buffer, 22));
    } else if (idOf(r) != SRV_NAME_FREE) {
      return c.callee(r, jix ? 23 : 33);
    }
    return c.end(idOf(r), jix ? 22 : 32);
  }
  return c.ok();
}

// The chart-number walk of jix_BlocksChartNumberChange: shifts the number of
// every object at or above from by delta.
void shift(std::uint16_t* number, std::uint16_t from, std::int32_t delta) {
  // With from 5 and delta 2, number 7 becomes 9 and number 4 stays. The sum is narrowed back to 16
  // bits without a test, so jix_BlocksChartNumberChange must have checked the range before it
  // calls this.
  if (*number >= from) *number = static_cast<std::uint16_t>(*number + delta);
}

}  // namespace

extern "C" {

// The flag belongs to the program that srv_ReplicationIdGet gives for the CPU, so it is the
// program's record that is written, not the CPU's.
TALVEX_API TvResult jix_EnumEnableSet(TvObjectId cpu, int32_t value, TvTransaction t) {
  Call c(kEnumEnableSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 11);
  void* p = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), program, OK_PROGRAM, rec::program::kSize, &p); failed(r))
    return c.callee(r, 12);
  // The low byte is stored as it is, not reduced to 0 or 1: a value of 2 is kept as 2.
  rec::program::enumerationEnabled.set(p, static_cast<std::uint8_t>(value & 0xFF));
  return c.end(RES_OK, 21);
}

// Checks whether a name can be used below a chart and, if it is taken, puts a proposal derived
// from it into the record. RES_OK is given for a free name, for a replaced one and for one the
// generator would not replace, so that code alone does not tell these cases apart.
TALVEX_API TvResult jix_JixObjectCheck(TvObjectId chart, JixObjectNameRecord* record, TvTransaction t) {
  Call c(kJixObjectCheck, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_SCOPE, 2);
  if (!record) return c.fail(RES_INVALID_VALUE, 4);
  std::uint16_t kind = 0;
  std::size_t length = 0;
  // The object kind fixes both the kind to search for and the longest name: 16 characters for a
  // block, 22 for a chart, 24 for a parameter type. That length also limits the proposal written
  // back below.
  switch (record->objectKind) {
    case 1: kind = OK_BLOCK, length = 16; break;
    case 3:
    case 4: kind = OK_CHART, length = 22; break;
    case 5: kind = OK_PARA_TYPE, length = 24; break;
    default: return c.fail(RES_NOT_SUPPORTED, 3);
  }
  // The caller's name is read up to its end, never padded; a longer one is refused.
  if (strnlen(record->name, length + 1) > length) return c.fail(RES_INVALID_VALUE, 5);
  char lookup[68] = {};
  std::memcpy(lookup, record->name, strnlen(record->name, length));
  std::uint64_t found = 0;
  std::uint64_t r = srv_ObjectNameExist(c.t(), lookup, kind, chart, &found);
  if (idOf(r) == SRV_NAME_FREE) return c.end(RES_OK, 11);
  // Only these two answers lead on to a proposal; any other one means that the look-up itself
  // failed.
  if (!isAnyOf(idOf(r), {SRV_NAME_EXISTS, SRV_NAME_THIRD})) return c.callee(r, 12);
  char buffer[120];
  r = generate(c.t(), chart, kind, lookup, length, buffer);
  if (isAnyOf(idOf(r), {RES_OK, SRV_NAME_IN_USE})) {
    std::memset(record->name, 0, length);
    std::memcpy(record->name, buffer, strnlen(buffer, length));
  } else if (!isAnyOf(idOf(r), {kGeneratorRefused, SRV_NAME_FREE})) {
    return c.callee(r, 22);
  }
  return c.end(RES_OK, 31);
}

// Proposes a block name as objectKind 1 of nameGenerate does, but for charts only, and it can
// derive the template from the block type when the record brings none.
TALVEX_API TvResult jix_BlockNameGenerate(TvObjectId chart, TvObjectId blockType, BlockNameRecord* record,
                                          TvTransaction t) {
  Call c(kBlockNameGenerate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (!record) return c.fail(RES_INVALID_VALUE, 4);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 3);
  char templ[kTemplate + 1] = {};
  std::memcpy(templ, record->name, strnlen(record->name, kTemplate));
  // blockType is read only for an empty template, so it is not checked when the caller gives a
  // name. A typeKind of 1 yields "FB"; 2 yields "BOP" if operatorFlag is 1, otherwise "FC". For
  // other kinds the server receives the empty template.
  if (!templ[0]) {
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), blockType, OK_BLOCK_TYPE, rec::block_type::kSize, &p); failed(r))
      return c.callee(r, 5);
    std::uint8_t typeKind = rec::block_type::typeKind.get(p);
    if (typeKind == 1) std::strcpy(templ, "FB");
    else if (typeKind == 2) std::strcpy(templ, rec::block_type::operatorFlag.get(p) == 1 ? "BOP" : "FC");
  }
  char buffer[120];
  std::uint64_t r = generate(c.t(), body, OK_BLOCK, templ, kTemplate, buffer);
  if (idOf(r) == RES_OK) {
    // A success clears the whole record, not just the name. With SRV_NAME_FREE the record is left
    // as the caller filled it.
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->name, buffer, strnlen(buffer, sizeof record->name));
  } else if (idOf(r) != SRV_NAME_FREE) {
    return c.callee(r, 12);
  }
  return c.end(idOf(r), 11);
}

TALVEX_API TvResult jix_ObjectNameGenerate(TvObjectId container, int32_t objectKind, char name[JIX_GENERATED_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return nameGenerate(container, objectKind, name, t, kObjectNameGenerate, false);
}

// Differs from jix_ObjectNameGenerate in the v60 switch: objectKind 4 is served and an empty chart
// template gets a default prefix. The third argument has no effect.
TALVEX_API TvResult jix_ObjectNameGenerateV6_0(TvObjectId container, int32_t objectKind, uint64_t unused, char name[JIX_GENERATED_NAME_SIZE],
                                               TvTransaction t) {
  const talvex::Serial serial;
  (void)unused;
  return nameGenerate(container, objectKind, name, t, kObjectNameGenerateV60, true);
}

// An empty comment is stored like any other text; there is no reset as in jix_BlockCommSet. 256
// characters are accepted, 257 are refused.
TALVEX_API TvResult jix_ChartAttrSet(TvObjectId chart, const char* comment, TvTransaction t) {
  Call c(kChartAttrSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 3);
  // Read up to its end, never padded in place: a longer text is refused.
  if (!comment || strnlen(comment, kCommentWidth + 1) > kCommentWidth) return c.fail(RES_INVALID_VALUE, 4);
  char text[kCommentWidth + 1] = {};
  std::memcpy(text, comment, strnlen(comment, kCommentWidth));
  if (std::uint64_t r = srv_ObjectCommentSet(c.t(), chart, text); failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 12);
}

// The maximum is kept in the chart's record and, for a Jix body, in the body's record as well.
// Both are written in the same call with the same value, and a change to one must include the
// other.
TALVEX_API TvResult jix_ChartNumberMaxSet(TvObjectId chart, uint16_t maximum, TvTransaction t) {
  Call c(kChartNumberMaxSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  std::uint16_t lowest = 0, highest = 0;
  if (std::uint64_t r = srv_UsedMinMaxChartNumberGet(c.t(), body, &lowest, &highest); failed(r))
    return c.callee(r, 6);
  // The maximum may not fall below a number in use. If the highest used one is 7, then 6 is
  // refused and 7 to 25 are accepted.
  if (maximum < highest) return c.end(RES_OUT_OF_RANGE, 7);
  if (maximum > kChartNumberLimit) return c.end(RES_OUT_OF_RANGE, 8);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 9);
  void* p = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), chart, OK_CHART, rec::chart::kSize, &p); failed(r)) return c.callee(r, 11);
  rec::chart::chartNumberMax.set(p, maximum);
  if (kindOf(body) == OK_JIX_BODY) {
    if (std::uint64_t r = writeRecord(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &p); failed(r))
      return c.callee(r, 12);
    rec::jix_body::chartNumberMax.set(p, maximum);
  }
  return c.end(RES_OK, 21);
}

// Moves the objects of a Jix chart from a given chart number on by delta, for example to open or
// close a gap. The whole shift is checked first; then the body's content and its text blocks are
// walked separately, as they hang on different links.
TALVEX_API TvResult jix_BlocksChartNumberChange(TvObjectId chart, uint16_t from, int32_t delta, TvTransaction t) {
  Call c(kBlocksChartNumberChange, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 4);
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 3);
  const void* cr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), chart, OK_CHART, rec::chart::kSize, &cr); failed(r)) return c.callee(r, 5);
  std::int32_t maximum = rec::chart::chartNumberMax.get(cr);
  std::uint16_t lowest = 0, highest = 0;
  if (std::uint64_t r = srv_UsedMinMaxChartNumberGet(c.t(), body, &lowest, &highest); failed(r))
    return c.callee(r, 6);
  // The sums are 64 bits wide, so a delta near the ends of its range cannot overflow. With highest
  // 10, from 4 and delta 3, top is 13 and bottom 7, which is refused if the chart's maximum is 12.
  // With from 4 and delta -5, bottom is -1 and is refused too.
  std::int64_t top = std::int64_t{highest} + delta, bottom = std::int64_t{from} + delta;
  if (top > maximum || bottom < 0) return c.end(RES_OUT_OF_RANGE, 7);
  // Not covered by the test above when the maximum in the chart's record is larger than 25.
  if (top > kChartNumberLimit) return c.end(RES_OUT_OF_RANGE, 8);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 11);

  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONTENT, body, cursor, &child);
    std::uint32_t walk = idOf(r);
    if (walk == TMS_LINK_NONE) break;
    if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 23);
    void* p = nullptr;
    // Blocks and nested Jix bodies carry their number in different records. Children of other
    // kinds are passed over unchanged.
    if (kindOf(child) == OK_BLOCK) {
      if (std::uint64_t e = writeRecord(c.t(), child, OK_BLOCK, rec::block::kSize, &p); failed(e))
        return c.callee(e, 21);
      std::uint16_t n = rec::block::chartNumber.get(p);
      shift(&n, from, delta);
      rec::block::chartNumber.set(p, n);
    } else if (kindOf(child) == OK_JIX_BODY) {
      if (std::uint64_t e = writeRecord(c.t(), child, OK_JIX_BODY, rec::jix_body::kSize, &p); failed(e))
        return c.callee(e, 22);
      std::uint16_t n = rec::jix_body::chartNumber.get(p);
      shift(&n, from, delta);
      rec::jix_body::chartNumber.set(p, n);
    }
    // TMS_LINK_LAST still delivers a child, so the loop may end only after that child has been
    // shifted. TMS_LINK_NONE delivers none and therefore leaves at the top.
    if (walk == TMS_LINK_LAST) break;
  }
  // Starting again with MODE_FIRST lets the second walk reuse the cursor of the first. Each child
  // here is opened as a text block without a test of its kind.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_TEXT_BLOCK, body, cursor, &child);
    std::uint32_t walk = idOf(r);
    if (walk == TMS_LINK_NONE) break;
    if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 33);
    void* p = nullptr;
    if (std::uint64_t e = writeRecord(c.t(), child, OK_TEXT_BLOCK, rec::text_block::kSize, &p); failed(e))
      return c.callee(e, 32);
    std::uint16_t n = rec::text_block::chartNumber.get(p);
    shift(&n, from, delta);
    rec::text_block::chartNumber.set(p, n);
    if (walk == TMS_LINK_LAST) break;
  }
  return c.end(RES_OK, 41);
}

}  // extern "C"

}  // namespace talvex::jix::names
