#include "update/service/apps/AppDownloadTable.h"

#include <map>
#include <mutex>

namespace {

struct DownloadEntry {
  std::chrono::steady_clock::time_point changed;
  bool downloading = false;
};

std::mutex tableMutex;
std::map<std::string, DownloadEntry> appDownloadTable;
AppDownloadTable::Clock tableClock;

std::chrono::steady_clock::time_point Now() { return tableClock ? tableClock() : std::chrono::steady_clock::now(); }

}  // namespace

void AppDownloadTable::SetAppDownloading(const std::string& appKey, bool downloading) {
  if (appKey.empty()) {
    return;
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  appDownloadTable[appKey] = DownloadEntry{Now(), downloading};
}

bool AppDownloadTable::IsAppDownloading(const std::string& appKey) {
  if (appKey.empty()) {
    return true;
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  const auto entry = appDownloadTable.find(appKey);
  if (entry == appDownloadTable.end()) {
    return false;
  }
  return Now() - entry->second.changed < kBusyAfterChange || entry->second.downloading;
}

void AppDownloadTable::SetClock(Clock clock) {
  std::lock_guard<std::mutex> lock(tableMutex);
  tableClock = std::move(clock);
}
