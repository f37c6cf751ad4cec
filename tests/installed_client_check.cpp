// Built against an installed Talvex only (tests/installed-client.sh): a client
// reads the parts of result words through <talvex/result_word.h> and links
// what they need through the package alone. Exits non-zero on the first part
// that differs.
#include <cstdio>

#include <talvex/talvex.h>

namespace {

int failures = 0;

void expect(const char* what, TvResult r, uint32_t id, uint16_t location, int32_t function) {
  uint32_t classExpected = id & 0xFFFF0000u;
  bool ok = rms_ErrorIdGet(r) == id && rms_ErrorClassGet(r) == classExpected &&
            static_cast<uint32_t>(gl_ErrorIdGet(r)) == id &&
            static_cast<uint32_t>(gl_ErrorClassGet(r)) == classExpected;
  if (id != 0) ok = ok && rms_ErrorLocationGet(r) == location && rms_ErrorFunctionIdGet(r) == function;
  if (!ok) {
    ++failures;
    std::printf("%s: error 0x%X class 0x%X location %u function 0x%X; expected error 0x%X location %u function 0x%X\n",
                what, rms_ErrorIdGet(r), rms_ErrorClassGet(r), rms_ErrorLocationGet(r),
                static_cast<unsigned>(rms_ErrorFunctionIdGet(r)), id, location, static_cast<unsigned>(function));
  }
}

}  // namespace

int main() {
  const int32_t kCpuCreate = 0x3012C;
  const int32_t kChartCreate = 0x305DC;

  expect("connect", gl_TaskConnect(""), RES_OK, 0, 0);
  TvObjectId project = 0, cpu = 0, chart = 0;
  expect("create project", gl_ProjectCreate(0, "P", 0, TV_OWN_TRANSACTION), RES_OK, 0, 0);
  expect("find project", gl_ProjectIdGet("P", project, TV_OWN_TRANSACTION), RES_OK, 0, 0);
  CpuCreateInfo info{CF_Y5, 0};
  expect("create CPU", gl_CpuCreate(project, 0, "AS_1", &info, &cpu, TV_OWN_TRANSACTION), RES_OK, 0, 0);

  // The library's own refusal, and a server's code that the library passes on
  // with the place it was passed from.
  expect("second CPU of a name", gl_CpuCreate(project, 0, "AS_1", &info, &cpu, TV_OWN_TRANSACTION),
         RES_CPU_EXISTS, 11, kCpuCreate);
  ChartCreateInput in{};
  const char longName[] = "A_NAME_OF_MORE_THAN_22_CHARACTERS";
  for (unsigned i = 0; i < sizeof longName; ++i) in.name[i] = longName[i];
  in.kind = 1;
  expect("chart name too long", gl_ChartCreate(cpu, 0, &in, &chart, TV_OWN_TRANSACTION), SRV_NAME_TOO_LONG, 6,
         kChartCreate);

  expect("disconnect", gl_TaskDisconnect(), RES_OK, 0, 0);
  if (failures) return 1;
  std::printf("installed client: result words read through the package\n");
  return 0;
}
