// The chart-connection and inter-controller reports of the parameter-access
// walks, and their exports.
#include <talvex/lst.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/runtime/ik_connections.h>
#include <quassel.h>
#include <records/ik_connection.h>
#include <records/para.h>
#include <records/para_type.h>

#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst::access_walks {
namespace {

// Two exports walk a CPU's parameters and hand the caller one record pair per connection found:
// the parameter itself and the partner at the other end. Each export runs walkParameters inside
// the frame of runAccessExport, and the walk calls jixReport or ikReport for a selected parameter.
// The chart report makes at most one callback per parameter, while the inter-controller report
// loops and makes one for each connection end it finds. Both fill their texts through paraTexts,
// which remembers the last root chart's path in a thread-local, so each report clears that memory
// before it starts.
constexpr std::int32_t kJixTravers = 0x601CC;
constexpr std::int32_t kJixWalk = 0x601CD;
constexpr std::int32_t kJixReport = 0x601C2;
constexpr std::int32_t kIkTravers = 0x601E0;
constexpr std::int32_t kIkWalk = 0x601E1;
constexpr std::int32_t kIkReport = 0x601D6;

// tms_ObjectAvail's answer for an object that is gone.
constexpr std::uint32_t kObjectGone = 65629;

// The values are matched to the fields of ParaTextLocs by position alone: 17 is ownerMissing, 18
// ownerFailed, 11 name, and so on to 61 for logicalPath. A field inserted in the struct's middle
// would silently shift every later location, so these tables must change with it.
constexpr ParaTextLocs kJixParaLocs{17, 18, 11, 12, 13, 15, 21, 31, 32, 33, 41, 42, 51, 0, 61};
constexpr ParaTextLocs kIkParaLocs{18, 19, 11, 12, 13, 17, 21, 31, 32, 33, 41, 42, 51, 56, 61};
// The partner parameter's texts (both reports).
constexpr ParaTextLocs kPartnerLocs{81, 83, 75, 76, 78, 77, 91, 92, 94, 95, 104, 105, 115, 116, 117};

// One memory per report and thread. In the chart report the parameter and its partner share it, so
// a partner under the same root chart needs no second path request.
alignas(8) thread_local ReportPath g_jixPath;
alignas(8) thread_local ReportPath g_ikPath;

// The partner of a parameter in a chart connection, in the report's order:
// the source of the connection into it, else the sink of its first outgoing
// one (0: no partner). A look-up that answers "none" only means no partner of
// that kind; any other failure is the store's word, passed on.
std::uint64_t chartPartner(std::uint16_t t, std::uint64_t para, std::uint64_t* partner, std::int32_t* side) {
  *partner = 0;
  std::uint64_t connection = 0;
  std::uint64_t w = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection);
  if (failed(w) && errorId(w) != kLinkNone) return w;
  // The parameter can also be the sink of a connection of another kind, such as an
  // inter-controller one; that is no chart partner, and the search goes on with the outgoing
  // connections.
  if (!failed(w) && kindOf(connection) == OK_CONNECTION) {
    w = parentOver(t, LK_CONNECTION, connection, partner);
    if (failed(w) && errorId(w) != kNoParent) return w;
    if (*partner) {
      *side = 0;
      return 0;
    }
  }
  // Global-variable connections are tried before chart connections, and only the first child of
  // each link is looked at. With children on both links, the global-variable one wins if it leads
  // to a sink.
  for (std::uint16_t link : {static_cast<std::uint16_t>(LK_GLOBAL_VAR_CONNECTION),
                             static_cast<std::uint16_t>(LK_CONNECTION)}) {
    std::uint8_t cursor[16] = {};
    std::uint64_t first = 0;
    w = tms_PcLinkNext(t, MODE_FIRST, link, para, cursor, &first);
    if (errorId(w) == kLinkNone) continue;
    if (!delivered(errorId(w))) return w;
    if (kindOf(first) != OK_CONNECTION) continue;
    w = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, first, partner);
    if (failed(w) && errorId(w) != kLinkNone) return w;
    if (!*partner) continue;
    *side = 1;
    return 0;
  }
  // Success with *partner still 0 is how "no partner" is told; *side is left untouched then, so
  // the caller presets it.
  return 0;
}

std::uint64_t jixReport(std::uint16_t t, std::uint64_t para, LstParaAccessCallback callback) {
  Result res(kJixReport);
  OutAccessPara p{};
  OutAccess a{};
  // A root of 0 matches no chart, so the path is asked anew for this parameter instead of being
  // carried over from an earlier one.
  g_jixPath.root = 0;
  if (std::uint64_t r = paraTexts(res, g_jixPath, t, para, kJixParaLocs, fieldsOf(p)); failed(r)) return r;
  std::int32_t side = 0;
  std::uint64_t partner = 0;
  // Anything but an OK_PARA skips the partner search, keeps partner at 0 and so ends without a
  // callback.
  if (kindOf(para) == OK_PARA)
    if (std::uint64_t w = chartPartner(t, para, &partner, &side); failed(w)) return res.callee(w, 2);
  if (!partner) return res.at(RES_OK, 4095);
  p.connectionSide = side;
  if (std::uint64_t r = paraTexts(res, g_jixPath, t, partner, kPartnerLocs, fieldsOf(a)); failed(r)) return r;
  if (answerEnds(res, callback(&p, &a), {124, 125, 126})) return res.word;
  return res.at(RES_OK, 4095);
}

// The IK report's search for a connection end, one per pass.
struct IkSearch {
  // The position among the parameter's connections. It must outlive a pass, because the next pass
  // continues from it with MODE_NEXT.
  std::uint8_t cursor[16] = {};
  bool started = false;   // the walk over the parameter's connections began
  bool morePasses = false;
};

std::uint64_t ikReport(std::uint16_t t, std::uint64_t para, LstIkAccessCallback callback) {
  Result res(kIkReport);
  g_ikPath.root = 0;
  IkSearch search;
  const char* unknown = "???";
  for (;;) {
    // Both records start zeroed in each pass, so nothing from the previous connection end leaks
    // into the next callback; only search carries over.
    OutIkAccessPara p{};
    OutIkAccess a{};
    search.morePasses = false;
    // 1. to 3. The parameter's texts and what its connection runs in.
    ParaTextFields fields = fieldsOf(p.para);
    // The chart id goes to the field of the inter-controller record, outside the embedded para
    // part that fieldsOf covers.
    fields.chartId = &p.chartId;
    if (std::uint64_t r = paraTexts(res, g_ikPath, t, para, kIkParaLocs, fields); failed(r)) return r;
    float cycle = 0;
    std::int32_t task = 0;
    std::uint64_t info = srv_ParaParaIkConnectionInfoGetDirty(para, 0, 0, &cycle, &p.ikValue1, &task);
    // A partner that is gone is no failure here: the connection is still reported, with
    // placeholder texts for the other side.
    if (errorId(info) != 0 && errorId(info) != SRV_IK_PARTNER_GONE) return res.callee(info, 14);
    p.ikValue2 = cycle;
    // A task number of 35, for example, gives the text "OB35".
    std::snprintf(p.taskText, sizeof p.taskText, "OB%d", static_cast<int>(task));
    const void* pr = nullptr;
    const void* type = nullptr;
    if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &pr); failed(r)) return res.callee(r, 15);
    if (std::uint64_t r = recordRead(t, rec::para::paraTypeId.get(pr), OK_PARA_TYPE, rec::para_type::kSize, &type);
        failed(r))
      return res.callee(r, 16);
    p.typeByte = rec::para_type::direction.get(type);
    if (kindOf(para) != OK_PARA) return res.at(RES_OK, 4095);

    // 4. The connection end: the one the parameter is the sink of, else the
    // next one among its connections.
    std::uint64_t end = 0, partnerEnd = 0;
    bool found = false;
    std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &end);
    if (failed(r) && errorId(r) != kLinkNone) return res.at(RES_INVALID_VALUE, 13);
    auto readEnd = [&](std::uint64_t e, std::int32_t side) -> std::uint64_t {
      const void* er = nullptr;
      if (std::uint64_t q = recordRead(t, e, OK_IK_CONNECTION, rec::ik_connection::kSize, &er); failed(q))
        return res.callee(q, 11);
      p.connectionValue1 = rec::ik_connection::blockValue.get(er);
      // The two numbers are swapped by side. With number1 = 4 and number2 = 9, side 0 reports 4
      // then 9, and side 1 reports 9 then 4.
      p.connectionValue2 = side == 0 ? rec::ik_connection::number1.get(er) : rec::ik_connection::number2.get(er);
      p.connectionValue3 = side == 0 ? rec::ik_connection::number2.get(er) : rec::ik_connection::number1.get(er);
      p.para.connectionSide = side;
      std::uint64_t q = tms_InverseLinkGet(t, ILK_IK_PARTNER, e, &partnerEnd);
      std::uint32_t qe = errorId(q);
      // A missing partner end still sets found, so the end is reported rather than skipped.
      if (qe == kLinkNone || qe == SRV_IK_PARTNER_GONE) {
        partnerEnd = 0;
      } else if (qe != 0) {
        return res.at(RES_INVALID_VALUE, 13);
      }
      found = true;
      return 0;
    };
    // An incoming connection is reported alone: morePasses stays false on this branch, so the
    // outgoing connections are not stepped through.
    if (!failed(r) && kindOf(end) == OK_IK_CONNECTION) {
      if (std::uint64_t q = readEnd(end, 0); failed(q)) return q;
    } else {
      // Step through the parameter's connections to the next end.
      while (!found) {
        std::uint64_t child = 0;
        // MODE_FIRST is used once per parameter, not once per pass; restarting it would report the
        // same end again and again.
        std::uint64_t q = tms_PcLinkNext(t, search.started ? MODE_NEXT : MODE_FIRST, LK_CONNECTION, para,
                                         search.cursor, &child);
        search.started = true;
        std::uint32_t qe = errorId(q);
        if (qe == kLinkNone) return res.at(RES_OK, 4095);
        if (!delivered(qe)) return res.at(RES_INVALID_VALUE, 13);
        // kLinkChild means more children follow, kLinkLast that this was the final one. For a
        // chart connection followed by two inter-controller ones, pass one skips the first child
        // and reports the second, and pass two reports the third and stops.
        search.morePasses = qe == kLinkChild;
        if (kindOf(child) != OK_IK_CONNECTION) {
          // Without this exit, a last child of another kind would lead to one more step past the
          // end. A further pass may thus end here without a callback.
          if (qe == kLinkLast) return res.at(RES_OK, 4095);
          continue;
        }
        if (std::uint64_t w = readEnd(child, 1); failed(w)) return w;
      }
    }
    // 5. An end that is gone counts as none.
    if (partnerEnd && errorId(tms_ObjectAvail(t, partnerEnd)) == kObjectGone) partnerEnd = 0;
    // 6. The partner parameter and its CPU.
    if (partnerEnd) {
      std::uint64_t partner = 0;
      // On side 1 this parameter is the source, so the partner is the sink of the far end; on side
      // 0 the partner is the parent that the far end hangs from.
      if (p.para.connectionSide == 1) {
        if (std::uint64_t q = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, partnerEnd, &partner); failed(q))
          return res.callee(q, 11);
      } else if (std::uint64_t q = parentOver(t, LK_CONNECTION, partnerEnd, &partner); failed(q)) {
        return res.callee(q, 83);
      }
      // This must come before the CPU look-up, which starts from the chart id filled in here.
      if (std::uint64_t q = paraTexts(res, g_ikPath, t, partner, kPartnerLocs, fieldsOf(a.access)); failed(q))
        return q;
      // The partner's path does not replace the remembered one of this side.
      g_ikPath.root = 0;
      std::uint64_t root = 0, cpu = 0;
      // The CPU is reached in two steps, from the partner's chart to its root chart and from there
      // to the CPU.
      if (std::uint64_t q = srv_RootChartIdGet(t, a.access.chartId, &root); failed(q)) return res.callee(q, 12);
      if (std::uint64_t q = srv_RelatedCpuIdGet(t, root, &cpu); failed(q)) return res.callee(q, 12);
      std::int32_t form = 1;
      char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
           name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
      std::uint8_t flag = 0;
      if (std::uint64_t q = srv_LogicalPathGet(t, cpu, &form, first, path, name, &flag, 1, 0); failed(q))
        return res.callee(q, 117);
      copyText(a.cpuPath, sizeof a.cpuPath, first, 25);
      appendText(a.cpuPath, sizeof a.cpuPath, path);
    } else {
      // Only these four texts get the placeholder; the remaining partner fields keep the zeros
      // they were initialised with.
      copyText(a.access.accessor.para.name, sizeof a.access.accessor.para.name, unknown, 3);
      copyText(a.access.accessor.para.ownerTypeName, sizeof a.access.accessor.para.ownerTypeName, unknown, 3);
      copyText(a.access.accessor.para.path, sizeof a.access.accessor.para.path, unknown, 3);
      copyText(a.cpuPath, sizeof a.cpuPath, unknown, 3);
    }
    // 7. The callback; another pass while the parameter's connections go on.
    if (answerEnds(res, callback(&p, &a), {124, 125, 126})) return res.word;
    if (!search.morePasses) return res.at(RES_OK, 4095);
  }
}

}  // namespace

extern "C" TALVEX_API TvResult lst_ParasWithJixAccessesTravers(TvObjectId cpu, LstParaAccessCallback callback,
                                                                TvTransaction t) {
  const ParaWalk walk{kJixWalk, srv_SelectInInoutParasWithJixAccesses,
                      [callback](std::uint16_t h, std::uint64_t para) { return jixReport(h, para, callback); }};
  // The inner function refers to walk on this stack frame, so it may be used only until this call
  // returns.
  return runAccessExport(cpu, reinterpret_cast<const void*>(callback), kJixTravers, t,
                         [&walk](std::uint16_t h, std::uint64_t program) { return walkParameters(h, program, walk); });
}

extern "C" TALVEX_API TvResult lst_ParasWithJixAccessesIkTravers(TvObjectId cpu, LstIkAccessCallback callback,
                                                                  TvTransaction t) {
  const ParaWalk walk{kIkWalk, srv_SelectParasWithJixIkAccesses,
                      [callback](std::uint16_t h, std::uint64_t para) { return ikReport(h, para, callback); }};
  return runAccessExport(cpu, reinterpret_cast<const void*>(callback), kIkTravers, t,
                         [&walk](std::uint16_t h, std::uint64_t program) { return walkParameters(h, program, walk); });
}

}  // namespace talvex::lst::access_walks
