// Chart settings: protection mode, replacement of a chart, the margin
// attributes of a CPU's Jix charts, the configuration note of the chart
// editor and the reduction of a chart's chart-number maximum.
#include <talvex/gl_naming.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/charts/eleset.h>
#include <morrin/charts/settings.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/program.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "chart_number_fit.h"

namespace talvex::gl::settings {
namespace {

// Each operation number goes to the Call that an export opens. The gl_ and gld_ forms of a getter
// share one number because both run through the same worker and differ only in the transaction
// mode they pass.
constexpr std::int32_t kProtectionGet = 0x30623;
constexpr std::int32_t kProtectionSet = 0x30622;
constexpr std::int32_t kReplace = 0x3062c;
constexpr std::int32_t kMarginSet = 0x30640;
constexpr std::int32_t kMarginGet = 0x30641;
constexpr std::int32_t kConfigInfo = 0x30642;
constexpr std::int32_t kChartNumberMaxReduce = 0x3062d;

// A set bit takes a permission away, so a stored byte of 0 means that all three are granted. The
// first permission has the highest of the three bits: a byte of 0x05 reads as first 0, second 1,
// third 0.
constexpr std::uint8_t kFirstWithdrawn = 0x04;
constexpr std::uint8_t kSecondWithdrawn = 0x02;
constexpr std::uint8_t kThirdWithdrawn = 0x01;
constexpr std::uint32_t kLevelRefused = RES_CHART_LEVEL_REFUSED;
// The one nonzero id of srv_SingleChartReplace that gl_ChartReplace accepts as a completed
// replacement.
constexpr std::uint32_t kReplacedWithRemarks = 130;
// Used both to clear the caller's text and as the length handed to GetMessageTextOP, so it must
// not exceed GL_CONFIGURATION_INFO_SIZE, the size the caller's array is declared with.
constexpr std::size_t kConfigText = 31;

// The protection byte of a kind, or null for a kind without one.
const rec::U8* protectionField(std::uint16_t kind) {
  // The returned field serves for the bounds check as well as for the access, so a kind added here
  // becomes readable and writable at once. Give it a number in protectionLocation too, or its
  // failures will be reported under 14.
  switch (kind) {
    case OK_CHART: return &rec::chart::protection;
    case OK_JIX_BODY: return &rec::jix_body::protection;
    case OK_SFC_BODY: return &rec::sfc_body::protection;
    case OK_BLOCK_TYPE: return &rec::block_type::protection;
    default: return nullptr;
  }
}

// Supplies the location number for a failure, so that the result tells which kind of record was
// being handled. Callers leave earlier when protectionField gives null, so the default of 14
// stands for a block type.
std::uint16_t protectionLocation(std::uint16_t kind) {
  switch (kind) {
    case OK_CHART: return 11;
    case OK_JIX_BODY: return 12;
    case OK_SFC_BODY: return 13;
    default: return 14;
  }
}

// Reads the protection mode of an object; the record is 1, 1, 1 unless the
// object's byte withdraws a permission.
std::uint64_t protectionGet(Call& c, TvObjectId object, ChartProtectionMode* mode) {
  // Set before the kind is looked at, so the caller finds 1, 1, 1 even when the object is then
  // refused.
  mode->first = mode->second = mode->third = 1;
  std::uint16_t kind = kindOf(object);
  const rec::U8* field = protectionField(kind);
  if (!field) {
    c.record(RES_NOT_CHART, 21);
    return c.result();
  }
  const void* r = nullptr;
  std::uint64_t rr = tms_ObjectRead(c.t(), object, &r);
  if (failed(rr)) return rr;  // the store's word, kept for the caller
  // The field lies at a place that depends on the kind, so the record must be known to reach the
  // field's end before the byte is fetched.
  if (!recordHolds(object, field->end())) {
    c.record(RES_DB_INCONSISTENT, protectionLocation(kind));
    return c.result();
  }
  std::uint8_t byte = field->get(r);
  if (byte & kFirstWithdrawn) mode->first = 0;
  if (byte & kThirdWithdrawn) mode->third = 0;
  if (byte & kSecondWithdrawn) mode->second = 0;
  c.record(RES_OK, 0);
  return c.result();
}

// Common worker of the gl_ and gld_ getters. The null check has to come before protectionGet,
// which writes through the pointer in its first statement.
TvResult protectionGetExport(TvObjectId object, ChartProtectionMode* mode, std::int32_t txMode, TvTransaction t) {
  Call c(kProtectionGet, t, txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!mode) return c.fail(RES_INVALID_VALUE, 3);
  std::uint64_t r = protectionGet(c, object, mode);
  if (failed(r)) return c.callee(r, 2);
  return c.ok();
}

// The CPU of a chart or the CPU itself, and its program.
std::uint64_t marginProgram(Call& c, TvObjectId object, std::uint64_t* program) {
  // Starts as the object itself, so a CPU needs no lookup and only a chart is exchanged for its
  // related CPU.
  std::uint64_t cpu = object;
  switch (kindOf(object)) {
    case OK_CHART:
      if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return r;
      break;
    case OK_CPU:
      break;
    default:
      c.record(RES_NOT_SCOPE, 12);
      return c.result();
  }
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return r;
  // The replication of a CPU has to be a program. Any other kind is reported as inconsistent data,
  // because the caller goes on to read the record with the program's field layout.
  if (kindOf(*program) != OK_PROGRAM) {
    c.record(RES_DB_INCONSISTENT, 13);
    return c.result();
  }
  return 0;
}

// Resolves the object to its program through marginProgram and reads both margin values from that
// record. Charts of the same CPU therefore give the same answer.
TvResult marginGetExport(TvObjectId object, JixMarginAttributes* attributes, std::int32_t txMode, TvTransaction t) {
  Call c(kMarginGet, t, txMode, Via::Server);
  if (!c.begun()) return c.result();
  if (!attributes) return c.fail(RES_INVALID_VALUE, 3);
  c.record(RES_OK, 10);
  std::uint64_t program = 0;
  if (std::uint64_t r = marginProgram(c, object, &program); failed(r)) return c.callee(r, 2);
  const void* r = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), program, &r); failed(rr)) return c.callee(rr, 2);
  // One check covers both fields, which holds only as long as marginA ends no later than marginB
  // in the record.
  if (!recordHolds(program, rec::program::marginB.end())) return c.fail(RES_DB_INCONSISTENT, 2);
  std::uint8_t a = rec::program::marginA.get(r);
  std::uint16_t b = rec::program::marginB.get(r);
  // A stored 0 counts as not set and is replaced by a default, separately for each value: stored 0
  // and 80 give 2 and 80, stored 0 and 0 give 2 and 50.
  attributes->first = a ? a : 2;
  attributes->second = b ? b : 50;
  c.record(RES_OK, 31);
  return c.ok();
}

// A veto hook's answer as the call's result: 0 goes on.
std::uint64_t hookRefusal(Call& c, int answer, std::uint16_t stopped, std::uint16_t aborted, std::uint16_t other) {
  // Only 0 lets the caller continue. Answers other than 0, 1 and 2, negative ones included, become
  // RES_INVALID_VALUE. The three numbers are locations, so each hook can be told apart in the
  // result.
  if (answer == 0) return 0;
  if (answer == 1) return c.fail(RES_STOPPED, stopped);
  if (answer == 2) return c.fail(RES_ABORTED, aborted);
  return c.fail(RES_INVALID_VALUE, other);
}

}  // namespace
}  // namespace talvex::gl::settings

namespace talvex {

// Sets the chart-number maximum of a chart and of its body to the highest number in use: with a
// maximum of 400 and 37 as the highest used number, both records receive 37. The two copies must
// stay equal, so change them together. Returns 0 or a failure already recorded in the call, which
// the caller passes on unchanged. The highest pointer may be null.
std::uint64_t chartNumberMaxFit(Call& c, std::uint64_t chart, std::uint16_t* highest) {
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  std::uint16_t lowest = 0, used = 0;
  if (std::uint64_t r = srv_UsedMinMaxChartNumberGet(c.t(), body, &lowest, &used); failed(r))
    return c.callee(r, 6);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 9);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), chart, &w); failed(r)) return c.callee(r, 11);
  if (!recordHolds(chart, rec::chart::chartNumberMax.end())) return c.fail(RES_DB_INCONSISTENT, 11);
  rec::chart::chartNumberMax.set(w, used);
  // From here w points to the body's record and no longer to the chart's, so the chart's field has
  // to be set before this line.
  if (std::uint64_t r = tms_ObjectWrite(c.t(), body, &w); failed(r)) return c.callee(r, 12);
  if (kindOf(body) != OK_JIX_BODY || !recordHolds(body, rec::jix_body::chartNumberMax.end()))
    return c.fail(RES_NOT_CHART, 12);
  rec::jix_body::chartNumberMax.set(w, used);
  // Assigned only after both records are written, so a failure leaves the caller's value as it
  // was.
  if (highest) *highest = used;
  return 0;
}

}  // namespace talvex

namespace talvex::gl::settings {

extern "C" {

TALVEX_API TvResult gl_ChartProtectionModeGet(TvObjectId object, ChartProtectionMode* mode, TvTransaction t) {
  // The local has a name so that it lives until the function returns, and thus for the whole life
  // of the Call inside the worker. An unnamed temporary would be gone at the end of this
  // statement.
  const talvex::Serial serial;
  return protectionGetExport(object, mode, TM_READ, t);
}

TALVEX_API TvResult gld_ChartProtectionModeGet(TvObjectId object, ChartProtectionMode* mode, TvTransaction t) {
  const talvex::Serial serial;
  return protectionGetExport(object, mode, TM_READ_LIGHT, t);
}

// Writes the withdrawn permissions as one byte. A chart or a body is handled together with its
// replication, while a block type is handled alone.
TALVEX_API TvResult gl_ChartProtectionModeSet(TvObjectId object, ChartProtectionMode* mode, TvTransaction t) {
  Call c(kProtectionSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!mode) return c.fail(RES_INVALID_VALUE, 2);
  std::int32_t structure = 0;
  // Only a block type that has an SFC body passes 1 to the timestamp update; the other kinds pass
  // 0.
  if (kindOf(object) == OK_BLOCK_TYPE) structure = srv_SelectBlockTypesWithSfcBody(c.t(), object) ? 1 : 0;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, structure); failed(r)) return c.callee(r, 5);
  std::uint8_t byte = 0;
  // Only an exact 0 withdraws a permission, and any other value grants it and later reads back as
  // 1. For example 0, 1, 0 gives 0x04 | 0x01 = 0x05.
  if (mode->first == 0) byte |= kFirstWithdrawn;
  if (mode->third == 0) byte |= kThirdWithdrawn;
  if (mode->second == 0) byte |= kSecondWithdrawn;

  // A chart and its body receive the same byte, in either order.
  std::uint64_t current = object;
  // The first pass writes the given object and the second its replication, so starting from the
  // chart or from the body reaches the same pair.
  for (int pass = 0; pass < 2; ++pass) {
    std::uint16_t kind = kindOf(current);
    if (kind == OK_BLOCK_TYPE) {
      // Only a type with an SFC body keeps a protection; any other type is
      // refused rather than reported as protected.
      if (!srv_SelectBlockTypesWithSfcBody(c.t(), current)) return c.fail(RES_NOT_SUPPORTED, 14);
      void* w = nullptr;
      if (std::uint64_t r = tms_ObjectWrite(c.t(), current, &w); failed(r)) return c.callee(r, 15);
      if (!recordHolds(current, rec::block_type::protection.end())) return c.fail(RES_DB_INCONSISTENT, 15);
      rec::block_type::protection.set(w, byte);
      c.record(RES_OK, 16);
      // Ends the call within the first pass, since a block type has no partner that would need the
      // byte.
      return c.ok();
    }
    const rec::U8* field = protectionField(kind);
    if (!field) return c.fail(RES_NOT_CHART, 21);
    void* w = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), current, &w); failed(r)) return c.callee(r, protectionLocation(kind));
    if (!recordHolds(current, field->end())) return c.fail(RES_DB_INCONSISTENT, protectionLocation(kind));
    field->set(w, byte);
    std::uint64_t replication = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), current, &replication); failed(r)) return c.callee(r, 20);
    current = replication;
  }
  c.record(RES_OK, 30);
  return c.ok();
}

// Checks both charts and their bodies, lets the server check the levels, asks the optional hook
// before the change, replaces the chart and then informs the second hook. The replacement pointer
// works in both directions: it names the new chart on entry and is handed on to the server call.
TALVEX_API TvResult gl_ChartReplace(TvObjectId chart, TvObjectId* replacement, intptr_t* messages, TvTransaction t) {
  char buffer[257] = {};
  Call c(kReplace, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!replacement || !messages) return c.fail(RES_INVALID_VALUE, 9);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 12);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 10);
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 11);
  if (kindOf(*replacement) != OK_CHART) return c.fail(RES_NOT_CHART, 17);
  std::uint64_t newBody = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), *replacement, &newBody); failed(r))
    return c.callee(r, 15);
  if (kindOf(newBody) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 16);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), chart, &cpu); failed(r)) return c.callee(r, 19);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *replacement, 1, 0); failed(r)) return c.callee(r, 20);

  *messages = 0;
  // The list has to be set up before the level check and the replacement, because the messages are
  // fetched from it after both.
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 30);
  std::uint64_t level = srv_ChartLevelCheck(c.t(), 1, newBody, body, 0);
  // This refusal keeps its own id as the result, while other failures of the check are handed on
  // as those of a called function.
  if (errorId(level) == kLevelRefused) return c.fail(kLevelRefused, 37);
  if (failed(level)) return c.callee(level, 38);

  // The hook is called only if the CPU supports it, and before anything is replaced. It receives
  // the body of the new chart, not the chart's own id.
  if (IsSupported(cpu, "OES_ObjectReplacePre"))
    if (std::uint64_t r = hookRefusal(c, OES_ObjectReplacePre(0, cpu, chart, newBody, c.t()), 41, 42, 43)) return r;

  std::uint64_t r = srv_SingleChartReplace(c.t(), chart, buffer, replacement, 1);
  if (errorId(r) == 0) {
    c.record(RES_OK, 50);
  } else if (errorId(r) == kReplacedWithRemarks) {
    c.record(kReplacedWithRemarks, 52);
  } else {
    return c.callee(r, 55);
  }
  // Fetched after a plain success and after a replacement with remarks alike, so the caller gets
  // the remarks along with id 130.
  if (std::uint64_t m = srv_ErrorMessageListGet(c.t(), messages, nullptr); failed(m)) return c.callee(m, 56);

  if (IsSupported(cpu, "OES_ObjectReplacePost")) {
    // Reads the replacement id after the server call, so the hook sees whatever id that call left
    // there.
    int answer = OES_ObjectReplacePost(0, cpu, *replacement, c.t());
    if (answer != 0) {
      // The call now ends as a failure, so the message block is released here and the pointer
      // cleared. Otherwise the caller would be left with a pointer to freed memory.
      if (*messages) srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
      *messages = 0;
      return hookRefusal(c, answer, 61, 62, 63);
    }
  }
  return c.finish({kReplacedWithRemarks});
}

// Finds the program in the same steps as marginProgram, but records each failure at a location of
// its own.
TALVEX_API TvResult gl_JixMarginAttributesSet(TvObjectId object, JixMarginAttributes* attributes, TvTransaction t) {
  Call c(kMarginSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attributes) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t cpu = object;
  switch (kindOf(object)) {
    case OK_CHART:
      if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 11);
      break;
    case OK_CPU:
      break;
    default:
      return c.fail(RES_NOT_SCOPE, 12);
  }
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 13);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 13);
  void* w = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &w); failed(r)) return c.callee(r, 21);
  if (!recordHolds(program, rec::program::marginB.end())) return c.fail(RES_DB_INCONSISTENT, 21);
  // A 0 is stored as it is, but marginGetExport reads it back as 2 for the first value and 50 for
  // the second.
  rec::program::marginA.set(w, static_cast<std::uint8_t>(attributes->first & 0xFF));
  rec::program::marginB.set(w, attributes->second);
  c.record(RES_OK, 31);
  return c.ok();
}

TALVEX_API TvResult gl_JixMarginAttributesGet(TvObjectId object, JixMarginAttributes* attributes, TvTransaction t) {
  const talvex::Serial serial;
  return marginGetExport(object, attributes, TM_READ, t);
}

TALVEX_API TvResult gld_JixMarginAttributesGet(TvObjectId object, JixMarginAttributes* attributes,
                                               TvTransaction t) {
  const talvex::Serial serial;
  return marginGetExport(object, attributes, TM_READ_LIGHT, t);
}

TALVEX_API TvResult gl_JixConfigurationInfoGet(TvObjectId object, int32_t* flag, char text[GL_CONFIGURATION_INFO_SIZE], TvTransaction t) {
  // The outputs are cleared before the call begins, so they are defined even if it cannot begin.
  // This is why each pointer is tested here, ahead of the check that refuses null.
  if (flag) *flag = 0;
  if (text) std::memset(text, 0, kConfigText);
  Call c(kConfigInfo, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!flag || !text) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t resource = 0;
  std::int32_t family = -1;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdAndCpuFamilyGet(c.t(), object, &resource, &family); failed(r))
    return c.callee(r, 5);
  // Only this family is asked for the mode. For other families the call succeeds with flag 0 and
  // an empty text.
  if (family == CF_Y5) {
    std::int32_t mode = 0;
    if (std::uint64_t r = srv_Y5ZELKModeGet(c.t(), resource, &mode); failed(r)) return c.callee(r, 6);
    if (mode != 0) {
      *flag = 1;
      GetMessageTextOP(HARLUNE_MSG_ZELK_MODE, text, kConfigText);
    }
  }
  // Success is recorded as such: the word must not carry a called function's
  // information.
  c.record(RES_OK, 7);
  return c.ok();
}

TALVEX_API TvResult gl_ChartNumberMaxReduce(TvObjectId chart, uint16_t* newMaximum, TvTransaction t) {
  Call c(kChartNumberMaxReduce, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!newMaximum) return c.fail(RES_INVALID_VALUE, 3);
  // Any nonzero word is a failure that chartNumberMaxFit has already recorded, so it is returned
  // without being wrapped again.
  if (std::uint64_t r = chartNumberMaxFit(c, chart, newMaximum)) return r;
  c.record(RES_OK, 21);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::settings
