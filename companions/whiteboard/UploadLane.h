#pragma once

#include "companions/whiteboard/UploadQueue.h"
#include "companions/whiteboard/UploadWorker.h"
#include "picture/blackboard/BoardPhotoUploads.h"

class VnUploadTask;

// A board photo window's uploads: its queue and the worker that hands each item to the upload
// task (the process-wide one without a task of its own), from made until ended or destroyed.
class UploadLane : public BoardPhotoUploads {
 public:
  explicit UploadLane(VnUploadTask* task = nullptr);

  bool Add(const CoursewareInfo& info, const std::wstring& path) override;
  void End() override;

 private:
  UploadQueue queue_;
  UploadWorker worker_;
};
