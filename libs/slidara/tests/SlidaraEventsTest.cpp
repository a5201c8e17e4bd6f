#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "libs/slidara/tests/SlidaraFixture.h"

namespace {

// Counts the events it gets; waits are bounded generously for slow, sanitised runs.
class Recorder : public AbstractPPTCallbackInterface {
 public:
  void OnReservedHook() override {}
  void OnSlideShowBegin() override { Count(begins_); }
  void OnSlideShowNextSlide() override { Count(nexts_); }
  void OnSlideShowEnd() override { Count(ends_); }

  bool WaitFor(const int& counter, int atLeast) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return counter >= atLeast; });
  }
  int Get(const int& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    return counter;
  }

  int begins_ = 0;
  int nexts_ = 0;
  int ends_ = 0;

 private:
  void Count(int& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counter;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
};

class EventsTest : public SlidaraFixture {
 protected:
  void SetUp() override {
    SlidaraFixture::SetUp();
    app_.OpenDeck(TwelveSlides());
  }

  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(EventsTest, ACallbackRegisteredTwiceIsCalledOncePerEvent) {
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(StartSlideShow(context_, 3), 0);
  ASSERT_TRUE(recorder_->WaitFor(recorder_->nexts_, 1));
  ASSERT_EQ(NextSlide(context_), 4);
  ASSERT_TRUE(recorder_->WaitFor(recorder_->nexts_, 2));
  // Another marker event after the ones counted: a duplicate would have arrived before it.
  auto marker = std::make_shared<Recorder>();
  ASSERT_EQ(RegisterCallback(context_, marker), 0);
  ASSERT_EQ(NextSlide(context_), 5);
  ASSERT_TRUE(marker->WaitFor(marker->nexts_, 1));
  EXPECT_EQ(recorder_->Get(recorder_->begins_), 1);
  EXPECT_EQ(recorder_->Get(recorder_->nexts_), 3);
}

TEST_F(EventsTest, OneUnregisterRemovesTheCallback) {
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(UnRegisterCallback(context_, recorder_), 0);
  auto marker = std::make_shared<Recorder>();
  ASSERT_EQ(RegisterCallback(context_, marker), 0);
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  ASSERT_TRUE(marker->WaitFor(marker->begins_, 1));
  EXPECT_EQ(recorder_->Get(recorder_->begins_), 0);
}

TEST_F(EventsTest, ADestroyedCallbackIsSkippedAndCanStillBeUnregistered) {
  auto gone = std::make_shared<Recorder>();
  std::weak_ptr<AbstractPPTCallbackInterface> weakGone = gone;
  ASSERT_EQ(RegisterCallback(context_, gone), 0);
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  gone.reset();
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  ASSERT_TRUE(recorder_->WaitFor(recorder_->begins_, 1));
  EXPECT_EQ(UnRegisterCallback(context_, weakGone), 0);
  EXPECT_EQ(RegisterCallback(context_, weakGone), -1);
  EXPECT_EQ(RegisterCallback(context_, std::weak_ptr<AbstractPPTCallbackInterface>()), -1);
  EXPECT_EQ(RegisterCallback(nullptr, recorder_), -1);
  EXPECT_EQ(UnRegisterCallback(nullptr, recorder_), -1);
}

TEST_F(EventsTest, AfterAShowEndsTheNextShowsBeginReachesTheSameCallback) {
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  ASSERT_TRUE(recorder_->WaitFor(recorder_->begins_, 1));
  app_.EndShow();  // the user ends it
  ASSERT_TRUE(recorder_->WaitFor(recorder_->ends_, 1));
  // After the callbacks the event thread lets the application go; the next show starts after that.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (app_.EventSinkCount() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(app_.EventSinkCount(), 0u);
  EXPECT_EQ(GetSlideShowingStatus(context_), 2);
  ASSERT_EQ(StartSlideShow(context_, 2), 0);
  EXPECT_TRUE(recorder_->WaitFor(recorder_->begins_, 2));
  EXPECT_EQ(GetSlideShowingStatus(context_), 1);
}

TEST_F(EventsTest, TheEventConnectionIsLetGoWhenTheContextIsDestroyed) {
  ASSERT_EQ(RegisterCallback(context_, recorder_), 0);
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  EXPECT_EQ(app_.EventSinkCount(), 1u);
  DestoryContext(context_);
  context_ = CreateContext();
  EXPECT_EQ(app_.EventSinkCount(), 0u);
  EXPECT_EQ(GetSlideShowingStatus(context_), 1);  // asked of the application, no event seen yet
}

// Holds the event delivery in its next slide-change callback until it is let go, so that what the
// application fires meanwhile arrives late, as on a busy machine; counts the events as Recorder does.
class Holding : public Recorder {
 public:
  void OnSlideShowNextSlide() override {
    std::unique_lock<std::mutex> lock(gate_);
    holding_ = true;
    turned_.notify_all();
    turned_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
    lock.unlock();
    Recorder::OnSlideShowNextSlide();
  }
  bool WaitUntilHolding() {
    std::unique_lock<std::mutex> lock(gate_);
    return turned_.wait_for(lock, std::chrono::seconds(20), [this] { return holding_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(gate_);
    released_ = true;
    turned_.notify_all();
  }

 private:
  std::mutex gate_;
  std::condition_variable turned_;
  bool holding_ = false;
  bool released_ = false;
};

TEST_F(EventsTest, AnEndOfTheShowBeforeThatComesAfterTheNextShowStartedLeavesTheNextShowFollowed) {
  auto holding = std::make_shared<Holding>();
  ASSERT_EQ(RegisterCallback(context_, holding), 0);
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  ASSERT_TRUE(holding->WaitFor(holding->begins_, 1));
  app_.TeacherStep(1);
  ASSERT_TRUE(holding->WaitUntilHolding());
  // The teacher ends the show, and the phone starts the next one before that end is delivered.
  app_.EndShow();
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  holding->Release();
  app_.WaitForEvents();
  EXPECT_EQ(holding->Get(holding->ends_), 0) << "the earlier show's end was taken for the running show's";
  ASSERT_EQ(app_.EventSinkCount(), 1u) << "the running show's event connection was dropped";
  EXPECT_EQ(GetSlideShowingStatus(context_), 1);
  app_.TeacherStep(1);
  EXPECT_TRUE(holding->WaitFor(holding->nexts_, 2)) << "the running show's step did not arrive";
}

}  // namespace

namespace {

// Calls an export of another context from inside an event, after giving the thread that destroys
// its own context time to get there first.
class Querying : public AbstractPPTCallbackInterface {
 public:
  explicit Querying(SlidaraContext* other) : other_(other) {}
  void OnReservedHook() override {}
  void OnSlideShowBegin() override {}
  void OnSlideShowNextSlide() override {
    if (entered_.exchange(true)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    answer_ = GetSlideCount(other_);
  }
  void OnSlideShowEnd() override {}

  std::atomic<bool> entered_{false};
  std::atomic<int> answer_{0};

 private:
  SlidaraContext* other_;
};

TEST_F(EventsTest, DestroyingAContextDoesNotWaitForACallbackThatCallsTheLibrary) {
  SlidaraContext* other = CreateContext();
  auto querying = std::make_shared<Querying>(other);
  ASSERT_EQ(RegisterCallback(context_, querying), 0);
  ASSERT_EQ(StartSlideShow(context_, 1), 0);
  for (int i = 0; i < 2000 && !querying->entered_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(querying->entered_);
  DestoryContext(context_);
  context_ = CreateContext();
  EXPECT_EQ(querying->answer_, 12);
  DestoryContext(other);
}

}  // namespace
