#pragma once

#include <filesystem>
#include <functional>

#include "phone/features/workqueue/WorkItemBase.h"

// Saves one recording connection: the units' bytes go into a new raw H.264 file in `folder`, and
// the receiver that queued it hears of the file and of the end, when the phone closes or falls
// silent. Runs on a work-queue thread; owns the connection's socket.
class RecorderSaveWorkItem : public WorkItemBase {
 public:
  // What the item tells the receiver that queued it, on the work-queue thread.
  struct Events {
    // The raw file the recording is being saved into.
    std::function<void(const std::filesystem::path& raw)> saving;
    // The connection has ended: no other is accepted on the recording's port.
    std::function<void()> connectionEnded;
    // The recording has ended; `received` is false when no raw file could be made.
    std::function<void(const std::filesystem::path& raw, bool received)> ended;
  };

  RecorderSaveWorkItem(Events events, int socket, std::filesystem::path folder)
      : events_(std::move(events)), socket_(socket), folder_(std::move(folder)) {}
  void DoWork(void* threadParameter) override;

 private:
  Events events_;
  int socket_;
  std::filesystem::path folder_;
};
