// The library's lock leans to the one thread that has used it alone; other
// threads that come end that lean. These tests run each case in a new process
// (the lean is taken once per process), whose first thread uses the library
// alone before the others come, and check that no two calls ever overlap:
// callbacks note when two of them are inside at once and change a plain
// counter in steps, and every chart a call reports made is listed afterwards.
// The process exits with the number of the first check that failed.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace lock_handover_test {
namespace {

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

std::uint32_t idOf(TvResult r) { return static_cast<std::uint32_t>(gl_ErrorIdGet(r)); }

// What the calls of all threads share. inside counts the callbacks running
// at once (more than one is an overlap); counter is changed in steps that a
// second thread inside would interleave with.
struct Shared {
  std::uint64_t cpu = 0;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> failures{0};
  std::atomic<int> made{0};
  long counter = 0;
  std::atomic<long> counted{0};
};

Shared* g_shared = nullptr;

// Creates a chart of a name that no other call uses; true when made.
bool createChart(std::uint64_t cpu, TvTransaction t) {
  static std::atomic<int> next{0};
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::snprintf(in.name, sizeof in.name, "L%d", next.fetch_add(1));
  in.kind = 1;
  TvObjectId chart = 0;
  return idOf(gl_ChartCreate(cpu, 0, &in, &chart, t)) == 0;
}

// A callback under the library's lock: notes an overlap, changes the counter
// in steps and calls back into the library on its thread (a change in the
// callback's transaction and a read).
std::int32_t guarded(TvTransaction t, void*) {
  Shared& s = *g_shared;
  if (s.inside.fetch_add(1) != 0) ++s.overlaps;
  long seen = s.counter;
  std::this_thread::yield();
  s.counter = seen + 1;
  ++s.counted;
  if (createChart(s.cpu, t))
    ++s.made;
  else
    ++s.failures;
  OutChart rec{};
  TvObjectId first = 0;
  std::uint32_t e = idOf(gl_ChartsGet(MODE_FIRST, s.cpu, rec, first, t));
  if (e != 0 && e != RES_LAST_CHART) ++s.failures;
  s.inside.fetch_sub(1);
  return 0;
}

// One round of a thread: a callback in its own transaction, a change in its
// own transaction, and a read step.
void round(int i) {
  Shared& s = *g_shared;
  if (idOf(gl_DoTransaction(guarded, nullptr, kOwn)) != 0) ++s.failures;
  if (i % 2 == 0) {
    if (createChart(s.cpu, kOwn))
      ++s.made;
    else
      ++s.failures;
  }
  OutChart rec{};
  TvObjectId chart = 0;
  std::uint32_t e = idOf(gl_ChartsGet(MODE_FIRST, s.cpu, rec, chart, kOwn));
  if (e != 0 && e != RES_LAST_CHART) ++s.failures;
}

// The number of charts of the CPU, walked inside one call; -1 when the walk fails.
int chartCount(std::uint64_t cpu) {
  struct Walk {
    std::uint64_t cpu;
    int n;
  } walk{cpu, -1};
  TvResult r = gl_DoTransactionV6_1(
      [](TvTransaction t, void* user) -> std::int32_t {
        auto* w = static_cast<Walk*>(user);
        OutChart rec{};
        TvObjectId chart = 0;
        std::set<TvObjectId> seen;
        for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
          std::uint32_t e = idOf(gl_ChartsGet(mode, w->cpu, rec, chart, t));
          if (e == RES_NO_CHART) break;
          if (e != 0 && e != RES_LAST_CHART) return 0;
          seen.insert(chart);
          if (e == RES_LAST_CHART) break;
        }
        w->n = static_cast<int>(seen.size());
        return 0;
      },
      &walk, TM_READ, kOwn);
  return idOf(r) == 0 ? walk.n : -1;
}

// The checks that end every case: 0 when all held, else 10 + the number of
// the first that failed.
int settled(Shared& s, long rounds) {
  if (s.overlaps) return 11;
  if (s.failures) return 12;
  if (s.counted != rounds || s.counter != rounds) return 13;
  if (chartCount(s.cpu) != s.made) return 14;
  if (quassel_ctl_OpenTransactions() != 0) return 15;
  return 0;
}

// Starts the process's library use on this thread alone: the lock leans to it.
bool startAlone(Shared& s) {
  g_shared = &s;
  std::uint64_t project = tvtest::makeProject("Lean");
  s.cpu = tvtest::makeCpu(project, "CPU1", 0);
  return s.cpu != 0;
}

// Runs the first thread's callback while the others start: they come while
// the lock leans to it and it is inside.
struct Arrival {
  int threads;
  int rounds;
};

int othersArriveWhileTheFirstIsInside(int threads, int rounds) {
  Shared s;
  if (!startAlone(s)) return 1;
  std::vector<std::thread> others;
  struct Start {
    std::vector<std::thread>* others;
    int threads, rounds;
  } start{&others, threads, rounds};
  TvResult r = gl_DoTransaction(
      [](TvTransaction t, void* user) -> std::int32_t {
        auto* st = static_cast<Start*>(user);
        for (int k = 1; k < st->threads; ++k)
          st->others->emplace_back([rounds = st->rounds] {
            for (int i = 0; i < rounds; ++i) round(i);
          });
        // Still inside (nested entries on the lean) while they wait.
        for (int i = 0; i < 20; ++i) guarded(t, nullptr);
        return 0;
      },
      &start, kOwn);
  if (idOf(r) != 0) return 2;
  for (int i = 0; i < rounds; ++i) round(i);
  for (std::thread& t : others) t.join();
  return settled(s, long{threads} * rounds + 20);
}

class LockHandover : public tvtest::Fixture {};

TEST_F(LockHandover, ThreadsThatComeWhileTheFirstIsInsideNeverOverlapIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (Arrival a : {Arrival{2, 300}, Arrival{4, 150}, Arrival{8, 80}}) {
    SCOPED_TRACE(a.threads);
    EXPECT_EXIT(std::_Exit(othersArriveWhileTheFirstIsInside(a.threads, a.rounds)), ::testing::ExitedWithCode(0), "");
  }
}

// Threads that call a few times and exit, one after the other, so that a new
// thread gets the thread pointer of one that has gone (the lock's mark); half
// way a long-lived thread starts calling as well.
int churn() {
  Shared s;
  g_shared = &s;
  constexpr int kThreads = 64;
  constexpr int kRounds = 3;
  // The first thread of the library is not the process's first: the lean
  // goes to a thread that exits.
  std::thread([&s] {
    if (!startAlone(s)) ++s.failures;
  }).join();
  if (s.failures) return 1;
  std::set<pthread_t> marks;
  int reused = 0;
  std::atomic<bool> hammering{false};
  std::thread hammer;
  long hammered = 0;
  for (int k = 0; k < kThreads; ++k) {
    if (k == kThreads / 2) {
      hammering = true;
      hammer = std::thread([&] {
        for (; hammering; ++hammered) round(static_cast<int>(hammered));
      });
    }
    pthread_t self{};
    std::thread([&self] {
      self = pthread_self();
      for (int i = 0; i < kRounds; ++i) round(i);
    }).join();
    if (!marks.insert(self).second) ++reused;
  }
  hammering = false;
  hammer.join();
  // The case needs a thread that came back on a gone thread's pointer.
  if (reused == 0) return 2;
  return settled(s, long{kThreads} * kRounds + hammered);
}

TEST_F(LockHandover, ThreadsThatCallOnceAndExitNeverOverlapTheOthers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(churn()), ::testing::ExitedWithCode(0), "");
}

// Fork. The child, one thread, calls the library again and exits with the
// checks' number (a child that hangs is ended by an alarm set right after the
// fork); the parent then goes on with its threads.
int childCalls(Shared& s) {
  if (!createChart(s.cpu, kOwn)) return 3;
  ++s.made;
  OutChart rec{};
  TvObjectId chart = 0;
  std::uint32_t e = idOf(gl_ChartsGet(MODE_FIRST, s.cpu, rec, chart, kOwn));
  if (e != 0 && e != RES_LAST_CHART) return 4;
  return chartCount(s.cpu) == s.made ? 0 : 5;
}

// The child's exit: 0 when it exited with 0, else 20 + its code (or 40 + the signal).
int childEnd(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 20;
  if (WIFSIGNALED(status)) return 40 + WTERMSIG(status);
  return WEXITSTATUS(status) ? 20 + WEXITSTATUS(status) : 0;
}

// Whether the thread of the given id waits in the kernel for a futex.
bool waitsOnFutex(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return in >> number && number == SYS_futex;
}

std::thread* g_childThread = nullptr;  // a thread the child of a fork starts

enum class Fork {
  ByTheLeaningThreadOutside,  // the lock leans to the forking thread
  ByAnotherThread,            // it leans to a thread that goes on in the parent only
  InsideWhileAnotherWaits,    // the leaning thread forks in a callback while another thread waits to enter
  InsideByTheWord,            // the lean was revoked; a thread forks in a callback, holding the word
};

int forkCase(Fork how) {
  Shared s;
  if (how == Fork::ByAnotherThread) {
    g_shared = &s;
    std::thread([&s] {
      if (!startAlone(s)) ++s.failures;
    }).join();
    if (s.failures) return 1;
  } else if (!startAlone(s)) {
    return 1;
  }
  if (how == Fork::InsideByTheWord) {
    std::thread([] { round(0); }).join();  // ends the lean
    pid_t child = -1;
    TvResult r = gl_DoTransaction(
        [](TvTransaction t, void* user) -> std::int32_t {
          guarded(t, nullptr);
          pid_t& c = *static_cast<pid_t*>(user);
          c = fork();
          if (c == 0) {
            // Still inside the call in the child: a thread the child starts
            // waits for the call to return.
            alarm(10);
            ++g_shared->inside;
            g_childThread = new std::thread([] { round(0); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --g_shared->inside;
          }
          return 0;
        },
        &child, kOwn);
    // The child leaves the callback and its call as the parent does, then calls again.
    if (child == 0) {
      g_childThread->join();
      std::_Exit(idOf(r) != 0 ? 6 : s.overlaps || s.failures ? 7 : childCalls(s));
    }
    if (idOf(r) != 0) return 2;
    if (int e = childEnd(child)) return e;
    std::thread other([] {
      for (int i = 0; i < 20; ++i) round(i);
    });
    for (int i = 0; i < 20; ++i) round(i);
    other.join();
    return settled(s, 1 + 1 + 40);
  }
  if (how != Fork::InsideWhileAnotherWaits) {
    pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      std::_Exit(childCalls(s));
    }
    if (int e = childEnd(pid)) return e;
    std::thread other([] {
      for (int i = 0; i < 50; ++i) round(i);
    });
    for (int i = 0; i < 50; ++i) round(i);
    other.join();
    return settled(s, 100);
  }
  struct Inside {
    std::thread waiter;
    std::atomic<pid_t> waiterTid{0};
    pid_t child = -1;
  } inside;
  TvResult r = gl_DoTransaction(
      [](TvTransaction, void* user) -> std::int32_t {
        auto* in = static_cast<Inside*>(user);
        in->waiter = std::thread([in] {
          in->waiterTid = static_cast<pid_t>(syscall(SYS_gettid));
          round(0);
        });
        while (!in->waiterTid || !waitsOnFutex(in->waiterTid)) std::this_thread::yield();
        in->child = fork();
        if (in->child == 0) alarm(10);
        return 0;
      },
      &inside, kOwn);
  if (inside.child == 0) std::_Exit(idOf(r) == 0 ? childCalls(s) : 6);
  if (idOf(r) != 0) return 2;
  inside.waiter.join();
  if (int e = childEnd(inside.child)) return e;
  for (int i = 1; i < 20; ++i) round(i);
  return settled(s, 20);
}

TEST_F(LockHandover, AChildOfAForkCallsTheLibraryAndTheParentGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (Fork how : {Fork::ByTheLeaningThreadOutside, Fork::ByAnotherThread, Fork::InsideWhileAnotherWaits,
                   Fork::InsideByTheWord}) {
    SCOPED_TRACE(static_cast<int>(how));
    EXPECT_EXIT(std::_Exit(forkCase(how)), ::testing::ExitedWithCode(0), "");
  }
}

// A fork while another thread holds the lock, inside a long callback. The
// forking thread (the first thread, or a thread of its own) forks once the
// holder is inside; the holder stays inside until the forking thread waits
// for the lock or its fork has returned, then leaves. The child calls the
// library and exits; the parent goes on with its threads.
enum class Held {
  OnTheLean,           // the lock leans to the holder, the only thread that used it
  ByTheWord,           // the lean was revoked before: the holder holds the word
  WhileAnotherWaits,   // held by the word while another thread waits on it
};
enum class Forker { FirstThread, OwnThread };

struct HeldFork {
  Held held;
  Forker forker;
};

struct Holding {
  std::atomic<bool> inside{false};
  std::atomic<pid_t> forkerTid{0};
  std::atomic<bool> forkReturned{false};
};

// Forks (the child calls the library and exits) and waits for the child:
// 0 when it exited with 0.
int forkAndCheck(Shared& s, Holding& h) {
  while (!h.inside) std::this_thread::yield();
  h.forkerTid = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    std::_Exit(childCalls(s));
  }
  h.forkReturned = true;
  return pid < 0 ? 7 : childEnd(pid);
}

int forkWhileHeld(HeldFork c) {
  Shared s;
  g_shared = &s;
  if (c.held == Held::OnTheLean) {
    // The holder's thread is the library's first: the first thread stays out.
  } else if (!startAlone(s)) {
    return 1;
  }
  Holding h;
  auto hold = [&] {
    if (c.held == Held::OnTheLean && !startAlone(s)) ++s.failures;
    if (c.held != Held::OnTheLean) round(0);  // this thread revokes the lean
    TvResult r = gl_DoTransaction(
        [](TvTransaction t, void* user) -> std::int32_t {
          auto* hd = static_cast<Holding*>(user);
          guarded(t, nullptr);
          hd->inside = true;
          // Stays inside until the forking thread waits for the lock (or,
          // where the fork does not wait, has forked), ten seconds at most.
          for (int i = 0; i < 10000; ++i) {
            pid_t f = hd->forkerTid;
            if (hd->forkReturned || (f && waitsOnFutex(f))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return 0;
        },
        &h, kOwn);
    if (idOf(r) != 0) ++s.failures;
  };
  std::thread holder(hold);
  std::thread waiter;
  std::atomic<pid_t> waiterTid{0};
  if (c.held == Held::WhileAnotherWaits) {
    while (!h.inside) std::this_thread::yield();
    // One call, whose chart is counted inside its callback: a fork that
    // lands between two calls of a round would copy a chart made but not
    // yet counted.
    waiter = std::thread([&] {
      waiterTid = static_cast<pid_t>(syscall(SYS_gettid));
      if (idOf(gl_DoTransaction(guarded, nullptr, kOwn)) != 0) ++s.failures;
    });
    while (!waiterTid || !waitsOnFutex(waiterTid)) std::this_thread::yield();
  }
  int e = 0;
  if (c.forker == Forker::FirstThread) {
    e = forkAndCheck(s, h);
  } else {
    std::thread([&] { e = forkAndCheck(s, h); }).join();
  }
  holder.join();
  if (waiter.joinable()) waiter.join();
  if (e) return e;
  long rounds = c.held == Held::OnTheLean ? 1 : 2;  // the holder's callback (and its round)
  if (c.held == Held::WhileAnotherWaits) ++rounds;
  std::thread other([] {
    for (int i = 0; i < 20; ++i) round(i);
  });
  for (int i = 0; i < 20; ++i) round(i);
  other.join();
  return settled(s, rounds + 40);
}

TEST_F(LockHandover, AForkWhileAnotherThreadHoldsTheLockWaitsForItAndTheChildCalls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (Held held : {Held::OnTheLean, Held::ByTheWord, Held::WhileAnotherWaits})
    for (Forker forker : {Forker::FirstThread, Forker::OwnThread}) {
      SCOPED_TRACE(::testing::Message() << "held " << static_cast<int>(held) << ", forker " << static_cast<int>(forker));
      EXPECT_EXIT(std::_Exit(forkWhileHeld({held, forker})), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace lock_handover_test
