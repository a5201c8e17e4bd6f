#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "phone/tests/RecordingPhone.h"
#include "tests/support/OffscreenApp.h"

// A recording phone whose TCP sends the test can hold: a held send waits inside SendJson until
// Release. Counts what it has taken so that a test can wait for it.
class HeldPhone : public RecordingPhone {
 public:
  bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override {
    {
      std::unique_lock<std::mutex> lock(holdMutex_);
      changed_.wait(lock, [this] { return !held_; });
    }
    const bool sent = RecordingPhone::SendJson(destination, json, local);
    std::lock_guard<std::mutex> lock(holdMutex_);
    ++delivered_;
    changed_.notify_all();
    return sent;
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = true;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    held_ = false;
    changed_.notify_all();
  }

  // True once `count` texts have gone through SendJson, false after a minute. The calling thread's
  // events run meanwhile: on the GUI thread, a picture decoded off it shows through them.
  bool WaitForDelivered(std::size_t count) {
    return corvane::test::PumpUntil([&] {
      std::lock_guard<std::mutex> lock(holdMutex_);
      return delivered_ >= count;
    });
  }

 private:
  std::mutex holdMutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::size_t delivered_ = 0;
};
