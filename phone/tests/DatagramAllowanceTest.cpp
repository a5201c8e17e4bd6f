// How much of a lane's thread the datagrams' commands may take, on a clock the cases set.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "phone/link/dispatch/DatagramAllowance.h"

namespace {

using std::chrono::milliseconds;
using Clock = DatagramAllowance::Clock;

TEST(DatagramAllowanceTest, CommandsRunWhileTheirSecondsTimeLastsAndLongOnesSpendTheNext) {
  struct Step {
    milliseconds at;    // since the allowance was made
    milliseconds took;  // what the command takes when it runs
    bool runs;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const milliseconds z{0};
  const Case cases[] = {
      {"cheap commands are charged the least, so five fit in 100 ms",
       {{z, z, true}, {z, z, true}, {z, z, true}, {z, z, true}, {z, z, true}, {z, z, false}}},
      {"the budget grows back with time, a tenth of a second in a second",
       {{z, milliseconds(100), true}, {milliseconds(100), z, false}, {milliseconds(150), z, true},
        {milliseconds(200), z, false}, {milliseconds(301), z, true}}},
      {"a command that takes long spends the budget of the seconds after it",
       {{z, milliseconds(2000), true}, {milliseconds(1000), z, false}, {milliseconds(21000), z, false},
        {milliseconds(21010), z, true}}},
      {"a quiet while leaves no more than one second's budget",
       {{milliseconds(60000), milliseconds(60), true}, {milliseconds(60000), milliseconds(60), true},
        {milliseconds(60000), z, false}}},
  };
  for (const Case& c : cases) {
    const Clock::time_point start = Clock::now();
    DatagramAllowance allowance(milliseconds(100), milliseconds(20));
    int step = 0;
    for (const Step& s : c.steps) {
      const Clock::time_point now = start + s.at;
      const bool runs = allowance.Allows(now);
      EXPECT_EQ(runs, s.runs) << c.name << ", step " << step;
      if (runs) {
        allowance.Charge(s.took, now + s.took);
      }
      ++step;
    }
  }
}

}  // namespace
