#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace corvane::test {

// How a forked child ended: its process id, whether it ended within the bound (else it was
// killed), its wait status, and what it wrote to its report.
struct ForkedEnd {
  pid_t pid = -1;
  bool ended = false;
  int status = 0;
  std::string said;
};

// Runs `body` in a forked child of the test program, for what must stay out of the test's own
// process (a sandbox for good, another user's rights, a limit at its bound, a program put in its
// place). `body` gets the descriptor of its report and returns the child's exit code (it may also
// never return, having run another program). The child is killed when it has not ended within
// `limit`; nothing of it is left.
inline ForkedEnd RunForked(const std::function<int(int report)>& body,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  ForkedEnd end;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return end;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(body(report[1]));
  }
  ::close(report[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  for (char buffer[512];;) {
    pollfd ready{report[0], POLLIN, 0};
    if (::poll(&ready, 1, left()) <= 0) {
      break;
    }
    const ssize_t got = ::read(report[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    end.said.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  end.pid = child;
  if (child < 0) {
    return end;
  }
  while (!(end.ended = ::waitpid(child, &end.status, WNOHANG) == child) && left() > 0) {
    ::usleep(10000);
  }
  if (!end.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &end.status, 0);
  }
  return end;
}

}  // namespace corvane::test
