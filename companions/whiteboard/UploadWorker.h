#pragma once

#include <atomic>

#include "companions/whiteboard/UploadItem.h"
#include "companions/whiteboard/UploadQueue.h"
#include "core/thread/QueueWorkers.h"

class VnUploadTask;

// The thread of a blackboard picture window that uploads the queued pictures one after the other
// through the upload task. Started and stopped by its owner's thread; stopping abandons an upload
// under way within a moment, so a hung server never holds the owner.
class UploadWorker {
 public:
  // Without a task, the process-wide one (Singleton<VnUploadTask>).
  explicit UploadWorker(VnUploadTask* task = nullptr) : task_(task) {}
  ~UploadWorker() { Stop(); }
  UploadWorker(const UploadWorker&) = delete;
  UploadWorker& operator=(const UploadWorker&) = delete;

  bool Start(UploadQueue* queue);
  // Ends the waits: the queue stops and the upload under way is abandoned.
  void RequestStop();
  // RequestStop, then joins the thread.
  void Stop();

 private:
  void Run(UploadItem& item);

  VnUploadTask* const task_;
  UploadQueue* queue_ = nullptr;
  std::atomic<bool> running_{false};
  QueueWorkers<UploadItem> workers_;
};
