// Feeds arbitrary bytes to the EXIF reader as a whole file and as an APP1 segment alone. Aborts on a
// code the reader does not define; the sanitizers catch any read outside the input.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "picture/image/ExifInfo.h"

namespace {

bool IsExifCode(int code) {
  return code == ExifInfo::kParsed || code == ExifInfo::kNotJpeg || code == ExifInfo::kNoExif ||
         code == ExifInfo::kUnknownByteOrder || code == ExifInfo::kCorrupt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) return 0;
  const auto length = static_cast<uint32_t>(size);
  ExifInfo file;
  ExifInfo segment;
  if (!IsExifCode(file.ParseFrom(data, length)) || !IsExifCode(segment.ParseExifSegment(data, length))) {
    std::abort();
  }
  return 0;
}
