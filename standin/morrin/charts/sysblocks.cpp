// System blocks made, found and removed by name: the block type from the
// server's library, its instance on a Jix chart of the CPU (the chart made
// where missing) and the block's element in a task's run sequence; and a
// library's block type imported into a CPU's program.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/value_types.h"
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/generation/sysblocks.h"
#include "morrin/generation/y5.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/types.h"
#include "morrin/blocks/typewrite.h"
#include "morrin/charts/charts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/sysblocks_model.h"
#include "records/block.h"

namespace talvex::morrin {
namespace {

// Among the function ids of the system blocks (generation/sysblocks.cpp).
enum : std::int32_t {
  F_LIB_IMPORT = 0xE4C00,
  // The three create calls all report F_SYS_CREATE and the two delete calls F_SYS_DELETE, so the
  // id in a failure tells the operation but not the entry point.
  F_SYS_CREATE = 0xE4C07,
  F_SYS_DELETE,
  F_SYS_FIND
};

// Makes a block type of the program from a library's entry.
std::uint32_t typeMake(std::uint16_t t, std::uint64_t cpu, const LibraryType& l, std::uint64_t* type,
                       std::int32_t* count) {
  // Creates the type first and then its parameters one by one. An error among the pins returns
  // with the type half built, so the caller has to hold a transaction around the call.
  BlockTypeSetRecord header;
  std::memset(&header, 0, sizeof header);
  // A name that fills the whole field is stored without a terminator; a shorter one is ended by
  // the zeroed header.
  std::memcpy(header.name, l.type, strnlen(l.type, sizeof header.name));
  header.typeClass = 1;
  std::snprintf(header.comment, sizeof header.comment, "%s", *l.library ? l.library : "system block");
  if (std::uint32_t e = eid(srv_BlockTypeCreate(t, cpu, &header, nullptr, type))) return e;
  std::uint64_t previous = 0;
  for (const PinDef& p : l.pins) {
    ParaTypeSetRecord set;
    std::memset(&set, 0, sizeof set);
    std::memcpy(set.name, p.name, strnlen(p.name, sizeof set.name));
    set.paraClass = p.paraClass;
    set.dataType = p.dataType;
    set.flag176 = 1;
    TypeAddressRecord address;
    std::memset(&address, 0, sizeof address);
    std::uint64_t made = 0;
    // Each parameter is given the id of the one made before it, which carries the order of the
    // library's pins. For pins p, q and r the calls pass 0, the id of p and the id of q.
    if (std::uint32_t e = eid(srv_ParaTypeCreate(t, *type, &set, &address, previous, &made))) return e;
    previous = made;
    // Only the import wants the number of parameters; sysMake passes null.
    if (count) ++*count;
  }
  return 0;
}

// The Jix chart of the CPU's project by name and its body (0: none);
// RES_WRONG_KIND for a chart of the name that is no Jix chart.
std::uint32_t chartFind(std::uint16_t t, std::uint64_t cpu, const std::string& name, std::uint64_t* chart,
                        std::uint64_t* body) {
  *chart = *body = 0;
  std::uint64_t project = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, cpu, 1, &project))) return e;
  std::uint64_t found = 0;
  // The name is looked up in the project, not in the CPU, which is why the owner of the hit has to
  // be checked next.
  std::uint32_t e = eid(tms_KeyFind(t, project, KK_CHART, name.c_str(), nullptr, &found));
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return e;
  // A chart of this name on another CPU is reported as none, with both outputs still 0.
  if (cpuOf(t, found) != cpu) return 0;
  std::uint64_t b = 0;
  if (std::uint32_t g = bodyGet(t, found, &b)) return g;
  // Returned before the outputs are set, so the caller sees the code but no chart id. sysMake
  // passes the code on as an error, while sysFind treats it as a missing chart.
  if (kindOf(b) != OK_JIX_BODY) return RES_WRONG_KIND;
  *chart = found;
  *body = b;
  return 0;
}

// The block of a chart body by name (0: none).
std::uint32_t blockFind(std::uint16_t t, std::uint64_t body, const std::string& name, std::uint64_t* block) {
  *block = 0;
  std::uint32_t e = eid(srv_BlockIdGet(t, name.c_str(), body, block));
  if (e == TMS_KEY_NOT_FOUND) {
    *block = 0;
    // Not finding the block is a normal result, told by the 0 in the output. Other codes go back
    // as errors.
    return 0;
  }
  return e;
}

// The checked copies of the caller's names. An empty task means that no run sequence is involved.
struct SysNames {
  std::string type, chart, instance, task;
};
std::uint32_t namesTake(const char* type, const char* chart, const char* instance, const char* task, SysNames* n) {
  if (!type || !chart || !instance) return TMS_BAD_ARGUMENT;
  // Each name is asked for with one character more than its limit, so a name that is too long
  // shows up in the size check below instead of being cut. A type name of 25 characters gives size
  // 25 and is refused; one of 24 passes.
  n->type = textOf(type, 25);
  n->chart = textOf(chart, 23);
  n->instance = textOf(instance, 17);
  // A null task becomes an empty one. Entry points that insist on a task pointer check it
  // themselves before coming here.
  n->task = task ? textOf(task, SRV_TASK_NAME_MAX + 1) : std::string();
  if (n->type.size() > 24 || n->chart.size() > 22 || n->instance.size() > 16 ||
      n->task.size() > SRV_TASK_NAME_MAX)
    return RES_INVALID_VALUE;
  return 0;
}

// Makes what is missing of a system block; where: -1 no run-sequence element,
// 0 at the end of the task, 1 at its start.
std::uint32_t sysMake(std::uint16_t t, std::uint64_t cpu, const SysNames& n, std::int32_t where, std::uint64_t* out) {
  // Works from the outside in, as each part needs the one before: type, chart, block, run-sequence
  // element. Parts that exist are used again, so a repeated call adds only what is missing. It
  // writes through the caller's transaction and sets the output last.
  std::uint64_t program = 0;
  if (std::uint32_t e = sysblocksProgramGet(t, cpu, &program)) return e;
  std::uint64_t task = 0;
  // Resolved before anything is made, so an unknown task ends the call with nothing to undo.
  if (!n.task.empty()) {
    if (std::uint32_t e = taskFind(t, program, n.task, &task)) return e;
    if (!task) return SRV_TASK_UNKNOWN;
  }
  std::uint64_t type = 0;
  if (std::uint32_t e = typeFind(t, program, n.type, &type)) return e;
  if (!type) {
    // Searched by type name alone, with the library name left empty.
    const LibraryType* l = libraryType("", n.type);
    if (!l) return SRV_LIB_UNKNOWN;
    if (std::uint32_t e = typeMake(t, cpu, *l, &type, nullptr)) return e;
  }
  std::uint64_t chart = 0, body = 0;
  if (std::uint32_t e = chartFind(t, cpu, n.chart, &chart, &body)) return e;
  if (!chart) {
    std::uint8_t record[378] = {};
    // The name has at most 22 characters after namesTake, so it stays zero-terminated and clear of
    // the value at offset 44.
    std::memcpy(record, n.chart.data(), n.chart.size());
    const std::int32_t jix = 1;
    // Copied bytewise because the record is a plain byte array with no alignment of its own.
    std::memcpy(record + 44, &jix, sizeof jix);
    std::uint64_t project = 0, further = 0;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, cpu, 1, &project))) return e;
    if (std::uint32_t e = eid(srv_ChartWithReplicationCreate(t, project, cpu, record, &chart, &body, &further, 1, 1,
                                                             0, 0, 3)))
      return e;
  }
  std::uint64_t block = 0;
  if (std::uint32_t e = blockFind(t, body, n.instance, &block)) return e;
  if (!block)
    if (std::uint32_t e = eid(srv_BlockCreate(t, chart, type, n.instance.c_str(), 0, 1, 1, &block, 0))) return e;
  if (task) {
    std::int32_t in = 0;
    // A block that already runs in the task is not entered a second time, which keeps repeated
    // calls from adding elements.
    if (std::uint32_t e = eid(srv_AsTaskCheck(t, block, task, &in, nullptr))) return e;
    if (!in) {
      // The new element goes behind the one named here, and 0 puts it at the start. With entries 5
      // and 8, a where of 0 gives 8 and a where of 1 gives 0; in an empty task both give 0.
      std::uint64_t after = 0;
      if (where == 0) {
        std::vector<std::uint64_t> entries;
        if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, task, &entries)) return e;
        if (!entries.empty()) after = entries.back();
      }
      const SrvRunSeqPosition position{1, 1, 0, 0};
      std::int32_t place = 0;
      std::uint64_t element = 0;
      if (std::uint32_t e = eid(srv_ProcSeqElemCreateV6_0(t, block, program, &position, task, after, &place,
                                                          &element, 0, 0)))
        return e;
    }
  }
  *out = block;
  return 0;
}

// Finds the parts of a system block; the first part missing as its code.
std::uint32_t sysFind(std::uint16_t t, std::uint64_t cpu, const SysNames& n, std::uint64_t* type,
                      std::uint64_t* chart, std::uint64_t* block, std::uint32_t* missing) {
  *type = *chart = *block = 0;
  *missing = 0;
  // Two results are kept apart: the return value is a real error, while a part that is not there
  // returns 0 and sets the missing code. The search stops at the first missing part, so the ids
  // behind it stay 0.
  std::uint64_t program = 0, body = 0;
  if (std::uint32_t e = sysblocksProgramGet(t, cpu, &program)) return e;
  if (std::uint32_t e = typeFind(t, program, n.type, type)) return e;
  if (!*type) {
    *missing = RES_BLOCK_TYPE_NOT_FOUND;
    return 0;
  }
  std::uint32_t e = chartFind(t, cpu, n.chart, chart, &body);
  if (e == RES_WRONG_KIND) e = 0;  // a chart of the name that is no Jix chart holds no system block
  if (e) return e;
  if (!*chart) {
    *missing = RES_CHART_NOT_FOUND;
    return 0;
  }
  if (std::uint32_t g = blockFind(t, body, n.instance, block)) return g;
  if (*block) {
    const void* r = nullptr;
    if (std::uint32_t g = readRec(t, *block, OK_BLOCK, rec::block::kSize, &r)) return g;
    // A block of the right name but another type is not the system block. Clearing the id makes it
    // count as missing and keeps sysDelete from removing it.
    if (rec::block::blockTypeId.get(r) != *type) *block = 0;
  }
  if (!*block) *missing = RES_BLOCK_NOT_FOUND;
  return 0;
}

// Deletes the parts that sysFind reached, from the inside out: the block, then its chart, then the
// type. The missing code is returned only after this cleanup, so a nonzero result can still mean
// that something was deleted.
std::uint32_t sysDelete(std::uint16_t t, std::uint64_t cpu, const SysNames& n) {
  std::uint64_t type = 0, chart = 0, block = 0;
  std::uint32_t missing = 0;
  if (std::uint32_t e = sysFind(t, cpu, n, &type, &chart, &block, &missing)) return e;
  if (block)
    if (std::uint32_t e = eid(srv_JixEleDeepDelete(t, block, 1))) return e;
  // The chart can be known while the block is not, so this step also runs when the block was gone
  // already.
  if (chart) {
    std::vector<std::uint64_t> left;
    if (std::uint32_t e = childrenGet(t, LK_CONTENT, bodyOf(t, chart), &left)) return e;
    bool blocks = false;
    for (std::uint64_t c : left)
      if (kindOf(c) == OK_BLOCK || kindOf(c) == OK_CHART) blocks = true;
    if (!blocks)
      if (std::uint32_t e = eid(srv_ChartWithReplicationDelete(t, chart, 1))) return e;
  }
  if (type) {
    // Asked after the block is deleted, so that block no longer counts as a use of the type.
    // RES_NO_BLOCK lets the type go, code 10 keeps it without an error, and other codes end the
    // delete.
    std::uint32_t e = eid(srv_BlockTypeBlockCheck(t, type));
    if (e == RES_NO_BLOCK) {
      if (std::uint32_t g = eid(srv_BlockTypeDeepDelete(t, type, 0))) return g;
    } else if (e != 10) {
      return e;
    }
  }
  return missing;
}

}  // namespace

extern "C" {

uint64_t srv_BlockTypeCopyFromLibAndImport(uint16_t t, const char* library, const char* second, uint16_t fbNumber,
                                           int32_t mappingKind, uint64_t cpu, int32_t a, uint64_t* blockType,
                                           int32_t* paraCount, int32_t b) {
  MORRIN_INJECT("srv_BlockTypeCopyFromLibAndImport", F_LIB_IMPORT);
  if (!library || !second || !blockType || !paraCount) return fail(TMS_BAD_ARGUMENT, F_LIB_IMPORT);
  *blockType = 0;
  *paraCount = 0;
  // Only 0 is accepted for these two arguments; other values are refused rather than ignored.
  if (a != 0 || b != 0) return fail(RES_INVALID_VALUE, F_LIB_IMPORT);
  const std::string first = textOf(library, 257), further = textOf(second, 257);
  const LibraryType* l = first.empty() ? nullptr : libraryType(first, "");
  // The second name is a fallback, tried when the first is empty or names no known library.
  if (!l && !further.empty()) l = libraryType(further, "");
  if (!l) return fail(SRV_LIB_UNKNOWN, F_LIB_IMPORT);
  std::uint64_t program = 0;
  if (std::uint32_t e = sysblocksProgramGet(t, cpu, &program)) return fail(e, F_LIB_IMPORT);
  std::uint64_t present = 0;
  if (std::uint32_t e = typeFind(t, program, l->type, &present)) return fail(e, F_LIB_IMPORT);
  // An import never replaces a type. The type's name and the FB number must both be free, and both
  // are checked before the transaction begins.
  if (present) return fail(SRV_LIB_TYPE_PRESENT, F_LIB_IMPORT);
  std::uint64_t taken = 0;
  if (std::uint32_t e = eid(srv_Y5BlockIdGet(t, OK_Y5_FB, fbNumber, program, &taken))) return fail(e, F_LIB_IMPORT);
  if (taken) return fail(SRV_LIB_FB_TAKEN, F_LIB_IMPORT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_LIB_IMPORT);
  std::uint64_t type = 0;
  std::int32_t count = 0;
  if (std::uint32_t e = typeMake(n.t(), cpu, *l, &type, &count)) return fail(e, F_LIB_IMPORT);
  std::uint64_t resource = 0;
  // Ties the new type to its FB number within the same transaction, so a failure here returns
  // before the type is committed.
  if (std::uint32_t e = eid(srv_BlockTypeResourceMap(n.t(), type, OK_Y5_FB, fbNumber, mappingKind, &resource)))
    return fail(e, F_LIB_IMPORT);
  // The outputs are filled only after this succeeds; on a failure the caller keeps the zeros set
  // at the start.
  if (std::uint32_t e = n.commit()) return fail(e, F_LIB_IMPORT);
  *blockType = type;
  *paraCount = count;
  return 0;
}

namespace {
std::uint64_t sysCreate(std::uint16_t t, std::uint64_t cpu, const char* type, const char* chart,
                        const char* instance, const char* task, std::int32_t where, std::uint64_t* block) {
  SysNames names;
  // The names are checked before the transaction opens, so bad input costs no database work.
  if (std::uint32_t e = namesTake(type, chart, instance, task, &names)) return fail(e, F_SYS_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SYS_CREATE);
  std::uint64_t made = 0;
  if (std::uint32_t e = sysMake(n.t(), cpu, names, where, &made)) return fail(e, F_SYS_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_SYS_CREATE);
  // Handed out only after the commit, so the caller does not get the id of a block that was not
  // kept. The pointer may be null for callers that do not want the id.
  if (block) *block = made;
  return 0;
}
std::uint64_t sysRemove(std::uint16_t t, std::uint64_t cpu, const char* type, const char* chart,
                        const char* instance) {
  SysNames names;
  if (std::uint32_t e = namesTake(type, chart, instance, "", &names)) return fail(e, F_SYS_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_SYS_DELETE);
  const std::uint32_t e = sysDelete(n.t(), cpu, names);
  // A missing part does not cancel the cleanup. If the block is gone but its chart is empty and
  // its type unused, both are deleted and committed, and the caller still gets
  // RES_BLOCK_NOT_FOUND. If the type is missing, the search ends there and nothing is deleted.
  if (e != 0 && e != RES_BLOCK_TYPE_NOT_FOUND && e != RES_CHART_NOT_FOUND && e != RES_BLOCK_NOT_FOUND)
    return fail(e, F_SYS_DELETE);
  if (std::uint32_t g = n.commit()) return fail(g, F_SYS_DELETE);
  return fail(e, F_SYS_DELETE);
}
}  // namespace

uint64_t srv_Y5BlockTypeAndInstanceOfFRC_JixCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                   const char* instance, const char* task, int32_t first) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfFRC_JixCreate", F_SYS_CREATE);
  // The pointer is required but the text may be empty, in which case the block is made without a
  // run-sequence element.
  if (!task) return fail(TMS_BAD_ARGUMENT, F_SYS_CREATE);
  // Any nonzero value of first puts the element at the start of the task; 0 puts it at the end.
  return sysCreate(t, cpu, type, chart, instance, task, first ? 1 : 0, nullptr);
}

uint64_t srv_Y5BlockTypeAndInstanceOfIK_ALARMCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                    const char* instance, const char* task, int32_t first) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfIK_ALARMCreate", F_SYS_CREATE);
  if (!task) return fail(TMS_BAD_ARGUMENT, F_SYS_CREATE);
  return sysCreate(t, cpu, type, chart, instance, task, first ? 1 : 0, nullptr);
}

uint64_t srv_Y5BlockTypeAndInstanceOfPA_CPUCreate(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                  const char* instance, const char* task, uint64_t* block) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfPA_CPUCreate", F_SYS_CREATE);
  if (!task || !block) return fail(TMS_BAD_ARGUMENT, F_SYS_CREATE);
  *block = 0;
  // This call has no choice of place: a new element goes to the end of the task.
  return sysCreate(t, cpu, type, chart, instance, task, 0, block);
}

uint64_t srv_Y5BlockTypeAndInstanceOfFRC_JixDelete(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                   const char* instance) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfFRC_JixDelete", F_SYS_DELETE);
  return sysRemove(t, cpu, type, chart, instance);
}

uint64_t srv_Y5BlockTypeAndInstanceOfIK_ALARMDelete(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                    const char* instance) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfIK_ALARMDelete", F_SYS_DELETE);
  return sysRemove(t, cpu, type, chart, instance);
}

uint64_t srv_Y5BlockTypeAndInstanceOfPA_CPUFind(uint16_t t, uint64_t cpu, const char* type, const char* chart,
                                                const char* instance, const char* task, uint64_t* block) {
  MORRIN_INJECT("srv_Y5BlockTypeAndInstanceOfPA_CPUFind", F_SYS_FIND);
  if (!task || !block) return fail(TMS_BAD_ARGUMENT, F_SYS_FIND);
  *block = 0;
  SysNames names;
  if (std::uint32_t e = namesTake(type, chart, instance, task, &names)) return fail(e, F_SYS_FIND);
  std::uint64_t found = 0, typeId = 0, chartId = 0;
  std::uint32_t missing = 0;
  // Searches into a local id, so the caller's block stays 0 unless the later task check passes as
  // well.
  if (std::uint32_t e = sysFind(t, cpu, names, &typeId, &chartId, &found, &missing)) return fail(e, F_SYS_FIND);
  if (missing) return fail(missing, F_SYS_FIND);
  // With an empty task the block counts as found wherever it runs; with a name it must also have
  // an element in that task.
  if (!names.task.empty()) {
    std::uint64_t program = 0, task = 0;
    if (std::uint32_t e = sysblocksProgramGet(t, cpu, &program)) return fail(e, F_SYS_FIND);
    if (std::uint32_t e = taskFind(t, program, names.task, &task)) return fail(e, F_SYS_FIND);
    if (!task) return fail(SRV_TASK_UNKNOWN, F_SYS_FIND);
    std::int32_t in = 0;
    if (std::uint32_t e = eid(srv_AsTaskCheck(t, found, task, &in, nullptr))) return fail(e, F_SYS_FIND);
    if (!in) return fail(SRV_RUN_ELEM_NOT_IN_TASK, F_SYS_FIND);
  }
  *block = found;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
