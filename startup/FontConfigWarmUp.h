#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the start-up goes on, so
// that the main window, which needs it for its first text, finds it read. Owned by main, on the
// main thread.
class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  // Waits until the configuration is read.
  void Wait();

 private:
  std::thread thread_;
};
