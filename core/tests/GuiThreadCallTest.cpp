#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/gui/GuiThreadCall.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"

namespace {

using corvane::test::OffscreenApp;
using corvane::test::PumpUntil;

constexpr std::chrono::milliseconds kShortLimit{50};

TEST(GuiThreadCallTest, AWorkerGetsItsWorkDoneOnTheGuiThread) {
  QApplication& app = OffscreenApp();
  std::atomic<bool> done{false};
  bool ran = false;
  const QThread* where = nullptr;
  int answer = 0;
  std::thread worker([&] {
    ran = GuiThreadCall::Run("test", [&] {
      where = QThread::currentThread();
      answer = 42;
    });
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(ran);
  EXPECT_EQ(where, app.thread());
  EXPECT_EQ(answer, 42);
}

TEST(GuiThreadCallTest, WorkTheBusyGuiThreadDidNotBeginInTimeNeverRuns) {
  OffscreenApp();
  std::atomic<int> runs{0};
  bool ran = true;
  // The GUI thread (this one) runs no event loop until the worker has given up.
  std::thread worker([&] { ran = GuiThreadCall::Run("test", [&] { ++runs; }, kShortLimit); });
  worker.join();
  EXPECT_FALSE(ran);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(runs.load(), 0);
}

TEST(GuiThreadCallTest, WorkBegunInTimeIsWaitedForToItsEnd) {
  OffscreenApp();
  std::atomic<bool> done{false};
  std::atomic<bool> finishedWork{false};
  bool ran = false;
  // Long enough for this thread to begin the work however loaded the machine; the work outlasts it.
  const std::chrono::milliseconds limit(500);
  std::thread worker([&] {
    ran = GuiThreadCall::Run(
        "test",
        [&] {
          std::this_thread::sleep_for(limit * 2);
          finishedWork = true;
        },
        limit);
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(finishedWork);
}

TEST(GuiThreadCallTest, OnTheGuiThreadItRunsAtOnce) {
  OffscreenApp();
  int runs = 0;
  EXPECT_TRUE(GuiThreadCall::Run("test", [&] { ++runs; }, std::chrono::milliseconds(0)));
  EXPECT_TRUE(GuiThreadCall::RunToEnd("test", [&] { ++runs; }));
  EXPECT_EQ(runs, 2);
}

TEST(GuiThreadCallTest, WorkWaitedForToItsEndIsGivenUpWhenTheEventLoopEnds) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the application's event loop ends for good
  QApplication& app = OffscreenApp();
  std::atomic<int> runs{0};
  // The loop ends at its first turn, before it could get to the worker's call.
  QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  std::atomic<bool> done{false};
  bool ran = true;
  std::thread worker([&] {
    ran = GuiThreadCall::RunToEnd("test", [&] { ++runs; });
    done = true;
  });
  QApplication::exec();
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(ran);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(runs.load(), 0);
  // Asked once the loop has ended, it is not even queued.
  std::thread late([&] { ran = GuiThreadCall::RunToEnd("test", [&] { ++runs; }); });
  late.join();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(ran);
  EXPECT_EQ(runs.load(), 0);
}

}  // namespace
