#include "phone/features/filetransfer/FileSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>

#include <algorithm>

#include "phone/features/filetransfer/FileServer.h"
#include "platform/log/Log.h"

FileSession::FileSession(boost::asio::io_context& service, FileServer* server) : socket_(service), server_(server) {}

std::string FileSession::HeadKey() const {
  return std::string(reinterpret_cast<const char*>(head_.data()) + 4, kKeySize);
}

void FileSession::Start() {
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(head_),
                          [self](const boost::system::error_code& error, std::size_t) { self->HandleReadHead(error); });
}

void FileSession::HandleReadHead(const boost::system::error_code& error) {
  if (error) {
    Close();
    return;
  }
  const uint32_t total = (uint32_t{head_[0]} << 24) | (uint32_t{head_[1]} << 16) | (uint32_t{head_[2]} << 8) | head_[3];
  if (total < kHeadSize) {
    // The head is whole though its length is not: after a first frame, its key is the one closed.
    if (!key_.empty()) {
      key_ = HeadKey();
    }
    Close();
    CLOG(ERROR) << "FileSession::HandleReadHead" << " incorrect length info.";
    return;
  }
  bodyLeft_ = total - kHeadSize;
  key_ = HeadKey();
  try {
    if (bodyLeft_ > 0 && piece_.empty()) {
      piece_.resize(kPieceSize);
    }
  } catch (const std::bad_alloc&) {
    CLOG(ERROR) << "Failed to allocate memory. Required size is " << kPieceSize;
    Close();
    return;
  }
  ReadBodyPiece();
}

void FileSession::ReadBodyPiece() {
  if (bodyLeft_ == 0) {
    Start();
    return;
  }
  const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(bodyLeft_, piece_.size()));
  auto self = shared_from_this();
  boost::asio::async_read(socket_, boost::asio::buffer(piece_.data(), length),
                          [self, length](const boost::system::error_code& error, std::size_t) {
                            self->HandleReadBody(length, error);
                          });
}

void FileSession::HandleReadBody(std::size_t length, const boost::system::error_code& error) {
  if (error) {
    Close();
    return;
  }
  server_->WriteData(piece_.data(), length, key_);
  bodyLeft_ -= length;
  ReadBodyPiece();
}

void FileSession::Close() {
  if (!key_.empty()) {
    server_->CloseTransfer(key_);
  }
  if (socket_.is_open()) {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
}
