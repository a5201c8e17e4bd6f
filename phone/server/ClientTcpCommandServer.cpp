#include "phone/server/ClientTcpCommandServer.h"

#include "phone/queue/ReceivedPacketQueue.h"
#include "phone/server/ClientTcpCommandSession.h"
#include "platform/log/Log.h"

ClientTcpCommandServer::ClientTcpCommandServer() : work_(io_.get_executor()), acceptor_(io_) {}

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
  try {
    const boost::asio::ip::tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen(boost::asio::socket_base::max_listen_connections);
  } catch (const boost::system::system_error& error) {
    CLOG(ERROR) << "Tcp Command Server Start Error : " << error.what();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    return false;
  }
  StartAccept();
  return true;
}

uint16_t ClientTcpCommandServer::LocalPort() const {
  boost::system::error_code error;
  const auto endpoint = acceptor_.local_endpoint(error);
  return error ? 0 : endpoint.port();
}

void ClientTcpCommandServer::StartAccept() {
  auto session = std::make_shared<ClientTcpCommandSession>(io_, queue_);
  acceptor_.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    if (!acceptor_.is_open()) {
      return;
    }
    if (!error) {
      session->Start();
    }
    StartAccept();
  });
}
