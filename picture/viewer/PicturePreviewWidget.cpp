#include "picture/viewer/PicturePreviewWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/gui/ScreenScaling.h"
#include "picture/viewer/PicturePreviewListView.h"
#include "picture/viewer/PictureWindowLabelButton.h"
#include "picture/viewer/PictureWindowToolButton.h"

namespace {

int PagingIconSide() {
  return PictureWindowToolBarWidgetInterface::HighResolution() ? static_cast<int>(GetDpiScale() * 16) : 32;
}

}  // namespace

PicturePreviewWidget::PicturePreviewWidget(QWidget* pictureWindow) : QWidget(pictureWindow) {
  setFixedWidth(kWidth);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  list_ = new PicturePreviewListView(this);
  auto* previous = new PictureWindowToolButton(
      tr("Previous"), QStringLiteral(":/fixed/Resources/picture_view_previous_page.png"),
      QStringLiteral(":/fixed/Resources/picture_view_previous_page_clicked.png"), QString(),
      PictureWindowToolBarWidgetInterface::kFirst, this);
  pageButton_ = new PictureWindowLabelButton(tr("Page"), QStringLiteral("999/999"),
                                             PictureWindowToolBarWidgetInterface::kMiddle, this);
  auto* next = new PictureWindowToolButton(tr("Next"), QStringLiteral(":/fixed/Resources/picture_view_next_page.png"),
                                           QStringLiteral(":/fixed/Resources/picture_view_next_page_clicked.png"),
                                           QString(), PictureWindowToolBarWidgetInterface::kLast, this);
  const QSize iconSize(PagingIconSide(), PagingIconSide());
  previous->setIconSize(iconSize);
  next->setIconSize(iconSize);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  buttons->addStretch();
  buttons->addWidget(previous);
  buttons->addWidget(pageButton_);
  buttons->addWidget(next);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 7);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons, 0);

  connect(previous, &QToolButton::clicked, this, &PicturePreviewWidget::OnPreviousClicked);
  connect(pageButton_, &QToolButton::clicked, this, &PicturePreviewWidget::OnPageButtonClicked);
  connect(next, &QToolButton::clicked, this, &PicturePreviewWidget::OnNextClicked);
}

void PicturePreviewWidget::SetModel(QAbstractItemModel* model) {
  list_->setModel(model);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &PicturePreviewWidget::OnItemActived);
}

void PicturePreviewWidget::SetCurrentRow(int row) {
  if (list_->model() != nullptr) {
    list_->setCurrentIndex(list_->model()->index(row, 0));
  }
}

int PicturePreviewWidget::CurrentRow() const { return list_->currentIndex().row(); }

void PicturePreviewWidget::SetPageText(const QString& text) { pageButton_->TextChanged(text); }

void PicturePreviewWidget::OnPageButtonClicked() { hide(); }

void PicturePreviewWidget::OnPreviousClicked() {
  const int current = CurrentRow();
  if (current >= 1) {
    SetCurrentRow(current - 1);
  }
}

void PicturePreviewWidget::OnNextClicked() {
  const int current = CurrentRow();
  if (list_->model() != nullptr && current < list_->model()->rowCount() - 1) {
    SetCurrentRow(current + 1);
  }
}

void PicturePreviewWidget::OnItemActived(const QModelIndex& index) {
  if (isVisible()) {
    emit PageChanged(index.row());
  }
}

void PicturePreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xE8E8E8));
}
