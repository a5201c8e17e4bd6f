#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs a helper program and collects what it writes to standard output.
class CommandOutput {
 public:
  // Starts `program` (an absolute path, never given to a shell) with `arguments`, reads its standard
  // output up to `maxBytes` (the rest is discarded) and waits at most `timeoutMs` for it to end; a
  // program still running then is killed. Returns its exit code, or -1 when it could not be started,
  // timed out or was ended by a signal.
  static int Run(const std::string& program, const std::vector<std::string>& arguments, size_t maxBytes,
                 long timeoutMs, std::string& output);
};

}  // namespace platform
