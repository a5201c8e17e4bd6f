#include "phone/link/server/ClientTcpCommandServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <thread>
#include <utility>
#include <vector>

#include "core/net/ListeningAcceptor.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandSession.h"
#include "platform/log/Log.h"

struct ClientTcpCommandServer::Impl {
  Impl() : work(io.get_executor()), acceptor(io), backoff(io) {}

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer backoff;
  std::vector<std::thread> threads;
};

ClientTcpCommandServer::ClientTcpCommandServer(const CommandConnectionLimits& limits)
    : impl_(std::make_unique<Impl>()), limits_(limits), gate_(limits.perAddress, limits.total) {}

ClientTcpCommandServer::~ClientTcpCommandServer() {
  // Stop the threads first, so that nothing touches the acceptor while it closes.
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) {
    thread.join();
  }
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
}

bool ClientTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount) {
  return Init(queue, threadCount, boost::asio::ip::address_v4::any());
}

bool ClientTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount,
                                  const boost::asio::ip::address_v4& address, uint16_t port) {
  queue_ = queue;
  if (impl_->acceptor.is_open()) {
    return true;
  }
  // Called again after the port was taken: the threads of the first call serve on.
  while (impl_->threads.size() < static_cast<std::size_t>(threadCount)) {
    impl_->threads.emplace_back([this] { impl_->io.run(); });
  }
  CLOG(INFO) << "Tcp Command Server Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(impl_->acceptor, {address, port}, error)) {
    CLOG(ERROR) << "Tcp Command Server Start Error : " << error;
    return false;
  }
  StartAccept();
  return true;
}

void ClientTcpCommandServer::SetIdleExemption(IdleExemption exemption) { idleExemption_ = std::move(exemption); }

uint16_t ClientTcpCommandServer::LocalPort() const {
  return ListeningAcceptor::LocalPort(impl_->acceptor);
}

void ClientTcpCommandServer::StartAccept() {
  auto session = std::make_shared<ClientTcpCommandSession>(impl_->io, queue_, limits_.idle, idleExemption_);
  impl_->acceptor.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    if (!impl_->acceptor.is_open()) {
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
  impl_->backoff.expires_after(kAcceptBackoff);
  impl_->backoff.async_wait([this](const boost::system::error_code& error) {
    if (!error && impl_->acceptor.is_open()) {
      StartAccept();
    }
  });
}
