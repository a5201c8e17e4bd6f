#include "picture/decoder/PictureFit.h"

#include <algorithm>

bool PictureFit::IsDecodable(const QSize& stored) {
  if (!stored.isValid() || stored.isEmpty()) {
    return false;
  }
  const int64_t longer = std::max(stored.width(), stored.height());
  const int64_t shorter = std::min(stored.width(), stored.height());
  return longer * shorter <= kMaxStoredPixels && longer <= shorter * kMaxAspectRatio;
}

QSize PictureFit::PhotoSize(const QSize& stored) {
  if (stored.width() <= kMaxWidth && stored.height() <= kMaxHeight) {
    return stored;
  }
  const QSize scaled = stored.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio);
  return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

QSize PictureFit::ThumbnailSize(const QSize& stored) {
  const QSize cover = stored.scaled(kBoxWidth, kBoxHeight, Qt::KeepAspectRatioByExpanding);
  const QSize bound = Bound(Kind::kThumbnail);
  const QSize size = cover.boundedTo(bound) == cover ? cover : stored.scaled(bound, Qt::KeepAspectRatio);
  return QSize(std::max(1, size.width()), std::max(1, size.height()));
}

QSize PictureFit::SizeFor(Kind kind, const QSize& stored) {
  return kind == Kind::kPhoto ? PhotoSize(stored) : ThumbnailSize(stored);
}

QSize PictureFit::Bound(Kind kind) {
  return kind == Kind::kPhoto ? QSize(kMaxWidth, kMaxHeight) : QSize(kBoxWidth * kMaxBoxes, kBoxHeight * kMaxBoxes);
}

const char* PictureFit::Name(Kind kind) { return kind == Kind::kPhoto ? "photo" : "thumbnail"; }

bool PictureFit::FromName(const std::string& name, Kind& kind) {
  for (const Kind known : {Kind::kPhoto, Kind::kThumbnail}) {
    if (name == Name(known)) {
      kind = known;
      return true;
    }
  }
  return false;
}
