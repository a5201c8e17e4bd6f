#include "picture/scan/GifScan.h"

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint64_t kGifHeaderBytes = 13;
constexpr uint64_t kGifDescriptorBytes = 10;
constexpr uint32_t kGifExtension = 0x21;
constexpr uint32_t kGifImage = 0x2C;

}  // namespace

uint64_t GifScan::ColourTableBytes(uint32_t flags) { return (flags & 0x80) != 0 ? 3u << ((flags & 0x07) + 1) : 0; }

uint64_t GifScan::SkipSubBlocks(const ScanBytes& bytes, uint64_t pos) {
  while (bytes.Has(pos, 1)) {
    const uint32_t size = bytes.U8(pos);
    pos += 1 + size;
    if (size == 0) {
      break;
    }
  }
  return pos;
}

void GifScan::Scan(const ScanBytes& bytes, PictureScan& scan) {
  if (!bytes.Has(0, kGifHeaderBytes)) {
    scan.Refuse("a GIF without its screen descriptor");
    return;
  }
  // The decoder paints on the screen; on the first frame's size when the screen has none.
  const uint32_t screenWidth = bytes.Le16(6);
  const uint32_t screenHeight = bytes.Le16(8);
  if (screenWidth != 0 && screenHeight != 0) {
    scan.Picture(screenWidth, screenHeight, "a GIF screen");
  }
  uint64_t pos = kGifHeaderBytes + ColourTableBytes(bytes.U8(10));
  int frames = 0;
  while (scan.Passed() && bytes.Has(pos, 1)) {
    const uint32_t block = bytes.U8(pos);
    if (block == kGifExtension) {
      pos = SkipSubBlocks(bytes, pos + 2);
    } else if (block == kGifImage && bytes.Has(pos, kGifDescriptorBytes)) {
      scan.Picture(bytes.Le16(pos + 5), bytes.Le16(pos + 7), "a GIF frame");
      ++frames;
      // The descriptor, its colour table, the LZW code size, then the data.
      pos = SkipSubBlocks(bytes, pos + kGifDescriptorBytes + ColourTableBytes(bytes.U8(pos + 9)) + 1);
    } else {
      // The trailer, or bytes the decoder stops at too.
      break;
    }
  }
  if (scan.Passed() && frames == 0) {
    scan.Refuse("a GIF without a frame");
  }
}
