#include "platform/magnification/RootBackground.h"

RootBackground::RootBackground(Display* display, const XRenderPictFormat* format, int width, int height)
    : display_(display), width_(width), height_(height) {
  const Window root = DefaultRootWindow(display_);
  const int screen = DefaultScreen(display_);
  XRenderPictureAttributes attributes{};
  attributes.subwindow_mode = IncludeInferiors;
  screen_ = XRenderCreatePicture(display_, root, format, CPSubwindowMode, &attributes);
  copy_ = XCreatePixmap(display_, root, width_, height_, DefaultDepth(display_, screen));
  copyPicture_ = XRenderCreatePicture(display_, copy_, format, 0, nullptr);
  const XRenderColor black{0, 0, 0, 0xffff};
  XRenderFillRectangle(display_, PictOpSrc, copyPicture_, &black, 0, 0, width_, height_);
}

RootBackground::~RootBackground() {
  XRenderFreePicture(display_, copyPicture_);
  XFreePixmap(display_, copy_);
  XRenderFreePicture(display_, screen_);
}

void RootBackground::Take() {
  XRenderComposite(display_, PictOpSrc, screen_, 0, copyPicture_, 0, 0, 0, 0, 0, 0, width_, height_);
}
