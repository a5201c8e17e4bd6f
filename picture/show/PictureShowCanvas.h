#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "presenter/overlays/WindowTemplate.h"

struct _XDisplay;

// Puts a picture on a picture-show window of the 32-bit ARGB visual. Window thread only.
class PictureShowCanvas {
 public:
  // The part `rect` of `picture` (premultiplied ARGB32, the visual's own layout) to the same place
  // of the window.
  static void Put(_XDisplay* display, XWindowId window, const QImage& picture, const QRect& rect);
  // `image` as an opaque premultiplied ARGB32 picture of its own size.
  static QImage Opaque(const QImage& image);
  // What a child window at `rect` shows of `image`: `image` over the part of `under`, its parent's
  // picture, that it covers.
  static QImage Over(const QImage& under, const QRect& rect, const QImage& image);
  // A window's picture of `size`: the background stretched over it and `title` in white, centred
  // in the title band.
  static QImage Backdrop(const QSize& size, const QImage& background, const QString& title);
};
