// A first client of Talvex. It builds a small plant in a project folder: a
// project with two CPUs, a function-block chart with a chart nested in it,
// and shows on the way how the library refuses what it cannot do. Run again
// on the same folder, it finds the plant of the first run.
//
// Every call returns a result word. Its error id is 0 on success; a refusal
// carries a code of <talvex/results.h>, a readable text (gl_ErrorTextGet) and
// the place inside the library that refused (<talvex/result_word.h>).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <talvex/talvex.h>

namespace {

// The names of the codes this client can meet, as results.h spells them:
// the refusals of the calls it makes, the failures of the project's store
// (opening a damaged or locked folder, a write the disk refused, ...) that
// any call passes on, and the informations that end its walks.
struct CodeName {
  uint32_t id;
  const char* name;
};
#define TALVEX_CODE(c) {c, #c}
const CodeName kCodeNames[] = {
    TALVEX_CODE(RES_OK),
    // Refusals of the calls below.
    TALVEX_CODE(RES_CALLEE_FAILED), TALVEX_CODE(RES_INVALID_VALUE), TALVEX_CODE(RES_NOT_SUPPORTED),
    TALVEX_CODE(RES_WRONG_KIND), TALVEX_CODE(RES_DB_INCONSISTENT), TALVEX_CODE(RES_NOT_PROJECT),
    TALVEX_CODE(RES_NOT_CPU), TALVEX_CODE(RES_NOT_CHART), TALVEX_CODE(RES_NOT_AS_TASK),
    TALVEX_CODE(RES_PROJECT_EXISTS), TALVEX_CODE(RES_CPU_EXISTS), TALVEX_CODE(RES_NAME_IN_USE),
    TALVEX_CODE(RES_NAME_TOO_LONG), TALVEX_CODE(RES_CONTAINER_GONE), TALVEX_CODE(RES_TASK_GONE),
    // The server's verdicts on a name, passed on.
    TALVEX_CODE(SRV_NAME_REFUSED), TALVEX_CODE(SRV_NAME_REFUSED_B), TALVEX_CODE(SRV_NAME_TOO_LONG),
    // The store's own failures, which every call passes on.
    TALVEX_CODE(TMS_BAD_HANDLE), TALVEX_CODE(TMS_READ_ONLY), TALVEX_CODE(TMS_NO_OBJECT),
    TALVEX_CODE(TMS_BAD_ARGUMENT), TALVEX_CODE(TMS_BAD_CURSOR), TALVEX_CODE(TMS_TOO_MANY_TRANSACTIONS),
    TALVEX_CODE(TMS_NESTED_OPEN), TALVEX_CODE(TMS_EXISTS), TALVEX_CODE(TMS_INJECTED),
    TALVEX_CODE(TMS_KEY_TOO_LONG), TALVEX_CODE(TMS_TRANSACTION_OPEN), TALVEX_CODE(TMS_BAD_FILE_NAME),
    TALVEX_CODE(TMS_FILE_EXISTS), TALVEX_CODE(TMS_FILE_NOT_FOUND), TALVEX_CODE(TMS_BAD_FILE_HANDLE),
    TALVEX_CODE(TMS_TOO_MANY_FILES), TALVEX_CODE(TMS_FILE_IO), TALVEX_CODE(TMS_NO_SUCH_DRIVE),
    // Opening the project folder.
    TALVEX_CODE(TMS_DB_LOCKED), TALVEX_CODE(TMS_DB_DAMAGED), TALVEX_CODE(TMS_DB_FOREIGN),
    TALVEX_CODE(TMS_DB_NEWER_FORMAT), TALVEX_CODE(TMS_DB_NO_WRITE_ACCESS), TALVEX_CODE(TMS_DB_BAD_PATH),
    TALVEX_CODE(TMS_DB_WRITE_FAILED),
    // Informations that end the walks.
    TALVEX_CODE(RES_LAST_CPU), TALVEX_CODE(RES_LAST_CHART),
};
#undef TALVEX_CODE

const char* codeName(uint32_t id) {
  for (const CodeName& c : kCodeNames)
    if (c.id == id) return c.name;
  return "a code this client does not expect: see <talvex/results.h>";
}

bool succeeded(TvResult r) { return gl_ErrorClassGet(r) == 0; }

// Tells why a call was refused: the library's text and the code's name, then
// where it was refused, the raw result word last.
void explainRefusal(TvResult r) {
  char text[512] = {};
  if (!succeeded(gl_ErrorTextGet(r, text, sizeof text))) std::snprintf(text, sizeof text, "(no text)");
  // The library's text ends with the word's parts in parentheses; they are
  // told on the detail line.
  if (char* where = std::strstr(text, " (error 0x")) *where = '\0';
  uint32_t id = rms_ErrorIdGet(r);
  std::printf("      why:    %s (%s)\n", text, codeName(id));
  std::printf("      detail: error id 0x%X at location %u of function 0x%X; result word 0x%llX\n", id,
              rms_ErrorLocationGet(r), static_cast<unsigned>(rms_ErrorFunctionIdGet(r)),
              static_cast<unsigned long long>(r));
}

// A step that must work: says what it did, or why it failed and stops.
bool done(TvResult r, const char* what) {
  if (succeeded(r)) {
    std::printf("   %s\n", what);
    return true;
  }
  std::printf("   FAILED: %s\n", what);
  explainRefusal(r);
  return false;
}

// A step that the library must refuse: says so and why.
bool refused(TvResult r, const char* what) {
  if (succeeded(r)) {
    std::printf("   %s: accepted, which it should not have been\n", what);
    return false;
  }
  std::printf("   %s: refused, and nothing changed.\n", what);
  explainRefusal(r);
  return true;
}

const char* familyName(int family) {
  switch (family) {
    case CF_Y5:
    case CF_Y5_B: return "Y5";
    case CF_Q2: return "Q2";
    case CF_IEC: return "IEC";
    default: return "unknown";
  }
}

const char* chartKindName(int kind) { return kind == 1 ? "function-block chart" : "sequential function chart"; }

// One chart of a CPU as the listing gives it, with its path for the nesting.
struct ListedChart {
  std::vector<std::string> path;  // the CPU, then each chart from the top down
  int kind;
  std::string comment;
};

std::vector<std::string> splitPath(const char* path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  parts.push_back(part);
  return parts;
}

}  // namespace

// The topology elements of a sequence, in order.
std::vector<TvObjectId> topology(TvObjectId sequence) {
  std::vector<TvObjectId> ids;
  uint64_t cursor = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    int32_t kind = 0;
    OutTopoEle e;
    uint32_t id = rms_ErrorIdGet(sfc_TopographyGet(mode, sequence, &kind, &e, &cursor, TV_OWN_TRANSACTION));
    if (id != RES_OK && id != RES_LAST_ITEM) break;
    ids.push_back(e.id);
    if (id == RES_LAST_ITEM) break;
  }
  return ids;
}

// Prints the logic below a parent, one line per element, depth first.
void printLogic(TvObjectId parent, int depth) {
  uint64_t position = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    int32_t kind = 0;
    OutLEleV8_2 e;
    uint32_t id = rms_ErrorIdGet(sfc_LEleGetV8_2(mode, 0, parent, 0, &kind, &e, &position, 0, TV_OWN_TRANSACTION));
    if (id != RES_OK && id != RES_LAST_ITEM) return;
    if (kind == LEK_ACTION) std::printf("%*saction of section %u\n", 6 + 3 * depth, "", e.u.action.attribute);
    if (kind == LEK_ASSIGNMENT_STATEMENT)
      std::printf("%*sstatement \"%s\"\n", 6 + 3 * depth, "", e.u.statement.osComment);
    if (kind == LEK_PRIM_EXPR)
      std::printf("%*soperand \"%s\" (%s)\n", 6 + 3 * depth, "", e.u.operand.text,
                  e.u.operand.subKind == 1 ? "global variable" : e.u.operand.subKind == 4 ? "constant" : "other");
    else
      printLogic(e.id, depth + 1);
    if (id == RES_LAST_ITEM) return;
  }
}

// The SFC editor's main road: an SFC chart, a step and a transition inserted
// into its sequence, the step's program written from a tree and read back.
// A project made by an older example may hold the plant but not this chart:
// then it is made now, as on a first run.
bool sfcRoad(TvObjectId project, TvObjectId cpu, bool earlier) {
  TvObjectId chart = 0;
  if (earlier)
    earlier = rms_ErrorIdGet(gl_ChartIdGet(project, "AS_1\\SFC_1", &chart, TV_OWN_TRANSACTION)) == 0 && chart;
  if (earlier) {
    std::printf("   Found the SFC chart SFC_1 of the earlier run.\n");
  } else {
    ChartCreateInput in;
    std::memset(&in, 0, sizeof in);
    std::strcpy(in.name, "SFC_1");
    in.kind = 2;
    if (!done(gl_ChartCreate(cpu, 0, &in, &chart, TV_OWN_TRANSACTION), "Created the SFC chart SFC_1.")) return false;
  }
  int32_t kind = 0;
  OutSequence sequence;
  TvObjectId seq = 0;
  uint64_t cursor = 0;
  if (!done(sfc_SequencesGet(MODE_FIRST, chart, &kind, &sequence, &seq, &cursor, TV_OWN_TRANSACTION),
            "Found its first sequence."))
    return false;
  std::vector<TvObjectId> elements = topology(seq);
  if (!earlier) {
    // After the first transition: a step and a transition, so that steps and
    // transitions still alternate.
    TvObjectId anchor = 0;
    int16_t count = 0;
    if (elements.size() < 2 ||
        !done(sfc_TopoEleInsert(seq, elements[1], STEP, 0, TRANSITION, 0, &anchor, &count, 1, TV_OWN_TRANSACTION),
              "Inserted a step and a transition."))
      return false;
    elements = topology(seq);
  }
  std::printf("   The sequence %s holds %zu elements.\n", sequence.name, elements.size());
  if (elements.size() < 3) return false;
  // The program of the new step: in section 2, FLOW_OK := TRUE. FLOW_OK names
  // nothing yet, so a global variable of that name is made for it.
  std::vector<LEleNodeV8_2> nodes(2);
  std::memset(nodes.data(), 0, nodes.size() * sizeof(LEleNodeV8_2));
  nodes[0].kind = LEK_ACTION;
  nodes[0].u.action.attribute = 2;
  nodes[0].child = &nodes[1];
  nodes[1].kind = LEK_ASSIGNMENT_STATEMENT;
  std::strcpy(nodes[1].u.assignment.left, "FLOW_OK");
  std::strcpy(nodes[1].u.assignment.right, "TRUE");
  if (!done(sfc_StepProgramUpdateV8_2(elements[2], 1, nodes.data(), TV_OWN_TRANSACTION),
            "Wrote the step's program (written again unchanged on a later run: nothing changes)."))
    return false;
  std::printf("   The step's program read back:\n");
  printLogic(elements[2], 0);
  return true;
}

int main(int argc, char** argv) {
  std::printf("Talvex %s: a first client\n\n", TALVEX_VERSION_TEXT);

  std::printf("1. Connecting\n");
  // A path (it holds a '/') names a project folder: the database kept there
  // is opened, and made on the first run. Every commit is written to it.
  std::string folder = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "talvex-example").string();
  if (folder.find('/') == std::string::npos) folder = "./" + folder;
  std::string opened = "Opened the project folder " + folder + ".";
  if (!done(gl_TaskConnect(folder.c_str()), opened.c_str())) return 1;

  std::printf("\n2. A project\n");
  const char* projectName = "PLANT_1";
  TvObjectId project = 0;
  // A project that is not there is an information (class 0), not a refusal.
  const bool earlier = rms_ErrorIdGet(gl_ProjectIdGet(projectName, project, TV_OWN_TRANSACTION)) == 0 && project;
  if (earlier)
    std::printf("   The folder holds the project PLANT_1 of an earlier run: nothing is created again.\n");
  else if (!done(gl_ProjectCreate(0, projectName, 0, TV_OWN_TRANSACTION), "Created the project PLANT_1."))
    return 1;
  if (!done(gl_ProjectIdGet(projectName, project, TV_OWN_TRANSACTION), "Found it again by its name.")) return 1;

  std::printf("\n3. Two CPUs, the controllers that run the charts\n");
  CpuCreateInfo y5{CF_Y5, 0};
  CpuCreateInfo iec{CF_IEC, 0};
  TvObjectId cpu = 0;
  if (!earlier && !done(gl_CpuCreate(project, 0, "AS_1", &y5, &cpu, TV_OWN_TRANSACTION),
                        "Created the CPU AS_1 of the Y5 family; it comes with its runtime tasks."))
    return 1;
  if (!earlier &&
      !done(gl_CpuCreate(project, 0, "AS_2", &iec, &cpu, TV_OWN_TRANSACTION), "Created the CPU AS_2 of the IEC family."))
    return 1;
  // Names of CPUs are unique within a project.
  if (!refused(gl_CpuCreate(project, 0, "AS_1", &iec, &cpu, TV_OWN_TRANSACTION), "Creating a second CPU named AS_1"))
    return 1;

  std::printf("   The project PLANT_1 holds:\n");
  // A reader delivers one CPU per call and tells the last one by its code.
  OutCpu out;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvResult r = gl_CpusGet(mode, project, cpu, out, TV_OWN_TRANSACTION);
    uint32_t id = rms_ErrorIdGet(r);
    if (id != RES_OK && id != RES_LAST_CPU) {
      if (!done(r, "Listed the CPUs.")) return 1;
      break;
    }
    uint16_t cycle = 0;
    if (!succeeded(gl_UpdatingCycleESGet(cpu, &cycle, TV_OWN_TRANSACTION))) return 1;
    std::printf("      %-6s %s CPU, updating cycle of the engineering station: %u\n", out.name,
                familyName(out.family), cycle);
    if (id == RES_LAST_CPU) break;
  }

  std::printf("\n4. Charts of AS_1\n");
  TvObjectId as1 = 0;
  if (!done(gl_CpuIdGet(project, "AS_1", as1, TV_OWN_TRANSACTION), "Found the CPU AS_1 by its name.")) return 1;
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "FIC_101");
  std::strcpy(in.comment, "Flow control of the feed line");
  in.kind = 1;
  TvObjectId chart = 0, nested = 0, refusedChart = 0;
  if (earlier) {
    if (!done(gl_ChartIdGet(project, "AS_1\\FIC_101\\FIC_101_ALARMS", &nested, TV_OWN_TRANSACTION),
              "Found the chart FIC_101_ALARMS of the earlier run."))
      return 1;
  } else {
    if (!done(gl_ChartCreate(as1, 0, &in, &chart, TV_OWN_TRANSACTION), "Created the function-block chart FIC_101."))
      return 1;
    std::strcpy(in.name, "FIC_101_ALARMS");
    in.comment[0] = '\0';
    if (!done(gl_ChartCreate(as1, chart, &in, &nested, TV_OWN_TRANSACTION),
              "Created the chart FIC_101_ALARMS inside FIC_101."))
      return 1;
  }
  // Chart names have at most 22 characters.
  std::strcpy(in.name, "A_NAME_OF_MORE_THAN_22_CHARACTERS");
  if (!refused(gl_ChartCreate(as1, 0, &in, &refusedChart, TV_OWN_TRANSACTION),
               "Creating a chart named A_NAME_OF_MORE_THAN_22_CHARACTERS"))
    return 1;

  // The reader lists every chart of the CPU, nested ones included; each
  // chart's path tells where it hangs.
  std::vector<ListedChart> charts;
  OutChart outChart;
  TvObjectId listed = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvResult r = gl_ChartsGet(mode, as1, outChart, listed, TV_OWN_TRANSACTION);
    uint32_t id = rms_ErrorIdGet(r);
    if (id != RES_OK && id != RES_LAST_CHART) {
      if (!done(r, "Listed the charts.")) return 1;
      break;
    }
    char path[286] = {}, programPath[257] = {};
    if (!succeeded(gl_ChartPathGet(listed, path, programPath, TV_OWN_TRANSACTION))) return 1;
    charts.push_back({splitPath(path), outChart.kind, outChart.comment});
    if (id == RES_LAST_CHART) break;
  }
  std::sort(charts.begin(), charts.end(),
            [](const ListedChart& a, const ListedChart& b) { return a.path < b.path; });
  std::printf("   The charts of AS_1, each nested chart below its parent:\n");
  for (const ListedChart& c : charts) {
    int indent = 6 + 3 * static_cast<int>(c.path.size() - 2);
    std::printf("%*s%s  (%s%s%s%s)\n", indent, "", c.path.back().c_str(), chartKindName(c.kind),
                c.comment.empty() ? "" : ", \"", c.comment.c_str(), c.comment.empty() ? "" : "\"");
  }

  // A chart is found again by its path: the CPU, then the charts it lies in.
  char path[286] = {}, programPath[257] = {};
  if (!done(gl_ChartPathGet(nested, path, programPath, TV_OWN_TRANSACTION), "Read the path of FIC_101_ALARMS."))
    return 1;
  TvObjectId found = 0;
  if (!done(gl_ChartIdGet(project, path, &found, TV_OWN_TRANSACTION), "Looked the chart up by that path."))
    return 1;
  std::printf("   %s leads to %s.\n", path, found == nested ? "the same chart" : "another chart");
  if (found != nested) return 1;

  std::printf("\n5. The runtime tasks of AS_1 and what runs in each\n");
  // The task list delivers one task per call, like the CPU list; for each
  // task the content reader walks its run sequence with an iterator that the
  // client keeps (zero before the first call).
  OutAsTask task;
  TvObjectId taskId = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvResult r = gl_AsTasksGet(mode, as1, &taskId, &task, TV_OWN_TRANSACTION);
    uint32_t id = rms_ErrorIdGet(r);
    if (id != RES_OK && id != RES_LAST_TASK) {
      if (id != RES_NO_TASK && !done(r, "Listed the tasks.")) return 1;
      break;
    }
    std::printf("      %-12s OB %-3u sample time %4u ms, priority %2u\n", task.name, task.obNumber, task.sampleTime,
                task.priority);
    uint64_t iterator = 0;
    OutAsTaskObject entry;
    TvObjectId object = 0;
    for (int step = MODE_FIRST;; step = MODE_NEXT) {
      TvResult e = gl_AsTaskObjectsGet(step, taskId, &iterator, &object, &entry, TV_OWN_TRANSACTION);
      uint32_t eid = rms_ErrorIdGet(e);
      if (eid == RES_NO_ITEM) {
        if (step == MODE_FIRST) std::printf("         runs nothing yet\n");
        break;
      }
      if (eid != RES_OK && eid != RES_LAST_ITEM) {
        if (!done(e, "Listed what the task runs.")) return 1;
        break;
      }
      const char* kinds[] = {"", "SFC chart", "runtime group", "block"};
      std::printf("         %-13s %s\n", kinds[entry.head.kind & 3], entry.head.name);
      if (eid == RES_LAST_ITEM) break;
    }
    if (id == RES_LAST_TASK) break;
  }

  std::printf("\n6. An SFC chart and the program of a step\n");
  if (!sfcRoad(project, as1, earlier)) return 1;

  std::printf("\n7. Disconnecting\n");
  std::string kept = "Disconnected; the project stays in " + folder + ": run again to find it.";
  if (!done(gl_TaskDisconnect(), kept.c_str())) return 1;
  return 0;
}
