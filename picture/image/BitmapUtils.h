#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>

// Small image operations shared by the picture views and the screen annotation window. Free of
// state; any thread. A "bitmap" is a QImage: both the drawing bitmap and the device bitmap of a
// back buffer.
class BitmapUtils {
 public:
  // The EXIF orientation of the photo file at `path`; 0 when it has none or cannot be read (one log
  // line: ERROR when the file cannot be read, WARNING with the parse code when it holds no valid EXIF).
  // Reads the EXIF block and the file's end, never the whole file.
  static uint16_t GetImageExifOrientation(const std::wstring& path);
  // The clockwise angle that turns the photo at `path` upright: 180, 90, 270 or 0. Mirrored
  // orientations give 0.
  static int GetImageRotationAngle(const std::wstring& path);
  // Turns `bitmap` clockwise by 0, 90, 180 or 270 degrees; any other angle leaves it and gives false.
  static bool RotateBitmap(QImage& bitmap, int angle);
  // Replaces `image` by its copy turned by `angle` degrees, without smoothing; 0 leaves it.
  static void RotateImage(QImage& image, int angle);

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
