#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// A PNG's chunks up to its end: the header's size, each animation frame's, the texts the decoder
// copies (packed ones unpacked within the bound) and the other chunks it keeps. Also the PNG
// inside an icon.
class PngScan {
 public:
  static void Scan(const ScanBytes& bytes, PictureScan& scan);

 private:
  static void ScanText(const char type[4], const ScanBytes& data, PictureScan& scan);
  // The position after the NUL that ends a text field starting at `pos`, or the end.
  static uint64_t AfterNul(const ScanBytes& data, uint64_t pos);
  // What `packed` unpacks to, at most the text bound plus one.
  static int64_t UnpackedSize(const ScanBytes& packed, int64_t bound);
};
