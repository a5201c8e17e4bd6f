#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

// The worker threads of a start-stop feature, one generation per start: a worker keeps working
// while its generation is the current one, and a stop waits only for the workers started before
// it, so a start that comes while a stop still waits cannot keep that stop waiting. Any thread.
class WorkerGenerations {
 public:
  // A new current generation, counted alive until End.
  uint64_t Begin();
  void End(uint64_t generation);
  bool IsCurrent(uint64_t generation) const;
  bool HasCurrent() const;
  // Makes no generation current and returns the last one, for WaitEnded.
  uint64_t Retire();
  // Returns once no worker of `generation` or an earlier one is alive.
  void WaitEnded(uint64_t generation);
  bool AnyAlive() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  uint64_t last_ = 0;
  uint64_t current_ = 0;  // 0: none
  std::set<uint64_t> alive_;
};
