#include "libs/socket/ServerSocket.h"

#include <boost/make_shared.hpp>

namespace SocketNamespace {

ServerSocket::ServerSocket(const ServerSocketOptions& options) : impl_(boost::make_shared<ServerSocketImpl>(options)) {}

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
