#pragma once

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The recordings of a folder as the phone lists them: files whose name holds ".mp4", newest first
// by creation time (the change time where the file system keeps no creation time). Stateless; any
// thread.
class RecordingList {
 public:
  struct Entry {
    std::string name;     // UTF-8
    int64_t createdNs;    // since the epoch
    uint64_t size;
  };

  static std::vector<Entry> Read(const std::filesystem::path& folder);
  // "500B", "2.0KB", "1.5MB": whole bytes below 1 KiB, else KiB or MiB with one decimal.
  static std::string SizeText(uint64_t size);
  // The UTC day of `createdNs` as "2026-12-13".
  static std::string DateText(int64_t createdNs);
  // The "record_list" array; null when there is no entry.
  static Json::Value ToJson(const std::vector<Entry>& entries);
};
