#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/Process.h"
#include "startup/ElevatedService.h"
#include "tests/support/OtherUser.h"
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

}  // namespace
