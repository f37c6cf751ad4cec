// SFC chart options: the kind of SFC an object is, the visualisation switch,
// the operating parameters (kept by the server on Y5 CPUs, else in the SFC
// body) and the options kept in the body alone. Changes the simulation mapping
// must hear of are reported to it with their change codes.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_params.h>
#include <quassel.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "sfc_common.h"

namespace talvex::sfc::chart_options {
namespace {

constexpr std::int32_t kKindOfSfcGet = 0x70008;
constexpr std::int32_t kVisualisationGet = 0x7000A;
constexpr std::int32_t kVisualisationSet = 0x7000B;
constexpr std::int32_t kAttributesSet = 0x70001;
constexpr std::int32_t kOperatingModeSet = 0x7008C;
constexpr std::int32_t kSwitchingModeSet = 0x700A0;
constexpr std::int32_t kCommandOutputSet = 0x70064;
constexpr std::int32_t kCyclicOperationSet = 0x7006E;
constexpr std::int32_t kTimeMonitoringSet = 0x700AA;
constexpr std::int32_t kResetSet = 0x70096;
constexpr std::int32_t kRestartModeSet = 0x700BF;
constexpr std::int32_t kEnableOperatingModeSet = 0x70078;
constexpr std::int32_t kEnableLinkModeSet = 0x70079;
constexpr std::int32_t kMessageLockSet = 0x70082;
constexpr std::int32_t kUpdatingCycleOSSet = 0x700BE;
constexpr std::int32_t kUpdatingCycleESSet = 0x700B4;

namespace sb = rec::sfc_body;

// A SimMappingNotice with one change code, sent for an SFC body.
std::uint64_t notice(std::uint16_t t, std::uint64_t object, std::int32_t code) {
  std::uint8_t record[SRV_SIM_MAPPING_SIZE] = {};
  std::memcpy(record, &code, sizeof code);
  return srv_SimMapping(t, object, 3, record, nullptr);
}

// The SFC body of a chart: 0 and *sfcBody, or the call's result (a chart whose
// replication is no SFC body: RES_NOT_SFC).
std::uint64_t bodyOfChart(Call& c, std::uint64_t chart, std::uint64_t* sfcBody, std::uint16_t at) {
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &replication); failed(r)) return c.callee(r, at);
  if (kindOf(replication) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, at + 1);
  *sfcBody = replication;
  return 0;
}

// The object the parameter setters work on: a chart's SFC body, or an SFC
// type or instance as given. Other kinds: RES_NOT_CHART.
std::uint64_t objectInHand(Call& c, std::uint64_t object, std::uint64_t* inHand) {
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) return bodyOfChart(c, object, inHand, 3);
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_NOT_CHART, 2);
  *inHand = object;
  return 0;
}

// Stores a value into the server's store of a Y5 CPU as its IEC text: one byte
// (conversion 2) or 32 bits (conversion 1).
std::uint64_t storeY5(Call& c, std::uint64_t object, std::int32_t index, std::int32_t value, bool oneByte,
                      std::uint16_t at) {
  char buffer[SRV_BIN_BUFFER] = {};
  if (oneByte)
    buffer[0] = static_cast<char>(value & 0xFF);
  else
    std::memcpy(buffer, &value, sizeof value);
  if (std::uint64_t r = srv_Y5BinToIecConvert(c.t(), oneByte ? 2 : 1, 0, buffer); failed(r)) return c.callee(r, at);
  if (std::uint64_t r = srv_Y5SfcOperationParaSet(c.t(), object, index, 0, buffer); failed(r))
    return c.callee(r, at + 1);
  return 0;
}

// Opens the body record for change; a record too short for the body's fields
// is RES_INVALID_VALUE.
std::uint64_t openBody(Call& c, std::uint64_t sfcBody, void** p, std::uint16_t at) {
  if (std::uint64_t r = tms_ObjectWrite(c.t(), sfcBody, p); failed(r)) return c.callee(r, at);
  if (!recordHolds(sfcBody, sb::kSize)) return c.fail(RES_INVALID_VALUE, at + 1);
  return 0;
}

// One operating parameter: its index in the server's store, its byte in the
// body and the change codes sent when the body's byte changes.
struct Parameter {
  std::int32_t fid;
  std::int32_t index;
  const rec::U8* field;
  std::int32_t codes[5];
  int count;
  bool oneByte;
};

TvResult parameterSet(const Parameter& p, TvObjectId object, std::int32_t value, TvTransaction t) {
  Call c(p.fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t inHand = 0;
  if (std::uint64_t r = objectInHand(c, object, &inHand); failed(r)) return r;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 1, 0); failed(r)) return c.callee(r, 6);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), inHand, &family); failed(r)) return c.callee(r, 7);
  if (isY5(family)) {
    if (std::uint64_t r = storeY5(c, inHand, p.index, value, p.oneByte, 8); failed(r)) return r;
    return c.ok();
  }
  // Elsewhere only a chart's body keeps the parameters: a type or instance
  // cannot take them, and the time stamp is undone with the refusal.
  if (kindOf(inHand) != OK_SFC_BODY) return c.fail(RES_NOT_SUPPORTED, 10);
  void* rec = nullptr;
  if (std::uint64_t r = openBody(c, inHand, &rec, 11); failed(r)) return r;
  const std::uint8_t low = static_cast<std::uint8_t>(value & 0xFF);
  if (p.field->get(rec) == low) return c.ok();
  p.field->set(rec, low);
  for (int i = 0; i < p.count; ++i)
    if (std::uint64_t r = notice(c.t(), inHand, p.codes[i]); failed(r)) return c.callee(r, 13);
  return c.ok();
}

// A setter of an option kept in the body alone: apply stores the value and
// tells whether the field changed; code (0: none) is sent on a change.
template <typename Apply>
TvResult bodyOptionSet(std::int32_t fid, TvObjectId chart, TvTransaction t, std::int32_t structure, std::int32_t code,
                       Apply apply) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, structure, 0); failed(r)) return c.callee(r, 6);
  std::uint64_t sfcBody = 0;
  if (std::uint64_t r = bodyOfChart(c, chart, &sfcBody, 7); failed(r)) return r;
  void* rec = nullptr;
  if (std::uint64_t r = openBody(c, sfcBody, &rec, 9); failed(r)) return r;
  const bool changed = apply(rec);
  if (code && changed)
    if (std::uint64_t r = notice(c.t(), sfcBody, code); failed(r)) return c.callee(r, 11);
  return c.ok();
}

}  // namespace


extern "C" {

TALVEX_API TvResult sfc_KindOfSfcGet(TvObjectId object, int32_t* kind, TvTransaction t) {
  Call c(kKindOfSfcGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!kind) return c.fail(RES_INVALID_VALUE, 2);
  *kind = 0;
  std::uint64_t inHand = object;
  if (kindOf(object) == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &inHand); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_SfcTypeGet(c.t(), inHand, kind); failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult sfc_VisualiziationEnableGet(TvObjectId chart, int32_t* enabled, TvTransaction t) {
  Call c(kVisualisationGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!enabled) return c.fail(RES_INVALID_VALUE, 2);
  *enabled = 1;
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 3);
  std::uint64_t sfcBody = 0;
  if (std::uint64_t r = bodyOfChart(c, chart, &sfcBody, 4); failed(r)) return r;
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), sfcBody, &rec); failed(r)) return c.callee(r, 6);
  if (!recordHolds(sfcBody, sb::kSize)) return c.fail(RES_INVALID_VALUE, 7);
  *enabled = sb::visualisationOff.get(rec) == 0 ? 1 : 0;
  return c.ok();
}

TALVEX_API TvResult sfc_VisualiziationEnableSet(TvObjectId chart, int32_t enabled, TvTransaction t) {
  return bodyOptionSet(kVisualisationSet, chart, t, 0, 0, [&](void* rec) {
    sb::visualisationOff.set(rec, enabled == 0 ? 1 : 0);
    return true;
  });
}

TALVEX_API TvResult sfc_SfcOperatingModeSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kOperatingModeSet, 6, &rec::sfc_body::operatingMode, {1}, 1, false};
  return parameterSet(p, object, value, t);
}
TALVEX_API TvResult sfc_SfcSwitchingModeSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kSwitchingModeSet, 2, &rec::sfc_body::switchingMode, {2, 3, 4, 5, 6}, 5, true};
  return parameterSet(p, object, value, t);
}
TALVEX_API TvResult sfc_SfcCommandOutputSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kCommandOutputSet, 3, &rec::sfc_body::commandOutput, {7}, 1, false};
  return parameterSet(p, object, value, t);
}
TALVEX_API TvResult sfc_SfcCyclicOperationSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kCyclicOperationSet, 4, &rec::sfc_body::cyclicOperation, {8}, 1, false};
  return parameterSet(p, object, value, t);
}
TALVEX_API TvResult sfc_SfcTimeMonitoringSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kTimeMonitoringSet, 5, &rec::sfc_body::timeMonitoring, {9}, 1, false};
  return parameterSet(p, object, value, t);
}
TALVEX_API TvResult sfc_SfcResetSet(TvObjectId object, int32_t value, TvTransaction t) {
  static const Parameter p{kResetSet, 7, &rec::sfc_body::reset, {13}, 1, false};
  return parameterSet(p, object, value, t);
}

// The restart mode exists on Y5 CPUs alone: elsewhere the call changes nothing,
// not even the time stamp.
TALVEX_API TvResult sfc_SfcRestartModeSet(TvObjectId object, int32_t value, TvTransaction t) {
  Call c(kRestartModeSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t inHand = 0;
  if (std::uint64_t r = objectInHand(c, object, &inHand); failed(r)) return r;
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), inHand, &family); failed(r)) return c.callee(r, 4);
  if (!isY5(family)) return c.ok();
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 1, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = storeY5(c, inHand, 9, value, false, 8); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult sfc_SfcAttributesSet(TvObjectId object, InSfcAttr* in, TvTransaction t) {
  Call c(kAttributesSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t inHand = 0;
  if (std::uint64_t r = objectInHand(c, object, &inHand); failed(r)) return r;
  if (!in) return c.fail(RES_INVALID_VALUE, 4);
  // Both texts must end inside their fields: nothing is read past a field.
  if (!terminated(in->name, sizeof in->name) || !terminated(in->chartText, sizeof in->chartText))
    return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 1, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = srv_Expand(in->name, '\0', sizeof in->name); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_Expand(in->chartText, '\0', sizeof in->chartText); failed(r)) return c.callee(r, 7);
  std::int32_t family = 0;
  if (kindOf(inHand) != OK_SFC_BODY) {
    if (std::uint64_t r = srv_CPUFamilyGet(c.t(), inHand, &family); failed(r)) return c.callee(r, 8);
    if (!isY5(family)) return c.fail(RES_NOT_SUPPORTED, 9);
    if (std::uint64_t r = storeY5(c, inHand, 1, in->attributeFlag, false, 10); failed(r)) return r;
    return c.ok();
  }
  void* rec = nullptr;
  if (std::uint64_t r = openBody(c, inHand, &rec, 12); failed(r)) return r;
  sb::chartText.set(rec, in->chartText);
  sb::chartValue.set(rec, in->chartValue);
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), inHand, &family); failed(r)) return c.callee(r, 14);
  const std::uint8_t low = static_cast<std::uint8_t>(in->attributeFlag & 0xFF);
  if (isY5(family)) {
    sb::attributeFlag.set(rec, low);
    if (std::uint64_t r = storeY5(c, inHand, 1, in->attributeFlag, false, 15); failed(r)) return r;
    return c.ok();
  }
  if (sb::attributeFlag.get(rec) != low) {
    sb::attributeFlag.set(rec, low);
    if (std::uint64_t r = notice(c.t(), inHand, 12); failed(r)) return c.callee(r, 17);
  }
  return c.ok();
}

TALVEX_API TvResult sfc_SfcEnableOperatingModeSet(TvObjectId chart, uint8_t value, TvTransaction t) {
  return bodyOptionSet(kEnableOperatingModeSet, chart, t, 1, 0, [&](void* rec) {
    sb::enableOperatingMode.set(rec, value);
    return true;
  });
}
TALVEX_API TvResult sfc_SfcEnableLinkModeSet(TvObjectId chart, uint8_t value, TvTransaction t) {
  return bodyOptionSet(kEnableLinkModeSet, chart, t, 1, 0, [&](void* rec) {
    sb::enableLinkMode.set(rec, value);
    return true;
  });
}
TALVEX_API TvResult sfc_SfcMessageLockSet(TvObjectId chart, uint8_t value, TvTransaction t) {
  return bodyOptionSet(kMessageLockSet, chart, t, 1, 10, [&](void* rec) {
    if (sb::messageLock.get(rec) == value) return false;
    sb::messageLock.set(rec, value);
    return true;
  });
}
TALVEX_API TvResult sfc_SfcUpdatingCycleOSSet(TvObjectId chart, uint32_t value, TvTransaction t) {
  return bodyOptionSet(kUpdatingCycleOSSet, chart, t, 1, 0, [&](void* rec) {
    sb::osUpdateCycle.set(rec, value);
    return true;
  });
}
TALVEX_API TvResult sfc_SfcUpdatingCycleESSet(TvObjectId chart, uint32_t value, TvTransaction t) {
  return bodyOptionSet(kUpdatingCycleESSet, chart, t, 1, 0, [&](void* rec) {
    sb::esUpdateCycle.set(rec, value);
    return true;
  });
}

}  // extern "C"

}  // namespace talvex::sfc::chart_options
