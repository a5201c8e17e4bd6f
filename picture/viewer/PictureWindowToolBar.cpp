#include "picture/viewer/PictureWindowToolBar.h"

#include <QButtonGroup>
#include <QImageReader>

#include "core/gui/ScreenScaling.h"
#include "picture/viewer/PictureWindowLabelButton.h"
#include "picture/viewer/PictureWindowToolButton.h"

namespace {

// The shadow's border around the buttons.
constexpr int kShadowWidth = 3;

}  // namespace

PictureWindowToolBar::PictureWindowToolBar(QWidget* parent) : QToolBar(parent) {
  setStyleSheet(QStringLiteral("QToolBar { border-image: url(:/fixed/Resources/shadow.png) 3 3 3 3; "
                               "border-width: 3px; background: transparent; }"));
}

int PictureWindowToolBar::NextPosition() const {
  return lastButton_ == nullptr ? PictureWindowToolBarWidgetInterface::kAlone : PictureWindowToolBarWidgetInterface::kLast;
}

PictureWindowToolButton* PictureWindowToolBar::NewToolButton(const QString& text, const QString& normalIcon,
                                                             const QString& pressedIcon, const QString& checkedIcon) {
  lastToolButton_ = new PictureWindowToolButton(text, normalIcon, pressedIcon, checkedIcon, NextPosition());
  return lastToolButton_;
}

void PictureWindowToolBar::AddButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                                     const QObject* receiver, const char* member) {
  PictureWindowToolButton* button = NewToolButton(text, normalIcon, pressedIcon, QString());
  connect(button, SIGNAL(clicked(bool)), receiver, member);
  Place(button, button, 1);
  SizeIconsFrom(normalIcon);
}

void PictureWindowToolBar::AddCheckableButton(const QString& text, const QString& normalIcon,
                                              const QString& pressedIcon, const QString& checkedIcon,
                                              const QObject* receiver, const char* member, const char* checkSignal,
                                              QButtonGroup* group) {
  PictureWindowToolButton* button = NewToolButton(text, normalIcon, pressedIcon, checkedIcon);
  button->setCheckable(true);
  connect(button, SIGNAL(clicked(bool)), receiver, member);
  if (checkSignal != nullptr) {
    connect(receiver, checkSignal, button, SLOT(setChecked(bool)));
  }
  if (group != nullptr) {
    group->addButton(button);
  }
  Place(button, button, 1);
  SizeIconsFrom(normalIcon);
}

void PictureWindowToolBar::AddLabelButton(const QString& text, const QString& labelText, const QObject* receiver,
                                          const char* labelSignal, const char* member) {
  auto* button = new PictureWindowLabelButton(text, labelText, NextPosition());
  connect(receiver, labelSignal, button, SLOT(TextChanged(const QString&)));
  connect(button, SIGNAL(clicked(bool)), receiver, member);
  Place(button, button, 2);
}

void PictureWindowToolBar::Place(QWidget* button, PictureWindowToolBarWidgetInterface* item, int extraWidth) {
  addWidget(button);
  setFixedHeight(button->minimumHeight() + 2 * kShadowWidth);
  extraWidth_ += extraWidth;
  setFixedWidth(sizeHint().width() + extraWidth_);
  if (lastButton_ != nullptr) {
    lastButton_->SetPosition(lastButton_->Position() == PictureWindowToolBarWidgetInterface::kAlone
                                 ? PictureWindowToolBarWidgetInterface::kFirst
                                 : PictureWindowToolBarWidgetInterface::kMiddle);
  }
  lastButton_ = item;
}

void PictureWindowToolBar::SizeIconsFrom(const QString& iconPath) {
  QSize size = QImageReader(iconPath).size();
  if (PictureWindowToolBarWidgetInterface::HighResolution()) {
    size = ScaleSize(ScaleSize(size, 0.5), GetDpiScale());
  }
  if (size.isValid()) {
    setIconSize(size);
  }
}
