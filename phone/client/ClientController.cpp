#include "phone/client/ClientController.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <chrono>
#include <mutex>

#include "platform/log/Log.h"

void ClientController::UpdateLastBeat() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  lastBeat_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string ClientController::NewSessionId() {
  std::string id;
  try {
    boost::uuids::random_generator generator;
    id = boost::uuids::to_string(generator());
  } catch (const std::exception& error) {
    CLOG(ERROR) << "session id not made: " << error.what();
  }
  std::unique_lock<std::shared_mutex> lock(fieldLock_);
  sessionId_ = id;
  return id;
}

std::string ClientController::GetSessionId() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return sessionId_;
}

std::string ClientController::GetClientIp() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return clientIp_;
}

bool ClientController::IsClientConnected() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return !clientIp_.empty() && !guid_.empty();
}
