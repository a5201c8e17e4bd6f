#pragma once

#include <QToolBar>

class PictureWindowLabelButton;
class PictureWindowToolBarWidgetInterface;
class PictureWindowToolButton;
class QButtonGroup;

// The tool bar of the picture windows and the preview strip: its buttons stand as one rounded,
// shadowed group, first, middle ... last, or alone. Members and signals are given in Qt's string
// form (SLOT(...), SIGNAL(...)). GUI thread.
class PictureWindowToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit PictureWindowToolBar(QWidget* parent = nullptr);

  // A button whose click calls `member` of `receiver`.
  virtual void AddButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                         const QObject* receiver, const char* member);
  // A checkable button: its click calls `member`; `checkSignal` of `receiver` (or none) sets its
  // check; `group` (or none) makes it exclusive with others.
  void AddCheckableButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                          const QString& checkedIcon, const QObject* receiver, const char* member,
                          const char* checkSignal, QButtonGroup* group);
  // A button showing `labelText` above its caption; `labelSignal` of `receiver` changes the label.
  void AddLabelButton(const QString& text, const QString& labelText, const QObject* receiver,
                      const char* labelSignal, const char* member);

  PictureWindowToolButton* LastToolButton() const { return lastToolButton_; }

 private:
  PictureWindowToolButton* NewToolButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                                         const QString& checkedIcon);
  // Adds the button, sizes the bar for it and turns the button before it into a first or middle one.
  void Place(QWidget* button, PictureWindowToolBarWidgetInterface* item, int extraWidth);
  // The bar's icons take the size of the image in `iconPath`, scaled at high resolution.
  void SizeIconsFrom(const QString& iconPath);
  int NextPosition() const;

  int extraWidth_ = 0;
  PictureWindowToolBarWidgetInterface* lastButton_ = nullptr;
  PictureWindowToolButton* lastToolButton_ = nullptr;
};
