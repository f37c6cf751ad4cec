// The library's process-wide lock: re-entrant for the thread that holds it,
// exclusive against every other thread.
#include "gl_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

// A process whose one thread has used the lock alone: the lock leans to that
// thread until a second thread comes. The second thread waits while the first
// is inside (also in a nested entry), the first then waits while the second
// holds it, and afterwards both exclude each other. Run in a new process (the
// lean is taken once per process), which exits with the number of the check
// that failed.
// The checks of the test below, in the process the test makes: 0 when all
// held, else the number of the first that failed.
int leanHandOver() {
  { talvex::Serial first; }
  { talvex::Serial second; }  // leans to this thread from here on
  std::atomic<bool> entered{false}, leaving{false};
  std::thread other;
  {
    talvex::Serial outer;
    talvex::Serial inner;
    other = std::thread([&] {
      talvex::Serial s;
      entered = true;
      std::this_thread::sleep_for(100ms);
      leaving = true;
    });
    std::this_thread::sleep_for(50ms);
    if (entered) return 1;
  }
  while (!entered) std::this_thread::yield();
  {
    talvex::Serial again;  // waits for the other thread to leave
    if (!leaving) return 2;
  }
  other.join();
  long counter = 0;
  auto add = [&counter] {
    for (int i = 0; i < 20000; ++i) {
      talvex::Serial s;
      long seen = counter;
      if (i % 64 == 0) std::this_thread::yield();
      counter = seen + 1;
    }
  };
  std::thread a(add);
  add();
  a.join();
  return counter == 40000 ? 0 : 3;
}

TEST(SerialLock, ASecondThreadEndsTheLeanOfTheFirstWithoutOverlap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(leanHandOver()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace serial_lock_test
