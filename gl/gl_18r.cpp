// Textual references: reading the text that feeds a sink and deleting a
// caller's list of references.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#include <morrin.h>
#include <morrin/filters.h>
#include <morrin/parawrite.h>
#include <morrin/stamps.h>
#include <quassel.h>
#include <records/connection.h>

#include "gl_error.h"

namespace talvex {
namespace {

// Reads the text behind a connected sink and deletes textual references, either those in a
// caller's list or all those the server finds for an object. The three entry points do their work
// through a Call and go on only once begun() holds. The list deletion takes over the caller's
// nodes: nodesOf collects them first, and NodesFreed releases them however the call ends.
constexpr std::int32_t kTextualReferenceGet = 0x306D9;
constexpr std::int32_t kTextualReferencesDeleteMany = 0x306E0;
constexpr std::int32_t kTextualReferencesDeleteAll = 0x306D8;
constexpr std::size_t kRefTextOut = 513;

// The distinct nodes of a caller's list in list order; cyclic is set when the
// list runs back into a node already met (the walk stops there).
std::vector<TextualRefNode*> nodesOf(TextualRefNode* list, bool* cyclic) {
  std::vector<TextualRefNode*> nodes;
  std::unordered_set<TextualRefNode*> seen;
  *cyclic = false;
  for (TextualRefNode* n = list; n; n = n->next) {
    // A list A, B, A yields A and B with cyclic set, so no node is stored, and later freed, twice.
    if (!seen.insert(n).second) {
      *cyclic = true;
      break;
    }
    nodes.push_back(n);
  }
  return nodes;
}

// Frees the caller's nodes, on every way out of the deletion.
struct NodesFreed {
  std::vector<TextualRefNode*>& nodes;
  ~NodesFreed() {
    // Walks the collected vector, not the next pointers, which would lie in memory already
    // released.
    for (TextualRefNode* n : nodes) srv_MemoryDeallocate(n);
  }
};

}  // namespace
}  // namespace talvex

using namespace talvex;

extern "C" {

TALVEX_API TvResult gl_TextualReferenceGet(TvObjectId sink, char* text, TvTransaction t) {
  Call c(kTextualReferenceGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  // The caller's buffer must hold 513 bytes; endings after this point leave it empty unless a text
  // was read.
  std::memset(text, 0, kRefTextOut);
  std::uint16_t kind = kindOf(sink);
  if (kind != OK_PARA && kind != OK_PRIM_EXPR) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t connection = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, sink, &connection);
  // Tested before failed(r), so an unconnected sink ends as RES_NO_ITEM and not as a callee's
  // failure.
  if (errorId(r) == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 4);
  if (failed(r)) return c.callee(r, 5);
  const void* rec = nullptr;
  if (r = tms_ObjectRead(c.t(), connection, &rec); failed(r)) return c.callee(r, 6);
  if (!recordHolds(connection, rec::connection::textRefId.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  std::uint64_t textObject = rec::connection::textRefId.get(rec);
  if (!textObject) return c.end(RES_NO_ITEM, 7);
  if (r = srv_TextualRefGet(c.t(), textObject, text); failed(r)) {
    // Wipes whatever the failed call may have written.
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
  // Declared after nodes and before the Call: destruction runs in reverse, so the Call goes first,
  // then the list is freed while the vector still exists.
  NodesFreed freed{nodes};
  Call c(kTextualReferencesDeleteMany, t, TM_WRITE, Via::Server);
  c.endLocations(4093, 4094);
  if (!c.begun()) return c.result();
  if (nodes.empty()) return c.ok();
  // Refused before anything is deleted; the distinct nodes are still freed.
  if (cyclic) return c.fail(RES_INVALID_VALUE, 2);
  // The timestamp update is made once, for the first node's object, and skipped when that id is
  // zero.
  if (std::uint64_t first = nodes.front()->object) {
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), first, 1, 0); failed(r)) return c.callee(r, 30);
  }
  for (TextualRefNode* n : nodes) {
    std::int32_t take = srv_SelectTextualRefs(c.t(), n->object);
    if (take < 0) {
      // The filter's failure as the server's word.
      std::uint64_t word = 0;
      // The word starts as RES_OK and then takes the negated answer as its code: a take of -5 is
      // recorded as code 5.
      rms_ResultSet(RES_OK, 0, kTextualReferencesDeleteMany, &word);
      rms_ResultSet(static_cast<std::uint32_t>(-take), 32, kTextualReferencesDeleteMany, &word);
      return c.callee(word, 32);
    }
    if (take != TMS_FILTER_TAKE) continue;
    std::uint64_t r = srv_ConnectDelete(c.t(), n->object, 0, 0, 0, 0, 0);
    std::uint32_t e = errorId(r);
    // These two ids are passed on as the call's own failure; either way the nodes after this one
    // are not tried.
    if (e == SRV_NO_CONNECTION || e == 0x10052u) return c.fail(e, 31);
    if (failed(r)) return c.callee(r, 33);
  }
  return c.ok();
}

TALVEX_API TvResult gl_TextualReferencesDeleteAll(TvObjectId cpuOrProgram, TvObjectId object, TvTransaction t) {
  Call c(kTextualReferencesDeleteAll, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(cpuOrProgram);
  if (kind != OK_CPU && kind != OK_PROGRAM) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_TextualReferencesDeleteAll(c.t(), cpuOrProgram, object); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // extern "C"
