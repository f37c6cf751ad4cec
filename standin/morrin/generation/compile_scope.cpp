// The server's side of the generator's compile-scope readers: the CPU of an
// object with the CPU's program, the fail-safe compile flag, chart stamps, the
// charts that depend on an object and their task alteration, the driver
// wizard's check, the struct pool DBs of the inter-controller communication
// and the filter of system and fail-safe relevant charts.
#include "quassel.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/value_types.h"
#include "morrin/runtime/ik_comm.h"
#include "morrin/generation/compile_scope.h"
#include "morrin/generation/y5.h"
#include "morrin/generation/y5_walks.h"
#include "morrin/core/projects.h"
#include "quassel/alteration.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "records/block.h"
#include "records/block_type.h"
#include "records/jix_body.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "morrin/generation/scope_model.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {

namespace {
// Function ids of this file's server functions (0xEB200 is the destination
// properties' range).
enum : std::int32_t { F_CPU_AND_PROGRAM = 0xEB260, F_F_COMPILE_SET, F_F_COMPILE_GET, F_STAMP_SET, F_STAMP_GET, F_DEPENDING_CHARTS };
// The enumerators count up from the given start, so F_STRUCT_POOLS is 0xEB242. They go to answer
// together with the error, so a new id belongs at the end, or the ids after it shift.
enum : std::int32_t { F_TASK_ALTERATION = 0xEB240, F_DRIVER_WIZARD, F_STRUCT_POOLS };

// Compared with the dbKind of a DB record; srv_Y5StructPoolDBsWithIkRessourceUpdate passes over
// DBs of another kind.
constexpr std::uint8_t kPoolDbKind = 2;
// The state a pool DB is put into once its element size has grown.
constexpr std::int32_t kToBeLoaded = 3;

// The setter and getter of a pair must use the same key text. After a change here, pairs stored
// under the old text read as 0 and 0.
constexpr char kRunningKey[] = "running";
constexpr char kStampKey[] = "stamp";

// Writes two 32-bit values as the data of the one entry of a key under an
// owner (made when missing): 0 or the error id.
std::uint32_t keepPair(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                       std::int32_t a, std::int32_t b) {
  // Making the key and writing its data share one nested transaction. The commit is reached only
  // when both worked, so no new key is committed without its pair.
  talvex::morrin::Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t holder = 0;
  // This asks only whether the key is there: no data is requested, and the holder is not used
  // afterwards.
  std::uint32_t e = talvex::morrin::eid(tms_KeyFind(n.t(), owner, keyKind, key, nullptr, &holder));
  // The result of making the key replaces the not-found error, so the update below also runs for a
  // fresh key. Another look-up error stays in e and skips both the update and the commit.
  if (e == TMS_KEY_NOT_FOUND) e = talvex::morrin::eid(tms_KeySet(n.t(), owner, keyKind, key, owner));
  // The first value takes bytes 0 to 3 and the second bytes 4 to 7; the rest stays zero. A chart
  // stamp of 7 in form 1 is stored as 7 followed by 1. readPair relies on the same offsets.
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::memcpy(data, &a, 4);
  std::memcpy(data + 4, &b, 4);
  if (!e) e = talvex::morrin::eid(tms_KeyUpdate(n.t(), owner, keyKind, key, owner, data));
  if (!e) e = n.commit();
  return e;
}

// Reads the pair back (0 and 0 when the key is not there): 0 or the error id.
std::uint32_t readPair(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                       std::int32_t* a, std::int32_t* b) {
  *a = 0;
  *b = 0;
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::uint64_t holder = 0;
  std::uint32_t e = talvex::morrin::eid(tms_KeyFind(t, owner, keyKind, key, data, &holder));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return e;
  // The outputs are filled only after a clean read, so after a failed one the caller still finds
  // the zeros set at the start.
  std::memcpy(a, data, 4);
  std::memcpy(b, data + 4, 4);
  return 0;
}

// The charts that depend on an object, in the order found (a chart may come
// more than once): a chart itself; the chart of a chart body; the chart that
// holds a block; for a block type the charts that hold blocks of it (its
// KK_BLOCK_OF_TYPE keys, in key order). 0, RES_NOT_FOUND or the failed read.
std::uint32_t dependingCharts(std::uint16_t t, std::uint64_t object, std::vector<std::uint64_t>* found) {
  // A kind that none of the branches below handles, such as a parameter, ends in 0 with nothing
  // added. Only an object without a kind is reported as not found.
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  std::vector<std::uint64_t> blocks;
  if (kind == OK_CHART) found->push_back(object);
  if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
    std::uint64_t chart = 0;
    if (std::uint32_t e = chartGet(t, object, &chart)) return e;
    if (chart) found->push_back(chart);
  }
  // A block and a block type share the loop below: the block puts itself in the list, the type
  // puts in the blocks its keys name.
  if (kind == OK_BLOCK) blocks.push_back(object);
  if (kind == OK_BLOCK_TYPE)
    if (std::uint32_t e = keysGet(t, object, KK_BLOCK_OF_TYPE, &blocks)) return e;
  // The way up has two steps, from the block to its body over LK_CONTENT and from the body to its
  // chart. Two blocks of one type in the same chart therefore add that chart twice; callers that
  // need it once must drop the repeat.
  for (std::uint64_t block : blocks) {
    std::uint64_t body = 0, chart = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, block, &body)) return e;
    // A block without a parent body belongs to no chart and is passed over; that is not an error.
    if (!body) continue;
    if (std::uint32_t e = chartGet(t, body, &chart)) return e;
    if (chart) found->push_back(chart);
  }
  return 0;
}

// Whether a parameter feeds an inter-controller connection end or is fed by
// one: 0 or the failed read.
std::uint32_t hasIkEnd(std::uint16_t t, std::uint64_t para, bool* yes) {
  *yes = false;
  std::uint64_t feeding = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
  // TMS_INVERSE_NONE says that nothing feeds the parameter, which is an ordinary answer, so the
  // search goes on with the connections it feeds itself.
  if (e && e != TMS_INVERSE_NONE) return e;
  if (!e) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t f = kindGet(feeding, &k)) return f;
    if (k == OK_IK_CONNECTION) {
      *yes = true;
      return 0;
    }
  }
  // Outgoing connections are children of the parameter, so the kind of the child itself is tested,
  // not that of its far end. The first inter-controller connection settles the answer.
  std::vector<std::uint64_t> connections;
  if (std::uint32_t f = childrenGet(t, LK_CONNECTION, para, &connections)) return f;
  for (std::uint64_t c : connections) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t f = kindGet(c, &k)) return f;
    if (k == OK_IK_CONNECTION) {
      *yes = true;
      return 0;
    }
  }
  return 0;
}

// The largest capacity of the structured parameters with an inter-controller
// connection end that occupy elements of a pool DB: 0 or the failure's word.
std::uint64_t largestIkStructure(std::uint16_t t, std::uint64_t db, std::uint16_t* largest) {
  *largest = 0;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, db, &elements)) return answer(e, F_STRUCT_POOLS);
  for (std::uint64_t element : elements) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, talvex::rec::y5_db_elem::kSize, &r))
      return answer(e, F_STRUCT_POOLS);
    // The occupied test comes before the owner look-up, so free elements cost no further reads.
    if (talvex::rec::y5_db_elem::occupied.get(r) != 1) continue;
    std::uint64_t para = 0;
    if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, element, &para)) return answer(e, F_STRUCT_POOLS);
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(para, &k)) return answer(e, F_STRUCT_POOLS);
    // Elements can be owned by something other than a parameter; those have no structure capacity
    // to compare.
    if (k != OK_PARA) continue;
    bool ik = false;
    if (std::uint32_t e = hasIkEnd(t, para, &ik)) return answer(e, F_STRUCT_POOLS);
    if (!ik) continue;
    std::uint16_t capacity = 0;
    // Capacities of 20, 64 and 32 leave 64 in *largest. When no parameter qualifies it stays 0,
    // and the caller then leaves the pool as it is.
    std::uint64_t w = srv_Y5StructDataCapacityGet(t, para, SRV_DT_STRUCT, &capacity);
    // A parameter without a resource is no failure; it just does not take part in the maximum.
    if (eid(w) == SRV_NO_Y5_RESOURCE) continue;
    // The callee has already built the full return word, so it is passed on as it is and not
    // wrapped by answer a second time.
    if (eid(w)) return w;
    *largest = std::max(*largest, capacity);
  }
  return 0;
}

// Whether a chart is system or fail-safe relevant (see the filter).
bool systemOrFRelevant(std::uint16_t t, std::uint64_t chart) {
  namespace bt = talvex::rec::block_type;
  if (kindOf(chart) != OK_CHART) return false;
  const std::uint64_t body = bodyOf(t, chart);
  // For a Jix body a behaviour other than 0 decides at once, without a look at the blocks. Bodies
  // of another kind go straight to the loop below.
  if (kindOf(body) == OK_JIX_BODY) {
    const void* b = recordOf(t, body, OK_JIX_BODY, talvex::rec::jix_body::kSize);
    if (b && talvex::rec::jix_body::behaviour.get(b) != 0) return true;
  }
  // One block whose type has flagD set or carries a system library name is enough. Children that
  // are not blocks, and blocks whose record or type record is not found, are skipped.
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    if (kindOf(child) != OK_BLOCK) continue;
    const void* block = recordOf(t, child, OK_BLOCK, talvex::rec::block::kSize);
    if (!block) continue;
    const void* type = recordOf(t, talvex::rec::block::blockTypeId.get(block), OK_BLOCK_TYPE, bt::kSize);
    if (!type) continue;
    if (bt::flagD.get(type) != 0) return true;
    // The buffer is one longer than the name field and filled with zeros, so a name that takes the
    // full width still ends in a zero.
    char name[bt::name.width + 1] = {};
    bt::name.get(type, name, sizeof name);
    if (isSystemLibraryType(name)) return true;
  }
  return false;
}

}  // namespace

extern "C" {

uint64_t srv_RelatedCpuIdAndReplicationIdGet(uint16_t t, uint64_t object, uint64_t* cpu, uint64_t* program) {
  MORRIN_INJECT("srv_RelatedCpuIdAndReplicationIdGet", F_CPU_AND_PROGRAM);
  if (!cpu || !program) return answer(TMS_BAD_ARGUMENT, F_CPU_AND_PROGRAM);
  *cpu = 0;
  *program = 0;
  // Both ids are collected in locals and handed over together, so a failure in the second look-up
  // leaves *program and *cpu at 0 and not a CPU without its program.
  std::uint64_t found = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &found); eid(r)) return r;
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, found, &replication); eid(r)) return r;
  *cpu = found;
  *program = replication;
  return 0;
}

uint64_t srv_FCompileRunningSet(uint16_t t, uint64_t object, int32_t value) {
  MORRIN_INJECT("srv_FCompileRunningSet", F_F_COMPILE_SET);
  std::uint64_t program = 0;
  // The flag is kept at the program that represents the object. Setting it through one object and
  // reading it through another of the same program therefore meets the same entry.
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program); eid(r)) return r;
  // The flag needs one value only; the second half of the pair is written as 0.
  return answer(keepPair(t, program, SRV_KK_F_COMPILE_RUNNING, kRunningKey, value, 0), F_F_COMPILE_SET);
}

uint64_t srv_FCompileRunningGet(uint16_t t, uint64_t object, int32_t* value) {
  MORRIN_INJECT("srv_FCompileRunningGet", F_F_COMPILE_GET);
  if (!value) return answer(TMS_BAD_ARGUMENT, F_F_COMPILE_GET);
  *value = 0;
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program); eid(r)) return r;
  // This receives the second half of the pair, which the setter fills with 0.
  std::int32_t unused = 0;
  return answer(readPair(t, program, SRV_KK_F_COMPILE_RUNNING, kRunningKey, value, &unused), F_F_COMPILE_GET);
}

uint64_t srv_Y5ChartTimeStampSet(uint16_t t, uint64_t chart, int32_t value, int32_t form) {
  MORRIN_INJECT("srv_Y5ChartTimeStampSet", F_STAMP_SET);
  // An id without a kind is reported as not found, an object of another kind as not a chart.
  if (kindOf(chart) != OK_CHART) return answer(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_STAMP_SET);
  // The form is checked before the key is touched, so a refused call leaves the earlier stamp in
  // place.
  if (form != 0 && form != 1) return answer(RES_INVALID_VALUE, F_STAMP_SET);
  return answer(keepPair(t, chart, SRV_KK_CHART_STAMP, kStampKey, value, form), F_STAMP_SET);
}

uint64_t srv_Y5ChartTimeStampGet(uint16_t t, uint64_t chart, int32_t* value, int32_t* form) {
  MORRIN_INJECT("srv_Y5ChartTimeStampGet", F_STAMP_GET);
  if (!value || !form) return answer(TMS_BAD_ARGUMENT, F_STAMP_GET);
  *value = 0;
  *form = 0;
  if (kindOf(chart) != OK_CHART) return answer(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_STAMP_GET);
  // A chart that was never stamped gives 0 and 0 with success, the same answer as a stamp of 0 in
  // form 0.
  return answer(readPair(t, chart, SRV_KK_CHART_STAMP, kStampKey, value, form), F_STAMP_GET);
}

uint64_t srv_ChartIdsDependsOnObjectGet(uint16_t t, uint64_t object, void* vector, int32_t once) {
  MORRIN_INJECT("srv_ChartIdsDependsOnObjectGet", F_DEPENDING_CHARTS);
  auto* charts = static_cast<SrvIdVector*>(vector);
  if (!charts) return answer(TMS_BAD_ARGUMENT, F_DEPENDING_CHARTS);
  if (once != 0 && once != 1) return answer(RES_INVALID_VALUE, F_DEPENDING_CHARTS);
  std::vector<std::uint64_t> found;
  if (std::uint32_t e = dependingCharts(t, object, &found)) return answer(e, F_DEPENDING_CHARTS);
  // With a buffer present, the count must lie between 0 and the capacity, because the loop below
  // reads data up to the count.
  if (charts->data && (charts->count < 0 || charts->count > charts->capacity))
    return answer(TMS_BAD_ARGUMENT, F_DEPENDING_CHARTS);
  std::vector<std::uint64_t> add;
  // If the vector holds A and the search found A, B, B, then once = 1 appends B, while once = 0
  // appends A, B, B. With once set, a chart is compared both with the ids already in the vector
  // and with those about to be added.
  for (std::uint64_t chart : found) {
    bool held = false;
    if (once) {
      // An all-zero vector (data null) holds nothing.
      for (std::int32_t i = 0; charts->data && i < charts->count && !held; ++i) held = charts->data[i] == chart;
      for (std::uint64_t a : add) held = held || a == chart;
    }
    if (!held) add.push_back(chart);
  }
  // The new ids are appended in one call at the end, so the comparison above sees the vector as
  // the caller passed it.
  return answer(appendIds(charts, add), F_DEPENDING_CHARTS);
}

uint64_t srv_AlterationOnTaskForChartsSet(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_AlterationOnTaskForChartsSet", F_TASK_ALTERATION);
  std::vector<std::uint64_t> charts;
  if (std::uint32_t e = dependingCharts(t, object, &charts)) return answer(e, F_TASK_ALTERATION);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TASK_ALTERATION);
  // dependingCharts can name a chart several times; insert reports a repeat through its second
  // member, and that chart is then skipped.
  std::set<std::uint64_t> done;
  for (std::uint64_t chart : charts) {
    if (!done.insert(chart).second) continue;
    std::uint64_t body = 0;
    if (std::uint32_t e = bodyGet(n.t(), chart, &body)) return answer(e, F_TASK_ALTERATION);
    // A chart without a body has nothing that runs, so there is no element to mark.
    if (!body) continue;
    // An SFC body runs itself; a Jix chart runs through its blocks.
    std::vector<std::uint64_t> runners{body};
    if (std::uint32_t e = chartBodyBlocks(n.t(), body, &runners)) return answer(e, F_TASK_ALTERATION);
    for (std::uint64_t runner : runners) {
      std::vector<std::uint64_t> elements;
      if (std::uint32_t e = childrenGet(n.t(), LK_PROC_SEQ_ELEM, runner, &elements)) return answer(e, F_TASK_ALTERATION);
      // The flag goes on the sequence elements of the runner, not on the chart or the block. A
      // failed call returns before the commit below.
      for (std::uint64_t element : elements)
        if (std::uint64_t w = tms_AlterationFlagSet(n.t(), element, SRV_TASK_ALTERATION_FLAG, 1); eid(w)) return w;
    }
  }
  return answer(n.commit(), F_TASK_ALTERATION);
}

uint64_t srv_DriverWizardRelevantDifferencesCheck(uint16_t t, uint64_t program, int32_t* differences) {
  MORRIN_INJECT("srv_DriverWizardRelevantDifferencesCheck", F_DRIVER_WIZARD);
  if (!differences) return answer(TMS_BAD_ARGUMENT, F_DRIVER_WIZARD);
  *differences = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(program, &k)) return answer(e, F_DRIVER_WIZARD);
  if (k != OK_PROGRAM) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_DRIVER_WIZARD);
  std::uint64_t cpu = 0;
  // The charts are keyed under the CPU, not under the program, so the CPU has to be found first.
  if (std::uint32_t e = cpuGet(t, program, &cpu)) return answer(e, F_DRIVER_WIZARD);
  std::vector<std::uint64_t> charts;
  if (std::uint32_t e = keysGet(t, cpu, KK_CHART, &charts)) return answer(e, F_DRIVER_WIZARD);
  for (std::uint64_t chart : charts) {
    std::uint64_t body = 0;
    if (std::uint32_t e = bodyGet(t, chart, &body)) return answer(e, F_DRIVER_WIZARD);
    std::uint16_t bodyKind = OK_NONE;
    if (std::uint32_t e = kindGet(body, &bodyKind)) return answer(e, F_DRIVER_WIZARD);
    // Driver blocks are looked for in Jix bodies only; a chart with another kind of body is passed
    // over even when it was altered.
    if (bodyKind != OK_JIX_BODY) continue;
    std::vector<std::uint64_t> children;
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, body, &children)) return answer(e, F_DRIVER_WIZARD);
    bool driver = false;
    {
      // isDriverBlock gives just yes or no. The scope collects read failures meanwhile, and it is
      // asked before driver is used, so a failed read is not taken for a chart without drivers.
      FailureScope scope;
      for (std::uint64_t child : children) driver = driver || (kindOf(child) == OK_BLOCK && isDriverBlock(t, child));
      if (scope.failure()) return answer(scope.failure(), F_DRIVER_WIZARD);
    }
    if (!driver) continue;
    std::int32_t bodyAltered = 0, blocksAltered = 0, runsAltered = 0;
    if (std::uint64_t w = srv_Y5ChartAlterationFlagGet(t, chart, &bodyAltered, &blocksAltered, &runsAltered); eid(w))
      return w;
    // One of the three flags is enough, and the first such chart ends the search. An altered chart
    // without drivers does not count, nor does an unaltered one with drivers; a driver chart with
    // only blocksAltered set gives 1.
    if (bodyAltered || blocksAltered || runsAltered) {
      *differences = 1;
      return 0;
    }
  }
  return 0;
}

uint64_t srv_Y5StructPoolDBsWithIkRessourceUpdate(uint16_t t, uint64_t program) {
  MORRIN_INJECT("srv_Y5StructPoolDBsWithIkRessourceUpdate", F_STRUCT_POOLS);
  namespace db = talvex::rec::y5_db;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(program, &k)) return answer(e, F_STRUCT_POOLS);
  if (k != OK_PROGRAM) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_STRUCT_POOLS);
  std::vector<std::uint64_t> pools;
  if (std::uint32_t e = keysGet(t, program, KK_Y5_POOL_DB, &pools)) return answer(e, F_STRUCT_POOLS);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_STRUCT_POOLS);
  for (std::uint64_t pool : pools) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(n.t(), pool, OK_Y5_DB, db::kSize, &r)) return answer(e, F_STRUCT_POOLS);
    // Only pools with STRUCT elements are looked at; DBs of another kind or element type stay
    // untouched.
    if (db::dbKind.get(r) != kPoolDbKind || db::elemDataType.get(r) != SRV_DT_STRUCT) continue;
    const std::uint16_t size = db::elementSize43.get(r);
    std::uint16_t largest = 0;
    if (std::uint64_t w = largestIkStructure(n.t(), pool, &largest)) return w;
    // The element size only grows. With a size of 128, a largest capacity of 96 changes nothing,
    // while 200 sets the size to 200 and marks the DB for loading.
    if (largest <= size) continue;
    void* w = nullptr;
    if (std::uint32_t e = writeRec(n.t(), pool, OK_Y5_DB, db::kSize, &w)) return answer(e, F_STRUCT_POOLS);
    db::elementSize43.set(w, largest);
    // The state is set only for a DB whose size was changed, in the same transaction as that
    // change.
    if (std::uint64_t s = srv_StatesSet(n.t(), pool, kToBeLoaded); eid(s)) return s;
  }
  // The changes to the pools are committed together; a failure at a later pool returns before this
  // point.
  return answer(n.commit(), F_STRUCT_POOLS);
}

int32_t srv_SelectSystemAndFRelevantCharts(uint16_t t, uint64_t id) {
  return guardedFilter([&] { return systemOrFRelevant(t, id); });
}

}  // extern "C"

}  // namespace talvex::morrin
