// The data version a program keeps, set by the server for a client
// (srv_DataVersionSet): every object of the program answers it, through the
// library's reader and the server's number, until the transaction is undone;
// other programs keep their own.
#include <string>

#include <talvex/gl.h>
#include <talvex/platform/server.h>

#include <morrin.h>
#include <morrin/blocks/blocks.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"

namespace data_version_set_test {
namespace {

using tvtest::read;

// Sets a program's data version and reads it back in two forms, as text through the library and as
// a number through the server. Both helpers take the object to ask, so the CPU, a chart and a
// block of one plant can be compared, while a second plant shows that the change stays within one
// program. The readers use transactions of their own, so each set is committed or aborted before
// its result is read.
class DataVersionSet : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    other = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    block = tvtest::makeBlock(chart, type, "B1");
  }
  std::string text(std::uint64_t object) {
    char out[81] = {};
    EXPECT_EQ(read(gl_DataVersionGet(object, out, TV_OWN_TRANSACTION)).id, 0u);
    return out;
  }
  std::uint16_t number(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::uint16_t version = 0;
    EXPECT_EQ(read(srv_DataVersionGet(tx.h(), object, &version, nullptr)).id, 0u);
    tx.commit();
    return version;
  }
  tvtest::Plant plant, other;
  std::uint64_t type = 0, chart = 0, block = 0;
};

TEST_F(DataVersionSet, EveryObjectOfTheProgramAnswersTheVersionKept) {
  EXPECT_EQ(text(block), "V8.0.5");
  struct Case {
    bool byProgram;
    std::uint16_t version;
    const char* text;
  };
  // The thousands digit is the first part of the text, the hundreds digit the second, and the last
  // two digits the third without a leading zero: 6999 reads V6.9.99 and 5105 reads V5.1.5.
  // byProgram switches the target, as the set accepts the program as well as its CPU.
  for (const Case& c : {Case{false, 6999, "V6.9.99"}, Case{true, 5105, "V5.1.5"}, Case{false, 8005, "V8.0.5"},
                        Case{true, 7000, "V7.0.0"}}) {
    {
      tvtest::Tx tx;
      const std::uint64_t target = c.byProgram ? tvtest::programOfCpu(plant.cpu) : plant.cpu;
      ASSERT_EQ(read(srv_DataVersionSet(tx.h(), target, c.version)).id, 0u) << c.version;
      tx.commit();
    }
    for (std::uint64_t object : {plant.cpu, chart, block}) {
      EXPECT_EQ(text(object), c.text) << c.version;
      EXPECT_EQ(number(object), c.version);
    }
    EXPECT_EQ(text(other.cpu), "V8.0.5") << "another program keeps its own";
  }
  // An abort takes the version back.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_DataVersionSet(tx.h(), plant.cpu, 6000)).id, 0u);
    tx.abort();
  }
  // The last version committed in the loop was 7000, so that is what the abort returns to.
  EXPECT_EQ(text(block), "V7.0.0");
}

TEST_F(DataVersionSet, ARefusalKeepsTheVersion) {
  {
    tvtest::Tx tx;
    // Moves the version off the one a new plant starts with, so that the final check tells a kept
    // version from a reset one.
    ASSERT_EQ(read(srv_DataVersionSet(tx.h(), plant.cpu, 6999)).id, 0u);
    tx.commit();
  }
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint16_t version;
    std::uint32_t answer;
  };
  // The object rows carry a valid version and the version rows a valid object, so each row has one
  // reason for refusal. 999 and 10000 lie just outside the accepted range.
  const Case cases[] = {
      {"a chart", chart, 7000, RES_NOT_CPU},
      {"a block", block, 7000, RES_NOT_CPU},
      {"no object", 0, 7000, RES_NOT_CPU},
      {"below 1000", plant.cpu, 999, RES_INVALID_VALUE},
      {"above 9999", plant.cpu, 10000, RES_INVALID_VALUE},
      {"zero", plant.cpu, 0, RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_DataVersionSet(tx.h(), c.object, c.version)).id, c.answer) << c.what;
    // Committed even after a refusal, so a change made in spite of it would last and show in the
    // final checks.
    tx.commit();
  }
  // A read transaction does not change it.
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_NE(read(srv_DataVersionSet(tx.h(), plant.cpu, 7000)).id, 0u);
    tx.abort();
  }
  EXPECT_EQ(text(block), "V6.9.99");
  EXPECT_EQ(number(plant.cpu), 6999);
}

}  // namespace
}  // namespace data_version_set_test
