#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace SocketNamespace {

// Resolves host and port synchronously (any family configured on the host) into the first result.
// Logs and returns false when nothing resolves.
bool ResolveAddress(boost::asio::io_context& io, const std::string& host, const std::string& port,
                    boost::asio::ip::tcp::endpoint& endpoint);

// The same for "host:port", split at the first ':'. Logs and returns false for a text without ':'.
bool ResolveAddress(boost::asio::io_context& io, const std::string& address, boost::asio::ip::tcp::endpoint& endpoint);

// "address:port", an IPv6 address in brackets, for the logs.
std::string EndpointToString(const boost::asio::ip::tcp::endpoint& endpoint);

// The port as decimal digits only, whatever the locale would group it into.
std::string PortToString(int port);

}  // namespace SocketNamespace
