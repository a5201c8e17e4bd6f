#include "picture/decoding/ThumbnailCache.h"

#include <utility>

#include "picture/decoding/PictureDecoder.h"
#include "picture/decoding/PictureReader.h"
#include "picture/image/BitmapUtils.h"

ThumbnailCache::ThumbnailCache(std::size_t mostThumbnails, int64_t mostBytes)
    : mostThumbnails_(mostThumbnails), mostBytes_(mostBytes) {}

QImage ThumbnailCache::Make(const std::wstring& path) {
  QImage thumbnail = PictureReader::Read(path, PictureFit::Kind::kThumbnail);
  if (!thumbnail.isNull()) {
    // The EXIF turn is ours.
    BitmapUtils::RotateImage(thumbnail, BitmapUtils::GetImageRotationAngle(path));
  }
  return thumbnail;
}

bool ThumbnailCache::Known(const std::wstring& path) const {
  return thumbnails_.count(path) != 0 || making_.count(path) != 0;
}

void ThumbnailCache::Store(const std::wstring& path, QImage thumbnail, unsigned generation) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation != generation_) {
    return;
  }
  making_.erase(path);
  if (thumbnails_.count(path) != 0) {
    return;
  }
  bytes_ += thumbnail.sizeInBytes();
  order_.emplace_front(path, std::move(thumbnail));
  thumbnails_.emplace(path, order_.begin());
  while (order_.size() > 1 && (order_.size() > mostThumbnails_ || bytes_ > mostBytes_)) {
    bytes_ -= order_.back().second.sizeInBytes();
    thumbnails_.erase(order_.back().first);
    order_.pop_back();
  }
}

void ThumbnailCache::Load(const std::wstring& path) {
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thumbnails_.count(path) != 0) {
      return;
    }
    generation = generation_;
  }
  Store(path, Make(path), generation);
}

void ThumbnailCache::LoadLater(const std::wstring& path, QObject* receiver, std::function<void()> made) {
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Known(path)) {
      return;
    }
    making_.insert(path);
    generation = generation_;
  }
  PictureDecoder::RunLater(
      receiver, [this, path, generation] { Store(path, Make(path), generation); }, std::move(made));
}

QImage ThumbnailCache::Get(const std::wstring& path, int angle) {
  Load(path);
  std::optional<QImage> thumbnail = Find(path, angle);
  return thumbnail ? *thumbnail : QImage();
}

std::optional<QImage> ThumbnailCache::Find(const std::wstring& path, int angle) {
  QImage thumbnail;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = thumbnails_.find(path);
    if (found == thumbnails_.end()) {
      return std::nullopt;
    }
    order_.splice(order_.begin(), order_, found->second);
    thumbnail = found->second->second;
  }
  if (angle != 0) {
    BitmapUtils::RotateImage(thumbnail, angle);
  }
  return thumbnail;
}

void ThumbnailCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  thumbnails_.clear();
  order_.clear();
  bytes_ = 0;
  making_.clear();
  ++generation_;
}
