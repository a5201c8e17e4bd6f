#include "core/tests/PythonProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestRoot.h"

extern char** environ;

namespace corvane::test {

PythonProcess::PythonProcess(const std::vector<std::string>& arguments) {
  static std::atomic<int> counter{0};
  outputPath_ = TestRoot() + "/python-output-" + std::to_string(counter++) + ".txt";
  std::vector<std::string> argv{"python3"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "python3", &actions, nullptr, pointers.data(), environ) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

PythonProcess::~PythonProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool PythonProcess::WaitForSuccess(int timeoutMs) {
  if (pid_ <= 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string PythonProcess::Output() const {
  std::ifstream file(outputPath_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool PythonProcess::Run(const std::vector<std::string>& arguments, std::string& output, int timeoutMs) {
  PythonProcess process(arguments);
  const bool ok = process.WaitForSuccess(timeoutMs);
  output = process.Output();
  return ok;
}

std::string FakePeerScript(const std::string& name) {
  const char* source = std::getenv("CORVANE_SOURCE_DIR");
  return std::string(source != nullptr ? source : "../..") + "/tests/fakes/" + name;
}

}  // namespace corvane::test
