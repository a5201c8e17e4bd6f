#include "tests/support/ScriptPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace corvane::test {

ScriptPeer::ScriptPeer(const std::vector<std::string>& arguments, Ending ending) : ending_(ending) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> words{CORVANE_SYSTEM_PYTHON3, "-u"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, words.front().c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  toPeer_ = in[1];
  fromPeer_ = out[0];
}

ScriptPeer::~ScriptPeer() {
  if (toPeer_ >= 0) {
    close(toPeer_);
  }
  if (pid_ > 0) {
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 100 && !exited && ending_ == Ending::kCloseInput; ++i) {
      exited = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!exited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (!exited) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (fromPeer_ >= 0) {
    close(fromPeer_);
  }
}

bool ScriptPeer::Send(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toPeer_, text.data() + written, text.size() - written);
    if (n <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> ScriptPeer::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (auto line = Take(prefix)) {
      return line;
    }
  } while (Pump(deadline));
  return std::nullopt;
}

std::vector<std::string> ScriptPeer::Collect(const std::string& prefix, std::chrono::milliseconds period) {
  const auto deadline = std::chrono::steady_clock::now() + period;
  while (Pump(deadline)) {
  }
  std::vector<std::string> found;
  while (auto line = Take(prefix)) {
    found.push_back(std::move(*line));
  }
  return found;
}

std::string ScriptPeer::Output() {
  while (Pump(std::chrono::steady_clock::now() + std::chrono::milliseconds(1))) {
  }
  return output_;
}

bool ScriptPeer::WaitForSuccess(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Pump(deadline)) {
  }
  do {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool ScriptPeer::Run(const std::vector<std::string>& arguments, std::string& output,
                     std::chrono::milliseconds timeout) {
  ScriptPeer script(arguments, Ending::kKill);
  const bool ok = script.WaitForSuccess(timeout);
  output = script.Output();
  return ok;
}

std::optional<std::string> ScriptPeer::Take(const std::string& prefix) {
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (it->compare(0, prefix.size(), prefix) == 0) {
      std::string line = std::move(*it);
      lines_.erase(it);
      return line;
    }
  }
  return std::nullopt;
}

bool ScriptPeer::Pump(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0 || fromPeer_ < 0) {
    return false;
  }
  pollfd readable{fromPeer_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
    return true;  // the deadline ends the next round
  }
  char chunk[65536];
  const ssize_t n = read(fromPeer_, chunk, sizeof chunk);
  if (n <= 0) {
    return false;  // the script is gone
  }
  output_.append(chunk, static_cast<std::size_t>(n));
  partial_.append(chunk, static_cast<std::size_t>(n));
  for (auto newline = partial_.find('\n'); newline != std::string::npos; newline = partial_.find('\n')) {
    lines_.push_back(partial_.substr(0, newline));
    partial_.erase(0, newline + 1);
  }
  return true;
}

std::string FakePeerScript(const std::string& name) { return std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/" + name; }

}  // namespace corvane::test
