// Generation state of a Y5 program: the mode and upload checks and sets, the
// stamps at loading and of generation, the stamps of compiled blocks, renaming,
// the SFC interpreter FB, the modification stamps and the preclaim.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/generation/y5.h>
#include <talvex/gen.h>
#include <talvex/gl_naming.h>
#include <talvex/typ.h>

#include "support/client.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace generation_state_test {
namespace {

using tvtest::read;

// Passed as the transaction argument, it lets a call do its work without a handle from the test,
// so its changes can be read back at once through another transaction. It is held in 64 bits here,
// while the pointers to the checks and sets below take 16, so it is narrowed at those calls.
constexpr std::uint64_t kOwn = TV_OWN_TRANSACTION;

// Gives every test a new Y5 plant. The helpers read and write the raw mapping record, so a set is
// judged by the bytes it stores and not only by what its matching check returns.
class GenerationState : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  // Copies the whole record and picks one byte. With a record that is too short the expectation
  // fails and 0xEE comes back, a value no test here expects, so nothing is read past the end.
  std::uint8_t mappingByte(std::size_t offset) {
    std::vector<std::uint8_t> r = tvtest::recordBytes(y5.mapping);
    EXPECT_GT(r.size(), offset);
    return r.size() > offset ? r[offset] : 0xEE;
  }
  // Commits before it returns, so that a call in its own transaction finds the byte. The offset
  // must lie inside the record. A failed ASSERT leaves only this helper, without a commit, and the
  // test goes on.
  void setMappingByte(std::size_t offset, std::uint8_t value) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), y5.mapping, &w)).id, 0u);
    static_cast<std::uint8_t*>(w)[offset] = value;
    tx.commit();
  }
  // Returns the bytes as a string so that stamps compare with == even when they contain zero
  // bytes. The default length of 6 is that of one stamp; a record that is too short gives an empty
  // string and a failed expectation.
  std::string bytes(std::uint64_t object, std::size_t offset, std::size_t n = 6) {
    std::vector<std::uint8_t> r = tvtest::recordBytes(object);
    EXPECT_GE(r.size(), offset + n);
    return r.size() >= offset + n ? std::string(r.begin() + offset, r.begin() + offset + n) : std::string();
  }
  // Starts from -1, so an output that was not written cannot pass for one of the answers 0 or 1.
  std::int32_t checkOf(std::uint64_t (*check)(uint64_t, int32_t*, uint16_t)) {
    std::int32_t out = -1;
    EXPECT_EQ(read(check(y5.plant.cpu, &out, kOwn)).id, 0u);
    return out;
  }
  tvtest::Y5Plant y5;
};

// No set has run yet, so these are the answers for an untouched program: both modes on and no
// upload.
TEST_F(GenerationState, AFreshProgramReadsModesOnAndNoUpload) {
  EXPECT_EQ(checkOf(gen_Y5CodeGenerationModeCheck), 1);
  EXPECT_EQ(checkOf(gen_Y5LoadingModeCheck), 1);
  EXPECT_EQ(checkOf(gen_Y5UploadCheck), 0);
}

TEST_F(GenerationState, ModeSetsWriteTheirInvertedBytes) {
  // The flag goes into the set, stored is the raw byte expected afterwards and checked is the
  // answer of the check. Byte and answer are opposite: flag 7 stores 0 and reads back as 1, flag 0
  // stores 1 and reads back as 0.
  struct Case {
    const char* what;
    std::uint64_t (*set)(uint64_t, int32_t, uint16_t);
    std::uint64_t (*check)(uint64_t, int32_t*, uint16_t);
    std::int32_t flag;
    std::size_t offset;
    std::uint8_t stored;
    std::int32_t checked;
  } cases[] = {
      {"code generation off", gen_Y5CodeGenerationModeSet, gen_Y5CodeGenerationModeCheck, 0, 205, 1, 0},
      {"code generation on by any non-zero flag", gen_Y5CodeGenerationModeSet, gen_Y5CodeGenerationModeCheck, 7, 205,
       0, 1},
      {"loading off", gen_Y5LoadingModeSet, gen_Y5LoadingModeCheck, 0, 198, 1, 0},
      {"loading on", gen_Y5LoadingModeSet, gen_Y5LoadingModeCheck, -2, 198, 0, 1},
      // The block-type family's loading mode set writes the same byte.
      {"loading off (block types)", typ_Y5LoadingModeSet, gen_Y5LoadingModeCheck, 0, 198, 1, 0},
      {"loading on (block types)", typ_Y5LoadingModeSet, gen_Y5LoadingModeCheck, 3, 198, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The byte is first filled with a value that no set writes. Without this, a set that wrote
    // nothing could pass because the byte already held the expected value.
    setMappingByte(c.offset, 0x55);
    ASSERT_EQ(read(c.set(y5.plant.cpu, c.flag, kOwn)).id, 0u);
    EXPECT_EQ(mappingByte(c.offset), c.stored);
    EXPECT_EQ(checkOf(c.check), c.checked);
  }
}

TEST_F(GenerationState, LoadingModeClearsByte121OnlyWhenSwitchedOn) {
  for (auto set : {gen_Y5LoadingModeSet, typ_Y5LoadingModeSet}) {
    // The marker has to be put back for each of the two sets, because the pass before ended with
    // the byte cleared. Switching off must keep the 9, switching on must turn it into 0.
    setMappingByte(121, 9);
    ASSERT_EQ(read(set(y5.plant.cpu, 0, kOwn)).id, 0u);
    EXPECT_EQ(mappingByte(121), 9);
    ASSERT_EQ(read(set(y5.plant.cpu, 1, kOwn)).id, 0u);
    EXPECT_EQ(mappingByte(121), 0);
    // Byte 198 holds the inverted mode, so 0 here means that loading is on.
    EXPECT_EQ(mappingByte(198), 0);
  }
}

TEST_F(GenerationState, StampAtLoadingIsReadBackByBothTwins) {
  // Six different values show a wrong byte order or a shifted copy, which equal bytes would hide.
  const std::uint8_t stamp[6] = {1, 2, 3, 4, 5, 6};
  TimeStamp cpuBefore{}, cpuAfter{};
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &cpuBefore, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Y5GenTimeStampAtTheMomentOfLoadingSet(y5.plant.cpu, stamp, kOwn)).id, 0u);
  // The stamp fills bytes 192 to 197. The loading mode byte follows directly at 198, so a copy
  // longer than six bytes would change the mode.
  EXPECT_EQ(bytes(y5.mapping, 192), std::string(stamp, stamp + 6));
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &cpuAfter, kOwn)).id, 0u);
  EXPECT_NE(std::memcmp(cpuBefore.bytes, cpuAfter.bytes, 6), 0) << "the CPU's stamp is brought up to date";
  for (auto get : {gen_Y5GenTimeStampAtTheMomentOfLoadingGet, gl_Y5GenTimeStampAtTheMomentOfLoadingGet}) {
    // Cleared on each pass, so the second getter cannot pass on what the first one left behind.
    std::uint8_t out[6] = {};
    ASSERT_EQ(read(get(y5.plant.cpu, out, kOwn)).id, 0u);
    EXPECT_EQ(std::memcmp(out, stamp, 6), 0);
  }
}

TEST_F(GenerationState, StampsRefuseAMappingObjectOfAnotherKind) {
  // A program whose mapping object is not the Y5 one.
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  std::uint64_t program = 0;
  {
    // The block ends this transaction before the calls under test run. They find the foreign
    // mapping object through the owner link to the program, so both the object and the link must
    // be committed first.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    std::uint64_t other = 0;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_Q2_MAPPING_RESULTS, 512, program, &other)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, other, 0, program, 0)).id, 0u);
    tx.commit();
  }
  // Taken after the setup, so that the comparison at the end covers only the four refused calls.
  std::string before = quassel_ctl_Dump();
  std::uint8_t stamp[6] = {9, 9, 9, 9, 9, 9};
  // The calls run while this table is built, one after the other, and the loop only looks at their
  // results. The function code in the result word tells the callers apart: the two getters do the
  // same work but report 0x20D48 and 0x31BBC.
  struct Case {
    std::uint64_t result;
    std::int32_t function;
  } cases[] = {
      {gen_Y5GenTimeStampAtTheMomentOfLoadingGet(plant.cpu, stamp, kOwn), 0x20D48},
      {gl_Y5GenTimeStampAtTheMomentOfLoadingGet(plant.cpu, stamp, kOwn), 0x31BBC},
      {gen_Y5GenTimeStampAtTheMomentOfLoadingSet(plant.cpu, stamp, kOwn), 0x20D49},
      {gen_Y5GenDateSet(plant.cpu, kOwn), 0x20708},
  };
  for (const Case& c : cases) {
    tvtest::Word w = read(c.result);
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << std::hex << c.function;
    // All four get as far as the same step, where the kind of the mapping object is tested.
    EXPECT_EQ(w.location, 8);
    EXPECT_EQ(w.function, c.function);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(GenerationState, GenerationDateGoesToTheStateAndTheProgram) {
  ASSERT_EQ(read(gen_Y5GenDateSet(y5.plant.cpu, kOwn)).id, 0u);
  std::string date = bytes(y5.mapping, 218);
  // Makes sure that a date was written at all; otherwise two untouched fields of zeros would agree
  // in the comparisons that follow.
  EXPECT_NE(date, std::string(6, '\0'));
  // One call has to fill both places with the same six bytes: offset 218 of the mapping record and
  // offset 413 of the program record. The getter must then deliver that value too.
  EXPECT_EQ(bytes(y5.program, 413), date);
  TimeStamp gen{};
  ASSERT_EQ(read(gl_TimeStampCodeGenerationGet(y5.plant.cpu, &gen, kOwn)).id, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(gen.bytes), 6), date);
}

TEST_F(GenerationState, BlockStampsLieWhereTheirKindKeepsThem) {
  std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  // Offset 0 marks a block that must be refused, which works because no kind expected to succeed
  // keeps its stamp at the start of the record. OB and FC share offset 82, an FB uses 210 and a DB
  // 90. The system blocks, a CPU and the id 0 are refused.
  struct Case {
    std::uint64_t block;
    std::size_t offset;  // 0: refused
  } cases[] = {
      {tvtest::makeY5Block(y5.program, OK_Y5_OB, 1, cycle), 82},
      {tvtest::makeY5Block(y5.program, OK_Y5_FC, 2), 82},
      {tvtest::makeY5Block(y5.program, OK_Y5_FB, 3), 210},
      {tvtest::makeY5Db(y5.program, 4), 90},
      {tvtest::makeY5Block(y5.program, OK_Y5_SFB, 5), 0},
      {tvtest::makeY5Block(y5.program, OK_Y5_SFC, 6), 0},
      {y5.plant.cpu, 0},
      {0, 0},
  };
  const std::uint8_t stamp[6] = {6, 5, 4, 3, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    for (auto set : {gen_Y5ResrcTimeStampSet, gen_Y5BlockTimeStampSet}) {
      // Taken anew for each call, since the successful sets of earlier cases have already changed
      // the dump.
      std::string before = quassel_ctl_Dump();
      tvtest::Word w = read(set(c.block, stamp, kOwn));
      if (c.offset) {
        EXPECT_EQ(w.id, 0u);
        EXPECT_EQ(bytes(c.block, c.offset), std::string(stamp, stamp + 6));
      } else {
        // The id 0 gets the same answer as an existing object of the wrong kind, at the same step.
        EXPECT_EQ(w.id, RES_WRONG_KIND);
        EXPECT_EQ(w.location, 2);
        EXPECT_EQ(quassel_ctl_Dump(), before);
      }
    }
  }
}

TEST_F(GenerationState, NotACpuAndNullPointersChangeNothing) {
  std::string before = quassel_ctl_Dump();
  std::uint64_t project = y5.plant.project;
  std::int32_t out = 0;
  std::uint8_t stamp[6] = {};
  // The calls run while the table is built, so one dump after the loop covers them all. The last
  // entry shows the order of the checks: the CPU is no block and would give RES_WRONG_KIND with a
  // valid stamp, but the null pointer is noticed first and gives RES_INVALID_VALUE.
  struct Case {
    const char* what;
    std::uint64_t result;
    std::uint32_t code;
  } cases[] = {
      {"mode check", gen_Y5CodeGenerationModeCheck(project, &out, kOwn), RES_NOT_CPU},
      {"mode set", gen_Y5CodeGenerationModeSet(project, 1, kOwn), RES_NOT_CPU},
      {"loading check", gen_Y5LoadingModeCheck(project, &out, kOwn), RES_NOT_CPU},
      {"loading set", gen_Y5LoadingModeSet(project, 1, kOwn), RES_NOT_CPU},
      {"loading set (block types)", typ_Y5LoadingModeSet(project, 1, kOwn), RES_NOT_CPU},
      {"upload check", gen_Y5UploadCheck(project, &out, kOwn), RES_NOT_CPU},
      {"stamp get", gen_Y5GenTimeStampAtTheMomentOfLoadingGet(project, stamp, kOwn), RES_NOT_CPU},
      {"stamp get (gl)", gl_Y5GenTimeStampAtTheMomentOfLoadingGet(project, stamp, kOwn), RES_NOT_CPU},
      {"stamp set", gen_Y5GenTimeStampAtTheMomentOfLoadingSet(project, stamp, kOwn), RES_NOT_CPU},
      {"date set", gen_Y5GenDateSet(project, kOwn), RES_NOT_CPU},
      {"renaming", gen_Renaming(project, kOwn), RES_NOT_CPU},
      {"timestamps set", gen_TimestampsSet(project, kOwn), RES_NOT_CPU},
      {"no object", gen_Y5CodeGenerationModeSet(0, 1, kOwn), RES_NOT_CPU},
      {"null out", gen_Y5CodeGenerationModeCheck(y5.plant.cpu, nullptr, kOwn), RES_INVALID_VALUE},
      {"null out (upload)", gen_Y5UploadCheck(y5.plant.cpu, nullptr, kOwn), RES_INVALID_VALUE},
      {"null stamp", gen_Y5GenTimeStampAtTheMomentOfLoadingSet(y5.plant.cpu, nullptr, kOwn), RES_INVALID_VALUE},
      {"null stamp out", gen_Y5GenTimeStampAtTheMomentOfLoadingGet(y5.plant.cpu, nullptr, kOwn), RES_INVALID_VALUE},
      {"null block stamp", gen_Y5BlockTimeStampSet(y5.plant.cpu, nullptr, kOwn), RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    tvtest::Word w = read(c.result);
    EXPECT_EQ(w.id, c.code) << c.what;
    EXPECT_EQ(w.location, 2) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A handle that names no open transaction is refused by the first call that
  // uses it, and nothing changes.
  for (std::uint64_t r : {gen_Y5CodeGenerationModeSet(y5.plant.cpu, 1, 60), gen_Y5GenDateSet(y5.plant.cpu, 60),
                          gen_TimestampsSet(y5.plant.cpu, 60), gen_Y5ModificationTimestampsUpdate(y5.plant.cpu, 60)})
    EXPECT_NE(read(r).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A failed check leaves its entry value.
  out = 5;
  // The 5 is neither preset, so the change proves that the check writes its output before it
  // refuses the object. The loading check leaves 1 and the upload check 0, the same answers a
  // fresh program gives.
  EXPECT_EQ(read(gen_Y5LoadingModeCheck(project, &out, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(read(gen_Y5UploadCheck(project, &out, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(out, 0);
}

TEST_F(GenerationState, ServerFailuresReachTheCallerAtTheirStep) {
  const std::uint32_t kInjected = 0x20777;
  // The location is the step at which the set gives up. The three server calls therefore also fix
  // their order: the program is found at 3, its mapping results at 5, and the record is opened for
  // writing at 6.
  struct Case {
    const char* function;
    std::uint16_t location;
  } cases[] = {{"srv_ReplicationIdGet", 3}, {"srv_MappingResultsGet", 5}, {"tms_ObjectWrite", 6}};
  for (const Case& c : cases) {
    std::string before = quassel_ctl_Dump();
    // Functions starting with t belong to the other server library and need its own control. A new
    // case must keep to the tms_ and srv_ prefixes, or its failure is set up in the wrong place.
    if (c.function[0] == 't') quassel_ctl_FailCall(c.function, 1, kInjected);
    else morrin_ctl_FailCall(c.function, 1, kInjected);
    tvtest::Word w = read(gen_Y5CodeGenerationModeSet(y5.plant.cpu, 1, kOwn));
    // Both controls are reset before the dump is compared and the next case starts, so each case
    // runs with a single injected failure.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, kInjected) << c.function;
    EXPECT_EQ(w.location, c.location) << c.function;
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // The stamp functions count one step further.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, kInjected);
  tvtest::Word w = read(gen_Y5GenDateSet(y5.plant.cpu, kOwn));
  EXPECT_EQ(w.id, kInjected);
  // The date set updates the time stamp at step 3, before it looks for the mapping results. That
  // extra step moves the mapping results from 5 in the mode set to 6 here.
  EXPECT_EQ(w.location, 3);
  morrin_ctl_FailCall("srv_MappingResultsGet", 1, kInjected);
  w = read(gen_Y5GenDateSet(y5.plant.cpu, kOwn));
  // To fail at 6 the call must pass step 3, so the time stamp failure from before is no longer in
  // force.
  EXPECT_EQ(w.location, 6);
}

TEST_F(GenerationState, RenamingMovesTheCpuStampOnlyWhenSomethingChanged) {
  TimeStamp before{}, after{};
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &before, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Renaming(y5.plant.cpu, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &after, kOwn)).id, 0u);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, 6), 0) << "nothing to rename";

  // A block of an operator type gets a name of the renaming run.
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("OP").c_str(), {{"IN"}}, {{"OUT"}});
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &w)).id, 0u);
    // This byte makes the type an operator type, and so its block a candidate for the renaming
    // run.
    static_cast<std::uint8_t*>(w)[448] = 1;
    tx.commit();
  }
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("R").c_str());
  std::uint64_t block = tvtest::makeBlock(chart, type, "X1");
  // Read again after the type, chart and block were made, so that any difference later comes from
  // the renaming alone.
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &before, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Renaming(y5.plant.cpu, kOwn)).id, 0u);
  // The block was made as X1; the run stores the name it generates at offset 252 of the block
  // record.
  EXPECT_EQ(bytes(block, 252, 4), std::string("BOP1"));
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &after, kOwn)).id, 0u);
  EXPECT_NE(std::memcmp(before.bytes, after.bytes, 6), 0);
}

TEST_F(GenerationState, InterpreterExchangeAndModificationStampsGoToTheObjectsProgram) {
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("M").c_str());
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  // Joins the two six-byte stamps of the program into one string of 12: characters 0 to 5 are the
  // first stamp, 6 to 11 the second. The read transaction ends with the lambda, so none stays open
  // while an update runs.
  auto stampsOf = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint8_t a[6] = {}, b[6] = {};
    EXPECT_EQ(read(srv_Y5ModificationTimestampsGet(tx.h(), y5.program, a, b)).id, 0u);
    return std::string(reinterpret_cast<char*>(a), 6) + std::string(reinterpret_cast<char*>(b), 6);
  };
  // Each caller form (a block, a chart, the CPU) reaches the same program.
  for (std::uint64_t object : {block, chart, y5.plant.cpu}) {
    std::string before = stampsOf();
    ASSERT_EQ(read(gen_Y5ModificationTimestampsUpdate(object, kOwn)).id, 0u);
    std::string after = stampsOf();
    // Both halves are compared separately, because an update that moved only one stamp would still
    // change the joined string.
    EXPECT_NE(after.substr(0, 6), before.substr(0, 6));
    EXPECT_NE(after.substr(6), before.substr(6));
  }
  std::string before = stampsOf();
  ASSERT_EQ(read(gen_TimestampsSet(y5.plant.cpu, kOwn)).id, 0u);
  EXPECT_NE(stampsOf(), before);

  // The block only leads to its program. The result is looked up through the CPU, and the FB found
  // there must be of kind SFB and have no configuration object.
  ASSERT_EQ(read(gen_Y5SfcInterpreterFbExchange(block, 300, kOwn)).id, 0u);
  tvtest::Tx tx(TM_READ);
  std::uint64_t sfb = 0;
  ASSERT_EQ(read(srv_Y5FB300Get(tx.h(), y5.plant.cpu, &sfb)).id, 0u);
  std::uint64_t config = 0;
  EXPECT_EQ(tvtest::kindOf(sfb), OK_Y5_SFB);
  EXPECT_EQ(read(srv_ConfigObjectIdGet(tx.h(), sfb, &config)).id, SRV_NOT_FOUND);
  tx.abort();

  // No object, and an object of no program.
  tvtest::Word w = read(gen_Y5SfcInterpreterFbExchange(0, 300, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  w = read(gen_Y5ModificationTimestampsUpdate(y5.plant.project, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  // The project exists, so it is not refused at once like the id 0 above; the call fails later,
  // when no program is found for it.
  EXPECT_EQ(w.location, 4);
  // The server's own refusal of number 0 comes back at the exchange's step.
  w = read(gen_Y5SfcInterpreterFbExchange(block, 0, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 6);
}

TEST_F(GenerationState, PreclaimWorksOnlyInTheCallersTransaction) {
  tvtest::Word w = read(gen_ObjectPreclaim(y5.plant.cpu, TM_WRITE, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "the server refuses the handle 0xFFFF";
  EXPECT_EQ(w.location, 1);
  // The function code has to be that of the preclaim itself.
  EXPECT_EQ(w.function, 0x20001);

  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("P").c_str());
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  tvtest::Tx tx;
  // The requested mode becomes the mode of the whole transaction, which is why a handle of the
  // caller is needed.
  ASSERT_EQ(read(gen_ObjectPreclaim(block, TM_LONG_WRITE, tx.h())).id, 0u);
  std::int32_t mode = -1;
  ASSERT_EQ(read(srv_TransactionModeGet(tx.h(), &mode)).id, 0u);
  EXPECT_EQ(mode, TM_LONG_WRITE);
  // 9 is not accepted as a mode and is refused at step 1. The missing object in the next call
  // fails only at step 10, so the mode is dealt with before the object.
  w = read(gen_ObjectPreclaim(block, 9, tx.h()));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 1);
  w = read(gen_ObjectPreclaim(0, TM_WRITE, tx.h()));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 10);
}

// A mode set for one transaction ends with it: the next transaction on the
// same handle reads the mode it was begun with.
TEST_F(GenerationState, AModeSetForATransactionEndsWithIt) {
  for (bool commit : {true, false}) {
    // Uses the server calls directly, because the test needs the raw handle and has to choose
    // between commit and abort.
    std::uint16_t t = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionBegin(0xFFFF, TM_READ, &t)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionModeSet(t, TM_LONG_WRITE)), 0u);
    std::int32_t mode = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionModeGet(t, &mode)), 0u);
    EXPECT_EQ(mode, TM_LONG_WRITE);
    ASSERT_EQ(rms_ErrorIdGet(commit ? srv_TransactionCommit(t, 0) : srv_TransactionAbort(t)), 0u);
    std::uint16_t again = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionBegin(0xFFFF, TM_READ, &again)), 0u);
    // A precondition of the test: only if the server hands out the same handle again can the mode
    // check show that nothing of the old transaction remains.
    ASSERT_EQ(again, t) << "the handle is not reused";
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionModeGet(again, &mode)), 0u);
    EXPECT_EQ(mode, TM_READ) << (commit ? "after a commit" : "after an abort");
    ASSERT_EQ(rms_ErrorIdGet(srv_TransactionAbort(again)), 0u);
  }
}

}  // namespace
}  // namespace generation_state_test
