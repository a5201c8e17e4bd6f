#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/utils/UuidString.h"

namespace {

TEST(UuidStringTest, IsARandomVersionFourUuidInLowerCaseText) {
  const std::wregex form(L"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::wstring> seen;
  for (int n = 0; n < 100; ++n) {
    const std::wstring uuid = CreateUuidString();
    ASSERT_TRUE(std::regex_match(uuid, form)) << std::string(uuid.begin(), uuid.end());
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
