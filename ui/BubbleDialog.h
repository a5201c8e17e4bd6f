#pragma once

#include <QDialog>

class QLabel;

// The blue speech bubble beside the main frame that tells the user to scan the QR code with the
// phone app. Its close button hides it and emits bubbleClose(). GUI thread only.
class BubbleDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BubbleDialog(QWidget* parent);

  void RetranslateUi();

 signals:
  void bubbleClose();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* scanLabel_;
};
