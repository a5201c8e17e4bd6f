#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace corvane::test {

// A fake peer script of tests/fakes run by python3, talked to line by line over its standard
// input and output. Ends the script (closing its input, then killing it) when destroyed.
class ScriptPeer {
 public:
  explicit ScriptPeer(const std::vector<std::string>& arguments) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words{"python3", "-u"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
  }
  ~ScriptPeer() {
    close(toPeer_);
    if (pid_ > 0) {
      int status = 0;
      bool exited = false;
      for (int i = 0; i < 100 && !exited; ++i) {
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
    close(fromPeer_);
  }
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  bool Send(const std::string& line) {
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

  // Takes the first reported line starting with `prefix`, waiting for it; other lines stay.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it->compare(0, prefix.size(), prefix) == 0) {
          std::string line = *it;
          lines_.erase(it);
          return line;
        }
      }
      if (!Pump(deadline)) {
        return std::nullopt;
      }
    }
  }

  // Every line starting with `prefix` reported within `period`.
  std::vector<std::string> Collect(const std::string& prefix, std::chrono::milliseconds period) {
    std::vector<std::string> found;
    const auto deadline = std::chrono::steady_clock::now() + period;
    while (Pump(deadline)) {
    }
    for (auto it = lines_.begin(); it != lines_.end();) {
      if (it->compare(0, prefix.size(), prefix) == 0) {
        found.push_back(*it);
        it = lines_.erase(it);
      } else {
        ++it;
      }
    }
    return found;
  }

 private:
  bool Pump(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd entry{fromPeer_, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = read(fromPeer_, buffer, sizeof buffer);
    if (n <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return std::chrono::steady_clock::now() < deadline;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
    return true;
  }

  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
  std::string partial_;
  std::deque<std::string> lines_;
};

}  // namespace corvane::test
