#include "update/service/endpoints/RequestWorkers.h"

#include <algorithm>
#include <system_error>

#include "platform/log/Log.h"

RequestWorkers::~RequestWorkers() { Stop(); }

bool RequestWorkers::Submit(uid_t user, size_t bytes, std::function<void()> work) {
  JoinEnded();
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) {
    return false;
  }
  Queue& queue = queues_[user];
  if (queue.waiting.size() >= kWaitingPerUser || queue.bytes + bytes > kWaitingBytesPerUser) {
    if (!queue.running && queue.waiting.empty()) {
      queues_.erase(user);
    }
    return false;
  }
  queue.waiting.push_back({bytes, std::move(work)});
  queue.bytes += bytes;
  if (!queue.running) {
    try {
      workers_.push_back({user, std::thread(&RequestWorkers::Run, this, user)});
    } catch (const std::system_error& error) {
      // No thread (the machine's processes at their bound): nothing is queued, nothing runs, and
      // Stop has nothing to wait for.
      CLOG(WARNING) << "no thread for the requests of uid " << user << ": " << error.what();
      queues_.erase(user);
      return false;
    }
    queue.running = true;
  }
  return true;
}

bool RequestWorkers::Busy(uid_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  return queues_.count(user) != 0;
}

void RequestWorkers::Stop() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_ = true;
    for (auto& [user, queue] : queues_) {
      queue.waiting.clear();
      queue.bytes = 0;
    }
    ended_.wait(lock, [this] { return queues_.empty(); });
  }
  JoinEnded();
}

void RequestWorkers::WaitIdle() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return queues_.empty(); });
  }
  JoinEnded();
}

void RequestWorkers::Run(uid_t user) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Queue& queue = queues_[user];
    if (queue.waiting.empty()) {
      queues_.erase(user);
      break;
    }
    Waiting next = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    queue.bytes -= next.bytes;
    lock.unlock();
    next.work();
    next.work = nullptr;
    lock.lock();
  }
  ended_users_.push_back(user);
  ended_.notify_all();
}

void RequestWorkers::JoinEnded() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A user's next thread starts only once its queue is gone, so an ended user's oldest thread is
    // the one that ended.
    for (const uid_t user : ended_users_) {
      const auto found = std::find_if(workers_.begin(), workers_.end(),
                                      [user](const Worker& worker) { return worker.user == user; });
      ended.push_back(std::move(found->thread));
      workers_.erase(found);
    }
    ended_users_.clear();
  }
  // Past its last lock, a thread only runs its thread-local destructors: the joins are short.
  for (std::thread& thread : ended) {
    thread.join();
  }
}
