#include "phone/link/server/ClientTcpCommandSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/read.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "phone/link/queue/ReceivedPacketQueue.h"
#include "platform/log/Log.h"

namespace {

// Connections are numbered from 1 for the program's life; 0 is a datagram's.
uint64_t NextConnection() {
  static std::atomic<uint64_t> last{CommandPacket::kDatagram};
  return ++last;
}

}  // namespace

ClientTcpCommandSession::ClientTcpCommandSession(boost::asio::io_context& io, ReceivedPacketQueue* queue,
                                                 std::chrono::milliseconds idleLimit, IdleExemption idleExemption)
    : strand_(boost::asio::make_strand(io)),
      socket_(strand_),
      idle_(strand_),
      pause_(strand_),
      idleLimit_(idleLimit),
      idleExemption_(std::move(idleExemption)),
      queue_(queue),
      connection_(NextConnection()) {}

void ClientTcpCommandSession::Start(std::unique_ptr<ConnectionGate::Ticket> ticket) {
  ticket_ = std::move(ticket);
  // Started from the accept handler, outside the strand: the first steps run inside it.
  boost::asio::dispatch(strand_, [self = shared_from_this()] {
    if (!self->ReadAddresses()) {
      return;
    }
    self->lastFrame_ = Clock::now();
    self->WatchIdle(self->lastFrame_ + self->idleLimit_);
    self->Read();
  });
}

bool ClientTcpCommandSession::ReadAddresses() {
  boost::system::error_code remoteError;
  boost::system::error_code localError;
  const auto remote = socket_.remote_endpoint(remoteError);
  const auto local = socket_.local_endpoint(localError);
  if (remoteError || localError || !remote.address().is_v4() || !local.address().is_v4()) {
    // Without both addresses neither the sender check nor a reply can work.
    CLOG(WARNING) << "connection addresses unreadable, closing";
    Close();
    return false;
  }
  peerIp_ = Ipv4Address(remote.address().to_v4().to_uint());
  localIp_ = Ipv4Address(local.address().to_v4().to_uint());
  return true;
}

void ClientTcpCommandSession::WatchIdle(Clock::time_point deadline) {
  // Moved on only when it runs out, not with every frame: a busy connection costs no timer work.
  idle_.expires_at(deadline);
  // The timer holds no reference: a session whose reads have ended goes at once.
  std::weak_ptr<ClientTcpCommandSession> weak = shared_from_this();
  idle_.async_wait([weak](const boost::system::error_code& error) {
    const auto self = weak.lock();
    if (error || !self) {
      return;
    }
    const Clock::time_point due = self->lastFrame_ + self->idleLimit_;
    if (Clock::now() < due) {
      self->WatchIdle(due);
      return;
    }
    if (self->idleExemption_ && self->idleExemption_(self->connection_)) {
      // Kept while its owner says so: asked again one limit later, so that it goes once that ends.
      self->WatchIdle(Clock::now() + self->idleLimit_);
      return;
    }
    CLOG(INFO) << "closed a connection that sent no complete frame for " << self->idleLimit_.count() << " ms";
    // Reset, so that no TIME_WAIT on the command port outlives it.
    boost::system::error_code ignored;
    self->socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    self->Close();
  });
}

void ClientTcpCommandSession::Read() {
  auto self = shared_from_this();
  socket_.async_read_some(boost::asio::buffer(received_.data() + kept_, received_.size() - kept_),
                          [this, self](const boost::system::error_code& error, std::size_t count) {
                            if (error) {
                              Close();  // a frame cut short is discarded
                              return;
                            }
                            kept_ += count;
                            TakeFrames();
                          });
}

void ClientTcpCommandSession::TakeFrames() {
  std::size_t used = 0;
  while (kept_ - used >= 2) {
    const uint16_t frameLength = static_cast<uint16_t>((received_[used] << 8) | received_[used + 1]);
    if (frameLength < kMinFrameLength) {
      // No type byte, and 0 or 1 would wrap: the stream cannot be trusted to be in step any more.
      CLOG(WARNING) << "frame length " << frameLength << " too short, closing";
      Close();
      return;
    }
    // At most 65,533 bytes: the bound comes from the 16-bit field itself.
    const uint16_t bodyLength = static_cast<uint16_t>(frameLength - 2);
    const std::size_t have = kept_ - used - 2;
    if (have < bodyLength && frameLength <= received_.size()) {
      break;  // the rest comes with the next read
    }
    std::shared_ptr<uint8_t[]> body(new uint8_t[bodyLength]);
    std::memcpy(body.get(), received_.data() + used + 2, std::min<std::size_t>(have, bodyLength));
    if (have < bodyLength) {
      kept_ = 0;
      ReadRestOfBody(std::move(body), bodyLength, have);
      return;
    }
    used += frameLength;
    if (!Deliver(std::move(body), bodyLength)) {
      return;
    }
  }
  std::memmove(received_.data(), received_.data() + used, kept_ - used);
  kept_ -= used;
  ReadOn();
}

void ClientTcpCommandSession::ReadOn() {
  if (!dropped_) {
    Read();
    return;
  }
  dropped_ = false;
  pause_.expires_after(kPauseAfterDrop);
  pause_.async_wait([this, self = shared_from_this()](const boost::system::error_code& error) {
    if (!error && socket_.is_open()) {
      Read();
    }
  });
}

void ClientTcpCommandSession::ReadRestOfBody(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength, std::size_t have) {
  auto self = shared_from_this();
  uint8_t* rest = body.get() + have;
  boost::asio::async_read(socket_, boost::asio::buffer(rest, bodyLength - have),
                          [this, self, body, bodyLength](const boost::system::error_code& error, std::size_t) {
                            if (error) {
                              Close();  // a frame cut short is discarded
                              return;
                            }
                            if (Deliver(body, bodyLength)) {
                              ReadOn();
                            }
                          });
}

bool ClientTcpCommandSession::Deliver(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength) {
  lastFrame_ = Clock::now();
  ReceivedPacket entry;
  entry.peerIp = peerIp_;
  entry.localIp = localIp_;
  entry.connection = connection_;
  entry.data = std::move(body);
  entry.length = bodyLength;
  bool dropped = false;
  if (!queue_->Push(std::move(entry), &dropped)) {
    Close();
    return false;
  }
  dropped_ = dropped_ || dropped;
  return true;
}

void ClientTcpCommandSession::Close() {
  boost::system::error_code ignored;
  idle_.cancel();
  pause_.cancel();
  socket_.close(ignored);
}
