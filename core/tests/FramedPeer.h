#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace corvane::test {

// Runs framed_peer.py (a companion-program stand-in on a 127.0.0.1 ephemeral port) and talks to
// it over its standard input and output.
class FramedPeer {
 public:
  FramedPeer();
  ~FramedPeer();
  FramedPeer(const FramedPeer&) = delete;
  FramedPeer& operator=(const FramedPeer&) = delete;

  bool Running() const { return pid_ > 0 && port_ != 0; }
  std::uint16_t Port() const { return port_; }

  // Sends one command line and waits for its acknowledgement.
  bool Command(const std::string& line);
  // Takes the first reported line that starts with `prefix`, waiting for it; other lines stay.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Takes every line starting with `prefix` that is reported until `period` has passed.
  int CountFor(const std::string& prefix, std::chrono::milliseconds period);

  static std::string Hex(const std::string& bytes);

 private:
  std::optional<std::string> Take(const std::string& prefix);
  // Reads what the peer reported until then; false once the deadline has passed.
  bool Pump(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  std::uint16_t port_ = 0;
  std::string partial_;
  std::deque<std::string> lines_;
};

}  // namespace corvane::test
