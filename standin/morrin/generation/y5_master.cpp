// The master DB of a program, the alteration state of a chart and what the run
// of an object depends on (its run-sequence elements and their containers).
#include "quassel.h"
#include "morrin/core/id_vectors.h"
#include "morrin/runtime/runseq.h"
#include "morrin/generation/y5.h"

#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/scope_model.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

// Answers questions about the store without writing to it, by following keys and links. The master
// DB is found by stepping through a program's DB keys. A chart's alteration state combines the
// flags of its body, of the blocks blocksOfBody gathers and of those blocks' run-sequence
// elements. The dependency call collects an object's run-sequence elements and their holders, and
// fills the caller's vectors once the lookups have succeeded.
enum : std::int32_t {
  F_Y5_MASTER_MASTER_DB = 0xEC100,
  F_CHART_ALTERED,
  F_DEPENDS,
};

constexpr std::uint8_t kMasterDbKind = SRV_Y5_MASTER_DB_KIND;

// The blocks of a chart body and of its nested charts, depth first.
std::uint32_t blocksOfBody(std::uint16_t t, std::uint64_t body, std::vector<std::uint64_t>* blocks) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, body, &children)) return e;
  for (std::uint64_t c : children) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(c, &k)) return e;
    // Blocks are added in child order and are not entered; children that are neither blocks nor
    // chart bodies are passed over.
    if (k == OK_BLOCK) blocks->push_back(c);
    if (k == OK_JIX_BODY)
      if (std::uint32_t e = blocksOfBody(t, c, blocks)) return e;
  }
  return 0;
}

// Whether an object carries any alteration flag.
std::uint32_t altered(std::uint16_t t, std::uint64_t id, bool* yes) {
  std::uint64_t flags = 0;
  if (std::uint32_t e = eid(tms_AlterationFlagsGet(t, id, &flags))) return e;
  *yes = flags != 0;
  return 0;
}

}  // namespace

// Makes the walk callable from outside. It appends without clearing, so the caller passes an empty
// vector to get this body's blocks alone, and after an error the vector may hold part of them.
std::uint32_t chartBodyBlocks(std::uint16_t t, std::uint64_t body, std::vector<std::uint64_t>* blocks) {
  return blocksOfBody(t, body, blocks);
}

extern "C" {

uint64_t srv_Y5MasterDbGet(uint16_t t, uint64_t object, uint16_t* number, uint64_t* id) {
  MORRIN_INJECT("srv_Y5MasterDbGet", F_Y5_MASTER_MASTER_DB);
  if (!number) return answer(TMS_BAD_ARGUMENT, F_Y5_MASTER_MASTER_DB);
  *number = 0;
  // The id is optional. A program without a master DB is no error: the call returns 0 with *number
  // and *id left at 0.
  if (id) *id = 0;
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program)))
    return answer(e, F_Y5_MASTER_MASTER_DB);
  // Keys in number order: the first DB of the master kind is the master.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // The cursor carries the position from one round to the next, so the same buffer must serve the
  // whole walk.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_Y5_DB, "", cursor, nullptr, &db));
    // These two results end the walk without a DB to look at. With 22 a DB was still delivered, so
    // it is examined below before the loop ends.
    if (e == 21 || e == 29) return 0;
    if (e != 0 && e != 22) return answer(e, F_Y5_MASTER_MASTER_DB);
    const void* r = nullptr;
    if (std::uint32_t f = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &r)) return answer(f, F_Y5_MASTER_MASTER_DB);
    if (rec::y5_db::dbKind.get(r) == kMasterDbKind) {
      *number = rec::y5_db::number.get(r);
      if (id) *id = db;
      return 0;
    }
    if (e == 22) return 0;
  }
}

uint64_t srv_Y5ChartAlterationFlagGet(uint16_t t, uint64_t chart, int32_t* body, int32_t* blocks, int32_t* runs) {
  MORRIN_INJECT("srv_Y5ChartAlterationFlagGet", F_CHART_ALTERED);
  if (!body || !blocks || !runs) return answer(TMS_BAD_ARGUMENT, F_CHART_ALTERED);
  *body = *blocks = *runs = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(chart, &k)) return answer(e, F_CHART_ALTERED);
  if (k != OK_CHART) return answer(RES_NOT_CHART, F_CHART_ALTERED);
  std::uint64_t b = 0;
  if (std::uint32_t e = bodyGet(t, chart, &b)) return answer(e, F_CHART_ALTERED);
  bool yes = false;
  if (std::uint32_t e = altered(t, b, &yes)) return answer(e, F_CHART_ALTERED);
  *body = yes ? 1 : 0;
  std::vector<std::uint64_t> found;
  // Nested chart bodies contribute their blocks but not their own flags; *body speaks for the
  // chart's own body alone.
  if (std::uint32_t e = blocksOfBody(t, b, &found)) return answer(e, F_CHART_ALTERED);
  // The outputs are only ever raised to 1, so an unaltered block after an altered one changes
  // nothing. An unaltered block's run elements are still checked, since *runs is independent of
  // *blocks.
  for (std::uint64_t block : found) {
    if (std::uint32_t e = altered(t, block, &yes)) return answer(e, F_CHART_ALTERED);
    if (yes) *blocks = 1;
    std::vector<std::uint64_t> elements;
    if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, block, &elements)) return answer(e, F_CHART_ALTERED);
    for (std::uint64_t el : elements) {
      if (std::uint32_t e = altered(t, el, &yes)) return answer(e, F_CHART_ALTERED);
      if (yes) *runs = 1;
    }
  }
  return 0;
}

uint64_t srv_ProcGroupIdsDependsOnObjectGet(uint16_t t, uint64_t object, int32_t flag, void* containers,
                                            void* entries) {
  MORRIN_INJECT("srv_ProcGroupIdsDependsOnObjectGet", F_DEPENDS);
  if (!containers || !entries) return answer(TMS_BAD_ARGUMENT, F_DEPENDS);
  // Zero is the only flag value accepted.
  if (flag != 0) return answer(RES_INVALID_VALUE, F_DEPENDS);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(object, &k)) return answer(e, F_DEPENDS);
  if (k == OK_NONE) return answer(RES_NOT_FOUND, F_DEPENDS);
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, object, &elements)) return answer(e, F_DEPENDS);
  std::vector<std::uint64_t> holders;
  for (std::uint64_t el : elements) {
    std::uint64_t holder = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, el, &holder)) return answer(e, F_DEPENDS);
    // An element without a holder is left out, and a shared holder is added once per element.
    // Three elements, two in container A and one in none, give three entries but the holders A, A,
    // so the two lists cannot be matched by position.
    if (holder) holders.push_back(holder);
  }
  // Both appends wait until the links are read, so a failed lookup leaves the caller's vectors as
  // they were. The untyped pointers must refer to SrvIdVector1 objects.
  if (std::uint32_t e = appendIds(static_cast<SrvIdVector1*>(entries), elements)) return answer(e, F_DEPENDS);
  if (std::uint32_t e = appendIds(static_cast<SrvIdVector1*>(containers), holders)) return answer(e, F_DEPENDS);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
