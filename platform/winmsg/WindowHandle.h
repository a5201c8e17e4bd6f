#pragma once

#include <string>

namespace platform {

// A top-level window of one of our programs, as other programs of the session reach it: the path
// of the window's message endpoint. Empty when there is no such window.
struct WindowHandle {
  std::string endpoint;

  explicit operator bool() const { return !endpoint.empty(); }
};

}  // namespace platform
