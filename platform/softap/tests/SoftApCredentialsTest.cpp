#include <gtest/gtest.h>

#include <string>

#include "platform/softap/SoftApCredentials.h"

namespace {

TEST(SoftApCredentialsTest, NamesOfOneTo32BytesAndPasswordsOf8To63PrintableCharacters) {
  const struct {
    std::string ssid;
    bool ok;
  } names[] = {
      {"", false}, {"a", true}, {std::string(32, 'x'), true}, {std::string(33, 'x'), false}, {"Raum 12 \xc3\xa4", true},
  };
  for (const auto& c : names) {
    EXPECT_EQ(platform::SoftApCredentials::ValidSsid(c.ssid), c.ok) << c.ssid;
  }
  const struct {
    std::string password;
    bool ok;
  } passwords[] = {
      {"1234567", false},         {"12345678", true},          {std::string(63, 'p'), true},
      {std::string(64, 'p'), false}, {"with space ~!", true},  {"new\nline!", false},
      {"tab\there!", false},      {"umlaut\xc3\xa4x", false},   {std::string("nul\0byte!", 9), false},
  };
  for (const auto& c : passwords) {
    EXPECT_EQ(platform::SoftApCredentials::ValidPassword(c.password), c.ok) << c.password;
  }
}

}  // namespace
