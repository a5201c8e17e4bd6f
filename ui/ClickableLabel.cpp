#include "ui/ClickableLabel.h"

namespace {

constexpr int kClickGapMs = 700;

}  // namespace

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent), resetTimer_(this) {
  resetTimer_.setSingleShot(true);
  connect(&resetTimer_, &QTimer::timeout, this, &ClickableLabel::OnResetClickedCount);
}

void ClickableLabel::SetRequiredClickCount(unsigned count) { requiredCount_ = count; }

void ClickableLabel::OnResetClickedCount() { clickedCount_ = 0; }

void ClickableLabel::mousePressEvent(QMouseEvent*) {
  ++clickedCount_;
  if (clickedCount_ < requiredCount_) {
    resetTimer_.start(kClickGapMs);
    return;
  }
  resetTimer_.stop();
  clickedCount_ = 0;
  emit clicked();
}
