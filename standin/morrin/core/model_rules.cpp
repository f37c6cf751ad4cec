// The server's object model as the store checks a project folder's rows
// against it: only what the server's creators always make and its renames and
// moves keep, for objects owned as the server owns them. A CPU hangs under
// its project and is named by its CPU name key there; a chart hangs in the
// hierarchy (under its CPU, a folder or the chart it is nested in) and is
// named by its chart key under its CPU and under its project, each with the
// name in its record. Handed to the store when the
// server's library is loaded, before any database is opened.
#include "quassel/model_checks.h"

#include "talvex/kinds.h"

#include "records/chart.h"
#include "records/cpu.h"

namespace talvex::morrin::model_rules {

namespace {

// A CPU's owner is its project; a chart's owner is its CPU's program.
constexpr std::uint16_t kCpuToProject = 1;
constexpr std::uint16_t kChartToCpu = 2;
constexpr std::uint16_t kChartToProject = 3;

constexpr TmsModelLink kLinks[] = {
    {LK_PROJECT_CPU, OK_PROJECT, OK_CPU},
};

constexpr TmsModelHang kHangs[] = {
    {OK_CPU, OK_PROJECT, LK_PROJECT_CPU, OK_PROJECT},
    {OK_CHART, OK_PROGRAM, LK_HIERARCHY, 0},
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
};

constexpr TmsModel kModel = {kLinks, sizeof kLinks / sizeof *kLinks, kHangs, sizeof kHangs / sizeof *kHangs,
                             kKeys,  sizeof kKeys / sizeof *kKeys};

struct HandedOver {
  HandedOver() { tms_ModelSet(&kModel); }
};
const HandedOver kHandedOver;

}  // namespace

}  // namespace talvex::morrin::model_rules
