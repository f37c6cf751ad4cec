// Data of the blocks controllers exchange values through: the readers refuse
// a null output without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_comm.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_comm_null_test {
namespace {

using W = tvtest::NullWorld;
// Gives each reader of communication data one null output at a time and expects RES_INVALID_VALUE.
// Where a reader has several outputs, it gets one row per output, and the other outputs point to
// locals inside the lambda, so the null is the only bad pointer in the call. The readers of block
// data are called on the world's block; those for open connections, OB information and the
// consistency check are called on its CPU. The test at the end passes the complete table to
// tvtest::expectNullRows.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The part of a label after the slash names the output that is null; a reader with one output has
// no such part. The compiler does not tie the label to the argument, because nullptr converts to
// any pointer type, so move both together. gen_Y5IkConsistencyCheck shows the pattern for three
// outputs: "/count" passes null, &v, &n; "/parameters" passes &n, null, &m; "/second" passes &n,
// &v, null. The locals live until the lambda returns, which is after the result code has been
// computed.
const tvtest::NullRow kCommRows[] = {
    {"gen_Y5IkSendDbHeaderGet/header", RES_INVALID_VALUE, [](const W& w) { OutY5IkDbHeaderIds i; return gen_Y5IkSendDbHeaderGet(w.block, nullptr, &i, kOwn); }},
    {"gen_Y5IkSendDbHeaderGet/ids", RES_INVALID_VALUE, [](const W& w) { OutY5IkDbHeader h; return gen_Y5IkSendDbHeaderGet(w.block, &h, nullptr, kOwn); }},
    {"gen_Y5IkRcvDbHeaderGet/header", RES_INVALID_VALUE, [](const W& w) { OutY5IkDbHeaderIds i; return gen_Y5IkRcvDbHeaderGet(w.block, nullptr, &i, kOwn); }},
    {"gen_Y5IkRcvDbHeaderGet/ids", RES_INVALID_VALUE, [](const W& w) { OutY5IkDbHeader h; return gen_Y5IkRcvDbHeaderGet(w.block, &h, nullptr, kOwn); }},
    {"gen_Y5IkSendDbBlocksGet/count", RES_INVALID_VALUE, [](const W& w) { GenIkSendBlockVector v; return gen_Y5IkSendDbBlocksGet(w.block, MODE_FIRST, nullptr, &v, kOwn); }},
    {"gen_Y5IkSendDbBlocksGet/blocks", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5IkSendDbBlocksGet(w.block, MODE_FIRST, &n, nullptr, kOwn); }},
    {"gen_Y5IkRcvDbBlocksGet/count", RES_INVALID_VALUE, [](const W& w) { GenIkRcvBlockVector v; return gen_Y5IkRcvDbBlocksGet(w.block, MODE_FIRST, nullptr, &v, kOwn); }},
    {"gen_Y5IkRcvDbBlocksGet/blocks", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5IkRcvDbBlocksGet(w.block, MODE_FIRST, &n, nullptr, kOwn); }},
    {"gen_Y5IkMasterDbBlocksGet/block", RES_INVALID_VALUE, [](const W& w) { OutY5IkMasterDbBlockIds i; return gen_Y5IkMasterDbBlocksGet(w.block, MODE_FIRST, nullptr, &i, kOwn); }},
    {"gen_Y5IkMasterDbBlocksGet/ids", RES_INVALID_VALUE, [](const W& w) { OutY5IkMasterDbBlock b; return gen_Y5IkMasterDbBlocksGet(w.block, MODE_FIRST, &b, nullptr, kOwn); }},
    {"gen_Y5IkMasterDbHeaderGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5IkMasterDbHeaderGet(w.block, nullptr, kOwn); }},
    {"gen_Y5IkTaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5IkTaskAttrGet(w.block, nullptr, kOwn); }},
    {"gen_Y5IkAlarmIDBParasGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5IkAlarmIDBParasGet(w.block, nullptr, kOwn); }},
    {"gen_Y5SendOrRecvObjectIdGet/object", RES_INVALID_VALUE, [](const W& w) { std::uint32_t d = 0; return gen_Y5SendOrRecvObjectIdGet(w.block, nullptr, &d, kOwn); }},
    {"gen_Y5SendOrRecvObjectIdGet/direction", RES_INVALID_VALUE, [](const W& w) { std::uint64_t o = 0; return gen_Y5SendOrRecvObjectIdGet(w.block, &o, nullptr, kOwn); }},
    {"gen_Y5IkPartnerCpuIdGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5IkPartnerCpuIdGet(w.block, nullptr, kOwn); }},
    {"gen_Y5OpenIkConnectionsGet/count", RES_INVALID_VALUE, [](const W& w) { GenIkOpenConnectionVector v; return gen_Y5OpenIkConnectionsGet(w.cpu, nullptr, &v, kOwn); }},
    {"gen_Y5OpenIkConnectionsGet/connections", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5OpenIkConnectionsGet(w.cpu, &n, nullptr, kOwn); }},
    {"gen_Y5IKSendRcvOBInfoGet/count", RES_INVALID_VALUE, [](const W& w) { GenIkObInfoVector v; return gen_Y5IKSendRcvOBInfoGet(w.cpu, nullptr, &v, kOwn); }},
    {"gen_Y5IKSendRcvOBInfoGet/records", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5IKSendRcvOBInfoGet(w.cpu, &n, nullptr, kOwn); }},
    {"gen_Y5IkConsistencyCheck/count", RES_INVALID_VALUE, [](const W& w) { GenIkParaIdVector v; std::uint16_t n = 0; return gen_Y5IkConsistencyCheck(w.cpu, nullptr, &v, &n, 0, kOwn); }},
    {"gen_Y5IkConsistencyCheck/parameters", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0, m = 0; return gen_Y5IkConsistencyCheck(w.cpu, &n, nullptr, &m, 0, kOwn); }},
    {"gen_Y5IkConsistencyCheck/second", RES_INVALID_VALUE, [](const W& w) { GenIkParaIdVector v; std::uint16_t n = 0; return gen_Y5IkConsistencyCheck(w.cpu, &n, &v, nullptr, 0, kOwn); }},
};

// Only the result code leaves a lambda; the counts, records and vectors it declares are gone by
// then, so a check on their contents would have to be written inside the row itself.
TEST(NullPointers, GeneratorCommunicationData) { tvtest::expectNullRows(kCommRows); }

}  // namespace
}  // namespace gen_comm_null_test
