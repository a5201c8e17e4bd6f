#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// The formats whose size is written out as text: PBM, PGM and PPM, XBM and XPM.
class TextHeaderScan {
 public:
  static void ScanPnm(const ScanBytes& bytes, PictureScan& scan);
  static void ScanXbm(const ScanBytes& bytes, PictureScan& scan);
  static void ScanXpm(const ScanBytes& bytes, PictureScan& scan);

 private:
  // The decimal number at `pos` after space (and, for PNM, comments), which moves past it; -1
  // without one or beyond 32 bits.
  static int64_t Number(const ScanBytes& bytes, uint64_t& pos, bool pnmComments);
};
