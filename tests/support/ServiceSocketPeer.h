#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/LocalDatagram.h"
#include "tests/support/TestRoot.h"

namespace corvane::test {

// A stand-in for the elevated service's command socket: bound at a socket file (by default where
// the program looks for the service in the test's runtime folder), it takes datagrams and answers
// their senders, as the service does.
class ServiceSocketPeer {
 public:
  explicit ServiceSocketPeer(std::string path = TestRoot() + "/run/CorvaneService.sock") : path_(std::move(path)) {
    bound_ = socket_.Bind(path_);
  }
  bool Bound() const { return bound_; }
  const std::string& Path() const { return path_; }

  // The next datagram within the wait (empty when none came), and its sender.
  std::vector<uint8_t> Receive(int timeoutMs, platform::LocalDatagram::Sender& from) {
    pollfd ready{socket_.Fd(), POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) != 1) {
      return {};
    }
    std::vector<uint8_t> datagram(2048);
    const ssize_t length = socket_.Receive(datagram.data(), datagram.size(), from, 0);
    datagram.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return datagram;
  }
  std::vector<uint8_t> Receive(int timeoutMs = 5000) {
    platform::LocalDatagram::Sender from;
    return Receive(timeoutMs, from);
  }

  // Receives one datagram and answers `answer` to its sender; the datagram (empty when none came).
  std::vector<uint8_t> AnswerOne(const std::string& answer, int timeoutMs = 5000) {
    platform::LocalDatagram::Sender from;
    std::vector<uint8_t> datagram = Receive(timeoutMs, from);
    if (!datagram.empty()) {
      socket_.SendTo(answer.data(), answer.size(), from.address, 0);
    }
    return datagram;
  }

 private:
  std::string path_;
  platform::LocalDatagram socket_;
  bool bound_ = false;
};

}  // namespace corvane::test
