#include "platform/log/LogStderrLimit.h"

#include <cstdio>
#include <string>

namespace platform {

void LogStderrLimit::send(google::LogSeverity severity, const char* /*fullFilename*/, const char* baseFilename,
                          int line, const google::LogMessageTime& time, const char* message, size_t length) {
  uint64_t skipped = 0;
  if (severity != google::GLOG_ERROR || !limit_.Admit(skipped)) {
    return;
  }
  std::string text = ToString(severity, baseFilename, line, time, message, length);
  if (skipped > 0) {
    text += " (" + std::to_string(skipped) + " error lines left out before)";
  }
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
