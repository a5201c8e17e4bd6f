#include "picture/scan/IconScan.h"

#include <cstdint>
#include <cstdlib>

#include "picture/scan/PictureScan.h"
#include "picture/scan/PngScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint64_t kIcoHeaderBytes = 6;
constexpr uint64_t kIcoEntryBytes = 16;
constexpr uint32_t kIcoCoreHeaderBytes = 12;
constexpr uint64_t kIcnsHeaderBytes = 8;

bool IsPngData(const ScanBytes& data) { return data.Matches(0, "\x89PNG\r\n\x1A\n", 8); }

bool IsJpeg2000Data(const ScanBytes& data) {
  return data.Matches(0, "\0\0\0\x0CjP  \r\n\x87\n", 12) || data.Matches(0, "\xFF\x4F\xFF\x51", 4);
}

}  // namespace

void IconScan::ScanIcoImage(const ScanBytes& image, PictureScan& scan) {
  if (IsPngData(image)) {
    PngScan::Scan(image, scan);
    return;
  }
  // A bitmap without its file header; its height counts the colour image and the mask.
  const uint32_t header = image.Le32(0);
  if (header == kIcoCoreHeaderBytes) {
    scan.Image(image.Le16(4), image.Le16(6), "an icon bitmap");
  } else {
    scan.Image(std::llabs(static_cast<int32_t>(image.Le32(4))), std::llabs(static_cast<int32_t>(image.Le32(8))),
               "an icon bitmap");
  }
}

void IconScan::ScanIco(const ScanBytes& bytes, PictureScan& scan) {
  const uint32_t count = bytes.Le16(4);
  if (count == 0) {
    scan.Refuse("an icon without images");
    return;
  }
  for (uint32_t i = 0; i < count && scan.Passed(); ++i) {
    const uint64_t entry = kIcoHeaderBytes + i * kIcoEntryBytes;
    if (!bytes.Has(entry, kIcoEntryBytes)) {
      scan.Refuse("an icon whose directory is cut short");
      return;
    }
    // A side of 0 stands for 256.
    const uint32_t width = bytes.U8(entry);
    const uint32_t height = bytes.U8(entry + 1);
    scan.Image(width == 0 ? 256 : width, height == 0 ? 256 : height, "an icon");
    ScanIcoImage(bytes.Slice(bytes.Le32(entry + 12), bytes.Le32(entry + 8)), scan);
  }
}

void IconScan::ScanIcns(const ScanBytes& bytes, PictureScan& scan) {
  uint64_t pos = kIcnsHeaderBytes;
  while (scan.Passed() && bytes.Has(pos, kIcnsHeaderBytes)) {
    const uint32_t length = bytes.Be32(pos + 4);
    if (length < kIcnsHeaderBytes) {
      scan.Refuse("an Apple icon entry shorter than its header");
      return;
    }
    const ScanBytes data = bytes.Slice(pos + kIcnsHeaderBytes, length - kIcnsHeaderBytes);
    if (IsPngData(data)) {
      PngScan::Scan(data, scan);
    } else if (IsJpeg2000Data(data)) {
      scan.Refuse("an Apple icon holding a JPEG 2000 image");
    }
    pos += length;
  }
}
