#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/net/ServiceEndpoint.h"
#include "platform/process/Process.h"
#include "platform/shellexec/ShellExecute.h"
#include "startup/ServiceWatchdog.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ServiceSocketPeer.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(ServiceWatchdogTest, AServiceThatCannotBeLookedForIsNotCountedAsGone) {
  // A process with the service's name, so that the watch sees the service running.
  const fs::path program = fs::path(corvane::test::TestRoot()) / "CorvaneService";
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  pid_t service = 0;
  ASSERT_TRUE(platform::Process::Start(program.string(), {"60"}, service));
  // A start of the service, were one tried, fails at once.
  platform::SetElevationCommand("/bin/false");

  // The count of looks is under test, not the time between them.
  constexpr std::chrono::milliseconds kPoll{100};
  ServiceWatchdog watchdog(kPoll);
  watchdog.Start();
  std::this_thread::sleep_for(kPoll * 3 / 2);
  {
    // Three losses would end the watch for good; a watch without descriptors sees nothing.
    corvane::test::DescriptorExhaustion exhausted;
    std::this_thread::sleep_for(kPoll * 4);
  }
  std::this_thread::sleep_for(kPoll * 3 / 2);
  EXPECT_TRUE(watchdog.Running());
  watchdog.Stop();

  platform::Process::Kill(static_cast<uint32_t>(service), SIGKILL);
  int code = 0;
  platform::Process::Wait(service, 5000, code);
}

// The system service ends whenever another user's session comes to the front: the teacher's
// program wakes it again through its socket however often that happens, not twice only.
TEST(ServiceWatchdogTest, TheSystemServiceIsWokenWheneverItIsGone) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for the system service's socket in a /run of its own";
  }
  ASSERT_EQ(::mount("corvane-run", "/run", "tmpfs", 0, nullptr), 0);
  ASSERT_EQ(::mkdir("/run/corvane", 0755), 0);
  corvane::test::ServiceSocketPeer service(ServiceEndpoint::kSystemPath);
  ASSERT_TRUE(service.Bound());
  ServiceWatchdog watchdog(std::chrono::milliseconds(50));
  watchdog.Start();
  int wakes = 0;
  while (wakes < 4 && !service.Receive(5000).empty()) {
    ++wakes;
  }
  EXPECT_EQ(wakes, 4);
  EXPECT_TRUE(watchdog.Running());
  watchdog.Stop();
}

}  // namespace
