// What a client reads of a project database, as text: every chart of a CPU
// (name, kind, comment, path, and whether the path leads back to it), the
// store's dump and the id handed out next. Two databases that read alike give
// the same text.
#pragma once

#include <cstdio>
#include <string>

#include <talvex/talvex.h>

#include "quassel/control.h"

namespace tvproject {

inline std::string readerSummary(const char* projectName, const char* cpuName) {
  std::string out;
  char line[700];
  TvObjectId project = 0, cpu = 0;
  TvResult r = gl_ProjectIdGet(projectName, project, TV_OWN_TRANSACTION);
  std::snprintf(line, sizeof line, "project %s: 0x%X id %llu\n", projectName, gl_ErrorIdGet(r),
                static_cast<unsigned long long>(project));
  out += line;
  r = gl_CpuIdGet(project, cpuName, cpu, TV_OWN_TRANSACTION);
  std::snprintf(line, sizeof line, "cpu %s: 0x%X id %llu\n", cpuName, gl_ErrorIdGet(r),
                static_cast<unsigned long long>(cpu));
  out += line;
  OutChart chart;
  TvObjectId id = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    r = gl_ChartsGet(mode, cpu, chart, id, TV_OWN_TRANSACTION);
    int e = gl_ErrorIdGet(r);
    if (e != RES_OK && e != RES_LAST_CHART) {
      std::snprintf(line, sizeof line, "end 0x%X\n", e);
      out += line;
      break;
    }
    char path[286] = {}, programPath[257] = {};
    TvResult pr = gl_ChartPathGet(id, path, programPath, TV_OWN_TRANSACTION);
    TvObjectId back = 0;
    TvResult br = gl_ChartIdGet(project, path, &back, TV_OWN_TRANSACTION);
    std::snprintf(line, sizeof line, "chart %llu %s kind %d \"%s\" path 0x%X %s back 0x%X %s\n",
                  static_cast<unsigned long long>(id), chart.name, chart.kind, chart.comment, gl_ErrorIdGet(pr),
                  path, gl_ErrorIdGet(br), back == id ? "same" : "other");
    out += line;
    if (e == RES_LAST_CHART) break;
  }
  return out;
}

inline std::string storeImage() {
  return quassel_ctl_Dump() + "next id " + std::to_string(quassel_ctl_NextId()) + "\n";
}

}  // namespace tvproject
