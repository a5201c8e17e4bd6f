#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A python3 script of a test (a fake peer of tests/fakes, or a formula to compare with), talked to
// line by line over its standard input and output. The test's thread only.
class ScriptPeer {
 public:
  // How the script is ended when the peer is destroyed.
  enum class Ending {
    kCloseInput,  // its input is closed, which ends it; it is killed when still there after 5 s
    kKill,        // it is killed at once
  };

  // Runs the system's `python3 -u <arguments...>`.
  explicit ScriptPeer(const std::vector<std::string>& arguments, Ending ending = Ending::kCloseInput);
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  // Runs python3 with `arguments` to its end; false when it failed or took longer than `timeout`.
  static bool Run(const std::vector<std::string>& arguments, std::string& output,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

  // True from the start until WaitForSuccess saw the script end.
  bool Running() const { return pid_ > 0; }

  // Writes one line to the script's input.
  bool Send(const std::string& line);
  // Takes the first reported line that starts with `prefix`, waiting for it; other lines stay.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Takes every line starting with `prefix` that is reported until `period` has passed (or the
  // script has ended).
  std::vector<std::string> Collect(const std::string& prefix, std::chrono::milliseconds period);
  // Everything the script printed so far, taken lines included.
  std::string Output();
  // True when the script ended with exit code 0 within `timeout`.
  bool WaitForSuccess(std::chrono::milliseconds timeout);

 private:
  std::optional<std::string> Take(const std::string& prefix);
  // Reads what the script reported until then; false once the deadline has passed or the script
  // closed its output.
  bool Pump(std::chrono::steady_clock::time_point deadline);

  const Ending ending_;
  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  std::string output_;
  std::string partial_;
  std::deque<std::string> lines_;
};

// The path of a script of tests/fakes in the source tree.
std::string FakePeerScript(const std::string& name);

}  // namespace corvane::test
