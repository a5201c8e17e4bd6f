// The bandwidth probe towards the phone.
#include <boost/asio.hpp>

#include <chrono>
#include <vector>

#include "phone/netmgr/ZLNetworkManager.h"
#include "phone/network/BoundedSocket.h"
#include "platform/log/Log.h"

namespace {

constexpr std::size_t kProbeBlockSize = 1024;
// A phone that has gone must not hold the caller for the system's connect or write time-out.
constexpr std::chrono::milliseconds kProbeConnectTimeout{3000};
constexpr std::chrono::milliseconds kProbeWriteTimeout{10000};

}  // namespace

int ZLNetworkManager::SendProbeData(int blocks, const std::string& phoneIp, uint16_t port, const std::string&) {
  boost::system::error_code error;
  const boost::asio::ip::address address = boost::asio::ip::make_address_v4(phoneIp, error);
  if (error) {
    CLOG(ERROR) << "probe address " << phoneIp << " is not an IPv4 address";
    return -1;
  }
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
