#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

// The listening socket of a TCP server of the main program on an asio acceptor: the socket kept
// listening since the program's start where there is one, otherwise one opened the programs' one
// way (platform::ListeningSocket).
class ListeningAcceptor {
 public:
  // Opens, binds and listens with the system's largest backlog. On failure the acceptor is closed
  // again, `errorText` says why, and false returns.
  static bool Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::string& errorText);

  // The port the acceptor listens on; 0 when it is not open.
  static uint16_t LocalPort(const boost::asio::ip::tcp::acceptor& acceptor);
};
