#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "phone/tests/RecordingPhone.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/slideshow/PPTEventCallBack.h"
#include "presenter/slideshow/SlideShowEventOwner.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

using platform::automation::FakeDeck;

// Whether `text` was logged, waiting (bounded) until it is.
bool Logged(corvane::test::LogCapture& log, const std::string& text, int waitMs) {
  for (int waited = 0; !log.Contains(text); waited += 20) {
    if (waited >= waitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Opens a deck of `slides` slides named `name` in the test root; a context of the test's own on it.
SlidaraContext* OpenEventDeck(platform::automation::FakePresentationApp& app, const std::string& name, int slides) {
  FakeDeck deck;
  deck.fullName = corvane::test::TestRoot() + "/" + name;
  deck.slideCount = slides;
  deck.endingSlide = slides;
  app.OpenDeck(deck);
  return CreateContext();
}

RecordingPhone& EventPhone() {
  static RecordingPhone* phone = new RecordingPhone();
  return *phone;
}

// A show the teacher runs on the PC, with the slide-show events handed to a callback of the test's
// own, one slot call at a time.
class SlideEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_ = ZLPresenterActionProcessor::Instance();
    processor_->UsePhone(EventPhone());
    context_ = OpenEventDeck(app_, "events.pptx", 6);
    ASSERT_EQ(StartSlideShow(context_, 1), 0);
    ASSERT_TRUE(app_.ShowRunning());
    EventPhone().Take();
  }

  void TearDown() override {
    StopSlideShow(context_);
    DestoryContext(context_);
    EventPhone().Take();
  }

  // The slides of the status-5 notices sent so far, waiting (bounded) until there are `count`.
  static std::vector<int> Notices(size_t count, int waitMs) {
    std::vector<int> slides;
    for (int waited = 0;; waited += 20) {
      for (const RecordingPhone::Sent& sent : EventPhone().Take()) {
        if (sent.json["cmd"] == 20 && sent.json["status"] == 5) slides.push_back(sent.json["currentPage"].asInt());
      }
      if (slides.size() >= count || waited >= waitMs) return slides;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  platform::automation::FakePresentationApp app_;
  ZLPresenterActionProcessor* processor_ = nullptr;
  SlidaraContext* context_ = nullptr;
};

TEST_F(SlideEventTest, OnlyTheOpeningSlideOfANewShowGoesUnreported) {
  struct Case {
    const char* name;
    bool stepWithOpening;  // the teacher's step reaches the event thread together with the opening
    bool teacherSteps;
  };
  const Case cases[] = {
      {"opening slide alone", false, false},
      {"a step after the opening was handled", false, true},
      {"a step arriving together with the opening", true, true},
  };
  for (const Case& c : cases) {
    corvane::test::LogCapture log;
    auto callback = std::make_unique<PPTEventCallBack>(processor_, context_);
    int slide = app_.ShowSlideIndex();
    if (c.stepWithOpening) {
      // A reported change first: the event thread then pauses, and what comes meanwhile is
      // handled as one.
      callback->OnSlideShowNextSlide();
      ASSERT_EQ(Notices(1, 20000), std::vector<int>{slide}) << c.name;
    }
    callback->OnSlideShowBegin();
    callback->OnSlideShowNextSlide();
    if (!c.stepWithOpening) {
      // The event thread says so once it has handled the opening; a notice of it would be out by then.
      EXPECT_TRUE(Logged(log, "opening slide of the show, not reported", 20000)) << c.name;
      EXPECT_EQ(Notices(1, 0), std::vector<int>{}) << c.name;
    }
    if (c.teacherSteps) {
      app_.TeacherStep(1);
      ++slide;
      callback->OnSlideShowNextSlide();
      EXPECT_EQ(Notices(1, 20000), std::vector<int>{slide}) << c.name;
    }
  }
}

// The owner as the event threads see it, played by the test: library calls run at once on the
// calling thread, the black screen is what the test says, and every other call is recorded.
class SlideEventOwnerDouble : public SlideShowEventOwner {
 public:
  int MSOWaitExecute(SlideLibraryWorker::Call call, bool) override { return call(); }
  bool IsBlackScreen() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++blackLooks_;
    changed_.notify_all();
    return black_;
  }
  void SendToPhone(const Json::Value& notice) override {
    Note("notice " + notice["cmd"].asString() + " " + notice["status"].asString() + " " +
         notice["currentPage"].asString() + " " + notice["filename"].asString());
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !holdNotices_; });
  }
  void StopThumbnails() override { Note("stop thumbnails"); }
  void EndScreenAnnotation() override { Note("end annotation"); }
  void SetAnnotationPage(int slide) override { Note("page " + std::to_string(slide)); }
  int TakeChangesAskedByPhone() override { return askedByPhone_.exchange(0); }
  bool BlackScreenChanged(bool& black) override {
    black = IsBlackScreen();
    if (black == lastBlack_) {
      return false;
    }
    lastBlack_ = black;
    return true;
  }
  bool LastBlackState() const { return lastBlack_; }
  void SetLastBlackState(bool black) { lastBlack_ = black; }

  void PhoneAsksForAChange() { ++askedByPhone_; }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  // While held, a notice is noted and its sending then waits until the hold ends.
  void HoldNotices(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdNotices_ = hold;
    changed_.notify_all();
  }
  void SetBlack(bool black) {
    std::lock_guard<std::mutex> lock(mutex_);
    black_ = black;
    blackLooks_ = 0;
  }
  // The calls so far, once there are at least `count` (waiting up to 20 s).
  std::vector<std::string> Calls(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return calls_.size() >= count; });
    return calls_;
  }
  // Waits (up to 20 s) until the watcher has looked at the black screen `count` times since the
  // last SetBlack.
  bool WatcherLooked(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return blackLooks_ >= count; });
  }

 private:
  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  bool black_ = false;
  int blackLooks_ = 0;
  bool holdNotices_ = false;
  std::atomic<int> askedByPhone_{0};
  std::atomic<bool> lastBlack_{false};
};

// The event threads with an owner of the test's own and no slide-show processor: a deck with a
// Chinese name whose show runs on slide 1.
class OwnedSlideEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = OpenEventDeck(app_, "名著导读.pptx", 4);
    ASSERT_EQ(StartSlideShow(context_, 1), 0);
    callback_ = std::make_unique<PPTEventCallBack>(&owner_, context_);
  }

  void TearDown() override {
    callback_.reset();
    StopSlideShow(context_);
    DestoryContext(context_);
  }

  platform::automation::FakePresentationApp app_;
  SlidaraContext* context_ = nullptr;
  SlideEventOwnerDouble owner_;
  std::unique_ptr<PPTEventCallBack> callback_;
};

TEST_F(OwnedSlideEventTest, TheShowsEndStopsTheToolsThenTellsThePhone) {
  callback_->OnSlideShowEnd();
  EXPECT_EQ(owner_.Calls(3),
            (std::vector<std::string>{"stop thumbnails", "end annotation", "notice 20 7 1 名著导读.pptx"}));
}

TEST_F(OwnedSlideEventTest, AChangeMadeOnThePcIsReportedAndTheAnnotationFollowsUnlessThePhoneAskedForIt) {
  corvane::test::LogCapture log;
  owner_.PhoneAsksForAChange();
  app_.TeacherStep(1);
  callback_->OnSlideShowNextSlide();
  ASSERT_TRUE(Logged(log, "slide change asked for by the phone, not reported", 20000));
  EXPECT_TRUE(owner_.Calls(0).empty());

  app_.TeacherStep(1);
  callback_->OnSlideShowNextSlide();
  EXPECT_EQ(owner_.Calls(2), (std::vector<std::string>{"notice 20 5 3 名著导读.pptx", "page 3"}));
}

TEST_F(OwnedSlideEventTest, AChangeWhileTheLastOneIsBeingReportedIsReportedAfterIt) {
  owner_.HoldNotices(true);
  app_.TeacherStep(1);
  callback_->OnSlideShowNextSlide();
  ASSERT_EQ(owner_.Calls(1), std::vector<std::string>{"notice 20 5 2 名著导读.pptx"});
  app_.TeacherStep(1);
  callback_->OnSlideShowNextSlide();
  owner_.HoldNotices(false);
  EXPECT_EQ(owner_.Calls(4), (std::vector<std::string>{"notice 20 5 2 名著导读.pptx", "page 2",
                                                        "notice 20 5 3 名著导读.pptx", "page 3"}));
}

// The phone's moves and the teacher's that reach the event thread in one pause: the phone is told
// of the slide reached last unless every change was its own.
TEST_F(OwnedSlideEventTest, ChangesInOnePauseAreReportedUnlessThePhoneAskedForEachOfThem) {
  struct Case {
    const char* name;
    int teacherSteps;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"the phone's move, then the teacher's", 1,
       {"notice 20 5 2 名著导读.pptx", "page 2", "notice 20 5 4 名著导读.pptx", "page 4"}},
      {"two moves of the phone's", 0, {"notice 20 5 2 名著导读.pptx", "page 2"}},
  };
  for (const Case& c : cases) {
    corvane::test::LogCapture log;
    callback_.reset();
    StopSlideShow(context_);
    ASSERT_EQ(StartSlideShow(context_, 1), 0) << c.name;
    callback_ = std::make_unique<PPTEventCallBack>(&owner_, context_);
    owner_.Clear();
    // The thread is held in its handling of a reported change: what comes meanwhile is taken as one.
    owner_.HoldNotices(true);
    app_.TeacherStep(1);
    callback_->OnSlideShowNextSlide();
    EXPECT_EQ(owner_.Calls(1), std::vector<std::string>{"notice 20 5 2 名著导读.pptx"}) << c.name;
    for (int phoneStep = 0; phoneStep < 2 - c.teacherSteps; ++phoneStep) {
      owner_.PhoneAsksForAChange();
      app_.TeacherStep(1);
      callback_->OnSlideShowNextSlide();
    }
    for (int step = 0; step < c.teacherSteps; ++step) {
      app_.TeacherStep(1);
      callback_->OnSlideShowNextSlide();
    }
    owner_.HoldNotices(false);
    if (c.teacherSteps == 0) {
      ASSERT_TRUE(Logged(log, "slide change asked for by the phone, not reported", 20000)) << c.name;
    }
    EXPECT_EQ(owner_.Calls(c.calls.size()), c.calls) << c.name;
  }
}

TEST_F(OwnedSlideEventTest, TheWatcherReportsOnceABlackScreenChangeThePhoneDoesNotKnowOf) {
  // A black screen the phone set itself and knows of: nothing to say.
  callback_.reset();
  owner_.SetLastBlackState(true);
  owner_.SetBlack(true);
  callback_ = std::make_unique<PPTEventCallBack>(&owner_, context_);
  ASSERT_TRUE(owner_.WatcherLooked(2));
  EXPECT_TRUE(owner_.Calls(0).empty());

  // Turned off on the PC: the phone hears of it, once.
  owner_.SetBlack(false);
  EXPECT_EQ(owner_.Calls(1), std::vector<std::string>{"notice 30 1  "});
  ASSERT_TRUE(owner_.WatcherLooked(2));
  EXPECT_FALSE(owner_.LastBlackState());
  EXPECT_EQ(owner_.Calls(1).size(), 1u);
}

}  // namespace
