// Reads of connections from the store alone: the walks over the connections
// of one end, the text of a textual reference, whether a parameter is
// connected, and the source an interface item is joined to.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/connection_reads.h"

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

enum : std::int32_t {
  F_SINKS = 0xE1300,
  F_SOURCES = 0xE1301,
  F_CONNECTIONS_TEXT_REF = 0xE02C4,
  F_CONNECT_EXIST = 0xE0640,
  F_SOURCE = 0xE1717,
};

namespace cn = rec::connection;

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

// The connection type of a connection object (0 when it cannot be read).
std::uint8_t connectionType(std::uint16_t t, std::uint64_t connection) {
  const void* r = nullptr;
  if (readRec(t, connection, OK_CONNECTION, rec::connection::kSize, &r)) return 0;
  return rec::connection::connType.get(r) & 0x7F;
}

}  // namespace

std::uint32_t pinOf(std::uint16_t t, std::uint64_t id, Pin* pin) {
  namespace pt = rec::para_type;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &pin->para)) return e;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(pin->para), OK_PARA_TYPE, pt::kSize, &pin->type))
    return e;
  pin->direction = pt::direction.get(pin->type);
  pin->dataType = pt::dataType.get(pin->type);
  return 0;
}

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

// The connection feeding a sink, 0 when none (a failed look-up is noted).
std::uint64_t feedingOf(std::uint16_t t, std::uint64_t sink) {
  std::uint64_t c = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &c));
  if (e && !isNone(e)) noteFailure(e);
  return e == 0 ? c : 0;
}

bool connected(std::uint16_t t, std::uint64_t para) {
  if (feedingOf(t, para) || !childrenOf(t, LK_CONNECTION, para).empty()) return true;
  for (std::uint64_t element : childrenOf(t, LK_CONTENT, para))
    if (kindOf(element) == OK_PARA && connected(t, element)) return true;
  return false;
}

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

int32_t srv_DummySelect(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }

uint64_t srv_TextualRefGet(uint16_t t, uint64_t connection, char* text) {
  MORRIN_INJECT("srv_TextualRefGet", F_CONNECTIONS_TEXT_REF);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_CONNECTIONS_TEXT_REF);
  std::memset(text, 0, 512);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, connection, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_CONNECTIONS_TEXT_REF);
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(connection, &size))) return fail(e, F_CONNECTIONS_TEXT_REF);
  if ((cn::connType.get(r) & 0x7F) != SRV_CONN_TEXTUAL_REF || size < kConnectionSize)
    return fail(RES_INVALID_VALUE, F_CONNECTIONS_TEXT_REF);
  kRefText.get(r, text, 512);  // a full 512-byte text is cut to 511 and terminated
  return 0;
}

uint64_t srv_ConnectExist(uint16_t t, uint64_t para, int32_t a) {
  MORRIN_INJECT("srv_ConnectExist", F_CONNECT_EXIST);
  (void)a;
  // A parameter, or a global variable (the IEC view's updates ask it).
  if (kindOf(para) != OK_PARA && kindOf(para) != OK_GLOBAL_VAR)
    return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_CONNECT_EXIST);
  return connected(t, para) ? fail(SRV_ITEM_CONNECTED, F_CONNECT_EXIST) : 0;
}

uint64_t srv_ConnectingSourceGet(uint16_t t, uint64_t item, uint64_t* source, int32_t* type) {
  MORRIN_INJECT("srv_ConnectingSourceGet", F_SOURCE);
  if (!source) return fail(TMS_BAD_ARGUMENT, F_SOURCE);
  *source = 0;
  if (type) *type = 0;
  if (kindOf(item) != OK_PARA) return fail(kindOf(item) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SOURCE);
  std::uint64_t feeding = 0, variable = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, item, &feeding));
  if (e == 0 && kindOf(feeding) == OK_IK_CONNECTION) {
    // Fed from another CPU: the source is the output at the partner end. An
    // end whose partner is gone names no parameter that still exists.
    std::uint8_t ikType = 0;
    std::uint64_t from = 0;
    if (std::uint32_t se = connectionSourceGet(t, feeding, &from, &ikType)) return fail(se, F_SOURCE);
    if (kindOf(from) == OK_PARA) {
      *source = from;
      if (type) *type = ikType;
      return 0;
    }
  } else if (e == 0) {
    std::uint64_t from = parentOf(t, LK_CONNECTION, feeding);
    if (kindOf(from) == OK_PARA) {
      *source = from;
      if (type) *type = connectionType(t, feeding);
      return 0;
    }
    if (kindOf(from) == OK_GLOBAL_VAR) variable = from;
  } else if (e != TMS_INVERSE_NONE) {
    return fail(e, F_SOURCE);
  }
  for (std::uint64_t c : childrenOf(t, LK_CONNECTION, item)) {
    std::uint8_t ct = connectionType(t, c);
    if (ct != SRV_CONN_INTERFACE && ct != SRV_CONN_INTERFACE_2) continue;
    std::uint64_t to = 0;
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, c, &to)) || kindOf(to) != OK_PARA) continue;
    *source = to;
    if (type) *type = ct;
    return 0;
  }
  // A global variable feeding the item is its source when no parameter is.
  if (variable) {
    *source = variable;
    if (type) *type = connectionType(t, feeding);
    return 0;
  }
  return fail(SRV_NO_CONNECTION, F_SOURCE);
}

}  // extern "C"

}  // namespace talvex::morrin
