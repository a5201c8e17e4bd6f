#include "libs/socket/ServerSocket.h"

#include <boost/make_shared.hpp>

namespace SocketNamespace {

ServerSocket::ServerSocket(const ServerSocketOptions& options) : impl_(boost::make_shared<ServerSocketImpl>(options)) {}

ServerSocket::~ServerSocket() {
  // A callback in progress holds the server for its duration; stopping here makes sure the last
  // reference is not dropped on one of the server's own threads.
  if (impl_) impl_->Stop();
}

bool ServerSocket::SetOnReceived(const ServerSocketImpl::ReceivedCallback& callback) {
  if (!impl_) return false;
  impl_->SetOnReceived(callback);
  return true;
}

bool ServerSocket::SetOnConnected(const ServerSocketImpl::StreamCallback& callback) {
  if (!impl_) return false;
  impl_->SetOnConnected(callback);
  return true;
}

}  // namespace SocketNamespace
