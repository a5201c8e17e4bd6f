#pragma once

#include <QImage>
#include <QRect>

// Copies of a part of a drawing bitmap: the screen annotation window's shape, a picture's strokes to
// save. Free of state; any thread. A "bitmap" is a QImage: both the drawing bitmap and
// the device bitmap of a back buffer.
class BitmapRegions {
 public:
  // The part of a 32-bit `bitmap` inside `region` as a straight-alpha ARGB32 image. A pixel with
  // alpha 0 but a colour is made opaque. Unless `keepTransparent`, every other pixel gets the
  // lowest alpha bit set, so a fully transparent one still catches the mouse. The region is cut
  // to the bitmap; a region outside it, or a bitmap that is not 32-bit, gives a null image.
  static QImage BitmapRegionToQImage(const QImage& bitmap, const QRect& region, bool keepTransparent);
  // The part of a 32-bit device bitmap inside `region` as an ARGB32 image whose words are the
  // bitmap's own, alpha byte included. The region is cut to the bitmap; a region outside it, or a
  // bitmap that is not 32-bit, gives a null image.
  static QImage HBitmapRegionToQImage(const QImage& deviceBitmap, const QRect& region);
};
