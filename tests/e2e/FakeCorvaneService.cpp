// Plays the elevated service for end-to-end tests: takes the service's command datagrams on UDP
// 127.0.0.1:7989, appends each to the file named by CORVANE_FAKE_SERVICE_LOG as a line of hex
// bytes, and ends on the exit notice 00 FF, as the service does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main() {
  const char* logPath = std::getenv("CORVANE_FAKE_SERVICE_LOG");
  if (logPath == nullptr) {
    std::fprintf(stderr, "CORVANE_FAKE_SERVICE_LOG is not set\n");
    return 2;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7989);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::perror("bind 127.0.0.1:7989");
    return 2;
  }
  std::ofstream(logPath, std::ios::app) << "started " << ::getpid() << std::endl;
  unsigned char datagram[1024];
  for (;;) {
    const ssize_t size = ::recv(fd, datagram, sizeof datagram, 0);
    if (size < 0) {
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
      return 0;
    }
  }
}
