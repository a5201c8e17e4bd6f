#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The order in which the daily pass runs the update cycles of the application records, and how
// long users' records may take of it. Root's records (the administrator's applications and the
// service's own) come first, so that however many records users made and however slowly the cloud
// answers for them, the product's own check is not pushed back; then users' records, each user's
// first record before anyone's second, only until they have taken kUsersTime of the pass. What is
// left waits for the next pass or for its application's own request. Any thread.
class PassOrder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes kUsersTime{10};

  // Root's records in listing order (`roots` of them), then users' records in turns.
  static std::vector<std::string> InPassOrder(const std::vector<std::string>& files, size_t& roots);
  // Runs `cycle` for each file in pass order, users' records only while they have taken less than
  // `usersTime` (by `now`).
  static void Run(const std::vector<std::string>& files, const std::function<void(const std::string&)>& cycle,
                  Clock::duration usersTime = kUsersTime, const std::function<Clock::time_point()>& now = Clock::now);
};
