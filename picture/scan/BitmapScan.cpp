#include "picture/scan/BitmapScan.h"

#include <cstdlib>

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint64_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpCoreHeaderBytes = 12;
constexpr uint64_t kTgaHeaderBytes = 18;
constexpr int kWbmpIntegerBytes = 5;

}  // namespace

void BitmapScan::ScanBmp(const ScanBytes& bytes, PictureScan& scan) {
  const uint64_t info = kBmpFileHeaderBytes;
  const uint32_t header = bytes.Le32(info);
  if (!bytes.Has(info, 4) || header < kBmpCoreHeaderBytes || !bytes.Has(info, header)) {
    scan.Refuse("a BMP without its header");
  } else if (header == kBmpCoreHeaderBytes) {
    scan.Picture(bytes.Le16(info + 4), bytes.Le16(info + 6), "a BMP picture");
  } else {
    // A negative height stores the rows top down.
    scan.Picture(static_cast<int32_t>(bytes.Le32(info + 4)), std::llabs(static_cast<int32_t>(bytes.Le32(info + 8))),
               "a BMP picture");
  }
}

void BitmapScan::ScanTga(const ScanBytes& bytes, PictureScan& scan) {
  if (!bytes.Has(0, kTgaHeaderBytes)) {
    scan.Refuse("a TGA without its header");
    return;
  }
  scan.Picture(bytes.Le16(12), bytes.Le16(14), "a TGA picture");
}

int64_t BitmapScan::WbmpInteger(const ScanBytes& bytes, uint64_t& pos) {
  int64_t value = 0;
  for (int i = 0; i < kWbmpIntegerBytes; ++i) {
    if (!bytes.Has(pos, 1)) {
      return -1;
    }
    const uint32_t byte = bytes.U8(pos++);
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      return value <= UINT32_MAX ? value : -1;
    }
  }
  return -1;
}

void BitmapScan::ScanWbmp(const ScanBytes& bytes, PictureScan& scan) {
  uint64_t pos = 0;
  const int64_t type = WbmpInteger(bytes, pos);
  ++pos;  // the fixed header byte
  const int64_t width = WbmpInteger(bytes, pos);
  const int64_t height = WbmpInteger(bytes, pos);
  if (type != 0 || width < 0 || height < 0) {
    scan.Refuse("a WBMP without its header");
    return;
  }
  scan.Picture(width, height, "a WBMP picture");
}
