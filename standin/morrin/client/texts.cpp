// Texts of host objects per language, the current language, alarm texts of
// message objects, the alarm block record, the editors and the block counters.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/stamps.h"
#include "morrin/client/ods.h"
#include "morrin/client/selection.h"
#include "morrin/client/texts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/alarm_message.h"
#include "records/block.h"
#include "records/chart.h"

namespace talvex::morrin {
namespace {

// Keeps texts in the store in three levels: one root, a texts object per host object found by a
// key made of its descriptor, and one object per pair of text id and language. Alarm texts use the
// same storage, since an alarm number becomes a text id and the host object is reached through a
// link from the message object. Setters work in a nested transaction, while getters treat absent
// texts as empty and not as errors. The counters walk the blocks of an object and add up what each
// block carries. The editor calls only append to an in-process log.
enum : std::int32_t {
  F_TEXT_SET = 0xE1700,
  F_TEXT_GET,
  F_TEXT_LANGUAGES,
  F_LANGUAGE_GET,
  F_LANGUAGE_SET,
  F_MESSAGE_CREATE,
  F_ALARM_TEXT_ID,
  F_ALARM_TEXT_UPDATE,
  F_ALARM_PROPAGATE,
  F_EDC_READ,
  F_PV_EDIT,
  F_ALARM_EDIT,
  F_MC_COUNTER,
  F_ALARM_COUNTER,
  F_PROJECT_MC_COUNTER,
  F_PROJECT_ALARM_COUNTER,
};

// The record of a host object's texts (after the kind): the number of
// languages and their ids. A text's record holds the text after the kind.
constexpr std::size_t kLanguageCountAt = 4, kLanguagesAt = 8;
// Each language id takes 4 bytes after the 8 bytes in front of the list, so the capacity is fixed
// by SRV_TEXT_LANGUAGES_MAX. The same size is used to create, read and write the record and must
// stay equal in all three.
constexpr std::uint32_t kTextsSize = kLanguagesAt + 4 * SRV_TEXT_LANGUAGES_MAX;
constexpr std::size_t kTextAt = 4;
constexpr std::uint32_t kTextSize = kTextAt + SRV_TEXT_SIZE;
// The root needs no fields of its own here: it owns the texts objects and carries the keys they
// are found by.
constexpr std::uint32_t kRootSize = 8;

// Text ids of alarm numbers: the number above a base.
constexpr std::int32_t kAlarmTextIdBase = 0x5000;
// The attribute is set on the project, so all objects of a project share one current language.
constexpr const char* kLanguageAttr = "host.language";

// Lives in the process and not in the store, so it is not part of a transaction and grows until
// morrin_ctl_EditorLogClear empties it.
std::string g_editorLog;

// Copies the bytes instead of casting the pointer, so the offset needs no particular alignment.
// The caller must keep at + 4 within the record.
std::int32_t getI32(const void* r, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, static_cast<const char*>(r) + at, sizeof v);
  return v;
}
void setI32(void* r, std::size_t at, std::int32_t v) { std::memcpy(static_cast<char*>(r) + at, &v, sizeof v); }

// Six fields of eight hex digits give 48 characters and the terminator, hence the 49 bytes. The
// fixed width keeps field borders unambiguous, so two different descriptors cannot give the same
// key.
std::string hostKey(const tagTOD& d) {
  char key[49];
  std::snprintf(key, sizeof key, "%08X%08X%08X%08X%08X%08X", static_cast<unsigned>(d.objectType),
                static_cast<unsigned>(d.objectId), static_cast<unsigned>(d.unitType), static_cast<unsigned>(d.unitId),
                static_cast<unsigned>(d.environmentType), static_cast<unsigned>(d.environmentId));
  return key;
}
// Text id 0x5003 in language 7 gives "0000500300000007". The key is searched below one texts
// object, so it need not name the host.
std::string textKey(std::int32_t textId, std::int32_t language) {
  char key[17];
  std::snprintf(key, sizeof key, "%08X%08X", static_cast<unsigned>(textId), static_cast<unsigned>(language));
  return key;
}

// The root of the host texts (0 when there is none yet), made when create.
std::uint32_t rootGet(std::uint16_t t, bool create, std::uint64_t* root) {
  *root = 0;
  std::uint8_t cursor[8] = {};
  // One step of the walk is enough, because a root is created only when this look-up finds none.
  // RES_NO_ITEM is the normal state before the first text is set; any other code is a real failure
  // and must not lead to a second root.
  std::uint32_t e = eid(tms_ObjectsGet(t, MODE_FIRST, 0, OK_HOST_TEXT_ROOT, cursor, root));
  if (e == 0) return 0;
  if (e != RES_NO_ITEM) return e;
  *root = 0;
  if (!create) return 0;
  return eid(tms_ObjectCreate(t, OK_HOST_TEXT_ROOT, kRootSize, 0, root));
}

// The texts object of a host object (0: it has no texts yet), made when create.
std::uint32_t hostTextsGet(std::uint16_t t, const tagTOD& host, bool create, std::uint64_t* texts) {
  *texts = 0;
  std::uint64_t root = 0;
  if (std::uint32_t e = rootGet(t, create, &root)) return e;
  // Reached only when create is false, as rootGet otherwise makes the root or fails. Without a
  // root no host object can have texts.
  if (!root) return 0;
  std::string key = hostKey(host);
  std::uint32_t e = eid(tms_KeyFind(t, root, KK_HOST_TEXTS, key.c_str(), nullptr, texts));
  if (e == 0) return 0;
  if (e != TMS_KEY_NOT_FOUND) return e;
  *texts = 0;
  if (!create) return 0;
  if (std::uint32_t c = eid(tms_ObjectCreate(t, OK_HOST_TEXTS, kTextsSize, root, texts))) return c;
  // The key is what later calls find the object by. Without it the next call would miss the object
  // and create another for the same host.
  return eid(tms_KeySet(t, root, KK_HOST_TEXTS, key.c_str(), *texts));
}

// The object of one text (0: none).
std::uint32_t textObjectGet(std::uint16_t t, std::uint64_t texts, std::int32_t textId, std::int32_t language,
                            std::uint64_t* text) {
  *text = 0;
  std::string key = textKey(textId, language);
  std::uint32_t e = eid(tms_KeyFind(t, texts, KK_HOST_TEXT, key.c_str(), nullptr, text));
  // A missing key is answered as success with text 0, so callers must test the id as well as the
  // return value.
  if (e == TMS_KEY_NOT_FOUND) {
    *text = 0;
    return 0;
  }
  return e;
}

// Stores one text, creating the root, the texts object and the text object as needed. Every store
// access goes through nested.t(), and commit is reached only after all steps have succeeded.
std::uint32_t textSet(std::uint16_t t, std::int32_t textId, const tagTOD& host, std::int32_t language,
                      const char* value) {
  std::size_t n = strnlen(value, SRV_TEXT_SIZE);
  // When no terminator lies within SRV_TEXT_SIZE bytes, strnlen returns the full size. The longest
  // accepted text is therefore SRV_TEXT_SIZE - 1 bytes, which leaves room for the terminator.
  if (n >= SRV_TEXT_SIZE) return RES_INVALID_VALUE;
  Nested nested(t);
  if (nested.begun()) return nested.begun();
  std::uint64_t texts = 0;
  if (std::uint32_t e = hostTextsGet(nested.t(), host, true, &texts)) return e;
  // The language joins the host object's list on its first text.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(nested.t(), texts, OK_HOST_TEXTS, kTextsSize, &r)) return e;
  std::int32_t count = getI32(r, kLanguageCountAt);
  bool known = false;
  for (std::int32_t i = 0; i < count && !known; ++i) known = getI32(r, kLanguagesAt + 4 * i) == language;
  if (!known) {
    // A full list refuses only a new language; texts in languages already listed can still be set.
    if (count >= SRV_TEXT_LANGUAGES_MAX) return RES_INVALID_VALUE;
    void* w = nullptr;
    if (std::uint32_t e = writeRec(nested.t(), texts, OK_HOST_TEXTS, kTextsSize, &w)) return e;
    // The new id goes into the first free slot, then the count grows to cover it. With two
    // languages listed, the third lands at 8 + 4 * 2 = 16 and the count becomes 3.
    setI32(w, kLanguagesAt + 4 * static_cast<std::size_t>(count), language);
    setI32(w, kLanguageCountAt, count + 1);
  }
  std::uint64_t text = 0;
  if (std::uint32_t e = textObjectGet(nested.t(), texts, textId, language, &text)) return e;
  if (!text) {
    if (std::uint32_t e = eid(tms_ObjectCreate(nested.t(), OK_HOST_TEXT, kTextSize, texts, &text))) return e;
    std::string key = textKey(textId, language);
    if (std::uint32_t e = eid(tms_KeySet(nested.t(), texts, KK_HOST_TEXT, key.c_str(), text))) return e;
  }
  void* w = nullptr;
  if (std::uint32_t e = writeRec(nested.t(), text, OK_HOST_TEXT, kTextSize, &w)) return e;
  char* field = static_cast<char*>(w) + kTextAt;
  // Only n bytes without a terminator are copied next, so the field is cleared first. Otherwise
  // replacing "Pump stopped" by "Pump" would still read back as "Pump stopped".
  std::memset(field, 0, SRV_TEXT_SIZE);
  std::memcpy(field, value, n);
  return nested.commit();
}

// The buffer must hold SRV_TEXT_SIZE bytes, as all of it is cleared first. If the root, the host's
// texts or the single text is absent, the result is an empty string and success.
std::uint32_t textGet(std::uint16_t t, std::int32_t textId, const tagTOD& host, std::int32_t language, char* out) {
  std::memset(out, 0, SRV_TEXT_SIZE);
  std::uint64_t texts = 0;
  if (std::uint32_t e = hostTextsGet(t, host, false, &texts)) return e;
  if (!texts) return 0;
  std::uint64_t text = 0;
  if (std::uint32_t e = textObjectGet(t, texts, textId, language, &text)) return e;
  if (!text) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, text, OK_HOST_TEXT, kTextSize, &r)) return e;
  // Leaves out the last byte, which stays zero from the memset, so the result is terminated
  // whatever the record holds.
  std::memcpy(out, static_cast<const char*>(r) + kTextAt, SRV_TEXT_SIZE - 1);
  return 0;
}

// The project of a database object named by its descriptor.
std::uint32_t projectOfDescriptor(std::uint16_t t, const tagTOD& object, std::uint64_t* project) {
  *project = 0;
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(srv_OD_2_ObjectId(t, &object, &id))) return e;
  // A descriptor may name the project itself; its id is then the answer and no representative is
  // looked up.
  if (kindOf(id) == OK_PROJECT) {
    *project = id;
    return 0;
  }
  return eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROJECT, project));
}

// The message object of a block or SFC chart body (0: none); RES_INVALID_VALUE
// when it has several.
std::uint32_t messageOf(std::uint16_t t, std::uint64_t owner, std::uint64_t* message) {
  *message = 0;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_BLOCK_MESSAGE, owner, &children)) return e;
  // An owner has at most one message object. Several are reported instead of picking one, so the
  // callers never work on an arbitrary choice.
  if (children.size() > 1) return RES_INVALID_VALUE;
  if (!children.empty()) *message = children[0];
  return 0;
}

// The alarm numbers a message object carries: 0 alone, or 1 to 16.
std::uint32_t messageSingle(std::uint16_t t, std::uint64_t message, bool* single) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, message, OK_ALARM_MESSAGE, rec::alarm_message::kSize, &r)) return e;
  *single = rec::alarm_message::singleAlarm.get(r) != 0;
  return 0;
}

// Example: number 0 is valid only for a single alarm, while 1 and 16 are valid only for the other
// form; 17 fits neither.
bool carries(bool single, std::int32_t number) { return single ? number == 0 : number >= 1 && number <= 16; }

// The host object linked to a message object for its texts (found false: none).
std::uint32_t alarmHost(std::uint16_t t, std::uint64_t message, tagTOD* host, bool* found) {
  *host = tagTOD{};
  *found = false;
  std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
  OD od{};
  std::uint64_t r = srv_LinksGet(t, MODE_FIRST, message, SRV_HOST_LINK_ALARM_TEXTS, 0, cursor, nullptr, nullptr, &od);
  std::uint32_t e = eid(r);
  if (e == SRV_LINKS_NONE) return 0;
  // SRV_LINKS_ONE also comes with a usable descriptor, so it counts as success beside 0. Only the
  // first link is asked for, even if there are more.
  if (e != 0 && e != SRV_LINKS_ONE) return e;
  std::memcpy(host, &od, sizeof od);
  *found = true;
  return 0;
}

// The block or SFC chart body whose alarms an object stands for.
std::uint32_t alarmOwner(std::uint16_t t, std::uint64_t object, std::uint64_t* owner) {
  *owner = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  // kindGet can succeed and still give OK_NONE, so a missing object is told apart here from one of
  // the wrong kind.
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_BLOCK || kind == OK_SFC_BODY) {
    *owner = object;
    return 0;
  }
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint32_t e = bodyGet(t, object, &body)) return e;
    // A chart stands for its body only when that is an SFC body. Charts with another body fall
    // through to RES_WRONG_KIND.
    if (kindOf(body) == OK_SFC_BODY) {
      *owner = body;
      return 0;
    }
  }
  return RES_WRONG_KIND;
}

// The blocks in an object: itself for a block, else every block whose owners
// lead to it.
std::uint32_t blocksIn(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* blocks) {
  blocks->clear();
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_BLOCK) {
    blocks->push_back(object);
    return 0;
  }
  std::uint8_t cursor[8] = {};
  // The cursor carries the position from step to step, so it is set up once outside the loop. Only
  // RES_NO_ITEM ends the walk well; after another code the list may be partial and must not be
  // used.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, object, OK_BLOCK, cursor, &id));
    if (e == RES_NO_ITEM) return 0;
    if (e) return e;
    blocks->push_back(id);
  }
}

// A block without the attribute counts as 0, and only the value 1 makes it count. Other read
// errors are passed on, so a failed read is not taken for "no".
std::uint32_t isMcBlock(std::uint16_t t, std::uint64_t block, bool* mc) {
  std::int32_t v = 0;
  std::uint32_t e = eid(srv_AttrGet(t, block, "Y5_m_c", &v));
  if (e == SRV_ATTR_ABSENT) v = 0, e = 0;
  *mc = v == 1;
  return e;
}

// Alarms of a block: 0 without message object.
std::uint32_t alarmsOf(std::uint16_t t, std::uint64_t block, std::int32_t* alarms) {
  *alarms = 0;
  std::uint64_t message = 0;
  if (std::uint32_t e = messageOf(t, block, &message)) return e;
  if (!message) return 0;
  bool single = false;
  // The form of the message object fixes the number: it counts the alarms it can carry, whether or
  // not texts are set for them.
  if (std::uint32_t e = messageSingle(t, message, &single)) return e;
  *alarms = single ? 1 : 16;
  return 0;
}

// The two counts are complete only when 0 is returned; a failure in the middle leaves what was
// added so far.
std::uint32_t countMc(std::uint16_t t, std::uint64_t object, std::int32_t* mc, std::int32_t* all) {
  *mc = *all = 0;
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = blocksIn(t, object, &blocks)) return e;
  for (std::uint64_t b : blocks) {
    bool is = false;
    if (std::uint32_t e = isMcBlock(t, b, &is)) return e;
    *mc += is ? 1 : 0;
    ++*all;
  }
  return 0;
}

// Three blocks, one without a message object, one with a single alarm and one with the other form,
// give blocksWith 2 and alarms 0 + 1 + 16 = 17.
std::uint32_t countAlarms(std::uint16_t t, std::uint64_t object, std::int32_t* blocksWith, std::int32_t* alarms) {
  *blocksWith = *alarms = 0;
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = blocksIn(t, object, &blocks)) return e;
  for (std::uint64_t b : blocks) {
    std::int32_t n = 0;
    if (std::uint32_t e = alarmsOf(t, b, &n)) return e;
    *blocksWith += n ? 1 : 0;
    *alarms += n;
  }
  return 0;
}

std::uint32_t cpusOf(std::uint16_t t, std::uint64_t project, std::int32_t* cpus) {
  *cpus = 0;
  // Tells a missing object from an existing one that is no project, so callers get this check
  // before any blocks are walked.
  if (kindOf(project) != OK_PROJECT) return kindOf(project) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PROJECT;
  std::vector<std::uint64_t> list;
  if (std::uint32_t e = childrenGet(t, LK_PROJECT_CPU, project, &list)) return e;
  *cpus = static_cast<std::int32_t>(list.size());
  return 0;
}

// Checks the transaction and that the object exists, then adds one line of editor name and decimal
// id, such as "pv-edit 42". A refused call leaves no line.
std::uint32_t editorOpen(std::uint16_t t, const char* editor, std::uint64_t object) {
  if (std::uint32_t e = checkTransaction(t)) return e;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  g_editorLog += std::string(editor) + " " + std::to_string(object) + "\n";
  return 0;
}

}  // namespace

extern "C" {

// The pointer belongs to the log string and may become invalid with the next editor call or clear,
// so a caller that keeps the text must copy it.
const char* morrin_ctl_EditorLog(void) { return g_editorLog.c_str(); }
void morrin_ctl_EditorLogClear(void) { g_editorLog.clear(); }

uint64_t srv_TextSet(uint16_t t, int32_t textId, tagTOD host, int32_t language, const char* text) {
  MORRIN_INJECT("srv_TextSet", F_TEXT_SET);
  if (!text) return answer(TMS_BAD_ARGUMENT, F_TEXT_SET);
  return answer(textSet(t, textId, host, language, text), F_TEXT_SET);
}

uint64_t srv_TextGet(uint16_t t, int32_t textId, tagTOD host, int32_t language, char* text) {
  MORRIN_INJECT("srv_TextGet", F_TEXT_GET);
  if (!text) return answer(TMS_BAD_ARGUMENT, F_TEXT_GET);
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_TEXT_GET);
  return answer(textGet(t, textId, host, language, text), F_TEXT_GET);
}

uint64_t srv_TextLanguagesGet(uint16_t t, tagTOD host, uint16_t* count, int32_t* languages) {
  MORRIN_INJECT("srv_TextLanguagesGet", F_TEXT_LANGUAGES);
  if (!count || !languages) return answer(TMS_BAD_ARGUMENT, F_TEXT_LANGUAGES);
  *count = 0;
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_TEXT_LANGUAGES);
  std::uint64_t texts = 0;
  if (std::uint32_t e = hostTextsGet(t, host, false, &texts)) return answer(e, F_TEXT_LANGUAGES);
  if (!texts) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, texts, OK_HOST_TEXTS, kTextsSize, &r)) return answer(e, F_TEXT_LANGUAGES);
  std::int32_t n = getI32(r, kLanguageCountAt);
  // The stored count drives the writes into the caller's array, so it is checked first. The array
  // must have room for SRV_TEXT_LANGUAGES_MAX ids, because its size is not passed in.
  if (n < 0 || n > SRV_TEXT_LANGUAGES_MAX) return answer(RES_DB_INCONSISTENT, F_TEXT_LANGUAGES);
  for (std::int32_t i = 0; i < n; ++i) languages[i] = getI32(r, kLanguagesAt + 4 * static_cast<std::size_t>(i));
  *count = static_cast<std::uint16_t>(n);
  return 0;
}

uint64_t srv_CurrentLanguageGet(uint16_t t, tagTOD object, int32_t* language) {
  MORRIN_INJECT("srv_CurrentLanguageGet", F_LANGUAGE_GET);
  if (!language) return answer(TMS_BAD_ARGUMENT, F_LANGUAGE_GET);
  *language = 0;
  std::uint64_t project = 0;
  if (std::uint32_t e = projectOfDescriptor(t, object, &project)) return answer(e, F_LANGUAGE_GET);
  std::int32_t v = 0;
  std::uint64_t r = srv_AttrGet(t, project, kLanguageAttr, &v);
  // A project that never had a language set answers the default. Other failures return r whole, as
  // it is already a complete answer from srv_AttrGet.
  if (eid(r) == SRV_ATTR_ABSENT) v = SRV_LANGUAGE_DEFAULT;
  else if (eid(r)) return r;
  *language = v;
  return 0;
}

uint64_t srv_CurrentLanguageSet(uint16_t t, tagTOD object, int32_t language) {
  MORRIN_INJECT("srv_CurrentLanguageSet", F_LANGUAGE_SET);
  std::uint64_t project = 0;
  if (std::uint32_t e = projectOfDescriptor(t, object, &project)) return answer(e, F_LANGUAGE_SET);
  // The attribute is written as decimal text and read back as a number by srv_CurrentLanguageGet.
  return srv_AttrSet(t, project, kLanguageAttr, std::to_string(language).c_str());
}

// Creates the message object, sets its form and links it to its owner in one nested transaction.
// The caller's id is filled only after the commit, so it stays 0 on any failure.
uint64_t srv_MessageObjectCreate(uint16_t t, uint64_t owner, int32_t single, uint64_t* message) {
  MORRIN_INJECT("srv_MessageObjectCreate", F_MESSAGE_CREATE);
  if (!message) return answer(TMS_BAD_ARGUMENT, F_MESSAGE_CREATE);
  *message = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(owner, &kind)) return answer(e, F_MESSAGE_CREATE);
  // A chart is not accepted here, unlike in alarmOwner: the caller must pass the SFC body itself.
  if (kind != OK_BLOCK && kind != OK_SFC_BODY)
    return answer(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_MESSAGE_CREATE);
  std::uint64_t existing = 0;
  if (std::uint32_t e = messageOf(t, owner, &existing)) return answer(e, F_MESSAGE_CREATE);
  if (existing) return answer(RES_EXISTS, F_MESSAGE_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MESSAGE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_ALARM_MESSAGE, rec::alarm_message::kSize, owner, &id)))
    return answer(e, F_MESSAGE_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_ALARM_MESSAGE, rec::alarm_message::kSize, &w))
    return answer(e, F_MESSAGE_CREATE);
  rec::alarm_message::singleAlarm.set(w, single ? 1 : 0);
  // messageOf and srv_AlarmModificationPropagate find each other's end through this link. Without
  // it the owner would seem to have no message object and a second could be created.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_BLOCK_MESSAGE, id, 0, owner, 0)))
    return answer(e, F_MESSAGE_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_MESSAGE_CREATE);
  *message = id;
  return 0;
}

uint64_t srv_AlarmTextIdGet(uint16_t t, uint64_t message, int32_t number, int32_t* textId) {
  MORRIN_INJECT("srv_AlarmTextIdGet", F_ALARM_TEXT_ID);
  if (!textId) return answer(TMS_BAD_ARGUMENT, F_ALARM_TEXT_ID);
  *textId = 0;
  bool single = false;
  if (std::uint32_t e = messageSingle(t, message, &single)) return answer(e, F_ALARM_TEXT_ID);
  // The number is checked before it is added to the base, so ids stay within 0x5000 for a single
  // alarm and 0x5001 to 0x5010 otherwise. Number 3 gives 0x5003.
  if (!carries(single, number)) return answer(RES_INVALID_VALUE, F_ALARM_TEXT_ID);
  *textId = kAlarmTextIdBase + number;
  return 0;
}

// Two objects take part: the linked host object decides where the text is stored, and the message
// object's own project decides the language it is stored under.
uint64_t srv_AlarmTextUpdate(uint16_t t, uint64_t message, int32_t number, const char* text) {
  MORRIN_INJECT("srv_AlarmTextUpdate", F_ALARM_TEXT_UPDATE);
  if (!text) return answer(TMS_BAD_ARGUMENT, F_ALARM_TEXT_UPDATE);
  bool single = false;
  if (std::uint32_t e = messageSingle(t, message, &single)) return answer(e, F_ALARM_TEXT_UPDATE);
  if (!carries(single, number)) return answer(RES_INVALID_VALUE, F_ALARM_TEXT_UPDATE);
  tagTOD host{};
  bool found = false;
  if (std::uint32_t e = alarmHost(t, message, &host, &found)) return answer(e, F_ALARM_TEXT_UPDATE);
  // Without a linked host object there is no place to keep the text, so the update fails instead
  // of dropping it silently.
  if (!found) return answer(RES_NOT_FOUND, F_ALARM_TEXT_UPDATE);
  tagTOD self{};
  if (std::uint64_t r = srv_ObjectId_2_OD(t, message, &self); eid(r)) return r;
  std::int32_t language = 0;
  if (std::uint64_t r = srv_CurrentLanguageGet(t, self, &language); eid(r)) return r;
  // Cuts the text to 80 bytes, and the zeroed 81st byte terminates it. A longer alarm text is thus
  // shortened, whereas srv_TextSet refuses one that is too long. The length matches the 81-byte
  // text slots srv_EDCAlarmRead fills.
  char kept[81] = {};
  std::memcpy(kept, text, strnlen(text, 80));
  return answer(textSet(t, kAlarmTextIdBase + number, host, language, kept), F_ALARM_TEXT_UPDATE);
}

uint64_t srv_AlarmModificationPropagate(uint16_t t, uint64_t message) {
  MORRIN_INJECT("srv_AlarmModificationPropagate", F_ALARM_PROPAGATE);
  bool single = false;
  // Serves as the check that the id is a readable message object; the form itself is not needed
  // here.
  if (std::uint32_t e = messageSingle(t, message, &single)) return answer(e, F_ALARM_PROPAGATE);
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_BLOCK_MESSAGE, message, &owner)) return answer(e, F_ALARM_PROPAGATE);
  // srv_MessageObjectCreate links each message object to its owner before it commits, so a missing
  // parent is reported as inconsistent data.
  if (!owner) return answer(RES_DB_INCONSISTENT, F_ALARM_PROPAGATE);
  return srv_TimestampUpdate(t, owner, 0, 0);
}

// Fills a fixed record: the name at 0, three arrays of sixteen 4-byte values at 244, 308 and 372,
// and sixteen 81-byte texts from 436. The last text ends at 436 + 81 * 16 = 1732. The texts come
// in the language passed in, not the project's current one.
uint64_t srv_EDCAlarmRead(uint16_t t, uint64_t object, int32_t language, int32_t* output, void* record) {
  MORRIN_INJECT("srv_EDCAlarmRead", F_EDC_READ);
  if (!output || !record) return answer(TMS_BAD_ARGUMENT, F_EDC_READ);
  *output = 0;
  auto* out = static_cast<char*>(record);
  // Clearing the whole record terminates the name and texts copied without their terminator, and
  // leaves unused alarm slots zero.
  std::memset(out, 0, SRV_EDC_ALARM_SIZE);
  std::uint64_t owner = 0;
  if (std::uint32_t e = alarmOwner(t, object, &owner)) return answer(e, F_EDC_READ);
  char name[SRV_OBJECT_NAME_SIZE];
  // The name is that of the object passed in, so for a chart it is the chart's and not its body's,
  // while the alarms come from the body.
  if (std::uint64_t r = srv_ObjectNameGet(t, object, name); eid(r)) return r;
  std::memcpy(out, name, strnlen(name, 80));
  std::uint64_t message = 0;
  if (std::uint32_t e = messageOf(t, owner, &message)) return answer(e, F_EDC_READ);
  // An object without alarms is a success: the record holds only the name and output stays 0.
  if (!message) return 0;
  bool single = false;
  if (std::uint32_t e = messageSingle(t, message, &single)) return answer(e, F_EDC_READ);
  tagTOD host{};
  bool linked = false;
  if (std::uint32_t e = alarmHost(t, message, &host, &linked)) return answer(e, F_EDC_READ);
  std::int32_t n = single ? 1 : 16;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t number = single ? 0 : i + 1;
    // For i = 2 of sixteen alarms the number is 3: 1 goes to 252, 3 to 316, text id 0x5003 to 380,
    // and the text to 436 + 162 = 598.
    setI32(out, 244 + 4 * static_cast<std::size_t>(i), 1);
    setI32(out, 308 + 4 * static_cast<std::size_t>(i), number);
    setI32(out, 372 + 4 * static_cast<std::size_t>(i), kAlarmTextIdBase + number);
    // Without a linked host object the numbers and text ids are still reported and only the texts
    // stay empty.
    if (!linked) continue;
    char text[SRV_TEXT_SIZE];
    if (std::uint32_t e = textGet(t, kAlarmTextIdBase + number, host, language, text)) return answer(e, F_EDC_READ);
    std::memcpy(out + 436 + 81 * static_cast<std::size_t>(i), text, strnlen(text, 80));
  }
  *output = n;
  return 0;
}

uint64_t srv_PVEdit(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_PVEdit", F_PV_EDIT);
  return answer(editorOpen(t, "pv-edit", object), F_PV_EDIT);
}

uint64_t srv_AlarmEdit(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_AlarmEdit", F_ALARM_EDIT);
  std::uint64_t owner = 0;
  // Run only for its check that the object stands for alarms; the log line names the object passed
  // in, not the owner found.
  if (std::uint32_t e = alarmOwner(t, object, &owner)) return answer(e, F_ALARM_EDIT);
  return answer(editorOpen(t, "alarm-edit", object), F_ALARM_EDIT);
}

uint64_t srv_M_cCounterGet(uint16_t t, uint64_t object, int32_t* mcBlocks, int32_t* blocks) {
  MORRIN_INJECT("srv_M_cCounterGet", F_MC_COUNTER);
  if (!mcBlocks || !blocks) return answer(TMS_BAD_ARGUMENT, F_MC_COUNTER);
  // Checked ahead of the count, so a bad transaction is answered before the two outputs are
  // touched.
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_MC_COUNTER);
  return answer(countMc(t, object, mcBlocks, blocks), F_MC_COUNTER);
}

uint64_t srv_AlarmCounterGet(uint16_t t, uint64_t object, int32_t* alarmBlocks, int32_t* alarms) {
  MORRIN_INJECT("srv_AlarmCounterGet", F_ALARM_COUNTER);
  if (!alarmBlocks || !alarms) return answer(TMS_BAD_ARGUMENT, F_ALARM_COUNTER);
  if (std::uint32_t e = checkTransaction(t)) return answer(e, F_ALARM_COUNTER);
  return answer(countAlarms(t, object, alarmBlocks, alarms), F_ALARM_COUNTER);
}

uint64_t srv_ProjectM_cBlockCounterGet(uint16_t t, uint64_t project, int32_t* mcBlocks, int32_t* cpus) {
  MORRIN_INJECT("srv_ProjectM_cBlockCounterGet", F_PROJECT_MC_COUNTER);
  if (!mcBlocks || !cpus) return answer(TMS_BAD_ARGUMENT, F_PROJECT_MC_COUNTER);
  *mcBlocks = 0;
  // Runs first because it also proves that the id is a project; countMc alone would accept other
  // kinds of object.
  if (std::uint32_t e = cpusOf(t, project, cpus)) return answer(e, F_PROJECT_MC_COUNTER);
  std::int32_t all = 0;
  return answer(countMc(t, project, mcBlocks, &all), F_PROJECT_MC_COUNTER);
}

uint64_t srv_ProjectAlarmBlockCounterGet(uint16_t t, uint64_t project, int32_t* alarmBlocks, int32_t* cpus) {
  MORRIN_INJECT("srv_ProjectAlarmBlockCounterGet", F_PROJECT_ALARM_COUNTER);
  if (!alarmBlocks || !cpus) return answer(TMS_BAD_ARGUMENT, F_PROJECT_ALARM_COUNTER);
  *alarmBlocks = 0;
  if (std::uint32_t e = cpusOf(t, project, cpus)) return answer(e, F_PROJECT_ALARM_COUNTER);
  // Needed only because countAlarms fills both values; this call reports the blocks with alarms
  // and the CPUs, not the alarm total.
  std::int32_t alarms = 0;
  return answer(countAlarms(t, project, alarmBlocks, &alarms), F_PROJECT_ALARM_COUNTER);
}

}  // extern "C"

}  // namespace talvex::morrin
