// Walks over the connections of one end: the sinks a source feeds and the
// sources that feed a sink, one per call, with a filter on the other end.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/client/exchange.h"
#include "morrin/params/connections.h"
#include "morrin/params/parawrite.h"
#include "morrin/iec/iec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/connection.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_SINKS = 0xE1300, F_SOURCES, F_CONNWALK_PASSED_ON, F_SINKS_V701, F_SOURCES_V701 };

// The state a walk keeps in the caller's 16 bytes: the store's link cursor and
// the next connection already found (looked ahead so that the last one can be
// told as such), 0 when there is none.
struct SinkState {
  std::uint8_t cursor[8];
  std::uint64_t pending;
};
static_assert(sizeof(SinkState) == 16);

// Objects that can feed others: a runtime group or an SFC chart body feeds
// the SFC operands bound to it (srv_Connect), the binding object of an EM
// parameter type the operands of an SFC type that use the EM parameter.
bool canFeed(std::uint16_t kind) {
  return kind == OK_PARA || kind == OK_PARA_TYPE || kind == OK_GLOBAL_VAR || kind == OK_PRIM_EXPR ||
         kind == OK_PROC_GROUP || kind == OK_SFC_BODY || kind == OK_EM_BINDING;
}
// Objects that can be fed.
bool canBeFed(std::uint16_t kind) {
  return kind == OK_PARA || kind == OK_GLOBAL_VAR || kind == OK_PRIM_EXPR || kind == OK_PROC_GROUP;
}

// The next connection of the source whose sink the filter takes (0: none left).
// visibleOnly passes over connections drawn invisibly.
std::uint32_t nextSink(std::uint16_t t, std::int32_t mode, std::uint64_t source, TmsFilter filter, SinkState* s,
                       bool visibleOnly, std::uint64_t* connection) {
  *connection = 0;
  for (;;) {
    std::uint64_t c = 0;
    std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_CONNECTION, source, s->cursor, &c));
    mode = MODE_NEXT;
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    std::uint64_t sink = 0;
    std::uint8_t type = 0;
    if (std::uint32_t re = connectionSinkGet(t, c, &sink, &type)) return re;
    // An inter-controller end whose partner is gone leads nowhere.
    bool take = sink && !(visibleOnly && (type & SRV_CONN_INVISIBLE));
    if (take) {
      std::int32_t f = filter(t, sink);
      if (f < 0) return static_cast<std::uint32_t>(-f);
      take = f != 0;
    }
    if (take) {
      *connection = c;
      return 0;
    }
    if (e == TMS_LINK_LAST) return 0;
  }
}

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

namespace {

std::uint64_t sinksGet(std::int32_t fid, uint16_t t, int32_t mode, uint64_t source, TmsFilter filter, void* state,
                       uint64_t* sink, int32_t* connectionType, int32_t* sinkKind, bool visibleOnly) {
  if (!filter || !state || !sink) return fail(TMS_BAD_ARGUMENT, fid);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(TMS_BAD_ARGUMENT, fid);
  *sink = 0;
  if (connectionType) *connectionType = 0;
  if (sinkKind) *sinkKind = 0;
  auto* s = static_cast<SinkState*>(state);
  std::uint64_t connection = 0;
  if (mode == MODE_FIRST) {
    std::memset(s, 0, sizeof *s);
    if (const std::uint16_t k = kindOf(source); !canFeed(k)) {
      if (std::uint32_t e = k == OK_NONE ? goneAnswer(t, source) : 0) return fail(e, fid);
      return fail(SRV_NO_CONNECTION_ENDS, fid);
    }
    if (std::uint32_t e = nextSink(t, MODE_FIRST, source, filter, s, visibleOnly, &connection))
      return fail(e, fid);
  } else {
    connection = s->pending;
    s->pending = 0;
  }
  // A connection removed since it was looked ahead ends the walk.
  const std::uint16_t connectionKind = kindOf(connection);
  if (!connection || (connectionKind != OK_CONNECTION && connectionKind != OK_IK_CONNECTION))
    return fail(SRV_NO_CONNECTION, fid);
  std::uint64_t after = 0;
  if (std::uint32_t e = nextSink(t, MODE_NEXT, source, filter, s, visibleOnly, &after)) return fail(e, fid);
  s->pending = after;
  std::uint8_t type = 0;
  if (std::uint32_t e = connectionSinkGet(t, connection, sink, &type)) return fail(e, fid);
  if (connectionType) *connectionType = type & 0x7F;
  if (sinkKind) *sinkKind = kindOf(*sink);
  return after ? 0 : fail(SRV_LAST_CONNECTION, fid);
}

std::uint64_t sourcesGet(std::int32_t fid, uint16_t t, int32_t mode, uint64_t sink, TmsFilter filter,
                         void* state, uint64_t* source, int32_t* connectionType, int32_t* sourceKind,
                         bool visibleOnly) {
  if (!filter || !state || !source) return fail(TMS_BAD_ARGUMENT, fid);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(TMS_BAD_ARGUMENT, fid);
  *source = 0;
  if (connectionType) *connectionType = 0;
  if (sourceKind) *sourceKind = 0;
  // An end has at most one connection feeding it: the first call finds it,
  // every later one answers that there is no more.
  auto* done = static_cast<std::uint8_t*>(state);
  if (mode == MODE_NEXT) return fail(SRV_NO_CONNECTION, fid);
  std::memset(done, 0, 16);
  if (const std::uint16_t k = kindOf(sink); !canBeFed(k)) {
    if (std::uint32_t e = k == OK_NONE ? goneAnswer(t, sink) : 0) return fail(e, fid);
    return fail(SRV_NO_CONNECTION_ENDS, fid);
  }
  std::uint64_t connection = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &connection));
  if (e == TMS_INVERSE_NONE) return fail(SRV_NO_CONNECTION, fid);
  if (e) return fail(e, fid);
  // A textual reference has no source object: the connection stands for it.
  // So does the receiving end of an inter-controller connection: its source
  // lies in another CPU's program, and the walk reports what feeds the sink
  // in this one (srv_ConnectingSourceGet names the parameter across CPUs).
  std::uint64_t from = 0;
  std::uint8_t fullType = 0;
  if (kindOf(connection) == OK_IK_CONNECTION) {
    from = connection;
    fullType = SRV_CONN_IK;
  } else if (std::uint32_t re = connectionSourceGet(t, connection, &from, &fullType)) {
    return fail(re, fid);
  }
  if (visibleOnly && (fullType & SRV_CONN_INVISIBLE)) return fail(SRV_NO_CONNECTION, fid);
  std::uint8_t type = fullType & 0x7F;
  if (!from) return fail(RES_DB_INCONSISTENT, fid);
  std::int32_t f = filter(t, from);
  if (f < 0) return fail(static_cast<std::uint32_t>(-f), fid);
  if (f == 0) return fail(SRV_NO_CONNECTION, fid);
  *source = from;
  if (connectionType) *connectionType = type;
  if (sourceKind) *sourceKind = kindOf(from);
  return fail(SRV_LAST_CONNECTION, fid);
}

}  // namespace

extern "C" {

uint64_t srv_ConnectSinksGet(uint16_t t, int32_t mode, uint64_t source, TmsFilter filter, void* state, uint64_t* sink,
                             int32_t* connectionType, int32_t* sinkKind, int32_t visibleOnly) {
  MORRIN_INJECT("srv_ConnectSinksGet", F_SINKS);
  return sinksGet(F_SINKS, t, mode, source, filter, state, sink, connectionType, sinkKind, visibleOnly != 0);
}

uint64_t srv_ConnectSourcesGet(uint16_t t, int32_t mode, uint64_t sink, TmsFilter filter, void* state,
                               uint64_t* source, int32_t* connectionType, int32_t* sourceKind) {
  MORRIN_INJECT("srv_ConnectSourcesGet", F_SOURCES);
  return sourcesGet(F_SOURCES, t, mode, sink, filter, state, source, connectionType, sourceKind, false);
}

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

int32_t srv_DummySelect(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }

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
