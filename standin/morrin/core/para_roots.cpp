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

// Whether a connection feeds para (*fed): 0, or the error id of a failed read.
std::uint32_t wiredGet(std::uint16_t t, std::uint64_t para, bool* fed) {
  std::uint64_t feeding = 0;
  const std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
  *fed = e == 0;
  return e == 0 || e == TMS_INVERSE_NONE ? 0 : e;
}

// The topmost parameter above para over LK_CONTENT: 0, or the error id of a
// failed read (a parent or a kind).
std::uint32_t rootGet(std::uint16_t t, std::uint64_t para, std::uint64_t* root) {
  *root = para;
  for (;;) {
    std::uint64_t up = 0;
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, *root, &up)) return e;
    if (std::uint32_t e = kindGet(up, &kind)) return e;
    if (kind != OK_PARA) return 0;
    *root = up;
  }
}

}  // namespace

extern "C" {

uint64_t srv_ValueSuppressCheck(uint16_t t, uint64_t para, int32_t* suppressed) {
  MORRIN_INJECT("srv_ValueSuppressCheck", F_SUPPRESS);
  if (!suppressed) return fail(TMS_BAD_ARGUMENT, F_SUPPRESS);
  *suppressed = 0;
  // A failed read (the kind, a connection, a parent on the way up) is the
  // call's failure, never "not wired".
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(para, &kind)) return fail(e, F_SUPPRESS);
  if (kind != OK_PARA) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SUPPRESS);
  bool fed = false;
  if (std::uint32_t e = wiredGet(t, para, &fed)) return fail(e, F_SUPPRESS);
  if (!fed) {
    std::uint64_t root = para;
    if (std::uint32_t e = rootGet(t, para, &root)) return fail(e, F_SUPPRESS);
    if (root != para)
      if (std::uint32_t e = wiredGet(t, root, &fed)) return fail(e, F_SUPPRESS);
  }
  *suppressed = fed ? 1 : 0;
  return 0;
}

uint64_t srv_RootParaIdOfStructElemGet(uint16_t t, uint64_t para, uint64_t* root, uint64_t* rootOwner) {
  MORRIN_INJECT("srv_RootParaIdOfStructElemGet", F_PARAS_ROOT);
  if (!root || !rootOwner) return fail(TMS_BAD_ARGUMENT, F_PARAS_ROOT);
  *root = 0;
  *rootOwner = 0;
  // A failed read of a kind or a parent on the way up is the call's failure,
  // never a root of 0.
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(para, &kind)) return fail(e, F_PARAS_ROOT);
  if (kind != OK_PARA) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_PARAS_ROOT);
  std::uint64_t top = 0, owner = 0;
  if (std::uint32_t e = rootGet(t, para, &top)) return fail(e, F_PARAS_ROOT);
  if (std::uint32_t e = parentGet(t, LK_CONTENT, top, &owner)) return fail(e, F_PARAS_ROOT);
  *root = top;
  *rootOwner = owner;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
