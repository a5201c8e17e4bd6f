#include "libs/camera/v4l2/V4l2System.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace {

class RealV4l2System : public V4l2System {
 public:
  int Open(const std::string& node) override { return ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK); }

  int Ioctl(int fd, unsigned long request, void* argument) override {
    int result;
    do {
      result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
  }

  void Close(int fd) override { ::close(fd); }

  void* Map(int fd, std::size_t length, long offset) override {
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    return address == MAP_FAILED ? nullptr : address;
  }

  void Unmap(void* address, std::size_t length) override { ::munmap(address, length); }

  int Poll(pollfd* fds, nfds_t count) override {
    int result;
    do {
      result = ::poll(fds, count, -1);
    } while (result == -1 && errno == EINTR);
    return result;
  }
};

}  // namespace

V4l2System& V4l2System::Real() {
  static RealV4l2System system;
  return system;
}
