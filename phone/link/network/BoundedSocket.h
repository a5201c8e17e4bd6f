#pragma once

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <vector>

// Connect and write with a deadline, so that a phone that has gone away cannot hold the calling
// thread (usually the packet worker) for the system's connect time-out.

// Connects the non-blocking TCP socket `fd` to `peer` within `timeout`.
bool ConnectWithin(int fd, const sockaddr* peer, socklen_t size, std::chrono::milliseconds timeout,
                   boost::system::error_code& error);

// Connects the open socket to `endpoint` within `timeout`. Leaves the socket non-blocking.
bool ConnectWithin(boost::asio::ip::tcp::socket& socket, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::chrono::milliseconds timeout, boost::system::error_code& error);

// Writes all of `bytes` within `timeout`, through the core's writer; the error says why not.
bool WriteAllWithin(boost::asio::ip::tcp::socket& socket, const std::vector<uint8_t>& bytes,
                    std::chrono::milliseconds timeout, boost::system::error_code& error);
