#include "update/service/UptodateSocketClient.h"

#include "platform/log/Log.h"

bool UptodateSocketClient::Init() {
  CLOG(WARNING) << "connection to an upper update service not available";
  return false;
}

bool UptodateSocketClient::SendBytes(const char*, size_t, const std::string&) {
  CLOG(WARNING) << "connection to an upper update service not available";
  return false;
}
