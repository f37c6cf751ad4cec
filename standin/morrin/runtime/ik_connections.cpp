// Connections between the programs of two CPUs: the readers of their ends per
// program and per partner CPU.
#include "quassel.h"
#include "talvex/platform/server.h"
#include "morrin/core/versions.h"
#include "morrin/runtime/ik_connections.h"
#include "morrin/core/para_names.h"
#include "morrin/core/placement.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "quassel/index.h"
#include "records/cpu.h"
#include "records/ik_connection.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_EXTERN_CONNECTIONS = 0xE5240, F_EXTERN_CPU_CONNECTIONS, F_IK_INFO };

namespace ik = rec::ik_connection;
namespace ec = rec::extern_connection;
namespace ecc = rec::extern_cpu_connection;

// What the caller's 16 bytes keep.
struct EndsState {
  std::uint8_t cursor[8];  // the store's walk over the program's ends
  std::uint8_t started;
  std::uint8_t unused[7];
};
struct CpusState {
  std::uint64_t last;  // the partner CPU delivered last (0: none yet)
  std::uint8_t started;
  std::uint8_t goneDelivered;  // the record of the ends without partner was delivered
  std::uint8_t unused[6];
};
static_assert(sizeof(EndsState) == SRV_EXTERN_STATE_SIZE && sizeof(CpusState) == SRV_EXTERN_STATE_SIZE);

// Ends of a program by direction, per partner CPU or without partner.
struct Counts {
  std::int32_t leaving = 0, entering = 0;
};
// The counts of the program read last, with the state of the store they were
// read from.
struct PartnerCounts {
  bool valid = false;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint16_t t = 0;
  std::uint64_t program = 0;
  std::map<std::uint64_t, Counts> byCpu;
  Counts gone;
};
PartnerCounts g_partnerCounts;

// The caller's buffer holds no particular alignment: the state is read into a
// copy and written back on every way out.
template <typename State>
class Kept {
 public:
  explicit Kept(void* buffer) : buffer_(buffer) { std::memcpy(&state_, buffer, sizeof state_); }
  ~Kept() { std::memcpy(buffer_, &state_, sizeof state_); }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  State* operator->() { return &state_; }
  State* get() { return &state_; }

 private:
  void* buffer_;
  State state_;
};

// Answers 0 for "none" (value 0) and passes failures on.
std::uint32_t ikConnectionsNoneOr(std::uint32_t e, std::uint64_t* value) {
  if (e == 0) return 0;
  *value = 0;
  return isNone(e) ? 0 : e;
}

// One end of an inter-controller connection as seen from its own CPU.
struct End {
  std::int32_t direction = 0;  // 1 sending (leaves the CPU), 2 receiving
  std::uint64_t own = 0;       // its parameter
  std::uint64_t other = 0;     // the parameter at the partner end (0: gone)
};
std::uint32_t endOf(std::uint16_t t, std::uint64_t id, End* end) {
  *end = End{};
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  end->direction = ik::sending.get(r) ? 1 : 2;
  std::uint64_t partner = 0;
  if (std::uint32_t e = ikPartnerGet(t, id, &partner)) return e;
  if (end->direction == 1) {
    if (std::uint32_t e = parentGet(t, LK_CONNECTION, id, &end->own)) return e;
    if (partner)
      return ikConnectionsNoneOr(eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, partner, &end->other)), &end->other);
    return 0;
  }
  if (std::uint32_t e = ikConnectionsNoneOr(eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, id, &end->own)), &end->own))
    return e;
  return partner ? parentGet(t, LK_CONNECTION, partner, &end->other) : 0;
}

bool wanted(std::int32_t selector, std::int32_t direction) {
  return selector == SRV_EXTERN_ALL || selector == direction;
}

std::uint32_t cpuName(std::uint16_t t, std::uint64_t cpu, std::string* name) {
  name->clear();
  if (!cpu) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &r)) return e;
  char text[64] = {};
  rec::cpu::name.get(r, text, sizeof text);
  *name = std::string(text).substr(0, 22);
  return 0;
}

// A parameter's name, path and CPU name into the record's fields.
std::uint32_t describe(std::uint16_t t, std::uint64_t para, void* record, const rec::Text& nameField,
                       const rec::Text& pathField, const rec::Text& cpuField) {
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint32_t e = eid(srv_ParaNameGet(t, para, name))) return e;
  nameField.set(record, name);
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t top = 0;
  if (std::uint32_t e = eid(srv_ObjectPathGet(t, para, path, &top))) return e;
  path[pathField.width] = 0;  // the path is cut to the field
  pathField.set(record, path);
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, para, &cpu)) return e;
  std::string cpuText;
  if (std::uint32_t e = cpuName(t, cpu, &cpuText)) return e;
  cpuField.set(record, cpuText.c_str());
  return 0;
}

// The partner a chart-connection report finds for a parameter, in its order:
// the source of the connection feeding it, else the sink of its first global
// connection or of its first connection. 0 when there is none.
std::uint64_t jixPartnerOf(std::uint16_t t, std::uint64_t para) {
  // A look-up that answers "none" means no partner that way; any other
  // failure is noted, so that the walk asking fails instead of passing the
  // parameter over.
  std::uint64_t connection = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &connection));
  if (e != 0 && !isNone(e)) {
    noteFailure(e);
    return 0;
  }
  if (e == 0 && kindOf(connection) == OK_CONNECTION) return parentOf(t, LK_CONNECTION, connection);
  for (std::uint16_t link : {static_cast<std::uint16_t>(LK_GLOBAL_VAR_CONNECTION),
                             static_cast<std::uint16_t>(LK_CONNECTION)}) {
    std::uint8_t cursor[16] = {};
    std::uint64_t first = 0;
    e = eid(tms_PcLinkNext(t, MODE_FIRST, link, para, cursor, &first));
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) {
      if (!isNone(e)) {
        noteFailure(e);
        return 0;
      }
      continue;
    }
    if (kindOf(first) == OK_CONNECTION) {
      std::uint64_t sink = 0;
      e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, first, &sink));
      if (e != 0 && !isNone(e)) noteFailure(e);
      return sink;
    }
  }
  return 0;
}

// The inter-controller connection ends of a parameter: the one tied to it as
// sink, then those among its connections.
std::vector<std::uint64_t> ikEndsOf(std::uint16_t t, std::uint64_t para) {
  std::vector<std::uint64_t> ends;
  std::uint64_t end = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &end));
  if (e == 0 && kindOf(end) == OK_IK_CONNECTION) ends.push_back(end);
  if (e != 0 && !isNone(e)) noteFailure(e);
  for (std::uint64_t c : childrenOf(t, LK_CONNECTION, para))
    if (kindOf(c) == OK_IK_CONNECTION) ends.push_back(c);
  return ends;
}

std::uint8_t ikConnectionsDirectionOf(std::uint16_t t, std::uint64_t para) {
  const void* p = nullptr;
  const void* type = nullptr;
  if (readRec(t, para, OK_PARA, rec::para::kSize, &p)) return 0;
  if (readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type)) return 0;
  return rec::para_type::direction.get(type);
}

}  // namespace

extern "C" {

uint64_t srv_ExternConnectionsGet(uint16_t t, int32_t mode, uint64_t program, void* state, void* record,
                                  int32_t selector, uint64_t* object) {
  MORRIN_INJECT("srv_ExternConnectionsGet", F_EXTERN_CONNECTIONS);
  const std::int32_t fid = F_EXTERN_CONNECTIONS;
  if (!state || !record || !object) return answer(TMS_BAD_ARGUMENT, fid);
  std::memset(record, 0, SRV_EXTERN_CONNECTION_SIZE);
  *object = 0;
  if ((mode != MODE_FIRST && mode != MODE_NEXT) || selector < SRV_EXTERN_ALL || selector > SRV_EXTERN_ENTERING)
    return answer(RES_INVALID_VALUE, fid);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(program, &kind)) return answer(e, fid);
  if (kind != OK_PROGRAM) return answer(RES_WRONG_KIND, fid);
  Kept<EndsState> s(state);
  if (mode == MODE_FIRST) std::memset(s.get(), 0, sizeof(EndsState));
  else if (!s->started) return answer(TMS_BAD_CURSOR, fid);
  for (;;) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, s->started ? MODE_NEXT : MODE_FIRST, program, OK_IK_CONNECTION, s->cursor, &id));
    s->started = 1;
    if (e == RES_NO_ITEM) return answer(RES_NO_ITEM, fid);
    if (e) return answer(e, fid);
    End end;
    if (std::uint32_t ee = endOf(t, id, &end)) return answer(ee, fid);
    if (!wanted(selector, end.direction)) continue;
    ec::direction.set(record, end.direction);
    ec::ownPara.set(record, end.own);
    if (std::uint32_t de = describe(t, end.own, record, ec::ownParaName, ec::ownPath, ec::ownCpu)) return answer(de, fid);
    if (!end.other) return answer(SRV_IK_PARTNER_GONE, fid);
    ec::partnerPresent.set(record, 1);
    ec::otherPara.set(record, end.other);
    if (std::uint32_t de = describe(t, end.other, record, ec::otherParaName, ec::otherPath, ec::otherCpu))
      return answer(de, fid);
    *object = end.other;
    return 0;
  }
}

uint64_t srv_ExternCpuConnectionsGet(uint16_t t, int32_t mode, uint64_t cpu, void* state, void* record,
                                     int32_t selector) {
  MORRIN_INJECT("srv_ExternCpuConnectionsGet", F_EXTERN_CPU_CONNECTIONS);
  const std::int32_t fid = F_EXTERN_CPU_CONNECTIONS;
  if (!state || !record) return answer(TMS_BAD_ARGUMENT, fid);
  std::memset(record, 0, SRV_EXTERN_CPU_CONNECTION_SIZE);
  if ((mode != MODE_FIRST && mode != MODE_NEXT) || selector < SRV_EXTERN_ALL || selector > SRV_EXTERN_ENTERING)
    return answer(RES_INVALID_VALUE, fid);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(cpu, &kind)) return answer(e, fid);
  if (kind != OK_CPU) return answer(RES_NOT_CPU, fid);
  Kept<CpusState> s(state);
  if (mode == MODE_FIRST) {
    std::memset(s.get(), 0, sizeof(CpusState));
    s->started = 1;
  } else if (!s->started) {
    return answer(TMS_BAD_CURSOR, fid);
  }
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &program))) return answer(e, fid);
  // The ends of the program counted by partner CPU, once per state of the
  // store: each step then finds the partner after the one delivered last in
  // the kept counts instead of walking the ends again. A failed read is
  // answered and nothing of it is kept.
  PartnerCounts& memo = g_partnerCounts;
  const void* store = nullptr;
  std::uint64_t generation = 0;
  quassel_idx_Generation(&store, &generation);
  if (!memo.valid || memo.store != store || memo.generation != generation || memo.t != t || memo.program != program) {
    memo = PartnerCounts{};
    std::map<std::uint64_t, Counts> byCpu;
    Counts gone;
    std::uint8_t cursor[8] = {};
    for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
      std::uint64_t id = 0;
      std::uint32_t e = eid(tms_ObjectsGet(t, m, program, OK_IK_CONNECTION, cursor, &id));
      if (e == RES_NO_ITEM) break;
      if (e) return answer(e, fid);
      End end;
      if (std::uint32_t ee = endOf(t, id, &end)) return answer(ee, fid);
      Counts* c = &gone;
      if (end.other) {
        std::uint64_t other = 0;
        if (std::uint32_t ce = cpuGet(t, end.other, &other)) return answer(ce, fid);
        c = &byCpu[other];
      }
      ++(end.direction == 1 ? c->leaving : c->entering);
    }
    memo.byCpu = std::move(byCpu);
    memo.gone = gone;
    memo.store = store;
    memo.generation = generation;
    memo.t = t;
    memo.program = program;
    memo.valid = true;
  }
  const std::map<std::uint64_t, Counts>& byCpu = memo.byCpu;
  const Counts& gone = memo.gone;
  auto takes = [&](const Counts& c) {
    return (selector != SRV_EXTERN_LEAVING && c.entering > 0) || (selector != SRV_EXTERN_ENTERING && c.leaving > 0);
  };
  auto fill = [&](std::uint64_t other, const Counts& c) -> std::uint32_t {
    ecc::leaving.set(record, c.leaving);
    ecc::entering.set(record, c.entering);
    ecc::otherCpuId.set(record, other);
    std::string name;
    if (std::uint32_t e = cpuName(t, cpu, &name)) return e;
    ecc::ownCpu.set(record, name.c_str());
    if (std::uint32_t e = cpuName(t, other, &name)) return e;
    ecc::otherCpu.set(record, name.c_str());
    return 0;
  };
  if (!s->goneDelivered) {
    for (auto it = byCpu.upper_bound(s->last); it != byCpu.end(); ++it) {
      if (!takes(it->second)) continue;
      if (std::uint32_t e = fill(it->first, it->second)) return answer(e, fid);
      s->last = it->first;
      return 0;
    }
    s->goneDelivered = 1;
    if (takes(gone)) {
      if (std::uint32_t e = fill(0, gone)) return answer(e, fid);
      return answer(SRV_IK_PARTNER_GONE, fid);
    }
  }
  return answer(RES_NO_ITEM, fid);
}

int32_t srv_SelectInInoutParasWithJixAccesses(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_PARA) return false;
    std::uint8_t direction = ikConnectionsDirectionOf(t, id);
    return (direction == 1 || direction == 3) && kindOf(jixPartnerOf(t, id)) == OK_PARA;
  });
}

int32_t srv_SelectParasWithJixIkAccesses(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool { return kindOf(id) == OK_PARA && !ikEndsOf(t, id).empty(); });
}

uint64_t srv_ParaParaIkConnectionInfoGetDirty(uint64_t para, int32_t reservedA, int32_t reservedB, float* cycle,
                                              uint16_t* cycleMs, int32_t* taskNumber) {
  MORRIN_INJECT("srv_ParaParaIkConnectionInfoGetDirty", F_IK_INFO);
  if (!cycle || !cycleMs || !taskNumber || reservedA != 0 || reservedB != 0) return answer(TMS_BAD_ARGUMENT, F_IK_INFO);
  *cycle = 0;
  *cycleMs = 0;
  *taskNumber = 0;
  if (kindOf(para) != OK_PARA) return answer(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_IK_INFO);
  // Reads what the store holds now, the changes of open transactions
  // included: a read transaction of its own sees them.
  std::uint16_t t = 0;
  if (std::uint32_t e = eid(tms_TransactionBegin(0xFFFF, TM_READ_LIGHT, &t))) return answer(e, F_IK_INFO);
  std::uint32_t failure = 0;
  bool partnerGone = false;
  // The task that runs the parameter's block: its OB's number and interval.
  std::uint64_t owner = parentOf(t, LK_CONTENT, para);
  std::uint64_t task = 0;
  if (kindOf(owner) == OK_BLOCK)
    for (std::uint64_t element : childrenOf(t, LK_PROC_SEQ_ELEM, owner)) {
      for (std::uint64_t up = parentOf(t, LK_RUN_SEQ, element); up; up = parentOf(t, LK_RUN_SEQ, up))
        if (kindOf(up) == OK_AS_TASK) {
          task = up;
          break;
        }
      if (task) break;
    }
  if (task)
    for (std::uint64_t child : childrenOf(t, LK_RESOURCE_OWNER, task)) {
      const void* ob = nullptr;
      if (kindOf(child) != OK_Y5_OB) continue;
      if ((failure = readRec(t, child, OK_Y5_OB, rec::y5_ob::kSize, &ob))) break;
      *taskNumber = rec::y5_ob::number.get(ob);
      *cycleMs = rec::y5_ob::interval.get(ob);
      *cycle = static_cast<float>(*cycleMs) / 1000.0f;
      break;
    }
  for (std::uint64_t end : ikEndsOf(t, para)) {
    std::uint64_t partner = 0;
    if (ikPartnerGet(t, end, &partner) != 0 || kindOf(partner) != OK_IK_CONNECTION) partnerGone = true;
  }
  tms_TransactionCommit(t);
  if (failure) return answer(failure, F_IK_INFO);
  return partnerGone ? answer(SRV_IK_PARTNER_GONE, F_IK_INFO) : 0;
}

}  // extern "C"

}  // namespace talvex::morrin
