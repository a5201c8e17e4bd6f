#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An AF_UNIX datagram socket whose every received datagram carries its sender's credentials, set by
// the kernel (SO_PASSCRED): unlike a loopback UDP source, which another local user can forge, the
// uid cannot be made up. Addresses are kept as the bytes of sun_path, so an autobound (abstract)
// address of a sender can be answered. The owner's thread opens and closes it; Receive and SendTo
// may run on different threads.
class LocalDatagram {
 public:
  struct Sender {
    uid_t uid = static_cast<uid_t>(-1);
    pid_t pid = 0;  // the sending process as the kernel saw it; 0 when unknown
    std::string address;  // empty when the sender had no address (it cannot be answered)
  };

  LocalDatagram() = default;
  LocalDatagram(const LocalDatagram&) = delete;
  LocalDatagram& operator=(const LocalDatagram&) = delete;
  ~LocalDatagram();

  // Binds `path` (a stale socket file there is replaced; the file's mode comes from the umask), or
  // an address of the kernel's choosing when `path` is empty. False, with errno set, when it cannot.
  bool Bind(const std::string& path);
  // Takes over a bound datagram socket another process made (systemd's socket activation) and
  // has it pass credentials. The socket's file stays where its maker keeps it. False, with errno
  // set, for a descriptor that is no AF_UNIX datagram socket.
  bool Adopt(int fd);
  int Fd() const { return fd_; }

  // One datagram into `buffer`, at most `size` bytes; the return value is its whole length (more
  // than `size` when it was cut), or -1 with errno set. `flags` as for recvmsg (MSG_DONTWAIT).
  ssize_t Receive(uint8_t* buffer, std::size_t size, Sender& sender, int flags);
  // Sends the bytes to `address` (a path, or an address from Sender). False, with errno set, when
  // the kernel did not take them.
  bool SendTo(const void* data, std::size_t size, const std::string& address, int flags);

  void Close();

  // True when `path` is a socket file of root or `uid`: a datagram sent there reaches no other user.
  static bool IsSocketOf(const std::string& path, uid_t uid);

 private:
  int Open();

  int fd_ = -1;
  std::string path_;  // the bound file, removed at Close
};

}  // namespace platform
