// Connections between parameters and the ConnectedParaInfo read record.
#include "quassel.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/value_types.h"
#include "morrin/params/connections.h"
#include "morrin/params/values.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/connection_records.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/runtime/comm_config.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/connection.h"
#include "records/cpu.h"
#include "records/global_var.h"
#include "records/ik_connection.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_CONNECTIONS_CONNECT = 0xE02C0,
  F_TEXT_REF_CREATE,
  F_DISCONNECT,
  F_CONNECTED_PARA,
  F_GLOBAL_REPR = 0xE02C5,
  F_CONNECTOR_PATH,
  F_TEXT_REF_COPY,
};

namespace cn = rec::connection;
namespace cpi = rec::connected_para_info;
namespace pt = rec::para_type;

// A parameter with its type record.
struct Pin {
  const void* para = nullptr;
  const void* type = nullptr;
  std::uint8_t direction = 0;
  std::uint16_t dataType = 0;
};
std::uint32_t pinOf(std::uint16_t t, std::uint64_t id, Pin* pin) {
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &pin->para)) return e;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(pin->para), OK_PARA_TYPE, pt::kSize, &pin->type))
    return e;
  pin->direction = pt::direction.get(pin->type);
  pin->dataType = pt::dataType.get(pin->type);
  return 0;
}

// The chart, block (0 for a chart's interface item) and body of a parameter.
struct ConnectionsPlace {
  std::uint64_t block = 0, body = 0, chart = 0;
};
ConnectionsPlace placeOf(std::uint16_t t, std::uint64_t para) {
  ConnectionsPlace p;
  std::uint64_t owner = parentOf(t, LK_CONTENT, para);
  while (kindOf(owner) == OK_PARA) owner = parentOf(t, LK_CONTENT, owner);
  if (kindOf(owner) == OK_BLOCK) {
    p.block = owner;
    owner = parentOf(t, LK_CONTENT, owner);
  }
  p.body = owner;
  p.chart = chartOf(t, owner);
  return p;
}

std::string connectionsTextOf(const void* rec, const talvex::rec::Text& field) {
  char buf[300] = {};
  field.get(rec, buf, sizeof buf);
  return buf;
}

// An inter-controller connection from source to sink: a sending end under the
// source and a receiving end feeding the sink, partners of each other.
std::uint32_t ikConnect(std::uint16_t t, std::uint64_t source, std::uint64_t sink, std::uint64_t* connection) {
  namespace ik = rec::ik_connection;
  Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t sending = 0, receiving = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_IK_CONNECTION, ik::kSize, source, &sending))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONNECTION, sending, 0, source, 0))) return e;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_IK_CONNECTION, ik::kSize, sink, &receiving))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_CONNECTION_SINK, receiving, sink))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_IK_PARTNER, sending, receiving))) return e;
  if (std::uint32_t e = markWired(n.t(), sink, true)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), sending, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  ik::sending.set(r, 1);
  if (std::uint32_t e = writeRec(n.t(), receiving, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  ik::receiving.set(r, 1);
  ik::fallbackSource.set(r, source);
  if (std::uint32_t e = commConfigFollow(n.t(), source, sink)) return e;
  if (std::uint32_t e = n.commit()) return e;
  *connection = sending;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_ConnectionCreate(uint16_t t, uint64_t source, uint64_t sink, uint8_t type, uint64_t* connection) {
  MORRIN_INJECT("srv_ConnectionCreate", F_CONNECTIONS_CONNECT);
  if (!connection) return fail(TMS_BAD_ARGUMENT, F_CONNECTIONS_CONNECT);
  Pin from, to;
  if (pinOf(t, source, &from) || (from.direction != 2 && from.direction != 3))
    return fail(RES_BAD_SOURCE, F_CONNECTIONS_CONNECT);
  if (pinOf(t, sink, &to) || (to.direction != 1 && to.direction != 3) || sink == source)
    return fail(RES_BAD_SINK, F_CONNECTIONS_CONNECT);
  std::uint64_t feeding = 0;
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, sink, &feeding)) == 0)
    return fail(RES_BAD_SINK, F_CONNECTIONS_CONNECT);
  if (type != SRV_CONN_IK && (type & 0x7F) != SRV_CONN_PARA) return fail(RES_INVALID_VALUE, F_CONNECTIONS_CONNECT);
  if (from.dataType != to.dataType) return fail(RES_TYPES_DIFFER, F_CONNECTIONS_CONNECT);
  std::uint64_t sourceCpu = 0, sinkCpu = 0;
  if (std::uint32_t e = cpuGet(t, source, &sourceCpu)) return fail(e, F_CONNECTIONS_CONNECT);
  if (std::uint32_t e = cpuGet(t, sink, &sinkCpu)) return fail(e, F_CONNECTIONS_CONNECT);
  if (type == SRV_CONN_IK) {
    if (sourceCpu == sinkCpu) return fail(RES_WRONG_CONTAINER, F_CONNECTIONS_CONNECT);
    for (std::uint64_t cpu : {sourceCpu, sinkCpu}) {
      const void* c = nullptr;
      if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c)) return fail(e, F_CONNECTIONS_CONNECT);
      if (rec::cpu::family.get(c) != CF_Y5) return fail(RES_WRONG_CPU_FAMILY, F_CONNECTIONS_CONNECT);
    }
    return fail(ikConnect(t, source, sink, connection), F_CONNECTIONS_CONNECT);
  }
  if (sourceCpu != sinkCpu) return fail(RES_WRONG_CONTAINER, F_CONNECTIONS_CONNECT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_CONNECTIONS_CONNECT);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_CONNECTION, kConnectionSize, source, &id)))
    return fail(e, F_CONNECTIONS_CONNECT);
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

uint64_t srv_TextualRefCreate(uint16_t t, uint64_t sink, const char* text, uint64_t* connection) {
  MORRIN_INJECT("srv_TextualRefCreate", F_TEXT_REF_CREATE);
  if (!connection || !text) return fail(TMS_BAD_ARGUMENT, F_TEXT_REF_CREATE);
  if (!*text || strnlen(text, kRefText.width + 1) > kRefText.width) return fail(RES_INVALID_VALUE, F_TEXT_REF_CREATE);
  // The sink is an input (or in/out) parameter, or an operand of SFC logic.
  std::uint16_t sinkKind = OK_NONE;
  if (std::uint32_t e = kindGet(sink, &sinkKind)) return fail(e, F_TEXT_REF_CREATE);
  Pin to;
  if (sinkKind != OK_PRIM_EXPR && (pinOf(t, sink, &to) || (to.direction != 1 && to.direction != 3)))
    return fail(RES_BAD_SINK, F_TEXT_REF_CREATE);
  std::uint64_t feeding = 0;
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

uint64_t srv_ConnectionDelete(uint16_t t, uint64_t connection) {
  MORRIN_INJECT("srv_ConnectionDelete", F_DISCONNECT);
  std::uint16_t kind = kindOf(connection);
  if (kind != OK_CONNECTION && kind != OK_IK_CONNECTION)
    return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_DISCONNECT);
  // Either end of an inter-controller connection names the whole connection.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DISCONNECT);
  if (std::uint32_t e = disconnect(n.t(), connection)) return fail(e, F_DISCONNECT);
  return fail(n.commit(), F_DISCONNECT);
}

uint64_t srv_ConnectedParaGet(uint16_t t, uint64_t partner, uint64_t own, void* info, uint64_t* partnerObject,
                              int32_t option) {
  MORRIN_INJECT("srv_ConnectedParaGet", F_CONNECTED_PARA);
  if (!info || !partnerObject) return fail(TMS_BAD_ARGUMENT, F_CONNECTED_PARA);
  if (option < 0 || option > SRV_NOTATION_TOOLS) return fail(RES_INVALID_VALUE, F_CONNECTED_PARA);
  std::int32_t notation = option == 0 ? SRV_NOTATION_CHART : option;
  // The partner must be a parameter other than the end it is seen from.
  if (partner == own) return fail(RES_INVALID_VALUE, F_CONNECTED_PARA);
  *partnerObject = 0;
  Pin pin;
  if (std::uint32_t e = pinOf(t, partner, &pin)) return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_CONNECTED_PARA);
  std::int32_t ikFlag = cpi::ikFlag.get(info);  // the caller's preset stays
  std::memset(info, 0, SRV_CONNECTED_PARA_INFO_SIZE);
  cpi::ikFlag.set(info, ikFlag);
  cpi::connType.set(info, SRV_CONN_PARA);
  cpi::connWord.set(info, pin.direction);
  std::string paraName = connectionsTextOf(pin.type, pt::name);
  cpi::partnerText1.set(info, paraName.c_str());

  ConnectionsPlace place = placeOf(t, partner);
  std::string ownerName, chartName;
  const void* r = nullptr;
  if (place.block && readRec(t, place.block, OK_BLOCK, rec::block::kSize, &r) == 0) {
    ownerName = connectionsTextOf(r, rec::block::name);
    cpi::partnerText4.set(info, connectionsTextOf(r, rec::block::comment).c_str());
    cpi::partnerWord1.set(info, rec::block::chartNumber.get(r));
    cpi::partnerWord2.set(info, rec::block::posX.get(r));
    cpi::partnerWord3.set(info, rec::block::posY.get(r));
    const void* type = nullptr;
    if (readRec(t, rec::block::blockTypeId.get(r), OK_BLOCK_TYPE, rec::block_type::kSize, &type) == 0)
      cpi::partnerText3.set(info, connectionsTextOf(type, rec::block_type::name).c_str());
    *partnerObject = place.block;
  } else {
    *partnerObject = place.body;
  }
  if (place.chart && readRec(t, place.chart, OK_CHART, rec::chart::kSize, &r) == 0) {
    chartName = connectionsTextOf(r, rec::chart::name);
    cpi::partnerText5.set(info, chartName.c_str());
    if (!place.block) ownerName = chartName;
  }
  cpi::partnerText2.set(info, ownerName.c_str());
  std::uint64_t cpu = cpuOf(t, partner);
  if (cpu && readRec(t, cpu, OK_CPU, rec::cpu::kSize, &r) == 0)
    cpi::partnerText7.set(info, connectionsTextOf(r, rec::cpu::name).substr(0, 22).c_str());

  char stored[257];
  std::string shown;
  if (eid(srv_ValueGet(t, partner, stored, 0, 0)) == 0 && fromIec(pin.dataType, stored, notation, &shown) == 0)
    cpi::partnerText6.set(info, shown.c_str());
  std::string path = chartName + "\\" + (place.block ? ownerName + "." : std::string()) + paraName;
  cpi::partnerText8.set(info, path.substr(0, 256).c_str());
  return 0;
}

uint64_t srv_TextualRefCopy(uint16_t t, uint64_t from, uint64_t to) {
  MORRIN_INJECT("srv_TextualRefCopy", F_TEXT_REF_COPY);
  std::uint64_t feeding = 0;
  std::uint32_t fed = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, from, &feeding));
  if (fed) return fail(isNone(fed) ? RES_NOT_FOUND : fed, F_TEXT_REF_COPY);
  // The feeding connection names the text object of a textual reference.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, feeding, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_TEXT_REF_COPY);
  std::uint64_t textObject = cn::textRefId.get(r);
  if (!textObject) return fail(RES_NOT_FOUND, F_TEXT_REF_COPY);
  char text[512];
  if (std::uint32_t e = eid(srv_TextualRefGet(t, textObject, text))) return fail(e, F_TEXT_REF_COPY);
  std::uint64_t made = 0;
  return srv_TextualRefCreate(t, to, text, &made);
}

uint64_t srv_GlobalVarJixRepresentationGet(uint16_t t, uint64_t variable, uint8_t representation, char* first,
                                           char* second, char* third) {
  MORRIN_INJECT("srv_GlobalVarJixRepresentationGet", F_GLOBAL_REPR);
  (void)representation;
  if (!first || !second || !third) return fail(TMS_BAD_ARGUMENT, F_GLOBAL_REPR);
  std::memset(first, 0, 51);
  std::memset(second, 0, 49);
  std::memset(third, 0, 80);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, variable, OK_GLOBAL_VAR, rec::global_var::kSize, &r)) return fail(e, F_GLOBAL_REPR);
  // A global variable's name is its key in its program's list.
  std::uint64_t program = 0;
  if (eid(dots_RepresentativeIdGet2(t, variable, TMS_REPRESENTATIVE_PROGRAM, &program)) == 0) {
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    char key[TMS_KEY_MAX + 1];
    std::uint64_t id = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::memset(key, 0, sizeof key);
      std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_GLOBAL_VAR, "", cursor, key, &id));
      if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) {
        if (isNone(e)) break;
        return fail(e, F_GLOBAL_REPR);  // a failed walk must not read as a nameless variable
      }
      if (id == variable) {
        std::memcpy(first, key, strnlen(key, 50));
        break;
      }
      if (e == TMS_KEY_LAST) break;
    }
  }
  rec::global_var::comment.get(r, second, 49);
  char path[80] = {};
  std::uint64_t cpu = cpuOf(t, variable);
  const void* c = nullptr;
  if (cpu && readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c) == 0)
    std::snprintf(path, sizeof path, "%s\\%s", connectionsTextOf(c, rec::cpu::name).c_str(), first);
  std::memcpy(third, path, sizeof path - 1);
  return 0;
}

uint64_t srv_ConnectorPathGet(uint16_t t, uint64_t para, char* paths) {
  MORRIN_INJECT("srv_ConnectorPathGet", F_CONNECTOR_PATH);
  if (!paths) return fail(TMS_BAD_ARGUMENT, F_CONNECTOR_PATH);
  std::memset(paths, 0, 5 * 257);
  Pin pin;
  if (std::uint32_t e = pinOf(t, para, &pin)) return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_CONNECTOR_PATH);
  ConnectionsPlace place = placeOf(t, para);
  auto put = [&](int i, const std::string& s) { std::memcpy(paths + 257 * i, s.data(), s.size() < 256 ? s.size() : 256); };
  const void* r = nullptr;
  std::uint64_t cpu = cpuOf(t, para);
  if (cpu && readRec(t, cpu, OK_CPU, rec::cpu::kSize, &r) == 0) put(0, connectionsTextOf(r, rec::cpu::name));
  if (place.chart && readRec(t, place.chart, OK_CHART, rec::chart::kSize, &r) == 0)
    put(1, connectionsTextOf(r, rec::chart::name));
  if (place.block && readRec(t, place.block, OK_BLOCK, rec::block::kSize, &r) == 0)
    put(2, connectionsTextOf(r, rec::block::name));
  put(3, connectionsTextOf(pin.type, pt::name));
  // The partner: the source feeding an input, or the first sink of an output.
  std::uint64_t partner = 0, connection = 0;
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection)) == 0)
    partner = parentOf(t, LK_CONNECTION, connection);
  else if (auto out = childrenOf(t, LK_CONNECTION, para); !out.empty())
    tms_InverseLinkGet(t, ILK_CONNECTION_SINK, out.front(), &partner);
  if (kindOf(partner) == OK_PARA) {
    std::uint8_t info[SRV_CONNECTED_PARA_INFO_SIZE] = {};
    std::uint64_t object = 0;
    if (eid(srv_ConnectedParaGet(t, partner, para, info, &object, 0)) == 0)
      put(4, connectionsTextOf(info, cpi::partnerText8));
  }
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
