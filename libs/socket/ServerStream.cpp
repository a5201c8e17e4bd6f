#include "libs/socket/ServerStream.h"

#include <boost/pointer_cast.hpp>

namespace SocketNamespace {

ServerStream::ServerStream(boost::asio::io_context& io) : AsioStream(io) {}

ServerStream::~ServerStream() {
  ClearCallbacks();
  if (accepted_) CloseInDestructor("asio socket destructed", false);
}

void ServerStream::SetCallbacks(const SendingCallback& sending, const BufferCallback& sent,
                                const SendFailedCallback& sendFailed, const BufferCallback& received,
                                const StreamCallback& connected, const StreamCallback& disconnected) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onSending_ = sending;
  onSent_ = sent;
  onSendFailed_ = sendFailed;
  onReceived_ = received;
  onConnected_ = connected;
  onDisconnected_ = disconnected;
}

void ServerStream::ClearCallbacks() { SetCallbacks({}, {}, {}, {}, {}, {}); }

ServerStreamPtr ServerStream::Self() { return boost::static_pointer_cast<ServerStream>(shared_from_this()); }

bool ServerStream::FireSending(const SocketBufferPtr& buffer) {
  SendingCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onSending_;
  }
  return callback ? callback(Self(), buffer) : true;
}

void ServerStream::FireSent(const SocketBufferPtr& buffer) {
  BufferCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onSent_;
  }
  if (callback) callback(Self(), buffer);
}

void ServerStream::FireSendFailed(int code, const SocketBufferPtr& buffer) {
  SendFailedCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onSendFailed_;
  }
  if (callback) callback(Self(), code, buffer);
}

void ServerStream::FireReceived(const SocketBufferPtr& package) {
  BufferCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onReceived_;
  }
  if (callback) callback(Self(), package);
}

void ServerStream::FireConnected() {
  StreamCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onConnected_;
  }
  if (callback) callback(Self());
}

void ServerStream::FireDisconnected() {
  StreamCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onDisconnected_;
  }
  if (callback) callback(Self());
}

}  // namespace SocketNamespace
