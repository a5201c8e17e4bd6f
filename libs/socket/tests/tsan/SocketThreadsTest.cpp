// Runs the library's threads against each other under ThreadSanitizer: senders on several owner
// threads, closes from the owner and the keep-alive threads while traffic flows, and teardown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "libs/socket/ClientSocket.h"
#include "libs/socket/ServerSocket.h"
#include "libs/socket/tests/SocketTestSupport.h"

using namespace SocketNamespace;
using namespace socket_test;

namespace {

ClientSocketOptions Options(bool autoReconnect, uint32_t keepAliveSeconds) {
  ClientSocketOptions options;
  options.autoReconnect = autoReconnect;
  options.keepAliveSeconds = keepAliveSeconds;
  options.checkIntervalSeconds = 1;
  return options;
}

}  // namespace

TEST(SocketThreadsTest, SendersOnSeveralThreadsWhileTheServerEchoes) {
  Events events;
  ServerSocket server;
  server.SetOnReceived([](const ServerStreamPtr& stream, const SocketBufferPtr& package) { stream->AsyncSend(package); });
  const unsigned short port = StartOnFreePort(*server.Impl());
  ASSERT_NE(port, 0);

  ClientSocket client;
  client.SetOptions(Options(false, 0));
  std::atomic<int> received{0};
  client.SetOnConnected([&events] { events.Raise("connected"); });
  client.SetOnReceived([&received](const SocketBufferPtr&) { ++received; });
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", port));
  ASSERT_TRUE(events.WaitFor("connected", 1));

  const auto package = Package("echo", std::string(3000, 'e'));
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 100; ++i) client.Impl()->AsyncSendRawData(package.data(), static_cast<int32_t>(package.size()));
    });
  }
  for (auto& s : senders) s.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (received < 300 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(received, 300);
}

TEST(SocketThreadsTest, ClosesFromEveryThreadWhileTrafficFlows) {
  ServerSocketOptions serverOptions;
  serverOptions.keepAliveSeconds = 1;
  ServerSocket server(serverOptions);
  server.SetOnReceived([](const ServerStreamPtr& stream, const SocketBufferPtr& package) { stream->AsyncSend(package); });
  const unsigned short port = StartOnFreePort(*server.Impl());
  ASSERT_NE(port, 0);

  Events events;
  std::vector<std::unique_ptr<ClientSocket>> clients;
  for (int i = 0; i < 3; ++i) {
    auto client = std::make_unique<ClientSocket>();
    client->SetOptions(Options(true, 1));
    client->SetOnConnected([&events] { events.Raise("connected"); });
    client->SetOnDisconnected([&events] { events.Raise("disconnected"); });
    client->SetOnTimeout([&events] { events.Raise("timeout"); });
    ASSERT_TRUE(client->Impl()->AsyncConnect("127.0.0.1", port));
    clients.push_back(std::move(client));
  }
  ASSERT_TRUE(events.WaitFor("connected", 3));
  const auto package = Package("load", std::string(100, 'l'));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  std::thread disconnector([&] {
    while (std::chrono::steady_clock::now() < end) {
      clients[0]->Impl()->Disconnect();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  while (std::chrono::steady_clock::now() < end) {
    clients[0]->Impl()->AsyncSendRawData(package.data(), static_cast<int32_t>(package.size()));
    clients[1]->Impl()->AsyncSendRawData(package.data(), static_cast<int32_t>(package.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  disconnector.join();
  // The idle third client was closed for idleness by its own keep-alive or the server's.
  EXPECT_TRUE(events.WaitFor("timeout", 1) || events.WaitFor("disconnected", 1));
  clients.clear();
}
