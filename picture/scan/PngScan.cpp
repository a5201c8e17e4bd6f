#include "picture/scan/PngScan.h"

#include <cstring>

#include "picture/scan/BoundedInflate.h"
#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint64_t kPngSignatureBytes = 8;
constexpr uint64_t kPngHeaderBytes = 13;
constexpr uint32_t kPngLargestChunk = 0x7FFFFFFFu;

bool IsPngType(const ScanBytes& bytes, uint64_t pos, const char* type) { return bytes.Matches(pos, type, 4); }

}  // namespace

uint64_t PngScan::AfterNul(const ScanBytes& data, uint64_t pos) {
  if (pos >= data.Size()) {
    return data.Size();
  }
  const void* nul = std::memchr(data.Data() + pos, 0, data.Size() - pos);
  return nul == nullptr ? data.Size() : static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - data.Data()) + 1;
}

int64_t PngScan::UnpackedSize(const ScanBytes& packed, int64_t bound) {
  return BoundedInflate::Zlib(packed, bound, false).size;
}

void PngScan::ScanText(const char type[4], const ScanBytes& data, PictureScan& scan) {
  if (std::memcmp(type, "tEXt", 4) == 0) {
    scan.Text(static_cast<int64_t>(data.Size()));
  } else if (std::memcmp(type, "zTXt", 4) == 0) {
    // Keyword, NUL, method, then the packed text.
    const uint64_t text = AfterNul(data, 0) + 1;
    scan.Text(UnpackedSize(data.Slice(text, data.Size()), PictureScan::kMaxTextBytes));
  } else {
    // iTXt: keyword, NUL, packed flag, method, language, NUL, translated keyword, NUL, text.
    const uint64_t flag = AfterNul(data, 0);
    const uint64_t text = AfterNul(data, AfterNul(data, flag + 2));
    const ScanBytes body = data.Slice(text, data.Size());
    scan.Text(data.U8(flag) != 0 ? UnpackedSize(body, PictureScan::kMaxTextBytes) : static_cast<int64_t>(body.Size()));
  }
}

void PngScan::Scan(const ScanBytes& bytes, PictureScan& scan) {
  if (!bytes.Matches(0, "\x89PNG\r\n\x1A\n", kPngSignatureBytes)) {
    scan.Refuse("a PNG without its signature");
    return;
  }
  uint64_t pos = kPngSignatureBytes;
  bool header = false;
  while (scan.Passed() && bytes.Has(pos, 8)) {
    const uint32_t length = bytes.Be32(pos);
    const uint64_t type = pos + 4;
    const uint64_t data = pos + 8;
    if (length > kPngLargestChunk) {
      scan.Refuse("a PNG chunk longer than PNG allows");
      return;
    }
    const ScanBytes body = bytes.Slice(data, length);
    if (!header) {
      if (!IsPngType(bytes, type, "IHDR") || length < kPngHeaderBytes || body.Size() < kPngHeaderBytes) {
        scan.Refuse("a PNG without its header");
        return;
      }
      scan.Picture(body.Be32(0), body.Be32(4), "a PNG image");
      header = true;
    } else if (IsPngType(bytes, type, "IEND")) {
      break;
    } else if (IsPngType(bytes, type, "fcTL")) {
      scan.Image(body.Be32(4), body.Be32(8), "a PNG animation frame");
    } else if (IsPngType(bytes, type, "tEXt") || IsPngType(bytes, type, "zTXt") || IsPngType(bytes, type, "iTXt")) {
      ScanText(reinterpret_cast<const char*>(bytes.Data() + type), body, scan);
    } else if (IsPngType(bytes, type, "iCCP")) {
      // Name, NUL, method, then the packed profile.
      scan.Metadata(UnpackedSize(body.Slice(AfterNul(body, 0) + 1, length), PictureScan::kMaxMetadataBytes));
    } else if (!IsPngType(bytes, type, "IDAT")) {
      scan.Metadata(length);
    }
    pos = data + uint64_t{length} + 4;
  }
  if (scan.Passed() && !header) {
    scan.Refuse("a PNG without its header");
  }
}
