#include "core/tests/PipePeer.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/pipe/NamedPipe.h"

namespace corvane::test {

PipePeer::PipePeer(const std::string& name, const std::vector<std::string>& actions)
    : socketPath_(platform::NamedPipe::SocketPath("\\\\.\\pipe\\" + name)) {
  std::vector<std::string> arguments{FakePeerScript("pipe_peer.py"), socketPath_};
  arguments.insert(arguments.end(), actions.begin(), actions.end());
  process_ = std::make_unique<ScriptPeer>(arguments, ScriptPeer::Ending::kKill);
}

bool PipePeer::WaitUntilServed(int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat info {};
    if (::stat(socketPath_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace corvane::test
