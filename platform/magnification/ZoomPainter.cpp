#include "platform/magnification/ZoomPainter.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The part of the screen, in zoom window pixels, that the screen rectangle (x, y, width, height)
// covers once enlarged; empty when it lies outside.
struct Span {
  int left;
  int top;
  int right;
  int bottom;
};

Span Enlarged(int x, int y, int width, int height, double factor, int originX, int originY, int screenWidth,
              int screenHeight) {
  Span span;
  span.left = std::max(0, static_cast<int>(std::floor((x - originX) * factor)));
  span.top = std::max(0, static_cast<int>(std::floor((y - originY) * factor)));
  span.right = std::min(screenWidth, static_cast<int>(std::ceil((x + width - originX) * factor)));
  span.bottom = std::min(screenHeight, static_cast<int>(std::ceil((y + height - originY) * factor)));
  return span;
}

}  // namespace

ZoomPainter::ZoomPainter(Display* display, Window window, const RootBackground& background,
                         const XRenderPictFormat* format, int width, int height)
    : display_(display), window_(window), background_(background), format_(format), width_(width), height_(height) {
  buffer_ = XCreatePixmap(display_, window_, width_, height_, DefaultDepth(display_, DefaultScreen(display_)));
  bufferPicture_ = XRenderCreatePicture(display_, buffer_, format_, 0, nullptr);
  windowPicture_ = XRenderCreatePicture(display_, window_, format_, 0, nullptr);
  wallpaper_ = XInternAtom(display_, "_XROOTPMAP_ID", False);
}

ZoomPainter::~ZoomPainter() {
  XRenderFreePicture(display_, windowPicture_);
  XRenderFreePicture(display_, bufferPicture_);
  XFreePixmap(display_, buffer_);
}

void ZoomPainter::Paint(double factor, int x, int y) {
  const XRenderColor black{0, 0, 0, 0xffff};
  XRenderFillRectangle(display_, PictOpSrc, bufferPicture_, &black, 0, 0, width_, height_);
  if (!PaintWallpaper(factor, x, y)) {
    PaintScaled(background_.picture(), 0, 0, width_, height_, factor, x, y);
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {  // bottom to top
      if (children[i] != window_) {
        PaintWindow(children[i], factor, x, y);
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  XRenderComposite(display_, PictOpSrc, bufferPicture_, 0, windowPicture_, 0, 0, 0, 0, 0, 0, width_, height_);
}

bool ZoomPainter::PaintWallpaper(double factor, int x, int y) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Pixmap wallpaper = 0;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), wallpaper_, 0, 1, False, XA_PIXMAP, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr && type == XA_PIXMAP && format == 32 && items == 1) {
    wallpaper = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) {
    XFree(data);
  }
  Window root = 0;
  int left = 0;
  int top = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (wallpaper == 0 || !XGetGeometry(display_, wallpaper, &root, &left, &top, &width, &height, &border, &depth) ||
      static_cast<int>(depth) != DefaultDepth(display_, DefaultScreen(display_))) {
    return false;
  }
  const Picture source = XRenderCreatePicture(display_, wallpaper, format_, 0, nullptr);
  PaintScaled(source, 0, 0, static_cast<int>(width), static_cast<int>(height), factor, x, y);
  XRenderFreePicture(display_, source);
  return true;
}

void ZoomPainter::PaintWindow(Window window, double factor, int x, int y) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.c_class != InputOutput ||
      attributes.map_state != IsViewable) {
    return;
  }
  XRenderPictFormat* format = XRenderFindVisualFormat(display_, attributes.visual);
  if (format == nullptr) {
    return;
  }
  const bool clipped = ClipToShape(window, attributes, factor, x, y);
  // The pixmap holds the window with its border; its corner is the window's outer corner.
  const Pixmap pixmap = XCompositeNameWindowPixmap(display_, window);
  XRenderPictureAttributes pictureAttributes{};
  pictureAttributes.subwindow_mode = IncludeInferiors;
  const Picture source = XRenderCreatePicture(display_, pixmap, format, CPSubwindowMode, &pictureAttributes);
  PaintScaled(source, attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
              attributes.height + 2 * attributes.border_width, factor, x, y);
  XRenderFreePicture(display_, source);
  XFreePixmap(display_, pixmap);
  if (clipped) {
    XRenderPictureAttributes unclipped{};
    unclipped.clip_mask = 0;
    XRenderChangePicture(display_, bufferPicture_, CPClipMask, &unclipped);
  }
}

bool ZoomPainter::ClipToShape(Window window, const XWindowAttributes& attributes, double factor, int x, int y) {
  int boundingShaped = 0;
  int clipShaped = 0;
  int unused = 0;
  unsigned int size = 0;
  if (!XShapeQueryExtents(display_, window, &boundingShaped, &unused, &unused, &size, &size, &clipShaped, &unused,
                          &unused, &size, &size) ||
      !boundingShaped) {
    return false;
  }
  int count = 0;
  int ordering = 0;
  XRectangle* parts = XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
  // The shape lies relative to the window's inside corner, within the border.
  const int insideX = attributes.x + attributes.border_width;
  const int insideY = attributes.y + attributes.border_width;
  std::vector<XRectangle> clip;
  for (int i = 0; i < count; ++i) {
    const Span span =
        Enlarged(insideX + parts[i].x, insideY + parts[i].y, parts[i].width, parts[i].height, factor, x, y, width_,
                 height_);
    if (span.left < span.right && span.top < span.bottom) {
      clip.push_back(XRectangle{static_cast<short>(span.left), static_cast<short>(span.top),
                                static_cast<unsigned short>(span.right - span.left),
                                static_cast<unsigned short>(span.bottom - span.top)});
    }
  }
  if (parts != nullptr) {
    XFree(parts);
  }
  XRenderSetPictureClipRectangles(display_, bufferPicture_, 0, 0, clip.data(), static_cast<int>(clip.size()));
  return true;
}

void ZoomPainter::PaintScaled(Picture source, int left, int top, int width, int height, double factor, int x, int y) {
  const Span span = Enlarged(left, top, width, height, factor, x, y, width_, height_);
  if (span.left >= span.right || span.top >= span.bottom) {
    return;
  }
  // A zoom window pixel d shows the source's pixel d / factor + (x - left).
  XTransform transform{};
  transform.matrix[0][0] = XDoubleToFixed(1.0 / factor);
  transform.matrix[0][2] = XDoubleToFixed(x - left);
  transform.matrix[1][1] = XDoubleToFixed(1.0 / factor);
  transform.matrix[1][2] = XDoubleToFixed(y - top);
  transform.matrix[2][2] = XDoubleToFixed(1.0);
  XRenderSetPictureTransform(display_, source, &transform);
  // Pixel by pixel: smoothing (bilinear) costs a software X server about nine times as much per
  // frame, too much to follow the screen at 1920 x 1080.
  XRenderSetPictureFilter(display_, source, FilterNearest, nullptr, 0);
  XRenderComposite(display_, PictOpOver, source, 0, bufferPicture_, span.left, span.top, 0, 0, span.left, span.top,
                   static_cast<unsigned int>(span.right - span.left), static_cast<unsigned int>(span.bottom - span.top));
}
