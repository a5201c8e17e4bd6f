#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/notify/NotifyEvent.h"
#include "platform/net/LoopbackPeer.h"

namespace boost {
namespace system {
class error_code;
}  // namespace system
}  // namespace boost

// Client of a companion program listening on 127.0.0.1:<port>, speaking LocalFrame frames. It
// reconnects by itself when an established connection breaks, and keeps waiters for the
// connection and for replies by message id. The peer gets file paths and may hand over secrets, so
// a connection counts only once the listener has accepted it into a socket of this user or root: a
// listener of another user, or one that closes at once, is closed before any frame is read or
// written and counts as a failed connect; one that closed at once is tried again after a pause.
//
// Threads: the virtual operations and every completion run on the client's I/O threads (Start).
// SendData, AsynSendData, AsynConnect, SyncConnect and the waiter calls may come from any thread;
// SendData called on an I/O thread does not wait for a connection it has to make. A derived class
// calls Stop in its destructor, so no virtual operation runs while it is being destroyed.
class SimpleService {
 public:
  enum State : int { kDisconnected = 0, kConnecting = 1, kConnected = 2 };

  using Waiters = std::list<std::shared_ptr<NotifyEvent>>;

  // `name` tells the links apart in the log ("Send <name> Data id:"); empty for none.
  explicit SimpleService(std::uint16_t port, std::string name = std::string());
  SimpleService(const SimpleService&) = delete;
  SimpleService& operator=(const SimpleService&) = delete;
  virtual ~SimpleService();

  // Runs the I/O service on `threadCount` threads.
  bool Start(int threadCount);
  // Ends the I/O threads and closes the connection; nothing runs on the client afterwards.
  // Must not be called from an I/O thread.
  void Stop();

  // 0 when a connection attempt started, otherwise the current state (connecting or connected).
  int AsynConnect();
  // True when connected, waiting up to 10 s for a connection attempt to finish.
  bool SyncConnect();

  // Writes the frame on the calling thread, connecting first when needed. True when the whole
  // frame was written; the connect and the write are bounded by 10 s each.
  bool SendData(int id, const char* payload, std::size_t payloadSize);
  bool SendData(int id, const std::string& payload);
  // Tests shorten the write's bound for every client; the program keeps kWriteTimeout.
  static constexpr std::chrono::milliseconds kWriteTimeout{10000};
  static void SetWriteTimeoutForTesting(std::chrono::milliseconds timeout);
  // Queues the frame for the I/O threads; a write that fails resets the connection.
  void AsynSendData(int id, const std::string& payload);
  void AsynSendData(int id);

  void AddReplyWaiter(int id, std::shared_ptr<NotifyEvent> waiter);
  // Moves every waiter registered for `id` into `out`.
  void TakeReplyWaiters(int id, Waiters& out);
  void RemoveReplyWaiters(int id);
  // Removes only `waiter`: another caller waiting for the same id keeps waiting.
  void RemoveReplyWaiter(int id, const std::shared_ptr<NotifyEvent>& waiter);

 protected:
  // An established connection broke.
  virtual void OnDisconnected();
  virtual void OnConnected();
  virtual void OnConnectFailed();
  virtual void OnReceive(int id, const std::string& payload) = 0;
  // Every socket failure, and every close made by the client itself.
  virtual void OnError();
  // Runs `task` on an I/O thread after `delay`, unless the client stops first.
  void RunAfter(std::chrono::milliseconds delay, std::function<void()> task);
  bool OnIoThread();
  // True while the last attempt found nothing listening: the program there does not run, which the
  // log has said once already, so a failure it explains is no news.
  bool ProgramAbsent();

 private:
  // The I/O service, its threads, the send strand, the socket and the reconnect timer.
  struct Impl;
  using Listener = platform::LoopbackPeer::Listener;

  // The members marked "socket lock" (here and in Impl) are guarded by socketMutex_.
  void ConnectDone(std::uint64_t connection, const boost::system::error_code& error);
  void ReadHead(std::uint64_t connection);  // socket lock held
  void HeadRead(std::uint64_t connection, const boost::system::error_code& error);
  void BodyRead(std::uint64_t connection, const std::shared_ptr<std::vector<char>>& body,
                const boost::system::error_code& error, std::size_t received);
  void ContinueReading(std::uint64_t connection);
  // Drops `connection` once (OnError, OnDisconnected) and connects again after a short pause.
  void Reconnect(std::uint64_t connection);
  void WriteQueued(const std::vector<char>& frame);
  // Writes the whole frame within the write time-out; socket lock held.
  bool WriteFrame(const std::vector<char>& frame);
  void CloseSocket();  // socket lock held
  // Marks attempts up to `connection` as ended and wakes SyncConnect's waits.
  void Settle(std::uint64_t connection);
  // Whose socket the listener accepted the connection into, waiting a moment for the accept;
  // socket lock held.
  Listener CheckListener();
  // AsynConnect after a short pause, unless the client stops first; socket lock held.
  void ConnectAfterPause();
  // " <name> " for the log lines, or " " without a name.
  std::string Infix() const;

  std::unique_ptr<Impl> impl_;

  const std::uint16_t port_;
  const std::string name_;
  std::atomic<int> state_{kDisconnected};

  std::mutex socketMutex_;
  std::uint64_t connection_ = 0;                    // socket lock; one per connection attempt
  std::uint64_t droppedConnection_ = 0;             // socket lock; last one reported as broken
  bool absenceLogged_ = false;                      // socket lock; nothing listening was logged
  std::array<unsigned char, 4> head_{};             // the single read chain's length field

  std::mutex settleMutex_;
  std::condition_variable settledChanged_;
  std::uint64_t settled_ = 0;  // settle lock; the newest attempt whose end and callbacks are done

  std::mutex replyWaitersMutex_;
  std::multimap<int, std::shared_ptr<NotifyEvent>> replyWaiters_;
};
