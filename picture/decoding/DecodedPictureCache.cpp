#include "picture/decoding/DecodedPictureCache.h"

namespace {

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

}  // namespace

DecodedPictureCache::Key DecodedPictureCache::KeyOf(const std::wstring& path, const struct stat& file,
                                                    PictureFit::Kind kind) {
  return Key{path, file.st_dev, file.st_ino, file.st_size, Nanoseconds(file.st_mtim), Nanoseconds(file.st_ctim), kind};
}

std::optional<DecodedPictureCache::Entry> DecodedPictureCache::Find(const Key& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void DecodedPictureCache::Store(const Key& key, Entry entry) {
  const int64_t bytes = entry.picture.sizeInBytes();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto known = entries_.find(key);
  if (known != entries_.end()) {
    bytes_ -= known->second->second.picture.sizeInBytes();
    order_.erase(known->second);
    entries_.erase(known);
  }
  order_.emplace_front(key, std::move(entry));
  entries_[key] = order_.begin();
  bytes_ += bytes;
  // The newest stays even alone above the bound: it is what is shown.
  while (order_.size() > 1 && (bytes_ > kMaxBytes || order_.size() > kMaxEntries)) {
    bytes_ -= order_.back().second.picture.sizeInBytes();
    entries_.erase(order_.back().first);
    order_.pop_back();
  }
}
