// Plays the Windows 10 hotspot program Wavemast for tests. Built as "Wavemast" beside the test
// programs, so the hotspot controller finds and starts it there. It serves the pipe
// "CorvaneWin10Hotspot" (a socket in the session's pipe folder) and appends what happens to the
// file named by CORVANE_FAKE_WAVEMAST_LOG:
//   started <pid> <argv[1]>
//   bytes <total length> <hex>         a byte message (the start request's JSON)
//   int <total length> <value>         an integer message (0 ends the program, as it ends Wavemast)
// The answer to a byte message is read, when it arrives, from the file named by
// CORVANE_FAKE_WAVEMAST_REPLY: a text sent as a byte message, "none" for no answer, or "hold" for
// no answer while a child process keeps the connection open after this program is ended.
// It ends with the test that started it, also when that test is killed: the program with its
// starter, the child that holds the connection when the starter's process ends.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pipe/NamedPipe.h"

namespace {

constexpr std::uint32_t kIntType = 0x40000000;
constexpr std::uint32_t kBytesType = 0x80000000;
constexpr std::uint32_t kMaxFrame = 1 << 20;

void Log(const std::string& line) {
  if (const char* path = std::getenv("CORVANE_FAKE_WAVEMAST_LOG")) {
    std::ofstream(path, std::ios::app) << line << std::endl;
  }
}

std::string ReplyText() {
  const char* path = std::getenv("CORVANE_FAKE_WAVEMAST_REPLY");
  if (path == nullptr) {
    return "none";
  }
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool ReadExact(int fd, void* buffer, std::size_t length) {
  auto* bytes = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t n = ::read(fd, bytes, length);
    if (n <= 0) {
      return false;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// Ends this program when the thread that started it ends; false when it already has.
bool EndWithStarter(pid_t starter) {
  return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == starter;
}

// Keeps a child of this program, holding the open connection, alive for `seconds` or until the
// starter's process ends. The child lets go of the listening socket: a client of the next start must
// not reach this program's socket before the next program has put its own in place.
void OutliveThisProgram(pid_t starter, int seconds, int listening) {
  if (::fork() != 0) {
    return;
  }
  ::close(listening);
  const int starterFd = static_cast<int>(::syscall(SYS_pidfd_open, starter, 0));
  if (starterFd >= 0) {
    pollfd ended{starterFd, POLLIN, 0};
    ::poll(&ended, 1, seconds * 1000);
  }
  std::_Exit(0);
}

void SendBytes(int fd, const std::string& content) {
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(content.size() + 8), kBytesType};
  std::string frame(reinterpret_cast<const char*>(header), sizeof header);
  frame += content;
  (void)::write(fd, frame.data(), frame.size());
}

}  // namespace

int main(int argc, char** argv) {
  const pid_t starter = ::getppid();
  if (!EndWithStarter(starter)) {
    return 3;
  }
  Log("started " + std::to_string(::getpid()) + " " + (argc > 1 ? argv[1] : ""));
  const std::string path = platform::NamedPipe::PipeFolder() + "/CorvaneWin10Hotspot";
  const std::string temporary = path + ".tmp";
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", temporary.c_str());
  ::unlink(temporary.c_str());
  if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0 ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    std::perror("serve the pipe");
    return 2;
  }
  for (;;) {
    const int connection = ::accept(server, nullptr, nullptr);
    if (connection < 0) {
      return 1;
    }
    for (;;) {
      std::uint32_t header[2];
      if (!ReadExact(connection, header, sizeof header) || header[0] < 8 || header[0] > kMaxFrame) {
        break;
      }
      std::string content(header[0] - 8, '\0');
      if (!ReadExact(connection, content.data(), content.size())) {
        break;
      }
      if (header[1] == kIntType && content.size() == 4) {
        std::int32_t value = 0;
        std::memcpy(&value, content.data(), 4);
        Log("int " + std::to_string(header[0]) + " " + std::to_string(value));
        if (value == 0) {
          ::unlink(path.c_str());
          return 0;
        }
        continue;
      }
      std::string hex;
      char digits[3];
      for (unsigned char c : content) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
      }
      Log("bytes " + std::to_string(header[0]) + " " + hex);
      const std::string reply = ReplyText();
      if (reply == "hold") {
        OutliveThisProgram(starter, 40, server);
      } else if (reply != "none") {
        SendBytes(connection, reply);
      }
    }
    ::close(connection);
  }
}
