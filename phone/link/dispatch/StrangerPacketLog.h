#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/log/LogRateLimit.h"

// Log lines about packets from senders that are not the logged-in phone. Anyone on the network can
// send those, so each line is short and single (the packet's text is cut and its control bytes
// masked) and there are at most kLinesPerSecond of them; the next line written says how many were
// left out. The packet's text is made only for a line that is written. Any thread.
class StrangerPacketLog {
 public:
  static constexpr std::size_t kShownChars = 96;
  static constexpr int kLinesPerSecond = 10;

  // Logs `head` and the shortened text that `packet` makes (if given), unless the second's lines
  // are used up.
  void Write(const std::string& head, const std::function<std::string()>& packet = {});

  // `text` on one line of printable ASCII, cut to `limit` characters with its length added.
  static std::string Shorten(const std::string& text, std::size_t limit = kShownChars);

 private:
  platform::LogRateLimit limit_{kLinesPerSecond, std::chrono::seconds(1)};
};
