#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/session/SessionMonitor.h"
#include "tests/support/OwnProcess.h"

using platform::SessionMonitor;

namespace {

bool Readable(int fd, int waitMs) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, waitMs) == 1;
}

// logind writes a seat's record anew (a new file renamed into place) when another session comes to
// the front: the monitor's descriptor wakes, and is quiet again once its notices are taken.
TEST(SessionMonitorTest, AChangeOfTheSessionInFrontWakesTheMonitor) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a /run of its own";
  }
  ASSERT_EQ(::mount("corvane-run", "/run", "tmpfs", 0, nullptr), 0);
  std::filesystem::create_directories("/run/systemd/seats");
  SessionMonitor monitor;
  ASSERT_GE(monitor.Fd(), 0);
  EXPECT_FALSE(Readable(monitor.Fd(), 0));
  std::ofstream("/run/systemd/seats/.seat0") << "IS_SEAT0=1\nACTIVE=c2\nACTIVE_UID=1235\n";
  ASSERT_EQ(std::rename("/run/systemd/seats/.seat0", "/run/systemd/seats/seat0"), 0);
  EXPECT_TRUE(Readable(monitor.Fd(), 10000));
  monitor.Flush();
  EXPECT_FALSE(Readable(monitor.Fd(), 0));
}

// Without logind's folders there is nothing to watch.
TEST(SessionMonitorTest, WithoutLogindThereIsNoDescriptor) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a /run of its own";
  }
  ASSERT_EQ(::mount("corvane-run", "/run", "tmpfs", 0, nullptr), 0);
  SessionMonitor monitor;
  EXPECT_EQ(monitor.Fd(), -1);
  monitor.Flush();
}

}  // namespace
