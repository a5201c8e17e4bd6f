#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/net/LocalDatagram.h"

// The service's command socket: an AF_UNIX datagram socket whose datagrams come with their
// sender's credentials from the kernel, and the wake-up that ends a waiting receive: closing a
// socket does not wake a thread blocked on it, so the receive waits on both.
//
// The receiving loop (main thread) opens, receives and finally releases the socket. Close and Wake
// may come from any thread, Wake also from a signal handler; SendTo from the command thread.
class CommandSocket {
 public:
  enum class ReceiveResult { kDatagram, kTooLong, kError, kClosed };
  using Sender = platform::LocalDatagram::Sender;

  CommandSocket();
  CommandSocket(const CommandSocket&) = delete;
  CommandSocket& operator=(const CommandSocket&) = delete;
  ~CommandSocket();

  // Binds the socket file `path`. False, with the reason logged, when it cannot.
  bool Open(const std::string& path);
  // Takes the bound socket systemd made at `path` (socket activation); its file stays systemd's.
  bool Adopt(int fd, const std::string& path);
  // The bound path; empty before Open.
  const std::string& Path() const { return path_; }

  // Waits for the next datagram. kTooLong: one longer than `size` arrived and was dropped whole;
  // kClosed: Close was called (or the socket is not open).
  ReceiveResult Receive(uint8_t* buffer, std::size_t size, std::size_t& received, Sender& from);
  // Waits for the next datagram and tells its sender, leaving it for the next Receive.
  ReceiveResult Peek(Sender& from);
  // Sends `text` to a sender's address; false when the socket is closed or the send failed.
  bool SendTo(const std::string& text, const std::string& address);

  // Stops taking and sending datagrams and wakes a waiting Receive.
  void Close();
  // Wakes a waiting Receive, which then looks at the caller's flags; async-signal-safe.
  void Wake();
  // Closes the socket for good and removes its file; the receiving loop calls it once it has ended.
  void Release();

 private:
  ReceiveResult Receive(uint8_t* buffer, std::size_t size, std::size_t& received, Sender& from, int flags);

  platform::LocalDatagram socket_;
  int wakeFd_ = -1;
  std::string path_;
  std::atomic<bool> closed_{false};
  std::mutex sendMutex_;
};
