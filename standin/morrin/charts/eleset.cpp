// Element sets: the selected objects of one container deleted, moved or
// copied with everything below them; the checks before and the bookkeeping
// after (free names, copy links, placement counts, the insertion pointer).
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/memory.h"
#include "morrin/core/names.h"
#include "morrin/core/stamps.h"
#include "morrin/blocks/blocks.h"
#include "morrin/params/connections.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/eleset.h"
#include "morrin/charts/hierarchy.h"
#include "morrin/core/placement.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/copy_links.h"
#include "morrin/core/model.h"
#include "morrin/blocks/type_store.h"
#include "records/block.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/jix_body.h"
#include "records/text_block.h"
#include "records/para.h"
#include "morrin/client/selection_store.h"
#include "morrin/sfc/sfc_store.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_ELESET_DELETE = 0xE0840,
  F_MOVE,
  F_COPY,
  F_EXT_FIND,
  F_HIER_CHECK,
  F_MANAGED,  // srv_IsManagedJix, in runtime/runseq_edit.cpp
  F_PTR_GET,
  F_PTR_UPDATE,
  F_MSG_INIT,
  F_MSG_GET,
  F_MSG_WRITE,
  F_TRAVERSE = 0xE084C,
  F_UNTIE,
  F_SAMPLE_TIME,
  F_HOST_COPY,
};

namespace bl = rec::block;
namespace ch = rec::chart;
namespace jb = rec::jix_body;

// Messages of the running operation. The list is handed out and emptied by
// srv_ErrorMessageListGet and emptied by srv_ErrorMessageListInit.
std::vector<SrvMessage> g_messages;

void note(std::uint64_t object, const std::string& text) {
  SrvMessage m{};
  m.object = object;
  std::snprintf(m.text, sizeof m.text, "%s", text.c_str());
  g_messages.push_back(m);
}

// One member of the set: the selected object as the caller selected it, and
// the chart object it stands for.
struct Member {
  std::uint64_t entry = 0;
  std::uint64_t selected = 0;
  std::uint16_t kind = 0;      // OK_BLOCK, OK_CHART (a selected body counts as its chart), OK_TEXT_BLOCK, OK_HIER_NODE
  std::uint64_t object = 0;    // the block, chart, text block or folder
};

bool isVirtual(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (kindOf(id) == OK_BLOCK) return readRec(t, id, OK_BLOCK, bl::kSize, &r) == 0 && bl::marker.get(r) != 0;
  if (kindOf(id) == OK_CHART) return readRec(t, id, OK_CHART, ch::kSize, &r) == 0 && ch::virtualFlag.get(r) != 0;
  return false;
}

// The project of a container or object.
std::uint64_t projectOf(std::uint16_t t, std::uint64_t id) {
  if (kindOf(id) == OK_PROJECT) return id;
  std::uint64_t p = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROJECT, &p))) {
    if (!isNone(e)) noteFailure(e);  // a failed read is no "no project"
    return 0;
  }
  return p;
}

// Whether an object lies directly in a container: a Jix body's content and
// text blocks, or the top level of a project (charts and folders right under a
// CPU or the project).
bool liesIn(std::uint16_t t, const Member& m, std::uint64_t container) {
  if (kindOf(container) == OK_JIX_BODY) {
    switch (m.kind) {
      case OK_BLOCK:
        return parentOf(t, LK_CONTENT, m.object) == container;
      case OK_CHART:
        return parentOf(t, LK_CONTENT, bodyOf(t, m.object)) == container;
      case OK_TEXT_BLOCK: {
        std::uint64_t p = parentOf(t, LK_TEXT_BLOCK, m.object);
        return p == container || p == chartOf(t, container);
      }
      default:
        return false;
    }
  }
  if (kindOf(container) == OK_HIER_NODE && (m.kind == OK_CHART || m.kind == OK_HIER_NODE))
    return parentOf(t, LK_HIERARCHY, m.object) == container;
  if (kindOf(container) == OK_PROJECT && (m.kind == OK_CHART || m.kind == OK_HIER_NODE)) {
    std::uint64_t p = parentOf(t, LK_HIERARCHY, m.object);
    std::uint16_t k = kindOf(p);
    return (k == OK_CPU || k == OK_PROJECT || k == OK_NONE) && projectOf(t, m.object) == container;
  }
  return false;
}

// A project or a folder: a container whose members may belong to any CPU of
// the project.
bool isProjectLevel(std::uint64_t container) {
  std::uint16_t k = kindOf(container);
  return k == OK_PROJECT || k == OK_HIER_NODE;
}

// The real selected objects of a container. Answers RES_WRONG_CONTAINER when the
// selection holds an object of another CPU than cpu (0: the container's).
std::uint32_t membersOf(std::uint16_t t, std::uint64_t container, std::uint64_t cpu, std::vector<Member>* out) {
  // A read that fails while the members are gathered fails the gathering:
  // no member is left out because a read failed.
  FailureScope gathering;
  std::uint64_t homeCpu = isProjectLevel(container) ? 0 : cpuOf(t, container);
  std::uint64_t homeProject = projectOf(t, container);
  for (const SelectionEntry& e : selectionEntries(t)) {
    Member m;
    m.entry = e.entry;
    m.selected = e.object;
    switch (kindOf(e.object)) {
      case OK_BLOCK:
      case OK_TEXT_BLOCK:
      case OK_HIER_NODE:
      case OK_CHART:
        m.kind = kindOf(e.object);
        m.object = e.object;
        break;
      case OK_JIX_BODY:
      case OK_SFC_BODY:
        m.kind = OK_CHART;
        m.object = chartOf(t, e.object);
        break;
      default:
        continue;  // run-sequence objects and projects are no chart objects
    }
    std::uint64_t objCpu = m.kind == OK_HIER_NODE ? 0 : cpuOf(t, m.object);
    if (homeCpu ? objCpu != homeCpu : projectOf(t, m.object) != homeProject)
      return gathering.failure() ? gathering.failure() : RES_WRONG_CONTAINER;
    if (cpu && objCpu && objCpu != cpu) return gathering.failure() ? gathering.failure() : RES_WRONG_CONTAINER;
    if (!liesIn(t, m, container) || isVirtual(t, m.object)) continue;
    out->push_back(m);
  }
  if (gathering.failure()) return gathering.failure();
  return 0;
}

std::string chartName(std::uint16_t t, std::uint64_t chart) {
  const void* r = nullptr;
  char buf[23] = {};
  if (readRec(t, chart, OK_CHART, ch::kSize, &r) == 0) ch::name.get(r, buf, sizeof buf);
  return buf;
}

bool blockNameTaken(std::uint16_t t, std::uint64_t body, const std::string& name, std::uint64_t except) {
  for (std::uint64_t c : childrenOf(t, LK_CONTENT, body))
    if (c != except && kindOf(c) == OK_BLOCK && blockName(t, c) == name) return true;
  return false;
}

// A failed look-up counts as taken and is noted, so the copy cannot commit.
bool chartNameTaken(std::uint16_t t, std::uint64_t cpu, const std::string& name) {
  std::uint64_t found = 0;
  std::uint32_t e = eid(srv_ObjectNameExist(t, name.c_str(), OK_CHART, cpu, &found));
  if (e == SRV_NAME_FREE) return false;
  if (e != SRV_NAME_EXISTS && e != SRV_NAME_THIRD) noteFailure(e);
  return true;
}

// A free name from a base: the base itself, else the base (shortened to fit)
// followed by "_" and the lowest number that makes it free.
template <class Taken>
std::string freeName(const std::string& base, std::size_t width, Taken taken) {
  if (!taken(base)) return base;
  for (unsigned n = 1; n < 100000; ++n) {
    std::string suffix(1, '_');
    suffix += std::to_string(n);
    std::string cand = base.substr(0, width > suffix.size() ? width - suffix.size() : 0);
    cand += suffix;
    if (!taken(cand)) return cand;
  }
  return std::string();
}

// What an object's hierarchy goes below: a Jix body's chart, a folder itself,
// or the CPU for the top level of a project.
std::uint64_t hierarchyParent(std::uint16_t t, std::uint64_t container, std::uint64_t cpu) {
  if (kindOf(container) == OK_JIX_BODY) return chartOf(t, container);
  return kindOf(container) == OK_HIER_NODE ? container : cpu;
}

// Whether a target container fits the CPU the caller names: a Jix body of
// that CPU, or its project or a folder of it.
bool targetFits(std::uint16_t t, std::uint64_t target, std::uint64_t cpu) {
  if (kindOf(cpu) != OK_CPU) return false;
  switch (kindOf(target)) {
    case OK_JIX_BODY: return cpuOf(t, target) == cpu;
    case OK_PROJECT: return projectOf(t, cpu) == target;
    case OK_HIER_NODE: return projectOf(t, target) == projectOf(t, cpu);
    default: return false;
  }
}

std::uint32_t relink(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t parent) {
  std::uint64_t old = 0;
  if (std::uint32_t e = parentGet(t, link, child, &old)) return e;
  if (old)
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, link, child, &old))) return e;
  if (!parent) return 0;
  return eid(tms_PcLinkInsert(t, link, child, 0, parent, 0));
}

std::uint32_t recount(std::uint16_t t, std::uint64_t container) {
  if (kindOf(container) != OK_JIX_BODY) return 0;
  return eid(srv_PlacementRecount(t, container));
}

// ---- copies ----------------------------------------------------------------

// Each object copied with its copy: parameters, and blocks, charts and chart
// bodies (connections are made again between the copied parameters).
using ParaMap = std::map<std::uint64_t, std::uint64_t>;

std::uint32_t copyParas(std::uint16_t t, std::uint64_t from, std::uint64_t to, ParaMap* paras) {
  std::vector<std::uint64_t> a = childrenOf(t, LK_CONTENT, from), b = childrenOf(t, LK_CONTENT, to);
  std::size_t j = 0;
  for (std::uint64_t p : a) {
    if (kindOf(p) != OK_PARA) continue;
    while (j < b.size() && kindOf(b[j]) != OK_PARA) ++j;
    if (j == b.size()) break;
    const void* src = nullptr;
    void* dst = nullptr;
    std::uint32_t size = 0;
    if (std::uint32_t e = eid(tms_ObjectRead(t, p, &src))) return e;
    if (std::uint32_t e = eid(tms_ObjectSizeGet(p, &size))) return e;
    std::uint32_t dsize = 0;
    if (std::uint32_t e = eid(tms_ObjectSizeGet(b[j], &dsize))) return e;
    if (std::uint32_t e = eid(tms_ObjectWrite(t, b[j], &dst))) return e;
    std::memcpy(dst, src, size < dsize ? size : dsize);
    (*paras)[p] = b[j];
    ++j;
  }
  return 0;
}

std::uint32_t copyBlock(std::uint16_t t, std::uint64_t block, std::uint64_t body, const std::string& name,
                        ParaMap* paras, std::uint64_t* copy) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return e;
  if (std::uint32_t e = eid(srv_BlockCreate(t, body, bl::blockTypeId.get(r), name.c_str(), bl::chartNumber.get(r),
                                            bl::posX.get(r), bl::posY.get(r), copy, 0)))
    return e;
  (*paras)[block] = *copy;
  // The copy takes the original's record (comment, graphic and placement
  // fields) under its own name.
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, bl::kSize, &r)) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, *copy, OK_BLOCK, bl::kSize, &w)) return e;
  std::memcpy(w, r, bl::kSize);
  bl::name.set(w, name.c_str());
  return copyParas(t, block, *copy, paras);
}

std::uint32_t copyChart(std::uint16_t t, std::uint64_t chart, std::uint64_t parent, std::uint64_t cpu,
                        const std::string& name, ParaMap* paras, std::uint64_t* copy);

// Copies a text block with its record (its text included) into a Jix body.
std::uint32_t copyTextBlock(std::uint16_t t, std::uint64_t textBlock, std::uint64_t body, std::uint64_t* copy) {
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(textBlock, &size))) return e;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, textBlock, OK_TEXT_BLOCK, rec::text_block::kSize, &r)) return e;
  std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(r), static_cast<const std::uint8_t*>(r) + size);
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_TEXT_BLOCK, size, body, copy))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_TEXT_BLOCK, *copy, 0, body, 0))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, *copy, OK_TEXT_BLOCK, rec::text_block::kSize, &w)) return e;
  std::memcpy(w, bytes.data(), size);
  return 0;
}

// Copies a Jix body's content into another (blocks and nested charts).
std::uint32_t copyContent(std::uint16_t t, std::uint64_t from, std::uint64_t to, std::uint64_t cpu, ParaMap* paras) {
  for (std::uint64_t c : childrenOf(t, LK_CONTENT, from)) {
    std::uint64_t made = 0;
    if (kindOf(c) == OK_BLOCK) {
      if (std::uint32_t e = copyBlock(t, c, to, blockName(t, c), paras, &made)) return e;
    } else if (kindOf(c) == OK_JIX_BODY || kindOf(c) == OK_SFC_BODY) {
      std::uint64_t nested = chartOf(t, c);
      std::string name = freeName(chartName(t, nested), 22, [&](const std::string& n) { return chartNameTaken(t, cpu, n); });
      if (name.empty()) return SRV_NAME_IN_USE;
      if (std::uint32_t e = copyChart(t, nested, chartOf(t, to), cpu, name, paras, &made)) return e;
    }
  }
  return copyParas(t, from, to, paras);  // the interface pins of a nested chart
}

std::uint32_t copyChart(std::uint16_t t, std::uint64_t chart, std::uint64_t parent, std::uint64_t cpu,
                        const std::string& name, ParaMap* paras, std::uint64_t* copy) {
  const void* c = nullptr;
  if (std::uint32_t e = readRec(t, chart, OK_CHART, ch::kSize, &c)) return e;
  std::uint8_t kind = ch::chartKind.get(c);
  std::uint64_t body = bodyOf(t, chart);
  std::uint8_t record[378] = {};
  std::memcpy(record, name.c_str(), name.size() < 22 ? name.size() : 22);
  std::int32_t k = kind;
  std::memcpy(record + 44, &k, sizeof k);
  const void* b = nullptr;
  if (kind == 1 && kindOf(parent) == OK_CHART && readRec(t, body, OK_JIX_BODY, jb::kSize, &b) == 0) {
    std::uint16_t x = jb::posX.get(b), y = jb::posY.get(b), n = jb::chartNumber.get(b);
    if (ch::posUndefined.get(c)) x = y = 0;
    std::memcpy(record + 52, &x, 2);
    std::memcpy(record + 54, &y, 2);
    std::memcpy(record + 56, &n, 2);
  }
  std::uint64_t newBody = 0, property = 0;
  if (std::uint32_t e = eid(srv_ChartWithReplicationCreate(t, parent, cpu, record, copy, &newBody, &property, 1, 1,
                                                           0, 0, 3)))
    return e;
  (*paras)[chart] = *copy;
  if (body && newBody) (*paras)[body] = newBody;
  if (kind != 1) return 0;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &b)) return e;
  std::uint16_t max = jb::chartNumberMax.get(b);
  if (max)
    if (std::uint32_t e = eid(srv_ChartNumberMaxSet(t, *copy, max))) return e;
  if (std::uint32_t e = copyContent(t, body, newBody, cpu, paras)) return e;
  return recount(t, newBody);
}

// Connections whose both ends were copied are made again between the copies.
// A read that fails fails the copy: no connection is left out because a read
// failed. A connection without a sink, or an object of another kind on the
// connection link, is no connection to copy.
std::uint32_t copyConnections(std::uint16_t t, const ParaMap& paras) {
  for (const auto& [from, fromCopy] : paras) {
    std::vector<std::uint64_t> conns;
    if (std::uint32_t e = childrenGet(t, LK_CONNECTION, from, &conns)) return e;
    for (std::uint64_t conn : conns) {
      std::uint64_t sink = 0;
      if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, conn, &sink))) {
        if (isNone(e)) continue;
        return e;
      }
      auto it = paras.find(sink);
      if (it == paras.end()) continue;
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, conn, OK_CONNECTION, rec::connection::kSize, &r)) {
        if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) continue;
        return e;
      }
      std::uint8_t type = rec::connection::connType.get(r);
      if ((type & 0x7F) != SRV_CONN_PARA) continue;
      std::uint64_t made = 0;
      if (std::uint32_t e = eid(srv_ConnectionCreate(t, fromCopy, it->second, type, &made))) return e;
    }
  }
  // An input fed from another CPU: its copy is fed from the same output there
  // (an output may feed many inputs; an input has one source, so a copy of an
  // output that sends to another CPU sends nothing).
  for (const auto& [from, fromCopy] : paras) {
    if (kindOf(from) != OK_PARA || kindOf(fromCopy) != OK_PARA) continue;
    std::uint64_t feeding = 0;
    if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, from, &feeding))) {
      if (isNone(e)) continue;
      return e;
    }
    if (kindOf(feeding) != OK_IK_CONNECTION) continue;
    std::uint64_t source = 0;
    std::uint8_t type = 0;
    if (std::uint32_t e = connectionSourceGet(t, feeding, &source, &type)) return e;
    if (kindOf(source) != OK_PARA) continue;  // the sending end is gone
    std::uint64_t fed = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, fromCopy, &fed));
    if (e == 0) continue;  // fed inside the copy already
    if (!isNone(e)) return e;
    std::uint64_t made = 0;
    e = eid(srv_ConnectionCreate(t, source, fromCopy, SRV_CONN_IK, &made));
    // A copy that lands in the source's CPU, or in a CPU of another family,
    // cannot be fed from there over a connection between CPUs.
    if (e == RES_WRONG_CONTAINER || e == RES_WRONG_CPU_FAMILY) continue;
    if (e) return e;
  }
  return 0;
}

// ---- external connections ----------------------------------------------------

void collectParas(std::uint16_t t, std::uint64_t object, std::set<std::uint64_t>* out) {
  for (std::uint64_t c : childrenOf(t, LK_CONTENT, object)) {
    switch (kindOf(c)) {
      case OK_PARA:
        out->insert(c);
        collectParas(t, c, out);  // structure elements
        break;
      case OK_BLOCK:
      case OK_JIX_BODY:
        collectParas(t, c, out);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void messageNote(std::uint64_t object, const std::string& text) { note(object, text); }

extern "C" {

uint64_t srv_EleSetDelete(uint16_t t, uint64_t body) {
  MORRIN_INJECT("srv_EleSetDelete", F_ELESET_DELETE);
  std::uint16_t ck = kindOf(body);
  if (ck != OK_JIX_BODY && ck != OK_HIER_NODE && ck != OK_PROJECT) return answer(RES_NOT_CHART, F_ELESET_DELETE);
  std::vector<Member> set;
  if (std::uint32_t e = membersOf(t, body, 0, &set)) return answer(e, F_ELESET_DELETE);
  if (set.empty()) return answer(SRV_NOTHING_SELECTED, F_ELESET_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_ELESET_DELETE);
  for (const Member& m : set) {
    std::uint32_t e = 0;
    if (kindOf(m.object) == OK_NONE) continue;  // gone with an earlier member
    if (m.kind == OK_BLOCK) e = deleteBlock(n.t(), m.object);
    else if (m.kind == OK_CHART) e = eid(srv_ChartWithReplicationDelete(n.t(), m.object, 1));
    else if (m.kind == OK_HIER_NODE) e = eid(srv_HierNodeTreeDelete(n.t(), m.object));  // with its content
    else e = eid(tms_ObjectDelete(n.t(), m.object));
    if (e) return answer(e, F_ELESET_DELETE);
  }
  if (std::uint32_t e = recount(n.t(), body)) return answer(e, F_ELESET_DELETE);
  return answer(n.commit(), F_ELESET_DELETE);
}

uint64_t srv_EleSetMove(uint16_t t, uint64_t source, uint64_t target, uint64_t cpu) {
  MORRIN_INJECT("srv_EleSetMove", F_MOVE);
  std::uint16_t tk = kindOf(target);
  if (!targetFits(t, target, cpu)) return answer(RES_WRONG_CONTAINER, F_MOVE);
  std::vector<Member> set;
  if (std::uint32_t e = membersOf(t, source, cpu, &set)) return answer(e, F_MOVE);
  if (set.empty()) return answer(SRV_NOTHING_SELECTED, F_MOVE);
  std::uint64_t targetChart = tk == OK_JIX_BODY ? chartOf(t, target) : 0;
  for (const Member& m : set) {
    if ((m.kind == OK_BLOCK || m.kind == OK_TEXT_BLOCK) && tk != OK_JIX_BODY) return answer(RES_WRONG_CONTAINER, F_MOVE);
    if (m.kind == OK_CHART || m.kind == OK_HIER_NODE)
      if (std::uint64_t r = srv_ChartHierachyCheck(t, m.object, tk == OK_HIER_NODE ? target : targetChart); eid(r))
        return r;
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_MOVE);
  std::uint16_t h = n.t();
  std::uint64_t hierParent = hierarchyParent(h, target, cpu);
  for (const Member& m : set) {
    std::uint32_t e = 0;
    switch (m.kind) {
      case OK_BLOCK: {
        std::string name = blockName(h, m.object);
        std::string free = freeName(name, 16, [&](const std::string& s) { return blockNameTaken(h, target, s, m.object); });
        if (free.empty()) return answer(SRV_NAME_IN_USE, F_MOVE);
        // The block is filed under its type by its name and body.
        e = blockKeyDrop(h, m.object);
        if (!e && !(e = relink(h, LK_CONTENT, m.object, target))) e = eid(tms_ObjectOwnerSet(h, m.object, target));
        if (!e && free != name) {
          void* w = nullptr;
          if (!(e = writeRec(h, m.object, OK_BLOCK, bl::kSize, &w))) bl::name.set(w, free.c_str());
          note(m.object, "block " + name + " is named " + free);
        }
        if (!e) e = blockKeyPut(h, m.object);
        break;
      }
      case OK_CHART: {
        std::uint64_t body = bodyOf(h, m.object);
        if (!(e = relink(h, LK_HIERARCHY, m.object, hierParent)))
          e = relink(h, LK_CONTENT, body, tk == OK_JIX_BODY ? target : 0);
        if (!e && tk != OK_JIX_BODY) {  // at the top level a chart has no position
          void* w = nullptr;
          if (!(e = writeRec(h, m.object, OK_CHART, ch::kSize, &w))) ch::posUndefined.set(w, 0);
        }
        break;
      }
      case OK_TEXT_BLOCK: {
        std::uint64_t old = parentOf(h, LK_TEXT_BLOCK, m.object);
        e = relink(h, LK_TEXT_BLOCK, m.object, kindOf(old) == OK_CHART ? targetChart : target);
        break;
      }
      default:
        e = relink(h, LK_HIERARCHY, m.object, hierParent);
        break;
    }
    if (e) return answer(e, F_MOVE);
  }
  if (std::uint32_t e = recount(h, source)) return answer(e, F_MOVE);
  if (std::uint32_t e = recount(h, target)) return answer(e, F_MOVE);
  return answer(n.commit(), F_MOVE);
}

uint64_t srv_EleSetCopy(uint16_t t, uint64_t source, uint64_t target, uint64_t cpu, int32_t mode) {
  MORRIN_INJECT("srv_EleSetCopy", F_COPY);
  (void)mode;
  std::uint16_t tk = kindOf(target);
  if (!targetFits(t, target, cpu)) return answer(RES_WRONG_CONTAINER, F_COPY);
  std::vector<Member> set;
  if (std::uint32_t e = membersOf(t, source, cpu, &set)) return answer(e, F_COPY);
  if (set.empty()) return answer(SRV_NOTHING_SELECTED, F_COPY);
  std::uint64_t targetChart = tk == OK_JIX_BODY ? chartOf(t, target) : 0;
  for (const Member& m : set) {
    if ((m.kind == OK_BLOCK || m.kind == OK_TEXT_BLOCK) && tk != OK_JIX_BODY) return answer(RES_WRONG_CONTAINER, F_COPY);
    if (m.kind == OK_CHART)
      if (std::uint64_t r = srv_ChartHierachyCheck(t, m.object, targetChart); eid(r)) return r;
    if (m.kind == OK_HIER_NODE) return answer(RES_NOT_SUPPORTED, F_COPY);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_COPY);
  std::uint16_t h = n.t();
  std::uint64_t hierParent = tk == OK_JIX_BODY ? targetChart : tk == OK_HIER_NODE ? target : 0;
  ParaMap paras;
  for (const Member& m : set) {
    std::uint64_t copy = 0;
    std::uint32_t e = 0;
    if (m.kind == OK_BLOCK) {
      std::string name = blockName(h, m.object);
      std::string free = freeName(name, 16, [&](const std::string& s) { return blockNameTaken(h, target, s, 0); });
      if (free.empty()) return answer(SRV_NAME_IN_USE, F_COPY);
      e = copyBlock(h, m.object, target, free, &paras, &copy);
      if (!e && free != name) note(copy, "copy of block " + name + " is named " + free);
    } else if (m.kind == OK_TEXT_BLOCK) {
      e = copyTextBlock(h, m.object, target, &copy);
    } else {
      std::string name = chartName(h, m.object);
      std::string free = freeName(name, 22, [&](const std::string& s) { return chartNameTaken(h, cpu, s); });
      if (free.empty()) return answer(SRV_NAME_IN_USE, F_COPY);
      e = copyChart(h, m.object, hierParent, cpu, free, &paras, &copy);
      if (!e && free != name) note(copy, "copy of chart " + name + " is named " + free);
    }
    if (!e) e = selectionCopySet(h, m.entry, copy);
    if (e) return answer(e, F_COPY);
  }
  if (std::uint32_t e = copyConnections(h, paras)) return answer(e, F_COPY);
  if (std::uint32_t e = recount(h, target)) return answer(e, F_COPY);
  return answer(n.commit(), F_COPY);
}

uint64_t srv_ChartCopyForHost(uint16_t t, uint64_t chart, uint64_t* copy) {
  MORRIN_INJECT("srv_ChartCopyForHost", F_HOST_COPY);
  if (!copy) return answer(TMS_BAD_ARGUMENT, F_HOST_COPY);
  *copy = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(chart, &k)) return answer(e, F_HOST_COPY);
  if (k != OK_CHART) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_HOST_COPY);
  std::uint64_t cpu = cpuOf(t, chart);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_HOST_COPY);
  std::uint16_t h = n.t();
  std::string name = freeName(chartName(h, chart), 22, [&](const std::string& s) { return chartNameTaken(h, cpu, s); });
  if (name.empty()) return answer(SRV_NAME_IN_USE, F_HOST_COPY);
  ParaMap copies;
  std::uint64_t made = 0;
  if (std::uint32_t e = copyChart(h, chart, 0, cpu, name, &copies, &made)) return answer(e, F_HOST_COPY);
  if (std::uint32_t e = copyConnections(h, copies)) return answer(e, F_HOST_COPY);
  for (const auto& [original, itsCopy] : copies) {
    if (std::uint32_t e = copyAttributes(h, original, itsCopy)) return answer(e, F_HOST_COPY);
    if (std::uint32_t e = sfcCopyLinkSet(h, original, itsCopy)) return answer(e, F_HOST_COPY);
  }
  if (std::uint32_t e = n.commit()) return answer(e, F_HOST_COPY);
  *copy = made;
  return 0;
}

uint64_t srv_ErrorMessageWrite(uint16_t t, uint32_t code, const void* first, const char* text1, const char* text2,
                               int32_t flag) {
  MORRIN_INJECT("srv_ErrorMessageWrite", F_MSG_WRITE);
  (void)t;
  (void)flag;
  if (!first) return answer(TMS_BAD_ARGUMENT, F_MSG_WRITE);
  const char* lead = static_cast<const char*>(first);
  std::string text = std::to_string(code) + " " + std::string(lead, strnlen(lead, sizeof(SrvMessage::text)));
  for (const char* part : {text1, text2})
    if (part && *part) text += std::string(" ") + std::string(part, strnlen(part, sizeof(SrvMessage::text)));
  note(0, text);
  return 0;
}

uint64_t srv_ConnectExtFind(uint16_t t, int32_t mode, uint64_t container) {
  MORRIN_INJECT("srv_ConnectExtFind", F_EXT_FIND);
  // Mode 3: the container's selected objects (with everything inside selected
  // charts); modes 1 and 2: everything the container holds (a chart stands
  // for its body), nested charts included.
  if (mode != 1 && mode != 2 && mode != 3) return answer(RES_INVALID_VALUE, F_EXT_FIND);
  std::set<std::uint64_t> inside;
  {
    // A read that fails while the parameters are gathered fails the call.
    FailureScope gathering;
    if (mode == 3) {
      std::vector<Member> set;
      if (std::uint32_t e = membersOf(t, container, 0, &set)) return answer(e, F_EXT_FIND);
      for (const Member& m : set) {
        if (m.kind == OK_BLOCK) collectParas(t, m.object, &inside);
        else if (m.kind == OK_CHART) collectParas(t, bodyOf(t, m.object), &inside);
      }
    } else {
      std::uint64_t body = kindOf(container) == OK_CHART ? bodyOf(t, container) : container;
      if (kindOf(body) != OK_JIX_BODY && kindOf(body) != OK_SFC_BODY) return answer(RES_WRONG_KIND, F_EXT_FIND);
      collectParas(t, body, &inside);
    }
    if (gathering.failure()) return answer(gathering.failure(), F_EXT_FIND);
  }
  std::uint64_t home = kindOf(container) == OK_PROJECT ? 0 : cpuOf(t, container);
  std::uint32_t found = 0;
  for (std::uint64_t p : inside) {
    // The ends of its connections both ways; an inter-controller connection
    // leads to the parameter at its partner end, in the other CPU.
    std::vector<std::uint64_t> partners;
    for (std::uint64_t conn : childrenOf(t, LK_CONNECTION, p)) {
      std::uint64_t sink = 0;
      if (kindOf(conn) == OK_IK_CONNECTION) {
        std::uint8_t type = 0;
        if (std::uint32_t e = connectionSinkGet(t, conn, &sink, &type)) return answer(e, F_EXT_FIND);
        if (sink) partners.push_back(sink);
      } else {
        // A sink that cannot be read is a failure, never "no partner".
        std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, conn, &sink));
        if (e == 0) partners.push_back(sink);
        else if (!isNone(e)) return answer(e, F_EXT_FIND);
      }
    }
    std::uint64_t feeding = 0;
    std::uint32_t fed = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, p, &feeding));
    if (fed != 0 && !isNone(fed)) return answer(fed, F_EXT_FIND);
    if (fed == 0) {
      std::uint64_t src = 0;
      if (kindOf(feeding) == OK_IK_CONNECTION) {
        std::uint8_t type = 0;
        if (std::uint32_t e = connectionSourceGet(t, feeding, &src, &type)) return answer(e, F_EXT_FIND);
      } else {
        src = parentOf(t, LK_CONNECTION, feeding);
      }
      if (src) partners.push_back(src);
    }
    for (std::uint64_t q : partners) {
      if (inside.count(q)) continue;
      std::uint64_t qCpu = cpuOf(t, q);
      if (home ? qCpu != home : projectOf(t, q) != projectOf(t, container)) return answer(SRV_EXT_OTHER_CPU, F_EXT_FIND);
      found = SRV_EXT_SAME_CPU;
    }
  }
  return answer(found, F_EXT_FIND);
}

uint64_t srv_ChartHierachyCheck(uint16_t t, uint64_t object, uint64_t target) {
  MORRIN_INJECT("srv_ChartHierachyCheck", F_HIER_CHECK);
  if (kindOf(object) == OK_JIX_BODY || kindOf(object) == OK_SFC_BODY) object = chartOf(t, object);
  if (kindOf(target) == OK_JIX_BODY) target = chartOf(t, target);
  for (std::uint64_t c = target; c; c = parentOf(t, LK_HIERARCHY, c)) {
    if (c == object) return answer(SRV_HIERARCHY_REFUSED, F_HIER_CHECK);
    std::uint16_t k = kindOf(c);
    if (k != OK_CHART && k != OK_HIER_NODE) break;
  }
  return 0;
}

uint64_t srv_LocalRunSeqPtrGet(uint16_t t, uint64_t body, uint64_t* first, uint64_t* second) {
  MORRIN_INJECT("srv_LocalRunSeqPtrGet", F_PTR_GET);
  if (!first || !second) return answer(TMS_BAD_ARGUMENT, F_PTR_GET);
  *first = *second = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &r)) return answer(e, F_PTR_GET);
  *first = jb::runSeqContainer.get(r);
  *second = jb::runSeqPredecessor.get(r);
  return 0;
}

uint64_t srv_LocalRunSeqPtrCheckAndUpdate(uint16_t t, uint64_t body, uint64_t* first, uint64_t* second,
                                          int32_t update) {
  MORRIN_INJECT("srv_LocalRunSeqPtrCheckAndUpdate", F_PTR_UPDATE);
  (void)update;
  if (!first || !second) return answer(TMS_BAD_ARGUMENT, F_PTR_UPDATE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, jb::kSize, &r)) return answer(e, F_PTR_UPDATE);
  std::uint64_t c = jb::runSeqContainer.get(r), p = jb::runSeqPredecessor.get(r);
  std::uint64_t nc = c, np = p;
  if (np && kindOf(np) == OK_NONE) np = 0;
  if (nc && kindOf(nc) == OK_NONE) nc = np = 0;
  if (nc != c || np != p) {
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, body, OK_JIX_BODY, jb::kSize, &w)) return answer(e, F_PTR_UPDATE);
    jb::runSeqContainer.set(w, nc);
    jb::runSeqPredecessor.set(w, np);
  }
  *first = nc;
  *second = np;
  return 0;
}

uint64_t srv_ErrorMessageListInit(uint16_t t) {
  MORRIN_INJECT("srv_ErrorMessageListInit", F_MSG_INIT);
  (void)t;
  g_messages.clear();
  return 0;
}

uint64_t srv_ErrorMessageListGet(uint16_t t, intptr_t* list, int32_t* count) {
  MORRIN_INJECT("srv_ErrorMessageListGet", F_MSG_GET);
  (void)t;
  if (!list) return answer(TMS_BAD_ARGUMENT, F_MSG_GET);
  *list = 0;
  if (count) *count = 0;
  if (g_messages.empty()) return 0;
  void* block = srv_MemoryAllocate((g_messages.size() + 1) * sizeof(SrvMessage));
  if (!block) return answer(RES_NO_MEMORY, F_MSG_GET);
  std::memcpy(block, g_messages.data(), g_messages.size() * sizeof(SrvMessage));
  std::memset(static_cast<SrvMessage*>(block) + g_messages.size(), 0, sizeof(SrvMessage));
  *list = reinterpret_cast<intptr_t>(block);
  if (count) *count = static_cast<std::int32_t>(g_messages.size());
  g_messages.clear();
  return 0;
}

uint64_t srv_CtrlObjectsTraversInPreorder(uint16_t t, uint64_t root, uint64_t object,
                                          int32_t (*filter)(uint16_t, uint64_t), int32_t* restart,
                                          SrvCtrlAction action) {
  MORRIN_INJECT("srv_CtrlObjectsTraversInPreorder", F_TRAVERSE);
  if (!restart || !action) return answer(TMS_BAD_ARGUMENT, F_TRAVERSE);
  *restart = 0;
  std::vector<std::uint64_t> todo{root};
  while (!todo.empty()) {
    std::uint64_t node = todo.back();
    todo.pop_back();
    std::int32_t take = filter ? filter(t, node) : TMS_FILTER_TAKE;
    if (take < 0) return answer(static_cast<std::uint32_t>(-static_cast<std::int64_t>(take)), F_TRAVERSE, 2);
    if (take != TMS_FILTER_SKIP) {
      std::int32_t again = 0;
      if (std::uint64_t r = action(t, node, object, &again); eid(r)) return r;
      if (again) *restart = 1;
    }
    std::vector<std::uint64_t> kids;
    if (std::uint32_t e = childrenGet(t, LK_CTRL_HIERARCHY, node, &kids)) return answer(e, F_TRAVERSE, 3);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
  }
  return 0;
}

uint64_t srv_CtrlAssignmentRemove(uint16_t t, uint64_t node, uint64_t object, int32_t* restart) {
  MORRIN_INJECT("srv_CtrlAssignmentRemove", F_UNTIE);
  (void)object;
  std::uint64_t old = 0;
  if (eid(tms_PcLinkParentGet(t, LK_CTRL_TIE, node, &old))) return 0;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CTRL_TIE, node, &old))) return answer(e, F_UNTIE);
  if (restart) *restart = 1;
  return 0;
}

uint64_t srv_CtrlModuleSampleTimeUpdate(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_CtrlModuleSampleTimeUpdate", F_SAMPLE_TIME);
  std::uint64_t module = kindOf(object) == OK_CTRL_MODULE ? object : parentOf(t, LK_CTRL_TIE, object);
  if (kindOf(module) != OK_CTRL_MODULE) return 0;  // tied to a control variable only: no module to update
  return srv_TimestampUpdate(t, module, 0, 0);
}

}  // extern "C"

}  // namespace talvex::morrin
