#include "platform/pipe/NamedPipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/KnownFolders.h"

namespace {

using platform::NamedPipe;
using IoResult = NamedPipe::IoResult;

const std::string kPrefix = "\\\\.\\pipe\\";

// A listening socket at the pipe's path, as the serving program makes it.
class PipeServer {
 public:
  explicit PipeServer(const std::string& name, int backlog = 4) {
    const std::string path = NamedPipe::SocketPath(kPrefix + name);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ok_ = !path.empty() && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
          ::listen(listener_, backlog) == 0;
  }
  ~PipeServer() {
    for (int c : accepted_) ::close(c);
    ::close(listener_);
  }
  bool ok() const { return ok_; }
  int Accept() {
    accepted_.push_back(::accept(listener_, nullptr, nullptr));
    return accepted_.back();
  }

 private:
  int listener_ = -1;
  bool ok_ = false;
  std::vector<int> accepted_;
};

TEST(NamedPipeTest, PipeNamesMapIntoThePrivateFolderOnly) {
  const std::string folder = NamedPipe::PipeFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(NamedPipe::SocketPath(kPrefix + "CorvaneWin10Hotspot"), folder + "/CorvaneWin10Hotspot");
  const std::string refused[] = {
      "", kPrefix, kPrefix + ".", kPrefix + "..", kPrefix + "a/b", kPrefix + "../x",
      kPrefix + std::string("a\0b", 3), "CorvaneWin10Hotspot", "\\\\.\\pipe", kPrefix + std::string(200, 'n'),
  };
  for (const std::string& name : refused) {
    EXPECT_EQ(NamedPipe::SocketPath(name), "") << name;
  }
}

TEST(NamedPipeTest, MissingPipeFailsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NamedPipe::Open(kPrefix + "nobody-serves-this", 10000), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(NamedPipeTest, BytesTravelBothWaysAndEndsAreReported) {
  PipeServer server("roundtrip");
  ASSERT_TRUE(server.ok());
  const int client = NamedPipe::Open(kPrefix + "roundtrip", 1000);
  ASSERT_GE(client, 0);
  const int peer = server.Accept();

  std::vector<char> big(1 << 20, 'x');  // more than the socket holds: written in parts
  auto writer = std::async(std::launch::async, [&] { return NamedPipe::WriteAll(client, big.data(), big.size(), 10000); });
  std::vector<char> got(big.size());
  std::size_t done = 0;
  while (done < got.size()) {
    const ssize_t n = ::read(peer, got.data() + done, got.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(writer.get(), IoResult::kDone);
  EXPECT_EQ(got, big);

  char reply[5] = {};
  ASSERT_EQ(::write(peer, "hel", 3), 3);
  EXPECT_EQ(NamedPipe::ReadExact(client, reply, 5, 300), IoResult::kTimedOut);
  ASSERT_EQ(::write(peer, "lo", 2), 2);
  ::shutdown(peer, SHUT_RDWR);
  EXPECT_EQ(NamedPipe::ReadExact(client, reply, 2, 1000), IoResult::kDone);
  EXPECT_EQ(NamedPipe::ReadExact(client, reply, 1, 1000), IoResult::kClosed);
  // Writing to a peer that went away is a result, not SIGPIPE.
  EXPECT_EQ(NamedPipe::WriteAll(client, "x", 1, 1000), IoResult::kClosed);
  NamedPipe::Close(client);
}

TEST(NamedPipeTest, BusyPipeIsWaitedForUntilAnInstanceIsFree) {
  PipeServer server("busy", 0);
  ASSERT_TRUE(server.ok());
  // Fill the backlog so that further connects are refused as busy.
  std::vector<int> waiting;
  for (int i = 0; i < 16; ++i) {
    const int c = NamedPipe::Open(kPrefix + "busy", 0);
    if (c < 0) break;
    waiting.push_back(c);
  }
  ASSERT_FALSE(waiting.empty());
  EXPECT_EQ(NamedPipe::Open(kPrefix + "busy", 0), -1);

  auto late = std::async(std::launch::async, [] { return NamedPipe::Open(kPrefix + "busy", 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server.Accept();
  const int client = late.get();
  EXPECT_GE(client, 0);
  NamedPipe::Close(client);
  for (int c : waiting) NamedPipe::Close(c);
}

}  // namespace
