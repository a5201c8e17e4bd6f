#include "phone/input/InputProtocolHandler.h"

#include "platform/log/Log.h"

int InputProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
  return -1;
}

int InputProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
  return -1;
}
