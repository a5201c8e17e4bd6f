#include "libs/socket/Listener.h"

#include <unistd.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>

#include "libs/socket/AddressResolve.h"
#include "platform/log/Log.h"
#include "platform/net/ListeningSocket.h"

namespace SocketNamespace {

namespace {

constexpr int kLongestReopenDelayMs = 30000;

}  // namespace

Listener::Listener() : acceptor_(acceptGroup_.IoService()), backoffTimer_(acceptGroup_.IoService()) {
  if (!acceptGroup_.IsRunning() || !streamGroup_.IsRunning()) CLOG(ERROR) << "error, listener thread group failed";
}

Listener::~Listener() {
  CLOG(INFO) << "SocketNamespace::Listener::~Listener";
  Close();
}

bool Listener::StartListen(const ServerSocketOptions& options, const boost::asio::ip::tcp::endpoint& endpoint) {
  endpoint_ = endpoint;
  address_ = EndpointToString(endpoint);
  ownOptions_ = options;
  if (Listen(options)) return true;
  Close();
  return false;
}

bool Listener::Listen(const ServerSocketOptions& options) {
  try {
    if (!acceptGroup_.Start() || !streamGroup_.Start()) {
      CLOG(ERROR) << "error, listener thread group failed";
      return false;
    }
    std::string failure;
    const int listener = platform::ListeningSocket::Open(endpoint_.data(), endpoint_.size(),
                                                         options.maxConnections + 1000, failure);
    if (listener < 0) {
      CLOG(ERROR) << "error, StartListen() failed, " << failure;
      return false;
    }
    boost::system::error_code error;
    acceptor_.assign(endpoint_.protocol(), listener, error);
    if (error) {
      CLOG(ERROR) << "error, StartListen() failed, " << address_ << ", " << error.message();
      ::close(listener);
      return false;
    }
    CLOG(INFO) << "StartListen(), listen succeed, " << address_;
    closed_ = false;
    AsyncAccept();
    return true;
  } catch (const std::exception& e) {
    CLOG(ERROR) << "error , StartListen exception. " << e.what();
    CloseAcceptor();
    return false;
  }
}

void Listener::AsyncAccept() {
  try {
    auto stream = boost::make_shared<ServerStream>(streamGroup_.IoService());
    stream->SetRemoteEndpoint(endpoint_);
    if (created_) created_(stream);
    acceptor_.async_accept(stream->Socket(),
                           [this, stream](const boost::system::error_code& error) { OnAccept(stream, error); });
  } catch (const std::exception& e) {
    CLOG(ERROR) << "error , AsyncAccept exception. " << e.what();
  }
}

void Listener::OnAccept(const ServerStreamPtr& stream, const boost::system::error_code& error) {
  try {
    if (closed_) {
      stream->SetAccepted(false);
      return;
    }
    if (error) {
      stream->SetAccepted(false);
      boost::system::error_code ignored;
      stream->Socket().close(ignored);
      const bool outOfDescriptors = error.value() == EMFILE || error.value() == ENFILE;
      LogAcceptFailure(error.message() + (outOfDescriptors ? ", next accept in " : ", listening anew in ") +
                       std::to_string(kAcceptBackoffMs) + " ms");
      if (outOfDescriptors) {
        // Opening the socket anew would need a descriptor too, and the backlog would be lost.
        AcceptAfterBackoff();
      } else {
        ReopenAfter(kAcceptBackoffMs);
      }
      return;
    }
    stream->SetAccepted(true);
    if (!stream->UpdateRemoteEndpoint()) {
      AsyncAccept();
      return;
    }
    if (stream->State() != AsioStreamInterface::kStateClosed && accepted_) accepted_(stream);
    if (stream->State() != AsioStreamInterface::kStateClosed) {
      stream->SetSocketConnected();
    }
    // A connection its owner refused on hearing of it is the owner's to log.
    if (stream->State() != AsioStreamInterface::kStateClosed && !ownOptions_.quietConnections) {
      CLOG(INFO) << "OnAccept(): accept connection at " << address_ << ": "
                 << EndpointToString(stream->RemoteEndpoint());
    }
    AsyncAccept();
  } catch (const std::exception& e) {
    CLOG(ERROR) << "error , StartListen exception. " << e.what();
  }
}

void Listener::LogAcceptFailure(const std::string& text) {
  uint64_t notLogged = 0;
  if (!acceptFailureLog_.Admit(notLogged)) return;
  CLOG(ERROR) << "error, accept failed at " << address_ << ": " << text
              << (notLogged ? " (" + std::to_string(notLogged) + " more failures since the last line)" : "");
}

void Listener::AcceptAfterBackoff() {
  backoffTimer_.expires_after(std::chrono::milliseconds(kAcceptBackoffMs));
  backoffTimer_.async_wait([this](const boost::system::error_code& error) {
    if (!error && !closed_) AsyncAccept();
  });
}

void Listener::ReopenAfter(int delayMs) {
  backoffTimer_.expires_after(std::chrono::milliseconds(delayMs));
  backoffTimer_.async_wait([this, delayMs](const boost::system::error_code& error) {
    if (error || shutDown_) return;
    closed_ = true;
    CloseAcceptor();
    CLOG(INFO) << "Close, listener closed, " << address_;
    if (Listen(ownOptions_)) return;
    const int next = std::min(delayMs * 2, kLongestReopenDelayMs);
    CLOG(ERROR) << "error, listener re-open failed at " << address_ << ", next try in " << next << " ms";
    ReopenAfter(next);
  });
}

void Listener::CloseAcceptor() {
  boost::system::error_code ignored;
  acceptor_.cancel(ignored);
  acceptor_.close(ignored);
}

void Listener::Close() {
  if (shutDown_.exchange(true)) return;
  closed_ = true;
  acceptGroup_.Stop();
  streamGroup_.Stop();
  boost::system::error_code ignored;
  backoffTimer_.cancel(ignored);
  CloseAcceptor();
  CLOG(INFO) << "Close, listener closed, " << address_;
}

}  // namespace SocketNamespace
