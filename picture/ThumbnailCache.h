#pragma once

#include <QImage>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class QObject;

// The preview strip's thumbnails, one per picture file, read once: scaled so that they cover the
// strip's thumbnail box (PictureFit::ThumbnailSize) and turned upright by the file's EXIF
// orientation. A file that cannot be read, or that PictureReader refuses, keeps a null thumbnail.
// The GUI thread asks for them with Find and LoadLater, which make them on a decoding thread; the
// lock is never held while a file is decoded. Reached through Singleton<ThumbnailCache>::Instance; any thread.
class ThumbnailCache {
 public:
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

  std::mutex mutex_;
  std::map<std::wstring, QImage> thumbnails_;
  std::set<std::wstring> making_;
  // Counts Clear calls: a thumbnail begun before one is not kept.
  unsigned generation_ = 0;
};
