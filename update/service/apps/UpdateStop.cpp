#include "update/service/apps/UpdateStop.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex stopMutex;
std::condition_variable stopChanged;
bool stopRequested = false;

}  // namespace

void UpdateStop::Request() {
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopRequested = true;
  }
  stopChanged.notify_all();
}

void UpdateStop::Clear() {
  std::lock_guard<std::mutex> lock(stopMutex);
  stopRequested = false;
}

bool UpdateStop::IsRequested() {
  std::lock_guard<std::mutex> lock(stopMutex);
  return stopRequested;
}

bool UpdateStop::WaitFor(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> lock(stopMutex);
  return stopChanged.wait_for(lock, pause, [] { return stopRequested; });
}
