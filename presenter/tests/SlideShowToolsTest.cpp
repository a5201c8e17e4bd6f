#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/overlays/SpotlightController.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

using platform::automation::FakeDeck;

RecordingPhone& ToolsPhone() {
  static RecordingPhone* phone = new RecordingPhone();
  return *phone;
}

// What the slide show asked of the spotlight and the annotation, seen through their signals.
struct ToolCalls {
  std::mutex mutex;
  std::vector<std::pair<int, int>> moves;
  std::vector<float> scales;
  std::vector<int> pages;
  int spotlightCloses = 0;
  int spotlightRaises = 0;
  int annotationRaises = 0;
};

class SlideShowToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_ = ZLPresenterActionProcessor::Instance();
    processor_->UsePhone(ToolsPhone());
    SpotlightController* spotlight = Singleton<SpotlightController>::Instance();
    AnnotationController* annotation = Singleton<AnnotationController>::Instance();
    connections_ = {
        QObject::connect(spotlight, &SpotlightController::SpotlightMoved,
                         [this](int x, int y) { Record([&] { calls_.moves.emplace_back(x, y); }); }),
        QObject::connect(spotlight, &SpotlightController::SetSpotlightScale,
                         [this](float scale) { Record([&] { calls_.scales.push_back(scale); }); }),
        QObject::connect(spotlight, &SpotlightController::CloseSpotlightWindow,
                         [this] { Record([&] { ++calls_.spotlightCloses; }); }),
        QObject::connect(spotlight, &SpotlightController::BringSpotlightTop,
                         [this] { Record([&] { ++calls_.spotlightRaises; }); }),
        QObject::connect(annotation, &AnnotationController::setPage,
                         [this](int page) { Record([&] { calls_.pages.push_back(page); }); }),
        QObject::connect(annotation, &AnnotationController::bringTop,
                         [this] { Record([&] { ++calls_.annotationRaises; }); }),
    };
  }

  void TearDown() override {
    for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
    ToolsPhone().Take();
  }

  template <class F>
  void Record(F change) {
    std::lock_guard<std::mutex> lock(calls_.mutex);
    change();
  }

  void Bytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> raw{0};
    raw.insert(raw.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(processor_->ProcessBytePacket(MakePacket(raw, "10.0.0.2")), 0);
  }

  void Run(const std::string& json) {
    CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
    Json::Value value;
    ParseJsonText(json, value);
    processor_->ProcessJsonPacket(ZLJsonPacket(value, raw));
  }

  void StartShow(int slides) {
    FakeDeck deck;
    deck.fullName = corvane::test::TestRoot() + "/tools.pptx";
    deck.slideCount = slides;
    deck.endingSlide = slides;
    app_.OpenDeck(deck);
    Run(R"({"act":4,"cmd":0,"startpage":1})");
    ASSERT_EQ(processor_->GetCurrentSlideNum(), 1);
  }

  std::vector<int> Pages() {
    std::lock_guard<std::mutex> lock(calls_.mutex);
    return calls_.pages;
  }

  // Waits (bounded) until the annotation was last set to `page`.
  bool LastPageBecomes(int page) {
    for (int i = 0; i < 200; ++i) {
      std::vector<int> pages = Pages();
      if (!pages.empty() && pages.back() == page) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  platform::automation::FakePresentationApp app_;
  ZLPresenterActionProcessor* processor_ = nullptr;
  ToolCalls calls_;
  std::vector<QMetaObject::Connection> connections_;
};

TEST_F(SlideShowToolsTest, SpotlightPacketsMoveByTwiceTheAmountAndScale) {
  Bytes({0xC8, 0x00, 0x64, 0xFF, 0xCE});
  Bytes({0xC9, 0x3F, 0x80, 0x00, 0x00});
  Bytes({0xC9, 0x40, 0x00, 0x00, 0x00});
  std::lock_guard<std::mutex> lock(calls_.mutex);
  EXPECT_EQ(calls_.moves, (std::vector<std::pair<int, int>>{{200, -100}}));
  EXPECT_EQ(calls_.scales, (std::vector<float>{1.0f, 2.0f}));
}

TEST_F(SlideShowToolsTest, ShortAndIdlePacketsChangeNothingAndTheNextOneWorks) {
  const std::vector<std::vector<uint8_t>> ignored = {
      {0xC8, 0x00, 0x64, 0xFF},  // spotlight move one byte short
      {0xC9, 0x3F, 0x80, 0x00},  // scale one byte short
      {0xC8},
      {0xC0, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00},
      {0xC1, 0x80, 0x00, 0x80, 0x00, 0x00},  // laser one byte short
      {0xC4, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00},
      {0xC7, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00},
      {0xCA, 0x00, 0x64, 0xFF, 0xCE},
      {0xCF, 0x00, 0x64, 0xFF, 0xCE, 0x00, 0x00},
  };
  for (const std::vector<uint8_t>& bytes : ignored) Bytes(bytes);
  Bytes({0xC8, 0xFF, 0xFF, 0x00, 0x01});
  std::lock_guard<std::mutex> lock(calls_.mutex);
  EXPECT_EQ(calls_.moves, (std::vector<std::pair<int, int>>{{-2, 2}}));
  EXPECT_TRUE(calls_.scales.empty());
}

TEST_F(SlideShowToolsTest, AFloodOfPointerBytesMovesEveryTimeButLogsAboutOnceASecond) {
  constexpr int kPackets = 20000;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* line;  // what each logged line of the stream holds
  } streams[] = {
      {"spotlight moves", {0xC8, 0x00, 0x10, 0x00, 0x20}, "action=200"},
      {"spotlight scales", {0xC9, 0x3F, 0x80, 0x00, 0x00}, "ExecuteSpotlightScaleAction scale="},
      {"idle packets", {0xCC, 0x01, 0x02}, "pointer packet of type 204"},
  };
  for (const auto& stream : streams) {
    Record([&] {
      calls_.moves.clear();
      calls_.scales.clear();
    });
    corvane::test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPackets; ++i) Bytes(stream.bytes);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::vector<std::string> lines = log.Lines();
    const auto logged = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(stream.line) != std::string::npos;
    });
    // One line a second at most: a new window may begin on each side of the run.
    EXPECT_LE(logged, seconds + 2) << stream.name << " over " << seconds << " s";
    std::lock_guard<std::mutex> lock(calls_.mutex);
    EXPECT_EQ(calls_.moves.size() + calls_.scales.size(), stream.bytes[0] == 0xCC ? 0u : size_t{kPackets})
        << stream.name;
  }
}

TEST_F(SlideShowToolsTest, StoppingTheShowClosesTheSpotlight) {
  const char* stops[] = {R"({"act":4,"cmd":1})", R"({"act":4,"cmd":13})"};
  for (const char* stop : stops) {
    StartShow(5);
    const int before = calls_.spotlightCloses;
    Run(stop);
    EXPECT_EQ(calls_.spotlightCloses, before + 1) << stop;
  }
}

TEST_F(SlideShowToolsTest, StepsRaiseTheOverlaysAndTheAnnotationFollowsTheSlide) {
  StartShow(6);
  struct Step {
    const char* json;
    int page;
    int raises;
  };
  const Step steps[] = {
      {R"({"act":4,"cmd":3})", 2, 1},
      {R"({"act":4,"cmd":3})", 3, 1},
      {R"({"act":4,"cmd":2})", 2, 1},
      {R"({"act":4,"cmd":4,"slide":5})", 5, 0},
  };
  for (const Step& step : steps) {
    int spotlightBefore = 0;
    int annotationBefore = 0;
    {
      std::lock_guard<std::mutex> lock(calls_.mutex);
      spotlightBefore = calls_.spotlightRaises;
      annotationBefore = calls_.annotationRaises;
    }
    Run(step.json);
    EXPECT_EQ(Pages().back(), step.page) << step.json;
    std::lock_guard<std::mutex> lock(calls_.mutex);
    EXPECT_EQ(calls_.spotlightRaises - spotlightBefore, step.raises) << step.json;
    EXPECT_EQ(calls_.annotationRaises - annotationBefore, step.raises) << step.json;
  }
  // A jump sets the page asked for before the move, then the page reached.
  std::vector<int> pages = Pages();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[pages.size() - 2], 5);
  Run(R"({"act":4,"cmd":1})");
}

TEST_F(SlideShowToolsTest, AJumpThatLandsLateLeavesTheAnnotationOnTheSlideReached) {
  StartShow(8);
  app_.DelayNextJump(std::chrono::milliseconds(300));
  Run(R"({"act":4,"cmd":4,"slide":6})");
  EXPECT_TRUE(LastPageBecomes(6));
  EXPECT_EQ(app_.ShowSlideIndex(), 6);
  Run(R"({"act":4,"cmd":1})");
}

TEST_F(SlideShowToolsTest, TheAnnotationFollowsTheTeachersSteps) {
  const struct {
    const char* name;
    const char* before;  // what the phone asked for before the show, if anything
  } cases[] = {
      {"a fresh show", nullptr},
      {"a show after a jump asked for while none ran", R"({"act":4,"cmd":4,"slide":3})"},
  };
  for (const auto& c : cases) {
    if (c.before != nullptr) {
      FakeDeck deck;
      deck.slideCount = 8;
      app_.OpenDeck(deck);
      Run(c.before);
    }
    StartShow(8);
    Record([&] { calls_.pages.clear(); });
    // However soon after the start it comes, the teacher's first step is reported, and so is the next.
    app_.TeacherStep(1);
    EXPECT_TRUE(LastPageBecomes(2)) << c.name << ": the first step";
    app_.TeacherStep(1);
    EXPECT_TRUE(LastPageBecomes(3)) << c.name << ": the second step";
    Run(R"({"act":4,"cmd":1})");
  }
}

}  // namespace
