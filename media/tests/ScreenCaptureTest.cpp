#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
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

// A red picture of `width` x `height`, rows `pitch` bytes apart (what lies between rows is green).
std::vector<uint8_t> RedRows(int width, int height, int pitch) {
  std::vector<uint8_t> rows(static_cast<std::size_t>(pitch) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < pitch / 4; ++x) rows[static_cast<std::size_t>(y) * pitch + x * 4 + (x < width ? 2 : 1)] = 255;
  }
  return rows;
}

// The stream's red (BT.601, limited range) in every corner of the planes of a packed picture.
void ExpectRedCorners(const uint8_t* picture, const std::string& what) {
  const struct {
    int plane, expected;
  } planes[] = {{0, 82}, {1, 90}, {2, 240}};
  for (const auto& p : planes) {
    const x264_image_t image = FrameScaler::InputOf(picture);
    const int width = p.plane == 0 ? X264Stream::kWidth : X264Stream::kWidth / 2;
    const int height = p.plane == 0 ? X264Stream::kHeight : X264Stream::kHeight / 2;
    ASSERT_EQ(image.i_stride[p.plane], width);
    for (const int row : {0, height - 1}) {
      for (const int column : {0, width - 1}) {
        EXPECT_NEAR(image.plane[p.plane][static_cast<std::size_t>(row) * width + column], p.expected, 2)
            << what << ", plane " << p.plane << " row " << row << " column " << column;
      }
    }
  }
}

// A read keeps the newest picture, stretched from rows of any pitch, until a newer one is published.
TEST(FrameSlotsTest, AReadKeepsTheNewestPictureUntilANewerOneIsPublished) {
  FrameSlots slots;
  FrameScaler scaler;
  EXPECT_EQ(slots.BeginRead(), nullptr);
  const std::vector<uint8_t> rows = RedRows(6, 4, 8 * 4);
  ASSERT_TRUE(slots.Write(0, rows.data(), 6, 4, 8 * 4, scaler));
  slots.Publish(0);
  const FrameSlot* slot = slots.BeginRead();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slots.ReaderIndex(), 0);
  EXPECT_EQ(slots.NextWriteSlot(0), 1);
  EXPECT_EQ(slot->width, 6);
  EXPECT_EQ(slot->height, 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(slot->streamPicture.get()) % 64, 0u) << "planes on cache lines";
  ExpectRedCorners(slot->streamPicture.get(), "padded rows");
  const uint64_t first = slot->number;
  slots.EndRead();
  EXPECT_EQ(slots.ReaderIndex(), -1);
  EXPECT_EQ(slots.LatestIndex(), 0);
  ASSERT_TRUE(slots.Write(1, rows.data(), 6, 4, 8 * 4, scaler));
  EXPECT_EQ(slots.LatestIndex(), 0) << "written, not yet published";
  slots.Publish(1);
  slot = slots.BeginRead();
  EXPECT_EQ(slot->number, first + 1);
  slots.EndRead();
}

// Without pacing the encoder waits for a newer picture and the capture for the encoder to take the
// newest; both waits end at their bound when nothing comes.
TEST(FrameSlotsTest, UnpacedWaitsEndWithThePictureOrAtTheirBound) {
  FrameSlots slots;
  FrameScaler scaler;
  const std::vector<uint8_t> rows = RedRows(6, 4, 6 * 4);
  EXPECT_TRUE(slots.WaitUntilNewestTaken(std::chrono::milliseconds(0))) << "nothing published";
  EXPECT_FALSE(slots.WaitForNewerThan(0, std::chrono::milliseconds(1)));
  ASSERT_TRUE(slots.Write(0, rows.data(), 6, 4, 6 * 4, scaler));
  slots.Publish(0);
  EXPECT_FALSE(slots.WaitUntilNewestTaken(std::chrono::milliseconds(1)));
  std::thread reader([&] {
    ASSERT_TRUE(slots.WaitForNewerThan(0, std::chrono::minutes(1)));
    const FrameSlot* slot = slots.BeginRead();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->number, 1u);
    slots.EndRead();
  });
  EXPECT_TRUE(slots.WaitUntilNewestTaken(std::chrono::minutes(1)));
  reader.join();
  EXPECT_FALSE(slots.WaitForNewerThan(1, std::chrono::milliseconds(1)));
}

// Only the stream's picture is kept: a size no scaler takes leaves nothing to publish.
TEST(FrameSlotsTest, APictureThatCannotBeStretchedIsNotWritten) {
  FrameSlots slots;
  FrameScaler scaler;
  const std::vector<uint8_t> rows = RedRows(2, 2, 8);
  EXPECT_FALSE(slots.Write(0, rows.data(), 0, 0, 8, scaler));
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

TEST_F(CaptureTest, ASlotHoldsTheScreenStretchedToTheStreamsPicture) {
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
    ExpectRedCorners(slot->streamPicture.get(), sharedMemory ? "shared memory" : "plain reads");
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
