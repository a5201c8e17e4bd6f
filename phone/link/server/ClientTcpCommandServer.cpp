#include "phone/link/server/ClientTcpCommandServer.h"

#include <boost/asio/ip/address_v4.hpp>

#include <utility>

#include "phone/link/server/ClientTcpCommandSession.h"

ClientTcpCommandServer::ClientTcpCommandServer(const CommandConnectionLimits& limits)
    : limits_(limits),
      server_({"Tcp Command Server", limits.perAddress, limits.total}, [this](boost::asio::io_context& io) {
        return std::make_shared<ClientTcpCommandSession>(io, queue_, limits_.idle, idleExemption_);
      }) {}

ClientTcpCommandServer::~ClientTcpCommandServer() = default;

bool ClientTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount) {
  return Init(queue, threadCount, boost::asio::ip::address_v4::any());
}

bool ClientTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount,
                                  const boost::asio::ip::address_v4& address, uint16_t port) {
  queue_ = queue;
  return server_.Start(threadCount, address.to_uint(), port);
}

void ClientTcpCommandServer::SetIdleExemption(IdleExemption exemption) { idleExemption_ = std::move(exemption); }

uint16_t ClientTcpCommandServer::LocalPort() const { return server_.LocalPort(); }
