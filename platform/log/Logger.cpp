#include "platform/log/Logger.h"

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/log/LogFileLimit.h"
#include "platform/log/LogStderrLimit.h"
#include "platform/paths/KnownFolders.h"

namespace {

std::mutex g_loggerMutex;
bool g_loggerOpen = false;
platform::LogStderrLimit* g_stderrLimit = nullptr;
int g_stderrThreshold = google::GLOG_ERROR;

unsigned FileSizeInMegabytes(unsigned maxFileSize) {
  if (maxFileSize <= 4096) {
    return std::max(1u, maxFileSize);
  }
  return std::max(1u, maxFileSize >> 20);
}

// The number of files kept: none given keeps as many as the total allows at a megabyte each.
unsigned FileCount(unsigned maxFileCount) {
  return maxFileCount == 0 ? kMaxLogMegabytes : std::min(maxFileCount, kMaxLogMegabytes);
}

}  // namespace

bool InitLogger(const std::string& name, const std::string& folder, unsigned& maxFileSize,
                unsigned& maxFileCount) {
  std::lock_guard<std::mutex> lock(g_loggerMutex);
  if (g_loggerOpen) {
    return true;
  }
  NameLocalTimeZone();
  if (!platform::KnownFolders::EnsurePrivateDirectory(folder)) {
    LOG(ERROR) << "InitLogger cannot create the log folder " << folder;
    return false;
  }
  maxFileCount = FileCount(maxFileCount);
  maxFileSize = std::min(FileSizeInMegabytes(maxFileSize), kMaxLogMegabytes / maxFileCount);
  const unsigned totalMegabytes = maxFileSize * maxFileCount;
  // Room for the file about to open.
  const uint64_t megabyte = 1 << 20;
  platform::LogFileLimit::RemoveOldLogs(
      folder, name,
      {(totalMegabytes - maxFileSize) * megabyte, maxFileSize * megabyte, platform::LogFileLimit::kMostFiles - 1},
      false);
  FLAGS_max_log_size = maxFileSize;
  FLAGS_logbuflevel = -1;
  FLAGS_stop_logging_if_full_disk = true;
  if (!google::IsGoogleLoggingInitialized()) {
    google::InitGoogleLogging(name.c_str());
  }
  // One file takes every severity from information up; its name says so, as crash reports look
  // for the newest information log.
  google::SetLogFilenameExtension(".info.log");
  google::SetLogDestination(google::GLOG_INFO, (folder + "/" + name + ".").c_str());
  google::SetLogDestination(google::GLOG_WARNING, "");
  google::SetLogDestination(google::GLOG_ERROR, "");
  google::SetLogDestination(google::GLOG_FATAL, "");
  google::base::SetLogger(google::GLOG_INFO, new platform::LogFileLimit(google::base::GetLogger(google::GLOG_INFO),
                                                                         folder, name, totalMegabytes, maxFileSize));
  // Error lines reach stderr at a bounded rate through the sink; glog itself copies only fatal ones.
  g_stderrThreshold = FLAGS_stderrthreshold;
  FLAGS_stderrthreshold = google::GLOG_FATAL;
  g_stderrLimit = new platform::LogStderrLimit();
  google::AddLogSink(g_stderrLimit);
  g_loggerOpen = true;
  return true;
}

void NameLocalTimeZone() {
  ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}

void ReleaseLogger() {
  std::lock_guard<std::mutex> lock(g_loggerMutex);
  if (!g_loggerOpen) {
    return;
  }
  google::FlushLogFiles(google::GLOG_INFO);
  google::RemoveLogSink(g_stderrLimit);
  delete g_stderrLimit;
  g_stderrLimit = nullptr;
  FLAGS_stderrthreshold = g_stderrThreshold;
  google::ShutdownGoogleLogging();
  g_loggerOpen = false;
}

void MlogHappened(int level, const char* text) {
  const char* line = text != nullptr ? text : "";
  if (level >= 3) {
    LOG(ERROR) << line;
  } else if (level == 2) {
    LOG(WARNING) << line;
  } else {
    LOG(INFO) << line;
  }
}
