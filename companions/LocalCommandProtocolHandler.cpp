#include "companions/LocalCommandProtocolHandler.h"

#include "platform/log/Log.h"

bool LocalCommandProtocolHandler::Start(ReceivedPacketQueue* queue, int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}

void LocalCommandProtocolHandler::NotifyStatusChanged() { CLOG(WARNING) << "not available"; }

void LocalCommandProtocolHandler::SendStatusWithError(int errorCode) { CLOG(WARNING) << "not available"; }
