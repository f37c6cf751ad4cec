// Chart footers: the texts of a chart's or block type's footer, kept in a
// footer object (short texts) and a footer-texts object (long texts) that
// exist exactly while one of their texts is not empty.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/footer.h>
#include <records/footer_texts.h>
#include <records/jix_body.h>
#include <records/sfc_body.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::footers {
namespace {

constexpr std::int32_t kFooterSet = 0x30190;
constexpr std::int32_t kFooterGet = 0x30191;

// The offsets in FieldTable are plain numbers, so a change in the layout of OutFooter must stop
// the build here instead of shifting texts unnoticed.
static_assert(sizeof(OutFooter) == 1224);

using lookup::writeRecord;

// One text field of OutFooter and where it is kept.
struct FooterField {
  std::size_t out;   // offset in OutFooter; the field is width + 1 bytes
  rec::Text stored;  // field of the footer or footer-texts record
  // Chooses the holder: true for the footer-texts object, false for the footer object.
  bool longGroup;
};

// The 41 fields in the order of OutFooter.
struct FieldTable {
  // The array bound also guards the build: the table is a constant expression, so a 42nd entry
  // would not compile, and the assert on n catches a missing one.
  FooterField f[41];
  int n = 0;
  constexpr FieldTable() : f{} {
    int s = 0;
    // Takes the next entry of rec::footer::texts on each call, so the order of the calls below
    // must match the order of that array. Long fields do not advance s: after the one at 706, the
    // field at 756 gets the entry that follows the one used for 700.
    auto shortField = [&](std::size_t out) { f[n++] = FooterField{out, rec::footer::texts[s++], false}; };
    for (int i = 0; i < 4; ++i) shortField(257 + 33 * i);
    for (int i = 0; i < 4; ++i) shortField(389 + 28 * i);
    for (int i = 0; i < 4; ++i) shortField(501 + 16 * i);
    for (std::size_t out : {565, 578, 607, 615, 623, 631, 641, 651, 661, 670, 679, 688, 694, 700}) shortField(out);
    f[n++] = FooterField{706, rec::footer_texts::firstText, true};
    for (std::size_t out : {756, 772, 788, 809}) shortField(out);
    // Ten fields of 41 bytes each: the last starts at 814 + 41 * 9 = 1183 and ends at 1224, the
    // size of OutFooter.
    for (int i = 0; i < 10; ++i) f[n++] = FooterField{814 + 41 * static_cast<std::size_t>(i), rec::footer_texts::slots[i], true};
  }
};
constexpr FieldTable kFields;
static_assert(kFields.n == 41);
// Each OutFooter field is one byte wider than what is kept of it.
static_assert(kFields.f[4].out - kFields.f[3].out == rec::footer::texts[3].width + 1);
static_assert(kFields.f[40].out + kFields.f[40].stored.width + 1 == sizeof(OutFooter));

char* field(OutFooter* f, const FooterField& x) { return reinterpret_cast<char*>(f) + x.out; }

// The owner's field that holds its footer object's id.
const rec::Id* linkField(std::uint16_t kind) {
  // A null answer means the kind keeps no footer link; both footerGet and gl_FooterSet turn it
  // into RES_INVALID_VALUE.
  switch (kind) {
    case OK_BLOCK_TYPE: return &rec::block_type::footerId;
    case OK_JIX_BODY: return &rec::jix_body::footerId;
    case OK_SFC_BODY: return &rec::sfc_body::footerId;
    default: return nullptr;
  }
}

// The object whose record keeps the footer link: a chart's body, a block type.
// Answers 0 (owner 0 for another kind) or the failed word.
std::uint64_t footerOwner(std::uint16_t t, std::uint64_t object, std::uint64_t* owner, std::uint64_t* chart) {
  *owner = 0;
  *chart = 0;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    *chart = object;
    // The chart is also handed back through chart, because footerGet needs it for the path once
    // owner names the body.
    return srv_ReplicationIdGet(t, object, owner);
  }
  if (kind == OK_BLOCK_TYPE) *owner = object;
  return 0;
}

// The ids of the owner's footer and footer-texts objects (0: none).
std::uint64_t footerIds(std::uint16_t t, std::uint64_t owner, const rec::Id& link, std::uint64_t* footer,
                        std::uint64_t* texts) {
  const void* r = nullptr;
  // Only the bytes up to the end of the link are asked for, since the owner can be of different
  // kinds with different records.
  if (std::uint64_t e = recordRead(t, owner, 0, link.end(), &r); failed(e)) return e;
  *footer = link.get(r);
  *texts = 0;
  // The footer-texts id is kept in the footer's record, not in the owner's, so without a footer
  // there is no way to footer texts and both ids stay 0.
  if (*footer) {
    const void* fr = nullptr;
    if (std::uint64_t e = recordRead(t, *footer, OK_FOOTER, rec::footer::kSize, &fr); failed(e)) return e;
    *texts = rec::footer::textsId.get(fr);
  }
  return 0;
}

// Stores value in the link field of object's record; a value of 0 clears the link. The size must
// reach at least to the end of that field.
std::uint64_t setLink(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::size_t size, const rec::Id& link,
                      std::uint64_t value) {
  void* w = nullptr;
  if (std::uint64_t e = writeRecord(t, object, kind, size, &w); failed(e)) return e;
  link.set(w, value);
  return 0;
}

// Shared by both read entry points. The number given to fail and callee is different at each exit,
// so it tells which step failed; a new exit needs a number of its own.
std::uint64_t footerGet(Call& c, std::uint64_t object, OutFooter* out) {
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  // Clearing first makes each text without a holder come back empty, leaves the path empty for a
  // block type, and supplies the terminator of the path joined below.
  std::memset(out, 0, sizeof *out);
  std::uint64_t owner = 0, chart = 0;
  if (std::uint64_t r = footerOwner(c.t(), object, &owner, &chart); failed(r)) return c.callee(r, 3);
  // Reached for an object that is neither a chart nor a block type. A chart whose body is of a
  // kind without a footer link fails at the next check instead.
  if (!owner) return c.fail(RES_NOT_SUPPORTED, 4);
  const rec::Id* link = linkField(kindOf(owner));
  if (!link) return c.fail(RES_INVALID_VALUE, 5);
  std::uint64_t footer = 0, texts = 0;
  if (std::uint64_t r = footerIds(c.t(), owner, *link, &footer, &texts); failed(r)) return c.callee(r, 6);
  for (const FooterField& x : kFields.f) {
    std::uint64_t holder = x.longGroup ? texts : footer;
    if (!holder) continue;
    const void* r = nullptr;
    std::uint16_t kind = x.longGroup ? OK_FOOTER_TEXTS : OK_FOOTER;
    if (std::uint64_t e = recordRead(c.t(), holder, kind, x.stored.end(), &r); failed(e)) return c.callee(e, 7);
    // The size is that of the whole OutFooter field, one byte more than the stored width.
    x.stored.get(r, field(out, x), x.stored.width + 1);
  }
  // Only a chart has a path to report; it is the path and name from srv_LogicalPathGet, joined
  // with nothing between them.
  if (chart) {
    std::int32_t form = 2;
    char path[SRV_LOGICAL_PATH_SIZE] = {};
    char name[60] = {};
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {};
    std::uint8_t flag = 0;
    if (std::uint64_t r = srv_LogicalPathGet(c.t(), chart, &form, first, path, name, &flag, 1, 0); failed(r))
      return c.callee(r, 8);
    // strnlen keeps the lengths within the local buffers even if one comes back without a
    // terminator.
    std::size_t p = strnlen(path, sizeof path);
    std::size_t n = strnlen(name, sizeof name);
    // The path field holds 256 characters: a path that does not fit is refused.
    if (p + n >= sizeof out->path) return c.fail(RES_INVALID_VALUE, 9);
    std::memcpy(out->path, path, p);
    std::memcpy(out->path + p, name, n);
  }
  return c.ok();
}

}  // namespace

// Replaces all 41 texts at once: a field left empty clears what was stored. The path in the
// structure is not read. The caller's structure is changed, as its texts are normalised in place.
extern "C" TALVEX_API TvResult gl_FooterSet(TvObjectId object, OutFooter* in, TvTransaction t) {
  Call c(kFooterSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!in) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t owner = 0, chart = 0;
  if (std::uint64_t r = footerOwner(c.t(), object, &owner, &chart); failed(r)) return c.callee(r, 3);
  if (!owner) return c.fail(RES_NOT_SUPPORTED, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), owner, 0, 0); failed(r)) return c.callee(r, 5);
  std::uint16_t ownerKind = kindOf(owner);
  const rec::Id* link = linkField(ownerKind);
  if (!link) return c.fail(RES_INVALID_VALUE, 6);
  std::uint64_t footer = 0, texts = 0;
  if (std::uint64_t r = footerIds(c.t(), owner, *link, &footer, &texts); failed(r)) return c.callee(r, 7);

  bool anyShort = false, anyLong = false;
  for (const FooterField& x : kFields.f) {
    // The first byte alone decides whether a text counts as present, and it is looked at before
    // srv_Expand has touched the field.
    if (field(in, x)[0] == '\0') continue;
    (x.longGroup ? anyLong : anyShort) = true;
  }
  // A long text alone also needs the footer object, because the link to the footer texts lives
  // there. With only the field at 706 filled, the footer is created and linked first, then the
  // footer texts.
  if (anyShort || anyLong) {
    if (!footer) {
      if (std::uint64_t r = srv_FooterCreate(c.t(), owner, OK_FOOTER, &footer); failed(r)) return c.callee(r, 8);
      if (std::uint64_t r = setLink(c.t(), owner, ownerKind, link->end(), *link, footer); failed(r))
        return c.callee(r, 9);
    }
    if (anyLong && !texts) {
      if (std::uint64_t r = srv_FooterCreate(c.t(), owner, OK_FOOTER_TEXTS, &texts); failed(r)) return c.callee(r, 10);
      if (std::uint64_t r = setLink(c.t(), footer, OK_FOOTER, rec::footer::kSize, rec::footer::textsId, texts);
          failed(r))
        return c.callee(r, 11);
    } else if (!anyLong && texts) {
      // The last long text is gone but short ones remain: the footer stays, and its link is
      // cleared so that it does not name a deleted object.
      if (std::uint64_t r = tms_ObjectDelete(c.t(), texts); failed(r)) return c.callee(r, 12);
      texts = 0;
      if (std::uint64_t r = setLink(c.t(), footer, OK_FOOTER, rec::footer::kSize, rec::footer::textsId, 0); failed(r))
        return c.callee(r, 13);
    }
  } else if (footer) {
    // No text is left, so both objects go. The footer's own link needs no clearing as its record
    // goes too, and texts can still be deleted because its id was read beforehand.
    if (std::uint64_t r = tms_ObjectDelete(c.t(), footer); failed(r)) return c.callee(r, 14);
    footer = 0;
    if (std::uint64_t r = setLink(c.t(), owner, ownerKind, link->end(), *link, 0); failed(r)) return c.callee(r, 15);
    if (texts) {
      if (std::uint64_t r = tms_ObjectDelete(c.t(), texts); failed(r)) return c.callee(r, 16);
      texts = 0;
    }
  }
  // Normalise the caller's fields (each within its own width) and keep them.
  for (const FooterField& x : kFields.f) {
    // The ids are current here: an object deleted above has id 0, so its fields are skipped. Empty
    // texts of a remaining holder are written as well, which is what wipes their old values.
    std::uint64_t holder = x.longGroup ? texts : footer;
    if (!holder) continue;
    char* text = field(in, x);
    if (std::uint64_t r = srv_Expand(text, 0, static_cast<std::uint32_t>(x.stored.width + 1)); failed(r))
      return c.callee(r, 17);
    void* w = nullptr;
    std::uint16_t kind = x.longGroup ? OK_FOOTER_TEXTS : OK_FOOTER;
    if (std::uint64_t r = writeRecord(c.t(), holder, kind, x.stored.end(), &w); failed(r)) return c.callee(r, 18);
    // Copies the full stored width whatever the length of the text, and leaves out the extra last
    // byte: 32 of the 33 bytes for the first field.
    std::memcpy(static_cast<std::uint8_t*>(w) + x.stored.off, text, x.stored.width);
  }
  return c.ok();
}

// Despite its name, owner is the chart or block type itself; footerGet finds the object that keeps
// the link.
extern "C" TALVEX_API TvResult gl_FooterGet(TvObjectId owner, OutFooter* out, TvTransaction t) {
  Call c(kFooterGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return footerGet(c, owner, out);
}

// Differs from gl_FooterGet only in the TM_READ_LIGHT mode; both pass the same kFooterGet to Call.
extern "C" TALVEX_API TvResult gld_FooterGet(TvObjectId owner, OutFooter* out, TvTransaction t) {
  Call c(kFooterGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  return footerGet(c, owner, out);
}

}  // namespace talvex::gl::footers
