#include "libs/camera/image/BitmapInfoHeader.h"

namespace {

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}

}  // namespace

BitmapInfoHeader BitmapInfoHeader::For(uint32_t width, uint32_t height, uint16_t bitCount, uint16_t formatCode,
                                       uint32_t imageSize) {
  BitmapInfoHeader header{};
  header.size = sizeof(BitmapInfoHeader);
  header.width = static_cast<int32_t>(width);
  header.height = static_cast<int32_t>(height);
  header.planes = 1;
  header.bitCount = bitCount;
  header.compression =
      formatCode == 1 ? FourCc('M', 'J', 'P', 'G') : formatCode == 2 ? FourCc('Y', 'U', 'Y', '2') : 0;
  header.imageSize = imageSize;
  return header;
}
