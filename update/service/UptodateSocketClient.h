#pragma once

#include <string>

#include "update/service/UptodateClientBase.h"

// The client by which this service, as a lower update service, talks to an upper one. The socket
// transport to the upper service is not built yet: both calls log "not available" and fail, so a
// cycle always asks the cloud.
class UptodateSocketClient : public UptodateClientBase {
 public:
  explicit UptodateSocketClient(std::string configFilePath) : UptodateClientBase(std::move(configFilePath)) {}

  bool Init() override;
  bool SendBytes(const char* data, size_t length, const std::string& commandId) override;
};
