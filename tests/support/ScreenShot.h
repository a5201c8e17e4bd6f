#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::test {

// One colour as a person sees it on the screen.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// True when every channel of `a` lies within `tolerance` levels of `b`.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The pixels of the whole screen (the root window of DISPLAY), or of a rectangle of it, at one
// moment, as the X server composes them. Save one with SavePng to look at it.
class ScreenShot {
 public:
  // Reads the whole screen now on a connection of its own; Ok() is false when no display could be
  // opened or read.
  ScreenShot() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    Read(display, 0, 0, attributes.width, attributes.height);
    XCloseDisplay(display);
  }

  // Reads the rectangle now on the caller's connection: a few pixels cost a round trip, not a
  // screenshot. Pixel and CountNear still take screen coordinates.
  ScreenShot(Display* display, int left, int top, int width, int height) { Read(display, left, top, width, height); }

  bool Ok() const { return !data_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour at (x, y); black outside what was read.
  Rgb Pixel(int x, int y) const {
    if (!Contains(x, y)) {
      return Rgb{};
    }
    const unsigned char* at =
        data_.data() + static_cast<std::size_t>(y - top_) * bytesPerLine_ + (x - left_) * bytesPerPixel_;
    unsigned long pixel = 0;
    for (int i = 0; i < bytesPerPixel_; ++i) {
      pixel = (pixel << 8) | at[mostSignificantFirst_ ? i : bytesPerPixel_ - 1 - i];
    }
    return Rgb{Channel(pixel, masks_[0]), Channel(pixel, masks_[1]), Channel(pixel, masks_[2])};
  }

  // How many pixels of the rectangle (clipped to the screen) lie within `tolerance` of `colour`.
  int CountNear(int left, int top, int width, int height, const Rgb& colour, int tolerance) const {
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

  // Writes the shot as an 8-bit RGB PNG; false when the file cannot be written.
  bool SavePng(const std::string& path) const {
    if (!Ok()) {
      return false;
    }
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(height_) * (1 + 3 * width_));
    for (int y = top_; y < top_ + height_; ++y) {
      raw.push_back(0);  // no row filter
      for (int x = left_; x < left_ + width_; ++x) {
        const Rgb& p = Pixel(x, y);
        raw.insert(raw.end(), {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                               static_cast<unsigned char>(p.b)});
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

 private:
  // The image's bytes are kept as they came and read only where asked: a test that waits for a
  // picture looks at a few pixels of each shot.
  void Read(Display* display, int left, int top, int width, int height) {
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
      masks_ = {image->red_mask, image->green_mask, image->blue_mask};
      data_.assign(image->data, image->data + static_cast<std::size_t>(bytesPerLine_) * height_);
    }
    XDestroyImage(image);
  }

  bool Contains(int x, int y) const { return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_; }

  static int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
      return 0;
    }
    while ((mask & 1) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    return static_cast<int>(pixel & mask);
  }

  static void Put32(std::vector<unsigned char>& out, uint32_t value) {
    out.insert(out.end(), {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                           static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
  }

  static bool WriteChunk(std::FILE* file, const char* type, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> chunk;
    Put32(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    Put32(chunk, static_cast<uint32_t>(crc));
    return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  }

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  int bytesPerLine_ = 0;
  bool mostSignificantFirst_ = false;
  std::array<unsigned long, 3> masks_{};
  std::vector<unsigned char> data_;
};

}  // namespace corvane::test
