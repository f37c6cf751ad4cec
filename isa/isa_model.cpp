// The control-object model: creating a control object below a parent and for a
// chart object, deleting and copying one, and reading the control children of
// an object or the control objects tied to a chart.
#include "isa_common.h"
#include "stale_id.h"

#include <morrin/sfc/sfc_copy.h>
#include <quassel/deleted.h>
#include <records/ctrl_assignment.h>
#include <records/ctrl_message.h>
#include <records/ctrl_module.h>
#include <records/ctrl_module_parent.h>
#include <records/ctrl_variable.h>
#include <records/para.h>
#include <records/para_type.h>

namespace talvex::isa {

// Packs a result code into a result word for errors this code finds itself. The free helpers below
// have no Call to report through, so they return this word and their caller passes it on with
// c.callee.
std::uint64_t ownWord(std::uint32_t code) {
  std::uint64_t w = 0;
  rms_ResultSet(code, 1, fid(0), &w);
  return w;
}

// Reads the name of a control object into a buffer that must have 65 bytes. The object is read
// before its kind is looked at, so an id that cannot be read gives the read's own error and not
// RES_WRONG_KIND. The buffer is cleared first and therefore holds an empty string after any
// failure.
std::uint64_t ctrlNameRead(std::uint16_t t, std::uint64_t id, char* name) {
  std::memset(name, 0, 65);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, id, &r); failed(e)) return e;
  const rec::Text* field = nullptr;
  std::size_t size = 0;
  // The kind picks both the name field and the record size that goes with it. The two must be set
  // together, because the size check below vouches for the field that is read after it.
  switch (kindOf(id)) {
    case OK_CTRL_MODULE: field = &rec::ctrl_module::name; size = rec::ctrl_module::kSize; break;
    case OK_CTRL_VARIABLE: field = &rec::ctrl_variable::name; size = rec::ctrl_variable::kSize; break;
    case OK_MESSAGE: field = &rec::ctrl_message::name; size = rec::ctrl_message::kSize; break;
    case OK_CTRL_MODULE_ASSIGNMENT:
      field = &rec::ctrl_assignment::name;
      size = rec::ctrl_assignment::kSize;
      break;
    default: return ownWord(RES_WRONG_KIND);
  }
  // A record shorter than its layout would let the field read run past its end, so this check has
  // to stay in front of it.
  if (!recordHolds(id, size)) return ownWord(RES_DB_INCONSISTENT);
  field->get(r, name, 65);
  return 0;
}

// Takes the name from the text of the record that is the LK_CTRL_NAME_OWNER parent of the object.
// Having no such parent is a success with an empty name, and callers such as isa_CtrlObjectCopy
// test for the empty string. The buffer needs 65 bytes.
std::uint64_t link42NameRead(std::uint16_t t, std::uint64_t id, char* name) {
  std::memset(name, 0, 65);
  std::uint64_t above = 0;
  std::uint64_t e = tms_PcLinkParentGet(t, LK_CTRL_NAME_OWNER, id, &above);
  if (errorId(e) == TMS_NO_PARENT) return 0;
  if (failed(e)) return e;
  const void* r = nullptr;
  if (std::uint64_t re = tms_ObjectRead(t, above, &r); failed(re)) return re;
  if (!recordHolds(above, rec::ctrl_module_parent::kSize)) return ownWord(RES_DB_INCONSISTENT);
  rec::ctrl_module_parent::text.get(r, name, 65);
  return 0;
}

// Builds the name shown for an assignment from its own name and that of the object its connection
// comes from. On failure, where tells the step: 1 for finding the connection, 2 for finding its
// source, 3 for reading either name. isa_CtrlEleGet turns this into its error location, so the
// numbers must stay in step with it.
std::uint64_t assignmentDisplayName(std::uint16_t t, std::uint64_t id, char* name, int* where) {
  char own[65] = {};
  *where = 0;
  if (std::uint64_t e = ctrlNameRead(t, id, own); failed(e)) {
    *where = 3;
    return e;
  }
  std::memset(name, 0, 65);
  std::uint64_t connection = 0;
  std::uint64_t e = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, id, &connection);
  // An assignment that is not the sink of a connection is shown by its own name alone.
  if (errorId(e) == TMS_INVERSE_NONE) {
    copyTerminated(name, own, 64);
    return 0;
  }
  if (failed(e)) {
    *where = 1;
    return e;
  }
  // The assignment is the sink of the connection; the connection's parent over LK_CONNECTION is
  // the other end, the source.
  std::uint64_t source = 0;
  if (std::uint64_t pe = tms_PcLinkParentGet(t, LK_CONNECTION, connection, &source); failed(pe)) {
    *where = 2;
    return pe;
  }
  char sourceName[65] = {};
  if (std::uint64_t re = ctrlNameRead(t, source, sourceName); failed(re)) {
    *where = 3;
    return re;
  }
  // A source "Valve" and an own name "Lock" give "Valve (Lock)". Two names of 64 characters would
  // make 131, more than the field holds. With a source name of 60 characters and "Lock", the cut
  // to 64 leaves the source name followed by " (Lo", without the closing bracket.
  std::string combined = std::string(sourceName) + " (" + own + ")";
  copyTerminated(name, combined.c_str(), 64);  // cut to the field, terminated
  return 0;
}

}  // namespace talvex::isa

namespace talvex::isa::model {
namespace {

namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;

// The reader's cursors: the link walk below a parent and the walk over the
// objects tied to a chart.
alignas(8) thread_local std::uint8_t g_eleLinkCursor[16];
// Both cursors live on between calls of isa_CtrlEleGet and belong to the thread. A walk must be
// carried on by the thread that began it, and a second walk of the same sort on that thread takes
// over the cursor of the first.
alignas(8) thread_local std::uint8_t g_eleAssignedCursor[8];

// Maps the kind a caller asks for to the kind in the object id. Equipment modules, commands,
// statuses and equipment phases are all stored as control modules and differ only in the record's
// subKind, hence the default.
std::uint16_t storedKindOf(std::int32_t kind) {
  switch (kind) {
    case COK_CTRL_VARIABLE: return OK_CTRL_VARIABLE;
    case COK_MESSAGE: return OK_MESSAGE;
    case COK_CTRL_MODULE_ASSIGNMENT: return OK_CTRL_MODULE_ASSIGNMENT;
    default: return OK_CTRL_MODULE;
  }
}

// Whether an equipment module has an equipment phase: answers the walk's word
// (0 or 165 yes, 35 no).
std::uint64_t phaseWalk(std::uint16_t t, std::uint64_t module) {
  // The cursor is local because only the first hit matters; the walk is never carried on.
  std::uint8_t cursor[16] = {};
  std::uint64_t phase = 0;
  return tms_PcLinkNextWithFilter(t, MODE_FIRST, LK_CTRL_HIERARCHY, module, srv_SelectEquipPhase, cursor, &phase);
}

// The flag of a control module that stands for the equipment module above it:
// up the control hierarchy to the first equipment module; the child below it
// tells by its emChildFlag byte.
std::uint64_t parentFlagGet(std::uint16_t t, std::uint64_t id, std::uint8_t* flag) {
  *flag = 0;
  // With M below P and P below the equipment module E, the first round finds P, which is no
  // equipment module, and steps up. The second round finds E, and the flag is read from P, the
  // direct child of E, not from M.
  std::uint64_t at = id;
  // The bound ends the climb if the parent links form a ring; after 4096 steps the hierarchy is
  // reported as inconsistent.
  for (int guard = 0; guard < 4096; ++guard) {
    std::uint64_t parent = 0;
    std::uint64_t e = tms_PcLinkParentGet(t, LK_CTRL_HIERARCHY, at, &parent);
    // Reaching the top without meeting an equipment module is a normal outcome: the flag stays 0.
    if (errorId(e) == TMS_NO_PARENT) return 0;
    if (failed(e)) return e;
    // Parents of other kinds are stepped over without being read, since only a control module
    // record has a subKind.
    if (kindOf(parent) == OK_CTRL_MODULE) {
      const void* pr = nullptr;
      if (std::uint64_t re = tms_ObjectRead(t, parent, &pr); failed(re)) return re;
      if (!recordHolds(parent, cm::kSize)) return ownWord(RES_DB_INCONSISTENT);
      if (cm::subKind.get(pr) == CMS_EQUIP_MODULE) {
        const void* r = nullptr;
        if (std::uint64_t re = tms_ObjectRead(t, at, &r); failed(re)) return re;
        if (!recordHolds(at, cm::kSize)) return ownWord(RES_DB_INCONSISTENT);
        *flag = cm::emChildFlag.get(r) != 0 ? 1 : 0;
        return 0;
      }
    }
    at = parent;
  }
  return ownWord(RES_DB_INCONSISTENT);
}

// The table is indexed by the stored subKind, so its order must follow the CMS_ values. There is
// no range check here: the caller must have refused anything above CMS_EQUIP_PHASE first, as
// isa_CtrlEleGet does.
std::int32_t eleKindOfSubKind(std::uint8_t subKind) {
  static constexpr std::int32_t kKinds[] = {COK_CTRL_MODULE, COK_EQUIP_MODULE, COK_COMMAND, COK_STATUS,
                                            COK_EQUIP_PHASE};
  return kKinds[subKind];
}

}  // namespace


extern "C" {

// Steps 2 to 8 decide what is to be made and gather what it needs, step 9 creates the object, and
// steps 10 to 13 link it and add what belongs to it. ele goes both ways: kind, direction and name
// may come back changed. A new check that can refuse the request belongs before step 9, while
// nothing has been created.
TALVEX_API TvResult isa_CtrlObjectCreate(TvObjectId parentId, TvObjectId chartObjectId, CtrlEle* ele,
                                         TvObjectId* newId, TvTransaction t) {
  Call c(fid(0x29), t, TM_WRITE, Via::Server, 5);
  if (!c.begun()) return c.result();
  c.endLocations(255, 260);
  if (!ele || !newId) return c.fail(RES_INVALID_VALUE, 2);
  *newId = 0;
  const std::int32_t kind = ele->kind;
  if (kind < 1 || kind > 8) return c.fail(RES_WRONG_CTRL_SUBKIND, 10);
  char name[65] = {};
  copyTerminated(name, ele->name, 64);

  // 2. What may be made below the parent.
  const std::uint16_t parentKind = kindOf(parentId);
  const std::uint16_t objectKind = kindOf(chartObjectId);
  // In the switch below, OK_NONE as the parent kind means a root object. An id that is set but has
  // no kind must be refused here, or it would pass as "no parent". The next line does the same for
  // the chart object.
  if (parentId && parentKind == OK_NONE) return c.fail(RES_WRONG_CONTAINER, 39);
  if (chartObjectId && objectKind == OK_NONE) return c.fail(RES_WRONG_KIND, 100);
  // kind stays what the caller asked for, effective is what will be made. They differ in one case,
  // a control module that becomes an equipment phase, so the steps after this switch must test
  // effective.
  std::int32_t effective = kind;
  // Filled from the chart for a root object, or from the object the parent is tied to when no
  // chart object is given. With both a parent and a chart object it stays 0 and goes to the create
  // calls like that.
  std::uint64_t cpu = 0;
  std::uint8_t parentSubKind = 0;
  std::uint8_t parentDirection = 0, parentSignalClass = 0;
  // Allows one equipment phase per equipment module. A walk that finds something, even as the last
  // item, means a phase is there already; only the two "none" answers let the creation go on. A
  // return of 0 means allowed.
  auto phaseRule = [&](std::uint16_t at) -> std::uint64_t {
    std::uint64_t w = phaseWalk(c.t(), parentId);
    std::uint32_t id = errorId(w);
    if (id == 0 || id == TMS_LINK_LAST) return c.fail(0x10224, at);
    if (id == TMS_LINK_NONE || id == TMS_LINK_END_FILTERED) return 0;
    return c.callee(w, 24);
  };
  switch (parentKind) {
    // Without a parent the object becomes a root, and a root needs a chart, because its CPU and
    // later its plant folder are both derived from the chart.
    case OK_NONE: {
      if (objectKind != OK_CHART) return c.fail(RES_WRONG_CONTAINER, 15);
      if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), chartObjectId, &cpu); failed(r)) return c.callee(r, 20);
      break;
    }
    case OK_CTRL_MODULE: {
      const void* pr = nullptr;
      if (std::uint64_t r = tms_ObjectRead(c.t(), parentId, &pr); failed(r)) return c.callee(r, 21);
      if (!recordHolds(parentId, cm::kSize)) return c.fail(RES_DB_INCONSISTENT, 21);
      parentSubKind = cm::subKind.get(pr);
      switch (parentSubKind) {
        case CMS_CTRL_MODULE:
          if (kind == COK_EQUIP_MODULE || kind == COK_CTRL_MODULE_ASSIGNMENT || kind == COK_EQUIP_PHASE)
            return c.fail(RES_WRONG_CTRL_SUBKIND, 22);
          break;
        case CMS_EQUIP_MODULE:
          if (kind == COK_EQUIP_MODULE) return c.fail(RES_WRONG_CTRL_SUBKIND, 23);
          // A control module asked for below an equipment module becomes an equipment phase if the
          // filter takes the chart object. The caller's ele->kind is changed with it, before the
          // later checks have run.
          if (kind == COK_CTRL_MODULE) {
            std::int32_t a = srv_SelectBlocksWithSfcBody(c.t(), chartObjectId);
            // The filter answers a failure as a negative code, so -5 becomes the code 5. Widening
            // to 64 bits before negating keeps the smallest 32-bit value from overflowing.
            if (a < 0) return c.callee(ownWord(static_cast<std::uint32_t>(-static_cast<std::int64_t>(a))), 25);
            if (a == TMS_FILTER_TAKE) {
              ele->kind = COK_EQUIP_PHASE;
              effective = COK_EQUIP_PHASE;
            }
          }
          // Tests effective, so that a phase asked for directly and one that came from a control
          // module both pass the rule.
          if (effective == COK_EQUIP_PHASE)
            if (std::uint64_t w = phaseRule(23)) return w;
          break;
        case CMS_COMMAND:
        case CMS_STATUS:
        case CMS_EQUIP_PHASE:
          // Commands, statuses and phases take nothing but variables below them. The number only
          // tells in the error location which of the three the parent was.
          if (kind != COK_CTRL_VARIABLE)
            return c.fail(RES_WRONG_CTRL_SUBKIND, parentSubKind == CMS_COMMAND  ? 27
                                                  : parentSubKind == CMS_STATUS ? 28
                                                                                : 29);
          break;
        default: return c.fail(RES_WRONG_CTRL_SUBKIND, 30);
      }
      break;
    }
    case OK_CTRL_VARIABLE: {
      if (kind != COK_CTRL_VARIABLE) return c.fail(RES_WRONG_CTRL_SUBKIND, 31);
      const void* pr = nullptr;
      if (std::uint64_t r = tms_ObjectRead(c.t(), parentId, &pr); failed(r)) return c.callee(r, 32);
      if (!recordHolds(parentId, cv::kSize)) return c.fail(RES_DB_INCONSISTENT, 32);
      // Only a variable of data type 19 can have variables below it. Its direction and signal
      // class are kept, because step 9 hands them down to the new variable.
      if (cv::dataType.get(pr) != 19) return c.fail(RES_VALUE_DOES_NOT_FIT, 33);
      parentDirection = cv::direction.get(pr);
      parentSignalClass = cv::signalClass.get(pr);
      break;
    }
    default: return c.fail(RES_WRONG_CONTAINER, 39);
  }

  // 3. The stored kind.
  const std::uint16_t storedKind = storedKindOf(effective);
  const bool parentIsEquipModule = parentKind == OK_CTRL_MODULE && parentSubKind == CMS_EQUIP_MODULE;

  // 4. The chart object.
  auto tieCheck = [&]() -> std::uint64_t {
    // The control object is the parent in LK_CTRL_TIE, so finding a parent means the chart object
    // is taken. A missing parent is the good case here, and every other error is passed on.
    std::uint64_t tiedTo = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, chartObjectId, &tiedTo);
    // A parameter that carries a message takes further messages (one per
    // signal of an alarm); the server ties them as further messages. A chart
    // stands for one control object.
    if (errorId(r) == 0 && effective == COK_MESSAGE && objectKind == OK_PARA && kindOf(tiedTo) == OK_MESSAGE)
      return 0;
    if (errorId(r) == 0) return c.fail(0x10014, 90);
    if (errorId(r) == TMS_NO_PARENT) return 0;
    return c.callee(r, 95);
  };
  switch (objectKind) {
    case OK_NONE: {
      // These two kinds may be made below an equipment module without a chart object; the search
      // for a CPU is skipped and cpu stays 0.
      if (parentIsEquipModule && (effective == COK_CTRL_MODULE_ASSIGNMENT || effective == COK_EQUIP_PHASE)) break;
      // What the parent is tied to depends on its kind: charts for modules, parameters for
      // variables. The filter has to match, since the CPU is taken from the object it lets
      // through.
      TmsFilter filter = nullptr;
      if (parentKind == OK_CTRL_MODULE) filter = srv_SelectAssignedChartsAndCtrlModules;
      else if (parentKind == OK_CTRL_VARIABLE) filter = srv_SelectAssignedParasAndCtrlVariables;
      else return c.fail(RES_WRONG_CONTAINER, 35);
      std::uint8_t cursor[8] = {};
      std::uint64_t assigned = 0;
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parentId, filter, cursor, &assigned, 0);
      std::uint32_t id = errorId(r);
      // RES_LAST_ITEM comes with an object just as success does; it only adds that no more follow.
      // Only the first assigned object is used.
      if (id == 0 || id == RES_LAST_ITEM) {
        // The CPU of the object the parent is tied to.
        if (std::uint64_t cr = srv_RelatedCpuIdGet(c.t(), assigned, &cpu); failed(cr)) return c.callee(cr, 40);
      } else if (id == SRV_ASSIGNED_NONE) {
        // A parent tied to nothing is no error; the object is then made without a CPU.
        cpu = 0;
      } else if (id == SRV_UDA_NOT_FOUND) {
        return c.fail(RES_WRONG_CONTAINER, 55);
      } else {
        return c.callee(r, 60);
      }
      break;
    }
    case OK_BLOCK:
      // Messages are exempt from the tie check on a block, so a block that already has a control
      // object still accepts one.
      if (effective != COK_MESSAGE)
        if (std::uint64_t w = tieCheck()) return w;
      break;
    case OK_CHART: {
      std::uint64_t folder = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_HIERARCHY, chartObjectId, &folder);
      // The folder itself is not used further. The lookup serves to stop on a real error, while a
      // chart outside of any folder is accepted.
      if (failed(r) && errorId(r) != TMS_NO_PARENT) return c.callee(r, 70);
      std::uint64_t body = 0;
      if (std::uint64_t br = srv_ReplicationIdGet(c.t(), chartObjectId, &body); failed(br)) return c.callee(br, 75);
      std::int32_t type = 0;
      char value[256] = {};
      std::uint16_t length = sizeof value;
      std::uint64_t ar = dots_ObjectAttrRead2(c.t(), body, 1, "Ptv_Type", &type, value, &length);
      // Success is the refusal here: a chart whose body carries the attribute cannot be used. The
      // attribute being absent or not supported lets the call go on.
      if (errorId(ar) == 0) return c.fail(0x100D3, 80);
      if (errorId(ar) != DOTS_ATTR_ABSENT && errorId(ar) != RES_NOT_SUPPORTED) return c.callee(ar, 85);
      if (std::uint64_t w = tieCheck()) return w;
      break;
    }
    case OK_PARA:
      if (std::uint64_t w = tieCheck()) return w;
      break;
    default: return c.fail(RES_WRONG_KIND, 100);
  }

  // 5. The pairing of chart object and kind; a variable takes over what its
  // parameter tells.
  std::uint8_t mappedType = 0;
  bool typeMapped = false;
  char comment[SRV_COMMENT_SIZE] = {};
  // A chart stands for a module or a message, never for a variable, and cannot be tied to
  // something below a variable. Blocks, below, need a control module as parent and cannot be tied
  // to a variable either.
  if (objectKind == OK_CHART &&
      ((parentKind != OK_NONE && parentKind != OK_CTRL_MODULE) || effective == COK_CTRL_VARIABLE))
    return c.fail(RES_WRONG_KIND, 105);
  if (objectKind == OK_BLOCK && (parentKind != OK_CTRL_MODULE || effective == COK_CTRL_VARIABLE))
    return c.fail(RES_WRONG_KIND, 110);
  if (objectKind == OK_PARA) {
    if (effective == COK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 115);
    std::int32_t selected = 0;
    if (std::uint64_t r = srv_FilterWithGlobVarConnectedVars(c.t(), chartObjectId, &selected); failed(r))
      return c.callee(r, 117);
    if (!selected) return c.fail(0x1025C, 118);
    const void* para = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), chartObjectId, &para); failed(r)) return c.callee(r, 120);
    if (!recordHolds(chartObjectId, rec::para::kSize)) return c.fail(RES_DB_INCONSISTENT, 120);
    const std::uint64_t paraType = rec::para::paraTypeId.get(para);
    char signal[25] = {};
    std::int32_t isSignal = 0;
    std::uint64_t sr = srv_IsSignal(c.t(), chartObjectId, signal, &isSignal);
    // A value of 1 in isSignal gives direction 2, any other value gives 1. This replaces the
    // direction the caller passed in.
    if (errorId(sr) == 0) ele->direction = isSignal == 1 ? 2 : 1;
    else if (errorId(sr) != RES_NOT_SUPPORTED) return c.callee(sr, 122);
    // RES_NOT_SUPPORTED: the parameter tells no direction of its own; the
    // caller's stays.
    const void* pt = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), paraType, &pt); failed(r)) return c.callee(r, 125);
    if (!recordHolds(paraType, rec::para_type::kSize)) return c.fail(RES_DB_INCONSISTENT, 125);
    signal[24] = '\0';
    // The name falls back in three stages: the caller's own, then the signal text, then the name
    // of the parameter type. The later ones are only looked at when the earlier is empty.
    if (signal[0] == '\0') rec::para_type::name.get(pt, signal, sizeof signal);
    // A parameter type without a counterpart among the variable data types ends the call here, so
    // typeMapped is set only with a valid mappedType.
    if (!cv::dataTypeOfParaType(rec::para_type::dataType.get(pt), &mappedType)) return c.fail(RES_VALUE_SYNTAX, 130);
    typeMapped = true;
    if (name[0] == '\0') copyTerminated(name, signal, 24);
    if (std::uint64_t r = srv_ObjectCommentGet(c.t(), chartObjectId, comment); failed(r)) return c.callee(r, 131);
    comment[SRV_COMMENT_SIZE - 1] = '\0';
  }

  // 6. A root object lies below the chart's CPU and is linked to the chart's
  // folder in the plant hierarchy.
  std::uint64_t parent = parentId;
  OD folder{};
  if (parentKind == OK_NONE) {
    // folder is filled here and used in step 10. Asking now means that a chart without a place in
    // the plant hierarchy is refused before the object exists.
    std::uint64_t r = srv_RootChartThcRelationGet(c.t(), chartObjectId, &folder);
    if (errorId(r) == SRV_THC_RELATION_NONE) return c.fail(SRV_THC_RELATION_NONE, 140);
    if (failed(r)) return c.callee(r, 145);
    parent = cpu;
  }

  // 7. The depth of the control hierarchy.
  if (std::uint64_t r = srv_CtrlLevelCount(c.t(), storedKind, 0, parent); failed(r)) {
    if (errorId(r) == SRV_CTRL_TOO_DEEP) return c.fail(SRV_CTRL_TOO_DEEP, 150);
    return c.callee(r, 155);
  }

  // 8. The technological block type a command or status takes from its parent.
  char techType[25] = {};
  // techType stays empty for all other kinds and for roots, and step 13 takes the empty text as
  // nothing to set.
  const bool commandOrStatus = effective == COK_COMMAND || effective == COK_STATUS;
  if (commandOrStatus && parentKind == OK_CTRL_MODULE)
    if (std::uint64_t r = srv_CtrlModuleTechBlockTypeGet(c.t(), parentId, techType); failed(r))
      return c.callee(r, 158);
  techType[24] = '\0';

  // 9. The object itself.
  char buffer[SRV_CTRL_NAME_BUFFER] = {};
  // The create calls get this writable buffer instead of the caller's string, and what it holds
  // afterwards is copied back to ele->name below.
  std::memcpy(buffer, name, std::strlen(name));
  std::uint64_t id = 0;
  switch (effective) {
    case COK_CTRL_MODULE:
      if (std::uint64_t r = srv_CtrlModuleCreateV802(c.t(), parent, cpu, buffer, &id, 0, 0); failed(r))
        return c.callee(r, 160);
      break;
    case COK_CTRL_VARIABLE: {
      // Below another variable the parent's direction wins over both the caller's and the one
      // found from the parameter. It is written to ele, so the caller sees it too.
      if (parentKind == OK_CTRL_VARIABLE) ele->direction = parentDirection;
      if (std::uint64_t r = srv_CtrlVariableCreateV802(c.t(), parent, cpu, ele->direction, buffer, &id, 0); failed(r))
        return c.callee(r, 170);
      void* vr = nullptr;
      if (std::uint64_t r = tms_ObjectWrite(c.t(), id, &vr); failed(r)) return c.callee(r, 171);
      if (!recordHolds(id, cv::kSize)) return c.fail(RES_DB_INCONSISTENT, 171);
      // Without a parameter the data type is 1. The signal class comes from the parent variable
      // and is 1 if there is none or if the parent's is 0.
      cv::dataType.set(vr, typeMapped ? mappedType : 1);
      cv::signalClass.set(vr, parentSignalClass ? parentSignalClass : 1);
      // The comment was read from the parameter in step 5; for a variable without one the empty
      // text is written.
      if (std::uint64_t r = srv_ObjectCommentSet(c.t(), id, comment); failed(r)) return c.callee(r, 172);
      break;
    }
    case COK_MESSAGE:
      if (std::uint64_t r = srv_MessageCreate(c.t(), parent, buffer, &id); failed(r)) return c.callee(r, 180);
      break;
    case COK_EQUIP_MODULE:
      if (std::uint64_t r = srv_EquipModuleCreate(c.t(), parent, cpu, buffer, &id, 0, 0); failed(r))
        return c.callee(r, 182);
      break;
    case COK_COMMAND:
      if (std::uint64_t r = srv_CommandCreate(c.t(), parent, cpu, buffer, &id, 0, 0); failed(r)) return c.callee(r, 185);
      break;
    case COK_STATUS:
      if (std::uint64_t r = srv_StatusCreate(c.t(), parent, cpu, buffer, &id, 0, 0); failed(r)) return c.callee(r, 188);
      break;
    case COK_EQUIP_PHASE:
      if (std::uint64_t r = srv_EquipPhaseCreate(c.t(), parent, cpu, buffer, &id, 0, 0); failed(r))
        return c.callee(r, 192);
      break;
    case COK_CTRL_MODULE_ASSIGNMENT:
      // An assignment is created without a name, so the copy back of the buffer below leaves it
      // out and ele->name stays as the caller gave it.
      if (std::uint64_t r = srv_CtrlModuleAssignmentCreate(c.t(), parent, &id, 0); failed(r)) return c.callee(r, 190);
      break;
  }
  if (effective != COK_CTRL_MODULE_ASSIGNMENT) {
    std::memcpy(ele->name, buffer, 64);
    ele->name[64] = '\0';
  }

  // 10. The host link of a root object to the chart's folder, kept with the
  // object in the store so that an abort takes it back.
  if (parentKind == OK_NONE) {
    std::int32_t objectSet = 0;
    if (std::uint64_t r = srv_HostObjectSetGet(c.t(), &objectSet); failed(r)) return c.callee(r, 190);
    if (AUTSetCurrentObjectSet(objectSet) < 0) return c.fail(0x2013B, 201);
    // The folder object is fetched only to see that it can be opened, and is released at once. The
    // link itself is added further down from the folder's OD.
    AUTOBJECT folderObject = AUTGetObject(folder.objectType, folder.objectId, folder.unitType, folder.unitId,
                                          folder.environmentType, folder.environmentId);
    if (!folderObject) return c.fail(RES_INVALID_VALUE, 202);
    AUTReleaseObject(folderObject);
    if (AUTSetCurrentObjectSet(objectSet) < 0) return c.fail(0x2013B, 205);
    OD own{};
    if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), id, &own); failed(r)) return c.callee(r, 210);
    if (std::uint64_t r = srv_LinkAdd(c.t(), id, 0, 17830039, &folder, nullptr, 0); failed(r)) return c.callee(r, 230);
  }

  // 11. The tie to the chart object.
  if (chartObjectId) {
    // Refuses a chart object that already has charts or control modules assigned. The walk runs to
    // its end even after a hit. RES_LAST_ITEM counts as a hit and also ends the loop, whereas
    // plain success goes on to the next item.
    bool hasModule = false;
    std::uint8_t cursor[8] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t assigned = 0;
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), mode, chartObjectId,
                                                          srv_SelectAssignedChartsAndCtrlModules, cursor, &assigned, 0);
      std::uint32_t e = errorId(r);
      if (e == 0 || e == RES_LAST_ITEM) hasModule = true;
      if (e == 0) continue;
      if (e == RES_LAST_ITEM || e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND || e == TMS_LINK_NONE) break;
      return c.callee(r, 231);
    }
    if (hasModule) return c.fail(SRV_CTRL_HAS_MODULE, 251);
    // Asks about the new object, not the chart object. If the filter takes it, no tie is made and
    // the call goes on; otherwise srv_CtrlEleUpdate makes the tie.
    std::int32_t formal = srv_SelectFormalParas(c.t(), id);
    if (formal < 0) return c.callee(ownWord(static_cast<std::uint32_t>(-static_cast<std::int64_t>(formal))), 234);
    if (formal != TMS_FILTER_TAKE) {
      std::uint64_t r = srv_CtrlEleUpdate(c.t(), id, chartObjectId, 1, 0);
      if (errorId(r) == SRV_CTRL_HAS_MODULE) return c.fail(SRV_CTRL_HAS_MODULE, 235);
      if (errorId(r) == SRV_CTRL_TIE_REFUSED) return c.fail(SRV_CTRL_TIE_REFUSED, 236);
      if (failed(r)) return c.callee(r, 245);
    }
  }

  // 12. What commands and statuses carry besides.
  if (effective == COK_COMMAND) {
    // Both branches need the id from step 9. A command gets a step; a status gets a transition and
    // after it its OUT variable.
    std::uint64_t step = 0;
    if (std::uint64_t r = srv_StepCreateAndAssign(c.t(), id, &step); failed(r)) return c.callee(r, 251);
  } else if (effective == COK_STATUS) {
    std::uint64_t transition = 0;
    if (std::uint64_t r = srv_TransitionCreateAndAssign(c.t(), id, &transition); failed(r)) return c.callee(r, 261);
    if (std::uint64_t r = srv_StatusOUTCtrlVariableCreate(c.t(), id); failed(r)) return c.callee(r, 262);
  }

  // 13. The parent's technological block type.
  if (commandOrStatus && techType[0])
    if (std::uint64_t r = srv_CtrlModuleTechBlockTypeSet(c.t(), id, techType); failed(r)) return c.callee(r, 271);

  *newId = id;
  // The new id is handed out only at this point. A failure in any step before leaves the caller's
  // id at 0, even if the object had already been created.
  c.record(RES_OK, 260);
  return c.finish();
}

// Deletes the object together with what lies below it. The kind is checked first, because the
// answer for an object already gone is success, and an id that is no control object must not get
// that answer.
TALVEX_API TvResult isa_CtrlObjectDelete(TvObjectId id, int32_t keepAssigned, TvTransaction t) {
  Call c(fid(0x2a), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(id);
  switch (kind) {
    case OK_MESSAGE:
    case OK_CTRL_VARIABLE:
      break;
    case OK_CTRL_MODULE_ASSIGNMENT:
      // For an assignment the caller's choice does not count: what is assigned is kept.
      keepAssigned = 1;
      break;
    case OK_CTRL_MODULE: {
      const void* r = nullptr;
      // A deleted control module has no record to read: its read fails here.
      if (std::uint64_t e = tms_ObjectRead(c.t(), id, &r); failed(e)) return c.callee(e, 11);
      if (!recordHolds(id, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 11);
      if (rec::ctrl_module::subKind.get(r) > CMS_EQUIP_PHASE) return c.fail(RES_INVALID_VALUE, 12);
      break;
    }
    default: return c.fail(RES_WRONG_KIND, 24);  // no control object, or none at all
  }
  // An object of a control kind that is already gone (its id keeps its kind)
  // is deleted already: done, nothing to delete.
  std::uint64_t avail = tms_ObjectAvail(c.t(), id);
  if (errorId(avail) == RES_OBJECT_GONE) return c.end(RES_OK, 71);
  if (failed(avail)) return c.callee(avail, 41);
  // The server's flag has the opposite sense: keepAssigned 1 becomes 0, and any other value, 0 or
  // 2 alike, becomes 1.
  if (std::uint64_t r = srv_CtrlEleDeepDelete(c.t(), id, srv_NoFilter, keepAssigned == 1 ? 0 : 1); failed(r))
    return c.callee(r, 42);
  return c.end(RES_OK, 71);
}

// Checks source and target, fills a record of flags that steers the server's copy, and leaves the
// copying to srv_IsaCtrlCopyAndConnect. The flags depend on where the source and the target stand,
// so both are looked up before the record is written.
TALVEX_API TvResult isa_CtrlObjectCopy(TvObjectId sourceId, TvObjectId targetId, int32_t copyMode,
                                       TvObjectId* copyId, TvTransaction t) {
  Call c(fid(0x2b), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!copyId) return c.fail(RES_INVALID_VALUE, 2);
  // The record starts as zeros, so each offset not set below goes to the server as 0. Offsets are
  // in bytes and each value takes 4; memcpy is used because the byte array need not be aligned for
  // them.
  std::uint8_t request[SRV_CTRL_COPY_RECORD] = {};
  auto setField = [&](std::size_t offset, std::int32_t value) { std::memcpy(request + offset, &value, 4); };

  // 2. The source and the names above it.
  const std::uint16_t sourceKind = kindOf(sourceId);
  // The names above the source and above its control parent are compared in step 5. For messages,
  // variables and assignments both stay empty, and the comparison then counts as no difference.
  char sourceAbove[65] = {}, parentAbove[65] = {};
  std::uint8_t sourceSubKind = 0;
  switch (sourceKind) {
    case OK_CTRL_MODULE: {
      const void* r = nullptr;
      if (std::uint64_t e = tms_ObjectRead(c.t(), sourceId, &r); failed(e)) return c.callee(e, 2);
      if (!recordHolds(sourceId, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 2);
      sourceSubKind = rec::ctrl_module::subKind.get(r);
      if (std::uint64_t e = link42NameRead(c.t(), sourceId, sourceAbove); failed(e)) return c.callee(e, 3);
      std::uint64_t parent = 0;
      std::uint64_t pe = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, sourceId, &parent);
      // A source at the top of the hierarchy has no parent; parent stays 0 and the block below is
      // skipped.
      if (failed(pe) && errorId(pe) != TMS_NO_PARENT) return c.callee(pe, 8);
      if (parent) {
        const void* pr = nullptr;
        if (std::uint64_t e = tms_ObjectRead(c.t(), parent, &pr); failed(e)) return c.callee(e, 5);
        if (std::uint64_t e = link42NameRead(c.t(), parent, parentAbove); failed(e)) return c.callee(e, 6);
      }
      break;
    }
    case OK_MESSAGE:
    case OK_CTRL_VARIABLE:
    case OK_CTRL_MODULE_ASSIGNMENT:
      break;
    default: return c.fail(RES_WRONG_KIND, 9);
  }

  // 3. The target.
  switch (kindOf(targetId)) {
    case OK_CHART:
    case OK_CTRL_VARIABLE:
      break;
    case OK_CTRL_MODULE: {
      const void* r = nullptr;
      if (std::uint64_t e = tms_ObjectRead(c.t(), targetId, &r); failed(e)) return c.callee(e, 12);
      if (!recordHolds(targetId, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 12);
      bool commandOrStatus =
          sourceKind == OK_CTRL_MODULE && (sourceSubKind == CMS_COMMAND || sourceSubKind == CMS_STATUS);
      // A command or status cannot be copied directly below an equipment module. sourceSubKind was
      // read in step 2 and means something only for a control module, which is why commandOrStatus
      // tests the kind first.
      if (rec::ctrl_module::subKind.get(r) == CMS_EQUIP_MODULE && commandOrStatus) return c.fail(0x100C9, 13);
      break;
    }
    default: return c.fail(RES_WRONG_CONTAINER, 14);
  }

  // 4. The name above the target's control parent.
  std::int32_t rootFlag = 0;
  {
    std::uint64_t parent = 0;
    std::uint64_t pe = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, targetId, &parent);
    if (failed(pe) && errorId(pe) != TMS_NO_PARENT) return c.callee(pe, 17);
    char above[65] = {};
    if (parent)
      if (std::uint64_t e = link42NameRead(c.t(), parent, above); failed(e)) return c.callee(e, 16);
    // Set both when the target has no control parent and when the parent has no name above it,
    // since the name is empty in either case.
    if (above[0] == '\0') rootFlag = 1;
  }

  // 5. The copy record.
  std::uint64_t root = 0, levels = 0;
  if (std::uint64_t e = srv_RootCtrlIdGet(c.t(), sourceId, &root, &levels, rootFlag); failed(e))
    return c.callee(e, 23);
  std::int32_t sourceLibrary = 0, targetLibrary = 0;
  if (std::uint64_t e = srv_IsLibraryObject(c.t(), sourceId, &sourceLibrary); failed(e)) return c.callee(e, 31);
  if (std::uint64_t e = srv_IsLibraryObject(c.t(), targetId, &targetLibrary); failed(e)) return c.callee(e, 32);
  const void* sr = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), sourceId, &sr); failed(e)) return c.callee(e, 33);
  // The source is its own root when the search upwards ends at the source itself.
  const bool isRoot = root == sourceId;
  // The order of the tests matters: the flag lies in a control module record, so the kind is
  // tested before the record is touched. The record's size was checked in step 2.
  const bool libraryCopy =
      sourceLibrary && sourceKind == OK_CTRL_MODULE && rec::ctrl_module::libraryCopyFlag.get(sr) == 1;
  setField(0, copyMode);
  setField(16, libraryCopy ? 1 : 0);
  setField(24, sourceLibrary ? 1 : 0);
  setField(28, isRoot ? 1 : 0);
  setField(36, targetLibrary ? 1 : 0);
  // "A1" above the source and "B2" above its parent count as different; two equal names do not,
  // nor does a pair in which one is empty. A library copy switches the flag off whatever the names
  // are.
  const bool namesDiffer = sourceAbove[0] && parentAbove[0] && std::strcmp(sourceAbove, parentAbove) != 0;
  setField(44, namesDiffer && !libraryCopy ? 1 : 0);
  setField(48, sourceLibrary && targetLibrary && !isRoot ? 1 : 0);

  // 6. Copy and reconnect; 7. forget the copy links.
  std::uint64_t r = srv_IsaCtrlCopyAndConnect(c.t(), sourceId, srv_NoFilter, targetId, request, copyId);
  // A refusal by the server is reported as this call's own error; other failures are passed on as
  // the server's.
  if (errorId(r) == SRV_CTRL_COPY_REFUSED) return c.fail(SRV_CTRL_COPY_REFUSED, 41);
  if (failed(r)) return c.callee(r, 42);
  // Done after each successful copy, within the same transaction, so that the links noted for this
  // copy do not reach the next one.
  if (std::uint64_t e = srv_ObjectCopyLinkReset(c.t()); failed(e)) return c.callee(e, 71);
  return c.end(RES_OK, 81);
}

// Delivers one control object per call; the caller repeats it with the mode for the next item.
// RES_LAST_ITEM still comes with a valid object, RES_NO_ITEM with none. If both ids are given the
// parent is walked, and the chart is only checked for its kind and for being deleted.
TALVEX_API TvResult isa_CtrlEleGet(int32_t mode, TvObjectId parentId, TvObjectId chartObjectId, CtrlEle* ele,
                                   TvObjectId* id, TvTransaction t) {
  Call c(fid(0x2c), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!ele || !id) return c.fail(RES_INVALID_VALUE, 2);
  // Clearing everything first means that fields which do not apply to the object's kind read as 0
  // or empty.
  std::memset(ele, 0, sizeof *ele);
  *id = 0;
  if (chartObjectId && kindOf(chartObjectId) != OK_CHART) return c.fail(RES_WRONG_KIND, 12);
  // A deleted chart has no control objects to walk: it is refused, not
  // answered with "none".
  if (std::uint64_t w = refuseDeleted(c, chartObjectId, 12)) return w;
  if (!parentId && !chartObjectId) return c.fail(RES_WRONG_KIND, 11);

  std::uint32_t result = RES_OK;
  if (parentId) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CTRL_HIERARCHY, parentId, g_eleLinkCursor, id);
    std::uint32_t e = errorId(r);
    // The last link still delivers its object, so the word is kept in result until ele is filled
    // and only then returned.
    if (e == TMS_LINK_LAST) result = RES_LAST_ITEM;
    else if (e == TMS_LINK_NONE) *id = 0;
    else if (e != 0) return c.callee(r, 32);
  } else {
    std::uint64_t found = 0;
    std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), mode, chartObjectId,
                                                        srv_SelectAssignedObjectsAndCtrlObjects, g_eleAssignedCursor,
                                                        &found, 0);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) {
      found = 0;
    } else if (e == 0 || e == TMS_LINK_LAST || e == RES_LAST_ITEM) {
      // The two "last" words of the walk are brought to the one the caller knows.
      if (e != 0) result = RES_LAST_ITEM;
      // The walk delivers the chart object; the control object tied to it is
      // the one reported, or its control parent where it has one.
      std::uint64_t ctrl = 0;
      if (std::uint64_t te = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, found, &ctrl); failed(te)) return c.callee(te, 22);
      std::uint64_t parent = 0;
      std::uint64_t pe = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, ctrl, &parent);
      // Nothing holds back repeats: if two control objects tied in this chart have the same
      // parent, the parent is reported twice.
      if (errorId(pe) == 0) found = parent;
      else if (errorId(pe) == TMS_NO_PARENT) found = ctrl;
      else return c.callee(pe, 22);
    } else {
      return c.callee(r, 23);
    }
    *id = found;
  }
  if (*id == 0) return c.end(RES_NO_ITEM, 71);

  std::int32_t library = 0;
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), *id, &library); failed(r)) return c.callee(r, 41);
  std::uint64_t root = 0, levels = 0;
  // root and levels are not used afterwards; the call ends the function if no root can be found
  // for the object.
  if (std::uint64_t r = srv_RootCtrlIdGet(c.t(), *id, &root, &levels, 0); failed(r)) return c.callee(r, 42);
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), *id, &rec); failed(r)) return c.callee(r, 43);
  const std::uint16_t kind = kindOf(*id);
  switch (kind) {
    case OK_MESSAGE:
      if (std::uint64_t r = ctrlNameRead(c.t(), *id, ele->name); failed(r)) return c.callee(r, 43);
      ele->kind = COK_MESSAGE;
      break;
    case OK_CTRL_MODULE: {
      if (!recordHolds(*id, rec::ctrl_module::kSize)) return c.fail(RES_DB_INCONSISTENT, 43);
      namespace cmr = rec::ctrl_module;
      const std::uint8_t subKind = cmr::subKind.get(rec);
      // Must come before eleKindOfSubKind, which uses the value as a table index without checking
      // it.
      if (subKind > CMS_EQUIP_PHASE) return c.fail(RES_INVALID_VALUE, 46);
      cmr::name.get(rec, ele->name, sizeof ele->name);
      if ((subKind == CMS_CTRL_MODULE || subKind == CMS_EQUIP_MODULE) && cmr::hasVariant.get(rec)) {
        std::int32_t variant = 0;
        std::uint64_t r = srv_CtrlModuleVarianteGet(c.t(), *id, &variant);
        // Both codes mean for this call that there is no variant, which is shown as 0 and not as
        // an error.
        if (errorId(r) == SRV_CTRL_NO_VARIANT || errorId(r) == 0x10028) variant = 0;
        else if (failed(r)) return c.callee(r, 45);
        ele->variant = variant;
      }
      if (subKind == CMS_COMMAND || subKind == CMS_STATUS) {
        std::int32_t own = 0;
        if (std::uint64_t r = srv_HasOwnType(c.t(), *id, &own); failed(r)) return c.callee(r, 61);
        // Both must hold: an object with its own type outside of a library gives 0.
        ele->libraryOwnType = library && own ? 1 : 0;
      }
      ele->kind = eleKindOfSubKind(subKind);
      if (subKind == CMS_CTRL_MODULE) {
        std::uint8_t flag = 0;
        // Whatever goes wrong while climbing to the equipment module is reported as
        // RES_INVALID_VALUE; the helper's own word is dropped.
        if (failed(parentFlagGet(c.t(), *id, &flag))) return c.fail(RES_INVALID_VALUE, 47);
        ele->emChildFlag = flag;
      }
      // The record may have moved while the flag was read.
      if (std::uint64_t r = tms_ObjectRead(c.t(), *id, &rec); failed(r)) return c.callee(r, 43);
      ele->standardKind = cmr::standardKind.get(rec);
      ele->infoByte2 = cmr::infoByte2.get(rec);
      cmr::infoText.get(rec, ele->infoText, sizeof ele->infoText);
      break;
    }
    case OK_CTRL_VARIABLE:
      if (!recordHolds(*id, rec::ctrl_variable::kSize)) return c.fail(RES_DB_INCONSISTENT, 43);
      rec::ctrl_variable::name.get(rec, ele->name, sizeof ele->name);
      ele->kind = COK_CTRL_VARIABLE;
      ele->direction = rec::ctrl_variable::direction.get(rec);
      break;
    case OK_CTRL_MODULE_ASSIGNMENT: {
      ele->kind = COK_CTRL_MODULE_ASSIGNMENT;
      int where = 0;
      if (std::uint64_t r = assignmentDisplayName(c.t(), *id, ele->name, &where); failed(r))
        return c.callee(r, where == 1 ? 53 : where == 2 ? 51 : 52);
      break;
    }
    default: return c.fail(RES_WRONG_KIND, 43);
  }
  // Messages and assignments are left out, so their link42Name stays empty from the clearing at
  // the start.
  if (kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE)
    if (std::uint64_t r = link42NameRead(c.t(), *id, ele->link42Name); failed(r)) return c.callee(r, 61);
  if (result == RES_LAST_ITEM) return c.end(RES_LAST_ITEM, 71);
  return c.end(RES_OK, 71);
}

}  // extern "C"

}  // namespace talvex::isa::model

