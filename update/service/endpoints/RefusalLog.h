#pragma once

#include <string>

// The log of what the service refuses or drops: requests it will not serve, connections it will
// not keep, messages it ignores. A local user can cause these as fast as the loopback carries
// them, so they make at most one line a second, which counts the refusals not logged since the
// line before. Any thread.
class RefusalLog {
 public:
  static void Note(const std::string& what);
};
