#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Finds the EXIF block of a JPEG file without reading the file whole: it reads the file's head,
// where the block lies (its APP1 segment starts within the first kSearchBytes and holds at most
// 64 KiB), and checks the file's end marker from the end, whatever the file's size. The checks and
// their codes are those of ExifInfo::ParseFrom; the block is the segment alone, so a value that
// points past it counts as outside. Free of state; any thread.
class JpegExifSegment {
 public:
  static constexpr uint32_t kSearchBytes = 64 * 1024;
  // The file could not be opened or read.
  static constexpr int kUnreadable = -1;

  // ExifInfo::kParsed with `data` holding the APP1 data from "Exif\0\0" on; kUnreadable; or the
  // ExifInfo code of a file that is not a JPEG, has no EXIF block or a corrupt one.
  static int Read(const std::filesystem::path& file, std::vector<uint8_t>& data);
};
