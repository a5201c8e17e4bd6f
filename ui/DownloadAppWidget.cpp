#include "ui/DownloadAppWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

DownloadAppWidget::DownloadAppWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("DownloadAppWidget");
  resize(156, 169);
  setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(this);
  inner->setObjectName("innerWidget");
  inner->setStyleSheet(
      "#innerWidget { border-image: url(:/fixed/Resources/menu_shadow.png) 7 3 3 3; "
      "border-width: 7px 2px 6px 3px; padding: 6px 1px; }");
  outer->addWidget(inner);
  auto* layout = new QVBoxLayout(inner);
  layout->setSpacing(10);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* code = new QLabel(inner);
  code->setObjectName("labelDownApp");
  code->setFixedSize(100, 100);
  code->setScaledContents(true);
  code->setPixmap(QPixmap(":/Corvane/Resources/Corvane/downloadQRCode.png"));
  layout->addWidget(code, 0, Qt::AlignHCenter);
  labelDownloadAppTip_ = new QLabel(inner);
  labelDownloadAppTip_->setObjectName("labelDownloadAppTip");
  QFont font("微软雅黑");
  font.setPointSize(10);
  labelDownloadAppTip_->setFont(font);
  labelDownloadAppTip_->setAlignment(Qt::AlignCenter);
  layout->addWidget(labelDownloadAppTip_);
  RetranslateUi();
  raise();
}

void DownloadAppWidget::RetranslateUi() {
  labelDownloadAppTip_->setText(QCoreApplication::translate(
      "DownloadAppWidget",
      "<html><head/><body><p><span style=\" color:#efefef;\">Download App</span></p></body></html>"));
}
