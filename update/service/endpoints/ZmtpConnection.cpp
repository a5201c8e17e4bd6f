#include "update/service/endpoints/ZmtpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

ZmtpConnection::ZmtpConnection(int fd, uid_t user, size_t maxMessageBytes, Clock::time_point now)
    : fd_(fd), user_(user), protocol_(maxMessageBytes), lastActivity_(now), unfinishedSince_(now) {}

ZmtpConnection::~ZmtpConnection() { ::close(fd_); }

void ZmtpConnection::Read(Clock::time_point now) {
  char chunk[kReadChunk];
  const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
  if (got > 0) {
    lastActivity_ = now;
    Take(chunk, static_cast<size_t>(got), now);
  } else if (got == 0) {
    Lose(kPeerClosed);
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    Lose(std::string("a read failed: ") + std::strerror(errno));
  }
}

void ZmtpConnection::Take(const char* data, size_t length, Clock::time_point now) {
  std::vector<std::vector<std::string>> messages;
  std::string reply;
  std::string why;
  const bool intact = protocol_.Take(data, length, messages, reply, why);
  // Messages that came whole before a broken frame are still handled.
  for (auto& message : messages) {
    messages_.push_back(std::move(message));
  }
  if (!reply.empty()) {
    Send(reply, now);
  }
  if (!intact) {
    Lose(why);
  }
  const bool unfinished = protocol_.Unfinished();
  if (unfinished && !unfinished_) {
    unfinishedSince_ = now;
  }
  unfinished_ = unfinished;
}

bool ZmtpConnection::NextMessage(std::vector<std::string>& parts) {
  if (messages_.empty()) {
    return false;
  }
  parts = std::move(messages_.front());
  messages_.pop_front();
  return true;
}

void ZmtpConnection::Send(const std::string& bytes, Clock::time_point now) {
  if (sent_ == output_.size()) {
    output_.clear();
    sent_ = 0;
  }
  output_ += bytes;
  Flush(now);
}

void ZmtpConnection::Flush(Clock::time_point now) {
  while (sent_ < output_.size()) {
    const ssize_t put = ::send(fd_, output_.data() + sent_, output_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      sent_ += static_cast<size_t>(put);
      lastActivity_ = now;
      continue;
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      Lose(std::string("a write failed: ") + std::strerror(errno));
    }
    break;
  }
  if (sent_ == output_.size()) {
    output_.clear();
    sent_ = 0;
  }
}

std::string ZmtpConnection::Expired(Clock::time_point now, Clock::duration idle, Clock::duration unfinished) const {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  if (unfinished_ && now - unfinishedSince_ >= unfinished) {
    return "left unfinished for " + std::to_string(duration_cast<seconds>(unfinished).count()) + " s";
  }
  if (now - lastActivity_ >= idle) {
    return "idle for " + std::to_string(duration_cast<seconds>(idle).count()) + " s";
  }
  return std::string();
}

ZmtpConnection::Clock::time_point ZmtpConnection::Deadline(Clock::duration idle, Clock::duration unfinished) const {
  const Clock::time_point idleEnd = lastActivity_ + idle;
  return unfinished_ ? std::min(idleEnd, unfinishedSince_ + unfinished) : idleEnd;
}
