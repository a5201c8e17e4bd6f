#include "update/service/cycle/DailyPass.h"

#include <ctime>

#include "platform/log/Log.h"

namespace {

std::tm LocalTime(DailyPass::TimePoint at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

DailyPass::DailyPass(std::function<void()> pass, Clock clock, SleepUntil sleepUntil)
    : pass_(std::move(pass)), clock_(std::move(clock)), sleepUntil_(std::move(sleepUntil)) {}

void DailyPass::Run() {
  pass_();
  while (sleepUntil_(NextFullHour(clock_()))) {
    if (IsPassHour(clock_())) {
      CLOG(INFO) << "daily pass";
      pass_();
    }
  }
}

DailyPass::TimePoint DailyPass::NextFullHour(TimePoint now) {
  std::tm local = LocalTime(now);
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_hour += 1;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

bool DailyPass::IsPassHour(TimePoint now) { return LocalTime(now).tm_hour == kPassHour; }
