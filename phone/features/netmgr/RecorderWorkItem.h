#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/net/ConnectionGate.h"
#include "phone/features/workqueue/WorkItemBase.h"

// Serves one connection of the phone's video stream (TCP 7994): every unit goes to the sink (the
// video display), key frames flagged. Runs on a work-queue thread; owns the connection's socket and
// its place at the port, given up with the item.
class RecorderWorkItem : public WorkItemBase {
 public:
  // Takes one unit; 0 when the player has stopped and nothing would take the rest.
  using StreamSink = std::function<int(std::vector<uint8_t> unit, bool keyFrame)>;

  RecorderWorkItem(int socket, StreamSink sink, std::unique_ptr<ConnectionGate::Ticket> place = nullptr)
      : socket_(socket), sink_(std::move(sink)), place_(std::move(place)) {}
  void DoWork(void* threadParameter) override;

 private:
  int socket_;
  StreamSink sink_;
  std::unique_ptr<ConnectionGate::Ticket> place_;
};
