#include "media/RecordingList.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kNsPerSecond = 1000000000;

bool CreationTime(const fs::path& path, int64_t& ns) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0) {
    return false;
  }
  const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_mtime;
  ns = static_cast<int64_t>(stamp.tv_sec) * kNsPerSecond + stamp.tv_nsec;
  return true;
}

}  // namespace

std::vector<RecordingList::Entry> RecordingList::Read(const fs::path& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // A name that is no exact UTF-8 could not be sent to the phone, nor named by it again.
    const std::string name = platform::TextCodec::PathToUtf8(it->path().filename());
    if (name.find(".mp4") == std::string::npos || !it->is_regular_file(error)) {
      continue;
    }
    Entry entry{name, 0, 0};
    entry.size = it->file_size(error);
    if (error || !CreationTime(it->path(), entry.createdNs)) {
      CLOG(WARNING) << "cannot read " << name << "; left out of the list";
      error.clear();
      continue;
    }
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.createdNs > b.createdNs; });
  return entries;
}

std::string RecordingList::SizeText(uint64_t size) {
  char text[64];
  if (size <= 1023) {
    std::snprintf(text, sizeof text, "%lluB", static_cast<unsigned long long>(size));
  } else if (size >= 1048576) {
    std::snprintf(text, sizeof text, "%0.1fMB", static_cast<double>(size) / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%0.1fKB", static_cast<double>(size) / 1024.0);
  }
  return text;
}

std::string RecordingList::DateText(int64_t createdNs) {
  const std::time_t seconds = static_cast<std::time_t>(createdNs / kNsPerSecond);
  std::tm day{};
  ::gmtime_r(&seconds, &day);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return text;
}

Json::Value RecordingList::ToJson(const std::vector<Entry>& entries) {
  Json::Value list;
  for (const Entry& entry : entries) {
    Json::Value item;
    item["record_name"] = entry.name;
    item["record_time"] = DateText(entry.createdNs);
    item["record_size"] = SizeText(entry.size);
    list.append(item);
  }
  return list;
}
