#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/support/Hex.h"
#include "tests/support/ScriptPeer.h"

namespace corvane::test {

// Another user ("nobody") plays the FIN_WAIT2 trick on a local link (tests/fakes/closing_listener.py):
// its listener on 127.0.0.1 answers each connection with `greeting` and closes it at once, while
// it holds thousands of idle loopback connections that make the kernel's socket table slow to read.
// Start it in a network of the case's own (EnterOwnNetwork), so that those connections and the
// port are the case's alone. Needs root; the test's thread only.
class ClosingListener {
 public:
  static constexpr int kIdleConnections = 8000;

  static bool Available() { return ::geteuid() == 0; }

  explicit ClosingListener(const std::string& greeting, std::uint16_t port = 0)
      : script_({FakePeerScript("closing_listener.py"), "--user", "65534", "--idle", std::to_string(kIdleConnections),
                 "--port", std::to_string(port), "--greeting", Hex(greeting)},
                ScriptPeer::Ending::kKill) {
    if (const auto line = script_.WaitFor("PORT ", std::chrono::seconds(60))) {
      port_ = static_cast<std::uint16_t>(std::stoi(line->substr(5)));
    }
  }

  // 0 when the listener did not come up.
  std::uint16_t Port() const { return port_; }

  // True once the listener has closed `count` connections more, within `timeout`.
  bool AwaitClosed(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int i = 0; i < count; ++i) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !script_.WaitFor("CLOSED", left)) {
        return false;
      }
    }
    return true;
  }

 private:
  ScriptPeer script_;
  std::uint16_t port_ = 0;
};

}  // namespace corvane::test
