// Parameters found by name, in order by name, and their names: read from the
// parameter records and their parameter types alone.
#include "quassel.h"
#include "morrin/core/para_names.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/para_records.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {

namespace pt = rec::para_type;

// The parameter type of a parameter (the object itself for a parameter type).
std::uint32_t typeRecordOf(std::uint16_t t, std::uint64_t object, const void** type, const void** para) {
  // The kind picks the path. A parameter type is read directly and leaves *para untouched, so a
  // caller that wants the parameter record must preset its pointer. OK_NONE answers RES_NOT_FOUND,
  // and an object of another kind answers RES_NOT_PARA.
  std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA_TYPE) return readRec(t, object, OK_PARA_TYPE, pt::kSize, type);
  if (kind != OK_PARA) return kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return e;
  // Set before the type is read, so *para may be filled even when the call then fails on the type
  // record.
  if (para) *para = p;
  return readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, type);
}

std::string nameOf(const void* type) {
  char text[SRV_PARA_NAME_MAX + 1] = {};
  pt::name.get(type, text, sizeof text);
  return text;
}

namespace {

enum : std::int32_t {
  F_PARA_ID = 0xE1710,
  F_WITH_NAME = 0xE1711,
  F_NAME = 0xE1713,
};

// Whether an object (a parameter or parameter type) bears a name.
bool bears(std::uint16_t t, std::uint64_t object, const std::string& name) {
  const void* type = nullptr;
  // A failed read counts as a different name, so the searches step over such a child and go on.
  // The order matters too: nameOf must not see a record that was not read.
  return typeRecordOf(t, object, &type) == 0 && nameOf(type) == name;
}

// The check of a parameter name: 0, 0x1000B or 0x1008D.
std::uint32_t nameCheck(const std::string& name) {
  // Needed on its own, since the loop below finds nothing to refuse in an empty name.
  if (name.empty()) return SRV_NAME_REFUSED_B;
  // The unsigned char keeps bytes above 127 from reaching isalnum as negative values, for which it
  // is undefined. Characters are judged before length, so a name that is both too long and
  // malformed answers SRV_NAME_REFUSED_B.
  for (unsigned char ch : name)
    if (!(std::isalnum(ch) || ch == '_')) return SRV_NAME_REFUSED_B;
  if (name.size() > SRV_PARA_NAME_MAX) return SRV_NAME_TOO_LONG;
  return 0;
}

// Where an owner keeps its parameters: the link and the parent.
bool paraHome(std::uint16_t t, std::uint64_t owner, std::uint16_t* link, std::uint64_t* parent) {
  switch (kindOf(owner)) {
    case OK_BLOCK:
    case OK_JIX_BODY:
    case OK_SFC_BODY:
    case OK_PARA:
      *link = LK_CONTENT, *parent = owner;
      return true;
    case OK_CHART:
      *link = LK_CONTENT, *parent = bodyOf(t, owner);
      // A chart's parameters hang under its body. Without a body there is no home, which
      // srv_ParaIdGet answers as RES_WRONG_KIND.
      return *parent != 0;
    case OK_BLOCK_TYPE:
      *link = LK_TYPE_MEMBER, *parent = owner;
      return true;
    default:
      return false;
  }
}

bool isParaKind(std::uint16_t kind) { return kind == OK_PARA || kind == OK_PARA_TYPE; }

}  // namespace

extern "C" {

uint64_t srv_ParaIdGet(uint16_t t, const char* name, uint64_t owner, uint64_t scope, uint64_t* para) {
  MORRIN_INJECT("srv_ParaIdGet", F_PARA_ID);
  if (!name || !para) return fail(TMS_BAD_ARGUMENT, F_PARA_ID);
  *para = 0;
  // At most 256 characters are read; longer text is cut there before it is split or checked.
  std::string wanted(name, strnlen(name, 256));
  // An element path "A.B.C": A among the owner's parameters, then each next
  // name among the elements of the one before.
  if (std::size_t dot = wanted.find('.'); dot != std::string::npos) {
    std::vector<std::string> parts;
    // Empty parts are kept, so that nameCheck refuses them: "A.B." is cut at 1 and 3, and the last
    // turn, from 4, adds "".
    for (std::size_t from = 0;; from = dot + 1) {
      dot = wanted.find('.', from);
      parts.push_back(wanted.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
      if (dot == std::string::npos) break;
    }
    // Each part is checked before anything is looked up, so a malformed later part is reported
    // even if the first one does not exist.
    for (const std::string& part : parts)
      if (std::uint32_t e = nameCheck(part)) return fail(e, F_PARA_ID);
    std::uint64_t at = 0;
    // The first part holds no dot, so this call takes the plain search below and recurses no
    // further. Owner and scope are applied there, to that part alone. Its failure is passed on as
    // it came.
    if (std::uint64_t r = srv_ParaIdGet(t, parts[0].c_str(), owner, scope, &at); eid(r)) return r;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      std::vector<std::uint64_t> elements;
      if (std::uint32_t e = childrenGet(t, LK_CONTENT, at, &elements)) return fail(e, F_PARA_ID);
      std::uint64_t next = 0;
      for (std::uint64_t element : elements)
        if (isParaKind(kindOf(element)) && bears(t, element, parts[i])) {
          next = element;
          break;
        }
      if (!next) return fail(SRV_NOT_FOUND, F_PARA_ID);
      at = next;
    }
    *para = at;
    return 0;
  }
  if (std::uint32_t e = nameCheck(wanted)) return fail(e, F_PARA_ID);
  std::uint16_t link = 0;
  std::uint64_t parent = 0;
  // A parameter is refused as owner; to search among its elements it is given as scope, together
  // with its owner.
  if (kindOf(owner) == OK_PARA || !paraHome(t, owner, &link, &parent)) return fail(RES_WRONG_KIND, F_PARA_ID);
  if (scope) {
    // The scope must be a structured parameter of the owner.
    std::uint64_t up = scope;
    while (kindOf(up) == OK_PARA) up = parentOf(t, LK_CONTENT, up);
    // With R in block B and S in R, scope S climbs over R to B, which must equal parent. The kind
    // test is still needed: a scope equal to parent itself would not climb at all and would pass
    // the comparison.
    if (kindOf(scope) != OK_PARA || up != parent) return fail(RES_INVALID_VALUE, F_PARA_ID);
    link = LK_CONTENT, parent = scope;
  }
  std::uint8_t cursor[SRV_PARA_CURSOR] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_PcLinkNext(t, mode, link, parent, cursor, &child));
    if (e == TMS_LINK_NONE) return fail(SRV_NOT_FOUND, F_PARA_ID);
    if (e != 0 && e != TMS_LINK_LAST) return fail(e, F_PARA_ID);
    // TMS_LINK_LAST still delivers a child, so the comparison comes before the test that ends the
    // walk; otherwise the last parameter could not be found.
    if (isParaKind(kindOf(child)) && bears(t, child, wanted)) {
      *para = child;
      return 0;
    }
    if (e == TMS_LINK_LAST) return fail(SRV_NOT_FOUND, F_PARA_ID);
  }
}

// Finds one match per call. The caller keeps the cursor unchanged between calls and asks on with
// MODE_NEXT until RES_NO_PARA. Unlike in srv_ParaIdGet, the name does not go through nameCheck.
uint64_t srv_ParasWithNameGet(uint16_t t, int32_t mode, uint64_t owner, const char* name, void* cursor,
                              uint64_t* para) {
  MORRIN_INJECT("srv_ParasWithNameGet", F_WITH_NAME);
  if (!name || !cursor || !para) return fail(TMS_BAD_ARGUMENT, F_WITH_NAME);
  *para = 0;
  std::uint16_t kind = kindOf(owner);
  if (kind != OK_BLOCK && kind != OK_BLOCK_TYPE) return fail(RES_WRONG_KIND, F_WITH_NAME);
  std::uint16_t link = kind == OK_BLOCK ? LK_CONTENT : LK_TYPE_MEMBER;
  std::string wanted(name, strnlen(name, 256));
  std::uint64_t child = 0;
  // The cursor is the link walk's own: each call goes on where the last stopped.
  for (std::int32_t m = mode;; m = MODE_NEXT) {
    // The caller's mode serves the first step only; repeating MODE_FIRST after a child that does
    // not match would start the walk over.
    std::uint32_t e = eid(tms_PcLinkNext(t, m, link, owner, cursor, &child));
    if (e == TMS_LINK_NONE) return fail(RES_NO_PARA, F_WITH_NAME);
    // TMS_LINK_LAST does not end this loop: its child is compared like the others, and only
    // TMS_LINK_NONE means that no more matches follow.
    if (e != 0 && e != TMS_LINK_LAST) return fail(e, F_WITH_NAME);
    if (isParaKind(kindOf(child)) && bears(t, child, wanted)) {
      *para = child;
      return 0;
    }
  }
}

// The name buffer must hold SRV_PARA_NAME_MAX + 1 bytes, whatever the length of the name, because
// that many are cleared.
uint64_t srv_ParaNameGet(uint16_t t, uint64_t para, char* name) {
  MORRIN_INJECT("srv_ParaNameGet", F_NAME);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_NAME);
  const void* type = nullptr;
  // Read before the buffer is touched, so a failure here leaves the caller's text as it was.
  if (std::uint32_t e = typeRecordOf(t, para, &type)) return fail(e, F_NAME);
  std::memset(name, 0, SRV_PARA_NAME_MAX + 1);
  std::string text = nameOf(type);
  // Copies the characters without a terminator; the NUL comes from the clearing above.
  std::memcpy(name, text.data(), text.size());
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
