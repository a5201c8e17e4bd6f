#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// The raster formats whose one header gives the picture's size: BMP, TGA and WBMP.
class BitmapScan {
 public:
  static void ScanBmp(const ScanBytes& bytes, PictureScan& scan);
  static void ScanTga(const ScanBytes& bytes, PictureScan& scan);
  static void ScanWbmp(const ScanBytes& bytes, PictureScan& scan);

 private:
  // A WBMP multi-byte integer at `pos`, which moves past it; -1 when it runs past the end or
  // beyond 32 bits.
  static int64_t WbmpInteger(const ScanBytes& bytes, uint64_t& pos);
};
