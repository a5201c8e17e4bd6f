#include "presenter/annotation/AnnotationToolBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "core/analytics/AnalyticsEventNames.h"
#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"

namespace {

constexpr int kPenButtonSide = 40;
constexpr int kClearButtonSide = 41;

void CountEvent(const std::string& name) {
  CLOG(INFO) << name;
  Singleton<UserAnalyticsManager>::Instance()->SendEvent(name);
}

}  // namespace

AnnotationToolBar::AnnotationToolBar(QWidget* pictureWindow, PhoneReports reports)
    : QWidget(pictureWindow), reports_(std::move(reports)) {
  setObjectName(QStringLiteral("AnnotationToolBar"));
  resize(245, 64);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName(QStringLiteral("horizontalLayout"));
  layout->setSpacing(16);
  layout->setContentsMargins(18, 14, 18, layout->contentsMargins().bottom());
  redButton_ = NewPenButton("redButton", "red");
  yellowButton_ = NewPenButton("yellowButton", "#FFED00");
  blueButton_ = NewPenButton("blueButton", "#0087FF");
  redButton_->setChecked(true);
  clearButton_ = new QPushButton(this);
  clearButton_->setObjectName(QStringLiteral("clearButton"));
  clearButton_->setFixedSize(kClearButtonSide, kClearButtonSide);
  clearButton_->setStyleSheet(QStringLiteral(
      "QPushButton { background-image: url(:/fixed/Resources/picture_view_clear.png); border: none; "
      "background-color: #FFFFFF; }\n"
      "QPushButton:pressed { background-image: url(:/fixed/Resources/picture_view_clear_clicked.png); }"));
  buttonGroup_ = new QButtonGroup(this);
  buttonGroup_->setObjectName(QStringLiteral("buttonGroup"));
  buttonGroup_->setExclusive(true);
  for (QPushButton* button : {redButton_, yellowButton_, blueButton_}) {
    buttonGroup_->addButton(button);
  }
  for (QPushButton* button : {redButton_, yellowButton_, blueButton_, clearButton_}) {
    layout->addWidget(button, 0, Qt::AlignVCenter);
  }

  raise();
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  hideTimer_ = new QTimer(this);
  hideTimer_->setSingleShot(true);
  hideTimer_->setInterval(kHideAfterMs);
  connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);

  connect(redButton_, &QPushButton::clicked, this, &AnnotationToolBar::OnRedPenClicked);
  connect(blueButton_, &QPushButton::clicked, this, &AnnotationToolBar::OnBluePenClicked);
  connect(yellowButton_, &QPushButton::clicked, this, &AnnotationToolBar::OnYellowPenClicked);
  connect(clearButton_, &QPushButton::clicked, this, &AnnotationToolBar::OnClearClicked);
  // Every click keeps the bar for another two seconds.
  for (QPushButton* button : {redButton_, yellowButton_, blueButton_, clearButton_}) {
    connect(button, &QPushButton::clicked, hideTimer_, qOverload<>(&QTimer::start));
  }
}

QPushButton* AnnotationToolBar::NewPenButton(const char* name, const char* background) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(kPenButtonSide, kPenButtonSide);
  button->setCheckable(true);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius:20px; }\n"
                                       "QPushButton:checked { image: url(:/fixed/Resources/picture_view_selected.png); }")
                            .arg(QString::fromLatin1(background)));
  return button;
}

uint32_t AnnotationToolBar::CheckedPenColor() const {
  if (blueButton_->isChecked()) {
    return kBlue;
  }
  if (yellowButton_->isChecked()) {
    return kYellow;
  }
  return kRed;
}

void AnnotationToolBar::SetPenColor(uint32_t color) {
  if (color == kYellow) {
    yellowButton_->setChecked(true);
    emit yellowPenClicked();
  } else if (color == kBlue) {
    blueButton_->setChecked(true);
    emit bluePenClicked();
  } else {
    SelectRedPen();
  }
}

void AnnotationToolBar::SelectRedPen() {
  redButton_->setChecked(true);
  emit redPenClicked();
}

void AnnotationToolBar::MoveTo(const QPoint& globalPoint) {
  const QPoint local = parentWidget() != nullptr ? parentWidget()->mapFromGlobal(globalPoint) : globalPoint;
  move(local.x(), local.y() - height());
}

void AnnotationToolBar::setVisible(bool visible) {
  if (isVisible()) {
    if (!visible) {
      hideTimer_->stop();
    }
  } else if (visible) {
    hideTimer_->start();
  } else {
    hideTimer_->stop();
  }
  QWidget::setVisible(visible);
}

void AnnotationToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(rect(), 3, 3);
  painter.fillPath(path, Qt::white);
}

void AnnotationToolBar::ReportPen(uint32_t color) {
  if (reportSuppressed_ || !reports_.penColor) {
    return;
  }
  const uint32_t argb = 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  reports_.penColor(static_cast<int>(argb));
}

void AnnotationToolBar::OnRedPenClicked() {
  ReportPen(kRed);
  emit redPenClicked();
  CountEvent(AnalyticsEventNames::kToolPictureAnnotationToolRedPen);
}

void AnnotationToolBar::OnBluePenClicked() {
  ReportPen(kBlue);
  emit bluePenClicked();
  CountEvent(AnalyticsEventNames::kToolPictureAnnotationToolBluePen);
}

void AnnotationToolBar::OnYellowPenClicked() {
  ReportPen(kYellow);
  emit yellowPenClicked();
  CountEvent(AnalyticsEventNames::kToolPictureAnnotationToolYellowPen);
}

void AnnotationToolBar::OnClearClicked() {
  if (!reportSuppressed_ && reports_.cleared) {
    reports_.cleared();
  }
  emit clear();
  CountEvent(AnalyticsEventNames::kToolPictureAnnotationToolClear);
}
