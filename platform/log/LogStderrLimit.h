#pragma once

#include <glog/logging.h>

#include <chrono>

#include "platform/log/LogRateLimit.h"

namespace platform {

// The error lines of a program's log also go to its standard error, which nothing else bounds (a
// desktop session's error file, the journal): at most kLinesPerSecond of them a second, the next
// one written saying how many were left out. glog itself writes fatal lines there. glog calls it
// on the logging thread under its own lock: it logs nothing itself.
class LogStderrLimit : public google::LogSink {
 public:
  static constexpr int kLinesPerSecond = 5;

  using google::LogSink::send;
  void send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename, int line,
            const google::LogMessageTime& time, const char* message, size_t length) override;

 private:
  LogRateLimit limit_{kLinesPerSecond, std::chrono::seconds(1)};
};

}  // namespace platform
