#include "picture/scan/WebpScan.h"

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint64_t kWebpFileHeaderBytes = 12;
constexpr uint64_t kWebpChunkHeaderBytes = 8;
constexpr uint64_t kWebpFrameHeaderBytes = 16;
constexpr uint32_t kWebpSideMask = 0x3FFF;

bool IsWebpChunk(const ScanBytes& bytes, uint64_t pos, const char* fourcc) { return bytes.Matches(pos, fourcc, 4); }

}  // namespace

bool WebpScan::ScanChunks(const ScanBytes& bytes, uint64_t pos, PictureScan& scan) {
  bool picture = false;
  while (scan.Passed() && bytes.Has(pos, kWebpChunkHeaderBytes)) {
    const uint32_t size = bytes.Le32(pos + 4);
    const ScanBytes data = bytes.Slice(pos + kWebpChunkHeaderBytes, size);
    if (IsWebpChunk(bytes, pos, "VP8 ")) {
      // Frame tag (3 bytes), start code (3), then the 14-bit sides.
      scan.Picture(data.Le16(6) & kWebpSideMask, data.Le16(8) & kWebpSideMask, "a WebP picture");
      picture = true;
    } else if (IsWebpChunk(bytes, pos, "VP8L")) {
      // Signature byte, then width - 1 and height - 1 in 14 bits each.
      const uint32_t sides = data.Le32(1);
      scan.Picture((sides & kWebpSideMask) + 1, ((sides >> 14) & kWebpSideMask) + 1, "a WebP picture");
      picture = true;
    } else if (IsWebpChunk(bytes, pos, "VP8X")) {
      scan.Picture(int64_t{data.Le24(4)} + 1, int64_t{data.Le24(7)} + 1, "a WebP canvas");
    } else if (IsWebpChunk(bytes, pos, "ANMF")) {
      scan.Image(int64_t{data.Le24(6)} + 1, int64_t{data.Le24(9)} + 1, "a WebP frame");
      picture = ScanChunks(data, kWebpFrameHeaderBytes, scan) || picture;
    } else if (IsWebpChunk(bytes, pos, "ICCP") || IsWebpChunk(bytes, pos, "EXIF") || IsWebpChunk(bytes, pos, "XMP ")) {
      scan.Metadata(size);
    }
    pos += kWebpChunkHeaderBytes + uint64_t{size} + (size & 1);
  }
  return picture;
}

void WebpScan::Scan(const ScanBytes& bytes, PictureScan& scan) {
  if (!ScanChunks(bytes, kWebpFileHeaderBytes, scan) && scan.Passed()) {
    scan.Refuse("a WebP without a picture");
  }
}
