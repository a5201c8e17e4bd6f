#include "picture/blackboard/UploadMessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>

namespace {

constexpr int kCloseAfterMs = 3000;
constexpr int kButtonSize = 24;
constexpr int kTextPixelSize = 16;
constexpr int kBorderAlpha = 51;
constexpr int kUploaded = 4;
constexpr int kNoCloudSpace = 6;

}  // namespace

UploadMessageBox::UploadMessageBox(int state, QWidget* parent)
    : QWidget(parent), closeTimer_(new QTimer(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFocus(Qt::ActiveWindowFocusReason);
  setObjectName(QStringLiteral("uploadMessageBox"));
  setStyleSheet(QStringLiteral("#uploadMessageBox{background-color: rgba(51, 51, 51, 204);} "));

  auto* label = new QLabel(TextFor(state), this);
  label->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255)"));
  QFont font = label->font();
  font.setPixelSize(kTextPixelSize);
  font.setFamily(QStringLiteral("微软雅黑"));
  label->setFont(font);
  label->setContentsMargins(8, 8, 16, 8);

  auto* closeButton = new QPushButton(this);
  closeButton->setFixedSize(kButtonSize, kButtonSize);
  closeButton->setStyleSheet(QStringLiteral(
      "QPushButton{ background-image: url(:/fixed/Resources/picture_view_vn5_upload_failed_close.png); "
      "border-style: outset;}"));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(closeButton);

  connect(closeTimer_, &QTimer::timeout, this, [this] {
    closeTimer_->stop();
    close();
  });
  closeTimer_->start(kCloseAfterMs);
}

QString UploadMessageBox::TextFor(int state) {
  if (state == kUploaded) {
    return tr("The board is uploaded successfully and can be viewed in the folder - My board");
  }
  if (state == kNoCloudSpace) {
    return tr("The board upload failed, the cloud space is insufficient, please clean up and try again");
  }
  return tr("The board upload failed, the network is abnormal, please try again later");
}

void UploadMessageBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  hide();
}

void UploadMessageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The style sheet's background is drawn only by the style.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  painter.setPen(QPen(QColor(255, 255, 255, kBorderAlpha), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

void UploadMessageBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QScreen* screen = this->screen();
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}
