#include "picture/viewer/PictureFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/log/Log.h"

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

}  // namespace

PictureFileCopy::Result PictureFileCopy::CopyOver(const QString& source, const QString& target) {
  const QString sourcePath = QFileInfo(source).canonicalFilePath();
  const QFileInfo targetInfo(target);
  if (!sourcePath.isEmpty() && targetInfo.exists() && targetInfo.canonicalFilePath() == sourcePath) {
    CLOG(INFO) << "the photo is its own target: nothing to copy";
    return Result::kSameFile;
  }
  QFile in(source);
  if (!QDir().mkpath(targetInfo.absolutePath()) || !in.open(QIODevice::ReadOnly)) {
    CLOG(WARNING) << "cannot copy " << source.toStdString() << " to " << target.toStdString();
    return Result::kFailed;
  }
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) {
    CLOG(WARNING) << "cannot write " << target.toStdString() << ": " << out.errorString().toStdString();
    return Result::kFailed;
  }
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kCopyChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      break;
    }
    out.write(chunk);
  }
  if (!out.commit()) {
    CLOG(WARNING) << "the copy to " << target.toStdString() << " failed; the old file stays";
    return Result::kFailed;
  }
  return Result::kCopied;
}
