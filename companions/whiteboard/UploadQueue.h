#pragma once

#include <cstddef>

#include "companions/whiteboard/UploadItem.h"
#include "core/thread/BlockingQueue.h"

// The pictures a blackboard picture window asked to upload, waiting for its upload worker. Any
// thread.
class UploadQueue : public BlockingQueue<UploadItem> {
 public:
  static constexpr std::size_t kCapacity = 1000;

  explicit UploadQueue(std::size_t capacity = kCapacity) : BlockingQueue(capacity) {}
};
