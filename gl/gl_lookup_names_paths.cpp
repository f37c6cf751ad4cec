// Look-ups by name and path: CPUs, families, block types, blocks, runtime
// tasks and groups, charts by path, and the path of any chart object's chart.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/chart_by_path.h>
#include <quassel.h>
#include <records/cpu.h>
#include <records/jix_body.h>
#include <records/property.h>
#include <records/sfc_body.h>

#include "gl_cpu_access.h"
#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::lookup_names_paths {

using lookup::idOf;
using lookup::mark;
using lookup::markCallee;
using lookup::filterFailure;
namespace {

// Each id goes both to the Call that an export opens and to the marks its worker sets, so the two
// must agree. The three ways to find a CPU share kCpuIdGet, while the V6_0 block type look-up has
// an id of its own and hands it to the shared worker.
constexpr std::int32_t kCpuIdGet = 0x30140;
constexpr std::int32_t kFamilyIdGet = 0x302bd;
constexpr std::int32_t kBlockTypeIdGet = 0x30352;
constexpr std::int32_t kBlockTypeIdGetV60 = 0x30353;
constexpr std::int32_t kBlockIdGet = 0x304b0;
constexpr std::int32_t kChartIdGet = 0x305f0;
constexpr std::int32_t kChartPathGet = 0x305fa;
constexpr std::int32_t kAsTaskIdGet = 0x307da;
constexpr std::int32_t kGroupIdGet = 0x30848;

// The name widths and kChartPath count characters without the end, which is what nameIn expects,
// so a buffer for them needs at least one byte more. The two path sizes of the caller's texts, 286
// and 257, count the end as well.
constexpr std::size_t kCpuName = 24;
constexpr std::size_t kTypeName = 24;
constexpr std::size_t kBlockName = 22;      // the name field of the name record, without its end
constexpr std::size_t kBlockNameAt = 25;    // where the block name lies in the name record
constexpr std::size_t kTaskName = 22;
constexpr std::size_t kChartPath = 256;
constexpr std::size_t kChartPathOut = 286;  // the caller's first text of gl_ChartPathGet
constexpr std::size_t kProgramPathOut = 257; // the caller's second text of gl_ChartPathGet
constexpr int kMaxClimb = 64;               // parameters nest in structures; bodies in charts

// A caller's name that must end within width + 1 bytes, copied into a zeroed
// buffer: false when it does not end there (too long) or is missing.
template <std::size_t N>
bool nameIn(char (&buffer)[N], const char* name, std::size_t width) {
  // This only rules out an empty buffer. The caller must still choose N greater than width, or the
  // copy could fill the buffer and leave no zero byte at its end.
  static_assert(N > 1);
  std::memset(buffer, 0, N);
  if (!name || strnlen(name, width + 1) > width) return false;
  // The zeroed buffer supplies the end of the text. With a width of 24, a name of 24 characters is
  // copied whole and byte 24 stays 0, whereas 25 characters make strnlen return 25 and are refused
  // above.
  std::memcpy(buffer, name, strnlen(name, width));
  return true;
}

// The export around a worker: its success and its not-found code commit, any
// other result is a callee failure at 12.
std::uint64_t around(Call& c, std::uint64_t w, std::uint32_t notFound) {
  // Only the id and the location are taken from the worker's result on this path, so a not-found
  // result keeps the worker's own location. On the callee path the location is 12, whatever place
  // the worker marked.
  std::uint32_t e = idOf(w);
  if (e == RES_OK || e == notFound) return c.end(e, rms_ErrorLocationGet(w));
  return c.callee(w, 12);
}

// Names of block types, families, tasks and groups are searched within a program, so their
// look-ups pass the owner through here first.
std::uint64_t program(std::uint16_t t, std::uint64_t owner, std::uint64_t* out) {
  return srv_ReplicationIdGet(t, owner, out);
}

// --- workers -----------------------------------------------------------------

std::uint64_t cpuByPath(Call& c, const char* path, std::uint64_t* cpu) {
  // Takes the whole Call and not just its transaction, because the access check at the end works
  // on the Call itself. The path is resolved to a program first, and the CPU is then derived from
  // that program.
  const std::int32_t fid = kCpuIdGet;
  *cpu = 0;
  std::uint64_t prog = 0;
  std::uint64_t r = dots_RepresentativeIdGet1(c.t(), path, TMS_REPRESENTATIVE_PROGRAM, &prog);
  // Three different path results become one not-found code, which is the one that around lets
  // through for this export. Other errors are marked as callee failures and leave as such.
  if (isAnyOf(idOf(r), {DOTS_PATH_NO_CPU, DOTS_NO_REPRESENTATIVE, DOTS_PATH_NOT_REGISTERED_2}))
    return mark(RES_CPU_NOT_FOUND, 8, fid);
  if (idOf(r)) return markCallee(r, 9, fid);
  if (r = srv_ReplicationIdGet(c.t(), prog, cpu); idOf(r)) return markCallee(r, 2, fid);
  // The check returns nothing that is used here; its verdict is read from the Call just after. It
  // has to follow the step that fills in *cpu, since that id is what it checks.
  accessCheck(c, *cpu);
  std::uint64_t w = c.result();
  if (failed(w)) *cpu = 0;  // a refused caller learns nothing of the CPU
  return w;
}

// Looks the name up directly in the project, with no access check of the kind cpuByPath makes. The
// caller's text is never handed to the server itself, only the bounded copy.
std::uint64_t cpuByName(std::uint16_t t, std::uint64_t project, const char* name, std::uint64_t* cpu) {
  const std::int32_t fid = kCpuIdGet;
  // A longer name is refused, not cut to a name that may belong to another CPU.
  char buffer[54];
  if (!nameIn(buffer, name, kCpuName)) return mark(RES_INVALID_VALUE, 10, fid);
  // The width passed is 25, the 24 characters of the name and its end, and not the 54 bytes of the
  // buffer.
  if (std::uint64_t r = srv_Expand(buffer, 0, kCpuName + 1); idOf(r)) return markCallee(r, 11, fid);
  std::uint64_t r = srv_CpuIdGet(t, buffer, project, cpu);
  if (idOf(r) == SRV_NOT_FOUND) return mark(RES_CPU_NOT_FOUND, 12, fid);
  if (idOf(r)) return markCallee(r, 13, fid);
  return 0;
}

std::uint64_t cpuOfObject(std::uint16_t t, std::uint64_t object, std::uint64_t* cpu, OutCpu* out) {
  const std::int32_t fid = kCpuIdGet;
  // Clearing the record first gives the fields that are not reached a defined value: a CPU without
  // a property returns an all-zero comment, and a failed read leaves no old data of the caller in
  // the record.
  std::memset(out, 0, sizeof *out);
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, cpu); idOf(r)) return markCallee(r, 2, fid);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, *cpu, OK_CPU, rec::cpu::kSize, &p); idOf(r)) return markCallee(r, 4, fid);
  // Name and family must be taken out before the property is read, because that read reuses p and
  // the CPU record can no longer be reached through it afterwards.
  rec::cpu::name.get(p, out->name, sizeof out->name);
  out->family = rec::cpu::family.get(p);
  std::uint64_t property = 0;
  if (std::uint64_t r = srv_PropertyIdGet(t, *cpu, &property); idOf(r)) return markCallee(r, 6, fid);
  // An id of 0 with a successful result means that there is no property. That is not an error: the
  // comment stays empty and the look-up succeeds.
  if (property) {
    if (std::uint64_t r = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); idOf(r))
      return markCallee(r, 8, fid);
    rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  return 0;
}

// Shared by the plain and the V6_0 export. The fid parameter makes the marks carry the id of the
// export that called, and anyObject says whether owner must first be traced to its CPU.
std::uint64_t blockTypeFind(std::uint16_t t, std::uint64_t owner, const char* name, std::uint64_t* id, std::int32_t fid,
                        bool anyObject) {
  char buffer[54];
  if (!nameIn(buffer, name, kTypeName)) return mark(RES_INVALID_VALUE, 10, fid);
  // With anyObject, the local owner is replaced by the object's CPU, so the program step below
  // works the same for both exports. The caller's id is unaffected, as owner is passed by value.
  if (anyObject)
    if (std::uint64_t r = srv_RelatedCpuIdGet(t, owner, &owner); idOf(r)) return markCallee(r, 2, fid);
  std::uint64_t prog = 0;
  if (std::uint64_t r = program(t, owner, &prog); idOf(r)) return markCallee(r, 3, fid);
  std::uint64_t r = srv_BlockTypeIdGet(t, prog, buffer, id);
  if (idOf(r) == SRV_NOT_FOUND) return mark(RES_BLOCK_TYPE_NOT_FOUND, 11, fid);
  if (idOf(r)) return markCallee(r, 12, fid);
  return 0;
}

// Runtime tasks and groups: locations of the task / the group.
struct RunFinder {
  std::int32_t fid;
  std::uint64_t (*find)(std::uint16_t, const char*, std::uint64_t, std::uint64_t*);
  std::uint16_t notFound, failure, filterFailure;
};
constexpr RunFinder kTask{kAsTaskIdGet, srv_AsTaskIdGet, 11, 12, 4};
constexpr RunFinder kGroup{kGroupIdGet, srv_ProcGroupIdGet, 7, 8, 4};

// The id is zeroed at the start and again on each failure after the finder has been called, since
// the finder may have written to it. A caller therefore gets a non-zero id only together with
// success.
std::uint64_t runObject(std::uint16_t t, const RunFinder& f, std::uint64_t owner, const char* name,
                        std::uint64_t* id) {
  *id = 0;
  char buffer[257];
  if (!nameIn(buffer, name, kTaskName)) return mark(RES_INVALID_VALUE, 10, f.fid);
  std::uint64_t prog = 0;
  if (std::uint64_t r = program(t, owner, &prog); idOf(r)) return markCallee(r, 3, f.fid);
  std::uint64_t r = f.find(t, buffer, prog, id);
  if (idOf(r) == SRV_NOT_FOUND) {
    *id = 0;
    return mark(RES_NOT_FOUND, f.notFound, f.fid);
  }
  if (idOf(r)) {
    *id = 0;
    return markCallee(r, f.failure, f.fid);
  }
  // Finding the name is not enough, as the object must also pass the filter. A positive answer
  // keeps it, 0 reports it as not found, and a negative one is an error of the filter itself. Both
  // refusals are marked at 6, apart from the finder's own not-found location.
  const std::int32_t real = srv_FilterVirtualObjects(t, *id);
  if (real <= 0) {
    *id = 0;
    return real < 0 ? filterFailure(real, 6, f.fid) : mark(RES_NOT_FOUND, 6, f.fid);
  }
  return 0;
}

std::uint64_t chartByPath(std::uint16_t t, std::uint64_t object, const char* path, std::uint64_t* chart) {
  const std::int32_t fid = kChartIdGet;
  *chart = 0;
  char buffer[kChartPath + 1];
  // A path that does not end within its width is no path.
  if (!nameIn(buffer, path, kChartPath)) return mark(RES_INVALID_VALUE, 11, fid);
  std::uint64_t project = 0;
  // The chart is searched within a project, so the object passed in serves only to find the
  // project it belongs to.
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROJECT, &project); idOf(r))
    return markCallee(r, 12, fid);
  std::int32_t real = TMS_FILTER_SKIP;
  std::uint64_t r = srv_RealChartIdGet(t, buffer, project, chart, &real);
  switch (idOf(r)) {
    case 0: {
      // The server can find a chart and still have the filter refuse it. The value of real is
      // looked at only in this case, when the call itself succeeded.
      if (real <= 0) {
        *chart = 0;
        return real < 0 ? filterFailure(real, 16, fid) : mark(RES_CHART_NOT_FOUND, 16, fid);
      }
      return 0;
    }
    case SRV_NOT_FOUND:
      *chart = 0;
      return mark(RES_CHART_NOT_FOUND, 18, fid);
    // These two ids are passed on as the server gave them instead of becoming not-found or a
    // callee failure. chartExport looks for exactly these ids, so a change here needs the same
    // change there.
    case SRV_NAME_REFUSED_B:
    case SRV_NAME_TOO_LONG:
      *chart = 0;
      return mark(idOf(r), 17, fid);
    default:
      *chart = 0;
      return markCallee(r, 19, fid);
  }
}

// Works in three steps: move id from the object to its chart, build the chart text from the
// hierarchy path and the body's name, then find the program of that chart and its path. Both texts
// are cleared first, at their full sizes, so the caller's arrays must really have 286 and 257
// bytes.
std::uint64_t chartPathOf(std::uint16_t t, std::uint64_t object, char* chartPath, char* programPath) {
  const std::int32_t fid = kChartPathGet;
  std::memset(chartPath, 0, kChartPathOut);
  std::memset(programPath, 0, kProgramPathOut);
  std::uint64_t id = object;
  // The starting id is taken by value, so a call such as parent(id, &id) can climb one level and
  // overwrite id in place.
  auto parent = [&](std::uint64_t of, std::uint64_t* out) { return tms_PcLinkParentGet(t, LK_CONTENT, of, out); };
  switch (kindOf(id)) {
    case OK_PARA: {
      int climbs = 0;
      // A parameter may lie inside others, so the climb goes on until the kind changes. For a
      // member of a structure parameter of a block it runs twice, member to structure and
      // structure to block, and the branch below takes the last step to the chart.
      while (kindOf(id) == OK_PARA) {
        // The limit ends the loop if the links form a ring. 64 climbs are allowed, and a 65th
        // reports the database as inconsistent.
        if (++climbs > kMaxClimb) return mark(RES_DB_INCONSISTENT, 11, fid);
        if (std::uint64_t r = parent(id, &id); idOf(r)) return markCallee(r, 11, fid);
      }
      if (kindOf(id) == OK_BLOCK) {
        if (std::uint64_t r = parent(id, &id); idOf(r)) return markCallee(r, 12, fid);
      } else if (isAnyOf(kindOf(id), {OK_JIX_BODY, OK_SFC_BODY})) {
        // An interface parameter: the chart that holds this (nested) chart.
        std::uint64_t up = 0;
        // The parent goes into a separate variable so that id still names the body when there is
        // none. TMS_NO_PARENT is a normal answer here: the chart is at the top, and its own path
        // is returned.
        std::uint64_t r = parent(id, &up);
        if (idOf(r) == 0) id = up;
        else if (idOf(r) != TMS_NO_PARENT) return markCallee(r, 14, fid);
      }
      break;
    }
    // A chart object is exchanged for the id that the server relates to it, and the rest of the
    // function works on that id. If it is a body, its name is added below.
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(t, id, &id); idOf(r)) return markCallee(r, 16, fid);
      break;
    case OK_BLOCK:
      if (std::uint64_t r = parent(id, &id); idOf(r)) return markCallee(r, 15, fid);
      break;
    // A body is already what the steps below need, so id stays as it is.
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      break;
    default:
      return mark(RES_WRONG_KIND, 18, fid);
  }
  // Room for 22 characters and the end. If id is neither of the two body kinds, the name stays
  // empty and the result is the hierarchy path alone.
  char name[23] = {};
  const void* p = nullptr;
  if (kindOf(id) == OK_JIX_BODY) {
    if (std::uint64_t r = recordRead(t, id, OK_JIX_BODY, rec::jix_body::kSize, &p); idOf(r))
      return markCallee(r, 21, fid);
    rec::jix_body::name.get(p, name, sizeof name);
  } else if (kindOf(id) == OK_SFC_BODY) {
    if (std::uint64_t r = recordRead(t, id, OK_SFC_BODY, rec::sfc_body::kSize, &p); idOf(r))
      return markCallee(r, 22, fid);
    rec::sfc_body::name.get(p, name, sizeof name);
  }
  char path[264] = {};
  std::uint32_t length = 0;
  if (std::uint64_t r = srv_HierPathGet(t, id, path, sizeof path, &length); idOf(r)) return markCallee(r, 23, fid);
  // The path is followed directly by the chart's name; both fit the caller's text.
  std::size_t n = strnlen(name, sizeof name);
  // Using >= keeps one byte for the end: a total of 285 passes and leaves the last of the 286
  // bytes at 0 from the clearing above, while 286 is refused. The test must come before both
  // copies.
  if (length + n >= kChartPathOut) return mark(RES_INVALID_VALUE, 26, fid);
  std::memcpy(chartPath, path, length);
  std::memcpy(chartPath + length, name, n);
  std::uint64_t prog = 0;
  // Starts from the chart reached above, not from the object passed in.
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, id, TMS_REPRESENTATIVE_PROGRAM, &prog); idOf(r))
    return markCallee(r, 24, fid);
  if (std::uint64_t r = tms_ObjectPathGet(t, prog, programPath, kProgramPathOut); idOf(r))
    return markCallee(r, 25, fid);
  return 0;
}

// --- exports -------------------------------------------------------------------

std::uint64_t cpuByPathExport(const char* path, std::uint64_t* cpu, std::uint16_t t, std::int32_t mode) {
  Call c(kCpuIdGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  // The pointers are tested before the worker runs, because cpuByPath writes to *cpu in its first
  // step. The test follows begun, since the refusal is recorded on the Call.
  if (!path || !cpu) return c.fail(RES_INVALID_VALUE, 10);
  return around(c, cpuByPath(c, path, cpu), RES_CPU_NOT_FOUND);
}

std::uint64_t cpuByNameExport(std::uint64_t project, const char* name, std::uint64_t* cpu, std::uint16_t t,
                              std::int32_t mode) {
  Call c(kCpuIdGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!cpu) return c.fail(RES_INVALID_VALUE, 10);
  // Workers receive the transaction held by the Call, not the caller's t. A missing name is left
  // to nameIn, which refuses it, so only the output pointer is tested here.
  return around(c, cpuByName(c.t(), project, name, cpu), RES_CPU_NOT_FOUND);
}

std::uint64_t cpuOfObjectExport(std::uint64_t object, std::uint64_t* cpu, OutCpu* out, std::uint16_t t,
                                std::int32_t mode) {
  Call c(kCpuIdGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!cpu || !out) return c.fail(RES_INVALID_VALUE, 10);
  // This look-up has no not-found code to let through, hence the 0: a failure of cpuOfObject
  // leaves as a callee failure at 12.
  return around(c, cpuOfObject(c.t(), object, cpu, out), 0);
}

// There is no mode parameter, so the gl_ and the gld_ export of this look-up both read with
// TM_READ.
std::uint64_t blockTypeExport(std::uint64_t owner, const char* name, std::uint64_t* id, std::uint16_t t) {
  Call c(kBlockTypeIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, 10);
  return around(c, blockTypeFind(c.t(), owner, name, id, kBlockTypeIdGet, false), RES_BLOCK_TYPE_NOT_FOUND);
}

std::uint64_t blockExport(std::uint64_t chart, const void* nameRecord, std::uint64_t* block, std::uint16_t t,
                          std::int32_t mode) {
  Call c(kBlockIdGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!nameRecord || !block) return c.fail(RES_INVALID_VALUE, 10);
  // The block name lies after the record's first 25 bytes and must end in its field.
  const char* field = static_cast<const char*>(nameRecord) + kBlockNameAt;
  char buffer[257];
  // At most 23 bytes are examined, from offset 25 to 47 of the record: 22 characters and the end.
  // A field without a zero byte among them is refused.
  if (!nameIn(buffer, field, kBlockName)) return c.fail(RES_INVALID_VALUE, 7);
  std::int32_t real = TMS_FILTER_SKIP;
  std::uint64_t r = srv_RealBlockIdGet(c.t(), buffer, chart, block, &real);
  if (idOf(r) == SRV_NOT_FOUND) {
    *block = 0;
    return c.end(RES_BLOCK_NOT_FOUND, 5);
  }
  if (failed(r)) return c.callee(r, 6);
  // A refused block gets the same code as an unknown name but another location: 4 means that the
  // filter turned it down, 5 that the server found no such name.
  if (real <= 0) {
    *block = 0;
    if (real < 0) return c.callee(filterFailure(real, 4, kBlockIdGet), 4);
    return c.end(RES_BLOCK_NOT_FOUND, 4);
  }
  return c.ok();
}

std::uint64_t runExport(const RunFinder& f, std::uint64_t owner, const char* name, std::uint64_t* id,
                        std::uint16_t t, std::int32_t mode) {
  Call c(f.fid, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!id) return c.fail(RES_INVALID_VALUE, 10);
  return around(c, runObject(c.t(), f, owner, name, id), RES_NOT_FOUND);
}

std::uint64_t chartExport(std::uint64_t object, const char* path, std::uint64_t* chart, std::uint16_t t,
                          std::int32_t mode) {
  Call c(kChartIdGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!chart) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t w = chartByPath(c.t(), object, path, chart);
  // This must come before around, which knows only one code besides success and would turn the two
  // name refusals into callee failures at 12.
  if (isAnyOf(idOf(w), {SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.end(idOf(w), 17);
  return around(c, w, RES_CHART_NOT_FOUND);
}

std::uint64_t chartPathExport(std::uint64_t object, char* chartPath, char* programPath, std::uint16_t t,
                              std::int32_t mode) {
  Call c(kChartPathGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!chartPath || !programPath) return c.fail(RES_INVALID_VALUE, 10);
  return around(c, chartPathOf(c.t(), object, chartPath, programPath), 0);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gld_CpuIdGet(const char* path, TvObjectId* cpu, TvTransaction t) {
  const talvex::Serial serial;
  return cpuByPathExport(path, cpu, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gld_CpuIdGet3(TvObjectId project, const char* name, TvObjectId* cpu, TvTransaction t) {
  const talvex::Serial serial;
  return cpuByNameExport(project, name, cpu, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gld_CpuIdGet2(TvObjectId object, TvObjectId* cpu, OutCpu* record, TvTransaction t) {
  const talvex::Serial serial;
  return cpuOfObjectExport(object, cpu, record, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_FamilyIdGet(TvObjectId owner, const char* name, TvObjectId* family, TvTransaction t) {
  // Does its work without a separate worker and without around, so its locations reach the Call
  // directly: 3 for the program step, 11 for an unknown family and 12 for other failures of the
  // search.
  Call c(kFamilyIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!family) return c.fail(RES_INVALID_VALUE, 10);
  char buffer[54];
  if (!nameIn(buffer, name, kTypeName)) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t prog = 0;
  if (std::uint64_t r = program(c.t(), owner, &prog); failed(r)) return c.callee(r, 3);
  std::uint64_t r = srv_FamilyIdGet(c.t(), buffer, prog, family);
  if (idOf(r) == SRV_NOT_FOUND) return c.end(RES_FAMILY_NOT_FOUND, 11);
  if (failed(r)) return c.callee(r, 12);
  return c.ok();
}

TALVEX_API TvResult gl_BlockTypeIdGet(TvObjectId owner, const char* name, TvObjectId* blockType, TvTransaction t) {
  const talvex::Serial serial;
  return blockTypeExport(owner, name, blockType, t);
}

TALVEX_API TvResult gld_BlockTypeIdGet(TvObjectId owner, const char* name, TvObjectId* blockType, TvTransaction t) {
  const talvex::Serial serial;
  return blockTypeExport(owner, name, blockType, t);
}

TALVEX_API TvResult gl_BlockTypeIdGetV6_0(TvObjectId object, const char* name, TvObjectId* blockType,
                                          TvTransaction t) {
  Call c(kBlockTypeIdGetV60, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!blockType) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t w = blockTypeFind(c.t(), object, name, blockType, kBlockTypeIdGetV60, true);
  // Unlike around, this keeps the worker's id and location for failures too. If the CPU of the
  // object cannot be found, the caller sees location 2 and not 12.
  if (!failed(w) || idOf(w) == RES_BLOCK_TYPE_NOT_FOUND) return c.end(idOf(w), rms_ErrorLocationGet(w));
  return c.fail(idOf(w), rms_ErrorLocationGet(w));
}

TALVEX_API TvResult gl_BlockIdGet(TvObjectId chart, const BlockIdNameRecord* nameRecord, TvObjectId* block,
                                  TvTransaction t) {
  const talvex::Serial serial;
  return blockExport(chart, nameRecord, block, t, TM_READ);
}

TALVEX_API TvResult gld_BlockIdGet(TvObjectId chart, const BlockIdNameRecord* nameRecord, TvObjectId* block,
                                   TvTransaction t) {
  const talvex::Serial serial;
  return blockExport(chart, nameRecord, block, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_AsTaskIdGet(TvObjectId owner, const char* name, TvObjectId* task, TvTransaction t) {
  const talvex::Serial serial;
  return runExport(kTask, owner, name, task, t, TM_READ);
}

TALVEX_API TvResult gld_AsTaskIdGet(TvObjectId owner, const char* name, TvObjectId* task, TvTransaction t) {
  const talvex::Serial serial;
  return runExport(kTask, owner, name, task, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_GroupIdGet(TvObjectId owner, const char* name, TvObjectId* group, TvTransaction t) {
  const talvex::Serial serial;
  return runExport(kGroup, owner, name, group, t, TM_READ);
}

TALVEX_API TvResult gld_GroupIdGet(TvObjectId owner, const char* name, TvObjectId* group, TvTransaction t) {
  const talvex::Serial serial;
  return runExport(kGroup, owner, name, group, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_ChartIdGet(TvObjectId object, const char* path, TvObjectId* chart, TvTransaction t) {
  const talvex::Serial serial;
  return chartExport(object, path, chart, t, TM_READ);
}

TALVEX_API TvResult gld_ChartIdGet(TvObjectId object, const char* path, TvObjectId* chart, TvTransaction t) {
  const talvex::Serial serial;
  return chartExport(object, path, chart, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_ChartPathGet(TvObjectId object, char chartPath[GL_CHART_PATH_SIZE], char programPath[GL_PROGRAM_PATH_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return chartPathExport(object, chartPath, programPath, t, TM_READ);
}

TALVEX_API TvResult gld_ChartPathGet(TvObjectId object, char chartPath[GL_CHART_PATH_SIZE], char programPath[GL_PROGRAM_PATH_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return chartPathExport(object, chartPath, programPath, t, TM_READ_LIGHT);
}

}  // extern "C"

}  // namespace talvex::gl::lookup_names_paths

// The three overloads share one name and differ only in their parameters, which C linkage does not
// allow, so they stand outside the extern "C" block. They pass the address of a reference, and the
// null tests on the outputs matter only to the gld_ exports.
TALVEX_API TvResult gl_CpuIdGet(const char* path, TvObjectId& cpu, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::lookup_names_paths::cpuByPathExport(path, &cpu, t, TM_READ);
}

TALVEX_API TvResult gl_CpuIdGet(TvObjectId project, const char* name, TvObjectId& cpu, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::lookup_names_paths::cpuByNameExport(project, name, &cpu, t, TM_READ);
}

TALVEX_API TvResult gl_CpuIdGet(TvObjectId object, TvObjectId& cpu, OutCpu& record, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::lookup_names_paths::cpuOfObjectExport(object, &cpu, &record, t, TM_READ);
}
