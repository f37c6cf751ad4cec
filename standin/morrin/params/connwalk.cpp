// The walks over the connections of one end with an option (their steps are
// core's, connection_reads.cpp), the preorder over the ends an output reaches
// through passed-on interface items, and the filters over connected ends.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/client/exchange.h"
#include "morrin/params/connections.h"
#include "morrin/params/parawrite.h"
#include "morrin/iec/iec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morrin/core/connection_records.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_CONNWALK_PASSED_ON = 0xE1302, F_SINKS_V701, F_SOURCES_V701 };

// The sinks of one end over its connections, in the order made.
std::uint32_t sinksOf(std::uint16_t t, std::uint64_t source, std::vector<std::uint64_t>* sinks) {
  std::vector<std::uint64_t> connections;
  if (std::uint32_t e = childrenGet(t, LK_CONNECTION, source, &connections)) return e;
  for (std::uint64_t c : connections) {
    std::uint64_t sink = 0;
    std::uint8_t type = 0;
    if (std::uint32_t e = connectionSinkGet(t, c, &sink, &type)) return e;
    if (sink) sinks->push_back(sink);
  }
  return 0;
}

// Whether a parameter is a chart's own interface item (its owner is a chart
// body): what reaches it is passed on to whatever the chart's item feeds.
bool passesOn(std::uint16_t t, std::uint64_t para) {
  if (kindOf(para) != OK_PARA) return false;
  std::uint16_t owner = kindOf(parentOf(t, LK_CONTENT, para));
  return owner == OK_JIX_BODY || owner == OK_SFC_BODY;
}

// Preorder over the sinks reached from an output: counts those that count
// selects; descends into sinks that pass their value on when descend takes
// them. Each end is visited once, so a cycle of passed-on items ends.
std::uint32_t passedOnWalk(std::uint16_t t, std::uint64_t from, TmsFilter count, TmsFilter descend,
                           std::vector<std::uint64_t>* seen, std::uint32_t* counted, SrvVisitor visit = nullptr) {
  std::vector<std::uint64_t> sinks;
  if (std::uint32_t e = sinksOf(t, from, &sinks)) return e;
  for (std::uint64_t sink : sinks) {
    if (std::find(seen->begin(), seen->end(), sink) != seen->end()) continue;
    seen->push_back(sink);
    std::int32_t c = count(t, sink);
    if (c < 0) return static_cast<std::uint32_t>(-c);
    if (c) {
      ++*counted;
      if (visit)
        if (std::uint32_t e = eid(visit(t, sink, 0, 0))) return e;
      continue;
    }
    if (!passesOn(t, sink)) continue;
    std::int32_t d = descend(t, sink);
    if (d < 0) return static_cast<std::uint32_t>(-d);
    if (d)
      if (std::uint32_t e = passedOnWalk(t, sink, count, descend, seen, counted, visit)) return e;
  }
  return 0;
}

bool isOutput(std::uint16_t t, std::uint64_t para, std::uint32_t* failure) {
  *failure = 0;
  const void* p = nullptr;
  if (kindOf(para) != OK_PARA) return false;
  if ((*failure = readRec(t, para, OK_PARA, rec::para::kSize, &p))) return false;
  const void* type = nullptr;
  if ((*failure = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type))) return false;
  return rec::para_type::direction.get(type) == 2;
}

}  // namespace

extern "C" {

uint64_t srv_ConnectSinksGetV701(uint16_t t, int32_t mode, uint64_t source, TmsFilter filter, void* state,
                                 uint64_t* sink, int32_t* connectionType, int32_t* sinkKind, int32_t option) {
  MORRIN_INJECT("srv_ConnectSinksGetV701", F_SINKS_V701);
  if (option != SRV_CONNECT_OPTION_ALL && option != SRV_CONNECT_OPTION_VISIBLE)
    return fail(RES_INVALID_VALUE, F_SINKS_V701);
  return sinksGet(F_SINKS_V701, t, mode, source, filter, state, sink, connectionType, sinkKind,
                  option == SRV_CONNECT_OPTION_VISIBLE);
}

uint64_t srv_ConnectSourcesGetV701(uint16_t t, int32_t mode, uint64_t sink, TmsFilter filter, void* state,
                                   uint64_t* source, int32_t* connectionType, int32_t* sourceKind, int32_t option) {
  MORRIN_INJECT("srv_ConnectSourcesGetV701", F_SOURCES_V701);
  if (option != SRV_CONNECT_OPTION_ALL && option != SRV_CONNECT_OPTION_VISIBLE)
    return fail(RES_INVALID_VALUE, F_SOURCES_V701);
  return sourcesGet(F_SOURCES_V701, t, mode, sink, filter, state, source, connectionType, sourceKind,
                    option == SRV_CONNECT_OPTION_VISIBLE);
}

int32_t srv_SelectGlobalVarsAndPrograms(uint16_t, uint64_t id) {
  // The programs an output writes are what it enables: runtime groups and SFC
  // charts (their bodies), besides the CPU's program itself.
  std::uint16_t k = kindOf(id);
  return k == OK_GLOBAL_VAR || k == OK_PROGRAM || k == OK_PROC_GROUP || k == OK_SFC_BODY ? TMS_FILTER_TAKE
                                                                                          : TMS_FILTER_SKIP;
}

uint64_t srv_PassedOnOutVarsTraversInPreorder(uint16_t t, uint64_t para, uint16_t* count, TmsFilter select,
                                              TmsFilter descend, SrvVisitor visit) {
  MORRIN_INJECT("srv_PassedOnOutVarsTraversInPreorder", F_CONNWALK_PASSED_ON);
  if (!count || !select || !descend) return fail(TMS_BAD_ARGUMENT, F_CONNWALK_PASSED_ON);
  *count = 0;
  if (kindOf(para) != OK_PARA) return fail(RES_NOT_PARA, F_CONNWALK_PASSED_ON);
  std::vector<std::uint64_t> seen{para};
  std::uint32_t counted = 0;
  if (std::uint32_t e = passedOnWalk(t, para, select, descend, &seen, &counted, visit))
    return fail(e, F_CONNWALK_PASSED_ON);
  *count = static_cast<std::uint16_t>(counted > 0xFFFF ? 0xFFFF : counted);
  return 0;
}

int32_t srv_SelectWithGlobVarOrProgramConnectedOutVars(uint16_t t, uint64_t id) {
  std::uint32_t failure = 0;
  if (!isOutput(t, id, &failure)) return failure ? TMS_FILTER_FAILED(failure) : TMS_FILTER_SKIP;
  std::vector<std::uint64_t> seen{id};
  std::uint32_t counted = 0;
  if (std::uint32_t e = passedOnWalk(t, id, srv_SelectGlobalVarsAndPrograms, srv_DummySelect, &seen, &counted))
    return TMS_FILTER_FAILED(e);
  return counted ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

int32_t srv_SelectWithGlobVarConnectedOutVars(uint16_t t, uint64_t id) {
  std::uint32_t failure = 0;
  if (!isOutput(t, id, &failure)) return failure ? TMS_FILTER_FAILED(failure) : TMS_FILTER_SKIP;
  std::vector<std::uint64_t> seen{id};
  std::uint32_t counted = 0;
  if (std::uint32_t e = passedOnWalk(t, id, srv_SelectGlobalVars, srv_DummySelect, &seen, &counted))
    return TMS_FILTER_FAILED(e);
  return counted ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

int32_t srv_SelectConnectedInVars(uint16_t t, uint64_t id) {
  if (kindOf(id) != OK_PARA) return TMS_FILTER_SKIP;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return TMS_FILTER_FAILED(e);
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type))
    return TMS_FILTER_FAILED(e);
  if (rec::para_type::direction.get(type) != 1) return TMS_FILTER_SKIP;
  std::uint64_t connection = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, id, &connection));
  if (e == TMS_INVERSE_NONE) return TMS_FILTER_SKIP;
  if (e) return TMS_FILTER_FAILED(e);
  return TMS_FILTER_TAKE;
}

}  // extern "C"

}  // namespace talvex::morrin
