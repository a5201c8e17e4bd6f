#include "core/net/ListeningAcceptor.h"

#include <sys/socket.h>
#include <unistd.h>

#include "core/net/EarlyListeners.h"
#include "platform/net/ListeningSocket.h"

bool ListeningAcceptor::Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                             std::string& errorText) {
  // Listening since the program's start: the connections that came meanwhile are waiting in it.
  const bool wildcard = endpoint.address().is_v4() && endpoint.address().to_v4().is_unspecified();
  int listener = wildcard ? EarlyListeners::Take(endpoint.port()) : -1;
  if (listener < 0) {
    listener = platform::ListeningSocket::Open(endpoint.data(), endpoint.size(), SOMAXCONN, errorText);
    if (listener < 0) {
      return false;
    }
  }
  boost::system::error_code error;
  acceptor.assign(endpoint.protocol(), listener, error);
  if (error) {
    errorText = error.message();
    ::close(listener);
    return false;
  }
  return true;
}

uint16_t ListeningAcceptor::LocalPort(const boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code error;
  const auto endpoint = acceptor.local_endpoint(error);
  return error ? 0 : endpoint.port();
}
