// The elements of a Y5 data block, one per call, in the form the generator
// emits them: parameter DBs from the parameters' resources and values, the
// DBs of SFC sequences from three fixed tables of status bits and times, pool
// DBs from the objects that occupy their slots.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/params/y5_db_para.h>
#include <morrin/params/y5_para_element.h>
#include <quassel.h>
#include <quassel/walk_ahead.h>
#include <records/action.h>
#include <records/db_named_object.h>
#include <records/mapped_objects.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/proc_group.h>
#include <records/program.h>
#include <records/step.h>
#include <records/transition.h>
#include <records/y5_db.h>
#include <records/y5_db_elem.h>
#include <records/y5_mapping.h>

#include "byte_copy.h"
#include "gen_walks.h"
#include "thread_address.h"
#include "gl_error.h"

namespace talvex::gen::db_elements {
namespace {

constexpr std::int32_t kDbElemsGet = 0x200C8;
constexpr std::uint32_t kOccupantUnreadable = 0x2019D;
constexpr std::uint16_t kNoValue = 35;

// One row of the SFC element tables: the element as delivered and, for steps
// and transitions, where it stands in the stored layout.
struct SfcRow {
  std::int32_t code, dataType;
  std::uint8_t size;
  std::uint16_t offset;
  std::uint8_t bit;
  std::uint16_t keyOffset;
  std::uint8_t keyBit;
  const char* name;
};
// A row of data type 0 ends each table and is what a look-up finds when
// nothing matches.
constexpr SfcRow kSeqRows[] = {
    {14, 1, 0, 26, 4, 26, 4, "S-FLAG"},
    {0, 0, 0, 0, 0, 0, 0, ""},
};
constexpr SfcRow kStepRows[] = {
    {5, 17, 4, 0, 0, 0, 0, "MAX_TIME"},   {6, 17, 4, 4, 0, 4, 0, "MIN_TIME"},
    {7, 1, 0, 8, 3, 8, 3, "IS_STEP_GROUP"}, {1, 1, 0, 0, 4, 9, 4, "INITIAL"},
    {2, 1, 0, 0, 5, 9, 5, "PROCESSING"},  {3, 1, 0, 0, 6, 9, 6, "TERMINATION"},
    {4, 1, 0, 0, 7, 9, 7, "S-FLAG"},      {0, 0, 0, 0, 0, 0, 0, ""},
};
constexpr SfcRow kTransRows[] = {
    {1, 1, 0, 3, 6, 10, 6, "RESULT"},
    {0, 0, 0, 0, 0, 0, 0, ""},
};

template <std::size_t N>
const SfcRow& lookUp(const SfcRow (&table)[N], long keyOffset, std::uint8_t keyBit) {
  for (const SfcRow& row : table)
    if (row.dataType != 0 && row.keyOffset == keyOffset && row.keyBit == keyBit) return row;
  return table[N - 1];
}

// The state of the running walk, set by MODE_FIRST and used by MODE_NEXT.
struct WalkState {
  bool started = false;
  TmsFilter filter = nullptr;
  std::int32_t loadList = 0;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::int32_t fBehaviour = 0;
  // A parameter DB's elements stand for the parameters of an SFC chart when
  // the DB is configured from a chart body: read once per walk and DB.
  std::uint64_t paramDb = 0;
  bool sfcParams = false;
  std::uint64_t sequence = 0;
  std::uint16_t steps = 0, transitions = 0;
  // The DB whose elements likely come next (gen::dbHandedAfter), asked of
  // the store stage by stage while this DB's elements are walked (0: none),
  // and the one after it.
  std::uint64_t nextDb = 0, thenDb = 0;
};
alignas(8) thread_local WalkState g_walk;

// The configuration object of a DB or element; 0 when the server names none.
std::uint64_t configOf(std::uint16_t t, std::uint64_t object, std::uint64_t* config) {
  *config = 0;
  std::uint64_t r = srv_ConfigObjectIdGet(t, object, config);
  if (errorId(r) == SRV_NOT_FOUND) {
    *config = 0;
    return 0;
  }
  return r;
}

void putValue(OutY5DbElem* out, const char* text) {
  std::memcpy(out->value, text, 256);
  out->value[256] = '\0';
}
void putInt32(OutY5DbElem* out, std::int32_t v) { std::memcpy(out->value, &v, 4); }
void putFlag(OutY5DbElem* out, bool on) {
  out->value[0] = on ? 1 : 0;
  out->value[1] = 0;
}
void putRowName(OutY5DbElem* out, const SfcRow& row, unsigned offset, unsigned bit) {
  std::snprintf(out->name, sizeof out->name, "%s %u.%u", row.name, offset, bit);
}

// ---- Parameter DBs --------------------------------------------------------------

// A parameter's element: place, name, roots and value as the server read
// them with the element (read answering r). A failure keeps the location of
// the step of the part that failed.
std::uint64_t paraFacts(Call& c, WalkState& walk, std::int32_t mode, std::uint64_t para, std::uint64_t r,
                        const SrvY5ParaElement& f, OutY5DbElem* out) {
  const std::uint16_t t = c.t();
  if (failed(r)) {
    switch (f.failedPart) {
      case SRV_Y5_PARA_PART_NAME: return c.callee(r, 91);
      case SRV_Y5_PARA_PART_ROOT: return c.callee(r, 92);
      case SRV_Y5_PARA_PART_PASSED_ON: return c.callee(r, 94);
      case SRV_Y5_PARA_PART_END: return c.callee(r, 101);
      case SRV_Y5_PARA_PART_VALUE: return c.callee(r, 102);
      case SRV_Y5_PARA_PART_CONVERT: return c.callee(r, 103);
      default:
        if (walk.sfcParams) return c.callee(r, 74);
        if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, 81);
        return c.callee(r, 82);
    }
  }
  out->dataType = f.dataType;
  out->size = static_cast<std::uint8_t>(f.size);
  out->offset = f.offset;
  out->bit = f.bit;
  std::memcpy(out->name, f.name, strnlen(f.name, 24));
  out->configObjectId = para;
  out->rootParaId = f.root;
  if (mode == MODE_FIRST) {
    std::int32_t answer = 0;
    if (std::uint64_t r = srv_FBehaviourCheck(t, f.rootOwner, &answer); failed(r)) return c.callee(r, 93);
    walk.fBehaviour = answer;
  }
  out->fBehaviour = walk.fBehaviour;
  out->passedOnConnected = (f.passedOnFlags & 4) ? 1 : 0;
  if (out->dataType != kNoValue) putValue(out, f.value);
  return 0;
}

std::uint64_t parameterElement(Call& c, WalkState& walk, std::int32_t mode, std::uint64_t db, std::uint64_t element,
                               OutY5DbElem* out) {
  const std::uint16_t t = c.t();
  // The element's state, its mapped object and, for a parameter, all the
  // element shows of it, in one read.
  SrvY5DbParaElement f;
  f.para.failedPart = SRV_Y5_DB_PARA_PART_ELEMENT;  // a call refused on entry writes nothing
  const std::uint64_t facts = srv_Y5DbParaElementGet(t, element, &f);
  if (failed(facts) && f.para.failedPart == SRV_Y5_DB_PARA_PART_ELEMENT) return c.callee(facts, 71);
  out->state = f.state;
  if (walk.paramDb != db) {
    std::uint64_t dbConfig = 0;
    if (std::uint64_t r = configOf(t, db, &dbConfig); failed(r)) return c.callee(r, 72);
    const std::uint16_t kind = kindOf(dbConfig);
    walk.sfcParams = kind == OK_SFC_BODY;
    // A kind that could not be read is asked again by the next element.
    walk.paramDb = kind != 0 ? db : 0;
  }
  if (failed(facts) && f.para.failedPart == SRV_Y5_DB_PARA_PART_CONFIG)
    return c.callee(facts, walk.sfcParams ? 73 : 75);
  const std::uint64_t para = f.config;
  if (!walk.sfcParams && !para) return 0;  // delivered with its id and state only
  if (f.configKind == OK_PARA) return paraFacts(c, walk, mode, para, facts, f.para, out);
  if (walk.sfcParams) {
    std::uint16_t size = 0;
    if (std::uint64_t r = srv_Y5ParaOffsetGet(t, para, &out->dataType, &size, &out->offset, &out->bit); failed(r))
      return c.callee(r, 74);
    out->size = static_cast<std::uint8_t>(size);
  } else {
    std::uint8_t res[SRV_Y5_RESOURCE_SIZE];
    std::uint64_t r = srv_Y5ResourceGet(t, para, res, 0);  // no texts: only the place is used
    if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, 81);
    if (failed(r)) return c.callee(r, 82);
    std::memcpy(&out->dataType, res + 268, 4);
    out->size = res[282];
    std::memcpy(&out->offset, res + 284, 2);
    out->bit = res[286];
  }
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(t, para, name); failed(r)) return c.callee(r, 91);
  std::memcpy(out->name, name, strnlen(name, 24));
  std::uint64_t root = 0, owner = 0;
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(r)) return c.callee(r, 92);
  out->configObjectId = para;
  out->rootParaId = root;
  if (mode == MODE_FIRST) {
    std::int32_t answer = 0;
    if (std::uint64_t r = srv_FBehaviourCheck(t, owner, &answer); failed(r)) return c.callee(r, 93);
    walk.fBehaviour = answer;
  }
  out->fBehaviour = walk.fBehaviour;
  std::uint64_t end = 0;
  if (std::uint64_t r = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, root, &end); failed(r)) return c.callee(r, 94);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, end, OK_PARA, rec::para::flags.end(), &p); failed(r)) return c.callee(r, 101);
  out->passedOnConnected = (rec::para::flags.get(p) & 4) ? 1 : 0;
  if (out->dataType == kNoValue) return 0;
  char text[257] = {};
  if (std::uint64_t r = srv_ParaValueGet(t, para, text); failed(r)) return c.callee(r, 102);
  if (std::uint64_t r = srv_ValueFromIecConvert(t, para, SRV_NOTATION_Y5, text); failed(r)) return c.callee(r, 103);
  putValue(out, text);
  return 0;
}

// ---- SFC sequence DBs -------------------------------------------------------------

std::uint64_t stepElement(Call& c, const WalkState& walk, std::uint64_t step, long offset, std::uint8_t bit,
                          OutY5DbElem* out) {
  const std::uint16_t t = c.t();
  out->configObjectId = step;
  std::uint16_t index = 0;
  if (std::uint64_t r = srv_StepIndexGet(t, step, &index); failed(r)) return c.callee(r, 211);
  const void* s = nullptr;
  if (std::uint64_t r = recordRead(t, step, OK_STEP, rec::step::kSize, &s); failed(r)) return c.callee(r, 213);
  const long keyOffset = offset - (long{rec::step::number.get(s)} * 15 + 35);
  const SfcRow& row = lookUp(kStepRows, keyOffset, bit);
  if (row.code < 1 || row.code > 7) return c.fail(RES_SFC_ELEMENT_UNKNOWN, 44);
  const unsigned base = row.code <= 4 ? index * 6u + 35u
                                      : 6u * walk.steps + 2u * walk.transitions + 9u * index + 35u;
  out->dataType = row.dataType;
  out->size = row.size;
  out->offset = static_cast<std::uint16_t>(base + row.offset);
  out->bit = row.bit;
  putRowName(out, row, out->offset, out->bit);
  bool has[4] = {};
  if (row.code <= 3) {
    std::uint8_t cursor[16] = {};
    for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
      std::uint64_t child = 0;
      std::uint64_t r = tms_PcLinkNext(t, m, LK_ELEMENT, step, cursor, &child);
      std::uint32_t e = errorId(r);
      if (e == TMS_LINK_NONE) break;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 231);
      const void* a = nullptr;
      if (std::uint64_t w = tms_ObjectRead(t, child, &a); failed(w)) return c.callee(w, 225);
      if (kindOf(child) != OK_ACTION) return c.fail(RES_DB_INCONSISTENT, 227);
      if (std::uint64_t w = recordRead(t, child, OK_ACTION, rec::action::kSize, &a); failed(w))
        return c.callee(w, 225);
      std::uint8_t kind = rec::action::actionKind.get(a);
      if (kind < 1 || kind > 3) return c.fail(RES_INVALID_VALUE, 46);
      has[kind] = true;
      if (e == TMS_LINK_LAST) break;
    }
  }
  if (std::uint64_t r = recordRead(t, step, OK_STEP, rec::step::kSize, &s); failed(r)) return c.callee(r, 241);
  std::int32_t value = 0;
  switch (row.code) {
    case 1:
    case 2:
    case 3: value = has[row.code] ? 1 : 0; break;
    case 4: value = 1; break;
    case 5: value = rec::step::supervisionTime.get(s); break;
    case 6: value = rec::step::minTime.get(s); break;
    default: value = rec::step::confirmation.get(s); break;
  }
  putInt32(out, value);
  return 0;
}

std::uint64_t transitionElement(Call& c, const WalkState& walk, std::uint64_t transition, long offset, std::uint8_t bit,
                                OutY5DbElem* out) {
  const std::uint16_t t = c.t();
  out->configObjectId = transition;
  std::uint16_t index = 0;
  if (std::uint64_t r = srv_TransitionIndexGet(t, transition, &index); failed(r)) return c.callee(r, 251);
  const void* s = nullptr;
  if (std::uint64_t r = recordRead(t, transition, OK_TRANSITION, rec::transition::number.end(), &s); failed(r))
    return c.callee(r, 252);
  const long keyOffset = offset - (long{rec::transition::number.get(s)} * 15 + 35);
  const SfcRow& row = lookUp(kTransRows, keyOffset, bit);
  if (row.code != 1) return c.fail(RES_SFC_ELEMENT_UNKNOWN, 261);
  out->dataType = row.dataType;
  out->size = row.size;
  out->offset = static_cast<std::uint16_t>(15u * walk.steps + 2u * walk.transitions + 13u * index + 35u +
                                           row.offset);
  out->bit = row.bit;
  putRowName(out, row, out->offset, out->bit);
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, transition, cursor, &child);
  std::uint32_t e = errorId(r);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST && e != TMS_LINK_NONE) return c.callee(r, 263);
  putInt32(out, e == TMS_LINK_NONE ? 1 : 0);  // no condition: the transition always passes
  return 0;
}

std::uint64_t sequenceElement(Call& c, const WalkState& walk, std::uint64_t element, OutY5DbElem* out) {
  const std::uint16_t t = c.t();
  const void* e = nullptr;
  if (std::uint64_t r = recordRead(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &e); failed(r))
    return c.callee(r, 201);
  out->state = rec::y5_db_elem::alteration.get(e);
  const long offset = rec::y5_db_elem::position.get(e);
  const std::uint8_t bit = rec::y5_db_elem::bit.get(e);
  std::uint64_t owner = 0;
  if (std::uint64_t r = configOf(t, element, &owner); failed(r)) return c.callee(r, 202);
  if (!owner || kindOf(owner) == OK_NONE) owner = rec::y5_db_elem::seqElement.get(e);
  switch (owner ? kindOf(owner) : std::uint16_t(OK_NONE)) {
    case OK_NONE: {
      out->configObjectId = walk.sequence;
      const SfcRow& row = lookUp(kSeqRows, offset, bit);
      out->dataType = row.dataType;
      out->size = row.size;
      out->offset = row.offset;
      out->bit = row.bit;
      putRowName(out, row, row.offset, row.bit);
      putInt32(out, row.code == 14 ? 1 : 0);
      return 0;
    }
    case OK_STEP: return stepElement(c, walk, owner, offset, bit, out);
    case OK_TRANSITION: return transitionElement(c, walk, owner, offset, bit, out);
    default: return c.fail(RES_INVALID_VALUE, 271);
  }
}

// ---- Pool DBs ---------------------------------------------------------------------

// The mapped-object test of a task's or group's element.
std::uint64_t mappedTest(std::uint16_t t, std::uint64_t mapped, const void* e, bool* holds) {
  namespace m = rec::task_group_mapped;
  const void* r = nullptr;
  if (std::uint64_t w = recordRead(t, mapped, 0, m::kSize, &r); failed(w)) return w;
  *holds = (m::selector1.get(r) == 1 && rec::y5_db_elem::selector1.get(e) != 0) ||
           (m::selector2.get(r) == 1 && rec::y5_db_elem::selector2.get(e) != 0);
  return 0;
}

// A pool element's parameter. *skip: the parameter could not be read and the
// element was repaired; the walk goes on with the next element.
std::uint64_t poolParameter(Call& c, bool difference, std::uint64_t element, const void* e, std::uint64_t para,
                            std::uint16_t index, OutY5DbElem* out, bool* skip) {
  const std::uint16_t t = c.t();
  const void* p = nullptr;
  std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &p);
  if (errorId(r) == kOccupantUnreadable && !difference) {
    if (std::uint64_t w = srv_PoolDbElemRecover(t, element); failed(w)) return c.callee(w, 155);
    *skip = true;
    return 0;
  }
  if (failed(r)) return c.callee(r, 156);
  char text[257] = {};
  if (rec::y5_db_elem::force.get(e)) {
    std::uint64_t cpu = 0, program = 0;
    if (std::uint64_t w = srv_RelatedCpuIdGet(t, para, &cpu); failed(w)) return c.callee(w, 157);
    if (std::uint64_t w = srv_ReplicationIdGet(t, cpu, &program); failed(w)) return c.callee(w, 158);
    const void* pr = nullptr;
    if (std::uint64_t w = recordRead(t, program, OK_PROGRAM, rec::program::forcingSupported.end(), &pr); failed(w))
      return c.callee(w, 11);
    std::int32_t forceActive = 0;
    bool connected = false;
    if (rec::program::forcingSupported.get(pr) == 1) {
      std::uint64_t w = srv_AttrGet(t, para, "forceActive", &forceActive);
      if (errorId(w) == SRV_ATTR_ABSENT) forceActive = 0;
      else if (failed(w)) return c.callee(w, 157);
      std::uint64_t root = 0, owner = 0;
      if (std::uint64_t x = srv_RootParaIdOfStructElemGet(t, para, &root, &owner); failed(x)) return c.callee(x, 158);
      std::uint64_t source = 0;
      std::uint64_t x = srv_ConnectingSourceGet(t, root, &source, nullptr);
      if (failed(x) && errorId(x) != SRV_NO_CONNECTION) return c.callee(x, 159);
      connected = source != 0 && source != root;
    }
    putFlag(out, forceActive != 0 && connected && index < 8192);
    return 0;
  }
  if (rec::y5_db_elem::valueByte.get(e)) {
    if (std::uint64_t w = srv_ValueGet(t, para, text, 1, 0); failed(w)) return c.callee(w, 160);
    if (std::uint64_t w = srv_ValueFromIecConvert(t, para, SRV_NOTATION_Y5, text); failed(w)) return c.callee(w, 161);
  } else {
    const void* pt = nullptr;
    if (std::uint64_t w = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
        failed(w))
      return c.callee(w, 164);
    std::uint64_t convert = para;
    if (rec::para_type::dataType.get(pt) == kNoValue)
      if (std::uint64_t w = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, para, &convert); failed(w))
        return c.callee(w, 165);
    if (std::uint64_t w = srv_ParaValueGet(t, para, text); failed(w)) return c.callee(w, 176);
    if (std::uint64_t w = srv_ValueFromIecConvert(t, convert, SRV_NOTATION_Y5, text); failed(w))
      return c.callee(w, 181);
  }
  putValue(out, text);
  return 0;
}

std::uint64_t poolElement(Call& c, bool difference, const void* d, std::uint64_t element, OutY5DbElem* out,
                          bool* skip) {
  const std::uint16_t t = c.t();
  const void* e = nullptr;
  if (std::uint64_t r = recordRead(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &e); failed(r))
    return c.callee(r, 111);
  out->state = rec::y5_db_elem::alteration.get(e);
  out->force = rec::y5_db_elem::force.get(e);
  if (out->force == 0 && rec::y5_db::allFlagged.get(d) == 1) out->force = 1;
  const std::uint16_t index = rec::y5_db_elem::position.get(e);
  if (out->dataType == 1) {
    out->offset = index / 8;
    out->bit = index % 8;
  } else {
    out->offset = static_cast<std::uint16_t>(out->size * index);
  }
  if (rec::y5_db_elem::occupied.get(e) != 1) return 0;
  std::uint64_t occupant = 0;
  if (std::uint64_t r = configOf(t, element, &occupant); failed(r)) return c.callee(r, 121);
  if (!occupant) return 0;
  out->configObjectId = occupant;
  switch (kindOf(occupant)) {
    case OK_PARA: return poolParameter(c, difference, element, e, occupant, index, out, skip);
    case OK_PRIM_EXPR: {
      char text[257] = {};
      if (std::uint64_t r = srv_ValueGet(t, occupant, text, 0, 0); failed(r)) return c.callee(r, 122);
      if (std::uint64_t r = srv_ValueFromIecConvert(t, occupant, SRV_NOTATION_Y5, text); failed(r))
        return c.callee(r, 123);
      putValue(out, text);
      return 0;
    }
    case OK_AS_TASK:
    case OK_PROC_GROUP: {
      const bool group = kindOf(occupant) == OK_PROC_GROUP;
      const void* g = nullptr;
      if (group)
        if (std::uint64_t r = recordRead(t, occupant, OK_PROC_GROUP, rec::proc_group::enable.end(), &g); failed(r))
          return c.callee(r, 151);
      SrvMappingResults m{};
      if (std::uint64_t r = srv_MappingResultsGet(t, occupant, &m, 0); failed(r)) return c.callee(r, 15);
      if (!m.mapped) return 0;
      bool holds = false;
      std::uint64_t mapped = group ? m.mappedObjectId : m.part.task.fcId;
      if (std::uint64_t r = mappedTest(t, mapped, e, &holds); failed(r)) return c.callee(r, 10);
      if (holds) out->mappedTest = 1;
      else if (group) putFlag(out, rec::proc_group::enable.get(g) != 0);
      return 0;
    }
    case OK_BLOCK_TYPE: putFlag(out, true); return 0;
    case OK_SFC_BODY: {
      putFlag(out, true);
      std::uint64_t chart = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, occupant, &chart); failed(r)) return c.callee(r, 191);
      out->configObjectId = chart;
      return 0;
    }
    case OK_PROGRAM: {
      SrvMappingResults m{};
      if (std::uint64_t r = srv_MappingResultsGet(t, occupant, &m, 0); failed(r)) return c.callee(r, 131);
      const void* y = nullptr;
      if (std::uint64_t r = recordRead(t, m.mappedObjectId, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::genDate.end(), &y);
          failed(r))
        return c.callee(r, 132);
      const std::uint16_t numbers[3] = {m.part.program.elementNumber20, m.part.program.elementNumber26,
                                        m.part.program.elementNumber32};
      for (int i = 0; i < 3; ++i)
        if (numbers[i] == index) {
          const std::uint8_t* date = rec::y5_mapping::genDate.get(y) + 2 * i;
          std::uint16_t v = static_cast<std::uint16_t>((date[0] << 8) | date[1]);
          std::memcpy(out->value, &v, 2);
          return 0;
        }
      return c.fail(RES_INVALID_VALUE, 141);
    }
    case OK_IK_CONNECTION: return 0;
    default: return c.fail(RES_INVALID_VALUE, 192);
  }
}

// ---- The walk -------------------------------------------------------------------------

std::uint64_t elementsGet(Call& c, WalkState& walk, std::int32_t mode, std::uint64_t db, OutY5DbElem* out,
                          bool difference) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_Y5_DB, 2);
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 2);
  const std::uint64_t given = db;
  // A pool DB that stands for an SFC type's pool DB is walked through that one.
  if (rec::y5_db::dbKind.get(d) == 2 && rec::y5_db::objectId.get(d) != 0) {
    namespace dno = rec::db_named_object;
    const std::uint64_t named = rec::y5_db::objectId.get(d);
    const void* n = nullptr;
    if (std::uint64_t r = tms_ObjectRead(t, named, &n); failed(r)) return c.callee(r, 2);
    if (recordHolds(named, dno::kSize) && dno::poolFlag.get(n) != 0 && dno::redirectId.get(n) == 0) {
      std::uint64_t pool = 0;
      if (std::uint64_t r = srv_CorrespondingY5SfcTypePoolDbDetermine(t, db, &pool); failed(r)) return c.callee(r, 2);
      if (pool && pool != db) db = pool;
    }
  }
  if (mode == MODE_FIRST) {
    walk.loadList = 0;
    if (difference)
      if (std::uint64_t r = srv_Y5DbLoadListAvail(t, db, &walk.loadList); failed(r)) return c.callee(r, 5);
  }
  // The record of a DB walked through another one (the one read above stands for the given DB).
  if (db != given)
    if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 11);
  const std::uint8_t dbKind = rec::y5_db::dbKind.get(d);
  if (dbKind == 3 || dbKind > 15) return c.fail(RES_INVALID_VALUE, 51);
  if (dbKind == 1 && mode == MODE_FIRST) {
    std::uint64_t sequence = 0;
    if (std::uint64_t r = configOf(t, db, &sequence); failed(r)) return c.callee(r, 31);
    if (kindOf(sequence) == OK_BLOCK) sequence = rec::y5_db::seqId.get(d);
    if (kindOf(sequence) != OK_SEQ) return c.fail(RES_INVALID_VALUE, 34);
    std::uint16_t steps = 0, transitions = 0;
    if (std::uint64_t r = srv_StepsCount(t, sequence, &steps); failed(r)) return c.callee(r, 32);
    if (std::uint64_t r = srv_TransitionsCount(t, sequence, &transitions); failed(r)) return c.callee(r, 33);
    walk.sequence = sequence;
    walk.steps = steps;
    walk.transitions = transitions;
  }
  // The record was cleared on entry; a pass over a skipped element clears it
  // again below, so each delivered element costs one clear.
  for (;;) {
    if (dbKind == 2) {
      out->dataType = rec::y5_db::elemDataType.get(d);
      out->size = out->dataType == 43 ? static_cast<std::uint8_t>(rec::y5_db::elementSize43.get(d) & 0xFF)
                                      : rec::y5_db::elemSize.get(d);
    }
    // The elements stand under the DB, all keyed by its number: the walk
    // starts at the DB's first one.
    std::uint64_t element = 0;
    // A DB other than a pool DB has no free slots to pass over.
    const TmsFilter filter = walk.filter == srv_FilterNotOccupiedY5DbElems && dbKind != 2
                                 ? srv_FilterY5DbElemsOfNonPoolDb
                                 : walk.filter;
    // A parameter DB holds a few elements: before its first step, what the
    // walk reads of the first of them is asked for at once.
    if (dbKind == 0 && mode == MODE_FIRST && !walk.loadList)
      tms_KeyListAheadUp(db, KK_Y5_DB_ELEMENT, 16, rec::y5_db_elem::alteration.off,
                         rec::y5_db_elem::alteration.off + 1, LK_RESOURCE_OWNER, rec::para::flags.off,
                         rec::para::value.off + 16, LK_CONTENT);
    std::uint64_t r = walk.loadList
                          ? srv_Y5DbLoadListAllDbEleGet(t, mode, db, filter, &element)
                          : tms_KeyNextWithFilter(t, mode, db, KK_Y5_DB_ELEMENT, "", filter, walk.cursor,
                                                  nullptr, &element);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END || e == TMS_WALK_END) {
      clearBytes(out, sizeof *out);
      return c.end(RES_NO_ITEM, 291);
    }
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_DB_INCONSISTENT, 301);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 302);
    // The next steps' filter reads each element's record, and a parameter
    // DB's step the parameter each element hangs under (its flags, type and
    // value): asked of the store ahead, while this element is handled.
    if (!walk.loadList && e == TMS_KEY_ITEM) {
      if (dbKind == 0)
        tms_KeyWalkAheadUp(db, KK_Y5_DB_ELEMENT, element, rec::y5_db_elem::alteration.off, LK_RESOURCE_OWNER,
                           rec::para::flags.off, rec::para::value.off + 16);
      else
        tms_KeyWalkAhead(db, KK_Y5_DB_ELEMENT, element, rec::y5_db_elem::alteration.off);
    }
    // The next DB's walk reads what this one reads: carried one stage
    // further at each step of this one, so that it begins with its lines in
    // the cache.
    if (walk.nextDb && !walk.loadList)
      tms_KeyListAheadStaged(walk.nextDb, walk.thenDb, KK_Y5_DB_ELEMENT, rec::y5_db::kSize, 16,
                             rec::y5_db_elem::alteration.off, rec::y5_db_elem::alteration.off + 1, LK_RESOURCE_OWNER,
                             rec::para::flags.off, rec::para::value.off + 16, LK_CONTENT);
    if (kindOf(element) != OK_Y5_DB_ELEMENT) return c.fail(RES_DB_INCONSISTENT, 61);
    out->elementId = element;
    bool skip = false;
    std::uint64_t w = 0;
    switch (dbKind) {
      case 0: w = parameterElement(c, walk, mode, db, element, out); break;
      case 1: w = sequenceElement(c, walk, element, out); break;
      case 2: w = poolElement(c, difference, d, element, out, &skip); break;
      default: return c.fail(RES_INVALID_VALUE, 275);
    }
    if (w) return w;
    if (skip) {
      mode = MODE_NEXT;
      clearBytes(out, sizeof *out);
      if (e == TMS_KEY_LAST) return c.end(RES_NO_ITEM, 291);
      continue;
    }
    return e == TMS_KEY_LAST ? c.end(RES_LAST_ITEM, 282) : c.end(RES_OK, 281);
  }
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5DbElemsGet(int32_t mode, uint64_t db, OutY5DbElem* element, int32_t difference, uint16_t t) {
  if (element) clearBytes(element, sizeof *element);
  // Full mode may repair a pool element: an own transaction is begun for
  // writing then.
  Call c(kDbElemsGet, t, difference ? TM_READ : TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (!element) return c.fail(RES_INVALID_VALUE, 8);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 3);
  // The walk state is a thread's own: looked up once here, handed down.
  WalkState& walk = *threadAddress(g_walk);
  if (mode == MODE_NEXT && !walk.started) return c.fail(RES_INVALID_VALUE, 3);
  if (mode == MODE_FIRST) {
    walk = WalkState{};
    walk.started = true;
    walk.filter = difference ? srv_SelectNewAndAlteredAndDeletedY5DbElems : srv_FilterNotOccupiedY5DbElems;
    walk.nextDb = gen::dbHandedAfter(db, &walk.thenDb);
  }
  return elementsGet(c, walk, mode, db, element, difference != 0);
}

}  // extern "C"

}  // namespace talvex::gen::db_elements
