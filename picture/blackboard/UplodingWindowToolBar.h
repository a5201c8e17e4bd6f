#pragma once

#include <QMap>
#include <QString>

#include "picture/viewer/PictureWindowToolBar.h"

class QTimer;

// The blackboard window's bar while a photo uploads: its one button reads "Uploading" followed by
// none to three dots, one more each second, for as long as the bar lives. GUI thread.
class UplodingWindowToolBar : public PictureWindowToolBar {
  Q_OBJECT

 public:
  explicit UplodingWindowToolBar(QWidget* parent = nullptr);

  // Adds the button and starts its caption's animation; the bar is meant for one button.
  void AddButton(const QString& text, const QString& normalIcon, const QString& pressedIcon, const QObject* receiver,
                 const char* member) override;

 private slots:
  void OnAnimationTick();

 private:
  void BuildAnimationTexts();
  void StartAnimation();

  QMap<int, QString> animationTexts_;
  QString baseText_;
  QTimer* timer_ = nullptr;
  int counter_ = 0;
};
