// A first client of Talvex: creates a project with two CPUs, lists them, and
// shows how a refused call reads. Every call returns a result word; its error
// id is 0 on success and its class tells a refusal (0x10000 and up) from an
// information (class 0).
#include <cstdio>
#include <cstring>

#include <talvex/talvex.h>

namespace {

// Prints a result word: its error id, its class and the library's text of it.
void show(const char* what, TvResult r) {
  char text[256] = {};
  if (gl_ErrorIdGet(gl_ErrorTextGet(r, text, sizeof text)) != 0) text[0] = '\0';
  std::printf("%-28s error id 0x%X, class 0x%X: %s\n", what, gl_ErrorIdGet(r), gl_ErrorClassGet(r), text);
}

const char* familyName(int family) {
  switch (family) {
    case CF_Y5: return "Y5";
    case CF_Q2: return "Q2";
    case CF_IEC: return "IEC";
    case CF_Y5_B: return "Y5 (B)";
    default: return "?";
  }
}

}  // namespace

int main() {
  std::printf("Talvex %s\n", TALVEX_VERSION_TEXT);

  // A connection to a database of its own: "" makes a new empty one for this
  // client, dropped again when it disconnects.
  show("connect", gl_TaskConnect(""));

  // A project is found again by its path, the name it was created with.
  const char* projectName = "PLANT_1";
  show("create project", gl_ProjectCreate(0, projectName, 0, TV_OWN_TRANSACTION));
  TvObjectId project = 0;
  TvResult r = gl_ProjectIdGet(projectName, project, TV_OWN_TRANSACTION);
  show("find project", r);
  if (gl_ErrorClassGet(r) != 0) return 1;

  // Two controllers: a Y5 CPU, which starts with its runtime tasks, and an IEC CPU.
  CpuCreateInfo y5{CF_Y5, 0};
  CpuCreateInfo iec{CF_IEC, 0};
  TvObjectId cpu = 0;
  show("create CPU AS_1 (Y5)", gl_CpuCreate(project, 0, "AS_1", &y5, &cpu, TV_OWN_TRANSACTION));
  show("create CPU AS_2 (IEC)", gl_CpuCreate(project, 0, "AS_2", &iec, &cpu, TV_OWN_TRANSACTION));

  // The CPUs of the project, one per call, until the reader reports the end.
  OutCpu out;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    r = gl_CpusGet(mode, project, cpu, out, TV_OWN_TRANSACTION);
    int id = gl_ErrorIdGet(r);
    if (id != RES_OK && id != RES_LAST_CPU) break;
    uint16_t cycle = 0;
    gl_UpdatingCycleESGet(cpu, &cycle, TV_OWN_TRANSACTION);
    std::printf("  CPU %-24s family %-6s updating cycle %u\n", out.name, familyName(out.family), cycle);
    if (id == RES_LAST_CPU) break;
  }

  // A second CPU of the same name is refused; nothing changes.
  show("create CPU AS_1 again", gl_CpuCreate(project, 0, "AS_1", &iec, &cpu, TV_OWN_TRANSACTION));

  // Charts of the Y5 CPU: a Jix chart with a comment and a chart nested in it.
  TvObjectId y5Cpu = 0;
  show("find CPU AS_1", gl_CpuIdGet(project, "AS_1", y5Cpu, TV_OWN_TRANSACTION));
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "FIC_101");
  std::strcpy(in.comment, "Flow control of the feed line");
  in.kind = 1;
  TvObjectId chart = 0, nested = 0;
  show("create chart FIC_101", gl_ChartCreate(y5Cpu, 0, &in, &chart, TV_OWN_TRANSACTION));
  std::strcpy(in.name, "FIC_101_ALARMS");
  in.comment[0] = '\0';
  show("create nested chart", gl_ChartCreate(y5Cpu, chart, &in, &nested, TV_OWN_TRANSACTION));
  std::strcpy(in.name, "A_NAME_OF_MORE_THAN_22_CHARACTERS");
  TvObjectId refused = 0;
  show("create chart, name too long", gl_ChartCreate(y5Cpu, 0, &in, &refused, TV_OWN_TRANSACTION));

  // The charts of the CPU, one per call; the reader ends with its own code.
  OutChart outChart;
  TvObjectId listed = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    r = gl_ChartsGet(mode, y5Cpu, outChart, listed, TV_OWN_TRANSACTION);
    int id = gl_ErrorIdGet(r);
    if (id != RES_OK && id != RES_LAST_CHART) break;
    std::printf("  chart %-22s %s  \"%s\"\n", outChart.name, outChart.kind == 1 ? "Jix" : "SFC", outChart.comment);
    if (id == RES_LAST_CHART) break;
  }

  // A chart's path, and the chart found again by that path.
  char path[286] = {}, programPath[257] = {};
  show("path of the nested chart", gl_ChartPathGet(nested, path, programPath, TV_OWN_TRANSACTION));
  TvObjectId found = 0;
  r = gl_ChartIdGet(project, path, &found, TV_OWN_TRANSACTION);
  std::printf("  %s -> %s\n", path, gl_ErrorIdGet(r) == 0 && found == nested ? "the same chart" : "not found");

  show("disconnect", gl_TaskDisconnect());
  return 0;
}
