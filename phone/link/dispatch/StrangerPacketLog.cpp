#include "phone/link/dispatch/StrangerPacketLog.h"

#include "platform/log/Log.h"

void StrangerPacketLog::Write(const std::string& head, const std::function<std::string()>& packet) {
  uint64_t skipped = 0;
  if (!limit_.Admit(skipped)) {
    return;
  }
  const std::string text = packet ? Shorten(packet()) : std::string();
  if (skipped > 0) {
    CLOG(INFO) << head << text << " (" << skipped << " lines about strangers' packets left out)";
  } else {
    CLOG(INFO) << head << text;
  }
}

std::string StrangerPacketLog::Shorten(const std::string& text, std::size_t limit) {
  std::string line = text.substr(0, limit);
  for (char& c : line) {
    if (c < 0x20 || c > 0x7E) {
      c = '.';
    }
  }
  if (text.size() > limit) {
    line += "... (" + std::to_string(text.size()) + " characters)";
  }
  return line;
}
