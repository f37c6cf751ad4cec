// Text blocks: free texts on Jix charts, SFC charts and sequences, created,
// changed, deleted, read one by one and walked, with texts of at most 256
// characters in OutTextBlock or of any length through a caller's buffer.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/chart.h>
#include <records/text_block.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::text_blocks {
namespace {

// Each entry point hands its own code to Call, with two exceptions: gl_TextBlockIdsGet and
// gld_TextBlockIdsGet share kIds, and gl_TextBlockGetV5_2 and gld_TextBlockGetV5_2 share kGetV52,
// so the code alone does not tell those pairs apart.
constexpr std::int32_t kCreate = 0x3076C;
constexpr std::int32_t kDelete = 0x3076D;
constexpr std::int32_t kSet = 0x3076E;
constexpr std::int32_t kGet = 0x3076F;
constexpr std::int32_t kWalk = 0x30770;
constexpr std::int32_t kIds = 0x30771;
constexpr std::int32_t kCreateV52 = 0x30776;
constexpr std::int32_t kSetV52 = 0x30777;
constexpr std::int32_t kGetV52 = 0x30778;
constexpr std::int32_t kWalkV52 = 0x30779;
constexpr std::int32_t kCreateV60 = 0x30780;

// As a chart number this is a wildcard: checkChartNumber lets it pass without a look at the
// maximum, and stepWalk takes it as a match for any text block.
constexpr std::uint16_t kAllNumbers = 0xFFFF;
// Counts characters without the ending zero, so local text buffers are declared with kTextMax + 1
// bytes.
constexpr std::size_t kTextMax = 256;
constexpr std::size_t kFieldSize = 51;

namespace tb = rec::text_block;
using lookup::writeRecord;

// Callers allocate these records themselves, so their layout is part of the C interface. A field
// added or a changed padding stops the build here instead of shifting fields under existing
// callers.
static_assert(sizeof(OutTextBlock) == 336);
static_assert(sizeof(OutTextBlockV5_2) == 96);

// A refusal (code) or a callee's failure (word) met by a helper; both 0: done.
struct Outcome {
  std::uint32_t code = 0;
  std::uint64_t word = 0;
  // True means stop, not success: "if (Outcome o = helper())" enters its branch when the helper
  // refused or a callee failed.
  explicit operator bool() const { return code || word; }
};
Outcome refuse(std::uint32_t code) { return Outcome{code, 0}; }
Outcome calleeFailed(std::uint64_t word) { return Outcome{0, word}; }

// Turns a helper's Outcome into the result of the entry point. A callee's word wins over a code,
// because it goes through c.callee while a refusal made here goes through c.fail. The location
// tells the exits of one entry point apart, so it has to stay unique within it.
std::uint64_t endWith(Call& c, const Outcome& o, std::uint16_t location) {
  return o.word ? c.callee(o.word, location) : c.fail(o.code, location);
}

template <typename T>
void put(std::uint8_t* record, std::size_t off, T v) {
  // Copies bytes instead of storing through a cast pointer, so the offset needs no alignment for
  // T.
  std::memcpy(record + off, &v, sizeof v);
}

// The fields both interface records share, whichever record carries them.
struct Fields {
  std::uint16_t value1, value2, posX, posY, chartNumber, value3;
  std::uint8_t textByte;
  // Only borrowed: it points at the caller's local copy made by expandedField, so a Fields value
  // must not outlive that copy.
  const char* field;  // 51 bytes
  std::int32_t long1, long2;
};
Fields fieldsOf(const OutTextBlock& in, const char* field) {
  return Fields{in.value1, in.value2, in.posX, in.posY, in.chartNumber, in.value3, in.textByte, field,
                in.long1, in.long2};
}
Fields fieldsOf(const OutTextBlockV5_2& in, const char* field) {
  return Fields{in.value1, in.value2, in.posX, in.posY, in.chartNumber, in.value3, in.textByte, field,
                in.long1, in.long2};
}

// The text field normalised as the server keeps texts: a copy of 51 bytes,
// padded by srv_Expand.
std::uint64_t expandedField(const char* in, char out[kFieldSize]) {
  std::memset(out, 0, kFieldSize);
  // Stops at the first zero or after 51 bytes, so an input without an ending zero is not read past
  // its field. A text that fills all 51 bytes leaves no zero in the copy, which is why users of
  // the result copy it by width and not as a string.
  std::memcpy(out, in, strnlen(in, kFieldSize));
  return srv_Expand(out, 0, kFieldSize);
}

// Builds the flat record that srv_TextBlockCreate takes. With a text, length must fit the record's
// text area; gl_TextBlockCreate keeps it to 256. With a null text nothing is copied, so length may
// then be any 16-bit value and only announces the text that create stores afterwards.
void fillCreateRecord(std::uint8_t* rec, const Fields& f, const char* text, std::uint16_t length) {
  // Clears the bytes that no put below reaches, so no stack contents go to the server.
  std::memset(rec, 0, SRV_TBC_SIZE);
  if (text) std::memcpy(rec + SRV_TBC_TEXT, text, length);
  put<std::uint16_t>(rec, SRV_TBC_LENGTH, length);
  put(rec, SRV_TBC_VALUE1, f.value1);
  put(rec, SRV_TBC_VALUE2, f.value2);
  put(rec, SRV_TBC_POS_X, f.posX);
  put(rec, SRV_TBC_POS_Y, f.posY);
  put(rec, SRV_TBC_CHART_NUMBER, f.chartNumber);
  put(rec, SRV_TBC_TEXT_BYTE, f.textByte);
  std::memcpy(rec + SRV_TBC_FIELD, f.field, tb::text.width);
  put(rec, SRV_TBC_VALUE3, f.value3);
  put(rec, SRV_TBC_LONG1, f.long1);
  put(rec, SRV_TBC_LONG2, f.long2);
}

// Writes the shared fields into a stored record opened for writing. It leaves textLength,
// overlapPos and posUndefined alone: the caller must set textLength itself, and gl_TextBlockSet
// thereby keeps the overlapPos already stored.
void writeFields(void* w, const Fields& f) {
  tb::value1.set(w, f.value1);
  tb::value2.set(w, f.value2);
  tb::posX.set(w, f.posX);
  tb::posY.set(w, f.posY);
  tb::chartNumber.set(w, f.chartNumber);
  tb::textByte.set(w, f.textByte);
  std::memcpy(static_cast<std::uint8_t*>(w) + tb::text.off, f.field, tb::text.width);
  tb::value3.set(w, f.value3);
  tb::long1.set(w, f.long1);
  tb::long2.set(w, f.long2);
}

// Works for both interface records because they name these members alike. The text, its length and
// overlapPos differ between them and are left to fillOut and fillOutV52.
template <typename Out>
void readFields(const void* r, Out& out) {
  out.value1 = tb::value1.get(r);
  out.value2 = tb::value2.get(r);
  // readOnly is answered from posUndefined. It goes one way: writeFields and fillCreateRecord
  // ignore what a caller puts there.
  out.readOnly = tb::posUndefined.get(r);
  out.posX = tb::posX.get(r);
  out.posY = tb::posY.get(r);
  out.chartNumber = tb::chartNumber.get(r);
  out.textByte = tb::textByte.get(r);
  tb::text.get(r, out.field, sizeof out.field);
  out.value3 = tb::value3.get(r);
  out.long1 = tb::long1.get(r);
  out.long2 = tb::long2.get(r);
}

// Fills OutTextBlock from a text block: the text bounded to 256 characters
// and ended, whatever length the V5_2 writers stored.
Outcome fillOut(std::uint16_t t, std::uint64_t textBlock, OutTextBlock& out) {
  const void* r = nullptr;
  if (std::uint64_t e = recordRead(t, textBlock, OK_TEXT_BLOCK, tb::kSize, &r); failed(e)) return calleeFailed(e);
  readFields(r, out);
  std::uint16_t length = tb::textLength.get(r);
  if (length) {
    // A stored length of 300 gives count 256 and an ending zero at text[256]; a length of 40 ends
    // at text[40]. With length 0 the text is not fetched and stays as the caller zeroed it.
    std::uint32_t count = length < kTextMax ? length : kTextMax;
    if (std::uint64_t e = srv_VarStringGet(t, textBlock, count, out.text); failed(e)) return calleeFailed(e);
    out.text[count] = '\0';
  }
  return {};
}

// Fills OutTextBlockV5_2 from a text block. The caller's buffer was zeroed
// over its size; sizeQuery: a size of 0 answers the stored length.
Outcome fillOutV52(std::uint16_t t, std::uint64_t textBlock, OutTextBlockV5_2& out, bool sizeQuery) {
  const void* r = nullptr;
  if (std::uint64_t e = recordRead(t, textBlock, OK_TEXT_BLOCK, tb::kSize, &r); failed(e)) return calleeFailed(e);
  std::uint16_t size = out.length;
  std::uint16_t stored = tb::textLength.get(r);
  readFields(r, out);
  out.overlapPos = tb::overlapPos.get(r);
  // With 700 characters stored and a size of 100, 100 are copied and length becomes 100; with 40
  // stored, 40 are copied and length becomes 40. No ending zero is added, so the caller has to go
  // by length.
  if (stored && out.buffer && size) {
    std::uint16_t count = stored < size ? stored : size;
    if (std::uint64_t e = srv_VarStringGet(t, textBlock, count, out.buffer); failed(e)) return calleeFailed(e);
    out.length = count;
  } else if (size == 0) {
    // Only the V5_2 walk asks with sizeQuery; the single get answers 0 for a size of 0.
    out.length = sizeQuery ? stored : 0;
  }
  return {};
}

// Zeroes every field of a V5_2 record but the caller's buffer and its size.
void clearV52(OutTextBlockV5_2& out) {
  // Buffer and size are inputs carried inside the output record. Without saving them the memset
  // would lose where the text goes and how much fits.
  char* buffer = out.buffer;
  std::uint16_t size = out.length;
  std::memset(&out, 0, sizeof out);
  out.buffer = buffer;
  out.length = size;
}

// The first element of an SFC chart body that is neither a sequence trigger
// nor an action; 0 when there is none.
Outcome firstSequence(std::uint16_t t, std::uint64_t body, std::uint64_t* element, std::uint16_t* kind) {
  *element = 0;
  *kind = 0;
  // A fresh cursor for this one lookup, so it does not disturb the position of a walk that is
  // under way.
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t r = tms_PcLinkNextWithFilter(t, MODE_FIRST, LK_ELEMENT, body, srv_FilterSeqTriggersAndActions,
                                             cursor, element);
  // An empty result is a normal answer here, so it is tested before the general failure check.
  if (errorId(r) == TMS_LINK_NONE) {
    *element = 0;
    return {};
  }
  // TMS_LINK_LAST still delivers an element, merely the final one, so it counts as success.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return calleeFailed(r);
  *kind = kindOf(*element);
  return {};
}

// What a walk or a creation works on.
struct Parent {
  std::uint64_t id = 0;
  std::uint16_t kind = 0;  // OK_JIX_BODY, OK_SFC_BODY or OK_SEQ
  std::uint64_t chart = 0; // the chart given, for a Jix chart's number check
};

// The walk parent of a start object (the walks and the id walk).
Outcome walkParent(std::uint16_t t, std::uint64_t start, Parent* p) {
  *p = Parent{};
  // Finds the object whose text block links are followed. A chart leads to its body: a Jix body is
  // used itself, while an SFC body gives way to its first element if that is an OK_SEQ. An
  // OK_S_SEQ leads up to the SFC body that holds it, and an OK_SEQ stands for itself.
  std::uint16_t kind = kindOf(start);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(t, start, &body); failed(r)) return calleeFailed(r);
    std::uint16_t bodyKind = kindOf(body);
    // Only here is the chart kept in Parent, since checkChartNumber reads the maximum from the
    // chart's record and not from the body's.
    if (bodyKind == OK_JIX_BODY) {
      *p = Parent{body, OK_JIX_BODY, start};
      return {};
    }
    if (bodyKind != OK_SFC_BODY) return refuse(RES_NOT_CHART);
    std::uint64_t element = 0;
    std::uint16_t elementKind = 0;
    if (Outcome o = firstSequence(t, body, &element, &elementKind)) return o;
    // With no element, or with an OK_S_SEQ first, the text blocks are looked for on the body
    // itself.
    if (element == 0 || elementKind == OK_S_SEQ) {
      *p = Parent{body, OK_SFC_BODY, 0};
      return {};
    }
    if (elementKind != OK_SEQ) return refuse(RES_INVALID_VALUE);
    *p = Parent{element, OK_SEQ, 0};
    return {};
  }
  if (kind == OK_S_SEQ) {
    std::uint64_t body = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_ELEMENT, start, &body);
    // An OK_S_SEQ has to hang under a body, so a missing parent is reported as inconsistent data
    // and not as a wrong argument.
    if (errorId(r) == TMS_NO_PARENT) return refuse(RES_DB_INCONSISTENT);
    if (failed(r)) return calleeFailed(r);
    if (kindOf(body) != OK_SFC_BODY) return refuse(RES_NOT_CHART);
    *p = Parent{body, OK_SFC_BODY, 0};
    return {};
  }
  if (kind == OK_SEQ) {
    *p = Parent{start, OK_SEQ, 0};
    return {};
  }
  return refuse(RES_NOT_CHART);
}

// A chart number past a Jix chart's chart-number maximum is RES_OUT_OF_RANGE.
Outcome checkChartNumber(std::uint16_t t, const Parent& p, std::uint16_t number) {
  // Parents other than Jix bodies are not checked, and their Parent carries no chart id to read
  // from.
  if (p.kind != OK_JIX_BODY || number == kAllNumbers) return {};
  const void* r = nullptr;
  if (std::uint64_t e = recordRead(t, p.chart, OK_CHART, rec::chart::chartNumberMax.end(), &r); failed(e))
    return calleeFailed(e);
  // The maximum itself is allowed: with a maximum of 5, number 5 passes and 6 is refused.
  if (number > rec::chart::chartNumberMax.get(r)) return refuse(RES_OUT_OF_RANGE);
  return {};
}

// One step of a text-block walk: the next text block of parent that stands on
// the chart number (compared when compare is set and a number is given).
// Answers RES_OK, RES_LAST_ITEM_BLOCK or RES_NO_BLOCK in code.
Outcome stepWalk(std::uint16_t t, std::int32_t mode, std::uint64_t parent, TmsFilter filter, void* cursor,
                 std::uint16_t number, bool compare, std::uint64_t* textBlock, std::uint32_t* code) {
  // Loops because the link calls know nothing of chart numbers: blocks on other numbers are
  // skipped here. For blocks on 1, 2, 2, 3 and number 2, the first two calls answer RES_OK, and
  // the third reaches the block on 3, the last one, and answers RES_NO_BLOCK. RES_LAST_ITEM_BLOCK
  // therefore comes only when the parent's very last block matches, and callers must be ready for
  // either ending.
  for (;;) {
    std::uint64_t r = filter ? tms_PcLinkNextWithFilter(t, mode, LK_TEXT_BLOCK, parent, filter, cursor, textBlock)
                             : tms_PcLinkNext(t, mode, LK_TEXT_BLOCK, parent, cursor, textBlock);
    // After a skipped block the loop has to go on from the cursor; staying at MODE_FIRST would
    // fetch the first block again and again.
    mode = MODE_NEXT;
    std::uint32_t id = errorId(r);
    if (id == TMS_LINK_NONE) {
      *textBlock = 0;
      *code = RES_NO_BLOCK;
      return {};
    }
    if (id && id != TMS_LINK_LAST) return calleeFailed(r);
    // A text block link that leads to another kind of object stops the walk before its record is
    // read as a text block.
    if (kindOf(*textBlock) != OK_TEXT_BLOCK) return refuse(RES_DB_INCONSISTENT);
    if (!compare || number == kAllNumbers) {
      *code = id == TMS_LINK_LAST ? RES_LAST_ITEM_BLOCK : RES_OK;
      return {};
    }
    const void* rec = nullptr;
    if (std::uint64_t e = recordRead(t, *textBlock, OK_TEXT_BLOCK, tb::kSize, &rec); failed(e))
      return calleeFailed(e);
    if (tb::chartNumber.get(rec) == number) {
      *code = id == TMS_LINK_LAST ? RES_LAST_ITEM_BLOCK : RES_OK;
      return {};
    }
    // The last block did not match, so its id is taken back and the caller sees the same answer as
    // for a parent without blocks.
    if (id == TMS_LINK_LAST) {
      *textBlock = 0;
      *code = RES_NO_BLOCK;
      return {};
    }
  }
}

// ---- creation ------------------------------------------------------------------

// Creates a text block under parent from fields and a text (length characters,
// null when the text comes afterwards) and sets the text from buffer.
std::uint64_t create(Call& c, std::uint64_t parent, const std::uint8_t* record, const char* buffer,
                     std::uint16_t length, std::uint64_t* textBlock) {
  // The id is kept local until the text is stored as well. If storing fails, the caller's
  // textBlock stays 0, as the entry points set it.
  std::uint64_t id = 0;
  // Locations 20 and 21 here and 15 in createV52 lie above those of the entry points that call
  // them, which end at 14.
  if (std::uint64_t r = srv_TextBlockCreate(c.t(), parent, record, &id); failed(r)) return c.callee(r, 20);
  if (length && buffer) {
    if (std::uint64_t r = srv_VarStringSet(c.t(), id, length, buffer); failed(r)) return c.callee(r, 21);
  }
  *textBlock = id;
  return c.ok();
}

std::uint64_t createV52(Call& c, std::uint64_t parent, const OutTextBlockV5_2& in, std::uint64_t* textBlock) {
  char field[kFieldSize];
  // Only the short field is expanded. The text in the caller's buffer is stored as it stands, over
  // exactly the given length.
  if (std::uint64_t r = expandedField(in.field, field); failed(r)) return c.callee(r, 15);
  std::uint8_t record[SRV_TBC_SIZE];
  // The record carries the caller's length and no text: the text follows.
  fillCreateRecord(record, fieldsOf(in, field), nullptr, in.length);
  return create(c, parent, record, in.buffer, in.length, textBlock);
}

// ---- walks' state ----------------------------------------------------------------

struct WalkState {
  // Set only once MODE_FIRST has passed its checks, so after a failed start MODE_NEXT is refused
  // instead of going on with an old walk.
  bool started = false;
  alignas(8) std::uint8_t cursor[16] = {};
  Parent parent;
  std::uint16_t number = kAllNumbers;
};
// Each thread has one walk of each sort, and a new MODE_FIRST replaces the one before. Walks of
// the same sort can't be nested in one thread, but the three sorts can be mixed, since each has
// its own state.
alignas(8) thread_local WalkState jixWalk;  // gl_TextBlocksGet
alignas(8) thread_local WalkState v52Walk;  // gl_TextBlocksGetV5_2
alignas(8) thread_local WalkState idWalk;   // the id walk keeps only its parent; the caller keeps the cursor

// Serves both id walks, which therefore share idWalk. The block's id and text length are answered
// without the text, so a caller can size a buffer before reading the block.
std::uint64_t idsWorker(Call& c, std::int32_t mode, std::uint64_t start, std::uint16_t number, std::int32_t selector,
                        void* iterator, std::uint64_t* textBlock, std::uint16_t* length) {
  if (!iterator || !textBlock || !length) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 3);
  *textBlock = 0;
  if (mode == MODE_FIRST) {
    idWalk.started = false;
    if (Outcome o = walkParent(c.t(), start, &idWalk.parent)) return endWith(c, o, 4);
    if (Outcome o = checkChartNumber(c.t(), idWalk.parent, number)) {
      // A number out of range leaves through c.end, like the end of a walk, while other refusals
      // go through c.fail.
      if (o.code == RES_OUT_OF_RANGE) return c.end(RES_OUT_OF_RANGE, 5);
      return endWith(c, o, 5);
    }
    idWalk.started = true;
  } else if (!idWalk.started) {
    return c.fail(RES_INVALID_VALUE, 6);  // no walk begun
  }
  // Selector 1 restricts the walk; any other value takes srv_NoFilter. The filter isn't
  // remembered, so the selector has to be repeated with each MODE_NEXT.
  TmsFilter filter = selector == 1 ? srv_SelectRealCopiedJixObjectsWithPosition : srv_NoFilter;
  // In the id walk the chart number counts only under a Jix body; for other parents it is ignored.
  bool compare = idWalk.parent.kind == OK_JIX_BODY;
  std::uint32_t code = 0;
  if (Outcome o = stepWalk(c.t(), mode, idWalk.parent.id, filter, iterator, number, compare, textBlock, &code))
    return endWith(c, o, 7);
  if (code == RES_NO_BLOCK) return c.end(RES_NO_BLOCK, 8);
  const void* r = nullptr;
  if (std::uint64_t e = recordRead(c.t(), *textBlock, OK_TEXT_BLOCK, tb::kSize, &r); failed(e)) return c.callee(e, 9);
  *length = tb::textLength.get(r);
  // Passes on RES_OK or RES_LAST_ITEM_BLOCK from stepWalk, so the caller learns along with the
  // block that it was the last.
  return c.end(code, 10);
}

std::uint64_t getV52Worker(Call& c, std::uint64_t textBlock, OutTextBlockV5_2* out) {
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // A size without a buffer is refused; a size of 0 is allowed and reads the fields alone.
  if (!out->buffer && out->length) return c.fail(RES_INVALID_VALUE, 3);
  clearV52(*out);
  if (kindOf(textBlock) != OK_TEXT_BLOCK) return c.fail(RES_NOT_CHART, 4);
  // clearV52 kept buffer and size, so this clears exactly the caller's room. Characters behind a
  // shorter text then read as zero.
  if (out->buffer) std::memset(out->buffer, 0, out->length);
  if (Outcome o = fillOutV52(c.t(), textBlock, *out, false)) return endWith(c, o, 5);
  return c.ok();
}

}  // namespace

extern "C" TALVEX_API TvResult gl_TextBlockCreate(TvObjectId chart, const OutTextBlock* in, TvObjectId* textBlock,
                                                  TvTransaction t) {
  Call c(kCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in || !textBlock) return c.fail(RES_INVALID_VALUE, 2);
  *textBlock = 0;
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 3);
  // The time stamp comes before the creation, so a failure here ends the call with no block made.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 4);
  std::uint64_t body = 0;
  // Text blocks are linked to the chart's body, not to the chart object, so the body is the parent
  // given to create.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  char text[kTextMax + 1] = {};
  std::memcpy(text, in->text, strnlen(in->text, kTextMax));
  if (std::uint64_t r = srv_Expand(text, 0, sizeof text); failed(r)) return c.callee(r, 6);
  char field[kFieldSize];
  if (std::uint64_t r = expandedField(in->field, field); failed(r)) return c.callee(r, 7);
  // Counted after srv_Expand, so the stored length fits the normalised text and not the one passed
  // in. The extra byte of the buffer keeps the count at 256 at most.
  auto length = static_cast<std::uint16_t>(strnlen(text, kTextMax));
  std::uint8_t record[SRV_TBC_SIZE];
  fillCreateRecord(record, fieldsOf(*in, field), text, length);
  // The text is handed over twice: inside the record, and as a pointer into that same record for
  // srv_VarStringSet. The record must stay alive until create returns.
  return create(c, body, record, reinterpret_cast<const char*>(record) + SRV_TBC_TEXT, length, textBlock);
}

extern "C" TALVEX_API TvResult gl_TextBlockDelete(TvObjectId textBlock, TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(textBlock) != OK_TEXT_BLOCK) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), textBlock, 0, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_TextBlockDelete(c.t(), textBlock); failed(r)) return c.callee(r, 4);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_TextBlockSet(TvObjectId textBlock, const OutTextBlock* in, TvTransaction t) {
  Call c(kSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(textBlock) != OK_TEXT_BLOCK) return c.fail(RES_NOT_CHART, 3);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), textBlock, 0, 0); failed(r)) return c.callee(r, 4);
  char text[kTextMax + 1] = {};
  std::memcpy(text, in->text, strnlen(in->text, kTextMax));
  // Text and field are prepared before writeRecord, so a failure in either leaves the stored
  // fields untouched.
  if (std::uint64_t r = srv_Expand(text, 0, sizeof text); failed(r)) return c.callee(r, 5);
  char field[kFieldSize];
  if (std::uint64_t r = expandedField(in->field, field); failed(r)) return c.callee(r, 6);
  auto length = static_cast<std::uint16_t>(strnlen(text, kTextMax));
  void* w = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), textBlock, OK_TEXT_BLOCK, tb::kSize, &w); failed(r)) return c.callee(r, 7);
  writeFields(w, fieldsOf(*in, field));
  tb::textLength.set(w, length);
  // An empty text needs no call: with textLength 0 the readers do not fetch the stored characters.
  if (length) {
    if (std::uint64_t r = srv_VarStringSet(c.t(), textBlock, length, text); failed(r)) return c.callee(r, 8);
  }
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_TextBlockGet(TvObjectId textBlock, OutTextBlock* out, TvTransaction t) {
  // Done before Call, so the caller's record is cleared even when the call does not begin. A null
  // pointer is only skipped here and refused below.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(textBlock) != OK_TEXT_BLOCK) return c.fail(RES_NOT_CHART, 3);
  if (Outcome o = fillOut(c.t(), textBlock, *out)) return endWith(c, o, 4);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_TextBlocksGet(int32_t mode, TvObjectId chart, uint16_t chartNumber, OutTextBlock* out,
                                                TvObjectId* textBlock, TvTransaction t) {
  Call c(kWalk, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !textBlock) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  *textBlock = 0;
  if (mode == MODE_FIRST) {
    jixWalk.started = false;
    if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 3);
    Parent p;
    if (Outcome o = walkParent(c.t(), chart, &p)) return endWith(c, o, 4);
    // walkParent also accepts SFC charts, but this walk is for Jix charts only.
    if (p.kind != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 5);
    if (Outcome o = checkChartNumber(c.t(), p, chartNumber)) return endWith(c, o, 6);
    jixWalk.started = true;
  } else if (mode != MODE_NEXT || !jixWalk.started) {
    return c.fail(RES_INVALID_VALUE, 7);
  }
  // Every call walks the chart it is given.
  std::uint64_t body = 0;
  // The body is looked up anew from the chart passed in, while the cursor comes from the last
  // MODE_FIRST. MODE_NEXT must therefore repeat the same chart, and also the chart number, which
  // is not remembered either.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 8);
  std::uint32_t code = 0;
  if (Outcome o = stepWalk(c.t(), mode, body, nullptr, jixWalk.cursor, chartNumber, true, textBlock, &code))
    return endWith(c, o, 9);
  if (code == RES_NO_BLOCK) {
    // Closes the walk, so a further MODE_NEXT is refused until a new MODE_FIRST. After
    // RES_LAST_ITEM_BLOCK it stays open.
    jixWalk.started = false;
    return c.end(RES_NO_BLOCK, 10);
  }
  if (Outcome o = fillOut(c.t(), *textBlock, *out)) return endWith(c, o, 11);
  return c.end(code, 12);
}

extern "C" TALVEX_API TvResult gl_TextBlockIdsGet(int32_t mode, TvObjectId start, uint16_t chartNumber, void* iterator,
                                                  TvObjectId* textBlock, uint16_t* length, TvTransaction t) {
  Call c(kIds, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Selector 0 means no restriction; gld_TextBlockIdsGet lets its caller choose.
  return idsWorker(c, mode, start, chartNumber, 0, iterator, textBlock, length);
}

extern "C" TALVEX_API TvResult gld_TextBlockIdsGet(int32_t mode, TvObjectId start, uint16_t chartNumber,
                                                   int32_t selector, void* iterator, TvObjectId* textBlock,
                                                   uint16_t* length, TvTransaction t) {
  Call c(kIds, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  return idsWorker(c, mode, start, chartNumber, selector, iterator, textBlock, length);
}

extern "C" TALVEX_API TvResult gl_TextBlockCreateV5_2(TvObjectId chart, const OutTextBlockV5_2* in,
                                                      TvObjectId* textBlock, TvTransaction t) {
  Call c(kCreateV52, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in || !textBlock) return c.fail(RES_INVALID_VALUE, 2);
  *textBlock = 0;
  // A null buffer with length 0 is valid and creates a text block without a text.
  if (!in->buffer && in->length) return c.fail(RES_INVALID_VALUE, 3);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), chart, 0, 0); failed(r)) return c.callee(r, 5);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 6);
  return createV52(c, body, *in, textBlock);
}

extern "C" TALVEX_API TvResult gl_TextBlockCreateV6_0(TvObjectId parent, const OutTextBlockV5_2* in,
                                                      TvObjectId* textBlock, TvTransaction t) {
  Call c(kCreateV60, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in || !textBlock) return c.fail(RES_INVALID_VALUE, 2);
  *textBlock = 0;
  if (!in->buffer && in->length) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(parent);
  std::uint64_t target = 0;
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), parent, &body); failed(r)) return c.callee(r, 4);
    if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_WRONG_CONTAINER, 5);
    // Here the body gets the time stamp, whereas gl_TextBlockCreateV5_2 stamps the chart.
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), body, 0, 0); failed(r)) return c.callee(r, 6);
    target = body;
  } else if (kind == OK_S_SEQ) {
    std::uint64_t body = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, parent, &body);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 7);
    if (failed(r)) return c.callee(r, 8);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_WRONG_CONTAINER, 9);
    if (std::uint64_t r2 = srv_TimestampUpdate(c.t(), body, 0, 0); failed(r2)) return c.callee(r2, 10);
    std::uint64_t element = 0;
    std::uint16_t elementKind = 0;
    if (Outcome o = firstSequence(c.t(), body, &element, &elementKind)) return endWith(c, o, 11);
    if (element && elementKind != OK_SEQ) return c.fail(RES_INVALID_VALUE, 12);
    // The text block goes to the first sequence of the SFC chart, or to the body when
    // firstSequence finds no element. The body was already stamped above in both cases.
    target = element ? element : body;
  } else if (kind == OK_SEQ) {
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), parent, 0, 0); failed(r)) return c.callee(r, 13);
    target = parent;
  } else {
    return c.fail(RES_WRONG_CONTAINER, 14);
  }
  return createV52(c, target, *in, textBlock);
}

extern "C" TALVEX_API TvResult gl_TextBlockSetV5_2(TvObjectId textBlock, const OutTextBlockV5_2* in, TvTransaction t) {
  Call c(kSetV52, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 2);
  if (!in->buffer && in->length) return c.fail(RES_INVALID_VALUE, 3);
  if (kindOf(textBlock) != OK_TEXT_BLOCK) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), textBlock, 0, 0); failed(r)) return c.callee(r, 5);
  char field[kFieldSize];
  if (std::uint64_t r = expandedField(in->field, field); failed(r)) return c.callee(r, 6);
  void* w = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), textBlock, OK_TEXT_BLOCK, tb::kSize, &w); failed(r)) return c.callee(r, 7);
  writeFields(w, fieldsOf(*in, field));
  // overlapPos exists only in the V5_2 record, so it is written apart from the shared fields.
  tb::overlapPos.set(w, in->overlapPos);
  // The caller's length is taken as it is, not counted from the text, so up to 65535 characters
  // are possible and zeros inside the text are kept.
  tb::textLength.set(w, in->length);
  if (in->length) {
    if (std::uint64_t r = srv_VarStringSet(c.t(), textBlock, in->length, in->buffer); failed(r))
      return c.callee(r, 8);
  }
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_TextBlockGetV5_2(TvObjectId textBlock, OutTextBlockV5_2* out, TvTransaction t) {
  Call c(kGetV52, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  return getV52Worker(c, textBlock, out);
}

extern "C" TALVEX_API TvResult gld_TextBlockGetV5_2(TvObjectId textBlock, OutTextBlockV5_2* out, TvTransaction t) {
  Call c(kGetV52, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  return getV52Worker(c, textBlock, out);
}

extern "C" TALVEX_API TvResult gl_TextBlocksGetV5_2(int32_t mode, TvObjectId start, uint16_t chartNumber,
                                                    OutTextBlockV5_2* out, TvObjectId* textBlock, TvTransaction t) {
  Call c(kWalkV52, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !textBlock) return c.fail(RES_INVALID_VALUE, 2);
  if (!out->buffer && out->length) return c.fail(RES_INVALID_VALUE, 3);
  // The buffer is cleared before the walk moves, so a step that fails or finds nothing leaves no
  // text of the previous block behind.
  if (out->buffer) std::memset(out->buffer, 0, out->length);
  clearV52(*out);
  *textBlock = 0;
  if (mode == MODE_FIRST) {
    v52Walk.started = false;
    // Unlike gl_TextBlocksGet, this walk keeps the parent from MODE_FIRST, so start is not looked
    // at again on MODE_NEXT.
    if (Outcome o = walkParent(c.t(), start, &v52Walk.parent)) return endWith(c, o, 4);
    if (Outcome o = checkChartNumber(c.t(), v52Walk.parent, chartNumber)) return endWith(c, o, 5);
    v52Walk.started = true;
  } else if (mode != MODE_NEXT || !v52Walk.started) {
    return c.fail(RES_INVALID_VALUE, 6);
  }
  std::uint32_t code = 0;
  // The chart number is compared for every kind of parent here, not just for Jix bodies; 0xFFFF
  // takes all blocks.
  if (Outcome o =
          stepWalk(c.t(), mode, v52Walk.parent.id, nullptr, v52Walk.cursor, chartNumber, true, textBlock, &code))
    return endWith(c, o, 7);
  if (code == RES_NO_BLOCK) {
    v52Walk.started = false;
    return c.end(RES_NO_BLOCK, 8);
  }
  // With a size of 0 and 700 characters stored, length answers 700. The walk has moved on by then,
  // so the caller fetches that text by its id through gl_TextBlockGetV5_2. The size must also be
  // set anew before each step, because length is overwritten.
  if (Outcome o = fillOutV52(c.t(), *textBlock, *out, true)) return endWith(c, o, 9);
  return c.end(code, 10);
}

}  // namespace talvex::gl::text_blocks
