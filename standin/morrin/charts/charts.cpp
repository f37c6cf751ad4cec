// Charts: creation with body, property and interface objects, hierarchy and
// keys; deletion, renaming and the chart-level queries.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/names.h"
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/blocks/types.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/logical_paths.h"
#include "quassel/linked_read.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "morrin/core/name_index.h"
#include "quassel/index.h"
#include "quassel/read_generation.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/jix_body.h"
#include "records/jix_interface.h"
#include "records/program.h"
#include "records/project.h"
#include "records/property.h"
#include "records/sfc_body.h"
#include "morrin/core/scripted.h"
#include "morrin/client/selection_store.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_CREATE = 0xE0200,
  F_DELETE,
  F_RENAME,
  F_LEVEL,
  F_ROOT,  // srv_RootChartIdGet, in core/paths.cpp
  F_GENERATE,
  F_CHARTS_IDENTITY,
  F_HIER_NAME,
  F_MERGE,
  F_BEHAVIOUR,
  F_PATH,
  F_LIBRARY,  // srv_IsLibraryObject and srv_CPUFamilyGet, in core/projects.cpp
  F_FAMILY,
  F_SYMBOLIC = 0xE020E,
};

namespace ch = rec::chart;
namespace jb = rec::jix_body;
namespace sb = rec::sfc_body;

// The create record's fields (ChartCreateRecord).
constexpr rec::Text kRecName{0, 22};
constexpr rec::I32 kRecKind{44};
constexpr rec::U16 kRecPosX{52};
constexpr rec::U16 kRecPosY{54};
constexpr rec::U16 kRecChartNumber{56};
constexpr rec::Text kRecComment{58, 256};
constexpr rec::Text kRecAuthor{314, 40};
constexpr rec::I32 kRecCreateAttribute{366};  // kept on the chart as the attribute below when not 0
constexpr const char* kCreateAttributeName = "createAttribute";

constexpr std::size_t kInterfaceSize =
    rec::block_type::kSize > rec::jix_interface::kSize ? rec::block_type::kSize : rec::jix_interface::kSize;

std::string chartName(const void* chart) {
  char name[23];
  ch::name.get(chart, name, sizeof name);
  return name;
}

// Nesting depth of a chart: 1 for a top-level chart.
int depthOf(std::uint16_t t, std::uint64_t chart) {
  int depth = 0;
  for (std::uint64_t c = chart; kindOf(c) == OK_CHART; c = parentOf(t, LK_HIERARCHY, c)) ++depth;
  return depth;
}

// Levels of charts from chart down to its deepest nested chart (1: none nested).
int heightOf(std::uint16_t t, std::uint64_t chart, int level = 0) {
  if (level > SRV_CHART_LEVEL_MAX) return level;  // already too deep; no need to look further
  int most = 1;
  for (std::uint64_t sub : childrenOf(t, LK_HIERARCHY, chart))
    if (kindOf(sub) == OK_CHART) most = std::max(most, 1 + heightOf(t, sub, level + 1));
  return most;
}

// A chart body stands for its chart.
std::uint64_t chartFor(std::uint16_t t, std::uint64_t id) {
  std::uint16_t k = kindOf(id);
  return k == OK_JIX_BODY || k == OK_SFC_BODY ? chartOf(t, id) : id;
}

// Whether charts of the given height may hang below parent (a chart or body;
// anything else is the top level): an SFC chart takes none, and no chart may
// end deeper than the nesting limit.
std::uint32_t belowLevel(std::uint16_t t, std::uint64_t parent, int height) {
  parent = chartFor(t, parent);
  if (kindOf(parent) != OK_CHART) return height > SRV_CHART_LEVEL_MAX ? SRV_CHART_LEVEL_REFUSED : 0;
  if (kindOf(bodyOf(t, parent)) != OK_JIX_BODY) return SRV_CHART_LEVEL_REFUSED;
  return depthOf(t, parent) + height > SRV_CHART_LEVEL_MAX ? SRV_CHART_LEVEL_REFUSED : 0;
}

// A chart (object) taking the place of another (place): it hangs where place
// hangs, with all that is nested in it.
std::uint32_t replaceLevel(std::uint16_t t, std::uint64_t object, std::uint64_t place) {
  object = chartFor(t, object);
  place = chartFor(t, place);
  if (kindOf(object) != OK_CHART || kindOf(place) != OK_CHART) return RES_NOT_CHART;
  return belowLevel(t, parentOf(t, LK_HIERARCHY, place), heightOf(t, object));
}

// The selected charts lying directly in source (a chart or body; 0 the top
// level) going below target (a chart or body; 0 the top level).
std::uint32_t selectionLevel(std::uint16_t t, std::uint64_t source, std::uint64_t target) {
  source = chartFor(t, source);
  if (source && kindOf(source) != OK_CHART && kindOf(source) != OK_PROJECT) return RES_NOT_CHART;
  for (const SelectionEntry& e : selectionEntries(t)) {
    std::uint64_t chart = chartFor(t, e.object);
    if (kindOf(chart) != OK_CHART) continue;
    std::uint64_t up = parentOf(t, LK_HIERARCHY, chart);
    bool inSource = kindOf(source) == OK_CHART ? up == source : kindOf(up) != OK_CHART;
    if (!inSource) continue;
    if (std::uint32_t e2 = belowLevel(t, target, heightOf(t, chart))) return e2;
  }
  return 0;
}

std::uint32_t deleteChartTree(std::uint16_t t, std::uint64_t chart);

// Deletes everything in a Jix body: blocks with their parameters, nested
// charts, text blocks.
std::uint32_t deleteBodyContent(std::uint16_t t, std::uint64_t body) {
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    std::uint32_t e = 0;
    switch (kindOf(child)) {
      case OK_BLOCK:
        e = deleteBlock(t, child);
        break;
      case OK_JIX_BODY:
      case OK_SFC_BODY:
        if (std::uint64_t nested = chartOf(t, child)) e = deleteChartTree(t, nested);
        break;
      case OK_PARA:
        e = deleteParaTree(t, child);
        break;
      default:
        e = eid(tms_ObjectDelete(t, child));
        break;
    }
    if (e) return e;
  }
  return 0;
}

std::uint32_t deleteChartTree(std::uint16_t t, std::uint64_t chart) {
  if (kindOf(chart) != OK_CHART) return 0;  // already gone with a parent
  for (std::uint64_t sub : childrenOf(t, LK_HIERARCHY, chart))
    if (std::uint32_t e = deleteChartTree(t, sub)) return e;
  std::uint64_t body = bodyOf(t, chart);
  std::uint64_t property = 0;
  if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_PROPERTY, chart, &property))) {
    if (!isNone(e)) return e;
    property = 0;
  }
  if (body) {
    const void* b = nullptr;
    std::uint64_t interface = 0;
    if (kindOf(body) == OK_JIX_BODY) {
      if (std::uint32_t e = deleteBodyContent(t, body)) return e;
      if (readRec(t, body, OK_JIX_BODY, jb::kSize, &b) == 0) interface = jb::interfaceId.get(b);
      // A nested chart that was not placed leaves its parent's count.
      std::uint64_t parentBody = parentOf(t, LK_CONTENT, body);
      const void* c = nullptr;
      if (parentBody && readRec(t, chart, OK_CHART, ch::kSize, &c) == 0 && ch::posUndefined.get(c))
        if (std::uint32_t e = addUnplaced(t, parentBody, -1)) return e;
    } else if (readRec(t, body, OK_SFC_BODY, sb::kSize, &b) == 0) {
      interface = sb::interfaceId.get(b);
      if (std::uint32_t e = deleteSfcElements(t, body)) return e;
      if (std::uint32_t e = deleteSfcTexts(t, body)) return e;
    }
    if (interface && kindOf(interface) != OK_NONE)
      if (std::uint32_t e = eid(tms_ObjectDelete(t, interface))) return e;
    if (std::uint32_t e = deleteAttributes(t, body)) return e;
    if (std::uint32_t e = eid(tms_ObjectDelete(t, body))) return e;
  }
  if (property && kindOf(property) == OK_PROPERTY)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, property))) return e;
  if (std::uint32_t e = deleteAttributes(t, chart)) return e;
  return eid(tms_ObjectDelete(t, chart));  // its keys and links go with it
}

// Writes a chart's name into its chart, body and interface records.
std::uint32_t writeNames(std::uint16_t t, std::uint64_t chart, const std::string& name) {
  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, chart, OK_CHART, ch::kSize, &c)) return e;
  ch::name.set(c, name.c_str());
  std::uint64_t body = bodyOf(t, chart);
  void* b = nullptr;
  std::uint64_t interface = 0;
  if (kindOf(body) == OK_JIX_BODY) {
    if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return e;
    jb::name.set(b, name.c_str());
    interface = jb::interfaceId.get(b);
  } else if (kindOf(body) == OK_SFC_BODY) {
    if (std::uint32_t e = writeRec(t, body, OK_SFC_BODY, sb::kSize, &b)) return e;
    sb::name.set(b, name.c_str());
    interface = sb::interfaceId.get(b);
  }
  if (interface) {
    void* i = nullptr;
    if (std::uint32_t e = writeRec(t, interface, OK_BLOCK_TYPE, rec::block_type::kSize, &i)) return e;
    rec::block_type::name.set(i, name.c_str());
  }
  return 0;
}

// The project-wide and the CPU's chart keys of a chart.
std::uint32_t addKeys(std::uint16_t t, std::uint64_t cpu, const std::string& name, std::uint64_t chart) {
  if (std::uint32_t e = nameIndexAdd(t, OK_CHART, cpu, name, chart)) return e;
  return eid(tms_KeySet(t, cpu, KK_CHART, name.c_str(), chart));
}
std::uint32_t removeKeys(std::uint16_t t, std::uint64_t cpu, const std::string& name, std::uint64_t chart) {
  if (std::uint32_t e = nameIndexRemove(t, OK_CHART, cpu, name, chart)) return e;
  return eid(tms_KeyDelete(t, cpu, KK_CHART, name.c_str(), chart));
}

// An SFC body made empty for a maker that builds its sequences itself runs at
// the program's default insertion position (resource kind 4: task +8, first
// +16, second +24, insert mode +32) when one is set: insert mode 1 in the task
// after first, 2 in the group first after second.
std::uint32_t runAtInsertionPosition(std::uint16_t t, std::uint64_t program, std::uint64_t body) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, rec::program::kSize, &r)) return e;
  std::uint8_t pointer[SRV_GROUP_POS_DEFAULT_SIZE] = {};
  std::memcpy(pointer, rec::program::groupPosDefault.get(r), sizeof pointer);
  std::uint64_t task = 0, first = 0, second = 0;
  std::int32_t mode = 0;
  std::memcpy(&task, pointer + 8, 8);
  std::memcpy(&first, pointer + 16, 8);
  std::memcpy(&second, pointer + 24, 8);
  std::memcpy(&mode, pointer + 32, 4);
  if (mode != 1 && mode != 2) return 0;
  SrvRunSeqPosition position{1, mode, 0, 0};
  std::int32_t place = 0;
  std::uint64_t element = 0;
  return eid(srv_ProcSeqElemCreateV6_0(t, body, program, &position, mode == 1 ? task : first,
                                       mode == 1 ? first : second, &place, &element, 0, 0));
}

std::uint32_t createChart(std::uint16_t t, std::uint64_t parent, std::uint64_t cpu, const void* record,
                          std::uint64_t* chart, std::uint64_t* body, std::uint64_t* property, bool withMainSequence) {
  if (kindOf(cpu) != OK_CPU) return RES_WRONG_CONTAINER;
  std::uint64_t program = 0;
  if (eid(tms_InverseLinkGet(t, ILK_REPLICATION, cpu, &program)) || kindOf(program) != OK_PROGRAM)
    return RES_DB_INCONSISTENT;

  // Where the chart goes: its hierarchy parent, and the parent body of a
  // nested chart.
  std::uint64_t hierParent = parent ? parent : cpu;
  std::uint64_t parentBody = 0;
  switch (kindOf(hierParent)) {
    case OK_PROJECT: {
      // The project as container: the chart goes to the CPU's top level.
      std::uint64_t cpuProject = 0;
      if (eid(dots_RepresentativeIdGet2(t, cpu, TMS_REPRESENTATIVE_PROJECT, &cpuProject)) || cpuProject != hierParent)
        return RES_WRONG_CONTAINER;
      hierParent = cpu;
      break;
    }
    case OK_CPU:
      if (hierParent != cpu) return RES_WRONG_CONTAINER;
      break;
    case OK_HIER_NODE: {
      // A folder holds charts of every CPU of its project.
      std::uint64_t folderProject = 0, cpuProject = 0;
      if (eid(dots_RepresentativeIdGet2(t, hierParent, TMS_REPRESENTATIVE_PROJECT, &folderProject)) ||
          eid(dots_RepresentativeIdGet2(t, cpu, TMS_REPRESENTATIVE_PROJECT, &cpuProject)) ||
          folderProject != cpuProject)
        return RES_WRONG_CONTAINER;
      break;
    }
    case OK_CHART:
      if (cpuOf(t, hierParent) != cpu) return RES_WRONG_CONTAINER;
      parentBody = bodyOf(t, hierParent);
      if (kindOf(parentBody) != OK_JIX_BODY) return RES_WRONG_CONTAINER;
      break;
    default:
      return RES_WRONG_CONTAINER;
  }

  std::int32_t kind = kRecKind.get(record);
  if (kind != 1 && kind != 2) return RES_INVALID_VALUE;
  char nameBuf[23];
  kRecName.get(record, nameBuf, sizeof nameBuf);
  if (std::uint32_t e = nameRefusal(nameBuf, OK_CHART)) return e;
  std::string name = nameText(nameBuf, OK_CHART);
  std::uint64_t holder = 0;
  std::uint32_t exists = eid(srv_ObjectNameExist(t, name.c_str(), OK_CHART, cpu, &holder));
  if (exists == SRV_NAME_EXISTS) return SRV_NAME_IN_USE;
  if (exists != SRV_NAME_FREE) return exists;

  std::uint16_t posX = kRecPosX.get(record), posY = kRecPosY.get(record);
  bool unplaced = parentBody && (posX == 0 || posY == 0);

  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_CHART, ch::kSize, program, chart))) return e;
  std::uint16_t bodyKind = kind == 1 ? OK_JIX_BODY : OK_SFC_BODY;
  std::size_t bodySize = kind == 1 ? jb::kSize : sb::kSize;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, bodyKind, static_cast<std::uint32_t>(bodySize), *chart, body)))
    return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(t, ILK_REPLICATION, *chart, *body))) return e;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PROPERTY, rec::property::kSize, *chart, property))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(t, ILK_PROPERTY, *chart, *property))) return e;
  std::uint64_t interface = 0;
  if (std::uint32_t e =
          eid(tms_ObjectCreate(t, OK_BLOCK_TYPE, static_cast<std::uint32_t>(kInterfaceSize), *body, &interface)))
    return e;

  void* p = nullptr;
  if (std::uint32_t e = writeRec(t, *property, OK_PROPERTY, rec::property::kSize, &p)) return e;
  char comment[257];
  kRecComment.get(record, comment, sizeof comment);
  rec::property::text.set(p, comment);
  char author[41];
  kRecAuthor.get(record, author, sizeof author);
  rec::property::author.set(p, author);

  void* c = nullptr;
  if (std::uint32_t e = writeRec(t, *chart, OK_CHART, ch::kSize, &c)) return e;
  ch::chartKind.set(c, static_cast<std::uint8_t>(kind));
  ch::posUndefined.set(c, unplaced ? 1 : 0);
  if (parentBody) ch::contentChartNumber.set(c, kRecChartNumber.get(record));

  void* b = nullptr;
  if (kind == 1) {
    if (std::uint32_t e = writeRec(t, *body, OK_JIX_BODY, jb::kSize, &b)) return e;
    jb::propertyId.set(b, *property);
    jb::interfaceId.set(b, interface);
    std::uint8_t stamp[6];
    if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return e;
    jb::stamp.set(b, stamp);
    if (parentBody) {
      jb::posX.set(b, posX);
      jb::posY.set(b, posY);
      jb::chartNumber.set(b, kRecChartNumber.get(record));
    }
  } else {
    if (std::uint32_t e = writeRec(t, *body, OK_SFC_BODY, sb::kSize, &b)) return e;
    sb::propertyId.set(b, *property);
    sb::interfaceId.set(b, interface);
    // A new SFC chart starts with its main sequence: start step, transition,
    // end step; a maker that builds the sequences itself asks for none.
    if (withMainSequence)
      if (std::uint32_t e = eid(srv_SfcBodyCreate(t, *body, 0, nullptr))) return e;
  }
  void* i = nullptr;
  if (std::uint32_t e = writeRec(t, interface, OK_BLOCK_TYPE, rec::block_type::kSize, &i)) return e;
  rec::block_type::typeKind.set(i, 1);
  if (std::uint32_t e = writeNames(t, *chart, name)) return e;
  if (std::int32_t attribute = kRecCreateAttribute.get(record); attribute != 0) {
    std::string text = std::to_string(attribute);
    if (std::uint32_t e = eid(srv_AttrSet(t, *chart, kCreateAttributeName, text.c_str()))) return e;
  }

  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_HIERARCHY, *chart, 0, hierParent, 0))) return e;
  if (parentBody) {
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, *body, 0, parentBody, 0))) return e;
    if (unplaced)
      if (std::uint32_t e = addUnplaced(t, parentBody, 1)) return e;
  }
  if (std::uint32_t e = addKeys(t, cpu, name, *chart)) return e;
  if (!withMainSequence && kindOf(*body) == OK_SFC_BODY) return runAtInsertionPosition(t, program, *body);
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_ChartWithReplicationCreate(uint16_t t, uint64_t parent, uint64_t cpu, const void* record,
                                        uint64_t* chart, uint64_t* body, uint64_t* further, int32_t mode,
                                        int32_t level, int32_t autoGroups, int32_t flags, int32_t options) {
  MORRIN_INJECT("srv_ChartWithReplicationCreate", F_CREATE);
  (void)mode, (void)autoGroups, (void)flags, (void)options;
  if (!record || !chart || !body) return fail(TMS_BAD_ARGUMENT, F_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CREATE);
  std::uint64_t c = 0, b = 0, p = 0;
  if (std::uint32_t e = createChart(n.t(), parent, cpu, record, &c, &b, &p, level != 0)) return fail(e, F_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_CREATE);
  *chart = c;
  *body = b;
  if (further) *further = p;
  return 0;
}

uint64_t srv_ChartWithReplicationDelete(uint16_t t, uint64_t chart, int32_t mode) {
  MORRIN_INJECT("srv_ChartWithReplicationDelete", F_DELETE);
  (void)mode;
  if (kindOf(chart) != OK_CHART) return fail(RES_NOT_CHART, F_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DELETE);
  if (std::uint32_t e = deleteChartTree(n.t(), chart)) return fail(e, F_DELETE);
  return fail(n.commit(), F_DELETE);
}

uint64_t srv_ChartWithReplicationCompleteRename(uint16_t t, uint64_t chart, const char* name) {
  MORRIN_INJECT("srv_ChartWithReplicationCompleteRename", F_RENAME);
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, chart, OK_CHART, rec::chart::kSize, &c)) return fail(e, F_RENAME);
  if (std::uint32_t e = nameRefusal(name, OK_CHART)) return fail(e, F_RENAME);
  std::string newName = nameText(name, OK_CHART);
  std::string oldName = chartName(c);
  std::uint64_t cpu = cpuOf(t, chart);
  std::uint64_t holder = 0;
  std::uint32_t exists = eid(srv_ObjectNameExist(t, newName.c_str(), OK_CHART, cpu, &holder));
  if (exists == SRV_NAME_EXISTS && holder != chart) return fail(SRV_NAME_IN_USE, F_RENAME);
  if (exists != SRV_NAME_EXISTS && exists != SRV_NAME_FREE) return fail(exists, F_RENAME);
  if (newName == oldName) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_RENAME);
  if (std::uint32_t e = removeKeys(n.t(), cpu, oldName, chart)) return fail(e, F_RENAME);
  if (std::uint32_t e = writeNames(n.t(), chart, newName)) return fail(e, F_RENAME);
  if (std::uint32_t e = addKeys(n.t(), cpu, newName, chart)) return fail(e, F_RENAME);
  return fail(n.commit(), F_RENAME);
}

uint64_t srv_ChartLevelCheck(uint16_t t, int32_t mode, uint64_t object, uint64_t place, uint64_t parent) {
  MORRIN_INJECT("srv_ChartLevelCheck", F_LEVEL);
  if (mode != 0 && mode != 1) return fail(TMS_BAD_ARGUMENT, F_LEVEL);
  if (object || place) {
    if (parent) return fail(TMS_BAD_ARGUMENT, F_LEVEL);
    return fail(mode == 1 ? replaceLevel(t, object, place) : selectionLevel(t, object, place), F_LEVEL);
  }
  if (mode != 1) return fail(TMS_BAD_ARGUMENT, F_LEVEL);
  return fail(belowLevel(t, parent, 1), F_LEVEL);
}

uint64_t srv_ObjectSymbolicAddressGet(uint16_t t, uint64_t body, char* text, int32_t option) {
  MORRIN_INJECT("srv_ObjectSymbolicAddressGet", F_SYMBOLIC);
  if (!text || option != 0) return fail(TMS_BAD_ARGUMENT, F_SYMBOLIC);
  std::memset(text, 0, SRV_SYMBOLIC_ADDRESS_SIZE);
  std::string address;
  std::uint64_t at = body;
  // A block: its chart body's address, then its own name.
  if (kindOf(body) == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint32_t e = readRec(t, body, OK_BLOCK, rec::block::kSize, &b)) return fail(e, F_SYMBOLIC);
    char name[rec::block::name.width + 1] = {};
    rec::block::name.get(b, name, sizeof name);
    address = "\\" + std::string(name);
    if (std::uint32_t e = parentGet(t, LK_CONTENT, body, &at)) return fail(e, F_SYMBOLIC);
    if (!at) return fail(RES_DB_INCONSISTENT, F_SYMBOLIC);
  }
  for (int depth = 0;; ++depth) {
    std::uint16_t k = kindOf(at);
    if (k != OK_JIX_BODY && k != OK_SFC_BODY) return fail(depth ? RES_DB_INCONSISTENT : RES_WRONG_KIND, F_SYMBOLIC);
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, at, &up)) return fail(e, F_SYMBOLIC);
    if (!up) break;  // the root chart's body names nothing
    if (depth > SRV_CHART_LEVEL_MAX) return fail(RES_DB_INCONSISTENT, F_SYMBOLIC);
    const void* r = nullptr;
    char name[23] = {};
    if (k == OK_JIX_BODY) {
      if (std::uint32_t e = readRec(t, at, OK_JIX_BODY, jb::kSize, &r)) return fail(e, F_SYMBOLIC);
      jb::name.get(r, name, sizeof name);
    } else {
      if (std::uint32_t e = readRec(t, at, OK_SFC_BODY, sb::kSize, &r)) return fail(e, F_SYMBOLIC);
      sb::name.get(r, name, sizeof name);
    }
    address = "\\" + std::string(name) + address;
    at = up;
  }
  std::memcpy(text, address.data(), std::min<std::size_t>(address.size(), SRV_SYMBOLIC_ADDRESS_SIZE - 1));
  return 0;
}

uint64_t srv_ObjectNameGenerate(uint16_t t, uint64_t parent, uint16_t kind, char* buffer) {
  MORRIN_INJECT("srv_ObjectNameGenerate", F_GENERATE);
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_GENERATE);
  std::string prefix(buffer, strnlen(buffer, 119));
  std::size_t width = nameWidth(kind);
  for (unsigned n = 1; n < 100000; ++n) {
    std::string candidate = prefix + std::to_string(n);
    if (candidate.size() > width) return fail(SRV_NAME_FREE, F_GENERATE);  // no room for a number
    std::uint64_t holder = 0;
    std::uint32_t e = eid(srv_ObjectNameExist(t, candidate.c_str(), kind, parent, &holder));
    if (e == SRV_NAME_EXISTS) continue;
    if (e == SRV_NAME_THIRD) return fail(SRV_NAME_FREE, F_GENERATE);  // the prefix makes no name
    if (e != SRV_NAME_FREE) return fail(e, F_GENERATE);
    std::memset(buffer, 0, 120);
    std::memcpy(buffer, candidate.data(), candidate.size());
    return 0;
  }
  return fail(SRV_NAME_FREE, F_GENERATE);
}

uint64_t srv_ObjectNameIdentityCheck(uint16_t t, uint64_t object, const char* name) {
  MORRIN_INJECT("srv_ObjectNameIdentityCheck", F_CHARTS_IDENTITY);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_CHARTS_IDENTITY);
  if (kindOf(object) == OK_HIER_NODE || kindOf(object) == OK_HIER_ELEMENT) {  // folders and elements
    bool folder = kindOf(object) == OK_HIER_NODE;
    const rec::Text& field = folder ? rec::hier_node::name : rec::hier_element::name;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, kindOf(object), folder ? rec::hier_node::kSize : rec::hier_element::kSize, &r))
      return fail(e, F_CHARTS_IDENTITY);
    return field.equals(r, nameText(name, kindOf(object)).c_str()) ? fail(SRV_NAME_IDENTICAL, F_CHARTS_IDENTITY) : 0;
  }
  if (kindOf(object) != OK_CHART) {  // every other object by the name of its record
    std::string stored;
    if (std::uint32_t e = storedObjectName(t, object, &stored)) return fail(e, F_CHARTS_IDENTITY);
    return stored == nameText(name, kindOf(object)) ? fail(SRV_NAME_IDENTICAL, F_CHARTS_IDENTITY) : 0;
  }
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, object, OK_CHART, rec::chart::kSize, &c)) return fail(e, F_CHARTS_IDENTITY);
  return rec::chart::name.equals(c, nameText(name, OK_CHART).c_str()) ? fail(SRV_NAME_IDENTICAL, F_CHARTS_IDENTITY) : 0;
}

uint64_t srv_ChartHierNameCheck(uint16_t t, uint64_t project, const char* name, uint64_t* found) {
  MORRIN_INJECT("srv_ChartHierNameCheck", F_HIER_NAME);
  if (!name || !found) return fail(TMS_BAD_ARGUMENT, F_HIER_NAME);
  *found = 0;
  if (kindOf(project) != OK_PROJECT) return fail(RES_NOT_PROJECT, F_HIER_NAME);
  std::string text = nameText(name, OK_CHART);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, project, KK_CHART, text.c_str(), nullptr, &id));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return fail(e, F_HIER_NAME);
  *found = id;
  const void* c = nullptr;
  if (std::uint32_t r = readRec(t, id, OK_CHART, rec::chart::kSize, &c)) return fail(r, F_HIER_NAME);
  return fail(rec::chart::virtualFlag.get(c) ? SRV_NAME_THIRD : SRV_NAME_IN_USE, F_HIER_NAME);
}

uint64_t srv_ObjectWithVirtualObjectMerge(uint16_t t, uint64_t chart, uint64_t other) {
  MORRIN_INJECT("srv_ObjectWithVirtualObjectMerge", F_MERGE);
  const void* o = nullptr;
  if (readRec(t, other, OK_CHART, rec::chart::kSize, &o) || !rec::chart::virtualFlag.get(o) || other == chart)
    return fail(210, F_MERGE);
  std::uint64_t target = bodyOf(t, chart), source = bodyOf(t, other);
  if (kindOf(target) != OK_JIX_BODY || kindOf(source) != OK_JIX_BODY) return fail(210, F_MERGE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_MERGE);
  // Blocks, text blocks and nested charts move into the chart's body; what
  // else the virtual chart holds goes with it.
  for (std::uint64_t child : childrenOf(n.t(), LK_CONTENT, source)) {
    std::uint16_t k = kindOf(child);
    if (k != OK_BLOCK && k != OK_TEXT_BLOCK && k != OK_JIX_BODY && k != OK_SFC_BODY) continue;
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CONTENT, child, nullptr))) return fail(e, F_MERGE);
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, child, 0, target, 0))) return fail(e, F_MERGE);
    if (k == OK_BLOCK || k == OK_TEXT_BLOCK) {
      if (std::uint32_t e = eid(tms_ObjectOwnerSet(n.t(), child, target))) return fail(e, F_MERGE);
    } else if (std::uint64_t nested = chartOf(n.t(), child)) {
      if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_HIERARCHY, nested, nullptr))) return fail(e, F_MERGE);
      if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_HIERARCHY, nested, 0, chart, 0))) return fail(e, F_MERGE);
    }
  }
  if (std::uint32_t e = deleteChartTree(n.t(), other)) return fail(e, F_MERGE);
  if (std::uint32_t e = recountUnplaced(n.t(), target)) return fail(e, F_MERGE);
  return fail(n.commit(), F_MERGE);
}

uint64_t srv_FBehaviourCheck(uint16_t t, uint64_t object, int32_t* behaviour) {
  MORRIN_INJECT("srv_FBehaviourCheck", F_BEHAVIOUR);
  if (!behaviour) return fail(TMS_BAD_ARGUMENT, F_BEHAVIOUR);
  *behaviour = 0;
  std::uint64_t body = 0;
  // A failed read is the answer: never "not fail-safe".
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return fail(e, F_BEHAVIOUR);
  switch (kind) {
    case OK_CHART: {
      // The kind is known: the body is the chart's replication, followed and
      // read in one call. A body of another kind (or none) has no behaviour
      // byte; a failed look-up or read (a short record included) fails.
      const void* b = nullptr;
      std::uint32_t e =
          eid(tms_InverseReadChecked(t, ILK_REPLICATION, object, OK_JIX_BODY, rec::jix_body::kSize, &body, &b));
      if (e == 0) {
        *behaviour = rec::jix_body::behaviour.get(b);
        return 0;
      }
      if (isNone(e) || (body != 0 && e == RES_WRONG_KIND)) return 0;
      return fail(e, F_BEHAVIOUR);
    }
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      body = object;
      break;
    case OK_BLOCK:
      if (std::uint32_t e = parentGet(t, LK_CONTENT, object, &body)) return fail(e, F_BEHAVIOUR);
      break;
    case OK_BLOCK_TYPE: {
      // A block type has fail-safe behaviour when an input carried the
      // fail-safe flag (its byte +445).
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, object, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return fail(e, F_BEHAVIOUR);
      *behaviour = rec::block_type::flagD.get(r) ? 1 : 0;
      return 0;
    }
    case OK_CPU:
      // A CPU's program is fail-safe when one of its block types or charts is.
      return srv_FBehaviourCheckV7_1(t, object, behaviour);
    case OK_PROGRAM: {
      std::uint64_t cpu = 0;
      if (std::uint32_t e = cpuGet(t, object, &cpu)) return fail(e, F_BEHAVIOUR);
      return cpu ? srv_FBehaviourCheckV7_1(t, cpu, behaviour) : 0;
    }
    case OK_NONE:
      return fail(RES_NOT_FOUND, F_BEHAVIOUR);
    default:
      return 0;
  }
  // The record read checks the body's kind itself: a body of another kind
  // (or none) has no behaviour byte; a failed read fails.
  if (!body) return 0;
  const void* b = nullptr;
  std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b);
  if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) return 0;
  if (e) return fail(e, F_BEHAVIOUR);
  *behaviour = rec::jix_body::behaviour.get(b);
  return 0;
}

uint64_t srv_LogicalPathGet(uint16_t t, uint64_t object, int32_t* form, void* first, void* path, void* name,
                            void* flag, int32_t option, int32_t shape) {
  MORRIN_INJECT("srv_LogicalPathGet", F_PATH);
  if (!form || !path || (*form != 0 && *form != 1 && *form != 2) || (option != 0 && option != 1) ||
      (shape != SRV_LOGICAL_PATH_WHOLE && shape != SRV_LOGICAL_PATH_PARENTS && shape != SRV_LOGICAL_PATH_OWN_LEVEL))
    return fail(TMS_BAD_ARGUMENT, F_PATH);
  char* whole = static_cast<char*>(path);
  std::memset(whole, 0, SRV_LOGICAL_PATH_SIZE);
  if (first) std::memset(first, 0, SRV_LOGICAL_PATH_FIRST_SIZE);
  if (name) std::memset(name, 0, SRV_LOGICAL_PATH_NAME_SIZE);
  if (flag) *static_cast<std::uint8_t*>(flag) = 0;
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_PATH);
  if (const ScriptedLogicalPath* s = scriptedLogicalPath(object)) {
    // A path a test set for the object, as it stands (levels may hold '/').
    *form = s->form;
    std::memcpy(whole, s->path.data(), std::min<std::size_t>(s->path.size(), SRV_LOGICAL_PATH_SIZE - 1));
    if (name) std::memcpy(name, s->name.data(), std::min<std::size_t>(s->name.size(), SRV_LOGICAL_PATH_NAME_SIZE - 1));
    return 0;
  }
  // Names from the object up to its CPU (a chart body stands for its chart),
  // the topmost first.
  std::uint64_t id = chartFor(t, object);
  std::vector<std::string> levels;
  const bool block = kindOf(id) == OK_BLOCK;
  if (block) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_BLOCK, rec::block::kSize, &r)) return fail(e, F_PATH);
    char blockName[17];
    rec::block::name.get(r, blockName, sizeof blockName);
    levels.push_back(blockName);
    id = chartOf(t, parentOf(t, LK_CONTENT, id));
  }
  for (int guard = 0; id && guard < 64; ++guard) {
    std::uint16_t k = kindOf(id);
    if (k == OK_PROJECT) break;  // the project's level is named only on request
    std::string level = hierarchyName(t, id);
    if (!level.empty()) levels.insert(levels.begin(), level);  // objects without a name add no level
    if (k == OK_CPU) break;
    id = parentOf(t, LK_HIERARCHY, id);
  }
  // The object's own level gives its name.
  const std::string own = levels.empty() ? std::string() : levels.back();
  if (option == 0) {
    // The path begins with the name of the object's project.
    std::uint64_t project = 0;
    const void* r = nullptr;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROJECT, &project)))
      return fail(e, F_PATH);
    if (std::uint32_t e = readRec(t, project, OK_PROJECT, rec::project::kSize, &r)) return fail(e, F_PATH);
    char projectName[25] = {};
    rec::project::name.get(r, projectName, sizeof projectName);
    levels.insert(levels.begin(), projectName);
  }
  std::string text;
  if (shape == SRV_LOGICAL_PATH_WHOLE) {
    for (std::size_t i = 0; i < levels.size(); ++i) text += (i ? "\\" : "") + levels[i];
  } else {
    // The levels above the object (with the own-level shape down to its own
    // level, a block standing at its chart's), each followed by its separator.
    std::size_t end = levels.size();
    if (end && (shape != SRV_LOGICAL_PATH_OWN_LEVEL || block)) --end;
    for (std::size_t i = 0; i < end; ++i) text += levels[i] + "\\";
  }
  if (text.size() >= SRV_LOGICAL_PATH_SIZE) return fail(RES_INVALID_VALUE, F_PATH);
  // Form 2 gives the whole path; forms 0 and 1 give its first level (with its
  // separator) in first and the rest in path, and answer form 1.
  std::size_t cut = 0;
  if (*form != 2) {
    std::size_t sep = text.find('\\');
    cut = sep == std::string::npos ? text.size() : sep + 1;
    if (cut >= SRV_LOGICAL_PATH_FIRST_SIZE || !first) return fail(TMS_BAD_ARGUMENT, F_PATH);
    std::memcpy(first, text.data(), cut);
    *form = 1;
  }
  std::memcpy(whole, text.data() + cut, text.size() - cut);
  if (name) std::memcpy(name, own.data(), std::min<std::size_t>(own.size(), SRV_LOGICAL_PATH_NAME_SIZE - 1));
  if (flag) {
    std::int32_t library = 0;
    if (std::uint64_t r = srv_IsLibraryObject(t, object, &library); eid(r)) return r;
    *static_cast<std::uint8_t*>(flag) = library ? 1 : 0;
  }
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
