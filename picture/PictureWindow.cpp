#include "picture/PictureWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QUndoGroup>
#include <QVBoxLayout>

#include <algorithm>

#include "core/gui/WindowUtils.h"
#include "picture/PictureAnnotationPluginMapper.h"
#include "picture/PictureViewerController.h"
#include "picture/PictureViewerReports.h"
#include "picture/PictureWidget.h"
#include "picture/PictureWindowRegistry.h"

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
  setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(tr("PictureViewerCaption"));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
  for (const char* name : {"pictureWidget", "fullPictureWidget", "loadingWidget"}) {
    auto* page = new QWidget(pages_);
    page->setObjectName(name);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pages_->addWidget(page);
  }
}

PictureWindow::~PictureWindow() = default;

void PictureWindow::InitMultiPicture(QByteArray templateString, unsigned color, unsigned width, bool retain) {
  penColor_ = color;
  penWidth_ = width;
  retain_ = retain;
  BuildGridPage(templateString.size());
  BuildFullPage();
  pages_->setCurrentIndex(kGridPage);
  showFullScreen();
  raise();
  activateWindow();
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
      connect(widget, &PictureWidget::bitmapSizeChanged, this, &PictureWindow::OnPictureWidgetBitmapSizeChanged);
    }
    connect(widget, &PictureWidget::clicked, this, &PictureWindow::OnWidgetClicked);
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
  connect(full, &PictureWidget::bitmapSizeChanged, this, &PictureWindow::OnPictureWidgetBitmapSizeChanged);
  page->setLayout(grid);
}

int PictureWindow::CurrentPage() const { return pages_->currentIndex(); }

int PictureWindow::PictureCount() const { return static_cast<int>(gridWidgets_.size()); }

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
  QWidget::showEvent(event);
  shown_ = true;
  ForceForegroundWindow(static_cast<platform::desktop::WindowHandle>(winId()));
  emit Shown();
}

void PictureWindow::closeEvent(QCloseEvent* event) {
  shown_ = false;
  ReportViewerClosedToPhone(1);
  emit Closed();
  event->accept();
}
