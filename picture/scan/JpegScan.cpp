#include "picture/scan/JpegScan.h"

#include <cstring>

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint32_t kJpegStartOfScan = 0xDA;
constexpr uint32_t kJpegEndOfImage = 0xD9;
constexpr uint32_t kJpegStartOfImage = 0xD8;
constexpr uint32_t kJpegExif = 0xE1;
constexpr uint32_t kJpegProfile = 0xE2;
constexpr uint32_t kJpegComment = 0xFE;

// Start-of-frame markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool IsJpegFrame(uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsJpegStandalone(uint32_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

uint64_t JpegScan::SkipEntropyData(const ScanBytes& bytes, uint64_t pos) {
  while (pos < bytes.Size()) {
    const void* found = std::memchr(bytes.Data() + pos, 0xFF, bytes.Size() - pos);
    if (found == nullptr) {
      return bytes.Size();
    }
    pos = static_cast<uint64_t>(static_cast<const uint8_t*>(found) - bytes.Data());
    const uint32_t next = bytes.U8(pos + 1);
    // A stuffed zero and the restart markers belong to the data; fill bytes come before a marker.
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
      pos += next == 0xFF ? 1 : 2;
      continue;
    }
    return pos;
  }
  return bytes.Size();
}

void JpegScan::Scan(const ScanBytes& bytes, PictureScan& scan) {
  uint64_t pos = 2;
  bool frame = false;
  while (scan.Passed() && bytes.Has(pos, 2)) {
    if (bytes.U8(pos) != 0xFF) {
      // Bytes between segments, which the decoder skips to the next marker too.
      const void* marker = std::memchr(bytes.Data() + pos, 0xFF, bytes.Size() - pos);
      if (marker == nullptr) {
        break;
      }
      pos = static_cast<uint64_t>(static_cast<const uint8_t*>(marker) - bytes.Data());
      continue;
    }
    while (bytes.U8(pos + 1) == 0xFF && bytes.Has(pos + 1, 1)) {
      ++pos;
    }
    const uint32_t marker = bytes.U8(pos + 1);
    pos += 2;
    if (marker == kJpegEndOfImage) {
      break;
    }
    if (IsJpegStandalone(marker)) {
      continue;
    }
    if (marker == kJpegStartOfImage) {
      scan.Refuse("a JPEG that starts twice");
      return;
    }
    const uint32_t length = bytes.Be16(pos);
    if (!bytes.Has(pos, 2) || length < 2) {
      scan.Refuse("a JPEG segment without a length");
      return;
    }
    const uint64_t data = pos + 2;
    const int64_t size = length - 2;
    if (IsJpegFrame(marker)) {
      const uint32_t components = bytes.U8(data + 5);
      if (!bytes.Has(data, 6) || (components != 1 && components != 3 && components != 4)) {
        scan.Refuse("a JPEG frame header of " + std::to_string(components) + " components");
        return;
      }
      scan.Picture(bytes.Be16(data + 3), bytes.Be16(data + 1), "a JPEG frame");
      frame = true;
    } else if (marker == kJpegExif || marker == kJpegProfile) {
      scan.Metadata(size);
    } else if (marker == kJpegComment) {
      scan.Text(size);
    }
    pos = data + static_cast<uint64_t>(size);
    if (marker == kJpegStartOfScan) {
      pos = SkipEntropyData(bytes, pos);
    }
  }
  if (scan.Passed() && !frame) {
    scan.Refuse("a JPEG without a frame header");
  }
}
