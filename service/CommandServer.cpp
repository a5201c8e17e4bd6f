#include "service/CommandServer.h"

#include <chrono>
#include <utility>

#include "platform/log/Log.h"
#include "service/SenderCheck.h"
#include "service/ServiceCommandPacket.h"

namespace {

// How long the command thread sleeps without a push before it looks at the running flag again.
constexpr std::chrono::milliseconds kIdleWait{200};

}  // namespace

CommandServer::CommandServer(std::string path) : path_(std::move(path)) {}

CommandServer::~CommandServer() {
  Stop();
  JoinCommandProcessThread();
}

void CommandServer::CreateCommandQueue() { queue_ = std::make_unique<CommandQueue>(); }

void CommandServer::StartCommandProcessThread() { thread_ = std::thread(&CommandServer::CommandProcessThread, this); }

bool CommandServer::Listen() { return !Path().empty() || (!path_.empty() && socket_.Open(path_)); }

bool CommandServer::Adopt(int fd, const std::string& path) { return socket_.Adopt(fd, path); }

bool CommandServer::WaitForSender(const std::function<bool(uid_t)>& accept) {
  if (Path().empty()) {
    return false;
  }
  uint8_t buffer[ServiceCommandPacket::kDatagramSize];
  while (running_) {
    CommandSocket::Sender from;
    const CommandSocket::ReceiveResult peeked = socket_.Peek(from);
    if (peeked == CommandSocket::ReceiveResult::kClosed || peeked == CommandSocket::ReceiveResult::kError) {
      return false;
    }
    if (accept(from.uid)) {
      firstSender_ = from;
      return true;
    }
    std::size_t received = 0;
    socket_.Receive(buffer, sizeof buffer, received, from);
    drops_.Drop("datagram from uid " + std::to_string(static_cast<long long>(from.uid)) +
                ", not root or the user of the active local session, dropped");
  }
  return false;
}

void CommandServer::EnqueueCommandPacket() {
  if (!running_ || !Listen()) {
    return;
  }
  CLOG(INFO) << ">> listening on " << Path();
  uint8_t buffer[ServiceCommandPacket::kDatagramSize];
  while (running_) {
    std::size_t received = 0;
    CommandSocket::Sender from;
    const CommandSocket::ReceiveResult result = socket_.Receive(buffer, sizeof buffer, received, from);
    if (result == CommandSocket::ReceiveResult::kClosed) {
      break;
    }
    if (result == CommandSocket::ReceiveResult::kError) {
      continue;
    }
    if (!SenderCheck::IsTrustedSender(from.uid)) {
      if (SenderCheck::IsNewUserAtTheScreen(from.uid)) {
        // Its datagram is lost; its program finds the service gone and wakes it for its user.
        CLOG(INFO) << ">> uid " << from.uid << " is at the screen now: the service ends";
        Stop();
        break;
      }
      drops_.Drop("datagram from uid " + std::to_string(static_cast<long long>(from.uid)) +
                  ", not root or the desktop user, dropped");
      continue;
    }
    if (result == CommandSocket::ReceiveResult::kTooLong) {
      drops_.Drop("datagram of " + std::to_string(received) + " bytes is longer than " +
                  std::to_string(sizeof buffer) + ", dropped");
      continue;
    }
    std::unique_ptr<ServiceCommandPacket> packet = ServiceCommandPacket::FromDatagram(buffer, received);
    packet->SetReplyAddress(from.address);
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

bool CommandServer::SendReplyCommand(const std::string& text, const std::string& address) {
  return socket_.SendTo(text, address);
}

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
