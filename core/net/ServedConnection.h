#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <memory>

#include "core/net/ConnectionGate.h"

// A connection as a ConnectionLimitedServer hands it to its owner: the socket the server accepts
// into, and what the owner does with it once it was let in.
class ServedConnection {
 public:
  virtual ~ServedConnection() = default;

  virtual boost::asio::ip::tcp::socket& Socket() = 0;
  // Let in: the connection is the owner's from now on and keeps its place at the server's gate
  // through `place` (null on a server without one) for as long as it is open.
  virtual void Start(std::unique_ptr<ConnectionGate::Ticket> place) = 0;
};
