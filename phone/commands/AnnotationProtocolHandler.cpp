#include "phone/commands/AnnotationProtocolHandler.h"

#include "platform/log/Log.h"

void AnnotationProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void AnnotationProtocolHandler::HandleBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
}
