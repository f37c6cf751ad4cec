// The SFC accesses of the parameter types of SFC types: every operand of an
// SFC type fed by a parameter type's equipment-module partner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/em_binding.h>
#include <records/em_para_type.h>
#include <records/para_type.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/items.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/sfc_logic.h"

namespace para_type_accesses_test {
namespace {

using tvtest::read;
// Checks lst_SfcParaTypesWithSfcAccessesTravers, which walks a CPU and calls back once for each
// use of an EM-bound parameter type in an SFC type. The fixture builds an SFC type with one
// sequence and binds its parameter type PT to an EM parameter type; useInSteps then adds one
// writing and one reading operand. The callback copies what it gets into g_seen and returns
// g_answer, so a test sets g_answer before the walk and reads g_seen after it.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Holds copies of both records, so the checks after the walk do not depend on the pointers passed
// to the callback.
struct Access {
  OutAccessParaType type;
  OutAccess access;
};
// The callback takes no context argument, so its results and its answer go through globals. They
// outlive a test, which is why SetUp resets both.
std::vector<Access> g_seen;
int g_answer = 0;

// Answer 0 lets the walk go on; the second test shows how 1, 2 and 9 end it.
int collect(OutAccessParaType* p, OutAccess* a) {
  g_seen.push_back({*p, *a});
  return g_answer;
}

class ParaTypeAccessWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_seen.clear();
    g_answer = 0;
    plant = tvtest::makePlant(CF_Y5);
    typeName = tvtest::uniqueName("ST");
    sfcType = tvtest::makeBlockType(plant.cpu, typeName.c_str(), {{"PT", SRV_DT_REAL}, {"PLAIN", SRV_DT_REAL}}, {});
    {
      // The block scope ends this transaction before the helpers below go on to build the
      // sequence.
      tvtest::Tx tx;
      void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), sfcType, &r)).id, 0u);
      talvex::rec::block_type::typeClass.set(r, 1);
      tx.commit();
    }
    pt = tvtest::paraTypeOf(sfcType, "PT");
    sequence = tvtest::addSequence(sfcType);
    std::vector<std::uint64_t> elements = tvtest::elementsOf(sequence);
    // Guards the indexes below: the first element is the start step, the second the transition.
    // The third is not used.
    ASSERT_EQ(elements.size(), 3u);
    start = elements[0];
    transition = elements[1];
    // The text "Speed" and the kind 3 come back as emText and category in the access records.
    binding = bindToEm(pt, "Speed", 3);
  }

  // Binds a parameter type to a new EM parameter type of a kind, as the EM
  // data of block types keeps it: the EM parameter type holds a binding object
  // tied to the parameter type, whose kind byte reads 2.
  std::uint64_t bindToEm(std::uint64_t paraType, const char* emName, std::uint8_t kind) {
    namespace ep = talvex::rec::em_para_type;
    // The checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
    // All objects and links are committed together.
    tvtest::Tx tx;
    std::uint64_t em = 0, b = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_EM_PARA_TYPE, ep::kSize, sfcType, &em)).id, 0u);
    void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), em, &r)).id, 0u);
    ep::emText.set(r, emName);
    ep::paraKind.set(r, kind);
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_EM_BINDING, talvex::rec::em_binding::kSize, em, &b)).id, 0u);
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_EM_BLOCK_PARA, b, 0, em, 0)).id, 0u);
    EXPECT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_EM_BLOCK_PARA, b, paraType)).id, 0u);
    // Fetches the record of the parameter type into r, which until now pointed to the EM parameter
    // type's record.
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), paraType, &r)).id, 0u);
    talvex::rec::para_type::typeKind.set(r, 2);
    tx.commit();
    // The binding, not the EM parameter type, is returned, because the operands are wired to it.
    return b;
  }
  // The start step's action assigns 1.5 to an operand fed by the binding; the
  // transition's condition reads another.
  void useInSteps() {
    // The action type 2 given here is what the first test reads back as actionType.
    std::uint64_t statement = tvtest::addStatement(tvtest::addAction(start, 2), 0);
    tvtest::wire(binding, tvtest::addOperand(sfcType, statement, 1, SRV_DT_REAL));
    tvtest::addConstant(sfcType, statement, SRV_DT_REAL, "1.5");
    std::uint64_t comparison =
        tvtest::addComparison(tvtest::addExpression(tvtest::addCondition(transition), 0, 0), 1, 0);
    // Same source as the operand in the action, so one binding yields two accesses.
    tvtest::wire(binding, tvtest::addOperand(sfcType, comparison, 1, SRV_DT_REAL));
  }

  tvtest::Plant plant;
  std::string typeName;
  std::uint64_t sfcType = 0, pt = 0, sequence = 0, start = 0, transition = 0, binding = 0;
};

TEST_F(ParaTypeAccessWalk, WritingAndReadingOperandsOfTheEmPartner) {
  useInSteps();
  ASSERT_EQ(read(lst_SfcParaTypesWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  // PLAIN has no partner and adds nothing; the two entries are PT's write in the step and its read
  // in the transition.
  ASSERT_EQ(g_seen.size(), 2u);
  for (const Access& x : g_seen) {
    EXPECT_STREQ(x.type.name, "PT");
    EXPECT_EQ(x.type.category, 3);  // the EM parameter type's kind
    EXPECT_EQ(std::string(x.type.typeName), typeName);
    EXPECT_EQ(x.type.typeByte, 1);  // an input
    EXPECT_STREQ(x.type.emText, "Speed");
    EXPECT_EQ(x.access.accessorKind, 4);
    // For a type, chartId carries the id of the SFC type itself.
    EXPECT_EQ(x.access.chartId, sfcType);
    EXPECT_STREQ(x.access.accessor.operand.path, "");
  }
  const auto& w = g_seen[0].access;
  EXPECT_EQ(w.accessKind, 2);
  EXPECT_EQ(w.accessor.operand.topologyKind, 0);
  EXPECT_STREQ(w.accessor.operand.elementName, "Start step");
  EXPECT_EQ(w.accessor.operand.actionType, 2);
  EXPECT_STRNE(w.accessor.operand.valueText, "");
  // Searched for as a part, so the text may hold more than the constant.
  EXPECT_NE(std::string(w.accessor.operand.valueText).find("1.5"), std::string::npos) << w.accessor.operand.valueText;
  const auto& r = g_seen[1].access;
  EXPECT_EQ(r.accessKind, 1);
  EXPECT_EQ(r.accessor.operand.topologyKind, 1);
  // A read assigns nothing, so there is no value text.
  EXPECT_STREQ(r.accessor.operand.valueText, "");
}

TEST_F(ParaTypeAccessWalk, NoOperandsOrNoPartnerGiveNoCallbackAndAnswersEndTheWalk) {
  // Bound but used by no operand; PLAIN has no partner at all.
  EXPECT_EQ(read(lst_SfcParaTypesWithSfcAccessesTravers(plant.cpu, collect, kOwn)).id, RES_OK);
  // The binding alone is not an access: without operands the walk succeeds and never calls back.
  EXPECT_TRUE(g_seen.empty());

  useInSteps();
  const struct {
    int answer;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 21}, {2, RES_ABORTED, 22}, {9, RES_INVALID_VALUE, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g_seen.clear();
    g_answer = c.answer;
    tvtest::Word w = read(lst_SfcParaTypesWithSfcAccessesTravers(plant.cpu, collect, kOwn));
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
    // Two accesses exist, so a single entry proves that the walk stopped at the first answer.
    EXPECT_EQ(g_seen.size(), 1u);
  }
  // g_answer is still 9, so a walk that reached the callback would end at location 23 instead of
  // 3.
  tvtest::Word w = read(lst_SfcParaTypesWithSfcAccessesTravers(sfcType, collect, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 3);
}

}  // namespace
}  // namespace para_type_accesses_test
