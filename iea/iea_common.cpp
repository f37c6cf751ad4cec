// What the import/export readers and writers share.
#include "iea_common.h"

#include <cstdio>
#include <cstdlib>

#include "records/global_var.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::iea::common {
namespace {
// The answer of a connection walk that has no further connection.
constexpr std::uint32_t kNoMoreConnections = 33;
}  // namespace
}  // namespace talvex::iea::common

namespace talvex::iea {

// The buffer is zeroed over its full chars + 1 bytes first, so it is terminated on every path. A
// null text returns 0 with an empty buffer and skips the server call. tooLong lets the caller tell
// the refusal made here from a server failure.
std::uint64_t expandInto(const char* text, char* buffer, std::size_t chars, bool* tooLong) {
  *tooLong = false;
  std::memset(buffer, 0, chars + 1);
  if (!text) return 0;
  // Looking at no more than chars + 1 bytes bounds the read of a text without a terminator. With
  // chars = 4, "ABCD" measures 4 and passes, while "ABCDE" measures 5 and is refused.
  if (strnlen(text, chars + 1) > chars) {
    *tooLong = true;
    return ownWord(RES_INVALID_VALUE);
  }
  // The terminator is not copied; the zero fill above supplies it.
  std::memcpy(buffer, text, std::strlen(text));
  return srv_Expand(buffer, 0, static_cast<std::uint32_t>(chars + 1));
}

// Reads into a local 256-byte buffer and hands at most size - 1 characters on, so a value longer
// than the caller's field is cut without an error. size must be at least 1, because size - 1 is
// the copy limit.
std::uint64_t attrText(std::uint16_t t, std::uint64_t object, std::int32_t attrClass, const char* name, char* out,
                       std::size_t size) {
  std::memset(out, 0, size);
  char buffer[256] = {};
  std::uint16_t length = sizeof buffer;
  std::int32_t type = 0;
  std::uint64_t r = dots_ObjectAttrRead2(t, object, attrClass, name, &type, buffer, &length);
  // Absence has to be tested before the general failure check, which would otherwise report it as
  // an error. out is already empty at this point.
  if (rms_ErrorIdGet(r) == DOTS_ATTR_ABSENT) return 0;
  if (rms_ErrorIdGet(r)) return r;
  copyText(out, size, buffer, size - 1);
  return 0;
}

// Goes through attrText with class 1. Text that does not start with a number reads as 0, so the
// caller cannot tell it from an absent attribute.
std::uint64_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  char text[256];
  if (std::uint64_t r = attrText(t, object, 1, name, text, sizeof text); rms_ErrorIdGet(r)) return r;
  *value = static_cast<std::int32_t>(std::strtoul(text, nullptr, 10));
  return 0;
}

std::uint64_t serverAttr(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  // Through the server's read of several names, which answers an object
  // without attributes (most of them) from the size of its key list.
  *value = 0;
  char text[1][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  if (std::uint64_t r = srv_AttrTextsWalkGet(t, object, &name, 1, text, &present); rms_ErrorIdGet(r)) return r;
  // Bit 0 stands for the first name asked for, the only one here. When it is clear, the value
  // stays 0 and the text is not looked at.
  if (present & 1u) *value = static_cast<std::int32_t>(std::strtol(text[0], nullptr, 10));
  return 0;
}

std::uint64_t writePtvNumber(std::uint16_t t, std::uint64_t object, const char* name, std::uint32_t value) {
  char text[255] = {};
  std::snprintf(text, sizeof text, "%u", value);
  // The last argument marks a removal: value 7 writes "7" with 0 there, value 0 passes 1.
  return srv_ObjectAttrUpdate(t, object, 1, name, 0, text, 33, value == 0 ? 1 : 0);
}

// Cuts the text to fieldSize - 1 characters before deciding between write and removal. With
// fieldSize 25, "ABC" is written with length 4 (terminator included), while an empty text passes
// length 26 and the removal mark 1.
std::uint64_t writePtvText(std::uint16_t t, std::uint64_t object, const char* name, const char* text,
                           std::size_t fieldSize) {
  char buffer[255] = {};
  copyText(buffer, sizeof buffer, text, fieldSize - 1);
  if (buffer[0] == 0)
    return srv_ObjectAttrUpdate(t, object, 1, name, 0, buffer, static_cast<std::uint16_t>(fieldSize + 1), 1);
  return srv_ObjectAttrUpdate(t, object, 1, name, 0, buffer, static_cast<std::uint16_t>(std::strlen(buffer) + 1), 0);
}

// True means the writer may carry on. SRV_UDA_NOT_FOUND counts only on a removal, because a
// missing attribute is then already the wanted state.
bool udaAccepted(std::uint32_t answer, bool removal) {
  return isAnyOf(answer, {0, 111, 0x10096}) || (removal && answer == SRV_UDA_NOT_FOUND);
}

// Walks the connections of one side, the sinks for direction 2 and the sources for any other
// value, and counts them by type while keeping the first partner of each group. The partner's text
// is fetched after the walk, because only then is it known whether that partner is the single one.
std::uint64_t connectionSummary(std::uint16_t t, std::uint64_t para, std::int32_t direction, ConnectionSummary* s,
                                std::uint16_t* location) {
  *s = ConnectionSummary{};
  bool sinks = direction == 2;
  // Carries the walk's position from one call to the next, so it must live outside the loop and
  // start zeroed.
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t partner = 0, firstPara = 0, firstInterface = 0, firstTextual = 0;
  std::int32_t type = 0, kind = 0;
  bool textualFlag = false;
  // Counters stop at 2, which therefore means "two or more": five connections of a group also give
  // 2.
  auto bump = [](std::int32_t& c) {
    if (c < 2) ++c;
  };
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = sinks ? srv_ConnectSinksGet(t, mode, para, srv_NoFilter, state, &partner, &type, &kind, 0)
                            : srv_ConnectSourcesGet(t, mode, para, srv_NoFilter, state, &partner, &type, &kind);
    std::uint32_t e = rms_ErrorIdGet(r);
    // The walk can end in two ways. This answer brings no partner and leaves at once;
    // SRV_LAST_CONNECTION brings a valid one, so it is counted below before the loop ends.
    if (e == common::kNoMoreConnections) break;
    if (e != 0 && e != SRV_LAST_CONNECTION) {
      *location = sinks ? 11 : 21;
      return r;
    }
    switch (type) {
      case 1:
      case 14:
      case 11:
      case 16:
        if (s->paras == 0) {
          firstPara = partner;
          textualFlag = type == 11 || type == 16;
        }
        bump(s->paras);
        break;
      case 2:
        bump(s->globalVars);
        // On the sources side the variable also stands in the partner slot.
        if (!sinks && s->paras == 0) firstPara = partner;
        break;
      case 8:
      case 15:
        if (s->interfaces == 0) firstInterface = partner;
        bump(s->interfaces);
        break;
      case 9:
        if (s->textualRefs == 0) firstTextual = partner;
        bump(s->textualRefs);
        break;
      default:
        break;
    }
    if (e == SRV_LAST_CONNECTION) break;
  }
  char work[257] = {};
  char out[513] = {};
  // A single block parameter wins whatever the other counters say. An interface or a textual
  // reference needs the other two groups at 0; global variables play no part. Two parameters leave
  // the text empty.
  if (s->paras == 1) {
    std::uint64_t r = srv_ObjectTextualRefGet(t, firstPara, work, textualFlag ? 1 : 0, out, 0);
    // The comma expression stores the location first and then returns r.
    if (rms_ErrorIdGet(r)) return *location = 31, r;
  } else if (s->paras == 0 && s->interfaces == 1 && s->textualRefs == 0) {
    std::uint64_t r = srv_ObjectTextualRefGet(t, firstInterface, work, 1, out, 0);
    if (rms_ErrorIdGet(r)) return *location = 41, r;
  } else if (s->paras == 0 && s->interfaces == 0 && s->textualRefs == 1) {
    std::uint64_t r = srv_TextualRefGet(t, firstTextual, out);
    if (rms_ErrorIdGet(r)) return *location = 51, r;
  }
  copyText(s->text, sizeof s->text, out, 512);
  return 0;
}

// Climbs the content links until the parent is no longer a parameter, then reads the direction
// from the type of the last parameter reached.
std::uint64_t rootDirection(std::uint16_t t, std::uint64_t para, std::int32_t* direction, int* step) {
  *step = 0;
  std::uint64_t outer = para;
  for (int i = 0;; ++i) {
    // Bounds the climb, so that a cyclic parent chain ends in an error and not in an endless loop.
    if (i >= 64) return ownWord(RES_DB_INCONSISTENT);
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, outer, &parent);
    std::uint32_t e = rms_ErrorIdGet(r);
    if (e == TMS_NO_PARENT) return ownWord(RES_DB_INCONSISTENT);  // a chain that ends on a parameter
    if (e) return r;
    // outer trails parent by one step. For element, structure, block the loop stops on the block
    // with outer still at the structure.
    if (kindOf(parent) != OK_PARA) break;
    outer = parent;
  }
  const void* p = nullptr;
  *step = 1;
  if (std::uint64_t r = recordRead(t, outer, OK_PARA, rec::para::kSize, &p); rms_ErrorIdGet(r)) return r;
  const void* pt = nullptr;
  *step = 2;
  if (std::uint64_t r = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      rms_ErrorIdGet(r))
    return r;
  *direction = rec::para_type::direction.get(pt);
  return 0;
}

// An unconnected parameter is a success with connected at 0, so callers must test that field
// before using the rest. On a failure g may be partly filled, and step names the read that failed.
std::uint64_t globalVarOf(std::uint16_t t, std::uint64_t para, std::int32_t direction, std::int32_t family,
                          bool sfcFallback, bool withSplit, GlobalVarInfo* g, GvStep* step) {
  *g = GlobalVarInfo{};
  *step = GvStep::None;
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t partner = 0;
  std::int32_t type = 0, kind = 0;
  if (direction == 2) {
    std::uint64_t r = srv_ConnectSinksGet(t, MODE_FIRST, para, srv_SelectGlobalVars, state, &partner, &type, &kind, 0);
    std::uint32_t e = rms_ErrorIdGet(r);
    // 0 (more sinks follow) and SRV_LAST_CONNECTION both deliver a partner; the first one is taken
    // and the rest are not visited.
    if (e == 0 || e == SRV_LAST_CONNECTION) {
      if (kind != OK_GLOBAL_VAR) return *step = GvStep::NotGlobalSink, ownWord(RES_INVALID_VALUE);
      g->connected = 1;
      g->variable = partner;
    } else if (e != common::kNoMoreConnections) {
      return *step = GvStep::Sinks, r;
    }
  } else {
    std::uint64_t r = srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_FilterTextualRefs, state, &partner, &type, &kind);
    std::uint32_t e = rms_ErrorIdGet(r);
    // On the sources side 0 means that another source follows, which is refused here, unlike on
    // the sinks side.
    if (e == 0) return *step = GvStep::ManySources, ownWord(RES_INVALID_VALUE);
    if (e == SRV_LAST_CONNECTION) {
      // The source is kept even when it is no global variable; connected then stays 0 and the
      // function returns with just this field filled.
      g->source = partner;
      if (kind == OK_GLOBAL_VAR) {
        g->connected = 1;
        g->variable = partner;
      }
    } else if (e != common::kNoMoreConnections) {
      return *step = GvStep::Sources, r;
    }
  }
  if (!g->connected) return 0;
  namespace gv = rec::global_var;
  const void* v = nullptr;
  if (std::uint64_t r = recordRead(t, g->variable, OK_GLOBAL_VAR, gv::kSize, &v); rms_ErrorIdGet(r))
    return *step = GvStep::Record, r;
  g->representation = gv::representation.get(v);
  g->dataType = gv::dataType.get(v);
  gv::comment.get(v, g->comment, sizeof g->comment);
  char symbol[52] = {};
  std::uint64_t r = srv_GlobalVarSymbolGet(t, g->variable, symbol);
  std::uint32_t e = rms_ErrorIdGet(r);
  // Id 21 is handled as "no symbol", not as a failure. hasSymbol stays 0 even when the fallback
  // fills symbol, so the two must be read together.
  if (e == 21) {
    g->hasSymbol = 0;
    if (sfcFallback) {
      char repr[50] = {};
      std::uint64_t sr = srv_GlobalVarSfcRepresentationGet(t, g->variable, g->representation, repr);
      if (rms_ErrorIdGet(sr) && rms_ErrorIdGet(sr) != 21) return *step = GvStep::SfcRepr, sr;
      copyText(g->symbol, repr);
    }
  } else if (e) {
    return *step = GvStep::Symbol, r;
  } else {
    copyText(g->symbol, symbol);
  }
  SrvMappingResults m;
  std::memset(&m, 0, sizeof m);
  if (std::uint64_t mr = srv_MappingResultsGet(t, g->variable, &m, 0); rms_ErrorIdGet(mr))
    return *step = GvStep::Mapping, mr;
  if (family == 0 || family == 1 || family == 3) {
    // An unmapped variable keeps the empty resourceOd and still gets its address read.
    if (m.mapped && m.mappedObjectId) {
      if (std::uint64_t orr = srv_ObjectId_2_OD(t, m.mappedObjectId, &g->resourceOd); rms_ErrorIdGet(orr))
        return *step = GvStep::ResourceOd, orr;
    }
    std::uint64_t ar = srv_GlobalVarAddressGet(t, g->variable, 0, g->address);
    if (rms_ErrorIdGet(ar) && rms_ErrorIdGet(ar) != 21) return *step = GvStep::Address, ar;
  }
  // The split answer holds the first part at offset 0, the second at 50 and a 32-bit flag at 100.
  // splitFlag is the inverse of that flag: 0 gives 1. Answer 21 leaves both parts empty and is no
  // failure.
  if (withSplit) {
    char out[SRV_SYMBOL_SPLIT_SIZE] = {};
    std::uint64_t sr = srv_GlobalVarNameDbElementExtract(t, g->symbol, out);
    if (rms_ErrorIdGet(sr) == 0) {
      copyText(g->part1, out, 24);
      std::int32_t flag = 0;
      std::memcpy(&flag, out + 100, sizeof flag);
      g->splitFlag = flag == 0 ? 1 : 0;
      copyText(g->part2, out + 50, 24);
    } else if (rms_ErrorIdGet(sr) != 21) {
      return *step = GvStep::Split, sr;
    }
  }
  return 0;
}

// text must hold 256 bytes. step is 0 while the type is read and 1 for the parameter's own
// attribute.
std::uint64_t enumOf(std::uint16_t t, std::uint64_t para, std::uint64_t type, std::int32_t* hasEnum, char* text,
                     int* step) {
  *hasEnum = 0;
  std::memset(text, 0, 256);
  char value[256];
  *step = 0;
  // The type's attribute: absent and empty tell apart through the read itself.
  {
    char buffer[256] = {};
    std::uint16_t length = sizeof buffer;
    std::int32_t kind = 0;
    std::uint64_t r = dots_ObjectAttrRead2(t, type, 2, "Y5_enum", &kind, buffer, &length);
    std::uint32_t e = rms_ErrorIdGet(r);
    if (e && e != DOTS_ATTR_ABSENT) return r;
    if (e == 0) {
      *hasEnum = 1;
      copyText(text, 256, buffer, 254);
    }
  }
  *step = 1;
  if (std::uint64_t r = attrText(t, para, 2, "Y5_enum", value, sizeof value); rms_ErrorIdGet(r)) return r;
  // hasEnum is not touched here: a parameter with its own text whose type has none answers 0
  // together with that text.
  if (value[0]) copyText(text, 256, value, 254);
  return 0;
}

}  // namespace talvex::iea
