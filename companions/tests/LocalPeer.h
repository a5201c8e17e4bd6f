#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

// A blocking client of the local command server on 127.0.0.1, as the local peer program; every
// wait is bounded.
class LocalPeer {
 public:
  static constexpr int kWaitMs = 10000;

  explicit LocalPeer(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LocalPeer() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  bool Connected() const { return fd_ >= 0; }

  static std::vector<uint8_t> Frame(uint32_t length, uint32_t id, const std::string& data) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : {length, id}) {
      for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
      }
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
  }

  void SendRaw(const std::vector<uint8_t>& bytes) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void Send(uint32_t id, const std::string& data) { SendRaw(Frame(static_cast<uint32_t>(data.size() + 4), id, data)); }

  // One frame; false when none came within `waitMs` or the stream ended.
  bool Receive(uint32_t& id, std::string& data, int waitMs = kWaitMs) {
    uint8_t head[8];
    if (!ReadExactly(head, sizeof head, waitMs)) {
      return false;
    }
    const uint32_t length = Word(head);
    id = Word(head + 4);
    data.assign(length - 4, '\0');
    return length == 4 || ReadExactly(reinterpret_cast<uint8_t*>(&data[0]), data.size(), waitMs);
  }

  // True when the server closed the connection within the wait.
  bool ClosedByServer() {
    uint8_t byte;
    pollfd entry{fd_, POLLIN, 0};
    // Unread bytes left at the server make its close a reset rather than an end of stream.
    return ::poll(&entry, 1, kWaitMs) == 1 && ::recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  static uint32_t Word(const uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  }

  bool ReadExactly(uint8_t* out, size_t size, int waitMs) {
    size_t got = 0;
    while (got < size) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, waitMs) != 1) {
        return false;
      }
      const ssize_t n = ::recv(fd_, out + got, size - got, 0);
      if (n <= 0) {
        return false;
      }
      got += static_cast<size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
};
