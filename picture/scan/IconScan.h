#pragma once

class PictureScan;
class ScanBytes;

// Icon files, whose directories name small sizes for images that carry sizes of their own: every
// image of the directory is scanned itself (a PNG as a PNG, a bitmap by its own header) beside the
// size its entry names.
class IconScan {
 public:
  // Windows icons and cursors.
  static void ScanIco(const ScanBytes& bytes, PictureScan& scan);
  // Apple icons. Their bitmaps have the fixed sizes their types name; a PNG inside is scanned, a
  // JPEG 2000 inside is refused (there is no scanner for it).
  static void ScanIcns(const ScanBytes& bytes, PictureScan& scan);

 private:
  static void ScanIcoImage(const ScanBytes& image, PictureScan& scan);
};
