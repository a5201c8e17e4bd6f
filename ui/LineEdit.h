#pragma once

#include <QLineEdit>

// A line edit for touch panels: a touch starts the on-screen keyboard (the program named by the
// global setting "OnScreenKeyboard") unless one runs; the first line edit destroyed while the
// keyboard it started runs ends that keyboard. GUI thread only.
class LineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LineEdit(QWidget* parent);
  ~LineEdit() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void StartKeyboard();
};
