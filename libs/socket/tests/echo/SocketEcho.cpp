// A small program on the socket library for the Python tests: a server that sends every package
// back on its connection, or a client that reconnects by itself and greets the server on each
// connection. Events go to stdout, one line each; the program ends when stdin closes.
#include <glog/logging.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "libs/socket/ClientSocket.h"
#include "libs/socket/ServerSocket.h"
#include "libs/socket/SocketPackage.h"

using namespace SocketNamespace;

namespace {

std::mutex outputMutex;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
}

void WaitForStdinEnd() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

int RunServer(int port, int maxConnections, unsigned keepAliveSeconds) {
  ServerSocketOptions options;
  options.maxConnections = maxConnections;
  options.keepAliveSeconds = keepAliveSeconds;
  ServerSocket server(options);
  server.SetOnConnected([](const ServerStreamPtr&) { Say("connected"); });
  server.Impl()->SetOnDisconnected([](const ServerStreamPtr&) { Say("disconnected"); });
  server.SetOnReceived([](const ServerStreamPtr& stream, const SocketBufferPtr& package) {
    PackageParts parts;
    SocketPackage::Split(package->Data(), static_cast<size_t>(package->Length()), parts);
    Say("received " + parts.Command() + " " + std::to_string(parts.payloadLength));
    stream->AsyncSend(package);
  });
  if (!server.Impl()->Start("127.0.0.1", port)) {
    Say("start failed");
    return 1;
  }
  Say("listening");
  WaitForStdinEnd();
  server.Impl()->Stop();
  return 0;
}

int RunClient(int port, int intervalSeconds) {
  ClientSocket client;
  ClientSocketOptions options;
  options.autoReconnect = true;
  options.keepAliveSeconds = 0;
  options.checkIntervalSeconds = intervalSeconds;
  client.SetOptions(options);
  auto impl = client.Impl();
  client.SetOnConnected([impl] {
    Say("connected");
    SocketPackage package;
    package.PackMessage("hello", "x", 1);
    impl->AsyncSendRawData(package.Data(), package.Length());
  });
  client.SetOnDisconnected([] { Say("disconnected"); });
  client.SetOnReceived([](const SocketBufferPtr& package) {
    PackageParts parts;
    SocketPackage::Split(package->Data(), static_cast<size_t>(package->Length()), parts);
    Say("received " + parts.Command());
  });
  impl->AsyncConnect("127.0.0.1", static_cast<uint16_t>(port));
  WaitForStdinEnd();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  google::InitGoogleLogging(argv[0]);
  FLAGS_logtostderr = true;
  if (argc == 5 && std::string(argv[1]) == "server")
    return RunServer(std::atoi(argv[2]), std::atoi(argv[3]), static_cast<unsigned>(std::atoi(argv[4])));
  if (argc == 4 && std::string(argv[1]) == "client") return RunClient(std::atoi(argv[2]), std::atoi(argv[3]));
  std::cerr << "usage: socket_echo server <port> <max connections> <keep-alive seconds>\n"
               "       socket_echo client <port> <check interval seconds>\n";
  return 2;
}
