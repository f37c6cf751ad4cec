// The server's object model as the store checks a project folder's rows
// against it: only what the server's creators always make and its renames and
// moves keep, for objects owned as the server owns them. A CPU hangs under
// its project and is named by its CPU name key there; a chart hangs in the
// hierarchy (under its CPU, a folder or the chart it is nested in) and is
// named by its chart key under its CPU and under its project, each with the
// name in its record. A runtime task hangs in its program's run sequence
// and is named by its task key under its program; a runtime group and a block
// type are named by their keys under their program (a group may stand outside
// any run sequence, a type outside any family). A run sequence holds only
// the program's tasks, and below a task or a group its groups and run-sequence
// elements. A block stands in its chart body's content and a block's
// parameter in the block's; an SFC step or transition in its sequence's
// element tree, and a top sequence's step and transition lists hold only
// those. Handed to the store when the server's library is loaded, before any
// database is opened.
#include "quassel/model_checks.h"

#include "talvex/kinds.h"

#include "records/as_task.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/proc_group.h"

namespace talvex::morrin::model_rules {

namespace {

// A CPU's owner is its project; a chart's owner is its CPU's program, as are
// a task's, a group's and a block type's.
constexpr std::uint16_t kCpuToProject = 1;
constexpr std::uint16_t kToProgram = 1;
constexpr std::uint16_t kChartToCpu = 2;
constexpr std::uint16_t kChartToProject = 3;

constexpr TmsModelLink kLinks[] = {
    {LK_PROJECT_CPU, OK_PROJECT, OK_CPU},
    // A program runs its tasks; a task or a group runs groups and run-sequence elements.
    {LK_RUN_SEQ, OK_PROGRAM, OK_AS_TASK},
    {LK_RUN_SEQ, OK_AS_TASK, OK_PROC_GROUP},
    {LK_RUN_SEQ, OK_AS_TASK, OK_PROC_SEQ_ELEM},
    {LK_RUN_SEQ, OK_PROC_GROUP, OK_PROC_GROUP},
    {LK_RUN_SEQ, OK_PROC_GROUP, OK_PROC_SEQ_ELEM},
    // A top sequence of an SFC numbers its steps and its transitions in a
    // list of each.
    {LK_SEQ_STEP, OK_S_SEQ, OK_STEP},
    {LK_SEQ_STEP, OK_T_SEQ, OK_STEP},
    {LK_SEQ_STEP, OK_SEQ, OK_STEP},
    {LK_SEQ_TRANSITION, OK_S_SEQ, OK_TRANSITION},
    {LK_SEQ_TRANSITION, OK_T_SEQ, OK_TRANSITION},
    {LK_SEQ_TRANSITION, OK_SEQ, OK_TRANSITION},
};

constexpr TmsModelHang kHangs[] = {
    {OK_CPU, OK_PROJECT, LK_PROJECT_CPU, OK_PROJECT},
    {OK_CHART, OK_PROGRAM, LK_HIERARCHY, 0},
    {OK_AS_TASK, OK_PROGRAM, LK_RUN_SEQ, 0},
    // A block stands in the content of a chart body; a block's parameter in
    // the block's content.
    {OK_BLOCK, OK_JIX_BODY, LK_CONTENT, OK_JIX_BODY},
    {OK_PARA, OK_BLOCK, LK_CONTENT, OK_BLOCK},
    // An SFC step or transition made in a sequence stands in the element
    // tree (moves may take it to another sequence).
    {OK_STEP, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_STEP, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_STEP, OK_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_S_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_T_SEQ, LK_ELEMENT, 0},
    {OK_TRANSITION, OK_SEQ, LK_ELEMENT, 0},
};

// A name key: the record's name field, kept as padded text.
constexpr TmsModelKey nameKey(std::uint16_t kind, std::uint16_t ownerKind, std::uint16_t keyKind,
                              std::uint16_t keyOwnerKind, std::uint16_t levels, std::size_t off, std::size_t width) {
  return {kind, ownerKind, keyKind, keyOwnerKind, levels, TMS_MODEL_TEXT_PADDED, static_cast<std::uint32_t>(off),
          static_cast<std::uint32_t>(width)};
}

constexpr TmsModelKey kKeys[] = {
    nameKey(OK_CPU, OK_PROJECT, KK_CPU_NAME, OK_PROJECT, kCpuToProject, rec::cpu::name.off, rec::cpu::name.width),
    nameKey(OK_CHART, OK_PROGRAM, KK_CHART, OK_CPU, kChartToCpu, rec::chart::name.off, rec::chart::name.width),
    nameKey(OK_CHART, OK_PROGRAM, KK_CHART, OK_PROJECT, kChartToProject, rec::chart::name.off,
            rec::chart::name.width),
    nameKey(OK_AS_TASK, OK_PROGRAM, KK_AS_TASK_NAME, OK_PROGRAM, kToProgram, rec::as_task::name.off,
            rec::as_task::name.width),
    nameKey(OK_PROC_GROUP, OK_PROGRAM, KK_PROC_GROUP, OK_PROGRAM, kToProgram, rec::proc_group::name.off,
            rec::proc_group::name.width),
    nameKey(OK_BLOCK_TYPE, OK_PROGRAM, KK_BLOCK_TYPE, OK_PROGRAM, kToProgram, rec::block_type::name.off,
            rec::block_type::name.width),
};

constexpr TmsModel kModel = {kLinks, sizeof kLinks / sizeof *kLinks, kHangs, sizeof kHangs / sizeof *kHangs,
                             kKeys,  sizeof kKeys / sizeof *kKeys};

struct HandedOver {
  HandedOver() { tms_ModelSet(&kModel); }
};
const HandedOver kHandedOver;

}  // namespace

}  // namespace talvex::morrin::model_rules
