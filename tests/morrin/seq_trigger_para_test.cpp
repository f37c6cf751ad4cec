// The trigger parameter of a named sequence made by the server for a client
// (srv_SeqTriggerParaCreate): the generator's sequence readers find it with
// its place in the data block, on an SFC chart and on an SFC type's instance;
// a refused or failed call makes nothing.
#include <cstring>
#include <string>

#include <talvex/gen.h>
#include <talvex/platform/server.h>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/params/values.h>
#include <quassel.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace seq_trigger_para_test {
namespace {

using tvtest::read;

// The path runs through two nested structures to a leaf whose number counts the sequence: the
// first sequence of a body gets SeqTrig1, the second SeqTrig2 in the same structures. The path is
// looked up from the chart's body, from a type, or from an instance of the type.
constexpr const char* kPath1 = "SeqDatStruct.SeqTrig.SeqTrig1";

class SeqTriggerPara : public tvtest::Fixture {
 protected:
  // The order matters: the chart needs the plant's CPU, and the two data blocks need the ids of
  // the chart's body and sequence.
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    sfc = tvtest::makeSfcChart(y5.plant.cpu, "S1");
    // The body is mapped (its DB), the sequence has its DB.
    tvtest::makeY5Db(y5.program, 70, 0, sfc.body);
    // Only this block's id is kept, because the trigger parameter is later given its byte in the
    // sequence's block, not in the body's.
    seqDb = tvtest::makeY5Db(y5.program, 71, 1, sfc.sequence);
  }
  // The answer of srv_SeqTriggerParaCreate, committed.
  std::uint32_t create(std::uint64_t sequence, std::uint64_t* para) {
    tvtest::Tx tx;
    const std::uint32_t e = read(srv_SeqTriggerParaCreate(tx.h(), sequence, para)).id;
    // The commit comes even after a refused call, so anything such a call left behind would be
    // kept and seen by a later find().
    tx.commit();
    return e;
  }
  // The parameter a path names under an owner (0 with the answer when none).
  std::uint32_t find(std::uint64_t owner, const char* path, std::uint64_t* para) {
    tvtest::Tx tx(TM_READ);
    const std::uint32_t e = read(srv_ParaIdGet(tx.h(), path, owner, 0, para)).id;
    tx.commit();
    return e;
  }
  // Gives a parameter its byte in a data block, which is the offset the generator's readers must
  // report afterwards. A failed ASSERT leaves only this helper, before its commit; the calling
  // test goes on.
  void place(std::uint64_t db, std::uint64_t para, std::uint16_t position) {
    tvtest::Tx tx;
    std::uint64_t element = 0;
    ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, para, position, &element)).id, 0u);
    tx.commit();
  }
  tvtest::Y5Plant y5;
  tvtest::SfcChart sfc;
  std::uint64_t seqDb = 0;
};

TEST_F(SeqTriggerPara, AChartSequenceIsReadWithItsTriggerAndItsPlace) {
  const std::uint64_t trigger = tvtest::addTrigger(sfc.sequence, "TRIG1");
  std::uint64_t para = 0;
  ASSERT_EQ(create(sfc.sequence, &para), 0u);
  ASSERT_NE(para, 0u);
  std::uint64_t found = 0;
  ASSERT_EQ(find(sfc.body, kPath1, &found), 0u);
  EXPECT_EQ(found, para);
  // The element refers to the parameter, so it can be made only after create() has given the id.
  // Byte 6 is not zero, so a reader that merely zeroes the offset would fail below.
  place(seqDb, para, 6);
  OutY5Sequence out;
  // The fill makes an unwritten field visible: a 16-bit offset left alone would read 0xA5A5, not
  // 6.
  std::memset(&out, 0xA5, sizeof out);
  // The chart has one sequence, so the very first read already answers "last" and still fills the
  // record.
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, sfc.chart, &out, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(out.sequenceId, sfc.sequence);
  EXPECT_EQ(out.triggerId, trigger);
  // The length is bounded to 16, so a name that fills its field without a terminating zero is not
  // read past its end.
  EXPECT_EQ(std::string(out.triggerName, strnlen(out.triggerName, 16)), "TRIG1");
  EXPECT_EQ(out.triggerDataType, SRV_DT_BOOL);
  EXPECT_EQ(out.triggerSize, 0) << "a BOOL takes a bit, no whole byte";
  EXPECT_EQ(out.triggerOffset, 6);
  EXPECT_EQ(out.triggerBit, 0);

  // A second sequence's parameter goes beside the first in the same
  // structures.
  const std::uint64_t second = tvtest::addSequence(sfc.body);
  std::uint64_t para2 = 0;
  ASSERT_EQ(create(second, &para2), 0u);
  std::uint64_t middle = 0, middle2 = 0;
  // The inner structure is fetched by its own path because its id serves twice: as a refused owner
  // for a relative path, and as the parent whose children are listed.
  ASSERT_EQ(find(sfc.body, "SeqDatStruct.SeqTrig", &middle), 0u);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_ParaIdGet(tx.h(), "SeqTrig2", middle, 0, &middle2)).id, RES_WRONG_KIND)
        << "a parameter is no owner of its own";
    tx.commit();
  }
  std::uint64_t leaf2 = 0;
  ASSERT_EQ(find(sfc.body, "SeqDatStruct.SeqTrig.SeqTrig2", &leaf2), 0u);
  EXPECT_EQ(leaf2, para2);
  std::vector<std::uint64_t> outer;
  {
    tvtest::Tx tx(TM_READ);
    // The cursor carries the position from one call to the next, so it is declared outside the
    // loop and starts zeroed.
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t child = 0;
      const std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, LK_CONTENT, middle, cursor, &child)).id;
      // Answer 165 still delivers a child, so it is stored before the loop ends; other nonzero
      // answers end the walk without one.
      if (e != 0 && e != 165) break;
      outer.push_back(child);
      if (e == 165) break;
    }
    tx.commit();
  }
  // Comparing the whole list proves the order of making and that neither leaf was inserted twice.
  EXPECT_EQ(outer, (std::vector<std::uint64_t>{para, para2}));
}

TEST_F(SeqTriggerPara, ATypeAndItsInstancesGetTheParameter) {
  std::uint64_t type = 0, sequence = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_SfcTypeCreate(tx.h(), y5.plant.cpu, "ST1", "", &type)).id, 0u);
    ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)).id, 0u);
    tx.commit();
  }
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C1");
  // This block exists before the type has the parameter, so the create call further down must also
  // reach instances already made.
  const std::uint64_t before = tvtest::makeBlock(chart, type, "I1");
  const std::uint64_t trigger = tvtest::addTrigger(sequence, "TT1");
  std::uint64_t para = 0;
  ASSERT_EQ(create(sequence, &para), 0u);
  // On a type the parameter is a parameter type; the same path on an instance gives an object of
  // kind OK_PARA.
  EXPECT_EQ(tvtest::kindOf(para), OK_PARA_TYPE);
  std::uint64_t found = 0;
  ASSERT_EQ(find(type, kPath1, &found), 0u);
  EXPECT_EQ(found, para);
  // An instance made after the parameter carries it as one made before does.
  const std::uint64_t after = tvtest::makeBlock(chart, type, "I2");
  struct Case {
    const char* what;
    std::uint64_t instance;
    std::uint16_t dbNumber;
    std::uint16_t place;
  };
  // The two cases differ in block number and byte (80 at 2, 81 at 5), so a reader that mixed up
  // the instances would give a wrong value.
  for (const Case& c : {Case{"made before", before, 80, 2}, Case{"made after", after, 81, 5}}) {
    std::uint64_t ofInstance = 0;
    ASSERT_EQ(find(c.instance, kPath1, &ofInstance), 0u) << c.what;
    EXPECT_EQ(tvtest::kindOf(ofInstance), OK_PARA) << c.what;
    // The instance's sequence DB, its trigger at the case's byte.
    const std::uint64_t db = tvtest::makeY5Db(y5.program, c.dbNumber, 1, c.instance);
    {
      tvtest::Tx tx;
      // The instance's block is tied to the type's sequence, since the instance has no sequence
      // object of its own here. The reader below must find the block through this tie.
      ASSERT_EQ(read(srv_Y5DbSequenceSet(tx.h(), db, sequence)).id, 0u) << c.what;
      tx.commit();
    }
    place(db, ofInstance, c.place);
    // The offset starts at 0xFFFF and the block number at 0, values no case expects, so an output
    // the call leaves untouched fails the checks.
    std::uint16_t dbNumber = 0, offset = 0xFFFF;
    std::int32_t dataType = 0;
    std::uint8_t size = 0xFF, bit = 0xFF;
    ASSERT_EQ(read(gen_Y5ParaOffsetGet(c.instance, kPath1, &dbNumber, &dataType, &size, &offset, &bit,
                                       TV_OWN_TRANSACTION))
                  .id,
              0u)
        << c.what;
    EXPECT_EQ(dbNumber, c.dbNumber) << c.what;
    EXPECT_EQ(offset, c.place) << c.what;
    OutY5Sequence out;
    std::memset(&out, 0xA5, sizeof out);
    ASSERT_EQ(read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, c.instance, &out, TV_OWN_TRANSACTION)).id,
              RES_LAST_SEQUENCE)
        << c.what;
    // The record mixes two levels: sequence and trigger are the type's objects, while the block
    // and the offset belong to the instance.
    EXPECT_EQ(out.sequenceId, sequence) << c.what;
    EXPECT_EQ(out.dbId, db) << c.what;
    EXPECT_EQ(out.triggerId, trigger) << c.what;
    EXPECT_EQ(out.triggerDataType, SRV_DT_BOOL) << c.what;
    EXPECT_EQ(out.triggerOffset, c.place) << c.what;
  }
  // The structure is no pin of the type's blocks.
  OutY5SfcType sfcType;
  ASSERT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, &sfcType, TV_OWN_TRANSACTION)).id, RES_LAST_SFC_TYPE);
  EXPECT_EQ(sfcType.sequenceCount, 1);
}

TEST_F(SeqTriggerPara, RefusalsMakeNothing) {
  std::uint64_t para = 0;
  // The first sequence gets its parameter here so that asking for it again can serve as the
  // name-in-use case.
  ASSERT_EQ(create(sfc.sequence, &para), 0u);
  const std::uint64_t second = tvtest::addSequence(sfc.body);
  struct Case {
    const char* what;
    std::uint64_t sequence;
    bool nullOut;
    std::uint32_t answer;
  };
  // The null-output row uses a sequence that could still get its parameter, so the pointer is its
  // only reason for refusal.
  const Case cases[] = {
      {"a null output", second, true, TMS_BAD_ARGUMENT},
      {"no object", 0, false, RES_NOT_FOUND},
      {"an unknown id", sfc.sequence + 0x100000, false, RES_NOT_FOUND},
      {"a step", sfc.start, false, RES_NOT_SEQ},
      {"the body", sfc.body, false, RES_NOT_SEQ},
      {"the chart", sfc.chart, false, RES_NOT_SEQ},
      {"a sequence that has its parameter", sfc.sequence, false, SRV_NAME_IN_USE},
  };
  for (const Case& c : cases) {
    // 77 is a marker: a refused call must overwrite it with 0, not leave the caller's old value
    // standing.
    std::uint64_t out = 77;
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_SeqTriggerParaCreate(tx.h(), c.sequence, c.nullOut ? nullptr : &out)).id, c.answer) << c.what;
    if (!c.nullOut) {
      EXPECT_EQ(out, 0u) << c.what;
    }
    // Committing instead of aborting keeps whatever a refused call might have written, so the
    // lookup after the loop can detect it.
    tx.commit();
  }
  std::uint64_t found = 0;
  EXPECT_EQ(find(sfc.body, "SeqDatStruct.SeqTrig.SeqTrig2", &found), SRV_NOT_FOUND);
  // A store failure at any step of the making fails the call and leaves
  // nothing of it; once no failure is left the call succeeds.
  for (const char* function : {"tms_ObjectCreate", "tms_PcLinkInsert", "tms_ObjectWrite"}) {
    // Each round fails one later call of the function. If the making used it three times, rounds 1
    // to 3 would fail and round 4 would succeed and end the loop.
    for (int nth = 1; nth <= 8; ++nth) {
      tvtest::Tx tx;
      quassel_ctl_FailCall(function, nth, RES_NO_MEMORY);
      std::uint64_t out = 0;
      const std::uint32_t e = read(srv_SeqTriggerParaCreate(tx.h(), second, &out)).id;
      // The injected failure is cleared at once, so that it cannot strike the commit or the lookup
      // that follow.
      quassel_ctl_Reset();
      if (e == 0) {
        // The successful round is rolled back; otherwise the next function's rounds would meet a
        // sequence that already has its parameter.
        tx.abort();
        break;
      }
      EXPECT_EQ(e, RES_NO_MEMORY) << function << " " << nth;
      EXPECT_EQ(out, 0u);
      // The commit shows that the call itself undid its partial work, as no rollback of the
      // transaction helps it here.
      tx.commit();
      EXPECT_EQ(find(sfc.body, "SeqDatStruct.SeqTrig.SeqTrig2", &found), SRV_NOT_FOUND) << function << " " << nth;
    }
  }
  // The structures still hold the first parameter alone.
  ASSERT_EQ(find(sfc.body, kPath1, &found), 0u);
  EXPECT_EQ(found, para);
  std::uint64_t made = 0;
  // After all the failures the second sequence can still get its parameter, and it still gets
  // number 2.
  ASSERT_EQ(create(second, &made), 0u);
  ASSERT_EQ(find(sfc.body, "SeqDatStruct.SeqTrig.SeqTrig2", &found), 0u);
  EXPECT_EQ(found, made);
}

TEST_F(SeqTriggerPara, ASequenceOfTheEditorHasNoTriggerAndIsReadWithZeroTriggerFields) {
  OutY5Sequence out;
  // With this fill, the zeros expected below can only come from the reader writing them.
  std::memset(&out, 0xA5, sizeof out);
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, sfc.chart, &out, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(out.sequenceId, sfc.sequence);
  EXPECT_EQ(out.triggerId, 0u);
  // All 16 bytes are compared, so the reader must clear the whole name field and not just its
  // first byte.
  EXPECT_EQ(std::string(out.triggerName, 16), std::string(16, '\0'));
  EXPECT_EQ(out.triggerDataType, 0);
  EXPECT_EQ(out.triggerSize, 0);
  EXPECT_EQ(out.triggerOffset, 0);
  EXPECT_EQ(out.triggerBit, 0);
}

}  // namespace
}  // namespace seq_trigger_para_test
