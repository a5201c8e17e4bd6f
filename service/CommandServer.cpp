#include "service/CommandServer.h"

#include <arpa/inet.h>

#include <chrono>

#include "platform/log/Log.h"
#include "service/SenderCheck.h"
#include "service/ServiceCommandPacket.h"

namespace {

// How long the command thread sleeps without a push before it looks at the running flag again.
constexpr std::chrono::milliseconds kIdleWait{200};

}  // namespace

CommandServer::CommandServer(uint16_t port) : port_(port) {}

CommandServer::~CommandServer() {
  Stop();
  JoinCommandProcessThread();
}

void CommandServer::CreateCommandQueue() { queue_ = std::make_unique<CommandQueue>(); }

void CommandServer::StartCommandProcessThread() { thread_ = std::thread(&CommandServer::CommandProcessThread, this); }

bool CommandServer::Listen() { return Port() != 0 || socket_.Open(port_); }

void CommandServer::EnqueueCommandPacket() {
  if (!running_ || !Listen()) {
    return;
  }
  CLOG(INFO) << ">> listening on 127.0.0.1:" << Port();
  uint8_t buffer[ServiceCommandPacket::kDatagramSize];
  while (running_) {
    std::size_t received = 0;
    sockaddr_in from{};
    const CommandSocket::ReceiveResult result = socket_.Receive(buffer, sizeof buffer, received, from);
    if (result == CommandSocket::ReceiveResult::kClosed) {
      break;
    }
    if (result == CommandSocket::ReceiveResult::kError) {
      continue;
    }
    if (!SenderCheck::IsTrustedSender(from)) {
      char address[INET_ADDRSTRLEN] = "?";
      ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
      drops_.Drop(std::string("datagram from ") + address + ":" + std::to_string(ntohs(from.sin_port)) +
                  ", not a socket of root or the desktop user, dropped");
      continue;
    }
    if (result == CommandSocket::ReceiveResult::kTooLong) {
      drops_.Drop("datagram of " + std::to_string(received) + " bytes is longer than " +
                  std::to_string(sizeof buffer) + ", dropped");
      continue;
    }
    std::unique_ptr<ServiceCommandPacket> packet = ServiceCommandPacket::FromDatagram(buffer, received);
    if (!queue_ || !queue_->Push(packet)) {
      drops_.Drop("command queue full, datagram dropped");
    }
  }
  socket_.Release();
}

void CommandServer::Stop() {
  running_ = false;
  socket_.Close();
}

void CommandServer::JoinCommandProcessThread() {
  if (queue_) {
    queue_->Wake();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

void CommandServer::DeleteCommandQueue() { queue_.reset(); }

void CommandServer::StopService() {
  CLOG(INFO) << ">> stop command";
  Stop();
}

bool CommandServer::IsTrustedReplyPort(uint16_t port) { return SenderCheck::IsTrustedPort(port); }

bool CommandServer::SendReplyCommand(const std::string& text, uint16_t port) { return socket_.SendTo(text, port); }

void CommandServer::CommandProcessThread() {
  while (running_) {
    const std::unique_ptr<ServiceCommandPacket> packet = queue_->Pop(kIdleWait);
    if (!packet) {
      continue;
    }
    switch (packet->Kind()) {
      case ServiceCommandPacket::kByteCommand:
        packet->ProcessBytePacket(*this);
        break;
      case ServiceCommandPacket::kJsonCommand:
        packet->ProcessJsonPacket(*this);
        break;
      default:
        break;
    }
  }
}
