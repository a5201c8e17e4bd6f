#pragma once

#include <chrono>
#include <thread>

namespace corvane::test {

// The bounded wait of the tests: asks `done` every `step` until it holds or `timeout` has passed;
// then its last answer.
template <typename Done>
bool PollUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return done();
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace corvane::test
