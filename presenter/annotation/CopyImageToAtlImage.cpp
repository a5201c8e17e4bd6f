#include "presenter/annotation/CopyImageToAtlImage.h"

#include <QImage>

bool CopyImageToAtlImage(const QImage& source, QImage& destination) {
  if (source.isNull()) {
    return false;
  }
  destination = source.copy();
  return !destination.isNull();
}
