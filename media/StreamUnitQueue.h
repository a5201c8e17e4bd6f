#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/thread/BlockingQueue.h"
#include "media/StreamByteBudget.h"
#include "platform/log/LogRateLimit.h"

// The phone's stream units of one kind waiting for their decoder. Bounded by count: a full queue
// makes the stream server wait, which slows the phone down through TCP. Bounded by bytes too, with
// a budget the queues share: units may be 16 MiB each, and a unit past the budget is dropped rather
// than held. After a drop, units are dropped up to the next one the decoder can start from (a key
// frame), since the pictures between refer to what was lost. Any thread.
class StreamUnitQueue {
 public:
  using Unit = std::vector<uint8_t>;
  enum class PushResult { kQueued, kDropped, kStopped };

  StreamUnitQueue(std::size_t places, StreamByteBudget& budget, const char* kind)
      : units_(places), budget_(budget), kind_(kind) {}

  // Queues the unit, waiting while every place is taken. `startsDecoding`: the decoder can begin
  // again from this unit after units were lost.
  PushResult Push(Unit unit, bool startsDecoding);
  // The oldest unit; with `wait` blocks while none waits. False when stopped or empty.
  bool Pop(Unit& unit, bool wait);
  // As BlockingQueue: Stop wakes every waiter and refuses units until Clear, which drops them all.
  void Stop() { units_.Stop(); }
  void Clear();

 private:
  struct Held {
    Unit bytes;
    StreamByteBudget::Lease lease;
  };

  void LogDrop(std::size_t bytes);

  BlockingQueue<Held> units_;
  StreamByteBudget& budget_;
  const char* const kind_;
  std::atomic<bool> resyncing_{false};
  platform::LogRateLimit dropLog_{1, std::chrono::seconds(1)};
};
