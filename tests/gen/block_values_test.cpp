// The parameters of block calls as the generator fills them in: output values
// and sources with the resources of global variables, EN/ENO and the function
// result, the function parameters, the outputs that write global variables,
// and the signals a parameter reaches.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen.h>

#include <morrin/client/selection.h>

#include <records/global_var.h>
#include <records/para.h>
#include <records/para_type.h>

#include "morrin/core/control.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/y5.h"

namespace block_values_test {
namespace {

using tvtest::read;

// Writes the raw record directly, which also allows states that no wiring has produced, such as a
// connected flag on a parameter without a source. An ASSERT that fails in here leaves only the
// helper, not the test.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// Marks a parameter wired as the server does for the sinks it connects.
void markWired(std::uint64_t para) {
  // The bit 0x04 is added to the flags already there, so the others keep their values. It sets no
  // source; that takes a separate call of wire.
  patch(para, [](void* w) {
    talvex::rec::para::flags.set(w, static_cast<std::uint8_t>(talvex::rec::para::flags.get(w) | 0x04));
  });
}

// F and G share one block type, so an edit of the record found here shows in the parameters of
// both blocks. The result is 0 if the parameter can't be read.
std::uint64_t typeOfPara(std::uint64_t para) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
  return r ? talvex::rec::para::paraTypeId.get(r) : 0;
}

// Gives one parameter a value of its own, which the readers prefer to the default in its type; the
// type and the other blocks keep theirs.
void setValue(std::uint64_t para, const char* text) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, para, text, nullptr, 0, 1, nullptr)).id, 0u);
  tx.commit();
}

// Whether the server's selection of the transaction holds anything.
bool selectionEmpty(std::uint16_t t) {
  // The cursor starts zeroed, and MODE_FIRST asks for the first selected object. Only RES_NO_ITEM
  // counts as empty; any other result, an error included, reads as not empty.
  std::uint8_t cursor[16] = {};
  std::uint64_t object = 0;
  return read(srv_SelectedObjectsGet(t, MODE_FIRST, 0, &object, cursor)).id == RES_NO_ITEM;
}

// Two blocks of one type let a test bring G into a refused state while F stays readable. The
// global variables differ in the form of their resource, which decides what each reader accepts.
class BlockValues : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    const std::uint64_t cpu = y5.plant.cpu;
    type = tvtest::makeBlockType(cpu, "FBV", {{"EN"}, {"IN", SRV_DT_INT}},
                                 {{"ENO"}, {"OUT", SRV_DT_INT, 0, "1"}, {"OUT2", SRV_DT_INT, 0, "5"},
                                  {"RET_VAL", SRV_DT_INT}});
    chart = tvtest::makeChart(cpu, "C");
    f = tvtest::makeBlock(chart, type, "F");
    g = tvtest::makeBlock(chart, type, "G", 0, 40, 1);
    // V1: a symbol (form 0); VDB: names an element of DB 7 (form 1); VFC:
    // compiled into FC 30 (form 2).
    v1 = tvtest::makeGlobalVar(y5.program, "V1", SRV_DT_INT);
    // A second plain symbol like V1, needed where one output has to reach two different variables.
    v2 = tvtest::makeGlobalVar(y5.program, "V2", SRV_DT_INT);
    vdb = tvtest::makeGlobalVar(y5.program, "VDB", SRV_DT_INT);
    // The representation is set before the DB element is made for the variable. Together they give
    // the resource of form 1 that several readers refuse.
    patch(vdb, [](void* w) { talvex::rec::global_var::representation.set(w, 1); });
    const std::uint64_t db = tvtest::makeY5Db(y5.program, 7);
    {
      tvtest::Tx tx;
      std::uint64_t element = 0;
      // The element is made at byte 4 of DB 7, and these two numbers come back as byteOffset 4 and
      // dbNumber 7 when EN is fed from VDB.
      ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, vdb, 4, &element)).id, 0u);
      tx.commit();
    }
    vfc = tvtest::makeGlobalVar(y5.program, "VFC", SRV_DT_INT);
    tvtest::makeY5Block(y5.program, OK_Y5_FC, 30, vfc);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, chart = 0, f = 0, g = 0, v1 = 0, v2 = 0, vdb = 0, vfc = 0;
};

// F delivers OUT, OUT2 and RET_VAL in this order; EN, IN and ENO are not part of this walk. OUT
// has its own value, OUT2 falls back to the default and RET_VAL has a source.
TEST_F(BlockValues, OutputValuesAndGlobalVariableSources) {
  setValue(tvtest::paraOf(f, "OUT"), "9");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), tvtest::paraOf(f, "OUT"), "inverted", "1")).id, 0u);
    tx.commit();
  }
  const std::uint64_t ret = tvtest::paraOf(f, "RET_VAL");
  // V1 is the source here and the output is the sink, the reverse of wireWriting. The link names
  // the source and the flag set next marks the parameter as connected; the two belong together, as
  // the refusal of G.OUT below shows.
  tvtest::wire(v1, ret);
  markWired(ret);

  OutY5Var para{}, source{};
  OutY5Resource res{};
  std::int32_t connection = -1, inverted = -1, global = -1;
  // All steps share the same output variables, so a result that a step failed to write would still
  // show the value of the step before. This gives weight to the inverted flag going back from 1 to
  // 0 and to the empty value of RET_VAL after the 5.
  auto next = [&](std::int32_t mode, std::uint64_t block) {
    return read(gen_Y5VarValuesGet(mode, block, &para, &connection, &inverted, &source, &global, &res, 0xFFFF));
  };
  ASSERT_EQ(next(MODE_FIRST, f).id, RES_OK);
  EXPECT_STREQ(para.name, "OUT");
  EXPECT_EQ(connection, 0);
  EXPECT_EQ(inverted, 1);
  EXPECT_STREQ(para.value, "9") << "its own value in the generator's notation";
  ASSERT_EQ(next(MODE_NEXT, f).id, RES_OK);
  EXPECT_STREQ(para.name, "OUT2");
  EXPECT_EQ(inverted, 0);
  EXPECT_STREQ(para.value, "5") << "without one: its type's default";
  ASSERT_EQ(next(MODE_NEXT, f).id, RES_LAST_ITEM);
  EXPECT_STREQ(para.name, "RET_VAL");
  EXPECT_EQ(connection, 1);
  EXPECT_EQ(global, 1);
  EXPECT_EQ(source.id, v1);
  EXPECT_STREQ(para.value, "") << "a connected output gets no value text";
  EXPECT_EQ(res.form, 0);
  EXPECT_EQ(res.part.symbol.accessKind, 2) << "the output's io kind";
  tvtest::Word end = next(MODE_NEXT, f);
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 21);

  // A source whose resource is of form 1 is refused; so is a connected flag
  // without a source.
  const std::uint64_t gRet = tvtest::paraOf(g, "RET_VAL");
  // G gets two faults at once: RET_VAL has a source of form 1, and OUT is flagged without any
  // source. The walk meets OUT first and fails at location 15, so RET_VAL isn't reached until the
  // flag is cleared.
  tvtest::wire(vdb, gRet);
  markWired(gRet);
  markWired(tvtest::paraOf(g, "OUT"));
  end = next(MODE_FIRST, g);
  EXPECT_EQ(end.id, RES_INVALID_VALUE);
  EXPECT_EQ(end.location, 15) << "OUT marked connected has no source";
  EXPECT_EQ(end.function, 0x20514);
  // Clears every flag of the parameter, not just the one set before. After that OUT and OUT2 read
  // well, and the third step fails at location 10 on the source of form 1.
  patch(tvtest::paraOf(g, "OUT"), [](void* w) { talvex::rec::para::flags.set(w, 0); });
  ASSERT_EQ(next(MODE_FIRST, g).id, RES_OK);
  ASSERT_EQ(next(MODE_NEXT, g).id, RES_OK);
  end = next(MODE_NEXT, g);
  EXPECT_EQ(end.id, RES_INVALID_VALUE);
  EXPECT_EQ(end.location, 10);
}

TEST_F(BlockValues, TextualReferenceSourceInTheV6Reader) {
  // The lambda keeps the type, its transaction and the block local and leaves only the id of IO.
  // The in/out is committed before the block is made, so the block has a parameter for it.
  const std::uint64_t io = [&] {
    const std::uint64_t t2 = tvtest::makeBlockType(y5.plant.cpu, "FBIO", {{"IN", SRV_DT_INT}}, {});
    std::uint64_t pt = 0;
    tvtest::Tx tx;
    EXPECT_EQ(read(tvtest::addParaType(tx.h(), t2, "IO", 3, SRV_DT_INT, 0, nullptr, &pt)).id, 0u);
    tx.commit();
    const std::uint64_t block = tvtest::makeBlock(chart, t2, "H", 0, 80, 1);
    return tvtest::paraOf(block, "IO");
  }();
  {
    tvtest::Tx tx;
    std::uint64_t connection = 0;
    // The source is given as text, and nothing in this test bears that name. The reader therefore
    // has no object to report and returns the text itself, with connection 3 in place of 0 or 1.
    ASSERT_EQ(read(srv_TextualRefCreate(tx.h(), io, "OTHER\\CHART.B.OUT", &connection)).id, 0u);
    tx.commit();
  }
  std::uint64_t block = 0;
  {
    tvtest::Tx tx(TM_READ);
    // The reader takes a block, but the lambda returned the parameter, so the way back goes
    // through the parent of the content link.
    ASSERT_EQ(read(tms_PcLinkParentGet(tx.h(), LK_CONTENT, io, &block)).id, 0u);
  }
  OutY5VarV6_0 para{}, source{};
  OutY5Resource res{};
  std::int32_t connection = -1, inverted = -1, global = -1;
  // IO is the first and last item: the input IN isn't delivered, while an in/out is taken like an
  // output.
  ASSERT_EQ(read(gen_Y5VarValuesGetV6_0(MODE_FIRST, block, &para, &connection, &inverted, &source, &global, &res,
                                        0xFFFF))
                .id,
            RES_LAST_ITEM);
  EXPECT_EQ(para.id, io);
  EXPECT_EQ(connection, 3);
  EXPECT_EQ(global, 0);
  EXPECT_STREQ(source.refText, "OTHER\\CHART.B.OUT");
}

TEST_F(BlockValues, FunctionResultWritesWhatItIsConnectedTo) {
  // RET_VAL of data type 34, an output without a resource, writing V1.
  const std::uint64_t ret = tvtest::paraOf(f, "RET_VAL");
  // This edits the parameter type, so the return value of G changes its data type along with that
  // of F.
  patch(typeOfPara(ret), [](void* w) { talvex::rec::para_type::dataType.set(w, 34); });
  OutY5FunctionResult out{};
  ASSERT_EQ(read(gen_Y5FunctionResultGet(f, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.paraId, ret);
  EXPECT_STREQ(out.name, "RET_VAL");
  EXPECT_EQ(out.dataType, 34);
  EXPECT_EQ(out.accepted, 1);
  EXPECT_EQ(out.resourceFlag, 0) << "nothing written, no resource";

  // Here the output writes the variable: the parameter comes first and V1 second. That alone turns
  // resourceFlag to 1.
  tvtest::wireWriting(ret, v1);
  ASSERT_EQ(read(gen_Y5FunctionResultGet(f, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.resourceFlag, 1);
  EXPECT_EQ(out.resource.form, 0);
  // The resource bears the data type of V1, not the 34 that was set for RET_VAL and that
  // out.dataType reported above.
  EXPECT_EQ(out.resource.dataType, SRV_DT_INT);
  EXPECT_EQ(out.resource.part.symbol.accessKind, 2);

  // A block without RET_VAL: success with only the 1 at +40.
  const std::uint64_t plain = tvtest::makeBlockType(y5.plant.cpu, "NORET", {{"IN"}}, {{"OUT"}});
  const std::uint64_t n = tvtest::makeBlock(chart, plain, "N", 0, 120, 1);
  ASSERT_EQ(read(gen_Y5FunctionResultGet(n, &out, 0xFFFF)).id, RES_OK);
  // out still holds the result of F, so comparing the whole record shows that the reader clears
  // everything except accepted. A caller sees from paraId 0 that the block has no return value.
  OutY5FunctionResult expect{};
  expect.accepted = 1;
  EXPECT_EQ(std::memcmp(&out, &expect, sizeof out), 0);
  EXPECT_EQ(read(gen_Y5FunctionResultGet(chart, &out, 0xFFFF)).id, RES_NOT_BLOCK);
}

// ENO and RET_VAL are looked up by their names, so a type without such a parameter gives
// RES_NO_ITEM.
TEST_F(BlockValues, EnoAndReturnValueByName) {
  OutY5Var var{};
  ASSERT_EQ(read(gen_Y5EnoGet(f, &var, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(var.id, tvtest::paraOf(f, "ENO"));
  EXPECT_STREQ(var.name, "ENO");
  EXPECT_EQ(var.ioKind, 2);
  EXPECT_STREQ(var.value, "FALSE");
  ASSERT_EQ(read(gen_Y5FunctionReturnValueGet(f, &var, 0xFFFF)).id, RES_OK);
  EXPECT_STREQ(var.name, "RET_VAL");

  const std::uint64_t plain = tvtest::makeBlockType(y5.plant.cpu, "NOENO", {{"IN"}}, {{"OUT"}});
  const std::uint64_t n = tvtest::makeBlock(chart, plain, "N", 0, 120, 1);
  const tvtest::Word none = read(gen_Y5EnoGet(n, &var, 0xFFFF));
  EXPECT_EQ(none.id, RES_NO_ITEM);
  EXPECT_EQ(none.location, 10);
  // var held RET_VAL of F before this call, so the 0 shows that the record is cleared even when
  // nothing is found.
  EXPECT_EQ(var.id, 0u);
  EXPECT_EQ(read(gen_Y5FunctionReturnValueGet(chart, &var, 0xFFFF)).id, RES_NOT_BLOCK);
}

// F covers parameters without resources and G those with them. EN may lack a source and a
// resource, but an ENO without a resource ends the walk with an error.
TEST_F(BlockValues, EnAndEnoWithTheirResources) {
  // F: EN unconnected without resource, ENO (an output) without resource.
  OutY5FunctionPara out{};
  std::uint64_t para = 0;
  ASSERT_EQ(read(gen_Y5BlockEnAndEnoGet(MODE_FIRST, f, &para, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(para, tvtest::paraOf(f, "EN"));
  EXPECT_EQ(out.paraId, para);
  EXPECT_EQ(out.ioKind, 1);
  EXPECT_EQ(out.sourceFlag, 0);
  EXPECT_EQ(out.resourceFlag, 0);
  EXPECT_STREQ(out.value, "") << "no value of its own, and its type is not asked";
  const tvtest::Word eno = read(gen_Y5BlockEnAndEnoGet(MODE_NEXT, f, &para, &out, 0xFFFF));
  EXPECT_EQ(eno.id, RES_INVALID_VALUE);
  EXPECT_EQ(eno.location, 25) << "an ENO must have a resource";

  // G: EN fed by VDB (form 1, DB 7 a parameter DB), ENO compiled into an FC.
  const std::uint64_t en = tvtest::paraOf(g, "EN");
  // VDB was created as INT and is turned into a BOOL before it becomes the source of EN.
  // connectGlobal then finds it by its name, not by its id.
  patch(vdb, [](void* w) { talvex::rec::global_var::dataType.set(w, SRV_DT_BOOL); });
  tvtest::connectGlobal(en, "VDB");
  // The FC is created for the parameter ENO of G itself. This gives that ENO a resource of form 2
  // whose first block number is 31.
  tvtest::makeY5Block(y5.program, OK_Y5_FC, 31, tvtest::paraOf(g, "ENO"));
  ASSERT_EQ(read(gen_Y5BlockEnAndEnoGet(MODE_FIRST, g, &para, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.sourceFlag, 1);
  EXPECT_EQ(out.resourceFlag, 1);
  EXPECT_EQ(out.resource.form, 1);
  EXPECT_EQ(out.resource.part.element.dbNumber, 7);
  EXPECT_EQ(out.resource.part.element.byteOffset, 4);
  EXPECT_EQ(out.resource.part.element.deltaMode, 1);
  // With a resource present, the same step that failed for F succeeds and gives the last-item
  // code, as ENO is the second and last of the pair.
  ASSERT_EQ(read(gen_Y5BlockEnAndEnoGet(MODE_NEXT, g, &para, &out, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(para, tvtest::paraOf(g, "ENO"));
  EXPECT_EQ(out.resource.form, 2);
  EXPECT_EQ(out.resource.part.blocks.first, 31);
  EXPECT_EQ(read(gen_Y5BlockEnAndEnoGet(MODE_NEXT, g, &para, &out, 0xFFFF)).id, RES_NO_ITEM);

  // The value reader of EN/ENO takes form 0 only.
  OutY5Var var{};
  OutY5Resource res{};
  std::uint64_t source = 0;
  std::int32_t connection = 0, inverted = 0, global = 0;
  // Reads the same EN of G that the reader above accepted. The refusal comes after the source was
  // looked up, so source and global are already filled when the error returns.
  const tvtest::Word form1 = read(
      gen_Y5EnAndEnoValuesGet(MODE_FIRST, g, &var, &connection, &inverted, &source, &global, &res, 0xFFFF));
  EXPECT_EQ(form1.id, RES_INVALID_VALUE);
  EXPECT_EQ(form1.location, 30);
  EXPECT_EQ(source, vdb);
  EXPECT_EQ(global, 1);

  // An SFC chart's EN/ENO through its body; a Jix chart is refused.
  const tvtest::Word jix = read(gen_Y5FunctionBlockEnAndEnoGet(MODE_FIRST, chart, &out, 0xFFFF));
  EXPECT_EQ(jix.id, RES_NOT_BLOCK);
  EXPECT_EQ(jix.location, 3);
}

// Inputs and outputs come in the order of the type, with EN and ENO included. The value set for IN
// appears in both text fields, value and valueY5.
TEST_F(BlockValues, FunctionParametersAsTheServerDescribesThem) {
  setValue(tvtest::paraOf(f, "IN"), "3");
  OutY5FunctionPara out{};
  std::vector<std::string> names;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t id = read(gen_Y5FunctionParasGet(mode, f, &out, 0xFFFF, 0)).id;
    if (id == RES_NO_ITEM) break;
    ASSERT_TRUE(id == RES_OK || id == RES_LAST_ITEM) << id;
    // strnlen limits the read to the field, so a name that fills it without a terminator isn't
    // read past its end.
    names.push_back(std::string(out.name, strnlen(out.name, sizeof out.name)));
    if (names.back() == "IN") {
      EXPECT_EQ(out.paraId, tvtest::paraOf(f, "IN"));
      EXPECT_EQ(out.ioKind, 1);
      EXPECT_EQ(out.dataType, SRV_DT_INT);
      EXPECT_STREQ(out.value, "3");
      EXPECT_STREQ(out.valueY5, "3");
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"EN", "IN", "ENO", "OUT", "OUT2"})) << "RET_VAL left out";
  const tvtest::Word bad = read(gen_Y5FunctionParasGet(MODE_FIRST, f, &out, 0xFFFF, 7));
  EXPECT_EQ(bad.location, 4) << "the flag goes to the server, which refuses 7";
}

// Only outputs that write a global variable are delivered: OUT writes V1 and OUT2 writes VDB,
// while ENO and RET_VAL write nothing and don't appear. OUT2 is therefore the last item.
TEST_F(BlockValues, OutputsWritingGlobalVariables) {
  tvtest::wireWriting(tvtest::paraOf(f, "OUT"), v1);
  tvtest::wireWriting(tvtest::paraOf(f, "OUT2"), vdb);
  OutY5GlobVarOutVar out{};
  ASSERT_EQ(read(gen_Y5WithGlobVarConnectedOutVarsGet(MODE_FIRST, f, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.paraId, tvtest::paraOf(f, "OUT"));
  EXPECT_EQ(std::string(out.name, strnlen(out.name, 24)), "OUT");
  EXPECT_EQ(out.resource.form, 0);
  EXPECT_EQ(out.resource.part.symbol.accessKind, 2);
  ASSERT_EQ(read(gen_Y5WithGlobVarConnectedOutVarsGet(MODE_NEXT, f, &out, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(out.resource.form, 1) << "form 1 is accepted here";
  EXPECT_EQ(out.resource.part.element.deltaMode, 1);
  EXPECT_EQ(read(gen_Y5WithGlobVarConnectedOutVarsGet(MODE_NEXT, f, &out, 0xFFFF)).id, RES_NO_ITEM);
  const tvtest::Word jix = read(gen_Y5WithGlobVarConnectedOutVarsGet(MODE_FIRST, chart, &out, 0xFFFF));
  EXPECT_EQ(jix.id, RES_NOT_BLOCK);
  EXPECT_EQ(jix.location, 3);
}

// This reader follows the parameter's own links only. It goes from no signal to a single one,
// which gets the last-signal code at once, and then to one whose form is refused.
TEST_F(BlockValues, DirectSignalsOfAParameter) {
  OutY5Resource res{};
  const std::uint64_t out = tvtest::paraOf(f, "OUT");
  tvtest::Word w = read(gen_Y5BlockGenSignalsGet(MODE_FIRST, out, &res, 0xFFFF));
  EXPECT_EQ(w.id, RES_NO_SIGNAL);
  EXPECT_EQ(w.location, 8);
  tvtest::wireWriting(out, v1);
  ASSERT_EQ(read(gen_Y5BlockGenSignalsGet(MODE_FIRST, out, &res, 0xFFFF)).id, RES_LAST_SIGNAL);
  EXPECT_EQ(res.form, 0);
  EXPECT_EQ(res.part.symbol.accessKind, 2);
  const std::uint64_t out2 = tvtest::paraOf(f, "OUT2");
  tvtest::wireWriting(out2, vdb);
  w = read(gen_Y5BlockGenSignalsGet(MODE_FIRST, out2, &res, 0xFFFF));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 5) << "a signal of form 1 is refused";
  // The reader takes a parameter; a block is refused even though one of its outputs has a signal.
  EXPECT_EQ(read(gen_Y5BlockGenSignalsGet(MODE_FIRST, f, &res, 0xFFFF)).id, RES_NOT_PARA);
}

TEST_F(BlockValues, SignalsPassedOnThroughChartOutputs) {
  // OUT feeds two outputs of the chart's interface, which write V1 and V2.
  const std::uint64_t out = tvtest::paraOf(f, "OUT");
  // The signals are two links away: OUT feeds O1, which writes V1, and OUT feeds O2, which writes
  // V2. The walk has to go through the chart's interface to find them.
  const std::uint64_t o1 = tvtest::makeInterfaceItem(chart, "O1", 2, SRV_DT_INT);
  const std::uint64_t o2 = tvtest::makeInterfaceItem(chart, "O2", 2, SRV_DT_INT);
  tvtest::wire(out, o1);
  tvtest::wire(out, o2);
  tvtest::wireWriting(o1, v1);
  tvtest::wireWriting(o2, v2);

  OutY5Resource res{};
  std::vector<std::string> reached;
  ASSERT_EQ(read(gen_Y5SignalsGet(MODE_FIRST, out, &res, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(res.part.symbol.accessKind, 2);
  reached.push_back(res.part.symbol.text272);
  // V2 is the last signal reached and already gets the last-signal code; a further step finds
  // nothing and gives RES_NO_SIGNAL.
  ASSERT_EQ(read(gen_Y5SignalsGet(MODE_NEXT, out, &res, 0xFFFF)).id, RES_LAST_SIGNAL);
  reached.push_back(res.part.symbol.text272);
  EXPECT_EQ(reached, (std::vector<std::string>{"V1", "V2"}));
  EXPECT_EQ(read(gen_Y5SignalsGet(MODE_NEXT, out, &res, 0xFFFF)).id, RES_NO_SIGNAL);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_TRUE(selectionEmpty(tx.h())) << "nothing left selected";
  }

  // A failure midway, in the caller's transaction, leaves the selection empty.
  tvtest::Tx tx;
  // The signals that were found but not yet delivered are kept in the selection of the
  // transaction. After V1 is delivered, V2 is still in there.
  ASSERT_EQ(read(gen_Y5SignalsGet(MODE_FIRST, out, &res, tx.h())).id, RES_OK);
  EXPECT_FALSE(selectionEmpty(tx.h())) << "V2 waits in the selection";
  // The failure is set up after the first step, so it strikes when the resource of V2 is read. Its
  // id reaches the caller unchanged, and the location 9 is that of the reader.
  morrin_ctl_FailCall("srv_Y5ResourceGet", 1, RES_NO_MEMORY);
  const tvtest::Word failed = read(gen_Y5SignalsGet(MODE_NEXT, out, &res, tx.h()));
  EXPECT_EQ(failed.id, RES_NO_MEMORY);
  EXPECT_EQ(failed.location, 9);
  // The transaction belongs to the caller and stays open, so the reader has to empty the selection
  // itself on failure; otherwise V2 would still be selected for whatever the caller does next.
  EXPECT_TRUE(selectionEmpty(tx.h()));

  // Nothing reached: no signal at once.
  const tvtest::Word none = read(gen_Y5SignalsGet(MODE_FIRST, tvtest::paraOf(g, "OUT"), &res, tx.h()));
  // G.OUT is not wired to anything. The same transaction still serves a new walk after the failed
  // one.
  EXPECT_EQ(none.id, RES_NO_SIGNAL);
  EXPECT_EQ(none.location, 14);
}

}  // namespace
}  // namespace block_values_test
