#include "platform/msgbox/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MessageBoxYesNoTest, ThePresenterAnswersTheQuestion) {
  for (const bool answer : {true, false}) {
    std::wstring seenText;
    std::wstring seenCaption;
    platform::SetYesNoPresenter([&](const std::wstring& text, const std::wstring& caption) {
      seenText = text;
      seenCaption = caption;
      return answer;
    });
    EXPECT_EQ(platform::MessageBoxYesNo(L"Install now?", L"Update"), answer);
    EXPECT_EQ(seenText, L"Install now?");
    EXPECT_EQ(seenCaption, L"Update");
  }
  platform::SetYesNoPresenter(nullptr);
}

TEST(MessageBoxYesNoTest, AQuestionNobodyCanSeeIsAnsweredNo) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    ::unsetenv(variable);
  }
  EXPECT_FALSE(platform::MessageBoxYesNo(L"Install now?", L"Update"));
}
