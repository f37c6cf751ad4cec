// The library's process-wide lock: re-entrant for the thread that holds it,
// exclusive against every other thread.
#include "gl_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace serial_lock_test {
namespace {

using namespace std::chrono_literals;

// A second thread waits until the holder has left every nested entry, and
// then goes on.
TEST(SerialLock, ASecondThreadWaitsUntilTheHolderLeavesEveryEntry) {
  std::atomic<bool> entered{false};
  std::thread other;
  {
    talvex::Serial outer;
    {
      talvex::Serial inner;  // the holder enters again without waiting
      other = std::thread([&] {
        talvex::Serial s;
        entered = true;
      });
      std::this_thread::sleep_for(50ms);
      EXPECT_FALSE(entered);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);  // the outer entry still holds it
  }
  other.join();
  EXPECT_TRUE(entered);
}

// Threads that take the lock (some entries nested) and change a plain counter
// under it lose no change.
TEST(SerialLock, ThreadsUnderTheLockLoseNoChange) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 5000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&counter, k] {
      for (int i = 0; i < kRounds; ++i) {
        talvex::Serial s;
        if ((i + k) % 3 == 0) {
          talvex::Serial nested;
          long seen = counter;
          std::this_thread::yield();
          counter = seen + 1;
        } else {
          ++counter;
        }
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
}  // namespace serial_lock_test
