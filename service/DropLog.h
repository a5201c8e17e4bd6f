#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// Log lines about dropped datagrams, bounded: at most kLinesPerWindow lines in each window of
// kWindow, then one line that counts the drops left unlogged. What a stranger sends can then not
// fill the disk. One thread (the receiving loop) drops; Dropped may be read from any thread.
class DropLog {
 public:
  static constexpr int kLinesPerWindow = 10;
  static constexpr std::chrono::seconds kWindow{10};

  // Logs the reason unless this window's lines are spent.
  void Drop(const std::string& reason);
  uint64_t Dropped() const { return dropped_; }

 private:
  std::chrono::steady_clock::time_point windowStart_{};
  int lines_ = 0;
  uint64_t unlogged_ = 0;
  std::atomic<uint64_t> dropped_{0};
};
