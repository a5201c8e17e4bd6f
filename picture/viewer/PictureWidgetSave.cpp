#include <QFileInfo>
#include <QPainter>

#include <utility>

#include "core/gui/BitmapRegions.h"
#include "core/utils/UuidString.h"
#include "picture/decoding/PictureReader.h"
#include "picture/image/BitmapUtils.h"
#include "picture/viewer/PictureWidget.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

// The annotated copy of the picture widget's photo that the whiteboard program takes.

namespace {

// "Corvane/Picture" in the per-user temporary folder, else that folder itself; empty without one.
std::string AnnotatedPictureFolder() {
  const std::string temp = platform::KnownFolders::UserTemp();
  if (temp.empty()) {
    return temp;
  }
  const std::string folder = temp + "/Corvane/Picture";
  if (!platform::KnownFolders::EnsurePrivateDirectory(folder)) {
    CLOG(WARNING) << "failed to create folder in temp directory";
    return temp;
  }
  return folder;
}

}  // namespace

std::wstring PictureWidget::SaveAnnotatedPicture() {
  if (path_.empty() || !bitmap_) {
    return std::wstring();
  }
  // The photo as decoded for the widget, already upright by its EXIF orientation: saving decodes
  // nothing.
  QImage photo = *bitmap_;
  if (view_.ZoomTo(PictureViewGeometry::kMinZoom)) {
    ShowZoomChange();
  }
  const QRect source = PictureViewGeometry::ToQRect(view_.Destination());
  const QImage strokes =
      BitmapRegions::BitmapRegionToQImage(annotation_.Canvas(), annotation_.Canvas().rect(), true);
  BitmapUtils::RotateImage(photo, angle_);
  photo = PictureReader::Paintable(std::move(photo));
  if (!strokes.isNull() && !source.isEmpty()) {
    // The strokes at screen size are stretched over the photo at its own size.
    QPainter painter(&photo);
    painter.drawImage(photo.rect(), strokes, source);
  }
  const std::wstring uuid = CreateUuidString();
  const std::string folder = AnnotatedPictureFolder();
  if (uuid.empty() || folder.empty()) {
    CLOG(ERROR) << "no place for the annotated picture";
    return std::wstring();
  }
  const QString suffix = QFileInfo(QString::fromStdWString(path_)).suffix();
  const QString file = QString::fromStdString(folder) + QLatin1Char('/') + QString::fromStdWString(uuid) +
                       (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  if (!photo.save(file)) {
    CLOG(ERROR) << "failed to save " << file.toStdString();
    return std::wstring();
  }
  CLOG(INFO) << "saved " << file.toStdString();
  return file.toStdWString();
}
