#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "presenter/slideshow/SlideLibraryWorker.h"

namespace {

// Holds the worker inside a call until released.
class Blocker {
 public:
  SlideLibraryWorker::Call Call() {
    return [this] {
      entered_.set_value();
      released_.wait();
      return 0;
    };
  }
  void WaitEntered() { entered_.get_future().wait(); }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

SlideLibraryWorker::Timing Quick(long waitMs) { return {waitMs, 1, 10}; }

TEST(SlideLibraryWorkerTest, AFailedCallIsTriedTenMoreTimesAndAnyOtherResultEndsTheTries) {
  struct Case {
    const char* name;
    std::vector<int> results;  // what the call gives on each try; the last one repeats
    int expected;
    int calls;
  } cases[] = {
      {"success at once", {4}, 4, 1},
      {"busy twice, then done", {-3, -3, 0}, 0, 3},
      {"another failure is not tried again", {-2}, -2, 1},
      {"busy throughout", {-3}, -3, 11},
  };
  SlideLibraryWorker worker(Quick(10000));
  for (const Case& c : cases) {
    int calls = 0;
    int result = worker.WaitExecute(
        [&] {
          int index = std::min<int>(calls++, static_cast<int>(c.results.size()) - 1);
          return c.results[index];
        },
        true);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

TEST(SlideLibraryWorkerTest, AWaiterGivesUpWithMinusThreeAndATaskPastItsDeadlineIsDroppedUnrun) {
  SlideLibraryWorker worker(Quick(200));
  Blocker blocker;
  worker.PostExecute(blocker.Call(), false);
  blocker.WaitEntered();
  std::atomic<bool> expiringRan{false};
  std::atomic<bool> lastingRan{false};
  EXPECT_EQ(worker.WaitExecute([&] { expiringRan = true; return 1; }, true), SlideLibraryWorker::kFailed);
  worker.PostExecute([&] { lastingRan = true; return 1; }, false);
  blocker.Release();
  EXPECT_EQ(worker.WaitExecute([] { return 7; }, false), 7);
  EXPECT_FALSE(expiringRan) << "a task past its deadline ran";
  EXPECT_TRUE(lastingRan) << "a task without a deadline was dropped";
}

TEST(SlideLibraryWorkerTest, ACallThatEndsAfterItsWaiterGaveUpWritesOnlyIntoItsOwnBuffers) {
  SlideLibraryWorker worker(Quick(100));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto buffer = std::make_shared<std::vector<char>>(1040, '\0');
  EXPECT_EQ(worker.WaitExecute(
                [buffer, released] {
                  released.wait();
                  buffer->assign(buffer->size(), 'x');
                  return 0;
                },
                false),
            SlideLibraryWorker::kFailed);
  std::weak_ptr<std::vector<char>> watch = buffer;
  buffer.reset();
  release.set_value();
  EXPECT_EQ(worker.WaitExecute([] { return 1; }, false), 1);
  EXPECT_TRUE(watch.expired()) << "the task kept its buffer after it ran";
}

TEST(SlideLibraryWorkerTest, AFullQueueMakesThePosterWaitForRoom) {
  SlideLibraryWorker worker(Quick(60000));
  Blocker blocker;
  worker.PostExecute(blocker.Call(), false);
  blocker.WaitEntered();
  std::atomic<int> ran{0};
  for (size_t i = 0; i < SlideLibraryWorker::kCapacity; ++i) worker.PostExecute([&] { return ++ran; }, false);
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    worker.PostExecute([&] { return ++ran; }, false);
    posted = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(posted) << "a task was queued beyond the capacity";
  blocker.Release();
  poster.join();
  EXPECT_EQ(worker.WaitExecute([&] { return ran.load(); }, false), static_cast<int>(SlideLibraryWorker::kCapacity) + 1);
}

}  // namespace
