#pragma once

#include <boost/shared_ptr.hpp>

#include "libs/socket/ServerSocketImpl.h"

namespace SocketNamespace {

// The owner's handle on a server socket. Typical use:
//   ServerSocket server(options);
//   server.SetOnReceived([](const ServerStreamPtr& stream, const SocketBufferPtr& package) {
//     PackageParts parts;
//     if (SocketPackage::Split(package->Data(), package->Length(), parts)) { ...; stream->AsyncSend(reply); }
//   });
//   server.Impl()->Start("0.0.0.0", 39172);
// The holder owns the server: its destructor stops the server and waits for the server's threads,
// so a callback that is running ends before the server goes away. Threads: see ServerSocketImpl.
class ServerSocket {
 public:
  explicit ServerSocket(const ServerSocketOptions& options = ServerSocketOptions());
  ~ServerSocket();
  ServerSocket(const ServerSocket&) = delete;
  ServerSocket& operator=(const ServerSocket&) = delete;

  // False when the holder holds no server.
  bool SetOnReceived(const ServerSocketImpl::ReceivedCallback& callback);
  bool SetOnConnected(const ServerSocketImpl::StreamCallback& callback);

  const boost::shared_ptr<ServerSocketImpl>& Impl() const { return impl_; }

 private:
  boost::shared_ptr<ServerSocketImpl> impl_;
};

}  // namespace SocketNamespace
