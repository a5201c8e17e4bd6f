#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A read-only view of a picture file's bytes, or of a part of it, for the scanners: every read is
// checked against its end, and a read past it gives 0. Does not own the bytes.
class ScanBytes {
 public:
  explicit ScanBytes(const QByteArray& bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.constData())), size_(static_cast<std::size_t>(bytes.size())) {}
  ScanBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  // Whether `count` bytes from `pos` lie inside, without overflow.
  bool Has(uint64_t pos, uint64_t count) const { return pos <= size_ && count <= size_ - pos; }
  bool Matches(uint64_t pos, const char* text, std::size_t count) const {
    return Has(pos, count) && std::memcmp(data_ + pos, text, count) == 0;
  }
  // The bytes from `pos` on, at most `count` of them.
  ScanBytes Slice(uint64_t pos, uint64_t count) const {
    if (pos >= size_) {
      return ScanBytes(data_ + size_, 0);
    }
    const std::size_t left = size_ - static_cast<std::size_t>(pos);
    return ScanBytes(data_ + pos, count < left ? static_cast<std::size_t>(count) : left);
  }

  uint32_t U8(uint64_t pos) const { return Has(pos, 1) ? data_[pos] : 0; }
  uint32_t Le16(uint64_t pos) const { return Has(pos, 2) ? U8(pos) | (U8(pos + 1) << 8) : 0; }

 private:
  const uint8_t* data_;
  std::size_t size_;
};
