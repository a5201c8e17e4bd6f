#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane::test {

// A python3 child of a test, its standard output kept in a file of the test root. The destructor
// kills a child that is still running.
class PythonProcess {
 public:
  explicit PythonProcess(const std::vector<std::string>& arguments);
  ~PythonProcess();
  PythonProcess(const PythonProcess&) = delete;
  PythonProcess& operator=(const PythonProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // True when the child ended with exit code 0 within `timeoutMs`.
  bool WaitForSuccess(int timeoutMs);
  // Everything the child printed so far.
  std::string Output() const;

  // Runs python3 to the end; false when it failed or took longer than `timeoutMs`.
  static bool Run(const std::vector<std::string>& arguments, std::string& output, int timeoutMs = 60000);

 private:
  pid_t pid_ = -1;
  std::string outputPath_;
};

// The path of a file of tests/fakes in the source tree.
std::string FakePeerScript(const std::string& name);

}  // namespace corvane::test
