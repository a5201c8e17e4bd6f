#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/net/ServiceEndpoint.h"
#include "platform/net/LocalDatagram.h"
#include "platform/process/Process.h"
#include "platform/shellexec/ShellExecute.h"
#include "startup/ElevatedService.h"
#include "tests/support/OtherUser.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

// The entry of the process once it runs the program `name`; an entry with pid 0 when it does not
// within a few seconds.
platform::ProcessEntry WaitForEntry(pid_t pid, const std::string& name) {
  for (int i = 0; i < 250; ++i) {
    for (const platform::ProcessEntry& entry : platform::Process::List()) {
      if (entry.pid == static_cast<uint32_t>(pid) && entry.exeName == name) {
        return entry;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

TEST(ElevatedServiceTest, AProgramOfTheServicesNameIsTheServiceOnlyForThisUserOrRoot) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and setpriv to play another local user";
  }
  const fs::path folder = fs::path(corvane::test::TestRoot()) / "programs";
  fs::create_directories(folder);
  const fs::path program = folder / ElevatedService::kProgramName;
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  corvane::test::OtherUser::OpenTestRootPath(folder);

  struct Case {
    const char* name;
    std::string launcher;
    std::vector<std::string> arguments;
    bool service;
  };
  const Case cases[] = {
      {"this user's", program.string(), {"30"}, true},
      {"another user's", "/usr/bin/setpriv",
       {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program.string(), "30"}, false},
  };
  for (const Case& c : cases) {
    pid_t pid = 0;
    ASSERT_TRUE(platform::Process::Start(c.launcher, c.arguments, pid)) << c.name;
    const platform::ProcessEntry entry = WaitForEntry(pid, ElevatedService::kProgramName);
    EXPECT_NE(entry.pid, 0u) << c.name << " program did not show in the process list";
    EXPECT_EQ(ElevatedService::IsService(entry), c.service) << c.name;
    platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
    int exitCode = 0;
    platform::Process::Wait(pid, 5000, exitCode);
  }
}

// Where the installation runs the service under systemd, the main program's start wakes it through
// its socket, as the teacher's own user, and asks no elevation (no password); a socket there that
// is not root's is nobody's service, and the start falls back on the elevation command.
TEST(ElevatedServiceTest, TheSystemServiceIsWokenThroughItsSocketWithoutElevation) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a /run of its own";
  }
  ASSERT_EQ(::mount("corvane-run", "/run", "tmpfs", 0, nullptr), 0);
  ASSERT_EQ(::mkdir("/run/corvane", 0755), 0);
  platform::LocalDatagram service;
  ASSERT_TRUE(service.Bind(ServiceEndpoint::kSystemPath));
  ::chmod(ServiceEndpoint::kSystemPath, 0666);
  const std::string asked = corvane::test::CaseFolder() + "/elevation asked";
  const std::string elevation = corvane::test::CaseFolder() + "/elevate";
  std::ofstream(elevation) << "#!/bin/sh\ntouch '" << asked << "'\nexit 1\n";
  std::filesystem::permissions(elevation, std::filesystem::perms::owner_all);
  platform::SetElevationCommand(elevation);

  ASSERT_TRUE(ElevatedService::LaunchCorvaneService());
  pollfd ready{service.Fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  uint8_t datagram[16];
  platform::LocalDatagram::Sender sender;
  ASSERT_EQ(service.Receive(datagram, sizeof datagram, sender, 0), 1);
  EXPECT_EQ(datagram[0], 0x02) << "a datagram that is no command";
  EXPECT_EQ(sender.uid, ::geteuid());
  EXPECT_EQ(sender.pid, ::getpid());
  EXPECT_FALSE(std::filesystem::exists(asked));

  // Another user's socket in that place is not the service: nothing goes to it (the start falls
  // back on the elevation command, which finds no program beside this test's).
  ASSERT_EQ(::chown(ServiceEndpoint::kSystemPath, 65534, 65534), 0);
  EXPECT_FALSE(ServiceEndpoint::SystemServiceListens());
  EXPECT_FALSE(ElevatedService::LaunchCorvaneService());
  EXPECT_EQ(::poll(&ready, 1, 200), 0);
}

}  // namespace
