#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/ScriptPeer.h"

namespace corvane::test {

// Runs framed_peer.py (a companion-program stand-in on a 127.0.0.1 ephemeral port) and talks to
// it over its standard input and output.
class FramedPeer {
 public:
  FramedPeer();

  bool Running() const { return script_.Running() && port_ != 0; }
  std::uint16_t Port() const { return port_; }

  // Sends one command line and waits for its acknowledgement.
  bool Command(const std::string& line);
  // Takes the first reported line that starts with `prefix`, waiting for it; other lines stay.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return script_.WaitFor(prefix, timeout);
  }
  // Takes every line starting with `prefix` that is reported until `period` has passed.
  int CountFor(const std::string& prefix, std::chrono::milliseconds period) {
    return static_cast<int>(script_.Collect(prefix, period).size());
  }

 private:
  ScriptPeer script_;
  std::uint16_t port_ = 0;
};

}  // namespace corvane::test
