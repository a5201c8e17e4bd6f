#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Hex.h"
#include "tests/support/ScriptPeer.h"

namespace corvane::test {

// The scripted pipe server tests/fakes/pipe_peer.py serving the pipe `name` (without the prefix),
// running `actions` in order.
class PipePeer {
 public:
  PipePeer(const std::string& name, const std::vector<std::string>& actions);

  // True once the pipe accepts connections (within `timeoutMs`).
  bool WaitUntilServed(int timeoutMs = 10000) const;
  // True when the script ran all actions within `timeoutMs`.
  bool Finish(int timeoutMs = 20000) { return process_->WaitForSuccess(std::chrono::milliseconds(timeoutMs)); }
  // The lines the script printed ("read <hex>", "frame <total> <type> <hex>", "done").
  std::string Output() const { return process_->Output(); }

 private:
  std::string socketPath_;
  std::unique_ptr<ScriptPeer> process_;
};

}  // namespace corvane::test
