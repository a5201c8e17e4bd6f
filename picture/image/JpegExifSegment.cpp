#include "picture/image/JpegExifSegment.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "picture/image/ExifInfo.h"

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
// The head holds an APP1 segment that starts at the last place searched, whole.
constexpr uint32_t kHeadBytes = JpegExifSegment::kSearchBytes + 4 + 0xFFFF;
constexpr uint64_t kTailChunk = 4096;
constexpr uint32_t kShortestSegment = 16;

bool ReadAt(std::ifstream& in, uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(count));
  in.clear();
  return static_cast<bool>(in.seekg(static_cast<std::streamoff>(offset))) &&
         static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count)));
}

bool IsPadding(uint8_t byte) { return byte == 0x00 || byte == kMarker; }

// The file's length without the padding (0x00, 0xFF) behind its end marker, never below 2; read
// from the end in small chunks. False when the file cannot be read.
bool TrimmedLength(std::ifstream& in, uint64_t size, uint64_t& trimmed) {
  std::vector<uint8_t> chunk;
  trimmed = size;
  while (trimmed > 2) {
    const uint64_t start = trimmed > kTailChunk ? trimmed - kTailChunk : 0;
    if (!ReadAt(in, start, trimmed - start, chunk)) {
      return false;
    }
    while (trimmed > start && trimmed > 2 && IsPadding(chunk[trimmed - 1 - start])) {
      --trimmed;
    }
    if (trimmed > start) {
      break;
    }
  }
  return true;
}

// Big-endian, as JPEG segment lengths are.
uint32_t SegmentLength(const std::vector<uint8_t>& head, uint64_t at) { return (uint32_t{head[at]} << 8) | head[at + 1]; }

}  // namespace

int JpegExifSegment::Read(const std::filesystem::path& file, std::vector<uint8_t>& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in || !in.seekg(0, std::ios::end)) {
    return kUnreadable;
  }
  const std::streamoff end = in.tellg();
  if (end < 0) {
    return kUnreadable;
  }
  const auto size = static_cast<uint64_t>(end);
  std::vector<uint8_t> head;
  if (!ReadAt(in, 0, std::min<uint64_t>(size, kHeadBytes), head)) {
    return kUnreadable;
  }
  if (size < 4 || head[0] != kMarker || head[1] != 0xD8) {
    return ExifInfo::kNotJpeg;
  }
  uint64_t trimmed = 0;
  if (!TrimmedLength(in, size, trimmed)) {
    return kUnreadable;
  }
  if (trimmed > 2) {
    std::vector<uint8_t> last;
    if (!ReadAt(in, trimmed - 2, 2, last)) {
      return kUnreadable;
    }
    if (last[0] != kMarker || last[1] != kEndOfImage) {
      return ExifInfo::kNotJpeg;
    }
  }
  // The segments from the start of the image up to its scan; the first APP1 that says "Exif".
  const uint64_t limit = std::min<uint64_t>(trimmed, head.size());
  uint64_t at = 2;
  while (at < kSearchBytes && at + 4 <= limit && head[at] == kMarker) {
    const uint8_t marker = head[at + 1];
    if (marker == kMarker) {
      ++at;  // a fill byte
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) {
      break;
    }
    const uint32_t length = SegmentLength(head, at + 2);
    if (marker == kApp1 && at + 10 <= limit && std::memcmp(&head[at + 4], "Exif\0\0", 6) == 0) {
      if (length < kShortestSegment || at + 2 + length > trimmed) {
        return ExifInfo::kCorrupt;
      }
      data.assign(head.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  head.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
      return ExifInfo::kParsed;
    }
    if (length < 2) {
      break;
    }
    at += 2 + length;
  }
  return ExifInfo::kNoExif;
}
