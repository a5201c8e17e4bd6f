#pragma once

#include <atomic>
#include <cstddef>

// The bytes the phone's stream may hold in the player's queues at once. A unit takes a lease of
// its size before it is queued and gives it back when it is freed, decoded or thrown away, so the
// count stays right whichever way a unit leaves. Any thread; outlives every lease it gives.
class StreamByteBudget {
 public:
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { Return(); }

   private:
    friend class StreamByteBudget;
    Lease(StreamByteBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    void Return();

    StreamByteBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
  };

  explicit StreamByteBudget(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  // A lease of `bytes` in `lease`; false, with nothing taken, when they would pass the bound.
  bool Take(std::size_t bytes, Lease& lease);
  std::size_t Held() const { return held_; }
  std::size_t Max() const { return maxBytes_; }

 private:
  const std::size_t maxBytes_;
  std::atomic<std::size_t> held_{0};
};
