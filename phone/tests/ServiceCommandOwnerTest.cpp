// Commands to the elevated service go only to a port held by this user or root: another local
// user who binds the service's port first gets nothing.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/tests/LoopbackPeer.h"
#include "tests/support/OtherUser.h"

namespace {

// A UDP socket on an ephemeral loopback port, made as "nobody" when `asNobody`; -1 on failure.
int BindUdpAs(bool asNobody, uint16_t& port) {
  if (!asNobody) {
    return loopback::BindUdp(port);
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || ::seteuid(nobody->pw_uid) != 0) {
    return -1;
  }
  const int fd = loopback::BindUdp(port);
  if (::seteuid(0) != 0) {
    std::abort();  // the rest of the tests must not run as nobody
  }
  return fd;
}

TEST(ServiceCommandOwnerTest, OnlyAPortOfThisUserOrRootIsSentTo) {
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root to play another local user";
  }
  struct Case {
    const char* name;
    bool asNobody;
    bool sent;
  };
  const Case cases[] = {{"this user's port", false, true}, {"another user's port", true, false}};
  for (const Case& c : cases) {
    uint16_t port = 0;
    const int fd = BindUdpAs(c.asNobody, port);
    ASSERT_GE(fd, 0) << c.name;
    const uint8_t keys[] = {0x21, 0x41, 0x01};
    EXPECT_EQ(SendByteCommandToService(keys, sizeof keys, port), c.sent) << c.name;
    const std::vector<uint8_t> received = loopback::ReceiveDatagram(fd, 500);
    EXPECT_EQ(!received.empty(), c.sent) << c.name << ": byte command";

    Json::Value request;
    request["cmd"] = 1;
    Json::Value reply;
    EXPECT_FALSE(SendServiceJsonCommand(request, reply, port, std::chrono::milliseconds(300))) << c.name;
    EXPECT_EQ(!loopback::ReceiveDatagram(fd, 500).empty(), c.sent) << c.name << ": JSON command";
    ::close(fd);
  }
}

}  // namespace
