#include "phone/commands/AndroidMirrorProtocolHandler.h"

#include "platform/log/Log.h"

void AndroidMirrorProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void AndroidMirrorProtocolHandler::Stop() { CLOG(WARNING) << "not available"; }
