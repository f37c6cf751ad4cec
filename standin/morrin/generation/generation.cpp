// Generation bookkeeping of a Y5 program: the difference compiler and its
// tables, the altered blocks, the network-relation tables, the dependencies on
// loading, the reset of alteration flags, the program's modification stamps,
// the SFC interpreter FB and the transaction mode.
#include "quassel.h"
#include "quassel/key_batch.h"
#include "quassel/index.h"
#include "quassel/key_count.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/runtime/mapping.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/y5_db.h"
#include "records/y5_fc.h"
#include "records/y5_mapping.h"
#include "records/y5_sfb.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

// Each value tags one exported function below, which hands it to both MORRIN_INJECT and fail. The
// numbers run on from 0xE3400 in order, so F_ALTERED_COUNT is 0xE3410; a new value belongs at the
// end, since one put in between would shift those after it.
enum : std::int32_t {
  F_TABLES_INIT = 0xE3400,
  F_TABLES_REJECT,
  F_COMPILER,
  F_ALTERED_NEXT,
  F_ALTERED_RETRIEVE,
  F_NETWORK_INIT,
  F_NETWORK_REJECT,
  F_DEPENDENCIES,
  F_FLAGS_RESET,
  F_SYMBOL_STAMP,
  F_FOLDER_STAMP,
  F_STAMPS_GET,
  F_FB300,
  F_FB300_GET,
  F_MODE_SET,
  F_MODE_GET,
  F_ALTERED_COUNT,
};

// One row of the difference compiler's result. The code comes from blockCodeGet or from a seed,
// and code and number together are what srv_AlteredY5BlockRetrieve searches by. A block id occurs
// at most once in a compiled list.
struct Altered {
  std::uint64_t block;
  std::int32_t code;
  std::uint16_t number;
};

// The difference tables of one transaction handle.
struct DifferenceTables {
  std::uint64_t program = 0;  // 0 while no compiler ran
  // Replaced as a whole when a compilation succeeds. Rows found from alteration flags come first,
  // seeded ones after them.
  std::vector<Altered> blocks;
  std::size_t next = 0;       // cursor of srv_AlteredY5BlockNext
};

// An entry exists from srv_DifferenceCompilerTablesInit to srv_DifferenceCompilerTablesReject. The
// functions that need tables take a missing entry as SRV_NO_DIFFERENCE_TABLES, so look up with
// find: operator[] would create the entry and hide that state.
std::map<std::uint16_t, DifferenceTables>& differenceTables() {
  static std::map<std::uint16_t, DifferenceTables> tables;
  return tables;
}
// Holds handles and no content: being in the set is all that is recorded about network-relation
// tables.
std::set<std::uint16_t>& networkTables() {
  static std::set<std::uint16_t> tables;
  return tables;
}
// Extra pairs of block and code by program, which compile adds to its result. They are not tied to
// a transaction handle and stay until morrin_ctl_DifferenceSeedsClear.
std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::int32_t>>>& seeds() {
  static std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::int32_t>>> s;
  return s;
}
// The modes srv_TransactionModeSet gave open transactions, by handle.
std::map<std::uint16_t, std::int32_t>& modes() {
  static std::map<std::uint16_t, std::int32_t> m;
  return m;
}

std::string& compilerCalls() {
  static std::string lines;
  return lines;
}
std::string& resetCalls() {
  static std::string lines;
  return lines;
}

// Gives 0 when the object is no CPU, when its replication cannot be read and when the replication
// is no program. The store's own error is dropped here, so callers report one fixed code for all
// three cases.
std::uint64_t programOfCpu(std::uint16_t t, std::uint64_t cpu) {
  std::uint64_t program = 0;
  if (kindOf(cpu) != OK_CPU || eid(srv_ReplicationIdGet(t, cpu, &program)) || kindOf(program) != OK_PROGRAM) return 0;
  return program;
}

// The program an object names: itself, or a CPU's replication.
std::uint64_t programOfObject(std::uint16_t t, std::uint64_t object) {
  if (kindOf(object) == OK_PROGRAM) return object;
  return programOfCpu(t, object);
}

// The Y5 mapping object of a program, 0 when it has none.
std::uint32_t mappingObjectGet(std::uint16_t t, std::uint64_t program, std::uint64_t* mapping) {
  *mapping = 0;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, program, &children)) return e;
  // The first mapping child wins and the rest are not looked at.
  for (std::uint64_t child : children)
    if (kindOf(child) == OK_Y5_MAPPING_RESULTS) {
      *mapping = child;
      return 0;
    }
  // A program without a mapping object is an error for the callers, not just a zero id, so none of
  // them goes on to read or write a record of object 0.
  return RES_NOT_FOUND;
}

// The altered-block code of a Y5 block, by its kind, record and
// configuration object.
std::uint32_t blockCodeGet(std::uint16_t t, std::uint64_t block, std::int32_t* code) {
  std::uint16_t kind = kindOf(block);
  std::uint64_t config = 0;
  // The code of an FC or SFC depends on what it was generated for, so its resource owner is looked
  // up. The other kinds are decided without it and leave config at 0.
  if (kind == OK_Y5_FC || kind == OK_Y5_SFC)
    if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, block, &config)) return e;
  std::uint16_t configKind = config ? kindOf(config) : std::uint16_t(OK_NONE);
  // The owner's kind takes precedence over the fallback. An FC owned by a task gets 22 whatever
  // its record says, while an FC with no owner, or with one of a kind not listed, gets the value
  // passed as otherwise.
  auto byConfig = [&](std::int32_t otherwise) -> std::uint32_t {
    switch (configKind) {
      case OK_AS_TASK: *code = 22; return 0;
      case OK_PROC_GROUP: *code = 23; return 0;
      case OK_BLOCK_TYPE:
        // Code 21 is for an FC alone. An SFC under a block type leaves the switch and gets its
        // fallback, 20.
        if (kind == OK_Y5_FC) {
          *code = 21;
          return 0;
        }
        break;
      case OK_SFC_BODY: {
        // An SFC body can own several blocks, so the kind does not settle the code: the block the
        // body's mapping names as idB gets 24, another one 25.
        SrvMappingResults m;
        std::uint64_t r = srv_MappingResultsGet(t, config, &m, 0);
        if (eid(r)) return eid(r);
        *code = m.part.sfcBody.idB == block ? 24 : 25;
        return 0;
      }
      default: break;
    }
    *code = otherwise;
    return 0;
  };
  const void* r = nullptr;
  switch (kind) {
    case OK_Y5_OB: *code = 30; return 0;
    case OK_Y5_FB: *code = 11; return 0;
    case OK_Y5_SFB: *code = 10; return 0;
    case OK_Y5_SFC: return byConfig(20);
    case OK_Y5_FC:
      // The record is read even when the owner will decide the code, because its blockCode is the
      // fallback argument. A failed read therefore fails the whole lookup.
      if (std::uint32_t e = readRec(t, block, OK_Y5_FC, rec::y5_fc::kSize, &r)) return e;
      return byConfig(rec::y5_fc::blockCode.get(r));
    case OK_Y5_DB: {
      if (std::uint32_t e = readRec(t, block, OK_Y5_DB, rec::y5_db::kSize, &r)) return e;
      std::uint8_t dbKind = rec::y5_db::dbKind.get(r);
      // Kinds 0 to 3 go through the table, so kind 1 gives 4 and kind 2 gives 3. From 4 on the
      // code is the kind plus 36: kind 4 gives 40, kind 5 gives 41.
      static constexpr std::int32_t kByKind[] = {2, 4, 3, 5};
      *code = dbKind < 4 ? kByKind[dbKind] : dbKind + 36;
      return 0;
    }
    default: return RES_WRONG_KIND;
  }
}

// These are the kinds blockCodeGet can code. Keep the two in step: a kind accepted here but
// unknown there would make compile stop with RES_WRONG_KIND.
bool isY5Block(std::uint16_t kind) {
  return kind == OK_Y5_OB || kind == OK_Y5_FC || kind == OK_Y5_FB || kind == OK_Y5_SFB || kind == OK_Y5_SFC ||
         kind == OK_Y5_DB;
}

// The altered objects of a program (those whose alteration flags are set).
std::uint32_t alteredObjectsGet(std::uint16_t t, std::uint64_t program, std::vector<std::uint64_t>* ids) {
  return quassel_idx_AlteredObjects(t, program, ids);
}

// Turns the alteration flags of a program into the list of Y5 blocks to generate anew. Each
// altered object is followed to the blocks generated from it, and the seeds are added last. On an
// error out may hold part of the list, so the caller should pass a vector it can throw away.
std::uint32_t compile(std::uint16_t t, std::uint64_t program, std::vector<Altered>* out) {
  out->clear();
  std::set<std::uint64_t> seen;
  auto add = [&](std::uint64_t block, std::int32_t code, bool coded) -> std::uint32_t {
    // Several altered objects often lead to the same block, and the first one to reach it makes
    // the row. A seed for a block already found with code 11 thus leaves 11 in place, whatever
    // code the seed carries.
    if (!seen.insert(block).second) return 0;
    Altered a{block, code, 0};
    if (!coded)
      if (std::uint32_t e = blockCodeGet(t, block, &a.code)) return e;
    // Seeded blocks need a readable number too; the seed supplies the code alone.
    if (std::uint32_t e = y5NumberGet(t, block, &a.number)) return e;
    out->push_back(a);
    return 0;
  };
  std::vector<std::uint64_t> altered;
  if (std::uint32_t e = alteredObjectsGet(t, program, &altered)) return e;
  // The Y5 blocks an altered chart-side object is generated into: its own
  // resources and, for what runs, those of the tasks and groups that run it.
  auto resourcesOf = [&](std::uint64_t object) -> std::uint32_t {
    std::vector<std::uint64_t> mapped;
    // Looks one level down and passes over children that are not Y5 blocks. An object with no
    // resources adds nothing and is no error.
    if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, object, &mapped)) return e;
    for (std::uint64_t block : mapped)
      if (isY5Block(kindOf(block)))
        if (std::uint32_t e = add(block, 0, false)) return e;
    return 0;
  };
  // Goes from a run-sequence element to the object whose sequence it stands in, and takes that
  // object's blocks. An element placed nowhere gives holder 0 and adds nothing.
  auto holdersOf = [&](std::uint64_t element) -> std::uint32_t {
    std::uint64_t holder = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, element, &holder)) return e;
    return holder ? resourcesOf(holder) : 0;
  };
  // A block or SFC body may be run from several places, so each of its elements is followed to its
  // own holder.
  auto runnersOf = [&](std::uint64_t runner) -> std::uint32_t {
    std::vector<std::uint64_t> elements;
    if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, runner, &elements)) return e;
    for (std::uint64_t element : elements)
      if (std::uint32_t e = holdersOf(element)) return e;
    return 0;
  };
  for (std::uint64_t object : altered) {
    std::uint16_t kind = kindOf(object);
    if (kind == OK_NONE) continue;  // flags of an object deleted since
    // An altered Y5 block stands for itself; its owner is not followed from here.
    if (isY5Block(kind)) {
      if (std::uint32_t e = add(object, 0, false)) return e;
      continue;
    }
    // The object whose run places count for this alteration. It starts as the altered object, is
    // moved for parameters, charts and SFC parts below, and 0 means there is nothing further to
    // generate.
    std::uint64_t runner = object;
    if (kind == OK_PARA) {
      // A parameter is generated with its block (or chart interface).
      if (std::uint32_t e = parentGet(t, LK_CONTENT, object, &runner)) return e;
      // Parameters can lie inside parameters. For a field of a structured parameter of a block,
      // the climb passes the structure and stops at the block.
      while (runner && kindOf(runner) == OK_PARA)
        if (std::uint32_t e = parentGet(t, LK_CONTENT, runner, &runner)) return e;
    }
    // A chart is followed through its body. The chart's own resources are still collected below,
    // because object keeps the chart while runner holds the body.
    if (kind == OK_CHART)
      if (std::uint32_t e = bodyGet(t, object, &runner)) return e;
    if (kind == OK_STEP || kind == OK_TRANSITION || kind == OK_ACTION) {
      // Generated with its SFC body; the sequence DB of the sequence it lies
      // in holds the states of that sequence's steps and transitions, so it
      // is generated anew too.
      runner = 0;
      std::uint64_t up = object;
      // Climbs by owner from the part to its SFC body. A step in a sequence nested in another one
      // passes both, and the blocks of both are added on the way. The bound of 64 ends the climb
      // even if the owner links form a ring.
      for (int depth = 0; up && depth < 64 && kindOf(up) != OK_SFC_BODY; ++depth) {
        if (kindOf(up) == OK_SEQ)
          if (std::uint32_t e = resourcesOf(up)) return e;
        std::uint64_t owner = 0;
        std::uint32_t e = eid(tms_ObjectOwnerGet(t, up, &owner));
        // Having no owner ends the climb quietly; another error ends the compilation.
        if (e && !isNone(e)) return e;
        up = e ? 0 : owner;
      }
      // If the climb ended anywhere but at an SFC body, the object is dropped by the next test.
      // Blocks already added for sequences on the way stay in the list.
      runner = kindOf(up) == OK_SFC_BODY ? up : 0;
    }
    if (!runner) continue;
    if (std::uint32_t e = resourcesOf(object)) return e;
    // The test spares a second read of the same children; the seen set would drop the repeated
    // blocks anyway.
    if (runner != object)
      if (std::uint32_t e = resourcesOf(runner)) return e;
    // An altered element already is the place in the run sequence, so its holder is taken
    // directly, without a search for elements.
    if (kind == OK_PROC_SEQ_ELEM) {
      if (std::uint32_t e = holdersOf(object)) return e;
      continue;
    }
    const std::uint16_t runnerKind = kindOf(runner);
    // An example of the full path: an altered parameter leads to its block, the block to its
    // elements, each element to the task holding it, and the task to its FC, which is listed with
    // code 22.
    if (runnerKind == OK_BLOCK || runnerKind == OK_SFC_BODY)
      if (std::uint32_t e = runnersOf(runner)) return e;
  }
  // Seeds carry their own code, so blockCodeGet is not asked. Seeds whose block has been deleted
  // since are passed over.
  auto s = seeds().find(program);
  if (s != seeds().end())
    for (const auto& [block, code] : s->second)
      if (kindOf(block) != OK_NONE)
        if (std::uint32_t e = add(block, code, true)) return e;
  return 0;
}

// Shared by both stamp updates; symbolTable picks the field and the other one is left as it was.
// The object may be the program or its CPU. The record is opened for writing last, once the
// mapping object and the new stamp are at hand.
std::uint32_t stampUpdate(std::uint16_t t, std::uint64_t object, bool symbolTable) {
  std::uint64_t program = programOfObject(t, object);
  if (!program) return RES_WRONG_KIND;
  std::uint64_t mapping = 0;
  if (std::uint32_t e = mappingObjectGet(t, program, &mapping)) return e;
  std::uint8_t stamp[6];
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, mapping, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r)) return e;
  if (symbolTable) rec::y5_mapping::symbolTableStamp.set(r, stamp);
  else rec::y5_mapping::blockFolderStamp.set(r, stamp);
  return 0;
}

}  // namespace

// Lies outside the unnamed namespace so that other parts of the program can call it. Without it, a
// handle number used again would inherit the mode set for the earlier transaction. A handle with
// no entry is fine.
void transactionModeForget(std::uint16_t t) { modes().erase(t); }

namespace {

// The ids of owner's key list of keyKind in key order, as keysGet lists them,
// taken many entries per call of the store: a program's list of DBs is long,
// and a step of a key walk finds its place by a search.
std::uint32_t batchedKeysGet(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind,
                             std::vector<std::uint64_t>* ids) {
  ids->clear();
  // One cursor per entry, TMS_KEY_CURSOR bytes apart, so the walk can resume from any entry of the
  // batch.
  alignas(8) std::uint8_t cursors[TMS_KEY_BATCH_MAX * TMS_KEY_CURSOR];
  std::uint64_t got[TMS_KEY_BATCH_MAX];
  std::uint16_t kinds[TMS_KEY_BATCH_MAX];
  std::uint32_t count = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    // The next batch starts from the last entry taken: after a batch of 5 that is the cursor at 4
    // * TMS_KEY_CURSOR. The count must be above 0 here, which the checks below ensure before the
    // loop comes round.
    const void* from = mode == MODE_FIRST ? nullptr : cursors + std::size_t(count - 1) * TMS_KEY_CURSOR;
    const std::uint32_t e = eid(tms_KeyBatchWithFilter(t, mode, owner, keyKind, "", nullptr, from, cursors, got, kinds,
                                                       TMS_KEY_BATCH_MAX, &count));
    // Reached for an empty list, or when the batch before ended exactly at the end of the list
    // without saying so.
    if (e == TMS_KEY_END && count == 0) return 0;
    if (e != 0 && e != TMS_KEY_LAST) return e;
    // Success with no entries would give no cursor to go on from, and count - 1 would wrap round.
    if (count == 0) return RES_DB_INCONSISTENT;
    ids->insert(ids->end(), got, got + count);
    // This batch already holds the end of the list, so another call is spared.
    if (e == TMS_KEY_LAST) return 0;
  }
}

}  // namespace

extern "C" {

uint64_t srv_DifferenceCompilerTablesInit(uint16_t t) {
  MORRIN_INJECT("srv_DifferenceCompilerTablesInit", F_TABLES_INIT);
  // A second call for the same handle starts afresh and drops the earlier result.
  differenceTables()[t] = DifferenceTables{};
  return 0;
}

uint64_t srv_DifferenceCompilerTablesReject(uint16_t t) {
  MORRIN_INJECT("srv_DifferenceCompilerTablesReject", F_TABLES_REJECT);
  // Rejecting tables that do not exist succeeds as well.
  differenceTables().erase(t);
  return 0;
}

// The option, filter and userArgument go into the call log and have no effect on the list.
uint64_t srv_DifferenceCompiler(uint16_t t, uint64_t program, int32_t option, int32_t filter, intptr_t userArgument) {
  MORRIN_INJECT("srv_DifferenceCompiler", F_COMPILER);
  char line[128];
  std::snprintf(line, sizeof line, "%llu %d %d %lld\n", static_cast<unsigned long long>(program), option, filter,
                static_cast<long long>(userArgument));
  // Logged ahead of the checks, so a call refused for missing tables or a wrong kind shows up too.
  compilerCalls() += line;
  auto it = differenceTables().find(t);
  if (it == differenceTables().end()) return fail(SRV_NO_DIFFERENCE_TABLES, F_COMPILER);
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_COMPILER);
  // Compiled into a local list first: if compile fails, the tables keep the previous program, rows
  // and cursor.
  std::vector<Altered> blocks;
  if (std::uint32_t e = compile(t, program, &blocks)) return fail(e, F_COMPILER);
  it->second.program = program;
  it->second.blocks = std::move(blocks);
  it->second.next = 0;
  return 0;
}

uint64_t srv_AlteredY5BlockNext(uint16_t t, int32_t mode, uint64_t* block, int32_t* code, uint16_t* number) {
  MORRIN_INJECT("srv_AlteredY5BlockNext", F_ALTERED_NEXT);
  if (!block || !code || !number) return fail(TMS_BAD_ARGUMENT, F_ALTERED_NEXT);
  *block = 0;
  *code = 0;
  *number = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(RES_INVALID_VALUE, F_ALTERED_NEXT);
  auto it = differenceTables().find(t);
  if (it == differenceTables().end()) return fail(SRV_NO_DIFFERENCE_TABLES, F_ALTERED_NEXT);
  DifferenceTables& d = it->second;
  // MODE_FIRST rewinds, and the cursor moves on after each row. With two rows, FIRST, NEXT, NEXT
  // give row 0, row 1 and SRV_NO_MORE_ALTERED. MODE_NEXT right after a compilation also gives row
  // 0, as the compiler sets the cursor to 0.
  if (mode == MODE_FIRST) d.next = 0;
  if (d.next >= d.blocks.size()) return fail(SRV_NO_MORE_ALTERED, F_ALTERED_NEXT);
  const Altered& a = d.blocks[d.next++];
  *block = a.block;
  *code = a.code;
  *number = a.number;
  return 0;
}

uint64_t srv_AlteredY5BlockRetrieve(uint16_t t, int32_t code, uint16_t number, uint64_t* block) {
  MORRIN_INJECT("srv_AlteredY5BlockRetrieve", F_ALTERED_RETRIEVE);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_ALTERED_RETRIEVE);
  *block = 0;
  auto it = differenceTables().find(t);
  if (it == differenceTables().end()) return fail(SRV_NO_DIFFERENCE_TABLES, F_ALTERED_RETRIEVE);
  // Takes the first row with this code and number and leaves the cursor alone, so it can be called
  // in the middle of a walk.
  for (const Altered& a : it->second.blocks)
    if (a.code == code && a.number == number) {
      *block = a.block;
      return 0;
    }
  return fail(SRV_NOT_ALTERED, F_ALTERED_RETRIEVE);
}

uint64_t srv_NumberAlteredY5BlocksGet(uint16_t t, int32_t* count) {
  MORRIN_INJECT("srv_NumberAlteredY5BlocksGet", F_ALTERED_COUNT);
  if (!count) return fail(TMS_BAD_ARGUMENT, F_ALTERED_COUNT);
  *count = 0;
  auto it = differenceTables().find(t);
  if (it == differenceTables().end()) return fail(SRV_NO_DIFFERENCE_TABLES, F_ALTERED_COUNT);
  *count = static_cast<std::int32_t>(it->second.blocks.size());
  return 0;
}

uint64_t srv_NetworkRelationTablesInit(uint16_t t) {
  MORRIN_INJECT("srv_NetworkRelationTablesInit", F_NETWORK_INIT);
  networkTables().insert(t);
  return 0;
}

uint64_t srv_NetworkRelationTablesReject(uint16_t t) {
  MORRIN_INJECT("srv_NetworkRelationTablesReject", F_NETWORK_REJECT);
  networkTables().erase(t);
  return 0;
}

// Drops the dependency entries of the program's DBs, FBs and FCs that point to objects no longer
// there. Entries with a living target stay, and none are added. The changes run under the nested
// handle, and each failure returns ahead of the commit.
uint64_t srv_Y5DependenciesOnLoadingUpdate(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5DependenciesOnLoadingUpdate", F_DEPENDENCIES);
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_DEPENDENCIES);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_DEPENDENCIES);
  for (std::uint16_t keyKind : {KK_Y5_DB, KK_Y5_FB, KK_Y5_FC}) {
    std::vector<std::uint64_t> blocks;
    if (std::uint32_t e = batchedKeysGet(n.t(), program, keyKind, &blocks)) return fail(e, F_DEPENDENCIES);
    for (std::uint64_t block : blocks) {
      // A key list can still name a block that is gone; it has no dependencies to tidy.
      if (kindOf(block) == OK_NONE) continue;
      // Most blocks have no dependencies: told by the count of their list.
      std::uint32_t listed = 0;
      if (std::uint32_t e = eid(tms_KeyCountGet(n.t(), block, KK_Y5_DEPENDENCY, &listed)))
        return fail(e, F_DEPENDENCIES);
      if (listed == 0) continue;
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      // Collected first and deleted after the walk, so that no entry is removed from under the
      // cursor.
      std::vector<std::pair<std::string, std::uint64_t>> gone;
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        char key[TMS_KEY_MAX + 1] = {};
        std::uint64_t other = 0;
        std::uint32_t e = eid(tms_KeyNext(n.t(), mode, block, KK_Y5_DEPENDENCY, "", cursor, key, &other));
        // TMS_KEY_END brings no entry, whereas TMS_KEY_LAST brings a valid one, which is checked
        // before the loop is left.
        if (e == TMS_KEY_END) break;
        if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, F_DEPENDENCIES);
        if (kindOf(other) == OK_NONE) gone.emplace_back(key, other);
        if (e == TMS_KEY_LAST) break;
      }
      // The key text is given along with the target, so that the entry meant is deleted and not
      // another one under the same key.
      for (const auto& [key, other] : gone)
        if (std::uint32_t e = eid(tms_KeyDelete(n.t(), block, KK_Y5_DEPENDENCY, key.c_str(), other)))
          return fail(e, F_DEPENDENCIES);
    }
  }
  return fail(n.commit(), F_DEPENDENCIES);
}

uint64_t srv_AlterationFlagsReset(uint16_t t, int32_t filter) {
  MORRIN_INJECT("srv_AlterationFlagsReset", F_FLAGS_RESET);
  resetCalls() += std::to_string(filter) + "\n";
  if (filter != 0 && filter != 1) return fail(RES_INVALID_VALUE, F_FLAGS_RESET);
  auto it = differenceTables().find(t);
  // Tables alone are not enough: program stays 0 until a compilation has succeeded, and without it
  // there is neither a program nor a list to go by.
  if (it == differenceTables().end() || !it->second.program) return fail(SRV_NO_DIFFERENCE_TABLES, F_FLAGS_RESET);
  const DifferenceTables& d = it->second;
  // Filter 0 clears the whole program, whether or not a block is in the list, and hands back the
  // store's result as it is.
  if (filter == 0) return tms_AlterationFlagsResetAll(t, d.program);
  // Within the filter: only the listed blocks and their configuration objects.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_FLAGS_RESET);
  std::set<std::uint64_t> objects;
  for (const Altered& a : d.blocks) {
    objects.insert(a.block);
    std::uint64_t config = 0;
    // The owner is included because its own flag can be what put the block in the list.
    if (std::uint32_t e = parentGet(n.t(), LK_RESOURCE_OWNER, a.block, &config)) return fail(e, F_FLAGS_RESET);
    if (config) objects.insert(config);
  }
  std::vector<std::uint64_t> altered;
  if (std::uint32_t e = alteredObjectsGet(n.t(), d.program, &altered)) return fail(e, F_FLAGS_RESET);
  for (std::uint64_t object : altered) {
    // Clears just what is both flagged and in the set. If a block's parameter led to the FC of a
    // task, the FC and the task are in the set, but the parameter is not and keeps its flag.
    if (!objects.count(object)) continue;
    if (std::uint32_t e = quassel_idx_AlterationFlagsClear(n.t(), d.program, object)) return fail(e, F_FLAGS_RESET);
  }
  return fail(n.commit(), F_FLAGS_RESET);
}

uint64_t srv_Y5SymbolTableModificationTimestampUpdate(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_Y5SymbolTableModificationTimestampUpdate", F_SYMBOL_STAMP);
  return fail(stampUpdate(t, object, true), F_SYMBOL_STAMP);
}

uint64_t srv_Y5BlockFolderModificationTimestampUpdate(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_Y5BlockFolderModificationTimestampUpdate", F_FOLDER_STAMP);
  return fail(stampUpdate(t, object, false), F_FOLDER_STAMP);
}

// Both buffers must have room for a whole stamp, the 6 bytes stampUpdate stores, as no length is
// passed. They are written after the last check, so on a failure they keep their old content.
uint64_t srv_Y5ModificationTimestampsGet(uint16_t t, uint64_t object, uint8_t* symbolTable, uint8_t* blockFolder) {
  MORRIN_INJECT("srv_Y5ModificationTimestampsGet", F_STAMPS_GET);
  if (!symbolTable || !blockFolder) return fail(TMS_BAD_ARGUMENT, F_STAMPS_GET);
  std::uint64_t program = programOfObject(t, object);
  if (!program) return fail(RES_WRONG_KIND, F_STAMPS_GET);
  std::uint64_t mapping = 0;
  if (std::uint32_t e = mappingObjectGet(t, program, &mapping)) return fail(e, F_STAMPS_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, mapping, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r))
    return fail(e, F_STAMPS_GET);
  rec::y5_mapping::symbolTableStamp.get(r, symbolTable);
  rec::y5_mapping::blockFolderStamp.get(r, blockFolder);
  return 0;
}

uint64_t srv_Y5FB300Exchange(uint16_t t, uint64_t cpu, uint16_t number) {
  MORRIN_INJECT("srv_Y5FB300Exchange", F_FB300);
  // A CPU is required here; the program's own id is refused, unlike in the timestamp functions.
  std::uint64_t program = programOfCpu(t, cpu);
  if (!program) return fail(RES_NOT_CPU, F_FB300);
  if (number == 0) return fail(RES_INVALID_VALUE, F_FB300);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_FB300);
  std::uint64_t mapping = 0;
  // Looked up ahead of the search, so a program without a mapping object fails before an SFB is
  // created for it.
  if (std::uint32_t e = mappingObjectGet(n.t(), program, &mapping)) return fail(e, F_FB300);
  // The program's SFB of that number, or a new one.
  std::uint64_t sfb = 0;
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_ObjectsGet(n.t(), mode, program, OK_Y5_SFB, cursor, &id));
    // RES_NO_ITEM is the normal end of the walk and leaves sfb at 0, which leads to the creation
    // below.
    if (e == RES_NO_ITEM) break;
    if (e) return fail(e, F_FB300);
    std::uint16_t found = 0;
    if (std::uint32_t g = y5NumberGet(n.t(), id, &found)) return fail(g, F_FB300);
    if (found == number) {
      sfb = id;
      break;
    }
  }
  if (!sfb)
    if (std::uint32_t e = eid(srv_Y5BlockCreate(n.t(), program, OK_Y5_SFB, number, 0, &sfb))) return fail(e, F_FB300);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), mapping, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r))
    return fail(e, F_FB300);
  // Changes the reference alone; the SFB named before is not deleted here.
  rec::y5_mapping::interpreterFb.set(r, sfb);
  return fail(n.commit(), F_FB300);
}

uint64_t srv_Y5FB300Get(uint16_t t, uint64_t cpu, uint64_t* sfb) {
  MORRIN_INJECT("srv_Y5FB300Get", F_FB300_GET);
  if (!sfb) return fail(TMS_BAD_ARGUMENT, F_FB300_GET);
  *sfb = 0;
  std::uint64_t program = programOfCpu(t, cpu);
  if (!program) return fail(RES_NOT_CPU, F_FB300_GET);
  std::uint64_t mapping = 0;
  if (std::uint32_t e = mappingObjectGet(t, program, &mapping)) return fail(e, F_FB300_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, mapping, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r))
    return fail(e, F_FB300_GET);
  *sfb = rec::y5_mapping::interpreterFb.get(r);
  return 0;
}

uint64_t srv_TransactionModeSet(uint16_t t, int32_t mode) {
  MORRIN_INJECT("srv_TransactionModeSet", F_MODE_SET);
  if (t == 0xFFFF || mode < TM_READ_LIGHT || mode > TM_LONG_WRITE) return fail(RES_INVALID_VALUE, F_MODE_SET);
  std::int32_t stored = 0;
  // The store is asked just to check the handle, and the mode it returns is not used. Its error
  // goes back unchanged.
  if (std::uint64_t r = tms_TransactionModeGet(t, &stored); eid(r)) return r;
  // Kept here and not passed to the store, so it shows in srv_TransactionModeGet alone until
  // transactionModeForget removes it.
  modes()[t] = mode;
  return 0;
}

uint64_t srv_TransactionModeGet(uint16_t t, int32_t* mode) {
  MORRIN_INJECT("srv_TransactionModeGet", F_MODE_GET);
  if (!mode) return fail(TMS_BAD_ARGUMENT, F_MODE_GET);
  std::int32_t stored = 0;
  if (std::uint64_t r = tms_TransactionModeGet(t, &stored); eid(r)) return r;
  // A mode set here takes precedence over the store's, but the store is asked first, so an
  // unusable handle fails even if an entry remains.
  auto it = modes().find(t);
  *mode = it != modes().end() ? it->second : stored;
  return 0;
}

// ---- control -------------------------------------------------------------------

void morrin_ctl_DifferenceSeed(std::uint64_t program, std::uint64_t block, std::int32_t code) {
  // The pair is not checked here. Repeated seeds for a block are kept, and compile uses the first.
  seeds()[program].emplace_back(block, code);
}
// Tables already compiled keep their seeded rows until the next compilation.
void morrin_ctl_DifferenceSeedsClear(void) { seeds().clear(); }
std::uint32_t morrin_ctl_DifferenceTablesLive(void) { return static_cast<std::uint32_t>(differenceTables().size()); }
std::uint32_t morrin_ctl_NetworkTablesLive(void) { return static_cast<std::uint32_t>(networkTables().size()); }
// The pointer is into the live log, so copy the text before the next compiler call or a clearing
// of the logs.
const char* morrin_ctl_DifferenceCompilerCalls(void) { return compilerCalls().c_str(); }
const char* morrin_ctl_AlterationFlagsResetCalls(void) { return resetCalls().c_str(); }
// Empties the two call logs; seeds and tables stay.
void morrin_ctl_GenerationLogsClear(void) {
  compilerCalls().clear();
  resetCalls().clear();
}

}  // extern "C"

}  // namespace talvex::morrin
