#pragma once

#include <cstdint>
#include <filesystem>

// What a recording connection's work item tells the receiver that queued it: the raw file it
// saves into, that the listening port may close, and the connection's end. Called on the
// work-queue thread.
class RecordingSaveSink {
 public:
  virtual ~RecordingSaveSink() = default;

  // The recording being saved by a work item of recording `generation`.
  virtual void SetCurrentRecording(uint64_t generation, const std::filesystem::path& raw) = 0;
  // Recording `generation` ended: `received` is false when no raw file could be made.
  virtual void RecordingEnded(uint64_t generation, const std::filesystem::path& raw, bool received) = 0;
  // The recording's connection has ended: no other is accepted on its port.
  virtual void CloseRecordingListener() = 0;
};
