#include "picture/viewer/PictureViewGeometry.h"

#include <cstdint>

namespace {

int ViewRectWidth(const RECT& r) { return r.right - r.left; }
int ViewRectHeight(const RECT& r) { return r.bottom - r.top; }

// Both edges of one axis of the destination: the zoomed photo centred when it is smaller than the
// view, else the whole view.
void PlaceViewAxis(int scaled, int view, int32_t& low, int32_t& high) {
  if (scaled < view) {
    low = (view - scaled) / 2;
    high = low + scaled;
  } else {
    low = 0;
    high = view;
  }
}

// One axis of the viewport re-centred on the middle of the zoomed photo.
void CentreViewAxis(int scaled, int view, int32_t& low, int32_t& high) {
  low = scaled >= view ? (scaled - view) / 2 : 0;
  high = low + (scaled >= view ? view : scaled);
}

}  // namespace

RECT PictureViewGeometry::AspectFit(const QSize& size, const RECT& into) {
  const int64_t w = size.width();
  const int64_t h = size.height();
  if (w <= 0 || h <= 0 || ViewRectWidth(into) <= 0 || ViewRectHeight(into) <= 0) {
    return RECT{into.left, into.top, into.left, into.top};
  }
  RECT fit = into;
  const int64_t a = ViewRectWidth(into) * h;
  const int64_t b = ViewRectHeight(into) * w;
  if (b < a) {
    const auto margin = static_cast<int32_t>((ViewRectWidth(into) - b / h) / 2);
    fit.left += margin;
    fit.right -= margin;
  } else if (a < b) {
    const auto margin = static_cast<int32_t>((ViewRectHeight(into) - a / w) / 2);
    fit.top += margin;
    fit.bottom -= margin;
  }
  return fit;
}

QSize PictureViewGeometry::ScaledSize() const {
  return QSize(static_cast<int>(fitWidth_ * zoom_), static_cast<int>(fitHeight_ * zoom_));
}

void PictureViewGeometry::UpdateDestinationRect() {
  if (!IsZoomed()) {
    destination_ = AspectFit(picture_, client_);
    return;
  }
  const QSize scaled = ScaledSize();
  PlaceViewAxis(scaled.width(), ViewRectWidth(client_), destination_.left, destination_.right);
  PlaceViewAxis(scaled.height(), ViewRectHeight(client_), destination_.top, destination_.bottom);
}

void PictureViewGeometry::LayOut() {
  UpdateDestinationRect();
  fitWidth_ = ViewRectWidth(destination_);
  fitHeight_ = ViewRectHeight(destination_);
  viewport_ = RECT{0, 0, fitWidth_, fitHeight_};
}

void PictureViewGeometry::Refit() {
  const RECT fit = AspectFit(picture_, client_);
  fitWidth_ = ViewRectWidth(fit);
  fitHeight_ = ViewRectHeight(fit);
  UpdateDestinationRect();
  viewport_ = RECT{0, 0, ViewRectWidth(destination_), ViewRectHeight(destination_)};
}

bool PictureViewGeometry::ZoomTo(float zoom) {
  if (zoom == zoom_) {
    return false;
  }
  zoom_ = zoom;
  UpdateDestinationRect();
  const QSize scaled = ScaledSize();
  CentreViewAxis(scaled.width(), ViewRectWidth(client_), viewport_.left, viewport_.right);
  CentreViewAxis(scaled.height(), ViewRectHeight(client_), viewport_.top, viewport_.bottom);
  return true;
}

bool PictureViewGeometry::ZoomAt(float zoom, int x, int y) {
  if (!HasFit() || zoom > kMaxZoom || zoom < kMinZoom) {
    return false;
  }
  if (zoom != zoom_) {
    zoom_ = zoom;
    UpdateDestinationRect();
  }
  const QSize scaled = ScaledSize();
  const int cx = static_cast<int>(scaled.width() * x / 65535.0);
  const int cy = static_cast<int>(scaled.height() * y / 65535.0);
  const int w = ViewRectWidth(destination_);
  const int h = ViewRectHeight(destination_);
  viewport_.left = cx - w / 2;
  viewport_.top = cy - h / 2;
  viewport_.right = viewport_.left + w;
  viewport_.bottom = viewport_.top + h;
  ClampViewport();
  return true;
}

void PictureViewGeometry::DragBy(const QPoint& delta) {
  viewport_.left += delta.x();
  viewport_.right += delta.x();
  viewport_.top += delta.y();
  viewport_.bottom += delta.y();
  ClampViewport();
}

void PictureViewGeometry::ClampViewport() {
  const QSize scaled = ScaledSize();
  const auto shift = [](int32_t& low, int32_t& high, int by) {
    low += by;
    high += by;
  };
  if (viewport_.left < 0) {
    shift(viewport_.left, viewport_.right, -viewport_.left);
  }
  if (viewport_.top < 0) {
    shift(viewport_.top, viewport_.bottom, -viewport_.top);
  }
  if (viewport_.bottom > scaled.height()) {
    shift(viewport_.top, viewport_.bottom, scaled.height() - viewport_.bottom);
  }
  if (viewport_.right > scaled.width()) {
    shift(viewport_.left, viewport_.right, scaled.width() - viewport_.right);
  }
}

bool PictureViewGeometry::IsInside(const QPoint& p) const {
  return p.x() >= destination_.left && p.x() < destination_.right && p.y() >= destination_.top &&
         p.y() < destination_.bottom;
}

std::optional<QPoint> PictureViewGeometry::ViewToPicture(const QPoint& p) const {
  const int w = ViewRectWidth(destination_);
  const int h = ViewRectHeight(destination_);
  const QSize scaled = ScaledSize();
  if (w <= 0 || h <= 0 || scaled.isEmpty()) {
    return std::nullopt;
  }
  const int dx = p.x() - destination_.left;
  const int dy = p.y() - destination_.top;
  if (!IsZoomed()) {
    return QPoint(static_cast<int>(dx * 65535.0 / w), static_cast<int>(dy * 65535.0 / h));
  }
  return QPoint(static_cast<int>((viewport_.left + dx * ViewRectWidth(viewport_) / w) * 65535.0 / scaled.width()),
                static_cast<int>((viewport_.top + dy * ViewRectHeight(viewport_) / h) * 65535.0 / scaled.height()));
}

std::optional<QPoint> PictureViewGeometry::PictureToView(int x, int y) const {
  const QSize scaled = ScaledSize();
  if (!HasFit() || ViewRectWidth(viewport_) <= 0 || ViewRectHeight(viewport_) <= 0) {
    return std::nullopt;
  }
  if (IsZoomed()) {
    x = static_cast<int>((static_cast<int>(scaled.width() * x / 65535.0) - viewport_.left) * 65535.0 /
                         ViewRectWidth(viewport_));
    y = static_cast<int>((static_cast<int>(scaled.height() * y / 65535.0) - viewport_.top) * 65535.0 /
                         ViewRectHeight(viewport_));
  }
  return QPoint(destination_.left + static_cast<int>(ViewRectWidth(destination_) * x / 65535.0),
                destination_.top + static_cast<int>(ViewRectHeight(destination_) * y / 65535.0));
}

std::optional<QPoint> PictureViewGeometry::GestureToPicture(const QPoint& p) const {
  const QSize scaled = ScaledSize();
  if (scaled.isEmpty()) {
    return std::nullopt;
  }
  return QPoint(static_cast<int>((viewport_.left - destination_.left + p.x()) * 65535.0 / scaled.width()),
                static_cast<int>((viewport_.top - destination_.top + p.y()) * 65535.0 / scaled.height()));
}

QTransform PictureViewGeometry::PictureTransform(const QSize& bitmap, int angle) const {
  const bool upright = angle == 0 || angle == 180;
  const int rw = upright ? bitmap.width() : bitmap.height();
  const int rh = upright ? bitmap.height() : bitmap.width();
  QTransform transform;
  if (rw <= 0 || rh <= 0) {
    return transform;
  }
  const QSize scaled = ScaledSize();
  int dx = destination_.left - viewport_.left;
  int dy = destination_.top - viewport_.top;
  if (angle == 90 || angle == 180) {
    dx += scaled.width();
  }
  if (angle == 180 || angle == 270) {
    dy += scaled.height();
  }
  transform.translate(dx, dy);
  transform.scale(static_cast<double>(fitWidth_) / rw * zoom_, static_cast<double>(fitHeight_) / rh * zoom_);
  transform.rotate(angle);
  return transform;
}

QPoint PictureViewGeometry::ViewCentre() const {
  const float offX = viewport_.left > 0 ? -viewport_.left : (ViewRectWidth(client_) - ViewRectWidth(viewport_)) / 2;
  const float offY = viewport_.top > 0 ? -viewport_.top : (ViewRectHeight(client_) - ViewRectHeight(viewport_)) / 2;
  return QPoint(static_cast<int>((fitWidth_ / 2) * zoom_ + offX), static_cast<int>((fitHeight_ / 2) * zoom_ + offY));
}
