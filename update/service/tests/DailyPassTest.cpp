#include "update/service/cycle/DailyPass.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using TimePoint = DailyPass::TimePoint;

// A local time on a winter day, so that no daylight-saving change falls into a case.
TimePoint LocalAt(int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string Shown(TimePoint at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d %H:%M:%S", &local);
  return text;
}

TEST(DailyPassTest, PassesAtStartAndOnceInTheThirdHour) {
  struct Case {
    const char* name;
    TimePoint start;
    std::chrono::minutes passTakes;
    int wakes;
    std::vector<std::string> passes;
  };
  const Case cases[] = {
      {"a second before three", LocalAt(10, 2, 59, 59), std::chrono::minutes(0), 3, {"10 02:59:59", "10 03:00:00"}},
      {"started within the hour", LocalAt(10, 3, 10, 0), std::chrono::minutes(0), 3, {"10 03:10:00"}},
      {"a whole day", LocalAt(10, 10, 0, 0), std::chrono::minutes(0), 24, {"10 10:00:00", "11 03:00:00"}},
      {"a long pass runs into the hour", LocalAt(10, 2, 30, 0), std::chrono::minutes(70), 4, {"10 02:30:00"}},
      {"long passes", LocalAt(10, 1, 0, 0), std::chrono::minutes(50), 4, {"10 01:00:00", "10 03:00:00"}},
  };
  for (const Case& c : cases) {
    TimePoint now = c.start;
    int wakes = 0;
    std::vector<std::string> passes;
    DailyPass daily(
        [&] {
          passes.push_back(Shown(now));
          now += c.passTakes;
        },
        [&] { return now; },
        [&](TimePoint until) {
          EXPECT_GT(until, now) << c.name;
          now = until;
          return ++wakes <= c.wakes;
        });
    daily.Run();
    EXPECT_EQ(passes, c.passes) << c.name;
  }
}

TEST(DailyPassTest, TheNextCheckIsTheNextFullLocalHour) {
  EXPECT_EQ(DailyPass::NextFullHour(LocalAt(10, 2, 59, 59)), LocalAt(10, 3, 0, 0));
  EXPECT_EQ(DailyPass::NextFullHour(LocalAt(10, 3, 0, 0)), LocalAt(10, 4, 0, 0));
  EXPECT_EQ(DailyPass::NextFullHour(LocalAt(10, 23, 30, 0)), LocalAt(11, 0, 0, 0));
  EXPECT_TRUE(DailyPass::IsPassHour(LocalAt(10, 3, 59, 59)));
  EXPECT_FALSE(DailyPass::IsPassHour(LocalAt(10, 4, 0, 0)));
}

}  // namespace
