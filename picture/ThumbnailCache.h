#pragma once

#include <QImage>

#include <map>
#include <mutex>
#include <string>

// The preview strip's thumbnails, one per picture file, read once: scaled so that they cover the
// strip's thumbnail box and turned upright by the file's EXIF orientation. A file that cannot be
// read, or that PictureReader refuses, keeps a null thumbnail. Reached through
// Singleton<ThumbnailCache>::Instance; any thread.
class ThumbnailCache {
 public:
  static constexpr int kBoxWidth = 174;
  static constexpr int kBoxHeight = 98;

  // Makes the thumbnail of `path` unless it is cached.
  void Load(const std::wstring& path);
  // A copy of the thumbnail of `path`, turned further by `angle` degrees.
  QImage Get(const std::wstring& path, int angle);
  void Clear();

 private:
  // Decoded through PictureReader, scaled down while decoding where the format can.
  static QImage Make(const std::wstring& path);

  std::mutex mutex_;
  std::map<std::wstring, QImage> thumbnails_;
};
