#include "picture/decoding/PictureReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include "picture/decoding/DecodedPictureCache.h"
#include "picture/decoding/PictureDecodePool.h"
#include "platform/log/Log.h"

namespace {

DecodedPictureCache& Cache() {
  static auto* cache = new DecodedPictureCache();
  return *cache;
}

// Opened without following a FIFO's wait, and kept open for the helper to read.
class PictureFile {
 public:
  explicit PictureFile(const std::wstring& path)
      : descriptor_(::open(QFile::encodeName(QString::fromStdWString(path)).constData(),
                           O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~PictureFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  int Descriptor() const { return descriptor_; }

 private:
  const int descriptor_;
};

void LogOutcome(const DecodeOutcome& outcome) {
  switch (outcome.ending) {
    case DecodeOutcome::Ending::kDecoded:
      if (outcome.image.size() != outcome.stored) {
        CLOG(INFO) << "picture " << outcome.stored.width() << "x" << outcome.stored.height() << " decoded at "
                   << outcome.image.width() << "x" << outcome.image.height();
      }
      break;
    case DecodeOutcome::Ending::kRefused:
      CLOG(WARNING) << "picture not shown: " << outcome.detail;
      break;
    default:
      CLOG(WARNING) << "picture not shown, its decoding was ended: " << outcome.detail;
      break;
  }
}

}  // namespace

QImage PictureReader::Read(const std::wstring& path, PictureFit::Kind kind, int giveUp) {
  const PictureFile file(path);
  struct stat info {};
  if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &info) != 0) {
    CLOG(WARNING) << "unreadable picture: " << std::strerror(errno);
    return QImage();
  }
  if (!S_ISREG(info.st_mode)) {
    CLOG(WARNING) << "picture refused: not a plain file";
    return QImage();
  }
  if (info.st_size > PictureFit::kMaxFileBytes) {
    CLOG(WARNING) << "picture file of " << info.st_size << " bytes refused: more than " << PictureFit::kMaxFileBytes;
    return QImage();
  }
  const DecodedPictureCache::Key key = DecodedPictureCache::KeyOf(path, info, kind);
  if (const std::optional<DecodedPictureCache::Entry> known = Cache().Find(key)) {
    if (known->picture.isNull()) {
      CLOG(WARNING) << "picture not shown, as before: " << known->refusal;
    }
    return known->picture;
  }
  const DecodeOutcome outcome = PictureDecodePool::Shared().Decode(
      file.Descriptor(), QFileInfo(QString::fromStdWString(path)).suffix(), kind, giveUp);
  LogOutcome(outcome);
  if (outcome.Lasting()) {
    Cache().Store(key, {outcome.image, outcome.image.isNull() ? outcome.detail : std::string()});
  }
  return outcome.image;
}

QImage PictureReader::Paintable(QImage image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}
