#include "phone/features/netmgr/ZLNetworkManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include <json/json.h>

#include "core/net/SocketAll.h"
#include "phone/features/fileaction/FileDataHeader.h"
#include "phone/features/fileaction/ZLFileTransferManager.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"
#include "platform/net/ListeningSocket.h"

namespace {

Ipv4Address AddressOf(const sockaddr_in& address) { return Ipv4Address(ntohl(address.sin_addr.s_addr)); }

// What a reception's header grows by at most before its bytes have come: a header names one file,
// and its length field alone must not make the connection hold 64 KiB.
constexpr std::size_t kHeaderStep = 4096;

// Exactly `length` bytes into `text`, which grows with what arrives; false when the peer closed or
// fell silent.
bool ReceiveGrowing(int socket, std::string& text, std::size_t length) {
  text.clear();
  while (text.size() < length) {
    const std::size_t have = text.size();
    text.resize(have + std::min(kHeaderStep, length - have));
    if (!ReceiveAll(socket, &text[have], text.size() - have)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ZLNetworkManager* ZLNetworkManager::GetInstance() {
  static std::mutex mutex;
  static ZLNetworkManager* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new ZLNetworkManager();
  }
  return instance;
}

int ZLNetworkManager::StartFileDataServer(uint16_t port) {
  uint16_t bound = port;
  std::string error;
  const int listener = platform::ListeningSocket::Open(INADDR_ANY, bound, 10, error);
  if (listener < 0) {
    // Accepting on a socket that does not listen fails at once every time: report instead.
    CLOG(ERROR) << "file data server cannot listen on " << error;
    return -1;
  }
  fileDataListener_ = listener;
  fileDataPort_ = bound;
  CLOG(INFO) << "file data server on port " << fileDataPort_;
  fileDataAcceptor_ = std::thread([this, listener] { AcceptFileData(listener); });
  return 0;
}

void ZLNetworkManager::StopFileDataServer() {
  const int listener = fileDataListener_.exchange(-1);
  if (listener >= 0) {
    ::shutdown(listener, SHUT_RDWR);
  }
  if (fileDataAcceptor_.joinable()) {
    fileDataAcceptor_.join();
  }
  if (listener >= 0) {
    ::close(listener);
  }
  std::unique_lock<std::mutex> lock(connectionMutex_);
  for (const int socket : connections_) {
    ::shutdown(socket, SHUT_RDWR);
  }
  connectionsEnded_.wait(lock, [this] { return connections_.empty(); });
  fileDataPort_ = 0;
}

std::unique_ptr<ConnectionGate::Ticket> ZLNetworkManager::Admit(ConnectionGate& gate, int socket, Ipv4Address peer,
                                                                 std::chrono::milliseconds idle, Ipv4Address only) {
  const bool phone = (only.IsUnspecified() || peer == only) && PhoneFileLink::IsLoggedInPhone(peer);
  std::unique_ptr<ConnectionGate::Ticket> ticket = phone ? gate.Enter(peer.ToString()) : nullptr;
  if (ticket) {
    const timeval wait{static_cast<time_t>(idle.count() / 1000), static_cast<suseconds_t>(idle.count() % 1000 * 1000)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    return ticket;
  }
  uint64_t skipped = 0;
  if (refusalLog_.Admit(skipped)) {
    CLOG(WARNING) << "closed a connection from " << peer
                  << (phone ? ": as many as the port serves are open" : ", not the logged-in phone")
                  << " (" << skipped << " such lines left out before)";
  }
  // Reset: a refused connection leaves nothing behind.
  const linger reset{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(socket);
  return nullptr;
}

void ZLNetworkManager::AcceptFileData(int listener) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (socket < 0) {
      if (fileDataListener_ != listener) {
        return;
      }
      if (errno != EINTR && errno != ECONNABORTED) {
        // Out of descriptors or memory: wait rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      continue;
    }
    ConnectionRecord record{socket, AddressOf(peer), Ipv4Address()};
    std::unique_ptr<ConnectionGate::Ticket> ticket = Admit(fileDataGate_, socket, record.phoneIp, idleLimit_);
    if (!ticket) {
      continue;
    }
    sockaddr_in local{};
    size = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
      record.localIp = AddressOf(local);
    }
    {
      std::lock_guard<std::mutex> lock(connectionMutex_);
      connections_.insert(socket);
    }
    try {
      std::thread([this, record, ticket = std::move(ticket)]() mutable {
        ServeFileData(record, std::move(ticket));
      }).detach();
    } catch (const std::system_error& error) {
      CLOG(ERROR) << "cannot start a connection thread: " << error.what();
      std::lock_guard<std::mutex> lock(connectionMutex_);
      connections_.erase(socket);
      ::close(socket);
    }
  }
}

void ZLNetworkManager::ServeFileData(ConnectionRecord record, std::unique_ptr<ConnectionGate::Ticket> ticket) {
  const int socket = record.socket;
  uint8_t lengthBytes[2];
  if (ReceiveAll(socket, lengthBytes, sizeof lengthBytes)) {
    const std::size_t length = (std::size_t{lengthBytes[0]} << 8) | lengthBytes[1];
    std::string header;
    if (ReceiveGrowing(socket, header, length)) {
      ZLFileTransferManager manager;
      const int cmd = FileDataHeader::Command(FileDataHeader::Read(header));
      if (cmd == 1 && manager.StartReceive(header, record.phoneIp, record.localIp)) {
        std::vector<uint8_t> buffer(ZLFileTransferManager::kReceiveSize);
        for (;;) {
          const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
          if (n < 0 && errno == EINTR) {
            continue;
          }
          if (n == 0 && manager.GetSize() == 0) {
            manager.WriteChunk(buffer.data(), 0);
          }
          if (n <= 0 || !manager.WriteChunk(buffer.data(), static_cast<std::size_t>(n))) {
            break;
          }
        }
      } else if (cmd == 5) {
        manager.DoPostFile(header, socket, idleLimit_);
      }
    }
  }
  std::lock_guard<std::mutex> lock(connectionMutex_);
  ::close(socket);
  connections_.erase(socket);
  connectionsEnded_.notify_all();
}
