#pragma once

#include "phone/features/workqueue/WorkItemBase.h"

// Serves one connection of the phone's video stream (TCP 7994): every unit goes to the video
// display, key frames flagged. Runs on a work-queue thread; owns the connection's socket.
class RecorderWorkItem : public WorkItemBase {
 public:
  explicit RecorderWorkItem(int socket) : socket_(socket) {}
  void DoWork(void* threadParameter) override;

 private:
  int socket_;
};
