#include "companions/VNRemoteProtocolHandler.h"

#include "platform/log/Log.h"

void VNRemoteProtocolHandler::ProcessCommand(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
