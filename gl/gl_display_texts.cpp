// Display texts: the texts of one kind of an object in every language of the
// host object linked to it, appended to the caller's vector.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/client/texts.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::display_texts {
namespace {

constexpr std::int32_t kDisplayTextsGet = 0x31003;

// The object whose texts are read: 0 in *source for a kind without texts.
std::uint64_t textSource(Call& c, std::uint64_t object, std::uint64_t* source) {
  *source = 0;
  std::uint16_t kind = kindOf(object);
  switch (kind) {
    case OK_PARA_TYPE:
    case OK_CHART:
    case OK_BLOCK_TYPE:
    case OK_EM_TYPE:
    case OK_ENUM_TYPE:
    case OK_EQUIP_PROP_TYPES_FOLDER:
      *source = object;
      return 0;
    case OK_BLOCK: {
      // A block shows the texts of its block type, when that is an SFC type.
      const void* r = nullptr;
      if (std::uint64_t e = recordRead(c.t(), object, OK_BLOCK, rec::block::kSize, &r); failed(e))
        return c.callee(e, 3);
      std::uint64_t type = rec::block::blockTypeId.get(r);
      const void* tr = nullptr;
      if (std::uint64_t e = recordRead(c.t(), type, OK_BLOCK_TYPE, rec::block_type::kSize, &tr); failed(e))
        return c.callee(e, 4);
      if (rec::block_type::typeClass.get(tr) == 1) *source = type;
      return 0;
    }
    case OK_SFC_BODY:
      if (std::uint64_t e = srv_ReplicationIdGet(c.t(), object, source); failed(e)) return c.callee(e, 5);
      return 0;
    default:
      return 0;
  }
}

std::uint64_t displayTextsGet(std::uint64_t object, std::int32_t textKind, std::uint16_t* count,
                              GlDisplayTextVector* texts, std::uint16_t t) {
  Call c(kDisplayTextsGet, t, TM_READ, Via::Server);
  if (count) *count = 0;
  if (!c.begun()) return c.result();
  if (!count || !texts) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t source = 0;
  if (std::uint64_t r = textSource(c, object, &source); failed(r)) return r;
  if (!source) return c.fail(RES_NOT_SUPPORTED, 6);

  // Exactly one host object holds the texts; none means no texts.
  std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
  std::int32_t linkType = 0, index = 0;
  OD host{};
  std::uint64_t r = srv_LinksGet(c.t(), MODE_FIRST, source, SRV_HOST_LINK_DISPLAY_TEXTS, 0, cursor, &linkType, &index,
                                 &host);
  if (errorId(r) == SRV_LINKS_NONE) return c.ok();
  if (errorId(r) == 0) return c.fail(RES_INVALID_VALUE, 7);
  if (errorId(r) != SRV_LINKS_ONE) return c.callee(r, 8);
  tagTOD descriptor{};
  std::memcpy(&descriptor, &host, sizeof host);
  descriptor.extra = 0;  // the seventh integer: not part of the host's descriptor

  std::int32_t languages[SRV_TEXT_LANGUAGES_MAX] = {};
  if (std::uint64_t e = srv_TextLanguagesGet(c.t(), descriptor, count, languages); failed(e)) return c.callee(e, 9);
  // The list has room for SRV_TEXT_LANGUAGES_MAX ids: a longer answer is none we can read.
  if (*count > SRV_TEXT_LANGUAGES_MAX) {
    *count = 0;
    return c.fail(RES_DB_INCONSISTENT, 10);
  }
  OutDisplayText element{};
  for (std::uint16_t i = 0; i < *count; ++i) {
    char text[SRV_TEXT_SIZE] = {};
    if (std::uint64_t e = srv_TextGet(c.t(), textKind, descriptor, languages[i], text); failed(e))
      return c.callee(e, 11);
    std::int32_t n = texts->Add(element);
    OutDisplayText& added = texts->At(n - 1);
    added.language = languages[i];
    // The element holds 203 characters: a longer text is cut there.
    copyText(added.text, sizeof added.text, text, sizeof added.text - 1);
  }
  return c.ok();
}

}  // namespace

extern "C" TALVEX_API TvResult gl_DisplayTextsGet(TvObjectId object, int32_t textKind, uint16_t* count,
                                                  GlDisplayTextVector* texts, TvTransaction t) {
  return displayTextsGet(object, textKind, count, texts, t);
}

}  // namespace talvex::gl::display_texts
