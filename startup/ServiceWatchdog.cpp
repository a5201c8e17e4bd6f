#include "startup/ServiceWatchdog.h"

#include <vector>

#include "core/net/ServiceEndpoint.h"
#include "platform/log/Log.h"
#include "platform/process/Process.h"
#include "startup/ElevatedService.h"

namespace {

enum class ServiceState { kRunning, kGone, kUnknown };

// Whether the service runs; kUnknown when the process list cannot be read (out of descriptors, for
// instance): a service that cannot be seen is not thereby gone.
ServiceState LookForService() {
  std::vector<platform::ProcessEntry> processes;
  if (!platform::Process::TryList(processes)) {
    return ServiceState::kUnknown;
  }
  for (const platform::ProcessEntry& entry : processes) {
    if (ElevatedService::IsService(entry)) {
      return ServiceState::kRunning;
    }
  }
  return ServiceState::kGone;
}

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
  return !stopRequested_.wait_for(lock, pollInterval_, [this] { return stopping_; });
}

void ServiceWatchdog::ServiceWatchdogThread() {
  bool unknown = false;
  while (Pause()) {
    const ServiceState state = LookForService();
    if (state == ServiceState::kUnknown && !unknown) {
      CLOG(WARNING) << "cannot list the processes; the service is looked for again later";
    }
    unknown = state == ServiceState::kUnknown;
    if (state != ServiceState::kGone) {
      continue;
    }
    // The system service ends whenever another user's session comes to the front; waking it again
    // through its socket asks the user nothing, and systemd bounds how often it starts.
    const bool woken = ServiceEndpoint::SystemServiceListens();
    if (!woken && history_.size() == 2) {
      if (NowMs() - history_.front() < static_cast<uint64_t>(kRestartWindow.count())) {
        CLOG(WARNING) << "the service ended three times within five minutes; it is not started again";
        break;
      }
      history_.pop_front();
    }
    ElevatedService::LaunchCorvaneService();
    if (!woken) {
      history_.push_back(NowMs());
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}
