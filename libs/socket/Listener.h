#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>

#include <atomic>
#include <string>

#include "libs/socket/ServerSocketOptions.h"
#include "libs/socket/ServerStream.h"
#include "libs/socket/ThreadGroupImpl.h"
#include "platform/log/LogRateLimit.h"

namespace SocketNamespace {

// The acceptor of a server: accepts one connection at a time on its accept thread; every accepted
// stream runs on the one stream thread. When the process or the system is out of descriptors, the
// listening socket is kept and the next accept waits kAcceptBackoffMs: the waiting connections stay
// in the backlog until a connection closes, and meanwhile the listener neither spins nor re-listens.
// After any other accept error the listening socket is opened anew once that delay has passed,
// retrying with a growing delay while that fails. Accept failures are logged at most once a second,
// with the count of those not logged. Made and closed by its server on the server owner's thread;
// Close joins both threads, so it must not be called from a callback of this listener or of its
// streams.
class Listener {
 public:
  using StreamCallback = boost::function<void(const ServerStreamPtr&)>;

  static constexpr int kAcceptBackoffMs = 500;

  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Set before StartListen.
  void SetCreatedCallback(const StreamCallback& callback) { created_ = callback; }
  void SetAcceptedCallback(const StreamCallback& callback) { accepted_ = callback; }

  // Opens, binds and listens (backlog maxConnections + 1000), then accepts. On failure the listener
  // is closed.
  bool StartListen(const ServerSocketOptions& options, const boost::asio::ip::tcp::endpoint& endpoint);
  // Stops accepting and stops both threads; operations still pending on them are abandoned.
  void Close();

 private:
  bool Listen(const ServerSocketOptions& options);
  void AsyncAccept();
  void OnAccept(const ServerStreamPtr& stream, const boost::system::error_code& error);
  void CloseAcceptor();
  void LogAcceptFailure(const std::string& text);
  // Accepts again once the back-off has passed, on the same listening socket.
  void AcceptAfterBackoff();
  // Opens the listening socket anew once `delayMs` has passed, then retries with a growing delay
  // while that fails.
  void ReopenAfter(int delayMs);

  // The stream group is declared first so that its io_context outlives the accept group's pending
  // accept, which holds a stream made on it.
  ThreadGroupImpl streamGroup_;
  ThreadGroupImpl acceptGroup_;
  StreamCallback created_;
  StreamCallback accepted_;
  boost::asio::ip::tcp::endpoint endpoint_;
  std::string address_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer backoffTimer_;
  platform::LogRateLimit acceptFailureLog_{1, std::chrono::seconds(1)};
  ServerSocketOptions ownOptions_;
  std::atomic<bool> closed_{true};
  std::atomic<bool> shutDown_{false};
};

}  // namespace SocketNamespace
