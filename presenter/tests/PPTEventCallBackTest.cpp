#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "phone/tests/RecordingPhone.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/PPTEventCallBack.h"
#include "presenter/ZLPresenterActionProcessor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

using platform::automation::FakeDeck;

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
    FakeDeck deck;
    deck.fullName = corvane::test::TestRoot() + "/events.pptx";
    deck.slideCount = 6;
    deck.endingSlide = 6;
    app_.OpenDeck(deck);
    context_ = CreateContext();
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

  // Whether `text` was logged, waiting (bounded) until it is.
  static bool Logged(corvane::test::LogCapture& log, const std::string& text, int waitMs) {
    for (int waited = 0; !log.Contains(text); waited += 20) {
      if (waited >= waitMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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
    auto callback = std::make_unique<PPTEventCallBack>(processor_);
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

}  // namespace
