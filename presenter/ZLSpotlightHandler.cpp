#include "presenter/ZLSpotlightHandler.h"

#include "platform/log/Log.h"

void ZLSpotlightHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
