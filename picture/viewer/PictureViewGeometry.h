#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <optional>

#include "platform/geometry/Rect.h"

// Where a picture widget shows its photo: the photo (already turned by the user's angle) fitted into
// the widget, zoomed 1x to 5x, and the viewport, the visible part of the zoomed photo. Rectangles
// are in device pixels. Picture points run 0-65535 across the whole zoomed photo. With nothing to
// fit (an empty widget or a photo without pixels) the fit is empty and zoom and mapping do nothing.
// Plain value; the owner's thread.
class PictureViewGeometry {
 public:
  static constexpr float kMinZoom = 1.0f;
  static constexpr float kMaxZoom = 5.0f;

  // `size` fitted into `into` keeping its aspect, centred; an empty size gives an empty rectangle
  // at the top-left of `into`.
  static RECT AspectFit(const QSize& size, const RECT& into);
  static QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

  void SetClientRect(const RECT& client) { client_ = client; }
  // The photo's size as it is shown, after the user's turn.
  void SetPictureSize(const QSize& rotated) { picture_ = rotated; }
  void ResetZoom() { zoom_ = kMinZoom; }

  // A new fit from the destination at the current zoom (a new photo or a new angle); the viewport
  // shows the photo from its top-left.
  void LayOut();
  // A new fit of the photo into the client (a new widget size), kept at the current zoom.
  void Refit();
  // False when the zoom is already `zoom`; else zooms about the middle of the photo.
  bool ZoomTo(float zoom);
  // Zooms to `zoom` with the picture point (x, y) in the middle of the view, as far as the photo
  // reaches. False, and nothing changed, without a fit.
  bool ZoomAt(float zoom, int x, int y);
  // Moves the viewport by `delta` within the zoomed photo.
  void DragBy(const QPoint& delta);

  bool HasFit() const { return fitWidth_ > 0 && fitHeight_ > 0; }
  bool IsInside(const QPoint& p) const;
  // The picture point under the device point `p` (mouse input).
  std::optional<QPoint> ViewToPicture(const QPoint& p) const;
  // The device point that shows the picture point (x, y) (the phone's pen).
  std::optional<QPoint> PictureToView(int x, int y) const;
  // The picture point under `p` ignoring the destination's offset in the view (pinch anchors).
  std::optional<QPoint> GestureToPicture(const QPoint& p) const;

  // The transform that paints a photo of `bitmap` size, turned by `angle` (0, 90, 180 or 270
  // degrees), into the destination through the viewport.
  QTransform PictureTransform(const QSize& bitmap, int angle) const;
  // Where the middle of the zoomed photo lies in the view.
  QPoint ViewCentre() const;

  float Zoom() const { return zoom_; }
  bool IsZoomed() const { return zoom_ != kMinZoom; }
  int FitWidth() const { return fitWidth_; }
  int FitHeight() const { return fitHeight_; }
  QSize ScaledSize() const;
  const RECT& Destination() const { return destination_; }
  const RECT& Viewport() const { return viewport_; }
  const RECT& ClientRect() const { return client_; }

 private:
  void UpdateDestinationRect();
  void ClampViewport();

  RECT client_;
  QSize picture_;
  int fitWidth_ = 0;
  int fitHeight_ = 0;
  float zoom_ = kMinZoom;
  RECT destination_;
  RECT viewport_;
};
