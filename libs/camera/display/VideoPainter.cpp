#include "libs/camera/display/VideoPainter.h"

#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/log/Log.h"

namespace {

int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

VideoPainter::VideoPainter(Display* display, Window window, Visual* visual, int depth)
    : display_(display), window_(window), visual_(visual), depth_(depth), gc_(XCreateGC(display, window, 0, nullptr)) {}

VideoPainter::~VideoPainter() {
  if (image_ != nullptr) XDestroyImage(image_);
  XFreeGC(display_, gc_);
}

bool VideoPainter::Prepare(int32_t width, int32_t height) {
  if (unpaintable_) return false;
  if (image_ != nullptr && image_->width == width && image_->height == height) return true;
  if (image_ != nullptr) XDestroyImage(image_);
  char* pixels = static_cast<char*>(std::calloc(static_cast<std::size_t>(width) * height, 4));
  image_ = pixels == nullptr ? nullptr
                             : XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, pixels,
                                            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image_ == nullptr) std::free(pixels);
  if (image_ == nullptr || image_->bits_per_pixel != 32 || visual_->red_mask == 0) {
    CLOG(WARNING) << "the owner's visual (depth " << depth_ << ") is not one the video window paints";
    unpaintable_ = true;
    return false;
  }
  return true;
}

void VideoPainter::Paint(const std::vector<uint8_t>& frame, uint32_t frameWidth, uint32_t frameHeight, int32_t width,
                         int32_t height) {
  if (frame.empty() || !Prepare(width, height)) return;
  const unsigned long red = visual_->red_mask, green = visual_->green_mask, blue = visual_->blue_mask;
  const int redShift = MaskShift(red), greenShift = MaskShift(green), blueShift = MaskShift(blue);
  // A 32-bit visual has alpha in the bits no colour takes: opaque.
  const uint32_t alpha = depth_ == 32 ? static_cast<uint32_t>(~(red | green | blue)) : 0;
  const bool leastFirst = image_->byte_order == LSBFirst;
  std::vector<uint32_t> columns(static_cast<std::size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[x] = static_cast<uint32_t>(uint64_t{frameWidth} * x / width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t row = frameHeight - 1 - static_cast<uint32_t>(uint64_t{frameHeight} * y / height);
    const uint8_t* source = &frame[static_cast<std::size_t>(row) * frameWidth * 3];
    uint8_t* out = reinterpret_cast<uint8_t*>(image_->data) + static_cast<std::size_t>(y) * image_->bytes_per_line;
    for (int32_t x = 0; x < width; ++x, out += 4) {
      const uint8_t* bgr = source + columns[x];
      const uint32_t pixel = alpha | (uint32_t{bgr[2]} << redShift) | (uint32_t{bgr[1]} << greenShift) |
                             (uint32_t{bgr[0]} << blueShift);
      for (int byte = 0; byte < 4; ++byte) {
        out[leastFirst ? byte : 3 - byte] = static_cast<uint8_t>(pixel >> (8 * byte));
      }
    }
  }
  XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
}
