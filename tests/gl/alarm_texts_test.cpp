// Alarm texts of a block's message object, the alarm block record, the
// server's editors and the block counters.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/client/texts.h>
#include <talvex/es.h>
#include <talvex/gl_texts.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"
#include "support/sfc.h"

namespace alarm_texts_test {
namespace {

using tvtest::read;
// Lets a gl_ function run in a transaction of its own, which it commits on success and takes back
// on failure.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class AlarmTexts : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    morrin_ctl_EditorLogClear();
  }
  // A message object under a block or SFC body, linked (hostId non-zero) to a
  // host object that holds its texts.
  std::uint64_t message(std::uint64_t owner, bool single, std::int32_t hostId) {
    tvtest::Tx tx;
    std::uint64_t m = 0;
    EXPECT_EQ(read(srv_MessageObjectCreate(tx.h(), owner, single ? 1 : 0, &m)).id, 0u);
    if (hostId) {
      OD host{0x1200002, hostId, 0, 0, 0x1100001, 1};
      EXPECT_EQ(read(srv_LinkAdd(tx.h(), m, 0, SRV_HOST_LINK_ALARM_TEXTS, &host, nullptr, 0)).id, 0u);
    }
    tx.commit();
    return m;
  }
  void setLanguage(std::int32_t language) {
    tvtest::Tx tx;
    tagTOD self{};
    // The language call takes the object in its OD form, so the id of b1 is converted first. Alarm
    // texts read afterwards are those of the language set here.
    ASSERT_EQ(read(srv_ObjectId_2_OD(tx.h(), b1, &self)).id, 0u);
    ASSERT_EQ(read(srv_CurrentLanguageSet(tx.h(), self, language)).id, 0u);
    tx.commit();
  }
  // Bundles the result id with the number and text delivered, so one comparison checks a whole
  // step of the walk.
  struct Delivered {
    std::uint32_t id;
    std::int32_t number;
    std::string text;
    bool operator==(const Delivered&) const = default;
  };
  Delivered next(std::int32_t mode, std::uint64_t block) {
    OutAlarmText out;
    // The output is filled with a non-zero byte first. An empty text or a number 0 in the result
    // must then have been written by the reader, and strnlen keeps the copy inside the array if no
    // terminator was written.
    std::memset(&out, 0x5A, sizeof out);
    std::uint32_t id = read(gl_AlarmTextsGet(mode, block, &out, kOwn)).id;
    return {id, out.number, std::string(out.text, strnlen(out.text, sizeof out.text))};
  }
  static OutAlarmText alarm(std::int32_t number, const char* text) {
    OutAlarmText a{};
    a.number = number;
    std::strncpy(a.text, text, sizeof a.text);
    return a;
  }
};

TEST_F(AlarmTexts, SixteenAlarmsOneByOneThenTheEnd) {
  message(b1, false, 61);
  // Texts are set for three of the sixteen alarms. The walk still has to deliver the others, with
  // an empty text, instead of skipping them.
  for (std::int32_t n : {1, 2, 16}) {
    OutAlarmText a = alarm(n, ("alarm " + std::to_string(n)).c_str());
    ASSERT_EQ(read(gl_AlarmTextSet(b1, &a, kOwn)).id, 0u);
  }
  std::vector<Delivered> got;
  got.push_back(next(MODE_FIRST, b1));
  // One first step and seventeen next steps: sixteen alarms, one answer that the end is reached
  // and one refusal. The sixteenth alarm already carries RES_LAST_ITEM along with its text.
  for (int i = 0; i < 17; ++i) got.push_back(next(MODE_NEXT, b1));
  ASSERT_EQ(got.size(), 18u);
  EXPECT_EQ(got[0], (Delivered{RES_OK, 1, "alarm 1"}));
  EXPECT_EQ(got[1], (Delivered{RES_OK, 2, "alarm 2"}));
  EXPECT_EQ(got[2], (Delivered{RES_OK, 3, ""}));
  EXPECT_EQ(got[15], (Delivered{RES_LAST_ITEM, 16, "alarm 16"}));
  // Past the sixteenth: the end without asking for a text id, then a refusal.
  EXPECT_EQ(got[16].id, RES_NO_ITEM);
  EXPECT_EQ(got[16].number, 0);
  EXPECT_EQ(got[17].id, RES_INVALID_VALUE);
  // A new walk starts over.
  EXPECT_EQ(next(MODE_FIRST, b1), (Delivered{RES_OK, 1, "alarm 1"}));
}

TEST_F(AlarmTexts, OneAlarmAndTheCurrentLanguage) {
  message(b1, true, 62);
  OutAlarmText a = alarm(0, "overheat");
  ASSERT_EQ(read(gl_AlarmTextSet(b1, &a, kOwn)).id, 0u);
  setLanguage(7);
  // Written under the same number 0 as the first text but in another language, so both must be
  // kept side by side. The walk below returns one or the other depending on the language set.
  OutAlarmText other = alarm(0, "Uebertemperatur");
  ASSERT_EQ(read(gl_AlarmTextSet(b1, &other, kOwn)).id, 0u);
  EXPECT_EQ(next(MODE_FIRST, b1), (Delivered{RES_LAST_ITEM, 0, "Uebertemperatur"}));
  EXPECT_EQ(next(MODE_NEXT, b1).id, RES_NO_ITEM);
  EXPECT_EQ(next(MODE_NEXT, b1).id, RES_INVALID_VALUE);
  setLanguage(SRV_LANGUAGE_DEFAULT);
  EXPECT_EQ(next(MODE_FIRST, b1), (Delivered{RES_LAST_ITEM, 0, "overheat"}));
  // A number the object does not carry: the server's refusal.
  OutAlarmText wrong = alarm(3, "x");
  auto w = read(gl_AlarmTextSet(b1, &wrong, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7);
}

TEST_F(AlarmTexts, ReaderAndWriterRefusals) {
  // No message object.
  EXPECT_EQ(next(MODE_FIRST, b2).id, RES_NO_ITEM);
  OutAlarmText a = alarm(1, "x");
  EXPECT_EQ(read(gl_AlarmTextSet(b2, &a, kOwn)).id, RES_NO_MESSAGE_OBJECT);
  // Not a block.
  EXPECT_EQ(next(MODE_FIRST, chart).id, RES_NOT_BLOCK);
  EXPECT_EQ(read(gl_AlarmTextSet(chart, &a, kOwn)).id, RES_NOT_BLOCK);
  // A message object without host object: numbers with empty texts; the
  // writer has nowhere to keep a text.
  message(b1, false, 0);
  EXPECT_EQ(next(MODE_FIRST, b1), (Delivered{RES_OK, 1, ""}));
  EXPECT_EQ(read(gl_AlarmTextSet(b1, &a, kOwn)).id, RES_NOT_FOUND);
  // Two host objects make the texts ambiguous.
  {
    tvtest::Tx tx;
    // Finds the message object made above by following the link from b1, since its id was not
    // kept. It has no host object yet, so two links have to be added to make the texts ambiguous.
    std::uint8_t cursor[16] = {};
    std::uint64_t m = 0;
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_BLOCK_MESSAGE, b1, cursor, &m)), 165u);
    OD host{0x1200002, 70, 0, 0, 0x1100001, 1};
    ASSERT_EQ(read(srv_LinkAdd(tx.h(), m, 0, SRV_HOST_LINK_ALARM_TEXTS, &host, nullptr, 0)).id, 0u);
    ASSERT_EQ(read(srv_LinkAdd(tx.h(), m, 0, SRV_HOST_LINK_ALARM_TEXTS, &host, nullptr, 0)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(next(MODE_FIRST, b1).id, RES_INVALID_VALUE);
  // A second message object.
  {
    tvtest::Tx tx;
    std::uint64_t m = 0;
    EXPECT_EQ(read(srv_MessageObjectCreate(tx.h(), b1, 0, &m)).id, RES_EXISTS);
  }
  // Walk modes.
  EXPECT_EQ(next(MODE_FIRST + 7, b2).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_AlarmTextsGet(MODE_FIRST, b1, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_AlarmTextSet(b1, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(AlarmTexts, TextsTakenBackWithTheirTransaction) {
  message(b1, false, 63);
  OutAlarmText a = alarm(4, "kept");
  ASSERT_EQ(read(gl_AlarmTextSet(b1, &a, kOwn)).id, 0u);
  {
    tvtest::Tx tx;
    OutAlarmText b = alarm(4, "dropped");
    ASSERT_EQ(read(gl_AlarmTextSet(b1, &b, tx.h())).id, 0u);
    tx.abort();
  }
  OutEDCAlarmV5_2 record;
  std::int32_t output = -1;
  ASSERT_EQ(read(gl_EDCAlarmReadV5_2(b1, &output, &record, kOwn)).id, 0u);
  // The array index is the alarm number less one, so alarm 4 is found at index 3.
  EXPECT_STREQ(record.alarms[3], "kept");
}

TEST_F(AlarmTexts, AlarmBlockRecordOfBlocksAndSfcCharts) {
  message(b1, false, 64);
  OutEDCAlarm in{};
  // A flag decides whether the text at the same index is written. Indexes 1 and 4 are flagged;
  // index 2 has a text but no flag, so it must stay empty when read back.
  in.flags[1] = 1;
  in.flags[4] = 1;
  std::strcpy(in.alarms[1], "second");
  std::strcpy(in.alarms[4], "fifth");
  std::strcpy(in.alarms[2], "not flagged");
  std::strcpy(in.text0, "not written");
  ASSERT_EQ(read(gl_EDCAlarmWrite(b1, &in, kOwn)).id, 0u);

  OutEDCAlarm old;
  std::int32_t output = -1;
  ASSERT_EQ(read(gl_EDCAlarmRead(b1, &output, &old, kOwn)).id, 0u);
  // The output is the number of alarms of the message object: 16 here, and 0 further down for b2,
  // which has none. Reading such a block succeeds, although writing to it is refused.
  EXPECT_EQ(output, 16);
  EXPECT_STREQ(old.text0, "B1");
  EXPECT_STREQ(old.alarms[1], "second");
  EXPECT_STREQ(old.alarms[4], "fifth");
  EXPECT_STREQ(old.alarms[2], "");
  EXPECT_EQ(old.flags[15], 1);
  EXPECT_EQ(old.values388[15], 16) << "the server's +308 array";

  OutEDCAlarmV5_2 now;
  // Reads what the older write call stored, so both record layouts have to lead to the same texts.
  ASSERT_EQ(read(gl_EDCAlarmReadV5_2(b1, &output, &now, kOwn)).id, 0u);
  EXPECT_STREQ(now.alarms[4], "fifth");
  EXPECT_EQ(now.values308[0], 1);

  // All flags 0: nothing written, the change still passed on.
  OutEDCAlarm none{};
  std::strcpy(none.alarms[1], "ignored");
  ASSERT_EQ(read(gl_EDCAlarmWrite(b1, &none, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EDCAlarmRead(b1, &output, &old, kOwn)).id, 0u);
  EXPECT_STREQ(old.alarms[1], "second");

  // An SFC chart: its body's message object.
  tvtest::SfcChart sfc = tvtest::makeSfcChart(plant.cpu, "S1");
  message(sfc.body, false, 65);
  OutEDCAlarmV5_2 sfcIn{};
  sfcIn.flags[0] = 1;
  std::strcpy(sfcIn.alarms[0], "step late");
  ASSERT_EQ(read(gl_EDCAlarmWriteV5_2(sfc.chart, &sfcIn, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EDCAlarmReadV5_2(sfc.chart, &output, &now, kOwn)).id, 0u);
  EXPECT_STREQ(now.alarms[0], "step late");

  // A function-block chart and other kinds are refused; a block without
  // message object has no alarm block to write.
  EXPECT_EQ(read(gl_EDCAlarmRead(chart, &output, &old, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_EDCAlarmWrite(chart, &in, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_EDCAlarmWriteV5_2(b1In1, &sfcIn, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_EDCAlarmWrite(b2, &in, kOwn)).id, RES_NO_MESSAGE_OBJECT);
  EXPECT_EQ(read(gl_EDCAlarmRead(b2, &output, &old, kOwn)).id, 0u);
  EXPECT_EQ(output, 0);
}

TEST_F(AlarmTexts, AFailedTextWriteStopsTheRest) {
  message(b1, false, 66);
  OutEDCAlarm in{};
  for (int n : {0, 1, 2}) {
    in.flags[n] = 1;
    std::strcpy(in.alarms[n], "t");
  }
  // The first of the three texts is written before the second one fails. Its absence afterwards
  // shows that the whole call is undone, not just the part that failed.
  morrin_ctl_FailCall("srv_AlarmTextUpdate", 2, RES_NO_MEMORY);
  auto w = read(gl_EDCAlarmWrite(b1, &in, kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 10);
  OutEDCAlarm old;
  std::int32_t output = 0;
  ASSERT_EQ(read(gl_EDCAlarmRead(b1, &output, &old, kOwn)).id, 0u);
  EXPECT_STREQ(old.alarms[0], "") << "the own transaction is aborted";
}

TEST_F(AlarmTexts, EditorsAnswerZeroOrMinusOne) {
  message(b1, false, 67);
  EXPECT_EQ(es_PVEdit(b1In1), 0);
  EXPECT_EQ(es_AlarmEdit(b1), 0);
  // The log was cleared in SetUp, so it holds exactly these two successful calls, in order and
  // with the id each editor was given.
  EXPECT_EQ(std::string(morrin_ctl_EditorLog()),
            "pv-edit " + std::to_string(b1In1) + "\nalarm-edit " + std::to_string(b1) + "\n");
  EXPECT_EQ(es_AlarmEdit(b1In1), -1);
  EXPECT_EQ(es_PVEdit(0), -1);
  // Whatever transaction the caller holds, each runs in its own.
  tvtest::Tx tx;
  EXPECT_EQ(es_PVEdit(b1), 0);
}

TEST_F(AlarmTexts, CountersOverBlocksChartsAndProjects) {
  message(b1, false, 68);
  message(b2, true, 0);
  GlBlockAttr mc{};
  // Both values are set on b2 alone, which makes it the one block that the first counter reports.
  mc.pair[1][0] = 1;
  mc.pair[1][1] = 1;
  ASSERT_EQ(read(gl_BlockAttrSet(b2, &mc, kOwn)).id, 0u);
  struct Case {
    std::uint64_t object;
    std::int32_t mcBlocks, blocks, alarmBlocks, alarms;
  } cases[] = {{b1, 0, 1, 1, 16}, {b2, 1, 1, 1, 1}, {chart, 1, 3, 2, 17}, {plant.cpu, 1, 3, 2, 17}};
  // A container adds up its blocks: b1 with sixteen alarms and b2 with one give 2 alarm blocks and
  // 17 alarms. The third block has no message object and counts only towards the 3 blocks. The CPU
  // gives the same sums as the chart.
  for (const Case& k : cases) {
    std::int32_t a = -1, b = -1;
    ASSERT_EQ(read(gl_M_cCounterGet(k.object, &a, &b, kOwn)).id, 0u);
    EXPECT_EQ(a, k.mcBlocks);
    EXPECT_EQ(b, k.blocks);
    ASSERT_EQ(read(gl_AlarmCounterGet(k.object, &a, &b, kOwn)).id, 0u);
    EXPECT_EQ(a, k.alarmBlocks);
    EXPECT_EQ(b, k.alarms);
  }
  std::int32_t n = -1;
  ASSERT_EQ(read(gl_ProjectM_cBlockCounterGet(plant.project, &n, kOwn)).id, 0u);
  EXPECT_EQ(n, 1) << "the count reaches the caller";
  ASSERT_EQ(read(gl_ProjectAlarmBlockCounterGet(plant.project, &n, kOwn)).id, 0u);
  EXPECT_EQ(n, 2);
  // Failures and refusals.
  auto w = read(gl_ProjectAlarmBlockCounterGet(chart, &n, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROJECT);
  EXPECT_EQ(w.location, 3);
  std::int32_t a = 0;
  EXPECT_EQ(read(gl_M_cCounterGet(chart, &a, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_ProjectM_cBlockCounterGet(plant.project, nullptr, kOwn)).id, RES_INVALID_VALUE);
  // With kOwn the function has to begin a transaction itself, so failing the first begin stops it
  // before it counts anything.
  morrin_ctl_FailCall("srv_TransactionBegin", 1, RES_NO_MEMORY);
  w = read(gl_ProjectM_cBlockCounterGet(plant.project, &n, kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(w.location, 10) << "a failed begin of the project counters";
}

}  // namespace
}  // namespace alarm_texts_test
