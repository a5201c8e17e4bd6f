#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/thread/Thread.h"

using namespace std::chrono_literals;

namespace {

// Runs until released (or stopped), counting its runs.
class GatedThread : public Thread {
 public:
  ~GatedThread() override { Stop(); }

  void Release() { released_ = true; }
  bool WaitUntilIdle() {
    for (int i = 0; i < 1000 && running_; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    return !running_;
  }
  bool IsRunning() const { return running_; }

  std::atomic<int> runs{0};
  std::atomic<int> stops{0};

 protected:
  void Run() override {
    ++runs;
    while (running_ && !released_) {
      std::this_thread::sleep_for(1ms);
    }
  }
  void OnStop() override { ++stops; }

 private:
  std::atomic<bool> released_{false};
};

}  // namespace

TEST(ThreadTest, StartWhileRunningDoesNothing) {
  GatedThread thread;
  thread.Start();
  const auto handle = thread.GetNativeHandle();
  thread.Start();
  EXPECT_EQ(thread.GetNativeHandle(), handle);
  thread.Release();
  ASSERT_TRUE(thread.WaitUntilIdle());
  EXPECT_EQ(thread.runs, 1);
}

TEST(ThreadTest, StartsAgainAfterRunReturned) {
  GatedThread thread;
  thread.Release();
  thread.Start();
  ASSERT_TRUE(thread.WaitUntilIdle());
  thread.Start();
  ASSERT_TRUE(thread.WaitUntilIdle());
  EXPECT_EQ(thread.runs, 2);
}

TEST(ThreadTest, StopCallsOnStopAndJoins) {
  GatedThread thread;
  EXPECT_EQ(thread.GetNativeHandle(), static_cast<Thread::NativeHandle>(-1));
  thread.Start();
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.stops, 1);
  EXPECT_EQ(thread.GetNativeHandle(), static_cast<Thread::NativeHandle>(-1));
  thread.Stop();  // no thread: OnStop is not called again
  EXPECT_EQ(thread.stops, 1);
}
