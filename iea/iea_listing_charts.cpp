// Charts and chart objects as flat records: the charts below a folder, chart,
// project or CPU, the blocks and nested charts of one Jix chart, and the
// parents of an object.
#include <cstdlib>

#include <morrin/params/attr_texts_keys.h>
#include <quassel/change_stamp.h>
#include <quassel/child_facts.h>

#include "byte_copy.h"
#include "iea_common.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/jix_body.h"
#include "records/property.h"

namespace talvex::iea::listing_charts {

namespace {

using SelFilter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// The cursor of one chart reader.
struct ChartCursor {
  std::uint16_t kind = 0;  // kind of the start object; 0 before the first MODE_FIRST
  alignas(8) std::uint8_t state[112] = {};
};
// Each thread has its own pair, so a walk must go on in the thread that began it. A new MODE_FIRST
// on the same reader replaces the walk in progress, while the V6_0 reader's walk is left alone.
alignas(8) thread_local ChartCursor g_charts, g_chartsV6;

// The m_cBlock attribute of a block type the walk met, while the store's
// change stamp stays what it was when it was read: the blocks of a chart
// share a few types, whose attribute each block would look up again.
struct TypeAttr {
  std::uint64_t type = 0;  // 0: none kept
  std::int32_t mcBlock = 0;
};
// One slot per hash value, without probing: two types that share a slot push each other out, which
// costs a further lookup but gives no wrong value.
constexpr std::size_t kTypeAttrs = 16;

// The cursor of one chart-object reader.
struct ObjectCursor {
  // Set only once the checks of a start have passed, so a refused MODE_FIRST leaves 0 here and the
  // following MODE_NEXT is refused too.
  std::uint64_t body = 0;  // 0 before the first MODE_FIRST
  alignas(8) std::uint8_t iterator[16] = {};
  std::uint64_t stamp = 0;  // the change stamp the kept attributes were read at
  TypeAttr types[kTypeAttrs] = {};
};

// The m_cBlock attribute of a block type, kept in the cursor for the next
// block of the same type while nothing in the store changed.
std::uint64_t typeAttr(std::uint16_t t, ObjectCursor& cur, std::uint64_t type, std::int32_t* value) {
  std::uint64_t stamp = 0;
  if (std::uint64_t w = tms_ChangeStampGet(t, &stamp); failed(w)) return w;
  // A new stamp drops all slots at once, as none of them records its own stamp. The kept
  // attributes thus belong to cur.stamp.
  if (stamp != cur.stamp) {
    for (TypeAttr& kept : cur.types) kept = TypeAttr{};
    cur.stamp = stamp;
  }
  // Folding the higher bits in separates types that agree in their low four bits: 0x05 goes to
  // slot 5, while 0x25 gives 0x25 ^ 0x01 = 0x24 and goes to slot 4.
  TypeAttr& slot = cur.types[(type ^ (type >> 5)) % kTypeAttrs];
  if (slot.type == type) {
    *value = slot.mcBlock;
    return 0;
  }
  // The slot is overwritten after the lookup succeeded, so a failed one keeps nothing and the next
  // block of this type asks again.
  if (std::uint64_t w = serverAttr(t, type, "m_cBlock", value); failed(w)) return w;
  slot = TypeAttr{type, *value};
  return 0;
}
alignas(8) thread_local ObjectCursor g_objects, g_objectsV6;

// What the object walk's store step gathers with each child: the record of a
// block or nested Jix body and, for a block, the number of its messages, its
// type's record and the size of its attribute key list.
constexpr TmsChildQuery kObjectQuery{
    {OK_BLOCK, OK_JIX_BODY},
    {static_cast<std::uint32_t>(rec::block::kSize), static_cast<std::uint32_t>(rec::jix_body::kSize)},
    LK_BLOCK_MESSAGE,
    TMS_FACT_LINK_NONE,
    static_cast<std::uint32_t>(rec::block::blockTypeId.off),
    OK_BLOCK_TYPE,
    static_cast<std::uint32_t>(rec::block_type::kSize),
    0,
    0,
    KK_ATTRIBUTE,
    0,
    0,
    0,
    0,
    0};

// Fills the fields shared by both chart records; *location gets where a read
// failed. locations: chart record, property id, property record, path.
template <typename Out>
std::uint64_t chartFill(std::uint16_t t, std::uint64_t chart, SelFilter filter, Out* out, const std::uint16_t loc[4],
                        std::uint16_t* location) {
  namespace ch = rec::chart;
  const void* r = nullptr;
  // The comma operator stores the location first and then returns w; the other early returns of
  // this function work the same way.
  if (std::uint64_t w = recordRead(t, chart, OK_CHART, ch::kSize, &r); failed(w)) return *location = loc[0], w;
  out->chartKind = ch::chartKind.get(r);
  ch::name.get(r, out->name, sizeof out->name);
  out->flags = ch::virtualFlag.get(r);
  std::uint64_t property = 0;
  std::uint64_t w = srv_PropertyIdGet(t, chart, &property);
  // A chart without a property is no failure: propertyText then keeps the zeros the caller cleared
  // the record to.
  if (failed(w) && errorId(w) != RES_NOT_FOUND) return *location = loc[1], w;
  if (!failed(w) && property) {
    const void* p = nullptr;
    if (std::uint64_t pw = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); failed(pw))
      return *location = loc[2], pw;
    rec::property::text.get(p, out->propertyText, sizeof out->propertyText);
  }
  // A zeroed cursor of its own lets this probe look for a first child without moving the walk that
  // delivered the chart. It applies the walk's filter, so under a CPU a child is judged by the
  // CPU's selection.
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t sub = 0;
  std::uint64_t lw = tms_PcLinkNextWithFilterMod(t, MODE_FIRST, LK_HIERARCHY, chart, filter, cursor, &sub);
  out->hasSubCharts = errorId(lw) == 0 ? 1 : 0;
  std::uint64_t body = 0;
  // The path is asked for the chart's body, not for the chart id itself, hence the change of id
  // first.
  if (std::uint64_t bw = srv_ReplicationIdGet(t, chart, &body); failed(bw)) return *location = loc[3], bw;
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t pw = srv_ObjectPathGet(t, body, path, &pathObject); failed(pw)) return *location = loc[3], pw;
  copyText(out->path, path, 256);
  return 0;
}

template <typename Out, bool V6>
std::uint64_t chartsGet(std::int32_t fnId, ChartCursor& cur, std::int32_t mode, std::uint64_t start,
                        std::uint64_t* chart, Out* out, std::uint16_t th) {
  // Call the body of both chart readers: V6 picks the extra fields at compile time, and cur is the
  // thread's cursor of the reader in question.
  Call c(fnId, th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!chart || !out) return c.fail(RES_INVALID_VALUE, 4);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 4);
  std::uint16_t t = c.t();
  if (mode == MODE_FIRST) {
    std::uint16_t kind = kindOf(start);
    // Cleared before the checks, so that a start they refuse can't be continued with MODE_NEXT on
    // the state of an older walk.
    cur.kind = 0;
    // For a CPU this lookup serves as a check: its failure ends the start, but the walk goes on
    // from start and not from the project found.
    if (kind == OK_CPU) {
      std::uint64_t project = 0;
      if (std::uint64_t r = dots_RepresentativeIdGet2(t, start, TMS_REPRESENTATIVE_PROJECT, &project); failed(r))
        return c.callee(r, 2);
    }
    if (!isAnyOf(kind, {OK_CPU, OK_HIER_NODE, OK_CHART, OK_PROJECT})) return c.fail(RES_NOT_SCOPE, 4);
    cur.kind = kind;
    // The server keeps its place in these bytes between calls; zeros make it begin anew.
    std::memset(cur.state, 0, sizeof cur.state);
  } else if (cur.kind == 0) {
    return c.fail(RES_INVALID_VALUE, 4);  // no walk was started
  }
  SelFilter filter = srv_SelectRealCharts;
  // The cursor holds the kind of the start but not its id, so the caller has to pass the same
  // start with MODE_NEXT as well: the CPU is selected again on each call, before the server's
  // filter runs.
  if (cur.kind == OK_CPU) {
    if (std::uint64_t r = srv_SetCpuForSelection(t, start); failed(r)) return c.callee(r, 3);
    filter = srv_SelectRealChartsFromCpu;
  }
  std::uint64_t found = 0;
  std::uint64_t r = srv_ChartsGet(t, mode, start, cur.state, &found, 0);
  std::uint32_t answer = errorId(r);
  // RES_NO_CHART is an answer and not a failure. It passes through to c.end below, as does 0.
  if (answer != 0 && answer != RES_NO_CHART) return c.callee(r, 40);
  *chart = found;
  // With nothing found, *chart is 0 and the caller's record stays untouched.
  if (found) {
    // Filled aside and copied when complete, so a step that fails halfway leaves no partial record
    // with the caller.
    Out filled;
    std::memset(&filled, 0, sizeof filled);
    std::uint16_t location = 41;
    if constexpr (V6) {
      static constexpr std::uint16_t loc[4] = {1, 3, 11, 31};
      // Ptv_IeaId and Ptv_Type are read from the chart's body, so V6_0 needs its id as well as the
      // chart's.
      std::uint64_t body = 0;
      if (std::uint64_t w = srv_ReplicationIdGet(t, found, &body); failed(w)) return c.callee(w, 41);
      if (std::uint64_t w = chartFill(t, found, filter, &filled, loc, &location); failed(w)) return c.callee(w, 41);
      if (std::uint64_t w = attrNumber(t, body, "Ptv_IeaId", &filled.ieaId); failed(w)) return c.callee(w, 41);
      if (std::uint64_t w = attrText(t, body, 1, "Ptv_Type", filled.ptvType, sizeof filled.ptvType); failed(w))
        return c.callee(w, 41);
    } else {
      static constexpr std::uint16_t loc[4] = {31, 32, 34, 35};
      if (std::uint64_t w = chartFill(t, found, filter, &filled, loc, &location); failed(w)) return c.callee(w, 41);
    }
    std::memcpy(out, &filled, sizeof filled);
  }
  return c.end(answer, 42);
}

template <typename Out, bool V6>
std::uint64_t jixObjectsGet(std::int32_t fnId, ObjectCursor& cur, std::int32_t mode, std::uint64_t chart,
                            std::uint16_t chartNumber, std::uint64_t* object, Out* out, std::uint16_t th) {
  namespace bl = rec::block;
  namespace bt = rec::block_type;
  namespace jb = rec::jix_body;
  Call c(fnId, th, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!object || !out) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t t = c.t();
  // Cleared ahead of the start checks and the walk: after a refused start, a failed step or the
  // end of the list the caller finds zeros here, while *object keeps its old value.
  clearBytes(out, sizeof *out);
  if (mode == MODE_FIRST) {
    cur.body = 0;
    if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); failed(r)) return c.callee(r, 3);
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(t, body, OK_JIX_BODY, jb::kSize, &b); failed(r)) return c.callee(r, 4);
    // 0xFFFF stands for no restriction. With a maximum of 3, the numbers 0 to 3 are accepted and 4
    // is refused. MODE_NEXT doesn't repeat this check, though it filters by the number given with
    // that call.
    if (chartNumber != 0xFFFF && chartNumber > jb::chartNumberMax.get(b)) return c.fail(RES_OUT_OF_RANGE, 5);
    cur.body = body;
    std::memset(cur.iterator, 0, sizeof cur.iterator);
  } else if (cur.body == 0) {
    return c.fail(RES_INVALID_VALUE, 2);  // no walk was started
  }
  // Loops until a child passes the chart number and kind tests; the skipped ones are not reported
  // to the caller.
  for (;;) {
    TmsChildFacts facts;
    std::uint64_t r = tms_PcLinkNextWithFacts(t, mode, LK_CONTENT, cur.body, srv_SelectRealJixObjectsWithPosition,
                                              cur.iterator, &kObjectQuery, &facts);
    std::uint64_t id = facts.child;
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return c.end(RES_NO_BLOCK, 51);
    // TMS_LINK_LAST still carries a child, so it is handled like 0 here and looked at again when
    // the record is delivered.
    if (e != 0 && e != TMS_LINK_LAST) return c.callee(r, 52);
    // Without this a skipped first child would make the loop start over at the same child and
    // never end.
    mode = MODE_NEXT;
    std::uint16_t kind = facts.kind ? facts.kind : kindOf(id);
    Out rec;
    clearBytes(&rec, sizeof rec);
    if (kind == OK_BLOCK) {
      const void* b = facts.record;
      if (failed(facts.recordWord)) return c.callee(facts.recordWord, 10);
      // A null record without a failed word means the step brought none along, so it is read here.
      // Nested bodies below follow the same pattern.
      if (!b) {
        if (std::uint64_t w = recordRead(t, id, OK_BLOCK, bl::kSize, &b); failed(w)) return c.callee(w, 10);
      }
      if (chartNumber != 0xFFFF && chartNumber != bl::chartNumber.get(b)) continue;
      rec.instanceClass = bl::instanceClass.get(b);
      // The stored name fills at most the first 17 bytes, and srv_Expand may use all 23, so the
      // expanded name can be longer than the stored one.
      char name[23] = {};
      bl::name.get(b, name, 17);
      if (std::uint64_t w = srv_Expand(name, 0, 23); failed(w)) return c.callee(w, 10);
      copyText(rec.name, name, 22);
      {
        // The block's attribute key count came with the step.
        static constexpr const char* kMc[1] = {"Y5_m_c"};
        char mc[1][SRV_ATTR_TEXT_SIZE];
        std::uint32_t present = 0;
        if (std::uint64_t w = srv_AttrTextsWalkKeysGet(t, id, kMc, 1, mc, &present, facts.keysWord, facts.keys);
            failed(w))
          return c.callee(w, 11);
        // Bit 0 belongs to kMc[0], the one key asked for. Without it y5mc stays 0; with the text
        // "12" it becomes 12.
        if (present & 1u) rec.y5mc = static_cast<std::int32_t>(std::strtol(mc[0], nullptr, 10));
      }
      std::uint64_t typeId = bl::blockTypeId.get(b);
      // The step's type record counts only if it was read for the type this block names. Otherwise
      // its result word is ignored too, and the type is read directly.
      const void* ty = facts.ref == typeId ? facts.refRecord : nullptr;
      if (facts.ref == typeId && failed(facts.refWord)) return c.callee(facts.refWord, 12);
      if (!ty) {
        if (std::uint64_t w = recordRead(t, typeId, OK_BLOCK_TYPE, bt::kSize, &ty); failed(w)) return c.callee(w, 12);
      }
      bt::name.get(ty, rec.typeName, sizeof rec.typeName);
      rec.typeFlagC = bt::flagC.get(ty);
      rec.typeFlagD = bt::flagD.get(ty);
      if (std::uint64_t w = typeAttr(t, cur, typeId, &rec.mcBlock); failed(w)) return c.callee(w, 13);
      // A block with an empty comment shows that of its type.
      if (bl::comment.raw(b)[0] != 0) bl::comment.get(b, rec.comment, sizeof rec.comment);
      else bt::comment.get(ty, rec.comment, sizeof rec.comment);
      // The block's messages were counted by the step.
      if (failed(facts.countWord)) return c.callee(facts.countWord, V6 ? 18 : 14);
      rec.hasMessages = facts.count != 0 ? 1 : 0;
      rec.flagA = bl::flagA.get(b);
      rec.flagB = bl::flagB.get(b);
      if constexpr (V6) {
        if (std::uint64_t w = attrNumber(t, id, "Ptv_IeaId", &rec.ieaId); failed(w)) return c.callee(w, 15);
        rec.byte218 = bl::byte218.get(b);
        if (std::uint64_t w = attrText(t, id, 2, "ESBlockSymbol", rec.symbol, sizeof rec.symbol); failed(w))
          return c.callee(w, 16);
        if (std::uint64_t w = attrText(t, id, 1, "Ptv_Name", rec.ptvName, sizeof rec.ptvName); failed(w))
          return c.callee(w, 17);
        // Inverted on purpose of the field: a stored flagC of 0 gives 1, any other value gives 0.
        rec.flagCClear = bl::flagC.get(b) == 0 ? 1 : 0;
      }
    } else if (kind == OK_JIX_BODY) {
      const void* b = facts.record;
      if (failed(facts.recordWord)) return c.callee(facts.recordWord, 21);
      if (!b) {
        if (std::uint64_t w = recordRead(t, id, OK_JIX_BODY, jb::kSize, &b); failed(w)) return c.callee(w, 21);
      }
      if (chartNumber != 0xFFFF && chartNumber != jb::chartNumber.get(b)) continue;
      jb::name.get(b, rec.name, sizeof rec.name);
      // Tells a nested chart from a block, whose record leaves this field at 0.
      rec.objectClass = 1;
      if constexpr (V6) {
        if (std::uint64_t w = attrNumber(t, id, "Ptv_IeaId", &rec.ieaId); failed(w)) return c.callee(w, 22);
      }
      std::uint64_t property = jb::propertyId.get(b);
      // Without a property the comment stays empty; there is no type to fall back on as with
      // blocks.
      if (property) {
        const void* p = nullptr;
        if (std::uint64_t w = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); failed(w))
          return c.callee(w, V6 ? 23 : 22);
        rec::property::text.get(p, rec.comment, sizeof rec.comment);
      }
      std::uint64_t nested = 0;
      // The link leads to the nested chart's body. The caller gets the replication id instead, the
      // reverse of the change from chart to body at the walk's start.
      if (std::uint64_t w = srv_ReplicationIdGet(t, id, &nested); failed(w)) return c.callee(w, V6 ? 24 : 23);
      id = nested;
    } else {
      continue;
    }
    *object = id;
    std::memcpy(out, &rec, sizeof rec);
    // The object is valid with this answer too. If the store's last child was skipped, this answer
    // never comes and the walk ends with RES_NO_BLOCK, so a caller must accept both endings.
    if (e == TMS_LINK_LAST) return c.end(RES_LAST_ITEM_BLOCK, 42);
    return c.end(RES_OK, 41);
  }
}

// OBJECT_ELE_TYPE of a kind (0 for the kinds without one).
std::int32_t elementType(std::uint16_t kind) {
  switch (kind) {
    case OK_CHART: return OET_CHART;
    case OK_BLOCK: return OET_BLOCK;
    case OK_JIX_BODY: return OET_JIX_CHART;
    case OK_SFC_BODY: return OET_SFC_CHART;
    default: return OET_OTHER;
  }
}

}  // namespace

extern "C" {

TALVEX_API uint64_t iea_ChartsGet(int32_t mode, uint64_t start, uint64_t* chart, OutIeaChart* out, uint16_t t) {
  return chartsGet<OutIeaChart, false>(fid(0x64), g_charts, mode, start, chart, out, t);
}

TALVEX_API uint64_t iea_ChartsGetV6_0(int32_t mode, uint64_t start, uint64_t* chart, OutIeaChartV6_0* out,
                                      uint16_t t) {
  return chartsGet<OutIeaChartV6_0, true>(fid(0x65), g_chartsV6, mode, start, chart, out, t);
}

TALVEX_API uint64_t iea_JixObjectsGet(int32_t mode, uint64_t chart, uint16_t chartNumber, uint64_t* object,
                                      OutIeaJixObject* out, uint16_t t) {
  return jixObjectsGet<OutIeaJixObject, false>(fid(0xC8), g_objects, mode, chart, chartNumber, object, out, t);
}

TALVEX_API uint64_t iea_JixObjectsGetV6_0(int32_t mode, uint64_t chart, uint16_t chartNumber, uint64_t* object,
                                          OutIeaJixObjectV6_0* out, uint16_t t) {
  return jixObjectsGet<OutIeaJixObjectV6_0, true>(fid(0xC9), g_objectsV6, mode, chart, chartNumber, object, out, t);
}

TALVEX_API uint64_t iea_ParentIdsGet(uint64_t object, uint64_t* parent, uint64_t* top, int32_t* parentType,
                                     int32_t* topType, uint16_t th) {
  Call c(fid(0xD2), th, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!parent || !top || !parentType || !topType) return c.fail(RES_INVALID_VALUE, 12);
  *parent = *top = 0;
  *parentType = *topType = 0;
  std::uint16_t t = c.t();
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    // LK_CONTENT links join bodies, blocks and parameters, so a chart is replaced by its body
    // before its parent is looked up.
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &body); failed(r)) return c.callee(r, 11);
    object = body;
  } else if (kind != OK_PARA && kind != OK_BLOCK) {
    return c.fail(RES_NOT_CHART, 12);
  }
  std::uint64_t p = 0;
  std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, object, &p);
  // An object without a parent is a success: the four outputs keep the zeros set above.
  if (errorId(r) == TMS_NO_PARENT) return c.end(RES_OK, 61);
  if (failed(r)) return c.callee(r, 22);
  // An element of a structured parameter: its parent is the outermost one's owner.
  for (int steps = 0; kindOf(p) == OK_PARA; ++steps) {
    // Bounds the climb, so that links forming a ring end in an error and not in an endless loop.
    if (steps >= 64) return c.fail(RES_DB_INCONSISTENT, 21);
    std::uint64_t up = 0;
    std::uint64_t w = tms_PcLinkParentGet(t, LK_CONTENT, p, &up);
    // A parameter has to lie in something, so a missing parent is an error here, unlike for the
    // object itself.
    if (errorId(w) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 21);
    if (failed(w)) return c.callee(w, 21);
    p = up;
  }
  // The climb starts at the parent: if that has no parent of its own, top and parent are the same
  // object.
  std::uint64_t tp = p;
  for (int steps = 0;; ++steps) {
    if (steps >= 64) return c.fail(RES_DB_INCONSISTENT, 31);
    std::uint64_t up = 0;
    std::uint64_t w = tms_PcLinkParentGet(t, LK_CONTENT, tp, &up);
    // The regular way out: tp is now the outermost container. For a parameter of a block in an
    // unnested chart, p is the block and tp the chart's body.
    if (errorId(w) == TMS_NO_PARENT) break;
    if (failed(w)) return c.callee(w, 31);
    tp = up;
  }
  // Taken before the ids are exchanged, since the types reported are those of the bodies: a Jix
  // body gives OET_JIX_CHART, whereas the kind OK_CHART would give OET_CHART.
  std::uint16_t pk = kindOf(p), tk = kindOf(tp);
  std::uint64_t pOut = p, tOut = tp;
  // Bodies are handed out by their replication id, as in the object walk; a block keeps its own
  // id.
  if (pk == OK_JIX_BODY || pk == OK_SFC_BODY) {
    if (std::uint64_t w = srv_ReplicationIdGet(t, p, &pOut); failed(w)) return c.callee(w, 41);
  }
  if (tk == OK_JIX_BODY || tk == OK_SFC_BODY) {
    if (std::uint64_t w = srv_ReplicationIdGet(t, tp, &tOut); failed(w)) return c.callee(w, 51);
  }
  *parent = pOut;
  *top = tOut;
  *parentType = elementType(pk);
  *topType = elementType(tk);
  return c.end(RES_OK, 61);
}

}  // extern "C"

}  // namespace talvex::iea::listing_charts
