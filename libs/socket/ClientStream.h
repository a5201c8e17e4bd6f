#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <mutex>

#include "libs/socket/AsioStream.h"

namespace SocketNamespace {

// The callbacks a client hands its stream (all but timeout).
struct ClientStreamCallbacks {
  boost::function<void()> connected;
  boost::function<void()> disconnected;
  boost::function<bool(const SocketBufferPtr&)> sending;
  boost::function<void(const SocketBufferPtr&)> sent;
  boost::function<void(int, const SocketBufferPtr&)> sendFailed;
  boost::function<void(const SocketBufferPtr&)> received;
};

// The connecting side of a client. Notifications go to copies of the client's callbacks; the
// disconnected callback only runs for a close made with notify set. Threads as AsioStream; the
// callbacks may be replaced from any thread.
class ClientStream : public AsioStream {
 public:
  explicit ClientStream(boost::asio::io_context& io);
  // Closes a stream that is still open (notify set, so the disconnected callback runs here).
  ~ClientStream() override;

  // Replaces the callbacks that are set in `callbacks`; empty ones are left as they are.
  void SetCallbacks(const ClientStreamCallbacks& callbacks);
  // Drops every callback: the owner is going away.
  void ClearCallbacks();

  bool FireSending(const SocketBufferPtr& buffer) override;
  void FireSent(const SocketBufferPtr& buffer) override;
  void FireSendFailed(int code, const SocketBufferPtr& buffer) override;
  void FireReceived(const SocketBufferPtr& package) override;
  void FireConnected() override;
  void FireDisconnected() override;

 private:
  // A copy of one callback, taken under the lock, so it can be replaced while it runs.
  template <class Callback>
  Callback Get(Callback ClientStreamCallbacks::*member) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    return callbacks_.*member;
  }

  std::mutex callbackMutex_;
  ClientStreamCallbacks callbacks_;
};

using ClientStreamPtr = boost::shared_ptr<ClientStream>;

}  // namespace SocketNamespace
