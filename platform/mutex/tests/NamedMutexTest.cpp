#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mutex/NamedMutex.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/OtherUsersMutex.h"
#include "tests/support/TestRoot.h"

using corvane::test::OtherUsersMutex;
using platform::NamedMutex;

namespace {

// The accounts of the cases below: "nobody" and a second account of the same group, "nogroup".
constexpr uid_t kNobody = 65534;
constexpr uid_t kSecondAccount = 65533;
constexpr gid_t kNogroup = 65534;

// The machine root of the running case alone, so that the lock folder an installation would make
// is the case's own.
std::string UseOwnMachineRoot() {
  const std::string root = corvane::test::CaseFolder() + "/system";
  ::setenv("CORVANE_SYSTEM_ROOT", root.c_str(), 1);
  return root;
}

}  // namespace

TEST(NamedMutexTest, ASecondHandleFindsTheMutexHeldUntilTheFirstCloses) {
  NamedMutex first;
  ASSERT_TRUE(first.Create("UpdateNotice"));
  EXPECT_FALSE(first.AlreadyExists());

  NamedMutex second;
  ASSERT_TRUE(second.Create("UpdateNotice"));
  EXPECT_TRUE(second.AlreadyExists());

  first.Close();
  NamedMutex third;
  ASSERT_TRUE(third.Create("UpdateNotice"));
  EXPECT_FALSE(third.AlreadyExists());
}

TEST(NamedMutexTest, AnotherProcessSeesTheMutexUntilItsHolderEnds) {
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedMutex held;
    const char ok = held.Create("Global\\ZLService") && !held.AlreadyExists() ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);  // the lock goes with the process, without any Close
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');

  NamedMutex mine;
  ASSERT_TRUE(mine.Create("Global\\ZLService"));
  EXPECT_TRUE(mine.AlreadyExists());

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(mine.Create("Global\\ZLService"));
  EXPECT_FALSE(mine.AlreadyExists());
  for (int fd : {ready[0], ready[1], release[0], release[1]}) {
    ::close(fd);
  }
}

TEST(NamedMutexTest, SessionNamesLiveInTheRuntimeFolderAndGlobalOnesUnderTheMachineRoot) {
  EXPECT_EQ(NamedMutex::LockFilePath("UpdateNotice"),
            platform::KnownFolders::Runtime() + "/corvane-mutexes/UpdateNotice.lock");
  EXPECT_EQ(NamedMutex::LockFilePath("Global\\ZLService"),
            platform::KnownFolders::SystemRoot() + "/mutexes/ZLService.lock");
  for (const char* bad : {"", "..", "a/b", "Global\\", "Global\\x\\y", "Global\\../x"}) {
    EXPECT_EQ(NamedMutex::LockFilePath(bad), "") << bad;
    NamedMutex mutex;
    EXPECT_FALSE(mutex.Create(bad)) << bad;
  }
}

TEST(NamedMutexTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  const std::string path = NamedMutex::LockFilePath("Linked");
  const std::string target = platform::KnownFolders::Runtime() + "/target";
  std::filesystem::create_symlink(target, path);
  NamedMutex mutex;
  EXPECT_FALSE(mutex.Create("Linked"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Another account, outside the product's group, can neither make the lock file of a machine-wide
// mutex nor open one that exists: it cannot hold the mutex to keep the product from starting.
TEST(NamedMutexTest, InAGuardedLockFolderAnAccountOutsideTheGroupCannotTakeAMachineWideMutex) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and another account";
  }
  UseOwnMachineRoot();
  ASSERT_TRUE(OtherUsersMutex::InstallMachineLockFolder("root"));
  const std::string path = NamedMutex::LockFilePath("Global\\Corvane");
  {
    OtherUsersMutex decoy("Global\\Corvane", kNobody, kNogroup);
    ASSERT_TRUE(decoy.Started());
    EXPECT_EQ(decoy.Result(), OtherUsersMutex::Outcome::kRefused);
    EXPECT_FALSE(std::filesystem::exists(path)) << "it made the lock file";
  }
  NamedMutex mine;
  ASSERT_TRUE(mine.Create("Global\\Corvane"));
  EXPECT_FALSE(mine.AlreadyExists());
  mine.Close();
  ASSERT_TRUE(std::filesystem::exists(path));
  OtherUsersMutex decoy("Global\\Corvane", kNobody, kNogroup);
  EXPECT_EQ(decoy.Result(), OtherUsersMutex::Outcome::kRefused) << "it opened the existing lock file";
}

// Two accounts of the product's group share the mutex, whatever the umask of the one that made the
// lock file.
TEST(NamedMutexTest, InAGuardedLockFolderTheGroupsAccountsShareAMachineWideMutex) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and other accounts";
  }
  UseOwnMachineRoot();
  ASSERT_TRUE(OtherUsersMutex::InstallMachineLockFolder("nogroup"));
  OtherUsersMutex first("Global\\Corvane", kNobody, kNogroup);
  ASSERT_TRUE(first.Started());
  EXPECT_EQ(first.Result(), OtherUsersMutex::Outcome::kHeld);
  OtherUsersMutex second("Global\\Corvane", kSecondAccount, kNogroup);
  EXPECT_EQ(second.Result(), OtherUsersMutex::Outcome::kHeldElsewhere);
  NamedMutex mine;
  ASSERT_TRUE(mine.Create("Global\\Corvane"));
  EXPECT_TRUE(mine.AlreadyExists());
}

// Without an installation's folder (a build run from its source tree) machine-wide mutexes work as
// before, in a folder the program makes, and the program says once that they are unguarded.
TEST(NamedMutexTest, WithoutAGuardedLockFolderMachineWideMutexesWorkAndTheLogSaysSoOnce) {
  const std::string root = UseOwnMachineRoot();
  // The folder the program makes is open to others (as root with umask 077 it would be root's
  // alone, and so guarded).
  ::umask(022);
  corvane::test::LogCapture log;
  NamedMutex first;
  ASSERT_TRUE(first.Create("Global\\Corvane"));
  EXPECT_FALSE(first.AlreadyExists());
  NamedMutex second;
  ASSERT_TRUE(second.Create("Global\\Corvane"));
  EXPECT_TRUE(second.AlreadyExists());
  EXPECT_EQ(NamedMutex::LockFilePath("Global\\Corvane"), root + "/mutexes/Corvane.lock");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("is not guarded") != std::string::npos; }),
            1);
}
