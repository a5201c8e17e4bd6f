#pragma once

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Connect and write with a deadline, so that a phone that has gone away cannot hold the calling
// thread (usually the packet worker) for the system's connect time-out.

// Connects the non-blocking TCP socket `fd` to `peer` within `timeout`.
bool ConnectWithin(int fd, const sockaddr* peer, socklen_t size, std::chrono::milliseconds timeout,
                   boost::system::error_code& error);

// Starts connecting the non-blocking TCP socket `fd` to `peer` and hands it what of `bytes` it takes
// at once: a connection that is up without a wait (as to this machine's own addresses) carries them
// in the same pass, without a wait for the connect's outcome first. `sent` counts the bytes that went
// (none while the connect is under way); false, with the error, when the connect failed.
bool ConnectAndSendAtOnce(int fd, const sockaddr* peer, socklen_t size, const uint8_t* bytes, std::size_t count,
                          std::size_t& sent, boost::system::error_code& error);

// Waits within `timeout` for the outcome of the connect under way on `fd`.
bool AwaitConnect(int fd, std::chrono::milliseconds timeout, boost::system::error_code& error);

// Connects the open socket to `endpoint` within `timeout`. Leaves the socket non-blocking.
bool ConnectWithin(boost::asio::ip::tcp::socket& socket, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::chrono::milliseconds timeout, boost::system::error_code& error);

// Writes all of `bytes` within `timeout`, through the core's writer; the error says why not.
bool WriteAllWithin(boost::asio::ip::tcp::socket& socket, const std::vector<uint8_t>& bytes,
                    std::chrono::milliseconds timeout, boost::system::error_code& error);
