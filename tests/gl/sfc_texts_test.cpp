// SFC texts out and back: names of steps and transitions and OS comments of
// comparisons exported one per call and imported from the exchange record.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <records/seq.h>
#include <records/step.h>
#include <records/transition.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"

namespace sfc_texts_test {
namespace {

using tvtest::read;
// Runs the text export and import of SFC elements against a fresh database. The fixture builds one
// sequence with steps, transitions and two commented comparisons, and exportAll repeats the
// one-per-call export until it stops answering RES_OK. The import tests copy an exported record,
// change a field and hand it back, then read the element again or compare quassel_ctl_Dump from
// before and after. Records are matched to elements by the surrogate, the object id as decimal
// text.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace rec = talvex::rec;

// The record pointer is fetched inside a write transaction, handed to the callback, and the commit
// comes last. ASSERT_EQ returns from this function when the object can't be written, so the
// callback is not run and nothing is committed.
template <typename Write>
void edit(std::uint64_t id, Write write) {
  tvtest::Tx tx;
  void* p = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &p)), 0u);
  write(p);
  tx.commit();
}

// Looks at every byte of the record, padding included, so one byte left from the 0x5A fill in
// exportAll is enough to give false.
bool allZero(const OutTextAttributes& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (p[i]) return false;
  return true;
}

// Uses EXPECT_EQ because ASSERT_EQ cannot stand in a function that returns a value. The record
// starts zeroed, so the name has an end even if the call fills nothing.
std::string stepName(std::uint64_t step) {
  OutStepAttr a{};
  EXPECT_EQ(read(sfc_StepAttributesGet(step, &a, kOwn)).id, RES_OK);
  return a.name;
}

class SfcTexts : public tvtest::FreshDatabase {
 protected:
  // One step and one transition are added here, yet the export is expected to give three steps and
  // two transitions: makeSfcChart brings the rest. The order matters, as each element is made with
  // the id of the one before it.
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
    edit(sfc.sequence, [](void* p) { rec::seq::name.set(p, "MAIN"); });
    s2 = tvtest::addStep(sfc.sequence, sfc.transition);
    t2 = tvtest::addTransition(sfc.sequence, s2);
    // With both a name and a number set, the exported label is expected to be FILL and not 2.
    edit(s2, [](void* p) {
      rec::step::name.set(p, "FILL");
      rec::step::number.set(p, 2);
    });
    // Only a number is set, so the exported label falls back to 7, and the comparison below this
    // transition carries the same label.
    edit(t2, [](void* p) { rec::transition::number.set(p, 7); });
    std::uint64_t condition = tvtest::addCondition(t2);
    std::uint64_t expression = tvtest::addExpression(condition, 1, 0);
    comparison = tvtest::addComparison(expression, 1, 0);
    tvtest::setComment(comparison, "level high");
    // The second comparison hangs below a trigger instead of a transition, which is why its
    // exported label is expected to be empty.
    trigger = tvtest::addTrigger(sfc.sequence, "TRG");
    std::uint64_t tc = tvtest::addCondition(trigger);
    std::uint64_t te = tvtest::addExpression(tc, 1, 0);
    triggerComparison = tvtest::addComparison(te, 1, 0);
    tvtest::setComment(triggerComparison, "trigger text");
  }
  // Gives the records in export order. If codes is passed, it gets the result of each call, the
  // final one included: seven elements give eight codes, the last RES_NO_ITEM. A failure ends the
  // loop just as the end does, so a caller that must tell them apart has to look at codes.
  std::vector<OutTextAttributes> exportAll(std::uint64_t start, std::vector<std::uint32_t>* codes = nullptr) {
    std::vector<OutTextAttributes> out;
    // The limit of 50 calls keeps an export that never reports its end from hanging the test.
    for (int mode = MODE_FIRST, n = 0; n < 50; mode = MODE_NEXT, ++n) {
      OutTextAttributes r;
      // The fill makes leftovers visible: a record the final call did not clear would fail the
      // allZero check.
      std::memset(&r, 0x5A, sizeof r);
      std::uint32_t code = read(gl_TextAttributesExport(mode, start, &r, kOwn)).id;
      if (codes) codes->push_back(code);
      if (code != RES_OK) {
        EXPECT_TRUE(allZero(r));
        break;
      }
      out.push_back(r);
    }
    return out;
  }
  // The result points into the vector passed in, so that vector must outlive it and stay
  // unchanged. Null means that no record carries this id.
  const OutTextAttributes* find(const std::vector<OutTextAttributes>& all, std::uint64_t id) {
    std::string s = std::to_string(id);
    // The loop variable must be a reference, since its address is returned; a copy would be gone
    // after the loop.
    for (const auto& r : all)
      if (s == r.surrogate) return &r;
    return nullptr;
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  std::uint64_t s2 = 0, t2 = 0, comparison = 0, trigger = 0, triggerComparison = 0;
};

TEST_F(SfcTexts, TheExportGivesStepsThenTransitionsThenComparisonsThenEnds) {
  std::vector<std::uint32_t> codes;
  auto all = exportAll(plant.cpu, &codes);
  // Stops the test on a wrong count, because the loop below indexes the seven entries of kinds by
  // the size of the export.
  ASSERT_EQ(all.size(), 7u) << "3 steps, 2 transitions, 2 comparisons";
  EXPECT_EQ(codes.back(), RES_NO_ITEM);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
  const std::int32_t kinds[] = {3, 3, 3, 4, 4, 5, 5};
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].elementKind, kinds[i]) << i;
    EXPECT_EQ(all[i].containerKind, 2) << i;
    EXPECT_STREQ(all[i].sequenceName, "MAIN") << i;
    EXPECT_STRNE(all[i].containerName, "") << i;
  }
  const OutTextAttributes* step = find(all, s2);
  ASSERT_NE(step, nullptr);
  EXPECT_STREQ(step->label, "FILL");
  EXPECT_STREQ(step->name, "FILL");
  EXPECT_STREQ(step->text, "");
  const OutTextAttributes* transition = find(all, t2);
  ASSERT_NE(transition, nullptr);
  EXPECT_STREQ(transition->label, "7") << "no name: its number";
  EXPECT_STREQ(transition->name, "");
  const OutTextAttributes* cmp = find(all, comparison);
  ASSERT_NE(cmp, nullptr);
  EXPECT_STREQ(cmp->text, "level high");
  EXPECT_STREQ(cmp->label, "7") << "the label of its transition";
  EXPECT_STREQ(cmp->name, "");
  const OutTextAttributes* tcmp = find(all, triggerComparison);
  ASSERT_NE(tcmp, nullptr);
  EXPECT_STREQ(tcmp->text, "trigger text");
  EXPECT_STREQ(tcmp->label, "") << "under a trigger";
  // Started from the chart instead of the CPU: the same controller.
  EXPECT_EQ(exportAll(sfc.chart).size(), 7u);
}

TEST_F(SfcTexts, AControllerWithoutSfcGivesNoItemAndMustBeStarted) {
  // The fixture's SFC chart is still in the database, so an empty export here also shows that the
  // walk keeps to the controller it was started from.
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  std::vector<std::uint32_t> codes;
  EXPECT_TRUE(exportAll(other.cpu, &codes).empty());
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{RES_NO_ITEM}));
  // After the end, MODE_NEXT stays at the end.
  OutTextAttributes r;
  EXPECT_EQ(read(gl_TextAttributesExport(MODE_NEXT, other.cpu, &r, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_TextAttributesExport(7, other.cpu, &r, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(SfcTexts, AnExportedRecordWithANewNameOrTextIsImported) {
  auto all = exportAll(plant.cpu);
  OutTextAttributes step = *find(all, s2);
  std::strcpy(step.name, "DRAIN");
  ASSERT_EQ(read(gl_TextAttributesImport(plant.cpu, &step, kOwn)).id, RES_OK);
  EXPECT_EQ(stepName(s2), "DRAIN");
  // The same record again changes nothing and succeeds.
  ASSERT_EQ(read(gl_TextAttributesImport(sfc.chart, &step, kOwn)).id, RES_OK);
  EXPECT_EQ(stepName(s2), "DRAIN");
  // An empty name clears it.
  step.name[0] = '\0';
  ASSERT_EQ(read(gl_TextAttributesImport(plant.cpu, &step, kOwn)).id, RES_OK);
  // Reads the length in the stored record itself, which shows that the name is really empty there.
  tvtest::Tx tx(TM_READ);
  const void* p = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), s2, &p)), 0u);
  EXPECT_EQ(rec::step::name.length(p), 0u);
  tx.abort();

  OutTextAttributes cmp = *find(all, comparison);
  std::strcpy(cmp.text, "level very high");
  ASSERT_EQ(read(gl_TextAttributesImport(plant.cpu, &cmp, kOwn)).id, RES_OK);
  // The vector from before holds copies, so the new text can show only in a fresh export.
  auto again = exportAll(plant.cpu);
  EXPECT_STREQ(find(again, comparison)->text, "level very high");
}

TEST_F(SfcTexts, HostileOrStaleRecordsAreRefusedWithoutAChange) {
  std::uint64_t s3 = tvtest::addStep(sfc.sequence, t2);
  // Puts the name OTHER into the same sequence, which the first case below then tries to give to
  // s2.
  edit(s3, [](void* p) { rec::step::name.set(p, "OTHER"); });
  auto all = exportAll(plant.cpu);
  const OutTextAttributes step = *find(all, s2);
  const OutTextAttributes cmp = *find(all, comparison);
  // This controller must exist before the dump is taken, or its creation would count as a change
  // in every case.
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  std::string before = quassel_ctl_Dump();

  struct Case {
    const char* what;
    OutTextAttributes record;
    std::uint64_t start;
    std::uint32_t code;
  };
  std::vector<Case> cases;
  // A start of 0 stands for plant.cpu, so only the case with another controller names its own.
  auto add = [&](const char* what, OutTextAttributes r, std::uint32_t code, std::uint64_t start = 0) {
    cases.push_back({what, r, start ? start : plant.cpu, code});
  };
  OutTextAttributes r = step;
  std::strcpy(r.name, "OTHER");
  add("a sibling's name", r, RES_NAME_IN_USE);
  r = step;
  // 17 letters, one more than the name may have.
  std::strcpy(r.name, "ABCDEFGHIJKLMNOPQ");
  add("a name over 16 bytes", r, RES_INVALID_VALUE);
  r = step;
  std::strcpy(r.name, "A/B");
  add("a name the check refuses", r, 0x1000A);
  r = step;
  std::memset(r.name, 'N', sizeof r.name);
  add("a name without an end", r, RES_INVALID_VALUE);
  r = step;
  std::memset(r.text, 'T', sizeof r.text);
  add("a text without an end", r, RES_INVALID_VALUE);
  r = step;
  std::strcpy(r.text, "text");
  add("a step with a text", r, 0x100C5);
  r = cmp;
  std::strcpy(r.name, "NAME");
  add("a comparison with a name", r, 0x100C5);
  r = step;
  // Begins with digits on purpose: a conversion that stops at the first letter would take it as
  // object 12.
  std::strcpy(r.surrogate, "12abc");
  add("a surrogate that is no number", r, RES_INVALID_VALUE);
  r = step;
  std::strcpy(r.surrogate, std::to_string(sfc.sequence).c_str());
  add("a sequence", r, RES_WRONG_KIND);
  r = step;
  // The name itself is new and short enough, so the refusal comes from the start in the other
  // controller.
  std::strcpy(r.name, "ELSEWHERE");
  add("an element of another controller", r, RES_INVALID_VALUE, other.cpu);
  for (const Case& k : cases) {
    EXPECT_EQ(read(gl_TextAttributesImport(k.start, &k.record, kOwn)).id, k.code) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what;
  }
  EXPECT_EQ(stepName(s2), "FILL");

  // A deleted element.
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_LEleDeepDelete(tx.h(), comparison)), 0u);
    tx.commit();
  }
  OutTextAttributes gone = cmp;
  std::strcpy(gone.text, "new");
  EXPECT_EQ(read(gl_TextAttributesImport(plant.cpu, &gone, kOwn)).id, RES_OBJECT_GONE);
}

TEST_F(SfcTexts, AFailingWriteLeavesTheElementAsItWas) {
  auto all = exportAll(plant.cpu);
  OutTextAttributes cmp = *find(all, comparison);
  std::strcpy(cmp.text, "changed");
  std::string before = quassel_ctl_Dump();
  // Makes the first call of srv_VarStringSet fail, so the import breaks off while storing the
  // text; the equal dump then shows that nothing of it was kept.
  morrin_ctl_FailCall("srv_VarStringSet", 1, RES_NO_MEMORY);
  auto w = read(gl_TextAttributesImport(plant.cpu, &cmp, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 18);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace sfc_texts_test
