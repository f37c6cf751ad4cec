// A client of the installed library that connects two Y5 CPUs as an
// engineering tool does and walks what the connection brings as the code
// generator and the communication tools walk it.
//
// The project holds the Y5 CPUs SENDER and RECEIVER. SENDER's block S1 (type
// SEND_T, chart CS) runs in its task TIMED_100MS, RECEIVER's block R1 (type
// RECV_T, chart CR) in its task TIMED_500MS. S1's outputs OUT (REAL) and OUT2
// (INT) feed R1's inputs IN1 and IN2 across the CPUs. The walks: the IK
// information of both CPUs, the master DB's configurations, the send header
// and blocks of SENDER, the receive header and blocks of RECEIVER, the
// partner CPU and the object of a DB, the OB behaviour, the open connections,
// the pairs of communication OBs and the consistency check; then S1 moves to
// TIMED_1S, and the connections are removed one after the other.
//
// A second project holds three Y5 CPUs A, B and C that keep the share of
// communication a new CPU starts with. A's block S1 runs in TIMED_500MS (OB31),
// its block S2 in the runtime group GA of TIMED_1S (OB32); B's block R1 runs
// in TIMED_1S (OB32), R2 in the cyclic interrupt task CYC_B (OB35) made for
// it; C's block X1 runs in CYCLE (OB1). S1 sends OUT and OUT2 to R1, S2 sends
// OUT to R2, X1 sends OUT to S1's input IN. The compiler's instance DBs of
// the blocks (DB10, DB11 on A, DB20, DB21 on B, an element per parameter) are
// made through the installed platform headers. A full generation of each CPU
// walks its DBs and their elements, run sequences and SFC charts and counts
// them; the communication readers answer as their functions are documented,
// C's with the refusals an object in OB1 brings; then a value changes, a
// block S3 with its DB12 comes, a connection goes, SA_T loses OUT2, S1 moves
// to TIMED_1S, R2 moves to TIMED_1S and CYC_B is deleted: each difference run
// hands over the DBs with their new, altered and deleted elements, and the
// readers follow each change.
//
// Every check prints what it expected and what it got when it fails; the
// program answers 1 when any failed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <talvex/platform/server.h>
#include <talvex/talvex.h>

namespace {

const uint16_t kOwn = TV_OWN_TRANSACTION;
int g_failures = 0;

void fail(const std::string& what) {
  ++g_failures;
  std::fprintf(stderr, "installed comm program: %s\n", what.c_str());
}

std::string hex(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
  return b;
}

bool ok(uint64_t r, const std::string& what) {
  if (rms_ErrorIdGet(r) == 0) return true;
  fail(what + ": error " + hex(rms_ErrorIdGet(r)) + " at location " + std::to_string(rms_ErrorLocationGet(r)));
  return false;
}

template <typename T>
void expectEq(const T& got, const T& want, const std::string& what) {
  if (!(got == want)) fail(what + ": expected " + std::to_string(want) + ", got " + std::to_string(got));
}

uint64_t makeCpu(uint64_t project, const char* name) {
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  ok(gl_CpuCreate(project, 0, name, &info, &cpu, kOwn), std::string("gl_CpuCreate ") + name);
  ok(jix_ErrorRepair(cpu, kOwn), std::string("jix_ErrorRepair ") + name);
  ok(gl_Y5IKCommunicationPercentSet(cpu, 100, kOwn), std::string("gl_Y5IKCommunicationPercentSet ") + name);
  return cpu;
}

uint64_t makeChart(uint64_t cpu, const char* name) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.kind = 1;
  TvObjectId chart = 0;
  ok(gl_ChartCreate(cpu, 0, &in, &chart, kOwn), std::string("gl_ChartCreate ") + name);
  return chart;
}

// A Y5 function-block type from an interface list: the header, then the
// parameters (kinds TEK_INPUT or TEK_OUTPUT, data types of the type lists).
struct Pin {
  const char* name;
  int32_t kind;
  int32_t dataType;
  const char* value;
};
std::vector<TypeInterfaceEntry> interfaceOf(const char* name, uint16_t number, const std::vector<Pin>& pins) {
  std::vector<TypeInterfaceEntry> list(pins.size() + 1);
  std::memset(static_cast<void*>(list.data()), 0, list.size() * sizeof(TypeInterfaceEntry));
  list[0].kind = TEK_HEADER;
  std::strncpy(list[0].name, name, 24);
  list[0].dataType = 1;
  list[0].u.header.resKind = 1;
  list[0].u.header.resNumber = number;
  list[0].u.header.flag465 = 1;
  for (size_t i = 0; i < pins.size(); ++i) {
    list[i + 1].kind = pins[i].kind;
    std::strncpy(list[i + 1].name, pins[i].name, 24);
    list[i + 1].dataType = pins[i].dataType;
    std::strcpy(list[i + 1].u.para.value, pins[i].value);
  }
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
  return list;
}
uint64_t makeType(uint64_t cpu, const char* name, uint16_t number, const std::vector<Pin>& pins) {
  std::vector<TypeInterfaceEntry> list = interfaceOf(name, number, pins);
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  TvObjectId type = 0;
  ok(typ_Y5BlockTypeCreate(cpu, family, list.data(), &type, kOwn), std::string("typ_Y5BlockTypeCreate ") + name);
  return type;
}
// The type of that name given a new interface; its blocks follow.
void updateType(uint64_t cpu, const char* name, uint16_t number, const std::vector<Pin>& pins) {
  std::vector<TypeInterfaceEntry> list = interfaceOf(name, number, pins);
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  TvObjectId type = 0;
  intptr_t messages = 0;
  ok(typ_Y5BlockTypeUpdate(cpu, family, list.data(), &type, &messages, kOwn),
     std::string("typ_Y5BlockTypeUpdate ") + name);
  if (messages) _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));
}

uint64_t makeBlock(uint64_t chart, uint64_t type, const char* name) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.posX = 10;
  in.posY = 10;
  JixBlockCreateResult made;
  std::memset(&made, 0, sizeof made);
  ok(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &made, kOwn), std::string("jix_BlockCreate ") + name);
  return made.block;
}

uint64_t para(uint64_t block, const char* name) {
  TvObjectId p = 0;
  ok(gl_ParaIdGet(block, name, &p, kOwn), std::string("gl_ParaIdGet ") + name);
  return p;
}

uint64_t task(uint64_t cpu, const char* name) {
  TvObjectId t = 0;
  ok(gl_AsTaskIdGet(cpu, name, &t, kOwn), std::string("gl_AsTaskIdGet ") + name);
  return t;
}

void attach(uint64_t block, uint64_t container) {
  const uint64_t ids[1] = {block};
  const RunSeqObjectList list = {ids, 1};
  ok(gl_RunSeqElemsAttach(&list, container, 0, kOwn), "gl_RunSeqElemsAttach");
}

// The IK information of a CPU: per configuration the sending and receiving
// ends of each OB slot.
struct Info {
  uint16_t records = 0, ends = 0;
  std::vector<IkTaskConnectionInfo> list;
};
Info infoOf(uint64_t cpu, const std::string& of) {
  Info i;
  GlIkTaskConnectionVector v;
  uint16_t index = 0;
  int32_t capacity = 0, load = 0, complete = 0;
  ok(gld_Y5IKTaskConnectionsInformationGet(cpu, &i.records, &i.ends, &capacity, &load, &complete, &index, &v, kOwn),
     "gld_Y5IKTaskConnectionsInformationGet" + of);
  for (int32_t k = 0; k < v.Size(); ++k) i.list.push_back(v.At(k));
  return i;
}
int endsIn(const Info& i, int slot, bool sending) {
  if (i.list.empty() || slot < 0 || slot > 8) return -1;
  return sending ? i.list[0].tasks[slot].sendingEnds : i.list[0].tasks[slot].receivingEnds;
}
// The slot of a task's OB in the IK information: the entry named after it.
int slotOf(const Info& i, bool sending) {
  if (i.list.empty()) return -1;
  for (int s = 0; s < 9; ++s)
    if ((sending ? i.list[0].tasks[s].sendingEnds : i.list[0].tasks[s].receivingEnds) != 0) return s;
  return -1;
}

struct Master {
  uint16_t number = 0;
  uint64_t id = 0;
  std::vector<OutY5IkMasterDbBlock> blocks;
  std::vector<OutY5IkMasterDbBlockIds> ids;
};
Master masterOf(uint64_t cpu, const std::string& of) {
  Master m;
  ok(gl_Y5MasterDbGet(cpu, &m.number, &m.id, kOwn), "gl_Y5MasterDbGet" + of);
  if (!m.id) return m;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutY5IkMasterDbBlock b;
    OutY5IkMasterDbBlockIds ids;
    std::memset(&b, 0, sizeof b);
    std::memset(&ids, 0, sizeof ids);
    const uint64_t r = gen_Y5IkMasterDbBlocksGet(m.id, mode, &b, &ids, kOwn);
    if (rms_ErrorIdGet(r) == 35) break;
    if (rms_ErrorIdGet(r) != 0 && rms_ErrorIdGet(r) != 165) {
      ok(r, "gen_Y5IkMasterDbBlocksGet" + of);
      break;
    }
    m.blocks.push_back(b);
    m.ids.push_back(ids);
    if (rms_ErrorIdGet(r) == 165) break;
  }
  return m;
}

bool connect(uint64_t sink, uint64_t source, const std::string& what) {
  InParaConnect request;
  std::memset(&request, 0, sizeof request);
  request.kind = 11;  // an output of one Y5 CPU to an input of another
  TvObjectId made = 0;
  return ok(jix_ParaConnectSet(sink, source, &request, nullptr, &made, kOwn), "jix_ParaConnectSet " + what);
}

// ---- Three CPUs ------------------------------------------------------------------

// What a full generation run of one CPU walked.
struct Run {
  uint64_t cpu = 0;
  int runObjects = 0;
  std::vector<OutY5DbInfo> dbs;
  int32_t counted = -1;
  int sfcs = -1;
  int elements = 0;
};
Run* g_run = nullptr;

int32_t runObjectSeen(uint16_t, const OutRunSeqElement*) {
  ++g_run->runObjects;
  return 0;
}
int32_t dbSeen(uint16_t, const OutY5DbInfo* db) {
  g_run->dbs.push_back(*db);
  return 0;
}

// The generator's side of a full run: every walk succeeds.
int32_t fullRun(uint16_t t, intptr_t) {
  Run& r = *g_run;
  const std::string of = " in the full run of CPU " + hex(r.cpu);
  ok(gen_Y5ObjectsTravers(r.cpu, 0, runObjectSeen, t), "gen_Y5ObjectsTravers" + of);
  ok(gen_Y5DbsTravers(r.cpu, 1, 1, dbSeen, t), "gen_Y5DbsTravers" + of);
  ok(gen_Y5ObjectsCount(r.cpu, 0, &r.counted, t), "gen_Y5ObjectsCount" + of);
  for (const OutY5DbInfo& db : r.dbs) {
    OutY5DbElem element;
    for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const uint64_t w = gen_Y5DbElemsGet(mode, db.dbId, &element, 0, t);
      if (rms_ErrorIdGet(w) == RES_NO_ITEM) break;
      if (rms_ErrorIdGet(w) != RES_LAST_ITEM && !ok(w, "gen_Y5DbElemsGet of DB" + std::to_string(db.dbNumber) + of))
        break;
      ++r.elements;
      if (rms_ErrorIdGet(w) == RES_LAST_ITEM) break;
    }
  }
  OutY5Sfc sfc;
  r.sfcs = 0;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const uint64_t w = gen_Y5SfcsGet(mode, r.cpu, 0, &sfc, t);
    if (rms_ErrorIdGet(w) == RES_NO_SFC) break;
    if (!ok(w, "gen_Y5SfcsGet" + of)) break;
    ++r.sfcs;
    if (rms_ErrorIdGet(w) == RES_LAST_SFC) break;
  }
  return 0;
}

Run generate(uint64_t cpu, const std::string& name) {
  Run r;
  r.cpu = cpu;
  g_run = &r;
  ok(gen_Y5DoCodeGeneration(cpu, fullRun, 0, kOwn), "gen_Y5DoCodeGeneration of " + name);
  g_run = nullptr;
  return r;
}

// The DB kinds a full run delivered, in its order.
std::string kindsOf(const Run& r) {
  std::string out;
  for (const OutY5DbInfo& db : r.dbs) out += (out.empty() ? "" : " ") + std::to_string(db.dbKind);
  return out;
}

void expectText(const std::string& got, const std::string& want, const std::string& what) {
  if (got != want) fail(what + ": expected \"" + want + "\", got \"" + got + "\"");
}

// A runtime group made in a task.
uint64_t makeGroup(uint64_t task, const char* name) {
  GroupAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  std::strcpy(attributes.name, name);
  attributes.reduction = 1;
  TvObjectId group = 0;
  uint16_t attribute = 0;
  ok(gl_GroupCreate(task, 0, &attributes, &group, &attribute, kOwn), std::string("gl_GroupCreate ") + name);
  return group;
}

// The configuration of a CPU paired with a partner CPU: the entries of its
// master DB block, its send and receive DBs.
struct Pair {
  OutY5IkMasterDbBlock block;
  OutY5IkMasterDbBlockIds ids;
  uint64_t sendDb = 0, receiveDb = 0;
};
Pair pairOf(const Master& m, uint64_t partnerCpu, const std::string& what) {
  Pair p;
  std::memset(&p.block, 0, sizeof p.block);
  std::memset(&p.ids, 0, sizeof p.ids);
  for (size_t i = 0; i < m.blocks.size(); ++i) {
    uint64_t cpu = 0;
    ok(gen_Y5IkPartnerCpuIdGet(m.ids[i].ids[1], &cpu, kOwn), "gen_Y5IkPartnerCpuIdGet " + what);
    if (cpu != partnerCpu) continue;
    p.block = m.blocks[i];
    p.ids = m.ids[i];
    p.sendDb = m.ids[i].ids[1];     // entry 0
    p.receiveDb = m.ids[i].ids[0];  // entry 7
    return p;
  }
  fail(what + ": no configuration paired with CPU " + hex(partnerCpu));
  return p;
}

// The OB numbers a header holds per slot (OB30 to OB38), "first+length" each,
// "-" for an empty slot.
std::string slots(const OutY5IkDbHeader& h) {
  std::string out;
  for (int s = 0; s < 9; ++s)
    out += (s ? " " : "") + (h.second[s] ? std::to_string(h.first[s]) + "+" + std::to_string(h.second[s]) : "-");
  return out;
}
std::string sendHeader(uint64_t db, const std::string& what) {
  OutY5IkDbHeader h;
  OutY5IkDbHeaderIds ids;
  std::memset(&h, 0, sizeof h);
  std::memset(&ids, 0, sizeof ids);
  ok(gen_Y5IkSendDbHeaderGet(db, &h, &ids, kOwn), "gen_Y5IkSendDbHeaderGet " + what);
  return slots(h);
}
std::string receiveHeader(uint64_t db, const std::string& what) {
  OutY5IkDbHeader h;
  OutY5IkDbHeaderIds ids;
  std::memset(&h, 0, sizeof h);
  std::memset(&ids, 0, sizeof ids);
  ok(gen_Y5IkRcvDbHeaderGet(db, &h, &ids, kOwn), "gen_Y5IkRcvDbHeaderGet " + what);
  return slots(h);
}
// The ends per OB slot of a CPU's configuration with a partner: "s<n>" sending,
// "r<n>" receiving, "-" none.
std::string endsText(const IkTaskConnectionInfo& info) {
  std::string out;
  for (int s = 0; s < 9; ++s) {
    const IkTaskConnectionEntry& e = info.tasks[s];
    std::string slot = e.sendingEnds ? "s" + std::to_string(e.sendingEnds) : "";
    if (e.receivingEnds) slot += "r" + std::to_string(e.receivingEnds);
    out += (s ? " " : "") + (slot.empty() ? std::string("-") : slot);
  }
  return out;
}
// The OB numbers of a master DB's header after the server determined the
// behaviour of the CPU's OBs.
std::string masterHeader(uint64_t cpu, uint64_t master, const std::string& what) {
  ok(gen_Y5ObsIKBehaviorDetermine(cpu, kOwn), "gen_Y5ObsIKBehaviorDetermine " + what);
  OutY5IkMasterDbHeader h;
  std::memset(&h, 0x5A, sizeof h);
  ok(gen_Y5IkMasterDbHeaderGet(master, &h, kOwn), "gen_Y5IkMasterDbHeaderGet " + what);
  std::string out;
  for (uint8_t ob : h.obNumbers)
    if (ob) out += (out.empty() ? "" : " ") + std::to_string(ob);
  return out;
}
// The pairs of communication OBs of a CPU: "<sending OB>/<interval>><receiving
// OB>/<interval>" per record.
std::string obPairs(uint64_t cpu, const std::string& what) {
  GenIkObInfoVector pairs;
  uint16_t count = 0;
  ok(gen_Y5IKSendRcvOBInfoGet(cpu, &count, &pairs, kOwn), "gen_Y5IKSendRcvOBInfoGet " + what);
  std::string out;
  for (uint16_t i = 0; i < count; ++i) {
    const OutY5IkObInfo& r = pairs.At(i);
    out += (out.empty() ? "" : ", ") + std::to_string(r.sendObNumber) + "/" + std::to_string(r.sendInterval) + ">" +
           std::to_string(r.receiveObNumber) + "/" + std::to_string(r.receiveInterval);
    if ((r.sendObNumber != 0) != (r.sendOb != 0) || (r.receiveObNumber != 0) != (r.receiveOb != 0))
      fail("gen_Y5IKSendRcvOBInfoGet " + what + ": an OB number without its OB");
  }
  return out;
}
// A refusal as documented: the code and the location.
void expectRefusal(uint64_t r, uint32_t id, uint32_t location, const std::string& what) {
  if (rms_ErrorIdGet(r) != id || rms_ErrorLocationGet(r) != location)
    fail(what + ": expected " + hex(id) + " at " + std::to_string(location) + ", got " + hex(rms_ErrorIdGet(r)) +
         " at " + std::to_string(rms_ErrorLocationGet(r)));
}

// What a difference run hands over.
std::string g_delivered;
// Each delivered DB with the elements the difference mode hands over:
// "DB<number>" for a DB without any, else "DB<number>:<name>=<state>,...".
std::vector<uint64_t> g_deliveredDbs;
int32_t deliveredDb(uint16_t t, const OutY5DbInfo* db) {
  g_delivered += (g_delivered.empty() ? "" : " ") + ("DB" + std::to_string(db->dbNumber));
  g_deliveredDbs.push_back(db->dbId);
  OutY5DbElem element;
  std::string elements;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const uint64_t w = gen_Y5DbElemsGet(mode, db->dbId, &element, 1, t);
    if (rms_ErrorIdGet(w) == RES_NO_ITEM) break;
    if (rms_ErrorIdGet(w) != RES_LAST_ITEM && !ok(w, "gen_Y5DbElemsGet in difference mode of DB" +
                                                         std::to_string(db->dbNumber)))
      break;
    elements += (elements.empty() ? ":" : ",") + std::string(element.name) + "=" + std::to_string(element.state);
    if (rms_ErrorIdGet(w) == RES_LAST_ITEM) break;
  }
  g_delivered += elements;
  return 0;
}
int32_t deliveredRunObject(uint16_t, const OutRunSeqElement*) { return 0; }
uint64_t g_diffCpu = 0;
int32_t differenceRun(uint16_t t, intptr_t) {
  ok(gen_Y5DifferenceRunningSeqCodeGenerator(g_diffCpu, deliveredRunObject, t),
     "gen_Y5DifferenceRunningSeqCodeGenerator");
  ok(gen_Y5DifferenceDbCodeGenerator(g_diffCpu, 1, 1, deliveredDb, t), "gen_Y5DifferenceDbCodeGenerator");
  return 0;
}
// A difference run of a CPU, then the load of the DBs it handed over (which
// starts their elements' states afresh): what it handed over.
std::string differences(uint64_t cpu, const std::string& what) {
  g_delivered.clear();
  g_deliveredDbs.clear();
  g_diffCpu = cpu;
  ok(gen_Y5DifferenceCompiler(cpu, differenceRun, 0, kOwn), "gen_Y5DifferenceCompiler " + what);
  for (uint64_t db : g_deliveredDbs) ok(gen_Y5BlockLoad(db, kOwn), "gen_Y5BlockLoad " + what);
  return g_delivered;
}

void threeCpus() {
  TvObjectId project = 0;
  ok(gl_ProjectCreate(0, "COMM3", 0, kOwn), "gl_ProjectCreate COMM3");
  ok(gl_ProjectIdGet("COMM3", project, kOwn), "gl_ProjectIdGet COMM3");
  uint64_t cpus[3] = {};
  const char* names[3] = {"AS_A", "AS_B", "AS_C"};
  for (int i = 0; i < 3; ++i) {
    CpuCreateInfo info{CF_Y5, 0};
    ok(gl_CpuCreate(project, 0, names[i], &info, &cpus[i], kOwn), std::string("gl_CpuCreate ") + names[i]);
    ok(jix_ErrorRepair(cpus[i], kOwn), std::string("jix_ErrorRepair ") + names[i]);
    int32_t percent = -1;
    ok(gld_Y5IKCommunicationPercentGet(cpus[i], &percent, kOwn),
       std::string("gld_Y5IKCommunicationPercentGet ") + names[i]);
    expectEq(percent, 100, std::string("communication share of the new CPU ") + names[i]);
  }
  const uint64_t a = cpus[0], b = cpus[1], c = cpus[2];
  const uint64_t typeA = makeType(a, "SA_T", 100,
                                  {{"IN", TEK_INPUT, EDT_REAL, "0.0"},
                                   {"OUT", TEK_OUTPUT, EDT_REAL, "0.0"},
                                   {"OUT2", TEK_OUTPUT, EDT_INT, "0"}});
  const uint64_t typeB =
      makeType(b, "RB_T", 101, {{"IN1", TEK_INPUT, EDT_REAL, "0.0"}, {"IN2", TEK_INPUT, EDT_INT, "0"}});
  const uint64_t typeC = makeType(c, "SC_T", 102, {{"OUT", TEK_OUTPUT, EDT_REAL, "0.0"}});
  const uint64_t chartA = makeChart(a, "CA"), chartB = makeChart(b, "CB");
  const uint64_t s1 = makeBlock(chartA, typeA, "S1"), s2 = makeBlock(chartA, typeA, "S2");
  const uint64_t r1 = makeBlock(chartB, typeB, "R1"), r2 = makeBlock(chartB, typeB, "R2");
  const uint64_t x1 = makeBlock(makeChart(c, "CC"), typeC, "X1");
  const uint64_t a500 = task(a, "TIMED_500MS"), a1s = task(a, "TIMED_1S"), b1s = task(b, "TIMED_1S");
  Y5TaskCreateRecord cyclic;
  std::memset(&cyclic, 0, sizeof cyclic);
  std::strcpy(cyclic.name, "CYC_B");
  cyclic.obNumber = 35;
  cyclic.priority = 1;
  cyclic.sampleTime = 2000;
  TvObjectId cycB = 0;
  ok(tsk_Y5TaskCreate(b, &cyclic, &cycB, kOwn), "tsk_Y5TaskCreate CYC_B");
  // The master DB's header lists the OBs by the priority of their tasks,
  // the faster task first: TIMED_500MS runs above TIMED_1S.
  ok(gl_AsTaskPrioritySet(a500, 5, kOwn), "gl_AsTaskPrioritySet TIMED_500MS");
  attach(s1, a500);
  attach(s2, makeGroup(a1s, "GA"));
  attach(r1, b1s);
  attach(r2, cycB);
  attach(x1, task(c, "CYCLE"));
  if (!connect(para(r1, "IN1"), para(s1, "OUT"), "S1.OUT to R1.IN1") ||
      !connect(para(r1, "IN2"), para(s1, "OUT2"), "S1.OUT2 to R1.IN2") ||
      !connect(para(r2, "IN1"), para(s2, "OUT"), "S2.OUT to R2.IN1") ||
      !connect(para(s1, "IN"), para(x1, "OUT"), "X1.OUT to S1.IN"))
    return;

  // The compiled program as the Y5 compiler leaves it (through the server):
  // an instance DB for each block of AS_A and AS_B, an element per parameter.
  struct Compiled {
    uint64_t cpu, block;
    uint16_t number;
    std::vector<const char*> paras;
    uint64_t db;
  } compiled[] = {{a, s1, 10, {"IN", "OUT", "OUT2"}, 0},
                  {a, s2, 11, {"IN", "OUT", "OUT2"}, 0},
                  {b, r1, 20, {"IN1", "IN2"}, 0},
                  {b, r2, 21, {"IN1", "IN2"}, 0}};
  {
    TvTransaction t = 0;
    if (!ok(gl_TransactionBegin(&t, kOwn), "gl_TransactionBegin of the compiled DBs")) return;
    for (Compiled& k : compiled) {
      uint64_t program = 0;
      ok(srv_ReplicationIdGet(t, k.cpu, &program), "srv_ReplicationIdGet");
      ok(srv_Y5DbCreate(t, program, k.number, 0, k.block, &k.db), "srv_Y5DbCreate DB" + std::to_string(k.number));
      uint16_t offset = 0;
      for (const char* name : k.paras) {
        uint64_t element = 0;
        ok(srv_Y5DbElementCreate(t, k.db, para(k.block, name), offset, &element),
           "srv_Y5DbElementCreate DB" + std::to_string(k.number) + " " + name);
        offset = static_cast<uint16_t>(offset + 4);
      }
    }
    if (!ok(gl_TransactionCommit(t), "gl_TransactionCommit of the compiled DBs")) return;
  }

  // A full generation of each CPU: the walks agree with the count; the
  // communication DBs are delivered with their kinds (master 4, then per
  // configuration status 11, send 5, receive 6, as their numbers come).
  struct Generated {
    uint64_t cpu;
    const char* name;
    int configurations, instanceDbs, elements;
  } generated[] = {{a, "AS_A", 2, 2, 6}, {b, "AS_B", 1, 2, 4}, {c, "AS_C", 1, 0, 0}};
  for (const Generated& g : generated) {
    const Run r = generate(g.cpu, g.name);
    const std::string of = std::string(" of ") + g.name;
    expectEq(r.counted, r.runObjects + static_cast<int>(r.dbs.size()), "gen_Y5ObjectsCount against the walks" + of);
    expectEq<int>(static_cast<int>(r.dbs.size()), g.instanceDbs + 1 + 3 * g.configurations, "DBs of the full run" + of);
    int instance = 0, master = 0, send = 0, receive = 0, status = 0;
    for (const OutY5DbInfo& db : r.dbs) {
      instance += db.dbKind == 0;
      master += db.dbKind == 4;
      send += db.dbKind == 5;
      receive += db.dbKind == 6;
      status += db.dbKind == 11;
    }
    if (instance != g.instanceDbs || master != 1 || send != g.configurations || receive != g.configurations ||
        status != g.configurations)
      fail("DB kinds of the full run" + of + ": " + kindsOf(r));
    expectEq(r.elements, g.elements, "elements of the instance DBs (none in a communication DB)" + of);
    expectEq(r.sfcs, 0, "SFC charts" + of);
  }

  // The instance DBs loaded: their elements' states start afresh.
  for (const Compiled& k : compiled) ok(gen_Y5BlockLoad(k.db, kOwn), "gen_Y5BlockLoad DB" + std::to_string(k.number));

  // The master DBs and the configurations they describe.
  const Master ma = masterOf(a, " of AS_A"), mb = masterOf(b, " of AS_B"), mc = masterOf(c, " of AS_C");
  expectEq<size_t>(ma.blocks.size(), 2, "configurations in AS_A's master DB");
  expectEq<size_t>(mb.blocks.size(), 1, "configurations in AS_B's master DB");
  expectEq<size_t>(mc.blocks.size(), 1, "configurations in AS_C's master DB");
  if (ma.blocks.size() != 2 || mb.blocks.empty() || mc.blocks.empty()) return;
  const Pair ab = pairOf(ma, b, "AS_A with AS_B"), ac = pairOf(ma, c, "AS_A with AS_C");
  const Pair ba = pairOf(mb, a, "AS_B with AS_A"), ca = pairOf(mc, a, "AS_C with AS_A");
  expectEq<int>(ab.block.value6, ba.block.value6, "connection number of AS_A and AS_B");
  expectEq<int>(ac.block.value6, ca.block.value6, "connection number of AS_A and AS_C");
  if (ab.block.value6 == ac.block.value6) fail("AS_A's two configurations share a connection number");

  // The send and receive DBs: each object in the slot of its task's OB
  // (OB31 slot 1, OB32 slot 2, OB35 slot 5), its part of the DB.
  expectText(sendHeader(ab.sendDb, "AS_A to AS_B"), "- 0+6 6+4 - - - - - -", "AS_A's send header to AS_B");
  expectText(receiveHeader(ba.receiveDb, "AS_B from AS_A"), "- - 0+6 - - 6+4 - - -", "AS_B's receive header");
  expectText(receiveHeader(ac.receiveDb, "AS_A from AS_C"), "- 0+4 - - - - - - -", "AS_A's receive header from AS_C");
  OutY5IkDbHeader header;
  OutY5IkDbHeaderIds headerIds;
  expectRefusal(gen_Y5IkSendDbHeaderGet(ca.sendDb, &header, &headerIds, kOwn), RES_DB_INCONSISTENT, 65,
                "gen_Y5IkSendDbHeaderGet of AS_C: X1 runs in OB1");
  GenIkRcvBlockVector received;
  uint16_t count = 0;
  const uint64_t rr = gen_Y5IkRcvDbBlocksGet(ba.receiveDb, MODE_FIRST, &count, &received, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(rr), 0, "gen_Y5IkRcvDbBlocksGet of AS_B: R1's object, more follow");
  expectEq<int>(count, 2, "receive blocks of R1's object");
  if (count == 2) {
    expectEq<int>(received.At(0).obNumber, 32, "OB of R1's receive blocks");
    expectEq<int>(received.At(1).value8, 4, "byte offset of R1.IN2");
  }
  const uint64_t rr2 = gen_Y5IkRcvDbBlocksGet(ba.receiveDb, MODE_NEXT, &count, &received, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(rr2), 165, "gen_Y5IkRcvDbBlocksGet of AS_B: R2's object, the last");
  if (count == 1) expectEq<int>(received.At(0).obNumber, 35, "OB of R2's receive block");
  // The send blocks: per sending object its ends, each with the place of its
  // source in the source's instance DB (S1.OUT at byte 4 and S1.OUT2 at byte 8
  // of DB10, S2.OUT at byte 4 of DB11).
  GenIkSendBlockVector sent;
  const uint64_t sr = gen_Y5IkSendDbBlocksGet(ab.sendDb, MODE_FIRST, &count, &sent, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(sr), 0, "gen_Y5IkSendDbBlocksGet of AS_A: S1's object, more follow");
  expectEq<int>(count, 2, "send blocks of S1's object");
  if (count == 2)
    for (uint16_t i = 0; i < 2; ++i) {
      const OutY5IkSendBlock& k = sent.At(i);
      expectEq<int>(k.obNumber, 31, "OB of S1's send blocks");
      expectEq<int>(k.dbNumber, 10, "DB of S1's send blocks");
      expectEq<int>(k.byteOffset, i ? 8 : 4, "place of S1's send block " + std::to_string(i));
      expectEq<int>(k.length, i ? 2 : 4, "length of S1's send block " + std::to_string(i));
    }
  const uint64_t sr2 = gen_Y5IkSendDbBlocksGet(ab.sendDb, MODE_NEXT, &count, &sent, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(sr2), 165, "gen_Y5IkSendDbBlocksGet of AS_A: S2's object, the last");
  if (count == 1) {
    expectEq<int>(sent.At(0).obNumber, 32, "OB of S2's send block");
    expectEq<int>(sent.At(0).dbNumber, 11, "DB of S2's send block");
  }
  uint64_t object = 0;
  uint32_t direction = 0;
  ok(gen_Y5SendOrRecvObjectIdGet(ba.receiveDb, &object, &direction, kOwn), "gen_Y5SendOrRecvObjectIdGet");
  expectEq<uint32_t>(direction, 6, "direction of AS_B's receive DB");
  expectRefusal(gen_Y5SendOrRecvObjectIdGet(ma.id, &object, &direction, kOwn), RES_INVALID_VALUE, 15,
                "gen_Y5SendOrRecvObjectIdGet of a master DB");
  OutY5IkAlarmIdbParas alarm;
  std::memset(&alarm, 0, sizeof alarm);
  ok(gen_Y5IkAlarmIDBParasGet(ab.sendDb, &alarm, kOwn), "gen_Y5IkAlarmIDBParasGet");
  expectEq<uint32_t>(alarm.masterDb, ma.number, "master DB of AS_A's send DB");
  expectEq<uint32_t>(alarm.value4, ab.block.value6, "connection number of AS_A's send DB");

  // The OBs: the communication OB of each CPU is its lowest cyclic-interrupt
  // OB that communicates (AS_A OB31, AS_B OB32, none on AS_C); the master
  // DB's header lists the others.
  expectText(masterHeader(a, ma.id, "of AS_A"), "32", "AS_A's master header");
  expectText(masterHeader(b, mb.id, "of AS_B"), "35", "AS_B's master header");
  expectText(masterHeader(c, mc.id, "of AS_C"), "", "AS_C's master header");
  expectText(obPairs(a, "of AS_A"), "31/500>32/1000, 0/0>31/500", "communication OBs of AS_A's configurations");
  expectText(obPairs(b, "of AS_B"), "31/500>32/1000", "communication OBs of AS_B's configuration");
  GenIkOpenConnectionVector open;
  for (uint64_t cpu : {a, b, c}) {
    ok(gen_Y5OpenIkConnectionsGet(cpu, &count, &open, kOwn), "gen_Y5OpenIkConnectionsGet");
    expectEq<int>(count, 0, "open connections of CPU " + hex(cpu));
  }

  // The checks and marks around a generation.
  GenIkParaIdVector paras;
  uint16_t bad = 0, second = 0;
  ok(gen_Y5IkConsistencyCheck(a, &bad, &paras, &second, 0, kOwn), "gen_Y5IkConsistencyCheck of AS_A");
  expectEq<int>(bad, 0, "parameters of AS_A that cannot be connected");
  ok(gen_Y5IkConsistencySet(a, kOwn), "gen_Y5IkConsistencySet of AS_A");
  TvObjectId configAb = 0;
  ok(gl_Y5ConfigObjectIdGet(a, OK_Y5_DB, ab.block.dbNumber, &configAb, kOwn), "gl_Y5ConfigObjectIdGet");
  ok(gen_Y5IkConsistensyFlagSet(a, configAb, 0, kOwn), "gen_Y5IkConsistensyFlagSet");
  OutY5IkDbHeader sendStamp, receiveStamp;
  std::memset(&sendStamp, 0, sizeof sendStamp);
  std::memset(&receiveStamp, 0, sizeof receiveStamp);
  ok(gen_Y5IkSendDbHeaderGet(ab.sendDb, &sendStamp, &headerIds, kOwn), "gen_Y5IkSendDbHeaderGet after the stamp");
  ok(gen_Y5IkRcvDbHeaderGet(ba.receiveDb, &receiveStamp, &headerIds, kOwn), "gen_Y5IkRcvDbHeaderGet after the stamp");
  // Both stamps agree (a pair with stamps that agree already keeps them).
  if (std::memcmp(sendStamp.stamp, receiveStamp.stamp, 6) != 0)
    fail("gen_Y5IkConsistensyFlagSet: AS_A's send stamp and AS_B's receive stamp differ");
  ok(gen_Y5IKDbsSetToBeGenerated(a, 1, 1, kOwn), "gen_Y5IKDbsSetToBeGenerated");
  ok(gen_Y5IkStateParameterSet(a, kOwn), "gen_Y5IkStateParameterSet");

  // The IK information: per configuration the ends of each OB slot; AS_C's
  // object in OB1 lies outside OB30 to OB38.
  Info ia = infoOf(a, " of AS_A"), ib = infoOf(b, " of AS_B");
  expectEq<int>(ia.records, 2, "IK configurations of AS_A");
  expectEq<int>(ia.ends, 4, "IK connection ends of AS_A");
  if (ia.list.size() == 2) {
    const bool abFirst = ia.list[0].tasks[2].sendingEnds != 0;
    expectText(endsText(ia.list[abFirst ? 0 : 1]), "- s2 s1 - - - - - -", "AS_A's ends to AS_B");
    expectText(endsText(ia.list[abFirst ? 1 : 0]), "- r1 - - - - - - -", "AS_A's ends from AS_C");
  }
  if (!ib.list.empty()) expectText(endsText(ib.list[0]), "- - r2 - - r1 - - -", "AS_B's ends");
  {
    GlIkTaskConnectionVector v;
    uint16_t records = 0, ends = 0, index = 0;
    int32_t capacity = 0, load = 0, complete = 0;
    expectRefusal(gld_Y5IKTaskConnectionsInformationGet(c, &records, &ends, &capacity, &load, &complete, &index, &v,
                                                        kOwn),
                  RES_INVALID_VALUE, 100, "gld_Y5IKTaskConnectionsInformationGet of AS_C: X1 runs in OB1");
  }
  for (uint64_t cpu : {a, b}) {
    int32_t configurations = 0, objects = 0, ends = 0, unpartnered = 0, load = 0, capacity = 0;
    ok(gld_Y5IKConnectionsInformationGet(cpu, &configurations, &objects, &ends, &unpartnered, &load, &capacity, kOwn),
       "gld_Y5IKConnectionsInformationGet of CPU " + hex(cpu));
  }

  // A value changes: the difference run of AS_A hands over S2's DB.
  {
    char value[GL_PARA_VALUE_SIZE] = "1.5";
    ok(gl_ParaValueSet(para(s2, "IN"), value, 0, kOwn), "gl_ParaValueSet S2.IN");
    expectText(differences(a, "after S2.IN changed"), "DB11:IN=2", "AS_A's difference run after S2.IN changed");
  }
  // A block joins CA and the compiler gives it DB12: its elements are new.
  const uint64_t s3 = makeBlock(chartA, typeA, "S3");
  uint64_t db12 = 0;
  {
    TvTransaction t = 0;
    ok(gl_TransactionBegin(&t, kOwn), "gl_TransactionBegin of DB12");
    uint64_t program = 0, element = 0;
    ok(srv_ReplicationIdGet(t, a, &program), "srv_ReplicationIdGet");
    ok(srv_Y5DbCreate(t, program, 12, 0, s3, &db12), "srv_Y5DbCreate DB12");
    uint16_t offset = 0;
    for (const char* name : {"IN", "OUT", "OUT2"}) {
      ok(srv_Y5DbElementCreate(t, db12, para(s3, name), offset, &element),
         std::string("srv_Y5DbElementCreate DB12 ") + name);
      offset = static_cast<uint16_t>(offset + 4);
    }
    ok(gl_TransactionCommit(t), "gl_TransactionCommit of DB12");
  }
  expectText(differences(a, "after S3 came"), "DB12:IN=1,OUT=1,OUT2=1", "AS_A's difference run after S3 came");

  // A connection goes: R1 keeps one end.
  const InConnectOp op{0, 1};
  ok(jix_ParaConnectDelete(para(r1, "IN2"), 0, &op, kOwn), "jix_ParaConnectDelete R1.IN2");
  expectText(sendHeader(ab.sendDb, "after the removal"), "- 0+4 4+4 - - - - - -",
             "AS_A's send header after the removal");
  expectText(receiveHeader(ba.receiveDb, "after the removal"), "- - 0+4 - - 4+4 - - -",
             "AS_B's receive header after the removal");
  // The source's DB is handed over (the connection's end went) with no
  // element changed; the sink's with its altered element.
  expectText(differences(a, "after the removal"), "DB10", "AS_A's difference run after the removal");
  expectText(differences(b, "after the removal"), "DB20:IN2=2", "AS_B's difference run after the removal");
  // SA_T loses OUT2, which no block sends any more: the elements of S1, S2
  // and S3 that held it are deleted.
  updateType(a, "SA_T", 100, {{"IN", TEK_INPUT, EDT_REAL, "0.0"}, {"OUT", TEK_OUTPUT, EDT_REAL, "0.0"}});
  expectText(differences(a, "after OUT2 went"), "DB10:=3 DB11:=3 DB12:=3", "AS_A's difference run after OUT2 went");
  // S1 moves to TIMED_1S: its ends join S2's object in OB32; OB31 no longer
  // communicates with AS_B, but still receives from AS_C.
  const uint64_t s1List[1] = {s1};
  const RunSeqObjectList moveS1 = {s1List, 1};
  ok(gl_RunSeqElemsMove(&moveS1, a500, a1s, 0, kOwn), "gl_RunSeqElemsMove S1 to TIMED_1S");
  expectText(sendHeader(ab.sendDb, "after the move"), "- - 0+8 - - - - - -", "AS_A's send header after the move");
  expectText(receiveHeader(ac.receiveDb, "after the move"), "- - 0+4 - - - - - -",
             "AS_A's receive header from AS_C after the move");
  expectText(masterHeader(a, ma.id, "of AS_A after the move"), "", "AS_A's master header after the move");
  expectText(obPairs(b, "of AS_B after the move"), "32/1000>32/1000", "communication OBs after the move");
  expectText(differences(a, "after the move"), "", "AS_A's difference run after the move: no DB changed");
  // R2 leaves CYC_B for TIMED_1S and CYC_B is deleted.
  const uint64_t r2List[1] = {r2};
  const RunSeqObjectList moveR2 = {r2List, 1};
  ok(gl_RunSeqElemsMove(&moveR2, cycB, b1s, 0, kOwn), "gl_RunSeqElemsMove R2 to TIMED_1S");
  ok(gl_AsTaskDelete(cycB, kOwn), "gl_AsTaskDelete CYC_B");
  expectText(receiveHeader(ba.receiveDb, "after the task went"), "- - 0+8 - - - - - -",
             "AS_B's receive header after CYC_B went");
  expectText(masterHeader(b, mb.id, "of AS_B after the task went"), "", "AS_B's master header after CYC_B went");
  ib = infoOf(b, " of AS_B after the task went");
  if (!ib.list.empty()) expectText(endsText(ib.list[0]), "- - r2 - - - - - -", "AS_B's ends after CYC_B went");
  // The program lost a task: its master DB, whose header lists the program's
  // tasks, is generated anew.
  expectText(differences(b, "after the task went"), "DB" + std::to_string(mb.number),
             "difference run of AS_B after CYC_B went");
  for (const Generated& g : generated) {
    const Run r = generate(g.cpu, g.name);
    expectEq(r.counted, r.runObjects + static_cast<int>(r.dbs.size()),
             std::string("gen_Y5ObjectsCount against the walks after the changes of ") + g.name);
  }
}

}  // namespace

int main() {
  if (!ok(gl_TaskConnect(""), "gl_TaskConnect")) return 1;
  TvObjectId project = 0;
  ok(gl_ProjectCreate(0, "COMM", 0, kOwn), "gl_ProjectCreate");
  ok(gl_ProjectIdGet("COMM", project, kOwn), "gl_ProjectIdGet");
  const uint64_t sender = makeCpu(project, "SENDER"), receiver = makeCpu(project, "RECEIVER");
  const uint64_t sendType = makeType(sender, "SEND_T", 100,
                                     {{"OUT", TEK_OUTPUT, EDT_REAL, "0.0"}, {"OUT2", TEK_OUTPUT, EDT_INT, "0"}});
  const uint64_t recvType = makeType(receiver, "RECV_T", 101,
                                     {{"IN1", TEK_INPUT, EDT_REAL, "0.0"}, {"IN2", TEK_INPUT, EDT_INT, "0"}});
  const uint64_t s1 = makeBlock(makeChart(sender, "CS"), sendType, "S1");
  const uint64_t r1 = makeBlock(makeChart(receiver, "CR"), recvType, "R1");
  const uint64_t fast = task(sender, "TIMED_100MS"), slow = task(sender, "TIMED_1S");
  attach(s1, fast);
  attach(r1, task(receiver, "TIMED_500MS"));
  const uint64_t out = para(s1, "OUT"), out2 = para(s1, "OUT2"), in1 = para(r1, "IN1"), in2 = para(r1, "IN2");
  if (!connect(in1, out, "S1.OUT to R1.IN1") || !connect(in2, out2, "S1.OUT2 to R1.IN2")) return 1;

  // The IK information: one configuration per CPU, the two ends in the slot
  // of the OB that runs each block.
  const Info sent = infoOf(sender, " of SENDER"), received = infoOf(receiver, " of RECEIVER");
  expectEq<int>(sent.records, 1, "IK configurations of SENDER");
  expectEq<int>(received.records, 1, "IK configurations of RECEIVER");
  expectEq<int>(sent.ends, 2, "IK connection ends of SENDER");
  const int sendSlot = slotOf(sent, true), receiveSlot = slotOf(received, false);
  expectEq(endsIn(sent, sendSlot, true), 2, "sending ends of S1's task");
  expectEq(endsIn(received, receiveSlot, false), 2, "receiving ends of R1's task");
  if (!sent.list.empty() && sent.list[0].partnerPath[0] == 0) fail("SENDER's configuration names no partner");

  // The master DBs: one configuration each, with a common connection number.
  const Master ms = masterOf(sender, " of SENDER"), mr = masterOf(receiver, " of RECEIVER");
  expectEq<size_t>(ms.blocks.size(), 1, "configurations in SENDER's master DB");
  expectEq<size_t>(mr.blocks.size(), 1, "configurations in RECEIVER's master DB");
  if (ms.blocks.empty() || mr.blocks.empty()) return 1;
  expectEq<int>(ms.blocks[0].value6, mr.blocks[0].value6, "connection number of the two configurations");
  const uint64_t sendDb = ms.ids[0].ids[1], receiveDb = mr.ids[0].ids[0];

  // SENDER's send DB: header, blocks (REAL then INT), partner CPU, object.
  OutY5IkDbHeader header;
  OutY5IkDbHeaderIds headerIds;
  std::memset(&header, 0, sizeof header);
  std::memset(&headerIds, 0, sizeof headerIds);
  ok(gen_Y5IkSendDbHeaderGet(sendDb, &header, &headerIds, kOwn), "gen_Y5IkSendDbHeaderGet");
  if (sendSlot >= 0) {
    expectEq<int>(header.first[sendSlot], 0, "first byte of S1's task in the send DB");
    expectEq<int>(header.second[sendSlot], 6, "bytes of S1's task in the send DB (REAL, INT)");
  }
  uint64_t partner = 0;
  ok(gen_Y5IkPartnerCpuIdGet(sendDb, &partner, kOwn), "gen_Y5IkPartnerCpuIdGet");
  expectEq<uint64_t>(partner, receiver, "partner CPU of the send DB");
  uint64_t object = 0;
  uint32_t direction = 0;
  ok(gen_Y5SendOrRecvObjectIdGet(sendDb, &object, &direction, kOwn), "gen_Y5SendOrRecvObjectIdGet");
  expectEq<uint32_t>(direction, 5, "direction of the send DB");
  OutY5IkAlarmIdbParas alarm;
  std::memset(&alarm, 0, sizeof alarm);
  ok(gen_Y5IkAlarmIDBParasGet(sendDb, &alarm, kOwn), "gen_Y5IkAlarmIDBParasGet");
  expectEq<uint32_t>(alarm.masterDb, ms.number, "master DB of the send DB");

  // RECEIVER's receive DB: header and blocks in the order of the ends.
  std::memset(&header, 0, sizeof header);
  ok(gen_Y5IkRcvDbHeaderGet(receiveDb, &header, &headerIds, kOwn), "gen_Y5IkRcvDbHeaderGet");
  GenIkRcvBlockVector blocks;
  uint16_t count = 0;
  const uint64_t rr = gen_Y5IkRcvDbBlocksGet(receiveDb, MODE_FIRST, &count, &blocks, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(rr), 165, "gen_Y5IkRcvDbBlocksGet: one receiving object, the last");
  expectEq<int>(count, 2, "receive blocks");
  if (count == 2) {
    expectEq<int>(blocks.At(0).length, 4, "length of the REAL");
    expectEq<int>(blocks.At(1).length, 2, "length of the INT");
    expectEq<int>(blocks.At(1).value8, 4, "byte offset of the INT");
    expectEq<int>(blocks.At(0).obNumber, receiveSlot + 30, "OB of R1's task");
  }

  // The checks and facts around a generation.
  GenIkParaIdVector paras;
  uint16_t bad = 0, second = 0;
  ok(gen_Y5IkConsistencyCheck(sender, &bad, &paras, &second, 0, kOwn), "gen_Y5IkConsistencyCheck");
  expectEq<int>(bad, 0, "parameters that cannot be connected");
  ok(gen_Y5IkConsistencySet(sender, kOwn), "gen_Y5IkConsistencySet");
  GenIkOpenConnectionVector open;
  ok(gen_Y5OpenIkConnectionsGet(receiver, &count, &open, kOwn), "gen_Y5OpenIkConnectionsGet");
  expectEq<int>(count, 0, "open connections of RECEIVER");
  GenIkObInfoVector pairs;
  ok(gen_Y5IKSendRcvOBInfoGet(receiver, &count, &pairs, kOwn), "gen_Y5IKSendRcvOBInfoGet");
  expectEq<int>(count, 1, "directions of RECEIVER's configuration");
  ok(gen_Y5ObsIKBehaviorDetermine(sender, kOwn), "gen_Y5ObsIKBehaviorDetermine");
  OutY5IkMasterDbHeader masterHeader;
  ok(gen_Y5IkMasterDbHeaderGet(ms.id, &masterHeader, kOwn), "gen_Y5IkMasterDbHeaderGet");

  // S1 runs in another task: its ends follow it, RECEIVER stays.
  const uint64_t s1List[1] = {s1};
  const RunSeqObjectList list = {s1List, 1};
  ok(gl_RunSeqElemsMove(&list, fast, slow, 0, kOwn), "gl_RunSeqElemsMove S1 to TIMED_1S");
  const Info moved = infoOf(sender, " of SENDER after the move");
  expectEq(endsIn(moved, sendSlot, true), 0, "sending ends left in the old task");
  expectEq<int>(moved.ends, 2, "IK connection ends of SENDER after the move");
  expectEq(endsIn(infoOf(receiver, " of RECEIVER"), receiveSlot, false), 2, "receiving ends after the move");

  // The connections removed: the first leaves the pair, the last takes it.
  const InConnectOp op{0, 1};
  ok(jix_ParaConnectDelete(in1, 0, &op, kOwn), "jix_ParaConnectDelete R1.IN1");
  expectEq<int>(infoOf(sender, " of SENDER").ends, 1, "IK connection ends after one removal");
  ok(jix_ParaConnectDelete(in2, 0, &op, kOwn), "jix_ParaConnectDelete R1.IN2");
  for (uint64_t cpu : {sender, receiver}) {
    const std::string of = cpu == sender ? " of SENDER" : " of RECEIVER";
    expectEq<int>(infoOf(cpu, of).records, 0, "IK configurations after the last removal" + of);
    expectEq<uint64_t>(masterOf(cpu, of).id, 0, "master DB after the last removal" + of);
  }
  threeCpus();
  gl_TaskDisconnect();
  if (g_failures) return 1;
  std::printf("installed comm program: ok\n");
  return 0;
}
