#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corvane::test {

// The photos that the build writes with exiftool (picture/image/tests/make_exif_samples.py).
inline std::string ExifSamplePath(const std::string& name) { return CORVANE_BINARY_DIR "/testdata/exif/" + name; }

inline std::string OrientationSampleName(int orientation, bool littleEndian) {
  return "orientation-" + std::to_string(orientation) + (littleEndian ? "-II.jpg" : "-MM.jpg");
}

inline std::vector<uint8_t> ReadExifSample(const std::string& name) {
  std::ifstream in(ExifSamplePath(name), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every sample with EXIF: orientations 1 to 8, each little- and big-endian.
inline std::vector<std::string> OrientationSampleNames() {
  std::vector<std::string> names;
  for (bool littleEndian : {true, false}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      names.push_back(OrientationSampleName(orientation, littleEndian));
    }
  }
  return names;
}

}  // namespace corvane::test
