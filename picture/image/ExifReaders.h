#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/image/ExifEntry.h"

// The readers of an EXIF segment, each in the file's byte order (`littleEndian` for "II", else
// "MM"). Offsets count from the start of the APP1 data `data` of `n` bytes; TIFF offsets from
// `base` (6, behind "Exif\0\0"). The callers check a fixed-size read against `n` before they make it;
// the entry readers check their values themselves. No I/O, no log, no state.
uint16_t ReadExifU16(const uint8_t* p, bool littleEndian);
uint32_t ReadExifU32(const uint8_t* p, bool littleEndian);
// Numerator, then denominator.
std::pair<uint32_t, uint32_t> ReadExifRational(const uint8_t* p, bool littleEndian);
// Numerator / denominator of the unsigned values; 0 for a zero denominator.
double RationalAsDouble(const std::pair<uint32_t, uint32_t>& rational);

// Where TIFF offsets count from: behind "Exif\0\0".
constexpr uint32_t kExifTiffBase = 6;

// Whether `size` bytes from `offset` lie inside `n` bytes; no sum can wrap.
bool ExifRangeFits(uint64_t offset, uint64_t size, uint32_t n);
// Reads the entry count of the IFD at `offset` (whose two bytes must fit) and tells whether the
// entries and the next-IFD offset behind them lie inside `n` bytes.
bool ExifDirectoryFits(const uint8_t* data, uint32_t n, uint64_t offset, bool littleEndian, uint16_t& count);

// Tag, format, count and value word of the 12-byte entry at `offset` (which must fit).
ExifEntry ReadExifEntryHeader(const uint8_t* data, uint32_t offset, bool littleEndian);
// The entry at `offset` with its values; invalid when the entry, its format or its values do not fit.
ExifEntry ReadExifEntry(const uint8_t* data, uint32_t offset, bool littleEndian, uint32_t base, uint32_t n);

// The values of `count` units at `p` (the value word when they fit in it, else at their TIFF
// offset), which the caller has checked. ASCII drops one trailing zero byte.
void ExtractExifValues(const uint8_t* p, uint32_t count, std::string& out);
void ExtractExifValues(const uint8_t* p, uint32_t count, std::vector<uint8_t>& out);
void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian, std::vector<uint16_t>& out);
void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian, std::vector<uint32_t>& out);
void ExtractExifValues(const uint8_t* p, uint32_t count, bool littleEndian,
                       std::vector<std::pair<uint32_t, uint32_t>>& out);
