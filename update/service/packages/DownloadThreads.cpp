#include "update/service/packages/DownloadThreads.h"

#include <algorithm>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

DownloadThreads::DownloadThreads(Cycle cycle) : cycle_(std::move(cycle)) {}

DownloadThreads::~DownloadThreads() {
  JoinEnded();
  std::lock_guard<std::mutex> lock(threadsMutex_);
  for (std::thread& thread : threads_) thread.detach();
}

std::string DownloadThreads::Start(const std::string& configFile) {
  JoinEnded();
  {
    std::lock_guard<std::mutex> lock(count_->mutex);
    ++count_->running;
  }
  // Kept before its cycle can end, so that a thread whose cycle ended is always among threads_.
  std::lock_guard<std::mutex> lock(threadsMutex_);
  try {
    threads_.emplace_back([count = count_, cycle = cycle_, configFile] {
      cycle(configFile);
      std::lock_guard<std::mutex> lock(count->mutex);
      --count->running;
      count->done.push_back(std::this_thread::get_id());
      count->ended.notify_all();
    });
  } catch (const std::system_error& error) {
    // No thread (the machine's processes at their bound): the request's download is not started.
    CLOG(WARNING) << "no thread for the download of " << configFile << ": " << error.what();
    std::lock_guard<std::mutex> countLock(count_->mutex);
    --count_->running;
    count_->ended.notify_all();
    return std::string();
  }
  std::ostringstream id;
  id << std::hex << threads_.back().get_id();
  return id.str();
}

bool DownloadThreads::WaitAll(std::chrono::milliseconds limit) {
  {
    std::unique_lock<std::mutex> lock(count_->mutex);
    if (!count_->ended.wait_for(lock, limit, [this] { return count_->running == 0; })) return false;
  }
  JoinEnded();
  return true;
}

int DownloadThreads::Running() {
  std::lock_guard<std::mutex> lock(count_->mutex);
  return count_->running;
}

void DownloadThreads::JoinEnded() {
  std::vector<std::thread::id> done;
  {
    std::lock_guard<std::mutex> lock(count_->mutex);
    done.swap(count_->done);
  }
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    for (const std::thread::id& id : done) {
      const auto found = std::find_if(threads_.begin(), threads_.end(),
                                      [&id](const std::thread& thread) { return thread.get_id() == id; });
      ended.push_back(std::move(*found));
      threads_.erase(found);
    }
  }
  // Past its last lock, a thread only runs its thread-local destructors: the joins are short.
  for (std::thread& thread : ended) thread.join();
}
