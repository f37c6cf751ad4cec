// Parameters as flat records: the parameters of a block or of a Jix chart's
// interface, structure elements after their structure, with their global
// variable and (V6_0) a summary of their connections; one parameter by name.
#include <optional>
#include <type_traits>

#include <quassel/change_stamp.h>

#include "byte_copy.h"
#include "iea_common.h"
#include "records/block.h"
#include "records/para.h"
#include "thread_address.h"

namespace talvex::iea::listing_paras {

namespace {

using SelFilter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// The walk keeps a stack of containers: level 0 the block or chart body, each
// deeper level a structured parameter (nine levels in all).
constexpr int kLevels = 9;

struct ParaCursor {
  std::uint64_t container[kLevels] = {};
  std::uint16_t startKind = 0;  // the kind of container[0] (an object's kind never changes)
  alignas(8) std::uint8_t iterator[kLevels][16] = {};
  // The parameters stepped over so far at each level (the place of the one
  // stepped on last among its owner's parameters), counted while the store's
  // change stamp stays countStamp; countsKept false: not counted since a change.
  std::uint16_t count[kLevels] = {};
  std::uint64_t countStamp = 0;
  bool countsKept = false;
  std::uint16_t depth = 0;
  std::uint16_t level = 0;  // the level of the container of the parameter delivered
  std::int32_t mode = MODE_FIRST;
  SelFilter filter = nullptr;  // null before the first MODE_FIRST
  std::int32_t family = 0;
  OD cpuOd = {};
  std::uint64_t start = 0;     // the start object given (V6_0 field 51)
  std::uint64_t body = 0;      // the chart body of container[0] (0: not known)
  // The block's part of a path ("name."), read at blockPartStamp (0: none).
  std::uint64_t blockPartStamp = 0;
  std::size_t blockPartLength = 0;
  char blockPart[18] = {};
};
// (A walk's start clears it as bytes.)
static_assert(std::is_trivially_copyable_v<ParaCursor>);
alignas(8) thread_local ParaCursor g_paras, g_parasV6;

// The path of a parameter right under a block or chart body is the body's
// path and '\', then the block's name and '.', then the parameter's name. The
// body's part is the same for every parameter of every block of the chart:
// it is kept, taken from the first such path the server gave, while the
// store's change stamp stays what it was then.
struct BodyPath {
  std::uint64_t body = 0;  // 0: none kept
  std::uint64_t stamp = 0;
  std::uint16_t t = 0;
  std::size_t length = 0;
  char text[SRV_PATH_SIZE] = {};
};
thread_local BodyPath g_bodyPath;

// What a walk's start reads of the CPU its chart body lies in, kept by the
// body while the store's change stamp stays what it was then (body 0: none).
struct StartFacts {
  std::uint64_t body = 0;
  std::uint64_t stamp = 0;
  std::uint16_t t = 0;
  std::int32_t family = 0;
  OD od = {};
};
thread_local StartFacts g_startFacts;

// Locations of one reader.
struct ParaLocations {
  std::uint16_t replication, notBody, wrongKind, selector, cpu, cpuOd, staticFilter, selection, record, ieaId;
  std::uint16_t parent[3], path, paraGet, ptvName, ptvCategory;
  std::uint16_t notGlobalSink, sinks, manySources, sources, gvRecord, sfcRepr, symbol, mapping, resourceOd03,
      resourceOd1, address, split, containerOd, summary, mes, archive, enumType, enumPara, linkWalk, result;
};
constexpr ParaLocations kOld{2, 3, 4, 5, 6, 7, 0, 8, 0, 0, {9, 10, 11}, 12, 13, 0, 0, 21, 23, 24, 26, 27, 28, 28,
                             29, 30, 32, 33, 34, 44, 0, 0, 0, 0, 0, 45, 51};
constexpr ParaLocations kV6{11, 0, 13, 15, 16, 17, 21, 22, 23, 31, {41, 51, 52}, 61, 71, 81, 82, 91, 93, 101, 103,
                            111, 121, 122, 131, 141, 142, 143, 151, 161, 171, 181, 182, 183, 184, 191, 201};

std::int32_t i32At(const std::uint8_t* a, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, a + off, sizeof v);
  return v;
}
std::uint16_t u16At(const std::uint8_t* a, std::size_t off) {
  std::uint16_t v;
  std::memcpy(&v, a + off, sizeof v);
  return v;
}

// A text of the server's parameter record into a field of a record cleared
// before: n bytes (fewer than the field holds). The server's record comes
// cleared, its texts padded with NUL, so those bytes are the text and zeros.
template <std::size_t N, std::size_t n>
void fieldAt(char (&field)[N], const std::uint8_t* a, std::size_t off) {
  static_assert(n < N);
  std::memcpy(field, a + off, n);
}

std::uint16_t gvLocation(const ParaLocations& L, GvStep step, std::int32_t family) {
  switch (step) {
    case GvStep::NotGlobalSink: return L.notGlobalSink;
    case GvStep::Sinks: return L.sinks;
    case GvStep::ManySources: return L.manySources;
    case GvStep::Sources: return L.sources;
    case GvStep::Record: return L.gvRecord;
    case GvStep::SfcRepr: return L.sfcRepr;
    case GvStep::Symbol: return L.symbol;
    case GvStep::Mapping: return L.mapping;
    case GvStep::ResourceOd: return family == 1 ? L.resourceOd1 : L.resourceOd03;
    case GvStep::Address: return L.address;
    case GvStep::Split: return L.split;
    default: return L.result;
  }
}

// The longest path a record holds (its field has room for the terminator).
constexpr std::size_t kPathChars = 256;

// The path of para (name: its name) into path (room for kPathChars bytes;
// *length of them are the path, cut to kPathChars, unterminated): composed
// from the kept body part for a parameter right under the walk's start, else
// (and to keep a new body part) the server's. stamp: the store's change stamp
// read earlier in this call (0: read here when needed).
std::uint64_t paraPath(std::uint16_t t, std::uint64_t para, ParaCursor& cur, std::uint64_t stamp, const char* name,
                       char* path, std::size_t* length) {
  char suffix[64] = {};
  std::size_t suffixLength = 0;
  const bool direct = cur.level == 0 && cur.body != 0;
  if (direct) {
    if (stamp == 0) {
      if (std::uint64_t w = tms_ChangeStampGet(t, &stamp); failed(w)) return w;
    }
    if (cur.startKind == OK_BLOCK) {
      if (cur.blockPartStamp != stamp || stamp == 0) {
        const void* b = nullptr;
        if (std::uint64_t w = recordRead(t, cur.container[0], OK_BLOCK, rec::block::kSize, &b); failed(w)) return w;
        std::memset(cur.blockPart, 0, sizeof cur.blockPart);
        rec::block::name.get(b, cur.blockPart, 17);
        cur.blockPartLength = std::strlen(cur.blockPart);
        cur.blockPart[cur.blockPartLength++] = '.';
        cur.blockPartStamp = stamp;
      }
      std::memcpy(suffix, cur.blockPart, cur.blockPartLength);
      suffixLength = cur.blockPartLength;
    }
    const std::size_t nameLength = strnlen(name, 24);
    std::memcpy(suffix + suffixLength, name, nameLength);
    suffixLength += nameLength;
    const BodyPath& kept = *threadAddress(g_bodyPath);
    if (kept.body == cur.body && kept.stamp == stamp && kept.t == t) {
      // The server's path cut as the record's field cuts it. (Copies of a
      // length the compiler only bounds it would make string instructions.)
      const std::size_t head = std::min(kept.length, kPathChars);
      copyBytes(path, kept.text, head);
      const std::size_t tail = std::min(suffixLength, kPathChars - head);
      copyBytes(path + head, suffix, tail);
      *length = head + tail;
      return 0;
    }
  }
  char full[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(t, para, full, &pathObject); failed(r)) return r;
  const std::size_t fullLength = strnlen(full, sizeof full - 1);
  *length = std::min(fullLength, kPathChars);
  copyBytes(path, full, *length);
  if (direct && fullLength > suffixLength &&
      std::memcmp(full + fullLength - suffixLength, suffix, suffixLength) == 0 &&
      full[fullLength - suffixLength - 1] == '\\') {
    BodyPath& keep = *threadAddress(g_bodyPath);
    keep.body = cur.body;
    keep.stamp = stamp;
    keep.t = t;
    keep.length = fullLength - suffixLength;
    std::memcpy(keep.text, full, keep.length);
  }
  return 0;
}

// What a parameter's record takes from calls that may fail, gathered before
// any field of the record is written (a refused step leaves it as it was).
// Only what a parameter has is filled: its global variable where the server's
// record shows a connection, the container's OD where the record asks for it.
struct ParaFacts {
  std::int32_t direction = 0;
  OD containerOd;
  std::optional<GlobalVarInfo> g;
  std::size_t pathLength = 0;
  char path[kPathChars];  // pathLength bytes of it, filled by paraPath
};

// Gathers the facts of para; answers a word and sets *location.
// a: room for the server's record of the parameter (SRV_PARA_ATTRIBUTES_SIZE
// bytes), which it holds afterwards.
// owner, position: the parameter's owner and its place there as the walk
// counted it (0: not known). stamp: the store's change stamp read in this
// call (0: not read).
std::uint64_t gatherPara(std::uint16_t t, std::uint64_t para, std::uint64_t owner, std::uint16_t position,
                         ParaCursor& cur, std::uint64_t stamp, std::uint64_t odObject, bool v6,
                         const ParaLocations& L, ParaFacts* f, std::uint8_t* a, std::uint16_t* location) {
  // a is cleared by the server's read.
  if (std::uint64_t r = srv_ParaWalkGet(t, para, owner, position, a); failed(r)) return *location = L.paraGet, r;
  f->direction = i32At(a, 0);
  if (f->direction == 0) {
    int step = 0;
    if (std::uint64_t r = rootDirection(t, para, &f->direction, &step); failed(r))
      return *location = L.parent[step], r;
  }
  // The name (at most 24 characters) as the record holds it.
  const char* name = reinterpret_cast<const char*>(a + 10);
  if (std::uint64_t r = paraPath(t, para, cur, stamp, name, f->path, &f->pathLength); failed(r))
    return *location = L.path, r;
  // A parameter that the server's record shows without connection has no
  // global variable: its connection walk would find nothing.
  if (i32At(a, 40) != 0) {
    GvStep step = GvStep::None;
    if (std::uint64_t r = globalVarOf(t, para, f->direction, cur.family, v6, true, &f->g.emplace(), &step); failed(r))
      return *location = gvLocation(L, step, cur.family), r;
  }
  if (i32At(a, 864) != 0) {
    if (std::uint64_t r = srv_ObjectId_2_OD(t, odObject, &f->containerOd); failed(r))
      return *location = L.containerOd, r;
  }
  return 0;
}

// Writes the fifty-one shared fields into out, cleared before, from the
// server's record a and the gathered facts.
template <typename Out>
void writePara(const std::uint8_t* a, const ParaFacts& f, const ParaCursor& cur, Out* out) {
  out->dataType = i32At(a, 4);
  out->position = u16At(a, 8);
  fieldAt<25, 24>(out->name, a, 10);
  std::memcpy(out->path, f.path, f.pathLength);
  out->attr48 = i32At(a, 48);
  out->attr56 = i32At(a, 56);
  out->attr60 = i32At(a, 60);
  out->attr76 = i32At(a, 76);
  fieldAt<257, 256>(out->value, a, 582);
  out->valueLength = u16At(a, 580);
  out->direction = f.direction;
  out->attr36 = i32At(a, 36);
  out->attr40 = i32At(a, 40);
  out->attr44 = i32At(a, 44);
  out->attr52 = i32At(a, 52);
  out->attr64 = i32At(a, 64);
  out->attr68 = i32At(a, 68);
  out->derived = i32At(a, 48) == 5 || i32At(a, 84) == 1 ? 1 : 0;
  out->attr72 = i32At(a, 72);
  out->attr84 = i32At(a, 84);
  out->attr88 = i32At(a, 88);
  out->attr92 = i32At(a, 92);
  out->attr100 = i32At(a, 100);
  out->attr104 = i32At(a, 104);
  out->attr108 = i32At(a, 108);
  out->attr112 = i32At(a, 112);
  out->attr116 = i32At(a, 116);
  for (int i = 0; i < 4; ++i) fieldAt<17, 16>(out->attrText[i], a, 124 + 24 * i);
  out->attr216 = i32At(a, 216);
  fieldAt<257, 256>(out->text220, a, 220);
  fieldAt<81, 80>(out->comment, a, 477);
  fieldAt<25, 24>(out->text839, a, 839);
  out->cpuOd = cur.cpuOd;
  out->familyWithResources = isAnyOf(static_cast<std::uint32_t>(cur.family), {0, 1, 3}) ? 1 : 0;
  if (f.g && f.g->connected) {
    const GlobalVarInfo& g = *f.g;
    out->globalVarConnected = 1;
    out->globalVar = g.variable;
    out->globalVarRepresentation = g.representation;
    out->globalVarDataType = g.dataType;
    out->hasSymbol = g.hasSymbol;
    copyText(out->symbol, g.symbol);
    copyText(out->address, g.address);
    copyText(out->globalVarComment, g.comment);
    copyText(out->symbolPart1, g.part1);
    out->symbolSplitFlag = g.splitFlag;
    copyText(out->symbolPart2, g.part2);
    out->resourceOd = g.resourceOd;
  }
  out->attr864 = i32At(a, 864);
  if (out->attr864 != 0) out->containerOd = f.containerOd;
}

template <typename Out, bool V6>
std::uint64_t parasGet(std::int32_t fnId, ParaCursor& cur, const ParaLocations& L, std::int32_t mode,
                       std::uint64_t start, std::int32_t selector, std::uint64_t* paraOut, Out* out,
                       std::uint16_t th) {
  Call c(fnId, th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraOut || !out) return c.fail(RES_INVALID_VALUE, L.wrongKind);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, L.wrongKind);
  std::uint16_t t = c.t();
  // The store's change stamp once read in this call (0: not read); a read
  // call changes nothing, so it holds to the call's end.
  std::uint64_t callStamp = 0;
  if (mode == MODE_FIRST) {
    cur.filter = nullptr;
    cur.depth = 0;
    std::uint16_t kind = kindOf(start);
    std::uint64_t container = start;
    if (kind == OK_CHART) {
      if (std::uint64_t r = srv_ReplicationIdGet(t, start, &container); failed(r)) return c.callee(r, L.replication);
      if (!V6 && kindOf(container) != OK_JIX_BODY) return c.fail(RES_NOT_BLOCK, L.notBody);
    } else if (kind != OK_BLOCK) {
      return c.fail(RES_NOT_BLOCK, L.wrongKind);
    }
    SelFilter filter = nullptr;
    switch (selector) {
      case 1: filter = srv_SelectParas; break;
      case 2:
      case 20: filter = srv_SelectPlugs; break;
      case 3: filter = srv_SelectPlugsEdit; break;
      case 4: filter = srv_SelectAllPlugs; break;
      case 5: filter = srv_SelectParasWithY5_m_c; break;
      case 17:
        if (V6) filter = srv_SelectPlugsPtv;
        break;
      default: break;
    }
    if (!filter) return c.fail(RES_INVALID_VALUE, L.selector);
    // The chart body the container lies in (0: none), which the paths and
    // the CPU's facts below are kept by.
    std::uint64_t body = 0;
    if (kindOf(container) == OK_BLOCK) {
      std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, container, &body);
      if (failed(r) && errorId(r) != TMS_NO_PARENT) return c.callee(r, L.path);
      if (!isAnyOf(kindOf(body), {OK_JIX_BODY, OK_SFC_BODY})) body = 0;
    } else if (isAnyOf(kindOf(container), {OK_JIX_BODY, OK_SFC_BODY})) {
      body = container;
    }
    // The CPU's family and its OD: the same for every block of a chart, kept
    // by the chart body while the store's change stamp stays.
    std::uint64_t stamp = 0;
    if (std::uint64_t r = tms_ChangeStampGet(t, &stamp); failed(r)) return c.callee(r, L.cpu);
    StartFacts& kept = *threadAddress(g_startFacts);
    std::int32_t family = 0;
    OD od = {};
    if (body != 0 && kept.body == body && kept.stamp == stamp && kept.t == t) {
      family = kept.family;
      od = kept.od;
    } else {
      kept.body = 0;
      std::uint64_t cpu = 0;
      if (std::uint64_t r = srv_RelatedCpuIdAndCpuFamilyGet(t, container, &cpu, &family); failed(r))
        return c.callee(r, L.cpu);
      if (std::uint64_t r = srv_ODGet(t, cpu, &od); failed(r)) return c.callee(r, L.cpuOd);
      if (body != 0) kept = StartFacts{body, stamp, t, family, od};
    }
    // A new cursor: every field zero but those set here.
    clearBytes(&cur, sizeof cur);
    cur.container[0] = container;
    cur.startKind = kindOf(container);
    cur.mode = MODE_FIRST;
    cur.family = family;
    cur.cpuOd = od;
    cur.start = start;
    cur.body = body;
    cur.filter = filter;
    cur.countStamp = stamp;
    cur.countsKept = true;
    callStamp = stamp;
  } else if (!cur.filter) {
    return c.fail(RES_INVALID_VALUE, L.wrongKind);  // no walk was started
  } else if (cur.countsKept) {
    // A change between two calls may have moved parameters: their places
    // are then found by the server again, for the rest of the walk.
    std::uint64_t stamp = 0;
    if (std::uint64_t r = tms_ChangeStampGet(t, &stamp); failed(r)) return c.callee(r, L.linkWalk);
    cur.countsKept = stamp == cur.countStamp;
    callStamp = stamp;
  }
  for (;;) {
    std::uint64_t para = 0;
    std::uint64_t r = tms_PcLinkNext(t, cur.mode, LK_CONTENT, cur.container[cur.depth], cur.iterator[cur.depth], &para);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) {
      if (cur.depth == 0) return c.end(RES_NO_PARA, L.result);
      --cur.depth;
      cur.mode = MODE_NEXT;
      continue;
    }
    if (e != 0 && e != TMS_LINK_LAST) return c.callee(r, L.linkWalk);
    cur.mode = MODE_NEXT;
    if (kindOf(para) != OK_PARA) continue;
    const std::uint64_t owner = cur.container[cur.depth];
    const std::uint16_t position = ++cur.count[cur.depth];
    std::uint64_t typeId = 0;
    if constexpr (V6) {
      std::int32_t pass = srv_FilterStaticParas(t, para);
      if (pass < 0) {
        std::uint64_t w = 0;
        rms_ResultSet(static_cast<std::uint32_t>(-pass), 1, 0, &w);
        return c.callee(w, L.staticFilter);
      }
      if (pass == TMS_FILTER_SKIP) continue;
      const void* p = nullptr;
      if (std::uint64_t w = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(w)) return c.callee(w, L.record);
      typeId = rec::para::paraTypeId.get(p);
      clearBytes(out, sizeof *out);
    }
    cur.level = cur.depth;
    // Its elements, if it has any, are walked next; deeper than the walk's
    // levels is no structure this store keeps.
    const std::uint64_t elements = tms_PcLinkChildCheck(t, LK_CONTENT, para);
    if (failed(elements) && errorId(elements) != TMS_LINK_NONE) return c.callee(elements, L.linkWalk);
    if (!failed(elements)) {
      if (cur.depth + 1 >= kLevels) return c.fail(RES_DB_INCONSISTENT, L.linkWalk);
      ++cur.depth;
      cur.container[cur.depth] = para;
      std::memset(cur.iterator[cur.depth], 0, sizeof cur.iterator[cur.depth]);
      cur.count[cur.depth] = 0;
      cur.mode = MODE_FIRST;
    }
    std::int32_t selected = cur.filter(t, para);
    if (selected < 0) {
      std::uint64_t w = 0;
      rms_ResultSet(static_cast<std::uint32_t>(-selected), 1, 0, &w);
      return c.callee(w, L.selection);
    }
    if (selected == TMS_FILTER_SKIP) continue;
    std::uint16_t location = L.result;
    std::uint64_t odObject = V6 ? cur.start : cur.container[0];
    std::uint8_t a[SRV_PARA_ATTRIBUTES_SIZE];
    ParaFacts f;
    if (std::uint64_t w = gatherPara(t, para, owner, cur.countsKept ? position : std::uint16_t{0}, cur, callStamp,
                                     odObject, V6, L, &f, a, &location);
        failed(w))
      return c.callee(w, location);
    if constexpr (!V6) {
      // Nothing below can fail: the caller's record is written in place.
      clearBytes(out, sizeof *out);
      writePara(a, f, cur, out);
      *paraOut = para;
      return c.end(RES_OK, L.result);
    }
    Out rec;
    clearBytes(&rec, sizeof rec);
    writePara(a, f, cur, &rec);
    if constexpr (V6) {
      if (std::uint64_t w = attrNumber(t, para, "Ptv_IeaId", &rec.ieaId); failed(w)) return c.callee(w, L.ieaId);
      if (std::uint64_t w = attrText(t, para, 1, "Ptv_Name", rec.ptvName, sizeof rec.ptvName); failed(w))
        return c.callee(w, L.ptvName);
      if (std::uint64_t w = attrText(t, para, 1, "Ptv_Category", rec.ptvCategory, sizeof rec.ptvCategory); failed(w))
        return c.callee(w, L.ptvCategory);
      rec.attr96 = i32At(a, 96);  // from the record gatherPara read
      ConnectionSummary s;
      std::uint16_t at = L.summary;
      if (std::uint64_t w = connectionSummary(t, para, rec.direction, &s, &at); failed(w))
        return c.callee(w, L.summary);
      rec.globalVarConnections = s.globalVars;
      rec.paraConnections = s.paras;
      rec.interfaceAssignments = s.interfaces;
      rec.textualRefs = s.textualRefs;
      copyText(rec.partnerText, s.text);
      if (std::uint64_t w = serverAttr(t, para, "Y5_mes", &rec.y5mes); failed(w)) return c.callee(w, L.mes);
      std::int32_t archive = 0;
      if (std::uint64_t w = serverAttr(t, para, "Y5_archive", &archive); failed(w)) return c.callee(w, L.archive);
      rec.y5archive = archive & 0xFFFF;
      int step = 0;
      if (std::uint64_t w = enumOf(t, para, typeId, &rec.hasEnum, rec.enumText, &step); failed(w))
        return c.callee(w, step == 0 ? L.enumType : L.enumPara);
    }
    *paraOut = para;
    std::memcpy(out, &rec, sizeof rec);
    return c.end(RES_OK, L.result);
  }
}

}  // namespace

extern "C" {

TALVEX_API uint64_t iea_ParasGet(int32_t mode, uint64_t start, int32_t selector, uint64_t* para, OutIeaPara* out,
                                 uint16_t t) {
  return parasGet<OutIeaPara, false>(fid(0x12C), *threadAddress(g_paras), kOld, mode, start, selector, para, out, t);
}

TALVEX_API uint64_t iea_ParasGetV6_0(int32_t mode, uint64_t start, int32_t selector, uint64_t* para,
                                     OutIeaParaV6_0* out, uint16_t t) {
  return parasGet<OutIeaParaV6_0, true>(fid(0x12D), *threadAddress(g_parasV6), kV6, mode, start, selector, para, out,
                                        t);
}

TALVEX_API uint64_t iea_ParaIdAndInfoGet(uint64_t owner, const char* paraName, OutIeaParaIdAndInfo* out,
                                         uint64_t* para, uint16_t th) {
  Call c(fid(0x136), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraName || !out || !para) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  *para = 0;
  std::uint16_t t = c.t();
  std::uint16_t kind = kindOf(owner);
  std::uint64_t scope = 0;
  if (kind == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, owner, &owner); failed(r)) return c.callee(r, 3);
  } else if (kind == OK_PARA) {
    // Elements of a structured parameter: searched in it, from its owner.
    std::uint64_t root = 0, rootOwner = 0;
    if (std::uint64_t r = srv_RootParaIdOfStructElemGet(t, owner, &root, &rootOwner); failed(r)) return c.callee(r, 3);
    scope = owner;
    owner = rootOwner;
  } else if (!isAnyOf(kind, {OK_BLOCK, OK_JIX_BODY, OK_SFC_BODY})) {
    return c.fail(RES_NOT_SCOPE, 2);
  }
  if (strnlen(paraName, 257) > 256) return c.fail(RES_INVALID_VALUE, 2);
  char name[257] = {};
  copyText(name, paraName, 256);
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaIdGet(t, name, owner, scope, &id);
  if (errorId(r) == 21) return c.fail(SRV_UDA_NOT_FOUND, 10);
  if (failed(r)) return c.callee(r, 11);
  std::uint8_t a[SRV_PARA_ATTRIBUTES_SIZE] = {};
  if (std::uint64_t w = srv_ParaGet(t, id, a); failed(w)) return c.callee(w, 21);
  out->direction = i32At(a, 0);
  fieldAt<257, 256>(out->value, a, 582);
  out->attrBits = i32At(a, 872) | i32At(a, 868) | i32At(a, 52);
  out->attr36 = i32At(a, 36);
  out->dataType = i32At(a, 4);
  *para = id;
  return c.end(RES_OK, 31);
}

}  // extern "C"

}  // namespace talvex::iea::listing_paras
