// Block editing: the comment of a block.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/attributes.h>
#include <morrin/blocks/block_edit.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex::jix::editing_comment {

extern "C" {

// Sets or clears a block's comment inside one write call. The text is checked and the block's
// timestamp updated, then the first character decides: a non-empty text is stored, while an empty
// one resets the comment and copies the block type's comment into the caller's array. That array
// is therefore both input and output.
TALVEX_API TvResult jix_BlockCommSet(TvObjectId block, char comment[JIX_BLOCK_COMMENT_SIZE], TvTransaction t) {
  Call c(0x100DC, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  // Looking at 81 bytes tells an 80-character text with its zero from a longer or unterminated
  // one.
  if (!comment || strnlen(comment, 81) > 80) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), block, 0, 0); failed(r)) return c.callee(r, 3);
  char text[257] = {};
  std::memcpy(text, comment, strnlen(comment, 80));
  if (text[0]) {
    if (std::uint64_t r = srv_ObjectCommentSet(c.t(), block, text); failed(r)) return c.callee(r, 11);
    return c.end(0, 23);
  }
  if (std::uint64_t r = srv_ObjectCommentReset(c.t(), block); failed(r)) return c.callee(r, 12);
  // The block now shows its block type's comment: hand that back.
  const void* br = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, rec::block::kSize, &br); failed(r)) return c.callee(r, 21);
  const void* tr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), rec::block::blockTypeId.get(br), OK_BLOCK_TYPE, rec::block_type::kSize, &tr);
      failed(r))
    return c.callee(r, 22);
  char shown[81] = {};
  rec::block_type::comment.get(tr, shown, sizeof shown);
  // The terminator is copied too; bytes behind it keep their old content.
  std::memcpy(comment, shown, std::strlen(shown) + 1);
  return c.end(0, 23);
}

}  // extern "C"

}  // namespace talvex::jix::editing_comment
