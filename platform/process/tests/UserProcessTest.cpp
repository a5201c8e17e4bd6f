#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/process/Process.h"
#include "platform/process/UserProcess.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"

using platform::UserProcess;

namespace {

// Root acting for "nobody": what the child makes is nobody's, and it cannot do what nobody cannot.
TEST(UserProcessTest, WorkForAnotherUserRunsWithThatUsersRightsOnly) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to act for another user";
  }
  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  const std::string open = corvane::test::CaseFolder() + "/开放";
  const std::string closed = corvane::test::CaseFolder() + "/封闭";
  std::filesystem::create_directories(open);
  std::filesystem::create_directories(closed);
  corvane::test::OtherUser::OpenTestRootPath(open);
  ::chmod(open.c_str(), 0777);
  ::chmod(closed.c_str(), 0755);

  const auto write = [](const std::string& path) { return [path] { return bool(std::ofstream(path) << "x"); }; };
  EXPECT_TRUE(UserProcess::Run(uid, write(open + "/文件")));
  struct stat info {};
  ASSERT_EQ(::stat((open + "/文件").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, uid);
  EXPECT_EQ(info.st_gid, nobody->pw_gid);
  EXPECT_FALSE(UserProcess::Run(uid, write(closed + "/文件")));
  EXPECT_FALSE(std::filesystem::exists(closed + "/文件"));
  EXPECT_FALSE(UserProcess::Run(uid, [] { return ::setuid(0) == 0; }));
  EXPECT_FALSE(UserProcess::Run(static_cast<uid_t>(4000000000u), [] { return true; }));

  pid_t pid = 0;
  ASSERT_TRUE(UserProcess::Start(uid, "/bin/sh", {"-c", "[ \"$(id -u)\" = " + std::to_string(uid) + " ] && [ \"$HOME\" = '" +
                                                            nobody->pw_dir + "' ]"},
                                 pid));
  int exitCode = -1;
  ASSERT_EQ(platform::Process::Wait(pid, 30000, exitCode), platform::Process::WaitResult::kExited);
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(UserProcess::Start(uid, "sh", {}, pid));
}

}  // namespace
