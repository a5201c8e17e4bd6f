#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/compositing/CompositorWatch.h"
#include "tests/support/XvfbDisplay.h"
// After gtest: Xlib's macros clash with its names.
#include "tests/support/CompositeManager.h"

namespace {

using platform::compositing::CompositorWatch;

// The states a watch reported, in order, with a bounded wait for the next one.
class Reports {
 public:
  void Add(bool composited) {
    std::lock_guard<std::mutex> guard(lock_);
    seen_.push_back(composited);
    changed_.notify_all();
  }
  std::vector<bool> WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(30), [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<bool> seen_;
};

class CompositorWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed() || !corvane::test::CompositeManager::Installed()) {
      GTEST_SKIP() << "Xvfb or xcompmgr is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("640x480"));
  }

  corvane::test::XvfbDisplay xvfb_;
};

TEST_F(CompositorWatchTest, FollowsTheCompositingManagerStartingAndEnding) {
  Reports reports;
  CompositorWatch watch([&](bool composited) { reports.Add(composited); });
  EXPECT_FALSE(watch.Composited());
  EXPECT_FALSE(CompositorWatch::CompositedNow());
  {
    corvane::test::CompositeManager compositor;
    ASSERT_TRUE(compositor.Start());
    EXPECT_EQ(reports.WaitFor(1), std::vector<bool>{true});
    EXPECT_TRUE(watch.Composited());
    EXPECT_TRUE(CompositorWatch::CompositedNow());
  }
  EXPECT_EQ(reports.WaitFor(2), (std::vector<bool>{true, false}));
  EXPECT_FALSE(watch.Composited());
}

TEST_F(CompositorWatchTest, AWatchMadeUnderACompositorStartsComposited) {
  corvane::test::CompositeManager compositor;
  ASSERT_TRUE(compositor.Start());
  Reports reports;
  CompositorWatch watch([&](bool composited) { reports.Add(composited); });
  EXPECT_TRUE(watch.Composited());
  compositor.Stop();
  EXPECT_EQ(reports.WaitFor(1), std::vector<bool>{false});
}

}  // namespace
