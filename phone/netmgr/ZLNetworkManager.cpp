#include "phone/netmgr/ZLNetworkManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <json/json.h>

#include "phone/fileaction/ZLFileTransferManager.h"
#include "phone/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"

namespace {

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

bool ReceiveAll(int socket, uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::recv(socket, bytes, count, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

int HeaderCommand(const std::string& header) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(header.data(), header.data() + header.size(), &value, &errors) || !value.isObject()) {
    return 0;
  }
  const Json::Value& cmd = value["cmd"];
  return cmd.isInt() ? cmd.asInt() : 0;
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
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    CLOG(ERROR) << "file data socket failed: " << std::strerror(errno);
    return -1;
  }
  const int enable = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &enable, sizeof enable);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 10) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // Accepting on a socket that does not listen fails at once every time: report instead.
    CLOG(ERROR) << "file data server cannot listen on port " << port << ": " << std::strerror(errno);
    ::close(listener);
    return -1;
  }
  fileDataListener_ = listener;
  fileDataPort_ = ntohs(address.sin_port);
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
    ConnectionRecord record{socket, AddressText(peer), std::string()};
    if (!PhoneFileLink::IsLoggedInPhone(record.phoneIp)) {
      CLOG(WARNING) << "closed a connection from " << record.phoneIp << ", not the logged-in phone";
      ::close(socket);
      continue;
    }
    sockaddr_in local{};
    size = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
      record.localIp = AddressText(local);
    }
    {
      std::lock_guard<std::mutex> lock(connectionMutex_);
      connections_.insert(socket);
    }
    try {
      std::thread([this, record] { ServeFileData(record); }).detach();
    } catch (const std::system_error& error) {
      CLOG(ERROR) << "cannot start a connection thread: " << error.what();
      std::lock_guard<std::mutex> lock(connectionMutex_);
      connections_.erase(socket);
      ::close(socket);
    }
  }
}

void ZLNetworkManager::ServeFileData(ConnectionRecord record) {
  const int socket = record.socket;
  uint8_t lengthBytes[2];
  if (ReceiveAll(socket, lengthBytes, sizeof lengthBytes)) {
    const std::size_t length = (std::size_t{lengthBytes[0]} << 8) | lengthBytes[1];
    std::string header(length, '\0');
    if (ReceiveAll(socket, reinterpret_cast<uint8_t*>(&header[0]), length)) {
      ZLFileTransferManager manager;
      const int cmd = HeaderCommand(header);
      if (cmd == 1 && manager.StartReceive(header, record.phoneIp, record.localIp)) {
        std::vector<uint8_t> buffer(ZLFileTransferManager::kBlockSize);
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
        manager.DoPostFile(header, socket);
      }
    }
  }
  std::lock_guard<std::mutex> lock(connectionMutex_);
  ::close(socket);
  connections_.erase(socket);
  connectionsEnded_.notify_all();
}
