#pragma once

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "picture/decoding/PictureDecoder.h"
#include "picture/viewer/MedalAnimation.h"
#include "picture/viewer/PictureViewGeometry.h"
#include "presenter/annotation/AnnotationPlugin.h"

class AnnotationPluginMapper;
class ImageResource;
class QGestureEvent;
class QUndoGroup;

// One photo in a picture window: fitted to the widget, zoomed 1x to 5x, dragged and pinched,
// turned in steps of 90 degrees on top of its EXIF orientation, with an annotation engine whose
// strokes follow the photo, the phone's pen replayed, the teacher's pen reported to the phone, a
// praise medal in the top-right corner and a placeholder when the photo is missing. The photo is
// decoded off the GUI thread (PictureDecoder) and shared with the full view opened from it. Made
// without parent; GUI thread.
class PictureWidget : public QWidget {
  Q_OBJECT

 public:
  // `small`: the small medal frames. The images come from the program's image cache.
  explicit PictureWidget(bool small);
  PictureWidget(bool small, ImageResource& cache);
  ~PictureWidget() override;

  // Shows `photo`, decoded from `path`; a null photo (refused or unreadable) shows the placeholder.
  // `color` 0x00BBGGRR. `fullView`: the widget of the full-picture page (its pen reports are kind 2).
  void SetPicture(const std::wstring& path, PictureDecoder::Photo photo, unsigned position, int angle, uint32_t color,
                  unsigned width, bool fullView, std::shared_ptr<AnnotationPluginMapper> mapper,
                  bool reportSuppressed);
  // The same with the photo decoded on the decoding thread: nothing shows until it is done, then
  // pictureLoaded tells whether the photo shows. A later picture given meanwhile wins.
  void LoadPicture(const std::wstring& path, unsigned position, int angle, uint32_t color, unsigned width,
                   bool fullView, std::shared_ptr<AnnotationPluginMapper> mapper, bool reportSuppressed);
  // Shows the photo of `source` as the full view, without reading the file again.
  void CopyPicture(const PictureWidget& source, uint32_t color, unsigned width,
                   std::shared_ptr<AnnotationPluginMapper> mapper, bool reportSuppressed);
  void SetMissing();
  // `angle` in degrees, the user's turn; `rebuild` false leaves the painting transform for later
  // (a widget of the hidden page).
  void Rotate(int angle, bool rebuild);
  // Kept to 1..5; false when that is the zoom already.
  bool SetZoom(float zoom);
  // Zooms about the picture point (x, y); a zoom outside 1..5 is ignored.
  void ZoomAt(float zoom, int x, int y);
  void ResetZoom();
  // An image cache sequence type (3 gold, 4 silver, 5 bronze), -1 for none.
  void SetMedal(int type);

  // The phone's pen, at picture points.
  void AnnotationDown(int x, int y);
  void AnnotationMove(int x, int y);
  void AnnotationUp(int x, int y);
  void ClearAnnotation();
  void ForgetStrokes();
  void SetPenColor(uint32_t color);
  void SetUndoGroup(QUndoGroup* group);
  void EnableAnnotation();
  void DisableAnnotation();
  void SetCanvasSize(int width, int height);
  void UpdateTextureTransform();
  // The photo with its strokes turned as shown, written as "<uuid>.<extension>" into the per-user
  // "Corvane/Picture" folder; the path, or empty on failure (also while no photo shows). Leaves the
  // widget at zoom 1.
  std::wstring SaveAnnotatedPicture();
  void GrabPinchGesture();

  const std::wstring& FilePath() const { return path_; }
  unsigned Position() const { return position_; }
  int Angle() const { return angle_; }
  float Zoom() const { return view_.Zoom(); }
  bool IsZoomed() const { return view_.IsZoomed(); }
  QSize ScaledSize() const { return view_.ScaledSize(); }
  const RECT& Viewport() const { return view_.Viewport(); }
  bool HasPicture() const { return bitmap_ != nullptr; }
  bool HasMedal() const { return medal_.HasMedal(); }
  int MedalType() const { return medal_.Type(); }
  unsigned MedalFrame() const { return medal_.FrameIndex(); }
  bool IsMissing() const { return missing_; }
  // A photo being decoded for LoadPicture.
  bool IsLoading() const { return loading_; }
  AnnotationPlugin& AnnotationEngine() { return annotation_; }
  // True while the medal timer runs.
  bool IsMedalAnimating() const { return medalTimer_.isActive(); }

  // EXIF orientation 3, 6 and 8 add 180, 90 and 270 degrees to `angle`; the sum is kept to 0-359.
  static int ApplyExifOrientation(int angle, uint16_t orientation);

 signals:
  void clicked();
  void dragEnd();
  void bitmapSizeChanged(QSize size);
  // LoadPicture's photo arrived: whether it shows.
  void pictureLoaded(bool shown);

 public slots:
  void OnPriceAnimation();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ResetState(const std::wstring& path, unsigned position, int angle, bool fullView, bool reportSuppressed);
  // Takes the decoded photo: the picture, or the placeholder for none.
  void TakePhoto(PictureDecoder::Photo photo);
  void LayOutPicture();
  void AttachAnnotation(uint32_t color, unsigned width, std::shared_ptr<AnnotationPluginMapper> mapper);
  void ShowZoomChange();
  void UpdateCanvasSize();
  void UpdateAnnotationTransform();
  void UpdatePictureSize();
  QSize RotatedImageSize() const;
  void SetDrawingArea();
  void RefreshMedalCorner();
  QRect MedalCorner() const;
  void HandlePinch(QGestureEvent* event);
  QPoint DevicePoint(const QMouseEvent* event) const;
  int Kind() const { return fullView_ ? 2 : 1; }
  void PaintPicture(const QRect& update);
  void PaintMissing(QPainter& painter, const QRect& update);

  std::wstring path_;
  unsigned position_ = 0;
  int angle_ = 0;
  bool fullView_ = false;
  bool reportSuppressed_ = false;
  bool missing_ = false;
  bool loading_ = false;
  // Counts the pictures given, so that a photo decoded for an earlier one is dropped.
  unsigned pictureRequests_ = 0;
  bool dragging_ = false;
  QPoint lastDragPoint_;
  QPoint pinchAnchor_;
  int penIndex_ = 0;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  PictureViewGeometry view_;
  // Decoded once, turned upright; shared with the full view.
  std::shared_ptr<const QImage> bitmap_;
  QTransform pictureTransform_;
  QImage backBuffer_;
  AnnotationPlugin annotation_;
  ImageResource& cache_;
  MedalAnimation medal_;
  QTimer medalTimer_;
};
