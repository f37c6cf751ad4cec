// The SFC accesses of parameters: every SFC operand connected to a chart
// parameter or to its parameter type, handed to a callback with the
// parameter's texts and the operand's place in the chart.
#include <talvex/lst.h>

#include <charconv>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <quassel.h>
#include <records/action.h>
#include <records/block_type.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/para.h>
#include <records/seq.h>
#include <records/step.h>
#include <records/transition.h>

#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst::sfc_accesses {
namespace {

// Walks the parameters of the programs under a CPU and reports the SFC operands that read or write
// them through a caller's callback. The exported function builds a walk from a selection and a
// reporting lambda; runAccessExport and walkParameters drive it, and sfcReport does the work for
// each parameter.
constexpr std::int32_t kSfcTravers = 0x601FE;
constexpr std::int32_t kSfcWalk = 0x601FF;
constexpr std::int32_t kSfcReport = 0x601F4;

// Error id that ends the search of one source without delivering an operand; it is not treated as
// a failure.
constexpr std::uint32_t kNoSink = 33;

constexpr ParaTextLocs kSfcParaLocs{5, 6, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 0, 17};

// One path per thread, whose root sfcReport clears before it fills the texts of each parameter.
alignas(8) thread_local ReportPath g_sfcPath;

constexpr OperandLocs kParaOperandLocs{
    {21, 22, 23, 24, 25, 26, 26, 27, 29, 30, 31},
    40, 41, 87,
    {50, 51, 52, 53, 54, 55, 56, 57, 0, 0},
    {60, 61, 62, 0, 0, 63, 64, 0, 0, 0},
    {70, 71, 72, 0, 0, 73, 0, 0, 0, 0},
    {80, 81, 82, 83, 84, 85, 86, 0, 0, 0},
    90, 95, 96, 100, 101, false};

// Searches the parameter first, then its type, skipping a type id of 0; each source starts with a
// zeroed state and MODE_FIRST. SRV_LAST_CONNECTION still carries an operand, so it is reported
// before the loop ends: with two operands and no type, the calls answer 0 and then
// SRV_LAST_CONNECTION, and the callback runs twice. When answerEnds is true, the function returns
// at once and the remaining source is not searched.
std::uint64_t sfcReport(std::uint16_t t, std::uint64_t para, LstParaAccessCallback callback) {
  Result res(kSfcReport);
  OutAccessPara p{};
  g_sfcPath.root = 0;
  if (std::uint64_t r = paraTexts(res, g_sfcPath, t, para, kSfcParaLocs, fieldsOf(p)); failed(r)) return r;
  const void* pr = nullptr;
  if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &pr); failed(r)) return res.callee(r, 20);
  const std::uint64_t sources[2] = {para, rec::para::paraTypeId.get(pr)};
  for (std::uint64_t source : sources) {
    if (!source) continue;
    alignas(8) std::uint8_t state[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t operand = 0;
      std::int32_t type = 0, kind = 0;
      std::uint64_t r = srv_ConnectSinksGet(t, mode, source, srv_SelectPrimExprs, state, &operand, &type, &kind, 0);
      std::uint32_t e = errorId(r);
      if (e == kNoSink) break;
      if (e != 0 && e != SRV_LAST_CONNECTION) return res.callee(r, 110);
      OutAccess a{};
      a.accessorKind = 2;
      if (std::uint64_t q = fillOperand(res, t, operand, &a, kParaOperandLocs); failed(q)) return q;
      if (answerEnds(res, callback(&p, &a), {105, 106, 107})) return res.word;
      if (e == SRV_LAST_CONNECTION) break;
    }
  }
  return res.at(RES_OK, 4095);
}

}  // namespace

extern "C" TALVEX_API TvResult lst_ParasWithSfcAccessesTravers(TvObjectId cpu, LstParaAccessCallback callback,
                                                                TvTransaction t) {
  const ParaWalk walk{kSfcWalk, srv_SelectParasWithSfcRespectivelySfcTypeAccesses,
                      [callback](std::uint16_t h, std::uint64_t para) { return sfcReport(h, para, callback); }};
  // The lambda holds walk by reference, so it must not be kept beyond this call.
  return runAccessExport(cpu, reinterpret_cast<const void*>(callback), kSfcTravers, t,
                         [&walk](std::uint16_t h, std::uint64_t program) { return walkParameters(h, program, walk); });
}

}  // namespace talvex::lst::sfc_accesses
