#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/net/Ipv4Address.h"

namespace corvane::test {

// The phone's side of the screen stream on 127.0.0.1: a listener that keeps every connection's
// bytes and splits them into data packets and timestamp packets. `reading` false leaves what
// arrives unread (a phone that stopped reading). Every wait is bounded.
class StreamPhone {
 public:
  struct Packet {
    bool timestamp = false;
    std::vector<uint8_t> body;  // a data packet's NAL unit, or a timestamp packet's JSON text
    uint32_t length = 0;        // the length field
  };

  explicit StreamPhone(bool reading = true) : reading_(reading) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~StreamPhone() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    for (int connection : connections_) ::close(connection);
  }

  uint16_t Port() const { return port_; }
  static Ipv4Address Loopback() { return Ipv4Address(INADDR_LOOPBACK); }

  int Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(received_.size());
  }
  // Whether connection `index` has been closed by the PC.
  bool Closed(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < static_cast<int>(closed_.size()) && closed_[index];
  }
  std::vector<uint8_t> Bytes(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < static_cast<int>(received_.size()) ? received_[index] : std::vector<uint8_t>();
  }
  // The whole packets of connection `index` so far.
  std::vector<Packet> Packets(int index) { return Split(Bytes(index)); }

  // Waits up to `seconds` for the condition; false when it did not come.
  static bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  static std::vector<Packet> Split(const std::vector<uint8_t>& bytes) {
    static const uint8_t kMarker[5] = {0, 0, 1, 0, 1};
    std::vector<Packet> packets;
    std::size_t at = 0;
    while (bytes.size() - at >= 4) {
      const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                              (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
      if (length < 4 || bytes.size() - at < length) break;
      Packet packet;
      packet.length = length;
      packet.timestamp = length >= 9 && std::memcmp(&bytes[at + 4], kMarker, 5) == 0;
      const std::size_t skip = packet.timestamp ? 9 : 4;
      packet.body.assign(bytes.begin() + at + skip, bytes.begin() + at + length);
      packets.push_back(std::move(packet));
      at += length;
    }
    return packets;
  }

  // The H.264 NAL unit type of a data packet's unit (after its start code).
  static int NalType(const Packet& packet) {
    const auto& b = packet.body;
    const std::size_t header = (b.size() > 3 && b[2] == 1) ? 3 : 4;
    return b.size() > header ? (b[header] & 0x1F) : -1;
  }

 private:
  void Serve() {
    std::vector<pollfd> fds;
    while (!stop_) {
      fds.assign(1, pollfd{listener_, POLLIN, 0});
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < connections_.size(); ++i) {
          if (!closed_[i] && reading_) fds.push_back({connections_[i], POLLIN, 0});
        }
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
          if (!reading_) {
            const int small = 4096;
            ::setsockopt(connection, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
          }
          std::lock_guard<std::mutex> lock(mutex_);
          connections_.push_back(connection);
          received_.emplace_back();
          closed_.push_back(false);
        }
      }
      for (std::size_t f = 1; f < fds.size(); ++f) {
        if (fds[f].revents == 0) continue;
        uint8_t buffer[65536];
        const ssize_t got = ::recv(fds[f].fd, buffer, sizeof buffer, 0);
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < connections_.size(); ++i) {
          if (connections_[i] != fds[f].fd) continue;
          if (got <= 0) {
            closed_[i] = true;
          } else {
            received_[i].insert(received_[i].end(), buffer, buffer + got);
          }
        }
      }
    }
  }

  const bool reading_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::vector<uint8_t>> received_;
  std::vector<bool> closed_;
};

}  // namespace corvane::test
