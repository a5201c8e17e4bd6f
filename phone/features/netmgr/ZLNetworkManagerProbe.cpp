// The bandwidth probe towards the phone.
#include <boost/asio.hpp>

#include <chrono>
#include <vector>

#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/network/BoundedSocket.h"
#include "platform/log/Log.h"

namespace {

constexpr std::size_t kProbeBlockSize = 1024;
// A phone that has gone must not hold the caller for the system's connect or write time-out.
constexpr std::chrono::milliseconds kProbeConnectTimeout{3000};
constexpr std::chrono::milliseconds kProbeWriteTimeout{10000};

}  // namespace

int ZLNetworkManager::SendProbeData(int blocks, Ipv4Address phoneIp, uint16_t port, Ipv4Address) {
  // No address at all: a connect to 0.0.0.0 would reach this machine.
  if (phoneIp.IsUnspecified()) {
    CLOG(ERROR) << "probe address " << phoneIp << " is not an IPv4 address";
    return -1;
  }
  const boost::asio::ip::address address = boost::asio::ip::address_v4(phoneIp.ToUint());
  boost::system::error_code error;
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.open(boost::asio::ip::tcp::v4(), error);
  if (error || !ConnectWithin(socket, {address, port}, kProbeConnectTimeout, error)) {
    CLOG(ERROR) << "probe connect to " << phoneIp << ":" << port << " failed: " << error.message();
    return -1;
  }
  const std::vector<uint8_t> block(kProbeBlockSize, 0);
  for (int i = 0; i < blocks; ++i) {
    if (!WriteAllWithin(socket, block, kProbeWriteTimeout, error)) {
      CLOG(ERROR) << "probe write failed after " << i << " blocks: " << error.message();
      return -1;
    }
  }
  socket.close(error);
  return 0;
}
