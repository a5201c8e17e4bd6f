#include "media/AudioChunkQueue.h"

#include <algorithm>
#include <cstring>

AudioChunkQueue::AudioChunkQueue(size_t capacity) : capacity_(capacity) {}

void AudioChunkQueue::Init(size_t capacity) {
  Clear();
  capacity_ = capacity;
}

size_t AudioChunkQueue::Push(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) {
    return 0;
  }
  if (size > capacity_) {  // only the newest part of an oversized piece can ever play
    bytes += size - capacity_;
    size = capacity_;
  }
  size_t dropped = 0;
  while (bytes_ + size > capacity_ && !chunks_.empty()) {
    Chunk& oldest = chunks_.front();
    const size_t excess = bytes_ + size - capacity_;
    if (oldest.Left() > excess) {
      oldest.cursor += excess;
      bytes_ -= excess;
      dropped += excess;
    } else {
      bytes_ -= oldest.Left();
      dropped += oldest.Left();
      chunks_.pop_front();
    }
  }
  if (size == 0) {
    return dropped;
  }
  chunks_.push_back(Chunk{std::vector<uint8_t>(bytes, bytes + size), 0});
  bytes_ += size;
  return dropped;
}

size_t AudioChunkQueue::Read(uint8_t* destination, size_t size) {
  size_t copied = 0;
  while (copied < size && !chunks_.empty()) {
    Chunk& head = chunks_.front();
    const size_t take = std::min(size - copied, head.Left());
    std::memcpy(destination + copied, head.data.data() + head.cursor, take);
    head.cursor += take;
    copied += take;
    bytes_ -= take;
    if (head.Left() == 0) {
      chunks_.pop_front();
    }
  }
  return copied;
}

void AudioChunkQueue::Clear() {
  chunks_.clear();
  bytes_ = 0;
}

size_t AudioChunkQueue::ChunkBytesLeft(size_t index) const {
  return index < chunks_.size() ? chunks_[index].Left() : 0;
}
