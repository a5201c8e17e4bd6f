#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <fstream>
#include <functional>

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
    OtherUsersMutex decoy("Global\\ZLServiceOther", kNobody, kNogroup);
    ASSERT_TRUE(decoy.Started());
    EXPECT_EQ(decoy.Result(), OtherUsersMutex::Outcome::kRefused);
    EXPECT_FALSE(std::filesystem::exists(NamedMutex::LockFilePath("Global\\ZLServiceOther"))) << "it made a lock file";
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
                          [](const std::string& line) { return line.find("no installation guards") != std::string::npos; }),
            1);
}

// A teacher's account running a build, on a machine without an installation: it cannot make the
// machine's lock folder, or finds it made by a root run and closed to it. It goes without
// machine-wide mutexes, and the log says so once, as information, with no error.
TEST(NamedMutexTest, AnAccountWithoutAnInstallationGoesWithoutMachineWideMutexesSaidOnce) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to act as another account";
  }
  for (const bool rootMadeTheFolder : {false, true}) {
    const std::string root = UseOwnMachineRoot() + (rootMadeTheFolder ? "-made" : "-none");
    ::setenv("CORVANE_SYSTEM_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root);
    corvane::test::OtherUser::OpenTestRootPath(root);
    ::chmod(root.c_str(), 0755);
    if (rootMadeTheFolder) {
      ASSERT_EQ(::mkdir((root + "/mutexes").c_str(), 0755), 0);
    }
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct Sink : google::LogSink {
        int said = 0;
        int problems = 0;
        void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*,
                  const char* message, size_t length) override {
          said += std::string(message, length).find("need an installation") != std::string::npos ? 1 : 0;
          problems += severity >= google::GLOG_WARNING ? 1 : 0;
        }
      } sink;
      bool created = true;
      if (::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0) {
        google::AddLogSink(&sink);
        NamedMutex first;
        NamedMutex second;
        created = first.Create("Global\\Corvane") || second.Create("Global\\ZLService");
        google::RemoveLogSink(&sink);
      }
      const char outcome = !created && sink.said == 1 && sink.problems == 0 ? '1' : '0';
      (void)!::write(result[1], &outcome, 1);
      ::_exit(0);
    }
    char outcome = 0;
    EXPECT_EQ(::read(result[0], &outcome, 1), 1);
    ::close(result[0]);
    ::close(result[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(outcome, '1') << (rootMadeTheFolder ? "a folder root made" : "no folder");
  }
}

// What root finds in place of its lock file on a machine where other accounts may have reached the
// lock folder: it never waits and is never kept from running by a lock another account holds; it
// only goes without the mutex (logged), or makes its own where nobody else can write.
TEST(NamedMutexTest, RootIsNeverHeldUpByALockAnotherAccountCanTake) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and another account";
  }
  const std::string name = "Global\\ZLService";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> prepare;
    bool rootHoldsTheMutex;
  };
  const std::vector<Case> cases = {
      {"nothing there, in a folder only root writes", [](const std::string&) {}, true},
      {"root's own earlier lock file", [](const std::string& path) { std::ofstream(path).close(); ::chmod(path.c_str(), 0600); },
       true},
      {"a lock file an earlier run left readable to all",
       [](const std::string& path) { std::ofstream(path).close(); ::chmod(path.c_str(), 0644); }, false},
      {"a FIFO in its place", [](const std::string& path) { ::mkfifo(path.c_str(), 0666); }, false},
      {"another account's file",
       [](const std::string& path) {
         std::ofstream(path).close();
         ::chmod(path.c_str(), 0600);
         (void)!::chown(path.c_str(), kNobody, kNogroup);
       },
       false},
      {"a second name of a file of root's elsewhere",
       [](const std::string& path) {
         const std::string other = path + ".elsewhere";
         std::ofstream(other).close();
         ::chmod(other.c_str(), 0600);
         (void)!::link(other.c_str(), path.c_str());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = UseOwnMachineRoot() + "/" + std::to_string(&c - cases.data());
    ::setenv("CORVANE_SYSTEM_ROOT", root.c_str(), 1);
    ASSERT_TRUE(std::filesystem::create_directories(root + "/mutexes"));
    ::chmod(root.c_str(), 0755);
    ::chmod((root + "/mutexes").c_str(), 0755);
    corvane::test::OtherUser::OpenTestRootPath(root + "/mutexes");
    const std::string path = NamedMutex::LockFilePath(name);
    c.prepare(path);
    // A student holds what it can open there.
    OtherUsersMutex student(name, kNobody, kNogroup);
    ASSERT_TRUE(student.Started());
    const auto start = std::chrono::steady_clock::now();
    NamedMutex mine;
    EXPECT_EQ(mine.Create(name), c.rootHoldsTheMutex);
    EXPECT_FALSE(mine.AlreadyExists()) << "stopped by the student's lock";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (c.rootHoldsTheMutex) {
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
      EXPECT_EQ(info.st_uid, 0u);
    }
  }
  // Where other accounts can write the folder, root makes nothing there.
  const std::string open = UseOwnMachineRoot() + "/open";
  ::setenv("CORVANE_SYSTEM_ROOT", open.c_str(), 1);
  ASSERT_TRUE(std::filesystem::create_directories(open + "/mutexes"));
  ::chmod((open + "/mutexes").c_str(), 01777);
  NamedMutex mine;
  EXPECT_FALSE(mine.Create(name));
  EXPECT_FALSE(std::filesystem::exists(NamedMutex::LockFilePath(name)));
}
