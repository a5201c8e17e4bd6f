#pragma once

#include <QDialog>
#include <QString>

class QPropertyAnimation;
class QTimer;

// A short notice that slides up in the lower right corner of the primary screen, stays a second and
// slides down again. The creator shows it with show() or exec(); at the end it closes, so exec()
// returns then, and a notice with Qt::WA_DeleteOnClose deletes itself. GUI thread only.
class PopUpMessage : public QDialog {
  Q_OBJECT

 public:
  explicit PopUpMessage(const QString& message);

 public slots:
  void onAnimationTimeout();
  void onWaitEnd();

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void onSlideOutEnd();

 private:
  // The notice's place when fully up (`shown`) or just below the visible area.
  QPoint Place(bool shown) const;

  QPropertyAnimation* slide_ = nullptr;
  QTimer* wait_ = nullptr;
};
