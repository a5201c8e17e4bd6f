#include "companions/LocalTcpCommandServer.h"

#include "platform/log/Log.h"

bool LocalTcpCommandServer::Init(ReceivedPacketQueue* queue, int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}

std::string LocalTcpCommandServer::GetPeerName() {
  CLOG(WARNING) << "not available";
  return std::string();
}

bool LocalTcpCommandServer::Response(int requestId, const std::string& json) {
  CLOG(WARNING) << "not available";
  return false;
}
