#pragma once

#include <QImage>

#include <cstdint>
#include <string>

// A photo's EXIF orientation and the right-angle turns that set it upright, for the picture views.
// Free of state; any thread. A "bitmap" is a QImage.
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
};
