#include "phone/server/ClientTcpCommandServer.h"

#include "core/net/ListeningAcceptor.h"
#include "phone/queue/ReceivedPacketQueue.h"
#include "phone/server/ClientTcpCommandSession.h"
#include "platform/log/Log.h"

ClientTcpCommandServer::ClientTcpCommandServer(const CommandConnectionLimits& limits)
    : work_(io_.get_executor()),
      acceptor_(io_),
      backoff_(io_),
      limits_(limits),
      gate_(limits.perAddress, limits.total) {}

ClientTcpCommandServer::~ClientTcpCommandServer() {
  // Stop the threads first, so that nothing touches the acceptor while it closes.
  work_.reset();
  io_.stop();
  for (std::thread& thread : threads_) {
    thread.join();
  }
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

bool ClientTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount,
                                  const boost::asio::ip::address_v4& address, uint16_t port) {
  queue_ = queue;
  for (int i = 0; i < threadCount; ++i) {
    threads_.emplace_back([this] { io_.run(); });
  }
  CLOG(INFO) << "Tcp Command Server Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(acceptor_, {address, port}, false, error)) {
    CLOG(ERROR) << "Tcp Command Server Start Error : " << error;
    return false;
  }
  StartAccept();
  return true;
}

uint16_t ClientTcpCommandServer::LocalPort() const {
  return ListeningAcceptor::LocalPort(acceptor_);
}

void ClientTcpCommandServer::StartAccept() {
  auto session = std::make_shared<ClientTcpCommandSession>(io_, queue_, limits_.idle);
  acceptor_.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    if (!acceptor_.is_open()) {
      return;
    }
    if (error) {
      // Out of descriptors the connection stays queued: accepting again at once would only spin.
      uint64_t skipped = 0;
      if (refusalLog_.Admit(skipped)) {
        CLOG(WARNING) << "accept failed: " << error.message() << " (" << skipped << " lines left out before)";
      }
      AcceptAgainLater();
      return;
    }
    boost::system::error_code peerError;
    const auto peer = session->Socket().remote_endpoint(peerError);
    const std::string address = peerError ? std::string() : peer.address().to_string();
    std::unique_ptr<ConnectionGate::Ticket> ticket = peerError ? nullptr : gate_.Enter(address);
    if (ticket) {
      session->Start(std::move(ticket));
    } else {
      uint64_t skipped = 0;
      if (refusalLog_.Admit(skipped)) {
        CLOG(WARNING) << "refused a connection from " << address << ": too many open (" << gate_.Open()
                      << " in all; " << skipped << " lines left out before)";
      }
      // Reset rather than closed: a refused connection must not leave a TIME_WAIT behind on
      // the command port, which would keep a restarted program from listening on it.
      session->Socket().set_option(boost::asio::socket_base::linger(true, 0), peerError);
      session->Socket().close(peerError);
    }
    StartAccept();
  });
}

void ClientTcpCommandServer::AcceptAgainLater() {
  backoff_.expires_after(kAcceptBackoff);
  backoff_.async_wait([this](const boost::system::error_code& error) {
    if (!error && acceptor_.is_open()) {
      StartAccept();
    }
  });
}
