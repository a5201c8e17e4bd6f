#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "presenter/overlays/SpotlightController.h"
#include "presenter/overlays/SpotlightWindow.h"
#include "presenter/overlays/ZLSpotlightHandler.h"
#include "presenter/tests/x11/XServer.h"
#include "tests/support/CompositeManager.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/XcbApplication.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using corvane::test::Near;
using corvane::test::Rgb;
using corvane::test::ScreenShot;

// The spotlight on a private 1920 x 1080 screen, opened by the phone's commands through its
// handler, with the phone's side recorded.
class SpotlightTest : public corvane::test::XServer {
 protected:
  void SetUp() override {
    XServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
    spotlight_ = std::make_unique<SpotlightController>();
    handler_ = std::make_unique<ZLSpotlightHandler>(spotlight_.get());
    handler_->UsePhone(phone_);
  }

  void TearDown() override {
    handler_.reset();
    spotlight_.reset();
    app_.reset();
    XServer::TearDown();
  }

  void Command(const std::string& json) {
    handler_->ProcessJsonPacket(MakeJsonCommand(json, "10.0.0.2"));
    QApplication::processEvents();
  }

  // What went to the phone since the last look, as "act/cmd how".
  std::vector<std::string> Sent() {
    std::vector<std::string> lines;
    for (const auto& sent : phone_.Take()) {
      lines.push_back(std::to_string(sent.json["act"].asInt()) + "/" + std::to_string(sent.json["cmd"].asInt()) + " " +
                      sent.how + " to " + sent.destination);
    }
    return lines;
  }

  SpotlightWindow* Window() { return spotlight_->WindowController().Window(); }

  // A screenshot once the window shows its frame (the first paint may still be on its way).
  ScreenShot ShownShot() {
    ScreenShot shot;
    for (int i = 0; i < 200 && !Near(shot.Pixel(780, 539), {0xA0, 0xA0, 0xA0}, 0); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      shot = ScreenShot();
    }
    return shot;
  }

  int argc_ = 1;
  char name_[32] = "corvane_presenter_x11_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  RecordingPhone phone_;
  std::unique_ptr<SpotlightController> spotlight_;
  std::unique_ptr<ZLSpotlightHandler> handler_;
};

TEST_F(SpotlightTest, OpeningFromThePhoneCentresTheSpotAndThePointer) {
  Command(R"({"act":8,"cmd":1})");
  EXPECT_EQ(Sent(), std::vector<std::string>{"8/21 sync to 10.0.0.2"});
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->Spot(), QRect(780, 360, 360, 360));
  ::Window root = 0;
  ::Window child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
  EXPECT_EQ(x, 959);
  EXPECT_EQ(y, 539);
  ScreenShot shot = ShownShot();
  shot.SavePng(ShotPath("spotlight.png"));
  EXPECT_TRUE(Near(shot.Pixel(780, 539), {0xA0, 0xA0, 0xA0}, 0));
  EXPECT_TRUE(Near(shot.Pixel(1139, 539), {0xA0, 0xA0, 0xA0}, 0));
}

TEST_F(SpotlightTest, TheScreenIsDarkOutsideTheSpotAndClearInside) {
  if (!corvane::test::CompositeManager::Installed()) {
    GTEST_SKIP() << "xcompmgr is not installed";
  }
  corvane::test::CompositeManager compositor;
  ASSERT_TRUE(compositor.Start());
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x33cc66;
  const ::Window desktop = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1920, 1080, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(display_, desktop);
  XSync(display_, False);
  Command(R"({"act":10,"cmd":10})");
  ScreenShot shot = ShownShot();
  shot.SavePng(ShotPath("spotlight_composited.png"));
  const Rgb desktopColour{0x33, 0xcc, 0x66};
  EXPECT_TRUE(Near(shot.Pixel(959, 539), desktopColour, 1));
  EXPECT_TRUE(Near(shot.Pixel(900, 450), desktopColour, 1));
  const int outside[][2] = {{100, 100}, {1800, 1000}, {700, 539}, {959, 300}};
  for (const auto& p : outside) {
    const Rgb seen = shot.Pixel(p[0], p[1]);
    EXPECT_LT(std::max({seen.r, seen.g, seen.b}), 16) << p[0] << "," << p[1];
  }
}

TEST_F(SpotlightTest, TheSpotMovesAndScalesWithinItsLimits) {
  Command(R"({"act":10,"cmd":10})");
  ASSERT_NE(Window(), nullptr);
  spotlight_->MoveSpotlight(-10, 6);
  EXPECT_EQ(Window()->Spot(), QRect(770, 366, 360, 360));

  const struct {
    float factor;
    QSize size;
  } cases[] = {
      {100, {1080, 1080}},
      {0.01f, {120, 120}},
      {2, {240, 240}},
      {std::nanf(""), {240, 240}},
      {std::numeric_limits<float>::infinity(), {240, 240}},
      {0, {240, 240}},
      {-3, {240, 240}},
      {std::numeric_limits<float>::max(), {1080, 1080}},
  };
  for (const auto& c : cases) {
    spotlight_->ScaleSpotlight(c.factor);
    EXPECT_EQ(Window()->Spot().size(), c.size) << c.factor;
  }
}

TEST_F(SpotlightTest, AtTheRightEdgeTheCentreStaysOnTheEdgeAndTheToolBarMovesLeft) {
  Command(R"({"act":10,"cmd":10})");
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->ToolBar()->x(), Window()->Spot().right() + 20);
  spotlight_->MoveSpotlight(5000, 0);
  EXPECT_EQ(Window()->Spot().center().x(), 1919);
  EXPECT_EQ(Window()->ToolBar()->x(), Window()->Spot().left() - 55);
}

TEST_F(SpotlightTest, AFingerBeyondACornerResizesAroundTheCentre) {
  Command(R"({"act":10,"cmd":10})");
  ASSERT_NE(Window(), nullptr);
  QTouchDevice* device = QTest::createTouchDevice();
  const QRect before = Window()->Spot();
  QTest::touchEvent(Window(), device).press(0, before.bottomRight() + QPoint(10, 10), Window());
  EXPECT_EQ(Window()->Spot(), before.adjusted(-10, -10, 10, 10));
  EXPECT_EQ(Window()->Spot().center(), before.center());
  QTest::touchEvent(Window(), device).release(0, before.bottomRight() + QPoint(10, 10), Window());
}

TEST_F(SpotlightTest, EscapeClosesAndTellsThePhoneInTheFormItWasOpened) {
  const struct {
    const char* open;
    std::vector<std::string> sent;
  } cases[] = {
      {R"({"act":8,"cmd":1})", {"8/21 sync to 10.0.0.2", "8/22 async to 10.0.0.2"}},
      {R"({"act":10,"cmd":10})", {"10/111 async to 10.0.0.2"}},
  };
  for (const auto& c : cases) {
    Command(c.open);
    ASSERT_NE(Window(), nullptr);
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_EQ(Sent(), c.sent) << c.open;
  }
}

TEST_F(SpotlightTest, OtherSpotlightCommandsAreIgnoredAndTheNextWorks) {
  Command(R"({"act":8,"cmd":3})");
  Command(R"({"act":8,"cmd":-1})");
  Command(R"({"act":8})");
  EXPECT_EQ(Window(), nullptr);
  EXPECT_TRUE(Sent().empty());
  Command(R"({"act":8,"cmd":1})");
  EXPECT_NE(Window(), nullptr);
  Command(R"({"act":8,"cmd":2})");
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"8/21 sync to 10.0.0.2", "8/22 sync to 10.0.0.2"}));
}

TEST_F(SpotlightTest, ThePhoneGoingClosesTheSpotlight) {
  Command(R"({"act":10,"cmd":10})");
  ASSERT_NE(Window(), nullptr);
  handler_->OnPhoneGone();
  QApplication::processEvents();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_TRUE(Sent().empty());
}

// A phone that toggles the spotlight faster than the GUI thread builds windows (or a forger sending
// datagrams as the phone) leaves the GUI thread one request to carry out: the latest.
TEST_F(SpotlightTest, TogglesPilingUpBuildOnlyTheLatestState) {
  const struct {
    const char* open;
    const char* close;
    bool endsOpen;
    size_t answers;
  } cases[] = {
      {R"({"act":10,"cmd":10})", R"({"act":10,"cmd":11})", false, 0},
      {R"({"act":10,"cmd":10})", R"({"act":10,"cmd":11})", true, 0},
      {R"({"act":8,"cmd":1})", R"({"act":8,"cmd":2})", true, 601},
  };
  for (const auto& c : cases) {
    int built = 0;
    const QMetaObject::Connection counting =
        QObject::connect(spotlight_.get(), &SpotlightController::CreateSpotlightWindow, [&built] { ++built; });
    std::thread phone([&] {
      for (int i = 0; i < 300; ++i) {
        handler_->ProcessJsonPacket(MakeJsonCommand(c.open, "10.0.0.2"));
        handler_->ProcessJsonPacket(MakeJsonCommand(c.close, "10.0.0.2"));
      }
      if (c.endsOpen) {
        handler_->ProcessJsonPacket(MakeJsonCommand(c.open, "10.0.0.2"));
      }
    });
    phone.join();
    QApplication::processEvents();
    QObject::disconnect(counting);
    EXPECT_EQ(built, c.endsOpen ? 1 : 0) << c.open;
    EXPECT_EQ(Window() != nullptr && Window()->isVisible(), c.endsOpen) << c.open;
    EXPECT_EQ(Sent().size(), c.answers) << "every command is answered as before";
    Command(c.close);
  }
}

// A teacher opens and closes the spotlight hundreds of times in a lesson: a spotlight that was
// shown and closed keeps nothing (each one left its close button's picture in Qt's pixmap cache).
TEST_F(SpotlightTest, AShownAndClosedSpotlightKeepsNoMemory) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "counts the live heap through AddressSanitizer";
#else
  const auto cycle = [this] {
    Command(R"({"act":10,"cmd":10})");
    ShownShot();
    Command(R"({"act":10,"cmd":11})");
    QApplication::processEvents();
  };
  cycle();
  cycle();
  const size_t before = __sanitizer_get_current_allocated_bytes();
  constexpr int kCycles = 20;
  for (int i = 0; i < kCycles; ++i) {
    cycle();
  }
  const size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after, before + 1024) << (after - before) / kCycles << " bytes kept by each spotlight";
#endif
}

}  // namespace
