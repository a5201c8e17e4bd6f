#pragma once

#include <cstddef>
#include <cstdint>

// Rotation of bottom-up bitmaps whose rows have no filler bytes. Stateless; callable from any thread.
class ImageRotation {
 public:
  static bool IsRightAngle(uint16_t angle);

  // `destination` receives width x height x pixelBytes bytes; at 90 and 270 degrees it is height
  // pixels wide and width pixels high.
  static void ByRightAngle(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                           size_t pixelBytes, uint16_t angle);

  // Any angle, bilinear, with 3-byte pixels read from rows `rowBytes` long and white where the
  // rotated picture does not reach. `destination` holds RotatedWidth x RotatedHeight x 3 bytes.
  static void ByAnyAngle(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                         size_t rowBytes, uint16_t angle);

  struct Size {
    int32_t width;
    int32_t height;
  };
  // The destination of ByAnyAngle: the rotated corners' extent and a margin.
  static Size RotatedSize(uint32_t width, uint32_t height, uint16_t angle);
};
