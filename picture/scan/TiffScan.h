#pragma once

#include <cstdint>

class PictureScan;
class ScanBytes;

// A TIFF's pages (classic and BigTIFF): each page's size, its tile size and the tag data its
// decoder reads with it. The chain of pages is followed to its end, a page visited twice ends it
// (as in the decoder), and at most kMaxPages are taken.
class TiffScan {
 public:
  static constexpr int kMaxPages = 1024;

  static void Scan(const ScanBytes& bytes, PictureScan& scan);

 private:
  struct Layout;
  // One page at `offset`; the next page's offset, 0 at the end.
  static uint64_t ScanPage(const ScanBytes& bytes, const Layout& layout, uint64_t offset, bool first,
                           PictureScan& scan);
};
