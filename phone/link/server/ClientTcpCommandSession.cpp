#include "phone/link/server/ClientTcpCommandSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/read.hpp>

#include "phone/link/queue/ReceivedPacketQueue.h"
#include "platform/log/Log.h"

ClientTcpCommandSession::ClientTcpCommandSession(boost::asio::io_context& io, ReceivedPacketQueue* queue,
                                                 std::chrono::milliseconds idleLimit)
    : strand_(boost::asio::make_strand(io)), socket_(strand_), idle_(strand_), idleLimit_(idleLimit), queue_(queue) {}

void ClientTcpCommandSession::Start(std::unique_ptr<ConnectionGate::Ticket> ticket) {
  ticket_ = std::move(ticket);
  // Started from the accept handler, outside the strand: the first steps run inside it.
  boost::asio::dispatch(strand_, [self = shared_from_this()] {
    self->WatchIdle();
    self->ReadLength();
  });
}

void ClientTcpCommandSession::WatchIdle() {
  idle_.expires_after(idleLimit_);
  // The timer holds no reference: a session whose reads have ended goes at once.
  std::weak_ptr<ClientTcpCommandSession> weak = shared_from_this();
  idle_.async_wait([weak](const boost::system::error_code& error) {
    const auto self = weak.lock();
    if (!error && self) {
      CLOG(INFO) << "closed a connection that sent no complete frame for " << self->idleLimit_.count() << " ms";
      // Reset, so that no TIME_WAIT on the command port outlives it.
      boost::system::error_code ignored;
      self->socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
      self->Close();
    }
  });
}

void ClientTcpCommandSession::ReadLength() {
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(lengthField_),
                          [this, self](const boost::system::error_code& error, std::size_t) {
                            if (error) {
                              Close();
                              return;
                            }
                            const uint16_t frameLength =
                                static_cast<uint16_t>((lengthField_[0] << 8) | lengthField_[1]);
                            if (frameLength < kMinFrameLength) {
                              // No type byte, and 0 or 1 would wrap: the stream cannot be
                              // trusted to be in step any more.
                              CLOG(WARNING) << "frame length " << frameLength << " too short, closing";
                              Close();
                              return;
                            }
                            ReadBody(static_cast<uint16_t>(frameLength - 2));
                          });
}

void ClientTcpCommandSession::ReadBody(uint16_t bodyLength) {
  // At most 65,533 bytes: the bound comes from the 16-bit field itself.
  std::shared_ptr<uint8_t[]> body(new uint8_t[bodyLength]);
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(body.get(), bodyLength),
                          [this, self, body, bodyLength](const boost::system::error_code& error, std::size_t) {
                            if (error) {
                              Close();  // a frame cut short is discarded
                              return;
                            }
                            Deliver(body, bodyLength);
                          });
}

void ClientTcpCommandSession::Deliver(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength) {
  boost::system::error_code remoteError;
  boost::system::error_code localError;
  const auto remote = socket_.remote_endpoint(remoteError);
  const auto local = socket_.local_endpoint(localError);
  if (remoteError || localError || !remote.address().is_v4() || !local.address().is_v4()) {
    // Without both addresses neither the sender check nor a reply can work.
    CLOG(WARNING) << "connection addresses unreadable, closing";
    Close();
    return;
  }
  ReceivedPacket entry;
  entry.peerIp = Ipv4Address(remote.address().to_v4().to_uint());
  entry.localIp = Ipv4Address(local.address().to_v4().to_uint());
  entry.data = std::move(body);
  entry.length = bodyLength;
  if (!queue_->Push(std::move(entry))) {
    Close();
    return;
  }
  WatchIdle();
  ReadLength();
}

void ClientTcpCommandSession::Close() {
  boost::system::error_code ignored;
  idle_.cancel();
  socket_.close(ignored);
}
