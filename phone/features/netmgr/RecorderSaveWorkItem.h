#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/net/ConnectionGate.h"
#include "phone/features/workqueue/WorkItemBase.h"

// Saves one recording connection: the units' bytes go into a new raw H.264 file in `folder`, and
// the receiver that queued it hears of the file and of the end, when the phone closes or falls
// silent. Runs on a work-queue thread; owns the connection's socket and its place at the port,
// given up with the item.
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

  // What a recording leaves free on its disk: the rest of the PC, and the remux beside the raw
  // file, need room too.
  static constexpr uint64_t kKeepFree = 64u * 1024u * 1024u;

  // The recording stops, and what was saved is kept, before a unit would leave less than `keepFree`
  // bytes free on the folder's disk, or when a write fails.
  RecorderSaveWorkItem(Events events, int socket, std::filesystem::path folder,
                       std::unique_ptr<ConnectionGate::Ticket> place = nullptr, uint64_t keepFree = kKeepFree)
      : events_(std::move(events)),
        socket_(socket),
        folder_(std::move(folder)),
        keepFree_(keepFree),
        place_(std::move(place)) {}
  void DoWork(void* threadParameter) override;

 private:
  // True when the folder's disk holds `bytes` more and still keeps its margin free.
  bool HasRoomFor(uint64_t bytes) const;

  Events events_;
  int socket_;
  std::filesystem::path folder_;
  uint64_t keepFree_;
  std::unique_ptr<ConnectionGate::Ticket> place_;
};
