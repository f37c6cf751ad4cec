// Block properties: the field-device id of a block, the control strategy of an
// enumeration type and the symbol style of a block type or an SFC chart. No
// modify notice, listener or time stamp is involved.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/sfc_body.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::block_properties {
namespace {

constexpr std::int32_t kQovIdGet = 0x304CE;
constexpr std::int32_t kQovIdSet = 0x304CF;
constexpr std::int32_t kControlStrategy = 0x30281;
constexpr std::int32_t kSymbolStyleGet = 0x304D8;
constexpr std::int32_t kSymbolStyleSet = 0x304D9;
constexpr std::size_t kStyleSize = 16;

using lookup::writeRecord;

// The object whose record holds a symbol style: a chart stands for its body.
// Answers 0 with the object and its kind, or a failed word; kind 0 means the
// object is of no kind that has a style.
std::uint64_t styleHolder(std::uint16_t t, std::uint64_t object, std::uint64_t* holder, std::uint16_t* kind) {
  *holder = object;
  *kind = kindOf(object);
  if (*kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &body); failed(r)) return r;
    *holder = body;
    *kind = kindOf(body);
    if (*kind != OK_JIX_BODY && *kind != OK_SFC_BODY) *kind = 0;
    return 0;
  }
  if (*kind != OK_BLOCK_TYPE && *kind != OK_SFC_BODY) *kind = 0;
  return 0;
}

}  // namespace

extern "C" TALVEX_API TvResult gl_QovIdGet(TvObjectId block, int32_t* qovId, TvTransaction t) {
  Call c(kQovIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!qovId) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 3);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, rec::block::qovId.end(), &rec); failed(r))
    return c.callee(r, 4);
  *qovId = rec::block::qovId.get(rec);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_QovIdSet(TvObjectId block, int32_t qovId, TvTransaction t) {
  Call c(kQovIdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 2);
  void* rec = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), block, OK_BLOCK, rec::block::qovId.end(), &rec); failed(r))
    return c.callee(r, 3);
  rec::block::qovId.set(rec, qovId);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_ControlStrategyGet(TvObjectId enumType, int32_t* flag, TvTransaction t) {
  Call c(kControlStrategy, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!flag) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(enumType) != OK_ENUM_TYPE) return c.fail(RES_WRONG_KIND, 3);
  std::int32_t value = 0;
  if (std::uint64_t r = srv_ControlStrategyGet(c.t(), enumType, &value); failed(r)) return c.callee(r, 4);
  *flag = value;
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_ControlStrategySet(TvObjectId enumType, int32_t flag, TvTransaction t) {
  Call c(kControlStrategy, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(enumType) != OK_ENUM_TYPE) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_ControlStrategySet(c.t(), enumType, flag); failed(r)) return c.callee(r, 3);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_BlockSymbolStyleGet(TvObjectId object, char style[GL_SYMBOL_STYLE_SIZE], TvTransaction t) {
  Call c(kSymbolStyleGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!style) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t holder = 0;
  std::uint16_t kind = 0;
  if (std::uint64_t r = styleHolder(c.t(), object, &holder, &kind); failed(r)) return c.callee(r, 3);
  if (kind == 0) return c.fail(RES_WRONG_KIND, 4);
  if (kind == OK_JIX_BODY) return c.ok();  // a Jix chart has no style: the buffer stays as it is
  const rec::Text& field = kind == OK_BLOCK_TYPE ? rec::block_type::symbolStyle : rec::sfc_body::symbolStyle;
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), holder, kind, field.off + field.width, &rec); failed(r))
    return c.callee(r, 5);
  std::memcpy(style, field.raw(rec), kStyleSize);
  return c.ok();
}

extern "C" TALVEX_API TvResult gl_BlockSymbolStyleSet(TvObjectId object, const char* style, TvTransaction t) {
  Call c(kSymbolStyleSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!style) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t holder = 0;
  std::uint16_t kind = 0;
  if (std::uint64_t r = styleHolder(c.t(), object, &holder, &kind); failed(r)) return c.callee(r, 3);
  if (kind == 0) return c.fail(RES_WRONG_KIND, 4);
  // A Jix chart keeps no style, and a block type keeps one only when it is an
  // SFC type: refused rather than answered as stored.
  if (kind == OK_JIX_BODY) return c.fail(RES_NOT_SUPPORTED, 5);
  const rec::Text& field = kind == OK_BLOCK_TYPE ? rec::block_type::symbolStyle : rec::sfc_body::symbolStyle;
  if (kind == OK_BLOCK_TYPE) {
    const void* rec = nullptr;
    if (std::uint64_t r = recordRead(c.t(), holder, kind, rec::block_type::typeClass.end(), &rec); failed(r))
      return c.callee(r, 6);
    if (rec::block_type::typeClass.get(rec) != 1) return c.fail(RES_NOT_SUPPORTED, 7);
  }
  void* rec = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), holder, kind, field.off + field.width, &rec); failed(r))
    return c.callee(r, 8);
  std::memcpy(static_cast<std::uint8_t*>(rec) + field.off, style, kStyleSize);
  return c.ok();
}

}  // namespace talvex::gl::block_properties
