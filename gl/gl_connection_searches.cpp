// CPU-wide connection searches: the jump connections between the blocks of a
// program, and the connections between the programs of two CPUs.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/para.h>

#include "gl_paras.h"
#include "gl_error.h"
#include "record_read.h"

namespace talvex::gl::connection_searches {
namespace {

// Delivers connections one per call: MODE_FIRST starts a walk, MODE_NEXT continues it until
// RES_NO_ITEM. What must survive between calls is kept in thread_local variables, so a walk has to
// be continued on the thread that started it, and a thread has one walk of each kind at a time.
// Each search opens a Call, checks and clears the caller's outputs, checks the mode and then asks
// the server. The two extern searches copy the server's bytes straight into the public structs,
// whose layouts the assertions below pin down.
constexpr std::int32_t kBlkJumpConnectionsGet = 0x3071E;
constexpr std::int32_t kExternConnectionsGet = 0x3071C;
constexpr std::int32_t kExternCpuConnectionsGet = 0x3071D;

static_assert(sizeof(OutExternConnection) == SRV_EXTERN_CONNECTION_SIZE);
static_assert(sizeof(OutExternCpuConnection) == SRV_EXTERN_CPU_CONNECTION_SIZE);
// The server's code is returned to the client unchanged, so the public constant must have the same
// value.
static_assert(GL_EXTERN_PARTNER_GONE == SRV_IK_PARTNER_GONE);
// Equal sizes alone would not notice two swapped fields; the byte copy in gl_ExternConnectionsGet
// is right only while each offset matches too.
static_assert(offsetof(OutExternConnection, otherPara) == rec::extern_connection::otherPara.off &&
              offsetof(OutExternConnection, ownCpu) == rec::extern_connection::ownCpu.off &&
              offsetof(OutExternConnection, otherCpu) == rec::extern_connection::otherCpu.off &&
              offsetof(OutExternConnection, ownParaName) == rec::extern_connection::ownParaName.off &&
              offsetof(OutExternConnection, otherParaName) == rec::extern_connection::otherParaName.off &&
              offsetof(OutExternConnection, ownPath) == rec::extern_connection::ownPath.off &&
              offsetof(OutExternConnection, otherPath) == rec::extern_connection::otherPath.off &&
              offsetof(OutExternConnection, reserved) == 634);
static_assert(offsetof(OutExternCpuConnection, otherCpuId) == rec::extern_cpu_connection::otherCpuId.off &&
              offsetof(OutExternCpuConnection, ownCpu) == rec::extern_cpu_connection::ownCpu.off &&
              offsetof(OutExternCpuConnection, otherCpu) == rec::extern_cpu_connection::otherCpu.off &&
              offsetof(OutExternCpuConnection, reserved) == 62);

// The connections of a CPU: the program given with MODE_FIRST and the
// server's iteration buffer.
struct ExternWalk {
  std::uint64_t program = 0;  // 0: no walk started
  std::uint8_t state[SRV_EXTERN_STATE_SIZE] = {};
};
// The state buffer starts right after the 8-byte program, so aligning the struct to 8 aligns the
// buffer as well.
alignas(8) thread_local ExternWalk g_externWalk;

// The partner CPUs of a CPU: the server's iteration buffer.
struct ExternCpuWalk {
  // No CPU is remembered here: gl_ExternCpuConnectionsGet passes its cpu argument to the server on
  // each call, so the caller has to repeat it with MODE_NEXT.
  bool started = false;
  std::uint8_t state[SRV_EXTERN_STATE_SIZE] = {};
};
alignas(8) thread_local ExternCpuWalk g_externCpuWalk;

static_assert(sizeof(OutBlkJumpEnd) == 592);
// The offsets also bound the texts: paraName runs from 4 up to paraPath at 29, which makes 25
// bytes.
static_assert(offsetof(OutBlkJumpEnd, paraName) == 4 && offsetof(OutBlkJumpEnd, paraPath) == 29 &&
              offsetof(OutBlkJumpEnd, ownerName) == 286 && offsetof(OutBlkJumpEnd, chartName) == 309 &&
              offsetof(OutBlkJumpEnd, chartPath) == 332 && offsetof(OutBlkJumpEnd, zero) == 589 &&
              offsetof(OutBlkJumpEnd, jump) == 590);
// Two ends of 592 bytes make 1184, and with source at 592 the sink end fills the first half.
static_assert(sizeof(OutBlkJumpConnection) == 1184 && offsetof(OutBlkJumpConnection, source) == 592);

// Whether MODE_FIRST started a walk that MODE_NEXT may continue (the server
// keeps the walk's position).
alignas(8) thread_local bool g_jumpWalkStarted = false;

// Fills one end from the parameter's names and paths and its jump value; the
// parameter's owner (its block) goes to block.
std::uint64_t fillEnd(Call& c, std::uint64_t para, OutBlkJumpEnd* end, std::uint64_t* block,
                      std::uint16_t dataAt, std::uint16_t recordAt, std::uint16_t attrAt) {
  OutParaData data;
  // The data call delivers these two ids as well, but an end does not use them.
  std::uint64_t chart = 0, cpu = 0;
  if (std::uint64_t r = gl_PrivParaDataAndIdsGet(c.t(), para, &data, block, &chart, &cpu); failed(r))
    return c.callee(r, dataAt);
  end->found = 1;
  // Each copy leaves out the last byte, which keeps the zero from the caller's memset and so ends
  // the text. The end must therefore be zeroed before this call; a 25-byte paraName takes at most
  // 24 characters.
  std::memcpy(end->paraName, data.paraName, sizeof end->paraName - 1);
  std::memcpy(end->paraPath, data.path, sizeof end->paraPath - 1);
  std::memcpy(end->ownerName, data.ownerName, sizeof end->ownerName - 1);
  std::memcpy(end->chartName, data.chartName, sizeof end->chartName - 1);
  std::memcpy(end->chartPath, data.chartPath, sizeof end->chartPath - 1);
  const void* record = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &record); failed(r))
    return c.callee(r, recordAt);
  std::int32_t value = 0;  // a zeroed 4-byte buffer
  // The attribute is looked up on the parameter's type, whose id comes from the record just read,
  // not on the parameter itself. A type without the attribute counts as jump value 0 and is no
  // failure.
  std::uint64_t r = srv_AttrGet(c.t(), rec::para::paraTypeId.get(record), SRV_BLK_JUMP_ATTR, &value);
  if (errorId(r) == SRV_ATTR_ABSENT) value = 0;
  else if (failed(r)) return c.callee(r, attrAt);
  std::uint8_t low = 0;
  // Takes the first byte in memory, which is the low one on a little-endian machine: 0x0102 gives
  // 2.
  std::memcpy(&low, &value, 1);
  end->jump = low;
  return 0;
}

}  // namespace

TALVEX_EXTERN_C TALVEX_API TvResult gl_Blk_JumpConnectionsGet(int32_t mode, TvObjectId cpuOrProgram,
                                                              TvObjectId* sourceBlock, TvObjectId* sinkBlock,
                                                              OutBlkJumpConnection* out, TvTransaction t) {
  Call c(kBlkJumpConnectionsGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!sourceBlock || !sinkBlock || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  *sourceBlock = *sinkBlock = 0;
  if (mode != MODE_FIRST && !(mode == MODE_NEXT && g_jumpWalkStarted)) return c.fail(RES_INVALID_VALUE, 4);
  if (mode == MODE_FIRST) g_jumpWalkStarted = false;  // a refused start leaves no walk to continue
  std::uint64_t program = cpuOrProgram;
  const std::uint16_t kind = kindOf(cpuOrProgram);
  // A CPU is resolved to its program on every call, MODE_NEXT included, because this walk
  // remembers no program. The caller has to pass the same object each time.
  if (kind == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpuOrProgram, &program); failed(r)) return c.callee(r, 5);
  } else if (kind != OK_PROGRAM) {
    return c.fail(RES_BAD_SOURCE, 2);
  }
  // Set only once the object has been accepted, so a start refused at 2 or 5 cannot be continued.
  if (mode == MODE_FIRST) g_jumpWalkStarted = true;
  // Nothing delivered leaves the record and the blocks zero.
  auto nothing = [&] {
    std::memset(out, 0, sizeof *out);
    *sourceBlock = *sinkBlock = 0;
  };
  // The caller's mode applies to the first round only. A connection skipped with continue moves on
  // with MODE_NEXT; repeating MODE_FIRST would find the same connection again.
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t connection = 0;
    std::uint64_t r =
        srv_ObjectsGetWithFilter(c.t(), step, program, OK_CONNECTION, srv_SelectBlk_JumpConnection, &connection);
    if (errorId(r) == RES_NO_ITEM) {
      nothing();
      return c.end(RES_NO_ITEM, 10);
    }
    if (failed(r)) return nothing(), c.callee(r, 11);
    std::uint64_t sink = 0;
    // The path runs from the connection to its sink parameter and from there back to the source; a
    // sink without a source connection is skipped.
    if (r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, connection, &sink); failed(r))
      return nothing(), c.callee(r, 12);
    std::uint64_t source = 0;
    r = srv_ConnectSourceParaGet(c.t(), sink, &source);
    if (errorId(r) == SRV_NO_CONNECTION) continue;
    if (failed(r)) return nothing(), c.callee(r, 13);
    const std::int32_t blockSource = srv_SelectBlockParas(c.t(), source);
    if (blockSource < 0) {  // the filter's failure as the server's word
      std::uint64_t word = 0;
      // The filter returns its error code negated, so -5 becomes a word with code 5, which callee
      // can then take like any other failure.
      rms_ResultSet(static_cast<std::uint32_t>(-blockSource), 1, 0, &word);
      return nothing(), c.callee(word, 14);
    }
    if (blockSource == TMS_FILTER_SKIP) continue;  // a chart's interface item

    // An earlier round may have filled the source end and then been skipped, so each candidate
    // starts from a zeroed record, as fillEnd requires.
    std::memset(out, 0, sizeof *out);
    *sinkBlock = 0;
    // fillEnd has already passed its failure through c.callee, so r is returned as it is. The
    // locations 20 to 22 mark the source end, 40 to 42 the sink end.
    if (r = fillEnd(c, source, &out->source, sourceBlock, 20, 21, 22); r) return nothing(), r;

    std::uint64_t finalSink = 0;
    std::int32_t found = 0;
    // A sink that passes the jump filter takes precedence; the second search, with the plain block
    // filter, runs only when this one finds nothing.
    r = srv_FirstSinkFindInPreorder(c.t(), sink, &finalSink, &found, srv_SelectBlockParasWithBlk_Jump,
                                    srv_SelectBlockParas, srv_Blk_JumpConnectFound);
    if (failed(r)) return nothing(), c.callee(r, 30);
    if (!found) {
      r = srv_FirstSinkFindInPreorder(c.t(), sink, &finalSink, &found, srv_SelectBlockParas, srv_SelectBlockParas,
                                      srv_Blk_JumpConnectFound);
      if (failed(r)) return nothing(), c.callee(r, 31);
    }
    if (!found) continue;
    if (r = fillEnd(c, finalSink, &out->sink, sinkBlock, 40, 41, 42); r) return nothing(), r;
    // One end with a jump value is enough: 0 at the source and 1 at the sink is delivered, while 0
    // at both moves on to the next connection.
    if (out->source.jump != 0 || out->sink.jump != 0) return c.ok();
  }
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_ExternConnectionsGet(int32_t mode, TvObjectId cpu, OutExternConnection* record,
                                                            int32_t selector, TvObjectId* object,
                                                            TvObjectId* relatedCpu, TvTransaction t) {
  Call c(kExternConnectionsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record || !object || !relatedCpu) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(record, 0, sizeof *record);
  *object = *relatedCpu = 0;
  ExternWalk& w = g_externWalk;
  if (mode == MODE_FIRST) {
    // Reset before the checks, so after a refused start program is 0 and MODE_NEXT is refused at 4
    // instead of continuing an older walk.
    w = ExternWalk{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
    std::uint64_t program = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 5);
    w.program = program;
  } else if (mode != MODE_NEXT || !w.program) {
    return c.fail(RES_INVALID_VALUE, 4);
  }
  // The server fills a local buffer, so the caller's record stays zero unless the lookup of the
  // partner's CPU succeeds too.
  std::uint8_t buffer[SRV_EXTERN_CONNECTION_SIZE] = {};
  std::uint64_t other = 0;
  // The server gets the stored program, so cpu matters only with MODE_FIRST.
  std::uint64_t r = srv_ExternConnectionsGet(c.t(), mode, w.program, w.state, buffer, selector, &other);
  switch (errorId(r)) {
    case 0:
      break;
    case RES_NO_ITEM:
      return c.end(RES_NO_ITEM, 10);
    case SRV_IK_PARTNER_GONE:
      // Ends without delivering anything: the record and both ids stay zero, and only the code
      // tells the caller that the partner is gone.
      return c.end(SRV_IK_PARTNER_GONE, 11);
    default:
      return c.callee(r, 12);
  }
  std::uint64_t otherCpu = 0;
  if (r = srv_RelatedCpuIdGet(c.t(), other, &otherCpu); failed(r)) return c.callee(r, 13);
  std::memcpy(record, buffer, sizeof buffer);
  *object = other;
  *relatedCpu = otherCpu;
  return c.ok();
}

TALVEX_EXTERN_C TALVEX_API TvResult gl_ExternCpuConnectionsGet(int32_t mode, TvObjectId cpu,
                                                               OutExternCpuConnection* record, int32_t selector,
                                                               TvTransaction t) {
  Call c(kExternCpuConnectionsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(record, 0, sizeof *record);
  ExternCpuWalk& w = g_externCpuWalk;
  if (mode == MODE_FIRST) {
    // The old state is dropped before the kind check, and started is set only after it, so a
    // refused start leaves no walk.
    w = ExternCpuWalk{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
    w.started = true;
  } else if (mode != MODE_NEXT || !w.started) {
    return c.fail(RES_INVALID_VALUE, 4);
  }
  std::uint8_t buffer[SRV_EXTERN_CPU_CONNECTION_SIZE] = {};
  std::uint64_t r = srv_ExternCpuConnectionsGet(c.t(), mode, cpu, w.state, buffer, selector);
  switch (errorId(r)) {
    case 0:
      std::memcpy(record, buffer, sizeof buffer);
      return c.ok();
    case SRV_IK_PARTNER_GONE:
      // Unlike in gl_ExternConnectionsGet, the record is delivered together with this code, so the
      // caller may read it although the result is not RES_OK.
      std::memcpy(record, buffer, sizeof buffer);
      return c.end(SRV_IK_PARTNER_GONE, 11);
    case RES_NO_ITEM:
      return c.end(RES_NO_ITEM, 10);
    default:
      return c.callee(r, 12);
  }
}

}  // namespace talvex::gl::connection_searches
