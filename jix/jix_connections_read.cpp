// Chart reading: connections leaving a parameter or global variable, the
// connection feeding a parameter, a global variable's parameters and a
// connector's path texts.
#include <talvex/jix.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/connection.h>
#include <records/global_var.h>
#include <records/ik_connection.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/proc_group.h>

#include "gl_error.h"
#include "jix_readers.h"

namespace talvex::jix::connections_read {
namespace {

using jix::isAnyOf;
using jix::kindOf;

// Answers read queries about wiring: the connections leaving a parameter or global variable, the
// one feeding a parameter, and a parameter's connector path. Each query runs inside a Call frame
// that supplies the transaction and closes with end, fail or callee plus a location number telling
// the exits apart. Partner data is usually gathered in a zeroed info buffer by the server call and
// then moved to the caller's OutConnection by fillFromInfo. The two iterating queries keep their
// position in thread-local cursors, so an accepted MODE_FIRST must come before any continuing call
// on the same thread.
constexpr std::int32_t kConnectsGet = 0x102BC;
constexpr std::int32_t kInputDataGet = 0x10578;
constexpr std::int32_t kGlobalVarSourcesGet = 0x1044C;
constexpr std::int32_t kConnectorPathGet = 0x102BE;

namespace cpi = rec::connected_para_info;

// The answers that say an inter-controller end has no (more) partner, and that
// an object is gone.
bool noPartner(std::uint32_t id) { return id == TMS_INVERSE_NO_PARTNER || id == TMS_INVERSE_NONE; }
// Callers take either id as an ordinary outcome: they set ikPartnerPresent back to 0 and end with
// RES_OK. Any other failure of the availability look is passed on as an error.
bool gone(std::uint32_t id) { return id == 0x1005D || id == RES_NOT_FOUND; }

// Types 14, 15 and 16 are reported as 1, 8 and 11.
std::int32_t remap(std::int32_t type) {
  // The results 1, 8 and 11 map to themselves, so remapping twice does no harm. connectsGet relies
  // on that: it remaps the type for its own branches and lets fillFromInfo remap the one in info.
  switch (type) {
    case 14: return 1;
    case 15: return 8;
    case 16: return 11;
    default: return type;
  }
}

// OutConnection from ConnectedParaInfo.
void fillFromInfo(const std::uint8_t* info, OutConnection* out, bool remapped, bool withIkFlag) {
  // refText and ikPartnerPresent have no source in info, so they keep what the caller put into
  // out; the other fields written here are overwritten.
  std::int32_t type = cpi::connType.get(info);
  out->connType = remapped ? remap(type) : type;
  out->connWord = cpi::connWord.get(info);
  cpi::partnerText1.get(info, out->partnerText1, 25);
  cpi::partnerText2.get(info, out->partnerText2, 23);
  cpi::partnerText3.get(info, out->partnerText3, 25);
  cpi::partnerText4.get(info, out->partnerText4, 81);
  cpi::partnerText5.get(info, out->partnerText5, 23);
  out->partnerWord1 = cpi::partnerWord1.get(info);
  cpi::partnerText6.get(info, out->partnerText6, 257);
  out->partnerWord2 = cpi::partnerWord2.get(info);
  out->partnerWord3 = cpi::partnerWord3.get(info);
  cpi::partnerText7.get(info, out->partnerText7, 23);
  cpi::partnerText8.get(info, out->partnerText8, 257);
  cpi::globalRepr1.get(info, out->globalRepr1, 52);
  cpi::globalRepr3.get(info, out->globalRepr3, 81);
  cpi::globalRepr2.get(info, out->globalRepr2, 50);
  cpi::taskName.get(info, out->taskName, 23);
  cpi::groupName.get(info, out->groupName, 23);
  cpi::groupComment.get(info, out->groupComment, 81);
  // With the flag copied, a value set only in out would be lost, which is why callers set it in
  // info as well. Without it, ikFlag stays at the 0 of the caller's memset.
  if (withIkFlag) out->ikFlag = cpi::ikFlag.get(info);
}

// The kind and type of a connection object: a connection's type from its
// record, 11 for an inter-controller connection end. 0 for any other kind.
std::uint64_t connectionType(std::uint16_t t, std::uint64_t connection, std::int32_t* type, bool* ikEnd,
                             std::uint64_t* fallback) {
  *type = 0;
  *ikEnd = false;
  const void* r = nullptr;
  // A kind other than the two below is no failure here: the answer is 0 with type 0, and the
  // callers turn that type into RES_INVALID_VALUE themselves.
  switch (kindOf(connection)) {
    case OK_CONNECTION:
      // Only the low seven bits of the stored value are the type: 0x8E, for example, gives 0x0E,
      // that is 14.
      if (std::uint64_t e = recordRead(t, connection, OK_CONNECTION, rec::connection::kSize, &r); failed(e)) return e;
      *type = rec::connection::connType.get(r) & 0x7F;
      return 0;
    case OK_IK_CONNECTION:
      if (std::uint64_t e = recordRead(t, connection, OK_IK_CONNECTION, rec::ik_connection::kSize, &r); failed(e))
        return e;
      *type = 11;
      *ikEnd = true;
      // Written for an inter-controller end only, so a caller that wants it must start it at 0.
      // connectsGet passes null; inputDataGet reports it as the source when the end has no
      // partner.
      if (fallback) *fallback = rec::ik_connection::fallbackSource.get(r);
      return 0;
    default:
      return 0;
  }
}

// What must survive between two calls of one iteration. sourceKind is taken at MODE_FIRST and
// trusted afterwards, and links is the store's own walk position, which is handed back unchanged.
struct ConnectsCursor {
  bool started = false;
  std::uint16_t sourceKind = 0;
  std::uint8_t links[16] = {};
};
// One iteration per thread: a second MODE_FIRST on the same thread discards the first walk, while
// walks on other threads are not disturbed.
alignas(8) thread_local ConnectsCursor g_connects;
// Kept apart from g_connects so that a caller can step through a variable's parameters while a
// connectsGet walk is still open.
alignas(8) thread_local ConnectsCursor g_globalSources;

// Delivers one connection per call: step the walk, find the connection's type, resolve the partner
// at its other end, then fill the record by the partner's kind. The cursor does not hold the
// source id, so the caller must pass the same source on every continuing call.
std::uint64_t connectsGet(std::int32_t mode, std::uint64_t source, std::uint64_t* partnerObject,
                          std::uint64_t* partner, OutConnection* out, std::uint16_t t) {
  Call c(kConnectsGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!partnerObject || !partner || !out) return c.fail(RES_INVALID_VALUE, 3);
  // Cleared before the mode is looked at, so the fields a branch does not fill read as 0 or empty
  // text.
  std::memset(out, 0, sizeof *out);
  std::uint8_t info[SRV_CONNECTED_PARA_INFO_SIZE] = {};
  *partnerObject = 0;
  *partner = 0;
  if (mode == MODE_FIRST) {
    // The reset comes before the kind check, so a refused MODE_FIRST also ends the previous
    // iteration; a following MODE_NEXT is then refused at 4.
    g_connects = ConnectsCursor{};
    g_connects.sourceKind = kindOf(source);
    if (g_connects.sourceKind != OK_PARA && g_connects.sourceKind != OK_GLOBAL_VAR) {
      g_connects.sourceKind = 0;
      return c.fail(RES_NOT_PARA, 2);
    }
    g_connects.started = true;
  } else if (!g_connects.started) {
    return c.fail(RES_INVALID_VALUE, 4);
  }

  std::uint64_t connection = 0;
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_CONNECTION, source, srv_FilterSfcAccesses, g_connects.links, &connection);
  // Both ids close the walk without an error. The record and both ids are still zero at this
  // point.
  if (isAnyOf(errorId(r), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) return c.end(RES_NO_CONNECTION, 11);
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 12);
  // The last child is itself a connection to report, so the flag is only remembered here and
  // chooses the closing answer after the record is filled.
  bool last = errorId(r) == TMS_LINK_LAST;

  std::int32_t type = 0;
  bool ikEnd = false;
  if (r = connectionType(c.t(), connection, &type, &ikEnd, nullptr); failed(r)) return c.callee(r, 13);
  // Type 0 comes from a child that is neither kind of connection, or from a record whose low seven
  // bits are 0.
  if (type == 0) return c.fail(RES_INVALID_VALUE, 14);
  // Set in both places: the early returns below deliver out as it stands, while the parameter case
  // copies the flag back from info.
  if (ikEnd) {
    out->ikFlag = 1;
    cpi::ikFlag.set(info, 1);
  }
  // Done before the branches, so a stored 14, 15 or 16 takes the same path as 1, 8 or 11.
  type = remap(type);

  if (type == SRV_CONN_TEXTUAL_REF) {
    // A textual reference has no partner object; both ids stay 0 and only the text is delivered.
    char text[512] = {};
    if (r = srv_TextualRefGet(c.t(), connection, text); failed(r)) return c.callee(r, 15);
    copyText(out->refText, sizeof out->refText, text, 512);
  } else {
    if (type == SRV_CONN_IK) {
      std::uint64_t partnerEnd = 0;
      // The two controllers' ends are separate objects, joined by this inverse link. connType is
      // set before the answer is examined, so an end without a partner is still reported with type
      // 1.
      r = tms_InverseLinkGet(c.t(), ILK_IK_PARTNER, connection, &partnerEnd);
      out->connType = 1;
      if (noPartner(errorId(r))) return c.end(RES_OK, 21);  // the partner end is missing
      if (failed(r)) return c.callee(r, 16);
      out->ikPartnerPresent = 1;
      // The link can still name an object that is gone, so the partner end is looked up before
      // anything is read through it.
      r = tms_ObjectAvail(c.t(), partnerEnd);
      if (gone(errorId(r))) {
        out->ikPartnerPresent = 0;
        return c.end(RES_OK, 22);
      }
      if (failed(r)) return c.callee(r, 17);
      // From here the partner end takes the place of the connection, so the sink lookup below
      // finds the parameter on the other side.
      connection = partnerEnd;
      type = SRV_CONN_PARA;
    }
    // For these two types a parameter's partner is in the connection's record. The same type
    // leaving a global variable goes through the sink link instead: type 2 from a parameter reads
    // otherEnd, type 2 from a variable does not.
    if ((type == 2 || type == 5) && g_connects.sourceKind == OK_PARA) {
      const void* rec = nullptr;
      if (r = recordRead(c.t(), connection, OK_CONNECTION, rec::connection::kSize, &rec); failed(r))
        return c.callee(r, 18);
      *partner = rec::connection::otherEnd.get(rec);
    } else {
      r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, connection, partner);
      // A connection without a sink is refused rather than reported as unconnected; only a missing
      // inter-controller partner counts as normal.
      if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 19);
      if (failed(r)) return c.callee(r, 20);
    }
    switch (kindOf(*partner)) {
      case OK_PARA:
        // The source goes along with the partner, and info already carries the inter-controller
        // flag. The reported connType is the one left in info, remapped once more by fillFromInfo.
        if (r = srv_ConnectedParaGet(c.t(), *partner, source, info, partnerObject, 0); failed(r)) return c.callee(r, 23);
        fillFromInfo(info, out, true, true);
        break;
      case OK_GLOBAL_VAR: {
        const void* g = nullptr;
        if (r = recordRead(c.t(), *partner, OK_GLOBAL_VAR, rec::global_var::kSize, &g); failed(r))
          return c.callee(r, 24);
        // The three texts go straight into out. fillFromInfo must not run after this, since it
        // would overwrite them with the empty texts of info.
        if (r = srv_GlobalVarJixRepresentationGet(c.t(), *partner, rec::global_var::representation.get(g),
                                                  out->globalRepr1, out->globalRepr2, out->globalRepr3);
            failed(r))
          return c.callee(r, 25);
        // Without fillFromInfo nothing else sets the type; the value was already remapped above.
        out->connType = type;
        break;
      }
      case OK_PROC_GROUP: {
        const void* g = nullptr;
        if (r = recordRead(c.t(), *partner, OK_PROC_GROUP, rec::proc_group::kSize, &g); failed(r))
          return c.callee(r, 26);
        rec::proc_group::name.get(g, out->groupName, sizeof out->groupName);
        rec::proc_group::comment.get(g, out->groupComment, sizeof out->groupComment);
        std::uint64_t task = 0;
        // The group's task is its parent over LK_RUN_SEQ. A group without one is an error here,
        // because the record needs the names of both.
        if (r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, *partner, &task); failed(r)) return c.callee(r, 27);
        const void* tr = nullptr;
        if (r = recordRead(c.t(), task, OK_AS_TASK, rec::as_task::kSize, &tr); failed(r)) return c.callee(r, 28);
        rec::as_task::name.get(tr, out->taskName, sizeof out->taskName);
        out->connType = type;
        break;
      }
      default:
        break;  // no partner the editor shows: the type stays 0
    }
  }
  return last ? c.end(RES_LAST_CONNECTION, 31) : c.end(RES_OK, 30);
}

// Looks in the opposite direction to connectsGet: from the parameter over the inverse sink link to
// the connection, then to that connection's parent, the source. An input that nothing feeds ends
// with RES_OK and a zero record, which differs from RES_NO_CONNECTION for a parameter that is no
// input.
std::uint64_t inputDataGet(std::uint64_t para, std::uint64_t* partnerObject, std::uint64_t* source,
                           OutConnection* out, std::uint16_t t) {
  Call c(kInputDataGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!partnerObject || !source || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  std::uint8_t info[SRV_CONNECTED_PARA_INFO_SIZE] = {};
  *partnerObject = 0;
  *source = 0;
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 4);
  // Only an input is reported: bit 0x04 of the flag byte marks an input only
  // while it is wired, so the direction comes from the parameter type.
  const void* type = nullptr;
  if (std::uint64_t r = recordRead(c.t(), rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type);
      failed(r))
    return c.callee(r, 4);
  // Directions 1 and 3 count as input. A parameter type with direction 2, for example, reaches the
  // check near the end and is answered with RES_NO_CONNECTION.
  const std::uint8_t direction = rec::para_type::direction.get(type);
  const bool input = direction == 1 || direction == 3;

  std::uint64_t connection = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, para, &connection);
  // An input that nothing feeds has no inverse link: it reads as unconnected.
  bool connected = errorId(r) == 0;
  // Only the two ids for a missing link mean unconnected; any other failure must not pass for an
  // unwired input.
  if (!connected && !noPartner(errorId(r))) return c.callee(r, 5);

  if (connected) {
    std::int32_t type = 0;
    bool ikEnd = false;
    std::uint64_t fallback = 0;
    if (r = connectionType(c.t(), connection, &type, &ikEnd, &fallback); failed(r)) return c.callee(r, 6);
    if (type == 0) return c.fail(RES_INVALID_VALUE, 7);
    if (ikEnd) {
      out->ikFlag = 1;
      cpi::ikFlag.set(info, 1);
    }
    // The unmapped type is stored first, so a type without a case of its own still reaches
    // fillFromInfo and is reported with its type alone.
    cpi::connType.set(info, type);
    switch (type) {
      case SRV_CONN_GLOBAL_VAR: {
        // The variable owns the connections it feeds, so it is the parent over LK_CONNECTION.
        if (r = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, source); failed(r)) return c.callee(r, 8);
        const void* g = nullptr;
        if (r = recordRead(c.t(), *source, OK_GLOBAL_VAR, rec::global_var::kSize, &g); failed(r))
          return c.callee(r, 9);
        // The texts take the way through info because fillFromInfo runs at the end and would
        // overwrite anything written to out directly. The sizes 52, 50 and 81 are those
        // fillFromInfo reads back.
        char first[52] = {}, second[50] = {}, third[81] = {};
        if (r = srv_GlobalVarJixRepresentationGet(c.t(), *source, rec::global_var::representation.get(g), first,
                                                  second, third);
            failed(r))
          return c.callee(r, 10);
        cpi::globalRepr1.set(info, first);
        cpi::globalRepr2.set(info, second);
        cpi::globalRepr3.set(info, third);
        break;
      }
      case 3:
        return c.fail(RES_INVALID_VALUE, 11);
      case SRV_CONN_TEXTUAL_REF: {
        char text[512] = {};
        if (r = srv_TextualRefGet(c.t(), connection, text); failed(r)) return c.callee(r, 12);
        copyText(out->refText, sizeof out->refText, text, 512);
        // Answered at once, as there is no source object to look up: both ids stay 0.
        out->connType = SRV_CONN_TEXTUAL_REF;
        return c.end(RES_OK, 21);
      }
      case 11:
      case 16: {
        std::uint64_t partnerEnd = 0;
        r = tms_InverseLinkGet(c.t(), ILK_IK_PARTNER, connection, &partnerEnd);
        // 11 is answered as 1 and 16 as 14. This value lasts only for the early answers below;
        // when the partner end exists, fillFromInfo later sets connType from info.
        std::int32_t reported = type == 11 ? 1 : 14;
        if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 13);
        // An end that was never joined is a valid state: the fallback source from its own record
        // is reported, and ikPartnerPresent stays 0.
        if (errorId(r) == TMS_INVERSE_NO_PARTNER) {
          out->connType = reported;
          *source = fallback;
          return c.end(RES_OK, 22);
        }
        if (failed(r)) return c.callee(r, 14);
        out->connType = reported;
        out->ikPartnerPresent = 1;
        r = tms_ObjectAvail(c.t(), partnerEnd);
        if (gone(errorId(r))) {
          out->ikPartnerPresent = 0;
          return c.end(RES_OK, 23);
        }
        if (failed(r)) return c.callee(r, 15);
        // The partner end is then handled like an ordinary connection: its parent over
        // LK_CONNECTION is the feeding parameter in the other controller.
        connection = partnerEnd;
        [[fallthrough]];
      }
      case 1:
      case 8:
      case 14:
      case 15:
        if (r = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, source); failed(r)) return c.callee(r, 16);
        if (r = srv_ConnectedParaGet(c.t(), *source, para, info, partnerObject, 0); failed(r)) return c.callee(r, 17);
        break;
      default:
        break;
    }
  }
  // Checked after the lookup, so failures found on the way are still reported. The second clearing
  // removes what the branches above wrote into out.
  if (!input) {
    std::memset(out, 0, sizeof *out);
    return c.end(RES_NO_CONNECTION, 31);
  }
  std::int32_t ikPartnerPresent = out->ikPartnerPresent;
  fillFromInfo(info, out, true, true);
  out->ikPartnerPresent = ikPartnerPresent;
  return c.end(RES_OK, 32);
}

// Delivers one parameter per call, under the same cursor rules as connectsGet: the variable must
// be passed again each time, and a refused MODE_FIRST leaves nothing to continue.
std::uint64_t globalVarSourcesGet(std::int32_t mode, std::uint64_t variable, std::uint64_t* partnerObject,
                                  std::uint64_t* para, OutConnection* out, std::uint16_t t) {
  Call c(kGlobalVarSourcesGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!partnerObject || !para || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  std::uint8_t info[SRV_CONNECTED_PARA_INFO_SIZE] = {};
  *partnerObject = 0;
  *para = 0;
  if (mode == MODE_FIRST) {
    g_globalSources = ConnectsCursor{};
    if (kindOf(variable) != OK_GLOBAL_VAR) return c.fail(RES_NOT_PARA, 2);
    g_globalSources.started = true;
  } else if (!g_globalSources.started) {
    return c.fail(RES_INVALID_VALUE, 4);
  }
  std::uint64_t connection = 0;
  // The connections the variable feeds are its children over LK_CONNECTION.
  std::uint64_t r =
      tms_PcLinkNext(c.t(), mode, LK_CONNECTION, variable, g_globalSources.links, &connection);
  // The walk has no filter, so there is a single id for its end, unlike in connectsGet.
  if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_CONNECTION, 11);
  if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.callee(r, 12);
  bool last = errorId(r) == TMS_LINK_LAST;
  const void* rec = nullptr;
  if (r = recordRead(c.t(), connection, OK_CONNECTION, rec::connection::kSize, &rec); failed(r)) return c.callee(r, 13);
  *para = rec::connection::otherEnd.get(rec);
  // Set before the server call, which receives info, and again after it, since the call fills the
  // same buffer. With remapping off below, a stored 14 is delivered as 14.
  cpi::connType.set(info, rec::connection::connType.get(rec) & 0x7F);
  if (r = srv_ConnectedParaGet(c.t(), *para, variable, info, partnerObject, 0); failed(r)) return c.callee(r, 14);
  // The stored type is reported as it is.
  cpi::connType.set(info, rec::connection::connType.get(rec) & 0x7F);
  fillFromInfo(info, out, false, false);
  return last ? c.end(RES_LAST_CONNECTION, 22) : c.end(RES_OK, 21);
}

std::uint64_t connectorPathGet(std::uint64_t para, char (*paths)[257], std::uint16_t t) {
  Call c(kConnectorPathGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!paths) return c.fail(RES_INVALID_VALUE, 3);
  // The whole area of 5 * 257 = 1285 bytes is cleared before the kind check, so the caller must
  // always supply all five slots.
  std::memset(paths, 0, 5 * 257);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  char buffer[5 * 257] = {};
  if (std::uint64_t r = srv_ConnectorPathGet(c.t(), para, buffer); failed(r)) return c.callee(r, 11);
  // The slots lie back to back: text 2 starts at byte 514. Only 256 bytes of each are offered to
  // the copy, which leaves out the slot's last byte.
  for (int i = 0; i < 5; ++i) copyText(paths[i], 257, buffer + 257 * i, 256);
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

TALVEX_API TvResult jix_ConnectsGet(int32_t mode, TvObjectId source, TvObjectId* partnerObject, TvObjectId* partner,
                                    OutConnection* record, TvTransaction t) {
  // A named local lives until the return and so spans the whole read, including the use of the
  // cursor; an unnamed temporary would be gone after this statement.
  const talvex::Serial serial;
  return connectsGet(mode, source, partnerObject, partner, record, t);
}

TALVEX_API TvResult jix_InputDataGet(TvObjectId para, TvObjectId* partnerObject, TvObjectId* source,
                                     OutConnection* record, TvTransaction t) {
  const talvex::Serial serial;
  return inputDataGet(para, partnerObject, source, record, t);
}

TALVEX_API TvResult jix_GlobalVarSourcesGet(int32_t mode, TvObjectId variable, TvObjectId* partnerObject,
                                            TvObjectId* para, OutConnection* record, TvTransaction t) {
  const talvex::Serial serial;
  return globalVarSourcesGet(mode, variable, partnerObject, para, record, t);
}

TALVEX_API TvResult jix_ConnectorPathGet(TvObjectId para, char paths[5][257], TvTransaction t) {
  const talvex::Serial serial;
  return connectorPathGet(para, paths, t);
}

}  // extern "C"

}  // namespace talvex::jix::connections_read
