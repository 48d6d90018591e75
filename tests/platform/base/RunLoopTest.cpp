#include <sched.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"
#include "base/Threads.h"
#include "base/testing/TestEnvironment.h"

namespace {

class RunLoopTest : public base::testing::TestEnvironment {};

TEST_F(RunLoopTest, PostedTasksRunInOrderOnALaterTurnAndTimersAtTheirDueTimes) {
  auto& loop = base::RunLoop::main();
  std::vector<std::string> order;
  loop.performAfter(nullptr, 0.5, [&] { order.push_back("perform@0.5 t=" + std::to_string(base::Clock::now())); });
  auto repeating = base::Timer::scheduled(0.2, true, [&](base::Timer&) { order.push_back("tick"); });
  auto once = base::Timer::scheduled(0.3, false, [&](base::Timer&) { order.push_back("once"); });
  loop.post([&] {
    order.push_back("a");
    loop.post([&] { order.push_back("c"); });
  });
  loop.post([&] { order.push_back("b"); });
  EXPECT_TRUE(order.empty()) << "posting never runs the task inside the call";

  runFor(0.65);
  repeating->invalidate();
  runFor(1.0);

  std::vector<std::string> expected = {"a", "b", "c", "tick", "once", "tick", "perform@0.5 t=0.500000", "tick"};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(repeating->isValid());
  EXPECT_FALSE(once->isValid());
  EXPECT_NEAR(base::Clock::now(), 1.65, 1e-9);
}

TEST_F(RunLoopTest, CancelPerformsDropsOnlyThoseAimedAtTheTarget) {
  auto& loop = base::RunLoop::main();
  int a = 0, b = 0;
  int targetA, targetB;
  loop.performAfter(&targetA, 0.05, [&] { ++a; });
  loop.performAfter(&targetA, 1.0, [&] { ++a; });
  loop.performAfter(&targetB, 0.05, [&] { ++b; });
  loop.cancelPerforms(&targetA);
  runFor(2);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(RunLoopTest, TimerKeepsWhatItCapturesUntilInvalidated) {
  auto target = std::make_shared<int>(7);
  std::weak_ptr<int> weak = target;
  auto timer = base::Timer::scheduled(20.0, true, [target](base::Timer&) { ++*target; });
  target.reset();
  runFor(45);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(*weak.lock(), 9);
  timer->invalidate();
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, ATimerAimedAtATargetNeitherKeepsItNorOutlivesIt) {
  auto& loop = base::RunLoop::main();
  struct Target {
    int ticks = 0;
  };
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> watch = target;
  auto timer = base::Timer::scheduled<Target>(1.0, true, target, [](Target& t, base::Timer&) { ++t.ticks; });
  EXPECT_EQ(loop.scheduledTimerCount(), 1u);
  loop.runFor(2.05);
  EXPECT_EQ(target->ticks, 2);
  target.reset();
  EXPECT_TRUE(watch.expired()) << "the scheduled timer must not hold its target";
  EXPECT_TRUE(timer->isValid()) << "it notices at its next firing";
  loop.runFor(1.0);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop.scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, InvalidatingATimerFromItsOwnFireIsSafe) {
  int fired = 0;
  base::Timer::scheduled(1.0, true, [&](base::Timer& t) {
    ++fired;
    t.invalidate();
  });
  runFor(5);
  EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, WorkerSyncToMainRunsWhileMainDrivesTheLoop) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> workerDone{false};
  base::async(base::Queue::Default, [&] {
    base::sync(base::Queue::Main, [&] { ranOnMain = base::isMainThread(); });
    workerDone = true;
  });
  EXPECT_TRUE(runUntil([&] { return workerDone.load(); }, 10));
  EXPECT_TRUE(ranOnMain);
}

TEST_F(RunLoopTest, ShutdownLetsGoOfWorkersWaitingToSyncToMain) {
  // A worker that asks main for something just as the program ends: the main thread joins the
  // workers and runs the loop no more. Before, the two waited on each other for good.
  std::atomic<int> waiting{0};
  std::atomic<int> ranOnMain{0};
  for (int i = 0; i < 2; ++i) {
    base::async(base::Queue::Default, [&] {
      ++waiting;
      base::sync(base::Queue::Main, [&] { ++ranOnMain; });
    });
  }
  while (waiting < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::atomic<bool> ended{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 2000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) {
      std::fprintf(stderr, "shutdown still joins a worker waiting for main after 20 s\n");
      std::_Exit(1);
    }
  });
  base::shutdown();
  ended = true;
  watchdog.join();
  EXPECT_EQ(ranOnMain, 0);
  // The dropped blocks are never run later, and syncs work again afterwards.
  base::RunLoop::main().runUntilIdle(0.2);
  EXPECT_EQ(ranOnMain, 0);
  std::atomic<bool> workerDone{false};
  base::async(base::Queue::Default, [&] {
    base::sync(base::Queue::Main, [&] { ++ranOnMain; });
    workerDone = true;
  });
  EXPECT_TRUE(runUntil([&] { return workerDone.load(); }, 10));
  EXPECT_EQ(ranOnMain, 1);
}

TEST_F(RunLoopTest, SyncToMainFromMainRunsInline) {
  bool ran = false;
  base::sync(base::Queue::Main, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

// A started thread runs its body free to use every processor the process may (it is only put
// off its creator's to start), also when the process is held to fewer of them.
TEST_F(RunLoopTest, AStartedThreadMayRunWhereverItsProcessMay) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<cpu_set_t> masks;
  cpu_set_t two;
  CPU_ZERO(&two);
  int added = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && added < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++added;
    }
  }
  masks.push_back(before);
  masks.push_back(two);
  for (const cpu_set_t& mask : masks) {
    ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    bool ran = false;
    std::thread t = base::startThread([&] {
      sched_getaffinity(0, sizeof seen, &seen);
      ran = true;
    });
    t.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(CPU_EQUAL(&seen, &mask)) << CPU_COUNT(&seen) << " of " << CPU_COUNT(&mask) << " processors";
  }
  sched_setaffinity(0, sizeof before, &before);
}

TEST_F(RunLoopTest, GroupWaitReturnsAfterEveryBlock) {
  base::DispatchGroup group;
  std::atomic<int> done{0};
  for (int i = 0; i < 3; ++i) {
    group.async(base::Queue::High, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++done;
    });
  }
  group.wait();
  EXPECT_EQ(done.load(), 3);
}

TEST_F(RunLoopTest, GroupWaitFromAWorkerDoesNotStarveThePool) {
  // Many workers each waiting on a group of their own must all finish.
  std::atomic<int> finished{0};
  for (int w = 0; w < 12; ++w) {
    base::async(base::Queue::Default, [&] {
      base::DispatchGroup g;
      for (int i = 0; i < 3; ++i) g.async(base::Queue::High, [] {});
      g.wait();
      ++finished;
    });
  }
  EXPECT_TRUE(runUntil([&] { return finished.load() == 12; }, 10));
}

TEST_F(RunLoopTest, RunUntilIdleWaitsForDispatchedWorkAndItsPostBack) {
  bool back = false;
  base::async(base::Queue::Default, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    base::postOnMain([&] { back = true; });
  });
  runUntilIdle();
  EXPECT_TRUE(back);
}

TEST_F(RunLoopTest, APacedRunKeepsToItsLengthWhileWorkStaysOutstanding) {
  // A transfer that never ends (a server that stalls), as the activity it reports.
  int marker = 0;
  base::addActivitySource(&marker, [] { return 1; });
  std::vector<double> fired;
  for (double at : {0.1, 0.2, 0.3})
    base::RunLoop::main().performAfter(nullptr, at, [&fired] { fired.push_back(base::Clock::now()); });
  const auto started = std::chrono::steady_clock::now();
  const double from = base::Clock::now();
  base::RunLoop::main().runForPaced(0.4);
  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  base::removeActivitySource(&marker);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_NEAR(base::Clock::now() - from, 0.4, 1e-9);
  // Not a measurement: an unpaced run waits 30 s for the outstanding work at every timer.
  EXPECT_LT(realSeconds, 10.0);
}

TEST_F(RunLoopTest, WorkThatKeepsTricklingInStretchesNeitherAPacedRunNorASettle) {
  // A transfer answering a byte at a time: its events keep the main loop's queue from ever
  // running dry, for far longer (20 s) than either run may take.
  std::atomic<bool> stop{false}, ranOut{false};
  std::atomic<int> pending{0};
  std::thread trickle([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop && std::chrono::steady_clock::now() < until) {
      if (pending < 50) {
        ++pending;
        base::postOnMain([&pending] { --pending; });
      } else {
        std::this_thread::yield();
      }
    }
    ranOut = !stop;
  });
  const double from = base::Clock::now();
  base::RunLoop::main().runForPaced(0.3);
  EXPECT_NEAR(base::Clock::now() - from, 0.3, 1e-9);
  expectErrorLog("still busy");
  base::RunLoop::main().runUntilIdle(0.3);
  // Both returned while the trickle still ran.
  EXPECT_FALSE(ranOut.load());
  stop = true;
  trickle.join();
  base::RunLoop::main().runUntilIdle();
}

// A task that posts the next as it runs (a peer's requests, each bringing the next) keeps the
// queue from ever running dry: a turn of the loop still ends, leaving the rest to run next in
// their order, and a timer due meanwhile waits for the tasks posted before it; once the end is
// asked for, every drain stops after the task it runs, and the tasks left keep their order.
TEST_F(RunLoopTest, AFeedWithoutPauseHoldsNeitherATurnNorTheEnd) {
  auto& loop = base::RunLoop::main();
  std::vector<std::string> ran;
  int fed = 0;
  bool feeding = true;
  std::function<void()> feed;
  feed = [&] {
    ran.push_back("feed " + std::to_string(fed++));
    if (feeding) loop.post(feed);
  };
  loop.post(feed);
  loop.performAfter(nullptr, 0, [&] { ran.push_back("perform"); });
  // Hang checks, not measurements: the turn used to run for as long as the feed lasted.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop.runOnce(0));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_GT(fed, 1) << "a turn runs what its tasks post";
  EXPECT_TRUE(loop.hasReadyTasks());
  EXPECT_EQ(std::count(ran.begin(), ran.end(), "perform"), 0) << "the timer went before a task posted earlier";
  EXPECT_TRUE(loop.runOnce(0));
  EXPECT_EQ(ran.back(), "feed " + std::to_string(fed - 1));

  loop.requestEnd();
  for (int turn = 0; turn < 3; ++turn) {
    const int before = fed;
    EXPECT_TRUE(loop.runOnce(0));
    EXPECT_EQ(fed, before + 1) << "turn " << turn;
  }
  // The drivers that wait look at the end first: they run nothing.
  const int before = fed;
  loop.runUntilIdle();
  loop.runFor(1);
  EXPECT_FALSE(loop.runUntil([] { return false; }, 30));
  EXPECT_EQ(fed, before);
  EXPECT_TRUE(loop.hasReadyTasks());

  // The feed stops: what it left runs, then the timer.
  feeding = false;
  while (loop.runOnce(0)) {
  }
  std::vector<std::string> expected;
  for (int i = 0; i < fed; ++i) expected.push_back("feed " + std::to_string(i));
  expected.push_back("perform");
  EXPECT_EQ(ran, expected);
}

}  // namespace
