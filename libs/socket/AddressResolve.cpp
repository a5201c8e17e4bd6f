#include "libs/socket/AddressResolve.h"

#include <cctype>
#include <sstream>

#include "platform/log/Log.h"

namespace SocketNamespace {

bool ResolveAddress(boost::asio::io_context& io, const std::string& host, const std::string& port,
                    boost::asio::ip::tcp::endpoint& endpoint) {
  boost::asio::ip::tcp::resolver resolver(io);
  boost::system::error_code error;
  auto results = resolver.resolve(host, port, boost::asio::ip::resolver_base::address_configured, error);
  if (error || results.empty()) {
    CLOG(ERROR) << "error, ResolveAddress(): resolve address [" << host << ":" << port
                << "] failed: " << (error ? error.message() : std::string("no result"));
    return false;
  }
  endpoint = results.begin()->endpoint();
  return true;
}

bool ResolveAddress(boost::asio::io_context& io, const std::string& address, boost::asio::ip::tcp::endpoint& endpoint) {
  const auto colon = address.find(':');
  if (colon == std::string::npos) {
    CLOG(ERROR) << "error, ResolveAddress(): invalid address: " << address;
    return false;
  }
  return ResolveAddress(io, address.substr(0, colon), address.substr(colon + 1), endpoint);
}

std::string EndpointToString(const boost::asio::ip::tcp::endpoint& endpoint) {
  std::ostringstream text;
  const auto address = endpoint.address();
  if (address.is_v6())
    text << "[" << address.to_string() << "]";
  else
    text << address.to_string();
  text << ":" << endpoint.port();
  return text.str();
}

std::string PortToString(int port) {
  std::ostringstream stream;
  stream << port;
  std::string digits;
  for (char c : stream.str())
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

}  // namespace SocketNamespace
