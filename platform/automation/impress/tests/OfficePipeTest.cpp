#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "platform/automation/impress/OfficePipe.h"

namespace platform::automation {
namespace {

// The folder of a drawn name, where the office makes its socket.
std::string FolderOf(const OfficePipe& pipe) {
  const std::string& name = pipe.Name();
  return OfficePipe::SocketFolder() + "/OSL_PIPE_" + std::to_string(::getuid()) + "_" +
         name.substr(0, name.find('/'));
}

bool Exists(const std::string& path) {
  struct stat seen {};
  return ::lstat(path.c_str(), &seen) == 0;
}

// A program that drew a pipe, had the office listen on it, and ended without its exit sequence:
// the folder it leaves, with the socket in it.
std::string LeftByAnEndedProgram() {
  int channel[2];
  if (::pipe(channel) != 0) return "";
  const pid_t child = ::fork();
  if (child == 0) {
    const std::unique_ptr<OfficePipe> pipe = OfficePipe::Draw();
    const std::string socketPath = OfficePipe::SocketFolder() + "/OSL_PIPE_" + std::to_string(::getuid()) + "_" +
                                   pipe->Name();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int office = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool listening = ::bind(office, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(office, 1) == 0;
    const std::string folder = listening ? FolderOf(*pipe) : "";
    [[maybe_unused]] const ssize_t written = ::write(channel[1], folder.data(), folder.size());
    ::_exit(0);  // no destructor runs, as when the program is killed
  }
  ::close(channel[1]);
  char text[512] = {};
  const ssize_t got = ::read(channel[0], text, sizeof text - 1);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got > 0 ? std::string(text, static_cast<size_t>(got)) : "";
}

TEST(OfficePipeTest, AFolderAnEndedProgramLeftGoesAtTheNextDrawAndOneInUseStays) {
  const std::string left = LeftByAnEndedProgram();
  ASSERT_FALSE(left.empty());
  ASSERT_TRUE(Exists(left + "/office"));

  const std::unique_ptr<OfficePipe> inUse = OfficePipe::Draw();
  EXPECT_FALSE(Exists(left)) << "left by the ended program";
  const std::string inUseFolder = FolderOf(*inUse);
  ASSERT_TRUE(Exists(inUseFolder));
  {
    const std::unique_ptr<OfficePipe> next = OfficePipe::Draw();
    EXPECT_NE(FolderOf(*next), inUseFolder);
    EXPECT_TRUE(Exists(inUseFolder)) << "held by a living pipe";
  }
  EXPECT_TRUE(Exists(inUseFolder));
}

// What bears the name of a left folder but is none of this user's stays: a link (to a folder of the
// user's), a plain file, a folder another user owns.
TEST(OfficePipeTest, WhatIsNoFolderOfThisUsersStays) {
  const std::string prefix = OfficePipe::SocketFolder() + "/OSL_PIPE_" + std::to_string(::getuid()) +
                             "_corvane_impress_test" + std::to_string(std::random_device()()) + "_";
  const std::string target = prefix + "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = prefix + "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string file = prefix + "file";
  ASSERT_EQ(::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  const std::string others = prefix + "others";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mkdir(others.c_str(), 0700), 0);
    ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::mkdir((target + "/keep").c_str(), 0700), 0);  // a folder the link leads to holds something

  const std::unique_ptr<OfficePipe> pipe = OfficePipe::Draw();
  EXPECT_TRUE(Exists(link));
  EXPECT_TRUE(Exists(target + "/keep"));
  EXPECT_TRUE(Exists(file));
  if (root) {
    EXPECT_TRUE(Exists(others));
    ::rmdir(others.c_str());
  }
  ::unlink(link.c_str());
  ::unlink(file.c_str());
  ::rmdir((target + "/keep").c_str());
  ::rmdir(target.c_str());
}

}  // namespace
}  // namespace platform::automation
