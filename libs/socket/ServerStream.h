#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "libs/socket/AsioStream.h"

namespace SocketNamespace {

class ServerStream;
using ServerStreamPtr = boost::shared_ptr<ServerStream>;

// The accepted side of a server connection. The server wires the six callbacks before the stream is
// accepted; each notification calls its callback with the stream itself (a missing callback does
// nothing; sending then answers true). Threads as AsioStream.
class ServerStream : public AsioStream {
 public:
  using SendingCallback = boost::function<bool(const ServerStreamPtr&, const SocketBufferPtr&)>;
  using BufferCallback = boost::function<void(const ServerStreamPtr&, const SocketBufferPtr&)>;
  using SendFailedCallback = boost::function<void(const ServerStreamPtr&, int, const SocketBufferPtr&)>;
  using StreamCallback = boost::function<void(const ServerStreamPtr&)>;

  explicit ServerStream(boost::asio::io_context& io);
  // Closes a stream that is still open, with no notification.
  ~ServerStream() override;

  void SetCallbacks(const SendingCallback& sending, const BufferCallback& sent, const SendFailedCallback& sendFailed,
                    const BufferCallback& received, const StreamCallback& connected,
                    const StreamCallback& disconnected);

  void SetAccepted(bool accepted) { accepted_ = accepted; }
  bool Accepted() const { return accepted_; }

  // The local user its owner found at the peer's end when the connection was accepted, kept with
  // the connection for as long as it lives.
  void SetPeerUser(uint32_t user) { peerUser_ = user; }
  // False when none was set.
  bool PeerUser(uint32_t& user) const {
    const int64_t found = peerUser_.load();
    user = static_cast<uint32_t>(found);
    return found >= 0;
  }
  // PeerUser, then forgets it: true for one caller only.
  bool TakePeerUser(uint32_t& user) {
    const int64_t found = peerUser_.exchange(-1);
    user = static_cast<uint32_t>(found);
    return found >= 0;
  }

  bool FireSending(const SocketBufferPtr& buffer) override;
  void FireSent(const SocketBufferPtr& buffer) override;
  void FireSendFailed(int code, const SocketBufferPtr& buffer) override;
  void FireReceived(const SocketBufferPtr& package) override;
  void FireConnected() override;
  void FireDisconnected() override;

 private:
  ServerStreamPtr Self();
  void ClearCallbacks();

  std::atomic<bool> accepted_{false};
  std::atomic<int64_t> peerUser_{-1};
  std::mutex callbackMutex_;  // the callbacks are set on the accept thread, called on others
  SendingCallback onSending_;
  BufferCallback onSent_;
  SendFailedCallback onSendFailed_;
  BufferCallback onReceived_;
  StreamCallback onConnected_;
  StreamCallback onDisconnected_;
};

}  // namespace SocketNamespace
