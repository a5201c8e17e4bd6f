#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

// The whiteboard program's end of the link, in the test's own thread: listens on an ephemeral
// 127.0.0.1 port, takes one connection at a time and reads and writes whole frames. Every wait is
// bounded.
class WhiteboardPeer {
 public:
  struct Frame {
    int id = 0;
    std::string text;
  };

  WhiteboardPeer() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~WhiteboardPeer() {
    CloseConnection();
    close(listener_);
  }
  WhiteboardPeer(const WhiteboardPeer&) = delete;
  WhiteboardPeer& operator=(const WhiteboardPeer&) = delete;

  std::uint16_t Port() const { return port_; }

  // Takes the next connection, replacing the current one.
  bool Accept(int timeoutMs = 10000) {
    if (!Ready(listener_, timeoutMs)) {
      return false;
    }
    CloseConnection();
    connection_ = accept(listener_, nullptr, nullptr);
    return connection_ >= 0;
  }

  // True when a connection waits to be accepted within `timeoutMs`.
  bool Pending(int timeoutMs) { return Ready(listener_, timeoutMs); }

  std::optional<Frame> NextFrame(int timeoutMs = 10000) {
    std::string head;
    std::string body;
    if (!Read(4, head, timeoutMs)) {
      return std::nullopt;
    }
    const std::uint32_t length = Le32(head.data());
    if (length < 4 || !Read(length, body, timeoutMs)) {
      return std::nullopt;
    }
    return Frame{static_cast<int>(Le32(body.data())), body.substr(4)};
  }

  // The next frame with id `id`, skipping others.
  std::optional<Frame> NextFrameWithId(int id, int timeoutMs = 10000) {
    for (auto frame = NextFrame(timeoutMs); frame; frame = NextFrame(timeoutMs)) {
      if (frame->id == id) {
        return frame;
      }
    }
    return std::nullopt;
  }

  bool Send(int id, const std::string& text) {
    std::string frame(8, '\0');
    PutLe32(&frame[0], static_cast<std::uint32_t>(4 + text.size()));
    PutLe32(&frame[4], static_cast<std::uint32_t>(id));
    return SendRaw(frame + text);
  }

  bool SendRaw(const std::string& bytes) {
    return connection_ >= 0 &&
           send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  void CloseConnection() {
    if (connection_ >= 0) {
      close(connection_);
      connection_ = -1;
    }
  }

 private:
  static bool Ready(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) == 1;
  }

  bool Read(std::size_t count, std::string& out, int timeoutMs) {
    out.clear();
    char buffer[4096];
    while (out.size() < count) {
      if (connection_ < 0 || !Ready(connection_, timeoutMs)) {
        return false;
      }
      const std::size_t want = std::min(sizeof buffer, count - out.size());
      const ssize_t got = recv(connection_, buffer, want, 0);
      if (got <= 0) {
        return false;
      }
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  static std::uint32_t Le32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }

  static void PutLe32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  }

  int listener_;
  int connection_ = -1;
  std::uint16_t port_ = 0;
};
