// What the picture window's buttons do, and what the phone learns of it.
#include <QPoint>
#include <QStackedWidget>
#include <QUndoGroup>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "picture/viewer/PicturePreviewWidget.h"
#include "picture/viewer/PictureViewerReports.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "presenter/annotation/AnnotationToolBar.h"

namespace {

constexpr int kButtonsFullPage = 1;
constexpr float kZoomStep = 1.0f;
constexpr int kViewSpan = 65535;
constexpr int kViewMiddle = 32767;
// The colour bar stands this far above the tools bar.
constexpr int kPenColourBarGap = 10;

UserAnalyticsManager& Usage() { return *Singleton<UserAnalyticsManager>::Instance(); }

}  // namespace

void PictureWindow::OnReturnButtonClicked() {
  HideToolPopups();
  pages_->setCurrentIndex(0);
  if (!IsReportSuppressed()) {
    ReportViewerClosedToPhone(2);
  }
}

void PictureWindow::OnPreviousButtonClicked() {
  HideToolPopups();
  if (CurrentPage() == kButtonsFullPage && OnPage(static_cast<unsigned>(CurrentPosition() - 1))) {
    Usage().SendToolPictureUploadPageMove();
    if (!IsReportSuppressed()) {
      ReportPageToPhone(static_cast<unsigned>(CurrentPosition()));
    }
  }
}

void PictureWindow::OnNextButtonClicked() {
  HideToolPopups();
  if (CurrentPage() == kButtonsFullPage && OnPage(static_cast<unsigned>(CurrentPosition() + 1))) {
    Usage().SendToolPictureUploadPageMove();
    if (!IsReportSuppressed()) {
      ReportPageToPhone(static_cast<unsigned>(CurrentPosition()));
    }
  }
}

void PictureWindow::OnPageChanged(int row) {
  OnPage(static_cast<unsigned>(row + 1));
  if (!IsReportSuppressed()) {
    ReportPageToPhone(static_cast<unsigned>(CurrentPosition()));
  }
}

void PictureWindow::OnRotateButtonClicked() {
  HideToolPopups();
  Usage().SendToolPictureUploadRotate();
  if (!IsSingleView()) {
    return;
  }
  LeavePenModeOnChange();
  const unsigned position = ShownPicture()->Position();
  OnRotatePicture(position, ShownPictureAngle() - 90);
  ReportMagnifyOfShownPicture();
  if (!IsReportSuppressed()) {
    ReportRotationToPhone(position, ShownPictureAngle());
  }
}

void PictureWindow::OnMagnifyButtonClicked() {
  HideToolPopups();
  Usage().SendToolPictureUploadZoomin();
  if (PictureWidget* shown = ShownPicture()) {
    ZoomShownPicture(shown->Zoom() + kZoomStep);
  }
}

void PictureWindow::OnShrinkButtonClicked() {
  HideToolPopups();
  Usage().SendToolPictureUploadZoomout();
  if (PictureWidget* shown = ShownPicture()) {
    ZoomShownPicture(shown->Zoom() - kZoomStep);
  }
}

void PictureWindow::ZoomShownPicture(float zoom) {
  PictureWidget* shown = ShownPicture();
  if (shown == nullptr || !shown->SetZoom(zoom)) {
    return;
  }
  LeavePenModeUnlessRetain();
  ReportMagnifyOfShownPicture();
}

QPoint PictureWindow::GetViewCentre() const {
  PictureWidget* shown = ShownPicture();
  if (shown == nullptr || !shown->IsZoomed()) {
    return QPoint(kViewMiddle, kViewMiddle);
  }
  const QSize size = shown->ScaledSize();
  if (size.width() <= 0 || size.height() <= 0) {
    return QPoint(kViewMiddle, kViewMiddle);
  }
  const RECT& view = shown->Viewport();
  return QPoint(static_cast<int>((view.left + view.right) / 2 * static_cast<double>(kViewSpan) / size.width()),
                static_cast<int>((view.top + view.bottom) / 2 * static_cast<double>(kViewSpan) / size.height()));
}

void PictureWindow::ReportMagnifyOfShownPicture() {
  PictureWidget* shown = ShownPicture();
  if (shown == nullptr || IsReportSuppressed()) {
    return;
  }
  const QPoint centre = GetViewCentre();
  ReportMagnifyToPhone(ReportType(), shown->Zoom(), centre.x(), centre.y());
}

void PictureWindow::OnDragEnd() {
  if (!IsSingleView()) {
    return;
  }
  Usage().SendToolPictureUploadMove();
  ReportMagnifyOfShownPicture();
}

void PictureWindow::OnPenButtonClicked(bool) {
  previewStrip_->hide();
  if (penMode_) {
    OnActivePenButtonClicked();
    return;
  }
  annotationToolBar_->SelectRedPen();
  OnStartAnnotation();
  if (!IsReportSuppressed()) {
    ReportAnnotationEnabledToPhone(ReportType(), true);
  }
  Usage().SendToolPicturePenClicked();
}

void PictureWindow::OnActivePenButtonClicked() {
  annotationToolBar_->MoveTo(toolsBar_->mapToGlobal(QPoint(0, -kPenColourBarGap)));
  annotationToolBar_->setVisible(!annotationToolBar_->isVisible());
  Usage().SendToolPicturePenClicked();
}

void PictureWindow::OnPickButtonClicked(bool) {
  HideToolPopups();
  OnStopAnnotation();
  if (!IsReportSuppressed()) {
    ReportAnnotationEnabledToPhone(ReportType(), false);
  }
}

void PictureWindow::LeavePenModeOnChange() {
  if (retain_) {
    return;
  }
  OnStopAnnotation();
  if (!IsReportSuppressed()) {
    ReportAnnotationEnabledToPhone(ReportType(), false);
  }
}

void PictureWindow::ShowPickedPenColour() {
  if (PictureWidget* shown = ShownPicture()) {
    shown->SetPenColor(annotationToolBar_->CheckedPenColor());
  }
}

void PictureWindow::OnRedPenClicked() { ShowPickedPenColour(); }

void PictureWindow::OnBluePenClicked() { ShowPickedPenColour(); }

void PictureWindow::OnYellowPenClicked() { ShowPickedPenColour(); }

void PictureWindow::OnClearAnnotationClicked() { ClearShownAnnotation(); }

void PictureWindow::OnUndoButtonClicked() {
  HideToolPopups();
  if (!IsReportSuppressed()) {
    ReportUndoStepToPhone(-1);
  }
  undoGroup_->undo();
  Usage().SendToolPictureAnnotationToolUndo();
}
