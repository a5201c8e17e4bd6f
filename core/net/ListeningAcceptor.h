#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

// Opening the listening socket of a TCP server, the way every server of the main program does it.
class ListeningAcceptor {
 public:
  // Opens, binds and listens with the system's largest backlog; `reuseAddress` sets the address-reuse
  // option first. On failure the acceptor is closed again, `errorText` says why, and false returns.
  static bool Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                   bool reuseAddress, std::string& errorText);

  // The port the acceptor listens on; 0 when it is not open.
  static uint16_t LocalPort(const boost::asio::ip::tcp::acceptor& acceptor);
};
