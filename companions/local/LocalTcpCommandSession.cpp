#include "companions/local/LocalTcpCommandSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>

#include <utility>

#include "companions/local/LocalCommandPacket.h"
#include "companions/local/LocalTcpCommandServer.h"
#include "core/net/LocalFrame.h"
#include "core/net/WriteAllWithin.h"
#include "platform/log/Log.h"

LocalTcpCommandSession::LocalTcpCommandSession(boost::asio::io_context& io, LocalTcpCommandServer* server)
    : socket_(io), server_(server) {}

void LocalTcpCommandSession::Start(std::unique_ptr<ConnectionGate::Ticket>) {
  // Among the sessions before the first read, whose end takes it out again.
  server_->AddSession(shared_from_this());
  ReadHead();
}

void LocalTcpCommandSession::ReadHead() {
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(head_),
                          [this, self](const boost::system::error_code& error, std::size_t) { HandleReadHead(error); });
}

void LocalTcpCommandSession::HandleReadHead(const boost::system::error_code& error) {
  if (error) {
    End();
    return;
  }
  const uint32_t length = LocalFrame::ReadUint32(head_);
  if (length < kMinLength || length > kMaxLength) {
    // No room for the id, or more than any command: the stream cannot be trusted to be in step.
    CLOG(WARNING) << "local frame length " << length << " out of bounds, closing";
    End();
    return;
  }
  auto body = std::make_shared<std::string>(length, '\0');
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(&(*body)[0], body->size()),
                          [this, self, body](const boost::system::error_code& readError, std::size_t) {
                            HandleReadBody(body, readError);
                          });
}

void LocalTcpCommandSession::HandleReadBody(const std::shared_ptr<std::string>& body,
                                            const boost::system::error_code& error) {
  if (error) {
    End();
    return;
  }
  LocalCommandPacket packet;
  packet.id = LocalFrame::ReadUint32(reinterpret_cast<const unsigned char*>(body->data()));
  packet.data = body->substr(LocalFrame::kIdSize);
  if (!server_->PushPacket(std::move(packet))) {
    End();
    return;
  }
  ReadHead();
}

bool LocalTcpCommandSession::Send(uint32_t id, const std::string& data) {
  const std::vector<char> frame = LocalFrame::Encode(static_cast<int>(id), data.data(), data.size());
  if (frame.empty()) {
    return false;
  }
  return WriteAllWithin(socket_.native_handle(), frame.data(), frame.size(), kWriteTimeout);
}

void LocalTcpCommandSession::Close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void LocalTcpCommandSession::End() {
  // Out of the map first: removal waits for a reply being written, so no writer is left on the
  // socket when it closes.
  server_->RemoveSession(shared_from_this());
  if (socket_.is_open()) {
    Close();
  }
}
