// Alarm texts: the texts of a block's message object one by one and as the
// whole alarm block record, the server's alarm and value editors, and the
// counters of M_c and alarm blocks.
#include <talvex/es.h>
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <memory>

#include <morrin.h>
#include <morrin/client/texts.h>
#include <quassel.h>
#include <records/alarm_message.h>
#include <records/chart.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::alarm_texts {
namespace {

// Reads and writes the alarm texts held by the message object linked to a block, one text per call
// or as a whole record, and also opens two server editors and fetches counters. The exported
// functions pick a function id, a server routine or a record size and hand over to shared workers.
// Workers that need the message object find it through messageObject, and reads fetch the language
// through currentLanguage first. The one state kept between calls is the position of the
// text-by-text walk, which MODE_FIRST resets and later calls advance.
constexpr std::int32_t kAlarmTextsGet = 0x30BB9;
constexpr std::int32_t kAlarmTextSet = 0x30BB8;
constexpr std::int32_t kEdcRead = 0x30C1C;
constexpr std::int32_t kEdcReadV5_2 = 0x30C1E;
constexpr std::int32_t kEdcWrite = 0x30C1D;
constexpr std::int32_t kEdcWriteV5_2 = 0x30C1F;
constexpr std::int32_t kPvEdit = 0x30C80;
constexpr std::int32_t kAlarmEdit = 0x30C8A;
constexpr std::int32_t kMcCounter = 0x30CBC;
constexpr std::int32_t kAlarmCounter = 0x30CBD;
constexpr std::int32_t kProjectMcCounter = 0x300D2;
constexpr std::int32_t kProjectAlarmCounter = 0x300DC;

// edcRead lets the server write straight into an OutEDCAlarmV5_2, so the struct must have exactly
// the size the server's record has.
static_assert(sizeof(OutEDCAlarmV5_2) == SRV_EDC_ALARM_SIZE);

// The walk of gl_AlarmTextsGet: calls since MODE_FIRST, and whether one was made.
struct AlarmWalk {
  std::uint16_t counter = 0;
  bool begun = false;
};
// Each thread has one walk, and it does not remember its block: MODE_NEXT applies the current
// counter to whatever block it is given. Finish one walk before starting another on the same
// thread.
alignas(8) thread_local AlarmWalk g_alarmWalk;

// The message object of a block or SFC chart body: answers 0 with the
// object, or the call's ending (none: noneCode at noneAt; several:
// RES_INVALID_VALUE).
std::uint64_t messageObject(Call& c, std::uint64_t owner, std::uint64_t* message, std::uint32_t noneCode,
                            std::uint16_t noneAt, std::uint16_t at) {
  // A single step from the start of the links is enough to tell none, one and several apart, so
  // the cursor is never used again.
  std::uint8_t cursor[16] = {};
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_BLOCK_MESSAGE, owner, cursor, message);
  std::uint32_t e = errorId(r);
  // RES_NO_ITEM is an ordinary ending for the text walk and goes through c.end; the writers pass
  // another code, which makes the missing object a failure.
  if (e == TMS_LINK_NONE) return noneCode == RES_NO_ITEM ? c.end(noneCode, noneAt) : c.fail(noneCode, noneAt);
  // Plain success means that more links follow the first, so the choice would be ambiguous.
  // TMS_LINK_LAST, exactly one link, is the answer that lets the caller go on.
  if (e == 0) return c.fail(RES_INVALID_VALUE, at);
  if (e != TMS_LINK_LAST) return c.callee(r, at + 1);
  return 0;
}

// The current language of an object's host descriptor.
std::uint64_t currentLanguage(Call& c, std::uint64_t object, std::int32_t* language, std::uint16_t at) {
  // The id is first turned into a descriptor, because the language is asked for by descriptor; the
  // two steps fail at locations at and at + 1.
  tagTOD self{};
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), object, &self); failed(r)) return c.callee(r, at);
  if (std::uint64_t r = srv_CurrentLanguageGet(c.t(), self, language); failed(r)) return c.callee(r, at + 1);
  return 0;
}

// One step of the walk. For a sixteen-alarm object the first call gives number 1 with RES_OK, the
// sixteenth number 16 with RES_LAST_ITEM, the seventeenth an empty record with RES_NO_ITEM, and
// the next RES_INVALID_VALUE. Message object, host link and language are looked up anew on every
// step; only the counter carries over.
std::uint64_t alarmTextsGet(std::int32_t mode, std::uint64_t block, OutAlarmText* out, std::uint16_t t) {
  Call c(kAlarmTextsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // Cleared before mode and block are judged, so a refused call does not leave the previous step's
  // text in the record.
  std::memset(out, 0, sizeof *out);
  // A walk goes on only from where a MODE_FIRST began it.
  if (mode != MODE_FIRST && (mode != MODE_NEXT || !g_alarmWalk.begun)) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  // Reset only after the kind check, so a wrong object leaves a running walk alone. It happens
  // before the look-ups, so if one of them fails the walk still counts as begun and MODE_NEXT
  // tries the first text.
  if (mode == MODE_FIRST) g_alarmWalk = AlarmWalk{0, true};

  std::uint64_t message = 0;
  if (std::uint64_t w = messageObject(c, block, &message, RES_NO_ITEM, 4, 5)) return w;
  std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
  OD linked{};
  bool hasHost = false;
  {
    // A message object with no host link is accepted too: its step then delivers the number with
    // an empty text.
    std::uint64_t r = srv_LinksGet(c.t(), MODE_FIRST, message, SRV_HOST_LINK_ALARM_TEXTS, 0, cursor, nullptr,
                                   nullptr, &linked);
    std::uint32_t e = errorId(r);
    if (e == 0) return c.fail(RES_INVALID_VALUE, 7);
    if (e != SRV_LINKS_NONE && e != SRV_LINKS_ONE) return c.callee(r, 8);
    hasHost = e == SRV_LINKS_ONE;
  }
  std::int32_t language = 0;
  if (std::uint64_t w = currentLanguage(c, block, &language, 9)) return w;
  const void* mr = nullptr;
  // Asks for just two bytes and no particular kind; the real kind and the full record size are
  // checked below, before singleAlarm is read.
  if (std::uint64_t r = recordRead(c.t(), message, 0, 2, &mr); failed(r)) return c.callee(r, 11);
  if (kindOf(message) != OK_ALARM_MESSAGE || !recordHolds(message, rec::alarm_message::kSize))
    return c.fail(RES_INVALID_VALUE, 12);
  bool single = rec::alarm_message::singleAlarm.get(mr) != 0;

  std::uint16_t counter = g_alarmWalk.counter;
  // A sixteen-alarm object has no number after 16: the walk has ended and no
  // text id is asked for.
  bool past = !single && counter >= 16;
  if (!past) {
    // A single alarm is asked for as number 0, the others count from 1: counter 0 gives 1 and
    // counter 15 gives 16.
    std::int32_t number = single ? 0 : counter + 1;
    std::int32_t textId = 0;
    if (std::uint64_t r = srv_AlarmTextIdGet(c.t(), message, number, &textId); failed(r)) return c.callee(r, 13);
    if (hasHost) {
      tagTOD host{};
      // Copied bytewise between two descriptor types, so tagTOD must be at least as large as OD.
      std::memcpy(&host, &linked, sizeof linked);
      char text[SRV_TEXT_SIZE] = {};
      if (std::uint64_t r = srv_TextGet(c.t(), textId, host, language, text); failed(r)) return c.callee(r, 14);
      copyText(out->text, sizeof out->text, text, 80);
    }
    out->number = number;
  }
  std::uint32_t code = 0;
  // A single alarm is its own last item at counter 0, has no item at 1 and is invalid from 2 on;
  // sixteen alarms reach the same three answers at 15, 16 and 17.
  if (single) code = counter == 0 ? RES_LAST_ITEM : counter == 1 ? RES_NO_ITEM : RES_INVALID_VALUE;
  else code = counter < 15 ? RES_OK : counter == 15 ? RES_LAST_ITEM : counter == 16 ? RES_NO_ITEM : RES_INVALID_VALUE;
  // Returns before the counter moves, so an exhausted walk stays exhausted until MODE_FIRST, and
  // the counter cannot climb past 17.
  if (code == RES_INVALID_VALUE) return c.fail(RES_INVALID_VALUE, 20);
  g_alarmWalk.counter = static_cast<std::uint16_t>(counter + 1);
  return code == RES_OK ? c.ok() : c.end(code, 21);
}

// Stores one text under the number the caller gives, which goes to the server unjudged, then
// propagates the change. A block without a message object is a failure here, not an end of data.
std::uint64_t alarmTextSet(std::uint64_t block, const OutAlarmText* in, std::uint16_t t) {
  Call c(kAlarmTextSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  std::uint64_t message = 0;
  if (std::uint64_t w = messageObject(c, block, &message, RES_NO_MESSAGE_OBJECT, 4, 5)) return w;
  // Room for 80 characters and the terminator.
  char text[81];
  copyText(text, sizeof text, in->text, 80);
  if (std::uint64_t r = srv_AlarmTextUpdate(c.t(), message, in->number, text); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_AlarmModificationPropagate(c.t(), message); failed(r)) return c.callee(r, 8);
  return c.ok();
}

// Whether an object carries an alarm block: a block or an SFC chart.
std::uint64_t alarmObject(Call& c, std::uint64_t object, bool* sfcChart, std::uint16_t at) {
  *sfcChart = false;
  // A block is accepted on its kind alone. A chart's record has to be read, because only chart
  // kind 2 qualifies; other charts are refused like any foreign kind.
  std::uint16_t kind = kindOf(object);
  if (kind == OK_BLOCK) return 0;
  if (kind == OK_CHART) {
    const void* r = nullptr;
    if (std::uint64_t e = recordRead(c.t(), object, OK_CHART, rec::chart::kSize, &r); failed(e))
      return c.callee(e, at);
    if (rec::chart::chartKind.get(r) == 2) {
      *sfcChart = true;
      return 0;
    }
  }
  return c.fail(RES_WRONG_KIND, at + 1);
}

// The size chooses the layout: a V5_2 record is filled by the server directly, while the older one
// is assembled from a temporary V5_2 record. This depends on the two structs differing in size.
std::uint64_t edcRead(std::int32_t fid, std::uint64_t object, std::int32_t* output, void* record, std::size_t size,
                      std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!output || !record) return c.fail(RES_INVALID_VALUE, 2);
  // From here on a failure before the server read leaves the record and the output zeroed.
  std::memset(record, 0, size);
  *output = 0;
  bool sfc = false;
  if (std::uint64_t w = alarmObject(c, object, &sfc, 3)) return w;
  std::int32_t language = 0;
  if (std::uint64_t w = currentLanguage(c, object, &language, 5)) return w;
  if (size == sizeof(OutEDCAlarmV5_2)) {
    if (std::uint64_t r = srv_EDCAlarmRead(c.t(), object, language, output, record); failed(r)) return c.callee(r, 7);
    return c.ok();
  }
  // The server call fills the V5_2 layout, which would not fit the older caller's record.
  auto server = std::make_unique<OutEDCAlarmV5_2>();
  std::memset(server.get(), 0, sizeof *server);
  if (std::uint64_t r = srv_EDCAlarmRead(c.t(), object, language, output, server.get()); failed(r))
    return c.callee(r, 7);
  auto* old = static_cast<OutEDCAlarm*>(record);
  // Fields sit at different places in the two layouts, so they are copied one by one. Each length
  // is that of the older field, so the V5_2 field must be at least as long.
  std::memcpy(old->text0, server->text0, sizeof old->text0);
  std::memcpy(old->text81, server->text81, sizeof old->text81);
  std::memcpy(old->text162, server->text162, sizeof old->text162);
  // The older record's fourth text comes from text4948, apart from the first three.
  std::memcpy(old->text243, server->text4948, sizeof old->text243);
  std::memcpy(old->flags, server->flags, sizeof old->flags);
  std::memcpy(old->values388, server->values308, sizeof old->values388);
  std::memcpy(old->values452, server->values372, sizeof old->values452);
  std::memcpy(old->alarms, server->alarms, sizeof old->alarms);
  std::memcpy(old->long1812, server->long1732, sizeof old->long1812);
  return c.ok();
}

// Writes the texts whose flag is set and leaves the others as they are. flags and alarms must both
// have sixteen entries; the flags are tested as non-zero and their values are not sent to the
// server.
std::uint64_t edcWrite(std::int32_t fid, std::uint64_t object, const std::int32_t* flags, const char (*alarms)[81],
                       std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!flags) return c.fail(RES_INVALID_VALUE, 2);
  bool sfc = false;
  if (std::uint64_t w = alarmObject(c, object, &sfc, 3)) return w;
  std::uint64_t owner = object;
  // The message object of an SFC chart is linked to the object its replication id names, so that
  // id replaces the chart's for the look-up.
  if (sfc)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &owner); failed(r)) return c.callee(r, 5);
  std::uint64_t message = 0;
  if (std::uint64_t w = messageObject(c, owner, &message, RES_NO_MESSAGE_OBJECT, 6, 7)) return w;
  // Array positions start at 0 and alarm numbers at 1: a flag at position 2 stores alarms[2] as
  // number 3.
  for (std::int32_t n = 0; n < 16; ++n) {
    if (flags[n] == 0) continue;
    char text[81];
    copyText(text, sizeof text, alarms[n], 80);
    if (std::uint64_t r = srv_AlarmTextUpdate(c.t(), message, n + 1, text); failed(r)) return c.callee(r, 10);
  }
  // Propagated once after the whole loop, and also when no flag was set; a failed text update
  // returns before it.
  if (std::uint64_t r = srv_AlarmModificationPropagate(c.t(), message); failed(r)) return c.callee(r, 11);
  return c.ok();
}

// An editor of the server in a light-read transaction of its own: 0, or -1
// after the failure was shown.
std::int32_t editor(std::int32_t fid, std::uint64_t (*open)(std::uint16_t, std::uint64_t), std::uint64_t object) {
  // Kept outside the inner scope, so the Call is already destroyed when the error handler gets the
  // word.
  std::uint64_t w = 0;
  {
    Call c(fid, TV_OWN_TRANSACTION, TM_READ_LIGHT, Via::Server);
    if (!c.begun()) {
      w = c.result();
    } else if (std::uint64_t r = open(c.t(), object); failed(r)) {
      w = c.callee(r, 2);
    } else {
      w = c.ok();
    }
  }
  // Error class 0 counts as success; any other class is shown and turned into -1, since the
  // editors' callers get no result word.
  if (rms_ErrorClassGet(w) == 0) return 0;
  rms_ErrorHandler(w);
  return -1;
}

// Shared by both object counters; the server routine passed in decides what is counted. Both
// outputs are required and are not preset, so they mean nothing after a failure.
std::uint64_t objectCounter(std::int32_t fid, std::uint64_t (*count)(std::uint16_t, std::uint64_t, std::int32_t*, std::int32_t*),
                            std::uint64_t object, std::int32_t* first, std::int32_t* second, std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!first || !second) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = count(c.t(), object, first, second); failed(r)) return c.callee(r, 3);
  return c.ok();
}

std::uint64_t projectCounter(std::int32_t fid,
                             std::uint64_t (*count)(std::uint16_t, std::uint64_t, std::int32_t*, std::int32_t*),
                             std::uint64_t project, std::int32_t* blocks, std::uint16_t t) {
  Call c(fid, t, TM_READ_LIGHT, Via::Server, 10);
  if (!c.begun()) return c.result();
  if (!blocks) return c.fail(RES_INVALID_VALUE, 2);
  // The server's second number is the library's own and not handed on.
  std::int32_t own = 0;
  if (std::uint64_t r = count(c.t(), project, blocks, &own); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // namespace

extern "C" TALVEX_API TvResult gl_AlarmTextsGet(int32_t mode, TvObjectId block, OutAlarmText* alarm, TvTransaction t) {
  return alarmTextsGet(mode, block, alarm, t);
}

extern "C" TALVEX_API TvResult gl_AlarmTextSet(TvObjectId block, const OutAlarmText* alarm, TvTransaction t) {
  return alarmTextSet(block, alarm, t);
}

extern "C" TALVEX_API TvResult gl_EDCAlarmRead(TvObjectId object, int32_t* output, OutEDCAlarm* record,
                                               TvTransaction t) {
  // The size passed here is what makes edcRead take the converting path.
  return edcRead(kEdcRead, object, output, record, sizeof(OutEDCAlarm), t);
}

extern "C" TALVEX_API TvResult gl_EDCAlarmReadV5_2(TvObjectId object, int32_t* output, OutEDCAlarmV5_2* record,
                                                   TvTransaction t) {
  return edcRead(kEdcReadV5_2, object, output, record, sizeof(OutEDCAlarmV5_2), t);
}

extern "C" TALVEX_API TvResult gl_EDCAlarmWrite(TvObjectId object, const OutEDCAlarm* record, TvTransaction t) {
  // A null record becomes null flags, which edcWrite refuses as RES_INVALID_VALUE, so the record
  // is never dereferenced.
  return edcWrite(kEdcWrite, object, record ? record->flags : nullptr, record ? record->alarms : nullptr, t);
}

extern "C" TALVEX_API TvResult gl_EDCAlarmWriteV5_2(TvObjectId object, const OutEDCAlarmV5_2* record, TvTransaction t) {
  return edcWrite(kEdcWriteV5_2, object, record ? record->flags : nullptr, record ? record->alarms : nullptr, t);
}

extern "C" TALVEX_API int32_t es_PVEdit(TvObjectId object) { return editor(kPvEdit, srv_PVEdit, object); }

extern "C" TALVEX_API int32_t es_AlarmEdit(TvObjectId object) { return editor(kAlarmEdit, srv_AlarmEdit, object); }

extern "C" TALVEX_API TvResult gl_M_cCounterGet(TvObjectId object, int32_t* mcBlocks, int32_t* blocks,
                                                TvTransaction t) {
  return objectCounter(kMcCounter, srv_M_cCounterGet, object, mcBlocks, blocks, t);
}

extern "C" TALVEX_API TvResult gl_AlarmCounterGet(TvObjectId object, int32_t* alarmBlocks, int32_t* alarms,
                                                  TvTransaction t) {
  return objectCounter(kAlarmCounter, srv_AlarmCounterGet, object, alarmBlocks, alarms, t);
}

extern "C" TALVEX_API TvResult gl_ProjectM_cBlockCounterGet(TvObjectId project, int32_t* mcBlocks, TvTransaction t) {
  return projectCounter(kProjectMcCounter, srv_ProjectM_cBlockCounterGet, project, mcBlocks, t);
}

extern "C" TALVEX_API TvResult gl_ProjectAlarmBlockCounterGet(TvObjectId project, int32_t* alarmBlocks,
                                                              TvTransaction t) {
  return projectCounter(kProjectAlarmCounter, srv_ProjectAlarmBlockCounterGet, project, alarmBlocks, t);
}

}  // namespace talvex::gl::alarm_texts
