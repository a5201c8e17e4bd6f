// The local command server's threads under ThreadSanitizer: peers connect, send and leave while a
// worker answers every packet and other threads push to all sessions at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "companions/local/LocalCommandPacket.h"
#include "companions/local/LocalPacketQueue.h"
#include "companions/local/LocalTcpCommandServer.h"
#include "companions/tests/LocalPeer.h"

TEST(LocalCommandServerThreadsTest, RepliesPushesAndSessionChurnShareTheSessionsSafely) {
  LocalPacketQueue queue;
  LocalTcpCommandServer server;
  ASSERT_TRUE(server.Init(&queue, 1, 0));
  const uint16_t port = server.LocalPort();

  std::atomic<int> answered{0};
  std::thread worker([&] {
    LocalCommandPacket packet;
    while (queue.Pop(packet, true)) {
      server.Response(108, packet.data);
      ++answered;
    }
  });
  std::atomic<bool> pushing{true};
  std::vector<std::thread> pushers;
  for (int i = 0; i < 2; ++i) {
    pushers.emplace_back([&] {
      while (pushing) {
        server.Response(108, "{}");
        server.GetSessionCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  // A peer that leaves with pushes unread resets its connection, and the server may then lose
  // frames it had not read yet: a peer leaves only once everything sent so far is answered.
  std::atomic<int> sent{0};
  std::vector<std::thread> peers;
  for (int p = 0; p < 4; ++p) {
    peers.emplace_back([port, &sent, &answered] {
      for (int round = 0; round < 5; ++round) {
        LocalPeer peer(port);
        for (int i = 0; i < 10; ++i) {
          peer.Send(107, "{}");
        }
        const int target = sent += 10;
        for (int wait = 0; wait < 1000 && answered < target; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        uint32_t id = 0;
        std::string data;
        peer.Receive(id, data, 2000);
      }
    });
  }
  for (std::thread& peer : peers) {
    peer.join();
  }
  pushing = false;
  for (std::thread& pusher : pushers) {
    pusher.join();
  }
  for (int i = 0; i < 1000 && answered < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  queue.Stop();
  worker.join();
  EXPECT_EQ(answered.load(), 200);
}
