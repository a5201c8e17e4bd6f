#include "tests/support/ScreenShot.h"

#include <X11/Xutil.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace corvane::test {
namespace {

void Put32(std::vector<unsigned char>& out, uint32_t value) {
  out.insert(out.end(), {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                         static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
}

bool WriteChunk(std::FILE* file, const char* type, const std::vector<unsigned char>& data) {
  std::vector<unsigned char> chunk;
  Put32(chunk, static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  Put32(chunk, static_cast<uint32_t>(crc));
  return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
}

}  // namespace

ScreenShot::ScreenShot() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
  Read(display, 0, 0, attributes.width, attributes.height);
  XCloseDisplay(display);
}

ScreenShot::ScreenShot(Display* display, int left, int top, int width, int height) {
  Read(display, left, top, width, height);
}

Rgb ScreenShot::Pixel(int x, int y) const {
  if (!Contains(x, y)) {
    return Rgb{};
  }
  const unsigned char* at =
      data_.data() + static_cast<std::size_t>(y - top_) * bytesPerLine_ + (x - left_) * bytesPerPixel_;
  unsigned long pixel = 0;
  for (int i = 0; i < bytesPerPixel_; ++i) {
    pixel = (pixel << 8) | at[mostSignificantFirst_ ? i : bytesPerPixel_ - 1 - i];
  }
  const auto channel = [pixel](const Channel& c) { return static_cast<int>((pixel >> c.shift) & c.mask); };
  return Rgb{channel(channels_[0]), channel(channels_[1]), channel(channels_[2])};
}

int ScreenShot::CountNear(int left, int top, int width, int height, const Rgb& colour, int tolerance) const {
  int count = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (Contains(x, y) && Near(Pixel(x, y), colour, tolerance)) {
        ++count;
      }
    }
  }
  return count;
}

bool ScreenShot::SavePng(const std::string& path) const {
  if (!Ok()) {
    return false;
  }
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width_);
  std::vector<unsigned char> raw(static_cast<std::size_t>(height_) * rowBytes);
  for (int y = 0; y < height_; ++y) {
    unsigned char* row = raw.data() + y * rowBytes;
    row[0] = 0;  // no row filter
    for (int x = 0; x < width_; ++x) {
      const Rgb p = Pixel(left_ + x, top_ + y);
      row[1 + 3 * x] = static_cast<unsigned char>(p.r);
      row[2 + 3 * x] = static_cast<unsigned char>(p.g);
      row[3 + 3 * x] = static_cast<unsigned char>(p.b);
    }
  }
  uLongf packedSize = compressBound(raw.size());
  std::vector<unsigned char> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), raw.size()) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);
  std::vector<unsigned char> header;
  Put32(header, static_cast<uint32_t>(width_));
  Put32(header, static_cast<uint32_t>(height_));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  bool ok = std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature;
  ok = ok && WriteChunk(file, "IHDR", header) && WriteChunk(file, "IDAT", packed) && WriteChunk(file, "IEND", {});
  return std::fclose(file) == 0 && ok;
}

// The image's bytes are kept as they came and read only where asked: a test that waits for a
// picture looks at a few pixels of each shot.
void ScreenShot::Read(Display* display, int left, int top, int width, int height) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return;
  }
  if (image->bits_per_pixel % 8 == 0 && image->bits_per_pixel <= 32) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    bytesPerPixel_ = image->bits_per_pixel / 8;
    bytesPerLine_ = image->bytes_per_line;
    mostSignificantFirst_ = image->byte_order == MSBFirst;
    const unsigned long masks[] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int i = 0; i < 3; ++i) {
      Channel& channel = channels_[i];
      channel.mask = masks[i];
      while (channel.mask != 0 && (channel.mask & 1) == 0) {
        channel.mask >>= 1;
        ++channel.shift;
      }
    }
    data_.assign(image->data, image->data + static_cast<std::size_t>(bytesPerLine_) * height_);
  }
  XDestroyImage(image);
}

}  // namespace corvane::test
