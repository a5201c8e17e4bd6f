#include "ui/BubbleDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kBubbleColor(0, 150, 255);
constexpr int kArrowWidth = 10;

}  // namespace

BubbleDialog::BubbleDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("BubbleDialog");
  resize(359, 44);
  setStyleSheet("background-color : rgb(0, 150, 255)");
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->setContentsMargins(20, 0, 40, 0);
  layout->addLayout(row);

  scanLabel_ = new QLabel(this);
  scanLabel_->setObjectName("scanLabel");
  scanLabel_->setStyleSheet("color: rgb(239, 239, 239)");
  row->addWidget(scanLabel_);
  auto* pushButton = new QPushButton(this);
  pushButton->setObjectName("pushButton");
  pushButton->setFixedSize(25, 25);
  pushButton->setStyleSheet(
      "QPushButton { background-image: url(:/fixed/Resources/bubbleclose.png); border: none; }"
      "QPushButton:pressed { background-image: url(:/fixed/Resources/bubbleclose_clicked.png); }");
  row->addWidget(pushButton);
  RetranslateUi();

  raise();
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(false);
  connect(pushButton, &QPushButton::clicked, this, &QDialog::close);
  connect(pushButton, &QPushButton::clicked, this, &BubbleDialog::bubbleClose);
}

void BubbleDialog::RetranslateUi() {
  scanLabel_->setText(QCoreApplication::translate("BubbleDialog", "ScanQRCodeTips"));
}

void BubbleDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect area = rect();
  const int r = area.right();
  const int b = area.bottom();
  const int h = area.height();
  QPainterPath bubble;
  bubble.moveTo(0, 0);
  bubble.lineTo(r - kArrowWidth, 0);
  bubble.lineTo(r - kArrowWidth, 2 * h / 5);
  bubble.lineTo(r, h / 2);
  bubble.lineTo(r - kArrowWidth, 3 * b / 5);
  bubble.lineTo(r - kArrowWidth, b);
  bubble.lineTo(0, b);
  bubble.closeSubpath();
  painter.fillPath(bubble, kBubbleColor);
}
