#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// A WebP's chunks: the canvas of an extended file, every animation frame and the bitstream inside
// it, a plain file's bitstream, and the colour profile and metadata chunks.
class WebpScan {
 public:
  static void Scan(const ScanBytes& bytes, PictureScan& scan);

 private:
  // The chunks of `bytes` from `pos` on; true when one held a picture.
  static bool ScanChunks(const ScanBytes& bytes, uint64_t pos, PictureScan& scan);
};
