#include "media/ZLRecorderActionProcessor.h"

#include "platform/log/Log.h"

void ZLRecorderActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
