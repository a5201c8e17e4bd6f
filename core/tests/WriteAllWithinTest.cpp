#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/net/SocketAll.h"
#include "core/net/WriteAllWithin.h"

namespace {

using namespace std::chrono_literals;

// A connected stream pair with small buffers, so that a write of a few hundred kilobytes goes out
// in many partial writes and a peer that does not read soon stops the writer.
class SocketPair {
 public:
  SocketPair() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
    const int size = 4096;
    ::setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fds_[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~SocketPair() {
    CloseReader();
    ::close(fds_[0]);
  }

  int Writer() const { return fds_[0]; }
  int Reader() const { return fds_[1]; }
  void CloseReader() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  void SetWriterNonBlocking() { ::fcntl(fds_[0], F_SETFL, ::fcntl(fds_[0], F_GETFL) | O_NONBLOCK); }

  // Everything the reader gets until the writer's end is shut, read in small pieces.
  std::string ReadToEnd() {
    std::string text;
    char buffer[1000];
    for (;;) {
      const ssize_t n = ::recv(fds_[1], buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return text;
      text.append(buffer, static_cast<size_t>(n));
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

std::string Pattern(size_t size, char first) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 23);
  return text;
}

TEST(WriteAllWithinTest, EveryByteArrivesInOrderWhateverTheFormAndTheBlockingMode) {
  const std::string head = Pattern(7, 'a');
  const std::string body = Pattern(300000, 'A');
  struct Case {
    const char* name;
    bool nonBlocking;
    std::function<bool(int fd)> write;
    std::string expected;
  } cases[] = {
      {"plain, blocking socket", false,
       [&](int fd) { return WriteAllWithin(fd, body.data(), body.size(), 10s); }, body},
      {"plain, non-blocking socket", true,
       [&](int fd) { return WriteAllWithin(fd, body.data(), body.size(), 10s); }, body},
      {"parts, one of them empty", false,
       [&](int fd) {
         iovec parts[3] = {{const_cast<char*>(head.data()), head.size()}, {nullptr, 0},
                           {const_cast<char*>(body.data()), body.size()}};
         return WriteAllWithin(fd, parts, 3, 10s);
       },
       head + body},
      {"parts, non-blocking socket", true,
       [&](int fd) {
         iovec parts[2] = {{const_cast<char*>(body.data()), body.size()}, {const_cast<char*>(head.data()), head.size()}};
         return WriteAllWithin(fd, parts, 2, 10s);
       },
       body + head},
      {"without a deadline", false, [&](int fd) { return SendAll(fd, body.data(), body.size()); }, body},
      {"nothing to write", false, [&](int fd) { return WriteAllWithin(fd, head.data(), 0, 10s); }, ""},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    if (c.nonBlocking) pair.SetWriterNonBlocking();
    bool written = false;
    std::thread writer([&] {
      written = c.write(pair.Writer());
      ::shutdown(pair.Writer(), SHUT_WR);
    });
    const std::string received = pair.ReadToEnd();
    writer.join();
    EXPECT_TRUE(written) << c.name;
    EXPECT_EQ(received.size(), c.expected.size()) << c.name;
    EXPECT_TRUE(received == c.expected) << c.name;
  }
}

TEST(WriteAllWithinTest, APeerThatStopsReadingOrLeavesEndsTheWriteWithTheReason) {
  const std::string body = Pattern(300000, 'A');
  struct Case {
    const char* name;
    bool readerGone;
    int error;
  } cases[] = {
      {"a peer that reads nothing", false, ETIMEDOUT},
      {"a peer that closed", true, EPIPE},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    if (c.readerGone) pair.CloseReader();
    errno = 0;
    EXPECT_FALSE(WriteAllWithin(pair.Writer(), body.data(), body.size(), 50ms)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

std::atomic<int> g_interruptions{0};

void CountInterruption(int) { ++g_interruptions; }

TEST(WriteAllWithinTest, InterruptionsWhileThePeerIsSlowAreTriedAgain) {
  struct sigaction action {};
  action.sa_handler = CountInterruption;  // no SA_RESTART: a waiting call returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  const std::string body = Pattern(300000, 'A');
  SocketPair pair;
  std::atomic<bool> done{false};
  bool written = false;
  std::thread writer([&] {
    written = WriteAllWithin(pair.Writer(), body.data(), body.size(), 60s);
    done = true;
    ::shutdown(pair.Writer(), SHUT_WR);
  });
  // The writer fills the small buffers and waits for the peer; interrupt it there a few times.
  const pthread_t thread = writer.native_handle();
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (g_interruptions < 5 && std::chrono::steady_clock::now() < limit) {
    ::pthread_kill(thread, SIGUSR1);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(g_interruptions.load(), 5);
  EXPECT_FALSE(done.load());
  const std::string received = pair.ReadToEnd();
  writer.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == body);
}

}  // namespace
