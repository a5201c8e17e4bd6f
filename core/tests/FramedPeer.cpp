#include "core/tests/FramedPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace corvane::test {

FramedPeer::FramedPeer() {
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
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string script = CORVANE_FRAMED_PEER_SCRIPT;
  std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>("-u"),
                          const_cast<char*>(script.c_str()), nullptr};
  if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  toPeer_ = in[1];
  fromPeer_ = out[0];
  if (pid_ > 0) {
    if (auto line = WaitFor("port ")) {
      port_ = static_cast<std::uint16_t>(std::stoi(line->substr(5)));
    }
  }
}

FramedPeer::~FramedPeer() {
  close(toPeer_);  // the peer ends at the end of its input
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

bool FramedPeer::Command(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toPeer_, text.data() + written, text.size() - written);
    if (n <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return WaitFor("ok " + line.substr(0, line.find(' '))).has_value();
}

std::optional<std::string> FramedPeer::WaitFor(const std::string& prefix,
                                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (auto line = Take(prefix)) {
      return line;
    }
  } while (Pump(deadline));
  return std::nullopt;
}

int FramedPeer::CountFor(const std::string& prefix, std::chrono::milliseconds period) {
  const auto deadline = std::chrono::steady_clock::now() + period;
  while (Pump(deadline)) {
  }
  int count = 0;
  while (Take(prefix)) {
    ++count;
  }
  return count;
}

std::optional<std::string> FramedPeer::Take(const std::string& prefix) {
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (it->compare(0, prefix.size(), prefix) == 0) {
      std::string line = std::move(*it);
      lines_.erase(it);
      return line;
    }
  }
  return std::nullopt;
}

bool FramedPeer::Pump(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    return false;
  }
  pollfd readable{fromPeer_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
    return true;
  }
  char chunk[65536];
  const ssize_t n = read(fromPeer_, chunk, sizeof chunk);
  if (n <= 0) {
    return false;  // the peer is gone
  }
  partial_.append(chunk, static_cast<std::size_t>(n));
  for (auto newline = partial_.find('\n'); newline != std::string::npos;
       newline = partial_.find('\n')) {
    lines_.push_back(partial_.substr(0, newline));
    partial_.erase(0, newline + 1);
  }
  return true;
}

std::string FramedPeer::Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace corvane::test
