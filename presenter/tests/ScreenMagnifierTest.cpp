#include "presenter/overlays/ScreenMagnifier.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "phone/tests/TestPackets.h"
#include "platform/desktop/Desktop.h"
#include "presenter/overlays/MagnificationApi.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

namespace {

// A 1920 x 1080 primary screen.
class FullHdDesktop : public platform::desktop::DesktopBackend {
 public:
  platform::desktop::ScreenSize PrimaryScreenSize() override { return {1920, 1080}; }
  platform::desktop::WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
  platform::desktop::WindowHandle FindChildWindow(platform::desktop::WindowHandle, const std::string&) override {
    return 0;
  }
  bool SetForegroundWindow(platform::desktop::WindowHandle) override { return false; }
  void ClickLeftButton() override {}
};

const std::string kLibrary = std::string(CORVANE_BINARY_DIR) + "/lib/libMagnification.so";

// The magnifier on the build's magnification library, read back from the calls it records. The
// library enlarges on a private 1920 x 1080 X server.
class ScreenMagnifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("1920x1080"));
    platform::desktop::Desktop::SetBackend(std::make_shared<FullHdDesktop>());
    record_ = corvane::test::TestRoot() + "/magnifier-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    setenv("CORVANE_MAGNIFIER_RECORD", record_.c_str(), 1);
  }
  void TearDown() override {
    api_.Uninitialize();  // before the X server goes
    platform::desktop::Desktop::SetBackend(nullptr);
  }

  // The calls recorded since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      if (number++ >= seen_) {
        lines.push_back(line);
      }
    }
    seen_ = number;
    return lines;
  }

  static std::string Transform(const char* text) { return std::string("MagSetFullscreenTransform ") + text; }

  void Command(ScreenMagnifier& magnifier, const std::string& json) {
    magnifier.OnJsonCommand(MakeJsonCommand(json, "10.0.0.2"));
  }

  corvane::test::XvfbDisplay xvfb_;
  std::string record_;
  int seen_ = 0;
  MagnificationApi api_{kLibrary};
};

TEST_F(ScreenMagnifierTest, StartingAtTwoShowsTheMiddleQuarter) {
  ScreenMagnifier magnifier(&api_);
  EXPECT_TRUE(magnifier.Start(2.0f));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MagInitialize", Transform("2.0 479 269")}));
}

TEST_F(ScreenMagnifierTest, ZoomCentresAreKeptOnTheScreen) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  Calls();
  const struct {
    float ratio;
    int x;
    int y;
    const char* transform;
  } cases[] = {
      {2, 0, 0, "2.0 0 0"},
      {2, 65535, 65535, "2.0 960 540"},
      {3, 32767, 32767, "3.0 639 359"},
      {1, 32767, 32767, "1.0 0 0"},
      {4, 65535, 0, "4.0 1440 0"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(magnifier.Zoom(c.ratio, c.x, c.y));
    EXPECT_EQ(Calls(), std::vector<std::string>{Transform(c.transform)}) << c.ratio << " " << c.x << " " << c.y;
  }
}

TEST_F(ScreenMagnifierTest, RefusedAndRepeatedZoomsMakeNoCall) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  ASSERT_TRUE(magnifier.Zoom(3, 100, 100));
  Calls();
  const float refused[] = {3.0f, 0.5f, 0.0f, -2.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
  for (float ratio : refused) {
    EXPECT_FALSE(magnifier.Zoom(ratio, 100, 100)) << ratio;
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(magnifier.Zoom(3, 100, 101));  // the next zoom works
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(ScreenMagnifierTest, DraggingMovesTheViewAgainstTheDrag) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  Calls();
  // 100 pixels right moves the centre 3413 units left: 32767 - 3413 = 29354, left 859 - 480.
  EXPECT_TRUE(magnifier.MoveBy(100, 0));
  EXPECT_EQ(Calls(), std::vector<std::string>{Transform("2.0 379 269")});
  EXPECT_TRUE(magnifier.MoveBy(-100, 0));
  EXPECT_EQ(Calls(), std::vector<std::string>{Transform("2.0 479 269")});
}

TEST_F(ScreenMagnifierTest, AnEndlessDragSaturatesAndKeepsTheViewOnTheScreen) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  Calls();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(magnifier.MoveBy(INT_MAX, INT_MIN));
  }
  EXPECT_EQ(Calls().back(), Transform("2.0 0 540"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(magnifier.MoveBy(INT_MIN, INT_MAX));
  }
  EXPECT_EQ(Calls().back(), Transform("2.0 960 0"));
}

TEST_F(ScreenMagnifierTest, PhoneCommandsStartZoomAndStop) {
  ScreenMagnifier magnifier(&api_);
  Command(magnifier, R"({"act":10,"cmd":20,"ratio":2})");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MagInitialize", Transform("2.0 479 269")}));
  Command(magnifier, R"({"act":10,"cmd":21,"times":3,"center_y":0})");  // no centre x: ignored
  EXPECT_TRUE(Calls().empty());
  Command(magnifier, R"({"act":10,"cmd":21,"times":3,"center_x":0})");  // no centre y: 0
  EXPECT_EQ(Calls(), std::vector<std::string>{Transform("3.0 0 0")});
  Command(magnifier, R"({"act":10,"cmd":21,"center_x":5,"center_y":5})");  // no factor: below 1
  EXPECT_TRUE(Calls().empty());
  Command(magnifier, R"({"act":10,"cmd":22})");
  EXPECT_EQ(Calls(), std::vector<std::string>{"MagUninitialize"});
}

TEST_F(ScreenMagnifierTest, ZoomsWithoutAUsableCentreMakeNoCall) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  Calls();
  const char* ignored[] = {
      R"({"act":10,"cmd":21,"times":3,"center_x":null,"center_y":5})",
      R"({"act":10,"cmd":21,"times":3,"center_x":"5","center_y":5})",
      R"({"act":10,"cmd":21,"times":3,"center_x":[5],"center_y":5})",
      R"({"act":10,"cmd":21,"times":3,"center_x":1e300,"center_y":5})",
      R"({"act":10,"cmd":21,"times":3,"center_x":5,"center_y":"5"})",
      R"({"act":10,"cmd":21,"times":3,"center_x":5,"center_y":-1e300})",
      R"({"act":10,"cmd":21,"times":1e300,"center_x":5,"center_y":5})",
      R"({"act":10,"cmd":21,"times":"3","center_x":5,"center_y":5})",
  };
  for (const char* json : ignored) {
    Command(magnifier, json);
    EXPECT_TRUE(Calls().empty()) << json;
  }
  Command(magnifier, R"({"act":10,"cmd":21,"times":3,"center_x":65535,"center_y":null})");  // null y: 0
  EXPECT_EQ(Calls(), std::vector<std::string>{Transform("3.0 1280 0")});
}

TEST_F(ScreenMagnifierTest, StartingAgainAfterAStopAppliesTheSameFactorAgain) {
  ScreenMagnifier magnifier(&api_);
  ASSERT_TRUE(magnifier.Start(2.0f));
  magnifier.Stop();
  Calls();
  EXPECT_TRUE(magnifier.Start(2.0f));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MagInitialize", Transform("2.0 479 269")}));
}

TEST_F(ScreenMagnifierTest, WithoutTheLibraryNothingStarts) {
  const std::string missing[] = {corvane::test::TestRoot() + "/no/libMagnification.so", "libMagnification.so"};
  for (const std::string& path : missing) {
    MagnificationApi api(path);
    ScreenMagnifier magnifier(&api);
    EXPECT_FALSE(magnifier.Start(2.0f)) << path;
    EXPECT_FALSE(magnifier.Zoom(3, 1, 1)) << path;
    magnifier.Stop();
  }
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
