#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/mutex/FolderWriteLock.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

using platform::FolderWriteLock;


namespace {

constexpr uid_t kStudent = 65534;
constexpr gid_t kStudentGroup = 65534;

// A folder of the product's files as root leaves them: open to every account to read.
std::string OpenFolder() {
  const std::string folder = corvane::test::CaseFolder() + "/记录";
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
  for (std::filesystem::path at = folder; at.string().find("/corvane-test-") != std::string::npos;
       at = at.parent_path()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) {
      ::chmod(at.c_str(), (info.st_mode & 07777) | 0711);
    }
  }
  return folder;
}

// While another account holds what it can of `folder`'s locks (the folder itself, and the lock
// file when it can open it), `body` runs; the other account's report is "<folder> <lock file>",
// each 0 when it holds it, else its errno.
std::string WhileAnotherAccountHolds(const std::string& folder, const std::function<void()>& body) {
  const std::string lockFile = FolderWriteLock::LockFilePath(folder);
  int release[2];
  EXPECT_EQ(::pipe(release), 0);
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(release[1]);
    ::close(report[0]);
    std::string said = "setuid";
    if (::setgroups(0, nullptr) == 0 && ::setgid(kStudentGroup) == 0 && ::setuid(kStudent) == 0) {
      const int onFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      const int folderHeld = onFolder >= 0 && ::flock(onFolder, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
      const int onFile = ::open(lockFile.c_str(), O_RDONLY);
      const int fileHeld = onFile >= 0 && ::flock(onFile, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
      said = std::to_string(folderHeld) + " " + std::to_string(fileHeld);
    }
    (void)!::write(report[1], said.data(), said.size());
    ::close(report[1]);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  ::close(report[1]);
  char buffer[64] = {};
  const ssize_t got = ::read(report[0], buffer, sizeof buffer - 1);
  ::close(report[0]);
  body();
  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

TEST(FolderWriteLockTest, AnotherAccountCanNeitherOpenNorHoldTheLockAWriterWaitsOn) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to act as another account";
  }
  const std::string folder = OpenFolder();
  bool held = false;
  std::chrono::steady_clock::duration took{};
  const std::string said = WhileAnotherAccountHolds(folder, [&] {
    const auto start = std::chrono::steady_clock::now();
    const FolderWriteLock lock(folder, std::chrono::seconds(5));
    took = std::chrono::steady_clock::now() - start;
    held = lock.Held();
  });
  EXPECT_EQ(said, "0 " + std::to_string(EACCES)) << "the folder is anyone's to lock, the lock file is no one else's";
  EXPECT_TRUE(held);
  EXPECT_LT(took, std::chrono::seconds(1));
  struct stat info {};
  ASSERT_EQ(::stat(std::filesystem::path(FolderWriteLock::LockFilePath(folder)).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

// Writers of one account take turns; one that waits past its bound gives up and says so.
TEST(FolderWriteLockTest, AWriterWaitsForAnotherOfItsAccountWithinItsBound) {
  const std::string folder = OpenFolder();
  corvane::test::LogCapture log;
  const FolderWriteLock first(folder);
  ASSERT_TRUE(first.Held());
  const auto start = std::chrono::steady_clock::now();
  const FolderWriteLock second(folder, std::chrono::milliseconds(1500));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(second.Held());
  EXPECT_GE(took, std::chrono::milliseconds(1500));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(log.Contains("waiting for another writer of " + folder));
  EXPECT_TRUE(log.Contains("gave up waiting for another writer of " + folder));
}

}  // namespace
