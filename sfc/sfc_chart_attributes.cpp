// SFC chart attributes read back, and alarm kinds: the name, texts, operating
// parameters, options and operator-station name of an SFC chart, type or
// instance in four record forms (data of versions before 6 read the chart's
// body alone; on Y5 CPUs the operating parameters come from the server's
// store), the operator-station areas of a chart, and the alarm kinds of SFC
// charts and CPUs with the database's default.
#include <talvex/sfc.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/charts/placement.h>
#include <morrin/sfc/sfc_params.h>
#include <quassel.h>
#include <quassel/versions.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/property.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "text_copy.h"
#include "sfc_osname.h"

namespace talvex::sfc::chart_attributes {
namespace {

constexpr std::int32_t kAttributesGet = 0x70000;
constexpr std::int32_t kAttributesGetV6_0 = 0x70002;
constexpr std::int32_t kAttributesGetV6_2 = 0x70004;
constexpr std::int32_t kShortInfoGet = 0x70003;
constexpr std::int32_t kHelmoAreaGet = 0x70009;
constexpr std::int32_t kAlarmKindGet = 0x70032;
constexpr std::int32_t kAlarmKindExchange = 0x70033;
constexpr std::int32_t kDefaultAlarmKindGet = 0x70037;
constexpr std::int32_t kDefaultAlarmKindSet = 0x70038;

namespace sb = rec::sfc_body;

// The record forms the attribute readers fill.
enum class Form { Attr, V6_0, V6_2, Short };

// What the attribute readers read, before it goes to the caller's record.
struct View {
  char name[257] = {};
  char text[257] = {};
  char chartText[51] = {};
  std::uint16_t chartValue = 0;
  std::int32_t installed = 0;
  std::int32_t parameter[10] = {};  // by index 1..9
  std::int32_t esUpdateCycle = 0;
  std::int32_t osUpdateCycle = 0;
  char osName[sfc::kOsNameSize] = {};
  std::int32_t valueSet = 0;
  std::int32_t value = 0;
  std::int32_t enableOperatingMode = 0;
  std::int32_t enableLinkMode = 0;
  std::int32_t messageLock = 0;
  char typeName[24] = {};
};

// Reads the record of an object that must be of a kind: a record of another
// kind, or too short for the fields read, is RES_INVALID_VALUE.
std::uint64_t readKind(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** rec,
                       std::uint16_t at) {
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, rec); failed(r)) return c.callee(r, at);
  if (kindOf(id) != kind || !recordHolds(id, size)) return c.fail(RES_INVALID_VALUE, at + 1);
  return 0;
}

// Fills the view from an SFC body: its name, texts, options, cycles, the
// +771 value, the property text and (but for the short form) the installed
// flag; with parameters also the operating parameters kept in the body.
std::uint64_t fromBody(Call& c, std::uint64_t sfcBody, Form form, bool parameters, View* v) {
  const void* b = nullptr;
  if (std::uint64_t r = readKind(c, sfcBody, OK_SFC_BODY, sb::kSize, &b, 30); failed(r)) return r;
  sb::name.get(b, v->name, sizeof v->name);
  v->osUpdateCycle = static_cast<std::int32_t>(sb::osUpdateCycle.get(b));
  const std::uint64_t property = sb::propertyId.get(b);
  if (form != Form::Short) {
    sb::chartText.get(b, v->chartText, sizeof v->chartText);
    v->chartValue = sb::chartValue.get(b);
    v->enableOperatingMode = sb::enableOperatingMode.get(b);
    v->enableLinkMode = sb::enableLinkMode.get(b);
    v->messageLock = sb::messageLock.get(b);
    v->esUpdateCycle = static_cast<std::int32_t>(sb::esUpdateCycle.get(b));
    v->value = static_cast<std::int32_t>(sb::attrValue.get(b));
    v->valueSet = v->value != 0 ? 1 : 0;
    if (parameters) {
      v->parameter[1] = sb::attributeFlag.get(b);
      v->parameter[2] = sb::switchingMode.get(b);
      v->parameter[3] = sb::commandOutput.get(b);
      v->parameter[4] = sb::cyclicOperation.get(b);
      v->parameter[5] = sb::timeMonitoring.get(b);
      v->parameter[6] = sb::operatingMode.get(b);
      v->parameter[7] = sb::reset.get(b);
    }
  }
  if (property) {
    const void* p = nullptr;
    if (std::uint64_t r = readKind(c, property, OK_PROPERTY, rec::property::text.off + rec::property::text.width,
                                   &p, 32);
        failed(r))
      return r;
    rec::property::text.get(p, v->text, sizeof v->text);
  }
  if (form == Form::Short) return 0;
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  const std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_PROC_SEQ_ELEM, sfcBody, cursor, &element);
  const std::uint32_t e = errorId(r);
  if (e == 0 || e == 165)
    v->installed = 1;
  else if (e != 35)
    return c.callee(r, 34);
  return 0;
}

// The operating parameters of a Y5 CPU from the server's store; the switching
// mode is one byte, the others 32 bits.
std::uint64_t fromServer(Call& c, std::uint64_t inHand, Form form, View* v) {
  static const std::int32_t kIndexes[] = {1, 2, 3, 4, 5, 6, 7, 9};
  for (std::int32_t index : kIndexes) {
    if (index == 9 && form != Form::V6_2) continue;
    char text[SRV_BIN_BUFFER] = {};
    if (std::uint64_t r = srv_Y5SfcOperationParaGet(c.t(), inHand, index, 0, text); failed(r)) {
      // The oldest reader reports an attribute flag the server refuses as
      // a damaged store.
      if (form == Form::Attr && index == 1 && errorId(r) == RES_INVALID_VALUE)
        return c.fail(RES_DB_INCONSISTENT, 40);
      return c.callee(r, 41);
    }
    char buffer[SRV_BIN_BUFFER] = {};
    std::memcpy(buffer, text, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (std::uint64_t r = srv_IecToY5BinConvert(c.t(), index == 2 ? 2 : 1, 0, buffer); failed(r))
      return c.callee(r, 42);
    if (index == 2) {
      v->parameter[index] = static_cast<std::uint8_t>(buffer[0]);
    } else {
      std::int32_t value = 0;
      std::memcpy(&value, buffer, sizeof value);
      v->parameter[index] = value;
    }
  }
  return 0;
}

// The name of an SFC instance: the path of the chart holding it, then the
// block's name, with '/' between every level.
std::uint64_t instancePath(Call& c, std::uint64_t block, const void* blockRec, View* v) {
  std::uint64_t chartBody = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, block, &chartBody); failed(r)) {
    if (errorId(r) == 27) return c.fail(RES_DB_INCONSISTENT, 50);
    return c.callee(r, 51);
  }
  char path[256] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(c.t(), chartBody, path, &pathObject); failed(r)) return c.callee(r, 52);
  const void* jb = nullptr;
  if (std::uint64_t r = readKind(c, chartBody, OK_JIX_BODY, rec::jix_body::name.off + rec::jix_body::name.width, &jb,
                                 53);
      failed(r))
    return r;
  // The server's path of a chart body ends with the chart's own level, so
  // the block's name follows it directly.
  char blockName[17] = {};
  rec::block::name.get(blockRec, blockName, sizeof blockName);
  std::string name(path, strnlen(path, sizeof path));
  name += '\\';
  name += blockName;
  // A name that does not fit its field is refused, never cut.
  if (name.size() >= sizeof v->name) return c.fail(RES_INVALID_VALUE, 55);
  std::replace(name.begin(), name.end(), '\\', '/');
  copyText(v->name, sizeof v->name, name.c_str());
  return 0;
}

std::uint64_t osName(Call& c, std::uint64_t object, std::int32_t newForm, View* v, std::uint16_t at) {
  std::int32_t pathForm = 0;
  if (std::uint64_t r = sfc::sfc_OsNameBuild(c.t(), object, &pathForm, newForm, 1, 0, "", v->osName); failed(r))
    return c.callee(r, at);
  return 0;
}

// The attribute readers' common work: fills the view (the caller's record is
// filled from it on every way out, so it keeps what was read before a
// failure).
std::uint64_t readAttributes(Call& c, std::uint64_t object, Form form, View* v) {
  std::int32_t sfcKind = 0;
  if (std::uint64_t r = srv_SfcTypeGet(c.t(), object, &sfcKind); failed(r)) return c.callee(r, 2);
  if (sfcKind == 0) return c.fail(RES_INVALID_VALUE, 3);
  char version[TMS_VERSION_TEXT] = {};
  if (std::uint64_t r = tms_DataVersionStringGet(c.t(), object, version); failed(r)) return c.callee(r, 4);
  const std::uint16_t kind = kindOf(object);
  if (version[1] < '6') {
    // Older data: a chart, read from its body alone.
    if (kind != OK_CHART) return c.fail(RES_NOT_CHART, 5);
    std::uint64_t sfcBody = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &sfcBody); failed(r)) return c.callee(r, 6);
    if (kindOf(sfcBody) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 7);
    if (std::uint64_t r = fromBody(c, sfcBody, form, true, v); failed(r)) return r;
    if (std::uint64_t r = osName(c, sfcBody, 0, v, 8); failed(r)) return r;
    return c.ok();
  }
  std::uint64_t inHand = object;
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &inHand); failed(r)) return c.callee(r, 10);
    if (kindOf(inHand) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 11);
  } else if (kind == OK_BLOCK_TYPE) {
    if (form == Form::Attr) return c.fail(RES_NOT_CHART, 12);
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_NOT_CHART, 12);
  }
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), inHand, &family); failed(r)) return c.callee(r, 13);
  if (!isY5(family)) {
    if (kindOf(inHand) != OK_SFC_BODY) return c.fail(RES_NOT_SUPPORTED, 14);
    if (std::uint64_t r = fromBody(c, inHand, form, true, v); failed(r)) return r;
    if (std::uint64_t r = osName(c, inHand, 1, v, 15); failed(r)) return r;
    return c.ok();
  }
  if (form != Form::Short)
    if (std::uint64_t r = fromServer(c, inHand, form, v); failed(r)) return r;
  switch (kindOf(inHand)) {
    case OK_BLOCK_TYPE: {
      const void* t = nullptr;
      if (std::uint64_t r = readKind(c, inHand, OK_BLOCK_TYPE, rec::block_type::comment.end(), &t, 20); failed(r))
        return r;
      rec::block_type::comment.get(t, v->text, sizeof v->text);
      break;
    }
    case OK_BLOCK: {
      const void* b = nullptr;
      if (std::uint64_t r = readKind(c, inHand, OK_BLOCK, rec::block::blockTypeId.end(), &b, 22); failed(r))
        return r;
      rec::block::comment.get(b, v->text, sizeof v->text);
      if (form == Form::Attr) {
        rec::block::name.get(b, v->name, sizeof v->name);
      } else if (std::uint64_t r = instancePath(c, inHand, b, v); failed(r)) {
        return r;
      }
      if (form == Form::Short) {
        const void* t = nullptr;
        if (std::uint64_t r = readKind(c, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE,
                                       rec::block_type::name.end(), &t, 24);
            failed(r))
          return r;
        std::memcpy(v->typeName, rec::block_type::name.raw(t), sizeof v->typeName);
      }
      break;
    }
    case OK_SFC_BODY:
      if (std::uint64_t r = fromBody(c, inHand, form, false, v); failed(r)) return r;
      break;
    default:
      return c.fail(RES_INVALID_VALUE, 26);
  }
  if (kind != OK_BLOCK_TYPE)
    if (std::uint64_t r = osName(c, inHand, 1, v, 27); failed(r)) return r;
  return c.ok();
}

// The fields the three attribute records share, from the installed flag on.
template <typename Out>
void fillTail(const View& v, Out* out) {
  out->installed = v.installed;
  out->attributeFlag = v.parameter[1];
  out->switchingMode = v.parameter[2];
  out->esUpdateCycle = v.esUpdateCycle;
  out->commandOutput = v.parameter[3];
  out->cyclicOperation = v.parameter[4];
  out->timeMonitoring = v.parameter[5];
  std::memcpy(out->osName, v.osName, sizeof out->osName);
  out->valueSet = v.valueSet;
  out->value = v.value;
  out->operatingMode = v.parameter[6];
  out->enableOperatingMode = v.enableOperatingMode;
  out->enableLinkMode = v.enableLinkMode;
  out->messageLock = v.messageLock;
  out->reset = v.parameter[7];
  out->osUpdateCycle = v.osUpdateCycle;
}

template <typename Out>
void fillLong(const View& v, Out* out) {
  std::memcpy(out->name, v.name, sizeof out->name);
  std::memcpy(out->text, v.text, sizeof out->text);
  std::memcpy(out->chartText, v.chartText, sizeof out->chartText);
  out->chartValue = v.chartValue;
  fillTail(v, out);
}

// An SFC chart's alarm holder: a CPU, or a chart of chart kind 2.
std::uint64_t alarmHolder(Call& c, std::uint64_t object) {
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_CPU) return 0;
  if (kind != OK_CHART) return c.fail(RES_NOT_SFC, 2);
  const void* r = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), object, &r); failed(w)) return c.callee(w, 3);
  if (!recordHolds(object, rec::chart::chartKind.end()) || rec::chart::chartKind.get(r) != 2)
    return c.fail(RES_NOT_SFC, 4);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_SfcAttributesGetV6_2(TvObjectId object, OutSfcAttrV6_2* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kAttributesGetV6_2, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 60);
  View v;
  const std::uint64_t r = readAttributes(c, object, Form::V6_2, &v);
  fillLong(v, out);
  out->restartMode = v.parameter[9];
  return r;
}

TALVEX_API TvResult sfc_SfcAttributesGetV6_0(TvObjectId object, OutSfcAttrV6_0* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kAttributesGetV6_0, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 60);
  View v;
  const std::uint64_t r = readAttributes(c, object, Form::V6_0, &v);
  fillLong(v, out);
  return r;
}

TALVEX_API TvResult sfc_SfcAttributesGet(TvObjectId object, OutSfcAttr* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kAttributesGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 60);
  View v;
  const std::uint64_t r = readAttributes(c, object, Form::Attr, &v);
  copyText(out->name, sizeof out->name, v.name);
  std::memcpy(out->text, v.text, sizeof out->text);
  std::memcpy(out->chartText, v.chartText, sizeof out->chartText);
  out->chartValue = v.chartValue;
  fillTail(v, out);
  return r;
}

TALVEX_API TvResult sfc_SfcShortInfoGet(TvObjectId object, OutSfcShortInfo* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kShortInfoGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 60);
  View v;
  const std::uint64_t r = readAttributes(c, object, Form::Short, &v);
  std::memcpy(out->name, v.name, sizeof out->name);
  std::memcpy(out->text, v.text, sizeof out->text);
  std::memcpy(out->osName, v.osName, sizeof out->osName);
  out->osUpdateCycle = v.osUpdateCycle;
  std::memcpy(out->typeName, v.typeName, sizeof out->typeName);
  return r;
}

TALVEX_API TvResult sfc_HelmoAreaGet(TvObjectId chart, OutHelmoArea* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kHelmoAreaGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 60);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t sfcBody = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &sfcBody); failed(r)) return c.callee(r, 3);
  if (kindOf(sfcBody) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 4);
  std::uint8_t areas[SRV_HELMO_AREA_SIZE] = {};
  if (std::uint64_t r = srv_HelmoAreaTextsGet(c.t(), chart, areas); failed(r)) return c.callee(r, 5);
  std::memcpy(&out->head, areas, sizeof out->head);
  std::uint16_t count = 0;
  std::memcpy(&count, areas + 4, sizeof count);
  // The record has room for five areas: a larger count is cut to them.
  out->count = std::min<std::uint16_t>(count, 5);
  for (std::uint16_t i = 0; i < out->count; ++i) {
    std::memcpy(&out->values[i], areas + 8 + 4 * i, sizeof out->values[i]);
    const char* text = reinterpret_cast<const char*>(areas + 28 + SRV_HELMO_AREA_TEXT * i);
    std::memcpy(out->texts[i], text, strnlen(text, std::min<std::size_t>(80, SRV_HELMO_AREA_TEXT - 1)));
  }
  return c.ok();
}

TALVEX_API TvResult sfc_SfcAlarmKindGet(TvObjectId object, int32_t* kind, TvTransaction t) {
  Call c(kAlarmKindGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!kind) return c.fail(RES_INVALID_VALUE, 60);
  *kind = 0;
  if (std::uint64_t r = alarmHolder(c, object); failed(r)) return r;
  if (std::uint64_t r = srv_SfcAlarmKindGet(c.t(), object, kind); failed(r)) return c.callee(r, 5);
  return c.ok();
}

TALVEX_API TvResult sfc_SfcAlarmKindExchange(TvObjectId object, int32_t kind, TvTransaction t) {
  Call c(kAlarmKindExchange, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = alarmHolder(c, object); failed(r)) return r;
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = srv_SfcAlarmKindExchange(c.t(), object, kind); failed(r)) return c.callee(r, 7);
  return c.ok();
}

// The default alarm kind: one server call in the caller's transaction (or,
// for 0xFFFF, in one the server opens), no transaction of the library's own.
TALVEX_API TvResult sfc_SfcDefaultAlarmKindGet(int32_t* kind, TvTransaction t) {
  const Serial serial;
  if (!kind) {
    std::uint64_t w = 0;
    rms_ResultSet(RES_OK, 0, kDefaultAlarmKindGet, &w);
    return rms_ResultSet(RES_INVALID_VALUE, 2, kDefaultAlarmKindGet, &w);
  }
  return forward(kDefaultAlarmKindGet, srv_SfcDefaultAlarmKindGet(t, kind));
}

TALVEX_API TvResult sfc_SfcDefaultAlarmKindSet(int32_t kind, TvTransaction t) {
  const Serial serial;
  return forward(kDefaultAlarmKindSet, srv_SfcDefaultAlarmKindSet(t, kind));
}

}  // extern "C"

}  // namespace talvex::sfc::chart_attributes
