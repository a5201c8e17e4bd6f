#pragma once

#include <chrono>
#include <cstddef>

// Writes all `size` bytes to the stream socket `fd` unless `timeout` passes first, so a peer that
// stops reading cannot block the writer for good. Works whatever the socket's blocking mode.
bool WriteAllWithin(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout);
