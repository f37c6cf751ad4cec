/*
 * Sets up a chart with three unconnected blocks of one type and reads back what pin edits leave
 * behind. Values and feeders come through the exports, stamps and attributes from the server or
 * the store within a transaction.
 */
#include "pins.h"

#include <gtest/gtest.h>

#include <cstring>

#include "records/jix_body.h"

namespace tvtest {

void PinChart::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Y5);
  type = makeBlockType(plant.cpu, "ADD",
                       {{"IN1", SRV_DT_INT}, {"IN2", SRV_DT_INT, 0, "7"}, {"EN", SRV_DT_BOOL}, {"X", SRV_DT_REAL},
                        {"S", SRV_DT_STRING, 8}},
                       {{"OUT", SRV_DT_INT}, {"Q", SRV_DT_BOOL}});
  chart = makeChart(plant.cpu, "C1");
  b1 = makeBlock(chart, type, "B1");
  b2 = makeBlock(chart, type, "B2");
  b3 = makeBlock(chart, type, "B3");
  Tx tx(TM_READ);
  ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
}

std::string valueOf(std::uint64_t para) {
  OutPara record{};
  TvResult r = jix_ParaDataGet(para, &record, TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << std::hex << r;
  return record.valueText;
}

// With the default argument the body is read in a transaction opened here; otherwise in the
// caller's, so a test can look at the stamp from inside its own transaction. If no record comes
// back, the stamp is all zeros.
std::array<std::uint8_t, 6> bodyStamp(std::uint64_t body, std::uint16_t t) {
  std::array<std::uint8_t, 6> stamp{};
  Tx own(TM_READ);
  const void* rec = nullptr;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(t == TV_OWN_TRANSACTION ? own.h() : t, body, &rec)), 0u);
  if (rec) std::memcpy(stamp.data(), static_cast<const std::uint8_t*>(rec) + talvex::rec::jix_body::stamp.off, 6);
  return stamp;
}

std::uint64_t feeder(std::uint64_t para) {
  TvObjectId partnerObject = 0, source = 0;
  OutConnection record{};
  TvResult r = jix_InputDataGet(para, &partnerObject, &source, &record, TV_OWN_TRANSACTION);
  // An unconnected input is an ordinary answer and gives 0; any other error fails the test.
  if (gl_ErrorIdGet(r) == int(RES_NO_CONNECTION)) return 0;
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << std::hex << r;
  return source;
}

std::array<std::uint8_t, SRV_PARA_ATTR_SET_SIZE> attributesOf(std::uint64_t para) {
  std::array<std::uint8_t, SRV_PARA_ATTR_SET_SIZE> record{};
  Tx tx(TM_READ);
  EXPECT_EQ(rms_ErrorIdGet(srv_ParaAttributesGet(tx.h(), para, record.data())), 0u);
  return record;
}

}  // namespace tvtest
