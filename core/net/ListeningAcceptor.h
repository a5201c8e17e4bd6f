#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

// Opening the listening socket of a TCP server, the way every server of the main program does it:
// with address reuse, so that a program started again at once listens while the connections of the
// run before still linger (TIME_WAIT) on its port. Another program's listener on the port is still
// refused, as without it.
class ListeningAcceptor {
 public:
  // Opens, binds and listens with the system's largest backlog. On failure the acceptor is closed
  // again, `errorText` says why, and false returns.
  static bool Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::string& errorText);

  // The port the acceptor listens on; 0 when it is not open.
  static uint16_t LocalPort(const boost::asio::ip::tcp::acceptor& acceptor);

  // The same for a server that accepts on its own thread with the plain socket calls: a listening
  // socket on 0.0.0.0:`port` (0: the system's choice), `port` becoming the port bound. -1 with
  // errno set when it cannot listen.
  static int OpenSocket(uint16_t& port, int backlog);
};
