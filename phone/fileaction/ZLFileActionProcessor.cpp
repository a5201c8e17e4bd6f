#include "phone/fileaction/ZLFileActionProcessor.h"

#include "platform/log/Log.h"

int ZLFileActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
  return -1;
}
