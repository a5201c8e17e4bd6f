#pragma once

#include <boost/shared_ptr.hpp>

#include "libs/socket/ClientSocketImpl.h"

namespace SocketNamespace {

// The owner's handle on a client socket. Set-up order:
//   ClientSocket client;
//   client.SetOptions({0x10000000, false, 0, 30});
//   client.SetOnConnected(...); client.SetOnDisconnected(...); client.SetOnReceived(...); ...
//   client.Impl()->AsyncConnect("127.0.0.1", 39172);
//   SocketPackage package; package.PackMessage(command, payload, size);
//   client.Impl()->AsyncSendRawData(package.Data(), package.Length());
// Every operation does nothing when the holder holds no client. Threads: see ClientSocketImpl.
class ClientSocket {
 public:
  ClientSocket();

  void SetOptions(const ClientSocketOptions& options);
  void SetOnConnected(const ClientSocketImpl::Callback& callback);
  void SetOnDisconnected(const ClientSocketImpl::Callback& callback);
  void SetOnSending(const ClientSocketImpl::SendingCallback& callback);
  void SetOnSent(const ClientSocketImpl::BufferCallback& callback);
  void SetOnSendFailed(const ClientSocketImpl::SendFailedCallback& callback);
  void SetOnReceived(const ClientSocketImpl::BufferCallback& callback);
  // Kept by the client only; runs on the client's timer thread after an idle close.
  void SetOnTimeout(const ClientSocketImpl::Callback& callback);

  const boost::shared_ptr<ClientSocketImpl>& Impl() const { return impl_; }

 private:
  boost::shared_ptr<ClientSocketImpl> impl_;
};

}  // namespace SocketNamespace
