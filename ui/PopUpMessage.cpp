#include "ui/PopUpMessage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/log/Log.h"

namespace {

constexpr int kSlideMs = 500;
constexpr int kStayMs = 1000;

}  // namespace

PopUpMessage::PopUpMessage(const QString& message)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // A notice never takes the focus from what the user is doing.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumHeight(100);
  QPalette colours = palette();
  colours.setColor(QPalette::All, QPalette::Window, QColor(55, 56, 59));
  setPalette(colours);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addSpacing(20);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addSpacing(20);
  // Phone names reach the notice: never read as markup.
  auto* label = new QLabel(message, this);
  label->setObjectName("messageLabel");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: rgb(255, 255, 255)");
  row->addWidget(label);
  row->addSpacing(20);
  layout->addLayout(row);
  layout->addStretch();
  CLOG(INFO) << "notice: " << message.toStdString();
}

QPoint PopUpMessage::Place(bool shown) const {
  // The available area's size taken as coordinates from the screen origin.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return QPoint(area.width() - width(), shown ? area.height() - height() : area.height());
}

void PopUpMessage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (slide_ != nullptr) {
    return;
  }
  move(Place(false));
  slide_ = new QPropertyAnimation(this, "pos", this);
  slide_->setDuration(kSlideMs);
  slide_->setStartValue(pos());
  slide_->setEndValue(Place(true));
  connect(slide_, &QPropertyAnimation::finished, this, &PopUpMessage::onAnimationTimeout);
  slide_->start();
}

void PopUpMessage::onAnimationTimeout() {
  wait_ = new QTimer(this);
  connect(wait_, &QTimer::timeout, this, &PopUpMessage::onWaitEnd);
  wait_->start(kStayMs);
}

void PopUpMessage::onWaitEnd() {
  wait_->stop();
  disconnect(slide_, &QPropertyAnimation::finished, this, &PopUpMessage::onAnimationTimeout);
  slide_->setStartValue(pos());
  slide_->setEndValue(Place(false));
  connect(slide_, &QPropertyAnimation::finished, this, &PopUpMessage::onSlideOutEnd);
  slide_->start();
}

void PopUpMessage::onSlideOutEnd() { done(QDialog::Rejected); }
