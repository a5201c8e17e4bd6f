#pragma once

#include <QImage>
#include <QRect>

// Small image operations shared by the picture views and the screen annotation window. Free of
// state; any thread.
class BitmapUtils {
 public:
  // The part of a 32-bit `bitmap` inside `region` as a straight-alpha ARGB32 image. A pixel with
  // alpha 0 but a colour is made opaque. Unless `keepTransparent`, every other pixel gets the
  // lowest alpha bit set, so a fully transparent one still catches the mouse. The region is cut
  // to the bitmap; a region outside it, or a bitmap that is not 32-bit, gives a null image.
  static QImage BitmapRegionToQImage(const QImage& bitmap, const QRect& region, bool keepTransparent);
};
