#include "companions/whiteboard/UploadLane.h"

UploadLane::UploadLane(VnUploadTask* task) : worker_(task) { worker_.Start(&queue_); }

bool UploadLane::Add(const CoursewareInfo& info, const std::wstring& path) {
  // Only the window's thread pushes: below the capacity the push cannot wait.
  return queue_.Size() < UploadQueue::kCapacity && queue_.Push(UploadItem(info, path));
}

void UploadLane::End() { worker_.Stop(); }
