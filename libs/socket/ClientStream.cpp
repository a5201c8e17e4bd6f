#include "libs/socket/ClientStream.h"

namespace SocketNamespace {

ClientStream::ClientStream(boost::asio::io_context& io) : AsioStream(io) {}

ClientStream::~ClientStream() {
  CloseInDestructor("asio socket destructed", true);
  ClearCallbacks();
}

void ClientStream::ClearCallbacks() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  callbacks_ = ClientStreamCallbacks();
}

void ClientStream::SetCallbacks(const ClientStreamCallbacks& callbacks) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (callbacks.connected) callbacks_.connected = callbacks.connected;
  if (callbacks.disconnected) callbacks_.disconnected = callbacks.disconnected;
  if (callbacks.sending) callbacks_.sending = callbacks.sending;
  if (callbacks.sent) callbacks_.sent = callbacks.sent;
  if (callbacks.sendFailed) callbacks_.sendFailed = callbacks.sendFailed;
  if (callbacks.received) callbacks_.received = callbacks.received;
}

bool ClientStream::FireSending(const SocketBufferPtr& buffer) {
  auto callback = Get(&ClientStreamCallbacks::sending);
  return callback ? callback(buffer) : true;
}

void ClientStream::FireSent(const SocketBufferPtr& buffer) {
  auto callback = Get(&ClientStreamCallbacks::sent);
  if (callback) callback(buffer);
}

void ClientStream::FireSendFailed(int code, const SocketBufferPtr& buffer) {
  auto callback = Get(&ClientStreamCallbacks::sendFailed);
  if (callback) callback(code, buffer);
}

void ClientStream::FireReceived(const SocketBufferPtr& package) {
  auto callback = Get(&ClientStreamCallbacks::received);
  if (callback) callback(package);
}

void ClientStream::FireConnected() {
  auto callback = Get(&ClientStreamCallbacks::connected);
  if (callback) callback();
}

void ClientStream::FireDisconnected() {
  if (!NotifyOnClose()) return;
  auto callback = Get(&ClientStreamCallbacks::disconnected);
  if (callback) callback();
}

}  // namespace SocketNamespace
