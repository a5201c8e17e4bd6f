#pragma once

#include <poll.h>

#include <cstddef>
#include <string>

// The system calls the V4L2 backend makes on device nodes: real ones, or a scripted device in
// tests.
class V4l2System {
 public:
  virtual ~V4l2System() = default;

  // A file descriptor of the node opened for reading and writing, or -1.
  virtual int Open(const std::string& node) = 0;
  // The ioctl's result: 0, or -1 with errno set.
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual void Close(int fd) = 0;
  // A buffer of the node mapped for reading, or null.
  virtual void* Map(int fd, std::size_t length, long offset) = 0;
  virtual void Unmap(void* address, std::size_t length) = 0;
  // Waits without a time limit until one of the descriptors is ready; the count ready, or -1.
  virtual int Poll(pollfd* fds, nfds_t count) = 0;

  static V4l2System& Real();
};
