#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "libs/socket/ClientSocket.h"
#include "libs/socket/ClientStream.h"
#include "libs/socket/ClientThreadGroup.h"
#include "libs/socket/ServerSocket.h"
#include "libs/socket/tests/SocketTestSupport.h"

using namespace SocketNamespace;
using namespace socket_test;

namespace {

// An echo server that counts its connections and disconnections.
struct EchoServer {
  explicit EchoServer(Events& events, const std::string& tag = "server") {
    server.SetOnConnected([&events, tag](const ServerStreamPtr&) { events.Raise(tag + " connected"); });
    server.Impl()->SetOnDisconnected([&events, tag](const ServerStreamPtr&) { events.Raise(tag + " disconnected"); });
    server.SetOnReceived([&events, tag](const ServerStreamPtr& stream, const SocketBufferPtr& package) {
      events.Raise(tag + " received " + CommandOf(package->Data(), static_cast<size_t>(package->Length())));
      stream->AsyncSend(package);
    });
    port = StartOnFreePort(*server.Impl());
    EXPECT_NE(port, 0);
  }
  ServerSocket server;
  unsigned short port = 0;
};

ClientSocketOptions Options(bool autoReconnect, uint32_t keepAliveSeconds, int32_t checkIntervalSeconds) {
  ClientSocketOptions options;
  options.sendQueueLimit = 0x10000000;
  options.autoReconnect = autoReconnect;
  options.keepAliveSeconds = keepAliveSeconds;
  options.checkIntervalSeconds = checkIntervalSeconds;
  return options;
}

// Wires every client callback to an event of the same name.
void CountCallbacks(ClientSocket& client, Events& events) {
  client.SetOnConnected([&events] { events.Raise("connected"); });
  client.SetOnDisconnected([&events] { events.Raise("disconnected"); });
  client.SetOnTimeout([&events] { events.Raise("timeout"); });
  client.SetOnSendFailed([&events](int code, const SocketBufferPtr&) { events.Raise("send failed " + std::to_string(code)); });
  client.SetOnSent([&events](const SocketBufferPtr&) { events.Raise("sent"); });
  client.SetOnReceived([&events](const SocketBufferPtr& package) {
    events.Raise("received " + CommandOf(package->Data(), static_cast<size_t>(package->Length())));
  });
}

bool Send(ClientSocket& client, const std::string& command) {
  const auto package = Package(command, "payload");
  return client.Impl()->AsyncSendRawData(package.data(), static_cast<int32_t>(package.size()));
}

}  // namespace

TEST(ClientSocketTest, PackageSentBeforeTheConnectionIsUpGoesOutOnceConnected) {
  Events events;
  EchoServer server(events);
  ClientSocket client;
  client.SetOptions(Options(false, 0, 30));
  CountCallbacks(client, events);
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", server.port));
  ASSERT_TRUE(Send(client, "early"));
  EXPECT_TRUE(events.WaitFor("received early", 1));
  EXPECT_TRUE(events.WaitFor("server received early", 1));
  EXPECT_EQ(events.Count("connected"), 1);
  EXPECT_EQ(events.Count("sent"), 1);
}

TEST(ClientSocketTest, PackageQueuedForAConnectThatFailsIsReportedFailed) {
  Events events;
  ClientSocket client;
  client.SetOptions(Options(false, 0, 30));
  CountCallbacks(client, events);
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", FreePort()));
  Send(client, "lost");
  ASSERT_TRUE(events.WaitFor("disconnected", 1));
  // Either it was queued and is reported at the close, or the stream had closed already.
  EXPECT_TRUE(events.WaitFor("send failed 1", 1));
  EXPECT_EQ(events.Count("connected"), 0);
}

TEST(ClientSocketTest, SendLimitsAndSendingWithoutAStream) {
  Events events;
  ClientSocket client;
  CountCallbacks(client, events);
  EXPECT_FALSE(Send(client, "nostream"));

  EchoServer server(events);
  client.SetOptions(Options(false, 0, 30));
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", server.port));
  std::vector<uint8_t> big(0x4000001);
  EXPECT_FALSE(client.Impl()->AsyncSendRawData(big.data(), 0x4000001));
  EXPECT_TRUE(client.Impl()->AsyncSendRawData(big.data(), 0x4000000));
  EXPECT_EQ(events.Count("send failed 2"), 0);
}

TEST(ClientSocketTest, SendAfterDisconnectReportsClosedAndAutoReconnectConnectsAgain) {
  Events events;
  EchoServer server(events);
  ClientSocket client;
  client.SetOptions(Options(true, 0, 1));
  CountCallbacks(client, events);
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", server.port));
  ASSERT_TRUE(events.WaitFor("connected", 1));

  client.Impl()->Disconnect();
  EXPECT_TRUE(Send(client, "closed"));
  EXPECT_EQ(events.Count("send failed 1"), 1);
  ASSERT_TRUE(events.WaitFor("connected", 2));
  EXPECT_EQ(events.Count("disconnected"), 0);
  ASSERT_TRUE(Send(client, "again"));
  EXPECT_TRUE(events.WaitFor("received again", 1));
}

TEST(ClientSocketTest, IdleConnectionTimesOutWithoutADisconnectedCallback) {
  Events events;
  EchoServer server(events);
  ClientSocket client;
  client.SetOptions(Options(false, 1, 1));
  CountCallbacks(client, events);
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", server.port));
  ASSERT_TRUE(events.WaitFor("connected", 1));
  ASSERT_TRUE(events.WaitFor("timeout", 1));
  EXPECT_TRUE(events.WaitFor("server disconnected", 1));
  EXPECT_EQ(events.Count("disconnected"), 0);
}

TEST(ClientSocketTest, ConnectingToANewAddressClosesThePreviousStream) {
  Events events;
  EchoServer first(events, "first"), second(events, "second");
  ClientSocket client;
  client.SetOptions(Options(false, 0, 30));
  CountCallbacks(client, events);
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", first.port));
  ASSERT_TRUE(events.WaitFor("first connected", 1));
  ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", second.port));
  EXPECT_TRUE(events.WaitFor("first disconnected", 1));
  ASSERT_TRUE(events.WaitFor("second connected", 1));
  ASSERT_TRUE(Send(client, "hello"));
  EXPECT_TRUE(events.WaitFor("second received hello", 1));
  EXPECT_EQ(events.Count("first received hello"), 0);
}

TEST(ClientSocketTest, DestroyingTheClientRunsTheDisconnectedCallback) {
  Events events;
  EchoServer server(events);
  {
    ClientSocket client;
    client.SetOptions(Options(true, 0, 1));
    CountCallbacks(client, events);
    ASSERT_TRUE(client.Impl()->AsyncConnect("127.0.0.1", server.port));
    ASSERT_TRUE(events.WaitFor("connected", 1));
  }
  EXPECT_EQ(events.Count("disconnected"), 1);
  EXPECT_TRUE(events.WaitFor("server disconnected", 1));
}

TEST(ClientStreamTest, SendQueueLimitRefusesWhatWouldPassItUntilWritten) {
  Events events;
  EchoServer server(events);
  auto stream = boost::make_shared<ClientStream>(GetClientThreadGroup().IoService());
  ClientStreamCallbacks callbacks;
  callbacks.sent = [&events](const SocketBufferPtr& buffer) { events.Raise("sent " + std::to_string(buffer->Length())); };
  callbacks.sendFailed = [&events](int code, const SocketBufferPtr& buffer) {
    events.Raise("failed " + std::to_string(code) + " " + std::to_string(buffer->Length()));
  };
  callbacks.connected = [&events] { events.Raise("connected"); };
  stream->SetCallbacks(callbacks);
  stream->SetSendQueueLimit(100);
  auto buffer = [](int size) {
    auto b = boost::make_shared<SocketBuffer>(size);
    const auto package = Package("", std::string(static_cast<size_t>(size - 10), 'q'));
    b->Append(package.data(), size);
    return b;
  };
  stream->AsyncSend(buffer(60));
  stream->AsyncSend(buffer(50));
  EXPECT_EQ(events.Count("failed 2 50"), 1);
  EXPECT_EQ(stream->QueuedBytes(), 60);

  stream->SetRemoteEndpoint(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), server.port));
  stream->AsyncConnect();
  ASSERT_TRUE(events.WaitFor("sent 60", 1));
  stream->AsyncSend(buffer(50));
  EXPECT_TRUE(events.WaitFor("sent 50", 1));
  EXPECT_EQ(events.Count("failed 2 50"), 1);
  stream->Close("test over", false);
}
