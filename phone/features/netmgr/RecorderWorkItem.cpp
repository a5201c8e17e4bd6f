#include "phone/features/netmgr/RecorderWorkItem.h"

#include <unistd.h>

#include <vector>

#include "phone/features/netmgr/StreamUnit.h"
#include "platform/log/Log.h"

void RecorderWorkItem::DoWork(void*) {
  if (!sink_) {
    CLOG(ERROR) << "no video display was given; stream closed";
    ::close(socket_);
    return;
  }
  uint64_t units = 0;
  for (;;) {
    std::vector<uint8_t> unit;
    uint32_t length = 0;
    const StreamUnit::ReadResult result = StreamUnit::Read(socket_, unit, length);
    if (result == StreamUnit::ReadResult::kTooLong) {
      CLOG(ERROR) << "stream unit of " << length << " bytes is longer than allowed; stream closed";
      break;
    }
    if (result == StreamUnit::ReadResult::kNoMemory) {
      CLOG(ERROR) << "Failed to allocate memory. Required size is " << length;
      break;
    }
    if (result != StreamUnit::ReadResult::kUnit) {
      break;
    }
    const bool keyFrame = StreamUnit::IsKeyFrame(unit);
    if (sink_(std::move(unit), keyFrame) == 0) {
      // The player has stopped: nothing would take the rest of the stream.
      CLOG(INFO) << "video display stopped; stream closed";
      break;
    }
    ++units;
  }
  CLOG(INFO) << "video stream ended after " << units << " units";
  ::close(socket_);
}
