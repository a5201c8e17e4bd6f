// Feeds arbitrary bytes to the sender connection as a peer would send them: frames are read, their
// headers parsed and the operations run against callbacks that make no service. A crash, a hang or
// an exception out of any step is a fault.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/airplay/SenderFrame.h"
#include "platform/airplay/SenderOperations.h"

namespace {

AirPlayServiceDescriptor* FuzzCreate(const char*) { return nullptr; }
void FuzzDestroy(AirPlayServiceDescriptor*) {}
int FuzzPublish(const char*, const char*, const char*, const AirPlayTxtItem*, int, int) { return 1; }
int FuzzRemove(const char*) { return 1; }

// Whole inputs fit the socket buffer, so writing them before reading never blocks.
constexpr size_t kMaxInput = 96 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    return 0;
  }
  const int buffer = 4 * kMaxInput;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  if (size > 0 && ::send(fds[0], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
  }
  ::shutdown(fds[0], SHUT_WR);

  AirPlayServerConfig config{};
  config.device_name = "教室电脑";
  config.device_uuid = "u";
  airplaylib::SenderOperations operations(
      config, airplaylib::SenderOperations::Callbacks{FuzzCreate, FuzzDestroy, FuzzPublish, FuzzRemove}, 8, 0, 0);
  airplaylib::SenderFrame frame;
  std::string error;
  while (airplaylib::SenderFrame::Read(fds[1], frame, error) == airplaylib::SenderFrame::ReadResult::kFrame) {
    Json::Value header;
    Json::Value reply;
    if (!frame.ParseHeader(header) || !operations.Run(header, frame.payload, reply, error)) {
      break;
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
