// Message boxes on a real X server, in a program without a widget application of its own that
// shows them on the box thread (the elevated service): a box from its main thread, then questions
// from another thread, show on the screen and take the user's key.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/msgbox/MessageBox.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Windows.h"
#include "tests/support/XvfbDisplay.h"

namespace {

// The box's window once it is shown; 0 when none showed within the bound.
Window ShownBox(Display* display) {
  Window shown = 0;
  corvane::test::PollUntil([&] {
    for (const Window window : corvane::test::WindowsOfClass(display, "Corvane")) {
      if (corvane::test::StateOf(display, window).mapped) {
        shown = window;
        return true;
      }
    }
    return false;
  });
  return shown;
}

// Waits for the box, keeps a picture of the screen with it and presses `key` in it, as the user
// would; false when no box showed.
bool AnswerBox(const std::string& key, const std::string& picture) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  const Window box = ShownBox(display);
  if (box != 0) {
    // Drawn once the server has taken the box's first paint.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    corvane::test::ScreenShot().SavePng(picture);
    XSetInputFocus(display, box, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return box != 0;
}

class MessageBoxScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt keeps what it learnt of the process's threads: every case starts from none.
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "no Xvfb";
    }
    ASSERT_TRUE(xvfb_.Start("800x600"));
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }

  std::string Picture(const std::string& name) const { return corvane::test::CaseFolder() + "/" + name + ".png"; }

  corvane::test::XvfbDisplay xvfb_;
};

TEST_F(MessageBoxScreenTest, AQuestionFromAThreadOfItsOwnShowsAfterABoxOfTheMainThread) {
  platform::ShowMessageBoxesOnOwnThread();
  std::future<bool> okPressed = std::async(std::launch::async, [this] { return AnswerBox("Return", Picture("ok")); });
  platform::MessageBoxW(L"language ini can not find or file error", L"");
  ASSERT_TRUE(okPressed.get());

  const std::pair<const char*, bool> answers[] = {{"y", true}, {"n", false}, {"Escape", false}};
  for (const auto& [key, yes] : answers) {
    std::future<bool> asked = std::async(std::launch::async, [] {
      return platform::MessageBoxYesNo(L"新版本已准备好，现在安装吗？", L"Corvane 更新");
    });
    EXPECT_TRUE(AnswerBox(key, Picture(std::string("question-") + key))) << key;
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(30)), std::future_status::ready) << key;
    EXPECT_EQ(asked.get(), yes) << key;
  }
}

}  // namespace
