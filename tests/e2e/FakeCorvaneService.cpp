// Plays the elevated service for end-to-end tests: takes the service's command datagrams at its
// socket in the runtime folder, appends each to the file named by CORVANE_FAKE_SERVICE_LOG as a
// line of hex bytes, and ends on the exit notice 00 FF, as the service does.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main() {
  const char* logPath = std::getenv("CORVANE_FAKE_SERVICE_LOG");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (logPath == nullptr || runtime == nullptr) {
    std::fprintf(stderr, "CORVANE_FAKE_SERVICE_LOG or XDG_RUNTIME_DIR is not set\n");
    return 2;
  }
  const std::string path = std::string(runtime) + "/CorvaneService.sock";
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "socket path too long\n");
    return 2;
  }
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::perror(("bind " + path).c_str());
    return 2;
  }
  std::ofstream(logPath, std::ios::app) << "started " << ::getpid() << std::endl;
  unsigned char datagram[1024];
  for (;;) {
    const ssize_t size = ::recv(fd, datagram, sizeof datagram, 0);
    if (size < 0) {
      ::unlink(path.c_str());
      return 1;
    }
    std::ofstream log(logPath, std::ios::app);
    for (ssize_t i = 0; i < size; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, i + 1 < size ? "%02X " : "%02X", datagram[i]);
      log << hex;
    }
    log << std::endl;
    if (size == 2 && datagram[0] == 0x00 && datagram[1] == 0xFF) {
      ::unlink(path.c_str());
      return 0;
    }
  }
}
