// Connections: asking the server whether it would accept a connection before
// anything is connected, and following the connections of parameters and
// global variables.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <vector>

#include <morrin.h>
#include <morrin/parawrite.h>
#include <quassel.h>

#include "gl_error.h"

namespace talvex {
namespace {

namespace cr = rec::connect_record;

constexpr std::int32_t kConnectCheck = 0x306A4;

bool within(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }

// How a connection check sorts the server's answer.
enum class Answer { Ok, Passed, Failed, Refused };

// The checks of parameter and runtime-group ends named by id.
Answer sortIdAnswer(std::uint32_t e) {
  if (e == 0) return Answer::Ok;
  if (e == 0x100C2 || e == 0x1026B) return Answer::Refused;
  if (isAnyOf(e, {0x1001E, 0x10082, 0x100C4, 0x100CD, 0x100CF, 0x1025F, 0x10261}) || within(e, 0x1026C, 0x10273))
    return Answer::Passed;
  return Answer::Failed;
}

// The check of a parameter against a global variable named by text.
Answer sortTextAnswer(std::uint32_t e) {
  if (e == 0) return Answer::Ok;
  if (e == 0x100C2) return Answer::Refused;
  if (isAnyOf(e, {0x1000B, 0x1001E, 0x10082, 0x1008D, 0x100CD, 0x10258, 0x1025F, 0x10260, 0x10261}) ||
      within(e, 0x1025D, 0x1025E) || within(e, 0x1026C, 0x10273))
    return Answer::Passed;
  return Answer::Failed;
}

std::uint64_t answerOf(Call& c, std::uint64_t r, Answer a) {
  switch (a) {
    case Answer::Ok:
      return c.ok();
    case Answer::Passed:
      return c.fail(errorId(r), 52);
    case Answer::Refused:
      return c.fail(0x100CD, 51);  // reported as "no such connection possible"
    case Answer::Failed:
      break;
  }
  return c.callee(r, 53);
}

}  // namespace
}  // namespace talvex

using namespace talvex;

TALVEX_API TvResult gl_ConnectCheck(TvObjectId sink, TvObjectId source, TvTransaction t) {
  Call c(kConnectCheck, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  // Both kinds are read before either is judged.
  const std::uint16_t sinkKind = kindOf(sink), sourceKind = kindOf(source);
  std::int32_t kind = 0, direction = 0;
  if (sinkKind == OK_PARA) {
    if (sourceKind == OK_PARA) kind = 1;
    else if (sourceKind == OK_GLOBAL_VAR) kind = 2, direction = 1;
    else return c.fail(RES_BAD_SOURCE, 10);
  } else if (sinkKind == OK_PROC_GROUP) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 11);
    kind = 3;
  } else if (sinkKind == OK_GLOBAL_VAR) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 12);
    kind = 2, direction = 2;
  } else {
    return c.fail(RES_BAD_SINK, 13);
  }
  cr::kind.set(record.data(), kind);
  cr::variant.set(record.data(), direction);
  std::uint64_t r = srv_ConnectCheck(c.t(), sink, source, record.data(), 1, 0, 0);
  return answerOf(c, r, sortIdAnswer(errorId(r)));
}

TALVEX_API TvResult gl_ConnectCheck(TvObjectId para, GlConnect globalVar, TvTransaction t) {
  Call c(kConnectCheck, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  cr::kind.set(record.data(), 2);
  static_assert(sizeof globalVar.globalVar == 49, "GlConnect holds 49 bytes");
  std::memcpy(record.data() + cr::symbol.off, globalVar.globalVar, sizeof globalVar.globalVar);
  std::uint64_t r = srv_ParaGlobalVarConnectCheck(c.t(), para, record.data(), 1);
  return answerOf(c, r, sortTextAnswer(errorId(r)));
}
