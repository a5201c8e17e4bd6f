#pragma once

#include <cstddef>
#include <cstdlib>

namespace SocketNamespace {

// The allocator of every buffer that travels through the socket library: plain malloc blocks, so a
// block assembled by the receiving stream can change owner without a copy.
struct TrivialAllocator {
  static void* Malloc(size_t size) { return std::malloc(size); }
  static void* Realloc(void* block, size_t size) { return std::realloc(block, size); }
  static void Free(void* block) { std::free(block); }
};

}  // namespace SocketNamespace
