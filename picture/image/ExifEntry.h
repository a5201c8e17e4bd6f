#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One entry of an EXIF image file directory with its values decoded. Formats 7 (UNDEFINED),
// 9 (SLONG) and 10 (SRATIONAL) are accepted without decoded values; an entry whose format is none of
// the accepted ones, or whose values lie outside the segment, is invalid: tag and format 0xFF, so it
// matches no tag the reader looks for. A plain value; no I/O, any thread.
struct ExifEntry {
  static constexpr uint16_t kInvalid = 0xFF;

  uint16_t tag = kInvalid;
  uint16_t format = kInvalid;
  uint32_t count = 0;
  // The value itself when it fits in four bytes, else the values' offset from the TIFF header.
  uint32_t valueWord = 0;

  std::string text;                                          // format 2, ASCII
  std::vector<uint8_t> bytes;                                // format 1, BYTE
  std::vector<uint16_t> shorts;                              // format 3, SHORT
  std::vector<uint32_t> longs;                               // format 4, LONG
  std::vector<std::pair<uint32_t, uint32_t>> rationals;      // format 5, RATIONAL

  bool IsValid() const { return tag != kInvalid || format != kInvalid; }
};
