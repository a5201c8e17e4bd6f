#include "ui/CorvaneMessageBoxBase.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kFrameColor(39, 40, 43);
const QColor kBorderColor(75, 75, 75);

}  // namespace

CorvaneMessageBoxBase::CorvaneMessageBoxBase(QWidget* centreOn, QWidget* body, const QString& title, bool withLine)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint),
      centreOn_(centreOn) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_MouseTracking);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(BuildTitleRow(title));
  if (withLine) {
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setMinimumWidth(341);
    line->setStyleSheet("background-color: rgb(0, 150, 255); border: none;");
    layout->addWidget(line);
  }
  if (body != nullptr) {
    body->setParent(this);
    layout->addWidget(body);
    // A body without these signals is ended by the close button only.
    if (body->metaObject()->indexOfSignal("okClicked()") >= 0) {
      connect(body, SIGNAL(okClicked()), this, SLOT(accept()));
    }
    if (body->metaObject()->indexOfSignal("cancleClicked()") >= 0) {
      connect(body, SIGNAL(cancleClicked()), this, SLOT(reject()));
    }
  }
}

QWidget* CorvaneMessageBoxBase::BuildTitleRow(const QString& title) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addSpacing(12);

  titleLabel_ = new QLabel(title, row);
  titleLabel_->setMinimumHeight(32);
  titleLabel_->setTextFormat(Qt::PlainText);
  titleLabel_->setStyleSheet("color: rgb(224, 224, 224); font: bold 14px \"微软雅黑\"; margin: 0px;");
  layout->addWidget(titleLabel_);

  auto* closeButton = new QPushButton(row);
  closeButton->setObjectName("closeButton");
  closeButton->setFixedSize(32, 32);
  QPalette palette = closeButton->palette();
  palette.setColor(QPalette::Button, kFrameColor);
  palette.setColor(QPalette::Window, kFrameColor);
  closeButton->setPalette(palette);
  closeButton->setAutoFillBackground(true);
  closeButton->setStyleSheet(
      "QPushButton { background-image: url(:/fixed/Resources/close_small.png); border-style: outset; }"
      "QPushButton:pressed:focus { background-image: url(:/fixed/Resources/close_clicked_small.png); }"
      "QPushButton:hover { background-image: url(:/fixed/Resources/close_hover_small.png); }");
  layout->addWidget(closeButton);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  return row;
}

void CorvaneMessageBoxBase::SetTitle(const QString& title) { titleLabel_->setText(title); }

void CorvaneMessageBoxBase::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kBorderColor);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), kFrameColor);
  QDialog::paintEvent(event);
}

void CorvaneMessageBoxBase::showEvent(QShowEvent* event) {
  if (centreOn_ != nullptr) {
    const QRect window = centreOn_->window()->geometry();
    move((window.width() - width()) / 2 + window.x(), (window.height() - height()) / 2 + window.y());
  }
  QDialog::showEvent(event);
}

void CorvaneMessageBoxBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    pressGlobalPos_ = event->globalPos();
    pressPos_ = event->pos();
  }
  QDialog::mousePressEvent(event);
}

void CorvaneMessageBoxBase::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPos() - pressPos_);
  }
  QDialog::mouseMoveEvent(event);
}

void CorvaneMessageBoxBase::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}
