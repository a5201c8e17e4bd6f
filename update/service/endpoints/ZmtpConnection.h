#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "update/service/endpoints/ZmtpPeer.h"

// One connection of the ZeroMQ endpoint: its socket, the user it was accepted from, the protocol
// as its bytes arrive, the messages waiting for a handler and the answers waiting for the peer to
// read them. The user is the one the kernel named when the connection was accepted; it stays with
// the connection and is never looked up again. The connection reads only while its messages have
// been handled and its answers read, so a peer that never reads holds no more than one read's
// worth of answers. Used on the endpoint's thread only.
class ZmtpConnection {
 public:
  using Clock = std::chrono::steady_clock;
  // The most read at once; its messages are handled before the next read.
  static constexpr size_t kReadChunk = 16 * 1024;
  // Ending() of a connection its peer closed.
  static constexpr char kPeerClosed[] = "the peer closed the connection";

  // Takes `fd`, a connected non-blocking socket, and closes it with the connection.
  ZmtpConnection(int fd, uid_t user, size_t maxMessageBytes, Clock::time_point now);
  ~ZmtpConnection();
  ZmtpConnection(const ZmtpConnection&) = delete;
  ZmtpConnection& operator=(const ZmtpConnection&) = delete;

  int Fd() const { return fd_; }
  uid_t User() const { return user_; }

  // Reads what has arrived. The messages that came whole wait for NextMessage; when the peer has
  // closed, broken the protocol or passed the bound, Ending() tells why.
  void Read(Clock::time_point now);
  bool NextMessage(std::vector<std::string>& parts);
  bool HasMessages() const { return !messages_.empty(); }
  // Queues bytes for the peer and writes what the socket takes now; a failed write ends the
  // connection.
  void Send(const std::string& bytes, Clock::time_point now);
  // Writes what is queued, as far as the socket takes it.
  void Flush(Clock::time_point now);
  size_t Unsent() const { return output_.size() - sent_; }
  // Nothing ends it, its messages are handled and fewer than `unsentBound` bytes wait for the peer.
  bool WantsToRead(size_t unsentBound) const {
    return ending_.empty() && messages_.empty() && Unsent() < unsentBound;
  }
  // Why it ends (the peer closed it, broke the protocol, a write failed); empty while it goes on.
  const std::string& Ending() const { return ending_; }
  // Ends it for `why`, unless it ends already.
  void Lose(const std::string& why) {
    if (ending_.empty()) ending_ = why;
  }

  // Why it is to be closed at `now`: nothing read or written for `idle`, or a greeting, frame or
  // message left unfinished for `unfinished`; empty otherwise.
  std::string Expired(Clock::time_point now, Clock::duration idle, Clock::duration unfinished) const;
  // When Expired will say so, if nothing happens before.
  Clock::time_point Deadline(Clock::duration idle, Clock::duration unfinished) const;

 private:
  void Take(const char* data, size_t length, Clock::time_point now);

  const int fd_;
  const uid_t user_;
  ZmtpPeer protocol_;
  std::deque<std::vector<std::string>> messages_;
  std::string output_;
  size_t sent_ = 0;
  std::string ending_;
  Clock::time_point lastActivity_;
  // When the unfinished greeting, frame or message began; unset while nothing is unfinished.
  Clock::time_point unfinishedSince_;
  bool unfinished_ = true;
};
