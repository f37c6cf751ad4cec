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

// Deletes connections, copies textual references from one parameter to another, and describes
// parameters and global variables by name, value and path. The descriptions start from a
// parameter, climb to its block, body and chart through placeOf, and read names from the records
// found there. srv_ConnectorPathGet finds the partner of a parameter and takes that partner's path
// from the record srv_ConnectedParaGet fills. Output buffers are cleared before they are filled,
// and most details that cannot be read stay empty instead of failing the call.
enum : std::int32_t {
  F_DISCONNECT = 0xE02C2,
  F_CONNECTED_PARA,
  F_GLOBAL_REPR = 0xE02C5,
  F_CONNECTOR_PATH,
  F_TEXT_REF_COPY,
};

namespace cn = rec::connection;
namespace cpi = rec::connected_para_info;
namespace pt = rec::para_type;

// The chart, block (0 for a chart's interface item) and body of a parameter.
struct ConnectionsPlace {
  // A 0 means there is none, so callers test block and chart before they read the records.
  std::uint64_t block = 0, body = 0, chart = 0;
};
// Parameters can lie inside other parameters, so the climb goes on to the first owner that is not
// one. An element of a structured block parameter passes element, parameter, block, body and
// chart; for an interface item the first such owner is already the body, and block stays 0.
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

// Returns a copy, so the text stays usable after the caller points its record pointer at another
// record, as srv_ConnectedParaGet does with r.
std::string connectionsTextOf(const void* rec, const talvex::rec::Text& field) {
  char buf[300] = {};
  field.get(rec, buf, sizeof buf);
  return buf;
}

}  // namespace

extern "C" {

// The kind is checked before the nested scope is opened, so an id that names no connection changes
// nothing.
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

// The caller must know that the two ends are connected: own is only compared with partner, and no
// connection between them is looked up.
uint64_t srv_ConnectedParaGet(uint16_t t, uint64_t partner, uint64_t own, void* info, uint64_t* partnerObject,
                              int32_t option) {
  MORRIN_INJECT("srv_ConnectedParaGet", F_CONNECTED_PARA);
  if (!info || !partnerObject) return fail(TMS_BAD_ARGUMENT, F_CONNECTED_PARA);
  if (option < 0 || option > SRV_NOTATION_TOOLS) return fail(RES_INVALID_VALUE, F_CONNECTED_PARA);
  // Option 0 is the default and means chart notation.
  std::int32_t notation = option == 0 ? SRV_NOTATION_CHART : option;
  // The partner must be a parameter other than the end it is seen from.
  if (partner == own) return fail(RES_INVALID_VALUE, F_CONNECTED_PARA);
  *partnerObject = 0;
  Pin pin;
  if (std::uint32_t e = pinOf(t, partner, &pin)) return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_CONNECTED_PARA);
  // Has to be read before the memset wipes it, so callers must hand in a record whose flag is
  // initialised.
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
  // With a block, the partner object is the block and its name is the owner name; otherwise the
  // object is the body, and the chart's name is used further down.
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
  // A value that cannot be read or converted to the wanted notation leaves its text empty; the
  // call still succeeds.
  if (eid(srv_ValueGet(t, partner, stored, 0, 0)) == 0 && fromIec(pin.dataType, stored, notation, &shown) == 0)
    cpi::partnerText6.set(info, shown.c_str());
  // Chart CH1, block B1 and parameter IN give CH1\B1.IN; an interface item IN of the same chart
  // gives CH1\IN.
  std::string path = chartName + "\\" + (place.block ? ownerName + "." : std::string()) + paraName;
  cpi::partnerText8.set(info, path.substr(0, 256).c_str());
  return 0;
}

// Follows the link from the parameter to the connection feeding it, from there to the text object,
// and creates a new reference with the same text at the target.
uint64_t srv_TextualRefCopy(uint16_t t, uint64_t from, uint64_t to) {
  MORRIN_INJECT("srv_TextualRefCopy", F_TEXT_REF_COPY);
  std::uint64_t feeding = 0;
  std::uint32_t fed = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, from, &feeding));
  if (fed) return fail(isNone(fed) ? RES_NOT_FOUND : fed, F_TEXT_REF_COPY);
  // The feeding connection names the text object of a textual reference.
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, feeding, OK_CONNECTION, cn::kSize, &r)) return fail(e, F_TEXT_REF_COPY);
  std::uint64_t textObject = cn::textRefId.get(r);
  // A feeding connection without a text object is no textual reference, so there is nothing to
  // copy.
  if (!textObject) return fail(RES_NOT_FOUND, F_TEXT_REF_COPY);
  char text[512];
  if (std::uint32_t e = eid(srv_TextualRefGet(t, textObject, text))) return fail(e, F_TEXT_REF_COPY);
  std::uint64_t made = 0;
  return srv_TextualRefCreate(t, to, text, &made);
}

// The buffers must hold 51, 49 and 80 bytes. They receive the variable's name, its comment, and
// the CPU name and variable name joined by a backslash.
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
    // The cursor keeps the position between calls, so it is cleared once before the loop and not
    // in it.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::memset(key, 0, sizeof key);
      std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_GLOBAL_VAR, "", cursor, key, &id));
      if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) {
        if (isNone(e)) break;
        return fail(e, F_GLOBAL_REPR);  // a failed walk must not read as a nameless variable
      }
      // TMS_KEY_LAST still delivers an item, so the id is compared before the loop ends on that
      // code; otherwise the last variable in the list would never be found.
      if (id == variable) {
        std::memcpy(first, key, strnlen(key, 50));
        break;
      }
      if (e == TMS_KEY_LAST) break;
    }
  }
  rec::global_var::comment.get(r, second, 49);
  // Built after the walk because it uses the name found there. It is cut to 79 characters, and
  // without a readable CPU it stays empty.
  char path[80] = {};
  std::uint64_t cpu = cpuOf(t, variable);
  const void* c = nullptr;
  if (cpu && readRec(t, cpu, OK_CPU, rec::cpu::kSize, &c) == 0)
    std::snprintf(path, sizeof path, "%s\\%s", connectionsTextOf(c, rec::cpu::name).c_str(), first);
  std::memcpy(third, path, sizeof path - 1);
  return 0;
}

// The buffer holds five slots of 257 bytes: CPU, chart, block, parameter and the partner's path.
// Slot 3, for example, starts at byte 771. An interface item leaves the block slot empty.
uint64_t srv_ConnectorPathGet(uint16_t t, uint64_t para, char* paths) {
  MORRIN_INJECT("srv_ConnectorPathGet", F_CONNECTOR_PATH);
  if (!paths) return fail(TMS_BAD_ARGUMENT, F_CONNECTOR_PATH);
  std::memset(paths, 0, 5 * 257);
  Pin pin;
  if (std::uint32_t e = pinOf(t, para, &pin)) return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_CONNECTOR_PATH);
  ConnectionsPlace place = placeOf(t, para);
  // Copies at most 256 bytes, so the last byte of a slot keeps the zero from the memset and ends
  // the text.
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
  // The incoming connection is tried first, so a parameter that is both fed and feeding others
  // shows its source.
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection)) == 0)
    partner = parentOf(t, LK_CONNECTION, connection);
  else if (auto out = childrenOf(t, LK_CONNECTION, para); !out.empty())
    tms_InverseLinkGet(t, ILK_CONNECTION_SINK, out.front(), &partner);
  // A partner that is not a parameter, or none at all, leaves the last slot empty.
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
