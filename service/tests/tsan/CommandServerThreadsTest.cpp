// The command socket's threads under ThreadSanitizer: the receiving loop, the command thread, replies
// sent from it, and a stop that comes from yet another thread while datagrams keep arriving.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/LocalDatagram.h"
#include "service/CommandQueue.h"
#include "service/CommandServer.h"
#include "service/ServiceCommandPacket.h"
#include "tests/support/TestRoot.h"

namespace {

TEST(CommandServerThreadsTest, AStopFromAnotherThreadWhileCommandsArriveEndsBothLoops) {
  CommandServer server(corvane::test::TestRoot() + "/run/CorvaneService.sock");
  ASSERT_TRUE(server.Listen());
  server.CreateCommandQueue();
  server.StartCommandProcessThread();
  std::thread loop([&] { server.EnqueueCommandPacket(); });

  std::atomic<bool> sending{true};
  std::vector<std::thread> senders;
  for (int i = 0; i < 2; ++i) {
    senders.emplace_back([&] {
      platform::LocalDatagram socket;
      socket.Bind(std::string());
      const std::string command = "\x01{\"act\":-6,\"hwid\":\"\"}";
      uint8_t reply[256];
      for (int n = 0; n < 200 && sending; ++n) {
        socket.SendTo(command.data(), command.size(), server.Path(), MSG_DONTWAIT);
        pollfd ready{socket.Fd(), POLLIN, 0};
        if (::poll(&ready, 1, 5) == 1) {
          platform::LocalDatagram::Sender from;
          (void)socket.Receive(reply, sizeof reply, from, 0);
        }
      }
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
