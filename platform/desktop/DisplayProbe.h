#pragma once

#include <chrono>
#include <string>

namespace platform::desktop {

// Whether an X display accepts a client: a connection is opened and closed again. A server that
// does not answer within the limit counts as unreachable.
class DisplayProbe {
 public:
  // `display`: an X display name such as ":0"; empty for $DISPLAY.
  static bool Reachable(const std::string& display, std::chrono::milliseconds limit);
};

}  // namespace platform::desktop
