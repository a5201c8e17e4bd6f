#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/desktop/DisplayProbe.h"
#include "tests/support/XvfbDisplay.h"

namespace platform::desktop {
namespace {

using std::chrono::seconds;

// A loopback TCP listener on an X display port (6000 + n) that takes connections and never answers
// them, as a hung X server does. Empty display name when no port of the range is free.
class SilentServer {
 public:
  SilentServer() {
    for (int number = 150; number < 250 && display_.empty(); ++number) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0) {
        display_ = "127.0.0.1:" + std::to_string(number);
      } else {
        ::close(fd_);
        fd_ = -1;
      }
    }
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  const std::string& Display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

TEST(DisplayProbeTest, DisplaysThatCannotTakeAClientAreUnreachable) {
  SilentServer silent;
  ASSERT_FALSE(silent.Display().empty()) << "no free X display port on loopback";
  struct Case {
    const char* name;
    std::string display;
  };
  const Case cases[] = {
      // Above the numbers the tests' own servers take (tests/support/XvfbDisplay.h).
      {"no server on that display number", ":59999"},
      {"a malformed name", "no display here"},
      {"a server that never answers", silent.Display()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DisplayProbe::Reachable(c.display, seconds(3))) << c.name;
  }
}

TEST(DisplayProbeTest, ARunningServerIsReachable) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start());
  const std::string display = ::getenv("DISPLAY");
  // Generous: Xvfb answers slowly on a loaded machine.
  EXPECT_TRUE(DisplayProbe::Reachable(display, seconds(60)));
  EXPECT_TRUE(DisplayProbe::Reachable("", seconds(60)));
}

}  // namespace
}  // namespace platform::desktop
