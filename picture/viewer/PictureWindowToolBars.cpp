// The picture window's shell: its tool bars and where they stand, which page shows which bar,
// the hand-overs to the whiteboard and document-camera programs, the preview strip and the
// loading page.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PicturePreviewModel.h"
#include "picture/viewer/PicturePreviewWidget.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "presenter/annotation/AnnotationToolBar.h"
#include "ui/InfoMessageBox.h"
#include "ui/QRoundProgressBar.h"

namespace {

constexpr int kBarsLoadingPage = 2;
constexpr int kBarsFullPage = 1;
constexpr int kBarMargin = 3;
constexpr int kProgressSide = 150;

QString Icon(const char* name) { return QStringLiteral(":/fixed/Resources/%1.png").arg(QLatin1String(name)); }

// Moves the shown members of `group` side by side from `left`, each standing on `floor` (its
// bottom row just above it), however tall each is.
void PlaceGroup(const std::vector<QWidget*>& group, int left, int floor) {
  for (QWidget* bar : group) {
    if (!bar->isHidden()) {
      bar->move(left, floor - bar->height());
      left += bar->minimumWidth();
    }
  }
}

int ShownWidth(const std::vector<QWidget*>& group) {
  int width = 0;
  for (QWidget* bar : group) {
    width += bar->isHidden() ? 0 : bar->minimumWidth();
  }
  return width;
}

}  // namespace

PictureWindowToolBar* PictureWindow::CloseBar() const { return closeBar_; }

PictureWindowToolBar* PictureWindow::ReturnBar() const { return returnBar_; }

PictureWindowToolBar* PictureWindow::MinimizeBar() const { return minimizeBar_; }

PictureWindowToolBar* PictureWindow::InsertBar() const { return insertBar_; }

PictureWindowToolBar* PictureWindow::CameraBar() const { return cameraBar_; }

PictureWindowToolBar* PictureWindow::ToolsBar() const { return toolsBar_; }

PictureWindowToolBar* PictureWindow::PageBar() const { return pageBar_; }

AnnotationToolBar* PictureWindow::PenColourBar() const { return annotationToolBar_; }

PicturePreviewWidget* PictureWindow::PreviewStrip() const { return previewStrip_; }

void PictureWindow::BuildLoadingPage() {
  QWidget* page = pages_->widget(kBarsLoadingPage);
  page->setStyleSheet(QStringLiteral("background-color: #333333;"));
  auto* layout = new QVBoxLayout(page);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(6);
  layout->setContentsMargins(11, 11, 11, 11);
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  progressBar_ = new QRoundProgressBar(page);
  progressBar_->setObjectName(QStringLiteral("progressWidget"));
  progressBar_->setFixedSize(kProgressSide, kProgressSide);
  progressBar_->setTextColor(QColor(255, 255, 255, 153));
  progressBar_->setValueColor(QColor(255, 255, 255, 204));
  progressBar_->setBaseColor(QColor(32, 32, 32, 230));
  progressBar_->setDecimals(0);
  progressBar_->setBarStyle(QRoundProgressBar::StyleLine);
  progressBar_->setOutlinePenWidth(12);
  progressBar_->setDataPenWidth(13);
  progressBar_->setRange(0, 100);
  layout->addWidget(progressBar_, 0, Qt::AlignHCenter);
  layout->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Fixed));
  loadingLabel_ = new QLabel(tr("Boardora is initializing"), page);
  loadingLabel_->setObjectName(QStringLiteral("label"));
  loadingLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 76); font: 30px \"微软雅黑\";"));
  layout->addWidget(loadingLabel_, 0, Qt::AlignHCenter);
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void PictureWindow::ShowLoadingPage() { pages_->setCurrentIndex(kBarsLoadingPage); }

void PictureWindow::OnSetLoadingProgress(int progress) {
  progressBar_->setValue(std::clamp(progress, 0, 100));
}

void PictureWindow::CreateToolBars() {
  bottomLeft_ = new QWidget(this);
  bottomLeft_->setAttribute(Qt::WA_TranslucentBackground);
  bottomLeftLayout_ = new QHBoxLayout(bottomLeft_);
  bottomLeftLayout_->setSpacing(0);
  bottomLeftLayout_->setContentsMargins(1, 1, 1, 1);

  closeBar_ = new PictureWindowToolBar(this);
  closeBar_->AddButton(tr("Close"), Icon("picture_view_close"), Icon("picture_view_close_clicked"), this,
                       SLOT(close()));
  returnBar_ = new PictureWindowToolBar(this);
  returnBar_->AddButton(tr("Return"), Icon("picture_view_return"), Icon("picture_view_return_clicked"), this,
                        SLOT(OnReturnButtonClicked()));
  minimizeBar_ = new PictureWindowToolBar(this);
  minimizeBar_->AddButton(tr("Minimize"), Icon("picture_view_minimize"), Icon("picture_view_minimize_clicked"), this,
                          SLOT(OnMinimizedButtonClicked()));
  insertBar_ = new PictureWindowToolBar(this);
  insertBar_->AddButton(tr("Insert to VN"), Icon("picture_view_vn5"), Icon("picture_view_vn5_clicked"), this,
                        SLOT(OnInsertToVN()));
  cameraBar_ = new PictureWindowToolBar(this);
  cameraBar_->AddButton(tr("VeskCamera"), Icon("picture_view_camera"), Icon("picture_view_camera_clicked"), this,
                        SLOT(OnInsertToVeskCamera()));

  auto* pickOrPen = new QButtonGroup(this);
  pickOrPen->setExclusive(true);
  toolsBar_ = new PictureWindowToolBar(this);
  toolsBar_->AddCheckableButton(tr("Pick"), Icon("picture_view_pick"), Icon("picture_view_pick_clicked"),
                                Icon("picture_view_pick_checked"), this, SLOT(OnPickButtonClicked(bool)),
                                SIGNAL(SetPickButtonChecked(bool)), pickOrPen);
  toolsBar_->AddCheckableButton(tr("Pen"), Icon("picture_view_pen"), Icon("picture_view_pen_clicked"),
                                Icon("picture_view_pen_checked"), this, SLOT(OnPenButtonClicked(bool)),
                                SIGNAL(SetPenButtonChecked(bool)), pickOrPen);
  toolsBar_->AddButton(tr("Undo"), Icon("picture_view_undo"), Icon("picture_view_undo_clicked"), this,
                       SLOT(OnUndoButtonClicked()));
  toolsBar_->AddButton(tr("Rotate"), Icon("picture_view_rotate"), Icon("picture_view_rotate_clicked"), this,
                       SLOT(OnRotateButtonClicked()));
  toolsBar_->AddButton(tr("Zoom In"), Icon("picture_view_magnify"), Icon("picture_view_magnify_clicked"), this,
                       SLOT(OnMagnifyButtonClicked()));
  toolsBar_->AddButton(tr("Zoom Out"), Icon("picture_view_shrink"), Icon("picture_view_shrink_clicked"), this,
                       SLOT(OnShrinkButtonClicked()));

  pageBar_ = new PictureWindowToolBar(this);
  pageBar_->AddButton(tr("Previous"), Icon("picture_view_previous_page"), Icon("picture_view_previous_page_clicked"),
                      this, SLOT(OnPreviousButtonClicked()));
  pageBar_->AddLabelButton(tr("Page"), QStringLiteral("999/999"), this, SIGNAL(SetPageText(QString)),
                           SLOT(OnPageClicked()));
  pageBar_->AddButton(tr("Next"), Icon("picture_view_next_page"), Icon("picture_view_next_page_clicked"), this,
                      SLOT(OnNextButtonClicked()));

  for (PictureWindowToolBar* bar : {closeBar_.data(), returnBar_.data(), minimizeBar_.data(), insertBar_.data(),
                                    cameraBar_.data()}) {
    AddToBottomLeftBars(bar);
  }
  centreGroup_ = {toolsBar_};
  rightGroup_ = {pageBar_};
  emit SetPickButtonChecked(true);
}

void PictureWindow::AddToBottomLeftBars(QWidget* bar) { bottomLeftLayout_->addWidget(bar); }

void PictureWindow::LayoutToolBars() {
  if (bottomLeft_ == nullptr) {
    return;  // a resize while the window is made
  }
  const int floor = rect().bottom() - kBarMargin;
  bottomLeft_->adjustSize();
  bottomLeft_->move(kBarMargin, floor - bottomLeft_->height());
  PlaceGroup(centreGroup_, (width() - ShownWidth(centreGroup_)) / 2, floor);
  PlaceGroup(rightGroup_, width() - kBarMargin - ShownWidth(rightGroup_), floor);
  bottomLeft_->raise();
  for (QWidget* bar : centreGroup_) {
    bar->raise();
  }
  for (QWidget* bar : rightGroup_) {
    bar->raise();
  }
}

void PictureWindow::OnViewChanged(int index) {
  if (index == 0) {
    for (const QPointer<PictureWidget>& widget : gridWidgets_) {
      if (widget && widget->HasPicture()) {
        widget->UpdateTextureTransform();
      }
    }
  }
  returnBar_->setVisible(index == kBarsFullPage);
  closeBar_->setVisible(index != kBarsFullPage);
  if (index == kBarsLoadingPage) {
    toolsBar_->hide();
    pageBar_->hide();
    insertBar_->hide();
    LayoutToolBars();
    PictureCompanions::Bound().offerCoursewareUpload(false);
    HideExtraToolBars();
  } else {
    toolsBar_->setVisible(IsSingleView());
    pageBar_->setVisible(IsPagingEnabled());
    insertBar_->setVisible(IsInsertWanted());
    LayoutToolBars();
    PictureCompanions::Bound().offerCoursewareUpload(PictureCompanions::Bound().isCoursewareUploadSupported());
    ShowExtraToolBars();
  }
  cameraBar_->setVisible(IsCameraWanted());
  LayoutToolBars();
}

bool PictureWindow::IsInsertWanted() const {
  return CurrentPage() != kBarsLoadingPage && (vnState_ == 2 || (vnState_ == 1 && IsSingleView()));
}

void PictureWindow::OnVnStateChanged(int state) {
  vnState_ = state;
  insertBar_->setVisible(IsInsertWanted());
  LayoutToolBars();
}

bool PictureWindow::IsCameraWanted() const { return cameraEnabled_ && CurrentPage() != kBarsLoadingPage; }

void PictureWindow::OnVeskCameraStateChanged(bool enabled) {
  cameraEnabled_ = enabled;
  cameraBar_->setVisible(IsCameraWanted());
  LayoutToolBars();
}

void PictureWindow::ShowExtraToolBars() {}

void PictureWindow::HideExtraToolBars() {}

void PictureWindow::HideToolPopups() {
  annotationToolBar_->hide();
  previewStrip_->hide();
}

void PictureWindow::OnHidePreview() { previewStrip_->hide(); }

void PictureWindow::CollectPicturesToInsert(std::vector<std::wstring>& pictures) {
  if (CurrentPage() != kBarsFullPage) {
    OnGetPictureInsertToVN(pictures);
    return;
  }
  if (fullWidget_) {
    std::wstring path = fullWidget_->SaveAnnotatedPicture();
    if (!path.empty()) {
      pictures.push_back(std::move(path));
    }
  }
}

bool PictureWindow::InsertPicturesToVN(const std::vector<std::wstring>& pictures) {
  // Nothing to hand over is no hand-over: the whiteboard program is not asked.
  return !pictures.empty() && PictureCompanions::Bound().insertPictures(pictures);
}

void PictureWindow::OnInsertToVN() {
  HideToolPopups();
  std::vector<std::wstring> pictures;
  CollectPicturesToInsert(pictures);
  if (InsertPicturesToVN(pictures)) {
    OnPicturesInserted();
  } else {
    ShowInsertFailed();
  }
}

void PictureWindow::OnInsertToVeskCamera() {
  annotationToolBar_->hide();
  std::vector<std::wstring> pictures;
  CollectPicturesToInsert(pictures);
  if (!pictures.empty() && PictureCompanions::Bound().insertIntoCamera(pictures)) {
    OnPicturesInserted();
  } else {
    ShowInsertFailed();
  }
}

void PictureWindow::ShowInsertFailed() { ShowInfoMessageBox(windowTitle(), tr("Failed to insert picture."), this); }

void PictureWindow::OnPageClicked() {
  if (!previewModel_) {
    return;
  }
  for (int i = 0; i < PictureCount(); ++i) {
    previewModel_->SetItem(i, FileNameAt(i), AngleAt(i));
  }
  previewStrip_->setGeometry(width() - previewStrip_->width(), 0, previewStrip_->width(), height());
  previewStrip_->SetCurrentRow(CurrentPosition() - 1);
  previewStrip_->show();
  previewStrip_->raise();
}

void PictureWindow::UpdatePageText() {
  QString text;
  if (PictureCount() >= 2) {
    text = QStringLiteral("%1/%2").arg(CurrentPosition()).arg(PictureCount());
  }
  previewStrip_->SetPageText(text);
  emit SetPageText(text);
}

void PictureWindow::UpdateButtonsEnabled() {
  PictureWidget* shown = ShownPicture();
  if (shown == nullptr) {
    return;
  }
  // Nothing to work on while the photo is missing or still being decoded.
  const bool enabled = !shown->IsMissing() && !shown->IsLoading();
  for (PictureWindowToolBar* bar : {insertBar_.data(), cameraBar_.data(), toolsBar_.data()}) {
    bar->setEnabled(enabled);
  }
}
