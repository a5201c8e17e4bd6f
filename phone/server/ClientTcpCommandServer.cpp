#include "phone/server/ClientTcpCommandServer.h"

#include "core/net/ListeningAcceptor.h"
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
