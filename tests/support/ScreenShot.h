#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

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

// The pixels of the whole screen (the root window of DISPLAY) at one moment, read on a connection
// of its own, as the X server composes them. Save one with SavePng to look at it.
class ScreenShot {
 public:
  // Reads the screen now; Ok() is false when no display could be opened or read.
  ScreenShot() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
      width_ = attributes.width;
      height_ = attributes.height;
      pixels_.resize(static_cast<std::size_t>(width_) * height_);
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          pixels_[static_cast<std::size_t>(y) * width_ + x] =
              Rgb{static_cast<int>((pixel & image->red_mask) >> Shift(image->red_mask)),
                  static_cast<int>((pixel & image->green_mask) >> Shift(image->green_mask)),
                  static_cast<int>((pixel & image->blue_mask) >> Shift(image->blue_mask))};
        }
      }
      XDestroyImage(image);
    }
    XCloseDisplay(display);
  }

  bool Ok() const { return !pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour at (x, y); black outside the screen.
  Rgb Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
      return Rgb{};
    }
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }

  // How many pixels of the rectangle (clipped to the screen) lie within `tolerance` of `colour`.
  int CountNear(int left, int top, int width, int height, const Rgb& colour, int tolerance) const {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_ && Near(Pixel(x, y), colour, tolerance)) {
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
    for (int y = 0; y < height_; ++y) {
      raw.push_back(0);  // no row filter
      for (int x = 0; x < width_; ++x) {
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
  static int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return shift;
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

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace corvane::test
