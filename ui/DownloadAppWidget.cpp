#include "ui/DownloadAppWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/compositing/CompositorWatch.h"
#include "ui/CorvaneMenu.h"

DownloadAppWidget::DownloadAppWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("DownloadAppWidget");
  resize(156, 169);
  setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  inner_ = new QWidget(this);
  inner_->setObjectName("innerWidget");
  outer->addWidget(inner_);
  auto* layout = new QVBoxLayout(inner_);
  layout->setSpacing(10);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* code = new QLabel(inner_);
  code->setObjectName("labelDownApp");
  code->setFixedSize(100, 100);
  code->setScaledContents(true);
  code->setPixmap(QPixmap(":/Corvane/Resources/Corvane/downloadQRCode.png"));
  layout->addWidget(code, 0, Qt::AlignHCenter);
  labelDownloadAppTip_ = new QLabel(inner_);
  labelDownloadAppTip_->setObjectName("labelDownloadAppTip");
  QFont font("微软雅黑");
  font.setPointSize(10);
  labelDownloadAppTip_->setFont(font);
  labelDownloadAppTip_->setAlignment(Qt::AlignCenter);
  layout->addWidget(labelDownloadAppTip_);
  RetranslateUi();
  raise();
}

void DownloadAppWidget::showEvent(QShowEvent* event) {
  // A compositing manager may start or end while the program runs: looked at each showing.
  inner_->setStyleSheet("#innerWidget { " +
                        CorvaneMenu::FrameLook(platform::compositing::CompositorWatch::CompositedNow()) + " }");
  QWidget::showEvent(event);
}

void DownloadAppWidget::RetranslateUi() {
  labelDownloadAppTip_->setText(QCoreApplication::translate(
      "DownloadAppWidget",
      "<html><head/><body><p><span style=\" color:#efefef;\">Download App</span></p></body></html>"));
}
