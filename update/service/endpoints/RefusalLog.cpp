#include "update/service/endpoints/RefusalLog.h"

#include <chrono>
#include <cstdint>

#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"

namespace {

platform::LogRateLimit& Limit() {
  static platform::LogRateLimit limit(1, std::chrono::seconds(1));
  return limit;
}

}  // namespace

void RefusalLog::Note(const std::string& what) {
  uint64_t notLogged = 0;
  if (Limit().Admit(notLogged)) {
    CLOG(WARNING) << what << (notLogged ? " (" + std::to_string(notLogged) + " more refused since the last line)" : "");
  }
}
