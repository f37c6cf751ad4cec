// Block types with their parameter types; blocks created from a block type on a
// Jix chart; the block-level queries.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/names.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"
#include "morrin/runtime/ik_comm.h"
#include "morrin/generation/y5.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/invisible_links.h"
#include "morrin/blocks/resource_children.h"
#include "morrin/blocks/types.h"
#include "morrin/blocks/typewrite.h"
#include "morrin/blocks/walk_checks.h"
#include "quassel/versions.h"
#include "quassel/child_links.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/y5_model.h"
#include "morrin/core/name_index.h"
#include "morrin/q2/q2_store.h"
#include "morrin/blocks/type_store.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/y5_db.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/jix_body.h"
#include "records/jix_interface.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/proc_group.h"
#include "records/proc_seq_elem.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "records/y5_mapping.h"
#include "records/y5_ob.h"
#include "records/ik_config.h"
#include "records/y5_fc.h"
#include "records/prim_expr.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_TYPE_CREATE = 0xE0240,
  F_PARA_TYPE_CREATE,
  F_TYPE_ID,
  F_BLOCK_CREATE,
  F_BLOCK_DELETE,
  F_TYPE_LEN,
  F_IO_COUNT,
  F_BREAKPOINTS,
  F_INVISIBLE,
  F_TASK_ASSIGN,
  F_MAPPING,
  F_DATA_VERSION,
  F_BLOCKS_OF_CPU,
  F_DEEP_DELETE,
  F_SFC_TYPE_CREATE,
  F_INVISIBLE_GET = 0xEE710,
  F_MAX_SET = 0xE020D,
  F_LEN_UPDATE = 0xE1808,
};

namespace bt = rec::block_type;
namespace pt = rec::para_type;
namespace bl = rec::block;

constexpr std::uint16_t kMaxParaTypes = 8191;

// Name rules of block types and parameter types: letters, digits and '_'; a
// block type of the runtime system's own begins with '@' (systemType).
std::uint32_t identifierRefusal(const char* name, std::size_t width, bool systemType = false) {
  if (!name || !*name) return SRV_NAME_REFUSED;
  std::size_t n = strnlen(name, width + 1);
  if (n > width) return SRV_NAME_TOO_LONG;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '_' || (systemType && i == 0 && c == '@' && n > 1))) return SRV_NAME_REFUSED;
  }
  return 0;
}

std::uint64_t programOf(std::uint16_t t, std::uint64_t cpuOrProgram) {
  if (kindOf(cpuOrProgram) == OK_PROGRAM) return cpuOrProgram;
  if (kindOf(cpuOrProgram) != OK_CPU) return 0;
  std::uint64_t program = 0;
  if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, cpuOrProgram, &program))) return 0;
  return program;
}

// Counts of a block type's parameter types by direction.
struct PinCounts {
  std::uint16_t all = 0, in = 0, out = 0, inOut = 0, visIn = 0, visOut = 0, visInOut = 0;
  std::uint8_t len1 = 0, len2 = 0;  // longest input and output names
};

void countParaType(const void* p, PinCounts* c) {
  ++c->all;
  bool visible = !(pt::multiPin.get(p) == 1) || pt::visible.get(p) == 1;
  std::uint8_t len = static_cast<std::uint8_t>(pt::name.length(p));
  switch (pt::direction.get(p)) {
    case 1:
      ++c->in;
      c->visIn += visible;
      if (len > c->len1) c->len1 = len;
      break;
    case 2:
      ++c->out;
      c->visOut += visible;
      if (len > c->len2) c->len2 = len;
      break;
    case 3:
      ++c->inOut;
      c->visInOut += visible;
      if (len > c->len1) c->len1 = len;
      break;
    default:
      break;
  }
}

// The pin counts of a block, a block type or a body's interface, read from the
// parameter types of its parameters (or of the type itself).
std::uint32_t pinCounts(std::uint16_t t, std::uint64_t object, PinCounts* c) {
  std::uint16_t k = kindOf(object);
  if (k == OK_BLOCK_TYPE || k == OK_STRUCT_TYPE) {  // a STRUCT data type: its members
    for (std::uint64_t p : childrenOf(t, LK_TYPE_MEMBER, object)) {
      const void* r = nullptr;
      if (readRec(t, p, OK_PARA_TYPE, pt::kSize, &r) == 0) countParaType(r, c);
    }
    return 0;
  }
  if (k != OK_BLOCK && k != OK_JIX_BODY) return k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
  for (std::uint64_t para : childrenOf(t, LK_CONTENT, object)) {
    const void* p = nullptr;
    if (readRec(t, para, OK_PARA, rec::para::kSize, &p)) continue;
    const void* r = nullptr;
    if (readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &r) == 0) countParaType(r, c);
  }
  return 0;
}

std::string blockOfTypeKey(const char* typeName, const std::string& blockName, std::uint64_t body) {
  std::uint8_t value[SRV_BLOCK_KEY_SIZE] = {};
  std::memcpy(value, blockName.data(), std::min<std::size_t>(blockName.size(), 16));
  std::memcpy(value + 16, &body, sizeof body);
  char text[TMS_KEY_MAX + 1];
  srv_BlockOfTypeKeyText(typeName, value, text);
  return text;
}

std::uint32_t createBlock(std::uint16_t t, std::uint64_t chart, std::uint64_t type, const char* name,
                          std::uint16_t chartNumber, std::uint16_t posX, std::uint16_t posY, const char* comment,
                          std::uint64_t* block) {
  std::uint64_t body = kindOf(chart) == OK_CHART ? bodyOf(t, chart) : chart;
  if (kindOf(body) != OK_JIX_BODY) return RES_NOT_CHART;
  std::uint64_t chartId = chartOf(t, body);
  const void* typeRec = nullptr;
  if (kindOf(type) != OK_BLOCK_TYPE || readRec(t, type, OK_BLOCK_TYPE, bt::kSize, &typeRec)) return RES_NOT_BLOCK_TYPE;
  if (cpuOf(t, type) != cpuOf(t, body)) return RES_WRONG_CONTAINER;
  if (std::uint32_t e = nameRefusal(name, OK_BLOCK)) return e;
  std::string blockName = nameText(name, OK_BLOCK);
  if (blockNamed(t, body, blockName)) return SRV_NAME_IN_USE;
  char typeName[25];
  bt::name.get(typeRec, typeName, sizeof typeName);
  std::uint8_t typeKind = bt::typeKind.get(typeRec);
  std::uint8_t graphicType = bt::graphicType.get(typeRec);

  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_BLOCK, bl::kSize, body, block))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, *block, 0, body, 0))) return e;
  if (std::uint32_t e = eid(tms_KeySet(t, type, KK_BLOCK_OF_TYPE, blockOfTypeKey(typeName, blockName, body).c_str(), *block)))
    return e;

  // One parameter per parameter type, value and flags from the type.
  for (std::uint64_t paraType : childrenOf(t, LK_TYPE_MEMBER, type)) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &p)) return e;
    std::uint8_t direction = pt::direction.get(p);
    char value[257];
    pt::iecValue.get(p, value, sizeof value);
    std::uint64_t para = 0;
    if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, *block, &para))) return e;
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, para, 0, *block, 0))) return e;
    void* r = nullptr;
    if (std::uint32_t e = writeRec(t, para, OK_PARA, rec::para::kSize, &r)) return e;
    rec::para::paraTypeId.set(r, paraType);
    // Each parameter holds its own value; an input is marked wired (0x04)
    // only while a connection feeds it.
    (void)direction;
    rec::para::flags.set(r, 0);
    rec::para::value.set(r, value);
    if (std::uint32_t e = structElementsMake(t, para, paraType)) return e;
  }

  PinCounts c;
  if (std::uint32_t e = pinCounts(t, *block, &c)) return e;
  bool unplaced = posX == 0 || posY == 0;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, *block, OK_BLOCK, bl::kSize, &r)) return e;
  bl::name.set(r, blockName.c_str());
  if (comment) bl::comment.set(r, comment);
  bl::blockTypeId.set(r, type);
  bl::chartNumber.set(r, chartNumber);
  bl::posX.set(r, posX);
  bl::posY.set(r, posY);
  bl::posUndefined.set(r, unplaced ? 1 : 0);
  bl::instanceClass.set(r, typeKind ? typeKind : 1);
  bl::graphicType.set(r, graphicType ? graphicType : 1);
  bl::geomA1.set(r, c.visIn);
  bl::geomA2.set(r, c.visOut);
  bl::geomA3.set(r, c.visInOut);
  bl::geomB1.set(r, c.len1);
  bl::geomB2.set(r, c.len2);
  bl::paraTypeLen1.set(r, c.len1);
  bl::paraTypeLen2.set(r, c.len2);
  if (unplaced)
    if (std::uint32_t e = addUnplaced(t, body, 1)) return e;

  // A block on a chart number past the chart's maximum widens the chart.
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return e;
  if (chartNumber > rec::jix_body::chartNumberMax.get(b) && chartId)
    if (std::uint32_t e = eid(srv_ChartNumberMaxSet(t, chartId, chartNumber))) return e;
  return 0;
}

// Whether a new block must be entered into the run sequence by its creator:
// its type is a function block or a function (the blocks that run) and its
// program has a task to run it in.
std::uint32_t runEntryWanted(std::uint16_t t, std::uint64_t blockType, std::uint64_t block, bool* runs) {
  *runs = false;
  const void* typeRec = nullptr;
  if (std::uint32_t e = readRec(t, blockType, OK_BLOCK_TYPE, bt::kSize, &typeRec)) return e;
  const std::uint8_t kind = bt::typeKind.get(typeRec);
  if (kind != 1 && kind != 2) return 0;
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, block, TMS_REPRESENTATIVE_PROGRAM, &program))) return e;
  std::vector<std::uint64_t> entries;
  if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, program, &entries)) return e;
  *runs = std::any_of(entries.begin(), entries.end(), [](std::uint64_t c) { return kindOf(c) == OK_AS_TASK; });
  return 0;
}

// The kinds whose parameters the invisible-connection check looks at: 0, or
// the check's answer for another kind (RES_NOT_FOUND for none).
std::uint32_t invisibleKind(std::uint16_t kind) {
  if (kind == OK_BLOCK || kind == OK_JIX_BODY || kind == OK_SFC_BODY) return 0;
  return kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND;
}

// Whether one of the connections (as the gathering of a check found them)
// is marked invisible: 0 with *invisible set at the first such, or the
// failure of a read. What the walk of srv_BlockInvisibleConnectionCheck
// passes over as no invisible connection (another kind, a record too short)
// counts none here too.
std::uint32_t invisibleAmong(std::uint16_t t, const std::uint64_t* ids, std::uint32_t count, std::int32_t* invisible) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const void* c = nullptr;
    std::uint32_t r = readRec(t, ids[i], OK_CONNECTION, rec::connection::kSize, &c);
    if (r == RES_NOT_FOUND || r == RES_WRONG_KIND || r == RES_DB_INCONSISTENT) continue;
    if (r) return r;
    if (rec::connection::connType.get(c) & SRV_CONN_INVISIBLE) {
      *invisible = 1;
      return 0;
    }
  }
  return 0;
}

// srv_BlockInvisibleConnectionLinksGet past its answer for a block without
// connections given while no fault is armed.
[[gnu::noinline]] std::uint64_t invisibleConnectionLinks(std::uint16_t t, std::uint16_t kind, std::int32_t* invisible,
                                                         std::uint64_t linksWord, const std::uint64_t* ids,
                                                         std::uint32_t count) {
  MORRIN_INJECT("srv_BlockInvisibleConnectionGet", F_INVISIBLE_GET);
  if (!invisible) return fail(TMS_BAD_ARGUMENT, F_INVISIBLE_GET);
  *invisible = 0;
  if (std::uint32_t e = invisibleKind(kind)) return fail(e, F_INVISIBLE_GET);
  if (std::uint32_t e = eid(linksWord)) return fail(e, F_INVISIBLE_GET);
  if (!ids && count) return fail(TMS_BAD_ARGUMENT, F_INVISIBLE_GET);
  return fail(invisibleAmong(t, ids, count, invisible), F_INVISIBLE_GET);
}

}  // namespace

// Adds a parameter type to a block type (its counters follow) or to a STRUCT
// data type, after previous (the owner: first; 0: last).
std::uint32_t paraTypeAdd(std::uint16_t t, std::uint64_t owner, const char* name, std::uint8_t direction,
                          std::uint16_t dataType, std::uint16_t length, const char* defaultValue,
                          std::uint64_t previous, std::uint64_t* paraType, bool tailNameFree, bool namedType) {
  if (!paraType) return TMS_BAD_ARGUMENT;
  std::uint16_t ownerKind = kindOf(owner);
  const void* typeRec = nullptr;
  if (ownerKind == OK_STRUCT_TYPE) {
    if (std::uint32_t e = readRec(t, owner, OK_STRUCT_TYPE, 0, &typeRec)) return e;
  } else if (ownerKind != OK_BLOCK_TYPE || readRec(t, owner, OK_BLOCK_TYPE, bt::kSize, &typeRec)) {
    return RES_NOT_BLOCK_TYPE;
  }
  if (std::uint32_t e = identifierRefusal(name, pt::name.width)) return e;
  // 42, 58 and 82 are the IEC view's codes without a value of their own (42
  // keeps a length); an item of a declared type has none either.
  bool valueless = dataType == 34 || dataType == 35 || dataType == 80 || dataType == SRV_DT_STRUCT ||
                   dataType == 42 || dataType == 58 || dataType == 82 || (namedType && dataType == SRV_DT_NAMED);
  // Members of a STRUCT data type may have no direction.
  bool directionOk = (direction >= 1 && direction <= 3) || (direction == 0 && ownerKind == OK_STRUCT_TYPE);
  if (!directionOk || !(knownDataType(dataType) || valueless || dataType == 33)) return RES_INVALID_VALUE;
  if (dataType == 33) length = SRV_STRING_MAX;
  if ((dataType == SRV_DT_STRING || dataType == 33) && (length == 0 || length > SRV_STRING_MAX))
    return RES_INVALID_VALUE;
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &members)) return e;
  if (members.size() >= kMaxParaTypes) return RES_TOO_MANY_PARA_TYPES;
  bool previousFound = previous == 0 || previous == owner;
  for (std::uint64_t p : members) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, p, OK_PARA_TYPE, pt::kSize, &r)) return e;
    if (pt::name.equals(r, name) && !(tailNameFree && previousFound && previous != 0)) return SRV_NAME_IN_USE;
    if (p == previous) previousFound = true;
  }
  if (!previousFound) return RES_INVALID_VALUE;
  std::uint16_t valueType = dataType == 33 ? SRV_DT_STRING : dataType;
  std::string stored = valueless ? std::string() : iecDefault(valueType);
  if (!valueless && defaultValue && *defaultValue)
    if (std::uint32_t e = toIec(valueType, length, defaultValue, &stored)) return e;

  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA_TYPE, pt::kSize, owner, &id))) return e;
  std::uint64_t after = previous;  // the owner: first; 0: last
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_TYPE_MEMBER, id, after, owner, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_PARA_TYPE, pt::kSize, &r)) return e;
  pt::name.set(r, name);
  pt::direction.set(r, direction);
  pt::dataType.set(r, dataType);
  pt::length.set(r, static_cast<std::int16_t>(dataType == SRV_DT_STRING || dataType == 33 || dataType == 42 ? length : 0));
  pt::visible.set(r, 1);
  pt::iecValue.set(r, stored.c_str());
  {  // the short value field holds the first 19 characters of the value
    std::uint8_t shortValue[20] = {};
    std::memcpy(shortValue, stored.data(), std::min<std::size_t>(stored.size(), 19));
    std::memcpy(static_cast<std::uint8_t*>(r) + pt::value.off, shortValue, sizeof shortValue);
  }
  *paraType = id;
  return ownerKind == OK_BLOCK_TYPE ? typeCountsUpdate(t, owner) : 0;
}

std::uint64_t blockTypeMake(std::uint16_t t, std::uint64_t cpu, const char* name, std::uint8_t typeKind,
                            const char* comment, std::uint64_t* blockType) {
  BlockTypeSetRecord record;
  std::memset(&record, 0, sizeof record);
  if (name && strnlen(name, sizeof record.name + 1) > sizeof record.name) return answer(SRV_NAME_TOO_LONG, F_TYPE_CREATE);
  if (comment && strnlen(comment, sizeof record.comment + 1) > sizeof record.comment)
    return answer(RES_INVALID_VALUE, F_TYPE_CREATE);
  if (name) std::memcpy(record.name, name, strnlen(name, sizeof record.name));
  if (comment) std::memcpy(record.comment, comment, strnlen(comment, sizeof record.comment));
  record.typeClass = typeKind;
  return srv_BlockTypeCreate(t, cpu, &record, nullptr, blockType);
}

// Writes a block type's counters and cached name lengths from its parameter types.
std::uint32_t typeCountsUpdate(std::uint16_t t, std::uint64_t blockType) {
  void* tr = nullptr;
  if (std::uint32_t e = writeRec(t, blockType, OK_BLOCK_TYPE, bt::kSize, &tr)) return e;
  PinCounts c;
  if (std::uint32_t e = pinCounts(t, blockType, &c)) return e;
  bt::paraCount.set(tr, c.all);
  bt::inputs.set(tr, c.in);
  bt::outputs.set(tr, c.out);
  bt::inOuts.set(tr, c.inOut);
  bt::visibleInputs.set(tr, c.visIn);
  bt::visibleOutputs.set(tr, c.visOut);
  bt::visibleInOuts.set(tr, c.visInOut);
  bt::paraTypeLen1.set(tr, c.len1);
  bt::paraTypeLen2.set(tr, c.len2);
  return 0;
}

std::uint32_t typeCountersUpdate(std::uint16_t t, std::uint64_t type) {
  // A STRUCT type keeps no counters.
  return kindOf(type) == OK_BLOCK_TYPE ? typeCountsUpdate(t, type) : 0;
}

std::uint32_t blockCountersUpdate(std::uint16_t t, std::uint64_t block) {
  PinCounts c;
  if (std::uint32_t e = pinCounts(t, block, &c)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, block, OK_BLOCK, bl::kSize, &r)) return e;
  bl::geomA1.set(r, c.visIn);
  bl::geomA2.set(r, c.visOut);
  bl::geomA3.set(r, c.visInOut);
  bl::geomB1.set(r, c.len1);
  bl::geomB2.set(r, c.len2);
  bl::paraTypeLen1.set(r, c.len1);
  bl::paraTypeLen2.set(r, c.len2);
  return 0;
}

std::uint32_t paraOfTypeMake(std::uint16_t t, std::uint64_t container, std::uint64_t paraType, std::uint64_t after,
                             std::uint64_t* made, int depth) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return e;
  char value[257];
  pt::iecValue.get(r, value, sizeof value);
  std::uint64_t para = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, container, &para))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, para, after, container, 0))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, para, OK_PARA, rec::para::kSize, &w)) return e;
  rec::para::paraTypeId.set(w, paraType);
  rec::para::flags.set(w, 0);
  rec::para::value.set(w, value);
  if (made) *made = para;
  return structElementsMake(t, para, paraType, depth);
}

std::uint32_t structElementsMake(std::uint16_t t, std::uint64_t para, std::uint64_t paraType, int depth) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return e;
  if (pt::dataType.get(r) != SRV_DT_STRUCT) return 0;
  const std::uint64_t structType = pt::structTypeId.get(r);
  const bool named = kindOf(structType) == OK_STRUCT_TYPE;
  // The elements are the members of the STRUCT type it names or, for a
  // structure the type holds alone (a sequencer's data), the parameter types
  // under it.
  std::vector<std::uint64_t> members;
  if (named) {
    members = childrenOf(t, LK_TYPE_MEMBER, structType);
  } else {
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, paraType, &members)) return e;
    if (members.empty()) return 0;
  }
  // A STRUCT type that holds itself, directly or further down, has no end.
  if (depth >= kMaxStructDepth) return RES_DB_INCONSISTENT;
  std::uint64_t after = 0;
  for (std::uint64_t member : members) {
    if (kindOf(member) != OK_PARA_TYPE) continue;
    std::uint64_t element = 0;
    if (std::uint32_t e = paraOfTypeMake(t, para, member, after, &element, depth + 1)) return e;
    after = element;
  }
  if (!named) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, para, OK_PARA, rec::para::kSize, &w)) return e;
  rec::para::structRef.set(w, structType);
  return 0;
}

std::uint32_t blockKeyText(std::uint16_t t, std::uint64_t block, const char* typeName, std::string* key) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return e;
  char name[bl::name.width + 1];
  bl::name.get(r, name, sizeof name);
  std::uint64_t body = 0;
  if (std::uint32_t e = eid(tms_PcLinkParentGet(t, LK_CONTENT, block, &body))) return e;
  *key = blockOfTypeKey(typeName, name, body);
  return 0;
}

namespace {

// The block's type and that type's name.
std::uint32_t typeOfBlock(std::uint16_t t, std::uint64_t block, std::uint64_t* type, std::string* typeName) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return e;
  *type = bl::blockTypeId.get(r);
  const void* tr = nullptr;
  if (std::uint32_t e = readRec(t, *type, OK_BLOCK_TYPE, bt::kSize, &tr)) return e;
  char name[bt::name.width + 1];
  bt::name.get(tr, name, sizeof name);
  *typeName = name;
  return 0;
}

std::uint32_t blockKeyChange(std::uint16_t t, std::uint64_t block, bool put) {
  std::uint64_t type = 0;
  std::string typeName, key;
  if (std::uint32_t e = typeOfBlock(t, block, &type, &typeName)) return e;
  if (std::uint32_t e = blockKeyText(t, block, typeName.c_str(), &key)) return e;
  return put ? eid(tms_KeySet(t, type, KK_BLOCK_OF_TYPE, key.c_str(), block))
             : eid(tms_KeyDelete(t, type, KK_BLOCK_OF_TYPE, key.c_str(), block));
}

}  // namespace

std::uint32_t blockKeyPut(std::uint16_t t, std::uint64_t block) { return blockKeyChange(t, block, true); }
std::uint32_t blockKeyDrop(std::uint16_t t, std::uint64_t block) { return blockKeyChange(t, block, false); }

namespace {

// Deletes a block with everything below it in one nested transaction; an
// unplaced block of a Jix chart leaves the chart's count of unplaced blocks.
// Answers under the caller's function id fid.
std::uint64_t blockDeepDelete(std::uint16_t t, std::uint64_t block, std::int32_t fid) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return fail(e == RES_WRONG_KIND ? RES_NOT_BLOCK : e, fid);
  bool unplaced = bl::posUndefined.get(r) != 0;
  std::uint64_t body = parentOf(t, LK_CONTENT, block);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  if (unplaced && kindOf(body) == OK_JIX_BODY)
    if (std::uint32_t e = addUnplaced(n.t(), body, -1)) return fail(e, fid);
  if (std::uint32_t e = deleteBlock(n.t(), block)) return fail(e, fid);
  return fail(n.commit(), fid);
}

}  // namespace

extern "C" {

void srv_BlockOfTypeKeyText(const char* typeName, const void* key, char* text) {
  if (!text) return;
  std::memset(text, 0, TMS_KEY_MAX + 1);
  if (!typeName || !key) return;
  const auto* v = static_cast<const std::uint8_t*>(key);
  std::size_t typeLen = strnlen(typeName, bt::name.width);
  std::size_t nameLen = strnlen(reinterpret_cast<const char*>(v), 16);
  std::uint64_t body = 0;
  std::memcpy(&body, v + 16, sizeof body);
  std::string out(typeName, typeLen);
  out += TMS_KEY_SEP;
  out.append(reinterpret_cast<const char*>(v), nameLen);
  out += TMS_KEY_SEP;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(body));
  out += hex;
  std::memcpy(text, out.data(), out.size());
}

uint64_t srv_BlockTypeCreate(uint16_t t, uint64_t cpu, const BlockTypeSetRecord* record, const char* text,
                             uint64_t* blockType) {
  MORRIN_INJECT("srv_BlockTypeCreate", F_TYPE_CREATE);
  (void)text;  // the address text of the header: a new type has no resource yet
  if (!record || !blockType) return fail(TMS_BAD_ARGUMENT, F_TYPE_CREATE);
  std::uint64_t program = programOf(t, cpu);
  if (!program) return fail(RES_NOT_CPU, F_TYPE_CREATE);
  char name[bt::name.width + 2] = {};
  std::memcpy(name, record->name, sizeof record->name);
  char comment[bt::comment.width + 1] = {};
  std::memcpy(comment, record->comment, sizeof record->comment);
  if (std::uint32_t e = identifierRefusal(name, bt::name.width, true)) return fail(e, F_TYPE_CREATE);
  std::int32_t graphic = record->flag465 ? record->flag465 : 1;
  std::uint64_t holder = 0;
  std::uint32_t exists = eid(srv_ObjectNameExist(t, name, OK_BLOCK_TYPE, program, &holder));
  if (exists == SRV_NAME_EXISTS) return fail(SRV_NAME_IN_USE, F_TYPE_CREATE);
  if (exists != SRV_NAME_FREE) return fail(exists, F_TYPE_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TYPE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_BLOCK_TYPE, bt::kSize, program, &id))) return fail(e, F_TYPE_CREATE);
  // A new type belongs to no family (srv_BlockTypeFamilySet puts it under one).
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_BLOCK_TYPE, program, name, id)) return fail(e, F_TYPE_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_BLOCK_TYPE, bt::kSize, &r)) return fail(e, F_TYPE_CREATE);
  bt::name.set(r, name);
  bt::comment.set(r, comment);
  bt::typeKind.set(r, static_cast<std::uint8_t>(record->typeClass));
  bt::graphicType.set(r, static_cast<std::uint8_t>(graphic));
  bt::flagC.set(r, record->flag446);
  bt::flagA.set(r, record->flag444);
  bt::renameAllowed.set(r, 1);
  std::uint8_t stamp[6];
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return fail(e, F_TYPE_CREATE);
  bt::stamp.set(r, stamp);
  if (record->typeMc) {
    char mc[4];
    std::snprintf(mc, sizeof mc, "%u", static_cast<unsigned>(record->typeMc));
    if (std::uint32_t e = eid(srv_AttrSet(n.t(), id, "Y5_m_c", mc))) return fail(e, F_TYPE_CREATE);
  }
  if (std::uint32_t e = n.commit()) return fail(e, F_TYPE_CREATE);
  *blockType = id;
  return 0;
}

uint64_t srv_SfcTypeCreate(uint16_t t, uint64_t cpu, const char* name, const char* comment, uint64_t* sfcType) {
  MORRIN_INJECT("srv_SfcTypeCreate", F_SFC_TYPE_CREATE);
  if (!name || !sfcType) return fail(TMS_BAD_ARGUMENT, F_SFC_TYPE_CREATE);
  // A system type (a name beginning with '@') is the runtime's own, never an
  // SFC type of the user's.
  if (name[0] == '@') return fail(SRV_NAME_REFUSED, F_SFC_TYPE_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SFC_TYPE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(blockTypeMake(n.t(), cpu, name, 1, comment, &id))) return fail(e, F_SFC_TYPE_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_BLOCK_TYPE, bt::kSize, &r)) return fail(e, F_SFC_TYPE_CREATE);
  bt::typeClass.set(r, 1);
  if (std::uint32_t e = n.commit()) return fail(e, F_SFC_TYPE_CREATE);
  *sfcType = id;
  return 0;
}

uint64_t srv_BlockTypeIdGet(uint16_t t, uint64_t cpu, const char* name, uint64_t* blockType) {
  MORRIN_INJECT("srv_BlockTypeIdGet", F_TYPE_ID);
  if (!name || !blockType) return fail(TMS_BAD_ARGUMENT, F_TYPE_ID);
  *blockType = 0;
  std::uint64_t program = programOf(t, cpu);
  if (!program && kindOf(cpu) != OK_NONE && kindOf(cpu) != OK_PROJECT)
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, cpu, 2, &program)); e && !isNone(e)) return fail(e, F_TYPE_ID);
  if (!program) return fail(RES_NOT_CPU, F_TYPE_ID);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, program, KK_BLOCK_TYPE, name, nullptr, &id));
  if (e) return fail(e == TMS_KEY_NOT_FOUND ? SRV_NOT_FOUND : e, F_TYPE_ID);
  *blockType = id;
  return 0;
}

uint64_t srv_BlockCreate(uint16_t t, uint64_t chart, uint64_t blockType, const char* name, uint16_t chartNumber,
                         uint16_t posX, uint16_t posY, uint64_t* block, int32_t runEntry) {
  MORRIN_INJECT("srv_BlockCreate", F_BLOCK_CREATE);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_BLOCK_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BLOCK_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = createBlock(n.t(), chart, blockType, name, chartNumber, posX, posY, nullptr, &id))
    return fail(e, F_BLOCK_CREATE);
  bool runs = false;
  if (runEntry)
    if (std::uint32_t e = runEntryWanted(n.t(), blockType, id, &runs)) return fail(e, F_BLOCK_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_BLOCK_CREATE);
  *block = id;
  return runs ? fail(SRV_BLOCK_RUN_ENTRY, F_BLOCK_CREATE) : 0;
}

uint64_t srv_JixEleDeepDelete(uint16_t t, uint64_t object, int32_t mode) {
  MORRIN_INJECT("srv_JixEleDeepDelete", F_DEEP_DELETE);
  if (mode != 0 && mode != 1) return fail(RES_INVALID_VALUE, F_DEEP_DELETE);
  return blockDeepDelete(t, object, F_DEEP_DELETE);
}

uint64_t srv_BlockDelete(uint16_t t, uint64_t block) {
  MORRIN_INJECT("srv_BlockDelete", F_BLOCK_DELETE);
  return blockDeepDelete(t, block, F_BLOCK_DELETE);
}

uint64_t srv_ParaTypeLenGet(uint16_t t, uint64_t object, uint8_t* len1, uint8_t* len2) {
  MORRIN_INJECT("srv_ParaTypeLenGet", F_TYPE_LEN);
  if (!len1 || !len2) return fail(TMS_BAD_ARGUMENT, F_TYPE_LEN);
  *len1 = *len2 = 0;
  PinCounts c;
  if (std::uint32_t e = pinCounts(t, object, &c)) return fail(e, F_TYPE_LEN);
  *len1 = c.len1;
  *len2 = c.len2;
  return 0;
}

uint64_t srv_BlockTypesParaTypeLenUpdate(uint16_t t, uint64_t program, int32_t first, int32_t second) {
  MORRIN_INJECT("srv_BlockTypesParaTypeLenUpdate", F_LEN_UPDATE);
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_LEN_UPDATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LEN_UPDATE);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t type = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(n.t(), mode, program, KK_BLOCK_TYPE, "", cursor, nullptr, &type));
    if (e == TMS_KEY_END) break;
    if (e != 0 && e != TMS_KEY_LAST) return fail(e, F_LEN_UPDATE);
    std::uint8_t len1 = 0, len2 = 0;
    if (std::uint64_t r = srv_ParaTypeLenGet(n.t(), type, &len1, &len2); eid(r)) return r;
    void* w = nullptr;
    if (std::uint32_t we = writeRec(n.t(), type, OK_BLOCK_TYPE, rec::block_type::kSize, &w)) return fail(we, F_LEN_UPDATE);
    if (first) rec::block_type::paraTypeLen1.set(w, len1);
    if (second) rec::block_type::paraTypeLen2.set(w, len2);
    if (e == TMS_KEY_LAST) break;
  }
  return fail(n.commit(), F_LEN_UPDATE);
}

uint64_t srv_BlockIoCount(uint16_t t, uint64_t object, uint16_t counts[7]) {
  MORRIN_INJECT("srv_BlockIoCount", F_IO_COUNT);
  if (!counts) return fail(TMS_BAD_ARGUMENT, F_IO_COUNT);
  PinCounts c;
  if (std::uint32_t e = pinCounts(t, object, &c)) return fail(e, F_IO_COUNT);
  std::uint16_t v[7] = {c.all, c.in, c.out, c.inOut, c.visIn, c.visOut, c.visInOut};
  std::memcpy(counts, v, sizeof v);
  return 0;
}

uint64_t srv_BlockBreakPointsCount(uint16_t t, uint64_t block, uint16_t* count) {
  MORRIN_INJECT("srv_BlockBreakPointsCount", F_BREAKPOINTS);
  if (!count) return fail(TMS_BAD_ARGUMENT, F_BREAKPOINTS);
  *count = 0;
  if (kindOf(block) != OK_BLOCK) return fail(kindOf(block) == OK_NONE ? RES_NOT_FOUND : RES_NOT_BLOCK, F_BREAKPOINTS);
  // A breakpoint is tied to a run-sequence element of the block. A failed
  // walk counts nothing (the failure is noted).
  std::uint16_t n = 0;
  std::uint32_t e = eachChild(t, LK_PROC_SEQ_ELEM, block, [&](std::uint64_t element) {
    std::uint64_t breakpoint = 0;
    if (eid(tms_InverseLinkGet(t, ILK_BREAKPOINT_BLOCK, element, &breakpoint)) == 0 &&
        kindOf(breakpoint) == OK_BREAKPOINT)
      ++n;
  });
  if (e) noteFailure(e);
  else *count = n;
  return 0;
}

uint64_t srv_BlockInvisibleConnectionCheck(uint16_t t, uint64_t object, int32_t* invisible) {
  MORRIN_INJECT("srv_BlockInvisibleConnectionCheck", F_INVISIBLE);
  if (!invisible) return fail(TMS_BAD_ARGUMENT, F_INVISIBLE);
  *invisible = 0;
  std::uint16_t k = kindOf(object);
  if (k != OK_BLOCK && k != OK_JIX_BODY && k != OK_SFC_BODY) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_INVISIBLE);
  // A connection's record that cannot be read is no invisible connection; a
  // read that failed (a short record included) is noted by readRec (it is no
  // answer "none").
  auto invisibleConnection = [&](std::uint64_t connection) {
    const void* c = nullptr;
    std::uint32_t e = readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &c);
    return e == 0 && (rec::connection::connType.get(c) & SRV_CONN_INVISIBLE) != 0;
  };
  // A failed walk of a parameter's connections counts none of them; a failed
  // walk of the parameters finds nothing (each failure is noted).
  std::int32_t found = 0;
  std::uint32_t e = eachChild(t, LK_CONTENT, object, [&](std::uint64_t para) {
    if (kindOf(para) != OK_PARA) return;
    std::int32_t leaving = 0;
    std::uint32_t ce = eachChild(t, LK_CONNECTION, para, [&](std::uint64_t c) {
      if (invisibleConnection(c)) leaving = 1;
    });
    if (ce) noteFailure(ce);
    else if (leaving) found = 1;
    std::uint64_t feeding = 0;
    std::uint32_t fe = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
    if (fe == 0 && invisibleConnection(feeding)) found = 1;
    else if (!isNone(fe)) noteFailure(fe);
  });
  if (e) noteFailure(e);
  else *invisible = found;
  return 0;
}

uint64_t srv_BlockInvisibleConnectionGet(uint16_t t, uint64_t object, int32_t* invisible) {
  MORRIN_INJECT("srv_BlockInvisibleConnectionGet", F_INVISIBLE_GET);
  if (!invisible) return fail(TMS_BAD_ARGUMENT, F_INVISIBLE_GET);
  *invisible = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_INVISIBLE_GET);
  if (std::uint32_t e = invisibleKind(k)) return fail(e, F_INVISIBLE_GET);
  // The connections leaving each parameter and the one feeding it, in one
  // store call; most parameters have none, and then nothing more is read.
  std::uint64_t room[32];
  std::vector<std::uint64_t> more;
  std::uint64_t* ids = room;
  std::uint32_t count = 0;
  std::uint32_t e = eid(tms_PcLinkChildLinksGet(t, LK_CONTENT, object, OK_PARA, LK_CONNECTION, ILK_CONNECTION_SINK,
                                                room, 32, &count));
  if (!e && count > 32) {
    more.resize(count);
    ids = more.data();
    e = eid(tms_PcLinkChildLinksGet(t, LK_CONTENT, object, OK_PARA, LK_CONNECTION, ILK_CONNECTION_SINK, ids, count,
                                    &count));
    if (!e && count > more.size()) e = RES_DB_INCONSISTENT;  // nothing changes between the two reads
  }
  if (e) return fail(e, F_INVISIBLE_GET);
  return fail(invisibleAmong(t, ids, count, invisible), F_INVISIBLE_GET);
}

uint64_t srv_BlockInvisibleConnectionLinksGet(uint16_t t, uint16_t kind, int32_t* invisible, uint64_t linksWord,
                                              const uint64_t* ids, uint32_t count) {
  // A block whose parameters have no connections (most of them) is answered
  // at once: nothing is read and nothing noted, so with no fault armed and no
  // call counted it is given here, without the server call's frame (the rest
  // keeps its own, out of line, so that this answer saves no registers).
  if (count == 0 && linksWord == 0 && !injectionOn && invisible && invisibleKind(kind) == 0) {
    *invisible = 0;
    return 0;
  }
  return invisibleConnectionLinks(t, kind, invisible, linksWord, ids, count);
}

uint64_t srv_ProcSeqElemTaskAssignGet(uint16_t t, uint64_t element, uint64_t* other, uint64_t* runGroup,
                                      uint64_t* task, void* record) {
  MORRIN_INJECT("srv_ProcSeqElemTaskAssignGet", F_TASK_ASSIGN);
  if (!other || !runGroup || !task || !record) return fail(TMS_BAD_ARGUMENT, F_TASK_ASSIGN);
  namespace pse = rec::proc_seq_elem;
  const void* e = nullptr;
  if (std::uint32_t r = readRec(t, element, OK_PROC_SEQ_ELEM, pse::kSize, &e)) return fail(r, F_TASK_ASSIGN);
  std::memset(record, 0, SRV_TASK_ASSIGN_SIZE);
  *other = parentOf(t, LK_PROC_SEQ_ELEM, element);
  std::uint64_t container = parentOf(t, LK_RUN_SEQ, element);
  *runGroup = 0;
  *task = 0;
  for (std::uint64_t up = container; up; up = parentOf(t, LK_RUN_SEQ, up)) {
    if (kindOf(up) == OK_PROC_GROUP && !*runGroup) *runGroup = up;
    if (kindOf(up) == OK_AS_TASK) {
      *task = up;
      break;
    }
  }
  auto* out = static_cast<std::uint8_t*>(record);
  const void* r = nullptr;
  if (*task && readRec(t, *task, OK_AS_TASK, rec::as_task::kSize, &r) == 0)
    rec::as_task::name.get(r, reinterpret_cast<char*>(out), 23);
  if (*runGroup && readRec(t, *runGroup, OK_PROC_GROUP, rec::proc_group::kSize, &r) == 0)
    rec::proc_group::name.get(r, reinterpret_cast<char*>(out + 23), 23);
  // The element's place and its container's length, found from the element
  // outwards (a few steps for one just appended).
  std::uint32_t place = 0, count = 0;
  if (std::uint32_t x = childPlaceGet(t, LK_RUN_SEQ, container, element, &place, &count)) {
    noteFailure(x);
    place = count = 0;
  }
  std::uint16_t values[5] = {pse::attribute.get(e), pse::phase.get(e), pse::reduction.get(e),
                             static_cast<std::uint16_t>(place), static_cast<std::uint16_t>(count)};
  std::memcpy(out + 46, values, sizeof values);
  return 0;
}

}  // extern "C"

namespace {

// The first of an object's resource children (LK_RESOURCE_OWNER) of a kind,
// or 0.
std::uint32_t resourceChildGet(std::uint16_t t, std::uint64_t object, std::uint16_t kind, std::uint64_t* child) {
  *child = 0;
  return eachResourceChild(t, object, [&](std::uint64_t c, bool* stop) -> std::uint32_t {
    if (kindOf(c) == kind) {
      *child = c;
      *stop = true;
    }
    return 0;
  });
}

// The usage state (origin byte) of a compiled block or DB; 0 for other kinds.
std::uint32_t y5OriginGet(std::uint16_t t, std::uint64_t block, std::int32_t* origin) {
  *origin = 0;
  std::uint16_t kind = kindOf(block);
  const void* r = nullptr;
  switch (kind) {
    case OK_Y5_DB:
      if (std::uint32_t e = readRec(t, block, kind, rec::y5_db::kSize, &r)) return e;
      *origin = rec::y5_db::origin.get(r);
      return 0;
    case OK_Y5_OB:
      if (std::uint32_t e = readRec(t, block, kind, rec::y5_ob::kSize, &r)) return e;
      *origin = rec::y5_ob::origin.get(r);
      return 0;
    case OK_Y5_FC:
      if (std::uint32_t e = readRec(t, block, kind, rec::y5_fc::kSize, &r)) return e;
      *origin = rec::y5_fc::origin.get(r);
      return 0;
    default: return 0;
  }
}

// Where a variable of an object lives: the first of its DB elements (resource
// children) that is no slot of a force pool DB, with the DB's number, the
// element's byte offset and bit. element 0 when it has none.
struct VarPlace {
  std::uint64_t element = 0;
  std::uint64_t db = 0;
  std::uint16_t dbNumber = 0, byteOffset = 0;
  std::uint8_t bit = 0;
  std::int32_t dbOrigin = 0;
};
// The place of element, an element of db (record d) that is no pool slot.
std::uint32_t varPlaceSet(std::uint16_t t, std::uint64_t element, std::uint64_t db, const void* d, VarPlace* v) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r)) return e;
  v->element = element;
  v->db = db;
  v->dbNumber = rec::y5_db::number.get(d);
  v->dbOrigin = rec::y5_db::origin.get(d);
  v->byteOffset = rec::y5_db_elem::position.get(r);
  v->bit = rec::y5_db_elem::bit.get(r);
  return 0;
}
std::uint32_t varPlaceGet(std::uint16_t t, std::uint64_t object, VarPlace* v) {
  *v = VarPlace{};
  return eachResourceChild(t, object, [&](std::uint64_t child, bool* stop) -> std::uint32_t {
    if (kindOf(child) != OK_Y5_DB_ELEMENT) return 0;
    std::uint64_t db = 0;
    const void* d = nullptr;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, child, &db)) return e;
    if (!db) return 0;
    if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return e;
    if (rec::y5_db::dbKind.get(d) == 2) return 0;
    *stop = true;
    return varPlaceSet(t, child, db, d, v);
  });
}

// The compiled DBs an object holds (its resource children of kind OK_Y5_DB),
// in the order made.
std::uint32_t resourceDbsGet(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* dbs) {
  dbs->clear();
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &children)) return e;
  for (std::uint64_t c : children)
    if (kindOf(c) == OK_Y5_DB) dbs->push_back(c);
  return 0;
}

// The data-type code of a parameter (its parameter type's) or of an operand.
std::uint32_t dataTypeOf(std::uint16_t t, std::uint64_t object, std::int32_t* code) {
  *code = 0;
  const void* r = nullptr;
  if (kindOf(object) == OK_PRIM_EXPR) {
    if (std::uint32_t e = readRec(t, object, OK_PRIM_EXPR, rec::prim_expr::kSize, &r)) return e;
    *code = rec::prim_expr::dataType.get(r);
    return 0;
  }
  if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &r)) return e;
  std::uint64_t type = rec::para::paraTypeId.get(r);
  if (!type) return 0;
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, &r)) return e;
  *code = rec::para_type::dataType.get(r);
  return 0;
}

// The run resources the FC of a task or runtime group keeps.
std::uint32_t runResources(std::uint16_t t, std::uint64_t fc, SrvResourceDescriptor* a, SrvResourceDescriptor* b) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, fc, OK_Y5_FC, rec::y5_fc::kSize, &r)) return e;
  std::memcpy(a, rec::y5_fc::runResourceA.get(r), sizeof *a);
  std::memcpy(b, rec::y5_fc::runResourceB.get(r), sizeof *b);
  return 0;
}

// The mapping of objects other than block types, by their kind (the caller
// looked it up).
std::uint32_t mappingByKind(std::uint16_t t, std::uint64_t object, std::uint16_t kind, SrvMappingResults* m) {
  std::uint64_t id = 0;
  std::uint16_t number = 0;
  switch (kind) {
    case OK_AS_TASK: {
      // A task: its OB, and the FC generated for it.
      if (std::uint32_t e = resourceChildGet(t, object, OK_Y5_OB, &id)) return e;
      if (id) {
        if (std::uint32_t e = y5NumberGet(t, id, &number)) return e;
        m->mapped = 1;
        m->mappedObjectId = id;
        m->part.task.number = number;
      }
      if (std::uint32_t e = resourceChildGet(t, object, OK_Y5_FC, &id)) return e;
      if (id) {
        if (std::uint32_t e = y5NumberGet(t, id, &number)) return e;
        m->mapped = 1;
        m->part.task.fcId = id;
        m->part.task.fcNumber = number;
        if (std::uint32_t e = runResources(t, id, &m->part.task.resourceA, &m->part.task.resourceB)) return e;
      }
      // The task's variable: its DB element.
      VarPlace v;
      if (std::uint32_t e = varPlaceGet(t, object, &v)) return e;
      if (m->mapped && v.element) {
        m->part.task.varDbNumber = v.dbNumber;
        m->part.task.varByteOffset = v.byteOffset;
        m->part.task.varBit = v.bit;
        m->part.task.varDataType = SRV_DT_BOOL;
      }
      if (m->mapped) return 0;
      break;
    }
    case OK_PROC_GROUP:
      // A runtime group: the FC generated for it.
      if (std::uint32_t e = resourceChildGet(t, object, OK_Y5_FC, &id)) return e;
      if (id) {
        if (std::uint32_t e = y5NumberGet(t, id, &number)) return e;
        m->mapped = 1;
        m->mappedObjectId = id;
        m->part.group.fcNumber = number;
        if (std::uint32_t e = y5OriginGet(t, id, &m->part.group.fcOrigin)) return e;
        if (std::uint32_t e = runResources(t, id, &m->part.group.resourceA, &m->part.group.resourceB)) return e;
        // The group's enable variable: its DB element.
        VarPlace v;
        if (std::uint32_t e = varPlaceGet(t, object, &v)) return e;
        if (v.element) {
          m->part.group.varDbNumber = v.dbNumber;
          m->part.group.varByteOffset = v.byteOffset;
          m->part.group.varBit = v.bit;
          m->part.group.varDataType = SRV_DT_BOOL;
        }
        return 0;
      }
      break;
    case OK_PARA: {
      // A parameter: its compiled objects, the data-block elements among its
      // resource children that are no slots of a force pool DB (DB kind 2).
      // One pass finds both and, on the way, where the first of them lies
      // (the first such element in a DB: varPlaceGet's answer).
      std::uint64_t found[2] = {};
      int n = 0;
      VarPlace v;
      std::uint32_t e = eachResourceChild(t, object, [&](std::uint64_t child, bool* stop) -> std::uint32_t {
        if (kindOf(child) != OK_Y5_DB_ELEMENT) return 0;
        std::uint64_t db = 0;
        const void* r = nullptr;
        if (std::uint32_t x = parentGet(t, LK_CONTENT, child, &db)) return x;
        if (db) {
          if (std::uint32_t x = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return x;
          if (rec::y5_db::dbKind.get(r) == 2) return 0;
        }
        // Past the second, only the place can still be missing.
        if (n < 2) found[n++] = child;
        if (db && !v.element)
          if (std::uint32_t x = varPlaceSet(t, child, db, r, &v)) return x;
        *stop = n == 2 && v.element;
        return 0;
      });
      if (e) return e;
      if (!n) return 0;
      m->mapped = 1;
      m->mappedObjectId = found[0];
      m->part.para.compiledA = found[0];
      m->part.para.compiledB = found[1];
      // Where the first element lies.
      if (v.element == found[0]) {
        m->part.para.dbNumber16 = v.dbNumber;
        m->part.para.dbNumber = v.dbNumber;
        m->part.para.byteOffset = v.byteOffset;
        m->part.para.bit = v.bit;
      }
      // Data type and length of its parameter type.
      const void* p = nullptr;
      if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return e;
      if (std::uint64_t type = rec::para::paraTypeId.get(p)) {
        const void* pt = nullptr;
        if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, &pt)) return e;
        m->part.para.dataType = rec::para_type::dataType.get(pt);
        m->part.para.length = sizeOfType(rec::para_type::dataType.get(pt), rec::para_type::length.get(pt));
      }
      return 0;
    }
    case OK_BLOCK: {
      // A block: its instance DB; an instance of an SFC type also lists the
      // DBs of its sequences (DB kind 1): the count as it is, at most
      // SRV_MAPPING_LIST_MAX ids.
      // One pass over the resource children: the first DB is the instance DB.
      std::size_t listed = 0;
      std::uint32_t e = eachResourceChild(t, object, [&](std::uint64_t child, bool*) -> std::uint32_t {
        if (kindOf(child) != OK_Y5_DB) return 0;
        if (!id) id = child;
        const void* r = nullptr;
        if (std::uint32_t x = readRec(t, child, OK_Y5_DB, rec::y5_db::kSize, &r)) return x;
        if (rec::y5_db::dbKind.get(r) != 1) return 0;
        if (listed < SRV_MAPPING_LIST_MAX) {
          m->part.instance.dbIds[listed] = child;
          if (std::uint32_t x = y5NumberGet(t, child, &m->part.instance.dbNumbers[listed])) return x;
        }
        ++listed;
        return 0;
      });
      if (e) return e;
      if (listed > 0xFFFF) return RES_DB_INCONSISTENT;
      m->part.instance.count = static_cast<std::uint16_t>(listed);
      if (id) {
        if (std::uint32_t e = y5NumberGet(t, id, &number)) return e;
        m->mapped = 1;
        m->mappedObjectId = id;
        m->part.common.instanceDbNumber = number;
        return y5OriginGet(t, id, &m->part.instance.instanceDbOrigin);
      }
      if (listed) m->mapped = 1;
      return 0;
    }
    case OK_PRIM_EXPR: {
      // An operand: the DB element of the variable it stands for.
      VarPlace v;
      if (std::uint32_t e = varPlaceGet(t, object, &v)) return e;
      if (!v.element) return 0;
      m->mapped = 1;
      m->mappedObjectId = v.element;
      m->part.connectionEnd.value20 = v.dbNumber;
      m->part.connectionEnd.value30 = v.byteOffset;
      m->part.connectionEnd.byte32 = v.bit;
      m->part.connectionEnd.value36 = v.dbOrigin;
      return dataTypeOf(t, object, &m->part.connectionEnd.dataType);
    }
    default:
      break;
  }
  // Other objects: the first mapping object among their resource children.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &children)) return e;
  for (std::uint64_t child : children) {
    std::uint16_t k = kindOf(child);
    // A program's mapping object holds its generation state.
    bool mapping = (k >= OK_Y5_OB && k <= OK_Y5_DB_ELEMENT) || k == OK_Y5_OPERAND || k == OK_Q2_TASK_MAP ||
                   k == OK_Q2_BLOCK_MAP ||
                   (kind == OK_PROGRAM && (k == OK_Y5_MAPPING_RESULTS || k == OK_Q2_MAPPING_RESULTS));
    if (!mapping) continue;
    m->mapped = 1;
    m->mappedObjectId = child;
    if (kind == OK_PROGRAM && k == OK_Y5_MAPPING_RESULTS) {
      // A Y5 program: the block-number range of its mapping object.
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, child, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r)) return e;
      m->part.program.rangeLow = rec::y5_mapping::blockLow.get(r);
      m->part.program.rangeHigh = rec::y5_mapping::blockHigh.get(r);
    }
    if (kind == OK_SFC_BODY) {
      // An SFC body: the number of its resource, and the further compiled
      // blocks it is mapped onto with their numbers.
      if (std::uint32_t e = y5NumberGet(t, child, &number)) return e;
      m->part.common.resourceNumber = number;
      std::uint64_t ids[3] = {};
      if (std::uint32_t e = sfcBodyMappingIds(t, object, ids)) return e;
      std::uint16_t numbers[3] = {};
      for (int i = 0; i < 3; ++i)
        if (ids[i])
          if (std::uint32_t e = y5NumberGet(t, ids[i], &numbers[i])) return e;
      m->part.sfcBody.idA = ids[0];
      m->part.sfcBody.numberA = numbers[0];
      m->part.sfcBody.idB = ids[1];
      m->part.sfcBody.numberB = numbers[1];
      m->part.sfcBody.idC = ids[2];
      m->part.sfcBody.numberC = numbers[2];
      // Their usage states beside the numbers.
      std::int32_t* origins[3] = {&m->part.sfcBody.originA, &m->part.sfcBody.originB, &m->part.sfcBody.originC};
      for (int i = 0; i < 3; ++i)
        if (ids[i])
          if (std::uint32_t e = y5OriginGet(t, ids[i], origins[i])) return e;
      // The body's own variable: its DB element.
      VarPlace v;
      if (std::uint32_t e = varPlaceGet(t, object, &v)) return e;
      if (v.element) {
        m->part.sfcBody.varDbNumber = v.dbNumber;
        m->part.sfcBody.varDataType = SRV_DT_BOOL;
        m->part.sfcBody.varByteOffset = v.byteOffset;
        m->part.sfcBody.varBit = v.bit;
      }
    }
    if (kind == OK_PROC_SEQ_ELEM) {
      // A run-sequence element: the load state of its mapping object.
      std::int32_t state = 0;
      if (std::uint32_t e = eid(srv_StatesGet(t, child, &state))) return e;
      m->part.element.state = state;
    } else if (kind == OK_SFC_BODY) {
      if (std::uint32_t e = y5NumberGet(t, child, &m->part.sfcBody.mappedNumber); e && e != RES_WRONG_KIND) return e;
      if (std::uint32_t e = y5OriginGet(t, child, &m->part.sfcBody.mappedOrigin)) return e;
    } else if (kind == OK_SEQ && k == OK_Y5_DB) {
      // A named sequence: its data block.
      if (std::uint32_t e = y5NumberGet(t, child, &m->part.seq.dbNumber)) return e;
      if (std::uint32_t e = y5OriginGet(t, child, &m->part.seq.dbOrigin)) return e;
    }
    break;
  }
  return 0;
}

// Option 1 for a parameter: its force slots, the elements of pool DBs (DB
// kind 2) it holds, in the order made: the first is the force-active flag
// (+48), the second the force value (+88), each with the pool DB's number,
// the data type and size of its elements, the slot's position and bit.
std::uint32_t forceSlots(std::uint16_t t, std::uint64_t para, SrvMappingResults* m) {
  auto& p = m->part.para;
  p.compiledA = p.compiledB = 0;
  p.value60 = p.value78 = p.value100 = p.value118 = 0;
  p.dataType72 = p.dataType112 = 0;
  p.length76 = p.length116 = 0;
  p.byte80 = p.byte120 = 0;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, para, &children)) return e;
  int n = 0;
  for (std::uint64_t child : children) {
    if (n == 2 || kindOf(child) != OK_Y5_DB_ELEMENT) continue;
    std::uint64_t db = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, child, &db)) return e;
    if (!db) continue;
    const void* d = nullptr;
    const void* el = nullptr;
    if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return e;
    if (rec::y5_db::dbKind.get(d) != 2) continue;
    if (std::uint32_t e = readRec(t, child, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &el)) return e;
    if (n == 0) {
      p.compiledA = child;
      p.value60 = rec::y5_db::number.get(d);
      p.dataType72 = rec::y5_db::elemDataType.get(d);
      p.length76 = rec::y5_db::elemSize.get(d);
      p.value78 = rec::y5_db_elem::position.get(el);
      p.byte80 = rec::y5_db_elem::bit.get(el);
    } else {
      p.compiledB = child;
      p.value100 = rec::y5_db::number.get(d);
      p.dataType112 = rec::y5_db::elemDataType.get(d);
      p.length116 = rec::y5_db::elemSize.get(d);
      p.value118 = rec::y5_db_elem::position.get(el);
      p.byte120 = rec::y5_db_elem::bit.get(el);
    }
    ++n;
  }
  if (n) m->mapped = 1;
  return 0;
}

// The mapping results of an object into m (cleared): 0 or the error id of
// the failure.
std::uint32_t mappingOf(std::uint16_t t, std::uint64_t object, std::int32_t flag, SrvMappingResults* m) {
  // The object's kind, looked up once for every branch below.
  const std::uint16_t objectKind = kindOf(object);
  if (objectKind == OK_NONE) return RES_NOT_FOUND;
  // The objects of a Q2 program: from their Q2 maps (q2_program.cpp).
  std::uint64_t mapped = object;
  std::uint16_t mappedKind = objectKind;
  if (objectKind == OK_CPU) {
    if (std::uint32_t e = eid(srv_ReplicationIdGet(t, object, &mapped))) return e;
    if (std::uint32_t e = kindGet(mapped, &mappedKind)) return e;
  }
  bool q2 = false;
  if (std::uint32_t e = q2MappingFill(t, mapped, mappedKind, m, &q2)) return e;
  if (q2) return 0;
  if (objectKind == OK_BLOCK_TYPE) {
    // A block type: its controller resource (FB, FC, SFB, SFC), the resource
    // kind and number, and the mapping kind stored with the type.
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_BLOCK_TYPE, bt::kSize, &r)) return e;
    for (std::uint64_t child : childrenOf(t, LK_RESOURCE_OWNER, object)) {
      std::uint16_t k = kindOf(child);
      std::int32_t kind = k == OK_Y5_FB ? SRV_RESOURCE_FB : k == OK_Y5_FC ? SRV_RESOURCE_FC
                        : k == OK_Y5_SFB ? SRV_RESOURCE_SFB : k == OK_Y5_SFC ? SRV_RESOURCE_SFC : 0;
      if (!kind) continue;
      std::uint16_t number = 0;
      if (std::uint32_t e = resourceNumber(t, child, &number)) return e;
      m->mapped = 1;
      m->mappingKind = bt::mappingKind.get(r);
      m->mappedObjectId = child;
      m->part.blockType.resourceKind = kind;
      m->part.blockType.resourceNumber = number;
      // +64: the type's destination-block properties object, if it has one.
      m->part.blockType.objectId64 = bt::destBlockPropsId.get(r);
      break;
    }
    // An SFC type: the DBs it holds (+64 and +80 with their numbers, the
    // first one's usage state at +52) in place of the properties object.
    std::vector<std::uint64_t> dbs;
    if (std::uint32_t e = resourceDbsGet(t, object, &dbs)) return e;
    if (m->mapped && !dbs.empty()) {
      m->part.sfcType.idA = dbs[0];
      if (std::uint32_t e = y5NumberGet(t, dbs[0], &m->part.sfcType.numberA)) return e;
      if (std::uint32_t e = y5OriginGet(t, dbs[0], &m->part.sfcType.originA)) return e;
      if (dbs.size() > 1) {
        m->part.sfcType.idB = dbs[1];
        if (std::uint32_t e = y5NumberGet(t, dbs[1], &m->part.sfcType.numberB)) return e;
      }
    }
  } else if (objectKind == OK_PARA_TYPE) {
    // A parameter type: its address in the compiled block.
    std::int32_t address = 0, bit = 0;
    std::uint32_t e = eid(srv_AttrGet(t, object, "Y5_address", &address));
    if (e && e != SRV_ATTR_ABSENT) return e;
    e = eid(srv_AttrGet(t, object, "Y5_bit", &bit));
    if (e && e != SRV_ATTR_ABSENT) return e;
    m->mapped = 1;
    m->part.paraType.address = static_cast<std::uint16_t>(address);
    m->part.paraType.bit = static_cast<std::uint8_t>(bit);
  } else if (objectKind == OK_IK_CONFIG || objectKind == OK_IK_OBJECT || objectKind == OK_IK_CONNECTION) {
    // Inter-controller communication: the head its record keeps
    // (srv_IkMappingSet, ik_comm.h).
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, objectKind, rec::ik_config::mapping.end(), &r)) return e;
    std::memcpy(m, rec::ik_config::mapping.get(r), SRV_IK_MAPPING_SIZE);
  } else if (objectKind == OK_CPU) {
    // A CPU: the mapping of its program (the program's mapping object).
    std::uint64_t program = 0;
    if (std::uint32_t e = eid(srv_ReplicationIdGet(t, object, &program))) return e;
    if (kindOf(program) == OK_PROGRAM)
      if (std::uint32_t e = mappingByKind(t, program, OK_PROGRAM, m)) return e;
  } else {
    // Tasks (their OB and FC), runtime groups, blocks and the rest.
    if (std::uint32_t e = mappingByKind(t, object, objectKind, m)) return e;
    if (flag == 1 && objectKind == OK_PARA)
      if (std::uint32_t e = forceSlots(t, object, m)) return e;
  }
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_MappingResultsGet(uint16_t t, uint64_t object, void* results, int32_t flag) {
  MORRIN_INJECT("srv_MappingResultsGet", F_MAPPING);
  if (!results) return fail(TMS_BAD_ARGUMENT, F_MAPPING);
  if (flag != 0 && flag != 1) return fail(RES_INVALID_VALUE, F_MAPPING);
  // The results are made in m and copied out whole; a failure leaves the
  // caller's record cleared.
  SrvMappingResults m;
  std::memset(&m, 0, sizeof m);
  static_assert(sizeof m == SRV_MAPPING_RESULTS_SIZE);
  if (const std::uint32_t e = mappingOf(t, object, flag, &m)) {
    std::memset(results, 0, SRV_MAPPING_RESULTS_SIZE);
    return fail(e, F_MAPPING);
  }
  std::memcpy(results, &m, sizeof m);
  return 0;
}

uint64_t srv_DataVersionGet(uint16_t t, uint64_t object, uint16_t* version, char* text) {
  MORRIN_INJECT("srv_DataVersionGet", F_DATA_VERSION);
  if (!version) return fail(TMS_BAD_ARGUMENT, F_DATA_VERSION);
  *version = 0;
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_DATA_VERSION);
  // The number follows the store's text of the object's data ("V8.0.5" is
  // 8005, "V6.9.99" is 6999).
  char stored[TMS_VERSION_TEXT] = {};
  if (std::uint64_t r = tms_DataVersionStringGet(t, object, stored); eid(r)) return r;
  unsigned major = 0, minor = 0, patch = 0;
  if (std::sscanf(stored, "V%u.%u.%u", &major, &minor, &patch) != 3 || major > 9 || minor > 9 || patch > 99)
    return fail(RES_DB_INCONSISTENT, F_DATA_VERSION);
  *version = static_cast<std::uint16_t>(major * 1000 + minor * 100 + patch);
  if (text) std::snprintf(text, 16, "%u", static_cast<unsigned>(*version));
  return 0;
}

uint64_t srv_ChartNumberMaxSet(uint16_t t, uint64_t chart, uint16_t max) {
  MORRIN_INJECT("srv_ChartNumberMaxSet", F_MAX_SET);
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return fail(e, F_MAX_SET);
  std::uint64_t body = bodyOf(t, chart);
  void* b = nullptr;
  if (kindOf(body) == OK_JIX_BODY)
    if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return fail(e, F_MAX_SET);
  rec::chart::chartNumberMax.set(c, max);
  if (b) rec::jix_body::chartNumberMax.set(b, max);
  return 0;
}

uint64_t srv_BlocksOfCpuGet(uint16_t t, uint64_t cpu, uint16_t chartNumber, int32_t instanceClass, uint16_t* count,
                            void* ids) {
  MORRIN_INJECT("srv_BlocksOfCpuGet", F_BLOCKS_OF_CPU);
  if (!count || !ids) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_OF_CPU);
  *count = 0;
  if (kindOf(cpu) != OK_CPU) return fail(RES_NOT_CPU, F_BLOCKS_OF_CPU);
  // The CPU's charts in the order of its chart list, each with its blocks.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t chart = 0;
  std::vector<std::uint64_t> found;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, cpu, KK_CHART, "", cursor, nullptr, &chart));
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, F_BLOCKS_OF_CPU);
    std::uint64_t body = bodyOf(t, chart);
    if (kindOf(body) == OK_JIX_BODY)
      for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
        const void* r = nullptr;
        if (kindOf(child) != OK_BLOCK || readRec(t, child, OK_BLOCK, bl::kSize, &r)) continue;
        if (chartNumber != 0xFFFF && bl::chartNumber.get(r) != chartNumber) continue;
        if (instanceClass != 0 && bl::instanceClass.get(r) != instanceClass) continue;
        found.push_back(child);
      }
    if (e == TMS_KEY_LAST) break;
  }
  if (found.size() > 0xFFFF) return fail(RES_INVALID_VALUE, F_BLOCKS_OF_CPU);
  if (std::uint32_t e = appendIds(static_cast<SrvIdVector*>(ids), found)) return fail(e, F_BLOCKS_OF_CPU);
  *count = static_cast<std::uint16_t>(found.size());
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin

// The record form of srv_BlockCreate (blocks.h): the same worker.
uint64_t srv_BlockCreate(uint16_t t, uint64_t body, const void* record, uint64_t* block) {
  using namespace talvex::morrin;
  MORRIN_INJECT("srv_BlockCreate", F_BLOCK_CREATE);
  if (!block || !record) return fail(TMS_BAD_ARGUMENT, F_BLOCK_CREATE);
  *block = 0;
  namespace bc = talvex::rec::block_create;
  char name[17] = {}, comment[81] = {};
  bc::name.get(record, name, sizeof name);
  bc::comment.get(record, comment, sizeof comment);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BLOCK_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = createBlock(n.t(), body, bc::blockType.get(record), name, bc::chartNumber.get(record),
                                    bc::posX.get(record), bc::posY.get(record), comment, &id))
    return fail(e, F_BLOCK_CREATE);
  bool runs = false;
  if (std::uint32_t e = runEntryWanted(n.t(), bc::blockType.get(record), id, &runs)) return fail(e, F_BLOCK_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_BLOCK_CREATE);
  *block = id;
  return runs ? fail(SRV_BLOCK_RUN_ENTRY, F_BLOCK_CREATE) : 0;
}
