#include "picture/viewer/PictureWidget.h"

#include <algorithm>
#include <utility>

#include "core/gui/ScreenScaling.h"
#include "picture/viewer/PicturePresenterTools.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"

namespace {

constexpr int kMedalFrameMs = 50;

bool IsQuarterTurn(int angle) { return angle == 90 || angle == 270; }

}  // namespace

PictureWidget::PictureWidget(bool small) : PictureWidget(small, PicturePresenterTools::Bound().images()) {}

PictureWidget::PictureWidget(bool small, ImageResource& cache)
    : cache_(cache), medal_(small, cache), medalTimer_(this) {
  medalTimer_.setInterval(kMedalFrameMs);
  connect(&medalTimer_, &QTimer::timeout, this, &PictureWidget::OnPriceAnimation);
}

PictureWidget::~PictureWidget() = default;

int PictureWidget::ApplyExifOrientation(int angle, uint16_t orientation) {
  switch (orientation) {
    case 3:
      angle += 180;
      break;
    case 6:
      angle += 90;
      break;
    case 8:
      angle += 270;
      break;
    default:
      return angle;
  }
  return ((angle % 360) + 360) % 360;
}

void PictureWidget::ResetState(const std::wstring& path, unsigned position, int angle, bool fullView,
                               bool reportSuppressed) {
  path_ = path;
  position_ = position;
  angle_ = angle;
  fullView_ = fullView;
  reportSuppressed_ = reportSuppressed;
  missing_ = false;
  loading_ = false;
  ++pictureRequests_;
  view_.ResetZoom();
  // A running medal timer stops at its next tick.
  medal_.SetMedal(-1);
}

void PictureWidget::TakePhoto(PictureDecoder::Photo photo) {
  bitmap_ = std::move(photo);
  // A photo that cannot be shown is shown as missing rather than as an empty photo.
  missing_ = bitmap_ == nullptr;
}

QSize PictureWidget::RotatedImageSize() const {
  if (!bitmap_) {
    return QSize();
  }
  return angle_ == 0 || angle_ == 180 ? bitmap_->size() : bitmap_->size().transposed();
}

void PictureWidget::UpdatePictureSize() { view_.SetPictureSize(RotatedImageSize()); }

void PictureWidget::LayOutPicture() {
  if (!bitmap_) {
    return;
  }
  UpdatePictureSize();
  view_.LayOut();
  UpdateCanvasSize();
  UpdateTextureTransform();
}

void PictureWidget::AttachAnnotation(uint32_t color, unsigned width, std::shared_ptr<AnnotationPluginMapper> mapper) {
  annotation_.Attach(this, std::move(mapper));
  const int penWidth = static_cast<int>(std::min<unsigned>(width, AnnotationPlugin::kMaxPenWidth));
  annotation_.SetPenWidth(0, penWidth);
  annotation_.SetPenColor(0, color);
  penIndex_ = annotation_.AddPen(color);
  annotation_.SetPenWidth(penIndex_, penWidth);
  SetDrawingArea();
  UpdateAnnotationTransform();
  update();
}

void PictureWidget::SetPicture(const std::wstring& path, PictureDecoder::Photo photo, unsigned position, int angle,
                               uint32_t color, unsigned width, bool fullView,
                               std::shared_ptr<AnnotationPluginMapper> mapper, bool reportSuppressed) {
  CLOG(INFO) << "position " << position << " angle " << angle;
  ResetState(path, position, angle, fullView, reportSuppressed);
  TakePhoto(std::move(photo));
  LayOutPicture();
  AttachAnnotation(color, width, std::move(mapper));
}

void PictureWidget::LoadPicture(const std::wstring& path, unsigned position, int angle, uint32_t color,
                                unsigned width, bool fullView, std::shared_ptr<AnnotationPluginMapper> mapper,
                                bool reportSuppressed) {
  CLOG(INFO) << "position " << position << " angle " << angle << ", decoding";
  ResetState(path, position, angle, fullView, reportSuppressed);
  bitmap_.reset();
  loading_ = true;
  AttachAnnotation(color, width, std::move(mapper));
  const unsigned request = pictureRequests_;
  PictureDecoder::DecodeLater(this, path, [this, request](PictureDecoder::Photo photo) {
    if (request != pictureRequests_) {
      return;
    }
    loading_ = false;
    TakePhoto(std::move(photo));
    LayOutPicture();
    SetDrawingArea();
    UpdateAnnotationTransform();
    update();
    emit pictureLoaded(HasPicture());
  });
}

void PictureWidget::CopyPicture(const PictureWidget& source, uint32_t color, unsigned width,
                                std::shared_ptr<AnnotationPluginMapper> mapper, bool reportSuppressed) {
  if (source.loading_) {
    // Nothing to share yet.
    LoadPicture(source.path_, source.position_, source.angle_, color, width, true, std::move(mapper),
                reportSuppressed);
    return;
  }
  ResetState(source.path_, source.position_, source.angle_, true, reportSuppressed);
  bitmap_ = source.bitmap_;
  missing_ = source.missing_;
  LayOutPicture();
  AttachAnnotation(color, width, std::move(mapper));
}

void PictureWidget::SetMissing() {
  missing_ = true;
  loading_ = false;
  ++pictureRequests_;
  path_.clear();
  angle_ = 0;
  medal_.SetMedal(-1);
  bitmap_.reset();
  update();
}

void PictureWidget::Rotate(int angle, bool rebuild) {
  if (!bitmap_) {
    CLOG(WARNING) << "Image is missing!";
    return;
  }
  angle_ = ((angle % 360) + 360) % 360;
  UpdatePictureSize();
  view_.LayOut();
  if (rebuild) {
    UpdateTextureTransform();
  }
  SetDrawingArea();
  UpdateAnnotationTransform();
  update();
}

void PictureWidget::ShowZoomChange() {
  UpdateTextureTransform();
  UpdateAnnotationTransform();
  SetDrawingArea();
  update();
}

bool PictureWidget::SetZoom(float zoom) {
  if (!bitmap_ || !view_.HasFit()) {
    return false;
  }
  if (!view_.ZoomTo(std::clamp(zoom, PictureViewGeometry::kMinZoom, PictureViewGeometry::kMaxZoom))) {
    return false;
  }
  ShowZoomChange();
  return true;
}

void PictureWidget::ZoomAt(float zoom, int x, int y) {
  if (bitmap_ && view_.ZoomAt(zoom, x, y)) {
    ShowZoomChange();
  }
}

void PictureWidget::ResetZoom() {
  if (bitmap_ && view_.ZoomTo(PictureViewGeometry::kMinZoom)) {
    ShowZoomChange();
  }
}

void PictureWidget::UpdateTextureTransform() {
  if (bitmap_) {
    pictureTransform_ = view_.PictureTransform(bitmap_->size(), angle_);
  }
}

void PictureWidget::UpdateCanvasSize() {
  const RECT fit = PictureViewGeometry::AspectFit(bitmap_ ? bitmap_->size() : QSize(), view_.ClientRect());
  canvasWidth_ = fit.right - fit.left;
  canvasHeight_ = fit.bottom - fit.top;
  emit bitmapSizeChanged(QSize(canvasWidth_, canvasHeight_));
}

void PictureWidget::SetCanvasSize(int width, int height) {
  if (width != canvasWidth_ || height != canvasHeight_) {
    canvasWidth_ = width;
    canvasHeight_ = height;
    UpdateAnnotationTransform();
  }
}

void PictureWidget::UpdateAnnotationTransform() {
  const int across = IsQuarterTurn(angle_) ? canvasWidth_ : canvasHeight_;
  if ((angle_ % 90) != 0 || across <= 0) {
    return;
  }
  const float scale = view_.Zoom() * view_.FitHeight() / static_cast<float>(across);
  const QPoint centre = view_.ViewCentre();
  annotation_.SetTransform(canvasWidth_ / 2, canvasHeight_ / 2, centre.x(), centre.y(), scale, angle_);
  annotation_.Redraw();
}

void PictureWidget::SetDrawingArea() { annotation_.SetDrawingArea(view_.Destination()); }

void PictureWidget::AnnotationDown(int x, int y) {
  if (const auto p = view_.PictureToView(x, y)) {
    annotation_.PenDown(penIndex_, *p);
  }
}

void PictureWidget::AnnotationMove(int x, int y) {
  if (const auto p = view_.PictureToView(x, y)) {
    annotation_.PenMove(penIndex_, *p);
  }
}

void PictureWidget::AnnotationUp(int x, int y) {
  if (const auto p = view_.PictureToView(x, y)) {
    annotation_.PenUp(penIndex_, *p);
    RefreshMedalCorner();
  }
}

void PictureWidget::ClearAnnotation() {
  annotation_.Reset();
  update();
}

void PictureWidget::ForgetStrokes() { annotation_.ClearStrokes(); }

void PictureWidget::SetPenColor(uint32_t color) {
  annotation_.SetPenColor(0, color);
  annotation_.SetPenColor(penIndex_, color);
}

void PictureWidget::SetUndoGroup(QUndoGroup* group) { annotation_.SetUndoGroup(group); }

void PictureWidget::EnableAnnotation() { annotation_.SetWritingEnabled(true); }

void PictureWidget::DisableAnnotation() { annotation_.SetWritingEnabled(false); }

void PictureWidget::GrabPinchGesture() { grabGesture(Qt::PinchGesture); }

QRect PictureWidget::MedalCorner() const {
  const RECT& client = view_.ClientRect();
  const QSize frame = medal_.FrameSize();
  const double d = GetDevicePixelRatio();
  return QRect(static_cast<int>((client.right - frame.width()) / d), static_cast<int>(client.top / d),
               static_cast<int>(frame.width() / d), static_cast<int>(frame.height() / d));
}

void PictureWidget::RefreshMedalCorner() {
  if (medal_.HasMedal()) {
    update(MedalCorner());
  }
}

void PictureWidget::SetMedal(int type) {
  medal_.SetMedal(type);
  // The old corner too: setting none takes the medal away.
  update(MedalCorner());
  if (type != -1) {
    medalTimer_.start();
  }
}

void PictureWidget::OnPriceAnimation() {
  if (!medal_.NextFrame()) {
    medalTimer_.stop();
    return;
  }
  update(MedalCorner());
}
