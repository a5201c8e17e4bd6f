#include <gtest/gtest.h>

#include "core/netenv/InternetConnectionChecker.h"

// Only loopback is ever named here; the check looks a route up and sends nothing.
TEST(InternetConnectionCheckerTest, AnswersFromTheRouteToTheProbeAddress) {
  struct Case {
    const char* probe;
    bool connected;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.2", true},
      {"::1", false},     // the check speaks IPv4 only
      {"not an address", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InternetConnectionChecker(c.probe).IsLanConnected(), c.connected) << c.probe;
  }
}
