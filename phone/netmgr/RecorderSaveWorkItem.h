#pragma once

#include <cstdint>

#include "phone/workqueue/WorkItemBase.h"

class ZLNetworkManager;

// Saves one recording connection: the units' bytes go into a new raw H.264 file in the
// recording folder, which is remuxed into MP4 when the phone closes or falls silent. Runs on a
// work-queue thread; owns the connection's socket.
class RecorderSaveWorkItem : public WorkItemBase {
 public:
  RecorderSaveWorkItem(ZLNetworkManager* manager, int socket, uint64_t generation)
      : manager_(manager), socket_(socket), generation_(generation) {}
  void DoWork(void* threadParameter) override;

 private:
  ZLNetworkManager* manager_;
  int socket_;
  uint64_t generation_;
};
