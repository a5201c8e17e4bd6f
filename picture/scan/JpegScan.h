#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// A JPEG's segments up to its end of image: each frame header's size and components, the EXIF,
// XMP and colour-profile segments that the decoder keeps (APP1, APP2) and its comments. The
// pictures some phones append after the end (a second picture, a motion photo's video) are not
// decoded, so not counted.
class JpegScan {
 public:
  static void Scan(const ScanBytes& bytes, PictureScan& scan);

 private:
  // The position of the marker that ends the entropy-coded data from `pos`.
  static uint64_t SkipEntropyData(const ScanBytes& bytes, uint64_t pos);
};
