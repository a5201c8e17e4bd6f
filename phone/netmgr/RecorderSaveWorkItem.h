#pragma once

#include <cstdint>
#include <filesystem>

#include "phone/workqueue/WorkItemBase.h"

class RecordingSaveSink;

// Saves one recording connection: the units' bytes go into a new raw H.264 file in `folder`, and
// `sink` hears of the file and of the end, when the phone closes or falls silent. Runs on a
// work-queue thread; owns the connection's socket.
class RecorderSaveWorkItem : public WorkItemBase {
 public:
  RecorderSaveWorkItem(RecordingSaveSink* sink, int socket, uint64_t generation, std::filesystem::path folder)
      : sink_(sink), socket_(socket), generation_(generation), folder_(std::move(folder)) {}
  void DoWork(void* threadParameter) override;

 private:
  RecordingSaveSink* sink_;
  int socket_;
  uint64_t generation_;
  std::filesystem::path folder_;
};
