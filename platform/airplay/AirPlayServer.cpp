#include "platform/airplay/AirPlayServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/airplay/SenderFrame.h"
#include "platform/log/Log.h"
#include "platform/net/ListeningSocket.h"
#include "platform/net/LoopbackPeer.h"

namespace airplaylib {
namespace {

// The port in CORVANE_AIRPLAY_SENDER_PORT: 0 when unset, -1 when it is not a port.
int SenderPort() {
  const char* text = std::getenv("CORVANE_AIRPLAY_SENDER_PORT");
  if (text == nullptr || *text == '\0') {
    return 0;
  }
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  return (*end == '\0' && port > 0 && port <= 65535) ? static_cast<int>(port) : -1;
}

bool TrustedPeer(int fd) {
  sockaddr_in peer{};
  sockaddr_in local{};
  socklen_t peerLength = sizeof peer;
  socklen_t localLength = sizeof local;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || peer.sin_family != AF_INET) {
    return false;
  }
  return platform::LoopbackPeer::IsTrustedTcpPeer(peer.sin_addr.s_addr, ntohs(peer.sin_port), local.sin_addr.s_addr,
                                                  ntohs(local.sin_port));
}

}  // namespace

AirPlayServer::AirPlayServer(const AirPlayServerConfig& config, const SenderOperations::Callbacks& callbacks,
                             int value0, int value1, int value2)
    : operations_(config, callbacks, value0, value1, value2) {}

AirPlayServer::~AirPlayServer() { Stop(); }

int AirPlayServer::Start() {
  operations_.Record("start");
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) {
    return 0;
  }
  const int port = SenderPort();
  if (port == 0) {
    CLOG(INFO) << "no sender endpoint: CORVANE_AIRPLAY_SENDER_PORT is not set";
    return 0;
  }
  if (port < 0) {
    CLOG(ERROR) << "CORVANE_AIRPLAY_SENDER_PORT is not a port";
    return -1;
  }
  uint16_t bound = static_cast<uint16_t>(port);
  std::string error;
  const int fd = platform::ListeningSocket::Open(INADDR_LOOPBACK, bound, 8, error);
  if (fd < 0) {
    CLOG(ERROR) << "sender endpoint cannot be opened: " << error;
    return -1;
  }
  listener_ = fd;
  running_ = true;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  CLOG(INFO) << "sender endpoint on 127.0.0.1:" << port;
  return 0;
}

void AirPlayServer::CloseConnection(const char* name) {
  CLOG(INFO) << "close connection " << (name != nullptr ? name : "");
  operations_.Record(std::string("close_connection ") + (name != nullptr ? name : ""));
}

void AirPlayServer::Stop() {
  std::thread accept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
      return;
    }
    operations_.Record("stop");
    running_ = false;
    accept = std::move(acceptThread_);
  }
  accept.join();
  ::close(listener_);
  listener_ = -1;
  Reap(true);
  CLOG(INFO) << "sender endpoint closed";
}

void AirPlayServer::AcceptLoop() {
  while (running_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 200) <= 0) {
      Reap(false);
      continue;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    if (!TrustedPeer(fd)) {
      CLOG(WARNING) << "sender connection of another user refused";
      ::close(fd);
      continue;
    }
    Reap(false);
    std::lock_guard<std::mutex> lock(mutex_);
    if (connections_.size() >= kMaxConnections) {
      CLOG(WARNING) << "sender connection refused: " << kMaxConnections << " are open";
      ::close(fd);
      continue;
    }
    connections_.push_back(std::make_unique<Connection>());
    Connection& connection = *connections_.back();
    connection.fd = fd;
    connection.thread = std::thread([this, &connection] { Serve(connection); });
  }
}

void AirPlayServer::Serve(Connection& connection) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  SenderFrame frame;
  std::string error;
  for (;;) {
    const SenderFrame::ReadResult result = SenderFrame::Read(connection.fd, frame, error);
    if (result == SenderFrame::ReadResult::kClosed) {
      break;
    }
    Json::Value header;
    Json::Value reply;
    if (result == SenderFrame::ReadResult::kBad || !frame.ParseHeader(header)) {
      CLOG(WARNING) << "sender connection closed: " << (result == SenderFrame::ReadResult::kBad ? error : "bad JSON");
      break;
    }
    if (!operations_.Run(header, frame.payload, reply, error)) {
      CLOG(WARNING) << "sender connection closed: " << error;
      break;
    }
    if (!SenderFrame::Write(connection.fd, Json::writeString(writer, reply), nullptr, 0)) {
      break;
    }
  }
  ::shutdown(connection.fd, SHUT_RDWR);
  connection.done = true;
}

void AirPlayServer::Reap(bool all) {
  std::list<std::unique_ptr<Connection>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->done) {
        if (all) {
          ::shutdown((*it)->fd, SHUT_RDWR);
        }
        ended.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : ended) {
    connection->thread.join();
    ::close(connection->fd);
  }
}

}  // namespace airplaylib
