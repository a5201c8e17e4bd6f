// The system service's socket is open to every local user, and its queue holds a few datagrams:
// another user's flood keeps it full. The program's commands wait, bounded, for their place rather
// than being dropped at once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "phone/hotspot/service/ServiceCommand.h"
#include "platform/net/LocalDatagram.h"
#include "tests/support/ServiceSocketPeer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace {

constexpr uint8_t kKeyDown = 0xB1;
constexpr int kCommands = 300;
constexpr int kFlooders = 3;

TEST(ServiceCommandFloodTest, AFloodOfAnotherSendersLosesNoneOfTheProgramsCommands) {
  corvane::test::ServiceSocketPeer service(corvane::test::TestRoot() + "/服务.sock");
  ASSERT_TRUE(service.Bound());
  std::atomic<bool> stop{false};
  std::atomic<int> flood{0};
  std::atomic<int> commands{0};
  std::thread drain([&] {
    while (!stop) {
      const std::vector<uint8_t> datagram = service.Receive(100);
      if (datagram.size() == 3 && datagram[0] == 0x00 && datagram[1] == kKeyDown) {
        ++commands;
      } else if (!datagram.empty()) {
        ++flood;
      }
    }
  });
  std::vector<std::thread> flooders;
  for (int n = 0; n < kFlooders; ++n) {
    flooders.emplace_back([&] {
      platform::LocalDatagram socket;
      if (!socket.Bind(std::string())) return;
      const timeval wait{0, 100 * 1000};
      ::setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
      const std::string datagram = "\x02洪水";
      while (!stop) {
        socket.SendTo(datagram.data(), datagram.size(), service.Path(), 0);
      }
    });
  }
  ASSERT_TRUE(corvane::test::PollUntil([&] { return flood > 1000; }));
  int sent = 0;
  for (int n = 0; n < kCommands; ++n) {
    const uint8_t command[] = {kKeyDown, static_cast<uint8_t>(n)};
    sent += SendByteCommandToService(command, sizeof command, service.Path()) ? 1 : 0;
  }
  EXPECT_TRUE(corvane::test::PollUntil([&] { return commands >= kCommands; }, std::chrono::seconds(30)));
  stop = true;
  for (std::thread& flooder : flooders) flooder.join();
  drain.join();
  EXPECT_EQ(sent, kCommands);
  EXPECT_EQ(commands, kCommands) << "commands lost to the flood";
}

}  // namespace
