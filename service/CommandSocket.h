#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The service's UDP command socket on 127.0.0.1 (never all addresses, never shared with another
// socket through address or port reuse) and the wake-up that ends a waiting receive: closing a
// socket does not wake a thread blocked on it, so the receive waits on both.
//
// The receiving loop (main thread) opens, receives and finally releases the socket. Close and Wake
// may come from any thread, Wake also from a signal handler; SendTo from the command thread.
class CommandSocket {
 public:
  enum class ReceiveResult { kDatagram, kTooLong, kError, kClosed };

  CommandSocket();
  CommandSocket(const CommandSocket&) = delete;
  CommandSocket& operator=(const CommandSocket&) = delete;
  ~CommandSocket();

  // Binds 127.0.0.1:`port` (0: any free port). False, with the reason logged, when it cannot.
  bool Open(uint16_t port);
  // The bound port; 0 before Open.
  uint16_t Port() const { return port_; }

  // Waits for the next datagram. kTooLong: one longer than `size` arrived and was dropped whole;
  // kClosed: Close was called (or the socket is not open).
  ReceiveResult Receive(uint8_t* buffer, std::size_t size, std::size_t& received, sockaddr_in& from);
  // Sends `text` to 127.0.0.1:`port`; false when the socket is closed or the send failed.
  bool SendTo(const std::string& text, uint16_t port);

  // Stops taking and sending datagrams and wakes a waiting Receive.
  void Close();
  // Wakes a waiting Receive, which then looks at the caller's flags; async-signal-safe.
  void Wake();
  // Closes the descriptor for good; the receiving loop calls it once it has ended.
  void Release();

 private:
  int fd_ = -1;
  int wakeFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> closed_{false};
  std::mutex sendMutex_;
};
