// What the picture window does with its pictures at the controller's request: putting photos in,
// the full page and paging, turning, zoom, medals, the pen and its undo stacks.
#include <QStackedWidget>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>

#include "core/notify/Singleton.h"
#include "picture/decoding/ThumbnailCache.h"
#include "picture/viewer/PicturePreviewModel.h"
#include "picture/viewer/PicturePreviewWidget.h"
#include "picture/viewer/PictureViewerReports.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowRegistry.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AnnotationToolBar.h"

namespace {

constexpr int kWindowGridPage = 0;
constexpr int kWindowFullPage = 1;

}  // namespace

bool PictureWindow::SetPicture(unsigned position, std::wstring fileName, int angle, PictureDecoder::Photo photo) {
  std::shared_ptr<AnnotationPluginMapper> mapper = MapperFor(fileName);
  return SetPictureWithAnnotationMapper(position, std::move(fileName), angle, std::move(photo), std::move(mapper));
}

PictureWidget* PictureWindow::GridCellToFill(unsigned position) {
  pages_->setCurrentIndex(kWindowGridPage);
  PictureWidget* widget = GridWidget(position);
  if (widget == nullptr) {
    CLOG(WARNING) << "no picture cell " << position;
  }
  return widget;
}

bool PictureWindow::SetPictureWithAnnotationMapper(unsigned position, std::wstring fileName, int angle,
                                                   PictureDecoder::Photo photo,
                                                   std::shared_ptr<AnnotationPluginMapper> spMapper) {
  PictureWidget* widget = GridCellToFill(position);
  if (widget == nullptr) {
    return false;
  }
  widget->SetPicture(fileName, std::move(photo), position, angle, annotationToolBar_->CheckedPenColor(), penWidth_,
                     false, std::move(spMapper), IsReportSuppressed());
  AttachUndoStack(widget);
  UpdateButtonsEnabled();
  return widget->HasPicture();
}

bool PictureWindow::ShowGridCell(unsigned position) { return GridCellToFill(position) != nullptr; }

bool PictureWindow::PlacePicture(unsigned position, std::wstring fileName, PictureDecoder::Photo photo) {
  if (CurrentPage() != kWindowFullPage) {
    return SetPicture(position, std::move(fileName), 0, std::move(photo));
  }
  PictureWidget* widget = GridWidget(position);
  if (widget == nullptr) {
    CLOG(WARNING) << "no picture cell " << position;
    return false;
  }
  widget->SetPicture(fileName, std::move(photo), position, 0, annotationToolBar_->CheckedPenColor(), penWidth_, false,
                     MapperFor(fileName), IsReportSuppressed());
  // Opened large before its picture was there: the full view follows the cell. Another picture
  // shown large keeps its pen's strokes.
  if (fullCell_ == position) {
    OpenInFullView(widget);
  }
  UpdateButtonsEnabled();
  return widget->HasPicture();
}

bool PictureWindow::LoadPictureWithAnnotationMapper(unsigned position, std::wstring fileName, int angle,
                                                    std::shared_ptr<AnnotationPluginMapper> spMapper) {
  PictureWidget* widget = GridCellToFill(position);
  if (widget == nullptr) {
    return false;
  }
  widget->LoadPicture(fileName, position, angle, annotationToolBar_->CheckedPenColor(), penWidth_, false,
                      std::move(spMapper), IsReportSuppressed());
  AttachUndoStack(widget);
  UpdateButtonsEnabled();
  return true;
}

void PictureWindow::OnPictureLoaded() { UpdateButtonsEnabled(); }

void PictureWindow::ClearPictureAt(unsigned position) {
  // The full view of the cell goes too: returning from it must not bring the old picture back.
  if (fullWidget_ && CurrentPage() == kWindowFullPage && fullWidget_->Position() == position) {
    fullWidget_->SetMissing();
  }
  if (PictureWidget* widget = GridWidget(position)) {
    widget->SetMissing();
  }
  UpdateButtonsEnabled();
}

void PictureWindow::SetFullPicture(unsigned position, std::wstring fileName, int angle, PictureDecoder::Photo photo) {
  std::shared_ptr<AnnotationPluginMapper> mapper = MapperFor(fileName);
  pages_->setCurrentIndex(kWindowFullPage);
  if (!fullWidget_) {
    return;
  }
  fullWidget_->SetPicture(fileName, std::move(photo), position, angle, annotationToolBar_->CheckedPenColor(), penWidth_,
                          true, std::move(mapper), IsReportSuppressed());
  AttachUndoStack(fullWidget_);
  UpdateButtonsEnabled();
}

void PictureWindow::OpenInFullView(PictureWidget* widget) {
  if (!fullWidget_ || widget == nullptr) {
    return;
  }
  const auto cell = std::find(gridWidgets_.begin(), gridWidgets_.end(), widget);
  fullCell_ = cell != gridWidgets_.end() ? static_cast<unsigned>(cell - gridWidgets_.begin()) + 1 : 0;
  fullWidget_->CopyPicture(*widget, annotationToolBar_->CheckedPenColor(), penWidth_, MapperFor(widget->FilePath()),
                           IsReportSuppressed());
  if (widget->HasMedal()) {
    fullWidget_->SetMedal(widget->MedalType());
  }
  pages_->setCurrentIndex(kWindowFullPage);
  UpdatePageText();
  AttachUndoStack(fullWidget_);
}

void PictureWindow::OnOpenFullPicture(unsigned position) {
  if (PictureWidget* widget = GridWidget(position)) {
    OpenInFullView(widget);
  }
}

void PictureWindow::OnCloseFullPicture() { pages_->setCurrentIndex(kWindowGridPage); }

void PictureWindow::OnWidgetClicked() {
  auto* widget = qobject_cast<PictureWidget*>(sender());
  if (widget == nullptr || CurrentPage() != kWindowGridPage || gridWidgets_.size() < 2) {
    return;
  }
  OpenInFullView(widget);
  if (!IsReportSuppressed()) {
    ReportFullPictureOpenedToPhone(widget->Position());
  }
}

bool PictureWindow::OnPage(unsigned position) {
  PictureWidget* widget = GridWidget(position);
  if (widget == nullptr || static_cast<int>(position) > PictureCount()) {
    return false;
  }
  LeavePenModeUnlessRetain();
  OpenInFullView(widget);
  CacheShownThumbnail();
  return true;
}

void PictureWindow::CacheShownThumbnail() {
  const std::wstring path = CurrentFileName();
  if (!path.empty()) {
    Singleton<ThumbnailCache>::Instance()->LoadLater(path, nullptr, nullptr);
  }
}

void PictureWindow::AttachUndoStack(PictureWidget* widget) {
  if (widget == nullptr || GridWidget(widget->Position()) == nullptr) {
    return;
  }
  PictureWindowRegistry* registry = Registry();
  const QSize canvas = registry->CanvasSize(widget->FilePath());
  if (!canvas.isEmpty()) {
    widget->SetCanvasSize(canvas.width(), canvas.height());
  }
  widget->ForgetStrokes();
  if (PictureWidget* twin = TwinWidget(widget)) {
    twin->ForgetStrokes();
  }
  QUndoStack* stack = registry->UndoStack(widget->FilePath());
  undoGroup_->addStack(stack);
  undoGroup_->setActiveStack(stack);
  for (int i = 0; i < stack->index(); ++i) {
    const_cast<QUndoCommand*>(stack->command(i))->redo();
  }
}

PictureWidget* PictureWindow::TwinWidget(PictureWidget* widget) const {
  PictureWidget* twin = GridWidget(widget->Position());
  return twin != widget ? twin : nullptr;
}

void PictureWindow::OnPictureWidgetBitmapSizeChanged(QSize size) {
  auto* widget = qobject_cast<PictureWidget*>(sender());
  if (widget == nullptr) {
    return;
  }
  Registry()->SetCanvasSize(widget->FilePath(), size);
  if (PictureWidget* twin = TwinWidget(widget)) {
    twin->SetCanvasSize(size.width(), size.height());
  }
}

void PictureWindow::OnRotatePicture(unsigned position, int angle) {
  ResetZoomOfShownPicture();
  PictureWidget* grid = GridWidget(position);
  const bool full = CurrentPage() == kWindowFullPage && fullWidget_;
  if (full) {
    fullWidget_->Rotate(angle, true);
  }
  if (grid != nullptr) {
    grid->Rotate(angle, !full);
  }
}

void PictureWindow::ResetZoomOfShownPicture() {
  if (PictureWidget* shown = ShownPicture()) {
    shown->ResetZoom();
  }
}

void PictureWindow::OnMoveMagnifyPosition(float ratio, int x, int y) {
  if (PictureWidget* shown = ShownPicture()) {
    shown->ZoomAt(ratio, x, y);
  }
}

void PictureWindow::OnSetPrice(unsigned position, int price) {
  PictureWidget* grid = GridWidget(position);
  if (grid == nullptr) {
    return;
  }
  if (fullWidget_) {
    fullWidget_->SetMedal(price);
  }
  grid->SetMedal(price);
}

void PictureWindow::OnStartAnnotation() {
  PictureWidget* shown = ShownPicture();
  if (shown == nullptr || penMode_) {
    return;
  }
  penMode_ = true;
  shown->EnableAnnotation();
  emit SetPickButtonChecked(false);
  emit SetPenButtonChecked(true);
}

void PictureWindow::OnStopAnnotation() {
  if (!penMode_) {
    return;
  }
  penMode_ = false;
  emit SetPickButtonChecked(true);
  emit SetPenButtonChecked(false);
  PictureWidget* widget = CurrentPage() == kWindowFullPage ? fullWidget_.data() : GridWidget(1);
  if (widget != nullptr) {
    widget->DisableAnnotation();
  }
  if (!retain_) {
    ClearShownAnnotation();
  }
}

void PictureWindow::LeavePenModeUnlessRetain() {
  if (!retain_) {
    OnStopAnnotation();
  }
}

void PictureWindow::OnAnnotationEnable(bool bEnable, unsigned color) {
  if (bEnable) {
    OnStartAnnotation();
    annotationToolBar_->SetPenColor(color);
  } else {
    OnStopAnnotation();
  }
}

void PictureWindow::OnAnnotationColorChanged(unsigned color) { annotationToolBar_->SetPenColor(color); }

void PictureWindow::OnAnnotationDown(int x, int y) {
  if (PictureWidget* shown = ShownPicture(); shown != nullptr && penMode_) {
    shown->AnnotationDown(x, y);
  }
}

void PictureWindow::OnAnnotationMove(int x, int y) {
  if (PictureWidget* shown = ShownPicture(); shown != nullptr && penMode_) {
    shown->AnnotationMove(x, y);
  }
}

void PictureWindow::OnAnnotationUp(int x, int y) {
  if (PictureWidget* shown = ShownPicture(); shown != nullptr && penMode_) {
    shown->AnnotationUp(x, y);
  }
}

void PictureWindow::OnAnnotationUndoRedo(int step) {
  QUndoStack* stack = undoGroup_->activeStack();
  if (!IsSingleView() || stack == nullptr) {
    return;
  }
  const int index = stack->index() + step;
  if (index >= 0 && index <= stack->count()) {
    stack->setIndex(index);
  }
}

void PictureWindow::ClearShownAnnotation() {
  PictureWidget* shown = ShownPicture();
  QUndoStack* stack = undoGroup_->activeStack();
  if (shown == nullptr || stack == nullptr) {
    return;
  }
  stack->clear();
  shown->ClearAnnotation();
  if (PictureWidget* twin = TwinWidget(shown)) {
    twin->ClearAnnotation();
  }
}

void PictureWindow::OnClearAnnotation() { ClearShownAnnotation(); }

void PictureWindow::OnGetPictureInsertToVN(std::vector<std::wstring>& pictures) {
  for (const QPointer<PictureWidget>& widget : gridWidgets_) {
    if (!widget) {
      continue;
    }
    std::wstring path = widget->SaveAnnotatedPicture();
    if (!path.empty()) {
      pictures.push_back(std::move(path));
    }
  }
}
