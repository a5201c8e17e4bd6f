// "Not logged in" notices to strangers: one per address per second, from a bounded table.
#include <gtest/gtest.h>

#include <string>

#include "phone/link/client/StrangerNoticeLimit.h"

namespace {

using Clock = StrangerNoticeLimit::Clock;
using std::chrono::milliseconds;

Ipv4Address StrangerIp(const std::string& text) { return Ipv4Address::Parse(text).value(); }

TEST(StrangerNoticeLimitTest, OneNoticePerAddressPerInterval) {
  StrangerNoticeLimit limit;
  const Clock::time_point start = Clock::now();
  struct Step {
    const char* address;
    int atMs;
    bool admitted;
  };
  const Step steps[] = {
      {"10.0.0.9", 0, true},     {"10.0.0.9", 1, false},   {"10.0.0.9", 999, false},
      {"10.0.0.8", 500, true},   {"10.0.0.9", 1000, true}, {"10.0.0.8", 1200, false},
      {"10.0.0.8", 1500, true},  {"10.0.0.9", 1999, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(limit.Admit(StrangerIp(s.address), start + milliseconds(s.atMs)), s.admitted)
        << s.address << " at " << s.atMs;
  }
}

TEST(StrangerNoticeLimitTest, AFullTableRefusesNewAddressesUntilItsEntriesAge) {
  StrangerNoticeLimit limit;
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < StrangerNoticeLimit::kMaxAddresses; ++i) {
    ASSERT_TRUE(limit.Admit(StrangerIp("10.1.0." + std::to_string(i)), start));
  }
  EXPECT_FALSE(limit.Admit(StrangerIp("10.2.0.1"), start + milliseconds(10)));
  EXPECT_TRUE(limit.Admit(StrangerIp("10.2.0.1"), start + StrangerNoticeLimit::kInterval));
  EXPECT_TRUE(limit.Admit(StrangerIp("10.1.0.1"), start + StrangerNoticeLimit::kInterval))
      << "an aged address is new again";
}

}  // namespace
