#include "phone/link/server/ClientUdpCommandServer.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <memory>
#include <thread>
#include <vector>

#include "phone/link/queue/ReceivedPacketQueue.h"
#include "platform/log/Log.h"

struct ClientUdpCommandServer::Impl {
  Impl() : work(io.get_executor()), socket(io) {}

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  boost::asio::ip::udp::socket socket;
  std::vector<std::thread> threads;
};

ClientUdpCommandServer::ClientUdpCommandServer() : impl_(std::make_unique<Impl>()) {}

ClientUdpCommandServer::~ClientUdpCommandServer() {
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) {
    thread.join();
  }
  boost::system::error_code ignored;
  impl_->socket.close(ignored);
}

bool ClientUdpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount) {
  return Init(queue, threadCount, boost::asio::ip::address_v4::any());
}

bool ClientUdpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount,
                                  const boost::asio::ip::address_v4& address, uint16_t port) {
  queue_ = queue;
  if (impl_->socket.is_open()) {
    return true;
  }
  // Called again after the port was taken: the threads of the first call serve on.
  while (impl_->threads.size() < static_cast<std::size_t>(threadCount)) {
    impl_->threads.emplace_back([this] { impl_->io.run(); });
  }
  CLOG(INFO) << "Udp Command Server Init: port is " << port;
  boost::system::error_code error;
  const char* step = "open";
  boost::asio::ip::udp::socket& socket = impl_->socket;
  socket.open(boost::asio::ip::udp::v4(), error);
  if (!error) {
    step = "bind";
    socket.bind(boost::asio::ip::udp::endpoint(address, port), error);
  }
  if (error) {
    CLOG(ERROR) << "Udp Command Server Start Error : " << step << ": " << error.message();
    boost::system::error_code ignored;
    socket.close(ignored);
    return false;
  }
  for (int i = 0; i < threadCount; ++i) {
    StartReceive();
  }
  return true;
}

uint16_t ClientUdpCommandServer::LocalPort() const {
  boost::system::error_code error;
  const auto endpoint = impl_->socket.local_endpoint(error);
  return error ? 0 : endpoint.port();
}

void ClientUdpCommandServer::StartReceive() {
  // One byte more than a datagram may carry: a datagram that fills it was cut by the kernel.
  std::shared_ptr<uint8_t[]> buffer(new uint8_t[kMaxDatagram + 1]);
  auto sender = std::make_shared<boost::asio::ip::udp::endpoint>();
  impl_->socket.async_receive_from(
      boost::asio::buffer(buffer.get(), kMaxDatagram + 1), *sender,
      [this, buffer, sender](const boost::system::error_code& error, std::size_t received) {
        if (!impl_->socket.is_open()) {
          return;
        }
        if (error) {
          // Receive errors (for example an ICMP report of an earlier reply) end only this receive.
        } else if (received == 0 || received > kMaxDatagram) {
          // Anyone can send these: their lines are rationed.
          uint64_t skipped = 0;
          if (dropLog_.Admit(skipped)) {
            CLOG(WARNING) << "dropped datagram of " << (received == 0 ? "no" : "more than 1500") << " bytes from "
                          << sender->address().to_string() << " (" << skipped << " such lines left out before)";
          }
        } else if (sender->address().is_v4()) {
          ReceivedPacket entry;
          // The datagram socket listens on every address: its local address reads as 0.0.0.0.
          entry.peerIp = Ipv4Address(sender->address().to_v4().to_uint());
          entry.data = buffer;
          entry.length = static_cast<int32_t>(received);
          if (!queue_->Push(std::move(entry))) {
            return;  // stopped: receive no more
          }
        }
        StartReceive();
      });
}
