// Walks over whole containers: every object kept in a container, and what an
// id names.
#include <quassel.h>
#include <quassel/walks.h>

#include <cstring>

#include <talvex/modes.h>
#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;
using talvex::quassel::answer;

namespace {

// Answers two queries on the object store: stepping through the objects kept in one container, and
// finding the owner and kind of an object by its id. The walk holds no state of its own here; its
// place lives in the caller's 8-byte cursor, written by the first call and handed back for each
// next one. Once the arguments pass, both functions clear their outputs, so a failed lookup leaves
// zeros.
enum : std::int32_t { F_OBJECTS_ALL = 0xF0101, F_ID_BRANCH };

// Cursor: the object last delivered; 0 before the first, ~0 after the end.
constexpr std::uint64_t kEnded = ~0ull;

}  // namespace

extern "C" {

uint64_t tms_ObjectsGetAll(uint16_t t, int32_t mode, uint64_t container, void* cursor, uint64_t* id) {
  QUASSEL_INJECT("tms_ObjectsGetAll", F_OBJECTS_ALL);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_OBJECTS_ALL);
  if (!cursor || !id || (mode != MODE_FIRST && mode != MODE_NEXT)) return answer(TMS_BAD_ARGUMENT, F_OBJECTS_ALL);
  *id = 0;
  std::uint64_t last = 0;
  if (mode == MODE_NEXT) {
    std::memcpy(&last, cursor, 8);
    if (last == kEnded) return answer(RES_NO_ITEM, F_OBJECTS_ALL);
    // A walk that has started leaves an id or ~0 in the cursor, so a zero here means no first call
    // filled it.
    if (last == 0) return answer(TMS_BAD_CURSOR, F_OBJECTS_ALL);
  }
  if (!s.find(container)) return answer(RES_NOT_FOUND, F_OBJECTS_ALL);
  const std::uint64_t next = s.keptAfter(container, last);
  // Storing ~0 at the end makes further next calls stop at the test above; an empty container gets
  // there on its first call.
  const std::uint64_t mark = next ? next : kEnded;
  std::memcpy(cursor, &mark, 8);
  if (!next) return answer(RES_NO_ITEM, F_OBJECTS_ALL);
  *id = next;
  return 0;
}

uint64_t tms_ObjectIdBranch(uint64_t id, uint64_t* owner, uint16_t* kind) {
  QUASSEL_INJECT("tms_ObjectIdBranch", F_ID_BRANCH);
  if (!owner || !kind) return answer(TMS_BAD_ARGUMENT, F_ID_BRANCH);
  *owner = 0;
  *kind = 0;
  const Object* o = store().find(id);
  if (!o) return answer(RES_NOT_FOUND, F_ID_BRANCH);
  *owner = o->owner;
  *kind = o->kind;
  return 0;
}

}  // extern "C"
