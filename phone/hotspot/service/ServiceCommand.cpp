#include "phone/hotspot/service/ServiceCommand.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "core/net/ServiceEndpoint.h"
#include "core/utils/JsonText.h"
#include "phone/link/packet/CommandPacket.h"
#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"
#include "platform/net/LocalDatagram.h"

namespace {

constexpr uint8_t kByteCommandKind = 0x00;
constexpr uint8_t kJsonCommandKind = 0x01;
// Any other first byte is no command: the service drops it without effect.
constexpr uint8_t kNoCommandKind = 0x02;

std::atomic<std::chrono::milliseconds::rep> g_replyTimeoutMs{kServiceReplyTimeout.count()};

// How long a datagram waits for room in the service's queue. The system service's socket is open to
// every local user, and another user's flood keeps its short queue full: a command given up at once
// would be lost to it, while one that waits gets a place as the service drains the flood.
constexpr std::chrono::milliseconds kSendWait{1000};
// A send waited kSendWait in vain: the service takes nothing (it hangs, or is gone and its queue
// full), and until a datagram is taken again, none waits, so the caller's thread is not held up.
std::atomic<bool> g_serviceStalled{false};

std::string ServicePathOr(const std::string& servicePath) {
  return servicePath.empty() ? ServiceEndpoint::Path() : servicePath;
}

// Binds the socket to an address of the kernel's choosing, so that the service can answer it; a
// send waits at most kSendWait for room.
bool BindAnswerable(platform::LocalDatagram& socket) {
  if (!socket.Bind(std::string())) {
    CLOG(ERROR) << "bind failed: " << std::strerror(errno);
    return false;
  }
  timeval wait{};
  wait.tv_sec = static_cast<time_t>(kSendWait.count() / 1000);
  wait.tv_usec = static_cast<suseconds_t>(kSendWait.count() % 1000 * 1000);
  if (::setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) {
    CLOG(WARNING) << "no send time limit: " << std::strerror(errno);
  }
  return true;
}

bool SendDatagram(platform::LocalDatagram& socket, uint8_t kind, const uint8_t* bytes, std::size_t count,
                  const std::string& path) {
  std::vector<uint8_t> datagram(count + 1);
  datagram[0] = kind;
  if (count > 0) {
    std::memcpy(datagram.data() + 1, bytes, count);
  }
  const bool stalled = g_serviceStalled;
  if (socket.SendTo(datagram.data(), datagram.size(), path, stalled ? MSG_DONTWAIT : 0)) {
    g_serviceStalled = false;
    return true;
  }
  const int error = errno;
  if ((error == EAGAIN || error == EWOULDBLOCK) && !stalled) {
    g_serviceStalled = true;
    CLOG(WARNING) << "the service took no datagram for " << kSendWait.count()
                  << " ms; commands are dropped until it takes one again";
  } else if (!stalled) {
    CLOG(WARNING) << "datagram to the service not sent: " << std::strerror(error);
  }
  return false;
}

// Before anything goes to the socket file: in a folder others can write, another local user could
// put one there first and read the phone's key strokes. A file of another user counts as no service.
bool MaySendTo(const std::string& path) {
  if (platform::LocalDatagram::IsSocketOf(path, ::geteuid())) {
    return true;
  }
  static platform::LogRateLimit limit(5, std::chrono::seconds(60));
  uint64_t skipped = 0;
  if (limit.Admit(skipped)) {
    CLOG(WARNING) << path << " is no socket of this user or root: the service counts as "
                  << "not running, nothing sent (" << skipped << " such lines left out)";
  }
  return false;
}

// Only a socket of this user or root on this machine answers for the service.
bool IsServiceReply(const platform::LocalDatagram::Sender& from) { return from.uid == 0 || from.uid == ::geteuid(); }

}  // namespace

bool ForwardByteCommandToService(const CommandPacket& packet, const std::string& servicePath) {
  if (packet.Length() < 1 || packet.Length() > std::numeric_limits<uint16_t>::max()) {
    return false;
  }
  return SendByteCommandToService(packet.Payload(), packet.Length(), servicePath);
}

namespace {

std::mutex g_commandSocketMutex;

// The program's command socket, bound once; its uses hold g_commandSocketMutex.
platform::LocalDatagram& CommandSocket(bool& bound) {
  static platform::LocalDatagram socket;
  static const bool made = BindAnswerable(socket);
  bound = made;
  return socket;
}

}  // namespace

bool WakeService(const std::string& servicePath) {
  const std::string path = ServicePathOr(servicePath);
  std::lock_guard<std::mutex> lock(g_commandSocketMutex);
  bool bound = false;
  platform::LocalDatagram& socket = CommandSocket(bound);
  const uint8_t nothing = 0;
  return bound && MaySendTo(path) && SendDatagram(socket, kNoCommandKind, &nothing, 0, path);
}

bool SendByteCommandToService(const uint8_t* bytes, std::size_t count, const std::string& servicePath) {
  std::string hex;
  char digits[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
    hex += digits;
  }
  CLOG(INFO) << "Send Udp Byte Command:" << hex;
  const std::string path = ServicePathOr(servicePath);
  std::lock_guard<std::mutex> lock(g_commandSocketMutex);
  bool bound = false;
  platform::LocalDatagram& socket = CommandSocket(bound);
  return bound && MaySendTo(path) && SendDatagram(socket, kByteCommandKind, bytes, count, path);
}

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply) {
  return SendServiceJsonCommand(std::move(request), reply, std::string(), ServiceReplyTimeout());
}

std::chrono::milliseconds ServiceReplyTimeout() { return std::chrono::milliseconds(g_replyTimeoutMs.load()); }

void SetServiceReplyTimeoutForTesting(std::chrono::milliseconds wait) { g_replyTimeoutMs.store(wait.count()); }

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, const std::string& servicePath,
                            std::chrono::milliseconds wait) {
  if (!request.isObject()) {
    CLOG(ERROR) << "service command is not an object";
    return false;
  }
  platform::LocalDatagram socket;
  if (!BindAnswerable(socket)) {
    return false;
  }
  const std::string path = ServicePathOr(servicePath);
  // The command keeps its "rport" member; the answer comes back to this socket, so it names no port.
  request["rport"] = 0;
  const std::string text = StyledJson(request);
  CLOG(INFO) << "Send Udp Json Command:" << RedactedTextForLog(text);
  if (!MaySendTo(path) ||
      !SendDatagram(socket, kJsonCommandKind, reinterpret_cast<const uint8_t*>(text.data()), text.size(), path)) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<uint8_t> buffer(kMaxServiceReply);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      CLOG(WARNING) << "no answer from the service";
      return false;
    }
    pollfd ready{socket.Fd(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled < 0) {
      CLOG(WARNING) << "waiting for the service failed: " << std::strerror(errno);
      return false;
    }
    if (polled == 0) {
      continue;
    }
    platform::LocalDatagram::Sender from;
    const ssize_t received = socket.Receive(buffer.data(), buffer.size(), from, MSG_DONTWAIT);
    if (received < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      CLOG(WARNING) << "receiving the service's answer failed: " << std::strerror(errno);
      return false;
    }
    if (!IsServiceReply(from)) {
      CLOG(WARNING) << "datagram from a stranger dropped";
      continue;
    }
    if (static_cast<std::size_t>(received) > buffer.size()) {
      CLOG(WARNING) << "answer of " << received << " bytes is too long, dropped";
      continue;
    }
    // The text ends at the first zero byte, if any.
    const char* answer = reinterpret_cast<const char*>(buffer.data());
    const std::size_t length = ::strnlen(answer, static_cast<std::size_t>(received));
    Json::Value parsed;
    if (!ParseJsonText(answer, answer + length, parsed)) {
      CLOG(WARNING) << "the service's answer is not JSON";
      return false;
    }
    reply = parsed;
    return true;
  }
}
