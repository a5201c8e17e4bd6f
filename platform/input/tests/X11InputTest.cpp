#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/X11Input.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/X11TestWindow.h"

#include <X11/keysym.h>

namespace platform::input {
namespace {

class X11InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start());
    window_ = std::make_unique<corvane::test::X11TestWindow>();
    ASSERT_TRUE(window_->Ok());
    input_ = std::make_shared<X11Input>();
    Input::SetBackend(input_);
  }

  void TearDown() override {
    // Connections close before the server goes, or Xlib would end the process.
    Input::SetBackend(nullptr);
    input_.reset();
    window_.reset();
  }

  static std::vector<KeyEvent> Typed(uint16_t unit) {
    return {KeyEvent{0, unit, kKeyEventUnicode}, KeyEvent{0, unit, kKeyEventUnicode | kKeyEventKeyUp}};
  }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<corvane::test::X11TestWindow> window_;
  std::shared_ptr<X11Input> input_;
};

TEST_F(X11InputTest, VirtualKeysReachTheFocusedWindow) {
  const struct {
    uint8_t virtualKey;
    KeySym keysym;
  } cases[] = {{'A', XK_a}, {'Z', XK_z}, {'7', XK_7}, {kVirtualKeyBack, XK_BackSpace},
               {kVirtualKeyReturn, XK_Return}, {kVirtualKeyControl, XK_Control_L}};
  std::vector<KeySym> expected;
  for (const auto& c : cases) {
    Input::KeybdEvent(c.virtualKey, 0);
    Input::KeybdEvent(c.virtualKey, kKeyEventKeyUp);
    expected.push_back(c.keysym);
  }
  EXPECT_EQ(window_->Presses(expected.size()), expected);
}

TEST_F(X11InputTest, UnicodeUnitsTypeTheirCharactersAndPairsMakeOneCharacter) {
  const std::vector<uint16_t> units = {u'é', u'中', 0xD83D, 0xDE00, u'A'};
  for (uint16_t unit : units) {
    ASSERT_EQ(Input::SendInput(Typed(unit)), 2u);
  }
  const std::vector<KeySym> expected = {XK_eacute, 0x1000000 + 0x4E2D, 0x1000000 + 0x1F600, XK_A};
  EXPECT_EQ(window_->Presses(expected.size()), expected);
}

TEST_F(X11InputTest, ClipboardServesTheTextUntilSomeoneElseCopies) {
  const std::string text = "ab 中文 é 😀";
  ASSERT_TRUE(Input::SetClipboardText(text));
  bool ok = false;
  EXPECT_EQ(window_->ReadClipboard(ok), text);
  EXPECT_TRUE(ok);
  EXPECT_EQ(window_->ReadClipboard(ok), text) << "a second paste gets the same text";

  ASSERT_TRUE(Input::SetClipboardText("next"));
  EXPECT_EQ(window_->ReadClipboard(ok), "next");

  window_->OwnClipboard();
  EXPECT_TRUE(window_->OwnsClipboard());
  ASSERT_TRUE(Input::SetClipboardText("again"));
  EXPECT_FALSE(window_->OwnsClipboard());
  EXPECT_EQ(window_->ReadClipboard(ok), "again");
}

TEST(X11InputWithoutDisplayTest, FailsWithoutInjecting) {
  ::unsetenv("DISPLAY");
  X11Input input;
  EXPECT_FALSE(input.SetClipboardText("x"));
  EXPECT_EQ(input.SendInput({KeyEvent{'A', 0, 0}}), 0u);
  input.KeybdEvent('A', 0);
}

}  // namespace
}  // namespace platform::input
