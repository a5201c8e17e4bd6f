#include "phone/vnslide/VNSlideProtocolHandler.h"

#include "platform/log/Log.h"

void VNSlideProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
