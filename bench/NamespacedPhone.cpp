#include "bench/NamespacedPhone.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kPhoneAddress[] = "10.77.0.2";
constexpr uint16_t kPort = 7991;

struct Request {
  int64_t sinceNs;
  int64_t boundMs;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

sockaddr_in Address(const char* ip) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  ::inet_pton(AF_INET, ip, &address.sin_addr);
  return address;
}

int Milliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A connection to the PC's command port, tried again while it refuses; -1 at the deadline.
int ConnectToPc(Clock::time_point deadline) {
  const sockaddr_in pc = Address(NamespacedPhone::kPcAddress);
  while (Clock::now() < deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&pc), sizeof pc) == 0) return fd;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return -1;
}

// Whether a connection the PC opened to the phone carries the login's answer; reads to its end.
bool CarriesLoginAnswer(int connection, Clock::time_point deadline) {
  static const std::regex answer(R"("act"\s*:\s*1\b[^}]*"cmd"\s*:\s*22\b|"cmd"\s*:\s*22\b[^}]*"act"\s*:\s*1\b)");
  std::string text;
  char chunk[4096];
  pollfd readable{connection, POLLIN, 0};
  while (::poll(&readable, 1, Milliseconds(deadline)) > 0) {
    const ssize_t got = ::read(connection, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
    if (std::regex_search(text, answer)) return true;
  }
  return false;
}

// One login: the time from `since` until its answer came, or -1.
double LogIn(int listener, const Request& request) {
  const Clock::time_point since{std::chrono::nanoseconds(request.sinceNs)};
  const Clock::time_point deadline = since + std::chrono::milliseconds(request.boundMs);
  const int command = ConnectToPc(deadline);
  if (command < 0) return -1;
  const std::string login =
      R"({"act":1,"cmd":1,"uid":"bench-phone","ver":"1.0.0","name":"基准手机","password":"","platform":0})";
  std::vector<uint8_t> frame{static_cast<uint8_t>((login.size() + 3) >> 8), static_cast<uint8_t>(login.size() + 3), 1};
  frame.insert(frame.end(), login.begin(), login.end());
  double ms = -1;
  if (WriteAll(command, frame.data(), frame.size())) {
    pollfd incoming{listener, POLLIN, 0};
    while (ms < 0 && ::poll(&incoming, 1, Milliseconds(deadline)) > 0) {
      const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      if (CarriesLoginAnswer(connection, deadline)) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
      }
      ::close(connection);
    }
  }
  ::close(command);
  return ms;
}

// The child: its own network namespace, the phone's end of the link, then one login per request.
[[noreturn]] void Serve(int control) {
  char step = 0;
  if (::unshare(CLONE_NEWNET) != 0 || !WriteAll(control, "u", 1) || !ReadAll(control, &step, 1)) std::_Exit(1);
  const std::string setUp =
      std::string("ip addr add ") + kPhoneAddress + "/24 dev corvb-ph && ip link set corvb-ph up && ip link set lo up";
  if (std::system(setUp.c_str()) != 0) std::_Exit(1);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in phone = Address(kPhoneAddress);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&phone), sizeof phone) != 0 || ::listen(listener, 16) != 0 ||
      !WriteAll(control, "r", 1)) {
    std::_Exit(1);
  }
  Request request{};
  while (ReadAll(control, &request, sizeof request)) {
    const double ms = LogIn(listener, request);
    if (!WriteAll(control, &ms, sizeof ms)) break;
  }
  std::_Exit(0);
}

}  // namespace

NamespacedPhone::NamespacedPhone() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    error_ = "no socket pair";
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(pair[0]);
    Serve(pair[1]);
  }
  ::close(pair[1]);
  control_ = pair[0];
  if (child_ < 0) {
    error_ = "cannot fork the phone";
    return;
  }
  if (!LinkNetworks())
    error_ =
        "the phone's network did not come up (needs root in the network "
        "namespace)";
}

NamespacedPhone::~NamespacedPhone() {
  if (control_ >= 0) ::close(control_);
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);  // its namespace goes, and the link with it
  }
}

bool NamespacedPhone::LinkNetworks() {
  char step = 0;
  if (!ReadAll(control_, &step, 1) || step != 'u') return false;
  const std::string link = "ip link add corvb-pc type veth peer name corvb-ph netns " + std::to_string(child_) +
                           " && ip addr add " + kPcAddress + "/24 dev corvb-pc && ip link set corvb-pc up";
  if (std::system(link.c_str()) != 0) return false;
  return WriteAll(control_, "l", 1) && ReadAll(control_, &step, 1) && step == 'r';
}

void NamespacedPhone::BeginLogIn(Clock::time_point since, std::chrono::milliseconds bound) {
  const Request request{std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count(),
                        bound.count()};
  WriteAll(control_, &request, sizeof request);
}

double NamespacedPhone::LogInMs() {
  double ms = -1;
  return ReadAll(control_, &ms, sizeof ms) ? ms : -1;
}
