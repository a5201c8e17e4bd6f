#include "core/net/ListeningAcceptor.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/net/EarlyListeners.h"

bool ListeningAcceptor::Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                             std::string& errorText) {
  try {
    // Listening since the program's start: the connections that came meanwhile are waiting in it.
    const bool wildcard = endpoint.address().is_v4() && endpoint.address().to_v4().is_unspecified();
    const int early = wildcard ? EarlyListeners::Take(endpoint.port()) : -1;
    if (early >= 0) {
      acceptor.assign(endpoint.protocol(), early);
      return true;
    }
    acceptor.open(endpoint.protocol());
    acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(boost::asio::socket_base::max_listen_connections);
    return true;
  } catch (const boost::system::system_error& error) {
    errorText = error.what();
    boost::system::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
}

int ListeningAcceptor::OpenSocket(uint16_t& port, int backlog) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    return -1;
  }
  const int enable = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &enable, sizeof enable);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const int saved = errno;
    ::close(listener);
    errno = saved;
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

uint16_t ListeningAcceptor::LocalPort(const boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code error;
  const auto endpoint = acceptor.local_endpoint(error);
  return error ? 0 : endpoint.port();
}
