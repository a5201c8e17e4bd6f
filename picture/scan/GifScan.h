#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// A GIF's logical screen, which its decoder allocates whole whatever the frames say, and every
// frame, each of which the decoder may keep a copy of.
class GifScan {
 public:
  static void Scan(const ScanBytes& bytes, PictureScan& scan);

 private:
  // The position after the data sub-blocks starting at `pos`.
  static uint64_t SkipSubBlocks(const ScanBytes& bytes, uint64_t pos);
  // The bytes of a colour table announced by `flags`.
  static uint64_t ColourTableBytes(uint32_t flags);
};
