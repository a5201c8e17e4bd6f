#include "picture/scan/TiffScan.h"

#include <limits>
#include <string>
#include <unordered_set>

#include "picture/scan/PictureScan.h"
#include "picture/scan/ScanBytes.h"

namespace {

constexpr uint32_t kTiffImageWidth = 256;
constexpr uint32_t kTiffImageLength = 257;
constexpr uint32_t kTiffSamplesPerPixel = 277;
constexpr uint32_t kTiffTileWidth = 322;
constexpr uint32_t kTiffTileLength = 323;
constexpr uint32_t kTiffShort = 3;
constexpr uint32_t kTiffLong8 = 16;
// Far beyond any colour model the decoder knows (RGBA with extra samples).
constexpr uint64_t kTiffMaxSamples = 16;

// Bytes of one value of a field type; unknown types are taken at the largest.
uint64_t TiffTypeBytes(uint32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    default:
      return 8;
  }
}

}  // namespace

struct TiffScan::Layout {
  bool little = true;
  bool big = false;  // BigTIFF: 8-byte counts and offsets, 20-byte entries

  uint64_t U16(const ScanBytes& b, uint64_t pos) const { return little ? b.Le16(pos) : b.Be16(pos); }
  uint64_t U32(const ScanBytes& b, uint64_t pos) const { return little ? b.Le32(pos) : b.Be32(pos); }
  uint64_t U64(const ScanBytes& b, uint64_t pos) const { return little ? b.Le64(pos) : b.Be64(pos); }
  uint64_t Offset(const ScanBytes& b, uint64_t pos) const { return big ? U64(b, pos) : U32(b, pos); }
  uint64_t CountBytes() const { return big ? 8 : 2; }
  uint64_t EntryBytes() const { return big ? 20 : 12; }
  uint64_t InlineBytes() const { return big ? 8 : 4; }
  // The first value of the entry at `entry`, when it is held in the entry itself.
  uint64_t Value(const ScanBytes& b, uint64_t entry) const {
    const uint32_t type = static_cast<uint32_t>(U16(b, entry + 2));
    const uint64_t value = entry + 4 + (big ? 8 : 4);
    return type == kTiffShort ? U16(b, value) : type == kTiffLong8 ? U64(b, value) : U32(b, value);
  }
};

uint64_t TiffScan::ScanPage(const ScanBytes& bytes, const Layout& layout, uint64_t offset, bool first,
                            PictureScan& scan) {
  const uint64_t count = layout.big ? layout.U64(bytes, offset) : layout.U16(bytes, offset);
  const uint64_t entries = offset + layout.CountBytes();
  if (!bytes.Has(offset, layout.CountBytes()) || count > 0xFFFF ||
      !bytes.Has(entries, count * layout.EntryBytes() + layout.InlineBytes())) {
    // The decoder gives up on a broken first page and stops at a broken later one.
    if (first) {
      scan.Refuse("a TIFF whose first page lies outside the file");
    }
    return 0;
  }
  uint64_t width = 0, length = 0, tileWidth = 0, tileLength = 0, samples = 1, tagBytes = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = entries + i * layout.EntryBytes();
    const uint32_t tag = static_cast<uint32_t>(layout.U16(bytes, entry));
    const uint64_t values = layout.big ? layout.U64(bytes, entry + 4) : layout.U32(bytes, entry + 4);
    const uint64_t typeBytes = TiffTypeBytes(static_cast<uint32_t>(layout.U16(bytes, entry + 2)));
    const uint64_t dataBytes = values > std::numeric_limits<uint64_t>::max() / typeBytes
                                   ? std::numeric_limits<uint64_t>::max()
                                   : values * typeBytes;
    if (dataBytes > layout.InlineBytes()) {
      tagBytes = dataBytes > std::numeric_limits<uint64_t>::max() - tagBytes ? std::numeric_limits<uint64_t>::max()
                                                                             : tagBytes + dataBytes;
    }
    const uint64_t value = layout.Value(bytes, entry);
    switch (tag) {
      case kTiffImageWidth:
        width = value;
        break;
      case kTiffImageLength:
        length = value;
        break;
      case kTiffTileWidth:
        tileWidth = value;
        break;
      case kTiffTileLength:
        tileLength = value;
        break;
      case kTiffSamplesPerPixel:
        samples = value;
        break;
      default:
        break;
    }
  }
  const int64_t largest = std::numeric_limits<int64_t>::max();
  auto side = [largest](uint64_t value) {
    return value > static_cast<uint64_t>(largest) ? largest : static_cast<int64_t>(value);
  };
  scan.Picture(side(width), side(length), "a TIFF page");
  scan.Image(side(tileWidth), side(tileLength), "a TIFF tile");
  if (samples > kTiffMaxSamples) {
    scan.Refuse("a TIFF page of " + std::to_string(samples) + " samples a pixel");
  }
  if (tagBytes > static_cast<uint64_t>(PictureScan::kMaxMetadataBytes)) {
    scan.Refuse("a TIFF page with more than " + std::to_string(PictureScan::kMaxMetadataBytes) + " bytes of tags");
  }
  return layout.Offset(bytes, entries + count * layout.EntryBytes());
}

void TiffScan::Scan(const ScanBytes& bytes, PictureScan& scan) {
  Layout layout;
  layout.little = bytes.U8(0) == 'I';
  layout.big = layout.U16(bytes, 2) == 43;
  if (layout.big && (layout.U16(bytes, 4) != 8 || layout.U16(bytes, 6) != 0)) {
    scan.Refuse("a BigTIFF with offsets of another size");
    return;
  }
  uint64_t offset = layout.Offset(bytes, layout.big ? 8 : 4);
  std::unordered_set<uint64_t> visited;
  while (scan.Passed() && offset != 0 && visited.insert(offset).second) {
    if (static_cast<int>(visited.size()) > kMaxPages) {
      scan.Refuse("a TIFF of more than " + std::to_string(kMaxPages) + " pages");
      return;
    }
    offset = ScanPage(bytes, layout, offset, visited.size() == 1, scan);
  }
  if (scan.Passed() && visited.empty()) {
    scan.Refuse("a TIFF without a page");
  }
}
