#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::test {

// A private Xvfb on a display number no other server on the machine holds; DISPLAY points at it
// while it runs. The number is given explicitly, so that Xvfb takes its lock file in /tmp, which
// every network namespace shares: -displayfd takes none, and a server of another namespace could
// then take the same number and replace this one's socket file (see tests/support/xvfb_server.py).
// The server counts as up once the one that answers is the one named in that lock file.
// The number is drawn from CORVANE_TEST_DISPLAYS ("<first>-<last>", both included) when it is set,
// so that runs side by side can each keep to a range of their own; else from 100 to 29999.
class XvfbDisplay {
 public:
  static constexpr char kXvfb[] = "/usr/bin/Xvfb";
  static constexpr char kRangeVariable[] = "CORVANE_TEST_DISPLAYS";

  static bool Installed() { return ::access(kXvfb, X_OK) == 0; }

  // False when no server came up (each try waits at most 30 s), or when CORVANE_TEST_DISPLAYS is
  // no range. `depth` is bits per pixel; `options` go to Xvfb as they are (such as "-extension",
  // "Composite" for a server without it).
  bool Start(const std::string& size = "1280x800", int depth = 24, const std::vector<std::string>& options = {}) {
    int first = 0;
    int last = 0;
    if (!Range(first, last)) {
      std::fprintf(stderr, "%s is not <first>-<last> with 0 <= first <= last\n", kRangeVariable);
      return false;
    }
    const int count = last - first + 1;
    std::random_device seed;
    const int drawn = static_cast<int>(seed() % static_cast<unsigned>(count));
    for (int i = 0; i < std::min(count, kTries); ++i) {
      const int number = first + (drawn + i) % count;
      if (TryStart(number, size + "x" + std::to_string(depth), options)) {
        ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        return true;
      }
    }
    return false;
  }

  // The display numbers to draw from; false when CORVANE_TEST_DISPLAYS is set but no range.
  static bool Range(int& first, int& last) {
    first = 100;
    last = 29999;
    const char* text = std::getenv(kRangeVariable);
    if (text == nullptr) return true;
    int end = 0;
    return std::sscanf(text, "%d-%d%n", &first, &last, &end) == 2 && text[end] == '\0' && 0 <= first &&
           first <= last;
  }

  ~XvfbDisplay() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

 private:
  static bool Answers(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    return answered;
  }

  // Whether the lock file of display `number` names the server `pid`: the server that answers on a
  // number another server holds is that other one, until ours gives up.
  static bool HoldsLock(int number, pid_t pid) {
    const int fd = ::open(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 && std::atoi(text) == pid;
  }

  // Starts the server on `number`; false, with the server gone, when the number was taken or the
  // server did not answer in time.
  bool TryStart(int number, const std::string& screen, const std::vector<std::string>& options) {
    const std::string display = ":" + std::to_string(number);
    std::vector<const char*> argv = {kXvfb, display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                                     "-noreset"};
    for (const std::string& option : options) argv.push_back(option.c_str());
    argv.push_back(nullptr);
    if (::posix_spawn(&server_, kXvfb, nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
      server_ = 0;
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      ended = ::waitpid(server_, nullptr, WNOHANG) == server_;
      if (!ended && Answers(number) && HoldsLock(number, server_)) return true;
      ::poll(nullptr, 0, 50);
    }
    if (!ended) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    server_ = 0;
    return false;
  }

  static constexpr int kTries = 50;

  pid_t server_ = 0;
};

}  // namespace corvane::test
