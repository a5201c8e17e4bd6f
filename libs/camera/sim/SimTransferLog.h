#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every transfer the simulated cameras saw, in order, for the control's "log".
class SimTransferLog {
 public:
  struct Entry {
    // "get", "set", "info", "default", "range", "property_get", "property_set"
    std::string call;
    std::size_t device = 0;
    uint32_t control = 0;  // the control, or the property number
    std::string bytes;     // extension-unit transfers: the bytes in hexadecimal
    std::string page;      // properties: "video" or "camera"
    int32_t value = 0;
    int32_t flags = 0;
    bool done = false;
  };

  void Add(Entry entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }
  // The entries from `first` on.
  Json::Value ToJson(std::size_t first) const;

 private:
  std::vector<Entry> entries_;
};
