// Textual references: listing those of a program, reading the text that
// feeds a sink, connecting them where their targets now exist, and deleting
// them.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/params/parawrite.h>
#include <morrin/core/stamps.h>
#include <quassel.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/placement.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/core/versions.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/connection.h>
#include <records/jix_body.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gl::textual_refs {
namespace {

// Wraps store and server calls on textual references in a Call and hands its result word back to
// the caller. A listing resolves a CPU to its program, keeps that program and a cursor in a
// per-thread Listing, and steps through the connections: listNext filters them, then paraSink or
// operandSink fills the record that listing() zeroed. MODE_FIRST must therefore come before
// MODE_NEXT on the same thread. Connecting is left to the server, while deletion by list takes
// over the caller's nodes on entry and frees them whatever the outcome.
constexpr std::int32_t kTextualReferenceGet = 0x306D9;
constexpr std::int32_t kTextualReferencesDeleteMany = 0x306E0;
constexpr std::int32_t kTextualReferencesDeleteAll = 0x306D8;
constexpr std::int32_t kTextualReferencesGetAll = 0x306D6;
constexpr std::int32_t kTextualReferencesConnectAll = 0x306D7;
constexpr std::int32_t kCtrlTextualReferencesConnectAll = 0x306EB;
constexpr std::size_t kRefTextOut = 513;

// The listing's program and the position of its connection walk, kept from
// MODE_FIRST for the MODE_NEXT calls (shared by the gl_ and gld_ forms).
struct Listing {
  // Stays 0 until a MODE_FIRST call has resolved its program; listing() refuses MODE_NEXT while it
  // is 0.
  std::uint64_t program = 0;
  // Walk position handed to tms_ObjectsGet on each step; it starts as zeros with each new listing.
  std::uint8_t cursor[8] = {};
};
// Being per thread, a walk begun on one thread cannot be continued on another, and a second
// MODE_FIRST on the same thread replaces the first walk.
alignas(8) thread_local Listing g_listing;

// A word of the listing's own with code at location.
std::uint64_t word(std::uint32_t code, std::uint16_t location) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, kTextualReferencesGetAll, &w);
  return w;
}
// Starts from the failed callee's word, where word() starts from 0, so rms_ResultSet receives the
// earlier failure together with the new location.
std::uint64_t calleeWord(std::uint64_t callee, std::uint16_t location) {
  std::uint64_t w = callee;
  rms_ResultSet(RES_CALLEE_FAILED, location, kTextualReferencesGetAll, &w);
  return w;
}

// Copies a text of at most width characters into a zeroed field.
void put(char* field, const char* text, std::size_t width) { std::memcpy(field, text, strnlen(text, width)); }

// Whether an SFC operand lies in a function-block chart body: its parents over
// LK_ELEMENT up to an SFC body (no), a function-block chart body (yes) or an
// object without parent (no). 0 or the failed read's word.
std::uint64_t inJixBody(std::uint16_t t, std::uint64_t operand, bool* yes) {
  *yes = false;
  std::uint64_t at = operand;
  // The bound ends the climb even if the parent links form a loop; an operand still undecided
  // after 4096 steps counts as not being in a chart body.
  for (int depth = 0; depth < 4096; ++depth) {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_ELEMENT, at, &parent);
    // The top of the chain shows either as TMS_NO_PARENT or as a zero parent. This test must come
    // before the failure test, which would otherwise report an ordinary top as an error.
    if (errorId(r) == TMS_NO_PARENT || (!failed(r) && !parent)) return 0;
    if (failed(r)) return r;
    std::uint16_t kind = kindOf(parent);
    // The nearest body decides: once an SFC body is met the answer is no, even if a function-block
    // chart body lies further up.
    if (kind == OK_SFC_BODY) return 0;
    if (kind == OK_JIX_BODY) {
      *yes = true;
      return 0;
    }
    at = parent;
  }
  return 0;
}

// Fills the record for a parameter sink: name, path, owner and chart body.
std::uint64_t paraSink(std::uint16_t t, OutTextualRef* out, std::uint64_t* sink, std::uint64_t* owner,
                       std::uint64_t* chart) {
  // Both are fixed at 1 for a parameter, whereas operandSink takes them from the server's record.
  out->first = 1;
  out->second = 1;
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(t, *sink, name); failed(r)) return calleeWord(r, 20);
  // put() writes no terminator. The text is cut one byte short of the field, and the zeroes set by
  // listing() supply the end.
  put(out->paraName, name, sizeof out->paraName - 1);
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(t, *sink, path, &pathObject); failed(r)) return calleeWord(r, 21);
  put(out->paraPath, path, sizeof out->paraPath - 1);
  // The path call may answer with a different parameter. That one becomes the sink for the owner
  // search below and for the caller, although the name above was read through the original id.
  if (pathObject && kindOf(pathObject) == OK_PARA) *sink = pathObject;
  std::uint64_t holder = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, *sink, &holder); failed(r)) return calleeWord(r, 22);
  *owner = holder;
  const void* rec = nullptr;
  std::uint64_t body = 0;  // the chart body holding the owner, or the SFC body that owns it
  switch (kindOf(holder)) {
    case OK_BLOCK: {
      if (std::uint64_t r = tms_ObjectRead(t, holder, &rec); failed(r)) return calleeWord(r, 23);
      if (!recordHolds(holder, rec::block::blockTypeId.end())) return word(RES_DB_INCONSISTENT, 23);
      rec::block::name.get(rec, out->ownerName, sizeof out->ownerName);
      // The type id has to be taken before the next read, because that read points rec at the
      // type's record.
      std::uint64_t type = rec::block::blockTypeId.get(rec);
      if (std::uint64_t r = tms_ObjectRead(t, type, &rec); failed(r)) return calleeWord(r, 24);
      if (!recordHolds(type, rec::block_type::name.end())) return word(RES_DB_INCONSISTENT, 24);
      rec::block_type::name.get(rec, out->ownerType, sizeof out->ownerType);
      break;
    }
    case OK_JIX_BODY:
      if (std::uint64_t r = tms_ObjectRead(t, holder, &rec); failed(r)) return calleeWord(r, 23);
      if (!recordHolds(holder, rec::jix_body::name.end())) return word(RES_DB_INCONSISTENT, 23);
      rec::jix_body::name.get(rec, out->ownerName, sizeof out->ownerName);
      put(out->ownerType, "Jix", 3);
      break;
    case OK_SFC_BODY:
      if (std::uint64_t r = tms_ObjectRead(t, holder, &rec); failed(r)) return calleeWord(r, 23);
      if (!recordHolds(holder, rec::sfc_body::name.end())) return word(RES_DB_INCONSISTENT, 23);
      rec::sfc_body::name.get(rec, out->ownerName, sizeof out->ownerName);
      put(out->ownerType, "Sfc", 3);
      out->ownerKind = 2;
      // Setting body here skips the chart lookup below, so for an SFC owner chartName stays empty
      // and chart stays 0, while chartPath is the path of the SFC body itself.
      body = holder;
      break;
    default:
      return word(RES_DB_INCONSISTENT, 25);
  }
  if (!body) {
    out->ownerKind = 1;
    // Still unset for blocks and function-block chart bodies, whose enclosing body is their parent
    // over LK_CONTENT. A missing parent is accepted only for a chart body; a block without one is
    // passed on as a failure.
    std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, holder, &body);
    // The body of a top-level chart lies in no chart: no chart body to name.
    if (errorId(r) == TMS_NO_PARENT && kindOf(holder) == OK_JIX_BODY) {
      // The owner id changes from the body to its chart before this early return, just as the end
      // of the function does for nested charts. The chart name, path and id stay empty.
      if (std::uint64_t rr = srv_ReplicationIdGet(t, holder, owner); failed(rr)) return calleeWord(rr, 30);
      return 0;
    }
    if (failed(r)) return calleeWord(r, 26);
    // Only a function-block chart body may enclose an owner here; another kind means the stored
    // structure is broken.
    if (kindOf(body) != OK_JIX_BODY) return word(RES_DB_INCONSISTENT, 26);
    if (std::uint64_t r = tms_ObjectRead(t, body, &rec); failed(r)) return calleeWord(r, 27);
    if (!recordHolds(body, rec::jix_body::name.end())) return word(RES_DB_INCONSISTENT, 27);
    rec::jix_body::name.get(rec, out->chartName, sizeof out->chartName);
    if (std::uint64_t r = srv_ReplicationIdGet(t, body, chart); failed(r)) return calleeWord(r, 28);
  }
  char bodyPath[SRV_PATH_SIZE] = {};
  std::uint64_t bodyChart = 0;
  if (std::uint64_t r = srv_ObjectPathGet(t, body, bodyPath, &bodyChart); failed(r)) return calleeWord(r, 29);
  put(out->chartPath, bodyPath, sizeof out->chartPath - 1);
  // An owner that is a chart body is given as its chart.
  if (kindOf(holder) == OK_JIX_BODY || kindOf(holder) == OK_SFC_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(t, holder, owner); failed(r)) return calleeWord(r, 30);
  return 0;
}

// Fills the record for an SFC operand sink from the server's record.
std::uint64_t operandSink(std::uint16_t t, OutTextualRef* out, std::uint64_t* sink, std::uint64_t* chart) {
  // The server's record is a plain byte buffer, so each field is copied from a fixed offset. For
  // example, the 23 bytes from offset 36 end at 58, and the 17 bytes of sfcNumber follow directly
  // at 59. Offsets and lengths must change together with that layout.
  std::uint8_t sfc[SRV_SFC_TREF_SIZE] = {};
  std::uint64_t holder = 0;
  // The sink is passed both as input and as an output, so the caller receives whatever id the
  // server puts there.
  if (std::uint64_t r = srv_SfcTRefGet(t, *sink, sfc, sink, &holder); failed(r)) return calleeWord(r, 40);
  std::memcpy(&out->first, sfc + 0, 4);
  std::memcpy(&out->second, sfc + 4, 4);
  std::memcpy(out->sfcChart, sfc + 8, 23);
  std::memcpy(&out->sfcOperandKind, sfc + 32, 4);
  std::memcpy(out->sfcElement, sfc + 36, 23);
  std::memcpy(out->sfcNumber, sfc + 59, 17);
  std::memcpy(&out->sfcElementNumber, sfc + 76, 4);
  std::memcpy(out->sfcReserved, sfc + 80, 2);
  std::memcpy(&out->sfcDataType, sfc + 82, 2);
  // An SFC type stands as itself; an SFC body as its chart.
  if (kindOf(holder) == OK_SFC_BODY) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, holder, chart); failed(r)) return calleeWord(r, 41);
  } else {
    *chart = holder;
  }
  return 0;
}

// One step of the listing: 0 with a delivery, a word with RES_NO_ITEM at the
// walk's end, or a failure word.
std::uint64_t listNext(std::uint16_t t, std::int32_t mode, std::int32_t filter, OutTextualRef* out,
                       std::uint64_t* sink, std::uint64_t* owner, std::uint64_t* chart) {
  // The caller's mode counts for the first step only; connections passed over are followed by
  // MODE_NEXT steps within the same call. If the first two connections do not qualify, one
  // MODE_FIRST call makes the steps FIRST, NEXT, NEXT and delivers the third.
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t connection = 0;
    std::uint64_t r = tms_ObjectsGet(t, step, g_listing.program, OK_CONNECTION, g_listing.cursor, &connection);
    if (errorId(r) == RES_NO_ITEM) return word(RES_NO_ITEM, 10);
    if (failed(r)) return calleeWord(r, 11);
    const void* rec = nullptr;
    if (r = tms_ObjectRead(t, connection, &rec); failed(r)) return calleeWord(r, 12);
    if (!recordHolds(connection, rec::connection::textRefId.end())) return word(RES_DB_INCONSISTENT, 12);
    // Only the low seven bits hold the type for this comparison; bit 0x80 is ignored, so a textual
    // reference with that bit set is still listed.
    if ((rec::connection::connType.get(rec) & 0x7F) != SRV_CONN_TEXTUAL_REF) continue;
    const std::uint64_t textObject = rec::connection::textRefId.get(rec);
    *sink = 0;
    r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, connection, sink);
    if (errorId(r) == TMS_INVERSE_NONE) return word(RES_DB_INCONSISTENT, 13);
    if (failed(r)) return calleeWord(r, 13);
    // The sink must lead back to this same connection.
    std::uint64_t back = 0;
    r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, *sink, &back);
    // A sink that has no link back is not an error here: the comparison below passes over the
    // connection and the walk goes on.
    if (failed(r) && errorId(r) != TMS_INVERSE_NONE) return calleeWord(r, 14);
    if (back != connection) continue;
    const std::uint16_t kind = kindOf(*sink);
    // Filter 255 takes both sink kinds, 1 only parameters and 2 only SFC operands. Another value
    // is not refused but matches nothing, so the walk runs to its end and reports RES_NO_ITEM.
    bool take = filter == 255;
    if (kind == OK_PARA) {
      take = take || filter == 1;
    } else if (kind == OK_PRIM_EXPR) {
      bool jix = false;
      if (std::uint64_t rj = inJixBody(t, *sink, &jix); failed(rj)) return calleeWord(rj, 15);
      // Operands inside a function-block chart body are left out under each filter value, 255
      // included.
      take = (take || filter == 2) && !jix;
    } else {
      take = false;
    }
    if (!take) continue;
    char text[SRV_PATH_SIZE] = {};
    if (r = srv_TextualRefGet(t, textObject, text); failed(r)) return calleeWord(r, 16);
    put(out->text, text, sizeof out->text - 1);
    // operandSink gets no owner argument, so owner remains 0 for an SFC operand.
    return kind == OK_PARA ? paraSink(t, out, sink, owner, chart) : operandSink(t, out, sink, chart);
  }
}

// Common body of the gl_ and gld_ forms, which differ only in the transaction mode tm. With
// MODE_NEXT the cpuOrProgram argument is not looked at; the program kept in g_listing counts.
TvResult listing(std::int32_t mode, std::uint64_t cpuOrProgram, std::int32_t filter, OutTextualRef* record,
                 TvObjectId* sink, TvObjectId* owner, TvObjectId* chart, std::uint16_t handle, std::int32_t tm) {
  Call c(kTextualReferencesGetAll, handle, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!record || !sink || !owner || !chart) return c.fail(RES_INVALID_VALUE, 2);
  // The whole record is cleared first because the fill functions copy texts without terminators
  // and leave fields that do not apply untouched.
  std::memset(record, 0, sizeof *record);
  *sink = *owner = *chart = 0;
  std::uint64_t r = 0;
  if (mode == MODE_FIRST) {
    std::uint16_t kind = kindOf(cpuOrProgram);
    std::uint64_t program = cpuOrProgram;
    if (kind == OK_CPU) {
      r = dots_RepresentativeIdGet2(c.t(), cpuOrProgram, TMS_REPRESENTATIVE_PROGRAM, &program);
      if (failed(r)) r = calleeWord(r, 3);
    } else if (kind != OK_PROGRAM) {
      r = word(RES_NOT_CPU, 3);
    }
    if (!failed(r)) {
      // The old listing is replaced only once the new program is known. A MODE_FIRST call refused
      // for its object kind leaves the earlier walk as it was.
      g_listing = Listing{};
      g_listing.program = program;
    }
  } else if (mode != MODE_NEXT || !g_listing.program) {
    r = word(RES_INVALID_VALUE, 4);
  }
  if (!failed(r)) r = listNext(c.t(), mode, filter, record, sink, owner, chart);
  if (!failed(r)) return c.ok();
  if (errorId(r) == RES_NO_ITEM) {
    // listNext stores the sink of a connection before deciding whether to take it, so at the end
    // of the walk the outputs may still name one that was passed over.
    std::memset(record, 0, sizeof *record);
    *sink = *owner = *chart = 0;
    return c.end(RES_NO_ITEM, 2);
  }
  return c.callee(r, 2);
}

// Shared by both connect functions. The option reaches the server only in the Ctrl form; the plain
// form passes a 0 that goes unused. The count reads 0 after a failure, even if the server had
// already counted some.
TvResult connectAll(std::int32_t fid, std::uint64_t object, bool ctrl, std::int32_t option, std::int32_t* count,
                    std::uint16_t handle) {
  Call c(fid, handle, TM_LONG_WRITE, Via::Server);
  c.endLocations(4093, 4094);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, 2);
  *count = 0;
  std::uint64_t r = ctrl ? srv_CtrlTextualReferencesConnectAll(c.t(), object, option, count)
                         : srv_TextualReferencesConnectAll(c.t(), object, count);
  if (failed(r)) {
    *count = 0;
    return c.callee(r, 2);
  }
  return c.ok();
}

// The distinct nodes of a caller's list in list order; cyclic is set when the
// list runs back into a node already met (the walk stops there).
std::vector<TextualRefNode*> nodesOf(TextualRefNode* list, bool* cyclic) {
  std::vector<TextualRefNode*> nodes;
  std::unordered_set<TextualRefNode*> seen;
  *cyclic = false;
  for (TextualRefNode* n = list; n; n = n->next) {
    // A list A, B, C whose last node points back to B yields A, B, C with cyclic set. Keeping each
    // node once also means that NodesFreed frees each one once.
    if (!seen.insert(n).second) {
      *cyclic = true;
      break;
    }
    nodes.push_back(n);
  }
  return nodes;
}

// Frees the caller's nodes, on every way out of the deletion. A node comes
// from the runtime's heap (malloc) or from _gl_MemoryAllocate: the server's
// allocator frees its own blocks and refuses any other, which goes to free().
struct NodesFreed {
  // A reference, so the vector must be declared before this guard and outlive it.
  std::vector<TextualRefNode*>& nodes;
  ~NodesFreed() {
    // Goes through the collected pointers rather than next, which could no longer be read once its
    // node is freed.
    for (TextualRefNode* n : nodes)
      if (errorId(srv_MemoryDeallocate(n)) == TMS_BAD_ARGUMENT) std::free(n);
  }
};

}  // namespace

extern "C" {

TALVEX_API TvResult gl_TextualReferencesGetAll(int32_t mode, TvObjectId cpuOrProgram, int32_t filter,
                                               OutTextualRef* record, TvObjectId* sink, TvObjectId* owner,
                                               TvObjectId* chart, TvTransaction t) {
  return listing(mode, cpuOrProgram, filter, record, sink, owner, chart, t, TM_READ);
}

TALVEX_API TvResult gld_TextualReferencesGetAll(int32_t mode, TvObjectId cpuOrProgram, int32_t filter,
                                                OutTextualRef* record, TvObjectId* sink, TvObjectId* owner,
                                                TvObjectId* chart, TvTransaction t) {
  return listing(mode, cpuOrProgram, filter, record, sink, owner, chart, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_TextualReferencesConnectAll(TvObjectId object, int32_t* count, TvTransaction t) {
  return connectAll(kTextualReferencesConnectAll, object, false, 0, count, t);
}

TALVEX_API TvResult gl_CtrlTextualReferencesConnectAll(TvObjectId object, int32_t option, int32_t* count,
                                                       TvTransaction t) {
  return connectAll(kCtrlTextualReferencesConnectAll, object, true, option, count, t);
}

TALVEX_API TvResult gl_TextualReferenceGet(TvObjectId sink, char text[GL_TEXTUAL_REFERENCE_SIZE], TvTransaction t) {
  Call c(kTextualReferenceGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  // Cleared before the kind and link checks, so the caller finds an empty text on each refusal
  // that follows.
  std::memset(text, 0, kRefTextOut);
  std::uint16_t kind = kindOf(sink);
  if (kind != OK_PARA && kind != OK_PRIM_EXPR) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t connection = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, sink, &connection);
  if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 4);
  if (failed(r)) return c.callee(r, 5);
  const void* rec = nullptr;
  if (r = tms_ObjectRead(c.t(), connection, &rec); failed(r)) return c.callee(r, 6);
  if (!recordHolds(connection, rec::connection::textRefId.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  std::uint64_t textObject = rec::connection::textRefId.get(rec);
  // A connection that carries no text object is not textual: the call ends with RES_NO_ITEM
  // instead of a failure.
  if (!textObject) return c.end(RES_NO_ITEM, 7);
  if (r = srv_TextualRefGet(c.t(), textObject, text); failed(r)) {
    std::memset(text, 0, kRefTextOut);
    return c.callee(r, 8);
  }
  text[kRefTextOut - 1] = '\0';
  return c.ok();
}

TALVEX_API TvResult gl_TextualReferencesDeleteMany(TvObjectId unused, TextualRefNode* list, TvTransaction t) {
  (void)unused;
  bool cyclic = false;
  std::vector<TextualRefNode*> nodes;
  {
    const Serial serial;
    nodes = nodesOf(list, &cyclic);
  }
  // Set up before the Call, so the nodes are freed even when the transaction cannot begin. Since c
  // is declared later, it is destroyed first and the nodes outlive it.
  NodesFreed freed{nodes};
  Call c(kTextualReferencesDeleteMany, t, TM_WRITE, Via::Server);
  c.endLocations(4093, 4094);
  if (!c.begun()) return c.result();
  if (nodes.empty()) return c.ok();
  // Refused before the stamp and before the first deletion, so a looping list changes no
  // connection; its nodes are freed all the same.
  if (cyclic) return c.fail(RES_INVALID_VALUE, 2);
  // Only the first node's object is stamped, once for the whole list; if that object is 0 the
  // stamp is left out.
  if (std::uint64_t first = nodes.front()->object) {
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), first, 1, 0); failed(r)) return c.callee(r, 30);
  }
  for (TextualRefNode* n : nodes) {
    // The selection answers in three ways: negative is a failure, TMS_FILTER_TAKE means delete,
    // and another value passes over the node without an error.
    std::int32_t take = srv_SelectTextualRefs(c.t(), n->object);
    if (take < 0) {
      // The filter's failure as the server's word.
      std::uint64_t word = 0;
      rms_ResultSet(RES_OK, 0, kTextualReferencesDeleteMany, &word);
      // The failure comes back as a negated code, so -5 is recorded as code 5 at location 32.
      rms_ResultSet(static_cast<std::uint32_t>(-take), 32, kTextualReferencesDeleteMany, &word);
      return c.callee(word, 32);
    }
    if (take != TMS_FILTER_TAKE) continue;
    std::uint64_t r = srv_ConnectDelete(c.t(), n->object, 0, 0, 0, 0, 0);
    std::uint32_t e = errorId(r);
    // These two ids reach the caller as this function's own failure; other failures are passed on
    // as the callee's. Either way the loop stops and later nodes are not tried.
    if (e == SRV_NO_CONNECTION || e == 0x10052u) return c.fail(e, 31);
    if (failed(r)) return c.callee(r, 33);
  }
  return c.ok();
}

TALVEX_API TvResult gl_TextualReferencesDeleteAll(TvObjectId cpuOrProgram, TvObjectId object, TvTransaction t) {
  Call c(kTextualReferencesDeleteAll, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(cpuOrProgram);
  // Unlike the listing, a CPU is not resolved to its program here; the server receives whichever
  // of the two ids the caller gave.
  if (kind != OK_CPU && kind != OK_PROGRAM) return c.fail(RES_NOT_CPU, 2);
  // Naming an object that is not there deletes nothing: refused, not done.
  if (object)
    if (std::uint64_t w = refuseGone(c, object, 3)) return w;
  if (std::uint64_t r = srv_TextualReferencesDeleteAll(c.t(), cpuOrProgram, object); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::textual_refs
