#include "platform/log/Logger.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace {

std::mutex g_loggerMutex;
bool g_loggerOpen = false;

unsigned FileSizeInMegabytes(unsigned maxFileSize) {
  if (maxFileSize <= 4096) {
    return std::max(1u, maxFileSize);
  }
  return std::max(1u, maxFileSize >> 20);
}

// Keeps the newest `keep - 1` logs of the program so that the one about to open makes `keep`.
void RemoveOldLogs(const std::string& folder, const std::string& name, unsigned keep) {
  namespace fs = std::filesystem;
  std::vector<fs::directory_entry> logs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_symlink(ec) && entry.is_regular_file(ec) && file.rfind(name + ".", 0) == 0) {
      logs.push_back(entry);
    }
  }
  if (keep == 0 || logs.size() < keep) {
    return;
  }
  std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
    std::error_code e1, e2;
    return a.last_write_time(e1) < b.last_write_time(e2);
  });
  for (size_t i = 0; i + keep - 1 < logs.size(); ++i) {
    fs::remove(logs[i].path(), ec);
  }
}

}  // namespace

bool InitLogger(const std::string& name, const std::string& folder, unsigned& maxFileSize,
                unsigned& maxFileCount) {
  std::lock_guard<std::mutex> lock(g_loggerMutex);
  if (g_loggerOpen) {
    return true;
  }
  if (!platform::KnownFolders::EnsurePrivateDirectory(folder)) {
    LOG(ERROR) << "InitLogger cannot create the log folder " << folder;
    return false;
  }
  RemoveOldLogs(folder, name, maxFileCount);
  FLAGS_max_log_size = FileSizeInMegabytes(maxFileSize);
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
  g_loggerOpen = true;
  return true;
}

void ReleaseLogger() {
  std::lock_guard<std::mutex> lock(g_loggerMutex);
  if (!g_loggerOpen) {
    return;
  }
  google::FlushLogFiles(google::GLOG_INFO);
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
