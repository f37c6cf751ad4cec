// Copy links kept in the store (copy_links.h).
#include "morrin/core/copy_links.h"

#include <cstring>

#include "quassel.h"
#include "morrin/core/model.h"

namespace talvex::morrin {

// A missing key is no failure: it answers 0 with *copy set to 0, so callers tell "no copy" by the
// id and not by the error. Other store errors pass through.
std::uint32_t sfcCopyLinkGet(std::uint16_t t, std::uint64_t source, std::uint64_t* copy) {
  *copy = 0;
  std::uint32_t e = eid(tms_KeyFind(t, source, KK_COPY_LINK, kLinkKey, nullptr, copy));
  if (e == TMS_KEY_NOT_FOUND) {
    *copy = 0;
    return 0;
  }
  return e;
}

std::uint32_t sfcCopyLinkSet(std::uint16_t t, std::uint64_t source, std::uint64_t copy) {
  std::uint64_t link = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_COPY_LINK, kLinkSize, 0, &link))) return e;
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, link, &w))) return e;
  std::memcpy(static_cast<std::uint8_t*>(w) + kLinkSource, &source, 8);
  std::memcpy(static_cast<std::uint8_t*>(w) + kLinkCopy, &copy, 8);
  // Looked up before the new key is filed, so that what is found can only be an earlier copy. Only
  // its key goes; the link object created for it stays.
  std::uint64_t older = 0;
  if (std::uint32_t e = sfcCopyLinkGet(t, source, &older)) return e;
  if (older)  // the newest copy of a source is the one looked up
    if (std::uint32_t e = eid(tms_KeyDelete(t, source, KK_COPY_LINK, kLinkKey, older))) return e;
  return eid(tms_KeySet(t, source, KK_COPY_LINK, kLinkKey, copy));
}

}  // namespace talvex::morrin
