#include "core/net/ListeningAcceptor.h"

bool ListeningAcceptor::Open(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                             bool reuseAddress, std::string& errorText) {
  try {
    acceptor.open(endpoint.protocol());
    if (reuseAddress) {
      acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    }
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

uint16_t ListeningAcceptor::LocalPort(const boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code error;
  const auto endpoint = acceptor.local_endpoint(error);
  return error ? 0 : endpoint.port();
}
