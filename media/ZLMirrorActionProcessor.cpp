#include "media/ZLMirrorActionProcessor.h"

#include "platform/log/Log.h"

void ZLMirrorActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
