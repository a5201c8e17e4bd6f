#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

class QObject;

// The preview strip's thumbnails, one per picture file, read once: scaled so that they cover the
// strip's thumbnail box (PictureFit::ThumbnailSize) and turned upright by the file's EXIF
// orientation. A file that cannot be read, or that PictureReader refuses, keeps a null thumbnail.
// At most kMostThumbnails of them and kMostBytes of pixels (a thumbnail of a long thin picture is
// large): the least recently used goes first and is made again when asked for.
// The GUI thread asks for them with Find and LoadLater, which make them on a decoding thread; the
// lock is never held while a file is decoded. Reached through Singleton<ThumbnailCache>::Instance; any thread.
class ThumbnailCache {
 public:
  static constexpr std::size_t kMostThumbnails = 64;
  static constexpr int64_t kMostBytes = int64_t{32} << 20;

  explicit ThumbnailCache(std::size_t mostThumbnails = kMostThumbnails, int64_t mostBytes = kMostBytes);

  // Makes the thumbnail of `path` on the calling thread unless it is cached.
  void Load(const std::wstring& path);
  // Makes it on a decoding thread unless it is cached or being made; `made` follows on the GUI
  // thread unless `receiver` is gone (or null). Called on the GUI thread.
  void LoadLater(const std::wstring& path, QObject* receiver, std::function<void()> made);
  // A copy of the thumbnail of `path`, turned further by `angle` degrees; made here if need be.
  QImage Get(const std::wstring& path, int angle);
  // The same without making it: nothing while it is not made.
  std::optional<QImage> Find(const std::wstring& path, int angle);
  // Forgets every thumbnail, also those being made.
  void Clear();

 private:
  // Decoded through PictureReader at the thumbnail's size.
  static QImage Make(const std::wstring& path);
  // Under the lock: whether `path` is cached or being made.
  bool Known(const std::wstring& path) const;
  void Store(const std::wstring& path, QImage thumbnail, unsigned generation);

  using Order = std::list<std::pair<std::wstring, QImage>>;

  const std::size_t mostThumbnails_;
  const int64_t mostBytes_;
  std::mutex mutex_;
  // Most recently used first.
  Order order_;
  std::map<std::wstring, Order::iterator> thumbnails_;
  int64_t bytes_ = 0;
  std::set<std::wstring> making_;
  // Counts Clear calls: a thumbnail begun before one is not kept.
  unsigned generation_ = 0;
};
