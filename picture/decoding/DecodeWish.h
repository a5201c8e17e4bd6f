#pragma once

#include <atomic>

// Whether a decoding is still wanted, told through a descriptor as well, so that the wait for a
// decoding helper ends (and the helper is killed) once nobody waits for its picture. Any thread.
class DecodeWish {
 public:
  DecodeWish();
  ~DecodeWish();
  DecodeWish(const DecodeWish&) = delete;
  DecodeWish& operator=(const DecodeWish&) = delete;

  void GiveUp();
  bool Wanted() const { return wanted_.load(); }
  // Readable once given up; -1 when no descriptor could be made (then only Wanted tells).
  int Descriptor() const { return descriptor_; }

 private:
  std::atomic<bool> wanted_{true};
  const int descriptor_;
};
