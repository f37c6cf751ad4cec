// Chart-level settings of SFCs beside the operating parameters: the
// operator-station areas of a chart (given to the server from outside, here
// through the control interface), the alarm kinds of SFC charts and CPUs kept
// as named attributes, and the database's default alarm kind kept on a
// settings object of its own, so that every change is journaled.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/sfc/sfc_params.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/chart.h"
#include "morrin/core/scripted.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_AREAS = 0xE7A00,
  F_ALARM_GET,
  F_ALARM_EXCHANGE,
  F_SFC_SETTINGS_DEFAULT_GET,
  F_SFC_SETTINGS_DEFAULT_SET,
};

constexpr const char* kAlarmKind = "sfc.alarmkind";

struct Areas {
  std::int32_t head = 0;
  std::vector<std::int32_t> values;
  std::vector<std::string> texts;
};

struct Scripts {
  std::map<std::uint64_t, Areas> areas;
  std::map<std::uint64_t, ScriptedLogicalPath> paths;
};
Scripts& scripts() {
  static Scripts s;
  return s;
}

// Whether an object has an alarm kind: a CPU, or a chart whose body is an SFC
// body. 0 or the refusal.
std::uint32_t alarmHolder(std::uint16_t t, std::uint64_t object) {
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_CPU) return 0;
  if (kind != OK_CHART) return RES_WRONG_KIND;
  std::uint64_t body = 0;
  if (std::uint32_t e = bodyGet(t, object, &body)) return e;
  return kindOf(body) == OK_SFC_BODY ? 0 : RES_WRONG_KIND;
}

// The alarm kind kept on an object as its attribute; 0 when it has none.
std::uint32_t alarmKindOf(std::uint16_t t, std::uint64_t holder, std::int32_t* kind) {
  *kind = 0;
  std::int32_t value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, holder, kAlarmKind, &value));
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  *kind = value;
  return 0;
}

std::uint32_t alarmKindStore(std::uint16_t t, std::uint64_t holder, std::int32_t kind) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(kind));
  return eid(srv_AttrSet(t, holder, kAlarmKind, text));
}

// The settings object of the database (0: none yet), made when create.
std::uint32_t settingsObject(std::uint16_t t, bool create, std::uint64_t* id) {
  *id = 0;
  std::uint8_t cursor[8] = {};
  std::uint32_t e = eid(tms_ObjectsGet(t, MODE_FIRST, 0, OK_SFC_SETTINGS, cursor, id));
  if (e == 0) return 0;
  *id = 0;
  if (e != RES_NO_ITEM) return e;
  if (!create) return 0;
  return eid(tms_ObjectCreate(t, OK_SFC_SETTINGS, 8, 0, id));
}

// A transaction for a call given a handle: the handle's own nested one, or
// for 0xFFFF a top-level one that the call ends itself.
class Within {
 public:
  Within(std::uint16_t t, std::int32_t mode) {
    if (t != 0xFFFF) {
      nested_ = new Nested(t);
      error_ = nested_->begun();
      h_ = nested_->t();
      return;
    }
    error_ = eid(tms_TransactionBegin(0xFFFF, mode, &h_));
    open_ = error_ == 0;
  }
  ~Within() {
    delete nested_;
    if (open_ && eid(tms_TransactionAbort(h_))) tms_TransactionAbort(h_);
  }
  Within(const Within&) = delete;
  Within& operator=(const Within&) = delete;
  std::uint32_t begun() const { return error_; }
  std::uint16_t t() const { return h_; }
  std::uint32_t commit() {
    if (nested_) return nested_->commit();
    // A commit that fails leaves the transaction to the abort on the way out.
    std::uint32_t e = eid(tms_TransactionCommit(h_));
    if (!e) open_ = false;
    return e;
  }

 private:
  Nested* nested_ = nullptr;
  std::uint16_t h_ = 0;
  std::uint32_t error_ = 0;
  bool open_ = false;
};

}  // namespace

const ScriptedLogicalPath* scriptedLogicalPath(std::uint64_t object) {
  auto it = scripts().paths.find(object);
  return it == scripts().paths.end() ? nullptr : &it->second;
}

void scriptsClear() {
  scripts().areas.clear();
  scripts().paths.clear();
}

extern "C" {

void morrin_ctl_LogicalPathScript(std::uint64_t object, std::int32_t form, const char* path, const char* name) {
  if (!path) {
    scripts().paths.erase(object);
    return;
  }
  scripts().paths[object] = ScriptedLogicalPath{form, path, name ? name : ""};
}

void morrin_ctl_HelmoAreasSet(std::uint64_t chart, std::int32_t head, std::int32_t count, const std::int32_t* values,
                              const char* const* texts) {
  if (count <= 0 || !values || !texts) {
    scripts().areas.erase(chart);
    return;
  }
  Areas a;
  a.head = head;
  for (std::int32_t i = 0; i < count; ++i) {
    a.values.push_back(values[i]);
    a.texts.push_back(texts[i] ? texts[i] : "");
  }
  scripts().areas[chart] = std::move(a);
}

uint64_t srv_HelmoAreaTextsGet(uint16_t t, uint64_t chart, void* record) {
  MORRIN_INJECT("srv_HelmoAreaTextsGet", F_AREAS);
  (void)t;
  if (!record) return fail(TMS_BAD_ARGUMENT, F_AREAS);
  auto* out = static_cast<std::uint8_t*>(record);
  std::memset(out, 0, SRV_HELMO_AREA_SIZE);
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(chart, &kind)) return fail(e, F_AREAS);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_AREAS);
  if (kind != OK_CHART) return fail(RES_NOT_CHART, F_AREAS);
  auto it = scripts().areas.find(chart);
  if (it == scripts().areas.end()) return 0;
  const Areas& a = it->second;
  const std::uint16_t count = static_cast<std::uint16_t>(std::min<std::size_t>(a.values.size(), 0xFFFF));
  std::memcpy(out, &a.head, 4);
  std::memcpy(out + 4, &count, 2);
  for (std::size_t i = 0; i < a.values.size() && i < SRV_HELMO_AREA_SLOTS; ++i) {
    std::memcpy(out + 8 + 4 * i, &a.values[i], 4);
    const std::string& text = a.texts[i];
    std::memcpy(out + 28 + SRV_HELMO_AREA_TEXT * i, text.data(), std::min<std::size_t>(text.size(), SRV_HELMO_AREA_TEXT - 1));
  }
  return 0;
}

uint64_t srv_SfcAlarmKindGet(uint16_t t, uint64_t object, int32_t* kind) {
  MORRIN_INJECT("srv_SfcAlarmKindGet", F_ALARM_GET);
  if (!kind) return fail(TMS_BAD_ARGUMENT, F_ALARM_GET);
  *kind = 0;
  if (std::uint32_t e = alarmHolder(t, object)) return fail(e, F_ALARM_GET);
  return fail(alarmKindOf(t, object, kind), F_ALARM_GET);
}

uint64_t srv_SfcAlarmKindExchange(uint16_t t, uint64_t object, int32_t kind) {
  MORRIN_INJECT("srv_SfcAlarmKindExchange", F_ALARM_EXCHANGE);
  if (std::uint32_t e = alarmHolder(t, object)) return fail(e, F_ALARM_EXCHANGE);
  return fail(alarmKindStore(t, object, kind), F_ALARM_EXCHANGE);
}

uint64_t srv_SfcDefaultAlarmKindGet(uint16_t t, int32_t* kind) {
  MORRIN_INJECT("srv_SfcDefaultAlarmKindGet", F_SFC_SETTINGS_DEFAULT_GET);
  if (!kind) return fail(TMS_BAD_ARGUMENT, F_SFC_SETTINGS_DEFAULT_GET);
  *kind = 0;
  Within w(t, TM_READ);
  if (w.begun()) return fail(w.begun(), F_SFC_SETTINGS_DEFAULT_GET);
  std::uint64_t settings = 0;
  if (std::uint32_t e = settingsObject(w.t(), false, &settings)) return fail(e, F_SFC_SETTINGS_DEFAULT_GET);
  if (settings)
    if (std::uint32_t e = alarmKindOf(w.t(), settings, kind)) return fail(e, F_SFC_SETTINGS_DEFAULT_GET);
  return fail(w.commit(), F_SFC_SETTINGS_DEFAULT_GET);
}

uint64_t srv_SfcDefaultAlarmKindSet(uint16_t t, int32_t kind) {
  MORRIN_INJECT("srv_SfcDefaultAlarmKindSet", F_SFC_SETTINGS_DEFAULT_SET);
  Within w(t, TM_WRITE);
  if (w.begun()) return fail(w.begun(), F_SFC_SETTINGS_DEFAULT_SET);
  std::uint64_t settings = 0;
  if (std::uint32_t e = settingsObject(w.t(), true, &settings)) return fail(e, F_SFC_SETTINGS_DEFAULT_SET);
  if (std::uint32_t e = alarmKindStore(w.t(), settings, kind)) return fail(e, F_SFC_SETTINGS_DEFAULT_SET);
  return fail(w.commit(), F_SFC_SETTINGS_DEFAULT_SET);
}

}  // extern "C"

}  // namespace talvex::morrin
