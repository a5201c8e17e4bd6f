#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "libs/socket/AddressResolve.h"
#include "libs/socket/ClientThreadGroup.h"
#include "libs/socket/PeriodicTask.h"
#include "libs/socket/ThreadGroupImpl.h"

using namespace SocketNamespace;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

template <class Predicate>
bool WaitUntil(Predicate predicate, milliseconds limit = milliseconds(20000)) {
  const auto deadline = steady_clock::now() + limit;
  while (!predicate()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(ThreadGroupTest, RunsHandlersOnOneThreadAndSurvivesAThrowingHandler) {
  ThreadGroupImpl group;
  ASSERT_TRUE(group.IsRunning());
  std::atomic<int> ran{0};
  std::thread::id first, second;
  boost::asio::post(group.IoService(), [&] {
    first = std::this_thread::get_id();
    throw std::runtime_error("handler fault");
  });
  boost::asio::post(group.IoService(), [&] {
    second = std::this_thread::get_id();
    EXPECT_TRUE(group.InThisThread());
    ++ran;
  });
  ASSERT_TRUE(WaitUntil([&] { return ran == 1; }));
  EXPECT_EQ(first, second);
  EXPECT_FALSE(group.InThisThread());

  group.Stop();
  EXPECT_FALSE(group.IsRunning());
  ASSERT_TRUE(group.Start());
  boost::asio::post(group.IoService(), [&] { ++ran; });
  EXPECT_TRUE(WaitUntil([&] { return ran == 2; }));
}

TEST(ThreadGroupTest, ClientThreadGroupIsOneForTheProcess) {
  ThreadGroupImpl* seen[4] = {};
  std::thread threads[4];
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&seen, i] { seen[i] = &GetClientThreadGroup(); });
  for (auto& t : threads) t.join();
  for (auto* group : seen) EXPECT_EQ(group, &GetClientThreadGroup());
  EXPECT_TRUE(GetClientThreadGroup().IsRunning());
}

TEST(ThreadGroupTest, TheClientGroupsThreadsEndAtExitBeforeWhatCameAheadOfItIsTornDown) {
  // In a process of its own (the program again, running only this case), whose group is new.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // What the process set up before its first client (a log, say) is torn down after this.
        static ThreadGroupImpl* group = nullptr;
        std::atexit([] { std::_Exit(group->IsRunning() ? 1 : 0); });
        group = &GetClientThreadGroup();
        std::atomic<bool> ran{false};
        boost::asio::post(group->IoService(), [&ran] { ran = true; });
        if (!WaitUntil([&ran] { return ran.load(); })) std::_Exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(PeriodicTaskTest, RunsEachIntervalAndStopEndsTheWaitAtOnce) {
  PeriodicTask task;
  task.SetInterval(20);
  std::atomic<int> runs{0};
  // The third run sets a long interval, which takes effect with the next wait: no wait of the
  // short interval is still under way once the third run is counted, so three is the count, and
  // stopping ends the long wait without another run.
  task.Start([&] {
    if (++runs == 3) task.SetInterval(60000);
  });
  ASSERT_TRUE(WaitUntil([&] { return runs >= 3; }));
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(runs, 3) << "the long interval did not take effect";
  const auto stopAt = steady_clock::now();
  task.Stop();
  EXPECT_FALSE(task.IsRunning());
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(runs, 3);
  EXPECT_LT(steady_clock::now() - stopAt, milliseconds(20000));
}

TEST(PeriodicTaskTest, AThrowingTaskKeepsRunning) {
  PeriodicTask task;
  task.SetInterval(10);
  std::atomic<int> runs{0};
  task.Start([&] {
    ++runs;
    throw std::runtime_error("task fault");
  });
  EXPECT_TRUE(WaitUntil([&] { return runs >= 3; }));
}

TEST(PeriodicTaskTest, RestartAfterStopRunsOneChainOnly) {
  PeriodicTask task;
  task.SetInterval(30);
  std::atomic<int> runs{0};
  task.Start([&] { ++runs; });
  task.Stop();
  task.Start([&] { ++runs; });
  std::this_thread::sleep_for(milliseconds(500));
  // One chain runs about 16 times in 500 ms; two would run about twice as often.
  EXPECT_LE(runs, 20);
  EXPECT_GE(runs, 1);
}

TEST(ResolveAddressTest, ResolvesHostColonPortAndRefusesTextWithoutPort) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::endpoint endpoint;
  ASSERT_TRUE(ResolveAddress(io, "127.0.0.1:39172", endpoint));
  EXPECT_EQ(endpoint.address().to_string(), "127.0.0.1");
  EXPECT_EQ(endpoint.port(), 39172);
  EXPECT_EQ(EndpointToString(endpoint), "127.0.0.1:39172");

  EXPECT_FALSE(ResolveAddress(io, "localhost", endpoint));
  // Split at the first ':', so an IPv6 literal does not come through this form.
  EXPECT_FALSE(ResolveAddress(io, "::1:80", endpoint));
  EXPECT_FALSE(ResolveAddress(io, "127.0.0.1:notaport", endpoint));

  ASSERT_TRUE(ResolveAddress(io, "127.0.0.1", "8080", endpoint));
  EXPECT_EQ(endpoint.port(), 8080);
  EXPECT_EQ(EndpointToString(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("::1"), 7)), "[::1]:7");
}

TEST(ResolveAddressTest, PortTextHasDigitsOnly) {
  EXPECT_EQ(PortToString(39172), "39172");
  EXPECT_EQ(PortToString(0), "0");
}
