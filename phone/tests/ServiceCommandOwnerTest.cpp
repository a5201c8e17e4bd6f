// Commands to the elevated service go only to a socket file of this user or root, and only a
// socket of this user or root answers for the service: another local user who puts a socket where
// the service's belongs gets nothing, and one who sends a reply of its own is not heard.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "phone/hotspot/service/ServiceCommand.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ServiceSocketPeer.h"
#include "tests/support/TestRoot.h"

namespace {

using corvane::test::ServiceSocketPeer;

constexpr uid_t kNobody = 65534;

// A folder every user may write, for a socket file of either user.
std::string SharedFolder() {
  const std::string folder = corvane::test::TestRoot() + "/shared";
  ::mkdir(folder.c_str(), 0777);
  ::chmod(folder.c_str(), 0777);
  corvane::test::OtherUser::OpenTestRootPath(folder);
  return folder;
}

TEST(ServiceCommandOwnerTest, OnlyASocketOfThisUserOrRootIsSentTo) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root to play another local user";
  }
  struct Case {
    const char* name;
    bool asNobody;
    bool sent;
  };
  const Case cases[] = {{"this user's socket", false, true}, {"another user's socket", true, false}};
  for (const Case& c : cases) {
    const std::string path = SharedFolder() + (c.asNobody ? "/nobody.sock" : "/own.sock");
    // The file's owner is the effective user at the bind.
    ASSERT_EQ(::seteuid(c.asNobody ? kNobody : 0), 0);
    ServiceSocketPeer service(path);
    if (::seteuid(0) != 0) {
      std::abort();  // the rest of the tests must not run as nobody
    }
    ASSERT_TRUE(service.Bound()) << c.name;
    const uint8_t keys[] = {0x21, 0x41, 0x01};
    EXPECT_EQ(SendByteCommandToService(keys, sizeof keys, path), c.sent) << c.name;
    EXPECT_EQ(!service.Receive(500).empty(), c.sent) << c.name << ": byte command";

    Json::Value request;
    request["cmd"] = 1;
    Json::Value reply;
    EXPECT_FALSE(SendServiceJsonCommand(request, reply, path, std::chrono::milliseconds(300))) << c.name;
    EXPECT_EQ(!service.Receive(500).empty(), c.sent) << c.name << ": JSON command";
  }
}

// Another user learns the address the command came from (as /proc/net/unix would tell it) and
// answers first with a code of its own; the service's answer after it is the one taken.
TEST(ServiceCommandOwnerTest, AReplyOfAnotherUserIsNotTaken) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root to play another local user";
  }
  int address[2];
  int sent[2];
  ASSERT_EQ(::pipe(address), 0);
  ASSERT_EQ(::pipe(sent), 0);
  // Forked before any thread starts; from here on it makes only system calls.
  const pid_t stranger = ::fork();
  if (stranger == 0) {
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    const ssize_t length = ::read(address[0], to.sun_path, sizeof to.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    static const char kForged[] = "{\"code\":5}";
    const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && length > 0 &&
                    ::sendto(fd, kForged, sizeof kForged - 1, 0, reinterpret_cast<const sockaddr*>(&to),
                             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length)) > 0;
    (void)!::write(sent[1], ok ? "y" : "n", 1);
    ::_exit(0);
  }
  ServiceSocketPeer service;
  ASSERT_TRUE(service.Bound());
  char forged = 'n';
  std::thread serving([&] {
    platform::LocalDatagram::Sender from;
    if (service.Receive(5000, from).empty()) {
      return;
    }
    (void)!::write(address[1], from.address.data(), from.address.size());
    (void)!::read(sent[0], &forged, 1);
    const std::string answer = "{\n   \"code\" : 1\n}\n";
    platform::LocalDatagram answering;  // the service's own socket answers; any of this user would do
    answering.SendTo(answer.data(), answer.size(), from.address, 0);
  });
  Json::Value request;
  request["act"] = -6;
  Json::Value reply;
  const bool answered = SendServiceJsonCommand(request, reply, service.Path(), std::chrono::milliseconds(5000));
  serving.join();
  int status = 0;
  ::waitpid(stranger, &status, 0);
  ASSERT_EQ(forged, 'y') << "the other user's reply was not sent";
  EXPECT_TRUE(answered);
  EXPECT_EQ(reply["code"], 1) << "the other user's code was taken";
}

}  // namespace
