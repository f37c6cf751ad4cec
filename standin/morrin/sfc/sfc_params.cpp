// The operating parameters of SFC charts, types and instances on Y5 CPUs, kept
// as named attributes of the object ("sfc.op<index>") so that they are written
// through the store and undone with an aborted transaction.
#include "morrin/core/attributes.h"
#include "morrin/declarations/declarations.h"
#include "morrin/blocks/types.h"
#include "morrin/sfc/sfc_params.h"

#include <cstdio>
#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_OP_PARA_GET = 0xE3A00,
  F_OP_PARA_SET,
};

// Whether the object keeps operating parameters: an SFC body, a block, or a
// block type of SFC kind. 0 or the refusal.
std::uint32_t holder(std::uint16_t t, std::uint64_t object) {
  switch (kindOf(object)) {
    case OK_SFC_BODY:
    case OK_BLOCK: return 0;
    case OK_BLOCK_TYPE: {
      std::int32_t kind = 0;
      if (std::uint32_t e = eid(srv_SfcTypeGet(t, object, &kind))) return e;
      return kind ? 0 : RES_WRONG_KIND;
    }
    case OK_NONE: return RES_NOT_FOUND;
    default: return RES_WRONG_KIND;
  }
}

bool goodIndex(std::int32_t index) { return index >= 1 && index <= 9; }

void keyOf(std::int32_t index, char* key, std::size_t size) { std::snprintf(key, size, "sfc.op%d", index); }

}  // namespace

extern "C" {

uint64_t srv_Y5SfcOperationParaGet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, char* text) {
  MORRIN_INJECT("srv_Y5SfcOperationParaGet", F_OP_PARA_GET);
  (void)reserved;
  if (!text) return fail(TMS_BAD_ARGUMENT, F_OP_PARA_GET);
  std::memset(text, 0, SRV_BIN_BUFFER);
  if (!goodIndex(index)) return fail(RES_INVALID_VALUE, F_OP_PARA_GET);
  if (std::uint32_t e = holder(t, object)) return fail(e, F_OP_PARA_GET);
  char key[16] = {};
  keyOf(index, key, sizeof key);
  std::uint32_t e = eid(srv_AttrTextGet(t, object, key, text, SRV_BIN_BUFFER));
  if (e == SRV_ATTR_ABSENT) {
    std::memset(text, 0, SRV_BIN_BUFFER);
    text[0] = '0';
    return 0;
  }
  return fail(e, F_OP_PARA_GET);
}

uint64_t srv_Y5SfcOperationParaSet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, const char* text) {
  MORRIN_INJECT("srv_Y5SfcOperationParaSet", F_OP_PARA_SET);
  (void)reserved;
  if (!text) return fail(TMS_BAD_ARGUMENT, F_OP_PARA_SET);
  if (!goodIndex(index) || strnlen(text, SRV_BIN_BUFFER) >= SRV_BIN_BUFFER) return fail(RES_INVALID_VALUE, F_OP_PARA_SET);
  if (std::uint32_t e = holder(t, object)) return fail(e, F_OP_PARA_SET);
  char key[16] = {};
  keyOf(index, key, sizeof key);
  return fail(eid(srv_AttrSet(t, object, key, text)), F_OP_PARA_SET);
}

}  // extern "C"

}  // namespace talvex::morrin
