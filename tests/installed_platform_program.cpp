// A client of the installed library and of the installed platform headers
// (<talvex/platform/server.h>, <talvex/platform/store.h>) that builds one
// program as the product family's tools do, and walks it as each tool would.
//
// The Y5 CPU AS1 holds: the FB type PID and the FC type SCALE (typ_); the SFC
// type ST1, mapped onto its pool FB50, with one sequence and the trigger TT1
// (server); the Jix chart C1, placed in the plant-hierarchy folder AREA1
// (server), with the blocks P1 (PID), F1 (SCALE) and the SFC-type instance I1
// (ST1); the SFC chart S1 with the trigger TRIG1 on its sequence and the SFC
// chart S2 without one (the triggers' parameters, with their places in the
// sequence DBs of S1 and I1: server); the runtime group G1 in the task CYCLE
// and the group G2 nested in it (server), P1 running in G2 (attached after the
// nesting), F1, I1 and S1 in CYCLE; the
// compiled blocks and DBs a generation would have left (server): the instance
// DBs of P1, I1 and the two SFC chart bodies, the sequence DBs of S1's
// sequence and of I1, a pool DB with two elements given to P1's inputs, an FC
// for the task and one for each group, and two DBs the program declares for
// itself (gen_); P1 and G2's FC altered (store). The Q2 CPU AS2 runs the block
// QB of the Q2 type QPID (chart Q1) in its task TASK_SLOW. The data version of
// AS2's program is kept as "V7.0.0" (server).
//
// It walks the program as the tools do: a Y5 difference run and a full run
// with the generator's walks, the SFC readers, a Q2 generation, the IEC view,
// the report lists and the import/export readers. After the full run it makes
// one change of each kind through the exports (values, renames, a comment,
// SFC settings, a block made and run, a connection made and removed, a
// run-sequence move, a step with a transition, a type update with a new
// input, a delete, a Q2 value) and reads, for each, the alteration record it
// concerns, the difference run and the empty run after. Then it gives C1 a
// control module (isa_) and walks it, and connects P1's output to an input of
// the block XB of a third CPU AS3 (Y5) and reads the connection from both
// ends.
//
// Every check prints what it expected and what it got when it fails; the
// program answers 1 when any failed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <talvex/platform/server.h>
#include <talvex/platform/store.h>
#include <talvex/talvex.h>

namespace {

const uint16_t kOwn = TV_OWN_TRANSACTION;
int g_failures = 0;

void fail(const std::string& what) {
  ++g_failures;
  std::fprintf(stderr, "installed platform program: %s\n", what.c_str());
}

std::string hex(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
  return b;
}

std::string wordText(uint64_t r) {
  return "error " + hex(rms_ErrorIdGet(r)) + " at location " + std::to_string(rms_ErrorLocationGet(r)) +
         " of function " + hex(static_cast<uint32_t>(rms_ErrorFunctionIdGet(r)));
}

// A call that must succeed.
bool ok(uint64_t r, const std::string& what) {
  if (rms_ErrorIdGet(r) == 0) return true;
  fail(what + ": " + wordText(r));
  return false;
}

template <typename T>
void expectEq(const T& got, const T& want, const std::string& what) {
  if (!(got == want)) fail(what + ": expected " + std::to_string(want) + ", got " + std::to_string(got));
}
void expectText(const std::string& got, const std::string& want, const std::string& what) {
  if (got != want) fail(what + ": expected \"" + want + "\", got \"" + got + "\"");
}

// A first/next reader walked to its end: the items it delivered. step(mode)
// answers the word and adds the item it delivered to the caller's list.
// Success and the codes of class 0 at or above 160 ("the last") deliver an
// item; the other codes of class 0 end the walk without one (their value
// must be end); a refusal is a failure.
int walk(const std::string& what, uint32_t end, const std::function<uint64_t(int32_t)>& step) {
  int items = 0;
  for (int32_t mode = MODE_FIRST; items < 10000; mode = MODE_NEXT) {
    uint64_t r = step(mode);
    uint32_t id = rms_ErrorIdGet(r);
    if (rms_ErrorClassGet(r) != 0) {
      fail(what + " refused after " + std::to_string(items) + " items: " + wordText(r));
      return items;
    }
    if (id == 0) {
      ++items;
      continue;
    }
    if (id >= 160) {
      ++items;
      return items;
    }
    if (id != end) fail(what + " ended with " + hex(id) + ", not " + hex(end));
    return items;
  }
  fail(what + " does not end");
  return items;
}

std::string field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// ---- building ----------------------------------------------------------------

uint64_t makeCpu(uint64_t project, const char* name, int family) {
  CpuCreateInfo info{family, 0};
  TvObjectId cpu = 0;
  ok(gl_CpuCreate(project, 0, name, &info, &cpu, kOwn), std::string("gl_CpuCreate ") + name);
  return cpu;
}

uint64_t makeChart(uint64_t cpu, uint64_t parent, const char* name, int kind) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.kind = kind;
  TvObjectId chart = 0;
  ok(gl_ChartCreate(cpu, parent, &in, &chart, kOwn), std::string("gl_ChartCreate ") + name);
  return chart;
}

// A Y5 block type's interface list: a header, then the inputs (IN3 only when
// asked for) and the output (dataType 8 REAL, 5 INT as the type lists number
// them).
std::vector<TypeInterfaceEntry> y5Interface(const char* name, int32_t resKind, int32_t number, bool thirdInput) {
  std::vector<TypeInterfaceEntry> list(thirdInput ? 5 : 4);
  std::memset(static_cast<void*>(list.data()), 0, list.size() * sizeof(TypeInterfaceEntry));
  std::vector<const char*> names = {name, "IN1", "IN2", "OUT"};
  std::vector<int32_t> kinds = {TEK_HEADER, TEK_INPUT, TEK_INPUT, TEK_OUTPUT};
  std::vector<int32_t> types = {resKind, EDT_REAL, EDT_INT, EDT_REAL};
  std::vector<const char*> values = {"", "1.5", "7", "0.0"};
  if (thirdInput) {
    names.insert(names.begin() + 3, "IN3");
    kinds.insert(kinds.begin() + 3, TEK_INPUT);
    types.insert(types.begin() + 3, EDT_REAL);
    values.insert(values.begin() + 3, "2.5");
  }
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].kind = kinds[i];
    list[i].dataType = types[i];
    std::strncpy(list[i].name, names[i], 24);
    if (i > 0) std::strcpy(list[i].u.para.value, values[i]);
    if (i + 1 < list.size()) list[i].next = &list[i + 1];
  }
  list[0].u.header.resKind = resKind;
  list[0].u.header.resNumber = static_cast<uint16_t>(number);
  list[0].u.header.flag465 = 1;
  return list;
}

uint64_t makeY5Type(uint64_t cpu, const char* name, int32_t resKind, int32_t number) {
  std::vector<TypeInterfaceEntry> list = y5Interface(name, resKind, number, false);
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  TvObjectId type = 0;
  ok(typ_Y5BlockTypeCreate(cpu, family, list.data(), &type, kOwn), std::string("typ_Y5BlockTypeCreate ") + name);
  return type;
}

uint64_t makeQ2Type(uint64_t cpu, const char* name) {
  std::vector<Q2TypeInterfaceEntry> list(3);
  std::memset(static_cast<void*>(list.data()), 0, list.size() * sizeof(Q2TypeInterfaceEntry));
  const char* names[3] = {name, "IN1", "OUT"};
  const int32_t kinds[3] = {TEK_HEADER, TEK_INPUT, TEK_OUTPUT};
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].kind = kinds[i];
    std::strncpy(list[i].name, names[i], 24);
    if (i + 1 < list.size()) list[i].next = &list[i + 1];
  }
  list[0].u.header.resKind = 1;
  list[0].u.header.flag465 = 1;
  list[1].dataType = EDT_REAL;
  list[2].dataType = EDT_REAL;
  std::strcpy(list[1].u.para.value, "1.5");
  std::strcpy(list[2].u.para.value, "0.0");
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  TvObjectId type = 0;
  ok(typ_Q2BlockTypeCreate(cpu, family, list.data(), &type, kOwn), std::string("typ_Q2BlockTypeCreate ") + name);
  return type;
}

uint64_t makeBlock(uint64_t chart, uint64_t type, const char* name, uint16_t number) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.posX = static_cast<uint16_t>(10 * number);
  in.posY = 10;
  JixBlockCreateResult made;
  std::memset(&made, 0, sizeof made);
  ok(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &made, kOwn), std::string("jix_BlockCreate ") + name);
  return made.block;
}

// The first named sequence of an SFC chart (or of an SFC type: 0, the type
// has none until the server makes one).
uint64_t firstSequence(uint64_t chart) {
  int32_t kind = 0;
  OutSequence sequence;
  TvObjectId id = 0;
  uint64_t cursor = 0;
  const uint64_t r = sfc_SequencesGet(MODE_FIRST, chart, &kind, &sequence, &id, &cursor, kOwn);
  if (rms_ErrorIdGet(r) != RES_LAST_ITEM) fail("sfc_SequencesGet: one sequence expected, " + wordText(r));
  return id;
}

// A trigger made by the server and named through the library.
uint64_t makeTrigger(uint16_t t, uint64_t sequence, const char* name) {
  uint64_t trigger = 0;
  if (!ok(srv_SeqTriggerCreate(t, sequence, &trigger), std::string("srv_SeqTriggerCreate ") + name)) return 0;
  InTransitionAttr in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  ok(sfc_TriggerAttributesSet(trigger, &in, t), std::string("sfc_TriggerAttributesSet ") + name);
  return trigger;
}

uint64_t makeGroup(uint16_t t, uint64_t container, const char* name) {
  uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
  std::strncpy(reinterpret_cast<char*>(record + SRV_PGC_NAME), name, 22);
  const uint16_t reduction = 1;
  std::memcpy(record + SRV_PGC_REDUCTION, &reduction, 2);
  uint64_t group = 0;
  ok(srv_ProcGroupCreate(t, container, record, &group), std::string("srv_ProcGroupCreate ") + name);
  return group;
}

struct Plant {
  uint64_t project = 0, y5 = 0, q2 = 0, program = 0, cycle = 0;
  uint64_t pid = 0, scale = 0, sfcType = 0, poolFb = 0, typeSequence = 0;
  uint64_t folder = 0, c1 = 0, p1 = 0, f1 = 0, i1 = 0, s1 = 0, s1Body = 0, s1Sequence = 0, s2 = 0, s2Body = 0;
  uint64_t g1 = 0, g2 = 0;
  uint64_t p1Db = 0, i1Db = 0, i1SeqDb = 0, s1BodyDb = 0, s1Db = 0, poolDb = 0, taskFc = 0, g1Fc = 0, g2Fc = 0;
  uint64_t s1Trigger = 0, typeTrigger = 0, s1TriggerPara = 0, i1TriggerPara = 0;
  uint64_t q1 = 0, qpid = 0, qb = 0, qTask = 0;
};

bool build(Plant& p) {
  if (!ok(gl_ProjectCreate(0, "PLATFORM_PROGRAM", 0, kOwn), "gl_ProjectCreate")) return false;
  ok(gl_ProjectIdGet("PLATFORM_PROGRAM", p.project, kOwn), "gl_ProjectIdGet");
  p.y5 = makeCpu(p.project, "AS1", CF_Y5);
  p.q2 = makeCpu(p.project, "AS2", CF_Q2);
  if (!p.y5 || !p.q2) return false;
  ok(gl_AsTaskIdGet(p.y5, "CYCLE", &p.cycle, kOwn), "gl_AsTaskIdGet CYCLE");

  // Types: an FB and an FC through the library, an SFC type through the server.
  p.pid = makeY5Type(p.y5, "PID", 1, 12);
  p.scale = makeY5Type(p.y5, "SCALE", 2, 20);
  TvTransaction t = 0;
  if (!ok(gl_TransactionBegin(&t, kOwn), "gl_TransactionBegin")) return false;
  ok(srv_ReplicationIdGet(t, p.y5, &p.program), "srv_ReplicationIdGet of AS1");
  ok(srv_SfcTypeCreate(t, p.y5, "ST1", "sequencer", &p.sfcType), "srv_SfcTypeCreate ST1");
  ok(srv_BlockTypeResourceMap(t, p.sfcType, OK_Y5_FB, 50, 0, &p.poolFb), "srv_BlockTypeResourceMap ST1 onto FB50");
  ok(srv_SfcBodyCreate(t, p.sfcType, 0, &p.typeSequence), "srv_SfcBodyCreate of ST1");
  p.typeTrigger = makeTrigger(t, p.typeSequence, "TT1");
  // The plant-hierarchy folder the chart goes into.
  ok(srv_HierNodeCreate(t, p.project, "AREA1", 0, &p.folder), "srv_HierNodeCreate AREA1");
  if (!ok(gl_TransactionCommit(t), "gl_TransactionCommit of the types")) return false;

  // The charts and their blocks, through the library.
  p.c1 = makeChart(p.y5, p.folder, "C1", 1);
  p.p1 = makeBlock(p.c1, p.pid, "P1", 1);
  p.f1 = makeBlock(p.c1, p.scale, "F1", 2);
  p.i1 = makeBlock(p.c1, p.sfcType, "I1", 3);
  p.s1 = makeChart(p.y5, 0, "S1", 2);
  p.s1Sequence = firstSequence(p.s1);
  p.s2 = makeChart(p.y5, 0, "S2", 2);

  // Groups, triggers, compiled blocks and DBs, the altered block: one unit.
  if (!ok(gl_TransactionBegin(&t, kOwn), "gl_TransactionBegin")) return false;
  p.s1Trigger = makeTrigger(t, p.s1Sequence, "TRIG1");
  ok(srv_ReplicationIdGet(t, p.s1, &p.s1Body), "srv_ReplicationIdGet of S1");
  ok(srv_ReplicationIdGet(t, p.s2, &p.s2Body), "srv_ReplicationIdGet of S2");
  p.g1 = makeGroup(t, p.cycle, "G1");
  ok(srv_ObjectAsTaskAssign(t, p.g1, p.cycle, 0, 0), "srv_ObjectAsTaskAssign G1 into CYCLE");
  p.g2 = makeGroup(t, p.g1, "G2");
  ok(srv_ObjectAsTaskAssign(t, p.g2, p.cycle, p.g1, 0), "srv_ObjectAsTaskAssign G2 after G1");
  ok(srv_Y5DbCreate(t, p.program, 200, 0, p.p1, &p.p1Db), "srv_Y5DbCreate DB200 (P1)");
  ok(srv_Y5DbCreate(t, p.program, 201, 0, p.i1, &p.i1Db), "srv_Y5DbCreate DB201 (I1)");
  ok(srv_Y5DbCreate(t, p.program, 202, 1, p.s1Sequence, &p.s1Db), "srv_Y5DbCreate DB202 (S1's sequence)");
  ok(srv_Y5DbCreate(t, p.program, 203, 0, p.s1Body, &p.s1BodyDb), "srv_Y5DbCreate DB203 (S1's body)");
  uint64_t s2BodyDb = 0;
  ok(srv_Y5DbCreate(t, p.program, 204, 0, p.s2Body, &s2BodyDb), "srv_Y5DbCreate DB204 (S2's body)");
  ok(srv_Y5DbCreate(t, p.program, 210, 2, 0, &p.poolDb), "srv_Y5DbCreate DB210 (pool)");
  // The pool's two elements are given to P1's inputs.
  uint64_t in1 = 0, in2 = 0, element = 0;
  ok(gl_ParaIdGet(p.p1, "IN1", &in1, t), "gl_ParaIdGet P1.IN1");
  ok(gl_ParaIdGet(p.p1, "IN2", &in2, t), "gl_ParaIdGet P1.IN2");
  ok(srv_Y5DbElementCreate(t, p.poolDb, in1, 0, &element), "srv_Y5DbElementCreate 0");
  ok(srv_Y5DbElementCreate(t, p.poolDb, in2, 1, &element), "srv_Y5DbElementCreate 1");
  ok(srv_Y5BlockCreate(t, p.program, OK_Y5_FC, 100, p.cycle, &p.taskFc), "srv_Y5BlockCreate FC100 (CYCLE)");
  ok(srv_Y5BlockCreate(t, p.program, OK_Y5_FC, 101, p.g1, &p.g1Fc), "srv_Y5BlockCreate FC101 (G1)");
  ok(srv_Y5BlockCreate(t, p.program, OK_Y5_FC, 102, p.g2, &p.g2Fc), "srv_Y5BlockCreate FC102 (G2)");
  ok(srv_Y5DbSequenceSet(t, p.s1Db, p.s1Sequence), "srv_Y5DbSequenceSet DB202");
  ok(srv_Y5DbCreate(t, p.program, 205, 1, p.i1, &p.i1SeqDb), "srv_Y5DbCreate DB205 (I1's sequence)");
  ok(srv_Y5DbSequenceSet(t, p.i1SeqDb, p.typeSequence), "srv_Y5DbSequenceSet DB205");
  // The triggers' parameters: S1's at byte 3 of its sequence DB; ST1's made
  // for the type and its instance I1, I1's at byte 5 of I1's sequence DB.
  ok(srv_SeqTriggerParaCreate(t, p.s1Sequence, &p.s1TriggerPara), "srv_SeqTriggerParaCreate of S1's sequence");
  ok(srv_Y5DbElementCreate(t, p.s1Db, p.s1TriggerPara, 3, &element), "srv_Y5DbElementCreate DB202 trigger");
  uint64_t typeTriggerPara = 0;
  ok(srv_SeqTriggerParaCreate(t, p.typeSequence, &typeTriggerPara), "srv_SeqTriggerParaCreate of ST1's sequence");
  ok(gl_ParaIdGet(p.i1, "SeqDatStruct.SeqTrig.SeqTrig1", &p.i1TriggerPara, t), "gl_ParaIdGet I1's trigger");
  ok(srv_Y5DbElementCreate(t, p.i1SeqDb, p.i1TriggerPara, 5, &element), "srv_Y5DbElementCreate DB205 trigger");
  ok(srv_DataVersionSet(t, p.q2, 7000), "srv_DataVersionSet AS2");
  if (!ok(gl_TransactionCommit(t), "gl_TransactionCommit of the program")) return false;
  // G2 goes into G1, then P1 runs in the nested G2; F1, I1 and S1 run in
  // CYCLE after G1.
  const uint64_t rest[3] = {p.f1, p.i1, p.s1};
  const RunSeqObjectList restList = {rest, 3};
  ok(gl_RunSeqElemsAttach(&restList, p.cycle, p.g2, kOwn), "gl_RunSeqElemsAttach F1, I1, S1 into CYCLE");
  if (!ok(gl_TransactionBegin(&t, kOwn), "gl_TransactionBegin")) return false;
  ok(srv_ObjectAsTaskAssign(t, p.g2, p.cycle, p.g1, SRV_ASSIGN_INTO_GROUP), "srv_ObjectAsTaskAssign G2 into G1");
  if (!ok(gl_TransactionCommit(t), "gl_TransactionCommit of the nesting")) return false;
  const uint64_t p1[1] = {p.p1};
  const RunSeqObjectList list = {p1, 1};
  ok(gl_RunSeqElemsAttach(&list, p.g2, 0, kOwn), "gl_RunSeqElemsAttach P1 into the nested G2");

  // The Q2 CPU: a chart with a block of a Q2 type.
  p.qpid = makeQ2Type(p.q2, "QPID");
  p.q1 = makeChart(p.q2, 0, "Q1", 1);
  p.qb = makeBlock(p.q1, p.qpid, "QB", 1);
  ok(gl_AsTaskIdGet(p.q2, "TASK_SLOW", &p.qTask, kOwn), "gl_AsTaskIdGet TASK_SLOW");
  const uint64_t qb[1] = {p.qb};
  const RunSeqObjectList qList = {qb, 1};
  ok(gl_RunSeqElemsAttach(&qList, p.qTask, 0, kOwn), "gl_RunSeqElemsAttach QB into TASK_SLOW");

  // DBs the program declares for itself.
  Y5BlockRef first, second;
  std::memset(&first, 0, sizeof first);
  first.code = Y5_BLOCK_DB;
  first.number = 300;
  second = first;
  second.number = 301;
  ok(gen_Y5DependenceOnLoadingSet(p.y5, &first, &second, kOwn), "gen_Y5DependenceOnLoadingSet DB300, DB301");
  return g_failures == 0;
}


// ---- walking -------------------------------------------------------------------

const Plant* g_plant = nullptr;
std::vector<std::string> g_seen;  // what the walks of a generation run saw, in order
std::set<uint64_t> g_dbs;         // the DBs the DB walk handed over

int32_t seenRunObject(uint16_t, const OutRunSeqElement* e) {
  g_seen.push_back(field(e->name, sizeof e->name));
  return 0;
}
int32_t seenDb(uint16_t, const OutY5DbInfo* db) {
  g_seen.push_back("DB" + std::to_string(db->dbNumber));
  g_dbs.insert(db->dbId);
  return 0;
}
int32_t seenDbNumber(uint16_t, const OutY5DbNumber* db) {
  g_seen.push_back("DB" + std::to_string(db->number));
  return 0;
}
int32_t seenFcNumber(uint16_t, const uint16_t* fc) {
  g_seen.push_back("FC" + std::to_string(*fc));
  return 0;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// The walks of a full Y5 generation, inside the run's transaction.
int32_t y5Run(uint16_t t, intptr_t) {
  const Plant& p = *g_plant;
  g_seen.clear();
  ok(gen_Y5ObjectsTravers(p.y5, 0, seenRunObject, t), "gen_Y5ObjectsTravers");
  // Post-order: G2's block, G2, G1, CYCLE's own blocks and SFC chart, the
  // task; then the other tasks.
  expectText(joined(g_seen), "C1.P1 G2 G1 C1.F1 C1.I1 S1 CYCLE TIMED_100MS TIMED_500MS TIMED_1S STARTUP",
             "gen_Y5ObjectsTravers");
  const int runObjects = static_cast<int>(g_seen.size());
  g_seen.clear();
  g_dbs.clear();
  ok(gen_Y5DbsTravers(p.y5, 1, 1, seenDb, t), "gen_Y5DbsTravers");
  // Instance DBs by the number of their FB (P1: PID's FB12, I1: ST1's FB50),
  // those of SFC chart bodies, then the others by number; a sequence DB
  // (DB202) is a chain DB and left out.
  expectText(joined(g_seen), "DB200 DB201 DB203 DB204 DB210", "gen_Y5DbsTravers");
  // The count of what a full generation hands over is what the two walks did.
  int32_t objects = -1;
  ok(gen_Y5ObjectsCount(p.y5, 0, &objects, t), "gen_Y5ObjectsCount");
  expectEq(objects, runObjects + static_cast<int>(g_seen.size()), "gen_Y5ObjectsCount");
  g_seen.clear();
  ok(gen_Y5SystemDbsInUserAreaTravers(p.y5, 1, 999, seenDbNumber, t), "gen_Y5SystemDbsInUserAreaTravers");
  expectText(joined(g_seen), "", "gen_Y5SystemDbsInUserAreaTravers: the program has no system DB");
  g_seen.clear();
  ok(gen_Y5SystemFcsInUserAreaTravers(p.y5, 1, 999, seenFcNumber, t), "gen_Y5SystemFcsInUserAreaTravers");
  expectText(joined(g_seen), "", "gen_Y5SystemFcsInUserAreaTravers: the program has no system FC");
  g_seen.clear();
  ok(gen_Y5UserFcsInSystemAreaTravers(p.y5, 1, 999, seenFcNumber, t), "gen_Y5UserFcsInSystemAreaTravers");
  expectText(joined(g_seen), "FC20 FC100 FC101 FC102", "gen_Y5UserFcsInSystemAreaTravers: 1..999 as the area");
  // The elements of each DB.
  OutY5DbElem element;
  expectEq(walk("gen_Y5DbElemsGet of the pool DB", RES_NO_ITEM,
                [&](int32_t mode) { return gen_Y5DbElemsGet(mode, p.poolDb, &element, 0, t); }),
           2, "gen_Y5DbElemsGet of the pool DB: elements");
  return 0;
}

// The walks of a difference run over what changed since the last generation.
int32_t y5DifferenceRun(uint16_t t, intptr_t) {
  const Plant& p = *g_plant;
  int32_t differences = -1;
  ok(gen_Y5DifferencesCount(p.y5, &differences, t), "gen_Y5DifferencesCount");
  // P1 and G2's FC are altered.
  expectEq(differences, 2, "gen_Y5DifferencesCount");
  g_seen.clear();
  ok(gen_Y5DifferenceDbCodeGenerator(p.y5, 1, 1, seenDb, t), "gen_Y5DifferenceDbCodeGenerator");
  expectText(joined(g_seen), "DB200", "gen_Y5DifferenceDbCodeGenerator: P1's instance DB");
  g_seen.clear();
  // The altered FC of a group: its direct children, then the group.
  ok(gen_Y5DifferenceRunningSeqCodeGenerator(p.y5, seenRunObject, t), "gen_Y5DifferenceRunningSeqCodeGenerator");
  expectText(joined(g_seen), "C1.P1 G2", "gen_Y5DifferenceRunningSeqCodeGenerator");
  return 0;
}

int32_t nothingToDo(uint16_t, intptr_t) { return 0; }

// What a difference run hands over: the altered run sequences and DBs.
std::string g_delivered;
int32_t deliveredRunObject(uint16_t, const OutRunSeqElement* e) {
  g_delivered += (g_delivered.empty() ? "" : " ") + field(e->name, sizeof e->name);
  return 0;
}
int32_t deliveredDb(uint16_t, const OutY5DbInfo* db) {
  g_delivered += (g_delivered.empty() ? "" : " ") + ("DB" + std::to_string(db->dbNumber));
  return 0;
}
// The SFC charts a difference run generates anew, with the flags of their
// altered blocks (further blocks 24 and 25, sequence DB), and the altered
// sequences of each.
void deliverSfcs(uint16_t t) {
  const Plant& p = *g_plant;
  OutY5Sfc sfc;
  int32_t flag24 = 0, flag25 = 0, flagSequenceDb = 0;
  std::vector<uint64_t> charts;
  walk("gen_Y5DifferenceSfcCodeGenerator", RES_NO_SFC, [&](int32_t mode) {
    const uint64_t r = gen_Y5DifferenceSfcCodeGenerator(mode, p.y5, &sfc, &flag24, &flag25, &flagSequenceDb, t);
    if (rms_ErrorIdGet(r) == 0) {
      g_delivered += (g_delivered.empty() ? "" : " ") + ("SFC:" + field(sfc.name, sizeof sfc.name) + ":" +
                                                         std::to_string(flag24) + std::to_string(flag25) +
                                                         std::to_string(flagSequenceDb));
      charts.push_back(sfc.chartId);
    }
    return r;
  });
  for (uint64_t chart : charts) {
    OutY5Sequence sequence;
    const int altered = walk("gen_Y5DifferenceSequenceCodeGenerator", RES_NO_SEQUENCE, [&](int32_t mode) {
      return gen_Y5DifferenceSequenceCodeGenerator(mode, chart, &sequence, t);
    });
    if (altered) g_delivered += " sequences:" + std::to_string(altered);
  }
}
int32_t deliveryRun(uint16_t t, intptr_t) {
  const Plant& p = *g_plant;
  g_delivered.clear();
  ok(gen_Y5DifferenceRunningSeqCodeGenerator(p.y5, deliveredRunObject, t), "gen_Y5DifferenceRunningSeqCodeGenerator");
  ok(gen_Y5DifferenceDbCodeGenerator(p.y5, 1, 1, deliveredDb, t), "gen_Y5DifferenceDbCodeGenerator");
  deliverSfcs(t);
  return 0;
}
std::string delivered(const Plant& p) {
  g_delivered.clear();
  ok(gen_Y5DifferenceCompiler(p.y5, deliveryRun, 0, kOwn), "gen_Y5DifferenceCompiler");
  return g_delivered;
}
// The indicators an object's alteration record carries (as the offsets the
// record gives them, 4 to 88), from the record's 22 flags.
std::string indicators(const int32_t* flags) {
  std::string set;
  for (int i = 0; i < 22; ++i)
    if (flags[i]) set += (set.empty() ? "" : " ") + std::to_string(4 * (i + 1));
  return set;
}
// The record of a parameter of a Y5 block, from the generator's parameter
// walk.
std::string paraIndicators(uint64_t block, uint64_t wanted) {
  OutY5ParaAlterationFlags f;
  uint64_t para = 0;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    uint64_t r = gen_Y5ParaAlterationFlagsGet(mode, block, &para, &f, kOwn);
    if (rms_ErrorIdGet(r) != 0 && rms_ErrorIdGet(r) != RES_LAST_ITEM) return "failed " + wordText(r);
    if (para == wanted) return indicators(f.indicator);
    if (rms_ErrorIdGet(r) == RES_LAST_ITEM) return "not found";
  }
}
// The record of a parameter of a Q2 block, from the Q2 generator's
// parameter walk.
std::string q2ParaIndicators(uint64_t block, uint64_t wanted) {
  PcLinkIterator position;
  std::memset(&position, 0, sizeof position);
  OutQ2Para out;
  TvObjectId para = 0;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    uint64_t r = gen_Q2ParasGet(mode, block, &position, &para, &out, kOwn);
    if (rms_ErrorIdGet(r) != 0 && rms_ErrorIdGet(r) != RES_LAST_PARA) return "failed " + wordText(r);
    if (para == wanted) return indicators(out.alteration.flags);
    if (rms_ErrorIdGet(r) == RES_LAST_PARA) return "not found";
  }
}
// A chart's alteration state: its body, its blocks, their run-sequence
// entries, each 0 or 1.
std::string chartAltered(uint64_t chart) {
  int32_t body = -1, blocks = -1, runs = -1;
  const uint64_t r = gl_Y5ChartAlterationFlagGet(chart, &body, &blocks, &runs, kOwn);
  if (rms_ErrorIdGet(r) != 0) return "failed " + wordText(r);
  return std::to_string(body) + std::to_string(blocks) + std::to_string(runs);
}

// ---- changes after a generation --------------------------------------------------

// The changes a user makes after a generation, each through the exports; the
// objects they make are kept for the changes that follow.
struct Edits {
  const Plant& p;
  uint64_t f1In1 = 0, p1Out = 0, f2 = 0;
  char text[257] = {};

  uint64_t value() { return gl_ParaValueSet(f1In1, std::strcpy(text, "3"), 0, kOwn); }
  uint64_t rename(const char* name) { return gl_ObjectRename(p.f1, std::strcpy(text, name), kOwn); }
  uint64_t settings() { return sfc_SfcCyclicOperationSet(p.s1, 1, kOwn); }
  uint64_t comment() { return gl_ObjectCommentSet(p.f1, "scales the flow", kOwn); }
  // A new SCALE block F2 in C1, run in CYCLE after S1.
  uint64_t newBlock() {
    f2 = makeBlock(p.c1, p.scale, "F2", 4);
    const uint64_t objects[1] = {f2};
    const RunSeqObjectList list = {objects, 1};
    return gl_RunSeqElemsAttach(&list, p.cycle, p.s1, kOwn);
  }
  // P1's output feeds F1's first input (a connection inside the chart).
  uint64_t connect() {
    InParaConnect request;
    std::memset(&request, 0, sizeof request);
    request.kind = 1;
    TvObjectId connection = 0;
    return jix_ParaConnectSet(f1In1, p1Out, &request, nullptr, &connection, kOwn);
  }
  uint64_t disconnect() {
    InConnectOp op{0, 1};
    return jix_ParaConnectDelete(f1In1, p1Out, &op, kOwn);
  }
  // I1 moved in CYCLE to follow another entry.
  uint64_t moveI1After(uint64_t position) {
    const uint64_t objects[1] = {p.i1};
    const RunSeqObjectList list = {objects, 1};
    return gl_RunSeqElemsMove(&list, p.cycle, p.cycle, position, kOwn);
  }
  // A step and a transition after S1's first transition.
  uint64_t stepAndTransition() {
    OutY5Transition transition;
    const uint64_t r = gen_Y5TransitionsGet(MODE_FIRST, p.s1Sequence, &transition, kOwn);
    if (rms_ErrorClassGet(r) != 0) return r;
    TvObjectId anchor = 0;
    int16_t count = 0;
    return sfc_TopoEleInsert(p.s1Sequence, transition.transitionId, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn);
  }
  // SCALE gets a third input; its blocks F1 and F2 follow.
  uint64_t typeUpdate() {
    std::vector<TypeInterfaceEntry> list = y5Interface("SCALE", 2, 20, true);
    OutFamily family;
    std::memset(&family, 0, sizeof family);
    TvObjectId type = 0;
    intptr_t messages = 0;
    const uint64_t r = typ_Y5BlockTypeUpdate(p.y5, family, list.data(), &type, &messages, kOwn);
    if (messages) _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));  // the list handed over
    return r;
  }
  // F2 selected and deleted from C1.
  uint64_t deleteF2() {
    const uint64_t r = gl_ObjectSelect(1, f2, kOwn);
    if (rms_ErrorIdGet(r) != 0) return r;
    BlocksDeleteOptions options{0, 0};
    int32_t state = 0;
    return jix_BlocksDelete(&options, p.c1, &state, kOwn);
  }
  uint64_t q2Value() {
    TvObjectId in = 0;
    const uint64_t r = gl_ParaIdGet(p.qb, "IN1", &in, kOwn);
    if (rms_ErrorIdGet(r) != 0) return r;
    return gl_ParaValueSet(in, std::strcpy(text, "4.5"), 0, kOwn);
  }
};

// Each change is made, its alteration record read (what the change
// concerns), then a difference run hands over what changed and what runs or
// holds it, and the next run nothing. CYCLE's FC is generated with its direct
// entries; P1 runs in G2 and has the instance DB200; S1's body has DB203.
void changesReachTheDifferenceRun(const Plant& p) {
  Edits e{p};
  ok(gl_ParaIdGet(p.f1, "IN1", &e.f1In1, kOwn), "gl_ParaIdGet F1.IN1");
  ok(gl_ParaIdGet(p.p1, "OUT", &e.p1Out, kOwn), "gl_ParaIdGet P1.OUT");
  // AS2 is generated too, so that its records show what its change did.
  ok(gen_Q2DoCodeGeneration(p.q2, nothingToDo, 0, kOwn), "gen_Q2DoCodeGeneration before the changes");
  const std::string cycle = "G1 C1.F1 C1.I1 S1 CYCLE";
  // The record a change concerns: how it is read, and what it reads once a
  // run of its program has cleared the flags (AS1's difference runs; another
  // CPU's record names the run that clears it).
  struct Record {
    std::function<std::string()> read;
    const char* cleared;
    std::function<void()> run;
  };
  const auto para = [](uint64_t block, std::function<uint64_t()> id) {
    return Record{[block, id] { return paraIndicators(block, id()); }, "", nullptr};
  };
  const auto chart = [](uint64_t c) { return Record{[c] { return chartAltered(c); }, "000", nullptr}; };
  const auto f1In3 = [&p] {
    TvObjectId in3 = 0;
    ok(gl_ParaIdGet(p.f1, "IN3", &in3, kOwn), "gl_ParaIdGet F1.IN3");
    return in3;
  };
  const Record qbIn1{[&p] {
                       TvObjectId in = 0;
                       ok(gl_ParaIdGet(p.qb, "IN1", &in, kOwn), "gl_ParaIdGet QB.IN1");
                       return q2ParaIndicators(p.qb, in);
                     },
                     "",
                     [&p] { ok(gen_Q2DoCodeGeneration(p.q2, nothingToDo, 0, kOwn), "gen_Q2DoCodeGeneration"); }};
  const Record none{nullptr, "", nullptr};
  struct Change {
    const char* what;
    std::function<uint64_t()> make;
    Record record;
    const char* indicators;  // what the record carries after the change
    std::string delivered;   // what the difference run hands over
  };
  const Change changes[] = {
      {"a value of F1", [&] { return e.value(); }, para(p.f1, [&] { return e.f1In1; }), "4", cycle},
      // C1's record: its body (written with its block), its blocks, their
      // run-sequence entries.
      {"F1 renamed", [&] { return e.rename("F1X"); }, chart(p.c1), "110", "G1 C1.F1X C1.I1 S1 CYCLE"},
      {"F1 renamed back", [&] { return e.rename("F1"); }, none, "", cycle},
      // S1's own DB and the task that runs it.
      {"S1's settings", [&] { return e.settings(); }, none, "", cycle + " DB203"},
      {"F1's comment", [&] { return e.comment(); }, chart(p.c1), "110", cycle},
      {"a new block in C1 and CYCLE", [&] { return e.newBlock(); }, chart(p.c1), "111",
       "G1 C1.F1 C1.I1 S1 C1.F2 CYCLE"},
      // The input written with its connection (4) and the connection made or
      // removed at it (8); both ends' blocks: P1 (G2, DB200) and F1 (CYCLE).
      {"a connection made", [&] { return e.connect(); }, para(p.f1, [&] { return e.f1In1; }), "4 8",
       "C1.P1 G2 G1 C1.F1 C1.I1 S1 C1.F2 CYCLE DB200"},
      {"the connection removed", [&] { return e.disconnect(); }, para(p.f1, [&] { return e.f1In1; }), "4 8",
       "C1.P1 G2 G1 C1.F1 C1.I1 S1 C1.F2 CYCLE DB200"},
      {"I1 moved after F2", [&] { return e.moveI1After(e.f2); }, chart(p.c1), "001", "G1 C1.F1 S1 C1.F2 C1.I1 CYCLE"},
      {"I1 moved back", [&] { return e.moveI1After(p.f1); }, none, "", "G1 C1.F1 C1.I1 S1 C1.F2 CYCLE"},
      // S1's body DB, and S1 with its sequence DB (flags 0, 0, 1) and that
      // one sequence for the SFC generator.
      {"a step and a transition in S1", [&] { return e.stepAndTransition(); }, none, "",
       "G1 C1.F1 C1.I1 S1 C1.F2 CYCLE DB203 SFC:S1:001 sequences:1"},
      // F1's new IN3: made (24) and written with its value (4); F1 and F2 run
      // in CYCLE.
      {"SCALE with a new input", [&] { return e.typeUpdate(); }, para(p.f1, f1In3), "4 24",
       "G1 C1.F1 C1.I1 S1 C1.F2 CYCLE"},
      // C1's body lost a block; the blocks left are unaltered.
      {"F2 deleted", [&] { return e.deleteF2(); }, chart(p.c1), "100", cycle},
      // Another CPU's program: nothing of AS1 is handed over; AS2's run
      // clears its record.
      {"a value of QB", [&] { return e.q2Value(); }, qbIn1, "4", ""},
  };
  for (const Change& c : changes) {
    if (!ok(c.make(), std::string("change: ") + c.what)) continue;
    if (c.record.read) expectText(c.record.read(), c.indicators, std::string("the alteration record after ") + c.what);
    expectText(delivered(p), c.delivered, std::string("difference run after ") + c.what);
    expectText(delivered(p), "", std::string("the next difference run after ") + c.what);
    if (c.record.run) c.record.run();
    if (c.record.read)
      expectText(c.record.read(), c.record.cleared, std::string("the alteration record after the run after ") + c.what);
  }
}

void walkY5(const Plant& p) {
  g_plant = &p;
  // A generation, then a user's change: P1's input value. P1 runs in G2.
  ok(gen_Y5DoCodeGeneration(p.y5, nothingToDo, 0, kOwn), "gen_Y5DoCodeGeneration before the change");
  {
    TvObjectId in = 0;
    char value[257] = "7";
    ok(gl_ParaIdGet(p.p1, "IN1", &in, kOwn), "gl_ParaIdGet P1.IN1");
    ok(gl_ParaValueSet(in, value, 0, kOwn), "gl_ParaValueSet P1.IN1");
  }
  ok(gen_Y5DifferenceCompiler(p.y5, y5DifferenceRun, 0, kOwn), "gen_Y5DifferenceCompiler");
  expectText(delivered(p), "", "the next difference run");
  // The SFC containers.
  OutY5SfcType type;
  std::vector<std::string> names;
  expectEq(walk("gen_Y5SfcTypesGet", RES_NO_SFC_TYPE,
                [&](int32_t mode) {
                  uint64_t r = gen_Y5SfcTypesGet(mode, p.y5, &type, kOwn);
                  if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_SFC_TYPE)
                    names.push_back(field(type.name, sizeof type.name));
                  return r;
                }),
           1, "gen_Y5SfcTypesGet: types");
  expectText(joined(names), "ST1", "gen_Y5SfcTypesGet: names");
  expectEq(static_cast<int>(type.sequenceCount), 1, "gen_Y5SfcTypesGet: ST1's sequences");
  OutY5SfcTypeInstance instance;
  names.clear();
  expectEq(walk("gen_Y5SfcTypeInstancesGet", RES_NO_BLOCK,
                [&](int32_t mode) {
                  uint64_t r = gen_Y5SfcTypeInstancesGet(mode, p.sfcType, &instance, kOwn);
                  if (rms_ErrorClassGet(r) == 0 && rms_ErrorIdGet(r) != RES_NO_BLOCK)
                    names.push_back(field(instance.name, sizeof instance.name));
                  return r;
                }),
           1, "gen_Y5SfcTypeInstancesGet: instances");
  expectText(joined(names), "I1", "gen_Y5SfcTypeInstancesGet: names");
  OutY5Sfc sfc;
  std::vector<uint64_t> charts;
  walk("gen_Y5SfcsGet", RES_NO_SFC, [&](int32_t mode) {
    uint64_t r = gen_Y5SfcsGet(mode, p.y5, 0, &sfc, kOwn);
    if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_SFC) charts.push_back(sfc.chartId);
    return r;
  });
  if (charts != std::vector<uint64_t>{p.s1, p.s2}) fail("gen_Y5SfcsGet: not S1 and S2");
  for (uint64_t holder : {p.s1, p.sfcType}) {
    const std::string of = holder == p.s1 ? " of S1" : " of ST1";
    OutY5SequenceTrigger trigger;
    expectEq(walk("gen_Y5SequenceTriggersGet" + of, RES_NO_SEQUENCE,
                  [&](int32_t mode) { return gen_Y5SequenceTriggersGet(mode, holder, &trigger, kOwn); }),
             1, "gen_Y5SequenceTriggersGet" + of + ": triggers");
    expectText(field(trigger.name, sizeof trigger.name), holder == p.s1 ? "TRIG1" : "TT1",
               "gen_Y5SequenceTriggersGet" + of + ": the trigger");
    const uint64_t seq = holder == p.s1 ? p.s1Sequence : p.typeSequence;
    OutY5Step step;
    expectEq(walk("gen_Y5StepsGet" + of, RES_NO_STEP, [&](int32_t mode) { return gen_Y5StepsGet(mode, seq, &step, kOwn); }),
             2, "gen_Y5StepsGet" + of + ": steps");
    OutY5Transition transition;
    expectEq(walk("gen_Y5TransitionsGet" + of, RES_NO_TRANSITION,
                  [&](int32_t mode) { return gen_Y5TransitionsGet(mode, seq, &transition, kOwn); }),
             1, "gen_Y5TransitionsGet" + of + ": transitions");
  }
  // The sequences with their counts and triggers: S1's with its trigger at
  // byte 3 of DB202 (a BOOL, data type 1, a bit: size 0), S2's with none (its
  // trigger fields zero).
  OutY5Sequence sequence;
  expectEq(walk("gen_Y5SequencesGet of S1", RES_NO_SEQUENCE,
                [&](int32_t mode) { return gen_Y5SequencesGet(mode, p.s1, &sequence, kOwn); }),
           1, "gen_Y5SequencesGet of S1: sequences");
  expectEq(sequence.sequenceId, p.s1Sequence, "gen_Y5SequencesGet of S1: the sequence");
  expectEq(sequence.triggerId, p.s1Trigger, "gen_Y5SequencesGet of S1: the trigger");
  expectText(field(sequence.triggerName, sizeof sequence.triggerName), "TRIG1", "gen_Y5SequencesGet of S1: its name");
  expectEq(sequence.triggerDataType, 1, "gen_Y5SequencesGet of S1: the trigger's data type");
  expectEq(static_cast<int>(sequence.triggerSize), 0, "gen_Y5SequencesGet of S1: the trigger's size (a bit)");
  expectEq(static_cast<int>(sequence.triggerOffset), 3, "gen_Y5SequencesGet of S1: the trigger's byte");
  expectEq(static_cast<int>(sequence.triggerBit), 0, "gen_Y5SequencesGet of S1: the trigger's bit");
  std::memset(&sequence, 0x5A, sizeof sequence);
  expectEq(walk("gen_Y5SequencesGet of S2", RES_NO_SEQUENCE,
                [&](int32_t mode) { return gen_Y5SequencesGet(mode, p.s2, &sequence, kOwn); }),
           1, "gen_Y5SequencesGet of S2: sequences");
  expectEq(static_cast<int>(sequence.stepCount), 2, "gen_Y5SequencesGet of S2: steps");
  expectEq(static_cast<int>(sequence.transitionCount), 1, "gen_Y5SequencesGet of S2: transitions");
  expectEq(sequence.triggerId, uint64_t{0}, "gen_Y5SequencesGet of S2: no trigger");
  expectText(field(sequence.triggerName, sizeof sequence.triggerName), "", "gen_Y5SequencesGet of S2: no name");
  expectEq(sequence.triggerDataType, 0, "gen_Y5SequencesGet of S2: no data type");
  expectEq(static_cast<int>(sequence.triggerSize) + sequence.triggerOffset + sequence.triggerBit, 0,
           "gen_Y5SequencesGet of S2: no place");
  // The sequence DBs of I1: ST1's sequence, its trigger at byte 5 of DB205.
  expectEq(walk("gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1", RES_NO_SEQUENCE,
                [&](int32_t mode) { return gen_Y5SequencerDbsOfSfcTypeInstanceGet(mode, p.i1, &sequence, kOwn); }),
           1, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: DBs");
  expectEq(sequence.sequenceId, p.typeSequence, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: the sequence");
  expectEq(sequence.dbId, p.i1SeqDb, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: DB205");
  expectEq(sequence.triggerId, p.typeTrigger, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: TT1");
  expectEq(sequence.triggerDataType, 1, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: the trigger's data type");
  expectEq(static_cast<int>(sequence.triggerOffset), 5, "gen_Y5SequencerDbsOfSfcTypeInstanceGet of I1: its byte");
  // The blocks of C1 that the task runs, and the compiled blocks.
  OutY5JixBlock block;
  expectEq(walk("gen_Y5JixBlocksGetV6_0", RES_NO_BLOCK,
                [&](int32_t mode) { return gen_Y5JixBlocksGetV6_0(mode, p.c1, p.cycle, &block, kOwn); }),
           3, "gen_Y5JixBlocksGetV6_0 of C1 in CYCLE: P1 (in G2 in G1), F1, I1");
  Y5BlockRef ref;
  std::vector<std::string> fcs;
  walk("gen_Y5UserFcsGet", RES_NO_BLOCK, [&](int32_t mode) {
    uint64_t r = gen_Y5UserFcsGet(mode, p.y5, &ref, kOwn);
    if (rms_ErrorClassGet(r) == 0 && rms_ErrorIdGet(r) != RES_NO_BLOCK) fcs.push_back("FC" + std::to_string(ref.number));
    return r;
  });
  expectText(joined(fcs), "FC20 FC100 FC101 FC102", "gen_Y5UserFcsGet: SCALE's FC and those of CYCLE, G1, G2");
  for (uint64_t fc : {p.taskFc, p.g1Fc, p.g2Fc}) {
    uint64_t config = 0;
    ok(gen_Y5ConfigObjectIdGet(fc, &config, kOwn), "gen_Y5ConfigObjectIdGet of an FC");
    expectEq(config, fc == p.taskFc ? p.cycle : fc == p.g1Fc ? p.g1 : p.g2, "gen_Y5ConfigObjectIdGet of an FC");
  }
  // The full generation with its walks, then the state it leaves.
  ok(gen_Y5DoCodeGeneration(p.y5, y5Run, 0, kOwn), "gen_Y5DoCodeGeneration");
  int32_t mode = -1;
  ok(gen_Y5CodeGenerationModeCheck(p.y5, &mode, kOwn), "gen_Y5CodeGenerationModeCheck");
  expectEq(mode, 0, "code-generation mode after a full run");
  changesReachTheDifferenceRun(p);
}

int32_t q2Run(uint16_t t, intptr_t) {
  const Plant& p = *g_plant;
  OutQ2RunElement e;
  std::vector<std::string> tasks;
  walk("gen_Q2TasksGet", RES_NO_TASK, [&](int32_t mode) {
    uint64_t r = gen_Q2TasksGet(mode, p.q2, &e, t);
    if (rms_ErrorClassGet(r) == 0 && rms_ErrorIdGet(r) != RES_NO_TASK) tasks.push_back(std::to_string(e.id));
    return r;
  });
  expectEq(static_cast<int>(tasks.size()), 2, "gen_Q2TasksGet: tasks");
  std::vector<uint64_t> elements;
  walk("gen_Q2TaskElemsGet of TASK_SLOW", RES_NO_ITEM, [&](int32_t mode) {
    uint64_t r = gen_Q2TaskElemsGet(mode, p.qTask, &e, t);
    if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_ITEM) elements.push_back(e.id);
    return r;
  });
  if (elements != std::vector<uint64_t>{p.qb}) fail("gen_Q2TaskElemsGet of TASK_SLOW: not QB alone");
  TvObjectId type = 0;
  OutQ2BlockType attributes;
  std::vector<std::string> names;
  walk("gen_Q2BlockTypesGet", RES_NO_TYPE, [&](int32_t mode) {
    uint64_t r = gen_Q2BlockTypesGet(mode, p.q2, &type, &attributes, t);
    if (rms_ErrorClassGet(r) == 0 && rms_ErrorIdGet(r) != RES_NO_TYPE) names.push_back(std::to_string(type));
    return r;
  });
  expectEq(static_cast<int>(names.size()), 1, "gen_Q2BlockTypesGet: types");
  if (!names.empty()) expectText(names[0], std::to_string(p.qpid), "gen_Q2BlockTypesGet: QPID");
  return 0;
}

void walkQ2(const Plant& p) {
  g_plant = &p;
  int32_t count = -1;
  ok(gen_Q2BlocksCount(p.q2, 0, &count, kOwn), "gen_Q2BlocksCount");
  expectEq(count, 1, "gen_Q2BlocksCount");
  ok(gen_Q2DoCodeGeneration(p.q2, q2Run, 0, kOwn), "gen_Q2DoCodeGeneration");
}

void walkIec(const Plant& p) {
  TvObjectId id = 0;
  int32_t kind = 0;
  expectEq(walk("iec_BlockTypesGet", RES_NO_ITEM,
                [&](int32_t mode) { return iec_BlockTypesGet(mode, ISEL_ALL, p.y5, &id, &kind, kOwn); }),
           3, "iec_BlockTypesGet: PID, SCALE and ST1");
  expectEq(walk("iec_ChartsGet", RES_NO_ITEM,
                [&](int32_t mode) { return iec_ChartsGet(mode, ISEL_ALL, p.y5, &id, &kind, kOwn); }),
           3, "iec_ChartsGet: C1, S1 and S2");
  uint8_t state[64] = {};
  expectEq(walk("iec_JixBlocksGet", RES_NO_ITEM,
                [&](int32_t mode) { return iec_JixBlocksGet(mode, ISEL_ALL, p.c1, state, &id, &kind, kOwn); }),
           3, "iec_JixBlocksGet: P1, F1 and I1");
  expectEq(walk("iec_TasksGet", RES_NO_ITEM, [&](int32_t mode) { return iec_TasksGet(mode, p.y5, &id, kOwn); }), 5,
           "iec_TasksGet: the five tasks of a Y5 CPU");
  expectEq(walk("iec_TaskElementsGet of CYCLE (groups)", RES_NO_ITEM,
                [&](int32_t mode) { return iec_TaskElementsGet(mode, ISEL_PROC_GROUPS, p.cycle, &id, &kind, kOwn); }),
           1, "iec_TaskElementsGet of CYCLE: groups");
  expectEq(walk("iec_ProcessingGroupBlocksGet of G2", RES_NO_ITEM,
                [&](int32_t mode) { return iec_ProcessingGroupBlocksGet(mode, ISEL_ALL, p.g2, &id, &kind, kOwn); }),
           1, "iec_ProcessingGroupBlocksGet of G2");
  // G1 runs G2 and nothing of its own: the IEC view knows a group only as an
  // entry of a task and refuses the nested G2 as inconsistent.
  {
    const uint64_t r = iec_ProcessingGroupBlocksGet(MODE_FIRST, ISEL_ALL, p.g1, &id, &kind, kOwn);
    expectEq(rms_ErrorIdGet(r), RES_DB_INCONSISTENT, "iec_ProcessingGroupBlocksGet of G1 (holding G2)");
    expectEq(static_cast<unsigned>(rms_ErrorLocationGet(r)), 8u, "iec_ProcessingGroupBlocksGet of G1: location");
  }
  TvObjectId task = 0;
  ok(iec_ProcessingGroupTaskGet(p.g1, &task, kOwn), "iec_ProcessingGroupTaskGet of G1");
  expectEq(task, p.cycle, "iec_ProcessingGroupTaskGet of G1");
  {
    const uint64_t r = iec_ProcessingGroupTaskGet(p.g2, &task, kOwn);
    expectEq(rms_ErrorIdGet(r), RES_DB_INCONSISTENT, "iec_ProcessingGroupTaskGet of G2 (in G1)");
    expectEq(static_cast<unsigned>(rms_ErrorLocationGet(r)), 3u, "iec_ProcessingGroupTaskGet of G2: location");
  }
  // AS2's data is kept as V7.0.0.
  char version[81] = {};
  ok(gl_DataVersionGet(p.qb, version, kOwn), "gl_DataVersionGet of QB");
  expectText(version, "V7.0.0", "gl_DataVersionGet of QB");
  ok(gl_DataVersionGet(p.p1, version, kOwn), "gl_DataVersionGet of P1");
  expectText(version, "V8.0.5", "gl_DataVersionGet of P1");
}

void walkLists(const Plant& p) {
  OutLstPoBlockDb po;
  std::vector<std::string> dbs;
  walk("lst_PO_BlocksAndDBsGet", RES_NO_ITEM, [&](int32_t mode) {
    uint64_t r = lst_PO_BlocksAndDBsGet(mode, p.y5, &po, kOwn);
    if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_ITEM) dbs.push_back(field(po.dbName, sizeof po.dbName));
    return r;
  });
  expectText(joined(dbs), "DB200 DB201 DB203 DB204 DB300 DB301", "lst_PO_BlocksAndDBsGet");
  TvObjectId id = 0;
  expectEq(walk("lst_ProcessingGroupsGet", RES_NO_ITEM,
                [&](int32_t mode) { return lst_ProcessingGroupsGet(mode, p.y5, &id, kOwn); }),
           2, "lst_ProcessingGroupsGet: G1 and G2");
  expectEq(walk("lst_SfcsGet", RES_NO_ITEM, [&](int32_t mode) { return lst_SfcsGet(mode, p.y5, &id, kOwn); }), 2,
           "lst_SfcsGet: S1 and S2");
  expectEq(walk("lst_BlockTypeBlocksGet of ST1", RES_NO_ITEM,
                [&](int32_t mode) { return lst_BlockTypeBlocksGet(mode, p.sfcType, &id, kOwn); }),
           1, "lst_BlockTypeBlocksGet of ST1");
  expectEq(walk("lst_ProcessingGroupBlocksGet of G2", RES_NO_ITEM,
                [&](int32_t mode) { return lst_ProcessingGroupBlocksGet(mode, p.g2, &id, kOwn); }),
           1, "lst_ProcessingGroupBlocksGet of G2");
}

void walkExchange(const Plant& p) {
  TvObjectId chart = 0;
  OutIeaChart out;
  std::vector<std::string> names;
  walk("iea_ChartsGet of AREA1", RES_NO_CHART, [&](int32_t mode) {
    uint64_t r = iea_ChartsGet(mode, p.folder, &chart, &out, kOwn);
    if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_CHART) names.push_back(field(out.name, sizeof out.name));
    return r;
  });
  expectText(joined(names), "C1", "iea_ChartsGet of AREA1");
  TvObjectId object = 0;
  OutIeaJixObject jix;
  expectEq(walk("iea_JixObjectsGet of C1", RES_NO_BLOCK,
                [&](int32_t mode) { return iea_JixObjectsGet(mode, p.c1, 0, &object, &jix, kOwn); }),
           3, "iea_JixObjectsGet of C1");
}

// A control module of C1 (placed in AREA1), walked by the isa_ readers.
void controlModule(const Plant& p) {
  CtrlEle ele;
  std::memset(&ele, 0, sizeof ele);
  ele.kind = COK_CTRL_MODULE;
  std::strcpy(ele.name, "CM1");
  TvObjectId module = 0;
  if (!ok(isa_CtrlObjectCreate(0, p.c1, &ele, &module, kOwn), "isa_CtrlObjectCreate CM1")) return;
  std::vector<uint64_t> modules;
  std::vector<std::string> names;
  walk("isa_CtrlEleGet of C1", RES_NO_ITEM, [&](int32_t mode) {
    CtrlEle e;
    std::memset(&e, 0, sizeof e);
    TvObjectId id = 0;
    uint64_t r = isa_CtrlEleGet(mode, 0, p.c1, &e, &id, kOwn);
    if (rms_ErrorIdGet(r) == 0 || rms_ErrorIdGet(r) == RES_LAST_ITEM) {
      modules.push_back(id);
      names.push_back(field(e.name, sizeof e.name));
    }
    return r;
  });
  if (modules != std::vector<uint64_t>{module}) fail("isa_CtrlEleGet of C1: not CM1 alone");
  expectText(joined(names), "CM1", "isa_CtrlEleGet of C1: names");
  CtrlModuleAttr attr;
  std::memset(&attr, 0, sizeof attr);
  ok(isa_CtrlModuleAttrGet(module, &attr, kOwn), "isa_CtrlModuleAttrGet CM1");
  TvObjectId chart = 0;
  ok(isa_ChartIdFromCtrlObjectGet(module, &chart, kOwn), "isa_ChartIdFromCtrlObjectGet CM1");
  expectEq(chart, p.c1, "isa_ChartIdFromCtrlObjectGet CM1");
  char path[ISA_PATH_SIZE] = {};
  ok(isa_CtrlPathGet(module, 0, path, kOwn), "isa_CtrlPathGet CM1");
  if (std::string(path).find("CM1") == std::string::npos) fail("isa_CtrlPathGet CM1: " + std::string(path));
}

// P1's output feeds the input IN1 of XB on a third CPU AS3 (Y5): the
// connection is read from both CPUs and by the IEC view.
void crossCpu(const Plant& p) {
  const uint64_t as3 = makeCpu(p.project, "AS3", CF_Y5);
  if (!as3) return;
  const uint64_t type = makeY5Type(as3, "PID", 1, 12);
  const uint64_t x1 = makeChart(as3, 0, "X1", 1);
  const uint64_t xb = makeBlock(x1, type, "XB", 1);
  TvObjectId out = 0, in = 0, connection = 0;
  ok(gl_ParaIdGet(p.p1, "OUT", &out, kOwn), "gl_ParaIdGet P1.OUT");
  ok(gl_ParaIdGet(xb, "IN1", &in, kOwn), "gl_ParaIdGet XB.IN1");
  InParaConnect request;
  std::memset(&request, 0, sizeof request);
  request.kind = 11;  // an output of one Y5 CPU to an input of another
  if (!ok(jix_ParaConnectSet(in, out, &request, nullptr, &connection, kOwn), "jix_ParaConnectSet P1.OUT to XB.IN1"))
    return;
  for (uint64_t cpu : {p.y5, as3}) {
    const std::string of = cpu == p.y5 ? " of AS1" : " of AS3";
    std::vector<uint64_t> objects, related;
    walk("gl_ExternConnectionsGet" + of, RES_NO_ITEM, [&](int32_t mode) {
      OutExternConnection r;
      std::memset(&r, 0, sizeof r);
      TvObjectId object = 0, relatedCpu = 0;
      uint64_t w = gl_ExternConnectionsGet(mode, cpu, &r, 0, &object, &relatedCpu, kOwn);
      if (rms_ErrorIdGet(w) == 0) objects.push_back(object), related.push_back(relatedCpu);
      return w;
    });
    if (objects != std::vector<uint64_t>{cpu == p.y5 ? in : out} || related != std::vector<uint64_t>{cpu == p.y5 ? as3 : p.y5})
      fail("gl_ExternConnectionsGet" + of + ": not the other end alone");
    std::vector<std::string> partners;
    walk("gl_ExternCpuConnectionsGet" + of, RES_NO_ITEM, [&](int32_t mode) {
      OutExternCpuConnection r;
      std::memset(&r, 0, sizeof r);
      uint64_t w = gl_ExternCpuConnectionsGet(mode, cpu, &r, 0, kOwn);
      if (rms_ErrorIdGet(w) == 0)
        partners.push_back(field(r.otherCpu, sizeof r.otherCpu) + ":" + std::to_string(r.leaving) + "/" +
                           std::to_string(r.entering));
      return w;
    });
    expectText(joined(partners), cpu == p.y5 ? "AS3:1/0" : "AS1:0/1", "gl_ExternCpuConnectionsGet" + of);
  }
  TvObjectId source = 0;
  int32_t kind = 0, connClass = 0, inverted = 0;
  const uint64_t r = iec_SourcesGet(MODE_FIRST, in, &source, &kind, &connClass, &inverted, kOwn);
  expectEq(rms_ErrorIdGet(r), static_cast<uint32_t>(RES_LAST_ITEM), "iec_SourcesGet of XB.IN1: one source");
  expectEq(source, out, "iec_SourcesGet of XB.IN1: P1.OUT");
}

}  // namespace

// A block moved into a chart that holds one of its name is given a free name,
// and the move hands over the server's message list telling of it: read as
// <talvex/messages.h> lays it out, up to its empty entry, and freed with
// _gl_MemoryDeallocate.
void messageList(const Plant& p) {
  const uint64_t as4 = makeCpu(p.project, "AS4", CF_Y5);
  if (!as4) return;
  const uint64_t type = makeY5Type(as4, "SCALE", 2, 20);
  const uint64_t m1 = makeChart(as4, 0, "M1", 1), m2 = makeChart(as4, 0, "M2", 1);
  const uint64_t moved = makeBlock(m1, type, "MA", 1);
  makeBlock(m2, type, "MA", 1);
  if (!ok(gl_ObjectSelect(1, moved, kOwn), "gl_ObjectSelect M1.MA")) return;
  intptr_t messages = 0;
  const uint64_t r = jix_BlocksMove(m1, m2, &messages, kOwn);
  expectEq(rms_ErrorIdGet(r), static_cast<uint32_t>(RES_DONE_WITH_NOTICE), "jix_BlocksMove M1.MA into M2: " + wordText(r));
  if (!messages) {
    fail("jix_BlocksMove M1.MA into M2: no message list");
    return;
  }
  char name[GL_OBJECT_NAME_SIZE] = {};
  ok(gl_ObjectNameGet(moved, name, kOwn), "gl_ObjectNameGet of the moved block");
  std::vector<std::pair<uint64_t, std::string>> told;
  for (const TvMessage* m = reinterpret_cast<const TvMessage*>(messages); m->text[0]; ++m)
    told.emplace_back(m->object, std::string(m->text, strnlen(m->text, sizeof m->text)));
  const uint64_t freed = _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));
  expectEq(rms_ErrorIdGet(freed), 0u, "_gl_MemoryDeallocate of the message list");
  if (told.size() != 1 || told[0].first != moved || told[0].second != std::string("block MA is named ") + name) {
    std::string got;
    for (const auto& m : told) got += " [" + hex(m.first) + " " + m.second + "]";
    fail("jix_BlocksMove's message list: expected [" + hex(moved) + " block MA is named " + name + "], got" + got);
  }
}

int main() {
  if (!ok(gl_TaskConnect(""), "gl_TaskConnect")) return 1;
  Plant p;
  if (!build(p)) {
    std::fprintf(stderr, "installed platform program: the program could not be built\n");
    return 1;
  }
  std::printf("built\n");
  walkY5(p);
  walkQ2(p);
  walkIec(p);
  walkLists(p);
  walkExchange(p);
  controlModule(p);
  crossCpu(p);
  messageList(p);
  if (g_failures) std::fprintf(stderr, "installed platform program: %d checks failed\n", g_failures);
  return g_failures ? 1 : 0;
}
