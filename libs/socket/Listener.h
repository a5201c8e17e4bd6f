#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>

#include <atomic>
#include <string>

#include "libs/socket/ServerSocketOptions.h"
#include "libs/socket/ServerStream.h"
#include "libs/socket/ThreadGroupImpl.h"

namespace SocketNamespace {

// The acceptor of a server: accepts one connection at a time on its accept thread; every accepted
// stream runs on the one stream thread. After an accept error the listening socket is opened anew;
// when that fails it retries with a growing delay and reports each failure through the accept-error
// callback. Made and closed by its server on the server owner's thread; Close joins both threads,
// so it must not be called from a callback of this listener or of its streams.
class Listener {
 public:
  using StreamCallback = boost::function<void(const ServerStreamPtr&)>;
  // `tooManyFiles` is true when the process ran out of file descriptors.
  using AcceptErrorCallback = boost::function<void(int tooManyFiles, const std::string& text)>;

  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Set before StartListen.
  void SetCreatedCallback(const StreamCallback& callback) { created_ = callback; }
  void SetAcceptedCallback(const StreamCallback& callback) { accepted_ = callback; }
  void SetAcceptErrorCallback(const AcceptErrorCallback& callback) { acceptError_ = callback; }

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
  // Opens the listening socket anew after an accept error, retrying after `delayMs` on failure.
  void Reopen(int delayMs);

  // The stream group is declared first so that its io_context outlives the accept group's pending
  // accept, which holds a stream made on it.
  ThreadGroupImpl streamGroup_;
  ThreadGroupImpl acceptGroup_;
  StreamCallback created_;
  StreamCallback accepted_;
  AcceptErrorCallback acceptError_;
  boost::asio::ip::tcp::endpoint endpoint_;
  std::string address_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer reopenTimer_;
  const ServerSocketOptions ownOptions_;
  std::atomic<bool> closed_{true};
  std::atomic<bool> shutDown_{false};
};

}  // namespace SocketNamespace
