// The command port's threads under ThreadSanitizer: the receiving loop, the command thread, replies
// sent from it, and a stop that comes from yet another thread while datagrams keep arriving.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "phone/tests/LoopbackPeer.h"
#include "service/CommandQueue.h"
#include "service/CommandServer.h"
#include "service/ServiceCommandPacket.h"

namespace {

TEST(CommandServerThreadsTest, AStopFromAnotherThreadWhileCommandsArriveEndsBothLoops) {
  CommandServer server(0);
  ASSERT_TRUE(server.Listen());
  server.CreateCommandQueue();
  server.StartCommandProcessThread();
  std::thread loop([&] { server.EnqueueCommandPacket(); });

  std::atomic<bool> sending{true};
  std::vector<std::thread> senders;
  for (int i = 0; i < 2; ++i) {
    senders.emplace_back([&] {
      uint16_t port = 0;
      const int fd = loopback::BindUdp(port);
      const std::string command = "\x01{\"act\":-6,\"hwid\":\"\",\"rport\":" + std::to_string(port) + "}";
      const sockaddr_in to = loopback::Address(server.Port());
      char reply[256];
      for (int n = 0; n < 200 && sending; ++n) {
        ::sendto(fd, command.data(), command.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (loopback::Readable(fd, 5)) {
          (void)!::recv(fd, reply, sizeof reply, 0);
        }
      }
      ::close(fd);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::thread stopper([&] { server.Stop(); });
  stopper.join();
  loop.join();
  sending = false;
  for (std::thread& sender : senders) {
    sender.join();
  }
  server.JoinCommandProcessThread();
  server.DeleteCommandQueue();
  EXPECT_FALSE(server.Running());
}

TEST(CommandServerThreadsTest, OneProducerOneConsumerKeepOrder) {
  CommandQueue queue;
  constexpr int kCount = 5000;
  std::thread consumer([&] {
    int expected = 0;
    while (expected < kCount) {
      const auto packet = queue.Pop(std::chrono::milliseconds(50));
      if (packet) {
        EXPECT_EQ(packet->Payload()[0] << 8 | packet->Payload()[1], expected);
        ++expected;
      }
    }
  });
  for (int i = 0; i < kCount;) {
    const uint8_t datagram[] = {0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
    auto packet = ServiceCommandPacket::FromDatagram(datagram, sizeof datagram);
    if (queue.Push(packet)) {
      ++i;
    } else {
      std::this_thread::yield();
    }
  }
  consumer.join();
}

}  // namespace
