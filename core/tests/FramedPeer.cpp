#include "core/tests/FramedPeer.h"

namespace corvane::test {

FramedPeer::FramedPeer() : script_({CORVANE_FRAMED_PEER_SCRIPT}) {
  if (script_.Running()) {
    if (auto line = script_.WaitFor("port ")) {
      port_ = static_cast<std::uint16_t>(std::stoi(line->substr(5)));
    }
  }
}

bool FramedPeer::Command(const std::string& line) {
  return script_.Send(line) && script_.WaitFor("ok " + line.substr(0, line.find(' '))).has_value();
}

}  // namespace corvane::test
