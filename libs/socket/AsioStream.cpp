#include "libs/socket/AsioStream.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/pointer_cast.hpp>

#include <exception>

#include "libs/socket/NowSeconds.h"
#include "libs/socket/PackageFormat.h"
#include "platform/log/Log.h"

namespace SocketNamespace {

AsioStream::AsioStream(boost::asio::io_context& io) : AsioStreamInterface(io), sendQueueLimit_(kMaxPackageSize) {}

AsioStream::~AsioStream() = default;

void AsioStream::StartReceive() {
  receiveEnabled_ = 1;
  ContinueReceive();
}

void AsioStream::StartSend() {
  sendEnabled_ = 1;
  PumpSend();
}

void AsioStream::NotifyConnected() { FireConnected(); }

bool AsioStream::OnConnected() {
  StampActivity();
  ResetReceiveState();
  ResetWriteProgress();
  // Packages queued while connecting stay queued and go out first: the sender was told they were taken.
  return true;
}

void AsioStream::OnClosed(const std::string& reason, bool notify, bool neverConnected) {
  writing_ = 0;
  reading_ = 0;
  receiveEnabled_ = 0;
  sendEnabled_ = 0;
  ResetReceiveState();
  ResetWriteProgress();
  std::deque<SocketBufferPtr> dropped;
  {
    std::lock_guard<std::mutex> lock(sendQueueMutex_);
    dropped.swap(sendQueue_);
    queuedBytes_ = 0;
  }
  if (neverConnected) {
    for (const auto& buffer : dropped) FireSendFailed(kSendFailedClosed, buffer);
  }
  notifyOnClose_ = notify;
  FireDisconnected();
}

void AsioStream::ResetReceiveState() {
  reader_.Reset();
  packageStarted_ = 0;
}

void AsioStream::ResetWriteProgress() {
  writtenBytes_ = 0;
  writeCursor_ = nullptr;
  bytesToWrite_ = 0;
}

void AsioStream::ContinueReceive() {
  if (reading_ == 1 || State() != kStateConnected) return;
  const int64_t pauseAt = readPauseBytes_.load();
  if (pauseAt > 0 && QueuedBytes() >= pauseAt) {
    // Resumed by the write that drains the queue.
    readPaused_ = true;
    return;
  }
  if (reading_.exchange(1) == 1) return;
  AsyncReadSome(reader_.Cursor(), static_cast<size_t>(reader_.Wanted()));
}

void AsioStream::OnReadSome(const boost::system::error_code& error, size_t bytes) {
  if (State() != kStateConnected || !receiveEnabled_) return;
  if (error) {
    if (error != boost::asio::error::eof) CLOG(ERROR) << "error, OnReadSome, " << error.message();
    Close(error.message(), true);
    return;
  }
  StampActivity();
  bool intact = true;
  try {
    intact = SplitAndProcessMessage(static_cast<int32_t>(bytes));
  } catch (const std::exception& e) {
    CLOG(ERROR) << "error, received notification threw: " << e.what();
  } catch (...) {
    CLOG(ERROR) << "error, received notification threw an unknown exception";
  }
  if (!intact) {
    Close("broken stream", true);
    return;
  }
  reading_ = 0;
  ContinueReceive();
}

bool AsioStream::SplitAndProcessMessage(int32_t n) {
  SocketBufferPtr package;
  if (reader_.BetweenPackages()) packageStarted_ = NowSeconds();
  if (!reader_.Consume(n, package)) return false;
  if (reader_.BetweenPackages()) packageStarted_ = 0;
  if (package) FireReceived(package);
  return true;
}

int AsioStream::Enqueue(const SocketBufferPtr& buffer) {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  // Checked under the queue lock, so a package is either refused here or seen by the close.
  if (State() == kStateClosed) return kSendFailedClosed;
  return PushLocked(buffer) ? 0 : kSendFailedQueueFull;
}

bool AsioStream::PushLocked(const SocketBufferPtr& buffer) {
  if (sendQueue_.empty()) queuedBytes_ = 0;
  if (queuedBytes_ + buffer->Length() > sendQueueLimit_) return false;
  sendQueue_.push_back(buffer);
  queuedBytes_ += buffer->Length();
  return true;
}

void AsioStream::AsyncSend(const SocketBufferPtr& buffer) {
  if (!buffer) return;
  const int code = Enqueue(buffer);
  if (code != 0) FireSendFailed(code, buffer);
  if (code != kSendFailedClosed) PumpSend();
}

bool AsioStream::PushSendBuffer(const SocketBufferPtr& buffer) {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  return PushLocked(buffer);
}

SocketBufferPtr AsioStream::FrontSendBuffer() {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  return sendQueue_.empty() ? SocketBufferPtr() : sendQueue_.front();
}

bool AsioStream::PopSendBuffer() {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  if (sendQueue_.empty()) return false;
  queuedBytes_ -= sendQueue_.front()->Length();
  sendQueue_.pop_front();
  return true;
}

void AsioStream::ClearSendQueue() {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  sendQueue_.clear();
  queuedBytes_ = 0;
}

int64_t AsioStream::QueuedBytes() const {
  std::lock_guard<std::mutex> lock(sendQueueMutex_);
  return queuedBytes_;
}

void AsioStream::PumpSend() {
  if (!InStreamThread()) {
    // The write progress and the socket belong to the stream's thread.
    auto self = boost::static_pointer_cast<AsioStream>(shared_from_this());
    boost::asio::post(IoService(), [self] { self->PumpSend(); });
    return;
  }
  for (;;) {
    if (writing_ == 1 || State() != kStateConnected) return;
    if (writing_.exchange(1) == 1) return;
    SocketBufferPtr buffer = FrontSendBuffer();
    if (!buffer) {
      writing_ = 0;
      return;
    }
    if (!FireSending(buffer)) {
      PopSendBuffer();
      writing_ = 0;
      continue;
    }
    writtenBytes_ = 0;
    writeCursor_ = buffer->Data();
    bytesToWrite_ = buffer->Length();
    AsyncWriteSome(writeCursor_, static_cast<size_t>(bytesToWrite_));
    return;
  }
}

void AsioStream::OnWriteSome(const boost::system::error_code& error, size_t bytes) {
  if (State() != kStateConnected || !sendEnabled_) return;
  SocketBufferPtr buffer = FrontSendBuffer();
  if (error) {
    CLOG(ERROR) << "error, OnWriteSome, " << error.message();
    Close(error.message(), true);
    return;
  }
  StampActivity();
  const auto n = static_cast<int32_t>(bytes);
  writtenBytes_ += n;
  if (n >= bytesToWrite_) {
    // Out of the queue before the sent notification, so a sender woken by it finds the room.
    ResetWriteProgress();
    PopSendBuffer();
    if (buffer) FireSent(buffer);
    writing_ = 0;
    if (readPaused_ && QueuedBytes() < readPauseBytes_.load()) {
      readPaused_ = false;
      ContinueReceive();
    }
    PumpSend();
    return;
  }
  writeCursor_ += n;
  bytesToWrite_ -= n;
  AsyncWriteSome(writeCursor_, static_cast<size_t>(bytesToWrite_));
}

}  // namespace SocketNamespace
