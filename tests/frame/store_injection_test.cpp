// Failure injection of the store and of the server through a run of arming,
// firing, clearing, counting and re-arming: every armed failure is met at the
// call it was armed for, whatever came before it, and counting goes on
// across shots that fire and across a reset.
#include <morrin/core/attributes.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/fixture.h"

namespace store_injection_test {
namespace {

using tvtest::Tx;

constexpr std::uint32_t kE1 = 0x60771, kE2 = 0x60772, kE3 = 0x60773;

// One library's control interface and two of its functions (0 and 1), each
// answering its error id.
struct Library {
  const char* name;
  void (*failCall)(const char*, int, std::uint32_t);
  void (*reset)();
  void (*counting)(int);
  const char* (*counts)();
  const char* functions[2];
};

// How often the counts list a function (0 when not listed).
std::uint64_t counted(const Library& lib, const char* fn) {
  const std::string text = lib.counts();
  const std::string head = std::string(fn) + " ";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, head.size(), head) == 0) return std::strtoull(text.c_str() + at + head.size(), nullptr, 10);
    at = end + 1;
  }
  return 0;
}

enum class Act { Arm, Reset, CountOn, CountOff, Call, Counted };
struct Step {
  Act act;
  int fn = 0;             // Arm, Call, Counted: which function
  int n = 0;              // Arm: nth call; Counted: the count
  std::uint32_t err = 0;  // Arm: the id to fail with; Call: the id met (0: the clean answer)
};

// The run, with the faults each step would expose: a shot that fires clearing
// the way for the other armed one or for counting, a reset that ends counting,
// counting switched off while a shot is armed.
const Step kRun[] = {
    {Act::Call, 0}, {Act::Call, 1},
    // A shot fires at its nth call and only then.
    {Act::Arm, 0, 2, kE1}, {Act::Call, 1}, {Act::Call, 0}, {Act::Call, 0, 0, kE1}, {Act::Call, 0},
    // Two armed: the first to fire leaves the other armed.
    {Act::Arm, 0, 1, kE1}, {Act::Arm, 1, 2, kE2}, {Act::Call, 0, 0, kE1}, {Act::Call, 1}, {Act::Call, 1, 0, kE2},
    {Act::Call, 1}, {Act::Call, 0},
    // Cleared before its call: never met.
    {Act::Arm, 0, 1, kE1}, {Act::Reset}, {Act::Call, 0}, {Act::Call, 0},
    // Counting: a shot fired meanwhile is counted and counting goes on.
    {Act::CountOn}, {Act::Call, 0}, {Act::Arm, 1, 1, kE2}, {Act::Call, 1, 0, kE2}, {Act::Call, 0},
    {Act::Counted, 0, 2}, {Act::Counted, 1, 1},
    // A reset disarms but counting goes on; re-armed, the shot is met.
    {Act::Arm, 0, 3, kE3}, {Act::Reset}, {Act::Call, 0}, {Act::Call, 0}, {Act::Call, 0}, {Act::Counted, 0, 5},
    {Act::Arm, 1, 1, kE1}, {Act::Call, 1, 0, kE1},
    // Counting switched off with a shot armed: the shot is still met.
    {Act::Arm, 0, 2, kE3}, {Act::CountOff}, {Act::Call, 0}, {Act::Call, 0, 0, kE3}, {Act::Call, 0},
    // On and off again with nothing armed, then armed afresh.
    {Act::CountOn}, {Act::CountOff}, {Act::Call, 1}, {Act::Arm, 1, 1, kE2}, {Act::Call, 1, 0, kE2}, {Act::Call, 1},
    // Counting anew starts from zero.
    {Act::CountOn}, {Act::Call, 1}, {Act::Counted, 0, 0}, {Act::Counted, 1, 1}, {Act::CountOff},
};

void run(const Library& lib, const std::function<std::uint32_t(int)>& call) {
  SCOPED_TRACE(lib.name);
  // The clean answers, taken before anything is armed.
  const std::uint32_t clean[2] = {call(0), call(1)};
  for (std::uint32_t c : clean) ASSERT_TRUE(c != kE1 && c != kE2 && c != kE3);
  int index = 0;
  for (const Step& s : kRun) {
    SCOPED_TRACE(::testing::Message() << "step " << index++);
    const char* fn = lib.functions[s.fn];
    switch (s.act) {
      case Act::Arm: lib.failCall(fn, s.n, s.err); break;
      case Act::Reset: lib.reset(); break;
      case Act::CountOn: lib.counting(1); break;
      case Act::CountOff: lib.counting(0); break;
      case Act::Call: EXPECT_EQ(call(s.fn), s.err ? s.err : clean[s.fn]) << fn; break;
      case Act::Counted: EXPECT_EQ(counted(lib, fn), std::uint64_t(s.n)) << fn; break;
    }
  }
}

class Injection : public tvtest::Fixture {
 protected:
  void TearDown() override {
    quassel_ctl_CallCounting(0);
    morrin_ctl_CallCounting(0);
    Fixture::TearDown();
  }
};

TEST_F(Injection, StoreFailuresAreMetAtTheirCallsThroughArmingCountingAndClearing) {
  const std::uint64_t block = object(OK_BLOCK, 40);
  Tx tx(TM_READ);
  const Library store{"store",
                      quassel_ctl_FailCall,
                      quassel_ctl_Reset,
                      quassel_ctl_CallCounting,
                      quassel_ctl_CallCounts,
                      {"tms_ObjectRead", "tms_PcLinkCount"}};
  run(store, [&](int fn) {
    const void* record = nullptr;
    std::uint32_t count = 0;
    return rms_ErrorIdGet(fn == 0 ? tms_ObjectRead(tx.h(), block, &record)
                                  : tms_PcLinkCount(tx.h(), LK_CONTENT, block, &count));
  });
}

TEST_F(Injection, ServerFailuresAreMetAtTheirCallsThroughArmingCountingAndClearing) {
  const std::uint64_t block = object(OK_BLOCK, 40);
  Tx tx(TM_READ);
  const Library server{"server",
                       morrin_ctl_FailCall,
                       morrin_ctl_Reset,
                       morrin_ctl_CallCounting,
                       morrin_ctl_CallCounts,
                       {"srv_ObjectCommentGet", "srv_ObjectCommentSet"}};
  // Without a text to fill or to set, both answer a refusal of their own.
  run(server, [&](int fn) {
    return rms_ErrorIdGet(fn == 0 ? srv_ObjectCommentGet(tx.h(), block, nullptr)
                                  : srv_ObjectCommentSet(tx.h(), block, nullptr));
  });
}

}  // namespace
}  // namespace store_injection_test
