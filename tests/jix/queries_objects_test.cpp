// Single chart objects: one block, nested chart or SFC chart as an OutBlock,
// any chart object as an OutJixObject, and the control object assigned to an
// object.
#include <cstring>
#include <string>

#include <morrin/control/assigned.h>
#include <records/block.h>
#include <records/ctrl_module.h>
#include <records/text_block.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace queries_objects_test {
namespace {

using tvtest::read;

// Each test gets a chart "Objects" with one block B1 at 10, 20. Helpers attach what a single test
// needs, such as a task element, a control module or a text block, and the readers are asked
// before and after.
class SingleObjects : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The CPU family matters: runInFirstTask looks for a task named TASK_FAST, which the new CPU
    // must bring along.
    plant = tvtest::makePlant(CF_Q2);
    // Two inputs and one output: these are the 2 and 1 expected later in ioExtent3 and ioExtent4.
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ADD").c_str(),
                                 {{"IN", SRV_DT_INT}, {"EN", SRV_DT_BOOL}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Objects");
    block = tvtest::makeBlock(chart, type, "B1", 0, 10, 20);
  }

  // Gives the object that new control objects are created under. It returns a value, so it uses
  // EXPECT; the ASSERT macros of GoogleTest work only in functions returning void.
  std::uint64_t programOf(std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t program = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), cpu, &program)).id, 0u);
    return program;
  }

  // A run-sequence element of the block in the CPU's first task (a new CPU
  // has its family's tasks).
  void runInFirstTask(std::uint64_t object) {
    // The element needs both links: LK_RUN_SEQ puts it into the task and LK_PROC_SEQ_ELEM ties it
    // to the object. Task and element both hang on the CPU's program, so that id is read first.
    // All of it is committed together, and a failed ASSERT commits nothing.
    tvtest::Tx tx;
    std::uint64_t program = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    std::uint64_t task = 0, element = 0;
    ASSERT_EQ(read(srv_AsTaskIdGet(tx.h(), "TASK_FAST", program, &task)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PROC_SEQ_ELEM, 128, program, &element)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, element, 0, task, 0)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_PROC_SEQ_ELEM, element, 0, object, 0)).id, 0u);
    tx.commit();
  }

  // A control module tied to an object; its id.
  std::uint64_t tieControlModule(std::uint64_t object) {
    // this-> is needed because the parameter named object hides the fixture's method of the same
    // name.
    std::uint64_t module = this->object(OK_CTRL_MODULE, talvex::rec::ctrl_module::kSize, programOf(plant.cpu));
    tvtest::Tx tx;
    // The tie runs from the object to the module. The same link kind ties a parameter to a control
    // variable further down.
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, object, 0, module, 0)).id, 0u);
    tx.commit();
    return module;
  }

  // A text block on the chart whose record carries a text.
  std::uint64_t textBlock(const std::string& text) {
    namespace tb = talvex::rec::text_block;
    tvtest::Tx tx;
    std::uint64_t body = 0, id = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    // The text lies directly behind the fixed part of the record, so the object is created with
    // room for both: 25 characters need kSize + 25 bytes. No terminating zero is stored.
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_TEXT_BLOCK, tb::kSize + text.size(), body, &id)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    tb::posX.set(w, 4);
    tb::posY.set(w, 6);
    tb::value3.set(w, 33);
    // Without a terminating zero this length is the only mark of where the text ends; it has to
    // match the bytes copied below.
    tb::textLength.set(w, static_cast<std::uint16_t>(text.size()));
    std::memcpy(static_cast<char*>(w) + tb::kSize, text.data(), text.size());
    // The link goes to the chart's body, under which the text block was also created, not to the
    // chart.
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TEXT_BLOCK, id, 0, body, 0)).id, 0u);
    tx.commit();
    return id;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, block = 0;
};

// ---- jix_BlockGet -------------------------------------------------------------

TEST_F(SingleObjects, BlockGetOfABlock) {
  OutBlock out;
  // Filled with a pattern so that a field the reader leaves alone cannot pass for 0 or an empty
  // string. The two ids start at 7 for the same reason.
  std::memset(&out, 0x55, sizeof out);
  TvObjectId runGroup = 7, typeLink = 7;
  auto w = read(jix_BlockGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(out.kind, 1);
  EXPECT_STREQ(out.name, "B1");
  EXPECT_EQ(out.posX, 10);
  EXPECT_EQ(out.posY, 20);
  // The pins IN and EN of the type give 2 here, and OUT gives the 1 below.
  EXPECT_EQ(out.ioExtent3, 2);
  EXPECT_EQ(out.ioExtent4, 1);
  EXPECT_EQ(out.blockFlagC, 1);  // its byte +205 is 0
  // uniqueName may add to the name, so only its first three letters are compared.
  EXPECT_EQ(std::string(out.typeName).substr(0, 3), "ADD");
  // Without a run-sequence element nothing of the run sequence is reported.
  EXPECT_EQ(runGroup, 0u);
  EXPECT_EQ(typeLink, 0u);
  EXPECT_EQ(out.runTaskName[0], '\0');
  EXPECT_EQ(out.generationState, 0);
  EXPECT_EQ(out.assigned, 0);
}

TEST_F(SingleObjects, BlockGetReportsRunSequenceAndAssignment) {
  // Has to come before the read: only with this element does the block report a task and
  // positions, where the test above gets an empty task name.
  runInFirstTask(block);
  OutBlock out;
  TvObjectId runGroup = 7, typeLink = 7;
  ASSERT_EQ(read(jix_BlockGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.runTaskName, "TASK_FAST");
  EXPECT_EQ(out.runPos4, 1);  // first of one element in the task
  EXPECT_EQ(out.runPos5, 1);
  EXPECT_EQ(out.generationState, 2);  // not a Y5 CPU
  EXPECT_EQ(out.assigned, 0);

  // The module is the only change between the two reads, so assigned going from 0 to 1 comes from
  // the tie.
  tieControlModule(block);
  ASSERT_EQ(read(jix_BlockGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.assigned, 1);
}

TEST_F(SingleObjects, BlockGetOfNestedAndSfcCharts) {
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Inner", chart, 1, "inside");
  OutBlock out;
  TvObjectId runGroup = 7, typeLink = 7;
  ASSERT_EQ(read(jix_BlockGet(nested, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  // Kinds seen in this test and the first one: 1 for a block, 3 for a nested chart and 4 for an
  // SFC chart.
  EXPECT_EQ(out.kind, 3);
  EXPECT_EQ(out.isChart, 1);
  EXPECT_STREQ(out.name, "Inner");
  EXPECT_STREQ(out.comment, "inside");
  EXPECT_EQ(out.graphicType, 2);
  EXPECT_EQ(runGroup, 0u);
  EXPECT_EQ(typeLink, 0u);
  EXPECT_EQ(out.assigned, 0);

  // The last argument, 2, makes an SFC chart; the nested chart above was made with 1.
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Steps", 0, 2);
  // The record still holds the nested chart's values, and some, such as isChart and graphicType,
  // are the same for both. The pattern makes sure they are written anew.
  std::memset(&out, 0x55, sizeof out);
  runGroup = typeLink = 7;
  auto w = read(jix_BlockGet(sfc, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(out.kind, 4);
  EXPECT_EQ(out.isChart, 1);
  EXPECT_STREQ(out.name, "Steps");
  EXPECT_EQ(out.typeFlagD, 1);
  EXPECT_EQ(out.graphicType, 2);
  // An SFC chart has no position or chart number here; the zeros are written by the reader, since
  // the record held the pattern before.
  EXPECT_EQ(out.posX, 0);
  EXPECT_EQ(out.posY, 0);
  EXPECT_EQ(out.chartNumber, 0);
  EXPECT_EQ(typeLink, 0u);
}

TEST_F(SingleObjects, BlockGetFailures) {
  // Made for the last row alone, whose step is reached only with an SFC chart.
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Steps", 0, 2);
  struct Case {
    const char* what;
    std::uint64_t object;
    const char* inject;  // null: none; else it fails and its id is kept
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"a CPU", plant.cpu, nullptr, RES_WRONG_KIND, 12},
      {"chart's body", chart, "srv_ReplicationIdGet", RES_NO_MEMORY, 10},
      {"breakpoints", block, "srv_BlockBreakPointsCount", RES_NO_MEMORY, 40},
      {"invisible connections", block, "srv_BlockInvisibleConnectionCheck", RES_NO_MEMORY, 117},
      {"SFC behaviour", sfc, "srv_FBehaviourCheck", RES_NO_MEMORY, 115},
  };
  for (const Case& c : cases) {
    // Makes the first call of the named function fail. The reader has to pass that id on
    // unchanged, and the location tells which of its steps stopped.
    if (c.inject) morrin_ctl_FailCall(c.inject, 1, RES_NO_MEMORY);
    OutBlock out;
    TvObjectId runGroup = 0, typeLink = 0;
    auto w = read(jix_BlockGet(c.object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    // Takes the fault back so that it cannot strike in the next row.
    morrin_ctl_Reset();
  }
}

// One message on a block is the most the reader accepts. With two linked to it the block is
// refused as an invalid value instead of one being picked.
TEST_F(SingleObjects, BlockGetRefusesTwoMessages) {
  for (int i = 0; i < 2; ++i) {
    std::uint64_t m = object(OK_ALARM_MESSAGE, 64, block);
    tvtest::Tx tx;
    // Links each new message to the block in a transaction of its own, so both are in the store
    // before the block is read.
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_BLOCK_MESSAGE, m, 0, block, 0)).id, 0u);
    tx.commit();
  }
  OutBlock out;
  TvObjectId runGroup = 0, typeLink = 0;
  auto w = read(jix_BlockGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 30);
}

// ---- jix_JixObjectGet ---------------------------------------------------------

TEST_F(SingleObjects, JixObjectOfABlock) {
  {
    tvtest::Tx tx;
    // The attribute is stored as text; the reader delivers it as the number 4 in mes.
    ASSERT_EQ(read(srv_AttrSet(tx.h(), block, "Y5_mes", "4")).id, 0u);
    tx.commit();
  }
  runInFirstTask(block);
  OutJixObject out;
  // The pattern shows that reserved and assigned, both 0 below, are really written.
  std::memset(&out, 0x55, sizeof out);
  TvObjectId runGroup = 7, typeLink = 7;
  auto w = read(jix_JixObjectGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.posX, 10);
  EXPECT_EQ(out.posY, 20);
  EXPECT_EQ(out.reserved, 0);
  EXPECT_EQ(out.assigned, 0);
  EXPECT_STREQ(out.part.object.name, "B1");
  EXPECT_EQ(std::string(out.part.object.typeName).substr(0, 3), "ADD");
  EXPECT_EQ(out.part.object.mes, 4);
  EXPECT_EQ(out.part.object.ioExtent3, 2);
  EXPECT_EQ(out.part.object.ioExtent4, 1);
  EXPECT_EQ(out.part.object.blockFlagC, 1);
  EXPECT_STREQ(out.part.object.runTaskName, "TASK_FAST");
  EXPECT_EQ(out.part.object.mappingState, 2);
  EXPECT_EQ(out.part.object.sfcTypeBlock, 0);

  // Asked a second time after the tie, to show that assigned follows the control module.
  tieControlModule(block);
  ASSERT_EQ(read(jix_JixObjectGet(block, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.assigned, 1);
}

TEST_F(SingleObjects, JixObjectOfANestedChartIsAskedThroughItsBody) {
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Inner", chart, 1, "inside");
  OutJixObject out;
  TvObjectId runGroup = 7, typeLink = 7;
  ASSERT_EQ(read(jix_JixObjectGet(nested, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.kind, 3);
  EXPECT_STREQ(out.part.object.name, "Inner");
  EXPECT_STREQ(out.part.object.comment, "inside");
  EXPECT_EQ(out.part.object.graphicType, 2);
  EXPECT_EQ(out.part.object.blockClass, 0);
  EXPECT_EQ(runGroup, 0u);
  EXPECT_EQ(typeLink, 0u);
  EXPECT_EQ(out.assigned, 0);
  // A control module tied to the chart's body marks the chart.
  std::uint64_t body = 0;
  {
    // The inner scope ends this read transaction before tieControlModule opens its own.
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), nested, &body)).id, 0u);
  }
  // The tie is put on the body while the reader is asked about the chart, so assigned can turn to
  // 1 only if the reader goes through the body.
  tieControlModule(body);
  ASSERT_EQ(read(jix_JixObjectGet(nested, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.assigned, 1);
}

TEST_F(SingleObjects, JixObjectOfATextBlockReadsAtMostTheCapacity) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  std::uint64_t tb = textBlock(text);
  // Four cases for a text of 25 characters: capacity 10 cuts it to "ABCDEFGHIJ", 40 is more than
  // enough and gives all 25, capacity 0 gives nothing, and without a buffer nothing may be written
  // at all.
  struct Case {
    std::size_t capacity;
    bool buffer;
    std::string expected;
  } cases[] = {
      {10, true, text.substr(0, 10)},
      {40, true, text},
      {0, true, ""},
      {10, false, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The zeros end the string right behind the copied characters, so the comparison works whether
    // or not the reader writes a terminator.
    std::memset(buffer, 0, sizeof buffer);
    OutJixObject out;
    std::memset(&out, 0x55, sizeof out);
    // Buffer and capacity are inputs that travel in the output record. They have to be set after
    // the fill, which would otherwise leave a wild pointer for the reader to write to.
    out.part.text.textBuffer = c.buffer ? buffer : nullptr;
    out.part.text.textCapacity = static_cast<std::uint16_t>(c.capacity);
    TvObjectId runGroup = 7, typeLink = 7;
    ASSERT_EQ(read(jix_JixObjectGet(tb, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id, RES_OK) << c.capacity;
    EXPECT_EQ(std::string(buffer), c.expected) << c.capacity;
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.posX, 4);
    EXPECT_EQ(out.posY, 6);
    EXPECT_EQ(out.part.text.textValue3, 33);
    // The caller's buffer and capacity survive the clearing.
    EXPECT_EQ(out.part.text.textBuffer, c.buffer ? buffer : nullptr);
    EXPECT_EQ(out.part.text.textCapacity, c.capacity);
  }
}

// The SFC chart is refused here with the same word and location as a CPU, although jix_BlockGet
// accepts it.
TEST_F(SingleObjects, JixObjectFailures) {
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Steps", 0, 2);
  std::uint64_t tb = textBlock("some text");
  struct Case {
    const char* what;
    std::uint64_t object;
    const char* inject;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"a CPU", plant.cpu, nullptr, RES_WRONG_KIND, 81},
      {"an SFC chart", sfc, nullptr, RES_WRONG_KIND, 81},
      {"block breakpoints", block, "srv_BlockBreakPointsCount", RES_NO_MEMORY, 20},
      {"block assignment", block, "srv_AssignedObjectsGetWithFilter2", RES_NO_MEMORY, 91},
      {"chart's body", chart, "srv_ReplicationIdGet", RES_NO_MEMORY, 42},
      {"text", tb, "srv_VarStringGet", RES_NO_MEMORY, 72},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    OutJixObject out;
    std::memset(&out, 0, sizeof out);
    // Set for every row to keep the loop simple; the text row needs it, because without a buffer
    // or capacity there is no text to read.
    out.part.text.textBuffer = buffer;
    out.part.text.textCapacity = 8;
    // The two rows without an injected fault fail by the kind of the object alone.
    if (c.inject) morrin_ctl_FailCall(c.inject, 1, RES_NO_MEMORY);
    TvObjectId runGroup = 0, typeLink = 0;
    auto w = read(jix_JixObjectGet(c.object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    morrin_ctl_Reset();
  }
}

// ---- jix_AssignedParaGet ------------------------------------------------------

TEST_F(SingleObjects, AssignedParaOfAParameter) {
  std::uint64_t para = tvtest::paraOf(block, "IN");
  // Starts at 9 so that the 0 below shows the output being cleared when nothing is tied.
  std::uint64_t assigned = 9;
  auto w = read(jix_AssignedParaGet(para, &assigned, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_ASSIGNED_NONE);  // nothing tied: the end code, not a failure
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(w.function, 0x10640);
  EXPECT_EQ(assigned, 0u);

  std::uint64_t variable = object(OK_CTRL_VARIABLE, 64, programOf(plant.cpu));
  {
    tvtest::Tx tx;
    // Ties the parameter itself, not its block, to the variable; the reader then returns the
    // variable's id.
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, para, 0, variable, 0)).id, 0u);
    tx.commit();
  }
  w = read(jix_AssignedParaGet(para, &assigned, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(assigned, variable);

  // Inside a caller's transaction the answer is the same.
  tvtest::Tx tx(TM_READ);
  assigned = 0;
  EXPECT_EQ(read(jix_AssignedParaGet(para, &assigned, tx.h())).id, RES_OK);
  EXPECT_EQ(assigned, variable);
}

TEST_F(SingleObjects, AssignedParaFailures) {
  std::uint64_t assigned = 0;
  // The injected failure leaves at location 11, while a parameter with nothing tied ends at 10. A
  // caller can so tell a failure from an empty answer by word and by location.
  morrin_ctl_FailCall("srv_AssignedParaGet", 1, RES_NO_MEMORY);
  auto w = read(jix_AssignedParaGet(block, &assigned, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_MEMORY);  // the server's word, kept
  EXPECT_EQ(w.location, 11);
  // Needed before the next call, whose RES_NOT_FOUND must come from the lookup itself and not from
  // the injected fault.
  morrin_ctl_Reset();
  // An object the store does not know is the server's failure.
  w = read(jix_AssignedParaGet(0xDEAD0000u, &assigned, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 11);
}

}  // namespace
}  // namespace queries_objects_test
