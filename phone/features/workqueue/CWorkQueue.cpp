#include "phone/features/workqueue/CWorkQueue.h"

#include <system_error>

#include "phone/features/workqueue/WorkItemBase.h"
#include "platform/log/Log.h"

CWorkQueue::~CWorkQueue() { Destroy(); }

bool CWorkQueue::Create(int threadCount, void** threadParameters) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
  }
  for (int i = 0; i < threadCount; ++i) {
    void* parameter = threadParameters != nullptr ? threadParameters[i] : nullptr;
    try {
      threads_.emplace_back([this, parameter] { Run(parameter); });
    } catch (const std::system_error& error) {
      CLOG(ERROR) << "cannot start thread " << i << ": " << error.what();
      Destroy();
      return false;
    }
  }
  return true;
}

bool CWorkQueue::InsertWorkItem(WorkItemBase* item) {
  std::unique_ptr<WorkItemBase> owned(item);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      return false;
    }
    items_.push_back(std::move(owned));
  }
  wake_.notify_one();
  return true;
}

void CWorkQueue::Destroy() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  threads_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  items_.clear();
}

void CWorkQueue::Run(void* threadParameter) {
  for (;;) {
    std::unique_ptr<WorkItemBase> item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopped_ || !items_.empty(); });
      if (stopped_) {
        return;
      }
      item = std::move(items_.front());
      items_.pop_front();
    }
    item->DoWork(threadParameter);
  }
}
