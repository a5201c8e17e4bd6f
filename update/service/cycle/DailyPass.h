#pragma once

#include <chrono>
#include <functional>

// When the update service's daily pass runs: once at start, then in the hour 03:00-03:59 local
// time. The loop wakes at every full local hour, so a sleep that runs late never carries a check
// past 03:59; a pass that starts in an hour is not repeated in it. Runs on the service thread.
class DailyPass {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Clock = std::function<TimePoint()>;
  // Sleeps until the time given; false when the service stops meanwhile.
  using SleepUntil = std::function<bool(TimePoint)>;

  static constexpr int kPassHour = 3;

  DailyPass(std::function<void()> pass, Clock clock, SleepUntil sleepUntil);

  // The start pass, then the hourly checks until the sleep reports a stop.
  void Run();

  // The next full hour of local time after `now`.
  static TimePoint NextFullHour(TimePoint now);
  static bool IsPassHour(TimePoint now);

 private:
  const std::function<void()> pass_;
  const Clock clock_;
  const SleepUntil sleepUntil_;
};
