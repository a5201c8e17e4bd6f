#include "picture/PictureViewerProtocolHandler.h"

#include "platform/log/Log.h"

void PictureViewerProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void PictureViewerProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
}
