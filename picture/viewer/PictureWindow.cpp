#include "picture/viewer/PictureWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QUndoGroup>
#include <QVBoxLayout>

#include <algorithm>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/WindowUtils.h"
#include "core/notify/Singleton.h"
#include "picture/viewer/PictureAnnotationPluginMapper.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PicturePreviewModel.h"
#include "picture/viewer/PicturePreviewWidget.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureViewerReports.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindowRegistry.h"
#include "presenter/annotation/AnnotationToolBar.h"

namespace {

constexpr int kGridPage = 0;
constexpr int kFullPage = 1;
constexpr std::size_t kMaxGridCells = 4;
constexpr int kGridSpacing = 16;
constexpr int kBackdropAlpha = 178;

}  // namespace

PictureWindow::PictureWindow()
    : pages_(new QStackedWidget(this)),
      undoGroup_(new QUndoGroup(this)),
      registry_(std::make_unique<PictureWindowRegistry>()) {
  const PictureCompanions& companions = PictureCompanions::Bound();
  companions.startObserving();
  // The link tells every change (OnVnStateChanged); until then what it knows now.
  vnState_ = companions.type();
  // Likewise the document-camera link, which works only while a window follows it.
  cameraEnabled_ = companions.followCamera(this, [this](bool enabled) { OnVeskCameraStateChanged(enabled); });

  setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(tr("PictureViewerCaption"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout_2"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_->setObjectName(QStringLiteral("stackedWidget"));
  layout->addWidget(pages_);
  for (const char* name : {"pictureWidget", "fullPictureWidget", "loadingWidget"}) {
    auto* page = new QWidget(pages_);
    page->setObjectName(name);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pages_->addWidget(page);
  }
  BuildLoadingPage();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(screen->geometry());
  }

  annotationToolBar_ = new AnnotationToolBar(
      this, AnnotationToolBar::PhoneReports{ReportPenColorToPhone, ReportAnnotationClearedToPhone});
  annotationToolBar_->hide();
  previewStrip_ = new PicturePreviewWidget(this);
  previewStrip_->hide();
  CreateToolBars();

  connect(annotationToolBar_, &AnnotationToolBar::redPenClicked, this, &PictureWindow::OnRedPenClicked);
  connect(annotationToolBar_, &AnnotationToolBar::bluePenClicked, this, &PictureWindow::OnBluePenClicked);
  connect(annotationToolBar_, &AnnotationToolBar::yellowPenClicked, this, &PictureWindow::OnYellowPenClicked);
  connect(annotationToolBar_, &AnnotationToolBar::clear, this, &PictureWindow::OnClearAnnotationClicked);
  connect(previewStrip_, &PicturePreviewWidget::PageChanged, this, &PictureWindow::OnPageChanged);
  connect(pages_, &QStackedWidget::currentChanged, this, &PictureWindow::OnViewChanged);
}

PictureWindow::~PictureWindow() {
  if (!observingStopped_) {
    observingStopped_ = true;
    PictureCompanions::Bound().stopObserving();
  }
}

void PictureWindow::InitMultiPicture(QByteArray templateString, unsigned color, unsigned width, bool retain) {
  annotationToolBar_->SetPenColor(color);
  annotationToolBar_->SetReportSuppressed(IsReportSuppressed());
  penWidth_ = width;
  retain_ = retain;
  setWindowState(windowState() | Qt::WindowFullScreen);
  BuildGridPage(templateString.size());
  BuildFullPage();
  previewModel_ = new PicturePreviewModel(this);
  previewModel_->SetCount(PictureCount());
  previewStrip_->SetModel(previewModel_);
  pages_->setCurrentIndex(kGridPage);
  OnViewChanged(kGridPage);
  ShowFullScreenAndActivate();
  Singleton<UserAnalyticsManager>::Instance()->SendPicturePresent();
}

void PictureWindow::BuildGridPage(int cells) {
  QWidget* page = pages_->widget(kGridPage);
  auto* grid = new QGridLayout();
  grid->setObjectName("MultiPictureWidgetLayout");
  grid->setContentsMargins(cells == 1 ? 0 : kGridSpacing, 0, cells == 1 ? 0 : kGridSpacing, 0);
  grid->setSpacing(kGridSpacing);
  const bool small = cells > 2;
  while (gridWidgets_.size() < static_cast<std::size_t>(std::max(cells, 0)) && gridWidgets_.size() < kMaxGridCells) {
    const int index = static_cast<int>(gridWidgets_.size());
    auto* widget = new PictureWidget(small);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(widget, index / 2, index % 2);
    gridWidgets_.emplace_back(widget);
    if (cells == 1) {
      widget->GrabPinchGesture();
      connect(widget, &PictureWidget::clicked, this, &PictureWindow::HideToolPopups);
      connect(widget, &PictureWidget::bitmapSizeChanged, this, &PictureWindow::OnPictureWidgetBitmapSizeChanged);
    }
    connect(widget, &PictureWidget::clicked, this, &PictureWindow::OnWidgetClicked);
    connect(widget, &PictureWidget::dragEnd, this, &PictureWindow::OnDragEnd);
    connect(widget, &PictureWidget::pictureLoaded, this, &PictureWindow::OnPictureLoaded);
    widget->SetUndoGroup(undoGroup_);
  }
  page->setLayout(grid);
}

void PictureWindow::BuildFullPage() {
  QWidget* page = pages_->widget(kFullPage);
  auto* grid = new QGridLayout();
  grid->setObjectName("FullPictureWidgetLayout");
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kGridSpacing);
  auto* full = new PictureWidget(false);
  fullWidget_ = full;
  grid->addWidget(full, 0, 0);
  full->GrabPinchGesture();
  full->SetUndoGroup(undoGroup_);
  connect(full, &PictureWidget::clicked, this, &PictureWindow::HideToolPopups);
  connect(full, &PictureWidget::dragEnd, this, &PictureWindow::OnDragEnd);
  connect(full, &PictureWidget::pictureLoaded, this, &PictureWindow::OnPictureLoaded);
  connect(full, &PictureWidget::bitmapSizeChanged, this, &PictureWindow::OnPictureWidgetBitmapSizeChanged);
  page->setLayout(grid);
}

int PictureWindow::CurrentPage() const { return pages_->currentIndex(); }

int PictureWindow::PictureCount() const { return static_cast<int>(gridWidgets_.size()); }

int PictureWindow::CurrentPosition() const {
  PictureWidget* shown = ShownPicture();
  return shown != nullptr ? static_cast<int>(shown->Position()) : 0;
}

std::wstring PictureWindow::FileNameAt(int index) const {
  PictureWidget* widget = GridWidget(static_cast<unsigned>(std::max(index + 1, 0)));
  return widget != nullptr ? widget->FilePath() : std::wstring();
}

int PictureWindow::AngleAt(int index) const {
  PictureWidget* widget = GridWidget(static_cast<unsigned>(std::max(index + 1, 0)));
  return widget != nullptr ? widget->Angle() : 0;
}

std::wstring PictureWindow::CurrentFileName() const {
  PictureWidget* shown = ShownPicture();
  return shown != nullptr ? shown->FilePath() : std::wstring();
}

bool PictureWindow::IsPagingEnabled() const { return CurrentPage() == kFullPage && PictureCount() > 1; }

bool PictureWindow::IsReportSuppressed() const { return false; }

int PictureWindow::ReportType() const { return CurrentPage() == kFullPage ? 2 : 1; }

PictureWidget* PictureWindow::GridWidget(unsigned position) const {
  if (position == 0 || position > gridWidgets_.size()) {
    return nullptr;
  }
  return gridWidgets_[position - 1];
}

PictureWidget* PictureWindow::ShownPicture() const {
  if (CurrentPage() == kFullPage) {
    return fullWidget_;
  }
  return gridWidgets_.size() == 1 ? gridWidgets_.front().data() : nullptr;
}

int PictureWindow::ShownPictureAngle() const {
  PictureWidget* shown = ShownPicture();
  return shown != nullptr ? shown->Angle() : 0;
}

PictureWindowRegistry* PictureWindow::Registry() const {
  return registry_ ? registry_.get() : PictureWindowRegistry::Instance();
}

std::shared_ptr<AnnotationPluginMapper> PictureWindow::MapperFor(const std::wstring& path) const {
  return std::make_shared<PictureAnnotationPluginMapper<PictureViewerController>>(path);
}

std::vector<AnnotationPlugin*> PictureWindow::GetAnnotationPlugins(const std::wstring& path) {
  std::vector<AnnotationPlugin*> plugins;
  if (fullWidget_ && fullWidget_->FilePath() == path) {
    plugins.push_back(&fullWidget_->AnnotationEngine());
  }
  for (const QPointer<PictureWidget>& widget : gridWidgets_) {
    if (widget && widget->FilePath() == path) {
      plugins.push_back(&widget->AnnotationEngine());
    }
  }
  return plugins;
}

void PictureWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, kBackdropAlpha));
}

void PictureWindow::showEvent(QShowEvent* event) {
  shown_ = true;
  ForceForegroundWindow(static_cast<platform::desktop::WindowHandle>(winId()));
  QWidget::showEvent(event);
  emit Shown();
}

void PictureWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutToolBars();
}

void PictureWindow::closeEvent(QCloseEvent* event) {
  shown_ = false;
  if (!observingStopped_) {
    observingStopped_ = true;
    PictureCompanions::Bound().stopObserving();
  }
  if (!IsReportSuppressed()) {
    ReportViewerClosedToPhone(1);
  }
  emit Closed();
  event->accept();
}

void PictureWindow::ShowFullScreenAndActivate() {
  showFullScreen();
  raise();
  activateWindow();
}

void PictureWindow::MinimizeWindow() {
  showMinimized();
  emit Minimized();
}

void PictureWindow::OnMinimizedButtonClicked() {
  shown_ = false;
  MinimizeWindow();
}

void PictureWindow::OnPicturesInserted() {
  shown_ = false;
  close();
}
