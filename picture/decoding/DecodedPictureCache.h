#pragma once

#include <sys/stat.h>

#include <QImage>

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "picture/decoder/PictureFit.h"

// The pictures decoded lately, so that a file shown again is not decoded again: by the file's
// identity (its path, device and inode, size, and modification and change times, as the open file
// tells them) and the kind asked for. A refusal is kept too, as a null picture with its reason. At
// most kMaxBytes of pixels in kMaxEntries entries; the least recently used goes first. Any thread.
class DecodedPictureCache {
 public:
  static constexpr int64_t kMaxBytes = int64_t{128} << 20;
  static constexpr std::size_t kMaxEntries = 32;

  struct Key {
    std::wstring path;
    dev_t device;
    ino_t inode;
    off_t size;
    int64_t modified;
    int64_t changed;
    PictureFit::Kind kind;

    bool operator<(const Key& other) const {
      return std::tie(path, device, inode, size, modified, changed, kind) <
             std::tie(other.path, other.device, other.inode, other.size, other.modified, other.changed, other.kind);
    }
  };
  struct Entry {
    QImage picture;
    // Why it was not decoded; empty when it was.
    std::string refusal;
  };

  static Key KeyOf(const std::wstring& path, const struct stat& file, PictureFit::Kind kind);

  std::optional<Entry> Find(const Key& key);
  void Store(const Key& key, Entry entry);

 private:
  using Order = std::list<std::pair<Key, Entry>>;

  std::mutex mutex_;
  // Most recently used first.
  Order order_;
  std::map<Key, Order::iterator> entries_;
  int64_t bytes_ = 0;
};
