#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "libs/camera/capture/CaptureStream.h"
#include "libs/camera/display/VideoWindow.h"
#include "libs/camera/sim/SimStream.h"
#include "tests/support/XvfbDisplay.h"

namespace {

// Whether a client message of the library's type reached `display` within a minute.
bool MessageArrives(Display* display) {
  const Atom type = XInternAtom(display, "RQTCAM_WINDOW_MESSAGE", False);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == type && event.xclient.data.l[0] == 0x0801) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The streaming thread hands frames to the video window while the host places, hides, shows and
// re-owns it; the device-lost event is announced to a message window from the streaming thread.
TEST(VideoWindowThreadsTest, TheHostMovesTheWindowWhileTheStreamingThreadShowsFrames) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "no Xvfb";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
  XMapWindow(display, owner);
  XSync(display, False);

  std::shared_ptr<VideoWindow> window = VideoWindow::Open();
  ASSERT_NE(window, nullptr);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(window->SetOwner(static_cast<uint32_t>(owner), width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  const CameraBackend::VideoFormat format{160, 120, 16, 2, {}};
  auto present = std::make_shared<std::atomic<bool>>(true);
  auto capture = CaptureStream::Start(std::make_unique<SimStream>(format, std::chrono::milliseconds(1), present),
                                      format, false, true, std::make_shared<StreamCallbacks>());
  ASSERT_NE(capture, nullptr);
  capture->ShowIn(window);
  capture->NotifyEventsTo(static_cast<uint32_t>(owner));
  for (int32_t step = 0; step < 40; ++step) {
    EXPECT_TRUE(window->SetPosition(step, step, 320 - step, 240 - step));
    EXPECT_TRUE(window->SetVisible(step % 3 != 0));
    if (step % 10 == 9) {
      ASSERT_TRUE(window->SetOwner(static_cast<uint32_t>(owner), width, height));
      capture->ShowIn(step % 20 == 9 ? nullptr : window);
    }
  }
  present->store(false);
  EXPECT_TRUE(MessageArrives(display)) << "the device-lost event is announced";
  CaptureStream::Event event{};
  EXPECT_TRUE(capture->TakeEvent(event));
  EXPECT_EQ(event.code, CaptureStream::kDeviceLost);
  capture.reset();
  window.reset();
  XCloseDisplay(display);
}

}  // namespace
