#include "update/service/DownloadThreads.h"

#include <sstream>
#include <thread>

#include "update/service/UpdateCycle.h"

DownloadThreads::DownloadThreads(Cycle cycle)
    : cycle_(cycle ? std::move(cycle) : Cycle(&UpdateCycle::DownloadProgram)) {}

std::string DownloadThreads::Start(const std::string& configFile) {
  {
    std::lock_guard<std::mutex> lock(count_->mutex);
    ++count_->running;
  }
  std::thread thread([count = count_, cycle = cycle_, configFile] {
    cycle(configFile);
    std::lock_guard<std::mutex> lock(count->mutex);
    --count->running;
    count->ended.notify_all();
  });
  std::ostringstream id;
  id << std::hex << thread.get_id();
  thread.detach();
  return id.str();
}

bool DownloadThreads::WaitAll(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(count_->mutex);
  return count_->ended.wait_for(lock, limit, [this] { return count_->running == 0; });
}

int DownloadThreads::Running() {
  std::lock_guard<std::mutex> lock(count_->mutex);
  return count_->running;
}
