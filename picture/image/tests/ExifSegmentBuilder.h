#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// Builds an EXIF APP1 segment by hand ("Exif\0\0", the TIFF header, IFDs, value areas) in either
// byte order, so a test can place tags, offsets and counts where real writers never would.
class ExifSegmentBuilder {
 public:
  struct Entry {
    uint16_t tag;
    uint16_t format;
    uint32_t count;
    uint32_t valueWord;
  };

  explicit ExifSegmentBuilder(bool littleEndian) : littleEndian_(littleEndian) {
    bytes_ = {'E', 'x', 'i', 'f', 0, 0};
    bytes_.push_back(littleEndian ? 'I' : 'M');
    bytes_.push_back(littleEndian ? 'I' : 'M');
    U16(42);
    U32(8);  // IFD0 right behind the header
  }

  // The TIFF offset right behind an IFD of `entries` entries at TIFF offset `at`.
  static uint32_t Behind(uint32_t at, size_t entries) { return at + 6 + 12 * static_cast<uint32_t>(entries); }

  // The TIFF offset the next bytes are written at.
  uint32_t Here() const { return static_cast<uint32_t>(bytes_.size() - 6); }

  // An IFD with `entries` and a next-IFD offset of 0.
  void Directory(const std::vector<Entry>& entries) {
    U16(static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
      U16(e.tag);
      U16(e.format);
      U32(e.count);
      U32(e.valueWord);
    }
    U32(0);
  }

  // Where a SHORT sits in an entry's value word, in the segment's byte order.
  uint32_t InlineShort(uint16_t value) const { return littleEndian_ ? value : uint32_t{value} << 16; }
  // The value word that holds up to four bytes in file order.
  uint32_t InlineBytes(const std::string& text) const {
    uint8_t b[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < text.size() && i < 4; ++i) b[i] = static_cast<uint8_t>(text[i]);
    return littleEndian_ ? uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24)
                         : (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  }

  void U16(uint16_t v) {
    if (littleEndian_) {
      Bytes({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    } else {
      Bytes({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
  }
  void U32(uint32_t v) {
    if (littleEndian_) {
      U16(static_cast<uint16_t>(v));
      U16(static_cast<uint16_t>(v >> 16));
    } else {
      U16(static_cast<uint16_t>(v >> 16));
      U16(static_cast<uint16_t>(v));
    }
  }
  void Rational(uint32_t numerator, uint32_t denominator) {
    U32(numerator);
    U32(denominator);
  }
  void Text(const std::string& text) { Bytes(std::vector<uint8_t>(text.begin(), text.end())); }
  void Bytes(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  // Writes a 32-bit value over the bytes at segment offset `at` (e.g. to point IFD0 elsewhere).
  void PatchU32(size_t at, uint32_t v) {
    std::vector<uint8_t> saved(bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.end());
    bytes_.resize(at);
    U32(v);
    bytes_.insert(bytes_.end(), saved.begin() + 4, saved.end());
  }

  const std::vector<uint8_t>& Segment() const { return bytes_; }

  // The segment inside a minimal JPEG: SOI, the APP1 segment, EOI.
  std::vector<uint8_t> Jpeg() const {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    const size_t length = bytes_.size() + 2;
    jpeg.push_back(static_cast<uint8_t>(length >> 8));
    jpeg.push_back(static_cast<uint8_t>(length));
    jpeg.insert(jpeg.end(), bytes_.begin(), bytes_.end());
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    return jpeg;
  }

 private:
  bool littleEndian_;
  std::vector<uint8_t> bytes_;
};

}  // namespace corvane::test
