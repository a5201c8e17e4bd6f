#pragma once

#include <QImage>

#include <string>

#include "picture/decoder/PictureFit.h"

// Reads a picture file as it is stored, without its EXIF turn, at the size PictureFit gives for
// the kind asked. Every picture a window shows, the preview strip's thumbnails and the picture
// show's photos are read here, so that one set of bounds holds for them all, whatever the file
// says of itself: a file that is not a plain file of at most PictureFit::kMaxFileBytes is not
// read; any other is decoded in a helper process of the pool (PictureDecodePool), whose limits
// bound what decoding it costs and whose end nothing else waits for. A file read before, unchanged,
// is not decoded again (DecodedPictureCache). Any thread; it blocks, so not the GUI thread's.
class PictureReader {
 public:
  // The decoded picture, paintable (RGB32 or ARGB32 premultiplied); a null image (one log line)
  // when the file cannot be decoded or is refused, or once `giveUp` (-1: never) is readable.
  static QImage Read(const std::wstring& path, PictureFit::Kind kind = PictureFit::Kind::kPhoto, int giveUp = -1);
  // `image` in a 32-bit format that QPainter draws fast and draws onto.
  static QImage Paintable(QImage image);
};
