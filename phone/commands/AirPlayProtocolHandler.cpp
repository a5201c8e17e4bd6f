#include "phone/commands/AirPlayProtocolHandler.h"

#include "platform/log/Log.h"

void AirPlayProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
