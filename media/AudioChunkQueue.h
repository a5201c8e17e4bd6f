#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// First-in first-out byte chunks of PCM: each push keeps its own copy, reads consume the oldest
// chunks, partly when the reader wants less. Holds at most `capacity` unread bytes: a push beyond
// that drops the oldest chunks first. Not locked; its owner serialises the calls.
class AudioChunkQueue {
 public:
  // Empty, with room for `capacity` bytes.
  explicit AudioChunkQueue(size_t capacity);

  // Empties the queue and sets the room for the next pushes.
  void Init(size_t capacity);
  // Appends a copy of the bytes; the number of older bytes dropped to make room.
  size_t Push(const uint8_t* bytes, size_t size);
  // Copies up to `size` bytes into `destination`; the bytes copied (0 when empty).
  size_t Read(uint8_t* destination, size_t size);
  void Clear();

  size_t Bytes() const { return bytes_; }
  size_t Chunks() const { return chunks_.size(); }
  size_t Capacity() const { return capacity_; }
  // Bytes not yet read of the chunk at `index` from the head.
  size_t ChunkBytesLeft(size_t index) const;

 private:
  struct Chunk {
    std::vector<uint8_t> data;
    size_t cursor = 0;
    size_t Left() const { return data.size() - cursor; }
  };

  std::deque<Chunk> chunks_;
  size_t bytes_ = 0;
  size_t capacity_;
};
