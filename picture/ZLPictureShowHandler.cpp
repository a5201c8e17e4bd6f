#include "picture/ZLPictureShowHandler.h"

#include "platform/log/Log.h"

void ZLPictureShowHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
