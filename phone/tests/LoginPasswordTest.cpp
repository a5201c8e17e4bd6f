#include <gtest/gtest.h>

#include "phone/link/client/LoginPassword.h"

namespace {

TEST(LoginPasswordTest, OnlyTheExactTextMatches) {
  const struct {
    std::wstring expected;
    std::string given;
    bool matches;
  } cases[] = {
      {L"Secret", "Secret", true},
      {L"Secret", "secret", false},
      {L"Secret", "Secret ", false},
      {L"Secret", " Secret", false},
      {L"Secret", "Secre", false},
      {L"Secret", "", false},
      {L"Secret", std::string("Secret\0", 7), false},
      {L"密码é", "密码é", true},
      {L"密码é", "密码e", false},
      {L"Secret", "\xff\xfe", false},
      {L"\xFFFD", "\xff", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordMatches(c.expected, c.given), c.matches) << c.given;
  }
}

}  // namespace
