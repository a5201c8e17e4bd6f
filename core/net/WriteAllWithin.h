#pragma once

#include <sys/uio.h>

#include <chrono>
#include <cstddef>

// The one writer of whole buffers to a stream socket: every byte goes out unless `timeout` passes
// first, so a peer that stops reading cannot block the writer for good (milliseconds::max() waits
// as long as it takes). Works whatever the socket's blocking mode; interrupted and partial writes
// are tried again. False, with a log line and errno set (ETIMEDOUT when the time ran out), when
// the write failed. Any thread.
bool WriteAllWithin(int fd, const void* data, std::size_t size, std::chrono::milliseconds timeout);

// The parts one after the other, as one write: a part is used up as it goes out.
bool WriteAllWithin(int fd, iovec* parts, std::size_t count, std::chrono::milliseconds timeout);
