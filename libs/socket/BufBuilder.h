#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstring>
#include <limits>

#include "libs/socket/TrivialAllocator.h"

namespace SocketNamespace {

// A growable byte block: a queued send buffer or a delivered package. Always shared through a
// boost::shared_ptr; the last holder frees the block. Not synchronised: a buffer is filled by one
// thread before it is shared and only read afterwards.
template <class Allocator>
class _BufBuilder {
 public:
  struct AdoptBlock {};

  // Allocates `initialCapacity` bytes when it is at least 1; check Data() for a failed allocation.
  explicit _BufBuilder(int32_t initialCapacity = 0) {
    if (initialCapacity >= 1) {
      data_ = static_cast<uint8_t*>(Allocator::Malloc(static_cast<size_t>(initialCapacity)));
      capacity_ = data_ ? initialCapacity : 0;
    }
  }

  // Takes over a block of `size` bytes allocated by Allocator, without copying it.
  _BufBuilder(uint8_t* block, int32_t size, AdoptBlock) : data_(block), length_(size), capacity_(size) {}

  ~_BufBuilder() {
    if (data_) Allocator::Free(data_);
  }

  _BufBuilder(const _BufBuilder&) = delete;
  _BufBuilder& operator=(const _BufBuilder&) = delete;

  // Appends `n` bytes behind the content. False when the block cannot grow; the content is kept.
  bool Append(const void* bytes, int32_t n) {
    if (n < 0) return false;
    if (n == 0) return true;
    if (static_cast<int64_t>(length_) + n > capacity_ && !Grow(static_cast<int64_t>(length_) + n)) return false;
    std::memcpy(data_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
    return true;
  }

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  int32_t Length() const { return length_; }
  int32_t Capacity() const { return capacity_; }

 private:
  bool Grow(int64_t atLeast) {
    if (atLeast > std::numeric_limits<int32_t>::max()) return false;
    int64_t capacity = 64;
    while (capacity < atLeast) capacity *= 2;
    if (capacity > std::numeric_limits<int32_t>::max()) capacity = std::numeric_limits<int32_t>::max();
    void* grown = Allocator::Realloc(data_, static_cast<size_t>(capacity));
    if (!grown) return false;
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = static_cast<int32_t>(capacity);
    return true;
  }

  uint8_t* data_ = nullptr;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
};

using SocketBuffer = _BufBuilder<TrivialAllocator>;
using SocketBufferPtr = boost::shared_ptr<SocketBuffer>;

}  // namespace SocketNamespace
