#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A fake peer script (tests/fakes) run by python3, talked to line by line over its standard input
// and output. Ends the script when destroyed: closes its input, which ends a well-behaved script,
// and kills it when it is still there after five seconds. The test's thread only.
class ScriptPeer {
 public:
  // Runs `python3 -u <arguments...>`.
  explicit ScriptPeer(const std::vector<std::string>& arguments);
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  bool Running() const { return pid_ > 0; }

  // Writes one line to the script's input.
  bool Send(const std::string& line);
  // Takes the first reported line that starts with `prefix`, waiting for it; other lines stay.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Takes every line starting with `prefix` that is reported until `period` has passed (or the
  // script has ended).
  std::vector<std::string> Collect(const std::string& prefix, std::chrono::milliseconds period);

 private:
  std::optional<std::string> Take(const std::string& prefix);
  // Reads what the script reported until then; false once the deadline has passed or the script
  // closed its output.
  bool Pump(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  std::string partial_;
  std::deque<std::string> lines_;
};

}  // namespace corvane::test
