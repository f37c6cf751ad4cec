// The makers of connections: between two parameters of one CPU, an
// inter-controller connection between two Y5 CPUs (which brings the
// communication configurations in line), and a textual reference.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/runtime/connection_create.h"

#include <cstdint>
#include <cstring>

#include "morrin/core/connection_records.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "records/connection.h"
#include "records/cpu.h"
#include "records/ik_connection.h"

namespace talvex::morrin {
namespace {

// Kept with the ids of the other connection functions.
enum : std::int32_t { F_CONNECTIONS_CONNECT = 0xE02C0, F_TEXT_REF_CREATE };

namespace cn = rec::connection;

// An inter-controller connection from source to sink: a sending end under the
// source and a receiving end feeding the sink, partners of each other.
std::uint32_t ikConnect(std::uint16_t t, std::uint64_t source, std::uint64_t sink, std::uint64_t* connection) {
  namespace ik = rec::ik_connection;
  // Both ends, their links and the configuration update belong to this one nested transaction, so
  // the calls below take n.t() and not t.
  Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t sending = 0, receiving = 0;
  // Each end is owned by the parameter on its own side. Only the sending end is linked under
  // LK_CONNECTION; the receiving end reaches its parameter through the inverse sink link instead.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_IK_CONNECTION, ik::kSize, source, &sending))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, sending, 0, source, 0))) return e;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_IK_CONNECTION, ik::kSize, sink, &receiving))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, receiving, sink))) return e;
  // The partner link has to stand before commConfigFollow runs, because that call places only ends
  // with a live partner.
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_IK_PARTNER, sending, receiving))) return e;
  if (std::uint32_t e = markWired(n.t(), sink, true)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), sending, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  ik::sending.set(r, 1);
  if (std::uint32_t e = writeRec(n.t(), receiving, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  ik::receiving.set(r, 1);
  // r now points at the receiving end's record, so it is the receiving end that remembers the
  // source.
  ik::fallbackSource.set(r, source);
  // Comes after the links and the direction flags, since it works from the finished ends, and
  // before the commit, so that a failure here also fails the connection. Source and sink are both
  // passed because each lies in its own controller's program.
  if (std::uint32_t e = commConfigFollow(n.t(), source, sink)) return e;
  if (std::uint32_t e = n.commit()) return e;
  *connection = sending;
  return 0;
}

}  // namespace

extern "C" {

// Settles all refusals about the two parameters before anything is written, then lets their CPUs
// decide: SRV_CONN_IK needs two different ones and goes to ikConnect, the other types need a
// common one and are built here. The id is handed out only after a successful commit.
uint64_t srv_ConnectionCreate(uint16_t t, uint64_t source, uint64_t sink, uint8_t type, uint64_t* connection) {
  MORRIN_INJECT("srv_ConnectionCreate", F_CONNECTIONS_CONNECT);
  if (!connection) return fail(TMS_BAD_ARGUMENT, F_CONNECTIONS_CONNECT);
  Pin from, to;
  // A source must be able to give a value: direction 2 or 3 passes, 1 does not. An object that
  // pinOf cannot read as a parameter gets the same refusal.
  if (pinOf(t, source, &from) || (from.direction != 2 && from.direction != 3))
    return fail(RES_BAD_SOURCE, F_CONNECTIONS_CONNECT);
  // A sink must be able to take a value: direction 1 or 3. An in/out parameter (3) could pass both
  // tests, so connecting it to itself is ruled out separately.
  if (pinOf(t, sink, &to) || (to.direction != 1 && to.direction != 3) || sink == source)
    return fail(RES_BAD_SINK, F_CONNECTIONS_CONNECT);
  // A sink is fed by one connection at most; finding one already there refuses the new one.
  std::uint64_t feeding = 0;
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &feeding)) == 0)
    return fail(RES_BAD_SINK, F_CONNECTIONS_CONNECT);
  // The mask ignores bit 0x80, so SRV_CONN_PARA passes with or without it. The type is stored
  // further down as given, with that bit kept.
  if (type != SRV_CONN_IK && (type & 0x7F) != SRV_CONN_PARA) return fail(RES_INVALID_VALUE, F_CONNECTIONS_CONNECT);
  if (from.dataType != to.dataType) return fail(RES_TYPES_DIFFER, F_CONNECTIONS_CONNECT);
  std::uint64_t sourceCpu = 0, sinkCpu = 0;
  if (std::uint32_t e = cpuGet(t, source, &sourceCpu)) return fail(e, F_CONNECTIONS_CONNECT);
  if (std::uint32_t e = cpuGet(t, sink, &sinkCpu)) return fail(e, F_CONNECTIONS_CONNECT);
  if (type == SRV_CONN_IK) {
    if (sourceCpu == sinkCpu) return fail(RES_WRONG_CONTAINER, F_CONNECTIONS_CONNECT);
    // Both controllers have to be of the Y5 family; one of another family is enough to refuse.
    for (std::uint64_t cpu : {sourceCpu, sinkCpu}) {
      const void* c = nullptr;
      if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c)) return fail(e, F_CONNECTIONS_CONNECT);
      if (rec::cpu::family.get(c) != CF_Y5) return fail(RES_WRONG_CPU_FAMILY, F_CONNECTIONS_CONNECT);
    }
    // ikConnect opens its own nested transaction, so it gets the caller's t.
    return fail(ikConnect(t, source, sink, connection), F_CONNECTIONS_CONNECT);
  }
  if (sourceCpu != sinkCpu) return fail(RES_WRONG_CONTAINER, F_CONNECTIONS_CONNECT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CONNECTIONS_CONNECT);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, kConnectionSize, source, &id)))
    return fail(e, F_CONNECTIONS_CONNECT);
  // The connection hangs under its source here and points at its sink through the inverse link
  // below, so it can be found from either parameter.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, id, 0, source, 0)))
    return fail(e, F_CONNECTIONS_CONNECT);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, id, sink)))
    return fail(e, F_CONNECTIONS_CONNECT);
  if (std::uint32_t e = markWired(n.t(), sink, true)) return fail(e, F_CONNECTIONS_CONNECT);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CONNECTION, kConnectionSize, &r)) return fail(e, F_CONNECTIONS_CONNECT);
  cn::connType.set(r, type);
  cn::otherEnd.set(r, sink);
  if (std::uint32_t e = n.commit()) return fail(e, F_CONNECTIONS_CONNECT);
  *connection = id;
  return 0;
}

// Builds a connection with no source parameter: it is owned by the sink, gets no LK_CONNECTION
// link and carries its text in its own record.
uint64_t srv_TextualRefCreate(uint16_t t, uint64_t sink, const char* text, uint64_t* connection) {
  MORRIN_INJECT("srv_TextualRefCreate", F_TEXT_REF_CREATE);
  if (!connection || !text) return fail(TMS_BAD_ARGUMENT, F_TEXT_REF_CREATE);
  // Counting stops one past the field width, so a text of exactly that width is accepted, one
  // character more is refused, and an overlong text is not read to its end.
  if (!*text || strnlen(text, kRefText.width + 1) > kRefText.width) return fail(RES_INVALID_VALUE, F_TEXT_REF_CREATE);
  // The sink is an input (or in/out) parameter, or an operand of SFC logic.
  std::uint16_t sinkKind = OK_NONE;
  if (std::uint32_t e = kindGet(sink, &sinkKind)) return fail(e, F_TEXT_REF_CREATE);
  Pin to;
  // An SFC operand (OK_PRIM_EXPR) is not put through the parameter test.
  if (sinkKind != OK_PRIM_EXPR && (pinOf(t, sink, &to) || (to.direction != 1 && to.direction != 3)))
    return fail(RES_BAD_SINK, F_TEXT_REF_CREATE);
  std::uint64_t feeding = 0;
  // Three outcomes are kept apart: 0 means the sink is already fed, a "none" code lets the call go
  // on, and anything else is a real failure passed on as it is.
  std::uint32_t fed = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &feeding));
  if (fed == 0) return fail(RES_BAD_SINK, F_TEXT_REF_CREATE);
  if (!isNone(fed)) return fail(fed, F_TEXT_REF_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TEXT_REF_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, kConnectionSize, sink, &id)))
    return fail(e, F_TEXT_REF_CREATE);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, id, sink))) return fail(e, F_TEXT_REF_CREATE);
  if (std::uint32_t e = markWired(n.t(), sink, true)) return fail(e, F_TEXT_REF_CREATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_CONNECTION, kConnectionSize, &r)) return fail(e, F_TEXT_REF_CREATE);
  cn::connType.set(r, SRV_CONN_TEXTUAL_REF);
  cn::textRefId.set(r, id);  // the connection holds its text itself
  kRefText.set(r, text);
  if (std::uint32_t e = n.commit()) return fail(e, F_TEXT_REF_CREATE);
  *connection = id;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
