#include "presenter/slideshow/DeckforgeExportImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"

bool DeckforgeExportImage::CheckFolder(const std::string& folder) {
  std::filesystem::path path(folder);
  std::error_code error;
  if (!path.is_absolute() || !std::filesystem::is_directory(path, error)) {
    CLOG(WARNING) << "export folder refused: not an absolute, existing folder: " << folder;
    return false;
  }
  for (const auto& part : path) {
    if (part == "..") {
      CLOG(WARNING) << "export folder refused: it climbs with \"..\": " << folder;
      return false;
    }
  }
  return true;
}

bool DeckforgeExportImage::SourcePath(const std::string& folder, int slide, std::string& path) {
  std::filesystem::path joined;
  if (!CheckFolder(folder) || !platform::SafePath::Join(folder, std::to_string(slide) + ".jpg", joined)) {
    CLOG(WARNING) << "export of slide " << slide << " refused: it leads out of " << folder;
    return false;
  }
  path = joined.string();
  return true;
}

bool DeckforgeExportImage::Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

QImage DeckforgeExportImage::Load(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    CLOG(WARNING) << "export " << path << " cannot be opened";
    return {};
  }
  struct stat info {};
  QByteArray bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes) {
    bytes.resize(static_cast<int>(info.st_size));
    ssize_t got = 0;
    while (got < info.st_size) {
      ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(info.st_size - got));
      if (n <= 0) break;
      got += n;
    }
    bytes.resize(static_cast<int>(got));
  } else {
    CLOG(WARNING) << "export " << path << " refused: not a plain file of at most " << kMaxFileBytes << " bytes";
  }
  ::close(fd);
  if (bytes.isEmpty()) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
    CLOG(WARNING) << "export " << path << " refused: " << size.width() << " x " << size.height() << " pixels";
    return {};
  }
  return reader.read();
}
