#include "core/net/ConnectionLimitedServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <thread>
#include <utility>
#include <vector>

#include "core/net/ListeningAcceptor.h"
#include "core/net/ServedConnection.h"
#include "platform/log/Log.h"

struct ConnectionLimitedServer::Impl {
  Impl() : work(io.get_executor()), acceptor(io), backoff(io) {}

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer backoff;
  std::vector<std::thread> threads;
};

ConnectionLimitedServer::ConnectionLimitedServer(Settings settings, NewConnection newConnection, Screen screen)
    : settings_(std::move(settings)),
      newConnection_(std::move(newConnection)),
      screen_(std::move(screen)),
      gate_(settings_.perAddress, settings_.total),
      impl_(std::make_unique<Impl>()) {}

ConnectionLimitedServer::~ConnectionLimitedServer() { Stop(); }

bool ConnectionLimitedServer::Start(int threadCount, uint32_t address, uint16_t port) {
  if (impl_->acceptor.is_open()) {
    return true;
  }
  // Called again after the port was taken: the threads of the first call serve on.
  while (impl_->threads.size() < static_cast<std::size_t>(threadCount)) {
    impl_->threads.emplace_back([this] { impl_->io.run(); });
  }
  CLOG(INFO) << settings_.name << " Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(impl_->acceptor, {boost::asio::ip::address_v4(address), port}, error)) {
    CLOG(ERROR) << settings_.name << " Start Error : " << error;
    return false;
  }
  StartAccept();
  return true;
}

void ConnectionLimitedServer::Stop() {
  // The threads first, so that nothing touches the acceptor while it closes.
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) {
    thread.join();
  }
  impl_->threads.clear();
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
}

uint16_t ConnectionLimitedServer::LocalPort() const { return ListeningAcceptor::LocalPort(impl_->acceptor); }

void ConnectionLimitedServer::StartAccept() {
  std::shared_ptr<ServedConnection> connection = newConnection_(impl_->io);
  impl_->acceptor.async_accept(connection->Socket(), [this, connection](const boost::system::error_code& error) {
    HandleAccept(connection, error ? error.message() : std::string());
  });
}

void ConnectionLimitedServer::HandleAccept(const std::shared_ptr<ServedConnection>& connection,
                                           const std::string& failure) {
  if (!impl_->acceptor.is_open()) {
    return;
  }
  uint64_t skipped = 0;
  if (!failure.empty()) {
    if (refusalLog_.Admit(skipped)) {
      CLOG(WARNING) << settings_.name << ": accept failed: " << failure << " (" << skipped
                    << " such lines left out before)";
    }
    AcceptAgainLater();
    return;
  }
  boost::system::error_code peerError;
  const auto peer = connection->Socket().remote_endpoint(peerError);
  const std::string address = peerError ? std::string("(gone)") : peer.address().to_string();
  const std::string screened = peerError ? "gone before it was served" : screen_ ? screen_(*connection) : "";
  if (!screened.empty()) {
    Refuse(*connection, address, screened);
  } else if (settings_.total == 0) {
    connection->Start(nullptr);
  } else if (std::unique_ptr<ConnectionGate::Ticket> place = gate_.Enter(address)) {
    connection->Start(std::move(place));
  } else {
    Refuse(*connection, address, "too many open (" + std::to_string(gate_.Open()) + " in all)");
  }
  StartAccept();
}

void ConnectionLimitedServer::Refuse(ServedConnection& connection, const std::string& address, const std::string& why) {
  uint64_t skipped = 0;
  if (refusalLog_.Admit(skipped)) {
    CLOG(WARNING) << settings_.name << " refused a connection from " << address << ": " << why << " (" << skipped
                  << " such lines left out before)";
  }
  boost::system::error_code ignored;
  connection.Socket().set_option(boost::asio::socket_base::linger(true, 0), ignored);
  connection.Socket().close(ignored);
}

void ConnectionLimitedServer::AcceptAgainLater() {
  impl_->backoff.expires_after(kAcceptBackoff);
  impl_->backoff.async_wait([this](const boost::system::error_code& error) {
    if (!error && impl_->acceptor.is_open()) {
      StartAccept();
    }
  });
}
