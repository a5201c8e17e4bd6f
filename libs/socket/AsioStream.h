#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "libs/socket/AsioStreamInterface.h"
#include "libs/socket/BufBuilder.h"
#include "libs/socket/FrameReader.h"

namespace SocketNamespace {

// A stream that carries packages: the read pump that reassembles packages from the byte stream, the
// send queue with its byte limit and the write pump. Derived streams decide where the six
// notifications go.
//
// Threads: reads, writes and their notifications (received, sent, connected, disconnected, sending)
// run on the stream's thread. AsyncSend may be called from any thread; send-failed is raised on the
// sender's thread, or on the stream's thread for packages still queued when a connect fails.
class AsioStream : public AsioStreamInterface {
 public:
  // Codes of FireSendFailed.
  static constexpr int kSendFailedClosed = 1;
  static constexpr int kSendFailedQueueFull = 2;

  explicit AsioStream(boost::asio::io_context& io);
  ~AsioStream() override;

  void StartReceive() override;
  void StartSend() override;
  void NotifyConnected() override;
  bool OnConnected() override;
  void OnClosed(const std::string& reason, bool notify, bool neverConnected) override;
  void OnReadSome(const boost::system::error_code& error, size_t bytes) override;
  void OnWriteSome(const boost::system::error_code& error, size_t bytes) override;

  // False drops the buffer unsent, without a further notification.
  virtual bool FireSending(const SocketBufferPtr& buffer) = 0;
  // The buffer has been written completely.
  virtual void FireSent(const SocketBufferPtr& buffer) = 0;
  // The buffer will not be sent: kSendFailedClosed or kSendFailedQueueFull.
  virtual void FireSendFailed(int code, const SocketBufferPtr& buffer) = 0;
  // A whole package, start byte to end byte.
  virtual void FireReceived(const SocketBufferPtr& package) = 0;
  virtual void FireConnected() = 0;
  // NotifyOnClose() tells whether the owner is to hear of this close.
  virtual void FireDisconnected() = 0;

  // Sends one package: on a closed stream reports kSendFailedClosed; otherwise queues it (a full
  // queue reports kSendFailedQueueFull) and runs the write pump. A package queued while the stream
  // is new or connecting is written once it connects, or reported as kSendFailedClosed when the
  // stream closes before that.
  void AsyncSend(const SocketBufferPtr& buffer);

  bool PushSendBuffer(const SocketBufferPtr& buffer);
  SocketBufferPtr FrontSendBuffer();
  bool PopSendBuffer();
  void ClearSendQueue();

  void PumpSend();
  void ContinueReceive();
  // Takes `n` bytes just read into the frame reader; false when the stream is broken.
  bool SplitAndProcessMessage(int32_t n);
  void ResetReceiveState();

  void SetSendQueueLimit(int64_t limit) { sendQueueLimit_ = limit; }
  // While at least `bytes` wait in the send queue, nothing more is read: a peer that sends without
  // reading the answers holds no more than that. 0 reads regardless. Before the stream receives.
  void SetReadPauseBytes(int64_t bytes) { readPauseBytes_ = bytes; }
  // Before the stream receives (see FrameReader::SetMaxPackageSize).
  void SetMaxPackageSize(int64_t size) { reader_.SetMaxPackageSize(size); }
  int64_t SendQueueLimit() const { return sendQueueLimit_; }
  int64_t QueuedBytes() const;
  bool NotifyOnClose() const { return notifyOnClose_; }
  // Seconds since 1970 when the first byte of the package being received arrived; 0 between
  // packages.
  int64_t PackageStarted() const { return packageStarted_.load(); }

 private:
  // 0 queued, otherwise the send-failed code.
  int Enqueue(const SocketBufferPtr& buffer);
  // Appends within the byte limit; the caller holds the queue lock.
  bool PushLocked(const SocketBufferPtr& buffer);
  void ResetWriteProgress();

  std::atomic<bool> notifyOnClose_{false};
  std::atomic<int64_t> packageStarted_{0};
  mutable std::mutex sendQueueMutex_;
  std::deque<SocketBufferPtr> sendQueue_;
  int64_t queuedBytes_ = 0;
  std::atomic<int64_t> sendQueueLimit_;
  int32_t writtenBytes_ = 0;
  const uint8_t* writeCursor_ = nullptr;
  int32_t bytesToWrite_ = 0;
  FrameReader reader_;
  std::atomic<int32_t> writing_{0};
  std::atomic<int32_t> reading_{0};
  std::atomic<int32_t> receiveEnabled_{0};
  std::atomic<int32_t> sendEnabled_{0};
  std::atomic<int64_t> readPauseBytes_{0};
  // Reading waits for the send queue to drain below readPauseBytes_.
  std::atomic<bool> readPaused_{false};
};

}  // namespace SocketNamespace
