// A step program update with a tree of 200 nodes that matches the stored
// logic: every node is compared with its stored element and nothing is
// written but the step's stamp. Cost grows with the tree, not with the chart.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <talvex/talvex.h>

namespace {

bool good(std::uint64_t r) { return rms_ErrorIdGet(r) == 0; }
// The first item of a walk: RES_OK, or RES_LAST_ITEM when it is the only one
// (a new chart has one sequence).
bool delivered(std::uint64_t r) { return good(r) || rms_ErrorIdGet(r) == RES_LAST_ITEM; }

constexpr int kStatements = 199;  // with the action: 200 nodes

void BM_SfcStepProgramUpdateUnchanged200Nodes(benchmark::State& state) {
  TvObjectId project = 0, cpu = 0, chart = 0, sequence = 0;
  // The benchmark runs this function more than once: a project of its own each time.
  static int runs = 0;
  char name[32];
  std::snprintf(name, sizeof name, "TREE_BENCH%d", ++runs);
  if (!good(gl_ProjectCreate(0, name, 0, TV_OWN_TRANSACTION)) || !good(gl_ProjectIdGet(name, project, TV_OWN_TRANSACTION))) {
    state.SkipWithError("project");
    return;
  }
  CpuCreateInfo info{CF_IEC, 0};
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "SFC_BENCH");
  in.kind = 2;
  std::int32_t kind = 0;
  OutSequence seq;
  std::uint64_t cursor = 0;
  if (!good(gl_CpuCreate(project, 0, "AS_BENCH", &info, &cpu, TV_OWN_TRANSACTION)) ||
      !good(gl_ChartCreate(cpu, 0, &in, &chart, TV_OWN_TRANSACTION)) ||
      !delivered(sfc_SequencesGet(MODE_FIRST, chart, &kind, &seq, &sequence, &cursor, TV_OWN_TRANSACTION))) {
    state.SkipWithError("chart");
    return;
  }
  OutTopoEle start;
  cursor = 0;
  if (!delivered(sfc_TopographyGet(MODE_FIRST, sequence, &kind, &start, &cursor, TV_OWN_TRANSACTION))) {
    state.SkipWithError("step");
    return;
  }
  std::vector<LEleNodeV8_2> nodes(kStatements + 1);
  std::memset(nodes.data(), 0, nodes.size() * sizeof(LEleNodeV8_2));
  nodes[0].kind = LEK_ACTION;
  nodes[0].u.action.attribute = 2;
  nodes[0].child = &nodes[1];
  for (int i = 1; i <= kStatements; ++i) {
    nodes[i].kind = LEK_ASSIGNMENT_STATEMENT;
    std::snprintf(nodes[i].u.assignment.left, sizeof nodes[i].u.assignment.left, "V%d", i % 10);
    std::strcpy(nodes[i].u.assignment.right, i % 2 ? "TRUE" : "FALSE");
    if (i < kStatements) nodes[i].next = &nodes[i + 1];
  }
  // The first update writes the program (and the variables V0 to V9).
  if (!good(sfc_StepProgramUpdateV8_2(start.id, 1, nodes.data(), TV_OWN_TRANSACTION))) {
    state.SkipWithError("first update");
    return;
  }
  for (auto _ : state) {
    if (!good(sfc_StepProgramUpdateV8_2(start.id, 1, nodes.data(), TV_OWN_TRANSACTION))) {
      state.SkipWithError("update");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * (kStatements + 1));
}
BENCHMARK(BM_SfcStepProgramUpdateUnchanged200Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
