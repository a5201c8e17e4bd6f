#pragma once

#include <QWidget>

class QTimer;

// The outcome of one board photo's upload: a dark, frameless, always-on-top box with one line and
// a close button, centred on its screen. It closes and deletes itself three seconds after it was
// made, or when its button is pressed; losing the focus only hides it until then. GUI thread.
class UploadMessageBox : public QWidget {
  Q_OBJECT

 public:
  // `state`: 4 uploaded, 6 no cloud space, anything else a network failure.
  explicit UploadMessageBox(int state, QWidget* parent = nullptr);

  static QString TextFor(int state);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QTimer* closeTimer_;
};
