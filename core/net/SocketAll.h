#pragma once

#include <cstddef>

// Whole transfers on a blocking stream socket: exactly `count` bytes, no more, retried across
// interruptions and partial transfers. False when the peer closed or the transfer failed. SendAll
// waits as long as the peer takes; a write that must not wait for a peer for long goes through
// WriteAllWithin with its time-out instead.
bool ReceiveAll(int fd, void* bytes, std::size_t count);
bool SendAll(int fd, const void* bytes, std::size_t count);
