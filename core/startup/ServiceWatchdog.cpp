#include "core/startup/ServiceWatchdog.h"

#include "core/startup/ElevatedService.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

ServiceWatchdog::~ServiceWatchdog() { Stop(); }

void ServiceWatchdog::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) {
    return;
  }
  stopping_ = false;
  running_ = true;
  thread_ = std::thread([this] { ServiceWatchdogThread(); });
}

void ServiceWatchdog::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopRequested_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

bool ServiceWatchdog::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

bool ServiceWatchdog::Pause() {
  std::unique_lock<std::mutex> lock(mutex_);
  return !stopRequested_.wait_for(lock, kPollInterval, [this] { return stopping_; });
}

void ServiceWatchdog::ServiceWatchdogThread() {
  while (Pause()) {
    if (CommonUtils::FindProcessIdByName(ElevatedService::kProgramName) != 0) {
      continue;
    }
    if (history_.size() == 2) {
      if (NowMs() - history_.front() < static_cast<uint64_t>(kRestartWindow.count())) {
        CLOG(WARNING) << "the service ended three times within five minutes; it is not started again";
        break;
      }
      history_.pop_front();
    }
    ElevatedService::LaunchCorvaneService();
    history_.push_back(NowMs());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}
