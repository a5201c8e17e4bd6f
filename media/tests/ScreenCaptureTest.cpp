#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/lang/ResourceBundle.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "media/FrameScaler.h"
#include "media/FrameSlots.h"
#include "media/SDLMessageThread.h"
#include "media/ZLCaptureManager.h"
#include "media/tests/StreamPhone.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "platform/msgbox/WarningBox.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

// Xlib after gtest: its macros clash with gtest's names.
#include <X11/Xlib.h>

namespace {

using corvane::test::StreamPhone;

TEST(FrameSlotsTest, TheWriterSkipsTheSlotBeingReadAndTheNewestOne) {
  const struct {
    int16_t previous, latest, reader, expected;
  } cases[] = {
      {0, -1, -1, 0}, {0, 0, -1, 1}, {0, 0, 1, 2}, {2, 2, 0, 1}, {1, 1, 2, 0}, {2, -1, 2, 0}, {1, 0, -1, 1},
  };
  for (const auto& c : cases) {
    FrameSlots slots;
    slots.SetIndexesForTesting(c.latest, c.reader);
    EXPECT_EQ(slots.NextWriteSlot(c.previous), c.expected)
        << "previous " << c.previous << ", latest " << c.latest << ", reader " << c.reader;
  }
}

TEST(FrameSlotsTest, AReadKeepsTheNewestPictureUntilANewerOneIsPublished) {
  FrameSlots slots;
  EXPECT_EQ(slots.BeginRead(), nullptr);
  const std::vector<uint8_t> rows = {1, 2, 3, 4, 9, 9, 5, 6, 7, 8, 9, 9};  // pitch 6, width 1
  slots.Write(0, rows.data(), 1, 2, 6);
  slots.Publish(0);
  const FrameSlot* slot = slots.BeginRead();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slots.ReaderIndex(), 0);
  EXPECT_EQ(slots.NextWriteSlot(0), 1);
  EXPECT_EQ(std::vector<uint8_t>(slot->pixels.begin(), slot->pixels.begin() + slot->capacity),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  slots.EndRead();
  EXPECT_EQ(slots.ReaderIndex(), -1);
  EXPECT_EQ(slots.LatestIndex(), 0);
}

// A red picture becomes the stream's red (BT.601, limited range) in every corner of its planes, in
// the slot and in x264's input; a new write gives a new number and wants a new stretch.
TEST(FrameSlotsTest, APictureIsStretchedOnceToTheStreamsPictureAndCopiedToX264sInput) {
  FrameSlots slots;
  FrameScaler scaler;
  std::vector<uint8_t> red(6 * 4 * 4);
  for (std::size_t pixel = 0; pixel < red.size(); pixel += 4) red[pixel + 2] = 255;
  slots.Write(0, red.data(), 6, 4, 6 * 4);
  ASSERT_TRUE(slots.Stretch(0, scaler));
  slots.Publish(0);
  const FrameSlot* slot = slots.BeginRead();
  ASSERT_TRUE(slot->stretched);
  ASSERT_EQ(slot->streamPicture.size(), FrameScaler::kPictureBytes);
  x264_picture_t input;
  ASSERT_EQ(x264_picture_alloc(&input, X264_CSP_I420, X264Stream::kWidth, X264Stream::kHeight), 0);
  FrameScaler::CopyToInput(slot->streamPicture.data(), input.img);
  const struct {
    int plane, expected;
  } planes[] = {{0, 82}, {1, 90}, {2, 240}};
  for (const auto& p : planes) {
    const int width = p.plane == 0 ? X264Stream::kWidth : X264Stream::kWidth / 2;
    const int height = p.plane == 0 ? X264Stream::kHeight : X264Stream::kHeight / 2;
    const std::size_t start = p.plane == 0 ? 0 : FrameScaler::kLumaBytes + (p.plane - 1) * FrameScaler::kLumaBytes / 4;
    for (const int row : {0, height - 1}) {
      for (const int column : {0, width - 1}) {
        EXPECT_NEAR(slot->streamPicture[start + static_cast<std::size_t>(row) * width + column], p.expected, 2)
            << "plane " << p.plane << " row " << row << " column " << column;
        EXPECT_NEAR(input.img.plane[p.plane][row * input.img.i_stride[p.plane] + column], p.expected, 2)
            << "x264 input, plane " << p.plane << " row " << row << " column " << column;
      }
    }
  }
  x264_picture_clean(&input);
  const uint64_t first = slot->number;
  slots.EndRead();
  slots.Write(1, red.data(), 6, 4, 6 * 4);
  slots.Publish(1);
  slot = slots.BeginRead();
  EXPECT_EQ(slot->number, first + 1);
  EXPECT_FALSE(slot->stretched) << "a new picture is not stretched until Stretch";
  slots.EndRead();
}

// A private X server whose root window shows one colour.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("640x480"));
  }

  void TearDown() override {
    if (painter_ != nullptr) XCloseDisplay(painter_);
  }

  // The connection stays open: the server resets the screen when its last client leaves.
  void PaintRoot(unsigned long pixel) {
    painter_ = XOpenDisplay(nullptr);
    ASSERT_NE(painter_, nullptr);
    XSetWindowBackground(painter_, DefaultRootWindow(painter_), pixel);
    XClearWindow(painter_, DefaultRootWindow(painter_));
    XSync(painter_, False);
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* painter_ = nullptr;
};

TEST_F(CaptureTest, ASlotHoldsTheScreenAsBlueGreenRedAtTheScreensSize) {
  PaintRoot(0xFF0000);
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  EXPECT_EQ(capture->ScreenWidth(), 640);
  EXPECT_EQ(capture->ScreenHeight(), 480);
  for (const bool sharedMemory : {true, false}) {
    capture->UseSharedMemory(sharedMemory);
    capture->Slots().SetIndexesForTesting(-1, -1);
    ASSERT_EQ(capture->Start(), 0);
    ASSERT_TRUE(StreamPhone::WaitFor([&] { return capture->Slots().LatestIndex() >= 0; })) << sharedMemory;
    const FrameSlot* slot = capture->Slots().BeginRead();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->width, 640);
    EXPECT_EQ(slot->height, 480);
    EXPECT_EQ(slot->capacity, 640u * 480u * 4u);
    for (const std::size_t pixel : {std::size_t{0}, std::size_t{640 * 240 + 320}, std::size_t{640 * 480 - 1}}) {
      EXPECT_EQ(slot->pixels[pixel * 4 + 0], 0) << "blue, shared memory " << sharedMemory;
      EXPECT_EQ(slot->pixels[pixel * 4 + 1], 0) << "green, shared memory " << sharedMemory;
      EXPECT_EQ(slot->pixels[pixel * 4 + 2], 255) << "red, shared memory " << sharedMemory;
    }
    capture->Slots().EndRead();
    EXPECT_EQ(capture->Stop(), 1);
    EXPECT_FALSE(capture->IsAlive());
  }
}

TEST_F(CaptureTest, StartTwiceRunsOneThreadAndStopWaitsForIt) {
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  EXPECT_EQ(capture->Stop(), 1);  // idle: returns at once
  const int threadsBefore = capture->ThreadsStarted();
  EXPECT_EQ(capture->Start(), 0);
  EXPECT_EQ(capture->Start(), 1);
  EXPECT_EQ(capture->ThreadsStarted(), threadsBefore + 1);
  EXPECT_EQ(capture->Stop(), 1);
  EXPECT_FALSE(capture->IsAlive());
  EXPECT_EQ(capture->Start(), 0);
  EXPECT_EQ(capture->ThreadsStarted(), threadsBefore + 2);
  capture->Stop();
}

// Counts the mirror's stop notices.
class StopCounter : public VXINotificationObserver {
 public:
  void OnNotification(const std::string& name, void* object) override {
    if (name == ModeStopNotification && object != nullptr && std::string(static_cast<char*>(object)) == kMirrorAction)
      ++stops;
  }
  int stops = 0;
};

TEST_F(CaptureTest, OnlyTheLastPhoneLeavingStopsTheCapture) {
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  static StopCounter counter;  // observers stay registered for the life of the process
  NotificationCenter::Instance()->AddObserver(ModeStopNotification, &counter);
  ASSERT_EQ(capture->Start(), 0);
  NotificationCenter::Instance()->PostNotification(kClientDisconnectedNotification, nullptr);
  EXPECT_TRUE(capture->IsRunning());
  NotificationCenter::Instance()->PostNotification(kAllClientsDisconnectedNotification, nullptr);
  EXPECT_FALSE(capture->IsRunning());
  EXPECT_FALSE(capture->IsAlive());
  EXPECT_EQ(counter.stops, 1);
  NotificationCenter::Instance()->PostNotification(kAllClientsDisconnectedNotification, nullptr);
  EXPECT_EQ(counter.stops, 1) << "a stop notice without a running capture";
}

TEST(CaptureWithoutDisplayTest, TheDriverWarningComesOnlyWithoutADrmDriver) {
  const struct {
    const char* name;
    const char* driver;
    bool warned;
  } cases[] = {{"no DRM driver", "", true}, {"i915", "i915", false}};
  ::unsetenv("DISPLAY");
  for (const auto& c : cases) {
    corvane::test::FakeSysfs sysfs(std::string("capture-") + c.name);
    sysfs.AddDrmCard("card0", "pci0000:00/0000:00:02.0", c.driver);
    platform::DisplayAdapters::SetSysfsRootForTesting(sysfs.Root());
    std::vector<std::wstring> shown;
    platform::SetWarningBoxPresenter([&](const std::wstring& text, const std::wstring&) { shown.push_back(text); });

    ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
    ASSERT_EQ(capture->Start(), 0) << c.name;
    ASSERT_TRUE(StreamPhone::WaitFor([&] { return !capture->IsAlive(); })) << c.name;
    EXPECT_EQ(capture->Start(), 1) << "a failed capture keeps its run flag until stopped";
    capture->Stop();
    platform::SetWarningBoxPresenter(nullptr);
    platform::DisplayAdapters::SetSysfsRootForTesting("");

    Singleton<SDLMessageThread>::Instance()->Stop();  // the check's SDL came up without a display
    EXPECT_EQ(shown.size(), c.warned ? 1u : 0u) << c.name;
    if (c.warned && !shown.empty()) {
      EXPECT_EQ(shown[0], ResourceBundle::Instance()->getStringWithKey(L"no_install_video_driver"));
    }
  }
}

}  // namespace
