#include "picture/blackboard/UplodingWindowToolBar.h"

#include <QTimer>

#include "picture/viewer/PictureWindowToolButton.h"

namespace {

constexpr int kAnimationStepMs = 1000;
constexpr int kAnimationSteps = 4;

}  // namespace

UplodingWindowToolBar::UplodingWindowToolBar(QWidget* parent) : PictureWindowToolBar(parent) {}

void UplodingWindowToolBar::AddButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                                      const QObject* receiver, const char* member) {
  PictureWindowToolBar::AddButton(text, normalIcon, pressedIcon, receiver, member);
  baseText_ = text;
  BuildAnimationTexts();
  StartAnimation();
}

void UplodingWindowToolBar::BuildAnimationTexts() {
  for (int dots = 0; dots < kAnimationSteps; ++dots) {
    animationTexts_[dots] = baseText_ + QString(dots, QLatin1Char('.'));
  }
}

void UplodingWindowToolBar::StartAnimation() {
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &UplodingWindowToolBar::OnAnimationTick);
  timer_->start(kAnimationStepMs);
}

void UplodingWindowToolBar::OnAnimationTick() {
  counter_ = (counter_ + 1) % kAnimationSteps;
  if (PictureWindowToolButton* button = LastToolButton()) {
    button->setText(animationTexts_.value(counter_));
  }
}
