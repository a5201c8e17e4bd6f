#include "picture/image/ExifReaders.h"

namespace {

// Bytes per value of formats 1 to 10; 0 for a format the reader does not accept.
uint32_t ExifUnitSize(uint16_t format) {
  switch (format) {
    case 1:
    case 2:
    case 7:
      return 1;
    case 3:
      return 2;
    case 4:
    case 9:
      return 4;
    case 5:
    case 10:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

uint16_t ReadExifU16(const uint8_t* p, bool littleEndian) {
  return littleEndian ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ReadExifU32(const uint8_t* p, bool littleEndian) {
  if (littleEndian) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::pair<uint32_t, uint32_t> ReadExifRational(const uint8_t* p, bool littleEndian) {
  return {ReadExifU32(p, littleEndian), ReadExifU32(p + 4, littleEndian)};
}

double RationalAsDouble(const std::pair<uint32_t, uint32_t>& rational) {
  if (rational.second == 0) {
    return 0;
  }
  return static_cast<double>(rational.first) / static_cast<double>(rational.second);
}

bool ExifRangeFits(uint64_t offset, uint64_t size, uint32_t n) { return size <= n && offset <= n - size; }

bool ExifDirectoryFits(const uint8_t* data, uint32_t n, uint64_t offset, bool littleEndian, uint16_t& count) {
  count = ReadExifU16(data + offset, littleEndian);
  return ExifRangeFits(offset, 6 + 12 * uint64_t{count}, n);
}

ExifEntry ReadExifEntryHeader(const uint8_t* data, uint32_t offset, bool littleEndian) {
  ExifEntry entry;
  entry.tag = ReadExifU16(data + offset, littleEndian);
  entry.format = ReadExifU16(data + offset + 2, littleEndian);
  entry.count = ReadExifU32(data + offset + 4, littleEndian);
  entry.valueWord = ReadExifU32(data + offset + 8, littleEndian);
  return entry;
}

ExifEntry ReadExifEntry(const uint8_t* data, uint32_t offset, bool littleEndian, uint32_t base, uint32_t n) {
  if (!ExifRangeFits(offset, 12, n)) {
    return ExifEntry();
  }
  ExifEntry entry = ReadExifEntryHeader(data, offset, littleEndian);
  const uint32_t unit = ExifUnitSize(entry.format);
  if (unit == 0) {
    return ExifEntry();
  }
  if (entry.format == 7 || entry.format == 9 || entry.format == 10) {
    return entry;
  }
  const uint64_t size = uint64_t{entry.count} * unit;
  // Rationals never fit in the value word; only an empty one stays "inline".
  const bool inValueWord = entry.format == 5 ? entry.count == 0 : size <= 4;
  const uint8_t* values = data + offset + 8;
  if (!inValueWord) {
    if (!ExifRangeFits(uint64_t{base} + entry.valueWord, size, n)) {
      return ExifEntry();
    }
    values = data + base + entry.valueWord;
  }
  switch (entry.format) {
    case 1:
      ExtractExifValues(values, entry.count, entry.bytes);
      break;
    case 2:
      ExtractExifValues(values, entry.count, entry.text);
      break;
    case 3:
      ExtractExifValues(values, entry.count, littleEndian, entry.shorts);
      break;
    case 4:
      ExtractExifValues(values, entry.count, littleEndian, entry.longs);
      break;
    default:
      ExtractExifValues(values, entry.count, littleEndian, entry.rationals);
  }
  return entry;
}

void ExtractExifValues(const uint8_t* p, uint32_t count, std::string& out) {
  out.assign(reinterpret_cast<const char*>(p), count);
  if (!out.empty() && out.back() == '\0') {
    out.pop_back();
  }
}

void ExtractExifValues(const uint8_t* p, uint32_t count, std::vector<uint8_t>& out) { out.assign(p, p + count); }

void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian, std::vector<uint16_t>& out) {
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = ReadExifU16(p + 2 * i, littleEndian);
  }
}

void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian, std::vector<uint32_t>& out) {
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = ReadExifU32(p + 4 * i, littleEndian);
  }
}

void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian,
                       std::vector<std::pair<uint32_t, uint32_t>>& out) {
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = ReadExifRational(p + 8 * uint64_t{i}, littleEndian);
  }
}
