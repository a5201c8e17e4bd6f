#include "companions/whiteboard/UploadWorker.h"

#include "companions/whiteboard/VnUploadTask.h"
#include "core/notify/Singleton.h"

bool UploadWorker::Start(UploadQueue* queue) {
  queue_ = queue;
  running_ = true;
  workers_.Start(queue, 1, [this](UploadItem& item) { Run(item); });
  return true;
}

void UploadWorker::RequestStop() {
  if (running_.exchange(false) && queue_ != nullptr) {
    queue_->Stop();
  }
}

void UploadWorker::Stop() {
  RequestStop();
  workers_.Stop();
}

void UploadWorker::Run(UploadItem& item) {
  if (!running_) {
    return;
  }
  VnUploadTask* task = task_ != nullptr ? task_ : Singleton<VnUploadTask>::Instance();
  task->EmitUploadState(item, &running_);
}
