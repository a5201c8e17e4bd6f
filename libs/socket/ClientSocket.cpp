#include "libs/socket/ClientSocket.h"

#include <boost/make_shared.hpp>

namespace SocketNamespace {

ClientSocket::ClientSocket() : impl_(boost::make_shared<ClientSocketImpl>()) {}

void ClientSocket::SetOptions(const ClientSocketOptions& options) {
  if (impl_) impl_->SetOptions(options);
}

void ClientSocket::SetOnConnected(const ClientSocketImpl::Callback& callback) {
  if (impl_) impl_->SetOnConnected(callback);
}

void ClientSocket::SetOnDisconnected(const ClientSocketImpl::Callback& callback) {
  if (impl_) impl_->SetOnDisconnected(callback);
}

void ClientSocket::SetOnSending(const ClientSocketImpl::SendingCallback& callback) {
  if (impl_) impl_->SetOnSending(callback);
}

void ClientSocket::SetOnSent(const ClientSocketImpl::BufferCallback& callback) {
  if (impl_) impl_->SetOnSent(callback);
}

void ClientSocket::SetOnSendFailed(const ClientSocketImpl::SendFailedCallback& callback) {
  if (impl_) impl_->SetOnSendFailed(callback);
}

void ClientSocket::SetOnReceived(const ClientSocketImpl::BufferCallback& callback) {
  if (impl_) impl_->SetOnReceived(callback);
}

void ClientSocket::SetOnTimeout(const ClientSocketImpl::Callback& callback) {
  if (impl_) impl_->SetOnTimeout(callback);
}

}  // namespace SocketNamespace
