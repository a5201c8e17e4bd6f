#include "phone/features/filetransfer/FileSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/read.hpp>

#include <algorithm>
#include <atomic>
#include <vector>

#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "platform/log/Log.h"

namespace {

// The reading thread's buffer for the bodies of every connection it serves: a piece goes on to its
// transfer before the thread reads the next.
std::vector<uint8_t>& PieceBuffer() {
  thread_local std::vector<uint8_t> piece(FileSession::kPieceSize);
  return piece;
}

uint64_t NextConnectionNumber() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

FileSession::FileSession(boost::asio::io_context& service, FileServer* server, std::chrono::milliseconds idleLimit,
                         std::chrono::milliseconds firstHeadLimit)
    : strand_(boost::asio::make_strand(service)),
      socket_(strand_),
      idle_(strand_),
      idleLimit_(idleLimit),
      firstHeadLimit_(firstHeadLimit),
      server_(server),
      number_(NextConnectionNumber()) {}

std::string FileSession::HeadKey() const {
  return std::string(reinterpret_cast<const char*>(head_.data()) + 4, kKeySize);
}

void FileSession::Start(std::unique_ptr<ConnectionGate::Ticket> ticket) {
  ticket_ = std::move(ticket);
  // Started from the accept handler, outside the strand.
  boost::asio::dispatch(strand_, [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->socket_.non_blocking(true, ignored);
    self->WatchProgress(self->firstHeadLimit_);
    self->ReadHead();
  });
}

void FileSession::WatchProgress(std::chrono::milliseconds limit) {
  // Setting the deadline again cancels the wait before it.
  idle_.expires_after(limit);
  // The timer holds no reference: a session whose reads have ended goes at once.
  std::weak_ptr<FileSession> weak = shared_from_this();
  idle_.async_wait([weak, limit](const boost::system::error_code& error) {
    const auto self = weak.lock();
    if (error || !self) {
      return;
    }
    CLOG(INFO) << "closed a file connection that made no progress in " << limit.count() << " ms";
    boost::system::error_code ignored;
    self->socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    self->Close();
  });
}

void FileSession::ReadHead() {
  boost::asio::async_read(socket_, boost::asio::buffer(head_),
                          [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                            self->HandleReadHead(error);
                          });
}

void FileSession::HandleReadHead(const boost::system::error_code& error) {
  if (error) {
    Close();
    return;
  }
  const uint32_t total = (uint32_t{head_[0]} << 24) | (uint32_t{head_[1]} << 16) | (uint32_t{head_[2]} << 8) | head_[3];
  if (total < kHeadSize) {
    Close();
    server_->BadFrame();
    return;
  }
  // A connection for no transfer of the phone's has nothing to wait for.
  const std::shared_ptr<FileTransfer> transfer = server_->Registered(HeadKey());
  if (!transfer) {
    Close();
    return;
  }
  if (!named_) {
    std::unique_ptr<ConnectionGate::Ticket> place = server_->NamedPlace(ticket_->Address());
    if (!place) {
      Close();
      return;
    }
    ticket_ = std::move(place);  // the place among connections yet to name a transfer comes free
    named_ = true;
  }
  if (transfer != transfer_) {
    if (!server_->TakeWriter(transfer, number_)) {
      Close();
      return;
    }
    if (transfer_) {
      transfer_->LeaveWriter(number_);
    }
    transfer_ = transfer;
    key_ = HeadKey();
  } else if (!KeepWriting()) {
    return;
  }
  WatchProgress(idleLimit_);
  unprogressed_ = 0;
  bodyLeft_ = total - kHeadSize;
  if (bodyLeft_ == 0) {
    ReadHead();
    return;
  }
  AwaitBody();
}

void FileSession::AwaitBody() {
  socket_.async_wait(boost::asio::ip::tcp::socket::wait_read,
                     [self = shared_from_this()](const boost::system::error_code& error) {
                       self->HandleReadBody(error);
                     });
}

void FileSession::HandleReadBody(const boost::system::error_code& error) {
  if (error) {
    Close();
    return;
  }
  std::vector<uint8_t>& piece = PieceBuffer();
  boost::system::error_code readError;
  const std::size_t length = socket_.read_some(
      boost::asio::buffer(piece.data(), static_cast<std::size_t>(std::min<uint64_t>(bodyLeft_, piece.size()))),
      readError);
  if (readError == boost::asio::error::would_block) {
    AwaitBody();
    return;
  }
  if (readError) {
    Close();
    return;
  }
  // Written only while this connection still writes the transfer, in the same step.
  if (!server_->WriteData(piece.data(), length, key_, transfer_, number_)) {
    Close();
    return;
  }
  bodyLeft_ -= length;
  unprogressed_ += length;
  if (unprogressed_ >= kLeastProgress) {
    WatchProgress(idleLimit_);
    unprogressed_ = 0;
  }
  if (bodyLeft_ == 0) {
    ReadHead();
  } else {
    AwaitBody();
  }
}

bool FileSession::KeepWriting() {
  if (server_->TakeWriter(transfer_, number_)) {
    return true;
  }
  Close();
  return false;
}

void FileSession::Close() {
  idle_.cancel();
  if (transfer_) {
    server_->CloseTransfer(key_, transfer_, number_);
    transfer_.reset();
    key_.clear();
  }
  if (socket_.is_open()) {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
}
