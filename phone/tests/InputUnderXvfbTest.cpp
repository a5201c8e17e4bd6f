#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "phone/features/input/InputProtocolHandler.h"
#include "platform/input/Input.h"
#include "platform/input/X11Input.h"
#include "tests/support/X11TestWindow.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/keysym.h>

namespace {

using platform::input::Input;
using platform::input::X11Input;

// Text from the phone typed into a focused window of a private X server.
class InputUnderXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start());
    window_ = std::make_unique<corvane::test::X11TestWindow>();
    ASSERT_TRUE(window_->Ok());
    Input::SetBackend(x11_);
  }

  void TearDown() override {
    // Connections close before the server goes, or Xlib would end the process.
    Input::SetBackend(nullptr);
    x11_.reset();
    window_.reset();
  }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<corvane::test::X11TestWindow> window_;
  std::shared_ptr<X11Input> x11_ = std::make_shared<X11Input>();
  InputProtocolHandler handler_;
};

TEST_F(InputUnderXvfbTest, TextIsPastedFromTheClipboard) {
  for (const std::string text : {"ab", "中文 é😀"}) {
    handler_.InputText(text);
    bool answered = false;
    EXPECT_EQ(window_->ReadClipboard(answered), text);
    EXPECT_TRUE(answered);
  }
  EXPECT_EQ(window_->Presses(4), (std::vector<KeySym>{XK_Control_L, XK_v, XK_Control_L, XK_v}));
}

TEST_F(InputUnderXvfbTest, ASingleLetterIsAKeyPressAndLeavesTheClipboardAlone) {
  window_->OwnClipboard();
  handler_.InputText("a");
  handler_.InputText("5");
  EXPECT_EQ(window_->Presses(2), (std::vector<KeySym>{XK_a, XK_5}));
  EXPECT_EQ(window_->PressesAfterQuiet().size(), 2u);
  EXPECT_TRUE(window_->OwnsClipboard());
}

TEST_F(InputUnderXvfbTest, UnicodeTypingReachesTheWindow) {
  EXPECT_TRUE(TypeUnicodeText(L"Aé中😀"));
  EXPECT_EQ(window_->Presses(4), (std::vector<KeySym>{XK_A, XK_eacute, 0x1000000 + 0x4E2D, 0x1000000 + 0x1F600}));
}

}  // namespace
