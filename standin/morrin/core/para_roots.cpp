// The topmost parameter above an element of a structured parameter, and
// whether a parameter's value is hidden because it or its structure is wired.
#include "quassel.h"
#include "morrin/core/para_roots.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_SUPPRESS = 0xE0281,
  F_PARAS_ROOT = 0xE0282,
};

bool wired(std::uint16_t t, std::uint64_t para) {
  std::uint64_t feeding = 0;
  return eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding)) == 0;
}

std::uint64_t rootOf(std::uint16_t t, std::uint64_t para, std::int32_t* depth) {
  std::uint64_t root = para;
  std::int32_t d = 0;
  for (std::uint64_t up = parentOf(t, LK_CONTENT, root); kindOf(up) == OK_PARA; up = parentOf(t, LK_CONTENT, up)) {
    root = up;
    ++d;
  }
  if (depth) *depth = d;
  return root;
}

}  // namespace

extern "C" {

uint64_t srv_ValueSuppressCheck(uint16_t t, uint64_t para, int32_t* suppressed) {
  MORRIN_INJECT("srv_ValueSuppressCheck", F_SUPPRESS);
  if (!suppressed) return fail(TMS_BAD_ARGUMENT, F_SUPPRESS);
  *suppressed = 0;
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SUPPRESS);
  *suppressed = wired(t, para) || wired(t, rootOf(t, para, nullptr)) ? 1 : 0;
  return 0;
}

uint64_t srv_RootParaIdOfStructElemGet(uint16_t t, uint64_t para, uint64_t* root, uint64_t* rootOwner) {
  MORRIN_INJECT("srv_RootParaIdOfStructElemGet", F_PARAS_ROOT);
  if (!root || !rootOwner) return fail(TMS_BAD_ARGUMENT, F_PARAS_ROOT);
  *root = 0;
  *rootOwner = 0;
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_PARAS_ROOT);
  *root = rootOf(t, para, nullptr);
  *rootOwner = parentOf(t, LK_CONTENT, *root);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
