#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "phone/tests/TestPackets.h"
#include "presenter/overlays/MaskWindow.h"
#include "presenter/overlays/MaskWindowController.h"
#include "presenter/tests/x11/XServer.h"
#include "tests/support/CompositeManager.h"
#include "tests/support/ScreenShot.h"
// XTest last: its macros clash with the names above.
#include <X11/extensions/XTest.h>

namespace {

using corvane::test::ScreenShot;
using corvane::test::StateOf;
using corvane::test::WindowsOfClass;

// The mask on a private 1920 x 1080 screen, driven as the phone drives it.
class MaskWindowTest : public corvane::test::XServer {
 protected:
  void SetMask(const char* status) {
    const std::string text =
        std::string(R"({"act":10,"cmd":23)") + (*status ? std::string(",\"status\":") + status : "") + "}";
    controller_.OnJsonCommand(MakeJsonCommand(text, "10.0.0.2"));
  }

  std::vector<Window> Masks() { return WindowsOfClass(display_, MaskWindow::kClassName); }

  // A window that listens for clicks, at (100, 100) and 200 x 200, coloured.
  Window Probe() {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x3366cc;
    attributes.event_mask = ButtonPressMask;
    const Window probe = XCreateWindow(display_, DefaultRootWindow(display_), 100, 100, 200, 200, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                       &attributes);
    XMapRaised(display_, probe);
    XSync(display_, False);
    return probe;
  }

  // Clicks at (200, 200) with XTest and says whether the probe heard it within half a second.
  bool ProbeHearsAClick(Window probe) {
    XTestFakeMotionEvent(display_, -1, 200, 200, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
    for (int i = 0; i < 50; ++i) {
      XEvent event;
      if (XCheckTypedWindowEvent(display_, probe, ButtonPress, &event)) {
        return true;
      }
      ::poll(nullptr, 0, 10);
    }
    return false;
  }

  MaskWindowController controller_;
};

TEST_F(MaskWindowTest, ShowingTwiceLeavesOneFullScreenMask) {
  SetMask("false");
  ASSERT_EQ(Masks().size(), 1u);
  SetMask("false");
  ASSERT_EQ(Masks().size(), 1u);  // the first is closed and its thread joined before the second
  const auto state = StateOf(display_, Masks().front());
  EXPECT_TRUE(state.mapped);
  EXPECT_TRUE(state.overrideRedirect);
  EXPECT_EQ(state.depth, 0);  // input only: it has no pixels a desktop could show
  EXPECT_EQ(std::vector<int>({state.x, state.y, state.width, state.height}), std::vector<int>({0, 0, 1920, 1080}));
}

TEST_F(MaskWindowTest, TheMaskTakesTheClicksMeantForTheWindowsBelow) {
  const Window probe = Probe();
  ASSERT_TRUE(ProbeHearsAClick(probe));  // the probe hears clicks while there is no mask
  SetMask("false");
  EXPECT_FALSE(ProbeHearsAClick(probe));
  SetMask("true");
  EXPECT_TRUE(ProbeHearsAClick(probe));
}

TEST_F(MaskWindowTest, TheMaskCannotBeSeen) {
  if (!corvane::test::CompositeManager::Installed()) {
    GTEST_SKIP() << "xcompmgr is not installed";
  }
  corvane::test::CompositeManager compositor;
  ASSERT_TRUE(compositor.Start());
  Probe();
  ScreenShot before;
  for (int i = 0; i < 100 && !corvane::test::Near(before.Pixel(200, 200), {0x33, 0x66, 0xcc}, 0); ++i) {
    ::poll(nullptr, 0, 20);  // until the compositor has drawn the probe
    before = ScreenShot();
  }
  SetMask("false");
  ASSERT_EQ(Masks().size(), 1u);
  ASSERT_TRUE(StateOf(display_, Masks().front()).mapped);
  ASSERT_TRUE(before.Ok());
  // An input-only mask gives the compositor nothing to draw: the screen stays the desktop in every
  // frame drawn while the mask is up.
  for (int shot = 0; shot < 3; ++shot) {
    ::poll(nullptr, 0, 50);
    ScreenShot after;
    ASSERT_TRUE(after.Ok());
    if (shot == 0) after.SavePng(ShotPath("mask.png"));
    int differing = 0;
    for (int y = 0; y < 1080; y += 7) {
      for (int x = 0; x < 1920; x += 7) {
        differing += corvane::test::Near(after.Pixel(x, y), before.Pixel(x, y), 0) ? 0 : 1;
      }
    }
    EXPECT_EQ(differing, 0) << "screenshot " << shot;
  }
}

TEST_F(MaskWindowTest, RemovingTakesTheMaskDownEvenRightAfterShowing) {
  const char* const sequences[][2] = {{"false", "true"}, {"true", "true"}, {"false", "1"}};
  for (const auto& sequence : sequences) {
    SetMask(sequence[0]);
    SetMask(sequence[1]);
    EXPECT_TRUE(Masks().empty()) << sequence[0] << " then " << sequence[1];
  }
}

TEST_F(MaskWindowTest, ACommandWithoutStatusChangesNothingAndTheNextWorks) {
  SetMask("");
  SetMask("\"yes\"");
  EXPECT_TRUE(Masks().empty());
  SetMask("false");
  EXPECT_EQ(Masks().size(), 1u);
}

TEST_F(MaskWindowTest, ThePhoneGoingLeavesTheMask) {
  SetMask("false");
  controller_.OnPhoneGone();
  EXPECT_EQ(Masks().size(), 1u);
  controller_.CloseMaskWindow();
  EXPECT_TRUE(Masks().empty());
}

}  // namespace
