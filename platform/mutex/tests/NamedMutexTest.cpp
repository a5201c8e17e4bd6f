#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/mutex/NamedMutex.h"
#include "platform/paths/KnownFolders.h"

using platform::NamedMutex;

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
