// Tags read from the store alone: the tag of a parameter, parameter type or
// EM parameter type, and the object a tag names in its container.
#include "quassel.h"
#include "morrin/core/tags.h"
#include "morrin/core/versions.h"

#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/core/tag_records.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/em_para_type.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Function ids that the two exported functions put into their error answers.
enum : std::int32_t { F_TO_TAG = 0xE0645, F_FROM_TAG = 0xE0646 };

namespace pt = rec::para_type;

// The names of a path, split at '.'; none when a name is empty.
std::vector<std::string> pathNames(const char* path) {
  std::vector<std::string> parts;
  // At most SRV_PATH_SIZE characters are read, so a path without a terminator there is cut and not
  // read further.
  std::string text(path, strnlen(path, SRV_PATH_SIZE));
  std::size_t at = 0;
  while (true) {
    std::size_t dot = text.find('.', at);
    parts.push_back(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  // "A..B", ".A", "A." and the empty path each yield an empty name, and the whole path is dropped.
  // Callers therefore test for an empty list, not for a short one.
  for (const std::string& p : parts)
    if (p.empty()) return {};
  return parts;
}

}  // namespace

// A parameter's record holds the id of its type, and name, direction, data type and length come
// from that type record. Both records must be readable; if the second fails, pin->para is already
// set but the other fields are not.
std::uint32_t parawritePinOf(std::uint16_t t, std::uint64_t id, ParawritePin* pin) {
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &pin->para)) return e;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(pin->para), OK_PARA_TYPE, pt::kSize, &pin->type))
    return e;
  pin->direction = pt::direction.get(pin->type);
  pin->dataType = pt::dataType.get(pin->type);
  pin->length = pt::length.get(pin->type);
  return 0;
}

// A parameter of a body or block by its type's name.
std::uint64_t paraNamed(std::uint16_t t, std::uint64_t owner, const std::string& name) {
  // The name sits in the type record, so each child costs two reads. A child whose records can't
  // be read is passed over, which means 0 stands for "no such name" and for "not readable" alike.
  // The first match in child order wins.
  for (std::uint64_t p : childrenOf(t, LK_CONTENT, owner)) {
    const void* r = nullptr;
    const void* type = nullptr;
    if (kindOf(p) != OK_PARA || readRec(t, p, OK_PARA, rec::para::kSize, &r)) continue;
    if (readRec(t, rec::para::paraTypeId.get(r), OK_PARA_TYPE, pt::kSize, &type) == 0 && pt::name.equals(type, name.c_str()))
      return p;
  }
  return 0;
}

// The parameter a tag names in a body: "block.parameter[.element...]" or
// "item[.element...]".
std::uint64_t resolveTag(std::uint16_t t, std::uint64_t body, const std::string& tag) {
  // The split leaves at least one name, even for an empty tag, so parts[0] below exists.
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    std::size_t dot = tag.find('.', at);
    parts.push_back(tag.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  for (const std::string& p : parts)
    if (p.empty()) return 0;
  // Goes down one element per name from parts[from] on. A 0 from any level, or as the start, ends
  // the descent and becomes the result.
  auto walk = [&](std::uint64_t para, std::size_t from) {
    for (std::size_t i = from; para && i < parts.size(); ++i) para = paraNamed(t, para, parts[i]);
    return para;
  };
  // The block reading comes first. "A.B.C" is tried as block A, parameter B, element C; if any
  // step fails, it is tried as item A of the body with elements B and C. A single name never
  // stands for a block and goes straight to the second reading.
  if (std::uint64_t block = blockNamed(t, body, parts[0]); block && parts.size() > 1)
    if (std::uint64_t p = walk(paraNamed(t, block, parts[1]), 2)) return p;
  return walk(paraNamed(t, body, parts[0]), 1);
}

// The tag of a parameter: block and parameter names down to it.
std::uint32_t tagOf(std::uint16_t t, std::uint64_t para, std::string* tag) {
  std::vector<std::string> names;
  std::uint64_t p = para;
  // Climbs from the parameter to its owners and puts each name in front, so element X of IN in
  // block B1 collects X, then IN.X, then B1.IN.X. The loop ends at the first owner that is not a
  // parameter.
  for (; kindOf(p) == OK_PARA; p = parentOf(t, LK_CONTENT, p)) {
    ParawritePin pin;
    if (std::uint32_t e = parawritePinOf(t, p, &pin)) return e;
    char name[25];
    pt::name.get(pin.type, name, sizeof name);
    names.insert(names.begin(), name);
  }
  // That owner decides the first name: a block adds its own, a body adds nothing, and anything
  // else means the start was not a parameter of a chart.
  if (kindOf(p) == OK_BLOCK) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, p, OK_BLOCK, rec::block::kSize, &r)) return e;
    char name[17];
    rec::block::name.get(r, name, sizeof name);
    names.insert(names.begin(), name);
  } else if (kindOf(p) != OK_JIX_BODY) {
    return RES_NOT_PARA;
  }
  // The result is touched only here, after the last possible error, so a failed call leaves *tag
  // as it was.
  tag->clear();
  for (std::size_t i = 0; i < names.size(); ++i) *tag += (i ? "." : "") + names[i];
  return 0;
}

// The objects a variable path leads through from a start object (a chart, its
// body or a block): the block when the path names one, then each parameter.
std::uint32_t walkPath(std::uint16_t t, std::uint64_t start, const char* path, std::vector<std::uint64_t>* along) {
  along->clear();
  std::uint64_t owner = start;
  // A chart holds no parameters directly; they hang under its body, so the walk starts there.
  if (kindOf(start) == OK_CHART) {
    if (std::uint32_t e = bodyGet(t, start, &owner)) return e;
  }
  std::uint16_t kind = kindOf(owner);
  if (kind != OK_JIX_BODY && kind != OK_BLOCK) return RES_WRONG_KIND;
  std::vector<std::string> names = pathNames(path);
  if (names.empty()) return SRV_TAG_NOT_FOUND;
  std::size_t i = 0;
  // The block is taken once its first parameter is found, and there is no way back: if A.B exists
  // in block A but C does not, "A.B.C" fails here, whereas resolveTag would still try item A of
  // the body.
  if (kind == OK_JIX_BODY && names.size() > 1)
    if (std::uint64_t block = blockNamed(t, owner, names[0]); block && paraNamed(t, block, names[1])) {
      along->push_back(block);
      owner = block;
      i = 1;
    }
  // On success the last entry is a parameter, since a block is entered only when another name
  // follows it. On failure along keeps the steps that were found.
  for (; i < names.size(); ++i) {
    owner = paraNamed(t, owner, names[i]);
    if (!owner) return SRV_TAG_NOT_FOUND;
    along->push_back(owner);
  }
  return 0;
}

// A parameter type of a block type by name.
std::uint64_t paraTypeNamed(std::uint16_t t, std::uint64_t blockType, const std::string& name) {
  // Parameter types hang under LK_TYPE_MEMBER and carry their name themselves, so one read per
  // child is enough here. Unreadable records are passed over as in paraNamed.
  for (std::uint64_t p : childrenOf(t, LK_TYPE_MEMBER, blockType)) {
    const void* r = nullptr;
    if (kindOf(p) == OK_PARA_TYPE && readRec(t, p, OK_PARA_TYPE, pt::kSize, &r) == 0 && pt::name.equals(r, name.c_str()))
      return p;
  }
  return 0;
}

extern "C" {

uint64_t srv_ObjectId_2_Tag(uint16_t t, uint64_t para, char* tag) {
  MORRIN_INJECT("srv_ObjectId_2_Tag", F_TO_TAG);
  if (!tag) return fail(TMS_BAD_ARGUMENT, F_TO_TAG);
  // The caller's buffer must have SRV_TAG_SIZE bytes. Clearing it all gives an empty tag on each
  // later error and also supplies the terminator, which the copy at the end leaves out.
  std::memset(tag, 0, SRV_TAG_SIZE);
  std::string text;
  std::uint16_t kind = kindOf(para);
  if (kind == OK_PARA_TYPE) {
    // A parameter type: "block type.parameter type".
    const void* r = nullptr;
    const void* type = nullptr;
    if (std::uint32_t e = readRec(t, para, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_TO_TAG);
    std::uint64_t owner = parentOf(t, LK_TYPE_MEMBER, para);
    if (std::uint32_t e = readRec(t, owner, OK_BLOCK_TYPE, rec::block_type::kSize, &type)) return fail(e, F_TO_TAG);
    char typeName[25];
    char name[25];
    rec::block_type::name.get(type, typeName, sizeof typeName);
    pt::name.get(r, name, sizeof name);
    text = std::string(typeName) + "." + name;
  } else if (kind == OK_PARA) {
    if (std::uint32_t e = tagOf(t, para, &text)) return fail(e, F_TO_TAG);
  } else if (kind == OK_EM_PARA_TYPE) {
    // An EM parameter type: its name, unique within its EM type (the EM type
    // has no name of its own, and is the block type's only one).
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, para, OK_EM_PARA_TYPE, rec::em_para_type::kSize, &r)) return fail(e, F_TO_TAG);
    char name[rec::em_para_type::emText.width + 1];
    rec::em_para_type::emText.get(r, name, sizeof name);
    text = name;
  } else {
    // An id without an object is told apart from an object of a kind that has no tag.
    return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_TO_TAG);
  }
  // A text of exactly SRV_TAG_SIZE characters is refused too, because it would leave no zero byte
  // at the end.
  if (text.size() >= SRV_TAG_SIZE) return fail(RES_INVALID_VALUE, F_TO_TAG);
  std::memcpy(tag, text.c_str(), text.size());
  return 0;
}

// The kind wanted fixes the container allowed: a block type for parameter types, an EM type for EM
// parameter types, a body or block for parameters.
uint64_t srv_Tag_2_ObjectId(uint16_t t, uint64_t body, const char* tag, uint64_t* para, uint16_t kind) {
  MORRIN_INJECT("srv_Tag_2_ObjectId", F_FROM_TAG);
  if (!tag || !para) return fail(TMS_BAD_ARGUMENT, F_FROM_TAG);
  *para = 0;
  // n equal to SRV_TAG_SIZE means no terminator was found in that range. The branches below refuse
  // this, and an empty tag, as not found.
  std::size_t n = strnlen(tag, SRV_TAG_SIZE);
  std::uint16_t container = kindOf(body);
  if (kind == OK_PARA_TYPE) {
    if (container != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_FROM_TAG);
    if (n == 0 || n >= SRV_TAG_SIZE) return fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
    *para = paraTypeNamed(t, body, std::string(tag, n));
    return *para ? 0 : fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
  }
  if (kind == OK_EM_PARA_TYPE) {
    // An EM parameter type of an EM type, by its name.
    if (container != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_FROM_TAG);
    if (n == 0 || n >= SRV_TAG_SIZE) return fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
    const std::string name(tag, n);
    std::uint32_t readFailure = 0;
    // The callback has no way to stop the iteration, so after a match or a failed read it returns
    // at once for the remaining children. That keeps the first match and the first error.
    std::uint32_t e = eachChild(t, LK_EM_PARA_TYPE, body, [&](std::uint64_t child) {
      const void* r = nullptr;
      if (*para || readFailure || kindOf(child) != OK_EM_PARA_TYPE) return;
      if (std::uint32_t x = readRec(t, child, OK_EM_PARA_TYPE, rec::em_para_type::kSize, &r)) {
        readFailure = x;
        return;
      }
      if (rec::em_para_type::emText.equals(r, name.c_str())) *para = child;
    });
    if (!e) e = readFailure;
    // The iteration itself can fail after a match was stored, so the id is taken back before the
    // error is answered.
    if (e) {
      *para = 0;
      return fail(e, F_FROM_TAG);
    }
    return *para ? 0 : fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
  }
  if (kind != OK_PARA) return fail(RES_NOT_SUPPORTED, F_FROM_TAG);
  if (container != OK_JIX_BODY && container != OK_BLOCK) return fail(RES_NOT_CHART, F_FROM_TAG);
  if (n == 0 || n >= SRV_TAG_SIZE) return fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
  // In a body the tag may start with a block or an item, which resolveTag tries in turn. In a
  // block the names are parameters from the start, and the last object of the walk is the answer;
  // an error of the walk shows up as not found.
  if (container == OK_JIX_BODY) {
    *para = resolveTag(t, body, std::string(tag, n));
  } else {
    std::vector<std::uint64_t> along;
    if (walkPath(t, body, std::string(tag, n).c_str(), &along) == 0) *para = along.back();
  }
  return *para ? 0 : fail(SRV_TAG_NOT_FOUND, F_FROM_TAG);
}

}  // extern "C"

}  // namespace talvex::morrin
