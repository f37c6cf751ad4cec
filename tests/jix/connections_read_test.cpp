// Chart reading: connections from both ends, unconnected pins, textual
// references and connector paths.
#include <cstring>
#include <string>

#include <records/para.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace connections_read_test {
namespace {

using tvtest::read;

// Checks what the readers report about the wiring between blocks. The fixture joins output OUT of
// B1 to input IN of B2, across two chart numbers. The tests look at this connection from the input
// with jix_InputDataGet, from the output with the iteration jix_ConnectsGet, and as texts with
// jix_ConnectorPathGet. Unconnected pins, textual references, refused calls and the value of a
// wired input complete the picture.
class ConnectionsRead : public tvtest::Fixture {
 protected:
  // The pins are looked up by name after their blocks exist. IN of B1, IN2 of B2 and OUT of B2
  // stay free, and later tests rely on that.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("AND").c_str(), {{"IN"}, {"IN2"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "Wires");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 10);
    b2 = tvtest::makeBlock(chart, type, "B2", 1, 40, 10);
    out1 = tvtest::paraOf(b1, "OUT");
    in2 = tvtest::paraOf(b2, "IN");
    wire = tvtest::connect(out1, in2);
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0, out1 = 0, in2 = 0, wire = 0;
};

// An input has at most one source, so a single call answers without an iteration. The partner
// texts go from the inside out: pin, block and, in partnerText5, chart.
TEST_F(ConnectionsRead, TheInputNamesItsSource) {
  OutConnection c;
  // partnerWord1, ikFlag and refText are expected to be 0 or empty, which proves something only
  // because the record held 0x11 before.
  std::memset(&c, 0x11, sizeof c);
  TvObjectId partnerObject = 0, source = 0;
  ASSERT_EQ(jix_InputDataGet(in2, &partnerObject, &source, &c, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(source, out1);
  EXPECT_EQ(partnerObject, b1);
  EXPECT_EQ(c.connType, SRV_CONN_PARA);
  EXPECT_STREQ(c.partnerText1, "OUT");
  EXPECT_STREQ(c.partnerText2, "B1");
  EXPECT_STREQ(c.partnerText5, "Wires");
  EXPECT_EQ(c.partnerWord1, 0);  // B1's chart number
  EXPECT_EQ(c.ikFlag, 0);
  EXPECT_EQ(c.refText[0], '\0');
}

// An output may feed several inputs, so it is read by an iteration. The last partner comes with
// RES_LAST_CONNECTION; with just one connection that is already the first call.
TEST_F(ConnectionsRead, TheOutputListsItsConnection) {
  OutConnection c;
  TvObjectId partnerObject = 0, partner = 0;
  TvResult r = jix_ConnectsGet(MODE_FIRST, out1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_CONNECTION);
  EXPECT_EQ(partner, in2);
  EXPECT_EQ(partnerObject, b2);
  EXPECT_EQ(c.connType, SRV_CONN_PARA);
  EXPECT_STREQ(c.partnerText1, "IN");
  EXPECT_STREQ(c.partnerText2, "B2");
  EXPECT_EQ(c.partnerWord1, 1);  // B2's chart number
  r = jix_ConnectsGet(MODE_NEXT, out1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_CONNECTION);
  // The call past the end sets partner back to 0, which still held in2 from the call before.
  EXPECT_EQ(partner, 0u);

  // A second sink: the first comes with RES_OK, the second with the last code.
  std::uint64_t in2b = tvtest::paraOf(b2, "IN2");
  tvtest::connect(out1, in2b);
  // MODE_FIRST starts over and sees the connection added meanwhile. The partners come in the order
  // in which they were connected.
  ASSERT_EQ(read(jix_ConnectsGet(MODE_FIRST, out1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(partner, in2);
  ASSERT_EQ(read(jix_ConnectsGet(MODE_NEXT, out1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id,
            RES_LAST_CONNECTION);
  EXPECT_EQ(partner, in2b);
}

TEST_F(ConnectionsRead, UnconnectedPins) {
  OutConnection c;
  // Both start at 7, so the 0 expected for the free input must have been written by the call.
  TvObjectId partnerObject = 7, other = 7;
  // An input nothing feeds reads as unconnected: RES_OK and a clear record.
  ASSERT_EQ(jix_InputDataGet(tvtest::paraOf(b1, "IN"), &partnerObject, &other, &c, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(c.connType, 0);
  EXPECT_EQ(c.partnerText2[0], '\0');
  // An output is no input: RES_NO_CONNECTION.
  EXPECT_EQ(read(jix_InputDataGet(out1, &partnerObject, &other, &c, TV_OWN_TRANSACTION)).id, RES_NO_CONNECTION);
  // A parameter without outgoing connections.
  EXPECT_EQ(read(jix_ConnectsGet(MODE_FIRST, tvtest::paraOf(b2, "OUT"), &partnerObject, &other, &c,
                                 TV_OWN_TRANSACTION))
                .id,
            RES_NO_CONNECTION);
}

// An input can name its source by text in place of a wire. The reader then gives the text in
// refText and no source object, as there is no parameter to point to.
TEST_F(ConnectionsRead, TextualReference) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN");
  {
    tvtest::Tx tx;
    std::uint64_t ref = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TextualRefCreate(tx.h(), in1, "Plant1\\Tank\\Level", &ref)), 0u);
    tx.commit();
  }
  OutConnection c;
  TvObjectId partnerObject = 0, source = 0;
  ASSERT_EQ(jix_InputDataGet(in1, &partnerObject, &source, &c, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(c.connType, SRV_CONN_TEXTUAL_REF);
  EXPECT_STREQ(c.refText, "Plant1\\Tank\\Level");
  EXPECT_EQ(source, 0u);
}

// The rows 1 to 4 hold chart, block and pin of the input, and then its source as one path of
// chart, backslash, block, dot and pin. Row 0 is not checked.
TEST_F(ConnectionsRead, ConnectorPaths) {
  char paths[5][257];
  std::memset(paths, 0x66, sizeof paths);
  ASSERT_EQ(jix_ConnectorPathGet(in2, paths, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(paths[1], "Wires");
  EXPECT_STREQ(paths[2], "B2");
  EXPECT_STREQ(paths[3], "IN");
  EXPECT_STREQ(paths[4], "Wires\\B1.OUT");
  EXPECT_EQ(read(jix_ConnectorPathGet(b1, paths, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
}

TEST_F(ConnectionsRead, WrongStartsAndOutputs) {
  OutConnection c;
  TvObjectId partnerObject = 0, partner = 0;
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(jix_ConnectsGet(MODE_FIRST, b1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  // The refused MODE_FIRST opened no iteration, so MODE_NEXT has nothing to continue, even with a
  // valid output.
  EXPECT_EQ(read(jix_ConnectsGet(MODE_NEXT, out1, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(read(jix_InputDataGet(b2, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  EXPECT_EQ(read(jix_InputDataGet(in2, &partnerObject, &partner, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  // in2 is a parameter, yet this reader refuses it with RES_NOT_PARA: the code here rejects a
  // plain block pin as a start.
  EXPECT_EQ(read(jix_GlobalVarSourcesGet(MODE_FIRST, in2, &partnerObject, &partner, &c, TV_OWN_TRANSACTION)).id,
            RES_NOT_PARA);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// A wired input does not show a value of its own: the text is empty while the data type is still
// given. The record marks the pin as connected.
TEST_F(ConnectionsRead, WiredInputValueIsSuppressed) {
  OutPara rec;
  ASSERT_EQ(jix_ParaDataGet(in2, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(rec.attrWord2, 1);   // connected
  EXPECT_EQ(rec.valueKind, 1);   // the value comes over the wire
  OutParaValue v;
  ASSERT_EQ(jix_ParaValueGet(in2, 0, &v, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(v.value[0], '\0');
  EXPECT_STREQ(v.typeText, "BOOL");
  // Starts at 1 so that the expected 0 has to come from the check: the wire into B2 ends at a
  // visible pin.
  std::int32_t invisible = 1;
  tvtest::Tx tx(TM_READ);
  ASSERT_EQ(rms_ErrorIdGet(srv_BlockInvisibleConnectionCheck(tx.h(), b2, &invisible)), 0u);
  EXPECT_EQ(invisible, 0);
}

}  // namespace
}  // namespace connections_read_test
